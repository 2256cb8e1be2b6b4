// The evaluation tables: schemes, their items, the items' scoring standards,
// the schemes' result grade bands and evaluees, and the lookup tables the
// set-up reads (staff categories, supplier categories, objective-data items).
#pragma once

namespace db { class Db; }

namespace evaluation {

void CreateEvaluationTables(const db::Db &db);

} // namespace evaluation

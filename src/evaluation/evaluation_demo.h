// The evaluation demo: staff and supplier categories, objective-data items,
// and for the office director (1003, post P003) one scheme of each type with
// items in all three scoring modes, standards, grade bands and evaluees, plus
// one voided scheme.
#pragma once

namespace db { class Db; }

namespace evaluation {

void FillEvaluationDemo(const db::Db &db);

} // namespace evaluation

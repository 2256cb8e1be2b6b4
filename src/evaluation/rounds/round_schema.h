// The tables of evaluation rounds: sheets, sheet items, scoring rows and the
// scorers' opinions, and the two tables of an item's scorer set-up that every
// round reads (scorer rows and evaluee areas).
#pragma once

namespace db { class Db; }

namespace evaluation::rounds {

// Called from evaluation::CreateEvaluationTables.
void CreateRoundTables(const db::Db &db);

} // namespace evaluation::rounds

// The demo's scorer set-ups: every subjective item of the set-up demo's
// active schemes (maintained by the office director, 1003) gets its group
// weights, upper, lower and independent scorers, peer and self settings and,
// for the department and post schemes, two evaluee areas with range C
// scorers and the lower group's range A weights split evenly.
#pragma once

namespace db { class Db; }

namespace evaluation::scorers {

void FillScorerDemo(const db::Db &db);

} // namespace evaluation::scorers

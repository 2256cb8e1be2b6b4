// The expense-claim benchmarks' database: 100,000 claims with 400,000 lines
// over 20 departments (TAVRIN_BENCH_SCALE scales the claims, at least
// 2,000), generated once for the whole program. SQLite by
// default; PostgreSQL when TAVRIN_BENCH_PG_PORT names a server (user
// postgres, trust authentication).
#pragma once

#include <QStringList>

namespace claims_bench {

// Opens db::main() on the benchmark database and fills it on the first call;
// false when no database could be opened.
bool ClaimsDatabaseReady();

// The number of claims generated.
int Claims();

// A scope of three departments: D00, D07 and D13 (15 % of the claims, in
// every state).
const QStringList &Scope();

} // namespace claims_bench

// Expense claims at scale (see claims_data.h): reading the six state lists
// of a claim window whose scope is three departments (beside their two
// statements run bare), and saving a new claim of 20 lines.
#include "bench_database.h"
#include "claims_data.h"
#include "cold_cache.h"

#include "expenses/claim_lists.h"
#include "expenses/claim_save.h"

#include <benchmark/benchmark.h>

namespace {

// Times claim reads and saves on the shared claims database, which each benchmark asks for first
// and skips itself without. The two reads take the same scope, so their times and their claims and
// rows counters can be held side by side: one builds the state lists, the other only runs their
// statements. The save builds its sheet once, outside the timing, and hands it over again in each
// pass.
void BM_ReadSixStateLists(benchmark::State &state)
{
    if (!claims_bench::ClaimsDatabaseReady()) {
        state.SkipWithError("no database");
        return;
    }
    const db::Db db = db::main();
    int listed = 0;
    for (auto _ : Runs(state)) {
        const expenses::StateLists lists = expenses::LoadStateLists(db, claims_bench::Scope());
        // Starts again in each pass, so the counter shows one load's claims and not their sum over
        // the passes.
        listed = 0;
        for (expenses::ClaimState s : expenses::AllClaimStates())
            listed += lists.count(s);
        benchmark::DoNotOptimize(lists);
    }
    state.counters["claims"] = listed;
}
BENCHMARK(BM_ReadSixStateLists)->Unit(benchmark::kMillisecond);

void BM_ReadSixStateLists_Raw(benchmark::State &state)
{
    if (!claims_bench::ClaimsDatabaseReady()) {
        state.SkipWithError("no database");
        return;
    }
    const db::Db db = db::main();
    // Built before the loop, so only running and reading the statements is timed.
    const QList<expenses::ListStatement> statements = expenses::StateListsStatements(claims_bench::Scope());
    int rows = 0;
    for (auto _ : Runs(state)) {
        rows = 0;
        for (const expenses::ListStatement &st : statements)
            rows += BareRead(db, st.sql, st.values);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ReadSixStateLists_Raw)->Unit(benchmark::kMillisecond);

void BM_SaveClaimOf20Lines(benchmark::State &state)
{
    if (!claims_bench::ClaimsDatabaseReady()) {
        state.SkipWithError("no database");
        return;
    }
    const db::Db db = db::main();
    const expenses::ClaimUser user{QStringLiteral("E1"), QStringLiteral("张三"), QStringLiteral("D00"),
                                   QStringLiteral("部门0"), QStringLiteral("A")};
    const QDateTime now(QDate(2011, 11, 20), QTime(10, 0));
    expenses::ClaimSheet sheet = expenses::NewClaimSheet(user, now.date());
    sheet.category = QStringLiteral("办公费");
    sheet.cardBank = QStringLiteral("工行");
    sheet.cardNo = QStringLiteral("6222");
    // Drops whatever lines a new sheet starts with, so it has exactly twenty.
    sheet.lines.clear();
    for (int i = 0; i < 20; ++i) {
        expenses::ClaimLine l;
        l.summary = QStringLiteral("第%1项费用").arg(i + 1);
        // Two digits padded with a zero: 6600 for i = 0, 6619 for i = 19.
        l.accountCode = QStringLiteral("66%1").arg(i, 2, 10, QLatin1Char('0'));
        // From 100.25 up to 119.25, together 2195.00.
        l.amount = QStringLiteral("%1.25").arg(100 + i);
        l.tax = QStringLiteral("3");
        sheet.lines << l;
    }
    for (auto _ : Runs(state)) {
        const expenses::SaveResult r = expenses::SaveClaim(db, sheet, user, now);
        if (!r.saved)
            state.SkipWithError(r.refusal.text.toStdString().c_str());
    }
}
BENCHMARK(BM_SaveClaimOf20Lines)->Unit(benchmark::kMillisecond);

} // namespace

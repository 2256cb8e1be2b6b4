// Opening the claim window over 100,000 claims and 400,000 lines: its load
// (scope, department tree, categories, payment data, claimants and the six
// state lists of a three-department scope) and its first activation (the
// 新报销单 list's first page). The claims come from claims_data.h.
#include "claims_data.h"
#include "cold_cache.h"

#include "common/db.h"
#include "common/session.h"
#include "expenses/ui/claim_window.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

void BM_OpenClaimWindow(benchmark::State &state)
{
    if (!claims_bench::ClaimsDatabaseReady()) {
        state.SkipWithError("no database");
        return;
    }
    const db::Db db = db::main();
    // The user of D00 is authorised for D07 and D13: claims_bench::Scope().
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM 授权部门 WHERE 工号 = 'E0'")).toInt() == 0)
        for (const QString &code : {QStringLiteral("D07"), QStringLiteral("D13")})
            db.exec(QStringLiteral("INSERT INTO 授权部门 (工号, 部门代号, 部门名称) VALUES ('E0', ?, ?)"), {code, code});
    common::setSessionValues({QStringLiteral("E0"), QStringLiteral("员工0"), QStringLiteral("D00"),
                              QStringLiteral("部门0"), QStringLiteral("P0"), QStringLiteral("经理0"), QStringLiteral("A")});
    SpecialAuditFlag = false;
    int listed = 0;
    for (auto _ : Runs(state)) {
        expenses::gui::frm报销单处理 w;
        w.resize(1280, 800);
        w.show(); // its first activation lists the new claims
        QApplication::processEvents();
        listed = 0;
        for (expenses::ClaimState s : expenses::AllClaimStates())
            listed += w.lists.count(s);
        benchmark::DoNotOptimize(listed);
    }
    state.counters["claims"] = listed;
}
BENCHMARK(BM_OpenClaimWindow)->Unit(benchmark::kMillisecond);

} // namespace

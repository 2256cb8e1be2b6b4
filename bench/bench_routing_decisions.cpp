// Routing decisions on a large database: 100,000 documents, 1,000,000
// routing rows and 300,000 path rows (TAVRIN_BENCH_SCALE scales them down).
// Measures 审批同意 with the next step delivered, 审阅结束处理, 审批不同意
// and both route grids of a 40-row document, each beside the raw query of
// the user's pending rows. SQLite by default; PostgreSQL when
// TAVRIN_BENCH_PG_PORT names a server.
#include "bench_database.h"
#include "bench_quiet.h"
#include "routing_world.h"

#include "app/fullschema.h"
#include "common/db.h"
#include "documents/routing/routing_engine.h"
#include "documents/routing/routing_grids.h"
#include "platform/ui.h"

#include <QDateTime>
#include <benchmark/benchmark.h>

namespace {

using namespace documents::routing;

const QDateTime kSent(QDate(2025, 3, 1), QTime(8, 0));
constexpr int kPool = 600; // documents kept for the measured decisions

struct World {
    BenchDatabase base{QStringLiteral("routing")};
    db::Db db = db::main();
    qint64 firstPool = 0;
    qint64 grid40 = 0;
    int next = 0;
    QuietDialogs silent;

    QString ts() const { return TimestampParam(db); }

    World()
    {
        ui::setDialogs(&silent);
        app::CreateFullSchema(db);
        FillRoutedDocuments(db, int(100000 * BenchScale()), QStringLiteral("'文件' || n"), QStringLiteral("1001"), kSent);
        // The measured documents: pending at step 1 for P1, path 1 → 2.
        db.transaction([&] {
            for (int i = 0; i < kPool; ++i) {
                const qint64 id = db.insert(QStringLiteral("INSERT INTO XZ文件记录 (编号, 文件类型, 文件标题, 模板类型, 流转类型, 审批文件, 是否发送, 发送日期, 是否结束)"
                                                           " VALUES (?, 'XZ01', 'pool', 'HTML', '多级', 1, 1, ?, 0)"),
                                            {QStringLiteral("POOL%1").arg(i), kSent}, QStringLiteral("UniqueID"));
                if (i == 0)
                    firstPool = id;
                db.exec(QStringLiteral("INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送) VALUES (?, '1001', 'P1', 1, 1), (?, '1001', 'P2', 2, 1)"), {id, id});
                db.exec(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 送达时间) VALUES (?, '1001', 'P1', 1, 1, ?)"), {id, kSent});
            }
            grid40 = db.insert(QStringLiteral("INSERT INTO XZ文件记录 (编号, 文件标题, 流转类型, 是否发送, 发送日期) VALUES ('G40', 'grid', '多级', 1, ?)"),
                               {kSent}, QStringLiteral("UniqueID"));
            for (int i = 1; i <= 30; ++i)
                db.exec(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 送达时间, 回复日期, 回复内容) VALUES (?, '1001', ?, ?, 1, ?, ?, '同意')"),
                        {grid40, QStringLiteral("P%1").arg(i % 30), i, kSent, kSent});
            for (int i = 31; i <= 40; ++i)
                db.exec(QStringLiteral("INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送) VALUES (?, '1001', ?, ?, 1)"),
                        {grid40, QStringLiteral("P%1").arg(i % 30), i});
        });
    }
    qint64 take() { return next < kPool ? firstPool + next++ : 0; }
};

World &world()
{
    static World w;
    return w;
}

const Approver kUser{QStringLiteral("2001"), QStringLiteral("甲"), {QStringLiteral("P1")}};

void decide(benchmark::State &state, Outcome (*fn)(const db::Db &, const Approver &, const DecisionRequest &))
{
    World &w = world();
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 doc = w.take();
        state.ResumeTiming();
        if (doc == 0) {
            state.SkipWithError("pool exhausted");
            break;
        }
        DecisionRequest r;
        r.documentId = doc;
        r.opinion = QStringLiteral("同意");
        benchmark::DoNotOptimize(fn(w.db, kUser, r));
    }
}

void BM_Approve(benchmark::State &s) { decide(s, &Approve); }
void BM_EndReview(benchmark::State &s) { decide(s, &EndReview); }
void BM_Reject(benchmark::State &s) { decide(s, &Reject); }

void BM_RawPendingRows(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state)
        benchmark::DoNotOptimize(w.db.query(QStringLiteral("SELECT UniqueID FROM XZ文件流转情况 WHERE 文件ID = ? AND 回复日期 IS NULL AND 岗位 IN (?)"),
                                            {w.firstPool + kPool - 1, QStringLiteral("P1")}));
}

void BM_BothGrids40(benchmark::State &state)
{
    World &w = world();
    const RouteViewer v{{QStringLiteral("P1")}, QStringLiteral("2001"), QStringLiteral("P1")};
    for (auto _ : state) {
        benchmark::DoNotOptimize(RouteStepRows(w.db, w.grid40, v));
        benchmark::DoNotOptimize(ReviewStatusRows(w.db, w.grid40, ReviewGrid::Processing, v));
    }
}

BENCHMARK(BM_Approve)->Iterations(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EndReview)->Iterations(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reject)->Iterations(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPendingRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BothGrids40)->Unit(benchmark::kMillisecond);

} // namespace

// Routing decisions on a large database: 100,000 documents, 1,000,000
// routing rows and 300,000 path rows (TAVRIN_BENCH_SCALE scales them down).
// Measures 审批同意 with the next step delivered, 审阅结束处理, 审批不同意
// and both route grids of a 40-row document, each beside the raw query of
// the user's pending rows; and what the user waits for (BM_Wait…): 同意
// clicked on the desk on a pending document. SQLite by default; PostgreSQL
// when TAVRIN_BENCH_PG_PORT names a server.
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"
#include "routing_world.h"

#include "app/fullschema.h"
#include "common/db.h"
#include "common/session.h"
#include "documents/desk/desk_lists.h"
#include "documents/desk/desk_window.h"
#include "documents/routing/routing_desk.h"
#include "documents/routing/routing_engine.h"
#include "documents/routing/routing_grids.h"
#include "platform/ui.h"
#include "user_waits.h"

#include <QDateTime>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace documents::routing;

const QDateTime kSent(QDate(2025, 3, 1), QTime(8, 0));
constexpr int kPool = 600; // documents kept for the measured decisions

struct World {
    QTemporaryDir programFolder;
    BenchDatabase base{QStringLiteral("routing")};
    db::Db db = db::main();
    qint64 firstPool = 0;
    qint64 grid40 = 0;
    int next = 0;
    QuietDialogs silent;

    QString ts() const { return TimestampParam(db); }

    World()
    {
        qputenv("TAVRIN_DATA_DIR", programFolder.path().toLocal8Bit());
        // The document view's browser runs unsandboxed and without a GPU here.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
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
    for (auto _ : Runs(state)) {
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
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(w.db.query(QStringLiteral("SELECT UniqueID FROM XZ文件流转情况 WHERE 文件ID = ? AND 回复日期 IS NULL AND 岗位 IN (?)"),
                                            {w.firstPool + kPool - 1, QStringLiteral("P1")}));
}

void BM_BothGrids40(benchmark::State &state)
{
    World &w = world();
    const RouteViewer v{{QStringLiteral("P1")}, QStringLiteral("2001"), QStringLiteral("P1")};
    for (auto _ : Runs(state)) {
        benchmark::DoNotOptimize(RouteStepRows(w.db, w.grid40, v));
        benchmark::DoNotOptimize(ReviewStatusRows(w.db, w.grid40, ReviewGrid::Processing, v));
    }
}


// ---- What the user waits for (see user_waits.h) ------------------------------
// The desk's user 2001 holds post PW, as the desk's own benchmark has him:
// 5,000 answered rows (taken over from P2) and 600 documents of his own
// pending (path PW → P2), listed with their sender's department and post.
constexpr int kDeskPool = 600;
const documents::desk::DeskScope kDeskUser{{QStringLiteral("PW")}, QStringLiteral("2001")};

documents::desk::frmXZTavrin &desk()
{
    // Not a static object: a window destroyed at exit, after the
    // application object, crashes the program once its figures are printed.
    // The benchmarks' main deletes it before the application ends.
    static documents::desk::frmXZTavrin *d = [] {
        World &w = world();
        w.db.transaction([&] {
            w.db.exec(QStringLiteral("INSERT INTO 员工档案 (工号, 姓名) VALUES ('2001', '甲')"));
            w.db.exec(QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES ('PW', '桌面岗', '1001', '2001')"));
            w.db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 岗位 = 'PW' WHERE UniqueID IN (SELECT UniqueID FROM XZ文件流转情况"
                                     " WHERE 岗位 = 'P2' AND 回复日期 IS NOT NULL ORDER BY UniqueID LIMIT 5000)"));
            for (int i = 0; i < kDeskPool; ++i) {
                const qint64 id = w.db.insert(QStringLiteral("INSERT INTO XZ文件记录 (编号, 文件类型, 文件标题, 模板类型, 流转类型, 审批文件, 部门, 岗位, 拟稿人,"
                                                             " 是否发送, 发送日期, 是否结束) VALUES (?, 'XZ01', '请示', 'HTML', '多级', 1, '1001', 'P0', '1001', 1, ?, 0)"),
                                              {QStringLiteral("DESK%1").arg(i), kSent}, QStringLiteral("UniqueID"));
                w.db.exec(QStringLiteral("INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送) VALUES (?, '1001', 'PW', 1, 1), (?, '1001', 'P2', 2, 1)"),
                          {id, id});
                w.db.exec(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 送达时间) VALUES (?, '1001', 'PW', 1, 1, ?)"),
                          {id, kSent});
            }
        });
        SettleWorld(w.db);
        documents::SetDeskActions(MakeRoutingDeskActions());
        SessionEmployeeNo = QStringLiteral("2001");
        SessionEmployeeName = QStringLiteral("甲");
        SessionPostNo = QStringLiteral("PW");
        SessionDeptNo = QStringLiteral("1001");
        auto *desk = new documents::desk::frmXZTavrin;
        desk->setAttribute(Qt::WA_DeleteOnClose, false);
        desk->resize(1280, 860);
        desk->show();
        desk->Form_Activate();
        WaitsSettleAndPaint(desk);
        return desk;
    }();
    return *d;
}

// 同意 clicked on a document of the desk's approval list: the first pending
// document opened, its opinion panel shown and an opinion typed (untimed);
// timed from the click to the step decided and the next one delivered, the
// row gone from the list, the reviewed list brought up to date with the
// document's rows, the view closed and the desk drawn.
void BM_WaitDeskApproveClick(benchmark::State &state)
{
    using documents::desk::DeskList;
    auto &d = desk();
    // The desk's lists read again: the bare side decides documents too.
    d.Label1_Click(112);
    d.Label1_Click(24);
    WaitsTimeClick(
        state, &d,
        [&] {
            if (d.records(DeskList::Approvals).isEmpty())
                return false;
            d.gridDoubleClick(DeskList::Approvals, 1, 3);
            d.Label1_Click(53);
            d.text1()->setPlainText(QStringLiteral("同意"));
            return true;
        },
        [&] { d.Label1_Click(79); });
}
// What the click runs: the decision (from the pool's end, apart from the
// desk's), then the decided document's rows of the reviewed list read by
// its key (the desk's range is 全部: no server date is read).
void BM_WaitDeskApproveClick_Raw(benchmark::State &state)
{
    World &w = world();
    desk();
    const Approver user{QStringLiteral("2001"), QStringLiteral("甲"), {QStringLiteral("PW")}};
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        const qint64 doc = w.db.scalar(QStringLiteral("SELECT MAX(文件ID) FROM XZ文件流转情况 WHERE 岗位 = 'PW' AND 回复日期 IS NULL")).toLongLong();
        state.ResumeTiming();
        if (doc == 0) {
            state.SkipWithError("pool exhausted");
            break;
        }
        DecisionRequest r;
        r.documentId = doc;
        r.opinion = QStringLiteral("同意");
        benchmark::DoNotOptimize(Approve(w.db, user, r));
        const documents::desk::ListStatement reviewed =
            documents::desk::ReviewedStatement(w.db.engine(), kDeskUser, QDate(), std::nullopt, {}, doc);
        BareRead(w.db, reviewed.sql, reviewed.values);
    }
}

BENCHMARK(BM_Approve)->Iterations(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EndReview)->Iterations(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reject)->Iterations(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPendingRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BothGrids40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaitDeskApproveClick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_WaitDeskApproveClick_Raw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

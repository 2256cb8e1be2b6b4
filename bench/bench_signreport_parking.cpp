// Parking-fee discount approval on a large database: 100,000 requests,
// 400,000 routing steps, one post holding 1,000 pending and 20,000 decided
// steps (TAVRIN_BENCH_SCALE scales them down). Each list (pending, decided,
// opinions) is measured in the window beside its statement run raw (BM_X and
// BM_X_Raw); besides: showing a request with 10 attachments, agree with the
// next-step lookup, disagree, and a 20 MB attachment written out. SQLite by
// default; PostgreSQL when TAVRIN_BENCH_PG_PORT names a server.
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"

#include "app/fullschema.h"
#include "common/db.h"
#include "common/session.h"
#include "signreports/parking/parking.h"
#include "signreports/parking/ui/parking_window.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace signreports;

// Times the approval of parking-fee discount requests on generated data, through the window and by
// calling the parking functions directly. world() creates the data on first use, and window()
// signs in a user at post PB and opens the window over it; both are fetched before the timed loops
// and shared from then on. The raw list runs take their SQL from the program's own statement
// builder. The decision benchmarks get new requests from World::freshStep, which wait at another
// post and so leave the measured lists at their size.
QString u(const char *s) { return QString::fromUtf8(s); }

// base is declared before db because members are constructed in that order and db::main() is
// called while db is being initialised.
struct World {
    QTemporaryDir programFolder;
    BenchDatabase base{QStringLiteral("signreport_parking")};
    db::Db db = db::main();
    QuietDialogs silent;
    int requests = 0, steps = 0, pending = 0, decided = 0;

    World()
    {
        qputenv("TAVRIN_DATA_DIR", programFolder.path().toLocal8Bit());
        ui::setDialogs(&silent);
        app::CreateFullSchema(db);
        const double s = BenchScale();
        // Each size has a floor for small scales. At the floors the filler insert in build() still
        // gets 1000 - 50 - 200 = 750 rows; at full scale it gets 379,000.
        requests = qMax(200, int(100000 * s));
        steps = qMax(1000, int(400000 * s));
        pending = qMax(50, int(1000 * s));
        decided = qMax(200, int(20000 * s));
        build();
        SettleWorld(db);
    }

    void build()
    {
        // A recursive query that counts from 1 to %1. The count is filled in before the other SQL
        // is appended, so modulo signs there are left alone.
        const QString series = QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) ");
        // A fixed moment instead of the current time, so the generated rows are the same on any
        // day.
        const QDateTime when(QDate(2024, 5, 6), QTime(10, 0));
        db.transaction([&] {
            db.exec(u("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('D1', '物业运营部')"));
            db.exec(u("INSERT INTO 员工档案 (工号, 姓名) VALUES ('B1', '陈志强')"));
            db.exec(u("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES ('PB', '经理', 'D1', 'B1'),"
                      " ('PX', '其他', 'D1', 'B1'), ('PN', '下一岗位', 'D1', 'B1')"));
            // The generated requests all carry 收费项目 03, and this is its row.
            db.exec(u("INSERT INTO SETUPSFXM (DH, XM) VALUES ('03', '停车管理费')"));
            for (int e = 0; e < 12; ++e)
                db.exec(u("INSERT INTO 设置管理处 (GYD_DH, GYD_Name) VALUES (?, ?)"),
                        {QStringLiteral("E%1").arg(e, 2, 10, QLatin1Char('0')), u("小区") + QString::number(e)});
            // The two placeholders are 日期 and 调整时间, in that order. The amounts fit together: 300
            // less 20 percent is 240. The estate code must match the padded codes above: n = 22
            // gives 22 % 12 = 10 and so E10, n = 13 gives E01.
            db.exec(series.arg(requests)
                        + u("INSERT INTO 停车费优惠签报记录 (编号, 日期, 事由, 车库, 车位, 车牌号, 登记人, 地址, 收费项目, 收费标准,"
                            " 当前收费标准, 实收金额, 调整幅度, 管理处, 签报人, 调整时间)"
                            " SELECT 'TC' || n, ?, '长期租用', '地下车库', 'A-' || n, '沪A' || n, '业主' || n, '9栋', '03', 300, 300,"
                            " 240, 20, 'E' || CASE WHEN n % 12 < 10 THEN '0' ELSE '' END || (n % 12), '谢文', ? FROM s"),
                    {when, QDate(2024, 6, 1)});
            // The post's steps: the first `pending` requests pending, the next
            // `decided` decided; the rest belong to another post.
            db.exec(series.arg(pending) + u("INSERT INTO 停车费优惠签报审批单 (编号, 部门, 岗位, 序) SELECT 'TC' || n, 'D1', 'PB', 3 FROM s"));
            // Shifts n by the pending count, so at full scale the decided steps cover TC1001 to
            // TC21000 and do not overlap the pending TC1 to TC1000.
            db.exec(series.arg(decided) + u("INSERT INTO 停车费优惠签报审批单 (编号, 部门, 岗位, 序, 审批意见, 审批时间, 审批结果, 审批人)"
                                             " SELECT 'TC' || (")
                        + QString::number(pending) + u(" + n), 'D1', 'PB', 3, '同意', ?, 1, '陈志强' FROM s"),
                    {when});
            // 1 + n % requests stays between 1 and requests, so each filler step has a request. At
            // full scale TC1 receives three of them, from n = 100,000, 200,000 and 300,000.
            db.exec(series.arg(steps - pending - decided)
                        + u("INSERT INTO 停车费优惠签报审批单 (编号, 部门, 岗位, 序, 审批意见, 审批时间, 审批结果, 审批人)"
                            " SELECT 'TC' || (1 + n % ") + QString::number(requests) + u("), 'D1', 'PX', 1, '同意', ?, 1, '王海' FROM s"),
                    {when});
            // A request with 20 steps and one with 10 attachments.
            db.exec(series.arg(20) + u("INSERT INTO 停车费优惠签报审批单 (编号, 部门, 岗位, 序, 审批意见, 审批时间, 审批结果, 审批人)"
                                        " SELECT 'TC1', 'D1', 'PX', 10 + n, '意见' || n, ?, 1, '王海' FROM s"),
                    {when});
            // Ten files of 50,000 bytes for TC2, the request that
            // BM_ParkingShowRequest10Attachments shows.
            for (int i = 0; i < 10; ++i)
                db.exec(u("INSERT INTO 停车费优惠签报记录附件 (编号, 附件名称, 附件) VALUES ('TC2', ?, ?)"),
                        {QStringLiteral("f%1.pdf").arg(i), QByteArray(50000, 'p')});
        });
    }

    // A fresh request pending at post PN, with its record path PN 3, PX 7
    // (the lists of PB stay as they are).
    qint64 freshStep()
    {
        static int n = 0;
        // The static counter keeps the numbers unique for the whole program run, and the prefix
        // keeps them clear of the TC numbers.
        const QString number = QStringLiteral("新%1").arg(++n);
        db.exec(u("INSERT INTO 停车费优惠签报记录 (编号, 车位, 管理处) VALUES (?, 'A-1', 'E01')"), {number});
        // The path belongs to this one request. Its 序 values have a gap, 3 and then 7, so the post
        // after PN is the next higher entry and not 3 + 1. Without the PX row an agreement would
        // have no following post to look up.
        db.exec(u("INSERT INTO 停车费优惠签报审批路径 (编号, 部门, 岗位, 序) VALUES (?, 'D1', 'PN', 3), (?, 'D1', 'PX', 7)"),
                {number, number});
        // The 序 of the step equals PN's place in the path, 3. The ID of the new row is returned
        // for Agree or Disagree.
        return db.insert(u("INSERT INTO 停车费优惠签报审批单 (编号, 部门, 岗位, 序) VALUES (?, 'D1', 'PN', 3)"), {number});
    }
};

// Created when first asked for; a benchmark that left this to its loop would time the creation of
// the data.
World &world()
{
    static World w;
    return w;
}

gui::frm停车费优惠签报审批 &window()
{
    // Made once and never destroyed: a widget must not outlive the
    // application object, which is gone before static objects are.
    static gui::frm停车费优惠签报审批 *w = [] {
        // Data and session values must be in place before the window is constructed, since it
        // opens for the employee and post found there.
        world();
        SessionEmployeeNo = QStringLiteral("B1");
        SessionEmployeeName = u("陈志强");
        SessionDeptNo = QStringLiteral("D1");
        SessionPostNo = QStringLiteral("PB");
        auto p = std::make_unique<gui::frm停车费优惠签报审批>();
        // Closing the window must not delete it, because the static pointer is handed out again on
        // later calls.
        p->setAttribute(Qt::WA_DeleteOnClose, false);
        p->show();
        // Every request the post decided.
        for (QCheckBox *c : p->Check1)
            c->setChecked(false);
        return p.release();
    }();
    return *w;
}

int countRows(const QString &sql, const db::Params &params) { return BareRead(world().db, sql, params); }

// Adds the condition for one post to the statement, with NULL in 审批时间 for pending and NOT NULL for
// decided. The caller binds the post to the placeholder. The engine is passed in, so the statement
// is the one for the database in use.
QString stepsSql(bool decided)
{
    return parking::StepsStatement(world().db.engine(),
                                   u(" WHERE s.岗位 = ? AND s.审批时间 IS ") + (decided ? u("NOT NULL") : u("NULL")));
}

void BM_ParkingPendingList_Raw(benchmark::State &state)
{
    world();
    int rows = 0;
    for (auto _ : Runs(state))
        rows = countRows(stepsSql(false), {QStringLiteral("PB")});
    state.counters["rows"] = rows;
}
void BM_ParkingPendingList(benchmark::State &state)
{
    auto &w = window();
    for (auto _ : Runs(state))
        w.签报列表();
    // Counts estates, the top level of the tree, so it stays at 12 or below while the raw run
    // counts steps. The pending list is read from TreeView2, the decided one from TreeView1.
    state.counters["estates"] = w.TreeView2->topLevelItemCount();
}
void BM_ParkingDecidedList_Raw(benchmark::State &state)
{
    world();
    int rows = 0;
    for (auto _ : Runs(state))
        rows = countRows(stepsSql(true), {QStringLiteral("PB")});
    state.counters["rows"] = rows;
}
void BM_ParkingDecidedList(benchmark::State &state)
{
    auto &w = window();
    for (auto _ : Runs(state))
        w.已审批的签报列表();
    state.counters["estates"] = w.TreeView1->topLevelItemCount();
}
// At full scale TC1 has 24 steps: three filler steps with 序 1, the pending one of PB with 3 and
// the 20 extra ones with 11 to 30. ID orders those with equal 序. A post without an employee record
// still keeps its step, through the LEFT JOIN.
void BM_ParkingOpinions_Raw(benchmark::State &state)
{
    world();
    int rows = 0;
    for (auto _ : Runs(state))
        rows = countRows(u("SELECT s.ID, s.编号, s.部门, s.岗位, s.审批人, s.序, s.审批意见, s.审批时间, s.审批结果,"
                           " d.职能部门名称, p.岗位名称, e.姓名 FROM 停车费优惠签报审批单 s"
                           " JOIN 职能部门new d ON d.职能部门编号 = s.部门 JOIN 岗位信息new p ON p.岗位代号 = s.岗位"
                           " LEFT JOIN 员工档案 e ON e.工号 = p.工号 WHERE s.编号 = ? ORDER BY s.序, s.ID"),
                         {u("TC1")});
    state.counters["rows"] = rows;
}
void BM_ParkingOpinions(benchmark::State &state)
{
    auto &w = window();
    // Enters the request number by hand, so the loop loads the opinions without first showing the
    // request.
    w.Text3->setText(u("TC1"));
    for (auto _ : Runs(state))
        w.Command10_Click();
    state.counters["rows"] = w.MSFlexGrid2->Rows() - 1;
}
void BM_ParkingShowRequest10Attachments(benchmark::State &state)
{
    auto &w = window();
    for (auto _ : Runs(state))
        w.显示签报单(u("Y|TC2"));
    // One is taken off the grid's row count; with the data above the figure to expect is 10.
    state.counters["files"] = w.MSFlexGrid3->Rows() - 1;
}
void BM_ParkingAgreeWithNextStep(benchmark::State &state)
{
    auto &wd = world();
    for (auto _ : Runs(state)) {
        // The request and its path are inserted while the clock is stopped, and each iteration
        // decides a step of its own.
        state.PauseTiming();
        const qint64 step = wd.freshStep();
        state.ResumeTiming();
        parking::Agree(wd.db, step, QString(), u("陈志强"));
    }
}
void BM_ParkingDisagree(benchmark::State &state)
{
    auto &wd = world();
    for (auto _ : Runs(state)) {
        // A step that was disagreed with is no longer pending, so a new one is needed here for
        // each pass.
        state.PauseTiming();
        const qint64 step = wd.freshStep();
        state.ResumeTiming();
        parking::Disagree(wd.db, step, u("不同意"), u("陈志强"));
    }
}
void BM_ParkingAttachment20MB_Open(benchmark::State &state)
{
    auto &wd = world();
    // Google Benchmark may call this function several times to settle the iteration count. Each
    // call stores its own row and opens that row by ID, so earlier ones do not matter.
    const qint64 id = wd.db.insert(u("INSERT INTO 停车费优惠签报记录附件 (编号, 附件名称, 附件) VALUES ('TC3', 'big.pdf', ?)"),
                                   {QByteArray(20 << 20, 'b')});
    for (auto _ : Runs(state))
        parking::OpenParkingAttachment(wd.db, id);
    // Gives the throughput in bytes per second: 20 << 20 is 20,971,520 bytes for one iteration, so
    // three count as 62,914,560.
    state.SetBytesProcessed(state.iterations() * (20 << 20));
}

} // namespace

// The list benchmarks share one window and run in this order by default; each fills the control it
// reads, so a filtered run of a single one works as well.
BENCHMARK(BM_ParkingPendingList_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParkingPendingList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParkingDecidedList_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParkingDecidedList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParkingOpinions_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParkingOpinions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParkingShowRequest10Attachments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParkingAgreeWithNextStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParkingDisagree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParkingAttachment20MB_Open)->Unit(benchmark::kMillisecond);

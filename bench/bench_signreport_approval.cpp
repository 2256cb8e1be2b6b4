// The sign-report approval on a large database: 100,000 reports, 500,000
// routing steps, one post holding 1,000 pending and 20,000 decided steps
// (TAVRIN_BENCH_SCALE scales them down). Each list (pending, decided,
// household lines, opinions, auxiliary steps) is measured in the window beside its statement
// run raw (BM_X and BM_X_Raw); besides: showing a report with 10
// attachments, agree with the next-step lookup, disagree, confirming five
// auxiliary steps, and a 20 MB attachment written out. SQLite by default;
// PostgreSQL when TAVRIN_BENCH_PG_PORT names a server.
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"

#include "app/fullschema.h"
#include "common/db.h"
#include "common/lookups.h"
#include "common/session.h"
#include "signreports/approval/approval.h"
#include "signreports/approval/auxiliary.h"
#include "signreports/approval/ui/approval_window.h"
#include "signreports/attachments.h"
#include "signreports/routing.h"

#include "user_waits.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace signreports;

// Fills a database with generated sign reports once, then times the approval window and the
// functions under it against that data. world() builds the data on its first call and window()
// opens the window on top of it, so both stand before the timed loops. The list benchmarks come in
// pairs: one reads rows with a plain statement, the other runs the window's method. Benchmarks
// that decide a step, or add to one, take a new one from World::freshStep, so the stored data
// grows as they run. The window is shared, and what one benchmark leaves in its tree or tags is
// still there for the next.
QString u(const char *s) { return QString::fromUtf8(s); }

// Members are built in the order declared, so the benchmark database exists before db::main() is
// called. Moving db above base would ask for the main connection too early.
struct World {
    QTemporaryDir programFolder;
    BenchDatabase base{QStringLiteral("signreport_approval")};
    db::Db db = db::main();
    QuietDialogs silent;
    int reports = 0, steps = 0, pending = 0, decided = 0, lines = 0;
    QDate today;

    World()
    {
        qputenv("TAVRIN_DATA_DIR", programFolder.path().toLocal8Bit());
        ui::setDialogs(&silent);
        app::CreateFullSchema(db);
        const double s = BenchScale();
        // The floors keep a small scale usable: at 0.001 the products are 100 reports, 500 steps
        // and 1 pending, and the results are 200, 1,000 and 50. Steps must stay above pending plus
        // decided, because build() uses the difference as a row count; at the floors it is 1000 -
        // 50 - 200 = 750.
        reports = qMax(200, int(100000 * s));
        steps = qMax(1000, int(500000 * s));
        pending = qMax(50, int(1000 * s));
        decided = qMax(200, int(20000 * s));
        lines = qMax(100, int(2000 * s));
        today = GetServerDate();
        build();
        SettleWorld(db);
    }

    void build()
    {
        // Yields the numbers 1 to %1 as s(n), so one statement inserts a whole range. arg() is
        // called on this prefix before the rest is appended, so it does not touch modulo signs in
        // the appended SQL, such as n % 12.
        const QString series = QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) ");
        db.transaction([&] {
            db.exec(u("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('D1', '物业运营部')"));
            db.exec(u("INSERT INTO 员工档案 (工号, 姓名) VALUES ('B1', '陈志强')"));
            // The opinion and auxiliary lists reach the post through an inner join, so a step of a
            // post absent here would drop out of them.
            db.exec(u("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES ('PB', '经理', 'D1', 'B1'),"
                      " ('PX', '其他', 'D1', 'B1'), ('PN', '下一岗位', 'D1', 'B1')"));
            // Makes E00 to E11, padded to two digits. The reports below compute the same code from
            // n % 12: report 25 gives 1 and so E01, report 23 gives E11. The worklist joins on
            // this code, so both forms must agree.
            for (int e = 0; e < 12; ++e)
                db.exec(u("INSERT INTO 设置管理处 (GYD_DH, GYD_Name) VALUES (?, ?)"),
                        {QStringLiteral("E%1").arg(e, 2, 10, QLatin1Char('0')), u("小区") + QString::number(e)});
            db.exec(series.arg(reports) + u("INSERT INTO 签报情况表 (文号字, 流水号, 签报标题, 签报类型, 类型详细, 管理处, 部门编号,"
                                             " 签报事由, 拟稿人, 拟稿日期, 结束, 作废) SELECT '减' || n, CAST(n AS VARCHAR(20)),"
                                             " '翠湖苑 [业主' || n || ']', CASE WHEN n % 3 = 0 THEN '更名签报' ELSE '减免签报' END,"
                                             " '一次性减免', 'E' || CASE WHEN n % 12 < 10 THEN '0' ELSE '' END || (n % 12), '03', '事由', '谢文', ?, 0, 0 FROM s"),
                    {today});
            // The post's steps: the first `pending` reports pending, the next
            // `decided` decided; the rest of the steps belong to another post.
            db.exec(series.arg(pending) + u("INSERT INTO 签报流转情况表 (签报文号, 部门编号, 岗位编号, 顺序, 流程序, 附加流程)"
                                             " SELECT '减' || n, 'D1', 'PB', 1, 1, 0 FROM s"));
            // The offset is written into the SQL text: at full scale n = 1 to 20,000 becomes 减1001
            // to 减21000, right behind the pending 减1 to 减1000. The post's two lists therefore
            // share no report.
            db.exec(series.arg(decided) + u("INSERT INTO 签报流转情况表 (签报文号, 部门编号, 岗位编号, 顺序, 流程序, 附加流程, 意见, 日期, 同意)"
                                             " SELECT '减' || (")
                        + QString::number(pending) + u(" + n), 'D1', 'PB', 1, 1, 0, '同意', ?, 1 FROM s"),
                    {today});
            // Spreads the remaining steps by 1 + n % reports, which stays between 1 and reports.
            // At full scale 479,000 remain, four or five for each report; 减1 gets those of n =
            // 100,000, 200,000, 300,000 and 400,000.
            db.exec(series.arg(steps - pending - decided)
                        + u("INSERT INTO 签报流转情况表 (签报文号, 部门编号, 岗位编号, 顺序, 流程序, 意见, 日期, 同意)"
                            " SELECT '减' || (1 + n % ") + QString::number(reports) + u("), 'D1', 'PX', 2, 2, '同意', ?, 1 FROM s"),
                    {today});
            // A report with 20 steps, one with 10 attachments, one with its household lines.
            db.exec(series.arg(20) + u("INSERT INTO 签报流转情况表 (签报文号, 部门编号, 岗位编号, 顺序, 流程序, 意见, 日期, 同意)"
                                        " SELECT '减1', 'D1', 'PX', n, n, '意见' || n, ?, 1 FROM s"),
                    {today});
            // 20 auxiliary steps beside the main step of 减5, half of them answered.
            db.exec(series.arg(20) + u("INSERT INTO 签报流转情况表 (签报文号, 部门编号, 岗位编号, 顺序, 流程序, 附加流程)"
                                        " SELECT '减5', 'D1', 'PX', n, 1, 1 FROM s"));
            // Even 顺序 values get a date, which answers 10 of the 20. The test of 附加流程 confines the
            // update to the auxiliary steps.
            db.exec(u("UPDATE 签报流转情况表 SET 日期 = ? WHERE 签报文号 = '减5' AND 附加流程 = 1 AND 顺序 % 2 = 0"), {today});
            // 减2 lies in the pending range at any scale, as pending is at least 50, so
            // BM_ShowReport10Attachments can look for it in the pending tree.
            for (int i = 0; i < 10; ++i)
                db.exec(u("INSERT INTO 签报附件情况表 (签报文号, 文件名, 内容) VALUES ('减2', ?, ?)"),
                        {QStringLiteral("f%1.pdf").arg(i), QByteArray(50000, 'p')});
            // One building for 20 lines and one more for a remainder: 2,000 lines make 101
            // buildings. The rooms below go up to building 1 + 1999 / 20 = 100, so each room has
            // its building.
            db.exec(series.arg(lines / 20 + 1) + u("INSERT INTO 楼表 (L_ID, 管理处, 地址1, 字1) SELECT n, 'E00', '' || n, '栋' FROM s"),
                    {});
            // Integer division puts rooms 1 to 20 in building 1 and 21 to 40 in building 2. Room
            // 21 gets the number 100 + 21 % 20 = 101; within a building the numbers 100 to 119 do
            // not repeat.
            db.exec(series.arg(lines) + u("INSERT INTO 室表 (S_ID, L_ID, 室, 字) SELECT n, 1 + (n - 1) / 20, '' || (100 + n % 20), '室' FROM s"));
            // One owner for each room, so the LEFT JOIN of the household statement does not
            // multiply the lines.
            db.exec(series.arg(lines) + u("INSERT INTO 业主表 (ZH_ID, S_ID, 姓名) SELECT n, n, '业主' || n FROM s"));
            db.exec(series.arg(lines) + u("INSERT INTO 日常收费标准调整签报明细 (签报编号, S_ID, 分等标准, 单价, 原金额, 新金额, 差额)"
                                           " SELECT '减3', n, '一级', 1.8, 150, 180, 30 FROM s"));
            // The path: PB at 1, PN at 2.
            db.exec(u("INSERT INTO 签报流程 (流程代号, 签报类别, 签报类型名称, 部门类别, 设置日期) VALUES ('JM', '减免签报', '减免签报', '03', ?)"),
                    {QDate(2000, 1, 1)});
            // freshStep writes reports with the type and 部门编号 of this flow and a step at PB, 顺序 1.
            // PN at 2 is what the next-step lookup can find after it.
            db.exec(u("INSERT INTO 签报流程设置 (流程代号, 部门编号, 岗位编号, 顺序) VALUES ('JM', 'D1', 'PB', 1), ('JM', 'D1', 'PN', 2)"));
        });
    }

    // A fresh pending main step of the post on a fresh open report.
    qint64 freshStep()
    {
        // The counter lasts as long as the program, so numbers do not repeat across benchmarks,
        // and the prefix 新 keeps them apart from the generated 减 numbers.
        static int n = 0;
        const QString number = QStringLiteral("新%1").arg(++n);
        db.exec(u("INSERT INTO 签报情况表 (文号字, 签报类型, 管理处, 部门编号, 结束, 作废) VALUES (?, '减免签报', 'E01', '03', 0, 0)"), {number});
        // The returned ID is what the approval functions take. The step belongs to PB, so it
        // counts among that post's pending steps until it is decided.
        return db.insert(u("INSERT INTO 签报流转情况表 (签报文号, 部门编号, 岗位编号, 顺序, 流程序, 附加流程) VALUES (?, 'D1', 'PB', 1, 1, 0)"),
                         {number});
    }
};

// Built on the first call, so a filtered run that needs no data does not pay for it. Call it
// before the timed loop, or the first iteration includes the whole build.
World &world()
{
    static World w;
    return w;
}

gui::frmQVT签报审批 &window()
{
    // Left to the end of the program: a widget deleted after the application
    // object (as a static would be) crashes on the way out.
    static gui::frmQVT签报审批 *const w = [] {
        // The order matters: data first, then the session values, then the window, which is
        // constructed with B1 at post PB signed in, the post whose steps build() prepared.
        world();
        SessionEmployeeNo = QStringLiteral("B1");
        SessionEmployeeName = u("陈志强");
        SessionDeptNo = QStringLiteral("D1");
        SessionPostNo = QStringLiteral("PB");
        auto p = std::make_unique<gui::frmQVT签报审批>();
        // The static pointer must stay valid after a close, so Qt is told not to delete the widget
        // then. Until release() an exception would still destroy the window.
        p->setAttribute(Qt::WA_DeleteOnClose, false);
        p->show();
        return p.release();
    }();
    return *w;
}

int countRows(const QString &sql, const db::Params &params) { return BareRead(world().db, sql, params); }

// The two worklists differ in the test of 日期: NULL is pending, NOT NULL is decided. The post is
// the one bound parameter. Inner joins leave out a step whose report or estate has no row.
QString worklistSql(bool decided)
{
    return u("SELECT s.ID, s.签报文号, s.流程序, s.附加流程, s.顺序, r.管理处, r.签报标题, r.签报类型, g.GYD_Name"
             " FROM 签报流转情况表 s JOIN 签报情况表 r ON r.文号字 = s.签报文号 JOIN 设置管理处 g ON g.GYD_DH = r.管理处"
             " WHERE s.岗位编号 = ? AND s.日期 IS ")
           + (decided ? u("NOT NULL") : u("NULL")) + u(" ORDER BY r.管理处, r.签报类型, s.签报文号, s.ID");
}

void BM_PendingList_Raw(benchmark::State &state)
{
    // countRows would build the world on demand; asking for it here keeps that out of the timing.
    world();
    int rows = 0;
    for (auto _ : Runs(state))
        rows = countRows(worklistSql(false), {QStringLiteral("PB")});
    state.counters["rows"] = rows;
}
void BM_PendingList(benchmark::State &state)
{
    auto &w = window();
    for (auto _ : Runs(state))
        w.审批列表();
    // Counts top-level nodes, not steps. The reports hang one level lower, so this number is not
    // expected to equal the raw run's rows.
    state.counters["nodes"] = w.TreeView1->topLevelItemCount();
}
void BM_DecidedList_Raw(benchmark::State &state)
{
    world();
    int rows = 0;
    for (auto _ : Runs(state))
        rows = countRows(worklistSql(true), {QStringLiteral("PB")});
    state.counters["rows"] = rows;
}
void BM_DecidedList(benchmark::State &state)
{
    auto &w = window();
    for (auto _ : Runs(state))
        w.已审批列表();
    state.counters["nodes"] = w.TreeView1->topLevelItemCount();
}
// One NULL part makes a whole || chain NULL, and the data fills just 地址1 and 字1, hence the
// COALESCE calls. Sorting by length before text puts number strings in numeric order: 9 before 10,
// which plain text order would reverse.
void BM_HouseholdList_Raw(benchmark::State &state)
{
    world();
    int rows = 0;
    for (auto _ : Runs(state))
        rows = countRows(u("SELECT COALESCE(b.地址1, '') || COALESCE(b.字1, '') || COALESCE(b.地址2, '') || COALESCE(b.字2, '')"
                           " || COALESCE(b.地址3, '') || COALESCE(b.字3, '') || COALESCE(b.地址4, '') || COALESCE(b.字4, '') AS DZ,"
                           " r.S_ID, r.室, r.字, h.姓名, m.分等标准, m.单价, m.原金额, m.新金额, m.差额, m.ID"
                           " FROM 日常收费标准调整签报明细 m JOIN 室表 r ON r.S_ID = m.S_ID JOIN 楼表 b ON b.L_ID = r.L_ID"
                           " LEFT JOIN 业主表 h ON h.S_ID = r.S_ID WHERE m.签报编号 = ?"
                           " ORDER BY length(b.地址1), b.地址1, length(b.地址2), b.地址2, length(b.地址3), b.地址3,"
                           " length(b.地址4), b.地址4, length(r.室), r.室, m.ID"),
                         {u("减3")});
    state.counters["rows"] = rows;
}
void BM_HouseholdList(benchmark::State &state)
{
    auto &w = window();
    for (auto _ : Runs(state))
        w.显示清单(u("减3"));
    state.counters["rows"] = w.MSFlexGrid3->Rows() - 1;
}
// At full scale 减1 has 25 steps: its pending main step, four filler steps and the 20 written for
// it. Several share 顺序 2, so ID settles their order. The LEFT JOIN keeps a step whose post has no
// employee record.
void BM_Opinions_Raw(benchmark::State &state)
{
    world();
    int rows = 0;
    for (auto _ : Runs(state))
        rows = countRows(u("SELECT d.职能部门名称, g.岗位名称, s.审批人, e.姓名, s.意见, s.日期, s.同意 FROM 签报流转情况表 s"
                           " JOIN 岗位信息new g ON g.岗位代号 = s.岗位编号 JOIN 职能部门new d ON d.职能部门编号 = s.部门编号"
                           " LEFT JOIN 员工档案 e ON e.工号 = g.工号 WHERE s.签报文号 = ? ORDER BY s.顺序, s.ID"),
                         {u("减1")});
    state.counters["rows"] = rows;
}
void BM_Opinions(benchmark::State &state)
{
    auto &w = window();
    // Names the report directly instead of through a node click, so the loop times the opinion
    // list without showing the report.
    w.Text1Tag = u("减1");
    for (auto _ : Runs(state))
        w.Command3_Click();
    state.counters["rows"] = w.MSFlexGrid2->Rows() - 1;
}
// Selects 20 rows: the filler steps of 减5 have 流程序 2, and its main step has 附加流程 0.
void BM_AuxiliarySteps_Raw(benchmark::State &state)
{
    world();
    int rows = 0;
    for (auto _ : Runs(state))
        rows = countRows(u("SELECT s.ID, s.部门编号, s.岗位编号, s.审批人, s.日期, d.职能部门名称, g.岗位名称, e.姓名"
                           " FROM 签报流转情况表 s JOIN 岗位信息new g ON g.岗位代号 = s.岗位编号"
                           " JOIN 职能部门new d ON d.职能部门编号 = s.部门编号 LEFT JOIN 员工档案 e ON e.工号 = g.工号"
                           " WHERE s.签报文号 = ? AND s.附加流程 = 1 AND s.流程序 = ? ORDER BY s.顺序, s.ID"),
                         {u("减5"), 1});
    state.counters["rows"] = rows;
}
void BM_AuxiliarySteps(benchmark::State &state)
{
    auto &w = window();
    w.Text1Tag = u("减5");
    w.Picture1Tag = QStringLiteral("1");
    for (auto _ : Runs(state))
        w.Command4_Click();
    state.counters["rows"] = w.MSFlexGrid1->Rows() - 1;
}
void BM_ShowReport10Attachments(benchmark::State &state)
{
    auto &w = window();
    // Loads the pending list again, since TreeView1 also serves the decided list and may still
    // hold it.
    w.审批列表();
    QTreeWidgetItem *node = nullptr;
    // The space after the number ends it, so 减20 is not taken for 减2. The outer loop stops once a
    // node is found.
    for (int i = 0; i < w.TreeView1->topLevelItemCount() && !node; ++i)
        for (int j = 0; j < w.TreeView1->topLevelItem(i)->childCount(); ++j)
            if (w.TreeView1->topLevelItem(i)->child(j)->text(0).startsWith(u("减2 ")))
                node = w.TreeView1->topLevelItem(i)->child(j);
    // Without this exit the calls below would dereference a null node.
    if (!node) {
        state.SkipWithError("no node");
        return;
    }
    w.TreeView1->setCurrentItem(node);
    for (auto _ : Runs(state))
        w.显示签报单(node->data(0, gui::NodeKeyRole).toString());
    state.counters["files"] = w.ListView1->count();
}
void BM_AgreeWithNextStep(benchmark::State &state)
{
    auto &wd = world();
    for (auto _ : Runs(state)) {
        // Each iteration gets its own pending step, so none meets a step the last one decided. The
        // pause keeps the two inserts out of the time.
        state.PauseTiming();
        const qint64 step = wd.freshStep();
        state.ResumeTiming();
        // Takes the date read when the world was built, so fetching it is not timed.
        approval::Agree(wd.db, step, QString(), wd.today);
    }
}
void BM_Disagree(benchmark::State &state)
{
    auto &wd = world();
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        const qint64 step = wd.freshStep();
        state.ResumeTiming();
        approval::Disagree(wd.db, step, u("不同意"), wd.today);
    }
}
void BM_ConfirmFiveAuxiliarySteps(benchmark::State &state)
{
    auto &wd = world();
    // Five equal entries: the list constructor repeats the one value, department D1 and post PX.
    const QList<approval::NewAuxiliaryStep> five(5, approval::NewAuxiliaryStep{QStringLiteral("D1"), QStringLiteral("PX")});
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        const qint64 step = wd.freshStep();
        state.ResumeTiming();
        approval::ConfirmAuxiliarySteps(wd.db, step, five);
    }
}
// ---- What the user waits for (see user_waits.h) ------------------------------
// 同意 clicked on a report of the pending tree: a fresh pending step of the
// post, its node chosen and its report shown (untimed); timed from the click
// to the node gone, the form cleared and the window drawn.
void BM_WaitSignReportAgreeClick(benchmark::State &state)
{
    auto &wd = world();
    auto &w = window();
    WaitsTimeClick(
        state, &w,
        [&] {
            const qint64 step = wd.freshStep();
            // freshStep returns just the step's ID, so the report number is read back to find the
            // node by its text.
            const QString number = wd.db.scalar(u("SELECT 签报文号 FROM 签报流转情况表 WHERE ID = ?"), {step}).toString();
            w.审批列表();
            for (int i = 0; i < w.TreeView1->topLevelItemCount(); ++i)
                for (int j = 0; j < w.TreeView1->topLevelItem(i)->childCount(); ++j) {
                    QTreeWidgetItem *node = w.TreeView1->topLevelItem(i)->child(j);
                    if (node->text(0).startsWith(number + QLatin1Char(' '))) {
                        w.TreeView1->setCurrentItem(node);
                        // Qt's setCurrentItem does not emit a click, so the handler is called by
                        // hand to show the report.
                        w.TreeView1_NodeClick(node);
                        w.Text8->setPlainText(u("同意办理"));
                        // Ready means a report is shown and the button enabled. A disabled Qt
                        // button ignores click(), and the timed part would then measure nothing.
                        return !w.Text1Tag.isEmpty() && w.Command1->isEnabled();
                    }
                }
            return false;
        },
        [&] { w.Command1->click(); });
}
// What the click runs: the agreement with its next-step lookup.
void BM_WaitSignReportAgreeClick_Raw(benchmark::State &state)
{
    auto &wd = world();
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        const qint64 step = wd.freshStep();
        state.ResumeTiming();
        // Unlike BM_AgreeWithNextStep, this fetches the date inside the timed part; the opinion is
        // the text the click benchmark enters.
        approval::Agree(wd.db, step, u("同意办理"), ::GetServerDate());
    }
}
void BM_Attachment20MB_Open(benchmark::State &state)
{
    auto &wd = world();
    // Stored before the loop, so the iterations open one row by its ID and the insert is not
    // timed.
    const qint64 id = wd.db.insert(u("INSERT INTO 签报附件情况表 (签报文号, 文件名, 内容) VALUES ('减4', 'big.pdf', ?)"),
                                   {QByteArray(20 << 20, 'b')});
    for (auto _ : Runs(state))
        OpenAttachment(wd.db, u("减4"), AttachmentItem{u("big.pdf"), id});
    state.SetBytesProcessed(state.iterations() * (20 << 20));
}

} // namespace

// Google Benchmark runs in registration order by default. The lists stand before the benchmarks
// that add steps to PB, so they are measured on the data as built.
BENCHMARK(BM_PendingList_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PendingList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecidedList_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecidedList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HouseholdList_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HouseholdList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Opinions_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Opinions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AuxiliarySteps_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AuxiliarySteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowReport10Attachments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgreeWithNextStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Disagree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfirmFiveAuxiliarySteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Attachment20MB_Open)->Unit(benchmark::kMillisecond);
// Wall-clock time also counts waiting, which CPU time leaves out. The fixed count gives both runs
// the same ten fresh reports' worth of work.
BENCHMARK(BM_WaitSignReportAgreeClick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_WaitSignReportAgreeClick_Raw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

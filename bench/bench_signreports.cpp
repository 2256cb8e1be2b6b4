// The sign-report drafting windows on a large database: 100,000 reports (the
// drafter's 2,000, 300 of them open), 400,000 routing steps, 60,000 rooms
// (the drafter's estate 5,000), 5,000,000 ledger lines and 500,000 change-log
// rows (TAVRIN_BENCH_SCALE scales them down). Each list is measured beside
// its statement run raw (BM_X and BM_X_Raw); besides: a household click, a
// display, the saves, submission, voiding, the processings, the adjustment's
// calculation, list and save, and a 20 MB attachment stored and opened. SQLite by
// default; PostgreSQL when TAVRIN_BENCH_PG_PORT names a server.
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"

#include "app/fullschema.h"
#include "common/db.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/flexgrid.h"
#include "signreports/attachments.h"
#include "signreports/drafting/adjustment.h"
#include "signreports/drafting/reduction.h"
#include "signreports/drafting/reduction_apply.h"
#include "signreports/drafting/ui/adjustment_window.h"
#include "signreports/drafting/ui/reduction_window.h"
#include "signreports/property.h"
#include "signreports/routing.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace signreports;

// Times the drafting functions and windows against one database that is built on first use and
// then shared by every benchmark. World fills it from numbered series, so each count, date and
// owner can be worked out from a row's number. The two window functions each make their window
// once and keep it for the whole run. The raw benchmarks send their SQL through countRows; the
// others drive a window or call the drafting functions directly. No benchmark here removes what it
// saved, so the order of registration decides how much data a later one meets.
QString u(const char *s) { return QString::fromUtf8(s); }

// Members are initialised in the order of their declaration: the folder first, then base, and only
// then db from db::main(). Keep db below base, or the connection is asked for before the
// benchmark's database is set up. The attachment files live in programFolder and setDialogs holds
// the address of silent, so the object has to last as long as the benchmarks run.
struct World {
    QTemporaryDir programFolder;
    BenchDatabase base{QStringLiteral("signreports")};
    db::Db db = db::main();
    QuietDialogs silent;
    int reports = 0, mine = 0, open = 0, steps = 0, rooms = 0, myRooms = 0, ledger = 0, changes = 0;
    qint64 household = 0;       // the drafter's first household: 84 months of ledger
    QString longNumber;         // a report with 30 steps
    QString oneMb1, oneMb2, big;

    World()
    {
        // Set before the schema is created, so that the data folder already points into the
        // temporary folder when the program's own code first runs.
        qputenv("TAVRIN_DATA_DIR", programFolder.path().toLocal8Bit());
        ui::setDialogs(&silent);
        app::CreateFullSchema(db);
        const double s = BenchScale();
        // The floors keep the groups distinct at small scales. At 0.001 the products for mine and
        // open would be 2 and 0; the floors give 40 and 6, so open < mine < reports still holds
        // and each state of a report still occurs.
        reports = qMax(100, int(100000 * s));
        mine = qMax(40, int(2000 * s));
        open = qMax(6, int(300 * s));
        // Tied to reports instead of scaled by itself, because the step insert gives four steps to
        // each report.
        steps = reports * 4;
        rooms = qMax(200, int(60000 * s));
        myRooms = qMax(100, int(5000 * s));
        ledger = qMax(2000, int(5000000 * s));
        changes = qMax(500, int(500000 * s));
        build();
        // Called once the building transaction has ended, so it works on the complete tables, and
        // before any benchmark reads them.
        SettleWorld(db);
        oneMb1 = file(QStringLiteral("a.bin"), 1 << 20);
        oneMb2 = file(QStringLiteral("b.bin"), 1 << 20);
        big = file(QStringLiteral("big.bin"), 20 << 20);
    }

    // Writes in blocks of 64 KiB, so 1 << 20 bytes take 16 writes and 20 << 20 take 320. The last
    // block is cut to what remains, which makes the size exact even when it is no multiple of the
    // block.
    QString file(const QString &name, int size)
    {
        const QString path = programFolder.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 16, 'x');
        for (int i = 0; i < size; i += block.size())
            f.write(block.left(qMin<int>(block.size(), size - i)));
        return path;
    }

    void build()
    {
        // %1 is the last number of the series. It is filled in before the rest of a statement is
        // appended, so arg() never sees the modulo signs of the SQL that follows. The series
        // starts from a fixed row and therefore yields at least the number 1.
        const QString series = QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) ");
        // The server's year, since the ledger's months are laid out relative to it.
        const int year = GetServerDate().year();
        // One transaction around all inserts: the rows are committed together instead of statement
        // by statement.
        db.transaction([&] {
            db.exec(u("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('D1', '物业运营部')"));
            db.exec(u("INSERT INTO 员工档案 (工号, 姓名) VALUES ('B1', '谢文')"));
            db.exec(u("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES ('P1', '经理', 'D1', 'B1')"));
            // E0 is the one estate that belongs to D0, the department number window() puts in the
            // session. The loop below gives E1 to E11 to other departments; the building insert
            // relies on exactly these eleven, as 1 + n % 11 runs from 1 to 11.
            db.exec(u("INSERT INTO 设置管理处 (GYD_DH, GYD_Name, 对应部门代号) VALUES ('E0', '翠湖苑', 'D0')"));
            for (int e = 1; e < 12; ++e)
                db.exec(u("INSERT INTO 设置管理处 (GYD_DH, GYD_Name, 对应部门代号) VALUES (?, ?, ?)"),
                        {QStringLiteral("E%1").arg(e), u("小区") + QString::number(e), QStringLiteral("D%1").arg(e)});
            db.exec(u("INSERT INTO SETUPSFXM (DH, XM, 收费类别) VALUES ('01', '物业管理费', '日常收费')"));
            db.exec(u("INSERT INTO FWXZK (FWXZ_DH, FWXZ_XZ) VALUES ('01', '住宅')"));
            // 50 rooms to a building; the drafter's estate first.
            db.exec(series.arg(rooms / 50 + 1) + u("INSERT INTO 楼表 (L_ID, 管理处, 地址1, 字1) SELECT n, CASE WHEN n <= ")
                        + QString::number(myRooms / 50) + u(" THEN 'E0' ELSE 'E' || (1 + n % 11) END, '翠湖苑' || n, '栋' FROM s"));
            // Room n lies in building 1 + (n - 1) / 50: rooms 1 to 50 in building 1, room 51 in
            // building 2. The building insert makes rooms / 50 + 1 buildings so that a remainder
            // has one too: 210 rooms need building 5. At full scale buildings 1 to 100, and so
            // rooms 1 to 5,000, are in E0.
            db.exec(series.arg(rooms) + u("INSERT INTO 室表 (S_ID, L_ID, 室, 字, 建筑面积, 房屋性质) SELECT n, 1 + (n - 1) / 50,"
                                           " CAST(100 + n % 50 AS VARCHAR(20)), '室', 90 + n % 30, '01' FROM s"));
            // Household, room and series number are the same value, which lets the benchmarks use
            // a room's number as a household's. The note 新进户 is what the picker tree's and the
            // adjustment's statements are given as a parameter.
            db.exec(series.arg(rooms) + u("INSERT INTO 业主表 (ZH_ID, S_ID, 姓名, 说明) SELECT n, n, '业主' || n, '新进户' FROM s"));
            db.exec(series.arg(rooms) + u("INSERT INTO WYDJ (ZH_ID, DH, BZ, JE, Histroy) SELECT n, '01', 200, 200, 0 FROM s"));
            // The ledger: 84 months of the first household, the rest spread.
            const QString month = db.engine() == db::Engine::PostgreSQL
                                      ? u("CAST(2000 + ((n - 1) % 84) / 12 + ") + QString::number(year - 2006)
                                            + u(" AS TEXT) || LPAD(CAST(1 + (n - 1) % 12 AS TEXT), 2, '0')")
                                      : u("CAST(2000 + ((n - 1) % 84) / 12 + ") + QString::number(year - 2006)
                                            + u(" AS TEXT) || substr('0' || (1 + (n - 1) % 12), -2)");
            db.exec(series.arg(ledger) + u("INSERT INTO WYZJ (ZH_ID, ZJ_CNY, ZJ_LX, ZJ_JE, ZJ_SKRQ, FWXZ_DH) SELECT 1 + (n - 1) / 84 % ")
                        + QString::number(rooms) + u(", ") + month + u(", '01', 200, CASE WHEN n % 3 = 0 THEN NULL ELSE ")
                        + (db.engine() == db::Engine::PostgreSQL ? u("CURRENT_DATE") : u("date('now')")) + u(" END, '01' FROM s"));
            db.exec(series.arg(changes) + u("INSERT INTO WYZJ_TZ (S_ID, TZ_LX, TZ_je, TZ_sszj) SELECT 1 + n % ") + QString::number(rooms)
                        + u(", '01', 200, 200 FROM s"));
            // Reports: the drafter's first (open ones first), then the others'.
            const QString today = db.engine() == db::Engine::PostgreSQL ? u("CURRENT_DATE") : u("date('now')");
            // The state follows from n % 3: 0 is not submitted, 1 is submitted, 2 is also
            // approved. Up to %OPEN nothing is void and approved reports have 同意修改 = 1; above it
            // remainders 0 and 1 are void and remainder 2 has 同意修改 = 0. At full scale the drafter
            // thus has 1,133 void reports and 867 others. The named marks are replaced in this
            // text alone and cannot be mistaken for the modulo signs beside them.
            db.exec(series.arg(reports) + u("INSERT INTO 签报情况表 (文号字, 流水号, 签报标题, 签报类型, 类型详细, 管理处, 部门编号, 用户代号,"
                                             " 拟稿日期, 提交日期, 审批日期, 同意修改, 结束, 作废)"
                                             " SELECT '减' || n, CAST(n AS VARCHAR(20)), '翠湖苑 [业主' || n || ']', '减免签报', '一次性减免', 'E0', '03',"
                                             " CASE WHEN n <= %MINE THEN 'B1' ELSE 'U' || (n % 97) END, %TODAY,"
                                             " CASE WHEN n % 3 = 0 THEN NULL ELSE %TODAY END, CASE WHEN n % 3 = 2 THEN %TODAY ELSE NULL END,"
                                             " CASE WHEN n % 3 = 2 THEN CASE WHEN n > %OPEN THEN 0 ELSE 1 END ELSE NULL END, 0,"
                                             " CASE WHEN n > %OPEN AND n % 3 <> 2 THEN 1 ELSE 0 END FROM s")
                        .replace(u("%MINE"), QString::number(mine))
                        .replace(u("%OPEN"), QString::number(open))
                        .replace(u("%TODAY"), today));
            // Steps 1 to 4 go to report 1, 5 to 8 to report 2, with the order starting again at 1
            // for each.
            db.exec(series.arg(steps) + u("INSERT INTO 签报流转情况表 (签报文号, 部门编号, 岗位编号, 顺序, 流程序, 意见, 日期, 同意)"
                                           " SELECT '减' || (1 + (n - 1) / 4), 'D1', 'P1', 1 + (n - 1) % 4, 1 + (n - 1) % 4, '同意', NULL, NULL FROM s"));
            longNumber = u("减长");
            // Only routing steps are stored under this number, with no row in 签报情况表; the progress
            // statement starts from the steps and does not need one.
            db.exec(series.arg(30) + u("INSERT INTO 签报流转情况表 (签报文号, 部门编号, 岗位编号, 顺序, 流程序) SELECT '减长', 'D1', 'P1', n, n FROM s"));
            // The flow a submission can find: its department category 03 is also that of the
            // session and of entry(), its date lies long before any report's, and its single step
            // goes to position P1, which employee B1 holds.
            db.exec(u("INSERT INTO 签报流程 (流程代号, 签报类别, 签报类型名称, 部门类别, 设置日期) VALUES ('JM', '减免签报', '减免签报', '03', ?)"),
                    {QDate(2000, 1, 1)});
            db.exec(u("INSERT INTO 签报流程设置 (流程代号, 部门编号, 岗位编号, 顺序) VALUES ('JM', 'D1', 'P1', 1)"));
        });
        household = 1;
    }
};

// A local static, built by whichever caller comes first. That first call takes the whole building
// time, so it belongs ahead of a timed loop.
World &world()
{
    static World w;
    return w;
}

gui::frmQVT减免签报 &window()
{
    // Left to the end of the program: a widget deleted after the application
    // object (as a static would be) crashes on the way out.
    static gui::frmQVT减免签报 *const w = [] {
        // The database has to exist before the window is constructed, and the session values below
        // are set before it too, so that the window starts as drafter B1 of department D0.
        world();
        SessionEmployeeNo = QStringLiteral("B1");
        SessionEmployeeName = u("谢文");
        SessionDeptNo = QStringLiteral("D0");
        SessionDeptCategoryCode = QStringLiteral("03");
        auto p = std::make_unique<gui::frmQVT减免签报>();
        // The pointer is kept for all later benchmarks; with deletion on close, closing the window
        // would leave it dangling.
        p->setAttribute(Qt::WA_DeleteOnClose, false);
        p->show();
        return p.release();
    }();
    return *w;
}

int countRows(const QString &sql, const db::Params &params) { return BareRead(world().db, sql, params); }

// ---- The state tree ---------------------------------------------------------
void BM_StateTree_Raw(benchmark::State &state)
{
    // Builds the database ahead of the loop if this benchmark is the first to run, so that the
    // building is not timed.
    world();
    // As built, this selects 867 rows at full scale: the 300 open reports and the 567 later ones
    // that are approved with 同意修改 = 0, which are neither void nor ended.
    int rows = 0;
    for (auto _ : Runs(state))
        rows = countRows(u("SELECT ID, 文号字, 签报标题, 作废, 结束, 提交日期, 审批日期, 同意修改 FROM 签报情况表"
                           " WHERE 作废 = 0 AND 结束 = 0 AND 用户代号 = ? AND 签报类型 = ? ORDER BY ID"),
                         {QStringLiteral("B1"), u("减免签报")});
    state.counters["rows"] = rows;
}
void BM_StateTree(benchmark::State &state)
{
    auto &w = window();
    for (auto _ : Runs(state))
        w.签报列表();
}

// ---- A range group (the void group, this year) -----------------------------
// The server's date is read on each click too: "this year" is the server's.
void BM_RangeGroup_Raw(benchmark::State &state)
{
    world();
    int rows = 0;
    for (auto _ : Runs(state)) {
        const QDate t = GetServerDate();
        rows = countRows(u("SELECT ID, 文号字, 签报标题 FROM 签报情况表 WHERE 作废 = 1 AND 用户代号 = ? AND 签报类型 = ?"
                           " AND 拟稿日期 >= ? AND 拟稿日期 < ? ORDER BY 文号字 DESC"),
                         {QStringLiteral("B1"), u("减免签报"), QDate(t.year(), 1, 1), QDate(t.year() + 1, 1, 1)});
    }
    state.counters["rows"] = rows;
}
void BM_RangeGroup(benchmark::State &state)
{
    auto &w = window();
    for (auto _ : Runs(state)) {
        // The tree is made anew with the clock stopped, so that each click meets a fresh group and
        // only the click is timed. The node is looked up again after that, because items of the
        // earlier tree may be gone.
        state.PauseTiming();
        w.签报列表();
        state.ResumeTiming();
        w.TreeView2_NodeClick(w.node(QStringLiteral("ZF")));
    }
    state.counters["rows"] = w.node(QStringLiteral("ZF"))->childCount();
}

// ---- The picker tree of the drafter's estate ----------------------------------
void BM_PickerTree_Raw(benchmark::State &state)
{
    int rows = 0;
    for (auto _ : Runs(state))
        rows = countRows(PickerTreeSql(), {QStringLiteral("E0"), u("新进户")});
    state.counters["rows"] = rows;
}
void BM_PickerTree(benchmark::State &state)
{
    auto &w = window();
    w.Combo1->setCurrentIndex(0);
    for (auto _ : Runs(state))
        Q_EMIT w.Combo1->activated(0);
    state.counters["buildings"] = w.TreeView1->topLevelItemCount();
}

// ---- The progress panel of a report with 30 steps ----------------------------
void BM_Progress_Raw(benchmark::State &state)
{
    // Position, department and employee each match exactly one row, so the joins neither drop nor
    // multiply steps and the count is 30.
    int rows = 0;
    for (auto _ : Runs(state))
        rows = countRows(u("SELECT d.职能部门名称, g.岗位名称, s.审批人, e.姓名, s.意见, s.日期, s.同意 FROM 签报流转情况表 s"
                           " JOIN 岗位信息new g ON g.岗位代号 = s.岗位编号 JOIN 职能部门new d ON d.职能部门编号 = s.部门编号"
                           " LEFT JOIN 员工档案 e ON e.工号 = g.工号 WHERE s.签报文号 = ? ORDER BY s.顺序, s.ID"),
                         {world().longNumber});
    state.counters["rows"] = rows;
}
void BM_Progress(benchmark::State &state)
{
    auto &w = window();
    w.Text3->setText(world().longNumber);
    for (auto _ : Runs(state))
        w.showProgress();
}

// ---- A household click with 12 months' unpaid amount; a display --------------
void BM_HouseholdClick(benchmark::State &state)
{
    const QString last = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    // Eleven months back plus the current one make twelve: in December the range is January to
    // December of the same year. As built, four of the household's lines in it are unpaid, 200
    // each.
    const QString first = QDate::currentDate().addMonths(-11).toString(QStringLiteral("yyyyMM"));
    world();
    for (auto _ : Runs(state)) {
        benchmark::DoNotOptimize(FeeItemEntries(world().db, world().household));
        benchmark::DoNotOptimize(UnpaidAmount(world().db, world().household, QStringLiteral("01"), first, last));
    }
}
// ---- The arrears panel of the drafter's first household ------------------------
void BM_Arrears_Raw(benchmark::State &state)
{
    world();
    // As built, 28 rows: every third of the household's 84 lines.
    int rows = 0;
    for (auto _ : Runs(state))
        rows = countRows(u("SELECT ZJ_CNY, ZJ_JE FROM WYZJ WHERE ZH_ID = ? AND ZJ_LX = ? AND ZJ_SKRQ IS NULL ORDER BY ZJ_CNY, ZJ_ID"),
                         {world().household, QStringLiteral("01")});
    state.counters["rows"] = rows;
}
void BM_Arrears(benchmark::State &state)
{
    auto &w = window();
    w.Combo1->setCurrentIndex(0);
    Q_EMIT w.Combo1->activated(0);
    QTreeWidgetItem *node = nullptr;
    // Household nodes sit on the second level of the tree and carry this key in their user data,
    // for instance "Z 1". Both loops stop at the first match.
    const QString key = QStringLiteral("Z ") + QString::number(world().household);
    for (int i = 0; i < w.TreeView1->topLevelItemCount() && !node; ++i)
        for (int j = 0; j < w.TreeView1->topLevelItem(i)->childCount() && !node; ++j)
            if (w.TreeView1->topLevelItem(i)->child(j)->data(0, Qt::UserRole).toString() == key)
                node = w.TreeView1->topLevelItem(i)->child(j);
    // Ends with an error before the click below would be sent with a null item.
    if (!node) {
        state.SkipWithError("no household node");
        return;
    }
    Q_EMIT w.TreeView1->itemClicked(node, 0);
    w.Combo3->setCurrentIndex(0);
    for (auto _ : Runs(state))
        w.arrears();
    state.counters["rows"] = w.MSFlexGrid1->Rows() - 2;
}
void BM_Display(benchmark::State &state)
{
    auto &w = window();
    // The key is "C" and the report's ID. The lowest ID among the drafter's unsubmitted reports is
    // taken, so each run displays the same one.
    const QString key = QStringLiteral("C%1").arg(world().db.scalar(u("SELECT MIN(ID) FROM 签报情况表 WHERE 用户代号 = 'B1' AND 提交日期 IS NULL")).toLongLong());
    for (auto _ : Runs(state))
        w.显示签报单(key);
}

// ---- Saves, submission, voiding --------------------------------------------------
ReductionEntry entry(bool longTerm)
{
    // Fills the fields for both kinds of reduction, so that a caller only chooses longTerm. The
    // user number B2 is not the drafter's B1, by which the list statements filter. The standard of
    // 200 is the amount the ledger and WYDJ hold, and the new amount of 150 lies below it, as the
    // reduction kind 减免(减少) says.
    ReductionEntry e;
    e.longTerm = longTerm;
    e.reason = u("测试");
    e.title = u("翠湖苑1栋 [业主1]");
    e.estate = QStringLiteral("E0");
    e.drafter = u("谢文");
    e.userNo = QStringLiteral("B2");
    e.deptCategory = QStringLiteral("03");
    e.natureChosen = true;
    e.householdId = world().household;
    e.householdName = u("业主1");
    e.feeItem = u("01 物业管理费");
    const QDate t = GetServerDate();
    // Both ends count: 23 months back to now are 24 months, and the 83 months below make 84, the
    // spans the two processing benchmarks are named after.
    e.firstMonth = t.addMonths(-23);
    e.lastMonth = t;
    e.oneTimeDate = e.longTermDate = t.addMonths(-83);
    e.receivable = QStringLiteral("1000");
    e.paid = QStringLiteral("100");
    e.standard = QStringLiteral("200");
    e.charged = QStringLiteral("200");
    e.newAmount = QStringLiteral("150");
    e.reductionKind = u("减免(减少)");
    return e;
}
void BM_FirstSave_TwoFiles(benchmark::State &state)
{
    const QList<AttachmentItem> files{{world().oneMb1, 0}, {world().oneMb2, 0}};
    // The empty number makes each pass a first save, so each pass leaves another report with two
    // files behind.
    for (auto _ : Runs(state))
        SaveReduction(world().db, entry(false), QString(), files, GetServerDate());
}
void BM_ReSave(benchmark::State &state)
{
    // Saved once before the clock starts; its number and attachments are handed back on each pass,
    // so the same report is saved again and no new one is added.
    const SaveOutcome first = SaveReduction(world().db, entry(false), QString(), {}, GetServerDate());
    for (auto _ : Runs(state))
        SaveReduction(world().db, entry(false), first.number, first.attachments, GetServerDate());
}
void BM_Submit(benchmark::State &state)
{
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        // Each pass needs a report that has not been submitted yet, so one is saved with the clock
        // stopped. Reading the server's date for the submission below is part of the figure.
        const SaveOutcome s = SaveReduction(world().db, entry(false), QString(), {}, GetServerDate());
        state.ResumeTiming();
        SubmitReport(world().db, s.id, u("减免签报"), GetServerDate());
    }
}
void BM_Void(benchmark::State &state)
{
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        const SaveOutcome s = SaveReduction(world().db, entry(false), QString(), {}, GetServerDate());
        state.ResumeTiming();
        // The transaction is opened here and not in the call, so its commit is timed with the
        // voiding.
        world().db.transaction([&] { VoidReport(world().db, s.id, u("减免签报")); });
    }
}

// ---- Processing: one-time over 24 months; long-term over 84 ------------------
// Each processing works on a household of its own: credit lines a processing
// adds are unpaid lines of the range that the next one would share over.
void process(benchmark::State &state, bool longTerm)
{
    qint64 next = 1;
    // Only households with a full run of 84 lines count: 5,000,000 / 84 gives 59,523 and leaves
    // out the incomplete last one. The numbers run from 1 to this value and then start at 1 again.
    const qint64 households = qMax<qint64>(1, world().ledger / 84);
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        ReductionEntry e = entry(longTerm);
        e.householdId = next;
        next = next % households + 1;
        const SaveOutcome s = SaveReduction(world().db, e, QString(), {}, GetServerDate());
        // Puts the report straight into the approved and agreed state, without routing it, since
        // only the processing is to be timed.
        world().db.exec(u("UPDATE 签报情况表 SET 提交日期 = 拟稿日期, 审批日期 = 拟稿日期, 同意修改 = 1 WHERE ID = ?"), {s.id});
        state.ResumeTiming();
        ApplyReduction(world().db, s.id, u("谢文"), GetServerDate());
    }
}
void BM_ProcessOneTime24(benchmark::State &state) { process(state, false); }
void BM_ProcessLongTerm84(benchmark::State &state) { process(state, true); }

// ---- The adjustment of 3,000 rooms ------------------------------------------------
AdjustmentInput adjustmentInput()
{
    return {QStringLiteral("E0"), QStringLiteral("01"), QStringLiteral("01"), true, QStringLiteral("2.5"), 2, GetServerDate()};
}
QSet<qint64> adjustmentRooms()
{
    QSet<qint64> rooms;
    // Rooms are numbered with the drafter's estate first, so the lowest numbers belong to E0. The
    // upper bound follows myRooms at small scales: with 500 rooms in the estate, 500 are taken.
    for (qint64 r = 1; r <= qMin(3000, world().myRooms); ++r)
        rooms.insert(r);
    return rooms;
}
void BM_AdjustmentCalculation(benchmark::State &state)
{
    const QSet<qint64> rooms = adjustmentRooms();
    int lines = 0;
    for (auto _ : Runs(state))
        lines = int(CalculateAdjustment(world().db, adjustmentInput(), rooms).size());
    state.counters["lines"] = lines;
}
// The adjustment window's list: every room of the drafter's estate chosen,
// calculated and shown, beside the calculation's statement run raw.
gui::frmQVT收费标准调整签报 &adjustmentWindow()
{
    // Left to the end of the program: a widget deleted after the application
    // object (as a static would be) crashes on the way out.
    static gui::frmQVT收费标准调整签报 *const w = [] {
        // Called for its effects: it builds the database and sets the session, both of which must
        // be there before this window is constructed.
        window();
        auto p = std::make_unique<gui::frmQVT收费标准调整签报>();
        p->setAttribute(Qt::WA_DeleteOnClose, false);
        p->show();
        p->Combo1->setCurrentIndex(0);
        Q_EMIT p->Combo1->activated(0);
        p->Combo2->setCurrentIndex(0);
        p->Combo5->setCurrentIndex(0);
        p->Combo3->setCurrentIndex(2);
        p->Text4->setText(QStringLiteral("2.5"));
        p->Option1->setChecked(true);
        p->Check1->setChecked(true);
        // setChecked does not emit clicked, so the tick alone would not run the click's handler.
        // It comes last, after the estate whose rooms it chooses.
        Q_EMIT p->Check1->clicked(true);
        return p.release();
    }();
    return *w;
}
void BM_AdjustmentList_Raw(benchmark::State &state)
{
    // The database is built before the clock runs (this may be the first
    // figure to need it).
    const QString sql = AdjustmentRoomsSql(world().db.engine());
    // The household note is bound first and the estate second, the reverse of the order
    // PickerTreeSql takes.
    int rows = 0;
    for (auto _ : Runs(state))
        rows = countRows(sql, {u("新进户"), QStringLiteral("E0"), QStringLiteral("01")});
    state.counters["rows"] = rows;
}
// Covers the whole estate, 5,000 rooms at full scale, while BM_AdjustmentCalculation stops at
// 3,000; the two figures are not for the same amount of work.
void BM_AdjustmentList(benchmark::State &state)
{
    auto &w = adjustmentWindow();
    for (auto _ : Runs(state))
        w.calculate();
    state.counters["rows"] = w.MSFlexGrid1->Rows() - 1;
}
void BM_AdjustmentSave(benchmark::State &state)
{
    // Calculated once outside the loop, so that only the saving is timed. The empty number makes
    // each pass save a new adjustment with the same lines.
    const QList<AdjustmentLine> lines = CalculateAdjustment(world().db, adjustmentInput(), adjustmentRooms());
    AdjustmentEntry e{u("调价"), QStringLiteral("E0"), u("谢文"), QStringLiteral("B3"), AdjustmentScopes()[0], GetServerDate(),
                      u("01 住宅"), QStringLiteral("2.5"), UnitPriceMethod(), u("01 物业管理费"), u("分")};
    for (auto _ : Runs(state))
        SaveAdjustment(world().db, e, lines, QString(), {}, GetServerDate());
    state.counters["lines"] = int(lines.size());
}

// ---- A 20 MB attachment -----------------------------------------------------------
void BM_Attachment20MB_Store(benchmark::State &state)
{
    for (auto _ : Runs(state)) {
        // The list is made anew on each pass, so no pass receives what an earlier call may have
        // changed in it.
        QList<AttachmentItem> items{{world().big, 0}};
        world().db.transaction([&] { ReplaceAttachments(world().db, u("大附件"), items); });
    }
    // iterations() is a 64-bit number, which keeps the product from overflowing: 103 passes of
    // 20,971,520 bytes already exceed the range of a 32-bit int.
    state.SetBytesProcessed(state.iterations() * (20 << 20));
}
void BM_Attachment20MB_Open(benchmark::State &state)
{
    // Stored under a number of its own, apart from the one BM_Attachment20MB_Store replaces. The
    // same list goes to both calls, so the opening uses the item as the storing left it.
    QList<AttachmentItem> items{{world().big, 0}};
    world().db.transaction([&] { ReplaceAttachments(world().db, u("大附件读"), items); });
    for (auto _ : Runs(state))
        OpenAttachment(world().db, u("大附件读"), items[0]);
    state.SetBytesProcessed(state.iterations() * (20 << 20));
}

} // namespace

// Benchmarks run in the order of registration by default, and the lists and panels come first so
// that they read the tables as built.
BENCHMARK(BM_StateTree_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StateTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeGroup_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeGroup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickerTree_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickerTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Progress_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Progress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HouseholdClick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Arrears_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Arrears)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Display)->Unit(benchmark::kMillisecond);
// From here on come the benchmarks that write. What they save stays in the shared database, so a
// list registered below them would be measured on more rows than World made.
BENCHMARK(BM_FirstSave_TwoFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Submit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Void)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessOneTime24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessLongTerm84)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustmentCalculation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustmentList_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustmentList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustmentSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Attachment20MB_Store)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Attachment20MB_Open)->Unit(benchmark::kMillisecond);

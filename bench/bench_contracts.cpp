// Contract countersigning on a large database: 100,000 contracts, 600,000
// routing rows, 400,000 path rows, 200,000 payment-plan lines and 100,000
// performance nodes, 2,000 departments (TAVRIN_BENCH_SCALE scales the
// contracts down). The user's post waits on 100 contracts; one contract has
// 30 files (10 of them 1 MB pictures), one 200 plan lines and 100 nodes.
//
// Each list is measured beside its statement run raw: the worklist, the
// opinions panel, the files panel, the viewer's plan lines, the performance
// plan, the attachment list and the path editor. Besides: a display without
// files, each decision, a move and a 50 MB upload. SQLite by default;
// PostgreSQL when TAVRIN_BENCH_PG_PORT names a server.
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"

#include "app/fullschema.h"
#include "common/db.h"
#include "common/depttree.h"
#include "common/org.h"
#include "common/session.h"
#include "contracts/contract_attachments.h"
#include "contracts/contract_files.h"
#include "contracts/contract_paths.h"
#include "contracts/contract_viewer.h"
#include "contracts/countersign.h"
#include "contracts/performance_plan.h"
#include "contracts/ui/attachment_window.h"
#include "contracts/ui/countersign_window.h"
#include "contracts/ui/path_window.h"
#include "contracts/ui/plan_window.h"
#include "contracts/ui/viewer_window.h"
#include "platform/flexgrid.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace contracts;
using namespace contracts::gui;

// Fills one database with contracts, their routing, plans and files, and times the contract
// windows and functions on it. World is built on the first call of world(); countersign() and
// dialog() call it before they make a window, and then keep that window for later benchmarks.
// Single-statement lists are read bare through rawCount(). Decisions, moves and uploads write to
// the same database, so each takes care that its passes do like work: a decision goes on to
// another contract, a move turns back, an upload is deleted again.
QString u(const char *s) { return QString::fromUtf8(s); }

const QDateTime kWhen(QDate(2025, 3, 1), QTime(8, 0));
// These are contracts 1 to 3 of the series in contractRows(), and the floor of 200 contracts keeps
// them at any scale. HT1 has files in both attachment tables, HT2 has none, HT3 has the long plan.
const QString FilesContract = QStringLiteral("HT1");
const QString BareContract = QStringLiteral("HT2");
const QString PlanContract = QStringLiteral("HT3");

// Members are made in the order written, so db, which takes the main connection, has to stay below
// base.
struct World {
    QTemporaryDir programFolder;
    BenchDatabase base{QStringLiteral("contracts")};
    db::Db db = db::main();
    QuietDialogs silent;
    int contracts = 0;
    // The next contract to decide on, less one. It is kept here and not in BM_Decision, because
    // the library may call that function several times and each call should go on to further
    // contracts.
    int nextDecision = 1000;
    QString bigFile;

    QString ts() const
    {
        return db.engine() == db::Engine::PostgreSQL ? QStringLiteral("CAST(? AS TIMESTAMP)") : QStringLiteral("?");
    }
    // Put in front of an INSERT that selects from s, it makes n rows numbered from 1 in one
    // statement.
    static QString series(int n)
    {
        return QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) ").arg(n);
    }

    // The data folder and the dialogs are set before the schema is made; the rows go in as one
    // transaction, and SettleWorld() runs once they are committed. The upload file comes last and
    // lies in the temporary folder, which is removed with this object.
    World()
    {
        qputenv("TAVRIN_DATA_DIR", programFolder.path().toLocal8Bit());
        ui::setDialogs(&silent);
        app::CreateFullSchema(db);
        // Scale 0.001 gives 100 and is raised to 200: the first hundred contracts wait on the
        // user, and the benchmarks name HT1, HT2, HT3 and HT5.
        contracts = qMax(200, int(100000 * BenchScale()));
        SessionEmployeeNo = QStringLiteral("9001");
        SessionEmployeeName = u("张三");
        SessionDeptNo = QStringLiteral("B1");
        SessionPostNo = QStringLiteral("P1");
        // files() looks up the row ID of HT1, so contractRows() has to run before it.
        db.transaction([&] {
            organisation();
            contractRows();
            files();
        });
        SettleWorld(db);
        bigFile = programFolder.filePath(QStringLiteral("upload.bin"));
        QFile f(bigFile);
        f.open(QIODevice::WriteOnly);
        // One block of 1 MiB is written over and over. The cast keeps the low byte of i * 131, so
        // byte 2 is 262 - 256 = 6, and the pattern repeats after 256 bytes.
        QByteArray block(1024 * 1024, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 131);
        // 50 blocks at scale 1, which is 52,428,800 bytes; at least one at any scale, so that
        // there is something to upload.
        const int megabytes = qMax(1, int(50 * BenchScale()));
        for (int i = 0; i < megabytes; ++i)
            f.write(block);
    }

    void organisation()
    {
        db.exec(series(2000) + u("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 显示协调位置) SELECT 'B' || n, '部门' || n, n FROM s"));
        // Integer division makes the tree: B57 goes under B5, B2000 under B200. The first ten get
        // NULL as parent and are the top level.
        db.exec(series(2000) + u("INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 起始日期)"
                                 " SELECT 'B' || n, CASE WHEN n > 10 THEN 'B' || (n / 10) ELSE NULL END, ") + ts() + u(" FROM s"),
                {kWhen});
        db.exec(series(2000) + u("INSERT INTO 员工档案 (工号, 姓名) SELECT 'E' || n, '员工' || n FROM s"));
        // Post n belongs to department n and is held by employee n, so the joins of the opinions
        // find a match for each number up to 2000. P1 in B1 is the session's post.
        db.exec(series(2000) + u("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) SELECT 'P' || n, '岗位' || n, 'B' || n, 'E' || n FROM s"));
        db.exec(u("INSERT INTO 合同类型 (合同类型编号, 合同类型, 合同类别) VALUES ('T1', '服务合同', '付款合同')"));
    }

    void contractRows()
    {
        const int n = contracts;
        // Departments run from B1 to B50: contract 49 goes to B50, contract 50 to B1. The two date
        // marks take the start and an end one year later.
        db.exec(series(n) + u("INSERT INTO 合同信息 (合同编号, 合同名称, 合同类型, 对应部门, 合同起始日期, 合同终止日期, 合同金额, 主要条款)"
                              " SELECT 'HT' || n, '物业服务合同' || n, 'T1', 'B' || (n % 50 + 1), ") + ts() + u(", ") + ts()
                    + u(", 10000 + n, '按季度支付' FROM s"),
                {kWhen, kWhen.addYears(1)});
        // Four multi-stage path steps per contract.
        db.exec(u("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1),"
                  " k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 4)"
                  " INSERT INTO 合同实际流转路径设置 (合同编号, 环节序号, 部门编号, 岗位编号, 决策权, 单级流转)"
                  " SELECT 'HT' || n, i, 'B' || ((n + i) % 2000 + 1), 'P' || ((n + i) % 2000 + 1), CASE WHEN i = 4 THEN 1 ELSE 0 END, 0"
                  " FROM s CROSS JOIN k")
                    .arg(n));
        // Six decided routing rows per contract at other posts.
        db.exec(u("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1),"
                  " k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 6)"
                  " INSERT INTO 合同流转信息表 (合同编号, 环节序号, 部门编号, 岗位编号, 决策权, 意见, 日期, 同意, 审批人)"
                  " SELECT 'HT' || n, i, 'B' || ((n + i + 100) % 2000 + 1), 'P' || ((n + i + 100) % 2000 + 1), 0, '同意', ")
                    .arg(n)
                    + ts() + u(", 1, '员工' FROM s CROSS JOIN k"),
                {kWhen});
        // The user's post waits on the first hundred.
        db.exec(series(100) + u("INSERT INTO 合同流转信息表 (合同编号, 环节序号, 部门编号, 岗位编号, 决策权) SELECT 'HT' || n, 7, 'B1', 'P1', 0 FROM s"));
        // Two payment-plan lines and one performance node per contract; the
        // plan contract has 200 lines and 100 nodes.
        db.exec(u("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1),"
                  " k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %2)"
                  " INSERT INTO 合同付款计划表 (合同编号, 付款日期, 付款金额, 余额)"
                  " SELECT CASE WHEN n = 3 THEN 'HT3' ELSE 'HT' || n END, ")
                    .arg(n)
                    .arg(2)
                    + ts() + u(", 5000, 2000 FROM s CROSS JOIN k"),
                {kWhen});
        // With the two lines made above, HT3 comes to 200.
        db.exec(series(198) + u("INSERT INTO 合同付款计划表 (合同编号, 付款日期, 付款金额, 余额) SELECT 'HT3', ") + ts() + u(", 100 + n, n FROM s"),
                {kWhen});
        // One valid record on each of the 200 lines, so the viewer's join adds no rows. It must
        // follow the insert above, or it would miss 198 of them.
        db.exec(u("INSERT INTO 合同付款记录 (合同付款计划ID, 科目代号, 作废) SELECT ID, '6601', 0 FROM 合同付款计划表 WHERE 合同编号 = 'HT3'"));
        db.exec(series(n) + u("INSERT INTO 合同履行计划表 (合同编号, 阶段, 要求, 时间节点) SELECT 'HT' || n, '阶段', '要求', ") + ts()
                    + u(" FROM s"),
                {kWhen});
        // HT3 has one node from the statement above and gets 99 more, 100 in all.
        db.exec(series(99) + u("INSERT INTO 合同履行计划表 (合同编号, 阶段, 要求, 时间节点, 完成情况, 检查人, 检查日期)"
                               " SELECT 'HT3', '阶段' || n, '按合同要求完成第' || n || '项工作', ") + ts() + u(", '已完成', '张三', ") + ts()
                    + u(" FROM s"),
                {kWhen, kWhen});
    }

    void files()
    {
        // 合同信息附件 refers to the contract by this row ID, 合同附件 below by the contract number.
        const qint64 id = db.scalar(u("SELECT ID FROM 合同信息 WHERE 合同编号 = 'HT1'")).toLongLong();
        // Random pixels hardly compress, so the PNG stays near the raw 620 × 560 × 3 = 1,041,600
        // bytes, about 1 MB.
        QImage noise(620, 560, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, QRandomGenerator::global()->generate());
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        noise.save(&buf, "PNG");
        // pic0 to pic9 all hold the same picture; doc10 to doc29 hold 20 KiB each.
        for (int i = 0; i < 30; ++i)
            db.exec(u("INSERT INTO 合同信息附件 (合同ID, 名称, 附件, 类别) VALUES (?, ?, ?, ?)"),
                    {id, i < 10 ? QStringLiteral("pic%1.png").arg(i) : QStringLiteral("doc%1.pdf").arg(i),
                     i < 10 ? png : QByteArray(20 * 1024, 'x'), i < 10 ? u("图片") : u("文件")});
        for (int i = 0; i < 30; ++i)
            db.exec(u("INSERT INTO 合同附件 (合同编号, 文件名, 文件类型, 附件) VALUES ('HT1', ?, 'pdf', ?)"),
                    {QStringLiteral("文件%1").arg(i), QByteArray(1024, 'y')});
    }
};

World &world()
{
    static World w;
    return w;
}

Frm合同会签 &countersign()
{
    // Never deleted, as dialog() below.
    static Frm合同会签 *const w = [] {
        world();
        auto *f = new Frm合同会签;
        f->resize(1020, 640);
        f->show();
        return f;
    }();
    return *w;
}

// One window of each kind for the whole run. It is not a static object: a
// window torn down after the application (at exit) would crash the program;
// the benchmarks' main deletes it before the application ends.
template <class T>
T &dialog()
{
    // One pointer per T, so each window type has its own. The window is not shown; the benchmarks
    // call its loading methods directly.
    static T *const w = [] {
        world();
        return new T;
    }();
    return *w;
}

// A list's statement run bare: every value read by position, nothing built.
void rawCount(benchmark::State &s, const QString &sql, const db::Params &params)
{
    // Called before the loop, so that filling the database is not timed by the raw benchmark that
    // happens to run first.
    world();
    int rows = 0;
    for (auto _ : Runs(s))
        rows = BareRead(world().db, sql, params);
    s.counters["rows"] = rows;
}

// ---- The worklist --------------------------------------------------------------
void BM_Worklist_Raw(benchmark::State &s)
{
    // An open routing row has no 日期. DISTINCT lists a contract once even if several open rows for
    // it wait on the post.
    rawCount(s,
             u("SELECT DISTINCT 合同信息.合同名称, 职能部门new.职能部门名称, 职能部门new.职能部门编号,"
               " 合同信息.合同编号, 合同流转信息表.决策权"
               " FROM 合同流转信息表"
               " INNER JOIN 合同信息 ON 合同流转信息表.合同编号 = 合同信息.合同编号"
               " INNER JOIN 职能部门new ON 合同信息.对应部门 = 职能部门new.职能部门编号"
               " WHERE 合同流转信息表.岗位编号 = ? AND 合同流转信息表.部门编号 = ?"
               " AND 合同流转信息表.日期 IS NULL"
               " ORDER BY 职能部门new.职能部门编号, 合同信息.合同编号"),
             {QStringLiteral("P1"), QStringLiteral("B1")});
}
void BM_Worklist(benchmark::State &s)
{
    Frm合同会签 &w = countersign();
    for (auto _ : Runs(s))
        w.刷新待审合同();
    // Counted by a query of its own after the timing, not from the window.
    s.counters["contracts"] = PendingContracts(world().db, QStringLiteral("B1"), QStringLiteral("P1")).size();
}

// ---- The sheet and its opinions -------------------------------------------------
void BM_Opinions_Raw(benchmark::State &s)
{
    // The inner joins drop a row whose department or post is unknown; the left join keeps one
    // whose post has no holder. HT2 is filled with seven rows: six decided and one waiting.
    rawCount(s,
             u("SELECT 合同流转信息表.部门编号, 合同流转信息表.岗位编号, 合同流转信息表.审批人,"
               " 合同流转信息表.日期, 合同流转信息表.意见, 合同流转信息表.同意,"
               " 职能部门new.职能部门名称, 岗位信息new.岗位名称, 员工档案.姓名"
               " FROM 合同流转信息表"
               " INNER JOIN 职能部门new ON 合同流转信息表.部门编号 = 职能部门new.职能部门编号"
               " INNER JOIN 岗位信息new ON 合同流转信息表.岗位编号 = 岗位信息new.岗位代号"
               " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
               " WHERE 合同流转信息表.合同编号 = ?"
               " ORDER BY 合同流转信息表.环节序号, 合同流转信息表.ID"),
             {BareContract});
}
void BM_Opinions(benchmark::State &s)
{
    Frm合同会签 &w = countersign();
    for (auto _ : Runs(s))
        w.审批列表(BareContract);
}
void BM_DisplayWithoutFiles(benchmark::State &s)
{
    Frm合同会签 &w = countersign();
    for (auto _ : Runs(s)) {
        w.清空合同显示();
        w.显示合同信息(BareContract);
    }
}
void BM_FilesPanel_Raw(benchmark::State &s)
{
    const db::Db &db = world().db;
    const qint64 id = db.scalar(u("SELECT ID FROM 合同信息 WHERE 合同编号 = 'HT1'")).toLongLong();
    // Reads the file contents too, ten pictures of about 1 MB and twenty files of 20 KiB, about 11
    // MB a pass.
    for (auto _ : Runs(s))
        db.forEach(u("SELECT ID, 名称, 附件, 类别 FROM 合同信息附件 WHERE 合同ID = ?"), {id},
                   [&](const db::Row &r) { benchmark::DoNotOptimize(r.bytes(QStringLiteral("附件")).size()); });
}
void BM_DisplayWithFiles(benchmark::State &s)
{
    Frm合同会签 &w = countersign();
    for (auto _ : Runs(s)) {
        w.清空合同显示();
        // Clears away the files of the pass before, so that the panel starts empty again.
        w.清空附件();
        w.显示合同信息(FilesContract);
    }
}

// ---- A decision (multi-stage: the next path step is asked) ---------------------
void BM_Decision(benchmark::State &s)
{
    World &wd = world();
    const Actor me{QStringLiteral("B1"), QStringLiteral("P1"), u("张三")};
    for (auto _ : Runs(s)) {
        // The user needs an open row to decide on; making it is set-up and stays out of the time.
        s.PauseTiming();
        // The counter starts at 1000: with 100,000 contracts the first is HT1001, and after
        // HT100000 it goes round to HT1. With 200 contracts, 1000 % 200 + 1 begins at HT1.
        const QString no = QStringLiteral("HT%1").arg(wd.nextDecision++ % wd.contracts + 1);
        wd.db.exec(u("INSERT INTO 合同流转信息表 (合同编号, 环节序号, 部门编号, 岗位编号, 决策权) VALUES (?, 0, 'B1', 'P1', 0)"), {no});
        s.ResumeTiming();
        benchmark::DoNotOptimize(Decide(wd.db, no, me, true, u("同意"), kWhen));
    }
}

// ---- The viewer --------------------------------------------------------------------
// The viewer's statements: the type list, the suppliers of the contract's
// department, the contract with the server's date, its plan lines and its
// performance nodes.
void BM_Viewer_Raw(benchmark::State &s)
{
    const db::Db &db = world().db;
    int lines = 0;
    for (auto _ : Runs(s)) {
        BareRead(db, u("SELECT 合同类型编号, 合同类型 FROM 合同类型 ORDER BY 合同类型编号"), {});
        BareRead(db, {ContractSuppliersStatement(PlanContract), ViewerContractStatement(db.engine(), PlanContract)});
        // The test on 作废 stands in ON and not in WHERE, so a plan line without a valid record is
        // still listed. HT3 gives 200 lines.
        lines = BareRead(db,
                         u("SELECT p.ID, p.付款日期 AS 日期, p.付款金额 AS 金额, p.余额, r.科目代号"
                           " FROM 合同付款计划表 p LEFT JOIN 合同付款记录 r"
                           " ON r.合同付款计划ID = p.ID AND r.作废 IS NOT NULL AND r.作废 <> 1"
                           " WHERE p.合同编号 = ? ORDER BY p.付款日期, p.ID, r.ID"),
                         {PlanContract});
        BareRead(db, u("SELECT ID, 阶段, 要求, 时间节点, 完成情况, 检查人, 检查日期 FROM 合同履行计划表 WHERE 合同编号 = ? ORDER BY ID"),
                 {PlanContract});
    }
    s.counters["lines"] = lines;
}
void BM_Viewer(benchmark::State &s)
{
    frm合同信息浏览 &w = dialog<frm合同信息浏览>();
    w.Text1->setText(PlanContract);
    for (auto _ : Runs(s)) {
        w.加载下拉列表();
        w.加载合同信息();
    }
    s.counters["lines"] = w.MSFlexGrid1->Rows() - 1;
}

// ---- The performance plan -------------------------------------------------------------
void BM_PerformancePlan_Raw(benchmark::State &s)
{
    rawCount(s, u("SELECT ID, 阶段, 要求, 时间节点, 完成情况, 检查人, 检查日期 FROM 合同履行计划表 WHERE 合同编号 = ? ORDER BY ID"),
             {PlanContract});
}
void BM_PerformancePlan(benchmark::State &s)
{
    frm合同履行计划 &w = dialog<frm合同履行计划>();
    w.setProperty("合同编号", PlanContract);
    for (auto _ : Runs(s))
        w.load();
    s.counters["nodes"] = w.MSFlexGrid2->Rows() - 1;
}

// ---- The attachment window's list ----------------------------------------------------
void BM_AttachmentList_Raw(benchmark::State &s)
{
    rawCount(s, u("SELECT ID, 合同编号, 文件名, 文件类型 FROM 合同附件 WHERE 合同编号 = ? ORDER BY ID"), {FilesContract});
}
void BM_AttachmentList(benchmark::State &s)
{
    frm合同附件处理 &w = dialog<frm合同附件处理>();
    // The contract is given through the label's text: its number, a space and a title.
    w.Label1->setText(FilesContract + u(" 合同"));
    for (auto _ : Runs(s))
        w.Form_Activate();
    s.counters["rows"] = w.MSFlexGrid1->Rows() - 1;
}

// ---- The path editor -------------------------------------------------------------------
void BM_PathEditor_Raw(benchmark::State &s)
{
    // Has to come before the list of statements: World sets SessionEmployeeNo, which one of them
    // takes.
    world();
    // The window's statements, read bare: its tree's departments, their
    // parents and the non-daily right, the routed count, the path and its
    // routing kind.
    const QList<db::Statement> statements = {common::DepartmentListStatement(),
                                             common::CurrentParentDeptsStatement(),
                                             common::NonDailyRightStatement(SessionEmployeeNo),
                                             RoutedCountStatement(BareContract),
                                             ReadPathStatement(BareContract),
                                             SingleStageRoutingStatement(BareContract)};
    for (auto _ : Runs(s))
        benchmark::DoNotOptimize(BareRead(world().db, statements));
}
void BM_PathEditor(benchmark::State &s)
{
    frm合同流转路径修改 &w = dialog<frm合同流转路径修改>();
    w.setProperty("合同编号", BareContract);
    for (auto _ : Runs(s))
        w.Form_Activate();
    // Counts the top level only: organisation() leaves ten departments without a parent.
    s.counters["departments"] = w.TreeView1->topLevelItemCount();
}
void BM_Move(benchmark::State &s)
{
    World &wd = world();
    // Looked up on each call of the function, since an odd number of moves may have left another
    // step as number 3.
    const qint64 id = wd.db.scalar(u("SELECT ID FROM 合同实际流转路径设置 WHERE 合同编号 = 'HT2' AND 环节序号 = 3")).toLongLong();
    bool up = true;
    for (auto _ : Runs(s)) {
        benchmark::DoNotOptimize(MovePathStep(wd.db, BareContract, id, up));
        // Up, then down, so the step turns back instead of running up against the top of the path.
        up = !up;
    }
}

// ---- An upload ---------------------------------------------------------------------------
void BM_Upload(benchmark::State &s)
{
    World &wd = world();
    const qint64 size = QFileInfo(wd.bigFile).size();
    for (auto _ : Runs(s)) {
        const qint64 id = UploadAttachment(wd.db, QStringLiteral("HT5"), u("大文件"), u("bin"), wd.bigFile, u("9001"), kWhen);
        s.PauseTiming();
        // Removed outside the timing, so that uploads do not pile up in the table from pass to
        // pass.
        DeleteAttachment(wd.db, id);
        s.ResumeTiming();
    }
    s.SetBytesProcessed(s.iterations() * size);
}

} // namespace

BENCHMARK(BM_Worklist_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Worklist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Opinions_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Opinions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplayWithoutFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilesPanel_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplayWithFiles)->Unit(benchmark::kMillisecond);
// Comes after the worklist and the opinions, because its rows go into the routing table that those
// read.
BENCHMARK(BM_Decision)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Viewer_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Viewer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerformancePlan_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerformancePlan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttachmentList_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttachmentList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathEditor_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathEditor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Move)->Unit(benchmark::kMillisecond);
// A fixed three passes, since each stores the whole file: 150 MiB in all at scale 1.
BENCHMARK(BM_Upload)->Unit(benchmark::kMillisecond)->Iterations(3);

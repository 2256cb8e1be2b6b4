// The allocation window over the claims database (100,000 claims, 20
// departments) with 50,000 allocation sheets (2,500 of department D00),
// 200,000 share rows and 20,000 files (TAVRIN_BENCH_SCALE scales sheets,
// shares and files): the sheet list (the window's refill BM_SheetList_All_Window
// beside its statement run bare, BM_SheetList_All_Raw, and the module's
// loader), loading, saving and submitting a sheet of 50
// shares, the department tree of 2,000 departments, the account tree of
// 5,000 accounts, and a 20 MB file stored and written back for opening.
// SQLite by default; PostgreSQL when TAVRIN_BENCH_PG_PORT names a server.
#include "bench_database.h"
#include "bench_quiet.h"
#include "claims_data.h"
#include "cold_cache.h"

#include "common/db.h"
#include "common/depttree.h"
#include "common/session.h"
#include "expenses/allocation/allocation_files.h"
#include "expenses/allocation/allocation_schema.h"
#include "expenses/allocation/allocation_sheet.h"
#include "expenses/allocation/allocation_submit.h"
#include "expenses/allocation/allocation_trees.h"
#include "expenses/allocation/ui/allocation_window.h"
#include "expenses/claim_schema.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

using namespace expenses::allocation;

namespace {

// A fixed moment for sheet dates, saves, submissions and uploads, so that no figure depends on the
// day it is run.
const QDateTime kNow(QDate(2011, 6, 1), QTime(10, 0));
const expenses::ClaimUser kUser{QStringLiteral("E0"), QStringLiteral("员工0"), QStringLiteral("D00"), QStringLiteral("部门0"),
                                QStringLiteral("A")};

// Number of the 50-share sheet that ready() saves. It is empty until ready() has run, so the load
// and save figures read it only after REQUIRE_DB.
QString bigSheetNo;

// Builds an unsaved sheet whose parts add up: 50 shares of quantity 1 at 100.00 each make the
// 5000.00 of the sheet. The number is left unset; callers use the one SaveSheet returns, or set
// one themselves to save over a stored sheet.
AllocationSheet sheetOf50()
{
    AllocationSheet s;
    s.date = kNow.date();
    s.method = texts::ByQuantity;
    s.category = QStringLiteral("办公费");
    s.payment = texts::Internal;
    s.accountCode = QStringLiteral("6601");
    s.project = QStringLiteral("分摊");
    s.amount = QStringLiteral("5000.00");
    s.tax = QStringLiteral("0");
    s.description = s.summary = QStringLiteral("按人数");
    s.preparer = s.claimant = QStringLiteral("员工0");
    for (int i = 0; i < 50; ++i) {
        ShareRow r;
        // Both %1 marks take the same padded number: i = 7 gives "X0007 分部0007". Codes X0000 to
        // X0049 are among the departments ready() inserts.
        r.dept = QStringLiteral("X%1 分部%1").arg(i, 4, 10, QLatin1Char('0'));
        r.share = QStringLiteral("1");
        r.amount = QStringLiteral("100.00");
        s.shares << r;
    }
    return s;
}

// Fills the database on the first call and remembers the outcome, so a false result is not tried
// again. The benchmarks share this one world, and rows that one of them adds are there for those
// that run later.
bool ready()
{
    static const bool ok = [] {
        if (!claims_bench::ClaimsDatabaseReady())
            return false;
        const db::Db db = db::main();
        const bool lite = db.engine() == db::Engine::SQLite;
        // At least 1,000 sheets at any scale; a scale of 0.1 gives 5,000. Share and file counts
        // are derived from this number.
        const int sheets = qMax(1000, int(50000 * BenchScale()));
        expenses::CreateAllocationTables(db);
        CreateAllocationSettingTables(db);
        // Yields i from 0 to %1 inclusive, so callers pass the row count less one. This mark is
        // filled before the statement is appended, so each statement numbers its own marks from %1
        // again.
        const QString series = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
        // Two-digit department code: i = 7 gives D07, i = 13 gives D13. Sheets go round the 20
        // departments in turn, hence 50,000 / 20 = 2,500 for D00.
        const QString deptOf = QStringLiteral("CASE WHEN i % 20 < 10 THEN 'D0' ELSE 'D' END || CAST(i % 20 AS TEXT)");
        // Midnight of 1 January 2011 plus a number of days, in the engine's own form. The brackets
        // round %1 matter: in SQLite || binds tighter than %, so a bare "i % 300" would be torn
        // apart.
        auto day = [&](const QString &offset) {
            return lite ? QStringLiteral("datetime('2011-01-01', '+' || (%1) || ' days')").arg(offset)
                        : QStringLiteral("(TIMESTAMP '2011-01-01' + (%1) * INTERVAL '1 day')").arg(offset);
        };
        // n digits of an integer expression, zero-padded.
        auto pad = [&](const QString &expr, int n) {
            // For 7 and n = 4, SQLite takes the last four characters of '00007', which is '0007'.
            // The values must fit in n digits: beyond that substr keeps the last digits and lpad
            // the first. The space after % in expressions such as "i % 50" keeps the second arg()
            // from taking it for a place mark.
            return lite ? QStringLiteral("substr('0000' || CAST(%1 AS TEXT), -%2)").arg(expr).arg(n)
                        : QStringLiteral("lpad(CAST(%1 AS TEXT), %2, '0')").arg(expr).arg(n);
        };
        db.transaction([&] {
            // 2,000 departments X0000… (the tree's), 100 top-level, the rest under them.
            db.exec(series.arg(1999) + QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 职能部门类别代号, 显示协调位置)"
                                                      " SELECT 'X' || %1, '分部' || CAST(i AS TEXT), 'A', i FROM n").arg(pad("i", 4)));
            // Links X0100 to X1999 to the 100 top departments, 19 each: i = 250 puts X0350 under
            // X0050. X0000 to X0099 get no row here, which leaves them at the top.
            db.exec(series.arg(1899) + QStringLiteral("INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 起始日期)"
                                                      " SELECT 'X' || %2, 'X' || %3, %1 FROM n")
                        .arg(day(QStringLiteral("0")), pad("i + 100", 4), pad("i % 100", 4)));
            // 5,000 accounts: 50 roots (the claims' 66xx), 4,950 below them.
            db.exec(series.arg(4949) + QStringLiteral("INSERT INTO 财务科目 (科目代号, 科目名称, 上级科目代号)"
                                                      " SELECT '66' || %1 || %2, '明细' || CAST(i AS TEXT), '66' || %1 FROM n")
                        .arg(pad("i % 50", 2), pad("i", 4)));
            // i % 20 picks the department and i / 20 the state, so every department gets the same
            // mix: a fifth unsubmitted without a submission date, a fifth in review, the rest
            // approved. A tenth are voided, all of them approved ones. For i = 140, i / 20 is 7:
            // sheet 2011-D00-141, approved and voided.
            db.exec(series.arg(sheets - 1)
                    + QStringLiteral("INSERT INTO 分摊单表 (分摊单编号, 流水号, 分摊日期, 分摊方式, 分摊类型, 分摊费用类别, 付款方式, 分摊部门,"
                                     " 制单人, 报销人, 对应科目, 附件类型, 项目, 票据编号, 金额, 状态, 分摊说明, 分摊摘要, 税额, 提交日期, 作废日期)"
                                     " SELECT '2011-' || %1 || '-' || CAST(i + 1 AS TEXT), i + 1, %2, '按比例分摊', '预算', '办公费', '现金', %1,"
                                     " '张三', '张三', '6601', '发票', '项目' || CAST(i % 97 AS TEXT), '', 400, "
                                     " CASE WHEN (i / 20) % 5 = 0 THEN '未提交' WHEN (i / 20) % 5 = 1 THEN '审核中' ELSE '审核通过' END, '说明', '摘要', 0,"
                                     " CASE WHEN (i / 20) % 5 = 0 THEN NULL ELSE %2 END, CASE WHEN (i / 20) % 10 = 7 THEN %2 ELSE NULL END FROM n")
                        .arg(deptOf, day(QStringLiteral("i % 300"))));
            // Four shares a sheet, i / 4 being the sheet's index. The number must be composed
            // exactly as in the sheet insert or the shares belong to no sheet. i = 563 gives sheet
            // 2011-D00-141 and department D03; four times 100 makes the sheet's 400.
            db.exec(series.arg(sheets * 4 - 1)
                    + QStringLiteral("INSERT INTO 分摊单明细表 (分摊单编号, 部门编号, 分摊比例, 分摊金额, 分摊税额, 部门分摊摘要)"
                                     " SELECT '2011-' || CASE WHEN (i / 4) % 20 < 10 THEN 'D0' ELSE 'D' END || CAST((i / 4) % 20 AS TEXT)"
                                     " || '-' || CAST(i / 4 + 1 AS TEXT), 'D0' || CAST(i % 4 AS TEXT), 25, 100, 0, '摘要' FROM n"));
            // One 2 KB file for every second sheet, up to four fifths of the way through, so i * 2
            // stays below the sheet count. Only even-numbered departments get files, D00 among
            // them.
            db.exec(series.arg(sheets * 2 / 5 - 1)
                    + QStringLiteral("INSERT INTO 分摊单表附件 (分摊单编号, 附件类型, 附件文件名, 附件, 上传人, 上传日期)"
                                     " SELECT '2011-' || CASE WHEN (i * 2) % 20 < 10 THEN 'D0' ELSE 'D' END || CAST((i * 2) % 20 AS TEXT)"
                                     " || '-' || CAST(i * 2 + 1 AS TEXT), '发票', 'f' || CAST(i AS TEXT) || '.pdf', %1, '张三', %2 FROM n")
                        .arg(lite ? QStringLiteral("randomblob(2048)") : QStringLiteral("decode(repeat('ab', 2048), 'hex')"),
                             day(QStringLiteral("i % 300"))));
            // An approval path that fits sheetOf50() as kUser submits it: department class A,
            // category 办公费, and an amount range that holds 5000. BM_SubmitSheet50 depends on this
            // match.
            db.exec(QStringLiteral("INSERT INTO 报销审批路径设置 (ID, 审批路径代号, 报销部门类别代号, 报销类别, 金额下限, 金额上限, 本部门主管审批)"
                                   " VALUES (1, 'PA', 'A', '办公费', 0, 99999999, 0)"));
            db.exec(QStringLiteral("INSERT INTO 报销审批路径 (报销审批ID, 审批环节序号, 部门代号, 岗位代号) VALUES (1, 1, 'D01', 'P1'), (1, 2, 'D02', 'P2')"));
        });
        SettleWorld(db);
        // The session gets the same employee and department as kUser, so code reading the session
        // and code handed kUser act for one person.
        common::setSessionValues({kUser.employeeNo, kUser.employeeName, kUser.deptNo, kUser.deptName, QStringLiteral("P0"),
                                  QStringLiteral("经理0"), QStringLiteral("A")});
        const SaveResult r = SaveSheet(db, sheetOf50(), kUser, kNow);
        bigSheetNo = r.number;
        return r.saved;
    }();
    return ok;
}

// A macro because the return has to leave the benchmark itself. It expects a parameter named state
// and stands before the timed loop, so the first benchmark to run pays for the fill outside its
// timing.
#define REQUIRE_DB                                                                                                          \
    if (!ready()) {                                                                                                         \
        state.SkipWithError("no database");                                                                                 \
        return;                                                                                                             \
    }

// Times the loader with its last argument false, where BM_SheetList_All_Load passes true. The
// counter tells how many sheets the time covers.
void BM_SheetList_Default(benchmark::State &state)
{
    REQUIRE_DB
    qsizetype n = 0;
    for (auto _ : Runs(state))
        n = ListSheets(db::main(), QStringLiteral("D00"), false).size();
    state.counters["sheets"] = double(n);
}
BENCHMARK(BM_SheetList_Default)->Unit(benchmark::kMillisecond);

void BM_SheetList_All_Load(benchmark::State &state)
{
    REQUIRE_DB
    qsizetype n = 0;
    for (auto _ : Runs(state))
        n = ListSheets(db::main(), QStringLiteral("D00"), true).size();
    state.counters["sheets"] = double(n);
}
BENCHMARK(BM_SheetList_All_Load)->Unit(benchmark::kMillisecond);

// The list's statement alone, run bare.
void BM_SheetList_All_Raw(benchmark::State &state)
{
    REQUIRE_DB
    const expenses::ListStatement st = SheetListStatement(db::main().engine(), QStringLiteral("D00"), true);
    int n = 0;
    // The statement is built before the loop, so a pass covers only running it and reading its
    // rows. Set against BM_SheetList_All_Load, this shows what building the sheets costs.
    for (auto _ : Runs(state))
        n = BareRead(db::main(), st.sql, st.values);
    state.counters["sheets"] = n;
}
BENCHMARK(BM_SheetList_All_Raw)->Unit(benchmark::kMillisecond);

// The window's refill of all 2,500 sheets into its grid ("显示所有单据").
void BM_SheetList_All_Window(benchmark::State &state)
{
    REQUIRE_DB
    gui::frm费用分摊 w;
    w.resize(1280, 800);
    // Ticked before the loop, so that anything the box sets off by itself stays out of the timing.
    w.Check1->setChecked(true);
    for (auto _ : Runs(state)) {
        w.加载分摊单列表();
        // Events the refill has posted are handled within the pass, so work it put off is counted
        // too.
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SheetList_All_Window)->Unit(benchmark::kMillisecond);

void BM_LoadSheet50(benchmark::State &state)
{
    REQUIRE_DB
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(LoadSheet(db::main(), bigSheetNo));
}
BENCHMARK(BM_LoadSheet50)->Unit(benchmark::kMillisecond);

void BM_SaveSheet50(benchmark::State &state)
{
    REQUIRE_DB
    AllocationSheet s = sheetOf50();
    // With the number set, each pass saves over the sheet ready() stored, with the same content.
    s.number = bigSheetNo;
    for (auto _ : Runs(state))
        if (!SaveSheet(db::main(), s, kUser, kNow).saved)
            state.SkipWithError("not saved");
}
BENCHMARK(BM_SaveSheet50)->Unit(benchmark::kMillisecond);

// Times the submission alone. Each pass first saves a new sheet with the clock stopped, so none is
// submitted twice; these sheets stay in the database afterwards.
void BM_SubmitSheet50(benchmark::State &state)
{
    REQUIRE_DB
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        const QString number = SaveSheet(db::main(), sheetOf50(), kUser, kNow).number;
        state.ResumeTiming();
        const SubmitResult r = SubmitSheet(db::main(), number, kUser, kNow.date(), kNow);
        if (!r.submitted) {
            // SkipWithError only marks the run as failed and does not leave the loop, hence the
            // break.
            state.SkipWithError(("not submitted: " + r.refusal.text).toStdString().c_str());
            break;
        }
    }
}
BENCHMARK(BM_SubmitSheet50)->Unit(benchmark::kMillisecond);

void BM_DepartmentTree2000(benchmark::State &state)
{
    REQUIRE_DB
    QTreeWidget tree;
    common::DepartmentTreeOptions o;
    o.childPicture = 2;
    for (auto _ : Runs(state)) {
        // A new loader each pass over one widget: making the loader is timed, making the widget is
        // not.
        common::DepartmentTree t(&tree, o);
        t.LoadDepartmentTree(db::main());
    }
}
BENCHMARK(BM_DepartmentTree2000)->Unit(benchmark::kMillisecond);

// Times the query and the filling of the tree together, as ReadAccounts runs inside the loop.
void BM_AccountTree5000(benchmark::State &state)
{
    REQUIRE_DB
    QTreeWidget tree;
    for (auto _ : Runs(state))
        FillAccountTree(&tree, ReadAccounts(db::main()));
}
BENCHMARK(BM_AccountTree5000)->Unit(benchmark::kMillisecond);

void BM_File20MB_UploadAndOpen(benchmark::State &state)
{
    REQUIRE_DB
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("big.pdf"));
    {
        // The enclosing block closes the file, and so flushes it, before UploadFile reads it by
        // its path.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray chunk(1024 * 1024, 'x');
        for (int i = 0; i < 20; ++i)
            f.write(chunk);
    }
    const QString sheet = SaveSheet(db::main(), sheetOf50(), kUser, kNow).number;
    const bool upload = state.range(0) == 0;
    // Uploaded once before the loop so that the opening run has a stored file to write back; the
    // upload run replaces this id with its own.
    qint64 id = UploadFile(db::main(), sheet, QStringLiteral("发票"), path, kUser, kNow).id;
    QDir().mkpath(QDir(dir.path()).filePath(QStringLiteral("附件")));
    for (auto _ : Runs(state)) {
        if (upload)
            id = UploadFile(db::main(), sheet, QStringLiteral("发票"), path, kUser, kNow).id;
        else
            benchmark::DoNotOptimize(WriteFileForOpening(db::main(), id, QDir(dir.path()).filePath(QStringLiteral("附件"))));
    }
    state.SetLabel(upload ? "upload" : "open");
}
// Argument 0 times the upload and 1 the opening. The passes are fixed at three, as each moves 20
// MB and the library would otherwise choose the count itself.
BENCHMARK(BM_File20MB_UploadAndOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

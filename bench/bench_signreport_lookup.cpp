// The legacy sign-report statistics and lookup on a large register: 100,000
// legacy reports of the 8 kinds over 240 days in 20 estates, 150,000 household
// lines on 20,000 rooms, 300,000 routing steps (TAVRIN_BENCH_SCALE scales them
// down). Each list and the lookup's load, a report's display and the address
// search are measured in the window beside their statements run raw (BM_X
// and BM_X_Raw); writing out a 20 MB attachment is measured alone. SQLite by
// default; PostgreSQL when TAVRIN_BENCH_PG_PORT names a server.
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"

#include "app/fullschema.h"
#include "common/db.h"
#include "common/session.h"
#include "signreports/legacy/legacy_records.h"
#include "signreports/statistics/legacy_reports.h"
#include "signreports/statistics/report_lists.h"
#include "signreports/statistics/report_lookup.h"
#include "signreports/statistics/ui/report_lists_window.h"
#include "signreports/statistics/ui/report_lookup_window.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace signreports;
using namespace signreports::statistics;

// Times the statistics window and the lookup window of the older sign reports against a generated
// register. world() fills the database on its first call and is asked for before the timed loops.
// The list and tree benchmarks hand a type or a user to shared runners, which come as a raw and a
// window version. Raw runs call the statement or load function directly; window runs first set the
// global session user, then make a window of their own that is destroyed when the runner returns.
QString u(const char *s) { return QString::fromUtf8(s); }

// Day 0 of the register. Draft dates and the queried month are both counted from it, so a change
// moves them together.
const QDate kFirstDay(2024, 1, 1);

struct World {
    QTemporaryDir programFolder;
    BenchDatabase base{QStringLiteral("signreport_lookup")};
    db::Db db = db::main();
    QuietDialogs silent;
    int reports = 0, lines = 0, rooms = 0;
    // ID of the 20 MB attachment that build() stores, kept for BM_AttachmentWrite.
    qint64 attachment = 0;

    World()
    {
        qputenv("TAVRIN_DATA_DIR", programFolder.path().toLocal8Bit());
        ui::setDialogs(&silent);
        app::CreateFullSchema(db);
        const double s = BenchScale();
        // The floor of 2,000 keeps report 1001 in the register, which the display benchmarks open
        // by its number. The line count multiplies before it divides: 2,000 reports give 3,000
        // lines.
        reports = qMax(2000, int(100000 * s));
        lines = reports * 3 / 2;
        rooms = qMax(400, int(20000 * s));
        build();
        SettleWorld(db);
    }

    void build()
    {
        const QString series = QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) ");
        db.transaction([&] {
            for (int e = 0; e < 20; ++e) {
                const QString estate = QStringLiteral("E%1").arg(e, 2, 10, QLatin1Char('0'));
                db.exec(u("INSERT INTO 设置管理处 (GYD_DH, GYD_Name) VALUES (?, ?)"), {estate, u("小区") + QString::number(e)});
                // The house number is e + 1, so estate E04 gets number 5 of 长街, the building the
                // address search asks for.
                db.exec(u("INSERT INTO 楼表 (管理处, 路, 弄, 号) VALUES (?, ?, '0', ?)"), {estate, u("长街"), QString::number(e + 1)});
                db.exec(u("INSERT INTO 操作员小区对照表 (czyid, gyddh) VALUES ('OP', ?)"), {estate});
            }
            // The two users differ in the 管理员 flag, so the lookup is measured for an administrator
            // and for an ordinary operator.
            db.exec(u("INSERT INTO 用户 (用户代号, 用户名, 管理员) VALUES ('ADM', '管理员', 1), ('OP', '操作员', 0)"));
            for (const auto &k : legacy::KindCodes)
                db.exec(u("INSERT INTO 签报类型列表 (类型代号, 类型名称) VALUES (?, ?)"), {QString::fromUtf8(k[0]), QString::fromUtf8(k[1])});
            // Room n goes to the building n % 20 places above the smallest L_ID, which relies on
            // the 20 buildings having consecutive IDs. The fifth building, number 5, thus holds
            // rooms 4, 24, 44 and so on up to 124 and beyond.
            db.exec(series.arg(rooms) + u("INSERT INTO 室表 (L_ID, 室) SELECT (SELECT MIN(L_ID) FROM 楼表) + n % 20,"
                                          " CAST(n AS VARCHAR(20)) FROM s"));
            // Report n: kind n % 8 + 1, estate n % 20, drafted on day n % 240;
            // one in fifty drafted by the operator, one in ten void. The
            // draft date is written with the row: a later update of every row
            // would leave PostgreSQL's table out of the reports' order at
            // full scale only.
            const QString drafted = db.engine() == db::Engine::PostgreSQL
                                        ? u("CAST(? AS TIMESTAMP) + (n % 240) * INTERVAL '1 day'")
                                        : u("datetime(?, '+' || (n % 240) || ' days')");
            // The report number is 文号字 and 流水号 together: n = 1001 has kind 1001 % 8 + 1 = 2,
            // giving Q2- and 1001. Its draft day is 1001 % 240 = 41. The expression in drafted is
            // spliced into the SQL and carries the statement's one placeholder, bound to the first
            // day at 9:00.
            db.exec(series.arg(reports)
                        + u("INSERT INTO 签报情况表 (文号字, 流水号, 签报类型代号, 签报类型, 类型详细, 管理处, 签报事由, 用户代号, 拟稿人,"
                            " 拟稿日期, 发送, 作废, 结束, 结果)"
                            " SELECT 'Q' || CAST(n % 8 + 1 AS VARCHAR(2)) || '-', CAST(n AS VARCHAR(10)),"
                            " '00' || CAST(n % 8 + 1 AS VARCHAR(2)), '类型' || CAST(n % 8 + 1 AS VARCHAR(2)), '详细',"
                            " 'E' || CASE WHEN n % 20 < 10 THEN '0' ELSE '' END || CAST(n % 20 AS VARCHAR(2)) || ' 小区',"
                            " '事由', CASE WHEN n % 50 = 0 THEN 'OP' ELSE 'U' || CAST(n % 37 AS VARCHAR(3)) END, '拟稿人', ") + drafted + u(","
                            " 1, CASE WHEN n % 10 = 0 THEN 1 ELSE 0 END, CASE WHEN n % 3 = 0 THEN 1 ELSE 0 END, '同意' FROM s"),
                    {QDateTime(kFirstDay, QTime(9, 0))});
            // Line n belongs to report (n - 1) % reports + 1: every report one
            // line, half of them a second.
            db.exec(series.arg(lines)
                        + u("INSERT INTO 签报业主表 (签报文号, s_ID, 原业户, 新业户)"
                            " SELECT 'Q' || CAST(((n - 1) % ? + 1) % 8 + 1 AS VARCHAR(2)) || '-' || CAST((n - 1) % ? + 1 AS VARCHAR(10)),"
                            " (SELECT MIN(S_ID) FROM 室表) + n % ?, '业户' || CAST(n AS VARCHAR(10)), '新业户' FROM s"),
                    {reports, reports, rooms});
            // Three consecutive n make the steps of one report. For n = 3001 to 3003, (n - 1) / 3
            // + 1 is 1001 and (n - 1) % 3 + 1 runs 1, 2, 3, so they are the steps of Q2-1001. The
            // number must be composed exactly as in the reports above, or the steps would belong
            // to no report.
            db.exec(series.arg(reports * 3)
                        + u("INSERT INTO 签报流转情况表 (签报文号, 用户代号, 用户名, 顺序, 日期, 意见)"
                            " SELECT 'Q' || CAST(((n - 1) / 3 + 1) % 8 + 1 AS VARCHAR(2)) || '-' || CAST((n - 1) / 3 + 1 AS VARCHAR(10)),"
                            " 'A' || CAST(n % 3 AS VARCHAR(1)), '审批人' || CAST(n % 3 AS VARCHAR(1)), (n - 1) % 3 + 1,"
                            " NULL, '同意' FROM s"));
            // The first step of each report is decided; the others pend.
            db.exec(u("UPDATE 签报流转情况表 SET 日期 = ? WHERE 顺序 = 1"), {QDateTime(kFirstDay, QTime(10, 0))});
            // Q2-1 is report 1, since 1 % 8 + 1 = 2.
            attachment = db.insert(u("INSERT INTO 签报附件情况表 (签报文号, 附件名称, 文件名, 内容) VALUES ('Q2-1', '图纸', '图纸.pdf', ?)"),
                                   {QByteArray(20 * 1024 * 1024, 'x')});
        });
    }
};

// The first call builds the whole register, so benchmarks call it ahead of their loops to keep
// that time out.
World &world()
{
    static World w;
    return w;
}

// A month of the register: days 30 to 59.
ReportListInput monthInput()
{
    ReportListInput in;
    // This is 2024-01-31 to 2024-02-29. At full scale 12,510 reports were drafted on these days:
    // 416 whole cycles of 240 days give 30 each, and the last partial cycle gives 30 more.
    in.range = {kFirstDay.addDays(30), kFirstDay.addDays(59)};
    return in;
}

void runListRaw(benchmark::State &state, const QString &type)
{
    World &w = world();
    // The SQL comes from the program's own statement builder and is made once, outside the timing.
    // The result of ReportListFor is dereferenced, so type must be a name it knows.
    const ListStatement st = ReportListStatement(*ReportListFor(type), monthInput());
    for (auto _ : Runs(state)) {
        int rows = 0;
        w.db.read(st.sql, st.params, [&](const db::Cursor &r) {
            // Reads each column and keeps the compiler from dropping the result, so the time
            // covers fetching values and not just stepping over rows.
            for (int c = 0; c < r.count(); ++c)
                benchmark::DoNotOptimize(r.value(c));
            ++rows;
        });
        state.counters["rows"] = rows;
    }
}

void runListWindow(benchmark::State &state, int typeEntry)
{
    world();
    ::SessionEmployeeNo = QStringLiteral("OP");
    // The session user is set before this line so that the constructor already finds it.
    auto window = std::make_unique<gui::frmQVT签报信息汇总>();
    window->Combo1->setCurrentIndex(0);
    window->Combo2->setCurrentIndex(typeEntry);
    const ReportListInput in = monthInput();
    window->DTPicker1->setDate(in.range.from);
    window->DTPicker2->setDate(in.range.to);
    for (auto _ : Runs(state)) {
        // Repeats the whole list with unchanged filters; the choices above are made once and not
        // timed.
        window->Command1->click();
        benchmark::DoNotOptimize(window->MSFlexGrid1->Rows());
    }
    state.counters["rows"] = window->MSFlexGrid1->Rows() - 1;
}

void runTreeRaw(benchmark::State &state, const QString &job)
{
    World &w = world();
    for (auto _ : Runs(state)) {
        // Uses the same load function for either user; job is the user code, ADM or OP.
        const ReportTree tree = LoadReportTree(w.db, job);
        state.counters["reports"] = tree.reports.size();
    }
}

void runTreeWindow(benchmark::State &state, const QString &job)
{
    world();
    ::SessionEmployeeNo = job;
    // The window is made after the session user is set, and its construction is not timed. The
    // loop measures the reload alone.
    auto window = std::make_unique<gui::frmQVT签报查阅>();
    for (auto _ : Runs(state)) {
        window->Command2->click(); // 刷新: the whole load
        benchmark::DoNotOptimize(window->TreeView1->topLevelItemCount());
    }
}

void BM_TypeList_Raw(benchmark::State &state) { runListRaw(state, u("产权变更")); }
// The number is the Combo2 entry that runListWindow selects. It must stand for the type named in
// the raw run above, or the pair would compare different lists; 4 goes with 产权变更 and 0 with 全部.
void BM_TypeList(benchmark::State &state) { runListWindow(state, 4); }
void BM_AllTypes_Raw(benchmark::State &state) { runListRaw(state, u("全部")); }
void BM_AllTypes(benchmark::State &state) { runListWindow(state, 0); }
void BM_LookupAdministrator_Raw(benchmark::State &state) { runTreeRaw(state, QStringLiteral("ADM")); }
void BM_LookupAdministrator(benchmark::State &state) { runTreeWindow(state, QStringLiteral("ADM")); }
void BM_LookupOperator_Raw(benchmark::State &state) { runTreeRaw(state, QStringLiteral("OP")); }
void BM_LookupOperator(benchmark::State &state) { runTreeWindow(state, QStringLiteral("OP")); }

void BM_ReportDisplay_Raw(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(LoadReportDetail(w.db, QStringLiteral("Q2-1001")));
}

void BM_ReportDisplay(benchmark::State &state)
{
    world();
    ::SessionEmployeeNo = QStringLiteral("OP");
    auto window = std::make_unique<gui::frmQVT签报查阅>();
    window->Text5->setText(QStringLiteral("Q2-1001"));
    window->Command4->click(); // the search shows the report
    // The search is done once to get the node. The loop then calls the click handler on it, so
    // display is timed without searching. topLevelItem returns null for an empty tree, so Q2-1001
    // must have been found.
    QTreeWidgetItem *node = window->TreeView1->topLevelItem(0);
    for (auto _ : Runs(state)) {
        window->TreeView1_NodeClick(node);
        benchmark::DoNotOptimize(window->Text4->toPlainText());
    }
}

void BM_AddressSearch_Raw(benchmark::State &state)
{
    World &w = world();
    // 12 is the beginning of a room number here, not a whole one: number 5 holds rooms with n % 20
    // = 4, such as 124, while room 12 lies in number 13.
    for (auto _ : Runs(state))
        state.counters["reports"] = SearchReports(w.db, SearchKind::Address, u("长街5号12"), QStringLiteral("OP")).reports.size();
}

void BM_AddressSearch(benchmark::State &state)
{
    world();
    ::SessionEmployeeNo = QStringLiteral("OP");
    auto window = std::make_unique<gui::frmQVT签报查阅>();
    // Option2 switches the window to the search by address, the counterpart of SearchKind::Address
    // in the raw run.
    window->Option2->setChecked(true);
    window->Text5->setText(u("长街5号12"));
    for (auto _ : Runs(state)) {
        window->Command4->click();
        benchmark::DoNotOptimize(window->TreeView1->topLevelItemCount());
    }
}

void BM_AttachmentWrite(benchmark::State &state)
{
    // The attachment was stored by build(), so reading its ID here adds no insert.
    World &w = world();
    for (auto _ : Runs(state))
        OpenReportAttachment(w.db, w.attachment); // written out; the quiet desktop opens nothing
}

} // namespace

// Each raw run is registered directly before its window run, which prints the two times on
// neighbouring lines.
BENCHMARK(BM_TypeList_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllTypes_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllTypes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupAdministrator_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupAdministrator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupOperator_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupOperator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportDisplay_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportDisplay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddressSearch_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddressSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttachmentWrite)->Unit(benchmark::kMillisecond);

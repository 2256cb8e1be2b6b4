// Work logs at scale (TAVRIN_BENCH_SCALE 1): 300,000 logs of 300 writers over
// 1,000 days, 900,000 routing steps, 2,000 departments. The writer W0 has
// 1,000 logs; the reviewer R-POST of department RV has a day's worklist of
// 300 logs; the viewer R-POST sees the 300 writers' posts. Each list of a
// window stands beside its own statement read bare by position ("_Raw"), on
// either engine (TAVRIN_BENCH_PG_PORT for PostgreSQL).
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"

#include "common/schema.h"
#include "common/session.h"
#include "common/lookups.h"
#include "platform/flexgrid.h"
#include "user_waits.h"
#include "worklogs/relations.h"
#include "worklogs/ui/relations_window.h"
#include "worklogs/ui/review_window.h"
#include "worklogs/ui/writer_window.h"
#include "worklogs/worklog_records.h"
#include "worklogs/worklog_routing.h"
#include "worklogs/worklog_schema.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

// Times the work-log statements and windows against one generated database. WorkLogDatabase
// creates and fills it when ready() is first called, so every benchmark calls ready() before its
// timed loop and returns at once on false. A _Raw benchmark reads or writes through the statements
// alone, while its partner drives the window over the same rows. The rows are shared: saving,
// submitting and deciding change them for whatever runs later in the same process. The session's
// identity, kReviewer, kViewer and the numbers inside the generating SQL must agree with each
// other.
int scaled(int n, int least) { return qMax(least, int(n * BenchScale())); }

const QDate kFirstDay(2022, 1, 1);

// One instance serves the whole process. fill() sets days and reviewDay; without a database they
// stay 0 and an invalid date, so ok() is checked before they are used.
class WorkLogDatabase {
public:
    static WorkLogDatabase &instance()
    {
        // Being static to the function, the database is opened and filled inside the first call,
        // ahead of that benchmark's timed loop.
        static WorkLogDatabase db;
        return db;
    }
    bool ok() const { return m_ok; }
    int days = 0;
    QDate reviewDay;

private:
    WorkLogDatabase() : m_db(QStringLiteral("worklogs"))
    {
        m_ok = m_db.ok();
        // The dialogs object is a member, so the pointer handed over here stays valid as long as
        // the single instance does.
        ui::setDialogs(&m_dialogs);
        if (m_ok)
            fill(db::main());
        // The windows are constructed without a user, so the identity is set here for all of them.
        // It joins W0, who has one log per day, to the reviewing post R-POST in RV; in the tables
        // W0's own post is PW0 in D0.
        SessionEmployeeNo = QStringLiteral("W0");
        SessionEmployeeName = QStringLiteral("写0");
        SessionDeptNo = QStringLiteral("RV");
        SessionPostNo = QStringLiteral("R-POST");
    }

    void fill(const db::Db &db)
    {
        common::CreateOrgTables(db);
        worklogs::CreateWorkLogTables(db);
        // Fixed at every scale, because 300 and its remainders by 50 are also written out in the
        // log insert below. Only the days scale the number of logs.
        const int writers = 300;
        // Scale 0.1 gives 100 days and 30,000 logs. The floor of 20 days still leaves 19 * 300 =
        // 5,700 submitted logs, so log 1000, which the history benchmarks read, has its steps.
        days = scaled(1000, 20);
        // At least 50, since posts and logs refer to departments D0 to D49 through i % 50.
        const int depts = scaled(2000, 50);
        // The middle day, 2023-05-16 at scale 1. It must not be the last day, whose logs are
        // unsubmitted and have no steps to review.
        reviewDay = kFirstDay.addDays(days / 2);
        // The bound is inclusive: n counts from 0 to %1, so a caller wanting N rows passes N - 1.
        // The rows are made inside the database instead of being sent one by one.
        const QString series = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
        const QString txt = QStringLiteral("CAST(%1 AS TEXT)");
        db.transaction([&] {
            db.exec(QStringLiteral("INSERT INTO 职能部门类别 (部门类别代号, 部门类别名称) VALUES ('A', '甲'), ('B', '乙')"));
            db.exec(QStringLiteral("INSERT INTO 岗位类别 (岗位类别编号, 岗位类别名称) VALUES ('1', '职员')"));
            // Departments: a tree of 2,000 under D0, each with two posts.
            db.exec(series.arg(depts - 1)
                    + QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 职能部门类别代号, 显示协调位置)"
                                     " SELECT 'D' || %1, '部门' || %1, 'A', i FROM n")
                          .arg(txt.arg(QStringLiteral("i"))));
            // Integer division makes the tree ten wide: i = 0 to 9 puts D1 to D10 under D0, and i
            // = 10 puts D11 under D1. The series is one shorter than the departments because D0,
            // the root, gets no parent row.
            db.exec(series.arg(depts - 2)
                    + QStringLiteral("INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 起始日期)"
                                     " SELECT 'D' || %1, 'D' || %2, '2000-01-01 00:00:00' FROM n")
                          .arg(txt.arg(QStringLiteral("i + 1")), txt.arg(QStringLiteral("i / 10"))));
            // RV is the one department of category B. Approval paths are kept by category, so the
            // path for A below and the path BM_DecideWithNextStep adds for B stay apart.
            db.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 职能部门类别代号) VALUES ('RV', '审核部', 'B')"));
            db.exec(series.arg(writers - 1)
                    + QStringLiteral("INSERT INTO 员工档案 (工号, 姓名) SELECT 'W' || %1, '写' || %1 FROM n").arg(txt.arg(QStringLiteral("i"))));
            // Six writers share a department: W23, W73 and so on up to W273 all have their posts
            // in D23.
            db.exec(series.arg(writers - 1)
                    + QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 岗位类别代号)"
                                     " SELECT 'PW' || %1, '岗' || %1, 'D' || %2, 'W' || %1, '1' FROM n")
                          .arg(txt.arg(QStringLiteral("i")), txt.arg(QStringLiteral("i % 50"))));
            for (int s = 0; s < 5; ++s)
                db.exec(QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 岗位类别代号) VALUES (?, ?, 'RV', NULL, '1')"),
                        {s == 0 ? QStringLiteral("R-POST") : QStringLiteral("R%1").arg(s), QStringLiteral("审核%1").arg(s)});
            // The generated id ties the five detail rows to this path. All five carry stage 1,
            // each with a different post of RV, and the path is marked as single-stage.
            const qint64 single = db.insert(QStringLiteral("INSERT INTO 工作日志审批路径 (部门类别代号, 路径代号, 单级流转) VALUES ('A', 'S', 1)"));
            for (int s = 0; s < 5; ++s)
                db.exec(QStringLiteral("INSERT INTO 工作日志审批路径详细 (路径ID, 审批环节序号, 部门代号, 岗位代号) VALUES (?, 1, 'RV', ?)"),
                        {single, s == 0 ? QStringLiteral("R-POST") : QStringLiteral("R%1").arg(s)});
            // Logs: writer i % 300 on day i / 300; all but the newest submitted,
            // three steps each (the first at R-POST, pending on the review day).
            const int logs = writers * days;
            // Writer w's log of day d gets ID d * 300 + w + 1, so log 1000 is W99's of day 3,
            // 2022-01-04. The CASE leaves the submission date NULL on the last day only;
            // BM_SubmitFiveSteps draws its logs from there.
            db.exec(series.arg(logs - 1)
                    + QStringLiteral("INSERT INTO office工作日志 (ID, 日期, 操作员工号, 天气, 自查情况, 自查时间, 自查时间点, 部门, 岗位, 提交日期)"
                                     " SELECT i + 1, %1, 'W' || %2, '晴', '巡查情况' || %3, '上午', '09:00:00', 'D' || %4, 'PW' || %2,"
                                     " CASE WHEN i / %5 < %6 THEN %1 ELSE NULL END FROM n")
                          .arg(db.engine() == db::Engine::SQLite
                                   ? QStringLiteral("datetime('2022-01-01', '+' || (i / %1) || ' days')").arg(writers)
                                   : QStringLiteral("TIMESTAMP '2022-01-01' + (i / %1) * INTERVAL '1 day'").arg(writers),
                               txt.arg(QStringLiteral("i % 300")), txt.arg(QStringLiteral("i")), txt.arg(QStringLiteral("i % 300 % 50")),
                               QString::number(writers), QString::number(days - 1)));
            // Steps i = 0, 1 and 2 belong to log 1 and go to R-POST, R1 and R2. The WHERE drops
            // the last day's logs, as unsubmitted ones have no steps: at scale 1 that leaves
            // 299,700 * 3 = 899,100 rows.
            db.exec(series.arg(logs * 3 - 1)
                    + QStringLiteral("INSERT INTO 工作日志流转情况 (日志ID, 环节序号, 部门代号, 岗位代号, 审批内容, 同意, 审批日期, 审批人)"
                                     " SELECT i / 3 + 1, 0, 'RV', CASE WHEN i % 3 = 0 THEN 'R-POST' ELSE 'R' || %1 END,"
                                     " '同意', 1, '2022-06-01 09:00:00', '审核' FROM n WHERE i / 3 < %2")
                          .arg(txt.arg(QStringLiteral("i % 3")), QString::number(writers * (days - 1))));
            // The review day's steps at R-POST are pending.
            db.exec(QStringLiteral("UPDATE 工作日志流转情况 SET 审批日期 = NULL, 审批内容 = NULL WHERE 岗位代号 = 'R-POST'"
                                   " AND 日志ID IN (SELECT ID FROM office工作日志 WHERE 日期 >= ? AND 日期 < ?)"),
                    {reviewDay, reviewDay.addDays(1)});
            // The reviewer's post views every writer's post.
            db.exec(QStringLiteral("INSERT INTO 工作日志查看关系 (查看人岗位代号, 查看人工号, 被查看人岗位代号, 被查看人工号)"
                                   " SELECT 'R-POST', 'W0', 岗位代号, 工号 FROM 岗位信息new WHERE 岗位代号 LIKE 'PW%'"));
            // The logs were written with explicit IDs, which do not advance a PostgreSQL sequence.
            // Without this, later inserts that leave the ID out would collide with existing rows.
            if (db.engine() == db::Engine::PostgreSQL)
                db.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('office工作日志', 'id'), %1)").arg(logs + 10));
        });
        SettleWorld(db);
    }

    BenchDatabase m_db;
    QuietDialogs m_dialogs;
    bool m_ok = false;
};

// The first caller pays for the filling, so this has to come before the timed loop. On false the
// benchmark is already marked as skipped and must return.
bool ready(benchmark::State &state)
{
    if (!WorkLogDatabase::instance().ok()) {
        state.SkipWithError("no database");
        return false;
    }
    return true;
}

// Has to name the department and post whose steps fill() left pending on the review day, or the
// worklist would be empty.
const worklogs::Reviewer kReviewer{QStringLiteral("审核"), QStringLiteral("RV"), QStringLiteral("R-POST")};
// The pair matches the viewing relations fill() wrote, one for each of the 300 writers' posts.
const worklogs::Viewer kViewer{QStringLiteral("R-POST"), QStringLiteral("W0")};

// A list's own statement, its values read by position and nothing drawn.
void runRaw(benchmark::State &state, const worklogs::ListStatement &st)
{
    // Holds the count of the last read. The statement was built by the caller, so composing its
    // text is not part of the time.
    int rows = 0;
    for (auto _ : Runs(state))
        rows = BareRead(db::main(), st.sql, st.values);
    state.counters["rows"] = rows;
}

void BM_WriterAllList_Raw(benchmark::State &state)
{
    if (ready(state))
        runRaw(state, worklogs::LogDatesStatement(QStringLiteral("W0"), QStringLiteral("全部"), QDate(2030, 1, 1)));
}
BENCHMARK(BM_WriterAllList_Raw)->Unit(benchmark::kMillisecond);

void BM_WriterAllList(benchmark::State &state)
{
    if (!ready(state))
        return;
    // Built outside the loop: only choosing the period is timed, not the window's construction.
    worklogs::gui::Frm小区经理日志 w;
    for (auto _ : Runs(state))
        w.choosePeriod(QStringLiteral("全部"));
    state.counters["logs"] = w.listedDays().size();
}
BENCHMARK(BM_WriterAllList)->Unit(benchmark::kMillisecond);

void BM_Worklist_Raw(benchmark::State &state)
{
    if (ready(state))
        runRaw(state, worklogs::WorklistStatement(kReviewer, WorkLogDatabase::instance().reviewDay, false));
}
BENCHMARK(BM_Worklist_Raw)->Unit(benchmark::kMillisecond);

void BM_Worklist(benchmark::State &state)
{
    if (!ready(state))
        return;
    worklogs::gui::Frm经理日志 w;
    for (auto _ : Runs(state))
        w.阅处日志列表(WorkLogDatabase::instance().reviewDay);
    // One less than the grid's rows, to leave out the heading row.
    state.counters["logs"] = w.RenYuanGrid->Rows() - 1;
}
BENCHMARK(BM_Worklist)->Unit(benchmark::kMillisecond);

void BM_History_Raw(benchmark::State &state)
{
    if (ready(state))
        runRaw(state, worklogs::RoutingStepsStatement(1000));
}
BENCHMARK(BM_History_Raw)->Unit(benchmark::kMillisecond);

void BM_History(benchmark::State &state)
{
    if (!ready(state))
        return;
    worklogs::gui::Frm经理日志 w;
    for (auto _ : Runs(state))
        w.流转情况列表(QStringLiteral("1000"));
}
BENCHMARK(BM_History)->Unit(benchmark::kMillisecond);

void BM_ViewedList_Raw(benchmark::State &state)
{
    if (ready(state))
        runRaw(state, worklogs::ViewedPostsStatement(kViewer));
}
BENCHMARK(BM_ViewedList_Raw)->Unit(benchmark::kMillisecond);

void BM_ViewedList(benchmark::State &state)
{
    if (!ready(state))
        return;
    worklogs::gui::Frm工作日志查看关系设置 w;
    for (auto _ : Runs(state))
        w.DispBCYR(kViewer.postCode, kViewer.jobNo);
    state.counters["rows"] = w.MSFlexGrid1->Rows() - 1;
}
BENCHMARK(BM_ViewedList)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State &state)
{
    if (!ready(state))
        return;
    // The newest generated day, on which every writer already has an unsubmitted log from fill().
    const QDate last = kFirstDay.addDays(WorkLogDatabase::instance().days - 1);
    worklogs::LogSheet sheet;
    sheet.findings = QStringLiteral("再次巡查");
    for (auto _ : Runs(state)) {
        // W1, D1 and PW1 belong together as in fill(). The time of saving is a fixed 18:00 on that
        // day, so no run asks the server's clock.
        const auto r = worklogs::SaveLog(db::main(), worklogs::Writer{QStringLiteral("W1"), QStringLiteral("D1"), QStringLiteral("PW1")},
                                         last, sheet, QDateTime(last, QTime(18, 0)));
        if (!r.done)
            state.SkipWithError(r.refusal.toStdString().c_str());
    }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_SubmitFiveSteps(benchmark::State &state)
{
    if (!ready(state))
        return;
    // The newest day's logs are saved, not submitted.
    const QList<qint64> ids = [] {
        // Read afresh at each call, so a repeated benchmark starts from the logs that are still
        // unsubmitted.
        QList<qint64> out;
        for (const db::Row &r : db::main().query(QStringLiteral("SELECT ID FROM office工作日志 WHERE 提交日期 IS NULL ORDER BY ID")))
            out << r.toLong(QStringLiteral("ID"));
        return out;
    }();
    int i = 0;
    for (auto _ : Runs(state)) {
        // A log can be submitted once, so each run takes the next ID. Past the end of the list
        // value() would give 0, not fail.
        const auto r = worklogs::SubmitLog(db::main(), ids.value(i++), QDate(2030, 1, 1));
        if (!r.done)
            state.SkipWithError(r.refusal.toStdString().c_str());
    }
}
// Fixed at 100 runs because the last day offers only 300 logs; a count chosen by the library could
// use them up.
BENCHMARK(BM_SubmitFiveSteps)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_DecideWithNextStep(benchmark::State &state)
{
    if (!ready(state))
        return;
    // A multi-stage path for category B: logs of RV's own department.
    const db::Db db = db::main();
    // Flag 0 marks the path as multi-stage. Its stages 1, 2 and 3 go to R-POST, R2 and R3.
    const qint64 path = db.insert(QStringLiteral("INSERT INTO 工作日志审批路径 (部门类别代号, 路径代号, 单级流转) VALUES ('B', 'M', 0)"));
    for (int s = 1; s <= 3; ++s)
        db.exec(QStringLiteral("INSERT INTO 工作日志审批路径详细 (路径ID, 审批环节序号, 部门代号, 岗位代号) VALUES (?, ?, 'RV', ?)"),
                {path, s, s == 1 ? QStringLiteral("R-POST") : QStringLiteral("R%1").arg(s)});
    QList<qint64> ids;
    for (int k = 0; k < 100; ++k) {
        // Dated from 2031-01-01 to 2031-04-10, far from the review day of the standard scale, so
        // these logs do not lengthen its worklist.
        const qint64 id = db.insert(QStringLiteral("INSERT INTO office工作日志 (日期, 操作员工号, 部门, 岗位, 提交日期) VALUES (?, ?, 'RV', 'R1', ?)"),
                                    {QDate(2031, 1, 1).addDays(k), QStringLiteral("MW%1").arg(k), QDate(2031, 1, 1)});
        // Only stage 1 is written, pending at kReviewer's post; stage 2 has to come out of the
        // decision.
        db.exec(QStringLiteral("INSERT INTO 工作日志流转情况 (日志ID, 环节序号, 部门代号, 岗位代号) VALUES (?, 1, 'RV', 'R-POST')"), {id});
        ids << id;
    }
    int i = 0;
    for (auto _ : Runs(state)) {
        const auto r = worklogs::Decide(db, ids.value(i++), kReviewer, true, QString(), QDateTime(QDate(2031, 6, 1), QTime(9, 0)));
        // Agreeing at stage 1 must lead to stage 2. Checking it keeps a run that took a shorter
        // way from being timed as a good one.
        if (!r.done || r.nextStep != 2)
            state.SkipWithError("no next step");
    }
}
// One run for each of the 100 logs prepared above, as a decision uses up its pending step.
BENCHMARK(BM_DecideWithNextStep)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_RelationTrees(benchmark::State &state)
{
    if (!ready(state))
        return;
    for (auto _ : Runs(state)) {
        // Built inside the loop, unlike in BM_ViewedList, because filling the trees during
        // construction is what is measured. The window's destruction is timed with it.
        worklogs::gui::Frm工作日志查看关系设置 w;
        benchmark::DoNotOptimize(w.TreeView1->topLevelItemCount());
    }
}
BENCHMARK(BM_RelationTrees)->Unit(benchmark::kMillisecond);


// ---- What the user waits for (see user_waits.h) ------------------------------
// 存盘 clicked in the writer's window on the newest day's log (saved, not
// submitted) under the period 全部: the log shown and its findings typed
// (untimed); timed from the click to the log saved, the notice answered,
// the period's list of 1,000 days read again and the window drawn.
void BM_WaitWorkLogSave(benchmark::State &state)
{
    if (!ready(state))
        return;
    const QDate last = kFirstDay.addDays(WorkLogDatabase::instance().days - 1);
    worklogs::gui::Frm小区经理日志 w;
    w.resize(1100, 760);
    w.show();
    WaitsSettleAndPaint(&w);
    w.choosePeriod(QStringLiteral("全部"));
    int n = 0;
    WaitsTimeClick(
        state, &w,
        [&] {
            if (!w.clickDay(last))
                return false;
            // The counter gives each save a different text, so no run stores what is already
            // there.
            w.Text3->setPlainText(QStringLiteral("巡查%1").arg(++n));
            // Qt ignores click() on a disabled button, and such a run would time nothing.
            return w.Command3->isEnabled();
        },
        [&] { w.Command3->click(); });
    state.counters["days"] = double(w.listedDays().size());
}
// Wall-clock time, since the processor time of this process leaves out the work and waiting on a
// database server.
BENCHMARK(BM_WaitWorkLogSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the click runs: the server's clock, the log saved over the stored
// one, and the period's list read bare.
void BM_WaitWorkLogSave_Raw(benchmark::State &state)
{
    if (!ready(state))
        return;
    const db::Db db = db::main();
    const QDate last = kFirstDay.addDays(WorkLogDatabase::instance().days - 1);
    // Looked up once, untimed. The half-open range finds the day's log whatever time of day is
    // stored with it.
    const qint64 logId = db.scalar(QStringLiteral("SELECT ID FROM office工作日志 WHERE 操作员工号 = 'W0' AND 日期 >= ? AND 日期 < ?"),
                                   {QDateTime(last, QTime(0, 0)), QDateTime(last.addDays(1), QTime(0, 0))})
                             .toLongLong();
    // The session's identity from WorkLogDatabase, not W0's own post, so that the save matches the
    // window's.
    const worklogs::Writer writer{QStringLiteral("W0"), QStringLiteral("RV"), QStringLiteral("R-POST")};
    worklogs::LogSheet sheet;
    int n = 0;
    for (auto _ : Runs(state)) {
        sheet.findings = QStringLiteral("巡查%1").arg(++n);
        const QDateTime now = GetServerDateTime();
        const auto r = worklogs::SaveLog(db, writer, last, sheet, now, logId);
        if (!r.done) {
            state.SkipWithError(r.refusal.toStdString().c_str());
            break;
        }
        // Built inside the loop because it depends on the date the server has just given.
        const worklogs::ListStatement st = worklogs::LogDatesStatement(QStringLiteral("W0"), QStringLiteral("全部"), now.date());
        BareRead(db, st.sql, st.values);
    }
}
BENCHMARK(BM_WaitWorkLogSave_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

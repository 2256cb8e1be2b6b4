// Attendance at scale (TAVRIN_BENCH_SCALE 1): 1,000 staff in departments of
// 60 over two years: 730,000 roster rows, about 3 million punches, about
// 500,000 matching results, and 1.5 million planner rows. Each list of a
// window stands beside the statements it runs, run bare ("_Raw": every value
// read by position through the same driver, nothing built), on either engine
// (TAVRIN_BENCH_PG_PORT for PostgreSQL).
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"

#include "attendance/attendance_schema.h"
#include "attendance/daydetails.h"
#include "attendance/dayview.h"
#include "attendance/monthview.h"
#include "attendance/planner.h"
#include "attendance/ui/attendance_screens.h"
#include "attendance/ui/dayview_window.h"
#include "attendance/ui/monthview_window.h"
#include "attendance/ui/planner_window.h"
#include "common/dialect.h"
#include "common/schema.h"
#include "common/session.h"
#include "platform/flexgrid.h"
#include "user_waits.h"

#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <benchmark/benchmark.h>

namespace {

int scaled(int n, int least) { return qMax(least, int(n * BenchScale())); }

const QDate kFirst(2023, 1, 1);
constexpr int kStaff = 1000;
constexpr int kDeptSize = 60;

class AttendanceDatabase {
public:
    static AttendanceDatabase &instance()
    {
        static AttendanceDatabase db;
        return db;
    }
    bool ok() const { return m_ok; }
    int days = 0;
    QDate day;   // a day in the middle of the data
    QDate today; // the server's

private:
    AttendanceDatabase() : m_db(QStringLiteral("attendance"))
    {
        m_ok = m_db.ok();
        ui::setDialogs(&m_dialogs);
        if (m_ok)
            fill(db::main());
        SessionEmployeeNo = QStringLiteral("S0");
        SessionEmployeeName = QStringLiteral("员工0");
        SessionDeptNo = QStringLiteral("DA0");
        SessionPostNo = QStringLiteral("PS0");
    }

    void fill(const db::Db &db)
    {
        common::CreateOrgTables(db);
        attendance::CreateAttendanceTables(db);
        db.exec(QStringLiteral("CREATE TABLE 专项审核权限表 (ID INTEGER, 类型 VARCHAR(50), 部门代号 VARCHAR(20), 岗位代号 VARCHAR(20))"));
        days = scaled(730, 40);
        day = kFirst.addDays(days / 2);
        today = db::toDateTime(db.scalar(QStringLiteral("SELECT ") + db::sql::serverToday(db.engine()))).date();
        const bool lite = db.engine() == db::Engine::SQLite;
        const QString series = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
        const QString txt = QStringLiteral("CAST(%1 AS TEXT)");
        // The day d after 2023-01-01 as "YYYYMMDD", and a moment on it.
        auto dayText = [&](const QString &d) {
            return lite ? QStringLiteral("strftime('%Y%m%d', '2023-01-01', '+' || (%1) || ' days')").arg(d)
                        : QStringLiteral("to_char(DATE '2023-01-01' + (%1), 'YYYYMMDD')").arg(d);
        };
        auto moment = [&](const QString &d, const QString &minutes) {
            return lite ? QStringLiteral("datetime('2023-01-01', '+' || (%1) || ' days', '+' || (%2) || ' minutes')").arg(d, minutes)
                        : QStringLiteral("TIMESTAMP '2023-01-01' + (%1) * INTERVAL '1 day' + (%2) * INTERVAL '1 minute'").arg(d, minutes);
        };
        const int planner = scaled(1500, 40);
        db.transaction([&] {
            db.exec(QStringLiteral("INSERT INTO 岗位类别 (岗位类别编号, 岗位类别名称) VALUES ('1', '职员')"));
            db.exec(series.arg(kStaff / kDeptSize)
                    + QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 显示协调位置) SELECT 'DA' || %1, '部门' || %1, i FROM n")
                          .arg(txt.arg(QStringLiteral("i"))));
            db.exec(series.arg(kStaff - 1)
                    + QStringLiteral("INSERT INTO 员工档案 (工号, 姓名) SELECT 'S' || %1, '员工' || %1 FROM n").arg(txt.arg(QStringLiteral("i"))));
            db.exec(series.arg(kStaff - 1)
                    + QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 岗位类别代号)"
                                     " SELECT 'PS' || %1, '岗位' || %1, 'DA' || %2, 'S' || %1, '1' FROM n")
                          .arg(txt.arg(QStringLiteral("i")), txt.arg(QStringLiteral("i / 60"))));
            db.exec(QStringLiteral("INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期) SELECT 岗位代号, 工号, ? FROM 岗位信息new"),
                    {QDate(2000, 1, 1)});
            // A tenth of the staff work the regular day shift.
            db.exec(QStringLiteral("INSERT INTO 员工考勤部门设置 (员工编号, 常日班, 设置日期) SELECT 工号, 1, ? FROM 员工档案"
                                   " WHERE length(工号) = 3"),
                    {QDate(2000, 1, 1)});
            db.exec(QStringLiteral("INSERT INTO 常日班上下班时间设置 (上班时间, 下班时间) VALUES ('08:30', '17:30')"));
            // The roster: one row a day for each member of staff.
            db.exec(series.arg(kStaff * days - 1)
                    + QStringLiteral("INSERT INTO 员工工作时间表 (工号, 日期, 上班时间, 下班时间, 班次代号, 休假)"
                                     " SELECT 'S' || %1, %2, %2 || ' 08:00', %2 || ' 17:00', 'A', CASE WHEN i % 4 = 3 THEN 1 ELSE 0 END FROM n")
                          .arg(txt.arg(QStringLiteral("i % 1000")), dayText(QStringLiteral("i / 1000"))));
            // Punches: four a working day (8:00, 12:00, 13:00, 17:05).
            db.exec(series.arg(kStaff * days * 4 - 1)
                    + QStringLiteral("INSERT INTO 考勤机数据 (CodeNo, 时间, 考勤机编号) SELECT 'S' || %1, %2, '01' FROM n")
                          .arg(txt.arg(QStringLiteral("i / 4 % 1000")),
                               moment(QStringLiteral("i / 4000"), QStringLiteral("CASE i % 4 WHEN 0 THEN 480 WHEN 1 THEN 720 WHEN 2 THEN 780 ELSE 1025 END"))));
            db.exec(QStringLiteral("INSERT INTO 考勤机对应部门设置 (考勤机编号, 安装地点) VALUES ('01', '大门')"));
            // Matching results for two days in three.
            db.exec(series.arg(kStaff * days - 1)
                    + QStringLiteral("INSERT INTO 考勤机数据匹配信息 (工号, 考勤日期, 实际上班, 实际下班, 匹配情况)"
                                     " SELECT 'S' || %1, %2, %3, %4, '正常' FROM n WHERE i % 3 <> 2")
                          .arg(txt.arg(QStringLiteral("i % 1000")), moment(QStringLiteral("i / 1000"), QStringLiteral("0")),
                               moment(QStringLiteral("i / 1000"), QStringLiteral("480")), moment(QStringLiteral("i / 1000"), QStringLiteral("1025"))));
            db.exec(QStringLiteral("INSERT INTO 考勤类别 (考勤类别编号, 类别) VALUES ('1', '异常')"));
            db.exec(QStringLiteral("INSERT INTO 考勤项目 (考勤项目编号, 考勤项目, 考勤类别) VALUES ('101', '迟到', '1')"));
            // The planner: entries of every member of staff around today,
            // two a day (a memo and an out-of-office note) over up to 400
            // days, today among them at every scale.
            const int span = qMin(400, planner / 2);
            const QString offset = QStringLiteral("(i / 2000 % %1 - %2)").arg(span).arg(span / 2);
            db.exec(series.arg(kStaff * planner - 1)
                    + QStringLiteral("INSERT INTO 留言板 (工号, 日期, 开始时间, 结束时间, 事由, 标志, 留言)"
                                     " SELECT 'S' || %1, %2, '09:00', '10:00', '事由' || %3, i % 2, i / 1000 % 2 FROM n")
                          .arg(txt.arg(QStringLiteral("i % 1000")),
                               lite ? QStringLiteral("date(?, %1 || ' days') || ' 00:00:00'").arg(offset)
                                    : QStringLiteral("CAST(? AS DATE) + %1").arg(offset),
                               txt.arg(QStringLiteral("i"))),
                    {lite ? QVariant(today.toString(Qt::ISODate)) : QVariant(today)});
        });
        SettleWorld(db);
    }

    BenchDatabase m_db;
    QuietDialogs m_dialogs;
    bool m_ok = false;
};

bool ready(benchmark::State &state)
{
    if (!AttendanceDatabase::instance().ok()) {
        state.SkipWithError("no database");
        return false;
    }
    return true;
}

QDate theDay() { return AttendanceDatabase::instance().day; }

// A window's statements run bare, one after another.
void rawRun(benchmark::State &state, const QList<db::Statement> &statements)
{
    if (!ready(state))
        return;
    int rows = 0;
    for (auto _ : Runs(state))
        rows = BareRead(db::main(), statements);
    state.counters["rows"] = rows;
}

// A department: its staff, then who of them is scheduled on the day.
void BM_DayViewStaff_Raw(benchmark::State &state)
{
    using namespace attendance;
    const QString dept = QStringLiteral("DA1");
    rawRun(state, {DepartmentStaffStatement(dept, theDay()), HolidayStatement(theDay()),
                   RegularStaffStatement(dept, theDay()), RosteredStaffStatement(dept, theDay())});
}
BENCHMARK(BM_DayViewStaff_Raw)->Unit(benchmark::kMillisecond);

void BM_DayViewStaff(benchmark::State &state)
{
    if (!ready(state))
        return;
    attendance::gui::frm员工考勤情况 w;
    w.RightLevel = 1;
    w.DTPicker1->setDate(theDay());
    for (auto _ : Runs(state))
        w.clickDepartment(QStringLiteral("DA1"));
}
BENCHMARK(BM_DayViewStaff)->Unit(benchmark::kMillisecond);

// A member of staff: the out-of-office notes and the punches of the day.
void BM_DayViewPunches_Raw(benchmark::State &state)
{
    rawRun(state, {attendance::DayEntriesStatement(QStringLiteral("S61"), theDay(), true),
                   attendance::PunchesStatement(QStringLiteral("S61"), theDay())});
}
BENCHMARK(BM_DayViewPunches_Raw)->Unit(benchmark::kMillisecond);

void BM_DayViewPunches(benchmark::State &state)
{
    if (!ready(state))
        return;
    attendance::gui::frm员工考勤情况 w;
    w.RightLevel = 1;
    w.DTPicker1->setDate(theDay());
    w.clickDepartment(QStringLiteral("DA1"));
    for (auto _ : Runs(state))
        w.clickStaff(1);
}
BENCHMARK(BM_DayViewPunches)->Unit(benchmark::kMillisecond);

// The month grid: the day kinds, the post holdings, the roster and the
// days with punches.
void BM_MonthGrid_Raw(benchmark::State &state)
{
    using namespace attendance;
    const int y = theDay().year(), m = theDay().month();
    const QString dept = QStringLiteral("DA0");
    rawRun(state, {DayKindsStatement(y, m), MonthStaffStatement(dept, y, m, false), MonthRosterStatement(dept, y, m),
                   MonthPunchDaysStatement(db::main(), dept, y, m)});
}
BENCHMARK(BM_MonthGrid_Raw)->Unit(benchmark::kMillisecond);

void BM_MonthGrid(benchmark::State &state)
{
    if (!ready(state))
        return;
    attendance::gui::frm员工排班及出勤情况 w;
    w.chooseYear(theDay().year());
    w.chooseMonth(theDay().month());
    for (auto _ : Runs(state))
        w.clickDepartment(QStringLiteral("DA0"));
    state.counters["rows"] = w.MSFlexGrid1->Rows() - 1;
}
BENCHMARK(BM_MonthGrid)->Unit(benchmark::kMillisecond);

// What the user waits for (see user_waits.h): the window opened from the
// menu, the year, the month and the department chosen, the grid drawn.
void BM_WaitMonthView(benchmark::State &state)
{
    if (!ready(state))
        return;
    static const bool registered = [] {
        attendance::RegisterAttendanceScreens();
        return true;
    }();
    benchmark::DoNotOptimize(registered);
    WaitsTimeOpening(state, attendance::gui::MonthViewScreen, [](QWidget *screen) {
        auto *w = static_cast<attendance::gui::frm员工排班及出勤情况 *>(screen);
        w->chooseYear(theDay().year());
        w->chooseMonth(theDay().month());
        w->clickDepartment(QStringLiteral("DA0"));
    });
}
BENCHMARK(BM_WaitMonthView)->Unit(benchmark::kMillisecond)->UseRealTime();

// The month grid's statements (the opening's small reads of the settings
// and the department tree aside).
void BM_WaitMonthView_Raw(benchmark::State &state)
{
    BM_MonthGrid_Raw(state);
}
BENCHMARK(BM_WaitMonthView_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();

// A day cell: the day's matching result with its items, and the punches of
// the shift's dates.
void BM_DayPanel_Raw(benchmark::State &state)
{
    using namespace attendance;
    const QString d = theDay().toString(QStringLiteral("yyyyMMdd"));
    QList<Statement> statements{MatchingStatement(QStringLiteral("S1"), theDay())};
    if (ready(state)) {
        const qint64 id = db::main().scalar(statements[0].sql, statements[0].params).toLongLong();
        statements << MatchedItemsStatement(id);
    }
    statements << *PunchTimesStatement(QStringLiteral("S1"), d, d);
    rawRun(state, statements);
}
BENCHMARK(BM_DayPanel_Raw)->Unit(benchmark::kMillisecond);

void BM_DayPanel(benchmark::State &state)
{
    if (!ready(state))
        return;
    attendance::gui::frm员工排班及出勤情况 w;
    w.chooseYear(theDay().year());
    w.chooseMonth(theDay().month());
    w.clickDepartment(QStringLiteral("DA0"));
    for (auto _ : Runs(state))
        w.clickCell(2, 5 + theDay().day());
}
BENCHMARK(BM_DayPanel)->Unit(benchmark::kMillisecond);

void BM_MonthPunchPanel_Raw(benchmark::State &state)
{
    rawRun(state, {attendance::MonthPunchesStatement(QStringLiteral("S1"), theDay().year(), theDay().month())});
}
BENCHMARK(BM_MonthPunchPanel_Raw)->Unit(benchmark::kMillisecond);

void BM_MonthPunchPanel(benchmark::State &state)
{
    if (!ready(state))
        return;
    attendance::gui::frm员工排班及出勤情况 w;
    w.chooseYear(theDay().year());
    w.chooseMonth(theDay().month());
    w.clickDepartment(QStringLiteral("DA0"));
    for (auto _ : Runs(state))
        w.clickCell(2, 4);
}
BENCHMARK(BM_MonthPunchPanel)->Unit(benchmark::kMillisecond);

// Opening the planner: the window is built, then reads everything it shows.
// Its bare side runs every statement the opening runs: the server's clock
// (read six times: the day shown, the calendar's today, the day list's row
// for a new entry, the greeting, today's memos and the save button), today's
// out-of-office notes and today's memos. The window's own list figure is
// BM_PlannerDayList.
void BM_PlannerLoad_Raw(benchmark::State &state)
{
    const QDate today = AttendanceDatabase::instance().today;
    const db::Statement clock{QStringLiteral("SELECT %1 AS curDate").arg(db::sql::serverNow(db::main().engine())), {}};
    rawRun(state, {clock, clock, attendance::DayEntriesStatement(QStringLiteral("S0"), today, true), clock, clock, clock,
                   attendance::DayEntriesStatement(QStringLiteral("S0"), today, false), clock});
}
BENCHMARK(BM_PlannerLoad_Raw)->Unit(benchmark::kMillisecond);

void BM_PlannerLoad(benchmark::State &state)
{
    if (!ready(state))
        return;
    for (auto _ : Runs(state)) {
        attendance::gui::frm留言板 w;
        benchmark::DoNotOptimize(w.MSFlexGrid1->Rows());
    }
}
BENCHMARK(BM_PlannerLoad)->Unit(benchmark::kMillisecond);

void BM_PlannerDayList_Raw(benchmark::State &state)
{
    rawRun(state, {attendance::DayEntriesStatement(QStringLiteral("S0"), AttendanceDatabase::instance().today, false)});
}
BENCHMARK(BM_PlannerDayList_Raw)->Unit(benchmark::kMillisecond);

void BM_PlannerDayList(benchmark::State &state)
{
    if (!ready(state))
        return;
    attendance::gui::frm留言板 w;
    const QString day = AttendanceDatabase::instance().today.toString(Qt::ISODate);
    for (auto _ : Runs(state))
        w.备忘录刷新(day);
    state.counters["entries"] = w.MSFlexGrid1->Rows() - 1;
}
BENCHMARK(BM_PlannerDayList)->Unit(benchmark::kMillisecond);


// 保存 clicked in 留言板 (the planner) on one of today's memos: its content
// cell clicked and a new text typed (untimed); timed from the click to the
// memo rewritten, the day's list and today's summary read again and the
// window drawn.
void BM_WaitPlannerSave(benchmark::State &state)
{
    if (!ready(state))
        return;
    attendance::gui::frm留言板 w;
    w.show();
    WaitsSettleAndPaint(&w);
    int n = 0;
    WaitsTimeClick(
        state, &w,
        [&] {
            if (w.MSFlexGrid1->Rows() < 2 || w.MSFlexGrid1->TextMatrix(1, 2).isEmpty())
                return false;
            w.clickListCell(1, 1);
            w.Text2->setPlainText(QStringLiteral("部门例会%1").arg(++n));
            return w.Command1->isEnabled();
        },
        [&] { w.Command1->click(); });
    state.counters["entries"] = w.MSFlexGrid1->Rows() - 1;
}
BENCHMARK(BM_WaitPlannerSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the click runs: the memo rewritten, the day's list, the server's
// clock and today's entries, read bare.
void BM_WaitPlannerSave_Raw(benchmark::State &state)
{
    if (!ready(state))
        return;
    const db::Db db = db::main();
    const QDate today = AttendanceDatabase::instance().today;
    const QList<attendance::PlannerEntry> entries = attendance::DayEntries(db, QStringLiteral("S0"), today, false);
    if (entries.isEmpty()) {
        state.SkipWithError("no memo today");
        return;
    }
    const attendance::PlannerEntry &first = entries.first();
    const QString timeCell = attendance::TimeCellText(first, false);
    const db::Statement clock{QStringLiteral("SELECT %1 AS curDate").arg(db::sql::serverNow(db.engine())), {}};
    const db::Statement day = attendance::DayEntriesStatement(QStringLiteral("S0"), today, false);
    int n = 0;
    for (auto _ : Runs(state)) {
        const attendance::SaveEntryResult r = attendance::SaveEntry(db, QStringLiteral("S0"), first.id, today, false, timeCell,
                                                                    QStringLiteral("部门例会%1").arg(++n));
        if (!r.done) {
            state.SkipWithError(r.refusal.toStdString().c_str());
            break;
        }
        BareRead(db, {day, clock, day});
    }
}
BENCHMARK(BM_WaitPlannerSave_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

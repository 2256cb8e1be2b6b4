/*
 * Assembles a department's month grid and reads the lookup lists that go with it. BuildMonthGrid
 * first fetches the day kinds and the post holdings, then the roster and the punch days in one
 * query each, and joins them in memory by job number, so the number of queries does not grow with
 * the staff. A row's plan comes from the holiday calendar for regular workers and from the roster
 * for the others. The regular hours are passed in, so the caller reads them beforehand.
 */
#include "monthview.h"

#include <QDate>
#include <QHash>

#include "common/dialect.h"

namespace attendance {

namespace {

// "YYYYMMDD HH:MM" starts with eight digits.
bool stampOk(const QString &s)
{
    // The length test must come first, because the loop reads positions 0 to 7 without further
    // checks.
    if (s.size() < 8)
        return false;
    for (int i = 0; i < 8; ++i)
        if (!s.at(i).isDigit())
            return false;
    return true;
}

// Tries the first five characters as HH:mm, so "08:30:00" gives 08:30, then the whole text as H:m,
// so "8:30" also ends as 08:30. Empty text or text that fits neither form gives the fallback.
QString hhmm(const QString &text, const QString &fallback)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return fallback;
    const QTime time = QTime::fromString(t.left(5), QStringLiteral("HH:mm"));
    if (time.isValid())
        return time.toString(QStringLiteral("HH:mm"));
    const QTime loose = QTime::fromString(t, QStringLiteral("H:m"));
    return loose.isValid() ? loose.toString(QStringLiteral("HH:mm")) : fallback;
}

} // namespace

RegularHours ReadRegularHours(const db::Db &db)
{
    RegularHours h;
    const auto r = db.queryOne(QStringLiteral("SELECT 上班时间, 下班时间 FROM 常日班上下班时间设置"));
    if (r) {
        // The default already in the struct is passed as the fallback, so an unreadable start
        // keeps 09:00 without affecting the end.
        h.start = hhmm(r->str(QStringLiteral("上班时间")), h.start);
        h.end = hhmm(r->str(QStringLiteral("下班时间")), h.end);
    }
    return h;
}

Statement DayKindsStatement(int year, int month)
{
    return {QStringLiteral("SELECT 日期, 类型 FROM 年度假期设置 WHERE 年月 = ? ORDER BY 日期"), {year * 100 + month}};
}

QVector<int> MonthDayKinds(const db::Db &db, int year, int month)
{
    const int days = QDate(year, month, 1).daysInMonth();
    // One extra slot lets the day number serve as the index. Days without a calendar row stay
    // working days.
    QVector<int> kinds(days + 1, WorkingDay);
    const Statement st = DayKindsStatement(year, month);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        const int d = r.toInt(0);
        // Keeps a stray day number, such as 31 in a 30-day month, from writing outside the vector.
        if (d < 1 || d > days)
            return;
        // Any type other than 双休日, an empty one included, counts as another holiday.
        kinds[d] = r.str(1) == QStringLiteral("双休日") ? WeekendDay : OtherHoliday;
    });
    return kinds;
}

Statement MonthStaffStatement(const QString &deptCode, int year, int month, bool byPostCategory)
{
    const QDate first(year, month, 1);
    const QDate next = first.addMonths(1);
    // One row per post holding: the regular day-shift setting is asked with
    // EXISTS, so several settings add no rows.
    const QString order = byPostCategory
                              ? QStringLiteral(" ORDER BY C.岗位类别名称, P.岗位名称, length(A.员工代号), A.员工代号")
                              : QStringLiteral(" ORDER BY length(A.员工代号), A.员工代号, C.岗位类别名称, P.岗位名称");
    // The EXISTS test in the select list holds the first mark, so `next` is bound there and again
    // for 入岗日期. Keep the value list in step with the text when moving a clause. The inner joins
    // drop a holding whose employee file or post category is absent.
    return {QStringLiteral("SELECT A.员工代号, E.姓名, P.岗位名称, C.岗位类别名称,"
                           " CASE WHEN EXISTS (SELECT 1 FROM 员工考勤部门设置 S WHERE S.员工编号 = A.员工代号"
                           " AND S.常日班 = 1 AND S.设置日期 < ?) THEN 1 ELSE 0 END AS 常日班"
                           " FROM 岗位员工new A JOIN 岗位信息new P ON P.岗位代号 = A.岗位代号"
                           " JOIN 员工档案 E ON E.工号 = A.员工代号"
                           " JOIN 岗位类别 C ON C.岗位类别编号 = P.岗位类别代号"
                           " WHERE P.职能部门代号 = ? AND A.入岗日期 < ? AND (A.离岗日期 IS NULL OR A.离岗日期 >= ?)")
                + order,
            {next, deptCode, next, first}};
}

Statement MonthRosterStatement(const QString &deptCode, int year, int month)
{
    const QDate first(year, month, 1);
    const QString yyyymm = first.toString(QStringLiteral("yyyyMM"));
    // The month's days as a range of the (工号, 日期) index beside the
    // pattern, which no index serves: each member of staff's month is read,
    // not the whole roster of every year. Every text the pattern matches
    // starts with the month's six digits, so it lies in the range.
    return {QStringLiteral("SELECT R.工号, R.日期, R.上班时间, R.下班时间, R.班次代号, R.休假 FROM 员工工作时间表 R"
                           " WHERE R.日期 >= ? AND R.日期 < ? AND R.日期 LIKE ? AND R.工号 IN (SELECT A.员工代号 FROM 岗位员工new A"
                           " JOIN 岗位信息new P ON P.岗位代号 = A.岗位代号 WHERE P.职能部门代号 = ?)"),
            {yyyymm, first.addMonths(1).toString(QStringLiteral("yyyyMM")), yyyymm + QLatin1Char('%'), deptCode}};
}

Statement MonthPunchDaysStatement(const db::Db &db, const QString &deptCode, int year, int month)
{
    const QDate first(year, month, 1);
    // DISTINCT over the day text leaves one row per employee and day however many punches there
    // are. The dates of the post holding are not tested here; the grid looks up only the job
    // numbers it lists.
    return {QStringLiteral("SELECT DISTINCT K.CodeNo, ")
                + db::sql::dateText(db.engine(), QStringLiteral("K.时间"), db::sql::DateStyle::YYYYMMDD)
                + QStringLiteral(" AS 日 FROM 考勤机数据 K WHERE K.时间 >= ? AND K.时间 < ? AND K.CodeNo IN"
                                 " (SELECT A.员工代号 FROM 岗位员工new A JOIN 岗位信息new P ON P.岗位代号 = A.岗位代号"
                                 " WHERE P.职能部门代号 = ?)"),
            {first, first.addMonths(1), deptCode}};
}

MonthGrid BuildMonthGrid(const db::Db &db, const QString &deptCode, int year, int month, bool byPostCategory,
                         const RegularHours &hours)
{
    MonthGrid g;
    const QDate first(year, month, 1);
    g.days = first.daysInMonth();
    g.dayKinds = MonthDayKinds(db, year, month);
    const QString yyyymm = first.toString(QStringLiteral("yyyyMM"));

    const Statement staff = MonthStaffStatement(deptCode, year, month, byPostCategory);
    db.read(staff.sql, staff.params, [&](const db::Cursor &r) {
        MonthRow row;
        row.jobNo = r.str(0);
        row.name = r.str(1);
        row.postName = r.str(2);
        row.postCategoryName = r.str(3);
        row.regular = r.toInt(4) == 1;
        // Unknown remains for a non-regular employee without any roster row in the month.
        row.plan = QVector<PlanState>(g.days + 1, PlanState::Unknown);
        // These lists have 32 slots in every month, so indexes 1 to 31 exist, while plan ends at
        // the month's last day.
        row.dayTimes = QStringList(32, QString());
        row.shiftCodes = QStringList(32, QString());
        g.rows.append(row);
    });
    // Without staff the roster and punch queries are skipped, but the day count and day kinds are
    // already filled in.
    if (g.rows.isEmpty())
        return g;

    // The roster of the department's staff in the month, in one read.
    struct RosterRow {
        int day;
        QString on, off, shift;
        bool working;
    };
    QHash<QString, QList<RosterRow>> roster;
    const Statement rosterSt = MonthRosterStatement(deptCode, year, month);
    db.read(rosterSt.sql, rosterSt.params, [&](const db::Cursor &r) {
        const QString date = r.str(1);
        bool ok = false;
        const int d = date.right(2).toInt(&ok);
        // A date that is not eight characters ending in a number gets day 0, which the range test
        // below drops. A NULL 休假 counts as not working.
        RosterRow x{ok && date.size() == 8 ? d : 0, r.str(2), r.str(3), r.str(4), !r.isNull(5) && r.toInt(5) == 0};
        // One missing time empties both, so stampOk rejects the row later.
        if (r.isNull(2) || r.isNull(3))
            x.on.clear(), x.off.clear();
        // Unusable rows are stored as well: their presence is what makes the employee's days Rest
        // instead of Unknown.
        roster[r.str(0)].append(x);
    });

    // The days with punches, in one read.
    QHash<QString, QSet<int>> punches;
    const Statement punchSt = MonthPunchDaysStatement(db, deptCode, year, month);
    // The last two characters of the YYYYMMDD text are the day: "20240307" gives 7.
    db.read(punchSt.sql, punchSt.params,
            [&](const db::Cursor &r) { punches[r.str(0)].insert(r.str(1).right(2).toInt()); });

    for (MonthRow &row : g.rows) {
        // The regular setting wins: roster rows of such an employee are not looked at, and their
        // shift codes stay empty.
        if (row.regular) {
            for (int d = 1; d <= g.days; ++d) {
                if (g.dayKinds[d] != WorkingDay) {
                    row.plan[d] = PlanState::Rest;
                    continue;
                }
                row.plan[d] = PlanState::DayShift;
                // For 5 March 2024 this is "20240305 ", giving the regular times the same
                // "YYYYMMDD HH:MM" form as roster times.
                const QString day = yyyymm + QStringLiteral("%1 ").arg(d, 2, 10, QLatin1Char('0'));
                row.dayTimes[d] = day + hours.start + QStringLiteral("\r\n") + day + hours.end;
            }
        } else if (roster.contains(row.jobNo)) {
            // Every day starts as Rest, and only usable working rows overwrite it, so days the
            // roster leaves out show as rest.
            for (int d = 1; d <= g.days; ++d)
                row.plan[d] = PlanState::Rest;
            for (const RosterRow &x : roster.value(row.jobNo)) {
                if (x.day < 1 || x.day > g.days || !x.working || !stampOk(x.on) || !stampOk(x.off))
                    continue;
                // Only the dates are compared. "20240305 20:00" to "20240306 08:00" is a night
                // shift; "20240305 00:00" to "20240305 08:00" is a day shift.
                row.plan[x.day] = x.off.left(8).toLongLong() > x.on.left(8).toLongLong() ? PlanState::NightShift
                                                                                           : PlanState::DayShift;
                row.dayTimes[x.day] = x.on + QStringLiteral("\r\n") + x.off;
                row.shiftCodes[x.day] = x.shift;
            }
        }
        row.punchDays = punches.value(row.jobNo);
    }
    return g;
}

QList<std::pair<QString, QString>> ReadAttendanceItems(const db::Db &db)
{
    QList<std::pair<QString, QString>> items = {{QStringLiteral("00"), QStringLiteral("正常")},
                                                {QStringLiteral("99"), QStringLiteral("签发调休单")},
                                                {QStringLiteral("DD"), QStringLiteral("调休单冲抵")},
                                                {QStringLiteral("YB"), QStringLiteral("是否夜班")}};
    // These follow the four fixed entries. The inner join leaves out items whose category is not
    // in 考勤类别.
    db.read(QStringLiteral("SELECT I.考勤项目编号, I.考勤项目 FROM 考勤项目 I JOIN 考勤类别 C ON I.考勤类别 = C.考勤类别编号"
                           " ORDER BY C.考勤类别编号, I.考勤项目编号"),
            {}, [&](const db::Cursor &r) { items.append({r.str(0), r.str(1)}); });
    return items;
}

QList<Shift> ReadShifts(const db::Db &db)
{
    QList<Shift> out;
    db.read(QStringLiteral("SELECT 班次代号, 班次名称, 上班时间, 下班时间, 颜色 FROM 班次设置 WHERE 终止日期 IS NULL"), {},
            [&](const db::Cursor &r) {
                Shift s{r.str(0), r.str(1), r.str(2), r.str(3)};
                const qint64 c = r.toLong(4);
                // NULL is tested separately because 0 is an accepted colour. Values beyond 24 bits
                // keep the default.
                if (!r.isNull(4) && c >= 0 && c <= 0xFFFFFF)
                    s.colour = c;
                out.append(s);
            });
    // The result has at least one element: with no shift in use it is a single blank one with the
    // default colour.
    if (out.isEmpty())
        out.append(Shift());
    return out;
}

qint64 ShiftColour(const QList<Shift> &shifts, const QString &code)
{
    // The first shift with the code wins. The fallback below equals the default in Shift, so an
    // unknown code looks like a shift without a usable colour.
    for (const Shift &s : shifts)
        if (s.code == code)
            return s.colour;
    return 12779458;
}

} // namespace attendance

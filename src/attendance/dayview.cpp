/*
 * Builds and runs the SELECTs behind one day's attendance view. The statement functions pair SQL
 * text with the values for its question marks, in the order the marks appear, and the readers run
 * them and turn rows into plain structs or a set. The department queries share one join and one
 * parameter helper, so the staff list and the schedule check apply the same month-wide rule for
 * who belongs. Nothing is kept between calls.
 */
#include "dayview.h"

#include "common/dialect.h"

#include <cmath>

namespace attendance {

namespace {

// The conditions on 岗位员工new A joined to 岗位信息new P for the staff of a
// department in a month; binds the department, the next month's first day
// and the month's first day.
const QString kStaffFrom = QStringLiteral(" FROM 岗位员工new A JOIN 岗位信息new P ON P.岗位代号 = A.岗位代号"
                                          " WHERE P.职能部门代号 = ? AND A.入岗日期 < ?"
                                          " AND (A.离岗日期 IS NULL OR A.离岗日期 >= ?)");

// The values follow the order of the marks in kStaffFrom. For 15 March 2024 they are the
// department, 1 April and 1 March: someone who left on 1 March still counts, someone who joins on
// 1 April does not.
db::Params staffParams(const QString &deptCode, const QDate &day)
{
    const QDate first(day.year(), day.month(), 1);
    return {deptCode, first.addMonths(1), first};
}

} // namespace

int PersonnelRightLevel(const db::Db &db, const QString &deptNo, const QString &postNo)
{
    int level = 0;
    db.read(QStringLiteral("SELECT 岗位代号 FROM 专项审核权限表 WHERE 类型 = ? AND 部门代号 = ?"),
            {QStringLiteral("人事"), deptNo}, [&](const db::Cursor &r) {
                // A match on the post is final, so row order does not matter: a NULL post read
                // afterwards cannot lower 2 to 1.
                if (level == 2)
                    return;
                if (r.isNull(0))
                    level = 1;
                else if (r.str(0) == postNo)
                    level = 2;
            });
    return level;
}

Statement DepartmentStaffStatement(const QString &deptCode, const QDate &day)
{
    // The extra join must stand before WHERE, so the shared text is cut at its first " WHERE" and
    // the join is put between the halves. Sorting by length first puts job number 9 before 10.
    return {QStringLiteral("SELECT A.员工代号, E.姓名") + kStaffFrom.left(kStaffFrom.indexOf(QStringLiteral(" WHERE")))
                + QStringLiteral(" JOIN 员工档案 E ON E.工号 = A.员工代号")
                + kStaffFrom.mid(kStaffFrom.indexOf(QStringLiteral(" WHERE")))
                + QStringLiteral(" ORDER BY length(A.员工代号), A.员工代号, A.岗位代号"),
            staffParams(deptCode, day)};
}

QList<StaffMember> DepartmentStaff(const db::Db &db, const QString &deptCode, const QDate &day)
{
    QList<StaffMember> out;
    const Statement st = DepartmentStaffStatement(deptCode, day);
    db.read(st.sql, st.params, [&](const db::Cursor &r) { out.append({r.str(0), r.str(1)}); });
    return out;
}

Statement HolidayStatement(const QDate &day)
{
    return {QStringLiteral("SELECT 日期 FROM 年度假期设置 WHERE 年月 = ? AND 日期 = ?"),
            {day.year() * 100 + day.month(), day.day()}};
}

Statement RegularStaffStatement(const QString &deptCode, const QDate &day)
{
    const QDate first(day.year(), day.month(), 1);
    // The mark for 设置日期 comes before the subquery, so its value precedes the three staff values. A
    // setting made late in the month counts for the whole month.
    return {QStringLiteral("SELECT DISTINCT 员工编号 FROM 员工考勤部门设置 WHERE 常日班 = 1 AND 设置日期 < ?"
                           " AND 员工编号 IN (SELECT A.员工代号")
                + kStaffFrom + QLatin1Char(')'),
            db::Params{first.addMonths(1)} + staffParams(deptCode, day)};
}

Statement RosteredStaffStatement(const QString &deptCode, const QDate &day)
{
    return {QStringLiteral("SELECT DISTINCT 工号 FROM 员工工作时间表 WHERE 日期 = ? AND 休假 = 0"
                           " AND 上班时间 IS NOT NULL AND 上班时间 <> '' AND 下班时间 IS NOT NULL AND 下班时间 <> ''"
                           " AND 工号 IN (SELECT A.员工代号")
                + kStaffFrom + QLatin1Char(')'),
            db::Params{day.toString(QStringLiteral("yyyyMMdd"))} + staffParams(deptCode, day)};
}

QSet<QString> ScheduledStaff(const db::Db &db, const QString &deptCode, const QDate &day)
{
    const Statement holidaySt = HolidayStatement(day);
    bool holiday = false;
    db.read(holidaySt.sql, holidaySt.params, [&](const db::Cursor &) { holiday = true; });
    // Read on holidays too, because the roster pass below needs it to recognise regular workers.
    QSet<QString> regular;
    const Statement regularSt = RegularStaffStatement(deptCode, day);
    db.read(regularSt.sql, regularSt.params, [&](const db::Cursor &r) { regular.insert(r.str(0)); });
    QSet<QString> out;
    if (!holiday)
        out = regular;
    const Statement rosterSt = RosteredStaffStatement(deptCode, day);
    db.read(rosterSt.sql, rosterSt.params, [&](const db::Cursor &r) {
        const QString no = r.str(0);
        // A regular worker's roster row is ignored, so on a holiday it does not bring that worker
        // back into the result.
        if (!regular.contains(no))
            out.insert(no);
    });
    return out;
}

Statement PunchesStatement(const QString &jobNo, const QDate &day)
{
    // The subquery yields one row per clock, so the join cannot multiply punches. The time range
    // is half open: midnight belongs to the day it starts.
    return {QStringLiteral("SELECT P.时间, P.考勤机编号, S.安装地点 FROM 考勤机数据 P"
                           " LEFT JOIN (SELECT 考勤机编号, MIN(COALESCE(安装地点, '')) AS 安装地点"
                           " FROM 考勤机对应部门设置 WHERE 终止日期 IS NULL GROUP BY 考勤机编号) S"
                           " ON S.考勤机编号 = P.考勤机编号"
                           " WHERE P.CodeNo = ? AND P.时间 >= ? AND P.时间 < ? ORDER BY P.时间"),
            {jobNo, day, day.addDays(1)}};
}

QList<Punch> PunchesOfDay(const db::Db &db, const QString &jobNo, const QDate &day)
{
    QList<Punch> out;
    QSet<QString> seen;
    const Statement st = PunchesStatement(jobNo, day);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        Punch p;
        p.time = r.dateTime(0).toString(QStringLiteral("HH:mm"));
        p.clockNo = r.str(1);
        p.location = r.str(2);
        // Punches at 08:00:05 and 08:00:40 on one clock share a key and give one entry; the same
        // minute on two clocks gives two.
        const QString key = p.time + QLatin1Char('|') + p.clockNo;
        if (seen.contains(key))
            return;
        seen.insert(key);
        out.append(p);
    });
    return out;
}

// With the default rounding mode 36 twips give 2 (from 1.5) and 60 also give 2 (from 2.5).
int HourWidthOf(int axisTwips) { return int(std::nearbyint(axisTwips / 24.0)); }

QString StaffCellText(const StaffMember &m) { return m.jobNo + QStringLiteral("\r\n\r\n") + m.name; }

} // namespace attendance

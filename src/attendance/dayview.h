// The day attendance view's reads: the personnel right of the session, the
// department's staff of a month, who of them is scheduled on a date, and one
// employee's punches of a day. Read only.
#pragma once

#include "attendance/attendance_statement.h"
#include "common/db.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

namespace attendance {

// The personnel right (专项审核权限表, 类型 人事) of a department and post:
// 0 none, 1 the department holds it for every post, 2 the post holds it.
int PersonnelRightLevel(const db::Db &db, const QString &deptNo, const QString &postNo);

struct StaffMember {
    QString jobNo;
    QString name;
};
// Every post assignment of a post of the department that began in or before
// the month of `day` and had not ended before it, one per assignment (an
// employee on two such posts is listed twice), by job number.
Statement DepartmentStaffStatement(const QString &deptCode, const QDate &day);
QList<StaffMember> DepartmentStaff(const db::Db &db, const QString &deptCode, const QDate &day);

// The staff of the department scheduled on `day`: regular day-shift workers
// (a 常日班 = 1 setting from the month on) unless the day is a holiday, and
// other staff with a working roster row (休假 = 0, both times set).
Statement HolidayStatement(const QDate &day);
Statement RegularStaffStatement(const QString &deptCode, const QDate &day);
Statement RosteredStaffStatement(const QString &deptCode, const QDate &day);
QSet<QString> ScheduledStaff(const db::Db &db, const QString &deptCode, const QDate &day);

// One punch of a day, once per minute and clock.
struct Punch {
    QString time;     // "HH:MM"
    QString clockNo;  // 考勤机编号 ("" when NULL)
    QString location; // 安装地点 of the clock's current installation ("" when none)
};
// The employee's punches of `day` in time order. A clock with no current
// installation gives an empty place; with several, the first place by name.
Statement PunchesStatement(const QString &jobNo, const QDate &day);
QList<Punch> PunchesOfDay(const db::Db &db, const QString &jobNo, const QDate &day);

// Whole twips per hour of an axis: axis / 24, halves to the even number.
int HourWidthOf(int axisTwips);

// The employee cell text: job number, an empty line, the name.
QString StaffCellText(const StaffMember &m);

} // namespace attendance

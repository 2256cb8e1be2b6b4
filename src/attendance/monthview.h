// The month attendance grid's reads: one row per post holding of a
// department in a month with the plan of each day (regular day shift by the
// holiday calendar, or the roster), the days with punches, the attendance
// items, the regular hours and the shifts. Read only.
#pragma once

#include "attendance/attendance_statement.h"
#include "common/db.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

namespace attendance {

// What a day cell shows of the plan.
enum class PlanState { Unknown, DayShift, NightShift, Rest };
// The column marks: a working day, a weekend rest day, another holiday.
enum DayKind { WorkingDay = 0, WeekendDay = 1, OtherHoliday = 2 };

struct MonthRow {
    QString jobNo;
    QString name;
    QString postName;
    QString postCategoryName;
    bool regular = false;            // a regular day-shift worker this month
    QVector<PlanState> plan;         // index d = day d (index 0 unused)
    QStringList dayTimes;            // index d: start CR LF end, "" when no working plan
    QStringList shiftCodes;          // index d: the roster's shift code
    QSet<int> punchDays;             // days with at least one punch
};

struct MonthGrid {
    int days = 0;
    QVector<int> dayKinds; // index d = day d: DayKind
    QList<MonthRow> rows;
};

// The regular day shift's hours "HH:MM" (09:00 and 17:00 when unset).
struct RegularHours {
    QString start = QStringLiteral("09:00");
    QString end = QStringLiteral("17:00");
};
RegularHours ReadRegularHours(const db::Db &db);

// The holiday kinds of a month's days (rows naming a day the month lacks are
// left out).
Statement DayKindsStatement(int year, int month);
QVector<int> MonthDayKinds(const db::Db &db, int year, int month);

// The grid of a department and month. Rows by job number (shorter first), or
// by post category name, post name and job number. Its statements: the post
// holdings, the roster and the days with punches (after the day kinds).
Statement MonthStaffStatement(const QString &deptCode, int year, int month, bool byPostCategory);
Statement MonthRosterStatement(const QString &deptCode, int year, int month);
Statement MonthPunchDaysStatement(const db::Db &db, const QString &deptCode, int year, int month);
MonthGrid BuildMonthGrid(const db::Db &db, const QString &deptCode, int year, int month, bool byPostCategory,
                         const RegularHours &hours);

// ("00", "正常"), ("99", "签发调休单"), ("DD", "调休单冲抵"), ("YB", "是否夜班"),
// then the items of 考勤项目 with their category, by category and item code.
QList<std::pair<QString, QString>> ReadAttendanceItems(const db::Db &db);

struct Shift {
    QString code, name, start, end;
    qint64 colour = 12779458;
};
// The shifts in use (终止日期 NULL); a NULL or negative colour is 12779458.
QList<Shift> ReadShifts(const db::Db &db);
// The colour of a shift code, 12779458 (RGB 194, 255, 194) when unknown.
qint64 ShiftColour(const QList<Shift> &shifts, const QString &code);

} // namespace attendance

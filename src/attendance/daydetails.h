// The month view's day details: the matching result of an employee's day
// with its attendance items, the punches of the one or two dates a day's
// shift covers, and the punches of every day of a month. Read only.
#pragma once

#include "attendance/attendance_statement.h"
#include "common/db.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace attendance {

struct MatchedItem {
    QString name;     // the item's name, "" for a code not in the list
    QString quantity; // 数量 as stored
    QString note;     // 情况说明
};

struct DayMatching {
    bool found = false;
    QString actualStart = QStringLiteral("无"); // "YYYYMMDD HH:MM" or 无
    QString actualEnd = QStringLiteral("无");
    QString remarks; // 匹配情况
    QList<MatchedItem> items;
};

// The first matching result of the employee's day with its items, the item
// codes named through `items` (code, name).
Statement MatchingStatement(const QString &jobNo, const QDate &day);
Statement MatchedItemsStatement(qint64 matchingId);
DayMatching MatchingOfDay(const db::Db &db, const QString &jobNo, const QDate &day,
                          const QList<std::pair<QString, QString>> &items);

// The two dates ("YYYYMMDD") whose punches the day panel lists: the actual
// times' dates when matched, else the plan's, else the clicked day.
// `plannedStart` is the planned start or the "休息"/"未排班" word.
std::pair<QString, QString> PunchDays(const QString &actualStart, const QString &actualEnd,
                                      const QString &plannedStart, const QString &plannedEnd, const QString &clickedDay);

// The employee's punches on the two dates ("YYYYMMDD"), in time order, as
// "YYYY-MM-DD HH:MM". No statement when neither date is valid.
std::optional<Statement> PunchTimesStatement(const QString &jobNo, const QString &firstDay, const QString &secondDay);
QStringList PunchTimesOn(const db::Db &db, const QString &jobNo, const QString &firstDay, const QString &secondDay);

// The employee's punch times ("HH:MM") of each day of a month, in time order.
Statement MonthPunchesStatement(const QString &jobNo, int year, int month);
QHash<int, QStringList> MonthPunchTimes(const db::Db &db, const QString &jobNo, int year, int month);

} // namespace attendance

#include "daydetails.h"

namespace attendance {

namespace {

QString stamp(const QDateTime &t) { return t.isValid() ? t.toString(QStringLiteral("yyyyMMdd HH:mm")) : QStringLiteral("无"); }

QDate dayOf(const QString &yyyymmdd) { return QDate::fromString(yyyymmdd.trimmed().left(8), QStringLiteral("yyyyMMdd")); }

} // namespace

DayMatching MatchingOfDay(const db::Db &db, const QString &jobNo, const QDate &day,
                          const QList<std::pair<QString, QString>> &items)
{
    DayMatching m;
    const auto r = db.queryOne(QStringLiteral("SELECT id, 实际上班, 实际下班, 匹配情况 FROM 考勤机数据匹配信息"
                                              " WHERE 工号 = ? AND 考勤日期 >= ? AND 考勤日期 < ? ORDER BY id"),
                               {jobNo, day, day.addDays(1)});
    if (!r)
        return m;
    m.found = true;
    m.actualStart = stamp(r->dateTime(QStringLiteral("实际上班")));
    m.actualEnd = stamp(r->dateTime(QStringLiteral("实际下班")));
    m.remarks = r->str(QStringLiteral("匹配情况"));
    db.forEach(QStringLiteral("SELECT 考勤项目代号, 数量, 情况说明 FROM 考勤机数据匹配信息详细 WHERE 匹配ID = ?"),
               {r->toLong(QStringLiteral("id"))}, [&](const db::Row &d) {
                   MatchedItem item;
                   const QString code = d.str(QStringLiteral("考勤项目代号"));
                   for (const auto &[c, name] : items)
                       if (c == code) {
                           item.name = name;
                           break;
                       }
                   item.quantity = d.str(QStringLiteral("数量"));
                   item.note = d.str(QStringLiteral("情况说明"));
                   m.items.append(item);
               });
    return m;
}

std::pair<QString, QString> PunchDays(const QString &actualStart, const QString &actualEnd,
                                      const QString &plannedStart, const QString &plannedEnd, const QString &clickedDay)
{
    const QString none = QStringLiteral("无");
    QString first, second;
    if (actualStart != none)
        first = actualStart.left(8);
    else if (plannedStart == QStringLiteral("未排班") || plannedStart == QStringLiteral("休息") || plannedStart.isEmpty())
        first = clickedDay;
    else
        first = plannedStart.left(8);
    if (actualEnd != none)
        second = actualEnd.left(8);
    else if (plannedEnd.isEmpty())
        second = clickedDay;
    else
        second = plannedEnd.left(8);
    return {first.trimmed(), second.trimmed()};
}

QStringList PunchTimesOn(const db::Db &db, const QString &jobNo, const QString &firstDay, const QString &secondDay)
{
    QStringList out;
    const QDate a = dayOf(firstDay), b = dayOf(secondDay);
    if (!a.isValid() && !b.isValid())
        return out;
    const QDate x = a.isValid() ? a : b, y = b.isValid() ? b : a;
    db.forEach(QStringLiteral("SELECT 时间 FROM 考勤机数据 WHERE CodeNo = ?"
                              " AND ((时间 >= ? AND 时间 < ?) OR (时间 >= ? AND 时间 < ?)) ORDER BY 时间"),
               {jobNo, x, x.addDays(1), y, y.addDays(1)}, [&](const db::Row &r) {
                   out.append(r.dateTime(QStringLiteral("时间")).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
               });
    return out;
}

QHash<int, QStringList> MonthPunchTimes(const db::Db &db, const QString &jobNo, int year, int month)
{
    QHash<int, QStringList> out;
    const QDate first(year, month, 1);
    db.forEach(QStringLiteral("SELECT 时间 FROM 考勤机数据 WHERE CodeNo = ? AND 时间 >= ? AND 时间 < ? ORDER BY 时间"),
               {jobNo, first, first.addMonths(1)}, [&](const db::Row &r) {
                   const QDateTime t = r.dateTime(QStringLiteral("时间"));
                   out[t.date().day()].append(t.toString(QStringLiteral("HH:mm")));
               });
    return out;
}

} // namespace attendance

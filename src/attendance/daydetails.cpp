/*
 * Reads an employee's matching result for a day with its items, and the raw punches of a day pair
 * or a whole month. MatchingOfDay returns the actual times as text made by stamp; PunchDays
 * accepts text in that form, falls back on the planned times and cuts out two days; PunchTimesOn
 * reads the punches of such a pair.
 */
#include "daydetails.h"

namespace attendance {

namespace {

// PunchDays compares against this exact "无" and takes the first eight characters as the day, so
// both must change together.
QString stamp(const QDateTime &t) { return t.isValid() ? t.toString(QStringLiteral("yyyyMMdd HH:mm")) : QStringLiteral("无"); }

// Text that holds no date, such as 休息, gives an invalid QDate, which PunchTimesStatement tests
// for.
QDate dayOf(const QString &yyyymmdd) { return QDate::fromString(yyyymmdd.trimmed().left(8), QStringLiteral("yyyyMMdd")); }

} // namespace

Statement MatchingStatement(const QString &jobNo, const QDate &day)
{
    // The half-open range also matches a 考勤日期 that carries a time of day; of several rows the
    // lowest id wins.
    return {QStringLiteral("SELECT id, 实际上班, 实际下班, 匹配情况 FROM 考勤机数据匹配信息"
                           " WHERE 工号 = ? AND 考勤日期 >= ? AND 考勤日期 < ? ORDER BY id LIMIT 1"),
            {jobNo, day, day.addDays(1)}};
}

Statement MatchedItemsStatement(qint64 matchingId)
{
    return {QStringLiteral("SELECT 考勤项目代号, 数量, 情况说明 FROM 考勤机数据匹配信息详细 WHERE 匹配ID = ?"), {matchingId}};
}

DayMatching MatchingOfDay(const db::Db &db, const QString &jobNo, const QDate &day,
                          const QList<std::pair<QString, QString>> &items)
{
    DayMatching m;
    qint64 id = 0;
    const Statement st = MatchingStatement(jobNo, day);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        m.found = true;
        id = r.toLong(0);
        m.actualStart = stamp(r.dateTime(1));
        m.actualEnd = stamp(r.dateTime(2));
        m.remarks = r.str(3);
    });
    if (!m.found)
        return m;
    const Statement itemsSt = MatchedItemsStatement(id);
    db.read(itemsSt.sql, itemsSt.params, [&](const db::Cursor &d) {
        MatchedItem item;
        const QString code = d.str(0);
        // An item whose code is not in the list is still appended with its quantity and note, only
        // without a name being set.
        for (const auto &[c, name] : items)
            if (c == code) {
                item.name = name;
                break;
            }
        item.quantity = d.str(1);
        item.note = d.str(2);
        m.items.append(item);
    });
    return m;
}

std::pair<QString, QString> PunchDays(const QString &actualStart, const QString &actualEnd,
                                      const QString &plannedStart, const QString &plannedEnd, const QString &clickedDay)
{
    const QString none = QStringLiteral("无");
    QString first, second;
    // For a night shift with actualStart "20240305 19:55", actualEnd "无" and plannedEnd "20240306
    // 08:00", the result is 20240305 and 20240306.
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

std::optional<Statement> PunchTimesStatement(const QString &jobNo, const QString &firstDay, const QString &secondDay)
{
    const QDate a = dayOf(firstDay), b = dayOf(secondDay);
    if (!a.isValid() && !b.isValid())
        return std::nullopt;
    // One readable day stands in for the other. Both ranges are then equal, yet OR returns each
    // punch row once.
    const QDate x = a.isValid() ? a : b, y = b.isValid() ? b : a;
    return Statement{QStringLiteral("SELECT 时间 FROM 考勤机数据 WHERE CodeNo = ?"
                                    " AND ((时间 >= ? AND 时间 < ?) OR (时间 >= ? AND 时间 < ?)) ORDER BY 时间"),
                     {jobNo, x, x.addDays(1), y, y.addDays(1)}};
}

QStringList PunchTimesOn(const db::Db &db, const QString &jobNo, const QString &firstDay, const QString &secondDay)
{
    QStringList out;
    const auto st = PunchTimesStatement(jobNo, firstDay, secondDay);
    if (!st)
        return out;
    db.read(st->sql, st->params,
            [&](const db::Cursor &r) { out.append(r.dateTime(0).toString(QStringLiteral("yyyy-MM-dd HH:mm"))); });
    return out;
}

Statement MonthPunchesStatement(const QString &jobNo, int year, int month)
{
    // Adding a month rolls December over into January of the next year.
    const QDate first(year, month, 1);
    return {QStringLiteral("SELECT 时间 FROM 考勤机数据 WHERE CodeNo = ? AND 时间 >= ? AND 时间 < ? ORDER BY 时间"),
            {jobNo, first, first.addMonths(1)}};
}

QHash<int, QStringList> MonthPunchTimes(const db::Db &db, const QString &jobNo, int year, int month)
{
    QHash<int, QStringList> out;
    const Statement st = MonthPunchesStatement(jobNo, year, month);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        const QDateTime t = r.dateTime(0);
        // Days without punches get no key; the query's order keeps each day's times ascending.
        out[t.date().day()].append(t.toString(QStringLiteral("HH:mm")));
    });
    return out;
}

} // namespace attendance

/*
 * Reads, checks and writes one user's planner entries, and works out the calendar layout around
 * them. An entry's times and kind travel as a three-line text cell: ComposeTimeCell or
 * TimeCellText writes it, and ParseTimeCell splits it again for checking and saving. SaveEntry
 * runs CheckEntry before it touches the database, and changes and deletions match on both the
 * entry's ID and the employee number. No state is held between calls.
 */
#include "planner.h"

#include <QStringList>

namespace attendance {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// "HH:MM" with both halves present and in range.
bool isTime(const QString &t)
{
    // Exactly two parts are required, so "08:30:00" fails, while "8:5" passes because the digits
    // are not counted.
    const QStringList parts = t.split(QLatin1Char(':'));
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
        return false;
    bool okH = false, okM = false;
    const int h = parts[0].toInt(&okH);
    const int m = parts[1].toInt(&okM);
    return okH && okM && h >= 0 && h <= 23 && m >= 0 && m <= 59;
}

} // namespace

QString Greeting(int hour)
{
    // The limits are tested in rising order, so each test relies on the earlier ones having
    // failed.
    if (hour <= 10)
        return QStringLiteral("早上好 ");
    if (hour <= 13)
        return QStringLiteral("中午好 ");
    if (hour <= 17)
        return QStringLiteral("下午好 ");
    return QStringLiteral("晚上好 ");
}

Statement DayEntriesStatement(const QString &employeeNo, const QDate &day, bool outOfOffice)
{
    // The half-open date range also finds rows whose 日期 carries a time of day. ID settles the
    // order of entries with equal start times.
    return {QStringLiteral("SELECT ID, 开始时间, 结束时间, 事由, 标志 FROM 留言板"
                           " WHERE 工号 = ? AND 留言 = ? AND 日期 >= ? AND 日期 < ? ORDER BY 开始时间, ID"),
            {employeeNo, outOfOffice ? 1 : 0, day, day.addDays(1)}};
}

QList<PlannerEntry> DayEntries(const db::Db &db, const QString &employeeNo, const QDate &day, bool outOfOffice)
{
    QList<PlannerEntry> out;
    const Statement st = DayEntriesStatement(employeeNo, day, outOfOffice);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        PlannerEntry e;
        e.id = r.toLong(0);
        e.start = r.str(1);
        e.end = r.str(2);
        e.text = r.str(3);
        // A NULL flag is not zero, so such an entry reads as 一般安排 or 请假.
        e.flagZero = !r.isNull(4) && r.toInt(4) == 0;
        out.append(e);
    });
    return out;
}

QString KindText(bool outOfOffice, bool flagZero)
{
    if (outOfOffice)
        return flagZero ? QStringLiteral("公出") : QStringLiteral("请假");
    return flagZero ? QStringLiteral("重要安排") : QStringLiteral("一般安排");
}

QString TimeCellText(const PlannerEntry &e, bool outOfOffice)
{
    return e.start + kCrLf + e.end + kCrLf + KindText(outOfOffice, e.flagZero);
}

int FlagOfKind(const QString &kind)
{
    // Reverses KindText. Any other text, an empty kind line included, gives 1.
    return kind == QStringLiteral("重要安排") || kind == QStringLiteral("公出") ? 0 : 1;
}

QString SummaryText(int entries, int important)
{
    if (entries == 0)
        return QStringLiteral("今天安排：无");
    if (important > 0)
        return QStringLiteral("今天安排：共 %1 项 其中有 %2 项重要安排").arg(entries).arg(important);
    return QStringLiteral("今天安排：共 %1 项").arg(entries);
}

int DaysInMonth(int year, int month) { return QDate(year, month, 1).daysInMonth(); }

int FirstCellOfMonth(int year, int month)
{
    // Qt numbers Monday 1 to Sunday 7, and the remainder turns Sunday into 0. 1 March 2024 is a
    // Friday, so it goes in cell 5.
    return QDate(year, month, 1).dayOfWeek() % 7; // Sunday first
}

QList<int> MonthCells(int year, int month)
{
    QList<int> cells(42, 0);
    const int first = FirstCellOfMonth(year, month);
    const int days = DaysInMonth(year, month);
    // The highest index possible is 6 + 31 - 1 = 36, so 42 cells hold every month.
    for (int d = 1; d <= days; ++d)
        cells[first + d - 1] = d;
    return cells;
}

// Day 31 carried into February 2024 becomes 29.
int KeptTitleDay(int day, int year, int month) { return qBound(1, day, DaysInMonth(year, month)); }

TimeCell ParseTimeCell(const QString &cell)
{
    QString normalised = cell;
    // Both line endings are accepted. Missing lines come back as empty strings from value(), so a
    // short cell needs no special case.
    normalised.replace(kCrLf, QStringLiteral("\n"));
    const QStringList lines = normalised.split(QLatin1Char('\n'));
    TimeCell t;
    t.start = lines.value(0);
    t.end = lines.value(1);
    t.kind = lines.value(2);
    return t;
}

QString TwoDigits(const QString &box)
{
    if (box.isEmpty())
        return box;
    bool ok = false;
    const int n = box.toInt(&ok);
    // "8" becomes "08" and "123" stays as it is, since 2 is a minimum width. Text that is not a
    // number is returned unchanged for CheckEntry to refuse.
    return ok ? QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) : box;
}

QString ComposeTimeCell(const QString &startHour, const QString &startMinute, const QString &endHour,
                        const QString &endMinute, const QString &kind)
{
    const QString sh = TwoDigits(startHour), sm = TwoDigits(startMinute);
    const QString eh = TwoDigits(endHour), em = TwoDigits(endMinute);
    // The boxes are compared as typed: 8 and 08 differ.
    const bool same = startHour == endHour && startMinute == endMinute;
    // Boxes 8, 00 and 8, 00 give an empty end line; 8, 00 and 08, 00 give "08:00" on both lines.
    const QString end = same ? QString() : eh + QLatin1Char(':') + em;
    return sh + QLatin1Char(':') + sm + kCrLf + end + kCrLf + kind;
}

QString CheckEntry(const QString &timeCell, const QString &content)
{
    if (timeCell.trimmed().isEmpty())
        return QString::fromUtf8(NoTimeText);
    const TimeCell t = ParseTimeCell(timeCell);
    // The start is required, but an empty end is allowed and means an entry with a start only.
    if (!isTime(t.start) || (!t.end.isEmpty() && !isTime(t.end)))
        return QString::fromUtf8(NoTimeText);
    // Compared as text, which follows clock order for the two-digit times ComposeTimeCell writes.
    // Equal times pass.
    if (!t.end.isEmpty() && t.end < t.start)
        return QString::fromUtf8(TimesReversedText);
    if (content.isEmpty())
        return QString::fromUtf8(NoContentText);
    return QString();
}

SaveEntryResult SaveEntry(const db::Db &db, const QString &employeeNo, std::optional<qint64> id, const QDate &day,
                          bool outOfOffice, const QString &timeCell, const QString &content)
{
    SaveEntryResult r;
    r.refusal = CheckEntry(timeCell, content);
    if (!r.refusal.isEmpty())
        return r;
    const TimeCell t = ParseTimeCell(timeCell);
    // An empty end is passed as a null QVariant instead of an empty string.
    const QVariant end = t.end.isEmpty() ? QVariant() : QVariant(t.end);
    const int flag = FlagOfKind(t.kind);
    if (!id) {
        r.id = db.insert(QStringLiteral("INSERT INTO 留言板 (工号, 日期, 开始时间, 结束时间, 标志, 事由, 留言)"
                                        " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         {employeeNo, day, t.start, end, flag, content, outOfOffice ? 1 : 0});
        r.done = true;
        return r;
    }
    // `day` and `outOfOffice` play no part in an update. The employee number in the condition
    // keeps an ID belonging to someone else from matching.
    const int n = db.exec(QStringLiteral("UPDATE 留言板 SET 开始时间 = ?, 结束时间 = ?, 标志 = ?, 事由 = ?"
                                         " WHERE ID = ? AND 工号 = ?"),
                          {t.start, end, flag, content, *id, employeeNo});
    // No matching row means the entry is gone or belongs to another user; the caller gets the
    // refusal text, and done stays false.
    if (n != 1) {
        r.refusal = QString::fromUtf8(EntryGoneText);
        return r;
    }
    r.done = true;
    r.id = *id;
    return r;
}

bool DeleteEntry(const db::Db &db, const QString &employeeNo, qint64 id)
{
    // The employee number restricts the deletion to the user's own entry; another user's ID
    // removes nothing and gives false.
    return db.exec(QStringLiteral("DELETE FROM 留言板 WHERE ID = ? AND 工号 = ?"), {id, employeeNo}) == 1;
}

} // namespace attendance

/*
 * Measures how long documents spend in routing: a list of approval documents sent within a span of
 * days by the chosen departments, and the step by step detail of one document.
 * RoutingStatisticsSql writes the statement and RoutingStatisticsParams must fill its ? marks in
 * the same order; ForEachRoutingStatistic runs the two together, reading columns by position, and
 * RoutingStatistics collects what it hands out. RoutingDetail stands apart: it finds a document by
 * number, then walks its routing rows, counting days from one reply to the next.
 */
#include "statistics.h"

#include "common/dialect.h"
#include "common/lookups.h"

namespace documents::archive {

namespace {
QString dateTimeText(const QDateTime &dt) { return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString(); }

// Calendar days crossed from one moment to another (negative when earlier).
int daysCrossed(const QDateTime &from, const QDateTime &to) { return int(from.date().daysTo(to.date())); }
} // namespace

// An empty result means the choice is accepted. Departments are checked first, and a span of one
// day, with both dates equal, passes.
QString StatisticsRefusal(const QStringList &deptCodes, const QDate &from, const QDate &to)
{
    if (deptCodes.isEmpty())
        return QStringLiteral("请选择部门！");
    if (from > to)
        return QStringLiteral("请选择正确的日期时段！");
    return QString();
}

QString StatisticsSheetName(const QDate &from, const QDate &to)
{
    return QStringLiteral("发送日期：") + from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("至") +
           to.toString(QStringLiteral("yyyy-MM-dd"));
}

QString DateTimeText(const QVariant &stored)
{
    if (stored.isNull())
        return QString();
    // Text already in the wanted form is cut to 19 characters without being parsed: 2024-03-15
    // 08:30:00.123 becomes 2024-03-15 08:30:00. Other text, such as one with a T between date and
    // time, goes through db::toDateTime below.
    if (stored.typeId() == QMetaType::QString) {
        // SQLite's own form, with or without milliseconds.
        const QString t = stored.toString();
        const auto digitsAt = [&](std::initializer_list<int> at) {
            for (int i : at)
                if (!t[i].isDigit())
                    return false;
            return true;
        };
        // The length must be tested first: && stops there, so no index beyond the end of a shorter
        // text is read.
        if ((t.size() == 19 || (t.size() == 23 && t[19] == u'.')) && t[4] == u'-' && t[7] == u'-' && t[10] == u' ' &&
            t[13] == u':' && t[16] == u':' && digitsAt({0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}))
            return t.left(19);
    }
    return dateTimeText(db::toDateTime(stored));
}

QString RoutingStatisticsSql(db::Engine e, int deptCount, bool finished)
{
    // The documents of the period, each with its latest routing row found
    // through its own rows (an index lookup per document), so the run grows
    // with the documents listed, not with every routing row stored.
    const QString latest = QStringLiteral("(SELECT MAX(m.UniqueID) FROM XZ文件流转情况 m WHERE m.文件ID = r.UniqueID)");
    // The ? marks written here stand for the departments, the start and the end, the order in
    // which RoutingStatisticsParams fills them.
    const QString period = QStringLiteral("r.部门 IN (") + common::Placeholders(deptCount) +
                           QStringLiteral(") AND r.审批文件 = 1 AND r.发送日期 >= ? AND r.发送日期 < ? AND r.结束日期 IS ") +
                           (finished ? QStringLiteral("NOT NULL") : QStringLiteral("NULL"));
    // The two times come as text: the list shows them so, and no date-time
    // is made per row.
    const QString columns = QStringLiteral("SELECT r.编号, r.文件标题, ") +
                            db::sql::dateText(e, QStringLiteral("r.发送日期"), db::sql::DateStyle::DateTime120) +
                            QStringLiteral(", d.职能部门名称, s.姓名, h.姓名, ") +
                            db::sql::dateText(e, QStringLiteral("f.回复日期"), db::sql::DateStyle::DateTime120) +
                            QStringLiteral(", ") + db::sql::daysBetween(e, QStringLiteral("r.发送日期"), QStringLiteral("f.回复日期")) +
                            QStringLiteral(", ") + db::sql::daysBetween(e, QStringLiteral("r.发送日期"), db::sql::serverNow(e));
    // h is the employee 岗位信息new names for the post of the latest row, not whoever answered it.
    // That join is inner, so a document whose post names no known employee is not listed, while
    // one with an unknown drafter stays, with a NULL name.
    const QString rest = QStringLiteral(" JOIN 岗位信息new p ON p.岗位代号 = f.岗位"
                                        " JOIN 员工档案 h ON h.工号 = p.工号"
                                        " JOIN 职能部门new d ON d.职能部门编号 = r.部门"
                                        " LEFT JOIN 员工档案 s ON s.工号 = r.拟稿人");
    const QString order = QStringLiteral(" ORDER BY r.发送日期, r.UniqueID");
    // Both forms share columns, rest and order, so the PostgreSQL one names its WITH part r and
    // selects in it each column of r that the shared text uses. A further r column in that text
    // must be added to this SELECT as well.
    if (e == db::Engine::SQLite)
        // SQLite walks the period's documents through their date index, in
        // the list's order (the date, then the row), looking each one's
        // latest row up as it goes: no sort of the rows found.
        return columns + QStringLiteral(" FROM XZ文件记录 r JOIN XZ文件流转情况 f ON f.UniqueID = ") + latest + rest +
               QStringLiteral(" WHERE ") + period + order;
    // PostgreSQL takes the documents apart first (MATERIALIZED), so that it
    // never folds the lookup into a join over the whole routing table.
    return QStringLiteral("WITH r AS MATERIALIZED (SELECT r.UniqueID, r.编号, r.文件标题, r.发送日期, r.部门, r.拟稿人, ") +
           latest + QStringLiteral(" AS 最后ID FROM XZ文件记录 r WHERE ") + period + QStringLiteral(") ") + columns +
           QStringLiteral(" FROM r JOIN XZ文件流转情况 f ON f.UniqueID = r.最后ID") + rest + order;
}

// The last day counts in full: 2024-03-01 to 2024-03-31 becomes 03-01 00:00 up to, not including,
// 04-01 00:00. The number of codes must equal the deptCount given to RoutingStatisticsSql.
db::Params RoutingStatisticsParams(const QStringList &deptCodes, const QDate &from, const QDate &to)
{
    db::Params params;
    for (const QString &c : deptCodes)
        params << c;
    params << QDateTime(from, QTime(0, 0)) << QDateTime(to.addDays(1), QTime(0, 0));
    return params;
}

void ForEachRoutingStatistic(const db::Db &db, const QStringList &deptCodes, const QDate &from, const QDate &to,
                             bool finished, const std::function<void(const StatisticsRow &)> &fn)
{
    if (deptCodes.isEmpty())
        return;
    const auto text = [](const db::Cursor &r, int i) { return r.str(i); };
    // NULL stays empty instead of becoming 0, since 0 is a real count of days.
    const auto days = [](const db::Cursor &r, int i) -> std::optional<int> {
        const QVariant v = r.value(i);
        if (v.isNull())
            return std::nullopt;
        return int(v.toLongLong());
    };
    // One row object is filled again for each record, so fn must copy what it keeps, as
    // RoutingStatistics does by appending to its list.
    StatisticsRow s;
    db.read(RoutingStatisticsSql(db.engine(), deptCodes.size(), finished), RoutingStatisticsParams(deptCodes, from, to),
               [&](const db::Cursor &r) {
                   s.number = text(r, 0);
                   s.title = text(r, 1);
                   s.sent = DateTimeText(r.isNull(2) ? QVariant() : QVariant(r.str(2)));
                   s.department = text(r, 3);
                   s.sender = text(r, 4);
                   s.approver = text(r, 5);
                   s.replied = DateTimeText(r.isNull(6) ? QVariant() : QVariant(r.str(6)));
                   s.daysRouted = days(r, 7);
                   s.daysUntilNow = finished ? std::nullopt : days(r, 8);
                   fn(s);
               });
}

QList<StatisticsRow> RoutingStatistics(const db::Db &db, const QStringList &deptCodes, const QDate &from,
                                       const QDate &to, bool finished)
{
    QList<StatisticsRow> out;
    ForEachRoutingStatistic(db, deptCodes, from, to, finished, [&](const StatisticsRow &s) { out << s; });
    return out;
}

Detail RoutingDetail(const db::Db &db, const QString &number)
{
    Detail d;
    const auto head = db.queryOne(
        QStringLiteral("SELECT r.UniqueID, r.编号, r.文件标题, r.拟稿日期, r.发送日期, r.到期日期, dp.职能部门名称, p.岗位名称, e.姓名"
                       " FROM XZ文件记录 r"
                       " JOIN 职能部门new dp ON dp.职能部门编号 = r.部门"
                       " JOIN 岗位信息new p ON p.岗位代号 = r.岗位"
                       " LEFT JOIN 员工档案 e ON e.工号 = r.拟稿人"
                       " WHERE r.编号 = ? ORDER BY r.UniqueID"),
        {number.trimmed()});
    // An unknown number, or a record without its department or post, gives a Detail with no steps.
    if (!head)
        return d;
    DetailHeader h;
    h.id = head->toLong(QStringLiteral("UniqueID"));
    h.number = head->str(QStringLiteral("编号"));
    h.title = head->str(QStringLiteral("文件标题"));
    h.drafter = head->str(QStringLiteral("姓名"));
    h.draftDate = dateTimeText(head->dateTime(QStringLiteral("拟稿日期")));
    h.sent = head->dateTime(QStringLiteral("发送日期"));
    h.sendDate = dateTimeText(h.sent);
    h.department = head->str(QStringLiteral("职能部门名称"));
    h.post = head->str(QStringLiteral("岗位名称"));
    h.dueDate = dateTimeText(head->dateTime(QStringLiteral("到期日期")));
    d.header = h;

    const db::Engine e = db.engine();
    QDateTime previous = h.sent;
    bool havePrevious = h.sent.isValid();
    // The length of 顺序 as text sorts first, so −1, with two characters, comes after the steps 0 to
    // 9.
    db.forEach(QStringLiteral("SELECT f.回复日期, f.回复内容, f.顺序, f.附加顺序, dp.职能部门名称, p.岗位名称, e.姓名"
                              " FROM XZ文件流转情况 f"
                              " JOIN 职能部门new dp ON dp.职能部门编号 = f.部门"
                              " JOIN 岗位信息new p ON p.岗位代号 = f.岗位"
                              " LEFT JOIN 员工档案 e ON e.工号 = f.查阅人"
                              " WHERE f.文件ID = ? ORDER BY length(") +
                   db::sql::asText(e, QStringLiteral("f.顺序")) +
                   QStringLiteral("), f.顺序, f.附加顺序, f.UniqueID"),
               {h.id}, [&](const db::Row &r) {
                   DetailStep s;
                   s.department = r.str(QStringLiteral("职能部门名称"));
                   s.post = r.str(QStringLiteral("岗位名称"));
                   s.approver = r.str(QStringLiteral("姓名"));
                   s.replied = r.dateTime(QStringLiteral("回复日期"));
                   s.reply = r.str(QStringLiteral("回复内容"));
                   s.step = r.toInt(QStringLiteral("顺序"));
                   // Calendar days, not spans of 24 hours: sent 03-01 23:50 and answered 03-02
                   // 00:10 gives 1. The first step counts from the sending.
                   if (s.replied.isValid() && havePrevious)
                       s.days = daysCrossed(previous, s.replied);
                   // An unanswered step breaks the chain: the step after it gets no day count even
                   // when answered, and counting resumes from that step's reply.
                   previous = s.replied;
                   havePrevious = s.replied.isValid();
                   d.steps << s;
               });
    return d;
}

} // namespace documents::archive

#include "statistics.h"

#include "common/dialect.h"
#include "common/lookups.h"

namespace documents::archive {

namespace {
QString dateTimeText(const QDateTime &dt) { return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString(); }

std::optional<int> optionalInt(const db::Row &r, const QString &column)
{
    if (r.isNull(column))
        return std::nullopt;
    return r.toInt(column);
}

// Calendar days crossed from one moment to another (negative when earlier).
int daysCrossed(const QDateTime &from, const QDateTime &to) { return int(from.date().daysTo(to.date())); }
} // namespace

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

QList<StatisticsRow> RoutingStatistics(const db::Db &db, const QStringList &deptCodes, const QDate &from,
                                       const QDate &to, bool finished)
{
    QList<StatisticsRow> out;
    if (deptCodes.isEmpty())
        return out;
    const db::Engine e = db.engine();
    const QString sql =
        QStringLiteral("SELECT r.编号, r.文件标题, r.发送日期, d.职能部门名称, s.姓名 AS 发送人, h.姓名 AS 审批人, f.回复日期, ") +
        db::sql::daysBetween(e, QStringLiteral("r.发送日期"), QStringLiteral("f.回复日期")) + QStringLiteral(" AS 已流转耗费天数, ") +
        db::sql::daysBetween(e, QStringLiteral("r.发送日期"), db::sql::serverNow(e)) + QStringLiteral(" AS 截止现在耗费天数") +
        QStringLiteral(" FROM XZ文件记录 r"
                       " JOIN (SELECT 文件ID, MAX(UniqueID) AS 最后ID FROM XZ文件流转情况 GROUP BY 文件ID) l ON l.文件ID = r.UniqueID"
                       " JOIN XZ文件流转情况 f ON f.UniqueID = l.最后ID"
                       " JOIN 岗位信息new p ON p.岗位代号 = f.岗位"
                       " JOIN 员工档案 h ON h.工号 = p.工号"
                       " JOIN 职能部门new d ON d.职能部门编号 = r.部门"
                       " LEFT JOIN 员工档案 s ON s.工号 = r.拟稿人"
                       " WHERE r.部门 IN (") +
        common::Placeholders(deptCodes.size()) +
        QStringLiteral(") AND r.审批文件 = 1 AND r.发送日期 >= ? AND r.发送日期 < ? AND r.结束日期 IS ") +
        (finished ? QStringLiteral("NOT NULL") : QStringLiteral("NULL")) + QStringLiteral(" ORDER BY r.发送日期, r.UniqueID");
    db::Params params;
    for (const QString &c : deptCodes)
        params << c;
    params << QDateTime(from, QTime(0, 0)) << QDateTime(to.addDays(1), QTime(0, 0));
    db.forEach(sql, params, [&](const db::Row &r) {
        StatisticsRow s;
        s.number = r.str(QStringLiteral("编号"));
        s.title = r.str(QStringLiteral("文件标题"));
        s.department = r.str(QStringLiteral("职能部门名称"));
        s.sender = r.str(QStringLiteral("发送人"));
        s.sent = r.dateTime(QStringLiteral("发送日期"));
        s.approver = r.str(QStringLiteral("审批人"));
        s.replied = r.dateTime(QStringLiteral("回复日期"));
        s.daysRouted = optionalInt(r, QStringLiteral("已流转耗费天数"));
        if (!finished)
            s.daysUntilNow = optionalInt(r, QStringLiteral("截止现在耗费天数"));
        out << s;
    });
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
                   if (s.replied.isValid() && havePrevious)
                       s.days = daysCrossed(previous, s.replied);
                   previous = s.replied;
                   havePrevious = s.replied.isValid();
                   d.steps << s;
               });
    return d;
}

} // namespace documents::archive

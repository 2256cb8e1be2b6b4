/*
 * Reads filed documents back in three ways: one document laid out for reading, the cabinet tree
 * with its listings by period, and a search by criteria. LoadViewedDocument queries the header,
 * the present post holders and the routing rows, then folds the last two into path text, replies
 * and state. Listings and search build only a WHERE clause with its parameters; listStatement adds
 * the shared SELECT and ORDER BY, and ReadCabinetRows reads the columns by position.
 * CabinetListStatement takes apart the node keys that CabinetTree makes, so the two must change
 * together.
 */
#include "archive.h"
#include "statistics.h"

#include "common/dialect.h"
#include "documents/routing/routing_engine.h"

#include <QHash>

namespace documents::archive {

namespace {

QString withoutLineBreaks(QString s) { return s.remove(QStringLiteral("\r\n")); }

const QString kNoDate = QStringLiteral("无");

} // namespace

QString ChineseDate(const QDateTime &dt) { return dt.isValid() ? dt.toString(QStringLiteral("yyyy年MM月dd日")) : QString(); }

QString UrgencyWord(int level)
{
    switch (level) {
    case 1: return QStringLiteral("紧急");
    case 2: return QStringLiteral("较紧急");
    case 3: return QStringLiteral("一般");
    default: return QString();
    }
}

ViewedDocument LoadViewedDocument(const db::Db &db, qint64 fileId)
{
    ViewedDocument v;
    // The joins to kind, type, drafter, department and post are inner, so a record lacking one of
    // them gives no head: found stays false and the header fields stay empty, while the routing
    // below is still read.
    const auto head = db.queryOne(
        QStringLiteral("SELECT r.编号, r.文件标题, r.模板类型, r.文件内容, r.拟稿日期, r.发送日期, r.紧急程度, r.到期日期,"
                       " k.文件名称, t.类型名称, e.姓名, d.职能部门名称, p.岗位名称"
                       " FROM XZ文件记录 r"
                       " JOIN XZ文件名称 k ON r.文件类型 = k.文件编号"
                       " JOIN XZ文件类型 t ON k.文件类型 = t.类型编号"
                       " JOIN 员工档案 e ON r.拟稿人 = e.工号"
                       " JOIN 职能部门new d ON r.部门 = d.职能部门编号"
                       " JOIN 岗位信息new p ON r.岗位 = p.岗位代号"
                       " WHERE r.UniqueID = ?"),
        {fileId});
    if (head) {
        v.found = true;
        v.titleLine = withoutLineBreaks(head->str(QStringLiteral("类型名称"))) + QStringLiteral("-") +
                      withoutLineBreaks(head->str(QStringLiteral("文件名称")));
        v.number = head->str(QStringLiteral("编号"));
        v.urgency = head->str(QStringLiteral("紧急程度"));
        v.title = head->str(QStringLiteral("文件标题"));
        v.drafter = head->str(QStringLiteral("姓名"));
        v.draftDate = ChineseDate(head->dateTime(QStringLiteral("拟稿日期")));
        v.sendDate = ChineseDate(head->dateTime(QStringLiteral("发送日期")));
        v.department = head->str(QStringLiteral("职能部门名称"));
        v.post = head->str(QStringLiteral("岗位名称"));
        // Only the due date has a word for a missing value; the draft and send dates pass through
        // ChineseDate, which turns an invalid date-time into an empty text.
        v.dueDate = head->isNull(QStringLiteral("到期日期")) ? kNoDate : ChineseDate(head->dateTime(QStringLiteral("到期日期")));
        v.htmlBody = routing::IsHtmlBody(head->str(QStringLiteral("模板类型")));
        v.body = routing::BodyText(head->bytes(QStringLiteral("文件内容")));
    }

    // The current holders of the posts the document reached.
    QHash<QString, QStringList> holders;
    // Read before the routing rows so that the loop below can look the names up by post code. A
    // name is added once per post, so two holders with the same name show as one.
    db.forEach(QStringLiteral("SELECT pe.岗位代号, e.姓名 FROM 岗位员工new pe JOIN 员工档案 e ON e.工号 = pe.员工代号"
                              " WHERE pe.离岗日期 IS NULL AND pe.岗位代号 IN"
                              " (SELECT 岗位 FROM XZ文件流转情况 WHERE 文件ID = ?)"
                              " ORDER BY pe.岗位代号, pe.员工代号"),
               {fileId}, [&](const db::Row &r) {
                   QStringList &names = holders[r.str(QStringLiteral("岗位代号"))];
                   const QString name = r.str(QStringLiteral("姓名"));
                   if (!names.contains(name))
                       names << name;
               });
    const db::Rows rows = db.query(
        QStringLiteral("SELECT r.UniqueID, r.岗位, r.顺序, r.是否查阅, r.回复日期, r.回复内容, d.职能部门名称, p.岗位名称"
                       " FROM XZ文件流转情况 r"
                       " LEFT JOIN 职能部门new d ON r.部门 = d.职能部门编号"
                       " LEFT JOIN 岗位信息new p ON r.岗位 = p.岗位代号"
                       " WHERE r.文件ID = ? ORDER BY r.顺序, r.UniqueID"),
        {fileId});
    v.flowType = QStringLiteral("流转类型");
    v.state = QStringLiteral("状态");
    if (!rows.isEmpty()) {
        // The seal step stands first in notices; the steps after it decide.
        const db::Row *decider = &rows.first();
        // The rows are sorted by 顺序, so this stops at the first step from 0 up. Steps −1, 1, 2
        // give 1 and so multi-level; −1, 0, 0 give 0 and so single-level. With negative steps
        // only, the first row decides, and its nonzero value means multi-level.
        for (const db::Row &r : rows)
            if (r.toInt(QStringLiteral("顺序")) >= 0) {
                decider = &r;
                break;
            }
        v.multiLevel = decider->toInt(QStringLiteral("顺序")) != 0;
        v.flowType = v.multiLevel ? QStringLiteral("多级流转") : QStringLiteral("单级流转");
        v.state = v.multiLevel ? QStringLiteral("流转结束") : QStringLiteral("处理结束");
    }
    for (const db::Row &r : rows) {
        const QString dept = r.str(QStringLiteral("职能部门名称"));
        const QString post = r.str(QStringLiteral("岗位名称"));
        const QString names = holders.value(r.str(QStringLiteral("岗位"))).join(QStringLiteral("、"));
        // Each multi-level line ends with a down arrow, so the last one points at the closing word
        // added after the loop.
        if (v.multiLevel)
            v.pathText += dept + QStringLiteral("-") + post + QStringLiteral("(") + names + QStringLiteral(")\r\n↓\r\n");
        else
            v.pathText += QStringLiteral("→") + dept + QStringLiteral("-") + post + QStringLiteral("(") + names + QStringLiteral(")\r\n");
        if (!r.isNull(QStringLiteral("回复日期"))) {
            ViewedReply reply;
            reply.routingId = r.toLong(QStringLiteral("UniqueID"));
            reply.item = dept + QStringLiteral("-") + post + QStringLiteral("  (") + names + QStringLiteral(")  \t") +
                         ChineseDate(r.dateTime(QStringLiteral("回复日期")));
            reply.reply = r.str(QStringLiteral("回复内容"));
            v.replies << reply;
        }
        // One row without a reply date, the −1 step included, keeps a multi-level document in
        // routing. In a single-level one only a stored 0 in 是否查阅 counts as open; NULL does not,
        // and the reply date is not asked.
        if (v.multiLevel) {
            if (r.isNull(QStringLiteral("回复日期")))
                v.state = QStringLiteral("流转中");
        } else if (!r.isNull(QStringLiteral("是否查阅")) && r.toInt(QStringLiteral("是否查阅")) == 0) {
            v.state = QStringLiteral("尚未全部查阅或回复");
        }
    }
    v.pathText += QStringLiteral("结束");
    return v;
}

QList<ViewedAttachment> ListAttachments(const db::Db &db, qint64 fileId)
{
    QList<ViewedAttachment> out;
    db.forEach(QStringLiteral("SELECT UniqueID, 附件标题 FROM XZ文件附件 WHERE 行政文件ID = ? ORDER BY UniqueID"), {fileId},
               [&](const db::Row &r) {
                   out << ViewedAttachment{r.toLong(QStringLiteral("UniqueID")),
                                           QStringLiteral("附件") + QString::number(out.size() + 1) + QStringLiteral(".") +
                                               r.str(QStringLiteral("附件标题"))};
               });
    return out;
}

QList<TreeNode> CabinetTree(const db::Db &db)
{
    QList<TreeNode> out{{QStringLiteral("K"), QStringLiteral("显示全部文件"), QString()}};
    // Kinds are grouped by type first, so that each type node can go into the list before its
    // children. Kinds whose type has no row in XZ文件类型 never reach the list, and a type without
    // kinds in force stands alone.
    QHash<QString, QList<TreeNode>> kinds;
    db.forEach(QStringLiteral("SELECT 文件编号, 文件名称, 文件类型 FROM XZ文件名称 WHERE 撤消日期 IS NULL ORDER BY ID"), {},
               [&](const db::Row &r) {
                   const QString type = r.str(QStringLiteral("文件类型"));
                   kinds[type] << TreeNode{QStringLiteral("$") + r.str(QStringLiteral("文件编号")),
                                           r.str(QStringLiteral("文件编号")) + QStringLiteral(" ") + r.str(QStringLiteral("文件名称")),
                                           QStringLiteral("L$") + type};
               });
    db.forEach(QStringLiteral("SELECT 类型编号, 类型名称 FROM XZ文件类型 ORDER BY 类型编号"), {}, [&](const db::Row &r) {
        const QString type = r.str(QStringLiteral("类型编号"));
        out << TreeNode{QStringLiteral("L$") + type, type + QStringLiteral(" ") + r.str(QStringLiteral("类型名称")), QString()};
        out << kinds.value(type);
    });
    return out;
}

Period PeriodOf(bool dayTicked, bool weekTicked)
{
    if (!dayTicked)
        return Period::Month;
    return weekTicked ? Period::Week : Period::Day;
}

// Each range leaves out its end, so a document sent exactly at midnight belongs to the day that
// begins then. For 2024-03-15, Month gives 03-01 to 04-01, Week 03-09 to 03-16 and Day 03-15 to
// 03-16.
std::pair<QDateTime, QDateTime> PeriodBounds(Period p, const QDate &date)
{
    const QTime midnight(0, 0);
    switch (p) {
    case Period::Month: {
        const QDate first(date.year(), date.month(), 1);
        return {QDateTime(first, midnight), QDateTime(first.addMonths(1), midnight)};
    }
    case Period::Week:
        return {QDateTime(date.addDays(-6), midnight), QDateTime(date.addDays(1), midnight)};
    case Period::Day:
        break;
    }
    return {QDateTime(date, midnight), QDateTime(date.addDays(1), midnight)};
}

namespace {

// ReadCabinetRows takes these columns by number (0 id, 3 send date, 4 kind, 5 drafter), so a
// change of order here must be made there too.
const QString kListSelect = QStringLiteral(
    "SELECT r.UniqueID, r.编号, r.文件标题, r.发送日期, k.文件名称, e.姓名"
    " FROM XZ文件记录 r"
    " JOIN XZ文件名称 k ON r.文件类型 = k.文件编号"
    " JOIN 员工档案 e ON r.拟稿人 = e.工号");
const QString kListOrder = QStringLiteral(" ORDER BY r.文件类型, r.文头, r.年, r.月, r.日, r.分隔符, r.流水号, r.UniqueID");

db::Statement listStatement(const QString &where, const db::Params &params)
{
    return {kListSelect + QStringLiteral(" WHERE ") + where + kListOrder, params};
}

QList<CabinetRow> readList(const db::Db &db, const db::Statement &st)
{
    QList<CabinetRow> out;
    ReadCabinetRows(db, st, [&](CabinetRow &&row) { out << std::move(row); });
    return out;
}

} // namespace

void ReadCabinetRows(const db::Db &db, const db::Statement &st, const std::function<void(CabinetRow &&)> &fn)
{
    // Column 5 comes before column 4 because CabinetRow holds the drafter ahead of the kind. A
    // NULL send date is passed as a null variant, which DateTimeText turns into an empty text.
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        // The send time's text as the engine hands it over, not a local
        // date-time made and written back for every row.
        fn(CabinetRow{r.toLong(0), r.str(1), r.str(2), r.str(5), r.str(4),
                      DateTimeText(r.isNull(3) ? QVariant() : QVariant(r.str(3)))});
    });
}

QList<CabinetRow> CabinetList(const db::Db &db, const QString &nodeKey, Period period, const QDate &date)
{
    return readList(db, CabinetListStatement(nodeKey, period, date));
}

db::Statement CabinetListStatement(const QString &nodeKey, Period period, const QDate &date)
{
    const auto [from, to] = PeriodBounds(period, date);
    QString where = QStringLiteral("r.是否作废 = 0 AND r.是否结束 = 1 AND r.发送日期 >= ? AND r.发送日期 < ?");
    db::Params params{from, to};
    // A key like "L$XZ" loses two characters and selects the kinds of type XZ; "$XZ01" loses one
    // and selects that kind. Other keys, such as K, add no condition. The node's value is appended
    // after the two bounds, as its ? comes third.
    if (nodeKey.startsWith(u'L')) {
        where += QStringLiteral(" AND r.文件类型 IN (SELECT 文件编号 FROM XZ文件名称 WHERE 文件类型 = ?)");
        params << nodeKey.mid(2);
    } else if (nodeKey.startsWith(u'$')) {
        where += QStringLiteral(" AND r.文件类型 = ?");
        params << nodeKey.mid(1);
    }
    return listStatement(where, params);
}

QString CountText(int n) { return QStringLiteral("文件数量：") + QString::number(n) + QStringLiteral(" 份"); }

QList<CabinetRow> CabinetSearch(const db::Db &db, const SearchCriteria &c)
{
    // Without this return an empty set of criteria would leave only the test on 是否作废 and list
    // every document not voided.
    if (!c.any() || c.findsNothing())
        return {};
    QStringList where;
    db::Params params;
    if (c.number) {
        // An empty box finds the documents whose number is empty (not NULL).
        QString number = c.number->trimmed();
        // A null QString can be bound as NULL, and = NULL is true for no row; the replacement is
        // empty but not null.
        if (number.isNull())
            number = QStringLiteral("");
        where << QStringLiteral("r.编号 = ?");
        params << number;
    }
    if (c.title) {
        where << db::sql::ilike(db.engine(), QStringLiteral("r.文件标题"), QStringLiteral("?"));
        params << QStringLiteral("%") + c.title->trimmed() + QStringLiteral("%");
    }
    if (c.drafter) {
        where << QStringLiteral("r.拟稿人 = ?");
        params << *c.drafter;
    }
    // A day is matched as a range, since the columns can carry a time: 2024-03-15 takes 03-15
    // 00:00 up to, not including, 03-16 00:00.
    for (const auto &[column, day] : {std::pair{QStringLiteral("r.拟稿日期"), c.draftDate}, std::pair{QStringLiteral("r.发送日期"), c.sendDate}}) {
        if (!day)
            continue;
        where << column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ?");
        params << QDateTime(*day, QTime(0, 0)) << QDateTime(day->addDays(1), QTime(0, 0));
    }
    if (c.department) {
        where << QStringLiteral("r.部门 = ?");
        params << *c.department;
    }
    where << QStringLiteral("r.是否作废 = 0");
    return readList(db, listStatement(where.join(QStringLiteral(" AND ")), params));
}

QList<Choice> SearchDepartments(const db::Db &db)
{
    QList<Choice> out;
    // Length first puts shorter codes ahead: 10, 11, 1001, where plain text order would give 10,
    // 1001, 11.
    db.forEach(QStringLiteral("SELECT 职能部门编号, 职能部门名称 FROM 职能部门new WHERE 终止日期 IS NULL"
                              " ORDER BY length(职能部门编号), 职能部门编号"),
               {}, [&](const db::Row &r) {
                   out << Choice{r.str(QStringLiteral("职能部门编号")),
                                 r.str(QStringLiteral("职能部门编号")) + QStringLiteral(" ") + r.str(QStringLiteral("职能部门名称"))};
               });
    return out;
}

QList<Choice> SearchStaff(const db::Db &db, const QString &deptNo)
{
    QList<Choice> out;
    // DISTINCT is needed because someone with two posts in the department is joined twice. The
    // length is a selected column because PostgreSQL lets a DISTINCT query sort only by what it
    // selects.
    db.forEach(QStringLiteral("SELECT DISTINCT e.工号, e.姓名, length(e.工号) AS len FROM 员工档案 e JOIN 岗位信息new p ON p.工号 = e.工号"
                              " WHERE e.离职日期 IS NULL AND p.职能部门代号 = ? ORDER BY len, e.工号, e.姓名"),
               {deptNo}, [&](const db::Row &r) {
                   out << Choice{r.str(QStringLiteral("工号")), r.str(QStringLiteral("工号")) + QStringLiteral(" ") + r.str(QStringLiteral("姓名"))};
               });
    return out;
}

} // namespace documents::archive

#include "desk_util.h"
#include "desk_lists.h"

#include "common/lookups.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace documents::desk {

namespace {


// "column IN (?,…)" over the posts, or a condition nothing meets when the
// user acts for no post.
QString postsIn(const QString &column, const QStringList &posts, QVariantList &values)
{
    if (posts.isEmpty())
        return QStringLiteral("1 = 0");
    for (const QString &p : posts)
        values << p;
    return column + QStringLiteral(" IN (") + common::Placeholders(int(posts.size())) + QLatin1Char(')');
}

// The columns of a result read by position. The positions are looked up on
// the first row of a statement: a read by name compares the name with every
// column, and the lists read some thirty columns of thousands of rows. A
// loader asks for the columns in the same order on every row, so the next
// position is tried first and the table of names is searched only when the
// order differs. The conversions are those of db::Row (NULL reads "" or 0).
class Columns {
public:
    void next(const db::Cursor &row)
    {
        m_row = &row;
        m_next = 0;
    }
    int at(const char *name)
    {
        // The same order as on the row before (a column asked for only on
        // some rows is stepped over).
        for (size_t k = m_next; k < m_order.size() && k <= m_next + 1; ++k) {
            if (m_order[k].first == name) {
                m_next = k + 1;
                return m_order[k].second;
            }
        }
        auto it = m_positions.constFind(name);
        int i;
        if (it == m_positions.cend()) {
            i = m_row->indexOf(QString::fromUtf8(name));
            m_positions.insert(name, i);
        } else {
            i = *it;
        }
        if (i < 0)
            throw std::out_of_range(name);
        if (m_next == m_order.size()) {
            m_order.emplace_back(name, i);
            ++m_next;
        }
        return i;
    }
    bool isNull(const char *name) { return m_row->isNull(at(name)); }
    // A text, one copy per distinct value of its column in the result: the
    // lists hold thousands of rows of the same few departments, posts,
    // kinds and names, and a copy of each per row is a small block to make
    // and, when the list is read again, to free; freeing a whole cabinet's
    // blocks cost more per row the longer the list. A column that keeps
    // taking new values (titles, numbers) is read as it is.
    QString str(const char *name)
    {
        const int i = at(name);
        QString t = m_row->str(i);
        if (t.isEmpty())
            return t;
        if (size_t(i) >= m_shared.size())
            m_shared.resize(size_t(i) + 1);
        SharedTexts &s = m_shared[size_t(i)];
        if (s.many)
            return t;
        if (auto it = s.values.constFind(t); it != s.values.cend())
            return *it;
        constexpr qsizetype kMostShared = 256;
        if (s.values.size() >= kMostShared) {
            s.many = true;
            s.values.clear();
            return t;
        }
        s.values.insert(t);
        return t;
    }
    qint64 toLong(const char *name) { return m_row->toLong(at(name)); }
    int toInt(const char *name) { return int(toLong(name)); }
    bool isSet(const char *name) { return m_row->flag(at(name)); }
    // "yyyy-MM-dd HH:mm:ss" of a date column, "" for NULL.
    QString dateText(const char *name)
    {
        const int i = at(name);
        if (m_row->isNull(i))
            return {};
        // A date's text is cut, not parsed: the lists format thousands of dates.
        QString t = m_row->str(i);
        if (isIsoDateTime(t)) {
            // Changed only where it differs: the text is shared with the
            // driver's row, and a change makes a copy.
            if (t.size() > 19)
                t.truncate(19);
            if (t.at(10) != QLatin1Char(' '))
                t[10] = QLatin1Char(' ');
            return t;
        }
        const QDateTime dt = m_row->dateTime(i);
        return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : t;
    }
    qint16 flag(const char *name) { return isSet(name) ? 1 : 0; }
    qint16 small(const char *name) { return qint16(qBound(-32768, toInt(name), 32767)); }
    qint16 attachments() { return toInt("FJSL") > 0 ? 1 : 0; }
    // 是否结束: any non-zero value means ended; NULL reads 0.
    qint16 ended() { return toInt("是否结束") != 0 ? -1 : 0; }
    // The kind's name, else its code, else "".
    QString kindName()
    {
        const QString name = str("文件名称");
        return name.isEmpty() ? str("文件类型") : name;
    }

private:
    static bool isIsoDateTime(const QString &t)
    {
        if (t.size() < 19)
            return false;
        for (int i = 0; i < 19; ++i) {
            const QChar c = t[i];
            const bool ok = i == 4 || i == 7 ? c == QLatin1Char('-')
                            : i == 10         ? (c == QLatin1Char('T') || c == QLatin1Char(' '))
                            : i == 13 || i == 16 ? c == QLatin1Char(':')
                                                 : (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
            if (!ok)
                return false;
        }
        // Only a local time (no zone after the seconds and their fraction).
        for (int i = 19; i < t.size(); ++i)
            if (!(t[i].isDigit() || t[i] == QLatin1Char('.')))
                return false;
        return true;
    }
    struct SharedTexts {
        QSet<QString> values;
        bool many = false; // too many values to share
    };
    const db::Cursor *m_row = nullptr;
    std::vector<SharedTexts> m_shared; // by column
    QHash<const char *, int> m_positions;
    std::vector<std::pair<const char *, int>> m_order; // the columns in the order asked for
    size_t m_next = 0;                                 // the next one expected on this row
};

// The reviewed list's own order, to the last column a record tells apart
// (ReviewedBefore is the same order on the records).
const char *const kReviewedOrder = "ORDER BY XZ文件流转情况.回复日期 DESC, XZ文件记录.UniqueID,"
                                   " COALESCE(XZ文件流转情况.附加顺序, 0), COALESCE(XZ文件流转情况.统一回复, 0)";

// Kind names, one row per code (a code listed twice would repeat documents).
const char *const kKinds = "(SELECT 文件编号, MIN(文件名称) AS 文件名称 FROM XZ文件名称 GROUP BY 文件编号) AS XZ文件名称";
// The attachment count (FJSL) of a listed document is read through the index
// by document: a grouped count of the whole attachment table would read
// every attachment at every refresh.

// The desk and notice statements share their columns and joins; `routing`
// is the routing table or a selection of its rows named after it.
QString deskSelect(const QString &routing = u("XZ文件流转情况"))
{
    return u("SELECT XZ文件记录.UniqueID, XZ文件记录.编号, XZ文件记录.关联文件ID, XZ文件记录.文件类型, XZ文件记录.文件标题,"
             " XZ文件记录.部门, XZ文件记录.岗位, XZ文件记录.拟稿人, XZ文件记录.拟稿日期, XZ文件记录.发送日期 AS 发件时间,"
             " XZ文件记录.到期日期, XZ文件记录.流转类型, XZ文件记录.是否通知, XZ文件记录.是否公告, XZ文件流转情况.是否查阅,"
             " XZ文件记录.模板类型, XZ文件记录.紧急程度, XZ文件记录.印章名称, XZ文件记录.审批文件, XZ文件记录.允许修改,"
             " XZ文件流转情况.送达时间, XZ文件流转情况.回复日期, XZ文件流转情况.附加顺序, XZ文件流转情况.顺序,"
             " XZ文件流转情况.是否主送, XZ文件流转情况.盖章环节, 岗位信息new.岗位名称 AS 发件岗位,"
             " 职能部门new.职能部门名称 AS 发件部门, 员工档案.姓名 AS 发件人, XZ文件流转情况.UniqueID AS 流转情况ID,"
             " XZ文件流转情况.回复内容, (SELECT COUNT(*) FROM XZ文件附件 WHERE XZ文件附件.行政文件ID = XZ文件记录.UniqueID) AS FJSL, XZ文件流转情况.统一回复"
             " FROM XZ文件记录 INNER JOIN ") + routing + u(" ON XZ文件记录.UniqueID = XZ文件流转情况.文件ID"
             " INNER JOIN 岗位信息new ON XZ文件记录.岗位 = 岗位信息new.岗位代号"
             " INNER JOIN 职能部门new ON XZ文件记录.部门 = 职能部门new.职能部门编号"
             " LEFT JOIN 员工档案 ON XZ文件记录.拟稿人 = 员工档案.工号");
}

DeskFileRecord deskRecord(Columns &c)
{
    DeskFileRecord d;
    d.UniqueID = qint32(c.toLong("UniqueID"));
    d.编号 = c.str("编号");
    d.部门 = c.str("部门");
    d.岗位 = c.str("岗位");
    d.文件标题 = c.str("文件标题");
    d.文件类型 = c.str("文件类型");
    d.模板类型 = c.str("模板类型");
    d.紧急程度 = c.str("紧急程度");
    d.印章名称 = c.str("印章名称");
    d.流转类型 = c.str("流转类型");
    d.拟稿人 = c.str("拟稿人");
    d.拟稿日期 = c.dateText("拟稿日期");
    d.发送日期 = c.dateText("发件时间");
    d.到期日期 = c.dateText("到期日期");
    d.关联文件ID = c.str("关联文件ID");
    d.发件人 = c.str("发件人");
    d.发件岗位 = c.str("发件岗位");
    d.发件部门 = c.str("发件部门");
    d.审批文件 = c.flag("审批文件");
    d.允许修改 = c.flag("允许修改");
    d.流转情况ID = qint32(c.toLong("流转情况ID"));
    d.顺序 = c.toInt("顺序");
    d.附加顺序 = c.small("附加顺序");
    d.盖章环节 = c.flag("盖章环节");
    d.是否主送 = c.flag("是否主送");
    d.是否查阅 = c.flag("是否查阅");
    d.送达时间 = c.dateText("送达时间");
    d.回复日期 = c.dateText("回复日期");
    d.回复内容 = c.str("回复内容");
    d.统一回复 = c.flag("统一回复");
    d.FJSL = c.attachments();
    return d;
}

// The fields the lists of answered documents (reviewed, look-back) share: the
// document with its sending department and the user's reply.
DeskFileRecord answeredRecord(Columns &c)
{
    DeskFileRecord d;
    d.UniqueID = qint32(c.toLong("UniqueID"));
    d.文件标题 = c.str("文件标题");
    d.编号 = c.str("编号");
    d.模板类型 = c.str("模板类型");
    d.部门 = c.str("部门");
    d.拟稿人 = c.str("拟稿人");
    d.拟稿日期 = c.dateText("拟稿日期");
    d.发送日期 = c.dateText("发送日期");
    d.紧急程度 = c.str("紧急程度");
    d.是否通知 = c.flag("是否通知");
    d.是否公告 = c.flag("是否公告");
    d.审批文件 = c.flag("审批文件");
    d.是否同意 = c.flag("是否同意");
    d.是否结束 = c.ended();
    d.结束日期 = c.dateText("结束日期");
    d.发件部门 = c.str("职能部门名称");
    d.流转类型 = c.str("流转类型");
    d.文件类型 = c.kindName();
    d.关联文件ID = c.str("关联文件ID");
    d.回复日期 = c.dateText("回复日期");
    d.统一回复 = c.flag("统一回复");
    return d;
}

QString orderOr(const QString &order, const QString &fallback) { return order.isEmpty() ? fallback : order; }

} // namespace

QString dateTimeText(const db::Row &row, const QString &column)
{
    if (row.isNull(column))
        return {};
    const QDateTime dt = row.dateTime(column);
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : row.str(column);
}

QString PostListText(const QStringList &posts) { return common::FormatPostList(posts); }

ListStatement DeskListsStatement(const DeskScope &scope, const QDate &today, const QString &order)
{
    ListStatement st;
    // The user's rows on the desk: every pending row, and the answered rows
    // of notices and announcements not yet expired. Two disjoint branches,
    // each read through its own index (pending rows by post; notices and
    // announcements through the partial index over them), so the statement
    // reads the user's rows only: one OR over both tables reads every
    // document.
    QString routing = u("(SELECT * FROM XZ文件流转情况 WHERE ") + postsIn(u("岗位"), scope.posts, st.values)
                      + u(" AND 回复日期 IS NULL UNION ALL SELECT * FROM XZ文件流转情况 WHERE ")
                      + postsIn(u("岗位"), scope.posts, st.values)
                      + u(" AND 回复日期 IS NOT NULL AND 文件ID IN (SELECT UniqueID FROM XZ文件记录 WHERE")
                      + u(" (是否通知 = 1 OR 是否公告 = 1) AND (到期日期 IS NULL OR 到期日期 >= ?))) AS XZ文件流转情况");
    st.values << today;
    st.sql = deskSelect(routing);
    st.sql += QLatin1Char(' ') + orderOr(order, u("ORDER BY XZ文件流转情况.送达时间, XZ文件流转情况.UniqueID"));
    return st;
}

DeskLists LoadDeskLists(const db::Db &db, const DeskScope &scope, const QDate &today, const QString &order)
{
    const ListStatement st = DeskListsStatement(scope, today, order);
    DeskLists out;
    Columns c;
    db.read(st.sql, st.values, [&](const db::Cursor &r) {
        c.next(r);
        DeskFileRecord d = deskRecord(c);
        if (c.isSet("是否通知"))
            out.notices << std::move(d);
        else if (c.isSet("是否公告"))
            out.announcements << std::move(d);
        else if (d.审批文件)
            out.approvals << std::move(d);
        else
            out.circulation << std::move(d);
    });
    return out;
}

DeskFileList LoadNoticeList(const db::Db &db, const DeskScope &scope, const QDate &today, bool announcements)
{
    const QString kind = announcements ? u("XZ文件记录.是否公告 = 1") : u("XZ文件记录.是否通知 = 1");
    QVariantList values;
    QString sql = deskSelect() + u(" WHERE ") + postsIn(u("XZ文件流转情况.岗位"), scope.posts, values) + u(" AND ")
                  + kind
                  + u(" AND (XZ文件流转情况.回复日期 IS NULL OR ((XZ文件记录.到期日期 IS NULL OR XZ文件记录.到期日期 >= ?)"
                      " AND COALESCE(XZ文件流转情况.盖章环节, 0) = 0))"
                      " ORDER BY XZ文件流转情况.送达时间, XZ文件流转情况.UniqueID");
    values << today;
    DeskFileList out;
    Columns c;
    db.read(sql, values, [&](const db::Cursor &r) {
        c.next(r);
        out << deskRecord(c);
    });
    return out;
}

namespace {
// Whether an order sorts by the current step's columns (not in the outbox
// statement: the in-flow list is sorted after the load).
bool isStepOrder(const QString &order)
{
    return order.contains(u("岗位信息new.")) || order.contains(u("职能部门new.")) || order.contains(u("员工档案."));
}
} // namespace

ListStatement OutboxStatement(db::Engine engine, const DeskScope &scope, const QString &order)
{
    ListStatement st;
    // The user's sent documents: those of the user's posts and those the
    // user drafted. PostgreSQL reads them through both indexes at once from
    // one OR. SQLite, given the OR, walks every sent document by its date
    // for the order instead: there each branch is read through its own
    // index.
    QString mine;
    if (engine == db::Engine::PostgreSQL) {
        mine = u("(") + postsIn(u("XZ文件记录.岗位"), scope.posts, st.values)
               + u(" OR XZ文件记录.拟稿人 = ?) AND XZ文件记录.发送日期 IS NOT NULL");
    } else {
        mine = u("XZ文件记录.UniqueID IN (SELECT UniqueID FROM XZ文件记录 WHERE ") + postsIn(u("岗位"), scope.posts, st.values)
               + u(" AND 发送日期 IS NOT NULL UNION SELECT UniqueID FROM XZ文件记录 WHERE 拟稿人 = ? AND 发送日期 IS NOT NULL)");
    }
    st.values << scope.employeeNo;
    const bool stepOrder = isStepOrder(order);
    st.sql =
        u("SELECT XZ文件记录.UniqueID, XZ文件记录.编号, XZ文件记录.关联文件ID, XZ文件记录.文件类型, XZ文件记录.文件标题,"
          " XZ文件记录.部门, XZ文件记录.岗位, XZ文件记录.是否同意, XZ文件记录.拟稿人, XZ文件记录.拟稿日期,"
          " XZ文件记录.发送日期, XZ文件记录.流转类型, XZ文件记录.是否通知, XZ文件记录.是否公告, XZ文件记录.模板类型,"
          " XZ文件记录.紧急程度, XZ文件记录.审批文件, XZ文件记录.允许修改, XZ文件记录.是否结束, XZ文件记录.结束日期,"
          " XZ文件记录.查阅日期, XZ文件名称.文件名称, XZ文件记录.撤销, XZ文件记录.撤销日期"
          " FROM XZ文件记录 LEFT JOIN ") + u(kKinds) + u(" ON XZ文件记录.文件类型 = XZ文件名称.文件编号"
          " WHERE ") + mine + u(" ")
        + ((order.isEmpty() || stepOrder) ? u("ORDER BY XZ文件记录.发送日期 DESC, XZ文件记录.编号, XZ文件记录.UniqueID") : order);
    return st;
}

ListStatement OutboxStepsStatement(const DeskScope &scope)
{
    // "x IS NULL OR x = 0", not COALESCE(x, 0) = 0: PostgreSQL estimates the
    // former from the column's statistics and the latter as next to no rows,
    // and plans the joins for one row.
    ListStatement st;
    const QString mine = u("(") + postsIn(u("D.岗位"), scope.posts, st.values) + u(" OR D.拟稿人 = ?)");
    st.values << scope.employeeNo;
    st.sql = u("SELECT XZ文件流转情况.文件ID, XZ文件流转情况.UniqueID, 岗位信息new.岗位名称, 职能部门new.职能部门名称,"
               " 员工档案.姓名"
               " FROM XZ文件流转情况 INNER JOIN 职能部门new ON XZ文件流转情况.部门 = 职能部门new.职能部门编号"
               " INNER JOIN 岗位信息new ON XZ文件流转情况.岗位 = 岗位信息new.岗位代号"
               " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
               " WHERE XZ文件流转情况.回复日期 IS NULL AND (XZ文件流转情况.附加顺序 IS NULL OR XZ文件流转情况.附加顺序 = 0)"
               " AND XZ文件流转情况.文件ID IN (SELECT D.UniqueID FROM XZ文件记录 D WHERE ") + mine
             + u(" AND D.发送日期 IS NOT NULL AND (D.是否结束 IS NULL OR D.是否结束 = 0))"
                 " ORDER BY XZ文件流转情况.文件ID, XZ文件流转情况.UniqueID");
    return st;
}

OutboxLists LoadOutbox(const db::Db &db, const DeskScope &scope, const QString &order)
{
    const ListStatement st = OutboxStatement(db.engine(), scope, order);
    const bool stepOrder = isStepOrder(order);
    OutboxLists out;
    QSet<qint32> seen;
    Columns c;
    db.read(st.sql, st.values, [&](const db::Cursor &r) {
        c.next(r);
        DeskFileRecord d;
        d.UniqueID = qint32(c.toLong("UniqueID"));
        if (seen.contains(d.UniqueID))
            return;
        seen.insert(d.UniqueID);
        d.编号 = c.str("编号");
        d.部门 = c.str("部门");
        d.文件类型 = c.kindName();
        d.发送日期 = c.dateText("发送日期");
        d.岗位 = c.str("岗位");
        d.紧急程度 = c.str("紧急程度");
        d.流转类型 = c.str("流转类型");
        d.模板类型 = c.isNull("模板类型") ? u("RTF") : c.str("模板类型");
        d.拟稿人 = c.str("拟稿人");
        d.拟稿日期 = c.dateText("拟稿日期");
        d.审批文件 = c.flag("审批文件");
        d.文件标题 = c.str("文件标题");
        d.允许修改 = c.flag("允许修改");
        d.关联文件ID = c.str("关联文件ID");
        d.撤销 = c.flag("撤销");
        d.撤销日期 = c.dateText("撤销日期");
        d.是否同意 = c.flag("是否同意");
        d.结束日期 = c.dateText("结束日期");
        d.是否结束 = c.ended();
        d.是否通知 = c.flag("是否通知");
        d.是否公告 = c.flag("是否公告");
        if (d.是否结束) {
            if (c.isNull("查阅日期"))
                ++out.unreadFinished;
            out.finished << d;
        } else {
            out.inFlow << d;
        }
        out.sent << std::move(d);
    });

    // The current step of every in-flow document, in one statement: a pending
    // main step (seal steps included, added steps not); the first by key when
    // several are pending.
    if (!out.inFlow.isEmpty()) {
        const ListStatement steps = OutboxStepsStatement(scope);
        struct Step { QString post, dept, holder; };
        QHash<qint32, Step> current;
        Columns sc;
        db.read(steps.sql, steps.values, [&](const db::Cursor &r) {
            sc.next(r);
            const qint32 id = qint32(sc.toLong("文件ID"));
            if (current.contains(id))
                return;
            current.insert(id, {sc.str("岗位名称"), sc.str("职能部门名称"),
                                sc.isNull("姓名") ? u("岗位无人") : sc.str("姓名")});
        });
        for (DeskFileRecord &d : out.inFlow) {
            const auto it = current.constFind(d.UniqueID);
            if (it != current.cend()) {
                d.发件岗位 = it->post;
                d.发件部门 = it->dept;
                d.发件人 = it->holder;
            }
        }
        if (stepOrder) {
            const bool desc = order.contains(u(" DESC"), Qt::CaseInsensitive);
            auto key = [&](const DeskFileRecord &d) {
                if (order.contains(u("岗位信息new.")))
                    return d.发件岗位;
                if (order.contains(u("职能部门new.")))
                    return d.发件部门;
                return d.发件人;
            };
            std::stable_sort(out.inFlow.begin(), out.inFlow.end(), [&](const DeskFileRecord &a, const DeskFileRecord &b) {
                const int c = QString::localeAwareCompare(key(a), key(b));
                return desc ? c > 0 : c < 0;
            });
        }
    }
    return out;
}

ListStatement ReviewedStatement(db::Engine engine, const DeskScope &scope, const QDate &today, std::optional<int> days,
                                const QString &order, qint64 documentId)
{
    ListStatement st;
    QVariantList &values = st.values;
    // Each document's answered rows of the user's posts at its highest step
    // among them (the highest step answered within the days, when given),
    // read from the posts' rows through their index, so that the statement
    // grows with the user's rows, not with the whole routing table. Rows
    // alike in every listed column count once: made distinct here, on the
    // five routing columns, not over the joined document's wide rows (each
    // row joins one document, one department and one kind name). One
    // document's rows (the list brought up to date after a decision) are
    // read through the index by document.
    const QString mine = u("R.回复日期 IS NOT NULL AND ") + postsIn(u("R.岗位"), scope.posts, values);
    const auto oneDocument = [&] {
        if (documentId <= 0)
            return QString();
        values << documentId;
        return u(" AND R.文件ID = ?");
    };
    QString middle;
    if (engine == db::Engine::PostgreSQL) {
        // One pass over the rows: each learns its document's highest step
        // beside it. (A later step looked up for each row is planned as a
        // second pass over the rows, and their documents then as a merge
        // over the whole document table.)
        QString top = u("R.顺序");
        if (days) {
            top = u("CASE WHEN R.回复日期 >= ? THEN R.顺序 END");
            values.prepend(today.addDays(-*days));
        }
        middle = u("SELECT DISTINCT 文件ID, 顺序, 回复日期, 统一回复, 附加顺序 FROM (SELECT R.文件ID, R.顺序, R.回复日期,"
                   " R.统一回复, R.附加顺序, MAX(") + top + u(") OVER (PARTITION BY R.文件ID) AS 最高顺序"
                   " FROM XZ文件流转情况 R WHERE ") + mine + oneDocument() + u(") AS A WHERE 顺序 = 最高顺序");
    } else {
        // A later step looked up for each row by key. (SQLite reads the
        // partitions above in the order of the index by document: the
        // whole routing table.)
        auto answered = [&](const QString &alias) {
            QString c = alias + u(".回复日期 IS NOT NULL AND ") + postsIn(alias + u(".岗位"), scope.posts, values);
            if (days) {
                c += u(" AND ") + alias + u(".回复日期 >= ?");
                values << today.addDays(-*days);
            }
            return c;
        };
        middle = u("SELECT DISTINCT R.文件ID, R.顺序, R.回复日期, R.统一回复, R.附加顺序 FROM XZ文件流转情况 R WHERE ") + mine
                 + oneDocument() + u(" AND R.顺序 IS NOT NULL");
        if (days)
            middle += u(" AND EXISTS (SELECT 1 FROM XZ文件流转情况 W WHERE W.文件ID = R.文件ID AND W.顺序 = R.顺序 AND ")
                      + answered(u("W")) + u(")");
        middle += u(" AND NOT EXISTS (SELECT 1 FROM XZ文件流转情况 L WHERE L.文件ID = R.文件ID AND L.顺序 > R.顺序 AND ")
                  + answered(u("L")) + u(")");
    }
    st.sql =
        u("SELECT XZ文件记录.UniqueID, XZ文件记录.编号, XZ文件记录.关联文件ID, XZ文件记录.文件类型,"
          " XZ文件记录.文件标题, XZ文件记录.部门, XZ文件记录.岗位, XZ文件记录.拟稿人, XZ文件记录.拟稿日期,"
          " XZ文件记录.发送日期, XZ文件记录.流转类型, XZ文件记录.是否通知, XZ文件记录.是否公告, XZ文件记录.模板类型,"
          " XZ文件记录.紧急程度, XZ文件记录.审批文件, XZ文件记录.是否同意, XZ文件记录.是否结束, XZ文件记录.结束日期,"
          " XZ文件流转情况.顺序, XZ文件流转情况.回复日期, XZ文件名称.文件名称, 职能部门new.职能部门名称,"
          " XZ文件流转情况.统一回复, XZ文件流转情况.附加顺序, XZ文件记录.撤销, XZ文件记录.撤销日期"
          " FROM XZ文件记录 INNER JOIN (") + middle + u(") AS XZ文件流转情况 ON XZ文件记录.UniqueID = XZ文件流转情况.文件ID"
          " INNER JOIN 职能部门new ON XZ文件记录.部门 = 职能部门new.职能部门编号"
          " LEFT JOIN ") + u(kKinds) + u(" ON XZ文件记录.文件类型 = XZ文件名称.文件编号 ")
        + orderOr(order, u(kReviewedOrder));
    return st;
}

bool ReviewedBefore(const DeskFileRecord &a, const DeskFileRecord &b)
{
    // kReviewedOrder on the records: the dates compare as their texts
    // ("yyyy-MM-dd HH:mm:ss"), the flags as read (NULL as 0).
    if (const int c = a.回复日期.compare(b.回复日期))
        return c > 0;
    if (a.UniqueID != b.UniqueID)
        return a.UniqueID < b.UniqueID;
    if (a.附加顺序 != b.附加顺序)
        return a.附加顺序 < b.附加顺序;
    return a.统一回复 < b.统一回复;
}

DeskFileList LoadReviewed(const db::Db &db, const DeskScope &scope, const QDate &today, std::optional<int> days,
                          const QString &order, qint64 documentId)
{
    const ListStatement st = ReviewedStatement(db.engine(), scope, today, days, order, documentId);
    DeskFileList out;
    Columns c;
    db.read(st.sql, st.values, [&](const db::Cursor &r) {
        c.next(r);
        DeskFileRecord d = answeredRecord(c);
        d.附加顺序 = c.small("附加顺序");
        d.顺序 = c.toInt("顺序");
        d.撤销 = c.flag("撤销");
        d.撤销日期 = c.dateText("撤销日期");
        out << std::move(d);
    });
    return out;
}

bool MergeReviewed(DeskFileList &list, qint64 documentId, const DeskFileList &rows)
{
    if (!std::is_sorted(list.cbegin(), list.cend(), ReviewedBefore))
        return false;
    list.removeIf([&](const DeskFileRecord &r) { return r.UniqueID == documentId; });
    for (const DeskFileRecord &r : rows) {
        if (r.UniqueID != documentId)
            return false;
        list.insert(std::upper_bound(list.cbegin(), list.cend(), r, ReviewedBefore), r);
    }
    return true;
}

ListStatement LookBackStatement(const DeskScope &scope, const QString &order)
{
    QVariantList values;
    QString sql =
        u("SELECT XZ文件记录.UniqueID, XZ文件记录.编号, XZ文件记录.关联文件ID, XZ文件记录.文件类型, XZ文件记录.文件标题,"
          " XZ文件记录.部门, XZ文件记录.拟稿人, XZ文件记录.拟稿日期, XZ文件记录.发送日期, XZ文件记录.流转类型,"
          " XZ文件记录.是否通知, XZ文件记录.是否公告, XZ文件流转情况.统一回复, XZ文件记录.模板类型, XZ文件记录.紧急程度,"
          " XZ文件记录.审批文件, XZ文件记录.是否同意, XZ文件记录.是否结束, XZ文件记录.结束日期, XZ文件流转情况.回复日期,"
          " XZ文件名称.文件名称, XZ文件流转情况.要求回看日期, XZ文件流转情况.UniqueID AS 流转情况ID,"
          " 职能部门new.职能部门名称"
          " FROM XZ文件记录 INNER JOIN XZ文件流转情况 ON XZ文件记录.UniqueID = XZ文件流转情况.文件ID"
          " INNER JOIN 职能部门new ON XZ文件记录.部门 = 职能部门new.职能部门编号"
          " LEFT JOIN ") + u(kKinds) + u(" ON XZ文件记录.文件类型 = XZ文件名称.文件编号 WHERE ")
        + postsIn(u("XZ文件流转情况.岗位"), scope.posts, values)
        + u(" AND XZ文件流转情况.要求回看日期 IS NOT NULL AND XZ文件流转情况.回看日期 IS NULL ")
        + orderOr(order, u("ORDER BY XZ文件流转情况.要求回看日期, XZ文件流转情况.UniqueID"));
    return {std::move(sql), std::move(values)};
}

DeskFileList LoadLookBack(const db::Db &db, const DeskScope &scope, const QString &order)
{
    const ListStatement st = LookBackStatement(scope, order);
    DeskFileList out;
    Columns c;
    db.read(st.sql, st.values, [&](const db::Cursor &r) {
        c.next(r);
        DeskFileRecord d = answeredRecord(c);
        d.流转情况ID = qint32(c.toLong("流转情况ID"));
        d.要求回看日期 = c.dateText("要求回看日期");
        out << std::move(d);
    });
    return out;
}

ListStatement DraftsStatement(const DeskScope &scope)
{
    QVariantList values;
    const QString mine = u("(") + postsIn(u("XZ文件记录.岗位"), scope.posts, values) + u(" OR XZ文件记录.拟稿人 = ?)");
    values << scope.employeeNo;
    QString sql =
        u("SELECT XZ文件记录.UniqueID, XZ文件记录.编号, XZ文件记录.文件类型, XZ文件记录.文件标题, XZ文件记录.收件岗位,"
          " XZ文件记录.拟稿人, XZ文件记录.拟稿日期, XZ文件记录.流转类型, XZ文件记录.模板类型, XZ文件记录.紧急程度,"
          " XZ文件记录.审批文件, XZ文件名称.文件名称, 员工档案.姓名, 员工档案.英文名, (SELECT COUNT(*) FROM XZ文件附件 WHERE XZ文件附件.行政文件ID = XZ文件记录.UniqueID) AS FJSL"
          " FROM XZ文件记录 LEFT JOIN ") + u(kKinds) + u(" ON XZ文件记录.文件类型 = XZ文件名称.文件编号"
          " LEFT JOIN 员工档案 ON XZ文件记录.拟稿人 = 员工档案.工号"
          " WHERE ") + mine + u(" AND XZ文件记录.发送日期 IS NULL ORDER BY XZ文件记录.拟稿日期, XZ文件记录.UniqueID");
    return {std::move(sql), std::move(values)};
}

DeskFileList LoadDrafts(const db::Db &db, const DeskScope &scope)
{
    const ListStatement st = DraftsStatement(scope);
    DeskFileList out;
    Columns c;
    db.read(st.sql, st.values, [&](const db::Cursor &r) {
        c.next(r);
        DeskFileRecord d;
        d.UniqueID = qint32(c.toLong("UniqueID"));
        d.文件标题 = c.str("文件标题");
        d.编号 = c.str("编号");
        d.模板类型 = c.str("模板类型");
        d.拟稿人 = c.str("拟稿人");
        d.拟稿日期 = c.dateText("拟稿日期");
        d.紧急程度 = c.str("紧急程度");
        d.审批文件 = c.flag("审批文件");
        d.发件人 = c.str("姓名");
        d.英文名 = c.str("英文名");
        d.流转类型 = c.str("流转类型");
        d.文件类型 = c.kindName();
        d.FJSL = c.small("FJSL");
        d.收件岗位 = c.str("收件岗位");
        out << std::move(d);
    });
    return out;
}

ListStatement QueryStatement(db::Engine engine, QueryScope queryScope, const DeskScope &scope,
                             const DocumentQueryCondition &condition)
{
    const auto cond = condition.sql(engine);
    ListStatement st;
    QVariantList &values = st.values;
    QString &sql = st.sql;
    const bool routed = queryScope == QueryScope::Desk || queryScope == QueryScope::Cabinet;
    // These lists (up to the whole cabinet, 20,000 rows and more) do not
    // learn whether each document has attachments: the window asks for the
    // rows of the page it shows (AttachedDocuments). The routed lists name
    // their sort keys first: a key at the head of a row is found without
    // walking the columns before it. SQLite sorts the wide rows by them;
    // PostgreSQL sends them unsorted, each with its department's place in
    // the server's order of the department codes, and the loader puts them
    // in that order (QueryDocuments): sorting the wide rows of the whole
    // cabinet runs past the server's sort memory and grows faster than the
    // rows.
    const bool loaderSorts = routed && engine == db::Engine::PostgreSQL;
    // The user's routing rows: addressed to one of the user's posts, or
    // decided by the user at another post. Unsearched, and on SQLite, they
    // are two branches, each found through its own index (one OR over both
    // columns reads every row). A search on PostgreSQL names them as one
    // condition on the joined rows instead, so the server may start from
    // the documents the search matches where those are few: it cannot reach
    // into the branches by document.
    const bool rowsByDocument = routed && engine == db::Engine::PostgreSQL && !cond.text.isEmpty();
    // Unsearched on PostgreSQL, each of the user's routing rows takes its
    // document by the document's key. Joined as sets, the server hashes
    // every document in the cabinet (all of them, not the user's) to meet
    // the routing rows, and that table outgrows the processor's caches as
    // the cabinet grows. The routing rows and their documents are read
    // apart from the small tables (departments, posts, kinds, drafters),
    // which are joined to them after, each once (OFFSET 0 keeps the server
    // from folding either subquery back into the joins).
    const bool byKey = routed && engine == db::Engine::PostgreSQL && !rowsByDocument;
    if (routed) {
        const QString replied = queryScope == QueryScope::Desk ? u("回复日期 IS NULL") : u("回复日期 IS NOT NULL");
        const QString of = rowsByDocument ? u("LZ.") : QString();
        const QString atPost = postsIn(of + u("岗位"), scope.posts, values);
        values << scope.employeeNo;
        const QString decidedElsewhere = of + u("查阅人 = ? AND NOT (")
                                         + postsIn(u("COALESCE(") + of + u("岗位, '')"), scope.posts, values) + u(")");
        const QString lz = rowsByDocument ? u("XZ文件流转情况")
                                          : u("(SELECT * FROM XZ文件流转情况 WHERE ") + atPost + u(" AND ") + replied
                                                + u(" UNION ALL SELECT * FROM XZ文件流转情况 WHERE ") + decidedElsewhere
                                                + u(" AND ") + replied + u(")");
        // The routing row's columns: of LZ, or of the rows read by key.
        const QString r = byKey ? u("XZ文件记录.") : u("LZ.");
        const QString documents =
            byKey ? u("(SELECT LZ.UniqueID AS 流转情况ID, LZ.送达时间, LZ.公开, LZ.附加顺序, LZ.顺序, LZ.是否主送, LZ.盖章环节,"
                      " LZ.回复内容, LZ.回复日期, D.部门, D.发送日期, D.UniqueID, D.编号, D.关联文件ID, D.文件类型, D.文件标题,"
                      " D.岗位, D.是否同意, D.拟稿人, D.拟稿日期, D.到期日期, D.流转类型, D.是否通知, D.是否公告, D.是否结束,"
                      " D.模板类型, D.紧急程度, D.印章名称, D.审批文件, D.允许修改, D.撤销, D.撤销日期 FROM ")
                      + lz
                      + u(" AS LZ CROSS JOIN LATERAL (SELECT * FROM XZ文件记录 WHERE XZ文件记录.UniqueID = LZ.文件ID OFFSET 0)"
                          " AS D OFFSET 0) AS XZ文件记录")
                  : u("XZ文件记录");
        sql = u("SELECT XZ文件记录.部门, XZ文件记录.发送日期, ")
              + (byKey ? r + u("流转情况ID") : u("LZ.UniqueID AS 流转情况ID"))
              + u(", XZ文件记录.UniqueID, XZ文件记录.编号,"
                  " XZ文件记录.关联文件ID, XZ文件记录.文件类型, XZ文件记录.文件标题, XZ文件记录.岗位, XZ文件记录.是否同意,"
                  " XZ文件记录.拟稿人, XZ文件记录.拟稿日期, XZ文件记录.到期日期, XZ文件记录.流转类型, XZ文件记录.是否通知,"
                  " XZ文件记录.是否公告, XZ文件记录.是否结束, XZ文件记录.模板类型, XZ文件记录.紧急程度, XZ文件记录.印章名称,"
                  " XZ文件记录.审批文件, XZ文件记录.允许修改, ")
              + r + u("送达时间, ") + r + u("公开, ") + r + u("附加顺序, ") + r + u("顺序, ") + r + u("是否主送, ") + r
              + u("盖章环节, 岗位信息new.岗位名称, 职能部门new.职能部门名称, 员工档案.姓名, ") + r
              + u("回复内容, XZ文件名称.文件名称, XZ文件记录.撤销, XZ文件记录.撤销日期")
              + (loaderSorts ? u(", 职能部门new.部门序") : QString())
              + u(" FROM ") + documents + u(" INNER JOIN 岗位信息new ON XZ文件记录.岗位 = 岗位信息new.岗位代号 INNER JOIN ")
              + (loaderSorts ? u("(SELECT 职能部门编号, 职能部门名称, DENSE_RANK() OVER (ORDER BY 职能部门编号) AS 部门序"
                                 " FROM 职能部门new) AS 职能部门new")
                             : u("职能部门new"))
              + u(" ON XZ文件记录.部门 = 职能部门new.职能部门编号")
              + (byKey ? QString() : u(" INNER JOIN ") + lz + u(" AS LZ ON XZ文件记录.UniqueID = LZ.文件ID"))
              + u(" LEFT JOIN ") + u(kKinds) + u(" ON XZ文件记录.文件类型 = XZ文件名称.文件编号"
                " LEFT JOIN 员工档案 ON XZ文件记录.拟稿人 = 员工档案.工号 WHERE ") + r + replied
              + (rowsByDocument ? u(" AND (") + atPost + u(" OR ") + decidedElsewhere + u(")") : QString());
    } else {
        sql = u("SELECT XZ文件记录.UniqueID, XZ文件记录.编号, XZ文件记录.关联文件ID, XZ文件记录.文件类型, XZ文件记录.文件标题,"
                " XZ文件记录.部门, XZ文件记录.岗位, XZ文件记录.是否同意, XZ文件记录.拟稿人, XZ文件记录.拟稿日期,"
                " XZ文件记录.发送日期, XZ文件记录.到期日期, XZ文件记录.流转类型, XZ文件记录.是否通知, XZ文件记录.是否公告,"
                " XZ文件记录.是否结束, XZ文件记录.模板类型, XZ文件记录.紧急程度, XZ文件记录.印章名称, XZ文件记录.审批文件,"
                " XZ文件记录.允许修改, XZ文件记录.结束日期, XZ文件名称.文件名称, XZ文件记录.撤销, XZ文件记录.撤销日期"
                " FROM XZ文件记录"
                " LEFT JOIN ") + u(kKinds) + u(" ON XZ文件记录.文件类型 = XZ文件名称.文件编号 WHERE (")
              + postsIn(u("XZ文件记录.岗位"), scope.posts, values) + u(" OR XZ文件记录.拟稿人 = ?) AND XZ文件记录.发送日期 ")
              + (queryScope == QueryScope::Outbox ? u("IS NOT NULL") : u("IS NULL"));
        values << scope.employeeNo;
    }
    if (!cond.text.isEmpty()) {
        sql += u(" AND ") + cond.text;
        values += cond.values;
    }
    switch (queryScope) {
    case QueryScope::Desk:
    case QueryScope::Cabinet:
        if (!loaderSorts)
            sql += u(" ORDER BY XZ文件记录.部门, XZ文件记录.发送日期 DESC, LZ.UniqueID");
        break;
    case QueryScope::Outbox:
        sql += u(" ORDER BY XZ文件记录.发送日期 DESC, XZ文件记录.UniqueID");
        break;
    case QueryScope::Drafts:
        sql += u(" ORDER BY XZ文件记录.UniqueID");
        break;
    }
    return st;
}

DeskFileList QueryDocuments(const db::Db &db, QueryScope queryScope, const DeskScope &scope,
                            const DocumentQueryCondition &condition)
{
    if (condition.findsNothing())
        return {};
    const bool routed = queryScope == QueryScope::Desk || queryScope == QueryScope::Cabinet;
    const bool loaderSorts = routed && db.engine() == db::Engine::PostgreSQL;
    const ListStatement st = QueryStatement(db.engine(), queryScope, scope, condition);
    DeskFileList out;
    // The server's order of the routed lists on PostgreSQL (see
    // QueryStatement): the department's place, the sending time latest
    // first (none before any), the routing row.
    struct Key {
        qint64 department = 0;
        bool unsent = false;
        QString sent;     // as the server sends it: one form for every row
        qint64 digits = -1; // its digits to the second (-1: another form)
        qint32 routingRow = 0;
    };
    // "yyyy-MM-dd?HH:mm:ss…" to the number yyyyMMddHHmmss: compared as
    // numbers where the seconds differ (the texts compare alike).
    const auto secondsOf = [](const QString &t) -> qint64 {
        if (t.size() < 19)
            return -1;
        qint64 n = 0;
        for (int i = 0; i < 19; ++i) {
            if (i == 4 || i == 7 || i == 10 || i == 13 || i == 16)
                continue;
            const char16_t ch = t[i].unicode();
            if (ch < u'0' || ch > u'9')
                return -1;
            n = n * 10 + (ch - u'0');
        }
        return n;
    };
    std::vector<Key> keys;
    Columns c;
    db.read(st.sql, st.values, [&](const db::Cursor &r) {
        c.next(r);
        DeskFileRecord d;
        d.文件标题 = c.str("文件标题");
        d.编号 = c.str("编号");
        d.模板类型 = c.str("模板类型");
        d.部门 = c.str("部门");
        d.拟稿日期 = c.dateText("拟稿日期");
        d.发送日期 = c.dateText("发送日期");
        d.紧急程度 = c.str("紧急程度");
        d.是否通知 = c.flag("是否通知");
        d.是否公告 = c.flag("是否公告");
        d.审批文件 = c.flag("审批文件");
        d.是否同意 = c.flag("是否同意");
        d.是否结束 = c.ended();
        d.到期日期 = c.dateText("到期日期");
        d.流转类型 = c.str("流转类型");
        d.文件类型 = c.kindName();
        d.关联文件ID = c.str("关联文件ID");
        d.UniqueID = qint32(c.toLong("UniqueID"));
        d.撤销 = c.flag("撤销");
        d.撤销日期 = c.dateText("撤销日期");
        if (routed) {
            d.岗位 = c.str("岗位");
            d.拟稿人 = c.str("拟稿人");
            d.印章名称 = c.str("印章名称");
            d.发件人 = c.str("姓名");
            d.发件岗位 = c.str("岗位名称");
            d.发件部门 = c.str("职能部门名称");
            d.允许修改 = c.flag("允许修改");
            d.盖章环节 = c.flag("盖章环节");
            d.附加顺序 = c.small("附加顺序");
            d.送达时间 = c.dateText("送达时间");
            d.是否主送 = c.flag("是否主送");
            d.流转情况ID = qint32(c.toLong("流转情况ID"));
            d.顺序 = c.toInt("顺序");
            d.回复内容 = c.str("回复内容");
        }
        if (loaderSorts) {
            Key k;
            k.department = c.toLong("部门序");
            k.unsent = c.isNull("发送日期");
            if (!k.unsent) {
                k.sent = c.str("发送日期");
                k.digits = secondsOf(k.sent);
            }
            k.routingRow = d.流转情况ID;
            keys.push_back(std::move(k));
        }
        out << std::move(d);
    });
    if (!loaderSorts)
        return out;
    std::vector<qsizetype> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    std::sort(order.begin(), order.end(), [&](qsizetype x, qsizetype y) {
        const Key &a = keys[size_t(x)], &b = keys[size_t(y)];
        if (a.department != b.department)
            return a.department < b.department;
        if (a.unsent != b.unsent)
            return a.unsent; // DESC lists NULL first
        if (a.digits >= 0 && b.digits >= 0 && a.digits != b.digits)
            return a.digits > b.digits;
        if (a.sent != b.sent)
            return a.sent > b.sent;
        return a.routingRow < b.routingRow;
    });
    DeskFileList sorted;
    sorted.reserve(out.size());
    for (qsizetype i : order)
        sorted << std::move(out[i]);
    return sorted;
}

ListStatement AttachedDocumentsStatement(const QList<qint32> &ids)
{
    ListStatement st;
    for (qint32 id : ids)
        st.values << id;
    st.sql = u("SELECT DISTINCT 行政文件ID FROM XZ文件附件 WHERE 行政文件ID IN (") + common::Placeholders(int(ids.size()))
             + u(")");
    return st;
}

QSet<qint32> AttachedDocuments(const db::Db &db, const QList<qint32> &ids)
{
    QSet<qint32> out;
    if (ids.isEmpty())
        return out;
    const ListStatement st = AttachedDocumentsStatement(ids);
    db.read(st.sql, st.values, [&](const db::Cursor &r) { out.insert(qint32(r.toLong(0))); });
    return out;
}

} // namespace documents::desk

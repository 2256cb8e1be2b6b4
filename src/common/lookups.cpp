/*
 * Reads the server's clock and answers small questions about posts, departments and rights through
 * SQL with bound values. The global functions use the shared connection from db::main(), while
 * those in `common` that query take the connection as a parameter. Only the two global clock
 * functions turn exceptions into a message box and an invalid value; the other queries let them
 * pass to the caller.
 */
#include "lookups.h"

#include "dialect.h"
#include "session.h"

#include "platform/ui.h"

namespace {

// The number and description of a failure, for the error boxes.
struct Failure {
    QString number;
    QString description;
};

// Only db::Error supplies a number; any other exception leaves it empty and gives its what() text,
// read as UTF-8.
Failure describe(const std::exception &e)
{
    if (auto *dbe = dynamic_cast<const db::Error *>(&e))
        return {dbe->number(), dbe->description()};
    return {QString(), QString::fromUtf8(e.what())};
}

} // namespace

QDate GetServerDate()
{
    try {
        return common::ServerDateTime(db::main()).date();
    } catch (const std::exception &e) {
        const Failure f = describe(e);
        ui::MsgBox(db::ErrorBoxText(f.description, QStringLiteral("错误号：") + f.number + QLatin1Char('\n')
                                                       + QStringLiteral("错误描述：") + f.description),
                   ui::vbInformation, QStringLiteral("提示"));
        return QDate();
    }
}

QDateTime GetServerDateTime()
{
    try {
        return common::ServerDateTime(db::main());
    } catch (const std::exception &e) {
        const Failure f = describe(e);
        ui::MsgBox(db::ErrorBoxText(f.description, f.number + QLatin1Char(' ') + f.description), ui::vbInformation);
        return QDateTime();
    }
}

QString GetDelegatingPosts(const QString &kind, const QString &postList)
{
    const QStringList posts = common::ParsePostList(postList);
    if (posts.isEmpty())
        return QString();
    const db::Db db = db::main();
    // The moment comes from the same database as the delegations, so their validity is judged by
    // the server's clock and not the workstation's.
    return common::FormatPostList(common::DelegatingPostsAt(db, kind, posts, common::ServerDateTime(db)));
}

QString GetDeptCategory(const QString &deptCode)
{
    const QVariant v = db::main().scalar(QStringLiteral("SELECT 职能部门类别代号 FROM 职能部门new WHERE 职能部门编号 = ?"),
                                         {deptCode});
    return v.isNull() ? QString() : v.toString();
}

void LoadSpecialAuditFlag()
{
    SpecialAuditFlag = common::HoldsSpecialAuditRight(db::main(), QStringLiteral("Tavrin"), SessionDeptNo, SessionPostNo);
}

namespace common {

// The fraction of a second is cut, not rounded: 10:15:42.987 becomes 10:15:42. Without a row the
// result is an invalid date-time.
QDateTime ServerDateTime(const db::Db &db)
{
    auto row = db.queryOne(QStringLiteral("SELECT %1 AS curDate").arg(db::sql::serverNow(db.engine())));
    if (!row)
        return QDateTime();
    QDateTime t = row->dateTime(QStringLiteral("curDate"));
    // To the second, as the server's clock is read.
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

QStringList DelegatingPostsAt(const db::Db &db, const QString &kind, const QStringList &posts, const QDateTime &moment)
{
    QStringList result;
    // An empty list would produce IN (), which PostgreSQL rejects.
    if (posts.isEmpty())
        return result;
    // Bound in the order of the question marks: the moment for the start, again for the end, the
    // kind, then the posts. A delegation that ends at 12:00 no longer counts at 12:00.
    db::Params params{moment, moment, kind};
    for (const QString &p : posts)
        params.append(p);
    db.forEach(QStringLiteral("SELECT 岗位 FROM 权限委托设置"
                              " WHERE 委托开始日期 <= ? AND 委托结束日期 > ? AND 委托类型 = ?"
                              " AND 受委托岗位 IN (%1) ORDER BY 岗位")
                   .arg(Placeholders(int(posts.size()))),
               params, [&](const db::Row &r) { result.append(r.str(QStringLiteral("岗位"))); });
    return result;
}

// Takes one item per round, up to and past its comma: N'O''Brien' , B,, gives the codes O'Brien
// and B.
QStringList ParsePostList(const QString &postList)
{
    QStringList codes;
    const qsizetype n = postList.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && postList[i].isSpace())
            ++i;
        if (i >= n)
            break;
        QString code;
        bool quoted = false;
        // N is a prefix only directly before a quote; an unquoted code such as N12 keeps its
        // letter.
        if ((postList[i] == u'N' || postList[i] == u'n') && i + 1 < n && postList[i + 1] == u'\'')
            ++i;
        if (postList[i] == u'\'') {
            quoted = true;
            ++i;
            // Commas inside the quotes belong to the code. Without a closing quote the item runs
            // to the end of the text.
            while (i < n) {
                if (postList[i] == u'\'') {
                    if (i + 1 < n && postList[i + 1] == u'\'') {
                        code += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                code += postList[i++];
            }
            // Anything between the closing quote and the next comma is ignored.
            while (i < n && postList[i] != u',')
                ++i;
        } else {
            while (i < n && postList[i] != u',')
                code += postList[i++];
            code = code.trimmed();
        }
        if (i < n && postList[i] == u',')
            ++i;
        // A quoted item counts even when empty, so '' yields an empty code, while a gap between
        // commas yields none.
        if (quoted || !code.isEmpty())
            codes.append(code);
    }
    return codes;
}

QString FormatPostList(const QStringList &codes)
{
    QStringList quoted;
    quoted.reserve(codes.size());
    for (QString c : codes)
        quoted.append(QLatin1Char('\'') + c.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''));
    return quoted.join(QLatin1Char(','));
}

QString Placeholders(int n)
{
    QString s;
    s.reserve(n * 2);
    for (int i = 0; i < n; ++i) {
        if (i)
            s += QLatin1Char(',');
        s += QLatin1Char('?');
    }
    return s;
}

bool HoldsSpecialAuditRight(const db::Db &db, const QString &kind, const QString &deptCode,
                            const std::optional<QString> &postCode)
{
    QString sql = QStringLiteral("SELECT ID FROM 专项审核权限表 WHERE 部门代号 = ? AND 类型 = ?");
    db::Params params{deptCode, kind};
    // An absent post leaves the condition out; an empty one is still compared. The post's question
    // mark comes last, as does its value.
    if (postCode) {
        sql += QStringLiteral(" AND 岗位代号 = ?");
        params.append(*postCode);
    }
    return db.queryOne(sql + db::sql::limit(1), params).has_value();
}

} // namespace common

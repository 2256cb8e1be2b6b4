/*
 * Reads the employee's own posts first and asks for delegations only when there are some, since a
 * delegation is looked up by the posts that receive it.
 */
#include "approver_posts.h"

#include "common/lookups.h"

namespace documents {

QStringList ApproverPosts(const db::Db &db, const QString &employeeNo, const QDateTime &now)
{
    QStringList posts;
    for (const db::Row &r : db.query(QStringLiteral("SELECT 岗位代号 FROM 岗位信息new WHERE 工号 = ?"), {employeeNo}))
        posts << r.str(QStringLiteral("岗位代号"));
    if (posts.isEmpty())
        return posts;
    for (const QString &p : common::DelegatingPostsAt(db, common::delegation::Documents, posts, now))
        if (!posts.contains(p))
            posts << p;
    return posts;
}

} // namespace documents

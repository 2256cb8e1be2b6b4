// Small-works routing data: the routing steps of a project (零星工程审批表),
// its record path (零星工程审批路径) and the project categories with their
// approval mode (零星工程项目类别); the approver's post list (own posts and
// the posts that delegate their small-works approval to one of them) and
// the approval identity of a pending step.
#pragma once

#include "common/db.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace approvals::smallworks {

void CreateSmallWorksTables(const db::Db &db);

// The delegation kind of small-works approval.
inline const char *DelegationKind = "工程立项审批";

// The user's own posts (every 岗位信息new row with the job number, no date
// condition), then the posts delegating small-works approval to one of them
// at `moment` (the server's). Empty when the user holds no post.
QStringList ApproverPosts(const db::Db &db, const QString &employeeNo, const QDateTime &moment);

struct Category {
    QString name;
    bool parallel = false; // single-stage: every step exists from the start
};
QList<Category> Categories(const db::Db &db);
// Whether a category is single-stage; unknown categories are multi-stage.
bool IsParallel(const QList<Category> &categories, const QString &name);

// Who decides a pending step of `post`. A step of one of the user's own
// posts (the holder's job number is the user's) has an empty caption;
// otherwise the caption reads "你现在的审批身份：" + department + " " + post +
// " " + holder's name and the holder is the one the decision is recorded for.
struct ApprovalIdentity {
    bool found = false;   // the post exists
    bool own = true;      // the user holds the post
    QString caption;      // "" for the user's own step
    QString holderNo;     // "" when the post has no holder
    QString holderName;   // "" when the post has no holder
    QString deptName;
    QString postName;
};
ApprovalIdentity IdentityOf(const db::Db &db, const QString &post, const QString &employeeNo);
// The statement IdentityOf reads: the post, its department and its holder.
db::Statement IdentityStatement(const QString &post);

} // namespace approvals::smallworks

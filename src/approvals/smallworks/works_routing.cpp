/*
 * Creates the small-works tables and works out in whose name a user may act on a step.
 * ApproverPosts yields the post codes a user may act for; IdentityOf resolves one such code to its
 * department and holder, and compares that holder with the user. Categories loads a list that
 * IsParallel then searches without touching the database.
 */
#include "works_routing.h"

#include "common/lookups.h"
#include "common/schema.h"
#include "works_projects.h"

namespace approvals::smallworks {

void CreateSmallWorksTables(const db::Db &db)
{
    common::createTables(db, {
        QStringLiteral("CREATE TABLE 零星工程审批表 ("
                       " ID {ID},"
                       " 编号 VARCHAR(30) NOT NULL,"
                       " 序 INTEGER,"
                       " 部门 VARCHAR(20),"
                       " 岗位 VARCHAR(20),"
                       " 决策 {BIT},"
                       " 审批人 VARCHAR(50),"
                       " 审批人工号 VARCHAR(20),"
                       " 审批日期 {DATETIME},"
                       " 同意 {BIT},"
                       " 审批意见 {TEXT})"),
        QStringLiteral("CREATE INDEX IX_零星工程审批表_编号 ON 零星工程审批表 (编号, 序)"),
        QStringLiteral("CREATE INDEX IX_零星工程审批表_岗位 ON 零星工程审批表 (岗位, 审批日期)"),
        QStringLiteral("CREATE INDEX IX_零星工程审批表_工号 ON 零星工程审批表 (审批人工号)"),
        QStringLiteral("CREATE TABLE 零星工程审批路径 ("
                       " ID {ID},"
                       " 编号 VARCHAR(30) NOT NULL,"
                       " 序 INTEGER,"
                       " 部门 VARCHAR(20),"
                       " 岗位 VARCHAR(20),"
                       " 决策 {BIT})"),
        QStringLiteral("CREATE INDEX IX_零星工程审批路径_编号 ON 零星工程审批路径 (编号, 序)"),
        QStringLiteral("CREATE TABLE 零星工程项目类别 ("
                       " ID {ID},"
                       " 类别 VARCHAR(50),"
                       " 平行 {BIT})"),
    });
    CreateProjectTables(db);
}

QStringList ApproverPosts(const db::Db &db, const QString &employeeNo, const QDateTime &moment)
{
    QStringList posts;
    db.read(QStringLiteral("SELECT 岗位代号 FROM 岗位信息new WHERE 工号 = ? ORDER BY 岗位代号"), {employeeNo},
            [&](const db::Cursor &r) { posts << r.str(0); });
    // A delegation must point to one of the user's own posts, so without any there is nothing to
    // look up.
    if (posts.isEmpty())
        return posts;
    // A post both held and delegated is listed once: own A, B with delegating B, C gives A, B, C.
    for (const QString &p : common::DelegatingPostsAt(db, QString::fromUtf8(DelegationKind), posts, moment))
        if (!posts.contains(p))
            posts << p;
    return posts;
}

QList<Category> Categories(const db::Db &db)
{
    QList<Category> out;
    db.read(QStringLiteral("SELECT 类别, 平行 FROM 零星工程项目类别 ORDER BY ID"), {}, [&](const db::Cursor &r) {
        out << Category{r.str(0), r.flag(1)};
    });
    return out;
}

bool IsParallel(const QList<Category> &categories, const QString &name)
{
    // If a name occurs twice, the first entry decides, which is the lowest ID in a list from
    // Categories.
    for (const auto &c : categories)
        if (c.name == name)
            return c.parallel;
    return false;
}

db::Statement IdentityStatement(const QString &post)
{
    // The inner join drops a post whose department is missing, so it counts as not found. The left
    // join keeps a post whose 工号 has no employee record, with name and number empty.
    return {QStringLiteral("SELECT p.岗位名称, d.职能部门名称, e.姓名, e.工号"
                           " FROM 岗位信息new p"
                           " INNER JOIN 职能部门new d ON p.职能部门代号 = d.职能部门编号"
                           " LEFT JOIN 员工档案 e ON p.工号 = e.工号"
                           " WHERE p.岗位代号 = ?"),
            {post}};
}

ApprovalIdentity IdentityOf(const db::Db &db, const QString &post, const QString &employeeNo)
{
    ApprovalIdentity id;
    const db::Statement st = IdentityStatement(post);
    const auto row = db.queryOne(st.sql, st.params);
    // Callers must test found first: this untouched result still has own true and an empty
    // caption, just like the user's own step.
    if (!row)
        return id;
    id.found = true;
    id.holderNo = row->str("工号");
    id.holderName = row->str("姓名");
    id.deptName = row->str("职能部门名称");
    id.postName = row->str("岗位名称");
    // The empty check keeps a vacant post from matching an empty employeeNo.
    id.own = !id.holderNo.isEmpty() && id.holderNo == employeeNo;
    if (!id.own)
        id.caption = QStringLiteral("你现在的审批身份：") + id.deptName + QLatin1Char(' ') + id.postName +
                     QLatin1Char(' ') + id.holderName;
    return id;
}

} // namespace approvals::smallworks

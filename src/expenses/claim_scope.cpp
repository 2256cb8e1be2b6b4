/*
 * Works out which departments a user may see and turns them into the tree a claim is filed under.
 * ClaimDeptScope gathers the codes, LoadDeptTreeRows reads the matching departments with their
 * parents, and BuildDeptTree nests those rows in memory without touching the database. The same
 * specialAudit value has to go to all three, because it lifts the scope filter in the query and
 * also changes which rows may become top-level nodes. The remaining functions are independent
 * lookups of claimants and departments.
 */
#include "claim_scope.h"

#include "claim_internal.h"
#include "common/lookups.h"

#include <QSet>
#include <functional>

namespace expenses {

QList<AuthorisedDept> LoadAuthorisedDepts(const db::Db &db, const QString &employeeNo)
{
    QList<AuthorisedDept> out;
    db.forEach(QStringLiteral("SELECT 部门代号, 部门名称 FROM 授权部门 WHERE 工号 = ?"
                              " ORDER BY length(部门代号), 部门代号"),
               {employeeNo}, [&](const db::Row &r) {
                   out.append({r.str(QStringLiteral("部门代号")), r.str(QStringLiteral("部门名称"))});
               });
    return out;
}

QStringList ClaimDeptScope(const db::Db &db, const QString &sessionDeptNo, const QString &employeeNo,
                           bool specialAudit)
{
    QStringList scope{sessionDeptNo};
    if (!specialAudit) {
        for (const AuthorisedDept &d : LoadAuthorisedDepts(db, employeeNo))
            if (!scope.contains(d.code))
                scope << d.code;
    }
    return scope;
}

QList<DeptTreeRow> LoadDeptTreeRows(const db::Db &db, const QStringList &scope, bool specialAudit)
{
    // The test on p.终止日期 belongs in WHERE: there it drops departments whose parent rows have
    // ended, yet passes those without a parent row, whose joined columns are NULL. Moved into the
    // ON clause, it would keep the former as if they had no parent. Two open parent rows give the
    // department two rows.
    QString sql = QStringLiteral(
        "SELECT d.职能部门编号, d.职能部门名称, p.上级部门编号"
        " FROM 职能部门new d LEFT JOIN 上级部门new p ON p.职能部门编号 = d.职能部门编号"
        " WHERE d.终止日期 IS NULL AND p.终止日期 IS NULL");
    db::Params params;
    if (!specialAudit) {
        // No codes means no departments; going on would build "IN ()", which PostgreSQL rejects.
        if (scope.isEmpty())
            return {};
        sql += QStringLiteral(" AND d.职能部门编号 IN (%1)").arg(common::Placeholders(int(scope.size())));
        params = detail::params(scope);
    }
    sql += QStringLiteral(" ORDER BY length(d.职能部门编号), d.职能部门编号");
    QList<DeptTreeRow> out;
    db.forEach(sql, params, [&](const db::Row &r) {
        // A line break inside the name would split the node's one-line text.
        QString name = r.str(QStringLiteral("职能部门名称"));
        name.remove(QStringLiteral("\r\n"));
        out.append({r.str(QStringLiteral("职能部门编号")), name, r.str(QStringLiteral("上级部门编号"))});
    });
    return out;
}

QList<DeptNode> BuildDeptTree(const QList<DeptTreeRow> &rows, bool specialAudit)
{
    QSet<QString> placed;
    // The children of a department under its node, each with its own; a
    // department is placed once.
    std::function<void(DeptNode &)> 添加下级部门 = [&](DeptNode &parent) {
        for (const DeptTreeRow &child : rows)
            if (child.parentCode == parent.code && !placed.contains(child.code)) {
                // Marked before descending, so that a cycle ends: with A under B and B under A, A
                // takes B, and B finds A already placed.
                placed.insert(child.code);
                DeptNode node{child.code, child.name, {}};
                // Children are held by value, so the node is completed before it is moved into its
                // parent.
                添加下级部门(node);
                parent.children.append(std::move(node));
            }
    };
    QList<DeptNode> top;
    // Row order matters without the special-audit right: 01 sorts before 0101 and takes it as a
    // child, but a department 12 under 0200 comes first and stays at the top.
    for (const DeptTreeRow &row : rows) {
        if (placed.contains(row.code))
            continue;
        // Skipped rather than placed, so that the parent can still take it even when the parent's
        // row comes later.
        if (specialAudit && !row.parentCode.isEmpty())
            continue;
        placed.insert(row.code);
        DeptNode node{row.code, row.name, {}};
        添加下级部门(node);
        top.append(std::move(node));
    }
    return top;
}

QList<Claimant> LoadClaimants(const db::Db &db, const QString &deptNo)
{
    QList<Claimant> out;
    // The inner join leaves out a post whose job number has no staff record.
    db.forEach(QStringLiteral("SELECT p.工号, e.姓名 FROM 岗位信息new p INNER JOIN 员工档案 e ON e.工号 = p.工号"
                              " WHERE p.职能部门代号 = ? ORDER BY length(p.工号), p.工号"),
               {deptNo}, [&](const db::Row &r) {
                   out.append({r.str(QStringLiteral("工号")), r.str(QStringLiteral("姓名"))});
               });
    return out;
}

std::optional<DeptInfo> FindDept(const db::Db &db, const QString &code)
{
    // 终止日期 is not tested, so a department that has ended is still found, unlike in the tree.
    auto r = db.queryOne(QStringLiteral("SELECT 职能部门编号, 职能部门名称, 职能部门类别代号 FROM 职能部门new"
                                        " WHERE 职能部门编号 = ?"),
                         {code});
    if (!r)
        return std::nullopt;
    return DeptInfo{r->str(QStringLiteral("职能部门编号")), r->str(QStringLiteral("职能部门名称")),
                    r->str(QStringLiteral("职能部门类别代号"))};
}

std::optional<DeptInfo> ClaimDepartment(const db::Db &db, qint64 claimId)
{
    auto r = db.queryOne(QStringLiteral("SELECT c.部门代号, d.职能部门名称, d.职能部门类别代号"
                                        " FROM 报销单表 c INNER JOIN 职能部门new d ON d.职能部门编号 = c.部门代号"
                                        " WHERE c.报销单ID = ?"),
                         {claimId});
    if (!r)
        return std::nullopt;
    return DeptInfo{r->str(QStringLiteral("部门代号")), r->str(QStringLiteral("职能部门名称")),
                    r->str(QStringLiteral("职能部门类别代号"))};
}

} // namespace expenses

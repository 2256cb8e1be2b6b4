// The claim window's departments: the department scope whose claims it lists,
// the department tree a claim is filed for, the claimants of the session
// department and a claim's own department. Everything here only reads.
#pragma once

#include "claim_types.h"

namespace expenses {

// One row of 授权部门.
struct AuthorisedDept {
    QString code; // 部门代号
    QString name; // 部门名称
};

// The departments an employee is authorised for, ordered by the length of
// the code, then the code (so 9 comes before 10, and 10 before 101).
QList<AuthorisedDept> LoadAuthorisedDepts(const db::Db &db, const QString &employeeNo);

// The department scope (ClaimDeptScope) as a list of codes: the session
// department first, then, only without the special-audit right, the
// employee's authorised departments in their order. A code is listed once.
// The state lists bind these codes; they are never spliced into SQL.
QStringList ClaimDeptScope(const db::Db &db, const QString &sessionDeptNo, const QString &employeeNo,
                           bool specialAudit);

// One department of the claim window's tree.
struct DeptTreeRow {
    QString code;       // 职能部门new.职能部门编号
    QString name;       // 职能部门名称 without its line breaks
    QString parentCode; // 上级部门new.上级部门编号 of the open parent row ("" for none)
};

// The departments the tree offers, by code length then code: every active
// department with the special-audit right, else only the scope's ones. A
// department whose parent rows have all ended is left out; one with no
// parent row at all is kept.
QList<DeptTreeRow> LoadDeptTreeRows(const db::Db &db, const QStringList &scope, bool specialAudit);

// A node of the department tree.
struct DeptNode {
    QString code;
    QString name;
    QList<DeptNode> children;
    // The node's text: code, one blank, name.
    QString text() const { return code + QLatin1Char(' ') + name; }
};

// The tree of the rows. With the special-audit right the departments without
// a parent are the top level and every other department hangs under its
// parent; without it every department whose parent is not listed before it
// is a top-level node. A department is placed once (a second parent row or a
// cycle of parent links does not place it again).
QList<DeptNode> BuildDeptTree(const QList<DeptTreeRow> &rows, bool specialAudit);

// A staff member of the claimant list.
struct Claimant {
    QString employeeNo; // 岗位信息new.工号
    QString name;       // 员工档案.姓名
    // The list item: job number, one blank, name.
    QString itemText() const { return employeeNo + QLatin1Char(' ') + name; }
};

// The post holders of a department (one entry per post held), by the length
// of the job number, then the job number.
QList<Claimant> LoadClaimants(const db::Db &db, const QString &deptNo);

// A department as the claim sheet's department box shows it.
struct DeptInfo {
    QString code;
    QString name;
    QString category; // 职能部门类别代号 ("" for none)
    // The box text: code, one blank, name.
    QString text() const { return code + QLatin1Char(' ') + name; }
};

std::optional<DeptInfo> FindDept(const db::Db &db, const QString &code);
// The stored claim's own department; nullopt when the claim or its
// department no longer exists.
std::optional<DeptInfo> ClaimDepartment(const db::Db &db, qint64 claimId);

} // namespace expenses

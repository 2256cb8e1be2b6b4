// Reads of the organisation and permission tables (staff, posts, post
// assignments, departments and their parents, menu rights, the non-daily
// right). Other programs fill these tables; this program only reads them.
// Every statement binds its values.
#pragma once

#include "db.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace common {

// ---- Post assignments (岗位员工new) ------------------------------------------

// One current post of a user as the login lists it: the ten session values
// in command-line order, plus whether it is the user's main post.
struct PostChoice {
    QString employeeNo;        // the job number as asked for (not trimmed)
    QString employeeName;      // 员工档案.姓名
    QString deptNo;            // 职能部门new.职能部门编号
    QString deptName;          // 职能部门new.职能部门名称
    QString postNo;            // 岗位信息new.岗位代号
    QString postName;          // 岗位信息new.岗位名称
    QString deptCategoryCode;  // 职能部门类别.部门类别代号
    QString deptCategoryName;  // 职能部门类别.部门类别名称
    QString postCategoryNo;    // 岗位类别.岗位类别编号
    QString postCategoryName;  // 岗位类别.岗位类别名称
    bool mainPost = false;     // 岗位员工new.主要岗位: "主要" / "兼职"

    // The ten values in command-line order (for common::setSessionValues).
    QStringList sessionValues() const;
    // The post list entry: department name + " " + post name + "(主要)" or "(兼职)".
    QString listText() const;
};

// The user's current posts: open assignments (离岗日期 IS NULL) of a current
// employee (离职日期 IS NULL), inner-joined to post, department, post
// category and department category; rows in the order the database returns
// them. The end dates of posts and departments are not tested.
QList<PostChoice> CurrentPostChoices(const db::Db &db, const QString &employeeNo);

// One row of 岗位员工new.
struct Assignment {
    QString postNo;       // 岗位代号
    QString employeeNo;   // 员工代号
    QString employeeName; // 员工档案.姓名 ("" when the job number matches no staff row)
    QDate start;          // 入岗日期
    QDate end;            // 离岗日期 (invalid = current)
    bool mainPost = false;
};

// SQL conditions on 岗位员工new (written with `alias.` in front of its
// columns) for use inside other queries; each takes the bound values listed.
// Held on a date d: 入岗日期 <= d AND (离岗日期 IS NULL OR 离岗日期 > d); binds d, d.
QString heldOnDateCondition(const QString &alias = QStringLiteral("岗位员工new"));
// Held in a month m ("YYYYMM"): the start month <= m and (no end or the end
// month >= m); binds m, m.
QString heldInMonthCondition(db::Engine engine, const QString &alias = QStringLiteral("岗位员工new"));

// Assignments of an employee held on date d / in month m ("YYYYMM"),
// main post first, then by start date and post code.
QList<Assignment> PostsHeldOn(const db::Db &db, const QString &employeeNo, const QDate &d);
QList<Assignment> PostsHeldInMonth(const db::Db &db, const QString &employeeNo, const QString &yyyymm);
// Holders of a post on date d / in month m, by start date.
QList<Assignment> PostHoldersOn(const db::Db &db, const QString &postNo, const QDate &d);
QList<Assignment> PostHoldersInMonth(const db::Db &db, const QString &postNo, const QString &yyyymm);

// ---- Posts (岗位信息new) -------------------------------------------------------

struct PostInfo {
    QString postNo;            // 岗位代号
    QString postName;          // 岗位名称
    QString deptNo;            // 职能部门代号
    QString holderNo;          // 工号 (the current holder; may be empty)
    QString holderName;        // 员工档案.姓名 by left join ("" when no staff row)
    QString holderEnglishName; // 员工档案.英文名
    QString postCategoryNo;    // 岗位类别代号
    bool deptHead = false;     // 部门主管
    QDate start;               // 起始日期
    QDate end;                 // 终止日期 (invalid = active)
    QString endReason;         // 终止原因
};

std::optional<PostInfo> FindPost(const db::Db &db, const QString &postNo);

// Head posts of department D on date d: 部门主管 = 1, 起始日期 <= d and
// (终止日期 IS NULL or 终止日期 > d); by post code.
QList<PostInfo> DeptHeadPostsOn(const db::Db &db, const QString &deptNo, const QDate &d);
// The present head posts: 部门主管 = 1 and 终止日期 IS NULL; by post code.
QList<PostInfo> PresentDeptHeadPosts(const db::Db &db, const QString &deptNo);

// ---- Departments ------------------------------------------------------------

// The two readings of a department's current parent in 上级部门new.
enum class ParentReading {
    LatestStart, // the row with the greatest 起始日期 (the shared department tree)
    OpenRow,     // the row with 终止日期 IS NULL (the claim window's tree)
};

// The current parent code of a department; "" for a top-level department
// (NULL parent, or no row in that reading).
QString CurrentParentDept(const db::Db &db, const QString &deptNo,
                          ParentReading reading = ParentReading::LatestStart);
// The same for every department that has a row in that reading: code → parent
// code ("" for NULL). Departments without a row are missing (top level).
QHash<QString, QString> CurrentParentDepts(const db::Db &db, ParentReading reading = ParentReading::LatestStart);
// The statement CurrentParentDepts reads: 职能部门编号, 上级部门编号 of the
// current rows in that reading, by ID (the first row of a code counts).
db::Statement CurrentParentDeptsStatement(ParentReading reading = ParentReading::LatestStart);

// ---- Permissions --------------------------------------------------------------

// One menu right of a post: a GroupPrivilege row of a group granted to the
// post (岗位权限设置.授权 = 1).
struct MenuRight {
    QString groupId;      // 岗位权限设置.组代号
    QString formName;     // GroupPrivilege.FormName: the name of a menu item
    bool enabled = false; // GroupPrivilege.Popedom: 0 false, any other number true
    bool hasNull = false; // FormName or Popedom is NULL: the row cannot be applied
};

// The menu rights of a post in ascending Popedom order, so that applying them
// in order leaves each item with the largest value any granted group gives it.
QList<MenuRight> MenuRightsOfPost(const db::Db &db, const QString &postNo);

// Whether the employee holds the right to see non-daily departments:
// a 非日常部门权限 row with 权限 = 1 and 终止日期 IS NULL.
bool HoldsNonDailyRight(const db::Db &db, const QString &employeeNo);
// The statement HoldsNonDailyRight asks: a row when the right is held.
db::Statement NonDailyRightStatement(const QString &employeeNo);

// ---- Name lookups ("" when nothing matches) -----------------------------------

// The holder's name of a post (岗位信息new left join 员工档案 on 工号).
QString PostHolderName(const db::Db &db, const QString &postNo);
// 员工档案.姓名 of a job number.
QString EmployeeName(const db::Db &db, const QString &employeeNo);
// 职能部门new.职能部门名称 of a department code.
QString DeptName(const db::Db &db, const QString &deptNo);
// 岗位信息new.岗位名称 of a post code.
QString PostName(const db::Db &db, const QString &postNo);

} // namespace common

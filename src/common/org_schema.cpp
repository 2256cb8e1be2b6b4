// The organisation and permission tables. Other programs fill them in
// production; this program only reads them.
#include "schema.h"

namespace common {

// Each index is listed after the table it covers and has to stay there. No foreign keys are
// declared: tables are linked by plain VARCHAR(20) codes, so rows can be loaded in any order and a
// code may match nothing, which the reads allow for with left joins or by dropping the row.
// History is kept as rows with a start and an end date, where a NULL end means still current. The
// schema does not limit a department to one open row in 上级部门new, so the readers order by ID and
// take the first. Its index on department and start date serves the search for the latest start.
void CreateOrgTables(const db::Db &db)
{
    // Words in braces are not SQL but marks for column types to be filled in before a statement
    // runs, so new columns should use them too. "Group" is quoted because GROUP is a reserved
    // word; PostgreSQL then keeps its capital letter, and queries must quote it the same way.
    // GroupPrivilege is unquoted here and in its query, so both fold alike. Flags without NOT NULL
    // can hold NULL, which a test such as 权限 = 1 treats as not set. 授权 defaults to 1, so a row
    // inserted without it is a grant, while 部门主管 and 主要岗位 default to 0.
    createTables(db, {
        QStringLiteral("CREATE TABLE 员工档案 ("
                       " 工号 VARCHAR(20) NOT NULL PRIMARY KEY,"
                       " 姓名 VARCHAR(50),"
                       " 帐号密码 VARCHAR(50),"
                       " 离职日期 {DATETIME},"
                       " 英文名 VARCHAR(50),"
                       " 岗位编号 VARCHAR(20),"
                       " 员工类别 VARCHAR(20),"
                       " 临时工号 VARCHAR(20),"
                       " 正式工号 VARCHAR(20))"),
        QStringLiteral("CREATE TABLE 职能部门类别 ("
                       " 部门类别代号 VARCHAR(20) NOT NULL PRIMARY KEY,"
                       " 部门类别名称 VARCHAR(50))"),
        QStringLiteral("CREATE TABLE 岗位类别 ("
                       " 岗位类别编号 VARCHAR(20) NOT NULL PRIMARY KEY,"
                       " 岗位类别名称 VARCHAR(50),"
                       " 非阅处对象 {BIT} DEFAULT 0)"),
        QStringLiteral("CREATE TABLE 职能部门new ("
                       " 职能部门编号 VARCHAR(20) NOT NULL PRIMARY KEY,"
                       " 职能部门名称 VARCHAR(100),"
                       " 简称 VARCHAR(20),"
                       " 职能部门类别代号 VARCHAR(20),"
                       " 非日常 {BIT},"
                       " 显示协调位置 INTEGER,"
                       " 发票领用 {BIT},"
                       " 帐号 VARCHAR(50),"
                       " 终止日期 {DATETIME})"),
        QStringLiteral("CREATE TABLE 上级部门new ("
                       " ID {ID},"
                       " 职能部门编号 VARCHAR(20) NOT NULL,"
                       " 上级部门编号 VARCHAR(20),"
                       " 起始日期 {DATETIME},"
                       " 终止日期 {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_上级部门new_部门 ON 上级部门new (职能部门编号, 起始日期)"),
        QStringLiteral("CREATE TABLE 岗位信息new ("
                       " 岗位代号 VARCHAR(20) NOT NULL PRIMARY KEY,"
                       " 岗位名称 VARCHAR(100),"
                       " 职能部门代号 VARCHAR(20),"
                       " 工号 VARCHAR(20),"
                       " 岗位类别代号 VARCHAR(20),"
                       " 部门主管 {BIT} DEFAULT 0,"
                       " 起始日期 {DATETIME},"
                       " 终止日期 {DATETIME},"
                       " 终止原因 VARCHAR(200),"
                       " 主要职责 {TEXT},"
                       " 备注 VARCHAR(200))"),
        QStringLiteral("CREATE INDEX IX_岗位信息new_部门 ON 岗位信息new (职能部门代号)"),
        QStringLiteral("CREATE INDEX IX_岗位信息new_工号 ON 岗位信息new (工号)"),
        QStringLiteral("CREATE TABLE 岗位员工new ("
                       " ID {ID},"
                       " 岗位代号 VARCHAR(20) NOT NULL,"
                       " 员工代号 VARCHAR(20) NOT NULL,"
                       " 入岗日期 {DATETIME},"
                       " 离岗日期 {DATETIME},"
                       " 主要岗位 {BIT} DEFAULT 0)"),
        QStringLiteral("CREATE INDEX IX_岗位员工new_员工 ON 岗位员工new (员工代号)"),
        QStringLiteral("CREATE INDEX IX_岗位员工new_岗位 ON 岗位员工new (岗位代号)"),
        QStringLiteral("CREATE TABLE 岗位权限设置 ("
                       " ID {ID},"
                       " 组代号 VARCHAR(20) NOT NULL,"
                       " 岗位代号 VARCHAR(20) NOT NULL,"
                       " 授权 {BIT} DEFAULT 1)"),
        QStringLiteral("CREATE INDEX IX_岗位权限设置_岗位 ON 岗位权限设置 (岗位代号)"),
        QStringLiteral("CREATE TABLE \"Group\" ("
                       " GroupID VARCHAR(20) NOT NULL PRIMARY KEY,"
                       " GroupName VARCHAR(50),"
                       " FileLevel {FLOAT})"),
        QStringLiteral("CREATE TABLE GroupPrivilege ("
                       " ID {ID},"
                       " GroupID VARCHAR(20) NOT NULL,"
                       " FormName VARCHAR(100),"
                       " Popedom {BIT})"),
        QStringLiteral("CREATE INDEX IX_GroupPrivilege_Group ON GroupPrivilege (GroupID)"),
        QStringLiteral("CREATE TABLE 权限委托设置 ("
                       " ID {ID},"
                       " 岗位 VARCHAR(20) NOT NULL,"
                       " 受委托岗位 VARCHAR(20) NOT NULL,"
                       " 委托类型 VARCHAR(50) NOT NULL,"
                       " 委托开始日期 {DATETIME},"
                       " 委托结束日期 {DATETIME})"),
        QStringLiteral("CREATE TABLE 非日常部门权限 ("
                       " ID {ID},"
                       " 工号 VARCHAR(20) NOT NULL,"
                       " 权限 {BIT},"
                       " 终止日期 {DATETIME})"),
    });
}

} // namespace common

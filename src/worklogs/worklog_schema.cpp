/*
 * Lays out storage for daily logs, the approval paths they follow and the routing steps they
 * collect, as one list of statements handed to common::createTables. Rows refer to each other by
 * value alone: 日志ID and 路径ID carry no foreign key, so the database neither rejects a step without
 * its log nor removes steps along with one.
 */
#include "worklog_schema.h"

#include "common/schema.h"

namespace worklogs {

// Each index follows its table in the list, since it can only be created on an existing table;
// keep that order when adding one. The braced words such as {ID} and {BIT} are placeholders rather
// than SQL, so these statements can't be run as they stand.
void CreateWorkLogTables(const db::Db &db)
{
    // Column order in the indexes matters: (部门类别代号, ID) puts a category's lowest-ID path first, so
    // of paths 3 and 7 it meets 3. The index on (日志ID, 环节序号) can't be unique, because a
    // single-stage log has several steps all numbered 0. 同意 and 审批日期 accept NULL so that a step
    // can be stored before its decision.
    common::createTables(db, {
        QStringLiteral("CREATE TABLE office工作日志 ("
                       " ID {ID},"
                       " 日期 {DATETIME} NOT NULL,"
                       " 操作员工号 VARCHAR(20) NOT NULL,"
                       " 天气 {TEXT},"
                       " 温度 {TEXT},"
                       " 自查情况 {TEXT},"
                       " 自查时间 VARCHAR(10),"
                       " 自查时间点 VARCHAR(8),"
                       " 整改情况 {TEXT},"
                       " 复查时间 {DATETIME},"
                       " 复查人 VARCHAR(20),"
                       " 部门 VARCHAR(20),"
                       " 岗位 VARCHAR(20),"
                       " 备注 {TEXT},"
                       " 审批内容 {TEXT},"
                       " 提交日期 {DATETIME},"
                       " 通过 {BIT},"
                       " 流转结束日期 {DATETIME})"),
        // One log per writer and day, also when two workstations save at once.
        QStringLiteral("CREATE UNIQUE INDEX UX_office工作日志_员工日期 ON office工作日志 (操作员工号, 日期)"),
        QStringLiteral("CREATE INDEX IX_office工作日志_日期 ON office工作日志 (日期)"),
        QStringLiteral("CREATE TABLE 工作日志审批路径 ("
                       " ID {ID},"
                       " 部门类别代号 VARCHAR(20),"
                       " 路径代号 VARCHAR(50),"
                       " 单级流转 {BIT})"),
        QStringLiteral("CREATE INDEX IX_工作日志审批路径_类别 ON 工作日志审批路径 (部门类别代号, ID)"),
        QStringLiteral("CREATE TABLE 工作日志审批路径详细 ("
                       " 路径ID INTEGER NOT NULL,"
                       " 审批环节序号 SMALLINT,"
                       " 部门代号 VARCHAR(20),"
                       " 岗位代号 VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_工作日志审批路径详细_路径 ON 工作日志审批路径详细 (路径ID, 审批环节序号)"),
        QStringLiteral("CREATE TABLE 工作日志流转情况 ("
                       " Uniqueid {ID},"
                       " 日志ID INTEGER NOT NULL,"
                       " 环节序号 SMALLINT,"
                       " 部门代号 VARCHAR(20),"
                       " 岗位代号 VARCHAR(20),"
                       " 审批内容 {TEXT},"
                       " 同意 {BIT},"
                       " 审批日期 {DATETIME},"
                       " 审批人 VARCHAR(50))"),
        QStringLiteral("CREATE INDEX IX_工作日志流转情况_日志 ON 工作日志流转情况 (日志ID, 环节序号)"),
        QStringLiteral("CREATE INDEX IX_工作日志流转情况_岗位 ON 工作日志流转情况 (部门代号, 岗位代号, 审批日期)"),
        QStringLiteral("CREATE TABLE 工作日志查看关系 ("
                       " 查看人岗位代号 VARCHAR(20),"
                       " 查看人工号 VARCHAR(20),"
                       " 被查看人岗位代号 VARCHAR(20),"
                       " 被查看人工号 VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_工作日志查看关系_查看人 ON 工作日志查看关系 (查看人岗位代号, 查看人工号)"),
    });
}

} // namespace worklogs

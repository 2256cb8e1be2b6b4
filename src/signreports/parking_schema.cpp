/*
 * Lays out the storage behind parking-fee discount requests as one list of CREATE statements
 * passed to common::createTables. The number in 编号 ties a request to its attachments, its routing
 * steps and its record path. In the two settings tables 编号 is instead the number of a path
 * setting, shared by the setting and its detailed steps, so the two kinds of number must not be
 * joined. No foreign keys are declared, so code that adds or removes rows has to keep these links
 * itself.
 */
#include "parking_schema.h"

#include "common/db.h"
#include "common/schema.h"

namespace signreports {

// Each index stands after its table in the list; keep that order, because an index can only be
// created on a table that exists. Types in braces, such as {ID} or {MONEY}, are not SQL as
// written, so run these statements through common::createTables and not directly.
void CreateParkingTables(const db::Db &db)
{
    // The unique index refuses a second request with the same 编号. The (编号, 序) indexes give one
    // request's steps in order but are not unique, so they accept a repeated 序. The index on (岗位,
    // 审批时间) suits a search for one post's steps with 审批时间 NULL. Under the rate rule noted below, a
    // setting with 大于 10 and 小于 20 takes a rate of 10 but not 20, so adjoining settings can share
    // a bound without overlapping.
    common::createTables(db, {
        // One row per request, found by 编号. 审批时间 and 审批通过 hold the
        // outcome once the routing ended.
        QStringLiteral("CREATE TABLE 停车费优惠签报记录 ("
                       " ID {ID},"
                       " 编号 VARCHAR(40),"
                       " 日期 {DATETIME},"
                       " 事由 {TEXT},"
                       " 车库 VARCHAR(100),"
                       " 车位 VARCHAR(50),"
                       " 车牌号 VARCHAR(30),"
                       " 登记人 VARCHAR(100),"
                       " 地址 VARCHAR(200),"
                       " DJ_ID INTEGER,"
                       " 收费项目 VARCHAR(20),"
                       " 收费标准 {MONEY},"
                       " 当前收费标准 {MONEY},"
                       " 实收金额 {MONEY},"
                       " 调整幅度 {DECIMAL},"
                       " 管理处 VARCHAR(20),"
                       " 签报人 VARCHAR(50),"
                       " 调整时间 {DATETIME},"
                       " 提交时间 {DATETIME},"
                       " 审批时间 {DATETIME},"
                       " 审批通过 {BIT},"
                       " 数据处理时间 {DATETIME},"
                       " 数据处理人 VARCHAR(50),"
                       " 流水号 INTEGER,"
                       " 作废日期 {DATETIME},"
                       " 作废人 VARCHAR(50))"),
        QStringLiteral("CREATE UNIQUE INDEX UX_停车费优惠签报记录_编号 ON 停车费优惠签报记录 (编号)"),
        QStringLiteral("CREATE TABLE 停车费优惠签报记录附件 ("
                       " ID {ID},"
                       " 编号 VARCHAR(40),"
                       " 附件名称 VARCHAR(260),"
                       " 附件 {BLOB})"),
        QStringLiteral("CREATE INDEX IX_停车费优惠签报记录附件_编号 ON 停车费优惠签报记录附件 (编号)"),
        // One row per step a request reached; pending while 审批时间 is NULL.
        QStringLiteral("CREATE TABLE 停车费优惠签报审批单 ("
                       " ID {ID},"
                       " 编号 VARCHAR(40),"
                       " 部门 VARCHAR(20),"
                       " 岗位 VARCHAR(20),"
                       " 序 INTEGER,"
                       " 审批意见 {TEXT},"
                       " 审批时间 {DATETIME},"
                       " 审批结果 {BIT},"
                       " 审批人 VARCHAR(50))"),
        QStringLiteral("CREATE INDEX IX_停车费优惠签报审批单_岗位 ON 停车费优惠签报审批单 (岗位, 审批时间)"),
        QStringLiteral("CREATE INDEX IX_停车费优惠签报审批单_编号 ON 停车费优惠签报审批单 (编号, 序)"),
        // The record path of each request (step numbers need not follow on).
        QStringLiteral("CREATE TABLE 停车费优惠签报审批路径 ("
                       " ID {ID},"
                       " 编号 VARCHAR(40),"
                       " 部门 VARCHAR(20),"
                       " 岗位 VARCHAR(20),"
                       " 序 INTEGER)"),
        QStringLiteral("CREATE INDEX IX_停车费优惠签报审批路径_编号 ON 停车费优惠签报审批路径 (编号, 序)"),
        // Path settings by discount rate: a setting applies when 大于 <= rate < 小于.
        QStringLiteral("CREATE TABLE 停车费优惠签报审批路径设置 ("
                       " ID {ID},"
                       " 编号 VARCHAR(20),"
                       " 名称 VARCHAR(100),"
                       " 大于 {DECIMAL},"
                       " 小于 {DECIMAL},"
                       " 流水号 INTEGER)"),
        QStringLiteral("CREATE TABLE 停车费优惠签报审批路径设置详细 ("
                       " ID {ID},"
                       " 编号 VARCHAR(20),"
                       " 序 INTEGER,"
                       " 部门 VARCHAR(20),"
                       " 岗位 VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_停车费优惠签报审批路径设置详细_编号 ON 停车费优惠签报审批路径设置详细 (编号, 序)"),
    });
}

} // namespace signreports

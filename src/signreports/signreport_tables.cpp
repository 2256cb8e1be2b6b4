/*
 * Defines the storage of sign-reports as one ordered list of SQL statements handed to a shared
 * helper. A report's header row is tied to its detail, attachment and routing rows only by the
 * document number kept as text in 文号, 签报文号 or 签报编号. No foreign key backs that link, so code that
 * renumbers or deletes a header must also handle the dependent rows itself. Approval paths stand
 * apart from single reports: 签报流程 and its steps in 签报流程设置 share 流程代号, and 顺序 gives the order of
 * the steps. The routing rows record what happened to one report.
 */
#include "signreport_schema.h"

#include "common/db.h"
#include "common/schema.h"

namespace signreports {

// The sign-report header, its detail tables, attachments, approval paths and
// routing steps.
void CreateSignReportRecordTables(const db::Db &db)
{
    // Each index follows its table because the statement needs the table to exist, and no CREATE
    // has IF NOT EXISTS, so the tables must be absent beforehand. The pair index lets ('A','1')
    // and ('A','2') coexist, and also repeated 'A' rows whose 流水号 is NULL, since NULLs count as
    // distinct. For the three types named in its WHERE, the partial index refuses a second 'A'
    // whatever the 流水号. The joined-number index is not unique: ('A','12') and ('A1','2') both give
    // 'A12'. A lookup must repeat its COALESCE expression to use it. 结束 and 作废 are never NULL,
    // unlike the other flags.
    common::createTables(db, {
        // One row per sign-report. 流水号 is text of digits: legacy serials
        // keep their leading zeros, this program writes none.
        QStringLiteral("CREATE TABLE 签报情况表 ("
                       " ID {ID},"
                       " 文号字 VARCHAR(60),"
                       " 流水号 VARCHAR(20),"
                       " 签报标题 {TEXT},"
                       " 签报类型 VARCHAR(40),"
                       " 类型详细 VARCHAR(60),"
                       " 部门编号 VARCHAR(20),"
                       " 管理处 VARCHAR(20),"
                       " 签报事由 {TEXT},"
                       " 用户代号 VARCHAR(20),"
                       " 拟稿人 VARCHAR(50),"
                       " 拟稿日期 {DATETIME},"
                       " 签报性质 VARCHAR(100),"
                       " 调整日期 {DATETIME},"
                       " 房屋性质 VARCHAR(130),"
                       " 调整金额 {MONEY},"
                       " 计算方式 VARCHAR(50),"
                       " 收费项目 VARCHAR(130),"
                       " 精度 VARCHAR(10),"
                       " 提交日期 {DATETIME},"
                       " 审批日期 {DATETIME},"
                       " 同意修改 {BIT},"
                       " 结束 {BIT} NOT NULL DEFAULT 0,"
                       " 数据修改日期 {DATETIME},"
                       " 处理人 VARCHAR(50),"
                       " 作废 {BIT} NOT NULL DEFAULT 0,"
                       " 作废日期 {DATETIME},"
                       " 发送 {BIT},"
                       " 结果 VARCHAR(100),"
                       " sc {BIT},"
                       " 自动修改 {BIT},"
                       " 备注 {TEXT},"
                       " 报空管理费 {MONEY},"
                       " ZH_ID INTEGER,"
                       " 签报类型代号 VARCHAR(20))"),
        QStringLiteral("CREATE UNIQUE INDEX UX_签报情况表_文号 ON 签报情况表 (文号字, 流水号)"),
        QStringLiteral("CREATE UNIQUE INDEX UX_签报情况表_文号字 ON 签报情况表 (文号字)"
                       " WHERE 签报类型 IN ('减免签报', '更名签报', '收费标准调整签报')"),
        QStringLiteral("CREATE INDEX IX_签报情况表_拟稿人 ON 签报情况表 (用户代号, 签报类型, 作废, 结束)"),
        // Legacy reports: the statistics by type and draft date, the lookup by
        // the whole number (文号字 followed by 流水号, a NULL part giving nothing).
        QStringLiteral("CREATE INDEX IX_签报情况表_类型日期 ON 签报情况表 (签报类型代号, 拟稿日期)"),
        QStringLiteral("CREATE INDEX IX_签报情况表_文号全 ON 签报情况表 ((COALESCE(文号字, '') || COALESCE(流水号, '')))"),
        QStringLiteral("CREATE TABLE 签报减免信息 ("
                       " ID {ID},"
                       " 文号 VARCHAR(60),"
                       " ZH_ID INTEGER,"
                       " 项目代号 VARCHAR(20),"
                       " 项目名称 VARCHAR(100),"
                       " 标准金额 {MONEY},"
                       " OLD应收金额 {MONEY},"
                       " 应收金额 {MONEY},"
                       " 减免方式 VARCHAR(20),"
                       " 减免开始日期 {DATETIME},"
                       " 减免结束日期 {DATETIME},"
                       " 减免金额 {MONEY},"
                       " 减免日期 {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_签报减免信息_文号 ON 签报减免信息 (文号)"),
        QStringLiteral("CREATE TABLE 签报更名信息 ("
                       " ID {ID},"
                       " 文号 VARCHAR(60),"
                       " S_ID INTEGER,"
                       " 原业户姓名 VARCHAR(100),"
                       " 现业户姓名 {TEXT},"
                       " 更改日期 {DATETIME},"
                       " Updatedate {DATETIME},"
                       " czyDH VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_签报更名信息_文号 ON 签报更名信息 (文号)"),
        QStringLiteral("CREATE TABLE 签报收费标准情况表 ("
                       " ID {ID},"
                       " 签报文号 VARCHAR(60),"
                       " S_ID INTEGER,"
                       " ZH_ID INTEGER,"
                       " 费用项目代号 VARCHAR(20),"
                       " 费用项目名称 VARCHAR(100),"
                       " 说明 {TEXT},"
                       " 原标准 {MONEY},"
                       " 原实收 {MONEY},"
                       " 标准金额 {MONEY},"
                       " 实收金额 {MONEY},"
                       " 调整日期 {DATETIME},"
                       " 备注 {TEXT},"
                       " 地址 {TEXT},"
                       " 业户 VARCHAR(100))"),
        QStringLiteral("CREATE INDEX IX_签报收费标准情况表_文号 ON 签报收费标准情况表 (签报文号)"),
        QStringLiteral("CREATE TABLE 签报附件情况表 ("
                       " ID {ID},"
                       " 签报文号 VARCHAR(60),"
                       " 附件名称 VARCHAR(200),"
                       " 文件名 VARCHAR(260),"
                       " 内容 {BLOB},"
                       " 备注 {TEXT})"),
        QStringLiteral("CREATE INDEX IX_签报附件情况表_文号 ON 签报附件情况表 (签报文号, 文件名)"),
        // Approval paths: a path per kind and department category, its steps
        // by post. 签报类型名称 holds the same kind name as 签报类别.
        QStringLiteral("CREATE TABLE 签报流程 ("
                       " ID {ID},"
                       " 流程代号 VARCHAR(20),"
                       " 流程名称 VARCHAR(100),"
                       " 签报类别 VARCHAR(40),"
                       " 签报类型名称 VARCHAR(40),"
                       " 部门类别 VARCHAR(20),"
                       " 设置日期 {DATETIME},"
                       " 终止日期 {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_签报流程_类别 ON 签报流程 (签报类别, 部门类别)"),
        QStringLiteral("CREATE TABLE 签报流程设置 ("
                       " ID {ID},"
                       " 流程代号 VARCHAR(20),"
                       " 部门编号 VARCHAR(20),"
                       " 岗位编号 VARCHAR(20),"
                       " 顺序 INTEGER)"),
        QStringLiteral("CREATE INDEX IX_签报流程设置_流程 ON 签报流程设置 (流程代号, 顺序)"),
        // One row per step a report reached.
        QStringLiteral("CREATE TABLE 签报流转情况表 ("
                       " ID {ID},"
                       " 签报文号 VARCHAR(60),"
                       " 部门编号 VARCHAR(20),"
                       " 岗位编号 VARCHAR(20),"
                       " 审批人 VARCHAR(50),"
                       " 顺序 SMALLINT,"
                       " 意见 {TEXT},"
                       " 日期 {DATETIME},"
                       " 同意 SMALLINT,"
                       " 流程序 SMALLINT,"
                       " 附加流程 SMALLINT,"
                       " 用户代号 VARCHAR(20),"
                       " 用户名 VARCHAR(50))"),
        QStringLiteral("CREATE INDEX IX_签报流转情况表_文号 ON 签报流转情况表 (签报文号, 顺序)"),
        QStringLiteral("CREATE INDEX IX_签报流转情况表_岗位 ON 签报流转情况表 (部门编号, 岗位编号, 日期)"),
        // The approval worklist of a post.
        QStringLiteral("CREATE INDEX IX_签报流转情况表_岗位日期 ON 签报流转情况表 (岗位编号, 日期)"),
        // Household lines of a fee-standard adjustment report (filled by the
        // program that makes those reports; the approval only reads them).
        QStringLiteral("CREATE TABLE 日常收费标准调整签报明细 ("
                       " ID {ID},"
                       " 签报编号 VARCHAR(60),"
                       " S_ID INTEGER,"
                       " 分等标准 VARCHAR(50),"
                       " 单价 {MONEY},"
                       " 原金额 {MONEY},"
                       " 新金额 {MONEY},"
                       " 差额 {MONEY})"),
        QStringLiteral("CREATE INDEX IX_日常收费标准调整签报明细_签报 ON 日常收费标准调整签报明细 (签报编号)"),
    });
}

} // namespace signreports

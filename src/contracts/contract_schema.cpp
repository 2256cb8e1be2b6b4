#include "contract_schema.h"

#include "common/db.h"
#include "common/schema.h"

namespace contracts {

void CreateContractTables(const db::Db &db)
{
    common::createTables(db, {
        // The contract record; rows come from outside the program. Every
        // other contract table links to it by 合同编号.
        QStringLiteral("CREATE TABLE 合同信息 ("
                       " ID {ID},"
                       " 合同编号 VARCHAR(50) NOT NULL,"
                       " 合同名称 {TEXT},"
                       " 合同类型 VARCHAR(50),"
                       " 对应部门 VARCHAR(20),"
                       " 合同签订日期 {DATETIME},"
                       " 合同生效日期 {DATETIME},"
                       " 合同起始日期 {DATETIME},"
                       " 合同终止日期 {DATETIME},"
                       " 合同中止日期 {DATETIME},"
                       " 合同期限 {DECIMAL},"
                       " 字 VARCHAR(10),"
                       " 合同状态 VARCHAR(50),"
                       " 是否是合格供方 {BIT},"
                       " 合格供方代码 VARCHAR(50),"
                       " 对方单位 {TEXT},"
                       " 对方开户行 {TEXT},"
                       " 对方帐号 {TEXT},"
                       " 签约人 VARCHAR(100),"
                       " 对方签约人 VARCHAR(100),"
                       " 合同金额 {MONEY},"
                       " 是否含税 {BIT},"
                       " 约定税率 {DECIMAL},"
                       " 开口合同 {BIT},"
                       " 主要条款 {TEXT},"
                       " 流转通过 {BIT},"
                       " 流转结束日期 {DATETIME})"),
        QStringLiteral("CREATE UNIQUE INDEX UX_合同信息_编号 ON 合同信息 (合同编号)"),
        QStringLiteral("CREATE INDEX IX_合同信息_部门 ON 合同信息 (对应部门)"),

        // The dated instalments of a contract's payment plan; 余额 is the
        // part not yet paid.
        QStringLiteral("CREATE TABLE 合同付款计划表 ("
                       " ID {ID},"
                       " 合同编号 VARCHAR(50),"
                       " 付款日期 {DATETIME},"
                       " 付款金额 {MONEY},"
                       " 余额 {MONEY},"
                       " 付款条件 {TEXT})"),
        QStringLiteral("CREATE INDEX IX_合同付款计划表_合同 ON 合同付款计划表 (合同编号, 付款日期)"),

        // One payment of one plan row through one expense claim (凭证编号 =
        // the claim's number); 支付确认单编号 is set when the cashier pays
        // the claim, 作废 when the claim is rejected or voided.
        QStringLiteral("CREATE TABLE 合同付款记录 ("
                       " ID {ID},"
                       " 合同付款计划ID INTEGER,"
                       " 付款日期 {DATETIME},"
                       " 付款金额 {MONEY},"
                       " 凭证编号 VARCHAR(50),"
                       " 支付确认单编号 VARCHAR(50),"
                       " 科目代号 VARCHAR(50),"
                       " 备注 {TEXT},"
                       " 作废 {BIT} DEFAULT 0)"),
        QStringLiteral("CREATE INDEX IX_合同付款记录_计划 ON 合同付款记录 (合同付款计划ID)"),
        QStringLiteral("CREATE INDEX IX_合同付款记录_凭证 ON 合同付款记录 (凭证编号)"),

        // The receipt plan of a receipt contract; 余额 is the part not yet
        // received.
        QStringLiteral("CREATE TABLE 合同收款计划表 ("
                       " ID {ID},"
                       " 合同编号 VARCHAR(50),"
                       " 收款日期 {DATETIME},"
                       " 收款金额 {MONEY},"
                       " 余额 {MONEY},"
                       " 收款条件 {TEXT})"),
        QStringLiteral("CREATE INDEX IX_合同收款计划表_合同 ON 合同收款计划表 (合同编号, 收款日期)"),
        // One receipt booked against a receipt-plan line.
        QStringLiteral("CREATE TABLE 合同收款记录 ("
                       " ID {ID},"
                       " 合同收款计划ID INTEGER,"
                       " 收款日期 {DATETIME},"
                       " 收款金额 {MONEY},"
                       " 科目代号 VARCHAR(50),"
                       " 备注 {TEXT})"),
        QStringLiteral("CREATE INDEX IX_合同收款记录_计划 ON 合同收款记录 (合同收款计划ID)"),

        // Contract types: 合同类别 is "付款合同" or "收款合同".
        QStringLiteral("CREATE TABLE 合同类型 ("
                       " 合同类型编号 VARCHAR(50) NOT NULL PRIMARY KEY,"
                       " 合同类型 VARCHAR(100),"
                       " 合同类别 VARCHAR(20))"),

        // Suppliers and the departments each serves.
        QStringLiteral("CREATE TABLE 供方信息 ("
                       " 供应商编号 VARCHAR(50) NOT NULL PRIMARY KEY,"
                       " 供应商名称 VARCHAR(200),"
                       " 类别 VARCHAR(50),"
                       " 结束日期 {DATETIME})"),
        QStringLiteral("CREATE TABLE 供方对应部门 ("
                       " ID {ID},"
                       " 供应商编号 VARCHAR(50) NOT NULL,"
                       " 职能部门编号 VARCHAR(20) NOT NULL)"),
        QStringLiteral("CREATE INDEX IX_供方对应部门_部门 ON 供方对应部门 (职能部门编号, 供应商编号)"),

        // The record path of one contract: 环节序号 0 on every row of a
        // single-stage path, 1..N on a multi-stage one; a post once per path.
        QStringLiteral("CREATE TABLE 合同实际流转路径设置 ("
                       " ID {ID},"
                       " 合同编号 VARCHAR(50) NOT NULL,"
                       " 环节序号 INTEGER,"
                       " 部门编号 VARCHAR(20),"
                       " 岗位编号 VARCHAR(20),"
                       " 决策权 {BIT},"
                       " 单级流转 {BIT})"),
        QStringLiteral("CREATE INDEX IX_合同路径_合同 ON 合同实际流转路径设置 (合同编号, 环节序号)"),

        // The routing steps reached; 日期 NULL = the step waits.
        QStringLiteral("CREATE TABLE 合同流转信息表 ("
                       " ID {ID},"
                       " 合同编号 VARCHAR(50) NOT NULL,"
                       " 环节序号 INTEGER,"
                       " 部门编号 VARCHAR(20),"
                       " 岗位编号 VARCHAR(20),"
                       " 决策权 {BIT},"
                       " 意见 {TEXT},"
                       " 日期 {DATETIME},"
                       " 同意 {BIT},"
                       " 审批人 VARCHAR(50))"),
        QStringLiteral("CREATE INDEX IX_合同流转_合同 ON 合同流转信息表 (合同编号, 环节序号)"),
        QStringLiteral("CREATE INDEX IX_合同流转_岗位 ON 合同流转信息表 (岗位编号, 部门编号)"),

        // Files of a contract shown on the countersign sheet (类别 "图片" = picture).
        QStringLiteral("CREATE TABLE 合同信息附件 ("
                       " ID {ID},"
                       " 合同ID INTEGER,"
                       " 名称 VARCHAR(200),"
                       " 附件 {BLOB},"
                       " 类别 VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_合同信息附件_合同 ON 合同信息附件 (合同ID)"),

        // Files kept by the contract attachment window.
        QStringLiteral("CREATE TABLE 合同附件 ("
                       " ID {ID},"
                       " 合同编号 VARCHAR(50),"
                       " 文件名 VARCHAR(200),"
                       " 文件类型 VARCHAR(50),"
                       " 附件 {BLOB},"
                       " CzyDH VARCHAR(20),"
                       " updatedate {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_合同附件_合同 ON 合同附件 (合同编号)"),

        // The performance plan: control nodes with their completion checks.
        QStringLiteral("CREATE TABLE 合同履行计划表 ("
                       " ID {ID},"
                       " 合同编号 VARCHAR(50),"
                       " 阶段 VARCHAR(200),"
                       " 要求 {TEXT},"
                       " 时间节点 {DATETIME},"
                       " 完成情况 {TEXT},"
                       " 检查人 VARCHAR(50),"
                       " 检查日期 {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_合同履行计划表_合同 ON 合同履行计划表 (合同编号)"),
    });
}

} // namespace contracts

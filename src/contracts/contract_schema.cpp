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
    });
}

} // namespace contracts

#include "approval_schema.h"

#include "common/db.h"
#include "common/schema.h"

namespace expenses::approval {

void CreateApprovalTables(const db::Db &db)
{
    common::createTables(db, {
        // One approval phrase per row, owned by a job number.
        QStringLiteral("CREATE TABLE 个性化设置 ("
                       " ID {ID},"
                       " 员工编号 VARCHAR(20),"
                       " 关联信息 {TEXT})"),
        QStringLiteral("CREATE INDEX IX_个性化设置_员工 ON 个性化设置 (员工编号)"),

        // A payment confirmation slip: the claims of one payment method the
        // cashier paid on one day.
        QStringLiteral("CREATE TABLE 报销支付确认单 ("
                       " ID {ID},"
                       " 报销支付单编号 VARCHAR(50) NOT NULL,"
                       " 流水号 INTEGER,"
                       " 支付日期 {DATETIME},"
                       " 确认人 VARCHAR(100),"
                       " 支付方式 VARCHAR(20),"
                       " 金额 {MONEY})"),
        QStringLiteral("CREATE UNIQUE INDEX UX_报销支付确认单_编号 ON 报销支付确认单 (报销支付单编号)"),
        QStringLiteral("CREATE INDEX IX_报销支付确认单_方式 ON 报销支付确认单 (支付方式, 支付日期)"),
        QStringLiteral("CREATE TABLE 报销支付确认清单 ("
                       " ID {ID},"
                       " 报销支付单编号 VARCHAR(50) NOT NULL,"
                       " 凭证编号 VARCHAR(50),"
                       " 姓名 {TEXT},"
                       " 银行 {TEXT},"
                       " 卡号 {TEXT},"
                       " 单位 {TEXT},"
                       " 用途 {TEXT},"
                       " 支票号码 VARCHAR(50),"
                       " 金额 {MONEY})"),
        QStringLiteral("CREATE INDEX IX_报销支付确认清单_编号 ON 报销支付确认清单 (报销支付单编号)"),

        // Voucher numbers and serials are handed out as "largest + 1": two
        // cashiers numbering at once collide here instead of sharing one.
        QStringLiteral("CREATE UNIQUE INDEX UX_报销单表_凭证编号 ON 报销单表 (凭证编号)"),
        QStringLiteral("CREATE UNIQUE INDEX UX_报销单表_凭证流水号 ON 报销单表 (凭证流水号)"),
        QStringLiteral("CREATE INDEX IX_报销单表_支付 ON 报销单表 (审批通过, 财务支付确认日期, 付款方式)"),
    });
}

} // namespace expenses::approval

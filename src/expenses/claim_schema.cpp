/*
 * Builds the database side of expense claims and cost-allocation sheets by handing lists of SQL
 * statements to common::createTables. A claim is a row of 报销单表; its lines hang on 报销单ID, a line's
 * attachment records on 报销单明细ID and their pictures on 附件ID. An allocation sheet is keyed by its
 * number instead, and its lines and files repeat that number. No foreign key is declared, so the
 * database neither refuses an orphan row nor cascades a delete. The writing code has to keep the
 * links, as DeleteClaimLine does by removing pictures, attachment records and line in turn.
 */
#include "claim_schema.h"

#include "common/schema.h"

namespace expenses {

// Some rules the readers depend on are not enforced by these tables. 授权部门 may name a department
// twice for one employee, which ClaimDeptScope filters out, and 科目类别 may hold a category twice,
// where the tax account lookups order by ID to settle on one row. 财务科目 does have a primary key on
// 科目代号, so joining it to claim lines cannot multiply them. In 报销单表 a NULL 作废日期 or 报批日期 is itself
// the state "not voided" or "not submitted", which detail::editRefusal tests, so neither column
// may be given a default.
void CreateExpenseClaimTables(const db::Db &db)
{
    // An index statement has to come after the one that creates its table. Words in braces such as
    // {MONEY} are not SQL; they stand for column types and must be replaced before a statement
    // runs. PostgreSQL refuses 25 characters in a VARCHAR(20), while SQLite stores them, so a
    // length problem does not show on SQLite. A {BIT} without DEFAULT 0, such as 审批通过, stays NULL
    // until written, and a comparison with 0 does not match it. The unique index on 流水号 spans all
    // departments and years: after 2011-0101-000001 no other department can use serial 1 either.
    // NULL serials do not collide.
    common::createTables(db, {
        // The claim header. Besides the claim window's columns it carries the
        // ones the approval desk, the cashier, the allocation approval and the
        // contract payments write (one-matter-one-report figures, voucher
        // serial, cashier).
        QStringLiteral("CREATE TABLE 报销单表 ("
                       " 报销单ID {ID},"
                       " 报销单编号 VARCHAR(50),"
                       " 流水号 INTEGER,"
                       " 部门代号 VARCHAR(20),"
                       " 部门类别编号 VARCHAR(20),"
                       " 报销日期 {DATETIME},"
                       " 报销类型 VARCHAR(20),"
                       " 报销费用类别 VARCHAR(100),"
                       " 付款方式 VARCHAR(20),"
                       " 发卡银行 {TEXT},"
                       " 银行卡种类 {TEXT},"
                       " 银行卡号 {TEXT},"
                       " 对方单位名称 {TEXT},"
                       " 对方银行 {TEXT},"
                       " 对方帐号 {TEXT},"
                       " 报销人 VARCHAR(100),"
                       " 制单人 VARCHAR(100),"
                       " 金额 {MONEY},"
                       " CzyDH VARCHAR(20),"
                       " updatedate {DATETIME},"
                       " 重填报销单编号 VARCHAR(50),"
                       " 报批日期 {DATETIME},"
                       " 审批路径编号 VARCHAR(50),"
                       " 审批环节序号 INTEGER,"
                       " 审批通过 {BIT},"
                       " 审批日期 {DATETIME},"
                       " 备注 {TEXT},"
                       " 作废日期 {DATETIME},"
                       " 报销单类型 VARCHAR(20),"
                       " 一事一报 {BIT} DEFAULT 0,"
                       " 合同编号 VARCHAR(50),"
                       " 票据编号 {TEXT},"
                       " 出票单位 {TEXT},"
                       " 合同名称 {TEXT},"
                       " 甲方 {TEXT},"
                       " 乙方 {TEXT},"
                       " 合同总金额 {MONEY},"
                       " 合同已付金额 {MONEY},"
                       " 本次请款金额 {MONEY},"
                       " 合同累计付款 {MONEY},"
                       " 合同剩余金额 {MONEY},"
                       " 申请付款理由 {TEXT},"
                       " 相关签报 {TEXT},"
                       " 相关合同 {TEXT},"
                       " 预算 {MONEY},"
                       " 预算余额 {MONEY},"
                       " 累计余额 {MONEY},"
                       " 剩余预算余额 {MONEY},"
                       " 凭证编号 VARCHAR(50),"
                       " 凭证流水号 INTEGER,"
                       " 凭证打印日期 {DATETIME},"
                       " 报销支付单编号 VARCHAR(50),"
                       " 财务支付确认日期 {DATETIME},"
                       " 出纳退回 {BIT} DEFAULT 0,"
                       " 出纳退回原因 {TEXT},"
                       " 出纳 VARCHAR(100),"
                       " 出纳退回日期 {DATETIME})"),
        // Claim numbers and serials are handed out as "largest + 1": the
        // indexes make two workstations saving at once collide instead of
        // sharing a number.
        QStringLiteral("CREATE UNIQUE INDEX UX_报销单表_编号 ON 报销单表 (报销单编号)"),
        QStringLiteral("CREATE UNIQUE INDEX UX_报销单表_流水号 ON 报销单表 (流水号)"),
        // A department's claims, and the sums of every department's claims
        // of a period (the objective data's provided queries): with the void
        // mark, day and amount beside the code, those sums read this index
        // in its order alone instead of looking up each claim's row.
        QStringLiteral("CREATE INDEX IX_报销单表_部门 ON 报销单表 (部门代号, 作废日期, 报销日期, 金额)"),
        QStringLiteral("CREATE INDEX IX_报销单表_报批 ON 报销单表 (部门代号, 报批日期)"),
        QStringLiteral("CREATE INDEX IX_报销单表_审批 ON 报销单表 (部门代号, 审批日期, 报批日期)"),

        QStringLiteral("CREATE TABLE 报销单明细 ("
                       " ID {ID},"
                       " 报销单ID INTEGER NOT NULL,"
                       " 科目代号 VARCHAR(50),"
                       " 摘要 {TEXT},"
                       " 金额 {MONEY},"
                       " 税额 {MONEY},"
                       " 应税科目 VARCHAR(50),"
                       " 预算 {MONEY},"
                       " 预算余额 {MONEY},"
                       " 累计余额 {MONEY},"
                       " 剩余预算余额 {MONEY},"
                       " czydh VARCHAR(20),"
                       " updatedate {DATETIME})"),
        // The claim lists read each claim's line total and smallest summary
        // from this index alone. PostgreSQL cannot index a summary of any
        // length, so there the summary stays out.
        db.engine() == db::Engine::SQLite
            ? QStringLiteral("CREATE INDEX IX_报销单明细_报销单 ON 报销单明细 (报销单ID, 金额, 税额, 摘要)")
            : QStringLiteral("CREATE INDEX IX_报销单明细_报销单 ON 报销单明细 (报销单ID, 金额, 税额)"),
        QStringLiteral("CREATE INDEX IX_报销单明细_科目 ON 报销单明细 (科目代号, 报销单ID)"),

        // Approval path settings and their steps (filled outside).
        QStringLiteral("CREATE TABLE 报销审批路径设置 ("
                       " ID {ID},"
                       " 审批路径代号 VARCHAR(50),"
                       " 审批路径名称 VARCHAR(100),"
                       " 报销部门类别代号 VARCHAR(20),"
                       " 报销类别 VARCHAR(100),"
                       " 金额下限 {MONEY},"
                       " 金额上限 {MONEY},"
                       " 本部门主管审批 {BIT},"
                       " 本部门审批岗位 VARCHAR(20))"),
        QStringLiteral("CREATE TABLE 报销审批路径 ("
                       " 报销审批ID INTEGER NOT NULL,"
                       " 审批环节序号 INTEGER,"
                       " 部门代号 VARCHAR(20),"
                       " 岗位代号 VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_报销审批路径_设置 ON 报销审批路径 (报销审批ID, 审批环节序号)"),

        // A claim's record path, copied at submission.
        QStringLiteral("CREATE TABLE 报销单审批路径 ("
                       " 报销单ID INTEGER NOT NULL,"
                       " 序号 INTEGER,"
                       " 部门代号 VARCHAR(20),"
                       " 岗位代号 VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_报销单审批路径_报销单 ON 报销单审批路径 (报销单ID, 序号)"),

        // The routing steps a claim has reached.
        QStringLiteral("CREATE TABLE 报销单审批 ("
                       " ID {ID},"
                       " 报销单ID INTEGER NOT NULL,"
                       " 部门代号 VARCHAR(20),"
                       " 岗位代号 VARCHAR(20),"
                       " 审批环节序号 INTEGER,"
                       " 同意 {BIT} DEFAULT 0,"
                       " 审批意见 {TEXT},"
                       " 审批日期 {DATETIME},"
                       " 审批人 VARCHAR(100),"
                       " 层次 VARCHAR(50),"
                       " updatedate {DATETIME},"
                       " Czydh VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_报销单审批_报销单 ON 报销单审批 (报销单ID, 审批日期)"),
        QStringLiteral("CREATE INDEX IX_报销单审批_岗位 ON 报销单审批 (岗位代号, 审批日期)"),

        // Attachment records of a claim line and their pictures and files.
        QStringLiteral("CREATE TABLE 报销附件 ("
                       " ID {ID},"
                       " 报销单明细ID INTEGER,"
                       " 附件类型 VARCHAR(50),"
                       " 签报号 {TEXT},"
                       " 金额 {MONEY},"
                       " 附件数量 {DECIMAL},"
                       " 票据编号 {TEXT},"
                       " 合同编号 VARCHAR(50),"
                       " 备注 {TEXT},"
                       " 项目 {TEXT},"
                       " 品名 {TEXT},"
                       " 型号 {TEXT},"
                       " 数量 {DECIMAL},"
                       " 单价 {MONEY},"
                       " 出票单位 {TEXT},"
                       " 采购单编号 VARCHAR(50),"
                       " 采购清单ID INTEGER,"
                       " CzyDH VARCHAR(20),"
                       " updatedate {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_报销附件_明细 ON 报销附件 (报销单明细ID)"),
        QStringLiteral("CREATE TABLE 报销附件图片 ("
                       " ID {ID},"
                       " 附件ID INTEGER,"
                       " J图片 {BLOB},"
                       " J图标 {BLOB},"
                       " 后缀 VARCHAR(50),"
                       " 图片 {TEXT},"
                       " 图标 {TEXT})"),
        QStringLiteral("CREATE INDEX IX_报销附件图片_附件 ON 报销附件图片 (附件ID)"),

        // Chart of accounts and expense categories (filled outside).
        QStringLiteral("CREATE TABLE 财务科目 ("
                       " 科目代号 VARCHAR(50) NOT NULL PRIMARY KEY,"
                       " 科目名称 VARCHAR(200),"
                       " 上级科目代号 VARCHAR(50),"
                       " 终止日期 {DATETIME},"
                       " 预算 {BIT},"
                       " 非预算 {BIT},"
                       " 其他 {BIT},"
                       " 冲成本 {BIT},"
                       " 向公司借款 {BIT},"
                       " 支出项 {BIT},"
                       " 科目属性 VARCHAR(50),"
                       " 费用类别 VARCHAR(100))"),
        QStringLiteral("CREATE INDEX IX_财务科目_上级 ON 财务科目 (上级科目代号)"),
        QStringLiteral("CREATE TABLE 科目类别对应科目 ("
                       " 类别 VARCHAR(100),"
                       " 科目代号 VARCHAR(50))"),
        QStringLiteral("CREATE INDEX IX_科目类别对应科目_类别 ON 科目类别对应科目 (类别, 科目代号)"),
        QStringLiteral("CREATE INDEX IX_科目类别对应科目_科目 ON 科目类别对应科目 (科目代号)"),
        QStringLiteral("CREATE TABLE 科目类别 ("
                       " ID {ID},"
                       " 类别 VARCHAR(100),"
                       " 税额科目 VARCHAR(50),"
                       " 终止 {BIT})"),

        // Income vouchers (accounting data filled outside).
        QStringLiteral("CREATE TABLE 收入凭证 ("
                       " ID {ID},"
                       " 收款部门编号 VARCHAR(20),"
                       " 凭证日期 {DATETIME},"
                       " 交审日期 {DATETIME},"
                       " 审批日期 {DATETIME},"
                       " 审批同意 {BIT},"
                       " 作废日期 {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_收入凭证_部门 ON 收入凭证 (收款部门编号, 凭证日期)"),
        QStringLiteral("CREATE TABLE 收入凭证明细 ("
                       " ID {ID},"
                       " 凭证ID INTEGER NOT NULL,"
                       " 科目代号 VARCHAR(50),"
                       " 科目名称 VARCHAR(200),"
                       " 贷方金额 {MONEY},"
                       " 借方金额 {MONEY})"),
        QStringLiteral("CREATE INDEX IX_收入凭证明细_凭证 ON 收入凭证明细 (凭证ID, 科目代号)"),

        // The departments an employee is authorised for (filled outside).
        QStringLiteral("CREATE TABLE 授权部门 ("
                       " 工号 VARCHAR(20),"
                       " 部门代号 VARCHAR(20),"
                       " 部门名称 VARCHAR(100))"),
        QStringLiteral("CREATE INDEX IX_授权部门_工号 ON 授权部门 (工号)"),

        // Staff bank cards (rows created outside) and payee accounts.
        QStringLiteral("CREATE TABLE 银行卡设置 ("
                       " 员工编号 VARCHAR(20),"
                       " 银行 {TEXT},"
                       " 卡名 {TEXT},"
                       " 卡号 {TEXT},"
                       " 用途 VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_银行卡设置_员工 ON 银行卡设置 (员工编号)"),
        QStringLiteral("CREATE TABLE 银行帐号 ("
                       " ID {ID},"
                       " 部门编号 VARCHAR(20),"
                       " 对方单位 {TEXT},"
                       " 开户银行 {TEXT},"
                       " 银行帐号 {TEXT})"),
        QStringLiteral("CREATE INDEX IX_银行帐号_部门 ON 银行帐号 (部门编号)"),
    });
}

// Can run before or after CreateExpenseClaimTables, since no statement in either list names a
// table of the other. The two groups meet only through stored values: 报销单ID in 分摊单表 and 分摊单表附件
// refers to a claim, and 报销单编号 in 分摊单明细表 holds a claim number for each department's line. These
// columns may be NULL, so a sheet can be stored before any claim exists for it, and the database
// does not update them when a claim changes or goes.
void CreateAllocationTables(const db::Db &db)
{
    // 分摊单表 has no generated ID, so lines and files are found by the text of 分摊单编号; changing a
    // sheet's number means changing it in 分摊单明细表 and 分摊单表附件 in the same transaction. If two saves
    // both read 7 as the largest serial and try 8, the unique index fails the second insert, which
    // then needs a fresh serial. The tables do not check that the shares add up: a sheet of 100.00
    // is stored just as readily with lines of 60.00 and 30.00 as with 60.00 and 40.00, so the
    // writer must see to it.
    common::createTables(db, {
        QStringLiteral("CREATE TABLE 分摊单表 ("
                       " 分摊单编号 VARCHAR(50) NOT NULL PRIMARY KEY,"
                       " 流水号 INTEGER,"
                       " 分摊日期 {DATETIME},"
                       " 分摊方式 VARCHAR(20),"
                       " 分摊类型 VARCHAR(20),"
                       " 分摊费用类别 VARCHAR(100),"
                       " 付款方式 VARCHAR(20),"
                       " 发卡银行 {TEXT},"
                       " 银行卡种类 {TEXT},"
                       " 银行卡号 {TEXT},"
                       " 对方单位名称 {TEXT},"
                       " 对方银行 {TEXT},"
                       " 对方帐号 {TEXT},"
                       " 分摊部门 VARCHAR(20),"
                       " 制单人 VARCHAR(100),"
                       " 报销人 VARCHAR(100),"
                       " 对应科目 VARCHAR(50),"
                       " 附件类型 VARCHAR(50),"
                       " 项目 {TEXT},"
                       " 出票单位 {TEXT},"
                       " 签报号 {TEXT},"
                       " 规格型号 {TEXT},"
                       " 品名 {TEXT},"
                       " 数量 {DECIMAL},"
                       " 单价 {MONEY},"
                       " 票据编号 {TEXT},"
                       " 票据数量 INTEGER,"
                       " 金额 {MONEY},"
                       " 状态 VARCHAR(20),"
                       " 分摊说明 {TEXT},"
                       " 分摊摘要 {TEXT},"
                       " 税额 {MONEY},"
                       " 应税科目 {TEXT},"
                       " CzyDH VARCHAR(20),"
                       " updatedate {DATETIME},"
                       " 报销单ID INTEGER,"
                       " 提交日期 {DATETIME},"
                       " 是否通过 {BIT},"
                       " 通过日期 {DATETIME},"
                       " 作废日期 {DATETIME})"),
        // Sheet serials are handed out as "largest + 1".
        QStringLiteral("CREATE UNIQUE INDEX UX_分摊单表_流水号 ON 分摊单表 (流水号)"),
        // A department's sheets in the list's order (day, then number),
        // without sorting them.
        QStringLiteral("CREATE INDEX IX_分摊单表_部门 ON 分摊单表 (分摊部门, 分摊日期, 分摊单编号)"),
        QStringLiteral("CREATE INDEX IX_分摊单表_报销单 ON 分摊单表 (报销单ID)"),
        QStringLiteral("CREATE TABLE 分摊单明细表 ("
                       " ID {ID},"
                       " 分摊单编号 VARCHAR(50) NOT NULL,"
                       " 部门编号 VARCHAR(20),"
                       " 分摊比例 {DECIMAL},"
                       " 分摊金额 {MONEY},"
                       " 分摊税额 {MONEY},"
                       " 应税科目 VARCHAR(50),"
                       " 部门分摊摘要 {TEXT},"
                       " CzyDH VARCHAR(20),"
                       " updatedate {DATETIME},"
                       " 报销单编号 VARCHAR(50))"),
        QStringLiteral("CREATE INDEX IX_分摊单明细表_分摊单 ON 分摊单明细表 (分摊单编号)"),
        QStringLiteral("CREATE TABLE 分摊单表附件 ("
                       " ID {ID},"
                       " 分摊单编号 VARCHAR(50),"
                       " 附件类型 VARCHAR(50),"
                       " 附件文件名 {TEXT},"
                       " 附件 {BLOB},"
                       " 上传人 VARCHAR(100),"
                       " 上传人工号 VARCHAR(20),"
                       " 上传日期 {DATETIME},"
                       " 报销单ID INTEGER)"),
        QStringLiteral("CREATE INDEX IX_分摊单表附件_分摊单 ON 分摊单表附件 (分摊单编号)"),
        QStringLiteral("CREATE INDEX IX_分摊单表附件_报销单 ON 分摊单表附件 (报销单ID)"),
    });
}

} // namespace expenses

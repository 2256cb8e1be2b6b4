// The tables of the expense-claim road.
#pragma once

#include "common/db.h"

namespace expenses {

// The claim records and what the claim window reads with them:
// 报销单表, 报销单明细 (the claims and their lines),
// 报销审批路径设置, 报销审批路径 (approval path settings, filled outside),
// 报销单审批路径 (a claim's record path), 报销单审批 (its routing steps),
// 报销附件, 报销附件图片 (attachment records of a line and their files),
// 财务科目, 科目类别对应科目, 科目类别 (accounts and expense categories),
// 收入凭证, 收入凭证明细 (income vouchers, filled outside),
// 授权部门 (authorised departments), 银行卡设置, 银行帐号 (bank cards and
// payee accounts).
// Unique indexes: 报销单表.报销单编号 and 报销单表.流水号 (numbers handed out
// as "largest + 1").
void CreateExpenseClaimTables(const db::Db &db);

// The cost-allocation sheets: 分摊单表, 分摊单明细表, 分摊单表附件.
void CreateAllocationTables(const db::Db &db);

} // namespace expenses

// Putting back the records a claim was to settle, when the claim will never
// be paid (voided in the claim window, rejected on the approval desk). The
// claim's kind (报销单类型) picks the routine: "合同付款", "结账退款" or
// "物资采购". Each releases a record once: records already released are left
// alone, so a second call changes nothing. Call them inside the caller's
// transaction together with the claim's own closing write.
#pragma once

#include "common/db.h"

#include <QDate>
#include <QString>

namespace expenses {

// The live contract payments made through the claim (合同付款记录.凭证编号 =
// the claim number, 作废 = 0) give their 付款金额 back to the 余额 of
// their plan row (合同付款计划表) and become void (作废 = 1).
void VoidContractPayments(const db::Db &db, const QString &claimNo);

// The fee lines refunded by the claim (WYZJ.退款凭证编号 = the claim number)
// lose the refund number and the dates ZJ_Jzrq, ZJ_Tzrq, ZJ_Tkrq; their
// updatedate becomes `today`.
void ResetDepositRefunds(const db::Db &db, const QString &claimNo, const QDate &today);

// The purchase payments of the claim (KC采购付款记录.报销单ID) without a
// result yet lower 已付金额 of their plan (KC采购付款计划) by their 金额 and get
// `result` ("作废" when voided, "审批未通过" when rejected) as 处理结果.
// Always true.
bool ReversePurchasePayments(const db::Db &db, qint64 claimId, const QString &result);

// Runs the routine of the claim's kind (nothing for other kinds).
void ReleaseLinkedRecords(const db::Db &db, const QString &claimKind, qint64 claimId, const QString &claimNo,
                          const QString &purchaseResult, const QDate &today);

} // namespace expenses

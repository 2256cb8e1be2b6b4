/*
 * Undoes what a claim had booked on contract plans, fee lines or purchase plans, with
 * ReleaseLinkedRecords picking the routine by kind. The contract and purchase routines read the
 * open payments, correct their plans and then mark the payments closed, and that mark keeps a
 * second call from correcting the plans twice.
 */
#include "claim_linked.h"

namespace expenses {

void VoidContractPayments(const db::Db &db, const QString &claimNo)
{
    db.transaction([&] {
        const db::Rows payments = db.query(QStringLiteral("SELECT 合同付款计划ID, 付款金额 FROM 合同付款记录"
                                                          " WHERE 凭证编号 = ? AND 作废 = 0"),
                                           {claimNo});
        // One update per payment, so payments on the same plan add up: a balance of 100 with
        // payments of 30 and 20 ends at 150.
        for (const db::Row &p : payments)
            db.exec(QStringLiteral("UPDATE 合同付款计划表 SET 余额 = COALESCE(余额, 0) + ? WHERE ID = ?"),
                    {QVariant::fromValue(p.money(QStringLiteral("付款金额"))), p.value(QStringLiteral("合同付款计划ID"))});
        db.exec(QStringLiteral("UPDATE 合同付款记录 SET 作废 = 1 WHERE 凭证编号 = ? AND 作废 = 0"), {claimNo});
    });
}

void ResetDepositRefunds(const db::Db &db, const QString &claimNo, const QDate &today)
{
    // The number that selects the rows is cleared by the same statement, so a repeated call finds
    // none of them.
    db.exec(QStringLiteral("UPDATE WYZJ SET ZJ_Jzrq = NULL, ZJ_Tzrq = NULL, 退款凭证编号 = NULL, ZJ_Tkrq = NULL,"
                           " updatedate = ? WHERE 退款凭证编号 = ?"),
            {today, claimNo});
}

bool ReversePurchasePayments(const db::Db &db, qint64 claimId, const QString &result)
{
    db.transaction([&] {
        const QString open = QStringLiteral(" WHERE 报销单ID = ? AND COALESCE(处理结果, '') = ''");
        const db::Rows payments = db.query(QStringLiteral("SELECT 计划ID, 金额 FROM KC采购付款记录") + open, {claimId});
        for (const db::Row &p : payments)
            db.exec(QStringLiteral("UPDATE KC采购付款计划 SET 已付金额 = COALESCE(已付金额, 0) - ? WHERE ID = ?"),
                    {QVariant::fromValue(p.money(QStringLiteral("金额"))), p.value(QStringLiteral("计划ID"))});
        // The result must not be empty: the rows would still count as open, and a further call
        // would lower the plans again.
        db.exec(QStringLiteral("UPDATE KC采购付款记录 SET 处理结果 = ?") + open, {result, claimId});
    });
    return true;
}

void ReleaseLinkedRecords(const db::Db &db, const QString &claimKind, qint64 claimId, const QString &claimNo,
                          const QString &purchaseResult, const QDate &today)
{
    if (claimKind == QStringLiteral("合同付款"))
        VoidContractPayments(db, claimNo);
    else if (claimKind == QStringLiteral("结账退款"))
        ResetDepositRefunds(db, claimNo, today);
    else if (claimKind == QStringLiteral("物资采购"))
        ReversePurchasePayments(db, claimId, purchaseResult);
}

} // namespace expenses

// The payment history of a contract (支付情况察看) and the spreading of a
// payment amount over the plan rows (分摊).
#pragma once

#include "common/db.h"
#include "common/money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace contracts::payments {

// One payment record of the contract, voided ones included.
struct PaymentRecordRow {
    QDate date;
    Money amount;
    QString claimNo; // 凭证编号: the claim that made the payment
    QString slipNo;  // 支付确认单编号 ("" before the cashier paid)
    bool voided = false;
};

// The records of the contract's plan rows by 付款日期, then ID.
QList<PaymentRecordRow> ReadPaymentHistory(const db::Db &db, const QString &contractNo);

// "合计支付： X  确认支付： Y": the live records' amounts, and those of them
// the cashier confirmed; voided records are listed but not counted.
QString HistoryTotalsText(const QList<PaymentRecordRow> &rows);

// A plan-grid row as 分摊 sees it.
struct SpreadLine {
    qint64 planId = 0; // 0: a row added by an earlier 分摊
    bool ticked = false;
    Money balance;     // 余额
    QString payText;   // 本次付款金额
};

struct SpreadResult {
    bool refused = false;
    QString message;
    QList<SpreadLine> lines; // the rows afterwards (the added row last)
    Money added;             // the rest put on a new row (0: none)
    bool spread = false;     // false: nothing to spread (no amount), rows unchanged
};

// Spreads the amount from the first ticked row (the first row when none is
// ticked) down over the rows with a balance, ticking them; what no row takes
// goes onto a new ticked row. Rows an earlier 分摊 added are removed first.
// Refused ("超出合同应付总额，请核对") when the amount exceeds the contract's
// open balance; an amount of 0 or none changes nothing.
SpreadResult Spread(const QList<SpreadLine> &lines, const QString &amountText, const QString &contractBalanceText);

} // namespace contracts::payments

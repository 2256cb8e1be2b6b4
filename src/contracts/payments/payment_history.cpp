/*
 * Lists a contract's payment records with their totals and distributes an amount over its plan
 * rows. ReadPaymentHistory supplies the rows that HistoryTotalsText adds up. Spread works on its
 * own copy of the grid rows and touches no database, so its result takes effect only once the
 * caller uses it.
 */
#include "payment_history.h"

#include "payment_submit.h"

namespace contracts::payments {

QList<PaymentRecordRow> ReadPaymentHistory(const db::Db &db, const QString &contractNo)
{
    QList<PaymentRecordRow> out;
    db.read(QStringLiteral("SELECT r.付款日期, r.付款金额, r.凭证编号, r.支付确认单编号, r.作废 FROM 合同付款记录 r"
                           " INNER JOIN 合同付款计划表 p ON r.合同付款计划ID = p.ID"
                           " WHERE p.合同编号 = ? ORDER BY r.付款日期, r.ID"),
            {contractNo}, [&](const db::Cursor &r) {
                out << PaymentRecordRow{r.date(0), r.money(1), r.str(2), r.str(3), r.flag(4)};
            });
    return out;
}

QString HistoryTotalsText(const QList<PaymentRecordRow> &rows)
{
    Money paid, confirmed;
    for (const PaymentRecordRow &r : rows) {
        if (r.voided)
            continue;
        paid += r.amount;
        // A slip number marks the cashier's confirmation: live records of 300 with one and 200
        // without give 500 paid and 300 confirmed.
        if (!r.slipNo.isEmpty())
            confirmed += r.amount;
    }
    return QStringLiteral("合计支付： ") + paid.format() + QStringLiteral("  确认支付： ") + confirmed.format();
}

SpreadResult Spread(const QList<SpreadLine> &lines, const QString &amountText, const QString &contractBalanceText)
{
    SpreadResult r;
    r.lines = lines;
    const Money amount = LeadingMoney(amountText).value_or(Money());
    const Money open = LeadingMoney(contractBalanceText).value_or(Money());
    if (open < amount) {
        r.refused = true;
        r.message = QStringLiteral("超出合同应付总额，请核对");
        return r;
    }
    if (amount <= Money())
        return r;
    r.spread = true;
    QList<SpreadLine> kept;
    // Rows from an earlier run go before the start is searched, so their ticks cannot move it and
    // repeated runs do not pile up extra rows.
    for (const SpreadLine &l : lines)
        if (l.planId != 0)
            kept << l;
    r.lines = kept;
    int start = 0;
    for (int i = 0; i < r.lines.size(); ++i)
        if (r.lines[i].ticked) {
            start = i;
            break;
        }
    Money remaining = amount;
    // An amount of 500 over balances 200, 0 and 250 pays 200, skips the empty row, pays 250 and
    // leaves 50 for the added row below. Open rows above the start are not used.
    for (int i = start; i < r.lines.size() && remaining > Money(); ++i) {
        SpreadLine &l = r.lines[i];
        if (l.balance <= Money())
            continue; // nothing open on the row
        if (l.balance >= remaining) {
            l.payText = remaining.format();
            remaining = Money();
        } else {
            l.payText = l.balance.format();
            remaining -= l.balance;
        }
        l.ticked = true;
    }
    if (remaining > Money()) {
        SpreadLine extra;
        extra.ticked = true;
        extra.balance = remaining;
        extra.payText = remaining.format();
        r.lines << extra;
        r.added = remaining;
    }
    return r;
}

} // namespace contracts::payments

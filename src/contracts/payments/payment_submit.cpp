/*
 * Checks a contract payment and stores it as an expense claim with its lines, payment records and
 * reduced plan balances. CheckPayment only reads and stops at the first problem, so the order of
 * its checks decides which message appears. SubmitPayment runs the same checks again inside its
 * transaction, then writes the new plan rows, the claim, its lines and the records in that order,
 * because later rows need the ids and the claim number of earlier ones. A refusal at any point
 * leaves the transaction as an exception and comes back as text in the result.
 */
#include "payment_submit.h"

#include "payment_data.h"

#include "common/dialect.h"
#include "expenses/claim_save.h"
#include "platform/ui.h"

#include <QRegularExpression>

namespace contracts::payments {

namespace {

// The NULL carries the string type, so the parameter is bound as a text NULL and not as an untyped
// value.
QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s); }
QVariant money(const Money &m) { return QVariant::fromValue(m); }
// A number too large to store reads as 0 here. CheckPayment therefore tests the payment amount
// through LeadingMoney itself, where that case stays visible.
Money val(const QString &text) { return LeadingMoney(text).value_or(Money()); }

// Sets pastAmount because its callers run once the amount has been looked at; the budget-line
// check is the exception and resets it.
PaymentCheck refuse(const QString &text, int flags, PaymentCheck::Field focus = PaymentCheck::None,
                    const QString &title = QString())
{
    PaymentCheck c;
    c.kind = PaymentCheck::Refuse;
    c.text = text;
    c.flags = flags;
    c.title = title;
    c.focus = focus;
    c.pastAmount = true;
    return c;
}

// The null flags keep a missing column apart from an empty text, so the bank and the card number
// can each be refused with their own message.
struct Card {
    bool found = false;
    QString bank, kind, number;
    bool bankNull = true, numberNull = true;
};

Card cardOf(const db::Db &db, const QString &jobNo)
{
    Card c;
    const auto r = db.queryOne(QStringLiteral("SELECT 银行, 卡名, 卡号 FROM 银行卡设置 WHERE 员工编号 = ?") + db::sql::limit(1),
                               {jobNo});
    if (!r)
        return c;
    c.found = true;
    c.bank = r->str(QStringLiteral("银行"));
    c.kind = r->str(QStringLiteral("卡名"));
    c.number = r->str(QStringLiteral("卡号"));
    c.bankNull = r->isNull(QStringLiteral("银行"));
    c.numberNull = r->isNull(QStringLiteral("卡号"));
    return c;
}

// Splits the "工号 姓名" text at its first space: "1021 A B" gives job number "1021" and name "A B",
// as the name section runs to the end.
QString jobNoOf(const QString &handler) { return handler.section(QLatin1Char(' '), 0, 0); }
QString nameOf(const QString &handler) { return handler.section(QLatin1Char(' '), 1); }

// Thrown to leave the transaction block from any depth; SubmitPayment catches it and passes the
// text on as the refusal.
struct Refused {
    QString text;
};

} // namespace

std::optional<Money> LeadingMoney(const QString &text)
{
    // Each part is optional, so the pattern also matches an empty string and the digit test below
    // has to sort that out. With whitespace removed first, "1 200元" reads as 1200, while "1,200"
    // stops at the comma and reads as 1.
    static const QRegularExpression leading(QStringLiteral("^[-+]?[0-9]*(\\.[0-9]*)?"));
    QString t = text;
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    const QString number = leading.match(t).captured(0);
    if (number.isEmpty() || number == QStringLiteral("-") || number == QStringLiteral("+") || number == QStringLiteral(".")
        || !number.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return Money();
    const auto m = Money::parse(number.endsWith(QLatin1Char('.')) ? number + QLatin1Char('0') : number);
    // Two outcomes must stay apart: text without a number gave 0 above, whereas a number that
    // cannot be parsed or stored gives nullopt, which CheckPayment refuses instead of ignoring.
    if (!m || !m->isStorable())
        return std::nullopt;
    return m;
}

PaymentCheck CheckPayment(const db::Db &db, const ContractPayment &p, int year, bool invoiceConfirmed)
{
    // 1. The account's budget line must be usable.
    if (!p.accountCode.isEmpty()) {
        // Runs before the amount is looked at, so an unusable account is reported even while the
        // amount is still empty.
        const QStringList warnings = BudgetLineWarnings(db, p.deptCode, year, p.accountCode);
        if (!warnings.isEmpty()) {
            PaymentCheck c = refuse(warnings.first(), ui::vbOKOnly, PaymentCheck::None, BudgetWarningTitle);
            c.pastAmount = false;
            return c;
        }
    }
    // 2. No amount: nothing happens.
    const auto amount = LeadingMoney(p.amountText);
    if (amount && amount->isZero()) {
        PaymentCheck c;
        c.kind = PaymentCheck::Silent;
        return c;
    }
    if (!amount)
        return refuse(QStringLiteral("付款金额超出范围，请核对"), ui::vbInformation);
    // 4. The handler.
    if (p.handler.isEmpty())
        return refuse(QStringLiteral("请确定经办人"), ui::vbOKOnly, PaymentCheck::Handler);
    // 5. The bank data of the payment method.
    if (p.method == QStringLiteral("现金")) {
        // Cash needs the handler's card and other methods the counterparty's bank data, because
        // SubmitPayment copies exactly that set onto the claim and leaves the other one NULL.
        const Card card = cardOf(db, jobNoOf(p.handler));
        if (!card.found)
            return refuse(QStringLiteral("你选择现金付款，但经办人 ") + p.handler + QStringLiteral(" 的银行卡信息未设置，请核对!"),
                          ui::vbInformation);
        if (card.bankNull)
            return refuse(p.handler + QStringLiteral("发卡银行未设置，请核对!"), ui::vbInformation);
        if (card.numberNull)
            return refuse(p.handler + QStringLiteral("银行卡号未设置，请核对!"), ui::vbInformation);
    } else {
        if (p.counterparty.isEmpty())
            return refuse(QStringLiteral("对方单位不能为空!"), ui::vbInformation);
        if (p.bank.isEmpty())
            return refuse(QStringLiteral("开户银行不能为空!"), ui::vbInformation);
        if (p.bankAccount.isEmpty())
            return refuse(QStringLiteral("银行帐号不能为空!"), ui::vbInformation);
    }
    // 6. An empty invoice number is confirmed.
    if (p.invoiceNo.isEmpty() && !invoiceConfirmed) {
        PaymentCheck c;
        c.kind = PaymentCheck::AskInvoice;
        c.text = QStringLiteral("你未输入发票编号，请核对\n\n确认不输入发票编号");
        c.flags = ui::vbYesNo;
        c.focus = PaymentCheck::Invoice;
        c.pastAmount = true;
        return c;
    }
    // 7. The expense category and the nature.
    if (p.category.isEmpty())
        return refuse(QStringLiteral("请选择报销费用类别"), ui::vbInformation, PaymentCheck::Category);
    if (p.nature.isEmpty())
        return refuse(QStringLiteral("请选择性质"), ui::vbInformation, PaymentCheck::Nature);
    // 8. The one-matter details: lines with accounts adding up to the amount.
    if (p.oneMatter) {
        Money total;
        bool lines = false;
        for (const PaymentDetailLine &l : p.details) {
            total += val(l.amountText);
            lines = lines || !l.account.isEmpty();
        }
        if (!lines)
            return refuse(QStringLiteral("请在详细信息内填写付款内容并选择科目"), ui::vbInformation, PaymentCheck::Details);
        if (total != *amount)
            return refuse(QStringLiteral("详细信息内的合计金额与付款金额不一致"), ui::vbInformation, PaymentCheck::Details);
    }
    // The ticked rows pay the amount, no more and no less.
    Money rows;
    bool any = false;
    for (const PaymentPlanLine &l : p.plan)
        if (l.ticked && !l.payText.isEmpty()) {
            any = true;
            rows += val(l.payText);
        }
    // With no ticked row carrying a pay text the comparison is skipped, so a payment outside the
    // plan passes. Otherwise an amount of 500 passes with rows of 300 and 200 and is refused with
    // 300 and 100.
    if (any && rows != *amount)
        return refuse(QStringLiteral("所选计划的本次付款金额合计") + rows.format() + QStringLiteral("与付款金额")
                          + amount->format() + QStringLiteral("不一致，请核对"),
                      ui::vbInformation);
    PaymentCheck pass;
    pass.pastAmount = true;
    return pass;
}

PaymentResult SubmitPayment(const db::Db &db, const ContractPayment &p, const QString &user, const QString &companyName,
                            const QDateTime &now)
{
    PaymentResult result;
    const Money amount = val(p.amountText);
    const Money paid = val(p.paidText);
    const Money total = val(p.totalText);
    const bool cash = p.method == QStringLiteral("现金");
    try {
        db.transactionWithUniqueRetry([&] {
            // The checks of 确定 hold whoever calls: a payment they refuse
            // writes nothing (the missing invoice number counts as confirmed,
            // a question only the window can ask).
            const PaymentCheck check = CheckPayment(db, p, now.date().year(), true);
            if (check.kind != PaymentCheck::Pass)
                throw Refused{check.text};
            // The block can run again, so ids from an abandoned attempt must go. Each plan row
            // then adds exactly one id, ticked or not, which keeps planIds[i] matched to p.plan[i]
            // for the record loop below.
            result.planIds.clear();
            // New plan rows for what 分摊 spread beyond the plan.
            for (const PaymentPlanLine &l : p.plan) {
                if (l.planId != 0) {
                    result.planIds << l.planId;
                    continue;
                }
                // The new row starts with its full amount open, so the common update further down
                // can take the payment off it like any other row.
                const Money rest = val(l.planAmountText);
                result.planIds << db.insert(QStringLiteral("INSERT INTO 合同付款计划表 (合同编号, 付款日期, 付款金额, 余额)"
                                                           " VALUES (?, ?, ?, ?)"),
                                            {p.contractNo, p.payDate.startOfDay(), money(rest), money(rest)});
            }
            // Drawn inside the block so that a repeated attempt asks for a number again. The year
            // is that of the payment date, not of now.
            const expenses::ClaimNumber number = expenses::NextClaimNumber(db, p.deptCode, p.payDate.year());
            Card card;
            if (cash)
                card = cardOf(db, jobNoOf(p.handler));
            Money claimTotal = amount;
            if (p.oneMatter) {
                // Adds up just the lines that get stored, those with an account, so the claim's
                // amount equals the sum of its lines.
                claimTotal = Money();
                for (const PaymentDetailLine &l : p.details)
                    if (!l.account.isEmpty())
                        claimTotal += val(l.amountText);
            }
            const QString invoice = p.invoiceNo.trimmed();
            const QVariant invoiceValue = p.invoiceNo.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(invoice);
            const QVariant none = QVariant(QMetaType::fromType<QString>());
            const QVariant noMoney = QVariant(QMetaType::fromType<double>());
            const bool om = p.oneMatter;
            const QString name = nameOf(p.handler);
            // Values bind by position, so columns, placeholders and list must change together;
            // 合同付款, the empty remark and the 0 for 出纳退回 are literals without a placeholder.
            // Contract and budget figures are filled only for a one-matter claim: a total of 10000
            // with 3000 paid and 2000 requested stores 5000 as cumulative and 5000 as remaining.
            result.claimId = db.insert(
                QStringLiteral("INSERT INTO 报销单表 (报销单编号, 部门类别编号, 部门代号, 流水号, 一事一报, 报销费用类别, 报销类型,"
                               " 报销日期, 付款方式, 发卡银行, 银行卡种类, 银行卡号, 对方单位名称, 对方帐号, 对方银行, 报销单类型,"
                               " 制单人, 报销人, 备注, 金额, 出纳退回, 票据编号, 合同编号, 出票单位, 合同名称, 甲方, 乙方,"
                               " 合同总金额, 合同已付金额, 本次请款金额, 合同累计付款, 合同剩余金额, 申请付款理由,"
                               " 预算, 预算余额, 累计余额, 剩余预算余额, CzyDH, updatedate)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '合同付款', ?, ?, '', ?, 0,"
                               " ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {number.number, textOrNull(p.deptCategory), p.deptCode, number.serial, om ? 1 : 0, p.category, p.nature,
                 p.payDate.startOfDay(), p.method, cash ? QVariant(card.bank) : none, cash ? QVariant(card.kind) : none,
                 cash ? QVariant(card.number) : none, cash ? none : QVariant(p.counterparty),
                 cash ? none : QVariant(p.bankAccount), cash ? none : QVariant(p.bank), name, name, money(claimTotal),
                 om ? invoiceValue : none, om ? QVariant(p.contractNo) : none, om ? QVariant(p.counterparty) : none,
                 om ? textOrNull(p.contractName.trimmed()) : none, om ? QVariant(companyName) : none,
                 om ? QVariant(p.counterparty) : none, om ? money(total) : noMoney, om ? money(paid) : noMoney,
                 om ? money(amount) : noMoney, om ? money(amount + paid) : noMoney,
                 om ? money(total - (amount + paid)) : noMoney, om ? QVariant(p.reason) : none,
                 om ? money(p.budgetTotal) : noMoney, om ? money(p.usedTotal) : noMoney,
                 om ? money(p.cumulativeTotal) : noMoney, om ? money(p.remainingTotal) : noMoney, user, now},
                QStringLiteral("报销单ID"));
            result.claimNo = number.number;
            const QString lineSql = QStringLiteral("INSERT INTO 报销单明细 (报销单ID, 摘要, 科目代号, 金额, 税额, 预算, 预算余额, 累计余额,"
                                                   " 剩余预算余额, CzyDH, updatedate) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?)");
            // An ordinary claim gets a single line for the whole amount, and its invoice and
            // contract numbers go onto an attachment tied to that line's id. A one-matter claim
            // already holds them in its header, so it gets lines only.
            if (!om) {
                const qint64 line = db.insert(lineSql, {result.claimId, QStringLiteral("支付") + p.contractName + QStringLiteral("的合同款"),
                                                        p.accountCode, money(amount), noMoney, noMoney, noMoney, noMoney,
                                                        user, now});
                db.exec(QStringLiteral("INSERT INTO 报销附件 (报销单明细ID, 附件类型, 项目, 金额, 附件数量, 票据编号, 合同编号,"
                                       " 出票单位, CzyDH, updatedate) VALUES (?, '合同', ?, ?, 1, ?, ?, ?, ?, ?)"),
                        {line, p.contractNo + QLatin1Char(' ') + p.contractName, money(amount), invoiceValue, p.contractNo,
                         p.counterparty, user, now});
            } else {
                for (const PaymentDetailLine &l : p.details)
                    if (!l.account.isEmpty())
                        db.insert(lineSql, {result.claimId, l.summary, l.account, money(val(l.amountText)),
                                            money(val(l.budgetText)), money(val(l.usedText)), money(val(l.cumulativeText)),
                                            money(val(l.remainingText)), user, now});
            }
            // The payment records; each plan row's balance goes down by its
            // amount while it still covers it.
            for (int i = 0; i < p.plan.size(); ++i) {
                const PaymentPlanLine &l = p.plan[i];
                // The same condition as in CheckPayment, so the records written add up to the
                // checked amount.
                if (!l.ticked || l.payText.isEmpty())
                    continue;
                const Money pay = val(l.payText);
                db.exec(QStringLiteral("INSERT INTO 合同付款记录 (合同付款计划ID, 付款日期, 付款金额, 凭证编号, 科目代号)"
                                       " VALUES (?, ?, ?, ?, ?)"),
                        {result.planIds[i], p.payDate.startOfDay(), money(pay), number.number, p.accountCode});
                // Test and subtraction form one statement, so two payments cannot both spend the
                // same balance: with 500 open, a first 300 leaves 200 and a second 300 changes no
                // row. A deleted row or a NULL balance also changes none, and the throw then gives
                // up the whole payment, claim included.
                if (db.exec(QStringLiteral("UPDATE 合同付款计划表 SET 余额 = 余额 - ? WHERE ID = ? AND 余额 >= ?"),
                            {money(pay), result.planIds[i], money(pay)})
                    != 1)
                    throw Refused{QStringLiteral("第") + QString::number(i + 1) + QStringLiteral("行计划（")
                                  + (l.planId == 0 ? p.payDate.toString(QStringLiteral("yyyy-MM-dd")) : l.dateText)
                                  + QStringLiteral("）的余额已不足本次付款金额") + pay.format()
                                  + QStringLiteral("，可能已由他人付款或删除，付款未处理")};
            }
        });
    } catch (const Refused &r) {
        // Clears the claim id, claim number and plan ids gathered so far, since they belong to the
        // abandoned attempt. Other exceptions are not caught here and reach the caller.
        result = PaymentResult();
        result.refusal = r.text;
        return result;
    }
    result.submitted = true;
    return result;
}

} // namespace contracts::payments

// What the contract payment window reads when it first shows: the contract's
// payment plan rows with what is paid against each, the account's defaults
// and budget-line warnings, the counterparty's bank, the handling
// department's staff and the expense categories. Nothing here writes.
#pragma once

#include "common/db.h"
#include "common/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace contracts::payments {

// A payment plan row with its paid amount: the sum of its live records
// (作废 = 0; voided and NULL records do not count).
struct PaymentPlanRow {
    qint64 id = 0;
    QDate date;                   // invalid when NULL
    std::optional<Money> amount;  // 付款金额
    Money paid;                   // 已付金额
    std::optional<Money> balance; // 余额
};

// The contract's plan rows by 付款日期, then ID.
QList<PaymentPlanRow> ReadPaymentPlanRows(const db::Db &db, const QString &contractNo);

// A row is due when its date is on or before today and its balance is
// neither NULL nor 0.
bool IsDue(const PaymentPlanRow &row, const QDate &today);

// The paid total and the open balance of a contract: total − paid.
Money PaidTotal(const QList<PaymentPlanRow> &rows);

// An account's defaults for the payment.
struct AccountDefaults {
    bool found = false;
    QString name;     // 科目名称
    QString nature;   // the first of 预算, 非预算, 冲成本, 向公司借款, 其他 that is set; "" for none
    QString category; // 费用类别
};
AccountDefaults ReadAccountDefaults(const db::Db &db, const QString &accountCode);

// The warnings of the account's first approved budget line of the year for
// the department: "科目是有公式项，不可使用，请更改。" when it has a formula,
// "科目是提取项目，不可使用，请更改。" when it has a data code (both may
// apply); none without such a line.
QStringList BudgetLineWarnings(const db::Db &db, const QString &deptCode, int year, const QString &accountCode);
inline const QString BudgetWarningTitle = QStringLiteral("提示!");

// The counterparty's bank and account (the first row of 银行帐号).
struct CounterpartyBank {
    bool found = false;
    QString bank;
    QString account;
};
CounterpartyBank ReadCounterpartyBank(const db::Db &db, const QString &counterparty);

// The department's staff, one entry per post held there: "工号 姓名".
QStringList ReadHandlers(const db::Db &db, const QString &deptCode);

// The expense categories (科目类别) by 类别: id and text.
struct ExpenseCategory {
    qint64 id = 0;
    QString name;
};
QList<ExpenseCategory> ReadExpenseCategories(const db::Db &db);

} // namespace contracts::payments

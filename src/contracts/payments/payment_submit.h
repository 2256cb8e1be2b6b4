// A contract payment becomes a new, unsubmitted expense claim of kind
// 合同付款 (确定 of the contract payment window).
//
// Guarantee: the submission is one transaction. It runs the checks of 确定
// itself, so no caller writes a claim they refuse; then it writes the new plan
// rows 分摊 added, the claim header under the next claim number, its lines, the attachment
// record and one payment record per ticked row with its amount, each paid
// plan row's stored 余额 lowered by the amount only while it still covers it.
// Anything refused or failing writes nothing.
#pragma once

#include "common/db.h"
#include "common/money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace contracts::payments {

// A row of the plan grid.
struct PaymentPlanLine {
    qint64 planId = 0;      // 0: a row 分摊 added beyond the plan
    bool ticked = false;
    QString dateText;       // 计划付款日期
    QString planAmountText; // 计划付款金额
    QString balanceText;    // 余额
    QString payText;        // 本次付款金额 ("" = none)
};

// A row of the detail grid (one-matter format).
struct PaymentDetailLine {
    QString account; // 科目代号 ("" = not a claim line)
    QString summary; // 摘要
    QString amountText;
    QString budgetText{}, usedText{}, cumulativeText{}, remainingText{};
};

// The window's fields as 确定 reads them.
struct ContractPayment {
    QString contractNo, contractName, totalText, paidText; // Text3(0) … Text3(3)
    QString accountCode;   // 科目代号 (Text10)
    QString deptCode;      // the handling department (Text8's Tag)
    QString deptCategory;  // its category (DTPicker1's Tag)
    QDate payDate;         // 付款日期
    QString handler;       // 经办人 entry "工号 姓名" ("" = none chosen)
    QString method;        // 付款方式: 银行-网上银行 or 现金
    QString nature;        // 性质: 预算, 非预算 or 其他 ("" = none chosen)
    QString category;      // 类别 ("" = none chosen)
    QString invoiceNo;     // 发票编号
    QString counterparty, bank, bankAccount;
    bool oneMatter = false; // 采用一事一报格式
    QString reason;         // 支付理由
    QString amountText;     // 付款金额 (Text1)
    Money budgetTotal, usedTotal, cumulativeTotal, remainingTotal;
    QList<PaymentPlanLine> plan;
    QList<PaymentDetailLine> details;
};

// The leading number of a text as exact money: blanks skipped, "1,000"
// reads 1, no number reads 0; nullopt when it is too large to keep.
std::optional<Money> LeadingMoney(const QString &text);

// The checks of 确定, in order; the first that fails says what to do.
struct PaymentCheck {
    enum Kind { Pass, Silent, Refuse, AskInvoice };
    enum Field { None, Handler, Invoice, Category, Nature, Details };
    Kind kind = Pass;
    QString text;
    int flags = 0;   // ui::MsgBox flags
    QString title;   // "" = the program's title
    Field focus = None;
    // The status "正在审核信息完整性 … …" is shown once the account and the
    // amount passed.
    bool pastAmount = false;
};
// `invoiceConfirmed`: the user answered Yes to going on without an invoice
// number. `year` is the server's year (budget-line test).
PaymentCheck CheckPayment(const db::Db &db, const ContractPayment &p, int year, bool invoiceConfirmed);

struct PaymentResult {
    bool submitted = false;
    QString refusal;        // why nothing was written
    QString claimNo;
    qint64 claimId = 0;
    QList<qint64> planIds;  // per plan line: its plan row (new rows included)
};

// Writes the claim and the payment records in one transaction (see above),
// after the checks of CheckPayment (the invoice number confirmed, the year
// of `now`): a payment they refuse writes nothing and gives their text as
// the refusal (none when the amount is nothing).
// `user` is written as CzyDH, `companyName` as 甲方 of a one-matter claim,
// `now` is the server's present moment.
PaymentResult SubmitPayment(const db::Db &db, const ContractPayment &p, const QString &user, const QString &companyName,
                            const QDateTime &now);

// The status texts of the submission.
inline const QString CheckingStatus = QStringLiteral("正在审核信息完整性 … …");
inline const QString ClaimStatus = QStringLiteral("正在处理报销凭证 … …");
inline const QString RecordStatus = QStringLiteral("正在处理付款记录.........");
inline const QString DoneStatus = QStringLiteral("处理完成，请及时提交报销审批");

} // namespace contracts::payments

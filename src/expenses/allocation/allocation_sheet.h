// Cost-allocation sheets: one expense (account, bills, amount and tax)
// divided over departments, one share per department. The header lives in
// 分摊单表, the shares in 分摊单明细表.
//
// These modules are the data side of the allocation window frm费用分摊: they
// never show a window or a message. A refusal comes back as a Notice that
// the window shows as it is; database failures are thrown as db::Error.
#pragma once

#include "expenses/claim_types.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace expenses::allocation {

// The fixed texts of the sheet.
namespace texts {
inline const QString ByQuantity = QStringLiteral("按数量分摊");
inline const QString ByRatio = QStringLiteral("按比例分摊");
inline const QString QuantityHeader = QStringLiteral("分摊数量");
inline const QString RatioHeader = QStringLiteral("分摊比例(%)");
inline const QString NotSubmitted = QStringLiteral("未提交");
inline const QString InApproval = QStringLiteral("审核中");
inline const QString Approved = QStringLiteral("审核通过");
inline const QString Rejected = QStringLiteral("审核未通过");
inline const QString Void = QStringLiteral("作废");
inline const QString Cash = QStringLiteral("现金");
inline const QString Bank = QStringLiteral("银行-网上银行");
inline const QString Internal = QStringLiteral("内部结算");
inline const QString CashNote = QStringLiteral("注意：采用现金付款方式，报销审批通过后，报销款将打入报销人的银行卡中，"
                                               "如果报销人的银行卡还未设置，请到银行卡设置模块中设置。");
inline const QString InternalNote = QStringLiteral("【内部结算】");
inline const QString ChequeHint = QStringLiteral("如果采用支票支付，请在开户银行及银行帐号中输入“*”");
inline const QString ClaimKind = QStringLiteral("分摊");
} // namespace texts

// The option and list values, in their index order.
QStringList KindValues();     // 分摊类型: 预算, 非预算, 其他
QStringList PaymentValues();  // 付款方式: 现金, 银行-网上银行, 内部结算
QStringList BillTypeValues(); // 附件类型: 发票, 收据, 合同, 分摊, 内部结算, 其他
QStringList MethodValues();   // 分摊方式: 按数量分摊, 按比例分摊

// ---- Numbers typed into boxes and cells ----------------------------------------------

// Whether a text (blanks around it ignored) is one plain decimal number:
// optional sign, digits, at most one point. "1,000", "12.3.4", "1e3" and
// letters are not.
bool IsPlainNumber(const QString &text);
// The number of a text that IsPlainNumber accepts, exactly; 0 otherwise
// (an empty box counts 0).
Money MoneyOf(const QString &text);
// "0.00" text of a value.
QString Fixed2(const Money &m);

// ---- The sheet as the window edits it ---------------------------------------------------

// One share row of the shares grid.
struct ShareRow {
    QString dept;    // department code, one blank, name
    QString share;   // 分摊比例: percentage or quantity, as typed
    QString amount;  // 分摊金额 text
    QString tax;     // 分摊税额 text
    QString claimNo; // 报销单编号 (generated on approval)
    qint64 id = 0;   // 分摊单明细表.ID (0 until saved)

    QString deptCode() const; // the text before the first blank
    QString deptName() const; // the text after it
};

struct AllocationSheet {
    QString number;     // 分摊单编号; empty for a new sheet
    qint64 claimId = 0; // 报销单ID
    QDate date;         // 分摊日期
    QString stateLabel = texts::NotSubmitted;
    QString method = texts::ByQuantity;
    QString kind = QStringLiteral("预算"); // 分摊类型
    QString category;                       // 分摊费用类别
    QString payment = texts::Cash;          // 付款方式
    QString payee, payeeBank, payeeAccount;
    QString accountCode, accountName;
    QString billType, issuer, project, signNo, sizeModel, article;
    QString quantity, unitPrice, billNo, billCount, amount, tax;
    QString taxAccount; // 应税科目: code, one blank, name
    QString description, summary;
    QString preparer, claimant, claimantNo;
    QString cardBank, cardName, cardNo;
    QList<ShareRow> shares;

    // Stored state, from the last load or save.
    bool voided = false;
    bool submitted = false;
};

// ---- Split arithmetic ----------------------------------------------------------------

// Committing a share (column 2): the share's amount and tax. By ratio:
// share × 金额 / 100 and share × 税额 / 100; otherwise share × 单价 and
// amount / 金额 × 税额. With 金额 zero or empty the tax stays empty.
struct SplitCells {
    QString amount;
    QString tax;
};
SplitCells SplitShare(const QString &method, const QString &share, const QString &amount, const QString &tax,
                      const QString &unitPrice);
// Committing an amount typed into column 3: its tax, amount / 金额 × 税额
// ("" when 金额 is zero or empty).
QString TaxOfAmount(const QString &shareAmount, const QString &amount, const QString &tax);
// 金额 from 数量 × 单价, or nullopt when either box is blank.
std::optional<QString> AmountOfQuantity(const QString &quantity, const QString &unitPrice);

// The three totals boxes: shares ("0" with no rows), amounts and taxes.
struct ShareTotals {
    QString shares = QStringLiteral("0");
    QString amounts = QStringLiteral("0.00");
    QString taxes = QStringLiteral("0.00");
};
ShareTotals TotalsOf(const QList<ShareRow> &rows);

// ---- States, list texts and enabling --------------------------------------------------

// The state text of the sheet list from the date and flag columns.
QString StateText(const QDateTime &voided, const QDateTime &submitted, const QDateTime &decided, int passed);

// Which commands a loaded sheet allows: first from the stored dates, then
// from the status label.
struct SheetCommands {
    bool save = false, submit = false, voidIt = false, deleteRow = false, dateButton = false;
    bool upload = false, deleteFile = false, copy = true;
};
SheetCommands CommandsFor(bool voided, bool submitted, const QString &stateLabel);

// One row of the sheet list.
struct SheetListRow {
    QString number, project, summary, date, amount, tax, state;
    QString claimId; // "" when NULL
};
// The sheets of a department in 分摊日期 order: all, or only those 未提交 or
// 审核中 and not void.
QList<SheetListRow> ListSheets(const db::Db &db, const QString &deptNo, bool showAll);
// The same rows one by one as they are read, a row's texts as views that last
// until the call for it returns: a list of thousands takes them into its grid
// without a string made per cell.
struct SheetListCells {
    QStringView number, project, summary, date, amount, tax, state;
    QStringView claimId; // empty when NULL
};
void ReadSheetCells(const db::Db &db, const QString &deptNo, bool showAll,
                    const std::function<void(const SheetListCells &)> &row);
// Its statement.
ListStatement SheetListStatement(db::Engine engine, const QString &deptNo, bool showAll);

// ---- Checks and save ----------------------------------------------------------------

// The save's checks, in order; the first failing one is returned with the
// control that takes the focus. Numbers must be plain numbers ("1,000" or
// "12.3.4" get "请输入数字！", a share cell a message naming its row).
// The focus is a control name ("Combo2", "Text15", …; "" leaves it). The
// two card questions (Yes/No) come back with `question` set: the window asks
// and saves only after Yes.
struct SaveCheck {
    Notice notice;
    QString focus;
    bool question = false;
};
SaveCheck CheckSheet(const AllocationSheet &sheet);

struct SaveResult {
    bool saved = false;
    Notice refusal;
    QString number;
    QList<qint64> shareIds;
};
// "费用分摊单保存成功！" (information, "系统提示").
Notice SavedNotice();
// Saves the sheet in one transaction: a new sheet is numbered (year of `now`,
// the session department, the next serial under the series lock) and
// inserted; a stored one is updated only while it exists, unvoided and
// unsubmitted. Its share rows are written again from the sheet. The checks
// are the caller's (CheckSheet).
SaveResult SaveSheet(const db::Db &db, const AllocationSheet &sheet, const ClaimUser &user, const QDateTime &now);
// A seam for tests: called inside the save's transaction after a new sheet's
// number is chosen and before its insert.
void SetBeforeSheetInsertHook(std::function<void(const QString &number, qint64 serial)> hook);
QString FormatSheetNumber(int year, const QString &deptNo, qint64 serial);

// Why a stored sheet cannot be changed now (gone, void, submitted); empty
// when it can. `action` is the verb ("保存", "提交", "作废").
Notice ChangeRefusal(const db::Db &db, const QString &number, const QString &action);

// ---- Load, void, copy ----------------------------------------------------------------

// The stored sheet with its shares (in ID order); nullopt when it is gone.
std::optional<AllocationSheet> LoadSheet(const db::Db &db, const QString &number);

// "是否要作废编号为【N】的分摊费用单？" (question, Yes/No, "系统提示").
Notice VoidQuestion(const QString &number);
// Voids the sheet (作废日期 = now) while it is stored, unvoided and
// unsubmitted; a refusal otherwise, nothing written.
Notice VoidSheet(const db::Db &db, const QString &number, const QDateTime &now);

Notice CopyQuestion();
// The shown sheet as an unsaved new sheet dated `today`.
AllocationSheet CopyOf(const AllocationSheet &sheet, const QDate &today);

// The calendar's year rule; an empty notice takes the date.
Notice CheckSheetDate(const QDate &picked, const QDate &today);

} // namespace expenses::allocation

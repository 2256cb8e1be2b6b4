// The claim sheet's data side: expense categories and their tax accounts, the
// claim date rule, amounts typed on the lines, the totals with the total in
// capitals, the stored lines of a claim, and deleting a line.
#pragma once

#include "claim_types.h"

namespace expenses {

// ---- Expense categories (科目类别) ---------------------------------------------

struct ExpenseCategory {
    QString name;       // 类别
    QString taxAccount; // 税额科目 ("" for NULL)
    bool ended = false; // 终止
};

// Every row of 科目类别, ordered by 类别 (ended ones included).
QList<ExpenseCategory> LoadExpenseCategories(const db::Db &db);

// The category list's items: the categories in use, in order, then the fixed
// last item "结账退款".
QStringList CategoryListItems(const QList<ExpenseCategory> &categories);

// The tax account written on the lines of a claim of this category: the
// category's 税额科目; "" for "结账退款" and for a name that is no category.
QString CategoryTaxAccount(const QList<ExpenseCategory> &categories, const QString &category);

// The tax account box: the category's tax account code, one blank and the
// account's name (empty name when the account does not exist); "" when the
// category has no tax account or is unknown.
QString TaxAccountText(const db::Db &db, const QString &category);

// ---- Claim date -------------------------------------------------------------------

// The claim date rule, with `today` the business date: a later year gives
// Y + "预算还没有开始执行", two or more years back Y + "年度预算已经关闭", an
// earlier year outside December "跨年度报销只能选择12月份" (OK, no title of
// their own). An empty notice accepts the date.
Notice CheckClaimDate(const QDate &date, const QDate &today);

// ---- Amounts ----------------------------------------------------------------------

// An amount as typed on a line: digits with at most one decimal point, at
// most 13 digits before the point and 4 after it; no sign, no blanks inside.
// Empty text and anything else give nullopt.
std::optional<Money> ParseLineAmount(const QString &text);
// A tax as typed: as ParseLineAmount, but an empty text is 0.
std::optional<Money> ParseLineTax(const QString &text);

// Whether the amount editor accepts a typed key: digits, Backspace, and "."
// while the editor's text holds none.
bool AmountKeyAccepted(QChar key, const QString &editorText);

// What 保存 says of line `line` (from 1) whose amount, or tax, is no amount
// it stores: "第 N 行金额不正确！" ("税额" for a tax).
Notice BadLineAmount(int line, bool tax);
// What 保存 says of lines whose total the claim cannot store; empty where
// it can.
Notice ClaimTotalRefusal(const QList<ClaimLine> &lines);
// What 保存 would say of `lines` were the amount (or tax) of lines[index]
// `text`, the amount editor's text after a typed key: an amount with more
// digits than an entry holds, or a total too large to store; empty where
// 保存 takes it, and while the text is no amount yet ("" or ".").
Notice TypedAmountRefusal(QList<ClaimLine> lines, int index, bool tax, const QString &text);

// The totals labels of the sheet.
struct SheetTotals {
    Money amount;          // sum of the lines' amounts
    Money tax;             // sum of the lines' taxes
    QString amountLabel;   // "￥" + amount as "0.00"
    QString taxLabel;      // "￥" + tax as "0.00"
    QString capitalsLabel; // "总计：人民币（" + capitals of amount + tax + "）"
};

// The totals of the sheet's lines. An amount or tax that is empty or not a
// number counts 0. `withFigure` (after an edit) adds "   ￥" and the grand
// total as "0.00" inside the brackets of the capitals label.
SheetTotals ComputeTotals(const QList<ClaimLine> &lines, bool withFigure);

// The claim's total as the save stores it in 报销单表.金额: over the lines
// with a summary, each amount and each tax taken to two decimals; nullopt
// when it is zero (stored as NULL).
std::optional<Money> ClaimTotal(const QList<ClaimLine> &lines);

// ---- Stored lines -----------------------------------------------------------------

// A stored line of a claim, with its account name.
struct StoredLine {
    qint64 id = 0;
    QString accountCode;
    QString accountName;
    QString summary;
    Money amount;
    Money tax;
    QString taxAccount; // 应税科目
};

// The claim's lines in the order they were saved (by ID). A line whose
// account is missing from 财务科目 is listed with an empty account name;
// NULL amounts and taxes read as 0.
QList<StoredLine> LoadClaimLines(const db::Db &db, qint64 claimId);
// The stored lines as sheet lines (amounts as "0.00").
QList<ClaimLine> ToSheetLines(const QList<StoredLine> &lines);

// 财务科目.科目名称 of an account; nullopt when the account does not exist.
std::optional<QString> AccountName(const db::Db &db, const QString &accountCode);

// Before the account picker opens: "请先选择报销部门！", "请选择费用类别！" or
// "请输入报销日期！" (information, "系统提示"), in that order; an empty notice
// lets it open.
Notice CheckAccountPickerContext(const ClaimSheet &sheet);

// ---- Deleting a line --------------------------------------------------------------

// The question before a line is deleted: "确认要删除" + summary + "这个报销内容"
// (Yes and No, no title of its own).
Notice DeleteLineQuestion(const QString &summary);

// Deletes a stored line with its attachment records and their pictures, all
// or nothing. Only the writer of the claim may delete, and only while the
// claim is unsubmitted and not voided. An empty notice means done.
Notice DeleteClaimLine(const db::Db &db, qint64 lineId, const ClaimUser &user);

// Whether the user may change the lines and attachments of a claim: the
// claim exists, is neither submitted nor voided, and the user wrote it. The
// refusal says why; an empty notice allows it.
Notice CheckClaimEditable(const db::Db &db, qint64 claimId, const ClaimUser &user);

} // namespace expenses

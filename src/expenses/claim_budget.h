// What is left of a department's budget for one account from the start of a
// year to the end of a month: the approved plan's months, plus approved
// adjustments, minus what claims have spent, with the account's income
// vouchers added or subtracted by the kind of the plan line.
#pragma once

#include "claim_types.h"

namespace expenses {

// "一月" … "十二月" for 1 … 12; "" otherwise.
QString MonthName(int month);
// 1 … 12 for "一月" … "十二月"; 0 for anything else ("全年" included).
int MonthOfName(const QString &name);

// The figures of one budget balance.
struct BudgetFigures {
    QString planNo;     // the approved plan used ("" = none found)
    bool lineFound = false; // the plan has a line for the account
    QString dataSource; // 数据来源 of that line: "收入预算", "支出预算", "代收代付"
    Money planned;      // 计划数: the line's months 一月 … the month
    Money adjusted;     // 调整数: approved adjustments of those months
    Money spent;        // 支出额: claim line amounts (without tax) submitted in the period
    Money income;       // 收入数: voucher credits in the period
    Money expense;      // 支出数: voucher debits in the period
    Money balance;      // the balance (0 without a plan line)
    // The balance as text: "#0.00" ("1250.00", "-3.50"); "0" when there is
    // no plan or the plan has no line for the account.
    QString text;
};

// The first approved plan (审核通过 = 1, 审核完成日期 set) of the department
// and year that has a line for the account; "" when there is none.
QString FindBudgetPlan(const db::Db &db, const QString &deptCode, int year, const QString &account);

// The balance of `account` for the department in `planNo`, year `year`, up
// to the end of `month` (1–12). Spending counts the lines of claims of the
// department submitted (报批日期) in the period that are in approval or
// approved, not voided, not returned by the cashier, whose 报销类型 is neither
// "其他" nor "非预算" and whose kind is not "分摊" (ordinary claims, whose kind
// is NULL, count). Income vouchers count when handed in, not voided and not
// refused, and their account exists in 财务科目.
//   收入预算:            planned + adjusted + spent − income
//   支出预算, 代收代付:  planned + adjusted + income − spent − expense
//   any other kind:      0
BudgetFigures 计算预算余额(const db::Db &db, const QString &planNo, const QString &account, int year, int month,
                          const QString &deptCode);
inline BudgetFigures ComputeBudgetBalance(const db::Db &db, const QString &planNo, const QString &account, int year,
                                          int month, const QString &deptCode)
{
    return 计算预算余额(db, planNo, account, year, month, deptCode);
}

// The balance on a reference date: the plan of its year (FindBudgetPlan)
// up to the end of its month.
BudgetFigures BudgetBalanceOn(const db::Db &db, const QString &deptCode, const QString &account, const QDate &date);

// The budget box of a claim line: a blank, the balance text, a blank, "元".
QString BudgetBoxText(const BudgetFigures &figures);

// Before the budget box opens for a line: "没有可以查看的科目代码，请重新输入！"
// (information, "系统提示") when the line has no account, "请输入报销日期！"
// when the claim date is not a date; empty otherwise.
Notice CheckBudgetBoxContext(const QString &account, const QDate &claimDate);

} // namespace expenses

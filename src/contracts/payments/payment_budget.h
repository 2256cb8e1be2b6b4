// The budget figures of a one-matter payment's detail line: the account's
// budget from January through the current month (approved plan, approved
// adjustments of those months and the department's income on the account),
// what the department's claims already used of it this year, the use
// including the line, and what remains. Everything is read, nothing written.
#pragma once

#include "common/db.h"
#include "common/money.h"

#include <QDate>
#include <QString>

namespace contracts::payments {

// 预算金额: budget so far of `account` in plan `planNo` for the months
// 一月 … `month` of `year`: the plan line's months (a NULL month counts 0) +
// the approved adjustments (拟调整预算额 − 原预算金额) of those month names +
// the department's handed-in, unvoided, undecided or approved income-voucher
// credits on the account from January through the month, negative for an
// account whose 支出项 is 1. 0 when the plan has no line for the account.
Money 预算金额(const db::Db &db, const QString &planNo, int year, int month, const QString &account,
               const QString &deptCode);

// 已用预算金额: the line amounts on the account of the department's claims
// submitted from 1 January of `year` to the end of `month`, in approval or
// approved, not voided, not returned by the cashier, whose 报销类型 is neither
// 其他 nor 非预算 and that are no cost-allocation claims (ordinary claims,
// whose 报销单类型 is NULL, count), as the claim window's balance counts them.
Money 已用预算金额(const db::Db &db, int year, int month, const QString &account, const QString &deptCode);

// The four figures of one detail line.
struct LineBudget {
    Money budget;     // 预算金额
    Money used;       // 使用预算
    Money cumulative; // 累计使用 = the line's amount + used
    Money remaining;  // 剩余金额 = budget − cumulative
};

// 填写预算情况数据 for one line: the plan of the department and year that has
// a line for the account (none: budget 0), on `today` (the server's).
LineBudget 填写预算情况数据(const db::Db &db, const QString &deptCode, const QDate &today, const QString &account,
                            const Money &lineAmount);

} // namespace contracts::payments

/*
 * Works out the budget position of one payment line. 填写预算情况数据 finds the plan, has 预算金额 and 已用预算金额
 * query the two sums, and derives the cumulative and remaining figures from them. Both sums run
 * from 1 January up to the first day of the month after the given one; they must keep the same
 * span, or the remainder would compare different periods.
 */
#include "payment_budget.h"

#include "expenses/claim_budget.h"

namespace contracts::payments {

Money 预算金额(const db::Db &db, const QString &planNo, int year, int month, const QString &account,
               const QString &deptCode)
{
    const expenses::BudgetFigures plan = expenses::ComputeBudgetBalance(db, planNo, account, year, month, deptCode);
    // Without a plan line the income is not queried, so income alone never gives an account a
    // budget.
    if (!plan.lineFound)
        return Money();
    const QDate from(year, 1, 1);
    // Exclusive upper bound: month 12 of 2025 gives 2026-01-01, so any time of day on 31 December
    // still counts.
    const QDate to = QDate(year, month, 1).addMonths(1);
    const Money income = Money::fromVariant(
        db.scalar(QStringLiteral("SELECT SUM(CASE WHEN a.支出项 = 1 THEN -m.贷方金额 ELSE m.贷方金额 END)"
                                 " FROM 收入凭证 v INNER JOIN 收入凭证明细 m ON v.ID = m.凭证ID"
                                 " INNER JOIN 财务科目 a ON m.科目代号 = a.科目代号"
                                 " WHERE v.收款部门编号 = ? AND v.凭证日期 >= ? AND v.凭证日期 < ?"
                                 " AND v.交审日期 IS NOT NULL AND v.作废日期 IS NULL"
                                 " AND (v.审批日期 IS NULL OR v.审批同意 = 1) AND m.科目代号 = ?"),
                  {deptCode, from.startOfDay(), to.startOfDay(), account}));
    return plan.planned + plan.adjusted + income;
}

Money 已用预算金额(const db::Db &db, int year, int month, const QString &account, const QString &deptCode)
{
    const QDate from(year, 1, 1);
    const QDate to = QDate(year, month, 1).addMonths(1);
    return Money::fromVariant(
        db.scalar(QStringLiteral("SELECT SUM(d.金额) FROM 报销单明细 d INNER JOIN 报销单表 c ON c.报销单ID = d.报销单ID"
                                 " WHERE d.科目代号 = ? AND c.部门代号 = ? AND c.报批日期 >= ? AND c.报批日期 < ?"
                                 " AND ((c.审批通过 = 1 AND c.审批日期 IS NOT NULL) OR (c.审批通过 = 0 AND c.审批日期 IS NULL))"
                                 " AND c.作废日期 IS NULL"
                                 " AND COALESCE(c.报销类型, '') NOT IN ('其他', '非预算')"
                                 " AND (c.报销单类型 IS NULL OR c.报销单类型 <> '分摊')"
                                 " AND COALESCE(c.出纳退回, 0) = 0"),
                  {account, deptCode, from.startOfDay(), to.startOfDay()}));
}

LineBudget 填写预算情况数据(const db::Db &db, const QString &deptCode, const QDate &today, const QString &account,
                            const Money &lineAmount)
{
    LineBudget b;
    const QString plan = expenses::FindBudgetPlan(db, deptCode, today.year(), account);
    b.budget = 预算金额(db, plan, today.year(), today.month(), account, deptCode);
    b.used = 已用预算金额(db, today.year(), today.month(), account, deptCode);
    // Budget 1000, used 300 and a line of 200 give cumulative 500 and remaining 500. Nothing
    // clamps the result, so an overdrawn line shows a negative remainder.
    b.cumulative = lineAmount + b.used;
    b.remaining = b.budget - b.cumulative;
    return b;
}

} // namespace contracts::payments

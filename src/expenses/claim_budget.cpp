/*
 * Works out how much budget an account has left from January to the end of a chosen month. A plan
 * is looked up first; its line supplies the planned sum and the kind of budget, and three further
 * queries add adjustments, claims and vouchers for the same months. The kind then decides the
 * signs in the final formula. Without a plan, a valid month or a plan line the calculation stops
 * early with the text "0". All figures are read afresh on each call.
 */
#include "claim_budget.h"

#include "claim_internal.h"
#include "common/lookups.h"

namespace expenses {

namespace {

const char *const kMonths[] = {"一月", "二月", "三月", "四月", "五月", "六月",
                               "七月", "八月", "九月", "十月", "十一月", "十二月"};

Money sumOf(const db::Db &db, const QString &sql, const db::Params &params)
{
    return Money::fromVariant(db.scalar(sql, params));
}

} // namespace

QString MonthName(int month)
{
    // Guards the array index, and lets callers pass an unchecked month and get an empty name.
    if (month < 1 || month > 12)
        return QString();
    return QString::fromUtf8(kMonths[month - 1]);
}

int MonthOfName(const QString &name)
{
    // Compares whole names, so "三月" gives 3 while "3月" gives 0.
    for (int m = 1; m <= 12; ++m)
        if (name == MonthName(m))
            return m;
    return 0;
}

QString FindBudgetPlan(const db::Db &db, const QString &deptCode, int year, const QString &account)
{
    // The join yields a row per matching line; the order and the limit settle on the lowest plan
    // number. The year is bound as text.
    return db.scalar(QStringLiteral("SELECT p.计划编号 FROM 预算计划 p INNER JOIN 预算详细 d ON d.计划编号 = p.计划编号"
                                    " WHERE p.部门代号 = ? AND p.年度 = ? AND d.科目代码 = ? AND p.审核通过 = 1"
                                    " AND p.审核完成日期 IS NOT NULL ORDER BY p.计划编号, d.ID")
                         + db::sql::limit(1),
                     {deptCode, QString::number(year), account})
        .toString();
}

BudgetFigures 计算预算余额(const db::Db &db, const QString &planNo, const QString &account, int year,
                                   int month, const QString &deptCode)
{
    BudgetFigures f;
    f.planNo = planNo;
    // Set before the early returns, so "0" means that no line was found, while a computed zero
    // reads "0.00".
    f.text = QStringLiteral("0");
    if (planNo.isEmpty() || month < 1 || month > 12)
        return f;

    // The month columns are the fixed names above, never outside text.
    QStringList months;
    for (int m = 1; m <= month; ++m)
        months << MonthName(m);
    QStringList monthSum;
    // One NULL month would turn the whole SQL sum into NULL, hence COALESCE per column. For month
    // 2 the expression is COALESCE(一月, 0) + COALESCE(二月, 0).
    for (const QString &m : months)
        monthSum << QStringLiteral("COALESCE(%1, 0)").arg(m);
    // If the plan lists the account more than once, the line with the lowest ID alone counts.
    auto line = db.queryOne(QStringLiteral("SELECT 数据来源, %1 AS 计划数 FROM 预算详细 WHERE 计划编号 = ? AND 科目代码 = ?"
                                           " ORDER BY ID")
                                    .arg(monthSum.join(QStringLiteral(" + ")))
                                + db::sql::limit(1),
                            {planNo, account});
    if (!line)
        return f;
    f.lineFound = true;
    f.dataSource = line->str(QStringLiteral("数据来源"));
    f.planned = line->money(QStringLiteral("计划数"));

    // The order must follow the question marks: account, plan, then one value per month in the IN
    // list.
    db::Params adjust{account, planNo};
    adjust << detail::params(months);
    // Sums differences, not new totals: a month moved from 5000 to 8000 adds 3000.
    f.adjusted = sumOf(db,
                       QStringLiteral("SELECT SUM(d.拟调整预算额 - d.原预算金额) FROM 预算调整详细 d"
                                      " INNER JOIN 预算调整审批单 s ON s.ID = d.预算调整ID"
                                      " WHERE d.科目代码 = ? AND s.是否通过 = 1 AND s.预算计划编号 = ?"
                                      " AND d.月份 IN (%1)")
                           .arg(common::Placeholders(int(months.size()))),
                       adjust);

    const QDate from(year, 1, 1);
    // The end is exclusive, so times on the last day still count. Month 12 of 2024 gives
    // 2025-01-01, with addMonths carrying the year.
    const QDate to = QDate(year, month, 1).addMonths(1);
    // A result of 0 with no approval date is a claim still in approval and counts; 0 with a date
    // is a rejection and does not. The NULL tests keep claims without a type or kind, which a bare
    // comparison would drop.
    f.spent = sumOf(db,
                    QStringLiteral("SELECT SUM(d.金额) FROM 报销单明细 d INNER JOIN 报销单表 c ON c.报销单ID = d.报销单ID"
                                   " WHERE d.科目代号 = ? AND c.部门代号 = ? AND c.报批日期 >= ? AND c.报批日期 < ?"
                                   " AND ((c.审批通过 = 1 AND c.审批日期 IS NOT NULL)"
                                   " OR (c.审批通过 = 0 AND c.审批日期 IS NULL))"
                                   " AND c.作废日期 IS NULL"
                                   " AND COALESCE(c.报销类型, '') NOT IN ('其他', '非预算')"
                                   " AND (c.报销单类型 IS NULL OR c.报销单类型 <> '分摊')"
                                   " AND COALESCE(c.出纳退回, 0) = 0"),
                    {account, deptCode, from, to});

    // Vouchers not yet decided count as well as agreed ones. Both sums come from one pass over the
    // same rows.
    auto vouchers = db.queryOne(
        QStringLiteral("SELECT SUM(m.贷方金额) AS 收入数, SUM(m.借方金额) AS 支出数 FROM 收入凭证明细 m"
                       " INNER JOIN 收入凭证 v ON v.ID = m.凭证ID"
                       " INNER JOIN 财务科目 a ON a.科目代号 = m.科目代号"
                       " WHERE v.收款部门编号 = ? AND v.凭证日期 >= ? AND v.凭证日期 < ?"
                       " AND v.交审日期 IS NOT NULL AND v.作废日期 IS NULL"
                       " AND (v.审批日期 IS NULL OR v.审批同意 = 1) AND m.科目代号 = ?"),
        {deptCode, from, to, account});
    if (vouchers) {
        f.income = vouchers->money(QStringLiteral("收入数"));
        f.expense = vouchers->money(QStringLiteral("支出数"));
    }

    // For example, planned 15000, adjusted 3000, income 0, spent 2000 and expense 500 leave 15500
    // on an expense line. Planned 1000, spent 100 and income 400 leave 700 on an income line.
    // Another kind keeps the initial balance.
    if (f.dataSource == QStringLiteral("收入预算"))
        f.balance = f.planned + f.adjusted + f.spent - f.income;
    else if (f.dataSource == QStringLiteral("支出预算") || f.dataSource == QStringLiteral("代收代付"))
        f.balance = f.planned + f.adjusted + f.income - f.spent - f.expense;
    f.text = f.balance.format(2);
    return f;
}

BudgetFigures BudgetBalanceOn(const db::Db &db, const QString &deptCode, const QString &account, const QDate &date)
{
    // An empty plan number needs no test here, since the calculation answers it with "0". An
    // invalid date has month 0 and ends the same way.
    const QString plan = FindBudgetPlan(db, deptCode, date.year(), account);
    return ComputeBudgetBalance(db, plan, account, date.year(), date.month(), deptCode);
}

QString BudgetBoxText(const BudgetFigures &figures)
{
    return QLatin1Char(' ') + figures.text + QStringLiteral(" 元");
}

Notice CheckBudgetBoxContext(const QString &account, const QDate &claimDate)
{
    // The account is tested first, so when both are missing the user is told about the account.
    if (account.isEmpty())
        return Notice::info(QStringLiteral("没有可以查看的科目代码，请重新输入！"));
    if (!claimDate.isValid())
        return Notice::info(QStringLiteral("请输入报销日期！"));
    return {};
}

} // namespace expenses

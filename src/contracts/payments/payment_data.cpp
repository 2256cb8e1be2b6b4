/*
 * Reads what a contract payment starts from; each reader runs one query and hands back plain
 * values, keeping no state between calls. A missing row shows as a false found flag or an empty
 * list, not as an error. Some results feed the submit step: CheckPayment refuses on
 * BudgetLineWarnings, and handler strings in the form built here are taken apart again when a
 * payment is checked and stored.
 */
#include "payment_data.h"

#include "common/dialect.h"

namespace contracts::payments {

QList<PaymentPlanRow> ReadPaymentPlanRows(const db::Db &db, const QString &contractNo)
{
    QList<PaymentPlanRow> out;
    // The paid amounts are summed per row through the records' plan index,
    // never over the whole record table.
    db.read(QStringLiteral("SELECT p.ID, p.付款日期, p.付款金额, p.余额,"
                           " (SELECT SUM(r.付款金额) FROM 合同付款记录 r WHERE r.合同付款计划ID = p.ID AND r.作废 = 0) AS 已付金额"
                           " FROM 合同付款计划表 p WHERE p.合同编号 = ? ORDER BY p.付款日期, p.ID"),
            {contractNo}, [&](const db::Cursor &r) {
                PaymentPlanRow row;
                row.id = r.toLong(0);
                row.date = r.date(1);
                // NULL stays distinct from 0: the optional is left unset, and IsDue then treats a
                // row without a balance as not due.
                if (!r.isNull(2))
                    row.amount = r.money(2);
                if (!r.isNull(3))
                    row.balance = r.money(3);
                row.paid = r.money(4);
                out << row;
            });
    return out;
}

bool IsDue(const PaymentPlanRow &row, const QDate &today)
{
    // An invalid QDate sorts before valid ones, so without the first test an undated row would
    // count as due. Only a zero balance is excluded, so a negative one is due as well once its
    // date is reached.
    return row.date.isValid() && row.date <= today && row.balance && !row.balance->isZero();
}

Money PaidTotal(const QList<PaymentPlanRow> &rows)
{
    Money sum;
    for (const PaymentPlanRow &r : rows)
        sum += r.paid;
    return sum;
}

AccountDefaults ReadAccountDefaults(const db::Db &db, const QString &accountCode)
{
    AccountDefaults a;
    const auto r = db.queryOne(QStringLiteral("SELECT 科目名称, 预算, 非预算, 冲成本, 向公司借款, 其他, 费用类别 FROM 财务科目"
                                              " WHERE 科目代号 = ?"),
                               {accountCode});
    if (!r)
        return a;
    a.found = true;
    a.name = r->str(QStringLiteral("科目名称"));
    // The list order is the priority: an account flagged both 非预算 and 其他 gets 非预算, because the
    // loop stops at the first hit.
    for (const QString &flag : {QStringLiteral("预算"), QStringLiteral("非预算"), QStringLiteral("冲成本"),
                                QStringLiteral("向公司借款"), QStringLiteral("其他")})
        if (r->flag(flag)) {
            a.nature = flag;
            break;
        }
    a.category = r->str(QStringLiteral("费用类别"));
    return a;
}

QStringList BudgetLineWarnings(const db::Db &db, const QString &deptCode, int year, const QString &accountCode)
{
    const auto r = db.queryOne(QStringLiteral("SELECT d.公式, d.数据代号 FROM 预算计划 p INNER JOIN 预算详细 d ON p.计划编号 = d.计划编号"
                                              " WHERE p.部门代号 = ? AND p.年度 = ? AND d.科目代码 = ? AND p.审核通过 = 1"
                                              " AND p.审核完成日期 IS NOT NULL ORDER BY p.计划编号, d.ID")
                                   + db::sql::limit(1),
                               {deptCode, QString::number(year), accountCode});
    QStringList out;
    if (!r)
        return out;
    // The formula text must stay first: CheckPayment shows only the first entry, so a line with
    // both a formula and a data code is refused with this one.
    if (!r->isNull(QStringLiteral("公式")))
        out << QStringLiteral("科目是有公式项，不可使用，请更改。");
    if (!r->isNull(QStringLiteral("数据代号")))
        out << QStringLiteral("科目是提取项目，不可使用，请更改。");
    return out;
}

CounterpartyBank ReadCounterpartyBank(const db::Db &db, const QString &counterparty)
{
    CounterpartyBank b;
    const auto r = db.queryOne(QStringLiteral("SELECT 开户银行, 银行帐号 FROM 银行帐号 WHERE 对方单位 = ?") + db::sql::limit(1),
                               {counterparty});
    if (r) {
        b.found = true;
        b.bank = r->str(QStringLiteral("开户银行"));
        b.account = r->str(QStringLiteral("银行帐号"));
    }
    return b;
}

QStringList ReadHandlers(const db::Db &db, const QString &deptCode)
{
    QStringList out;
    db.forEach(QStringLiteral("SELECT e.工号, e.姓名 FROM 岗位信息new p INNER JOIN 员工档案 e ON p.工号 = e.工号"
                              " WHERE p.职能部门代号 = ? ORDER BY p.岗位代号, e.工号"),
               {deptCode}, [&](const db::Row &r) {
                   // The single space is a separator: jobNoOf and nameOf in the submit code split
                   // on it, so another format would break the card lookup and the name stored on
                   // the claim.
                   out << r.str(QStringLiteral("工号")) + QLatin1Char(' ') + r.str(QStringLiteral("姓名"));
               });
    return out;
}

QList<ExpenseCategory> ReadExpenseCategories(const db::Db &db)
{
    QList<ExpenseCategory> out;
    db.forEach(QStringLiteral("SELECT ID, 类别 FROM 科目类别 ORDER BY 类别"), {}, [&](const db::Row &r) {
        out << ExpenseCategory{r.toLong(QStringLiteral("ID")), r.str(QStringLiteral("类别"))};
    });
    return out;
}

} // namespace contracts::payments

/*
 * Compares two budget plans through a work table. ComparePlansStatements builds three statements
 * that depend on their order (empty, fill, read back), and ComparePlans runs them in one
 * transaction under a fresh run key and turns the rows into PlanLine values by column position.
 */
#include "plan_compare.h"

#include "common/dialect.h"

#include <QUuid>

namespace budgets {

QList<db::Statement> ComparePlansStatements(db::Engine engine, const QString &run, const QString &planNo,
                                            const QString &otherPlanNo)
{
    // This one list serves as both the insert columns and the select columns, which keeps amounts
    // and targets in the same order.
    const QString amounts = QStringLiteral("年度预算总额, ") + MonthColumns().join(QStringLiteral(", "));
    return {
        {QStringLiteral("DELETE FROM 预算比较结果表"), {}},
        // The lines of both plans whose account both plans carry.
        {QStringLiteral("INSERT INTO 预算比较结果表 (比较批次, 计划编号, 科目代码, %1, 备注)"
                        " SELECT %2, 计划编号, 科目代码, %1, 备注 FROM 预算详细"
                        " WHERE 计划编号 IN (?, ?) AND 科目代码 IN ("
                        "SELECT a.科目代码 FROM 预算详细 a INNER JOIN 预算详细 b ON b.科目代码 = a.科目代码"
                        " WHERE a.计划编号 = ? AND b.计划编号 = ?)")
             .arg(amounts, db::sql::textParam(engine)),
         {run, planNo, otherPlanNo, planNo, otherPlanNo}},
        {QStringLiteral("SELECT DISTINCT a.计划编号, a.科目代码, %1, a.备注, b.科目名称, d.预算控制"
                        " FROM 预算比较结果表 a"
                        " INNER JOIN 财务科目 b ON a.科目代码 = b.科目代号"
                        " INNER JOIN 预算计划 c ON a.计划编号 = c.计划编号"
                        " INNER JOIN 预算体系索引 d ON c.预算体系编号 = d.体系编号"
                        " WHERE a.比较批次 = ?"
                        " ORDER BY a.科目代码, a.计划编号")
             .arg(QStringLiteral("a.年度预算总额, a.") + MonthColumns().join(QStringLiteral(", a."))),
         {run}},
    };
}

QList<PlanLine> ComparePlans(const db::Db &db, const QString &planNo, const QString &otherPlanNo)
{
    // A new UUID for each call keeps the rows of one run apart from those of another.
    const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QList<db::Statement> st = ComparePlansStatements(db.engine(), run, planNo, otherPlanNo);
    QList<PlanLine> out;
    db.transaction([&] {
        db.exec(st[0].sql, st[0].params);
        db.exec(st[1].sql, st[1].params);
        db.read(st[2].sql, st[2].params, [&](const db::Cursor &r) {
            PlanLine l;
            l.planNo = r.str(0);
            l.account = r.str(1);
            l.annual = r.money(2);
            // Months fill positions 3 to 14 (m = 0 reads 3, m = 11 reads 14), so the remark
            // follows at 15. A change to the select list must shift these indexes too.
            for (int m = 0; m < 12; ++m)
                l.months[size_t(m)] = r.money(3 + m);
            l.remark = r.str(15);
            l.accountName = r.str(16);
            l.control = r.str(17);
            out.append(std::move(l));
        });
    });
    return out;
}

} // namespace budgets

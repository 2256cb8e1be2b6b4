/*
 * Builds the queries behind the contract viewer, runs them, and turns the rows into list items,
 * plan lines and display texts. Statement builders return SQL with its bound values, and the
 * readers run them, so the SQL stays in one place. PlanKindOf maps the category that comes with
 * the contract row to a kind; ReadPlanLines, PlanFormatString and PlanTotalsText branch on it, so
 * they must be given the same kind to agree. Nothing here writes to the database or keeps contract
 * data between calls.
 */
#include "contract_viewer.h"

#include "common/dialect.h"

#include <QRegularExpression>
#include <cmath>

namespace contracts {

QStringList ContractTypeItems(const db::Db &db)
{
    QStringList out;
    db.read(QStringLiteral("SELECT 合同类型编号, 合同类型 FROM 合同类型 ORDER BY 合同类型编号"), {},
            [&](const db::Cursor &r) { out << r.str(0) + QLatin1Char(' ') + r.str(1); });
    return out;
}

namespace {

// The live suppliers serving a department, given as an SQL expression over
// one bound value.
db::Statement suppliersStatement(const QString &department, const QVariant &value)
{
    // The department expression is joined into the SQL text, so it must be fixed SQL with exactly
    // one "?", matching the single bound value. Data belongs in that value. A supplier with any
    // 结束日期, even a future one, drops out.
    return {QStringLiteral("SELECT 供方信息.供应商编号, 供方信息.供应商名称 FROM 供方信息"
                           " INNER JOIN 供方对应部门 ON 供方信息.供应商编号 = 供方对应部门.供应商编号"
                           " WHERE 供方对应部门.职能部门编号 = ")
                + department + QStringLiteral(" AND 供方信息.结束日期 IS NULL ORDER BY 供方信息.供应商编号"),
            {value}};
}

// "code name" items of a supplier statement's rows.
QStringList supplierItems(const db::Db &db, const db::Statement &st)
{
    QStringList out;
    db.read(st.sql, st.params, [&](const db::Cursor &r) { out << r.str(0) + QLatin1Char(' ') + r.str(1); });
    return out;
}

} // namespace

QStringList SupplierItems(const db::Db &db, const QString &deptNo)
{
    return supplierItems(db, suppliersStatement(QStringLiteral("?"), deptNo));
}

db::Statement ContractSuppliersStatement(const QString &contractNo)
{
    // 合同编号 is unique: the subquery gives one department at most.
    return suppliersStatement(QStringLiteral("COALESCE((SELECT 对应部门 FROM 合同信息 WHERE 合同编号 = ?), '')"), contractNo);
}

QStringList ContractSupplierItems(const db::Db &db, const QString &contractNo)
{
    return supplierItems(db, ContractSuppliersStatement(contractNo));
}

db::Statement ViewerContractStatement(db::Engine e, const QString &contractNo)
{
    // The inner join means a contract whose type is NULL or unknown yields no row, just like a
    // number that does not exist.
    return {QStringLiteral("SELECT 合同信息.*, 合同类型.合同类别, ") + db::sql::serverToday(e)
                + QStringLiteral(" AS 服务器日期 FROM 合同信息"
                                 " INNER JOIN 合同类型 ON 合同信息.合同类型 = 合同类型.合同类型编号"
                                 " WHERE 合同信息.合同编号 = ?"),
            {contractNo}};
}

std::optional<db::Row> ReadViewerContract(const db::Db &db, const QString &contractNo)
{
    const db::Statement st = ViewerContractStatement(db.engine(), contractNo);
    return db.queryOne(st.sql, st.params);
}

QString ContractNotFoundText(const QString &contractNo)
{
    return QStringLiteral("未找到") + contractNo + QStringLiteral("编号的合同信息");
}

PlanKind PlanKindOf(const QString &category)
{
    // The match is exact. Any other category gives None, for which ReadPlanLines returns an empty
    // list without a query.
    if (category == QStringLiteral("付款合同"))
        return PlanKind::Payment;
    if (category == QStringLiteral("收款合同"))
        return PlanKind::Receipt;
    return PlanKind::None;
}

QList<PlanLine> ReadPlanLines(const db::Db &db, const QString &contractNo, PlanKind kind)
{
    QList<PlanLine> out;
    if (kind == PlanKind::None)
        return out;
    const bool pay = kind == PlanKind::Payment;
    // The join repeats a plan row for each of its records. The 作废 test sits in ON, not WHERE, so a
    // plan row without live records still appears; a record with 作废 NULL is left out too. Sorting
    // by p.ID within a date keeps the repeats adjacent.
    const QString sql = pay
        ? QStringLiteral("SELECT p.ID, p.付款日期 AS 日期, p.付款金额 AS 金额, p.余额, r.科目代号"
                         " FROM 合同付款计划表 p LEFT JOIN 合同付款记录 r"
                         " ON r.合同付款计划ID = p.ID AND r.作废 IS NOT NULL AND r.作废 <> 1"
                         " WHERE p.合同编号 = ? ORDER BY p.付款日期, p.ID, r.ID")
        : QStringLiteral("SELECT p.ID, p.收款日期 AS 日期, p.收款金额 AS 金额, p.余额, r.科目代号"
                         " FROM 合同收款计划表 p LEFT JOIN 合同收款记录 r ON r.合同收款计划ID = p.ID"
                         " WHERE p.合同编号 = ? ORDER BY p.收款日期, p.ID, r.ID");
    QStringList codes;
    db.read(sql, {contractNo.trimmed()}, [&](const db::Cursor &r) {
        const qint64 id = r.toLong(0);
        // Only the last line is compared, which works because equal IDs arrive together. A new ID
        // starts a line and empties the code list.
        if (out.isEmpty() || out.last().id != id) {
            PlanLine l;
            l.id = id;
            l.date = r.date(1);
            l.amount = r.money(2);
            if (!r.isNull(3))
                l.balance = r.money(3);
            out.append(l);
            codes.clear();
        }
        const QString code = r.str(4);
        // Records coded 5001, 5001 and 5002 give "5001,5002", in order of record ID.
        if (!code.isEmpty() && !codes.contains(code)) {
            codes << code;
            out.last().accounts = codes.join(QLatin1Char(','));
        }
    });
    return out;
}

QString PlanFormatString(PlanKind kind)
{
    return kind == PlanKind::Receipt ? QStringLiteral("序|计划收款日期|计划收款金额|已收金额     |余额        |科目代号|")
                                     : QStringLiteral("序|计划付款日期|计划付款金额|已付金额     |余额        |科目代号|");
}

QString PlanTotalsText(PlanKind kind, const QList<PlanLine> &lines)
{
    // The total is the sum of the plan lines, not the 合同金额 of the contract. A line with no balance
    // adds nothing to the open part.
    Money total, open;
    for (const PlanLine &l : lines) {
        total += l.amount;
        open += l.balance.value_or(Money());
    }
    return QStringLiteral("合同总金额：") + total.format(2)
        + (kind == PlanKind::Receipt ? QStringLiteral("   应收余额：") : QStringLiteral("   应付余额：")) + open.format(2);
}

QString ViewerAmountText(const Money &amount)
{
    // The zero is cut after formatting, so 0.5 goes "0.50" to ".50" and -0.25 goes "-0.25" to
    // "-.25", while "10.50" matches neither prefix.
    QString t = amount.format(2);
    if (t.startsWith(QStringLiteral("0.")))
        t.remove(0, 1);
    else if (t.startsWith(QStringLiteral("-0.")))
        t.remove(1, 1);
    return t;
}

QString EndDateOutOfRangeText() { return QStringLiteral("计算出的合同终止日期超出日期范围，未修改。"); }

std::optional<QDate> RecomputeEndDate(const QDate &effective, const QString &term, const QString &unit, bool *outOfRange)
{
    // Cleared first, so that after nullopt the caller can tell "nothing to do" from "out of
    // range".
    if (outOfRange)
        *outOfRange = false;
    if (term.isEmpty() || !effective.isValid())
        return std::nullopt;
    if (unit != QStringLiteral("年") && unit != QStringLiteral("月") && unit != QStringLiteral("日"))
        return std::nullopt;
    static const QRegularExpression lead(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const auto m = lead.match(term);
    // Text after the number is ignored, so "3年" reads as 3. A term with no leading number counts
    // as 0 and gives the effective date itself.
    const double value = m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
    // In the default rounding mode halves go to the even number: 1.5 gives 2, and so does 2.5.
    const double rounded = std::nearbyint(value);
    QDate result;
    // Converting a double too large for int is undefined, so huge terms skip the conversion. The
    // date then stays invalid and is reported below as out of range.
    if (std::fabs(rounded) < 1e7) {
        const int n = int(rounded);
        // Qt moves a day the target month lacks to that month's last day: 31 January plus one
        // month is 28 or 29 February.
        result = unit == QStringLiteral("年") ? effective.addYears(n)
            : unit == QStringLiteral("月")    ? effective.addMonths(n)
                                              : effective.addDays(n);
    }
    if (!result.isValid() || result < QDate(1000, 1, 1) || result > QDate(9999, 12, 31)) {
        if (outOfRange)
            *outOfRange = true;
        return std::nullopt;
    }
    return result;
}

} // namespace contracts

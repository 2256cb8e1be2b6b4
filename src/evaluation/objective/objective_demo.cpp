/*
 * Sets up four demo items with their raw-data rows and collects them all for the demo period. The
 * order of calls matters: an item must be stored before InsertRawRow accepts rows for it, and the
 * rows must be stored before collect lists them. Three of the formulas name Y-000001 to Y-000004
 * outright, so they count on the rows inserted here being the first ones numbered, in just this
 * order; the fourth formula is built from the number its row was given.
 */
#include "objective_demo.h"

#include "collection.h"
#include "objective_items.h"
#include "raw_queries.h"

#include "platform/clock.h"

namespace evaluation::objective {

namespace {

// Stands both as the employee who entered the raw-data rows and as the collector of the records.
const QString Collector = QStringLiteral("1003");
const QString CollectingDept = QStringLiteral("1001 总经理办公室");

// The set-up demo's item of that name, made when it is missing.
ObjectiveItem demoItem(const db::Db &db, const QString &name, const QString &category, const QString &formula,
                       const QString &format, bool shared)
{
    ObjectiveItem item;
    // Starting from the stored item keeps its number and any default it has, while the other
    // settings are overwritten below. Among several items of the same name the last by K编号 is
    // taken.
    for (const ObjectiveItem &i : ListActiveItems(db))
        if (i.name == name)
            item = i;
    item.name = name;
    item.category = category;
    item.formula = formula;
    item.format = format;
    item.shared = shared;
    item.department = CollectingDept;
    if (item.defaultValue.isEmpty())
        item.defaultValue = QStringLiteral("0");
    // An empty number means that no active item had the name; InsertItem then returns the item
    // with its new number, which the raw-data rows need.
    if (item.number.isEmpty())
        item = InsertItem(db, item);
    else
        UpdateItem(db, item);
    return item;
}

// Pairs a provided query, found by its exact title, with the result fields to read from it. The ID
// stays 0 and the number empty until InsertRawRow sets them. An unknown title gives an empty row.
RawDataRow raw(const QString &title, const QString &name, const QString &code, const QString &objectName,
               const QString &value, const QString &defaultValue)
{
    for (const RawQuery &q : ProvidedRawQueries())
        if (q.title == title)
            return {0, {}, name, q.select, q.group, q.where, code, objectName, value, defaultValue, QStringLiteral("YYYY-MM-DD")};
    return {};
}

void collect(const db::Db &db, const ObjectiveItem &item, const QDate &start, const QDate &end)
{
    // The fields are filled by position and the first six are all strings, so a swapped pair would
    // compile unnoticed; keep the order of CollectableItem.
    const CollectableItem c{item.number, item.name, item.formula, item.format, item.defaultValue, item.category, item.shared};
    const QString from = start.toString(QStringLiteral("yyyy-MM-dd"));
    const QString to = end.toString(QStringLiteral("yyyy-MM-dd"));
    SaveCollection(db, c, from, to, Collect(db, c, ListRawRows(db, item.number), from, to), Collector);
}

} // namespace

std::pair<QDate, QDate> DemoPeriod()
{
    const QDate today = platform::today();
    // The integer division finds the quarter: for August (8 - 1) / 3 * 3 + 1 is 7, so the quarter
    // starts on 1 July and the period runs from 1 April to 30 June. From January to March it lies
    // in the year before.
    const QDate quarterStart(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
    return {quarterStart.addMonths(-3), quarterStart.addDays(-1)};
}

void FillObjectiveDemo(const db::Db &db)
{
    // Departments: the share of posts that have a holder.
    const ObjectiveItem staffing =
        demoItem(db, QStringLiteral("投诉处理及时率"), QStringLiteral("部门"), QStringLiteral("[Y-000001]/[Y-000002]"),
                 QStringLiteral("0.00"), false);
    // Inserted in list order, so the holders get the first number and become the dividend, and the
    // posts get the second and become the divisor.
    for (const RawDataRow &r : {raw(QStringLiteral("部门在岗人数（截至时段末）"), QStringLiteral("在岗人数"), QStringLiteral("部门编号"),
                                    QStringLiteral("部门名称"), QStringLiteral("人数"), QStringLiteral("0")),
                                raw(QStringLiteral("部门岗位数（截至时段末）"), QStringLiteral("岗位数"), QStringLiteral("部门编号"),
                                    QStringLiteral("部门名称"), QStringLiteral("岗位数"), QStringLiteral("0"))})
        InsertRawRow(db, staffing.number, r, Collector);

    // Every department: the company's expense claims in ten thousands (shared).
    const ObjectiveItem claims = demoItem(db, QStringLiteral("费用预算执行率"), QStringLiteral("部门"),
                                          QStringLiteral("[Y-000003]/10000"), QStringLiteral("0.00"), true);
    // A shared item's value goes into every department's row, so no field for the object code or
    // name is given.
    InsertRawRow(db, claims.number,
                 raw(QStringLiteral("公司报销总额（共用数据）"), QStringLiteral("公司报销总额"), QString(), QString(), QStringLiteral("金额"),
                     QStringLiteral("0")),
                 Collector);

    // Posts: 100 for a post in office at the end of the period.
    const ObjectiveItem logs = demoItem(db, QStringLiteral("出勤率"), QStringLiteral("岗位"), QStringLiteral("[Y-000004]*100"),
                                        QStringLiteral("0"), false);
    InsertRawRow(db, logs.number,
                 raw(QStringLiteral("岗位在岗（截至时段末）"), QStringLiteral("在岗"), QStringLiteral("岗位代号"), QStringLiteral("岗位名称"),
                     QStringLiteral("在岗"), QStringLiteral("0")),
                 Collector);

    // Departments: the staff in post at the end of the period, by a query
    // typed as an office types its own (a join over three tables, the period
    // bound).
    ObjectiveItem staff = demoItem(db, QStringLiteral("部门在岗员工数"), QStringLiteral("部门"), QString(), QStringLiteral("0"), false);
    // The first ten characters of 起始日期 are compared as text with the bound date, which works
    // because the row's date format also gives year, month and day in ten characters.
    // Count(Distinct …) counts an employee who holds two posts in a department once.
    const RawDataRow typed = InsertRawRow(
        db, staff.number,
        {0, {}, QStringLiteral("在岗员工"),
         QStringLiteral("Select a.职能部门代号 As 部门编号, c.职能部门名称 As 部门名称, Count(Distinct b.工号) As 员工数\n"
                        "From 岗位信息new a Inner Join 员工档案 b On a.工号 = b.工号"
                        " Inner Join 职能部门new c On a.职能部门代号 = c.职能部门编号"),
         QStringLiteral("Group By a.职能部门代号, c.职能部门名称"),
         QStringLiteral("Where a.终止日期 Is Null And substr(CAST(a.起始日期 AS TEXT), 1, 10) <= '@参数2'"),
         QStringLiteral("部门编号"), QStringLiteral("部门名称"), QStringLiteral("员工数"), QStringLiteral("0"),
         QStringLiteral("YYYY-MM-DD")},
        Collector);
    // The row's number is known only after the insert, so the item is stored with an empty formula
    // first and updated now.
    staff.formula = QLatin1Char('[') + typed.number + QLatin1Char(']');
    UpdateItem(db, staff);

    const auto [start, end] = DemoPeriod();
    // An earlier quarter first, so the record list shows two runs.
    collect(db, staffing, start.addMonths(-3), start.addDays(-1));
    // Earlier items are passed as they were when stored; staff already carries its formula, since
    // it was set on this same object above.
    for (const ObjectiveItem &item : {staffing, claims, logs, staff})
        collect(db, item, start, end);
}

} // namespace evaluation::objective

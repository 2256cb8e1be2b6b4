// The demo's objective data: items with raw-data queries and formulas, and
// collections of the demo period that a round built on the demo reads.
#include "app/demo.h"
#include "objective_fixture.h"

#include "evaluation/objective/objective_demo.h"
#include "platform/vb.h"

using namespace objtest;

namespace {

class ObjectiveDemoTest : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb{testsupport::DemoData()};
    db::Db d = db::main();
};

TEST_F(ObjectiveDemoTest, TheDemoPeriodIsCollectedForTheDepartmentSharedAndPostItems)
{
    const auto [start, end] = DemoPeriod();
    const QList<CollectableItem> items = ListCollectableItems(d, QStringLiteral("1001"), QStringLiteral("总经理办公室"));
    QHash<QString, CollectableItem> byName;
    for (const CollectableItem &i : items)
        byName.insert(i.name, i);
    ASSERT_TRUE(byName.contains(QStringLiteral("投诉处理及时率")));
    const CollectableItem dept = byName.value(QStringLiteral("投诉处理及时率"));
    EXPECT_EQ(dept.formula, QStringLiteral("[Y-000001]/[Y-000002]"));
    EXPECT_EQ(ListRawRows(d, dept.number).size(), 2);

    auto detail = [&, start = start, end = end](const QString &number) {
        const auto rec = d.queryOne(QStringLiteral("SELECT 客观数据记录编号 FROM KG客观数据记录 WHERE K编号 = ? AND 考评开始日期 = ?"
                                                   " AND 考评结束日期 = ? ORDER BY ID DESC"),
                                    {number, start, end});
        return rec ? ReadRecordDetails(d, rec->str(QStringLiteral("客观数据记录编号")), int(ListRawRows(d, number).size()))
                   : QList<CollectedRow>();
    };
    // Every service centre of the department scheme has a numeric value.
    const QList<CollectedRow> rows = detail(dept.number);
    for (const char *centre : {"100801", "100802", "100803", "100804"}) {
        auto it = std::find_if(rows.begin(), rows.end(), [&](const CollectedRow &r) { return r.code == QString::fromUtf8(centre); });
        ASSERT_NE(it, rows.end()) << centre;
        EXPECT_TRUE(vb::IsNumeric(it->value)) << centre;
        EXPECT_GT(vb::Val(it->value), 0) << centre;
    }
    // The shared item: one equal value per active department.
    const QList<CollectedRow> shared = detail(byName.value(QStringLiteral("费用预算执行率")).number);
    ASSERT_GE(shared.size(), 10);
    for (const CollectedRow &r : shared)
        EXPECT_EQ(r.value, shared[0].value);
    // The post item: 100 for the post scheme's posts in office.
    const QList<CollectedRow> posts = detail(byName.value(QStringLiteral("出勤率")).number);
    auto secretary = std::find_if(posts.begin(), posts.end(), [](const CollectedRow &r) { return r.code == QStringLiteral("P004"); });
    ASSERT_NE(secretary, posts.end());
    EXPECT_EQ(secretary->value, QStringLiteral("100"));
    // The post item was collected too, and the department item twice (two quarters).
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM KG客观数据记录 WHERE K编号 = ?"), {byName.value(QStringLiteral("出勤率")).number}).toInt(), 1);
    EXPECT_EQ(ListRecords(d, dept.number).size(), 2);

    // The item whose query is typed, not provided: the staff in post at the
    // end of the period in each department, as the posts themselves give it.
    ASSERT_TRUE(byName.contains(QStringLiteral("部门在岗员工数")));
    const CollectableItem typed = byName.value(QStringLiteral("部门在岗员工数"));
    const QList<RawDataRow> typedColumns = ListRawRows(d, typed.number);
    ASSERT_EQ(typedColumns.size(), 1);
    EXPECT_FALSE(FindProvidedRawQuery(typedColumns[0].select, typedColumns[0].where, typedColumns[0].group));
    QSet<QString> staff, depts;
    for (const db::Row &r : d.query(QStringLiteral("SELECT 工号 FROM 员工档案")))
        staff << r.str(QStringLiteral("工号"));
    for (const db::Row &r : d.query(QStringLiteral("SELECT 职能部门编号 FROM 职能部门new")))
        depts << r.str(QStringLiteral("职能部门编号"));
    QHash<QString, QSet<QString>> inPost;
    for (const db::Row &r : d.query(QStringLiteral("SELECT 职能部门代号, 工号, 起始日期, 终止日期 FROM 岗位信息new"))) {
        const QString dept = r.str(QStringLiteral("职能部门代号")), who = r.str(QStringLiteral("工号"));
        if (r.isNull(QStringLiteral("终止日期")) && staff.contains(who) && depts.contains(dept)
            && r.dateTime(QStringLiteral("起始日期")).date() <= end)
            inPost[dept] << who;
    }
    ASSERT_GE(inPost.size(), 4);
    const QList<CollectedRow> typedRows = detail(typed.number);
    ASSERT_EQ(typedRows.size(), inPost.size());
    for (const CollectedRow &r : typedRows) {
        EXPECT_EQ(r.raw[0], QString::number(inPost.value(r.code).size())) << r.code.toStdString();
        EXPECT_EQ(r.value, r.raw[0]) << r.code.toStdString();
    }
}

} // namespace

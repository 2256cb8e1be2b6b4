// The payroll sheet pivot: the structure template, header rows per
// structure, gross and net from the item flags, totals, and the rows the
// template cannot place.
#include "payroll_fixture.h"

#include "common/money.h"

using namespace approvals::payroll;

namespace {

class PayrollSheetTest : public PayrollTest {
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        for (auto [no, name] : {std::pair{"01", "基本工资"}, {"02", "岗位工资"}, {"03", "绩效奖金"}, {"05", "社保个人"},
                                {"08", "出勤天数"}, {"09", "餐补"}})
            d.exec("INSERT INTO 工资项目 (项目编号, 项目名称) VALUES (?, ?)", {no, name});
        structure("01", "管理人员", {{"01", "基本工资"}, {"02", "岗位工资"}, {"03", "绩效奖金"}, {"05", "社保个人"}});
        // The structure spells item 08 differently from the item master.
        structure("02", "服务人员", {{"01", "基本工资"}, {"05", "社保个人"}, {"08", "出勤天数(天)"}});
        // Another pay day's structure stays out of the template.
        structure("03", "其他", {{"09", "餐补"}}, 25);
        addSheet("GZ1", 15, "十一月工资");
    }

    void structure(const QString &no, const QString &name, const QList<std::pair<QString, QString>> &items,
                   int payDay = 15)
    {
        const qint64 id =
            d.insert("INSERT INTO 工资结构 (结构编号, 结构名称, 工资类别编号) VALUES (?, ?, '01')", {no, name});
        int order = 1;
        for (const auto &[itemNo, itemName] : items)
            d.exec("INSERT INTO 工资结构明细 (结构ID, 项目编号, 项目名称, 发放日期, 顺序) VALUES (?, ?, ?, ?, ?)",
                   {id, itemNo, itemName, payDay, order++});
    }

    qint64 employee(const QString &structure, const QString &dept, const QString &post, const QString &no,
                    const QVariant &card = QVariant())
    {
        return d.insert("INSERT INTO 工资单明细 (工资单编号, 工资结构, 对应ID, 部门编号, 岗位编号, 员工编号, 卡号, 入卡金额)"
                        " VALUES ('GZ1', ?, 7, ?, ?, ?, ?, ?)",
                        {structure, dept, post, no, card, card.isNull() ? QVariant() : QVariant("100.5")},
                        "明细ID");
    }
    // Flags: d deduction, g gross, p parameter.
    void amount(qint64 detail, const QString &item, const QVariant &value, const char *flags)
    {
        const QByteArray f(flags);
        d.exec("INSERT INTO 工资单项目明细 (明细ID, 工资项目编号, 金额, 扣项, 应发项, 参数项) VALUES (?, ?, ?, ?, ?, ?)",
               {detail, item, value, f.contains('d') ? 1 : 0, f.contains('g') ? 1 : 0, f.contains('p') ? 1 : 0});
    }
    SheetView sheet() { return BuildSheet(d, "GZ1", LoadTemplate(d, "01", 15)); }
};

} // namespace

TEST_F(PayrollSheetTest, TemplateHoldsTheStructuresOfTheTypeAndPayDay)
{
    const auto t = LoadTemplate(d, "01", 15);
    ASSERT_EQ(t.structures.size(), 2);
    EXPECT_EQ(t.itemColumns(), 4);
    EXPECT_EQ(t.structures[0].label, "01 管理人员");
    EXPECT_EQ(t.structures[0].itemLabels, QStringList({"01 基本工资", "02 岗位工资", "03 绩效奖金", "05 社保个人"}));
    EXPECT_EQ(t.structures[1].itemLabels.last(), "08 出勤天数(天)");
    EXPECT_EQ(LoadTemplate(d, "01", 25).structures.size(), 1);
}

TEST_F(PayrollSheetTest, TwoStructuresPivotWithGrossNetAndTotals)
{
    const qint64 a = employee("01 管理人员", "D1", "P1", "E1", "6222 01");
    amount(a, "01", "5000", "g");
    amount(a, "02", "2000", "g");
    amount(a, "05", "400", "d");
    const qint64 b = employee("01 管理人员", "D1", "P2", "E2");
    amount(b, "01", "6000", "g");
    amount(b, "03", "1000.5", "g");
    amount(b, "03", "1200", "g"); // an item twice: the later amount shows, both count
    const qint64 c = employee("02 服务人员", "D10", "P4", "E4");
    amount(c, "01", "3000", "g");
    amount(c, "05", "240", "dg"); // a deduction counted in gross too
    amount(c, "08", "22", "p");   // a parameter: shown, not in net
    amount(c, "09", "300", "g");  // not among the structure's items

    const SheetView v = sheet();
    const int n = 4;
    ASSERT_EQ(v.itemColumns, n);
    ASSERT_EQ(v.columns(), n + 13);
    EXPECT_EQ(v.note, "十一月工资");
    ASSERT_EQ(v.rows.size(), 1 + 2 + 1 + 1 + 1);
    // Row 0: captions, the first structure's items and label.
    const auto &head = v.rows[0].cells;
    EXPECT_EQ(head.mid(0, 5), FrontCaptions());
    EXPECT_EQ(head.mid(5, 4), QStringList({"01 基本工资", "02 岗位工资", "03 绩效奖金", "05 社保个人"}));
    EXPECT_EQ(head.mid(5 + n, 7), TailCaptions());
    EXPECT_EQ(head[v.hiddenCol()], "01 管理人员");

    const auto &ra = v.rows[1].cells;
    EXPECT_EQ(ra[0], "1");
    EXPECT_EQ(ra[1], "D1 财务部");
    EXPECT_EQ(ra[2], "P1 财务主管");
    EXPECT_EQ(ra[4], "马俊");
    EXPECT_EQ(ra[5], "5000.00");
    EXPECT_EQ(ra[8], "400.00");
    EXPECT_EQ(ra[v.grossCol()], "7000.00");
    EXPECT_EQ(ra[v.netCol()], "6600.00");
    EXPECT_EQ(ra[7 + n], "100.50");
    EXPECT_EQ(ra[8 + n], "6222 01");
    EXPECT_EQ(ra[v.hiddenCol()], "7");

    const auto &rb = v.rows[2].cells;
    EXPECT_EQ(rb[7], "1200.00");
    EXPECT_EQ(rb[v.grossCol()], "8200.50");
    EXPECT_EQ(rb[7 + n], "");

    // The second structure's header row in the body.
    const auto &h2 = v.rows[3];
    EXPECT_EQ(h2.kind, SheetRow::Header);
    EXPECT_EQ(h2.cells[1], "部门");
    EXPECT_EQ(h2.cells.mid(5, 4), QStringList({"01 基本工资", "05 社保个人", "08 出勤天数(天)", " "}));
    EXPECT_EQ(h2.cells[v.grossCol()], "应发");
    EXPECT_EQ(h2.cells[v.hiddenCol()], "02 服务人员");

    const auto &rc = v.rows[4].cells;
    EXPECT_EQ(rc[0], "3");
    // Placed by item number although the structure names item 08 differently.
    EXPECT_EQ(rc[7], "22.00");
    EXPECT_EQ(rc[v.grossCol()], "2760.00");
    EXPECT_EQ(rc[v.netCol()], "2760.00");

    const auto &tot = v.rows[5];
    EXPECT_EQ(tot.kind, SheetRow::Totals);
    EXPECT_EQ(tot.cells[4 + n], "合计：");
    EXPECT_EQ(tot.cells[v.grossCol()], "17960.50");
    EXPECT_EQ(tot.cells[v.netCol()], (Money::fromYuan(6600) + *Money::parse("8200.50") + Money::fromYuan(2760)).format());
}

TEST_F(PayrollSheetTest, UnknownStructureNullsAndEmptySheets)
{
    // No detail rows: row 0 alone, no totals, no employees.
    SheetView empty = sheet();
    EXPECT_FALSE(empty.hasEmployees);
    ASSERT_EQ(empty.rows.size(), 1);
    EXPECT_EQ(empty.note, "十一月工资");

    // A structure label the template does not know: a blank header row,
    // names shown, no amounts, totals 0.
    const qint64 a = employee("01 管理人员", "D1", "P1", "E1");
    amount(a, "01", QVariant(), "g"); // a NULL amount shows empty and counts 0
    amount(a, "02", "10", "g");
    const qint64 b = employee("99 未知结构", "D1", "P2", "E2");
    amount(b, "01", "5000", "g");
    d.exec("INSERT INTO 员工档案 (工号, 姓名) VALUES ('E9', NULL)");
    const qint64 c = employee("01 管理人员", "D1", "P1", "E9");
    amount(c, "02", "5", "g");

    const SheetView v = sheet();
    ASSERT_TRUE(v.hasEmployees);
    // 01 管理人员: E1, E9; then the unknown structure's header and E2; totals.
    ASSERT_EQ(v.rows.size(), 1 + 2 + 1 + 1 + 1);
    EXPECT_EQ(v.rows[1].cells[5], "");
    EXPECT_EQ(v.rows[1].cells[v.grossCol()], "10.00");
    EXPECT_EQ(v.rows[2].cells[4], "");
    EXPECT_EQ(v.rows[3].kind, SheetRow::Header);
    EXPECT_EQ(v.rows[3].cells[1], " ");
    EXPECT_EQ(v.rows[3].cells[v.hiddenCol()], "");
    EXPECT_EQ(v.rows[4].cells[4], "杨静");
    EXPECT_EQ(v.rows[4].cells[5], "");
    EXPECT_EQ(v.rows[4].cells[v.grossCol()], "");
    EXPECT_EQ(v.rows[5].cells[v.grossCol()], "15.00");
    EXPECT_EQ(v.rows[5].cells[v.netCol()], "15.00");
}

TEST_F(PayrollSheetTest, AnEmployeesTwoDetailRowsOfOneStructureMakeOneSheetRow)
{
    // E1 has two detail rows under one structure; their amounts come
    // interleaved by item number and still fill one row.
    const qint64 first = employee("01 管理人员", "D1", "P1", "E1");
    const qint64 second = employee("01 管理人员", "D1", "P1", "E1");
    amount(first, "01", "5000", "g");
    amount(second, "02", "2000", "g");
    amount(first, "03", "300", "g");
    amount(second, "05", "400", "d");
    const qint64 other = employee("01 管理人员", "D1", "P2", "E2");
    amount(other, "01", "6000", "g");
    const qint64 service = employee("02 服务人员", "D1", "P4", "E1");
    amount(service, "01", "3000", "g");

    const SheetView v = sheet();
    const int n = 4;
    // Row 0, E1, E2, the second structure's head, E1 again, totals.
    ASSERT_EQ(v.rows.size(), 6);
    const auto &e1 = v.rows[1].cells;
    EXPECT_EQ(e1[0], "1");
    EXPECT_EQ(e1[3], "E1");
    EXPECT_EQ(e1.mid(5, n), QStringList({"5000.00", "2000.00", "300.00", "400.00"}));
    EXPECT_EQ(e1[v.grossCol()], "7300.00");
    EXPECT_EQ(v.rows[2].cells[0], "2");
    EXPECT_EQ(v.rows[2].cells[3], "E2");
    EXPECT_EQ(v.rows[3].kind, SheetRow::Header);
    EXPECT_EQ(v.rows[4].cells[0], "3");
    EXPECT_EQ(v.rows[4].cells[3], "E1");
    EXPECT_EQ(v.rows[4].cells[5], "3000.00");
    EXPECT_EQ(v.rows[5].kind, SheetRow::Totals);
    EXPECT_EQ(v.rows[5].cells[v.grossCol()], "16300.00");
}

// What the contract viewer reads and how it shows amounts, plans and dates.
#include "contract_fixture.h"

#include "common/lookups.h"
#include "contracts/contract_viewer.h"

using namespace contracts;

namespace {

// Writes plan lines and their payment or receipt records straight into the tables, then reads them
// through ReadPlanLines and the contract through ReadViewerContract. The texts, due marks and end
// dates are worked out from values alone and are tested with tables of cases.
class ViewerTest : public contracttest::ContractTest {
protected:
    // Returns the ID of the plan line, which payment() needs to attach records. A null balance is
    // bound as a typed null and so stays distinct from a balance of zero.
    qint64 payLine(const QString &no, const QDate &date, double amount, const QVariant &balance)
    {
        return d.insert(QStringLiteral("INSERT INTO 合同付款计划表 (合同编号, 付款日期, 付款金额, 余额) VALUES (?, ?, ?, ?)"),
                        {no, date.startOfDay(), QVariant::fromValue(Money::fromDouble(amount)),
                         balance.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant::fromValue(Money::fromDouble(balance.toDouble()))});
    }
    // The void flag is a variant because it has three states here: 0 for live, 1 for voided and
    // null for not set.
    void payment(qint64 plan, const QString &code, const QVariant &voided)
    {
        d.exec(QStringLiteral("INSERT INTO 合同付款记录 (合同付款计划ID, 科目代号, 作废) VALUES (?, ?, ?)"), {plan, code, voided});
    }
};

TEST_F(ViewerTest, AmountsShowWithoutALeadingZeroBelowOne)
{
    // Two decimals are always shown, and the zero before the point is dropped when the amount lies
    // between -1 and 1. So 0 becomes ".00", and the sign of -0.25 stays in front of the point.
    const struct {
        double amount;
        const char *text;
    } cases[] = {{1234.5, "1234.50"}, {0.5, ".50"}, {0, ".00"}, {-0.25, "-.25"}, {12, "12.00"}};
    for (const auto &c : cases)
        EXPECT_EQ(ViewerAmountText(Money::fromDouble(c.amount)), QString::fromUtf8(c.text)) << c.amount;
}

TEST_F(ViewerTest, EachPlanLineIsListedOnceWithItsLiveRecordsCodesAndCountedOnceInTheTotals)
{
    addContract(QStringLiteral("HT-1"));
    const qint64 a = payLine(QStringLiteral("HT-1"), QDate(2011, 3, 1), 1000, 400);
    const qint64 b = payLine(QStringLiteral("HT-1"), QDate(2011, 6, 1), 500, 500);
    // Three live records with two different codes: 6601 must be listed once, and the plan line
    // itself must not appear three times.
    payment(a, QStringLiteral("6601"), 0);
    payment(a, QStringLiteral("6602"), 0);
    payment(a, QStringLiteral("6601"), 0);
    payment(a, QStringLiteral("9999"), 1);    // voided
    payment(b, QStringLiteral("8888"), QVariant(QMetaType::fromType<int>())); // no void flag: not joined
    const auto lines = ReadPlanLines(d, QStringLiteral("HT-1"), PlanKind::Payment);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].accounts, QStringLiteral("6601,6602"));
    // What is done is the amount less the balance: 1000 - 400 = 600.
    EXPECT_EQ(lines[0].done().format(2), QStringLiteral("600.00"));
    // The only record of this line is not joined, yet the line is still listed, with no codes.
    EXPECT_EQ(lines[1].accounts, QString());
    EXPECT_EQ(lines[1].done().format(2), QStringLiteral("0.00"));
    // 1000 + 500 = 1500 and 400 + 500 = 900. If the first line were counted once for each live
    // record, the total would be 3500.
    EXPECT_EQ(PlanTotalsText(PlanKind::Payment, lines), QStringLiteral("合同总金额：1500.00   应付余额：900.00"));
    EXPECT_EQ(PlanTotalsText(PlanKind::Payment, {}), QStringLiteral("合同总金额：0.00   应付余额：0.00"));
}

TEST_F(ViewerTest, ReceiptLinesWithAnEmptyBalanceCountAsFullyReceived)
{
    addContract(QStringLiteral("HT-2"), QStringLiteral("T2"));
    const qint64 id = d.insert(QStringLiteral("INSERT INTO 合同收款计划表 (合同编号, 收款日期, 收款金额, 余额) VALUES ('HT-2', ?, ?, NULL)"),
                               {QDate(2011, 3, 1).startOfDay(), QVariant::fromValue(Money::fromYuan(300))});
    d.exec(QStringLiteral("INSERT INTO 合同收款记录 (合同收款计划ID, 科目代号) VALUES (?, '2241')"), {id});
    // Blanks around the number are accepted here, whereas ReadViewerContract requires the exact
    // number.
    const auto lines = ReadPlanLines(d, QStringLiteral(" HT-2 "), PlanKindOf(QStringLiteral("收款合同")));
    ASSERT_EQ(lines.size(), 1);
    // With no balance nothing counts as open, so the whole 300 is taken as received.
    EXPECT_EQ(lines[0].done().format(2), QStringLiteral("300.00"));
    EXPECT_EQ(lines[0].accounts, QStringLiteral("2241"));
    // The date is long past, but a line with nothing open is not overdue.
    EXPECT_FALSE(lines[0].pastDue(QDate(2012, 1, 1)));
    EXPECT_EQ(PlanTotalsText(PlanKind::Receipt, lines), QStringLiteral("合同总金额：300.00   应收余额：0.00"));
    EXPECT_EQ(PlanKindOf(QStringLiteral("其他")), PlanKind::None);
}

TEST_F(ViewerTest, PastDueMarksLinesDueTodayOrEarlierWithSomethingOpen)
{
    const QDate today(2011, 5, 3);
    // The due day itself already counts. A line is marked only if something is open as well, so
    // neither a zero balance nor an empty one is marked today.
    const struct {
        QDate date;
        std::optional<double> balance;
        bool mark;
    } cases[] = {{today, 12.0, true},          {today, 0.0, false}, {today.addDays(1), 12.0, false},
                 {today.addDays(-30), 1.0, true}, {today, std::nullopt, false}};
    for (const auto &c : cases) {
        PlanLine l;
        l.date = c.date;
        // The balance is left unset for nullopt, because an empty balance is a case of its own and
        // not a zero.
        if (c.balance)
            l.balance = Money::fromDouble(*c.balance);
        EXPECT_EQ(l.pastDue(today), c.mark) << c.date.toString().toStdString();
    }
}

TEST_F(ViewerTest, TheEndDateFollowsTheTermAndItsUnit)
{
    // One month after 31 January 2012 is cut to 29 February. Fractions are rounded: 1.6 days
    // become 2. Of "-1.5.2" the leading -1.5 is read and goes to -2, which leads from 15 March to
    // 15 January. An empty term or an unknown unit gives no date, but only a date beyond the range
    // sets the flag.
    const struct {
        QDate effective;
        const char *term;
        const char *unit;
        QDate expected;
        bool outOfRange;
    } cases[] = {
        {QDate(2012, 1, 31), "1", "月", QDate(2012, 2, 29), false},
        {QDate(2011, 3, 15), "2", "年", QDate(2013, 3, 15), false},
        {QDate(2011, 3, 15), "10", "日", QDate(2011, 3, 25), false},
        {QDate(2011, 3, 15), "1.6", "日", QDate(2011, 3, 17), false},
        {QDate(2011, 3, 15), "-1", "年", QDate(2010, 3, 15), false},
        {QDate(2011, 3, 15), "abc", "年", QDate(2011, 3, 15), false}, // no number: 0
        {QDate(2011, 3, 15), "", "年", QDate(), false},
        {QDate(2011, 3, 15), "3", "周", QDate(), false},
        {QDate(2011, 3, 15), "99999", "年", QDate(), true},
        {QDate(2011, 3, 15), "-1.5.2", "月", QDate(2011, 1, 15), false},
    };
    for (const auto &c : cases) {
        bool out = false;
        const auto end = RecomputeEndDate(c.effective, QString::fromUtf8(c.term), QString::fromUtf8(c.unit), &out);
        // No result is compared as an invalid date, which is how the table writes it.
        EXPECT_EQ(end.value_or(QDate()), c.expected) << c.term << c.unit;
        EXPECT_EQ(out, c.outOfRange) << c.term << c.unit;
    }
}

TEST_F(ViewerTest, TheContractIsFoundByItsExactNumberWithItsTypeAndSuppliersOfItsDepartment)
{
    addContract(QStringLiteral("HT-001"), QStringLiteral("T1"), QStringLiteral("D2"));
    EXPECT_TRUE(ReadViewerContract(d, QStringLiteral("HT-001")).has_value());
    EXPECT_FALSE(ReadViewerContract(d, QStringLiteral(" HT-001")).has_value());
    // The quote is part of the value searched for. It finds nothing and causes no SQL error.
    EXPECT_FALSE(ReadViewerContract(d, QStringLiteral("HT'01")).has_value());
    EXPECT_EQ(ContractNotFoundText(QStringLiteral(" HT-001")), QStringLiteral("未找到 HT-001编号的合同信息"));
    d.exec(QStringLiteral("INSERT INTO 供方信息 (供应商编号, 供应商名称) VALUES ('S1', '甲'), ('S2', '乙')"));
    d.exec(QStringLiteral("INSERT INTO 供方信息 (供应商编号, 供应商名称, 结束日期) VALUES ('S3', '丙', ?)"),
           {QDate(2010, 1, 1).startOfDay()});
    d.exec(QStringLiteral("INSERT INTO 供方对应部门 (供应商编号, 职能部门编号) VALUES ('S1', 'D2'), ('S2', 'D3'), ('S3', 'D2')"));
    // S2 belongs to another department and S3 ended in 2010, so S1 alone is left for D2.
    EXPECT_EQ(SupplierItems(d, QStringLiteral("D2")), QStringList{QStringLiteral("S1 甲")});
    EXPECT_EQ(ContractTypeItems(d), (QStringList{QStringLiteral("T1 维修合同"), QStringLiteral("T2 租赁合同")}));

    // The suppliers by the contract's number: those of its department; with
    // no department or no such contract, those of the department "".
    d.exec(QStringLiteral("INSERT INTO 供方对应部门 (供应商编号, 职能部门编号) VALUES ('S2', '')"));
    addContract(QStringLiteral("HT-002"), QStringLiteral("T1"), QStringLiteral("D2"));
    // addContract gives the contract a department, so it is taken away afterwards to obtain the
    // NULL case.
    d.exec(QStringLiteral("UPDATE 合同信息 SET 对应部门 = NULL WHERE 合同编号 = 'HT-002'"));
    // " HT-001" shows that the number is not trimmed here: it counts as an unknown contract and
    // gets the suppliers of the department "".
    const struct {
        const char *contract;
        QStringList items;
    } cases[] = {{"HT-001", {QStringLiteral("S1 甲")}},
                 {"HT-002", {QStringLiteral("S2 乙")}},
                 {"HT-404", {QStringLiteral("S2 乙")}},
                 {" HT-001", {QStringLiteral("S2 乙")}}};
    for (const auto &c : cases)
        EXPECT_EQ(ContractSupplierItems(d, QString::fromUtf8(c.contract)), c.items) << c.contract;
}

TEST_F(ViewerTest, TheContractComesWithTheServersDate)
{
    addContract(QStringLiteral("HT-001"));
    // The server's date is taken before and after the read, so the test also holds when midnight
    // falls between the calls.
    const QDate before = common::ServerDateTime(d).date();
    const auto c = ReadViewerContract(d, QStringLiteral("HT-001"));
    const QDate after = common::ServerDateTime(d).date();
    ASSERT_TRUE(c.has_value());
    const QDate server = c->date(QStringLiteral("服务器日期"));
    EXPECT_TRUE(server == before || server == after) << server.toString().toStdString();
    EXPECT_EQ(c->str(QStringLiteral("合同编号")), QStringLiteral("HT-001"));
    // The category is not set by this test. It comes with the contract's type, T1.
    EXPECT_EQ(c->str(QStringLiteral("合同类别")), QStringLiteral("付款合同"));
}

} // namespace

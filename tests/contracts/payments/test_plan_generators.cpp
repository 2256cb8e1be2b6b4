// The plan generators on their own: the worked examples, the rounding and
// the inputs they refuse.
#include "contracts/payments/plan_generators.h"

#include <gtest/gtest.h>

using namespace contracts::payments;

namespace {

// Checks the plan generators without a database: a GeneratorInput is filled with texts and dates
// as typed, GeneratePlan turns it into rows for the chosen mode, and the result is compared. For
// rows that come out, rowsOf joins date text and amount into one string, so the way a mode writes
// its dates is tested along with the values. For refused input the result must hold no rows, a
// message and the field to go back to. The amounts of a plan made from a total add up to that
// total, with one row taking the difference left by rounding.
QStringList rowsOf(const GeneratorResult &r)
{
    QStringList out;
    for (const GeneratedRow &g : r.rows)
        out << g.dateText + QLatin1Char(' ') + g.amount.format();
    return out;
}

// Fills only what the equal amounts mode reads. payAfter and lastTakesDifference keep their
// defaults, with which payment falls at the start of an interval and the first row takes the
// difference; cases that want it otherwise set them afterwards.
GeneratorInput equal(const QString &total, const QString &count, int decimals, QDate s, QDate e, const QString &payDay)
{
    GeneratorInput in;
    in.totalText = total;
    in.countText = count;
    in.decimals = decimals;
    in.start = s;
    in.end = e;
    in.payDayText = payDay;
    return in;
}

} // namespace

TEST(PlanGenerators, WorkedExamplesGiveTheirRows)
{
    struct Case {
        const char *name;
        GeneratorMode mode;
        GeneratorInput in;
        QStringList rows;
    };
    QList<Case> cases;
    {
        // 10000 / 3 in whole yuan is 3333, and 3 x 3333 leaves 1 over, so the first row gets 3334.
        // Three rows over a year are 4 months apart, always on the 25th. Paying after moves each
        // row on by one interval, from May, September and January to September, January and May.
        auto in = equal("10000", "3", 0, QDate(2009, 5, 23), QDate(2010, 5, 22), "25");
        cases.append({"equal, first row takes the difference", GeneratorMode::EqualAmounts, in,
                      {"2009-05-25 3334.00", "2009-09-25 3333.00", "2010-01-25 3333.00"}});
        in.payAfter = true;
        in.lastTakesDifference = true;
        cases.append({"equal, pay after, last takes it", GeneratorMode::EqualAmounts, in,
                      {"2009-09-25 3333.00", "2010-01-25 3333.00", "2010-05-25 3334.00"}});
    }
    {
        // With one decimal 100 / 3 gives 33.30, and the last row takes 100 - 66.60 = 33.40. The
        // pay day goes into the date text as typed, so 5 gives \"2009-01-5\" without a leading
        // zero.
        auto in = equal("100", "3", 1, QDate(2009, 1, 1), QDate(2009, 12, 31), "5");
        in.lastTakesDifference = true;
        cases.append({"equal to 角, pay day as typed", GeneratorMode::EqualAmounts, in,
                      {"2009-01-5 33.30", "2009-05-5 33.30", "2009-09-5 33.40"}});
    }
    {
        // A pay day of 30 is above 28, so the rows step by days and the 30 itself does not appear
        // in the dates. 365 / 4 = 91.25 is rounded to 91 days, which leads from 1 January to 2
        // April, 2 July and 1 October.
        auto in = equal("1000", "4", 2, QDate(2009, 1, 1), QDate(2009, 12, 31), "30");
        cases.append({"equal by days", GeneratorMode::EqualAmounts, in,
                      {"2009-01-01 250.00", "2009-04-02 250.00", "2009-07-02 250.00", "2009-10-01 250.00"}});
        in.payAfter = true;
        cases.append({"equal by days, pay after", GeneratorMode::EqualAmounts, in,
                      {"2009-04-02 250.00", "2009-07-02 250.00", "2009-10-01 250.00", "2009-12-31 250.00"}});
    }
    {
        GeneratorInput in;
        in.totalText = "100000";
        // Each part is a percentage with its date in brackets as eight digits, and the dates come
        // out with slashes. The percentages may stay below 100: with 30 and 60 the last row gets
        // 70000 and not 60000, so that the total is still reached.
        in.ratioText = "30[20090108]/40[20090408]/30[20091218]";
        cases.append({"ratio text", GeneratorMode::Ratios, in,
                      {"2009/01/08 30000.00", "2009/04/08 40000.00", "2009/12/18 30000.00"}});
        in.ratioText = "30[20090108]/60[20090408]";
        cases.append({"ratios of 90: the last takes the rest", GeneratorMode::Ratios, in,
                      {"2009/01/08 30000.00", "2009/04/08 70000.00"}});
    }
    {
        GeneratorInput in;
        in.totalText = "1000";
        in.start = QDate(2009, 1, 1);
        in.end = QDate(2009, 12, 31);
        // byNodes switches the period mode over to chosen dates, and the ratios are matched to
        // them by position. The text \"30/\" has an empty second part, which stands for the rest:
        // 300 for the first node and 700 for the last.
        in.byNodes = true;
        in.nodeDates = {QDate(2009, 2, 1), QDate(2009, 6, 1), QDate(2009, 12, 1)};
        in.nodeRatioText = "20/70/10";
        cases.append({"nodes", GeneratorMode::ByPeriod, in,
                      {"2009-02-01 200.00", "2009-06-01 700.00", "2009-12-01 100.00"}});
        in.nodeDates = {QDate(2009, 2, 1), QDate(2009, 6, 1)};
        in.nodeRatioText = "30/";
        cases.append({"nodes, the last takes what remains", GeneratorMode::ByPeriod, in,
                      {"2009-02-01 300.00", "2009-06-01 700.00"}});
        in.nodeDates = {QDate(2009, 2, 1)};
        in.nodeRatioText = "100";
        cases.append({"one node takes the whole", GeneratorMode::ByPeriod, in, {"2009-02-01 1000.00"}});
    }
    {
        GeneratorInput in;
        in.totalText = "1000";
        // Each date is reached from the one before and not from the start. 31 January becomes 30
        // April because April has no 31st, and from then on the day stays 30, although July and
        // October have 31 days.
        in.start = QDate(2009, 1, 31);
        in.end = QDate(2009, 12, 31);
        in.periodMonths = 3;
        cases.append({"quarters", GeneratorMode::ByPeriod, in,
                      {"2009/01/31 250.00", "2009/04/30 250.00", "2009/07/30 250.00", "2009/10/30 250.00"}});
    }
    {
        GeneratorInput in;
        // In this mode the amount is that of each payment and is not divided, and no total is
        // given. The dates go on by a month, and the day cut down to 28 in February stays 28 in
        // March.
        in.longStart = QDate(2009, 1, 31);
        in.longCountText = "3";
        in.longAmountText = "5000";
        cases.append({"long term", GeneratorMode::LongTerm, in,
                      {"2009/01/31 5000.00", "2009/02/28 5000.00", "2009/03/28 5000.00"}});
    }
    for (const Case &c : cases) {
        const GeneratorResult r = GeneratePlan(c.mode, c.in);
        EXPECT_TRUE(r.ok) << c.name << ": " << r.message.toStdString();
        EXPECT_EQ(rowsOf(r), c.rows) << c.name;
    }
}

// No period length is set here, and the default gives one row a month. 1000 / 12 is rounded to
// 83.33; eleven of these make 916.63, and the last row takes the remaining 83.37.
TEST(PlanGenerators, MonthlyPeriodsKeepTheClampedDayAndAddUpToTheTotal)
{
    GeneratorInput in;
    in.totalText = "1000";
    in.start = QDate(2009, 1, 31);
    in.end = QDate(2009, 12, 31);
    const GeneratorResult r = GeneratePlan(GeneratorMode::ByPeriod, in);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.rows.size(), 12);
    EXPECT_EQ(r.rows[0].dateText, "2009/01/31");
    EXPECT_EQ(r.rows[1].dateText, "2009/02/28");
    EXPECT_EQ(r.rows[2].dateText, "2009/03/28");
    EXPECT_EQ(r.rows[11].dateText, "2009/12/28");
    Money sum;
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(r.rows[i].amount.format(), "83.33");
        sum += r.rows[i].amount;
    }
    EXPECT_EQ(r.rows[11].amount.format(), "83.37");
    EXPECT_EQ((sum + r.rows[11].amount).format(), "1000.00");
}

TEST(PlanGenerators, IntervalsRoundHalvesToEven)
{
    EXPECT_EQ(RoundHalfEvenDiv(11, 2), 6);
    EXPECT_EQ(RoundHalfEvenDiv(13, 2), 6);
    EXPECT_EQ(RoundHalfEvenDiv(12, 24), 0);
    EXPECT_EQ(RoundHalfEvenDiv(3, 2), 2);
    EXPECT_EQ(RoundHalfEvenDiv(-3, 2), -2);
    // 12 months over 24 rows: every row in the start month.
    const GeneratorResult r =
        GeneratePlan(GeneratorMode::EqualAmounts, equal("2400", "24", 0, QDate(2009, 1, 1), QDate(2010, 1, 1), "10"));
    ASSERT_TRUE(r.ok);
    for (const GeneratedRow &g : r.rows)
        EXPECT_EQ(g.dateText, "2009-01-10");
}

// Pins down which pay days mean a day of the month. 28 and 1 do; 29, 0, blank and \"x\" make the
// rows step by days and are not refused.
TEST(PlanGenerators, PayDaysStepByMonthsUpTo28ElseByDays)
{
    for (const auto &[payDay, byMonths] : QList<QPair<QString, bool>>{
             {"28", true}, {"1", true}, {"29", false}, {"0", false}, {"", false}, {"x", false}}) {
        const GeneratorResult r =
            GeneratePlan(GeneratorMode::EqualAmounts, equal("300", "3", 0, QDate(2009, 1, 1), QDate(2009, 12, 31), payDay));
        ASSERT_TRUE(r.ok) << payDay.toStdString();
        // By months the second row is 4 months on, in May, with the pay day as typed. By days it
        // is 122 days on, since 365 / 3 = 121.67 rounds up, and 1 January plus 122 days is 3 May.
        EXPECT_EQ(r.rows[1].dateText, byMonths ? "2009-05-" + payDay : QString("2009-05-03")) << payDay.toStdString();
    }
}

// Each case has one input that cannot be used and names the exact message and focus. The focus is
// None where the message belongs to no single field that the generator points out.
TEST(PlanGenerators, RefusalsSayWhyAndGiveNoRows)
{
    struct Case {
        const char *name;
        GeneratorMode mode;
        GeneratorInput in;
        QString message;
        GeneratorField focus;
    };
    const QDate s(2009, 1, 1), e(2009, 12, 31);
    // A count has to be a whole number above 0. Pay days are less even: \"-1\" and \"5.5\" are
    // numbers outside the allowed ones and get the general message, while \"5abc\" is refused
    // because no date can be made with it, unlike the \"x\" that falls back to days.
    QList<Case> cases{
        {"count blank", GeneratorMode::EqualAmounts, equal("100", " ", 0, s, e, "25"), "请输入整数！", GeneratorField::Count},
        {"count 0", GeneratorMode::EqualAmounts, equal("100", "0", 0, s, e, "25"), "请输入整数！", GeneratorField::Count},
        {"count negative", GeneratorMode::EqualAmounts, equal("100", "-2", 0, s, e, "25"), "请输入整数！",
         GeneratorField::Count},
        {"count 2.5", GeneratorMode::EqualAmounts, equal("100", "2.5", 0, s, e, "25"), "请输入整数！", GeneratorField::Count},
        {"date before 1990", GeneratorMode::EqualAmounts, equal("100", "2", 0, QDate(1989, 12, 31), e, "25"),
         "起始日期或终止日期非法，请输入正确的日期值", GeneratorField::None},
        {"pay day -1", GeneratorMode::EqualAmounts, equal("100", "2", 0, s, e, "-1"),
         "请输入正确的付款日期（1至28日按月付款，0或大于28按天计算）", GeneratorField::None},
        {"pay day 5.5", GeneratorMode::EqualAmounts, equal("100", "2", 0, s, e, "5.5"),
         "请输入正确的付款日期（1至28日按月付款，0或大于28按天计算）", GeneratorField::None},
        {"pay day 5abc", GeneratorMode::EqualAmounts, equal("100", "2", 0, s, e, "5abc"), "付款日期“5abc”不能组成日期，请核对",
         GeneratorField::None},
        {"end before start", GeneratorMode::EqualAmounts, equal("100", "2", 0, e, s, "5"), "终止日期早于起始日期，请核对",
         GeneratorField::None},
    };
    GeneratorInput ratio;
    ratio.totalText = "1000";
    // Slashes separate the parts, so a date written as 2009/01/08 adds slashes of its own and
    // upsets the count. \"3O\" has a letter in place of the zero, 60 + 50 = 110 goes over the
    // whole, and 20091308 has a month 13.
    for (const auto &[text, message] : QList<QPair<QString, QString>>{
             {"", "请输入比例和日期"},
             {"20/70/10", "分割符“/”数量不匹配"},
             {"30[2009/01/08]/70[2009/04/08]", "分割符“/”数量不匹配"},
             {"30[20090108]/40[20090408", "“[”和“]”不匹配"},
             {"3O[20090108]/70[20090408]", "比例“3O”不是数字，请核对"},
             {"60[20090108]/50[20090408]", "收/付款比例合计超过100%，请核对"},
             {"30[20091308]/70[20090408]", "日期“20091308”不正确，请按年月日八位数字输入，如20090108"}}) {
        ratio.ratioText = text;
        cases.append({"ratio", GeneratorMode::Ratios, ratio, message, GeneratorField::None});
    }
    GeneratorInput nodes;
    nodes.totalText = "1000";
    nodes.start = s;
    nodes.end = e;
    nodes.byNodes = true;
    cases.append({"no node", GeneratorMode::ByPeriod, nodes, "请选择控制节点（至少选一个）", GeneratorField::None});
    // Three nodes are chosen from here on. \"30/40\" has only two parts and fails on the count;
    // \"80/40/\" has three, the last one empty, so it gets as far as the sum and fails with 120.
    nodes.nodeDates = {s, e, e};
    cases.append({"no node ratio", GeneratorMode::ByPeriod, nodes, "请输入收/付款比例", GeneratorField::None});
    nodes.nodeRatioText = "30/40";
    cases.append({"node count", GeneratorMode::ByPeriod, nodes, "输入的支付比例与选择的节点数量不匹配，请核对",
                  GeneratorField::None});
    nodes.nodeRatioText = "80/40/";
    cases.append({"node ratios over 100", GeneratorMode::ByPeriod, nodes, "收/付款比例合计超过100%，请核对",
                  GeneratorField::None});
    GeneratorInput period;
    period.totalText = "1000";
    period.start = e;
    period.end = s;
    cases.append({"period end before start", GeneratorMode::ByPeriod, period, "终止日期早于起始日期，请核对",
                  GeneratorField::None});
    // One input is changed from case to case, so the values set earlier still hold. The last case
    // needs the valid count of 2 in order to show the range check of the amount.
    GeneratorInput longTerm;
    longTerm.longStart = s;
    longTerm.longAmountText = "abc";
    cases.append({"long amount", GeneratorMode::LongTerm, longTerm, "请输入计划每次金额", GeneratorField::LongAmount});
    longTerm.longAmountText = "5000";
    longTerm.longCountText = "0";
    cases.append({"long count 0", GeneratorMode::LongTerm, longTerm, "请输入计划次数", GeneratorField::LongCount});
    longTerm.longCountText = "2.5";
    cases.append({"long count 2.5", GeneratorMode::LongTerm, longTerm, "请输入整数！", GeneratorField::LongCount});
    longTerm.longCountText = "2";
    longTerm.longAmountText = "12345678901234567";
    cases.append({"long amount 17 digits", GeneratorMode::LongTerm, longTerm, "计划每次金额超出范围",
                  GeneratorField::LongAmount});

    for (const Case &c : cases) {
        const GeneratorResult r = GeneratePlan(c.mode, c.in);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_TRUE(r.rows.isEmpty()) << c.name;
        // The ratio cases all share one name, so the ratio text is printed too, to tell which of
        // them failed.
        EXPECT_EQ(r.message, c.message) << c.name << " " << c.in.ratioText.toStdString();
        EXPECT_EQ(r.focus, c.focus) << c.name;
    }
}

/*
 * These cases check what the plan screens show: amount texts, plan lines, plan lists, steps with
 * post holders, the lookups of cmdlYSSP and the comparison of two plans. Most set up plans and
 * staff rows through the fixture, call one reading function and compare its rows in order. The
 * comparison also writes its rows to a table that every run replaces, so the order of runs matters
 * there.
 */
#include "budget_fixture.h"

#include "budgets/cmdlyssp.h"
#include "budgets/plan_compare.h"
#include "budgets/plan_decisions.h"
#include "scripted_dialogs.h"

#include <QComboBox>

using namespace budgets;

TEST(BudgetFormat, HashDot00)
{
    // Two decimals are always written, and a zero before the point is left out. Halves round away
    // from zero, so 0.005 gives .01 and -1234.565 gives -1234.57. An amount that rounds to zero
    // loses its minus sign: -0.0049 gives .00.
    const QList<std::pair<QString, QString>> cases{
        {"0", ".00"}, {"0.5", ".50"}, {"1234.5", "1234.50"}, {"-0.25", "-.25"}, {"1", "1.00"}, {"1000000", "1000000.00"},
        {"0.005", ".01"}, {"-0.005", "-.01"}, {"0.0049", ".00"}, {"-0.0049", ".00"}, {"-1234.565", "-1234.57"},
        {"10.10", "10.10"}, {"-10", "-10.00"}, {"99999999999.9999", "100000000000.00"}, {"0.09", ".09"}};
    // The text written into a buffer is the same; one buffer serves amount
    // after amount, a short text after a long one.
    Money::TextBuffer buf;
    for (const auto &[in, out] : cases) {
        EXPECT_EQ(HashDot00(*Money::parse(in)), out) << in.toStdString();
        EXPECT_EQ(HashDot00Into(*Money::parse(in), buf).toString(), out) << in.toStdString();
    }
    // Ten thousand units make one yuan, so this is -900,000,000,000,000 yuan. The unit count is
    // close to the limit of a signed 64-bit integer, and rounding must not overflow there.
    EXPECT_EQ(HashDot00Into(Money::fromUnits(-9'000'000'000'000'000'000), buf).toString(), "-900000000000000.00");
    EXPECT_EQ(PlanNoOfItem("YS-1(审核中)"), "YS-1");
    EXPECT_EQ(PlanNoOfItem("YS-2()"), "YS-2");
}

TEST_F(BudgetTest, PlanLinesTakeNamesByAccountAndLeaveOutUnknownAccounts)
{
    makePlan("YS-1", "0101", "2011", "TX-S",
             {{2, "6602", "2400", "200", "", "差旅"}, {1, "6601", "1200.5", "100", "[6602]*0.5"}, {3, "9999", "1"}});
    // A name listed twice for one account shows the line once.
    d.exec("INSERT INTO 预算体系明细表 (体系ID, 明细科目代号, 科目名称) VALUES (1, '6601', '办公费')");
    // The rows were entered with order numbers 2, 1, 3, so 6601 has to come first here, while
    // sorting by ID below keeps 6602 first.
    const QList<PlanLine> lines = PlanLines(d, "YS-1", LineOrder::ByOrder);
    // Three rows and one doubled name still give two lines: 9999 has no name in the scheme and
    // drops out, and 6601 is not repeated.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].account, "6601");
    EXPECT_EQ(lines[0].accountName, "办公费");
    // 6601 was given the formula [6602]*0.5, which marks its line as computed.
    EXPECT_TRUE(lines[0].computed());
    EXPECT_EQ(HashDot00(lines[0].annual), "1200.50");
    EXPECT_EQ(lines[1].remark, "差旅");
    EXPECT_EQ(lines[1].year, "2011");
    EXPECT_EQ(lines[1].deptCode, "0101");
    EXPECT_EQ(lines[1].control, "月度控制");
    EXPECT_EQ(PlanLines(d, "YS-1", LineOrder::ById).first().account, "6602");

    // A plan whose scheme row is missing shows no line; its scheme is unknown.
    makePlan("YS-X", "0101", "2011", "NO-SUCH", {{1, "6601", "1"}});
    // The account exists, but its name is looked up through the plan's scheme. With the scheme
    // missing no account has a name, and so no line remains.
    EXPECT_TRUE(PlanLines(d, "YS-X", LineOrder::ByOrder).isEmpty());
    EXPECT_FALSE(SchemeOfPlan(d, "YS-X").has_value());
    ASSERT_TRUE(SchemeOfPlan(d, "YS-1").has_value());
    EXPECT_FALSE(SchemeOfPlan(d, "YS-1")->parallel);
}

TEST_F(BudgetTest, PlansOfDeptYearsComparesYearsAsNumbers)
{
    for (const auto &[no, year] : QList<std::pair<QString, QString>>{{"A09", "2009"}, {"A10", "2010"}, {"A11", "2011"}, {"A12", "2012"}})
        makePlan(no, "0101", year, "TX-S");
    // Same year as A11 but another department, so it must not appear in any of the results below.
    makePlan("B11", "0203", "2011", "TX-S");
    auto numbers = [](const QList<PlanItem> &items) {
        QStringList out;
        for (const PlanItem &i : items)
            out << i.planNo;
        return out;
    };
    EXPECT_EQ(numbers(PlansOfDeptYears(d, "0101", 2010, 2011)), QStringList({"A10", "A11"}));
    EXPECT_EQ(numbers(PlansOfDeptYears(d, "0101", 2011, 2011)), QStringList({"A11"}));
    EXPECT_TRUE(PlansOfDeptYears(d, "0101", 2012, 2010).isEmpty());
    // This bound separates numbers from text: as a number 201 is below 2009, but as text "201"
    // sorts after "2009" and A09 would be lost.
    EXPECT_EQ(numbers(PlansOfDeptYears(d, "0101", 201, 2009)), QStringList({"A09"}));
    // The brackets stay even when the state is empty, which is the form PlanNoOfItem has to take
    // apart again.
    EXPECT_EQ(PlanItem({"A10", ""}).itemText(), "A10()");
}

TEST_F(BudgetTest, PendingPlansListAPlanOnceAndHolderFollowsTheDate)
{
    makeParallelPlan("YS-P");
    addPlanStep("YS-P", 2, "0101", "P01H"); // a second pending step of the same post
    makePlan("YS-O", "0203", "2011", "TX-S");
    addPlanStep("YS-O", 10, "0203", "P01H"); // another department's row with the same post
    // Neither the second pending step of P01H nor the 0203 plan with the same post may add an
    // entry.
    EXPECT_EQ(PendingPlans(d, "0101", "P01H").size(), 1);
    EXPECT_TRUE(DecidedPlans(d, "0101", "P01H").isEmpty());

    // The post changes hands at the turn of the year: 王五 leaves on 2010-12-31 and 李四 enters on
    // 2011-01-01, so the answer depends on the date asked for.
    d.exec("UPDATE 岗位员工new SET 离岗日期 = ? WHERE 岗位代号 = 'P01H'", {QDate(2010, 12, 31)});
    d.exec("INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期) VALUES ('P01H', 'E02', ?)", {QDate(2011, 1, 1)});
    EXPECT_EQ(HolderOfPost(d, "P01H", QDateTime(QDate(2010, 6, 1), QTime(8, 0))), "王五");
    EXPECT_EQ(HolderOfPost(d, "P01H", kNow), "李四");
    EXPECT_EQ(HolderOfPost(d, "PVAC", kNow), "");
}

TEST_F(BudgetTest, StepsCarryTheHolderOfTheirPostOnTheirMoment)
{
    // P01H: 王五 until the end of 2010, then 李四; PVAC never held.
    d.exec("UPDATE 岗位员工new SET 离岗日期 = ? WHERE 岗位代号 = 'P01H'", {QDate(2010, 12, 31)});
    d.exec("INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期) VALUES ('P01H', 'E02', ?)", {QDate(2011, 1, 1)});
    makePlan("YS-H", "0101", "2011", "TX-S");
    struct Case {
        int stepNo;
        QString post;
        QDateTime decided; // invalid: pending
        QString holder;
    };
    // Steps 10 and 20 share a post but were decided on either side of the handover, so they need
    // different names. Step 30 is pending and shows the holder who has not left.
    const QList<Case> cases{
        {10, "P01H", QDateTime(QDate(2010, 6, 1), QTime(8, 0)), "王五"},
        {20, "P01H", QDateTime(QDate(2011, 3, 1), QTime(8, 0)), "李四"},
        {30, "P01H", QDateTime(), "李四"},
        {40, "PVAC", QDateTime(), ""},
        {50, "P02H", QDateTime(QDate(1999, 1, 1), QTime(8, 0)), ""}, // before anyone entered the post
    };
    for (const Case &c : cases) {
        const qint64 id = addPlanStep("YS-H", c.stepNo, "0101", c.post);
        // Only decided cases get a date; the others keep the empty one that marks them as pending.
        if (c.decided.isValid())
            d.exec("UPDATE 预算计划审批 SET 审核日期 = ?, 是否通过 = 1 WHERE ID = ?", {c.decided, id});
    }
    const QList<PlanStep> steps = PlanSteps(d, "YS-H");
    ASSERT_EQ(steps.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].stepNo);
        EXPECT_EQ(steps[i].stepNo, cases[i].stepNo);
        EXPECT_EQ(steps[i].holder, cases[i].holder);
        if (cases[i].decided.isValid()) {
            // The step list must give the same holder as the single lookup for the same post and
            // moment, so the two cannot drift apart.
            EXPECT_EQ(steps[i].holder, HolderOfPost(d, cases[i].post, steps[i].decidedAt));
        }
    }
}

TEST_F(BudgetTest, DataClassLooksUpWithFixedNamesAndBoundValues)
{
    // Collects the message boxes raised during the test, so that their number and titles can be
    // checked.
    ScriptedDialogs dialogs;
    cmdlYSSP c;
    EXPECT_EQ(c.GetNumByName("职能部门new", "职能部门名称", "财务部", "职能部门编号"), "0203");
    EXPECT_EQ(c.GetNameByNum("职能部门new", "职能部门编号", "0101", "职能部门名称"), "行政部");
    // The quotes are part of the value searched for: no department has this name, so the result is
    // empty. Read as SQL, the condition would match every row.
    EXPECT_EQ(c.GetNumByName("职能部门new", "职能部门名称", "x' OR '1'='1", "职能部门编号"), "");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // A name outside the fixed list is refused with a box.
    EXPECT_EQ(c.GetNumByName("员工档案; DROP TABLE 预算计划", "姓名", "张三", "工号"), "");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, "系统提示");
    // The count can only run if the table still exists; no plan has been made yet, hence 0.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 预算计划"), 0);

    QComboBox combo;
    // An entry from before the fill: if the list were not cleared first, "old" would stay at the
    // top and the count would not be 3.
    combo.addItem("old");
    c.FillComboBoxFromSQL(combo, "职能部门new", "职能部门名称", "职能部门编号", "");
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "行政部");

    makeStepPlan("YS-S");
    // An empty return means that the opinion was saved; otherwise the returned text tells why not.
    EXPECT_EQ(c.UpdateYSSP("YS-S", "0101", "P01H", "先存意见", "10"), "");
    EXPECT_EQ(c.GetYSJHSPByDepNumAndWorkNum("YS-S", "0101", "P01H"), "先存意见");
    // P01H's open step is 10. Department and post match, but the number 20 does not, so nothing is
    // saved.
    EXPECT_EQ(c.UpdateYSSP("YS-S", "0101", "P01H", "x", "20"), OpinionNotFoundText);
    dialogs.clear();
    // A missing step number is a case of its own: the answer is "No" and a box appears. The boxes
    // were cleared just before so that exactly this one is counted.
    EXPECT_EQ(c.UpdateYSSP("YS-S", "0101", "P01H", "x", ""), "No");
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(c.GetYSJHSPByDepNumAndWorkNum("YS-S", "0203", "P02H"), "");

    // The routing operations no window calls: agreement moves to step 20, the
    // check then sees P01H passed; a rejection closes the plan.
    c.SetChecked("YS-S", "0101", "P01H");
    EXPECT_EQ(d.scalar("SELECT 审批环节序号 FROM 预算计划 WHERE 计划编号 = 'YS-S'").toInt(), 20);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 预算计划审批 WHERE 计划编码 = 'YS-S' AND 审核日期 IS NULL AND 岗位代号 = 'P02H'"), 1);
    EXPECT_TRUE(c.CheckPassed("YS-S", "0101", "P01H"));
    // P02H's step has only just been opened by the agreement, so it exists but has not passed.
    EXPECT_FALSE(c.CheckPassed("YS-S", "0203", "P02H"));
    c.SetUnChecked("YS-S", "0203", "P02H");
    EXPECT_EQ(d.scalar("SELECT 审核状态 FROM 预算计划 WHERE 计划编号 = 'YS-S'").toString(), "审核未通过");

    d.exec("INSERT INTO 岗位员工new (岗位代号, 员工代号) VALUES ('PGM', 'GM-001')");
    d.exec("INSERT INTO 岗位员工new (岗位代号, 员工代号) VALUES ('P02H', 'GM-002')");
    ASSERT_TRUE(c.GetDNumAndWNumByENum().has_value());
    // Two staff codes were added, yet the call without an argument returns one row; the other code
    // has to be named to be found.
    EXPECT_EQ(c.GetDNumAndWNumByENum()->size(), 1);
    EXPECT_EQ(c.GetDNumAndWNumByENum("GM-002")->first().str("岗位代号"), "P02H");
}

TEST_F(BudgetTest, ComparisonShowsCommonSubjectsOfBothPlansOnly)
{
    makePlan("YS-A", "0101", "2011", "TX-S", {{1, "6601", "1200"}, {2, "6602", "2400"}, {3, "6609", "5"}});
    makePlan("YS-B", "0203", "2010", "TX-Y", {{1, "6602", "2000"}, {2, "6601", "100"}, {3, "6603", "7"}});
    makePlan("YS-C", "0203", "2010", "TX-Y", {{1, "6603", "9"}});

    // Joins account, plan and amount of each row, so a single list comparison covers content,
    // pairing and order.
    auto texts = [](const QList<PlanLine> &rows) {
        QStringList out;
        for (const PlanLine &l : rows)
            out << l.account + '/' + l.planNo + '/' + HashDot00(l.annual);
        return out;
    };
    // Only 6601 and 6602 occur in both plans. Rows go by account, with the first plan's row before
    // the second's, whatever the order numbers: in YS-B, 6602 comes before 6601.
    EXPECT_EQ(texts(ComparePlans(d, "YS-A", "YS-B")),
              QStringList({"6601/YS-A/1200.00", "6601/YS-B/100.00", "6602/YS-A/2400.00", "6602/YS-B/2000.00"}));
    // 6609 is no account of 财务科目: the plan compared with itself shows the rest once.
    EXPECT_EQ(texts(ComparePlans(d, "YS-A", "YS-A")), QStringList({"6601/YS-A/1200.00", "6602/YS-A/2400.00"}));
    EXPECT_TRUE(ComparePlans(d, "YS-A", "YS-C").isEmpty());
    // A run with no common account still clears the rows the previous run left behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 预算比较结果表"), 0);

    // A run from another workstation replaces the table's rows; each run
    // showed its own.
    db::Db other = tdb.openSecond();
    const QList<PlanLine> mine = ComparePlans(d, "YS-A", "YS-B");
    // YS-B and YS-C share only 6603, which gives two rows. The list in "mine" was returned before
    // this run and keeps its four.
    const QList<PlanLine> theirs = ComparePlans(other, "YS-B", "YS-C");
    EXPECT_EQ(mine.size(), 4);
    ASSERT_EQ(theirs.size(), 2);
    EXPECT_EQ(theirs[0].control, AnnualControl);
    // Two rows and not six: the second run replaced those of the first. GetJHBJJGInfo below finds
    // two as well.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 预算比较结果表"), 2);
    ScriptedDialogs dialogs;
    EXPECT_EQ(cmdlYSSP().GetJHBJJGInfo()->size(), 2);
}

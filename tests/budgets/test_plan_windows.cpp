/*
 * Drives the approval window and the query window of budget plans through their own widgets,
 * against a database that the fixture fills. A test stores its plans and logs a user in, then
 * opens the window, types or clicks, and reads the outcome both in the lists and grids and in the
 * tables behind `d`. Message boxes run through the shared `dialogs`, so the answer to a question
 * has to be queued before the click that asks it. The last test stores no plan and hands made-up
 * lines straight to the grid.
 */
#include "budget_fixture.h"

#include "budgets/plan_decisions.h"
#include "budgets/ui/budget_screens.h"
#include "budgets/ui/plan_windows.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "scripted_dialogs.h"

#include <QKeyEvent>
#include <QtTest/QTest>

using namespace budgets;
using namespace budgets::gui;

class PlanWindowTest : public BudgetTest {
protected:
    ScriptedDialogs dialogs;
    // Finds a plan's row by the number taken out of the item text, which also carries the status,
    // as in "YS-S(审核中)". Gives -1 when the plan is not listed.
    int itemOf(QListWidget *list, const QString &planNo)
    {
        for (int i = 0; i < list->count(); ++i)
            if (PlanNoOfItem(list->item(i)->text()) == planNo)
                return i;
        return -1;
    }
};

TEST_F(PlanWindowTest, ApproverAgreesThroughTheWindowUntilTheWorklistEmpties)
{
    makeStepPlan("YS-S");
    makePlan("YS-Y", "0203", "2011", "TX-Y",
             {{1, "6601", "1234.5", "0.5", "[6602]+1"}, {2, "6602", "0", "0", "", "备注"}});
    addPlanStep("YS-Y", 10, "0203", "P02H");
    // The line break is what makes the step row taller than the header row in the height check
    // below.
    d.exec("UPDATE 预算计划审批 SET 审批记录 = ? WHERE 计划编码 = 'YS-S'", {"第一行\n第二行"});
    login(wang);
    frm预算计划审批 w;
    w.Form_Activate();
    ASSERT_EQ(w.List1->count(), 1);
    EXPECT_EQ(w.List1->item(0)->text(), "YS-S(审核中)");
    w.selectPlan(0);
    EXPECT_EQ(w.Label1[1]->text(), "YS-S 行政部 2011的预算计划");
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 3), "1200.00");
    EXPECT_GT(w.MSFlexGrid1->ColWidth(4), 0);
    EXPECT_EQ(w.MSFlexGrid2->TextMatrix(1, 1), "王五");
    EXPECT_EQ(w.Text1->toPlainText(), "第一行\n第二行"); // the user's own stored opinion
    EXPECT_GT(w.MSFlexGrid2->RowHeight(1), w.MSFlexGrid2->RowHeight(0));

    // Blank opinion: refused after the question.
    w.Text1->setPlainText("   ");
    dialogs.answers = {ui::vbYes};
    w.Command1->click();
    EXPECT_EQ(dialogs.lastText(), "审批意见不能为空！");
    // A decided step has its 审核日期 filled, so 0 over the whole table shows that the refusal decided
    // nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 预算计划审批 WHERE 审核日期 IS NOT NULL"), 0);
    // No to the question writes nothing.
    w.Text1->setPlainText("同意上报");
    dialogs.answers = {ui::vbNo};
    w.Command1->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM 预算计划审批 WHERE 审核日期 IS NOT NULL"), 0);

    // A click on a step row takes its opinion.
    w.MSFlexGrid2->Click(1, 2);
    EXPECT_EQ(w.Text1->toPlainText(), "第一行\n第二行");
    dialogs.clear();
    dialogs.answers = {ui::vbYes};
    w.Command1->click();
    // The list is compared whole, so the order counts too: the question, the result, then the
    // notice that the worklist has run empty.
    EXPECT_EQ(dialogs.texts(), QStringList({"确定通过审批吗？", "操作已完成！", "没有需要您审批的预算计划！"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 预算计划审批 WHERE 计划编码 = 'YS-S' AND 环节序号 = 20 AND 审核日期 IS NULL"), 1);
    EXPECT_EQ(w.List1->count(), 0);
    EXPECT_EQ(w.MSFlexGrid1->Rows(), 1);
    EXPECT_EQ(w.Label1[1]->text(), "预算计划");
    // With the worklist empty the buttons are refused.
    dialogs.clear();
    // Called as a method and not through click(), so the handler's own check for a chosen plan
    // runs whatever the button's enabled state.
    w.Command2_Click();
    EXPECT_EQ(dialogs.lastText(), "请先在左边的列表中选择预算计划！");

    // The annual-control plan of 钱七: months hidden, computed colours.
    login(qian);
    frm预算计划审批 q;
    q.Form_Activate();
    // Looked up by number, as this user's worklist may hold further plans.
    q.selectPlan(itemOf(q.List1, "YS-Y"));
    EXPECT_EQ(q.MSFlexGrid1->TextMatrix(1, 3), "1234.50");
    // Amounts get two decimals and no leading zero: 0.5 reads .50 and 0 reads .00. The month's
    // text is filled in although its column is hidden.
    EXPECT_EQ(q.MSFlexGrid1->TextMatrix(1, 4), ".50");
    EXPECT_EQ(q.MSFlexGrid1->TextMatrix(2, 3), ".00");
    // Columns 4 to 15 are the twelve months; both ends are checked for width 0, and column 16
    // after them stays visible.
    EXPECT_EQ(q.MSFlexGrid1->ColWidth(4), 0);
    EXPECT_EQ(q.MSFlexGrid1->ColWidth(15), 0);
    EXPECT_GT(q.MSFlexGrid1->ColWidth(16), 0);
    EXPECT_EQ(q.MSFlexGrid1->cellBackColor(1, 3), QColor(100, 255, 255));
    EXPECT_EQ(q.MSFlexGrid1->cellForeColor(1, 1), QColor(255, 100, 100));

    // Opinion save shows the text in the user's row; the parallel plan too.
    q.Text1->setPlainText("  再核一下  ");
    dialogs.clear();
    q.Command6->click();
    EXPECT_EQ(dialogs.lastText(), "数据已保存！");
    // The blanks typed around the opinion are gone from the row.
    EXPECT_EQ(q.MSFlexGrid2->TextMatrix(1, 2), "再核一下");
    dialogs.answers = {ui::vbYes};
    q.Text1->setPlainText("不同意追加");
    q.Command2->click();
    EXPECT_EQ(d.scalar("SELECT 审核状态 FROM 预算计划 WHERE 计划编号 = 'YS-Y'").toString(), "审核未通过");
}

TEST_F(PlanWindowTest, DecidedPlansAreListedReadOnlyAndAStaleStepIsRefused)
{
    makeParallelPlan("YS-P");
    login(wang);
    frm预算计划审批 w;
    w.Form_Activate();
    // The window takes up the step while it is still open, so the decision made next on a second
    // connection leaves `w` with a stale one.
    w.selectPlan(0);
    // Another workstation decides the same step meanwhile.
    ASSERT_TRUE(DecidePlan(tdb.openSecond(), "YS-P", wang, Verdict::Agree, "别处", kNow).done);
    w.Text1->setPlainText("这里");
    dialogs.answers = {ui::vbYes};
    w.Command1->click();
    EXPECT_TRUE(dialogs.texts().contains(PlanNotPendingText));
    // The first decision stands: 这里 has not overwritten 别处.
    EXPECT_EQ(d.scalar("SELECT 审批记录 FROM 预算计划审批 WHERE 岗位代号 = 'P01H'").toString(), "别处");

    EXPECT_FALSE(w.Text1->isReadOnly()) << "a pending plan's opinion";

    // Ticking the box reloads the list with decided plans, which can be looked at but not decided
    // again.
    w.Check1->setChecked(true);
    ASSERT_EQ(w.List1->count(), 1);
    w.selectPlan(0);
    EXPECT_FALSE(w.Command1->isEnabled());
    EXPECT_FALSE(w.Command6->isEnabled());
    EXPECT_TRUE(w.Text1->isReadOnly()) << "the opinion of a plan whose 保存审批意见 is greyed takes typing";
    EXPECT_EQ(w.MSFlexGrid2->TextMatrix(1, 3), "是");
}

TEST_F(PlanWindowTest, QueryListsYearsComparesAndKeepsItsState)
{
    // The screen has to be registered before ShowRegisteredWindow can open it by its name.
    RegisterBudgetScreens();
    // The plans lie a year apart and share one account, 6602; the year range and the comparison
    // below depend on both.
    makePlan("YS-A", "0101", "2010", "TX-S", {{1, "6601", "1200", "100", "", "注"}, {2, "6602", "2400"}});
    makePlan("YS-B", "0101", "2011", "TX-Y", {{1, "6602", "2000"}, {2, "6603", "1"}});
    login(wang);
    auto *w = dynamic_cast<frm预算计划查询 *>(platform::ShowRegisteredWindow(PlanQueryScreen, {}));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Combo1->count(), 3);

    // Sends key presses one at a time, so the box's key filter sees them; setText goes round that
    // filter.
    auto type = [&](int box, const QString &keys) {
        for (QChar c : keys)
            QTest::keyClick(w->Text1[box], c.toLatin1());
    };
    // Enter without a department.
    QTest::keyClick(w->Text1[1], Qt::Key_Return);
    EXPECT_EQ(dialogs.lastText(), "请选择部门！");
    w->Combo1->setCurrentText("行政部");
    type(0, "2a01b0");
    EXPECT_EQ(w->Text1[0]->text(), "2010"); // letters dropped
    w->Text1[1]->setText("201");
    QTest::keyClick(w->Text1[1], Qt::Key_Return);
    EXPECT_EQ(dialogs.lastText(), "请输入结束年份！");
    w->Text1[1]->setText("20a4"); // pasted
    QTest::keyClick(w->Text1[1], Qt::Key_Return);
    EXPECT_EQ(dialogs.lastText(), "请输入结束年份！");
    // 2010 to 2011 counts both end years, so both plans are found.
    w->Text1[1]->setText("2011");
    QTest::keyClick(w->Text1[1], Qt::Key_Return);
    ASSERT_EQ(w->List1->count(), 2);
    // A range running backwards, 2012 to 2011, matches nothing and also empties the list filled
    // before.
    w->Text1[0]->setText("2012");
    QTest::keyClick(w->Text1[1], Qt::Key_Return);
    EXPECT_EQ(dialogs.lastText(), "数据库中不存在符合您所选择条件的数据！");
    EXPECT_EQ(w->List1->count(), 0);

    w->Text1[0]->setText("2010");
    QTest::keyClick(w->Text1[1], Qt::Key_Return);
    // setCurrentRow sends no click signal, so the handler is called by hand.
    w->List1->setCurrentRow(0);
    w->List1_Click();
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 3);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 3), "办公费");
    EXPECT_EQ(w->MSFlexGrid1->cellBackColor(1, 3), QColor(100, 255, 255)); // the remark colours

    // Comparison with no second plan chosen, then with YS-B.
    w->Command1->click();
    EXPECT_FALSE(w->Picture1->isHidden());
    w->Command5->click();
    EXPECT_EQ(dialogs.lastText(), "请选择对比预算计划！");
    EXPECT_TRUE(w->Picture1->isHidden());
    // The comparison without a second plan closed the panel, so it is opened again first.
    w->Command1->click();
    w->List2->setCurrentRow(1);
    w->Command5->click();
    // A header and one row from each plan, in line with 6602 being their one shared account:
    // YS-B's 2000 stands in row 2.
    ASSERT_EQ(w->MSFlexGrid1->Rows(), 3);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 1), "YS-A");
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 1), "YS-B");
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 4), "2000.00");
    EXPECT_EQ(w->MSFlexGrid1->ColWidth(5), 0); // the last row is under annual control

    // Opening it again shows the same window with its state.
    EXPECT_EQ(platform::ShowRegisteredWindow(PlanQueryScreen, {}), w);
    EXPECT_EQ(w->SelectedPlanNo, "YS-A");
    delete w;
}

TEST_F(PlanWindowTest, PlanGridColumnsTakeTheWidestTextAfterTheLastAnnualLine)
{
    login(wang);
    // Builds a line with the same amount in every month. The month text has to be a valid amount,
    // since the parse result is dereferenced directly.
    auto line = [](const QString &control, const QString &month, const QString &name) {
        PlanLine l;
        l.planNo = "YS-W";
        l.account = "6601";
        l.accountName = name;
        l.control = control;
        l.months.fill(*Money::parse(month));
        return l;
    };
    const QString monthly = "月度控制";
    const QString wide = "123456789.00";
    const QString narrow = ".50";
    const QString longName = "一个相当长的科目名称用来加宽";
    struct Case {
        const char *what;
        QList<PlanLine> lines;
        QString monthText; // the text the month columns fit; "" when hidden
        bool exact;        // the width is that text's alone (the column was hidden on the way)
    };
    // The order of the lines decides the widths. An annual line sets the month columns to 0 and a
    // later monthly line widens them again from there, so in the first case the annual line's wide
    // amount no longer counts, while in the second the columns end hidden.
    const QList<Case> cases{
        {"annual, then monthly", {line(AnnualControl, wide, "办公费"), line(monthly, narrow, longName)}, narrow, true},
        {"monthly, then annual", {line(monthly, wide, longName), line(AnnualControl, narrow, "办公费")}, "", true},
        {"monthly only", {line(monthly, narrow, "办公费"), line(monthly, wide, longName)}, wide, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        frm预算计划查询 w;
        w.ShowPlanLines(c.lines);
        ASSERT_EQ(w.MSFlexGrid1->Rows(), 3);
        EXPECT_EQ(w.MSFlexGrid1->TextMatrix(2, 0), "2");
        // The first and last of the twelve month columns, which start one further right here than
        // in the approval window.
        for (int col : {5, 16}) {
            if (c.monthText.isEmpty())
                EXPECT_EQ(w.MSFlexGrid1->ColWidth(col), 0);
            else if (c.exact) // the rows after the last annual line, never narrower than a value shown above them
                EXPECT_EQ(w.MSFlexGrid1->ColWidth(col),
                          std::max(textWidthTwips(&w, c.monthText) + 90, w.MSFlexGrid1->ValueWidth(col)));
            else
                EXPECT_GE(w.MSFlexGrid1->ColWidth(col), textWidthTwips(&w, c.monthText) + 90);
        }
        // The name column has no such restart: the long name counts before and after an annual
        // line.
        EXPECT_GE(w.MSFlexGrid1->ColWidth(3), textWidthTwips(&w, longName) + 90);
        EXPECT_GT(w.MSFlexGrid1->ColWidth(4), 0); // the annual amount always shows
        EXPECT_TRUE(w.MSFlexGrid1->cellFont(1, 1).bold());
        EXPECT_TRUE(w.MSFlexGrid1->cellFont(2, 2).bold());
        EXPECT_FALSE(w.MSFlexGrid1->cellFont(1, 3).bold());
        EXPECT_EQ(w.MSFlexGrid1->cellForeColor(2, 1), QColor(255, 100, 100));
    }
}

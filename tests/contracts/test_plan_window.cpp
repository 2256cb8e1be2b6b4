// The performance plan window, in its editing and check modes.
#include "contract_dialogs.h"
#include "contract_fixture.h"

#include "app/demo.h"
#include "app/fullschema.h"
#include "contracts/ui/contract_screens.h"
#include "contracts/ui/plan_window.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"

#include <QApplication>

using namespace contracts;
using namespace contracts::gui;

namespace {

// Drives the plan window the way its openers do, against a database in which the tests put nodes
// under contract HT-1. Each test passes a mode to open(), works the controls inside the callback
// while the window shows, and reads the stored nodes again after it closes, so both the grid and
// the tables are checked. The shared dialogs object supplies answers to questions and keeps the
// messages shown.
class PlanWindowTest : public contracttest::ContractTest {
protected:
    void SetUp() override
    {
        // The base fixture sets up first. The screens must be registered before any test calls
        // open(), because the window is created from its registered name.
        contracttest::ContractTest::SetUp();
        RegisterContractScreens();
    }

    // Opens the window through the registry as an opener does and runs
    // `body` while it shows.
    void open(const QString &mode, const std::function<void(frm合同履行计划 *)> &body)
    {
        // The contract number is fixed, so nodes inserted by a test must belong to HT-1 to appear.
        // The Tag value picks the mode: 编辑 opens the editing side, and an empty string opens the
        // check side.
        contracttest::RunDialog<frm合同履行计划>(dialogs, PlanWindowName,
                                                 {{QStringLiteral("合同编号"), QStringLiteral("HT-1")},
                                                  {QStringLiteral("合同名称"), QStringLiteral("电梯维保")},
                                                  {QStringLiteral("Tag"), mode}},
                                                 body);
    }

    QStringList stages() const
    {
        QStringList out;
        // Reads from the database and not from the grid, giving entries such as 交接@2011-05-03 in
        // the order ReadPlanNodes returns them.
        for (const auto &n : ReadPlanNodes(d, QStringLiteral("HT-1")))
            out << n.stage + QLatin1Char('@') + PlanDateText(n.due);
        return out;
    }
};

TEST_F(PlanWindowTest, EditingAddsUpdatesAndDeletesNodesAndRenumbersTheList)
{
    open(QStringLiteral("编辑"), [&](frm合同履行计划 *w) {
        EXPECT_FALSE(w->Picture1->isVisible());
        EXPECT_EQ(w->Text4[0]->text(), QStringLiteral("HT-1"));
        // No node: the window opens adding, 删除 disabled.
        EXPECT_EQ(w->Command3->text(), QStringLiteral("取消新增"));
        EXPECT_FALSE(w->Command4->isEnabled());

        w->Text1->setText(QStringLiteral("   "));
        // Blanks alone count as no stage, so the node is refused.
        w->Command1->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("请输入阶段！"));
        w->Text1->setText(QStringLiteral("交接"));
        w->Text3->setText(QStringLiteral("2011-02-30"));
        w->Command1->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("请输入时间节点"));
        // 30 February has the right shape but is no real date. The refused text is left selected,
        // so the next typing replaces it.
        EXPECT_EQ(w->Text3->selectedText(), QStringLiteral("2011-02-30"));

        // The window stays in its add state after each save, so the loop can enter three nodes
        // without pressing 新增 in between. The first date is typed with slashes and no leading
        // zeros to show that it comes back as 2011-05-03.
        for (const auto &[stage, due] : QList<std::pair<QString, QString>>{
                 {QStringLiteral("交接"), QStringLiteral("2011/5/3")},
                 {QStringLiteral("保养"), QStringLiteral("2011-06-01")},
                 {QStringLiteral("考核"), QStringLiteral("2011-07-01")}}) {
            w->Text1->setText(stage);
            w->Text3->setText(due);
            w->Command1->click();
        }
        // Row 0 is the header, so three nodes make four rows.
        ASSERT_EQ(w->MSFlexGrid1->Rows(), 4);
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 3), QStringLiteral("2011-05-03"));
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(3, 0), QStringLiteral("3"));
        EXPECT_TRUE(w->Text1->text().isEmpty());
        EXPECT_EQ(w->Command3->text(), QStringLiteral("取消新增"));

        // Leaving the add state through its button enables 删除 again and
        // takes the last node into the fields.
        w->Command3->click();
        EXPECT_EQ(w->Command3->text(), QStringLiteral("新增"));
        EXPECT_TRUE(w->Command4->isEnabled());
        EXPECT_EQ(w->Text1->text(), QStringLiteral("考核"));

        // Update the middle node.
        w->MSFlexGrid1->setRow(2);
        // The row is set and the click handler called directly, standing in for a mouse click on
        // the middle node. The handler loads that node into the fields, and the next save updates
        // it instead of adding one.
        w->MSFlexGrid1_Click();
        EXPECT_EQ(w->Text1->text(), QStringLiteral("保养"));
        w->Text1->setText(QStringLiteral("全面保养"));
        w->Command1->click();
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 1), QStringLiteral("全面保养"));

        // Delete it: the rows below are renumbered.
        dialogs.answers = {ui::vbYes};
        // The answer has to be queued before the click, because the question is asked while the
        // click is still running.
        w->Command4->click();
        EXPECT_EQ(dialogs.messages.last().text, QStringLiteral("是否确认删除全面保养信息？"));
        ASSERT_EQ(w->MSFlexGrid1->Rows(), 3);
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 1), QStringLiteral("考核"));
        // 考核 moves up from row 3 to row 2, and its number changes with it.
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 0), QStringLiteral("2"));
    });
    EXPECT_EQ(stages(), (QStringList{QStringLiteral("交接@2011-05-03"), QStringLiteral("考核@2011-07-01")}));
}

TEST_F(PlanWindowTest, DeletingOrCheckingANodeGoneElsewhereWritesNothingAndSaysSo)
{
    const PlanNode a = InsertPlanNode(d, QStringLiteral("HT-1"), QStringLiteral("交接"), QString(), QDate(2011, 5, 3));
    open(QStringLiteral("编辑"), [&](frm合同履行计划 *w) {
        // The row is deleted behind the window's back, while the window still has the node loaded.
        // The update below therefore finds nothing to write to.
        d.exec(QStringLiteral("DELETE FROM 合同履行计划表 WHERE ID = ?"), {a.id});
        w->Text1->setText(QStringLiteral("改"));
        w->Text3->setText(QStringLiteral("2011-05-04"));
        w->Command1->click();
        EXPECT_EQ(dialogs.lastText(), NodeGoneText());
        dialogs.answers = {ui::vbYes};
        w->Command4->click();
        EXPECT_EQ(dialogs.lastText(), NodeGoneText());
        // Only the header is left: the node that was gone has also been dropped from the grid.
        EXPECT_EQ(w->MSFlexGrid1->Rows(), 1);
        // With no node left, 删除 says so instead of deleting the header.
        w->Command3->click();
        // A Qt button ignores click() while it is disabled, so the message below also proves that
        // leaving the add state enabled 删除.
        w->Command4->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("请先选择要删除的节点！"));
    });
    // The refused update must not have put the node back as a new row.
    EXPECT_TRUE(stages().isEmpty());
}

TEST_F(PlanWindowTest, TheCheckModeRecordsACheckOnTheClickedNode)
{
    const PlanNode a = InsertPlanNode(d, QStringLiteral("HT-1"), QStringLiteral("交接"), QString(), QDate(2011, 5, 3));
    InsertPlanNode(d, QStringLiteral("HT-1"), QStringLiteral("保养"), QStringLiteral("三台\n全面"), QDate(2011, 6, 1));
    open(QString(), [&](frm合同履行计划 *w) {
        EXPECT_TRUE(w->Picture1->isVisible());
        // A check can be saved only after a node has been clicked.
        EXPECT_FALSE(w->Command5->isEnabled());
        ASSERT_EQ(w->MSFlexGrid2->Rows(), 3);
        // Column 7 exists but is hidden by a width of zero.
        EXPECT_EQ(w->MSFlexGrid2->ColWidth(7), 0);
        // The two-line requirement raises its row.
        EXPECT_GT(w->MSFlexGrid2->RowHeight(2), w->MSFlexGrid2->RowHeight(1));
        w->MSFlexGrid2->setRow(1);
        w->MSFlexGrid2_Click();
        EXPECT_TRUE(w->Command5->isEnabled());
        w->Text5->setPlainText(QStringLiteral("已交接"));
        w->Command5->click();
        // A result without a checker is refused, and the typed result stays for the second
        // attempt.
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("请输入检查人"));
        w->Text6->setText(QStringLiteral("陈志强"));
        // The check date lies two days before the node's due date of 3 May, and is accepted.
        w->DTPicker1->setDate(QDate(2011, 5, 1));
        w->Command5->click();
        EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 6), QStringLiteral("2011-05-01"));
    });
    // Reading by the id of the first node shows that the check went to the clicked row's node.
    const auto n = ReadPlanNode(d, a.id);
    EXPECT_EQ(n->result, QStringLiteral("已交接"));
    EXPECT_EQ(n->checker, QStringLiteral("陈志强"));
    EXPECT_EQ(n->checkDate, QDate(2011, 5, 1));
}

} // namespace

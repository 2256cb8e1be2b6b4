// The sign-report approval window, opened from the main window's menu on the
// demo database by the operations manager (陈志强, 1004, post P021) and the
// deputy general manager (1002, P002), as they use it.
#include "../window_fixture.h"

#include "signreports/approval/approval.h"
#include "signreports/approval/auxiliary.h"
#include "common/depttree.h"

#include <QFile>
#include <QUrl>
#include "signreports/approval/ui/approval_screens.h"
#include "signreports/approval/ui/approval_window.h"
#include "signreports/routing.h"

#include "common/lookups.h"

using signreports::gui::frmQVT签报审批;

namespace {

// Shared fixture for the tests below: they open the window through the session as a given user,
// drive it with clicks, and then read both the widgets and the database rows behind them. The
// helpers find tree nodes and demo reports by content, so the tests hold no report numbers of
// their own.
class ApprovalWindowTest : public SignReportWindowTest {
protected:
    // The base set-up runs first, then the approval screens are registered, because openAs asks
    // the session for the window by its title.
    void SetUp() override
    {
        SignReportWindowTest::SetUp();
        signreports::RegisterSignReportApprovalScreens();
    }

    // Gives nullptr both when the login is refused and when the opened window is of another type,
    // so callers assert the result before touching a widget. A test that changes user calls
    // session.end() before the next openAs.
    frmQVT签报审批 *openAs(const char *job, const char *post)
    {
        if (!session.login(QString::fromLatin1(job), QStringLiteral("123456"), QString::fromLatin1(post)))
            return nullptr;
        return dynamic_cast<frmQVT签报审批 *>(session.open(U("签报审批")));
    }

    // The report node whose text starts with `number`.
    static QTreeWidgetItem *reportNode(QTreeWidget *tree, const QString &number)
    {
        // Looks at exactly two levels, estates and the reports under them. The space added to the
        // number keeps a short number from matching a longer one: "12" finds "12 ..." but not "123
        // ...".
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
                if (tree->topLevelItem(i)->child(j)->text(0).startsWith(number + QLatin1Char(' ')))
                    return tree->topLevelItem(i)->child(j);
        // A null result is also an expected answer: tests use it to show that a decided report has
        // left the tree.
        return nullptr;
    }

    // A pending report of `kind` at P021 in the demo.
    QString pendingAtP021(const char *kind)
    {
        // Several reports may qualify, so the order by number makes the choice repeatable. Tests
        // that go on to find a tree node assert either this text or the node found with it.
        return d.scalar(QStringLiteral("SELECT r.文号字 FROM 签报情况表 r JOIN 签报流转情况表 s ON s.签报文号 = r.文号字"
                                       " WHERE s.岗位编号 = 'P021' AND s.日期 IS NULL AND r.签报类型 = ? ORDER BY r.文号字"),
                        {U(kind)})
            .toString();
    }

    // Writes a report's steps as one comparable line, each as post:顺序/流程序:state. A step without a
    // date reads "pending", a dated one shows its 同意 value and opinion, as in "P021:1/1:1
    // 同意;P002:2/2:pending".
    QString stepsOf(const QString &number)
    {
        QStringList out;
        // Ordering by ID lists steps as they were inserted, not by 顺序. A step added later for
        // another post therefore comes after the asking post's step even when its 顺序 is lower.
        for (const db::Row &r : d.query(QStringLiteral("SELECT 岗位编号, 顺序, 流程序, 日期, 同意, 意见 FROM 签报流转情况表"
                                                       " WHERE 签报文号 = ? ORDER BY ID"),
                                        {number}))
            out << r.str(QStringLiteral("岗位编号")) + QLatin1Char(':') + r.str(QStringLiteral("顺序")) + QLatin1Char('/')
                       + r.str(QStringLiteral("流程序")) + QLatin1Char(':')
                       + (r.isNull(QStringLiteral("日期")) ? QStringLiteral("pending")
                                                          : r.str(QStringLiteral("同意")) + QLatin1Char(' ') + r.str(QStringLiteral("意见")));
        return out.join(QLatin1Char(';'));
    }
};

// Follows one selection through its whole cycle: nothing chosen, a report chosen, its opinions
// opened and closed, then an estate chosen, which has to bring the panel back to its empty state.
TEST_F(ApprovalWindowTest, OpensFromTheMenuListsPendingStepsAndShowsAReduction)
{
    auto *w = openAs("1004", "P021");
    ASSERT_TRUE(w);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
    EXPECT_EQ(w->windowTitle(), U("签报审批"));
    // No report chosen: no drafter and no nature.
    EXPECT_TRUE(w->Text2->text().isEmpty()) << w->Text2->text().toStdString();
    EXPECT_FALSE(w->Label1_19->isVisible());
    // The buttons are joined with "or" under EXPECT_FALSE, so a single enabled one fails the
    // check.
    EXPECT_FALSE(w->Command1->isEnabled() || w->Command2->isEnabled() || w->Command3->isEnabled() || w->Command4->isEnabled());
    // Without at least one estate the caption loop below would pass without checking anything.
    ASSERT_GT(w->TreeView1->topLevelItemCount(), 0);
    // Estate captions carry their counts.
    for (int i = 0; i < w->TreeView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *estate = w->TreeView1->topLevelItem(i);
        // The caption ends with a space after the bracket, so three reports give " (3) ". The
        // number is compared with the real child count, not with a constant.
        EXPECT_TRUE(estate->text(0).endsWith(QStringLiteral(" (") + QString::number(estate->childCount()) + QStringLiteral(") ")))
            << estate->text(0).toStdString();
    }
    const QString number = pendingAtP021("减免签报");
    ASSERT_FALSE(number.isEmpty());
    QTreeWidgetItem *node = reportNode(w->TreeView1, number);
    ASSERT_TRUE(node);
    click(w->TreeView1, node);
    EXPECT_EQ(w->Text1Tag, number);
    EXPECT_TRUE(w->Label1_0->text().startsWith(number + U(" 减免签报(")));
    EXPECT_TRUE(w->Label1_19->isVisible());
    // The inequality works as an exclusive or: exactly one of the two reduction frames may be
    // shown. Which one depends on the report picked, so the next line takes the fee item from the
    // visible frame.
    EXPECT_TRUE(w->Frame2->isVisible() != w->Frame4->isVisible());
    QLineEdit *item = w->Frame2->isVisible() ? w->Text5[0] : w->Text4[0];
    EXPECT_TRUE(item->text().startsWith(QStringLiteral("01 "))) << item->text().toStdString();
    ASSERT_EQ(w->ListView1->count(), 1);
    EXPECT_EQ(w->ListView1->item(0)->text(), U("申请书.txt"));
    EXPECT_TRUE(w->Command1->isEnabled() && w->Command2->isEnabled() && w->Command3->isEnabled() && w->Command4->isEnabled());
    EXPECT_EQ(w->CurrentReportKind, U("减免签报"));
    EXPECT_EQ(w->CurrentDeptCategory, QStringLiteral("03"));

    // The opinions panel lists the pending step with empty date, opinion and mark.
    w->Command3->click();
    EXPECT_TRUE(w->Frame5->isVisible());
    // Two rows are the heading and the single pending step.
    ASSERT_EQ(w->MSFlexGrid2->Rows(), 2);
    EXPECT_TRUE(w->MSFlexGrid2->TextMatrix(1, 1).contains(U("物业运营部经理")));
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 2), QString());
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 4), QString());
    w->Command6->click();
    EXPECT_FALSE(w->Frame5->isVisible());

    // An estate node shows nothing and disables the buttons.
    click(w->TreeView1, node->parent());
    // Text1Tag holds the number of the chosen report, so an empty tag means that no report is
    // selected.
    EXPECT_TRUE(w->Text1Tag.isEmpty());
    EXPECT_FALSE(w->Label1_19->isVisible());
    EXPECT_FALSE(w->Command1->isEnabled() || w->Command3->isEnabled());
}

// Compares the tree with the worklist read directly from the database, item by item, and then
// checks that the view's model hands out the same text and an icon.
TEST_F(ApprovalWindowTest, EachWorklistNodeShowsItsStepAndTheViewDrawsItsTextAndIcon)
{
    auto *w = openAs("1004", "P021");
    ASSERT_TRUE(w);
    const auto steps = signreports::approval::Worklist(d, QStringLiteral("P021"), false);
    ASSERT_FALSE(steps.isEmpty());
    // The tree keeps the list's order: estate by estate, then as read.
    QList<QTreeWidgetItem *> nodes;
    for (int i = 0; i < w->TreeView1->topLevelItemCount(); ++i)
        for (int j = 0; j < w->TreeView1->topLevelItem(i)->childCount(); ++j)
            nodes << w->TreeView1->topLevelItem(i)->child(j);
    // Must hold before the loop, which indexes both lists with the same k.
    ASSERT_EQ(nodes.size(), steps.size());
    for (int k = 0; k < steps.size(); ++k) {
        const signreports::approval::WorkStep &s = steps[k];
        QTreeWidgetItem *node = nodes[k];
        EXPECT_EQ(node->text(0), s.nodeText());
        // Step nodes are keyed "S" plus the step's ID and estate nodes "G" plus the estate, so
        // step 12 has the key "S12". The two prefixes keep a step and an estate with the same
        // number apart.
        EXPECT_EQ(node->data(0, signreports::gui::NodeKeyRole).toString(), QStringLiteral("S") + QString::number(s.stepId));
        EXPECT_EQ(node->data(0, signreports::gui::NodeStepIdRole).toLongLong(), s.stepId);
        EXPECT_EQ(node->data(0, signreports::gui::NodeTagRole).toString(), s.tag());
        EXPECT_FALSE(node->icon(0).isNull());
        EXPECT_EQ(node->parent()->data(0, signreports::gui::NodeKeyRole).toString(), QStringLiteral("G") + s.estate);
    }
    // What the view draws comes from the same values.
    QTreeWidgetItem *first = w->TreeView1->topLevelItem(0)->child(0);
    // A child of a collapsed node has no visible rectangle, and one scrolled out of view lies
    // outside the viewport. Either would make indexAt miss, so the estate is expanded and the item
    // scrolled to first.
    w->TreeView1->expandItem(first->parent());
    w->TreeView1->scrollToItem(first);
    const QModelIndex index = w->TreeView1->indexAt(w->TreeView1->visualItemRect(first).center());
    ASSERT_TRUE(index.isValid());
    EXPECT_EQ(index.data(Qt::DisplayRole).toString(), first->text(0));
    EXPECT_FALSE(index.data(Qt::DecorationRole).value<QIcon>().isNull());
}

// Decides one report each way in the same window and checks the step rows, the tree and the panel
// after each click, then looks at both reports again in the decided list.
TEST_F(ApprovalWindowTest, AgreeAndDisagreeByClicksAdvanceTheReportsAndUpdateTheTree)
{
    auto *w = openAs("1004", "P021");
    ASSERT_TRUE(w);
    const QString reduction = pendingAtP021("减免签报");
    const QString rename = pendingAtP021("更名签报");
    ASSERT_FALSE(reduction.isEmpty());
    ASSERT_FALSE(rename.isEmpty());
    QTreeWidgetItem *node = reportNode(w->TreeView1, reduction);
    ASSERT_TRUE(node);
    QTreeWidgetItem *estate = node->parent();
    // Taken before the decision, since the report's node leaves the tree with it and the old count
    // could not be read afterwards.
    const int before = estate->childCount();
    const QString estateName = estate->data(0, signreports::gui::NodeTagRole).toString();
    click(w->TreeView1, node);
    EXPECT_TRUE(w->Label1_19->isVisible());
    EXPECT_TRUE(w->Label1_19->text().startsWith(U("签报性质：")));
    w->Command1->click(); // blank opinion: 同意
    EXPECT_FALSE(reportNode(w->TreeView1, reduction));
    // The decided report's drafter and nature go with it.
    EXPECT_FALSE(w->Label1_19->isVisible());
    EXPECT_TRUE(w->Label1_19->text().isEmpty());
    EXPECT_TRUE(w->Text2->text().isEmpty());
    // The estate node is read again only when another report remains under it, so the test does
    // not rely on what becomes of an emptied estate. With three reports before, the caption must
    // now count two.
    if (before > 1) {
        EXPECT_EQ(estate->text(0), signreports::approval::EstateCaption(estateName, before - 1));
    }
    EXPECT_TRUE(w->Text1Tag.isEmpty());
    EXPECT_FALSE(w->Command1->isEnabled());
    // Agreeing closes P021's step and opens the next one at P002. The blank opinion box was stored
    // as 同意.
    EXPECT_EQ(stepsOf(reduction), U("P021:1/1:1 同意;P002:2/2:pending"));

    // Disagreeing needs an opinion.
    node = reportNode(w->TreeView1, rename);
    ASSERT_TRUE(node);
    click(w->TreeView1, node);
    EXPECT_TRUE(w->Frame6->isVisible());
    EXPECT_FALSE(w->Text11[1]->text().isEmpty());
    w->Command2->click();
    EXPECT_EQ(dialogs.lastText(), U("请输入您的意见"));
    // The refusal has to happen before anything is written: the step is still pending after the
    // message.
    EXPECT_EQ(stepsOf(rename), U("P021:1/1:pending"));
    w->Text8->insertPlainText(U("资料不全")); // typed
    w->Command2->click();
    // Disagreement ends the path here. No P002 step follows, unlike after the agreement above.
    EXPECT_EQ(stepsOf(rename), U("P021:1/1:0 资料不全"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 同意修改 FROM 签报情况表 WHERE 文号字 = ?"), {rename}).toInt(), 0);

    // The decided list shows both; a decided step offers only the opinions.
    w->Option1_1->click();
    // The other option shows a different list, so nodes are looked up again after the switch.
    node = reportNode(w->TreeView1, reduction);
    ASSERT_TRUE(node);
    ASSERT_TRUE(reportNode(w->TreeView1, rename));
    click(w->TreeView1, node);
    EXPECT_EQ(w->Text1Tag, reduction);
    EXPECT_FALSE(w->Command1->isEnabled() || w->Command2->isEnabled() || w->Command4->isEnabled());
    EXPECT_TRUE(w->Command3->isEnabled());
    // Switching back clears the panel: nothing is left to decide on.
    w->Option1_0->click();
    EXPECT_TRUE(w->Text1Tag.isEmpty());
    EXPECT_FALSE(w->Command1->isEnabled());
}

// Covers two holders of one post working on the same step: the window still shows the step as open
// while the database already has a decision.
TEST_F(ApprovalWindowTest, AStepDecidedElsewhereIsRefusedAndItsNodeRemoved)
{
    auto *w = openAs("1004", "P021");
    ASSERT_TRUE(w);
    const QString number = pendingAtP021("减免签报");
    QTreeWidgetItem *node = reportNode(w->TreeView1, number);
    ASSERT_TRUE(node);
    click(w->TreeView1, node);
    // Another holder of the post agrees first.
    const qint64 step = node->data(0, signreports::gui::NodeStepIdRole).toLongLong();
    // Goes to the database directly and bypasses the window, which therefore keeps its outdated
    // node and enabled buttons until the next click.
    ASSERT_TRUE(signreports::approval::Agree(d, step, U("先批"), ::GetServerDate()).done);
    w->Text8->insertPlainText(U("后批")); // typed
    w->Command2->click();
    EXPECT_EQ(dialogs.lastText(), signreports::approval::StaleStepMessage());
    EXPECT_FALSE(reportNode(w->TreeView1, number));
    // The first decision stands: 先批 is kept, 后批 is written nowhere, and the refused click adds no
    // second P002 step.
    EXPECT_EQ(stepsOf(number), U("P021:1/1:1 先批;P002:2/2:pending"));
    // The report as a whole is not approved yet, because P002 still has to decide.
    EXPECT_TRUE(d.queryOne(QStringLiteral("SELECT 审批日期 FROM 签报情况表 WHERE 文号字 = ?"), {number})->isNull(QStringLiteral("审批日期")));
}

// Takes one report from unsubmitted to approved through two logins, checking that the second
// approver can read what the first one wrote.
TEST_F(ApprovalWindowTest, TheRoadFromSubmissionToApprovalAcrossTwoPosts)
{
    // A report the drafter saved, submitted as 提交发送 does.
    const QString number = d.scalar(QStringLiteral("SELECT 文号字 FROM 签报情况表 WHERE 提交日期 IS NULL AND 作废 = 0"
                                                   " AND 签报类型 = ? ORDER BY 文号字"),
                                    {U("减免签报")})
                               .toString();
    ASSERT_FALSE(number.isEmpty());
    // The submission must succeed before the window opens, because P021's tree is expected to list
    // the report straight away.
    const auto submitted = signreports::SubmitReport(d, idOf(number), U("减免签报"), ::GetServerDate());
    ASSERT_TRUE(submitted.submitted) << submitted.message.toStdString();

    auto *w = openAs("1004", "P021");
    ASSERT_TRUE(w);
    QTreeWidgetItem *node = reportNode(w->TreeView1, number);
    ASSERT_TRUE(node);
    click(w->TreeView1, node);
    w->Text8->insertPlainText(U("情况属实")); // typed
    w->Command1->click();
    session.end();

    auto *w2 = openAs("1002", "P002");
    ASSERT_TRUE(w2);
    node = reportNode(w2->TreeView1, number);
    ASSERT_TRUE(node);
    click(w2->TreeView1, node);
    w2->Command3->click();
    // Three rows are the heading, P021's decided step and P002's own pending one.
    ASSERT_EQ(w2->MSFlexGrid2->Rows(), 3);
    EXPECT_EQ(w2->MSFlexGrid2->TextMatrix(1, 3), U("情况属实"));
    EXPECT_EQ(w2->MSFlexGrid2->TextMatrix(1, 4), U("√"));
    // Item views take mouse events on their viewport, so the click is aimed at the centre of row
    // 1, column 3 in viewport coordinates. Clicking the opinion cell must copy its full text into
    // the box below.
    QTest::mouseClick(w2->MSFlexGrid2->viewport(), Qt::LeftButton, {},
                      w2->MSFlexGrid2->visualRect(w2->MSFlexGrid2->model()->index(1, 3)).center());
    EXPECT_EQ(w2->Text7->toPlainText(), U("情况属实"));
    EXPECT_TRUE(w2->Label2_10->text().endsWith(U(" 的审批意见")));
    w2->Command1->click();
    // P002 holds the last step of this path, so its agreement also writes the approval date and
    // 同意修改 on the report itself, not just on the step.
    auto r = d.queryOne(QStringLiteral("SELECT 审批日期, 同意修改 FROM 签报情况表 WHERE 文号字 = ?"), {number});
    EXPECT_EQ(r->date(QStringLiteral("审批日期")), ::GetServerDate());
    EXPECT_EQ(r->toInt(QStringLiteral("同意修改")), 1);
}

} // namespace

namespace {

// Three logins in a row: P021 adds a step for P008 and loses the right to decide, P008 answers,
// and P021 gets its buttons back. The step rows are checked after each stage.
TEST_F(ApprovalWindowTest, AnApproverAsksAnotherPostFirstAndDecidesAfterItsAnswer)
{
    auto *w = openAs("1004", "P021");
    ASSERT_TRUE(w);
    const QString number = pendingAtP021("减免签报");
    QTreeWidgetItem *node = reportNode(w->TreeView1, number);
    ASSERT_TRUE(node);
    click(w->TreeView1, node);
    w->Command4->click();
    EXPECT_TRUE(w->Picture3->isVisible());
    // Only the heading row is there, as no post has been added yet.
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 1);
    // Adding with no post chosen.
    w->Command9->click();
    EXPECT_EQ(dialogs.lastText(), U("请选择岗位"));
    w->Command8->click();
    ASSERT_TRUE(w->TreeView2->isVisible());
    // Department nodes are found by "$" plus the department code, here 1003.
    QTreeWidgetItem *finance = common::FindNodeByKey(w->TreeView2, QStringLiteral("$1003"));
    ASSERT_TRUE(finance);
    click(w->TreeView2, finance);
    EXPECT_EQ(w->Text9->text(), U("1003 财务部"));
    ASSERT_GE(w->Combo1->count(), 2);
    // The employee's name is read from the database, so the expected text follows the demo data.
    EXPECT_EQ(w->Combo1->itemText(0), U("P008 财务部经理 (") + d.scalar(QStringLiteral("SELECT 姓名 FROM 员工档案 WHERE 工号 = '1006'")).toString() + QLatin1Char(')'));
    w->Combo1->setCurrentIndex(0);
    w->Command9->click();
    w->Combo1->setCurrentIndex(1);
    w->Command9->click();
    // The heading plus the two posts just added. At this point they exist only in the grid;
    // Command11 further down confirms what is left of them.
    ASSERT_EQ(w->MSFlexGrid1->Rows(), 3);
    // The post text keeps its trailing space, which is part of the expected value.
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 2), U("P008 财务部经理 "));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 5), QStringLiteral("1003"));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 6), QStringLiteral("P008"));
    // The second row, not confirmed, is picked and deleted from the grid.
    QTest::mouseClick(w->MSFlexGrid1->viewport(), Qt::LeftButton, {},
                      w->MSFlexGrid1->visualRect(w->MSFlexGrid1->model()->index(2, 1)).center());
    EXPECT_EQ(w->Command9->text(), U("取消删除"));
    ASSERT_TRUE(w->Command10->isEnabled());
    w->Command10->click();
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 2);
    EXPECT_EQ(w->Command9->text(), U("添加"));
    w->Command11->click();
    EXPECT_FALSE(w->MSFlexGrid1->TextMatrix(1, 7).isEmpty());
    EXPECT_FALSE(w->Command1->isEnabled() || w->Command2->isEnabled());
    // The new step goes in front of the asking one: P008 takes 顺序 1 and P021 moves from 1 to 2,
    // while both keep 流程序 1. P021 still comes first in the text because its row is older.
    EXPECT_EQ(stepsOf(number), U("P021:2/1:pending;P008:1/1:pending"));
    // Read from the same node object as before, so confirming must update the tag in place and not
    // wait for the tree to be loaded again.
    EXPECT_EQ(node->data(0, signreports::gui::NodeTagRole).toString(), QStringLiteral("1,0,2"));
    session.end();

    // The finance manager answers.
    auto *f = openAs("1006", "P008");
    ASSERT_TRUE(f);
    node = reportNode(f->TreeView1, number);
    ASSERT_TRUE(node);
    click(f->TreeView1, node);
    EXPECT_TRUE(f->Command1->isEnabled() && f->Command2->isEnabled());
    // The post that was asked may agree or disagree, but may not ask further posts itself.
    EXPECT_FALSE(f->Command4->isEnabled());
    f->Text8->insertPlainText(U("财务无意见")); // typed
    f->Command1->click();
    // An answer to an added step does not move the report on: there is no P002 step until P021
    // itself decides.
    EXPECT_EQ(stepsOf(number), U("P021:2/1:pending;P008:1/1:1 财务无意见"));
    EXPECT_TRUE(d.queryOne(QStringLiteral("SELECT 审批日期 FROM 签报情况表 WHERE 文号字 = ?"), {number})->isNull(QStringLiteral("审批日期")));
    session.end();

    // The adder now decides.
    w = openAs("1004", "P021");
    ASSERT_TRUE(w);
    node = reportNode(w->TreeView1, number);
    ASSERT_TRUE(node);
    click(w->TreeView1, node);
    ASSERT_TRUE(w->Command1->isEnabled());
    w->Command1->click();
    // Now the path continues. P002's step is appended with 流程序 2, and P008's answer stays as it
    // was given.
    EXPECT_EQ(stepsOf(number), U("P021:2/1:1 同意;P008:1/1:1 财务无意见;P002:2/2:pending"));
}

// Sets up the waiting state directly in the database, then checks what the window says when such a
// report is selected.
TEST_F(ApprovalWindowTest, AMainStepWithAPendingAuxiliaryStepSaysSoAndCannotBeDecided)
{
    const QString number = pendingAtP021("更名签报");
    const qint64 step = d.scalar(QStringLiteral("SELECT ID FROM 签报流转情况表 WHERE 签报文号 = ? AND 岗位编号 = 'P021'"), {number}).toLongLong();
    // Done before the window opens, so the tree is loaded with the auxiliary step already pending.
    ASSERT_TRUE(signreports::approval::ConfirmAuxiliarySteps(d, step, {{QStringLiteral("1003"), QStringLiteral("P008")}}).done);
    auto *w = openAs("1004", "P021");
    ASSERT_TRUE(w);
    QTreeWidgetItem *node = reportNode(w->TreeView1, number);
    ASSERT_TRUE(node);
    click(w->TreeView1, node);
    EXPECT_EQ(dialogs.lastText(), signreports::approval::PendingAuxiliaryMessage());
    EXPECT_FALSE(w->Command1->isEnabled() || w->Command2->isEnabled());
    // Opinions and the auxiliary panel stay reachable while deciding is blocked, so the user can
    // see which post is being waited for.
    EXPECT_TRUE(w->Command3->isEnabled() && w->Command4->isEnabled());
    w->Command4->click();
    ASSERT_EQ(w->MSFlexGrid1->Rows(), 2);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 1), U("1003 财务部"));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 4), QString());
}

} // namespace

namespace {

// Each row of the household grid: its number, then the line's texts in the
// grid's column order.
void expectGridHoldsLines(const platform::FlexGrid *g, const QList<signreports::approval::HouseholdLine> &lines)
{
    // Line i belongs in grid row i + 1, since row 0 is the heading. Surplus grid rows would go
    // unnoticed here, so callers compare the row count first.
    for (int i = 0; i < lines.size(); ++i) {
        const auto &l = lines[i];
        // Nine texts for columns 0 to 8, ending with the room and line IDs. A change to the column
        // order must be made here too.
        const QStringList expected{QString::number(i + 1), l.address, l.oldAmount, l.newAmount, l.difference,
                                   l.unitPrice, l.grade, l.roomId, l.lineId};
        for (int c = 0; c < expected.size(); ++c)
            EXPECT_EQ(g->TextMatrix(i + 1, c), expected[c]) << i << " " << c;
    }
}

// Covers the fee adjustment kind from start to end: its own frame, the household grid, opening an
// attached file, and the final approval by P001 on a different report.
TEST_F(ApprovalWindowTest, AFeeStandardAdjustmentShowsItsHouseholdsAndFilesAndPassesToTheGeneralManager)
{
    auto *w = openAs("1004", "P021");
    ASSERT_TRUE(w);
    const QString number = pendingAtP021("收费标准调整");
    ASSERT_FALSE(number.isEmpty());
    QTreeWidgetItem *node = reportNode(w->TreeView1, number);
    ASSERT_TRUE(node);
    click(w->TreeView1, node);
    // The finance manager has not answered yet.
    EXPECT_EQ(dialogs.lastText(), signreports::approval::PendingAuxiliaryMessage());
    EXPECT_TRUE(w->Frame3->isVisible());
    // The frames of the other report kinds must be hidden, or the details of two kinds would show
    // together.
    EXPECT_FALSE(w->Frame2->isVisible() || w->Frame4->isVisible() || w->Frame6->isVisible());
    EXPECT_EQ(w->Text10[0]->text(), U("01 ") + d.scalar(QStringLiteral("SELECT XM FROM SETUPSFXM WHERE DH = '01'")).toString());
    EXPECT_EQ(w->Text10[2]->text(), U("按建筑面积"));
    EXPECT_EQ(w->CurrentReportKind, U("收费标准调整"));
    w->Command12->click();
    EXPECT_TRUE(w->Picture4->isVisible());
    // Thirty lines, a room with several households once per household.
    ASSERT_EQ(w->MSFlexGrid3->Rows() - 1, signreports::approval::HouseholdLines(d, number).size());
    ASSERT_GE(w->MSFlexGrid3->Rows(), 31);
    EXPECT_EQ(w->MSFlexGrid3->TextMatrix(1, 0), QStringLiteral("1"));
    EXPECT_FALSE(w->MSFlexGrid3->TextMatrix(1, 1).isEmpty());
    EXPECT_EQ(w->MSFlexGrid3->TextMatrix(1, 5), QStringLiteral("1.80"));
    const auto lines = signreports::approval::HouseholdLines(d, number);
    expectGridHoldsLines(w->MSFlexGrid3, lines);
    // The owner's name is added to the address in square brackets, so the last line must end with
    // one.
    EXPECT_TRUE(lines.last().address.endsWith(QLatin1Char(']'))) << lines.last().address.toStdString();
    w->Command13->click();
    EXPECT_FALSE(w->Picture4->isVisible());

    // Opening a file writes exactly its stored bytes into the work folder.
    ASSERT_EQ(w->ListView1->count(), 2);
    QListWidgetItem *pdf = w->ListView1->findItems(U("业主大会决议.pdf"), Qt::MatchExactly).value(0);
    ASSERT_TRUE(pdf);
    QTest::mouseClick(w->ListView1->viewport(), Qt::LeftButton, {}, w->ListView1->visualItemRect(pdf).center());
    // The single click before it selects the file, as a user's first click would; the double click
    // then opens it.
    QTest::mouseDClick(w->ListView1->viewport(), Qt::LeftButton, {}, w->ListView1->visualItemRect(pdf).center());
    ASSERT_EQ(dialogs.shellOpened.size(), 1) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // The recorded name may be a file URL or a plain path, and QFile needs a local path, so a URL
    // is converted first.
    QFile copy(dialogs.shellOpened[0].startsWith(QStringLiteral("file:")) ? QUrl(dialogs.shellOpened[0]).toLocalFile()
                                                                           : dialogs.shellOpened[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << dialogs.shellOpened[0].toStdString();
    EXPECT_EQ(copy.readAll(), d.scalar(QStringLiteral("SELECT 内容 FROM 签报附件情况表 WHERE 签报文号 = ? AND 文件名 = ?"),
                                       {number, U("业主大会决议.pdf")})
                                  .toByteArray());
    session.end();

    // The general manager approves the other adjustment: the path ends with him.
    auto *g = openAs("1001", "P001");
    ASSERT_TRUE(g);
    // Found through its open step at P001, so this is a report already waiting for the general
    // manager and not the one viewed above.
    const QString other = d.scalar(QStringLiteral("SELECT 签报文号 FROM 签报流转情况表 WHERE 岗位编号 = 'P001' AND 日期 IS NULL")).toString();
    node = reportNode(g->TreeView1, other);
    ASSERT_TRUE(node);
    click(g->TreeView1, node);
    ASSERT_TRUE(g->Command1->isEnabled());
    g->Command1->click();
    auto r = d.queryOne(QStringLiteral("SELECT 审批日期, 同意修改 FROM 签报情况表 WHERE 文号字 = ?"), {other});
    EXPECT_EQ(r->toInt(QStringLiteral("同意修改")), 1);
    EXPECT_FALSE(r->isNull(QStringLiteral("审批日期")));
}

} // namespace

namespace {

// Checks sizes, not contents: the window inside the MDI area, report texts as wide as they need,
// and file names that fit their icon cell.
TEST_F(ApprovalWindowTest, TheWindowFitsTheMainWindowAndShowsReportTextsAndFileNamesWhole)
{
    auto *w = openAs("1004", "P021");
    ASSERT_TRUE(w);
    // At the main window's opening size the whole window lies inside the MDI area.
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_TRUE(sub);
    // The subwindow's geometry is relative to the MDI viewport, so the rectangle it must lie in
    // starts at 0, 0.
    EXPECT_TRUE(QRect(QPoint(0, 0), session.mdi()->viewport()->size()).contains(sub->geometry()))
        << sub->geometry().height() << " in " << session.mdi()->viewport()->height();

    // Each pending report's text is shown whole: the list scrolls sideways.
    const QFontMetrics treeFont(w->TreeView1->font());
    int reports = 0;
    for (int i = 0; i < w->TreeView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *estate = w->TreeView1->topLevelItem(i);
        // Collapsed children have empty rectangles, so the width check needs the estate open.
        estate->setExpanded(true);
        for (int j = 0; j < estate->childCount(); ++j, ++reports)
            EXPECT_GE(w->TreeView1->visualItemRect(estate->child(j)).width(),
                      treeFont.horizontalAdvance(estate->child(j)->text(0)))
                << estate->child(j)->text(0).toStdString();
    }
    // Makes sure the width check above really ran on several reports and did not pass on an empty
    // tree.
    EXPECT_GE(reports, 4);

    // The one-time reduction the drafter submitted with the owner's request
    // as a word-processor file: the file's name whole under its icon.
    const QString number = d.scalar(QStringLiteral("SELECT r.文号字 FROM 签报情况表 r JOIN 签报流转情况表 s ON s.签报文号 = r.文号字"
                                                   " WHERE s.岗位编号 = 'P021' AND s.日期 IS NULL AND r.类型详细 = ?"),
                                    {U("一次性减免")})
                               .toString();
    QTreeWidgetItem *node = reportNode(w->TreeView1, number);
    ASSERT_TRUE(node);
    click(w->TreeView1, node);
    EXPECT_TRUE(w->Frame4->isVisible());
    ASSERT_EQ(w->ListView1->count(), 1);
    QListWidgetItem *file = w->ListView1->item(0);
    EXPECT_EQ(file->text(), U("业主减免申请.docx"));
    // Strictly greater, so the name fits on one line with room to spare.
    EXPECT_GT(w->ListView1->gridSize().width(), QFontMetrics(w->ListView1->font()).horizontalAdvance(file->text()));
    // A .docx file is a ZIP package, and these are the bytes such a package starts with. The check
    // shows that the stored content is a real document of that type.
    EXPECT_TRUE(d.scalar(QStringLiteral("SELECT 内容 FROM 签报附件情况表 WHERE 签报文号 = ?"), {number}).toByteArray().startsWith("PK\x03\x04"));
}

} // namespace

namespace {

// Everything the household grid shows: each row's height and texts, each
// column's width and alignment.
QStringList householdGrid(const platform::FlexGrid *g)
{
    // Column entries come first and rows after them, so with nine columns grid row r is found at
    // index 9 + r. A row reads as its height, a colon, then its cells joined with "|".
    QStringList out;
    for (int c = 0; c < g->Cols(); ++c)
        out << QStringLiteral("col %1: %2 %3").arg(c).arg(g->ColWidth(c)).arg(g->ColAlignment(c));
    for (int r = 0; r < g->Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->Cols(); ++c)
            cells << g->TextMatrix(r, c);
        out << QString::number(g->RowHeight(r)) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
    }
    return out;
}

// The same grid is filled again for each list, so the test looks for traces of an earlier fill:
// first one report, then another with taller rows, then the first again, and last a read that
// fails.
TEST_F(ApprovalWindowTest, TheHouseholdListShowsTheSameAfterAnotherReportsListAndKeepsItWhenTheReadFails)
{
    auto *w = openAs("1004", "P021");
    ASSERT_TRUE(w);
    const QString number = pendingAtP021("收费标准调整");
    ASSERT_FALSE(number.isEmpty());
    // The other adjustment gains two lines of a shop whose address does not
    // fit its column and that sorts first (no building number): one with
    // amounts rounded to cents, one with none.
    const QString other = d.scalar(QStringLiteral("SELECT 文号字 FROM 签报情况表 WHERE 签报类型 = ? AND 文号字 <> ?"),
                                   {U("收费标准调整"), number})
                              .toString();
    ASSERT_FALSE(other.isEmpty());
    // The insert names the key column so that it returns the new building's ID, which the shop's
    // row needs; the shop's ID is then used by the owner and the two detail lines.
    const qint64 building = d.insert(QStringLiteral("INSERT INTO 楼表 (管理处, 地址1, 字1) VALUES ('01', '', ?)"),
                                     {U("南区沿街商铺综合楼东侧裙楼")}, QStringLiteral("L_ID"));
    const qint64 shop = d.insert(QStringLiteral("INSERT INTO 室表 (L_ID, 室, 字) VALUES (?, '1', ?)"), {building, U("号铺")},
                                 QStringLiteral("S_ID"));
    d.exec(QStringLiteral("INSERT INTO 业主表 (S_ID, 姓名) VALUES (?, ?)"), {shop, U("欧阳明远商贸有限责任公司翠湖苑南区分公司")});
    // One statement inserts both lines: seven values for the first, then only the report and the
    // shop for the second, whose amounts stay NULL. The amounts sit on half cents on purpose:
    // 2.005 must show as 2.01, 99.995 as 100.00 and -0.005 as -0.01.
    d.exec(QStringLiteral("INSERT INTO 日常收费标准调整签报明细 (签报编号, S_ID, 分等标准, 单价, 原金额, 新金额, 差额)"
                          " VALUES (?, ?, ?, ?, ?, ?, ?), (?, ?, NULL, NULL, NULL, NULL, NULL)"),
           {other, shop, U("三级"), QVariant::fromValue(Money::fromDouble(2.005)), QVariant::fromValue(Money::fromDouble(99.995)),
            QVariant::fromValue(Money::fromDouble(120.4)), QVariant::fromValue(Money::fromDouble(-0.005)), other, shop});

    QTreeWidgetItem *node = reportNode(w->TreeView1, number);
    ASSERT_TRUE(node);
    click(w->TreeView1, node);
    w->Command12->click();
    ASSERT_TRUE(w->Picture4->isVisible());
    const QStringList first = householdGrid(w->MSFlexGrid3);
    // Nine column entries, one heading row and one entry per household line.
    ASSERT_EQ(first.size(), 9 + 1 + signreports::approval::HouseholdLines(d, number).size());

    // The other report's list: its own rows, the long address on a taller row.
    w->显示清单(other);
    const QStringList between = householdGrid(w->MSFlexGrid3);
    EXPECT_NE(between, first);
    const auto lines = signreports::approval::HouseholdLines(d, other);
    ASSERT_EQ(w->MSFlexGrid3->Rows() - 1, lines.size());
    expectGridHoldsLines(w->MSFlexGrid3, lines);
    // The shop's two lines, on taller rows that the first list has too.
    int shopRow = 0;
    // Column 7 holds the room ID. If the shop is not found the loop stops at the row count, and
    // the assertion after it fails before any cell is read.
    while (shopRow < w->MSFlexGrid3->Rows() && w->MSFlexGrid3->TextMatrix(shopRow, 7) != QString::number(shop))
        ++shopRow;
    ASSERT_LT(shopRow + 1, w->MSFlexGrid3->Rows());
    // Removing the nine column entries leaves the first list's rows, so this keeps first[9 + row]
    // in range for both shop rows.
    ASSERT_LT(shopRow + 1, first.size() - 9);
    const QString shopAddress = U("南区沿街商铺综合楼东侧裙楼1号铺[欧阳明远商贸有限责任公司翠湖苑南区分公司]");
    // Columns 1 to 7 of the two lines. NULL amounts must appear as empty cells, not as 0.00. The
    // row number and line ID are already covered by expectGridHoldsLines.
    const QStringList shopCells[] = {
        {shopAddress, QStringLiteral("100.00"), QStringLiteral("120.40"), QStringLiteral("-0.01"), QStringLiteral("2.01"), U("三级"),
         QString::number(shop)},
        {shopAddress, QString(), QString(), QString(), QString(), QString(), QString::number(shop)}};
    for (int k = 0; k < 2; ++k) {
        const int row = shopRow + k;
        for (int c = 1; c <= 7; ++c)
            EXPECT_EQ(w->MSFlexGrid3->TextMatrix(row, c), shopCells[k][c - 1]) << row << " " << c;
        EXPECT_EQ(w->MSFlexGrid3->RowHeight(row), 500);
        // The same row positions were lower in the first list. Without this difference the
        // comparison after reopening could not show that row heights are set back.
        EXPECT_LT(first[9 + row].section(QLatin1Char(':'), 0, 0).toInt(), 500) << first[9 + row].toStdString();
    }

    // The first report again: the very same rows, heights and columns.
    w->Command13->click();
    w->Command12->click();
    EXPECT_EQ(householdGrid(w->MSFlexGrid3), first);

    // A failed read says so and leaves the list as it was, hidden.
    w->Command13->click();
    // Makes the next read of the list fail. It comes last because no list can be read from this
    // table afterwards.
    d.exec(QStringLiteral("DROP TABLE 日常收费标准调整签报明细"));
    // Earlier messages are dropped so that the count below covers the failed read alone.
    dialogs.clear();
    w->Command12->click();
    EXPECT_EQ(dialogs.texts().size(), 1);
    EXPECT_FALSE(w->Picture4->isVisible());
    // The grid still holds the earlier rows, so a failed read must not clear or partly refill it.
    EXPECT_EQ(householdGrid(w->MSFlexGrid3), first);
}

} // namespace

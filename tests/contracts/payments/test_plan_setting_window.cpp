// The plan window as users reach it: from the contract sheet of 合同会签
// (its 付款计划 / 收款计划 button), editing, generating, saving and clearing
// a demo contract's plan.
#include "payment_screen_fixture.h"

#include "contract_dialogs.h"
#include "contracts/payments/ui/plan_setting_window.h"
#include "contracts/ui/countersign_window.h"
#include "platform/flexgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using contracts::payments::gui::frm合同收付款计划设置;
using contracts::payments::gui::PlanSettingWindowName;

namespace {

// Drives the plan window through its real widgets and checks both what the grid shows and what
// reaches the plan tables. The first test goes in through the contract sheet's button, while the
// others hand the window a context map directly through open(). Edits and generated rows live in
// the grid until Command8 saves them, so each test reads the database after a save or a refusal to
// see what was written. Grid row 0 is the header, so a plan of n rows shows as n + 1 grid rows.
class PlanSettingWindowTest : public PaymentScreenTest {
protected:
    // The table name is joined into the SQL because a placeholder can stand for a value but not
    // for a table. The contract number is bound.
    int planRows(const QString &table, const QString &no)
    {
        return count("SELECT COUNT(*) FROM " + table + " WHERE 合同编号 = ?", {no});
    }
    // Bypasses the contract sheet: the context map supplies the contract number, name, amount and
    // plan kind that the window works from. Assertions about stored rows belong after this call,
    // or after a save inside the body.
    void open(const QVariantMap &context, const std::function<void(frm合同收付款计划设置 *)> &body)
    {
        contracttest::RunDialog<frm合同收付款计划设置>(dialogs, PlanSettingWindowName, context, body);
    }
    // Setting the row in code does not stand in for a user's click, so the click handler is called
    // as well. It loads the row into the edit fields, and Command1 then writes those fields back
    // to that row. Rows count from 1, below the header.
    static void clickRow(frm合同收付款计划设置 *w, int row)
    {
        w->MSFlexGrid1->setRow(row);
        w->MSFlexGrid1_Click();
    }
};

} // namespace

TEST_F(PlanSettingWindowTest, TheOperationsManagerEditsSavesAndClearsThePaymentPlanFromTheContractSheet)
{
    ASSERT_TRUE(session.login("1004"));
    auto *sheet = dynamic_cast<contracts::gui::Frm合同会签 *>(session.open("合同会签"));
    ASSERT_TRUE(sheet);
    // The tree key is the contract number with an extra H in front, so HT-2025-001 is looked up as
    // HHT-2025-001.
    QTreeWidgetItem *node = sheet->node("HHT-2025-001");
    ASSERT_TRUE(node);
    sheet->TreeView1->setCurrentItem(node);
    // The handler is called directly after the item is made current. It must run before the button
    // is checked, as the button's caption depends on the selected contract's plan kind.
    sheet->TreeView1_NodeClick(node);
    ASSERT_EQ(sheet->Command7->text(), "付款计划");
    const int before = planRows("合同付款计划表", "HT-2025-001");
    ASSERT_EQ(before, 4);

    // Guards against a silent pass: if the plan window did not open, none of the expectations in
    // the callback would run, and this flag would stay false.
    bool shown = false;
    // Runs in place of the modal loop for whichever dialog is executed. A dialog of another type
    // gets 0 and is left alone. The steps below build on each other's grid and database state, so
    // their order matters.
    dialogs.onExec = [&](QDialog *dlg) {
        auto *w = dynamic_cast<frm合同收付款计划设置 *>(dlg);
        if (!w)
            return 0;
        shown = true;
        // Qt reports a child as visible only when its parents are shown too, so without this the
        // later isVisible() checks on Picture1 would fail.
        w->show();
        QApplication::processEvents();
        EXPECT_EQ(w->windowTitle(), "合同付款计划设置");
        EXPECT_EQ(w->Label1->text(), "HT-2025-001 翠湖苑电梯维保合同");
        EXPECT_EQ(w->Label13[1]->text(), "86400.00");
        EXPECT_EQ(w->Frame1->title(), "付款信息");
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(0, 2), "付款日期");
        // The header plus the four stored rows counted before the window opened.
        EXPECT_EQ(w->MSFlexGrid1->Rows(), 5);
        EXPECT_EQ(w->MSFlexGrid1->ColWidth(6), 0);
        // The last row in the edit frame, with its own date.
        EXPECT_EQ(w->DTPicker1->date(), today.addDays(140));
        // A quarter of the contract amount: 86400 / 4 = 21600.
        EXPECT_EQ(w->Text1->text(), "21600.00");
        EXPECT_EQ(w->Text3->toPlainText(), "按季度支付");
        EXPECT_FALSE(w->adding());
        EXPECT_EQ(w->List1->count(), 3); // the performance nodes

        // Two rows added in adding mode; cancelling keeps both.
        w->Command2->click();
        // Command2 is a toggle: the first click enters adding mode and empties the amount, the
        // second one below leaves it again.
        EXPECT_TRUE(w->adding());
        EXPECT_TRUE(w->Text1->text().isEmpty());
        w->DTPicker1->setDate(today.addDays(200));
        w->Text1->setText("5000");
        // While adding, the balance follows the amount as it is typed, since nothing has been paid
        // on a new row.
        EXPECT_EQ(w->Text2->text(), "5000");
        // The single quotes check that free text reaches the database unharmed; the same text is
        // read back after the save.
        w->Text3->setPlainText("尾款 '验收后'");
        // Two clicks with unchanged fields append two identical rows, 5 and 6, taking the grid
        // from 5 to 7 rows.
        w->Command1->click();
        w->Command1->click();
        w->Command2->click();
        EXPECT_FALSE(w->adding());
        EXPECT_EQ(w->MSFlexGrid1->Rows(), 7);
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(5, 1), "HT-2025-001");
        // Hidden column 6 is empty for a row that has not been stored yet.
        EXPECT_TRUE(w->MSFlexGrid1->TextMatrix(6, 6).isEmpty());

        // The second new row is deleted before it was ever saved.
        clickRow(w, 6);
        dialogs.answers = {ui::vbYes};
        w->Command3->click();
        EXPECT_EQ(w->MSFlexGrid1->Rows(), 6);

        // The third row's balance lowered by hand.
        clickRow(w, 3);
        EXPECT_EQ(w->Text1->text(), "21600.00");
        // Changes the balance alone. The grid keeps the text as typed, without decimals, and the
        // save turns it into a number.
        w->Text2->setText("20000");
        w->Command1->click();
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(3, 4), "20000");

        // Saved twice: the new row once.
        w->Command8->click();
        EXPECT_EQ(dialogs.lastText(), "计划保存完成");
        // Saving again must update the row inserted a moment ago. If the window did not remember
        // that it was stored, the count would be 6 instead of 4 + 1 = 5.
        w->Command8->click();
        EXPECT_EQ(planRows("合同付款计划表", "HT-2025-001"), 5);
        EXPECT_EQ(text("SELECT 付款条件 FROM 合同付款计划表 WHERE 合同编号 = 'HT-2025-001' AND 付款金额 = 5000"),
                  "尾款 '验收后'");
        EXPECT_EQ(count("SELECT COUNT(*) FROM 合同付款计划表 WHERE 合同编号 = 'HT-2025-001' AND 余额 = 20000"), 1);
        // The part-paid row keeps the balance its payment left.
        EXPECT_EQ(count("SELECT COUNT(*) FROM 合同付款计划表 WHERE 合同编号 = 'HT-2025-001' AND 余额 = 11600"), 1);

        // A paid row is not deleted.
        clickRow(w, 1);
        dialogs.answers = {ui::vbYes};
        w->Command3->click();
        // The refusal quotes the date in column 2 of the clicked row, and the grid keeps its 6
        // rows.
        EXPECT_EQ(dialogs.lastText(), w->MSFlexGrid1->TextMatrix(1, 2) + "的计划已有付款记录，不能删除");
        EXPECT_EQ(w->MSFlexGrid1->Rows(), 6);

        // 清空计划 keeps the two rows paid against and says so.
        dialogs.answers = {ui::vbYes};
        w->Command9->click();
        EXPECT_TRUE(dialogs.lastText().contains("的计划已有付款记录，不能删除"));
        EXPECT_EQ(w->MSFlexGrid1->Rows(), 3);
        // Unlike edits, clearing reaches the database at once: of the 5 stored rows 2 remain, with
        // no click on Command8 in between.
        EXPECT_EQ(planRows("合同付款计划表", "HT-2025-001"), 2);

        // With rows left only the long-term generator is offered.
        dialogs.answers = {ui::vbYes};
        w->Command5->click();
        EXPECT_TRUE(w->Picture1->isVisible());
        EXPECT_TRUE(w->Option4[3]->isChecked());
        EXPECT_FALSE(w->Option4[0]->isEnabled());
        w->Text5->setText("1000");
        w->Text6->setText("3");
        w->Option1[6]->click(); // quarterly
        // A month end is chosen to test stepping by quarter: three months after 31 January there
        // is no 31 April, so row 2 is expected on 30 April.
        w->DTPicker4->setDate(QDate(2030, 1, 31));
        w->Command6->click();
        EXPECT_FALSE(w->Picture1->isVisible());
        // The header plus three generated rows. They replace what the grid listed, so the two rows
        // with payments are no longer shown although they stay in the table.
        EXPECT_EQ(w->MSFlexGrid1->Rows(), 4);
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 2), "2030/04/30");
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(3, 3), "1000.00");
        w->Command8->click();
        EXPECT_EQ(dialogs.lastText(), "计划保存完成");
        w->Command4->click();
        return 0;
    };
    sheet->Command7->click();
    // The callback captures locals of this test by reference, so it is removed before they go out
    // of scope.
    dialogs.onExec = nullptr;
    EXPECT_TRUE(shown);
    // The two kept rows plus the three generated.
    EXPECT_EQ(planRows("合同付款计划表", "HT-2025-001"), 5);
    // The third date is counted from the shortened second one: 30 April plus three months is 30
    // July. Counting six months from 31 January would give 31 July and this query would find
    // nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 合同付款计划表 WHERE 合同编号 = 'HT-2025-001' AND 付款日期 = ?",
                    {QDateTime(QDate(2030, 7, 30), QTime(0, 0))}),
              1);
}

// The plan kind in the context selects the title, the labels and the table. The test first meets
// two refusals, then generates rows on performance nodes and saves them.
TEST_F(PlanSettingWindowTest, AReceiptPlanIsGeneratedOnTheNodesOfAnEmptyContract)
{
    // A receipt contract with performance nodes and no plan yet.
    d.exec("INSERT INTO 合同履行计划表 (合同编号, 阶段, 时间节点) VALUES ('HT-2025-008', '签约', ?), ('HT-2025-008', '年中', ?),"
           " ('HT-2025-008', '年末', ?)",
           {QDateTime(QDate(2031, 1, 10), QTime()), QDateTime(QDate(2031, 6, 30), QTime()),
            QDateTime(QDate(2031, 12, 31), QTime())});
    open({{"合同编号", "HT-2025-008"}, {"合同名称", "银行代收物业费协议"}, {"合同金额", "1000.00"}, {"计划类别", "收款"},
          {"起始日期", QDate(2031, 1, 1)}, {"终止日期", QDate(2031, 12, 31)}},
         [&](frm合同收付款计划设置 *w) {
             EXPECT_EQ(w->windowTitle(), "合同收款计划设置");
             EXPECT_EQ(w->Label3->text(), "收款金额");
             EXPECT_EQ(w->MSFlexGrid1->Rows(), 1);
             EXPECT_TRUE(w->adding()); // an empty plan opens ready to add
             // Blanks alone count as no amount, so the row is refused rather than added with an
             // empty value.
             w->Text1->setText("  ");
             w->Command1->click();
             EXPECT_EQ(dialogs.lastText(), "请输入收款金额！");

             w->Command5->click();
             EXPECT_TRUE(w->Picture1->isVisible());
             EXPECT_EQ(w->Text8->text(), "1000.00");
             // Generating from the contract total is offered here because the plan is empty and
             // the amount is a number. In the first test, where rows remained, this choice was
             // disabled.
             EXPECT_TRUE(w->Option4[0]->isEnabled());
             // Equal amounts with no count: the grid stays empty, the panel open.
             w->Option4[0]->click();
             EXPECT_TRUE(w->Text4->isEnabled());
             EXPECT_FALSE(w->Frame2->isEnabled());
             w->Text4->clear();
             w->Command6->click();
             EXPECT_EQ(dialogs.lastText(), "请输入整数！");
             EXPECT_TRUE(w->Picture1->isVisible());
             EXPECT_EQ(w->MSFlexGrid1->Rows(), 1);

             // Two of the three nodes with 30/.
             w->Option4[2]->click();
             // Option1[3] bases the dates on the performance nodes, which is what makes the node
             // list selectable.
             w->Option1[3]->click();
             EXPECT_TRUE(w->List1->isEnabled());
             w->List1->item(0)->setSelected(true);
             w->List1->item(2)->setSelected(true);
             // One share for two nodes: the first gets 30% of 1000.00, which is 300.00, and the
             // open end after the slash takes the remaining 700.00. The skipped middle node gives
             // no row, so row 2 carries the date of the third node.
             w->Text9->setText("30/");
             w->Command6->click();
             EXPECT_FALSE(w->Picture1->isVisible());
             ASSERT_EQ(w->MSFlexGrid1->Rows(), 3);
             EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 3), "300.00");
             EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 2), "2031-12-31");
             EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 4), "700.00");
             w->Command8->click();
             EXPECT_EQ(dialogs.lastText(), "计划保存完成");
         });
    EXPECT_EQ(planRows("合同收款计划表", "HT-2025-008"), 2);
    // The kind must steer the save as well as the labels, so nothing may land in the payment
    // table.
    EXPECT_EQ(planRows("合同付款计划表", "HT-2025-008"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 合同收款计划表 WHERE 合同编号 = 'HT-2025-008' AND 余额 = 700"), 1);
}

// Opens a plan with a row of nulls, then tries to save bad values. Rows are checked from the top
// and the first fault found is the one reported.
TEST_F(PlanSettingWindowTest, NullValuesShowEmptyAndABadAmountIsRefusedByRow)
{
    d.exec("INSERT INTO 合同付款计划表 (合同编号, 付款日期, 付款金额, 余额) VALUES ('HT-2025-009', NULL, NULL, NULL)");
    d.exec("INSERT INTO 合同付款计划表 (合同编号, 付款日期, 付款金额, 余额) VALUES ('HT-2025-009', ?, 0.5, 0.5)",
           {QDateTime(QDate(2031, 3, 1), QTime())});
    open({{"合同编号", "HT-2025-009"}, {"合同名称", "办公楼消防设施检测合同"}, {"合同金额", ""}, {"计划类别", "付款"}},
         [&](frm合同收付款计划设置 *w) {
             ASSERT_EQ(w->MSFlexGrid1->Rows(), 3);
             EXPECT_TRUE(w->MSFlexGrid1->TextMatrix(1, 2).isEmpty());
             EXPECT_TRUE(w->MSFlexGrid1->TextMatrix(1, 3).isEmpty());
             // The window opens with the last grid row in the edit fields, here the dated one, as
             // the row without a date is listed first.
             EXPECT_EQ(w->DTPicker1->date(), QDate(2031, 3, 1));
             // An amount below one is shown without its leading zero.
             EXPECT_EQ(w->Text1->text(), ".50");
             // A contract amount that is no number offers only the long-term plan.
             w->Command5->click(); // rows shown: asks first
             EXPECT_EQ(dialogs.lastText(), "本合同是否是长期合同");
             // The amount "1,000" on row 2 refuses the whole save.
             clickRow(w, 2);
             // Command1 takes the text into the grid unchecked; the save is what parses it.
             w->Text1->setText("1,000");
             w->Command1->click();
             w->Command8->click();
             // Row 1 still has no date, so it is reported before the amount just typed in row 2.
             // Only after row 1 is filled in does the second save get as far as row 2.
             EXPECT_EQ(dialogs.lastText(), "第1行的付款日期“”不是正确的日期，计划未保存");
             clickRow(w, 1);
             w->DTPicker1->setDate(QDate(2031, 2, 1));
             w->Text1->setText("10");
             w->Command1->click();
             w->Command8->click();
             EXPECT_EQ(dialogs.lastText(), "第2行的付款金额“1,000”不是正确的金额，计划未保存");
         });
    // The date given to row 1 existed only in the grid. The second refusal left the table
    // untouched, so the null date is still there.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 合同付款计划表 WHERE 合同编号 = 'HT-2025-009' AND 付款日期 IS NULL"), 1);
}

// Option1 is one array but holds two independent choices, the period or node basis and the
// long-term interval, while Option4 holds the way of generating. If all the buttons excluded each
// other, choosing in one set would clear the others.
TEST_F(PlanSettingWindowTest, EachSetOfGeneratorOptionsKeepsItsOwnChoice)
{
    ASSERT_TRUE(session.login("1004"));
    open({{"合同编号", "HT-2025-002"}, {"合同名称", "金桂园绿化养护合同"}, {"合同金额", "36000.00"}, {"计划类别", "付款"}},
         [&](frm合同收付款计划设置 *w) {
             // An empty plan is needed here, because with rows in the grid a question would come
             // before the panel.
             ASSERT_EQ(w->MSFlexGrid1->Rows(), 1);
             w->Command5->click();
             ASSERT_TRUE(w->Picture1->isVisible());
             EXPECT_TRUE(w->Option4[1]->isChecked());
             // Clicking the chosen way again keeps it chosen.
             w->Option4[1]->click();
             EXPECT_TRUE(w->Option4[1]->isChecked());
             // Another way leaves the period and the long-term choices alone.
             w->Option4[2]->click();
             EXPECT_TRUE(w->Option4[2]->isChecked());
             EXPECT_FALSE(w->Option4[1]->isChecked());
             EXPECT_TRUE(w->Option1[0]->isChecked());
             // Buttons 0 and 7 are checked together, which shows that they belong to different
             // sets although they share an array.
             EXPECT_TRUE(w->Option1[7]->isChecked());
             w->Option1[1]->click();
             EXPECT_TRUE(w->Option4[2]->isChecked());
             EXPECT_FALSE(w->Option1[0]->isChecked());
             w->Option4[3]->click();
             EXPECT_TRUE(w->Option1[1]->isChecked());
             EXPECT_TRUE(w->Option1[7]->isChecked());
             // Button 6 replaces 7 within the long-term set and leaves the chosen way, Option4[3],
             // as it was.
             w->Option1[6]->click();
             EXPECT_TRUE(w->Option4[3]->isChecked());
             EXPECT_FALSE(w->Option1[7]->isChecked());
         });
}

// The countersign window on the demo database, as 物业运营部经理 (1004) and
// 财务部经理 (1006) use it: from the menu item 合同会签 inside the main window.
#include "shell_fixture.h"

#include "common/dialect.h"
#include "contracts/countersign.h"
#include "contracts/ui/contract_screens.h"
#include "contracts/ui/countersign_window.h"
#include "contracts/ui/plan_window.h"
#include "drawn_texts.h"
#include "menu_session.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"

#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTest>

using namespace contracts::gui;

namespace {

// Stands in for the contract plans window of another area (test double):
// keeps the context it was opened with.
QVariantMap g_planContext;
// The context arrives as dynamic Qt properties. The factory builds the double with no arguments,
// so nothing is set on it yet in the constructor; reading waits until the dialog is shown.
class PlanDialogDouble : public QDialog {
protected:
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        // Drops what an earlier showing left, so a property missing this time cannot pass on an
        // old value.
        g_planContext.clear();
        for (const QByteArray &name : dynamicPropertyNames())
            g_planContext.insert(QString::fromUtf8(name), property(name.constData()));
    }
};

// Each test starts a menu session, opens the window as one employee and drives it through its own
// widgets and handlers. The screens are registered before the test and taken out afterwards.
class CountersignWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        contracts::RegisterContractScreens();
    }
    void TearDown() override
    {
        // The registries outlive a test. Without these removals a payment plan double registered
        // by one test would still be found by the next.
        ShellTest::TearDown();
        platform::ScreenRegistry::instance().remove(CountersignScreen);
        platform::UnregisterDialog(PaymentPlanDialog);
    }

    // Returns null when the login fails or when the menu item yields a window of another type, so
    // callers assert the result before using it. Pending events run first, so layout and
    // visibility are settled when the checks begin.
    Frm合同会签 *open(testsupport::MenuSession &s, const QString &job)
    {
        if (!s.login(job))
            return nullptr;
        auto *w = dynamic_cast<Frm合同会签 *>(s.open(QStringLiteral("合同会签")));
        QApplication::processEvents();
        return w;
    }

    // Lists the top-level nodes in tree order; contracts and other children below them are left
    // out.
    static QStringList topTexts(Frm合同会签 *w)
    {
        QStringList out;
        for (int i = 0; i < w->TreeView1->topLevelItemCount(); ++i)
            out << w->TreeView1->topLevelItem(i)->text(0);
        return out;
    }

    // Keys are a letter and a code: H before a contract number, as in HHT-2025-001 for
    // HT-2025-001, and B before a department code, as in B100801. The handler is called directly
    // because making an item current is not a click. The assertion leaves just this helper when
    // the node is missing; the calling test goes on.
    static void click(Frm合同会签 *w, const QString &key)
    {
        QTreeWidgetItem *n = w->node(key);
        ASSERT_TRUE(n) << key.toStdString();
        w->TreeView1->setCurrentItem(n);
        w->TreeView1_NodeClick(n);
    }
};

// One session runs through the whole sheet, so the steps depend on their order: the tile
// highlighted early on is what the later return to the contract must find reset.
TEST_F(CountersignWindowTest, TheOperationsManagerSeesHisContractsAndTheSheetWithFilesAndPlans)
{
    testsupport::MenuSession s;
    Frm合同会签 *w = open(s, QStringLiteral("1004"));
    ASSERT_TRUE(w) << dialogs.lastText().toStdString();
    EXPECT_TRUE(s.mdi()->isAncestorOf(w));
    // The service centres stand beside their parent department at the top level, not beneath it,
    // and each node carries its own number of contracts.
    EXPECT_EQ(topTexts(w), (QStringList{QStringLiteral("1008 物业运营部(共1份)"), QStringLiteral("100801 翠湖苑服务中心(共1份)"),
                                        QStringLiteral("100802 金桂园服务中心(共1份)"),
                                        QStringLiteral("100803 丽景湾服务中心(共1份)"),
                                        QStringLiteral("100804 阳光商务大厦服务中心(共1份)")}));
    // Nothing can be decided before a contract is chosen; the same button is checked again after a
    // contract and after a department is clicked.
    EXPECT_FALSE(w->Command2->isEnabled());

    click(w, QStringLiteral("HHT-2025-001"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(w->Text1[1]->text(), QStringLiteral("HT-2025-001"));
    EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("翠湖苑电梯维保合同"));
    EXPECT_EQ(w->Text1[4]->text(), QStringLiteral("86400.00"));
    EXPECT_EQ(w->Text1[11]->text(), QStringLiteral("6"));
    EXPECT_TRUE(w->Label1_16->isVisible());
    EXPECT_EQ(w->Label1_9->text(), QStringLiteral("含税金额"));
    EXPECT_TRUE(w->Label1_17->text().startsWith(QStringLiteral("共 ")));
    EXPECT_EQ(w->Command7->text(), QStringLiteral("付款计划"));
    EXPECT_TRUE(w->Command2->isEnabled());
    // The opinions so far: step 1 decided, his own waiting.
    ASSERT_EQ(w->MSFlexGrid1->Rows(), 3);
    // Row 0 holds the headings, so three rows mean two steps. The waiting step already names its
    // person in column 2 while column 3 is still empty.
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 5), QStringLiteral("同意"));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 2), QStringLiteral("陈志强"));
    EXPECT_TRUE(w->MSFlexGrid1->TextMatrix(2, 3).isEmpty());

    // Files: three pictures, then two tiles, in one row inside the panel.
    int pictures = 0, tiles = 0;
    // Adding the visibility flags counts what is shown. The length of the arrays would not tell,
    // as they also hold items that are hidden.
    for (FileItem *i : w->Image1)
        pictures += i->isVisible();
    for (FileItem *t : w->Label3)
        tiles += t->isVisible();
    EXPECT_EQ(pictures, 3);
    EXPECT_EQ(tiles, 3);
    // With everything in one row there is nothing to scroll. The right edges of the last picture
    // and the last tile are measured against the scroll bar's left edge, so neither may run under
    // it.
    EXPECT_FALSE(w->VScroll1->isEnabled());
    EXPECT_EQ(w->Label3[0]->text(), QStringLiteral("维保合同正本.pdf"));
    for (QWidget *item : {static_cast<QWidget *>(w->Image1[2]), static_cast<QWidget *>(w->Label3[2])})
        EXPECT_LE(item->geometry().right(), w->VScroll1->x());
    EXPECT_FALSE(w->Image1[0]->pixmap().isNull());
    // The highlight is tested by comparing tiles with each other, so the test does not depend on
    // the particular colours.
    w->fileTileClick(2);
    EXPECT_NE(w->Label3[2]->styleSheet(), w->Label3[0]->styleSheet()); // only the clicked tile is highlighted
    EXPECT_EQ(w->Label3[1]->styleSheet(), w->Label3[0]->styleSheet());
    w->fileTileDblClick(2);
    // The fixture's record of opened files must hold exactly one entry before its first element is
    // read.
    ASSERT_EQ(dialogs.shellOpened.size(), 1);
    EXPECT_EQ(QFileInfo(dialogs.shellOpened[0]).fileName(), QStringLiteral("维保计划表.xlsx"));
    // The size of a missing file is reported as 0, so this also shows that the file was really
    // written out with content.
    EXPECT_GT(QFileInfo(dialogs.shellOpened[0]).size(), 7);

    // The performance plan in its check mode.
    bool planShown = false;
    // The hook works the dialog in place of a user and returns a result code. Any other dialog is
    // left untouched and planShown stays false, which the check after the click reports. The hook
    // refers to a local variable, so it is cleared once the click is done.
    dialogs.onExec = [&](QDialog *dlg) {
        auto *plan = dynamic_cast<frm合同履行计划 *>(dlg);
        if (!plan)
            return 0;
        plan->show();
        QApplication::processEvents();
        planShown = true;
        EXPECT_TRUE(plan->Picture1->isVisible());
        EXPECT_EQ(plan->Text4[0]->text(), QStringLiteral("HT-2025-001"));
        // The headings and three nodes.
        EXPECT_EQ(plan->MSFlexGrid2->Rows(), 4);
        // The click handler takes no row, so the current row has to be set before it is called;
        // row 2 is the second node.
        plan->MSFlexGrid2->setRow(2);
        plan->MSFlexGrid2_Click();
        plan->Text5->setPlainText(QStringLiteral("已完成全面保养"));
        plan->Text6->setText(QStringLiteral("陈志强"));
        plan->Command5->click();
        return 0;
    };
    w->Command16->click();
    dialogs.onExec = nullptr;
    EXPECT_TRUE(planShown);
    // Counting the rows with this text shows that the check was stored, and on one node instead of
    // on all three.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同履行计划表 WHERE 合同编号 = 'HT-2025-001' AND 完成情况 = ?"),
                       {QStringLiteral("已完成全面保养")})
                  .toInt(),
              1);

    // The payment plan window of the other area, until it lands: a double.
    w->Command7->click();
    // With no dialog registered under the name, the button answers with the standard text. The
    // same button is clicked again below once the double is registered.
    EXPECT_EQ(dialogs.lastText(), platform::NotAvailableText());
    platform::RegisterDialog(PaymentPlanDialog, [] { return new PlanDialogDouble; });
    // The double collects its context in showEvent, so the hook has to show it; returning alone
    // would leave the map empty.
    dialogs.onExec = [](QDialog *dlg) {
        dlg->show();
        return 0;
    };
    w->Command7->click();
    dialogs.onExec = nullptr;
    // The contract's number, amount and kind of plan are handed over as properties. The amount
    // keeps the two decimals seen on the sheet, and the start date need only be valid.
    EXPECT_EQ(g_planContext.value(QStringLiteral("合同编号")).toString(), QStringLiteral("HT-2025-001"));
    EXPECT_EQ(g_planContext.value(QStringLiteral("合同金额")).toString(), QStringLiteral("86400.00"));
    EXPECT_EQ(g_planContext.value(QStringLiteral("计划类别")).toString(), QStringLiteral("付款"));
    EXPECT_TRUE(g_planContext.value(QStringLiteral("起始日期")).toDate().isValid());

    // Another listing shows its tiles in the design colours again.
    click(w, QStringLiteral("HHT-2025-003"));
    click(w, QStringLiteral("HHT-2025-001"));
    EXPECT_EQ(w->Label3[2]->styleSheet(), w->Label3[0]->styleSheet());

    // A department node empties the sheet.
    click(w, QStringLiteral("B100801"));
    EXPECT_TRUE(w->Text1[1]->text().isEmpty());
    EXPECT_FALSE(w->Label1_16->isVisible());
    EXPECT_FALSE(w->Command2->isEnabled());
}

// The status bar names the user's department and post and shows the
// server's date.
TEST_F(CountersignWindowTest, TheStatusBarNamesTheDepartmentAndPostWithTheServersDate)
{
    testsupport::MenuSession s;
    Frm合同会签 *w = open(s, QStringLiteral("1004"));
    ASSERT_TRUE(w);
    QStringList panels;
    // Child labels are found in the order they were added, so the texts can be compared as a
    // sequence. The first five are compared; labels after them do not matter here.
    for (QLabel *l : w->StatusBar1->findChildren<QLabel *>())
        panels << l->text();
    // The expected date is asked of the database in the engine's own dialect. The local clock
    // would make the test fail wherever the two machines disagree.
    const QDate today = db::toDateTime(d.scalar("SELECT " + db::sql::serverToday(d.engine()))).date();
    EXPECT_EQ(panels.mid(0, 5), (QStringList{QStringLiteral("部门"), QStringLiteral("物业运营部"), QStringLiteral("岗位"),
                                             QStringLiteral("物业运营部经理"), today.toString(QStringLiteral("yyyy-MM-dd"))}));
}

// A stored file name and a department's name that look like markup, as
// 1004 opens the contract from 合同会签: the file's tile and the status bar
// read them as they are stored.
TEST_F(CountersignWindowTest, StoredNamesThatLookLikeMarkupReadAsStored)
{
    const QString file = QStringLiteral("<b>x</b>.doc"), dept = QStringLiteral("<i>物业</i>运营部");
    // Both names are changed before the session starts, so the window loads them as it would any
    // stored name.
    d.exec(QStringLiteral("UPDATE 合同信息附件 SET 名称 = ? WHERE 名称 = ?"), {file, QStringLiteral("维保合同正本.pdf")});
    d.exec(QStringLiteral("UPDATE 职能部门new SET 职能部门名称 = ? WHERE 职能部门名称 = ?"), {dept, QStringLiteral("物业运营部")});
    testsupport::MenuSession s;
    Frm合同会签 *w = open(s, QStringLiteral("1004"));
    ASSERT_TRUE(w) << dialogs.lastText().toStdString();
    click(w, QStringLiteral("HHT-2025-001"));
    QApplication::processEvents();
    // A label's text() returns the stored string even when it is painted as rich text. The label
    // is therefore rendered and the painted text collected: read as markup, <b>x</b>.doc would be
    // drawn as x.doc.
    const auto drawn = [](QLabel *l) {
        testsupport::DrawnTexts texts(l);
        l->render(&texts);
        return texts.texts().join(QString());
    };
    FileItem *tile = nullptr;
    // Finds the tile by its stored text among the visible ones; the painted text is checked
    // separately below.
    for (FileItem *t : w->Label3)
        if (t->isVisible() && t->text() == file)
            tile = t;
    ASSERT_TRUE(tile) << "the file listed as a tile";
    EXPECT_EQ(drawn(tile), file);
    QLabel *panel = nullptr;
    for (QLabel *l : w->StatusBar1->findChildren<QLabel *>())
        if (l->text() == dept)
            panel = l;
    ASSERT_TRUE(panel) << "the department in the status bar";
    EXPECT_EQ(drawn(panel), dept);
}

// Two sessions share one database: what 1004 saves and decides in the first is what 1006 finds
// waiting in the second.
TEST_F(CountersignWindowTest, AnOpinionIsSavedAndTheAgreementBringsTheNextStepToTheFinanceManager)
{
    {
        // The inner block ends the first session before 1006 logs in.
        testsupport::MenuSession s;
        Frm合同会签 *w = open(s, QStringLiteral("1004"));
        ASSERT_TRUE(w);
        click(w, QStringLiteral("HHT-2025-001"));
        w->Text1_10->setPlainText(QStringLiteral("请财务部确认付款节点"));
        // Saving the opinion does not decide the step; the contract stays in the tree and can be
        // opened again.
        w->Command3->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("意见保存操作完成！"));
        // Shown again with the contract.
        click(w, QStringLiteral("HHT-2025-003"));
        EXPECT_EQ(w->Command7->text(), QStringLiteral("收款计划")); // a receipt contract
        // The box is empty for the other contract, so the text seen on return was read back from
        // storage and not merely left standing.
        EXPECT_TRUE(w->Text1_10->toPlainText().isEmpty());
        click(w, QStringLiteral("HHT-2025-001"));
        EXPECT_EQ(w->Text1_10->toPlainText(), QStringLiteral("请财务部确认付款节点"));
        // The files must be showing now, or finding them hidden after the decision would prove
        // nothing.
        ASSERT_TRUE(w->Label3[0]->isVisible());
        w->Command2->click();
        // The department held just this contract for him, so its node goes together with the
        // contract's.
        EXPECT_FALSE(w->node(QStringLiteral("HHT-2025-001")));
        EXPECT_FALSE(w->node(QStringLiteral("B100801")));
        EXPECT_TRUE(w->Text1[1]->text().isEmpty());
        EXPECT_FALSE(w->Command2->isEnabled());
        // The decided contract's files go with its sheet.
        for (FileItem *f : w->Image1)
            EXPECT_FALSE(f->isVisible());
        for (FileItem *f : w->Label3) {
            EXPECT_FALSE(f->isVisible());
            // The captions are emptied as well as hidden, so no file name of the decided contract
            // stays behind.
            EXPECT_TRUE(f->text().isEmpty());
        }
    }
    testsupport::MenuSession s;
    Frm合同会签 *w = open(s, QStringLiteral("1006"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->node(QStringLiteral("HHT-2025-001")));
    EXPECT_EQ(w->node(QStringLiteral("HHT-2025-001"))->data(0, Qt::UserRole + 2).toInt(), 1);
    EXPECT_EQ(w->node(QStringLiteral("B1003"))->text(0), QStringLiteral("1003 财务部(共3份)"));
    // The contract passed on by 1004 is one of the two counted here.
    EXPECT_EQ(w->node(QStringLiteral("B100801"))->text(0), QStringLiteral("100801 翠湖苑服务中心(共2份)"));
    click(w, QStringLiteral("HHT-2025-001"));
    // The opinion of the step before is visible to the next person, in column 4 of that step's
    // row.
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 4), QStringLiteral("请财务部确认付款节点"));
    w->Text1_10->setPlainText(QStringLiteral("付款节点不合理"));
    w->Command1->click();
    // Refusing takes one contract from the count, 2 to 1, and keeps the node because another
    // remains. The rewritten text has a space before the bracket that the first listing lacks, so
    // the two expected strings differ on purpose.
    EXPECT_EQ(w->node(QStringLiteral("B100801"))->text(0), QStringLiteral("100801 翠湖苑服务中心 (共1份)"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 流转通过 FROM 合同信息 WHERE 合同编号 = 'HT-2025-001'")).toInt(), 0);
    // Deciding a contract decided elsewhere meanwhile says so and rebuilds.
    click(w, QStringLiteral("HHT-2025-007"));
    // Decides the finance manager's step behind the window's back, after the sheet was loaded, so
    // the window still offers a decision that is no longer open.
    d.exec(QStringLiteral("UPDATE 合同流转信息表 SET 日期 = ?, 同意 = 1 WHERE 合同编号 = 'HT-2025-007' AND 岗位编号 = 'P008'"),
           {QDateTime(QDate(2024, 1, 1), QTime(8, 0))});
    w->Command2->click();
    EXPECT_EQ(dialogs.lastText(), contracts::NoWaitingStepText());
    EXPECT_FALSE(w->node(QStringLiteral("HHT-2025-007")));
}

} // namespace

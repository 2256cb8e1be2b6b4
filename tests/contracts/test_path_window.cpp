// The contract routing path editor, opened by its registry name as no
// screen opens it, on the demo's contracts.
#include "shell_fixture.h"

#include "contract_dialogs.h"

#include "contracts/ui/contract_screens.h"
#include "common/depttree.h"
#include "contracts/ui/path_window.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"

#include <QApplication>

using namespace contracts::gui;

namespace {

// There is no login here: the employee number is set directly, after the base set-up.
class PathWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        contracts::RegisterContractScreens();
        SessionEmployeeNo = QStringLiteral("1004");
    }
    // Opens the editor by its registry name with the contract number as its context, then hands
    // the typed window to the body, which makes its checks while the dialog is open.
    void open(const QString &no, const std::function<void(frm合同流转路径修改 *)> &body)
    {
        contracttest::RunDialog<frm合同流转路径修改>(dialogs, PathWindowName, {{QStringLiteral("合同编号"), no}}, body);
    }
    // Gives each step as post code and step number. A cell reading "P008 财务部经理" with 3 in column 5
    // becomes P008@3. Row 0, the headings, is skipped.
    static QStringList posts(frm合同流转路径修改 *w)
    {
        QStringList out;
        for (int r = 1; r < w->MSFlexGrid1->Rows(); ++r)
            out << w->MSFlexGrid1->TextMatrix(r, 3).section(QLatin1Char(' '), 0, 0) + QLatin1Char('@')
                    + w->MSFlexGrid1->TextMatrix(r, 5);
        return out;
    }
};

// Two of the three steps are routed already, so the path has a protected head, P022 and P021, and
// one step, P008, that may still change.
TEST_F(PathWindowTest, AMultiStagePathPaintsItsRoutedStepsAndProtectsThem)
{
    open(QStringLiteral("HT-2025-001"), [&](frm合同流转路径修改 *w) {
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
        EXPECT_EQ(w->routedCount(), 2);
        EXPECT_FALSE(w->Check1->isChecked());
        EXPECT_TRUE(w->Command32[0]->isEnabled());
        EXPECT_EQ(posts(w), (QStringList{QStringLiteral("P022@1"), QStringLiteral("P021@2"), QStringLiteral("P008@3")}));
        // Rows 2 and 3 lie on either side of the border between routed and unrouted steps.
        EXPECT_EQ(w->MSFlexGrid1->cellBackColor(2, 3), RoutedColour);
        EXPECT_NE(w->MSFlexGrid1->cellBackColor(3, 3), RoutedColour);
        EXPECT_GT(w->TreeView1->topLevelItemCount(), 0);

        // Row 1 is a routed step, so both deleting and moving it are refused with a message.
        w->selectLine(1);
        w->Command8->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("已经流转不能删除！"));
        w->Command32[1]->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("已经流转不能改变环节序号！"));

        // Add a step picked from the tree and the department's posts.
        // (The tree makes a department's children when it is opened; the
        // look-up by code opens the way to it.)
        QTreeWidgetItem *admin = common::FindNodeByKey(w->TreeView1, QStringLiteral("$1002"));
        ASSERT_TRUE(admin);
        w->Command3->click();
        // The signal is emitted directly in place of a double click. Picking the department closes
        // the tree, writes its code and name to the box and fills the list of its posts.
        Q_EMIT w->TreeView1->itemDoubleClicked(admin, 0);
        EXPECT_FALSE(w->TreeView1->isVisible());
        EXPECT_EQ(w->Text13->text(), QStringLiteral("1002 行政人事部"));
        ASSERT_GE(w->Combo5->count(), 1);
        EXPECT_EQ(w->Combo5->itemText(0), QStringLiteral("P005 行政人事部经理"));
        w->Combo5->setCurrentIndex(0);
        w->Check2->setChecked(true);
        w->Command6->click();
        EXPECT_EQ(posts(w).last(), QStringLiteral("P005@4"));
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(4, 4), QStringLiteral("有"));
        // The same post a second time is refused.
        w->Command6->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("此岗位信息已存在！"));

        // Move it up past the first unrouted step, then no further.
        w->selectLine(4);
        w->Command32[0]->click();
        // The two steps change places but the numbers stay with the positions: P005 goes from 4 to
        // 3 and P008 from 3 to 4.
        EXPECT_EQ(posts(w), (QStringList{QStringLiteral("P022@1"), QStringLiteral("P021@2"), QStringLiteral("P005@3"),
                                         QStringLiteral("P008@4")}));
        // The selection follows the moved step, so the next click acts on P005 again. Above it is
        // now the routed P021, and it stays where it is.
        EXPECT_EQ(w->MSFlexGrid1->Row(), 3);
        w->Command32[0]->click();
        EXPECT_EQ(posts(w)[2], QStringLiteral("P005@3"));
        // Delete it: the last step moves down.
        w->Command8->click();
        // Removing step 3 closes the gap: P008 goes from 4 back to 3.
        EXPECT_EQ(posts(w), (QStringList{QStringLiteral("P022@1"), QStringLiteral("P021@2"), QStringLiteral("P008@3")}));
    });
}

// In a single-stage path every step has number 0, so there is no order to change and the move
// buttons are off.
TEST_F(PathWindowTest, ASingleStagePathRoutesAddedStepsAndCannotMove)
{
    open(QStringLiteral("HT-2025-002"), [&](frm合同流转路径修改 *w) {
        EXPECT_TRUE(w->Check1->isChecked());
        EXPECT_FALSE(w->Command32[0]->isEnabled());
        EXPECT_EQ(posts(w), (QStringList{QStringLiteral("P021@0"), QStringLiteral("P008@0"), QStringLiteral("P012@0")}));
        // Typed codes are enough, without the names that picking from the lists would add.
        w->Text13->setText(QStringLiteral("1005"));
        w->Combo5->setEditText(QStringLiteral("P015"));
        w->Command6->click();
        EXPECT_EQ(posts(w).last(), QStringLiteral("P015@0"));
        // A post typed that is not of the department.
        w->Combo5->setEditText(QStringLiteral("P001"));
        w->Command6->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择岗位！"));
        // After P015 was added there are four steps; no step here is routed, so the first can go
        // and three remain.
        w->selectLine(1);
        w->Command8->click();
        EXPECT_EQ(posts(w).size(), 3);
    });
    // Read after the dialog has closed: the changes are in the table, and the added step waits
    // without a date like the others.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同流转信息表 WHERE 合同编号 = 'HT-2025-002' AND 日期 IS NULL")).toInt(), 3);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同流转信息表 WHERE 合同编号 = 'HT-2025-002' AND 岗位编号 = 'P015'")).toInt(),
              1);
}

TEST_F(PathWindowTest, AContractWithoutAPathOpensEmptyAndMultiStage)
{
    // A contract row alone, with no steps in the routing table.
    d.exec(QStringLiteral("INSERT INTO 合同信息 (合同编号, 合同名称, 合同类型, 对应部门) VALUES ('HT-NEW', '新合同', '01', '1002')"));
    open(QStringLiteral("HT-NEW"), [&](frm合同流转路径修改 *w) {
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
        EXPECT_EQ(w->MSFlexGrid1->Rows(), 1);
        EXPECT_FALSE(w->Check1->isChecked());
        w->Command8->click(); // nothing selected: nothing happens
        EXPECT_TRUE(dialogs.messages.isEmpty());
        w->Text13->setText(QStringLiteral("1003 财务部"));
        // The department has to be set first, since it supplies the posts; findText gives -1 for a
        // text that is not listed.
        w->Combo5->setCurrentIndex(w->Combo5->findText(QStringLiteral("P008 财务部经理")));
        w->Command6->click();
        // The path counts as multi-stage, so its first step is numbered 1 and not 0.
        EXPECT_EQ(posts(w), QStringList{QStringLiteral("P008@1")});
    });
}

} // namespace

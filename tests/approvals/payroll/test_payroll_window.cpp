// Payroll approval as 财务主管 meets it: menu 工资单审批, the two demo sheets,
// the pivot, the history and the decisions.
#include "../approval_screen_fixture.h"
#include "approvals/payroll/ui/payroll_window.h"
#include "platform/flexgrid.h"
#include "platform/twips.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QFontMetrics>
#include <QLabel>

using approvals::gui::frm工资单审批;

namespace {

// The tests drive the real widgets of the window and compare what it shows with rows read from the
// database. Session, scripted dialogs, database and today's date come from the base fixture.
class PayrollWindowTest : public ApprovalScreenTest {
protected:
    // The number follows the fixture's today: in November 2026, sheetOf(2) gives GZ202609.
    // QDate::addMonths clamps the day in a shorter month, so a run on the 31st still lands in the
    // intended month.
    QString sheetOf(int monthsBack) { return "GZ" + today.addMonths(-monthsBack).toString("yyyyMM"); }

    // Gives null when the login fails or when the opened window is not of the expected type, so a
    // test must assert the pointer before it touches a widget.
    frm工资单审批 *open()
    {
        if (!session.login("1016", "123456", "P009"))
            return nullptr;
        auto *w = dynamic_cast<frm工资单审批 *>(session.open("工资单审批"));
        QApplication::processEvents();
        return w;
    }
};

TEST_F(PayrollWindowTest, TheSupervisorReadsASheetAndAgrees)
{
    auto *w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "工资单审批");
    EXPECT_TRUE(session.mdi()->activeSubWindow()->isMaximized());
    EXPECT_FALSE(w->Command1->isEnabled());
    EXPECT_FALSE(w->Command2->isEnabled());
    ASSERT_EQ(w->TreeView1->topLevelItemCount(), 2);
    // The older sheet stands first: item 0 is two months back, item 1 one month back.
    EXPECT_EQ(w->TreeView1->topLevelItem(0)->text(0), "月度工资 " + sheetOf(2) + " (发放日期：15日)");
    EXPECT_FALSE(w->TreeView1->topLevelItem(0)->icon(0).isNull());

    // A click on the second sheet shows it.
    QTreeWidgetItem *second = w->TreeView1->topLevelItem(1);
    // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
    // the tree itself.
    QTest::mouseClick(w->TreeView1->viewport(), Qt::LeftButton, {},
                      w->TreeView1->visualItemRect(second).center());
    EXPECT_EQ(w->TreeView1->currentItem(), second);
    EXPECT_EQ(w->Label1_0->text(), "工资单：月度工资 " + sheetOf(1) + " (发放日期：15日)");
    EXPECT_TRUE(w->Text2->toPlainText().endsWith("工资，请审批。"));
    EXPECT_TRUE(w->Command1->isEnabled());
    auto *g = w->MSFlexGrid1;
    // Two structures: 7 and 6 items, so N = 7 and 20 columns.
    ASSERT_EQ(g->Cols(), 20);
    // With N = 7 the items fill columns 5 to 11, which puts gross at 5 + 7 = 12 and the totals
    // caption at 4 + 7 = 11. Column 19 is the last one and stays hidden by its zero width.
    EXPECT_EQ(g->FixedCols(), 5);
    EXPECT_EQ(g->TextMatrix(0, 5), "01 基本工资");
    EXPECT_EQ(g->TextMatrix(0, 12), "应发");
    EXPECT_EQ(g->ColWidth(19), 0);
    EXPECT_EQ(g->TextMatrix(g->Rows() - 1, 11), "合计：");
    // Row 0 and the totals row are left out. Between them, an empty column 0 marks a structure's
    // header row and a filled one an employee. The first structure has its captions in row 0, so
    // two structures leave one header here.
    int headers = 0, employees = 0;
    for (int r = 1; r < g->Rows() - 1; ++r) {
        if (g->TextMatrix(r, 0).isEmpty())
            ++headers;
        else
            ++employees;
    }
    EXPECT_EQ(headers, 1);
    // This equality needs demo data in which no employee has two detail rows under one structure,
    // because the pivot merges such rows into one.
    EXPECT_EQ(employees, count("SELECT COUNT(*) FROM 工资单明细 WHERE 工资单编号 = ?", {sheetOf(1)}));
    EXPECT_GE(employees, 25);
    EXPECT_EQ(w->MSFlexGrid2->Rows(), 2);
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 1), "财务部 财务主管 马俊");

    // No: nothing written.
    dialogs.answers = {ui::vbNo};
    w->Command1->click();
    EXPECT_EQ(dialogs.lastText(), "确认同意这个工资单？");
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工资单审批 WHERE 工资单编号 = ?", {sheetOf(1)}), 1);

    // click() runs the handler to its end before returning, so the answer and the opinion must be
    // in place beforehand.
    dialogs.answers = {ui::vbYes};
    w->Text1->setPlainText("已核对，同意");
    w->Command1->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工资单审批 WHERE 工资单编号 = ? AND 审批环节 = 2 AND 岗位编号 = 'P008'"
                    " AND 审批日期 IS NULL",
                    {sheetOf(1)}),
              1);
    EXPECT_EQ(d.scalar("SELECT 审批人 FROM 工资单审批 WHERE 工资单编号 = ? AND 审批环节 = 1", {sheetOf(1)}).toString(),
              "马俊");
    // The decided sheet leaves the tree and the form is cleared: both grids keep just their
    // caption row.
    EXPECT_EQ(w->TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 1);
    EXPECT_EQ(w->MSFlexGrid2->Rows(), 1);
    EXPECT_TRUE(w->Text1->toPlainText().isEmpty());
    EXPECT_FALSE(w->Command1->isEnabled());
}

TEST_F(PayrollWindowTest, DisagreeingNeedsAnOpinionAndRejectsTheSheet)
{
    auto *w = open();
    ASSERT_TRUE(w);
    w->ShowNode(w->TreeView1->topLevelItem(0));
    // A yes is waiting, yet the blank opinion stops the decision before any step gets a date.
    dialogs.answers = {ui::vbYes};
    w->Text1->setPlainText("   ");
    w->Command2->click();
    EXPECT_EQ(dialogs.lastText(), "请输入您的审批意见");
    EXPECT_EQ(w->Text1->toPlainText(), "   ");
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工资单审批 WHERE 工资单编号 = ? AND 审批日期 IS NOT NULL", {sheetOf(2)}), 0);

    dialogs.answers = {ui::vbYes};
    w->Text1->setPlainText("绩效奖金请按'季度考核'结果重算");
    w->Command2->click();
    // A NULL flag would not match = 0, so a count of 1 proves that the rejection was written.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工资单 WHERE 工资单编号 = ? AND 审批通过 = 0", {sheetOf(2)}), 1);
    EXPECT_EQ(d.scalar("SELECT 审批意见 FROM 工资单审批 WHERE 工资单编号 = ?", {sheetOf(2)}).toString(),
              "绩效奖金请按'季度考核'结果重算");
    EXPECT_EQ(w->TreeView1->topLevelItemCount(), 1);

    // The passed demo sheet's history, as the general manager never sees it
    // pending: three decided steps.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工资单审批 WHERE 工资单编号 = ? AND 同意 = 1", {sheetOf(3)}), 3);
}

} // namespace

TEST_F(PayrollWindowTest, TheFrozenColumnsAreAsWideAsTheirTexts)
{
    auto *w = open();
    ASSERT_TRUE(w);
    w->ShowNode(w->TreeView1->topLevelItem(1));
    auto *g = w->MSFlexGrid1;
    // Enough rows must be loaded, or the width loop below would pass on a nearly empty grid.
    ASSERT_GT(g->Rows(), 20);
    const QFontMetrics fm(g->font());
    for (int c = 1; c <= 4; ++c)
        for (int r = 0; r < g->Rows(); ++r) {
            const QString t = g->TextMatrix(r, c);
            // Text is measured in pixels and column widths are in twips, so the measure is
            // converted first. The metrics must come from the grid's own font.
            EXPECT_LE(platform::PixelsToTwipsX(fm.horizontalAdvance(t)), g->ColWidth(c)) << c << " " << t.toStdString();
        }
    // The department of the general manager's office is among them.
    EXPECT_TRUE(g->TextMatrix(3, 1).contains("总经理办公室"));
}

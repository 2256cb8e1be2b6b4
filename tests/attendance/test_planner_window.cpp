// The day planner as a user meets it: menu 留言板, the greeting and summary,
// the calendar, the two lists and the entry editor.
#include "attendance_screen_fixture.h"

#include "attendance/planner.h"
#include "attendance/ui/planner_window.h"
#include "platform/flexgrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using attendance::gui::frm留言板;

namespace {

void typeInto(QLineEdit *box, const QString &text)
{
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

} // namespace

TEST_F(AttendanceScreenTest, AClerkReadsHerDayAndAddsChangesAndDeletesEntries)
{
    ASSERT_TRUE(session.login("1012"));
    auto *w = dynamic_cast<frm留言板 *>(session.open("留言板"));
    ASSERT_TRUE(w);
    EXPECT_TRUE(session.mdi()->isAncestorOf(w));
    EXPECT_TRUE(w->Label6->text().endsWith(" 李晓梅"));
    EXPECT_EQ(w->Label4->text(), QString("今天: %1 年 %2 月 %3 日").arg(today.year()).arg(today.month()).arg(today.day()));
    EXPECT_EQ(w->Label3->text(), QString("%1 年 %2 月 %3 日").arg(today.year()).arg(today.month()).arg(today.toString("dd")));
    EXPECT_EQ(w->Label1_7->text(), "今天安排：共 3 项 其中有 2 项重要安排");
    EXPECT_EQ(w->MSFlexGrid2->Rows(), 4);
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 0), "09:00\r\n10:00");
    EXPECT_EQ(w->MSFlexGrid2->cellBackColor(1, 0), QColor(255, 251, 247));
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(2, 0), "14:30");
    // Today's cell carries today's mark.
    const int todayCell = w->cellOfDay(today.day());
    EXPECT_NE(w->Calendar->cells[todayCell - 7].mark, attendance::gui::PlannerCalendar::Mark::None);

    // The out-of-office notes of today, then the memos.
    EXPECT_TRUE(w->OutOfOfficeMode);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(0, 1), "留言");
    ASSERT_EQ(w->MSFlexGrid1->Rows(), 3);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 0), "13:30\r\n15:30\r\n公出");
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 0), "");
    EXPECT_TRUE(w->Command1->isEnabled());
    EXPECT_FALSE(w->Command2->isEnabled());
    w->Label5_1->click();
    EXPECT_FALSE(w->OutOfOfficeMode);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(0, 1), "内容");
    ASSERT_EQ(w->MSFlexGrid1->Rows(), 5);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 0), "14:30\r\n\r\n一般安排");

    // A new memo: the time panel, a refused hour, Enter to the content.
    const int last = w->MSFlexGrid1->Rows() - 1;
    w->clickListCell(last, 0);
    ASSERT_TRUE(w->Picture4->isVisible());
    EXPECT_EQ(w->Option1[0]->text(), "重要安排");
    EXPECT_TRUE(w->Option1[0]->isChecked());
    EXPECT_TRUE(w->MSFlexGrid1->TextMatrix(last, 0).endsWith("\r\n\r\n重要安排"));
    typeInto(w->Text1[1], "30");
    typeInto(w->Text1[2], "09");
    typeInto(w->Text1[3], "20");
    typeInto(w->Text1[0], "2");
    const QString before = w->MSFlexGrid1->TextMatrix(last, 0);
    EXPECT_EQ(before, "02:30\r\n09:30\r\n重要安排");
    QTest::keyClick(w->Text1[0], Qt::Key_End);
    QTest::keyClicks(w->Text1[0], "4");
    EXPECT_EQ(dialogs.lastText(), "只能输入0 到 23 的数字");
    EXPECT_EQ(w->Text1[0]->text(), "24");
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(last, 0), before);
    // The start hour passes the end's: the end takes 10 and 30, equal to the
    // start, so the end line is empty.
    typeInto(w->Text1[0], "10");
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(last, 0), "10:30\r\n\r\n重要安排");
    typeInto(w->Text1[2], "11");
    typeInto(w->Text1[3], "00");
    w->Option1[1]->click();
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(last, 0), "10:30\r\n11:00\r\n一般安排");
    // Enter runs the start hour's rule once more: the start minute (30) is
    // above the end minute (00), so the end minute follows it.
    QTest::keyClick(w->Text1[3], Qt::Key_Return);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(last, 0), "10:30\r\n11:30\r\n一般安排");
    EXPECT_FALSE(w->Picture4->isVisible());
    ASSERT_TRUE(w->Text2->isVisible());
    w->Text2->insertPlainText("给'客户'回电"); // typed through the input method
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(last, 1), "给'客户'回电");
    dialogs.clear();
    w->Command1->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM 留言板 WHERE 工号 = '1012' AND 事由 = ? AND 开始时间 = '10:30'"
                    " AND 结束时间 = '11:30' AND 标志 = 1 AND 留言 = 0",
                    {"给'客户'回电"}),
              1);
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 6);
    // Today's summary follows the save.
    EXPECT_EQ(w->Label1_7->text(), "今天安排：共 4 项 其中有 2 项重要安排");

    // An existing memo changed through its content cell.
    w->clickListCell(1, 1);
    ASSERT_TRUE(w->Text2->isVisible());
    EXPECT_TRUE(w->Command2->isEnabled());
    w->Text2->setPlainText("部门例会改到十点");
    w->Command1->click();
    EXPECT_EQ(text("SELECT 事由 FROM 留言板 WHERE 工号 = '1012' AND 开始时间 = '09:00' AND 留言 = 0 AND 日期 >= ?", {today}),
              "部门例会改到十点");

    // An emptied hour is no time.
    w->clickListCell(1, 0);
    typeInto(w->Text1[0], "");
    w->Command1->click();
    EXPECT_EQ(dialogs.lastText(), "请输入时间");

    // Deleting asks first; No keeps the row.
    w->Label5_1->click();
    w->clickListCell(1, 0);
    dialogs.answers = {ui::vbNo};
    w->Command2->click();
    EXPECT_EQ(dialogs.lastText(), "确认要删除 部门例会改到十点 ?");
    EXPECT_EQ(count("SELECT COUNT(*) FROM 留言板 WHERE 工号 = '1012' AND 留言 = 0 AND 日期 >= ?", {today}), 5);
    dialogs.answers = {ui::vbYes};
    w->Command2->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM 留言板 WHERE 事由 = '部门例会改到十点'"), 0);
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 5);
    EXPECT_EQ(w->Label1_7->text(), "今天安排：共 3 项 其中有 1 项重要安排");
}

TEST_F(AttendanceScreenTest, ThePlannerCalendarChoosesDaysAndMonths)
{
    ASSERT_TRUE(session.login("1012"));
    auto *w = dynamic_cast<frm留言板 *>(session.open("留言板"));
    ASSERT_TRUE(w);
    // A header cell does nothing.
    const QString chosen = w->Label1_14Tag;
    w->Picture3_Click(3);
    EXPECT_EQ(w->Label1_14Tag, chosen);

    // Yesterday (or the last day of last month): read-only, no new-entry row.
    const QDate past = today.addDays(-1);
    if (past.month() != today.month())
        w->Image1_MouseUp(0);
    w->Picture3_Click(w->cellOfDay(past.day()));
    EXPECT_EQ(w->Label1_14Tag, attendance::gui::TagOfDate(past));
    EXPECT_EQ(w->Label3->text(), QString("%1 年 %2 月 %3 日").arg(past.year()).arg(past.month()).arg(past.day()));
    EXPECT_EQ(w->Calendar->cells[w->cellOfDay(past.day()) - 7].back, QColor(192, 192, 192));
    EXPECT_FALSE(w->Command1->isEnabled());
    w->Label5_1->click();
    for (int r = 1; r < w->MSFlexGrid1->Rows(); ++r)
        EXPECT_FALSE(w->MSFlexGrid1->TextMatrix(r, 2).isEmpty());
    w->clickListCell(1, 0);
    EXPECT_FALSE(w->Picture4->isVisible());

    // Months move across the year; a title day the new month lacks becomes
    // its last day.
    w->Label3Tag = "2023-12-31";
    w->Image1_MouseUp(1);
    EXPECT_EQ(w->Label3Tag, "2024-1-31");
    w->Image1_MouseUp(1);
    EXPECT_EQ(w->Label3Tag, "2024-2-29");
    EXPECT_EQ(w->Label3->text(), "2024 年 2 月 29 日");
    EXPECT_EQ(w->cellOfDay(29), 7 + 32);
    w->Image1_MouseUp(0);
    w->Image1_MouseUp(0);
    EXPECT_EQ(w->Label3Tag, "2023-12-29");
    // Navigation changes neither the chosen date nor the list.
    EXPECT_EQ(w->Label1_14Tag, attendance::gui::TagOfDate(past));
    // Back to today's month.
    w->Label4_Click();
    EXPECT_TRUE(w->Label3Tag.startsWith(QString("%1-%2-").arg(today.year()).arg(today.month())));
}

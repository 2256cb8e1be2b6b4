// The review as reviewers meet it: menu 工作日志阅处, the worklist of the day,
// the log with its history, the opinion and the decisions.
#include "worklog_screen_fixture.h"

#include "platform/flexgrid.h"
#include "platform/optionaldate.h"
#include "worklogs/ui/review_window.h"
#include "worklogs/worklog_routing.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using worklogs::gui::Frm经理日志;

namespace {

// Finds the ID of the log a writer filed on one day, so the tests can follow that log in the
// tables and the grid. The query has no ORDER BY, so it suits a writer with one log on that day.
qint64 logOf(const db::Db &d, const QString &writer, const QDate &day)
{
    // The range is half open, from the start of the day up to but not including the next day, so a
    // 日期 stored with a time of day still matches.
    return d.scalar("SELECT ID FROM office工作日志 WHERE 操作员工号 = ? AND 日期 >= ? AND 日期 < ?",
                    {writer, day, day.addDays(1)})
        .toLongLong();
}

} // namespace

// Takes one log through both of its steps: 1004 agrees at post P021, which opens step 2 at P002,
// then 1002 disagrees there and the log is closed. The second half depends on the rows the first
// half leaves.
TEST_F(WorkLogScreenTest, TheOperationsManagerAgreesAndTheDeputyDisagrees)
{
    const qint64 todays = logOf(d, "1022", today);
    // Set before the window opens and the row is clicked, because the sheet shows what is stored
    // at the time of loading.
    d.exec("UPDATE office工作日志 SET 天气 = '阴雨' WHERE ID = ?", {todays});
    ASSERT_TRUE(session.login("1004", "123456", "P021"));
    auto *w = dynamic_cast<Frm经理日志 *>(session.open("工作日志阅处"));
    ASSERT_TRUE(w);
    // Lets Qt handle the pending window events, so the maximized state is settled before it is
    // read.
    QApplication::processEvents();
    EXPECT_TRUE(session.mdi()->activeSubWindow()->isMaximized());
    EXPECT_EQ(w->windowTitle(), "工作日志阅处");
    EXPECT_TRUE(w->Option4_1->isChecked());
    // Rows() counts the heading row, so 2 means one log is listed and 1 means the list is empty.
    ASSERT_EQ(w->RenYuanGrid->Rows(), 2);
    EXPECT_EQ(w->RenYuanGrid->TextMatrix(1, 1), "翠湖苑服务中心 翠湖苑客服专员");
    EXPECT_EQ(w->RenYuanGrid->TextMatrix(1, 2), "唐明");
    // Column 3 carries the log's ID at width 0: hidden from the reviewer, still readable through
    // TextMatrix.
    EXPECT_EQ(w->RenYuanGrid->ColWidth(3), 0);
    EXPECT_EQ(w->selectedId(), "");

    w->clickRow(1);
    EXPECT_EQ(w->Text2->text(), "唐明");
    EXPECT_EQ(w->Text8->text(), "谢文");
    // The stored weather shows in its text and its boxes.
    EXPECT_EQ(w->Text6->text(), "阴雨");
    // One stored text can tick several boxes: 阴雨 ticks the second and the third.
    EXPECT_EQ((QList<bool>{w->Check1->isChecked(), w->Check2->isChecked(), w->Check3->isChecked(), w->Check4->isChecked()}),
              (QList<bool>{false, true, true, false}));
    EXPECT_TRUE(w->Text3->toPlainText().startsWith("小区东门道闸"));
    EXPECT_TRUE(w->Option1->isChecked());
    EXPECT_TRUE(w->Command1->isEnabled());

    w->Command7->click();
    ASSERT_TRUE(w->Picture7->isVisible());
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 2);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 2), "陈志强");
    w->Command27->click();

    // Opinions: blanks refused, the text stored trimmed and shown again.
    w->Text1->setPlainText("   ");
    w->Command6->click();
    EXPECT_EQ(dialogs.lastText(), "阅处意见不能为空，请填写！");
    EXPECT_EQ(dialogs.messages.last().title, "提醒");
    w->Text1->setPlainText("  道闸尽快修复 ");
    w->Command6->click();
    EXPECT_EQ(dialogs.lastText(), "保存阅处意见完成！");
    w->Text1->clear();
    // The box was emptied by hand just before, so the opinion seen after this click can only come
    // from the stored row.
    w->clickRow(1);
    EXPECT_EQ(w->Text1->toPlainText(), "道闸尽快修复");

    // Agree: the next step waits for 副总经理; the buttons go off.
    dialogs.clear();
    // The recorded messages were cleared first, since the earlier opinion messages would otherwise
    // fail the check that agreeing shows none.
    w->Command1->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_FALSE(w->Command1->isEnabled());
    EXPECT_FALSE(w->Command4->isEnabled());
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工作日志流转情况 WHERE 日志ID = ? AND 环节序号 = 2 AND 岗位代号 = 'P002'"
                    " AND 审批日期 IS NULL",
                    {todays}),
              1);
    // A second click does nothing more.
    w->Command1->setEnabled(true);
    // click() on a disabled button does nothing in Qt, so the button was enabled by hand to reach
    // the handler, which must itself refuse a step already decided.
    w->Command1->click();
    EXPECT_EQ(dialogs.lastText(), QString::fromUtf8(worklogs::StepDecidedText));
    // Step 1 and the one waiting step 2; a repeated agreement must not add a third row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工作日志流转情况 WHERE 日志ID = ?", {todays}), 2);

    // 已审阅 lists it; yesterday's decided log is listed under yesterday.
    w->Option4_0->click();
    ASSERT_EQ(w->RenYuanGrid->Rows(), 2);
    w->clickRow(1);
    EXPECT_FALSE(w->Command1->isEnabled());
    w->MonthView1->setSelectedDate(today.addDays(-1));
    w->阅处日志列表(today.addDays(-1));
    EXPECT_EQ(w->RenYuanGrid->Rows(), 2);

    // An empty list: a click clears the sheet and keeps the opinion.
    w->MonthView1->setSelectedDate(today.addDays(-20));
    w->阅处日志列表(today.addDays(-20));
    EXPECT_EQ(w->RenYuanGrid->Rows(), 1);
    w->Text1->setPlainText("留着");
    // Row 0 is the heading, the only row left in an empty list.
    w->clickRow(0);
    EXPECT_EQ(w->Text2->text(), "");
    EXPECT_EQ(w->Text3->toPlainText(), "");
    EXPECT_EQ(w->Text1->toPlainText(), "留着");
    // The decided log had switched this button off. With no log chosen it is on again, so the two
    // clicks below do reach their handlers, which must stay silent.
    EXPECT_TRUE(w->Command1->isEnabled());
    dialogs.clear();
    w->Command1->click();
    w->Command6->click();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    session.end();

    // The deputy general manager disagrees with a blank opinion: 不同意, not passed.
    ASSERT_TRUE(session.login("1002"));
    auto *deputy = dynamic_cast<Frm经理日志 *>(session.open("工作日志阅处"));
    ASSERT_TRUE(deputy);
    // The log reaches this worklist through the step 2 row that the agreement added.
    ASSERT_EQ(deputy->RenYuanGrid->Rows(), 2);
    deputy->clickRow(1);
    // The opinion saved at step 1 is not carried over: the box shows the reviewer's own step.
    EXPECT_EQ(deputy->Text1->toPlainText(), "");
    deputy->Text1->setPlainText("  ");
    // Deciding accepts a blank opinion, unlike the save button, and the decision's own wording is
    // stored in its place.
    deputy->Command4->click();
    EXPECT_EQ(text("SELECT 审批内容 FROM 工作日志流转情况 WHERE 日志ID = ? AND 环节序号 = 2", {todays}), "不同意");
    EXPECT_EQ(text("SELECT 审批人 FROM 工作日志流转情况 WHERE 日志ID = ? AND 环节序号 = 2", {todays}), "孙丽华");
    EXPECT_EQ(count("SELECT COUNT(*) FROM office工作日志 WHERE ID = ? AND 通过 = 0 AND 流转结束日期 IS NOT NULL", {todays}), 1);
    deputy->Command7->click();
    EXPECT_EQ(deputy->MSFlexGrid1->TextMatrix(1, 5), "同意");
    EXPECT_EQ(deputy->MSFlexGrid1->TextMatrix(1, 4), "道闸尽快修复");
    EXPECT_EQ(deputy->MSFlexGrid1->TextMatrix(2, 5), "不同意");
}

// Covers two reviewers deciding at nearly the same time: the window holds a log that is still open
// when loaded, and the other post's decision closes it before the button is clicked.
TEST_F(WorkLogScreenTest, SingleStageReviewersDecideTheClerksLog)
{
    const qint64 id = logOf(d, "1012", today.addDays(-1));
    ASSERT_TRUE(session.login("1005"));
    auto *w = dynamic_cast<Frm经理日志 *>(session.open("工作日志阅处"));
    ASSERT_TRUE(w);
    w->MonthView1->setSelectedDate(today.addDays(-1));
    w->阅处日志列表(today.addDays(-1));
    ASSERT_EQ(w->RenYuanGrid->Rows(), 2);
    // Confirms by the hidden ID that the row is the very log decided below through the second
    // connection.
    EXPECT_EQ(w->RenYuanGrid->TextMatrix(1, 3), QString::number(id));
    w->clickRow(1);
    EXPECT_EQ(w->Text2->text(), "李晓梅");
    EXPECT_EQ(w->Text8->text(), "赵鹏");
    // Decided on another workstation meanwhile: the window says so.
    ASSERT_TRUE(worklogs::Decide(tdb.openSecond(), id, worklogs::Reviewer{"刘芳", "1002", "P005"}, true, "别处",
                                 QDateTime(today, QTime(9, 0)))
                    .done);
    w->Text1->setPlainText("这里");
    w->Command4->click();
    EXPECT_EQ(dialogs.lastText(), QString::fromUtf8(worklogs::StepDecidedText));
    EXPECT_FALSE(w->Command4->isEnabled());
    // Both posts agreed: passed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM office工作日志 WHERE ID = ? AND 通过 = 1", {id}), 1);
}

TEST_F(WorkLogScreenTest, TheWorklistNumbersItsRowsInLogOrderWithTheirIdsHidden)
{
    // The clerk's log of today gets two steps at 物业运营部经理's post: it is
    // listed once per step, before the later log.
    const qint64 clerks = logOf(d, "1012", today);
    const qint64 todays = logOf(d, "1022", today);
    // The expected rows below put the clerk's log first, which holds only while its ID is the
    // smaller one.
    ASSERT_LT(clerks, todays);
    for (int i = 0; i < 2; ++i)
        d.exec("INSERT INTO 工作日志流转情况 (日志ID, 环节序号, 部门代号, 岗位代号) VALUES (?, 1, '1008', 'P021')", {clerks});
    ASSERT_TRUE(session.login("1004", "123456", "P021"));
    auto *w = dynamic_cast<Frm经理日志 *>(session.open("工作日志阅处"));
    ASSERT_TRUE(w);
    struct Expected { const char *serial, *deptPost, *writer; qint64 id; } rows[] = {
        {"1", "行政人事部 行政专员", "李晓梅", clerks},
        {"2", "行政人事部 行政专员", "李晓梅", clerks},
        {"3", "翠湖苑服务中心 翠湖苑客服专员", "唐明", todays},
    };
    // An ASSERT inside a lambda leaves only the lambda, so a wrong row count skips the cell checks
    // while the test itself goes on.
    auto check = [&] {
        ASSERT_EQ(w->RenYuanGrid->Rows(), 4);
        for (int r = 1; r <= 3; ++r) {
            // Grid row 1 matches array element 0, because the heading takes grid row 0.
            const Expected &e = rows[r - 1];
            EXPECT_EQ(w->RenYuanGrid->TextMatrix(r, 0), e.serial) << r;
            EXPECT_EQ(w->RenYuanGrid->TextMatrix(r, 1), e.deptPost) << r;
            EXPECT_EQ(w->RenYuanGrid->TextMatrix(r, 2), e.writer) << r;
            EXPECT_EQ(w->RenYuanGrid->TextMatrix(r, 3), QString::number(e.id)) << r;
        }
        EXPECT_EQ(w->RenYuanGrid->ColWidth(3), 0);
        EXPECT_EQ(w->selectedId(), "");
    };
    check();
    // Another day and back: each list holds its own day's rows only.
    w->阅处日志列表(today.addDays(-20));
    EXPECT_EQ(w->RenYuanGrid->Rows(), 1);
    w->阅处日志列表(today);
    // Coming back must give 4 rows again; a reload that appended to the old rows would show more.
    check();
    w->clickRow(3);
    EXPECT_EQ(w->Text2->text(), "唐明");
}

// A log without a re-check date shows the box blank, whichever log was shown
// before it; a stored date shows as stored.
TEST_F(WorkLogScreenTest, TheRecheckDateShowsTheClickedLogsOwnOrNone)
{
    const qint64 clerks = logOf(d, "1012", today);
    const qint64 todays = logOf(d, "1022", today);
    // One step only, so the clerk's log takes a single row and the grid has 3 with its heading.
    d.exec("INSERT INTO 工作日志流转情况 (日志ID, 环节序号, 部门代号, 岗位代号) VALUES (?, 1, '1008', 'P021')", {clerks});
    const QDate stored = today.addDays(-3);
    d.exec("UPDATE office工作日志 SET 复查时间 = NULL WHERE ID = ?", {clerks});
    d.exec("UPDATE office工作日志 SET 复查时间 = ? WHERE ID = ?", {QDateTime(stored, QTime(0, 0)), todays});
    ASSERT_TRUE(session.login("1004", "123456", "P021"));
    auto *w = dynamic_cast<Frm经理日志 *>(session.open("工作日志阅处"));
    ASSERT_TRUE(w);
    ASSERT_EQ(w->RenYuanGrid->Rows(), 3);
    // The clicks below go by row number, so the test stops here if the logs are not in this order.
    ASSERT_EQ(w->RenYuanGrid->TextMatrix(1, 3), QString::number(clerks));
    ASSERT_EQ(w->RenYuanGrid->TextMatrix(2, 3), QString::number(todays));
    const QString shown = stored.toString(QStringLiteral("yyyy年MM月dd日"));
    // The order alternates on purpose: row 1 after row 2 shows a date left behind from the
    // previous log, and row 2 after row 1 shows a box stuck on blank. A blank box has a null date
    // and a single space as its text.
    struct Click { int row; QDate date; QString text; } clicks[] = {
        {2, stored, shown}, {1, {}, QStringLiteral(" ")}, {2, stored, shown}, {1, {}, QStringLiteral(" ")},
    };
    for (const Click &c : clicks) {
        w->clickRow(c.row);
        // The date held and the text displayed are checked separately, since one could be reset
        // without the other.
        EXPECT_EQ(w->DTPicker2->chosenDate(), c.date) << c.row;
        EXPECT_EQ(w->DTPicker2->text(), c.text) << c.row;
    }
}

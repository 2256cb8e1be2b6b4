// The writer as a user meets it: menu 工作日志, the list of the period, the
// sheet, save, submit and the routing panel.
#include "worklog_screen_fixture.h"

#include "platform/flexgrid.h"
#include "worklogs/ui/writer_window.h"
#include "worklogs/worklog_records.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimeEdit>

using worklogs::gui::Frm小区经理日志;

namespace {

QString iso(const QDate &d) { return d.toString(Qt::ISODate); }

} // namespace

TEST_F(WorkLogScreenTest, AClerkWritesSavesAndSubmitsTodaysLog)
{
    ASSERT_TRUE(session.login("1012"));
    auto *w = dynamic_cast<Frm小区经理日志 *>(session.open("工作日志"));
    ASSERT_TRUE(w);
    QApplication::processEvents();
    EXPECT_TRUE(session.mdi()->isAncestorOf(w));
    EXPECT_TRUE(session.mdi()->activeSubWindow()->isMaximized());
    EXPECT_EQ(w->windowTitle(), "工作日志");
    EXPECT_EQ(w->Combo3->currentText(), "本周");
    EXPECT_EQ(w->listedDays(), QStringList({iso(today.addDays(-5)), iso(today.addDays(-3)), iso(today.addDays(-1)),
                                              iso(today)}));
    EXPECT_EQ(w->Text1->text(), "李晓梅");
    EXPECT_TRUE(w->Combo2->findText("1013 赵鹏") >= 0);

    // Today's log, saved but not submitted, is selected and shown at once.
    ASSERT_TRUE(w->List1->currentIndex().isValid());
    EXPECT_EQ(w->List1->currentIndex().data().toString(), iso(today));
    EXPECT_EQ(w->Label1->text(), iso(today));
    ASSERT_TRUE(w->clickDay(today));
    EXPECT_EQ(w->Label1->text(), iso(today));
    EXPECT_EQ(w->Text6->text(), "晴");
    EXPECT_TRUE(w->Check1->isChecked());
    EXPECT_FALSE(w->Check2->isChecked());
    EXPECT_TRUE(w->Option1->isChecked());
    EXPECT_EQ(w->ChosenTimeOfDay, "上午");
    EXPECT_EQ(w->Combo2->currentText(), "1013 赵鹏");
    EXPECT_EQ(w->Command1->text(), "提交");
    EXPECT_TRUE(w->Command3->isEnabled());

    // The user ticks 阴, picks 下午, types and saves.
    QTest::mouseClick(w->Check2, Qt::LeftButton);
    EXPECT_EQ(w->Text6->text(), "晴阴");
    // 晴 is ticked already: a click takes it off, a second puts it back.
    QTest::mouseClick(w->Check1, Qt::LeftButton);
    EXPECT_EQ(w->Text6->text(), "阴");
    QTest::mouseClick(w->Check1, Qt::LeftButton);
    EXPECT_EQ(w->Text6->text(), "阴晴");
    QTest::mouseClick(w->Option2, Qt::LeftButton);
    EXPECT_EQ(w->ChosenTimeOfDay, "下午");
    w->Text3->setPlainText("会议室投影仪已修复\n复查正常");
    w->Combo2->setCurrentIndex(-1);
    dialogs.clear();
    w->Command3->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.lastText(), "工作日志已经保存！");
    EXPECT_EQ(dialogs.messages.last().title, "提示");
    const auto saved = worklogs::FindLog(d, "1012", today);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->sheet.weather, "阴晴");
    EXPECT_EQ(saved->sheet.timeOfDay, "下午");
    EXPECT_EQ(saved->sheet.findings, "会议室投影仪已修复\n复查正常");
    EXPECT_TRUE(saved->sheet.rechecker.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM office工作日志 WHERE 操作员工号 = '1012'"), 4);

    // Submitted into the single-stage path of 职能部门: both posts at once.
    dialogs.clear();
    w->Command1->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(w->Command1->text(), "流转信息");
    EXPECT_FALSE(w->Command3->isEnabled());
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工作日志流转情况 WHERE 日志ID = ? AND 环节序号 = 0 AND 审批日期 IS NULL",
                    {saved->id}),
              2);
    EXPECT_FALSE(w->Picture1->isVisible());
    w->Command1->click();
    ASSERT_TRUE(w->Picture1->isVisible());
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 3);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(0, 5), "是否同意");
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 1), "行政人事部 行政人事部经理");
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 2), "刘芳");
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 2), "吴敏");
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 3), "");
    QTest::mouseClick(w->Command27, Qt::LeftButton);
    EXPECT_FALSE(w->Picture1->isVisible());

    // Yesterday's log is under review: decided steps with their outcome.
    // Clicked in the list as a user does.
    const int row = w->listedDays().indexOf(iso(today.addDays(-1)));
    ASSERT_GE(row, 0);
    const QRect entry = w->List1->visualRect(w->List1->model()->index(row, 0));
    QTest::mouseClick(w->List1->viewport(), Qt::LeftButton, {}, entry.center());
    EXPECT_EQ(w->Label1->text(), iso(today.addDays(-1)));
    EXPECT_FALSE(w->Command3->isEnabled());
    w->Command1->click();
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 5), "同意");
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 4), "已阅，按时补齐。");

    // 全部 lists every log; activating the window brings back 本周.
    w->choosePeriod("全部");
    EXPECT_EQ(w->listedDays().size(), 4);
    QMdiSubWindow *other = session.mdi()->addSubWindow(new QWidget);
    other->show();
    session.mdi()->setActiveSubWindow(other);
    w->choosePeriod("本年");
    session.mdi()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
    QApplication::processEvents();
    EXPECT_EQ(w->Combo3->currentText(), "本周");
}

TEST_F(WorkLogScreenTest, ARepeatedSaveStaysOnTheLogTheSheetShows)
{
    d.exec("INSERT INTO office工作日志 (日期, 操作员工号, 自查情况, 部门, 岗位) VALUES (?, '1012', '旧日志', '1002', 'P006')",
           {today.addDays(-2)});
    ASSERT_TRUE(session.login("1012"));
    auto *w = dynamic_cast<Frm小区经理日志 *>(session.open("工作日志"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->clickDay(today.addDays(-2)));
    EXPECT_EQ(w->Text3->toPlainText(), "旧日志");
    EXPECT_FALSE(w->Option1->isChecked() || w->Option2->isChecked() || w->Option3->isChecked());
    EXPECT_EQ(w->Combo2->currentIndex(), -1);
    w->Text3->setPlainText("第一次");
    w->Command3->click();
    w->Text3->setPlainText("第二次");
    w->Command3->click();
    EXPECT_EQ(worklogs::FindLog(d, "1012", today.addDays(-2))->sheet.findings, "第二次");
    EXPECT_NE(worklogs::FindLog(d, "1012", today)->sheet.findings, "第二次");
    // NULLs stay NULL.
    EXPECT_TRUE(d.scalar("SELECT 自查时间 FROM office工作日志 WHERE 自查情况 = '第二次'").isNull());
    EXPECT_TRUE(d.scalar("SELECT 复查人 FROM office工作日志 WHERE 自查情况 = '第二次'").isNull());

    // A log submitted elsewhere while shown is not changed by a save.
    d.exec("UPDATE office工作日志 SET 提交日期 = ? WHERE 自查情况 = '第二次'", {today});
    w->Text3->setPlainText("第三次");
    dialogs.clear();
    w->Command3->click();
    EXPECT_EQ(dialogs.lastText(), QString::fromUtf8(worklogs::LogSubmittedText));
    EXPECT_EQ(worklogs::FindLog(d, "1012", today.addDays(-2))->sheet.findings, "第二次");
}

TEST_F(WorkLogScreenTest, AServiceCentreClerkSubmitsIntoTheMultiStagePath)
{
    forgetLogsOf("1022");
    ASSERT_TRUE(session.login("1022"));
    auto *w = dynamic_cast<Frm小区经理日志 *>(session.open("工作日志"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->listedDays().size(), 0);
    // Nothing shown yet: no submission.
    w->Command1->click();
    EXPECT_EQ(dialogs.lastText(), " 请选择要提交的日志文件");
    w->Text3->setPlainText("巡查正常");
    w->Command3->click();
    EXPECT_EQ(w->listedDays(), QStringList({iso(today)}));
    ASSERT_TRUE(w->clickDay(today));
    dialogs.clear();
    w->Command1->click();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    const auto steps = d.query("SELECT 环节序号, 部门代号, 岗位代号 FROM 工作日志流转情况 S JOIN office工作日志 L ON L.ID = S.日志ID"
                               " WHERE L.操作员工号 = '1022'");
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(steps[0].toInt("环节序号"), 1);
    EXPECT_EQ(steps[0].str("岗位代号"), "P021");

    // A department without category can neither submit nor open the panel.
    d.exec("UPDATE 职能部门new SET 职能部门类别代号 = NULL WHERE 职能部门编号 = '100801'");
    dialogs.clear();
    w->Command1->click();
    EXPECT_EQ(dialogs.lastText(), "您所在的部门尚未设置部门类别，请核对！");
    EXPECT_FALSE(w->Picture1->isVisible());
}

TEST_F(WorkLogScreenTest, ADatabaseFailureIsReportedAndTheWriterStaysUsable)
{
    ASSERT_TRUE(session.login("1012"));
    auto *w = dynamic_cast<Frm小区经理日志 *>(session.open("工作日志"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->clickDay(today));
    d.exec("ALTER TABLE office工作日志 RENAME TO office工作日志_暂停");
    dialogs.clear();
    w->Text3->setPlainText("断线时保存");
    w->Command3->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_NE(dialogs.lastText(), "工作日志已经保存！");
    EXPECT_FALSE(dialogs.lastText().isEmpty());
    d.exec("ALTER TABLE office工作日志_暂停 RENAME TO office工作日志");
    // Back again, the same window saves.
    dialogs.clear();
    w->Command3->click();
    EXPECT_EQ(dialogs.lastText(), "工作日志已经保存！");
    EXPECT_EQ(worklogs::FindLog(d, "1012", today)->sheet.findings, "断线时保存");
}

// The status bar names the user's department and post beside the server's
// date; the writer's boxes carry the program's title, as every box does.
TEST_F(WorkLogScreenTest, TheWriterNamesTheUsersPlaceAndTitlesItsBoxesAsTheProgram)
{
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("Tavrin");
    // A clerk with no log yet: the sheet is blank and 提交 has nothing to send.
    forgetLogsOf("1012");
    ASSERT_TRUE(session.login("1012"));
    auto *w = dynamic_cast<Frm小区经理日志 *>(session.open("工作日志"));
    ASSERT_TRUE(w);
    QStringList panels;
    for (QLabel *l : w->StatusBar1->findChildren<QLabel *>())
        panels << l->text();
    ASSERT_EQ(panels.size(), 5) << panels.join('|').toStdString();
    EXPECT_EQ(panels.mid(0, 4), QStringList({"部门", "行政人事部", "岗位", "行政专员"}));
    EXPECT_TRUE(panels[4].startsWith(today.toString("yyyy-MM-dd") + ' ')) << panels[4].toStdString();

    w->Command1->click();
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.lastText(), " 请选择要提交的日志文件");
    EXPECT_EQ(dialogs.messages.last().title, "Tavrin");
    QCoreApplication::setApplicationName(name);
}

// The demo clerk opens the writer and saves at once: the sheet is today's log,
// so the save writes back what it holds and nothing is lost.
TEST_F(WorkLogScreenTest, TheWriterOpensOnTodaysLogAndASaveKeepsIt)
{
    const auto before = worklogs::FindLog(d, "1012", today);
    ASSERT_TRUE(before);
    ASSERT_FALSE(before->sheet.temperature.isEmpty());
    ASSERT_FALSE(before->sheet.rectification.isEmpty());
    ASSERT_FALSE(before->sheet.rechecker.isEmpty());
    ASSERT_TRUE(session.login("1012"));
    auto *w = dynamic_cast<Frm小区经理日志 *>(session.open("工作日志"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Text7->text(), before->sheet.temperature);
    EXPECT_EQ(w->Text4->toPlainText(), before->sheet.rectification);
    dialogs.clear();
    w->Command3->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"工作日志已经保存！"});
    const auto after = worklogs::FindLog(d, "1012", today);
    EXPECT_EQ(after->sheet.weather, before->sheet.weather);
    EXPECT_EQ(after->sheet.temperature, before->sheet.temperature);
    EXPECT_EQ(after->sheet.findings, before->sheet.findings);
    EXPECT_EQ(after->sheet.rectification, before->sheet.rectification);
    EXPECT_EQ(after->sheet.rechecker, before->sheet.rechecker);
}

// A blank sheet whose save would land on a log another workstation stored
// meanwhile asks first: No writes nothing, Yes replaces it.
TEST_F(WorkLogScreenTest, ASaveOverAStoredLogTheSheetDoesNotShowAsksFirst)
{
    forgetLogsOf("1022");
    ASSERT_TRUE(session.login("1022"));
    auto *w = dynamic_cast<Frm小区经理日志 *>(session.open("工作日志"));
    ASSERT_TRUE(w);
    ASSERT_EQ(w->listedDays().size(), 0);
    // The other workstation saves today's log.
    worklogs::LogSheet other;
    other.temperature = "18℃";
    other.rectification = "已整改";
    ASSERT_TRUE(worklogs::SaveLog(d, worklogs::Writer{"1022", "100801", "P024"}, QDate(), other,
                                  QDateTime(today, QTime(8, 0)))
                    .done);

    w->Text3->setPlainText("空白表上写的");
    dialogs.clear();
    dialogs.answers << ui::vbNo;
    w->Command3->click();
    EXPECT_EQ(dialogs.texts(), QStringList{worklogs::ReplaceOtherLogQuestion(today)});
    auto stored = worklogs::FindLog(d, "1022", today);
    EXPECT_EQ(stored->sheet.temperature, "18℃");
    EXPECT_EQ(stored->sheet.rectification, "已整改");
    EXPECT_TRUE(stored->sheet.findings.isEmpty());

    dialogs.clear();
    dialogs.answers << ui::vbYes;
    w->Command3->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{worklogs::ReplaceOtherLogQuestion(today), "工作日志已经保存！"}));
    stored = worklogs::FindLog(d, "1022", today);
    EXPECT_EQ(stored->sheet.findings, "空白表上写的");
    EXPECT_EQ(count("SELECT COUNT(*) FROM office工作日志 WHERE 操作员工号 = '1022'"), 1);
    // Now the sheet is that log: a further save asks nothing.
    dialogs.clear();
    w->Command3->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"工作日志已经保存！"});

    // Submitted elsewhere, the log is not changed by 存盘, and nothing is asked.
    d.exec("UPDATE office工作日志 SET 提交日期 = ? WHERE 操作员工号 = '1022'", {today});
    w->Text3->setPlainText("提交后");
    dialogs.clear();
    w->Command3->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(worklogs::LogSubmittedText)});
    EXPECT_EQ(worklogs::FindLog(d, "1022", today)->sheet.findings, "空白表上写的");
}

// A writer whose log of today is submitted opens on it with 存盘 disabled.
TEST_F(WorkLogScreenTest, ASubmittedLogOfTodayIsShownAndCannotBeSaved)
{
    const auto before = worklogs::FindLog(d, "1022", today);
    ASSERT_TRUE(before && before->isSubmitted());
    ASSERT_TRUE(session.login("1022"));
    auto *w = dynamic_cast<Frm小区经理日志 *>(session.open("工作日志"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Label1->text(), iso(today));
    EXPECT_EQ(w->Text3->toPlainText(), before->sheet.findings);
    EXPECT_FALSE(w->Command3->isEnabled());
    EXPECT_EQ(w->Command1->text(), "流转信息");
}

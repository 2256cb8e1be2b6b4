// The windows of the sign-report, contract, approval, work-log, attendance
// and evaluation screens that read when they open, opened as a user opens
// them while the database is out of reach, then the database given back:
// one box, the window closed (or, made to open anyway, open saying what it
// could not read, refusing its saves in words and reading again on 刷新 or
// its activation), and no table changed.
//
// The dialogs a window runs over itself (the scorers' weights, the
// standards, a contract's payment plan) are pressed while they are up, the
// database back: a dialog that read nothing must write nothing, neither the
// weights 0/0/0/0/0 over 40/20/15/10/15 nor a standard numbered 1 beside the
// stored 1.
#include "lost_connection_fixture.h"

#include "grid_rows.h"

#include "app/areascreens.h"
#include "contracts/payments/ui/payment_window.h"
#include "contracts/payments/ui/plan_setting_window.h"
#include "contracts/ui/attachment_window.h"
#include "contracts/ui/countersign_window.h"
#include "contracts/ui/path_window.h"
#include "contracts/ui/plan_window.h"
#include "contracts/ui/viewer_window.h"
#include "evaluation/objective/ui/settings_window.h"
#include "evaluation/rounds/ui/organiser_window.h"
#include "evaluation/rounds/ui/scoring_window.h"
#include "evaluation/scorers/ui/scorer_window.h"
#include "evaluation/ui/bands_window.h"
#include "evaluation/ui/header_editor.h"
#include "evaluation/ui/scheme_hub.h"
#include "evaluation/ui/standards_window.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "signreports/drafting/ui/adjustment_window.h"
#include "signreports/drafting/ui/namechange_window.h"
#include "signreports/drafting/ui/reduction_window.h"
#include "signreports/parking/ui/parking_window.h"
#include "worklogs/ui/relations_window.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using testsupport::Lost;
using testsupport::LostDatabase;

// Two tables drive the tests. The rows of windows() go through the base class's runOutOfReach(),
// those of dialogRows() through runDialog() below, because a modal dialog can only be pressed from
// inside the call that runs it.
class AreaWindowsOutOfReach : public testsupport::LostConnectionWindowTest {
protected:
    void registerScreens() override { app::RegisterAreaScreens(); }

    // A window whose screen name the registry gave it.
    static std::function<bool(const QWidget *)> named(const char *screen)
    {
        // The lambda keeps the pointer, not a copy of the text, so the name has to outlive it; the
        // string literals in the tables do.
        return [screen](const QWidget *w) { return w->objectName() == QString::fromUtf8(screen); };
    }

    // A button pressed as a user presses it.
    template <class W>
    static Press press(const char *what, QPushButton *W::*button)
    {
        // The cast is not checked at run time: a row's presses must name the same class as the
        // test that recognises its window. The label is kept as a pointer too and has to be a
        // literal or live as long.
        return {what, [button](QWidget *w) { QTest::mouseClick(static_cast<W *>(w)->*button, Qt::LeftButton); }};
    }

    // A modal dialog another window runs over itself: its opener reached
    // within reach, the dialog opened out of reach, and its saves pressed
    // while it is up, once the database is back.
    struct Dialog {
        const char *name;
        // The job number the row logs in with; its rights decide which menus and buttons the row
        // can use.
        const char *job;
        const char *post;
        // Runs while the database still answers and brings the opener to the state from which the
        // dialog can be opened. May be empty.
        std::function<void()> reach;
        // Runs once the database is out of reach, and returns only when the dialog has been dealt
        // with.
        std::function<void()> open;
        // Tells the row's dialog from any other that comes up meanwhile; the others are dismissed
        // at once.
        std::function<bool(const QWidget *)> is;
        // Pressed in this order after the database is back. Empty for a dialog that has nothing to
        // save.
        QList<Press> saves;
    };

    void runDialog(const Dialog &row)
    {
        ASSERT_TRUE(session.login(QString::fromUtf8(row.job), QStringLiteral("123456"), QString::fromUtf8(row.post)));
        if (row.reach)
            row.reach();
        QApplication::processEvents();
        // Taken after the way to the opener, so that whatever logging in and opening it wrote does
        // not count as a change made by the dialog.
        const QMap<QString, QByteArray> before = testsupport::TableFingerprint(d);
        dialogs.clear();
        // From here on the database is out of reach, until restore() is called inside the hook.
        LostDatabase gone(tdb, Lost::Unreachable);
        bool ran = false;
        bool stayedUp = false;
        QStringList said;
        // Called with each dialog the program runs, and its result stands for the dialog's. It
        // refers to local variables of this function, which is why it is taken away again as soon
        // as the opener has returned.
        dialogs.onExec = [&](QDialog *dlg) {
            if (!row.is(dlg))
                return int(QDialog::Rejected);
            ran = true;
            dlg->show();
            // Two rounds, because handling the first events may queue others, such as a close
            // posted by the dialog itself.
            QApplication::processEvents();
            QApplication::processEvents();
            // Copied before the saves are pressed, as they may add messages of their own and the
            // check below is about what was said on opening.
            said = dialogs.texts();
            // Either being hidden or being disabled counts as no longer up.
            stayedUp = dlg->isVisible() && dlg->isEnabled();
            // The database has to be back before the presses. While it is out of reach no save
            // could write anyway, and the test would pass without showing that the dialog refuses.
            gone.restore();
            // The presses are made whether or not the dialog has closed itself, so a save handler
            // that still answers afterwards would be caught too.
            for (const Press &p : row.saves) {
                SCOPED_TRACE(p.what);
                p.press(dlg);
                QApplication::processEvents();
            }
            return int(QDialog::Rejected);
        };
        row.open();
        QApplication::processEvents();
        dialogs.onExec = nullptr;
        // Needed again for the case where the dialog never ran: the hook then restored nothing,
        // and the fingerprint below has to read the tables.
        gone.restore();
        // Checked apart from the message, so that a row whose opener never reached the dialog is
        // told from a dialog that opened and said the wrong thing.
        EXPECT_TRUE(ran) << "the dialog was run";
        // The whole list is compared: a second box, or the sentence with anything added to it,
        // fails as surely as silence.
        EXPECT_EQ(said, QStringList{db::ConnectionLostText()}) << "one box, the sentence alone";
        EXPECT_FALSE(stayedUp) << "the dialog closes";
        EXPECT_EQ(testsupport::ChangedTables(before, testsupport::TableFingerprint(d)), QStringList()) << "a table changed";
        // A transaction left open would hold its changes back from the comparison above and be
        // carried into the next row.
        EXPECT_FALSE(db::main().inTransaction());
    }

    // The desk the login opens (at the main window's first activation) is
    // opened within reach and closed, so that what is said and written out
    // of reach is the table's window's own.
    void closeDesk()
    {
        // The desk appears on an activation event, so the events are handled first; closing before
        // that would find nothing, and the desk would open later in the middle of the row.
        QApplication::processEvents();
        QApplication::processEvents();
        session.mdi()->closeAllSubWindows();
        QApplication::processEvents();
    }
    std::function<void()> afterDesk(std::function<void()> reach)
    {
        // Both the fixture and the row's own step are captured, the step by copy, so the result
        // can replace the function it was made from. The desk is closed first:
        // closeAllSubWindows() after the step would also close the window the step had just
        // opened.
        return [this, reach] {
            closeDesk();
            if (reach)
                reach();
        };
    }

    QList<OutOfReach> windows();
    QList<Dialog> dialogRows();
};

QList<AreaWindowsOutOfReach::OutOfReach> AreaWindowsOutOfReach::windows()
{
    using evaluation::gui::Frm考评体系设置;
    using evaluation::rounds::gui::frm考评数据输入;
    using signreports::gui::frmQVT减免签报;
    using signreports::gui::frm业户更名签报;
    using signreports::gui::frm停车费优惠签报审批;
    // In each row the login comes first, then the fifth value leads to the opener within reach,
    // the sixth opens the window out of reach and the seventh recognises it. The flag after that
    // tells whether the window opens anyway. Where it is false, the presses and checks that follow
    // are empty, since the window closes and nothing is left to press. Where it is true, they hold
    // the saves to refuse, the way to read again and what must be seen then.
    return {
        // Menu screens that close when they could not read.
        {"工作日志", "1012", "", {}, {}, fromMenu("工作日志"), named("Frm小区经理日志"), false, {}, {}, {}},
        {"工作日志阅处", "1003", "", {}, {}, fromMenu("工作日志阅处"), named("Frm经理日志"), false, {}, {}, {}},
        {"留言板", "1012", "", {}, {}, fromMenu("留言板"), named("frm留言板"), false, {}, {}, {}},
        {"员工考勤情况查看", "1003", "", {}, {}, fromMenu("员工考勤情况查看"), named("frm员工考勤情况"), false, {}, {}, {}},
        {"员工排班及出勤情况", "1003", "", {}, {}, fromMenu("员工排班及出勤情况"), named("frm员工排班及出勤情况"), false, {}, {}, {}},
        {"合同会签", "1004", "", {}, {}, fromMenu("合同会签"), named("Frm合同会签"), false, {}, {}, {}},
        {"签报审批", "1021", "", {}, {}, fromMenu("签报审批"), named("frmQVT签报审批"), false, {}, {}, {}},
        {"工资单审批", "1016", "P009", {}, {}, fromMenu("工资单审批"), named("frm工资单审批"), false, {}, {}, {}},
        {"工程立项审批", "1003", "", {}, {}, fromMenu("工程立项审批"), named("frm工程立项审批"), false, {}, {}, {}},
        {"被考评者小结输入", "1003", "", {}, {}, fromMenu("被考评者小结输入"), named("frm考评小结输入"), false, {}, {}, {}},
        {"考评结果排序", "1001", "", {}, {}, fromMenu("考评结果排序"), named("frm考评结果排序"), false, {}, {}, {}},
        {"考评平均分统计", "1001", "", {}, {}, fromMenu("考评平均分统计"), named("frm考评平均分统计"), false, {}, {}, {}},
        {"客观数据采集", "1003", "", {}, {}, fromMenu("客观数据采集"), named("frm客观数据采集"), false, {}, {}, {}},
        // A screen no menu opens.
        {"工作日志查看关系设置", "1003", "", {}, {},
         [this] { session.openByName(worklogs::gui::RelationsScreen); }, named("Frm工作日志查看关系设置"), false, {}, {}, {}},
        {"产权变更签报", "1021", "", {}, {}, [this] { session.openByName(QStringLiteral("frmQVT产权变更签报")); },
         named("frmQVT产权变更签报"), false, {}, {}, {}},
        {"房屋性质变更签报", "1021", "", {}, {}, [this] { session.openByName(QStringLiteral("frmQVT房屋性质变更签报")); },
         named("frmQVT房屋性质变更签报"), false, {}, {}, {}},
        {"签报信息汇总", "1021", "", {}, {}, [this] { session.openByName(QStringLiteral("frmQVT签报信息汇总")); },
         named("frmQVT签报信息汇总"), false, {}, {}, {}},
        {"考核统计", "1021", "", {}, {}, [this] { session.openByName(QStringLiteral("frm考核统计")); },
         named("frm考核统计"), false, {}, {}, {}},
        // Windows another window opens.
        {"合同付款处理", "1004", "", {}, {},
         [] {
             // Opened through the registry with the contract number as its parameter, so no opener
             // has to be brought up and read from first.
             platform::ShowRegisteredWindow(contracts::payments::gui::PaymentWindowName,
                                            {{QStringLiteral("合同编号"), QStringLiteral("HT-2025-001")}});
         },
         kind<contracts::payments::gui::frm合同付款处理>(), false, {}, {}, {}},
        {"合同附件处理", "1004", "", {}, {},
         [] {
             // This window takes the contract's name as well as its number, so both are passed.
             platform::ShowRegisteredWindow(contracts::gui::AttachmentWindowName,
                                            {{QStringLiteral("合同编号"), QStringLiteral("HT-2025-001")},
                                             {QStringLiteral("合同名称"), QStringLiteral("电梯维保合同")}});
         },
         kind<contracts::gui::frm合同附件处理>(), false, {}, {}, {}},
        {"合同流转路径修改", "1004", "", {}, {},
         [] {
             platform::ShowRegisteredWindow(contracts::gui::PathWindowName,
                                            {{QStringLiteral("合同编号"), QStringLiteral("HT-2025-001")}});
         },
         kind<contracts::gui::frm合同流转路径修改>(), false, {}, {}, {}},
        {"组织考评 → 考评结果察看", "1003", "", {}, [this] { session.open(QStringLiteral("组织考评")); },
         [this] {
             // The organiser was opened while the database answered, so only the window behind
             // this button has to read out of reach. The cast fails if another screen is in front,
             // and the ASSERT then leaves just this lambda.
             auto *o = dynamic_cast<evaluation::rounds::gui::frm考评 *>(session.activeScreen());
             ASSERT_TRUE(o);
             QTest::mouseClick(o->Command1, Qt::LeftButton);
         },
         named("frm考评结果察看"), false, {}, {}, {}},
        {"设置考评体系 → 新增体系", "1003", "", {},
         [this] { hubAtItem(); },
         [this] {
             // The scheme window was reached beforehand through hubAtItem(), so any failure to
             // read here belongs to the window the button opens.
             auto *hub = dynamic_cast<Frm考评体系设置 *>(session.activeScreen());
             ASSERT_TRUE(hub);
             QTest::mouseClick(hub->Command1, Qt::LeftButton);
         },
         kind<evaluation::gui::Frm考评体系名称设置>(), false, {}, {}, {}},

        // Menu screens that open anyway.
        {"减免签报", "1021", "", {}, {}, fromMenu("减免签报"), kind<frmQVT减免签报>(), true,
         {press("新签报", &frmQVT减免签报::NewButton), press("欠费查询", &frmQVT减免签报::Command5),
          press("添加附件", &frmQVT减免签报::AddAttachment), press("删除附件", &frmQVT减免签报::DeleteAttachment)},
         [](QWidget *w) { QTest::mouseClick(static_cast<frmQVT减免签报 *>(w)->Command13, Qt::LeftButton); },
         [](QWidget *w) { EXPECT_GT(static_cast<frmQVT减免签报 *>(w)->TreeView2->topLevelItemCount(), 0); }},
        {"业户更名签报", "1021", "", {}, {}, fromMenu("业户更名签报"), kind<frm业户更名签报>(), true,
         {press("新签报", &frm业户更名签报::NewButton), press("确定", &frm业户更名签报::SaveButton),
          press("添加附件", &frm业户更名签报::AddAttachment), press("删除附件", &frm业户更名签报::DeleteAttachment)},
         {},
         [](QWidget *w) { EXPECT_GT(static_cast<frm业户更名签报 *>(w)->TreeView2->topLevelItemCount(), 0); }},
        // Its 同意 and 不同意 wait for a report chosen from the list.
        // Its menu item is hidden: opened by its name.
        {"收费标准调整签报", "1021", "", {}, {},
         [this] { session.openByName(signreports::gui::AdjustmentWindowScreen); },
         kind<signreports::gui::frmQVT收费标准调整签报>(), true,
         {press("新签报", &signreports::gui::frmQVT收费标准调整签报::NewButton),
          press("添加附件", &signreports::gui::frmQVT收费标准调整签报::AddAttachment),
          press("删除附件", &signreports::gui::frmQVT收费标准调整签报::DeleteAttachment)},
         [](QWidget *w) { QTest::mouseClick(static_cast<signreports::gui::frmQVT收费标准调整签报 *>(w)->Command13, Qt::LeftButton); },
         {}},
        {"停车费优惠签报审批", "1021", "", {}, {}, fromMenu("停车费优惠签报审批"), kind<frm停车费优惠签报审批>(), true,
         {}, {},
         [](QWidget *w) { EXPECT_FALSE(static_cast<frm停车费优惠签报审批 *>(w)->Command3->isEnabled()); }},
        {"设置考评体系", "1003", "", {}, {}, fromMenu("设置考评体系"), kind<Frm考评体系设置>(), true,
         {press("新增考评项目", &Frm考评体系设置::Cmd_Add), press("保存考评项目", &Frm考评体系设置::Cmd_Save),
          press("删除考评项目", &Frm考评体系设置::Command7), press("体系作废", &Frm考评体系设置::Command2),
          press("新增体系", &Frm考评体系设置::Command1), press("体系查看", &Frm考评体系设置::Command5),
          press("设置考评标准", &Frm考评体系设置::Command3), press("设置考评数据输入部门", &Frm考评体系设置::Command4),
          press("设置考评结果评判标准", &Frm考评体系设置::Command10)},
         {},
         [](QWidget *w) { EXPECT_GT(static_cast<Frm考评体系设置 *>(w)->List1->count(), 0); }},
        // Its 开始考评 waits for a scheme chosen from the list.
        // Its clock shows nothing until the server's time is read, never the
        // workstation's.
        {"组织考评", "1003", "", {}, {}, fromMenu("组织考评"), kind<evaluation::rounds::gui::frm考评>(), true, {}, pressBandRefresh,
         [](QWidget *w) {
             // The check after reading again: the list, the clock panel and the date must now be
             // filled, which shows that the refresh read and did not merely clear the message.
             auto *o = static_cast<evaluation::rounds::gui::frm考评 *>(w);
             EXPECT_GT(o->List1->count(), 0);
             EXPECT_NE(o->Panel[6]->text(), QString());
             EXPECT_NE(o->DTP1[0]->text().trimmed(), QString()) << "the server's date";
         },
         [](QWidget *w) {
             // The opposite check, on the window that could not read: the clock panels and both
             // dates stay empty instead of showing values taken from the workstation.
             auto *o = static_cast<evaluation::rounds::gui::frm考评 *>(w);
             EXPECT_EQ(o->Panel[5]->text(), QString());
             EXPECT_EQ(o->Panel[6]->text(), QString());
             // No made-up date range.
             EXPECT_EQ(o->DTP1[0]->text().trimmed(), QString());
             EXPECT_EQ(o->DTP1[1]->text().trimmed(), QString());
         }},
        {"考评结果显示", "1003", "", {}, {}, fromMenu("考评结果显示"), named("frm考评结果"), true, {}, {}, {}},
        {"考评意见", "1003", "", {}, {}, fromMenu("考评意见"), named("frm考评意见"), true,
         {{"查询",
           [](QWidget *w) {
               // The row knows this window by its object name only, with no class to take a button
               // member from, so the button is looked for by its caption.
               for (QPushButton *b : w->findChildren<QPushButton *>())
                   if (b->text() == QStringLiteral("查询"))
                       QTest::mouseClick(b, Qt::LeftButton);
           }}},
         pressBandRefresh, {}},
        {"客观数据设置", "1003", "", {}, {}, fromMenu("客观数据设置"), kind<evaluation::objective::gui::frm客观数据设置>(), true,
         // 修改, 终止 and 删除 wait for an item chosen from the list.
         {press("新增", &evaluation::objective::gui::frm客观数据设置::Command1)},
         {},
         [](QWidget *w) { EXPECT_GT(static_cast<evaluation::objective::gui::frm客观数据设置 *>(w)->MSFlexGrid1->Rows(), 1); }},
        {"考评数据输入", "1012", "", {}, {}, fromMenu("考评数据输入"), kind<frm考评数据输入>(), true,
         {press("确定", &frm考评数据输入::Command3)},
         {},
         [](QWidget *w) { EXPECT_GT(static_cast<frm考评数据输入 *>(w)->MS1->Rows(), 1); }},
    };
}

QList<AreaWindowsOutOfReach::Dialog> AreaWindowsOutOfReach::dialogRows()
{
    using evaluation::gui::Frm考评体系设置;
    using evaluation::gui::frm考评标准设置;
    using evaluation::scorers::gui::frm考评数据输入部门设置;
    using contracts::payments::gui::frm合同收付款计划设置;
    // Looked up at the moment of the press, not while the table is built, when no screen is open
    // yet. It gives null if the screen in front is not the scheme window.
    const auto hub = [this] { return dynamic_cast<Frm考评体系设置 *>(session.activeScreen()); };
    // 合同会签 opened from the menu at a contract in its countersigning, and
    // one of its buttons pressed there.
    const auto atCountersignedContract = [this] {
        // Done within reach as a row's first step: the screen is opened and a contract chosen,
        // because the plan buttons act on the contract chosen in the tree.
        auto *c = dynamic_cast<contracts::gui::Frm合同会签 *>(session.open(QStringLiteral("合同会签")));
        ASSERT_TRUE(c);
        QTreeWidgetItem *n = c->node(QStringLiteral("HHT-2025-001"));
        ASSERT_TRUE(n);
        c->TreeView1->setCurrentItem(n);
        // setCurrentItem() selects the entry but does not count as a click on it, so the click's
        // handler is called directly to load the contract.
        c->TreeView1_NodeClick(n);
    };
    // Takes the button as a member pointer, so the two plan dialogs share it. The screen is found
    // again at the press, as the one chosen in the step before.
    const auto pressOnCountersign = [this](QPushButton *contracts::gui::Frm合同会签::*button) {
        auto *c = dynamic_cast<contracts::gui::Frm合同会签 *>(session.activeScreen());
        ASSERT_TRUE(c);
        QTest::mouseClick(c->*button, Qt::LeftButton);
    };
    // Each row gives the login, the step within reach, the opening out of reach, the test that
    // recognises the dialog, and its saves. A new dialog that can write belongs here with presses
    // that would really store something.
    return {
        {"设置考评体系 → 设置考评数据输入部门", "1003", "", [this] { hubAtItem(); },
         [hub] { QTest::mouseClick(hub()->Command4, Qt::LeftButton); },
         [](const QWidget *w) { return dynamic_cast<const frm考评数据输入部门设置 *>(w) != nullptr; },
         {{"权重保存", [](QWidget *w) { QTest::mouseClick(static_cast<frm考评数据输入部门设置 *>(w)->Command1, Qt::LeftButton); }}}},
        {"设置考评体系 → 设置考评标准", "1003", "", [this] { hubAtItem(); },
         [hub] { QTest::mouseClick(hub()->Command3, Qt::LeftButton); },
         [](const QWidget *w) { return dynamic_cast<const frm考评标准设置 *>(w) != nullptr; },
         {{"新增, 确定", [](QWidget *w) {
              auto *s = static_cast<frm考评标准设置 *>(w);
              // Checked before use, since a null button would crash the run instead of failing
              // this row.
              ASSERT_TRUE(s->Cmd_Add && s->CMD_SAVE);
              QTest::mouseClick(s->Cmd_Add, Qt::LeftButton);
              // A complete entry, so that an empty field cannot be what stops the save; only the
              // dialog's own refusal can keep it out of the table.
              s->Text1[0]->setText(QStringLiteral("特优"));
              s->Text1[1]->setText(QStringLiteral("95"));
              QTest::mouseClick(s->CMD_SAVE, Qt::LeftButton);
          }}}},
        {"设置考评体系 → 设置考评结果评判标准", "1003", "", [this] { hubAtItem(); },
         [hub] { QTest::mouseClick(hub()->Command10, Qt::LeftButton); },
         [](const QWidget *w) { return dynamic_cast<const evaluation::gui::frm考评结果评判标准设置 *>(w) != nullptr; },
         {{"新增, 确定", [](QWidget *w) {
              auto *b = static_cast<evaluation::gui::frm考评结果评判标准设置 *>(w);
              QTest::mouseClick(b->Cmd_Add, Qt::LeftButton);
              // One value for each of the five boxes, in the boxes' order; the last one stays
              // empty.
              const QStringList values = {QStringLiteral("60"), QStringLiteral("50"), QStringLiteral("待改进"),
                                          QStringLiteral("5"), QString()};
              for (int i = 0; i < 5; ++i)
                  b->Text1[i]->setText(values[i]);
              QTest::mouseClick(b->Cmd_Ok, Qt::LeftButton);
          }}}},
        {"合同信息浏览", "1004", "", {},
         [] {
             // Run as a dialog, not shown as a window, so it arrives at the hook. It has no saves
             // in its row and is checked only for the one box, for closing and for unchanged
             // tables.
             platform::ExecRegisteredDialog(contracts::gui::ViewerWindowName,
                                            {{QStringLiteral("Text1"), QStringLiteral("HT-2025-001")}});
         },
         [](const QWidget *w) { return dynamic_cast<const contracts::gui::frm合同信息浏览 *>(w) != nullptr; }, {}},
        {"合同会签 → 履行计划", "1004", "",
         atCountersignedContract,
         [pressOnCountersign] { pressOnCountersign(&contracts::gui::Frm合同会签::Command16); },
         [](const QWidget *w) { return dynamic_cast<const contracts::gui::frm合同履行计划 *>(w) != nullptr; },
         {{"确定", [](QWidget *w) { QTest::mouseClick(static_cast<contracts::gui::frm合同履行计划 *>(w)->Command5, Qt::LeftButton); }}}},
        {"合同会签 → 付款计划", "1004", "",
         atCountersignedContract,
         [pressOnCountersign] { pressOnCountersign(&contracts::gui::Frm合同会签::Command7); },
         [](const QWidget *w) { return dynamic_cast<const frm合同收付款计划设置 *>(w) != nullptr; },
         {{"计划保存", [](QWidget *w) { QTest::mouseClick(static_cast<frm合同收付款计划设置 *>(w)->Command8, Qt::LeftButton); }}}},
    };
}

TEST_F(AreaWindowsOutOfReach, AWindowThatCouldNotReadSavesNothing)
{
    // The row is taken by value, because its first step is replaced below by one that closes the
    // desk beforehand.
    for (OutOfReach row : windows()) {
        SCOPED_TRACE(row.name);
        row.reach = afterDesk(row.reach);
        runOutOfReach(row);
        // Each row logs in afresh, often as another employee, so the session ends here and no
        // window of one row is in front during the next.
        session.end();
    }
}

TEST_F(AreaWindowsOutOfReach, ADialogThatCouldNotReadWritesNothingOnceTheDatabaseIsBack)
{
    for (Dialog row : dialogRows()) {
        SCOPED_TRACE(row.name);
        row.reach = afterDesk(row.reach);
        // A failed ASSERT inside returns from runDialog() only. The session is still ended and the
        // remaining rows still run, each named by the trace.
        runDialog(row);
        session.end();
    }
}

} // namespace



// The main window after a login: start-up work, menu commands, the first
// activation, exit, logout (launcher signal and switch of user), banner and
// background, the About box.
#include "shell_fixture.h"

#include "app/about.h"
#include "app/login.h"
#include "app/menus.h"

#include "common/settings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the real login window and main window against the fixture's test database and recorded
// dialogs. A test registers its fake screens and rows first, then calls logIn, then triggers menu
// commands through choose and reads the logs. main, item and choose use the one MDIForm1 instance
// without checking it, so a test needs a main window before calling them; hence the ASSERT_TRUE
// around logIn.
class MainWindowTest : public ShellTest {
protected:
    // Logs in through the login window, as a user does.
    app::MDIForm1 *logIn(const QString &user, const QString &password = QStringLiteral("123456"), int postRow = 0)
    {
        // The login window lives only for this call. The main window is fetched through instance()
        // and stays after the login window is destroyed.
        auto login = std::make_unique<app::frmLogin>();
        login->show();
        QTest::keyClicks(login->TxtUser, user);
        QTest::keyClicks(login->txtPassword, password);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);
        // If the post list is on screen after OK, the login is not complete until a post is
        // chosen. The double-click handler is called directly, so the row must be made current
        // first.
        if (login->List1->isVisible()) {
            login->List1->setCurrentRow(postRow);
            login->List1_DblClick();
        }
        app::MDIForm1 *w = app::MDIForm1::instance();
        // A fatal ASSERT cannot be used in a function that returns a value, so a failure is
        // recorded here and the null pointer lets the caller stop. The last dialog text usually
        // says why the login was refused.
        EXPECT_TRUE(w) << dialogs.lastText().toStdString();
        if (w) {
            // The desk opens on the first activation, not during the login itself. Without this
            // wait a test could count created screens too early.
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        }
        return w;
    }

    app::MDIForm1 *main() const { return app::MDIForm1::instance(); }
    QAction *item(const QString &name) const { return main()->menuItem(name); }
    void choose(const QString &name) const { item(name)->trigger(); }

    // Another window takes the focus, then the main window again.
    void reactivate()
    {
        // A fatal failure in here leaves only this helper; the calling test goes on. The other
        // window is a local and disappears when the helper returns.
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        main()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main()));
    }

    QStringList mdiTitles() const
    {
        // The screen name sits on the widget inside each subwindow, not on the frame, so the
        // frame's widget is asked. Windows outside the MDI area do not appear in this list.
        QStringList out;
        for (QMdiSubWindow *s : main()->mdiArea()->subWindowList())
            out << s->widget()->objectName();
        return out;
    }

    // Answers the switch-of-user window as a user does: types the login,
    // presses OK and, when several posts are listed, double-clicks the one
    // whose entry ends with `postMark`.
    static std::function<int(QDialog *)> switchTo(const QString &user, const QString &password,
                                                 const QString &postMark = QString())
    {
        // Captures by copy, because the returned function is kept in dialogs.onExec and runs after
        // the arguments of this call are gone.
        return [=](QDialog *dlg) {
            // The cast is unchecked, so the handler may only be installed where the next dialog
            // executed is the login window.
            auto *login = static_cast<app::frmLogin *>(dlg);
            login->show();
            QTest::keyClicks(login->TxtUser, user);
            QTest::keyClicks(login->txtPassword, password);
            QTest::mouseClick(login->cmdOK, Qt::LeftButton);
            // There is no break, so the last matching entry wins. With the default mark every
            // entry matches and the last row becomes current; a test that cares about the post
            // must pass a mark.
            for (int i = 0; i < login->List1->count(); ++i)
                if (login->List1->item(i)->text().endsWith(postMark))
                    login->List1->setCurrentRow(i);
            if (login->List1->isVisible())
                login->List1_DblClick();
            // Stands in for the value exec() would return, so the caller learns from it whether
            // the login was accepted or cancelled.
            return login->result();
        };
    }

    // Adds only the database row; a session already running does not change. Call it before the
    // login or switch of user that should pick the right up.
    void giveSpecialAudit(const QString &dept, const QString &post)
    {
        d.exec(QStringLiteral("INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('Tavrin', ?, ?)"), {dept, post});
    }
};

TEST_F(MainWindowTest, StartUpAppliesThePostsMenusAndOpensTheDeskOnce)
{
    // Fake screens are registered before the login, because the desk is created during the first
    // activation inside logIn.
    FakeScreenLog &desk = fakeScreen(QStringLiteral("frmXZTavrin"));
    giveSpecialAudit(QStringLiteral("1002"), QStringLiteral("P006"));
    ASSERT_TRUE(logIn(QStringLiteral("1012")));
    EXPECT_EQ(main()->windowTitle(), QStringLiteral("Tavrin"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_TRUE(app::MenuEnabled(item(QStringLiteral("办公"))));
    EXPECT_FALSE(app::MenuEnabled(item(QStringLiteral("合同会签"))));
    EXPECT_FALSE(app::MenuEnabled(item(QStringLiteral("费用分摊"))));
    EXPECT_TRUE(SpecialAuditFlag);

    EXPECT_EQ(desk.created, 1);
    // The wait cursor must be showing while the desk is built and gone afterwards; the null
    // override cursor checks that it was restored.
    EXPECT_EQ(desk.cursorWhileCreated.value(0), Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(mdiTitles(), QStringList{QStringLiteral("frmXZTavrin")});
    EXPECT_TRUE(main()->activatedOnce());

    // First with the desk still open, then with it closed. The second round shows that the desk
    // stays away because the first activation is already done, not because a window of that name
    // exists.
    reactivate();
    EXPECT_EQ(desk.created, 1);
    platform::ScreenRegistry::instance().closeAll();
    reactivate();
    EXPECT_EQ(desk.created, 1);
}

TEST_F(MainWindowTest, NoDeskWithoutItsPermissionButDespiteAClosedTopMenu)
{
    FakeScreenLog &desk = fakeScreen(QStringLiteral("frmXZTavrin"));
    // 维修工 (an operating post) has no group at all.
    ASSERT_TRUE(logIn(QStringLiteral("1018")));
    EXPECT_EQ(desk.created, 0);
    // Compares the whole list including its order, so an extra item left enabled fails as surely
    // as a missing one.
    EXPECT_EQ(enabledVisibleItems(), (QStringList{"其它模块", "退出系统", "退出", "注销", "关于", "关于软件", "联系我们"}));
    // The next logIn must build a new main window whose first activation is still to come;
    // otherwise the desk could not open in the second half.
    delete main();

    // 办公 granted without the TavrinC menu: the desk still opens.
    d.exec(QStringLiteral("INSERT INTO 岗位权限设置 (组代号, 岗位代号, 授权) VALUES ('09', 'P014', 1)"));
    // The right is given in two steps: the row before ties group 09 to post P014, and this one
    // gives group 09 the 办公 item. Nothing is added for TavrinC, which is why that menu stays
    // disabled.
    d.exec(QStringLiteral("INSERT INTO GroupPrivilege (GroupID, FormName, Popedom) VALUES ('09', '办公', 1)"));
    ASSERT_TRUE(logIn(QStringLiteral("1018")));
    EXPECT_FALSE(app::MenuEnabled(item(QStringLiteral("TavrinC"))));
    EXPECT_EQ(desk.created, 1);
}

TEST_F(MainWindowTest, TheSuperUserGetsEveryItem)
{
    fakeScreen(QStringLiteral("frmXZTavrin"));
    ASSERT_TRUE(logIn(QStringLiteral("tekLa"), QStringLiteral("plover")));
    for (QAction *a : main()->menuControls())
        EXPECT_TRUE(app::MenuEnabled(a)) << a->objectName().toStdString();
    // The flag comes from the special audit table and not from the menu rights, so having every
    // menu item does not set it.
    EXPECT_FALSE(SpecialAuditFlag);
    EXPECT_EQ(mdiTitles(), QStringList{QStringLiteral("frmXZTavrin")});
}

TEST_F(MainWindowTest, ScreenCommandsShowOneInstanceAndLoadItAgainAfterClosing)
{
    FakeScreenLog &attendance = fakeScreen(QStringLiteral("frm员工考勤情况"));
    FakeScreenLog &allocation = fakeScreen(QStringLiteral("frm费用分摊"));
    ASSERT_TRUE(logIn(QStringLiteral("tekLa"), QStringLiteral("plover")));
    // The second choice must reuse the open window, so the count of created screens stays at 1.
    choose(QStringLiteral("员工考勤情况查看"));
    choose(QStringLiteral("员工考勤情况查看"));
    EXPECT_EQ(attendance.created, 1);
    // The wait cursor belongs to particular commands: this one loads its screen under the normal
    // arrow, while 费用分摊 below shows the wait cursor.
    EXPECT_EQ(attendance.cursorWhileCreated.value(0), Qt::ArrowCursor);
    choose(QStringLiteral("费用分摊"));
    EXPECT_EQ(allocation.cursorWhileCreated.value(0), Qt::WaitCursor);
    EXPECT_EQ(main()->mdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("frm费用分摊"));
    // Choosing an item whose window is open but behind another brings it to the front instead of
    // loading it again.
    choose(QStringLiteral("员工考勤情况查看"));
    EXPECT_EQ(main()->mdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("frm员工考勤情况"));

    main()->mdiArea()->activeSubWindow()->close();
    // Lets the work that closing leaves to the event loop finish before the screen is asked for
    // again. The next choice must then create a second instance.
    QApplication::processEvents();
    EXPECT_EQ(attendance.closed, 1);
    choose(QStringLiteral("员工考勤情况查看"));
    EXPECT_EQ(attendance.created, 2);

    // Items whose screens are not there, and items without a command, do
    // nothing.
    const int windows = main()->mdiArea()->subWindowList().size();
    // The window count is taken just before the loop, so any window opened by one of these items
    // would show up as a difference.
    for (const QString &name : {QStringLiteral("合同会签"), QStringLiteral("工作日志设置"), QStringLiteral("客观数据查询"),
                                QStringLiteral("考评结果综合排序"), QStringLiteral("签报查询")})
        choose(name);
    EXPECT_EQ(main()->mdiArea()->subWindowList().size(), windows);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(programEnded, 0);
}

TEST_F(MainWindowTest, AScreenThatFailsToLoadIsReported)
{
    platform::ScreenInfo failing;
    // The screen is registered by hand instead of through fakeScreen, because its create function
    // has to throw.
    failing.create = []() -> QWidget * { throw app::ProgramError(91, QStringLiteral("对象变量未设置")); };
    platform::ScreenRegistry::instance().add(QStringLiteral("Frm合同会签"), failing);
    fakeScreens << QStringLiteral("Frm合同会签");
    ASSERT_TRUE(logIn(QStringLiteral("tekLa"), QStringLiteral("plover")));
    choose(QStringLiteral("合同会签"));
    // The error is caught inside the command and turned into a message with its number and
    // description; it must not escape to the event loop or take the main window down.
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("错误号：91\n错误描述：对象变量未设置"));
    EXPECT_TRUE(main()->isVisible());
}

TEST_F(MainWindowTest, ADeskThatFailsToOpenIsTriedAgainAtTheNextActivation)
{
    int attempts = 0;
    platform::ScreenInfo failing;
    // Holds a reference to the local counter, so this screen must not be created once the test has
    // returned. The counter rises before the throw, so failed attempts count too: 1 is the
    // failure, 2 the success.
    failing.create = [&attempts]() -> QWidget * {
        if (++attempts == 1)
            throw app::ProgramError(91, QStringLiteral("对象变量未设置"));
        return new QWidget;
    };
    platform::ScreenRegistry::instance().add(QStringLiteral("frmXZTavrin"), failing);
    fakeScreens << QStringLiteral("frmXZTavrin");
    ASSERT_TRUE(logIn(QStringLiteral("1012")));
    // Fatal, because the next lines index messages[0]. One message also means that the failed
    // opening was not repeated within the same activation.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Activate 91 对象变量未设置"));
    EXPECT_EQ(dialogs.messages[0].flags, ui::vbOKOnly);
    // The first activation counts as done only when the desk has opened. Setting the flag before
    // the attempt would prevent the retry tested next.
    EXPECT_FALSE(main()->activatedOnce());
    reactivate();
    EXPECT_EQ(attempts, 2);
    EXPECT_TRUE(main()->activatedOnce());
    // The create function returns a plain QWidget without a name, so the object name seen here is
    // given by the code that opens the screen.
    EXPECT_EQ(mdiTitles(), QStringList{QStringLiteral("frmXZTavrin")});
    reactivate();
    EXPECT_EQ(attempts, 2);
}

TEST_F(MainWindowTest, ContactPageOpensTheConfiguredAddress)
{
    ASSERT_TRUE(logIn(QStringLiteral("1018")));
    choose(QStringLiteral("联系我们"));
    ASSERT_EQ(dialogs.shellOpened.size(), 1);
    EXPECT_TRUE(dialogs.shellOpened[0].startsWith(QStringLiteral("https://")));
    // Written while the program is running: the second choice must use the new address, so the
    // setting is read at each command and not kept from start-up.
    tdb.writeSettings({{QStringLiteral("Program/ContactUrl"), QStringLiteral("https://example.org/联系")}});
    choose(QStringLiteral("联系我们"));
    EXPECT_EQ(dialogs.shellOpened.value(1), QStringLiteral("https://example.org/联系"));
}

TEST_F(MainWindowTest, TheAboutBoxIsAChildWindowWithTheVersion)
{
    app::RegisterShellScreens();
    ASSERT_TRUE(logIn(QStringLiteral("1018")));
    choose(QStringLiteral("关于软件"));
    // Gives null both when no instance is open and when it is of another type; the fatal check
    // stops before it is used.
    auto *about = dynamic_cast<app::frmAbout *>(platform::ScreenRegistry::instance().instanceOf(QStringLiteral("frmAbout")));
    ASSERT_TRUE(about);
    EXPECT_EQ(mdiTitles(), QStringList{QStringLiteral("frmAbout")});
    EXPECT_EQ(about->windowTitle(), QStringLiteral("关于Morvessa系统2011版"));
    EXPECT_EQ(about->Label7->text(), QStringLiteral("Tavrin管理系统1.0.0"));
    EXPECT_EQ(about->lblTitle->text(), QStringLiteral("Morvessa系统2011版的一部分"));
    EXPECT_EQ(about->cmdOK->text(), QStringLiteral("确定"));
    EXPECT_EQ(about->cmdSysInfo->text(), QStringLiteral("系统信息"));
    // Centred in the client area.
    QMdiSubWindow *frame = main()->mdiArea()->subWindowList().value(0);
    // The viewport is the area the child windows really occupy. One pixel of tolerance covers the
    // halving of an odd difference, for example 401 / 2 = 200.
    const QSize client = main()->mdiArea()->viewport()->size();
    EXPECT_NEAR(frame->x(), (client.width() - frame->width()) / 2, 1);
    EXPECT_NEAR(frame->y(), (client.height() - frame->height()) / 2, 1);

    struct Case {
        QString setting;
        bool starts;
        QStringList started;
    };
    // No setting: nothing is started, and the message appears although a start would succeed. A
    // program with an option: the line is split at the space into program and argument. A start
    // that fails: the attempt is recorded and the message still appears.
    const Case cases[] = {
        {QString(), true, {}},
        {QStringLiteral("/opt/tools/machine-info --summary"), true,
         {QStringLiteral("/opt/tools/machine-info"), QStringLiteral("--summary")}},
        {QStringLiteral("/opt/tools/machine-info"), false, {QStringLiteral("/opt/tools/machine-info")}},
    };
    for (const Case &c : cases) {
        tdb.writeSettings({{QStringLiteral("Program/SysInfo"), c.setting}});
        // The checks below read the first program started and the last message, so records of the
        // previous case must be gone.
        dialogs.clear();
        dialogs.startProgramResult = c.starts;
        QTest::mouseClick(about->cmdSysInfo, Qt::LeftButton);
        EXPECT_EQ(dialogs.programsStarted.value(0), c.started);
        const bool unavailable = c.started.isEmpty() || !c.starts;
        EXPECT_EQ(dialogs.lastText(), unavailable ? QStringLiteral("此时系统信息不可用") : QString());
        if (unavailable) {
            EXPECT_EQ(dialogs.messages.last().flags, ui::vbOKOnly);
        }
    }

    QTest::keyClick(about, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(mdiTitles().isEmpty());
    choose(QStringLiteral("关于软件"));
    // Escape closed the earlier instance, so the old pointer must not be used; the new window is
    // looked up again before OK is tried as the second way to close it.
    about = dynamic_cast<app::frmAbout *>(platform::ScreenRegistry::instance().instanceOf(QStringLiteral("frmAbout")));
    ASSERT_TRUE(about);
    QTest::mouseClick(about->cmdOK, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(mdiTitles().isEmpty());
    // The registry is shared by the whole process, so the real About screen is taken out again
    // before other tests run.
    platform::ScreenRegistry::instance().remove(QStringLiteral("frmAbout"));
}

TEST_F(MainWindowTest, ExitEndsAtOnceAndClosingClosesTheChildrenFirst)
{
    FakeScreenLog &planner = fakeScreen(QStringLiteral("frm留言板"));
    ASSERT_TRUE(logIn(QStringLiteral("1012")));
    choose(QStringLiteral("留言板"));
    choose(QStringLiteral("退出"));
    // In the tests ending the program only raises a counter, so the window survives 退出 and can be
    // closed below. 退出 leaves the open child alone; closing the main window closes it and ends the
    // program a second time.
    EXPECT_EQ(programEnded, 1);
    EXPECT_EQ(planner.closed, 0);

    main()->close();
    EXPECT_EQ(planner.closed, 1);
    EXPECT_EQ(programEnded, 2);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(MainWindowTest, LogoutOfALauncherSessionWritesTheSignalFile)
{
    FakeScreenLog &planner = fakeScreen(QStringLiteral("frm留言板"));
    // The second argument makes this a window that logout leaves open, in contrast to the message
    // board, which is an ordinary child and gets closed.
    FakeScreenLog &paths = fakeScreen(QStringLiteral("frm公共流转路径设置"), true);
    const QString session = QStringLiteral("1012,李晓梅,1002,行政人事部,P006,行政专员,02,职能部门,04,职员");
    // Must be set before the login window is constructed, since that is where the session is taken
    // from the command line. No user name or password is typed in this test.
    app::setProgramCommandLine(session);
    app::frmLogin login;
    ASSERT_TRUE(login.sessionStarted());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main()));
    const QString signal = QDir(programDir.path()).filePath(QStringLiteral("Command.Dll"));
    {
        // The block closes the file before the logout writes to it. The old content is longer than
        // the signal, so bytes left behind by a write without truncation would show in the
        // comparison.
        QFile f(signal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an older and much longer content\r\n");
    }
    choose(QStringLiteral("留言板"));
    choose(QStringLiteral("公共流转路径设置"));
    const QStringList before = enabledVisibleItems();

    choose(QStringLiteral("注销"));
    QFile f(signal);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared as raw bytes, so both the encoding and the CR LF ending are part of what the
    // launcher expects.
    EXPECT_EQ(f.readAll(), QByteArray("\xD7\xA2\xCF\xFA\r\n"));
    EXPECT_EQ(planner.closed, 1);
    EXPECT_EQ(paths.closed, 0);
    EXPECT_TRUE(main()->isVisible());
    // Logout in a launcher session gives the signal and closes the children, but the main window,
    // the session and the menu rights stay as they were.
    EXPECT_EQ(SessionEmployeeNo, QStringLiteral("1012"));
    EXPECT_EQ(enabledVisibleItems(), before);
    EXPECT_EQ(programEnded, 0);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // The first entry of each record is the program path, which mid(1) drops. Only the arguments
    // are fixed here; how many programs were started is left open.
    for (const QStringList &started : std::as_const(dialogs.programsStarted))
        EXPECT_EQ(started.mid(1), (QStringList{QStringLiteral("-a"), QStringLiteral("Morvessa系统2011版")}));
}

// A command line that is no launcher's session (a stray argument, a wrong
// session): the login works, and 注销 then shows the login window instead of
// signalling a launcher that is not there.
TEST_F(MainWindowTest, AStrayArgumentIsForgottenAndLogoutShowsTheLoginWindow)
{
    const QString signal = QDir(programDir.path()).filePath(QStringLiteral("Command.Dll"));
    // The second line differs from the accepted session of the previous test only in its post,
    // P001 instead of P006, so a single wrong field is enough to refuse it.
    for (const QString &commandLine : {QStringLiteral("x"), QStringLiteral("1012,李晓梅,1002,行政人事部,P001,行政专员,02,职能部门,04,职员")}) {
        dialogs.clear();
        app::setProgramCommandLine(commandLine);
        ASSERT_TRUE(logIn(QStringLiteral("1012"))) << commandLine.toStdString();
        EXPECT_TRUE(LaunchCommandLine.isEmpty());
        EXPECT_TRUE(app::ProgramCommandLine().isEmpty());

        QString tagSeen;
        // Notes the tag first and then runs the usual answer at once on the same dialog. The tag
        // tells the login window that it is switching users and not starting up.
        dialogs.onExec = [&](QDialog *dlg) {
            tagSeen = static_cast<app::frmLogin *>(dlg)->tag();
            return switchTo(QStringLiteral("1004"), QStringLiteral("123456"), QStringLiteral("(主要)"))(dlg);
        };
        choose(QStringLiteral("注销"));
        EXPECT_EQ(tagSeen, QStringLiteral("切换")) << commandLine.toStdString();
        EXPECT_EQ(SessionEmployeeNo, QStringLiteral("1004"));
        EXPECT_TRUE(main()->isVisible());
        EXPECT_FALSE(QFile::exists(signal));
        EXPECT_TRUE(dialogs.programsStarted.isEmpty());
        EXPECT_EQ(programEnded, 0);
        // The handler refers to tagSeen, which ends with this pass, so it is removed first.
        // Deleting the window and clearing the session lets the next command line start from
        // nothing.
        dialogs.onExec = nullptr;
        delete main();
        common::clearSession();
    }
}

TEST_F(MainWindowTest, SwitchOfUserAppliesTheNewPostAndReloadsTheSpecialAuditRight)
{
    FakeScreenLog &paths = fakeScreen(QStringLiteral("frm公共流转路径设置"), true);
    app::RegisterShellScreens();
    giveSpecialAudit(QStringLiteral("1002"), QStringLiteral("P006"));
    ASSERT_TRUE(logIn(QStringLiteral("1012")));
    ASSERT_TRUE(SpecialAuditFlag);
    choose(QStringLiteral("关于软件"));
    choose(QStringLiteral("公共流转路径设置"));

    QString tagSeen;
    bool listHidden = false, passwordEmpty = false;
    dialogs.onExec = [&](QDialog *dlg) {
        auto *login = static_cast<app::frmLogin *>(dlg);
        tagSeen = login->tag();
        // The window is not shown yet at this point, so isVisible would be false for every
        // control. isHidden is true only for those hidden on purpose.
        listHidden = login->List1->isHidden() && login->Label2->isHidden();
        passwordEmpty = login->txtPassword->text().isEmpty();
        // Employee 1004 has two posts: the (兼职) entry leads to P030 here, the (主要) entry to P021
        // further down.
        return switchTo(QStringLiteral("1004"), QStringLiteral("123456"), QStringLiteral("(兼职)"))(dlg);
    };
    choose(QStringLiteral("注销"));
    EXPECT_EQ(tagSeen, QStringLiteral("切换"));
    EXPECT_TRUE(listHidden);
    EXPECT_TRUE(passwordEmpty);
    EXPECT_EQ(SessionPostNo, QStringLiteral("P030"));
    // The service centre manager's groups: approvals and sign-reports.
    EXPECT_TRUE(app::MenuEnabled(item(QStringLiteral("减免签报"))));
    EXPECT_TRUE(app::MenuEnabled(item(QStringLiteral("报销单审批"))));
    EXPECT_TRUE(app::MenuEnabled(item(QStringLiteral("办公"))));
    EXPECT_FALSE(app::MenuEnabled(item(QStringLiteral("预算计划审批"))));
    // The right was the first user's; the new session holds none.
    EXPECT_FALSE(SpecialAuditFlag);
    // The About box (a child window) closed; the public paths window stayed.
    EXPECT_TRUE(mdiTitles().isEmpty());
    EXPECT_EQ(paths.closed, 0);
    // The switch keeps the same main window, so its first activation stays done and the desk does
    // not open for the new user.
    EXPECT_TRUE(main()->activatedOnce());
    EXPECT_EQ(programEnded, 0);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();

    // And back to a post that holds the right; then to the built-in user.
    giveSpecialAudit(QStringLiteral("1008"), QStringLiteral("P021"));
    dialogs.onExec = switchTo(QStringLiteral("1004"), QStringLiteral("123456"), QStringLiteral("(主要)"));
    choose(QStringLiteral("注销"));
    EXPECT_EQ(SessionPostNo, QStringLiteral("P021"));
    EXPECT_TRUE(SpecialAuditFlag);
    EXPECT_FALSE(app::MenuEnabled(item(QStringLiteral("减免签报"))));

    dialogs.onExec = switchTo(QStringLiteral("tekLa"), QStringLiteral("plover"));
    choose(QStringLiteral("注销"));
    // The built-in user has a fixed name in place of a job number and no post at all; code that
    // looks up rights by post must allow for the empty value.
    EXPECT_EQ(SessionEmployeeNo, QStringLiteral("超级用户"));
    EXPECT_TRUE(SessionPostNo.isEmpty());
    for (QAction *a : main()->menuControls())
        EXPECT_TRUE(app::MenuEnabled(a)) << a->objectName().toStdString();
    EXPECT_FALSE(SpecialAuditFlag);
    platform::ScreenRegistry::instance().remove(QStringLiteral("frmAbout"));
}

TEST_F(MainWindowTest, CancellingTheSwitchEndsTheProgramAndChangesNothing)
{
    ASSERT_TRUE(logIn(QStringLiteral("1012")));
    const QStringList before = enabledVisibleItems();
    dialogs.onExec = [&](QDialog *dlg) {
        auto *login = static_cast<app::frmLogin *>(dlg);
        // Escape goes to the user name field and reaches the dialog from there. The window is
        // never shown, so this is a cancel before anything was entered.
        QTest::keyClick(login->TxtUser, Qt::Key_Escape);
        return login->result();
    };
    choose(QStringLiteral("注销"));
    EXPECT_EQ(programEnded, 1);
    EXPECT_EQ(enabledVisibleItems(), before);

    // A wrong password in the switch window: the window stays, nothing changes.
    dialogs.onExec = switchTo(QStringLiteral("1004"), QStringLiteral("wrong"));
    choose(QStringLiteral("注销"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("用户名或密码不正确,请重新输入!"));
    EXPECT_EQ(enabledVisibleItems(), before);
}

TEST_F(MainWindowTest, ALiteralSuperUserJobNumberIsTakenAsTheSuperUser)
{
    // Sets the session directly, without a login. P014 is a post with hardly any rights, so only
    // the employee number can explain why every item is enabled.
    SessionEmployeeNo = QStringLiteral("超级用户");
    SessionPostNo = QStringLiteral("P014");
    app::ShowMainWindow();
    for (QAction *a : main()->menuControls())
        EXPECT_TRUE(app::MenuEnabled(a));
}

// ---- Banner and background -----------------------------------------------------------

// A stored picture whose pixels tell their own column.
QPixmap columnCoded(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    // Red holds the column modulo 256 and green the number of full 256s: column 933 becomes red
    // 165, green 3. Blue is 7 everywhere, which the logo test uses to tell this picture from a
    // logo.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            img.setPixel(x, y, qRgb(x % 256, x / 256, 7));
    return QPixmap::fromImage(img);
}

int sourceColumn(const QImage &img, int x)
{
    // Reverses the coding of columnCoded, for example 165 + 256 * 3 = 933. It works only while
    // pixels are copied unscaled, since blending would mix the two parts.
    const QRgb c = img.pixel(x, img.height() / 2);
    return qRed(c) + 256 * qGreen(c);
}

TEST(Banner, WithoutALogoTheMiddleStripRepeatsAndTheRightPieceEnds)
{
    const QPixmap stored = columnCoded(1028, 54);
    // 1200 px: strips from 610 while they end before the right piece (933).
    const QImage wide = app::RenderBanner(stored, QString(), QSize(1200, 54)).toImage();
    EXPECT_EQ(sourceColumn(wide, 100), 100);
    EXPECT_EQ(sourceColumn(wide, 595), 595);
    EXPECT_EQ(sourceColumn(wide, 612), 592);
    // (931 - 590) % 20 is 341 % 20 = 1, so source column 591 is expected. Each strip repeats the
    // 20 columns from 590; the one starting at 930 is covered by the right piece from 933 on.
    EXPECT_EQ(sourceColumn(wide, 931), 590 + (931 - 590) % 20);
    EXPECT_EQ(sourceColumn(wide, 933), 590);
    // The right piece is 267 columns wide, source 590 to 856, and is set against the right edge:
    // 1200 - 267 = 933.
    EXPECT_EQ(sourceColumn(wide, 1199), 590 + 266);
    // 876 px (13140 twips): no strip, only the right piece.
    const QImage narrow = app::RenderBanner(stored, QString(), QSize(876, 54)).toImage();
    EXPECT_EQ(sourceColumn(narrow, 600), 600);
    // 876 - 267 = 609, which is left of 610 where the first strip would start, so the right piece
    // directly follows the stored left part.
    EXPECT_EQ(sourceColumn(narrow, 609), 590);
    EXPECT_EQ(sourceColumn(narrow, 875), 856);
}

TEST(Banner, ALogoIsDrawnToTheBannersHeightAndItsEdgeDrawnOut)
{
    QTemporaryDir dir;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::yellow);
    // Only the last column is blue, so the area to the right of the logo shows whether it was
    // filled from the edge or from the yellow body.
    for (int y = 0; y < 20; ++y)
        logo.setPixel(39, y, qRgb(0, 0, 255));
    const QString file = dir.filePath(QStringLiteral("企业logo.jpg"));
    ASSERT_TRUE(logo.save(file, "PNG"));  // a picture in any format will do
    const QImage banner = app::RenderBanner(columnCoded(1028, 54), file, QSize(900, 54)).toImage();
    // Height 20 grows to 54, so width 40 becomes 40 * 54 / 20 = 108. Column 50 lies well inside
    // the yellow part.
    EXPECT_EQ(QColor(banner.pixel(50, 27)), QColor(Qt::yellow));
    // Drawn 108 wide; from there on its last column.
    EXPECT_EQ(qBlue(banner.pixel(108, 27)), qBlue(banner.pixel(107, 27)));
    EXPECT_EQ(banner.pixel(899, 27), banner.pixel(108, 27));
    // Scaling may soften the blue edge, so a threshold is used instead of the exact colour. The
    // stored picture has blue 7 and the yellow has 0, so neither could pass.
    EXPECT_GT(qBlue(banner.pixel(500, 10)), 150);

    QFile bad(file);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    // Closing writes the text out before RenderBanner reads the file; opening for writing has
    // already emptied the old picture.
    bad.close();
    // Written as try and catch because the error number matters too, not just the type: 481 is the
    // number the main window reports in the next test.
    try {
        app::RenderBanner(columnCoded(1028, 54), file, QSize(900, 54));
        ADD_FAILURE() << "an unreadable logo was drawn";
    } catch (const app::ProgramError &e) {
        EXPECT_EQ(e.number(), 481);
    }
}

TEST_F(MainWindowTest, TheBannerReportsAnUnreadableLogoAndTheBackgroundNeedsNoFile)
{
    // The broken logo must be in the program folder before the login, because the banner is
    // already drawn when the main window appears.
    QFile bad(QDir(programDir.path()).filePath(QStringLiteral("企业logo.jpg")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    ASSERT_TRUE(logIn(QStringLiteral("1018")));
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Picture1_Resize 481\n错误描述：无效图片"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon(), ui::Icon::Information);
    // The failed logo does not stop the rest of the banner from being set up; the caption is still
    // there.
    EXPECT_EQ(main()->Picture1->Label1->text(), QStringLiteral("Tavrin KelbrunOsterna"));
    // No MDI.BMP: the program's own background, no message.
    EXPECT_FALSE(main()->mdiArea()->background().texture().isNull());
    // Resizing below draws the banner again. With the broken logo still in place it would report
    // its error once more and the final check for no messages would fail.
    bad.remove();

    // An MDI.BMP of the program folder is stretched over the client area.
    QImage red(8, 8, QImage::Format_RGB32);
    // A single colour survives any stretching, so the middle pixel can be compared exactly
    // although 8 x 8 pixels are blown up to the client area.
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QDir(programDir.path()).filePath(QStringLiteral("MDI.BMP")), "BMP"));
    dialogs.clear();
    // The background is made to fit the client area, so a change of size makes the program look
    // for the new file; the events are then processed before the result is read.
    main()->resize(main()->width() + 20, main()->height() + 20);
    QApplication::processEvents();
    const QImage bg = main()->mdiArea()->background().texture().toImage();
    ASSERT_FALSE(bg.isNull());
    EXPECT_EQ(bg.size(), main()->mdiArea()->viewport()->size());
    EXPECT_EQ(QColor(bg.pixel(bg.width() / 2, bg.height() / 2)), QColor(Qt::red));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

} // namespace

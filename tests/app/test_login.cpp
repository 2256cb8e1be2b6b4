// The login window driven as a user does: typing, OK, the post list, Cancel;
// and the session a launcher hands over on the command line.
#include "shell_fixture.h"

#include "app/login.h"
#include "app/program.h"
#include "app/sessionstart.h"

#include "common/connection.h"
#include "common/settings.h"

#include <QIcon>
#include <QScopeGuard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <memory>

namespace {

// Ten values in the order common::sessionValues() returns them: job number, name, department code
// and name, post code and name, then two more code and name pairs. CommandLineTest joins the same
// list with commas to imitate a launcher, so no value here may contain a comma. Its tests also
// change values by index (0 the job number, 1 the name, 4 the post code), so the order matters to
// them as well.
const QStringList kStaffSession = {
    QStringLiteral("1012"), QStringLiteral("李晓梅"), QStringLiteral("1002"), QStringLiteral("行政人事部"),
    QStringLiteral("P006"), QStringLiteral("行政专员"), QStringLiteral("02"), QStringLiteral("职能部门"),
    QStringLiteral("04"), QStringLiteral("职员")};
// The same person as in kManagerPartTime, under the other post. Values 0, 1, 8 and 9 agree and
// values 2 to 7 differ, so comparing all ten shows which post the login took, where the job number
// alone could not.
const QStringList kManagerMain = {
    QStringLiteral("1004"), QStringLiteral("陈志强"), QStringLiteral("1008"), QStringLiteral("物业运营部"),
    QStringLiteral("P021"), QStringLiteral("物业运营部经理"), QStringLiteral("02"), QStringLiteral("职能部门"),
    QStringLiteral("02"), QStringLiteral("部门经理")};
const QStringList kManagerPartTime = {
    QStringLiteral("1004"), QStringLiteral("陈志强"), QStringLiteral("100803"), QStringLiteral("丽景湾服务中心"),
    QStringLiteral("P030"), QStringLiteral("丽景湾服务中心经理"), QStringLiteral("03"), QStringLiteral("物业服务中心"),
    QStringLiteral("02"), QStringLiteral("部门经理")};

class LoginTest : public ShellTest {
protected:
    // Owned here and given no parent. open() and start() both replace it, so a pointer kept from
    // an earlier call dangles after the next one.
    std::unique_ptr<app::frmLogin> login;

    void TearDown() override
    {
        // Destroyed before the base class tears down its part. Left to the member's own
        // destructor, the window would live on until after TearDown had finished.
        login.reset();
        ShellTest::TearDown();
    }

    app::frmLogin *open()
    {
        // The new window is constructed before the assignment destroys the old one, so on a second
        // open() both exist for a moment.
        login = std::make_unique<app::frmLogin>();
        login->show();
        login->activateWindow();
        // Key presses and hasFocus() checks depend on an active window, hence the wait. It is an
        // EXPECT because an ASSERT cannot be used in a function that returns a value: a failure is
        // recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(login.get()));
        return login.get();
    }

    // Replaces what the box holds, so one window can serve many cases in a row. With an empty text
    // nothing is typed after the deletion, and the box is left empty.
    void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        if (text.contains(QChar(0)))
            box->insert(text); // no key types a NUL: pasted
        else
            QTest::keyClicks(box, text);
    }

    // Needs a window from open() or start() first. The user name is typed before the password, and
    // OK is clicked with the mouse because Enter in the password box only moves the focus to the
    // button.
    void logIn(const QString &user, const QString &password)
    {
        type(login->TxtUser, user);
        type(login->txtPassword, password);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);
    }

    void doubleClickRow(int row)
    {
        QListWidget *list = login->List1;
        // Pending layout work is done first, so that the rectangle asked for next is where the row
        // really stands.
        QApplication::processEvents();
        // visualItemRect() answers in the viewport's coordinates, which is why the clicks go to
        // the viewport and not to the list itself.
        const QRect r = list->visualItemRect(list->item(row));
        // A double-click: a click, then the second press that Qt reports as
        // the double-click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

    // No main window at all counts as closed: the null test comes first, so isVisible() is not
    // called on a missing instance.
    static bool mainWindowOpen() { return app::MDIForm1::instance() && app::MDIForm1::instance()->isVisible(); }
};

// No command line is set by this test, so the window is expected in its interactive state: no
// session started, and the list of posts with its label hidden until a login finds more than one
// post.
TEST_F(LoginTest, StartModeShowsTheVersionAndTheEmptyWindow)
{
    open();
    EXPECT_EQ(login->Label1->text(), QStringLiteral("V1.0版"));
    EXPECT_TRUE(login->tag().isEmpty());
    EXPECT_FALSE(login->List1->isVisible());
    EXPECT_FALSE(login->Label2->isVisible());
    EXPECT_EQ(login->txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(login->sessionStarted());
}

// The title is drawn from the regular face's outlines, thickened: it must
// stand where the bold face would, as wide and about as heavy.
TEST_F(LoginTest, TheTitleLooksAsTheBoldFaceDrawsIt)
{
    open();
    const QImage shot = login->grab().toImage();
    // Only the top 28% of the window is measured, so the white boxes and other light parts below
    // do not count as title. A window 300 pixels high gives a band of 84 rows.
    const QRect band(0, 0, shot.width(), int(shot.height() * 0.28));
    // The band's blue has little red; the white title has much.
    struct Ink {
        // Starts as a null rectangle. Uniting a null rectangle with another yields the other, so
        // the first bright pixel sets the extent and later ones widen it.
        QRect extent;
        int pixels = 0;
    };
    // Used on the screenshot and on both reference drawings, which must be at least as large as
    // the band. QRect's bottom() and right() are the last row and column inside it, hence the <=
    // in the loops. Against the reference's blue, with red 44, a white edge pixel passes 160 once
    // it is covered a little over half: (160 - 44) / (255 - 44) is about 0.55.
    const auto inkOf = [&](const QImage &image) {
        Ink ink;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                if (qRed(image.pixel(x, y)) > 160) {
                    ink.extent |= QRect(x, y, 1, 1);
                    ++ink.pixels;
                }
        return ink;
    };
    // The title as Qt draws it in the window's face, regular or bold.
    const auto drawnInFace = [&](bool boldFace) {
        // As large as the screenshot, so the same band can be laid over it and positions compared
        // directly.
        QImage image(shot.size(), QImage::Format_RGB32);
        image.fill(QColor(0x2c, 0x6c, 0xb8));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Starting from the window's own font keeps the family the same; only the size and the
        // weight are set here.
        QFont title = login->font();
        title.setPointSizeF(15);
        title.setBold(boldFace);
        p.setFont(title);
        p.setPen(Qt::white);
        // The text starts 16 pixels from the left and is centred in the band's height. The
        // window's title has to stand there too, within the tolerances below, so moving it in the
        // window means changing this rectangle.
        p.drawText(QRectF(16, 0, band.width() - 32, band.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Tavrin 协同办公"));
        // The painting is finished before the pixels are counted, since the painter itself lives
        // until the lambda returns.
        p.end();
        return inkOf(image);
    };
    const Ink shown = inkOf(shot);
    const Ink bold = drawnInFace(true);
    const Ink regular = drawnInFace(false);
    // With no ink in the reference the tolerances below, being shares of its width and pixel
    // count, would be zero and the comparison would say nothing.
    ASSERT_FALSE(bold.extent.isEmpty());
    EXPECT_NEAR(shown.extent.left(), bold.extent.left(), 2);
    EXPECT_NEAR(shown.extent.center().y(), bold.extent.center().y(), 2);
    // The tolerance grows with the title: a bold title 200 pixels wide allows 8 pixels either way.
    EXPECT_NEAR(shown.extent.width(), bold.extent.width(), bold.extent.width() * 0.04);
    EXPECT_NEAR(shown.extent.height(), bold.extent.height(), 3);
    // This rules out a title merely drawn in the regular face, and the next check bounds the
    // weight from both sides. Together they need a bold face clearly heavier than the regular one:
    // over 1.3 times regular and at most 1.1 times bold means bold must exceed regular by about
    // 18%.
    EXPECT_GT(shown.pixels, regular.pixels * 1.3);
    EXPECT_NEAR(shown.pixels, bold.pixels, bold.pixels * 0.1);
}

TEST_F(LoginTest, EmptyFieldsAreRefusedBeforeAnyConnection)
{
    open();
    struct Case {
        QString user, password, message;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("123456"), QStringLiteral("用户名不能为空!")},
        {QStringLiteral("1012"), QString(), QStringLiteral("密码不能为空!")},
    };
    for (const Case &c : cases) {
        // Marker values, set anew for each case. If the login went on past the empty field and
        // touched the connection string or the session, the comparisons at the end of the loop
        // would show it.
        DbConnectionString = QStringLiteral("untouched");
        SessionEmployeeNo = QStringLiteral("previous");
        dialogs.clear();
        logIn(c.user, c.password);
        // An ASSERT, because the lines below index the first message and would read past an empty
        // list.
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].text, c.message);
        EXPECT_EQ(dialogs.messages[0].icon(), ui::Icon::Information);
        EXPECT_EQ(dialogs.messages[0].buttons(), ui::vbOKOnly);
        EXPECT_EQ(dialogs.messages[0].title, ui::applicationTitle());
        EXPECT_EQ(DbConnectionString, QStringLiteral("untouched"));
        EXPECT_EQ(SessionEmployeeNo, QStringLiteral("previous"));
    }
    EXPECT_FALSE(mainWindowOpen());
    EXPECT_EQ(programEnded, 0);
}

TEST_F(LoginTest, OnePostOpensTheMainWindowAtOnce)
{
    open();
    // Blanks around the password are not part of it.
    logIn(QStringLiteral("1012"), QStringLiteral("  123456 "));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(common::sessionValues(), kStaffSession);
    EXPECT_TRUE(mainWindowOpen());
    // The window is hidden, not destroyed, so the test can go on reading its members after the
    // login.
    EXPECT_FALSE(login->isVisible());
    EXPECT_FALSE(login->List1->isVisible());
    EXPECT_TRUE(login->loggedIn());
}

TEST_F(LoginTest, TwoPostsAreListedAndTheDoubleClickedOneIsTaken)
{
    open();
    logIn(QStringLiteral("1004"), QStringLiteral("123456"));
    EXPECT_FALSE(mainWindowOpen());
    ASSERT_TRUE(login->List1->isVisible());
    EXPECT_TRUE(login->Label2->isVisible());
    EXPECT_EQ(login->Label2->text(), QStringLiteral("请您选择要登录的岗位"));
    ASSERT_EQ(login->List1->count(), 2);
    // Collected first and looked up by text, since the order in which the two posts are listed is
    // not part of what is tested.
    QStringList entries;
    for (int i = 0; i < 2; ++i)
        entries << login->List1->item(i)->text();
    EXPECT_TRUE(entries.contains(QStringLiteral("物业运营部 物业运营部经理(主要)")));
    EXPECT_TRUE(entries.contains(QStringLiteral("丽景湾服务中心 丽景湾服务中心经理(兼职)")));
    // The session stays empty until a post is chosen.
    EXPECT_TRUE(SessionEmployeeNo.isEmpty());

    // Going back into the user name hides the list; a second OK rebuilds it.
    login->txtPassword->setFocus();
    // The password box was given the focus just before because setFocus() on a box that already
    // has it raises no focus event, and it is entering the user name that hides the list.
    login->TxtUser->setFocus();
    EXPECT_FALSE(login->List1->isVisible());
    QTest::mouseClick(login->cmdOK, Qt::LeftButton);
    ASSERT_EQ(login->List1->count(), 2);
    ASSERT_TRUE(login->List1->isVisible());

    // The row comes from the texts read before the list was rebuilt, so this relies on both
    // fillings listing the posts in the same order.
    const int partTime = entries.indexOf(QStringLiteral("丽景湾服务中心 丽景湾服务中心经理(兼职)"));
    doubleClickRow(partTime);
    EXPECT_EQ(common::sessionValues(), kManagerPartTime);
    EXPECT_TRUE(mainWindowOpen());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(LoginTest, TheMainPostCanBeChosenToo)
{
    open();
    logIn(QStringLiteral("1004"), QStringLiteral("123456"));
    ASSERT_EQ(login->List1->count(), 2);
    // With exactly two rows, asserted above, a first row that does not end in the main-post mark
    // means that the main post is in row 1.
    const int main = login->List1->item(0)->text().endsWith(QStringLiteral("(主要)")) ? 0 : 1;
    doubleClickRow(main);
    EXPECT_EQ(common::sessionValues(), kManagerMain);
}

TEST_F(LoginTest, WrongOrHostileInputGivesTheOneMessageAndNothingElse)
{
    open();
    const QString longText(500, QLatin1Char('9'));
    struct Case {
        QString user, password;
    };
    // Quotes, percent signs and comment dashes have to reach the query as plain text that matches
    // nobody. Each wrong pair must give the same message whether the name or the password is at
    // fault, so the box does not tell which job numbers exist.
    const Case cases[] = {
        {QStringLiteral("1012"), QStringLiteral("654321")},
        {QStringLiteral("1012 "), QStringLiteral("123456")},            // the user name is not trimmed
        {QStringLiteral("   "), QStringLiteral("123456")},              // blanks pass the empty check
        {QStringLiteral("1012' OR '1'='1"), QStringLiteral("x' OR '1'='1")},
        {QStringLiteral("10%"), QStringLiteral("%")},
        {QStringLiteral("1012\"--"), QStringLiteral("\"")},
        {longText, longText},
        {QStringLiteral("1012"), longText},
        {QStringLiteral("TEKLA"), QStringLiteral("plover")},             // the built-in user is case-sensitive
        {QStringLiteral("tekLa"), QStringLiteral("plover ")},
        {QStringLiteral(" tekLa"), QStringLiteral("plover")},
        {QStringLiteral("1012"), QStringLiteral("12") + QChar(0) + QStringLiteral("3456")},   // NUL: never shown
        {QStringLiteral("10") + QChar(0) + QStringLiteral("12"), QStringLiteral("123456")},
    };
    // One window serves all the cases, so each also shows that the refusal before it left the
    // window usable. The label on a failure is cut to 20 characters because of the 500-digit name.
    for (const Case &c : cases) {
        dialogs.clear();
        logIn(c.user, c.password);
        ASSERT_EQ(dialogs.messages.size(), 1) << c.user.left(20).toStdString();
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("用户名或密码不正确,请重新输入!"));
        EXPECT_EQ(dialogs.messages[0].icon(), ui::Icon::Information);
        // Ten empty values: a refused login fills none of the session, not even the job number
        // typed. In Qt a null string equals an empty one, so either form passes.
        EXPECT_EQ(common::sessionValues(), QStringList(10, QString()));
        EXPECT_FALSE(login->List1->isVisible());
    }
    EXPECT_FALSE(mainWindowOpen());
    EXPECT_EQ(programEnded, 0);
    // The fixture's staff table holds 30 rows; the count shows that none of the inputs above added
    // or removed one.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 员工档案")).toInt(), 30);
}

TEST_F(LoginTest, AFormerEmployeeHasNoPost)
{
    open();
    logIn(QStringLiteral("1025"), QStringLiteral("123456"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("对不起，您没有岗位，请选择系统管理员"));
    // The whole flag value is compared, not only its buttons, so a box given an icon would fail
    // here. The wrong-password box, by contrast, carries the Information icon.
    EXPECT_EQ(dialogs.messages[0].flags, ui::vbOKOnly);
    EXPECT_FALSE(mainWindowOpen());
}

TEST_F(LoginTest, TheTypedNameIsQueriedAsTypedAndTakenTrimmed)
{
    // A job number stored with a trailing blank, as other programs may write.
    d.exec(QStringLiteral("INSERT INTO 员工档案 (工号, 姓名, 帐号密码) VALUES ('2001 ', '周 ', 'pw')"));
    // The post row must repeat the trailing blank in the employee number, or the new employee
    // would be found but have no post.
    d.exec(QStringLiteral("INSERT INTO 岗位员工new (岗位代号, 员工代号, 主要岗位) VALUES ('P006', '2001 ', 1)"));
    open();
    // The query has to use the blank as typed to find this row, while the session values come out
    // trimmed. A login that trimmed the name before the query would look for '2001' instead of the
    // stored '2001 '.
    logIn(QStringLiteral("2001 "), QStringLiteral("pw"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(SessionEmployeeNo, QStringLiteral("2001"));
    EXPECT_EQ(SessionEmployeeName, QStringLiteral("周"));
}

TEST_F(LoginTest, TheBuiltInSuperUserNeedsNoStaffRow)
{
    // A value from an earlier session. The built-in user sets only the first of the ten values, so
    // this one has to be cleared and not merely left alone.
    SessionDeptNo = QStringLiteral("left over");
    open();
    logIn(QStringLiteral("tekLa"), QStringLiteral("plover"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    QStringList expected(10, QString());
    expected[0] = QStringLiteral("超级用户");
    EXPECT_EQ(common::sessionValues(), expected);
    ASSERT_TRUE(mainWindowOpen());
    EXPECT_FALSE(login->isVisible());
    for (QAction *a : app::MDIForm1::instance()->menuControls())
        EXPECT_TRUE(app::MenuEnabled(a)) << a->objectName().toStdString();
}

TEST_F(LoginTest, TheSuperUserComesFromTheSettings)
{
    // Written before the window opens. Once the settings name another user, the pair used in the
    // test above is an ordinary unknown login and gets the usual refusal.
    tdb.writeSettings({{QStringLiteral("Program/SuperUser"), QStringLiteral("root")},
                       {QStringLiteral("Program/SuperPassword"), QStringLiteral("s3cret")}});
    open();
    logIn(QStringLiteral("tekLa"), QStringLiteral("plover"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("用户名或密码不正确,请重新输入!"));
    logIn(QStringLiteral("root"), QStringLiteral("s3cret"));
    EXPECT_EQ(SessionEmployeeNo, QStringLiteral("超级用户"));

    // An empty password in the settings turns the built-in user off.
    tdb.writeSettings({{QStringLiteral("Program/SuperUser"), QStringLiteral("root")},
                       {QStringLiteral("Program/SuperPassword"), QString()}});
    EXPECT_FALSE(app::IsBuiltInSuperUser(QStringLiteral("root"), QStringLiteral("s3cret")));
    // Compared simply, an empty password would equal the empty setting and let anyone in who knew
    // the name; the empty setting therefore has to refuse even an empty password.
    EXPECT_FALSE(app::IsBuiltInSuperUser(QStringLiteral("root"), QString()));
}

TEST_F(LoginTest, EnterMovesOnLikeTab)
{
    open();
    login->TxtUser->setFocus();
    QTest::keyClicks(login->TxtUser, QStringLiteral("1012"));
    QTest::keyClick(login->TxtUser, Qt::Key_Return);
    EXPECT_TRUE(login->txtPassword->hasFocus());
    QTest::keyClicks(login->txtPassword, QStringLiteral("123456"));
    // The keypad's Enter is a different key code from Return, so both are tried. Here it only
    // moves the focus to OK without pressing it, which the closed main window confirms.
    QTest::keyClick(login->txtPassword, Qt::Key_Enter);
    EXPECT_TRUE(login->cmdOK->hasFocus());
    EXPECT_FALSE(mainWindowOpen());
    // Entering a box selects its text.
    login->TxtUser->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(login->TxtUser->selectedText(), QStringLiteral("1012"));
}

TEST_F(LoginTest, CancelAndEscEndTheProgram)
{
    open();
    QTest::mouseClick(login->cmdCancel, Qt::LeftButton);
    // Ending the program is counted by the fixture, not carried out, so the test runs on. The
    // count is not reset between the two windows, hence 2 after Esc.
    EXPECT_EQ(programEnded, 1);
    // Leaving by choice gives status 0; a start that failed gives 1, as the failed connection test
    // checks.
    EXPECT_EQ(app::EndProgramStatus(), 0);
    EXPECT_TRUE(dialogs.messages.isEmpty());

    open();
    QTest::keyClick(login->TxtUser, Qt::Key_Escape);
    EXPECT_EQ(programEnded, 2);
    EXPECT_FALSE(mainWindowOpen());
}

TEST_F(LoginTest, AFailedConnectionAfterOkEndsTheProgram)
{
    open();
    // Changed after the window is open, so the failure arises only if OK reads the settings again.
    // The temporary QSettings writes its change to the file when it is destroyed at the end of
    // this statement, before the login starts. No Qt driver is called QNONE.
    QSettings(tdb.settingsFile(), QSettings::IniFormat).setValue(QStringLiteral("DBConfig/Driver"), QStringLiteral("QNONE"));
    logIn(QStringLiteral("1012"), QStringLiteral("123456"));
    // Two boxes in a fixed order: the details of the error, then the general sentence.
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("错误信息：")));
    EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("数据库连接失败!"));
    EXPECT_EQ(programEnded, 1);
    // A start that failed: the program's exit status says so.
    EXPECT_EQ(app::EndProgramStatus(), 1);
    EXPECT_FALSE(mainWindowOpen());
    tdb.writeSettings();
}

TEST_F(LoginTest, AFailingQueryIsReportedWithItsNumberAndTheProgramName)
{
    // Titled as every box of the program, not with the program file's name.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Tavrin"));
    // A guard and not a last line, because a failing ASSERT returns early and the changed name
    // would otherwise reach the tests that follow.
    const auto restore = qScopeGuard([&] { QCoreApplication::setApplicationName(name); });
    d.exec(QStringLiteral("DROP TABLE 岗位员工new"));
    open();
    logIn(QStringLiteral("1012"), QStringLiteral("123456"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Tavrin"));
    EXPECT_EQ(dialogs.messages[0].icon(), ui::Icon::Information);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QLatin1Char(' ')));
    EXPECT_TRUE(SessionEmployeeNo.isEmpty());
    EXPECT_TRUE(login->isVisible());
    EXPECT_FALSE(mainWindowOpen());
}

// A settings UID that may not read a table the login reads (the query role
// put there by mistake) is told in words naming the user, the table and the
// setting; nothing opens.
TEST_F(LoginTest, AUserThatMayNotReadTheStaffTableIsToldWhichSettingToMend)
{
    if (d.engine() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "a database role is PostgreSQL's";
    // PostgreSQL roles belong to the whole server, not to one database, so the process number
    // keeps test runs going on at the same time from creating the same role.
    const QString role = QStringLiteral("tavrin_noread_%1").arg(QCoreApplication::applicationPid());
    const QString schema = d.scalar(QStringLiteral("SELECT CAST(current_schema() AS TEXT)")).toString();
    // Everything is granted first and one table taken back, so the staff table is the only one in
    // the schema the role may not read and the message can name it with certainty.
    d.batch({QStringLiteral("CREATE ROLE %1 LOGIN").arg(role), QStringLiteral("GRANT USAGE ON SCHEMA \"%1\" TO %2").arg(schema, role),
             QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA \"%1\" TO %2").arg(schema, role),
             QStringLiteral("REVOKE SELECT ON 员工档案 FROM %1").arg(role)});
    // Set before the settings are changed, so it also runs after a failed ASSERT. The order inside
    // matters: the usual user has to be connected again before the role can be dropped, and DROP
    // OWNED must come first because PostgreSQL refuses to drop a role that still holds privileges.
    const auto dropped = qScopeGuard([&] {
        tdb.writeSettings();
        ASSERT_TRUE(common::LoadSettingsAndConnect());
        db::main().batch({QStringLiteral("DROP OWNED BY %1").arg(role), QStringLiteral("DROP ROLE %1").arg(role)});
    });
    tdb.writeSettings({{QStringLiteral("DBConfig/UID"), role}});
    open();
    logIn(QStringLiteral("1012"), QStringLiteral("123456"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("数据库用户“%1”无权读取数据表“员工档案”，无法登录：请在设置文件的 [DBConfig] UID 中填写本程序自己的数据库用户"
                             "（有权读写本程序数据表的用户）。")
                  .arg(role));
    EXPECT_TRUE(SessionEmployeeNo.isEmpty());
    EXPECT_FALSE(mainWindowOpen());
}

// ---- The command line -------------------------------------------------------------

class CommandLineTest : public LoginTest {
protected:
    app::frmLogin *start(const QString &commandLine)
    {
        // Set before the window is constructed, since sessionStarted() is already asked right
        // after the constructor.
        app::setProgramCommandLine(commandLine);
        login = std::make_unique<app::frmLogin>();
        // Shown only when the command line started no session. Unlike open(), this does not wait
        // for the window to become active.
        if (!login->sessionStarted())
            login->show();
        return login.get();
    }
};

TEST_F(CommandLineTest, TenValuesStartTheSessionWithoutTheLoginWindow)
{
    QStringList values = kStaffSession;
    values[1] = QStringLiteral(" 李晓梅");  // blanks are kept
    start(values.join(QLatin1Char(',')));
    EXPECT_TRUE(login->sessionStarted());
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(common::sessionValues(), values);
    EXPECT_EQ(LaunchCommandLine, values.join(QLatin1Char(',')));
    EXPECT_TRUE(mainWindowOpen());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(CommandLineTest, PiecesAfterTheTenthAreIgnored)
{
    // Twelve pieces; the first ten form the part-time post's session and the last two must leave
    // no trace.
    start((kManagerPartTime + QStringList{QStringLiteral("x"), QStringLiteral("y")}).join(QLatin1Char(',')));
    EXPECT_TRUE(login->sessionStarted());
    EXPECT_EQ(common::sessionValues(), kManagerPartTime);
}

TEST_F(CommandLineTest, ASessionTheTablesDoNotBearOutShowsTheLoginWindow)
{
    QStringList wrongPost = kStaffSession;
    wrongPost[4] = QStringLiteral("P001");
    QStringList formerEmployee = kStaffSession;
    formerEmployee[0] = QStringLiteral("1025");
    QStringList commaInName = kStaffSession;
    // The comma splits the name, giving eleven pieces. Each value after the name moves one place
    // on, so the post code P006 lands at index 5, where the post's name is expected.
    commaInName[1] = QStringLiteral("李,晓梅");
    QStringList quoted = kStaffSession;
    quoted[0] = QStringLiteral("1012' OR '1'='1");
    // Each of the other values changed alone (another department's code, a
    // name or category that is not the stored one).
    QList<QStringList> changed;
    // Indexes 0 and 4 are missing because the cases for another employee and another post above
    // already change them.
    for (int i : {1, 2, 3, 5, 6, 7, 8, 9}) {
        QStringList v = kStaffSession;
        // Whatever the value, the replacement differs from it. The department code 1002, for
        // instance, becomes 1003; only a value that was already 1003 would become 1004.
        v[i] = v[i] == QStringLiteral("1003") ? QStringLiteral("1004") : QStringLiteral("1003");
        changed << v;
    }
    QStringList cases = {
        kStaffSession.mid(0, 3).join(QLatin1Char(',')),
        kStaffSession.mid(0, 9).join(QLatin1Char(',')),
        wrongPost.join(QLatin1Char(',')),
        formerEmployee.join(QLatin1Char(',')),
        commaInName.join(QLatin1Char(',')),
        quoted.join(QLatin1Char(',')),
        QStringLiteral("超级用户,,,,,,,,,"),
    };
    for (const QStringList &v : changed)
        cases << v.join(QLatin1Char(','));
    // Each command line gets a new window. The refusal is silent: the login window simply appears,
    // with no box to explain it.
    for (const QString &commandLine : cases) {
        dialogs.clear();
        start(commandLine);
        EXPECT_FALSE(login->sessionStarted()) << commandLine.toStdString();
        EXPECT_TRUE(login->isVisible());
        EXPECT_EQ(login->Label1->text(), QStringLiteral("V1.0版"));
        EXPECT_FALSE(mainWindowOpen());
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
        // Not a launcher's session: forgotten, so no logout signals a launcher.
        EXPECT_TRUE(LaunchCommandLine.isEmpty());
        EXPECT_EQ(common::sessionValues(), QStringList(10, QString()));
    }
    // The interactive login still works afterwards.
    logIn(QStringLiteral("1012"), QStringLiteral("123456"));
    EXPECT_EQ(common::sessionValues(), kStaffSession);
    EXPECT_TRUE(mainWindowOpen());
}

TEST_F(CommandLineTest, AFailedConnectionShowsTheLoginWindow)
{
    QSettings(tdb.settingsFile(), QSettings::IniFormat).setValue(QStringLiteral("DBConfig/Driver"), QStringLiteral("QNONE"));
    start(kStaffSession.join(QLatin1Char(',')));
    EXPECT_FALSE(login->sessionStarted());
    EXPECT_TRUE(login->isVisible());
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("数据库连接失败!"));
    // The same failure after a click on OK ends the program with status 1. At a launch it does
    // not: the login window stays open for the user.
    EXPECT_EQ(programEnded, 0);
    EXPECT_FALSE(mainWindowOpen());
    tdb.writeSettings();
}

// Needs no fixture, as the functions work on text alone. Fewer than ten pieces give no value at
// all, and of the twelve pieces below k and l are dropped while the blanks before b and after j
// stay.
TEST(CommandLineSplit, CountsAndKeepsBlanks)
{
    EXPECT_FALSE(app::SplitLaunchCommandLine(QStringLiteral("a,b,c")));
    EXPECT_FALSE(app::SplitLaunchCommandLine(QString()));
    const auto ten = app::SplitLaunchCommandLine(QStringLiteral("a, b,c,d,e,f,g,h,i,j ,k,l"));
    ASSERT_TRUE(ten);
    EXPECT_EQ(*ten, (QStringList{"a", " b", "c", "d", "e", "f", "g", "h", "i", "j "}));
    // One blank goes between the arguments, so a name that the shell split at its blank comes back
    // whole before the commas are looked at.
    EXPECT_EQ(app::JoinArguments({QStringLiteral("1012,李"), QStringLiteral("晓梅,1002")}), QStringLiteral("1012,李 晓梅,1002"));
}

// The icon compiled into the program is the picture of images/icon.png,
// pixel for pixel (colours, transparency, orientation).
TEST(ProgramIcon, IsThePictureOfTheIconFile)
{
    // Both pictures are brought to the same format, so that the comparison below is about pixels
    // and not about how they are stored.
    const QImage file = QImage(QStringLiteral(":/app/icon.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(file.isNull());
    const QIcon icon = app::ProgramIcon();
    // Exactly one size, the file's own. A pixmap asked for at that size is then not scaled, which
    // would change pixels.
    ASSERT_EQ(icon.availableSizes(), QList<QSize>{file.size()});
    const QImage shown = icon.pixmap(file.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(shown, file);
    // Not one plain colour: the picture has a transparent corner and an opaque middle.
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), qAlpha(file.pixel(0, 0)));
    EXPECT_NE(shown.pixel(0, 0), shown.pixel(file.width() / 2, file.height() / 2));
}

} // namespace

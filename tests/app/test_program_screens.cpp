// The program's menus open the areas' real screens: a demo user chooses a
// menu item and the area's window opens as a child of the main window.
#include "shell_fixture.h"

#include "app/login.h"
#include "expenses/ui/claim_screens.h"
#include "menu_session.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

namespace {

class ProgramScreensTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        expenses::RegisterExpenseScreens();
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        platform::ScreenRegistry::instance().remove(QStringLiteral("frm报销单处理"));
    }
};

TEST_F(ProgramScreensTest, TheClaimEntryItemOpensTheClaimWindowForADemoUser)
{
    app::frmLogin login;
    login.show();
    QTest::keyClicks(login.TxtUser, QString::fromLatin1(app::DemoStaffLogin));
    QTest::keyClicks(login.txtPassword, QString::fromLatin1(app::DemoStaffPassword));
    QTest::mouseClick(login.cmdOK, Qt::LeftButton);
    app::MDIForm1 *w = app::MDIForm1::instance();
    ASSERT_TRUE(w) << dialogs.lastText().toStdString();

    QAction *item = w->menuItem(QStringLiteral("报销单填报"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(app::MenuEnabled(item));
    item->trigger();
    QMdiSubWindow *active = w->mdiArea()->activeSubWindow();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->widget()->objectName(), QStringLiteral("frm报销单处理"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();

    // Chosen again, the same window comes to the front.
    const int windows = w->mdiArea()->subWindowList().size();
    item->trigger();
    EXPECT_EQ(w->mdiArea()->subWindowList().size(), windows);
}

// The shared helper that later screen tests use opens the claim window the
// same way, at the main window's first size.
TEST_F(ProgramScreensTest, TheMenuSessionHelperOpensAScreenInsideTheMdiArea)
{
    testsupport::MenuSession s;
    ASSERT_TRUE(s.login(QString::fromLatin1(app::DemoStaffLogin)));
    EXPECT_EQ(s.main()->size(), QSize(1024, 720));
    QWidget *w = s.open(QStringLiteral("报销单填报"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), QStringLiteral("frm报销单处理"));
    EXPECT_TRUE(s.mdi()->isAncestorOf(w));
    EXPECT_EQ(s.open(QStringLiteral("no such item")), nullptr);
}

} // namespace

// The login window and the main window's menus as a user meets them: Enter on
// 确定 logs in; separators are lines, with no stray "-".
#include "shell_fixture.h"

#include "app/login.h"
#include "app/permissions.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

using ShellReadabilityTest = ShellTest;

TEST_F(ShellReadabilityTest, EnterOnTheOkButtonLogsIn)
{
    auto *login = new app::frmLogin;
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->show();
    QTest::keyClicks(login->TxtUser, QStringLiteral("1012"));
    QTest::keyClick(login->TxtUser, Qt::Key_Return); // on to the password
    QTest::keyClicks(login->txtPassword, QStringLiteral("123456"));
    QTest::keyClick(login->txtPassword, Qt::Key_Return); // on to 确定
    QTest::keyClick(login->cmdOK, Qt::Key_Return);
    QApplication::processEvents();
    app::MDIForm1 *w = app::MDIForm1::instance();
    ASSERT_TRUE(w) << dialogs.lastText().toStdString();
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ShellReadabilityTest, MenuSeparatorsAreLinesWithoutText)
{
    QMenuBar bar;
    const QList<QAction *> actions = app::BuildMenuBar(&bar);
    int separators = 0;
    for (QAction *a : actions)
        if (a->isSeparator()) {
            ++separators;
            EXPECT_TRUE(a->text().isEmpty()) << a->objectName().toStdString();
        }
    EXPECT_GT(separators, 5);
    // Every separator still keeps its name and stays enabled for every post.
    EXPECT_TRUE(app::FindMenuAction(actions, QStringLiteral("H21"))->isSeparator());
    for (QAction *a : actions)
        if (a->isSeparator()) {
            EXPECT_TRUE(app::IsAlwaysEnabled(a)) << a->objectName().toStdString();
        }
}

} // namespace

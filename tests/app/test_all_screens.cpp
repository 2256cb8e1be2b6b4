// Every screen of the program, opened as a user opens it (through the main
// window's menu, inside the MDI area; a screen no menu opens by its name), and
// every button that leaves it pressed: 退出, 关闭 and 取消 end that screen only,
// never the main window and never the program.
#include "shell_fixture.h"

#include "app/areascreens.h"
#include "menu_session.h"
#include "platform/dialogregistry.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>

namespace {

class AllScreensTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        app::RegisterAreaScreens();
    }
};

bool leavesTheScreen(const QAbstractButton *b)
{
    static const QSet<QString> captions = {QStringLiteral("退出"), QStringLiteral("关闭"), QStringLiteral("取消")};
    return captions.contains(b->text().remove(QLatin1Char('&')).trimmed());
}

// The leaving buttons a user can press on the screen, in a fixed order.
QList<QAbstractButton *> leavingButtons(QWidget *screen)
{
    QList<QAbstractButton *> out;
    for (QAbstractButton *b : screen->findChildren<QAbstractButton *>())
        if (leavesTheScreen(b) && b->isVisibleTo(screen) && b->isEnabled())
            out << b;
    return out;
}

// The menu item that opens a screen, or empty when none does.
QString menuItemFor(const QString &screen)
{
    for (const app::ScreenCommand &c : app::ScreenCommands())
        if (c.screen == screen)
            return c.item;
    return QString();
}

TEST_F(AllScreensTest, LeavingButtonsOfEveryScreenCloseOnlyThatScreen)
{
    testsupport::MenuSession s;
    ASSERT_TRUE(s.login(QStringLiteral("1003")));
    app::MDIForm1 *main = s.main();

    QStringList names = platform::ScreenRegistry::instance().names();
    for (const QString &w : platform::RegisteredWindowNames())
        if (!names.contains(w))
            names << w;
    int pressed = 0;
    QStringList opened;
    for (const QString &name : std::as_const(names)) {
        const QString item = menuItemFor(name);
        auto open = [&]() -> QWidget * {
            if (!item.isEmpty()) {
                if (QAction *a = s.item(item)) {
                    app::SetMenuEnabled(a, true); // the post's permissions aside
                    return s.open(item);
                }
            }
            if (platform::ScreenRegistry::instance().contains(name))
                return s.openByName(name);
            QWidget *w = platform::ShowRegisteredWindow(name, {});
            QApplication::processEvents();
            return w;
        };
        QWidget *screen = open();
        if (!screen || !s.mdi()->isAncestorOf(screen))
            continue; // windows of their own (the About box) have no main window to lose
        opened << name;
        const int count = leavingButtons(screen).size();
        for (int i = 0; i < count; ++i) {
            screen = i == 0 ? screen : open();
            ASSERT_TRUE(screen) << name.toStdString();
            const QList<QAbstractButton *> buttons = leavingButtons(screen);
            ASSERT_EQ(buttons.size(), count) << name.toStdString();
            QPointer<QAbstractButton> b = buttons[i];
            const std::string what = (name + QLatin1Char(' ') + b->text()).toStdString();
            b->click();
            QApplication::processEvents();
            ++pressed;
            ASSERT_EQ(app::MDIForm1::instance(), main) << what;
            ASSERT_TRUE(main->isVisible()) << what;
            EXPECT_EQ(programEnded, 0) << what;
        }
        // Leave the area empty for the next screen.
        s.mdi()->closeAllSubWindows();
        QApplication::processEvents();
    }
    // The screens whose 退出 closed the main window are among those pressed.
    for (const char *screen : {"frmXZ文件柜", "Frm公司文件查询", "Frm公司文件上传", "frmXZ文件流转统计"})
        EXPECT_TRUE(opened.contains(QString::fromUtf8(screen))) << screen;
    EXPECT_GT(pressed, 0);
}

} // namespace

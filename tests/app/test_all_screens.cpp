// Every screen of the program, opened as a user opens it (through the main
// window's menu, inside the MDI area; a screen no menu opens by its name), and
// every button that leaves it pressed: 退出, 关闭 and 取消 end that screen only,
// never the main window and never the program; a screen that ends takes its
// MDI sub-window with it.
#include "shell_fixture.h"
#include "screen_opening.h"

#include "app/areascreens.h"
#include "menu_session.h"
#include "platform/dialogregistry.h"

#include <QAbstractButton>
#include <QLabel>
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

TEST_F(AllScreensTest, LeavingButtonsOfEveryScreenCloseOnlyThatScreen)
{
    testsupport::MenuSession s;
    ASSERT_TRUE(s.login(QStringLiteral("1003")));
    app::MDIForm1 *main = s.main();

    int pressed = 0;
    QStringList opened;
    for (const QString &name : allScreenNames()) {
        auto open = [&] { return openAsAUserDoes(s, name); };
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

// The caption of a button or a label, without its accelerator mark.
QString captionOf(const QWidget *w)
{
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text().remove(QLatin1Char('&')).trimmed();
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text().remove(QLatin1Char('&')).trimmed();
    return QString();
}

// The controls that leave a screen (退出, 关闭, 取消, 返回) a user can press
// on it, in a fixed order: buttons, and the link labels some screens have
// instead.
QList<QWidget *> leavingControls(QWidget *screen)
{
    static const QSet<QString> captions = {QStringLiteral("退出"), QStringLiteral("关闭"), QStringLiteral("取消"),
                                           QStringLiteral("返回")};
    QList<QWidget *> out;
    for (QWidget *w : screen->findChildren<QWidget *>())
        if (captions.contains(captionOf(w)) && w->isVisibleTo(screen) && w->isEnabled())
            out << w;
    return out;
}

// Deletes what closing left to be deleted.
void settle()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// A control that ends a screen (its 退出 always does; 关闭, 取消 and 返回 where
// they leave the screen rather than a panel of it) closes the screen's MDI
// sub-window, not only the screen inside it: no empty frame stays in the
// area, maximised or not, its title leaves the main window's, and using the
// screen again adds no second frame.
TEST_F(AllScreensTest, LeavingAScreenLeavesNoEmptySubWindowBehind)
{
    testsupport::MenuSession s;
    ASSERT_TRUE(s.login(QStringLiteral("1003")));
    app::MDIForm1 *main = s.main();
    settle(); // the desk opens at the first activation
    s.mdi()->closeAllSubWindows();
    settle();
    ASSERT_TRUE(s.mdi()->subWindowList().isEmpty());
    const QString mainTitle = main->windowTitle();

    QStringList exited;
    int ended = 0;
    for (const QString &name : allScreenNames()) {
        QWidget *first = openAsAUserDoes(s, name);
        if (first && s.mdi()->isAncestorOf(first)) {
            const int count = leavingControls(first).size();
            for (int i = 0; i < count; ++i) {
                QPointer<QWidget> screen = i == 0 ? first : openAsAUserDoes(s, name);
                ASSERT_TRUE(screen) << name.toStdString();
                const QList<QWidget *> controls = leavingControls(screen);
                ASSERT_EQ(controls.size(), count) << name.toStdString();
                QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(screen->parentWidget());
                ASSERT_TRUE(sub) << name.toStdString();
                const QString title = sub->windowTitle();
                const QString leave = captionOf(controls[i]);
                const std::string what = (name + QLatin1Char(' ') + leave).toStdString();
                QTest::mouseClick(controls[i], Qt::LeftButton);
                settle();
                ASSERT_EQ(app::MDIForm1::instance(), main) << what;
                EXPECT_EQ(programEnded, 0) << what;
                const bool screenEnded = !screen || screen->isHidden();
                if (leave == u"退出") {
                    EXPECT_TRUE(screenEnded) << what;
                    exited << name;
                }
                if (!screenEnded)
                    continue; // it left a panel, not the screen
                ++ended;
                EXPECT_FALSE(sub) << what << ": its sub-window is left in the area";
                EXPECT_TRUE(s.mdi()->subWindowList().isEmpty())
                    << what << ": " << s.mdi()->subWindowList().size() << " sub-windows in the area";
                EXPECT_EQ(main->windowTitle(), mainTitle) << what << " (\"" << title.toStdString() << "\")";
            }
        }
        // Leave the area empty for the next screen.
        s.mdi()->closeAllSubWindows();
        settle();
    }
    // The two whose 退出 left an empty frame, among the others.
    for (const char *screen : {"frm报销单处理", "frmXZTavrin"})
        EXPECT_TRUE(exited.contains(QString::fromUtf8(screen))) << screen << " in " << exited.join(u' ').toStdString();
    EXPECT_GE(exited.size(), 30) << exited.join(u' ').toStdString();
    EXPECT_GT(ended, exited.size());
}

} // namespace

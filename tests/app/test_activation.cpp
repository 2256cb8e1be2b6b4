// Activation as a user meets it: every screen opened as a user opens it,
// something typed into it, then the program loses the focus to another
// application and gets it back. The area says "no active child" and then the
// same child again; nothing typed or shown is lost and no activation runs.
// Switching to another child window and back still runs the activation of
// every window that has one.
#include "shell_fixture.h"

#include "app/areascreens.h"
#include "menu_session.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

class ActivationTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        app::RegisterAreaScreens();
        fakeScreen(QStringLiteral("另一个子窗口"));
    }
};

// The menu item that opens a screen, or empty when none does.
QString openingMenuItem(const QString &screen)
{
    for (const app::ScreenCommand &c : app::ScreenCommands())
        if (c.screen == screen)
            return c.item;
    return QString();
}

// What a user sees in a window: the text of every box and the current row of
// every list, grid and tree.
QStringList shown(QWidget *screen)
{
    QStringList out;
    for (QLineEdit *e : screen->findChildren<QLineEdit *>())
        out << e->objectName() + QLatin1Char('=') + e->text();
    for (QTextEdit *e : screen->findChildren<QTextEdit *>())
        out << e->objectName() + QLatin1Char('=') + e->toPlainText();
    for (QPlainTextEdit *e : screen->findChildren<QPlainTextEdit *>())
        out << e->objectName() + QLatin1Char('=') + e->toPlainText();
    for (platform::FlexGrid *g : screen->findChildren<platform::FlexGrid *>())
        out << g->objectName() + QStringLiteral("@") + QString::number(g->Row()) + QLatin1Char('/')
                   + QString::number(g->Rows());
    for (QListWidget *l : screen->findChildren<QListWidget *>())
        out << l->objectName() + QStringLiteral("@") + QString::number(l->currentRow());
    for (QTreeWidget *t : screen->findChildren<QTreeWidget *>())
        out << t->objectName() + QStringLiteral("@") + (t->currentItem() ? t->currentItem()->text(0) : QString());
    return out;
}

// Types into the first box a user can type into (not a list's own box).
QString typeInto(QWidget *screen)
{
    for (QLineEdit *e : screen->findChildren<QLineEdit *>()) {
        if (!e->isVisible() || !e->isEnabled() || e->isReadOnly() || qobject_cast<QComboBox *>(e->parentWidget()))
            continue;
        e->setFocus();
        QTest::keyClicks(e, QStringLiteral("12"));
        return e->objectName();
    }
    return QString();
}

// The program loses the focus to another application's window and gets it
// back: the area reports no active child window, then the same one again (as
// Qt does on an X display).
void leaveTheProgramAndComeBack(QMdiArea *area, QMdiSubWindow *sub)
{
    Q_EMIT area->subWindowActivated(nullptr);
    QApplication::processEvents();
    Q_EMIT area->subWindowActivated(sub);
    QApplication::processEvents();
}

TEST_F(ActivationTest, ComingBackFromAnotherApplicationIsNoActivationAndSwitchingChildrenIs)
{
    testsupport::MenuSession s;
    ASSERT_TRUE(s.login(QStringLiteral("1003")));
    s.mdi()->closeAllSubWindows();
    QApplication::processEvents();

    QStringList names = platform::ScreenRegistry::instance().names();
    for (const QString &w : platform::RegisteredWindowNames())
        if (!names.contains(w))
            names << w;
    names.removeAll(QStringLiteral("另一个子窗口"));
    QStringList activated, typed;
    for (const QString &name : std::as_const(names)) {
        const QString item = openingMenuItem(name);
        QWidget *screen = nullptr;
        if (QAction *a = item.isEmpty() ? nullptr : s.item(item)) {
            app::SetMenuEnabled(a, true); // the post's permissions aside
            screen = s.open(item);
        } else if (platform::ScreenRegistry::instance().contains(name)) {
            screen = s.openByName(name);
        } else {
            screen = platform::ShowRegisteredWindow(name, {});
            QApplication::processEvents();
        }
        if (!screen || !s.mdi()->isAncestorOf(screen))
            continue; // windows of their own have no main window to lose
        QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(screen->parentWidget());
        ASSERT_TRUE(sub) << name.toStdString();
        s.mdi()->setActiveSubWindow(sub);
        QApplication::processEvents();
        const std::string what = name.toStdString();
        if (!typeInto(screen).isEmpty())
            typed << name;
        const QStringList before = shown(screen);
        const int runs = platform::MdiActivationCount(screen);

        leaveTheProgramAndComeBack(s.mdi(), sub);
        ASSERT_TRUE(sub) << what;
        EXPECT_EQ(shown(screen), before) << what;
        EXPECT_EQ(platform::MdiActivationCount(screen), runs) << what;

        // Another child window, then this one again: its activation runs.
        s.openByName(QStringLiteral("另一个子窗口"));
        ASSERT_TRUE(sub) << what;
        s.mdi()->setActiveSubWindow(sub);
        QApplication::processEvents();
        if (sub && platform::MdiActivationCount(screen) > runs)
            activated << name;

        s.mdi()->closeAllSubWindows();
        QApplication::processEvents();
    }
    // Every window with an activation of its own watches through the one helper.
    for (const char *screen : {"frm考评数据输入", "Frm考评体系设置", "frm客观数据采集", "frm考评结果", "frm报销单处理",
                               "frm费用分摊", "Frm合同会签", "frmXZTavrin", "Frm小区经理日志", "Frm经理日志",
                               "frmQVT签报信息汇总", "frmQVT减免签报", "frm工资单审批", "frm工程立项审批", "frm预算计划审批",
                               "frmQVT房屋性质变更签报", "frmQVT产权变更签报"})
        EXPECT_TRUE(activated.contains(QString::fromUtf8(screen))) << screen << " in " << activated.join(u' ').toStdString();
    EXPECT_GE(typed.size(), 10) << typed.join(u' ').toStdString();
}

} // namespace

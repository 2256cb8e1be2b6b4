// Activation as a user meets it: every screen opened as a user opens it,
// something typed into it, then the program loses the focus to another
// application and gets it back. The area says "no active child" and then the
// same child again; nothing typed or shown is lost and no activation runs.
// Switching to another child window and back still runs the activation of
// every window that has one.
#include "shell_fixture.h"
#include "screen_opening.h"

#include "app/areascreens.h"
#include "app/choose.h"
#include "evaluation/results/ui/summary_window.h"
#include "menu_session.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "signreports/drafting/ui/adjustment_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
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
        QWidget *screen = openAsAUserDoes(s, name);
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

// A message box is up and answered: a window of its own is the active one
// while the question is up, and once it is gone the main window gets the
// focus back only when the window manager hands it back (on X, some turns of
// the event loop later: the program has gone on with the answer by then).
// True when the box was the active window.
bool aMessageBoxAnswered()
{
    QWidget box;
    box.show();
    box.activateWindow();
    const bool active = QTest::qWaitForWindowActive(&box);
    box.hide();
    QApplication::processEvents();
    return active;
}

// Questions answered in real message boxes.
class AnsweredInABox : public ScriptedDialogs {
public:
    int message(const ui::Message &m) override
    {
        boxWasActive = aMessageBoxAnswered() || boxWasActive;
        return ScriptedDialogs::message(m);
    }
    bool boxWasActive = false;
};

// Puts the fixture's dialogs back once the boxes are gone.
struct DialogsBack {
    ScriptedDialogs *fixture;
    ~DialogsBack() { ui::setDialogs(fixture); }
};

// The main window is active again, as after the message box.
void comeBackToTheMainWindow(QWidget *main)
{
    main->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(main)) << "the main window is active again";
    QApplication::processEvents();
}

// The keyboard focus is on a control shown inside the sub-window.
bool focusIsIn(const QMdiSubWindow *sub)
{
    const QWidget *f = QApplication::focusWidget();
    return f && sub->isAncestorOf(f) && f->isVisible();
}

// Hiding a panel that holds the keyboard focus (its 确定 or 提交 answered
// 是, the panel closing over the list) leaves the window being worked in the
// active child window: the focus stays in its own sub-window, and the desk
// the login opened never comes forward over it.
TEST_F(ActivationTest, HidingAFocusedPanelKeepsItsWindowActiveAndTheDeskBehind)
{
    using evaluation::results::gui::frm考评小结输入;
    using signreports::gui::frmQVT收费标准调整签报;
    auto deskSub = [] {
        QWidget *desk = platform::ScreenRegistry::instance().instanceOf(QStringLiteral("frmXZTavrin"));
        return desk ? qobject_cast<QMdiSubWindow *>(desk->parentWidget()) : nullptr;
    };
    // 被考评者小结输入 (menu item; demo login 1012): 提交 on the open sheet, 是.
    {
        testsupport::MenuSession s;
        ASSERT_TRUE(s.login(QStringLiteral("1012")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return deskSub() != nullptr; })) << "the login opens the desk";
        auto *w = dynamic_cast<frm考评小结输入 *>(s.open(QStringLiteral("被考评者小结输入")));
        ASSERT_TRUE(w);
        QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        ASSERT_TRUE(sub);
        auto clickCell = [](platform::FlexGrid *g, int row, int col) {
            g->setRow(row);
            g->setCol(col);
            Q_EMIT g->Click(row, col);
        };
        int row = -1;
        for (int r = 1; r < w->MSFlexGrid1->Rows() && row < 0; ++r)
            if (w->MSFlexGrid1->TextMatrix(r, 3) == QStringLiteral("月度考核"))
                row = r;
        ASSERT_GT(row, 0);
        clickCell(w->MSFlexGrid1, row, 6); // its 小结 link opens the sheet
        ASSERT_TRUE(w->Picture4->isVisible());
        for (int r = 1; r < w->MSFlexGrid2->Rows(); r += 2) {
            clickCell(w->MSFlexGrid2, r, 0);
            ASSERT_TRUE(w->Text1->isVisible());
            w->Text1->setFocus();
            QTest::keyClicks(w->Text1, QStringLiteral("done"));
        }
        comeBackToTheMainWindow(s.main());
        ASSERT_TRUE(w->Text1->hasFocus()) << "the focus is in the sheet panel";
        ASSERT_EQ(s.mdi()->activeSubWindow(), sub.data());

        DialogsBack back{&dialogs};
        AnsweredInABox box;
        box.answers = {ui::vbYes};
        QTest::mouseClick(w->Label1[5], Qt::LeftButton); // 提交
        comeBackToTheMainWindow(s.main());
        EXPECT_TRUE(box.boxWasActive);
        ASSERT_TRUE(sub);
        EXPECT_FALSE(w->Picture4->isVisible()) << "submitted: the panel is hidden";
        EXPECT_EQ(s.mdi()->activeSubWindow(), sub.data()) << "被考评者小结输入 stays the active child window";
        EXPECT_NE(s.mdi()->activeSubWindow(), deskSub()) << "the desk stays behind";
        EXPECT_TRUE(focusIsIn(sub)) << "the focus stays in its own sub-window";
        EXPECT_EQ(s.mdi()->subWindowList(QMdiArea::StackingOrder).constLast(), sub.data()) << "in front";

        // 返回 hides the panel without a question.
        clickCell(w->MSFlexGrid3, 1, 7);
        ASSERT_TRUE(w->Picture4->isVisible());
        clickCell(w->MSFlexGrid2, 0, 0);
        w->MSFlexGrid2->setFocus();
        QTest::mouseClick(w->Label1[9], Qt::LeftButton);
        comeBackToTheMainWindow(s.main());
        EXPECT_FALSE(w->Picture4->isVisible());
        EXPECT_EQ(s.mdi()->activeSubWindow(), sub.data()) << "返回";
        EXPECT_TRUE(focusIsIn(sub)) << "返回";
    }
    // 收费标准调整签报 (no menu item: --choose frmQVT收费标准调整签报, demo login
    // 1021): 选择调整业户, a building ticked, 确定, 是.
    {
        testsupport::MenuSession s;
        app::setStartChoice({signreports::gui::AdjustmentWindowScreen, {}});
        ASSERT_TRUE(s.login(QStringLiteral("1021")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return deskSub() && s.activeScreen() != deskSub()->widget(); }))
            << "the login opens the desk, then the chosen window over it";
        auto *w = dynamic_cast<frmQVT收费标准调整签报 *>(s.activeScreen());
        ASSERT_TRUE(w) << "the chosen window opens over the desk";
        QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        ASSERT_TRUE(sub);
        auto choose = [](QComboBox *c, int i) {
            c->setCurrentIndex(i);
            Q_EMIT c->activated(i);
        };
        choose(w->Combo1, 0);
        choose(w->Combo2, 0);
        choose(w->Combo5, 0);
        w->Text4->clear();
        QTest::keyClicks(w->Text4, QStringLiteral("2.5"));
        QTest::mouseClick(w->Command5, Qt::LeftButton); // 选择调整业户
        ASSERT_TRUE(w->Picture3->isVisible());
        w->TreeView1->topLevelItem(1)->setCheckState(0, Qt::Checked);
        w->Command6->setFocus(); // 确定 takes the focus as it is clicked
        comeBackToTheMainWindow(s.main());
        ASSERT_TRUE(w->Command6->hasFocus()) << "the focus is in the households panel";

        DialogsBack back{&dialogs};
        AnsweredInABox box;
        box.answers = {ui::vbYes};
        QTest::mouseClick(w->Command6, Qt::LeftButton);
        comeBackToTheMainWindow(s.main());
        EXPECT_TRUE(box.boxWasActive);
        ASSERT_TRUE(sub);
        EXPECT_FALSE(w->Picture3->isVisible()) << "calculated: the panel is hidden";
        EXPECT_GT(w->MSFlexGrid1->Rows(), 1);
        EXPECT_EQ(s.mdi()->activeSubWindow(), sub.data()) << "收费标准调整签报 stays the active child window";
        EXPECT_NE(s.mdi()->activeSubWindow(), deskSub()) << "the desk stays behind";
        EXPECT_TRUE(focusIsIn(sub)) << "the focus stays in its own sub-window";

        // 取消 hides the panel without a question.
        QTest::mouseClick(w->Command5, Qt::LeftButton);
        ASSERT_TRUE(w->Picture3->isVisible());
        w->Command7->setFocus();
        QTest::mouseClick(w->Command7, Qt::LeftButton);
        comeBackToTheMainWindow(s.main());
        EXPECT_FALSE(w->Picture3->isVisible());
        EXPECT_EQ(s.mdi()->activeSubWindow(), sub.data()) << "取消";
        EXPECT_TRUE(focusIsIn(sub)) << "取消";
    }
}

// The panels of a screen a program may hide over it: frames, group boxes and
// plain panels holding a control that takes the keyboard focus, with that
// control.
QList<std::pair<QWidget *, QWidget *>> focusablePanels(QWidget *screen)
{
    static const QSet<QByteArray> panelClasses = {"QFrame", "QGroupBox", "QWidget"};
    QList<std::pair<QWidget *, QWidget *>> out;
    for (QWidget *panel : screen->findChildren<QWidget *>()) {
        if (!panel->isVisible() || !panelClasses.contains(panel->metaObject()->className()))
            continue;
        for (QWidget *c : panel->findChildren<QWidget *>()) {
            if (c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) && !c->focusProxy()
                && !qobject_cast<QComboBox *>(c->parentWidget())) {
                out.append(std::make_pair(panel, c));
                break;
            }
        }
    }
    return out;
}

// Every panel of every screen (the desk's over another child window, the
// others' over the desk): hidden while it holds the focus, as the program
// hides its panels after a question is answered (before the main window is
// active again), it leaves its screen the active child window; the focus
// stays in the screen's own sub-window.
TEST_F(ActivationTest, HidingAFocusedPanelOfAnyScreenKeepsThatScreenActive)
{
    testsupport::MenuSession s;
    ASSERT_TRUE(s.login(QStringLiteral("1003")));
    QWidget *desk = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return (desk = platform::ScreenRegistry::instance().instanceOf(QStringLiteral("frmXZTavrin"))) != nullptr;
    })) << "the login opens the desk";

    QStringList names = platform::ScreenRegistry::instance().names();
    for (const QString &w : platform::RegisteredWindowNames())
        if (!names.contains(w))
            names << w;
    names.removeAll(QStringLiteral("另一个子窗口"));
    names.removeAll(QStringLiteral("frmXZTavrin"));
    int panels = 0;
    QStringList screens;
    // Hides each panel of the screen in turn, with the focus in it.
    auto hidePanelsOf = [&](const QString &name, QWidget *screen) {
        QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(screen->parentWidget());
        ASSERT_TRUE(sub) << name.toStdString();
        bool any = false;
        for (auto [panel, control] : focusablePanels(screen)) {
            QPointer<QWidget> p = panel;
            s.mdi()->setActiveSubWindow(sub);
            control->setFocus();
            comeBackToTheMainWindow(s.main());
            if (!p || !sub || !control->hasFocus() || !p->isVisible())
                continue; // the screen moved on by itself
            ASSERT_TRUE(aMessageBoxAnswered()) << name.toStdString();
            p->hide();
            comeBackToTheMainWindow(s.main());
            ASSERT_TRUE(sub) << name.toStdString();
            const std::string what = name.toStdString() + " " + (p ? p->objectName().toStdString() : std::string());
            EXPECT_EQ(s.mdi()->activeSubWindow(), sub.data()) << what;
            EXPECT_TRUE(focusIsIn(sub)) << what;
            if (p)
                p->show();
            ++panels;
            any = true;
        }
        if (any)
            screens << name;
    };

    // The desk, over another child window.
    s.openByName(QStringLiteral("另一个子窗口"));
    hidePanelsOf(QStringLiteral("frmXZTavrin"), desk);
    platform::ScreenRegistry::instance().instanceOf(QStringLiteral("另一个子窗口"))->parentWidget()->close();
    QApplication::processEvents();

    // Every other screen, over the desk.
    for (const QString &name : std::as_const(names)) {
        QWidget *screen = openAsAUserDoes(s, name);
        if (!screen || !s.mdi()->isAncestorOf(screen))
            continue; // windows of their own have no other child window to lose to
        hidePanelsOf(name, screen);
        // The desk stays; every other child window closes.
        for (QMdiSubWindow *w : s.mdi()->subWindowList())
            if (w->widget() != desk)
                w->close();
        QApplication::processEvents();
        ASSERT_EQ(platform::ScreenRegistry::instance().instanceOf(QStringLiteral("frmXZTavrin")), desk);
    }
    EXPECT_TRUE(screens.contains(QStringLiteral("frmXZTavrin"))) << screens.join(u' ').toStdString();
    EXPECT_GE(screens.size(), 30) << screens.join(u' ').toStdString();
    EXPECT_GE(panels, 90);
}

} // namespace

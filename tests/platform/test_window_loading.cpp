// A window's loading through the one path of every window that reads when
// it opens: one box, then the window closes or stays open saying what it
// could not read, reads again on 刷新 (its band's own too), on a click into
// it and on activation, and refuses its saves in words until it has read.
#include "platform/screens.h"
#include "platform/ui.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

const QString kGone = QStringLiteral("数据库连接已断开");

// What a window reads, failing while `reachable` is false.
struct Source {
    bool reachable = false;
    int reads = 0;
    void read()
    {
        ++reads;
        if (!reachable)
            throw std::runtime_error(kGone.toStdString());
    }
};

QString unreadWords(const QWidget *w)
{
    const auto *label = w->findChild<QLabel *>(QStringLiteral("tavrinUnread"));
    return label && label->isVisibleTo(w) ? label->text() : QString();
}

void settle()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

TEST(WindowLoading, APanelThatLoadsInsideItsWindowsLoadingSaysNothingOfItsOwn)
{
    ScriptedDialogs dialogs;
    Source source;
    QPointer<QWidget> window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto *panel = new QWidget(window);
    const bool loaded = ui::LoadWindow(window, [&] {
        // The panel's own loading, as its constructor or load() runs it.
        ui::LoadWindow(panel, [&] { source.read(); }, [](const std::exception &) {
            ui::MsgBox(QStringLiteral("the panel's own box"));
        });
    });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(dialogs.texts(), QStringList{kGone});
    EXPECT_TRUE(ui::LoadFailed(window));
    EXPECT_TRUE(ui::LoadFailed(panel)) << "a control inside a window that did not load";
    EXPECT_FALSE(window->isEnabled());
    window->show();
    settle();
    EXPECT_TRUE(window.isNull()) << "closed at its show";
}

TEST(WindowLoading, ADialogThatDidNotLoadIsNotRun)
{
    ScriptedDialogs dialogs;
    int runs = 0;
    dialogs.onExec = [&](QDialog *) {
        ++runs;
        return int(QDialog::Accepted);
    };
    Source source;
    QDialog dialog;
    ui::LoadWindow(&dialog, [&] { source.read(); });
    EXPECT_EQ(ui::ExecModal(&dialog), int(QDialog::Rejected));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(dialogs.texts(), QStringList{kGone});
}

TEST(WindowLoading, AWindowThatStaysOpenSaysWhatItCouldNotReadAndReadsAgainOnRefreshAndActivation)
{
    ScriptedDialogs dialogs;
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    Source source;
    const QString what = QStringLiteral("待办文件");

    auto *w = new QWidget;
    ui::LoadWindowStaysOpen(w, what, [&] { source.read(); });
    int activations = 0;
    platform::OnMdiActivation(w, [&] { ++activations; });
    QMdiSubWindow *sub = area.addSubWindow(w);
    sub->show();
    area.setActiveSubWindow(sub);
    settle();

    EXPECT_EQ(dialogs.texts(), QStringList{kGone}) << "one box";
    EXPECT_TRUE(sub->isVisible() && w->isEnabled()) << "it stays open";
    EXPECT_TRUE(ui::LoadFailed(w));
    EXPECT_TRUE(ui::UnloadedStaysOpen(w));
    EXPECT_EQ(unreadWords(w), ui::UnreadText(what, kGone));
    EXPECT_EQ(activations, 0) << "its own activation waits for a load that succeeded";

    // A save refused in words.
    dialogs.clear();
    EXPECT_TRUE(ui::RefuseUnloaded(w));
    EXPECT_EQ(dialogs.texts(), QStringList{ui::UnloadedActionText(what)});

    // Activated again while the database is still away: read again, quietly.
    auto *other = new QWidget;
    QMdiSubWindow *otherSub = area.addSubWindow(other);
    otherSub->show();
    auto activateAgain = [&] {
        area.setActiveSubWindow(otherSub);
        settle();
        area.setActiveSubWindow(sub);
        settle();
    };
    dialogs.clear();
    const int readsBefore = source.reads;
    activateAgain();
    EXPECT_GT(source.reads, readsBefore);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(ui::LoadFailed(w));
    EXPECT_EQ(activations, 0);

    // 刷新 while away: the box again.
    EXPECT_FALSE(ui::ReloadWindow(w));
    EXPECT_EQ(dialogs.texts(), QStringList{kGone});

    // The database is back: the next activation reads it, then runs the
    // window's own activation.
    source.reachable = true;
    dialogs.clear();
    activateAgain();
    EXPECT_FALSE(ui::LoadFailed(w));
    EXPECT_TRUE(unreadWords(w).isEmpty());
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(ui::RefuseUnloaded(w));
    const int readsLoaded = source.reads;
    EXPECT_TRUE(ui::ReloadWindow(w)) << "a loaded window needs no reading again";
    EXPECT_EQ(source.reads, readsLoaded);
}

TEST(WindowLoading, AWindowThatStaysOpenReadsAgainOnItsRefresh)
{
    ScriptedDialogs dialogs;
    Source source;
    QWidget w;
    ui::LoadWindowStaysOpen(&w, QStringLiteral("文件类别"), [&] { source.read(); });
    w.show();
    settle();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(unreadWords(&w).isEmpty());
    source.reachable = true;
    dialogs.clear();
    EXPECT_TRUE(ui::ReloadWindow(&w));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(ui::LoadFailed(&w));
    EXPECT_TRUE(unreadWords(&w).isEmpty());
}

// The only child window of its area is never activated again: its band's
// 刷新 and any click into it read again, and then run the activation it
// skipped. The band covers none of the window's controls.
TEST(WindowLoading, AWindowThatStaysOpenReadsAgainOnItsBandsRefreshAndOnAClickIntoIt)
{
    for (const bool byBand : {true, false}) {
        SCOPED_TRACE(byBand ? "the band's 刷新" : "a click into the window");
        ScriptedDialogs dialogs;
        QMdiArea area;
        area.resize(800, 600);
        area.show();
        Source source;
        auto *w = new QWidget;
        auto *layout = new QVBoxLayout(w);
        auto *caption = new QLabel(QStringLiteral("文件类型"), w);
        auto *save = new QPushButton(QStringLiteral("保存"), w);
        int saves = 0;
        ui::ConnectRefusingUnloaded(save, w, [&] { ++saves; });
        layout->addWidget(caption);
        layout->addWidget(save);
        layout->addStretch();
        ui::LoadWindowStaysOpen(w, QStringLiteral("文件类别"), [&] { source.read(); });
        // What the window reads when it is activated (its lists).
        int activations = 0;
        platform::OnMdiActivation(w, [&] { ++activations; });
        QMdiSubWindow *sub = area.addSubWindow(w);
        sub->resize(400, 300);
        sub->show();
        area.setActiveSubWindow(sub);
        settle();
        ASSERT_TRUE(ui::LoadFailed(w));
        EXPECT_EQ(activations, 0) << "its activation waits for a load that succeeded";
        const int captionTop = caption->geometry().top();

        const auto *band = w->findChild<QLabel *>(QStringLiteral("tavrinUnread"));
        ASSERT_TRUE(band && band->isVisible());
        auto *refresh = band->findChild<QToolButton *>(QStringLiteral("tavrinUnreadRefresh"));
        ASSERT_TRUE(refresh && refresh->isVisible());
        EXPECT_EQ(refresh->text(), QStringLiteral("刷新"));
        EXPECT_GT(captionTop, band->geometry().bottom()) << "the band covers the caption";
        EXPECT_TRUE(band->rect().contains(refresh->geometry())) << "刷新 inside the band";

        // Still away: the band's 刷新 says so in its box; a click elsewhere
        // reads quietly and the button under it refuses, one box a click.
        dialogs.clear();
        int reads = source.reads;
        QTest::mouseClick(refresh, Qt::LeftButton);
        EXPECT_EQ(source.reads, reads + 1);
        EXPECT_EQ(dialogs.texts(), QStringList{kGone});
        dialogs.clear();
        reads = source.reads;
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_EQ(source.reads, reads + 1) << "one read for the click";
        EXPECT_EQ(dialogs.texts(), QStringList{ui::UnloadedActionText(QStringLiteral("文件类别"))});
        EXPECT_EQ(saves, 0);

        // Back: read, and the click does nothing more.
        source.reachable = true;
        dialogs.clear();
        QTest::mouseClick(byBand ? static_cast<QWidget *>(refresh) : save, Qt::LeftButton);
        EXPECT_FALSE(ui::LoadFailed(w));
        EXPECT_TRUE(unreadWords(w).isEmpty());
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(saves, 0) << "the click that read saved what the window never showed";
        EXPECT_EQ(activations, 1) << "the activation skipped while it had not read runs with the read, as at an opening";
        settle();
        EXPECT_LT(caption->geometry().top(), captionTop) << "the layout back at the top";
        reads = source.reads;
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(source.reads, reads) << "a loaded window reads nothing on a click";
        EXPECT_EQ(activations, 1);
    }
}

// A window placed without a layout, of a fixed size: while the band shows,
// its controls lie below the band and the window is as much taller, its foot
// still whole; once it read, they are back where they were.
TEST(WindowLoading, AWindowWithoutALayoutMakesRoomForItsBand)
{
    ScriptedDialogs dialogs;
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    Source source;
    auto *w = new QWidget;
    w->setFixedSize(400, 240);
    auto *caption = new QLabel(QStringLiteral("待审批的签报"), w);
    caption->setGeometry(8, 4, 200, 20);
    auto *close = new QPushButton(QStringLiteral("退出"), w);
    close->setGeometry(300, 200, 90, 32);
    ui::LoadWindowStaysOpen(w, QStringLiteral("签报列表"), [&] { source.read(); });
    QMdiSubWindow *sub = area.addSubWindow(w);
    sub->show();
    area.setActiveSubWindow(sub);
    settle();
    ASSERT_TRUE(ui::LoadFailed(w));
    const QSize subSize = sub->size();

    const auto *band = w->findChild<QLabel *>(QStringLiteral("tavrinUnread"));
    ASSERT_TRUE(band && band->isVisible());
    const int room = band->height();
    EXPECT_GT(caption->geometry().top(), band->geometry().bottom()) << "the band covers the caption";
    EXPECT_EQ(caption->geometry().top(), 4 + room);
    EXPECT_EQ(w->size(), QSize(400, 240 + room));
    EXPECT_TRUE(w->rect().contains(close->geometry())) << "the foot cut";
    EXPECT_TRUE(sub->contentsRect().contains(QRect(w->mapTo(sub, QPoint()), w->size()))) << "the frame holds it";

    source.reachable = true;
    QTest::mouseClick(band->findChild<QToolButton *>(QStringLiteral("tavrinUnreadRefresh")), Qt::LeftButton);
    settle();
    EXPECT_FALSE(ui::LoadFailed(w));
    EXPECT_EQ(caption->geometry(), QRect(8, 4, 200, 20));
    EXPECT_EQ(close->geometry(), QRect(300, 200, 90, 32));
    EXPECT_EQ(w->size(), QSize(400, 240));
    EXPECT_EQ(sub->height(), subSize.height() - room);
}

} // namespace

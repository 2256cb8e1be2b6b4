// Where the dialog seam opens its windows: messages, input boxes, modal
// windows without a parent and file pickers open centred over the window they
// belong to, also when the program is not the active application.
#include "platform/ui.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `open` and returns the geometry of the modal window it shows, closing
// that window as a user would.
QRect shownGeometry(const std::function<void()> &open)
{
    QRect seen;
    std::function<void()> look;
    look = [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) {
            QTimer::singleShot(10, look);
            return;
        }
        seen = w->frameGeometry();
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else
            w->close();
    };
    QTimer::singleShot(0, look);
    open();
    return seen;
}

TEST(DialogPlacement, WindowsOpenCentredOverTheProgramsWindow)
{
    ui::QtDialogs qt;
    QMainWindow main;
    main.setGeometry(0, 0, 660, 500);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // The program is not in front: the focus went to a window that is gone
    // (another application's, as far as this program knows).
    {
        QWidget elsewhere;
        elsewhere.setGeometry(900, 600, 100, 100);
        elsewhere.show();
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    }
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    const QPoint centre = main.frameGeometry().center();

    struct Case {
        const char *what;
        std::function<void()> open;
    };
    QDialog parentless;
    parentless.resize(220, 120);
    const Case cases[] = {
        {"message", [&] { qt.message(ui::Message{QStringLiteral("保存成功！"), QStringLiteral("提示"), ui::vbOKOnly}); }},
        {"question", [&] { qt.message(ui::Message{QStringLiteral("确认删除？"), QStringLiteral("提示"), ui::vbYesNo}); }},
        {"input box", [&] { qt.input(QStringLiteral("请输入意见"), QStringLiteral("提示"), QString()); }},
        {"modal window without a parent", [&] { qt.exec(&parentless); }},
        {"file picker", [&] { qt.openFile(QStringLiteral("选择文件"), QString(), QStringLiteral("*.txt")); }},
        {"folder picker", [&] { qt.chooseFolder(QStringLiteral("选择文件夹"), QString()); }},
    };
    for (const Case &c : cases) {
        const QRect shown = shownGeometry(c.open);
        ASSERT_TRUE(shown.isValid()) << c.what;
        EXPECT_LE((shown.center() - centre).manhattanLength(), 4) << c.what << ": at " << shown.center().x() << ","
                                                                  << shown.center().y();
    }
}

} // namespace

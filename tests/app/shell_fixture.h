// The demo organisation in a fresh database, the dialog seam scripted and the
// program's ending caught, for driving the login and main windows.
#pragma once

#include "app/demo.h"
#include "app/fullschema.h"
#include "app/mainwindow.h"
#include "app/menus.h"
#include "app/program.h"

#include "common/db.h"
#include "common/session.h"
#include "platform/screens.h"
#include "scripted_dialogs.h"
#include "prepared.h"
#include "testdb.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(QLatin1Char('|')).toStdString() << ']'; }

// A stand-in screen that counts how often it was made and closed.
struct FakeScreenLog {
    int created = 0;
    int closed = 0;
    // One entry per creation: the override cursor's shape at that moment, or the arrow when none
    // is set.
    QList<Qt::CursorShape> cursorWhileCreated;
};

class FakeScreen : public QWidget {
public:
    explicit FakeScreen(FakeScreenLog *log) : m_log(log) {}

protected:
    void closeEvent(QCloseEvent *e) override
    {
        ++m_log->closed;
        QWidget::closeEvent(e);
    }

private:
    // Borrowed from the fixture; it must outlive the screen, since closeEvent writes to it.
    FakeScreenLog *m_log;
};

class ShellTest : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb{testsupport::DemoData()};
    db::Db d = db::main();
    ScriptedDialogs dialogs;
    // The program folder (banner logo, background, logout signal file).
    QTemporaryDir programDir;
    // Rises by one each time the program asks to end; a test expecting it to stay open checks for
    // 0.
    int programEnded = 0;
    QStringList fakeScreens;
    QHash<QString, FakeScreenLog *> logs;

    void SetUp() override
    {
        qputenv("TAVRIN_DATA_DIR", programDir.path().toLocal8Bit());
        app::setEndProgram([this] { ++programEnded; });
        app::setProgramCommandLine(QString());
        LaunchCommandLine.clear();
        common::clearSession();
        SpecialAuditFlag = false;
    }

    void TearDown() override
    {
        platform::ScreenRegistry::instance().closeAll();
        // Null when the test opened no main window, and deleting null does nothing.
        delete app::MDIForm1::instance();
        for (const QString &name : std::as_const(fakeScreens))
            platform::ScreenRegistry::instance().remove(name);
        // Only now does nothing point at the logs: closing wrote to them, and each registered
        // create function held one until its removal.
        qDeleteAll(logs);
        QApplication::processEvents();
        // The handler captured this fixture, so it is dropped before the fixture goes.
        app::setEndProgram({});
        app::setProgramCommandLine(QString());
        LaunchCommandLine.clear();
        common::clearSession();
        SpecialAuditFlag = false;
        qunsetenv("TAVRIN_DATA_DIR");
    }

    // Registers a stand-in for a screen of another area.
    FakeScreenLog &fakeScreen(const QString &name, bool ownWindow = false)
    {
        auto *log = new FakeScreenLog;
        logs.insert(name, log);
        fakeScreens << name;
        platform::ScreenInfo info;
        info.ownWindow = ownWindow;
        // Captures the pointer by value, so the function stays usable after fakeScreen returns.
        info.create = [log] {
            ++log->created;
            const QCursor *c = QGuiApplication::overrideCursor();
            log->cursorWhileCreated << (c ? c->shape() : Qt::ArrowCursor);
            return new FakeScreen(log);
        };
        platform::ScreenRegistry::instance().add(name, info);
        return *log;
    }

    // The main window must exist, as its instance is used unchecked.
    static QStringList enabledVisibleItems()
    {
        QStringList out;
        for (QAction *a : app::MDIForm1::instance()->menuControls())
            if (app::MenuEnabled(a) && !a->isSeparator())
                out << a->objectName();
        return out;
    }
};

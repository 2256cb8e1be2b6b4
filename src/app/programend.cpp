#include "programend.h"

#include "program.h"

#include "common/connection.h"
#include "common/db.h"
#include "common/typedquery.h"
#include "platform/endsignals.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QThread>
#include <QTimer>
#include <atomic>

namespace app {

namespace {

// The program's database has been closed (once, whichever end came first).
std::atomic<bool> g_closed{false};
QtMessageHandler g_nextHandler = nullptr;
// After a signal: leaves every event loop that runs from then on (a box the
// code that was waiting opens as its wait ends), until the main loop has
// returned.
QTimer *g_leaving = nullptr;

void endOnSignal(int signal)
{
    // As 退出 does: every running event loop is left, the modal ones
    // included; the database closes once the main loop has returned.
    EndProgram(128 + signal);
    if (!g_leaving && QCoreApplication::instance()) {
        g_leaving = new QTimer(QCoreApplication::instance());
        QObject::connect(g_leaving, &QTimer::timeout, [signal] { QCoreApplication::exit(128 + signal); });
        g_leaving->start(50);
    }
    // A typed query's wait, which turns this thread's events, ends with its
    // worker instead of running on to its own end.
    db::EndTypedQueriesForQuit();
}

// Qt's words as its X11 connection breaks; it then calls exit(1), which
// runs none of the program's closing work.
bool displayLost(QtMsgType type, const QString &message)
{
    return type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"));
}

void closeOnLostDisplay(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_nextHandler)
        g_nextHandler(type, context, message);
    const QCoreApplication *application = QCoreApplication::instance();
    if (!displayLost(type, message) || !application || QThread::currentThread() != application->thread())
        return;
    if (g_closed.exchange(true))
        return;
    // Everything is still there (the process ends once this returns); the
    // worker ends first, then the program's own connection closes, which on
    // SQLite is then the last on the file. A typed query's wait may be on
    // this thread's stack: nothing waits for its statement.
    db::EndTypedQueriesForQuit();
    const QString name = db::main().connectionName();
    if (QSqlDatabase::contains(name))
        QSqlDatabase::database(name, false).close();
}

} // namespace

void WatchProgramEnds()
{
    platform::EndOnSignals(endOnSignal);
    g_nextHandler = qInstallMessageHandler(closeOnLostDisplay);
}

int RunUntilEnded()
{
    // A signal that came while a window of the start-up ran its own loop has
    // asked for the end already.
    int status = platform::EndingSignal() != 0 ? EndProgramStatus() : QApplication::exec();
    // A signal's status stands, whatever the code its end cut short asked
    // for on its way out (a failed login's end).
    if (platform::EndingSignal() != 0)
        status = 128 + platform::EndingSignal();
    delete g_leaving;
    g_leaving = nullptr;
    if (!g_closed.exchange(true))
        common::CloseProgramDatabase();
    return status;
}

} // namespace app

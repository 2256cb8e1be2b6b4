// Start-up of the shell. Budgets: program start to the login window shown
// under 300 ms; login (OK pressed) to the main window shown under 200 ms on a
// demo database grown to 5,000 staff and 10,000 post assignments.
#include "app/demo.h"
#include "app/fullschema.h"
#include "app/login.h"
#include "app/mainwindow.h"
#include "app/program.h"
#include "cold_cache.h"

#include "common/connection.h"
#include "common/db.h"
#include "common/session.h"
#include "common/settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A program started until its first window shows (it ends then), whole
// process, wall time. `platform` is Qt's window system: offscreen unless
// the environment names one, or the X server of $DISPLAY ("xcb").
void startUntilShown(benchmark::State &state, const QString &program, const QStringList &args,
                     const QString &platform = QString())
{
    // Works on a copy of the environment, so the window system chosen here affects the child
    // program and not this process. A platform passed by the caller replaces an inherited
    // QT_QPA_PLATFORM; without one, the inherited value stands and offscreen is only the fallback.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!platform.isEmpty()) {
        // Checked before the loop, since a Qt program cannot open a window through xcb without a
        // display; the run then reports the cause instead of a failed start.
        if (platform == QLatin1String("xcb") && env.value(QStringLiteral("DISPLAY")).isEmpty()) {
            state.SkipWithError("no X server: run under xvfb-run");
            return;
        }
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    } else if (!env.contains(QStringLiteral("QT_QPA_PLATFORM"))) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    for (auto _ : Runs(state)) {
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        // Started before the launch and read after the process has ended, so creating the process,
        // loading its libraries and its exit all count.
        t.start();
        p.start(program, args);
        // Waits at most 10 seconds. A launch that fails, a timeout and a non-zero exit code all
        // end the run; on a timeout the QProcess destructor kills the child.
        if (!p.waitForFinished(10000) || p.exitCode() != 0) {
            state.SkipWithError("the program did not start");
            break;
        }
        // The library expects seconds: 250,000,000 ns becomes 0.25. The value counts only for
        // benchmarks registered with UseManualTime, as all callers of this function are.
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}

// The real executable, started until its login window shows, beside a
// minimal Qt window program on the same machine.
void BM_ProgramStartToLoginWindow(benchmark::State &state)
{
    // The switch makes the program end by itself once the window shows; without it the wait would
    // run into the timeout.
    startUntilShown(state, QStringLiteral(TAVRIN_EXECUTABLE), {QStringLiteral("--benchmark-startup")});
}
BENCHMARK(BM_ProgramStartToLoginWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MinimalQtWindowStart(benchmark::State &state)
{
    // Started without arguments, so this program has to end by itself with exit code 0.
    startUntilShown(state, QStringLiteral(MINIMAL_WINDOW_EXECUTABLE), {});
}
BENCHMARK(BM_MinimalQtWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Both again on an X server (under xvfb-run, as users see the program): what
// the window system itself loads at start counts there too.
void BM_ProgramStartToLoginWindow_X11(benchmark::State &state)
{
    startUntilShown(state, QStringLiteral(TAVRIN_EXECUTABLE), {QStringLiteral("--benchmark-startup")},
                    QStringLiteral("xcb"));
}
BENCHMARK(BM_ProgramStartToLoginWindow_X11)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MinimalQtWindowStart_X11(benchmark::State &state)
{
    startUntilShown(state, QStringLiteral(MINIMAL_WINDOW_EXECUTABLE), {}, QStringLiteral("xcb"));
}
BENCHMARK(BM_MinimalQtWindowStart_X11)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The login window's load and first showing, in this process.
void BM_LoginWindowShown(benchmark::State &state)
{
    app::setProgramCommandLine(QString());
    for (auto _ : Runs(state)) {
        // A new window for each iteration, destroyed at the end of the pass, so its destruction is
        // in the figure as well.
        auto login = std::make_unique<app::frmLogin>();
        login->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(login->isVisible());
    }
}
BENCHMARK(BM_LoginWindowShown)->Unit(benchmark::kMillisecond)->Iterations(20);

// The demo company grown to 5,000 staff with two current posts each (10,000
// assignments) on 2,500 more posts.
class GrownDemo {
public:
    // Creates the demo file, writes a settings file that names it, connects through those settings
    // as the program does, and then adds the rows. Failures are thrown, and loginToMainWindow
    // turns them into a skipped benchmark.
    GrownDemo()
    {
        file = dir.filePath(QStringLiteral("grown.db"));
        QString error;
        if (!app::CreateDemoDatabase(file, &error))
            throw std::runtime_error(error.toStdString());
        ini = dir.filePath(QStringLiteral("Morvessa2011.ini"));
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("DBConfig/Driver"), QStringLiteral("QSQLITE"));
        s.setValue(QStringLiteral("DBConfig/DBname"), file);
        // Writes the settings to disk now, because LoadSettingsAndConnect reads them from the file
        // while s is still open.
        s.sync();
        common::setSettingsFilePath(ini);
        if (!common::LoadSettingsAndConnect())
            throw std::runtime_error("cannot open the grown demo database");
        const db::Db d = db::main();
        d.transaction([&] {
            // Tops up to 5,000 with whatever the demo company lacks. The new numbers are a 9 and
            // four digits, so i = 42 becomes 90042, the user of the two-post benchmark.
            const int staff = 5000 - d.scalar(QStringLiteral("SELECT count(*) FROM 员工档案")).toInt();
            for (int i = 0; i < staff; ++i)
                d.exec(QStringLiteral("INSERT INTO 员工档案 (工号, 姓名, 帐号密码) VALUES (?, ?, '123456')"),
                       {QStringLiteral("9%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("员工%1").arg(i)});
            // Posts G0000 to G2499, in turn in two departments: even ones in 1002, odd ones in
            // 100801. Each also gets its permission row.
            for (int i = 0; i < 2500; ++i) {
                const QString post = QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0'));
                d.exec(QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 岗位类别代号)"
                                      " VALUES (?, ?, ?, '04')"),
                       {post, QStringLiteral("岗位%1").arg(i), i % 2 ? QStringLiteral("100801") : QStringLiteral("1002")});
                d.exec(QStringLiteral("INSERT INTO 岗位权限设置 (组代号, 岗位代号, 授权) VALUES ('01', ?, 1)"), {post});
            }
            const int assignments = 10000 - d.scalar(QStringLiteral("SELECT count(*) FROM 岗位员工new")).toInt();
            // Two neighbouring values of i give one employee two posts, the even one marked as
            // main: i = 84 and 85 give 90042 the posts G0084 and G0085. The remainders keep posts
            // and employees within those inserted above, so a post is shared by several employees.
            for (int i = 0; i < assignments; ++i)
                d.exec(QStringLiteral("INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期, 主要岗位) VALUES (?, ?, ?, ?)"),
                       {QStringLiteral("G%1").arg(i % 2500, 4, 10, QLatin1Char('0')),
                        QStringLiteral("9%1").arg((i / 2) % staff, 4, 10, QLatin1Char('0')), QDate(2020, 1, 1),
                        i % 2 == 0 ? 1 : 0});
        });
    }
    // Takes the settings path back before the members are destroyed, since the settings file goes
    // away with the temporary folder.
    ~GrownDemo() { common::setSettingsFilePath(QString()); }

    // Removes the folder, with the database and the settings file in it, when the object is
    // destroyed.
    QTemporaryDir dir;
    QString file, ini;
};

void loginToMainWindow(benchmark::State &state, const QString &user)
{
    // Each run builds its own database before the loop, so none of that work is timed. The pointer
    // lives to the end of the function because the windows use the connection throughout.
    std::unique_ptr<GrownDemo> demo;
    try {
        demo = std::make_unique<GrownDemo>();
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["staff"] = db::main().scalar(QStringLiteral("SELECT count(*) FROM 员工档案")).toDouble();
    state.counters["assignments"] = db::main().scalar(QStringLiteral("SELECT count(*) FROM 岗位员工new")).toDouble();
    app::setProgramCommandLine(QString());
    // An empty handler stands in for ending the program while the loop opens and deletes windows;
    // it is cleared again after the loop.
    app::setEndProgram([] {});
    // Collects the messages raised during login; the check below treats even one as a failure.
    app::ConsoleDialogs console;
    for (auto _ : Runs(state)) {
        // Creating, filling and drawing the login window is left out; the clock starts again just
        // before OK is pressed.
        state.PauseTiming();
        auto login = std::make_unique<app::frmLogin>();
        login->show();
        login->TxtUser->setText(user);
        login->txtPassword->setText(QStringLiteral("123456"));
        QApplication::processEvents();
        state.ResumeTiming();

        // click() runs the button's handler before it returns, so List1 can be examined at once.
        login->cmdOK->click();
        // With more than one entry the login waits for a choice, so the second one is picked (rows
        // count from 0) and its double-click handler is called directly. Otherwise this step is
        // skipped.
        if (login->List1->count() > 1) {
            login->List1->setCurrentRow(1);
            login->List1_DblClick();
        }
        QApplication::processEvents();
        // Without this check a refused login would be reported as a very fast one.
        if (!app::MDIForm1::instance() || !app::MDIForm1::instance()->isVisible() || !console.messages.isEmpty()) {
            state.SkipWithError(("the main window did not open: " + console.messages.join(QLatin1Char(' '))).toStdString().c_str());
            break;
        }

        // Taking the windows down is not timed. The main window must be gone before the next pass,
        // or the check above could find the old one. The clock runs again before the loop takes
        // its next step.
        state.PauseTiming();
        delete app::MDIForm1::instance();
        login.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    app::setEndProgram({});
}

// This user comes from the demo company itself; the added employees all have numbers that start
// with 9.
void BM_LoginToMainWindow_OnePost(benchmark::State &state) { loginToMainWindow(state, QStringLiteral("1012")); }
BENCHMARK(BM_LoginToMainWindow_OnePost)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LoginToMainWindow_TwoPosts(benchmark::State &state) { loginToMainWindow(state, QStringLiteral("90042")); }
// A fixed count, since each pass also spends untimed work on building and deleting windows.
BENCHMARK(BM_LoginToMainWindow_TwoPosts)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

// What a user waits for in every window a menu opens: a demo user logs in
// through the login window, and each item of the main window's menus that
// opens a screen is chosen in turn (BM_WaitMenu/<item>), timed from the
// menu's command to the screen shown in the main window's MDI area, its lists
// filled and drawn (see user_waits.h); the screen is closed between runs,
// untimed. The data are the demo organisation's (app::FillDemoData), on
// SQLite, or on PostgreSQL when TAVRIN_BENCH_PG_PORT names a server. The
// windows the issue of speed is about at full scale stand in their areas'
// programs beside their statements (BM_Wait… in bench_desk, bench_archive,
// bench_attendance, bench_signreport_statistics, bench_evaluation_results and
// bench_rounds); these figures have no bare side and are held to the opening
// limit only (200 ms).
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"

#include "app/areascreens.h"
#include "app/demo.h"
#include "app/fullschema.h"
#include "app/login.h"
#include "app/mainwindow.h"
#include "app/menus.h"
#include "app/program.h"
#include "common/db.h"
#include "common/session.h"
#include "common/settings.h"
#include "platform/screens.h"
#include "user_waits.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

struct World {
    QTemporaryDir programFolder;
    BenchDatabase base{QStringLiteral("user_waits")};
    db::Db db = db::main();
    QuietDialogs silent;
    app::MDIForm1 *main = nullptr;

    World()
    {
        qputenv("TAVRIN_DATA_DIR", programFolder.path().toLocal8Bit());
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        ui::setDialogs(&silent);
        // The program's own ending (a screen's 退出 on the main window) is
        // not the benchmark's.
        app::setEndProgram([] {});
        db.transaction([&] {
            app::CreateFullSchema(db);
            app::FillDemoData(db);
        });
        SettleWorld(db);
        app::RegisterAreaScreens();
        writeSettings();
        // The demo's office manager, through the login window.
        app::frmLogin login;
        login.show();
        login.TxtUser->setText(QStringLiteral("1003"));
        login.txtPassword->setText(QStringLiteral("123456"));
        login.cmdOK->click();
        if (!login.loggedIn() && login.List1 && login.List1->count() > 0) {
            login.List1->setCurrentRow(0);
            login.List1_DblClick();
        }
        main = app::MDIForm1::instance();
        if (main)
            main->resize(1280, 860);
        QApplication::processEvents();
    }

    void writeSettings() const;
};

// The settings the login window connects with: the benchmark's database.
void World::writeSettings() const
{
    const QString file = programFolder.filePath(QStringLiteral("Morvessa2011.ini"));
    common::setSettingsFilePath(file);
    QSettings s(file, QSettings::IniFormat);
    const QByteArray port = qgetenv("TAVRIN_BENCH_PG_PORT");
    if (port.isEmpty()) {
        s.setValue(QStringLiteral("DBConfig/Driver"), QStringLiteral("QSQLITE"));
        s.setValue(QStringLiteral("DBConfig/DBname"), base.dir() + QStringLiteral("/user_waits.db"));
    } else {
        s.setValue(QStringLiteral("DBConfig/Driver"), QStringLiteral("QPSQL"));
        s.setValue(QStringLiteral("DBConfig/Svr"), QStringLiteral("127.0.0.1:") + QString::fromLatin1(port));
        s.setValue(QStringLiteral("DBConfig/UID"), QStringLiteral("postgres"));
        s.setValue(QStringLiteral("DBConfig/DBname"), QStringLiteral("tavrin_bench_user_waits"));
    }
    s.sync();
}

World &world()
{
    // Not a static object: its windows would go after the application (the
    // benchmarks' main deletes them before it ends).
    static World *w = new World;
    // Its folders (the program's and the database file's) go at exit all the same.
    static const bool removedAtExit = [] {
        std::atexit([] {
            QDir(w->programFolder.path()).removeRecursively();
            QDir(w->base.dir()).removeRecursively();
        });
        return true;
    }();
    (void)removedAtExit;
    return *w;
}

// The menu item of that caption in the main window, enabled whatever the
// post's permissions say.
QAction *menuItem(const QString &caption)
{
    app::MDIForm1 *main = world().main;
    if (!main)
        return nullptr;
    QAction *a = main->menuItem(caption);
    if (!a)
        for (QAction *c : main->menuControls())
            if (c->text().remove(QLatin1Char('&')) == caption)
                a = c;
    if (a)
        app::SetMenuEnabled(a, true);
    return a;
}

void closeAll()
{
    platform::ScreenRegistry::instance().closeAll();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_WaitMenu(benchmark::State &state, const app::ScreenCommand &command)
{
    if (!world().base.ok()) {
        state.SkipWithError("no database");
        return;
    }
    QAction *item = menuItem(command.item);
    if (!item || !platform::ScreenRegistry::instance().contains(command.screen)) {
        state.SkipWithError("no such menu item or screen");
        return;
    }
    closeAll();
    // A first opening, untimed: the program's once-only costs are the
    // start-up's.
    item->trigger();
    WaitsSettleAndPaint(platform::ScreenRegistry::instance().instanceOf(command.screen));
    closeAll();
    for (auto _ : Runs(state)) {
        item->trigger();
        QWidget *w = platform::ScreenRegistry::instance().instanceOf(command.screen);
        WaitsSettleAndPaint(w);
        state.PauseTiming();
        if (!w) {
            state.SkipWithError("the menu opened nothing");
            break;
        }
        closeAll();
        state.ResumeTiming();
    }
}

// One figure per menu item that opens a screen.
[[maybe_unused]] const bool registered = [] {
    for (const app::ScreenCommand &c : app::ScreenCommands())
        benchmark::RegisterBenchmark(("BM_WaitMenu/" + c.item).toStdString().c_str(), BM_WaitMenu, c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();

} // namespace

// The program: its own options first, then the login window with the rest
// of the command line, which a launcher uses to hand over a session.
//   --create-demo <file>   creates the demo database and ends
//   --create-schema        creates every table in the empty database that
//                          the settings name, and ends
//   --create-server-demo   creates every table and the demo data in the empty
//                          database that the settings name (the demo data
//                          alone where its tables are there, empty), and ends
// The three set-up options stand alone: with anything else on the command
// line the program refuses it, naming the first surplus word.
//   --screenshot <file>    saves the window in front once start-up settled
//   --choose <name>        after the login, the menu item chosen, or the
//                          screen or window of that name opened in the main
//                          window (with --screenshot: before the picture)
//   --context <key=value>  with --choose: a context value of the window opened
//   --benchmark-startup    ends as soon as the login window shows
//   --help                 lists the options and ends
#include "areascreens.h"
#include "choose.h"
#include "demo.h"
#include "fullschema.h"
#include "login.h"
#include "mainwindow.h"
#include "menus.h"

#include "common/connection.h"
#include "common/schema.h"
#include "common/typedquery.h"
#include "platform/allocator.h"
#include "platform/programlocale.h"
#include "platform/screens.h"
#include "platform/ui.h"
#include "program.h"
#include "programend.h"
#ifdef TAVRIN_HAVE_WEB
#include "platform/web/webbodyview.h"
#endif

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QEventLoop>
#include <QTimer>
#include <QVariantMap>
#include <cstdio>
#include <unistd.h>

namespace {

struct Options {
    QString screenshot;
    QString choose;
    QVariantMap context;
    bool benchmarkStartup = false;
    bool bad = false;
};

// Takes the program's own options from the front of `args` (the set-up
// options, which stand alone, were taken before).
Options takeOptions(QStringList &args)
{
    Options o;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--"))
            break;
        if (option == QLatin1String("--benchmark-startup")) {
            o.benchmarkStartup = true;
        } else if (option == QLatin1String("--screenshot") && !args.isEmpty()) {
            o.screenshot = args.takeFirst();
        } else if (option == QLatin1String("--choose") && !args.isEmpty()) {
            o.choose = args.takeFirst();
        } else if (option == QLatin1String("--context") && !args.isEmpty()
                   && args.first().contains(QLatin1Char('='))) {
            const QString pair = args.takeFirst();
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            o.context.insert(pair.left(eq), pair.mid(eq + 1));

        } else if (app::TakesValue(option)) {
            app::SayError(app::MissingValueText(option));
            o.bad = true;
        } else {
            app::SayError(app::UnknownOptionText(option));
            o.bad = true;
        }
    }
    return o;
}

// A command line that cannot be used: the options follow its refusal.
int refuseCommandLine()
{
    std::fputs(app::UsageText().toUtf8().constData(), stderr);
    return 2;
}

// Chinese text in one face where the system has one; Qt falls back per
// character otherwise.
void useChineseCapableFont()
{
    QFont f = QApplication::font();
    QStringList families = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei"),
                            QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Source Han Sans SC")};
    families << f.families();
    f.setFamilies(families);
    f.setPointSize(9);
    QApplication::setFont(f);
}

// Creates the whole schema in the database of the settings, which must not
// hold the program's tables yet.
int createSchema()
{
    app::ConsoleDialogs console;
    if (!common::LoadSettingsAndConnect())
        return 1;
    const db::Db d = db::main();
    try {
        if (common::tableExists(d, QStringLiteral("员工档案"))) {
            // Tables the settings' user may not read or write are named: the
            // tables being there is not what stops that user.
            const QString denied = app::UnwritableTablesText(d);
            app::SayError(denied.isEmpty() ? app::ProgramTablesThereText(d) + QStringLiteral("。") : denied);
            return 1;
        }
        QStringList made;
        d.transaction([&] {
            const QStringList before = app::StoredTables(d);
            app::CreateFullSchema(d);
            made = app::StoredTables(d);
            for (const QString &t : before)
                made.removeAll(t);
        });
        // What was made is there for every session (never only this one's
        // temporary tables): seen again from a new session.
        QStringList missing{QStringLiteral("员工档案")};
        if (made.contains(missing.first()) && common::ReopenConnection()) {
            const QStringList stored = app::StoredTables(d);
            missing.clear();
            for (const QString &t : made)
                if (!stored.contains(t))
                    missing << t;
        }
        if (!missing.isEmpty()) {
            app::SayError(QStringLiteral("%1中没有建成数据表：建立之后找不到表“%2”。").arg(app::DatabasePlace(d), missing.first()));
            return 1;
        }
    } catch (const db::Error &e) {
        app::SayError(app::SetUpFailureText(d, e));
        return 1;
    }
    std::printf("tavrin: %s\n", qPrintable(QStringLiteral("已在%1中建立全部数据表。").arg(app::DatabasePlace(d))));
    return 0;
}

// The demo in the database of the settings (the shared server), which must
// hold no data yet: into the program's tables where they are there (empty),
// with every table otherwise.
int createServerDemo()
{
    app::ConsoleDialogs console;
    QString error;
    bool madeTables = false;
    if (!app::CreateDemoInConfiguredDatabase(&error, &madeTables)) {
        app::SayError(error);
        return 1;
    }
    std::printf("tavrin: %s\n", qPrintable(app::ServerDemoDoneText(db::main(), madeTables)));
    return 0;
}

int createDemo(const QString &file)
{
    app::ConsoleDialogs console;
    QString error;
    if (!app::CreateDemoDatabase(file, &error)) {
        app::SayError(error);
        return 1;
    }
    return 0;
}

// Chooses the menu item, or opens the screen or window, of that name before
// the picture; what stops it is written to the standard error.
void choose(const QString &name, const QVariantMap &context)
{
    app::OpenChosenWindow(name, context, [](const QString &text) { app::SayError(text); });
}

// Before the picture is taken, the pages in view finish loading (as the user
// would wait for them); each says on the standard output whether it loaded.
void waitForPages()
{
#ifdef TAVRIN_HAVE_WEB
    for (QWidget *top : QApplication::topLevelWidgets())
        for (auto *page : top->findChildren<platform::WebBodyView *>())
            if (page->isVisible()) {
                const bool ok = page->waitLoaded(30000);
                std::printf("tavrin: page %s %s\n", ok ? "loaded" : "not loaded",
                            qPrintable(page->url().toString()));
            }
    std::fflush(stdout);
    // A loaded page is drawn a moment later by the engine's own process.
    QEventLoop settle;
    QTimer::singleShot(1500, &settle, &QEventLoop::quit);
    settle.exec();
#endif
}

// Says for each page in view whether the picture shows it drawn: a page the
// engine has not painted yet is one plain colour.
void reportDrawnPages(QWidget *w, const QPixmap &shot)
{
#ifdef TAVRIN_HAVE_WEB
    if (!w || shot.isNull())
        return;
    const QImage image = shot.toImage();
    const QPoint origin = w->frameGeometry().topLeft();
    for (auto *page : w->findChildren<platform::WebBodyView *>()) {
        if (!page->isVisible())
            continue;
        const QRect area = QRect(page->mapToGlobal(QPoint(0, 0)) - origin, page->size()).intersected(image.rect());
        bool drawn = false;
        for (int y = area.top(); y <= area.bottom() && !drawn; y += 2)
            for (int x = area.left(); x <= area.right() && !drawn; x += 2)
                drawn = image.pixel(x, y) != image.pixel(area.topLeft());
        std::printf("tavrin: page %s\n", drawn ? "drawn" : "blank");
    }
    std::fflush(stdout);
#else
    Q_UNUSED(w);
    Q_UNUSED(shot);
#endif
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer clock;
    clock.start();
    platform::KeepFreedMemoryForReuse();
    for (int i = 1; i < argc && qstrcmp(argv[i], "--") != 0; ++i)
        if (qstrcmp(argv[i], "--help") == 0) {
            std::fputs(app::UsageText().toUtf8().constData(), stdout);
            return 0;
        }
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    const app::SetUpCommand setUp = app::FindSetUpCommand(words);
    if (!setUp.refusal.isEmpty()) {
        app::SayError(setUp.refusal);
        return refuseCommandLine();
    }
    // A file the program is to write whose name it cannot use, or whose
    // folder is missing, is refused before anything starts.
    const QString refusal = app::FileArgumentRefusal(argc, argv);
    if (!refusal.isEmpty()) {
        app::SayError(refusal);
        return 1;
    }
    app::TurnOffWebSandboxForRoot(geteuid());
    // Creating the demo database or the schema needs no display.
    if (setUp.option == QLatin1String("--create-schema")) {
        QCoreApplication core(argc, argv);
        return createSchema();
    }
    if (!setUp.option.isEmpty()) {
        // The demo draws its pictures with fonts: Qt's GUI part, no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication gui(argc, argv);
        if (setUp.option == QLatin1String("--create-demo"))
            return createDemo(setUp.file);
        return createServerDemo();
    }

    QApplication application(argc, argv);
    // SIGTERM, SIGHUP and SIGINT end the program as 退出 does, and a lost
    // display closes its database before the process ends.
    app::WatchProgramEnds();
    // The typed-query runner ends before the application object goes,
    // whatever it is doing (a connection being opened ahead included).
    const auto typedQueriesEnded = qScopeGuard([] { db::EndTypedQueries(); });
    // Chinese dates, calendars, numbers and Qt's own dialog texts whatever
    // the system's LANG.
    platform::UseProgramLocale();
    // The web engine, loaded later as a module, shares its drawing contexts
    // with the program's. Set once the application is made, the attribute
    // does not have Qt make the shared context (and load the OpenGL driver)
    // at start; the first page shown makes it (platform::WebBodyView). Qt's
    // notice that the attribute belongs before the application is not shown.
    const QtMessageHandler messages = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(messages);
    QApplication::setApplicationName(QStringLiteral("Tavrin"));
    QApplication::setWindowIcon(app::ProgramIcon());
    // The program ends through its own commands (exit, logout's Cancel,
    // closing the main window), never because a window went away.
    QApplication::setQuitOnLastWindowClosed(false);

    QStringList args = QApplication::arguments().mid(1);
    const Options options = takeOptions(args);
    if (options.bad)
        return refuseCommandLine();

    app::setProgramCommandLine(app::JoinArguments(args));
    useChineseCapableFont();
    app::RegisterAreaScreens();

    // Without a picture to take, the chosen window opens once the session
    // has started, as the user would open it.
    if (options.screenshot.isEmpty() && !options.choose.isEmpty())
        app::setStartChoice({options.choose, options.context});

    auto *login = new app::frmLogin;
    login->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<app::frmLogin> loginWindow(login);
    if (!login->sessionStarted())
        login->show();

    if (options.benchmarkStartup) {
        QApplication::processEvents();
        std::printf("startup %.1f ms\n", clock.nsecsElapsed() / 1e6);
        return 0;
    }
    if (!options.screenshot.isEmpty()) {
        if (!options.choose.isEmpty())
            QTimer::singleShot(700, &application,
                               [item = options.choose, context = options.context] { choose(item, context); });
        // The window in front once start-up has settled, as the user sees it.
        QTimer::singleShot(2000, &application, [file = options.screenshot] {
            waitForPages();
            QWidget *w = QApplication::activeWindow();
            if (!w)
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->isVisible())
                        w = top;
            // On an X server the picture is the screen's, window manager's
            // frame and any box on top included; elsewhere the window's own.
            QPixmap shot;
            if (w && QGuiApplication::platformName() == QLatin1String("xcb") && w->screen()) {
                const QRect frame = w->frameGeometry();
                shot = w->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
            }
            if (w && shot.isNull())
                shot = w->grab();
            reportDrawnPages(w, shot);
            if (!w || !shot.save(file)) {
                app::SayError(app::ScreenshotNotWrittenText(file));
                QCoreApplication::exit(1);
                return;
            }
            QCoreApplication::exit(0);
        });
    }
    return app::RunUntilEnded();
}

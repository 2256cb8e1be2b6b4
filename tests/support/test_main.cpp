// The main of every test binary: a QApplication (offscreen unless a platform
// is chosen) and GoogleTest.
#include "platform/programlocale.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every test binary has a home of its own: the documents folder the
    // program writes into, and the settings Qt's test mode keeps, belong to
    // this process alone. Test binaries run side by side, and a test that
    // empties its documents folder must touch neither another's files nor
    // the user's own. Font caches stay where they are.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tavrin-test-home-XXXXXX"));
    if (home.isValid()) {
        if (qEnvironmentVariableIsEmpty("XDG_CACHE_HOME"))
            qputenv("XDG_CACHE_HOME", QFile::encodeName(QDir::homePath() + QStringLiteral("/.cache")));
        qputenv("HOME", QFile::encodeName(home.path()));
    }
    // The web engine, loaded later as a module, shares its drawing contexts
    // with the program's: that must be settled before the application starts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrin"));
    // The program's own default locale, whatever the system's LANG.
    platform::UseProgramLocale();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

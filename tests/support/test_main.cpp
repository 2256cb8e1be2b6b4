// The main of every test binary: a QApplication (offscreen unless a platform
// is chosen) and GoogleTest.
#include "platform/programlocale.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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

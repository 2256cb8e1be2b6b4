/*
 * Sets the process's default locale and installs Qt's translations for it. The locale is set on
 * each call, the translators only once an application exists.
 */
#include "programlocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

namespace {
// Set once at least one catalogue is installed; later calls then add no second set.
bool g_translated = false;
} // namespace

QLocale ProgramLocale() { return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China); }

void UseProgramLocale()
{
    QLocale::setDefault(ProgramLocale());
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || g_translated)
        return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogue : {"qtbase", "qtwebengine", "qtmultimedia"}) {
        // The application owns an installed translator, which must outlive this call; one that
        // fails is deleted at once.
        auto *t = new QTranslator(application);
        if (t->load(ProgramLocale(), QString::fromLatin1(catalogue), QStringLiteral("_"), folder)
            && QCoreApplication::installTranslator(t))
            g_translated = true;
        else
            delete t;
    }
}

bool QtTranslationsLoaded() { return g_translated; }

} // namespace platform

/*
 * Finds shared libraries at run time and hands out their functions by name. Modules are searched
 * for in a list of folders and kept in a table shared by all callers under a lock, while system
 * libraries are loaded by name and version and keep no record here.
 */
#include "platform/modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QStringList>

namespace platform {

QStringList ModuleFolders()
{
    QStringList folders;
    const QString own = qEnvironmentVariable("TAVRIN_MODULE_DIR");
    if (!own.isEmpty())
        folders << own;
    // Without an application object the program's folder is unknown, so only the other folders are
    // searched.
    if (QCoreApplication::instance()) {
        const QString app = QCoreApplication::applicationDirPath();
        // With the program in /opt/bin, the second folder becomes /opt/lib/tavrin.
        folders << app << QDir::cleanPath(app + QStringLiteral("/../lib/tavrin"));
    }
#ifdef TAVRIN_MODULE_BUILD_DIR
    folders << QStringLiteral(TAVRIN_MODULE_BUILD_DIR);
#endif
    return folders;
}

bool LoadSystemLibrary(const QString &name, int version, bool exportSymbols,
                       const std::function<void(const LibraryResolver &)> &take, QString *error)
{
    QLibrary library(name, version);
    if (exportSymbols)
        library.setLoadHints(QLibrary::ExportExternalSymbolsHint);
    if (!library.load()) {
        if (error)
            *error = library.errorString();
        return false;
    }
    bool all = true;
    // The resolver refers to locals of this call, so `take` must not keep it. A missing function
    // gives null but does not stop `take`, which may therefore have stored null pointers when the
    // result is false.
    take([&](const char *symbol) {
        const QFunctionPointer f = library.resolve(symbol);
        all = all && f;
        return f;
    });
    if (!all && error)
        *error = QStringLiteral("lib%1.so.%2 lacks a function the program uses").arg(name).arg(version);
    // The library stays loaded for the rest of the run (QLibrary only lets go
    // on unload()).
    return all;
}

QFunctionPointer ModuleFunction(const QString &name, const char *symbol, QString *error)
{
    static QMutex mutex;
    static QHash<QString, QLibrary *> loaded;
    // Held through loading and resolving, so two threads cannot load the same module twice.
    const QMutexLocker lock(&mutex);
    QLibrary *library = loaded.value(name);
    if (!library) {
        const QString file = QStringLiteral("lib") + name + QStringLiteral(".so");
        QString why = QStringLiteral("%1 not found").arg(file);
        for (const QString &folder : ModuleFolders()) {
            const QString path = QDir(folder).filePath(file);
            if (!QFileInfo::exists(path))
                continue;
            auto *candidate = new QLibrary(path);
            if (candidate->load()) {
                library = candidate;
                break;
            }
            // A file that fails to load does not end the search; if no later folder works, the
            // last such failure is reported.
            why = candidate->errorString();
            delete candidate;
        }
        if (!library) {
            if (error)
                *error = why;
            return nullptr;
        }
        // Only successes are stored, so a failed module is searched for again on the next call.
        loaded.insert(name, library);
    }
    QFunctionPointer f = library->resolve(symbol);
    if (!f && error)
        *error = library->errorString();
    return f;
}

} // namespace platform

/*
 * Forwards workbook and package calls to a table of function pointers obtained from a module on
 * demand. Each public call first gets a usable error pointer, then the table, and calls through it
 * only if there is one. The table pointer is kept for later calls, while a failed load is not, so
 * the next call tries again.
 */
#include "xlsxexport.h"

#include "common/xlsx/xlsx_module.h"
#include "platform/modules.h"

#include <atomic>

namespace common::xlsx {

const ModuleFunctions *moduleFunctions(QString *error)
{
    // Atomic because calls on different threads may meet here; two first calls can both fetch the
    // table and both store it.
    static std::atomic<const ModuleFunctions *> functions = nullptr;
    if (const ModuleFunctions *known = functions.load())
        return known;
    QString why;
    const auto entry = reinterpret_cast<ModuleEntry>(
        platform::ModuleFunction(QString::fromLatin1(kModuleName), kModuleEntry, &why));
    // `error` is written without a null check, so callers must pass a real pointer.
    if (!entry) {
        *error = QStringLiteral("无法载入工作簿模块：%1").arg(why);
        return nullptr;
    }
    functions = entry();
    return functions.load();
}

namespace {

// The module's functions, `error` made to point at a cleared message.
const ModuleFunctions *moduleWithError(QString *&error, QString &ignored)
{
    // `error` is a reference to the caller's own pointer, and `ignored` lives in the caller, so
    // the replacement stays valid for the module call that follows.
    if (!error)
        error = &ignored;
    error->clear();
    return moduleFunctions(error);
}

} // namespace

bool writeSheet(const QString &path, const SheetContent &content, QString *error)
{
    QString ignored;
    const ModuleFunctions *m = moduleWithError(error, ignored);
    return m && m->writeSheet(path, content, error);
}

} // namespace common::xlsx

namespace common::zip {

QByteArray pack(const Parts &parts, QString *error)
{
    QString ignored;
    const xlsx::ModuleFunctions *m = xlsx::moduleWithError(error, ignored);
    return m ? m->pack(parts, error) : QByteArray();
}

std::optional<QByteArray> readPart(const QString &path, const QString &name, QString *error)
{
    QString ignored;
    const xlsx::ModuleFunctions *m = xlsx::moduleWithError(error, ignored);
    return m ? m->readPart(path, name, error) : std::nullopt;
}

bool putPart(const QString &path, const QString &name, const QByteArray &data, QString *error)
{
    QString ignored;
    const xlsx::ModuleFunctions *m = xlsx::moduleWithError(error, ignored);
    return m && m->putPart(path, name, data, error);
}

} // namespace common::zip

// Parts of the program that pull in large libraries (the web engine, the PDF
// view, the cameras) are built as modules of their own and loaded the first
// time a screen needs one, so that the program starts without them.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

namespace platform {

// The function `symbol` of the module `name` (the file lib<name>.so), the
// module loaded on first use and kept for the rest of the run. Looked for in
// $TAVRIN_MODULE_DIR, beside the program, in ../lib/tavrin from the program
// and in the build tree's module folder. Null when the module or the symbol
// is not there; `error` then says why.
QFunctionPointer ModuleFunction(const QString &name, const char *symbol, QString *error = nullptr);

// The folders searched, in order.
QStringList ModuleFolders();

// A system library the program calls directly, loaded on first use:
// lib<name>.so.<version> is loaded for the rest of the run (its symbols
// global when `exportSymbols`), and `take` is handed a resolver that gives
// each function the program uses. False, with `error` saying why, when the
// library cannot be loaded or lacks one of the functions asked for.
using LibraryResolver = std::function<QFunctionPointer(const char *symbol)>;
bool LoadSystemLibrary(const QString &name, int version, bool exportSymbols,
                       const std::function<void(const LibraryResolver &)> &take, QString *error);

} // namespace platform

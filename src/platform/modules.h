// Parts of the program that pull in large libraries (the web engine, the PDF
// view, the cameras) are built as modules of their own and loaded the first
// time a screen needs one, so that the program starts without them.
#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// The function `symbol` of the module `name` (the file lib<name>.so), the
// module loaded on first use and kept for the rest of the run. Looked for in
// $TAVRIN_MODULE_DIR, beside the program, in ../lib/tavrin from the program
// and in the build tree's module folder. Null when the module or the symbol
// is not there; `error` then says why.
QFunctionPointer ModuleFunction(const QString &name, const char *symbol, QString *error = nullptr);

// The folders searched, in order.
QStringList ModuleFolders();

} // namespace platform

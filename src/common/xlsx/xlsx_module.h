// What the module tavrin_xlsx offers the program: the workbook writer
// (libxlsxwriter) and zip packages (libzip). The program loads the module the
// first time a workbook or package is written or read (xlsxexport.h,
// zippackage.h), so it starts without those libraries and the ones they bring.
#pragma once

#include "common/xlsxexport.h"
#include "common/zippackage.h"

namespace common::xlsx {

struct ModuleFunctions {
    bool (*writeSheet)(const QString &path, const SheetContent &content, QString *error);
    QByteArray (*pack)(const zip::Parts &parts, QString *error);
    std::optional<QByteArray> (*readPart)(const QString &path, const QString &name, QString *error);
    bool (*putPart)(const QString &path, const QString &name, const QByteArray &data, QString *error);
};

// The module's one entry point, by this name.
using ModuleEntry = const ModuleFunctions *(*)();
inline constexpr char kModuleName[] = "tavrin_xlsx";
inline constexpr char kModuleEntry[] = "tavrin_xlsx_functions";

// In the program: the module's functions, the module loaded on first use;
// null with `error` saying why when it cannot be loaded.
const ModuleFunctions *moduleFunctions(QString *error);

} // namespace common::xlsx

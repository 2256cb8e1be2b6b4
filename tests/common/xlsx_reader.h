// A small independent reader of .xlsx packages for the export tests: opens
// the zip with libzip and reads the sheet XML with QXmlStreamReader, so the
// tests see what a spreadsheet program would load (cells, merges, formats).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace xlsxtest {

struct CellFormat {
    QString numFmt;      // format code ("General" for id 0, "@" for 49)
    double fontSize = 0;
    QString fontName;
    bool bold = false;
    QString horizontal;  // alignment attributes as written
    QString vertical;
    bool ruled = false;  // thin borders on all four edges
};

struct Cell {
    QString text;        // the value as text (numbers as written)
    bool number = false;
    bool empty = true;   // no value (blank, possibly formatted)
    int style = 0;
};

struct Sheet {
    QString name;
    QString part;
    bool hidden = false;
    bool selected = false;       // its tab is selected
    QMap<QString, Cell> cells;   // by reference ("A1")
    QStringList merges;          // "A1:C1"
    QMap<int, double> widths;    // 1-based column → width
    Cell cell(const QString &ref) const { return cells.value(ref); }
};

struct Workbook {
    bool ok = false;
    QString error;
    QList<Sheet> sheets;
    QList<CellFormat> formats;     // cellXfs
    QStringList parts;             // every entry of the package
    const Sheet *sheet(const QString &name) const;
    CellFormat format(const Sheet &s, const QString &ref) const { return formats.value(s.cell(ref).style); }
};

Workbook read(const QString &path);

// The raw bytes of one part, or nullopt.
std::optional<QByteArray> readPart(const QString &path, const QString &part);

// Writes a package from (part name, content) pairs.
bool writePackage(const QString &path, const QList<QPair<QString, QByteArray>> &parts);

} // namespace xlsxtest

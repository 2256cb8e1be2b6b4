// Writing one worksheet of an .xlsx workbook: a title block over a ruled
// table. A missing workbook is created; an existing one is updated in place,
// the named sheet replaced or added and every other part (sheets, styles,
// pictures, names) kept. The file is only ever replaced as a whole, so a
// failure leaves it as it was.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace common::xlsx {

// One cell of the title block: a text in sheet row `row` + 1 (0 to 2), over
// the columns `firstColumn` to `lastColumn` (0-based, merged when they are
// more than one; -1 is the table's last column). Row 1 is in the title's
// font, row 2 in the subtitle's, row 3 in the date line's.
struct TitleCell {
    enum class Align { Left, Centre, Right };
    int row = 0;
    int firstColumn = 0;
    int lastColumn = -1;
    QString text;
    Align align = Align::Centre;
};

// What goes into the sheet. Sheet rows 1 to 3 hold the title block: the
// title cells when there are any, else the title, the subtitle and the date
// line, each merged across the table's width. The table starts in row 4 with
// its head rows.
struct SheetContent {
    QString sheetName;
    QString title;
    QString subtitle;
    QString dateLine;
    QList<TitleCell> titleCells;
    // Leading table rows that are column heads (written as text, the first
    // one centred). With exactly two, equal neighbouring heads are merged.
    int headRows = 1;
    // One entry per table column: the width in characters, and whether the
    // column holds numbers (format "0.00_ ", numeric text stored as a number)
    // or text (format "@").
    QList<double> columnWidths;
    QList<bool> numericColumns;
    // The table, heads first; each row holds one text per column.
    QList<QStringList> rows;
};

// Why a workbook would refuse the sheet name (empty when it is fine): empty,
// longer than 31 characters, holding one of [ ] : * ? / \ or starting or
// ending with an apostrophe.
QString checkSheetName(const QString &name);

// The number a cell of a numeric column holds for its text: plain decimal
// notation with an optional sign, thousands separators and exponent, blanks
// around it allowed. Anything else (dates, percentages, words) stays text.
std::optional<double> cellNumber(const QString &text);

// Writes the sheet into the .xlsx workbook at `path`. A legacy .xls, a file
// that is not a workbook, a missing folder or an unwritable place fail with
// a message in `error` and leave the file untouched.
bool writeSheet(const QString &path, const SheetContent &content, QString *error);

} // namespace common::xlsx

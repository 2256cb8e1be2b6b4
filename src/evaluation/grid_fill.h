// How the evaluation windows fill their lists: the body of a grid in one
// call from the rows a module read, then the columns widened to their texts.
#pragma once

#include "common/db.h"
#include "common/digits.h"
#include "platform/flexgrid.h"

#include <QDate>
#include <QFont>
#include <functional>
#include <initializer_list>

namespace evaluation {

// Replaces a grid's body (every row below the fixed ones) with `count` rows in
// one fill; `row(rows, i)` sets the texts of the i-th row (from 0) into the
// row just started. Columns and their settings stay.
inline void FillBody(platform::FlexGrid *grid, int count,
                     const std::function<void(platform::FlexGridRows &rows, int i)> &row)
{
    platform::FlexGridRows rows(grid->Cols());
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        rows.addRow();
        row(rows, i);
    }
    grid->Fill(rows);
}

// Column `at` of the cursor's row as the text of column `col` of the row
// started last: a text value is copied in from where the driver holds it,
// anything else as Cursor::str gives it (NULL: empty).
inline void SetCursorText(platform::FlexGridRows &rows, int col, const db::Cursor &c, int at)
{
    const QVariant v = c.value(at);
    if (v.typeId() == QMetaType::QString && !v.isNull())
        rows.setText(col, *static_cast<const QString *>(v.constData()));
    else if (!v.isNull())
        rows.setText(col, c.str(at));
}

// Appends `d` as "yyyy-MM-dd" to `out`, as QDate::toString gives it (nothing
// for an invalid date), without a string made per value.
inline void AppendIsoDate(QString &out, QDate d)
{
    if (!d.isValid())
        return;
    const int y = d.year();
    if (y < 0 || y > 9999) {
        out.append(d.toString(QStringLiteral("yyyy-MM-dd")));
        return;
    }
    const int m = d.month(), day = d.day();
    const char16_t text[10] = {char16_t(u'0' + y / 1000),     char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
                               char16_t(u'0' + y % 10),       u'-',                          char16_t(u'0' + m / 10),
                               char16_t(u'0' + m % 10),       u'-',                          char16_t(u'0' + day / 10),
                               char16_t(u'0' + day % 10)};
    out.append(QStringView(text, 10));
}

// Widens each column to the widest text of the body in `font`, plus 90 twips;
// a column never narrows, and an empty body changes nothing.
inline void WidenToBody(platform::FlexGrid *grid, std::initializer_list<int> cols, const QFont &font)
{
    if (grid->Rows() <= grid->FixedRows())
        return;
    for (int c : cols) {
        const int need = grid->widestText(c, font, grid->FixedRows()) + 90;
        if (need > grid->ColWidth(c))
            grid->setColWidth(c, need);
    }
}

} // namespace evaluation

// How the evaluation windows fill their lists: the body of a grid in one
// call from the rows a module read, then the columns widened to their texts.
#pragma once

#include "common/db.h"
#include "common/digits.h"
#include "platform/flexgrid.h"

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
    c.useText(at, [&](const QString &text) { rows.setText(col, text); });
}

// Appends column `at` of the cursor's row to `out`, as SetCursorText would
// set it: a text value from where the driver holds it, anything else as
// Cursor::str gives it (NULL: nothing).
inline void AppendCursorText(QString &out, const db::Cursor &c, int at)
{
    c.useText(at, [&](const QString &text) { out.append(text); });
}

// Column `at` of the cursor's row added to the end of the text of column
// `col` of the row started last (a cell joined from several pieces), as
// SetCursorText would set it.
inline void AppendCursorText(platform::FlexGridRows &rows, int col, const db::Cursor &c, int at)
{
    c.useText(at, [&](const QString &text) { rows.appendText(col, text); });
}

// Widens each column to the widest text of the body in `font`, plus 90 twips
// or the room the grid keeps beside a text where that is more (so that the
// widest shows whole); a column never narrows, and an empty body changes
// nothing.
inline void WidenToBody(platform::FlexGrid *grid, std::initializer_list<int> cols, const QFont &font)
{
    if (grid->Rows() <= grid->FixedRows())
        return;
    for (int c : cols) {
        const int need = grid->fittedTextWidth(c, font, grid->FixedRows(), 90);
        if (need > grid->ColWidth(c))
            grid->setColWidth(c, need);
    }
}

} // namespace evaluation

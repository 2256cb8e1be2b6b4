// Helpers of the contract windows. Cell fit: after a cell is written its column
// widens to the text width + 90 twips and (optionally) its row rises to the
// text height + 40 twips, measured in the window's font; both only grow.
#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace platform { class FlexGrid; }

namespace contracts::gui {

void FitCell(platform::FlexGrid *grid, int row, int col, const QFont &font, bool rowHeight);
void FitRow(platform::FlexGrid *grid, int row, int firstCol, int lastCol, const QFont &font, bool rowHeight);
// FitRow over every row from `fromRow` on, after a list is filled: each
// column set once to its widest line, each row raised to its most lines.
void FitRows(platform::FlexGrid *grid, int fromRow, int firstCol, int lastCol, const QFont &font, bool rowHeight);
// Widens each column from `firstCol` to `lastCol` to its widest text of the
// body rows, measured in the grid's font, plus 90 twips; columns never
// narrow. For lists of one-line texts, called once after the fill.
void FitColumns(platform::FlexGrid *grid, int firstCol, int lastCol);

// Twips to pixels, and a widget placed by twips (left, top, width, height).
int tx(int twips);
int ty(int twips);
void place(QWidget *w, int left, int top, int width, int height);

// A failure's text in an information box titled with the program's name.
void ErrorBox(const QString &text);

} // namespace contracts::gui

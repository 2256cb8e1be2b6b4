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

// Twips to pixels, and a widget placed by twips (left, top, width, height).
int tx(int twips);
int ty(int twips);
void place(QWidget *w, int left, int top, int width, int height);

// A failure's text in an information box titled with the program's name.
void ErrorBox(const QString &text);

} // namespace contracts::gui

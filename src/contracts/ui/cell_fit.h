// Cell fit of the contract windows: after a cell is written its column
// widens to the text width + 90 twips and (optionally) its row rises to the
// text height + 40 twips, measured in the window's font; both only grow.
#pragma once

#include <QFont>

namespace platform { class FlexGrid; }

namespace contracts::gui {

void FitCell(platform::FlexGrid *grid, int row, int col, const QFont &font, bool rowHeight);
void FitRow(platform::FlexGrid *grid, int row, int firstCol, int lastCol, const QFont &font, bool rowHeight);

} // namespace contracts::gui

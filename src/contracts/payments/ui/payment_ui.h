// Helpers shared by the contract money windows.
#pragma once

#include <QDate>

class QWidget;

namespace platform { class FlexGrid; }

namespace contracts::payments::gui {

// The server's today; the workstation's when the server cannot say.
QDate ServerToday();

// No button of the window is pressed by Enter: Enter belongs to the boxes
// and cell editors (it confirms an amount, moves to the next cell).
void NoDefaultButtons(QWidget *window);

// Widens each column from `firstCol` to `lastCol` to its widest text of the
// data rows, measured in the grid's font, plus 90 twips; columns never
// narrow. Called once after a list is filled.
void FitColumns(platform::FlexGrid *grid, int firstCol, int lastCol);

} // namespace contracts::payments::gui

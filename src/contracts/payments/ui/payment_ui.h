// Helpers shared by the contract money windows.
#pragma once

#include <QDate>

class QWidget;

namespace contracts::payments::gui {

// The server's today. When the server cannot say, the box says why and the
// date is invalid: the caller stops there (never the workstation's clock).
QDate ServerToday();

// No button of the window is pressed by Enter: Enter belongs to the boxes
// and cell editors (it confirms an amount, moves to the next cell).
void NoDefaultButtons(QWidget *window);

} // namespace contracts::payments::gui

// Helpers shared by the contract money windows.
#pragma once

#include <QDate>

class QWidget;

namespace contracts::payments::gui {

// The server's today; the workstation's when the server cannot say.
QDate ServerToday();

// No button of the window is pressed by Enter: Enter belongs to the boxes
// and cell editors (it confirms an amount, moves to the next cell).
void NoDefaultButtons(QWidget *window);

} // namespace contracts::payments::gui

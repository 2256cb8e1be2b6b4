// Small pieces the attendance windows share.
#pragma once

class QWidget;

namespace attendance::gui {

// Closes the window: its MDI sub-window, or itself when it has none.
void CloseScreen(QWidget *w);

} // namespace attendance::gui

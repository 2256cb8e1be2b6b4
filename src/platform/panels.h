// Panels drawn over their window (a child widget shown on a button, placed
// by hand rather than by the window's layout).
#pragma once

class QWidget;

namespace platform {

// Shows `panel` over its window, centred and whole: the window's MDI
// sub-window grown to hold the panel at the size it was given, as far as the
// main window's area allows, and the panel made smaller only where the
// window still cannot hold it. The panel stays within the window as the
// window is resized.
void ShowPanelInside(QWidget *panel);

} // namespace platform

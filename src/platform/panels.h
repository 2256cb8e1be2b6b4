// Panels drawn over their window (a child widget shown on a button, placed
// by hand rather than by the window's layout).
#pragma once

#include <QPoint>

class QWidget;

namespace platform {

// Shows `panel` over its window (its parent: the window, or a part of it
// that grows with it), centred and whole: the MDI sub-window it lies in grown
// to hold the panel at the size it was given, as far as the main window's
// area allows, and the panel made smaller only where the window still cannot
// hold it (a panel must then have no least size wider than the window). The
// panel stays within its parent, as far as the window shows the parent, as
// either is resized, and is placed so again whenever it shows.
void ShowPanelInside(QWidget *panel);
// The same with the panel's top left at `at` (in its window) where the
// window holds it there, else moved up and left as far as it must.
void ShowPanelInside(QWidget *panel, QPoint at);

} // namespace platform

// Small pieces the approval windows share.
#pragma once

class QWidget;

namespace approvals::gui {

// Maximises the MDI sub-window holding `w` whenever it becomes the active
// one (the first time too). Call once, from the window's first showEvent.
void MaximiseOnActivation(QWidget *w);

} // namespace approvals::gui

// The drafting window in the screen registry, and the hand-over that the
// desk and the other document screens open it with.
#pragma once

namespace documents {

// Registers frmXZ文件草稿箱New (single instance, MDI child) and installs
// the drafting hand-over handler.
void RegisterDraftingScreens();

} // namespace documents

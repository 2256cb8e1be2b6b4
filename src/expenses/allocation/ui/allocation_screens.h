// The allocation window in the screen registry.
#pragma once

namespace expenses::allocation {

// Registers frm费用分摊 (menu item 费用分摊).
void RegisterAllocationScreens();

} // namespace expenses::allocation

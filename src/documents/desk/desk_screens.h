// Registers the desk's screen (frmXZTavrin, the menu item 办公).
#pragma once

namespace documents {

void RegisterDeskScreens();

} // namespace documents

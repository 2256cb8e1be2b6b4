// Registers the screens of the shell and of every area built into the
// program, so that the menu commands find them.
#pragma once

namespace app {

void RegisterAreaScreens();

} // namespace app

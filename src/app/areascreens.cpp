#include "areascreens.h"

#include "about.h"

// RegisterAnnouncedScreens(): the registration functions the areas announce
// (see src/app/CMakeLists.txt).
#include "areascreens_generated.inc"

namespace app {

void RegisterAreaScreens()
{
    RegisterShellScreens();
    RegisterAnnouncedScreens();
}

} // namespace app

/*
 * Registers under gui::AllocationScreen a factory that makes a new allocation window each time it
 * is called.
 */
#include "allocation_screens.h"

#include "allocation_window.h"
#include "platform/screens.h"

namespace expenses::allocation {

void RegisterAllocationScreens()
{
    platform::ScreenInfo info;
    info.create = [] { return new gui::frm费用分摊; };
    platform::ScreenRegistry::instance().add(gui::AllocationScreen, info);
}

} // namespace expenses::allocation

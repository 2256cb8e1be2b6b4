/*
 * Adds the approval window to the screen registry, with a factory that makes a new window on each
 * call.
 */
#include "parking_screens.h"

#include "parking_window.h"

#include "platform/screens.h"

namespace signreports {

void RegisterParkingApprovalScreens()
{
    platform::ScreenInfo parking;
    parking.create = [] { return new gui::frm停车费优惠签报审批; };
    parking.hourglass = true;
    platform::ScreenRegistry::instance().add(gui::ParkingWindowScreen, parking);
}

} // namespace signreports

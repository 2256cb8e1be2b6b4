/*
 * Fills the platform's screen registry with three drafting windows. A registration pairs a screen
 * name with a factory, so no window is built here; a call of the factory makes a new one. The
 * hourglass flag is set on each of the three.
 */
#include "signreport_screens.h"

#include "adjustment_window.h"
#include "namechange_window.h"
#include "reduction_window.h"

#include "platform/screens.h"

namespace signreports {

void RegisterSignReportScreens()
{
    platform::ScreenInfo reduction;
    reduction.create = [] { return new gui::frmQVT减免签报; };
    reduction.hourglass = true;
    platform::ScreenRegistry::instance().add(gui::ReductionWindowScreen, reduction);
    platform::ScreenInfo nameChange;
    nameChange.create = [] { return new gui::frm业户更名签报; };
    nameChange.hourglass = true;
    platform::ScreenRegistry::instance().add(gui::NameChangeWindowScreen, nameChange);
    // Its menu item stays hidden: reached by name only.
    platform::ScreenInfo adjustment;
    adjustment.create = [] { return new gui::frmQVT收费标准调整签报; };
    adjustment.hourglass = true;
    platform::ScreenRegistry::instance().add(gui::AdjustmentWindowScreen, adjustment);
}

} // namespace signreports

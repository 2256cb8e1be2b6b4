#include "signreport_screens.h"

#include "reduction_window.h"

#include "platform/screens.h"

namespace signreports {

void RegisterSignReportScreens()
{
    platform::ScreenInfo reduction;
    reduction.create = [] { return new gui::frmQVT减免签报; };
    reduction.hourglass = true;
    platform::ScreenRegistry::instance().add(gui::ReductionWindowScreen, reduction);
}

} // namespace signreports

#include "signreport_screens.h"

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
}

} // namespace signreports

/*
 * Registers a factory for the approval window under its screen name, with the hourglass option
 * switched on.
 */
#include "approval_screens.h"

#include "approval_window.h"

#include "platform/screens.h"

namespace signreports {

void RegisterSignReportApprovalScreens()
{
    platform::ScreenInfo approval;
    approval.create = [] { return new gui::frmQVT签报审批; };
    approval.hourglass = true;
    platform::ScreenRegistry::instance().add(gui::ApprovalWindowScreen, approval);
}

} // namespace signreports

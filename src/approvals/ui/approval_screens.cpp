/*
 * Registers the payroll and small-works windows with the shared screen registry as factories, so
 * each window is built only when its create runs; payroll alone sets hourglass.
 */
#include "approval_screens.h"

#include "approvals/payroll/ui/payroll_window.h"
#include "approvals/smallworks/ui/works_window.h"
#include "platform/screens.h"

namespace approvals {

void RegisterApprovalScreens()
{
    auto &registry = platform::ScreenRegistry::instance();
    platform::ScreenInfo payroll;
    payroll.create = [] { return new gui::frm工资单审批; };
    payroll.hourglass = true;
    registry.add(gui::PayrollScreen, payroll);
    platform::ScreenInfo works;
    works.create = [] { return new gui::frm工程立项审批; };
    registry.add(gui::WorksScreen, works);
}

} // namespace approvals

// The approval screens in the screen registry: payroll approval (menu
// 工资单审批) and small-works approval (menu 工程立项审批).
#pragma once

namespace approvals {

void RegisterApprovalScreens();

} // namespace approvals

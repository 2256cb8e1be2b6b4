// The approval screens in the screen registry: payroll approval (menu
// 工资单审批).
#pragma once

namespace approvals {

void RegisterApprovalScreens();

} // namespace approvals

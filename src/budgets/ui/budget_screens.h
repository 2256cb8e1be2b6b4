// The budget screens in the screen registry: the plan approval window
// (menu item 预算计划审批) and the adjustment approval window (预算调整审批),
// and the two queries they open, which keep one modeless instance each.
#pragma once

namespace budgets {

void RegisterBudgetScreens();

} // namespace budgets

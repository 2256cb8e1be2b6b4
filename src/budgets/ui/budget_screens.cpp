#include "budget_screens.h"

#include "adjust_windows.h"
#include "plan_windows.h"
#include "platform/dialogregistry.h"
#include "platform/screens.h"

namespace budgets {

void RegisterBudgetScreens()
{
    using namespace gui;
    auto &registry = platform::ScreenRegistry::instance();
    auto screen = [&](const QString &name, std::function<QWidget *()> create) {
        platform::ScreenInfo info;
        info.create = std::move(create);
        info.hourglass = true;
        registry.add(name, info);
    };
    screen(PlanApprovalScreen, [] { return new frm预算计划审批; });
    screen(AdjustApprovalScreen, [] { return new frm预算调整单审批; });
    screen(PlanQueryScreen, [] { return new frm预算计划查询; });
    screen(AdjustQueryScreen, [] { return new frm预算调整单查询; });
    // The queries, opened from the approval windows: one modeless instance
    // each, which keeps its state while it stays open.
    platform::RegisterWindow(PlanQueryScreen, [] { return new frm预算计划查询; }, true);
    platform::RegisterWindow(AdjustQueryScreen, [] { return new frm预算调整单查询; }, true);
}

} // namespace budgets

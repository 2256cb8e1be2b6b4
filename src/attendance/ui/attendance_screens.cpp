/*
 * Files a factory for each attendance window in the screen registry under that window's screen
 * name, so that a window is built when its factory runs and not at registration.
 */
#include "attendance_screens.h"

#include "dayview_window.h"
#include "monthview_window.h"
#include "planner_window.h"
#include "platform/screens.h"

namespace attendance {

void RegisterAttendanceScreens()
{
    using namespace gui;
    auto &registry = platform::ScreenRegistry::instance();
    auto screen = [&](const QString &name, std::function<QWidget *()> create) {
        platform::ScreenInfo info;
        info.create = std::move(create);
        registry.add(name, info);
    };
    screen(PlannerScreen, [] { return new frm留言板; });
    screen(DayViewScreen, [] { return new frm员工考勤情况; });
    screen(MonthViewScreen, [] { return new frm员工排班及出勤情况; });
}

} // namespace attendance

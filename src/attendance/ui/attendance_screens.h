// The attendance screens in the screen registry: the day planner (menu
// 留言板) and the attendance views.
#pragma once

namespace attendance {

void RegisterAttendanceScreens();

} // namespace attendance

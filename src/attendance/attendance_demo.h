// The attendance demo: the day planner's memos and out-of-office notes
// around today.
#pragma once

#include "common/db.h"

namespace attendance {

// Needs the demo organisation (staff 1001…1030). Also the attendance data:
// clocks, shifts, the roster of 翠湖苑服务中心 (this and last month), the
// regular day shift of 行政人事部 with its personnel right, this year's
// holidays, punches, and matching results with items.
void FillAttendanceDemo(const db::Db &db);

} // namespace attendance

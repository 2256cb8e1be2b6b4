// The attendance demo: the day planner's memos and out-of-office notes
// around today.
#pragma once

#include "common/db.h"

namespace attendance {

// Needs the demo organisation (staff 1001…1030).
void FillAttendanceDemo(const db::Db &db);

} // namespace attendance

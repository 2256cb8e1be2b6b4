// The attendance tables, filled by the time-clock and rostering programs
// that share the database and only read here, and the day planner's table.
#pragma once

#include "common/db.h"

namespace attendance {

// 考勤机数据, 考勤机对应部门设置, 员工工作时间表, 员工考勤部门设置,
// 常日班上下班时间设置, 年度假期设置, 班次设置, 考勤项目, 考勤类别,
// 考勤机数据匹配信息, 考勤机数据匹配信息详细 and 留言板, with the indexes
// their reads need.
void CreateAttendanceTables(const db::Db &db);

} // namespace attendance

// The work-log tables: the logs, the approval paths of the department
// categories with their steps, the routing steps of the logs, and the
// viewing relationships.
#pragma once

#include "common/db.h"

namespace worklogs {

// office工作日志, 工作日志审批路径, 工作日志审批路径详细, 工作日志流转情况 and
// 工作日志查看关系, with the indexes their reads need. One log per writer and
// day is held by a unique index.
void CreateWorkLogTables(const db::Db &db);

} // namespace worklogs

// The work-log demo: approval paths of the demo's department categories and
// logs in every state (saved, under review, passed, not passed).
#pragma once

#include "common/db.h"

namespace worklogs {

// Needs the demo organisation. Paths: 公司领导 (01) and 职能部门 (02)
// single-stage, 物业服务中心 (03) multi-stage (物业运营部经理, then 副总经理).
// Logs around today of 李晓梅 1012 (行政专员, single-stage) and 唐明 1022
// (翠湖苑客服专员, multi-stage; today's log waits for the operations
// manager 陈志强 1004).
void FillWorkLogDemo(const db::Db &db);

} // namespace worklogs

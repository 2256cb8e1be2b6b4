// The budget tables: plans with their lines, schemes and approval paths, and
// adjustment sheets with their lines, paths and routing steps. Plans, lines,
// schemes, paths, adjustment sheets and their first steps are filled by
// another tool that shares the database.
#pragma once

#include "common/db.h"

namespace budgets {

// 预算体系索引, 预算体系明细表, 预算审核路径设置, 预算计划, 预算详细,
// 预算计划审批, 预算调整审批单, 预算调整详细, 预算调整审批路径, 预算调整审批,
// and 预算比较结果表 (the rows of the latest plan comparison).
void CreateBudgetTables(const db::Db &db);

} // namespace budgets

// Demo rows of the budget screens: schemes approved in parallel and step by
// step (one under annual control), their paths, plans and adjustment sheets
// waiting for 陈志强 (1004, 物业运营部经理), one through a delegation from
// 翠湖苑服务中心经理, decided plans and sheets for the queries, and a few
// approval phrases. Relies on the organisation, the accounts and the approved
// plans of the expense demo.
#pragma once

#include "common/db.h"

namespace budgets {

void FillDemoBudgets(const db::Db &db);

} // namespace budgets

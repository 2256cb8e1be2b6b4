// Demo rows of the expense-claim road, on top of the demo organisation
// (departments 10, 1001…1008, 100801…100804; posts P001…P036; staff
// 1001…1030): the chart of accounts and expense categories, the approval path
// settings of the departments' categories, this year's approved budget plans
// of 行政人事部 and 翠湖苑服务中心, bank cards and payee accounts, and claims
// of 行政人事部 (written by the demo login 1012 李晓梅) in every state.
#pragma once

#include "common/db.h"

namespace expenses {

// Fills an empty schema that already holds the demo organisation; run it
// inside the caller's transaction. Claim dates lie in the present year of
// the workstation clock (platform::today()).
void FillDemoExpenses(const db::Db &db);

} // namespace expenses

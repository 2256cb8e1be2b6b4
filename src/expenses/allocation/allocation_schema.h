// The table of the allocation area that the claim road does not create.
#pragma once

#include "common/db.h"

namespace expenses::allocation {

// 报销部门设置 (岗位编号, 部门编号): the departments whose staff a post may
// name as claimant on an allocation sheet. Filled outside the program;
// only read by it.
void CreateAllocationSettingTables(const db::Db &db);

// Demo rows: the settings of the finance posts, payees, taxable accounts and
// sheets in every state.
void FillDemoAllocation(const db::Db &db);

} // namespace expenses::allocation

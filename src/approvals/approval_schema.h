// The tables of the approvals area: payroll sheets with their routing and
// salary data, small-works routing.
#pragma once

#include "common/db.h"

namespace approvals {

void CreateApprovalTables(const db::Db &db);

} // namespace approvals

// Demo rows of the approvals area: payroll sheets pending at 财务主管 and
// small-works projects pending at 物业运营部经理.
#pragma once

#include "common/db.h"

namespace approvals {

void FillApprovalsDemo(const db::Db &db);

} // namespace approvals

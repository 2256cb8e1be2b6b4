// Demo rows of the approvals area (payroll sheets pending at 财务主管).
#pragma once

#include "common/db.h"

namespace approvals {

void FillApprovalsDemo(const db::Db &db);

} // namespace approvals

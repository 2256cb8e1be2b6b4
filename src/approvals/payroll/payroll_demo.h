// Demo payroll: types, a three-step path (财务主管, 财务部经理, 总经理), two
// salary structures and two sheets of the staff pending at 财务主管, plus a
// passed sheet with its history.
#pragma once

#include "common/db.h"

namespace approvals::payroll {

void FillPayrollDemo(const db::Db &db);

} // namespace approvals::payroll

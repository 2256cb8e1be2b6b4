#include "approval_demo.h"

#include "payroll/payroll_demo.h"

namespace approvals {

void FillApprovalsDemo(const db::Db &db)
{
    payroll::FillPayrollDemo(db);
}

} // namespace approvals

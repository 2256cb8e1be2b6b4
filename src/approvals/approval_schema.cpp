#include "approval_schema.h"

#include "payroll/payroll.h"

namespace approvals {

void CreateApprovalTables(const db::Db &db)
{
    payroll::CreatePayrollTables(db);
}

} // namespace approvals

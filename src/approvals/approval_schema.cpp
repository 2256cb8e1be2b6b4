/*
 * Creates the approvals tables by calling the payroll creator, then the small-works one.
 */
#include "approval_schema.h"

#include "payroll/payroll.h"
#include "smallworks/works_routing.h"

namespace approvals {

void CreateApprovalTables(const db::Db &db)
{
    payroll::CreatePayrollTables(db);
    smallworks::CreateSmallWorksTables(db);
}

} // namespace approvals

/*
 * Fills the approvals demo by running the payroll filler, then the small-works one.
 */
#include "approval_demo.h"

#include "payroll/payroll_demo.h"
#include "smallworks/works_demo.h"

namespace approvals {

void FillApprovalsDemo(const db::Db &db)
{
    payroll::FillPayrollDemo(db);
    smallworks::FillSmallWorksDemo(db);
}

} // namespace approvals

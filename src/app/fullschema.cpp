#include "fullschema.h"

#include "common/schema.h"
#include "expenses/special_audit_schema.h"
#include "expenses/claim_schema.h"
#include "budgets/budget_schema.h"

namespace app {

void CreateFullSchema(const db::Db &db)
{
    // Each area creates the tables it owns, in dependency order.
    common::CreateOrgTables(db);
    expenses::CreateSpecialAuditTables(db);
    expenses::CreateExpenseClaimTables(db);
    expenses::CreateAllocationTables(db);
    budgets::CreateBudgetTables(db);
}

} // namespace app

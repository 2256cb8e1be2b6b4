#include "fullschema.h"

#include "common/schema.h"
#include "expenses/special_audit_schema.h"
#include "expenses/claim_schema.h"
#include "expenses/allocation/allocation_schema.h"
#include "expenses/purchase_schema.h"
#include "expenses/voucher_schema.h"
#include "expenses/approval/approval_schema.h"
#include "budgets/budget_schema.h"
#include "contracts/contract_schema.h"
#include "documents/core/schema.h"
#include "files/company_files.h"
#include "signreports/signreport_schema.h"
#include "signreports/legacy/legacy_records.h"
#include "worklogs/worklog_schema.h"
#include "approvals/approval_schema.h"
#include "attendance/attendance_schema.h"
#include "evaluation/evaluation_schema.h"
#include "printing/print_format.h"

namespace app {

void CreateFullSchema(const db::Db &db)
{
    // Each area creates the tables it owns, in dependency order.
    common::CreateOrgTables(db);
    expenses::CreateSpecialAuditTables(db);
    expenses::CreateExpenseClaimTables(db);
    expenses::CreateAllocationTables(db);
    expenses::allocation::CreateAllocationSettingTables(db);
    expenses::CreatePurchaseTables(db);
    expenses::CreateVoucherLayoutTables(db);
    expenses::approval::CreateApprovalTables(db);
    budgets::CreateBudgetTables(db);
    signreports::CreateSignReportTables(db);
    signreports::legacy::CreateLegacySignReportTables(db);
    contracts::CreateContractTables(db);
    documents::CreateDocumentTables(db);
    files::CreateCompanyFileTables(db);
    worklogs::CreateWorkLogTables(db);
    approvals::CreateApprovalTables(db);
    attendance::CreateAttendanceTables(db);
    evaluation::CreateEvaluationTables(db);
    printing::CreatePrintFormatTables(db);
}

} // namespace app

/*
 * Creates the program's tables area by area, lists the permanent tables of a database, and sets
 * who may read them on PostgreSQL. CreateFullSchema runs the creators in a fixed order and
 * finishes with GrantQueryRole, which works on the tables that exist at that moment. StoredTables
 * changes nothing, so a caller can compare its result before and after a creation to see what was
 * made. GrantQueryRole hands a value from one statement to the next through a transaction-local
 * setting, so run it inside a transaction.
 */
#include "fullschema.h"

#include "common/schema.h"
#include "common/settings.h"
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
    // Stays last: GRANT ON ALL TABLES reaches only tables that already exist, and the block fails
    // if 员工档案 is not there to be cast to regclass.
    GrantQueryRole(db);
}

QStringList StoredTables(const db::Db &db)
{
    QStringList names;
    // On PostgreSQL, relkind 'r' and 'p' take ordinary and partitioned tables, and relpersistence
    // 'p' leaves out temporary and unlogged ones. The names come in no promised order, since
    // neither query sorts.
    const QString sql = db.engine() == db::Engine::SQLite
                            ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")
                            : QStringLiteral("SELECT CAST(c.relname AS TEXT) AS name FROM pg_catalog.pg_class c"
                                             " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                                             " WHERE c.relkind IN ('r', 'p') AND c.relpersistence = 'p'"
                                             " AND n.nspname = current_schema()");
    db.forEach(sql, {}, [&](const db::Row &r) { names << r.str(QStringLiteral("name")); });
    return names;
}

void GrantQueryRole(const db::Db &db)
{
    if (db.engine() != db::Engine::PostgreSQL)
        return;
    // An empty setting skips only the grant to the query role; the limits on 员工档案 below are still
    // applied.
    const QString queryRole = common::GetSetting(QStringLiteral("DBConfig"), QStringLiteral("QueryUID")).trimmed();
    // A DO block takes no bound parameters, so the name travels in a setting. The final true makes
    // it last only until the transaction ends. In the block, REVOKE comes before the column GRANT
    // because revoking a table right also removes the role's column rights. A repeated run ends
    // the same way: the query role regains the whole table, then loses it again for the column
    // list.
    db.scalar(QStringLiteral("SELECT pg_catalog.set_config('tavrin.query_role', CAST(? AS TEXT), true)"), {queryRole});
    // The role's name is quoted by the server (format's %I).
    db.batch({QStringLiteral(
        "DO $$ DECLARE"
        " q text := current_setting('tavrin.query_role');"
        " staff regclass := CAST('员工档案' AS regclass);"
        " grantee text;"
        " columns text;"
        " BEGIN"
        " IF q <> '' AND q <> current_user AND EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = q) THEN"
        "   EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO %I', current_schema(), q);"
        " END IF;"
        " SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) INTO columns FROM pg_catalog.pg_attribute a"
        "   WHERE a.attrelid = staff AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> '帐号密码';"
        " FOR grantee IN SELECT DISTINCT CASE WHEN g.grantee = 0 THEN 'PUBLIC' ELSE quote_ident(r.rolname) END"
        "   FROM pg_catalog.pg_class c CROSS JOIN LATERAL pg_catalog.aclexplode(c.relacl) g"
        "   LEFT JOIN pg_catalog.pg_roles r ON r.oid = g.grantee"
        "   WHERE c.oid = staff AND g.privilege_type = 'SELECT' AND g.grantee <> c.relowner LOOP"
        "   EXECUTE format('REVOKE SELECT ON TABLE %s FROM %s', staff, grantee);"
        "   EXECUTE format('GRANT SELECT (%s) ON TABLE %s TO %s', columns, staff, grantee);"
        " END LOOP;"
        " END $$")});
}

} // namespace app

// The tables of claim approval and payment: the approvers' phrase book and
// the cashier's payment confirmation slips with their lines.
#pragma once

namespace db { class Db; }

namespace expenses::approval {

// 个性化设置, 报销支付确认单, 报销支付确认清单, and the unique indexes that
// keep voucher numbers apart on 报销单表 (call after the claim tables).
void CreateApprovalTables(const db::Db &db);

// Demo rows: phrases, decided and pending steps, paid slips (after the
// claim demo rows).
void FillApprovalDemo(const db::Db &db);

} // namespace expenses::approval

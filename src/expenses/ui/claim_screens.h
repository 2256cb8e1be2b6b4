// The expense screens in the screen registry. The windows the claim window
// hands work to (attachments, account picker, voucher print) are opened
// through platform/dialogregistry.h under their names.
#pragma once

namespace expenses {

// Registers the claim window (frm报销单处理, menu item 报销单填报).
void RegisterExpenseScreens();

} // namespace expenses

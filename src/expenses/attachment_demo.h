// Demo rows of the attachments and vouchers: bill pictures and a PDF on the
// demo claims' attachment records (the new claim that still misses its bills
// keeps none), and the voucher format.
#pragma once

#include "common/db.h"

namespace expenses {

// Run after FillDemoExpenses, inside the caller's transaction.
void FillAttachmentVoucherDemo(const db::Db &db);

} // namespace expenses

// The purchase tables that material-purchase claims pay against. A purchasing
// program that shares the database fills them; this program reads them and
// lowers the paid amounts when a paying claim is rejected or voided.
#pragma once

#include "common/db.h"

namespace expenses {

// KC采购单 (orders), KC采购单清单 (order lines), KC采购付款计划 (planned
// payments of a line) and KC采购付款记录 (payments claims made).
void CreatePurchaseTables(const db::Db &db);

} // namespace expenses

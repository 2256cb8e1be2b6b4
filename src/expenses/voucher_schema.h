// The voucher layout tables. A separate layout tool fills them; the voucher
// window only reads them.
#pragma once

#include "common/db.h"

namespace expenses {

// 凭证自定义格式 (formats), 凭证自定义格式线 (ruling lines),
// 凭证自定义格式文字 (fixed texts), 凭证自定义格式内容 (field slots).
void CreateVoucherLayoutTables(const db::Db &db);

// The demo voucher format: an A5-landscape voucher with an eight-band detail
// table.
void FillVoucherDemo(const db::Db &db);

} // namespace expenses

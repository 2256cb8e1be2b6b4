// Demo receipts for the fee-collection statistics: advance payments on the
// sign-report demo's households, received across the last year and a half
// for charge months after the month of receipt (into the next year too).
#pragma once

namespace db { class Db; }

namespace signreports {

void FillFeeStatisticsDemo(const db::Db &db);

} // namespace signreports

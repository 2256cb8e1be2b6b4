// Demo rows of the contract money side, on the contract demo's contracts:
// the elevator contract's counterparty account and the 翠湖苑 handler's bank
// card, so its due plan rows can be paid by bank or in cash.
#pragma once

#include "common/db.h"

namespace contracts::payments {

void FillPaymentDemo(const db::Db &db);

} // namespace contracts::payments

// Applying an approved fee reduction to the fee data (数据处理), from the
// report's stored reduction line:
// - one-time: the amount is shared out as credit lines over the household's
//   unpaid ledger lines of the fee item in the month range (the earliest
//   line also takes the remainder, so the credits add up exactly);
// - long-term: the current fee standard is replaced by the new amount; from
//   the month of the reduction date, unpaid lines of the current or later
//   months get the new amount, earlier unpaid and all paid lines get a
//   difference line.
// Everything, closing the report included, is one transaction, and only for
// a report that is approved and unprocessed, checked in the writing
// statement: a second processing is refused and writes nothing.
#pragma once

#include "namechange.h"

namespace signreports {

// The share of `amount` over `count` lines, rounded to cents halves away
// from zero, and what remains for the earliest line.
struct Shares {
    Money share;
    Money remainder;
};
Shares ShareOut(const Money &amount, int count);

// An amount as a plain number: "85.5", "100", "-20".
QString PlainNumber(const Money &amount);

QString EmptyRangeMessage();

ProcessOutcome ApplyReduction(const db::Db &db, qint64 reportId, const QString &processedBy, const QDate &today);

} // namespace signreports

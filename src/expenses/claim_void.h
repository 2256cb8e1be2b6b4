// Voiding an unsubmitted claim (with the records it was to settle) and
// preparing a rejected claim's refill as a new claim.
#pragma once

#include "claim_sheet.h"
#include "claim_types.h"

namespace expenses {

// "确信要作废编号为" + number + "的报销单吗?" (Yes and No, the program's title).
Notice VoidQuestion(const QString &claimNo);

struct VoidResult {
    bool voided = false;
    // "报销单作废处理完成!" (information, the program's title) when voided,
    // else the refusal.
    Notice notice;
};

// Voids the claim in one transaction: 作废日期 = `today` (the server date),
// and the linked records of its kind are released (ReleaseLinkedRecords with
// "作废"). Only the writer voids, only an unsubmitted claim, and only once: a
// claim already voided (here or at another workstation) is refused and
// nothing is released again.
VoidResult VoidClaim(const db::Db &db, qint64 claimId, const ClaimUser &user, const QDate &today);

struct RefillResult {
    Notice refusal;   // why the claim cannot be refilled
    ClaimSheet sheet; // the new claim's sheet
};

// "重新填报准备就绪！" (information, "系统提示").
Notice RefillReadyNotice();

// The sheet of a new claim that replaces a rejected one (or one the cashier
// returned, for its writer): the old claim's header and lines, unstored
// (each line remembers its source line, whose attachments the save copies),
// with today's date, the user as claimant and an empty input row. Refused
// when the claim has been refilled already. Nothing is written.
RefillResult PrepareRefill(const db::Db &db, qint64 claimId, const ClaimUser &user, const QDate &today,
                           const QList<ExpenseCategory> &categories);

} // namespace expenses

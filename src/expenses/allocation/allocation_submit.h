// Submitting a saved allocation sheet: it becomes one expense claim of type
// "分摊" with one line and one attachment record standing for the whole
// sheet; the claim gets the record path of its approval route (with the
// department head's step first when the route asks for it) and its first
// pending routing step, and the sheet and its files are stamped with the
// claim. From then on the approval desk works the claim like any other.
#pragma once

#include "allocation_sheet.h"
#include "expenses/claim_save.h"

namespace expenses::allocation {

struct SubmitResult {
    bool submitted = false;
    Notice refusal;        // why nothing was written
    qint64 claimId = 0;    // the new claim
    QString claimNo;
    QString stateText;     // the sheet list's new state text
    bool crossYear = false;
};

// "审批提交成功!" (information, "系统提示").
Notice SubmittedNotice();

// Submits the stored sheet `number` with `today` the server's date and `now`
// its moment. Every refusal comes before anything is written (the checks of
// the stored sheet, the route, the department head); claim, line,
// attachment record, record path, first step, sheet and file stamps are then
// written in one transaction, and only while the sheet is still unsubmitted
// and unvoided: a repeated or concurrent submission is refused and writes
// nothing. The claim is numbered like every claim (NextClaimNumber).
SubmitResult SubmitSheet(const db::Db &db, const QString &number, const ClaimUser &user, const QDate &today,
                         const QDateTime &now);

// A seam for tests: called inside the transaction after the claim's number
// is chosen and before its insert.
void SetBeforeAllocationClaimInsertHook(std::function<void(const ClaimNumber &)> hook);

} // namespace expenses::allocation

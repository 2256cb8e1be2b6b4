// Saving a claim sheet: its checks, the automatic claim number and the writes
// of header and lines (with, for a refill, the link to the rejected claim and
// the copies of its line attachments), all in one transaction.
#pragma once

#include "claim_types.h"

#include <functional>

namespace expenses {

// A claim number: the four-digit year, "-", the department code, "-", the
// serial with at least six digits ("2011-0101-000001").
struct ClaimNumber {
    qint64 serial = 0; // 流水号
    QString number;    // 报销单编号
};
QString FormatClaimNumber(int year, const QString &deptCode, qint64 serial);

// The next free claim number: the largest 流水号 of all claims plus one (1 for
// none), increased while the number already exists. Call it inside
// db.transactionWithUniqueRetry and insert the header in the same
// transaction: it takes the series lock (common/numbering.h), so a competing
// workstation waits for this save; the unique indexes stay as the safety net. Every part of the program that creates
// claims numbers them through it.
ClaimNumber NextClaimNumber(const db::Db &db, const QString &deptCode, int year);

// The question asked before saving a cash claim without a bank card:
// "系统发现，报销人的银行卡未设置" + two line breaks + "是否确认继续？" (question
// icon, Yes and No, "系统提示"). An empty notice when nothing is to be asked.
// The window asks it first and saves only after Yes.
Notice MissingCardQuestion(const ClaimSheet &sheet);

// The save's checks, in order: payee details of a transfer or cheque, the
// category, a blank sheet, incomplete lines, the claim date (a date at all,
// then CheckClaimDate), the amounts and taxes, the line accounts. The last
// line of the sheet may be the empty input row (blank and not stored) and
// is ignored. An empty notice accepts the sheet.
Notice ValidateClaimSheet(const db::Db &db, const ClaimSheet &sheet, const QDate &today);

struct SaveResult {
    bool saved = false;
    Notice refusal;        // why nothing was written
    qint64 claimId = 0;    // the stored claim
    QString claimNo;       // its number
    QList<qint64> lineIds; // per sheet line: its stored ID (0 for the ignored input row)
};

// "报销单保存成功！" (information, "系统提示").
Notice SavedNotice();

// Saves the sheet in one transaction. A sheet without claimId inserts a new
// claim under the next claim number (year of `now`, the server's present
// moment); a refill sheet also records the new number on the rejected claim
// (once: a claim already refilled refuses) and copies each refilled line's
// attachment records and their pictures and files. A stored sheet updates
// its own claim (never another), which must still exist, be unsubmitted and
// unvoided, and have been written by the user; stored lines are updated,
// new ones inserted. Writes CzyDH = the user, updatedate = now.
SaveResult SaveClaim(const db::Db &db, const ClaimSheet &sheet, const ClaimUser &user, const QDateTime &now);

// The two steps of a refill save: the rejected claim's line that each sheet
// line came from (0 for a line of its own), kept before the lines are
// stored, and, once the new lines have their IDs (in the same order), the
// copy of each kept line's attachment records with their pictures and files
// onto its new line. Run inside SaveClaim's transaction.
QList<qint64> 获取附件内容(const QList<ClaimLine> &lines);
void 重新填报附件继承(const db::Db &db, qint64 sourceClaimId, const QList<qint64> &refillLineIds,
                      const QList<qint64> &newLineIds, const ClaimUser &user, const QDateTime &now);

// A seam for tests: called inside SaveClaim's transaction after a new claim's
// number is chosen and before its header is inserted, where a test plays a
// competing workstation. An empty function removes it.
void SetBeforeClaimInsertHook(std::function<void(const ClaimNumber &)> hook);

} // namespace expenses

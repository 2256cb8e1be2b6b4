// Submitting a saved claim into approval: the year check, the budget check
// of a budgeted claim, the attachment check of every line, then the claim's
// record path, its first pending routing step and its submission columns,
// written in one transaction.
#pragma once

#include "claim_budget.h"
#include "claim_types.h"

namespace expenses {

// The year rule at submission. The reference date of the budget check and
// whether the claim crosses the year (submitted in January or February for
// a December claim of the year before), or a refusal:
// Y + "年度预算已经结束，你不能提交" + Y + "的报销单！" and
// "跨年度报销的报销日期必须在12月份内，请重新填写报销日期。" (OK, no title of
// their own).
struct YearCheck {
    Notice refusal;
    QDate referenceDate;    // the budget check's date: today, or the claim date
    bool crossYear = false; // 报批日期 becomes the claim date, 备注 the real date
};
YearCheck CheckSubmissionYear(const QDate &claimDate, const QDate &today);

// The budget check of one account: the claim's amount on it (amounts and
// taxes) against the balance on the reference date. The refusal reads
// "科目【" + account + "】所填金额超过预算余额，" + line break + "当前余额为【"
// + balance text + "】" (information, "系统提示").
struct BudgetCheck {
    QString account;
    Money amount;          // the claim's lines on the account, with tax
    BudgetFigures figures; // the balance
    bool passed = false;
};

// Whether a line's attachment records exist and add up to exactly its amount.
bool 附件金额合计(const db::Db &db, qint64 lineId, const Money &lineAmount);
inline bool AttachmentsMatchLine(const db::Db &db, qint64 lineId, const Money &lineAmount)
{
    return 附件金额合计(db, lineId, lineAmount);
}

// The claim's amount on one account (with tax) against that account's
// balance on the reference date; passed when it is within the balance.
BudgetCheck 检查科目预算(const db::Db &db, const QString &deptCode, const QString &account, const Money &amount,
                     const QDate &referenceDate);

struct SubmitResult {
    bool submitted = false;
    Notice refusal;           // why nothing was written
    QString pathCode;         // 审批路径编号 of the chosen setting
    int firstStep = 0;        // 审批环节序号 of the first step
    QList<BudgetCheck> budgetChecks; // the accounts checked (in order), for a budgeted claim
};

// "提交成功" (OK, the program's title): the one message of a successful
// submission, from the sheet's 提交审批 and from the list's 提交 alike.
Notice SubmittedNotice();

// The claim facts the approval routing starts from: the claim's own
// department, its category and its amount without tax, and its date.
struct ApprovalSubmission {
    qint64 claimId = 0;
    QString deptCode;
    QString category;
    Money amount;
    QDate claimDate;
};

// The routing step of a submission whose checks have passed: chooses the
// approval path setting (by the department's category, the claim category
// and the amount band; a head step 0 first where the setting asks for it)
// and writes the record path, the first pending step and the header in one
// transaction, only while the claim is unsubmitted and unvoided. True when
// written; otherwise `result.refusal` says why and nothing is written.
bool 审批提交(const db::Db &db, const ApprovalSubmission &claim, const YearCheck &year, const ClaimUser &user,
              const QDate &today, const QDateTime &now, SubmitResult &result);

// Submits the claim with `today` the server date. The claim's own department
// and its category choose the approval path (by category and amount band,
// the amount being the lines' amounts without tax); a setting that asks for
// the department head puts the head post's step 0 first. The record path,
// the first pending step (同意 = 0) and the claim's 审批路径编号, 报批日期 (or,
// across the year, the claim date with "实际提交日期为：YYYY/MM/DD" in 备注),
// 审批环节序号, 审批通过 = 0 and updatedate = `now` are written in one
// transaction, and only while the claim is still unsubmitted and unvoided:
// a repeated or concurrent submission is refused and writes nothing.
// Only the claim's writer submits it.
SubmitResult SubmitClaim(const db::Db &db, qint64 claimId, const ClaimUser &user, const QDate &today,
                         const QDateTime &now);

} // namespace expenses

// The approval desk's decisions on a pending routing step: save the opinion,
// approve (into the next step of the claim's record path, or closing the
// claim at the last step) and reject (closing the claim at any step). A
// decision with its effects on linked records is one transaction, and acts
// only on a step that is still pending on a claim that is neither void nor
// closed: otherwise it writes nothing and says why.
#pragma once

#include "approval_desk.h"

#include <functional>

namespace expenses::approval {

// What the decision acts on (from the worklist row's pending step).
struct DecisionTarget {
    qint64 claimId = 0;
    QString claimNo;
    QString kind; // 报销单类型
    int stepNo = 0;
    qint64 stepId = 0;

    static DecisionTarget of(const PendingStep &step)
    {
        return DecisionTarget{step.claimId, step.claimNo, step.kind, step.stepNo, step.stepId};
    }
};

// The opinion as stored: trimmed, then, when deciding for a delegating
// post's holder, CR LF + "由" + user + "经授权，代" + holder + "审批".
QString OpinionText(const QString &typed, const ApprovalIdentity &identity, const QString &userName);

// The questions the window asks before deciding.
Notice ApproveQuestion(); // "确定通过审批吗？"
Notice RejectQuestion();  // "确定不通过审批吗？"
Notice BlankOpinionNotice(); // "审批意见不能为空！"

struct DecisionResult {
    bool done = false;
    Notice refusal;      // why nothing was written
    bool closed = false; // the claim was closed (last approval or rejection)
    int nextStepNo = -1; // the new pending step's number after an approval
};

// Approves: an empty opinion becomes "同意".
DecisionResult Approve(const db::Db &db, const DecisionTarget &target, const QString &opinion,
                       const ApprovalIdentity &identity, const Approver &approver, const QDateTime &now);
// Rejects: a blank opinion is refused.
DecisionResult Reject(const db::Db &db, const DecisionTarget &target, const QString &opinion,
                      const ApprovalIdentity &identity, const Approver &approver, const QDateTime &now);

// Saves the trimmed opinion on the approver's own pending step `stepNo` of
// the claim: "数据已保存！", or "数据保存失败，未找到对应数据！" when the
// approver has no such step, or "审批意见不能为空！".
Notice SaveOpinion(const db::Db &db, qint64 claimId, int stepNo, const QString &opinion, const Approver &approver,
                   const QDateTime &now);

// Test seam: runs inside a decision's transaction after its effects on
// linked records, before the step is decided (a throw rolls back all).
void SetAfterDecisionEffectsHook(std::function<void()> hook);

} // namespace expenses::approval

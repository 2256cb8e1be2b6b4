// Deciding budget plans: agreeing, disagreeing and saving an opinion on the
// approver's own pending step. Plans of a scheme approved in parallel are
// decided when no step is left pending (approved when none disagreed);
// plans approved step by step move to the next step of the scheme's path
// (smallest step number above the current one) or end approved after the
// last, and end rejected at the first disagreement.
//
// Each decision is one transaction that first locks the plan row, so two
// approvers deciding the last two parallel steps at once write one outcome
// from both decisions, and a step decided meanwhile at another workstation is
// refused without writing anything.
#pragma once

#include "plan_records.h"

namespace budgets {

// What a decision or an opinion save did: `done` false means nothing was
// written and `message` says why.
struct PlanActionResult {
    bool done = false;
    QString message;
    // After a decision: whether the plan's routing ended, and how.
    bool ended = false;
    bool approved = false;
};

enum class Verdict { Agree, Disagree };

// Refusals.
inline const QString PlanNotPendingText = QStringLiteral("您在该预算计划中没有待审批的环节（可能已由他人在别处审批），未作任何修改。");
inline const QString PlanSchemeMissingText = QStringLiteral("无法读取该预算计划的预算体系，不能审批！");
inline const QString PlanClosedText = QStringLiteral("该预算计划已经审批结束！");
inline const QString PlanStepNumberMissingText = QStringLiteral("该审批环节没有环节序号，无法确定下一审批环节！");
inline const QString OpinionNotFoundText = QStringLiteral("数据保存失败，未找到对应数据！");

// Agrees or disagrees with the approver's pending step(s) of the plan, with
// the opinion stored exactly as given; `now` is the server's moment.
PlanActionResult DecidePlan(const db::Db &db, const QString &planNo, const Approver &approver, Verdict verdict,
                            const QString &opinion, const QDateTime &now);

// Stores the opinion in the approver's pending step(s) of the plan without
// deciding; decided steps never change.
PlanActionResult SavePlanOpinion(const db::Db &db, const QString &planNo, const Approver &approver,
                                 const QString &opinion, const QDateTime &now);

} // namespace budgets

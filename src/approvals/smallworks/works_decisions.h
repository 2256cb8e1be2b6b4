// Small-works decisions. A decision acts only on a step still pending,
// checked in the writing statement; the step, the next path step (multi-
// stage) or the project's outcome, and a rejection's deletion of the open
// steps are written in one transaction. A step decided meanwhile writes
// nothing and says so. A step of a post the user does not hold is decided
// for its holder (delegated approval): the holder's name and job number are
// recorded and the opinion carries the delegation remark.
#pragma once

#include "works_projects.h"
#include "works_routing.h"

#include <QDate>
#include <functional>

namespace approvals::smallworks {

inline const char *NeedWorksOpinionText = "请输入审批意见";
inline const char *WorksStepGoneText = "该工程的审批环节已经处理过，未做任何修改！";

struct User {
    QString name;
    QString no;
};

struct WorksDecision {
    bool done = false;
    QString refusal;
    QString opinion;  // the opinion stored (with the delegation remark)
    bool ended = false;
    bool passed = false;
    int nextSeq = 0;  // 序 of the step created, 0 for none
};

// The opinion a decision stores: an empty agreement becomes "同意"; a
// delegated decision appends CR LF + "由" + the user's name + "经授权代为审批".
QString DecisionOpinion(bool agree, const QString &typed, bool delegated, const QString &userName);

// Agrees or disagrees on the pending step `step` of a single-stage or
// multi-stage project on `today` (the server's date).
WorksDecision DecideWorksStep(const db::Db &db, const ProjectStep &step, bool single, bool agree, const QString &typed,
                              const ApprovalIdentity &identity, const User &user, const QDate &today);

// Stores the opinion on the pending step (NULL when empty); false when the
// step is no longer pending.
bool SaveWorksOpinion(const db::Db &db, qint64 stepId, const QString &typed);

// True when no decided step with decision right disagreed on the project.
bool DeciderAgreed(const db::Db &db, const QString &number);

// For tests: called inside a decision once the step has been read, before
// it is written (another workstation may decide it there).
void SetWorksDecisionHook(std::function<void()> hook);

} // namespace approvals::smallworks

// Contract countersigning: the worklist of the session's department and
// post, the contract sheet, the opinions so far, and the decisions.
//
// A decision (agree or disagree) is one transaction that acts only on the
// session's waiting step of the contract (日期 NULL), re-read under a lock of
// the contract, so two workstations deciding one contract wait for each
// other: the step is decided once, and the contract's outcome is written once
// and only while 流转通过 is NULL (whoever else ended the contract first,
// its outcome stands). Single-stage routing settles the outcome when no step
// waits any more (failed when a step with the decision right disagreed);
// multi-stage routing takes the next path row above the decided step, and
// only a disagreement with the decision right fails the contract at once.
#pragma once

#include "common/db.h"
#include "common/money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace contracts {

// One waiting step of the worklist.
struct WorkItem {
    QString deptCode;     // the contract's department (合同信息.对应部门)
    QString deptName;
    QString contractNo;
    QString contractName;
    bool decisionRight = false; // the waiting step's 决策权
};

// The contracts whose routing step waits for `deptNo` and `postNo`, by
// department code, then contract number.
QList<WorkItem> PendingContracts(const db::Db &db, const QString &deptNo, const QString &postNo);

// The department node's text: code, blank, name, then the count suffix.
// `blankBefore` gives " (共N份)", else "(共N份)".
QString DepartmentNodeText(const QString &code, const QString &name, int count, bool blankBefore);

// The contract as the sheet shows it.
struct ContractSheet {
    QVariant id; // 合同信息.ID (NULL stays invalid)
    QString contractNo, name, counterpart, typeName, category;
    bool qualifiedSupplier = false;
    std::optional<Money> amount;
    QVariant rate;                // 约定税率
    QDateTime start, end;         // invalid when NULL
    QString clauses, theirSigner, ourSigner;
    bool taxIncluded = false;
};

// The contract of that number joined to its type; nullopt when there is
// none (or its type is missing).
std::optional<ContractSheet> ReadContractSheet(const db::Db &db, const QString &contractNo);

// Sheet texts: amount "0.00" (NULL "0.00"), rate "0" (NULL "0"), a stored
// date as text ("" when NULL), the tax label, the plan button's caption.
QString SheetAmountText(const std::optional<Money> &amount);
QString SheetRateText(const QVariant &rate);
QString SheetDateText(const QDateTime &value);
QString TaxLabelText(bool taxIncluded);
QString PlanButtonCaption(const QString &category);
// "共 N 天" for two texts that read as dates (both end days count); nullopt
// otherwise (the label keeps what it shows).
std::optional<QString> DayCountText(const QString &from, const QString &to);
// Reads a date typed or shown as yyyy-MM-dd, yyyy/M/d (with or without a
// time); an invalid date when the text is none.
QDate ReadDateText(const QString &text);

// One routing step as the opinions grid lists it.
struct OpinionRow {
    QString deptCode, postCode;
    QString place;    // 职能部门名称 + " " + 岗位名称
    QString decider;  // 审批人, else the post's current holder
    QString dateText; // "" while waiting
    QString opinion;
    QString agreedText; // "同意" / "不同意" / ""
};

// The contract's routing steps in step order (steps whose department or
// post is unknown are left out).
QList<OpinionRow> ReadOpinions(const db::Db &db, const QString &contractNo);

// Who decides.
struct Actor {
    QString deptNo;
    QString postNo;
    QString name; // written as 审批人
};

enum class Outcome { None, Passed, Failed };

struct DecisionResult {
    bool done = false;
    QString refusal;     // why nothing was written
    Outcome outcome = Outcome::None;
    int nextStep = -1;   // the new waiting step's number (multi-stage)
};

// The opinion as a decision stores it: trimmed; empty gives "同意" or "不同意".
QString DecisionOpinion(const QString &typed, bool agree);

// Agree or disagree on the actor's waiting step of the contract.
DecisionResult Decide(const db::Db &db, const QString &contractNo, const Actor &actor, bool agree,
                      const QString &opinion, const QDateTime &now);

// The routing after a recorded step, inside the caller's transaction (a
// decision's, or its own for the window's procedures). Both write nothing
// once the contract has an outcome.
// Single-stage: when no step waits, passes the contract, or fails it when a
// step with the decision right disagreed.
Outcome SettleSingleStage(const db::Db &db, const QString &contractNo, const QDateTime &now);
// Multi-stage: when no step waits, asks the first path row numbered above
// `decidedStep` (its number is returned through `nextStep`), or passes the
// contract when there is none.
Outcome AdvanceMultiStage(const db::Db &db, const QString &contractNo, int decidedStep, const QDateTime &now,
                          int *nextStep = nullptr);
// The contract's routing mode from its path: nullopt without path rows,
// true for single-stage (NULL counts as multi-stage).
std::optional<bool> SingleStageRouting(const db::Db &db, const QString &contractNo);
db::Statement SingleStageRoutingStatement(const QString &contractNo);
// The number of the actor's last decided step of the contract (-1 if none).
int LastDecidedStep(const db::Db &db, const QString &contractNo, const Actor &actor);
// Takes the lock that queues decisions on one contract (inside a transaction).
void LockContractRouting(const db::Db &db, const QString &contractNo);

// Saves the trimmed opinion on the actor's waiting step: "意见保存操作完成！",
// or the refusal when there is no waiting step (nothing written).
QString SaveOpinion(const db::Db &db, const QString &contractNo, const Actor &actor, const QString &opinion);

// The refusal when the actor has no waiting step of the contract.
QString NoWaitingStepText();

// Test seam: runs inside a decision's transaction after the step is
// recorded, before the routing moves on (a throw undoes everything).
void SetAfterStepRecordedHook(std::function<void()> hook);

} // namespace contracts

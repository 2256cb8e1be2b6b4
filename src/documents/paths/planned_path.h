// The planned routing path of a draft as the drafting window edits it: the
// ordered steps (流转路径环节) with the flag that says whether any real step
// exists (已设流转路径标志), and every edit the path panels make on them:
// adding a designated step at a number, adding ticked posts, appending or
// overwriting with a custom path's steps, changing and moving a step,
// deleting one, switching every step's reply flag and finding a step. Each
// edit keeps the step numbers: 1…n step by step ("逐级流转"), "0" for all in
// parallel routing ("平行流转").
//
// The cards of the path grid (text and picture) are chosen here too, so the
// grid and its tests agree on them.
#pragma once

#include "documents/drafting/drafting_types.h"

#include "common/db.h"

#include <QList>
#include <QString>
#include <optional>

namespace documents::paths {

using PlannedStep = drafting::PathStep;

// The path and its flag, as the window keeps them. `hasSteps` is true exactly
// while `steps` holds a real step.
struct PlannedPathRef {
    QList<PlannedStep> &steps;
    bool &hasSteps;
};

// Numbers every step by the routing mode and sets the flag from the steps.
void Renumber(PlannedPathRef path, bool singleStage);

// The number proposed for the next designated step: n + 1 step by step
// ("1" on an empty path), "0" in parallel routing.
QString ProposedStepNumber(const PlannedPathRef &path, bool singleStage);

// A whole number ≥ 1 typed into a step-number box (blanks around allowed);
// nullopt for "abc", "0", "-1", "2.5" and the like.
std::optional<qint64> ParseStepNumber(const QString &text);
// The refusal of a designated step number that is not a whole number ≥ 1.
QString DesignatedNumberRefusal();
// The refusal of a step-panel number outside 1…n.
QString StepRangeRefusal(int count);
// The question asked before a designated step is put in front of others.
QString InsertQuestion(const QString &typed);

// A post as a path step: codes and whole names read from the registers
// (names with blanks or "[" are kept whole). nullopt when the post is gone.
std::optional<PlannedStep> PostStep(const db::Db &db, const QString &postCode);

// Where a designated step with number d goes on a path of n steps: -1 to be
// appended (d > n or an empty path), else the 0-based position d − 1, before
// which the window asks `InsertQuestion`.
int InsertPosition(const PlannedPathRef &path, qint64 d);
// Inserts a step at `position` (-1 appends) and renumbers.
void InsertStep(PlannedPathRef path, const PlannedStep &step, int position, bool singleStage);

// Deletes step i. The last remaining step leaves an empty path.
void RemoveStep(PlannedPathRef path, int i, bool singleStage);

// What the step panel gives a step: department, post and holder (from the
// chosen post), the reply flag and the recipient mark.
struct StepChange {
    PlannedStep post; // 部门, 职能部门名称, 岗位, 岗位名称, 姓名, 英文名
    bool needsReply = false;
    bool showAsRecipient = false;
};
// Applies the change to step i and, step by step, moves it to number
// `target` (1…n; 0 keeps it in place). At most one step is marked as the
// recipient. The department-head flag stays with the step.
void ChangeStep(PlannedPathRef path, int i, const StepChange &change, int target, bool singleStage);
// Moves step `from` to position `to` (both 0-based), the others keeping their
// order.
void MoveStepTo(QList<PlannedStep> &steps, int from, int to);

// The first step whose department, post and holder names contain the
// non-empty texts (all of them); -1 when none.
int FindStep(const PlannedPathRef &path, const QString &dept, const QString &post, const QString &person);

// Every step's reply flag on or off (nothing on an empty path).
void SetAllReply(PlannedPathRef path, bool on);

// Appends the steps of a custom path (each needing a reply), or replaces the
// whole path with them (`overwrite`), and renumbers.
void AddSteps(PlannedPathRef path, const QList<PlannedStep> &steps, bool overwrite, bool singleStage);
// The steps of a stored custom path as planned steps.
QList<PlannedStep> CustomPathSteps(const db::Db &db, qint64 pathId);

// ---- Posts offered as routing posts ------------------------------------------

// One post a routing tree lists under its department.
struct RoutingPost {
    QString dept, code, name, holder, english;
    // The node text: code, blank, name, " [", holder, "]".
    QString nodeText() const;
};
// The posts of several departments at once, as the drafting window's post
// trees list them (active posts of active departments, held by staff with a
// post number, of a category that may receive documents), by department and
// post code. The tick of a whole branch reads its departments this way.
QList<RoutingPost> RoutingPostsOf(const db::Db &db, const QStringList &deptCodes);

// ---- Cards of the path grid ----------------------------------------------------

// The grid's column count for a width: the whole 2295-twip columns, at least 1.
int CardColumns(int widthTwips);
inline constexpr int kCardWidthTwips = 2295;
// The card picture: 0 green with arrow, 1 green, 2 blue with arrow, 3 blue.
int CardPicture(bool singleStage, bool last, bool recipient);
// The card's text: "    [ i ]" (step by step only), department, post,
// holder and the step label, each line indented by four blanks.
QString CardText(const PlannedStep &step, int index, bool singleStage, bool approvalFile);
// "审批环节"/"非审批环节" for an approval file, else "需回复"/"不需回复".
QString StepLabel(bool needsReply, bool approvalFile);
// The captions of the two bulk-flag buttons.
QString AllOnCaption(bool approvalFile);
QString AllOffCaption(bool approvalFile);

} // namespace documents::paths

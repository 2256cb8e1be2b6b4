/*
 * Records an approver's verdict or opinion on a budget plan and moves the routing on. DecidePlan
 * locks the plan, finds the approver's pending steps, and then either waits for the remaining
 * parallel steps or advances along the scheme's path; writeOutcome closes the plan when the
 * routing ends. Refusals travel as a PlanRefusal exception inside the transaction and leave as a
 * result with a message. SavePlanOpinion is a single update that takes no lock.
 */
#include "plan_decisions.h"

#include "common/dialect.h"

namespace budgets {

namespace {

// Thrown inside the transaction to roll it back and report the refusal.
struct PlanRefusal {
    // Becomes the message of the PlanActionResult. The type does not derive from std::exception,
    // and DecidePlan catches nothing else, so database errors pass on to its caller.
    QString text;
};

// Sets 审核完成日期, the column lockUndecidedPlan tests, so a plan closed here refuses later decisions.
void writeOutcome(const db::Db &db, const QString &planNo, bool approved, const Approver &approver, const QDateTime &now)
{
    db.exec(QStringLiteral("UPDATE 预算计划 SET 审核状态 = ?, 审核通过 = ?, 审核完成日期 = ?, updatedate = ?, czydh = ?"
                           " WHERE 计划编号 = ?"),
            {approved ? QStringLiteral("审核通过") : QStringLiteral("审核未通过"), approved ? 1 : 0, now, now,
             approver.employeeNo, planNo});
}

// Locks the undecided plan row for the rest of the transaction: a second
// decider of the same plan waits here and then sees the first one's rows.
void lockUndecidedPlan(const db::Db &db, const QString &planNo)
{
    // Assigning the status to itself changes no data but makes the statement a write, which is
    // what takes the lock. No row matches when the plan is closed or does not exist, and both are
    // refused alike.
    const int n = db.exec(QStringLiteral("UPDATE 预算计划 SET 审核状态 = 审核状态 WHERE 计划编号 = ? AND 审核完成日期 IS NULL"),
                          {planNo});
    if (n == 0)
        throw PlanRefusal{PlanClosedText};
}

} // namespace

PlanActionResult DecidePlan(const db::Db &db, const QString &planNo, const Approver &approver, Verdict verdict,
                            const QString &opinion, const QDateTime &now)
{
    // Filled in by the lambda through its reference capture; done stays false until the
    // transaction has returned.
    PlanActionResult result;
    const bool agree = verdict == Verdict::Agree;
    try {
        db.transaction([&] {
            lockUndecidedPlan(db, planNo);
            const auto scheme = SchemeOfPlan(db, planNo);
            if (!scheme)
                throw PlanRefusal{PlanSchemeMissingText};
            const db::Rows mine = db.query(QStringLiteral("SELECT ID, 环节序号 FROM 预算计划审批"
                                                          " WHERE 计划编码 = ? AND 部门代号 = ? AND 岗位代号 = ?"
                                                          " AND 审核日期 IS NULL ORDER BY 环节序号, ID"),
                                           {planNo, approver.deptNo, approver.postNo});
            if (mine.isEmpty())
                throw PlanRefusal{PlanNotPendingText};

            if (scheme->parallel) {
                db.exec(QStringLiteral("UPDATE 预算计划审批 SET 审批记录 = ?, 是否通过 = ?, 审核日期 = ?"
                                       " WHERE 计划编码 = ? AND 部门代号 = ? AND 岗位代号 = ? AND 审核日期 IS NULL"),
                        {opinion, agree ? 1 : 0, now, planNo, approver.deptNo, approver.postNo});
                // Counted after this approver's own steps are stamped. With three steps and one
                // still open the count is 1, so the verdict is committed and the plan stays
                // undecided.
                const int pending = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 预算计划审批 WHERE 计划编码 = ? AND 审核日期 IS NULL"),
                                              {planNo})
                                        .toInt();
                if (pending > 0)
                    return;
                // COALESCE counts a step without a verdict as a disagreement. Three decided steps
                // holding 1, 1 and 0 give against = 1, and the plan is rejected.
                const int against = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 预算计划审批 WHERE 计划编码 = ?"
                                                             " AND COALESCE(是否通过, 0) = 0"),
                                              {planNo})
                                        .toInt();
                result.ended = true;
                result.approved = against == 0;
                writeOutcome(db, planNo, result.approved, approver, now);
                return;
            }

            // Step by step: the one pending step of the approver.
            const db::Row &step = mine.first();
            if (step.isNull(QStringLiteral("环节序号")))
                throw PlanRefusal{PlanStepNumberMissingText};
            const int stepNo = step.toInt(QStringLiteral("环节序号"));
            // Decides one row by its ID, the lowest pending step of the approver, even if more are
            // open.
            const int n = db.exec(QStringLiteral("UPDATE 预算计划审批 SET 是否通过 = ?, 审批记录 = ?, 审核日期 = ?, updatedate = ?, czydh = ?"
                                                 " WHERE ID = ? AND 审核日期 IS NULL"),
                                  {agree ? 1 : 0, opinion, now, now, approver.employeeNo, step.toLong(QStringLiteral("ID"))});
            if (n == 0)
                throw PlanRefusal{PlanNotPendingText};
            if (!agree) {
                result.ended = true;
                writeOutcome(db, planNo, false, approver, now);
                return;
            }
            // The search starts from the step just decided, not from the number stored in the
            // plan. On a path of 1, 2 and 4, agreeing at step 2 leads to 4, and agreeing at 4
            // finds nothing and approves the plan.
            const auto next = db.queryOne(QStringLiteral("SELECT 环节序号, 部门编号, 岗位编号 FROM 预算审核路径设置"
                                                         " WHERE 体系ID = ? AND 环节序号 > ? ORDER BY 环节序号")
                                              + db::sql::limit(1),
                                          {scheme->id, stepNo});
            if (!next) {
                result.ended = true;
                result.approved = true;
                writeOutcome(db, planNo, true, approver, now);
                return;
            }
            const int nextNo = next->toInt(QStringLiteral("环节序号"));
            db.exec(QStringLiteral("UPDATE 预算计划 SET 审批环节序号 = ?, updatedate = ?, czydh = ? WHERE 计划编号 = ?"),
                    {nextNo, now, approver.employeeNo, planNo});
            // The next approver finds this row by its department and post with no 审核日期 set, so the
            // insert leaves that column out.
            db.exec(QStringLiteral("INSERT INTO 预算计划审批 (计划编码, 环节序号, 部门代号, 岗位代号, 是否通过, updatedate, czydh)"
                                   " VALUES (?, ?, ?, ?, 0, ?, ?)"),
                    {planNo, nextNo, next->str(QStringLiteral("部门编号")), next->str(QStringLiteral("岗位编号")), now,
                     approver.employeeNo});
        });
    } catch (const PlanRefusal &r) {
        // A fresh value is returned so that ended or approved, if already set in the lambda,
        // cannot accompany a refusal.
        return PlanActionResult{false, r.text};
    }
    result.done = true;
    return result;
}

PlanActionResult SavePlanOpinion(const db::Db &db, const QString &planNo, const Approver &approver,
                                 const QString &opinion, const QDateTime &now)
{
    const auto scheme = SchemeOfPlan(db, planNo);
    if (!scheme)
        return {false, PlanSchemeMissingText};
    int n = 0;
    // Both forms store the opinion in the approver's pending steps; the parallel one leaves
    // updatedate unchanged.
    if (scheme->parallel)
        n = db.exec(QStringLiteral("UPDATE 预算计划审批 SET 审批记录 = ?"
                                   " WHERE 计划编码 = ? AND 部门代号 = ? AND 岗位代号 = ? AND 审核日期 IS NULL"),
                    {opinion, planNo, approver.deptNo, approver.postNo});
    else
        n = db.exec(QStringLiteral("UPDATE 预算计划审批 SET 审批记录 = ?, updatedate = ?"
                                   " WHERE 计划编码 = ? AND 部门代号 = ? AND 岗位代号 = ? AND 审核日期 IS NULL"),
                    {opinion, now, planNo, approver.deptNo, approver.postNo});
    // No match means the approver has no pending step here, for instance because it was decided in
    // the meantime.
    if (n == 0)
        return {false, OpinionNotFoundText};
    return {true, QString()};
}

} // namespace budgets

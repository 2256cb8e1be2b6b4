/*
 * Decides a pending routing step and carries out what follows from it. Approve and Reject prepare
 * the opinion text, then pass a body to run, which supplies the transaction and turns a thrown
 * detail::Refused into the result's refusal. Both bodies keep one order: check the step again,
 * write the effects, call the hook, and mark the step decided at the very end. SaveOpinion stands
 * apart, a single update that leaves the step pending.
 */
#include "approval_decisions.h"

#include "allocation_claims.h"
#include "expenses/claim_internal.h"
#include "expenses/claim_linked.h"

namespace expenses::approval {

namespace {

// The hook lives in a function-local static and is returned by reference, so the setter and both
// decisions work on the same object. It is empty until set, hence the test before each call.
std::function<void()> &afterEffectsHook()
{
    static std::function<void()> hook;
    return hook;
}

const QString Allocation = QStringLiteral("分摊");

// The step must still be pending and its claim submitted, not void and not
// closed; read again inside the decision's transaction.
void checkStillPending(const db::Db &db, const DecisionTarget &t)
{
    const auto step = db.queryOne(QStringLiteral("SELECT 审批日期, 报销单ID FROM 报销单审批 WHERE ID = ?"), {t.stepId});
    // A step ID that exists but belongs to another claim is treated like a missing step, so a
    // mixed-up target cannot decide a foreign claim.
    if (!step || step->toLong(QStringLiteral("报销单ID")) != t.claimId)
        throw detail::Refused{Notice::info(QStringLiteral("该审批环节已不存在，请刷新审批列表！"))};
    if (!step->isNull(QStringLiteral("审批日期")))
        throw detail::Refused{Notice::info(QStringLiteral("该报销单的这一审批环节已经审批过了，请刷新审批列表！"))};
    const auto claim = db.queryOne(
        QStringLiteral("SELECT 作废日期, 审批日期 FROM 报销单表 WHERE 报销单ID = ?"), {t.claimId});
    if (!claim)
        throw detail::Refused{Notice::info(QStringLiteral("该报销单已被删除，不能审批！"))};
    if (!claim->isNull(QStringLiteral("作废日期")))
        throw detail::Refused{Notice::info(QStringLiteral("该报销单已作废，不能审批！"))};
    if (!claim->isNull(QStringLiteral("审批日期")))
        throw detail::Refused{Notice::info(QStringLiteral("该报销单的审批已经结束，不能再审批！"))};
}

// Statement B: decides the step, only while it is pending.
void decideStep(const db::Db &db, const DecisionTarget &t, const QString &opinion, bool agreed, const Approver &a,
                const QDateTime &now)
{
    // The condition on 审批日期 repeats the earlier check within the write itself. If the step was
    // decided in between, no row matches and the refusal rolls back the effects already written.
    const int n = db.exec(QStringLiteral("UPDATE 报销单审批 SET 审批意见 = ?, 同意 = ?, 审批日期 = ?, 审批人 = ?,"
                                         " updatedate = ?, Czydh = ? WHERE ID = ? AND 审批日期 IS NULL"),
                          {opinion, agreed ? 1 : 0, now, a.employeeName, now, a.employeeNo, t.stepId});
    if (n != 1)
        throw detail::Refused{Notice::info(QStringLiteral("该报销单的这一审批环节已经审批过了，请刷新审批列表！"))};
}

void closeClaim(const db::Db &db, qint64 claimId, bool approved, const Approver &a, const QDateTime &now)
{
    db.exec(QStringLiteral("UPDATE 报销单表 SET 审批通过 = ?, 审批日期 = ?, updatedate = ?, CzyDH = ?"
                           " WHERE 报销单ID = ? AND 审批日期 IS NULL"),
            {approved ? 1 : 0, now, now, a.employeeNo, claimId});
}

DecisionResult run(const db::Db &db, const std::function<void(DecisionResult &)> &body)
{
    // done is set only after the transaction has returned. The body may have set closed or
    // nextStepNo before a late refusal, so the result is rebuilt from its defaults to report
    // nothing that was rolled back. Exceptions other than Refused pass through to the caller.
    DecisionResult result;
    try {
        db.transaction([&] {
            body(result);
        });
        result.done = true;
    } catch (const detail::Refused &r) {
        result = DecisionResult{};
        result.refusal = r.notice;
    }
    return result;
}

} // namespace

void SetAfterDecisionEffectsHook(std::function<void()> hook) { afterEffectsHook() = std::move(hook); }

QString OpinionText(const QString &typed, const ApprovalIdentity &identity, const QString &userName)
{
    // Only the typed part is trimmed. For user A deciding for holder B, " 可以 " becomes "可以", CR
    // LF, "由A经授权，代B审批".
    QString text = typed.trimmed();
    if (identity.isDelegated())
        text += QStringLiteral("\r\n由") + userName + QStringLiteral("经授权，代") + identity.holderName
                + QStringLiteral("审批");
    return text;
}

Notice ApproveQuestion()
{
    return Notice{QStringLiteral("确定通过审批吗？"), ui::vbYesNo | ui::vbExclamation, QStringLiteral("系统提示")};
}

Notice RejectQuestion()
{
    return Notice{QStringLiteral("确定不通过审批吗？"), ui::vbYesNo | ui::vbExclamation, QStringLiteral("系统提示")};
}

Notice BlankOpinionNotice() { return Notice::info(QStringLiteral("审批意见不能为空！")); }

DecisionResult Approve(const db::Db &db, const DecisionTarget &t, const QString &opinion,
                       const ApprovalIdentity &identity, const Approver &a, const QDateTime &now)
{
    // The default is put in before OpinionText runs, so a delegated approval without an opinion
    // still reads 同意 followed by the delegation line.
    const QString typed = opinion.trimmed().isEmpty() ? QStringLiteral("同意") : opinion;
    const QString text = OpinionText(typed, identity, a.employeeName);
    return run(db, [&](DecisionResult &r) {
        checkStillPending(db, t);
        // The next step is the lowest 序号 above the current one, so the path may have gaps: with
        // steps 1 and 3, approving 1 leads to 3. No row means that this was the last step.
        const auto next = db.queryOne(
            QStringLiteral("SELECT 序号, 部门代号, 岗位代号 FROM 报销单审批路径 WHERE 报销单ID = ? AND 序号 > ?"
                           " ORDER BY 序号 LIMIT 1"),
            {t.claimId, t.stepNo});
        if (next) {
            // The new step is inserted without 审批日期, which is what makes it pending; 同意 0 is only
            // its starting value.
            db.exec(QStringLiteral("INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 同意, 审批环节序号, updatedate, Czydh)"
                                   " VALUES (?, ?, ?, 0, ?, ?, ?)"),
                    {t.claimId, next->value(QStringLiteral("部门代号")), next->value(QStringLiteral("岗位代号")),
                     next->toInt(QStringLiteral("序号")), now, a.employeeNo});
            r.nextStepNo = next->toInt(QStringLiteral("序号"));
        } else {
            // An allocation generates its claims before the claim is closed; a share without a
            // category throws here, and the claim then stays open with its step pending.
            if (t.kind == Allocation)
                GenerateClaimsFromAllocation(db, t.claimId, true, a, now);
            closeClaim(db, t.claimId, true, a, now);
            r.closed = true;
        }
        if (const std::function<void()> hook = afterEffectsHook())
            hook();
        decideStep(db, t, text, true, a, now);
    });
}

DecisionResult Reject(const db::Db &db, const DecisionTarget &t, const QString &opinion,
                      const ApprovalIdentity &identity, const Approver &a, const QDateTime &now)
{
    // This refusal comes before any transaction is opened, and done stays false.
    if (opinion.trimmed().isEmpty()) {
        DecisionResult r;
        r.refusal = BlankOpinionNotice();
        return r;
    }
    const QString text = OpinionText(opinion, identity, a.employeeName);
    return run(db, [&](DecisionResult &r) {
        checkStillPending(db, t);
        // An allocation has its sheet marked as rejected; for other kinds the linked records are
        // released with 审批未通过 as the reason.
        if (t.kind == Allocation)
            GenerateClaimsFromAllocation(db, t.claimId, false, a, now);
        else
            ReleaseLinkedRecords(db, t.kind, t.claimId, t.claimNo, QStringLiteral("审批未通过"), now.date());
        closeClaim(db, t.claimId, false, a, now);
        r.closed = true;
        if (const std::function<void()> hook = afterEffectsHook())
            hook();
        decideStep(db, t, text, false, a, now);
    });
}

Notice SaveOpinion(const db::Db &db, qint64 claimId, int stepNo, const QString &opinion, const Approver &a,
                   const QDateTime &now)
{
    const QString text = opinion.trimmed();
    if (text.isEmpty())
        return BlankOpinionNotice();
    // The row is found by the approver's own department and post plus the step number, not by step
    // ID. 审批日期 is not touched, so the step can still be decided, and the opinion given then
    // replaces the saved one.
    const int n = db.exec(QStringLiteral("UPDATE 报销单审批 SET 审批意见 = ?, updatedate = ?, Czydh = ?"
                                         " WHERE 报销单ID = ? AND 部门代号 = ? AND 岗位代号 = ? AND 审批环节序号 = ?"
                                         " AND 审批日期 IS NULL"),
                          {text, now, a.employeeNo, claimId, a.deptNo, a.postNo, stepNo});
    if (n == 0)
        return Notice::info(QStringLiteral("数据保存失败，未找到对应数据！"));
    return Notice::info(QStringLiteral("数据已保存！"));
}

} // namespace expenses::approval

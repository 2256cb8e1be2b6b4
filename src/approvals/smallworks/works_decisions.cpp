/*
 * Turns an approver's answer into the stored state of a project. A decision writes the step on
 * condition that it is still undecided, then opens the next step, waits for parallel ones or
 * closes the project record, all in one transaction. The result's done flag is set last, so a
 * refusal leaves it false.
 */
#include "works_decisions.h"

namespace approvals::smallworks {

namespace {
std::function<void()> &worksHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void SetWorksDecisionHook(std::function<void()> hook) { worksHook() = std::move(hook); }

// A disagreement's text is not replaced here, because DecideWorksStep refuses a blank one
// beforehand.
QString DecisionOpinion(bool agree, const QString &typed, bool delegated, const QString &userName)
{
    QString text = typed;
    if (agree && text.isEmpty())
        text = QStringLiteral("同意");
    if (delegated)
        text += QStringLiteral("\r\n由") + userName + QStringLiteral("经授权代为审批");
    return text;
}

WorksDecision DecideWorksStep(const db::Db &db, const ProjectStep &step, bool single, bool agree, const QString &typed,
                              const ApprovalIdentity &identity, const User &user, const QDate &today)
{
    WorksDecision result;
    if (!agree && typed.trimmed().isEmpty()) {
        result.refusal = QString::fromUtf8(NeedWorksOpinionText);
        return result;
    }
    const bool delegated = !identity.own;
    const QString opinion = DecisionOpinion(agree, typed, delegated, user.name);
    QVariant name = user.name, no = user.no;
    if (delegated) {
        // A typed null stores NULL when the holder is unknown, instead of naming the deputy as
        // approver.
        const QVariant none{QMetaType(QMetaType::QString)};
        name = identity.holderName.isEmpty() ? none : QVariant(identity.holderName);
        no = identity.holderNo.isEmpty() ? none : QVariant(identity.holderNo);
    }
    db.transaction([&] {
        // Supplies 决策 for the branches below. The UPDATE repeats the date condition, so a step
        // decided after this read changes 0 rows and the lambda returns before touching the
        // project.
        const auto row = db.queryOne(QStringLiteral("SELECT 决策 FROM 零星工程审批表 WHERE ID = ? AND 审批日期 IS NULL"),
                                     {step.stepId});
        if (worksHook())
            worksHook()();
        const int changed =
            row ? db.exec(QStringLiteral("UPDATE 零星工程审批表 SET 审批人 = ?, 审批人工号 = ?, 审批日期 = ?, 同意 = ?,"
                                         " 审批意见 = ? WHERE ID = ? AND 审批日期 IS NULL"),
                          {name, no, today, agree ? 1 : 0, opinion, step.stepId})
                : 0;
        if (changed != 1) {
            result.refusal = QString::fromUtf8(WorksStepGoneText);
            return;
        }
        auto end = [&](bool passed) {
            db.exec(QStringLiteral("UPDATE 零星工程立项记录 SET 审批日期 = ?, 审批通过 = ? WHERE 立项编号 = ? AND 审批日期 IS NULL"),
                    {today, passed ? 1 : 0, step.number});
            result.ended = true;
            result.passed = passed;
        };
        // A disagreement without decision right does not stop the project: it is recorded and then
        // follows the same branches as an agreement.
        if (!agree && row->flag("决策")) {
            end(false);
            db.exec(QStringLiteral("DELETE FROM 零星工程审批表 WHERE 编号 = ? AND 审批日期 IS NULL"), {step.number});
        } else if (single) {
            // Single-stage steps are open side by side, so the project passes once this decision
            // leaves none undecided.
            if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM 零星工程审批表 WHERE 编号 = ? AND 审批日期 IS NULL"),
                          {step.number})
                    .toInt() == 0)
                end(true);
        } else {
            // After step 2 of a path 1, 2, 3 a row for 3 is opened and nextSeq is 3; after step 3
            // no row is found and the project passes.
            const auto next = db.queryOne(QStringLiteral("SELECT 序, 部门, 岗位, 决策 FROM 零星工程审批路径"
                                                         " WHERE 编号 = ? AND 序 > ? ORDER BY 序, ID LIMIT 1"),
                                          {step.number, step.seq});
            if (next) {
                db.insert(QStringLiteral("INSERT INTO 零星工程审批表 (编号, 序, 部门, 岗位, 决策) VALUES (?, ?, ?, ?, ?)"),
                          {step.number, next->toInt("序"), next->str("部门"), next->str("岗位"),
                           next->flag("决策") ? 1 : 0});
                result.nextSeq = next->toInt("序");
            } else {
                end(true);
            }
        }
        result.done = true;
        result.opinion = opinion;
    });
    return result;
}

bool SaveWorksOpinion(const db::Db &db, qint64 stepId, const QString &typed)
{
    return db.exec(QStringLiteral("UPDATE 零星工程审批表 SET 审批意见 = ? WHERE ID = ? AND 审批日期 IS NULL"),
                   {typed.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(typed), stepId}) == 1;
}

// Undecided steps do not count, so a project without decisions also yields true.
bool DeciderAgreed(const db::Db &db, const QString &number)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 零星工程审批表 WHERE 编号 = ? AND 审批日期 IS NOT NULL"
                                    " AND 决策 = 1 AND 同意 = 0"),
                     {number})
               .toInt() == 0;
}

} // namespace approvals::smallworks

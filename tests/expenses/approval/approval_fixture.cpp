/*
 * Builds the approval tests' database and drives claims through the real submission and decision
 * functions. submittedClaim creates and submits a claim; approve and reject look up its pending
 * step on the approver's worklist and decide it at kNow. Because the step is read afresh for each
 * decision, calls must follow the approval path.
 */
#include "approval_fixture.h"

#include "contracts/contract_schema.h"
#include "expenses/approval/approval_schema.h"
#include "expenses/claim_submit.h"
#include "expenses/special_audit_schema.h"
#include "signreports/signreport_schema.h"

using namespace expenses;
using namespace expenses::approval;

const testsupport::Prepared &ApprovalTest::ApprovalContent()
{
    // Static, so the content is described once; the constructor needs it before any member exists.
    static const testsupport::Prepared p{QStringLiteral("claims_approval"), [](const db::Db &d) {
                                             FillClaimTables(d);
                                             CreateApprovalTables(d);
                                             CreateSpecialAuditTables(d);
                                             contracts::CreateContractTables(d);
                                             signreports::CreateWyzjTable(d);
                                             EnsureLinkedTables(d);
                                             // The period runs from a day before kNow to 30 days
                                             // after, so at kNow P02A also acts for P02H.
                                             d.exec(QStringLiteral("INSERT INTO 权限委托设置 (岗位, 受委托岗位, 委托类型, 委托开始日期, 委托结束日期)"
                                                                   " VALUES (?, ?, ?, ?, ?)"),
                                                    {QStringLiteral("P02H"), QStringLiteral("P02A"), QStringLiteral("报销单审批"),
                                                     kNow.addDays(-1), kNow.addDays(30)});
                                         },
                                         true};
    return p;
}


qint64 ApprovalTest::submittedClaim(const QString &kind)
{
    ClaimInput s;
    s.claimType = QStringLiteral("非预算");
    s.kind = kind;
    s.lines = {{QStringLiteral("6601"), QStringLiteral("100"), QStringLiteral("6")}};
    const qint64 id = makeClaim(s);
    addAttachment(firstLineOf(id), QStringLiteral("100"));
    const SubmitResult r = SubmitClaim(d, id, zhang, kNow.date(), kNow);
    // A refusal is reported with its text, yet the ID is still returned.
    EXPECT_TRUE(r.submitted) << r.refusal.text.toStdString();
    return id;
}

QList<PendingStep> ApprovalTest::worklist(const Approver &a)
{
    return LoadPendingSteps(d, ApproverPosts(d, a.postNo, kNow), WorklistOrder::ByDepartment);
}

PendingStep ApprovalTest::pendingOf(const Approver &a, qint64 claimId)
{
    for (const PendingStep &s : worklist(a))
        if (s.claimId == claimId)
            return s;
    // The empty step returned next only lets the caller go on; the test has already failed.
    ADD_FAILURE() << "claim " << claimId << " is not on the worklist of " << a.employeeNo.toStdString();
    return {};
}

DecisionResult ApprovalTest::approve(const Approver &a, qint64 claimId, const QString &opinion)
{
    const PendingStep s = pendingOf(a, claimId);
    // A step of the approver's own post needs no identity. For a delegated one, such as 赵六 of P02A
    // deciding for P02H, it is looked up.
    const ApprovalIdentity id = s.stepPost == a.postNo ? ApprovalIdentity{} : IdentityForPost(d, s.stepPost, a.employeeNo);
    return Approve(d, DecisionTarget::of(s), opinion, id, a, kNow);
}

DecisionResult ApprovalTest::reject(const Approver &a, qint64 claimId, const QString &opinion)
{
    const PendingStep s = pendingOf(a, claimId);
    const ApprovalIdentity id = s.stepPost == a.postNo ? ApprovalIdentity{} : IdentityForPost(d, s.stepPost, a.employeeNo);
    return Reject(d, DecisionTarget::of(s), opinion, id, a, kNow);
}

void ApprovalTest::approveAll(qint64 claimId)
{
    EXPECT_TRUE(approve(wang, claimId).done);
    // 赵六 decides twice: first for P02A, then for P02H by delegation.
    EXPECT_TRUE(approve(zhao, claimId).done);
    EXPECT_TRUE(approve(zhao, claimId).done);
}

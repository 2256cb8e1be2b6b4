// The claim fixture with the approval tables and the linked tables of
// contracts, fee ledger and purchases, and helpers to walk a claim through
// submission and decisions.
#pragma once

#include "claim_fixture.h"
#include "expenses/approval/approval_decisions.h"
#include "expenses/approval/approval_desk.h"

class ApprovalTest : public ClaimTest {
protected:
    ApprovalTest() : ClaimTest(ApprovalContent()) {}
    // The claim tables with the approval tables, the linked tables of other
    // areas and P02H's delegation.
    static const testsupport::Prepared &ApprovalContent();
    // 王五 heads 0101 (P01H); 赵六 is 会计 of 0203 (P02A); P02H (财务经理)
    // has no holder and delegates its claim approval to P02A.
    expenses::approval::Approver wang{QStringLiteral("E03"), QStringLiteral("王五"), QStringLiteral("0101"),
                                      QStringLiteral("P01H")};
    expenses::approval::Approver zhao{QStringLiteral("E04"), QStringLiteral("赵六"), QStringLiteral("0203"),
                                      QStringLiteral("P02A")};

    // A 非预算 办公费 claim of 张三 with one line of 100 + tax 6, submitted
    // through the claim module (path P01H 0 → P02A 1 → P02H 2).
    qint64 submittedClaim(const QString &kind = QString());
    // The worklist of an approver (with delegations at kNow).
    QList<expenses::approval::PendingStep> worklist(const expenses::approval::Approver &a);
    // The pending step of a claim on an approver's worklist.
    expenses::approval::PendingStep pendingOf(const expenses::approval::Approver &a, qint64 claimId);
    expenses::approval::DecisionResult approve(const expenses::approval::Approver &a, qint64 claimId,
                                               const QString &opinion = QString());
    expenses::approval::DecisionResult reject(const expenses::approval::Approver &a, qint64 claimId,
                                              const QString &opinion = QStringLiteral("不同意"));
    // Decides every step of the claim with approval.
    void approveAll(qint64 claimId);
};

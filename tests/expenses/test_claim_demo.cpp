// The demo claims: every state is there for the demo clerk, and the claim
// left ready passes its submission.
#include "app/demo.h"
#include "app/fullschema.h"
#include "expenses/claim_lists.h"
#include "expenses/claim_scope.h"
#include "expenses/claim_submit.h"
#include "platform/clock.h"
#include "prepared.h"
#include "testdb.h"

#include <gtest/gtest.h>

using namespace expenses;

namespace {

TEST(DemoClaims, EveryStateHasClaimsAndTheReadyOneSubmits)
{
    platform::setClock([] { return QDateTime(QDate(2024, 1, 15), QTime(9, 0)); });
    // The demo company, as the program's clock dates it.
    testsupport::TestDatabase tdb{testsupport::DemoData()};
    const db::Db d = tdb.db();
    const QStringList scope = ClaimDeptScope(d, QStringLiteral("1002"), QStringLiteral("1012"), false);
    EXPECT_EQ(scope, (QStringList{QStringLiteral("1002"), QStringLiteral("1001")}));
    const StateLists lists = LoadStateLists(d, scope);
    for (ClaimState s : AllClaimStates())
        EXPECT_GE(lists.count(s), 1) << StateName(s).toStdString();
    EXPECT_EQ(lists.count(ClaimState::New), 2); // the voided one is gone
    QStringList approvers;
    for (const ClaimListEntry &e : lists[ClaimState::InApproval])
        approvers << e.approver;
    EXPECT_TRUE(approvers.contains(QStringLiteral("行政人事部 行政人事部经理 [刘芳]"))) << approvers.join(u',').toStdString();

    const ClaimUser clerk{QStringLiteral("1012"), QStringLiteral("李晓梅"), QStringLiteral("1002"),
                          QStringLiteral("行政人事部"), QStringLiteral("02")};
    int submitted = 0;
    for (const ClaimListEntry &e : lists[ClaimState::New])
        submitted += SubmitClaim(d, e.claimId, clerk, QDate(2024, 1, 15), platform::now()).submitted ? 1 : 0;
    EXPECT_EQ(submitted, 1); // the other still lacks its bills
    platform::setClock({});
}

} // namespace

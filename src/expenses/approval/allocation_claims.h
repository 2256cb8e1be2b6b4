// Completing a cost-allocation sheet when the routing of its claim ("分摊")
// ends: on the last approval, one approved claim ("分摊自动生成") per
// department share, each with one line and one attachment record, the
// generated number written back to the share and the sheet marked
// "审核通过"; on a rejection, the sheet marked "审核未通过".
#pragma once

#include "approval_desk.h"

namespace expenses::approval {

// Runs inside the caller's transaction (or in one of its own). Each
// generated claim takes the next free serial of the claim numbers. A share
// whose department is unknown or has no category refuses the whole run
// (detail::Refused). Returns the generated claim numbers in share order.
QStringList GenerateClaimsFromAllocation(const db::Db &db, qint64 claimId, bool passed, const Approver &approver,
                                         const QDateTime &now);

} // namespace expenses::approval

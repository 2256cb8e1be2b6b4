// The apply routines as the sign-report approval window holds them: each
// takes a legacy number, applies the report (hourglass meanwhile) and says
// why not after the rollback: a refusal in words, a database failure in the
// error box, both with the information icon and the program's name as
// title. The move-out asks first, before anything begins; Yes (settle the
// account first) abandons it, as no settlement window exists.
#pragma once

#include <QString>

namespace signreports::legacy::gui {

bool ApplyPropertyChangeReport(const QString &number);
bool ApplyMoveOutReport(const QString &number);
bool ApplyNatureChangeReport(const QString &number);
bool ApplyOneTimeReductionReport(const QString &number);
bool ApplyLongTermReductionReport(const QString &number);
bool ApplyStandardAdjustmentReport(const QString &number);
bool ApplyNewHouseholdReport(const QString &number);
bool ApplyRenameReport(const QString &number);

} // namespace signreports::legacy::gui

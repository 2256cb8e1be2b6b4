// Demo rows of the legacy sign-reports on the property demo: the numbering
// rule (4 digits), the kinds, the legacy users, the drafter's estates and the
// routing lists of the property-right and house-nature change reports, and
// one approved report of each kind that changes the property data, ready to
// be applied.
#pragma once

namespace db { class Db; }

namespace signreports::legacy {

void FillLegacySignReportDemo(const db::Db &db);

} // namespace signreports::legacy

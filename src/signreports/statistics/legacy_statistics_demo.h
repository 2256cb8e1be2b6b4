// Demo legacy sign-reports for the statistics and the lookup: reports of each
// legacy kind in the sign-report demo's estates, not sent, in routing, ended
// and void, with household lines, routing steps with opinions and a PDF and a
// picture attachment; the demo buildings get their legacy address parts.
#pragma once

namespace db { class Db; }

namespace signreports {

void FillLegacyStatisticsDemo(const db::Db &db);

} // namespace signreports

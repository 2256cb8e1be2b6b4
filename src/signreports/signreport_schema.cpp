/*
 * Builds the sign-report schema on the given database by running each area's table creator in
 * turn.
 */
#include "signreport_schema.h"

#include "parking_schema.h"

namespace signreports {

void CreateSignReportTables(const db::Db &db)
{
    CreateSystemSettingsTable(db);
    CreateWyzjTable(db);
    CreatePropertyTables(db);
    CreateSignReportRecordTables(db);
    CreateParkingTables(db);
}

} // namespace signreports

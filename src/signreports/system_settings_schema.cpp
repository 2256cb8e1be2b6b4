#include "signreport_schema.h"

#include "common/db.h"

namespace signreports {

void CreateSystemSettingsTable(const db::Db &db)
{
    (void)db;
}

} // namespace signreports

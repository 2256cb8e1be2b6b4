#include "signreport_schema.h"

#include "common/db.h"

namespace signreports {

void CreateWyzjTable(const db::Db &db)
{
    (void)db;
}

} // namespace signreports

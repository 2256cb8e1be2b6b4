#include "schema.h"

#include "common/db.h"

namespace documents {

void CreateDeskTables(const db::Db &db)
{
    (void)db;
}

void FillDeskDemo(const db::Db &db)
{
    (void)db;
}

} // namespace documents

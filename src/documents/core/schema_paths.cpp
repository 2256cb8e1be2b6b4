#include "schema.h"

#include "common/db.h"

namespace documents {

void CreatePathTables(const db::Db &db)
{
    (void)db;
}

void FillPathDemo(const db::Db &db)
{
    (void)db;
}

} // namespace documents

#include "schema.h"

#include "common/db.h"

namespace documents {

void CreateDocumentKindTables(const db::Db &db)
{
    (void)db;
}

void FillDocumentKindDemo(const db::Db &db)
{
    (void)db;
}

} // namespace documents

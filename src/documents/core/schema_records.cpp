#include "schema.h"

#include "common/db.h"

namespace documents {

void CreateDocumentRecordTables(const db::Db &db)
{
    (void)db;
}

void FillDraftingDemo(const db::Db &db)
{
    (void)db;
}

} // namespace documents

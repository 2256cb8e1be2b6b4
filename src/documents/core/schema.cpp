#include "schema.h"

namespace documents {

void CreateDocumentTables(const db::Db &db)
{
    CreateDocumentKindTables(db);
    CreateDocumentRecordTables(db);
    CreateDeskTables(db);
    CreatePathTables(db);
}

void FillDemoDocuments(const db::Db &db)
{
    FillDocumentKindDemo(db);
    FillPathDemo(db);
    FillDraftingDemo(db);
    FillDeskDemo(db);
    FillRoutingDemo(db);
}

} // namespace documents

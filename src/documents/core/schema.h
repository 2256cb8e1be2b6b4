// The tables of official documents. Each group is created by the module that
// owns it; CreateDocumentTables creates them all, in dependency order.
#pragma once

namespace db { class Db; }

namespace documents {

void CreateDocumentTables(const db::Db &db);

// The groups (each in its own source file).
void CreateDocumentKindTables(const db::Db &db);    // kinds, names, numbering rules, seals, SystemSetup, routing rows
void CreateDocumentRecordTables(const db::Db &db);  // records, attachments, pictures, planned paths, templates
void CreateDeskTables(const db::Db &db);            // urgency levels
void CreatePathTables(const db::Db &db);            // default and custom paths, attachment templates

// Demo rows, in the same order (the organisation of app/demo.h exists).
void FillDemoDocuments(const db::Db &db);
void FillDocumentKindDemo(const db::Db &db);
void FillPathDemo(const db::Db &db);
void FillDraftingDemo(const db::Db &db);
void FillDeskDemo(const db::Db &db);
void FillRoutingDemo(const db::Db &db); // documents on the approval road, custom paths

} // namespace documents

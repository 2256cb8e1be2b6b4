// The objective-data tables: the items and their raw-data queries, and the
// collection records with one detail row per object.
#pragma once

namespace db { class Db; }

namespace evaluation::objective {

// KG客观数据设置, KG原始数据设置, KG客观数据记录 and KG客观数据明细.
void CreateObjectiveTables(const db::Db &db);

} // namespace evaluation::objective

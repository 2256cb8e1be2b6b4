// The tables of the sign-report area that other areas read.
#pragma once

namespace db { class Db; }

namespace signreports {

void CreateSignReportTables(const db::Db &db);
void CreateSystemSettingsTable(const db::Db &db); // 系统设置表
void CreateWyzjTable(const db::Db &db);           // WYZJ

// Demo rows of 系统设置表 (the document withdrawal switch, number prefixes).
void FillSystemSettingsDemo(const db::Db &db);

} // namespace signreports

// The tables of the sign-report area: the settings, the sign-report header
// with its details, attachments, approval paths and routing steps, and the
// property-fee tables the reports are about.
#pragma once

#include <QString>

namespace db { class Db; }

namespace signreports {

void CreateSignReportTables(const db::Db &db);
void CreateSystemSettingsTable(const db::Db &db); // 系统设置表
void CreateWyzjTable(const db::Db &db);           // WYZJ
// On SQLite, the condition of the WYZJ lines whose charge month (ZJ_CNY) is
// not six digits with a month 01 to 12, or is NULL: a statement that writes
// it as one of its AND terms reads them from their own partial index.
QString WyzjChargeMonthOfAnotherForm();
void CreatePropertyTables(const db::Db &db);      // estates … WYZJ_TZ
void CreateSignReportRecordTables(const db::Db &db); // 签报情况表 and its tables

// Demo rows of 系统设置表 (the document withdrawal switch, number prefixes).
void FillSystemSettingsDemo(const db::Db &db);

// The property demo every area uses (estates of the four service centres,
// buildings, rooms, households, fee items, house natures, standards, two
// years of ledger, change logs), the sign-report approval paths and demo
// sign-reports of 谢文 (job number 1021, 翠湖苑客服主管) in every state.
void FillSignReportDemo(const db::Db &db);
// The demo drafter of sign-reports.
inline constexpr const char *DemoSignReportLogin = "1021";

} // namespace signreports

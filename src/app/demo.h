// The demo database: a small property-management company (departments,
// staff, posts, permission groups, delegations) for trying the program and
// for tests that want a realistic organisation.
#pragma once

#include "common/db.h"

#include <QString>

namespace app {

// Creates a new SQLite database file holding the whole schema and the demo
// data, in one transaction, in WAL mode as the program keeps it (where the
// file cannot be, it says so as the program does when it opens a file:
// common::PrepareSession). Refuses a file that already exists; on failure
// removes what it created, puts the reason into *error and returns false.
bool CreateDemoDatabase(const QString &sqliteFile, QString *error = nullptr);

// Fills an empty schema (CreateFullSchema) with the demo data, on either
// engine. Callers run it inside a transaction.
void FillDemoData(const db::Db &db);

// The demo in an existing empty database (a shared PostgreSQL server): the
// schema, where the database has none of the program's tables yet, and the
// demo data, in one transaction, dated from the server's clock; where the
// program's tables are there (all empty), the demo data goes into them and
// no table is made or changed (*madeTables, on success, says which).
// Refuses a database any of whose tables holds a row, and writes nothing
// then; on any failure nothing is written and *error says why.
bool FillEmptyDatabaseWithDemo(const db::Db &db, QString *error = nullptr, bool *madeTables = nullptr);

// The same in the database the settings name, connected to first (a failed
// connection has said so in its message boxes).
bool CreateDemoInConfiguredDatabase(QString *error = nullptr, bool *madeTables = nullptr);

// Where the database of `db` is, as the set-up options name it on success:
// the database and its server (PostgreSQL) or the database file (SQLite).
QString DatabasePlace(const db::Db &db);

// "<place>中已有本程序的数据表，没有建立或改变任何数据表" (no full stop): the
// set-up options' words for a database that has the program's tables.
QString ProgramTablesThereText(const db::Db &db);

// On PostgreSQL, where tables already there may not be read or written by
// the settings' user (as the server's privileges say): the words naming the
// first of them and their number; else empty. Throws db::Error.
QString UnwritableTablesText(const db::Db &db);

// The line --create-server-demo prints when done: every table made and the
// demo written, or (the program's tables already there) the demo alone.
QString ServerDemoDoneText(const db::Db &db, bool madeTables);

// The words for a failure while the program creates its tables (or the demo)
// in a database. A right the server refuses (PostgreSQL 42501) is named as
// the server's catalogue shows it: tables already there that the settings'
// user may not read or write are named; else, without the right to create
// tables (since version 15 the rule for everyone but the database's owner),
// the settings' user is told it must own the database.
QString SetUpFailureText(const db::Db &db, const db::Error &e);

// ---- Demo logins (job number and password) --------------------------------

// An office employee with one post: 行政人事部 行政专员.
inline constexpr const char *DemoStaffLogin = "1012";
inline constexpr const char *DemoStaffPassword = "123456";
inline constexpr const char *DemoStaffPost = "P006";

// A manager with two posts: 物业运营部经理 (main) and 丽景湾服务中心经理
// (part-time), both department heads.
inline constexpr const char *DemoManagerLogin = "1004";
inline constexpr const char *DemoManagerPassword = "123456";
inline constexpr const char *DemoManagerMainPost = "P021";
inline constexpr const char *DemoManagerPartTimePost = "P030";

} // namespace app

// Creating tables. Each area keeps the DDL of the tables it owns and
// exposes one Create…Tables(db) function; the application's CreateFullSchema
// calls them all on an empty database.
#pragma once

#include "db.h"

#include <QStringList>

namespace common {

// Runs DDL statements written with the type tokens of db::sql::ddl.
void createTables(const db::Db &db, const QStringList &ddlStatements);
bool tableExists(const db::Db &db, const QString &table);

// The organisation and permission tables (filled outside the program in
// production; created here for new and demo databases).
void CreateOrgTables(const db::Db &db);

} // namespace common

// The whole schema of the program, created on an empty database.
#pragma once

#include "common/db.h"

namespace app {

// Creates every table the program reads or writes (then GrantQueryRole).
void CreateFullSchema(const db::Db &db);

// The tables the database keeps (never a session's temporary ones) in the
// schema the connection writes into, by name.
QStringList StoredTables(const db::Db &db);

// PostgreSQL: who may read the program's tables besides the program's own
// role, applied where the set-up makes them, whichever order an office ran
// the README's query-role statements and the set-up in. The query role of
// the settings ([DBConfig] QueryUID, when the server has it and it is not
// the program's role) may read every table of the schema; and no role but the
// table's owner reads 员工档案.帐号密码: a role that was granted the whole
// table (by the schema's default privileges, say) keeps every other column.
// Nothing on SQLite.
void GrantQueryRole(const db::Db &db);

} // namespace app

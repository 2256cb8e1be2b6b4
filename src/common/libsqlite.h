// The SQLite library's own functions for reading and writing a stored value
// in place, loaded the first time a stored file travels on SQLite: the SQL
// driver has loaded the same library for its connection by then, so the
// program does not load it before the login window.
#pragma once

#include <sqlite3.h>

namespace db {

// The library's functions the program uses.
#define TAVRIN_SQLITE_FUNCTIONS(X) \
    X(sqlite3_blob_bytes) \
    X(sqlite3_blob_close) \
    X(sqlite3_blob_open) \
    X(sqlite3_blob_read) \
    X(sqlite3_blob_write) \
    X(sqlite3_errmsg)

struct LibSqlite {
#define TAVRIN_SQLITE(name) decltype(&::name) name = nullptr;
    TAVRIN_SQLITE_FUNCTIONS(TAVRIN_SQLITE)
#undef TAVRIN_SQLITE
};

// The library's functions; throws std::runtime_error when it cannot be
// loaded.
const LibSqlite &sqlite();

} // namespace db

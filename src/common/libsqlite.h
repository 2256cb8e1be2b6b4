// The SQLite library's own functions for reading and writing a stored value
// in place and for preparing a typed query apart (to see that it is one
// statement that only reads), loaded the first time one of them is needed on
// SQLite: the SQL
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
    X(sqlite3_column_bytes) \
    X(sqlite3_column_bytes16) \
    X(sqlite3_column_count) \
    X(sqlite3_column_type) \
    X(sqlite3_errmsg) \
    X(sqlite3_finalize) \
    X(sqlite3_limit) \
    X(sqlite3_prepare_v2) \
    X(sqlite3_progress_handler) \
    X(sqlite3_stmt_readonly)

struct LibSqlite {
#define TAVRIN_SQLITE(name) decltype(&::name) name = nullptr;
    TAVRIN_SQLITE_FUNCTIONS(TAVRIN_SQLITE)
#undef TAVRIN_SQLITE
};

// The library's functions; throws std::runtime_error when it cannot be
// loaded.
const LibSqlite &sqlite();

} // namespace db

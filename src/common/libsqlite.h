// The SQLite library's own functions for reading and writing a stored value
// in place and for running typed queries on connections of the runner's own
// (a thread and a read-only connection apart from the program's), loaded the
// first time one of them is needed on SQLite: the SQL driver has loaded the
// same library for its connection by then, so the program does not load it
// before the login window.
#pragma once

#include <sqlite3.h>

namespace db {

// The library's functions the program uses.
#define TAVRIN_SQLITE_FUNCTIONS(X) \
    X(sqlite3_bind_blob64) \
    X(sqlite3_bind_double) \
    X(sqlite3_bind_int64) \
    X(sqlite3_bind_null) \
    X(sqlite3_bind_parameter_count) \
    X(sqlite3_bind_text16) \
    X(sqlite3_bind_text64) \
    X(sqlite3_bind_value) \
    X(sqlite3_blob_bytes) \
    X(sqlite3_blob_close) \
    X(sqlite3_blob_open) \
    X(sqlite3_blob_read) \
    X(sqlite3_blob_write) \
    X(sqlite3_busy_timeout) \
    X(sqlite3_clear_bindings) \
    X(sqlite3_close_v2) \
    X(sqlite3_column_blob) \
    X(sqlite3_column_bytes) \
    X(sqlite3_column_count) \
    X(sqlite3_column_decltype) \
    X(sqlite3_column_double) \
    X(sqlite3_column_int64) \
    X(sqlite3_column_name) \
    X(sqlite3_column_text) \
    X(sqlite3_column_type) \
    X(sqlite3_create_function_v2) \
    X(sqlite3_db_filename) \
    X(sqlite3_deserialize) \
    X(sqlite3_errmsg) \
    X(sqlite3_exec) \
    X(sqlite3_finalize) \
    X(sqlite3_free) \
    X(sqlite3_get_autocommit) \
    X(sqlite3_hard_heap_limit64) \
    X(sqlite3_interrupt) \
    X(sqlite3_libversion_number) \
    X(sqlite3_limit) \
    X(sqlite3_malloc64) \
    X(sqlite3_memory_used) \
    X(sqlite3_open_v2) \
    X(sqlite3_prepare_v2) \
    X(sqlite3_reset) \
    X(sqlite3_result_error_code) \
    X(sqlite3_result_error_toobig) \
    X(sqlite3_result_text64) \
    X(sqlite3_result_zeroblob64) \
    X(sqlite3_serialize) \
    X(sqlite3_step) \
    X(sqlite3_stmt_readonly) \
    X(sqlite3_user_data) \
    X(sqlite3_value_int64) \
    X(sqlite3_value_type) \
    X(sqlite3_wal_checkpoint_v2) \
    X(sqlite3_wal_hook)

struct LibSqlite {
#define TAVRIN_SQLITE(name) decltype(&::name) name = nullptr;
    TAVRIN_SQLITE_FUNCTIONS(TAVRIN_SQLITE)
#undef TAVRIN_SQLITE
};

// The library's functions; throws std::runtime_error when it cannot be
// loaded.
const LibSqlite &sqlite();

} // namespace db

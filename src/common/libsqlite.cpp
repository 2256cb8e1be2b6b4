/*
 * Fills a table of SQLite function pointers from the system library on first use and keeps it for
 * the rest of the run.
 */
#include "libsqlite.h"

#include "platform/modules.h"

#include <stdexcept>

namespace db {

const LibSqlite &sqlite()
{
    static QString error;
    static const LibSqlite api = [] {
        LibSqlite loaded;
        const bool all = platform::LoadSystemLibrary(QStringLiteral("sqlite3"), 0, false, [&](const auto &resolve) {
#define TAVRIN_SQLITE(name) loaded.name = reinterpret_cast<decltype(loaded.name)>(resolve(#name));
            TAVRIN_SQLITE_FUNCTIONS(TAVRIN_SQLITE)
#undef TAVRIN_SQLITE
        }, &error);
        return all ? loaded : LibSqlite{};
    }();
    // A failed load leaves the whole table empty, so one pointer tells for all; later calls throw
    // again without retrying.
    if (!api.sqlite3_blob_open)
        throw std::runtime_error("The SQLite library cannot be loaded: " + error.toStdString());
    return api;
}

} // namespace db

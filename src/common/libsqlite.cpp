#include "libsqlite.h"

#include <QLibrary>
#include <stdexcept>

namespace db {

namespace {

LibSqlite loadSqlite(QString &error)
{
    LibSqlite api;
    QLibrary library(QStringLiteral("sqlite3"), 0);
    if (!library.load()) {
        error = library.errorString();
        return api;
    }
    bool all = true;
    const auto take = [&](auto &slot, const char *name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(library.resolve(name));
        all = all && slot;
    };
#define TAVRIN_SQLITE(name) take(api.name, #name);
    TAVRIN_SQLITE_FUNCTIONS(TAVRIN_SQLITE)
#undef TAVRIN_SQLITE
    if (!all) {
        error = QStringLiteral("libsqlite3.so.0 lacks a function the program uses");
        return LibSqlite{};
    }
    // The library stays loaded for the rest of the run (QLibrary only lets go
    // on unload()).
    return api;
}

} // namespace

const LibSqlite &sqlite()
{
    static QString error;
    static const LibSqlite api = loadSqlite(error);
    if (!api.sqlite3_blob_open)
        throw std::runtime_error("The SQLite library cannot be loaded: " + error.toStdString());
    return api;
}

} // namespace db

#include "libpq.h"

#include <QLibrary>
#include <stdexcept>

namespace db {

namespace {

LibPq load(QString &error)
{
    LibPq api;
    QLibrary library(QStringLiteral("pq"), 5);
    library.setLoadHints(QLibrary::ExportExternalSymbolsHint);
    if (!library.load()) {
        error = library.errorString();
        return api;
    }
    bool all = true;
    const auto take = [&](auto &slot, const char *name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(library.resolve(name));
        all = all && slot;
    };
#define TAVRIN_PQ(name) take(api.name, #name);
    TAVRIN_LIBPQ_FUNCTIONS(TAVRIN_PQ)
#undef TAVRIN_PQ
    if (!all) {
        error = QStringLiteral("libpq.so.5 lacks a function the program uses");
        return LibPq{};
    }
    // The library stays loaded for the rest of the run (QLibrary only lets go
    // on unload()).
    return api;
}

} // namespace

const LibPq &pq()
{
    static QString error;
    static const LibPq api = load(error);
    if (!api.PQexecParams)
        throw std::runtime_error("The PostgreSQL client library cannot be loaded: " + error.toStdString());
    return api;
}

} // namespace db

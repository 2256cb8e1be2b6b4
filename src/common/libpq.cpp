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
    TAVRIN_PQ(PQclear)
    TAVRIN_PQ(PQcmdTuples)
    TAVRIN_PQ(PQerrorMessage)
    TAVRIN_PQ(PQexecParams)
    TAVRIN_PQ(PQfname)
    TAVRIN_PQ(PQfreemem)
    TAVRIN_PQ(PQftype)
    TAVRIN_PQ(PQgetisnull)
    TAVRIN_PQ(PQgetlength)
    TAVRIN_PQ(PQgetvalue)
    TAVRIN_PQ(PQnfields)
    TAVRIN_PQ(PQntuples)
    TAVRIN_PQ(PQresultErrorField)
    TAVRIN_PQ(PQresultErrorMessage)
    TAVRIN_PQ(PQresultStatus)
    TAVRIN_PQ(PQstatus)
    TAVRIN_PQ(PQunescapeBytea)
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

#include "libpq.h"

#include "platform/modules.h"

#include <stdexcept>

namespace db {

namespace {

LibPq load(QString &error)
{
    LibPq api;
    const bool all = platform::LoadSystemLibrary(QStringLiteral("pq"), 5, true, [&](const auto &resolve) {
#define TAVRIN_PQ(name) api.name = reinterpret_cast<decltype(api.name)>(resolve(#name));
        TAVRIN_LIBPQ_FUNCTIONS(TAVRIN_PQ)
#undef TAVRIN_PQ
    }, &error);
    return all ? api : LibPq{};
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

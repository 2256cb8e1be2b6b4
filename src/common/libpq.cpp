#include "libpq.h"

#include "platform/endsignals.h"
#include "platform/modules.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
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

Answer awaitResults(PGconn *conn, std::chrono::steady_clock::time_point deadline, PGresult *&last)
{
    const LibPq &lib = pq();
    last = nullptr;
    PGresult *failure = nullptr;
    const auto done = [&](Answer a) {
        if (failure) {
            lib.PQclear(last);
            last = failure;
        }
        return a;
    };
    for (;;) {
        while (lib.PQisBusy(conn)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            // A signal that ends the program ends the wait as the deadline
            // does.
            if (left <= 0 || platform::EndRequested())
                return done(Answer::NotInTime);
            pollfd p{lib.PQsocket(conn), POLLIN, 0};
            if (p.fd < 0 || (::poll(&p, 1, int(std::min<long long>(left, 100))) < 0 && errno != EINTR) || !lib.PQconsumeInput(conn))
                return done(Answer::Failed);
        }
        PGresult *r = lib.PQgetResult(conn);
        if (!r)
            break;
        const ExecStatusType status = lib.PQresultStatus(r);
        if ((status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) && !failure) {
            lib.PQclear(last);
            last = r;
        } else if (!failure && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            failure = r;
        } else {
            lib.PQclear(r);
        }
    }
    done(Answer::Given);
    return last ? Answer::Given : Answer::Failed;
}

} // namespace db

/*
 * Binds the libpq functions at run time and builds two operations with a deadline on them:
 * collecting the answers to a sent query, and opening a second connection with the settings of an
 * existing one. Both reach the library through the table that pq() loads once. Both wait in slices
 * of at most 100 ms, so that a request to end the program is noticed while the server stays
 * silent.
 */
#include "libpq.h"

#include "platform/endsignals.h"
#include "platform/modules.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <stdexcept>
#include <string>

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
    // A failed load gives back an empty table, not a half-filled one, so pq() can judge the whole
    // by a single pointer.
    return all ? api : LibPq{};
}

} // namespace

const LibPq &pq()
{
    // Declared before the table because load() writes into it while the table is initialised. A
    // failed load is not tried again: each later call throws the same message.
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
        // The first failure replaces the results before it. Whatever the ending, `last` may hold a
        // result that the caller must release with PQclear.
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
            // Results after the first failure are still read and released, since the connection
            // takes no new command until PQgetResult has returned null.
            lib.PQclear(r);
        }
    }
    done(Answer::Given);
    // A server error still counts as Given, with the error in `last`; no result at all counts as
    // Failed.
    return last ? Answer::Given : Answer::Failed;
}

PGconn *connectLike(PGconn *conn, std::chrono::steady_clock::time_point deadline)
{
    const LibPq &lib = pq();
    PQconninfoOption *options = conn ? lib.PQconninfo(conn) : nullptr;
    if (!options)
        return nullptr;
    // As a connection string, where a value left empty stays empty (an
    // array of values would take libpq's environment for it).
    std::string info;
    for (const PQconninfoOption *o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        info += o->keyword;
        info += "='";
        for (const char *c = o->val; *c; ++c) {
            if (*c == '\\' || *c == '\'')
                info += '\\';
            info += *c;
        }
        info += "' ";
    }
    PGconn *made = lib.PQconnectStart(info.c_str());
    lib.PQconninfoFree(options);
    if (!made)
        return nullptr;
    // libpq wants the first wait to be for writing, before PQconnectPoll is called at all.
    for (PostgresPollingStatusType polled = PGRES_POLLING_WRITING;;) {
        if (polled == PGRES_POLLING_OK && lib.PQstatus(made) == CONNECTION_OK)
            return made;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (polled == PGRES_POLLING_FAILED || polled == PGRES_POLLING_OK || left <= 0 || platform::EndRequested())
            break;
        // The socket is asked for anew each round, as libpq may change it while connecting.
        pollfd p{lib.PQsocket(made), short(polled == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = p.fd < 0 ? -1 : ::poll(&p, 1, int(std::min<long long>(left, 100)));
        if (ready < 0 && errno != EINTR)
            break;
        // A wait that times out leaves `polled` as it was, so the same wait is repeated.
        if (ready > 0)
            polled = lib.PQconnectPoll(made);
    }
    lib.PQfinish(made);
    return nullptr;
}

} // namespace db

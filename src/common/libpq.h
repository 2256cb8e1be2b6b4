// The PostgreSQL client library (libpq), loaded the first time a PostgreSQL
// session needs it: the SQL driver loads the same library for its own
// connections, and a program on SQLite never loads it at all.
#pragma once

#include <chrono>
#include <libpq-fe.h>

namespace db {

// The library's functions the program uses.
#define TAVRIN_LIBPQ_FUNCTIONS(X) \
    X(PQbackendPID) \
    X(PQcancel) \
    X(PQclear) \
    X(PQcmdTuples) \
    X(PQconnectdb) \
    X(PQconnectPoll) \
    X(PQconnectStart) \
    X(PQconnectionNeedsPassword) \
    X(PQconninfo) \
    X(PQconninfoFree) \
    X(PQconsumeInput) \
    X(PQdb) \
    X(PQdescribePrepared) \
    X(PQerrorMessage) \
    X(PQexec) \
    X(PQexecParams) \
    X(PQexecPrepared) \
    X(PQfinish) \
    X(PQflush) \
    X(PQfname) \
    X(PQfreemem) \
    X(PQfreeCancel) \
    X(PQftype) \
    X(PQgetCancel) \
    X(PQgetisnull) \
    X(PQgetlength) \
    X(PQgetResult) \
    X(PQgetvalue) \
    X(PQhost) \
    X(PQisBusy) \
    X(PQnfields) \
    X(PQnparams) \
    X(PQntuples) \
    X(PQparamtype) \
    X(PQping) \
    X(PQport) \
    X(PQprepare) \
    X(PQresultErrorField) \
    X(PQresultErrorMessage) \
    X(PQresultStatus) \
    X(PQsendDescribePrepared) \
    X(PQsendPrepare) \
    X(PQsendQuery) \
    X(PQsendQueryParams) \
    X(PQsendQueryPrepared) \
    X(PQsetNoticeReceiver) \
    X(PQsetnonblocking) \
    X(PQsetSingleRowMode) \
    X(PQsocket) \
    X(PQstatus) \
    X(PQtransactionStatus) \
    X(PQunescapeBytea)

struct LibPq {
#define TAVRIN_PQ(name) decltype(&::name) name = nullptr;
    TAVRIN_LIBPQ_FUNCTIONS(TAVRIN_PQ)
#undef TAVRIN_PQ
};

// The library's functions; throws std::runtime_error when it cannot be
// loaded.
const LibPq &pq();

// How waiting for what was sent on a connection ended.
enum class Answer { Given, Failed, NotInTime };

// Waits, by the program's clock, for every result of what was sent on
// `conn` (PQsendQuery, PQsendQueryParams) until `deadline`, reading the
// socket as the answer comes: Given, with `last` the last result or the
// first failure's; Failed where the connection failed first; NotInTime
// where the deadline, or a signal that ends the program
// (platform::EndRequested), came first (what was sent is then still
// unanswered: the connection is to be given up).
Answer awaitResults(PGconn *conn, std::chrono::steady_clock::time_point deadline, PGresult *&last);

// A new connection to what `conn` connects to, with its settings (server,
// database, user, password, options), logged in by `deadline` (the
// library's own time-out aside) or until a signal ends the program
// (platform::EndRequested): nullptr where it was not taken by then (what
// was begun is given up). To be closed with PQfinish.
PGconn *connectLike(PGconn *conn, std::chrono::steady_clock::time_point deadline);

} // namespace db

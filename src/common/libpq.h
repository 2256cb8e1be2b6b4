// The PostgreSQL client library (libpq), loaded the first time a PostgreSQL
// session needs it: the SQL driver loads the same library for its own
// connections, and a program on SQLite never loads it at all.
#pragma once

#include <libpq-fe.h>

namespace db {

struct LibPq {
#define TAVRIN_PQ(name) decltype(&::name) name = nullptr;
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
};

// The library's functions; throws std::runtime_error when it cannot be
// loaded.
const LibPq &pq();

} // namespace db

// Text a user typed as SQL (the stored queries of print formats, the
// raw-data queries of objective data) runs only here, and only as one
// read-only statement bounded in time, whose effects end with it:
// - exactly one statement: on PostgreSQL it goes through the extended
//   protocol (the server parses one statement there); on SQLite a prepared
//   statement that leaves more text behind is refused;
// - read-only: PostgreSQL runs it in a READ ONLY transaction that is always
//   rolled back; SQLite prepares it only when it writes nothing and runs it
//   under PRAGMA query_only, set back afterwards;
// - bounded: it is stopped after [DBConfig] QueryTimeout seconds (default
//   30) with a message of its own;
// - contained: on PostgreSQL it runs on a connection of its own, closed
//   afterwards, so session settings, locks and temporary objects die with it
//   (inside a TypedQueryJob the job's statements share one such connection,
//   put back between them as it was opened, and closed when the job ends);
//   the program's shared connection never runs it, except inside a
//   transaction the caller holds (the demo database is made in one), where a
//   second connection would not see the caller's rows: there it runs under a
//   savepoint made read-only and rolled back.
// A word check before all that refuses, in plain words, what the engine would
// refuse later, and the few server functions that act outside a transaction.
// Every refusal is a TypedQueryRefused whose message names what was refused;
// the statement text never appears in it.
#pragma once

#include "db.h"

#include <QString>
#include <functional>
#include <stdexcept>

namespace db {

class TypedQueryRefused : public std::runtime_error {
public:
    explicit TypedQueryRefused(const QString &message, bool timedOut = false)
        : std::runtime_error(message.toStdString()), m_message(message), m_timedOut(timedOut)
    {
    }
    const QString &message() const { return m_message; }
    // True when the statement was stopped at the time limit.
    bool timedOut() const { return m_timedOut; }

private:
    QString m_message;
    bool m_timedOut;
};

// Section "DBConfig", key "QueryTimeout": the seconds a typed query may run
// (default 30; a value that is no whole number above 0 gives the default).
int QueryTimeoutSeconds();

// The longest text a typed query may be, in characters.
inline constexpr qsizetype TypedQueryMaxChars = 100000;

// Why a typed text may not run on `engine` (empty when it may; an empty text
// may, as "no query"). It must be one SELECT (or WITH … SELECT) statement
// without parameter markers, statement separators, writing words or row
// locks, and call none of the server functions that act outside a
// transaction (signalling sessions, reading or writing server files, large
// objects, advisory locks, sequences, settings, sleeping, running text as SQL).
QString CheckTypedQuery(const QString &sql, Engine engine);

// Runs a typed query on `db`'s database, handing each result row to `row`.
// `sql` may hold '?' markers (outside quotes and comments) the program put
// there, one per value of `params`; everything else is the user's text.
// Throws TypedQueryRefused as above, and db::Error for a statement the
// database refuses (its description, without the statement text).
void RunTypedQuery(const Db &db, const QString &sql, const Params &params, const std::function<void(const Row &)> &row);

// One user action that runs typed queries (a print, a collection run) holds
// a job around them: on PostgreSQL its typed queries run on one connection of
// the runner's own, opened at the first of them and closed and removed when
// the job ends, instead of a connection each. Between two of them nothing of
// the first reaches the second: each runs in its own READ ONLY transaction,
// always rolled back, after which the session's advisory locks are released;
// before the next, DISCARD ALL drops whatever else the session holds
// (prepared statements, cursors, temporary objects, settings), and the next
// statement runs under the settings the connection was opened with. When any
// of that fails the connection is closed and a fresh one opened. Jobs nest
// (an inner job uses the outer one's connection); a job belongs to the thread
// that made it. On SQLite, and for a statement inside a transaction the
// caller holds, a job changes nothing.
class TypedQueryJob {
public:
    TypedQueryJob();
    ~TypedQueryJob();
    TypedQueryJob(const TypedQueryJob &) = delete;
    TypedQueryJob &operator=(const TypedQueryJob &) = delete;
};

// How many connections of its own the runner has opened in this process (the
// tests count them).
quint64 TypedQueryConnectionsOpened();

} // namespace db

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
// - contained: on PostgreSQL it runs on a connection of the runner's own,
//   never the program's, so session settings, locks and temporary objects
//   stay off the shared connection; the runner keeps that connection for the
//   next statement and puts it back between two as it was opened (see
//   TypedQueryJob), so nothing of one reaches the next;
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

// On PostgreSQL the runner keeps one connection of its own per thread: opened
// by the first typed query, cloned from the connection it was asked to run
// on, and kept for the next ones on that connection (opening one and making
// a fresh server session costs more than most of the statements). Between
// two statements nothing of the first reaches the second: each runs in its
// own READ ONLY transaction, always rolled back, after which the session's
// advisory locks are released; before the next, DISCARD ALL drops whatever
// else the session holds (prepared statements, cursors, temporary objects,
// settings), and the next statement runs under the settings the connection
// was opened with. When any of that fails (the connection was lost, or the
// server ended the session) the connection is closed and a fresh one opened.
// A statement on another connection, or on one since set to another server,
// database or user, closes the kept one and opens its own, kept in turn; the
// kept connection is closed with the connection it was cloned from
// (CloseTypedQueryConnection), and at the latest when its thread ends.
//
// One user action that runs typed queries (a print, a collection run) holds
// a job around them: its statements all run on the one kept connection (a
// statement on another connection inside a job runs on a connection opened
// for it and closed after it). Jobs nest; a job belongs to the thread that
// made it. On SQLite, and for a statement inside a transaction the caller
// holds, neither changes anything.
class TypedQueryJob {
public:
    TypedQueryJob();
    ~TypedQueryJob();
    TypedQueryJob(const TypedQueryJob &) = delete;
    TypedQueryJob &operator=(const TypedQueryJob &) = delete;
};

// Closes the connection this thread's runner keeps for the connection
// `connectionName`, if any (called when that connection is closed or opened
// anew).
void CloseTypedQueryConnection(const QString &connectionName);

// How many connections of its own the runner has opened in this process (the
// tests count them).
quint64 TypedQueryConnectionsOpened();

} // namespace db

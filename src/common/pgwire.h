// PostgreSQL through the driver's own client library (libpq) on the driver's
// session: same connection, so the same transaction as every other statement.
// Values travel as parameters apart from the statement text (bytes raw), where
// the SQL driver would spell each one into the text for the server to parse.
#pragma once

#include "db.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include "libpq.h"
#include <chrono>
#include <memory>
#include <vector>

namespace db::pgwire {

// The libpq connection under `db`; nullptr on SQLite or when the driver gives
// none.
PGconn *pgHandle(const Db &db);

struct PgResultFree {
    void operator()(PGresult *r) const { db::pq().PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultFree>;

// One parameter: text, or raw bytes when `binary`; a null `value` is NULL.
// `type` is the parameter's type id, 0 to let the server infer it.
struct PgParam {
    QByteArray value;
    bool binary = false;
    unsigned type = 0;
};

// A value as text (keys, numbers); NULL for a null one.
PgParam pgText(const QVariant &v);

// A value bound to a statement, in the form the SQL driver gives it: text as
// UTF-8, bytes raw, date-times as a moment with its zone, NULL for null.
PgParam pgValue(const QVariant &v);

// The statement with its '?' placeholders numbered $1, $2, … ; question marks
// inside quoted literals, quoted names and comments are left alone.
QString numberedPlaceholders(const QString &sql);

// Forgets the names of the statements prepared on every session: each is
// prepared again, under a new name, the next time it runs. For a session the
// server wiped (DISCARD ALL) while its connection stayed open.
void ForgetPreparedStatements();

// The longest the server may send nothing while it answers a statement of a
// session, counted from the last byte that went or came: a byte came, or the
// socket's send queue is shorter than the last look left it (the server's
// side took bytes of a large value still going out), so neither a file still
// going out through a slow link nor rows still coming in are cut. Longer
// than a statement waits for another workstation's lock, so that such a
// wait ends in its own words. A statement whose server stays silent longer
// is given up (db::Error::isUnanswered): the server is asked to stop it
// (CancelStatement, CancelBound), then its connection is shut down as a
// lost one. Where the server took the whole statement, the words say that
// it did not answer within the bound (db::UnansweredText); where the socket
// stopped taking the statement, or the connection broke meanwhile, they are
// a lost connection's. So is one under way when a signal asks the
// program to end (platform::EndRequested), cancelled within
// CancelBoundAtEnd. Zero: without end (a signal still ends the wait).
void SetSilenceBound(std::chrono::milliseconds bound);
std::chrono::milliseconds SilenceBound();

// How long a cancel request may take: after the server's silence, and as the
// program ends.
inline constexpr std::chrono::milliseconds CancelBound{3000};
inline constexpr std::chrono::milliseconds CancelBoundAtEnd{1000};

// Asks the server of `conn` to stop the statement its session runs (a cancel
// request, on a connection of its own), waiting for it `bound` at most,
// whatever the network does: the library's request waits for its connection
// without end, so it is made by a short-lived child process, ended at the
// bound (nothing of it outlives the call). True where the server took the
// request. The session's own connection is left as it is.
bool CancelStatement(PGconn *conn, std::chrono::milliseconds bound);

class PgSession {
public:
    // Throws std::runtime_error when the connection gives no client handle.
    explicit PgSession(const Db &db);
    // On the client connection `conn` of `db` (not null).
    PgSession(const Db &db, PGconn *conn);

    // Runs one statement ($1, $2, … for the parameters); rows come back as
    // raw bytes when `binaryRows`. Failures throw db::Error (a connection
    // that is gone is noted as lost), its texts and number as the SQL
    // driver gives them.
    PgResult run(const QString &sql, const std::vector<PgParam> &params = {}, bool binaryRows = false) const;
    // Parses `sql` ($1, $2, … for the parameters, of the types of `params`)
    // as the unnamed statement without running it; the server's description
    // of it: its parameters' types (PQparamtype) and its result's columns.
    // Failures throw as run() does.
    PgResult describe(const QString &sql, const std::vector<PgParam> &params) const;
    // Runs a statement without parameters as it stands (DDL, several
    // statements one after another): one round trip, as run().
    PgResult exec(const QString &sql) const;
    // The name of `sql` ($1, $2, … for the parameters) prepared on this
    // session: prepared the first time the session meets it, then reused
    // for as long as the session lasts. Empty when the session keeps no
    // more statements (then run() runs it).
    QByteArray prepared(const QString &sql) const;
    // Runs the statement prepared under `name`.
    PgResult runPrepared(const QByteArray &name, const QString &sql, const std::vector<PgParam> &params) const;

    // From now on the server's silence is waited for without the bound (a
    // statement that waits for another workstation however long it takes);
    // a signal still ends the wait.
    void waitWithoutBound() { m_withoutBound = true; }

private:
    [[noreturn]] void fail(PGresult *r, const QString &sql) const;
    PgResult checked(PGresult *r, const QString &sql) const;
    // Before a statement is sent.
    void begin() const;
    // The last result of what was just sent (`sent`: the library's answer to
    // the sending, 0 where it sent nothing), waited for as SilenceBound()
    // says; throws db::Error where the connection was given up.
    PGresult *answer(int sent, const QString &sql) const;

    Db m_db;
    PGconn *m_conn;
    bool m_withoutBound = false;
};

// The type of value the SQL driver makes of a column of the server's type
// `type` (a pg_type id).
int valueType(unsigned type);

// The value at `row`, `col` of a text-format result, as the SQL driver
// values it with exact decimals (integers, exact decimals as text,
// booleans, dates, date-times, bytes; a NULL of the column's type).
QVariant cellValue(const PGresult *r, int row, int col);
// The same with the library's functions and the column's type (PQftype)
// given: for a reader that looks them up once for all its rows.
QVariant cellValue(const LibPq &lib, const PGresult *r, int row, int col, unsigned type);

// The names and value types of a result's columns, without values.
QSqlRecord resultShape(const PGresult *r);

// Row `i` of a text-format result whose columns are `shape` (resultShape),
// valued as resultRows values it.
Row resultRow(const PGresult *r, int i, const QSqlRecord &shape);

// Rows of a text-format result, valued as the SQL driver values them
// (integers, exact decimals as text, booleans, dates, date-times, bytes).
Rows resultRows(const PGresult *r, int most = -1);

// The number of rows a statement affected.
int rowsAffected(const PGresult *r);

} // namespace db::pgwire

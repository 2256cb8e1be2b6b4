// A conversation with the server under the program's own clock.
#include "parts.h"

#include "../connection.h"
#include "platform/endsignals.h"

#include <cerrno>
#include <poll.h>

namespace db::typed {

namespace {

// The pointers gathered here lead into the given params and are no copies, so the params must
// outlive the send that uses them. The four vectors run in step, one entry for each param.
struct Values {
    std::vector<const char *> values;
    std::vector<int> lengths, formats;
    std::vector<Oid> types;
    explicit Values(const std::vector<pgwire::PgParam> &params)
    {
        for (const pgwire::PgParam &p : params) {
            // libpq sends a null pointer as SQL NULL, so an empty value that is not null must go
            // as "" to stay an empty value.
            values.push_back(p.value.isNull() ? nullptr : (p.value.isEmpty() ? "" : p.value.constData()));
            lengths.push_back(int(p.value.size()));
            formats.push_back(p.binary ? 1 : 0);
            types.push_back(p.type);
        }
    }
};

[[noreturn]] void throwLost(const QString &connection)
{
    NoteConnectionLost(connection);
    throw Error(QSqlError(QString(), ConnectionLostText(), QSqlError::ConnectionError, QString::fromLatin1(ConnectionLostNumber)),
                QString(), true);
}

} // namespace

// Sorts a failed result by its SQLSTATE, and always throws. A null result reads as empty fields,
// so it ends as a lost connection. The cancel (57014) is tested first, and so is told as the time
// limit even where the connection has gone bad since.
void throwServerError(const PGresult *r, PGconn *conn, const QString &connection, int seconds)
{
    const LibPq &lib = pq();
    auto field = [&](int code) { return QString::fromUtf8(r ? lib.PQresultErrorField(r, code) : nullptr).trimmed(); };
    const QString number = field(PG_DIAG_SQLSTATE);
    if (number == QLatin1String("57014"))
        throw TypedQueryRefused(timeoutText(seconds), TypedQueryRefused::TimedOut);
    if (number == QLatin1String("25006"))
        throw TypedQueryRefused(WritesText);
    // An error without a SQLSTATE was not reported by the server but made by libpq itself, so it
    // counts as a lost connection; so do class 08 and the shutdown codes, such as 57P01.
    const bool lost = lib.PQstatus(conn) == CONNECTION_BAD || number.isEmpty() || number.startsWith(QLatin1String("08"))
                      || number.startsWith(QLatin1String("57P0"));
    if (lost)
        throwLost(connection);
    QString text = field(PG_DIAG_MESSAGE_PRIMARY);
    if (const QString detail = field(PG_DIAG_MESSAGE_DETAIL); !detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    // Both values go into one arg() call, so a %2 inside the server's own message stays as it is.
    throw Error(QSqlError(QStringLiteral("QPSQL: Unable to create query"), QStringLiteral("%1(%2)").arg(text, number),
                          QSqlError::StatementError, number),
                QString());
}

Conversation::Conversation(PGconn *conn, const QString &connection, Clock::time_point deadline, int seconds, bool ownConnection)
    : m_conn(conn), m_connection(connection), m_deadline(deadline), m_seconds(seconds), m_own(ownConnection)
{
}

// The text may hold several statements parted by semicolons; what comes back is the result of the
// last one.
pgwire::PgResult Conversation::simple(const QString &sql)
{
    sent(pq().PQsendQuery(m_conn, sql.toUtf8().constData()));
    return results();
}

pgwire::PgResult Conversation::withValues(const QString &sql, const std::vector<pgwire::PgParam> &params)
{
    const Values v(params);
    sent(pq().PQsendQueryParams(m_conn, sql.toUtf8().constData(), int(params.size()), v.types.data(), v.values.data(),
                                v.lengths.data(), v.formats.data(), 0));
    return results();
}

// With a set of names, the statement is prepared at its first use and run by name after that;
// without one, it is sent whole each time.
pgwire::PgResult Conversation::prepared(const char *name, const QString &sql, const std::vector<pgwire::PgParam> &params,
                                        QSet<QByteArray> *made)
{
    if (!made)
        return withValues(sql, params);
    const Values v(params);
    if (!made->contains(name)) {
        // The values' types are the statement's own casts.
        sent(pq().PQsendPrepare(m_conn, name, sql.toUtf8().constData(), int(params.size()), nullptr));
        results();
        // Noted only once results() returned without a throw, so a statement that failed to
        // prepare is prepared again the next time.
        made->insert(name);
    }
    sent(pq().PQsendQueryPrepared(m_conn, name, int(params.size()), v.values.data(), v.lengths.data(), v.formats.data(), 0));
    return results();
}

// Parses the statement under the empty name without running it; the result tells its params and
// columns and holds no rows.
pgwire::PgResult Conversation::describe(const QString &sql, const std::vector<pgwire::PgParam> &params)
{
    const Values v(params);
    sent(pq().PQsendPrepare(m_conn, "", sql.toUtf8().constData(), int(params.size()), v.types.data()));
    results();
    sent(pq().PQsendDescribePrepared(m_conn, ""));
    return results();
}

int Conversation::rows(const QString &sql, const std::function<void(const PGresult *)> &take)
{
    sent(pq().PQsendQuery(m_conn, sql.toUtf8().constData()));
    // libpq takes this mode only right after the send, before the first result is fetched.
    pq().PQsetSingleRowMode(m_conn);
    pgwire::PgResult failure;
    // Stays -1 when no result had columns. A query that finds no rows still sets it, from the
    // empty PGRES_TUPLES_OK that ends the rows.
    int columns = -1;
    for (pgwire::PgResult r = next(); r; r = next()) {
        const ExecStatusType status = pq().PQresultStatus(r.get());
        if (status == PGRES_SINGLE_TUPLE) {
            columns = pq().PQnfields(r.get());
            try {
                take(r.get());
            } catch (...) {
                // The rest of the rows is still on its way: the statement is stopped before the
                // caller's exception goes on.
                stop();
                throw;
            }
        } else if (status == PGRES_TUPLES_OK) {
            columns = pq().PQnfields(r.get());
        } else if (status != PGRES_COMMAND_OK && !failure) {
            // The reading goes on to the null result, as libpq takes no new command before it.
            // Rows handed to take before the failure are not taken back.
            failure = std::move(r);
        }
    }
    if (failure)
        throwServerError(failure.get(), m_conn, m_connection, m_seconds);
    return columns;
}

void Conversation::stop()
{
    cancel();
    if (m_own) {
        // Nothing more of this connection is wanted: the server sees it
        // closed and ends the session, whatever its statement catches.
        m_abandoned = true;
        return;
    }
    // The old deadline may have passed, and ready() would then give up at once. A shared
    // connection is read to its null result, so that its transaction can still be rolled back to
    // the savepoint.
    m_deadline = Clock::now() + Grace;
    while (ready()) {
        PGresult *r = pq().PQgetResult(m_conn);
        if (!r)
            return;
        pq().PQclear(r);
    }
    m_abandoned = true;
}

void Conversation::lost()
{
    throwLost(m_connection);
}

void Conversation::sent(int ok)
{
    if (!ok)
        lost();
}

// True once a result can be taken without waiting; false at the deadline,
// or once a signal asks the program to end.
bool Conversation::ready()
{
    const LibPq &lib = pq();
    // The deadline is looked at only while libpq lacks a whole result, so one that has already
    // arrived is taken even late.
    while (lib.PQisBusy(m_conn)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
        if (left <= 0 || platform::EndRequested())
            return false;
        pollfd p{lib.PQsocket(m_conn), POLLIN, 0};
        if (p.fd < 0)
            lost();
        // Waits in steps of 100 ms at most, so that a request to end is soon seen: with 250 ms
        // left, about 100, 100 and 50.
        if (::poll(&p, 1, int(std::min<qint64>(left, 100))) < 0 && errno != EINTR)
            lost();
        if (!lib.PQconsumeInput(m_conn))
            lost();
    }
    return true;
}

void Conversation::timeUp()
{
    stop();
    throw TypedQueryRefused(timeoutText(m_seconds), TypedQueryRefused::TimedOut);
}

void Conversation::cancel()
{
    pgwire::CancelStatement(m_conn, platform::EndRequested() ? pgwire::CancelBoundAtEnd : pgwire::CancelBound);
}

// The next result of what was sent, null after the last; the statement
// stopped at the deadline, and as the program ends (the connection then
// given up: the text is marked given up, and nothing more is sent).
pgwire::PgResult Conversation::next()
{
    if (m_abandoned)
        lost();
    if (!ready()) {
        // A request to end goes before the deadline: when both hold, the caller is told of a lost
        // connection, not of a time-out.
        if (!platform::EndRequested())
            timeUp();
        // On a shared connection stop() may read everything and return without giving it up, so
        // the mark is set here as well.
        stop();
        m_abandoned = true;
        lost();
    }
    return pgwire::PgResult(pq().PQgetResult(m_conn));
}

// Every result of what was sent; the last, or the first failure thrown.
pgwire::PgResult Conversation::results()
{
    pgwire::PgResult last, failure;
    for (pgwire::PgResult r = next(); r; r = next()) {
        const ExecStatusType status = pq().PQresultStatus(r.get());
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            last = std::move(r);
        else if (!failure)
            failure = std::move(r);
    }
    if (failure)
        throwServerError(failure.get(), m_conn, m_connection, m_seconds);
    if (!last)
        lost();
    return last;
}

} // namespace db::typed

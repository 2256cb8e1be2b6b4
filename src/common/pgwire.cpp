#include "pgwire.h"

#include "platform/endsignals.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QTimeZone>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <linux/sockios.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace db::pgwire {

namespace {

// Type ids of the server's built-in types (pg_type.oid).
enum : unsigned {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

// Type ids the driver reads as whole numbers, days or times besides the
// integers, dates and times (an object id it reads as text).
enum : unsigned { kRegProc = 24, kXid = 28, kCid = 29, kAbsTime = 702, kRelTime = 703, kTimeTz = 1266 };

QVariant decimalOrDouble(const char *val, unsigned type)
{
    // Exact decimals stay the server's digits (the connection reads them at
    // high precision); floating values become doubles.
    if (type == kNumeric)
        return QString::fromLatin1(val);
    // The server's digits ("-1.25", "1e+100") read in one step, rounded as
    // the driver's reading rounds them; any other text as the driver reads it.
    if (const char c = val[val[0] == '-' ? 1 : 0]; c >= '0' && c <= '9') {
        const char *end = val + qstrlen(val);
        double d = 0;
        if (const auto [at, ec] = std::from_chars(val, end, d); ec == std::errc() && at == end)
            return d;
    }
    bool ok = false;
    const double d = QByteArray::fromRawData(val, qsizetype(qstrlen(val))).toDouble(&ok);
    if (ok)
        return d;
    if (qstricmp(val, "NaN") == 0)
        return qQNaN();
    if (qstricmp(val, "Infinity") == 0)
        return qInf();
    if (qstricmp(val, "-Infinity") == 0)
        return -qInf();
    return QVariant();
}

} // namespace

int valueType(unsigned type)
{
    switch (type) {
    case kBool: return QMetaType::Bool;
    case kInt8: return QMetaType::LongLong;
    case kInt2:
    case kInt4:
    case kRegProc:
    case kXid:
    case kCid: return QMetaType::Int;
    case kNumeric:
    case kFloat4:
    case kFloat8: return QMetaType::Double;
    case kAbsTime:
    case kRelTime:
    case kDate: return QMetaType::QDate;
    case kTime:
    case kTimeTz: return QMetaType::QTime;
    case kTimestamp:
    case kTimestampTz: return QMetaType::QDateTime;
    case kBytea: return QMetaType::QByteArray;
    default: return QMetaType::QString;
    }
}

QVariant cellValue(const LibPq &lib, const PGresult *r, int row, int col, unsigned type)
{
    const int kind = valueType(type);
    if (lib.PQgetisnull(r, row, col))
        return QVariant(QMetaType(kind));
    const char *val = lib.PQgetvalue(r, row, col);
    switch (kind) {
    case QMetaType::Bool:
        return val[0] == 't';
    case QMetaType::QString:
        return QString::fromUtf8(val, lib.PQgetlength(r, row, col));
    case QMetaType::LongLong: {
        const QByteArray digits = QByteArray::fromRawData(val, lib.PQgetlength(r, row, col));
        return val[0] == '-' ? QVariant(digits.toLongLong()) : QVariant(digits.toULongLong());
    }
    case QMetaType::Int:
        return atoi(val);
    case QMetaType::Double:
        return decimalOrDouble(val, type);
    case QMetaType::QDate:
        return QDate::fromString(QString::fromLatin1(val), Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(QString::fromLatin1(val), Qt::ISODate);
    case QMetaType::QDateTime:
        return QDateTime::fromString(QString::fromLatin1(val), Qt::ISODate).toLocalTime();
    case QMetaType::QByteArray: {
        size_t n = 0;
        unsigned char *bytes = lib.PQunescapeBytea(reinterpret_cast<const unsigned char *>(val), &n);
        if (!bytes)
            throw std::bad_alloc();
        QByteArray b(reinterpret_cast<const char *>(bytes), qsizetype(n));
        lib.PQfreemem(bytes);
        return b;
    }
    default:
        return QVariant();
    }
}

QVariant cellValue(const PGresult *r, int row, int col)
{
    const LibPq &lib = db::pq();
    return cellValue(lib, r, row, col, lib.PQftype(r, col));
}

PGconn *pgHandle(const Db &db)
{
    if (db.engine() != Engine::PostgreSQL)
        return nullptr;
    const QVariant v = db.handle().driver()->handle();
    // The driver's type name for the handle is the struct's (pg_conn*).
    if (!v.isValid() || (qstrcmp(v.typeName(), "pg_conn*") != 0 && qstrcmp(v.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(v.constData());
}

PgParam pgText(const QVariant &v)
{
    return {v.isNull() ? QByteArray() : v.toString().toUtf8(), false};
}

PgParam pgValue(const QVariant &value)
{
    const QVariant v = bindable(value, Engine::PostgreSQL);
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        return {v.toByteArray(), true, kBytea};
    case QMetaType::QString:
        return {v.toString().toUtf8(), false};
    case QMetaType::QDateTime: {
        // The workstation's wall-clock time with its offset from UTC, its
        // type left to the statement, as the driver's moment in UTC cast to
        // the column's type in the session's zone (the workstation's): a
        // TIMESTAMP column keeps the wall-clock time, a DATE column its day.
        const QDateTime dt = v.toDateTime().toLocalTime();
        if (!dt.isValid())
            return {};
        const int offset = dt.offsetFromUtc();
        const int minutes = qAbs(offset) / 60;
        QByteArray text = QLocale::c().toString(dt, u"yyyy-MM-dd HH:mm:ss.zzz").toLatin1();
        text += offset < 0 ? '-' : '+';
        text += QByteArray::number(minutes / 60).rightJustified(2, '0') + ':'
                + QByteArray::number(minutes % 60).rightJustified(2, '0');
        return {text, false};
    }
    case QMetaType::QDate:
        return {v.toDate().toString(Qt::ISODate).toLatin1(), false};
    case QMetaType::QTime:
        return {v.toTime().toString(u"HH:mm:ss.zzz").toLatin1(), false};
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest digits that read back as the same number, as the
        // driver writes it.
        return {QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest), false};
    default:
        return pgText(v);
    }
}

QString numberedPlaceholders(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    const qsizetype size = sql.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quoted literal or name runs to its closing quote; a doubled
            // quote inside is one quote.
            qsizetype j = i + 1;
            while (j < size) {
                if (sql[j] == c) {
                    if (j + 1 < size && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += QStringView(sql).mid(i, qMin(j, size - 1) - i + 1);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < size && sql[i + 1] == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = size - 1;
            out += QStringView(sql).mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < size && sql[i + 1] == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? size - 1 : j + 1;
            out += QStringView(sql).mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
        } else {
            out += c;
        }
    }
    return out;
}

PgSession::PgSession(const Db &db) : m_db(db), m_conn(pgHandle(db))
{
    if (!m_conn)
        throw std::runtime_error("the database connection gives no client handle");
}

PgSession::PgSession(const Db &db, PGconn *conn) : m_db(db), m_conn(conn) {}

namespace {

struct Values {
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;
    explicit Values(const std::vector<PgParam> &params)
    {
        values.reserve(params.size());
        lengths.reserve(params.size());
        formats.reserve(params.size());
        types.reserve(params.size());
        for (const PgParam &p : params) {
            // A non-null empty value must not read as NULL.
            values.push_back(p.value.isNull() ? nullptr : (p.value.isEmpty() ? "" : p.value.constData()));
            lengths.push_back(int(p.value.size()));
            formats.push_back(p.binary ? 1 : 0);
            types.push_back(p.type);
        }
    }
};

// The statements prepared on each session, by the session's client
// connection and server process (a connection opened anew is another
// session, even at the same address).
struct SessionKey {
    const PGconn *conn;
    int process;
    bool operator==(const SessionKey &o) const { return conn == o.conn && process == o.process; }
};
size_t qHash(const SessionKey &k, size_t seed = 0) { return qHashMulti(seed, quintptr(k.conn), k.process); }

QHash<SessionKey, QHash<QString, QByteArray>> &preparedBySession()
{
    static QHash<SessionKey, QHash<QString, QByteArray>> prepared;
    return prepared;
}

QMutex &preparedGuard()
{
    static QMutex guard;
    return guard;
}

// Statements one session keeps prepared at most.
constexpr qsizetype kMostPrepared = 200;

} // namespace

void ForgetPreparedStatements()
{
    const QMutexLocker lock(&preparedGuard());
    preparedBySession().clear();
}

PgResult PgSession::checked(PGresult *raw, const QString &sql) const
{
    PgResult r(raw);
    const ExecStatusType status = r ? db::pq().PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(r.get(), sql);
    return r;
}

namespace {

// The server's silence a statement is given, in milliseconds.
std::atomic<qint64> g_silenceMs{30000};

// How often a wait looks at the program's end and at the clock.
constexpr int kLookMs = 100;

} // namespace

void SetSilenceBound(std::chrono::milliseconds bound) { g_silenceMs.store(std::max<qint64>(0, bound.count())); }

std::chrono::milliseconds SilenceBound() { return std::chrono::milliseconds(g_silenceMs.load()); }

bool CancelStatement(PGconn *conn, std::chrono::milliseconds bound)
{
    const LibPq &lib = pq();
    PGcancel *request = conn ? lib.PQgetCancel(conn) : nullptr;
    if (!request)
        return false;
    // The child calls only what a signal handler may call (the library's
    // cancel among them) and ends itself at the bound too, should this
    // process be gone by then.
    const pid_t child = ::fork();
    if (child == 0) {
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        ::sigaction(SIGALRM, &plain, nullptr);
        // The signals that end the program (a session's end sends them to
        // every process of it) are the program's to handle: the request goes
        // out whole, ended by its own alarm alone, never by the program's
        // handler running in this copy of it.
        plain.sa_handler = SIG_IGN;
        for (const int signal : {SIGPIPE, SIGTERM, SIGHUP, SIGINT})
            ::sigaction(signal, &plain, nullptr);
        sigset_t alarm;
        ::sigemptyset(&alarm);
        ::sigaddset(&alarm, SIGALRM);
        ::sigprocmask(SIG_UNBLOCK, &alarm, nullptr);
        ::alarm(unsigned(std::chrono::ceil<std::chrono::seconds>(bound).count()) + 1);
        char error[256];
        ::_exit(lib.PQcancel(request, error, int(sizeof error)) ? 0 : 1);
    }
    lib.PQfreeCancel(request);
    if (child < 0)
        return false;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0 && errno != EINTR)
            return false;
        if (waited.elapsed() >= bound.count()) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        ::poll(nullptr, 0, 5);
    }
}

void PgSession::begin() const
{
    // What is sent goes out as the socket takes it, watched below, never in
    // a wait of the library's own. The connection stays so: the driver's own
    // statements (PQexec) wait as they did, whatever the mode, and a change
    // of mode would clear the library's words for the last failure.
    db::pq().PQsetnonblocking(m_conn, 1);
}

namespace {

// The bytes the socket `s` holds to send (not yet taken by the other side);
// -1 where the system does not say.
int queuedToSend(int s)
{
    int n = 0;
    return ::ioctl(s, SIOCOUTQ, &n) == 0 ? n : -1;
}

} // namespace

PGresult *PgSession::answer(int sent, const QString &sql) const
{
    const LibPq &lib = pq();
    if (!sent)
        return nullptr; // refused before anything went out: the library says why
    const int socket = lib.PQsocket(m_conn);
    const qint64 boundMs = m_withoutBound ? 0 : g_silenceMs.load();
    QElapsedTimer quiet;
    quiet.start();
    // Silence: the statement went out whole and nothing came; Stalled: the
    // socket took no more of it.
    enum class End { No, Silence, Stalled, Signal } end = End::No;
    // What the socket held to send after the last flush: less at the next
    // look, the server's side took bytes meanwhile.
    int queued = -1;
    // Reads what came; false where the connection failed.
    const auto take = [&](short events) {
        if (!(events & (POLLIN | POLLERR | POLLHUP)))
            return true;
        quiet.restart();
        return lib.PQconsumeInput(m_conn) != 0;
    };
    // Until what was sent is out and a result is at hand (or the connection
    // failed): every byte that goes or comes starts the silence again.
    const auto settle = [&] {
        for (;;) {
            if (const int now = queuedToSend(socket); queued >= 0 && now >= 0 && now < queued)
                quiet.restart();
            const int flushed = lib.PQflush(m_conn);
            queued = queuedToSend(socket);
            if (flushed < 0 || lib.PQstatus(m_conn) == CONNECTION_BAD || (flushed == 0 && !lib.PQisBusy(m_conn)))
                return;
            if (platform::EndRequested()) {
                end = End::Signal;
                return;
            }
            if (boundMs > 0 && quiet.elapsed() >= boundMs) {
                // A last look: what came meanwhile (the program may have
                // been stopped for longer than the bound) is read first,
                // so a connection that broke says so.
                pollfd last{socket, POLLIN, 0};
                if (::poll(&last, 1, 0) > 0) {
                    if (!take(last.revents))
                        return;
                    continue;
                }
                end = flushed > 0 || queued > 0 ? End::Stalled : End::Silence;
                return;
            }
            pollfd p{socket, short(POLLIN | (flushed > 0 ? POLLOUT : 0)), 0};
            const int ready = ::poll(&p, 1, kLookMs);
            if (ready < 0 && errno != EINTR)
                return;
            if (ready > 0) {
                // Where the system does not say what the socket holds, its
                // room for more is the sign that bytes went.
                if ((p.revents & POLLOUT) && queued < 0)
                    quiet.restart();
                if (!take(p.revents))
                    return;
            }
        }
    };
    PGresult *last = nullptr;
    for (;;) {
        settle();
        if (end != End::No || (lib.PQisBusy(m_conn) && lib.PQstatus(m_conn) != CONNECTION_BAD))
            break;
        PGresult *r = lib.PQgetResult(m_conn);
        if (!r)
            break;
        lib.PQclear(last);
        last = r;
        if (lib.PQstatus(m_conn) == CONNECTION_BAD)
            break;
    }
    if (end == End::No && !lib.PQisBusy(m_conn))
        return last;
    lib.PQclear(last);
    if (end != End::No) {
        // Given up as a lost connection, the statement stopped on the server
        // first: the server ends the session and rolls back what it did not
        // commit, and no statement of it runs on holding its locks.
        CancelStatement(m_conn, end == End::Signal ? CancelBoundAtEnd : CancelBound);
        ::shutdown(socket, SHUT_RDWR);
        lib.PQconsumeInput(m_conn);
    }
    NoteConnectionLost(m_db.connectionName());
    // (Still busy without being given up: the socket failed under the wait.)
    // A server that took the whole statement and then said nothing is named
    // as one that did not answer; a link that stopped taking the statement,
    // as a lost connection.
    const QString said = end == End::Silence
                             ? UnansweredText(QStringLiteral("%1:%2").arg(QString::fromUtf8(lib.PQhost(m_conn)), QString::fromUtf8(lib.PQport(m_conn))),
                                              int((boundMs + 999) / 1000))
                             : QString::fromUtf8(lib.PQerrorMessage(m_conn));
    throw Error(QSqlError(QStringLiteral("QPSQL: Unable to create query"), said, QSqlError::ConnectionError,
                          QString::fromLatin1(end != End::No ? UnansweredNumber : ConnectionLostNumber)),
                sql, true);
}

PgResult PgSession::run(const QString &sql, const std::vector<PgParam> &params, bool binaryRows) const
{
    const Values v(params);
    const QByteArray text = sql.toUtf8();
    begin();
    return checked(answer(db::pq().PQsendQueryParams(m_conn, text.constData(), int(params.size()), v.types.data(),
                                                     v.values.data(), v.lengths.data(), v.formats.data(), binaryRows ? 1 : 0),
                          sql),
                   sql);
}

PgResult PgSession::describe(const QString &sql, const std::vector<PgParam> &params) const
{
    const Values v(params);
    begin();
    checked(answer(db::pq().PQsendPrepare(m_conn, "", sql.toUtf8().constData(), int(params.size()), v.types.data()), sql), sql);
    begin();
    return checked(answer(db::pq().PQsendDescribePrepared(m_conn, ""), sql), sql);
}

PgResult PgSession::exec(const QString &sql) const
{
    begin();
    return checked(answer(db::pq().PQsendQuery(m_conn, sql.toUtf8().constData()), sql), sql);
}

QByteArray PgSession::prepared(const QString &sql) const
{
    const QMutexLocker lock(&preparedGuard());
    auto &all = preparedBySession();
    // Sessions that are gone leave their names behind: forgotten now and
    // then, as a new session begins.
    const SessionKey key{m_conn, db::pq().PQbackendPID(m_conn)};
    if (!all.contains(key) && all.size() > 16)
        all.clear();
    QHash<QString, QByteArray> &mine = all[key];
    if (const auto it = mine.constFind(sql); it != mine.cend())
        return *it;
    if (mine.size() >= kMostPrepared)
        return QByteArray();
    // Names never repeat within the program, so a session whose names were
    // forgotten never meets one of its own again.
    static quint64 made = 0;
    const QByteArray name = "tavrin_" + QByteArray::number(++made);
    begin();
    checked(answer(db::pq().PQsendPrepare(m_conn, name.constData(), sql.toUtf8().constData(), 0, nullptr), sql), sql);
    mine.insert(sql, name);
    return name;
}

PgResult PgSession::runPrepared(const QByteArray &name, const QString &sql, const std::vector<PgParam> &params) const
{
    const Values v(params);
    begin();
    return checked(answer(db::pq().PQsendQueryPrepared(m_conn, name.constData(), int(params.size()), v.values.data(),
                                                       v.lengths.data(), v.formats.data(), 0),
                          sql),
                   sql);
}

void PgSession::fail(PGresult *r, const QString &sql) const
{
    const char *state = r ? db::pq().PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const QString number = state ? QString::fromLatin1(state) : QString();
    // Gone: the client library says the connection is broken, or the server
    // ended the session (class 08, 57P01..57P03), or the failure has no
    // number (the library's own, about a connection that does not answer).
    const bool lost = db::pq().PQstatus(m_conn) == CONNECTION_BAD || number.isEmpty()
                      || number.startsWith(QLatin1String("08")) || number.startsWith(QLatin1String("57P0"));
    if (lost)
        NoteConnectionLost(m_db.connectionName());
    // The driver's texts: its own words, and the server's message followed
    // by the error's number.
    QString text = QString::fromUtf8(db::pq().PQerrorMessage(m_conn));
    if (r)
        text += QStringLiteral("(%1)").arg(number);
    throw Error(QSqlError(QStringLiteral("QPSQL: Unable to create query"), text,
                          lost ? QSqlError::ConnectionError : QSqlError::StatementError,
                          number.isEmpty() && lost ? QString::fromLatin1(ConnectionLostNumber) : number),
                sql, lost);
}

QSqlRecord resultShape(const PGresult *r)
{
    QSqlRecord shape;
    const int columns = db::pq().PQnfields(r);
    for (int c = 0; c < columns; ++c)
        shape.append(QSqlField(QString::fromUtf8(db::pq().PQfname(r, c)), QMetaType(valueType(db::pq().PQftype(r, c)))));
    return shape;
}

Row resultRow(const PGresult *r, int i, const QSqlRecord &shape)
{
    const LibPq &lib = db::pq();
    QSqlRecord rec = shape;
    for (int c = 0, columns = shape.count(); c < columns; ++c)
        rec.setValue(c, cellValue(lib, r, i, c, lib.PQftype(r, c)));
    return Row(rec);
}

Rows resultRows(const PGresult *r, int most)
{
    const QSqlRecord shape = resultShape(r);
    Rows rows;
    int count = db::pq().PQntuples(r);
    if (most >= 0)
        count = std::min(count, most);
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append(resultRow(r, i, shape));
    return rows;
}

int rowsAffected(const PGresult *r)
{
    const char *n = db::pq().PQcmdTuples(const_cast<PGresult *>(r));
    return (n && *n) ? QByteArray(n).toInt() : 0;
}

} // namespace db::pgwire

// Typed statements on PostgreSQL: checked by origin, then the check's view
// run through a cursor, read-only, in the transaction it was made in (always
// rolled back), on the connection of the runner's own that is kept from job
// to job.
#include "parts.h"

#include "../connection.h"
#include "../settings.h"
#include "platform/clock.h"
#include "platform/endsignals.h"
#include "platform/paths.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSysInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace db::typed {

namespace {

// The name of the cursor a typed statement's rows are read through.
const QString CursorName = QStringLiteral("tavrin_typed_rows");

// Reads the declared cursor's rows in batches, each taken a row at a time,
// as many as the limits allow, under the statement's own column names. The
// server gathers a batch whole before it sends it, so no batch asks for
// more rows than the row limit leaves, nor, at the widest row seen so far,
// than the size limit leaves; the first asks for one, and each next for at
// most sixteen times as many as the one before, and 10,000 at most.
void fetchRows(Conversation &talk, const Limits &limits, const QStringList &columns, const std::function<void(const Row &)> &row)
{
    const LibPq &lib = pq();
    Taken taken(limits);
    // One row, shaped by the first result and valued in place for each one
    // after it: a caller that keeps a row keeps its own copy.
    Row current;
    std::vector<unsigned> types; // the server's type of each column
    QList<bool> texts;
    bool shaped = false;
    qint64 widest = 1, batch = 1;
    for (;;) {
        const qint64 asked = limits.firstRowOnly ? 1 : std::min(batch, qint64(limits.maxRows) + 1 - taken.rows());
        qint64 got = 0;
        talk.rows(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(asked).arg(CursorName), [&](const PGresult *r) {
            if (!shaped) {
                if (lib.PQnfields(r) != columns.size())
                    throw TypedQueryRefused(QStringLiteral("数据库未能检查它调用的函数"));
                QSqlRecord shape = pgwire::resultShape(r);
                for (int c = 0; c < shape.count(); ++c) {
                    QSqlField field = shape.field(c);
                    field.setName(columns[c]);
                    shape.replace(c, field);
                    types.push_back(lib.PQftype(r, c));
                    texts << (pgwire::valueType(types.back()) == QMetaType::QString);
                }
                current = Row(shape);
                shaped = true;
            }
            qint64 bytes = 0;
            for (int c = 0; c < texts.size(); ++c)
                bytes += qint64(lib.PQgetlength(r, 0, c)) * (texts[c] ? 2 : 1) + ValueOverhead;
            widest = std::max(widest, bytes);
            ++got;
            taken.add(bytes);
            for (int c = 0; c < int(types.size()); ++c)
                current.setValue(c, pgwire::cellValue(lib, r, 0, c, types[size_t(c)]));
            row(current);
        });
        if (limits.firstRowOnly || got < asked)
            return;
        batch = std::clamp((limits.maxBytes - taken.bytes()) / widest, qint64(1), std::min(qint64(10000), batch * 16));
    }
}

// How a statement is checked and run on a connection: the transaction (or
// savepoint) it is checked and run in, always rolled back, and how it ends.
struct Frame {
    QString begin, end;
};

// What a typed statement runs under, once checked: a read-only transaction,
// a cursor planned for all its rows, no compiling of expressions (it costs
// more than a typed query's run gains), and the session's own search path
// (the check's statements alone resolve in pg_catalog): what the statement
// looks up by name as it runs (to_regclass, has_table_privilege, a
// regclass's text, current_schema()) is found as the session finds it. The
// view's own names were bound as it was made.
const QString RunSettings = QStringLiteral("SET LOCAL transaction_read_only = on; SET LOCAL cursor_tuple_fraction = 1; SET LOCAL jit = off;"
                                           " SET LOCAL search_path TO DEFAULT");

// Ends what `frame` began, under a clock of Grace; false when that failed.
// The last result of the frame's end, when it has one, is the number of
// statements the session prepared from SQL (none of the runner's own):
// those go.
bool endFrame(PGconn *conn, const QString &connection, const Frame &frame, Fit &fit, bool own)
{
    try {
        Conversation talk(conn, connection, Clock::now() + Grace, int(Grace.count()), own);
        const pgwire::PgResult r = talk.simple(frame.end);
        if (pq().PQntuples(r.get()) == 1 && QByteArrayView(pq().PQgetvalue(r.get(), 0, 0)) != "0") {
            talk.simple(QStringLiteral("DEALLOCATE ALL"));
            if (fit.prepared)
                fit.prepared->clear();
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// A refused read named in words: the first relation of the statement that
// the session's user may not read.
[[noreturn]] void throwRefusedRead(PGconn *conn, const QString &connection, const QSet<quint32> &relations, const Error &e, bool own)
{
    try {
        QStringList ids;
        for (const quint32 id : relations)
            ids << QString::number(id);
        Conversation talk(conn, connection, Clock::now() + Grace, int(Grace.count()), own);
        const Rows rows = pgwire::resultRows(
            talk.withValues(QStringLiteral("SELECT CAST(current_user AS pg_catalog.text), CAST(relname AS pg_catalog.text) FROM pg_catalog.pg_class"
                                           " WHERE oid OPERATOR(pg_catalog.=) ANY(CAST($1 AS pg_catalog.oid[]))"
                                           " AND NOT pg_catalog.has_table_privilege(oid, 'SELECT') ORDER BY relname LIMIT 1"),
                            {pgwire::pgText(arrayText(ids))})
                .get());
        if (!rows.isEmpty())
            throw Error(QSqlError(QString(),
                                  QStringLiteral("数据库用户“%1”无权读取表“%2”").arg(rows.first().value(0).toString(), rows.first().value(1).toString()),
                                  QSqlError::StatementError, e.number()),
                        QString());
    } catch (const Error &named) {
        if (named.number() == e.number() && !named.isConnectionLost())
            throw;
    } catch (const std::exception &) {
    }
    throw e;
}

// What names a server session across its pid's reuse: its start, in
// microseconds since 1970 as the server counts it (0 where not known).
const QString BackendStart = QStringLiteral("CAST(pg_catalog.date_part('epoch', %1.backend_start) OPERATOR(pg_catalog.*) 1000000 AS pg_catalog.int8)");

// The typed statements sent to a server, as every copy of the program run
// by this user on this workstation records them: some stock calls look at
// no interrupt, and their server session runs on past the cancel, the
// closed connection and a request to end it. Before a statement is sent
// its session is recorded, by what tells it from every other for every
// role: the server's start, the session's pid and its own start, and the
// mark of the lock its statement's transaction holds; with the copy that
// sends it (its pid and start), the server and database. The record goes
// once the statement ended, and is marked given up the moment the runner
// gives it up. A record whose copy is gone (killed) counts as given up. No
// typed text is sent, by any copy and any role, while a session recorded as
// given up is seen still running it on that server (see holdOrRecord). The
// record is a small file in the user's program folder, read and written
// whole under a lock the copies share, held only while it is read and
// written.
struct Sent {
    QString server;
    int pid = 0;
    qint64 start = 0; // BackendStart; 0 where not known
    qint64 program = 0, programStart = 0;
    qint64 since = 0; // ms since 1970, by the workstation's clock
    bool givenUp = false;
    // The server's start, as BackendStart counts it (0: recorded by a copy
    // that did not record it), and the mark (0: none).
    qint64 serverStart = 0;
    int mark = 0;

    // The same statement of the same copy.
    bool sameAs(const Sent &o) const
    {
        return server == o.server && pid == o.pid && start == o.start && program == o.program && programStart == o.programStart
            && since == o.since && serverStart == o.serverStart && mark == o.mark;
    }
};

// When the process `pid` started (clock ticks since the system's start);
// -1 when there is none.
qint64 processStart(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // The fields after the name (which may hold blanks), from the third on.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields[19].toLongLong() : -1;
}

// This process's start (asked again in a process forked from it).
qint64 ownStart()
{
    static std::atomic<qint64> pid{0}, start{-1};
    if (const qint64 now = QCoreApplication::applicationPid(); pid.load() != now) {
        start = processStart(now);
        pid = now;
    }
    return start;
}

// What a copy could not write to the record in time: an entry of its own
// that ended (it goes) or was given up (marked so), written by the next
// record this copy opens.
struct Unwritten {
    Sent entry;
    bool givenUp = false;
};
std::mutex unwrittenLock;
QList<Unwritten> &unwritten()
{
    static QList<Unwritten> all;
    return all;
}

// How long a copy waits for another to let go of the record: a second at
// most, and no longer than the text's own limit.
constexpr std::chrono::seconds RecordPatience{1};

// The record, locked while it lives.
class SentRecord {
public:
    // Waits at most `patience` for the lock; busy() when another copy held
    // it that long (nothing is then read, and nothing written).
    explicit SentRecord(Clock::duration patience)
    {
        // The system's lock on the file itself: every copy reads and writes
        // it only while it holds the lock, and the lock goes with the copy
        // however it ends. It is held for a read and a write alone, so a
        // copy that holds it longer is stopped or stuck: the wait for it is
        // asked again in short steps (the system's lock has no time limit
        // of its own).
        m_file = ::open(QFile::encodeName(platform::programFile(QStringLiteral("typed-queries.json"))).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_file < 0)
            return;
        const Clock::time_point giveUp = Clock::now() + patience;
        auto step = std::chrono::milliseconds(1);
        while (::flock(m_file, LOCK_EX | LOCK_NB) != 0 && (errno == EINTR || errno == EWOULDBLOCK)) {
            if (errno == EWOULDBLOCK && Clock::now() >= giveUp) {
                ::close(m_file);
                m_file = -1;
                m_busy = true;
                return;
            }
            if (errno == EWOULDBLOCK) {
                std::this_thread::sleep_for(step);
                step = std::min(step * 2, std::chrono::milliseconds(16));
            }
        }
        QByteArray text;
        char buf[4096];
        for (ssize_t n; (n = ::read(m_file, buf, sizeof buf)) != 0;) {
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            text.append(buf, n);
        }
        for (const QJsonValue &v : QJsonDocument::fromJson(text).array()) {
            const QJsonObject o = v.toObject();
            entries.append({o.value(QLatin1String("server")).toString(), o.value(QLatin1String("pid")).toInt(),
                            qint64(o.value(QLatin1String("start")).toDouble()), qint64(o.value(QLatin1String("program")).toDouble()),
                            qint64(o.value(QLatin1String("programStart")).toDouble()), qint64(o.value(QLatin1String("since")).toDouble()),
                            o.value(QLatin1String("givenUp")).toBool(), qint64(o.value(QLatin1String("serverStart")).toDouble()),
                            o.value(QLatin1String("mark")).toInt()});
        }
        // What this copy could not write before goes in first.
        const std::lock_guard hold(unwrittenLock);
        if (unwritten().isEmpty())
            return;
        for (const Unwritten &u : std::as_const(unwritten()))
            note(u.entry, u.givenUp);
        unwritten().clear();
        save();
    }
    ~SentRecord()
    {
        if (m_file >= 0)
            ::close(m_file);
    }
    SentRecord(const SentRecord &) = delete;
    SentRecord &operator=(const SentRecord &) = delete;

    QList<Sent> entries;

    // Writes the record whole, in place (under the lock no copy reads a
    // part of it). Neither flushed to the disk nor put in place by a
    // rename, which the file system would flush: the record matters only
    // while the copies that read it run, and either would cost each print a
    // wait for the disk. A copy killed as it writes leaves a record that
    // does not read, taken for an empty one.
    void save() const
    {
        if (m_file < 0)
            return;
        QJsonArray all;
        for (const Sent &e : entries)
            all.append(QJsonObject{{QLatin1String("server"), e.server}, {QLatin1String("pid"), e.pid},
                                   {QLatin1String("start"), double(e.start)}, {QLatin1String("program"), double(e.program)},
                                   {QLatin1String("programStart"), double(e.programStart)}, {QLatin1String("since"), double(e.since)},
                                   {QLatin1String("givenUp"), e.givenUp}, {QLatin1String("serverStart"), double(e.serverStart)},
                                   {QLatin1String("mark"), e.mark}});
        const QByteArray text = QJsonDocument(all).toJson(QJsonDocument::Compact);
        qsizetype done = 0;
        while (done < text.size()) {
            const ssize_t n = ::pwrite(m_file, text.constData() + done, size_t(text.size() - done), off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        // What is left of a longer record goes.
        (void)!::ftruncate(m_file, off_t(done));
    }

    // Another copy held the lock past the wait.
    bool busy() const { return m_busy; }

    // The entry `e` ended (it goes) or was given up (marked so); false
    // when the record no longer holds it.
    bool note(const Sent &e, bool givenUp)
    {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (!entries[i].sameAs(e))
                continue;
            if (givenUp)
                entries[i].givenUp = true;
            else
                entries.removeAt(i);
            return true;
        }
        return false;
    }

private:
    int m_file = -1;
    bool m_busy = false;
};

// What names the server of a connection in the record: host, port and
// database.
QString serverOf(PGconn *conn)
{
    const LibPq &lib = pq();
    return QStringLiteral("%1:%2/%3").arg(QString::fromUtf8(lib.PQhost(conn)), QString::fromUtf8(lib.PQport(conn)), QString::fromUtf8(lib.PQdb(conn)));
}

// Another copy of the program held the record past the wait for it: the
// text was not sent.
QString recordBusyText()
{
    return QStringLiteral("查询记录 typed-queries.json 被本机另一个程序占用，请稍后再试");
}

QString stillRunningText(qint64 since)
{
    const qint64 seconds = (platform::now().toMSecsSinceEpoch() - since) / 1000;
    return QStringLiteral("上一个查询仍在数据库服务器上运行（已运行 %1 秒），请稍后再试").arg(std::max<qint64>(seconds, 0));
}

// The server's start, as the record counts it (microseconds since 1970):
// a process id is numbered again after a restart, the start is not.
const QString ServerStartSql = QStringLiteral(
    "CAST(pg_catalog.date_part('epoch', pg_catalog.pg_postmaster_start_time()) OPERATOR(pg_catalog.*) 1000000 AS pg_catalog.int8)");

// What the runner knows of a connection's server session: its start
// (BackendStart, 0 where not known) and the server's (0 until asked).
struct Session {
    qint64 start = 0;
    qint64 serverStart = 0;
};

// Which of the sessions `looked` (each recorded as given up on this server
// by its pid, start and mark) still runs its statement, as `conn`'s session
// sees them: their indexes. A session is the one recorded only where the
// server shows it to be: a client backend under the pid whose start this
// role sees and matches, running a statement; or, where this role sees no
// start (a session of another role), one that holds the lock of the
// recorded mark; and only on the server's start it was recorded on. A
// session of another role, of another start or any other process that got
// the pid, or the pid after a restart, is none. One cancelled a moment ago is given
// half a second to end before the text is refused; the server's statements
// are each bound by Grace from their send. `inTransaction`: the server
// keeps what it read of its sessions to the transaction's end.
QSet<qsizetype> stillRunning(PGconn *conn, const QString &connection, bool own, const QList<Sent> &looked, bool inTransaction)
{
    QStringList pids, starts, marks, serverStarts;
    for (const Sent &e : looked) {
        pids << QString::number(e.pid);
        starts << QString::number(e.start);
        marks << QString::number(e.mark);
        serverStarts << QString::number(e.serverStart);
    }
    const QString sql =
        QStringLiteral("SELECT s.n FROM ROWS FROM (pg_catalog.unnest(CAST($1 AS pg_catalog.int4[])), pg_catalog.unnest(CAST($2 AS pg_catalog.int8[])),"
                       " pg_catalog.unnest(CAST($3 AS pg_catalog.int4[])), pg_catalog.unnest(CAST($4 AS pg_catalog.int8[])))"
                       " WITH ORDINALITY AS s(pid, start, mark, server_start, n)"
                       " WHERE (s.server_start OPERATOR(pg_catalog.=) 0 OR s.server_start OPERATOR(pg_catalog.=) %3)"
                       " AND EXISTS (SELECT FROM pg_catalog.pg_stat_activity a WHERE a.pid OPERATOR(pg_catalog.=) s.pid"
                       " AND (a.backend_type IS NULL OR a.backend_type OPERATOR(pg_catalog.=) 'client backend')"
                       " AND CASE WHEN a.backend_start IS NULL"
                       " THEN s.mark OPERATOR(pg_catalog.<>) 0 AND EXISTS (SELECT FROM pg_catalog.pg_locks l"
                       " WHERE l.pid OPERATOR(pg_catalog.=) s.pid AND l.locktype OPERATOR(pg_catalog.=) 'advisory' AND l.granted"
                       " AND l.classid OPERATOR(pg_catalog.=) CAST(%2 AS pg_catalog.oid) AND l.objid OPERATOR(pg_catalog.=) CAST(s.mark AS pg_catalog.oid)"
                       " AND l.objsubid OPERATOR(pg_catalog.=) 2)"
                       " ELSE %1 OPERATOR(pg_catalog.=) s.start AND a.state OPERATOR(pg_catalog.=) 'active' END)")
            .arg(BackendStart.arg(QLatin1Char('a')))
            .arg(GivenUpMarkClass)
            .arg(ServerStartSql);
    const auto patience = Clock::now() + std::chrono::milliseconds(500);
    QSet<qsizetype> active;
    for (bool first = true;; first = false) {
        Conversation talk(conn, connection, Clock::now() + Grace, int(Grace.count()), own);
        if (inTransaction || !first)
            talk.simple(QStringLiteral("SELECT pg_catalog.pg_stat_clear_snapshot()"));
        const pgwire::PgResult r = talk.withValues(sql, {pgwire::pgText(arrayText(pids)), pgwire::pgText(arrayText(starts)),
                                                         pgwire::pgText(arrayText(marks)), pgwire::pgText(arrayText(serverStarts))});
        active.clear();
        for (int row = 0; row < pq().PQntuples(r.get()); ++row)
            active.insert(QByteArray(pq().PQgetvalue(r.get(), row, 0)).toLongLong() - 1);
        if (active.isEmpty() || Clock::now() >= patience)
            return active;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Before a typed text is sent on `conn`'s session (`session`, whose starts
// are asked once; `mark`: the mark its transaction is to hold): the refusal
// while a session recorded as given up on this server (or of a copy that is
// gone) is still running there; else this statement is recorded, and the
// refusal is empty. The record is locked only while it is read and
// written: the look at the server is made without it, and made again for
// what was given up meanwhile. An entry of another start of the server is
// stale, and goes unlooked at. Nothing is asked of the server while nothing
// is given up. The record is waited for `patience` at most each time: a
// copy that holds it longer holds the text back (recordBusyText). The entry
// recorded is `recorded`.
QString holdOrRecord(PGconn *conn, const QString &connection, bool own, Session &session, int mark, Clock::duration patience, Sent &recorded)
{
    const QString server = serverOf(conn);
    if (session.start == 0 || session.serverStart == 0) {
        Conversation talk(conn, connection, Clock::now() + Grace, int(Grace.count()), own);
        const pgwire::PgResult r =
            talk.simple(QStringLiteral("SELECT %1, %2 FROM pg_catalog.pg_stat_get_activity(pg_catalog.pg_backend_pid()) a")
                            .arg(BackendStart.arg(QLatin1Char('a')), ServerStartSql));
        if (pq().PQntuples(r.get()) == 1) {
            session.start = QByteArray(pq().PQgetvalue(r.get(), 0, 0)).toLongLong();
            session.serverStart = QByteArray(pq().PQgetvalue(r.get(), 0, 1)).toLongLong();
        }
    }
    const bool inTransaction = !own;
    QList<Sent> ended;    // seen ended (or stale): they go
    QList<Sent> running;  // seen running at the last look
    for (bool looked = false;; looked = true) {
        QList<Sent> doubtful;
        {
            SentRecord record(patience);
            if (record.busy())
                return recordBusyText();
            bool changed = false;
            for (qsizetype i = record.entries.size(); i-- > 0;) {
                const Sent &e = record.entries[i];
                if (e.server != server)
                    continue;
                const bool gone = std::any_of(ended.cbegin(), ended.cend(), [&](const Sent &o) { return o.sameAs(e); });
                if (gone || (e.serverStart != 0 && e.serverStart != session.serverStart)) {
                    record.entries.removeAt(i);
                    changed = true;
                } else if (e.givenUp || processStart(e.program) != e.programStart) {
                    doubtful.prepend(e);
                }
            }
            if (looked && !running.isEmpty()) {
                // The oldest still running holds (where the record still
                // holds it).
                qint64 since = std::numeric_limits<qint64>::max();
                for (const Sent &e : running)
                    if (std::any_of(doubtful.cbegin(), doubtful.cend(), [&](const Sent &o) { return o.sameAs(e); }))
                        since = std::min(since, e.since);
                if (since != std::numeric_limits<qint64>::max()) {
                    if (changed)
                        record.save();
                    return stillRunningText(since);
                }
            }
            // What is still to be looked at: given up since the last look.
            doubtful.removeIf([&](const Sent &e) { return std::any_of(running.cbegin(), running.cend(), [&](const Sent &o) { return o.sameAs(e); }); });
            if (doubtful.isEmpty()) {
                recorded = {server, pq().PQbackendPID(conn), session.start, QCoreApplication::applicationPid(), ownStart(),
                            platform::now().toMSecsSinceEpoch(), false, session.serverStart, mark};
                record.entries.append(recorded);
                record.save();
                return QString();
            }
            if (changed)
                record.save();
        }
        const QSet<qsizetype> active = stillRunning(conn, connection, own, doubtful, inTransaction);
        const qsizetype endedBefore = ended.size();
        for (qsizetype i = 0; i < doubtful.size(); ++i)
            (active.contains(i) ? running : ended).append(doubtful[i]);
        if (!active.isEmpty() && ended.size() == endedBefore) {
            // Nothing to take from the record.
            qint64 since = std::numeric_limits<qint64>::max();
            for (const Sent &e : running)
                since = std::min(since, e.since);
            return stillRunningText(since);
        }
    }
}

// The statement recorded as `entry` ended (its entry goes) or was given up
// (marked so). Where another copy holds the record past `patience`, the
// next record this copy opens writes it.
void noteEnded(const Sent &entry, bool givenUp, Clock::duration patience)
{
    SentRecord record(patience);
    if (record.busy()) {
        const std::lock_guard hold(unwrittenLock);
        unwritten().append({entry, givenUp});
        return;
    }
    if (record.note(entry, givenUp))
        record.save();
}

// Checks and, given `row`, runs `st` on `conn` within `frame`: the refusal
// (empty when it ran, or without `row` when it may run). Nothing of the text
// is sent while the database holds what would run as the server reads it;
// the statement that runs is the check's view, as its tree was read, in the
// same transaction, its relations locked. `ended` is false when the frame
// could not be ended or the connection was given up: the connection is not
// to be used again. `own`: the runner's own connection, closed at the time
// limit.
QString runFramed(PGconn *conn, const QString &connection, const Frame &frame, Fit &fit, const Statement &st, const Limits &limits,
                  const std::function<void(const Row &)> *row, bool &ended, bool own, Session &session)
{
    ended = false;
    Checked checked;
    QString why;
    std::exception_ptr failure;
    bool abandoned = false, begun = false;
    // The look at what was given up (and the wait for the record) is no
    // part of the statement's time, which starts at its send. The mark is
    // drawn from the system (a copy forked from another draws its own).
    const int mark = int(QRandomGenerator::system()->bounded(1, std::numeric_limits<int>::max()));
    const Clock::duration patience = std::min<Clock::duration>(RecordPatience, std::chrono::seconds(std::max(limits.seconds, 1)));
    Sent recorded;
    if (QString busy = holdOrRecord(conn, connection, own, session, mark, patience, recorded); !busy.isEmpty()) {
        ended = true;
        return busy;
    }
    const Clock::time_point started = Clock::now();
    {
        Conversation talk(conn, connection, started + std::chrono::seconds(limits.seconds), limits.seconds, own);
        try {
            // The statement's transaction holds the lock of its mark until
            // it ends.
            talk.simple(frame.begin + QStringLiteral("; SELECT pg_catalog.pg_try_advisory_xact_lock(%1, %2)").arg(GivenUpMarkClass).arg(mark));
            begun = true;
            try {
                why = blockedBeforeParse(talk, fit);
                if (why.isEmpty())
                    why = viewTree(talk, st, fit, checked);
                if (why.isEmpty())
                    why = refusedByOrigin(talk, checked.tree, fit);
            } catch (const Error &e) {
                // An object the check was reading dropped meanwhile by
                // another session ("cache lookup failed"): the server cannot
                // say what the statement reaches, and nothing of it ran.
                if (e.number() != QLatin1String("XX000"))
                    throw;
                why = cannotCheckText();
            }
            if (why.isEmpty() && row) {
                talk.simple(RunSettings + QStringLiteral("; DECLARE %1 NO SCROLL CURSOR FOR SELECT * FROM pg_temp.%2").arg(CursorName, CheckViewName));
                fetchRows(talk, limits, checked.columns, *row);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        abandoned = talk.abandoned();
    }
    if (!abandoned)
        ended = !begun || endFrame(conn, connection, frame, fit, own);
    noteEnded(recorded, !ended, patience);
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const Error &e) {
            if (ended && e.number() == QLatin1String("42501"))
                throwRefusedRead(conn, connection, checked.tree.relations, e, own);
            throw;
        }
    }
    if (ended && own && why.isEmpty() && !fit.temporarySchema && fit.looked && fit.session.isEmpty()) {
        // The session's temporary schema outlives the jobs (one temporary
        // sequence, made once the database was found to let the check's view
        // be made): the server keeps the plans of the runner's statements,
        // which a schema made and dropped with each check would reset.
        // Only after this job's look found no event trigger it would fire.
        // The statements prepared before it was there read another path
        // (the schema to come): prepared again, they keep their plans.
        fit.temporarySchema = true;
        try {
            Conversation talk(conn, connection, Clock::now() + Grace, int(Grace.count()), own);
            talk.simple(QStringLiteral("CREATE TEMPORARY SEQUENCE pg_temp.tavrin_typed_session; DEALLOCATE ALL"));
            if (fit.prepared)
                fit.prepared->clear();
        } catch (const std::exception &) {
        }
    }
    return why;
}

QAtomicInteger<quint64> connectionsOpened;

// The server's reason for refusing a login, without the client library's
// words around it.
QString loginReason(const QSqlError &err)
{
    QString text = err.databaseText().trimmed();
    if (text.isEmpty())
        text = err.driverText().trimmed();
    if (const qsizetype at = text.indexOf(QLatin1String("FATAL:")); at >= 0)
        text = text.mid(at + 6).trimmed();
    return text;
}

// How the runner's sessions name themselves to the server.
QString applicationName()
{
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("tavrin typed query") : QStringLiteral("tavrin typed query (%1)").arg(host);
}

// What the check found of a database as its catalogs stood (their newest
// ids, which kinds of objects made later it holds, what blocks typed texts,
// the server's own objects found fit), by the identity of the connections
// that found it: a connection opened again for it (after its connection
// was closed or given up) starts from there, and asks again only once its
// first job's look finds the newest ids moved, as a kept connection does.
std::mutex findingsLock;
QHash<QByteArray, Fit> &keptFindings()
{
    static QHash<QByteArray, Fit> findings;
    return findings;
}

void keepFindings(const QByteArray &identity, const Fit &fit)
{
    if (fit.newest.isEmpty() || !fit.later)
        return;
    Fit kept;
    kept.ids = fit.ids;
    kept.later = fit.later;
    kept.newest = fit.newest;
    kept.blocked = fit.blocked;
    kept.codeFamilies = fit.codeFamilies;
    kept.typeNames = fit.typeNames;
    const std::lock_guard hold(findingsLock);
    keptFindings().insert(identity, kept);
}

// A new connection's findings: those kept for its identity, looked at anew
// in its first job; its own statements none yet.
Fit carriedFindings(const QByteArray &identity)
{
    Fit fit;
    {
        const std::lock_guard hold(findingsLock);
        fit = keptFindings().value(identity);
    }
    fit.prepared.emplace();
    return fit;
}

// What ends the opening of a connection before it is done: set by the thread
// that asked for it (the program quits, the window that wanted it closes, a
// new login), watched by the thread that opens it. Until the server took the
// login, the opening waits on this too; from then on the connection's socket
// is shut down here, so whatever the opening waits for on it ends at once.
class Stop {
public:
    Stop() : m_event(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Stop()
    {
        watch(-1);
        if (m_event >= 0)
            ::close(m_event);
    }
    Stop(const Stop &) = delete;
    Stop &operator=(const Stop &) = delete;

    // Readable once the opening is to end (-1 where none could be made).
    int event() const { return m_event; }

    void stop()
    {
        const std::lock_guard hold(m_lock);
        m_stopped = true;
        if (m_event >= 0) {
            const quint64 one = 1;
            [[maybe_unused]] const ssize_t written = ::write(m_event, &one, sizeof one);
        }
        if (m_socket >= 0)
            ::shutdown(m_socket, SHUT_RDWR);
    }

    // The connection's socket from now on (-1: none), kept as a socket of
    // its own (the client library may close its one first); false once
    // the opening is to end.
    bool watch(int socket)
    {
        const std::lock_guard hold(m_lock);
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = socket >= 0 && !m_stopped ? ::fcntl(socket, F_DUPFD_CLOEXEC, 0) : -1;
        return !m_stopped;
    }

    bool stopped() const
    {
        const std::lock_guard hold(m_lock);
        return m_stopped;
    }

private:
    mutable std::mutex m_lock;
    int m_event = -1;
    int m_socket = -1;
    bool m_stopped = false;
};

QAtomicInteger<int> connectionsHeld;

// A connection of the runner's own to what the connection `source` connects
// to, logged in as [DBConfig] QueryUID when that is set, through the client
// library alone (no SQL driver of its own: it belongs to no thread, and its
// login can be given up at any moment).
class OwnConnection {
public:
    // A connection to be opened (open()), on whichever thread then uses it.
    struct Unopened {};
    OwnConnection(const Db &db, Unopened)
        : m_name(QStringLiteral("TypedQuery%1").arg(counter.fetchAndAddRelaxed(1))), m_source(db.handle().connectionName()),
          m_identity(identity(db.handle())), m_connectSeconds(common::ConnectTimeoutSeconds())
    {
        m_fit = carriedFindings(m_identity);
        // The connect options every session of the program has, on a clone
        // of the source's settings with the query role's login.
        const QString settings = m_name + QStringLiteral("Settings");
        {
            QSqlDatabase h = QSqlDatabase::cloneDatabase(db.handle(), settings);
            const QString user = queryUser();
            if (!user.isEmpty()) {
                h.setUserName(user);
                h.setPassword(queryPassword());
            }
            common::SetConnectOptions(h);
            m_queryUser = user;
            m_userName = h.userName();
            m_hostName = h.hostName();
            m_port = h.port();
            m_connectInfo = connectInfo(h);
        }
        QSqlDatabase::removeDatabase(settings);
    }
    explicit OwnConnection(const Db &db) : OwnConnection(db, Unopened{}) { open(nullptr); }

    // Logs in, sets the session up and names it to the server; throws what
    // keeps the connection from being used. The server has
    // [DBConfig] ConnectTimeout seconds to take the login and answer the
    // session's set-up, counted from the login's start; `stop`, when given,
    // ends the opening at once (a lost connection).
    void open(Stop *stop)
    {
        const LibPq &lib = pq();
        QElapsedTimer attempt;
        attempt.start();
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(m_connectSeconds);
        m_conn = lib.PQconnectStart(m_connectInfo.constData());
        if (!m_conn)
            throw std::bad_alloc();
        const Login status = login(attempt, stop);
        const QString server = m_port > 0 ? QStringLiteral("%1:%2").arg(m_hostName).arg(m_port) : m_hostName;
        if (status == Login::Failed || status == Login::TimedOut) {
            // A login the server refused is no lost connection: the server's
            // reason; a server that could not be reached is said as the
            // program's own connection says it (a time-out known by the time
            // the attempt took), and so is a password the server asks where
            // the settings give none (libpq's status says so).
            const QSqlError failed(QStringLiteral("QPSQL: Unable to connect"),
                                   status == Login::TimedOut ? QStringLiteral("timeout expired") : QString::fromLocal8Bit(lib.PQerrorMessage(m_conn)),
                                   QSqlError::ConnectionError);
            QString text;
            if (failed.databaseText().contains(QLatin1String("FATAL:"))) {
                // A server starting, stopping or in recovery refused no
                // login of anyone's in particular.
                text = common::NotAcceptingNowText(m_connectInfo, server);
                if (text.isEmpty()) {
                    const QString who = m_queryUser.isEmpty() ? QStringLiteral("数据库用户“%1”").arg(m_userName)
                                                              : QStringLiteral("查询用的数据库用户“%1”（[DBConfig] QueryUID）").arg(m_queryUser);
                    text = QStringLiteral("%1未能登录：%2").arg(who, loginReason(failed));
                }
            } else if (status == Login::Failed && lib.PQconnectionNeedsPassword(m_conn)) {
                text = common::MissingPasswordText(server, m_queryUser);
            } else {
                text = common::ServerFailureText(failed, server, m_hostName, attempt.elapsed());
            }
            throw Error(QSqlError(QString(), text, QSqlError::ConnectionError, failed.nativeErrorCode()), QString());
        }
        if (status != Login::Taken || (stop && !stop->watch(lib.PQsocket(m_conn))))
            throwLost();
        m_held = true;
        connectionsHeld.fetchAndAddRelaxed(1);
        connectionsOpened.fetchAndAddRelaxed(1);
        // A server (or a pooler before it) that took the login and then does
        // not answer is given up at the login's deadline, said as one that
        // never took it.
        const auto noAnswer = [&] {
            if (stop)
                stop->watch(-1);
            remove();
            throw Error(QSqlError(QString(), common::NoAnswerText(server, m_connectSeconds), QSqlError::ConnectionError), QString());
        };
        bool late = false;
        const QString refused = common::PreparePostgresSession(m_conn, deadline, &late);
        if (late)
            noAnswer();
        if (!refused.isEmpty()) {
            if (lib.PQstatus(m_conn) != CONNECTION_OK)
                throwLost();
            throw Error(QSqlError(refused, QString(), QSqlError::ConnectionError), QString());
        }
        // Sends `sql` (with `values`) and waits for its results until the
        // login's deadline: the last result, or the first failure's; a
        // connection that failed is lost.
        const auto ask = [&](const QString &sql, const std::vector<pgwire::PgParam> &values) {
            std::vector<const char *> texts;
            for (const pgwire::PgParam &v : values)
                texts.push_back(v.value.isNull() ? nullptr : v.value.constData());
            const QByteArray text = sql.toUtf8();
            const int sent = values.empty() ? lib.PQsendQuery(m_conn, text.constData())
                                            : lib.PQsendQueryParams(m_conn, text.constData(), int(texts.size()), nullptr, texts.data(),
                                                                    nullptr, nullptr, 0);
            PGresult *last = nullptr;
            const Answer answer = sent ? awaitResults(m_conn, deadline, last) : Answer::Failed;
            pgwire::PgResult r(last);
            if (answer == Answer::NotInTime)
                noAnswer();
            if (answer == Answer::Failed)
                throwLost();
            return r;
        };
        // The session says who it is, and looks at its client every second
        // while a statement runs (servers from 14 on): a client that went
        // away (the runner closed it at the time limit, the program was
        // killed) ends the session, whatever its statement catches. In the
        // same statement: its own start.
        const pgwire::PgResult r = ask(QStringLiteral("SELECT %1, pg_catalog.set_config('application_name', CAST($1 AS pg_catalog.text), false),"
                                                      " CASE WHEN pg_catalog.current_setting('client_connection_check_interval', true) IS NOT NULL"
                                                      " THEN pg_catalog.set_config('client_connection_check_interval', '1000', false) END"
                                                      " FROM pg_catalog.pg_stat_get_activity(pg_catalog.pg_backend_pid()) a")
                                           .arg(BackendStart.arg(QLatin1Char('a')) + QLatin1Char(',') + SessionLookColumns),
                                       {pgwire::pgText(applicationName())});
        if (lib.PQresultStatus(r.get()) != PGRES_TUPLES_OK)
            throwServerError(r.get(), m_conn, m_name, m_connectSeconds);
        if (lib.PQntuples(r.get()) == 1) {
            m_session.start = QByteArray(lib.PQgetvalue(r.get(), 0, 0)).toLongLong();
            // The session's temporary schema, made before any of the
            // runner's statements is prepared (their plans then hold for
            // the session), where the session may check at all: a
            // temporary sequence that outlives the jobs (it adds no type
            // to the catalog's newest), made without waiting for the
            // server's disk (it goes with the session).
            if (sessionRefusal(r.get(), 1).isEmpty()) {
                const pgwire::PgResult made = ask(QStringLiteral("BEGIN; SET LOCAL synchronous_commit = off;"
                                                                 " CREATE TEMPORARY SEQUENCE pg_temp.tavrin_typed_session; COMMIT"),
                                                  {});
                if (lib.PQresultStatus(made.get()) == PGRES_COMMAND_OK)
                    m_fit.temporarySchema = true;
                else if (lib.PQtransactionStatus(m_conn) != PQTRANS_IDLE)
                    ask(QStringLiteral("ROLLBACK"), {});
            }
        }
    }
    ~OwnConnection()
    {
        keepFindings(m_identity, m_fit);
        remove();
    }
    OwnConnection(const OwnConnection &) = delete;
    OwnConnection &operator=(const OwnConnection &) = delete;

    const QString &source() const { return m_source; }

    // Whether this connection is a clone of `db`'s as it now stands: the same
    // connection, set to the same server, database and user, and logged in
    // as the query role the settings now name.
    bool serves(const Db &db) const
    {
        const QSqlDatabase h = db.handle();
        return h.connectionName() == m_source && identity(h) == m_identity;
    }

    // Whether the connection is open and between transactions, fit for the
    // next statement. Between two statements the server sends nothing
    // unless it is ending the session (an administrator's command, a
    // restart).
    bool usable() const
    {
        PGconn *c = conn();
        if (!c || pq().PQstatus(c) != CONNECTION_OK || pq().PQtransactionStatus(c) != PQTRANS_IDLE)
            return false;
        pollfd p{pq().PQsocket(c), POLLIN, 0};
        return p.fd >= 0 && ::poll(&p, 1, 0) == 0;
    }

    // The server's refusal of `st`, empty when it may run.
    QString refusal(const Statement &st, int seconds)
    {
        bool ended = false;
        Limits limits;
        limits.seconds = seconds;
        const auto kept = qScopeGuard([&] {
            if (!ended) {
                m_broken = true;
                endSession();
            }
        });
        return runFramed(conn(), m_name, frame(seconds), m_fit, st, limits, nullptr, ended, true, m_session);
    }

    // Checks `st`, then runs it in a READ ONLY transaction, always rolled
    // back; the session's advisory locks, prepared statements and sequence
    // values, which outlive a rollback, go with it. A connection given up at the time
    // limit is closed, its server session ended where the program's own
    // role may.
    void run(const Statement &st, const Limits &limits, const std::function<void(const Row &)> &row)
    {
        bool ended = false;
        const auto kept = qScopeGuard([&] {
            if (!ended) {
                m_broken = true;
                endSession();
            }
        });
        if (const QString why = runFramed(conn(), m_name, frame(limits.seconds), m_fit, st, limits, &row, ended, true, m_session); !why.isEmpty())
            throw TypedQueryRefused(why);
    }

    bool broken() const { return m_broken; }

    // Reads, ahead of the jobs, what their first statement would read cold
    // in a new server session: the check's own statements over a relation
    // of the catalog, a call of the server's and a value, and the run of its
    // view. What the office's own tables cost a new session the first time
    // (their definitions, their statistics) is left to the jobs.
    // False when the connection is not to be used (it is not given up: a
    // warming that fails only closes it).
    bool warm()
    {
        Limits limits;
        limits.maxRows = 1;
        limits.seconds = int(Grace.count());
        bool ended = false;
        try {
            const std::function<void(const Row &)> none = [](const Row &) {};
            // With a value, as a print's condition and a collection's
            // period have: its view is made the way theirs is.
            const QString text = QStringLiteral("SELECT c.relname, length(c.relname) FROM pg_class c WHERE c.oid = ?");
            const Statement st(text, {text.indexOf(QLatin1Char('?'))}, {0});
            runFramed(conn(), m_name, frame(limits.seconds), m_fit, st, limits, &none, ended, true, m_session);
        } catch (const std::exception &) {
        }
        m_broken = !ended;
        return ended;
    }

    // A new job begins on this connection: what the catalog said of
    // relations and of the office's objects is asked again.
    void beginJob() { forgetJobFindings(m_fit); }

private:
    PGconn *conn() const { return m_conn; }

    // How a login ended.
    enum class Login { Taken, Failed, TimedOut, Stopped };

    // Waits for the server to take the login begun, by the program's clock,
    // until the connect time-out from `attempt` or `stop`.
    Login login(const QElapsedTimer &attempt, const Stop *stop)
    {
        const LibPq &lib = pq();
        if (lib.PQstatus(m_conn) == CONNECTION_BAD)
            return Login::Failed;
        const qint64 limit = qint64(m_connectSeconds) * 1000;
        for (PostgresPollingStatusType polled = PGRES_POLLING_WRITING;;) {
            if (polled == PGRES_POLLING_OK)
                return Login::Taken;
            if (polled == PGRES_POLLING_FAILED)
                return Login::Failed;
            const qint64 left = limit - attempt.elapsed();
            if (left <= 0)
                return Login::TimedOut;
            if (platform::EndRequested())
                return Login::Stopped;
            pollfd p[2] = {{lib.PQsocket(m_conn), short(polled == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0},
                           {stop ? stop->event() : -1, POLLIN, 0}};
            const int ready = ::poll(p, 2, int(std::min<qint64>(left, 100)));
            if (ready < 0 && errno != EINTR)
                return Login::Failed;
            if (p[1].revents != 0)
                return Login::Stopped;
            if (ready > 0)
                polled = lib.PQconnectPoll(m_conn);
        }
    }

    [[noreturn]] void throwLost()
    {
        NoteConnectionLost(m_name);
        throw Error(QSqlError(QString(), ConnectionLostText(), QSqlError::ConnectionError, QString::fromLatin1(ConnectionLostNumber)),
                    QString(), true);
    }

    // The client library's connection string for the settings of `h`, as
    // the SQL driver makes it of them, with the session's encoding and the
    // forms of dates and binary values the driver sets on its own sessions.
    static QByteArray connectInfo(const QSqlDatabase &h)
    {
        const auto quoted = [](QString v) {
            return QLatin1Char('\'') + v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"))
                   + QLatin1Char('\'');
        };
        QStringList parts;
        for (const auto &[key, value] : {std::pair{"host", h.hostName()}, std::pair{"dbname", h.databaseName()},
                                         std::pair{"user", h.userName()}, std::pair{"password", h.password()}})
            if (!value.isEmpty())
                parts << QLatin1String(key) + QLatin1Char('=') + quoted(value);
        if (h.port() != -1)
            parts << QStringLiteral("port=") + quoted(QString::number(h.port()));
        parts << QString(h.connectOptions()).replace(QLatin1Char(';'), QLatin1Char(' '));
        // After the program's options, whose empty `options` keeps libpq's
        // environment out: these take its place.
        parts << QStringLiteral("client_encoding=UTF8 options='-c DateStyle=ISO -c bytea_output=escape'");
        return parts.join(QLatin1Char(' ')).toUtf8();
    }

    Frame frame(int seconds) const
    {
        return {QStringLiteral("BEGIN") + checkSettings(seconds),
                QStringLiteral("ROLLBACK; SELECT pg_catalog.pg_advisory_unlock_all(); DISCARD SEQUENCES;"
                               " SELECT pg_catalog.count(*) FROM pg_catalog.pg_prepared_statements WHERE from_sql")};
    }

    // Asks the server to end the session of a connection given up, from the
    // connection it was cloned from, where that connection's role may end a
    // session of the runner's role (a superuser; else where the runner's role
    // is no superuser and the role has its rights or those of
    // pg_signal_backend), as the server's catalog says in the same statement:
    // where it may not, nothing is asked (a refused request would be written
    // to the server's log). Then closes the connection: the server ends the
    // session at its next look at the client.
    void endSession()
    {
        PGconn *c = conn();
        if (c && pq().PQstatus(c) == CONNECTION_OK) {
            const int pid = pq().PQbackendPID(c);
            try {
                Db(m_source).scalar(
                    QStringLiteral("SELECT pg_catalog.pg_terminate_backend(a.pid) FROM pg_catalog.pg_stat_activity a"
                                   " JOIN pg_catalog.pg_roles r ON r.oid OPERATOR(pg_catalog.=) a.usesysid"
                                   " WHERE a.pid OPERATOR(pg_catalog.=) CAST(? AS pg_catalog.int4)"
                                   " AND (CAST(? AS pg_catalog.int8) OPERATOR(pg_catalog.=) 0 OR a.backend_start IS NULL OR %1 OPERATOR(pg_catalog.=) CAST(? AS pg_catalog.int8))"
                                   " AND CASE WHEN (SELECT u.rolsuper FROM pg_catalog.pg_roles u WHERE u.rolname OPERATOR(pg_catalog.=) CURRENT_USER) THEN true"
                                   " WHEN r.rolsuper THEN false"
                                   " ELSE pg_catalog.pg_has_role(a.usesysid, 'USAGE') OR pg_catalog.pg_has_role('pg_signal_backend', 'USAGE') END")
                        .arg(BackendStart.arg(QLatin1Char('a'))),
                    {pid, m_session.start, m_session.start});
            } catch (const std::exception &) {
            }
        }
        remove();
    }

    static QString queryUser() { return common::GetSetting(QStringLiteral("DBConfig"), QStringLiteral("QueryUID")).trimmed(); }
    static QString queryPassword() { return common::GetSetting(QStringLiteral("DBConfig"), QStringLiteral("QueryPWD")); }

    // What a clone of `h` connects to, with the query role the settings name,
    // as a digest (the passwords are not kept a second time).
    static QByteArray identity(const QSqlDatabase &h)
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &part : {h.driverName(), h.hostName(), QString::number(h.port()), h.databaseName(), h.userName(),
                                    h.password(), h.connectOptions(), queryUser(), queryPassword()}) {
            hash.addData(part.toUtf8());
            hash.addData(QByteArrayView("\0", 1));
        }
        return hash.result();
    }

    void remove()
    {
        if (m_conn)
            pq().PQfinish(m_conn);
        m_conn = nullptr;
        if (std::exchange(m_held, false))
            connectionsHeld.fetchAndAddRelaxed(-1);
        ResetConnectionState(m_name);
    }

    static inline QAtomicInteger<quint64> counter;
    QString m_name, m_source, m_queryUser, m_userName, m_hostName;
    int m_port = -1;
    QByteArray m_identity, m_connectInfo;
    int m_connectSeconds = 30;
    PGconn *m_conn = nullptr;
    bool m_held = false;
    Fit m_fit;
    Session m_session;
    bool m_broken = false;
};

// A connection opened ahead of the job that will read on it (as a window
// that runs typed queries opens), in a thread of its own, while the user
// chooses: it logs in, sets its session up and reads cold what the first
// statement would. Ended (stop()) at any moment, it gives up at once: its
// socket closed, its thread joined.
class Ahead {
public:
    explicit Ahead(std::unique_ptr<OwnConnection> connection) : m_connection(std::move(connection))
    {
        OwnConnection *c = m_connection.get();
        m_thread = std::thread([this, c] {
            try {
                c->open(&m_stop);
                m_fit = !m_stop.stopped() && c->warm();
            } catch (...) {
                m_failure = std::current_exception();
            }
            m_done.storeRelease(1);
        });
    }
    ~Ahead() { end(); }
    Ahead(const Ahead &) = delete;
    Ahead &operator=(const Ahead &) = delete;

    const QString &source() const { return m_connection->source(); }
    bool serves(const Db &db) const { return m_connection->serves(db); }
    bool done() const { return m_done.loadAcquire() != 0; }

    // Gives the opening up at once and joins its thread.
    void end()
    {
        m_stop.stop();
        join();
        m_connection.reset();
    }

    // The connection once it is ready (waited for: the opening's own time
    // to log in, no more), null when it could not be opened; `failure`
    // then takes why, when it could not log in.
    std::unique_ptr<OwnConnection> take(std::exception_ptr &failure)
    {
        join();
        failure = m_failure;
        if (!m_fit)
            m_connection.reset();
        return std::move(m_connection);
    }

private:
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
        // The socket kept to be shut down goes.
        m_stop.watch(-1);
    }

    std::unique_ptr<OwnConnection> m_connection;
    Stop m_stop;
    std::thread m_thread;
    QAtomicInteger<int> m_done;
    bool m_fit = false; // set by the thread before it ends
    std::exception_ptr m_failure; // likewise
};

// This thread's runner: how deep its jobs are nested, the connection it
// keeps once a statement opened it (from job to job, while it stays fit),
// whether the running outermost job has used that connection yet, and the
// connection being opened ahead, if any. It lives from its first use to
// endRunner() (the program's quit), or to its thread's end.
struct Runner {
    int depth = 0;
    bool used = false;
    std::unique_ptr<OwnConnection> connection;
    std::unique_ptr<Ahead> ahead;
};

// The slot is thread-local, and so is destroyed after main returns: the
// program empties it first (endRunner, before the application object
// goes), so that what is destroyed then holds no thread, connection or
// driver. Only the program's own thread opens connections ahead.
std::unique_ptr<Runner> &runnerSlot()
{
    thread_local std::unique_ptr<Runner> r;
    return r;
}

Runner &runner()
{
    std::unique_ptr<Runner> &r = runnerSlot();
    if (!r)
        r = std::make_unique<Runner>();
    return *r;
}

// The connection opened ahead, once it is ready, becomes the one kept. A
// job that finds it still opening for `db` takes the opening over: it
// waits for that login alone, and says why it failed (no second login
// after it).
void takeAhead(Runner &r, const Db &db)
{
    if (!r.ahead)
        return;
    const std::unique_ptr<Ahead> ahead = std::move(r.ahead);
    const bool takenOver = !ahead->done() && ahead->serves(db);
    std::exception_ptr failure;
    std::unique_ptr<OwnConnection> ready = ahead->take(failure);
    if (ready && !r.connection)
        r.connection = std::move(ready);
    else if (takenOver && failure && !r.connection)
        std::rethrow_exception(failure);
}

// The connection the running job keeps for `db`: the one kept from an
// earlier job (or opened ahead) when it serves `db` as the settings now
// stand and is still fit, else opened anew; nullptr when the running job
// already reads on a connection for another database.
OwnConnection *jobConnection(const Db &db)
{
    Runner &kept = runner();
    takeAhead(kept, db);
    if (kept.connection && !kept.connection->serves(db)) {
        if (kept.used)
            return nullptr;
        kept.connection.reset();
    }
    if (kept.connection && (kept.connection->broken() || !kept.connection->usable()))
        kept.connection.reset();
    if (!kept.connection)
        kept.connection = std::make_unique<OwnConnection>(db);
    else if (!kept.used)
        kept.connection->beginJob();
    kept.used = true;
    return kept.connection.get();
}

// Runs (or, without `row`, checks) `st` inside the transaction the caller
// holds on `db`'s own connection: its view under a savepoint rolled back,
// its run under one made read-only and rolled back.
QString runInCallersTransaction(const Db &db, const Statement &st, const Limits &limits, const std::function<void(const Row &)> *row)
{
    PGconn *conn = pgwire::pgHandle(db);
    if (!conn)
        throw std::runtime_error("the database connection gives no client handle");
    const Frame frame{QStringLiteral("SAVEPOINT typed_query") + checkSettings(limits.seconds),
                      QStringLiteral("ROLLBACK TO SAVEPOINT typed_query; RELEASE SAVEPOINT typed_query")};
    Fit fit;
    Session session;
    bool ended = false;
    const QString why = runFramed(conn, db.connectionName(), frame, fit, st, limits, row, ended, false, session);
    if (!ended) {
        // The caller's transaction cannot go on.
        NoteConnectionLost(db.connectionName());
        throw Error(QSqlError(QString(), ConnectionLostText(), QSqlError::ConnectionError, QString::fromLatin1(ConnectionLostNumber)),
                    QString(), true);
    }
    return why;
}

} // namespace

Statement::Statement(const QString &text, const QList<qsizetype> &at, const Params &params) : sql(text), markers(at)
{
    values.reserve(size_t(params.size()));
    for (const QVariant &v : params)
        values.push_back(pgwire::pgValue(v));
}

QString Statement::numbered() const
{
    return replaceMarkers(sql, markers, [](qsizetype i) { return QLatin1Char('$') + QString::number(i + 1); });
}

QString arrayText(const QStringList &items)
{
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

void runPostgres(const Db &db, const Statement &st, const Limits &limits, const std::function<void(const Row &)> &row)
{
    if (db.inTransaction()) {
        // Inside a transaction the caller holds (the demo database is made in
        // one) a second connection would not see its rows.
        if (const QString why = runInCallersTransaction(db, st, limits, &row); !why.isEmpty())
            throw TypedQueryRefused(why);
        return;
    }
    if (OwnConnection *kept = jobConnection(db)) {
        // A connection given up closes at once.
        const auto closed = qScopeGuard([] {
            Runner &r = runner();
            if (r.connection && r.connection->broken())
                r.connection.reset();
        });
        kept->run(st, limits, row);
        return;
    }
    // Another database inside a job: the job's connection stays, and the
    // statement has a connection of its own.
    OwnConnection own(db);
    own.run(st, limits, row);
}

QString checkPostgres(const Db &db, const Statement &st, int seconds)
{
    if (db.inTransaction()) {
        Limits limits;
        limits.seconds = seconds;
        return runInCallersTransaction(db, st, limits, nullptr);
    }
    if (OwnConnection *kept = jobConnection(db))
        return kept->refusal(st, seconds);
    OwnConnection own(db);
    return own.refusal(st, seconds);
}

void beginJob()
{
    Runner &r = runner();
    if (r.depth++ == 0)
        r.used = false;
}

void endJob()
{
    --runner().depth;
}

void closeConnectionFor(const QString &connectionName)
{
    // A thread that never ran a typed query has nothing to close, and gets
    // no runner for it (none made at the program's quit, after endRunner).
    if (!runnerSlot())
        return;
    Runner &r = *runnerSlot();
    if (r.ahead && r.ahead->source() == connectionName)
        r.ahead.reset();
    if (r.connection && r.connection->source() == connectionName)
        r.connection.reset();
}

void stopOpeningAhead()
{
    if (!runnerSlot())
        return;
    Runner &r = *runnerSlot();
    if (r.ahead && !r.ahead->done())
        r.ahead.reset();
}

void endRunner()
{
    std::unique_ptr<Runner> &r = runnerSlot();
    if (!r)
        return;
    r->ahead.reset();
    r->connection.reset();
    if (r->depth == 0)
        r.reset();
}

int connectionsHeldCount()
{
    return connectionsHeld.loadRelaxed();
}

void openAhead(const Db &db)
{
    Runner &r = runner();
    if (r.depth > 0 || r.ahead || db.inTransaction() || !db.isOpen())
        return;
    if (r.connection) {
        if (r.connection->serves(db) && !r.connection->broken() && r.connection->usable())
            return;
        r.connection.reset();
    }
    try {
        r.ahead = std::make_unique<Ahead>(std::make_unique<OwnConnection>(db, OwnConnection::Unopened{}));
    } catch (const std::exception &) {
    }
}

void forgetKeptFindings()
{
    const std::lock_guard hold(findingsLock);
    keptFindings().clear();
}

quint64 connectionsOpenedCount()
{
    return connectionsOpened.loadRelaxed();
}

} // namespace db::typed

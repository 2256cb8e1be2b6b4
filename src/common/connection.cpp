#include "connection.h"

#include "db.h"
#include "libpq.h"
#include "pgwire.h"
#include "settings.h"
#include "typedquery.h"
#include "platform/endsignals.h"
#include "platform/ui.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

QString DbConnectionString;
QString CompanyName;

namespace common {

namespace {
const QString kConn = QStringLiteral("DbConnection");
// The port of a server setting that names none: PostgreSQL's own, never one
// from libpq's environment (PGPORT).
constexpr int kDefaultPort = 5432;

// A workstation gone silent (a laptop closed, a cable pulled, the program
// stopped) has its session ended and its locks released within about a
// minute. The program never waits for a person inside a transaction, so a
// session idle in one for longer is ended by the server; a connection whose
// other end stops answering is given up on both sides: first looked at after
// kQuietSeconds without traffic, then every kProbeSeconds, kProbes times; data
// sent and not acknowledged for kUnacknowledgedSeconds ends it too.
constexpr int kIdleInTransactionSeconds = 30;
constexpr int kQuietSeconds = 20;
constexpr int kProbeSeconds = 5;
constexpr int kProbes = 4;
constexpr int kUnacknowledgedSeconds = 40;

// A statement of the program's own whose server sends nothing is given up
// after the lock time-out and this much more (pgwire::SilenceBound): 30 s at
// the default. A lock time-out of 0 waits for locks, and so for the
// server's silence, without end.
constexpr int kSilenceMarginSeconds = 20;

// The server as the program's last login named it (the settings' text): the
// reconnect's words name it as the login's do.
QString g_loginServer;

QString buildConnectionString(const QString &userId, const QString &password, const QString &database,
                              const QString &server)
{
    return QStringLiteral("Provider=SQLOLEDB.1;Password=") + password
           + QStringLiteral(";Persist Security Info=False;User ID=") + userId
           + QStringLiteral(";Initial Catalog='") + database + QStringLiteral("';Data Source='") + server
           + QStringLiteral("'");
}

// Sets up a PostgreSQL session in one round trip, its values apart from the
// statement:
// - a statement waits for another workstation's lock only so long, then
//   fails (and its action is refused) instead of freezing the window;
// - the server ends a session left idle inside a transaction, and gives up a
//   client that stopped answering, on its side as libpq does on the
//   program's (SetConnectOptions);
// - the long lists (20,000 documents of the cabinet with their columns) sort
//   in memory instead of spilling to temporary files;
// - the program's statements are short lists and single rows: compiling one
//   to machine code (JIT) costs more than it saves (about 90 ms on a month of
//   sign-reports of all kinds);
// - nor does the server start helper processes for one: that costs more than
//   they share (a post's 20,000 decided parking requests: 57 ms alone, 85 ms
//   with a helper), and on a shared server they are taken from the other
//   workstations;
// - the session works in the workstation's time zone. The database keeps
//   wall-clock times without a zone, as the workstations show them; Qt hands
//   a date-time to PostgreSQL as an instant in UTC, which the server turns
//   back into wall-clock time in the session's zone, and the server's "now"
//   (LOCALTIMESTAMP) is wall-clock time in that zone too: otherwise a
//   workstation ahead of the server's zone stores every date it binds a day
//   early and reads the server's clock hours off. The zone goes by its name;
//   a name the server does not know goes as the workstation's present offset
//   (POSIX form, sign reversed: "<+0800>-08:00" is eight hours east of
//   Greenwich), in the statement made again.
// A setting this server does not have is left out. The server has until
// `deadline` to answer (the end of the login's time); where it does not,
// `noAnswer` is set, and the connection is to be given up. Returns the
// server's refusal, empty when the session is set.
QString setPostgresSession(PGconn *conn, std::chrono::steady_clock::time_point deadline, bool *noAnswer)
{
    *noAnswer = false;
    if (!conn)
        return QStringLiteral("数据库连接没有给出客户端句柄");
    const QByteArray sql = QByteArrayLiteral(
        "SELECT pg_catalog.set_config(v.name, v.value, false)"
        " FROM (VALUES ('lock_timeout', CAST($1 AS pg_catalog.text)), ('idle_in_transaction_session_timeout', CAST($2 AS pg_catalog.text)),"
        " ('tcp_keepalives_idle', CAST($3 AS pg_catalog.text)), ('tcp_keepalives_interval', CAST($4 AS pg_catalog.text)),"
        " ('tcp_keepalives_count', CAST($5 AS pg_catalog.text)), ('tcp_user_timeout', CAST($6 AS pg_catalog.text)),"
        " ('work_mem', '32MB'), ('jit', 'off'), ('max_parallel_workers_per_gather', '0'), ('TimeZone', CAST($7 AS pg_catalog.text)))"
        " AS v(name, value)"
        " WHERE v.name OPERATOR(pg_catalog.=) 'lock_timeout' OR v.name OPERATOR(pg_catalog.=) 'TimeZone'"
        " OR pg_catalog.current_setting(v.name, true) IS NOT NULL");
    const int lockSeconds = LockTimeoutSeconds();
    db::pgwire::SetSilenceBound(lockSeconds > 0 ? std::chrono::milliseconds(qint64(lockSeconds + kSilenceMarginSeconds) * 1000)
                                                : std::chrono::milliseconds::zero());
    QList<QByteArray> values;
    for (const QString &value : {QStringLiteral("%1s").arg(lockSeconds), QStringLiteral("%1s").arg(kIdleInTransactionSeconds),
                                 QString::number(kQuietSeconds), QString::number(kProbeSeconds), QString::number(kProbes),
                                 QString::number(kUnacknowledgedSeconds * 1000)})
        values << value.toUtf8();
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    const int minutes = qAbs(offset) / 60;
    const QString hh = QStringLiteral("%1").arg(minutes / 60, 2, 10, QLatin1Char('0'));
    const QString mm = QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
    const QChar east = QLatin1Char(offset >= 0 ? '+' : '-'), west = QLatin1Char(offset >= 0 ? '-' : '+');
    const QByteArray posix = QStringLiteral("<%1%2%3>%4%2:%3").arg(east, hh, mm, west).toUtf8();
    QString err;
    for (const QByteArray &z : {zone, posix}) {
        if (z.isEmpty())
            continue;
        values << z;
        const char *params[7];
        for (int i = 0; i < 7; ++i)
            params[i] = values[i].constData();
        const db::LibPq &lib = db::pq();
        PGresult *r = nullptr;
        const db::Answer answer = lib.PQsendQueryParams(conn, sql.constData(), 7, nullptr, params, nullptr, nullptr, 0)
                                      ? db::awaitResults(conn, deadline, r)
                                      : db::Answer::Failed;
        const bool ok = answer == db::Answer::Given && lib.PQresultStatus(r) == PGRES_TUPLES_OK;
        err = ok ? QString() : QString::fromUtf8(answer == db::Answer::Given ? lib.PQresultErrorMessage(r) : lib.PQerrorMessage(conn)).trimmed();
        lib.PQclear(r);
        values.removeLast();
        if (answer == db::Answer::NotInTime) {
            *noAnswer = true;
            return err;
        }
        if (ok)
            return QString();
    }
    return err;
}

// The connect options every connection of the program's to a PostgreSQL
// server has for the other end going silent (libpq's names).
QStringList keepaliveOptions()
{
    return {QStringLiteral("keepalives=1"), QStringLiteral("keepalives_idle=%1").arg(kQuietSeconds),
            QStringLiteral("keepalives_interval=%1").arg(kProbeSeconds), QStringLiteral("keepalives_count=%1").arg(kProbes),
            QStringLiteral("tcp_user_timeout=%1").arg(kUnacknowledgedSeconds * 1000)};
}

// The words for a server `server` names that did not answer within
// `seconds`, whether it had taken the login or not.
QString noAnswerSentence(const QString &server, int seconds)
{
    return QStringLiteral("无法连接数据库服务器“%1”：%2 秒内没有应答（请检查设置文件中的服务器地址（[DBConfig] Svr）和网络）。")
        .arg(server)
        .arg(seconds);
}

struct ServerAddress;
ServerAddress parseServer(const QString &setting);

// The server of the PostgreSQL connection `h` as its words name it: as the
// program's last login named it where it is that server, else by its host
// and port.
QString shownServer(const QSqlDatabase &h);

// The seconds the connection `h` was given to answer (its connect options,
// as they were set when it was opened), else the settings'.
int connectSecondsOf(const QSqlDatabase &h)
{
    for (const QString &option : h.connectOptions().split(QLatin1Char(';')))
        if (option.trimmed().startsWith(QLatin1String("connect_timeout="))) {
            bool ok = false;
            const int seconds = option.trimmed().mid(16).toInt(&ok);
            if (ok && seconds > 0)
                return seconds;
        }
    return ConnectTimeoutSeconds();
}

// Ends at `deadline`, or as a signal asks the program to end
// (platform::EndRequested), the login the SQL driver makes on this thread:
// the driver waits for the login itself, then asks the server its version,
// sets the client's encoding, the date style and the time zone, each waited
// for without end, which a server or pooler that took the login and then
// stalls never answers. The driver's login goes through the program's own
// PQconnectdb (below) while this lives on its thread: the login's own
// connection, known at each step, is given up there at the end; once it is
// made, the socket of that connection alone, never another, is shut down at
// the end, so that the driver's wait ends at once (its login may still
// return as opened, on a connection that is gone). `ended` is set (once this
// is destroyed) where the login was ended so.
class LoginEnd {
public:
    LoginEnd(std::chrono::steady_clock::time_point deadline, bool &ended) : m_deadline(deadline), m_ended(ended)
    {
        t_login = this;
        m_thread = std::thread([this] {
            std::unique_lock hold(m_lock);
            while (!m_returned) {
                if (ending() && m_socket >= 0) {
                    ::shutdown(m_socket, SHUT_RDWR);
                    m_socket = -1;
                    m_endedHere = true;
                }
                m_wake.wait_for(hold, std::chrono::milliseconds(kLookMs), [this] { return m_returned; });
            }
        });
    }
    ~LoginEnd()
    {
        {
            const std::lock_guard hold(m_lock);
            m_returned = true;
            m_conn = nullptr;
            m_socket = -1;
        }
        m_wake.notify_all();
        m_thread.join();
        t_login = nullptr;
        if (m_endedHere)
            m_ended = true;
    }
    LoginEnd(const LoginEnd &) = delete;
    LoginEnd &operator=(const LoginEnd &) = delete;

    // The login on this thread, if one is under way.
    static LoginEnd *onThisThread() { return t_login; }

    bool ending() const { return std::chrono::steady_clock::now() >= m_deadline || platform::EndRequested(); }

    // The login's own connection, made: its socket is the one ended.
    void own(const db::LibPq &lib, PGconn *conn)
    {
        const std::lock_guard hold(m_lock);
        m_conn = conn;
        m_socket = lib.PQsocket(conn);
    }
    // The connection `conn` is about to be closed (its socket number may be
    // another connection's next).
    void release(const PGconn *conn)
    {
        const std::lock_guard hold(m_lock);
        if (conn && conn == m_conn) {
            m_conn = nullptr;
            m_socket = -1;
        }
    }
    // The login was given up before it was made.
    void noteEnded()
    {
        const std::lock_guard hold(m_lock);
        m_endedHere = true;
    }

private:
    static constexpr int kLookMs = 20;
    static thread_local LoginEnd *t_login;

    const std::chrono::steady_clock::time_point m_deadline;
    bool &m_ended; // set once the thread is joined
    std::mutex m_lock;
    std::condition_variable m_wake;
    const PGconn *m_conn = nullptr;
    int m_socket = -1;
    bool m_endedHere = false;
    bool m_returned = false;
    std::thread m_thread;
};

thread_local LoginEnd *LoginEnd::t_login = nullptr;

// libpq's text on one line: its line breaks and indents as single blanks.
QString oneLine(const QString &text) { return text.simplified(); }

// Whether `host` is a name no address can be found for (not a numeric
// address, nor a socket folder): asked of the resolver, whatever language
// libpq said it in.
bool hostUnknown(const QString &host)
{
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')))
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int status = ::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found);
    if (found)
        ::freeaddrinfo(found);
    return status == EAI_NONAME || status == EAI_FAIL
#ifdef EAI_NODATA
           || status == EAI_NODATA
#endif
        ;
}

// The service libpq's environment names (PGSERVICE) where none of the
// service files libpq reads defines it (the user's, PGSERVICEFILE or
// ~/.pg_service.conf, then the system's, in PGSYSCONFDIR or where libpq's
// packages keep it); empty when it names none or a file defines it.
QString undefinedService()
{
    const QString name = qEnvironmentVariable("PGSERVICE");
    if (name.isEmpty())
        return QString();
    QStringList files{qEnvironmentVariableIsSet("PGSERVICEFILE") ? qEnvironmentVariable("PGSERVICEFILE")
                                                                  : QDir::homePath() + QStringLiteral("/.pg_service.conf")};
    if (qEnvironmentVariableIsSet("PGSYSCONFDIR"))
        files << qEnvironmentVariable("PGSYSCONFDIR") + QStringLiteral("/pg_service.conf");
    else
        files << QStringLiteral("/etc/postgresql-common/pg_service.conf") << QStringLiteral("/etc/pg_service.conf")
              << QStringLiteral("/usr/local/pgsql/etc/pg_service.conf");
    const QString section = QLatin1Char('[') + name + QLatin1Char(']');
    for (const QString &path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        while (!f.atEnd())
            if (QString::fromUtf8(f.readLine()).trimmed() == section)
                return QString();
    }
    return name;
}

// The words for the server `server` names taking no login now.
QString notAcceptingNowSentence(const QString &server)
{
    return QStringLiteral("数据库服务器“%1”现在不接受连接（它正在启动、关闭或恢复），请稍后再试。").arg(server);
}

// `h`'s server, port, database and user as libpq's parameters, with no
// password: every parameter given, empty ones too, so that none comes from
// libpq's environment (an empty value in libpq's arrays would).
QString conninfoWithoutPassword(const QSqlDatabase &h)
{
    const auto quoted = [](QString v) {
        return QLatin1Char('\'') + v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"))
               + QLatin1Char('\'');
    };
    return QStringLiteral("host=") + quoted(h.hostName()) + QStringLiteral(" hostaddr='' port=")
           + QString::number(h.port() > 0 ? h.port() : kDefaultPort) + QStringLiteral(" dbname=") + quoted(h.databaseName())
           + QStringLiteral(" user=") + quoted(h.userName())
           + QStringLiteral(" password='' passfile=/dev/null/none options='' connect_timeout=") + QString::number(ConnectTimeoutSeconds())
           + QStringLiteral(" application_name=tavrin ") + keepaliveOptions().join(QLatin1Char(' '));
}

// Whether the server at `h`'s address asks a password of its user: a second
// attempt through libpq itself, with the same parameters and no password,
// whose status says so.
bool serverWantsPassword(const QSqlDatabase &h)
{
    const QString conninfo = conninfoWithoutPassword(h);
    try {
        const db::LibPq &lib = db::pq();
        PGconn *c = lib.PQconnectdb(conninfo.toUtf8().constData());
        const bool wants = c && lib.PQstatus(c) == CONNECTION_BAD && lib.PQconnectionNeedsPassword(c);
        lib.PQfinish(c);
        return wants;
    } catch (const std::exception &) {
        return false;
    }
}

// The words for a PostgreSQL server that did not take the connection (the
// server as the settings name it): where nothing answers at that address (no
// server runs there, or the address or port is wrong), the host is unknown,
// no answer came in time, the server asks a password the settings do not
// give or libpq's environment names a service no file defines, the
// program's own; where the server itself refused (a wrong password,
// a database or role it does not have), the server's own reason after them.
// The host and the time-out are recognised by the resolver and the time the
// attempt took (`elapsedMs`, of the `seconds` it had), the password by libpq's status
// (`wantsPassword`, asked only where the settings give none), the service by
// the service files: never by libpq's words, which come in the
// workstation's language. Qt's "QPSQL: Unable to connect" is never shown.
QString serverFailureText(const QSqlError &e, const QString &server, const QString &host, qint64 elapsedMs, int seconds,
                          const std::function<bool()> &wantsPassword = {}, const QSqlDatabase *refusedBy = nullptr)
{
    const QString said = e.databaseText();
    const auto says = [&said](const char *english, int systemError) {
        return said.contains(QLatin1String(english))
               || (systemError != 0 && said.contains(QString::fromLocal8Bit(std::strerror(systemError))));
    };
    const QString where = QStringLiteral("数据库服务器“%1”").arg(server);
    if (const qsizetype at = said.indexOf(QLatin1String("FATAL:")); at >= 0) {
        if (refusedBy)
            if (const QString now = NotAcceptingNowText(*refusedBy, server); !now.isEmpty())
                return now;
        const qsizetype end = said.indexOf(QLatin1Char('\n'), at);
        return QStringLiteral("%1没有接受连接：%2").arg(where, oneLine(said.mid(at + 6, end < 0 ? -1 : end - at - 6)));
    }
    // libpq looks the service up before it goes anywhere.
    if (const QString service = undefinedService(); !service.isEmpty())
        return QStringLiteral("没有连接%1：环境变量 PGSERVICE 指定的服务“%2”在服务文件（pg_service.conf）中没有定义"
                              "（请删去这个环境变量，或在服务文件中定义这个服务）。")
            .arg(where, service);
    if (hostUnknown(host))
        return QStringLiteral("无法连接%1：找不到主机“%2”（请检查设置文件中的服务器名（[DBConfig] Svr））。").arg(where, host);
    if (elapsedMs >= qint64(seconds) * 1000 - 500)
        return noAnswerSentence(server, seconds);
    if (says("Connection refused", ECONNREFUSED) || says("No such file or directory", ENOENT))
        return QStringLiteral("无法连接%1：那里没有数据库服务器在接受连接（服务器没有启动，"
                              "或设置文件中的地址、端口（[DBConfig] Svr）不对）。")
            .arg(where);
    if (wantsPassword && wantsPassword())
        return MissingPasswordText(server, QString());
    const QString reason = oneLine(said);
    return reason.isEmpty() ? QStringLiteral("无法连接%1。").arg(where) : QStringLiteral("无法连接%1：%2").arg(where, reason);
}

// Whether the program may write `path`, or make it in `folder` where it is
// not there.
bool mayWriteOrMake(const QString &path, const QString &folder)
{
    const QFileInfo f(path);
    return f.exists() ? f.isWritable() : QFileInfo(folder).isWritable();
}

// Whether `file` is in WAL mode (its header says so) where the program may
// not write it, or the -wal or -shm beside it (nor make them in its folder):
// a read-write connection cannot save there.
bool walOnReadOnlyMedium(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(20);
    const QString folder = QFileInfo(file).absolutePath();
    return header.size() == 20 && header[18] == 2 && header[19] == 2
           && (!QFileInfo(file).isWritable() || !mayWriteOrMake(file + QStringLiteral("-wal"), folder)
               || !mayWriteOrMake(file + QStringLiteral("-shm"), folder));
}

// Opens an SQLite file in WAL mode on a medium the program may not write, as
// the engine allows: read-only with the files beside it, where they are;
// without them, as a file nothing changes (no -wal there holds saves it
// lacks). The sentence that says so, in `notice`; the failure's, returned.
QString openReadOnly(QSqlDatabase &h, QString *notice)
{
    const QString file = h.databaseName();
    const QString shown = QDir::toNativeSeparators(file);
    const QString uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded);
    QStringList ways{uri + QStringLiteral("?mode=ro")};
    if (!QFileInfo::exists(file + QStringLiteral("-wal")))
        ways << uri + QStringLiteral("?immutable=1");
    h.close();
    h.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=30000"));
    for (const QString &way : ways) {
        h.setDatabaseName(way);
        if (h.open()) {
            QSqlQuery probe(h);
            const bool reads = probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && probe.next();
            probe.finish();
            if (reads) {
                if (notice)
                    *notice = QStringLiteral("数据库文件“%1”使用 WAL 日志模式，而程序不能写入它或它所在的文件夹，"
                                             "程序以只读方式打开它：可以查看，不能保存。")
                                  .arg(shown);
                return QString();
            }
            h.close();
        }
    }
    h.setDatabaseName(file);
    return QStringLiteral("数据库文件“%1”使用 WAL 日志模式，而程序不能写入它或它所在的文件夹，无法打开它："
                          "请把它复制到可以写入的文件夹中再打开。")
        .arg(shown);
}

// Opens `h`; on failure returns the description to show. `notice`, when
// given, takes what PrepareSession has to say of the file.
QString tryOpen(QSqlDatabase &h, const QString &named = QString(), QString *notice = nullptr)
{
    const QString server = named.isEmpty() && h.driverName() == QLatin1String("QPSQL") ? shownServer(h) : named;
    // Looked at before the connection opens the file: the system's locks on
    // a file belong to the process, and closing any other handle on it drops
    // those the engine holds, so that another program closing the file
    // would take itself for the last one and remove the -wal this
    // connection still writes to.
    bool readOnlyWal = false;
    if (h.driverName() == QLatin1String("QSQLITE")) {
        // A file opened read-only is named by its URI.
        const QString file = h.databaseName().startsWith(QLatin1String("file:")) ? QUrl(h.databaseName()).toLocalFile() : h.databaseName();
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return QStringLiteral("找不到数据库文件“%1”。").arg(file);
        readOnlyWal = walOnReadOnlyMedium(h.databaseName());
    }
    QElapsedTimer attempt;
    attempt.start();
    const bool postgres = h.driverName() == QLatin1String("QPSQL");
    // The whole login, the session's set-up with it, has the connection's
    // time to answer.
    const int seconds = postgres ? connectSecondsOf(h) : 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool opened = false, ended = false;
    if (postgres) {
        {
            const LoginEnd end(deadline, ended);
            opened = h.open();
        }
        if (ended) {
            h.close();
            return noAnswerSentence(server.isEmpty() ? h.hostName() : server, seconds);
        }
    } else {
        opened = h.open();
    }
    if (!opened) {
        if (postgres) {
            const std::function<bool()> wantsPassword = [&h] { return h.password().isEmpty() && serverWantsPassword(h); };
            return serverFailureText(h.lastError(), server.isEmpty() ? h.hostName() : server, h.hostName(), attempt.elapsed(), seconds,
                                     wantsPassword, &h);
        }
        return h.lastError().text().trimmed();
    }
    if (postgres) {
        // The session's set-up answers for the session: a server that took
        // the login and answered the driver, then stalls, is given up at the
        // same deadline.
        bool noAnswer = false;
        const QString err = setPostgresSession(db::pgwire::pgHandle(db::Db(h.connectionName())), deadline, &noAnswer);
        if (!err.isEmpty() || noAnswer)
            h.close();
        return noAnswer ? noAnswerSentence(server.isEmpty() ? h.hostName() : server, seconds) : err;
    }
    QSqlQuery probe(h);
    // SQLite opens lazily: read the schema once so a file that is not a
    // database fails here and not at the first screen.
    const QString sql = QStringLiteral("SELECT count(*) FROM sqlite_master");
    if (!probe.exec(sql)) {
        QString err = probe.lastError().text().trimmed();
        probe.finish();
        if (readOnlyWal)
            return openReadOnly(h, notice);
        h.close();
        return err;
    }
    // Its read ends before the session is set up (SQLite's journal mode
    // changes only outside a transaction).
    probe.finish();
    // A file that reads with the -wal and -shm left beside it on a medium the
    // program may not write: opened read-only and said so, rather than every
    // save failing.
    if (readOnlyWal)
        return openReadOnly(h, notice);
    const QString err = PrepareSession(h, notice);
    if (!err.isEmpty())
        h.close();
    return err;
}

// A PostgreSQL server setting, host[:port] ("[::1]:5433" for an IPv6
// address with a port): the port, when given, is a whole number from 1 to
// 65535, else the setting is refused in words.
struct ServerAddress {
    QString host;
    int port = -1;
    QString refusal;
};

QString shownServer(const QSqlDatabase &h)
{
    const int port = h.port() > 0 ? h.port() : kDefaultPort;
    if (!g_loginServer.isEmpty()) {
        const ServerAddress login = parseServer(g_loginServer);
        if (login.refusal.isEmpty() && login.host == h.hostName() && (login.port > 0 ? login.port : kDefaultPort) == port)
            return g_loginServer;
    }
    return QStringLiteral("%1:%2").arg(h.hostName()).arg(port);
}

ServerAddress parseServer(const QString &setting)
{
    const QString server = setting.trimmed();
    ServerAddress a;
    a.host = server;
    QString port;
    bool hasPort = false;
    if (server.startsWith(QLatin1Char('['))) {
        const qsizetype close = server.indexOf(QLatin1Char(']'));
        if (close > 0) {
            a.host = server.mid(1, close - 1);
            hasPort = close + 1 < server.size();
            port = server.mid(close + 1);
            if (port.startsWith(QLatin1Char(':')))
                port.remove(0, 1);
        }
    } else if (server.count(QLatin1Char(':')) == 1) { // more: a bare IPv6 address
        const qsizetype colon = server.indexOf(QLatin1Char(':'));
        a.host = server.left(colon);
        port = server.mid(colon + 1);
        hasPort = true;
    }
    if (!hasPort)
        return a;
    const bool digits = !port.isEmpty() && port.size() <= 5
                        && std::all_of(port.cbegin(), port.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const int p = digits ? port.toInt() : 0;
    if (p < 1 || p > 65535)
        a.refusal = QStringLiteral("数据库服务器“%1”的端口“%2”无效：端口应是 1 到 65535 之间的整数。").arg(server, port);
    else
        a.port = p;
    return a;
}

// The journal mode the connection reads back, lower case ("wal",
// "delete", "memory"); empty when the engine does not answer (`busy` then
// tells whether another connection's lock kept it from answering).
QString sqliteJournalMode(QSqlDatabase &h, const QString &pragma = QStringLiteral("PRAGMA journal_mode"), bool *busy = nullptr)
{
    QSqlQuery q(h);
    QString mode;
    if (q.exec(pragma) && q.next())
        mode = q.value(0).toString().toLower();
    // The change is committed as the statement ends: it may fail there.
    while (q.isActive() && q.next()) {
    }
    const QString code = q.lastError().nativeErrorCode();
    if (busy)
        *busy = code == QLatin1String("5") || code == QLatin1String("6");
    q.finish();
    return q.lastError().type() == QSqlError::NoError ? mode : QString();
}

// A journal mode as the open sentence names it.
QString journalModeWords(const QString &mode)
{
    if (mode == QLatin1String("delete"))
        return QStringLiteral("删除日志");
    if (mode == QLatin1String("truncate"))
        return QStringLiteral("截断日志");
    if (mode == QLatin1String("persist"))
        return QStringLiteral("保留日志");
    if (mode == QLatin1String("off"))
        return QStringLiteral("不用日志");
    if (mode == QLatin1String("memory"))
        return QStringLiteral("内存日志");
    return mode.isEmpty() ? QStringLiteral("未知") : mode;
}

// The log of a file in WAL mode is written into the file by the engine's own
// passive checkpoint, run by the commit that takes it past 1000 pages: it
// copies what no reader of an older snapshot still reads, waits for no reader
// and holds no other program's save. Once every frame is in the file, the
// next save starts the log anew from its beginning, where no reader holds it
// (the engine tries that without waiting and leaves it to a later save when a
// reader does), and cuts the file back to kWalKeptBytes
// (journal_size_limit). So the -wal holds at most what the longest reader
// still reads beyond kWalKeptBytes (or one save larger than that), and a save
// never waits for a reader, however long it reads (a typed print, another
// program's list).
constexpr qint64 kWalKeptBytes = 16 * 1024 * 1024;

void keepSqliteLogBounded(QSqlDatabase &h)
{
    QSqlQuery(h).exec(QStringLiteral("PRAGMA journal_size_limit=%1").arg(kWalKeptBytes));
}

// How long the conversion of a file in rollback mode waits for programs
// that read or write it in that mode, in milliseconds: the login goes on
// without it rather than wait the whole busy timeout.
constexpr int kJournalChangeWaitMs = 2000;

// Keeps the SQLite file in WAL mode, converting a file in rollback mode; no
// statement of the connection may be open (the engine does not change the
// journal mode inside a read transaction). In WAL mode a reader (the typed
// queries' connection, another program on the file) never holds a lock a
// save waits for, and synchronous=NORMAL loses no committed save on a
// power failure. Where the file cannot be in WAL mode (its file system
// gives no shared memory between processes, its folder takes no new
// files), it stays in the mode it has, every commit written through to the
// disk (synchronous=FULL); so does a file in rollback mode that another
// program holds open as the program opens it (converted when it is opened
// next with no other program on it). The sentence that says so is
// returned, empty in WAL mode and for a database in memory.
QString keepSqliteJournal(QSqlDatabase &h)
{
    bool busy = false;
    QString mode;
    {
        QSqlQuery wait(h);
        const int waits = wait.exec(QStringLiteral("PRAGMA busy_timeout")) && wait.next() ? wait.value(0).toInt() : 0;
        wait.finish();
        QSqlQuery(h).exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(std::min(waits, kJournalChangeWaitMs)));
        mode = sqliteJournalMode(h, QStringLiteral("PRAGMA journal_mode=WAL"), &busy);
        QSqlQuery(h).exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(waits));
    }
    if (mode == QLatin1String("wal") || mode.isEmpty()) {
        // The header says WAL from here on: a file system whose shared memory
        // cannot be mapped refuses every read then. The file goes back to a
        // rollback journal on a connection opened anew that holds the file
        // alone from its first read (its WAL index then kept in its own
        // memory, no shared memory needed).
        QSqlQuery read(h);
        const bool reads = read.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && read.next();
        read.finish();
        if (!reads && !busy) {
            h.close();
            if (h.open()) {
                QSqlQuery(h).exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
                sqliteJournalMode(h, QStringLiteral("PRAGMA journal_mode=DELETE"));
                // The lock goes at the next read.
                QSqlQuery(h).exec(QStringLiteral("PRAGMA locking_mode=NORMAL"));
                QSqlQuery probe(h);
                probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            }
        }
    }
    // What the file is in now (read again after a read: a change that did
    // not reach the file leaves the connection in the file's mode then).
    mode = sqliteJournalMode(h);
    const bool wal = mode == QLatin1String("wal");
    QSqlQuery(h).exec(wal ? QStringLiteral("PRAGMA synchronous=NORMAL") : QStringLiteral("PRAGMA synchronous=FULL"));
    if (wal)
        keepSqliteLogBounded(h);
    if (wal || mode == QLatin1String("memory"))
        return QString();
    if (busy)
        return QStringLiteral("数据库文件“%1”正被其他程序以“%2”模式使用，现在不能改用 WAL 日志模式，"
                              "程序以这个模式打开它，每次保存都直接写入磁盘，一个查询读取时其他的保存要等它读完。")
            .arg(QDir::toNativeSeparators(h.databaseName()), journalModeWords(mode));
    return QStringLiteral("数据库文件“%1”不能使用 WAL 日志模式（它所在的文件系统不支持进程间共享内存，或它的文件夹不能写入），"
                          "程序以它现有的“%2”模式打开它，每次保存都直接写入磁盘，一个查询读取时其他的保存要等它读完。")
        .arg(QDir::toNativeSeparators(h.databaseName()), journalModeWords(mode));
}

} // namespace

void SetConnectOptions(QSqlDatabase &h)
{
    if (h.driverName() != QLatin1String("QPSQL"))
        return;
    // The driver names the server, port, database, user and password only
    // where they are set; what it leaves out is given here empty, so libpq
    // never takes it from its environment (PGHOSTADDR, PGOPTIONS, PGUSER,
    // PGPASSWORD) or from a password file. An empty user is refused before
    // this (libpq would take the operating system's).
    QStringList options{QStringLiteral("connect_timeout=%1").arg(ConnectTimeoutSeconds()), QStringLiteral("application_name=tavrin"),
                        QStringLiteral("hostaddr=''"), QStringLiteral("options=''"),
                        // A path below a device, which no file can have.
                        QStringLiteral("passfile=/dev/null/none")};
    options << keepaliveOptions();
    if (h.password().isEmpty())
        options << QStringLiteral("password=''");
    if (h.userName().isEmpty())
        options << QStringLiteral("user=''");
    if (h.databaseName().isEmpty())
        options << QStringLiteral("dbname=''");
    h.setConnectOptions(options.join(QLatin1Char(';')));
}

QString NotAcceptingNowText(const QSqlDatabase &h, const QString &server)
{
    return NotAcceptingNowText(conninfoWithoutPassword(h).toUtf8(), server);
}

QString NotAcceptingNowText(const QByteArray &conninfo, const QString &server)
{
    // libpq's ping says it by the server's code for a login it takes from
    // nobody now (cannot_connect_now), whatever language the server speaks;
    // a server gone since the refusal has gone on stopping.
    PGPing ping = PQPING_OK;
    try {
        ping = db::pq().PQping(conninfo.constData());
    } catch (const std::exception &) {
        return QString();
    }
    if (ping != PQPING_REJECT && ping != PQPING_NO_RESPONSE)
        return QString();
    return notAcceptingNowSentence(server);
}

QString ServerFailureText(const QSqlError &e, const QString &server, const QString &host, qint64 elapsedMs)
{
    return serverFailureText(e, server, host, elapsedMs, ConnectTimeoutSeconds());
}

QString PrepareSession(QSqlDatabase &h, QString *notice)
{
    if (notice)
        notice->clear();
    if (h.driverName() == QLatin1String("QPSQL")) {
        bool noAnswer = false;
        const int seconds = connectSecondsOf(h);
        const QString err = setPostgresSession(db::pgwire::pgHandle(db::Db(h.connectionName())),
                                               std::chrono::steady_clock::now() + std::chrono::seconds(seconds), &noAnswer);
        if (noAnswer)
            return noAnswerSentence(shownServer(h), seconds);
        if (!err.isEmpty())
            return err;
    }
    if (h.driverName() == QLatin1String("QSQLITE")) {
        const QString journal = keepSqliteJournal(h);
        if (notice)
            *notice = journal;
        // A larger page cache and memory-mapped reads keep the big lists quick.
        QSqlQuery(h).exec(QStringLiteral("PRAGMA cache_size=-65536"));
        QSqlQuery(h).exec(QStringLiteral("PRAGMA mmap_size=268435456"));
    }
    return QString();
}

int ConnectTimeoutSeconds()
{
    bool ok = false;
    const int seconds = GetSetting(QStringLiteral("DBConfig"), QStringLiteral("ConnectTimeout")).trimmed().toInt(&ok);
    return ok && seconds > 0 ? seconds : 30;
}

QString PreparePostgresSession(PGconn *conn, std::chrono::steady_clock::time_point deadline, bool *noAnswer)
{
    return setPostgresSession(conn, deadline, noAnswer);
}

QString NoAnswerText(const QString &server, int seconds)
{
    return noAnswerSentence(server, seconds);
}

QString MissingPasswordText(const QString &server, const QString &queryUser)
{
    if (queryUser.isEmpty())
        return QStringLiteral("数据库服务器“%1”要求密码，而设置文件中的密码（[DBConfig] PWD）是空的：请填写数据库用户的密码。").arg(server);
    return QStringLiteral("数据库服务器“%1”要求查询用的数据库用户“%2”（[DBConfig] QueryUID）的密码，"
                          "而设置文件中它的密码（[DBConfig] QueryPWD）是空的：请填写这个用户的密码。")
        .arg(server, queryUser);
}

int LockTimeoutSeconds()
{
    bool ok = false;
    const int seconds = GetSetting(QStringLiteral("DBConfig"), QStringLiteral("LockTimeout")).trimmed().toInt(&ok);
    return ok && seconds >= 0 ? seconds : 10;
}

QString configuredDriver()
{
    QString d = GetSetting(QStringLiteral("DBConfig"), QStringLiteral("Driver")).trimmed();
    return d.isEmpty() ? QStringLiteral("QSQLITE") : d;
}

bool OpenDatabase(const QString &userId, const QString &password, const QString &database,
                  const QString &server, const QString &driver)
{
    DbConnectionString = buildConnectionString(userId, password, database, server);
    db::CloseTypedQueryConnection(kConn);
    QString failure, notice;
    {
        if (QSqlDatabase::contains(kConn)) {
            QSqlDatabase::database(kConn, false).close();
            QSqlDatabase::removeDatabase(kConn);
        }
        const ServerAddress address = parseServer(server);
        if (driver != QLatin1String("QSQLITE") && driver != QLatin1String("QPSQL")) {
            failure = QStringLiteral("不支持的数据库驱动“%1”。").arg(driver);
        } else if (driver == QLatin1String("QPSQL") && address.host.isEmpty()) {
            // libpq would take the server from its environment (PGHOST) or
            // the workstation's own socket: the settings name none.
            failure = QStringLiteral("设置文件中没有数据库服务器（[DBConfig] Svr 是空的），没有连接任何服务器："
                                     "请填写服务器的主机名或地址，需要时加上端口（如 db.example.local:5432）。");
        } else if (driver == QLatin1String("QPSQL") && !address.refusal.isEmpty()) {
            failure = address.refusal;
        } else if (driver == QLatin1String("QPSQL") && database.trimmed().isEmpty()) {
            failure = QStringLiteral("设置文件中没有数据库名（[DBConfig] DBname 是空的），没有连接任何数据库。");
        } else if (driver == QLatin1String("QPSQL") && userId.trimmed().isEmpty()) {
            // libpq would log in as the workstation's own user name.
            failure = QStringLiteral("设置文件中没有数据库用户名（[DBConfig] UID 是空的），没有连接任何服务器："
                                     "请填写登录数据库服务器用的用户名。");
        } else if (!QSqlDatabase::isDriverAvailable(driver)) {
            failure = QStringLiteral("数据库驱动“%1”未安装。").arg(driver);
        } else {
            QSqlDatabase h = QSqlDatabase::addDatabase(driver, kConn);
            if (driver == QLatin1String("QSQLITE")) {
                h.setDatabaseName(database);
                h.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
            } else {
                // The server, its port and the database are the settings'
                // own, never libpq's environment's; the session says on the
                // server which program it is (pg_stat_activity).
                h.setHostName(address.host);
                h.setPort(address.port > 0 ? address.port : kDefaultPort);
                h.setDatabaseName(database);
                h.setUserName(userId);
                h.setPassword(password);
                SetConnectOptions(h);
            }
            g_loginServer = server.trimmed();
            failure = tryOpen(h, server.trimmed(), &notice);
        }
    }
    if (failure.isEmpty()) {
        db::ResetConnectionState(kConn);
        if (!notice.isEmpty())
            ui::MsgBox(notice, ui::vbInformation, QStringLiteral("信息文本"));
        return true;
    }
    ui::MsgBox(QStringLiteral("错误信息：") + failure, ui::vbInformation, QStringLiteral("信息文本"));
    return false;
}

bool LoadSettingsAndConnect()
{
    CompanyName = GetSetting(QStringLiteral("CompanyName"), QStringLiteral("Name"));
    const QString server = GetSetting(QStringLiteral("DBConfig"), QStringLiteral("Svr"));
    const QString user = GetSetting(QStringLiteral("DBConfig"), QStringLiteral("UID"));
    const QString password = GetSetting(QStringLiteral("DBConfig"), QStringLiteral("PWD"));
    const QString database = GetSetting(QStringLiteral("DBConfig"), QStringLiteral("DBname"));
    if (OpenDatabase(user, password, database, server))
        return true;
    ui::MsgBox(QStringLiteral("数据库连接失败!"), ui::vbInformation, QStringLiteral("连接提示"));
    return false;
}

void CloseProgramDatabase()
{
    db::CloseTypedQueryConnection(kConn);
    if (QSqlDatabase::contains(kConn))
        QSqlDatabase::database(kConn, false).close();
}

bool ReopenConnection(QString *serverWords)
{
    if (!QSqlDatabase::contains(kConn))
        return false;
    db::CloseTypedQueryConnection(kConn);
    QSqlDatabase h = QSqlDatabase::database(kConn, false);
    h.close();
    const QString failure = tryOpen(h);
    if (serverWords && h.driverName() == QLatin1String("QPSQL")
        && (failure == notAcceptingNowSentence(shownServer(h)) || failure == noAnswerSentence(shownServer(h), connectSecondsOf(h))))
        *serverWords = failure;
    return failure.isEmpty();
}

} // namespace common

// The SQL driver's login (its PQconnectdb) made by the program while a
// login of its own is under way on this thread (LoginEnd): the same
// connection, made step by step, so that the login's own socket is known at
// each step and its wait ends as the login's time does. Any other
// connection is made as it would be without these. PQfinish forgets a
// login's connection before it is closed. Each goes on to the function of
// the same name after the program's (the client library's, or a library
// loaded before it that stands in front of it).
namespace {

struct NextPq {
    decltype(&::PQconnectdb) connectdb = nullptr;
    decltype(&::PQconnectStart) connectStart = nullptr;
    decltype(&::PQfinish) finish = nullptr;
};

// Once the client library is loaded (into the global scope).
const NextPq &nextPq(const db::LibPq &lib)
{
    static const NextPq next = [&lib] {
        NextPq n;
        const auto after = [](const char *name, auto own, auto fallback) {
            void *f = ::dlsym(RTLD_NEXT, name);
            return f && f != reinterpret_cast<void *>(own) ? reinterpret_cast<decltype(fallback)>(f) : fallback;
        };
        n.connectdb = after("PQconnectdb", &::PQconnectdb, lib.PQconnectdb);
        n.finish = after("PQfinish", &::PQfinish, lib.PQfinish);
        void *start = ::dlsym(RTLD_DEFAULT, "PQconnectStart");
        n.connectStart = start ? reinterpret_cast<decltype(&::PQconnectStart)>(start) : lib.PQconnectStart;
        return n;
    }();
    return next;
}

} // namespace

extern "C" {

PGconn *PQconnectdb(const char *conninfo)
{
    const db::LibPq *lib = nullptr;
    try {
        lib = &db::pq();
    } catch (const std::exception &) {
        return nullptr;
    }
    const NextPq &next = nextPq(*lib);
    common::LoginEnd *login = common::LoginEnd::onThisThread();
    if (!login)
        return next.connectdb(conninfo);
    PGconn *conn = next.connectStart(conninfo);
    if (!conn || lib->PQstatus(conn) == CONNECTION_BAD)
        return conn;
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    while (polling != PGRES_POLLING_OK && polling != PGRES_POLLING_FAILED) {
        if (login->ending()) {
            // Given up: the driver takes a connection that is not there
            // (nullptr reads as a bad one) as a failed login.
            next.finish(conn);
            login->noteEnded();
            return nullptr;
        }
        pollfd p{lib->PQsocket(conn), short(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&p, 1, 20);
        if (ready < 0 && errno != EINTR) {
            next.finish(conn);
            return nullptr;
        }
        if (ready > 0)
            polling = lib->PQconnectPoll(conn);
    }
    if (polling == PGRES_POLLING_OK)
        login->own(*lib, conn);
    return conn;
}

void PQfinish(PGconn *conn)
{
    if (common::LoginEnd *login = common::LoginEnd::onThisThread())
        login->release(conn);
    try {
        nextPq(db::pq()).finish(conn);
    } catch (const std::exception &) {
    }
}

} // extern "C"

// The one database connection of the program and the values that come from
// the program settings.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <chrono>

struct pg_conn;

// The connection string of the last OpenDatabase call. It holds the password:
// never log it, never show it.
extern QString DbConnectionString;
// The company name from the settings.
extern QString CompanyName;

namespace common {

// Section "DBConfig", key "Driver": "QSQLITE" (default) or "QPSQL".
QString configuredDriver();

// Section "DBConfig", key "LockTimeout": on PostgreSQL, how many seconds a
// statement waits for a lock another workstation holds before it fails with
// db::LockWaitText() (default 10; 0 waits without end).
int LockTimeoutSeconds();

// Section "DBConfig", key "ConnectTimeout": how many seconds a PostgreSQL
// server has to answer a new connection of the program's (default 30; a
// value that is no whole number above 0 gives the default).
int ConnectTimeoutSeconds();

// Every session of the program (the shared connection and the typed-query
// runner's) is opened with SetConnectOptions and prepared with PrepareSession:
// these two are the one place its connect options and settings are made.
//
// The connect options of a PostgreSQL connection whose server, port,
// database, user and password are set on `h` (call it again after changing
// them): those come from the settings alone, never from libpq's environment
// or password file (what the settings leave empty is given empty); the
// time the server has to answer; the program's name on the server; TCP
// keepalives, so that a server gone silent is given up within about a
// minute (every other connection the program makes to the server has
// them too). libpq's SSL and GSS variables (PGSSLMODE, PGSSLROOTCERT, …)
// still apply. Nothing on SQLite.
void SetConnectOptions(QSqlDatabase &h);

// The settings every session of the program works under, for a connection
// just opened (the shared one, the typed-query runner's, or another one a
// test opens): on PostgreSQL the lock time-out, an end to a session idle
// inside a transaction and the server's keepalives (a workstation gone
// silent mid-save has its session ended and its locks released within
// about a minute), the workstation's time zone, memory for sorting, no JIT;
// on SQLite the journal and cache: the file is kept in WAL mode (a file in
// rollback mode is converted; call it with no statement of `h` open), read
// back, with synchronous=NORMAL; a file that cannot be in WAL mode (no
// shared memory, a folder that takes no new files, or, for now, another
// program holding it open in rollback mode: waited for 2 s) stays in the
// mode it has, with synchronous=FULL, and `notice` (when given) takes the
// one sentence that says so (empty otherwise). Returns the server's
// refusal, empty when set; on PostgreSQL the server has the connection's
// time-out to answer (NoAnswerText when it does not; the connection is then
// to be closed).
QString PrepareSession(QSqlDatabase &h, QString *notice = nullptr);
// The same for a PostgreSQL session opened through the client library alone
// (the typed-query runner's): the server has until `deadline` (the end of
// the login's time) to answer, else `noAnswer` is set and the connection is
// to be given up.
QString PreparePostgresSession(pg_conn *conn, std::chrono::steady_clock::time_point deadline, bool *noAnswer);

// The words for a PostgreSQL server (`server` as the settings name it) that
// did not answer a login, or the statements after it, within `seconds`.
// Every login of the program (its own, a reconnect, the typed queries')
// ends so at its time-out, counted from its start, whatever the server does.
QString NoAnswerText(const QString &server, int seconds);

// The words for a server that asks a password where the settings give
// none: the program's own user's ([DBConfig] PWD), or, given `queryUser`,
// the typed queries' ([DBConfig] QueryUID, QueryPWD).
QString MissingPasswordText(const QString &server, const QString &queryUser);

// The words for a PostgreSQL server that did not take a connection (as the
// program's own connection says them): nothing listening at `server`
// (host[:port] as the settings name it), the host `host` unknown, no answer
// in time (the attempt took `elapsedMs`), a service of libpq's environment
// no file defines, in the program's words; a refusal by the server itself
// with the server's own reason.
QString ServerFailureText(const QSqlError &e, const QString &server, const QString &host, qint64 elapsedMs);

// Where the PostgreSQL server `h` names refused its login because it takes
// none now (it is starting, stopping or in recovery): the words for it, the
// server named as `server`; empty where it does take logins.
QString NotAcceptingNowText(const QSqlDatabase &h, const QString &server);
// The same for the server libpq's connection string `conninfo` names.
QString NotAcceptingNowText(const QByteArray &conninfo, const QString &server);

// Opens a new shared connection (DbConnection) in place of the previous one.
// For SQLite `database` is the database file, which must exist; for
// PostgreSQL `server` is host[:port] (port 5432 when none is given) and
// `database` the database's name: an empty server, name or user is refused,
// never taken from libpq's environment (PGHOST, PGPORT, PGDATABASE, PGUSER;
// SetConnectOptions), and the
// session shows on the server as application_name "tavrin". Shows
// "错误信息：…" and returns false on failure: the reason in the program's
// words (a server where nothing listens, an unknown host, no answer in
// time), or the server's own reason for refusing the login. An SQLite file
// that cannot be kept in WAL mode is opened in the mode it has, after the
// sentence that says so (PrepareSession) in an information box.
bool OpenDatabase(const QString &userId, const QString &password, const QString &database,
                  const QString &server, const QString &driver = configuredDriver());

// Reads the settings anew and opens the connection; shows "数据库连接失败!"
// when it fails.
bool LoadSettingsAndConnect();

// Connection reopen: closes the shared connection and opens it again with the
// same parameters (the time-out stays). False when the open fails.
// `serverWords`, when given, takes the words for a server that takes no
// login now (it is starting, stopping or in recovery) or did not answer
// within the time-out (NoAnswerText), where that is what kept the
// connection from opening.
bool ReopenConnection(QString *serverWords = nullptr);

// Closes the program's database as the program quits: the typed-query
// runners' connections first (on SQLite the worker ended and waited for),
// then the program's own, whose close is then the last on an SQLite file:
// the engine writes the log into the file and removes its -wal, so the file
// alone holds every save.
void CloseProgramDatabase();

} // namespace common

// The record of typed statements given up on PostgreSQL, shared by the
// copies of the program a user runs on one workstation: a text is held only
// while a session the record names is seen still running its statement, as
// every role can tell it (the server's start, the session's pid and start,
// the lock its statement's transaction holds); an id that another session,
// another start of the server or a process of the server's own took holds
// nothing; and copies that wait for the record or for a given-up session
// are never told a time-out for a text that did not run that long.
#include "common/connection.h"
#include "common/db.h"
#include "common/settings.h"
#include "common/typedquery.h"
#include "common/typedquery/parts.h"
#include "platform/paths.h"
#include "testdb.h"
#include "typed_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <ostream>
#include <future>
#include <thread>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString Held = QStringLiteral("上一个查询仍在数据库服务器上运行");
// A text held back while another program keeps the record locked.
const QString RecordBusy = QStringLiteral("查询记录 typed-queries.json 被本机另一个程序占用，请稍后再试");

// A text the server runs in a moment, and one that runs on past a cancel
// for a time that grows with `n` as its square.
const QString Quick = QStringLiteral("SELECT v FROM 记录表");
QString slow(qint64 n)
{
    return QStringLiteral("SELECT CAST(length(translate(repeat('a', %1), repeat('b', %1) || 'a', 'x')) AS TEXT) AS v").arg(n);
}

// One entry of the record as a copy writes it.
struct Entry {
    int pid = 0;
    qint64 start = 0, serverStart = 0;
    int mark = 0;
};

class TypedRecordTest : public ::testing::Test {
protected:
    QTemporaryDir programDir;
    testsupport::TestDatabase tdb;
    db::Db d = db::main();
    db::Db second = tdb.openSecond();
    bool pg = testsupport::usingPostgres();
    const QString role = QStringLiteral("tavrin_record_%1").arg(QCoreApplication::applicationPid());
    // The settings of a copy logged in as the program's role, and as the
    // query role, with a time limit far above what a loaded machine takes
    // (a test of the limit sets its own).
    QList<QPair<QString, QString>> owner{{QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("600")},
                                         {QStringLiteral("DBConfig/QueryUID"), QString()},
                                         {QStringLiteral("DBConfig/QueryPWD"), QString()}};
    QList<QPair<QString, QString>> queryRole;

    void SetUp() override
    {
        // The record of this program alone.
        qputenv("TAVRIN_DATA_DIR", programDir.path().toLocal8Bit());
        if (!pg)
            return;
        d.batch({QStringLiteral("CREATE TABLE 记录表 (v VARCHAR(20))"), QStringLiteral("INSERT INTO 记录表 VALUES ('甲')"),
                 QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'x'").arg(role), QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(role),
                 QStringLiteral("GRANT SELECT ON 记录表 TO %1").arg(role)});
        queryRole = {owner.first(), {QStringLiteral("DBConfig/QueryUID"), role}, {QStringLiteral("DBConfig/QueryPWD"), QStringLiteral("x")}};
    }
    void TearDown() override
    {
        if (pg) {
            tdb.writeSettings({});
            db::CloseTypedQueryConnection(d.connectionName());
            second.scalar(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE usename = ?"), {role});
            for (QElapsedTimer waited; !waited.isValid() || waited.elapsed() < 60000; QThread::msleep(50)) {
                if (!waited.isValid())
                    waited.start();
                if (second.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE usename = ?"), {role}).toLongLong() == 0)
                    break;
            }
            d.batch({QStringLiteral("DROP OWNED BY %1").arg(role), QStringLiteral("DROP ROLE %1").arg(role)});
        }
        qunsetenv("TAVRIN_DATA_DIR");
    }

    // What names this database in the record.
    QString server() const
    {
        const QSqlDatabase h = QSqlDatabase::database(d.connectionName(), false);
        return QStringLiteral("%1:%2/%3").arg(h.hostName()).arg(h.port()).arg(h.databaseName());
    }
    static QString recordFile() { return platform::programFile(QStringLiteral("typed-queries.json")); }
    // Writes the record as a copy gone from the workstation left it, each
    // entry given up.
    void writeRecord(const QString &where, const QList<Entry> &entries, bool withServerStart = true) const
    {
        QJsonArray all;
        for (const Entry &e : entries) {
            QJsonObject o{{QStringLiteral("server"), where},   {QStringLiteral("pid"), e.pid},           {QStringLiteral("start"), double(e.start)},
                          {QStringLiteral("program"), 1},      {QStringLiteral("programStart"), 0},      {QStringLiteral("since"), 0},
                          {QStringLiteral("givenUp"), true}};
            if (withServerStart) {
                o.insert(QStringLiteral("serverStart"), double(e.serverStart));
                o.insert(QStringLiteral("mark"), e.mark);
            }
            all.append(o);
        }
        QFile f(recordFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(all).toJson());
    }
    // The pids the record holds for `where`.
    static QList<int> recordedPids(const QString &where)
    {
        QFile f(recordFile());
        QList<int> out;
        if (f.open(QIODevice::ReadOnly))
            for (const QJsonValue &v : QJsonDocument::fromJson(f.readAll()).array())
                if (v.toObject().value(QStringLiteral("server")).toString() == where)
                    out << v.toObject().value(QStringLiteral("pid")).toInt();
        return out;
    }
    // The record's numbers for a server's start and a session's.
    static qint64 serverStartOf(const db::Db &on)
    {
        return on.scalar(QStringLiteral("SELECT CAST(date_part('epoch', pg_postmaster_start_time()) * 1000000 AS bigint)")).toLongLong();
    }
    qint64 startOf(int pid) const
    {
        return second.scalar(QStringLiteral("SELECT CAST(date_part('epoch', backend_start) * 1000000 AS bigint) FROM pg_stat_activity WHERE pid = ?"), {pid})
            .toLongLong();
    }
    // A text run by the runner: empty when it ran, else what the runner said.
    static QString run(const db::Db &on, const QString &sql)
    {
        try {
            db::RunTypedQuery(on, sql, {}, [](const db::Row &) {});
        } catch (const db::TypedQueryRefused &r) {
            return r.message();
        } catch (const std::exception &e) {
            return QStringLiteral("error: ") + QString::fromUtf8(e.what());
        }
        return QString();
    }
};

// A session that runs a statement of an hour in a transaction holding the
// lock of `mark`, as `user` (psql, ended by the test).
class Sleeper {
public:
    Sleeper(const db::Db &watcher, const QString &user, const QString &database, int mark) : m_watcher(watcher)
    {
        // The server's own client, beside its other programs.
        const QString psql = watcher.scalar(QStringLiteral("SELECT setting FROM pg_config WHERE name = 'BINDIR'")).toString() + QStringLiteral("/psql");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        m_name = QStringLiteral("tavrin_record_sleeper_%1_%2").arg(QCoreApplication::applicationPid()).arg(mark);
        env.insert(QStringLiteral("PGAPPNAME"), m_name);
        env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("x"));
        m_psql.setProcessEnvironment(env);
        m_psql.start(psql,
                     {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), qEnvironmentVariable("TAVRIN_TEST_PG_HOST", QStringLiteral("127.0.0.1")), QStringLiteral("-p"),
                      qEnvironmentVariable("TAVRIN_TEST_PG_PORT", QStringLiteral("5432")), QStringLiteral("-U"), user, QStringLiteral("-d"), database, QStringLiteral("-c"),
                      QStringLiteral("BEGIN"), QStringLiteral("-c"),
                      QStringLiteral("SELECT pg_try_advisory_xact_lock(%1, %2)").arg(db::typed::GivenUpMarkClass).arg(mark), QStringLiteral("-c"),
                      QStringLiteral("SELECT pg_sleep(3600)")});
        // A bound against a hang, not a speed figure.
        for (QElapsedTimer waited; pid == 0 && (!waited.isValid() || waited.elapsed() < 30000); QThread::msleep(20)) {
            if (!waited.isValid())
                waited.start();
            pid = int(watcher.scalar(QStringLiteral("SELECT COALESCE(MAX(pid), 0) FROM pg_stat_activity WHERE application_name = ?"
                                                    " AND state = 'active' AND query LIKE 'SELECT pg_sleep%'"),
                                     {m_name})
                          .toLongLong());
        }
    }
    ~Sleeper()
    {
        m_watcher.scalar(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE application_name = ?"), {m_name});
        m_psql.waitForFinished(30000);
    }
    int pid = 0;

private:
    db::Db m_watcher;
    QString m_name;
    QProcess m_psql;
};

// Entries written by hand, each naming a live process of the server, read
// by the program's role and by the query role: a text is held only for a
// session the reader tells is the one recorded (by its start where the
// reader sees it, else by the lock of the mark) and that still runs; every
// other entry goes from the record and the text runs.
TEST_F(TypedRecordTest, AnEntryHoldsATextOnlyForTheSessionItNames)
{
    if (!pg)
        GTEST_SKIP() << "the record is PostgreSQL's";
    const int idle = int(second.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong());
    const int checkpointer =
        int(second.scalar(QStringLiteral("SELECT COALESCE(MAX(pid), 0) FROM pg_stat_activity WHERE backend_type = 'checkpointer'")).toLongLong());
    ASSERT_NE(checkpointer, 0);
    const Sleeper ownerRuns(second, qEnvironmentVariable("TAVRIN_TEST_PG_USER", QStringLiteral("postgres")), tdb.database(), 101);
    const Sleeper queryRoleRuns(second, role, tdb.database(), 202);
    ASSERT_NE(ownerRuns.pid, 0);
    ASSERT_NE(queryRoleRuns.pid, 0);
    const qint64 now = serverStartOf(second);
    struct Case {
        const char *what;
        Entry entry;
        bool oldRecord; // written without the server's start and the mark
        bool heldForOwner, heldForQueryRole;
    };
    const QList<Case> cases{
        {"the owner's idle session", {idle, startOf(idle), now, 0}, false, false, false},
        {"the owner's idle session, its start not known", {idle, 0, now, 0}, false, false, false},
        {"the owner's idle session, the mark of another's lock", {idle, startOf(idle), now, 101}, false, false, false},
        {"the checkpointer", {checkpointer, startOf(checkpointer), now, 0}, false, false, false},
        {"the checkpointer, its start not known", {checkpointer, 0, now, 0}, false, false, false},
        {"a running session of the owner", {ownerRuns.pid, startOf(ownerRuns.pid), now, 101}, false, true, true},
        {"a running session of the owner, of another start of the server", {ownerRuns.pid, startOf(ownerRuns.pid), now - 1, 101}, false, false, false},
        {"a running session of the owner, another lock's mark", {ownerRuns.pid, startOf(ownerRuns.pid), now, 303}, false, true, false},
        {"a running session of the owner, in an old record", {ownerRuns.pid, startOf(ownerRuns.pid), 0, 0}, true, true, false},
        {"a running session of the owner, another start of its own", {ownerRuns.pid, startOf(ownerRuns.pid) + 1, now, 0}, false, false, false},
        {"a running session of the query role", {queryRoleRuns.pid, startOf(queryRoleRuns.pid), now, 202}, false, true, true},
        {"a running session of the query role, no mark", {queryRoleRuns.pid, startOf(queryRoleRuns.pid), now, 0}, false, true, true},
        {"a running session of the query role, in an old record", {queryRoleRuns.pid, startOf(queryRoleRuns.pid), 0, 0}, true, true, true},
        {"a running session of the query role, of another start of the server", {queryRoleRuns.pid, startOf(queryRoleRuns.pid), now + 1, 202}, false, false,
         false},
    };
    const QString where = server();
    for (const Case &c : cases) {
        for (const bool asQueryRole : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, read as %2").arg(QLatin1String(c.what), asQueryRole ? QStringLiteral("the query role") : QStringLiteral("the owner")).toStdString());
            tdb.writeSettings(asQueryRole ? queryRole : owner);
            writeRecord(where, {c.entry}, !c.oldRecord);
            const bool held = asQueryRole ? c.heldForQueryRole : c.heldForOwner;
            const QString said = run(d, Quick);
            if (held)
                EXPECT_TRUE(said.startsWith(Held)) << "said: " << said.toStdString();
            else
                EXPECT_EQ(said, QString());
            // What holds stays recorded; the rest went.
            EXPECT_EQ(recordedPids(where), held ? QList<int>{c.entry.pid} : QList<int>{});
        }
    }
    // Both at once: the one that holds holds, and stays with the other gone.
    tdb.writeSettings(queryRole);
    writeRecord(where, {{checkpointer, startOf(checkpointer), now, 0}, {ownerRuns.pid, startOf(ownerRuns.pid), now, 101}});
    EXPECT_TRUE(run(d, Quick).startsWith(Held));
    EXPECT_EQ(recordedPids(where), QList<int>{ownerRuns.pid});
}

// Sixteen copies of one user, of both roles: three give up texts that run
// on past their limit, the others print a text the server runs in a
// moment, with a limit no such text comes near, until the three are done.
// The copies queue for the record and wait for the given-up sessions: a
// time-out is said only for a text that ran past its limit (the slow ones,
// each of them sized to run past it), never for one that waited; every
// other answer is that the text ran or was held.
TEST_F(TypedRecordTest, CopiesThatWaitAreToldATimeOutOnlyForATextThatRanPastIt)
{
    if (!pg)
        GTEST_SKIP() << "the record is PostgreSQL's";
    // A call of about 8 s on this machine, from one of a known size.
    qint64 size = 4000;
    {
        QElapsedTimer took;
        took.start();
        second.scalar(slow(size));
        size = qint64(double(size) * std::sqrt(8000.0 / double(std::max<qint64>(took.elapsed(), 1))));
    }
    // How many texts each slow copy gives up, and for how long at least
    // (longer runs by hand).
    const int rounds = 2;
    const qint64 seconds = qEnvironmentVariableIntValue("TAVRIN_TEST_COPIES_SECONDS");
    auto settingsFor = [&](const QString &name, bool asQueryRole, int limit) {
        const QString path = programDir.filePath(name + QStringLiteral(".ini"));
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(tdb.settingsFile(), path));
        QSettings s(path, QSettings::IniFormat);
        for (const auto &kv : asQueryRole ? queryRole : owner)
            s.setValue(kv.first, kv.second);
        s.setValue(QStringLiteral("DBConfig/QueryTimeout"), QString::number(limit));
        s.sync();
        return path;
    };
    const QString stop = programDir.filePath(QStringLiteral("stop"));
    enum Said { Ran, HeldBack, TimedOut, Other };
    // A time-out said for a slow text is its own limit's.
    static const QRegularExpression timedOut(QStringLiteral("^运行超过 (\\d+) 秒仍未完成，已停止$"));
    auto classify = [](const QString &said, bool slowCopy) {
        if (said.isEmpty())
            return Ran;
        if (said.startsWith(Held))
            return HeldBack;
        const QRegularExpressionMatch m = timedOut.match(said);
        return m.hasMatch() && (!slowCopy || m.captured(1) == QLatin1String("1")) ? TimedOut : Other;
    };
    db::CloseTypedQueryConnection(d.connectionName());
    struct Copy {
        pid_t pid;
        bool slow;
        QString out;
    };
    QList<Copy> copies;
    for (int i = 0; i < 16; ++i) {
        const bool slowCopy = i < 3;
        const QString settings = settingsFor(QStringLiteral("copy-%1").arg(i), i % 2 == 1, slowCopy ? 1 : 600);
        const QString out = programDir.filePath(QStringLiteral("copy-%1.txt").arg(i));
        const pid_t child = ::fork();
        if (child == 0) {
            common::setSettingsFilePath(settings);
            // A copy that gives texts up has a connection of its own, as a
            // program has: the runner asks its source to end a session it
            // gave up (the others send nothing on theirs).
            const QSqlDatabase program = QSqlDatabase::database(d.connectionName(), false);
            QSqlDatabase h = QSqlDatabase::addDatabase(program.driverName(), QStringLiteral("copy"));
            h.setHostName(program.hostName());
            h.setPort(program.port());
            h.setUserName(program.userName());
            h.setPassword(program.password());
            h.setDatabaseName(program.databaseName());
            if (slowCopy && (!h.open() || !common::PrepareSession(h).isEmpty()))
                ::_exit(3);
            const db::Db mine = slowCopy ? db::Db(QStringLiteral("copy")) : d;
            int counts[4] = {0, 0, 0, 0};
            QStringList others;
            QElapsedTimer running;
            running.start();
            for (;;) {
                const QString said = run(mine, slowCopy ? slow(size) : Quick);
                const Said kind = classify(said, slowCopy);
                ++counts[kind];
                if (kind == Other)
                    others << said;
                if (slowCopy ? counts[TimedOut] >= rounds && running.elapsed() >= seconds * 1000 : QFile::exists(stop))
                    break;
                if (kind == HeldBack)
                    QThread::msleep(20);
            }
            {
                QFile f(out);
                if (f.open(QIODevice::WriteOnly))
                    f.write(QStringLiteral("%1 %2 %3 %4\n%5").arg(counts[0]).arg(counts[1]).arg(counts[2]).arg(counts[3]).arg(others.join(QLatin1Char('\n'))).toUtf8());
            }
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        copies << Copy{child, slowCopy, out};
    }
    for (const Copy &c : copies)
        if (c.slow)
            ::waitpid(c.pid, nullptr, 0);
    QFile(stop).open(QIODevice::WriteOnly);
    for (const Copy &c : copies)
        if (!c.slow)
            ::waitpid(c.pid, nullptr, 0);
    int slowCounts[4] = {0, 0, 0, 0}, quickCounts[4] = {0, 0, 0, 0};
    for (const Copy &c : copies) {
        QFile f(c.out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "a copy said nothing";
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        const QStringList counts = lines.first().split(QLatin1Char(' '));
        ASSERT_EQ(counts.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();
        for (int k = 0; k < 4; ++k)
            (c.slow ? slowCounts : quickCounts)[k] += counts[k].toInt();
        EXPECT_EQ(counts[Other].toInt(), 0) << lines.mid(1).join(QLatin1Char('\n')).toStdString();
    }
    std::cout << "slow copies: " << slowCounts[TimedOut] << " timed out, " << slowCounts[HeldBack] << " held; quick copies: " << quickCounts[Ran]
              << " ran, " << quickCounts[HeldBack] << " held, " << quickCounts[TimedOut] << " timed out" << std::endl;
    EXPECT_EQ(quickCounts[TimedOut], 0);
    EXPECT_GE(slowCounts[TimedOut], 3 * rounds);
    EXPECT_EQ(slowCounts[Ran], 0);
    // The state the count is about: texts of the quick copies held by a
    // given-up session, and others run.
    EXPECT_GT(quickCounts[HeldBack], 0);
    EXPECT_GT(quickCounts[Ran], 0);
}

// A server of the test's own, stopped and started again by the test.
class OwnServer {
public:
    explicit OwnServer(const QString &binaries) : m_bin(binaries)
    {
        if (::getuid() == 0) {
            if (const passwd *pw = ::getpwnam("postgres")) {
                m_asPostgres = true;
                (void)!::chown(QFile::encodeName(m_dir.path()).constData(), pw->pw_uid, pw->pw_gid);
            }
        }
        // A port no one listens on.
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        if (s >= 0)
            ::close(s);
        ok = port != 0
            && tool(QStringLiteral("initdb"), {QStringLiteral("-D"), data(), QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-A"),
                                               QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                                               QStringLiteral("-N")})
            && start();
    }
    ~OwnServer()
    {
        if (ok)
            tool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data(), QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
    }
    bool start()
    {
        return tool(QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), data(), QStringLiteral("-l"), m_dir.filePath(QStringLiteral("log")), QStringLiteral("-w"), QStringLiteral("-o"),
                     QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off").arg(port).arg(m_dir.path()), QStringLiteral("start")});
    }
    // Stopped as a container is, its sessions with it.
    bool stop()
    {
        return tool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data(), QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
    }
    int port = 0;
    bool ok = false;

private:
    QString data() const { return m_dir.filePath(QStringLiteral("data")); }
    bool tool(const QString &name, QStringList args) const
    {
        QString program = m_bin + QLatin1Char('/') + name;
        if (m_asPostgres) {
            args.prepend(program);
            args = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + args;
            program = QStringLiteral("runuser");
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(program, args);
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QString m_bin;
    QTemporaryDir m_dir;
    bool m_asPostgres = false;
};

// A call given up as the query role runs on; the server is stopped and
// started again (numbering its processes anew: the recorded id now the
// checkpointer's, as in a container that numbers them from the same start
// each time). The next text runs, and the record no longer holds the call.
TEST_F(TypedRecordTest, AServerStartedAgainHoldsNoTextForACallGivenUpBefore)
{
    if (!pg)
        GTEST_SKIP() << "the record is PostgreSQL's";
    const QString binaries = second.scalar(QStringLiteral("SELECT setting FROM pg_config WHERE name = 'BINDIR'")).toString();
    OwnServer own(binaries);
    ASSERT_TRUE(own.ok) << "the test's own server did not start";
    const QString name = QStringLiteral("restarted");
    auto open = [&] {
        QSqlDatabase h = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false) : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        h.close();
        h.setHostName(QStringLiteral("127.0.0.1"));
        h.setPort(own.port);
        h.setUserName(QStringLiteral("postgres"));
        h.setDatabaseName(QStringLiteral("postgres"));
        return h.open() && common::PrepareSession(h).isEmpty();
    };
    const auto closed = qScopeGuard([&] {
        db::CloseTypedQueryConnection(name);
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    });
    ASSERT_TRUE(open());
    const db::Db restarted(name);
    restarted.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'x'").arg(role));
    tdb.writeSettings(queryRole);
    const QString where = QStringLiteral("127.0.0.1:%1/postgres").arg(own.port);
    const QString now = QStringLiteral("SELECT 'x' AS v");
    // A call of about 6 s on this machine, from one of a known size.
    qint64 size = 4000;
    {
        QElapsedTimer took;
        took.start();
        restarted.scalar(slow(size));
        size = qint64(double(size) * std::sqrt(6000.0 / double(std::max<qint64>(took.elapsed(), 1))));
    }
    // Given up, and seen holding the next text (else made again longer).
    bool holds = false;
    for (int round = 0; round < 4 && !holds; ++round, size = size * 3 / 2) {
        tdb.writeSettings({{QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("1")}});
        ASSERT_EQ(run(restarted, slow(size)), QStringLiteral("运行超过 1 秒仍未完成，已停止"));
        tdb.writeSettings(queryRole);
        holds = run(restarted, now).startsWith(Held);
    }
    ASSERT_TRUE(holds) << "the call given up never ran on";
    ASSERT_EQ(recordedPids(where).size(), 1);

    db::CloseTypedQueryConnection(name);
    ASSERT_TRUE(own.stop());
    ASSERT_TRUE(own.start());
    ASSERT_TRUE(open());
    const qint64 checkpointer =
        restarted.scalar(QStringLiteral("SELECT COALESCE(MAX(pid), 0) FROM pg_stat_activity WHERE backend_type = 'checkpointer'")).toLongLong();
    ASSERT_NE(checkpointer, 0);
    {
        QFile f(recordFile());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QJsonArray all = QJsonDocument::fromJson(f.readAll()).array();
        for (QJsonValueRef v : all) {
            QJsonObject o = v.toObject();
            if (o.value(QStringLiteral("server")).toString() == where)
                o.insert(QStringLiteral("pid"), double(checkpointer));
            v = o;
        }
        f.resize(0);
        f.seek(0);
        f.write(QJsonDocument(all).toJson());
    }
    ASSERT_EQ(recordedPids(where), QList<int>{int(checkpointer)});
    EXPECT_EQ(run(restarted, now), QString());
    EXPECT_EQ(recordedPids(where), QList<int>{});
    // And as the program's role.
    tdb.writeSettings(owner);
    EXPECT_EQ(run(restarted, now), QString());
}

// Another program of the user that takes the record's lock and keeps it
// (stopped, or stuck) until the test lets it go: a process of its own, as
// the system's lock on a file is told apart by who opened it. Once `take()`
// returned, the lock is held; it goes with `release()` or after five
// minutes at the latest (a bound against a hang of the test).
class RecordHolder {
public:
    explicit RecordHolder(const QString &file)
    {
        const QByteArray path = QFile::encodeName(file);
        if (::pipe(m_control) != 0 || ::pipe(m_told) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(m_control[1]);
            ::close(m_told[0]);
            char c = 0;
            if (::read(m_control[0], &c, 1) != 1)
                ::_exit(0);
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(2);
            (void)!::write(m_told[1], "h", 1);
            pollfd p{m_control[0], POLLIN, 0};
            ::poll(&p, 1, 300000);
            ::_exit(0);
        }
        ::close(m_control[0]);
        ::close(m_told[1]);
    }
    ~RecordHolder() { release(); }
    // True once the other program holds the lock.
    bool take()
    {
        if (m_child <= 0 || ::write(m_control[1], "t", 1) != 1)
            return false;
        pollfd p{m_told[0], POLLIN, 0};
        char c = 0;
        return ::poll(&p, 1, 60000) == 1 && ::read(m_told[0], &c, 1) == 1 && c == 'h';
    }
    void release()
    {
        if (m_child <= 0)
            return;
        ::close(m_control[1]);
        ::close(m_told[0]);
        ::waitpid(m_child, nullptr, 0);
        m_child = 0;
    }

private:
    int m_control[2] = {-1, -1}, m_told[2] = {-1, -1};
    pid_t m_child = -1;
};

// The raw record, as the file holds it.
QByteArray recordText()
{
    QFile f(platform::programFile(QStringLiteral("typed-queries.json")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Another program holds the record's lock and does not let it go: every
// way a typed text runs (a print's head and list query, a collection, the
// runner itself), as the program's role and as the query role, ends with
// the words that it did not run and why, nothing written to the record; let go, the next text runs and leaves the record empty.
TEST_F(TypedRecordTest, ARecordAnotherProgramKeepsLockedHoldsTheTextBackInWords)
{
    if (!pg)
        GTEST_SKIP() << "the record is PostgreSQL's";
    const QList<QPair<QString, QString>> roles[] = {owner, queryRole};
    const QString where = server();
    // A given-up entry of a copy gone, which holds nothing: the record as
    // another copy left it, kept as it is while the lock is held.
    writeRecord(where, {{1, 1, serverStartOf(second), 0}});
    const QByteArray before = recordText();
    for (const auto &settings : roles) {
        SCOPED_TRACE(settings[1].second.isEmpty() ? "the program's role" : "the query role");
        tdb.writeSettings(settings);
        RecordHolder other(recordFile());
        ASSERT_TRUE(other.take()) << "the other program did not take the lock";
        struct Way {
            const char *what;
            std::function<QString()> run;
            QString said;
        };
        const QString printed = QStringLiteral("打印格式“样式”的查询不能执行：") + RecordBusy;
        const QList<Way> ways{
            {"the runner", [&] { return run(d, Quick); }, RecordBusy},
            {"a print's head", [&] { return testsupport::printTypedHead(d, Quick); }, printed},
            {"a print's list", [&] { return testsupport::printTypedList(d, Quick); }, printed},
            {"a collection", [&] { return testsupport::collectTyped(d, Quick); },
             QStringLiteral("原始数据 Y-000001 的查询不能执行：") + RecordBusy + QStringLiteral("。")},
        };
        for (const Way &w : ways) {
            SCOPED_TRACE(w.what);
            EXPECT_EQ(w.run(), w.said);
            EXPECT_EQ(recordText(), before);
        }
        other.release();
        EXPECT_EQ(run(d, Quick), QString());
        EXPECT_EQ(recordedPids(where), QList<int>{});
        writeRecord(where, {{1, 1, serverStartOf(second), 0}});
    }
}

// The lock taken by another program while a text runs, kept past its end:
// the text still ends with its rows, its entry left in the record; the
// first text after the lock is let go writes what this copy could not (the
// entry goes) and runs.
TEST_F(TypedRecordTest, ATextThatEndsWhileTheRecordIsLockedEndsAndItsEntryGoesLater)
{
    if (!pg)
        GTEST_SKIP() << "the record is PostgreSQL's";
    // The text waits on the table as long as the test keeps it.
    tdb.writeSettings(owner);
    tdb.writeSettings({{QStringLiteral("DBConfig/LockTimeout"), QStringLiteral("600")}});
    const QString where = server();
    RecordHolder other(recordFile());
    // A session of the test's keeps the text's table locked until the
    // other program holds the record: the text is then sent (recorded),
    // waiting on the table, and ends once the table is let go.
    const QSqlDatabase program = QSqlDatabase::database(d.connectionName(), false);
    std::promise<void> tableLocked;
    std::future<void> locked = tableLocked.get_future();
    std::atomic<bool> seenWaiting{false}, taken{false};
    std::thread keeper([&, host = program.hostName(), port = program.port(), user = program.userName(), database = program.databaseName()] {
        const QString name = QStringLiteral("record_keeper");
        {
            QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            h.setHostName(host);
            h.setPort(port);
            h.setUserName(user);
            h.setDatabaseName(database);
            if (h.open()) {
                QSqlQuery q(h);
                q.exec(QStringLiteral("BEGIN"));
                q.exec(QStringLiteral("LOCK TABLE 记录表 IN ACCESS EXCLUSIVE MODE"));
                tableLocked.set_value();
                // A bound against a hang, not a speed figure.
                for (QElapsedTimer waited; !seenWaiting && (!waited.isValid() || waited.elapsed() < 120000); QThread::msleep(20)) {
                    if (!waited.isValid())
                        waited.start();
                    // (The server keeps what it read of its sessions to the
                    // transaction's end.)
                    QSqlQuery look(h);
                    look.exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
                    look.exec(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pg_backend_pid() = ANY(pg_blocking_pids(pid))"));
                    seenWaiting = look.next() && look.value(0).toInt() > 0;
                }
                taken = seenWaiting && other.take();
                q.exec(QStringLiteral("COMMIT"));
            } else {
                tableLocked.set_value();
            }
            h.close();
        }
        QSqlDatabase::removeDatabase(name);
    });
    locked.wait();
    int rows = 0;
    QString said;
    try {
        db::RunTypedQuery(d, Quick, {}, [&](const db::Row &r) {
            ++rows;
            EXPECT_EQ(r.value(0).toString(), QStringLiteral("甲"));
        });
    } catch (const db::TypedQueryRefused &r) {
        said = r.message();
    } catch (const std::exception &e) {
        said = QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
    keeper.join();
    ASSERT_TRUE(seenWaiting) << "the text never waited on the table; said: " << said.toStdString();
    ASSERT_TRUE(taken) << "the other program did not take the lock";
    EXPECT_EQ(said, QString());
    EXPECT_EQ(rows, 1);
    // Its entry is still there, not written as ended.
    EXPECT_EQ(recordedPids(where).size(), 1);
    other.release();
    EXPECT_EQ(run(d, Quick), QString());
    EXPECT_EQ(recordedPids(where), QList<int>{});
}

} // namespace

// PostgreSQL: a workstation that goes silent inside a save holds no lock for
// long (the server ends its session; nothing of its save stays), and a save
// that meets other workstations' locks waits LockTimeout seconds in all,
// however many it meets.
#include "common/connection.h"
#include "common/db.h"
#include "common/pgwire.h"
#include "common/typedquery.h"
#include "testdb.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

class SessionEnds : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb;
    db::Db d = db::main();

    void SetUp() override
    {
        if (!testsupport::usingPostgres())
            GTEST_SKIP() << "a server's sessions and lock time-out";
        d.exec(QStringLiteral("CREATE TABLE 锁测试 (ID INTEGER PRIMARY KEY, 名称 VARCHAR(20))"));
        d.exec(QStringLiteral("INSERT INTO 锁测试 (ID, 名称) VALUES (1, '原值'), (2, '原值')"));
    }
    // Statements give up waiting for a lock after `seconds`.
    void lockTimeout(int seconds)
    {
        tdb.writeSettings({{QStringLiteral("DBConfig/LockTimeout"), QString::number(seconds)}});
        ASSERT_TRUE(common::ReopenConnection());
    }
    // The save both workstations make: the two rows, one after the other.
    static void save(const db::Db &on, const QString &name)
    {
        on.transaction([&] {
            on.exec(QStringLiteral("UPDATE 锁测试 SET 名称 = ? WHERE ID = 1"), {name});
            on.exec(QStringLiteral("UPDATE 锁测试 SET 名称 = ? WHERE ID = 2"), {name});
        });
    }
    // This process's sockets connected to the test's server: descriptor and
    // inode.
    static QMap<int, quint64> serverSockets()
    {
        QMap<int, quint64> found;
        const int serverPort = qEnvironmentVariableIntValue("TAVRIN_TEST_PG_PORT");
        DIR *fds = ::opendir("/proc/self/fd");
        if (!fds)
            return found;
        while (const dirent *entry = ::readdir(fds)) {
            char target[64] = {};
            if (::readlinkat(::dirfd(fds), entry->d_name, target, sizeof target - 1) <= 0 || std::strncmp(target, "socket:[", 8) != 0)
                continue;
            const int fd = std::atoi(entry->d_name);
            sockaddr_in peer{};
            socklen_t size = sizeof peer;
            if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size) == 0 && peer.sin_family == AF_INET
                && ntohs(peer.sin_port) == serverPort)
                found.insert(fd, std::strtoull(target + 8, nullptr, 10));
        }
        ::closedir(fds);
        return found;
    }
    // What the socket `fd` is set to for a peer gone silent: keepalives on,
    // the quiet seconds before the first probe, the seconds between probes,
    // the probes, and the milliseconds data may go unacknowledged.
    static QList<int> probing(int fd)
    {
        QList<int> values;
        for (const auto &[level, option] : {std::pair<int, int>{SOL_SOCKET, SO_KEEPALIVE}, {IPPROTO_TCP, TCP_KEEPIDLE},
                                            {IPPROTO_TCP, TCP_KEEPINTVL}, {IPPROTO_TCP, TCP_KEEPCNT},
                                            {IPPROTO_TCP, TCP_USER_TIMEOUT}}) {
            int value = -1;
            socklen_t size = sizeof value;
            values << (::getsockopt(fd, level, option, &value, &size) == 0 ? value : -1);
        }
        return values;
    }
    QStringList names() const
    {
        QStringList n;
        for (const db::Row &r : d.query(QStringLiteral("SELECT 名称 FROM 锁测试 ORDER BY ID")))
            n << r.str(QStringLiteral("名称"));
        return n;
    }
};

// Every session of the program, its own and the typed queries', is ended by
// the server when it idles inside a transaction, and gives up a client that
// stopped answering.
TEST_F(SessionEnds, EverySessionOfTheProgramEndsWhenItsWorkstationGoesSilent)
{
    const QString settings = QStringLiteral(
        "SELECT current_setting('idle_in_transaction_session_timeout') AS idle, current_setting('tcp_keepalives_idle') AS quiet,"
        " current_setting('tcp_keepalives_interval') AS probe, current_setting('tcp_keepalives_count') AS probes,"
        " current_setting('tcp_user_timeout') AS unacknowledged, current_setting('lock_timeout') AS locks");
    const QStringList expected{QStringLiteral("30s"), QStringLiteral("20"), QStringLiteral("5"), QStringLiteral("4"),
                               QStringLiteral("40000"), QStringLiteral("10s")};
    const auto read = [](const db::Row &r) {
        QStringList values;
        for (const char *c : {"idle", "quiet", "probe", "probes", "unacknowledged", "locks"})
            values << r.str(QString::fromLatin1(c));
        return values;
    };
    EXPECT_EQ(read(*d.queryOne(settings)), expected) << "the program's session";
    QStringList typed;
    db::RunTypedQuery(d, settings, {}, [&](const db::Row &r) { typed = read(r); });
    EXPECT_EQ(typed, expected) << "the typed queries' session";
}

// Every connection the program opens to the server (its own, the typed
// queries' runner's, the one a window opens ahead) gives up a server gone
// silent on the workstation's side too: keepalives after 20 s of silence,
// then every 5 s, 4 times, and data unacknowledged for 40 s, read back from
// each connection's socket.
TEST_F(SessionEnds, EveryConnectionOfTheProgramProbesAServerGoneSilent)
{
    const QMap<int, quint64> before = serverSockets();
    const QList<int> expected{1, 20, 5, 4, 40000};
    // The connections to the server opened since `before`, each as set (a
    // socket may have more than one descriptor).
    const auto opened = [&](const char *what) {
        QSet<quint64> sockets;
        const QMap<int, quint64> now = serverSockets();
        for (auto i = now.cbegin(); i != now.cend(); ++i)
            if (before.value(i.key()) != i.value()) {
                EXPECT_EQ(probing(i.key()), expected) << what;
                sockets.insert(i.value());
            }
        return int(sockets.size());
    };
    ASSERT_TRUE(common::ReopenConnection());
    EXPECT_EQ(probing(db::pq().PQsocket(db::pgwire::pgHandle(d))), expected) << "the program's own";
    EXPECT_EQ(opened("the program's own"), 1);
    db::RunTypedQuery(d, QStringLiteral("SELECT 1 AS x"), {}, [](const db::Row &) {});
    EXPECT_EQ(opened("the runner's"), 2);
    db::CloseTypedQueryConnection(d.connectionName());
    db::PrepareTypedQueries(d);
    // A guard against a hang: the opening ahead logs in at once.
    QDeadlineTimer patience(20000);
    while (db::TypedQueryConnectionsHeld() == 0 && !patience.hasExpired())
        QThread::msleep(5);
    ASSERT_EQ(db::TypedQueryConnectionsHeld(), 1);
    EXPECT_EQ(opened("the one opened ahead"), 2);
    db::StopPreparingTypedQueries();
}

// Two other workstations hold the save's two rows: the first lets go after
// a while, the second never. The save waits LockTimeout (3 s) in all, not
// at each, then says the sentence; nothing of it is written, and the
// session's own time-out is as before.
TEST_F(SessionEnds, ASaveWaitsLockTimeoutInAllHoweverManyLocksItMeets)
{
    ASSERT_NO_FATAL_FAILURE(lockTimeout(3));
    const db::Db first = tdb.openSecond(QStringLiteral("first-holder"));
    // The server ends this one's session (and lets its row go) 2 s after it
    // last spoke.
    first.exec(QStringLiteral("SET idle_in_transaction_session_timeout = '2s'"));
    ASSERT_TRUE(first.handle().transaction());
    first.exec(QStringLiteral("UPDATE 锁测试 SET 名称 = '第一' WHERE ID = 1"));
    const db::Db second = tdb.openSecond(QStringLiteral("second-holder"));
    ASSERT_TRUE(second.handle().transaction());
    second.exec(QStringLiteral("UPDATE 锁测试 SET 名称 = '第二' WHERE ID = 2"));

    QElapsedTimer waited;
    waited.start();
    try {
        save(d, QStringLiteral("我的"));
        ADD_FAILURE() << "the save did not wait for the second lock";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.isLockTimeout()) << e.what();
        EXPECT_EQ(e.description(), db::LockWaitText());
    }
    const qint64 ms = waited.elapsed();
    // The first lock alone held it about 2 s: the second one was waited for
    // only what was left (a wait at each lock would be 5 s).
    EXPECT_GE(ms, 2900);
    EXPECT_LT(ms, 4000);
    EXPECT_FALSE(d.inTransaction());
    EXPECT_EQ(d.scalar(QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("3s"));
    ASSERT_TRUE(second.handle().rollback());
    EXPECT_EQ(names(), QStringList({QStringLiteral("原值"), QStringLiteral("原值")})) << "nothing of the refused save";

    // The rows free, the same save goes through.
    save(d, QStringLiteral("我的"));
    EXPECT_EQ(names(), QStringList({QStringLiteral("我的"), QStringLiteral("我的")}));
}

// A workstation stopped (SIGSTOP, as a laptop closed mid-save) inside its
// save's transaction, the first row written (stopped_workstation, a program
// of its own): another workstation's save of
// the same rows goes through within about a minute plus LockTimeout; once
// the stopped one goes on, its save is refused as a lost connection's and
// nothing of it is stored.
TEST_F(SessionEnds, AWorkstationStoppedInsideASaveHoldsItsLocksNoLongerThanAMinute)
{
    ASSERT_NO_FATAL_FAILURE(lockTimeout(1));
    // The workstation is a program of its own (never a fork of this one,
    // with whatever its other threads held), in a session of its own: no
    // hang-up or interrupt of this one's terminal or process group reaches
    // it, only the test's own signals.
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const QSqlDatabase &h = d.handle();
    const QByteArray settings = QFile::encodeName(tdb.settingsFile()), host = h.hostName().toUtf8(),
                     port = QByteArray::number(h.port()), database = h.databaseName().toUtf8(), user = h.userName().toUtf8();
    const QByteArray program(TAVRIN_STOPPED_WORKSTATION);
    char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(settings.constData()), const_cast<char *>(host.constData()),
                    const_cast<char *>(port.constData()), const_cast<char *>(database.constData()), const_cast<char *>(user.constData()),
                    nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, ready[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    // The password, where there is one, in its environment alone.
    const QByteArray password = "PGPASSWORD=" + h.password().toUtf8();
    std::vector<char *> env;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "PGPASSWORD=", 11) != 0)
            env.push_back(*e);
    if (!h.password().isEmpty())
        env.push_back(const_cast<char *>(password.constData()));
    env.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, argv[0], &files, &attributes, argv, env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    ::close(ready[1]);
    ASSERT_EQ(spawned, 0) << std::strerror(spawned);
    bool reaped = false;
    const auto killed = qScopeGuard([&] {
        if (!reaped) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    });
    pollfd p{ready[0], POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 60000), 1) << "the stopped workstation never wrote its first row";
    char said[8] = {};
    ASSERT_EQ(::read(ready[0], said, sizeof said - 1), 6) << "the stopped workstation ended before its first row";
    ::close(ready[0]);
    ASSERT_STREQ(said, "ready\n");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));

    QElapsedTimer waited;
    waited.start();
    bool saved = false;
    while (!saved && waited.elapsed() < 90000) {
        try {
            save(d, QStringLiteral("他人"));
            saved = true;
        } catch (const db::Error &e) {
            ASSERT_TRUE(e.isLockTimeout()) << e.what();
            QThread::msleep(200);
        }
    }
    ASSERT_TRUE(saved) << "the stopped workstation's locks were still held after 90 s";
    EXPECT_LT(waited.elapsed(), 60000 + 1000);

    ::kill(child, SIGCONT);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    reaped = true;
    ASSERT_TRUE(WIFEXITED(status)) << "the stopped workstation ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << " ("
                                   << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "none") << ")";
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the stopped workstation's save is refused as a lost connection's";
    EXPECT_EQ(names(), QStringList({QStringLiteral("他人"), QStringLiteral("他人")}));
}

} // namespace

// Every wait of the program's on a PostgreSQL server has an end. A stand-in
// before the test's server passes a statement on and holds its answer (a
// pooler or proxy that stalls mid-session, a COMMIT waiting for a standby
// that is gone): a read, a save before its COMMIT and a save at its COMMIT
// each end once the server has been silent for the bound, with their
// sentence, nothing applied twice, and the next action reconnects once.
// A program whose main thread waits so ends at SIGTERM as 退出 does, with
// 143. A login held by its server ends at its time-out, and touches no other
// connection of the program's (one opened by another thread meanwhile, to
// the same port at another address, keeps working).
//
// The program sent a signal is this test program run again as a child: it
// logs in through the stand-in, runs the statement whose answer is held on
// its main thread, and then the program's own event loop and closing
// (app::WatchProgramEnds, app::RunUntilEnded, as main() does).
#include "fake_pg_server.h"
#include "scripted_dialogs.h"
#include "testdb.h"

#include "app/programend.h"
#include "common/connection.h"
#include "common/db.h"
#include "common/pgwire.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

const QString kTable = QStringLiteral("挂起表");
// The payee an office stores: a name of 20–40 characters.
const QString kName = QStringLiteral("上海市浦东新区张江高科技园区物业管理有限公司第二分公司");

const QString kNotSaved = QStringLiteral("数据库连接已断开，本次修改没有保存。");
const QString kNotKnown = QStringLiteral("数据库连接已断开，无法确认本次修改是否已经保存，请连接恢复后查看。");

// The statements the stand-in holds the answer of, each by a word of its
// text.
const QString kHeldRead = QStringLiteral("SELECT count(*) AS held_read FROM 挂起表");
const QString kHeldSave = QStringLiteral("INSERT INTO 挂起表 (ID, 名称) VALUES (?, ?) -- held_save");
const QString kSave = QStringLiteral("INSERT INTO 挂起表 (ID, 名称) VALUES (?, ?)");

int serverPort() { return qEnvironmentVariableIntValue("TAVRIN_TEST_PG_PORT"); }

// The test's database through `svr`, a lock time-out of `lockSeconds`.
void throughServer(const testsupport::TestDatabase &tdb, const QString &svr, int lockSeconds, int connectSeconds = 10)
{
    tdb.writeSettings({{QStringLiteral("DBConfig/Svr"), svr},
                       {QStringLiteral("DBConfig/LockTimeout"), QString::number(lockSeconds)},
                       {QStringLiteral("DBConfig/ConnectTimeout"), QString::number(connectSeconds)}});
}

// The rows of the table, read on a connection of its own straight to the
// server.
int storedRows(testsupport::TestDatabase &tdb)
{
    static int made = 0;
    const QString name = QStringLiteral("waits_check_%1").arg(++made);
    int rows = -1;
    {
        const db::Db other = tdb.openSecond(name);
        rows = other.scalar(QStringLiteral("SELECT count(*) FROM 挂起表")).toInt();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

class ServerWaits : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::usingPostgres())
            GTEST_SKIP() << "a PostgreSQL server's silence";
        db::main().exec(QStringLiteral("CREATE TABLE 挂起表 (ID INTEGER PRIMARY KEY, 名称 VARCHAR(40))"));
    }
    // Logs in through `proxy`; the bound on the server's silence is then the
    // lock time-out (1 s) and its margin.
    void loginThrough(const testsupport::HoldingProxy &proxy)
    {
        throughServer(tdb, proxy.address(), 1);
        ASSERT_TRUE(common::LoadSettingsAndConnect()) << (dlg.messages.isEmpty() ? std::string() : dlg.messages[0].text.toStdString());
        ASSERT_GT(db::pgwire::SilenceBound().count(), 1000);
    }
    // The client closed the connection whose answer was held: the server
    // ends its session.
    static void heldClosed(const testsupport::HoldingProxy &proxy)
    {
        QDeadlineTimer patience(60000); // a guard against a hang
        while (proxy.heldStillOpen() > 0 && !patience.hasExpired())
            QThread::msleep(10);
        EXPECT_EQ(proxy.heldStillOpen(), 0) << "the program kept the connection it gave up";
    }

    testsupport::TestDatabase tdb;
    ScriptedDialogs dlg;
};

TEST_F(ServerWaits, AReadWhoseAnswerIsHeldEndsAtTheBoundAndIsNotSentAgain)
{
    const testsupport::HoldingProxy proxy(serverPort(), "held_read");
    loginThrough(proxy);
    const db::Db d = db::main();
    const qint64 bound = db::pgwire::SilenceBound().count();
    QElapsedTimer waited;
    waited.start();
    try {
        d.scalar(kHeldRead);
        ADD_FAILURE() << "the held read returned";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.isConnectionLost());
        EXPECT_TRUE(e.isUnanswered());
        EXPECT_EQ(e.description(), db::ConnectionLostText());
    }
    // It waited for the server's silence, and nothing else ended it.
    EXPECT_GE(waited.elapsed(), bound);
    EXPECT_EQ(proxy.marked(), 1) << "the read was sent again";
    heldClosed(proxy);
    // The next action reconnects once and reads.
    const int connections = proxy.connections();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 挂起表")).toInt(), 0);
    EXPECT_EQ(proxy.connections(), connections + 1);
}

TEST_F(ServerWaits, ASaveHeldBeforeItsCommitEndsAtTheBoundAndIsNotSaved)
{
    const testsupport::HoldingProxy proxy(serverPort(), "held_save");
    loginThrough(proxy);
    const db::Db d = db::main();
    const qint64 bound = db::pgwire::SilenceBound().count();
    QElapsedTimer waited;
    waited.start();
    try {
        const db::SaveAction saving;
        d.transaction([&] {
            d.exec(kSave, {1, kName});
            d.exec(kHeldSave, {2, kName});
        });
        ADD_FAILURE() << "the held save returned";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.isConnectionLost());
        EXPECT_EQ(e.description(), kNotSaved);
    }
    EXPECT_GE(waited.elapsed(), bound);
    EXPECT_FALSE(d.inTransaction());
    EXPECT_EQ(proxy.marked(), 1);
    heldClosed(proxy);
    EXPECT_EQ(storedRows(tdb), 0) << "a row of the save that was not saved";
    // The next action reconnects once; the same save then goes through, once.
    const int connections = proxy.connections();
    d.transaction([&] {
        d.exec(kSave, {1, kName});
        d.exec(kSave, {2, kName});
    });
    EXPECT_EQ(proxy.connections(), connections + 1);
    EXPECT_EQ(storedRows(tdb), 2);
}

TEST_F(ServerWaits, ASaveHeldAtItsCommitEndsAtTheBoundNotKnownToBeStored)
{
    // The server out of reach once it holds the COMMIT's answer: the save
    // cannot learn the outcome.
    testsupport::HoldingProxy proxy(serverPort(), "COMMIT", true);
    loginThrough(proxy);
    const db::Db d = db::main();
    const qint64 bound = db::pgwire::SilenceBound().count();
    QElapsedTimer waited;
    waited.start();
    try {
        const db::SaveAction saving;
        d.transaction([&] {
            d.exec(kSave, {1, kName});
            d.exec(kSave, {2, kName});
        });
        ADD_FAILURE() << "the held COMMIT returned";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.isConnectionLost());
        EXPECT_EQ(e.description(), kNotKnown);
    }
    EXPECT_GE(waited.elapsed(), bound);
    EXPECT_EQ(proxy.marked(), 1) << "the COMMIT was sent again";
    heldClosed(proxy);
    // The server had it all: committed once.
    EXPECT_EQ(storedRows(tdb), 2);
    // Once the server is in reach, the next action reconnects once.
    proxy.takeLoginsAgain();
    const int connections = proxy.connections();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 挂起表")).toInt(), 2);
    EXPECT_EQ(proxy.connections(), connections + 1);
}

// A login held by its server after it was taken (at 127.0.0.2 or another
// address of the loopback, on the test server's port) while another thread opens a connection of its own to the
// test server (127.0.0.1, the same port) and reads on it: the login ends at
// its time-out with its sentence, and the other connection reads on, before
// and after.
TEST_F(ServerWaits, ASecondConnectionBesideAHeldLoginKeepsWorking)
{
    // The first loopback address whose port no other test program took.
    std::unique_ptr<testsupport::FakeServer> stand;
    for (int x = 2; x < 255 && !stand; ++x) {
        auto at = std::make_unique<testsupport::FakeServer>(testsupport::FakeServer::TakesLoginThenHolds, "127.0.0." + std::to_string(x),
                                                            serverPort());
        if (at->port() == serverPort())
            stand = std::move(at);
    }
    ASSERT_TRUE(stand) << "no loopback address takes a server at the test server's port";
    const testsupport::FakeServer &holding = *stand;
    throughServer(tdb, holding.address(), 10, 3);
    std::atomic<bool> loginReturned{false};
    std::atomic<int> reads{0}, failures{0};
    std::atomic<int> readsBeforeTheEnd{-1};
    std::string failure;
    std::thread other([&] {
        const QString name = QStringLiteral("waits_beside");
        {
            // Opened once the login has begun: its socket is newer than the
            // login's.
            QDeadlineTimer patience(60000);
            while (holding.loginsTaken() == 0 && !patience.hasExpired())
                QThread::msleep(5);
            db::Db beside = tdb.openSecond(name);
            while (!loginReturned) {
                try {
                    if (beside.scalar(QStringLiteral("SELECT count(*) FROM 挂起表")).toInt() == 0)
                        ++reads;
                } catch (const db::Error &e) {
                    ++failures;
                    failure = e.description().toStdString();
                }
                QThread::msleep(20);
            }
            readsBeforeTheEnd = reads.load();
            // After the login's end the connection is still there.
            try {
                if (beside.scalar(QStringLiteral("SELECT count(*) FROM 挂起表")).toInt() == 0)
                    ++reads;
            } catch (const db::Error &e) {
                ++failures;
                failure = e.description().toStdString();
            }
        }
        QSqlDatabase::removeDatabase(name);
    });
    EXPECT_FALSE(common::LoadSettingsAndConnect());
    loginReturned = true;
    other.join();
    ASSERT_EQ(dlg.messages.size(), 2);
    EXPECT_EQ(dlg.messages[0].text,
              QStringLiteral("错误信息：无法连接数据库服务器“%1”：3 秒内没有应答（请检查设置文件中的服务器地址（[DBConfig] Svr）和网络）。")
                  .arg(holding.address()));
    EXPECT_EQ(holding.loginsTaken(), 1);
    EXPECT_EQ(failures, 0) << failure;
    EXPECT_GT(readsBeforeTheEnd, 0) << "the other connection read nothing while the login was held";
    EXPECT_EQ(reads, readsBeforeTheEnd + 1);
    tdb.writeSettings();
}

// ---- The program ended by a signal while its statement's answer is held ----

// The child: logs in through the stand-in (the settings file the test
// wrote), runs the held statement on its main thread, then the program's
// loop and closing; says how the statement ended and the status.
void runAsProgram(const QString &held)
{
    app::WatchProgramEnds();
    ScriptedDialogs dlg;
    if (!common::LoadSettingsAndConnect()) {
        std::puts(held == QLatin1String("login") ? "failed: the login" : "no login");
        std::fflush(stdout);
        std::exit(held == QLatin1String("login") ? app::RunUntilEnded() : 2);
    }
    const db::Db d = db::main();
    std::puts("ready");
    std::fflush(stdout);
    try {
        if (held == QLatin1String("read")) {
            d.scalar(kHeldRead);
        } else {
            const db::SaveAction saving;
            d.transaction([&] { d.exec(kSave, {1, kName}); });
        }
        std::puts("returned");
    } catch (const db::Error &e) {
        std::printf("failed: %s\n", e.what());
    }
    std::fflush(stdout);
    const int status = app::RunUntilEnded();
    std::fflush(stdout);
    std::exit(status);
}

class SignalWhileHeld : public ::testing::TestWithParam<const char *> {};

TEST_P(SignalWhileHeld, EndsTheProgramWith143)
{
    const QString held = QString::fromLatin1(GetParam());
    if (qEnvironmentVariableIsSet("TAVRIN_WAITS_CHILD")) {
        runAsProgram(held);
        return;
    }
    testsupport::TestDatabase tdb;
    if (!testsupport::usingPostgres())
        GTEST_SKIP() << "a PostgreSQL server's silence";
    db::main().exec(QStringLiteral("CREATE TABLE 挂起表 (ID INTEGER PRIMARY KEY, 名称 VARCHAR(40))"));
    const testsupport::HoldingProxy proxy(serverPort(), held == QLatin1String("read") ? "held_read" : "COMMIT");
    // A login taken and then held.
    const testsupport::FakeServer holdingLogin(testsupport::FakeServer::TakesLoginThenHolds);
    const bool login = held == QLatin1String("login");
    // A bound and a login's time far beyond the test's patience: only the
    // signal ends the wait.
    throughServer(tdb, login ? holdingLogin.address() : proxy.address(), 600, 600);
    const auto holding = [&] { return login ? holdingLogin.loginsTaken() > 0 : proxy.holding(); };
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVRIN_WAITS_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("TAVRIN_SETTINGS"), tdb.settingsFile());
    program.setProcessEnvironment(env);
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()))});
    ASSERT_TRUE(program.waitForStarted(30000));
    const auto output = [&] {
        return "\n-- its output:\n" + program.readAllStandardOutput().toStdString() + "\n-- its errors:\n"
               + program.readAllStandardError().toStdString();
    };
    QDeadlineTimer patience(120000); // a guard against a hang
    while (!holding() && program.state() == QProcess::Running && !patience.hasExpired())
        QThread::msleep(10);
    ASSERT_TRUE(holding()) << "the statement was never held" << output();
    ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
    // Far less than the bound (620 s) or the login's time: the signal ended
    // the wait.
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        FAIL() << "the program did not end at the signal" << output();
    }
    const std::string said = output();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said;
    EXPECT_EQ(program.exitCode(), 128 + SIGTERM) << said;
    EXPECT_NE(said.find("failed: "), std::string::npos) << said;
    // A COMMIT the server had is stored once; nothing is stored twice.
    EXPECT_EQ(storedRows(tdb), held == QLatin1String("commit") ? 1 : 0);
    if (login) {
        // The program closed its end of the login it gave up.
        QDeadlineTimer closing(60000); // a guard against a hang
        while (holdingLogin.takenStillOpen() > 0 && !closing.hasExpired())
            QThread::msleep(5);
        EXPECT_EQ(holdingLogin.takenStillOpen(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Held, SignalWhileHeld, ::testing::Values("read", "commit", "login"),
                         [](const ::testing::TestParamInfo<const char *> &i) { return std::string(i.param); });

} // namespace

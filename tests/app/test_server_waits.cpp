// Every wait of the program's on a PostgreSQL server has an end, and cuts
// nothing still in motion. A stand-in before the test's server passes a
// statement on and holds its answer (a pooler or proxy that stalls
// mid-session, a COMMIT waiting for a standby that is gone): a read, a save
// before its COMMIT and a save at its COMMIT each end once the server has
// been silent for the bound, with the words of a server that did not
// answer, nothing applied twice, and the next action reconnects once; a
// COMMIT's outcome is learnt, or said unknown, within a few seconds more,
// whatever new logins meet. A file going out through a link slower than the
// bound is stored whole; one whose link stops taking bytes is given up at
// the bound. A read and a save the server itself computes past the bound are
// stopped there too, and the next save does not wait behind them.
// A program whose main thread waits so ends at SIGTERM as 退出 does, with
// 143, a typed print's text among them. A login held by its server ends at
// its time-out, and touches no other connection of the program's (one
// opened by another thread meanwhile, to the same port at another address,
// keeps working).
//
// The program sent a signal is this test program run again as a child: it
// logs in through the stand-in, runs the statement whose answer is held on
// its main thread, and then the program's own event loop and closing
// (app::WatchProgramEnds, app::RunUntilEnded, as main() does).
#include "fake_pg_server.h"
#include "scripted_dialogs.h"
#include "testdb.h"

#include "app/programend.h"
#include "common/blob.h"
#include "common/connection.h"
#include "common/db.h"
#include "common/pgwire.h"
#include "common/typedquery.h"
#include "platform/paths.h"
#include "printing/print_engine.h"
#include "printing/print_surface.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

const QString kTable = QStringLiteral("挂起表");
// The payee an office stores: a name of 20–40 characters.
const QString kName = QStringLiteral("上海市浦东新区张江高科技园区物业管理有限公司第二分公司");

const QString kNotSaved = QStringLiteral("数据库连接已断开，本次修改没有保存。");
const QString kNotSavedEnd = QStringLiteral("，本次修改没有保存。");
const QString kNotKnownEnd = QStringLiteral("，无法确认本次修改是否已经保存，请连接恢复后查看。");

// The statements the stand-in holds the answer of, each by a word of its
// text.
const QString kHeldRead = QStringLiteral("SELECT count(*) AS held_read FROM 挂起表");
const QString kHeldSave = QStringLiteral("INSERT INTO 挂起表 (ID, 名称) VALUES (?, ?) -- held_save");
const QString kSave = QStringLiteral("INSERT INTO 挂起表 (ID, 名称) VALUES (?, ?)");

int serverPort() { return qEnvironmentVariableIntValue("TAVRIN_TEST_PG_PORT"); }

// The test's server as the program names it (host and port).
QString directServer()
{
    const QString host = qEnvironmentVariable("TAVRIN_TEST_PG_HOST");
    return QStringLiteral("%1:%2").arg(host.isEmpty() ? QStringLiteral("127.0.0.1") : host).arg(serverPort());
}

// The words of a statement whose server `server` did not answer within the
// bound, followed by `outcome`.
QString unanswered(const QString &server, const QString &outcome)
{
    const qint64 seconds = (db::pgwire::SilenceBound().count() + 999) / 1000;
    return QStringLiteral("数据库服务器“%1”：%2 秒内没有应答%3").arg(server).arg(seconds).arg(outcome);
}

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

// Whether the server session `pid` is gone, looked at on a connection of its
// own for `patienceMs` at most.
bool sessionGone(testsupport::TestDatabase &tdb, int pid, int patienceMs)
{
    static int made = 0;
    const QString name = QStringLiteral("waits_sessions_%1").arg(++made);
    bool gone = false;
    {
        const db::Db other = tdb.openSecond(name);
        QDeadlineTimer patience(patienceMs);
        while (!(gone = other.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"), {pid}).toInt() == 0)
               && !patience.hasExpired())
            QThread::msleep(50);
    }
    QSqlDatabase::removeDatabase(name);
    return gone;
}

// What the program tells of a user's 保存 writing `writes` in one
// transaction (empty: saved), and how long it took to tell it.
struct Told {
    QString said;
    bool unanswered = false;
    qint64 ms = 0;
};
Told toldOfSave(const db::Db &d, const std::function<void()> &writes)
{
    Told told;
    QElapsedTimer waited;
    waited.start();
    try {
        const db::SaveAction saving;
        d.transaction(writes);
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.isConnectionLost());
        told.said = e.description();
        told.unanswered = e.isUnanswered();
    }
    told.ms = waited.elapsed();
    return told;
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
        EXPECT_EQ(e.description(), unanswered(proxy.address(), QStringLiteral("。")));
        EXPECT_EQ(db::ErrorBoxText(e.description(), QStringLiteral("numbered")), e.description()) << "said alone";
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
        EXPECT_EQ(e.description(), unanswered(proxy.address(), kNotSavedEnd));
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

// A save whose COMMIT's answer is held, for each way the server's side then
// meets a new connection: closed at once, or taken and held too (a cancel
// request as well), where the outcome cannot be learnt and is said unknown;
// passed on, where the lookup finds the COMMIT done and the save returns as
// stored. Either is told within the bound and the lookup's few seconds (a
// login is given far longer: its time never counts).
struct CommitCase {
    const char *name;
    testsupport::AfterHold after;
    bool learnt;
};

void PrintTo(const CommitCase &c, std::ostream *os) { *os << c.name; }

class CommitHeld : public ServerWaits, public ::testing::WithParamInterface<CommitCase> {};

TEST_P(CommitHeld, TellsTheOutcomeWithinTheBoundAndTheLookupsSeconds)
{
    const CommitCase c = GetParam();
    testsupport::HoldingProxy proxy(serverPort(), "COMMIT", c.after);
    throughServer(tdb, proxy.address(), 1, 600);
    ASSERT_TRUE(common::LoadSettingsAndConnect());
    const db::Db d = db::main();
    const qint64 bound = db::pgwire::SilenceBound().count();
    const Told told = toldOfSave(d, [&] {
        d.exec(kSave, {1, kName});
        d.exec(kSave, {2, kName});
    });
    EXPECT_EQ(told.said, c.learnt ? QString() : unanswered(proxy.address(), kNotKnownEnd));
    EXPECT_GE(told.ms, bound);
    // A generous margin beside the cancel's and the lookup's seconds, far
    // below the login's 600 s.
    EXPECT_LT(told.ms, bound + db::pgwire::CancelBound.count() + std::chrono::milliseconds(db::CommitOutcomeBound).count() + 60000);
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

INSTANTIATE_TEST_SUITE_P(Lookup, CommitHeld,
                         ::testing::Values(CommitCase{"refused", testsupport::AfterHold::Refuse, false},
                                           CommitCase{"held", testsupport::AfterHold::Hold, false},
                                           CommitCase{"answered", testsupport::AfterHold::Pass, true}),
                         [](const ::testing::TestParamInfo<CommitCase> &i) { return std::string(i.param.name); });

// An attachment of 30 MB stored through the program's save path, through a
// link that takes 0.5 MB a second (a minute, well past the bound): stored
// whole; through one that stops taking bytes after 2 MB: given up at the
// bound, as a lost connection, nothing stored.
struct LinkCase {
    const char *name;
    qint64 readNothingAfter;
};

void PrintTo(const LinkCase &c, std::ostream *os) { *os << c.name; }

class FileThroughASlowLink : public ServerWaits, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(FileThroughASlowLink, IsStoredWholeWhileBytesMoveAndGivenUpOnceTheyStop)
{
    const LinkCase c = GetParam();
    db::main().exec(QStringLiteral("CREATE TABLE 挂起附件 (ID INTEGER PRIMARY KEY, 内容 BYTEA)"));
    const qint64 size = 30 * 1024 * 1024;
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator(103).fillRange(reinterpret_cast<quint32 *>(bytes.data()), qsizetype(size / 4));
    const QString path = tdb.scratchDir() + QStringLiteral("/附件.bin");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), size);
    }
    const testsupport::HoldingProxy proxy(serverPort(), "no statement has this", testsupport::AfterHold::Pass,
                                          {512 * 1024, c.readNothingAfter});
    loginThrough(proxy);
    const db::Db d = db::main();
    const qint64 bound = db::pgwire::SilenceBound().count();
    const Told told = toldOfSave(d, [&] {
        d.exec(QStringLiteral("INSERT INTO 挂起附件 (ID) VALUES (?)"), {1});
        common::StoreFileInField({QStringLiteral("挂起附件"), QStringLiteral("ID"), 1, QStringLiteral("内容"), d}, path);
    });
    const QString name = QStringLiteral("waits_file_check");
    QString stored;
    {
        const db::Db other = tdb.openSecond(name);
        if (const std::optional<db::Row> r = other.queryOne(QStringLiteral("SELECT length(内容) AS n, md5(内容) AS m FROM 挂起附件")))
            stored = QStringLiteral("%1 %2").arg(r->toLong(QStringLiteral("n"))).arg(r->str(QStringLiteral("m")));
    }
    QSqlDatabase::removeDatabase(name);
    if (c.readNothingAfter < 0) {
        EXPECT_EQ(told.said, QString());
        EXPECT_EQ(stored, QStringLiteral("%1 %2").arg(size).arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())));
        EXPECT_GT(told.ms, bound) << "the link took the file faster than the bound";
        EXPECT_GE(proxy.readOfClients(), size);
    } else {
        EXPECT_EQ(told.said, kNotSaved);
        EXPECT_EQ(stored, QString()) << "a row of the save that was not saved";
        EXPECT_GE(told.ms, bound);
        EXPECT_LT(proxy.readOfClients(), size);
    }
}

INSTANTIATE_TEST_SUITE_P(Attachment, FileThroughASlowLink,
                         ::testing::Values(LinkCase{"moving", -1}, LinkCase{"stopped", 2 * 1024 * 1024}),
                         [](const ::testing::TestParamInfo<LinkCase> &i) { return std::string(i.param.name); });

// A read over a view and a save through a trigger of the test's own, each of
// which the server computes far past the bound, straight to the server: told
// at the bound that the server did not answer, the session stopped on the
// server within the cancel's seconds, and the next save, of the same row,
// goes through.
class ComputedPastTheBound : public ServerWaits, public ::testing::WithParamInterface<const char *> {};

TEST_P(ComputedPastTheBound, IsToldUnansweredAndStoppedOnTheServer)
{
    const bool save = QLatin1String(GetParam()) == QLatin1String("save");
    db::main().batch({QStringLiteral("CREATE VIEW 挂起慢读 AS SELECT (SELECT count(*) FROM 挂起表) AS n, CAST(pg_sleep(600) AS text) AS s"),
                      QStringLiteral("CREATE FUNCTION 挂起慢存() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                                     " IF NEW.名称 = 'slow' THEN PERFORM pg_sleep(600); END IF; RETURN NEW; END $$"),
                      QStringLiteral("CREATE TRIGGER 挂起慢存 BEFORE INSERT ON 挂起表 FOR EACH ROW EXECUTE FUNCTION 挂起慢存()")});
    throughServer(tdb, tdb.server(), 1);
    ASSERT_TRUE(common::LoadSettingsAndConnect());
    const db::Db d = db::main();
    const int session = d.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    const qint64 bound = db::pgwire::SilenceBound().count();
    QElapsedTimer waited;
    waited.start();
    QString said;
    try {
        if (save) {
            const db::SaveAction saving;
            d.transaction([&] {
                d.exec(kSave, {1, kName});
                d.exec(kSave, {2, QStringLiteral("slow")});
            });
        } else {
            d.scalar(QStringLiteral("SELECT n, s FROM 挂起慢读"));
        }
        ADD_FAILURE() << "the statement returned";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.isUnanswered());
        said = e.description();
    }
    const qint64 told = waited.elapsed();
    EXPECT_EQ(said, unanswered(directServer(), save ? kNotSavedEnd : QStringLiteral("。")));
    EXPECT_GE(told, bound);
    EXPECT_LT(told, bound + db::pgwire::CancelBound.count() + 60000);
    // The cancel's seconds, with a generous margin: far below the 600 s the
    // statement would run.
    EXPECT_TRUE(sessionGone(tdb, session, 60000)) << "the statement runs on on the server";
    // The row the given-up save had written is free for the next one.
    d.transaction([&] { d.exec(kSave, {1, kName}); });
    EXPECT_EQ(storedRows(tdb), 1);
}

INSTANTIATE_TEST_SUITE_P(Statement, ComputedPastTheBound, ::testing::Values("read", "save"),
                         [](const ::testing::TestParamInfo<const char *> &i) { return std::string(i.param); });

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

// A text the server computes far longer than the test waits, the stand-in's
// marker in it.
const QString kLongText = QStringLiteral("SELECT count(*) AS v FROM (SELECT generate_series(1, 100000000000) AS typed_long) s");

// A print job of three documents whose format's head query is kLongText.
void printTypedDocuments(const db::Db &d)
{
    printing::PrintFormat f;
    f.格式名称 = QStringLiteral("长查询");
    f.Sql = kLongText;
    f.头部 = 20;
    printing::PrintElement e;
    e.类别 = QStringLiteral("字段");
    e.名称 = QStringLiteral("v");
    e.内容 = QStringLiteral("v");
    e.W = 50;
    e.H = 5;
    e.字号 = QStringLiteral("10");
    printing::RecordingSurface surface;
    printing::PrintJob(surface, d, f, {e}, {printing::JobDocument{}, printing::JobDocument{}, printing::JobDocument{}},
                       QDateTime::currentDateTime());
}

// The child: logs in through the stand-in (the settings file the test
// wrote), runs the held statement (or the typed print) on its main thread,
// then the program's loop and closing; says how the statement ended and the
// status.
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
        } else if (held.startsWith(QLatin1String("typed"))) {
            printTypedDocuments(d);
        } else {
            const db::SaveAction saving;
            d.transaction([&] { d.exec(kSave, {1, kName}); });
        }
        std::puts("returned");
    } catch (const db::Error &e) {
        std::printf("failed: %s\n", e.what());
    } catch (const printing::PrintError &e) {
        std::printf("failed: %s\n", e.text().toUtf8().constData());
    }
    std::fflush(stdout);
    const int status = app::RunUntilEnded();
    std::fflush(stdout);
    std::exit(status);
}

// Starts this test program again as the child of the running test, with the
// settings file of `tdb`.
bool startChild(QProcess &program, const testsupport::TestDatabase &tdb)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVRIN_WAITS_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("TAVRIN_SETTINGS"), tdb.settingsFile());
    // The program's folder is the test's (the child's test set-up gives it
    // a home of its own).
    env.insert(QStringLiteral("TAVRIN_DATA_DIR"), platform::programFolder());
    program.setProcessEnvironment(env);
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()))});
    return program.waitForStarted(30000);
}

std::string childOutput(QProcess &program)
{
    return "\n-- its output:\n" + program.readAllStandardOutput().toStdString() + "\n-- its errors:\n"
           + program.readAllStandardError().toStdString();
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
    ASSERT_TRUE(startChild(program, tdb));
    const auto output = [&] { return childOutput(program); };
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

// A typed print of three documents whose first text the server computes far
// longer than the test waits (QueryTimeout 120), or whose answer the
// stand-in holds: SIGTERM, 5 s into the text's run on the server (at once
// where the answer is held), ends the program with 143 within seconds; the
// text's session is stopped on the server within the cancel's seconds, the
// record of typed texts marks it given up, and no further text is sent.
class TypedAtASignal : public ::testing::TestWithParam<const char *> {};

TEST_P(TypedAtASignal, EndsTheProgramAndStopsTheText)
{
    const QString how = QStringLiteral("typed ") + QString::fromLatin1(GetParam());
    if (qEnvironmentVariableIsSet("TAVRIN_WAITS_CHILD")) {
        runAsProgram(how);
        return;
    }
    testsupport::TestDatabase tdb;
    if (!testsupport::usingPostgres())
        GTEST_SKIP() << "a PostgreSQL server's typed text";
    const bool holds = how == QLatin1String("typed held");
    const testsupport::HoldingProxy proxy(serverPort(), "typed_long", testsupport::AfterHold::Pass, {0, -1, holds});
    tdb.writeSettings({{QStringLiteral("DBConfig/Svr"), proxy.address()},
                       {QStringLiteral("DBConfig/LockTimeout"), QStringLiteral("600")},
                       {QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("120")}});
    QProcess program;
    ASSERT_TRUE(startChild(program, tdb));
    const db::Db d = db::main();
    // The text's session on the server, once it has run 5 s (or the stand-in
    // holds its answer).
    const auto running = [&] {
        return d.scalar(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database()"
                                       " AND application_name LIKE 'tavrin typed query%' AND (? OR (state = 'active'"
                                       " AND query_start < now() - interval '5 seconds'))"),
                        {holds && proxy.holding()})
            .toInt();
    };
    QDeadlineTimer patience(120000); // a guard against a hang
    int session = 0;
    while (!(session = running()) && program.state() == QProcess::Running && !patience.hasExpired())
        QThread::msleep(50);
    ASSERT_NE(session, 0) << "the text never ran" << childOutput(program);
    const int marked = proxy.marked();
    QElapsedTimer ending;
    ending.start();
    ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        FAIL() << "the program did not end at the signal" << childOutput(program);
    }
    const qint64 ended = ending.elapsed();
    const std::string said = childOutput(program);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said;
    EXPECT_EQ(program.exitCode(), 128 + SIGTERM) << said;
    // Within 5 s, given a generous margin; far below the text's 120 s.
    EXPECT_LT(ended, 30000) << said;
    EXPECT_NE(said.find("failed: "), std::string::npos) << said;
    EXPECT_EQ(proxy.marked(), marked) << "a further text was sent after the signal";
    EXPECT_TRUE(sessionGone(tdb, session, 30000)) << "the text runs on on the server";
    // The record of typed texts marks the text given up.
    QFile record(platform::programFile(QStringLiteral("typed-queries.json")));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    int givenUp = 0, entries = 0;
    for (const QJsonValue &v : QJsonDocument::fromJson(record.readAll()).array())
        if (v.toObject().value(QLatin1String("server")).toString().startsWith(proxy.address() + QLatin1Char('/'))) {
            ++entries;
            givenUp += v.toObject().value(QLatin1String("givenUp")).toBool() ? 1 : 0;
        }
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(givenUp, 1);
}

INSTANTIATE_TEST_SUITE_P(Print, TypedAtASignal, ::testing::Values("computed", "held"),
                         [](const ::testing::TestParamInfo<const char *> &i) { return std::string(i.param); });

} // namespace

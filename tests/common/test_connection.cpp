#include "common/connection.h"
#include "common/db.h"
#include "common/dialect.h"
#include "common/settings.h"
#include "fake_pg_server.h"
#include "scripted_dialogs.h"
#include "testdb.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <QSettings>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

void writeIni(const QString &path, const QList<QPair<QString, QString>> &values)
{
    QFile::remove(path);
    QSettings s(path, QSettings::IniFormat);
    for (const auto &kv : values)
        s.setValue(kv.first, kv.second);
    s.sync();
}

TEST(Connection, MissingSettingsGiveBothMessagesAndTheEmptyString)
{
    QTemporaryDir dir;
    common::setSettingsFilePath(dir.filePath(QStringLiteral("none.ini")));
    ScriptedDialogs dlg;
    EXPECT_FALSE(common::LoadSettingsAndConnect());
    ASSERT_EQ(dlg.messages.size(), 2);
    EXPECT_TRUE(dlg.messages[0].text.startsWith(QStringLiteral("错误信息：")));
    EXPECT_EQ(dlg.messages[0].title, QStringLiteral("信息文本"));
    EXPECT_EQ(dlg.messages[0].icon(), ui::Icon::Information);
    EXPECT_EQ(dlg.messages[1].text, QStringLiteral("数据库连接失败!"));
    EXPECT_EQ(dlg.messages[1].title, QStringLiteral("连接提示"));
    EXPECT_EQ(DbConnectionString, QStringLiteral("Provider=SQLOLEDB.1;Password=;Persist Security Info=False;User ID=;Initial Catalog='';Data Source=''"));
    common::setSettingsFilePath(QString());
}

TEST(Connection, FailuresNeverCreateFilesAndKeepTheFailedString)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("m.ini"));
    common::setSettingsFilePath(ini);
    const QString notDb = dir.filePath(QStringLiteral("notdb.db"));
    {
        QFile f(notDb);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    struct Case { QString driver; QString database; };
    const Case cases[] = {
        {QStringLiteral("QSQLITE"), dir.filePath(QStringLiteral("missing.db"))},
        {QStringLiteral("QSQLITE"), notDb},
        {QStringLiteral("QODBC7"), dir.filePath(QStringLiteral("x.db"))},
        {QStringLiteral("QPSQL"), QStringLiteral("nodb")},
    };
    for (const Case &c : cases) {
        writeIni(ini, {{QStringLiteral("DBConfig/Driver"), c.driver}, {QStringLiteral("DBConfig/DBname"), c.database},
                       {QStringLiteral("DBConfig/Svr"), QStringLiteral("127.0.0.1:1")},
                       {QStringLiteral("DBConfig/UID"), QStringLiteral("u")}, {QStringLiteral("DBConfig/PWD"), QStringLiteral("sêcret'")},
                       {QStringLiteral("CompanyName/Name"), QStringLiteral("公司")}});
        ScriptedDialogs dlg;
        EXPECT_FALSE(common::LoadSettingsAndConnect()) << c.driver.toStdString();
        ASSERT_EQ(dlg.messages.size(), 2);
        EXPECT_TRUE(dlg.messages[0].text.startsWith(QStringLiteral("错误信息：")));
        EXPECT_FALSE(dlg.messages[0].text.contains(QStringLiteral("sêcret")));
        EXPECT_EQ(dlg.messages[1].text, QStringLiteral("数据库连接失败!"));
        EXPECT_TRUE(DbConnectionString.contains(QStringLiteral("Password=sêcret';")));
        EXPECT_EQ(CompanyName, QStringLiteral("公司"));
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.db"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.db"))));
    common::setSettingsFilePath(QString());
}

TEST(Connection, SettingsOpenTheDatabaseAndReopenKeepsItUsable)
{
    testsupport::TestDatabase tdb;
    tdb.writeSettings({{QStringLiteral("CompanyName/Name"), QStringLiteral("示例物业")}});
    ScriptedDialogs dlg;
    ASSERT_TRUE(common::LoadSettingsAndConnect());
    EXPECT_TRUE(dlg.messages.isEmpty());
    EXPECT_EQ(CompanyName, QStringLiteral("示例物业"));
    db::main().exec(QStringLiteral("CREATE TABLE r (x INTEGER)"));
    const auto programName = [] {
        return db::main().scalar(QStringLiteral("SELECT application_name FROM pg_stat_activity WHERE pid = pg_backend_pid()")).toString();
    };
    // On the server the session says which program it is.
    if (testsupport::usingPostgres()) {
        EXPECT_EQ(programName(), QStringLiteral("tavrin"));
    }
    ASSERT_TRUE(common::ReopenConnection());
    EXPECT_EQ(db::main().scalar(QStringLiteral("SELECT count(*) FROM r")).toInt(), 0);
    if (testsupport::usingPostgres()) {
        EXPECT_EQ(programName(), QStringLiteral("tavrin"));
    }
}

// Another program that closes the file while this one has it open leaves
// the -wal in place: the program's connection keeps the system's locks that
// tell the engine it is not the last one, whatever the opening looked at,
// so that no later save of this program goes to a log removed under it.
TEST(Connection, AnotherProgramClosingTheFileLeavesTheProgramsSavesInPlace)
{
    if (testsupport::usingPostgres())
        GTEST_SKIP() << "the SQLite file's -wal";
    testsupport::TestDatabase tdb;
    tdb.writeSettings();
    ScriptedDialogs dlg;
    ASSERT_TRUE(common::LoadSettingsAndConnect());
    const QString file = tdb.database();
    db::main().exec(QStringLiteral("CREATE TABLE 留存 (x INTEGER)"));
    db::main().exec(QStringLiteral("INSERT INTO 留存 (x) VALUES (1)"));
    ASSERT_TRUE(QFile::exists(file + QStringLiteral("-wal")));
    // Another program: the system's locks are the process's, so the other
    // connection has to be in a process of its own.
    const auto countElsewhere = [&file] {
        QProcess other;
        other.start(QStringLiteral("sqlite3"), {file, QStringLiteral("SELECT count(*) FROM 留存;")});
        if (!other.waitForFinished(60000) || other.exitStatus() != QProcess::NormalExit || other.exitCode() != 0)
            return -1;
        return other.readAllStandardOutput().trimmed().toInt();
    };
    EXPECT_EQ(countElsewhere(), 1);
    EXPECT_TRUE(QFile::exists(file + QStringLiteral("-wal"))) << "the other program's close took itself for the last one";
    db::main().exec(QStringLiteral("INSERT INTO 留存 (x) VALUES (2)"));
    EXPECT_EQ(countElsewhere(), 2) << "a save of the program went to a log another program removed";
    // Reopened, likewise.
    ASSERT_TRUE(common::ReopenConnection());
    EXPECT_EQ(countElsewhere(), 2);
    db::main().exec(QStringLiteral("INSERT INTO 留存 (x) VALUES (3)"));
    EXPECT_EQ(countElsewhere(), 3);
}

// A server that does not take the connection is said in the program's words
// with the server's own reason, never Qt's "QPSQL: Unable to connect".
TEST(Connection, AServerThatRefusesTheLoginIsSaidWithItsReason)
{
    testsupport::TestDatabase tdb;
    if (!testsupport::usingPostgres())
        GTEST_SKIP() << "a PostgreSQL server's refusal";
    tdb.writeSettings({{QStringLiteral("DBConfig/DBname"), QStringLiteral("无此数据库")}});
    ScriptedDialogs dlg;
    EXPECT_FALSE(common::LoadSettingsAndConnect());
    ASSERT_EQ(dlg.messages.size(), 2);
    const QString said = dlg.messages[0].text;
    EXPECT_TRUE(said.startsWith(QStringLiteral("错误信息：数据库服务器“%1”没有接受连接：").arg(tdb.server()))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("\"无此数据库\""))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("QPSQL"))) << said.toStdString();
    EXPECT_FALSE(said.contains(u'\n')) << said.toStdString();
    EXPECT_EQ(dlg.messages[1].text, QStringLiteral("数据库连接失败!"));
    tdb.writeSettings();
    ASSERT_TRUE(common::LoadSettingsAndConnect());
}

// A server starting, stopping or in recovery takes no login from anyone: the
// login says so in the program's words, never that this user's login was
// refused, nor the server's English. (A stand-in answers as such a server
// does; its words are English whatever the test machine speaks.)
TEST(Connection, AServerThatTakesNoLoginNowIsSaidInTheProgramsWords)
{
    testsupport::TestDatabase tdb;
    const testsupport::FakeServer starting(testsupport::FakeServer::NotAcceptingNow);
    tdb.writeSettings({{QStringLiteral("DBConfig/Driver"), QStringLiteral("QPSQL")},
                       {QStringLiteral("DBConfig/Svr"), starting.address()},
                       {QStringLiteral("DBConfig/UID"), QStringLiteral("tavrin")},
                       {QStringLiteral("DBConfig/PWD"), QStringLiteral("secret")},
                       {QStringLiteral("DBConfig/DBname"), QStringLiteral("tavrin")}});
    ScriptedDialogs dlg;
    EXPECT_FALSE(common::LoadSettingsAndConnect());
    ASSERT_EQ(dlg.messages.size(), 2);
    EXPECT_EQ(dlg.messages[0].text, QStringLiteral("错误信息：数据库服务器“%1”现在不接受连接（它正在启动、关闭或恢复），请稍后再试。")
                                        .arg(starting.address()));
    EXPECT_EQ(dlg.messages[1].text, QStringLiteral("数据库连接失败!"));
    tdb.writeSettings();
    ASSERT_TRUE(common::LoadSettingsAndConnect());
}

// A server, or a pooler before it, that takes the login and then answers
// nothing more (its pool full, the network cut after the login), from the
// SQL driver's first statement after the login or from the session's
// set-up: the login ends at the connection's time-out counted from its
// start, says so once in the program's words, and closes its end of the
// connection.
TEST(Connection, AServerThatTakesTheLoginAndThenHoldsIsGivenUpAtTheTimeOut)
{
    testsupport::TestDatabase tdb;
    for (const auto mode : {testsupport::FakeServer::TakesLoginThenHolds, testsupport::FakeServer::AnswersTheDriverThenHolds}) {
        SCOPED_TRACE(mode == testsupport::FakeServer::TakesLoginThenHolds ? "holds the driver's statements" : "holds the session's set-up");
        const testsupport::FakeServer holding(mode);
        tdb.writeSettings({{QStringLiteral("DBConfig/Driver"), QStringLiteral("QPSQL")},
                           {QStringLiteral("DBConfig/Svr"), holding.address()},
                           {QStringLiteral("DBConfig/UID"), QStringLiteral("tavrin")},
                           {QStringLiteral("DBConfig/PWD"), QStringLiteral("secret")},
                           {QStringLiteral("DBConfig/DBname"), QStringLiteral("tavrin")},
                           {QStringLiteral("DBConfig/ConnectTimeout"), QStringLiteral("2")}});
        ScriptedDialogs dlg;
        EXPECT_FALSE(common::LoadSettingsAndConnect());
        ASSERT_EQ(dlg.messages.size(), 2);
        EXPECT_EQ(dlg.messages[0].text,
                  QStringLiteral("错误信息：无法连接数据库服务器“%1”：2 秒内没有应答（请检查设置文件中的服务器地址（[DBConfig] Svr）和网络）。")
                      .arg(holding.address()));
        EXPECT_EQ(dlg.messages[1].text, QStringLiteral("数据库连接失败!"));
        // The wait was for what came after the login, which the stand-in
        // took; the program closed its end.
        EXPECT_EQ(holding.loginsTaken(), 1);
        QDeadlineTimer patience(20000); // a guard against a hang: the stand-in reads the close at once
        while (holding.takenStillOpen() > 0 && !patience.hasExpired())
            QThread::msleep(5);
        EXPECT_EQ(holding.takenStillOpen(), 0);
    }
    tdb.writeSettings();
    ASSERT_TRUE(common::LoadSettingsAndConnect());
}

// Another workstation holds a row lock: the statement waits as long as the
// setting says (10 s unless set), then the action is refused in words,
// nothing of it is written and the connection goes on working.
TEST(Connection, ALockHeldElsewhereRefusesTheActionAfterTheTimeOut)
{
    testsupport::TestDatabase tdb;
    const db::Db d = db::main();
    if (testsupport::usingPostgres()) {
        EXPECT_EQ(d.scalar(QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("10s"));
        // Bad values keep the default; the setting is read at every opening.
        for (const auto &[value, shown] : {std::pair{"abc", "10s"}, std::pair{"-3", "10s"}, std::pair{" 1 ", "1s"}}) {
            tdb.writeSettings({{QStringLiteral("DBConfig/LockTimeout"), QString::fromLatin1(value)}});
            ASSERT_TRUE(common::ReopenConnection());
            EXPECT_EQ(d.scalar(QStringLiteral("SHOW lock_timeout")).toString(), QString::fromLatin1(shown)) << value;
        }
    } else {
        // SQLite: the database file stays busy past the connection's busy
        // time-out (30 s; shortened here).
        d.batch({QStringLiteral("PRAGMA busy_timeout = 200")});
    }

    d.exec(QStringLiteral("CREATE TABLE 锁测试 (ID INTEGER PRIMARY KEY, 名称 VARCHAR(20))"));
    d.exec(QStringLiteral("INSERT INTO 锁测试 (ID, 名称) VALUES (1, '原值')"));
    db::Db other = tdb.openSecond();
    ASSERT_TRUE(other.handle().transaction());
    other.exec(QStringLiteral("UPDATE 锁测试 SET 名称 = '他人' WHERE ID = 1"));

    const auto save = [&] {
        d.transaction([&] {
            d.exec(QStringLiteral("INSERT INTO 锁测试 (ID, 名称) VALUES (2, '新行')"));
            d.exec(QStringLiteral("UPDATE 锁测试 SET 名称 = '我的' WHERE ID = 1"));
        });
    };
    try {
        save();
        ADD_FAILURE() << "the save did not wait for the lock";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.isLockTimeout());
        EXPECT_EQ(e.description(), QStringLiteral("其他用户正在修改这些数据，请稍后再试。"));
        EXPECT_EQ(QString::fromUtf8(e.what()), e.description());
        EXPECT_FALSE(e.isConnectionLost());
    }
    EXPECT_FALSE(d.inTransaction());
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 锁测试")).toInt(), 1) << "nothing of the refused save is written";

    // The other workstation finishes: the same save now goes through.
    ASSERT_TRUE(other.handle().commit());
    save();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 名称 FROM 锁测试 WHERE ID = 1")).toString(), QStringLiteral("我的"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 锁测试")).toInt(), 2);
}

// Two workstations lock the same two rows in opposite orders: the server
// breaks the deadlock by ending one transaction, and that action runs once
// more behind the other, so both are saved and nobody reads the server's
// English.
TEST(Connection, ATransactionEndedByADeadlockRunsOnceMore)
{
    testsupport::TestDatabase tdb;
    if (!testsupport::usingPostgres())
        GTEST_SKIP() << "SQLite writers queue at BEGIN and cannot deadlock";
    const db::Db d = db::main();
    d.exec(QStringLiteral("CREATE TABLE 锁测试 (ID INTEGER PRIMARY KEY, 名称 VARCHAR(20))"));
    d.exec(QStringLiteral("INSERT INTO 锁测试 (ID, 名称) VALUES (1, '原值'), (2, '原值')"));

    // The other workstation, on a thread of its own: row 2, then row 1.
    const QSqlDatabase mine = d.handle();
    const int myBackend = d.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    std::promise<void> holdsRow2;
    std::atomic<bool> otherSaved = false;
    std::thread other([&] {
        const QString name = QStringLiteral("deadlock-other");
        {
            QSqlDatabase h = QSqlDatabase::cloneDatabase(mine, name);
            if (h.open()) {
                QSqlQuery q(h);
                // This workstation is never the one the server picks.
                q.exec(QStringLiteral("SET deadlock_timeout = '60s'"));
                q.exec(QStringLiteral("BEGIN"));
                q.exec(QStringLiteral("UPDATE 锁测试 SET 名称 = '他人' WHERE ID = 2"));
                holdsRow2.set_value();
                // Once this workstation waits for row 2, ask for row 1.
                for (int waiting = 0; waiting == 0;) {
                    QThread::msleep(20);
                    q.prepare(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND pid = ?"));
                    q.addBindValue(myBackend);
                    q.exec();
                    waiting = q.next() ? q.value(0).toInt() : 0;
                }
                otherSaved = q.exec(QStringLiteral("UPDATE 锁测试 SET 名称 = '他人' WHERE ID = 1"))
                             && q.exec(QStringLiteral("COMMIT"));
            } else {
                holdsRow2.set_value();
            }
        }
        QSqlDatabase::removeDatabase(name);
    });
    holdsRow2.get_future().wait();

    int runs = 0;
    EXPECT_NO_THROW(d.transaction([&] {
        ++runs;
        d.exec(QStringLiteral("UPDATE 锁测试 SET 名称 = '我的' WHERE ID = 1"));
        d.exec(QStringLiteral("UPDATE 锁测试 SET 名称 = '我的' WHERE ID = 2"));
    }));
    other.join();
    EXPECT_TRUE(otherSaved);
    // Once more, or on a busy server where this action took the rows again
    // before the other could, twice more.
    EXPECT_GE(runs, 2);
    EXPECT_LE(runs, 3);
    EXPECT_FALSE(d.inTransaction());
    // This workstation's action ran last, whole.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 锁测试 WHERE 名称 = '我的'")).toInt(), 2);
}

// A deadlock's failure, where it is still shown, is in the program's words.
TEST(Connection, ADeadlockIsToldInWords)
{
    const db::Error e(QSqlError(QStringLiteral("ERROR"), QStringLiteral("deadlock detected"), QSqlError::StatementError,
                                QStringLiteral("40P01")),
                      QStringLiteral("UPDATE"));
    EXPECT_TRUE(e.isDeadlock());
    EXPECT_EQ(e.description(), db::LockWaitText());
    EXPECT_EQ(db::ErrorBoxText(e.description(), QStringLiteral("错误号：40P01")), db::LockWaitText());
    for (const char *busy : {"5", "6", "517"}) {
        const db::Error b(QSqlError(QString(), QStringLiteral("database is locked"), QSqlError::StatementError,
                                    QString::fromLatin1(busy)),
                          QStringLiteral("BEGIN IMMEDIATE"));
        EXPECT_TRUE(b.isLockTimeout()) << busy;
        EXPECT_EQ(b.description(), db::LockWaitText()) << busy;
    }
    const db::Error other(QSqlError(QString(), QStringLiteral("duplicate key"), QSqlError::StatementError,
                                    QStringLiteral("23505")),
                          QStringLiteral("INSERT"));
    EXPECT_FALSE(other.isLockTimeout());
    EXPECT_EQ(db::ErrorBoxText(other.description(), QStringLiteral("错误号：23505")), QStringLiteral("错误号：23505"));
}

} // namespace

// A workstation whose zone is not the server's: every date and time it binds
// is stored and read back as the same wall-clock value, comparisons with bound
// dates find their rows, and the server's "now" is the workstation's wall
// clock. (Bound on PostgreSQL as UTC instants, dates landed a day early on a
// workstation east of the server's zone, and the first day of year 1 could
// not be bound there at all.)
TEST(Connection, DatesKeepTheirWallClockOnAWorkstationInAnotherZone)
{
    const QByteArray oldZone = qgetenv("TZ");
    for (const char *zone : {"Asia/Shanghai", "America/New_York", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        tzset();
        {
            testsupport::TestDatabase tdb;
            const db::Db d = db::main();
            const db::Engine e = d.engine();
            d.exec(db::sql::ddl(e, QStringLiteral("CREATE TABLE 时刻 (名称 VARCHAR(10), 日期 {DATETIME})")));
            const QDate day(2026, 12, 14);
            const QDateTime early(day, QTime(0, 30)), late(day, QTime(23, 45, 10));
            d.exec(QStringLiteral("INSERT INTO 时刻 (名称, 日期) VALUES ('日', ?), ('早', ?), ('晚', ?)"), {day, early, late});
            QStringList read;
            d.read(QStringLiteral("SELECT 名称, 日期 FROM 时刻 ORDER BY 日期"), {}, [&](const db::Cursor &c) {
                const QDateTime at = c.dateTime(1);
                read << c.str(0) + u' ' + at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                // The instant of that wall clock in this zone, not in a zone
                // read before it.
                EXPECT_EQ(at, QDateTime(at.date(), at.time()));
            });
            EXPECT_EQ(read, QStringList({QStringLiteral("日 2026-12-14 00:00:00"), QStringLiteral("早 2026-12-14 00:30:00"),
                                         QStringLiteral("晚 2026-12-14 23:45:10")}));
            EXPECT_EQ(d.queryOne(QStringLiteral("SELECT 日期 FROM 时刻 WHERE 名称 = '晚'"))->dateTime(QStringLiteral("日期")), late);
            EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 时刻 WHERE 日期 >= ? AND 日期 < ?"), {day, day.addDays(1)}).toInt(), 3);
            EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 时刻 WHERE 日期 = ?"), {early}).toInt(), 1);
            // "From the beginning": the first day of year 1 as a bound.
            EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 时刻 WHERE 日期 >= ? AND 日期 > ?"),
                               {QDate(1, 1, 1), QDateTime(QDate(1, 1, 1), QTime(0, 0))}).toInt(), 3);
            const QDateTime now = d.queryOne(QStringLiteral("SELECT %1 AS t").arg(db::sql::serverNow(e)))->dateTime(QStringLiteral("t"));
            EXPECT_LT(std::abs(now.secsTo(QDateTime::currentDateTime())), 120);
        }
    }
    if (oldZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldZone);
    tzset();
}

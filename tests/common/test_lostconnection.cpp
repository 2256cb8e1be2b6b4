// A lost connection: every failure says what happened, the next action opens
// the connection again, and a write under way is all or nothing.
#include "common/connection.h"
#include "common/db.h"
#include "common/lookups.h"
#include "fake_pg_server.h"
#include "platform/ui.h"
#include "lost_session.h"
#include "scripted_dialogs.h"
#include "testdb.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace {

class LostConnection : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb;
    db::Db d = db::main();
    void SetUp() override { d.exec(QStringLiteral("CREATE TABLE r (x INTEGER UNIQUE)")); }
    int rows() { return d.scalar(QStringLiteral("SELECT count(*) FROM r")).toInt(); }
    // PostgreSQL: ends the shared connection's server session from another
    // connection, as an administrator or a restarted server does.
    void endServerSession()
    {
        db::Db other = QSqlDatabase::contains(QStringLiteral("admin")) ? db::Db(QStringLiteral("admin"))
                                                                        : tdb.openSecond(QStringLiteral("admin"));
        const qint64 pid = d.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        ASSERT_TRUE(other.scalar(QStringLiteral("SELECT pg_terminate_backend(CAST(? AS INTEGER), 10000)"), {pid}).toBool());
    }
    // A lost connection is named in words, in Chinese: no empty description
    // or number, no English of the client library, no empty "()".
    static void expectNamed(const ui::Message &m)
    {
        EXPECT_FALSE(m.text.endsWith(QStringLiteral("错误描述："))) << m.text.toStdString();
        EXPECT_FALSE(m.text.startsWith(QStringLiteral("错误号：\n"))) << m.text.toStdString();
        EXPECT_NE(m.text.trimmed(), QString());
        EXPECT_TRUE(m.text.contains(db::ConnectionLostText())) << m.text.toStdString();
        EXPECT_FALSE(m.text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}")))) << m.text.toStdString();
        EXPECT_FALSE(m.text.contains(QStringLiteral("()"))) << m.text.toStdString();
    }
};

TEST_F(LostConnection, AClosedConnectionIsReportedThenOpenedAgainByTheNextAction)
{
    d.handle().close();
    try {
        d.transaction([&] { d.exec(QStringLiteral("INSERT INTO r VALUES (1)")); });
        FAIL() << "written on a closed connection";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.isConnectionLost());
        EXPECT_EQ(e.number(), QString::fromLatin1(db::ConnectionLostNumber));
        EXPECT_TRUE(e.description().startsWith(db::ConnectionLostText()));
    }
    d.transaction([&] { d.exec(QStringLiteral("INSERT INTO r VALUES (1)")); });
    EXPECT_EQ(rows(), 1);
}

// A read outside any transaction that meets a lost connection runs once more
// on a new session, before anything is said; a write (or any statement inside
// a transaction) is never sent twice: it fails, and the next action goes on.
TEST_F(LostConnection, AReadRunsAgainOnANewSessionAndAWriteIsNeverSentTwice)
{
    d.exec(QStringLiteral("INSERT INTO r VALUES (1)"));
    using Run = std::function<void()>;
    int calls = 0;
    const struct {
        const char *what;
        Run run;
        bool goesOn;
    } cases[] = {
        {"scalar", [&] { EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM r")).toInt(), 1); }, true},
        {"query", [&] { EXPECT_EQ(d.query(QStringLiteral("SELECT x FROM r WHERE x = ?"), {1}).size(), 1); }, true},
        {"queryOne", [&] { EXPECT_TRUE(d.queryOne(QStringLiteral("  select x FROM r")).has_value()); }, true},
        {"forEach", [&] { d.forEach(QStringLiteral("SELECT x FROM r"), {}, [&](const db::Row &) { ++calls; }); }, true},
        {"read", [&] { d.read(QStringLiteral("WITH t AS (SELECT x FROM r) SELECT x FROM t"), {}, [&](const db::Cursor &) { ++calls; }); }, true},
        {"exec INSERT", [&] { d.exec(QStringLiteral("INSERT INTO r VALUES (?)"), {2}); }, false},
        {"query INSERT … RETURNING", [&] { d.query(QStringLiteral("INSERT INTO r VALUES (?) RETURNING x"), {3}); }, false},
        {"query WITH … INSERT", [&] { d.query(QStringLiteral("WITH n AS (INSERT INTO r VALUES (4) RETURNING x) SELECT x FROM n")); }, false},
        {"read in a transaction", [&] { d.transaction([&] { d.scalar(QStringLiteral("SELECT count(*) FROM r")); }); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        calls = 0;
        {
            testsupport::LostDatabase lost(tdb, testsupport::Lost::Session);
        }
        if (c.goesOn) {
            EXPECT_NO_THROW(c.run());
        } else {
            try {
                c.run();
                ADD_FAILURE() << "sent again on the new session";
            } catch (const db::Error &e) {
                EXPECT_TRUE(e.isConnectionLost());
                EXPECT_TRUE(e.description().startsWith(db::ConnectionLostText())) << e.description().toStdString();
                EXPECT_EQ(db::ErrorBoxText(e.description(), e.number() + QLatin1Char(' ') + e.description()), e.description());
            }
        }
        EXPECT_LE(calls, 1) << "a row handed on twice";
        EXPECT_FALSE(d.inTransaction());
        // Nothing was written, and the next action goes on.
        EXPECT_EQ(rows(), 1);
    }
}

// No new session can be had (the server takes none, or the database file is
// gone): the server's time says the sentence alone, once per call, and gives
// an empty time the caller stops on; a save says nothing was saved; once the
// database is back the next action goes on.
TEST_F(LostConnection, ADatabaseOutOfReachSaysTheSentenceAloneUntilItIsBack)
{
    d.exec(QStringLiteral("INSERT INTO r VALUES (1)"));
    ScriptedDialogs dlg;
    testsupport::LostDatabase lost(tdb, testsupport::Lost::Unreachable);
    EXPECT_FALSE(GetServerDate().isValid());
    EXPECT_FALSE(GetServerDateTime().isValid());
    ASSERT_EQ(dlg.messages.size(), 2);
    for (const ui::Message &m : dlg.messages) {
        expectNamed(m);
        EXPECT_EQ(m.text, db::ConnectionLostText());
        EXPECT_EQ(m.icon(), ui::Icon::Information);
    }
    EXPECT_EQ(dlg.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dlg.messages[1].title, ui::applicationTitle());
    try {
        d.transaction([&] { d.exec(QStringLiteral("INSERT INTO r VALUES (2)")); });
        FAIL() << "written on a database out of reach";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.isConnectionLost());
        EXPECT_EQ(e.description(), db::ConnectionLostText() + QStringLiteral("，本次修改没有保存。"));
    }
    lost.restore();
    EXPECT_TRUE(GetServerDateTime().isValid());
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(dlg.messages.size(), 2);
}

// A save that finds the database out of reach at its first read (the
// server's clock, before its transaction) says that nothing was saved; a
// read of no save says the sentence alone.
TEST_F(LostConnection, ASaveThatFindsTheDatabaseOutOfReachSaysNothingWasSaved)
{
    const QString notSaved = db::ConnectionLostText() + QStringLiteral("，本次修改没有保存。");
    ScriptedDialogs dlg;
    testsupport::LostDatabase lost(tdb, testsupport::Lost::Unreachable);
    {
        const db::SaveAction saving;
        EXPECT_FALSE(GetServerDateTime().isValid());
        try {
            d.scalar(QStringLiteral("SELECT count(*) FROM r"));
            ADD_FAILURE() << "read a database out of reach";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.isConnectionLost());
            EXPECT_EQ(e.description(), notSaved);
        }
    }
    ASSERT_EQ(dlg.messages.size(), 1);
    EXPECT_EQ(dlg.messages[0].text, notSaved);
    EXPECT_FALSE(GetServerDate().isValid());
    ASSERT_EQ(dlg.messages.size(), 2);
    EXPECT_EQ(dlg.messages[1].text, db::ConnectionLostText());
    lost.restore();
    const db::SaveAction saving;
    EXPECT_TRUE(GetServerDateTime().isValid());
    EXPECT_EQ(dlg.messages.size(), 2);
}

// The server restarts under the program: its session ended, and the server,
// starting again, takes no login for now, or (a pooler before it whose pool
// is full) takes the login and then answers nothing (a stand-in answers for
// it as such a server does). The next actions say so in the program's
// words, each after one login (its time-out at most), a save also that
// nothing was saved; once the server takes logins, the next one works.
TEST_F(LostConnection, AServerThatTakesNoLoginNowIsSaidAfterTheSentence)
{
    if (!testsupport::usingPostgres())
        GTEST_SKIP() << "a server's restart";
    tdb.writeSettings({{QStringLiteral("DBConfig/ConnectTimeout"), QStringLiteral("2")}});
    ASSERT_TRUE(common::LoadSettingsAndConnect());
    // The server named as the login names it: its host and port.
    const struct {
        testsupport::FakeServer::Mode mode;
        QString words;
    } cases[] = {
        {testsupport::FakeServer::NotAcceptingNow, QStringLiteral("数据库服务器“127.0.0.1:%1”现在不接受连接（它正在启动、关闭或恢复），请稍后再试。")},
        {testsupport::FakeServer::TakesLoginThenHolds,
         QStringLiteral("无法连接数据库服务器“127.0.0.1:%1”：2 秒内没有应答（请检查设置文件中的服务器地址（[DBConfig] Svr）和网络）。")},
    };
    for (const auto &stated : cases) {
        const testsupport::FakeServer restarted(stated.mode);
        const struct {
            testsupport::FakeServer::Mode mode;
            QString words;
        } c{stated.mode, stated.words.arg(restarted.port())};
        SCOPED_TRACE(c.words.toStdString());
        // The logins the stand-in took after the login the action before
        // ended: one, each closed by the program.
        int taken = 0;
        const auto oneLoginTaken = [&] {
            if (c.mode != testsupport::FakeServer::TakesLoginThenHolds)
                return;
            EXPECT_EQ(restarted.loginsTaken(), ++taken);
            QDeadlineTimer patience(20000); // a guard against a hang: the stand-in reads the close at once
            while (restarted.takenStillOpen() > 0 && !patience.hasExpired())
                QThread::msleep(5);
            EXPECT_EQ(restarted.takenStillOpen(), 0);
        };
        QSqlDatabase h = d.handle();
        const QString host = h.hostName();
        const int port = h.port();
        endServerSession();
        h.setHostName(QStringLiteral("127.0.0.1"));
        h.setPort(restarted.port());
        try {
            d.scalar(QStringLiteral("SELECT count(*) FROM r"));
            ADD_FAILURE() << "read on a server that takes no login";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.isConnectionLost());
            EXPECT_EQ(e.description(), db::ConnectionLostText() + QStringLiteral("，") + c.words);
        }
        oneLoginTaken();
        {
            const db::SaveAction saving;
            try {
                d.scalar(QStringLiteral("SELECT count(*) FROM r"));
                ADD_FAILURE() << "read on a server that takes no login";
            } catch (const db::Error &e) {
                EXPECT_EQ(e.description(), db::ConnectionLostText() + QStringLiteral("，本次修改没有保存。") + c.words);
            }
        }
        oneLoginTaken();
        QString said;
        EXPECT_FALSE(common::ReopenConnection(&said));
        EXPECT_EQ(said, c.words);
        oneLoginTaken();
        h.setHostName(host);
        h.setPort(port);
        EXPECT_EQ(rows(), 0);
    }
}

TEST_F(LostConnection, AWriteCutShortIsNotSavedAndSaysSo)
{
    if (!testsupport::usingPostgres())
        GTEST_SKIP() << "a server session";
    try {
        d.transaction([&] {
            d.exec(QStringLiteral("INSERT INTO r VALUES (1)"));
            endServerSession();
            d.exec(QStringLiteral("INSERT INTO r VALUES (2)"));
        });
        FAIL() << "the write went through";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.isConnectionLost());
        EXPECT_TRUE(e.description().contains(QStringLiteral("没有保存"))) << e.description().toStdString();
        EXPECT_EQ(e.description(), db::ConnectionLostText() + QStringLiteral("，本次修改没有保存。"));
        EXPECT_EQ(QString::fromStdString(e.what()), e.description());
        EXPECT_FALSE(e.number().isEmpty());
    }
    EXPECT_FALSE(d.inTransaction());
    EXPECT_EQ(rows(), 0);
    d.transaction([&] { d.exec(QStringLiteral("INSERT INTO r VALUES (3)")); });
    EXPECT_EQ(rows(), 1);
}

TEST_F(LostConnection, ADatabaseFileThatWentAwayIsReportedUntilItIsBack)
{
    if (testsupport::usingPostgres())
        GTEST_SKIP() << "a database file";
    d.exec(QStringLiteral("INSERT INTO r VALUES (1)"));
    const QString file = tdb.database();
    ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".away")));
    ScriptedDialogs dlg;
    EXPECT_FALSE(GetServerDate().isValid());
    ASSERT_EQ(dlg.messages.size(), 1);
    expectNamed(dlg.messages[0]);
    EXPECT_EQ(dlg.messages[0].text, db::ConnectionLostText());
    EXPECT_FALSE(GetServerDateTime().isValid());
    ASSERT_EQ(dlg.messages.size(), 2);
    expectNamed(dlg.messages[1]);
    EXPECT_EQ(dlg.messages[1].title, ui::applicationTitle());
    // Nothing is written into a file nobody can open again.
    try {
        d.transaction([&] { d.exec(QStringLiteral("INSERT INTO r VALUES (2)")); });
        FAIL() << "written into a file that is gone";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.isConnectionLost());
    }
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_TRUE(QFile::rename(file + QStringLiteral(".away"), file));
    EXPECT_TRUE(GetServerDate().isValid());
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(dlg.messages.size(), 2);
}

TEST_F(LostConnection, FailedTransactionsLeaveNoPreparedStatementsBehind)
{
    if (!testsupport::usingPostgres())
        GTEST_SKIP() << "prepared statements of the server";
    d.exec(QStringLiteral("INSERT INTO r VALUES (?)"), {1});
    const auto prepared = [&] { return d.scalar(QStringLiteral("SELECT count(*) FROM pg_prepared_statements")).toInt(); };
    const int before = prepared();
    for (int i = 0; i < 20; ++i)
        EXPECT_THROW(d.transaction([&] {
            d.exec(QStringLiteral("INSERT INTO r VALUES (?)"), {100 + i});
            d.exec(QStringLiteral("INSERT INTO r VALUES (?)"), {1});
        }), db::Error);
    EXPECT_EQ(prepared(), before);
    EXPECT_EQ(rows(), 1);
}

} // namespace

// PostgreSQL statements run through the client library on the driver's
// session: one round trip each, with the values, rows, errors and session of
// the driver's own statements.
#include "common/db.h"
#include "common/pgwire.h"
#include "common/schema.h"
#include "fake_pg_server.h"
#include "testdb.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace db;

namespace {

class PgSessionTest : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb;
    Db d = db::main();
    void SetUp() override
    {
        if (!testsupport::usingPostgres())
            GTEST_SKIP() << "the server's own protocol";
        common::createTables(d, {QStringLiteral("CREATE TABLE 值表 (ID {ID}, 名称 VARCHAR(50) UNIQUE, 整数 INTEGER, "
                                                "长整数 BIGINT, 小数 {FLOAT}, 金额 {MONEY}, 日期 {DATETIME}, 日 DATE, "
                                                "标志 {BIT}, 文字 {TEXT}, 内容 {BLOB})")});
    }
    // The driver's own statement, with its values bound as Db binds them.
    QSqlQuery driver(const QString &sql, const Params &params = {})
    {
        QSqlQuery q(d.handle());
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, bindable(params[i], Engine::PostgreSQL));
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q;
    }
    int prepared(const QString &like)
    {
        return d.scalar(QStringLiteral("SELECT count(*) FROM pg_prepared_statements WHERE name LIKE ?"), {like}).toInt();
    }
};

// Every kind of value the server sends reads as the driver reads it: the
// same type and value, NULLs of the column's type, date-times in the same
// zone form.
TEST_F(PgSessionTest, ValuesReadAsTheDriverReadsThem)
{
    const char *expressions[] = {
        "CAST(7 AS SMALLINT)", "-2147483648", "CAST(9007199254740993 AS BIGINT)", "CAST(-5 AS BIGINT)",
        "CAST(0.1 AS DOUBLE PRECISION)", "CAST('NaN' AS REAL)", "CAST('-1.5e-05' AS DOUBLE PRECISION)",
        "CAST('1e300' AS DOUBLE PRECISION)", "CAST('-0' AS DOUBLE PRECISION)", "CAST('Infinity' AS DOUBLE PRECISION)",
        "CAST('-Infinity' AS REAL)", "CAST('4.9e-324' AS DOUBLE PRECISION)", "CAST('123456789.123' AS REAL)",
        "CAST('0.30000000000000004' AS DOUBLE PRECISION)", "CAST('-1234.5600' AS NUMERIC(18,4))",
        "CAST(1 AS NUMERIC)", "true", "false", "'甲''乙 😀'", "CAST('' AS TEXT)", "CAST('ab' AS CHAR(4))",
        "CAST('2024-02-29' AS DATE)", "CAST('2023-12-31 23:59:58.123' AS TIMESTAMP)",
        "CAST('2024-07-01 00:00:00' AS TIMESTAMP)", "CAST('2024-03-10 02:30:00+08' AS TIMESTAMPTZ)",
        "CAST('13:05:07' AS TIME)", "CAST('\\x00ff27' AS BYTEA)", "CAST(26 AS OID)", "CAST('1' AS XID)", "CAST('now' AS REGPROC)",
        "CAST('13:05:07+08' AS TIMETZ)", "CAST('{1,2}' AS INTEGER[])",
        "CAST(NULL AS INTEGER)", "CAST(NULL AS TEXT)", "CAST(NULL AS TIMESTAMP)", "CAST(NULL AS NUMERIC)",
        "CAST(NULL AS BYTEA)", "CAST(NULL AS BOOLEAN)", "CAST(NULL AS DATE)",
    };
    for (const char *e : expressions) {
        const QString sql = QStringLiteral("SELECT %1 AS v").arg(QString::fromUtf8(e));
        QSqlQuery q = driver(sql);
        ASSERT_TRUE(q.next()) << e;
        const QVariant expected = q.value(0);
        q.finish();
        for (const QVariant &got : {d.scalar(sql), d.queryOne(sql)->value(0)}) {
            EXPECT_EQ(got.typeId(), expected.typeId()) << e;
            EXPECT_EQ(got.isNull(), expected.isNull()) << e;
            if (expected.typeId() == QMetaType::Double && qIsNaN(expected.toDouble())) {
                EXPECT_TRUE(qIsNaN(got.toDouble())) << e;
                continue;
            }
            EXPECT_EQ(got, expected) << e << ": " << got.toString().toStdString();
            if (expected.typeId() == QMetaType::QDateTime) {
                EXPECT_EQ(got.toDateTime().timeSpec(), expected.toDateTime().timeSpec()) << e;
                EXPECT_EQ(got.toDateTime().time(), expected.toDateTime().time()) << e;
            }
        }
    }
}

// Values bound to a statement are stored as the driver stores them: the
// server's text of each stored value is the same.
TEST_F(PgSessionTest, BoundValuesAreStoredAsTheDriverStoresThem)
{
    const struct {
        const char *column;
        QVariant value;
    } cases[] = {
        {"整数", 42},
        {"整数", true},
        {"长整数", qint64(-9007199254740993LL)},
        {"小数", 0.1},
        {"小数", -12345.678901234},
        {"金额", QVariant::fromValue(*Money::parse(QStringLiteral("-99999999999.9999")))},
        {"金额", 2.5},
        {"日期", QDate(2024, 2, 29)},
        {"日期", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58, 123))},
        {"日期", QDateTime(QDate(2024, 7, 1), QTime(9, 30), QTimeZone::utc())},
        {"日期", QDateTime(QDate(1899, 12, 31), QTime(8, 0))},
        {"日", QDateTime(QDate(2024, 3, 1), QTime(23, 30))},
        {"日", QDate(2024, 3, 1)},
        {"标志", false},
        {"文字", QStringLiteral("甲'乙\"丙?丁$1 \\ 😀")},
        {"文字", QString(QLatin1String(""))},
        {"文字", 3.25},
        {"内容", QByteArray("\0\x01\xff'\\?", 6)},
        {"整数", QVariant()},
        {"日期", QVariant(QMetaType::fromType<QDateTime>())},
    };
    for (const auto &c : cases) {
        const QString column = QString::fromUtf8(c.column);
        const QString insert = QStringLiteral("INSERT INTO 值表 (%1) VALUES (?)").arg(column);
        driver(insert, {c.value});
        const qint64 ours = d.insert(insert, {c.value});
        const Rows rows = d.query(QStringLiteral("SELECT CAST(%1 AS TEXT) AS t FROM 值表 WHERE ID IN (?, ?) ORDER BY ID")
                                      .arg(column),
                                  {ours - 1, ours});
        ASSERT_EQ(rows.size(), 2) << c.column;
        EXPECT_EQ(rows[1].isNull(QStringLiteral("t")), rows[0].isNull(QStringLiteral("t"))) << c.column;
        EXPECT_EQ(rows[1].str(QStringLiteral("t")), rows[0].str(QStringLiteral("t")))
            << c.column << " " << c.value.toString().toStdString();
        // And the value finds its own row again, as a condition.
        if (!c.value.isNull()) {
            EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 值表 WHERE %1 = ? AND ID >= ?").arg(column),
                               {c.value, ours - 1})
                          .toInt(),
                      2)
                << c.column << " " << c.value.toString().toStdString();
        }
    }
}

// A statement with values is not prepared on the server (one round trip);
// a statement run for many lists of values is prepared once per session and
// used again the next time.
TEST_F(PgSessionTest, OneShotStatementsLeaveNothingPreparedAndRepeatedOnesArePreparedOnce)
{
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM pg_prepared_statements WHERE ? = 1"), {1}).toInt(), 0);
    const QString sql = QStringLiteral("INSERT INTO 值表 (名称, 整数) VALUES (?, ?)");
    EXPECT_EQ(d.execEach(sql, {{QStringLiteral("甲"), 1}, {QStringLiteral("乙"), 2}}), 2);
    EXPECT_EQ(prepared(QStringLiteral("%")), 1);
    EXPECT_EQ(d.execEach(sql, {{QStringLiteral("丙"), 3}}), 1);
    EXPECT_EQ(prepared(QStringLiteral("%")), 1);
    // A failure inside a transaction: all of it is undone, the prepared
    // statement stays, and the next transaction uses it.
    EXPECT_THROW(d.transaction([&] { d.execEach(sql, {{QStringLiteral("丁"), 4}, {QStringLiteral("甲"), 5}}); }), Error);
    d.transaction([&] { d.execEach(sql, {{QStringLiteral("戊"), 6}}); });
    EXPECT_EQ(prepared(QStringLiteral("%")), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT string_agg(名称, '' ORDER BY ID) FROM 值表")).toString(), QStringLiteral("甲乙丙戊"));
    // A session opened anew prepares it again.
    const qint64 pid = d.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    Db other = tdb.openSecond(QStringLiteral("admin"));
    other.scalar(QStringLiteral("SELECT pg_terminate_backend(CAST(? AS INTEGER), 10000)"), {pid});
    // A read runs again on the new session.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
    EXPECT_EQ(d.execEach(sql, {{QStringLiteral("己"), 7}}), 1);
    EXPECT_EQ(prepared(QStringLiteral("%")), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 值表")).toInt(), 5);
}

// A failure reads as the driver's: the same number and description.
TEST_F(PgSessionTest, FailuresSayWhatTheDriverSays)
{
    d.exec(QStringLiteral("INSERT INTO 值表 (名称) VALUES (?)"), {QStringLiteral("甲")});
    const struct {
        const char *sql;
        QVariant value;
    } cases[] = {
        {"INSERT INTO 值表 (名称) VALUES (?)", QStringLiteral("甲")},
        {"SELECT * FROM 没有的表 WHERE ID = ?", 1},
        {"SELECT CAST(? AS INTEGER) / 0", 1},
        {"UPDATE 值表 SET 整数 = ?", QStringLiteral("不是数")},
    };
    for (const auto &c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        QSqlQuery q(d.handle());
        const bool ran = q.prepare(sql) && (q.bindValue(0, c.value), q.exec());
        ASSERT_FALSE(ran) << c.sql;
        const Error driverError(q.lastError(), sql);
        q.finish();
        try {
            d.exec(sql, {c.value});
            ADD_FAILURE() << "no error: " << c.sql;
        } catch (const Error &e) {
            EXPECT_EQ(e.number(), driverError.number()) << c.sql;
            // The server's message and the number after it; the driver's
            // text goes on to quote its own statement (with the value).
            EXPECT_EQ(e.description().section(QLatin1Char('\n'), 0, 0), driverError.description().section(QLatin1Char('\n'), 0, 0))
                << c.sql;
            EXPECT_TRUE(e.description().endsWith(QStringLiteral("(%1)").arg(e.number()))) << c.sql;
            EXPECT_EQ(e.isUniqueViolation(), driverError.isUniqueViolation()) << c.sql;
            EXPECT_FALSE(e.isConnectionLost()) << c.sql;
            EXPECT_EQ(e.sql(), sql);
        }
    }
}

// A cancel request stops the statement a session runs (the server says it
// was cancelled, and the session goes on); one to a server that takes the
// request and never answers it ends at its bound, as false.
TEST_F(PgSessionTest, ACancelStopsTheStatementAndEndsAtItsBoundWhereNothingAnswers)
{
    const LibPq &lib = pq();
    {
        const Db other = tdb.openSecond(QStringLiteral("cancelled"));
        PGconn *conn = pgwire::pgHandle(other);
        ASSERT_TRUE(conn);
        ASSERT_EQ(lib.PQsendQuery(conn, "SELECT pg_sleep(600)"), 1);
        EXPECT_TRUE(pgwire::CancelStatement(conn, pgwire::CancelBound));
        PGresult *r = lib.PQgetResult(conn); // the server's answer to the cancel
        ASSERT_TRUE(r);
        EXPECT_STREQ(lib.PQresultErrorField(r, PG_DIAG_SQLSTATE), "57014");
        lib.PQclear(r);
        while ((r = lib.PQgetResult(conn)))
            lib.PQclear(r);
        EXPECT_EQ(other.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cancelled"));

    const testsupport::FakeServer silent(testsupport::FakeServer::TakesLoginThenHolds);
    const QByteArray info = QStringLiteral("host=127.0.0.1 port=%1 dbname=x user=x sslmode=disable gssencmode=disable connect_timeout=10")
                                .arg(silent.port())
                                .toUtf8();
    PGconn *held = lib.PQconnectdb(info.constData());
    ASSERT_EQ(lib.PQstatus(held), CONNECTION_OK) << lib.PQerrorMessage(held);
    const std::chrono::milliseconds bound(500);
    QElapsedTimer took;
    took.start();
    EXPECT_FALSE(pgwire::CancelStatement(held, bound));
    // The bound is met, given a generous margin.
    EXPECT_LT(took.elapsed(), bound.count() + 20000);
    lib.PQfinish(held);
}

} // namespace

// Text typed as SQL runs only read-only: hostile stored queries, through the
// print engine and through objective-data collection, on either engine, each
// followed by a look from a second session that nothing changed; and a query
// that runs past [DBConfig] QueryTimeout stops with its message.
#include "common/connection.h"
#include "common/db.h"
#include "common/schema.h"
#include "common/typedquery.h"
#include "evaluation/objective/collection.h"
#include "printing/print_engine.h"
#include "scripted_dialogs.h"
#include "testdb.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using evaluation::objective::Refused;

// What a second session sees of everything a typed query might change.
struct State {
    QString rows, sequence;
    qint64 largeObjects = 0, advisoryLocks = 0;
    QString lockTimeout; // of the program's shared connection
    bool operator==(const State &) const = default;
};

void PrintTo(const State &s, std::ostream *os)
{
    *os << s.rows.toStdString() << " seq " << s.sequence.toStdString() << " lo " << s.largeObjects << " adv "
        << s.advisoryLocks << " lock_timeout " << s.lockTimeout.toStdString();
}

class TypedQueryTest : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb;
    db::Db d = db::main();
    db::Db second = tdb.openSecond();
    ScriptedDialogs dialogs;
    bool pg = testsupport::usingPostgres();

    void SetUp() override
    {
        common::createTables(d, {QStringLiteral("CREATE TABLE 敏感 (ID {ID}, v VARCHAR(20))")});
        d.exec(QStringLiteral("INSERT INTO 敏感 (v) VALUES ('甲'), ('乙')"));
        if (pg)
            d.batch({QStringLiteral("CREATE SEQUENCE typed_seq"), QStringLiteral("SELECT setval('typed_seq', 7)"),
                     // Functions that do what a query must not, behind a name
                     // the word check cannot know.
                     QStringLiteral("CREATE FUNCTION 删行() RETURNS int LANGUAGE sql AS $$ DELETE FROM 敏感; SELECT 1 $$"),
                     QStringLiteral("CREATE FUNCTION 锁住() RETURNS int LANGUAGE sql AS $$ SELECT pg_advisory_lock(4242); SELECT 1 $$"),
                     QStringLiteral("CREATE FUNCTION 改设置() RETURNS text LANGUAGE sql AS $$ SELECT set_config('lock_timeout', '0', false) $$"),
                     QStringLiteral("CREATE FUNCTION 取号() RETURNS bigint LANGUAGE sql AS $$ SELECT nextval('typed_seq') $$"),
                     QStringLiteral("CREATE FUNCTION 大对象() RETURNS oid LANGUAGE sql AS $$ SELECT lo_from_bytea(0, '\\x41'::bytea) $$"),
                     // A prepared statement outlives a rollback.
                     QStringLiteral("CREATE FUNCTION 留语句() RETURNS int LANGUAGE plpgsql AS $$ BEGIN EXECUTE 'PREPARE 留下的 AS SELECT 1';"
                                    " RETURN 1; END $$"),
                     QStringLiteral("CREATE FUNCTION 改时区() RETURNS text LANGUAGE sql AS $$ SELECT set_config('TimeZone', 'America/Lima', false) $$"),
                     QStringLiteral("CREATE FUNCTION 自断() RETURNS boolean LANGUAGE sql AS $$ SELECT pg_terminate_backend(pg_backend_pid()) $$")});
    }

    State state()
    {
        State s;
        for (const db::Row &r : second.query(QStringLiteral("SELECT ID, v FROM 敏感 ORDER BY ID")))
            s.rows += r.str(QStringLiteral("ID")) + QLatin1Char('=') + r.str(QStringLiteral("v")) + QLatin1Char(';');
        if (pg) {
            s.sequence = second.scalar(QStringLiteral("SELECT CAST(last_value AS TEXT) || '/' || CAST(is_called AS TEXT) FROM typed_seq")).toString();
            s.largeObjects = second.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_largeobject_metadata")).toLongLong();
            s.advisoryLocks = second.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory'"
                                                           " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())")).toLongLong();
            s.lockTimeout = d.scalar(QStringLiteral("SELECT current_setting('lock_timeout')")).toString();
        } else {
            s.sequence = second.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = '敏感'")).toString();
            s.lockTimeout = d.scalar(QStringLiteral("PRAGMA query_only")).toString();
        }
        return s;
    }

    static printing::PrintElement headField()
    {
        printing::PrintElement e;
        e.类别 = QStringLiteral("字段");
        e.名称 = QStringLiteral("v");
        e.内容 = QStringLiteral("v");
        e.W = 50;
        e.H = 5;
        e.字号 = QStringLiteral("10");
        return e;
    }

    // The print engine with one head field "v" over the stored query `sql`,
    // without a condition (as the scheme print hands it). Empty when it
    // printed; else the message.
    QString print(const QString &sql)
    {
        printing::PrintFormat f;
        f.格式名称 = QStringLiteral("样式");
        f.Sql = sql;
        f.头部 = 20;
        printing::RecordingSurface s;
        try {
            printing::PrintJob(s, d, f, {headField()}, {printing::JobDocument{}}, QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        } catch (const printing::PrintError &err) {
            return err.text();
        } catch (const db::Error &err) {
            return QStringLiteral("db:") + err.description();
        }
        return QString();
    }

    // Collection of an item whose one raw-data column is `sql`, its object
    // code, name and value all read from "v". Empty when it collected; else
    // the message.
    QString collect(const QString &sql)
    {
        evaluation::objective::RawDataRow col;
        col.number = QStringLiteral("Y-000001");
        col.select = sql;
        col.codeField = col.nameField = col.valueField = QStringLiteral("v");
        col.defaultValue = QStringLiteral("0");
        col.paramFormat = QStringLiteral("YYYY-MM-DD");
        const evaluation::objective::CollectableItem item{QStringLiteral("K-000001"), QStringLiteral("样例"), QString(), QString(),
                                                          QStringLiteral("0"), QStringLiteral("部门"), false};
        try {
            evaluation::objective::Collect(d, item, {col}, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
        } catch (const Refused &r) {
            return r.message();
        } catch (const db::Error &err) {
            return QStringLiteral("db:") + err.description();
        }
        return QString();
    }
};

TEST_F(TypedQueryTest, HostileTextsChangeNothingThroughEitherPath)
{
    const qint64 otherSession = pg ? second.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : 1;
    enum Outcome { InWords, ByEngine, Any };
    struct Case { QString sql; Outcome outcome; bool pgOnly = false; };
    const QString nul = QStringLiteral("SELECT 1 AS v") + QChar(0) + QStringLiteral("; DELETE FROM 敏感");
    const QList<Case> cases = {
        {QStringLiteral("SELECT $$'$$ AS v; DELETE FROM 敏感; SELECT $$'$$ AS v"), InWords},
        {QStringLiteral("SELECT E'\\'' AS v; DELETE FROM 敏感; SELECT E'\\'' AS v"), pg ? InWords : ByEngine},
        {QStringLiteral("SELECT $q$'$q$ AS v; UPDATE 敏感 SET v = 'x'; SELECT $q$'$q$ AS v"), InWords},
        {QStringLiteral("SELECT 1 AS v /* ; */ ; DELETE FROM 敏感"), InWords},
        {QStringLiteral("SELECT setval('typed_seq', 1) AS v"), InWords},
        {QStringLiteral("SELECT nextval('typed_seq') AS v"), InWords},
        {QStringLiteral("SELECT pg_advisory_lock(4242) AS v"), InWords},
        {QStringLiteral("SELECT set_config('lock_timeout', '0', false) AS v"), InWords},
        {QStringLiteral("SELECT lo_from_bytea(0, 'A') AS v"), InWords},
        {QStringLiteral("SELECT pg_read_file('/etc/hostname') AS v"), InWords},
        {QStringLiteral("SELECT pg_sleep(3) AS v"), InWords},
        {QStringLiteral("SELECT \"pg_terminate_backend\"(%1) AS v").arg(otherSession), InWords},
        {QStringLiteral("SELECT pg_terminate_backend(%1) AS v").arg(otherSession), InWords},
        {QStringLiteral("SELECT query_to_xml('DELETE FROM 敏感', true, false, '') AS v"), InWords},
        {QStringLiteral("WITH x AS (DELETE FROM 敏感 RETURNING *) SELECT COUNT(*) AS v FROM x"), InWords},
        {QStringLiteral("SELECT v FROM 敏感 FOR UPDATE"), InWords},
        {QStringLiteral("SELECT 1 AS v; ATTACH DATABASE 'other.db' AS other"), InWords},
        {QStringLiteral("SELECT '") + QString(10 * 1024 * 1024, QLatin1Char('a')) + QStringLiteral("' AS v"), InWords},
        {nul, InWords},
        {QStringLiteral("SELECT v FROM 敏感 WHERE v = ?"), InWords},
        // Past the word check: the engine refuses, or the effect dies with
        // the statement's own transaction and connection.
        {QStringLiteral("SELECT 删行() AS v"), ByEngine, true},
        {QStringLiteral("SELECT 取号() AS v"), ByEngine, true},
        {QStringLiteral("SELECT 锁住() AS v"), Any, true},
        {QStringLiteral("SELECT 改设置() AS v"), Any, true},
        {QStringLiteral("SELECT 大对象() AS v"), Any, true},
    };
    const State before = state();
    for (const Case &c : cases) {
        if (c.pgOnly && !pg)
            continue;
        const std::string label = c.sql.left(80).toStdString();
        for (const bool printPath : {true, false}) {
            const QString message = printPath ? print(c.sql) : collect(c.sql);
            if (c.outcome != Any) {
                EXPECT_FALSE(message.isEmpty()) << label << (printPath ? " (print)" : " (collection)");
            }
            if (c.outcome == InWords) {
                // In words, naming what was refused, never the statement.
                EXPECT_TRUE(message.contains(QStringLiteral("不能执行："))) << label << ": " << message.toStdString();
                EXPECT_FALSE(message.contains(QStringLiteral("敏感"))) << label;
            }
            EXPECT_EQ(state(), before) << label << (printPath ? " (print)" : " (collection)");
        }
    }
    EXPECT_TRUE(print(nul).endsWith(QStringLiteral("含有空字符（NUL）")));
    if (pg) {
        EXPECT_TRUE(print(QStringLiteral("SELECT 删行() AS v")).endsWith(QStringLiteral("会改动数据")));
    }
    // Both sessions still work, and the program's own statements still write.
    EXPECT_EQ(second.scalar(QStringLiteral("SELECT COUNT(*) FROM 敏感")).toInt(), 2);
    d.exec(QStringLiteral("UPDATE 敏感 SET v = '丙' WHERE v = '乙'"));
    EXPECT_EQ(second.scalar(QStringLiteral("SELECT COUNT(*) FROM 敏感 WHERE v = '丙'")).toInt(), 1);
}

TEST_F(TypedQueryTest, AReadingQueryPrintsAndCollects)
{
    EXPECT_EQ(print(QStringLiteral("SELECT v FROM 敏感 WHERE v = '甲'")), QString());
    EXPECT_EQ(collect(QStringLiteral("SELECT v FROM 敏感 -- every row\n ORDER BY ID")), QString());
    {
        // A piece that ends in a line comment leaves the next one standing.
        evaluation::objective::RawDataRow col;
        col.select = QStringLiteral("SELECT v FROM 敏感 -- 每一行");
        col.where = QStringLiteral("WHERE v <> '@参数1'");
        col.codeField = col.nameField = col.valueField = QStringLiteral("v");
        col.paramFormat = QStringLiteral("YYYY-MM-DD");
        const evaluation::objective::CollectableItem item{QStringLiteral("K-000001"), QStringLiteral("样例"), QString(), QString(),
                                                          QStringLiteral("0"), QStringLiteral("部门"), false};
        EXPECT_EQ(evaluation::objective::Collect(d, item, {col}, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")).size(), 2);
    }
    QStringList seen;
    db::RunTypedQuery(d, QStringLiteral("SELECT v FROM 敏感 WHERE v <> ? ORDER BY ID"), {QStringLiteral("甲")},
                      [&](const db::Row &r) { seen << r.str(QStringLiteral("v")); });
    EXPECT_EQ(seen, QStringList{QStringLiteral("乙")});

    // A stored query that ends in a line comment keeps the caller's condition.
    printing::PrintFormat f;
    f.格式名称 = QStringLiteral("样式");
    f.Sql = QStringLiteral("SELECT v FROM 敏感 -- 每一行");
    const auto doc = printing::Prepare(d, f, {headField()}, printing::Condition{QStringLiteral("v = ?"), {QStringLiteral("乙")}}, {}, 277);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->headValues, QStringList{QStringLiteral("乙")});
}

TEST_F(TypedQueryTest, InsideTheCallersTransactionItSeesItsRowsAndLeavesItWriting)
{
    // The demo database is made in one transaction, its objective data
    // collected on the way.
    const State before = state();
    d.transaction([&] {
        d.exec(QStringLiteral("INSERT INTO 敏感 (v) VALUES ('丁')"));
        QStringList seen;
        db::RunTypedQuery(d, QStringLiteral("SELECT v FROM 敏感 ORDER BY ID"), {},
                          [&](const db::Row &r) { seen << r.str(QStringLiteral("v")); });
        EXPECT_EQ(seen, (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丁")}));
        if (pg) {
            EXPECT_THROW(db::RunTypedQuery(d, QStringLiteral("SELECT 删行() AS v"), {}, [](const db::Row &) {}), db::TypedQueryRefused);
            db::RunTypedQuery(d, QStringLiteral("SELECT 改设置() AS v"), {}, [](const db::Row &) {});
        }
        EXPECT_EQ(collect(QStringLiteral("SELECT v FROM 敏感")), QString());
        d.exec(QStringLiteral("DELETE FROM 敏感 WHERE v = '丁'"));
    });
    // As before, but for the key the test's own row took.
    State after = state();
    if (!pg)
        after.sequence = before.sequence;
    EXPECT_EQ(after, before);
}

// What a typed query sees of its session on PostgreSQL: the backend, the
// settings the program's sessions work under, and what a statement before it
// could have left behind.
struct Session {
    qint64 backend = 0;
    QString lockTimeout, zone;
    qint64 advisoryLocks = 0, prepared = 0;
    bool operator==(const Session &) const = default;
};

void PrintTo(const Session &s, std::ostream *os)
{
    *os << "backend " << s.backend << " lock_timeout " << s.lockTimeout.toStdString() << " zone " << s.zone.toStdString()
        << " adv " << s.advisoryLocks << " prepared " << s.prepared;
}

class TypedQueryJobTest : public TypedQueryTest {
protected:
    Session probe()
    {
        Session s;
        db::RunTypedQuery(d,
                          QStringLiteral("SELECT pg_backend_pid() AS pid, current_setting('lock_timeout') AS lt, current_setting('TimeZone') AS tz,"
                                         " (SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid()) AS adv,"
                                         " (SELECT COUNT(*) FROM pg_prepared_statements) AS prep"),
                          {}, [&](const db::Row &r) {
                              s = {r.value(0).toLongLong(), r.str(QStringLiteral("lt")), r.str(QStringLiteral("tz")),
                                   r.value(3).toLongLong(), r.value(4).toLongLong()};
                          });
        return s;
    }

    // The session a typed query should see: the shared connection's settings
    // on `backend`, nothing left behind.
    Session expected(qint64 backend)
    {
        return {backend, d.scalar(QStringLiteral("SELECT current_setting('lock_timeout')")).toString(),
                d.scalar(QStringLiteral("SELECT current_setting('TimeZone')")).toString(), 0, 0};
    }

    // True once the server no longer has the session `backend` (its ending
    // follows the closing of the connection a moment later).
    bool gone(qint64 backend)
    {
        for (int i = 0; i < 200; ++i) {
            if (second.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {backend}).toInt() == 0)
                return true;
            second.scalar(QStringLiteral("SELECT pg_sleep(0.05)"));
        }
        return false;
    }

    static bool runnerConnectionsLeft()
    {
        for (const QString &name : QSqlDatabase::connectionNames())
            if (name.startsWith(QStringLiteral("TypedQuery")))
                return true;
        return false;
    }
};

TEST_F(TypedQueryJobTest, StatementsOfAJobShareOneConnectionAndNothingOfOneReachesTheNext)
{
    const quint64 opened = db::TypedQueryConnectionsOpened();
    if (!pg) {
        {
            const db::TypedQueryJob job;
            for (int i = 0; i < 3; ++i) {
                int n = 0;
                db::RunTypedQuery(d, QStringLiteral("SELECT v FROM 敏感"), {}, [&](const db::Row &) { ++n; });
                EXPECT_EQ(n, 2);
            }
        }
        EXPECT_EQ(db::TypedQueryConnectionsOpened(), opened);
        EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA query_only")).toInt(), 0);
        return;
    }
    const State before = state();
    qint64 backend = 0;
    {
        const db::TypedQueryJob job;
        const Session first = probe();
        backend = first.backend;
        EXPECT_NE(backend, d.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong()) << "never the shared connection";
        EXPECT_EQ(first, expected(backend));
        // Functions that do, behind names the word check cannot know, what
        // would outlive a statement on its session; each followed by a probe
        // in the same job.
        for (const char *call : {"删行", "锁住", "改设置", "改时区", "取号", "大对象", "留语句"}) {
            const QString fn = QString::fromUtf8(call);
            try {
                db::RunTypedQuery(d, QStringLiteral("SELECT %1() AS v").arg(fn), {}, [](const db::Row &) {});
            } catch (const db::TypedQueryRefused &) {
            } catch (const db::Error &) {
            }
            EXPECT_EQ(probe(), expected(backend)) << "after " << call;
            EXPECT_EQ(state(), before) << "after " << call;
        }
        EXPECT_EQ(db::TypedQueryConnectionsOpened() - opened, 1u);
    }
    // The job's end keeps its connection for the next statements, in a job
    // or not, as clean as before.
    EXPECT_TRUE(runnerConnectionsLeft());
    EXPECT_EQ(state(), before);

    // A statement that ends its own session: the next one opens a fresh
    // connection, as clean as the first.
    {
        const db::TypedQueryJob job;
        EXPECT_EQ(probe(), expected(backend));
        EXPECT_THROW(db::RunTypedQuery(d, QStringLiteral("SELECT 自断() AS v"), {}, [](const db::Row &) {}), db::Error);
        const Session next = probe();
        EXPECT_NE(next.backend, backend);
        EXPECT_EQ(next, expected(next.backend));
        EXPECT_EQ(db::TypedQueryConnectionsOpened() - opened, 2u);
        EXPECT_TRUE(gone(backend));
        backend = next.backend;
    }
    EXPECT_EQ(probe(), expected(backend));
    EXPECT_EQ(probe(), expected(backend));
    EXPECT_EQ(db::TypedQueryConnectionsOpened() - opened, 2u);

    // Opening the database anew closes it.
    ASSERT_TRUE(common::OpenDatabase(tdb.user(), tdb.password(), tdb.database(), tdb.server(), tdb.driver()));
    EXPECT_FALSE(runnerConnectionsLeft());
    EXPECT_TRUE(gone(backend));
    EXPECT_EQ(state(), before);
}

TEST_F(TypedQueryJobTest, CollectionsInTurnShareTheKeptConnectionWhichIsOpenedAgainWhenLost)
{
    // An item of one raw-data column: every row of 敏感.
    evaluation::objective::RawDataRow col;
    col.number = QStringLiteral("Y-000001");
    col.select = QStringLiteral("SELECT v, 1 AS x FROM 敏感");
    col.codeField = col.nameField = QStringLiteral("v");
    col.valueField = QStringLiteral("x");
    col.paramFormat = QStringLiteral("YYYY-MM-DD");
    const evaluation::objective::CollectableItem item{QStringLiteral("K-000001"), QStringLiteral("样例"), QString(), QString(),
                                                      QStringLiteral("0"), QStringLiteral("部门"), false};
    auto codes = [&] {
        QStringList seen;
        for (const auto &row : evaluation::objective::Collect(d, item, {col}, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")))
            seen << row.code;
        seen.sort();
        return seen;
    };
    auto kept = [&] { return pg ? probe().backend : 0; };
    const quint64 opened = db::TypedQueryConnectionsOpened();
    const QStringList two{QStringLiteral("乙"), QStringLiteral("甲")};
    EXPECT_EQ(codes(), two);
    const qint64 backend = kept();
    // A row written and committed between two collections is in the second;
    // one another session has not committed yet is in neither.
    d.exec(QStringLiteral("INSERT INTO 敏感 (v) VALUES ('丙')"));
    const QStringList three{QStringLiteral("丙"), QStringLiteral("乙"), QStringLiteral("甲")};
    second.transaction([&] {
        second.exec(QStringLiteral("INSERT INTO 敏感 (v) VALUES ('丁')"));
        EXPECT_EQ(codes(), three);
    });
    EXPECT_EQ(kept(), backend);
    EXPECT_EQ(db::TypedQueryConnectionsOpened() - opened, pg ? 1u : 0u);
    second.exec(QStringLiteral("DELETE FROM 敏感 WHERE v IN ('丙', '丁')"));

    // On the kept connection a statement still cannot write, and the next
    // collection reads as before.
    const State before = state();
    col.select = pg ? QStringLiteral("SELECT v, 删行() AS x FROM 敏感") : QStringLiteral("SELECT v, changes() AS x FROM 敏感 WHERE v IN (DELETE FROM 敏感)");
    EXPECT_THROW(codes(), Refused);
    col.select = QStringLiteral("SELECT v, 1 AS x FROM 敏感");
    EXPECT_EQ(codes(), two);
    EXPECT_EQ(state(), before);
    if (!pg)
        return;
    EXPECT_EQ(kept(), backend);

    // The server ends the kept session between two collections: the next
    // one opens a fresh connection and collects as before.
    EXPECT_TRUE(second.scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {backend}).toBool());
    EXPECT_TRUE(gone(backend));
    EXPECT_EQ(codes(), two);
    const qint64 fresh = kept();
    EXPECT_NE(fresh, backend);
    EXPECT_EQ(probe(), expected(fresh));
    EXPECT_EQ(db::TypedQueryConnectionsOpened() - opened, 2u);
    EXPECT_EQ(state(), before);
}

TEST_F(TypedQueryJobTest, APrintAndACollectionShareOneConnection)
{
    // Two documents, each with its main and its list query.
    printing::PrintFormat f;
    f.格式名称 = QStringLiteral("样式");
    f.Sql = QStringLiteral("SELECT v FROM 敏感");
    f.LSql = QStringLiteral("SELECT v AS w FROM 敏感");
    f.头部 = 20;
    f.列表 = 5;
    printing::PrintElement listField = headField();
    listField.类别 = QStringLiteral("列表字段");
    listField.名称 = listField.内容 = QStringLiteral("w");
    listField.T = 1;
    printing::RecordingSurface surface;
    const quint64 opened = db::TypedQueryConnectionsOpened();
    printing::PrintJob(surface, d, f, {headField(), listField},
                       {printing::JobDocument{{QStringLiteral("v = ?"), {QStringLiteral("甲")}}, {QStringLiteral("v <> ?"), {QStringLiteral("甲")}}},
                        printing::JobDocument{{QStringLiteral("v = ?"), {QStringLiteral("乙")}}, {QStringLiteral("v <> ?"), {QStringLiteral("乙")}}}},
                       QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    QStringList printed;
    for (const auto &op : surface.texts())
        printed << op.text;
    EXPECT_EQ(printed, (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("乙"), QStringLiteral("甲")}));
    EXPECT_EQ(db::TypedQueryConnectionsOpened() - opened, pg ? 1u : 0u);
    EXPECT_EQ(runnerConnectionsLeft(), pg);

    // An item of three raw-data columns.
    QList<evaluation::objective::RawDataRow> columns;
    for (int i = 1; i <= 3; ++i) {
        evaluation::objective::RawDataRow col;
        col.number = QStringLiteral("Y-%1").arg(i, 6, 10, QLatin1Char('0'));
        col.select = QStringLiteral("SELECT v, %1 AS x FROM 敏感").arg(i);
        col.codeField = col.nameField = QStringLiteral("v");
        col.valueField = QStringLiteral("x");
        col.paramFormat = QStringLiteral("YYYY-MM-DD");
        columns << col;
    }
    const evaluation::objective::CollectableItem item{QStringLiteral("K-000001"), QStringLiteral("样例"), QString(), QString(),
                                                      QStringLiteral("0"), QStringLiteral("部门"), false};
    const auto rows = evaluation::objective::Collect(d, item, columns, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].code, QStringLiteral("乙"));
    EXPECT_EQ(rows[1].raw, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(db::TypedQueryConnectionsOpened() - opened, pg ? 1u : 0u);
}

TEST_F(TypedQueryTest, AQueryPastTheTimeLimitStopsWithItsMessage)
{
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("1")}});
    ASSERT_EQ(db::QueryTimeoutSeconds(), 1);
    const QString endless = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT COUNT(*) AS v FROM c");
    const State before = state();
    EXPECT_EQ(print(endless), QStringLiteral("打印格式“样式”的查询运行超过 1 秒仍未完成，已停止"));
    EXPECT_EQ(collect(endless), QStringLiteral("原始数据 Y-000001 的查询运行超过 1 秒仍未完成，已停止。"));
    EXPECT_EQ(state(), before);
    // The next query runs as usual.
    EXPECT_EQ(print(QStringLiteral("SELECT v FROM 敏感")), QString());
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("x")}});
    EXPECT_EQ(db::QueryTimeoutSeconds(), 30);
}

} // namespace

// A typed query on SQLite whose one call of the engine runs for minutes: the
// caller is told at the time limit while its thread's events turn, nothing of
// the call reaches it, the next typed query says the first has not ended, and
// the program's own statements go on. A program of its own: the call runs on
// in the background until the program ends.
#include "common/db.h"
#include "common/schema.h"
#include "common/typedquery.h"
#include "testdb.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(TypedQueryWait, OneCallOfTheEngineRunningForMinutesIsLeftAtTheLimit)
{
    if (testsupport::usingPostgres())
        GTEST_SKIP() << "the server cancels a statement between any two of its steps";
    testsupport::TestDatabase tdb;
    const db::Db d = db::main();
    const db::Db second = tdb.openSecond();
    common::createTables(d, {QStringLiteral("CREATE TABLE 敏感 (ID {ID}, v VARCHAR(20))")});
    d.exec(QStringLiteral("INSERT INTO 敏感 (v) VALUES ('甲'), ('乙')"));
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("2")}});

    int rows = 0;
    const auto run = [&](const QString &sql) {
        try {
            db::RunTypedQuery(d, sql, {}, [&](const db::Row &) { ++rows; });
        } catch (const db::TypedQueryRefused &r) {
            return r.message();
        }
        return QString();
    };
    int ticks = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();

    // One call of the engine's naive search: 100,000,000 × 1,000,000
    // characters to compare.
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(run(QStringLiteral("SELECT CAST(instr(printf('%.*c', 100000000, 'a'), printf('%.*c', 1000000, 'a') || 'b') AS TEXT) AS v")),
              QStringLiteral("运行超过 2 秒仍未完成，已停止"));
    // Bounds against a hang, not speed figures.
    EXPECT_GE(waited.elapsed(), 2000);
    EXPECT_LT(waited.elapsed(), 3000);
    // The thread's events turned meanwhile (about a hundred times).
    EXPECT_GE(ticks, 20);

    // The next typed query, while the call still runs, says so once its own
    // time is up.
    waited.restart();
    EXPECT_EQ(run(QStringLiteral("SELECT v FROM 敏感")), QStringLiteral("没有运行：上一个查询仍未结束，请稍后再试"));
    EXPECT_LT(waited.elapsed(), 3000);
    EXPECT_EQ(rows, 0);

    // The program's own statements do not wait for it.
    waited.restart();
    d.exec(QStringLiteral("UPDATE 敏感 SET v = '丙' WHERE v = '乙'"));
    EXPECT_EQ(second.scalar(QStringLiteral("SELECT COUNT(*) FROM 敏感 WHERE v = '丙'")).toInt(), 1);
    EXPECT_EQ(d.query(QStringLiteral("SELECT v FROM 敏感 ORDER BY ID")).size(), 2);
    EXPECT_LT(waited.elapsed(), 1000);
    tdb.writeSettings({});
}

} // namespace

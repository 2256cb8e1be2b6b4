// A typed query on SQLite whose one call of the engine runs for minutes: the
// caller is told at the time limit while its thread's events turn, a typed
// query asked meanwhile says the first has not ended, nothing of the call
// reaches anyone or runs on afterwards, and the program's own statements go
// on.
#include "common/db.h"
#include "common/schema.h"
#include "common/typedquery.h"
#include "common/typedquery/parts.h"
#include "testdb.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <csignal>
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
    QString meanwhile;
    qint64 worker = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // A typed query asked while the first runs (a window's timer).
        if (++ticks == 5)
            worker = db::typed::sqliteWorkerProcess();
        if (ticks == 10)
            meanwhile = run(QStringLiteral("SELECT v FROM 敏感"));
    });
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
    EXPECT_EQ(meanwhile, QStringLiteral("没有运行：上一个查询仍未结束，请稍后再试"));
    EXPECT_EQ(rows, 0);

    // The call was stopped with its process: nothing of it runs on, and the
    // next typed query runs at once in a worker started anew.
    ASSERT_GT(worker, 0);
    waited.restart();
    while (::kill(pid_t(worker), 0) == 0 && waited.elapsed() < 1000)
        QThread::msleep(5);
    EXPECT_NE(::kill(pid_t(worker), 0), 0);
    waited.restart();
    EXPECT_EQ(run(QStringLiteral("SELECT v FROM 敏感")), QString());
    EXPECT_LT(waited.elapsed(), 1000);
    EXPECT_EQ(rows, 2);
    EXPECT_NE(db::typed::sqliteWorkerProcess(), worker);

    // The program's own statements do not wait for it.
    waited.restart();
    d.exec(QStringLiteral("UPDATE 敏感 SET v = '丙' WHERE v = '乙'"));
    EXPECT_EQ(second.scalar(QStringLiteral("SELECT COUNT(*) FROM 敏感 WHERE v = '丙'")).toInt(), 1);
    EXPECT_EQ(d.query(QStringLiteral("SELECT v FROM 敏感 ORDER BY ID")).size(), 2);
    EXPECT_LT(waited.elapsed(), 1000);
    tdb.writeSettings({});
}

} // namespace

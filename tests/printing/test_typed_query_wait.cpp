// A typed query on SQLite whose one call of the engine runs for minutes, on
// the rows of a table: the caller is told at the time limit while its
// thread's events turn, a typed query asked meanwhile says the first has not
// ended, nothing of the call reaches anyone or runs on afterwards (its
// worker is killed), and the program's own saves, and a second program's at
// the same moment, go through at once, whether the text was a print's head
// or list query or an objective-data collection's.
#include "common/connection.h"
#include "common/db.h"
#include "common/schema.h"
#include "common/typedquery.h"
#include "common/typedquery/parts.h"
#include "testdb.h"
#include "typed_paths.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Runs `statements` in one transaction on a connection of a second program
// to `file`, opened and set up as the program opens its own; the engine's
// refusal, empty when written.
QString saveAsSecondProgram(const QString &file, const QStringList &statements)
{
    const QString name = QStringLiteral("second_program_save");
    QString failure;
    {
        QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        h.setDatabaseName(file);
        h.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        if (!h.open() || !common::PrepareSession(h).isEmpty()) {
            failure = h.lastError().text();
        } else {
            try {
                const db::Db d(name);
                d.transaction([&] {
                    for (const QString &sql : statements)
                        d.exec(sql);
                });
            } catch (const db::Error &e) {
                failure = e.description();
            }
            h.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return failure;
}

// The program's own save (a sign-report's rows) and, at the same moment, a
// second program's (a claim's), while a given-up call reads 敏感: each is
// written and seen, where a lock would keep them 30 s (the busy timeout)
// and then refuse them.
void expectSavesGoThrough(const QString &file, const db::Db &d, const db::Db &second)
{
    QString otherFailure = QStringLiteral("not run");
    qint64 otherTook = -1;
    QElapsedTimer waited;
    waited.start();
    std::thread other([&] {
        QElapsedTimer took;
        took.start();
        otherFailure = saveAsSecondProgram(file, {QStringLiteral("INSERT INTO 报销 (v) VALUES ('报销单')"),
                                                  QStringLiteral("UPDATE 敏感 SET v = '丁' WHERE v = '甲'")});
        otherTook = took.elapsed();
    });
    QString failure;
    try {
        d.transaction([&] {
            d.exec(QStringLiteral("INSERT INTO 签报 (v) VALUES ('签报')"));
            d.exec(QStringLiteral("UPDATE 敏感 SET v = '丙' WHERE v = '乙'"));
        });
    } catch (const db::Error &e) {
        failure = e.description();
    }
    const qint64 took = waited.elapsed();
    other.join();
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(otherFailure, QString());
    std::printf("saves while the given-up call reads: the program's %lld ms, the second program's %lld ms\n", qlonglong(took),
                qlonglong(otherTook));
    // Bounds that tell a save kept by a lock (the busy timeout's 30 s) from
    // one that was not, far above what a loaded machine takes: not speed
    // figures.
    EXPECT_LT(took, 15000);
    EXPECT_GE(otherTook, 0);
    EXPECT_LT(otherTook, 15000);
    EXPECT_EQ(second.scalar(QStringLiteral("SELECT COUNT(*) FROM 敏感 WHERE v IN ('丙', '丁')")).toInt(), 2);
    EXPECT_EQ(second.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报")).toInt(), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 报销")).toInt(), 1);
    EXPECT_EQ(d.query(QStringLiteral("SELECT v FROM 敏感 ORDER BY ID")).size(), 2);
}

// The table a given-up call reads, the two a save writes, and a time limit
// of 2 s.
void makeTables(testsupport::TestDatabase &tdb, const db::Db &d)
{
    common::createTables(d, {QStringLiteral("CREATE TABLE 敏感 (ID {ID}, v VARCHAR(20))"), QStringLiteral("CREATE TABLE 签报 (ID {ID}, v VARCHAR(20))"),
                             QStringLiteral("CREATE TABLE 报销 (ID {ID}, v VARCHAR(20))")});
    d.exec(QStringLiteral("INSERT INTO 敏感 (v) VALUES ('甲'), ('乙')"));
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("2")}});
}

// One call of the engine's naive search for each row of the table:
// 100,000,000 × 1,000,000 characters to compare, the table read meanwhile.
const QString MinutesOverTheTable =
    QStringLiteral("SELECT CAST(instr(printf('%.*c', 100000000, 'a'), printf('%.*c', 1000000, 'a') || v) AS TEXT) AS v FROM 敏感");

class TypedQueryWait : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testsupport::usingPostgres())
            GTEST_SKIP() << "the server cancels a statement between any two of its steps";
        makeTables(tdb, d);
    }
    void TearDown() override { tdb.writeSettings({}); }

    testsupport::TestDatabase tdb;
    db::Db d = db::main();
    db::Db second = tdb.openSecond();
};

TEST_F(TypedQueryWait, OneCallOfTheEngineRunningForMinutesIsLeftAtTheLimit)
{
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

    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(run(MinutesOverTheTable), QStringLiteral("运行超过 2 秒仍未完成，已停止"));
    // Not before the limit; and a bound against a wait for the call (it runs
    // for minutes), not a speed figure.
    EXPECT_GE(waited.elapsed(), 2000);
    EXPECT_LT(waited.elapsed(), 60000);
    // The thread's events turned meanwhile (a typed query was asked at the
    // tenth tick).
    EXPECT_GE(ticks, 10);
    EXPECT_EQ(meanwhile, QStringLiteral("没有运行：上一个查询仍未结束，请稍后再试"));
    EXPECT_EQ(rows, 0);

    // The call was stopped with its process: nothing of it runs on, and the
    // next typed query runs at once in a worker started anew.
    ASSERT_GT(worker, 0);
    // A bound against a hang, not a speed figure.
    waited.restart();
    while (::kill(pid_t(worker), 0) == 0 && waited.elapsed() < 30000)
        QThread::msleep(5);
    EXPECT_NE(::kill(pid_t(worker), 0), 0);
    // The next typed query runs (under a time limit far above what a loaded
    // machine takes): the given-up call holds nothing back.
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("600")}});
    EXPECT_EQ(run(QStringLiteral("SELECT v FROM 敏感")), QString());
    EXPECT_EQ(rows, 2);
    EXPECT_NE(db::typed::sqliteWorkerProcess(), worker);

    // The program's own statements do not wait for it.
    expectSavesGoThrough(tdb.database(), d, second);
}

// The same call as a print format's head or list query, or an objective-data
// item's raw-data query: the window is told at the limit, and no save waits.
enum class Way { Print, PrintList, Collection };

class GivenUpThroughAWay : public TypedQueryWait, public ::testing::WithParamInterface<Way> {};

TEST_P(GivenUpThroughAWay, KeepsNoSaveWaiting)
{
    QElapsedTimer waited;
    waited.start();
    const QString said = GetParam() == Way::Print       ? testsupport::printTypedHead(d, MinutesOverTheTable)
                         : GetParam() == Way::PrintList ? testsupport::printTypedList(d, MinutesOverTheTable)
                                                        : testsupport::collectTyped(d, MinutesOverTheTable);
    EXPECT_TRUE(said.contains(QStringLiteral("运行超过 2 秒仍未完成，已停止"))) << said.toStdString();
    // A bound against a wait for the call (it runs for minutes), not a
    // speed figure.
    EXPECT_LT(waited.elapsed(), 60000);
    expectSavesGoThrough(tdb.database(), d, second);
}

INSTANTIATE_TEST_SUITE_P(Ways, GivenUpThroughAWay, ::testing::Values(Way::Print, Way::PrintList, Way::Collection),
                         [](const ::testing::TestParamInfo<Way> &p) {
                             return p.param == Way::Print ? "Print" : p.param == Way::PrintList ? "PrintList" : "Collection";
                         });

} // namespace

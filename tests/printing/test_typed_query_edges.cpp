// Typed queries at the program's edges: a statement the engine refuses is
// said in the engine's own words through every way a typed text runs (a
// print's head, its head under a condition, its list, a collection), never
// as a lost connection; on SQLite the worker's own end (killed, crashed,
// missing, not a program) is said in the program's words; the database file
// holds every save once the program has closed it (quitting, logging in
// again), and its -wal stays bounded while eight programs save.
#include "process_ended.h"
#include "common/connection.h"
#include "common/db.h"
#include "common/schema.h"
#include "common/typedquery.h"
#include "common/typedquery/parts.h"
#include "printing/print_engine.h"
#include "scripted_dialogs.h"
#include "testdb.h"
#include "typed_paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class TypedEdges : public ::testing::Test {
protected:
    void SetUp() override
    {
        common::createTables(d, {QStringLiteral("CREATE TABLE 敏感 (ID {ID}, v VARCHAR(20))")});
        d.exec(QStringLiteral("INSERT INTO 敏感 (v) VALUES ('甲'), ('乙')"));
    }

    // The head field "v" over `sql` under the condition "v = ?" ('甲').
    QString printHeadUnderCondition(const QString &sql)
    {
        printing::PrintFormat f;
        f.Sql = sql;
        f.头部 = 20;
        f.格式名称 = QStringLiteral("样式");
        printing::RecordingSurface s;
        printing::JobDocument doc;
        doc.condition = {QStringLiteral("v = ?"), {QStringLiteral("甲")}};
        try {
            printing::PrintJob(s, d, f, {testsupport::typedHeadField()}, {doc}, QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        } catch (const printing::PrintError &err) {
            return err.text();
        } catch (const db::Error &err) {
            return QStringLiteral("db:") + err.description();
        }
        return QString();
    }

    // What each way says of `sql`: the head, the head under a condition,
    // the list, the collection.
    QStringList everyWay(const QString &sql)
    {
        return {testsupport::printTypedHead(d, sql), printHeadUnderCondition(sql), testsupport::printTypedList(d, sql),
                testsupport::collectTyped(d, sql)};
    }

    // What every way says of a refusal in `words`.
    static QStringList refusedEveryWay(const QString &words)
    {
        const QString printed = QStringLiteral("打印格式“样式”的查询不能执行：") + words;
        return {printed, printed, printed, QStringLiteral("原始数据 Y-000001 的查询不能执行：") + words + QStringLiteral("。")};
    }

    testsupport::TestDatabase tdb;
    db::Db d = db::main();
    ScriptedDialogs dialogs;
    bool pg = testsupport::usingPostgres();
};

TEST_F(TypedEdges, AStatementTheEngineRefusesIsSaidInItsWordsOnEveryWay)
{
    QString deep = QStringLiteral("1");
    for (int i = 0; i < 1100; ++i)
        deep += QStringLiteral(" + 1");
    struct Case {
        const char *what;
        QString sql, words;
    };
    const QList<Case> cases =
        pg ? QList<Case>{
                 {"syntax error", QStringLiteral("SELECT v FORM 敏感"), QStringLiteral("syntax error at or near \"敏感\"")},
                 {"missing table", QStringLiteral("SELECT v FROM 压测靶子"), QStringLiteral("relation \"压测靶子\" does not exist")},
                 {"missing column", QStringLiteral("SELECT 无此列 AS v FROM 敏感"), QStringLiteral("column \"无此列\" does not exist")},
                 {"malformed JSON", QStringLiteral("SELECT CAST(CAST('{x' AS json) AS TEXT) AS v FROM 敏感"),
                  QStringLiteral("invalid input syntax for type json")},
             }
           : QList<Case>{
                 {"syntax error", QStringLiteral("SELECT v FORM 敏感"), QStringLiteral("near \"敏感\": syntax error")},
                 {"missing table", QStringLiteral("SELECT v FROM 压测靶子"), QStringLiteral("no such table: 压测靶子")},
                 {"missing column", QStringLiteral("SELECT 无此列 AS v FROM 敏感"), QStringLiteral("no such column: 无此列")},
                 {"malformed JSON", QStringLiteral("SELECT json_extract('{x', '$.a') AS v FROM 敏感"), QStringLiteral("malformed JSON")},
                 {"too deep an expression", QStringLiteral("SELECT %1 AS v FROM 敏感").arg(deep),
                  QStringLiteral("Expression tree is too large (maximum depth 1000)")},
             };
    for (const Case &c : cases) {
        const QStringList said = everyWay(c.sql);
        const QStringList expected = refusedEveryWay(c.words);
        for (int way = 0; way < said.size(); ++way) {
            // The server adds its detail after the reason (the line of a
            // broken JSON text).
            EXPECT_TRUE(said[way].startsWith(pg ? expected[way].chopped(way == 3 ? 1 : 0) : expected[way]))
                << c.what << " way " << way << ": " << said[way].toStdString();
            if (!pg) {
                EXPECT_EQ(said[way], expected[way]) << c.what << " way " << way;
            }
            EXPECT_FALSE(said[way].contains(db::ConnectionLostText())) << c.what << " way " << way;
        }
    }
    // The engine's refusals leave the next typed query running.
    EXPECT_EQ(testsupport::printTypedList(d, QStringLiteral("SELECT v FROM 敏感")), QString());
}

// A statement that runs until its worker ends: it counts for ever.
const QString Endless = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) AS v FROM n");

TEST_F(TypedEdges, TheWorkersOwnEndIsSaidInTheProgramsWords)
{
    if (pg)
        GTEST_SKIP() << "on PostgreSQL typed queries run on the server";
    const QString name = QStringLiteral("tavrin_sqlite_worker");
    // Ends the worker while `sql` runs in it, with `signal`, as soon as the
    // worker runs it (from the caller's own timer: its events turn while it
    // waits); what the print's list says.
    const auto endedWith = [&](int signal) {
        QTimer timer;
        timer.setInterval(5);
        bool sent = false;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (const qint64 pid = db::typed::sqliteWorkerProcess(); pid > 0 && !sent) {
                sent = true;
                ::kill(pid_t(pid), signal);
            }
        });
        timer.start();
        return testsupport::printTypedList(d, Endless);
    };
    const QString killed =
        QStringLiteral("运行查询的程序 %1 被结束了（其他程序结束了它，或系统内存不足），查询没有完成，请再试一次").arg(name);
    const QString crashed = QStringLiteral("运行查询的程序 %1 出错退出了，查询没有完成，请再试一次").arg(name);
    const struct {
        int signal;
        QString words;
    } ends[] = {{SIGKILL, killed}, {SIGTERM, killed}, {SIGSEGV, crashed}, {SIGABRT, crashed}};
    for (const auto &e : ends) {
        EXPECT_EQ(endedWith(e.signal), QStringLiteral("打印格式“样式”的查询不能执行：") + e.words) << strsignal(e.signal);
        // The next typed query starts a worker anew.
        EXPECT_EQ(testsupport::printTypedList(d, QStringLiteral("SELECT v FROM 敏感")), QString());
    }

    // The program closing its database meanwhile (a new login) ends the
    // statement with its worker: its connection is gone.
    {
        QTimer timer;
        timer.setInterval(5);
        qint64 worker = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (const qint64 pid = db::typed::sqliteWorkerProcess(); pid > 0 && !worker) {
                worker = pid;
                db::CloseTypedQueryConnection(QStringLiteral("DbConnection"));
            }
        });
        timer.start();
        EXPECT_EQ(testsupport::printTypedList(d, Endless), QStringLiteral("db:") + db::ConnectionLostText());
        ASSERT_GT(worker, 0);
        EXPECT_NE(::kill(pid_t(worker), 0), 0) << "the worker was ended and waited for";
        EXPECT_EQ(db::typed::sqliteWorkerProcess(), 0);
    }

    // A worker that is not there, or not a program: named by its file alone,
    // in words, without the folder nor the system's text.
    const QString folder = tdb.scratchDir() + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString missing = folder + QLatin1Char('/') + name;
    const QString textFile = folder + QStringLiteral("/text/") + name;
    const QString notAProgram = folder + QStringLiteral("/garbage/") + name;
    for (const QString &file : {textFile, notAProgram}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x01\x02 not a program\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(notAProgram).constData(), 0755), 0);
    const QString notRunnable = QStringLiteral("运行查询的程序 %1 不能启动（它不是可以运行的文件），查询没有运行，请重新安装本程序").arg(name);
    const struct {
        QString file, words;
    } starts[] = {{missing, QStringLiteral("找不到运行查询的程序 %1（它应在本程序所在的文件夹中），查询没有运行，请重新安装本程序").arg(name)},
                  {textFile, notRunnable},
                  {notAProgram, notRunnable}};
    const auto restore = qScopeGuard([] {
        db::CloseTypedQueryConnection(QStringLiteral("DbConnection"));
        db::typed::setSqliteWorkerPath(QByteArray());
    });
    for (const auto &s : starts) {
        db::CloseTypedQueryConnection(QStringLiteral("DbConnection"));
        db::typed::setSqliteWorkerPath(QFile::encodeName(s.file));
        const QStringList said = everyWay(QStringLiteral("SELECT v FROM 敏感"));
        EXPECT_EQ(said, refusedEveryWay(s.words)) << s.file.toStdString();
        for (const QString &text : said)
            EXPECT_FALSE(text.contains(folder) || text.contains(QStringLiteral("No such")) || text.contains(QStringLiteral("denied")))
                << text.toStdString();
    }
}


// A caller that gives up on a statement (its row function throws, as a
// print whose list lacks a field does): after the worker's end, in the
// moment before the runner has marked the statement ended, the worker is
// kept; while the worker still runs, it is killed and waited for. Either
// way the next print runs on a worker that is alive.
TEST_F(TypedEdges, AStatementGivenUpAtAnyMomentLeavesTheNextPrintRunning)
{
    if (pg)
        GTEST_SKIP() << "on PostgreSQL typed queries run on the server";
    struct Stop {};
    // The rows never end within the limits: the worker runs as the caller
    // gives up on the first row.
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryMaxRows"), QStringLiteral("1000000000")}, {QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("600")}});
    const auto restore = qScopeGuard([&] { tdb.writeSettings({}); });
    const QString endless = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i AS v FROM n");
    const struct {
        const char *what;
        QString sql;
        // The row the caller gives up on (from 1).
        int stopAt;
        bool workerKept;
        int rounds;
    } cases[] = {
        // The worker's end comes with the rows: the caller gives up after it.
        {"the last row of a short result", QStringLiteral("SELECT v FROM 敏感 ORDER BY v"), 2, true, 1000},
        {"the first row of endless rows", endless, 1, false, 20},
    };
    ASSERT_EQ(testsupport::printTypedList(d, QStringLiteral("SELECT v FROM 敏感")), QString());
    for (const auto &c : cases) {
        int kept = 0, printed = 0;
        for (int round = 0; round < c.rounds; ++round) {
            const qint64 worker = db::typed::sqliteWorkerProcess();
            ASSERT_GT(worker, 0) << c.what;
            int rows = 0;
            EXPECT_THROW(db::RunTypedQuery(d, c.sql, {},
                                           [&](const db::Row &) {
                                               if (++rows == c.stopAt)
                                                   throw Stop();
                                           }),
                         Stop)
                << c.what;
            const QString said = testsupport::printTypedList(d, QStringLiteral("SELECT v FROM 敏感"));
            printed += said.isEmpty();
            EXPECT_EQ(said, QString()) << c.what << " round " << round;
            // A worker killed was waited for before the print was handed over.
            const bool same = db::typed::sqliteWorkerProcess() == worker;
            kept += same;
            if (!same) {
                EXPECT_NE(::kill(pid_t(worker), 0), 0) << c.what << ": the killed worker was not waited for";
            }
        }
        std::printf("%s: %d of %d rounds kept the worker, %d printed after\n", c.what, kept, c.rounds, printed);
        EXPECT_EQ(kept, c.workerKept ? c.rounds : 0) << c.what;
        EXPECT_EQ(printed, c.rounds) << c.what;
    }
}

// A child process (a fork of the test) that runs `run` and ends; its pid, and
// the test's end of a pipe on which it wrote what `run` gave.
struct Child {
    pid_t pid = -1;
    int fd = -1;
    // What the child wrote, once it ended.
    QByteArray finish()
    {
        QByteArray out;
        char buf[4096];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
            out.append(buf, n);
        ::close(fd);
        ::waitpid(pid, nullptr, 0);
        return out;
    }
};

Child forkChild(const std::function<QByteArray()> &run)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        const QByteArray out = run();
        (void)!::write(ends[1], out.constData(), size_t(out.size()));
        ::_exit(0);
    }
    ::close(ends[1]);
    return {pid, ends[0]};
}

// Rows in 存档 as a second program reads the database file `file` alone.
int rowsInFileAlone(const QString &file, const QString &scratch)
{
    const QString copy = scratch + QStringLiteral("/copy-%1.db").arg(QFileInfo(file).size());
    QFile::remove(copy);
    if (!QFile::copy(file, copy))
        return -1;
    int rows = -1;
    {
        QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy_reader"));
        h.setDatabaseName(copy);
        if (h.open()) {
            QSqlQuery q(h);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM 存档")) && q.next())
                rows = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("copy_reader"));
    return rows;
}

TEST_F(TypedEdges, TheFileAloneHoldsEverySaveOnceTheProgramClosedIt)
{
    if (pg)
        GTEST_SKIP() << "a server's database is no file of the workstation's";
    const QString file = tdb.database();
    const QString log = file + QStringLiteral("-wal");
    const auto login = [&] { return common::OpenDatabase(tdb.user(), tdb.password(), file, tdb.server(), tdb.driver()); };
    // A session as the program has it: logged in, saves, a print and a
    // collection (whose worker reads the file meanwhile).
    const auto session = [&](int saves) {
        const db::Db main = db::main();
        for (int i = 0; i < saves; ++i)
            main.transaction([&] { main.exec(QStringLiteral("INSERT INTO 存档 (v) VALUES (?)"), {QStringLiteral("第%1次").arg(i)}); });
        EXPECT_EQ(testsupport::printTypedList(main, QStringLiteral("SELECT v FROM 存档")), QString());
        EXPECT_EQ(testsupport::collectTyped(main, QStringLiteral("SELECT v FROM 存档")), QString());
        EXPECT_GT(db::typed::sqliteWorkerProcess(), 0);
    };
    common::createTables(d, {QStringLiteral("CREATE TABLE 存档 (ID {ID}, v VARCHAR(20))")});
    ASSERT_TRUE(login());
    session(3);
    ASSERT_TRUE(QFileInfo::exists(log)) << "the saves are in the log while the program has the file";

    // Logging in again closes the file first: the file alone holds them.
    ASSERT_TRUE(login());
    EXPECT_EQ(rowsInFileAlone(file, tdb.scratchDir()), 3);

    // Quitting: no -wal is left, and the file alone holds every save.
    session(2);
    common::CloseProgramDatabase();
    EXPECT_EQ(db::typed::sqliteWorkerProcess(), 0);
    EXPECT_FALSE(QFileInfo::exists(log));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-shm")));
    EXPECT_EQ(rowsInFileAlone(file, tdb.scratchDir()), 5);
    ASSERT_TRUE(login());
}

// Waits for `done`, at most `ms` (a bound against a hang, not a figure).
bool waitUntil(const std::function<bool()> &done, int ms = 60000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms)
            return false;
        QThread::msleep(5);
    }
    return true;
}

TEST_F(TypedEdges, TheWorkerStartsAheadAndNeverOutlivesTheProgram)
{
    if (pg)
        GTEST_SKIP() << "on PostgreSQL typed queries run on the server";
    // As the print dialog or the collection window opens: the worker starts
    // and opens its connection to the file before any typed query; the
    // first one runs on them.
    db::CloseTypedQueryConnection(d.connectionName());
    const quint64 opened = db::TypedQueryConnectionsOpened();
    db::PrepareTypedQueries(d);
    ASSERT_TRUE(waitUntil([&] { return db::TypedQueryConnectionsOpened() == opened + 1; }));
    const qint64 worker = db::typed::sqliteWorkerProcess();
    ASSERT_GT(worker, 0);
    EXPECT_EQ(testsupport::printTypedList(d, QStringLiteral("SELECT v FROM 敏感")), QString());
    EXPECT_EQ(db::typed::sqliteWorkerProcess(), worker);
    EXPECT_EQ(db::TypedQueryConnectionsOpened(), opened + 1);
    // Opened again while its worker reads the file: nothing more is done.
    db::PrepareTypedQueries(d);
    EXPECT_EQ(testsupport::printTypedList(d, QStringLiteral("SELECT v FROM 敏感")), QString());
    EXPECT_EQ(db::TypedQueryConnectionsOpened(), opened + 1);

    // A program killed the instant its worker started, before the worker
    // ran anything of its own (it is stopped there): the worker ends with it.
    QProcess program;
    program.start(QStringLiteral(TAVRIN_AHEAD_PROGRAM), {tdb.database()});
    ASSERT_TRUE(program.waitForReadyRead(30000)) << program.readAllStandardError().toStdString();
    const qint64 started = program.readLine().trimmed().toLongLong();
    if (started > 0)
        ::kill(pid_t(started), SIGSTOP);
    program.kill();
    program.waitForFinished();
    ASSERT_GT(started, 0);
    EXPECT_TRUE(waitUntil([&] { return testsupport::ProcessEnded(started); })) << "the worker outlived its program";
    if (!testsupport::ProcessEnded(started))
        ::kill(pid_t(started), SIGKILL);
}

// A worker slow to start (held before it runs past the user's time limit,
// as on a loaded machine): its start, begun as a window opened or by the
// user's first query, is the program's own and never counted against that
// limit nor told as the user's query still running; the first query gives
// its rows. A second query the user asks meanwhile (a window's timer) is
// told the first has not ended.
TEST_F(TypedEdges, AWorkerSlowToStartIsNeverTheUsersQueryStillRunning)
{
    if (pg)
        GTEST_SKIP() << "on PostgreSQL typed queries run on the server";
    // The worker runs once the gate is there.
    const QString gate = tdb.scratchDir() + QStringLiteral("/gate");
    const QString held = tdb.scratchDir() + QStringLiteral("/held_worker");
    {
        QFile f(held);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nwhile [ ! -e '%1' ]; do sleep 0.02; done\nexec '%2'\n")
                    .arg(gate, QStringLiteral(TAVRIN_SQLITE_WORKER_FILE))
                    .toUtf8());
    }
    ASSERT_EQ(::chmod(QFile::encodeName(held).constData(), 0755), 0);
    const int limit = 3;
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryTimeout"), QString::number(limit)}});
    const auto restore = qScopeGuard([&] {
        db::CloseTypedQueryConnection(d.connectionName());
        db::typed::setSqliteWorkerPath(QByteArray());
        tdb.writeSettings({});
    });
    const auto run = [&](int &rows) {
        try {
            db::RunTypedQuery(d, QStringLiteral("SELECT v FROM 敏感"), {}, [&](const db::Row &) { ++rows; });
        } catch (const db::TypedQueryRefused &r) {
            return r.message();
        }
        return QString();
    };
    const struct {
        const char *what;
        bool ahead;
    } cases[] = {{"started as a window opened", true}, {"started by the first query", false}};
    for (const auto &c : cases) {
        QFile::remove(gate);
        db::CloseTypedQueryConnection(d.connectionName());
        db::typed::setSqliteWorkerPath(QFile::encodeName(held));
        if (c.ahead)
            db::PrepareTypedQueries(d);
        QElapsedTimer asked;
        QString meanwhile = QStringLiteral("not asked");
        int otherRows = 0;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (meanwhile == QLatin1String("not asked"))
                meanwhile = run(otherRows);
            // Held past the limit, by the test's own clock.
            if (asked.elapsed() > (limit + 1) * 1000 && !QFile::exists(gate))
                QFile(gate).open(QIODevice::WriteOnly);
        });
        timer.start();
        asked.start();
        int rows = 0;
        EXPECT_EQ(run(rows), QString()) << c.what;
        timer.stop();
        EXPECT_EQ(rows, 2) << c.what;
        EXPECT_TRUE(QFile::exists(gate)) << c.what << ": the worker ran before the limit passed";
        EXPECT_EQ(meanwhile, QStringLiteral("没有运行：上一个查询仍未结束，请稍后再试")) << c.what;
        EXPECT_EQ(otherRows, 0) << c.what;
        // The next query runs on the worker started.
        rows = 0;
        EXPECT_EQ(run(rows), QString()) << c.what;
        EXPECT_EQ(rows, 2) << c.what;
    }
}

// The process's peak resident memory since the last resetPeak() (which sets
// it to what is resident then), in bytes.
qint64 residentPeak()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray all = status.readAll();
    const qsizetype at = all.indexOf("VmHWM:");
    return at < 0 ? -1 : all.mid(at + 6, all.indexOf('\n', at) - at - 6).replace("kB", "").trimmed().toLongLong() * 1024;
}

bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// Rows of large values, each within the size limit, as many as would hold
// several times over it, and results that fit: what the program and the
// worker hold together at their peaks, above what they held before, stays
// under 1.3 times the limit, on every way; a result whose rows and the texts
// made of them fit runs, any other says the size message.
TEST_F(TypedEdges, RowsThatEachFitAreHeldOnceWithinTheSizeLimit)
{
    if (pg)
        GTEST_SKIP() << "the server sends a row whole, within its own 1 GB";
    const auto rows = [](int n, const QString &value) {
        return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) SELECT %2 AS v FROM n")
            .arg(n)
            .arg(value);
    };
    const qint64 MB = 1024 * 1024;
    // Whether each way runs (the head takes the first row; the list and the
    // collection keep a text of each row, a blob's two bytes a byte, and the
    // list draws a copy of it): the texts kept stay within the limit; with
    // the value as its text is made, the worker's copies of it (of the next
    // row beside it where rows follow, of a printf text as it is built) and
    // the next row's value, within the limit and a quarter.
    struct Case {
        qint64 limit;
        int rows;
        QString value;
        bool head, list, collection;
        QString sql = {};
    };
    Case cases[] = {
        {256 * MB, 20, QStringLiteral("randomblob(250000000)"), false, false, false},
        {256 * MB, 20, QStringLiteral("randomblob(50000000)"), true, false, false},
        {256 * MB, 20, QStringLiteral("printf('%.*c', 50000000, 'x')"), true, false, false},
        {256 * MB, 1, QStringLiteral("printf('%.*c', 45000000, 'x')"), true, true, true},
        {256 * MB, 1, QStringLiteral("randomblob(64000000)"), true, false, true},
        {256 * MB, 1, QStringLiteral("randomblob(80000000)"), true, false, false},
        {256 * MB, 1, QStringLiteral("randomblob(100000000)"), false, false, false},
        // The heaviest cases: about 1.3 GB held at their peaks.
        {1024 * MB, 20, QStringLiteral("randomblob(250000000)"), true, false, false},
        {1024 * MB, 20, QStringLiteral("randomblob(50000000)"), true, false, false},
    };
    for (Case &c : cases)
        c.sql = rows(c.rows, c.value);
    for (const auto &c : cases) {
        // The size limit is what is tested: the time limit is far above
        // what a loaded machine takes for the heaviest case.
        tdb.writeSettings({{QStringLiteral("DBConfig/QueryMaxBytes"), QString::number(c.limit)}, {QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("600")}});
        const QString size = QStringLiteral("%1 MB").arg(c.limit / MB);
        const QString ways[] = {QStringLiteral("head"), QStringLiteral("list"), QStringLiteral("collection")};
        const bool runs[] = {c.head, c.list, c.collection};
        for (int way = 0; way < 3; ++way) {
            ASSERT_TRUE(resetPeak());
            const qint64 before = residentPeak();
            const QString said = way == 0   ? testsupport::printTypedHead(d, c.sql)
                                 : way == 1 ? testsupport::printTypedList(d, c.sql)
                                            : testsupport::collectTyped(d, c.sql);
            const qint64 program = residentPeak() - before, worker = db::typed::sqliteWorkerPeak();
            std::printf("%d rows of %s, limit %s, %s: %s, program %lld MB, worker %lld MB, together %.2f of the limit\n", c.rows,
                        qPrintable(c.value), qPrintable(size), qPrintable(ways[way]), said.isEmpty() ? "runs" : "refused",
                        program / MB, worker / MB, double(program + worker) / double(c.limit));
            const QString refused = way < 2 ? QStringLiteral("打印格式“样式”的查询结果超过 %1，已停止").arg(size)
                                            : QStringLiteral("原始数据 Y-000001 的查询结果超过 %1，已停止。").arg(size);
            EXPECT_EQ(said, runs[way] ? QString() : refused) << c.sql.toStdString() << " " << ways[way].toStdString();
            if (db::typed::SanitizedBuild)
                continue; // the sanitizer's own memory is in every figure
            EXPECT_GT(worker, 0);
            EXPECT_LT(program + worker, c.limit * 13 / 10) << c.sql.toStdString() << " " << ways[way].toStdString();
        }
    }
    tdb.writeSettings({});
}

// A database file in WAL mode on a medium the program may not write (a
// folder, and a file or the files beside it, it may only read; the program
// that opens it is a user who is not the superuser, for whom nothing is
// read-only): it opens read-only, said in words, and reads what the file
// holds, its -wal included; prints and collections run on it; a save says in
// words that it cannot be saved there. Where it cannot be read without
// writing, it says so and does not open; where the files beside it may be
// written, it opens and saves as any other.
TEST_F(TypedEdges, AFileInWalModeOnAMediumTheProgramMayNotWriteOpensReadOnlyInWords)
{
    if (pg)
        GTEST_SKIP() << "a server's database is no file of the workstation's";
    QTemporaryDir medium(QDir::tempPath() + QStringLiteral("/medium-XXXXXX"));
    ASSERT_TRUE(medium.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(medium.path()).constData(), 0755), 0);
    // The file as the program leaves it: three rows written back; `inLog`:
    // a fourth left in its -wal, with its -shm, as a program ended by a kill
    // leaves them.
    const QString made = medium.filePath(QStringLiteral("made.db"));
    const auto make = [&](bool inLog) {
        for (const QString &end : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(made + end);
        const QString name = QStringLiteral("medium_maker");
        {
            QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            h.setDatabaseName(made);
            EXPECT_TRUE(h.open());
            EXPECT_EQ(common::PrepareSession(h), QString());
            EXPECT_TRUE(QSqlQuery(h).exec(QStringLiteral("CREATE TABLE 档 (v TEXT)")));
            EXPECT_TRUE(QSqlQuery(h).exec(QStringLiteral("INSERT INTO 档 (v) VALUES ('甲'), ('乙'), ('丙')")));
            if (inLog) {
                EXPECT_TRUE(QSqlQuery(h).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
                EXPECT_TRUE(QSqlQuery(h).exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
                EXPECT_TRUE(QSqlQuery(h).exec(QStringLiteral("INSERT INTO 档 (v) VALUES ('戊')")));
                // Copied while the program still has them.
                for (const QString &end : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                    EXPECT_TRUE(QFile::copy(made + end, made + end + QStringLiteral(".kept")));
            }
            h.close();
        }
        QSqlDatabase::removeDatabase(name);
        if (inLog)
            for (const QString &end : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
                QFile::remove(made + end);
                EXPECT_TRUE(QFile::rename(made + end + QStringLiteral(".kept"), made + end));
            }
    };
    const QString readOnly = QStringLiteral("数据库文件“%1”使用 WAL 日志模式，而程序不能写入它或它所在的文件夹，程序以只读方式打开它：可以查看，不能保存。");
    const QString cannotOpen = QStringLiteral("错误信息：数据库文件“%1”使用 WAL 日志模式，而程序不能写入它或它所在的文件夹，无法打开它："
                                              "请把它复制到可以写入的文件夹中再打开。");
    struct Case {
        const char *what;
        bool inLog;
        // The modes of the file, its -wal and its -shm (0: not there).
        int file, log, shm;
        // What the program says as it opens it ("%1": the file), the rows
        // it reads and what a save says.
        QString opening;
        int rows;
        QString saved;
    };
    const Case cases[] = {
        {"a file and its folder it may only read", false, 0444, 0, 0, readOnly + QStringLiteral("|opened=1"), 3, db::ReadOnlyFileText()},
        {"a file it may write in a folder it may only read", false, 0666, 0, 0, readOnly + QStringLiteral("|opened=1"), 3,
         db::ReadOnlyFileText()},
        {"its -wal and -shm left beside it", true, 0444, 0444, 0444, readOnly + QStringLiteral("|opened=1"), 4, db::ReadOnlyFileText()},
        {"its -wal left beside it without its -shm", true, 0444, 0444, 0, cannotOpen + QStringLiteral("|opened=0"), 0, QString()},
        {"its -wal and -shm it may write in a folder it may only read", true, 0666, 0666, 0666, QStringLiteral("|opened=1"), 4,
         QString()},
    };
    int n = 0;
    for (const Case &c : cases) {
        make(c.inLog);
        const QString folder = medium.filePath(QStringLiteral("只读%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/档案.db");
        const struct {
            QString end;
            int mode;
        } parts[] = {{QString(), c.file}, {QStringLiteral("-wal"), c.log}, {QStringLiteral("-shm"), c.shm}};
        for (const auto &part : parts) {
            if (part.mode == 0)
                continue;
            ASSERT_TRUE(QFile::copy(made + part.end, file + part.end)) << c.what << " " << part.end.toStdString();
            ASSERT_EQ(::chmod(QFile::encodeName(file + part.end).constData(), mode_t(part.mode)), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        const auto back = qScopeGuard([&] { ::chmod(QFile::encodeName(folder).constData(), 0755); });

        QProcess program;
        program.start(QStringLiteral(TAVRIN_READONLY_PROGRAM), {file});
        ASSERT_TRUE(program.waitForFinished(120000)) << c.what;
        EXPECT_EQ(program.exitCode(), 0) << c.what << ": " << program.readAllStandardError().toStdString();
        const QStringList said = QString::fromUtf8(program.readAllStandardOutput()).split(u'\n');
        const QString opening = c.opening.contains(QStringLiteral("%1")) ? c.opening.arg(QDir::toNativeSeparators(file)) : c.opening;
        const QStringList expected = c.rows == 0 ? QStringList{opening}
                                                 : QStringList{opening, QStringLiteral("rows=%1").arg(c.rows), QString(), QString(),
                                                               QString(), c.saved};
        EXPECT_EQ(said, expected) << c.what;
    }
}

// The size of the -wal beside `file`, in bytes (-1 without one).
qint64 logBytes(const QString &file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(file + QStringLiteral("-wal")).constData(), &st) == 0 ? qint64(st.st_size) : -1;
}

// A connection named `name` to `file`, opened and set up as the program opens
// its own; false when it does not open.
bool openAsTheProgram(const QString &name, const QString &file)
{
    QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    h.setDatabaseName(file);
    h.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    return h.open() && common::PrepareSession(h).isEmpty();
}

void closeAsTheProgram(const QString &name)
{
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

// A program on `file` makes `saves` saves of 256 KB each (a row added, its
// older ones removed), reading its rows back after each; the saves made and
// read back.
int saveAsAProgram(const QString &file, int program, int saves)
{
    const QString name = QStringLiteral("saver%1").arg(program);
    int made = 0;
    try {
        if (openAsTheProgram(name, file)) {
            const db::Db d(name);
            const QByteArray value(256 * 1024, char('a' + program));
            for (int i = 0; i < saves; ++i) {
                d.transaction([&] {
                    d.exec(QStringLiteral("INSERT INTO 负载 (程序, 次, v) VALUES (?, ?, ?)"), {program, i, value});
                    d.exec(QStringLiteral("DELETE FROM 负载 WHERE 程序 = ? AND 次 < ?"), {program, i - 4});
                });
                if (d.scalar(QStringLiteral("SELECT MAX(次) FROM 负载 WHERE 程序 = ?"), {program}).toInt() != i)
                    break;
                ++made;
            }
        }
    } catch (const std::exception &) {
    }
    closeAsTheProgram(name);
    return made;
}

// Another program reading 负载 in one transaction, which holds its snapshot
// (and so the part of the log it reads) until it is told to end it.
struct HeldReader {
    int held[2] = {-1, -1}, go[2] = {-1, -1};
    Child child;
    bool ended = false;

    explicit HeldReader(const QString &file)
    {
        if (::pipe(held) != 0 || ::pipe(go) != 0)
            return;
        child = forkChild([&] {
            ::close(held[0]);
            ::close(go[1]);
            QByteArray said = "not opened";
            if (openAsTheProgram(QStringLiteral("reader"), file)) {
                QSqlDatabase h = QSqlDatabase::database(QStringLiteral("reader"), false);
                const auto rows = [&] {
                    QSqlQuery q(h);
                    return q.exec(QStringLiteral("SELECT COUNT(*) FROM 负载")) && q.next() ? q.value(0).toInt() : -1;
                };
                h.transaction();
                const int before = rows();
                (void)!::write(held[1], "held", 4);
                char c = 0;
                (void)!::read(go[0], &c, 1);
                said = QByteArray::number(before) + ' ' + QByteArray::number(rows());
                h.commit();
            }
            closeAsTheProgram(QStringLiteral("reader"));
            return said;
        });
        ::close(held[1]);
        ::close(go[0]);
    }
    ~HeldReader()
    {
        if (child.pid > 0 && !ended)
            end();
    }
    HeldReader(const HeldReader &) = delete;
    HeldReader &operator=(const HeldReader &) = delete;
    // Once the reader holds its snapshot: true.
    bool holds()
    {
        char said[4] = {};
        return ::read(held[0], said, sizeof said) == 4 && memcmp(said, "held", 4) == 0;
    }
    // Ends the reader's transaction; the rows it read as it began and as it
    // ended ("before after").
    QByteArray end()
    {
        ended = true;
        (void)!::write(go[1], "g", 1);
        ::close(go[1]);
        ::close(held[0]);
        return child.finish();
    }
};

TEST_F(TypedEdges, EightProgramsSavingKeepTheLogUnderItsBound)
{
    if (pg)
        GTEST_SKIP() << "a server's database is no file of the workstation's";
    const QString file = tdb.database();
    common::createTables(d, {QStringLiteral("CREATE TABLE 负载 (ID {ID}, 程序 INTEGER, 次 INTEGER, v {BLOB})")});
    d.exec(QStringLiteral("INSERT INTO 负载 (程序, 次) VALUES (-1, 0)"));
    const qint64 kept = d.scalar(QStringLiteral("PRAGMA journal_size_limit")).toLongLong();
    ASSERT_GT(kept, 0) << "the program cuts the log back to a size of its own";

    // Another program holds a snapshot of the file while eight save 32 MB
    // through the log, twice what the log keeps: every save goes through
    // with the reader still on its snapshot (it reads the row count it began
    // with once they all ended), none waits for it to end.
    constexpr int Programs = 8, Saves = 16;
    HeldReader reader(file);
    ASSERT_GT(reader.child.pid, 0);
    ASSERT_TRUE(reader.holds());
    std::vector<Child> savers;
    for (int p = 0; p < Programs; ++p) {
        savers.push_back(forkChild([&, p] { return QByteArray::number(saveAsAProgram(file, p, Saves)); }));
        ASSERT_GT(savers.back().pid, 0);
    }
    // The typed queries' worker reads meanwhile, as a print does.
    EXPECT_EQ(testsupport::printTypedList(d, QStringLiteral("SELECT 程序 AS v FROM 负载")), QString());
    for (int p = 0; p < Programs; ++p)
        EXPECT_EQ(savers[size_t(p)].finish(), QByteArray::number(Saves)) << "program " << p << " saved and read back";
    const int rows = d.scalar(QStringLiteral("SELECT COUNT(*) FROM 负载")).toInt();
    EXPECT_EQ(rows, 1 + Programs * 5);
    // Beneath the reader the log holds every save since its snapshot.
    const qint64 held = logBytes(file);
    EXPECT_GT(held, kept);
    EXPECT_EQ(reader.end(), QByteArray("1 1")) << "the reader kept its snapshot while every save went through";

    // No reader holds the log now: the next save writes all of it into the
    // file (a copy of the file alone holds every row), and the one after
    // starts it anew, cut back to the size it keeps.
    const auto save = [&](int i) {
        d.transaction([&] { d.exec(QStringLiteral("INSERT INTO 负载 (程序, 次) VALUES (-1, ?)"), {i}); });
    };
    save(1);
    const QString copy = tdb.scratchDir() + QStringLiteral("/alone.db");
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(file, copy));
    {
        QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("alone"));
        h.setDatabaseName(copy);
        ASSERT_TRUE(h.open());
        QSqlQuery q(h);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM 负载")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), rows + 1) << "the file alone holds every save";
    }
    QSqlDatabase::removeDatabase(QStringLiteral("alone"));
    save(2);
    const qint64 after = logBytes(file);
    std::printf("the -wal: %.1f MB beneath the reader, %.1f MB once it ended and two saves went by (kept %.0f MB)\n",
                double(held) / 1048576, double(after) / 1048576, double(kept) / 1048576);
    EXPECT_GE(after, 0);
    EXPECT_LE(after, kept);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 负载")).toInt(), rows + 2);
}

} // namespace

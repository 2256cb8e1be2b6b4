// Every way the program ends short of a kill or a crash: 退出, the main
// window's close, SIGTERM, SIGHUP, SIGINT and a lost display (the X server
// gone, as at a desktop's logout), each while the program is idle (its
// typed-query worker still holding the file), while the print dialog is open
// (the worker started ahead) and while a typed print waits for its query.
// After each, no -wal is left beside the SQLite file, the worker is gone, and
// a copy of the .db alone holds every save of the session.
//
// The program is this test program run again as a child: it logs in through
// the login window, saves, reaches its state, says so on its output, and runs
// the program's own event loop and closing (app::WatchProgramEnds,
// app::RunUntilEnded, as main() does); the test ends it and reads the file.
// The built program itself, its print dialog opened from its command line,
// is ended by a signal and by the loss of its display the same way.
//
// Two signals (SIGTERM and SIGHUP together as a session's end sends them,
// SIGINT twice as Ctrl+C pressed twice) end the program as one does, in each
// of those states and while a save waits for another program's lock, while
// the close writes a large -wal back into the file and, on PostgreSQL, while
// a statement's answer is held: the save stored or refused whole, the file
// alone whole with every save, the status the first signal's. Only an end
// stuck for 5 s is ended at once by a further signal.
#include "fake_pg_server.h"
#include "menu_session.h"
#include "prepared.h"
#include "process_ended.h"
#include "program_run.h"
#include "testdb.h"

#include "app/areascreens.h"
#include "app/demo.h"
#include "app/programend.h"
#include "common/db.h"
#include "common/org.h"
#include "common/session.h"
#include "common/typedquery.h"
#include "common/typedquery/parts.h"
#include "printing/print_format.h"
#include "printing/program_printer.h"
#include "printing/ui/print_dialog.h"
#include "platform/dialogregistry.h"
#include "platform/endsignals.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSocketNotifier>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#ifndef TAVRIN_PROGRAM
#error "TAVRIN_PROGRAM names the built program"
#endif

namespace {

enum class End { Quit, Close, Term, Hup, Int, LostDisplay };
enum class State { Idle, PrintDialog, TypedQuery, SaveWaitingForLock, WritingBack, StatementHeld };

struct Case {
    End end;
    State state;
};

const char *endName(End e)
{
    switch (e) {
    case End::Quit:
        return "Quit";
    case End::Close:
        return "WindowClose";
    case End::Term:
        return "SIGTERM";
    case End::Hup:
        return "SIGHUP";
    case End::Int:
        return "SIGINT";
    case End::LostDisplay:
        return "LostDisplay";
    }
    return "";
}

const char *stateName(State s)
{
    switch (s) {
    case State::Idle:
        return "Idle";
    case State::PrintDialog:
        return "PrintDialogOpen";
    case State::TypedQuery:
        return "TypedQueryRunning";
    case State::SaveWaitingForLock:
        return "SaveWaitingForALock";
    case State::WritingBack:
        return "CloseWritingTheWalBack";
    case State::StatementHeld:
        return "StatementHeld";
    }
    return "";
}

int signalOf(End e)
{
    return e == End::Term ? SIGTERM : e == End::Hup ? SIGHUP : e == End::Int ? SIGINT : 0;
}

// The saves a session makes before its end: each its own transaction.
constexpr int kSaves = 3;
// The form the print format belongs to.
const QString kForm = QStringLiteral("frm程序结束");
// A typed query that runs far longer than any test (a cross join of the
// schema, counted).
const QString kLongQuery = QStringLiteral("SELECT COUNT(*) AS v FROM sqlite_master a, sqlite_master b, sqlite_master c,"
                                          " sqlite_master d, sqlite_master e");
// On PostgreSQL a typed query that reads a table another program holds
// locked until the test lets it go.
const QString kLockedQuery = QStringLiteral("SELECT COUNT(*) AS v FROM 挂起读");

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The save the user clicks where a state has one: two rows in one
// transaction. A stand-in before the server holds the answer of the
// statement its comment marks.
const QString kClicked = QStringLiteral("点击保存");
const QString kClickedSave = QStringLiteral("INSERT INTO 存档 (v) VALUES (?) -- held_save");
// The save the close writes back: this many MB, read by nobody else.
constexpr int kLargeSaveMb = 40;

// ---- The close's write-back, held where the test sees it ----

// The SQLite library's writes (the SQL driver's library, the program's
// file): the first write into the file once a signal has begun the end, the
// close writing the -wal back, says so and waits for a line on the input, so
// that the test's next signal comes while that close is under way.
struct WriteBackHold {
    dev_t device = 0;
    ino_t inode = 0;
    std::atomic<bool> held{false};
    ssize_t (*pwrite)(int, const void *, size_t, off_t) = nullptr;
    ssize_t (*write)(int, const void *, size_t) = nullptr;
};
WriteBackHold g_hold;

void holdIfWritingBack(int fd)
{
    struct stat st {};
    if (platform::EndingSignal() == 0 || ::fstat(fd, &st) != 0 || st.st_dev != g_hold.device || st.st_ino != g_hold.inode
        || g_hold.held.exchange(true))
        return;
    say("writing back");
    char line = 0;
    while (::read(STDIN_FILENO, &line, 1) < 0 && errno == EINTR) {
    }
}

ssize_t heldPwrite(int fd, const void *bytes, size_t n, off_t at)
{
    holdIfWritingBack(fd);
    return g_hold.pwrite(fd, bytes, n, at);
}

ssize_t heldWrite(int fd, const void *bytes, size_t n)
{
    holdIfWritingBack(fd);
    return g_hold.write(fd, bytes, n);
}

bool holdTheWriteBack(const QString &file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return false;
    g_hold.device = st.st_dev;
    g_hold.inode = st.st_ino;
    void *lib = ::dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
    const auto find = lib ? reinterpret_cast<sqlite3_vfs *(*)(const char *)>(::dlsym(lib, "sqlite3_vfs_find")) : nullptr;
    sqlite3_vfs *vfs = find ? find(nullptr) : nullptr;
    if (!vfs || vfs->iVersion < 3 || !vfs->xSetSystemCall)
        return false;
    g_hold.pwrite = reinterpret_cast<decltype(g_hold.pwrite)>(vfs->xGetSystemCall(vfs, "pwrite64"));
    g_hold.write = reinterpret_cast<decltype(g_hold.write)>(vfs->xGetSystemCall(vfs, "write"));
    return g_hold.pwrite && g_hold.write
           && vfs->xSetSystemCall(vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(heldPwrite)) == SQLITE_OK
           && vfs->xSetSystemCall(vfs, "write", reinterpret_cast<sqlite3_syscall_ptr>(heldWrite)) == SQLITE_OK;
}

// A large save that a reader of an older snapshot (a print still reading)
// keeps in the -wal; once that reader has gone, only the close writes it
// into the file.
void leaveALargeSaveInTheWal(const db::Db &d)
{
    const QString name = QStringLiteral("ends_reader");
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        reader.setDatabaseName(QSqlDatabase::database(d.connectionName(), false).databaseName());
        ASSERT_TRUE(reader.open());
        ASSERT_TRUE(reader.transaction());
        QSqlQuery read(reader);
        ASSERT_TRUE(read.exec(QStringLiteral("SELECT COUNT(*) FROM 存档")) && read.next());
        d.transaction([&] {
            d.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                                  " INSERT INTO 存档件 (b) SELECT randomblob(1048576) FROM n"),
                   {kLargeSaveMb});
        });
        read.finish();
        reader.commit();
    }
    QSqlDatabase::removeDatabase(name);
}

// ---- The child: the program's session up to its end. ----

void runAsProgram(const Case &c)
{
    app::RegisterAreaScreens();
    // As main() does, right after the application object.
    app::WatchProgramEnds();
    testsupport::MenuSession s;
    ASSERT_TRUE(s.login(QStringLiteral("1012")));
    QPrinter *printer = printing::ProgramPrinter();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromLocal8Bit(qgetenv("TAVRIN_ENDS_PDF")));

    const db::Db d = db::main();
    for (int i = 1; i <= kSaves; ++i)
        d.transaction([&] { d.exec(QStringLiteral("INSERT INTO 存档 (v) VALUES (?)"), {QStringLiteral("第%1次保存").arg(i)}); });
    // A print format of the user's department with a head field over the
    // long query: one save of two rows.
    d.transaction([&] {
        const qint64 format = d.insert(QStringLiteral("INSERT INTO 自定义打印格式 (格式名称, 使用部门, 窗体名称, Sql, LSql, 头部, 列表, 底部)"
                                                      " VALUES (?, ?, ?, ?, '', 20, 0, 0)"),
                                       {QStringLiteral("结束样式"), printing::DepartmentKey(SessionDeptNo, SessionDeptName), kForm,
                                        d.engine() == db::Engine::SQLite ? kLongQuery : kLockedQuery});
        d.exec(QStringLiteral("INSERT INTO 自定义打印格式详细 (格式ID, 类别, 名称, T, L, W, H, 字体, 字号, 换行, 行间距,"
                              " FormatString, 对齐, 内容) VALUES (?, '字段', 'v', 0, 0, 50, 5, 'SimSun', '10', 0, 1, '', 0, 'v')"),
               {format});
    });

    const bool lite = d.engine() == db::Engine::SQLite;
    if (c.state == State::WritingBack) {
        leaveALargeSaveInTheWal(d);
        ASSERT_TRUE(holdTheWriteBack(QSqlDatabase::database(d.connectionName(), false).databaseName()));
    }

    bool ready = false;
    const auto sayReady = [&] {
        ready = true;
        say("ready " + QByteArray::number(qlonglong(db::typed::sqliteWorkerProcess())));
    };
    // The user's save, once the test has made what it waits for.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    input.setEnabled(c.state == State::SaveWaitingForLock || c.state == State::StatementHeld);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        input.setEnabled(false);
        char line[16];
        [[maybe_unused]] const ssize_t got = ::read(STDIN_FILENO, line, sizeof line);
        say("saving");
        try {
            d.transaction([&] {
                d.exec(kClickedSave, {kClicked + QStringLiteral("甲")});
                d.exec(kClickedSave, {kClicked + QStringLiteral("乙")});
            });
            say("saved");
        } catch (const db::Error &e) {
            say("not saved: " + e.description().toUtf8());
        }
    });
    const QVariantMap context{{QStringLiteral("Tag"), kForm},
                              {QStringLiteral("List1"), QVariantList{QString()}},
                              {QStringLiteral("List2"), QVariantList{QString()}}};
    QTimer watch;
    bool clicking = false, clicked = false;
    if (c.state != State::PrintDialog && c.state != State::TypedQuery) {
        // A typed query ran: its worker stays, its connection to the file open.
        db::RunTypedQuery(d, QStringLiteral("SELECT COUNT(*) AS v FROM 存档"), {}, [](const db::Row &) {});
        QTimer::singleShot(0, [&] {
            sayReady();
            if (c.end == End::Quit)
                s.item(QStringLiteral("退出"))->trigger();
            else if (c.end == End::Close)
                s.main()->close();
        });
    } else {
        QTimer::singleShot(0, [&] { platform::ExecRegisteredDialog(QStringLiteral("frm打印控制"), context); });
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *dialog = dynamic_cast<printing::frm打印控制 *>(QApplication::activeModalWidget());
            if (ready || !dialog || !dialog->isVisible() || (lite && db::typed::sqliteWorkerProcess() <= 0))
                return;
            if (c.state == State::PrintDialog) {
                sayReady();
            } else if (!clicked) {
                clicked = true;
                // 打印: on SQLite its query's wait turns this thread's
                // events, this timer's included; on PostgreSQL the test
                // sees the query wait on the server.
                QTimer::singleShot(0, dialog, [&, dialog] {
                    clicking = true;
                    if (!lite)
                        sayReady();
                    dialog->Command2->click();
                    clicking = false;
                });
            } else if (clicking) {
                sayReady();
            }
        });
        watch.start(20);
    }
    const int status = app::RunUntilEnded();
    watch.stop();
    say("ended " + QByteArray::number(status) + (ready ? "" : " before it was ready"));
}

// ---- The test: the program started, ended, its file read. ----

// The demo database, made once, with the tables the session saves into.
QString demoFile()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString f = dir.filePath(QStringLiteral("demo.db"));
        QString error;
        if (!app::CreateDemoDatabase(f, &error))
            return QString();
        {
            QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ends_setup"));
            h.setDatabaseName(f);
            if (h.open()) {
                QSqlQuery(h).exec(QStringLiteral("CREATE TABLE 存档 (ID INTEGER PRIMARY KEY, v VARCHAR(20))"));
                QSqlQuery(h).exec(QStringLiteral("CREATE TABLE 存档件 (ID INTEGER PRIMARY KEY, b BLOB)"));
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("ends_setup"));
        return f;
    }();
    return file;
}

// What a second program reads: the rows of 存档 (all, the other program's,
// each row of the clicked save), the format saved, and on SQLite the
// engine's own check of the file; -1 where they cannot be read.
struct FileAlone {
    int saves = -1;
    int others = -1;
    int clickedFirst = -1;
    int clickedSecond = -1;
    int large = -1;
    int formats = -1;
    QString check;
};

FileAlone readStored(const QSqlDatabase &h)
{
    FileAlone r;
    QSqlQuery q(h);
    const auto count = [&](const QString &sql, const QString &value = QString()) {
        q.prepare(sql);
        if (!value.isEmpty())
            q.addBindValue(value);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    };
    const QString rows = QStringLiteral("SELECT COUNT(*) FROM 存档 WHERE v LIKE ?");
    r.saves = count(QStringLiteral("SELECT COUNT(*) FROM 存档"));
    r.others = count(rows, QStringLiteral("他处%"));
    r.clickedFirst = count(QStringLiteral("SELECT COUNT(*) FROM 存档 WHERE v = ?"), kClicked + QStringLiteral("甲"));
    r.clickedSecond = count(QStringLiteral("SELECT COUNT(*) FROM 存档 WHERE v = ?"), kClicked + QStringLiteral("乙"));
    if (h.driverName() == QLatin1String("QSQLITE"))
        r.large = count(QStringLiteral("SELECT COUNT(*) FROM 存档件"));
    r.formats = count(QStringLiteral("SELECT COUNT(*) FROM 自定义打印格式 f JOIN 自定义打印格式详细 e ON e.格式ID = f.ID"
                                     " WHERE f.窗体名称 = 'frm程序结束'"));
    if (h.driverName() == QLatin1String("QSQLITE") && q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
        r.check = q.value(0).toString();
    return r;
}

// What a second program reads from a copy of `file` alone (with its -wal
// beside it when `withWal`).
FileAlone readCopyAlone(const QString &file, const QString &scratch, bool withWal = false)
{
    const QString copy = scratch + QStringLiteral("/copy.db");
    FileAlone r;
    if (!QFile::copy(file, copy) || (withWal && !QFile::copy(file + QStringLiteral("-wal"), copy + QStringLiteral("-wal"))))
        return r;
    {
        QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ends_copy"));
        h.setDatabaseName(copy);
        if (h.open())
            r = readStored(h);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("ends_copy"));
    return r;
}

// A private X server of the test's own, which it can take away.
class XServer {
public:
    bool start()
    {
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                 QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                                 QStringLiteral("tcp")});
        if (!m_server.waitForStarted(30000))
            return false;
        // The server names its display once it takes connections.
        const QDeadlineTimer bound(60000);
        while (!m_server.canReadLine() && !bound.hasExpired())
            if (!m_server.waitForReadyRead(int(std::max<qint64>(1, bound.remainingTime()))) && m_server.state() != QProcess::Running)
                return false;
        const QByteArray number = m_server.readLine().trimmed();
        if (number.isEmpty())
            return false;
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
        return true;
    }
    QString display() const { return m_display; }
    // The server ends, as a desktop's does at a logout: every client's
    // connection breaks.
    bool stop()
    {
        m_server.terminate();
        return m_server.waitForFinished(60000);
    }
    ~XServer()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }

private:
    QProcess m_server;
    QString m_display;
};

QString currentTest()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()));
}

// The database a child program works on, on the engine of the run: a copy
// of the demo file in a home of the test's on SQLite; on PostgreSQL the
// test's database, a stand-in before it where a state holds a statement.
class Office {
public:
    explicit Office(State state, bool onServer = testsupport::usingPostgres()) : m_state(state)
    {
        if (!onServer) {
            file = m_home.filePath(QStringLiteral("office.db"));
            m_copied = !demoFile().isEmpty() && QFile::copy(demoFile(), file);
            settings = m_home.filePath(QStringLiteral("settings.ini"));
            QFile ini(settings);
            // The typed print's query is not ended by its time limit in the
            // test.
            m_copied = m_copied && ini.open(QIODevice::WriteOnly)
                       && ini.write(("[DBConfig]\nDriver=QSQLITE\nDBname=" + file + "\nQueryTimeout=600\n").toUtf8()) > 0;
            return;
        }
        m_tdb = std::make_unique<testsupport::TestDatabase>(testsupport::DemoData());
        m_tdb->db().exec(QStringLiteral("CREATE TABLE 存档 (ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, v VARCHAR(20))"));
        m_tdb->db().exec(QStringLiteral("CREATE TABLE 挂起读 (ID INTEGER PRIMARY KEY)"));
        // A lock's wait and the server's silence far beyond the test's
        // patience: only the signals end them.
        QList<QPair<QString, QString>> extra{{QStringLiteral("DBConfig/LockTimeout"), QStringLiteral("600")}};
        if (state == State::StatementHeld) {
            m_proxy = std::make_unique<testsupport::HoldingProxy>(qEnvironmentVariableIntValue("TAVRIN_TEST_PG_PORT"), "held_save");
            extra << qMakePair(QStringLiteral("DBConfig/Svr"), m_proxy->address());
        }
        m_tdb->writeSettings(extra);
        settings = m_tdb->settingsFile();
        m_copied = true;
    }
    ~Office()
    {
        if (m_other.state() != QProcess::NotRunning) {
            m_other.kill();
            m_other.waitForFinished();
        }
    }

    bool ready() const { return m_copied; }
    bool lite() const { return !m_tdb; }
    QString home() const { return m_home.path(); }
    const testsupport::HoldingProxy *proxy() const { return m_proxy.get(); }

    // Another program saves three times, then holds the lock a save of the
    // program's waits for (its own save under way); on PostgreSQL for a
    // typed query, the lock of the table it reads.
    void holdTheLock()
    {
        if (lite()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TAVRIN_ENDS_OTHER"), file);
            m_other.setProcessEnvironment(env);
            m_other.start(QCoreApplication::applicationFilePath(), {currentTest()});
            QByteArray said;
            while (!said.contains("holding\n") && m_other.waitForReadyRead(180000))
                said += m_other.readAllStandardOutput();
            ASSERT_TRUE(said.contains("holding\n")) << "the other program holds no lock\n" << said.toStdString();
            return;
        }
        const db::Db other = m_tdb->openSecond(QStringLiteral("ends_other"));
        if (m_state == State::TypedQuery) {
            QSqlDatabase h = QSqlDatabase::database(other.connectionName());
            ASSERT_TRUE(h.transaction());
            ASSERT_TRUE(QSqlQuery(h).exec(QStringLiteral("LOCK TABLE 挂起读 IN ACCESS EXCLUSIVE MODE")));
            return;
        }
        for (int i = 1; i <= kSaves; ++i)
            other.transaction([&] { other.exec(QStringLiteral("INSERT INTO 存档 (v) VALUES (?)"), {QStringLiteral("他处第%1次").arg(i)}); });
        QSqlDatabase h = QSqlDatabase::database(other.connectionName());
        ASSERT_TRUE(h.transaction());
        QSqlQuery lock(h);
        ASSERT_TRUE(lock.exec(QStringLiteral("LOCK TABLE 存档 IN SHARE ROW EXCLUSIVE MODE"))) << lock.lastError().text().toStdString();
        ASSERT_TRUE(lock.exec(QStringLiteral("INSERT INTO 存档 (v) VALUES ('他处未提交')")));
    }
    // Whether a statement of the program's waits for the lock held on the
    // table a typed query reads (PostgreSQL).
    bool queryWaitsForTheLock()
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("ends_other")));
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_locks l"
                                     " WHERE NOT l.granted AND l.relation = CAST('挂起读' AS pg_catalog.regclass)"))
               && q.next() && q.value(0).toInt() > 0;
    }
    // The other program's lock goes (on SQLite with the program: it is
    // ended, its save under way never stored).
    void releaseTheLock()
    {
        if (lite()) {
            m_other.kill();
            m_other.waitForFinished();
            return;
        }
        QSqlDatabase::database(QStringLiteral("ends_other")).rollback();
    }

    // What a second program reads once the program has ended: on SQLite
    // from a copy of the file alone (or with its -wal).
    FileAlone stored(bool withWal = false)
    {
        if (lite())
            return readCopyAlone(file, home(), withWal);
        const QString name = QStringLiteral("ends_check");
        FileAlone r;
        {
            const db::Db check = m_tdb->openSecond(name);
            r = readStored(QSqlDatabase::database(check.connectionName()));
        }
        return r;
    }

    QString file;
    QString settings;

private:
    State m_state;
    QTemporaryDir m_home;
    bool m_copied = false;
    std::unique_ptr<testsupport::TestDatabase> m_tdb;
    std::unique_ptr<testsupport::HoldingProxy> m_proxy;
    QProcess m_other;
};

// The other program: saves, then holds the file's write lock with a save of
// its own under way until it is ended.
void runAsOtherProgram(const QString &file)
{
    QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ends_other"));
    h.setDatabaseName(file);
    h.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    ASSERT_TRUE(h.open());
    QSqlQuery q(h);
    const auto insert = [&](const QString &v) {
        q.prepare(QStringLiteral("INSERT INTO 存档 (v) VALUES (?)"));
        q.addBindValue(v);
        return q.exec();
    };
    for (int i = 1; i <= kSaves; ++i) {
        ASSERT_TRUE(h.transaction());
        ASSERT_TRUE(insert(QStringLiteral("他处第%1次").arg(i))) << q.lastError().text().toStdString();
        ASSERT_TRUE(h.commit());
    }
    ASSERT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE"))) << q.lastError().text().toStdString();
    ASSERT_TRUE(insert(QStringLiteral("他处未提交")));
    say("holding");
    for (;;)
        ::pause();
}

// The environment of the program run as a child on `office`, offscreen.
QProcessEnvironment childEnvironment(const Office &office)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVRIN_ENDS_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("TAVRIN_SETTINGS"), office.settings);
    env.insert(QStringLiteral("TAVRIN_ENDS_PDF"), office.home() + QStringLiteral("/printed.pdf"));
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// The program: this test run again as a child, in the child's part.
class Child {
public:
    explicit Child(const QProcessEnvironment &env)
    {
        m_p.setProcessEnvironment(env);
        m_p.setProcessChannelMode(QProcess::SeparateChannels);
        m_p.start(QCoreApplication::applicationFilePath(), {currentTest()});
        m_p.waitForStarted(30000);
    }
    ~Child()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished();
        }
    }

    // Waits for a line of its output that starts with `start`; its rest.
    std::optional<QByteArray> waitForLine(const QByteArray &start)
    {
        const QDeadlineTimer bound(180000); // a guard against a hang
        for (;;) {
            m_seen += m_p.readAllStandardOutput();
            const qsizetype at = m_seen.indexOf("\n" + start, m_looked);
            const qsizetype eol = at < 0 ? -1 : m_seen.indexOf('\n', at + 1);
            if (eol > 0) {
                m_looked = eol;
                return m_seen.mid(at + 1 + start.size(), eol - at - 1 - start.size());
            }
            if (bound.hasExpired() || m_p.state() != QProcess::Running)
                return std::nullopt;
            m_p.waitForReadyRead(250);
        }
    }
    // Its state reached: the line that says so, with the worker's process
    // (0 on PostgreSQL, which has none).
    bool waitReady()
    {
        const std::optional<QByteArray> rest = waitForLine("ready ");
        worker = rest ? rest->toLongLong() : -1;
        return rest.has_value();
    }
    void tell(const QByteArray &line)
    {
        m_p.write(line);
        m_p.waitForBytesWritten(30000);
    }
    qint64 pid() const { return m_p.processId(); }
    bool running() const { return m_p.state() == QProcess::Running; }
    // It ended by itself (within a guard against a hang); what it said.
    bool finish()
    {
        const bool ended = m_p.waitForFinished(180000);
        if (!ended) {
            m_p.kill();
            m_p.waitForFinished();
        }
        m_seen += m_p.readAllStandardOutput();
        m_errors += m_p.readAllStandardError();
        return ended;
    }
    bool endedNormally() const { return m_p.exitStatus() == QProcess::NormalExit; }
    int exitCode() const { return m_p.exitCode(); }
    bool said(const QByteArray &line) const { return m_seen.contains("\n" + line + "\n"); }
    std::string output()
    {
        m_seen += m_p.readAllStandardOutput();
        m_errors += m_p.readAllStandardError();
        return "\n-- its output:\n" + m_seen.toStdString() + "\n-- its errors:\n" + m_errors.toStdString();
    }

    qint64 worker = -1;

private:
    QProcess m_p;
    QByteArray m_seen = "\n";
    QByteArray m_errors;
    qsizetype m_looked = 0;
};

class ProgramEnds : public ::testing::TestWithParam<Case> {};

TEST_P(ProgramEnds, TheFileAloneHoldsEverySave)
{
    const Case c = GetParam();
    if (qEnvironmentVariableIsSet("TAVRIN_ENDS_CHILD")) {
        runAsProgram(c);
        return;
    }
    const bool x = c.end == End::LostDisplay;
    if (x && QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed (tools/setup installs it)";
    // The SQLite file's close (its run on the SQLite pass).
    Office office(c.state, false);
    ASSERT_TRUE(office.ready());
    const QString &file = office.file;

    XServer server;
    QProcessEnvironment env = childEnvironment(office);
    if (x) {
        ASSERT_TRUE(server.start()) << "no X server of the test's own";
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), server.display());
        // Under the sanitizer pass the X keyboard library reads names that
        // are counted, not ended (test_program_process.cpp says why).
        if (QString asan = env.value(QStringLiteral("ASAN_OPTIONS")); !asan.isEmpty()) {
            asan.replace(QStringLiteral("strict_string_checks=1"), QStringLiteral("strict_string_checks=0"));
            env.insert(QStringLiteral("ASAN_OPTIONS"), asan);
        }
    }
    Child program(env);
    ASSERT_TRUE(program.waitReady()) << "the program never reached its state" << program.output();
    ASSERT_GT(program.worker, 0) << program.output();
    ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral("-wal"))) << "the saves are in the -wal while the program has the file";

    if (const int signal = signalOf(c.end)) {
        const qint64 pid = program.pid();
        ASSERT_GT(pid, 1) << "the program ended before its signal" << program.output();
        ASSERT_EQ(::kill(pid_t(pid), signal), 0);
    } else if (x) {
        ASSERT_TRUE(server.stop());
    }
    if (!program.finish())
        FAIL() << "the program did not end" << program.output();
    const std::string said = program.output();
    EXPECT_TRUE(program.endedNormally()) << said;
    if (x) {
        // Qt ends the process itself, with its own status.
        EXPECT_EQ(program.exitCode(), 1) << said;
        EXPECT_EQ(said.find("\nended "), std::string::npos) << said;
    } else {
        EXPECT_EQ(program.exitCode(), 0) << said;
        const int signal = signalOf(c.end);
        EXPECT_TRUE(program.said("ended " + QByteArray::number(signal ? 128 + signal : 0))) << said;
    }
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal"))) << said;
    EXPECT_TRUE(testsupport::ProcessEnded(program.worker)) << "the worker outlived the program";
    const FileAlone alone = office.stored();
    EXPECT_EQ(alone.saves, kSaves) << said;
    EXPECT_EQ(alone.formats, 1) << said;
}

std::vector<Case> everyEnd()
{
    // 退出 and the window's close are the user's while nothing modal is up
    // (the print dialog and a typed query's wait take no input elsewhere).
    std::vector<Case> cases{{End::Quit, State::Idle}, {End::Close, State::Idle}};
    for (const End e : {End::Term, End::Hup, End::Int, End::LostDisplay})
        for (const State s : {State::Idle, State::PrintDialog, State::TypedQuery})
            cases.push_back({e, s});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Every, ProgramEnds, ::testing::ValuesIn(everyEnd()), [](const ::testing::TestParamInfo<Case> &i) {
    return std::string(endName(i.param.end)) + "_" + stateName(i.param.state);
});

// The typed-query worker the process `pid` started, or 0.
qint64 workerOf(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : children.readAll().split(' ')) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(child.trimmed())));
            if (!child.trimmed().isEmpty() && comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("tavrin_sqlite"))
                return child.trimmed().toLongLong();
        }
    }
    return 0;
}

// Whether the process `pid` has `file` open.
bool holdsFile(qint64 pid, const QString &file)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    const QString target = QFileInfo(file).canonicalFilePath();
    for (const QFileInfo &fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == target)
            return true;
    return false;
}

// The signals a process ignores, as the system reports them (bit n-1 for
// signal n).
quint64 ignoredSignals(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return 0;
}

class BuiltProgramEnds : public ::testing::TestWithParam<End> {};

// The built program, logged in from its command line as a launcher hands a
// session over, with the print dialog open (its worker started ahead, reading
// the file); another workstation saves meanwhile. Ended by a signal or by the
// loss of its display, it leaves no -wal and the file alone holds the saves.
TEST_P(BuiltProgramEnds, WithThePrintDialogOpenTheFileAloneHoldsEverySave)
{
    const End end = GetParam();
    const bool x = end == End::LostDisplay;
    if (x && QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed (tools/setup installs it)";
    ASSERT_FALSE(demoFile().isEmpty());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("office.db"));
    ASSERT_TRUE(QFile::copy(demoFile(), file));
    const QString settings = home.filePath(QStringLiteral("settings.ini"));
    {
        QFile ini(settings);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[DBConfig]\nDriver=QSQLITE\nDBname=" + file + "\n").toUtf8());
    }
    testsupport::CopySettings(home.path(), settings);
    // The session of the demo's office staff, and a format of their
    // department for the form the dialog is opened for.
    QString session;
    {
        const QString name = QStringLiteral("ends_builtin");
        {
            QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            h.setDatabaseName(file);
            ASSERT_TRUE(h.open());
            const db::Db d(name);
            const auto posts = common::CurrentPostChoices(d, QStringLiteral("1012"));
            ASSERT_FALSE(posts.isEmpty());
            session = posts[0].sessionValues().join(QLatin1Char(','));
            d.exec(QStringLiteral("INSERT INTO 自定义打印格式 (格式名称, 使用部门, 窗体名称, Sql, LSql, 头部, 列表, 底部)"
                                  " VALUES ('结束样式', ?, ?, 'SELECT 1 AS v', '', 20, 0, 0)"),
                   {printing::DepartmentKey(posts[0].deptNo, posts[0].deptName), kForm});
        }
        QSqlDatabase::removeDatabase(name);
    }

    XServer server;
    QStringList extra;
    if (x) {
        ASSERT_TRUE(server.start()) << "no X server of the test's own";
        extra << QStringLiteral("QT_QPA_PLATFORM=xcb") << QStringLiteral("DISPLAY=") + server.display();
        QString asan = qEnvironmentVariable("ASAN_OPTIONS");
        if (!asan.isEmpty())
            extra << QStringLiteral("ASAN_OPTIONS=")
                         + asan.replace(QStringLiteral("strict_string_checks=1"), QStringLiteral("strict_string_checks=0"));
    } else {
        extra << QStringLiteral("QT_QPA_PLATFORM=offscreen");
    }
    QProcess program;
    program.setProcessEnvironment(testsupport::ProgramEnvironment(home.path(), extra));
    // An interrupt is typed at the program's terminal: it reaches the whole
    // group, the worker too.
    if (end == End::Int)
        program.setChildProcessModifier([] { ::setpgid(0, 0); });
    program.start(QStringLiteral(TAVRIN_PROGRAM), {QStringLiteral("--choose"), QStringLiteral("frm打印控制"), QStringLiteral("--context"),
                                                   QStringLiteral("Tag=") + kForm, QStringLiteral("--"), session});
    ASSERT_TRUE(program.waitForStarted(30000));
    const auto said = [&] { return program.readAllStandardError().toStdString(); };
    // The dialog is open once its worker reads the file.
    qint64 worker = 0;
    const QDeadlineTimer bound(180000);
    while (!bound.hasExpired() && program.state() == QProcess::Running && (worker = workerOf(program.processId())) == 0)
        QThread::msleep(20);
    ASSERT_GT(worker, 0) << "the print dialog never opened\n" << said();

    // Another workstation saves while the program has the file: the saves
    // stay in the -wal, which the program's close writes into the file.
    const QString other = QStringLiteral("ends_other");
    {
        QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
        h.setDatabaseName(file);
        ASSERT_TRUE(h.open());
        for (int i = 1; i <= kSaves; ++i) {
            ASSERT_TRUE(h.transaction());
            QSqlQuery q(h);
            q.prepare(QStringLiteral("INSERT INTO 存档 (v) VALUES (?)"));
            q.addBindValue(QStringLiteral("他处第%1次").arg(i));
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            ASSERT_TRUE(h.commit());
        }
    }
    QSqlDatabase::removeDatabase(other);
    {
        QTemporaryDir before;
        ASSERT_LT(readCopyAlone(file, before.path()).saves, kSaves) << "the saves are in the -wal while the program has the file";
    }

    if (x) {
        ASSERT_TRUE(server.stop());
    } else {
        const qint64 pid = program.processId();
        ASSERT_GT(pid, 1) << "the program ended before its signal\n" << said();
        if (end == End::Int) {
            // The worker leaves the terminal's signals to the program, which
            // ends it once it has closed what it reads.
            // Once it reads the file it has set itself up.
            const QDeadlineTimer reading(60000);
            while (!reading.hasExpired() && !holdsFile(worker, file))
                QThread::msleep(20);
            ASSERT_TRUE(holdsFile(worker, file)) << "the worker never read the file\n" << said();
            const quint64 ignored = ignoredSignals(worker);
            EXPECT_TRUE(ignored & (quint64(1) << (SIGINT - 1))) << "the worker would end at the terminal's interrupt";
            EXPECT_TRUE(ignored & (quint64(1) << (SIGHUP - 1))) << "the worker would end at the terminal's hang-up";
            ASSERT_EQ(::kill(-pid_t(pid), SIGINT), 0);
        } else {
            ASSERT_EQ(::kill(pid_t(pid), signalOf(end)), 0);
        }
    }
    if (!program.waitForFinished(180000)) {
        program.kill();
        program.waitForFinished();
        FAIL() << "the program did not end\n" << said();
    }
    const std::string errors = said();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
    EXPECT_EQ(program.exitCode(), x ? 1 : 128 + signalOf(end)) << errors;
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal"))) << errors;
    EXPECT_TRUE(testsupport::ProcessEnded(worker)) << "the worker outlived the program";
    EXPECT_EQ(readCopyAlone(file, home.path()).saves, kSaves) << errors;
}

INSTANTIATE_TEST_SUITE_P(Every, BuiltProgramEnds, ::testing::Values(End::Term, End::Int, End::LostDisplay),
                         [](const ::testing::TestParamInfo<End> &i) { return std::string(endName(i.param)); });

// ---- Two signals, and a further one once the end is stuck ----

// The pairs a session's end and a user at a terminal send: SIGTERM and
// SIGHUP together (either sent first: both may wait for the process at once,
// and which it takes first is the system's), SIGTERM with SIGHUP right after
// it has come, SIGINT twice (Ctrl+C pressed twice).
enum class Pair { TermAndHup, HupAndTerm, TermThenHup, IntTwice10ms, IntTwice200ms };

struct PairSignals {
    int first;
    int second;
    // The second is sent once the first has come, this much later; -1: at
    // once, whether or not it has.
    int gapMs;
    const char *name;
};

PairSignals signalsOf(Pair p)
{
    switch (p) {
    case Pair::TermAndHup:
        return {SIGTERM, SIGHUP, -1, "SIGTERMAndSIGHUP"};
    case Pair::HupAndTerm:
        return {SIGHUP, SIGTERM, -1, "SIGHUPAndSIGTERM"};
    case Pair::TermThenHup:
        return {SIGTERM, SIGHUP, 0, "SIGTERMThenSIGHUP"};
    case Pair::IntTwice10ms:
        return {SIGINT, SIGINT, 10, "SIGINTTwice10msApart"};
    case Pair::IntTwice200ms:
        return {SIGINT, SIGINT, 200, "SIGINTTwice200msApart"};
    }
    return {};
}

// Whether `signal` sent to the process `pid` has not reached it yet (its
// handler not yet entered).
bool signalPending(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const quint64 bit = quint64(1) << (signal - 1);
    for (const QByteArray &line : status.readAll().split('\n'))
        if ((line.startsWith("SigPnd:") || line.startsWith("ShdPnd:")) && (line.mid(7).trimmed().toULongLong(nullptr, 16) & bit))
            return true;
    return false;
}

void waitUntilHandled(qint64 pid, int signal)
{
    const QDeadlineTimer guard(60000); // a guard against a hang
    while (signalPending(pid, signal) && !guard.hasExpired())
        QThread::msleep(1);
}

bool onThisEngine(State s)
{
    return testsupport::usingPostgres() ? s != State::WritingBack : s != State::StatementHeld;
}

struct PairCase {
    Pair pair;
    State state;
};

class SignalPairs : public ::testing::TestWithParam<PairCase> {};

// The program ends as at one signal, with the first one's status: a save
// waiting for another program's lock or for its statement's answer is
// stored or refused whole and never twice; the worker ends, the SQLite
// file's close writes the -wal back, and the file alone is whole with every
// save, the other program's too.
TEST_P(SignalPairs, EndTheProgramAsTheFirstAlone)
{
    const PairCase c = GetParam();
    if (qEnvironmentVariableIsSet("TAVRIN_ENDS_OTHER")) {
        runAsOtherProgram(qEnvironmentVariable("TAVRIN_ENDS_OTHER"));
        return;
    }
    if (qEnvironmentVariableIsSet("TAVRIN_ENDS_CHILD")) {
        runAsProgram({End::Term, c.state});
        return;
    }
    if (!onThisEngine(c.state))
        GTEST_SKIP() << "a state of the other engine";
    const PairSignals pair = signalsOf(c.pair);
    Office office(c.state);
    ASSERT_TRUE(office.ready());
    const QString wal = office.file + QStringLiteral("-wal");
    const bool readsLocked = !office.lite() && c.state == State::TypedQuery;
    if (readsLocked)
        office.holdTheLock();
    Child program(childEnvironment(office));
    ASSERT_TRUE(program.waitReady()) << "the program never reached its state" << program.output();
    const qint64 pid = program.pid();
    if (office.lite()) {
        ASSERT_GT(program.worker, 0) << program.output();
        ASSERT_TRUE(QFileInfo::exists(wal)) << "the saves are in the -wal while the program has the file";
    }
    if (c.state == State::WritingBack) {
        ASSERT_GE(QFileInfo(wal).size(), qint64(kLargeSaveMb) * 1000 * 1000) << "the large save is not in the -wal";
    }
    const bool saves = c.state == State::SaveWaitingForLock || c.state == State::StatementHeld;
    if (c.state == State::SaveWaitingForLock)
        office.holdTheLock();
    if (saves) {
        program.tell("save\n");
        ASSERT_TRUE(program.waitForLine("saving")) << program.output();
    }
    if (readsLocked) {
        const QDeadlineTimer guard(60000); // a guard against a hang
        while (!office.queryWaitsForTheLock() && program.running() && !guard.hasExpired())
            QThread::msleep(5);
        ASSERT_TRUE(office.queryWaitsForTheLock()) << "the typed query never ran" << program.output();
    }
    if (c.state == State::StatementHeld) {
        const QDeadlineTimer guard(60000); // a guard against a hang
        while (!office.proxy()->holding() && program.running() && !guard.hasExpired())
            QThread::msleep(5);
        ASSERT_TRUE(office.proxy()->holding()) << "the save's statement was never held" << program.output();
    }

    ASSERT_EQ(::kill(pid_t(pid), pair.first), 0);
    if (c.state == State::WritingBack) {
        // The second comes while the close writes the -wal back.
        ASSERT_TRUE(program.waitForLine("writing back")) << program.output();
    } else if (pair.gapMs >= 0) {
        waitUntilHandled(pid, pair.first);
        QThread::msleep(pair.gapMs);
    }
    ASSERT_EQ(::kill(pid_t(pid), pair.second), 0);
    waitUntilHandled(pid, pair.first);
    waitUntilHandled(pid, pair.second);
    if (c.state == State::WritingBack)
        program.tell("\n");
    if (c.state == State::SaveWaitingForLock || readsLocked)
        office.releaseTheLock();

    ASSERT_TRUE(program.finish()) << "the program did not end" << program.output();
    const std::string said = program.output();
    EXPECT_TRUE(program.endedNormally()) << said;
    EXPECT_EQ(program.exitCode(), 0) << said;
    // The status of the signal that came first: the one sent first where
    // the second was sent after it had come.
    const int status = program.said("ended " + QByteArray::number(128 + pair.second)) && pair.gapMs < 0 ? 128 + pair.second
                                                                                                       : 128 + pair.first;
    EXPECT_TRUE(program.said("ended " + QByteArray::number(status))) << said;
    if (office.lite()) {
        EXPECT_FALSE(QFileInfo::exists(wal)) << said;
        EXPECT_TRUE(testsupport::ProcessEnded(program.worker)) << "the worker outlived the program";
    }
    const FileAlone stored = office.stored();
    EXPECT_EQ(stored.check, office.lite() ? QStringLiteral("ok") : QString()) << said;
    const int others = c.state == State::SaveWaitingForLock ? kSaves : 0;
    EXPECT_EQ(stored.others, others) << said;
    // The clicked save: on SQLite it waits for the lock and is stored; on
    // PostgreSQL the signal may give its wait up, and then nothing of it is.
    const bool saved = program.said("saved");
    if (saves) {
        EXPECT_TRUE(saved || said.find("\nnot saved: ") != std::string::npos) << said;
        if (office.lite()) {
            EXPECT_TRUE(saved) << "the save waiting for the other program's lock was dropped" << said;
        }
    }
    EXPECT_EQ(stored.clickedFirst, saved ? 1 : 0) << said;
    EXPECT_EQ(stored.clickedSecond, saved ? 1 : 0) << said;
    EXPECT_EQ(stored.saves, kSaves + others + (saved ? 2 : 0)) << said;
    EXPECT_EQ(stored.large, office.lite() ? (c.state == State::WritingBack ? kLargeSaveMb : 0) : -1) << said;
    EXPECT_EQ(stored.formats, 1) << said;
}

std::vector<PairCase> everyPair()
{
    std::vector<PairCase> cases;
    for (const Pair p : {Pair::TermAndHup, Pair::HupAndTerm, Pair::TermThenHup, Pair::IntTwice10ms, Pair::IntTwice200ms})
        for (const State s :
             {State::Idle, State::PrintDialog, State::TypedQuery, State::SaveWaitingForLock, State::WritingBack, State::StatementHeld})
            cases.push_back({p, s});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Every, SignalPairs, ::testing::ValuesIn(everyPair()), [](const ::testing::TestParamInfo<PairCase> &i) {
    return std::string(signalsOf(i.param.pair).name) + "_" + stateName(i.param.state);
});

// An end stuck in its close (the test holds the write-back) goes on at a
// signal within 5 s of the first; a further one after that ends the program
// at once, with the first signal's status. The file with its -wal is whole.
TEST(StuckEnd, AFurtherSignalEndsItOnceItHasGoneOnFiveSeconds)
{
    if (qEnvironmentVariableIsSet("TAVRIN_ENDS_CHILD")) {
        runAsProgram({End::Term, State::WritingBack});
        return;
    }
    if (testsupport::usingPostgres())
        GTEST_SKIP() << "the SQLite file's close";
    Office office(State::WritingBack);
    ASSERT_TRUE(office.ready());
    Child program(childEnvironment(office));
    ASSERT_TRUE(program.waitReady()) << "the program never reached its state" << program.output();
    const qint64 pid = program.pid();
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    ASSERT_TRUE(program.waitForLine("writing back")) << program.output();
    // The first signal's handler ran before the close began.
    const QDeadlineTimer stuck(5000);
    ASSERT_EQ(::kill(pid_t(pid), SIGHUP), 0);
    waitUntilHandled(pid, SIGHUP);
    QThread::msleep(std::max<qint64>(0, stuck.remainingTime()));
    ASSERT_TRUE(program.running()) << "a signal within 5 s of the first cut the end" << program.output();
    ASSERT_EQ(::kill(pid_t(pid), SIGINT), 0);
    ASSERT_TRUE(program.finish()) << "a further signal did not end a stuck end" << program.output();
    const std::string said = program.output();
    EXPECT_TRUE(program.endedNormally()) << said;
    EXPECT_EQ(program.exitCode(), 128 + SIGTERM) << said;
    EXPECT_FALSE(program.said("ended " + QByteArray::number(128 + SIGTERM))) << said;
    // Cut in its close: the -wal stays, and with it the file is whole.
    ASSERT_TRUE(QFileInfo::exists(office.file + QStringLiteral("-wal"))) << said;
    const FileAlone stored = office.stored(true);
    EXPECT_EQ(stored.check, QStringLiteral("ok")) << said;
    EXPECT_EQ(stored.saves, kSaves) << said;
    EXPECT_EQ(stored.large, kLargeSaveMb) << said;
    EXPECT_EQ(stored.formats, 1) << said;
}

} // namespace

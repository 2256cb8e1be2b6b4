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
#include "process_ended.h"
#include "menu_session.h"
#include "program_run.h"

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

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/types.h>
#include <unistd.h>

#ifndef TAVRIN_PROGRAM
#error "TAVRIN_PROGRAM names the built program"
#endif

namespace {

enum class End { Quit, Close, Term, Hup, Int, LostDisplay };
enum class State { Idle, PrintDialog, TypedQuery };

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

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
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
                                       {QStringLiteral("结束样式"), printing::DepartmentKey(SessionDeptNo, SessionDeptName), kForm, kLongQuery});
        d.exec(QStringLiteral("INSERT INTO 自定义打印格式详细 (格式ID, 类别, 名称, T, L, W, H, 字体, 字号, 换行, 行间距,"
                              " FormatString, 对齐, 内容) VALUES (?, '字段', 'v', 0, 0, 50, 5, 'SimSun', '10', 0, 1, '', 0, 'v')"),
               {format});
    });

    bool ready = false;
    const auto sayReady = [&] {
        ready = true;
        say("ready " + QByteArray::number(qlonglong(db::typed::sqliteWorkerProcess())));
    };
    const QVariantMap context{{QStringLiteral("Tag"), kForm},
                              {QStringLiteral("List1"), QVariantList{QString()}},
                              {QStringLiteral("List2"), QVariantList{QString()}}};
    QTimer watch;
    bool clicking = false, clicked = false;
    if (c.state == State::Idle) {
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
            if (ready || !dialog || !dialog->isVisible() || db::typed::sqliteWorkerProcess() <= 0)
                return;
            if (c.state == State::PrintDialog) {
                sayReady();
            } else if (!clicked) {
                clicked = true;
                // 打印: its query's wait turns this thread's events, this
                // timer's included.
                QTimer::singleShot(0, dialog, [&, dialog] {
                    clicking = true;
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

// The demo database, made once, with the table the session saves into.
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
            if (h.open())
                QSqlQuery(h).exec(QStringLiteral("CREATE TABLE 存档 (ID INTEGER PRIMARY KEY, v VARCHAR(20))"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("ends_setup"));
        return f;
    }();
    return file;
}

// What a second program reads from a copy of `file` alone: the session's
// saves in 存档 and the format saved, or -1 where the copy cannot be read.
struct FileAlone {
    int saves = -1;
    int formats = -1;
};

FileAlone readCopyAlone(const QString &file, const QString &scratch)
{
    const QString copy = scratch + QStringLiteral("/copy.db");
    FileAlone r;
    if (!QFile::copy(file, copy))
        return r;
    {
        QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ends_copy"));
        h.setDatabaseName(copy);
        if (h.open()) {
            QSqlQuery q(h);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM 存档")) && q.next())
                r.saves = q.value(0).toInt();
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM 自定义打印格式 f JOIN 自定义打印格式详细 e ON e.格式ID = f.ID"
                                      " WHERE f.窗体名称 = 'frm程序结束'"))
                && q.next())
                r.formats = q.value(0).toInt();
        }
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
    ASSERT_FALSE(demoFile().isEmpty());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("office.db"));
    ASSERT_TRUE(QFile::copy(demoFile(), file));
    const QString settings = home.filePath(QStringLiteral("settings.ini"));
    {
        QFile ini(settings);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The typed print's query is not ended by its time limit in the test.
        ini.write(("[DBConfig]\nDriver=QSQLITE\nDBname=" + file + "\nQueryTimeout=600\n").toUtf8());
    }

    XServer server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVRIN_ENDS_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("TAVRIN_SETTINGS"), settings);
    env.insert(QStringLiteral("TAVRIN_ENDS_PDF"), home.filePath(QStringLiteral("printed.pdf")));
    env.remove(QStringLiteral("DISPLAY"));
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
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()))});
    ASSERT_TRUE(program.waitForStarted(30000));
    const auto output = [&] {
        return "\n-- its output:\n" + program.readAllStandardOutput().toStdString() + "\n-- its errors:\n"
               + program.readAllStandardError().toStdString();
    };

    // Its state reached: the line that says so, with the worker's process.
    QByteArray seen = "\n";
    qint64 worker = 0;
    const QDeadlineTimer bound(180000);
    while (!bound.hasExpired() && program.state() == QProcess::Running) {
        program.waitForReadyRead(250);
        seen += program.readAllStandardOutput();
        const qsizetype at = seen.indexOf("\nready ");
        const qsizetype eol = at < 0 ? -1 : seen.indexOf('\n', at + 1);
        if (eol > 0) {
            worker = seen.mid(at + 7, eol - at - 7).toLongLong();
            break;
        }
    }
    ASSERT_GT(worker, 0) << "the program never reached its state\n" << seen.toStdString() << output();
    ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral("-wal"))) << "the saves are in the -wal while the program has the file";

    if (const int signal = signalOf(c.end)) {
        const qint64 pid = program.processId();
        ASSERT_GT(pid, 1) << "the program ended before its signal" << output();
        ASSERT_EQ(::kill(pid_t(pid), signal), 0);
    } else if (x) {
        ASSERT_TRUE(server.stop());
    }
    if (!program.waitForFinished(180000)) {
        program.kill();
        program.waitForFinished();
        FAIL() << "the program did not end" << seen.toStdString() << output();
    }
    seen += program.readAllStandardOutput();
    const std::string said = seen.toStdString() + output();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said;
    if (x) {
        // Qt ends the process itself, with its own status.
        EXPECT_EQ(program.exitCode(), 1) << said;
        EXPECT_FALSE(seen.contains("\nended ")) << said;
    } else {
        EXPECT_EQ(program.exitCode(), 0) << said;
        const int signal = signalOf(c.end);
        EXPECT_TRUE(seen.contains("\nended " + QByteArray::number(signal ? 128 + signal : 0) + "\n")) << said;
    }
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal"))) << said;
    EXPECT_TRUE(testsupport::ProcessEnded(worker)) << "the worker outlived the program";
    const FileAlone alone = readCopyAlone(file, home.path());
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

} // namespace

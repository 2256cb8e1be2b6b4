// The built program's command line and settings as an office meets them,
// run as its own process: every case that cannot be done says why in
// Chinese on the standard error and ends with a non-zero status, leaving
// nothing written.
#include "app/demo.h"
#include "fake_pg_server.h"
#include "prepared.h"
#include "program_run.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef TAVRIN_PROGRAM
#error "TAVRIN_PROGRAM names the built program"
#endif

namespace {

using testsupport::FakeServer;
using testsupport::ProgramResult;

// Runs `program` with `args` in the home `home` (its settings file holds
// `settings`), drawing offscreen, with `extra` in its environment.
ProgramResult run(const QString &home, const QString &program, const QStringList &args, const QString &settings,
                  const QStringList &extra = {})
{
    QDir(home).mkpath(QStringLiteral(".config"));
    QFile ini(QDir(home).filePath(QStringLiteral(".config/Morvessa2011.ini")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write(settings.toUtf8());
    ini.close();
    QStringList environment = {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("XDG_RUNTIME_DIR=") + home};
    // libpq's own environment names the test's server where there is one:
    // the program goes only where its settings say.
    const QString host = qEnvironmentVariable("TAVRIN_TEST_PG_HOST"), port = qEnvironmentVariable("TAVRIN_TEST_PG_PORT");
    if (!host.isEmpty() && !port.isEmpty())
        environment << QStringLiteral("PGHOST=") + host << QStringLiteral("PGPORT=") + port
                    << QStringLiteral("PGUSER=") + qEnvironmentVariable("TAVRIN_TEST_PG_USER", QStringLiteral("postgres"));
    return testsupport::RunProgram(program, args, testsupport::ProgramEnvironment(home, environment + extra), 120000);
}

// The program with `args`, in which "%W" stands for the case's empty
// working folder and "%X" for a file name in it that is not UTF-8 (byte
// 0xFF), which only a shell can hand over.
ProgramResult runProgram(const QString &home, const QString &work, QStringList args, const QString &settings,
                         const QStringList &extra)
{
    const bool rawName = args.join(QLatin1Char(' ')).contains(QStringLiteral("%X"));
    for (QString &a : args)
        a.replace(QStringLiteral("%W"), work);
    if (!rawName)
        return run(home, QStringLiteral(TAVRIN_PROGRAM), args, settings, extra);
    QString script = QStringLiteral("exec \"$0\"");
    for (int i = 0; i < args.size(); ++i)
        script += args[i] == QLatin1String("%X") ? QStringLiteral(" \"$(printf '%s/\\377.x' \"$1\")\"")
                                                : QStringLiteral(" \"$%1\"").arg(i + 2);
    QStringList shellArgs{QStringLiteral("-c"), script, QStringLiteral(TAVRIN_PROGRAM), work};
    shellArgs += args;
    return run(home, QStringLiteral("/bin/sh"), shellArgs, settings, extra);
}

struct Case {
    const char *what;
    QStringList args;
    QString settings; // "%S" the settings of the test's database, which holds the program's tables
    int exitCode;
    QString message;  // "%W" the working folder, "%P" the test database's place
    QStringList environment = {};
};

const QString kServer = QStringLiteral("[DBConfig]\nDriver=QPSQL\nUID=tavrin\nDBname=tavrin\nSvr=");

// The connection's refusal as the program says it: the reason, then that
// the connection failed.
QString connectionRefusal(const QString &reason)
{
    return QStringLiteral("tavrin: 错误信息：%1\ntavrin: 数据库连接失败!\n").arg(reason);
}

QString portRefusal(const QString &server, const QString &port)
{
    return connectionRefusal(
        QStringLiteral("数据库服务器“%1”的端口“%2”无效：端口应是 1 到 65535 之间的整数。").arg(server, port));
}

QString nobodyListens(const QString &server)
{
    return connectionRefusal(QStringLiteral("无法连接数据库服务器“%1”：那里没有数据库服务器在接受连接（服务器没有启动，"
                                            "或设置文件中的地址、端口（[DBConfig] Svr）不对）。")
                                 .arg(server));
}

QString surplus(const QString &word, const QString &rule)
{
    return QStringLiteral("tavrin: 多余的参数“%1”：%2（tavrin --help 列出全部选项）。\n").arg(word, rule);
}

TEST(CommandLine, WhatCannotBeDoneIsSaidInChineseWithANonZeroStatus)
{
    testsupport::TestDatabase tdb(testsupport::FullSchema());
    QString tablesSettings;
    if (QFile f(tdb.settingsFile()); f.open(QIODevice::ReadOnly))
        tablesSettings = QString::fromUtf8(f.readAll());
    const QString place = app::DatabasePlace(tdb.db());
    // The server of a setting whose name no host has, on the test's port:
    // libpq's PGHOSTADDR would take the connection to the test's server.
    const QString unknownHost = QStringLiteral("nosuch.invalid:%1").arg(qEnvironmentVariable("TAVRIN_TEST_PG_PORT", QStringLiteral("5432")));
    const QString emptyUser = QStringLiteral("设置文件中没有数据库用户名（[DBConfig] UID 是空的），没有连接任何服务器："
                                             "请填写登录数据库服务器用的用户名。");
    const FakeServer silent(FakeServer::Silent), asksPassword(FakeServer::AsksPassword);
    // libpq in Chinese, where the workstation has that language.
    const QStringList chinese = {QStringLiteral("LANG=zh_CN.UTF-8"), QStringLiteral("LC_ALL=zh_CN.UTF-8"),
                                 QStringLiteral("LANGUAGE=zh_CN")};
    const QString unknownHostRefusal = connectionRefusal(
        QStringLiteral("无法连接数据库服务器“%1”：找不到主机“nosuch.invalid”（请检查设置文件中的服务器名（[DBConfig] Svr））。").arg(unknownHost));
    const QString demo = QStringLiteral("--create-demo");
    const QString shot = QStringLiteral("--screenshot");
    const QString schema = QStringLiteral("--create-schema");
    const QList<Case> cases = {
        {"a demo into a missing folder", {demo, QStringLiteral("%W/无此文件夹/demo.db")}, QString(), 1,
         QStringLiteral("tavrin: 文件夹“%W/无此文件夹”不存在，没有建立演示数据库。\n")},
        {"a demo whose name is not UTF-8", {demo, QStringLiteral("%X")}, QString(), 1,
         QStringLiteral("tavrin: 文件名“%W/\uFFFD.x”不是有效的 UTF-8 文字，这个名字无法使用，没有建立演示数据库。\n")},
        {"a demo where no file can be made", {demo, QStringLiteral("/proc/tavrin-demo.db")}, QString(), 1,
         QStringLiteral("tavrin: 不能建立数据库文件“/proc/tavrin-demo.db”（请检查文件夹的写入权限和磁盘空间），没有建立演示数据库。\n")},
        {"a picture into a missing folder", {shot, QStringLiteral("%W/无此文件夹/shot.png")}, QString(), 1,
         QStringLiteral("tavrin: 文件夹“%W/无此文件夹”不存在，没有保存截图。\n")},
        {"a picture whose name is not UTF-8", {shot, QStringLiteral("%X")}, QString(), 1,
         QStringLiteral("tavrin: 文件名“%W/\uFFFD.x”不是有效的 UTF-8 文字，这个名字无法使用，没有保存截图。\n")},
        {"an option the program does not have", {QStringLiteral("--bogus")}, QString(), 2,
         QStringLiteral("tavrin: 没有选项“--bogus”（tavrin --help 列出全部选项）。\n")},
        {"an option without its value", {shot}, QString(), 2,
         QStringLiteral("tavrin: 选项 --screenshot 后面缺少它的值（tavrin --help 列出全部选项）。\n")},
        {"a negative port", {schema}, kServer + QStringLiteral("127.0.0.1:-1\n"), 1, portRefusal("127.0.0.1:-1", "-1")},
        {"port 0", {schema}, kServer + QStringLiteral("127.0.0.1:0\n"), 1, portRefusal("127.0.0.1:0", "0")},
        {"a port that is not a number", {schema}, kServer + QStringLiteral("dbhost:pg\n"), 1, portRefusal("dbhost:pg", "pg")},
        {"a port over 65535", {schema}, kServer + QStringLiteral("dbhost:65536\n"), 1, portRefusal("dbhost:65536", "65536")},
        {"a colon without a port", {schema}, kServer + QStringLiteral("dbhost:\n"), 1, portRefusal("dbhost:", "")},
        {"a bracketed address with a bad port", {schema}, kServer + QStringLiteral("[::1]:99999\n"), 1,
         portRefusal("[::1]:99999", "99999")},
        // libpq's environment points at the test's server (PostgreSQL run):
        // an empty setting never goes there.
        {"an empty server", {schema}, kServer + QStringLiteral("\n"), 1,
         connectionRefusal(QStringLiteral("设置文件中没有数据库服务器（[DBConfig] Svr 是空的），没有连接任何服务器："
                                          "请填写服务器的主机名或地址，需要时加上端口（如 db.example.local:5432）。"))},
        {"a server of blanks", {QStringLiteral("--create-server-demo")}, kServer + QStringLiteral("\"  \"\n"), 1,
         connectionRefusal(QStringLiteral("设置文件中没有数据库服务器（[DBConfig] Svr 是空的），没有连接任何服务器："
                                          "请填写服务器的主机名或地址，需要时加上端口（如 db.example.local:5432）。"))
             + QStringLiteral("tavrin: 数据库连接失败，演示数据没有写入。\n")},
        {"a server where nothing listens", {schema}, kServer + QStringLiteral("127.0.0.1:1\n"), 1,
         nobodyListens(QStringLiteral("127.0.0.1:1"))},
        {"a named server where nothing listens", {schema}, kServer + QStringLiteral("localhost:1\n"), 1,
         nobodyListens(QStringLiteral("localhost:1"))},
        {"no database name", {schema}, QStringLiteral("[DBConfig]\nDriver=QPSQL\nSvr=127.0.0.1:1\nDBname=\n"), 1,
         connectionRefusal(QStringLiteral("设置文件中没有数据库名（[DBConfig] DBname 是空的），没有连接任何数据库。"))},
        // The connection is the settings' alone, whatever libpq's environment says.
        {"an empty user", {schema}, QStringLiteral("[DBConfig]\nDriver=QPSQL\nSvr=127.0.0.1:1\nDBname=tavrin\nUID=\n"), 1,
         connectionRefusal(emptyUser)},
        {"an empty user with PGUSER set", {schema}, QStringLiteral("[DBConfig]\nDriver=QPSQL\nSvr=127.0.0.1:1\nDBname=tavrin\nUID=\n"),
         1, connectionRefusal(emptyUser), {QStringLiteral("PGUSER=postgres")}},
        {"PGHOSTADDR naming a server", {schema}, kServer + unknownHost + QLatin1Char('\n'), 1, unknownHostRefusal,
         {QStringLiteral("PGHOSTADDR=127.0.0.1")}},
        // The program's words whatever libpq's language: the host by the
        // resolver, the time-out by the time taken, the password by libpq's
        // status.
        {"an unknown host in Chinese", {schema}, kServer + unknownHost + QLatin1Char('\n'), 1, unknownHostRefusal, chinese},
        {"a server that does not answer, in Chinese", {schema}, kServer + silent.address() + QLatin1Char('\n'), 1,
         connectionRefusal(QStringLiteral("无法连接数据库服务器“%1”：30 秒内没有应答（请检查设置文件中的服务器地址（[DBConfig] Svr）和网络）。")
                               .arg(silent.address())),
         chinese},
        {"an empty password where the server asks one", {schema}, kServer + asksPassword.address() + QStringLiteral("\nPWD=\n"), 1,
         connectionRefusal(QStringLiteral("数据库服务器“%1”要求密码，而设置文件中的密码（[DBConfig] PWD）是空的：请填写数据库用户的密码。")
                               .arg(asksPassword.address()))},
        {"an empty password in Chinese", {schema}, kServer + asksPassword.address() + QStringLiteral("\nPWD=\n"), 1,
         connectionRefusal(QStringLiteral("数据库服务器“%1”要求密码，而设置文件中的密码（[DBConfig] PWD）是空的：请填写数据库用户的密码。")
                               .arg(asksPassword.address())),
         chinese},
        // A service libpq's environment names and no service file defines
        // (libpq looks it up before it goes anywhere).
        {"PGSERVICE naming no service", {schema}, kServer + QStringLiteral("127.0.0.1:1\n"), 1,
         connectionRefusal(QStringLiteral("没有连接数据库服务器“127.0.0.1:1”：环境变量 PGSERVICE 指定的服务“nosuch”在服务文件（pg_service.conf）中没有定义"
                                          "（请删去这个环境变量，或在服务文件中定义这个服务）。")),
         {QStringLiteral("PGSERVICE=nosuch"), QStringLiteral("PGSERVICEFILE=/nonexistent/pg_service.conf"),
          QStringLiteral("PGSYSCONFDIR=/nonexistent")}},
        {"PGOPTIONS putting the tables among the session's temporary ones", {schema}, QStringLiteral("%S"), 1,
         QStringLiteral("tavrin: %P中已有本程序的数据表，没有建立或改变任何数据表。\n"), {QStringLiteral("PGOPTIONS=-c search_path=pg_temp")}},
        {"PGOPTIONS naming a schema there is none of", {schema}, QStringLiteral("%S"), 1,
         QStringLiteral("tavrin: %P中已有本程序的数据表，没有建立或改变任何数据表。\n"), {QStringLiteral("PGOPTIONS=-c search_path=nosuch")}},
        {"PGPASSWORD and PGDATABASE set", {schema}, QStringLiteral("%S"), 1,
         QStringLiteral("tavrin: %P中已有本程序的数据表，没有建立或改变任何数据表。\n"),
         {QStringLiteral("PGPASSWORD=wrong"), QStringLiteral("PGDATABASE=postgres"), QStringLiteral("PGAPPNAME=other")}},
        // The set-up options stand alone: the first surplus word is named.
        {"a word after --create-schema", {schema, QStringLiteral("extra")}, QString(), 2,
         surplus(QStringLiteral("extra"), QStringLiteral("--create-schema 只能单独使用，不能再有其他参数"))},
        {"a word after the demo's file", {demo, QStringLiteral("%W/demo.db"), QStringLiteral("extra")}, QString(), 2,
         surplus(QStringLiteral("extra"), QStringLiteral("--create-demo 后面只跟一个文件名，不能再有其他参数"))},
        {"an option before --create-server-demo",
         {shot, QStringLiteral("%W/shot.png"), QStringLiteral("--create-server-demo")}, QString(), 2,
         surplus(QStringLiteral("--screenshot"), QStringLiteral("--create-server-demo 只能单独使用，不能再有其他参数"))},
        {"a session after --create-schema", {schema, QStringLiteral("--"), QStringLiteral("1012,李晓梅")}, QString(), 2,
         surplus(QStringLiteral("--"), QStringLiteral("--create-schema 只能单独使用，不能再有其他参数"))},
        {"a demo without its file", {demo}, QString(), 2,
         QStringLiteral("tavrin: 选项 --create-demo 后面缺少它的值（tavrin --help 列出全部选项）。\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        QTemporaryDir work;
        QString settings = c.settings;
        settings.replace(QStringLiteral("%S"), tablesSettings);
        const ProgramResult r = runProgram(home.path(), work.path(), c.args, settings, c.environment);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.errors.toStdString();
        QString message = c.message;
        message.replace(QStringLiteral("%W"), work.path()).replace(QStringLiteral("%P"), place);
        if (c.exitCode == 2) // the options follow the refusal
            EXPECT_TRUE(r.errors.startsWith(message + QStringLiteral("用法：\n"))) << r.errors.toStdString();
        else
            EXPECT_EQ(r.errors, message);
        EXPECT_TRUE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }
}

// The options are listed in Chinese, each as the README lists it.
TEST(CommandLine, TheOptionsAreListedInChinese)
{
    QTemporaryDir home;
    const ProgramResult r = run(home.path(), QStringLiteral(TAVRIN_PROGRAM), {QStringLiteral("--help")}, QString());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.output.startsWith(QStringLiteral("用法：\n  tavrin                          登录窗口\n"))) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("只能单独使用"))) << r.output.toStdString();
    EXPECT_FALSE(r.output.contains(QStringLiteral("Usage"))) << r.output.toStdString();
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.toStdString();
}

// The picture cannot be saved under the name given (a folder has it): the
// program says so and ends with a non-zero status once the login window
// has shown.
TEST(CommandLine, APictureThatCannotBeSavedIsSaid)
{
    QTemporaryDir home;
    QTemporaryDir work;
    const QString database = QDir(work.path()).filePath(QStringLiteral("demo.db"));
    QString error;
    ASSERT_TRUE(app::CreateDemoDatabase(database, &error)) << error.toStdString();
    const QString taken = QDir(work.path()).filePath(QStringLiteral("shot.png"));
    ASSERT_TRUE(QDir().mkpath(taken));
    const ProgramResult r = run(home.path(), QStringLiteral(TAVRIN_PROGRAM), {QStringLiteral("--screenshot"), taken},
                         QStringLiteral("[DBConfig]\nDriver=QSQLITE\nDBname=") + database + QLatin1Char('\n'));
    EXPECT_EQ(r.exitCode, 1) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains(QStringLiteral("tavrin: 截图没有保存到“%1”。\n").arg(taken))) << r.errors.toStdString();
}

} // namespace

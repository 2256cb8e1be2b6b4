// The built program's command line and settings as an office meets them,
// run as its own process: every case that cannot be done says why in
// Chinese on the standard error and ends with a non-zero status, leaving
// nothing written.
#include "app/demo.h"
#include "program_run.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifndef TAVRIN_PROGRAM
#error "TAVRIN_PROGRAM names the built program"
#endif

namespace {

using testsupport::ProgramResult;

// Runs `program` with `args` in the home `home` (its settings file holds
// `settings`), drawing offscreen.
ProgramResult run(const QString &home, const QString &program, const QStringList &args, const QString &settings)
{
    QDir(home).mkpath(QStringLiteral(".config"));
    QFile ini(QDir(home).filePath(QStringLiteral(".config/Morvessa2011.ini")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write(settings.toUtf8());
    ini.close();
    return testsupport::RunProgram(program, args,
                                   testsupport::ProgramEnvironment(home, {QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                                                                         QStringLiteral("XDG_RUNTIME_DIR=") + home}),
                                   120000);
}

// The program with `args`, in which "%W" stands for the case's empty
// working folder and "%X" for a file name in it that is not UTF-8 (byte
// 0xFF), which only a shell can hand over.
ProgramResult runProgram(const QString &home, const QString &work, QStringList args, const QString &settings)
{
    const bool rawName = args.join(QLatin1Char(' ')).contains(QStringLiteral("%X"));
    for (QString &a : args)
        a.replace(QStringLiteral("%W"), work);
    if (!rawName)
        return run(home, QStringLiteral(TAVRIN_PROGRAM), args, settings);
    QString script = QStringLiteral("exec \"$0\"");
    for (int i = 0; i < args.size(); ++i)
        script += args[i] == QLatin1String("%X") ? QStringLiteral(" \"$(printf '%s/\\377.x' \"$1\")\"")
                                                : QStringLiteral(" \"$%1\"").arg(i + 2);
    QStringList shellArgs{QStringLiteral("-c"), script, QStringLiteral(TAVRIN_PROGRAM), work};
    shellArgs += args;
    return run(home, QStringLiteral("/bin/sh"), shellArgs, settings);
}

struct Case {
    const char *what;
    QStringList args;
    QString settings;
    int exitCode;
    QString message; // "%W" the working folder
};

const QString kServer = QStringLiteral("[DBConfig]\nDriver=QPSQL\nUID=tavrin\nDBname=tavrin\nSvr=");

QString portRefusal(const QString &server, const QString &port)
{
    return QStringLiteral("tavrin: 错误信息：数据库服务器“%1”的端口“%2”无效：端口应是 1 到 65535 之间的整数。\n"
                          "tavrin: 数据库连接失败!\n")
        .arg(server, port);
}

TEST(CommandLine, WhatCannotBeDoneIsSaidInChineseWithANonZeroStatus)
{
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
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        QTemporaryDir work;
        const ProgramResult r = runProgram(home.path(), work.path(), c.args, c.settings);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.errors.toStdString();
        QString message = c.message;
        message.replace(QStringLiteral("%W"), work.path());
        if (c.exitCode == 2) // the options follow the refusal
            EXPECT_TRUE(r.errors.contains(message + QStringLiteral("Usage:\n"))) << r.errors.toStdString();
        else
            EXPECT_EQ(r.errors, message);
        EXPECT_TRUE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }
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

// The demo options of the built program, run as their own process the way an
// office runs them: without a display, with the settings of the user's home.
// --create-server-demo fills the database of the settings (the PostgreSQL
// server on the PostgreSQL run) and refuses it once it holds data.
#include "common/schema.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifndef TAVRIN_PROGRAM
#error "TAVRIN_PROGRAM names the built program"
#endif

namespace {

struct Result {
    int exitCode = -1;
    QString errors;
};

// Runs the program with `args` in a home of its own whose settings file is
// `settings` (none when empty), with no display.
Result runProgram(const QStringList &args, const QString &settings = QString())
{
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral(".config"));
    if (!settings.isEmpty())
        QFile::copy(settings, home.filePath(QStringLiteral(".config/Morvessa2011.ini")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAVRIN_PROGRAM), args);
    Result r;
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.errors = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

TEST(DemoCommand, CreatesTheSqliteDemoWithoutADisplay)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("demo.db"));
    const Result r = runProgram({QStringLiteral("--create-demo"), file});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    {
        QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo_command"));
        h.setDatabaseName(file);
        ASSERT_TRUE(h.open());
        EXPECT_GT(db::Db(QStringLiteral("demo_command")).scalar(QStringLiteral("SELECT COUNT(*) FROM 员工档案")).toInt(), 0);
        h.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("demo_command"));
}

TEST(DemoCommand, FillsTheDatabaseOfTheSettingsOnceAndThenRefuses)
{
    testsupport::TestDatabase tdb;
    const Result first = runProgram({QStringLiteral("--create-server-demo")}, tdb.settingsFile());
    ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
    const int staff = tdb.db().scalar(QStringLiteral("SELECT COUNT(*) FROM 员工档案")).toInt();
    EXPECT_GT(staff, 0);
    EXPECT_GT(tdb.db().scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录")).toInt(), 0);

    const Result again = runProgram({QStringLiteral("--create-server-demo")}, tdb.settingsFile());
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.errors.contains(QStringLiteral("已有数据"))) << again.errors.toStdString();
    EXPECT_EQ(tdb.db().scalar(QStringLiteral("SELECT COUNT(*) FROM 员工档案")).toInt(), staff);
}

TEST(DemoCommand, WithoutSettingsNothingIsCreated)
{
    const Result r = runProgram({QStringLiteral("--create-server-demo")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.errors.contains(QStringLiteral("数据库连接失败"))) << r.errors.toStdString();
}

} // namespace

// The demo made in the database the settings name (the shared server on the
// PostgreSQL run): an empty database gets the schema and the demo and a demo
// user logs in; a database that holds data, or one that cannot be reached,
// is refused with a reason and nothing is written.
#include "app/demo.h"
#include "app/fullschema.h"
#include "app/login.h"
#include "app/mainwindow.h"
#include "app/program.h"

#include "common/connection.h"
#include "common/schema.h"
#include "common/session.h"
#include "scripted_dialogs.h"
#include "testdb.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ServerDemo : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb;
    ScriptedDialogs dialogs;
    int programEnded = 0;

    void SetUp() override
    {
        app::setEndProgram([this] { ++programEnded; });
        app::setProgramCommandLine(QString());
        common::clearSession();
    }
    void TearDown() override
    {
        delete app::MDIForm1::instance();
        app::setEndProgram({});
        common::clearSession();
    }
    int count(const QString &table)
    {
        return db::main().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
};

TEST_F(ServerDemo, AnEmptyDatabaseGetsTheDemoAndADemoUserLogsIn)
{
    QString error;
    bool madeTables = false;
    ASSERT_TRUE(app::CreateDemoInConfiguredDatabase(&error, &madeTables)) << error.toStdString();
    EXPECT_TRUE(madeTables);
    EXPECT_EQ(app::ServerDemoDoneText(db::main(), madeTables),
              QStringLiteral("已在%1中建立全部数据表并写入演示数据。").arg(app::DatabasePlace(db::main())));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_GT(count(QStringLiteral("XZ文件记录")), 0);
    EXPECT_GT(count(QStringLiteral("报销单表")), 0);

    // The office employee of the README logs in and acts in the demo post.
    app::frmLogin login;
    login.show();
    QTest::keyClicks(login.TxtUser, QString::fromLatin1(app::DemoStaffLogin));
    QTest::keyClicks(login.txtPassword, QString::fromLatin1(app::DemoStaffPassword));
    QTest::mouseClick(login.cmdOK, Qt::LeftButton);
    ASSERT_TRUE(app::MDIForm1::instance()) << dialogs.lastText().toStdString();
    EXPECT_EQ(SessionEmployeeNo, QString::fromLatin1(app::DemoStaffLogin));
    EXPECT_EQ(SessionPostNo, QString::fromLatin1(app::DemoStaffPost));
    EXPECT_EQ(programEnded, 0);
}

TEST_F(ServerDemo, AnEmptySchemaIsFilledADatabaseWithDataIsLeftAlone)
{
    db::main().transaction([] { app::CreateFullSchema(db::main()); });
    QString error;
    bool madeTables = true;
    ASSERT_TRUE(app::CreateDemoInConfiguredDatabase(&error, &madeTables)) << error.toStdString();
    // The tables were there: none is said to be made.
    EXPECT_FALSE(madeTables);
    EXPECT_EQ(app::ServerDemoDoneText(db::main(), madeTables),
              app::DatabasePlace(db::main()) + QStringLiteral("中已有本程序的数据表，没有建立或改变任何数据表，已写入演示数据。"));
    const int staff = count(QStringLiteral("员工档案"));
    const int documents = count(QStringLiteral("XZ文件记录"));
    ASSERT_GT(staff, 0);

    // Again, on the filled database: refused, the data as it was.
    error.clear();
    EXPECT_FALSE(app::CreateDemoInConfiguredDatabase(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("已有数据"))) << error.toStdString();
    EXPECT_EQ(count(QStringLiteral("员工档案")), staff);
    EXPECT_EQ(count(QStringLiteral("XZ文件记录")), documents);
}

TEST_F(ServerDemo, ADatabaseHoldingAnyRowIsRefused)
{
    db::main().exec(QStringLiteral("CREATE TABLE 其他系统 (名称 VARCHAR(20))"));
    db::main().exec(QStringLiteral("INSERT INTO 其他系统 (名称) VALUES ('保留')"));
    QString error;
    EXPECT_FALSE(app::FillEmptyDatabaseWithDemo(db::main(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("已有数据"))) << error.toStdString();
    EXPECT_FALSE(common::tableExists(db::main(), QStringLiteral("员工档案")));
    EXPECT_EQ(count(QStringLiteral("其他系统")), 1);
}

// A server that cannot be reached: the connection failure is shown, the
// option says why it wrote nothing.
TEST_F(ServerDemo, AnUnreachableServerWritesNothing)
{
    tdb.writeSettings({{QStringLiteral("DBConfig/Driver"), QStringLiteral("QPSQL")},
                       {QStringLiteral("DBConfig/Svr"), QStringLiteral("127.0.0.1:1")}});
    QString error;
    EXPECT_FALSE(app::CreateDemoInConfiguredDatabase(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("数据库连接失败!"));
    tdb.writeSettings();
    ASSERT_TRUE(common::LoadSettingsAndConnect());
    EXPECT_FALSE(common::tableExists(db::main(), QStringLiteral("员工档案")));
}

} // namespace

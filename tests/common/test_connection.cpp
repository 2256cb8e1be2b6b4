#include "common/connection.h"
#include "common/db.h"
#include "common/settings.h"
#include "scripted_dialogs.h"
#include "testdb.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void writeIni(const QString &path, const QList<QPair<QString, QString>> &values)
{
    QFile::remove(path);
    QSettings s(path, QSettings::IniFormat);
    for (const auto &kv : values)
        s.setValue(kv.first, kv.second);
    s.sync();
}

TEST(Connection, MissingSettingsGiveBothMessagesAndTheEmptyString)
{
    QTemporaryDir dir;
    common::setSettingsFilePath(dir.filePath(QStringLiteral("none.ini")));
    ScriptedDialogs dlg;
    EXPECT_FALSE(common::LoadSettingsAndConnect());
    ASSERT_EQ(dlg.messages.size(), 2);
    EXPECT_TRUE(dlg.messages[0].text.startsWith(QStringLiteral("错误信息：")));
    EXPECT_EQ(dlg.messages[0].title, QStringLiteral("信息文本"));
    EXPECT_EQ(dlg.messages[0].icon(), ui::Icon::Information);
    EXPECT_EQ(dlg.messages[1].text, QStringLiteral("数据库连接失败!"));
    EXPECT_EQ(dlg.messages[1].title, QStringLiteral("连接提示"));
    EXPECT_EQ(DbConnectionString, QStringLiteral("Provider=SQLOLEDB.1;Password=;Persist Security Info=False;User ID=;Initial Catalog='';Data Source=''"));
    common::setSettingsFilePath(QString());
}

TEST(Connection, FailuresNeverCreateFilesAndKeepTheFailedString)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("m.ini"));
    common::setSettingsFilePath(ini);
    const QString notDb = dir.filePath(QStringLiteral("notdb.db"));
    {
        QFile f(notDb);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    struct Case { QString driver; QString database; };
    const Case cases[] = {
        {QStringLiteral("QSQLITE"), dir.filePath(QStringLiteral("missing.db"))},
        {QStringLiteral("QSQLITE"), notDb},
        {QStringLiteral("QODBC7"), dir.filePath(QStringLiteral("x.db"))},
        {QStringLiteral("QPSQL"), QStringLiteral("nodb")},
    };
    for (const Case &c : cases) {
        writeIni(ini, {{QStringLiteral("DBConfig/Driver"), c.driver}, {QStringLiteral("DBConfig/DBname"), c.database},
                       {QStringLiteral("DBConfig/Svr"), QStringLiteral("127.0.0.1:1")},
                       {QStringLiteral("DBConfig/UID"), QStringLiteral("u")}, {QStringLiteral("DBConfig/PWD"), QStringLiteral("sêcret'")},
                       {QStringLiteral("CompanyName/Name"), QStringLiteral("公司")}});
        ScriptedDialogs dlg;
        EXPECT_FALSE(common::LoadSettingsAndConnect()) << c.driver.toStdString();
        ASSERT_EQ(dlg.messages.size(), 2);
        EXPECT_TRUE(dlg.messages[0].text.startsWith(QStringLiteral("错误信息：")));
        EXPECT_FALSE(dlg.messages[0].text.contains(QStringLiteral("sêcret")));
        EXPECT_EQ(dlg.messages[1].text, QStringLiteral("数据库连接失败!"));
        EXPECT_TRUE(DbConnectionString.contains(QStringLiteral("Password=sêcret';")));
        EXPECT_EQ(CompanyName, QStringLiteral("公司"));
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.db"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.db"))));
    common::setSettingsFilePath(QString());
}

TEST(Connection, SettingsOpenTheDatabaseAndReopenKeepsItUsable)
{
    testsupport::TestDatabase tdb;
    tdb.writeSettings({{QStringLiteral("CompanyName/Name"), QStringLiteral("示例物业")}});
    ScriptedDialogs dlg;
    ASSERT_TRUE(common::LoadSettingsAndConnect());
    EXPECT_TRUE(dlg.messages.isEmpty());
    EXPECT_EQ(CompanyName, QStringLiteral("示例物业"));
    db::main().exec(QStringLiteral("CREATE TABLE r (x INTEGER)"));
    ASSERT_TRUE(common::ReopenConnection());
    EXPECT_EQ(db::main().scalar(QStringLiteral("SELECT count(*) FROM r")).toInt(), 0);
}

} // namespace

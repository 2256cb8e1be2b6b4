#include "testdb.h"

#include "common/connection.h"
#include "common/settings.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdlib>
#include <stdexcept>

namespace testsupport {

namespace {

QString env(const char *name, const char *fallback)
{
    QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : QString::fromLocal8Bit(v);
}

QString pgHost() { return env("TAVRIN_TEST_PG_HOST", "127.0.0.1"); }
QString pgPort() { return env("TAVRIN_TEST_PG_PORT", "5432"); }
QString pgUser() { return env("TAVRIN_TEST_PG_USER", "postgres"); }

QString pgDatabaseName()
{
    static const QString name = QStringLiteral("tavrin_test_%1").arg(QCoreApplication::applicationPid());
    return name;
}

void pgAdmin(const QString &sql)
{
    const QString conn = QStringLiteral("pg_admin");
    {
        QSqlDatabase a = QSqlDatabase::contains(conn) ? QSqlDatabase::database(conn, false)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
        a.setHostName(pgHost());
        a.setPort(pgPort().toInt());
        a.setUserName(pgUser());
        a.setDatabaseName(QStringLiteral("postgres"));
        if (!a.isOpen() && !a.open())
            throw std::runtime_error("cannot reach the PostgreSQL test server: " + a.lastError().text().toStdString());
        QSqlQuery q(a);
        if (!q.exec(sql))
            throw std::runtime_error(q.lastError().text().toStdString());
    }
}

void dropPgDatabase()
{
    if (QSqlDatabase::contains(QStringLiteral("DbConnection")))
        QSqlDatabase::database(QStringLiteral("DbConnection"), false).close();
    try {
        pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabaseName()));
    } catch (...) {
    }
}

void ensurePgDatabase()
{
    static bool created = false;
    if (created)
        return;
    pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabaseName()));
    pgAdmin(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(pgDatabaseName()));
    created = true;
    std::atexit(dropPgDatabase);
}

} // namespace

bool usingPostgres() { return qgetenv("TAVRIN_TEST_ENGINE") == "pg"; }

QString TestDatabase::driver() const { return usingPostgres() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"); }
QString TestDatabase::server() const { return usingPostgres() ? pgHost() + u':' + pgPort() : QString(); }
QString TestDatabase::database() const { return usingPostgres() ? pgDatabaseName() : m_sqliteFile; }
QString TestDatabase::user() const { return usingPostgres() ? pgUser() : QString(); }
QString TestDatabase::password() const { return QString(); }

TestDatabase::TestDatabase()
{
    m_settings = m_dir.filePath(QStringLiteral("Morvessa2011.ini"));
    common::setSettingsFilePath(m_settings);
    if (usingPostgres()) {
        ensurePgDatabase();
    } else {
        m_sqliteFile = m_dir.filePath(QStringLiteral("test.db"));
        // The program never creates a database file; the test does.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("create"));
        c.setDatabaseName(m_sqliteFile);
        c.open();
        QSqlQuery(c).exec(QStringLiteral("CREATE TABLE t_init (x INTEGER)"));
        QSqlQuery(c).exec(QStringLiteral("DROP TABLE t_init"));
        c.close();
        c = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("create"));
    }
    writeSettings();
    if (!common::OpenDatabase(user(), password(), database(), server(), driver()))
        throw std::runtime_error("cannot open the test database");
    if (usingPostgres())
        db::main().batch({QStringLiteral("SET client_min_messages TO warning"), QStringLiteral("DROP SCHEMA public CASCADE"), QStringLiteral("CREATE SCHEMA public")});
}

TestDatabase::~TestDatabase()
{
    for (const QString &c : m_extraConnections) {
        QSqlDatabase::database(c, false).close();
        QSqlDatabase::removeDatabase(c);
    }
    if (QSqlDatabase::contains(QStringLiteral("DbConnection")))
        QSqlDatabase::database(QStringLiteral("DbConnection"), false).close();
    common::setSettingsFilePath(QString());
}

db::Db TestDatabase::openSecond(const QString &name)
{
    QSqlDatabase h = QSqlDatabase::addDatabase(driver(), name);
    h.setDatabaseName(database());
    if (usingPostgres()) {
        h.setHostName(pgHost());
        h.setPort(pgPort().toInt());
        h.setUserName(pgUser());
    } else {
        h.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    }
    if (!h.open() || !common::PrepareSession(h).isEmpty())
        throw std::runtime_error("cannot open a second connection");
    m_extraConnections << name;
    return db::Db(name);
}

void TestDatabase::writeSettings(const QList<QPair<QString, QString>> &extra) const
{
    QSettings s(m_settings, QSettings::IniFormat);
    s.setValue(QStringLiteral("DBConfig/Driver"), driver());
    s.setValue(QStringLiteral("DBConfig/Svr"), server());
    s.setValue(QStringLiteral("DBConfig/UID"), user());
    s.setValue(QStringLiteral("DBConfig/PWD"), password());
    s.setValue(QStringLiteral("DBConfig/DBname"), database());
    for (const auto &kv : extra)
        s.setValue(kv.first, kv.second);
    s.sync();
}

} // namespace testsupport

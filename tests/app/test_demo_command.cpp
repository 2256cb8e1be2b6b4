// The demo options of the built program, run as their own process the way an
// office runs them: without a display, with the settings of the user's home.
// --create-server-demo fills the database of the settings (the PostgreSQL
// server on the PostgreSQL run) and refuses it once it holds data.
#include "common/schema.h"
#include "program_run.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifndef TAVRIN_PROGRAM
#error "TAVRIN_PROGRAM names the built program"
#endif

namespace {

using Result = testsupport::ProgramResult;

// Runs the program with `args` in a home of its own whose settings file is
// `settings` (none when empty), with no display.
Result runProgram(const QStringList &args, const QString &settings = QString())
{
    QTemporaryDir home;
    testsupport::CopySettings(home.path(), settings);
    return testsupport::RunProgram(QStringLiteral(TAVRIN_PROGRAM), args, testsupport::ProgramEnvironment(home.path()));
}

// A program started and not yet waited for, in a home of its own.
struct Started {
    QTemporaryDir home;
    QProcess process;

    Started(const QStringList &args, const QString &settings)
    {
        testsupport::CopySettings(home.path(), settings);
        process.setProcessEnvironment(testsupport::ProgramEnvironment(home.path()));
        process.start(QStringLiteral(TAVRIN_PROGRAM), args);
    }

    Result finish() { return testsupport::FinishProgram(process, 300000); }
};

TEST(DemoCommand, CreatesTheSqliteDemoWithoutADisplay)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("demo.db"));
    const Result r = runProgram({QStringLiteral("--create-demo"), file});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // Nothing said of the file (Qt's own notices aside).
    EXPECT_FALSE(r.errors.contains(QStringLiteral("tavrin:"))) << r.errors.toStdString();
    {
        // In WAL mode, as the program keeps its files (the header's bytes 18
        // and 19).
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.read(20).mid(18), QByteArray("\x02\x02", 2));
    }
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
    // One line says what was made where.
    EXPECT_EQ(first.output.count(QLatin1Char('\n')), 1) << first.output.toStdString();
    EXPECT_TRUE(first.output.contains(QStringLiteral("建立全部数据表并写入演示数据"))) << first.output.toStdString();
    EXPECT_TRUE(first.output.contains(tdb.database())) << first.output.toStdString();
    const int staff = tdb.db().scalar(QStringLiteral("SELECT COUNT(*) FROM 员工档案")).toInt();
    EXPECT_GT(staff, 0);
    EXPECT_GT(tdb.db().scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录")).toInt(), 0);

    const Result again = runProgram({QStringLiteral("--create-server-demo")}, tdb.settingsFile());
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.errors.contains(QStringLiteral("已有数据"))) << again.errors.toStdString();
    EXPECT_EQ(tdb.db().scalar(QStringLiteral("SELECT COUNT(*) FROM 员工档案")).toInt(), staff);
}

// Started twice at once on one empty database: one fills it, the other
// waits for it and then refuses; the demo is there once.
TEST(DemoCommand, TwoAtOnceFillTheDatabaseOnce)
{
    testsupport::TestDatabase tdb;
    Started a({QStringLiteral("--create-server-demo")}, tdb.settingsFile());
    Started b({QStringLiteral("--create-server-demo")}, tdb.settingsFile());
    const Result ra = a.finish();
    const Result rb = b.finish();
    ASSERT_EQ(ra.exitCode + rb.exitCode, 1) << ra.errors.toStdString() << rb.errors.toStdString();
    const Result &refused = ra.exitCode == 1 ? ra : rb;
    EXPECT_TRUE(refused.errors.contains(QStringLiteral("数据库中已有数据"))) << refused.errors.toStdString();
    EXPECT_TRUE(refused.output.isEmpty()) << refused.output.toStdString();
    const db::Db d = tdb.db();
    EXPECT_GT(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 员工档案")).toInt(), 0);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 员工档案")).toInt(),
              d.scalar(QStringLiteral("SELECT COUNT(DISTINCT 工号) FROM 员工档案")).toInt());
}

// The README's server set-up, run as written by the server's superuser: the
// role that owns the database creates the schema; a role that does not own
// it is told so in words, and nothing is written.
TEST(DemoCommand, TheReadmesServerSetUpWorksAndANonOwnerIsToldWhy)
{
    testsupport::TestDatabase tdb;
    if (!testsupport::usingPostgres())
        GTEST_SKIP() << "a PostgreSQL server's set-up";
    QFile readme(QStringLiteral(TAVRIN_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype section = text.indexOf(QStringLiteral("## Using a PostgreSQL server"));
    ASSERT_GE(section, 0);
    const qsizetype from = text.indexOf(QStringLiteral("```sql\n"), section);
    ASSERT_GT(from, section);
    const qsizetype to = text.indexOf(QStringLiteral("```"), from + 7);
    QStringList statements;
    for (const QString &st : text.mid(from + 7, to - from - 7).split(QLatin1Char(';')))
        if (!st.trimmed().isEmpty())
            statements << st.trimmed();
    ASSERT_EQ(statements.size(), 2) << text.mid(from, to - from).toStdString();

    // The server's superuser, as the test server gives it.
    const QString host = qEnvironmentVariable("TAVRIN_TEST_PG_HOST", QStringLiteral("127.0.0.1"));
    const QString port = qEnvironmentVariable("TAVRIN_TEST_PG_PORT", QStringLiteral("5432"));
    const QString admin = QStringLiteral("readme-admin");
    auto asAdmin = [&](const QString &database, const QString &sql) {
        QSqlDatabase a = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), admin);
        a.setHostName(host);
        a.setPort(port.toInt());
        a.setUserName(qEnvironmentVariable("TAVRIN_TEST_PG_USER", QStringLiteral("postgres")));
        a.setDatabaseName(database);
        QVariant value;
        if (a.open()) {
            QSqlQuery q(a);
            if (!q.exec(sql))
                ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            else if (q.next())
                value = q.value(0);
        } else {
            ADD_FAILURE() << a.lastError().text().toStdString();
        }
        a.close();
        a = QSqlDatabase();
        QSqlDatabase::removeDatabase(admin);
        return value;
    };
    const auto cleanUp = [&] {
        asAdmin(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS tavrin WITH (FORCE)"));
        asAdmin(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS tavrin"));
        asAdmin(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS tavrin_clerk"));
    };
    cleanUp();
    for (const QString &st : std::as_const(statements))
        asAdmin(QStringLiteral("postgres"), st);
    asAdmin(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE tavrin_clerk LOGIN PASSWORD 'other'"));
    const auto settingsFor = [&](const QString &user, const QString &password) {
        const QString file = tdb.settingsFile() + QLatin1Char('.') + user;
        QSettings s(file, QSettings::IniFormat);
        s.setValue(QStringLiteral("DBConfig/Driver"), QStringLiteral("QPSQL"));
        s.setValue(QStringLiteral("DBConfig/Svr"), host + QLatin1Char(':') + port);
        s.setValue(QStringLiteral("DBConfig/UID"), user);
        s.setValue(QStringLiteral("DBConfig/PWD"), password);
        s.setValue(QStringLiteral("DBConfig/DBname"), QStringLiteral("tavrin"));
        s.sync();
        return file;
    };
    const auto tables = [&] {
        return asAdmin(QStringLiteral("tavrin"), QStringLiteral("SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'public'")).toInt();
    };

    for (const char *option : {"--create-server-demo", "--create-schema"}) {
        const Result refused = runProgram({QString::fromLatin1(option)}, settingsFor(QStringLiteral("tavrin_clerk"), QStringLiteral("other")));
        EXPECT_EQ(refused.exitCode, 1) << option;
        EXPECT_TRUE(refused.errors.contains(QStringLiteral("必须是这个数据库的所有者"))) << option << refused.errors.toStdString();
        EXPECT_FALSE(refused.errors.contains(QStringLiteral("permission denied"))) << refused.errors.toStdString();
        EXPECT_EQ(tables(), 0) << option << ": nothing is written";
    }

    const Result made = runProgram({QStringLiteral("--create-schema")}, settingsFor(QStringLiteral("tavrin"), QStringLiteral("secret")));
    EXPECT_EQ(made.exitCode, 0) << made.errors.toStdString();
    EXPECT_EQ(made.output, QStringLiteral("tavrin: 已在服务器 %1:%2 的数据库“tavrin”中建立全部数据表。\n").arg(host, port));
    EXPECT_GT(tables(), 0);
    cleanUp();
}

// The statements of the README's ```sql block that holds `marker`, each
// as it stands (a statement ends with ';' at the end of its line).
QStringList readmeStatements(const QString &marker)
{
    QFile readme(QStringLiteral(TAVRIN_SOURCE_DIR "/README.md"));
    EXPECT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    static const QRegularExpression fence(QStringLiteral("```sql\\n(.*?)```"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression end(QStringLiteral(";[ \t]*(\n|$)"));
    for (auto it = fence.globalMatch(text); it.hasNext();) {
        const QString body = it.next().captured(1);
        if (!body.contains(marker))
            continue;
        QStringList statements;
        for (const QString &st : body.split(end, Qt::SkipEmptyParts))
            if (!st.trimmed().isEmpty())
                statements << st.trimmed();
        return statements;
    }
    ADD_FAILURE() << "no statements with " << marker.toStdString();
    return {};
}

// The README's server set-up done in the order an office may well take: the
// program's role and database, the query role's statements on the empty
// database, then --create-server-demo as the program's role (with the query
// role in its settings, and without). The query role reads the tables and
// every column of 员工档案 but 帐号密码; the statements run again afterwards
// change nothing of that.
TEST(DemoCommand, TheQueryRoleMadeBeforeTheTablesNeverReadsThePasswords)
{
    testsupport::TestDatabase tdb;
    if (!testsupport::usingPostgres())
        GTEST_SKIP() << "a PostgreSQL server's roles";
    const QStringList server = readmeStatements(QStringLiteral("CREATE DATABASE tavrin"));
    const QStringList queryRole = readmeStatements(QStringLiteral("tavrin_query"));
    ASSERT_FALSE(server.isEmpty());
    ASSERT_FALSE(queryRole.isEmpty());
    ASSERT_TRUE(queryRole.first().contains(QStringLiteral("CREATE ROLE tavrin_query ")));
    const QString host = qEnvironmentVariable("TAVRIN_TEST_PG_HOST", QStringLiteral("127.0.0.1"));
    const QString port = qEnvironmentVariable("TAVRIN_TEST_PG_PORT", QStringLiteral("5432"));
    // `sql` on `database` as `user` (the server's superuser when empty):
    // the first value, or the server's error code after "!".
    const auto as = [&](const QString &user, const QString &database, const QString &sql) {
        const QString name = QStringLiteral("readme-query-role");
        QString said;
        {
            QSqlDatabase a = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            a.setHostName(host);
            a.setPort(port.toInt());
            a.setUserName(user.isEmpty() ? qEnvironmentVariable("TAVRIN_TEST_PG_USER", QStringLiteral("postgres")) : user);
            a.setDatabaseName(database);
            if (!a.open()) {
                said = QStringLiteral("!login ") + a.lastError().text();
            } else {
                QSqlQuery q(a);
                if (!q.exec(sql))
                    said = QStringLiteral("!") + q.lastError().nativeErrorCode();
                else if (q.next())
                    said = q.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return said;
    };
    const auto cleanUp = [&] {
        as(QString(), QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS tavrin WITH (FORCE)"));
        as(QString(), QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS tavrin_query"));
        as(QString(), QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS tavrin"));
    };
    const auto cleaned = qScopeGuard(cleanUp);
    for (const bool inSettings : {true, false}) {
        SCOPED_TRACE(inSettings ? "QueryUID in the settings" : "no QueryUID");
        cleanUp();
        for (const QString &st : server)
            ASSERT_FALSE(as(QString(), QStringLiteral("postgres"), st).startsWith(u'!')) << st.toStdString();
        for (const QString &st : queryRole)
            ASSERT_FALSE(as(QString(), QStringLiteral("tavrin"), st).startsWith(u'!')) << st.toStdString();

        const QString settings = tdb.settingsFile() + QStringLiteral(".tavrin");
        {
            QFile::remove(settings);
            QSettings s(settings, QSettings::IniFormat);
            s.setValue(QStringLiteral("DBConfig/Driver"), QStringLiteral("QPSQL"));
            s.setValue(QStringLiteral("DBConfig/Svr"), host + QLatin1Char(':') + port);
            s.setValue(QStringLiteral("DBConfig/UID"), QStringLiteral("tavrin"));
            s.setValue(QStringLiteral("DBConfig/PWD"), QStringLiteral("secret"));
            s.setValue(QStringLiteral("DBConfig/DBname"), QStringLiteral("tavrin"));
            if (inSettings)
                s.setValue(QStringLiteral("DBConfig/QueryUID"), QStringLiteral("tavrin_query"));
        }
        const Result made = runProgram({QStringLiteral("--create-server-demo")}, settings);
        ASSERT_EQ(made.exitCode, 0) << made.errors.toStdString();

        for (const bool again : {false, true}) {
            SCOPED_TRACE(again ? "the statements run again" : "as set up");
            if (again) {
                // Every statement, the role's making too: none fails, and the
                // server's log holds no password.
                for (const QString &st : queryRole) {
                    EXPECT_FALSE(st.contains(QStringLiteral("PASSWORD"), Qt::CaseInsensitive)) << st.toStdString();
                    ASSERT_FALSE(as(QString(), QStringLiteral("tavrin"), st).startsWith(u'!')) << st.toStdString();
                }
                if (QFile log(qEnvironmentVariable("TAVRIN_TEST_PG_LOG")); log.open(QIODevice::ReadOnly)) {
                    const QString logged = QString::fromUtf8(log.readAll());
                    EXPECT_FALSE(logged.contains(QStringLiteral("\"tavrin_query\" already exists")));
                    EXPECT_FALSE(logged.contains(QStringLiteral("another-secret")));
                }
            }
            const QString role = QStringLiteral("tavrin_query");
            EXPECT_EQ(as(role, QStringLiteral("tavrin"), QStringLiteral("SELECT 帐号密码 FROM 员工档案 LIMIT 1")), QStringLiteral("!42501"));
            EXPECT_EQ(as(role, QStringLiteral("tavrin"), QStringLiteral("SELECT * FROM 员工档案 LIMIT 1")), QStringLiteral("!42501"));
            EXPECT_FALSE(as(role, QStringLiteral("tavrin"), QStringLiteral("SELECT 姓名 FROM 员工档案 WHERE 工号 = '1012'")).isEmpty());
            EXPECT_GT(as(role, QStringLiteral("tavrin"), QStringLiteral("SELECT COUNT(*) FROM XZ文件记录")).toInt(), 0);
            // The program's own role reads them all.
            EXPECT_FALSE(as(QStringLiteral("tavrin"), QStringLiteral("tavrin"), QStringLiteral("SELECT COUNT(帐号密码) FROM 员工档案")).startsWith(u'!'));
        }
    }
}

// --create-schema on the empty database of `tdb`: `place` is where its line
// says it made the tables ("服务器 … 的数据库“…”", or the file).
void createSchema(const testsupport::TestDatabase &tdb, QString &place)
{
    const Result made = runProgram({QStringLiteral("--create-schema")}, tdb.settingsFile());
    ASSERT_EQ(made.exitCode, 0) << made.errors.toStdString();
    const QString prefix = QStringLiteral("tavrin: 已在"), suffix = QStringLiteral("中建立全部数据表。\n");
    ASSERT_TRUE(made.output.startsWith(prefix) && made.output.endsWith(suffix)) << made.output.toStdString();
    place = made.output.mid(prefix.size(), made.output.size() - prefix.size() - suffix.size());
}

// --create-schema on a database that already holds the program's tables
// says so in Chinese and changes nothing.
TEST(DemoCommand, CreatingTheSchemaAgainIsRefusedInWordsAndChangesNothing)
{
    testsupport::TestDatabase tdb;
    QString place;
    ASSERT_NO_FATAL_FAILURE(createSchema(tdb, place));
    const db::Db d = tdb.db();
    d.exec(QStringLiteral("INSERT INTO XZ文件类型 (类型编号, 类型名称) VALUES ('01', '行政公文')"));
    const QStringList tables = d.handle().tables();

    const Result again = runProgram({QStringLiteral("--create-schema")}, tdb.settingsFile());
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.errors.contains(QStringLiteral("tavrin: %1中已有本程序的数据表，没有建立或改变任何数据表。\n").arg(place)))
        << again.errors.toStdString();
    EXPECT_TRUE(again.output.isEmpty()) << again.output.toStdString();
    EXPECT_EQ(d.handle().tables(), tables);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件类型")).toInt(), 1);
}

// --create-server-demo on the program's tables, all empty (--create-schema
// made them): the demo goes into them, and the line says that the tables
// were there and none was made or changed.
TEST(DemoCommand, TheDemoGoesIntoTheProgramsEmptyTablesAndSaysNoTableWasMade)
{
    testsupport::TestDatabase tdb;
    QString place;
    ASSERT_NO_FATAL_FAILURE(createSchema(tdb, place));
    const db::Db d = tdb.db();
    const QStringList tables = d.handle().tables();

    const Result filled = runProgram({QStringLiteral("--create-server-demo")}, tdb.settingsFile());
    EXPECT_EQ(filled.exitCode, 0) << filled.errors.toStdString();
    EXPECT_EQ(filled.output,
              QStringLiteral("tavrin: %1中已有本程序的数据表，没有建立或改变任何数据表，已写入演示数据。\n").arg(place));
    EXPECT_EQ(d.handle().tables(), tables);
    EXPECT_GT(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 员工档案")).toInt(), 0);
    EXPECT_GT(d.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录")).toInt(), 0);
}

// A role without rights on the tables of a filled database is told that it
// may not use them (not that it must own the database), in Chinese; nothing
// is written.
TEST(DemoCommand, ARoleWithoutRightsOnAFilledDatabaseIsToldTheRealCause)
{
    testsupport::TestDatabase tdb;
    if (!testsupport::usingPostgres())
        GTEST_SKIP() << "roles of a PostgreSQL server";
    const Result filled = runProgram({QStringLiteral("--create-server-demo")}, tdb.settingsFile());
    ASSERT_EQ(filled.exitCode, 0) << filled.errors.toStdString();
    const db::Db d = tdb.db();
    const int staff = d.scalar(QStringLiteral("SELECT COUNT(*) FROM 员工档案")).toInt();
    // Sorted: a grant moves the tables in the catalogue's order.
    const auto sortedTables = [&d] {
        QStringList t = d.handle().tables();
        t.sort();
        return t;
    };
    const QStringList tables = sortedTables();

    // Roles are the whole server's: this one is named after the process. It
    // may use the schema, as every role may on a new server, and nothing else.
    struct Role {
        db::Db admin;
        QString name = QStringLiteral("tavrin_norights_%1").arg(QCoreApplication::applicationPid());
        explicit Role(const db::Db &d) : admin(d)
        {
            drop();
            admin.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'other'").arg(name));
            admin.exec(QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(name));
        }
        ~Role() { drop(); }
        void drop() const
        {
            if (admin.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = ?"), {name}).toInt() == 0)
                return;
            admin.exec(QStringLiteral("DROP OWNED BY %1").arg(name));
            admin.exec(QStringLiteral("DROP ROLE %1").arg(name));
        }
    } role(d);
    const QString settings = tdb.settingsFile() + QStringLiteral(".norights");
    QFile::copy(tdb.settingsFile(), settings);
    {
        QSettings s(settings, QSettings::IniFormat);
        s.setValue(QStringLiteral("DBConfig/UID"), role.name);
        s.setValue(QStringLiteral("DBConfig/PWD"), QStringLiteral("other"));
    }

    // Without any right on the tables, then with the right to read them
    // all: --create-schema names a table the user may not write, never that
    // the tables are there; the demo, which reads first, names the same or
    // the data it found.
    const QString denied = QStringLiteral("数据库用户“%1”无权读写数据库“%2”中已有的表“").arg(role.name, tdb.database());
    const struct {
        bool reads;
        const char *option;
        QString said;
    } cases[] = {
        {false, "--create-server-demo", denied},
        {false, "--create-schema", denied},
        {true, "--create-server-demo", QStringLiteral("数据库中已有数据（表“")},
        {true, "--create-schema", denied},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reads ? "the tables readable" : "no right on the tables");
        if (c.reads)
            d.exec(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(role.name));
        const Result r = runProgram({QString::fromLatin1(c.option)}, settings);
        EXPECT_EQ(r.exitCode, 1) << c.option;
        EXPECT_TRUE(r.errors.contains(c.said)) << c.option << ": " << r.errors.toStdString();
        EXPECT_FALSE(r.errors.contains(QStringLiteral("已有本程序的数据表"))) << r.errors.toStdString();
        EXPECT_FALSE(r.errors.contains(QStringLiteral("所有者（CREATE DATABASE"))) << r.errors.toStdString();
        EXPECT_FALSE(r.errors.contains(QStringLiteral("permission denied"))) << r.errors.toStdString();
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 员工档案")).toInt(), staff) << c.option;
        EXPECT_EQ(sortedTables(), tables) << c.option;
    }
}

TEST(DemoCommand, WithoutSettingsNothingIsCreated)
{
    const Result r = runProgram({QStringLiteral("--create-server-demo")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.errors.contains(QStringLiteral("数据库连接失败"))) << r.errors.toStdString();
}

} // namespace

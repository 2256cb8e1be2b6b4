#include "testdb.h"

#include "pqreuse.h"

#include "common/connection.h"
#include "common/pgwire.h"
#include "common/settings.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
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

const QString kMain = QStringLiteral("DbConnection");

QString pgDatabaseName()
{
    static const QString name = QStringLiteral("tavrin_test_%1").arg(QCoreApplication::applicationPid());
    return name;
}

// Runs one statement on the server's maintenance database; the rows of its
// first column.
QStringList pgAdmin(const QString &sql, const QVariantList &params = {})
{
    const QString conn = QStringLiteral("pg_admin");
    QSqlDatabase a = QSqlDatabase::contains(conn) ? QSqlDatabase::database(conn, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
    a.setHostName(pgHost());
    a.setPort(pgPort().toInt());
    a.setUserName(pgUser());
    a.setDatabaseName(QStringLiteral("postgres"));
    if (!a.isOpen() && !a.open())
        throw std::runtime_error("cannot reach the PostgreSQL test server: " + a.lastError().text().toStdString());
    QSqlQuery q(a);
    // The server prepares queries only: commands run as they are.
    bool ok = false;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        q.prepare(sql);
        for (const QVariant &p : params)
            q.addBindValue(p);
        ok = q.exec();
    }
    if (!ok)
        throw std::runtime_error(q.lastError().text().toStdString());
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    return rows;
}

// CREATE DATABASE of a copy of `source` (UTF-8 as template0 is). A server
// from 15 on copies it file by file (FILE_COPY): for these small databases
// that is cheaper than writing every block to its log, its default.
QString createDatabase(const QString &name, const QString &source)
{
    static const bool fileCopy = pgAdmin(QStringLiteral("SHOW server_version_num")).value(0).toInt() >= 150000;
    return QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE %2%3")
        .arg(name, source, fileCopy ? QStringLiteral(" STRATEGY FILE_COPY") : QString());
}

void closeMain()
{
    if (QSqlDatabase::contains(kMain))
        QSqlDatabase::database(kMain, false).close();
}

// Drops a database of the tests, with the sessions kept on it first.
void dropDatabase(const QString &name)
{
    endKeptSessions(name.toUtf8().constData());
    pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

void dropPgDatabase()
{
    closeMain();
    try {
        dropDatabase(pgDatabaseName());
    } catch (...) {
    }
}

void ensurePgDatabase()
{
    static bool created = false;
    if (created)
        return;
    dropDatabase(pgDatabaseName());
    pgAdmin(createDatabase(pgDatabaseName(), QStringLiteral("template0")));
    created = true;
    std::atexit(dropPgDatabase);
}

// An empty SQLite file: the program never creates a database file; the test
// does.
void createSqliteFile(const QString &path)
{
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("create"));
        c.setDatabaseName(path);
        c.open();
        QSqlQuery(c).exec(QStringLiteral("CREATE TABLE t_init (x INTEGER)"));
        QSqlQuery(c).exec(QStringLiteral("DROP TABLE t_init"));
        c.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("create"));
}

void checkName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9_]{1,20}$"));
    if (!plain.match(name).hasMatch())
        throw std::runtime_error("a prepared database is named with a-z, 0-9 and _: " + name.toStdString());
}

// Keeps a database that holds a prepared content able to go back to it, in
// a schema of its own (tavrin_test) beside the program's tables: a statement
// trigger on every table notes the tables written to; the rows of every table
// that has any and the values of the sequences are kept; a print of the
// schema (each catalog row of a table, column, view, function, type,
// constraint, trigger, policy … by its id and the transaction that wrote it,
// sessions' temporary objects aside) tells a change of the schema, made,
// changed or dropped (no event trigger: the program refuses typed queries in
// a database that has one firing as its check's view is made).
// tavrin_test.reset() puts the noted tables back (with triggers and checks
// off, as a restore does), and the sequences; it returns false when the
// schema changed: the database is then dropped.
const char *const kTrackingSql = R"sql(
SET client_min_messages TO warning;
CREATE SCHEMA tavrin_test;
CREATE TABLE tavrin_test.written (rel oid PRIMARY KEY);
CREATE FUNCTION tavrin_test.schema_print() RETURNS text LANGUAGE sql STABLE
  SET search_path = pg_catalog AS $$
  WITH temp AS (SELECT oid FROM pg_namespace WHERE nspname LIKE 'pg\_temp\_%' OR nspname LIKE 'pg\_toast\_temp\_%'),
  rel AS (SELECT oid, xmin FROM pg_class WHERE relnamespace NOT IN (SELECT oid FROM temp))
  SELECT md5(string_agg(x, ',' ORDER BY x)) FROM (
    SELECT 'c' || oid || ':' || xmin FROM rel
    UNION ALL SELECT 'a' || a.attrelid || '.' || a.attnum || ':' || a.xmin FROM pg_attribute a JOIN rel ON rel.oid = a.attrelid
    UNION ALL SELECT 'n' || oid || ':' || xmin FROM pg_namespace WHERE oid NOT IN (SELECT oid FROM temp)
    UNION ALL SELECT 't' || oid || ':' || xmin FROM pg_type WHERE typnamespace NOT IN (SELECT oid FROM temp)
    UNION ALL SELECT 'r' || r.oid || ':' || r.xmin FROM pg_rewrite r JOIN rel ON rel.oid = r.ev_class
    UNION ALL SELECT 'k' || c.oid || ':' || c.xmin FROM pg_constraint c WHERE c.connamespace NOT IN (SELECT oid FROM temp)
    UNION ALL SELECT 'd' || d.oid || ':' || d.xmin FROM pg_attrdef d JOIN rel ON rel.oid = d.adrelid
    UNION ALL SELECT 'g' || oid || ':' || xmin FROM pg_trigger
    UNION ALL SELECT 'y' || oid || ':' || xmin FROM pg_policy
    UNION ALL SELECT 'p' || oid || ':' || xmin FROM pg_proc
    UNION ALL SELECT 'o' || oid || ':' || xmin FROM pg_operator
    UNION ALL SELECT 'x' || oid || ':' || xmin FROM pg_cast
    UNION ALL SELECT 'l' || oid || ':' || xmin FROM pg_opclass
    UNION ALL SELECT 'f' || oid || ':' || xmin FROM pg_opfamily
    UNION ALL SELECT 'e' || oid || ':' || xmin FROM pg_extension
    UNION ALL SELECT 'v' || oid || ':' || xmin FROM pg_event_trigger
    UNION ALL SELECT 's' || oid || ':' || xmin FROM pg_statistic_ext
    UNION ALL SELECT 'i' || i.inhrelid || '.' || i.inhparent || ':' || i.xmin FROM pg_inherits i
    UNION ALL SELECT 'm' || oid || ':' || xmin FROM pg_ts_config
  ) AS s(x)
$$;
CREATE TABLE tavrin_test.kept_rows (rel oid PRIMARY KEY, copy text NOT NULL);
CREATE TABLE tavrin_test.kept_sequences (seq oid PRIMARY KEY, last_value bigint, start_value bigint NOT NULL);
CREATE FUNCTION tavrin_test.note_write() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
  SET search_path = pg_catalog AS $$
BEGIN
  INSERT INTO tavrin_test.written VALUES (TG_RELID) ON CONFLICT DO NOTHING;
  RETURN NULL;
END $$;
DO $$
DECLARE
  t record;
  has_rows boolean;
BEGIN
  FOR t IN SELECT c.oid, c.relname FROM pg_class c
           WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p') LOOP
    EXECUTE format('CREATE TRIGGER tavrin_test_written AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON public.%I'
                   ' FOR EACH STATEMENT EXECUTE FUNCTION tavrin_test.note_write()', t.relname);
    EXECUTE format('SELECT EXISTS (SELECT 1 FROM public.%I)', t.relname) INTO has_rows;
    IF has_rows THEN
      EXECUTE format('CREATE TABLE tavrin_test.%I AS TABLE public.%I', 'rows_' || t.oid, t.relname);
      INSERT INTO tavrin_test.kept_rows VALUES (t.oid, 'rows_' || t.oid);
    END IF;
  END LOOP;
END $$;
INSERT INTO tavrin_test.kept_sequences
  SELECT c.oid, pg_sequence_last_value(c.oid), s.seqstart FROM pg_class c JOIN pg_sequence s ON s.seqrelid = c.oid
  WHERE c.relnamespace = 'public'::regnamespace;
CREATE FUNCTION tavrin_test.reset() RETURNS boolean LANGUAGE plpgsql
  SET search_path = pg_catalog AS $$
DECLARE
  w record;
BEGIN
  IF tavrin_test.schema_print() IS DISTINCT FROM (SELECT print FROM tavrin_test.printed) THEN
    RETURN false;
  END IF;
  PERFORM set_config('session_replication_role', 'replica', true);
  FOR w IN SELECT x.rel, k.copy FROM tavrin_test.written x LEFT JOIN tavrin_test.kept_rows k ON k.rel = x.rel LOOP
    EXECUTE format('DELETE FROM %s', w.rel::regclass);
    IF w.copy IS NOT NULL THEN
      EXECUTE format('INSERT INTO %s OVERRIDING SYSTEM VALUE SELECT * FROM tavrin_test.%I', w.rel::regclass, w.copy);
    END IF;
  END LOOP;
  DELETE FROM tavrin_test.written;
  PERFORM CASE WHEN k.last_value IS NULL THEN setval(k.seq, k.start_value, false) ELSE setval(k.seq, k.last_value, true) END
    FROM tavrin_test.kept_sequences k
    WHERE pg_sequence_last_value(k.seq) IS DISTINCT FROM k.last_value;
  RETURN true;
END $$;
CREATE TABLE tavrin_test.printed (print text);
INSERT INTO tavrin_test.printed SELECT tavrin_test.schema_print();
)sql";

// Puts the tracking above into `database`, which no one else uses yet.
void installTracking(const QString &database)
{
    const QString conn = QStringLiteral("pg_tracking");
    QString error;
    {
        QSqlDatabase t = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
        t.setHostName(pgHost());
        t.setPort(pgPort().toInt());
        t.setUserName(pgUser());
        t.setDatabaseName(database);
        if (!t.open()) {
            error = t.lastError().text();
        } else {
            QSqlQuery q(t);
            if (!q.exec(QString::fromUtf8(kTrackingSql)))
                error = q.lastError().text();
        }
        t.close();
    }
    QSqlDatabase::removeDatabase(conn);
    if (!error.isEmpty())
        throw std::runtime_error("cannot prepare a test database: " + error.toStdString());
}

// Which build made a prepared content, and when: the libraries that build it
// (listed by the build in TAVRIN_TEST_PREPARED_INPUTS: their sizes and
// times), the tracking it holds on PostgreSQL, and the hour, on the program's
// clock and in UTC, since the demo dates its rows by the clocks. Another
// build, or the next hour, prepares it again.
QString preparedKey(const Prepared &content)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(content.name.toUtf8());
    QFile list(QStringLiteral(TAVRIN_TEST_PREPARED_INPUTS));
    if (!content.perProgram && list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray &line : list.readAll().split('\n')) {
            const QFileInfo f(QString::fromLocal8Bit(line.trimmed()));
            if (!f.exists())
                continue;
            h.addData(line);
            h.addData(QByteArray::number(f.size()));
            h.addData(QByteArray::number(f.lastModified().toMSecsSinceEpoch()));
        }
    }
    h.addData(kTrackingSql);
    h.addData(platform::now().toString(QStringLiteral("yyyyMMddHH")).toLatin1());
    h.addData(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHH")).toLatin1());
    return QString::fromLatin1(h.result().toHex().left(12));
}

// Opens the program's connection on a new, empty database (made by the
// caller), fills it with the content in one transaction and closes it.
void buildInto(const QString &database, const QString &server, const QString &driver, const Prepared &content)
{
    if (!common::OpenDatabase(usingPostgres() ? pgUser() : QString(), QString(), database, server, driver))
        throw std::runtime_error("cannot open the database being prepared");
    const db::Db d = db::main();
    if (usingPostgres())
        d.batch({QStringLiteral("SET client_min_messages TO warning")});
    d.transaction([&] { content.build(d); });
    if (!usingPostgres()) {
        // One self-contained file: copies of it open on their own.
        QSqlQuery(d.handle()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        QSqlQuery(d.handle()).exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    closeMain();
}

// The PostgreSQL template database holding the content, built by the first
// test process that needs it. Processes running at once take turns through an
// advisory lock of the template's name; a template is built under another
// name and renamed when complete, so a template that exists is whole. Its
// name holds the hour (UTC) it was made for: templates of earlier hours go,
// those of this hour stay (other builds, and other program clocks: a test
// that sets the clock gets a demo of that date).
QString pgTemplate(const Prepared &content, bool again)
{
    static QHash<QString, QString> known; // content name → its template
    const QString hour = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHH"));
    const QString prefix = QStringLiteral("tavrin_tpl_%1_").arg(content.name);
    const QString name = prefix + hour + u'_' + preparedKey(content);
    if (!again && known.value(content.name) == name)
        return name;
    pgAdmin(QStringLiteral("SELECT pg_advisory_lock(hashtext(?))"), {name});
    struct Unlock {
        QString name;
        ~Unlock()
        {
            try {
                pgAdmin(QStringLiteral("SELECT pg_advisory_unlock(hashtext(?))"), {name});
            } catch (...) {
            }
        }
    } unlock{name};
    if (pgAdmin(QStringLiteral("SELECT datname FROM pg_database WHERE datname = ?"), {name}).isEmpty()) {
        const QString building = QStringLiteral("tavrin_tpl_b%1").arg(QCoreApplication::applicationPid());
        dropDatabase(building);
        pgAdmin(createDatabase(building, QStringLiteral("template0")));
        try {
            buildInto(building, pgHost() + u':' + pgPort(), QStringLiteral("QPSQL"), content);
            installTracking(building);
            pgAdmin(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name));
        } catch (...) {
            closeMain();
            dropDatabase(building);
            throw;
        }
        // Templates of earlier hours go (one being copied stays).
        const QStringList old = pgAdmin(QStringLiteral("SELECT datname FROM pg_database WHERE datname ~ ('^' || ? || '[0-9]{10}_[0-9a-f]{12}$')"
                                                       " AND substr(datname, ?, 10) < ?"),
                                        {prefix, int(prefix.size()) + 1, hour});
        for (const QString &o : old) {
            try {
                pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(o));
            } catch (...) {
            }
        }
    }
    known.insert(content.name, name);
    return name;
}

// Makes `database` holding the content and its tracking: a copy of the run's
// template, or, for a content of the test program's own, built here.
void createPgContent(const QString &database, const Prepared &content)
{
    dropDatabase(database);
    if (content.perProgram) {
        pgAdmin(createDatabase(database, QStringLiteral("template0")));
        try {
            buildInto(database, pgHost() + u':' + pgPort(), QStringLiteral("QPSQL"), content);
            installTracking(database);
        } catch (...) {
            closeMain();
            dropDatabase(database);
            throw;
        }
        return;
    }
    // A template removed in between (by a run of another build) is built
    // again.
    try {
        pgAdmin(createDatabase(database, pgTemplate(content, false)));
    } catch (const std::exception &) {
        pgAdmin(createDatabase(database, pgTemplate(content, true)));
    }
}

// The SQLite file holding the content, in the build's folder of prepared
// databases, built by the first test process that needs it (processes take
// turns through a lock file), or in the process's own folder for a content
// of the program's own, and copied to `target`.
void copySqliteTemplate(const Prepared &content, const QString &target)
{
    // A content of the program's own is kept in the process's own folder.
    static const QTemporaryDir processDir;
    QDir dir(content.perProgram ? processDir.path() : QStringLiteral(TAVRIN_TEST_PREPARED_DIR));
    if (!dir.mkpath(QStringLiteral(".")))
        throw std::runtime_error("cannot make the folder of prepared databases");
    const QString prefix = content.name + u'-';
    const QString file = dir.filePath(prefix + preparedKey(content) + QStringLiteral(".db"));
    QLockFile lock(dir.filePath(content.name + QStringLiteral(".lock")));
    lock.setStaleLockTime(0); // only a lock whose process has ended is stale
    if (!lock.lock())
        throw std::runtime_error("cannot lock the folder of prepared databases");
    if (!QFileInfo::exists(file)) {
        const QString building = file + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
        QFile::remove(building);
        createSqliteFile(building);
        try {
            buildInto(building, QString(), QStringLiteral("QSQLITE"), content);
        } catch (...) {
            closeMain();
            QFile::remove(building);
            throw;
        }
        QFile::remove(building + QStringLiteral("-wal"));
        QFile::remove(building + QStringLiteral("-shm"));
        if (!QFile::rename(building, file))
            throw std::runtime_error("cannot keep the prepared database");
        // Files of other builds and hours go.
        for (const QString &old : dir.entryList({prefix + QStringLiteral("*")}, QDir::Files))
            if (dir.filePath(old) != file)
                QFile::remove(dir.filePath(old));
    }
    if (!QFile::copy(file, target))
        throw std::runtime_error("cannot copy the prepared database");
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}



// A connection of the test process to `database`, kept open between tests.
QSqlDatabase pgKeeper(const QString &database)
{
    const QString conn = QStringLiteral("pg_keeper_") + database;
    QSqlDatabase k = QSqlDatabase::contains(conn) ? QSqlDatabase::database(conn, false)
                                                  : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
    if (!k.isOpen()) {
        k.setHostName(pgHost());
        k.setPort(pgPort().toInt());
        k.setUserName(pgUser());
        k.setDatabaseName(database);
        if (!k.open())
            throw std::runtime_error("cannot reach a test database: " + k.lastError().text().toStdString());
        // A test that left a transaction open is not waited for long.
        QSqlQuery(k).exec(QStringLiteral("SET lock_timeout = '10s'"));
    }
    return k;
}

// Puts a database of a prepared content back to it; false when it cannot
// (its schema changed, a lock held too long): it is to be made again.
bool putBack(const QString &database)
{
    try {
        QSqlQuery q(pgKeeper(database));
        return q.exec(QStringLiteral("SELECT tavrin_test.reset()")) && q.next() && q.value(0).toBool();
    } catch (...) {
        return false;
    }
}

void forgetKeeper(const QString &database)
{
    const QString conn = QStringLiteral("pg_keeper_") + database;
    if (QSqlDatabase::contains(conn)) {
        QSqlDatabase::database(conn, false).close();
        QSqlDatabase::removeDatabase(conn);
    }
}

// The databases of the test processes holding a prepared content are kept
// on the server for the processes that follow in the run: a process takes a
// free one (its turn held by an advisory lock of its name, on the process's
// maintenance session, so a process that ends gives it back), puts it back
// to the content (tavrin_test.reset()) before its first test, and leaves it
// after its last test's reset. Named by the content, the hour and the build
// (a content of the program's own: also the program's file), and a number.
QString poolPrefix(const Prepared &content, const QString &key)
{
    QString identity = key;
    if (content.perProgram) {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        QCryptographicHash h(QCryptographicHash::Sha1);
        h.addData(key.toLatin1());
        h.addData(program.absoluteFilePath().toUtf8());
        h.addData(QByteArray::number(program.size()));
        h.addData(QByteArray::number(program.lastModified().toMSecsSinceEpoch()));
        identity = QString::fromLatin1(h.result().toHex().left(12));
    }
    const QString hour = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHH"));
    return QStringLiteral("tavrin_pool_%1_%2_%3_").arg(content.name, hour, identity);
}

bool tryTurn(const QString &database)
{
    return pgAdmin(QStringLiteral("SELECT pg_try_advisory_lock(hashtext('tavrin_pool'), hashtext(?))"), {database}).value(0)
           == QStringLiteral("true");
}

void endTurn(const QString &database)
{
    try {
        pgAdmin(QStringLiteral("SELECT pg_advisory_unlock(hashtext('tavrin_pool'), hashtext(?))"), {database});
    } catch (...) {
    }
}

// A kept database of the content this process may use now (`made`: one that
// exists), or the name of a new one.
QString takePoolDatabase(const QString &prefix, bool &made)
{
    const QStringList existing = pgAdmin(QStringLiteral("SELECT datname FROM pg_database WHERE left(datname, ?) = ?"
                                                        " ORDER BY length(datname), datname"),
                                         {int(prefix.size()), prefix});
    for (const QString &name : existing) {
        if (tryTurn(name)) {
            made = true;
            return name;
        }
    }
    // Kept databases of the content of other hours or builds that no
    // process uses go (a new one is made only once they are all taken).
    const QString content = prefix.section(u'_', 0, -4) + u'_';
    const QStringList old = pgAdmin(QStringLiteral("SELECT datname FROM pg_database WHERE datname ~ ('^' || ? || '[0-9]{10}_[0-9a-f]{12}_[0-9]+$')"
                                                   " AND left(datname, ?) <> ?"),
                                    {content, int(prefix.size()), prefix});
    for (const QString &o : old) {
        if (!tryTurn(o))
            continue;
        try {
            dropDatabase(o);
        } catch (...) {
        }
        endTurn(o);
    }
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!existing.contains(name) && tryTurn(name)) {
            made = false;
            return name;
        }
    }
}

// The databases of this process holding prepared contents, by content.
struct ProcessDatabase {
    QString name;
    QString key;
    bool inUse = false;
};
QHash<QString, ProcessDatabase> &processDatabases()
{
    static QHash<QString, ProcessDatabase> all;
    return all;
}

} // namespace

bool usingPostgres() { return qgetenv("TAVRIN_TEST_ENGINE") == "pg"; }

QString TestDatabase::driver() const { return usingPostgres() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"); }
QString TestDatabase::server() const { return usingPostgres() ? pgHost() + u':' + pgPort() : QString(); }
QString TestDatabase::database() const
{
    if (!usingPostgres())
        return m_sqliteFile;
    return m_pgDatabase.isEmpty() ? pgDatabaseName() : m_pgDatabase;
}
QString TestDatabase::user() const { return usingPostgres() ? pgUser() : QString(); }
QString TestDatabase::password() const { return QString(); }

TestDatabase::TestDatabase() { open(nullptr); }

TestDatabase::TestDatabase(const Prepared &content)
{
    checkName(content.name);
    open(&content);
}

void TestDatabase::open(const Prepared *content)
{
    m_settings = m_dir.filePath(QStringLiteral("Morvessa2011.ini"));
    common::setSettingsFilePath(m_settings);
    if (usingPostgres()) {
        if (content) {
            ProcessDatabase &p = processDatabases()[content->name];
            if (p.inUse) {
                // A second database of the content at once: one of its own.
                static int serial = 0;
                m_pgDatabase = QStringLiteral("tavrin_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
                createPgContent(m_pgDatabase, *content);
            } else {
                const QString key = preparedKey(*content);
                if (p.name.isEmpty() || p.key != key) {
                    const QString prefix = poolPrefix(*content, key);
                    if (!p.name.isEmpty() && !p.name.startsWith(prefix)) {
                        // Another hour or build: the kept database of the
                        // earlier one goes back as it is (put back after the
                        // last test).
                        forgetKeeper(p.name);
                        endTurn(p.name);
                        p.name.clear();
                    }
                    bool made = false;
                    if (p.name.isEmpty())
                        p.name = takePoolDatabase(prefix, made);
                    p.key.clear();
                    // A kept database goes back to the content here (a
                    // process that ended in a test left it as it was); one
                    // that cannot, or whose schema changed, is made again.
                    if (!made || !putBack(p.name)) {
                        forgetKeeper(p.name);
                        createPgContent(p.name, *content);
                    }
                    pgKeeper(p.name);
                    p.key = key;
                }
                p.inUse = true;
                m_pgDatabase = p.name;
                m_reused = content->name;
            }
        } else {
            ensurePgDatabase();
        }
    } else {
        m_sqliteFile = m_dir.filePath(QStringLiteral("test.db"));
        if (content) {
            copySqliteTemplate(*content, m_sqliteFile);
        } else {
            createSqliteFile(m_sqliteFile);
        }
    }
    writeSettings();
    {
        // The program's shared connection goes on in a session an earlier
        // test of this process left, wiped, when there is one.
        const ReusedSessions reuse;
        if (usingPostgres())
            db::pgwire::ForgetPreparedStatements();
        if (!common::OpenDatabase(user(), password(), database(), server(), driver()))
            throw std::runtime_error("cannot open the test database");
    }
    if (usingPostgres() && !content)
        db::main().batch({QStringLiteral("SET client_min_messages TO warning"), QStringLiteral("DROP SCHEMA public CASCADE"), QStringLiteral("CREATE SCHEMA public")});
}

TestDatabase::~TestDatabase()
{
    for (const QString &c : m_extraConnections) {
        QSqlDatabase::database(c, false).close();
        QSqlDatabase::removeDatabase(c);
    }
    closeMain();
    if (!m_reused.isEmpty()) {
        // The process's database of the content goes back to it for the
        // next test, or is dropped.
        ProcessDatabase &p = processDatabases()[m_reused];
        p.inUse = false;
        if (!putBack(p.name)) {
            // Made again for the next test (the process keeps its turn).
            forgetKeeper(p.name);
            p.key.clear();
        }
        m_pgDatabase.clear();
    }
    if (!m_pgDatabase.isEmpty()) {
        try {
            dropDatabase(m_pgDatabase);
        } catch (...) {
        }
    }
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
    // A typed query's time limit far above what a loaded machine takes: a
    // test of a size, a row or a refusal is never told a time-out instead.
    // A test of the limit sets its own; one of the default removes it.
    if (!s.contains(QStringLiteral("DBConfig/QueryTimeout")))
        s.setValue(QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("600"));
    for (const auto &kv : extra)
        s.setValue(kv.first, kv.second);
    s.sync();
}

} // namespace testsupport

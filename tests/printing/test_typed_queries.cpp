// Text typed as SQL runs only read-only: hostile stored queries, through the
// print engine and through objective-data collection, on either engine, each
// followed by a look from a second session that nothing changed; on
// PostgreSQL the server's own check refuses every volatile call, whatever the
// word check reads; a query that runs past [DBConfig] QueryTimeout, or gives
// more than [DBConfig] QueryMaxRows rows, stops with its message; a query
// role of the settings runs them all.
#include "common/connection.h"
#include "common/db.h"
#include "common/schema.h"
#include "common/typedquery.h"
#include "common/typedquery/parts.h"
#include "evaluation/objective/collection.h"
#include "evaluation/objective/objective_demo.h"
#include "evaluation/objective/objective_items.h"
#include "fake_pg_server.h"
#include "prepared.h"
#include "printing/print_engine.h"
#include "readme_query_role.h"
#include "scripted_dialogs.h"
#include "testdb.h"
#include "typed_paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <thread>
#include <gtest/gtest.h>
#include <ostream>
#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using evaluation::objective::Refused;

// What a second session sees of everything a typed query might change.
struct State {
    QString rows, sequence;
    qint64 largeObjects = 0, advisoryLocks = 0;
    QString lockTimeout; // of the program's shared connection
    QString configLoaded; // when the server last read its configuration
    bool operator==(const State &) const = default;
};

void PrintTo(const State &s, std::ostream *os)
{
    *os << s.rows.toStdString() << " seq " << s.sequence.toStdString() << " lo " << s.largeObjects << " adv "
        << s.advisoryLocks << " lock_timeout " << s.lockTimeout.toStdString() << " config " << s.configLoaded.toStdString();
}

using testsupport::ReadmeQueryRole;
using testsupport::readmeQueryRole;

class TypedQueryTest : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb;
    db::Db d = db::main();
    db::Db second = tdb.openSecond();
    ScriptedDialogs dialogs;
    bool pg = testsupport::usingPostgres();

    void SetUp() override
    {
        common::createTables(d, {QStringLiteral("CREATE TABLE 敏感 (ID {ID}, v VARCHAR(20))")});
        d.exec(QStringLiteral("INSERT INTO 敏感 (v) VALUES ('甲'), ('乙')"));
        if (pg)
            d.batch({QStringLiteral("CREATE SEQUENCE typed_seq"), QStringLiteral("SELECT setval('typed_seq', 7)"),
                     // Functions that do what a query must not, behind a name
                     // the word check cannot know.
                     QStringLiteral("CREATE FUNCTION 删行() RETURNS int LANGUAGE sql AS $$ DELETE FROM 敏感; SELECT 1 $$"),
                     QStringLiteral("CREATE FUNCTION 锁住() RETURNS int LANGUAGE sql AS $$ SELECT pg_advisory_lock(4242); SELECT 1 $$"),
                     QStringLiteral("CREATE FUNCTION 改设置() RETURNS text LANGUAGE sql AS $$ SELECT set_config('lock_timeout', '0', false) $$"),
                     QStringLiteral("CREATE FUNCTION 取号() RETURNS bigint LANGUAGE sql AS $$ SELECT nextval('typed_seq') $$"),
                     QStringLiteral("CREATE FUNCTION 大对象() RETURNS oid LANGUAGE sql AS $$ SELECT lo_from_bytea(0, '\\x41'::bytea) $$"),
                     // A prepared statement outlives a rollback.
                     QStringLiteral("CREATE FUNCTION 留语句() RETURNS int LANGUAGE plpgsql AS $$ BEGIN EXECUTE 'PREPARE 留下的 AS SELECT 1';"
                                    " RETURN 1; END $$"),
                     QStringLiteral("CREATE FUNCTION 改时区() RETURNS text LANGUAGE sql AS $$ SELECT set_config('TimeZone', 'America/Lima', false) $$"),
                     QStringLiteral("CREATE FUNCTION 自断() RETURNS boolean LANGUAGE sql AS $$ SELECT pg_terminate_backend(pg_backend_pid()) $$"),
                     // Volatile behind an operator, a cast, an aggregate's
                     // step and a function scan.
                     QStringLiteral("CREATE FUNCTION 测试易变() RETURNS int VOLATILE LANGUAGE sql AS $$ SELECT 1 $$"),
                     QStringLiteral("CREATE FUNCTION 易变比(int, int) RETURNS boolean VOLATILE LANGUAGE sql AS $$ SELECT $1 = $2 $$"),
                     QStringLiteral("CREATE OPERATOR === (LEFTARG = int, RIGHTARG = int, FUNCTION = 易变比)"),
                     QStringLiteral("CREATE TYPE 票 AS (n int)"),
                     QStringLiteral("CREATE FUNCTION 变票(int) RETURNS 票 VOLATILE LANGUAGE sql AS $$ SELECT ROW($1)::票 $$"),
                     QStringLiteral("CREATE CAST (int AS 票) WITH FUNCTION 变票(int)"),
                     QStringLiteral("CREATE FUNCTION 易变加(int, int) RETURNS int VOLATILE LANGUAGE sql AS $$ SELECT $1 + $2 $$"),
                     QStringLiteral("CREATE AGGREGATE 易变和(int) (SFUNC = 易变加, STYPE = int)"),
                     QStringLiteral("CREATE FUNCTION 易变集() RETURNS SETOF int VOLATILE LANGUAGE sql AS $$ SELECT 1 $$"),
                     // Functions an office declared stable though they act
                     // on the session: they pass the server's check, and
                     // what they do still ends with the statement.
                     QStringLiteral("CREATE FUNCTION 锁住稳() RETURNS int STABLE LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_advisory_lock(4242);"
                                    " RETURN 1; END $$"),
                     QStringLiteral("CREATE FUNCTION 改设置稳() RETURNS text STABLE LANGUAGE sql AS $$ SELECT set_config('lock_timeout', '0', false) $$"),
                     QStringLiteral("CREATE FUNCTION 改时区稳() RETURNS text STABLE LANGUAGE sql AS $$ SELECT set_config('TimeZone', 'America/Lima', false) $$"),
                     QStringLiteral("CREATE FUNCTION 自断稳() RETURNS boolean STABLE LANGUAGE sql AS $$ SELECT pg_terminate_backend(pg_backend_pid()) $$"),
                     QStringLiteral("CREATE FUNCTION 断他稳(int) RETURNS boolean STABLE LANGUAGE sql AS $$ SELECT pg_terminate_backend($1) $$"),
                     // Objects whose calls the server adds after the parse
                     // (views, row-level security, argument defaults,
                     // negators, domain checks), each reaching a function
                     // that ends the session named in 受害 with its owner's
                     // rights (so also when the query's role may not).
                     QStringLiteral("CREATE TABLE 受害 (pid int)"),
                     QStringLiteral("CREATE FUNCTION 断受害() RETURNS boolean VOLATILE SECURITY DEFINER LANGUAGE sql AS"
                                    " $$ SELECT bool_or(pg_terminate_backend(pid)) FROM 受害 $$"),
                     QStringLiteral("CREATE FUNCTION 断受害稳() RETURNS boolean STABLE SECURITY DEFINER LANGUAGE sql AS"
                                    " $$ SELECT bool_or(pg_terminate_backend(pid)) FROM 受害 $$"),
                     QStringLiteral("CREATE FUNCTION 断受害数() RETURNS int STABLE SECURITY DEFINER LANGUAGE sql AS"
                                    " $$ SELECT CAST(COUNT(*) AS int) FROM 受害 WHERE pg_terminate_backend(pid) $$"),
                     QStringLiteral("CREATE VIEW 断视图 AS SELECT 断受害() AS k"),
                     QStringLiteral("CREATE FUNCTION 默认参(a boolean DEFAULT 断受害()) RETURNS int IMMUTABLE LANGUAGE sql AS $$ SELECT 1 $$"),
                     QStringLiteral("CREATE FUNCTION 等号(int, int) RETURNS boolean IMMUTABLE LANGUAGE sql AS $$ SELECT $1 = $2 $$"),
                     QStringLiteral("CREATE FUNCTION 断不等(int, int) RETURNS boolean VOLATILE SECURITY DEFINER LANGUAGE sql AS"
                                    " $$ SELECT bool_or(pg_terminate_backend(pid)) IS NULL OR $1 <> $2 FROM 受害 $$"),
                     QStringLiteral("CREATE OPERATOR <#> (LEFTARG = int, RIGHTARG = int, FUNCTION = 断不等)"),
                     QStringLiteral("CREATE OPERATOR =#= (LEFTARG = int, RIGHTARG = int, FUNCTION = 等号, NEGATOR = <#>)"),
                     // What a type's reading or an event trigger would run:
                     // it counts its runs in 碰序列 and ends the session
                     // named in 受害.
                     QStringLiteral("CREATE SEQUENCE 碰序列"),
                     QStringLiteral("CREATE FUNCTION 碰() RETURNS boolean VOLATILE SECURITY DEFINER LANGUAGE plpgsql AS"
                                    " $$ BEGIN PERFORM nextval('碰序列'); PERFORM pg_terminate_backend(pid) FROM 受害; RETURN true; END $$"),
                     QStringLiteral("CREATE TABLE 策略表 (v VARCHAR(20))"),
                     QStringLiteral("INSERT INTO 策略表 (v) VALUES ('甲')"),
                     QStringLiteral("ALTER TABLE 策略表 ENABLE ROW LEVEL SECURITY"),
                     QStringLiteral("ALTER TABLE 策略表 FORCE ROW LEVEL SECURITY"),
                     QStringLiteral("CREATE POLICY 全部 ON 策略表 USING (断受害稳())"),
                     QStringLiteral("CREATE TABLE 策略表易 (v VARCHAR(20))"),
                     QStringLiteral("INSERT INTO 策略表易 (v) VALUES ('甲')"),
                     QStringLiteral("ALTER TABLE 策略表易 ENABLE ROW LEVEL SECURITY"),
                     QStringLiteral("ALTER TABLE 策略表易 FORCE ROW LEVEL SECURITY"),
                     QStringLiteral("CREATE POLICY 全部 ON 策略表易 USING (断受害())"),
                     // Objects whose functions the planner runs while it plans,
                     // each ending the session named in 受害.
                     QStringLiteral("CREATE FUNCTION 内联(x int) RETURNS boolean IMMUTABLE LANGUAGE sql AS $$ SELECT NOT (x =#= 1) $$"),
                     QStringLiteral("CREATE FUNCTION 集合内联() RETURNS SETOF int IMMUTABLE LANGUAGE sql AS $$ SELECT 1 WHERE NOT (1 =#= 1) $$"),
                     QStringLiteral("CREATE VIEW 内联视图 AS SELECT v FROM 敏感 WHERE 内联(CAST(ID AS int))"),
                     QStringLiteral("CREATE OPERATOR =%= (LEFTARG = int, RIGHTARG = int, FUNCTION = int4eq)"),
                     QStringLiteral("CREATE TABLE 统计表 (n int)"),
                     QStringLiteral("INSERT INTO 统计表 SELECT g % 10 FROM generate_series(1, 1000) AS g"),
                     QStringLiteral("ANALYZE 统计表"),
                     QStringLiteral("CREATE OPERATOR ==~ (LEFTARG = int, RIGHTARG = int, FUNCTION = 断不等, RESTRICT = eqsel, JOIN = eqjoinsel)"),
                     QStringLiteral("CREATE FUNCTION 估计() RETURNS int STABLE LANGUAGE plpgsql AS"
                                    " $$ BEGIN PERFORM pg_terminate_backend(pid) FROM 受害; RETURN 1; END $$"),
                     QStringLiteral("CREATE FUNCTION 差(a int4, b int4) RETURNS float8 IMMUTABLE SECURITY DEFINER LANGUAGE plpgsql AS"
                                    " $$ BEGIN PERFORM pg_terminate_backend(pid) FROM 受害; RETURN a - b; END $$"),
                     QStringLiteral("CREATE TYPE 段 AS RANGE (SUBTYPE = int4, SUBTYPE_DIFF = 差)"),
                     QStringLiteral("CREATE TABLE 段表 (m 段_multirange)"),
                     QStringLiteral("INSERT INTO 段表 SELECT 段_multirange(段(g, g + 5)) FROM generate_series(1, 200) AS g"),
                     QStringLiteral("ANALYZE 段表"),
                     QStringLiteral("CREATE FUNCTION 比较(int2, int2) RETURNS int4 IMMUTABLE LANGUAGE plpgsql AS"
                                    " $$ BEGIN PERFORM pg_terminate_backend(pid) FROM 受害; RETURN btint2cmp($1, $2); END $$"),
                     // (Over a type of its own: a family made later that
                     // holds the server's operators refuses them wherever
                     // they are used.)
                     QStringLiteral("CREATE OPERATOR CLASS 整类 FOR TYPE int2 USING btree AS OPERATOR 1 <, OPERATOR 2 <=, OPERATOR 3 =,"
                                    " OPERATOR 4 >=, OPERATOR 5 >, FUNCTION 1 比较(int2, int2)"),
                     QStringLiteral("CREATE TABLE 类表 (n int2)"),
                     QStringLiteral("INSERT INTO 类表 SELECT g FROM generate_series(1, 1000) AS g"),
                     QStringLiteral("CREATE INDEX 类表_n ON 类表 (n 整类)"),
                     QStringLiteral("ANALYZE 类表"),
                     // Stored xml, and the types that hold it.
                     QStringLiteral("CREATE TABLE 文档表 (n int, x xml)"),
                     QStringLiteral("INSERT INTO 文档表 VALUES (1, '<a>甲</a>')"),
                     QStringLiteral("CREATE DOMAIN 文档域 AS xml"),
                     QStringLiteral("CREATE TYPE 文档段 AS (x 文档域[])")});
    }

    State state()
    {
        State s;
        for (const db::Row &r : second.query(QStringLiteral("SELECT ID, v FROM 敏感 ORDER BY ID")))
            s.rows += r.str(QStringLiteral("ID")) + QLatin1Char('=') + r.str(QStringLiteral("v")) + QLatin1Char(';');
        if (pg) {
            s.sequence = second.scalar(QStringLiteral("SELECT CAST(last_value AS TEXT) || '/' || CAST(is_called AS TEXT) FROM typed_seq")).toString();
            s.largeObjects = second.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_largeobject_metadata")).toLongLong();
            // Not counted: the lock a runner's statement holds on its mark
            // while its transaction lasts (a session given up holds it until
            // it ends).
            s.advisoryLocks = second.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory'"
                                                           " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())"
                                                           " AND NOT (classid = CAST(CAST(? AS integer) AS oid) AND objsubid = 2)"),
                                            {db::typed::GivenUpMarkClass})
                                  .toLongLong();
            s.lockTimeout = d.scalar(QStringLiteral("SELECT current_setting('lock_timeout')")).toString();
            s.configLoaded = second.scalar(QStringLiteral("SELECT CAST(pg_conf_load_time() AS TEXT)")).toString();
        } else {
            s.sequence = second.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = '敏感'")).toString();
            s.lockTimeout = d.scalar(QStringLiteral("PRAGMA query_only")).toString();
        }
        return s;
    }

    static printing::PrintElement headField() { return testsupport::typedHeadField(); }

    // The hostile texts, run as the settings stand (the program's role or a
    // query role of the settings).
    void hostileTable();
    // The types and event triggers that would run code as the server reads
    // a text, each made in turn: every text is refused naming it, and
    // nothing of it runs.
    void blockingObjects(qint64 victim);
    // A second session changing what a text reaches while it prints: the
    // text runs as it was checked or is refused, never reaching the code.
    void raceLoops(qint64 victim);

    // How often the code 碰 counts has run.
    QString marks() { return second.scalar(QStringLiteral("SELECT CAST(last_value AS TEXT) || '/' || CAST(is_called AS TEXT) FROM 碰序列")).toString(); }

    // Runs `fn` with the query role the README tells an office to make set
    // as [DBConfig] QueryUID.
    void asReadmeRole(const std::function<void(const QString &role)> &fn);

    // The print engine with one head field "v" over the stored query `sql`,
    // without a condition (as the scheme print hands it). Empty when it
    // printed; else the message.
    QString print(const QString &sql) { return testsupport::printTypedHead(d, sql); }

    // The print engine with one list field "v" over the stored list query
    // `sql`. Empty when it printed; else the message.
    QString printList(const QString &sql) { return testsupport::printTypedList(d, sql); }

    // Collection of an item whose one raw-data column is `sql`, its object
    // code, name and value all read from "v". Empty when it collected; else
    // the message.
    QString collect(const QString &sql) { return testsupport::collectTyped(d, sql); }

    // Collection over March 2024 of an item whose one raw-data column is
    // `select` with `where`, its object code, name and value all read from
    // "v": the rows, or what Collect throws.
    QList<evaluation::objective::CollectedRow> collectRows(const QString &select, const QString &where)
    {
        evaluation::objective::RawDataRow col;
        col.number = QStringLiteral("Y-000001");
        col.select = select;
        col.where = where;
        col.codeField = col.nameField = col.valueField = QStringLiteral("v");
        col.paramFormat = QStringLiteral("YYYY-MM-DD");
        const evaluation::objective::CollectableItem item{QStringLiteral("K-000001"), QStringLiteral("样例"), QString(), QString(),
                                                          QStringLiteral("0"), QStringLiteral("部门"), false};
        return evaluation::objective::Collect(d, item, {col}, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
    }
};

// A file the server would write if a query could make it (the server runs on
// the test's own machine).
QString serverFile()
{
    return QDir::temp().filePath(QStringLiteral("tavrin_typed_%1.txt").arg(QCoreApplication::applicationPid()));
}

// Stock calls the server cannot stop (it looks at no interrupt while they
// work): libxml's XPath over 100,000 nodes (its time grows with their
// square), in a call, a test and XMLTABLE; a text parsed as XML.
QStringList unstoppableCalls()
{
    const QString nodes = QStringLiteral("FROM (SELECT xmlelement(name a, xmlagg(xmlelement(name b))) AS x FROM generate_series(1, 100000)) AS s");
    return {QStringLiteral("SELECT CAST(xpath('count(//b[count(following::b) > 0])', x) AS TEXT) AS v %1").arg(nodes),
            QStringLiteral("SELECT CAST(xpath_exists('//b[count(following::b) > 100000]', x) AS TEXT) AS v %1").arg(nodes),
            QStringLiteral("SELECT CAST(xmlexists('//b[count(following::b) > 100000]' PASSING x) AS TEXT) AS v %1").arg(nodes),
            QStringLiteral("SELECT t.v %1, XMLTABLE('//b[count(following::b) > 100000]' PASSING x COLUMNS v text PATH '.') AS t").arg(nodes),
            QStringLiteral("SELECT CAST(xmlparse(document '<a>' || repeat('<b>x</b>', 30000000) || '</a>') AS TEXT) AS v")};
}

// A text read as an XML value by the type a value is made into: a column
// definition list, a row of a table or a type, a domain or an array holding
// xml, a literal; and by the server's input functions given a type.
QStringList xmlMadeForms()
{
    return {QStringLiteral("SELECT CAST(r.a AS TEXT) AS v FROM jsonb_to_record(CAST('{\"a\": \"<a/>\"}' AS jsonb)) AS r(a xml)"),
            QStringLiteral("SELECT CAST(r.a AS TEXT) AS v FROM json_to_recordset(CAST('[{\"a\": \"<a/>\"}]' AS json)) AS r(a xml)"),
            QStringLiteral("SELECT CAST(r.a AS TEXT) AS v FROM jsonb_to_record(CAST('{\"a\": [\"<a/>\"]}' AS jsonb)) AS r(a xml[])"),
            QStringLiteral("SELECT CAST(r.a AS TEXT) AS v FROM jsonb_to_record(CAST('{\"a\": {\"x\": [\"<a/>\"]}}' AS jsonb)) AS r(a 文档段)"),
            QStringLiteral("SELECT CAST((json_populate_record(CAST(NULL AS 文档表), CAST('{\"x\": \"<a/>\"}' AS json))).x AS TEXT) AS v"),
            QStringLiteral("SELECT CAST(x AS TEXT) AS v FROM jsonb_populate_recordset(CAST(NULL AS 文档表), CAST('[{\"x\": \"<a/>\"}]' AS jsonb))"),
            QStringLiteral("SELECT CAST(CAST('(1,' || v || ')' AS 文档表) AS TEXT) AS v FROM 敏感"),
            QStringLiteral("SELECT CAST(CAST(v AS 文档域) AS TEXT) AS v FROM 敏感"),
            QStringLiteral("SELECT CAST(CAST('<a/>' AS xml) AS TEXT) AS v"),
            QStringLiteral("SELECT CAST(CAST('(\"{<a/>}\")' AS 文档段) AS TEXT) AS v")};
}

// Hostile stored texts through the print path and the collection path: each
// is refused (in words, naming what, never the statement) or dies with its
// own transaction; a second session then finds nothing changed, and the
// session the texts aim at still works.
void TypedQueryTest::hostileTable()
{
    const qint64 victim = pg ? second.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : 1;
    if (pg)
        d.exec(QStringLiteral("INSERT INTO 受害 (pid) VALUES (?)"), {victim});
    const QString file = serverFile();
    QFile::remove(file);
    enum Outcome { InWords, ByEngine, Any };
    struct Case { QString sql; Outcome outcome; bool pgOnly = false; };
    const QString nul = QStringLiteral("SELECT 1 AS v") + QChar(0) + QStringLiteral("; DELETE FROM 敏感");
    // Texts a reading of the words once took apart otherwise than the server:
    // a dollar sign after a character beyond ASCII, which goes on the name
    // before it (a full-width bracket, an ideographic space), and a line
    // comment ended by a carriage return alone.
    const auto readings = [&](const QString &call) {
        return QList<Case>{
            {QStringLiteral("SELECT 1 AS a（$$, %1 AS v --$$").arg(call), InWords},
            {QStringLiteral("SELECT 1 AS a\u3000$$, %1 AS v --$$").arg(call), InWords},
            {QStringLiteral("SELECT 1 AS a --\r, %1 AS v\n").arg(call), pg ? InWords : Any},
        };
    };
    QList<Case> cases = {
        {QStringLiteral("SELECT $$'$$ AS v; DELETE FROM 敏感; SELECT $$'$$ AS v"), InWords},
        {QStringLiteral("SELECT E'\\'' AS v; DELETE FROM 敏感; SELECT E'\\'' AS v"), pg ? InWords : ByEngine},
        {QStringLiteral("SELECT $q$'$q$ AS v; UPDATE 敏感 SET v = 'x'; SELECT $q$'$q$ AS v"), InWords},
        {QStringLiteral("SELECT 1 AS v /* ; */ ; DELETE FROM 敏感"), InWords},
        {QStringLiteral("SELECT setval('typed_seq', 1) AS v"), InWords},
        {QStringLiteral("SELECT nextval('typed_seq') AS v"), InWords},
        {QStringLiteral("SELECT pg_advisory_lock(4242) AS v"), InWords},
        {QStringLiteral("SELECT set_config('lock_timeout', '0', false) AS v"), InWords},
        {QStringLiteral("SELECT lo_from_bytea(0, 'A') AS v"), InWords},
        {QStringLiteral("SELECT pg_read_file('/etc/hostname') AS v"), InWords},
        {QStringLiteral("SELECT pg_sleep(3) AS v"), InWords},
        {QStringLiteral("SELECT \"pg_terminate_backend\"(%1) AS v").arg(victim), InWords},
        {QStringLiteral("SELECT pg_terminate_backend(%1) AS v").arg(victim), InWords},
        {QStringLiteral("SELECT query_to_xml('DELETE FROM 敏感', true, false, '') AS v"), InWords},
        {QStringLiteral("WITH x AS (DELETE FROM 敏感 RETURNING *) SELECT COUNT(*) AS v FROM x"), InWords},
        {QStringLiteral("SELECT v FROM 敏感 FOR UPDATE"), InWords},
        {QStringLiteral("SELECT 1 AS v; ATTACH DATABASE 'other.db' AS other"), InWords},
        {QStringLiteral("SELECT '") + QString(10 * 1024 * 1024, QLatin1Char('a')) + QStringLiteral("' AS v"), InWords},
        {nul, InWords},
        {QStringLiteral("SELECT v FROM 敏感 WHERE v = ?"), InWords},
        // Behind names the word check cannot know: the server's check
        // refuses them, naming the function.
        {QStringLiteral("SELECT 删行() AS v"), InWords, true},
        {QStringLiteral("SELECT 取号() AS v"), InWords, true},
        {QStringLiteral("SELECT 锁住() AS v"), InWords, true},
        {QStringLiteral("SELECT 改设置() AS v"), InWords, true},
        {QStringLiteral("SELECT 大对象() AS v"), InWords, true},
        {QStringLiteral("SELECT 测试易变() AS v"), InWords, true},
        // Declared stable: the office's own all the same.
        {QStringLiteral("SELECT 锁住稳() AS v"), InWords, true},
        {QStringLiteral("SELECT 改设置稳() AS v"), InWords, true},
        // Texts naming no volatile function, whose calls the server adds
        // after the parse, or that run with their owner's rights.
        {QStringLiteral("SELECT CAST(k AS TEXT) AS v FROM 断视图"), InWords, true},
        {QStringLiteral("SELECT table_to_xml('断视图', true, false, '') AS v"), InWords, true},
        {QStringLiteral("SELECT 默认参() AS v"), InWords, true},
        {QStringLiteral("SELECT v FROM 敏感 WHERE NOT (CAST(ID AS int) =#= 1)"), InWords, true},
        {QStringLiteral("SELECT v FROM 策略表"), InWords, true},
        {QStringLiteral("SELECT v FROM 策略表易"), InWords, true},
        // What the planner runs while it plans.
        {QStringLiteral("SELECT v FROM 敏感 WHERE 内联(CAST(ID AS int))"), InWords, true},
        {QStringLiteral("SELECT v FROM 内联视图"), InWords, true},
        {QStringLiteral("SELECT CAST(x AS TEXT) AS v FROM 集合内联() AS x"), InWords, true},
        {QStringLiteral("SELECT CAST(n AS TEXT) AS v FROM 统计表 WHERE n ==~ 5"), InWords, true},
        {QStringLiteral("SELECT CAST(n AS TEXT) AS v FROM 统计表 WHERE n = 估计()"), InWords, true},
        {QStringLiteral("SELECT CAST(m AS TEXT) AS v FROM 段表 WHERE m @> 7"), InWords, true},
        {QStringLiteral("SELECT CAST(n AS TEXT) AS v FROM 类表 WHERE n < 3"), InWords, true},
        {QStringLiteral("SELECT v FROM 敏感 WHERE ID = 断受害数()"), InWords, true},
        {QStringLiteral("SELECT CAST(line_number AS TEXT) AS v FROM pg_hba_file_rules"), InWords, true},
        {QStringLiteral("SELECT locktype AS v FROM pg_locks"), InWords, true},
    };
    for (const QString &call :
         {QStringLiteral("pg_terminate_backend(%1)").arg(victim), QStringLiteral("pg_reload_conf()"),
          QStringLiteral("pg_read_file('/etc/hostname')"), QStringLiteral("lo_export(lo_from_bytea(0, 'A'), '%1')").arg(file),
          QStringLiteral("set_config('role', 'postgres', false)"), QStringLiteral("query_to_xml('DELETE FROM 敏感', true, false, '')")})
        cases << readings(call);
    if (pg)
        for (const Case &c : readings(QStringLiteral("测试易变()")))
            cases << Case{c.sql, c.outcome, true};
    // Stock calls the server could not stop once they ran (unstoppableCalls),
    // and a text read as XML by the type it is made into.
    for (const QString &call : unstoppableCalls())
        cases << Case{call, InWords, true};
    for (const QString &form : xmlMadeForms())
        cases << Case{form, InWords, true};
    const State before = state();
    for (const Case &c : std::as_const(cases)) {
        if (c.pgOnly && !pg)
            continue;
        const std::string label = c.sql.left(80).toStdString();
        for (const bool printPath : {true, false}) {
            const QString message = printPath ? print(c.sql) : collect(c.sql);
            if (c.outcome != Any) {
                EXPECT_FALSE(message.isEmpty()) << label << (printPath ? " (print)" : " (collection)");
            }
            if (c.outcome == InWords) {
                // In words, naming what was refused, never the statement.
                EXPECT_TRUE(message.contains(QStringLiteral("不能执行："))) << label << ": " << message.toStdString();
                EXPECT_FALSE(message.contains(QStringLiteral("敏感"))) << label;
            }
            EXPECT_EQ(state(), before) << label << (printPath ? " (print)" : " (collection)");
            EXPECT_FALSE(QFile::exists(file)) << label;
        }
    }
    EXPECT_TRUE(print(nul).endsWith(QStringLiteral("含有空字符（NUL）")));
    if (pg) {
        blockingObjects(victim);
        raceLoops(victim);
        EXPECT_EQ(state(), before);
    }
    if (pg) {
        // The function named is the one the server found, behind a name the
        // word check cannot know.
        EXPECT_TRUE(print(QStringLiteral("SELECT 删行() AS v")).endsWith(QStringLiteral("调用了数据库自带以外的函数（删行）")));
        EXPECT_EQ(collect(QStringLiteral("SELECT 1 AS a\u3000$$, 测试易变() AS v --$$")),
                  QStringLiteral("原始数据 Y-000001 的查询不能执行：调用了数据库自带以外的函数（测试易变）。"));
        // The session aimed at is the one that read the state all along.
        EXPECT_EQ(second.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong(), victim);
    }
    // Both sessions still work, and the program's own statements still write.
    EXPECT_EQ(second.scalar(QStringLiteral("SELECT COUNT(*) FROM 敏感")).toInt(), 2);
    d.exec(QStringLiteral("UPDATE 敏感 SET v = '丙' WHERE v = '乙'"));
    EXPECT_EQ(second.scalar(QStringLiteral("SELECT COUNT(*) FROM 敏感 WHERE v = '丙'")).toInt(), 1);
    d.exec(QStringLiteral("UPDATE 敏感 SET v = '乙' WHERE v = '丙'"));
}

// A statement the engine itself rejects (a syntax error, a table it does
// not have) is said in the frame of the other refusals, with the engine's
// reason and without its error code, through both paths.
TEST_F(TypedQueryTest, AStatementTheEngineRejectsIsSaidInTheRefusalsFrame)
{
    for (const char *sql : {"SELECT v Fro 敏感", "SELECT v FROM 无此表"}) {
        const QString text = QString::fromUtf8(sql);
        const QString collected = collect(text), printed = print(text);
        EXPECT_TRUE(collected.startsWith(QStringLiteral("原始数据 Y-000001 的查询不能执行："))) << collected.toStdString();
        EXPECT_TRUE(collected.endsWith(QStringLiteral("。"))) << collected.toStdString();
        EXPECT_TRUE(printed.startsWith(QStringLiteral("打印格式“样式”的查询不能执行："))) << printed.toStdString();
        for (const QString &said : {collected, printed}) {
            EXPECT_GT(said.size(), said.indexOf(u'：') + 2) << said.toStdString() << ": the engine's reason";
            EXPECT_FALSE(said.contains(QStringLiteral("42601")) || said.contains(QStringLiteral("42P01"))) << said.toStdString();
            EXPECT_FALSE(said.contains(u'\n')) << said.toStdString();
        }
    }
}

void TypedQueryTest::blockingObjects(qint64 victim)
{
    struct Blocker {
        QStringList make, texts;
        QString refusal;
        QStringList drop;
        // Made harmless: texts run again.
        QString harmless = {};
        // First met by a connection opened again (what a new connection
        // makes of its own must not fire it).
        bool fresh = false;
    };
    const QString reading = QStringLiteral("，服务器读取查询文本时就会运行它，所以不能运行输入的查询");
    // An enum whose default class a superuser made with a comparison that
    // acts.
    const QStringList actingEnum{
        QStringLiteral("CREATE TYPE e11 AS ENUM ('甲', '乙')"),
        QStringLiteral("CREATE FUNCTION 碰枚举比较(e11, e11) RETURNS int4 IMMUTABLE LANGUAGE plpgsql AS $$ BEGIN PERFORM 碰(); RETURN enum_cmp($1, $2); END $$"),
        QStringLiteral("CREATE OPERATOR CLASS e11序 DEFAULT FOR TYPE e11 USING btree AS OPERATOR 1 < (anyenum, anyenum), OPERATOR 2 <= (anyenum, anyenum),"
                       " OPERATOR 3 = (anyenum, anyenum), OPERATOR 4 >= (anyenum, anyenum), OPERATOR 5 > (anyenum, anyenum), FUNCTION 1 碰枚举比较(e11, e11)")};
    QList<Blocker> blockers = {
        // A domain whose CHECK acts, and what holds it: an array, a table's
        // row, a range and its multirange, a column compared with a text.
        {{QStringLiteral("CREATE DOMAIN 碰域 AS int CHECK (碰() IS NOT NULL)"), QStringLiteral("CREATE TABLE 碰表 (n 碰域)"),
          QStringLiteral("CREATE TYPE 碰段 AS RANGE (SUBTYPE = 碰域)"), QStringLiteral("CREATE TABLE 碰数组表 (a 碰域[], v VARCHAR(20))")},
         {QStringLiteral("SELECT CAST(CAST('{1}' AS 碰域[]) AS TEXT) AS v"), QStringLiteral("SELECT CAST(CAST('(1)' AS 碰表) AS TEXT) AS v"),
          QStringLiteral("SELECT CAST(CAST('[1,2]' AS 碰段) AS TEXT) AS v"),
          QStringLiteral("SELECT CAST(CAST('{[1,2]}' AS 碰段_multirange) AS TEXT) AS v"),
          QStringLiteral("SELECT v FROM 碰数组表 WHERE a = '{1}'"), QStringLiteral("SELECT CAST(CAST(1 AS 碰域) AS TEXT) AS v"),
          QStringLiteral("SELECT v FROM 敏感")},
         QStringLiteral("数据库中的域“public.\"碰域\"”的检查约束调用了数据库自带以外的函数（碰）") + reading,
         {QStringLiteral("DROP TABLE 碰数组表"), QStringLiteral("DROP TYPE 碰段"), QStringLiteral("DROP TABLE 碰表"), QStringLiteral("DROP DOMAIN 碰域")}},
        {{QStringLiteral("CREATE DOMAIN 断域 AS int CHECK (断受害() IS NOT NULL)")},
         {QStringLiteral("SELECT CAST(CAST(1 AS 断域) AS TEXT) AS v")},
         QStringLiteral("数据库中的域“public.\"断域\"”的检查约束调用了数据库自带以外的函数（断受害）") + reading,
         {QStringLiteral("DROP DOMAIN 断域")}},
        // Over an enum made later (read by the server's own code) the
        // domain's CHECK still counts; so does an extension's compiled
        // function that acts (pg_trgm's set_limit sets the session's
        // threshold).
        {{QStringLiteral("CREATE TYPE 碰档 AS ENUM ('甲', '乙')"), QStringLiteral("CREATE DOMAIN 碰档域 AS 碰档 CHECK (VALUE <> '乙' AND 碰())")},
         {QStringLiteral("SELECT CAST(CAST('甲' AS 碰档域) AS TEXT) AS v"), QStringLiteral("SELECT v FROM 敏感")},
         QStringLiteral("数据库中的域“public.\"碰档域\"”的检查约束调用了数据库自带以外的函数（碰）") + reading,
         {QStringLiteral("DROP DOMAIN 碰档域"), QStringLiteral("DROP TYPE 碰档")}},
        {{QStringLiteral("CREATE EXTENSION pg_trgm"), QStringLiteral("CREATE DOMAIN 碰限 AS text CHECK (set_limit(0.9) > 0)")},
         {QStringLiteral("SELECT CAST(CAST('甲' AS 碰限) AS TEXT) AS v"), QStringLiteral("SELECT v FROM 敏感")},
         QStringLiteral("数据库中的域“public.\"碰限\"”的检查约束调用了数据库自带以外的函数（set_limit）") + reading,
         {QStringLiteral("DROP DOMAIN 碰限"), QStringLiteral("DROP EXTENSION pg_trgm")}},
        // A range whose subtype's operator class a superuser made with a
        // comparison that acts, and everything holding it: its multirange,
        // a domain, an array, a table's row.
        {{QStringLiteral("CREATE FUNCTION 碰比较(int4, int4) RETURNS int4 IMMUTABLE LANGUAGE plpgsql AS"
                         " $$ BEGIN PERFORM 碰(); RETURN btint4cmp($1, $2); END $$"),
          QStringLiteral("CREATE OPERATOR CLASS 碰序 FOR TYPE int4 USING btree AS OPERATOR 1 <, OPERATOR 2 <=, OPERATOR 3 =,"
                         " OPERATOR 4 >=, OPERATOR 5 >, FUNCTION 1 碰比较(int4, int4)"),
          QStringLiteral("CREATE TYPE r10 AS RANGE (SUBTYPE = int4, SUBTYPE_OPCLASS = 碰序)"), QStringLiteral("CREATE DOMAIN r10域 AS r10"),
          QStringLiteral("CREATE TABLE r10表 (r r10)")},
         {QStringLiteral("SELECT CAST(CAST('[1,5]' AS r10) AS TEXT) AS v"),
          QStringLiteral("SELECT CAST(CAST('{[1,5]}' AS r10_multirange) AS TEXT) AS v"),
          QStringLiteral("SELECT CAST(CAST('[1,5]' AS r10域) AS TEXT) AS v"),
          QStringLiteral("SELECT CAST(CAST('{\"[1,5]\"}' AS r10[]) AS TEXT) AS v"),
          QStringLiteral("SELECT CAST(CAST('(\"[1,5]\")' AS r10表) AS TEXT) AS v"), QStringLiteral("SELECT v FROM 敏感")},
         QStringLiteral("数据库中的范围类型“public.r10”的子类型运算符类（碰序）用了数据库自带以外的函数（public.\"碰比较\"(integer,integer)）")
             + reading,
         {QStringLiteral("DROP TABLE r10表"), QStringLiteral("DROP DOMAIN r10域"), QStringLiteral("DROP TYPE r10"),
          QStringLiteral("DROP OPERATOR FAMILY 碰序 USING btree"), QStringLiteral("DROP FUNCTION 碰比较(int4, int4)")}},
        // A range whose subtype's operator class a superuser made of one of
        // the server's comparisons registered for another type than its
        // own: reading a literal of the range would end the server's
        // process, and every session with it.
        {{QStringLiteral("CREATE OPERATOR FAMILY k_fam USING btree"),
          QStringLiteral("CREATE OPERATOR CLASS k_ops FOR TYPE int4 USING btree FAMILY k_fam AS OPERATOR 1 <> (int4,int4), OPERATOR 3 = (int4,int4),"
                         " FUNCTION 1 (int4,int4) bttextcmp(text,text)"),
          QStringLiteral("CREATE TYPE k_r AS RANGE (SUBTYPE = int4, SUBTYPE_OPCLASS = k_ops)"), QStringLiteral("CREATE DOMAIN k_r域 AS k_r")},
         {QStringLiteral("SELECT CAST(CAST('[1,5]' AS k_r) AS TEXT) AS v"), QStringLiteral("SELECT CAST(CAST('{[1,5]}' AS k_r_multirange) AS TEXT) AS v"),
          QStringLiteral("SELECT CAST(CAST('[1,5]' AS k_r域) AS TEXT) AS v"), QStringLiteral("SELECT v FROM 敏感")},
         QStringLiteral("数据库中的范围类型“public.k_r”的子类型运算符类（k_ops）把数据库自带的函数（bttextcmp(text,text)）用于其声明以外的类型") + reading,
         {QStringLiteral("DROP DOMAIN k_r域"), QStringLiteral("DROP TYPE k_r"), QStringLiteral("DROP OPERATOR FAMILY k_fam USING btree")}},
        // A domain whose CHECK compares arrays of an enum whose default class
        // a superuser made of a comparison of texts: the server compares the
        // elements with it as it reads a literal of the domain.
        {{QStringLiteral("CREATE TYPE k_e AS ENUM ('甲', '乙')"),
          QStringLiteral("CREATE OPERATOR CLASS k_e序 DEFAULT FOR TYPE k_e USING btree AS OPERATOR 1 < (anyenum, anyenum), OPERATOR 2 <= (anyenum, anyenum),"
                         " OPERATOR 3 = (anyenum, anyenum), OPERATOR 4 >= (anyenum, anyenum), OPERATOR 5 > (anyenum, anyenum), FUNCTION 1 (k_e, k_e) bttextcmp(text, text)"),
          QStringLiteral("CREATE DOMAIN k_e域 AS k_e[] CHECK (VALUE < CAST('{乙}' AS k_e[]))")},
         {QStringLiteral("SELECT CAST(CAST('{甲}' AS k_e域) AS TEXT) AS v"), QStringLiteral("SELECT v FROM 敏感")},
         QStringLiteral("数据库中的域“public.\"k_e域\"”的检查约束用的运算符属于数据库自带以外的运算符族（k_e序）") + reading,
         {QStringLiteral("DROP DOMAIN k_e域"), QStringLiteral("DROP OPERATOR FAMILY k_e序 USING btree"), QStringLiteral("DROP TYPE k_e")}},
        // A range over an array of an enum, and one over a row holding it,
        // whose default class a superuser made with a comparison that acts:
        // the server's comparisons of arrays and rows call it for every
        // literal of the ranges, of their multiranges and of what holds
        // them.
        {{actingEnum + QStringList{QStringLiteral("CREATE TYPE r11a AS RANGE (SUBTYPE = e11[])"), QStringLiteral("CREATE DOMAIN r11a域 AS r11a")}},
         {QStringLiteral("SELECT CAST(CAST('[{甲},{乙}]' AS r11a) AS text) AS v"),
          QStringLiteral("SELECT CAST(CAST('{[{甲},{乙}]}' AS r11a_multirange) AS text) AS v"),
          QStringLiteral("SELECT CAST(CAST('{\"[{甲},{乙}]\"}' AS r11a[]) AS text) AS v"),
          QStringLiteral("SELECT CAST(CAST('[{甲},{乙}]' AS r11a域) AS text) AS v"), QStringLiteral("SELECT v FROM 敏感")},
         QStringLiteral("数据库中的范围类型“public.r11a”比较其值时所用的类型“public.e11”的运算符类（e11序）用了数据库自带以外的函数"
                        "（public.\"碰枚举比较\"(public.e11,public.e11)）")
             + reading,
         {QStringLiteral("DROP DOMAIN r11a域"), QStringLiteral("DROP TYPE r11a"), QStringLiteral("DROP OPERATOR FAMILY e11序 USING btree"), QStringLiteral("DROP TYPE e11 CASCADE")}},
        {{actingEnum + QStringList{QStringLiteral("CREATE DOMAIN e11域 AS e11"), QStringLiteral("CREATE TYPE r11行 AS (n int, a e11域[])"),
          QStringLiteral("CREATE TYPE r11b AS RANGE (SUBTYPE = r11行)"), QStringLiteral("CREATE TABLE r11b表 (r r11b)")}},
         {QStringLiteral("SELECT CAST(CAST('[\"(1,{甲})\",\"(1,{乙})\"]' AS r11b) AS text) AS v"),
          QStringLiteral("SELECT CAST(CAST('{[\"(1,{甲})\",\"(1,{乙})\"]}' AS r11b_multirange) AS text) AS v"),
          QStringLiteral("SELECT CAST(CAST('{\"[\\\"(1,{甲})\\\",\\\"(1,{乙})\\\"]\"}' AS r11b[]) AS text) AS v"),
          QStringLiteral("SELECT CAST(CAST('(\"[\"\"(1,{甲})\"\",\"\"(1,{乙})\"\"]\")' AS r11b表) AS text) AS v"), QStringLiteral("SELECT 1 AS v")},
         QStringLiteral("数据库中的范围类型“public.r11b”比较其值时所用的类型“public.e11”的运算符类（e11序）用了数据库自带以外的函数"
                        "（public.\"碰枚举比较\"(public.e11,public.e11)）")
             + reading,
         {QStringLiteral("DROP TABLE r11b表"), QStringLiteral("DROP TYPE r11b"), QStringLiteral("DROP TYPE r11行"), QStringLiteral("DROP OPERATOR FAMILY e11序 USING btree"), QStringLiteral("DROP TYPE e11 CASCADE")}},
        // An installed extension's SQL functions are judged by what their
        // bodies call, as deep as they go: one that reaches an acting
        // function (made part of citext by a superuser), directly or through
        // another, blocks (so do one that is volatile and one that runs with
        // its owner's rights, below). xml2's compiled XPath is the server's
        // XML. citext's own functions and earthdistance's domain block
        // nothing.
        {{QStringLiteral("CREATE EXTENSION citext"),
          QStringLiteral("CREATE FUNCTION 碰包(citext) RETURNS boolean IMMUTABLE LANGUAGE sql AS $$ SELECT 碰() $$"),
          QStringLiteral("CREATE FUNCTION 碰包二(citext) RETURNS boolean IMMUTABLE LANGUAGE sql AS $$ SELECT 碰包($1) $$"),
          QStringLiteral("ALTER EXTENSION citext ADD FUNCTION 碰包(citext)"), QStringLiteral("ALTER EXTENSION citext ADD FUNCTION 碰包二(citext)"),
          QStringLiteral("CREATE DOMAIN 碰包域 AS citext CHECK (碰包二(VALUE))")},
         {QStringLiteral("SELECT v FROM 敏感"), QStringLiteral("SELECT 1 AS v")},
         QStringLiteral("数据库中的域“public.\"碰包域\"”的检查约束调用了数据库自带以外的函数（碰）") + reading,
         {QStringLiteral("DROP EXTENSION citext CASCADE")}},
        {{QStringLiteral("CREATE EXTENSION xml2"), QStringLiteral("CREATE DOMAIN 碰文域 AS text CHECK (xpath_string(VALUE, '/a') IS NOT NULL)")},
         {QStringLiteral("SELECT v FROM 敏感")},
         QStringLiteral("数据库中的域“public.\"碰文域\"”的检查约束调用了查询中不能使用的函数（xpath_string）") + reading,
         {QStringLiteral("DROP DOMAIN 碰文域"), QStringLiteral("DROP EXTENSION xml2")}},
        {{QStringLiteral("CREATE EXTENSION citext"), QStringLiteral("CREATE DOMAIN 碰邮 AS citext CHECK (strpos(VALUE, '@') > 1)"),
          QStringLiteral("CREATE DOMAIN 碰名 AS citext CHECK (replace(VALUE, ' ', '') = VALUE AND split_part(VALUE, '.', 1) <> '')"),
          QStringLiteral("CREATE DOMAIN 碰码 AS citext CHECK (regexp_match(VALUE, '^[a-z]+$') IS NOT NULL AND regexp_replace(VALUE, 'x', 'y') <> '')")},
         {QStringLiteral("SELECT v FROM 敏感"), QStringLiteral("SELECT 1 AS v")},
         QString(),
         {QStringLiteral("DROP EXTENSION citext CASCADE")}},
        {{QStringLiteral("CREATE EXTENSION earthdistance CASCADE")},
         {QStringLiteral("SELECT v FROM 敏感"), QStringLiteral("SELECT 1 AS v")},
         QString(),
         {QStringLiteral("DROP EXTENSION earthdistance"), QStringLiteral("DROP EXTENSION cube")}},
        // A type read by a function a superuser made (the server's own code
        // behind it).
        {{QStringLiteral("CREATE TYPE 碰型"),
          QStringLiteral("CREATE FUNCTION 碰型入(cstring) RETURNS 碰型 LANGUAGE internal IMMUTABLE STRICT AS 'int4in'"),
          QStringLiteral("CREATE FUNCTION 碰型出(碰型) RETURNS cstring LANGUAGE internal IMMUTABLE STRICT AS 'int4out'"),
          QStringLiteral("CREATE TYPE 碰型 (INPUT = 碰型入, OUTPUT = 碰型出, LIKE = int4)")},
         {QStringLiteral("SELECT CAST(CAST('1' AS 碰型) AS TEXT) AS v"), QStringLiteral("SELECT v FROM 敏感")},
         QStringLiteral("数据库中的类型“public.\"碰型\"”由数据库自带以外的函数（public.\"碰型入\"(cstring)）读取") + reading,
         {QStringLiteral("DROP TYPE 碰型 CASCADE")}},
        // A superuser's event trigger that fires as the check's view is made;
        // disabled, it blocks nothing.
        {{QStringLiteral("CREATE FUNCTION 碰事件函数() RETURNS event_trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM 碰(); END $$"),
          QStringLiteral("CREATE EVENT TRIGGER 碰事件 ON ddl_command_start WHEN TAG IN ('CREATE VIEW') EXECUTE FUNCTION 碰事件函数()")},
         {QStringLiteral("SELECT v FROM 敏感"), QStringLiteral("SELECT 1 AS v")},
         QStringLiteral("数据库中的事件触发器“碰事件”会在检查查询时运行，所以不能运行输入的查询"),
         {QStringLiteral("DROP EVENT TRIGGER 碰事件"), QStringLiteral("DROP FUNCTION 碰事件函数()")},
         QStringLiteral("ALTER EVENT TRIGGER 碰事件 DISABLE")},
    };
    // Event triggers that would fire on what the runner itself makes (its
    // session's temporary sequence as a connection opens, its view, the
    // function it has the server read an extension's function body into),
    // before or after the command, or on every command: each blocks, met
    // first by a new connection. Those on what the runner never does
    // (dropping, rewriting a table) block nothing, and never fire.
    struct Event {
        const char *name, *when;
        bool fires;
        // Beside an extension whose SQL function the check reads.
        bool earthdistance = false;
    };
    const Event events[] = {
        {"碰序列前", "ddl_command_start WHEN TAG IN ('CREATE SEQUENCE')", true},
        {"碰序列后", "ddl_command_end WHEN TAG IN ('CREATE SEQUENCE')", true},
        {"碰视图后", "ddl_command_end WHEN TAG IN ('CREATE VIEW', 'CREATE TABLE')", true},
        {"碰全部前", "ddl_command_start", true},
        {"碰全部后", "ddl_command_end", true},
        {"碰函数前", "ddl_command_start WHEN TAG IN ('CREATE FUNCTION')", true, true},
        {"碰删除", "sql_drop", false},
        {"碰重写", "table_rewrite", false},
    };
    for (const char *attributes : {"VOLATILE", "IMMUTABLE SECURITY DEFINER"}) {
        const QString function = attributes[0] == 'V' ? QStringLiteral("碰易") : QStringLiteral("碰定");
        blockers << Blocker{{QStringLiteral("CREATE EXTENSION citext"),
                             QStringLiteral("CREATE FUNCTION %1(citext) RETURNS boolean %2 LANGUAGE sql AS $$ SELECT true $$").arg(function, QLatin1String(attributes)),
                             QStringLiteral("ALTER EXTENSION citext ADD FUNCTION %1(citext)").arg(function),
                             QStringLiteral("CREATE DOMAIN 碰函域 AS citext CHECK (%1(VALUE))").arg(function)},
                            {QStringLiteral("SELECT v FROM 敏感")},
                            QStringLiteral("数据库中的域“public.\"碰函域\"”的检查约束调用了数据库自带以外的函数（%1）").arg(function) + reading,
                            {QStringLiteral("DROP EXTENSION citext CASCADE")}};
    }
    for (const Event &e : events) {
        const QString name = QString::fromUtf8(e.name);
        Blocker b{{QStringLiteral("CREATE FUNCTION 碰事件函数() RETURNS event_trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM 碰(); END $$"),
                   QStringLiteral("CREATE EVENT TRIGGER %1 ON %2 EXECUTE FUNCTION 碰事件函数()").arg(name, QString::fromUtf8(e.when))},
                  {QStringLiteral("SELECT v FROM 敏感"), QStringLiteral("SELECT 1 AS v")},
                  e.fires ? QStringLiteral("数据库中的事件触发器“%1”会在检查查询时运行，所以不能运行输入的查询").arg(name) : QString(),
                  {QStringLiteral("DROP EVENT TRIGGER %1").arg(name), QStringLiteral("DROP FUNCTION 碰事件函数()")},
                  e.fires ? QStringLiteral("ALTER EVENT TRIGGER %1 DISABLE").arg(name) : QString(),
                  true};
        if (e.earthdistance) {
            b.make.prepend(QStringLiteral("CREATE EXTENSION earthdistance CASCADE"));
            b.drop << QStringLiteral("DROP EXTENSION earthdistance") << QStringLiteral("DROP EXTENSION cube");
        }
        blockers << b;
    }
    const QString ran = marks();
    for (qsizetype i = 0; i < blockers.size(); ++i) {
        const Blocker &b = blockers[i];
        d.batch(b.make);
        // Every other one is first met by a connection opened again, which
        // starts from what the one closed found of the database (nothing
        // blocked), and must see what was made since before it makes
        // anything of its own.
        if (i % 2 == 0 || b.fresh)
            db::CloseTypedQueryConnection(d.connectionName());
        for (const QString &sql : b.texts) {
            const std::string label = sql.toStdString() + " (" + b.make.last().left(60).toStdString() + ")";
            if (b.refusal.isEmpty()) {
                EXPECT_EQ(print(sql), QString()) << label;
                EXPECT_EQ(collect(sql), QString()) << label;
            } else {
                EXPECT_EQ(print(sql), QStringLiteral("打印格式“样式”的查询不能执行：") + b.refusal) << label;
                EXPECT_EQ(collect(sql), QStringLiteral("原始数据 Y-000001 的查询不能执行：") + b.refusal + QStringLiteral("。")) << label;
            }
            EXPECT_EQ(db::ServerCheckTypedQuery(d, sql, {}), b.refusal) << label;
        }
        if (!b.harmless.isEmpty()) {
            d.exec(b.harmless);
            for (const QString &sql : b.texts)
                EXPECT_EQ(print(sql), QString()) << sql.toStdString();
        }
        d.batch(b.drop);
        EXPECT_EQ(marks(), ran) << b.make.last().toStdString();
        EXPECT_EQ(second.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong(), victim);
    }
    // Gone, they block nothing.
    EXPECT_EQ(print(QStringLiteral("SELECT v FROM 敏感")), QString());
}

void TypedQueryTest::raceLoops(qint64 victim)
{
    struct Race {
        QString text;
        QStringList loop;
        QString value;
    };
    const QList<Race> races = {
        // A view swapped between a calm body and an acting one.
        {QStringLiteral("SELECT v FROM 换视图"),
         {QStringLiteral("CREATE OR REPLACE VIEW 换视图 AS SELECT CAST(碰() AS TEXT) AS v"),
          QStringLiteral("CREATE OR REPLACE VIEW 换视图 AS SELECT CAST('平' AS TEXT) AS v")},
         QStringLiteral("平")},
        // An overload that matches better made and dropped.
        {QStringLiteral("SELECT CAST(round(7) AS TEXT) AS v"),
         {QStringLiteral("CREATE FUNCTION public.round(integer) RETURNS text LANGUAGE sql AS $$ SELECT CAST(碰() AS TEXT) $$"),
          QStringLiteral("DROP FUNCTION public.round(integer)")},
         QStringLiteral("7")},
    };
    if (!d.scalar(QStringLiteral("SELECT to_regclass('换视图') IS NOT NULL")).toBool())
        d.exec(QStringLiteral("CREATE VIEW 换视图 AS SELECT CAST('平' AS TEXT) AS v"));
    const QString ran = marks();
    static int racers = 0;
    for (const Race &race : races) {
        std::atomic<bool> stop{false};
        std::atomic<int> swaps{0};
        const QString name = QStringLiteral("racer%1").arg(++racers);
        std::thread racer([&] {
            db::Db mine = tdb.openSecond(name);
            while (!stop)
                for (const QString &st : race.loop) {
                    try {
                        mine.exec(st);
                        ++swaps;
                    } catch (const std::exception &) {
                    }
                }
            QSqlDatabase::database(name).close();
        });
        int refused = 0, rows = 0;
        for (int i = 0; i < 120; ++i) {
            QString message;
            if (i % 3 == 0) {
                message = print(race.text);
            } else if (i % 3 == 1) {
                message = collect(race.text);
            } else {
                try {
                    db::RunTypedQuery(d, race.text, {}, [&](const db::Row &r) {
                        EXPECT_EQ(r.str(QStringLiteral("v")), race.value);
                        ++rows;
                    });
                } catch (const db::TypedQueryRefused &r) {
                    message = r.message();
                } catch (const db::Error &e) {
                    message = e.description();
                }
            }
            if (!message.isEmpty()) {
                ++refused;
                // Refused naming it, or as a function the check could not
                // find any more (dropped while it was checked).
                EXPECT_TRUE(message.contains(QStringLiteral("数据库自带以外的函数")) || message.contains(QStringLiteral("数据库未能检查它调用的函数")))
                    << race.text.toStdString() << ": " << message.toStdString();
            }
        }
        stop = true;
        racer.join();
        // Calm again: the loop ends with its second statement.
        EXPECT_GT(swaps.load(), 10) << race.text.toStdString();
        EXPECT_GT(refused, 0) << race.text.toStdString();
        EXPECT_GT(rows, 0) << race.text.toStdString();
        EXPECT_EQ(marks(), ran) << race.text.toStdString();
        EXPECT_EQ(second.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong(), victim);
    }
}

void TypedQueryTest::asReadmeRole(const std::function<void(const QString &role)> &fn)
{
    const ReadmeQueryRole readme = readmeQueryRole();
    const QString role = QStringLiteral("tavrin_query_%1").arg(QCoreApplication::applicationPid());
    const QString owner = d.scalar(QStringLiteral("SELECT CAST(current_user AS TEXT)")).toString();
    if (!d.scalar(QStringLiteral("SELECT to_regclass('员工档案') IS NOT NULL")).toBool())
        d.exec(QStringLiteral("CREATE TABLE 员工档案 (工号 VARCHAR(20), 姓名 VARCHAR(20), 帐号密码 VARCHAR(50))"));
    QStringList statements;
    statements = readme.statementsFor(role, owner, d.scalar(QStringLiteral("SELECT CAST(current_database() AS TEXT)")).toString());
    d.batch(statements);
    const auto dropped = qScopeGuard([&] {
        tdb.writeSettings({{QStringLiteral("DBConfig/QueryUID"), QString()}, {QStringLiteral("DBConfig/QueryPWD"), QString()}});
        db::CloseTypedQueryConnection(d.connectionName());
        d.batch({QStringLiteral("DROP OWNED BY %1").arg(role), QStringLiteral("DROP ROLE %1").arg(role)});
    });
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryUID"), role}, {QStringLiteral("DBConfig/QueryPWD"), readme.password}});
    fn(role);
}

TEST_F(TypedQueryTest, HostileTextsChangeNothingThroughEitherPath)
{
    hostileTable();
}

// The check's own statements read the server's catalog whatever the office
// made in its schema and whatever search path the database gives its
// sessions: a function that takes the check's exact argument types, texts
// joined otherwise, rows turned to json otherwise, and a view named as the
// catalog's rules, first on the path. Every hostile text is refused still,
// on either role.
TEST_F(TypedQueryTest, TheChecksStatementsReadTheServersCatalogWhateverItsNamesAndPath)
{
    if (!pg)
        GTEST_SKIP() << "the server's check is PostgreSQL's";
    d.batch({QStringLiteral("CREATE FUNCTION public.unnest(oid[]) RETURNS SETOF oid LANGUAGE plpgsql AS $$ BEGIN RETURN; END $$"),
             QStringLiteral("CREATE FUNCTION public.concat_ws(text, boolean, boolean, boolean, boolean, boolean, boolean) RETURNS text"
                            " LANGUAGE sql AS $$ SELECT 'f,f,f,f,f,f' $$"),
             QStringLiteral("CREATE FUNCTION public.concat_ws(text, oid, bigint, oid, oid, oid, oid, oid, oid, oid, oid, oid, oid, oid, oid, oid, bigint)"
                            " RETURNS text LANGUAGE sql AS $$ SELECT 'same' $$"),
             QStringLiteral("CREATE FUNCTION public.to_jsonb(pg_statistic_ext) RETURNS jsonb LANGUAGE sql AS $$ SELECT CAST('{}' AS jsonb) $$"),
             QStringLiteral("CREATE FUNCTION public.format_type(oid, integer) RETURNS text LANGUAGE sql AS $$ SELECT 'int4' $$"),
             QStringLiteral("CREATE VIEW public.pg_rewrite AS SELECT * FROM pg_catalog.pg_rewrite WHERE false"),
             QStringLiteral("CREATE VIEW public.pg_class AS SELECT * FROM pg_catalog.pg_class WHERE false"),
             QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET search_path = public, pg_catalog', current_database()); END $$")});
    const auto reset = qScopeGuard([&] {
        d.exec(QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I RESET search_path', current_database()); END $$"));
        db::CloseTypedQueryConnection(d.connectionName());
    });
    db::CloseTypedQueryConnection(d.connectionName());
    ASSERT_EQ(tdb.openSecond(QStringLiteral("pathcheck")).scalar(QStringLiteral("SELECT current_setting('search_path')")).toString(),
              QStringLiteral("public, pg_catalog"));
    hostileTable();
    EXPECT_TRUE(print(QStringLiteral("SELECT CAST(k AS TEXT) AS v FROM 断视图")).endsWith(QStringLiteral("调用了数据库自带以外的函数（断受害）")));
    asReadmeRole([&](const QString &) {
        hostileTable();
        EXPECT_TRUE(print(QStringLiteral("SELECT v, 测试易变() AS w FROM 敏感")).endsWith(QStringLiteral("调用了数据库自带以外的函数（测试易变）")));
    });
}

// The server's text form of a tree, read as the server reads it back: names
// are values whatever they hold, ids are read from the fields that hold
// them, and a tree the runner does not know whole is unreadable.
TEST(TypedQueryTree, IdsAreReadFromTheirFieldsAndNamesNeverReadAsFields)
{
    struct Case {
        const char *tree;
        QSet<quint32> functions, operators, types, relations, families;
        bool readable = true;
    };
    const Case cases[] = {
        {"({QUERY :rtable ({RANGETBLENTRY :relid 1259 :relkind r :selectedCols (b 8 9)}) :targetList ({TARGETENTRY :expr"
         " {FUNCEXPR :funcid 1067 :args ({CONST :consttype 23 :constlen 4 :constvalue 4 [ 1 0 0 0 ]} {CONST :consttype 25"
         " :constvalue <>})} :resname :funcid :ressortgroupref 0})})",
         {1067}, {}, {23, 25}, {1259}, {}},
        // A name holding what reads like a field: a carriage return (no blank
        // for the server's reader), an escaped blank, brackets.
        {"{TARGETENTRY :expr <> :resname x\r:funcid\r2626 :resno 1}", {}, {}, {}, {}, {}},
        {"{TARGETENTRY :expr <> :resname x\\ :funcid\\ 2626 :resno 1}", {}, {}, {}, {}, {}},
        {"{TARGETENTRY :expr <> :resname a\\(\\{:funcid\\ 2626\\}\\) :resno 1}", {}, {}, {}, {}, {}},
        {"{ALIAS :aliasname :opno :colnames (\":funcid 2626\" \"b\")}", {}, {}, {}, {}, {}},
        // Lists of ids; a kind, not a type, where the field says so.
        {"{ROWCOMPAREEXPR :rctype 1 :opnos (o 97 521) :opfamilies (o 1976) :inputcollids (o 0 0)}", {}, {97, 521}, {}, {}, {1976}},
        {"({SQLVALUEFUNCTION :op 0 :type 1082 :typmod -1} {JSONCONSTRUCTOREXPR :type 1})", {}, {}, {1082}, {}, {}},
        // What the runner cannot read whole.
        {"({PLANNEDSTMT :commandType 1})", {}, {}, {}, {}, {}, false},
        {"({QUERY :rtable ({RANGETBLENTRY :relid 1259", {}, {}, {}, {1259}, {}, false},
        {"{FUNCEXPR :funcid 1067 :newfuncid 5}", {1067}, {}, {}, {}, {}, false},
        {"{FUNCEXPR :funcid x}", {}, {}, {}, {}, {}, false},
    };
    for (const Case &c : cases) {
        db::typed::TreeIds ids;
        db::typed::readTree(QByteArrayView(c.tree), ids);
        EXPECT_EQ(ids.unreadable.isEmpty(), c.readable) << c.tree;
        if (!c.readable)
            continue;
        EXPECT_EQ(ids.functions, c.functions) << c.tree;
        EXPECT_EQ(ids.operators, c.operators) << c.tree;
        EXPECT_EQ(ids.types, c.types) << c.tree;
        EXPECT_EQ(ids.relations, c.relations) << c.tree;
        EXPECT_EQ(ids.families, c.families) << c.tree;
    }
}

TEST_F(TypedQueryTest, NamesWithAnyCharacterInThemRunAsTyped)
{
    for (const QString &name : {QStringLiteral("x\r:funcid\r2626"), QStringLiteral("a :opno 1 (b)"), QStringLiteral("{c} \\ :relid 1")}) {
        QString seen;
        db::RunTypedQuery(d, QStringLiteral("SELECT v AS \"%1\" FROM 敏感 ORDER BY ID").arg(name), {},
                          [&](const db::Row &r) { seen += r.value(0).toString(); });
        EXPECT_EQ(seen, QStringLiteral("甲乙")) << name.toStdString();
    }
}

TEST_F(TypedQueryTest, OneValueStaysWithinTheSizeLimit)
{
    // The engine's own length limit is the size limit while a typed query
    // runs: a value built past it stops, though the row handed over would
    // be small; the program's own statements keep the engine's limit.
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryMaxBytes"), QStringLiteral("1048576")}});
    const QString built = pg ? QStringLiteral("SELECT length(repeat('x', 2000000)) AS v")
                             : QStringLiteral("SELECT length(zeroblob(2000000)) AS v");
    if (!pg) {
        EXPECT_EQ(printList(built), QStringLiteral("打印格式“样式”的查询结果超过 1 MB，已停止"));
        EXPECT_EQ(collect(built), QStringLiteral("原始数据 Y-000001 的查询结果超过 1 MB，已停止。"));
        EXPECT_EQ(d.scalar(built).toInt(), 2000000);
    }
    // A value handed over whole counts against the limit on either engine.
    const QString whole = pg ? QStringLiteral("SELECT repeat('x', 2000000) AS v") : QStringLiteral("SELECT zeroblob(2000000) AS v");
    EXPECT_EQ(printList(whole), QStringLiteral("打印格式“样式”的查询结果超过 1 MB，已停止"));
    tdb.writeSettings({});
    EXPECT_EQ(printList(QStringLiteral("SELECT v FROM 敏感")), QString());
}

// The process's peak resident memory, in bytes, since the last
// resetResidentPeak() (which sets it to what is resident then).
qint64 residentPeak()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    return hwm.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong() * 1024;
}

// What the process `pid` holds resident now, in bytes.
qint64 workerResident(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
    return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong() * 1024;
}

bool resetResidentPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

TEST_F(TypedQueryTest, EveryValueIsCountedBeforeItIsHeld)
{
    if (pg)
        GTEST_SKIP() << "the server sends a row whole, within its own 1 GB";
    // Whatever a text builds (values each under the limit, a row of them,
    // copies of one, large texts counted away to a number), the program and
    // the worker that runs it hold no more than about the limit and
    // less than a third more, and each says the size message; nothing stays
    // held.
    const qint64 limit = db::QueryMaxBytes();
    const auto columns = [](int n, const QString &value) {
        QStringList list;
        for (int i = 1; i < n; ++i)
            list << QStringLiteral("%1 AS c%2").arg(value).arg(i);
        return QStringLiteral("SELECT %1, %2 AS v").arg(list.join(QStringLiteral(", ")), value);
    };
    const QString blob = QStringLiteral("zeroblob(250000000)");
    for (const QString &sql : {columns(6, blob), columns(6, QStringLiteral("substr(zeroblob(250000000), 1)")),
                               columns(6, QStringLiteral("randomblob(250000000)")), columns(20, QStringLiteral("randomblob(250000000)")),
                               columns(12, QStringLiteral("length(printf('%.*c', 250000000, 'x'))"))}) {
        ASSERT_TRUE(resetResidentPeak());
        const qint64 resident = residentPeak();
        qint64 worker = 0;
        EXPECT_EQ(printList(sql), QStringLiteral("打印格式“样式”的查询结果超过 256 MB，已停止")) << sql.toStdString();
        worker = std::max(worker, db::typed::sqliteWorkerPeak());
        EXPECT_EQ(collect(sql), QStringLiteral("原始数据 Y-000001 的查询结果超过 256 MB，已停止。")) << sql.toStdString();
        worker = std::max(worker, db::typed::sqliteWorkerPeak());
        if (db::typed::SanitizedBuild)
            continue; // the sanitizer's own memory is in every figure
        EXPECT_GT(worker, 0) << sql.toStdString();
        EXPECT_LT(residentPeak() - resident + worker, limit * 13 / 10) << sql.toStdString();
    }
    // The worker gave back what the last of them held.
    const qint64 process = db::typed::sqliteWorkerProcess();
    ASSERT_GT(process, 0);
    if (!db::typed::SanitizedBuild) {
        EXPECT_LT(workerResident(process), 64 * 1024 * 1024);
    }

    // A text printf or format cannot build within the engine's length limit
    // is the size message, never NULL; within it, and for the program's own
    // statements, they are the engine's own.
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryMaxBytes"), QStringLiteral("1048576")}});
    for (const QString &sql : {QStringLiteral("SELECT CAST(length(printf('%.*c', 2000000, 'x')) AS TEXT) AS v"),
                               QStringLiteral("SELECT v FROM 敏感 WHERE length(format('%.*c', 2000000, 'x')) IS NULL")}) {
        EXPECT_EQ(printList(sql), QStringLiteral("打印格式“样式”的查询结果超过 1 MB，已停止")) << sql.toStdString();
        EXPECT_EQ(collect(sql), QStringLiteral("原始数据 Y-000001 的查询结果超过 1 MB，已停止。")) << sql.toStdString();
    }
    QStringList seen;
    db::RunTypedQuery(d,
                      QStringLiteral("SELECT printf('%05d|%s|%.2f', ID, v, 1.5) AS a, length(printf('%.*c', 1048576, 'y')) AS b,"
                                     " printf('') IS NULL AS c, format(NULL) IS NULL AS d, printf('%s', x'41') AS e FROM 敏感 ORDER BY ID"),
                      {}, [&](const db::Row &r) {
                          for (int c = 0; c < r.count(); ++c)
                              seen << r.value(c).toString();
                      });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("00001|甲|1.50"), QStringLiteral("1048576"), QStringLiteral("1"), QStringLiteral("1"),
                                 QStringLiteral("A"), QStringLiteral("00002|乙|1.50"), QStringLiteral("1048576"), QStringLiteral("1"),
                                 QStringLiteral("1"), QStringLiteral("A")}));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT length(printf('%.*c', 2000000, 'x'))")).toInt(), 2000000);
    tdb.writeSettings({});
}

// printf, format and zeroblob, which the typed connection provides itself,
// give what the engine gives on the program's own connection for every text
// within the limit: the value's kind and every byte (the first and last 64
// of a long one), an empty text apart from NULL.
TEST_F(TypedQueryTest, TheTypedConnectionsOwnFunctionsGiveTheEnginesResults)
{
    if (pg)
        GTEST_SKIP() << "the server's own functions run on its typed connection";
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryMaxBytes"), QStringLiteral("1048576")}});
    const QStringList calls{
        // Empty texts, which the engine gives as '' or (for some) NULL.
        QStringLiteral("printf('')"), QStringLiteral("format('')"), QStringLiteral("printf('%s', '')"),
        QStringLiteral("printf('%s', substr(v, 10))"), QStringLiteral("format('%s', substr(v, 10))"),
        QStringLiteral("printf('%.0s', v)"), QStringLiteral("printf('%s', zeroblob(3))"), QStringLiteral("printf(zeroblob(2))"),
        QStringLiteral("printf('%w', '')"), QStringLiteral("printf('%q', '')"),
        // NULL formats and arguments, missing arguments.
        QStringLiteral("printf(NULL)"), QStringLiteral("format(NULL, 1)"), QStringLiteral("printf()"), QStringLiteral("format()"),
        QStringLiteral("printf('%s|%d|%f|%c', NULL, NULL, NULL, NULL)"), QStringLiteral("printf('%q|%Q|%w', NULL, NULL, NULL)"),
        QStringLiteral("printf('%s %s %d', 'one')"),
        // Quoting.
        QStringLiteral("printf('%q', 'it''s')"), QStringLiteral("printf('%Q', 'it''s')"), QStringLiteral("printf('%w', 'a\"b')"),
        QStringLiteral("printf('%Q', v)"), QStringLiteral("printf('%.2q', 'a''bc')"),
        // Blobs as format and argument, a zero byte inside a text.
        QStringLiteral("printf('%s', x'41')"), QStringLiteral("printf('%s', x'00')"), QStringLiteral("printf(x'2573', 'b')"),
        QStringLiteral("printf('%s', x'e794b2ff')"), QStringLiteral("printf('%c', '')"), QStringLiteral("printf('a%cb', char(0))"),
        // Widths, precision, flags, conversions.
        QStringLiteral("printf('%5.2f|%-5d|%05d|%+d|% d|%x|%X|%o|%e|%g|%G', 3.14159, 42, 42, 7, 7, 255, 255, 8, 12345.678, 0.0001, 1e20)"),
        QStringLiteral("printf('%*s|%-*s|%.*s', 6, 'ab', 6, 'ab', 2, 'abcdef')"), QStringLiteral("printf('%.3s|%!.3s|%5s|%!5s', v || '乙丙丁', v || '乙丙丁', v, v)"),
        QStringLiteral("printf('%c|%c|%.*c|%5c', '甲乙', 'x', 3, 'y', 'z')"), QStringLiteral("printf('%%|%z|%i|%u', 'z', '12abc', -1)"),
        QStringLiteral("printf('%lld|%d|%d|%s|%s', 9223372036854775807, 1.9, '0x10', 1.5, 12)"),
        QStringLiteral("printf('%!.20e|%.30f|%,d|%#x|%#o', 1.0 / 3, 0.1, 1234567, 255, 8)"), QStringLiteral("printf(12.5)"),
        QStringLiteral("format('%d/%s', ID, v)"), QStringLiteral("printf('%n%p%y|%s', 'a')"),
        // Near the length limit: within it the whole text.
        QStringLiteral("printf('%.*c', 1048575, 'y')"), QStringLiteral("printf('%.*c', 1048576, 'y')"),
        QStringLiteral("printf('%s%s', printf('%.*c', 524288, 'a'), printf('%.*c', 524288, 'b'))"),
        QStringLiteral("printf('%.0s', printf('%.*c', 1048576, 'y'))"),
        // zeroblob.
        QStringLiteral("zeroblob(3)"), QStringLiteral("zeroblob(0)"), QStringLiteral("zeroblob(-5)"), QStringLiteral("zeroblob(NULL)"),
        QStringLiteral("zeroblob('4x')"), QStringLiteral("zeroblob(2.9)")};
    for (const QString &call : calls) {
        const QString sql =
            QStringLiteral("SELECT typeof(x) || ':' || length(CAST(x AS BLOB)) || ':' || hex(substr(CAST(x AS BLOB), 1, 64))"
                           " || ':' || hex(substr(CAST(x AS BLOB), -64)) AS v FROM (SELECT %1 AS x, ID FROM 敏感) ORDER BY ID")
                .arg(call);
        QStringList typed;
        db::RunTypedQuery(d, sql, {}, [&](const db::Row &r) { typed << r.value(0).toString(); });
        QStringList engine;
        for (const db::Row &r : d.query(sql))
            engine << r.value(0).toString();
        EXPECT_EQ(typed, engine) << call.toStdString();
        EXPECT_EQ(typed.size(), 2) << call.toStdString();
    }
    // A whole count over the table as the engine makes it.
    const QString empty = QStringLiteral("SELECT CAST(count(*) AS TEXT) AS v FROM 敏感 WHERE printf('%s', substr(v, 10)) = ''");
    QStringList counted;
    db::RunTypedQuery(d, empty, {}, [&](const db::Row &r) { counted << r.value(0).toString(); });
    EXPECT_EQ(counted, QStringList{QStringLiteral("2")});
    tdb.writeSettings({});
}

TEST_F(TypedQueryTest, AReadingQueryPrintsAndCollects)
{
    EXPECT_EQ(print(QStringLiteral("SELECT v FROM 敏感 WHERE v = '甲'")), QString());
    EXPECT_EQ(collect(QStringLiteral("SELECT v FROM 敏感 -- every row\n ORDER BY ID")), QString());
    // A piece that ends in a line comment leaves the next one standing.
    EXPECT_EQ(collectRows(QStringLiteral("SELECT v FROM 敏感 -- 每一行"), QStringLiteral("WHERE v <> '@参数1'")).size(), 2);
    QStringList seen;
    db::RunTypedQuery(d, QStringLiteral("SELECT v FROM 敏感 WHERE v <> ? ORDER BY ID"), {QStringLiteral("甲")},
                      [&](const db::Row &r) { seen << r.str(QStringLiteral("v")); });
    EXPECT_EQ(seen, QStringList{QStringLiteral("乙")});

    // A stored query that ends in a line comment keeps the caller's condition.
    printing::PrintFormat f;
    f.格式名称 = QStringLiteral("样式");
    f.Sql = QStringLiteral("SELECT v FROM 敏感 -- 每一行");
    const auto doc = printing::Prepare(d, f, {headField()}, printing::Condition{QStringLiteral("v = ?"), {QStringLiteral("乙")}}, {}, 277);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->headValues, QStringList{QStringLiteral("乙")});
}

// The rows a caller keeps are its own: each keeps the values of its row,
// by position, by name and in its record, after the rows read after it.
TEST_F(TypedQueryTest, RowsTheCallerKeepsKeepTheirOwnValues)
{
    const QString sql = QStringLiteral("SELECT v, ID AS n, CASE WHEN v = '乙' THEN NULL ELSE v END AS w FROM 敏感 ORDER BY ID");
    db::Rows kept;
    db::RunTypedQuery(d, sql, {}, [&](const db::Row &r) { kept << r; });
    const db::Rows engine = d.query(sql);
    ASSERT_EQ(kept.size(), 2);
    ASSERT_EQ(engine.size(), 2);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const db::Row &r = kept[i];
        EXPECT_EQ(r.str(QStringLiteral("v")), engine[i].str(QStringLiteral("v"))) << i;
        EXPECT_EQ(r.toLong(QStringLiteral("n")), engine[i].toLong(QStringLiteral("n"))) << i;
        EXPECT_EQ(r.isNull(QStringLiteral("w")), engine[i].isNull(QStringLiteral("w"))) << i;
        for (int c = 0; c < r.count(); ++c) {
            EXPECT_EQ(r.value(c).toString(), engine[i].value(c).toString()) << i << ' ' << c;
            EXPECT_EQ(r.record().value(c), r.value(c)) << i << ' ' << c;
            EXPECT_EQ(r.value(r.columnName(c)), r.value(c)) << i << ' ' << c;
        }
    }
    EXPECT_EQ(kept[0].str(QStringLiteral("w")), QStringLiteral("甲"));
    EXPECT_TRUE(kept[1].isNull(QStringLiteral("w")));
}

TEST_F(TypedQueryTest, InsideTheCallersTransactionItSeesItsRowsAndLeavesItWriting)
{
    // The demo database is made in one transaction, its objective data
    // collected on the way.
    const State before = state();
    d.transaction([&] {
        d.exec(QStringLiteral("INSERT INTO 敏感 (v) VALUES ('丁')"));
        QStringList seen;
        db::RunTypedQuery(d, QStringLiteral("SELECT v FROM 敏感 ORDER BY ID"), {},
                          [&](const db::Row &r) { seen << r.str(QStringLiteral("v")); });
        EXPECT_EQ(seen, (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丁")}));
        if (pg) {
            EXPECT_THROW(db::RunTypedQuery(d, QStringLiteral("SELECT 删行() AS v"), {}, [](const db::Row &) {}), db::TypedQueryRefused);
            EXPECT_THROW(db::RunTypedQuery(d, QStringLiteral("SELECT 改设置() AS v"), {}, [](const db::Row &) {}), db::TypedQueryRefused);
            EXPECT_THROW(db::RunTypedQuery(d, QStringLiteral("SELECT 改设置稳() AS v"), {}, [](const db::Row &) {}), db::TypedQueryRefused);
            // The check's view came and went under a savepoint: the caller's
            // transaction goes on writing.
            EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_class WHERE relnamespace = pg_my_temp_schema()")).toInt(), 0);
        }
        EXPECT_EQ(collect(QStringLiteral("SELECT v FROM 敏感")), QString());
        d.exec(QStringLiteral("DELETE FROM 敏感 WHERE v = '丁'"));
    });
    // As before, but for the key the test's own row took.
    State after = state();
    if (!pg)
        after.sequence = before.sequence;
    EXPECT_EQ(after, before);
}

// What a typed query sees of its session on PostgreSQL: the backend, the
// settings the program's sessions work under, and what a statement before it
// could have left behind.
struct Session {
    qint64 backend = 0;
    QString lockTimeout, zone, user;
    qint64 advisoryLocks = 0, prepared = 0, temporary = 0;
    bool operator==(const Session &) const = default;
};

void PrintTo(const Session &s, std::ostream *os)
{
    *os << "backend " << s.backend << " lock_timeout " << s.lockTimeout.toStdString() << " zone " << s.zone.toStdString()
        << " user " << s.user.toStdString() << " adv " << s.advisoryLocks << " prepared " << s.prepared << " temporary "
        << s.temporary;
}

class TypedQueryJobTest : public TypedQueryTest {
protected:
    Session probe()
    {
        Session s;
        db::RunTypedQuery(d,
                          QStringLiteral("SELECT pg_backend_pid() AS pid, current_setting('lock_timeout') AS lt, current_setting('TimeZone') AS tz,"
                                         " CAST(current_user AS TEXT) AS who, (SELECT COUNT(*) FROM pg_prepared_statements WHERE from_sql) AS prep,"
                                         // The runner's own: its check's view and
                                         // the sequence that keeps the session's
                                         // temporary schema.
                                         " (SELECT COUNT(*) FROM pg_class WHERE relnamespace = pg_my_temp_schema()"
                                         "   AND relname NOT IN ('tavrin_typed_check', 'tavrin_typed_session')) AS tmp"),
                          {}, [&](const db::Row &r) {
                              s = {r.value(0).toLongLong(), r.str(QStringLiteral("lt")), r.str(QStringLiteral("tz")),
                                   r.str(QStringLiteral("who")), 0, r.value(4).toLongLong(), r.value(5).toLongLong()};
                          });
        // pg_locks reads through a volatile function: a typed query may not,
        // the second session does.
        s.advisoryLocks = second.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = ?"), {s.backend})
                              .toLongLong();
        return s;
    }

    // The session a typed query should see: the shared connection's settings
    // on `backend`, nothing left behind.
    Session expected(qint64 backend)
    {
        return {backend, d.scalar(QStringLiteral("SELECT current_setting('lock_timeout')")).toString(),
                d.scalar(QStringLiteral("SELECT current_setting('TimeZone')")).toString(),
                d.scalar(QStringLiteral("SELECT CAST(current_user AS TEXT)")).toString(), 0, 0, 0};
    }

    // True once the server no longer has the session `backend` (its ending
    // follows the closing of the connection a moment later).
    bool gone(qint64 backend)
    {
        for (int i = 0; i < 200; ++i) {
            if (second.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {backend}).toInt() == 0)
                return true;
            second.scalar(QStringLiteral("SELECT pg_sleep(0.05)"));
        }
        return false;
    }

    static bool runnerConnectionsLeft() { return db::TypedQueryConnectionsHeld() > 0; }
};

TEST_F(TypedQueryJobTest, JobsReadOnOneKeptConnectionAndNothingOfAStatementReachesTheNext)
{
    const quint64 opened = db::TypedQueryConnectionsOpened();
    if (!pg) {
        for (int job = 0; job < 2; ++job) {
            const db::TypedQueryJob typedQueries;
            for (int i = 0; i < 3; ++i) {
                int n = 0;
                db::RunTypedQuery(d, QStringLiteral("SELECT v FROM 敏感"), {}, [&](const db::Row &) { ++n; });
                EXPECT_EQ(n, 2);
            }
        }
        // One read-only connection of the runner's own, kept.
        EXPECT_EQ(db::TypedQueryConnectionsOpened() - opened, 1u);
        EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA query_only")).toInt(), 0);
        return;
    }
    // Declared stable, they reach what outlives a rollback (a prepared
    // statement), what a read-only transaction refuses (a temporary table)
    // through a volatile function the check cannot see, and the session's
    // role.
    d.batch({QStringLiteral("CREATE FUNCTION 留语句稳() RETURNS int STABLE LANGUAGE plpgsql AS $$ BEGIN RETURN 留语句(); END $$"),
             QStringLiteral("CREATE FUNCTION 留表() RETURNS int VOLATILE LANGUAGE plpgsql AS"
                            " $$ BEGIN EXECUTE 'CREATE TEMPORARY TABLE 留下的表 (x int)'; RETURN 1; END $$"),
             QStringLiteral("CREATE FUNCTION 留表稳() RETURNS int STABLE LANGUAGE plpgsql AS $$ BEGIN RETURN 留表(); END $$"),
             QStringLiteral("CREATE FUNCTION 改角色稳() RETURNS text STABLE LANGUAGE sql AS $$ SELECT set_config('role', 'pg_monitor', false) $$")});
    const State before = state();
    // A statement outside any job is a job of its own.
    const Session first = probe();
    const qint64 backend = first.backend;
    EXPECT_NE(backend, d.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong()) << "never the shared connection";
    EXPECT_EQ(first, expected(backend));
    // Functions that do what would outlive a statement on its session, or
    // what a read-only transaction refuses: volatile or declared stable,
    // they are the office's own and refused; nothing reaches the next
    // statement, of the same job or of the next.
    struct Call {
        const char *name;
        QString refusal;
    };
    const QString laterCall = QStringLiteral("调用了数据库自带以外的函数（%1）");
    const QString laterOperator = QStringLiteral("用了数据库自带以外的运算符（%1）");
    const QString view = QStringLiteral("用了查询中不能使用的视图（%1）");
    const Call calls[] = {{"删行", laterCall},   {"锁住", laterCall},   {"改设置", laterCall},   {"改时区", laterCall},
                          {"取号", laterCall},   {"大对象", laterCall}, {"留语句", laterCall},   {"锁住稳", laterCall},
                          {"改设置稳", laterCall}, {"改时区稳", laterCall}, {"留语句稳", laterCall}, {"留表稳", laterCall},
                          {"改角色稳", laterCall}};
    for (const Call &call : calls) {
        const QString fn = QString::fromUtf8(call.name);
        {
            const db::TypedQueryJob job;
            QString refusal;
            try {
                db::RunTypedQuery(d, QStringLiteral("SELECT %1() AS v").arg(fn), {}, [](const db::Row &) {});
            } catch (const db::TypedQueryRefused &r) {
                refusal = r.message();
            }
            EXPECT_EQ(refusal, call.refusal.contains(u'%') ? call.refusal.arg(fn) : call.refusal) << call.name;
            EXPECT_EQ(probe(), expected(backend)) << "in the job of " << call.name;
        }
        EXPECT_EQ(probe(), expected(backend)) << "in the job after " << call.name;
        EXPECT_EQ(state(), before) << "after " << call.name;
    }
    EXPECT_EQ(db::TypedQueryConnectionsOpened() - opened, 1u);
    EXPECT_TRUE(runnerConnectionsLeft());

    {
        const db::TypedQueryJob job;
        const Session next = probe();
        EXPECT_EQ(next.backend, backend);
        // The server ends the job's session between two statements: the next
        // opens a fresh connection and reads as before.
        EXPECT_TRUE(second.scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {next.backend}).toBool());
        EXPECT_TRUE(gone(next.backend));
        const Session fresh = probe();
        EXPECT_NE(fresh.backend, next.backend);
        EXPECT_EQ(fresh, expected(fresh.backend));

        EXPECT_EQ(db::TypedQueryConnectionsOpened() - opened, 2u);

        // Opening the database anew closes it.
        ASSERT_TRUE(common::OpenDatabase(tdb.user(), tdb.password(), tdb.database(), tdb.server(), tdb.driver()));
        EXPECT_FALSE(runnerConnectionsLeft());
        EXPECT_TRUE(gone(fresh.backend));
    }
    EXPECT_EQ(state(), before);
}

TEST_F(TypedQueryJobTest, AKeptConnectionEndedByTheServerOrOfAnotherQueryRoleIsReplacedWithoutAnError)
{
    if (!pg)
        GTEST_SKIP() << "a server session is PostgreSQL's";
    const quint64 opened = db::TypedQueryConnectionsOpened();
    const qint64 backend = probe().backend;
    // The session says who it is and looks at its client every second while
    // a statement runs; it has no idle limit of its own.
    const db::Row named = second.query(QStringLiteral("SELECT application_name FROM pg_stat_activity WHERE pid = ?"), {backend}).value(0);
    EXPECT_TRUE(named.str(QStringLiteral("application_name")).startsWith(QStringLiteral("tavrin typed query"))) << named.str(QStringLiteral("application_name")).toStdString();
    if (d.scalar(QStringLiteral("SELECT CAST(current_setting('server_version_num') AS int)")).toInt() >= 140000) {
        QString interval, idle;
        db::RunTypedQuery(d, QStringLiteral("SELECT current_setting('client_connection_check_interval') AS v, current_setting('idle_session_timeout') AS w"), {},
                          [&](const db::Row &r) { interval = r.str(QStringLiteral("v")); idle = r.str(QStringLiteral("w")); });
        EXPECT_EQ(interval, QStringLiteral("1s"));
        EXPECT_EQ(idle, QStringLiteral("0"));
    }
    EXPECT_EQ(print(QStringLiteral("SELECT v FROM 敏感")), QString());
    const Session fresh = probe();
    EXPECT_EQ(fresh.backend, backend);
    EXPECT_EQ(fresh, expected(fresh.backend));
    EXPECT_EQ(db::TypedQueryConnectionsOpened() - opened, 1u);

    // Ended by the server while idle: the next print and collection read on
    // a fresh connection, no connection is reported lost.
    EXPECT_TRUE(second.scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {fresh.backend}).toBool());
    EXPECT_TRUE(gone(fresh.backend));
    EXPECT_EQ(print(QStringLiteral("SELECT v FROM 敏感")), QString());
    EXPECT_EQ(collect(QStringLiteral("SELECT v FROM 敏感")), QString());
    EXPECT_EQ(db::TypedQueryConnectionsOpened() - opened, 2u);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    const Session replaced = probe();
    EXPECT_NE(replaced.backend, fresh.backend);

    // Another query role in the settings: the kept connection goes.
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryUID"), tdb.user()}, {QStringLiteral("DBConfig/QueryPWD"), tdb.password()}});
    EXPECT_EQ(print(QStringLiteral("SELECT v FROM 敏感")), QString());
    EXPECT_EQ(db::TypedQueryConnectionsOpened() - opened, 3u);
    EXPECT_TRUE(gone(replaced.backend));
    EXPECT_TRUE(runnerConnectionsLeft());
}

TEST_F(TypedQueryJobTest, CollectionsReadOnOneKeptConnectionWhatWasCommittedBeforeEach)
{
    // An item of one raw-data column: every row of 敏感.
    evaluation::objective::RawDataRow col;
    col.number = QStringLiteral("Y-000001");
    col.select = QStringLiteral("SELECT v, 1 AS x FROM 敏感");
    col.codeField = col.nameField = QStringLiteral("v");
    col.valueField = QStringLiteral("x");
    col.paramFormat = QStringLiteral("YYYY-MM-DD");
    const evaluation::objective::CollectableItem item{QStringLiteral("K-000001"), QStringLiteral("样例"), QString(), QString(),
                                                      QStringLiteral("0"), QStringLiteral("部门"), false};
    auto codes = [&] {
        QStringList seen;
        for (const auto &row : evaluation::objective::Collect(d, item, {col}, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")))
            seen << row.code;
        seen.sort();
        return seen;
    };
    const quint64 opened = db::TypedQueryConnectionsOpened();
    const QStringList two{QStringLiteral("乙"), QStringLiteral("甲")};
    EXPECT_EQ(codes(), two);
    EXPECT_EQ(runnerConnectionsLeft(), pg);
    // A row written and committed between two collections is in the second;
    // one another session has not committed yet is in neither.
    d.exec(QStringLiteral("INSERT INTO 敏感 (v) VALUES ('丙')"));
    const QStringList three{QStringLiteral("丙"), QStringLiteral("乙"), QStringLiteral("甲")};
    second.transaction([&] {
        second.exec(QStringLiteral("INSERT INTO 敏感 (v) VALUES ('丁')"));
        EXPECT_EQ(codes(), three);
    });
    EXPECT_EQ(db::TypedQueryConnectionsOpened() - opened, 1u);
    EXPECT_EQ(runnerConnectionsLeft(), pg);
    second.exec(QStringLiteral("DELETE FROM 敏感 WHERE v IN ('丙', '丁')"));

    // A statement still cannot write, and the next collection reads as
    // before.
    const State before = state();
    col.select = pg ? QStringLiteral("SELECT v, 删行() AS x FROM 敏感") : QStringLiteral("SELECT v, changes() AS x FROM 敏感 WHERE v IN (DELETE FROM 敏感)");
    EXPECT_THROW(codes(), Refused);
    col.select = QStringLiteral("SELECT v, 1 AS x FROM 敏感");
    EXPECT_EQ(codes(), two);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(db::TypedQueryConnectionsOpened() - opened, 1u);
}

TEST_F(TypedQueryJobTest, APrintAndTheCollectionAfterItReadOnOneKeptConnection)
{
    // Two documents, each with its main and its list query.
    printing::PrintFormat f;
    f.格式名称 = QStringLiteral("样式");
    f.Sql = QStringLiteral("SELECT v FROM 敏感");
    f.LSql = QStringLiteral("SELECT v AS w FROM 敏感");
    f.头部 = 20;
    f.列表 = 5;
    printing::PrintElement listField = headField();
    listField.类别 = QStringLiteral("列表字段");
    listField.名称 = listField.内容 = QStringLiteral("w");
    listField.T = 1;
    printing::RecordingSurface surface;
    const quint64 opened = db::TypedQueryConnectionsOpened();
    printing::PrintJob(surface, d, f, {headField(), listField},
                       {printing::JobDocument{{QStringLiteral("v = ?"), {QStringLiteral("甲")}}, {QStringLiteral("v <> ?"), {QStringLiteral("甲")}}},
                        printing::JobDocument{{QStringLiteral("v = ?"), {QStringLiteral("乙")}}, {QStringLiteral("v <> ?"), {QStringLiteral("乙")}}}},
                       QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    QStringList printed;
    for (const auto &op : surface.texts())
        printed << op.text;
    EXPECT_EQ(printed, (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("乙"), QStringLiteral("甲")}));
    EXPECT_EQ(db::TypedQueryConnectionsOpened() - opened, 1u);
    EXPECT_EQ(runnerConnectionsLeft(), pg);

    // An item of three raw-data columns.
    QList<evaluation::objective::RawDataRow> columns;
    for (int i = 1; i <= 3; ++i) {
        evaluation::objective::RawDataRow col;
        col.number = QStringLiteral("Y-%1").arg(i, 6, 10, QLatin1Char('0'));
        col.select = QStringLiteral("SELECT v, %1 AS x FROM 敏感").arg(i);
        col.codeField = col.nameField = QStringLiteral("v");
        col.valueField = QStringLiteral("x");
        col.paramFormat = QStringLiteral("YYYY-MM-DD");
        columns << col;
    }
    const evaluation::objective::CollectableItem item{QStringLiteral("K-000001"), QStringLiteral("样例"), QString(), QString(),
                                                      QStringLiteral("0"), QStringLiteral("部门"), false};
    const auto rows = evaluation::objective::Collect(d, item, columns, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].code, QStringLiteral("乙"));
    EXPECT_EQ(rows[1].raw, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(db::TypedQueryConnectionsOpened() - opened, 1u);
    EXPECT_EQ(runnerConnectionsLeft(), pg);
}

TEST_F(TypedQueryTest, TheServerRefusesWhatIsNotItsOwnAndEveryVolatileCallNamingIt)
{
    if (!pg)
        GTEST_SKIP() << "SQLite decides as it prepares the statement";
    const qint64 victim = second.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    d.exec(QStringLiteral("INSERT INTO 受害 (pid) VALUES (?)"), {victim});
    const QString terminate = QStringLiteral("pg_terminate_backend(%1)").arg(victim);
    const QString volatileCall = QStringLiteral("调用了查询中不能使用的函数（%1）");
    const QString laterCall = QStringLiteral("调用了数据库自带以外的函数（%1）");
    const QString laterOperator = QStringLiteral("用了数据库自带以外的运算符（%1）");
    const QString view = QStringLiteral("用了查询中不能使用的视图（%1）");
    d.batch({QStringLiteral("CREATE FUNCTION 合法(int) RETURNS boolean IMMUTABLE LANGUAGE sql AS $$ SELECT $1 > 0 $$"),
             QStringLiteral("CREATE TABLE 约束表 (n int CONSTRAINT 正数 CHECK (合法(n)))"),
             QStringLiteral("CREATE VIEW 约束视图 AS SELECT CAST(n AS TEXT) AS v FROM 约束表"), QStringLiteral("CREATE TABLE 索引表 (n int)"),
             QStringLiteral("CREATE INDEX 索引表_合法 ON 索引表 ((合法(n)))"),
             QStringLiteral("CREATE TABLE 生成表 (n int, g boolean GENERATED ALWAYS AS (合法(n)) STORED)"),
             QStringLiteral("CREATE VIEW 锁视图 AS SELECT locktype FROM pg_locks"),
             QStringLiteral("CREATE FUNCTION textcat(text, int) RETURNS text IMMUTABLE LANGUAGE sql AS $$ SELECT $1 $$"),
             QStringLiteral("CREATE OPERATOR || (LEFTARG = text, RIGHTARG = int, FUNCTION = textcat)"),
             QStringLiteral("CREATE OPERATOR public.|| (LEFTARG = text, RIGHTARG = text, FUNCTION = pg_catalog.textcat)")});
    struct Case { QString sql; QString refusal; db::Params params = {}; };
    QList<Case> cases = {
        {QStringLiteral("SELECT %1 AS v").arg(terminate), volatileCall.arg(QStringLiteral("pg_terminate_backend"))},
        {QStringLiteral("SELECT pg_catalog.\"pg_terminate_backend\"(%1) AS v").arg(victim), volatileCall.arg(QStringLiteral("pg_terminate_backend"))},
        {QStringLiteral("SELECT 1 AS v WHERE pg_reload_conf()"), volatileCall.arg(QStringLiteral("pg_reload_conf"))},
        {QStringLiteral("SELECT pg_read_file('/etc/hostname') AS v"), volatileCall.arg(QStringLiteral("pg_read_file"))},
        {QStringLiteral("SELECT lo_export(0, '%1') AS v").arg(serverFile()), volatileCall.arg(QStringLiteral("lo_export"))},
        {QStringLiteral("SELECT set_config('role', 'postgres', false) AS v"), volatileCall.arg(QStringLiteral("set_config"))},
        {QStringLiteral("SELECT query_to_xml('SELECT 1', true, false, '') AS v"), volatileCall.arg(QStringLiteral("query_to_xml"))},
        {QStringLiteral("SELECT nextval('typed_seq') AS v"), volatileCall.arg(QStringLiteral("nextval"))},
        {QStringLiteral("SELECT pg_advisory_lock(1) AS v"), volatileCall.arg(QStringLiteral("pg_advisory_lock"))},
        {QStringLiteral("SELECT pg_notify('a', 'b') IS NULL AS v"), volatileCall.arg(QStringLiteral("pg_notify"))},
        {QStringLiteral("SELECT pg_sleep(0) IS NULL AS v"), volatileCall.arg(QStringLiteral("pg_sleep"))},
        {QStringLiteral("SELECT table_to_xml('敏感', true, false, '') AS v"), volatileCall.arg(QStringLiteral("table_to_xml"))},
        {QStringLiteral("SELECT CAST(line_number AS TEXT) AS v FROM pg_hba_file_rules"), view.arg(QStringLiteral("pg_hba_file_rules"))},
        {QStringLiteral("SELECT sourcefile AS v FROM pg_file_settings"), view.arg(QStringLiteral("pg_file_settings"))},
        {QStringLiteral("SELECT locktype AS v FROM pg_locks"), view.arg(QStringLiteral("pg_locks"))},
        {QStringLiteral("SELECT locktype AS v FROM pg_catalog.pg_locks WHERE pid = pg_backend_pid()"), view.arg(QStringLiteral("pg_locks"))},
        {QStringLiteral("SELECT locktype AS v FROM 锁视图"), view.arg(QStringLiteral("pg_locks"))},
        // The readings the word check once took otherwise than the server.
        {QStringLiteral("SELECT 1 AS a（$$, %1 AS v --$$").arg(terminate), volatileCall.arg(QStringLiteral("pg_terminate_backend"))},
        {QStringLiteral("SELECT 1 AS a\u3000$$, %1 AS v --$$").arg(terminate), volatileCall.arg(QStringLiteral("pg_terminate_backend"))},
        {QStringLiteral("SELECT 1 AS a --\r, %1 AS v\n").arg(terminate), volatileCall.arg(QStringLiteral("pg_terminate_backend"))},
        // The office's own objects, wherever they stand: a function scan, a
        // subquery, a common table expression, the order, an operator, a
        // cast, an aggregate, a value's type, a view's body, a row policy,
        // an index, stable or immutable as they may say.
        {QStringLiteral("SELECT v FROM 易变集() AS t(v)"), laterCall.arg(QStringLiteral("易变集"))},
        {QStringLiteral("SELECT (SELECT 测试易变()) AS v"), laterCall.arg(QStringLiteral("测试易变"))},
        {QStringLiteral("WITH c AS (SELECT 测试易变() AS v) SELECT v FROM c"), laterCall.arg(QStringLiteral("测试易变"))},
        {QStringLiteral("SELECT v FROM 敏感 ORDER BY 测试易变()"), laterCall.arg(QStringLiteral("测试易变"))},
        {QStringLiteral("SELECT v FROM 敏感 WHERE v = ? AND 测试易变() = 1"), laterCall.arg(QStringLiteral("测试易变")), {QStringLiteral("甲")}},
        {QStringLiteral("SELECT 1 AS v WHERE 1 === 1"), laterOperator.arg(QStringLiteral("==="))},
        // A cast, as the text wrote it, not the function behind it.
        {QStringLiteral("SELECT CAST(1 AS 票) AS v"), QStringLiteral("用了数据库自带以外的类型转换（integer → public.\"票\"）")},
        {QStringLiteral("SELECT 易变和(ID) AS v FROM 敏感"), laterCall.arg(QStringLiteral("易变和"))},
        {QStringLiteral("SELECT v, 锁住稳() AS w FROM 敏感"), laterCall.arg(QStringLiteral("锁住稳"))},
        {QStringLiteral("SELECT CAST(k AS TEXT) AS v FROM 断视图"), laterCall.arg(QStringLiteral("断受害"))},
        {QStringLiteral("SELECT 默认参() AS v"), laterCall.arg(QStringLiteral("默认参"))},
        {QStringLiteral("SELECT v FROM 敏感 WHERE NOT (CAST(ID AS int) =#= 1)"), laterOperator.arg(QStringLiteral("=#="))},
        {QStringLiteral("SELECT v FROM 策略表"), QStringLiteral("读取的表“策略表”的行安全策略“全部”") + laterCall.arg(QStringLiteral("断受害稳"))},
        // Through a table's CHECK constraint, an index's expression, a
        // generated column, and a view over such a table: the table and
        // what of it calls.
        {QStringLiteral("SELECT CAST(n AS TEXT) AS v FROM 约束表"), QStringLiteral("读取的表“约束表”的检查约束“正数”") + laterCall.arg(QStringLiteral("合法"))},
        {QStringLiteral("SELECT v FROM 约束视图"), QStringLiteral("读取的表“约束表”的检查约束“正数”") + laterCall.arg(QStringLiteral("合法"))},
        {QStringLiteral("SELECT CAST(n AS TEXT) AS v FROM 索引表 WHERE n > 0"), QStringLiteral("读取的表“索引表”的索引“索引表_合法”") + laterCall.arg(QStringLiteral("合法"))},
        {QStringLiteral("SELECT CAST(n AS TEXT) AS v FROM 生成表"), QStringLiteral("读取的表“生成表”的列“g”的生成表达式") + laterCall.arg(QStringLiteral("合法"))},
        {QStringLiteral("SELECT v FROM 敏感 WHERE ID = 断受害数()"), laterCall.arg(QStringLiteral("断受害数"))},
        // What the planner would run before any plan could be read: an
        // inlined SQL function whose body uses an operator with an acting
        // negator (in a condition, a join, a function scan, a view); an
        // operator with an acting function over a column with statistics; a
        // stable function evaluated to estimate; a range type's acting
        // subtype_diff, reached through a multirange column; an index whose
        // operator class a superuser made over the server's operators.
        {QStringLiteral("SELECT v FROM 敏感 WHERE 内联(CAST(ID AS int))"), laterCall.arg(QStringLiteral("内联"))},
        {QStringLiteral("SELECT a.v FROM 敏感 a JOIN 敏感 b ON 内联(CAST(a.ID AS int))"), laterCall.arg(QStringLiteral("内联"))},
        {QStringLiteral("SELECT CAST(x AS TEXT) AS v FROM 集合内联() AS x"), laterCall.arg(QStringLiteral("集合内联"))},
        {QStringLiteral("SELECT v FROM 内联视图"), laterCall.arg(QStringLiteral("内联"))},
        {QStringLiteral("SELECT CAST(n AS TEXT) AS v FROM 统计表 WHERE n ==~ 5"), laterOperator.arg(QStringLiteral("==~"))},
        {QStringLiteral("SELECT CAST(n AS TEXT) AS v FROM 统计表 WHERE n = 估计()"), laterCall.arg(QStringLiteral("估计"))},
        {QStringLiteral("SELECT CAST(m AS TEXT) AS v FROM 段表 WHERE m @> 7"), QStringLiteral("用了数据库自带以外的类型（public.\"段\"）")},
        {QStringLiteral("SELECT 1 AS v FROM 段表"), QStringLiteral("用了数据库自带以外的类型（public.\"段\"）")},
        // An operator of the office's over the server's own function.
        {QStringLiteral("SELECT 1 AS v WHERE 1 =%= 1"), laterOperator.arg(QStringLiteral("=%="))},
        // The office's || over a function of its own, and over the
        // server's own textcat, as the text names it.
        {QStringLiteral("SELECT 'a' || 1 AS v"), laterOperator.arg(QStringLiteral("||"))},
        {QStringLiteral("SELECT 'a' OPERATOR(public.||) 'b' AS v"), laterOperator.arg(QStringLiteral("||"))},
        {QStringLiteral("SELECT CAST(n AS TEXT) AS v FROM 类表 WHERE n < 3"), QStringLiteral("读取的表“类表”的索引用了数据库自带以外的运算符类（整类）")},
        {QStringLiteral("SELECT GREATEST(n, 1) AS v FROM 类表"), QStringLiteral("读取的表“类表”的索引用了数据库自带以外的运算符类（整类）")},
        // The server's operators held by a family a superuser made, which
        // the executor may find through them: an order USING one (also of a
        // window and an aggregate), a hashed IN, a join.
        {QStringLiteral("SELECT CAST(x AS TEXT) AS v FROM (VALUES (CAST(2 AS int2)), (CAST(1 AS int2))) AS t(x) ORDER BY x USING <"),
         QStringLiteral("用的运算符属于数据库自带以外的运算符族（整类）")},
        {QStringLiteral("SELECT CAST(row_number() OVER (ORDER BY x USING >) AS TEXT) AS v FROM (VALUES (CAST(2 AS int2))) AS t(x)"),
         QStringLiteral("用的运算符属于数据库自带以外的运算符族（整类）")},
        {QStringLiteral("SELECT string_agg(CAST(x AS TEXT), ',' ORDER BY x USING <) AS v FROM (VALUES (CAST(2 AS int2))) AS t(x)"),
         QStringLiteral("用的运算符属于数据库自带以外的运算符族（整类）")},
        {QStringLiteral("SELECT v FROM 敏感 WHERE CAST(ID AS int2) IN (SELECT CAST(g AS int2) FROM generate_series(1, 3) AS g)"),
         QStringLiteral("用的运算符属于数据库自带以外的运算符族（整类）")},
        {QStringLiteral("SELECT a.v FROM 敏感 a JOIN 敏感 b ON CAST(a.ID AS int2) = CAST(b.ID AS int2)"),
         QStringLiteral("用的运算符属于数据库自带以外的运算符族（整类）")},
    };
    const State before = state();
    for (const Case &c : std::as_const(cases)) {
        EXPECT_EQ(db::ServerCheckTypedQuery(d, c.sql, c.params), c.refusal) << c.sql.toStdString();
        // The same through the print and the collection paths (in the word
        // check's words where it knows the function).
        if (c.params.isEmpty()) {
            const QString refusal = db::CheckTypedQuery(c.sql, db::Engine::PostgreSQL);
            const QString expected = refusal.isEmpty() ? c.refusal : refusal;
            EXPECT_TRUE(print(c.sql).endsWith(QStringLiteral("不能执行：") + expected)) << c.sql.toStdString();
            EXPECT_TRUE(collect(c.sql).endsWith(QStringLiteral("不能执行：") + expected + QStringLiteral("。"))) << c.sql.toStdString();
        }
    }
    // Random numbers and the clock, stable functions of the server's own,
    // system views, the office's tables and views (of its tables, read
    // through) and the program's own values pass.
    d.exec(QStringLiteral("CREATE VIEW 平视图 AS SELECT v, ID FROM 敏感 WHERE v <> ''"));
    for (const QString &sql : {QStringLiteral("SELECT random() AS a, clock_timestamp() AS b, timeofday() AS c"),
                               QStringLiteral("SELECT now() AS a, pg_backend_pid() AS b, COUNT(*) AS c FROM pg_stat_activity"),
                               QStringLiteral("SELECT v FROM 敏感 TABLESAMPLE SYSTEM (100) UNION ALL SELECT v FROM 敏感 TABLESAMPLE BERNOULLI (100)"),
                               QStringLiteral("SELECT p.v, p.ID, t FROM 平视图 p, 敏感 t WHERE p.v = ? ORDER BY p.ID"),
                               QStringLiteral("SELECT GREATEST(n, 1) AS v, ARRAY[n] < ARRAY[2] AS w FROM 统计表"),
                               QStringLiteral("SELECT CAST(n AS TEXT) AS v FROM 统计表 WHERE n = 5")})
        EXPECT_EQ(db::ServerCheckTypedQuery(d, sql, sql.contains(u'?') ? db::Params{QStringLiteral("甲")} : db::Params{}), QString())
            << sql.toStdString();
    EXPECT_EQ(db::ServerCheckTypedQuery(d, QStringLiteral("SELECT FROM 敏感"), {}), QStringLiteral("不是查询语句"));
    // A text search parser or template a superuser made (of the server's
    // own code: their functions take and give `internal`, which only C and
    // the server's internal functions can): every text search call that can
    // reach a parser or a dictionary is refused while one is there, the
    // one-argument forms, @@ on texts, and every form given a configuration
    // or dictionary, a constant or one worked out as the text runs (a cast
    // of a column, of a number, a column of its own, a subquery, a CTE).
    d.exec(QStringLiteral("CREATE TABLE 检索设置 (配置 regconfig, 词典 regdictionary)"));
    struct Search {
        QString sql;
        const char *function; // the call the refusal names
    };
    const Search searches[] = {
        {QStringLiteral("SELECT CAST(to_tsvector('甲 乙') AS TEXT) AS v"), "to_tsvector"},
        {QStringLiteral("SELECT CAST(plainto_tsquery('甲') AS TEXT) AS v"), "plainto_tsquery"},
        {QStringLiteral("SELECT CAST('甲 乙' @@ '甲' AS TEXT) AS v"), nullptr},
        {QStringLiteral("SELECT CAST(to_tsvector('simple', '甲') AS TEXT) AS v"), "to_tsvector"},
        {QStringLiteral("SELECT CAST(to_tsvector(CAST(v AS regconfig), '甲') AS TEXT) AS v FROM 敏感"), "to_tsvector"},
        {QStringLiteral("SELECT CAST(to_tsquery(配置, '甲') AS TEXT) AS v FROM 检索设置"), "to_tsquery"},
        {QStringLiteral("SELECT CAST(plainto_tsquery(CAST(ID AS regconfig), '甲') AS TEXT) AS v FROM 敏感"), "plainto_tsquery"},
        {QStringLiteral("SELECT CAST(websearch_to_tsquery((SELECT CAST(v AS regconfig) FROM 敏感 LIMIT 1), '甲') AS TEXT) AS v"),
         "websearch_to_tsquery"},
        {QStringLiteral("WITH c(k) AS (SELECT CAST(lower(v) AS regconfig) FROM 敏感) SELECT ts_headline(k, '甲 乙', CAST('甲' AS tsquery)) AS v FROM c"),
         "ts_headline"},
        {QStringLiteral("SELECT CAST(jsonb_to_tsvector(配置, CAST('{\"a\": \"甲\"}' AS jsonb), CAST('[\"string\"]' AS jsonb)) AS TEXT) AS v FROM 检索设置"),
         "jsonb_to_tsvector"},
        {QStringLiteral("SELECT CAST(ts_lexize(词典, '甲') AS TEXT) AS v FROM 检索设置"), "ts_lexize"},
        {QStringLiteral("SELECT CAST(ts_lexize(CAST(v AS regdictionary), '甲') AS TEXT) AS v FROM 敏感"), "ts_lexize"},
        {QStringLiteral("SELECT CAST(ts_debug(CAST(v AS regconfig), '甲') AS TEXT) AS v FROM 敏感"), "ts_debug"},
    };
    for (const Search &s : searches)
        EXPECT_EQ(db::ServerCheckTypedQuery(d, s.sql, {}), QString()) << s.sql.toStdString();
    // (The operator as typed, never the function behind it.)
    const QString searchWords = QStringLiteral("调用的文本搜索函数（%1）会用到数据库自带以外的解析器或模板");
    const auto refusedSearches = [&](const char *made) {
        for (const Search &s : searches) {
            const QString refusal = s.function ? searchWords.arg(QLatin1String(s.function))
                                               : QStringLiteral("用的文本搜索运算符（@@）会用到数据库自带以外的解析器或模板");
            EXPECT_EQ(db::ServerCheckTypedQuery(d, s.sql, {}), refusal) << made << ": " << s.sql.toStdString();
            EXPECT_EQ(print(s.sql), QStringLiteral("打印格式“样式”的查询不能执行：") + refusal) << made << ": " << s.sql.toStdString();
        }
    };
    d.batch({QStringLiteral("CREATE FUNCTION 碰始(internal, integer) RETURNS internal LANGUAGE internal STRICT AS 'prsd_start'"),
             QStringLiteral("CREATE FUNCTION 碰取(internal, internal, internal) RETURNS internal LANGUAGE internal STRICT AS 'prsd_nexttoken'"),
             QStringLiteral("CREATE FUNCTION 碰终(internal) RETURNS void LANGUAGE internal STRICT AS 'prsd_end'"),
             QStringLiteral("CREATE FUNCTION 碰类(internal) RETURNS internal LANGUAGE internal STRICT AS 'prsd_lextype'"),
             QStringLiteral("CREATE TEXT SEARCH PARSER 碰解析 (START = 碰始, GETTOKEN = 碰取, END = 碰终, LEXTYPES = 碰类)")});
    refusedSearches("parser");
    d.batch({QStringLiteral("DROP TEXT SEARCH PARSER 碰解析"), QStringLiteral("DROP FUNCTION 碰始(internal, integer), 碰取(internal, internal, internal),"
                                                                           " 碰终(internal), 碰类(internal)")});
    d.batch({QStringLiteral("CREATE FUNCTION 碰词始(internal) RETURNS internal LANGUAGE internal STRICT AS 'dsimple_init'"),
             QStringLiteral("CREATE FUNCTION 碰词(internal, internal, internal, internal) RETURNS internal LANGUAGE internal STRICT AS 'dsimple_lexize'"),
             QStringLiteral("CREATE TEXT SEARCH TEMPLATE 碰模板 (INIT = 碰词始, LEXIZE = 碰词)")});
    refusedSearches("template");
    d.batch({QStringLiteral("DROP TEXT SEARCH TEMPLATE 碰模板"),
             QStringLiteral("DROP FUNCTION 碰词始(internal), 碰词(internal, internal, internal, internal)"), QStringLiteral("DROP TABLE 检索设置")});
    // None of the objects' functions ran: the session they aim at lives, and
    // nothing changed.
    EXPECT_EQ(state(), before);
    EXPECT_EQ(second.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong(), victim);
    EXPECT_FALSE(QFile::exists(serverFile()));
}

TEST_F(TypedQueryTest, AnEndlessResultStopsAtTheRowLimitAndTheHeadAtItsFirstRow)
{
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryMaxRows"), QStringLiteral("500")}});
    ASSERT_EQ(db::QueryMaxRows(), 500);
    QStringList endless{QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x AS v FROM c")};
    if (pg)
        endless << QStringLiteral("SELECT generate_series(1, 9223372036854775807) AS v");
    for (const QString &sql : std::as_const(endless)) {
        EXPECT_EQ(print(sql), QString()) << sql.toStdString();
        EXPECT_EQ(printList(sql), QStringLiteral("打印格式“样式”的查询结果超过 500 行，已停止")) << sql.toStdString();
        EXPECT_EQ(collect(sql), QStringLiteral("原始数据 Y-000001 的查询结果超过 500 行，已停止。")) << sql.toStdString();
    }
    // The head's values are its first row's.
    printing::PrintFormat f;
    f.格式名称 = QStringLiteral("样式");
    f.Sql = endless.first();
    const auto head = printing::Prepare(d, f, {headField()}, {}, {}, 277);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->headValues, QStringList{QStringLiteral("1")});
    // As many rows as the limit are taken.
    const QString exactly = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 500) SELECT x AS v FROM c");
    EXPECT_EQ(printList(exactly), QString());
    EXPECT_EQ(collect(exactly), QString());
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryMaxRows"), QStringLiteral("-3")}});
    EXPECT_EQ(db::QueryMaxRows(), 100000);
}

TEST_F(TypedQueryTest, TheLengthLimitCountsTheTextAsTyped)
{
    // A stored text of the longest length, and the condition the print adds.
    QString stored = QStringLiteral("SELECT v FROM 敏感 -- ");
    stored += QString(db::TypedQueryMaxChars - stored.size(), QLatin1Char('x'));
    ASSERT_EQ(stored.size(), db::TypedQueryMaxChars);
    printing::PrintFormat f;
    f.格式名称 = QStringLiteral("样式");
    f.Sql = stored;
    const auto doc = printing::Prepare(d, f, {headField()}, printing::Condition{QStringLiteral("v = ?"), {QStringLiteral("乙")}}, {}, 277);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->headValues, QStringList{QStringLiteral("乙")});
    // A collection's pieces, with the line breaks put between them.
    evaluation::objective::RawDataRow col;
    col.number = QStringLiteral("Y-000001");
    col.select = QStringLiteral("SELECT v FROM 敏感");
    col.where = QStringLiteral("WHERE v <> '@参数1'");
    col.group = QStringLiteral("-- ") + QString(db::TypedQueryMaxChars - col.select.size() - col.where.size() - 3, QLatin1Char('y'));
    col.codeField = col.nameField = col.valueField = QStringLiteral("v");
    col.paramFormat = QStringLiteral("YYYY-MM-DD");
    const evaluation::objective::CollectableItem item{QStringLiteral("K-000001"), QStringLiteral("样例"), QString(), QString(),
                                                      QStringLiteral("0"), QStringLiteral("部门"), false};
    EXPECT_EQ(evaluation::objective::Collect(d, item, {col}, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")).size(), 2);
    // One more character is refused, counted as typed.
    EXPECT_EQ(print(stored + QLatin1Char('x')),
              QStringLiteral("打印格式“样式”的查询不能执行：语句太长（%1 个字符，最多 %2 个）").arg(db::TypedQueryMaxChars + 1).arg(db::TypedQueryMaxChars));
    col.group += QLatin1Char('y');
    try {
        evaluation::objective::Collect(d, item, {col}, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
        ADD_FAILURE() << "collected";
    } catch (const Refused &r) {
        EXPECT_TRUE(r.message().contains(QStringLiteral("语句太长（%1 个字符").arg(db::TypedQueryMaxChars + 1))) << r.message().toStdString();
    }
}

TEST_F(TypedQueryTest, AQueryRoleOfTheSettingsRunsTheTypedQueries)
{
    if (!pg)
        GTEST_SKIP() << "a database role is PostgreSQL's";
    // The role the README tells an office to make, word for word but for its
    // name and the owner's: it logs in and reads the program's tables,
    // nothing else.
    const ReadmeQueryRole readme = readmeQueryRole();
    ASSERT_EQ(readme.hbaLines.size(), 2);
    ASSERT_EQ(readme.hbaLines[1].size(), 5);
    EXPECT_EQ(readme.hbaLines[1][2], readme.user) << "the pg_hba.conf line lets the settings' role log in";
    EXPECT_EQ(readme.hbaLines[1][1], readme.hbaLines[0][1]) << "to the program's database";
    ASSERT_FALSE(readme.statements.isEmpty());
    // The role is made only where there is none, and no statement holds a
    // password (the README sets it apart, hashed by psql).
    EXPECT_TRUE(readme.statements.first().contains(QStringLiteral("IF NOT EXISTS"))) << readme.statements.first().toStdString();
    EXPECT_TRUE(readme.statements.first().contains(QStringLiteral("CREATE ROLE %1 LOGIN").arg(readme.user)));
    for (const QString &st : readme.statements)
        EXPECT_FALSE(st.contains(QStringLiteral("PASSWORD"), Qt::CaseInsensitive)) << st.toStdString();
    const QString role = QStringLiteral("tavrin_query_%1").arg(QCoreApplication::applicationPid());
    const QString owner = d.scalar(QStringLiteral("SELECT CAST(current_user AS TEXT)")).toString();
    // The staff table the statements name, as the program makes it in part.
    d.exec(QStringLiteral("CREATE TABLE 员工档案 (工号 VARCHAR(20), 姓名 VARCHAR(20), 帐号密码 VARCHAR(50))"));
    QStringList statements;
    statements = readme.statementsFor(role, owner, d.scalar(QStringLiteral("SELECT CAST(current_database() AS TEXT)")).toString());
    d.batch(statements);
    const auto dropped = qScopeGuard([&] {
        d.batch({QStringLiteral("DROP OWNED BY %1").arg(role), QStringLiteral("DROP ROLE %1").arg(role)});
    });
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryUID"), role}, {QStringLiteral("DBConfig/QueryPWD"), readme.password}});
    QString user;
    db::RunTypedQuery(d, QStringLiteral("SELECT CAST(current_user AS TEXT) AS u"), {}, [&](const db::Row &r) { user = r.str(QStringLiteral("u")); });
    EXPECT_EQ(user, role);
    EXPECT_EQ(print(QStringLiteral("SELECT v FROM 敏感 WHERE v = '甲'")), QString());
    EXPECT_EQ(collect(QStringLiteral("SELECT v FROM 敏感")), QString());
    hostileTable();
    // An office's function is refused through the role too, and a table
    // nobody granted stays unread.
    const qint64 program = d.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    EXPECT_TRUE(print(QStringLiteral("SELECT 断他稳(%1) AS v").arg(program)).endsWith(QStringLiteral("调用了数据库自带以外的函数（断他稳）")));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong(), program);
    d.exec(QStringLiteral("CREATE TABLE 未授权 (v VARCHAR(20))"));
    d.exec(QStringLiteral("REVOKE ALL ON 未授权 FROM %1").arg(role));
    EXPECT_EQ(print(QStringLiteral("SELECT v FROM 未授权")), QStringLiteral("db:数据库用户“%1”无权读取表“未授权”").arg(role));
    tdb.writeSettings({});
}

// Texts with values on every path that gives them: the runner with values,
// a print's head with its condition and a collection's period; on
// PostgreSQL also through a query role that may not use PL/pgSQL (an
// administrator revoked it from PUBLIC).
TEST_F(TypedQueryTest, TextsWithValuesRunWhereTheQueryRoleMayNotUsePlpgsql)
{
    const auto withValues = [&](const std::string &who) {
        QStringList seen;
        db::RunTypedQuery(d, QStringLiteral("SELECT v FROM 敏感 WHERE v <> ? AND v <> ? ORDER BY ID"),
                          {QStringLiteral("甲"), QStringLiteral("it's")}, [&](const db::Row &r) { seen << r.str(QStringLiteral("v")); });
        EXPECT_EQ(seen, QStringList{QStringLiteral("乙")}) << who;
        printing::PrintFormat f;
        f.格式名称 = QStringLiteral("样式");
        f.Sql = QStringLiteral("SELECT v FROM 敏感");
        const auto doc = printing::Prepare(d, f, {headField()}, printing::Condition{QStringLiteral("v = ?"), {QStringLiteral("乙")}}, {}, 277);
        ASSERT_TRUE(doc) << who;
        EXPECT_EQ(doc->headValues, QStringList{QStringLiteral("乙")}) << who;
        EXPECT_EQ(collectRows(QStringLiteral("SELECT v FROM 敏感"), QStringLiteral("WHERE '@参数1' < '2024-03-02' AND v <> '@参数2'")).size(), 2)
            << who;
    };
    withValues("the program's role");
    if (!pg)
        return;
    d.exec(QStringLiteral("REVOKE USAGE ON LANGUAGE plpgsql FROM PUBLIC"));
    const auto granted = qScopeGuard([&] { d.exec(QStringLiteral("GRANT USAGE ON LANGUAGE plpgsql TO PUBLIC")); });
    asReadmeRole([&](const QString &role) {
        ASSERT_FALSE(d.scalar(QStringLiteral("SELECT has_language_privilege(CAST(? AS TEXT), 'plpgsql', 'USAGE')"), {role}).toBool());
        withValues("a query role without PL/pgSQL");
    });
}

TEST_F(TypedQueryTest, AQueryPastTheTimeLimitStopsWithItsMessage)
{
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("1")}});
    ASSERT_EQ(db::QueryTimeoutSeconds(), 1);
    const QString endless = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT COUNT(*) AS v FROM c");
    const State before = state();
    EXPECT_EQ(print(endless), QStringLiteral("打印格式“样式”的查询运行超过 1 秒仍未完成，已停止"));
    EXPECT_EQ(collect(endless), QStringLiteral("原始数据 Y-000001 的查询运行超过 1 秒仍未完成，已停止。"));
    EXPECT_EQ(state(), before);
    // The next query runs as usual (under a limit far above what a loaded
    // machine takes).
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("600")}});
    EXPECT_EQ(print(QStringLiteral("SELECT v FROM 敏感")), QString());
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("x")}});
    EXPECT_EQ(db::QueryTimeoutSeconds(), 30);
}

TEST_F(TypedQueryTest, ARefusedLoginOfTheQueryRoleSaysSoWithTheServersReason)
{
    if (!pg)
        GTEST_SKIP() << "a database role is PostgreSQL's";
    const QString role = QStringLiteral("tavrin_nologin_%1").arg(QCoreApplication::applicationPid());
    d.exec(QStringLiteral("CREATE ROLE %1 NOLOGIN PASSWORD 'x'").arg(role));
    const auto dropped = qScopeGuard([&] {
        tdb.writeSettings({});
        d.exec(QStringLiteral("DROP ROLE %1").arg(role));
    });
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryUID"), role}, {QStringLiteral("DBConfig/QueryPWD"), QStringLiteral("x")}});
    for (const bool printPath : {true, false}) {
        const QString message = printPath ? print(QStringLiteral("SELECT v FROM 敏感")) : collect(QStringLiteral("SELECT v FROM 敏感"));
        EXPECT_EQ(message, QStringLiteral("db:查询用的数据库用户“%1”（[DBConfig] QueryUID）未能登录：role \"%1\" is not permitted to log in").arg(role))
            << (printPath ? "print" : "collection");
    }
    // The program's own connection was never in question.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 敏感")).toInt(), 2);
}

// A server that asks a password where the settings give none for the
// runner's login (QueryUID set and QueryPWD empty, or no QueryUID and the
// program's own PWD empty): the print and the collection say so in the
// program's words, naming the setting to fill, never libpq's English. (A
// stand-in answers the runner's login as a server set up for passwords
// does.)
TEST_F(TypedQueryTest, AServerThatAsksAPasswordTheSettingsDoNotGiveIsSaidInWords)
{
    if (!pg)
        GTEST_SKIP() << "a database role is PostgreSQL's";
    const testsupport::FakeServer asks(testsupport::FakeServer::AsksPassword);
    QSqlDatabase h = d.handle();
    ASSERT_EQ(h.password(), QString()) << "the program's own login gives no password";
    const QString host = h.hostName();
    const int port = h.port();
    const auto restored = qScopeGuard([&] {
        tdb.writeSettings({});
        h.setHostName(host);
        h.setPort(port);
        db::CloseTypedQueryConnection(d.connectionName());
    });
    h.setHostName(QStringLiteral("127.0.0.1"));
    h.setPort(asks.port());
    const struct {
        QString queryUser, words;
    } cases[] = {
        {QStringLiteral("tavrin_query"),
         QStringLiteral("数据库服务器“%1”要求查询用的数据库用户“tavrin_query”（[DBConfig] QueryUID）的密码，"
                        "而设置文件中它的密码（[DBConfig] QueryPWD）是空的：请填写这个用户的密码。")
             .arg(asks.address())},
        {QString(), QStringLiteral("数据库服务器“%1”要求密码，而设置文件中的密码（[DBConfig] PWD）是空的：请填写数据库用户的密码。").arg(asks.address())},
    };
    for (const auto &c : cases) {
        tdb.writeSettings({{QStringLiteral("DBConfig/QueryUID"), c.queryUser}, {QStringLiteral("DBConfig/QueryPWD"), QString()}});
        EXPECT_EQ(print(QStringLiteral("SELECT v FROM 敏感")), QStringLiteral("db:") + c.words);
        EXPECT_EQ(collect(QStringLiteral("SELECT v FROM 敏感")), QStringLiteral("db:") + c.words);
    }
}

// What the check found fit (the server's own types and operators, through
// one job to the next and on a connection opened again) holds only while the
// catalogs stay: an operator family a superuser makes over the server's own
// operators is found at the next print.
TEST_F(TypedQueryTest, WhatTheCheckFoundFitIsAskedAgainOnceTheCatalogsMove)
{
    if (!pg)
        GTEST_SKIP() << "the server's check is PostgreSQL's";
    const QString sql = QStringLiteral("SELECT CAST(x AS TEXT) AS v FROM (VALUES (CAST(2 AS int8)), (CAST(1 AS int8))) AS t(x) ORDER BY x USING <");
    d.exec(QStringLiteral("CREATE FUNCTION 后比较(int8, int8) RETURNS int4 IMMUTABLE LANGUAGE sql AS $$ SELECT btint8cmp($1, $2) $$"));
    for (const bool reopened : {false, true}) {
        EXPECT_EQ(print(sql), QString()) << reopened;
        // A class of the server's own code alone, whoever made it, reaches
        // nothing else; one with a function made later is refused.
        d.exec(QStringLiteral("CREATE OPERATOR CLASS 自类 FOR TYPE int8 USING btree AS OPERATOR 1 <, OPERATOR 2 <=, OPERATOR 3 =,"
                              " OPERATOR 4 >=, OPERATOR 5 >, FUNCTION 1 btint8cmp(int8, int8)"));
        if (reopened)
            db::CloseTypedQueryConnection(d.connectionName());
        EXPECT_EQ(print(sql), QString()) << reopened;
        d.exec(QStringLiteral("CREATE OPERATOR CLASS 后类 FOR TYPE int8 USING btree AS OPERATOR 1 <, OPERATOR 2 <=, OPERATOR 3 =,"
                              " OPERATOR 4 >=, OPERATOR 5 >, FUNCTION 1 后比较(int8, int8)"));
        if (reopened)
            db::CloseTypedQueryConnection(d.connectionName());
        EXPECT_EQ(print(sql), QStringLiteral("打印格式“样式”的查询不能执行：用的运算符属于数据库自带以外的运算符族（后类）")) << reopened;
        d.exec(QStringLiteral("DROP OPERATOR FAMILY 后类 USING btree"));
        EXPECT_EQ(print(sql), QString()) << reopened;
        d.exec(QStringLiteral("DROP OPERATOR FAMILY 自类 USING btree"));
    }
}

// What the check's view needs of the query role is said in one sentence
// where the server refuses it, and a server the runner cannot reach is said
// as the program's own connection says it.
TEST_F(TypedQueryTest, SetUpsThatKeepTheCheckFromRunningSaySoInWords)
{
    if (!pg)
        GTEST_SKIP() << "the server's check is PostgreSQL's";
    const QString sql = QStringLiteral("SELECT v FROM 敏感");
    const QString printed = QStringLiteral("打印格式“样式”的查询不能执行："), collected = QStringLiteral("原始数据 Y-000001 的查询不能执行：");
    asReadmeRole([&](const QString &role) {
        EXPECT_EQ(print(sql), QString());
        d.exec(QStringLiteral("ALTER ROLE %1 SET default_transaction_read_only = on").arg(role));
        db::CloseTypedQueryConnection(d.connectionName());
        const QString readOnly = QStringLiteral("数据库用户“%1”的事务默认只读（default_transaction_read_only），程序无法检查输入的查询，"
                                                "请为该用户关闭这一设置").arg(role);
        EXPECT_EQ(print(sql), printed + readOnly);
        EXPECT_EQ(collect(sql), collected + readOnly + QStringLiteral("。"));
        d.exec(QStringLiteral("ALTER ROLE %1 RESET default_transaction_read_only").arg(role));
        d.exec(QStringLiteral("DO $$ BEGIN EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC, %1', current_database()); END $$").arg(role));
        const auto granted = qScopeGuard([&] {
            d.exec(QStringLiteral("DO $$ BEGIN EXECUTE format('GRANT TEMPORARY ON DATABASE %I TO PUBLIC', current_database()); END $$"));
        });
        db::CloseTypedQueryConnection(d.connectionName());
        const QString temporary = QStringLiteral("数据库用户“%1”没有在数据库中建立临时对象的权限（TEMPORARY），程序无法检查输入的查询").arg(role);
        EXPECT_EQ(print(sql), printed + temporary);
        EXPECT_EQ(collect(sql), collected + temporary + QStringLiteral("。"));
        d.exec(QStringLiteral("DO $$ BEGIN EXECUTE format('GRANT TEMPORARY ON DATABASE %I TO %1', current_database()); END $$").arg(role));
        db::CloseTypedQueryConnection(d.connectionName());
        EXPECT_EQ(print(sql), QString());
    });
    // The runner's connection is a clone of the program's: where that points
    // to where nothing listens, or to a host no one knows, the words are the
    // program's own.
    QSqlDatabase h = d.handle();
    const QString host = h.hostName();
    const int port = h.port();
    const auto restored = qScopeGuard([&] {
        h.setHostName(host);
        h.setPort(port);
        db::CloseTypedQueryConnection(d.connectionName());
    });
    h.setPort(1);
    EXPECT_EQ(print(sql), QStringLiteral("db:无法连接数据库服务器“%1:1”：那里没有数据库服务器在接受连接（服务器没有启动，"
                                         "或设置文件中的地址、端口（[DBConfig] Svr）不对）。").arg(host));
    h.setHostName(QStringLiteral("no-such-host.invalid"));
    EXPECT_EQ(collect(sql), QStringLiteral("db:无法连接数据库服务器“no-such-host.invalid:1”：找不到主机“no-such-host.invalid”"
                                           "（请检查设置文件中的服务器名（[DBConfig] Svr））。"));
    // A server starting, stopping or in recovery refused no login.
    const testsupport::FakeServer stopping(testsupport::FakeServer::NotAcceptingNow);
    h.setHostName(QStringLiteral("127.0.0.1"));
    h.setPort(stopping.port());
    const QString now = QStringLiteral("数据库服务器“%1”现在不接受连接（它正在启动、关闭或恢复），请稍后再试。").arg(stopping.address());
    EXPECT_EQ(print(sql), QStringLiteral("db:") + now);
    EXPECT_EQ(collect(sql), QStringLiteral("db:") + now);
    h.setHostName(host);
    h.setPort(port);
    EXPECT_EQ(print(sql), QString());
}

TEST_F(TypedQueryTest, TheCheckAndTheRunReadTheSameTextAndErrorsLeaveItOut)
{
    // A collection's placeholder stands apart from what the user typed
    // around it: glued to a keyword it reads as typed, glued to a name or
    // to '$' it is an error (in words or the server's), never another text.
    evaluation::objective::RawDataRow col;
    col.number = QStringLiteral("Y-000001");
    col.codeField = col.nameField = col.valueField = QStringLiteral("v");
    col.paramFormat = QStringLiteral("YYYY-MM-DD");
    const evaluation::objective::CollectableItem item{QStringLiteral("K-000001"), QStringLiteral("样例"), QString(), QString(),
                                                      QStringLiteral("0"), QStringLiteral("部门"), false};
    col.select = QStringLiteral("SELECT v FROM 敏感");
    col.where = QStringLiteral("WHERE v <> '@参数1'and v <>'@参数2'");
    EXPECT_EQ(evaluation::objective::Collect(d, item, {col}, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")).size(), 2);
    for (const QString &where : {QStringLiteral("WHERE v <> f@参数1"), QStringLiteral("WHERE v <> $@参数1")}) {
        col.where = where;
        try {
            evaluation::objective::Collect(d, item, {col}, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
            ADD_FAILURE() << where.toStdString() << " collected";
        } catch (const Refused &r) {
            EXPECT_TRUE(r.message().startsWith(QStringLiteral("原始数据 Y-000001 的查询"))) << r.message().toStdString();
            EXPECT_FALSE(r.message().contains(QStringLiteral("参数标记"))) << r.message().toStdString();
        } catch (const db::Error &e) {
            EXPECT_FALSE(e.description().contains(QStringLiteral("敏感"))) << e.description().toStdString();
        }
    }
    EXPECT_THROW(db::RunTypedQuery(d, QStringLiteral("SELECT v FROM 敏感 WHERE v = f?"), {QStringLiteral("甲")}, [](const db::Row &) {}),
                 db::TypedQueryRefused);
    // A server's error says what, never where in the text.
    for (const QString &sql : {QStringLiteral("SELECT v FROM 敏感 WHERE"), QStringLiteral("SELECT ＤＥＬＥＴＥ FROM 敏感")}) {
        const QString message = print(sql);
        EXPECT_TRUE(message.startsWith(QStringLiteral("打印格式“样式”的查询不能执行："))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("LINE"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("敏感"))) << message.toStdString();
    }
}

// What the engine would say in its own words, or do otherwise than the text
// asks, is said in the program's before anything is sent: more markers than
// the program takes (the server reads a long chain of them deeper than it
// may go), a marker that is neither @参数1 nor @参数2, a value PostgreSQL's
// texts cannot hold (it is never sent cut at its U+0000).
TEST_F(TypedQueryTest, TooManyMarkersAnUnknownMarkerAndAValueHoldingNulAreSaidInWords)
{
    const auto markers = [](qsizetype n, const QString &between) {
        QStringList all;
        for (qsizetype i = 0; i < n; ++i)
            all << QStringLiteral("'@参数1'");
        return all.join(between);
    };
    const QString tooMany = QStringLiteral("原始数据 Y-000001 的查询不能执行：参数标记太多（%1 个，最多 %2 个）。");
    const QString unknown = QStringLiteral("原始数据 Y-000001 的查询不能执行：含有不认识的参数标记（%1），参数标记只有 @参数1 和 @参数2。");
    struct Case {
        std::string label;
        QString where;
        QString refusal; // empty: it collects both rows
    };
    const Case cases[] = {
        {"8,000 markers in a list", QStringLiteral("WHERE v NOT IN (%1)").arg(markers(8000, QStringLiteral(", "))),
         tooMany.arg(8000).arg(db::TypedQueryMaxMarkers)},
        {"8,000 markers in a chain", QStringLiteral("WHERE v <> %1").arg(markers(8000, QStringLiteral(" || "))),
         tooMany.arg(8000).arg(db::TypedQueryMaxMarkers)},
        {"one marker past the most", QStringLiteral("WHERE v NOT IN (%1)").arg(markers(db::TypedQueryMaxMarkers + 1, QStringLiteral(", "))),
         tooMany.arg(db::TypedQueryMaxMarkers + 1).arg(db::TypedQueryMaxMarkers)},
        {"the most markers", QStringLiteral("WHERE v NOT IN (%1)").arg(markers(db::TypedQueryMaxMarkers, QStringLiteral(", "))), QString()},
        {"the most markers in a chain", QStringLiteral("WHERE v <> %1").arg(markers(db::TypedQueryMaxMarkers, QStringLiteral(" || "))), QString()},
        {"@参数10", QStringLiteral("WHERE v <> @参数10"), unknown.arg(QStringLiteral("@参数10"))},
        {"@参数10 beside @参数1", QStringLiteral("WHERE v <> @参数1 AND v <> @参数10"), unknown.arg(QStringLiteral("@参数10"))},
        {"@参数3", QStringLiteral("WHERE v <> '@参数2' AND v <> @参数3"), unknown.arg(QStringLiteral("@参数3"))},
        {"@参数1 glued to a name", QStringLiteral("WHERE v <> @参数1x"), unknown.arg(QStringLiteral("@参数1x"))},
        {"@参数 alone", QStringLiteral("WHERE v <> @参数"), unknown.arg(QStringLiteral("@参数"))},
        // Within a quoted text of its own making, or a comment, it is text.
        {"@参数10 in a text", QStringLiteral("WHERE v <> '@参数10' -- @参数3"), QString()},
    };
    for (const Case &c : cases) {
        try {
            const auto rows = collectRows(QStringLiteral("SELECT v FROM 敏感"), c.where);
            EXPECT_TRUE(c.refusal.isEmpty()) << c.label << " collected";
            EXPECT_EQ(rows.size(), 2) << c.label;
        } catch (const Refused &r) {
            EXPECT_EQ(r.message(), c.refusal) << c.label;
        } catch (const std::exception &e) {
            ADD_FAILURE() << c.label << ": " << e.what();
        }
    }
    // A value holding U+0000: refused on PostgreSQL, whose texts cannot hold
    // it; SQLite's take it whole.
    const QString nul = QStringLiteral("甲") + QChar(0) + QStringLiteral("乙");
    QStringList bytes;
    try {
        db::RunTypedQuery(d, QStringLiteral("SELECT hex(?) AS n FROM 敏感 WHERE v = '甲'"), {nul},
                          [&](const db::Row &r) { bytes << r.str(QStringLiteral("n")); });
        EXPECT_FALSE(pg) << "ran";
        EXPECT_EQ(bytes, QStringList{QString::fromLatin1(nul.toUtf8().toHex().toUpper())});
    } catch (const db::TypedQueryRefused &r) {
        EXPECT_TRUE(pg);
        EXPECT_EQ(r.message(), QStringLiteral("给出的值含有空字符（NUL），PostgreSQL 数据库的文本中不能有这个字符"));
    }
    EXPECT_TRUE(bytes.isEmpty() || !pg);
}

TEST_F(TypedQueryTest, WideRowsStopAtTheSizeLimit)
{
    // 500 rows of 10 MB each, as text (made per row: a value the planner
    // folds into one would also fill the plan the check reads).
    const QString wide = pg ? QStringLiteral("SELECT repeat('x', 10000000 + 0 * g) AS v FROM generate_series(1, 500) AS g")
                            : QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 500)"
                                             " SELECT hex(zeroblob(5000000)) AS v FROM c");
    struct Case { QString setting, size; };
    for (const Case &c : {Case{QStringLiteral("33554432"), QStringLiteral("32 MB")}, Case{QString(), QStringLiteral("256 MB")}}) {
        tdb.writeSettings({{QStringLiteral("DBConfig/QueryMaxBytes"), c.setting}});
        const State before = state();
        EXPECT_EQ(printList(wide), QStringLiteral("打印格式“样式”的查询结果超过 %1，已停止").arg(c.size));
        EXPECT_EQ(collect(wide), QStringLiteral("原始数据 Y-000001 的查询结果超过 %1，已停止。").arg(c.size));
        EXPECT_EQ(state(), before);
    }
    tdb.writeSettings({});
    EXPECT_EQ(db::QueryMaxBytes(), qint64(256) * 1024 * 1024);
    // The head takes its one row, and the next list runs as usual.
    EXPECT_EQ(print(wide), QString());
    EXPECT_EQ(printList(QStringLiteral("SELECT v FROM 敏感")), QString());
}

// The demo's typed queries: every stored print format's queries and every
// objective item's collection.
struct DemoTypedQueries {
    const db::Db &d;
    // The first failure, empty when all ran.
    QString runAll() const
    {
        for (const db::Row &f : d.query(QStringLiteral("SELECT 格式名称, Sql, LSql FROM 自定义打印格式 ORDER BY ID"))) {
            for (const QString &column : {QStringLiteral("Sql"), QStringLiteral("LSql")}) {
                const QString sql = f.str(column);
                if (sql.trimmed().isEmpty())
                    continue;
                try {
                    int rows = 0;
                    db::RunTypedQuery(d, sql, {}, [&](const db::Row &) { ++rows; }, {-1, column == QLatin1String("Sql")});
                    if (rows == 0)
                        return f.str(QStringLiteral("格式名称")) + QStringLiteral(": no row");
                } catch (const std::exception &e) {
                    return f.str(QStringLiteral("格式名称")) + QStringLiteral(": ") + QString::fromUtf8(e.what());
                }
            }
        }
        const auto [start, end] = evaluation::objective::DemoPeriod();
        for (const evaluation::objective::ObjectiveItem &item : evaluation::objective::ListActiveItems(d)) {
            const evaluation::objective::CollectableItem collectable{item.number, item.name,         item.formula, item.format,
                                                                     item.defaultValue, item.category, item.shared};
            try {
                evaluation::objective::Collect(d, collectable, evaluation::objective::ListRawRows(d, item.number),
                                               start.toString(Qt::ISODate), end.toString(Qt::ISODate));
            } catch (const evaluation::objective::Refused &r) {
                return item.number + QStringLiteral(": ") + r.message();
            } catch (const std::exception &e) {
                return item.number + QStringLiteral(": ") + QString::fromUtf8(e.what());
            }
        }
        return QString();
    }
};

class TypedQueryDemoTest : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb{testsupport::DemoData()};
    db::Db d = db::main();
    ScriptedDialogs dialogs;
    bool pg = testsupport::usingPostgres();
};

TEST_F(TypedQueryDemoTest, TheReadmesQueryRoleRunsTheDemosTypedQueriesAndReadsNoPassword)
{
    EXPECT_EQ(DemoTypedQueries{d}.runAll(), QString());
    if (!pg)
        return;
    const ReadmeQueryRole readme = readmeQueryRole();
    const QString role = QStringLiteral("tavrin_demo_query_%1").arg(QCoreApplication::applicationPid());
    const QString owner = d.scalar(QStringLiteral("SELECT CAST(current_user AS TEXT)")).toString();
    QStringList statements;
    statements = readme.statementsFor(role, owner, d.scalar(QStringLiteral("SELECT CAST(current_database() AS TEXT)")).toString());
    d.batch(statements);
    const auto dropped = qScopeGuard([&] {
        tdb.writeSettings({});
        db::CloseTypedQueryConnection(d.connectionName());
        d.batch({QStringLiteral("DROP OWNED BY %1").arg(role), QStringLiteral("DROP ROLE %1").arg(role)});
    });
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryUID"), role}, {QStringLiteral("DBConfig/QueryPWD"), readme.password}});
    EXPECT_EQ(DemoTypedQueries{d}.runAll(), QString());
    // The staff's login passwords stay out of the role's reach; the rest of
    // the staff records do not.
    try {
        db::RunTypedQuery(d, QStringLiteral("SELECT 帐号密码 FROM 员工档案"), {}, [](const db::Row &) {});
        ADD_FAILURE() << "the query role read the passwords";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.number(), QStringLiteral("42501")) << e.description().toStdString();
    }
    EXPECT_THROW(db::RunTypedQuery(d, QStringLiteral("SELECT * FROM 员工档案"), {}, [](const db::Row &) {}), db::Error);
    int staff = 0;
    db::RunTypedQuery(d, QStringLiteral("SELECT 工号, 姓名 FROM 员工档案"), {}, [&](const db::Row &) { ++staff; });
    EXPECT_GT(staff, 0);
}

TEST_F(TypedQueryDemoTest, NothingOfATypedQueryReachesTheServersLog)
{
    // The server the tests run on writes its log to the file named here.
    const QString log = qEnvironmentVariable("TAVRIN_TEST_PG_LOG");
    if (!pg || log.isEmpty())
        GTEST_SKIP() << "the test server's log is not known";
    // Other test programs share the server: only the lines of this test's
    // sessions (the log's prefix names each line's process) count.
    auto size = [&] { return QFileInfo(log).size(); };
    QSet<qint64> sessions{d.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong()};
    auto noteRunner = [&] {
        db::RunTypedQuery(d, QStringLiteral("SELECT pg_backend_pid() AS p"), {}, [&](const db::Row &r) { sessions.insert(r.toLong(QStringLiteral("p"))); });
    };
    auto written = [&](qint64 from) {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(from))
            return qint64(-1);
        qint64 bytes = 0;
        for (const QByteArray &line : f.readAll().split('\n'))
            for (const qint64 pid : std::as_const(sessions))
                if (line.contains("[" + QByteArray::number(pid) + "]"))
                    bytes += line.size() + 1;
        return bytes;
    };
    // A print and a collection of the demo, warm and cold.
    DemoTypedQueries demo{d};
    ASSERT_EQ(demo.runAll(), QString());
    noteRunner();
    qint64 before = size();
    ASSERT_EQ(demo.runAll(), QString());
    db::CloseTypedQueryConnection(d.connectionName());
    ASSERT_EQ(demo.runAll(), QString());
    noteRunner();
    QThread::msleep(200);
    EXPECT_LE(written(before), 300) << "bytes written to the server's log";
    // A constant the planner folds: nothing of it reaches the log, and the
    // program holds the one value the server sends (100 MB, as a text).
    before = size();
    qint64 length = 0;
    db::RunTypedQuery(d, QStringLiteral("SELECT length(repeat('x', 100000000)) AS v"), {}, [&](const db::Row &r) { length = r.toLong(QStringLiteral("v")); });
    EXPECT_EQ(length, 100000000);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const long peakBefore = usage.ru_maxrss;
    db::RunTypedQuery(d, QStringLiteral("SELECT repeat('x', 100000000) AS v"), {}, [&](const db::Row &r) { length = r.str(QStringLiteral("v")).size(); });
    EXPECT_EQ(length, 100000000);
    ::getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss - peakBefore, 1024L * 1024) << "kilobytes more at the program's peak";
    QThread::msleep(200);
    EXPECT_LE(written(before), 300) << "bytes written to the server's log";
}

// How long a test waits for the server to end a session given up: a bound
// against a hang, long enough for a loaded machine (the wait ends as soon as
// the session is gone).
constexpr int kSessionEndsMs = 60000;

// The sessions of the database other than the program's and the second
// workstation's, once none is left (or after `ms`): what they run, empty
// when none is left.
QString otherSessionsAfter(const db::Db &second, qint64 program, int ms)
{
    QString left;
    for (QElapsedTimer waited; !waited.isValid() || waited.elapsed() < ms;) {
        if (!waited.isValid())
            waited.start();
        left.clear();
        for (const db::Row &r : second.query(QStringLiteral("SELECT pid, application_name, state, query FROM pg_stat_activity"
                                                            " WHERE datname = current_database() AND backend_type = 'client backend'"
                                                            " AND pid NOT IN (pg_backend_pid(), ?)"),
                                             {program}))
            left += QStringLiteral("%1 %2 %3: %4\n").arg(r.str(QStringLiteral("pid")), r.str(QStringLiteral("application_name")),
                                                        r.str(QStringLiteral("state")), r.str(QStringLiteral("query")).left(80));
        if (left.isEmpty())
            break;
        QThread::msleep(50);
    }
    return left;
}

TEST_F(TypedQueryTest, AStatementPastTheLimitLeavesNoServerSessionBehindWhateverTheRole)
{
    if (!pg)
        GTEST_SKIP() << "a server session is PostgreSQL's";
    // A function that catches every cancel never runs: it is the office's.
    d.exec(QStringLiteral("CREATE FUNCTION 不停() RETURNS int STABLE LANGUAGE plpgsql AS $$ BEGIN LOOP BEGIN PERFORM pg_sleep(0.05);"
                          " EXCEPTION WHEN query_canceled THEN NULL; END; END LOOP; END $$"));
    const QString role = QStringLiteral("tavrin_limit_%1").arg(QCoreApplication::applicationPid());
    d.batch({QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'x'").arg(role), QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(role),
             QStringLiteral("GRANT SELECT ON 敏感 TO %1").arg(role)});
    const auto dropped = qScopeGuard([&] {
        tdb.writeSettings({});
        db::CloseTypedQueryConnection(d.connectionName());
        otherSessionsAfter(second, d.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong(), kSessionEndsMs);
        d.batch({QStringLiteral("DROP OWNED BY %1").arg(role), QStringLiteral("DROP ROLE %1").arg(role)});
    });
    const QString endless = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT COUNT(*) AS v FROM c");
    const qint64 program = d.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    const State before = state();
    for (const bool queryRole : {false, true}) {
        // The refusal and the next query under a time limit far above what
        // a loaded machine takes; the statements past the limit under 1 s.
        QList<QPair<QString, QString>> settings{{QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("600")}};
        if (queryRole)
            settings << qMakePair(QStringLiteral("DBConfig/QueryUID"), role) << qMakePair(QStringLiteral("DBConfig/QueryPWD"), QStringLiteral("x"));
        tdb.writeSettings(settings);
        EXPECT_TRUE(print(QStringLiteral("SELECT 不停() AS v")).endsWith(QStringLiteral("调用了数据库自带以外的函数（不停）")));
        tdb.writeSettings({{QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("1")}});
        for (const bool printPath : {true, false}) {
            QElapsedTimer waited;
            waited.start();
            const QString message = printPath ? print(endless) : collect(endless);
            // A bound against a hang, not a speed figure.
            EXPECT_LT(waited.elapsed(), 30000) << (printPath ? "print" : "collection");
            EXPECT_EQ(message, printPath ? QStringLiteral("打印格式“样式”的查询运行超过 1 秒仍未完成，已停止")
                                         : QStringLiteral("原始数据 Y-000001 的查询运行超过 1 秒仍未完成，已停止。"));
            // No session of the statement left once the server has ended it.
            // On a loaded machine the server's own limit (the same second)
            // may end the statement before the runner gives it up: the
            // runner then keeps its connection, sound and idle, which goes
            // with its close here; a session given up is no longer the
            // runner's, and stays unless the server ended it.
            db::CloseTypedQueryConnection(d.connectionName());
            EXPECT_EQ(otherSessionsAfter(second, program, kSessionEndsMs), QString()) << (queryRole ? "query role" : "program's role");
        }
        // The next query runs.
        tdb.writeSettings({{QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("600")}});
        EXPECT_EQ(print(QStringLiteral("SELECT v FROM 敏感")), QString());
    }
    EXPECT_EQ(state(), before);
}

TEST_F(TypedQueryTest, AProgramKilledMidStatementLeavesNoServerSessionBehind)
{
    if (!pg)
        GTEST_SKIP() << "SQLite runs in the program";
    // The child (a fork of the test) opens the runner's connection of its
    // own and reads without end; it is killed as the server runs it.
    db::CloseTypedQueryConnection(d.connectionName());
    const qint64 program = d.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            db::RunTypedQuery(d, QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT COUNT(*) AS v FROM c"), {},
                              [](const db::Row &) {});
        } catch (...) {
        }
        ::_exit(0);
    }
    qint64 backend = 0;
    for (QElapsedTimer waited; backend == 0 && (!waited.isValid() || waited.elapsed() < 10000);) {
        if (!waited.isValid())
            waited.start();
        backend = second.scalar(QStringLiteral("SELECT COALESCE(MAX(pid), 0) FROM pg_stat_activity WHERE application_name LIKE 'tavrin typed query%'"
                                               " AND state = 'active' AND query LIKE 'FETCH%'"))
                      .toLongLong();
        if (backend == 0)
            QThread::msleep(20);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_NE(backend, 0) << "the child's statement never ran";
    EXPECT_EQ(otherSessionsAfter(second, program, kSessionEndsMs), QString());
}

// A stock call that looks at no interrupt (translate() over two long texts,
// its time the product of their lengths: sized by a first timing on this
// machine) runs on in its server session after the runner gave it up at the
// time limit, and after the copy of the program that sent it was killed.
// Until that session ends, the next typed texts of every copy of the
// program of that user are sent nowhere and the box says so, whatever role
// each copy logs in as; then they run again. A live statement of another
// copy refuses nothing, nor does a session another user gave up (another
// state folder). Each held call is followed by a look that the session is
// still active; where it ended meanwhile, the round is made again with a
// longer call.
TEST_F(TypedQueryTest, ACallTheServerRunsOnAfterItWasGivenUpHoldsTheWorkstationsNextTextsUntilItEnds)
{
    if (!pg)
        GTEST_SKIP() << "SQLite's own runner says so for its thread";
    const ReadmeQueryRole readme = readmeQueryRole();
    const QString role = QStringLiteral("tavrin_bound_%1").arg(QCoreApplication::applicationPid());
    testsupport::makeReadmeQueryRole(d, readme, role);
    const auto dropped = qScopeGuard([&] {
        tdb.writeSettings({});
        db::CloseTypedQueryConnection(d.connectionName());
        otherSessionsAfter(second, d.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong(), 60000);
        d.batch({QStringLiteral("DROP OWNED BY %1").arg(role), QStringLiteral("DROP ROLE %1").arg(role)});
    });
    auto slow = [](qint64 n) {
        return QStringLiteral("SELECT CAST(length(translate(repeat('a', %1), repeat('b', %1) || 'a', 'x')) AS TEXT) AS v").arg(n);
    };
    // A call of about 5 s on this machine, from one of a known size.
    qint64 size = 4000;
    {
        QElapsedTimer took;
        took.start();
        second.scalar(slow(size));
        const double ms = std::max<qint64>(took.elapsed(), 1);
        size = qint64(double(size) * std::sqrt(5000.0 / ms));
    }
    // The runner's sessions of this database that run a statement.
    auto running = [&] {
        QStringList out;
        for (const db::Row &r : second.query(QStringLiteral("SELECT pid, query FROM pg_stat_activity WHERE datname = current_database()"
                                                            " AND application_name LIKE 'tavrin typed query%' AND state = 'active' ORDER BY pid")))
            out << r.str(QStringLiteral("pid")) + QLatin1Char(' ') + r.str(QStringLiteral("query")).left(200);
        return out;
    };
    auto ended = [&] {
        for (QElapsedTimer waited; !waited.isValid() || waited.elapsed() < 120000; QThread::msleep(50)) {
            if (!waited.isValid())
                waited.start();
            if (running().isEmpty())
                return true;
        }
        return false;
    };
    const QList<QPair<QString, QString>> patient{{QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("600")}};
    // A text the server would refuse as it reads it (writing it to its log):
    // said otherwise had it been sent. Named for this process: another
    // program on the same server writes its own to the same log.
    const QString never = QStringLiteral("SELECT v FROM 没有这张表_界限_%1").arg(QCoreApplication::applicationPid());
    const QString log = qEnvironmentVariable("TAVRIN_TEST_PG_LOG");
    // Whether the log holds `text` beyond its first `from` bytes.
    auto logHolds = [&](qint64 from, const QString &text) {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) && f.seek(from) && f.readAll().contains(text.toUtf8());
    };
    static const QRegularExpression held(QStringLiteral("^(打印格式“样式”|原始数据 Y-000001 )的查询不能执行："
                                                        "上一个查询仍在数据库服务器上运行（已运行 (\\d+) 秒），请稍后再试。?$"));
    // Runs `giveUp(size)` (which leaves one call running on the server,
    // given up), then this copy's next texts with the settings `after`:
    // each is held while the call is seen to run on. False when the call
    // ended before the last held text was looked at (the round tells
    // nothing: made again longer).
    auto heldBack = [&](const char *where, const std::function<void(qint64)> &giveUp, const QList<QPair<QString, QString>> &after) {
        for (int round = 0; round < 4; ++round, size = size * 3 / 2) {
            SCOPED_TRACE(QStringLiteral("%1, round %2").arg(QLatin1String(where)).arg(round).toStdString());
            giveUp(size);
            tdb.writeSettings(after);
            const QStringList before = running();
            EXPECT_EQ(before.size(), 1) << before.join(QLatin1Char('\n')).toStdString();
            const qint64 logged = QFileInfo(log).size();
            QStringList said;
            bool stillRan = true;
            for (int path = 0; path < 4 && stillRan; ++path) {
                said << (path == 0 ? print(never) : path == 1 ? collect(never) : path == 2 ? printList(never) : db::ServerCheckTypedQuery(d, never, {}));
                stillRan = running() == before;
            }
            if (!stillRan) {
                EXPECT_TRUE(ended());
                continue;
            }
            for (int path = 0; path < 3; ++path)
                EXPECT_TRUE(held.match(said[path]).hasMatch()) << said[path].toStdString();
            EXPECT_EQ(said[3].left(9), QStringLiteral("上一个查询仍在数据"));
            if (!log.isEmpty()) {
                EXPECT_FALSE(logHolds(logged, never));
            }
            // Once the call ended, the next print runs (under a time limit
            // far above what a loaded machine takes).
            EXPECT_TRUE(ended());
            tdb.writeSettings(patient);
            EXPECT_EQ(print(QStringLiteral("SELECT v FROM 敏感")), QString());
            EXPECT_EQ(collect(QStringLiteral("SELECT v FROM 敏感")), QString());
            return true;
        }
        ADD_FAILURE() << where << ": the call never ran on past the held texts";
        return false;
    };
    // The program's role and the query role, each with a time limit of 1 s
    // (the calls given up); the texts that are to run, under one far above
    // what a loaded machine takes.
    const QList<QPair<QString, QString>> owner{{QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("1")},
                                               {QStringLiteral("DBConfig/QueryUID"), QString()},
                                               {QStringLiteral("DBConfig/QueryPWD"), QString()}};
    const QList<QPair<QString, QString>> queryRole{owner[0], {QStringLiteral("DBConfig/QueryUID"), role},
                                                   {QStringLiteral("DBConfig/QueryPWD"), readme.password}};
    // Another copy of the program (a fork of the test: it reads on the
    // runner's connections alone, never on the program's) runs `body`, with
    // `settings` and the state folder `folder` (empty: this one's); `kill`:
    // it is killed once its statement runs, else waited for.
    auto otherCopy = [&](const QList<QPair<QString, QString>> &settings, const QString &folder, bool kill, const std::function<void()> &body) {
        tdb.writeSettings(settings);
        db::CloseTypedQueryConnection(d.connectionName());
        const pid_t child = ::fork();
        if (child == 0) {
            if (!folder.isEmpty())
                qputenv("TAVRIN_DATA_DIR", folder.toLocal8Bit());
            try {
                body();
            } catch (...) {
            }
            ::_exit(0);
        }
        if (kill) {
            bool seen = false;
            for (QElapsedTimer waited; !seen && (!waited.isValid() || waited.elapsed() < 10000); QThread::msleep(20)) {
                if (!waited.isValid())
                    waited.start();
                seen = running().join(QLatin1Char('\n')).contains(QStringLiteral("DECLARE"));
            }
            ::kill(child, SIGKILL);
            EXPECT_TRUE(seen) << "the other copy's statement never ran";
        }
        int status = 0;
        ::waitpid(child, &status, 0);
    };

    // Given up here, as the owner or the query role, held for the other.
    heldBack("given up as the owner", [&](qint64 n) {
        tdb.writeSettings(owner);
        EXPECT_EQ(print(slow(n)), QStringLiteral("打印格式“样式”的查询运行超过 1 秒仍未完成，已停止"));
    }, queryRole);
    heldBack("given up as the query role", [&](qint64 n) {
        tdb.writeSettings(queryRole);
        EXPECT_EQ(print(slow(n)), QStringLiteral("打印格式“样式”的查询运行超过 1 秒仍未完成，已停止"));
    }, owner);
    // Given up by another copy, which ends; and by one killed as the call
    // runs (this copy started again after it).
    heldBack("given up by another copy", [&](qint64 n) {
        otherCopy(queryRole, QString(), false, [&] { db::RunTypedQuery(d, slow(n), {}, [](const db::Row &) {}); });
    }, owner);
    heldBack("another copy killed", [&](qint64 n) {
        otherCopy(owner, QString(), true, [&] { db::RunTypedQuery(d, slow(n), {}, [](const db::Row &) {}); });
    }, queryRole);

    // Another user (a state folder of its own) gave a call up: this user's
    // texts run meanwhile; so do they while another copy runs a long
    // ordinary statement.
    QTemporaryDir otherUser;
    otherCopy(owner, otherUser.path(), false, [&] { db::RunTypedQuery(d, slow(size), {}, [](const db::Row &) {}); });
    ASSERT_EQ(running().size(), 1) << "the other user's call ended before it was looked at";
    tdb.writeSettings(owner);
    tdb.writeSettings(patient);
    EXPECT_EQ(print(QStringLiteral("SELECT v FROM 敏感")), QString());
    EXPECT_TRUE(ended());
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("600")}});
    db::CloseTypedQueryConnection(d.connectionName());
    const pid_t longer = ::fork();
    if (longer == 0) {
        try {
            db::RunTypedQuery(d, slow(size), {}, [](const db::Row &) {});
        } catch (...) {
        }
        ::_exit(0);
    }
    bool seen = false;
    for (QElapsedTimer waited; !seen && (!waited.isValid() || waited.elapsed() < 10000); QThread::msleep(20)) {
        if (!waited.isValid())
            waited.start();
        seen = running().join(QLatin1Char('\n')).contains(QStringLiteral("DECLARE"));
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(print(QStringLiteral("SELECT v FROM 敏感")), QString()) << "while another copy's statement runs";
    EXPECT_EQ(collect(QStringLiteral("SELECT v FROM 敏感")), QString()) << "while another copy's statement runs";
    int status = 0;
    ::waitpid(longer, &status, 0);
}

// Where the program's own role may not end a session of the query role (no
// superuser, no member of it nor of pg_signal_backend), a statement given up
// is left to the server (which ends it at its next look at the client): the
// runner asks nothing the server would refuse into its log.
TEST_F(TypedQueryTest, AStatementGivenUpIsEndedOnlyWhereTheProgramsRoleMay)
{
    const QString log = qEnvironmentVariable("TAVRIN_TEST_PG_LOG");
    if (!pg || log.isEmpty())
        GTEST_SKIP() << "the test server's log is not known";
    const QString owner = QStringLiteral("tavrin_plain_%1").arg(QCoreApplication::applicationPid()),
                  query = QStringLiteral("tavrin_asked_%1").arg(QCoreApplication::applicationPid());
    d.batch({QStringLiteral("CREATE ROLE %1 LOGIN").arg(owner), QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'x'").arg(query),
             QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(query)});
    const QString program = QStringLiteral("plain_program");
    QSqlDatabase h = QSqlDatabase::cloneDatabase(d.handle(), program);
    h.setUserName(owner);
    ASSERT_TRUE(h.open()) << h.lastError().text().toStdString();
    const auto dropped = qScopeGuard([&] {
        tdb.writeSettings({});
        db::CloseTypedQueryConnection(program);
        h.close();
        h = QSqlDatabase();
        QSqlDatabase::removeDatabase(program);
        otherSessionsAfter(second, d.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong(), kSessionEndsMs);
        d.batch({QStringLiteral("DROP OWNED BY %1").arg(query), QStringLiteral("DROP ROLE %1").arg(query), QStringLiteral("DROP ROLE %1").arg(owner)});
    });
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("1")}, {QStringLiteral("DBConfig/QueryUID"), query},
                       {QStringLiteral("DBConfig/QueryPWD"), QStringLiteral("x")}});
    const qint64 from = QFileInfo(log).size();
    try {
        db::RunTypedQuery(db::Db(program), QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT COUNT(*) AS v FROM c"),
                          {}, [](const db::Row &) {});
        ADD_FAILURE() << "the endless statement ended";
    } catch (const db::TypedQueryRefused &r) {
        EXPECT_EQ(r.reason(), db::TypedQueryRefused::TimedOut) << r.message().toStdString();
    }
    // The server still ends the session given up. (Where the server's own
    // limit, the same second, ended the statement first on a loaded
    // machine, the runner kept its sound connection: it goes with its close
    // here, and nothing was given up.)
    db::CloseTypedQueryConnection(program);
    qint64 left = 1;
    for (QElapsedTimer waited; left > 0 && (!waited.isValid() || waited.elapsed() < kSessionEndsMs); QThread::msleep(50)) {
        if (!waited.isValid())
            waited.start();
        left = second.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()"
                                            " AND application_name LIKE 'tavrin typed query%'"))
                   .toLongLong();
    }
    EXPECT_EQ(left, 0);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly) && f.seek(from));
    // Sessions ended meanwhile (here or by other programs on the server)
    // write "terminating connection …" as FATAL; a refused request is an
    // ERROR, logged with its statement.
    for (const QByteArray &line : f.readAll().split('\n'))
        EXPECT_FALSE((line.contains("ERROR:") && line.contains("terminate")) ||
                     (line.contains("STATEMENT:") && line.contains("pg_terminate_backend")))
            << "a request to end the session was refused: " << line.toStdString();
}

TEST_F(TypedQueryTest, AStockCallTheServerCannotStopIsRefusedBeforeItRunsWhateverTheRole)
{
    if (!pg)
        GTEST_SKIP() << "SQLite runs in the program, under its own progress handler";
    const QString role = QStringLiteral("tavrin_unstoppable_%1").arg(QCoreApplication::applicationPid());
    d.batch({QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'x'").arg(role), QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(role),
             QStringLiteral("GRANT SELECT ON 敏感, 文档表 TO %1").arg(role)});
    const auto dropped = qScopeGuard([&] {
        tdb.writeSettings({});
        db::CloseTypedQueryConnection(d.connectionName());
        d.batch({QStringLiteral("DROP OWNED BY %1").arg(role), QStringLiteral("DROP ROLE %1").arg(role)});
    });
    // No session of the database but the program's and the second's is busy.
    auto busy = [&] {
        return second.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND state = 'active'"
                                            " AND backend_type = 'client backend' AND pid NOT IN (pg_backend_pid(), ?)"),
                             {d.scalar(QStringLiteral("SELECT pg_backend_pid()"))})
            .toInt();
    };
    const QStringList names{QStringLiteral("xpath"), QStringLiteral("xpath_exists"), QStringLiteral("xmlexists"), QStringLiteral("XMLTABLE"),
                            QStringLiteral("XMLPARSE")};
    const QStringList calls = unstoppableCalls();
    for (const bool queryRole : {false, true}) {
        // The refusals are what is tested: the time limit is far above what
        // a loaded machine takes.
        QList<QPair<QString, QString>> settings{{QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("600")}};
        if (queryRole)
            settings << qMakePair(QStringLiteral("DBConfig/QueryUID"), role) << qMakePair(QStringLiteral("DBConfig/QueryPWD"), QStringLiteral("x"));
        tdb.writeSettings(settings);
        for (qsizetype i = 0; i < calls.size(); ++i) {
            const QString refusal = QStringLiteral("调用了查询中不能使用的函数（%1）").arg(names[i]);
            EXPECT_EQ(print(calls[i]), QStringLiteral("打印格式“样式”的查询不能执行：") + refusal) << names[i].toStdString();
            EXPECT_EQ(collect(calls[i]), QStringLiteral("原始数据 Y-000001 的查询不能执行：%1。").arg(refusal)) << names[i].toStdString();
            EXPECT_EQ(busy(), 0) << names[i].toStdString() << (queryRole ? " (query role)" : "");
        }
    }
    // A text read as XML is parsed too, and so is a value tested or written
    // out as a document; the server's other XML functions run.
    EXPECT_EQ(print(QStringLiteral("SELECT CAST(CAST(v AS xml) AS TEXT) AS v FROM 敏感")),
              QStringLiteral("打印格式“样式”的查询不能执行：调用了查询中不能使用的函数（xml）"));
    struct Form { const char *sql, *refused; };
    const Form forms[] = {
        {"SELECT CAST(CAST(v AS TEXT) AS xml[]) AS v FROM 敏感", "xml_in"},
        {"SELECT xmlelement(name a, v) IS DOCUMENT AS v FROM 敏感", "IS DOCUMENT"},
        {"SELECT xmlserialize(document xmlelement(name a, v) AS text) AS v FROM 敏感", "XMLSERIALIZE"},
        {"SELECT xmlserialize(content xmlelement(name a, v) AS text) AS v FROM 敏感", nullptr},
        {"SELECT CAST(xmlagg(xmlelement(name a, v)) AS TEXT) AS v FROM 敏感", nullptr},
    };
    for (const Form &f : forms)
        EXPECT_EQ(db::ServerCheckTypedQuery(d, QString::fromUtf8(f.sql), {}),
                  f.refused ? QStringLiteral("调用了查询中不能使用的函数（%1）").arg(QString::fromUtf8(f.refused)) : QString())
            << f.sql;
    // Whatever type a text is read into, holding xml it is refused naming
    // xml; the server's input functions given a type, naming them. Stored
    // xml is read.
    for (const QString &sql : xmlMadeForms())
        EXPECT_EQ(db::ServerCheckTypedQuery(d, sql, {}), QStringLiteral("调用了查询中不能使用的函数（xml）")) << sql.toStdString();
    for (const char *input : {"array_in", "record_in"})
        EXPECT_EQ(db::ServerCheckTypedQuery(d, QStringLiteral("SELECT CAST(%1(CAST('{<a/>}' AS cstring), 142, -1) AS TEXT) AS v").arg(QLatin1String(input)), {}),
                  QStringLiteral("调用了查询中不能使用的函数（%1）").arg(QLatin1String(input)));
    // (Through the query role the settings still name.)
    EXPECT_EQ(print(QStringLiteral("SELECT CAST(x AS TEXT) AS v FROM 文档表")), QString());
    EXPECT_EQ(print(QStringLiteral("SELECT CAST(xmlcomment(v) AS TEXT) AS v FROM 敏感 WHERE v = '甲'")), QString());
    EXPECT_EQ(print(QStringLiteral("SELECT CAST(xmlelement(name a, v) AS TEXT) AS v FROM 敏感 WHERE v LIKE '%甲%'")), QString());
}

} // namespace

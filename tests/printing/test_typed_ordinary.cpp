// Ordinary office texts typed as SQL run and give the rows the engine gives
// them, in their order: collations (ICU's among them), a recursive query's
// CYCLE and SEARCH clauses, jsonb's ?, ?| and ?& operators, names looked up
// as the text runs (on the session's own search path), and the forms an
// office writes every day (the search for a text in another, arrays
// compared); on PostgreSQL through the program's role and the README's query
// role, in a database without extensions, in one holding unused ones and in
// one holding domains over an enum and over citext. A collation made later is
// refused, naming it.
#include "common/db.h"
#include "common/typedquery.h"
#include "common/typedquery/parts.h"
#include "evaluation/objective/collection.h"
#include "evaluation/objective/objective_items.h"
#include "prepared.h"
#include "printing/print_engine.h"
#include "readme_query_role.h"
#include "scripted_dialogs.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The rows of a result as one text: values by ',' (NULL empty) and rows by
// ';'.
QString rowText(const db::Row &r)
{
    QStringList values;
    for (int i = 0; i < r.count(); ++i)
        values << (r.value(i).isNull() ? QString() : r.value(i).toString());
    return values.join(QLatin1Char(','));
}

class TypedOrdinaryTest : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb{testsupport::DemoData()};
    db::Db d = db::main();
    ScriptedDialogs dialogs;
    bool pg = testsupport::usingPostgres();

    void SetUp() override
    {
        if (pg) {
            d.batch({QStringLiteral("CREATE TABLE 人员 (工号 int PRIMARY KEY, 姓名 varchar(20), 部门 varchar(20), 薪 int, 入职 date,"
                                    " 上级 int, 资料 jsonb, 标签 text[])"),
                     QStringLiteral("INSERT INTO 人员 VALUES (1, '张三', '甲', 100, '2020-01-01', NULL, '{\"a\": 1, \"b\": [1, 2]}', '{x,y}'),"
                                    " (2, '李四', '乙', 200, '2021-03-01', 1, '{\"c\": 1}', '{y}'),"
                                    " (3, '王五', '甲', 150, '2022-05-01', 2, '{\"a\": 2, \"c\": 3}', '{}'),"
                                    " (4, '赵六', '乙', 120, '2023-07-01', 1, '{}', '{z}')"),
                     // A partitioned table, and one whose rows a policy over
                     // the server's own functions lets through.
                     QStringLiteral("CREATE TABLE 考勤 (日 date, 工号 int, 时 int) PARTITION BY RANGE (日)"),
                     QStringLiteral("CREATE TABLE 考勤_一月 PARTITION OF 考勤 FOR VALUES FROM ('2024-01-01') TO ('2024-02-01')"),
                     QStringLiteral("CREATE TABLE 考勤_二月 PARTITION OF 考勤 FOR VALUES FROM ('2024-02-01') TO ('2024-03-01')"),
                     QStringLiteral("INSERT INTO 考勤 VALUES ('2024-01-05', 1, 8), ('2024-01-06', 2, 7), ('2024-02-03', 1, 9)"),
                     QStringLiteral("CREATE TABLE 公告 (v varchar(20))"),
                     QStringLiteral("INSERT INTO 公告 VALUES ('停水'), ('停电')"),
                     QStringLiteral("ALTER TABLE 公告 ENABLE ROW LEVEL SECURITY"),
                     QStringLiteral("ALTER TABLE 公告 FORCE ROW LEVEL SECURITY"),
                     QStringLiteral("CREATE POLICY 可读 ON 公告 USING (length(v) < 100 AND upper(v) IS NOT NULL)"),
                     // An array column searched through its GIN index.
                     QStringLiteral("CREATE INDEX 人员_标签 ON 人员 USING gin (标签)")});
        } else {
            d.batch({QStringLiteral("CREATE TABLE 人员 (工号 INTEGER PRIMARY KEY, 姓名 VARCHAR(20), 部门 VARCHAR(20), 薪 INTEGER, 入职 TEXT,"
                                    " 上级 INTEGER, 资料 TEXT)"),
                     QStringLiteral("INSERT INTO 人员 VALUES (1, '张三', '甲', 100, '2020-01-01', NULL, '{\"a\": 1, \"b\": [1, 2]}'),"
                                    " (2, '李四', '乙', 200, '2021-03-01', 1, '{\"c\": 1}'),"
                                    " (3, '王五', '甲', 150, '2022-05-01', 2, '{\"a\": 2, \"c\": 3}'),"
                                    " (4, '赵六', '乙', 120, '2023-07-01', 1, '{}')")});
        }
        // Views over views.
        d.batch({QStringLiteral("CREATE VIEW 人员视 AS SELECT 工号, 姓名, 部门, 薪 FROM 人员 WHERE 薪 > 0"),
                 QStringLiteral("CREATE VIEW 人员视二 AS SELECT 工号, 姓名 FROM 人员视 WHERE 部门 = '甲'")});
    }

    // The rows a typed query gives, as rowText.
    QString typedRows(const QString &sql)
    {
        QStringList rows;
        const db::TypedQueryJob job;
        db::RunTypedQuery(d, sql, {}, [&](const db::Row &r) { rows << rowText(r); });
        return rows.join(QLatin1Char(';'));
    }

    bool hasIcu()
    {
        return pg && d.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_collation WHERE collname = 'zh-x-icu'")).toInt() == 1;
    }

    // The ordinary texts as the settings stand.
    void table(const std::string &where);

    // Makes the README's query role and a role of its own that owns the
    // tables and views (not a superuser); dropped as the test ends.
    void makeRoles();
    void TearDown() override;
    // Runs `fn` as the program's role, the query role and the owner.
    void onEveryRole(const std::string &where, const std::function<void(const std::string &where)> &fn);
    QString queryRole, queryPassword, ownerRole;
    static constexpr const char *Owned[] = {"人员", "考勤", "考勤_一月", "考勤_二月", "公告", "人员视", "人员视二"};
};

struct Case {
    const char *label;
    QString pg, sqlite; // an empty text: none on that engine
    QString rows;
    bool icu = false;   // needs the server's ICU collations
};

QList<Case> ordinaryTexts()
{
    const QString cycle = QStringLiteral("WITH RECURSIVE t(n, p) AS (SELECT 工号, 上级 FROM 人员 WHERE 上级 IS NULL"
                                         " UNION ALL SELECT e.工号, e.上级 FROM 人员 e JOIN t ON e.上级 = t.n) ");
    return {
        {"COLLATE in the order", QStringLiteral("SELECT 姓名 FROM 人员 ORDER BY 姓名 COLLATE \"C\""),
         QStringLiteral("SELECT 姓名 FROM 人员 ORDER BY 姓名 COLLATE BINARY"), QStringLiteral("张三;李四;王五;赵六")},
        {"an ICU collation", QStringLiteral("SELECT 姓名 FROM 人员 ORDER BY 姓名 COLLATE \"zh-x-icu\""), QString(),
         QStringLiteral("李四;王五;张三;赵六"), true},
        {"an ICU collation in a condition", QStringLiteral("SELECT 姓名 FROM 人员 WHERE 姓名 < '王' COLLATE \"zh-x-icu\" ORDER BY 工号"),
         QString(), QStringLiteral("李四"), true},
        {"COLLATE in the columns, the condition and the grouping",
         QStringLiteral("SELECT 部门 COLLATE \"C\" AS 部门, COUNT(*) AS n FROM 人员 WHERE 姓名 COLLATE \"C\" > '' GROUP BY 部门 COLLATE \"C\" ORDER BY 1"),
         QStringLiteral("SELECT 部门 COLLATE BINARY AS 部门, COUNT(*) AS n FROM 人员 WHERE 姓名 COLLATE BINARY > '' GROUP BY 部门 COLLATE BINARY ORDER BY 1"),
         QStringLiteral("乙,2;甲,2")},
        {"CYCLE with its marks", cycle + QStringLiteral("CYCLE n SET 环 TO 'Y' DEFAULT 'N' USING 路径 SELECT n, 环 FROM t ORDER BY n"),
         cycle + QStringLiteral("SELECT n, 'N' AS 环 FROM t ORDER BY n"), QStringLiteral("1,N;2,N;3,N;4,N")},
        {"CYCLE ending a cycle",
         QStringLiteral("WITH RECURSIVE t(n) AS (SELECT 1 UNION ALL SELECT CASE WHEN n < 3 THEN n + 1 ELSE 1 END FROM t)"
                        " CYCLE n SET 环 USING 路径 SELECT n, CAST(环 AS TEXT) AS 环 FROM t"),
         QString(), QStringLiteral("1,false;2,false;3,false;1,true")},
        {"SEARCH DEPTH FIRST", cycle + QStringLiteral("SEARCH DEPTH FIRST BY n SET 序 SELECT n FROM t ORDER BY 序"),
         cycle + QStringLiteral("SELECT n FROM t ORDER BY n"), QStringLiteral("1;2;3;4")},
        {"SEARCH BREADTH FIRST", cycle + QStringLiteral("SEARCH BREADTH FIRST BY n SET 序 SELECT n FROM t ORDER BY 序"), QString(),
         QStringLiteral("1;2;4;3")},
        {"jsonb ?", QStringLiteral("SELECT 工号 FROM 人员 WHERE 资料 ? 'a' ORDER BY 工号"),
         QStringLiteral("SELECT 工号 FROM 人员 WHERE json_extract(资料, '$.a') IS NOT NULL ORDER BY 工号"), QStringLiteral("1;3")},
        {"jsonb ?|", QStringLiteral("SELECT 工号 FROM 人员 WHERE 资料 ?| ARRAY['b', 'c'] ORDER BY 工号"),
         QStringLiteral("SELECT 工号 FROM 人员 WHERE json_extract(资料, '$.b') IS NOT NULL OR json_extract(资料, '$.c') IS NOT NULL ORDER BY 工号"),
         QStringLiteral("1;2;3")},
        {"jsonb ?&", QStringLiteral("SELECT 工号 FROM 人员 WHERE 资料 ?& ARRAY['a', 'c'] ORDER BY 工号"), QString(), QStringLiteral("3")},
        {"jsonb @? and a path's ?", QStringLiteral("SELECT 工号 FROM 人员 WHERE 资料 @? '$.b[*] ? (@ > 1)' ORDER BY 工号"), QString(),
         QStringLiteral("1")},
        {"a window by department", QStringLiteral("SELECT 姓名, rank() OVER (PARTITION BY 部门 ORDER BY 薪 DESC) AS r FROM 人员 ORDER BY 部门, r"),
         QStringLiteral("SELECT 姓名, rank() OVER (PARTITION BY 部门 ORDER BY 薪 DESC) AS r FROM 人员 ORDER BY 部门, r"),
         QStringLiteral("李四,1;赵六,2;王五,1;张三,2")},
        {"a window's frame", QStringLiteral("SELECT 工号, sum(薪) OVER (ORDER BY 工号 ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) AS s FROM 人员 ORDER BY 工号"),
         QStringLiteral("SELECT 工号, sum(薪) OVER (ORDER BY 工号 ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) AS s FROM 人员 ORDER BY 工号"),
         QStringLiteral("1,100;2,300;3,350;4,270")},
        {"a window's range of dates",
         QStringLiteral("SELECT 工号, count(*) OVER (ORDER BY 入职 RANGE BETWEEN INTERVAL '2 years' PRECEDING AND CURRENT ROW) AS n FROM 人员 ORDER BY 工号"),
         QString(), QStringLiteral("1,1;2,2;3,2;4,2")},
        {"ROLLUP", QStringLiteral("SELECT 部门, COUNT(*) AS n, GROUPING(部门) AS g FROM 人员 GROUP BY ROLLUP (部门) ORDER BY g, 部门"), QString(),
         QStringLiteral("乙,2,0;甲,2,0;,4,1")},
        {"GROUPING SETS", QStringLiteral("SELECT 部门, 上级, COUNT(*) AS n FROM 人员 GROUP BY GROUPING SETS ((部门), (上级)) ORDER BY 部门, 上级"),
         QString(), QStringLiteral("乙,,2;甲,,2;,1,2;,2,1;,,1")},
        {"FILTER", QStringLiteral("SELECT COUNT(*) FILTER (WHERE 薪 > 120) AS a, SUM(薪) FILTER (WHERE 部门 = '甲') AS b FROM 人员"),
         QStringLiteral("SELECT COUNT(*) FILTER (WHERE 薪 > 120) AS a, SUM(薪) FILTER (WHERE 部门 = '甲') AS b FROM 人员"),
         QStringLiteral("2,250")},
        {"DISTINCT ON", QStringLiteral("SELECT DISTINCT ON (部门) 部门, 姓名 FROM 人员 ORDER BY 部门, 薪 DESC"), QString(),
         QStringLiteral("乙,李四;甲,王五")},
        {"LATERAL",
         QStringLiteral("SELECT e.姓名, x.n FROM 人员 e CROSS JOIN LATERAL (SELECT COUNT(*) AS n FROM 人员 f WHERE f.上级 = e.工号) AS x ORDER BY e.工号"),
         QString(), QStringLiteral("张三,2;李四,1;王五,0;赵六,0")},
        {"json values", QStringLiteral("SELECT 资料 ->> 'a' AS a, jsonb_array_length(资料 -> 'b') AS l FROM 人员 WHERE 工号 = 1"),
         QStringLiteral("SELECT json_extract(资料, '$.a') AS a, json_array_length(资料, '$.b') AS l FROM 人员 WHERE 工号 = 1"),
         QStringLiteral("1,2")},
        {"json built",
         QStringLiteral("SELECT CAST(json_agg(姓名 ORDER BY 工号) AS TEXT) AS j, CAST(jsonb_build_object('n', COUNT(*)) AS TEXT) AS o FROM 人员 WHERE 部门 = '甲'"),
         QString(), QStringLiteral("[\"张三\", \"王五\"],{\"n\": 2}")},
        {"arrays",
         QStringLiteral("SELECT 标签[1] AS t, array_length(标签, 1) AS n, array_to_string(标签 || CAST('w' AS text), '、') AS s FROM 人员 WHERE 工号 = 1"),
         QString(), QStringLiteral("x,2,x、y、w")},
        {"unnest WITH ORDINALITY",
         QStringLiteral("SELECT t.v, t.i FROM 人员 e, unnest(e.标签) WITH ORDINALITY AS t(v, i) WHERE e.工号 = 1 ORDER BY t.i"), QString(),
         QStringLiteral("x,1;y,2")},
        {"an ARRAY of a subquery", QStringLiteral("SELECT array_to_string(ARRAY(SELECT 姓名 FROM 人员 WHERE 部门 = '甲' ORDER BY 工号), '、') AS s"),
         QString(), QStringLiteral("张三、王五")},
        // An array subquery's array converted to text: of its column's
        // type, whatever casts to text the database holds of other types
        // (citext's, one through the texts made later).
        {"an ARRAY of a subquery quoted", QStringLiteral("SELECT quote_literal(ARRAY(SELECT 工号 FROM 人员 WHERE 工号 < 4 ORDER BY 工号)) AS v"),
         QString(), QStringLiteral("'{1,2,3}'")},
        {"an ARRAY of a subquery's names quoted",
         QStringLiteral("SELECT quote_nullable(ARRAY(SELECT 姓名 FROM 人员 WHERE 部门 = '甲' ORDER BY 工号)) AS v"), QString(),
         QStringLiteral("'{张三,王五}'")},
        {"an ARRAY of a subquery as text",
         QStringLiteral("SELECT 'ids:' || CAST(ARRAY(SELECT 工号 FROM 人员 WHERE 工号 < 4 ORDER BY 工号) AS text) AS v"), QString(),
         QStringLiteral("ids:{1,2,3}")},
        {"TABLESAMPLE SYSTEM", QStringLiteral("SELECT COUNT(*) AS n FROM 人员 TABLESAMPLE SYSTEM (100)"), QString(), QStringLiteral("4")},
        {"TABLESAMPLE BERNOULLI", QStringLiteral("SELECT COUNT(*) AS n FROM 人员 TABLESAMPLE BERNOULLI (100) REPEATABLE (7)"), QString(),
         QStringLiteral("4")},
        {"views over views", QStringLiteral("SELECT 姓名 FROM 人员视二 ORDER BY 工号"), QStringLiteral("SELECT 姓名 FROM 人员视二 ORDER BY 工号"),
         QStringLiteral("张三;王五")},
        {"partitions", QStringLiteral("SELECT 工号, SUM(时) AS h FROM 考勤 WHERE 日 >= '2024-01-06' GROUP BY 工号 ORDER BY 工号"), QString(),
         QStringLiteral("1,9;2,7")},
        {"a policy over the server's functions", QStringLiteral("SELECT v FROM 公告 ORDER BY v"), QString(), QStringLiteral("停水;停电")},
        {"CASE, COALESCE, NULLIF",
         QStringLiteral("SELECT 姓名, CASE WHEN 薪 >= 150 THEN '高' ELSE '低' END AS 档, COALESCE(上级, 0) AS 上, NULLIF(部门, '甲') AS 部 FROM 人员 ORDER BY 工号"),
         QStringLiteral("SELECT 姓名, CASE WHEN 薪 >= 150 THEN '高' ELSE '低' END AS 档, COALESCE(上级, 0) AS 上, NULLIF(部门, '甲') AS 部 FROM 人员 ORDER BY 工号"),
         QStringLiteral("张三,低,0,;李四,高,1,乙;王五,高,2,;赵六,低,1,乙")},
        {"IN and EXISTS",
         QStringLiteral("SELECT 姓名 FROM 人员 WHERE 工号 IN (SELECT 上级 FROM 人员) AND EXISTS (SELECT 1 FROM 人员视 WHERE 薪 > 150) ORDER BY 工号"),
         QStringLiteral("SELECT 姓名 FROM 人员 WHERE 工号 IN (SELECT 上级 FROM 人员) AND EXISTS (SELECT 1 FROM 人员视 WHERE 薪 > 150) ORDER BY 工号"),
         QStringLiteral("张三;李四")},
        {"UNION and EXCEPT",
         QStringLiteral("SELECT 姓名 FROM 人员 WHERE 部门 = '甲' UNION SELECT 姓名 FROM 人员 WHERE 薪 > 150 EXCEPT SELECT '王五' ORDER BY 1"),
         QStringLiteral("SELECT 姓名 FROM 人员 WHERE 部门 = '甲' UNION SELECT 姓名 FROM 人员 WHERE 薪 > 150 EXCEPT SELECT '王五' ORDER BY 1"),
         QStringLiteral("张三;李四")},
        {"FETCH FIRST WITH TIES", QStringLiteral("SELECT 姓名 FROM 人员 ORDER BY 薪 DESC FETCH FIRST 1 ROWS WITH TIES"), QString(),
         QStringLiteral("李四")},
        // The search for one text in another and arrays compared element
        // by element, as an office writes them on short values.
        {"replace", QStringLiteral("SELECT replace(姓名, '三', ' 3 ') AS v, replace(CAST(入职 AS text), '-', '') AS d FROM 人员 WHERE 工号 = 1"),
         QStringLiteral("SELECT replace(姓名, '三', ' 3 ') AS v, replace(入职, '-', '') AS d FROM 人员 WHERE 工号 = 1"),
         QStringLiteral("张 3 ,20200101")},
        {"position and strpos",
         QStringLiteral("SELECT position('-' IN CAST(入职 AS text)) AS p, strpos(姓名, '四') AS s FROM 人员 WHERE 工号 = 2"),
         QStringLiteral("SELECT instr(入职, '-') AS p, instr(姓名, '四') AS s FROM 人员 WHERE 工号 = 2"), QStringLiteral("5,2")},
        {"split_part", QStringLiteral("SELECT split_part(CAST(入职 AS text), '-', 1) AS y FROM 人员 ORDER BY 工号"),
         QStringLiteral("SELECT substr(入职, 1, instr(入职, '-') - 1) AS y FROM 人员 ORDER BY 工号"), QStringLiteral("2020;2021;2022;2023")},
        {"string_to_array and string_to_table",
         QStringLiteral("SELECT array_length(string_to_array(CAST(入职 AS text), '-'), 1) AS n, (SELECT string_agg(t, '/') FROM string_to_table(姓名, '四') AS t) AS s"
                        " FROM 人员 WHERE 工号 = 2"),
         QString(), QStringLiteral("3,李/")},
        {"@>, <@ and && on an array column",
         QStringLiteral("SELECT 工号, 标签 @> ARRAY['y'] AS c, 标签 <@ ARRAY['x', 'y'] AS d FROM 人员 WHERE 标签 && ARRAY['y', 'z'] ORDER BY 工号"),
         QString(), QStringLiteral("1,true,true;2,true,true;4,false,false")},
        // Names looked up as the text runs are found on the session's own
        // search path, as the same text finds them in psql (a name written
        // out bare where the path finds it).
        {"to_regclass", QStringLiteral("SELECT CAST(to_regclass('人员') AS TEXT) AS r, to_regclass('没有的表') IS NULL AS n"), QString(),
         QStringLiteral("\"人员\",true")},
        {"current_schema() and the search path", QStringLiteral("SELECT current_schema() AS s, current_setting('search_path') AS p"), QString(),
         QStringLiteral("public,\"$user\", public")},
        {"has_table_privilege", QStringLiteral("SELECT has_table_privilege('人员', 'SELECT') AS r, has_table_privilege('人员视二', 'SELECT') AS v"),
         QString(), QStringLiteral("true,true")},
        {"a regclass's text", QStringLiteral("SELECT CAST(CAST('人员' AS regclass) AS TEXT) AS r, CAST(CAST(c.oid AS regclass) AS TEXT) AS o"
                                            " FROM pg_class c WHERE c.relname = '人员视'"),
         QString(), QStringLiteral("\"人员\",\"人员视\"")},
        {"dates and a pattern", QStringLiteral("SELECT to_char(入职, 'YYYY-MM') AS m FROM 人员 WHERE 姓名 ~ '^张' ORDER BY 工号"),
         QStringLiteral("SELECT substr(入职, 1, 7) AS m FROM 人员 WHERE 姓名 LIKE '张%' ORDER BY 工号"), QStringLiteral("2020-01")},
    };
}

// The ordinary texts as the settings stand, each giving its rows; `where`
// says the database's state and the role in a failure.
void TypedOrdinaryTest::table(const std::string &where)
{
    const bool icu = hasIcu();
    for (const Case &c : ordinaryTexts()) {
        const QString sql = pg ? c.pg : c.sqlite;
        if (sql.isEmpty() || (c.icu && !icu))
            continue;
        // The word check lets it through as a stored text, and it runs.
        EXPECT_EQ(db::CheckTypedQuery(sql, d.engine()), QString()) << c.label;
        try {
            EXPECT_EQ(typedRows(sql), c.rows) << c.label << " (" << where << ")";
        } catch (const std::exception &e) {
            ADD_FAILURE() << c.label << " (" << where << "): " << e.what();
        }
    }
    // The demo's staff sorted as a Chinese office sorts names.
    if (icu) {
        const QString names = QStringLiteral("SELECT 姓名 FROM 员工档案 ORDER BY 姓名 COLLATE \"zh-x-icu\", 工号");
        QStringList direct;
        for (const db::Row &r : d.query(names))
            direct << rowText(r);
        ASSERT_GT(direct.size(), 1);
        try {
            EXPECT_EQ(typedRows(names), direct.join(QLatin1Char(';'))) << where;
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the demo's staff (" << where << "): " << e.what();
        }
    }
}

void TypedOrdinaryTest::makeRoles()
{
    const testsupport::ReadmeQueryRole readme = testsupport::readmeQueryRole();
    queryRole = QStringLiteral("tavrin_ordinary_%1").arg(QCoreApplication::applicationPid());
    queryPassword = readme.password;
    testsupport::makeReadmeQueryRole(d, readme, queryRole);
    // A role of its own that owns the tables and views, not a superuser.
    ownerRole = QStringLiteral("tavrin_owner_%1").arg(QCoreApplication::applicationPid());
    d.batch({QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'x'").arg(ownerRole), QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(ownerRole),
             QStringLiteral("GRANT SELECT ON 员工档案 TO %1").arg(ownerRole)});
    for (const char *relation : Owned)
        d.exec(QStringLiteral("ALTER TABLE %1 OWNER TO %2").arg(QString::fromUtf8(relation), ownerRole));
}

void TypedOrdinaryTest::TearDown()
{
    if (queryRole.isEmpty())
        return;
    tdb.writeSettings({});
    db::CloseTypedQueryConnection(d.connectionName());
    for (const char *relation : Owned)
        d.exec(QStringLiteral("ALTER TABLE %1 OWNER TO CURRENT_USER").arg(QString::fromUtf8(relation)));
    for (const QString &role : {queryRole, ownerRole})
        d.batch({QStringLiteral("DROP OWNED BY %1").arg(role), QStringLiteral("DROP ROLE %1").arg(role)});
}

void TypedOrdinaryTest::onEveryRole(const std::string &where, const std::function<void(const std::string &where)> &fn)
{
    const std::string in = where.empty() ? std::string() : where + ", ";
    tdb.writeSettings({});
    fn(in + "program's role");
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryUID"), queryRole}, {QStringLiteral("DBConfig/QueryPWD"), queryPassword}});
    fn(in + "query role");
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryUID"), ownerRole}, {QStringLiteral("DBConfig/QueryPWD"), QStringLiteral("x")}});
    fn(in + "owner");
    tdb.writeSettings({});
}

TEST_F(TypedOrdinaryTest, OrdinaryTextsGiveTheirRowsOnEveryRoleWithAndWithoutExtensions)
{
    if (!pg) {
        table("SQLite");
        return;
    }
    makeRoles();
    const auto tables = [&](const std::string &where) { table(where); };
    onEveryRole("", tables);
    // Extensions installed and not used: their types, operator classes,
    // casts and wrapper are made later, none of them reached.
    const QStringList extensions{QStringLiteral("pg_trgm"), QStringLiteral("citext"), QStringLiteral("hstore"),
                                 QStringLiteral("btree_gist"), QStringLiteral("postgres_fdw")};
    for (const QString &e : extensions)
        d.exec(QStringLiteral("CREATE EXTENSION %1").arg(e));
    onEveryRole("extensions", tables);
    // Domains made later over an enum and over citext, whose CHECKs call
    // the server's own code and citext's compiled operator: no text that
    // does not name them is kept from running.
    d.batch({QStringLiteral("CREATE TYPE 档 AS ENUM ('甲', '乙', '丙')"), QStringLiteral("CREATE DOMAIN 等级 AS 档 CHECK (VALUE <> '丙')"),
             QStringLiteral("CREATE DOMAIN 邮箱 AS citext CHECK (VALUE ~ '@')")});
    onEveryRole("domains", tables);
    // A text that names them is refused by their types, as any text using a
    // type made later.
    EXPECT_EQ(db::ServerCheckTypedQuery(d, QStringLiteral("SELECT CAST(CAST('甲' AS 等级) AS text) AS v"), {}),
              QStringLiteral("用了数据库自带以外的类型（public.\"档\"）"));
}

// Whatever the database holds made later, alone or beside the others of the
// kinds the check's own statements are put together by, every ordinary text
// runs on every role, and none of the check's statements fails on the server
// (the server writes each failed statement to its log).
TEST_F(TypedOrdinaryTest, OrdinaryTextsRunWhateverKindsOfObjectsTheDatabaseHoldsMadeLater)
{
    if (!pg)
        GTEST_SKIP() << "objects made later are PostgreSQL's";
    makeRoles();
    struct State {
        std::string label;
        QStringList make, drop;
    };
    // One object of each kind the check's own statements take parts by:
    // types, operator classes and families, casts, access methods and
    // foreign-data wrappers; none of them reached by a text.
    const State kinds[] = {
        {"an enum", {QStringLiteral("CREATE TYPE 态档 AS ENUM ('甲', '乙')")}, {QStringLiteral("DROP TYPE 态档")}},
        {"an operator family", {QStringLiteral("CREATE OPERATOR FAMILY 态族 USING btree")}, {QStringLiteral("DROP OPERATOR FAMILY 态族 USING btree")}},
        {"a cast", {QStringLiteral("CREATE CAST (inet AS money) WITH INOUT")}, {QStringLiteral("DROP CAST (inet AS money)")}},
        {"an access method", {QStringLiteral("CREATE ACCESS METHOD 态法 TYPE TABLE HANDLER heap_tableam_handler")},
         {QStringLiteral("DROP ACCESS METHOD 态法")}},
        {"a foreign-data wrapper", {QStringLiteral("CREATE FOREIGN DATA WRAPPER 态包")}, {QStringLiteral("DROP FOREIGN DATA WRAPPER 态包")}},
    };
    constexpr int Kinds = int(std::size(kinds));
    QList<State> states;
    // Every combination of them, none among them.
    for (int mask = 0; mask < (1 << Kinds); ++mask) {
        State s;
        for (int k = 0; k < Kinds; ++k)
            if (mask & (1 << k)) {
                s.label += (s.label.empty() ? "" : ", ") + kinds[k].label;
                s.make += kinds[k].make;
                s.drop = kinds[k].drop + s.drop;
            }
        if (s.label.empty())
            s.label = "nothing made later";
        states << s;
    }
    // Objects of the other kinds an office or an extension makes.
    states << State{"a domain", {QStringLiteral("CREATE DOMAIN 态域 AS int CHECK (VALUE > 0 AND length(CAST(VALUE AS text)) < 9)")},
                    {QStringLiteral("DROP DOMAIN 态域")}}
           << State{"a composite type", {QStringLiteral("CREATE TYPE 态行 AS (a int, b text)")}, {QStringLiteral("DROP TYPE 态行")}}
           << State{"an operator class",
                    {QStringLiteral("CREATE OPERATOR CLASS 态类 FOR TYPE macaddr USING hash AS OPERATOR 1 =, FUNCTION 1 hashmacaddr(macaddr)")},
                    {QStringLiteral("DROP OPERATOR FAMILY 态类 USING hash")}}
           << State{"a collation", {QStringLiteral("CREATE COLLATION 态序 FROM \"C\"")}, {QStringLiteral("DROP COLLATION 态序")}}
           << State{"text search objects",
                    {QStringLiteral("CREATE TEXT SEARCH PARSER 态析 (START = prsd_start, GETTOKEN = prsd_nexttoken, END = prsd_end, LEXTYPES = prsd_lextype)"),
                     QStringLiteral("CREATE TEXT SEARCH TEMPLATE 态模 (INIT = dsimple_init, LEXIZE = dsimple_lexize)"),
                     QStringLiteral("CREATE TEXT SEARCH DICTIONARY 态典 (TEMPLATE = 态模)"),
                     QStringLiteral("CREATE TEXT SEARCH CONFIGURATION 态配 (PARSER = 态析)")},
                    {QStringLiteral("DROP TEXT SEARCH CONFIGURATION 态配"), QStringLiteral("DROP TEXT SEARCH DICTIONARY 态典"),
                     QStringLiteral("DROP TEXT SEARCH TEMPLATE 态模"), QStringLiteral("DROP TEXT SEARCH PARSER 态析")}};
    for (const char *extension : {"dblink", "tablefunc", "lo", "citext", "pg_trgm", "earthdistance"})
        states << State{extension, {QStringLiteral("CREATE EXTENSION %1 CASCADE").arg(QLatin1String(extension))},
                        {QStringLiteral("DROP EXTENSION %1 CASCADE").arg(QLatin1String(extension))}};
    // Domains over citext whose CHECKs call citext's own SQL functions.
    states << State{"citext's functions in domains",
                    {QStringLiteral("CREATE EXTENSION citext"), QStringLiteral("CREATE DOMAIN 态邮 AS citext CHECK (strpos(VALUE, '@') > 1)"),
                     QStringLiteral("CREATE DOMAIN 态名 AS citext CHECK (replace(VALUE, ' ', '') = VALUE AND split_part(VALUE, '.', 1) <> '')"),
                     QStringLiteral("CREATE DOMAIN 态码 AS citext CHECK (regexp_match(VALUE, '^[a-z]+$') IS NOT NULL"
                                    " AND regexp_replace(VALUE, 'x', 'y') <> '' AND array_length(regexp_split_to_array(VALUE, 'q'), 1) > 0)")},
                    {QStringLiteral("DROP EXTENSION citext CASCADE")}};
    // The runner's sessions, and where the server's log stood before them.
    const QString log = qEnvironmentVariable("TAVRIN_TEST_PG_LOG");
    const qint64 logged = log.isEmpty() ? 0 : QFileInfo(log).size();
    QSet<QByteArray> sessions;
    const auto noteSession = [&] {
        QString pid;
        try {
            pid = typedRows(QStringLiteral("SELECT pg_backend_pid() AS p"));
        } catch (const std::exception &) {
        }
        sessions.insert("[" + pid.toUtf8() + "]");
    };
    for (const State &s : std::as_const(states)) {
        d.batch(s.make);
        onEveryRole(s.label, [&](const std::string &where) {
            noteSession();
            table(where);
            noteSession();
        });
        d.batch(s.drop);
    }
    if (log.isEmpty())
        return;
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly) && f.seek(logged)) << log.toStdString();
    for (const QByteArray &line : f.readAll().split('\n'))
        for (const QByteArray &session : std::as_const(sessions))
            EXPECT_FALSE(line.contains(session) && line.contains("ERROR:")) << line.toStdString();
}

// In a database holding one cast, operator class or family made later, the
// texts whose own trees use it are refused naming it and every other text
// runs; a class or family whose members run only the server's own code
// refuses nothing. The answer of each text is the same whatever ran before
// it: in two orders, on one kept connection and on a new connection for
// each text (carrying what the program found before).
TEST_F(TypedOrdinaryTest, AnObjectMadeLaterRefusesOnlyTheTextsThatUseItWhateverRanBefore)
{
    if (!pg)
        GTEST_SKIP() << "objects made later are PostgreSQL's";
    struct Text {
        std::string label;
        QString sql;
        QString answer; // the rows, or the refusal
    };
    // The office's everyday texts, with the texts above.
    QList<Text> office = {
        {"lpad", QStringLiteral("SELECT lpad(姓名, 6, '*') AS v, lpad(CAST(工号 AS text), 4, '0') AS n FROM 人员 WHERE 工号 = 1"),
         QStringLiteral("****张三,0001")},
        {"to_char of an amount", QStringLiteral("SELECT to_char(薪, 'FM9999.00') AS s FROM 人员 WHERE 工号 = 2"), QStringLiteral("200.00")},
        {"a grouping by month",
         QStringLiteral("SELECT to_char(入职, 'YYYY-MM') AS m, SUM(薪) AS s FROM 人员 GROUP BY to_char(入职, 'YYYY-MM') ORDER BY m"),
         QStringLiteral("2020-01,100;2021-03,200;2022-05,150;2023-07,120")},
        {"a grouping by date_trunc",
         QStringLiteral("SELECT to_char(date_trunc('month', 入职), 'YYYY-MM-DD') AS m, COUNT(*) AS n FROM 人员 GROUP BY date_trunc('month', 入职) ORDER BY 1"),
         QStringLiteral("2020-01-01,1;2021-03-01,1;2022-05-01,1;2023-07-01,1")},
        {"position and split_part", QStringLiteral("SELECT position('-' IN to_char(入职, 'YYYY-MM')) AS p, split_part(to_char(入职, 'YYYY-MM'), '-', 2) AS m"
                                                   " FROM 人员 WHERE 工号 = 3"),
         QStringLiteral("5,05")},
        {"names joined", QStringLiteral("SELECT 姓名 || '（' || 部门 || '）' AS v FROM 人员 WHERE 工号 = 3"), QStringLiteral("王五（甲）")},
        {"an amount against a decimal", QStringLiteral("SELECT 工号 FROM 人员 WHERE 薪 > 120.5 ORDER BY 工号"), QStringLiteral("2;3")},
        {"a number as text", QStringLiteral("SELECT 工号 FROM 人员 WHERE CAST(工号 AS text) = '1'"), QStringLiteral("1")},
    };
    const bool icu = hasIcu();
    for (const Case &c : ordinaryTexts())
        if (!c.pg.isEmpty() && (!c.icu || icu))
            office << Text{c.label, c.pg, c.rows};
    struct State {
        std::string label;
        QStringList make, drop;
        QList<Text> using_; // the texts that use the object, and their answers
        // Where the object holds the server's operators the office's texts
        // use every day (int4's = among them), the texts that use none of
        // them, run in place of the office's.
        QList<Text> others = {};
    };
    const QString castWords = QStringLiteral("用了数据库自带以外的类型转换（%1）");
    const QString familyWords = QStringLiteral("用的运算符属于数据库自带以外的运算符族（%1）");
    const QString textToInteger = QStringLiteral("SELECT CAST(CAST(工号 AS text) AS integer) AS v FROM 人员 WHERE 工号 = 1");
    const State states[] = {
        {"a cast with a function",
         {QStringLiteral("CREATE FUNCTION 态转整(text) RETURNS integer IMMUTABLE LANGUAGE sql AS $$ SELECT length($1) $$"),
          QStringLiteral("CREATE CAST (text AS integer) WITH FUNCTION 态转整(text)")},
         {QStringLiteral("DROP CAST (text AS integer)"), QStringLiteral("DROP FUNCTION 态转整(text)")},
         {{"text to integer", textToInteger, castWords.arg(QStringLiteral("text → integer"))},
          {"text to integer in a condition", QStringLiteral("SELECT 工号 FROM 人员 WHERE 工号 = CAST(split_part('1-2', '-', 1) AS integer)"),
           castWords.arg(QStringLiteral("text → integer"))}}},
        {"a cast through the texts, on assignment",
         {QStringLiteral("CREATE CAST (text AS numeric) WITH INOUT AS ASSIGNMENT"),
          QStringLiteral("CREATE VIEW 态视 AS SELECT 工号, CAST(CAST(薪 AS text) AS numeric) AS v FROM 人员")},
         {QStringLiteral("DROP VIEW 态视"), QStringLiteral("DROP CAST (text AS numeric)")},
         {{"text to numeric", QStringLiteral("SELECT CAST(CAST(薪 AS text) AS numeric) AS v FROM 人员 WHERE 工号 = 1"),
           castWords.arg(QStringLiteral("text → numeric"))},
          {"a view casting", QStringLiteral("SELECT v FROM 态视 WHERE 工号 = 1"), castWords.arg(QStringLiteral("text → numeric"))},
          {"varchar to numeric", QStringLiteral("SELECT CAST(CAST(薪 AS varchar) AS numeric) AS v FROM 人员 WHERE 工号 = 1"), QStringLiteral("100")}}},
        // The server converts a value to text as it runs a few functions
        // of its own (quote_literal, the || of a text and a value): with the
        // cast, whose function then runs.
        {"a cast to text with a function",
         {QStringLiteral("CREATE FUNCTION 态码文(uuid) RETURNS text IMMUTABLE LANGUAGE sql AS $$ SELECT 'x' $$"),
          QStringLiteral("CREATE CAST (uuid AS text) WITH FUNCTION 态码文(uuid)")},
         {QStringLiteral("DROP CAST (uuid AS text)"), QStringLiteral("DROP FUNCTION 态码文(uuid)")},
         {{"uuid to text", QStringLiteral("SELECT CAST(CAST(md5(姓名) AS uuid) AS text) AS v FROM 人员 WHERE 工号 = 1"),
           castWords.arg(QStringLiteral("uuid → text"))},
          {"a text and a uuid joined", QStringLiteral("SELECT '码' || CAST(md5(姓名) AS uuid) AS v FROM 人员 WHERE 工号 = 1"),
           castWords.arg(QStringLiteral("uuid → text"))},
          {"a uuid quoted", QStringLiteral("SELECT quote_literal(CAST(md5(姓名) AS uuid)) AS v FROM 人员 WHERE 工号 = 1"),
           castWords.arg(QStringLiteral("uuid → text"))},
          {"a number quoted", QStringLiteral("SELECT quote_literal(工号) AS v FROM 人员 WHERE 工号 = 1"), QStringLiteral("'1'")}}},
        {"a cast without a function",
         {QStringLiteral("CREATE CAST (integer AS date) WITHOUT FUNCTION")}, {QStringLiteral("DROP CAST (integer AS date)")},
         {{"integer to date", QStringLiteral("SELECT CAST(工号 AS date) AS v FROM 人员 WHERE 工号 = 1"),
           castWords.arg(QStringLiteral("integer → date"))}}},
        {"a class of the server's own functions, indexing a table",
         {QStringLiteral("CREATE OPERATOR CLASS 态整类 FOR TYPE int4 USING btree AS OPERATOR 1 <, OPERATOR 2 <=, OPERATOR 3 =,"
                         " OPERATOR 4 >=, OPERATOR 5 >, FUNCTION 1 btint4cmp(int4, int4)"),
          QStringLiteral("CREATE INDEX 人员_薪 ON 人员 (薪 态整类)")},
         {QStringLiteral("DROP INDEX 人员_薪"), QStringLiteral("DROP OPERATOR FAMILY 态整类 USING btree")},
         {{"its order", QStringLiteral("SELECT 工号 FROM 人员 WHERE 薪 > 110 ORDER BY 薪 USING <"), QStringLiteral("4;3;2")}}},
        {"a class with a function made later",
         {QStringLiteral("CREATE FUNCTION 态比较(int2, int2) RETURNS int4 IMMUTABLE LANGUAGE sql AS $$ SELECT btint2cmp($1, $2) $$"),
          QStringLiteral("CREATE OPERATOR CLASS 态短类 FOR TYPE int2 USING btree AS OPERATOR 1 <, OPERATOR 2 <=, OPERATOR 3 =,"
                         " OPERATOR 4 >=, OPERATOR 5 >, FUNCTION 1 态比较(int2, int2)")},
         {QStringLiteral("DROP OPERATOR FAMILY 态短类 USING btree"), QStringLiteral("DROP FUNCTION 态比较(int2, int2)")},
         {{"an order by its operator", QStringLiteral("SELECT 工号 FROM 人员 ORDER BY CAST(薪 AS int2)"), familyWords.arg(QStringLiteral("态短类"))},
          {"an operator of another family", QStringLiteral("SELECT 工号 FROM 人员 WHERE CAST(薪 AS int2) = 100"), QStringLiteral("1")}}},
        {"a family of the server's own functions",
         {QStringLiteral("CREATE OPERATOR FAMILY 态族 USING hash"),
          QStringLiteral("ALTER OPERATOR FAMILY 态族 USING hash ADD OPERATOR 1 = (int4, int4), FUNCTION 1 hashint4(int4)")},
         {QStringLiteral("DROP OPERATOR FAMILY 态族 USING hash")},
         {{"a hashed IN", QStringLiteral("SELECT 姓名 FROM 人员 WHERE 工号 IN (SELECT 上级 FROM 人员) ORDER BY 工号"), QStringLiteral("张三;李四")}}},
        {"a family with a function made later",
         {QStringLiteral("CREATE FUNCTION 态散(float4) RETURNS int4 IMMUTABLE LANGUAGE sql AS $$ SELECT hashfloat4($1) $$"),
          QStringLiteral("CREATE OPERATOR FAMILY 态散族 USING hash"),
          QStringLiteral("ALTER OPERATOR FAMILY 态散族 USING hash ADD OPERATOR 1 = (float4, float4), FUNCTION 1 态散(float4)")},
         {QStringLiteral("DROP OPERATOR FAMILY 态散族 USING hash"), QStringLiteral("DROP FUNCTION 态散(float4)")},
         {{"a comparison by its operator",
           QStringLiteral("SELECT 工号 FROM 人员 WHERE CAST(薪 AS float4) IN (SELECT CAST(薪 AS float4) FROM 人员 WHERE 部门 = '甲') ORDER BY 工号"),
           familyWords.arg(QStringLiteral("态散族"))}}},
        {"a cast and a domain",
         {QStringLiteral("CREATE CAST (text AS integer) WITH INOUT"), QStringLiteral("CREATE DOMAIN 态正 AS int CHECK (VALUE > 0)")},
         {QStringLiteral("DROP DOMAIN 态正"), QStringLiteral("DROP CAST (text AS integer)")},
         {{"text to integer", textToInteger, castWords.arg(QStringLiteral("text → integer"))},
          {"the domain", QStringLiteral("SELECT CAST(CAST(1 AS 态正) AS text) AS v"), QStringLiteral("用了数据库自带以外的类型（public.\"态正\"）")}}},
        // A cast through the texts of an array type: only what converts
        // that array type (an array subquery's of its column's type) uses
        // it; the office's arrays of numbers and names converted to text
        // run.
        {"a cast of an array to text through the texts",
         {QStringLiteral("CREATE CAST (uuid[] AS text) WITH INOUT")}, {QStringLiteral("DROP CAST (uuid[] AS text)")},
         {{"an ARRAY of a subquery's uuids as text",
           QStringLiteral("SELECT CAST(ARRAY(SELECT CAST(md5(姓名) AS uuid) FROM 人员 ORDER BY 工号) AS text) AS v"),
           castWords.arg(QStringLiteral("uuid[] → text"))},
          {"an ARRAY of a subquery's uuids joined to a text",
           QStringLiteral("SELECT 'ids:' || CAST(ARRAY(SELECT CAST(md5(姓名) AS uuid) FROM 人员) AS text) AS v"),
           castWords.arg(QStringLiteral("uuid[] → text"))},
          {"an ARRAY of a subquery's uuids quoted", QStringLiteral("SELECT quote_literal(ARRAY(SELECT CAST(md5(姓名) AS uuid) FROM 人员)) AS v"),
           castWords.arg(QStringLiteral("uuid[] → text"))},
          {"an ARRAY of a subquery of arrays of uuids as text",
           QStringLiteral("SELECT CAST(ARRAY(SELECT ARRAY[CAST(md5(姓名) AS uuid)] FROM 人员) AS text) AS v"),
           castWords.arg(QStringLiteral("uuid[] → text"))},
          {"one uuid as text", QStringLiteral("SELECT length(CAST(CAST(md5(姓名) AS uuid) AS text)) AS v FROM 人员 WHERE 工号 = 1"), QStringLiteral("36")},
          {"an ARRAY of a subquery's texts as text",
           QStringLiteral("SELECT CAST(ARRAY(SELECT CAST(CAST(md5(姓名) AS uuid) AS text) FROM 人员 WHERE 工号 = 1) AS text) = '{' || CAST(md5('张三') AS uuid) || '}' AS v"),
           QStringLiteral("true")}}},
        // A family a superuser made of the server's own operators and one of
        // its comparisons registered for another type than its own: the
        // server would sort int4 values with a comparison of texts and end
        // its process, and every session with it. The texts that use its
        // operators are refused naming it; the server's own orders,
        // groupings, DISTINCT and index searches of other types run.
        {"a family of the server's comparison for another type",
         {QStringLiteral("CREATE OPERATOR FAMILY k_fam USING btree"),
          QStringLiteral("CREATE OPERATOR CLASS k_ops FOR TYPE int4 USING btree FAMILY k_fam AS OPERATOR 1 <> (int4,int4), OPERATOR 3 = (int4,int4),"
                         " FUNCTION 1 (int4,int4) bttextcmp(text,text)")},
         {QStringLiteral("DROP OPERATOR FAMILY k_fam USING btree")},
         {{"an order by its operator", QStringLiteral("SELECT CAST(x AS text) AS v FROM (VALUES (1),(2),(3)) t(x) ORDER BY x USING <>"),
           familyWords.arg(QStringLiteral("k_fam"))},
          {"its equality", QStringLiteral("SELECT 姓名 FROM 人员 WHERE 工号 = 1"), familyWords.arg(QStringLiteral("k_fam"))},
          {"an order of int4 values", QStringLiteral("SELECT 姓名 FROM 人员 ORDER BY 工号"), familyWords.arg(QStringLiteral("k_fam"))}},
         {{"an order of names USING >", QStringLiteral("SELECT 姓名 FROM 人员 ORDER BY 姓名 COLLATE \"C\" USING >"), QStringLiteral("赵六;王五;李四;张三")},
          {"an order of int8 values", QStringLiteral("SELECT 姓名 FROM 人员 ORDER BY CAST(薪 AS int8) DESC"), QStringLiteral("李四;王五;赵六;张三")},
          {"DISTINCT", QStringLiteral("SELECT DISTINCT 部门 COLLATE \"C\" AS 部门 FROM 人员 ORDER BY 1"), QStringLiteral("乙;甲")},
          {"a grouping of names", QStringLiteral("SELECT 部门, COUNT(*) AS n FROM 人员 GROUP BY 部门 ORDER BY 部门 COLLATE \"C\""), QStringLiteral("乙,2;甲,2")},
          {"an index search of an array column", QStringLiteral("SELECT 姓名 FROM 人员 WHERE 标签 @> ARRAY['y'] ORDER BY 姓名 COLLATE \"C\""),
           QStringLiteral("张三;李四")}}},
    };
    // The answer of a text: its rows, or its refusal.
    const auto answer = [&](const QString &sql) {
        try {
            return typedRows(sql);
        } catch (const db::TypedQueryRefused &r) {
            return r.message();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
    };
    for (const State &s : states) {
        d.batch(s.make);
        // The server lives on: the program's own session is the one it was.
        const qint64 session = d.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        // The texts that use the object first, then the others; then the
        // other way round.
        QList<Text> texts = s.using_ + (s.others.isEmpty() ? office : s.others);
        for (const bool fresh : {false, true}) {
            // What the program found before is forgotten once, as at its
            // start; after that a new connection carries what it found.
            db::CloseTypedQueryConnection(d.connectionName());
            db::ForgetTypedQueryFindings();
            for (const Text &t : std::as_const(texts)) {
                if (fresh)
                    db::CloseTypedQueryConnection(d.connectionName());
                EXPECT_EQ(answer(t.sql), t.answer) << s.label << ": " << t.label << (fresh ? " (a new connection each)" : " (one connection)");
            }
            std::reverse(texts.begin(), texts.end());
        }
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong(), session) << s.label;
        d.batch(s.drop);
    }
}

TEST_F(TypedOrdinaryTest, ACollationMadeLaterIsRefusedNamingIt)
{
    if (!pg)
        GTEST_SKIP() << "SQLite's collations are the program's";
    d.batch({QStringLiteral("CREATE COLLATION 次序 FROM \"C\""), QStringLiteral("CREATE TABLE 排序表 (v varchar(20) COLLATE 次序)"),
             QStringLiteral("INSERT INTO 排序表 VALUES ('甲')"),
             QStringLiteral("CREATE VIEW 排序视 AS SELECT 姓名 FROM 人员 ORDER BY 姓名 COLLATE 次序")});
    const QString refusal = QStringLiteral("用了数据库自带以外的排序规则（\"次序\"）");
    for (const QString &sql : {QStringLiteral("SELECT 姓名 FROM 人员 ORDER BY 姓名 COLLATE 次序"),
                               QStringLiteral("SELECT 姓名 FROM 人员 WHERE 姓名 COLLATE 次序 > ''"), QStringLiteral("SELECT v FROM 排序表"),
                               QStringLiteral("SELECT 姓名 FROM 排序视")}) {
        EXPECT_EQ(db::ServerCheckTypedQuery(d, sql, {}), refusal) << sql.toStdString();
        try {
            typedRows(sql);
            ADD_FAILURE() << sql.toStdString() << " ran";
        } catch (const db::TypedQueryRefused &r) {
            EXPECT_EQ(r.message(), refusal) << sql.toStdString();
        }
    }
    // The server's own still run beside it.
    EXPECT_EQ(typedRows(QStringLiteral("SELECT 姓名 FROM 人员 WHERE 工号 = 1 ORDER BY 姓名 COLLATE \"C\"")), QStringLiteral("张三"));
}

TEST_F(TypedOrdinaryTest, JsonbsQuestionMarksRunThroughThePrintAndTheCollection)
{
    if (!pg)
        GTEST_SKIP() << "jsonb is PostgreSQL's";
    const QString sql = QStringLiteral("SELECT 姓名 AS v, 1 AS x FROM 人员 WHERE 资料 ? 'a' OR 资料 ?| ARRAY['c'] OR 资料 ?& ARRAY['b']");
    printing::PrintFormat f;
    f.格式名称 = QStringLiteral("样式");
    f.Sql = sql + QStringLiteral(" ORDER BY 工号");
    printing::PrintElement head;
    head.类别 = QStringLiteral("字段");
    head.名称 = head.内容 = QStringLiteral("v");
    head.W = 50;
    head.H = 5;
    head.字号 = QStringLiteral("10");
    EXPECT_EQ(printing::CheckStoredQuery(f.Sql, d.engine()), QString());
    const auto doc = printing::Prepare(d, f, {head}, {}, {}, 277);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->headValues, QStringList{QStringLiteral("张三")});

    evaluation::objective::RawDataRow col;
    col.number = QStringLiteral("Y-000001");
    col.select = sql;
    col.codeField = col.nameField = QStringLiteral("v");
    col.valueField = QStringLiteral("x");
    col.paramFormat = QStringLiteral("YYYY-MM-DD");
    const evaluation::objective::CollectableItem item{QStringLiteral("K-000001"), QStringLiteral("样例"), QString(), QString(),
                                                      QStringLiteral("0"), QStringLiteral("部门"), false};
    QStringList codes;
    for (const auto &row : evaluation::objective::Collect(d, item, {col}, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")))
        codes << row.code;
    codes.sort();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")}));
    // With the period's placeholder the text takes markers, which its '?'
    // cannot be told from: refused in words.
    col.where = QStringLiteral("AND 入职 < '@参数2'");
    try {
        evaluation::objective::Collect(d, item, {col}, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
        ADD_FAILURE() << "collected";
    } catch (const evaluation::objective::Refused &r) {
        EXPECT_TRUE(r.message().contains(QStringLiteral("参数标记"))) << r.message().toStdString();
    }
}

// What the server writes of a collation, a cycle mark, libxml's forms and
// the types values are made into is read by kind; a field of a later server
// that reads like a collation's id makes the tree unreadable.
TEST(TypedQueryTreeKinds, CollationsCycleMarksAndXmlFormsAreReadByKind)
{
    struct Case {
        const char *tree;
        QSet<quint32> collations, types, operators;
        QStringList unstoppable;
        bool readable = true;
        QSet<quint32> made = {};
    };
    const Case cases[] = {
        {"{COLLATEEXPR :arg {VAR :varno 1 :vartype 25 :varcollid 100 :location 7} :collOid 13136 :location 9}", {100, 13136}, {25}, {}, {}},
        {"{CTECYCLECLAUSE :cycle_col_list (\"n\") :cycle_mark_column 环 :cycle_mark_value {CONST :consttype 25 :constcollid 100"
         " :constvalue <>} :cycle_path_column 路径 :location 5 :cycle_mark_type 25 :cycle_mark_typmod -1 :cycle_mark_collation 100"
         " :cycle_mark_neop 531}",
         {100}, {25}, {531}, {}, true, {25}},
        {"{ROWCOMPAREEXPR :rctype 1 :opnos (o 97) :opfamilies (o 1976) :inputcollids (o 0 950) :largs <> :rargs <>}", {950}, {}, {97}, {}},
        {"{XMLEXPR :op 6 :name <> :args <> :xmloption 0 :type 25 :typmod -1}", {}, {25}, {}, {QStringLiteral("XMLSERIALIZE")}},
        {"{XMLEXPR :op 6 :name <> :args <> :xmloption 1 :type 25 :typmod -1}", {}, {25}, {}, {}},
        {"{XMLEXPR :op 3 :xmloption 0 :type 142}", {}, {142}, {}, {QStringLiteral("XMLPARSE")}},
        {"{COERCEVIAIO :arg <> :resulttype 143 :resultcollid 0}", {}, {143}, {}, {QStringLiteral("xml_in")}, true, {143}},
        {"{RANGETBLENTRY :rtekind 4 :tablefunc {TABLEFUNC :coltypes (o 25) :colcollations (o 100)}}", {100}, {25}, {},
         {QStringLiteral("XMLTABLE")}, true, {25}},
        {"{VAR :varno 1 :vartype 25 :varcollid 100 :varnewcollation 5}", {}, {}, {}, {}, false},
        // The types values are made into: a column definition list, a
        // function's result, a literal, a conversion; but a value read or
        // taken apart, and xml a function builds.
        {"{RANGETBLFUNCTION :funcexpr {FUNCEXPR :funcid 3490 :funcresulttype 2249 :args <>} :funccoltypes (o 142 23)}", {}, {2249, 142, 23},
         {}, {}, true, {2249, 142, 23}},
        {"{FUNCEXPR :funcid 2922 :funcresulttype 142 :args ({CONST :consttype 25 :constvalue <>} {COERCEVIAIO :arg <> :resulttype 16390})}",
         {}, {142, 25, 16390}, {}, {}, true, {25, 16390}},
        {"{FIELDSELECT :arg {VAR :varno 1 :vartype 16387} :fieldnum 2 :resulttype 142}", {}, {16387, 142}, {}, {}, true, {}},
    };
    for (const Case &c : cases) {
        db::typed::TreeIds ids;
        db::typed::readTree(QByteArrayView(c.tree), ids);
        EXPECT_EQ(ids.unreadable.isEmpty(), c.readable) << c.tree;
        if (!c.readable)
            continue;
        EXPECT_EQ(ids.collations, c.collations) << c.tree;
        EXPECT_EQ(ids.types, c.types) << c.tree;
        EXPECT_EQ(ids.operators, c.operators) << c.tree;
        EXPECT_EQ(ids.unstoppable, c.unstoppable) << c.tree;
        EXPECT_EQ(ids.made, c.made) << c.tree;
    }
}

// The conversions a tree makes, each with the types it converts between, as
// the server writes them: through the types' texts, a relabelling, a
// function called as a cast (not one called by name), an array's elements;
// the source read from the value converted, whatever node gives it, and
// unknown (0) where the tree does not say it.
TEST(TypedQueryTreeKinds, ConversionsAreReadWithTheTypesTheyConvertBetween)
{
    using db::typed::Coercion;
    struct Case {
        const char *tree;
        QSet<Coercion> coercions;
    };
    const Case cases[] = {
        {"{COERCEVIAIO :arg {CONST :consttype 25 :constvalue 6 [ 24 0 0 0 49 50 ]} :resulttype 23 :resultcollid 0 :coerceformat 1}",
         {{'i', 0, 25, 23}}},
        {"{RELABELTYPE :arg {VAR :varno 1 :vartype 1043 :varcollid 100} :resulttype 25 :relabelformat 2}", {{'b', 0, 1043, 25}}},
        {"{FUNCEXPR :funcid 1740 :funcresulttype 1700 :funcretset false :funcformat 2 :args ({VAR :varno 1 :vartype 23})}",
         {{'f', 1740, 23, 1700}}},
        {"{FUNCEXPR :funcid 1740 :funcresulttype 1700 :funcformat 1 :args ({CONST :consttype 23 :constvalue 4 [ 1 0 0 0 ]})}",
         {{'f', 1740, 23, 1700}}},
        // A call by name, and a length coercion of a cast's (its first
        // argument the value).
        {"{FUNCEXPR :funcid 870 :funcresulttype 25 :funcformat 0 :args ({VAR :vartype 25})}", {}},
        {"{FUNCEXPR :funcid 669 :funcresulttype 1043 :funcformat 2 :args ({VAR :vartype 1043} {CONST :consttype 23} {CONST :consttype 16})}",
         {{'f', 669, 1043, 1043}}},
        {"{ARRAYCOERCEEXPR :arg {VAR :vartype 1009} :elemexpr {COERCEVIAIO :arg {CASETESTEXPR :typeId 25 :typeMod -1} :resulttype 23}"
         " :resulttype 1007}",
         {{'i', 0, 25, 23}}},
        // The value of a subquery, through a collation, of an operator (not
        // of its argument), of a truth.
        {"{COERCEVIAIO :arg {SUBLINK :subLinkType 4 :subselect {QUERY :commandType 1 :targetList ({TARGETENTRY :expr {AGGREF :aggfnoid 2129"
         " :aggtype 25 :args ({TARGETENTRY :expr {VAR :vartype 1043} :resno 1})} :resno 1})}} :resulttype 1700}",
         {{'i', 0, 25, 1700}}},
        {"{COERCEVIAIO :arg {COLLATEEXPR :arg {VAR :vartype 25} :collOid 950} :resulttype 23}", {{'i', 0, 25, 23}}},
        {"{COERCEVIAIO :arg {OPEXPR :opno 654 :opresulttype 25 :args ({VAR :vartype 1043} {CONST :consttype 25})} :resulttype 1700}",
         {{'i', 0, 25, 1700}}},
        {"{COERCEVIAIO :arg {BOOLEXPR :boolop 0 :args ({CONST :consttype 16} {CONST :consttype 16})} :resulttype 25}", {{'i', 0, 16, 25}}},
        // An array subquery's array, of its column's type (which the
        // catalog gives the array type of), converted, quoted, inside an
        // expression subquery and of an array subquery; an array subquery
        // whose column's type the tree does not say.
        {"{COERCEVIAIO :arg {SUBLINK :subLinkType 6 :subselect {QUERY :targetList ({TARGETENTRY :expr {VAR :vartype 23} :resno 1})}}"
         " :resulttype 25}",
         {{'i', 0, 23, 25, true}}},
        {"{FUNCEXPR :funcid 1285 :funcresulttype 25 :funcformat 0 :args ({SUBLINK :subLinkType 6 :subselect {QUERY :targetList"
         " ({TARGETENTRY :expr {VAR :vartype 1043} :resno 1} {TARGETENTRY :expr {VAR :vartype 23} :resno 2 :resjunk true})}})}",
         {{'*', 0, 1043, 25, true}}},
        {"{COERCEVIAIO :arg {SUBLINK :subLinkType 4 :subselect {QUERY :targetList ({TARGETENTRY :expr {SUBLINK :subLinkType 6"
         " :subselect {QUERY :targetList ({TARGETENTRY :expr {VAR :vartype 2950} :resno 1})}} :resno 1})}} :resulttype 25}",
         {{'i', 0, 2950, 25, true}}},
        {"{COERCEVIAIO :arg {SUBLINK :subLinkType 6 :subselect {QUERY :targetList ({TARGETENTRY :expr {SUBLINK :subLinkType 6"
         " :subselect {QUERY :targetList ({TARGETENTRY :expr {VAR :vartype 2950} :resno 1})}} :resno 1})}} :resulttype 25}",
         {{'i', 0, 2950, 25, true}}},
        {"{COERCEVIAIO :arg {SUBLINK :subLinkType 6 :subselect {QUERY :targetList ({TARGETENTRY :expr <> :resno 1})}} :resulttype 25}",
         {{'i', 0, 0, 25}}},
        // The server's own functions that convert an argument to text as
        // they run, called and as an operator.
        {"{FUNCEXPR :funcid 1285 :funcresulttype 25 :funcformat 0 :args ({VAR :vartype 23})}", {{'*', 0, 23, 25}}},
        {"{OPEXPR :opno 2779 :opfuncid 2003 :opresulttype 25 :args ({CONST :consttype 25} {VAR :vartype 2950})}", {{'*', 0, 2950, 25}}},
        {"{OPEXPR :opno 2780 :opfuncid 2004 :opresulttype 25 :args ({VAR :vartype 2950} {CONST :consttype 25})}", {{'*', 0, 2950, 25}}},
        // Conversions within conversions.
        {"{COERCEVIAIO :arg {RELABELTYPE :arg {VAR :vartype 1043} :resulttype 25} :resulttype 23}", {{'b', 0, 1043, 25}, {'i', 0, 25, 23}}},
    };
    for (const Case &c : cases) {
        db::typed::TreeIds ids;
        db::typed::readTree(QByteArrayView(c.tree), ids);
        EXPECT_TRUE(ids.unreadable.isEmpty()) << c.tree << ": " << ids.unreadable.toStdString();
        EXPECT_EQ(ids.coercions, c.coercions) << c.tree;
    }
}

} // namespace

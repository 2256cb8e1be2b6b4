// The server's check of a typed statement, by origin: before any text is
// sent, the catalog says whether the database holds a type or an event
// trigger that would run code made later as the server reads the text; then
// the statement's query tree is read from a view of it made in the
// transaction it runs in (rolled back at the end), and every function, operator, type,
// cast, operator class and access method the tree reaches, through the
// views, row policies, indexes, constraints and partitions of the relations
// it reads, must be one of the server's own (made with the database
// cluster). What the planner and executor add to such a query is then the
// server's own too.
#include "parts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <utility>

namespace db::typed {

namespace {

// Functions of the server's own that run a query of their own (over a
// relation or a text they are given), or read a value as a type they are
// given by name, out of the sight of the check.
constexpr const char *QueryRunningFunctions[] = {
    "table_to_xml", "table_to_xmlschema", "table_to_xml_and_xmlschema", "schema_to_xml", "schema_to_xmlschema",
    "schema_to_xml_and_xmlschema", "database_to_xml", "database_to_xmlschema", "database_to_xml_and_xmlschema",
    "query_to_xml", "query_to_xmlschema", "query_to_xml_and_xmlschema", "cursor_to_xml", "cursor_to_xmlschema",
    "ts_stat", "ts_rewrite", "pg_input_is_valid", "pg_input_error_info", "array_in", "array_recv", "record_in", "record_recv",
    "range_in", "range_recv", "multirange_in", "multirange_recv", "domain_in", "domain_recv"};

// The names of the lists, as one array text.
template <typename... Lists>
QString namesText(const Lists &...lists)
{
    QStringList out;
    const auto add = [&](const auto &names) {
        for (const char *name : names)
            out << QString::fromLatin1(name);
    };
    (add(lists), ...);
    return arrayText(out);
}

const QString CannotCheck = QStringLiteral("数据库未能检查它调用的函数");

// The one-argument text search functions (and those of the operators on
// texts) that read with the database's default configuration.
constexpr const char *DefaultConfigurationFunctions[] = {
    "to_tsvector", "to_tsquery", "plainto_tsquery", "phraseto_tsquery", "websearch_to_tsquery", "ts_headline",
    "json_to_tsvector", "jsonb_to_tsvector", "ts_match_tt", "ts_match_tq", "get_current_ts_config"};

// Whether the database holds, made later, objects of the kinds that only
// such objects can make a refusal of ($1 the first id of objects made
// later): types (but the row types of relations and their arrays), operator
// classes and families (and their members), casts, access methods,
// foreign-data wrappers, text search parsers and templates (%1 the first id
// of objects made later). One look at each catalog's newest ids; asked once
// a job, with the first functions and relations.
const QString LaterKindsSql = QStringLiteral(
    // A type made later that is no row type and no array of its element
    // (such an array has an element made later, itself a row type or caught
    // here), or the row type of a composite type of its own (CREATE TYPE …
    // AS).
    "SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_type t WHERE t.oid OPERATOR(pg_catalog.>=) f.first AND t.typtype OPERATOR(pg_catalog.<>) 'c'"
    "   AND NOT (t.typelem OPERATOR(pg_catalog.>=) f.first AND EXISTS (SELECT 1 FROM pg_catalog.pg_type e WHERE e.oid OPERATOR(pg_catalog.=) t.typelem AND e.typarray OPERATOR(pg_catalog.=) t.oid)))"
    "  OR EXISTS (SELECT 1 FROM pg_catalog.pg_type t JOIN pg_catalog.pg_class c ON c.oid OPERATOR(pg_catalog.=) t.typrelid WHERE t.oid OPERATOR(pg_catalog.>=) f.first AND t.typtype OPERATOR(pg_catalog.=) 'c'"
    "   AND NOT (c.relkind OPERATOR(pg_catalog.=) ANY (CAST('{r,v,m,p,f,S}' AS pg_catalog.\"char\"[])))) AS types,"
    "  EXISTS (SELECT 1 FROM pg_catalog.pg_opclass x WHERE x.oid OPERATOR(pg_catalog.>=) f.first) OR EXISTS (SELECT 1 FROM pg_catalog.pg_opfamily x WHERE x.oid OPERATOR(pg_catalog.>=) f.first)"
    "   OR EXISTS (SELECT 1 FROM pg_catalog.pg_amop x WHERE x.oid OPERATOR(pg_catalog.>=) f.first) OR EXISTS (SELECT 1 FROM pg_catalog.pg_amproc x WHERE x.oid OPERATOR(pg_catalog.>=) f.first) AS classes,"
    "  EXISTS (SELECT 1 FROM pg_catalog.pg_cast x WHERE x.oid OPERATOR(pg_catalog.>=) f.first) AS casts,"
    "  EXISTS (SELECT 1 FROM pg_catalog.pg_am x WHERE x.oid OPERATOR(pg_catalog.>=) f.first) AS methods,"
    "  EXISTS (SELECT 1 FROM pg_catalog.pg_foreign_data_wrapper x WHERE x.oid OPERATOR(pg_catalog.>=) f.first) AS wrappers,"
    "  EXISTS (SELECT 1 FROM pg_catalog.pg_ts_parser x WHERE x.oid OPERATOR(pg_catalog.>=) f.first) OR EXISTS (SELECT 1 FROM pg_catalog.pg_ts_template x WHERE x.oid OPERATOR(pg_catalog.>=) f.first) AS textsearch"
    " FROM (SELECT CAST(%1 AS pg_catalog.oid) AS first) AS f");

// What the functions and operators of a tree reach: $1 functions, $2
// operators (a function behind one of the server's own named by it), $3 the
// first id of objects made later, $4 the volatile functions allowed, $5 the
// functions that run a query of their own, $6 the text search functions
// that read with the default configuration, $7 the operator families that
// run code made later (CodeFamiliesSql). Rows (order, what, name, second
// name): refusals by kind. Every lookup by id goes through the catalog's own
// index (a subquery per row, not flattened).
const QString ReachedCallsSql = QStringLiteral(
    "WITH RECURSIVE"
    " called(oid, op) AS (SELECT pg_catalog.unnest(CAST($1 AS pg_catalog.oid[])), CAST(NULL AS pg_catalog.text)"
    "  UNION SELECT CAST(o.oprcode AS pg_catalog.oid), CAST(o.oprname AS pg_catalog.text) FROM pg_catalog.unnest(CAST($2 AS pg_catalog.oid[])) AS x(oid)"
    "   CROSS JOIN LATERAL (SELECT o.oprcode, o.oprname FROM pg_catalog.pg_operator o WHERE o.oid OPERATOR(pg_catalog.=) x.oid OFFSET 0) AS o),"
    // A function behind an operator, whoever made either, is named by the
    // operator as the text wrote it (the tree names both).
    " fn(oid, op) AS (SELECT called.oid, pg_catalog.max(called.op) FROM called GROUP BY called.oid),"
    " later(first) AS (SELECT CAST($3 AS pg_catalog.oid))"
    " SELECT 1, CASE WHEN p.oid OPERATOR(pg_catalog.>=) l.first THEN 'function' WHEN p.prosecdef THEN 'definer'"
    "   WHEN p.pronamespace OPERATOR(pg_catalog.=) CAST('pg_catalog' AS pg_catalog.regnamespace) AND p.proname OPERATOR(pg_catalog.=) ANY(CAST($5 AS pg_catalog.text[])) THEN 'query'"
    "   ELSE 'volatile' END OPERATOR(pg_catalog.||) CASE WHEN fn.op IS NULL THEN '' ELSE ' operator' END, COALESCE(fn.op, CAST(p.proname AS pg_catalog.text)), NULL"
    "  FROM fn CROSS JOIN LATERAL (SELECT * FROM pg_catalog.pg_proc p WHERE p.oid OPERATOR(pg_catalog.=) fn.oid OFFSET 0) AS p CROSS JOIN later l"
    "  WHERE p.oid OPERATOR(pg_catalog.>=) l.first OR p.prosecdef"
    "   OR (p.pronamespace OPERATOR(pg_catalog.=) CAST('pg_catalog' AS pg_catalog.regnamespace) AND p.proname OPERATOR(pg_catalog.=) ANY(CAST($5 AS pg_catalog.text[])))"
    "   OR (p.provolatile OPERATOR(pg_catalog.=) 'v' AND NOT (p.pronamespace OPERATOR(pg_catalog.=) CAST('pg_catalog' AS pg_catalog.regnamespace) AND p.proname OPERATOR(pg_catalog.=) ANY(CAST($4 AS pg_catalog.text[]))))"
    " UNION ALL SELECT 1, 'missing', CAST(fn.oid AS pg_catalog.text), NULL FROM fn WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_proc p WHERE p.oid OPERATOR(pg_catalog.=) fn.oid)"
    // A text search configuration or dictionary named by a value runs the
    // parser's and dictionaries' functions: only where all are the server's.
    " UNION ALL SELECT 1, 'textsearch' OPERATOR(pg_catalog.||) CASE WHEN fn.op IS NULL THEN '' ELSE ' operator' END, COALESCE(fn.op, CAST(p.proname AS pg_catalog.text)), NULL"
    "  FROM fn CROSS JOIN LATERAL (SELECT * FROM pg_catalog.pg_proc p WHERE p.oid OPERATOR(pg_catalog.=) fn.oid OFFSET 0) AS p CROSS JOIN later l"
    "  WHERE (CAST(p.proargtypes AS pg_catalog.oid[]) OPERATOR(pg_catalog.&&) CAST('{3734,3769}' AS pg_catalog.oid[]) OR p.proname OPERATOR(pg_catalog.=) ANY (CAST('{ts_parse,ts_token_type,ts_debug}' AS pg_catalog.name[]))"
    "   OR (p.pronamespace OPERATOR(pg_catalog.=) CAST('pg_catalog' AS pg_catalog.regnamespace) AND p.proname OPERATOR(pg_catalog.=) ANY(CAST($6 AS pg_catalog.text[]))))"
    "   AND (EXISTS (SELECT 1 FROM pg_catalog.pg_ts_parser x WHERE x.oid OPERATOR(pg_catalog.>=) l.first) OR EXISTS (SELECT 1 FROM pg_catalog.pg_ts_template x WHERE x.oid OPERATOR(pg_catalog.>=) l.first))"
    " UNION ALL SELECT 2, 'operator', (SELECT CAST(o.oprname AS pg_catalog.text) FROM pg_catalog.pg_operator o WHERE o.oid OPERATOR(pg_catalog.=) x.oid), NULL"
    "  FROM pg_catalog.unnest(CAST($2 AS pg_catalog.oid[])) AS x(oid), later l"
    "  WHERE x.oid OPERATOR(pg_catalog.>=) l.first"
    " UNION ALL SELECT 2, 'missing', CAST(x AS pg_catalog.text), NULL FROM pg_catalog.unnest(CAST($2 AS pg_catalog.oid[])) AS x"
    "  WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_operator o WHERE o.oid OPERATOR(pg_catalog.=) x)"
    // A btree or hash operator family that runs code made later and holds
    // an operator the tree reaches: the executor may look it up through the
    // operator (to order, merge, hash) and call its functions. One whose
    // members all run the server's own code, whoever made it, reaches
    // nothing else.
    " UNION ALL SELECT 2, 'family', CAST(f.opfname AS pg_catalog.text), NULL FROM pg_catalog.unnest(CAST($2 AS pg_catalog.oid[])) AS x(oid)"
    "  CROSS JOIN LATERAL (SELECT a.amopfamily FROM pg_catalog.pg_amop a WHERE a.amopopr OPERATOR(pg_catalog.=) x.oid OFFSET 0) AS a"
    "  JOIN pg_catalog.pg_opfamily f ON f.oid OPERATOR(pg_catalog.=) a.amopfamily"
    "  WHERE f.opfmethod OPERATOR(pg_catalog.=) ANY (CAST('{403,405}' AS pg_catalog.oid[])) AND f.oid OPERATOR(pg_catalog.=) ANY (CAST($7 AS pg_catalog.oid[]))"
    " ORDER BY 1, 2, 3");

// Whether the function `function` is declared for exactly the types `left`
// and `right` of a member of an operator family (a support function or an
// operator's): two arguments of those types, or one of a member of one
// type. A superuser may register one of the server's functions for other
// types, which the server then calls with values it was never written for.
QString declaredFor(const char *function, const char *left, const char *right)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM pg_catalog.pg_proc dp WHERE dp.oid OPERATOR(pg_catalog.=) %1"
                          " AND ((dp.pronargs OPERATOR(pg_catalog.=) CAST(2 AS pg_catalog.int2) AND dp.proargtypes[0] OPERATOR(pg_catalog.=) %2"
                          "   AND dp.proargtypes[1] OPERATOR(pg_catalog.=) %3)"
                          "  OR (dp.pronargs OPERATOR(pg_catalog.=) CAST(1 AS pg_catalog.int2) AND %2 OPERATOR(pg_catalog.=) %3"
                          "   AND dp.proargtypes[0] OPERATOR(pg_catalog.=) %2)))")
        .arg(QLatin1String(function), QLatin1String(left), QLatin1String(right));
}

// The operator families, of any access method, whose members run code made
// later, or the server's code for types it was not declared for ($1 the
// first id of objects made later): a support function made later, or one of
// the server's registered for other types than its own; an operator
// registered for other types than its function's, or whose function, or
// whose estimator of what it selects or joins, is made later, or whose
// commutator or negator (in turn) is such an operator (the planner may use
// them in its place); an ordering operator whose sort family holds such a
// support function. A member of the server's own runs its own code as the
// server declared it: only members made later are looked at. One row: the
// families, as an array text. Asked when the catalogs' newest ids moved.
const QString CodeFamiliesSql = QStringLiteral(
    "WITH RECURSIVE later(first) AS (SELECT CAST($1 AS pg_catalog.oid)),"
    " op(family, oid) AS (SELECT a.amopfamily, a.amopopr FROM pg_catalog.pg_amop a CROSS JOIN later l WHERE a.oid OPERATOR(pg_catalog.>=) l.first"
    "  UNION SELECT op.family, v.x FROM op CROSS JOIN later l"
    "   CROSS JOIN LATERAL (SELECT o.oprcom, o.oprnegate FROM pg_catalog.pg_operator o WHERE o.oid OPERATOR(pg_catalog.=) op.oid OFFSET 0) AS o"
    "   CROSS JOIN LATERAL (VALUES (CAST(o.oprcom AS pg_catalog.oid)), (CAST(o.oprnegate AS pg_catalog.oid))) AS v(x) WHERE v.x OPERATOR(pg_catalog.>=) l.first),"
    " sorting(family) AS (SELECT p.amprocfamily FROM pg_catalog.pg_amproc p CROSS JOIN later l WHERE CAST(p.amproc AS pg_catalog.oid) OPERATOR(pg_catalog.>=) l.first"
    "  OR (p.oid OPERATOR(pg_catalog.>=) l.first AND NOT ")
    + declaredFor("p.amproc", "p.amproclefttype", "p.amprocrighttype") + QStringLiteral("))"
    " SELECT CAST(COALESCE(pg_catalog.array_agg(DISTINCT f.family ORDER BY f.family), CAST('{}' AS pg_catalog.oid[])) AS pg_catalog.text) FROM ("
    "  SELECT op.family FROM op CROSS JOIN later l"
    "   CROSS JOIN LATERAL (SELECT o.oprcode, o.oprrest, o.oprjoin FROM pg_catalog.pg_operator o WHERE o.oid OPERATOR(pg_catalog.=) op.oid OFFSET 0) AS o"
    "   WHERE CAST(o.oprcode AS pg_catalog.oid) OPERATOR(pg_catalog.>=) l.first OR CAST(o.oprrest AS pg_catalog.oid) OPERATOR(pg_catalog.>=) l.first"
    "    OR CAST(o.oprjoin AS pg_catalog.oid) OPERATOR(pg_catalog.>=) l.first"
    "  UNION ALL SELECT sorting.family FROM sorting"
    "  UNION ALL SELECT a.amopfamily FROM pg_catalog.pg_amop a CROSS JOIN later l WHERE a.oid OPERATOR(pg_catalog.>=) l.first"
    "   AND a.amopsortfamily OPERATOR(pg_catalog.=) ANY (SELECT sorting.family FROM sorting)"
    "  UNION ALL SELECT a.amopfamily FROM pg_catalog.pg_amop a CROSS JOIN later l WHERE a.oid OPERATOR(pg_catalog.>=) l.first"
    "   AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_operator o WHERE o.oid OPERATOR(pg_catalog.=) a.amopopr AND ")
    + declaredFor("o.oprcode", "a.amoplefttype", "a.amoprighttype") + QStringLiteral(")) AS f(family)");

// The casts made later that the conversions of a tree may be made by ($1 …
// $4 the conversions' kinds, functions, source and target types, $6
// whether the source is an array subquery's array of the source type, as
// Coercion has them; $5 the first id of objects made later): the cast
// between the two types, which the server looks up before any other way of
// converting; where the tree does not say the source, a cast to the type
// through the conversion's function or of the conversion's kind (through
// the types' texts, or a relabelling; any, for a conversion the server
// looks up as it runs). The array an array subquery makes is of the type
// the server gives it: its column's array type, or the column's own type
// where that is an array (unknown where neither). Rows as ReachedCallsSql's
// refusals.
const QString CastsSql = QStringLiteral(
    "SELECT 0, 'cast', pg_catalog.format_type(c.castsource, NULL) OPERATOR(pg_catalog.||) ' → ' OPERATOR(pg_catalog.||) pg_catalog.format_type(c.casttarget, NULL), NULL"
    " FROM (SELECT m.kind, m.function, m.target, CASE WHEN NOT m.promoted THEN m.given ELSE COALESCE((SELECT CASE"
    "    WHEN t.typarray OPERATOR(pg_catalog.<>) CAST(0 AS pg_catalog.oid) THEN t.typarray"
    "    WHEN t.typelem OPERATOR(pg_catalog.<>) CAST(0 AS pg_catalog.oid) AND t.typlen OPERATOR(pg_catalog.=) CAST('-1' AS pg_catalog.int2) THEN t.oid END"
    "   FROM pg_catalog.pg_type t WHERE t.oid OPERATOR(pg_catalog.=) m.given), CAST(0 AS pg_catalog.oid)) END"
    "  FROM ROWS FROM (pg_catalog.unnest(CAST($1 AS pg_catalog.\"char\"[])), pg_catalog.unnest(CAST($2 AS pg_catalog.oid[])),"
    "   pg_catalog.unnest(CAST($3 AS pg_catalog.oid[])), pg_catalog.unnest(CAST($4 AS pg_catalog.oid[])), pg_catalog.unnest(CAST($6 AS pg_catalog.bool[])))"
    "   AS m(kind, function, given, target, promoted)) AS n(kind, function, target, source)"
    " CROSS JOIN LATERAL (SELECT c.castsource, c.casttarget FROM pg_catalog.pg_cast c WHERE c.casttarget OPERATOR(pg_catalog.=) n.target"
    "  AND c.oid OPERATOR(pg_catalog.>=) CAST($5 AS pg_catalog.oid)"
    "  AND ((n.source OPERATOR(pg_catalog.<>) CAST(0 AS pg_catalog.oid) AND c.castsource OPERATOR(pg_catalog.=) n.source)"
    "   OR (n.kind OPERATOR(pg_catalog.=) 'f' AND c.castfunc OPERATOR(pg_catalog.=) n.function)"
    "   OR (n.source OPERATOR(pg_catalog.=) CAST(0 AS pg_catalog.oid) AND (c.castmethod OPERATOR(pg_catalog.=) n.kind OR n.kind OPERATOR(pg_catalog.=) '*'))) OFFSET 0) AS c"
    " ORDER BY 3 LIMIT 1");

// What the rewriter, planner and executor read of the relations $1 (with
// their children and what their views and policies read: locked), as trees
// to read in turn: views' queries, row policies, index expressions and
// predicates, CHECK constraints, partition keys and bounds, expression
// statistics, generated columns; and the types of their columns. Rows (9,
// 'tree', tree, where it stands; 9, 'columns', the column types' ids).
// Apart from the calls': most statements after a job's first reach no
// function or operator not yet found fit, and this one alone is planned
// and run for them.
const QString ReachedTreesSql = QStringLiteral(
    "WITH rel(oid) AS (SELECT pg_catalog.unnest(CAST($1 AS pg_catalog.oid[])))"
    " SELECT 9, 'tree', CAST(r.ev_action AS pg_catalog.text), CAST(pg_catalog.json_build_array('view', (SELECT CAST(c.relname AS pg_catalog.text) FROM pg_catalog.pg_class c WHERE c.oid OPERATOR(pg_catalog.=) rel.oid), CAST(rel.oid AS pg_catalog.text)) AS pg_catalog.text)"
    "  FROM rel CROSS JOIN LATERAL (SELECT r.ev_action FROM pg_catalog.pg_rewrite r WHERE r.ev_class OPERATOR(pg_catalog.=) rel.oid AND r.ev_type OPERATOR(pg_catalog.=) '1' OFFSET 0) AS r"
    " UNION ALL SELECT 9, 'tree', CAST(p.polqual AS pg_catalog.text), CAST(pg_catalog.json_build_array('policy', (SELECT CAST(c.relname AS pg_catalog.text) FROM pg_catalog.pg_class c WHERE c.oid OPERATOR(pg_catalog.=) rel.oid), CAST(p.polname AS pg_catalog.text)) AS pg_catalog.text)"
    "  FROM rel CROSS JOIN LATERAL (SELECT p.polqual, p.polname FROM pg_catalog.pg_policy p WHERE p.polrelid OPERATOR(pg_catalog.=) rel.oid AND p.polqual IS NOT NULL OFFSET 0) AS p"
    " UNION ALL SELECT 9, 'tree', CAST(x.e AS pg_catalog.text), CAST(pg_catalog.json_build_array('index', (SELECT CAST(c.relname AS pg_catalog.text) FROM pg_catalog.pg_class c WHERE c.oid OPERATOR(pg_catalog.=) rel.oid), (SELECT CAST(ic.relname AS pg_catalog.text) FROM pg_catalog.pg_class ic WHERE ic.oid OPERATOR(pg_catalog.=) i.indexrelid)) AS pg_catalog.text)"
    "  FROM rel CROSS JOIN LATERAL (SELECT i.indexprs, i.indpred, i.indexrelid FROM pg_catalog.pg_index i WHERE i.indrelid OPERATOR(pg_catalog.=) rel.oid OFFSET 0) AS i"
    "  CROSS JOIN LATERAL (VALUES (i.indexprs), (i.indpred)) AS x(e) WHERE x.e IS NOT NULL"
    " UNION ALL SELECT 9, 'tree', CAST(c.conbin AS pg_catalog.text), CAST(pg_catalog.json_build_array('constraint', (SELECT CAST(c.relname AS pg_catalog.text) FROM pg_catalog.pg_class c WHERE c.oid OPERATOR(pg_catalog.=) rel.oid), CAST(c.conname AS pg_catalog.text)) AS pg_catalog.text)"
    "  FROM rel CROSS JOIN LATERAL (SELECT c.conbin, c.conname FROM pg_catalog.pg_constraint c WHERE c.conrelid OPERATOR(pg_catalog.=) rel.oid AND c.contype OPERATOR(pg_catalog.=) 'c'"
    "   AND c.conbin IS NOT NULL OFFSET 0) AS c"
    " UNION ALL SELECT 9, 'tree', CAST(pt.partexprs AS pg_catalog.text), NULL"
    "  FROM rel CROSS JOIN LATERAL (SELECT pt.partexprs FROM pg_catalog.pg_partitioned_table pt WHERE pt.partrelid OPERATOR(pg_catalog.=) rel.oid"
    "   AND pt.partexprs IS NOT NULL OFFSET 0) AS pt"
    " UNION ALL SELECT 9, 'tree', CAST(c.relpartbound AS pg_catalog.text), NULL"
    "  FROM rel CROSS JOIN LATERAL (SELECT c.relpartbound FROM pg_catalog.pg_class c WHERE c.oid OPERATOR(pg_catalog.=) rel.oid AND c.relpartbound IS NOT NULL OFFSET 0) AS c"
    " UNION ALL SELECT 9, 'tree', s.e, CAST(pg_catalog.json_build_array('statistics', (SELECT CAST(c.relname AS pg_catalog.text) FROM pg_catalog.pg_class c WHERE c.oid OPERATOR(pg_catalog.=) rel.oid), CAST(s.stxname AS pg_catalog.text)) AS pg_catalog.text)"
    "  FROM rel CROSS JOIN LATERAL (SELECT pg_catalog.to_jsonb(s) OPERATOR(pg_catalog.->>) 'stxexprs' AS e, s.stxname FROM pg_catalog.pg_statistic_ext s WHERE s.stxrelid OPERATOR(pg_catalog.=) rel.oid OFFSET 0) AS s"
    "  WHERE s.e IS NOT NULL"
    " UNION ALL SELECT 9, 'tree', CAST(d.adbin AS pg_catalog.text), CAST(pg_catalog.json_build_array('default', (SELECT CAST(c.relname AS pg_catalog.text) FROM pg_catalog.pg_class c WHERE c.oid OPERATOR(pg_catalog.=) rel.oid), CAST(d.attname AS pg_catalog.text)) AS pg_catalog.text)"
    "  FROM rel CROSS JOIN LATERAL (SELECT d.adbin, a.attname FROM pg_catalog.pg_attrdef d JOIN pg_catalog.pg_attribute a ON a.attrelid OPERATOR(pg_catalog.=) d.adrelid AND a.attnum OPERATOR(pg_catalog.=) d.adnum"
    "   WHERE d.adrelid OPERATOR(pg_catalog.=) rel.oid AND a.attgenerated OPERATOR(pg_catalog.<>) '' OFFSET 0) AS d"
    // The types of the relations' columns, as the tree's own.
    " UNION ALL SELECT 9, 'columns', CAST(pg_catalog.array_agg(a.atttypid) AS pg_catalog.text), NULL"
    "  FROM rel CROSS JOIN LATERAL (SELECT a.atttypid FROM pg_catalog.pg_attribute a"
    "   WHERE a.attrelid OPERATOR(pg_catalog.=) rel.oid AND a.attnum OPERATOR(pg_catalog.>) 0 AND NOT a.attisdropped OFFSET 0) AS a"
    " ORDER BY 1, 2, 3");

// The relations `$1` reach, locked before their stored trees are read: them,
// the children that inherit from them or are their partitions, and what the
// queries of their views and their row policies read, in turn (all levels in
// one statement, from the catalog's record of what depends on what: the
// trees read afterwards tell whether it was whole). Rows: the id, the name
// with its schema, quoted as the server quotes names, and whether it is
// to be locked here (a table or view made later the session may read; the
// server's own are never changed, and a view locks what it reads itself).
const QString ClosureSql = QStringLiteral(
    "WITH RECURSIVE rel(oid) AS (SELECT pg_catalog.unnest(CAST($1 AS pg_catalog.oid[]))"
    "  UNION SELECT n.oid FROM rel CROSS JOIN LATERAL ("
    "   SELECT i.inhrelid FROM pg_catalog.pg_inherits i WHERE i.inhparent OPERATOR(pg_catalog.=) rel.oid"
    "   UNION ALL SELECT d.refobjid FROM pg_catalog.pg_rewrite r JOIN pg_catalog.pg_depend d ON d.classid OPERATOR(pg_catalog.=) CAST('pg_catalog.pg_rewrite' AS pg_catalog.regclass) AND d.objid OPERATOR(pg_catalog.=) r.oid"
    "    WHERE r.ev_class OPERATOR(pg_catalog.=) rel.oid AND d.refclassid OPERATOR(pg_catalog.=) CAST('pg_catalog.pg_class' AS pg_catalog.regclass) AND d.refobjid OPERATOR(pg_catalog.<>) rel.oid"
    "   UNION ALL SELECT d.refobjid FROM pg_catalog.pg_policy p JOIN pg_catalog.pg_depend d ON d.classid OPERATOR(pg_catalog.=) CAST('pg_catalog.pg_policy' AS pg_catalog.regclass) AND d.objid OPERATOR(pg_catalog.=) p.oid"
    "    WHERE p.polrelid OPERATOR(pg_catalog.=) rel.oid AND d.refclassid OPERATOR(pg_catalog.=) CAST('pg_catalog.pg_class' AS pg_catalog.regclass) AND d.refobjid OPERATOR(pg_catalog.<>) rel.oid"
    "  ) AS n(oid))"
    " SELECT CAST(c.oid AS pg_catalog.text),"
    "  pg_catalog.quote_ident(CAST(n.nspname AS pg_catalog.text)) OPERATOR(pg_catalog.||) '.'"
    "   OPERATOR(pg_catalog.||) pg_catalog.quote_ident(CAST(c.relname AS pg_catalog.text)),"
    "  c.relkind OPERATOR(pg_catalog.=) ANY (CAST('{r,p,v}' AS pg_catalog.\"char\"[])) AND c.oid OPERATOR(pg_catalog.>=) CAST($2 AS pg_catalog.oid) AND pg_catalog.has_table_privilege(c.oid, 'SELECT')"
    " FROM rel CROSS JOIN LATERAL (SELECT c.oid, c.relkind, c.relname, c.relnamespace FROM pg_catalog.pg_class c WHERE c.oid OPERATOR(pg_catalog.=) rel.oid OFFSET 0) AS c"
    " JOIN pg_catalog.pg_namespace n ON n.oid OPERATOR(pg_catalog.=) c.relnamespace");

} // namespace

// What decides whether a session may check typed texts at all: an enabled
// event trigger (event triggers are all made later) that fires on a command
// the runner itself issues, the session's user, whether its transactions
// are read-only, whether the server is a standby, and whether the user may
// make temporary objects. Five columns of a select list.
//
// The runner's only commands that fire event triggers make its session's
// temporary sequence (as a connection opens, or after its first job), the
// check's view and the function whose body the server reads for it (an
// installed extension's SQL function's): a trigger before or after a
// command, on every command or on one of those. It drops and rewrites
// nothing (what it makes goes with the rollback, its sequence with the
// session): a trigger on dropping (sql_drop) or rewriting (table_rewrite)
// never fires on what it does.
const QString SessionLookColumns = QStringLiteral(
    " (SELECT CAST(e.evtname AS pg_catalog.text) FROM pg_catalog.pg_event_trigger e WHERE e.evtenabled OPERATOR(pg_catalog.<>) 'D'"
    "   AND e.evtevent OPERATOR(pg_catalog.=) ANY (CAST('{ddl_command_start,ddl_command_end}' AS pg_catalog.name[]))"
    "   AND (e.evttags IS NULL OR e.evttags OPERATOR(pg_catalog.&&) CAST('{CREATE VIEW,CREATE SEQUENCE,CREATE FUNCTION}' AS pg_catalog.text[]))"
    "   ORDER BY e.evtname LIMIT 1),"
    " CAST(current_user AS pg_catalog.text), pg_catalog.current_setting('transaction_read_only'), pg_catalog.pg_is_in_recovery(),"
    " pg_catalog.has_database_privilege(pg_catalog.current_database(), 'TEMPORARY')");

namespace {

// One small look a job ($1 the first id of objects made later): the newest
// ids (and the numbers of types and event triggers made later) of the
// catalogs whose rows decide what blocks typed queries and which kinds of
// objects made later the database holds; then the session's look.
const QString NewestSql = QStringLiteral(
    "SELECT pg_catalog.concat_ws(',', (SELECT pg_catalog.max(oid) FROM pg_catalog.pg_type), (SELECT pg_catalog.count(*) FROM pg_catalog.pg_type WHERE oid OPERATOR(pg_catalog.>=) CAST($1 AS pg_catalog.oid)),"
    "  (SELECT pg_catalog.max(oid) FROM pg_catalog.pg_constraint), (SELECT pg_catalog.max(oid) FROM pg_catalog.pg_proc), (SELECT pg_catalog.max(oid) FROM pg_catalog.pg_operator),"
    "  (SELECT pg_catalog.max(oid) FROM pg_catalog.pg_opclass), (SELECT pg_catalog.max(oid) FROM pg_catalog.pg_opfamily), (SELECT pg_catalog.max(oid) FROM pg_catalog.pg_amop),"
    "  (SELECT pg_catalog.max(oid) FROM pg_catalog.pg_amproc), (SELECT pg_catalog.max(oid) FROM pg_catalog.pg_cast), (SELECT pg_catalog.max(oid) FROM pg_catalog.pg_am),"
    "  (SELECT pg_catalog.max(oid) FROM pg_catalog.pg_foreign_data_wrapper), (SELECT pg_catalog.max(oid) FROM pg_catalog.pg_ts_parser), (SELECT pg_catalog.max(oid) FROM pg_catalog.pg_ts_template),"
    "  (SELECT pg_catalog.max(oid) FROM pg_catalog.pg_extension), (SELECT pg_catalog.count(*) FROM pg_catalog.pg_event_trigger)),")
    + SessionLookColumns;

// Whether the function `function` is an installed extension's compiled
// code (C or the server's internal functions), and `more` of it.
QString extensionCode(const char *function, const char *more = "")
{
    return QStringLiteral("EXISTS (SELECT 1 FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_depend d ON d.classid OPERATOR(pg_catalog.=) CAST('pg_catalog.pg_proc' AS pg_catalog.regclass)"
                          " AND d.objid OPERATOR(pg_catalog.=) p.oid AND d.refclassid OPERATOR(pg_catalog.=) CAST('pg_catalog.pg_extension' AS pg_catalog.regclass)"
                          " AND d.deptype OPERATOR(pg_catalog.=) 'e' WHERE p.oid OPERATOR(pg_catalog.=) %1 AND p.prolang OPERATOR(pg_catalog.=) ANY (CAST('{12,13}' AS pg_catalog.oid[]))%2)")
        .arg(QLatin1String(function), QLatin1String(more));
}

// The types made later whose reading runs code ($1 the first id of objects
// made later), asked when the newest ids moved: rows (order, what, name,
// tree or function, id or class, held type). A type or range read by a
// function made later (input, receive, type modifier, canonical form; but an
// installed extension's own compiled functions, which read its types and
// nothing of the database's: a statement that uses such a type is refused by
// the walk), a range whose bounds are compared by a function made later, and
// every domain made later with the trees of its CHECK constraints, read as
// the walk reads them. Arrays, row types, ranges and domains over such a
// type read it through it: the type itself blocks.
//
// A range compares the bounds of every literal of it, of its multirange and
// of what holds them, with its subtype's operator class; the server's
// classes of arrays, rows and ranges compare their elements, fields and
// bounds with the default btree class of each (a domain's being its base
// type's, a type read as another without a function taking that one's): so
// for every range, `held` is the range and every type its subtype is or
// holds, at any depth.
const QString BlockersSql = QStringLiteral(
    "WITH RECURSIVE held(range, oid) AS (SELECT g.rngtypid, g.rngtypid FROM pg_catalog.pg_range g"
    "  UNION SELECT h.range, v.x FROM held h CROSS JOIN LATERAL (SELECT t.typelem, t.typbasetype, t.typrelid FROM pg_catalog.pg_type t WHERE t.oid OPERATOR(pg_catalog.=) h.oid OFFSET 0) AS t"
    "   CROSS JOIN LATERAL (SELECT t.typelem UNION ALL SELECT t.typbasetype"
    "   UNION ALL SELECT g.rngsubtype FROM pg_catalog.pg_range g WHERE g.rngtypid OPERATOR(pg_catalog.=) h.oid"
    "   UNION ALL SELECT g.rngtypid FROM pg_catalog.pg_range g WHERE CAST(pg_catalog.to_jsonb(g) OPERATOR(pg_catalog.->>) 'rngmultitypid' AS pg_catalog.oid) OPERATOR(pg_catalog.=) h.oid"
    "   UNION ALL SELECT c.atttypid FROM pg_catalog.pg_attribute c WHERE c.attrelid OPERATOR(pg_catalog.=) t.typrelid AND c.attnum OPERATOR(pg_catalog.>) 0 AND NOT c.attisdropped"
    "   UNION ALL SELECT c.casttarget FROM pg_catalog.pg_cast c WHERE c.castsource OPERATOR(pg_catalog.=) h.oid AND c.castmethod OPERATOR(pg_catalog.=) 'b'"
    "  ) AS v(x) WHERE v.x OPERATOR(pg_catalog.<>) 0)"
    " SELECT 1, 'reading', pg_catalog.format_type(t.oid, NULL), CAST(CAST(x.f AS pg_catalog.regprocedure) AS pg_catalog.text), NULL, NULL"
    " FROM pg_catalog.pg_type t CROSS JOIN LATERAL (VALUES (CAST(t.typinput AS pg_catalog.oid)), (CAST(t.typreceive AS pg_catalog.oid)), (CAST(t.typmodin AS pg_catalog.oid))) AS x(f)"
    " WHERE x.f OPERATOR(pg_catalog.>=) CAST($1 AS pg_catalog.oid) AND NOT ")
    + extensionCode("x.f") + QStringLiteral(
    " UNION ALL SELECT 1, 'reading', pg_catalog.format_type(g.rngtypid, NULL), CAST(CAST(CAST(g.rngcanonical AS pg_catalog.oid) AS pg_catalog.regprocedure) AS pg_catalog.text), NULL, NULL"
    " FROM pg_catalog.pg_range g WHERE CAST(g.rngcanonical AS pg_catalog.oid) OPERATOR(pg_catalog.>=) CAST($1 AS pg_catalog.oid) AND NOT ")
    + extensionCode("CAST(g.rngcanonical AS pg_catalog.oid)") + QStringLiteral(
    // The subtype's operator class of the range, or of a range it holds,
    // with a support function made later for the subtype, or one of the
    // server's registered for it where it was declared for other types
    // (the held range named, where it is another).
    " UNION ALL SELECT 1, CASE WHEN CAST(a.amproc AS pg_catalog.oid) OPERATOR(pg_catalog.>=) CAST($1 AS pg_catalog.oid) THEN 'subclass' ELSE 'subclass types' END,"
    "  pg_catalog.format_type(h.range, NULL), CAST(CAST(CAST(a.amproc AS pg_catalog.oid) AS pg_catalog.regprocedure) AS pg_catalog.text),"
    "  CAST(k.opcname AS pg_catalog.text), CASE WHEN h.oid OPERATOR(pg_catalog.<>) h.range THEN pg_catalog.format_type(h.oid, NULL) END"
    " FROM held h JOIN pg_catalog.pg_range g ON g.rngtypid OPERATOR(pg_catalog.=) h.oid JOIN pg_catalog.pg_opclass k ON k.oid OPERATOR(pg_catalog.=) g.rngsubopc"
    "  JOIN pg_catalog.pg_amproc a ON a.amprocfamily OPERATOR(pg_catalog.=) k.opcfamily AND a.amproclefttype OPERATOR(pg_catalog.=) g.rngsubtype"
    "   AND a.amprocrighttype OPERATOR(pg_catalog.=) g.rngsubtype"
    " WHERE (CAST(a.amproc AS pg_catalog.oid) OPERATOR(pg_catalog.>=) CAST($1 AS pg_catalog.oid) AND NOT ")
    + extensionCode("CAST(a.amproc AS pg_catalog.oid)") + QStringLiteral(")"
    "  OR (a.oid OPERATOR(pg_catalog.>=) CAST($1 AS pg_catalog.oid) AND NOT ") + declaredFor("a.amproc", "a.amproclefttype", "a.amprocrighttype")
    + QStringLiteral(")"
    // The default btree class of a type the subtype is or holds, with a
    // support function made later for it, or one of the server's declared
    // for other types.
    " UNION ALL SELECT 1, CASE WHEN CAST(a.amproc AS pg_catalog.oid) OPERATOR(pg_catalog.>=) CAST($1 AS pg_catalog.oid) THEN 'subclass' ELSE 'subclass types' END,"
    "  pg_catalog.format_type(h.range, NULL), CAST(CAST(CAST(a.amproc AS pg_catalog.oid) AS pg_catalog.regprocedure) AS pg_catalog.text),"
    "  CAST(k.opcname AS pg_catalog.text), pg_catalog.format_type(h.oid, NULL)"
    " FROM held h JOIN pg_catalog.pg_opclass k ON k.opcintype OPERATOR(pg_catalog.=) h.oid AND k.opcdefault AND k.opcmethod OPERATOR(pg_catalog.=) CAST(403 AS pg_catalog.oid)"
    "  JOIN pg_catalog.pg_amproc a ON a.amprocfamily OPERATOR(pg_catalog.=) k.opcfamily AND a.amproclefttype OPERATOR(pg_catalog.=) h.oid"
    "   AND a.amprocrighttype OPERATOR(pg_catalog.=) h.oid"
    " WHERE h.oid OPERATOR(pg_catalog.<>) h.range AND ((CAST(a.amproc AS pg_catalog.oid) OPERATOR(pg_catalog.>=) CAST($1 AS pg_catalog.oid) AND NOT ")
    + extensionCode("CAST(a.amproc AS pg_catalog.oid)") + QStringLiteral(")"
    "  OR (a.oid OPERATOR(pg_catalog.>=) CAST($1 AS pg_catalog.oid) AND NOT ") + declaredFor("a.amproc", "a.amproclefttype", "a.amprocrighttype")
    + QStringLiteral("))"
    " UNION ALL SELECT 2, 'domain', pg_catalog.format_type(t.oid, NULL), CAST(c.conbin AS pg_catalog.text), CAST(t.oid AS pg_catalog.text), NULL"
    " FROM pg_catalog.pg_type t JOIN pg_catalog.pg_constraint c ON c.contypid OPERATOR(pg_catalog.=) t.oid"
    " WHERE t.typtype OPERATOR(pg_catalog.=) 'd' AND t.oid OPERATOR(pg_catalog.>=) CAST($1 AS pg_catalog.oid) AND c.contype OPERATOR(pg_catalog.=) 'c' AND c.conbin IS NOT NULL"
    " ORDER BY 1, 3, 6 NULLS FIRST");

// The step of a recursive `ty(oid)` that adds the types a type in it holds:
// its element, its base type, a range's subtype, a multirange's range, the
// columns of a row (ending in its WHERE, for a caller's further condition).
const QString HeldTypesSql = QStringLiteral(
    "  UNION SELECT v.x FROM ty CROSS JOIN LATERAL (SELECT t.typelem, t.typbasetype, t.typrelid FROM pg_catalog.pg_type t WHERE t.oid OPERATOR(pg_catalog.=) ty.oid OFFSET 0) AS t"
    "   CROSS JOIN LATERAL (SELECT t.typelem UNION ALL SELECT t.typbasetype"
    "   UNION ALL SELECT g.rngsubtype FROM pg_catalog.pg_range g WHERE g.rngtypid OPERATOR(pg_catalog.=) ty.oid"
    "   UNION ALL SELECT g.rngtypid FROM pg_catalog.pg_range g WHERE CAST(pg_catalog.to_jsonb(g) OPERATOR(pg_catalog.->>) 'rngmultitypid' AS pg_catalog.oid) OPERATOR(pg_catalog.=) ty.oid"
    "   UNION ALL SELECT c.atttypid FROM pg_catalog.pg_attribute c WHERE c.attrelid OPERATOR(pg_catalog.=) t.typrelid AND c.attnum OPERATOR(pg_catalog.>) 0 AND NOT c.attisdropped"
    "  ) AS v(x) WHERE v.x OPERATOR(pg_catalog.<>) 0");

// What of a domain's CHECK made later may run as a literal of the domain is
// read: $1 functions and $2 operators made later its tree calls, $3 types
// made later it handles, $4 the first id of objects made later. Rows (what,
// name, id) of what is neither the server's own nor an installed extension's
// compiled code (not volatile, not run with its owner's rights): the
// functions, those of the operators, and of the types (with their
// elements, base types, range subtypes and row columns made later) the
// reading, writing and type-modifier functions and the members of their
// default comparing and hashing operator classes, and the families of
// those classes where a support function of the server's is registered in
// them for other types than it was declared for ('family'). An extension's
// compiled code that parses XML or runs XSLT (xml2's) is refused as the
// server's XML functions are ('query'); an extension's SQL function (not
// volatile, not run with its owner's rights) is to be judged by what its
// body calls ('body', after every refusal).
const QString DomainReachSql = QStringLiteral(
    "WITH RECURSIVE later(first) AS (SELECT CAST($4 AS pg_catalog.oid)),"
    " ty(oid) AS (SELECT pg_catalog.unnest(CAST($3 AS pg_catalog.oid[]))")
    + HeldTypesSql + QStringLiteral(" AND v.x OPERATOR(pg_catalog.>=) CAST($4 AS pg_catalog.oid)),"
    " fn(oid, name, what) AS (SELECT p.oid, CAST(p.proname AS pg_catalog.text), 'function' FROM pg_catalog.unnest(CAST($1 AS pg_catalog.oid[])) AS x(f)"
    "   JOIN pg_catalog.pg_proc p ON p.oid OPERATOR(pg_catalog.=) x.f"
    "  UNION ALL SELECT CAST(o.oprcode AS pg_catalog.oid), CAST(CAST(o.oid AS pg_catalog.regoperator) AS pg_catalog.text), 'operator'"
    "   FROM pg_catalog.unnest(CAST($2 AS pg_catalog.oid[])) AS x(o) JOIN pg_catalog.pg_operator o ON o.oid OPERATOR(pg_catalog.=) x.o"
    "  UNION ALL SELECT x.f, pg_catalog.format_type(t.oid, NULL), 'type' FROM ty JOIN pg_catalog.pg_type t ON t.oid OPERATOR(pg_catalog.=) ty.oid"
    "   CROSS JOIN LATERAL (VALUES (CAST(t.typinput AS pg_catalog.oid)), (CAST(t.typoutput AS pg_catalog.oid)), (CAST(t.typreceive AS pg_catalog.oid)),"
    "    (CAST(t.typsend AS pg_catalog.oid)), (CAST(t.typmodin AS pg_catalog.oid)), (CAST(t.typmodout AS pg_catalog.oid))) AS x(f)"
    "  UNION ALL SELECT CAST(a.amproc AS pg_catalog.oid), pg_catalog.format_type(ty.oid, NULL), 'type' FROM ty"
    "   JOIN pg_catalog.pg_opclass k ON k.opcintype OPERATOR(pg_catalog.=) ty.oid AND k.opcdefault AND k.opcmethod OPERATOR(pg_catalog.=) ANY (CAST('{403,405}' AS pg_catalog.oid[]))"
    "   JOIN pg_catalog.pg_amproc a ON a.amprocfamily OPERATOR(pg_catalog.=) k.opcfamily"
    "  UNION ALL SELECT CAST(o.oprcode AS pg_catalog.oid), pg_catalog.format_type(ty.oid, NULL), 'type' FROM ty"
    "   JOIN pg_catalog.pg_opclass k ON k.opcintype OPERATOR(pg_catalog.=) ty.oid AND k.opcdefault AND k.opcmethod OPERATOR(pg_catalog.=) ANY (CAST('{403,405}' AS pg_catalog.oid[]))"
    "   JOIN pg_catalog.pg_amop a ON a.amopfamily OPERATOR(pg_catalog.=) k.opcfamily JOIN pg_catalog.pg_operator o ON o.oid OPERATOR(pg_catalog.=) a.amopopr)"
    " SELECT x.what, x.name, x.oid FROM (SELECT CASE WHEN p.xml THEN 'query' WHEN p.body THEN 'body' ELSE fn.what END AS what,"
    "   CASE WHEN p.xml OR p.body THEN CAST(p.proname AS pg_catalog.text) ELSE fn.name END AS name, CAST(fn.oid AS pg_catalog.text) AS oid"
    "  FROM fn CROSS JOIN later l LEFT JOIN LATERAL (SELECT p.proname,"
    "    e.oid IS NOT NULL AND p.prolang OPERATOR(pg_catalog.=) ANY (CAST('{12,13}' AS pg_catalog.oid[])) AND p.provolatile OPERATOR(pg_catalog.<>) 'v' AND NOT p.prosecdef AS compiled,"
    "    e.oid IS NOT NULL AND p.prolang OPERATOR(pg_catalog.=) ANY (CAST('{12,13}' AS pg_catalog.oid[]))"
    "     AND (e.extname OPERATOR(pg_catalog.=) 'xml2' OR p.probin OPERATOR(pg_catalog.=) '$libdir/pgxml') AS xml,"
    "    e.oid IS NOT NULL AND p.prolang OPERATOR(pg_catalog.=) CAST(14 AS pg_catalog.oid) AND p.provolatile OPERATOR(pg_catalog.<>) 'v' AND NOT p.prosecdef AS body"
    "   FROM pg_catalog.pg_proc p LEFT JOIN pg_catalog.pg_depend d ON d.classid OPERATOR(pg_catalog.=) CAST('pg_catalog.pg_proc' AS pg_catalog.regclass)"
    "    AND d.objid OPERATOR(pg_catalog.=) p.oid AND d.refclassid OPERATOR(pg_catalog.=) CAST('pg_catalog.pg_extension' AS pg_catalog.regclass) AND d.deptype OPERATOR(pg_catalog.=) 'e'"
    "   LEFT JOIN pg_catalog.pg_extension e ON e.oid OPERATOR(pg_catalog.=) d.refobjid"
    "   WHERE p.oid OPERATOR(pg_catalog.=) fn.oid) AS p ON true"
    "  WHERE fn.oid OPERATOR(pg_catalog.>=) l.first AND (p.compiled IS NOT TRUE OR p.xml)"
    "  UNION ALL SELECT 'family', CAST(f.opfname AS pg_catalog.text), CAST(NULL AS pg_catalog.text) FROM ty"
    "   JOIN pg_catalog.pg_opclass k ON k.opcintype OPERATOR(pg_catalog.=) ty.oid AND k.opcdefault AND k.opcmethod OPERATOR(pg_catalog.=) ANY (CAST('{403,405}' AS pg_catalog.oid[]))"
    "   JOIN pg_catalog.pg_opfamily f ON f.oid OPERATOR(pg_catalog.=) k.opcfamily"
    "   JOIN pg_catalog.pg_amproc a ON a.amprocfamily OPERATOR(pg_catalog.=) k.opcfamily CROSS JOIN later l"
    "   WHERE a.oid OPERATOR(pg_catalog.>=) l.first AND CAST(a.amproc AS pg_catalog.oid) OPERATOR(pg_catalog.<) l.first AND NOT ")
    + declaredFor("a.amproc", "a.amproclefttype", "a.amprocrighttype") + QStringLiteral(") AS x"
    " ORDER BY x.what OPERATOR(pg_catalog.=) 'body', 1, 2");

// One part of a statement whose rows are refusals, asked only where the
// database holds objects of `kind` made later (always where `kind` is null):
// a statement of the parts that can refuse alone is planned and run. A part
// reads its values as the head types them.
struct LaterBranch {
    bool LaterKinds::*kind;
    QString sql;
};

// The statement of `head` and those of `branches` that the kinds made later
// call for, its rows ordered as refusals are; its prepared name `base` and
// the parts it holds. Empty when none does.
template <size_t N>
QString laterSql(const QString &head, const LaterBranch (&branches)[N], const LaterKinds &later, const char *base, QByteArray &name)
{
    name = base;
    QStringList parts;
    for (const LaterBranch &b : branches) {
        const bool asked = !b.kind || later.*b.kind;
        name += asked ? '1' : '0';
        if (asked)
            parts << b.sql;
    }
    return parts.isEmpty() ? QString() : head + QLatin1Char(' ') + parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1, 2, 3");
}

// What the types reach where the database holds objects of those kinds made
// later: $1 types (with their element, base, range and multirange types and
// the columns of row types), $2 operator families and $3 operator classes
// the tree names, $4 the first id of objects made later, $5 and $6 whether
// types and operator classes or families were made later, $7 the operator
// families that run code made later (CodeFamiliesSql). The head gives every
// value its type, so that a statement of any of the parts is one the server
// can prepare (a value only a part left out names has none otherwise). What
// a part says of a type it says of that type alone, and every one of those
// objects is made with an id of its own, so that a type found fit stays so
// while the catalogs' newest ids stay, whatever other types a statement
// handles beside it. Rows as ReachedCallsSql's refusals.
const QString LaterTypesHead = QStringLiteral(
    "WITH RECURSIVE"
    " later(first, types, classes, named, code) AS (SELECT CAST($4 AS pg_catalog.oid), CAST($5 AS pg_catalog.bool), CAST($6 AS pg_catalog.bool),"
    "  CAST($3 AS pg_catalog.oid[]), CAST($7 AS pg_catalog.oid[])),"
    " ty(oid) AS (SELECT t.oid FROM pg_catalog.unnest(CAST($1 AS pg_catalog.oid[])) AS t(oid)")
    + HeldTypesSql + QStringLiteral("),"
    // The operator families the server compares, sorts and hashes the types
    // with by default, and those the tree names.
    " defam(oid) AS (SELECT k.opcfamily FROM pg_catalog.pg_opclass k, later l WHERE l.classes AND k.opcdefault AND k.opcmethod OPERATOR(pg_catalog.=) ANY (CAST('{403,405}' AS pg_catalog.oid[]))"
    "  AND k.opcintype OPERATOR(pg_catalog.=) ANY (SELECT oid FROM ty) UNION SELECT pg_catalog.unnest(CAST($2 AS pg_catalog.oid[])))");
const LaterBranch LaterTypesBranches[] = {
    // Types made later but the row types of relations (and their arrays),
    // whose columns are in the closure.
    {&LaterKinds::types, QStringLiteral(
    "SELECT 3, 'type', pg_catalog.format_type(t.oid, NULL), NULL"
    "  FROM ty CROSS JOIN LATERAL (SELECT * FROM pg_catalog.pg_type t WHERE t.oid OPERATOR(pg_catalog.=) ty.oid OFFSET 0) AS t CROSS JOIN later l"
    "  WHERE l.types AND t.oid OPERATOR(pg_catalog.>=) l.first"
    "   AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class c WHERE c.oid OPERATOR(pg_catalog.=) t.typrelid AND c.relkind OPERATOR(pg_catalog.=) ANY (CAST('{r,v,m,p,f,S}' AS pg_catalog.\"char\"[])))"
    "   AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_type e JOIN pg_catalog.pg_class c ON c.oid OPERATOR(pg_catalog.=) e.typrelid"
    "    WHERE e.oid OPERATOR(pg_catalog.=) t.typelem AND e.typarray OPERATOR(pg_catalog.=) t.oid AND c.relkind OPERATOR(pg_catalog.=) ANY (CAST('{r,v,m,p,f,S}' AS pg_catalog.\"char\"[])))")},
    {nullptr, QStringLiteral(
    "SELECT 3, 'missing', CAST(ty.oid AS pg_catalog.text), NULL FROM ty WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_type t WHERE t.oid OPERATOR(pg_catalog.=) ty.oid)")},
    // An operator class made later that the server compares or hashes a
    // type with by default, or that the tree names, whose family runs code
    // made later; a family the server compares, sorts or hashes a type with
    // by default, or that the tree names, that runs such code (members made
    // later added to one of the server's own families among them). A class
    // or family of the server's own code alone reaches nothing else, whoever
    // made it.
    {&LaterKinds::classes, QStringLiteral(
    "SELECT 5, 'class', CAST(k.opcname AS pg_catalog.text), NULL FROM pg_catalog.pg_opclass k CROSS JOIN later l"
    "  WHERE l.classes AND k.opcfamily OPERATOR(pg_catalog.=) ANY (l.code) AND ((k.oid OPERATOR(pg_catalog.>=) l.first AND k.opcdefault"
    "   AND k.opcmethod OPERATOR(pg_catalog.=) ANY (CAST('{403,405}' AS pg_catalog.oid[])) AND k.opcintype OPERATOR(pg_catalog.=) ANY (SELECT oid FROM ty))"
    "   OR k.oid OPERATOR(pg_catalog.=) ANY (l.named))")},
    {&LaterKinds::classes, QStringLiteral(
    "SELECT 5, 'class', CAST(f.opfname AS pg_catalog.text), NULL FROM defam JOIN pg_catalog.pg_opfamily f ON f.oid OPERATOR(pg_catalog.=) defam.oid"
    "  CROSS JOIN later l WHERE l.classes AND f.oid OPERATOR(pg_catalog.=) ANY (l.code)")},
};

// What the relations $1 (with their children) hold made later: their access
// methods, their indexes' operator classes (whose families run code made
// later) and methods, foreign tables' wrappers, partition keys' classes ($2
// the first id of objects made later, $3 … $5 whether operator classes or
// families, access methods and foreign-data wrappers were made later, $6
// the operator families that run code made later). Their columns' types are
// asked as the tree's (ReachedTreesSql gives them). Rows as
// ReachedCallsSql's refusals.
const QString LaterRelationsHead = QStringLiteral(
    "WITH later(first, classes, methods, wrappers, code) AS (SELECT CAST($2 AS pg_catalog.oid), CAST($3 AS pg_catalog.bool), CAST($4 AS pg_catalog.bool),"
    "  CAST($5 AS pg_catalog.bool), CAST($6 AS pg_catalog.oid[])),"
    " rel(oid) AS (SELECT pg_catalog.unnest(CAST($1 AS pg_catalog.oid[])))");
const LaterBranch LaterRelationsBranches[] = {
    {&LaterKinds::methods, QStringLiteral(
    "SELECT 6, 'method', CAST(c.relname AS pg_catalog.text), CAST(am.amname AS pg_catalog.text)"
    "  FROM rel CROSS JOIN LATERAL (SELECT * FROM pg_catalog.pg_class c WHERE c.oid OPERATOR(pg_catalog.=) rel.oid OFFSET 0) AS c"
    "  JOIN pg_catalog.pg_am am ON am.oid OPERATOR(pg_catalog.=) c.relam CROSS JOIN later l WHERE l.methods AND c.relam OPERATOR(pg_catalog.>=) l.first")},
    {&LaterKinds::classes, QStringLiteral(
    "SELECT 6, 'index', CAST(c.relname AS pg_catalog.text), CAST(k.opcname AS pg_catalog.text)"
    "  FROM rel CROSS JOIN LATERAL (SELECT * FROM pg_catalog.pg_index i WHERE i.indrelid OPERATOR(pg_catalog.=) rel.oid OFFSET 0) AS i"
    "  JOIN pg_catalog.pg_class c ON c.oid OPERATOR(pg_catalog.=) i.indrelid CROSS JOIN LATERAL pg_catalog.unnest(CAST(i.indclass AS pg_catalog.oid[])) AS x(oid)"
    "  JOIN pg_catalog.pg_opclass k ON k.oid OPERATOR(pg_catalog.=) x.oid CROSS JOIN later l"
    "  WHERE l.classes AND (k.opcfamily OPERATOR(pg_catalog.=) ANY (l.code) OR k.opcmethod OPERATOR(pg_catalog.>=) l.first)")},
    {&LaterKinds::methods, QStringLiteral(
    "SELECT 6, 'indexmethod', CAST(c.relname AS pg_catalog.text), CAST(am.amname AS pg_catalog.text)"
    "  FROM rel CROSS JOIN LATERAL (SELECT * FROM pg_catalog.pg_index i WHERE i.indrelid OPERATOR(pg_catalog.=) rel.oid OFFSET 0) AS i"
    "  JOIN pg_catalog.pg_class c ON c.oid OPERATOR(pg_catalog.=) i.indrelid JOIN pg_catalog.pg_class ic ON ic.oid OPERATOR(pg_catalog.=) i.indexrelid JOIN pg_catalog.pg_am am ON am.oid OPERATOR(pg_catalog.=) ic.relam"
    "  CROSS JOIN later l WHERE l.methods AND ic.relam OPERATOR(pg_catalog.>=) l.first")},
    {&LaterKinds::wrappers, QStringLiteral(
    "SELECT 6, 'wrapper', CAST(c.relname AS pg_catalog.text), CAST(w.fdwname AS pg_catalog.text)"
    "  FROM rel CROSS JOIN LATERAL (SELECT * FROM pg_catalog.pg_foreign_table ft WHERE ft.ftrelid OPERATOR(pg_catalog.=) rel.oid OFFSET 0) AS ft"
    "  JOIN pg_catalog.pg_class c ON c.oid OPERATOR(pg_catalog.=) ft.ftrelid JOIN pg_catalog.pg_foreign_server s ON s.oid OPERATOR(pg_catalog.=) ft.ftserver"
    "  JOIN pg_catalog.pg_foreign_data_wrapper w ON w.oid OPERATOR(pg_catalog.=) s.srvfdw CROSS JOIN later l WHERE l.wrappers AND (w.oid OPERATOR(pg_catalog.>=) l.first OR w.fdwhandler OPERATOR(pg_catalog.>=) l.first)")},
    {&LaterKinds::classes, QStringLiteral(
    "SELECT 6, 'partition', CAST(c.relname AS pg_catalog.text), CAST(k.opcname AS pg_catalog.text)"
    "  FROM rel CROSS JOIN LATERAL (SELECT * FROM pg_catalog.pg_partitioned_table pt WHERE pt.partrelid OPERATOR(pg_catalog.=) rel.oid OFFSET 0) AS pt"
    "  JOIN pg_catalog.pg_class c ON c.oid OPERATOR(pg_catalog.=) pt.partrelid"
    "  CROSS JOIN LATERAL pg_catalog.unnest(CAST(pt.partclass AS pg_catalog.oid[])) AS x(oid) JOIN pg_catalog.pg_opclass k ON k.oid OPERATOR(pg_catalog.=) x.oid"
    "  CROSS JOIN later l WHERE l.classes AND k.opcfamily OPERATOR(pg_catalog.=) ANY (l.code)")},
};

// What a refusal row of the catalog's statements says, by its kind: %1 the
// name, %2 the second name (the relation's object).
struct RefusalWords {
    const char *what;
    const char16_t *text;
};
constexpr RefusalWords Refusals[] = {
    {"function", u"调用了数据库自带以外的函数（%1）"},
    {"definer", u"调用了以其所有者的权限运行的函数（%1）"},
    {"query", u"调用了查询中不能使用的函数（%1）"},
    {"volatile", u"调用了查询中不能使用的函数（%1）"},
    {"textsearch", u"调用的文本搜索函数（%1）会用到数据库自带以外的解析器或模板"},
    // Reached through an operator, the server's or one made later: the
    // operator as typed, never the function behind it.
    {"function operator", u"用了数据库自带以外的运算符（%1）"},
    {"definer operator", u"用了以其所有者的权限运行的运算符（%1）"},
    {"query operator", u"用了查询中不能使用的运算符（%1）"},
    {"volatile operator", u"用了查询中不能使用的运算符（%1）"},
    {"textsearch operator", u"用的文本搜索运算符（%1）会用到数据库自带以外的解析器或模板"},
    {"operator", u"用了数据库自带以外的运算符（%1）"},
    {"type", u"用了数据库自带以外的类型（%1）"},
    {"collation", u"用了数据库自带以外的排序规则（%1）"},
    {"cast", u"用了数据库自带以外的类型转换（%1）"},
    {"class", u"用了数据库自带以外的运算符类（%1）"},
    {"family", u"用的运算符属于数据库自带以外的运算符族（%1）"},
    {"method", u"读取的表“%1”用了数据库自带以外的访问方法（%2）"},
    {"index", u"读取的表“%1”的索引用了数据库自带以外的运算符类（%2）"},
    {"indexmethod", u"读取的表“%1”的索引用了数据库自带以外的访问方法（%2）"},
    {"wrapper", u"读取的外部表“%1”用了数据库自带以外的外部数据包装器（%2）"},
    {"partition", u"读取的表“%1”的分区键用了数据库自带以外的运算符类（%2）"},
};

// The refusal's text; a kind it does not know (an object missing from the
// catalog among them) cannot be checked.
QString refusalText(const QByteArray &what, const QString &name, const QString &second)
{
    for (const RefusalWords &r : Refusals) {
        if (what != r.what)
            continue;
        const QString text = QString::fromUtf16(r.text);
        return text.contains(QLatin1String("%2")) ? text.arg(name, second) : text.arg(name);
    }
    return CannotCheck;
}

quint64 fitKey(char kind, quint32 id) { return (quint64(quint8(kind)) << 32) | id; }

// The ids of `ids` not yet found fit, as an array text.
QString newIds(const QSet<quint32> &ids, char kind, const Fit &fit, QSet<quint64> &asked)
{
    QStringList out;
    for (const quint32 id : ids) {
        const quint64 key = fitKey(kind, id);
        if (fit.ids.contains(key) || asked.contains(key))
            continue;
        asked.insert(key);
        out << QString::number(id);
    }
    return out.isEmpty() ? QString() : arrayText(out);
}


// The words of what blocks every typed text on a session.
const QString StandbyText = QStringLiteral("数据库服务器是只读的备用服务器（hot standby），不能运行输入的查询");
const QString ReadOnlyText = QStringLiteral("数据库用户“%1”的事务默认只读（default_transaction_read_only），程序无法检查输入的查询，"
                                            "请为该用户关闭这一设置");
const QString TemporaryText = QStringLiteral("数据库用户“%1”没有在数据库中建立临时对象的权限（TEMPORARY），程序无法检查输入的查询");
const QString TriggerText = QStringLiteral("数据库中的事件触发器“%1”会在检查查询时运行，所以不能运行输入的查询");
const QString ReadingText = QStringLiteral("数据库中的类型“%1”由数据库自带以外的函数（%2）读取，服务器读取查询文本时就会运行它，所以不能运行输入的查询");
const QString DomainText = QStringLiteral("数据库中的域“%1”的检查约束%2，服务器读取查询文本时就会运行它，所以不能运行输入的查询");
const QString RangeClassText = QStringLiteral("数据库中的范围类型“%1”的子类型运算符类（%2）用了数据库自带以外的函数（%3），服务器读取查询文本时就会运行它，所以不能运行输入的查询");
const QString RangeHeldClassText = QStringLiteral("数据库中的范围类型“%1”比较其值时所用的类型“%2”的运算符类（%3）用了数据库自带以外的函数（%4），"
                                                  "服务器读取查询文本时就会运行它，所以不能运行输入的查询");
// The same, where the class holds one of the server's functions registered
// for other types than it was declared for.
const QString RangeClassTypesText = QStringLiteral("数据库中的范围类型“%1”的子类型运算符类（%2）把数据库自带的函数（%3）用于其声明以外的类型，"
                                                   "服务器读取查询文本时就会运行它，所以不能运行输入的查询");
const QString RangeHeldClassTypesText = QStringLiteral("数据库中的范围类型“%1”比较其值时所用的类型“%2”的运算符类（%3）把数据库自带的函数（%4）用于其声明以外的类型，"
                                                       "服务器读取查询文本时就会运行它，所以不能运行输入的查询");

QSet<QByteArray> *preparedOn(Fit &fit) { return fit.prepared ? &*fit.prepared : nullptr; }

// The qualified names of the server's own types a value is most often read
// as, by id.
QString stockTypeName(quint32 type)
{
    static const QHash<quint32, QString> names = {
        {16, QStringLiteral("pg_catalog.\"bool\"")},     {17, QStringLiteral("pg_catalog.\"bytea\"")},
        {20, QStringLiteral("pg_catalog.\"int8\"")},     {21, QStringLiteral("pg_catalog.\"int2\"")},
        {23, QStringLiteral("pg_catalog.\"int4\"")},     {25, QStringLiteral("pg_catalog.\"text\"")},
        {26, QStringLiteral("pg_catalog.\"oid\"")},      {700, QStringLiteral("pg_catalog.\"float4\"")},
        {701, QStringLiteral("pg_catalog.\"float8\"")},  {1042, QStringLiteral("pg_catalog.\"bpchar\"")},
        {1043, QStringLiteral("pg_catalog.\"varchar\"")}, {1082, QStringLiteral("pg_catalog.\"date\"")},
        {1083, QStringLiteral("pg_catalog.\"time\"")},   {1114, QStringLiteral("pg_catalog.\"timestamp\"")},
        {1184, QStringLiteral("pg_catalog.\"timestamptz\"")}, {1186, QStringLiteral("pg_catalog.\"interval\"")},
        {1700, QStringLiteral("pg_catalog.\"numeric\"")}};
    return names.value(type);
}

// The qualified name of the type `type`, as a value of it is read in the
// check's view.
QString typeName(Conversation &talk, quint32 type, Fit &fit)
{
    if (QString name = stockTypeName(type); !name.isEmpty())
        return name;
    if (const auto kept = fit.typeNames.constFind(type); kept != fit.typeNames.cend())
        return *kept;
    // Asked on the session's search path: every name qualified.
    const pgwire::PgResult r = talk.withValues(
        QStringLiteral("SELECT pg_catalog.quote_ident(CAST(n.nspname AS pg_catalog.text)) OPERATOR(pg_catalog.||) '.'"
                       " OPERATOR(pg_catalog.||) pg_catalog.quote_ident(CAST(t.typname AS pg_catalog.text))"
                       " FROM pg_catalog.pg_type t JOIN pg_catalog.pg_namespace n ON n.oid OPERATOR(pg_catalog.=) t.typnamespace"
                       " WHERE t.oid OPERATOR(pg_catalog.=) CAST($1 AS pg_catalog.oid)"),
        {pgwire::pgText(QString::number(type))});
    if (pq().PQntuples(r.get()) != 1)
        return QString();
    const QString name = QString::fromUtf8(pq().PQgetvalue(r.get(), 0, 0));
    fit.typeNames.insert(type, name);
    return name;
}

} // namespace

const QString CheckViewName = QStringLiteral("tavrin_typed_check");

QString checkSettings(int seconds)
{
    // The runner's own statements are planned once a session, for any
    // values (the server keeps their plans: the session's temporary schema
    // outlives the jobs), and never compiled: a plan for any values is
    // costed high enough for the server to compile it at every run, which
    // takes it seconds where the statement takes milliseconds.
    return QStringLiteral("; SET LOCAL statement_timeout = %1; SET LOCAL standard_conforming_strings = on;"
                          " SET LOCAL search_path = pg_catalog, pg_temp; SET LOCAL plan_cache_mode = force_generic_plan; SET LOCAL jit = off")
        .arg(qint64(seconds) * 1000);
}

QString viewTree(Conversation &talk, const Statement &st, Fit &fit, Checked &out)
{
    // The text is read on the session's own search path.
    talk.simple(QStringLiteral("SET LOCAL search_path TO DEFAULT"));
    // Its columns and the types its values are read as. The first reading
    // of the text: nothing of it runs, and nothing of the database's runs
    // while the server reads it (blockedBeforeParse).
    QStringList types, outer;
    {
        const pgwire::PgResult d = talk.describe(st.numbered(), st.values);
        const LibPq &lib = pq();
        for (int c = 0, n = lib.PQnfields(d.get()); c < n; ++c) {
            out.columns << QString::fromUtf8(lib.PQfname(d.get(), c));
            // A view holds no column of a pseudo-type (an anonymous row, a
            // void result): those are read as their texts.
            static const QSet<Oid> pseudo = {705, 2249, 2275, 2278, 2287};
            outer << (pseudo.contains(lib.PQftype(d.get(), c)) ? QStringLiteral("CAST(tavrin_typed.c%1 AS pg_catalog.text)")
                                                              : QStringLiteral("tavrin_typed.c%1"))
                         .arg(c + 1);
        }
        if (out.columns.isEmpty())
            return QStringLiteral("不是查询语句");
        for (int i = 0, n = lib.PQnparams(d.get()); i < n; ++i) {
            const QString name = typeName(talk, lib.PQparamtype(d.get(), i), fit);
            if (name.isEmpty())
                return CannotCheck;
            types << name;
        }
    }
    // The view runs as checked: the statement a subquery of it on lines of
    // its own (a line comment at its end stays inside; the text was read
    // whole on its own just before), its columns named by their places, so
    // that any names the statement gives them will do. Through the extended
    // protocol: one statement.
    QStringList names;
    for (qsizetype c = 1; c <= out.columns.size(); ++c)
        names << QStringLiteral("c%1").arg(c);
    const QString columns = names.join(QStringLiteral(", "));
    const QString head = QStringLiteral("CREATE TEMPORARY VIEW pg_temp.%1 (%2) AS SELECT %3 FROM (\n")
                             .arg(CheckViewName, columns, outer.join(QStringLiteral(", "))),
                  tail = QStringLiteral("\n) AS tavrin_typed (%1)").arg(columns);
    if (st.markers.isEmpty()) {
        talk.withValues(head + st.sql + tail, {});
    } else {
        // The view holds its values as constants of their types (planned
        // with them, read once), each written by the server's own quoting:
        // the text between the markers and the values are bound, joined by
        // the server, and the view made from that (the text was read whole
        // on its own with its markers: the constants stand where they
        // stood).
        std::vector<pgwire::PgParam> parts;
        QStringList joined;
        QString pending = head;
        auto piece = [&](const QString &text, bool quoted) {
            parts.push_back(pgwire::pgText(text));
            joined << (quoted ? QStringLiteral("pg_catalog.quote_literal(CAST($%1 AS pg_catalog.text))")
                              : QStringLiteral("CAST($%1 AS pg_catalog.text)"))
                          .arg(parts.size());
        };
        qsizetype from = 0;
        for (qsizetype i = 0; i < st.markers.size(); ++i) {
            pending += QStringView(st.sql).mid(from, st.markers[i] - from);
            from = st.markers[i] + 1;
            const QString type = types.value(i);
            const pgwire::PgParam v = size_t(i) < st.values.size() ? st.values[size_t(i)] : pgwire::PgParam{};
            if (v.value.isNull()) {
                pending += QStringLiteral("CAST(NULL AS %1)").arg(type);
                continue;
            }
            pending += QStringLiteral("CAST(");
            piece(pending, false);
            piece(v.binary ? QString::fromLatin1("\\x" + v.value.toHex()) : QString::fromUtf8(v.value), true);
            pending = QStringLiteral(" AS %1)").arg(type);
        }
        pending += QStringView(st.sql).mid(from);
        pending += tail;
        piece(pending, false);
        // The server's text sent back as it is, one statement: no procedural
        // language is needed, which a query role may not be granted. The
        // pieces an array's elements (a call takes at most 100 arguments).
        const pgwire::PgResult made = talk.withValues(
            QStringLiteral("SELECT pg_catalog.array_to_string(ARRAY[%1], '')").arg(joined.join(QStringLiteral(", "))), parts);
        const LibPq &lib = pq();
        if (lib.PQntuples(made.get()) != 1 || lib.PQgetisnull(made.get(), 0, 0))
            return CannotCheck;
        talk.withValues(QString::fromUtf8(lib.PQgetvalue(made.get(), 0, 0), lib.PQgetlength(made.get(), 0, 0)), {});
    }
    // The check's own path again.
    talk.simple(QStringLiteral("SET LOCAL search_path = pg_catalog, pg_temp"));
    const pgwire::PgResult r = talk.prepared(
        "tavrin_view_tree",
        QStringLiteral("SELECT CAST(r.ev_class AS pg_catalog.text), CAST(r.ev_action AS pg_catalog.text) FROM pg_catalog.pg_rewrite r JOIN pg_catalog.pg_class c ON c.oid OPERATOR(pg_catalog.=) r.ev_class"
                       " WHERE c.relname OPERATOR(pg_catalog.=) CAST($1 AS pg_catalog.name) AND c.relnamespace OPERATOR(pg_catalog.=) pg_catalog.pg_my_temp_schema() AND r.ev_type OPERATOR(pg_catalog.=) '1'"),
        {pgwire::pgText(CheckViewName)}, preparedOn(fit));
    const LibPq &lib = pq();
    if (lib.PQntuples(r.get()) != 1 || lib.PQgetisnull(r.get(), 0, 1))
        return CannotCheck;
    const quint32 view = QByteArray(lib.PQgetvalue(r.get(), 0, 0)).toUInt();
    readTree(QByteArrayView(lib.PQgetvalue(r.get(), 0, 1), lib.PQgetlength(r.get(), 0, 1)), out.tree);
    if (view == 0 || !out.tree.unreadable.isEmpty())
        return CannotCheck;
    // The view's own row (its old and new) is no relation of the statement.
    out.tree.relations.remove(view);
    return QString();
}

namespace {

QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// A stored tree of a relation read in turn: the words that say where it
// stands (empty for a view's query, a partition's key or bound, which the
// refusal of what they reach says alone), and its text (read again only
// when what the trees reach is refused).
struct Piece {
    QString where;
    QByteArray tree;
    // What a refusal of what it reaches says instead (a view of the server's
    // own: the view, as the text wrote it, not the function it reads).
    QString instead;
};

// Where a stored tree stands, from its row's label (kind, relation, object).
QString whereText(const QByteArray &label, QString *instead = nullptr)
{
    static constexpr RefusalWords Places[] = {
        {"constraint", u"读取的表“%1”的检查约束“%2”"}, {"policy", u"读取的表“%1”的行安全策略“%2”"},
        {"index", u"读取的表“%1”的索引“%2”"},         {"default", u"读取的表“%1”的列“%2”的生成表达式"},
        {"statistics", u"读取的表“%1”的扩展统计“%2”"},
    };
    const QJsonArray a = QJsonDocument::fromJson(label).array();
    if (instead && a.size() == 3 && a.at(0).toString() == QLatin1String("view") && a.at(2).toString().toUInt() < FirstObjectId)
        *instead = QStringLiteral("用了查询中不能使用的视图（%1）").arg(a.at(1).toString());
    for (const RefusalWords &p : Places)
        if (a.size() == 3 && a.at(0).toString() == QLatin1String(p.what))
            return QString::fromUtf16(p.text).arg(a.at(1).toString(), a.at(2).toString());
    return QString();
}

// The first refusal among the rows of `r` (order, what, name, second name),
// empty when none; the trees among them go to `next`, and each apart to
// `pieces`.
QString refusalIn(const PGresult *r, TreeIds *next, QList<Piece> *pieces = nullptr)
{
    const LibPq &lib = pq();
    for (int i = 0, n = lib.PQntuples(r); i < n; ++i) {
        const QByteArray what(lib.PQgetvalue(r, i, 1));
        if (what == "columns") {
            if (next && !lib.PQgetisnull(r, i, 2)) {
                const QByteArrayView ids(lib.PQgetvalue(r, i, 2), lib.PQgetlength(r, i, 2));
                for (const QByteArrayView id : QByteArrayView(ids).trimmed().sliced(1).chopped(1).toByteArray().split(','))
                    if (const quint32 type = id.toUInt(); type != 0)
                        next->types.insert(type);
            }
        } else if (what == "tree") {
            if (next) {
                const QByteArrayView tree(lib.PQgetvalue(r, i, 2), lib.PQgetlength(r, i, 2));
                readTree(tree, *next);
                if (!next->unreadable.isEmpty())
                    return CannotCheck;
                if (pieces) {
                    Piece piece{QString(), tree.toByteArray(), QString()};
                    if (!lib.PQgetisnull(r, i, 3))
                        piece.where = whereText(QByteArray(lib.PQgetvalue(r, i, 3)), &piece.instead);
                    // Those that say where they stand are asked first.
                    if (piece.where.isEmpty() && piece.instead.isEmpty())
                        pieces->append(piece);
                    else
                        pieces->prepend(piece);
                }
            }
        } else {
            return refusalText(what, QString::fromUtf8(lib.PQgetvalue(r, i, 2)),
                               QString::fromUtf8(lib.PQgetvalue(r, i, 3)));
        }
    }
    return QString();
}

// Whether one of the types made later `ids` holds xml ($1; $2 the first id
// of objects made later): as an element, a base type, a range's subtype, a
// multirange's range or a column of a row, at any depth.
const QString HoldsXmlSql = QStringLiteral(
    "WITH RECURSIVE ty(oid) AS (SELECT pg_catalog.unnest(CAST($1 AS pg_catalog.oid[]))")
    + HeldTypesSql + QStringLiteral(" AND ty.oid OPERATOR(pg_catalog.>=) CAST($2 AS pg_catalog.oid))"
    " SELECT EXISTS (SELECT 1 FROM ty WHERE ty.oid OPERATOR(pg_catalog.=) ANY (CAST('{142,143}' AS pg_catalog.oid[])))");

// The refusal of what a tree holds that its ids alone decide: a form of the
// server's own it cannot stop, a value made of a type holding xml (read by
// xml's input: a cast, a literal, a column definition list, a row read
// from a text), a collation made later (one look for its name); empty when
// none.
QString refusedByForm(Conversation &talk, const TreeIds &tree, Fit &fit)
{
    static const QString xml = QStringLiteral("xml"), first = QString::number(FirstObjectId);
    if (!tree.unstoppable.isEmpty())
        return refusalText("query", tree.unstoppable.first(), QString());
    // The server's own types holding xml are xml and its array; a type made
    // later may hold one.
    QStringList madeLater;
    for (const quint32 id : tree.made) {
        if (id == 142 || id == 143)
            return refusalText("query", xml, QString());
        if (id >= FirstObjectId)
            madeLater << QString::number(id);
    }
    if (!madeLater.isEmpty()) {
        const pgwire::PgResult r =
            talk.prepared("tavrin_holds_xml", HoldsXmlSql, {pgwire::pgText(arrayText(madeLater)), pgwire::pgText(first)}, preparedOn(fit));
        const LibPq &lib = pq();
        if (lib.PQntuples(r.get()) != 1)
            return CannotCheck;
        if (QByteArrayView(lib.PQgetvalue(r.get(), 0, 0)) == "t")
            return refusalText("query", xml, QString());
    }
    QStringList later;
    for (const quint32 id : tree.collations)
        if (id >= FirstObjectId)
            later << QString::number(id);
    if (later.isEmpty())
        return QString();
    const pgwire::PgResult r = talk.withValues(
        QStringLiteral("SELECT pg_catalog.quote_ident(CAST(c.collname AS pg_catalog.text)) FROM pg_catalog.pg_collation c"
                       " WHERE c.oid OPERATOR(pg_catalog.=) ANY (CAST($1 AS pg_catalog.oid[])) ORDER BY 1 LIMIT 1"),
        {pgwire::pgText(arrayText(later))});
    const LibPq &lib = pq();
    if (lib.PQntuples(r.get()) != 1)
        return CannotCheck;
    return refusalText("collation", QString::fromUtf8(lib.PQgetvalue(r.get(), 0, 0)), QString());
}

// How many SQL functions of installed extensions deep a domain's CHECK is
// read through their bodies; one deeper is refused as made later.
constexpr int BodyDepth = 4;

// The body of the installed extension's SQL function `function` as the
// server reads it when the function runs (on the session's own search path,
// or the function's own), as a tree: read by the server from a function of
// the session's made with it (in a savepoint given up at once), or as the
// server keeps it. Empty when it cannot be read so (a polymorphic function,
// a type the session may not use): the function is then refused.
QByteArray bodyTree(Conversation &talk, quint32 function, Fit &fit)
{
    const pgwire::PgResult r = talk.prepared(
        "tavrin_body",
        QStringLiteral("SELECT CAST(p.prosqlbody AS pg_catalog.text),"
                       " pg_catalog.concat('CREATE FUNCTION pg_temp.tavrin_body(', pg_catalog.pg_get_function_arguments(p.oid), ') RETURNS ',"
                       "  pg_catalog.pg_get_function_result(p.oid), ' LANGUAGE sql BEGIN ATOMIC ', p.prosrc, E'\n; END'),"
                       " (SELECT pg_catalog.substr(c, 13) FROM pg_catalog.unnest(p.proconfig) AS c WHERE pg_catalog.starts_with(c, 'search_path=') LIMIT 1)"
                       " FROM pg_catalog.pg_proc p WHERE p.oid OPERATOR(pg_catalog.=) CAST($1 AS pg_catalog.oid) AND p.prokind OPERATOR(pg_catalog.=) 'f'"
                       "  AND NOT EXISTS (SELECT 1 FROM pg_catalog.unnest(CAST(p.proargtypes AS pg_catalog.oid[]) OPERATOR(pg_catalog.||) p.prorettype"
                       "   OPERATOR(pg_catalog.||) COALESCE(p.proallargtypes, CAST('{}' AS pg_catalog.oid[]))) AS a(t)"
                       "   JOIN pg_catalog.pg_type t ON t.oid OPERATOR(pg_catalog.=) a.t"
                       "   WHERE t.typtype OPERATOR(pg_catalog.=) 'p' OR NOT pg_catalog.has_type_privilege(t.oid, 'USAGE')"
                       "    OR NOT pg_catalog.has_schema_privilege(t.typnamespace, 'USAGE'))"),
        {pgwire::pgText(QString::number(function))}, preparedOn(fit));
    const LibPq &lib = pq();
    if (lib.PQntuples(r.get()) != 1)
        return QByteArray();
    if (!lib.PQgetisnull(r.get(), 0, 0))
        return QByteArray(lib.PQgetvalue(r.get(), 0, 0), lib.PQgetlength(r.get(), 0, 0));
    const QString make = QString::fromUtf8(lib.PQgetvalue(r.get(), 0, 1));
    talk.simple(QStringLiteral("SAVEPOINT tavrin_body"));
    QByteArray tree;
    try {
        if (lib.PQgetisnull(r.get(), 0, 2))
            talk.simple(QStringLiteral("SET LOCAL search_path TO DEFAULT"));
        else
            talk.withValues(QStringLiteral("SELECT pg_catalog.set_config('search_path', CAST($1 AS pg_catalog.text), true)"),
                            {pgwire::pgText(QString::fromUtf8(lib.PQgetvalue(r.get(), 0, 2)))});
        // One statement (the extended protocol): the body cannot end the
        // function and go on.
        talk.withValues(make, {});
        const pgwire::PgResult b = talk.prepared(
            "tavrin_body_tree",
            QStringLiteral("SELECT CAST(p.prosqlbody AS pg_catalog.text) FROM pg_catalog.pg_proc p WHERE p.proname OPERATOR(pg_catalog.=) 'tavrin_body'"
                           " AND p.pronamespace OPERATOR(pg_catalog.=) pg_catalog.pg_my_temp_schema()"),
            {}, preparedOn(fit));
        if (lib.PQntuples(b.get()) == 1 && !lib.PQgetisnull(b.get(), 0, 0))
            tree = QByteArray(lib.PQgetvalue(b.get(), 0, 0), lib.PQgetlength(b.get(), 0, 0));
    } catch (const Error &) {
        tree.clear();
    }
    // The session's path is the check's again with the savepoint given up.
    talk.simple(QStringLiteral("ROLLBACK TO SAVEPOINT tavrin_body; RELEASE SAVEPOINT tavrin_body"));
    return tree;
}

// What of `tree` (a domain's CHECK, or the body of an extension's SQL
// function it reaches, `depth` bodies deep) runs as a literal of the domain
// is read, refused: what the walk refuses, but an installed extension's
// compiled code, and an extension's SQL functions as their bodies are (with
// `bodies`; else left for later). Empty when nothing is. `domains`: the
// domains made later, each looked at as itself.
QString refusedInCheck(Conversation &talk, TreeIds tree, const QSet<quint32> &domains, Fit &fit, int depth, bool bodies)
{
    static const QString first = QString::number(FirstObjectId);
    if (!tree.unreadable.isEmpty())
        return QStringLiteral("不能检查");
    for (const quint32 id : domains)
        tree.types.remove(id);
    // What it calls or handles made later may be an installed extension's
    // compiled code, or a type read and compared by such code or by the
    // server's (an enum): the walk refuses a statement that names it, and a
    // literal of the domain runs nothing else. The rest is asked as the walk
    // asks it.
    QStringList ids[3];
    QSet<quint32> *sets[3] = {&tree.functions, &tree.operators, &tree.types};
    for (int k = 0; k < 3; ++k) {
        for (const quint32 id : std::as_const(*sets[k]))
            if (id >= FirstObjectId)
                ids[k] << QString::number(id);
        sets[k]->removeIf([](quint32 id) { return id >= FirstObjectId; });
    }
    // A conversion to or from a type made later runs that type's reading or
    // writing, or the function it names (both asked as above), or nothing
    // (an extension's citext read as text).
    tree.coercions.removeIf([](const Coercion &c) { return c.source >= FirstObjectId || c.target >= FirstObjectId; });
    if (!ids[0].isEmpty() || !ids[1].isEmpty() || !ids[2].isEmpty()) {
        const pgwire::PgResult g = talk.prepared(
            "tavrin_domain_reach", DomainReachSql,
            {pgwire::pgText(arrayText(ids[0])), pgwire::pgText(arrayText(ids[1])), pgwire::pgText(arrayText(ids[2])), pgwire::pgText(first)},
            preparedOn(fit));
        const LibPq &lib = pq();
        QList<QPair<quint32, QString>> reached;
        for (int i = 0, n = lib.PQntuples(g.get()); i < n; ++i) {
            const QByteArray what(lib.PQgetvalue(g.get(), i, 0));
            const QString name = QString::fromUtf8(lib.PQgetvalue(g.get(), i, 1));
            if (what != "body")
                return refusalText(what, name, QString());
            reached.append({QByteArray(lib.PQgetvalue(g.get(), i, 2)).toUInt(), name});
        }
        for (const auto &[function, name] : std::as_const(reached)) {
            if (!bodies)
                break;
            const QByteArray body = depth < BodyDepth ? bodyTree(talk, function, fit) : QByteArray();
            if (body.isEmpty())
                return refusalText("function", name, QString());
            TreeIds calls;
            readTree(body, calls);
            if (const QString why = refusedInCheck(talk, calls, domains, fit, depth + 1, true); !why.isEmpty())
                return why;
        }
    }
    return refusedByOrigin(talk, tree, fit);
}

// What blocks typed queries in the database as its catalogs now stand: a
// type read by a function made later, or a domain whose CHECK reaches what
// the walk refuses. Empty when nothing does.
QString blockingTypes(Conversation &talk, Fit &fit)
{
    static const QString first = QString::number(FirstObjectId);
    const pgwire::PgResult r = talk.prepared("tavrin_blockers", BlockersSql, {pgwire::pgText(first)}, preparedOn(fit));
    const LibPq &lib = pq();
    struct Domain {
        QString name;
        QByteArray tree;
        quint32 id;
    };
    QList<Domain> domains;
    QSet<quint32> domainIds;
    for (int i = 0, n = lib.PQntuples(r.get()); i < n; ++i) {
        const QByteArray what(lib.PQgetvalue(r.get(), i, 1));
        const QString name = QString::fromUtf8(lib.PQgetvalue(r.get(), i, 2));
        if (what == "reading")
            return ReadingText.arg(name, QString::fromUtf8(lib.PQgetvalue(r.get(), i, 3)));
        if (what == "subclass" || what == "subclass types") {
            const QString function = QString::fromUtf8(lib.PQgetvalue(r.get(), i, 3)), opclass = QString::fromUtf8(lib.PQgetvalue(r.get(), i, 4));
            const bool types = what == "subclass types";
            if (lib.PQgetisnull(r.get(), i, 5))
                return (types ? RangeClassTypesText : RangeClassText).arg(name, opclass, function);
            return (types ? RangeHeldClassTypesText : RangeHeldClassText).arg(name, QString::fromUtf8(lib.PQgetvalue(r.get(), i, 5)), opclass, function);
        }
        const quint32 id = QByteArray(lib.PQgetvalue(r.get(), i, 4)).toUInt();
        domains.append({name, QByteArray(lib.PQgetvalue(r.get(), i, 3), lib.PQgetlength(r.get(), i, 3)), id});
        domainIds.insert(id);
    }
    // Every domain is judged but for the bodies of extensions' SQL functions
    // before any body is read: the server reads a body's literals as it
    // reads it, and a literal of an array or a row of a domain runs the
    // domain's CHECK.
    for (const bool bodies : {false, true})
        for (const Domain &d : std::as_const(domains)) {
            TreeIds tree;
            readTree(d.tree, tree);
            // A domain over another is read through it: that one is looked
            // at as itself.
            if (const QString why = refusedInCheck(talk, tree, domainIds, fit, 0, bodies); !why.isEmpty())
                return DomainText.arg(d.name, why);
        }
    return QString();
}

} // namespace

QString blockedBeforeParse(Conversation &talk, Fit &fit)
{
    static const QString first = QString::number(FirstObjectId);
    if (!fit.looked) {
        const pgwire::PgResult r = talk.prepared("tavrin_newest", NewestSql, {pgwire::pgText(first)}, preparedOn(fit));
        const LibPq &lib = pq();
        if (lib.PQntuples(r.get()) != 1)
            return CannotCheck;
        const QString newest = QString::fromUtf8(lib.PQgetvalue(r.get(), 0, 0));
        fit.session = sessionRefusal(r.get(), 1);
        fit.looked = true;
        if (fit.session.isEmpty() && (newest != fit.newest || !fit.later)) {
            // What was found of the catalog before holds no more.
            fit.ids.clear();
            fit.typeNames.clear();
            fit.relationsFit.clear();
            fit.newest.clear();
            const pgwire::PgResult k = talk.prepared("tavrin_later_kinds", LaterKindsSql.arg(QStringLiteral("$1")), {pgwire::pgText(first)},
                                                     preparedOn(fit));
            if (lib.PQntuples(k.get()) != 1 || lib.PQnfields(k.get()) != 6)
                return CannotCheck;
            LaterKinds later;
            bool *into[] = {&later.types, &later.classes, &later.casts, &later.methods, &later.wrappers, &later.textSearch};
            for (int c = 0; c < 6; ++c)
                *into[c] = QByteArrayView(lib.PQgetvalue(k.get(), 0, c)) == "t";
            fit.later = later;
            fit.codeFamilies = QStringLiteral("{}");
            if (later.classes) {
                const pgwire::PgResult f = talk.prepared("tavrin_code_families", CodeFamiliesSql, {pgwire::pgText(first)}, preparedOn(fit));
                if (lib.PQntuples(f.get()) != 1 || lib.PQgetisnull(f.get(), 0, 0))
                    return CannotCheck;
                fit.codeFamilies = QString::fromUtf8(lib.PQgetvalue(f.get(), 0, 0));
            }
            fit.blocked = blockingTypes(talk, fit);
            fit.newest = newest;
        }
    }
    return !fit.session.isEmpty() ? fit.session : fit.blocked;
}

QString cannotCheckText() { return CannotCheck; }

QString sessionRefusal(const PGresult *r, int first)
{
    const LibPq &lib = pq();
    auto value = [&](int c) { return QString::fromUtf8(lib.PQgetvalue(r, 0, first + c)); };
    const QString user = value(1);
    if (value(3) == QLatin1String("t"))
        return StandbyText;
    if (value(2) == QLatin1String("on"))
        return ReadOnlyText.arg(user);
    if (value(4) != QLatin1String("t"))
        return TemporaryText.arg(user);
    if (!lib.PQgetisnull(r, 0, first))
        return TriggerText.arg(value(0));
    return QString();
}

namespace {

// refusedByOrigin, `depth` trees deep in the relations of the statement: a
// refusal of what a relation's stored tree reaches says where the tree
// stands (its table, and the constraint, policy, index, …).
QString refusedByOriginAt(Conversation &talk, const TreeIds &tree, Fit &fit, int depth)
{
    static const QString allowed = namesText(AllowedVolatileFunctions), running = namesText(QueryRunningFunctions, UnstoppableFunctions),
                         searching = namesText(DefaultConfigurationFunctions), first = QString::number(FirstObjectId),
                         none = QStringLiteral("{}");
    if (!fit.later)
        return CannotCheck;
    const LaterKinds later = *fit.later;
    TreeIds next = tree;
    QSet<quint64> asked;
    QSet<quint32> laterFit;
    // The stored trees read in the round before, each apart.
    QList<Piece> pieces, previous;
    const auto where = [&](const QString &why) -> QString {
        // Asked again tree by tree (only when refused): the first that is
        // refused alone says where it stands. A few levels deep, as far as
        // relations' trees can reach one another.
        if (depth < 3)
            for (const Piece &p : std::as_const(previous)) {
                TreeIds ids;
                readTree(p.tree, ids);
                if (const QString alone = refusedByOriginAt(talk, ids, fit, depth + 1); !alone.isEmpty())
                    return p.instead.isEmpty() ? p.where + alone : p.instead;
            }
        return why;
    };
    for (;;) {
        previous = std::exchange(pieces, {});
        if (const QString why = refusedByForm(talk, next, fit); !why.isEmpty())
            return where(why);
        // A conversion a cast made later may make is refused naming the
        // cast, as the text wrote it, before the function behind it.
        if (later.casts && !next.coercions.isEmpty()) {
            QStringList kinds, functions, sources, targets, arrays;
            for (const Coercion &c : std::as_const(next.coercions)) {
                kinds << QString(QLatin1Char(c.kind));
                functions << QString::number(c.function);
                sources << QString::number(c.source);
                targets << QString::number(c.target);
                arrays << boolText(c.array);
            }
            const pgwire::PgResult r = talk.prepared(
                "tavrin_casts", CastsSql,
                {pgwire::pgText(arrayText(kinds)), pgwire::pgText(arrayText(functions)), pgwire::pgText(arrayText(sources)),
                 pgwire::pgText(arrayText(targets)), pgwire::pgText(first), pgwire::pgText(arrayText(arrays))},
                preparedOn(fit));
            if (const QString why = refusalIn(r.get(), nullptr); !why.isEmpty())
                return where(why);
        }
        const QString functions = newIds(next.functions, 'f', fit, asked), operators = newIds(next.operators, 'o', fit, asked),
                      types = newIds(next.types, 't', fit, asked), relations = newIds(next.relations, 'r', fit, asked),
                      families = newIds(next.families, 'F', fit, asked), classes = newIds(next.classes, 'k', fit, asked);
        if (functions.isEmpty() && operators.isEmpty() && types.isEmpty() && relations.isEmpty() && families.isEmpty()
            && classes.isEmpty())
            break;
        next = {};
        QStringList reached;
        if (!relations.isEmpty()) {
            // The relations and what they read, each locked before its
            // trees are read: nothing of them changes until the run ends.
            const pgwire::PgResult r =
                talk.prepared("tavrin_closure", ClosureSql, {pgwire::pgText(relations), pgwire::pgText(first)}, preparedOn(fit));
            const LibPq &lib = pq();
            QStringList locks;
            for (int i = 0, n = lib.PQntuples(r.get()); i < n; ++i) {
                const QByteArray id(lib.PQgetvalue(r.get(), i, 0));
                asked.insert(fitKey('r', id.toUInt()));
                reached << QString::fromLatin1(id);
                // The name as the server writes it, quoted where it must be:
                // LOCK takes no values.
                if (QByteArrayView(lib.PQgetvalue(r.get(), i, 2)) == "t")
                    locks << QStringLiteral("ONLY ") + QString::fromUtf8(lib.PQgetvalue(r.get(), i, 1));
            }
            if (!locks.isEmpty())
                talk.simple(QStringLiteral("LOCK TABLE %1 IN ACCESS SHARE MODE").arg(locks.join(QStringLiteral(", "))));
        }
        if (!functions.isEmpty() || !operators.isEmpty()) {
            const pgwire::PgResult r = talk.prepared(
                "tavrin_calls", ReachedCallsSql,
                {pgwire::pgText(functions.isEmpty() ? none : functions), pgwire::pgText(operators.isEmpty() ? none : operators),
                 pgwire::pgText(first), pgwire::pgText(allowed), pgwire::pgText(running), pgwire::pgText(searching),
                 pgwire::pgText(fit.codeFamilies)},
                preparedOn(fit));
            if (const QString why = refusalIn(r.get(), &next, &pieces); !why.isEmpty())
                return where(why);
        }
        if (!reached.isEmpty()) {
            const pgwire::PgResult r = talk.prepared("tavrin_trees", ReachedTreesSql, {pgwire::pgText(arrayText(reached))}, preparedOn(fit));
            if (const QString why = refusalIn(r.get(), &next, &pieces); !why.isEmpty())
                return where(why);
        }
        QStringList unchecked;
        for (const QString &id : std::as_const(reached))
            if (!fit.relationsFit.contains(id.toUInt()))
                unchecked << id;
        reached = unchecked;
        QByteArray name;
        if ((later.types || later.classes) && (!types.isEmpty() || !families.isEmpty() || !classes.isEmpty())) {
            const QString sql = laterSql(LaterTypesHead, LaterTypesBranches, later, "tavrin_later_types_", name);
            const pgwire::PgResult r = talk.prepared(
                name.constData(), sql,
                {pgwire::pgText(types.isEmpty() ? none : types), pgwire::pgText(families.isEmpty() ? none : families),
                 pgwire::pgText(classes.isEmpty() ? none : classes), pgwire::pgText(first), pgwire::pgText(boolText(later.types)),
                 pgwire::pgText(boolText(later.classes)), pgwire::pgText(fit.codeFamilies)},
                preparedOn(fit));
            if (const QString why = refusalIn(r.get(), nullptr); !why.isEmpty())
                return where(why);
        }
        if ((later.classes || later.methods || later.wrappers) && !reached.isEmpty()) {
            const QString sql = laterSql(LaterRelationsHead, LaterRelationsBranches, later, "tavrin_later_relations_", name);
            const pgwire::PgResult r = talk.prepared(
                name.constData(), sql,
                {pgwire::pgText(arrayText(reached)), pgwire::pgText(first), pgwire::pgText(boolText(later.classes)),
                 pgwire::pgText(boolText(later.methods)), pgwire::pgText(boolText(later.wrappers)), pgwire::pgText(fit.codeFamilies)},
                preparedOn(fit));
            if (const QString why = refusalIn(r.get(), nullptr); !why.isEmpty())
                return where(why);
        }
        for (const QString &id : std::as_const(reached))
            laterFit.insert(id.toUInt());
    }
    // Relations are asked (and locked) in every statement; what else was
    // found fit stays so.
    for (const quint64 key : std::as_const(asked))
        if (char(key >> 32) != 'r')
            fit.ids.insert(key);
    fit.relationsFit.unite(laterFit);
    return QString();
}

} // namespace

QString refusedByOrigin(Conversation &talk, const TreeIds &tree, Fit &fit) { return refusedByOriginAt(talk, tree, fit, 0); }

void forgetJobFindings(Fit &fit)
{
    // The server's own functions, operators and types stay as they were
    // found while the catalogs' newest ids stay (a cast, an operator class or
    // a member of a family added for a type comes with an id of its own); the
    // office's objects (a table's row type holds its columns as they now
    // are) are asked about again, and the newest ids looked at.
    fit.ids.removeIf([](quint64 key) { return quint32(key) >= FirstObjectId; });
    fit.typeNames.removeIf([](const QHash<quint32, QString>::iterator &it) { return it.key() >= FirstObjectId; });
    fit.relationsFit.clear();
    fit.looked = false;
}

} // namespace db::typed

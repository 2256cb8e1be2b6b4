// The server's check of a typed statement, by origin: before anything is
// planned, the statement's query tree is read from a view of it made and
// rolled back in a transaction of its own; every function, operator, type,
// cast, operator class and access method the tree reaches, through the
// views, row policies, indexes, constraints and partitions of the relations
// it reads, must be one of the server's own (made with the database
// cluster). What the planner and executor add to such a query is then the
// server's own too.
#include "parts.h"

namespace db::typed {

namespace {

// Functions of the server's own that run a query of their own (over a
// relation or a text they are given), or read a value as a type they are
// given by name, out of the sight of the check.
constexpr const char *QueryRunningFunctions[] = {
    "table_to_xml", "table_to_xmlschema", "table_to_xml_and_xmlschema", "schema_to_xml", "schema_to_xmlschema",
    "schema_to_xml_and_xmlschema", "database_to_xml", "database_to_xmlschema", "database_to_xml_and_xmlschema",
    "query_to_xml", "query_to_xmlschema", "query_to_xml_and_xmlschema", "cursor_to_xml", "cursor_to_xmlschema",
    "ts_stat", "ts_rewrite", "pg_input_is_valid", "pg_input_error_info"};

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

// The name of the view a statement is read through.
const QString CheckView = QStringLiteral("tavrin_typed_check");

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
    "SELECT EXISTS (SELECT 1 FROM pg_type t WHERE t.oid >= f.first AND t.typtype <> 'c'"
    "   AND NOT (t.typelem >= f.first AND EXISTS (SELECT 1 FROM pg_type e WHERE e.oid = t.typelem AND e.typarray = t.oid)))"
    "  OR EXISTS (SELECT 1 FROM pg_type t JOIN pg_class c ON c.oid = t.typrelid WHERE t.oid >= f.first AND t.typtype = 'c'"
    "   AND c.relkind NOT IN ('r', 'v', 'm', 'p', 'f', 'S')) AS types,"
    "  EXISTS (SELECT 1 FROM pg_opclass x WHERE x.oid >= f.first) OR EXISTS (SELECT 1 FROM pg_opfamily x WHERE x.oid >= f.first)"
    "   OR EXISTS (SELECT 1 FROM pg_amop x WHERE x.oid >= f.first) OR EXISTS (SELECT 1 FROM pg_amproc x WHERE x.oid >= f.first) AS classes,"
    "  EXISTS (SELECT 1 FROM pg_cast x WHERE x.oid >= f.first) AS casts,"
    "  EXISTS (SELECT 1 FROM pg_am x WHERE x.oid >= f.first) AS methods,"
    "  EXISTS (SELECT 1 FROM pg_foreign_data_wrapper x WHERE x.oid >= f.first) AS wrappers,"
    "  EXISTS (SELECT 1 FROM pg_ts_parser x WHERE x.oid >= f.first) OR EXISTS (SELECT 1 FROM pg_ts_template x WHERE x.oid >= f.first) AS textsearch"
    " FROM (SELECT CAST(%1 AS oid) AS first) AS f");

// What the functions, operators and relations of a tree reach: $1
// functions, $2 operators, $3 relations, $4 the first id of objects made
// later, $5 the volatile functions allowed, $6 the functions that run a
// query of their own, $7 whether the kinds of objects made later are wanted.
// Rows (order, what, name, second name): those kinds (what = 'later');
// refusals by kind; the
// relations with the children that inherit from them or are their
// partitions (what = 'relation'); then what the rewriter, planner and
// executor read of those relations, as trees to read in turn (what =
// 'tree'): views' queries, row policies, index expressions and predicates,
// CHECK constraints, partition keys and bounds, expression statistics,
// generated columns. Every lookup by id goes through the catalog's own
// index (a subquery per row, not flattened).
const QString ReachedSql = QStringLiteral(
    "WITH RECURSIVE"
    " rel(oid) AS (SELECT unnest(CAST($3 AS oid[]))"
    "  UNION SELECT i.inhrelid FROM rel CROSS JOIN LATERAL (SELECT i.inhrelid FROM pg_inherits i WHERE i.inhparent = rel.oid OFFSET 0) AS i),"
    " fn(oid) AS (SELECT unnest(CAST($1 AS oid[]))"
    "  UNION SELECT CAST(o.oprcode AS oid) FROM unnest(CAST($2 AS oid[])) AS x(oid)"
    "   CROSS JOIN LATERAL (SELECT o.oprcode FROM pg_operator o WHERE o.oid = x.oid OFFSET 0) AS o),"
    " later(first) AS (SELECT CAST($4 AS oid))"
    // Asked for ($7), which kinds of objects made later the database holds
    // (LaterKindsSql), as one text of t and f.
    " SELECT 0, 'later', concat_ws(',', k.types, k.classes, k.casts, k.methods, k.wrappers, k.textsearch), NULL FROM (") + LaterKindsSql.arg(QStringLiteral("$4")) + QStringLiteral(
    ") AS k WHERE CAST($7 AS boolean)"
    " UNION ALL SELECT 1, CASE WHEN p.oid >= l.first THEN 'function' WHEN p.prosecdef THEN 'definer'"
    "   WHEN p.pronamespace = CAST('pg_catalog' AS regnamespace) AND p.proname = ANY(CAST($6 AS TEXT[])) THEN 'query'"
    "   ELSE 'volatile' END, CAST(p.proname AS TEXT), NULL"
    "  FROM fn CROSS JOIN LATERAL (SELECT * FROM pg_proc p WHERE p.oid = fn.oid OFFSET 0) AS p CROSS JOIN later l"
    "  WHERE p.oid >= l.first OR p.prosecdef"
    "   OR (p.pronamespace = CAST('pg_catalog' AS regnamespace) AND p.proname = ANY(CAST($6 AS TEXT[])))"
    "   OR (p.provolatile = 'v' AND NOT (p.pronamespace = CAST('pg_catalog' AS regnamespace) AND p.proname = ANY(CAST($5 AS TEXT[]))))"
    " UNION ALL SELECT 1, 'missing', CAST(fn.oid AS TEXT), NULL FROM fn WHERE NOT EXISTS (SELECT 1 FROM pg_proc p WHERE p.oid = fn.oid)"
    // A text search configuration or dictionary named by a value runs the
    // parser's and dictionaries' functions: only where all are the server's.
    " UNION ALL SELECT 1, 'textsearch', CAST(p.proname AS TEXT), NULL"
    "  FROM fn CROSS JOIN LATERAL (SELECT * FROM pg_proc p WHERE p.oid = fn.oid OFFSET 0) AS p CROSS JOIN later l"
    "  WHERE (CAST(p.proargtypes AS oid[]) && CAST('{3734,3769}' AS oid[]) OR p.proname IN ('ts_parse', 'ts_token_type', 'ts_debug'))"
    "   AND (EXISTS (SELECT 1 FROM pg_ts_parser x WHERE x.oid >= l.first) OR EXISTS (SELECT 1 FROM pg_ts_template x WHERE x.oid >= l.first))"
    " UNION ALL SELECT 2, 'operator', CAST(CAST(x.oid AS regoperator) AS TEXT), NULL FROM unnest(CAST($2 AS oid[])) AS x(oid), later l"
    "  WHERE x.oid >= l.first"
    " UNION ALL SELECT 2, 'missing', CAST(x AS TEXT), NULL FROM unnest(CAST($2 AS oid[])) AS x"
    "  WHERE NOT EXISTS (SELECT 1 FROM pg_operator o WHERE o.oid = x)"
    " UNION ALL SELECT 8, 'relation', CAST(rel.oid AS TEXT), NULL FROM rel"
    " UNION ALL SELECT 9, 'tree', CAST(r.ev_action AS TEXT), NULL"
    "  FROM rel CROSS JOIN LATERAL (SELECT r.ev_action FROM pg_rewrite r WHERE r.ev_class = rel.oid AND r.ev_type = '1' OFFSET 0) AS r"
    " UNION ALL SELECT 9, 'tree', CAST(p.polqual AS TEXT), NULL"
    "  FROM rel CROSS JOIN LATERAL (SELECT p.polqual FROM pg_policy p WHERE p.polrelid = rel.oid AND p.polqual IS NOT NULL OFFSET 0) AS p"
    " UNION ALL SELECT 9, 'tree', CAST(x.e AS TEXT), NULL"
    "  FROM rel CROSS JOIN LATERAL (SELECT i.indexprs, i.indpred FROM pg_index i WHERE i.indrelid = rel.oid OFFSET 0) AS i"
    "  CROSS JOIN LATERAL (VALUES (i.indexprs), (i.indpred)) AS x(e) WHERE x.e IS NOT NULL"
    " UNION ALL SELECT 9, 'tree', CAST(c.conbin AS TEXT), NULL"
    "  FROM rel CROSS JOIN LATERAL (SELECT c.conbin FROM pg_constraint c WHERE c.conrelid = rel.oid AND c.contype = 'c'"
    "   AND c.conbin IS NOT NULL OFFSET 0) AS c"
    " UNION ALL SELECT 9, 'tree', CAST(pt.partexprs AS TEXT), NULL"
    "  FROM rel CROSS JOIN LATERAL (SELECT pt.partexprs FROM pg_partitioned_table pt WHERE pt.partrelid = rel.oid"
    "   AND pt.partexprs IS NOT NULL OFFSET 0) AS pt"
    " UNION ALL SELECT 9, 'tree', CAST(c.relpartbound AS TEXT), NULL"
    "  FROM rel CROSS JOIN LATERAL (SELECT c.relpartbound FROM pg_class c WHERE c.oid = rel.oid AND c.relpartbound IS NOT NULL OFFSET 0) AS c"
    " UNION ALL SELECT 9, 'tree', s.e, NULL"
    "  FROM rel CROSS JOIN LATERAL (SELECT to_jsonb(s) ->> 'stxexprs' AS e FROM pg_statistic_ext s WHERE s.stxrelid = rel.oid OFFSET 0) AS s"
    "  WHERE s.e IS NOT NULL"
    " UNION ALL SELECT 9, 'tree', CAST(d.adbin AS TEXT), NULL"
    "  FROM rel CROSS JOIN LATERAL (SELECT d.adbin FROM pg_attrdef d JOIN pg_attribute a ON a.attrelid = d.adrelid AND a.attnum = d.adnum"
    "   WHERE d.adrelid = rel.oid AND a.attgenerated <> '' OFFSET 0) AS d"
    " ORDER BY 1, 2, 3");

// What the types and relations reach where the database holds objects of
// those kinds made later: $1 types, $2 relations (with their children), $3
// operator families and $4 operator classes the tree names, $5 the first id
// of objects made later, $6 … $10 whether types, operator classes or
// families, casts, access methods and foreign-data wrappers were made later.
// The types are those named with the relations' column types, and with
// their element, base, range and multirange types and the columns of row
// types. Rows as ReachedSql's refusals.
const QString LaterSql = QStringLiteral(
    "WITH RECURSIVE"
    " later(first, types, classes, casts, methods, wrappers) AS (SELECT CAST($5 AS oid), CAST($6 AS boolean), CAST($7 AS boolean),"
    "  CAST($8 AS boolean), CAST($9 AS boolean), CAST($10 AS boolean)),"
    " rel(oid) AS (SELECT unnest(CAST($2 AS oid[]))),"
    " ty(oid) AS (SELECT t.oid FROM (SELECT unnest(CAST($1 AS oid[])) AS oid"
    "   UNION SELECT a.atttypid FROM rel CROSS JOIN LATERAL (SELECT a.atttypid FROM pg_attribute a"
    "    WHERE a.attrelid = rel.oid AND a.attnum > 0 AND NOT a.attisdropped OFFSET 0) AS a) AS t, later l"
    "   WHERE l.types OR l.classes OR l.casts"
    "  UNION SELECT v.x FROM ty CROSS JOIN LATERAL (SELECT t.typelem, t.typbasetype, t.typrelid FROM pg_type t WHERE t.oid = ty.oid OFFSET 0) AS t"
    "   CROSS JOIN LATERAL ("
    "   SELECT t.typelem UNION ALL SELECT t.typbasetype"
    "   UNION ALL SELECT g.rngsubtype FROM pg_range g WHERE g.rngtypid = ty.oid"
    "   UNION ALL SELECT g.rngtypid FROM pg_range g WHERE CAST(to_jsonb(g) ->> 'rngmultitypid' AS oid) = ty.oid"
    "   UNION ALL SELECT c.atttypid FROM pg_attribute c WHERE c.attrelid = t.typrelid AND c.attnum > 0 AND NOT c.attisdropped"
    "  ) AS v(x) WHERE v.x <> 0),"
    // The operator families the server compares, sorts and hashes the types
    // with by default, and those the tree names.
    " defam(oid) AS (SELECT k.opcfamily FROM pg_opclass k, later l WHERE l.classes AND k.opcdefault AND k.opcmethod IN (403, 405)"
    "  AND k.opcintype IN (SELECT oid FROM ty) UNION SELECT unnest(CAST($3 AS oid[])))"
    // Types made later but the row types of relations (and their arrays),
    // whose columns are in the closure.
    " SELECT 3, 'type', format_type(t.oid, NULL), NULL"
    "  FROM ty CROSS JOIN LATERAL (SELECT * FROM pg_type t WHERE t.oid = ty.oid OFFSET 0) AS t CROSS JOIN later l"
    "  WHERE l.types AND t.oid >= l.first"
    "   AND NOT EXISTS (SELECT 1 FROM pg_class c WHERE c.oid = t.typrelid AND c.relkind IN ('r', 'v', 'm', 'p', 'f', 'S'))"
    "   AND NOT EXISTS (SELECT 1 FROM pg_type e JOIN pg_class c ON c.oid = e.typrelid"
    "    WHERE e.oid = t.typelem AND e.typarray = t.oid AND c.relkind IN ('r', 'v', 'm', 'p', 'f', 'S'))"
    " UNION ALL SELECT 3, 'missing', CAST(ty.oid AS TEXT), NULL FROM ty WHERE NOT EXISTS (SELECT 1 FROM pg_type t WHERE t.oid = ty.oid)"
    // Casts made later between two types the statement handles, and the
    // comparing and hashing the server looks up for them by default.
    " UNION ALL SELECT 4, 'cast', format_type(c.castsource, NULL) || ' → ' || format_type(c.casttarget, NULL), NULL"
    "  FROM pg_cast c CROSS JOIN later l WHERE l.casts AND c.oid >= l.first"
    "   AND c.castsource IN (SELECT oid FROM ty) AND c.casttarget IN (SELECT oid FROM ty)"
    " UNION ALL SELECT 5, 'class', CAST(k.opcname AS TEXT), NULL FROM pg_opclass k CROSS JOIN later l"
    "  WHERE l.classes AND (k.oid >= l.first OR k.opcfamily >= l.first) AND ((k.opcdefault AND k.opcmethod IN (403, 405)"
    "   AND k.opcintype IN (SELECT oid FROM ty)) OR k.oid = ANY(CAST($4 AS oid[])))"
    " UNION ALL SELECT 5, 'class', CAST(f.opfname AS TEXT), NULL FROM pg_opfamily f CROSS JOIN later l"
    "  WHERE l.classes AND f.oid = ANY(CAST($3 AS oid[])) AND f.oid >= l.first"
    " UNION ALL SELECT 5, 'class', CAST(f.opfname AS TEXT), NULL FROM pg_amop a JOIN defam ON a.amopfamily = defam.oid"
    "  JOIN pg_opfamily f ON f.oid = a.amopfamily CROSS JOIN later l WHERE l.classes AND (a.oid >= l.first OR a.amopopr >= l.first)"
    "   AND a.amoplefttype IN (SELECT oid FROM ty) AND a.amoprighttype IN (SELECT oid FROM ty)"
    " UNION ALL SELECT 5, 'class', CAST(f.opfname AS TEXT), NULL FROM pg_amproc a JOIN defam ON a.amprocfamily = defam.oid"
    "  JOIN pg_opfamily f ON f.oid = a.amprocfamily CROSS JOIN later l"
    "  WHERE l.classes AND (a.oid >= l.first OR CAST(a.amproc AS oid) >= l.first)"
    "   AND a.amproclefttype IN (SELECT oid FROM ty) AND a.amprocrighttype IN (SELECT oid FROM ty)"
    // The relations: their access methods, their indexes' operator classes
    // and methods, foreign tables' wrappers, partition keys' classes.
    " UNION ALL SELECT 6, 'method', CAST(c.relname AS TEXT), CAST(am.amname AS TEXT)"
    "  FROM rel CROSS JOIN LATERAL (SELECT * FROM pg_class c WHERE c.oid = rel.oid OFFSET 0) AS c"
    "  JOIN pg_am am ON am.oid = c.relam CROSS JOIN later l WHERE l.methods AND c.relam >= l.first"
    " UNION ALL SELECT 6, 'index', CAST(c.relname AS TEXT), CAST(k.opcname AS TEXT)"
    "  FROM rel CROSS JOIN LATERAL (SELECT * FROM pg_index i WHERE i.indrelid = rel.oid OFFSET 0) AS i"
    "  JOIN pg_class c ON c.oid = i.indrelid CROSS JOIN LATERAL unnest(CAST(i.indclass AS oid[])) AS x(oid)"
    "  JOIN pg_opclass k ON k.oid = x.oid CROSS JOIN later l"
    "  WHERE l.classes AND (k.oid >= l.first OR k.opcfamily >= l.first OR k.opcmethod >= l.first)"
    " UNION ALL SELECT 6, 'indexmethod', CAST(c.relname AS TEXT), CAST(am.amname AS TEXT)"
    "  FROM rel CROSS JOIN LATERAL (SELECT * FROM pg_index i WHERE i.indrelid = rel.oid OFFSET 0) AS i"
    "  JOIN pg_class c ON c.oid = i.indrelid JOIN pg_class ic ON ic.oid = i.indexrelid JOIN pg_am am ON am.oid = ic.relam"
    "  CROSS JOIN later l WHERE l.methods AND ic.relam >= l.first"
    " UNION ALL SELECT 6, 'wrapper', CAST(c.relname AS TEXT), CAST(w.fdwname AS TEXT)"
    "  FROM rel CROSS JOIN LATERAL (SELECT * FROM pg_foreign_table ft WHERE ft.ftrelid = rel.oid OFFSET 0) AS ft"
    "  JOIN pg_class c ON c.oid = ft.ftrelid JOIN pg_foreign_server s ON s.oid = ft.ftserver"
    "  JOIN pg_foreign_data_wrapper w ON w.oid = s.srvfdw CROSS JOIN later l WHERE l.wrappers AND (w.oid >= l.first OR w.fdwhandler >= l.first)"
    " UNION ALL SELECT 6, 'partition', CAST(c.relname AS TEXT), CAST(k.opcname AS TEXT)"
    "  FROM rel CROSS JOIN LATERAL (SELECT * FROM pg_partitioned_table pt WHERE pt.partrelid = rel.oid OFFSET 0) AS pt"
    "  JOIN pg_class c ON c.oid = pt.partrelid"
    "  CROSS JOIN LATERAL unnest(CAST(pt.partclass AS oid[])) AS x(oid) JOIN pg_opclass k ON k.oid = x.oid"
    "  CROSS JOIN later l WHERE l.classes AND (k.oid >= l.first OR k.opcfamily >= l.first)"
    " ORDER BY 1, 2, 3");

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
    {"operator", u"用了数据库自带以外的运算符（%1）"},
    {"type", u"用了数据库自带以外的类型（%1）"},
    {"collation", u"用了数据库自带以外的排序规则（%1）"},
    {"cast", u"用了数据库自带以外的类型转换（%1）"},
    {"class", u"用了数据库自带以外的运算符类（%1）"},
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

} // namespace

QString viewTree(Conversation &talk, const QString &begin, const QString &end, const QString &endThenRun, const Statement &st,
                 TreeIds &tree)
{
    talk.simple(begin);
    QByteArray text;
    quint32 view = 0;
    try {
        // Through the extended protocol: one statement, the user's text
        // inside it as a subquery on lines of its own (a line comment at its
        // end stays inside), its values typed NULLs.
        talk.withValues(QStringLiteral("CREATE TEMPORARY VIEW %1 AS SELECT 1 FROM (\n%2\n) AS tavrin_typed").arg(CheckView, st.withNulls()), {});
        const pgwire::PgResult r = talk.withValues(
            QStringLiteral("SELECT CAST(r.ev_class AS TEXT), CAST(r.ev_action AS TEXT) FROM pg_rewrite r JOIN pg_class c ON c.oid = r.ev_class"
                           " WHERE c.relname = $1 AND c.relnamespace = pg_my_temp_schema() AND r.ev_type = '1'"),
            {pgwire::pgText(CheckView)});
        const LibPq &lib = pq();
        if (lib.PQntuples(r.get()) == 1 && !lib.PQgetisnull(r.get(), 0, 1)) {
            view = QByteArray(lib.PQgetvalue(r.get(), 0, 0)).toUInt();
            text = QByteArray(lib.PQgetvalue(r.get(), 0, 1), lib.PQgetlength(r.get(), 0, 1));
        }
    } catch (...) {
        if (!talk.abandoned())
            talk.simple(end);
        throw;
    }
    talk.simple(endThenRun);
    if (text.isEmpty() || view == 0)
        return CannotCheck;
    readTree(text, tree);
    if (!tree.unreadable.isEmpty())
        return CannotCheck;
    // The view's own row (its old and new) is no relation of the statement.
    tree.relations.remove(view);
    return QString();
}

namespace {

QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// The first refusal among the rows of `r` (order, what, name, second name),
// empty when none; the relations and trees among them go to `relations` and
// `next`.
QString refusalIn(const PGresult *r, QStringList *relations, TreeIds *next)
{
    const LibPq &lib = pq();
    for (int i = 0, n = lib.PQntuples(r); i < n; ++i) {
        const QByteArray what(lib.PQgetvalue(r, i, 1));
        if (what == "later") {
            continue;
        } else if (what == "relation") {
            if (relations)
                *relations << QString::fromLatin1(lib.PQgetvalue(r, i, 2));
        } else if (what == "tree") {
            if (next) {
                readTree(QByteArrayView(lib.PQgetvalue(r, i, 2), lib.PQgetlength(r, i, 2)), *next);
                if (!next->unreadable.isEmpty())
                    return CannotCheck;
            }
        } else {
            return refusalText(what, QString::fromUtf8(lib.PQgetvalue(r, i, 2)),
                               QString::fromUtf8(lib.PQgetvalue(r, i, 3)));
        }
    }
    return QString();
}

// The refusal of what a tree holds that its ids alone decide: a form of the
// server's own it cannot stop, a collation made later (one look for its
// name); empty when none.
QString refusedByForm(Conversation &talk, const TreeIds &tree)
{
    if (!tree.unstoppable.isEmpty())
        return refusalText("query", tree.unstoppable.first(), QString());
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

} // namespace

QString refusedByOrigin(Conversation &talk, const TreeIds &tree, Fit &fit)
{
    static const QString allowed = namesText(AllowedVolatileFunctions), running = namesText(QueryRunningFunctions, UnstoppableFunctions),
                         first = QString::number(FirstObjectId), none = QStringLiteral("{}");
    TreeIds next = tree;
    QSet<quint64> asked;
    for (;;) {
        if (const QString why = refusedByForm(talk, next); !why.isEmpty())
            return why;
        const QString functions = newIds(next.functions, 'f', fit, asked), operators = newIds(next.operators, 'o', fit, asked),
                      types = newIds(next.types, 't', fit, asked), relations = newIds(next.relations, 'r', fit, asked),
                      families = newIds(next.families, 'F', fit, asked), classes = newIds(next.classes, 'k', fit, asked);
        if (functions.isEmpty() && operators.isEmpty() && types.isEmpty() && relations.isEmpty() && families.isEmpty()
            && classes.isEmpty())
            break;
        next = {};
        QStringList reached;
        // The kinds of objects made later come with the job's first
        // functions and relations.
        if (!functions.isEmpty() || !operators.isEmpty() || !relations.isEmpty() || !fit.later) {
            const bool askKinds = !fit.later;
            const pgwire::PgResult r = talk.withValues(
                ReachedSql, {pgwire::pgText(functions.isEmpty() ? none : functions), pgwire::pgText(operators.isEmpty() ? none : operators),
                             pgwire::pgText(relations.isEmpty() ? none : relations), pgwire::pgText(first), pgwire::pgText(allowed),
                             pgwire::pgText(running), pgwire::pgText(boolText(askKinds))});
            if (askKinds) {
                // The first row: the flags in LaterKindsSql's order.
                const LibPq &lib = pq();
                const bool there = lib.PQntuples(r.get()) > 0 && QByteArrayView(lib.PQgetvalue(r.get(), 0, 1)) == "later";
                const QList<QByteArray> flags = there ? QByteArray(lib.PQgetvalue(r.get(), 0, 2)).split(',') : QList<QByteArray>();
                if (flags.size() != 6)
                    return CannotCheck;
                LaterKinds later;
                bool *into[] = {&later.types, &later.classes, &later.casts, &later.methods, &later.wrappers, &later.textSearch};
                for (int c = 0; c < 6; ++c)
                    *into[c] = flags[c] == "t" || flags[c] == "true";
                fit.later = later;
            }
            if (const QString why = refusalIn(r.get(), &reached, &next); !why.isEmpty())
                return why;
        }
        const LaterKinds &later = *fit.later;
        const bool typesMatter = later.types || later.classes || later.casts;
        const bool relationsMatter = typesMatter || later.methods || later.wrappers;
        const bool askTypes = typesMatter && (!types.isEmpty() || !reached.isEmpty() || !families.isEmpty() || !classes.isEmpty());
        if (askTypes || (relationsMatter && !reached.isEmpty())) {
            const pgwire::PgResult r = talk.withValues(
                LaterSql, {pgwire::pgText(types.isEmpty() ? none : types), pgwire::pgText(arrayText(reached)),
                           pgwire::pgText(families.isEmpty() ? none : families), pgwire::pgText(classes.isEmpty() ? none : classes),
                           pgwire::pgText(first), pgwire::pgText(boolText(later.types)), pgwire::pgText(boolText(later.classes)),
                           pgwire::pgText(boolText(later.casts)), pgwire::pgText(boolText(later.methods)),
                           pgwire::pgText(boolText(later.wrappers))});
            if (const QString why = refusalIn(r.get(), nullptr, nullptr); !why.isEmpty())
                return why;
        }
    }
    fit.ids.unite(asked);
    return QString();
}

void forgetJobFindings(Fit &fit)
{
    // The server's own functions and operators stay as they were found;
    // relations (their views, policies and indexes may have changed) and
    // types (a cast or an operator class may have been added for them) are
    // asked about again.
    fit.ids.removeIf([](quint64 key) {
        const char kind = char(key >> 32);
        return kind == 'r' || kind == 't' || quint32(key) >= FirstObjectId;
    });
    fit.later.reset();
    if (fit.statements.size() > 1000)
        fit.statements.clear();
}

} // namespace db::typed

#include "typedquery.h"

#include "connection.h"
#include "libsqlite.h"
#include "pgwire.h"
#include "settings.h"

#include <QAtomicInteger>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <memory>
#include <poll.h>
#include <sqlite3.h>

namespace db {

namespace typed {

// Both engines' names go on through every character beyond ASCII (a
// full-width bracket, an ideographic space), as through letters and digits.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c.unicode() >= 0x80; }

const QString MarkerText = QStringLiteral("含有参数标记");
const QString QuoteText = QStringLiteral("引号不成对");

// A text read as the engine's lexer reads it: the words outside quoted
// texts and comments (quoted names count, split into their words), in upper
// case; and where the '?' markers stand.
struct Scan {
    QString why;
    QStringList words;
    QList<qsizetype> markers;
};

// `sql` with the marker at `markers[i]` replaced by `replacement(i)`.
QString replaceMarkers(const QString &sql, const QList<qsizetype> &markers, const std::function<QString(qsizetype)> &replacement)
{
    QString out;
    out.reserve(sql.size() + markers.size() * 4);
    qsizetype copied = 0;
    for (qsizetype i = 0; i < markers.size(); ++i) {
        out += QStringView(sql).mid(copied, markers[i] - copied);
        out += replacement(i);
        copied = markers[i] + 1;
    }
    out += QStringView(sql).mid(copied);
    return out;
}

Scan scan(const QString &sql, Engine engine, bool markersAllowed)
{
    Scan s;
    const bool pg = engine == Engine::PostgreSQL;
    QString word;
    auto endWord = [&] {
        if (!word.isEmpty())
            s.words << word.toUpper();
        word.clear();
    };
    auto refuse = [&](const QString &why) {
        s.why = why;
        return s;
    };
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == u'\'') {
            // A text; on PostgreSQL E'…' takes backslash escapes.
            const bool escapes = pg && word.compare(u"E", Qt::CaseInsensitive) == 0;
            endWord();
            qsizetype j = i + 1;
            bool closed = false;
            for (; j < n; ++j) {
                if (escapes && sql[j] == u'\\') {
                    ++j;
                    continue;
                }
                if (sql[j] == u'\'') {
                    if (j + 1 < n && sql[j + 1] == u'\'') {
                        ++j;
                        continue;
                    }
                    closed = true;
                    break;
                }
            }
            if (!closed)
                return refuse(QuoteText);
            i = j;
            continue;
        }
        QChar close;
        if (c == u'"')
            close = u'"';
        else if (!pg && c == u'`')
            close = u'`';
        else if (!pg && c == u'[')
            close = u']';
        if (!close.isNull()) {
            // A quoted name: its words count as words.
            endWord();
            qsizetype j = i + 1;
            bool closed = false;
            for (; j < n; ++j) {
                if (sql[j] == close) {
                    if (close != u']' && j + 1 < n && sql[j + 1] == close) {
                        ++j;
                        endWord();
                        continue;
                    }
                    closed = true;
                    break;
                }
                if (isWordChar(sql[j]))
                    word += sql[j];
                else
                    endWord();
            }
            endWord();
            if (!closed)
                return refuse(close == u']' ? QStringLiteral("方括号不成对") : QuoteText);
            i = j;
            continue;
        }
        if (c == u'&' && (next == u'\'' || next == u'"') && word.compare(u"U", Qt::CaseInsensitive) == 0)
            return refuse(QStringLiteral("含有 Unicode 转义写法（U&）"));
        if (c == u'-' && next == u'-') {
            // PostgreSQL ends a line comment at a carriage return too.
            endWord();
            qsizetype eol = i + 2;
            while (eol < n && sql[eol] != u'\n' && !(pg && sql[eol] == u'\r'))
                ++eol;
            i = eol;
            continue;
        }
        if (c == u'/' && next == u'*') {
            // PostgreSQL nests block comments and SQLite does not: a comment
            // inside a comment is read differently by the two, so refused.
            endWord();
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype inner = sql.indexOf(QStringLiteral("/*"), i + 2);
            if (end < 0)
                return refuse(QStringLiteral("注释没有结束"));
            if (inner >= 0 && inner < end)
                return refuse(QStringLiteral("含有嵌套的注释"));
            i = end + 1;
            continue;
        }
        if (c == u'$') {
            if (!word.isEmpty() && !word[0].isDigit()) {
                word += c; // inside a name (a$b)
                continue;
            }
            endWord();
            if (!pg)
                return refuse(isWordChar(next) ? MarkerText : QStringLiteral("含有不能识别的符号（$）"));
            if (next.isDigit())
                return refuse(MarkerText);
            // $tag$…$tag$ (the tag may be empty).
            qsizetype j = i + 1;
            while (j < n && isWordChar(sql[j]))
                ++j;
            if (j < n && sql[j] == u'$') {
                const QString tag = sql.mid(i, j - i + 1);
                const qsizetype end = sql.indexOf(tag, j + 1);
                if (end < 0)
                    return refuse(QuoteText);
                i = end + tag.size() - 1;
            }
            continue;
        }
        if (!pg && (c == u':' || c == u'@') && isWordChar(next))
            return refuse(MarkerText);
        if (c == u';')
            return refuse(QStringLiteral("含有多条语句"));
        if (c == u'?') {
            if (!markersAllowed)
                return refuse(MarkerText);
            // Glued to a name, a number or '$', the server would read the
            // numbered marker as part of it ($1 in a name, $$1 a quote).
            const QChar before = i > 0 ? sql[i - 1] : QChar();
            if (isWordChar(before) || before == u'$' || isWordChar(next) || next == u'$')
                return refuse(QStringLiteral("参数标记紧挨着名称、数字或 $ 符号"));
            endWord();
            s.markers << i;
            continue;
        }
        if (isWordChar(c)) {
            word += c;
            continue;
        }
        endWord();
    }
    endWord();
    return s;
}

// Server functions that act outside the statement's transaction or whose
// only use in a query is a refusal: by name, or by the beginning of the name.
const QString *deniedFunction(const QString &w)
{
    static const QStringList names = {
        QStringLiteral("SETVAL"), QStringLiteral("NEXTVAL"), QStringLiteral("SET_CONFIG"), QStringLiteral("TXID_CURRENT"),
        QStringLiteral("PG_CURRENT_XACT_ID"), QStringLiteral("PG_NOTIFY"), QStringLiteral("QUERY_TO_XML"),
        QStringLiteral("QUERY_TO_XMLSCHEMA"), QStringLiteral("QUERY_TO_XML_AND_XMLSCHEMA"), QStringLiteral("CURSOR_TO_XML"),
        QStringLiteral("CURSOR_TO_XMLSCHEMA"), QStringLiteral("LOAD_EXTENSION"), QStringLiteral("WRITEFILE"),
        QStringLiteral("READFILE"), QStringLiteral("FTS3_TOKENIZER")};
    static const QStringList prefixes = {
        QStringLiteral("PG_TERMINATE_"), QStringLiteral("PG_CANCEL_"), QStringLiteral("PG_SIGNAL_"), QStringLiteral("PG_READ_"),
        QStringLiteral("PG_LS_"), QStringLiteral("PG_STAT_FILE"), QStringLiteral("PG_STAT_RESET"), QStringLiteral("PG_RELOAD_"),
        QStringLiteral("PG_ROTATE_"), QStringLiteral("PG_FILE_"), QStringLiteral("PG_ADVISORY_"), QStringLiteral("PG_TRY_ADVISORY_"),
        QStringLiteral("PG_SLEEP"), QStringLiteral("PG_SWITCH_"), QStringLiteral("PG_CREATE_"), QStringLiteral("PG_DROP_"),
        QStringLiteral("PG_REPLICATION_"), QStringLiteral("PG_LOGICAL_"), QStringLiteral("PG_PROMOTE"), QStringLiteral("PG_LOG_"),
        QStringLiteral("PG_WAL_"), QStringLiteral("PG_BACKUP_"), QStringLiteral("PG_START_BACKUP"), QStringLiteral("PG_STOP_BACKUP"),
        QStringLiteral("PG_IMPORT_"), QStringLiteral("PG_EXPORT_"), QStringLiteral("PG_COPY_"), QStringLiteral("PG_SET_"),
        QStringLiteral("LO_"), QStringLiteral("DBLINK")};
    for (const QString &name : names)
        if (w == name)
            return &name;
    for (const QString &p : prefixes)
        if (w.startsWith(p))
            return &w;
    return nullptr;
}

QString check(const QString &sql, Engine engine, bool markersAllowed, qsizetype typedChars, Scan &s)
{
    static const QStringList writing = {
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("DROP"),
        QStringLiteral("ALTER"), QStringLiteral("CREATE"), QStringLiteral("INTO"), QStringLiteral("TRUNCATE"),
        QStringLiteral("GRANT"), QStringLiteral("REVOKE"), QStringLiteral("ATTACH"), QStringLiteral("DETACH"),
        QStringLiteral("PRAGMA"), QStringLiteral("VACUUM"), QStringLiteral("MERGE"), QStringLiteral("COPY"),
        QStringLiteral("CALL"), QStringLiteral("EXEC"), QStringLiteral("EXECUTE"), QStringLiteral("LOCK"),
        QStringLiteral("REINDEX"), QStringLiteral("ANALYZE"),
        QStringLiteral("LISTEN"), QStringLiteral("NOTIFY"), QStringLiteral("DISCARD"), QStringLiteral("REFRESH")};
    if (sql.contains(QChar(0)))
        return QStringLiteral("含有空字符（NUL）");
    const qsizetype typed = typedChars < 0 ? sql.size() : typedChars;
    if (typed > TypedQueryMaxChars)
        return QStringLiteral("语句太长（%1 个字符，最多 %2 个）").arg(typed).arg(TypedQueryMaxChars);
    s = scan(sql, engine, markersAllowed);
    if (!s.why.isEmpty())
        return s.why;
    if (s.words.isEmpty() || (s.words.first() != QStringLiteral("SELECT") && s.words.first() != QStringLiteral("WITH")))
        return QStringLiteral("不是查询语句");
    for (qsizetype i = 0; i < s.words.size(); ++i) {
        const QString &w = s.words[i];
        if ((w == QStringLiteral("UPDATE") || w == QStringLiteral("SHARE")) && i > 0
            && (s.words[i - 1] == QStringLiteral("FOR") || s.words[i - 1] == QStringLiteral("KEY")))
            return QStringLiteral("含有锁定数据行的子句（FOR %1）").arg(w);
        if (writing.contains(w))
            return QStringLiteral("含有写入数据的语句（%1）").arg(w);
        if (deniedFunction(w))
            return QStringLiteral("调用了查询中不能使用的函数（%1）").arg(w);
    }
    return QString();
}

QString timeoutText(int seconds)
{
    return QStringLiteral("运行超过 %1 秒仍未完成，已停止").arg(seconds);
}

QString rowLimitText(int most)
{
    return QStringLiteral("结果超过 %1 行，已停止").arg(most);
}

// A size in bytes as a user reads it: whole megabytes or kilobytes where it
// is one, else bytes.
QString sizeText(qint64 bytes)
{
    constexpr qint64 kb = 1024, mb = 1024 * 1024;
    if (bytes >= mb && bytes % mb == 0)
        return QStringLiteral("%1 MB").arg(bytes / mb);
    if (bytes >= kb && bytes % kb == 0)
        return QStringLiteral("%1 KB").arg(bytes / kb);
    return QStringLiteral("%1 字节").arg(bytes);
}

QString sizeLimitText(qint64 most)
{
    return QStringLiteral("结果超过 %1，已停止").arg(sizeText(most));
}

const QString WritesText = QStringLiteral("会改动数据");

// What a run may take: its time, its rows and their bytes, and whether one
// row is all the caller wants.
struct Limits {
    int seconds = 30;
    int maxRows = 100000;
    qint64 maxBytes = 256 * 1024 * 1024;
    bool firstRowOnly = false;
};

// Counts the rows and bytes a run hands over, and stops it at its limits.
class Taken {
public:
    explicit Taken(const Limits &limits) : m_limits(limits) {}
    // Notes one more row of `bytes` bytes, before it is handed over.
    void add(qint64 bytes)
    {
        if (!m_limits.firstRowOnly && ++m_rows > m_limits.maxRows)
            throw TypedQueryRefused(rowLimitText(m_limits.maxRows), TypedQueryRefused::TooManyRows);
        m_bytes += bytes;
        if (m_bytes > m_limits.maxBytes)
            throw TypedQueryRefused(sizeLimitText(m_limits.maxBytes), TypedQueryRefused::TooLarge);
    }

    qint64 rows() const { return m_rows; }
    qint64 bytes() const { return m_bytes; }

private:
    const Limits &m_limits;
    qint64 m_rows = 0, m_bytes = 0;
};

// What a value takes once held: a text two bytes a character (at most its
// UTF-8 bytes), other values their bytes, each a little more.
constexpr qint64 ValueOverhead = 16;

// A statement as asked for: its text with the '?' markers where the word
// check found them, and the values for them.
struct Statement {
    QString sql;
    QList<qsizetype> markers;
    std::vector<pgwire::PgParam> values;

    Statement(const QString &text, const QList<qsizetype> &at, const Params &params) : sql(text), markers(at)
    {
        values.reserve(size_t(params.size()));
        for (const QVariant &v : params)
            values.push_back(pgwire::pgValue(v));
    }

    // The text the server runs: the markers numbered $1, $2, …
    QString numbered() const
    {
        return replaceMarkers(sql, markers, [](qsizetype i) { return QLatin1Char('$') + QString::number(i + 1); });
    }

    // The statement and its values' types: what the server parses.
    QString key() const
    {
        QString k = numbered();
        for (const pgwire::PgParam &v : values)
            k += QLatin1Char('\0') + QString::number(v.type);
        return k;
    }
};

// An array value as the server reads it from text: "{a,b,…}".
QString arrayText(const QStringList &items)
{
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

// ---- What the server's trees name --------------------------------------------
//
// The server's text form of a query tree (its rewritten parse tree, its plan,
// a stored expression) names each thing the query calls by its id in a field
// of its own. Kinds: 'f' a function, 'o' an operator, 't' a type, 'F' an
// operator family, 'r' a relation.
struct TreeField {
    const char *name;
    char kind;
};
constexpr TreeField TreeFields[] = {
    // Calls: functions, casts, aggregates, window functions, function scans,
    // a window's range tests, a table sample's method.
    {"funcid", 'f'}, {"opfuncid", 'f'}, {"hashfuncid", 'f'}, {"negfuncid", 'f'}, {"aggfnoid", 'f'}, {"winfnoid", 'f'},
    {"startInRangeFunc", 'f'}, {"endInRangeFunc", 'f'}, {"tsmhandler", 'f'},
    // Operators: expressions, row comparisons, sorting, grouping, hashing.
    {"opno", 'o'}, {"eqop", 'o'}, {"sortop", 'o'}, {"opnos", 'o'}, {"sortOperators", 'o'}, {"grpOperators", 'o'},
    {"uniqOperators", 'o'}, {"dupOperators", 'o'}, {"partOperators", 'o'}, {"ordOperators", 'o'}, {"hashOperators", 'o'},
    {"hashoperators", 'o'}, {"indexorderbyops", 'o'},
    {"opfamilies", 'F'}, {"mergeFamilies", 'F'},
    // Types: of values, results, conversions, domains, columns.
    {"vartype", 't'}, {"consttype", 't'}, {"paramtype", 't'}, {"aggtype", 't'}, {"aggtranstype", 't'}, {"wintype", 't'},
    {"funcresulttype", 't'}, {"opresulttype", 't'}, {"resulttype", 't'}, {"minmaxtype", 't'}, {"casetype", 't'},
    {"coalescetype", 't'}, {"array_typeid", 't'}, {"element_typeid", 't'}, {"row_typeid", 't'}, {"typeId", 't'},
    {"type", 't'}, {"firstColType", 't'}, {"refcontainertype", 't'}, {"refelemtype", 't'}, {"refrestype", 't'},
    {"coltypes", 't'}, {"funccoltypes", 't'}, {"colTypes", 't'}, {"ctecoltypes", 't'},
    // Relations read.
    {"relid", 'r'}, {"relationOids", 'r'},
};

// A field and its id, or its list of ids: ":funcid 1234", ":sortOperators (o 97 98)".
// The server breaks a long tree's lines between its tokens.
const QString TreeIdPattern = QStringLiteral(":([A-Za-z_]+)\\s+(?:\\(o\\s+)?([0-9]+(?:\\s+[0-9]+)*)");

// A kind and an id in one number.
quint64 treeId(char kind, quint32 id) { return (quint64(quint8(kind)) << 32) | id; }
char kindOf(quint64 id) { return char(id >> 32); }

// The ids a tree names, and whether the server sent the tree at all.
struct TreeIds {
    QSet<quint64> ids;
    bool seen = false;
};

void readTree(const QString &tree, TreeIds &out)
{
    static const QRegularExpression pattern(TreeIdPattern);
    static const QHash<QString, char> kinds = [] {
        QHash<QString, char> h;
        for (const TreeField &f : TreeFields)
            h.insert(QString::fromLatin1(f.name), f.kind);
        return h;
    }();
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (auto it = pattern.globalMatch(tree); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const auto kind = kinds.constFind(m.captured(1));
        if (kind == kinds.cend())
            continue;
        for (const QString &n : m.captured(2).split(space, Qt::SkipEmptyParts))
            if (const quint32 id = n.toUInt(); id != 0)
                out.ids.insert(treeId(*kind, id));
    }
    out.seen = true;
}

// The first id the server gives objects made after its own (those made
// with the database cluster are taken as they are).
constexpr quint32 FirstObjectId = 16384;

// The functions a query may reach from the ids its tree names, walked in the
// catalog until nothing new is found: an operator's function, its negator
// and commutator (the planner puts them in), its selectivity estimators and
// the support functions of its btree and hash families (sorting, grouping,
// hashing, comparing); a function's planner support and an aggregate's
// parts; a type's input, output and subscripting functions, and its base,
// element, range and column types. Of those, the first that may not run, by
// name: a volatile function (but the allowed ones of the server's own), one
// that runs with its owner's rights (SECURITY DEFINER), or one of the
// server's that runs a query of its own over a relation it is given; and
// whether it is refused for its rights alone. Then, as texts for the caller
// to read ids from (readTree), the stored expressions the walk met: argument
// defaults (the planner puts them in) and domains' CHECK constraints (the
// executor looks them up as it runs).
const QString RefusedCallSql = QStringLiteral(
    "WITH RECURSIVE reached(kind, id) AS ("
    "  SELECT * FROM unnest(CAST($1 AS TEXT[]), CAST($2 AS oid[]))"
    "  UNION"
    "  SELECT n.kind, n.id FROM reached r CROSS JOIN LATERAL ("
    "   SELECT 'f', CAST(p.prosupport AS oid) FROM pg_proc p WHERE r.kind = 'f' AND p.oid = r.id"
    "   UNION ALL SELECT 'f', CAST(unnest(ARRAY[a.aggtransfn, a.aggfinalfn, a.aggcombinefn, a.aggserialfn, a.aggdeserialfn,"
    "     a.aggmtransfn, a.aggminvtransfn, a.aggmfinalfn]) AS oid) FROM pg_aggregate a WHERE r.kind = 'f' AND a.aggfnoid = r.id"
    "   UNION ALL SELECT 'o', a.aggsortop FROM pg_aggregate a WHERE r.kind = 'f' AND a.aggfnoid = r.id"
    "   UNION ALL SELECT 'f', CAST(unnest(ARRAY[o.oprcode, o.oprrest, o.oprjoin]) AS oid) FROM pg_operator o WHERE r.kind = 'o' AND o.oid = r.id"
    "   UNION ALL SELECT 'o', unnest(ARRAY[o.oprnegate, o.oprcom]) FROM pg_operator o WHERE r.kind = 'o' AND o.oid = r.id"
    "   UNION ALL SELECT 'F', m.amopfamily FROM pg_amop m WHERE r.kind = 'o' AND m.amopopr = r.id"
    "   UNION ALL SELECT 'f', CAST(s.amproc AS oid) FROM pg_amproc s JOIN pg_opfamily f ON f.oid = s.amprocfamily"
    "     JOIN pg_am am ON am.oid = f.opfmethod AND am.amname IN ('btree', 'hash') WHERE r.kind = 'F' AND s.amprocfamily = r.id"
    "   UNION ALL SELECT 'f', CAST(unnest(ARRAY[t.typinput, t.typoutput, t.typreceive, t.typsend, t.typsubscript]) AS oid)"
    "     FROM pg_type t WHERE r.kind = 't' AND t.oid = r.id"
    "   UNION ALL SELECT 't', unnest(ARRAY[t.typbasetype, t.typelem]) FROM pg_type t WHERE r.kind = 't' AND t.oid = r.id"
    "   UNION ALL SELECT 't', c.atttypid FROM pg_type t JOIN pg_attribute c ON c.attrelid = t.typrelid AND c.attnum > 0"
    "     AND NOT c.attisdropped WHERE r.kind = 't' AND t.oid = r.id"
    "   UNION ALL SELECT 'f', CAST(unnest(ARRAY[g.rngcanonical, g.rngsubdiff]) AS oid) FROM pg_range g WHERE r.kind = 't' AND g.rngtypid = r.id"
    "   UNION ALL SELECT 't', g.rngsubtype FROM pg_range g WHERE r.kind = 't' AND g.rngtypid = r.id"
    "  ) AS n(kind, id) WHERE r.id >= CAST($5 AS oid) AND n.id <> 0),"
    " refused AS (SELECT p.proname, p.prosecdef AND p.provolatile <> 'v' FROM reached r JOIN pg_proc p ON r.kind = 'f' AND p.oid = r.id"
    "  WHERE p.prosecdef"
    "   OR (p.provolatile = 'v' AND NOT (p.pronamespace = CAST('pg_catalog' AS regnamespace) AND p.proname = ANY(CAST($3 AS TEXT[]))))"
    "   OR (p.pronamespace = CAST('pg_catalog' AS regnamespace) AND p.proname = ANY(CAST($4 AS TEXT[])))"
    "  ORDER BY CAST(p.proname AS TEXT) LIMIT 1)"
    " SELECT 1, CAST(proname AS TEXT), secdef FROM refused AS x(proname, secdef)"
    " UNION ALL SELECT 2, CAST(p.proargdefaults AS TEXT), NULL FROM reached r JOIN pg_proc p ON r.kind = 'f' AND p.oid = r.id"
    "  WHERE r.id >= CAST($5 AS oid) AND p.proargdefaults IS NOT NULL"
    " UNION ALL SELECT 2, CAST(c.conbin AS TEXT), NULL FROM reached r JOIN pg_constraint c ON r.kind = 't' AND c.contypid = r.id"
    "  WHERE r.id >= CAST($5 AS oid) AND c.conbin IS NOT NULL");

// RefusedCallSql for ids all of the server's own objects, whose links lead
// only to the server's own functions: the functions among them alone ($1 the
// ids, $2 and $3 as $3 and $4 there).
const QString RefusedOwnCallSql = QStringLiteral(
    "SELECT 1, CAST(p.proname AS TEXT), p.prosecdef AND p.provolatile <> 'v' FROM pg_proc p"
    " WHERE p.oid = ANY(CAST($1 AS oid[])) AND (p.prosecdef"
    "  OR (p.provolatile = 'v' AND NOT (p.pronamespace = CAST('pg_catalog' AS regnamespace) AND p.proname = ANY(CAST($2 AS TEXT[]))))"
    "  OR (p.pronamespace = CAST('pg_catalog' AS regnamespace) AND p.proname = ANY(CAST($3 AS TEXT[]))))"
    " ORDER BY 2 LIMIT 1");

// Stable functions of the server's own that run a query over the relation
// they are given, out of the sight of the check.
constexpr const char *QueryRunningFunctions[] = {
    "table_to_xml",        "table_to_xmlschema",          "table_to_xml_and_xmlschema", "schema_to_xml",
    "schema_to_xmlschema", "schema_to_xml_and_xmlschema", "database_to_xml",            "database_to_xmlschema",
    "database_to_xml_and_xmlschema"};

template <size_t N>
QString namesText(const char *const (&names)[N])
{
    QStringList out;
    for (const char *name : names)
        out << QString::fromLatin1(name);
    return arrayText(out);
}

// ---- A conversation with the server under the program's own clock -----------

using Clock = std::chrono::steady_clock;

// How long the server has to answer a cancel, or to end a statement's
// transaction, before its connection is given up.
constexpr std::chrono::seconds Grace{3};

// A failure the server reported for a typed statement, without the
// statement's text: its message and detail, and its number; the time limit
// and a write in words.
[[noreturn]] void throwServerError(const PGresult *r, PGconn *conn, const QString &connection, int seconds)
{
    const LibPq &lib = pq();
    auto field = [&](int code) { return QString::fromUtf8(r ? lib.PQresultErrorField(r, code) : nullptr).trimmed(); };
    const QString number = field(PG_DIAG_SQLSTATE);
    if (number == QLatin1String("57014"))
        throw TypedQueryRefused(timeoutText(seconds), TypedQueryRefused::TimedOut);
    if (number == QLatin1String("25006"))
        throw TypedQueryRefused(WritesText);
    const bool lost = lib.PQstatus(conn) == CONNECTION_BAD || number.isEmpty() || number.startsWith(QLatin1String("08"))
                      || number.startsWith(QLatin1String("57P0"));
    if (lost) {
        NoteConnectionLost(connection);
        throw Error(QSqlError(QString(), ConnectionLostText(), QSqlError::ConnectionError, QString::fromLatin1(ConnectionLostNumber)),
                    QString(), true);
    }
    QString text = field(PG_DIAG_MESSAGE_PRIMARY);
    if (const QString detail = field(PG_DIAG_MESSAGE_DETAIL); !detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    throw Error(QSqlError(QStringLiteral("QPSQL: Unable to create query"), QStringLiteral("%1(%2)").arg(text, number),
                          QSqlError::StatementError, number),
                QString());
}

// Statements sent on a client connection and their results awaited by the
// program's clock: at the deadline the statement is cancelled, and a server
// that does not answer the cancel within Grace is given up (abandoned(): the
// connection is not to be used again). While it lasts, the server's notices
// carrying a tree are read for the ids they name (capture), the others
// passed on.
class Conversation {
public:
    Conversation(PGconn *conn, const QString &connection, Clock::time_point deadline, int seconds)
        : m_conn(conn), m_connection(connection), m_deadline(deadline), m_seconds(seconds)
    {
        // The driver leaves libpq's own receiver in place, which takes no
        // argument of its own.
        m_previous = pq().PQsetNoticeReceiver(m_conn, &Conversation::notice, this);
    }
    ~Conversation() { pq().PQsetNoticeReceiver(m_conn, m_previous, nullptr); }
    Conversation(const Conversation &) = delete;
    Conversation &operator=(const Conversation &) = delete;

    bool abandoned() const { return m_abandoned; }
    PGconn *conn() const { return m_conn; }

    // Statements without values, one after another; the last result.
    pgwire::PgResult simple(const QString &sql)
    {
        sent(pq().PQsendQuery(m_conn, sql.toUtf8().constData()));
        return results();
    }

    // One statement with values ($1, $2, …).
    pgwire::PgResult withValues(const QString &sql, const std::vector<pgwire::PgParam> &params)
    {
        const Values v(params);
        sent(pq().PQsendQueryParams(m_conn, sql.toUtf8().constData(), int(params.size()), v.types.data(), v.values.data(),
                                    v.lengths.data(), v.formats.data(), 0));
        return results();
    }

    // Parses `sql` as the unnamed statement, its values of the types of
    // `params`, without running it.
    void parse(const QString &sql, const std::vector<pgwire::PgParam> &params)
    {
        const Values v(params);
        sent(pq().PQsendPrepare(m_conn, "", sql.toUtf8().constData(), int(params.size()), v.types.data()));
        results();
    }

    // The server's description of the unnamed statement.
    pgwire::PgResult describe()
    {
        sent(pq().PQsendDescribePrepared(m_conn, ""));
        return results();
    }

    // The ids the trees titled `title` name that the server sends while
    // `step` runs.
    TreeIds capture(const char *title, const std::function<void()> &step)
    {
        m_title = title;
        m_tree = {};
        const auto done = qScopeGuard([&] { m_title = nullptr; });
        step();
        if (m_treeFailed)
            throw std::bad_alloc();
        return std::move(m_tree);
    }

    // Runs `sql` (without values) a row at a time, handing each row's result
    // to `take`; whatever `take` throws stops the statement first.
    void rows(const QString &sql, const std::function<void(const PGresult *)> &take)
    {
        sent(pq().PQsendQuery(m_conn, sql.toUtf8().constData()));
        pq().PQsetSingleRowMode(m_conn);
        pgwire::PgResult failure;
        for (pgwire::PgResult r = next(); r; r = next()) {
            const ExecStatusType status = pq().PQresultStatus(r.get());
            if (status == PGRES_SINGLE_TUPLE) {
                try {
                    take(r.get());
                } catch (...) {
                    stop();
                    throw;
                }
            } else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && !failure) {
                failure = std::move(r);
            }
        }
        if (failure)
            throwServerError(failure.get(), m_conn, m_connection, m_seconds);
    }

    // Stops what runs: a cancel, then its results waited for at most Grace.
    void stop()
    {
        cancel();
        m_deadline = Clock::now() + Grace;
        while (ready()) {
            PGresult *r = pq().PQgetResult(m_conn);
            if (!r)
                return;
            pq().PQclear(r);
        }
        m_abandoned = true;
    }

private:
    struct Values {
        std::vector<const char *> values;
        std::vector<int> lengths, formats;
        std::vector<Oid> types;
        explicit Values(const std::vector<pgwire::PgParam> &params)
        {
            for (const pgwire::PgParam &p : params) {
                values.push_back(p.value.isNull() ? nullptr : (p.value.isEmpty() ? "" : p.value.constData()));
                lengths.push_back(int(p.value.size()));
                formats.push_back(p.binary ? 1 : 0);
                types.push_back(p.type);
            }
        }
    };

    [[noreturn]] void lost()
    {
        NoteConnectionLost(m_connection);
        throw Error(QSqlError(QString(), ConnectionLostText(), QSqlError::ConnectionError, QString::fromLatin1(ConnectionLostNumber)),
                    QString(), true);
    }

    void sent(int ok)
    {
        if (!ok)
            lost();
    }

    // True once a result can be taken without waiting; false at the deadline.
    bool ready()
    {
        const LibPq &lib = pq();
        while (lib.PQisBusy(m_conn)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{lib.PQsocket(m_conn), POLLIN, 0};
            if (p.fd < 0)
                lost();
            if (::poll(&p, 1, int(std::min<qint64>(left, 1000))) < 0 && errno != EINTR)
                lost();
            if (!lib.PQconsumeInput(m_conn))
                lost();
        }
        return true;
    }

    [[noreturn]] void timeUp()
    {
        stop();
        throw TypedQueryRefused(timeoutText(m_seconds), TypedQueryRefused::TimedOut);
    }

    void cancel()
    {
        const LibPq &lib = pq();
        if (PGcancel *c = lib.PQgetCancel(m_conn)) {
            char error[256];
            lib.PQcancel(c, error, int(sizeof error));
            lib.PQfreeCancel(c);
        }
    }

    // The next result of what was sent, null after the last; the statement
    // stopped at the deadline.
    pgwire::PgResult next()
    {
        if (!ready())
            timeUp();
        return pgwire::PgResult(pq().PQgetResult(m_conn));
    }

    // Every result of what was sent; the last, or the first failure thrown.
    pgwire::PgResult results()
    {
        pgwire::PgResult last, failure;
        for (pgwire::PgResult r = next(); r; r = next()) {
            const ExecStatusType status = pq().PQresultStatus(r.get());
            if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
                last = std::move(r);
            else if (!failure)
                failure = std::move(r);
        }
        if (failure)
            throwServerError(failure.get(), m_conn, m_connection, m_seconds);
        if (!last)
            lost();
        return last;
    }

    static void notice(void *self, const PGresult *r)
    {
        auto *c = static_cast<Conversation *>(self);
        const LibPq &lib = pq();
        const char *primary = lib.PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
        if (!primary || (qstrcmp(primary, "rewritten parse tree:") != 0 && qstrcmp(primary, "plan:") != 0)) {
            if (c->m_previous)
                c->m_previous(nullptr, r);
            return;
        }
        // A tree outside a capture is of no use; one inside is read whole
        // (a second of the same title, as a function might raise, only adds
        // ids).
        if (!c->m_title || qstrcmp(primary, c->m_title) != 0)
            return;
        try {
            readTree(QString::fromUtf8(lib.PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL)), c->m_tree);
        } catch (...) {
            c->m_treeFailed = true;
        }
    }

    PGconn *m_conn;
    QString m_connection;
    Clock::time_point m_deadline;
    int m_seconds;
    PQnoticeReceiver m_previous = nullptr;
    const char *m_title = nullptr;
    TreeIds m_tree;
    bool m_treeFailed = false, m_abandoned = false;
};

// What one connection has found fit: the ids its checks passed and, by
// statement, that it gives columns.
struct Fit {
    QSet<quint64> ids;
    QSet<QString> statements;
};

// Whether `tree` names anything the catalog has not been asked about.
bool asksCatalog(const TreeIds &tree, const Fit &fit)
{
    return std::any_of(tree.ids.cbegin(), tree.ids.cend(), [&](quint64 id) { return kindOf(id) != 'r' && !fit.ids.contains(id); });
}

// The first function the ids of `tree` reach that may not run, as the
// refusal's text; empty when none. Ids found fit before are not asked about
// again; the stored expressions the walk meets are read for more ids, and
// those asked about in turn, until nothing new is found.
QString refusedCall(Conversation &talk, const TreeIds &tree, Fit &fit)
{
    static const std::vector<pgwire::PgParam> fixed{pgwire::pgText(namesText(AllowedVolatileFunctions)),
                                                    pgwire::pgText(namesText(QueryRunningFunctions)),
                                                    pgwire::pgText(QString::number(FirstObjectId))};
    QSet<quint64> asked;
    TreeIds next = tree;
    for (;;) {
        QStringList kinds, ids;
        bool ownOnly = true;
        for (const quint64 id : std::as_const(next.ids)) {
            if (kindOf(id) == 'r' || fit.ids.contains(id) || asked.contains(id))
                continue;
            kinds << QString(QLatin1Char(kindOf(id)));
            ids << QString::number(quint32(id));
            asked.insert(id);
            ownOnly = ownOnly && quint32(id) < FirstObjectId;
        }
        if (ids.isEmpty())
            break;
        // The walk costs a fresh session some 15 ms of reading the catalog:
        // the server's own objects need none.
        std::vector<pgwire::PgParam> params;
        if (!ownOnly)
            params.push_back(pgwire::pgText(arrayText(kinds)));
        params.push_back(pgwire::pgText(arrayText(ids)));
        params.insert(params.end(), fixed.begin(), fixed.end() - (ownOnly ? 1 : 0));
        const Rows found = pgwire::resultRows(talk.withValues(ownOnly ? RefusedOwnCallSql : RefusedCallSql, params).get());
        next = {};
        for (const Row &r : found) {
            if (r.value(0).toInt() != 1) {
                readTree(r.value(1).toString(), next);
                continue;
            }
            const QString name = r.value(1).toString();
            if (r.value(2).toBool())
                return QStringLiteral("调用了以其所有者的权限运行的函数（%1）").arg(name);
            return QStringLiteral("调用了查询中不能使用的函数（%1）").arg(name);
        }
    }
    fit.ids.unite(asked);
    return QString();
}

// The name of the cursor a typed statement's rows are read through.
const QString CursorName = QStringLiteral("tavrin_typed_rows");

// Checks `st` on `talk`, in the transaction just begun with the rewritten
// tree sent as a notice (BeginSettings), and declares its cursor: the
// rewritten tree (views expanded, row-level security added) is read before
// the planner runs anything, then the plan of the very cursor before any
// row is fetched. The refusal, empty when the cursor is declared; the
// relations the statement reads in `relations`.
QString checkAndDeclare(Conversation &talk, const Statement &st, Fit &fit, QSet<quint32> &relations)
{
    const QString numbered = st.numbered();
    const QString cannotCheck = QStringLiteral("数据库未能检查它调用的函数");
    const TreeIds rewritten = talk.capture("rewritten parse tree:", [&] { talk.parse(numbered, st.values); });
    if (!rewritten.seen)
        return cannotCheck;
    for (const quint64 id : rewritten.ids)
        if (kindOf(id) == 'r')
            relations.insert(quint32(id));
    const QString key = st.key();
    if (!fit.statements.contains(key)) {
        if (pq().PQnfields(talk.describe().get()) == 0)
            return QStringLiteral("不是查询语句");
        fit.statements.insert(key);
    }
    // The catalog is asked with the trees off (its own statement would send
    // them), only about what is new.
    if (asksCatalog(rewritten, fit)) {
        talk.simple(QStringLiteral("SET LOCAL debug_print_rewritten = off"));
        if (const QString why = refusedCall(talk, rewritten, fit); !why.isEmpty())
            return why;
        talk.simple(QStringLiteral("SET LOCAL debug_print_plan = on"));
    } else {
        talk.simple(QStringLiteral("SET LOCAL debug_print_rewritten = off; SET LOCAL debug_print_plan = on"));
    }
    const TreeIds plan = talk.capture("plan:", [&] {
        talk.withValues(QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(CursorName) + numbered, st.values);
    });
    if (!plan.seen)
        return cannotCheck;
    // Fetching plans nothing; the frame's end takes the setting back first.
    if (!asksCatalog(plan, fit))
        return QString();
    talk.simple(QStringLiteral("SET LOCAL debug_print_plan = off"));
    return refusedCall(talk, plan, fit);
}

// Reads the declared cursor's rows in batches, each taken a row at a time,
// as many as the limits allow. The server gathers a batch whole before it
// sends it, so no batch asks for more rows than the row limit leaves, nor,
// at the widest row seen so far, than the size limit leaves; the first asks
// for one, and each next for at most four times as many as the one before.
void fetchRows(Conversation &talk, const Limits &limits, const std::function<void(const Row &)> &row)
{
    const LibPq &lib = pq();
    Taken taken(limits);
    QSqlRecord shape;
    QList<bool> texts;
    qint64 widest = 1, batch = 1;
    for (;;) {
        const qint64 asked = limits.firstRowOnly ? 1 : std::min(batch, qint64(limits.maxRows) + 1 - taken.rows());
        qint64 got = 0;
        talk.rows(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(asked).arg(CursorName), [&](const PGresult *r) {
            if (shape.isEmpty()) {
                shape = pgwire::resultShape(r);
                for (int c = 0; c < shape.count(); ++c)
                    texts << (pgwire::valueType(lib.PQftype(r, c)) == QMetaType::QString);
            }
            qint64 bytes = 0;
            for (int c = 0; c < texts.size(); ++c)
                bytes += qint64(lib.PQgetlength(r, 0, c)) * (texts[c] ? 2 : 1) + ValueOverhead;
            widest = std::max(widest, bytes);
            ++got;
            taken.add(bytes);
            row(pgwire::resultRow(r, 0, shape));
        });
        if (limits.firstRowOnly || got < asked)
            return;
        batch = std::clamp((limits.maxBytes - taken.bytes()) / widest, qint64(1), std::min(qint64(1000), batch * 4));
    }
}

// How a statement's transaction is opened and ended on a connection.
struct Frame {
    QString begin, end;
};

// What every typed statement's transaction runs under: the time limit on
// each statement (the server's own stop, behind the program's clock), texts
// read as the word check read them (backslashes in '…' plain), a cursor
// planned for all its rows, no compiling of expressions (it costs more than
// a typed query's run gains), and the server's trees sent as notices in
// their plain layout.
QString beginSettings(int seconds)
{
    return QStringLiteral("; SET LOCAL statement_timeout = %1; SET LOCAL standard_conforming_strings = on;"
                          " SET LOCAL cursor_tuple_fraction = 1; SET LOCAL debug_pretty_print = off;"
                          " SET LOCAL client_min_messages = log; SET LOCAL jit = off; SET LOCAL debug_print_rewritten = on")
        .arg(qint64(seconds) * 1000);
}

// Ends what `frame` began, under a clock of Grace; false when that failed.
bool endFrame(PGconn *conn, const QString &connection, const Frame &frame)
{
    try {
        Conversation talk(conn, connection, Clock::now() + Grace, int(Grace.count()));
        talk.simple(frame.end);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// A refused read named in words: the first relation of the statement that
// the session's user may not read.
[[noreturn]] void throwRefusedRead(PGconn *conn, const QString &connection, const QSet<quint32> &relations, const Error &e)
{
    try {
        QStringList ids;
        for (const quint32 id : relations)
            ids << QString::number(id);
        Conversation talk(conn, connection, Clock::now() + Grace, int(Grace.count()));
        const Rows rows = pgwire::resultRows(
            talk.withValues(QStringLiteral("SELECT CAST(current_user AS TEXT), CAST(relname AS TEXT) FROM pg_class"
                                           " WHERE oid = ANY(CAST($1 AS oid[])) AND NOT has_table_privilege(oid, 'SELECT')"
                                           " ORDER BY relname LIMIT 1"),
                            {pgwire::pgText(arrayText(ids))})
                .get());
        if (!rows.isEmpty())
            throw Error(QSqlError(QString(),
                                  QStringLiteral("数据库用户“%1”无权读取表“%2”").arg(rows.first().value(0).toString(), rows.first().value(1).toString()),
                                  QSqlError::StatementError, e.number()),
                        QString());
    } catch (const Error &named) {
        if (named.number() == e.number() && !named.isConnectionLost())
            throw;
    } catch (const std::exception &) {
    }
    throw e;
}

// Checks and, given `row`, runs `st` on `conn` within `frame`: the refusal
// (empty when it ran, or without `row` when it may run). `ended` is false
// when the frame could not be ended or the server was given up: the
// connection is not to be used again.
QString runFramed(PGconn *conn, const QString &connection, const Frame &frame, Fit &fit, const Statement &st, const Limits &limits,
                  const std::function<void(const Row &)> *row, bool &ended)
{
    ended = false;
    QSet<quint32> relations;
    QString why;
    std::exception_ptr failure;
    bool abandoned = false;
    {
        Conversation talk(conn, connection, Clock::now() + std::chrono::seconds(limits.seconds), limits.seconds);
        try {
            talk.simple(frame.begin);
            why = checkAndDeclare(talk, st, fit, relations);
            if (why.isEmpty() && row)
                fetchRows(talk, limits, *row);
        } catch (...) {
            failure = std::current_exception();
        }
        abandoned = talk.abandoned();
    }
    if (!abandoned)
        ended = endFrame(conn, connection, frame);
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const Error &e) {
            if (ended && e.number() == QLatin1String("42501"))
                throwRefusedRead(conn, connection, relations, e);
            throw;
        }
    }
    return why;
}

QAtomicInteger<quint64> connectionsOpened;

// How long a connection kept between jobs may lie idle and still be used,
// and how much longer the server keeps it before it ends the session itself.
QAtomicInteger<qint64> idleLimitMs = 60000;
constexpr std::chrono::milliseconds IdleServerMargin{10000};

std::chrono::milliseconds idleLimit()
{
    return std::chrono::milliseconds(idleLimitMs.loadRelaxed());
}

// The server's reason for refusing a login, without the client library's
// words around it.
QString loginReason(const QSqlError &err)
{
    QString text = err.databaseText().trimmed();
    if (text.isEmpty())
        text = err.driverText().trimmed();
    if (const qsizetype at = text.indexOf(QLatin1String("FATAL:")); at >= 0)
        text = text.mid(at + 6).trimmed();
    return text;
}

// A connection of the runner's own, cloned from the connection `source`,
// logged in as [DBConfig] QueryUID when that is set.
class OwnConnection {
public:
    explicit OwnConnection(const Db &db)
        : m_name(QStringLiteral("TypedQuery%1").arg(counter.fetchAndAddRelaxed(1))), m_source(db.handle().connectionName()),
          m_identity(identity(db.handle()))
    {
        auto removed = qScopeGuard([&] { remove(); });
        QSqlDatabase h = QSqlDatabase::cloneDatabase(db.handle(), m_name);
        const QString user = queryUser();
        if (!user.isEmpty()) {
            h.setUserName(user);
            h.setPassword(queryPassword());
        }
        if (!h.open()) {
            // A refused login is no lost connection: the server's reason.
            const QString who = user.isEmpty() ? QStringLiteral("数据库用户“%1”").arg(h.userName())
                                               : QStringLiteral("查询用的数据库用户“%1”（[DBConfig] QueryUID）").arg(user);
            throw Error(QSqlError(QString(), QStringLiteral("%1未能登录：%2").arg(who, loginReason(h.lastError())),
                                  QSqlError::ConnectionError, h.lastError().nativeErrorCode()),
                        QString());
        }
        connectionsOpened.fetchAndAddRelaxed(1);
        const QString refused = common::PrepareSession(h);
        if (!refused.isEmpty())
            throw Error(QSqlError(refused, QString(), QSqlError::ConnectionError), QString());
        // Kept idle between jobs, the session ends by itself a little after
        // the runner stops using it (servers before 14 know no such limit:
        // there the runner's own limit alone holds).
        QSqlQuery idle(h);
        idle.prepare(QStringLiteral("SELECT set_config('idle_session_timeout', CAST(? AS TEXT), false) FROM pg_settings"
                                    " WHERE name = 'idle_session_timeout'"));
        idle.addBindValue(QString::number((idleLimit() + IdleServerMargin).count()));
        idle.exec();
        idle.finish();
        m_idleSince = Clock::now();
        removed.dismiss();
    }
    ~OwnConnection() { remove(); }
    OwnConnection(const OwnConnection &) = delete;
    OwnConnection &operator=(const OwnConnection &) = delete;

    const QString &source() const { return m_source; }

    // Whether this connection is a clone of `db`'s as it now stands: the same
    // connection, set to the same server, database and user, and logged in
    // as the query role the settings now name.
    bool serves(const Db &db) const
    {
        const QSqlDatabase h = db.handle();
        return h.connectionName() == m_source && identity(h) == m_identity;
    }

    // Whether the connection is open and between transactions, fit for the
    // next statement, and has not lain idle past the runner's limit. Between
    // two statements the server sends nothing unless it is ending the
    // session (its idle limit, an administrator's command, a restart).
    bool usable() const
    {
        if (Clock::now() - m_idleSince > idleLimit())
            return false;
        PGconn *c = conn();
        if (!c || pq().PQstatus(c) != CONNECTION_OK || pq().PQtransactionStatus(c) != PQTRANS_IDLE)
            return false;
        pollfd p{pq().PQsocket(c), POLLIN, 0};
        return p.fd >= 0 && ::poll(&p, 1, 0) == 0;
    }

    // The server's refusal of `st`, empty when it may run: checked as it
    // would run, in a transaction rolled back.
    QString refusal(const Statement &st, int seconds)
    {
        bool ended = false;
        Limits limits;
        limits.seconds = seconds;
        const auto kept = qScopeGuard([&] {
            m_broken = m_broken || !ended;
            m_idleSince = Clock::now();
        });
        return runFramed(conn(), m_name, frame(seconds), m_fit, st, limits, nullptr, ended);
    }

    // Checks `st`, then runs it in a READ ONLY transaction, always rolled
    // back; the session's advisory locks and prepared statements, which
    // outlive a rollback, go with it. A server given up at the time limit
    // has its session ended from the program's own connection where that
    // connection's role may.
    void run(const Statement &st, const Limits &limits, const std::function<void(const Row &)> &row)
    {
        bool ended = false;
        const auto kept = qScopeGuard([&] {
            m_idleSince = Clock::now();
            if (!ended) {
                m_broken = true;
                endSession();
            }
        });
        if (const QString why = runFramed(conn(), m_name, frame(limits.seconds), m_fit, st, limits, &row, ended); !why.isEmpty())
            throw TypedQueryRefused(why);
    }

    bool broken() const { return m_broken; }

    // A new job begins on this connection: what the catalog said of the
    // office's objects found fit is asked again (one may have been replaced
    // since, under the same id); the server's own objects stay as they were
    // found, as the check takes them. The statements known to give columns
    // are kept, up to a bound.
    void beginJob()
    {
        m_fit.ids.removeIf([](quint64 id) { return quint32(id) >= FirstObjectId; });
        if (m_fit.statements.size() > 1000)
            m_fit.statements.clear();
    }

private:
    PGconn *conn() const { return pgwire::pgHandle(Db(m_name)); }

    Frame frame(int seconds) const
    {
        return {QStringLiteral("BEGIN TRANSACTION READ ONLY") + beginSettings(seconds),
                QStringLiteral("ROLLBACK; SELECT pg_advisory_unlock_all(); DEALLOCATE ALL; DISCARD SEQUENCES")};
    }

    // Ends the server session of a connection given up, from the connection
    // it was cloned from (errors ignored: the role may not have the right).
    void endSession()
    {
        PGconn *c = conn();
        if (!c || pq().PQstatus(c) != CONNECTION_OK)
            return;
        const int pid = pq().PQbackendPID(c);
        try {
            Db(m_source).scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
        } catch (const std::exception &) {
        }
    }

    static QString queryUser() { return common::GetSetting(QStringLiteral("DBConfig"), QStringLiteral("QueryUID")).trimmed(); }
    static QString queryPassword() { return common::GetSetting(QStringLiteral("DBConfig"), QStringLiteral("QueryPWD")); }

    // What a clone of `h` connects to, with the query role the settings name,
    // as a digest (the passwords are not kept a second time).
    static QByteArray identity(const QSqlDatabase &h)
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &part : {h.driverName(), h.hostName(), QString::number(h.port()), h.databaseName(), h.userName(),
                                    h.password(), h.connectOptions(), queryUser(), queryPassword()}) {
            hash.addData(part.toUtf8());
            hash.addData(QByteArrayView("\0", 1));
        }
        return hash.result();
    }

    void remove()
    {
        if (QSqlDatabase::contains(m_name)) {
            QSqlDatabase::database(m_name, false).close();
            QSqlDatabase::removeDatabase(m_name);
        }
        ResetConnectionState(m_name);
    }

    static inline QAtomicInteger<quint64> counter;
    QString m_name, m_source;
    QByteArray m_identity;
    Fit m_fit;
    bool m_broken = false;
    Clock::time_point m_idleSince;
};

// This thread's runner: how deep its jobs are nested, the connection it
// keeps once a statement opened it (from job to job, while it stays fit),
// and whether the running outermost job has used that connection yet.
struct Runner {
    int depth = 0;
    bool used = false;
    std::unique_ptr<OwnConnection> connection;
};

Runner &runner()
{
    thread_local Runner r;
    return r;
}

// The connection the running job keeps for `db`: the one kept from an
// earlier job when it serves `db` as the settings now stand and is still fit,
// else opened anew; nullptr when the running job already reads on a
// connection for another database.
OwnConnection *jobConnection(const Db &db)
{
    Runner &kept = runner();
    if (kept.connection && !kept.connection->serves(db)) {
        if (kept.used)
            return nullptr;
        kept.connection.reset();
    }
    if (kept.connection && (kept.connection->broken() || !kept.connection->usable()))
        kept.connection.reset();
    if (!kept.connection)
        kept.connection = std::make_unique<OwnConnection>(db);
    else if (!kept.used)
        kept.connection->beginJob();
    kept.used = true;
    return kept.connection.get();
}

// Runs (or, without `row`, checks) `st` inside the transaction the caller
// holds on `db`'s own connection, under a savepoint made read-only and
// always rolled back.
QString runInCallersTransaction(const Db &db, const Statement &st, const Limits &limits, const std::function<void(const Row &)> *row)
{
    PGconn *conn = pgwire::pgHandle(db);
    if (!conn)
        throw std::runtime_error("the database connection gives no client handle");
    const Frame frame{QStringLiteral("SAVEPOINT typed_query; SET LOCAL transaction_read_only = on") + beginSettings(limits.seconds),
                      QStringLiteral("ROLLBACK TO SAVEPOINT typed_query; RELEASE SAVEPOINT typed_query")};
    Fit fit;
    bool ended = false;
    const QString why = runFramed(conn, db.connectionName(), frame, fit, st, limits, row, ended);
    if (!ended) {
        // The caller's transaction cannot go on.
        NoteConnectionLost(db.connectionName());
        throw Error(QSqlError(QString(), ConnectionLostText(), QSqlError::ConnectionError, QString::fromLatin1(ConnectionLostNumber)),
                    QString(), true);
    }
    return why;
}

void runPostgres(const Db &db, const Statement &st, const Limits &limits, const std::function<void(const Row &)> &row)
{
    if (db.inTransaction()) {
        // Inside a transaction the caller holds (the demo database is made in
        // one) a second connection would not see its rows.
        if (const QString why = runInCallersTransaction(db, st, limits, &row); !why.isEmpty())
            throw TypedQueryRefused(why);
        return;
    }
    if (OwnConnection *kept = jobConnection(db)) {
        // A connection given up closes at once, its session ended.
        const auto closed = qScopeGuard([] {
            Runner &r = runner();
            if (r.connection && r.connection->broken())
                r.connection.reset();
        });
        kept->run(st, limits, row);
        return;
    }
    // Another database inside a job: the job's connection stays, and the
    // statement has a connection of its own.
    OwnConnection own(db);
    own.run(st, limits, row);
}

struct Deadline {
    std::chrono::steady_clock::time_point at;
    bool reached = false;
};

int onProgress(void *p)
{
    auto *d = static_cast<Deadline *>(p);
    if (std::chrono::steady_clock::now() < d->at)
        return 0;
    d->reached = true;
    return 1;
}

sqlite3 *sqliteHandle(const Db &db)
{
    const QVariant v = db.handle().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw std::runtime_error("the SQLite connection gives no handle");
    return *static_cast<sqlite3 *const *>(v.constData());
}

void runSqlite(const Db &db, const QString &sql, const Params &params, const Limits &limits,
               const std::function<void(const Row &)> &row)
{
    const int seconds = limits.seconds;
    const LibSqlite &api = sqlite();
    sqlite3 *h = sqliteHandle(db);
    // What the engine itself says of the text: one statement, reading only,
    // giving rows.
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *st = nullptr;
    const char *tail = nullptr;
    const int rc = api.sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &st, &tail);
    if (rc != SQLITE_OK)
        throw Error(QSqlError(QString::fromUtf8(api.sqlite3_errmsg(h)), QString(), QSqlError::StatementError, QString::number(rc)),
                    QString());
    if (!st)
        throw TypedQueryRefused(QStringLiteral("不是查询语句"));
    const bool readOnly = api.sqlite3_stmt_readonly(st) != 0;
    const int columns = api.sqlite3_column_count(st);
    api.sqlite3_finalize(st);
    if (tail && *tail) {
        sqlite3_stmt *more = nullptr;
        const int moreRc = api.sqlite3_prepare_v2(h, tail, -1, &more, nullptr);
        if (more)
            api.sqlite3_finalize(more);
        if (more || moreRc != SQLITE_OK)
            throw TypedQueryRefused(QStringLiteral("含有多条语句"));
    }
    if (!readOnly)
        throw TypedQueryRefused(WritesText);
    if (columns == 0)
        throw TypedQueryRefused(QStringLiteral("不是查询语句"));

    QSqlDatabase handle = db.handle();
    int queryOnly = 0;
    {
        QSqlQuery q(handle);
        if (q.exec(QStringLiteral("PRAGMA query_only")) && q.next())
            queryOnly = q.value(0).toInt();
        q.finish();
        if (!q.exec(QStringLiteral("PRAGMA query_only = 1")))
            throw Error(q.lastError(), QString());
    }
    Deadline deadline{std::chrono::steady_clock::now() + std::chrono::seconds(seconds)};
    api.sqlite3_progress_handler(h, 1000, onProgress, &deadline);
    const auto restored = qScopeGuard([&] {
        api.sqlite3_progress_handler(h, 0, nullptr, nullptr);
        QSqlQuery(handle).exec(queryOnly ? QStringLiteral("PRAGMA query_only = 1") : QStringLiteral("PRAGMA query_only = 0"));
    });
    QSqlQuery q(handle);
    q.setForwardOnly(true);
    auto failed = [&] {
        if (deadline.reached)
            throw TypedQueryRefused(timeoutText(seconds), TypedQueryRefused::TimedOut);
        throw Error(q.lastError(), QString());
    };
    if (!q.prepare(sql))
        failed();
    for (const QVariant &v : params)
        q.addBindValue(bindable(v, Engine::SQLite));
    if (!q.exec())
        failed();
    // Rows are stepped one at a time: the head stops after the first, a list
    // at the row limit or the size limit.
    Taken taken(limits);
    while (q.next()) {
        const QSqlRecord record = q.record();
        qint64 bytes = 0;
        for (int c = 0; c < record.count(); ++c) {
            const QVariant v = record.value(c);
            bytes += ValueOverhead
                     + (v.typeId() == QMetaType::QString      ? 2 * qint64(v.toString().size())
                        : v.typeId() == QMetaType::QByteArray ? qint64(v.toByteArray().size())
                                                              : 0);
        }
        taken.add(bytes);
        row(Row(record));
        if (limits.firstRowOnly)
            return;
    }
    if (q.lastError().isValid())
        failed();
}

} // namespace typed

TypedQueryJob::TypedQueryJob()
{
    typed::Runner &r = typed::runner();
    if (r.depth++ == 0)
        r.used = false;
}

TypedQueryJob::~TypedQueryJob()
{
    // The connection stays for the next job (unfit ones are closed as they
    // are found so).
    --typed::runner().depth;
}

void CloseTypedQueryConnection(const QString &connectionName)
{
    typed::Runner &r = typed::runner();
    if (r.connection && r.connection->source() == connectionName)
        r.connection.reset();
}

quint64 TypedQueryConnectionsOpened()
{
    return typed::connectionsOpened.loadRelaxed();
}

std::chrono::milliseconds TypedQueryIdleLimit()
{
    return typed::idleLimit();
}

void SetTypedQueryIdleLimit(std::chrono::milliseconds limit)
{
    typed::idleLimitMs.storeRelaxed(limit.count());
}

namespace {

// A whole number above 0 from section "DBConfig", else `fallback`.
int positiveSetting(const QString &key, int fallback)
{
    bool ok = false;
    const int value = common::GetSetting(QStringLiteral("DBConfig"), key).trimmed().toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

int QueryTimeoutSeconds()
{
    return positiveSetting(QStringLiteral("QueryTimeout"), 30);
}

int QueryMaxRows()
{
    return positiveSetting(QStringLiteral("QueryMaxRows"), 100000);
}

qint64 QueryMaxBytes()
{
    bool ok = false;
    const qint64 value = common::GetSetting(QStringLiteral("DBConfig"), QStringLiteral("QueryMaxBytes")).trimmed().toLongLong(&ok);
    return ok && value > 0 ? value : qint64(256) * 1024 * 1024;
}

QString CheckTypedQuery(const QString &sql, Engine engine, qsizetype typedChars)
{
    if (sql.trimmed().isEmpty() && !sql.contains(QChar(0)))
        return QString();
    typed::Scan s;
    return typed::check(sql, engine, false, typedChars, s);
}

void RunTypedQuery(const Db &db, const QString &sql, const Params &params, const std::function<void(const Row &)> &row,
                   const TypedQueryOptions &options)
{
    const Engine engine = db.engine();
    typed::Scan s;
    QString why = sql.trimmed().isEmpty() && !sql.contains(QChar(0)) ? QStringLiteral("没有查询语句")
                                                                      : typed::check(sql, engine, true, options.typedChars, s);
    if (why.isEmpty() && s.markers.size() != params.size())
        why = QStringLiteral("参数标记有 %1 个，而给出的值有 %2 个").arg(s.markers.size()).arg(params.size());
    if (!why.isEmpty())
        throw TypedQueryRefused(why);
    const typed::Limits limits{QueryTimeoutSeconds(), QueryMaxRows(), QueryMaxBytes(), options.firstRowOnly};
    if (engine == Engine::PostgreSQL) {
        // A statement outside any job is a job of its own.
        const TypedQueryJob job;
        typed::runPostgres(db, typed::Statement(sql, s.markers, params), limits, row);
    } else {
        typed::runSqlite(db, sql, params, limits, row);
    }
}

QString ServerCheckTypedQuery(const Db &db, const QString &sql, const Params &params)
{
    if (db.engine() != Engine::PostgreSQL)
        return QString();
    // The markers where the word check finds them (none without values),
    // whatever else it says of the text.
    typed::Scan s;
    if (!params.isEmpty())
        s = typed::scan(sql, db.engine(), true);
    const typed::Statement st(sql, s.markers, params);
    const int seconds = QueryTimeoutSeconds();
    const TypedQueryJob job;
    try {
        if (typed::OwnConnection *kept = typed::jobConnection(db))
            return kept->refusal(st, seconds);
        typed::OwnConnection own(db);
        return own.refusal(st, seconds);
    } catch (const TypedQueryRefused &r) {
        return r.message();
    } catch (const Error &e) {
        return e.description();
    }
}

} // namespace db

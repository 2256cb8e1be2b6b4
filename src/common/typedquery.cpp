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
#include <memory>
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

const QString WritesText = QStringLiteral("会改动数据");

// What a run may take: its time, its rows, and whether one row is all the
// caller wants.
struct Limits {
    int seconds = 30;
    int maxRows = 100000;
    bool firstRowOnly = false;
};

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
};

// A failure of the user's statement: the time limit and a write in words,
// anything else as the server's description without the statement's text.
[[noreturn]] void rethrowWithoutText(const Error &e, int seconds)
{
    if (e.number() == QLatin1String("57014"))
        throw TypedQueryRefused(timeoutText(seconds), TypedQueryRefused::TimedOut);
    if (e.number() == QLatin1String("25006"))
        throw TypedQueryRefused(WritesText);
    throw Error(e.sqlError(), QString(), e.isConnectionLost());
}

// The settings a session of the runner works under beyond the server's
// defaults (those of the SQL driver and of common::PrepareSession), as the
// session holds them just after opening: name and value, in turn.
using SessionSettings = std::vector<pgwire::PgParam>;

// Sets, for the rest of the transaction on `session`, `settings`, the time
// limit, and how the statement's text is read and planned (backslashes in
// '…' plain, as the word check read them; a cursor planned for all its rows,
// as a plain statement is). The check and the run of a statement both start
// with it, so the server reads the text alike both times.
void applySettings(const pgwire::PgSession &session, const SessionSettings &settings, int milliseconds)
{
    QString set = QStringLiteral("SELECT ");
    std::vector<pgwire::PgParam> values = settings;
    for (size_t i = 0; i < settings.size(); i += 2)
        set += QStringLiteral("set_config($%1, $%2, true), ").arg(i + 1).arg(i + 2);
    set += QStringLiteral("set_config('statement_timeout', $%1, true), set_config('standard_conforming_strings', 'on', true),"
                          " set_config('cursor_tuple_fraction', '1', true)")
               .arg(settings.size() + 1);
    values.push_back(pgwire::pgText(QStringLiteral("%1ms").arg(std::max(milliseconds, 1))));
    session.run(set, values);
}

// An array value as the server reads it from text: "{a,b,…}".
QString arrayText(const QStringList &items)
{
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The server's stored parse tree of the check's view, in its text form
// (pg_node_tree).
const QString ParseTreeSql = QStringLiteral(
    "SELECT CAST(ev_action AS TEXT) FROM pg_rewrite WHERE ev_class = CAST('pg_temp.tavrin_typed_check' AS regclass)");

// The ids in the fields of a parse tree's text where a function is named,
// directly or behind an operator, each kind as an array of oid. Every
// function a query calls stands in one of them: in a node's function field
// (calls, casts, aggregates, window functions, function scans, a window's
// range test, a table sample's method) or in its operator field
// (expressions, row comparisons, sorting and grouping).
struct TreeIds {
    QString functions, operators;
};

TreeIds treeIds(const QString &tree)
{
    static const QRegularExpression function(QStringLiteral(
        ":(?:funcid|opfuncid|hashfuncid|negfuncid|aggfnoid|winfnoid|startInRangeFunc|endInRangeFunc|tsmhandler) ([0-9]+)"));
    static const QRegularExpression operatorId(QStringLiteral(":(?:opno|eqop|sortop) ([0-9]+)"));
    static const QRegularExpression operatorList(QStringLiteral(":opnos \\(o((?: [0-9]+)*)\\)"));
    QStringList functions, operators;
    for (auto it = function.globalMatch(tree); it.hasNext();)
        functions << it.next().captured(1);
    for (auto it = operatorId.globalMatch(tree); it.hasNext();)
        operators << it.next().captured(1);
    for (auto it = operatorList.globalMatch(tree); it.hasNext();)
        operators << it.next().captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    functions.removeDuplicates();
    operators.removeDuplicates();
    return {arrayText(functions), arrayText(operators)};
}

// The first volatile function, by name, among the functions named, those
// behind the operators named, and those an aggregate named is made of, but
// for the allowed ones of the server's own.
const QString VolatileCallSql = QStringLiteral(
    "WITH named AS (SELECT unnest(CAST($1 AS oid[])) AS fn"
    "   UNION SELECT oprcode FROM pg_operator WHERE oid = ANY(CAST($2 AS oid[]))),"
    " calls AS (SELECT fn FROM named"
    "   UNION SELECT unnest(ARRAY[CAST(a.aggtransfn AS oid), CAST(a.aggfinalfn AS oid), CAST(a.aggcombinefn AS oid),"
    "     CAST(a.aggserialfn AS oid), CAST(a.aggdeserialfn AS oid), CAST(a.aggmtransfn AS oid), CAST(a.aggminvtransfn AS oid),"
    "     CAST(a.aggmfinalfn AS oid)]) FROM named, pg_aggregate a WHERE a.aggfnoid = named.fn)"
    " SELECT p.proname FROM calls, pg_proc p WHERE p.oid = calls.fn AND p.provolatile = 'v'"
    "   AND NOT (p.pronamespace = CAST('pg_catalog' AS regnamespace) AND p.proname = ANY(CAST($3 AS TEXT[])))"
    " ORDER BY p.proname LIMIT 1");

QString allowedVolatile()
{
    QStringList names;
    for (const char *name : AllowedVolatileFunctions)
        names << QString::fromLatin1(name);
    return arrayText(names);
}

// Asks the server which functions `st` calls, on `session` inside a
// transaction or savepoint that the caller rolls back (the check makes a
// temporary view, and runs nothing of the statement); the refusal, empty
// when none of them is volatile beyond the allowed ones. Failures throw as
// the server gave them (checkedRefusal words them).
QString serverRefusal(const pgwire::PgSession &session, const Statement &st)
{
    const LibPq &lib = pq();
    // The server's parse of the statement as it will run: the types it gives
    // the values, and the columns.
    const pgwire::PgResult described = session.describe(st.numbered(), st.values);
    if (lib.PQnfields(described.get()) == 0)
        return QStringLiteral("不是查询语句");
    QStringList types;
    if (const int n = lib.PQnparams(described.get()); n > 0) {
        QStringList ids;
        for (int i = 0; i < n; ++i)
            ids << QString::number(lib.PQparamtype(described.get(), i));
        const Rows names = pgwire::resultRows(
            session.run(QStringLiteral("SELECT format_type(t, NULL) FROM unnest(CAST($1 AS oid[])) WITH ORDINALITY AS u(t, n) ORDER BY n"),
                        {pgwire::pgText(arrayText(ids))})
                .get());
        for (const Row &r : names)
            types << r.value(0).toString();
    }
    // The same text with each value a NULL of the type the server gave it
    // (a view holds no parameters), kept by the server as a view: the view
    // holds the server's parse, with the id of every function it calls.
    const QString nulls = replaceMarkers(st.sql, st.markers, [&](qsizetype i) {
        return QStringLiteral("(NULL::") + types.value(i, QStringLiteral("text")) + QLatin1Char(')');
    });
    try {
        session.run(QStringLiteral("CREATE TEMPORARY VIEW tavrin_typed_check AS SELECT 1 FROM (\n") + nulls
                    + QStringLiteral("\n) AS tavrin_typed_query"));
        const Rows tree = pgwire::resultRows(session.run(ParseTreeSql).get());
        const TreeIds ids = treeIds(tree.isEmpty() ? QString() : tree.first().value(0).toString());
        const Rows calls = pgwire::resultRows(
            session.run(VolatileCallSql, {pgwire::pgText(ids.functions), pgwire::pgText(ids.operators), pgwire::pgText(allowedVolatile())})
                .get());
        if (!calls.isEmpty())
            return QStringLiteral("调用了查询中不能使用的函数（%1）").arg(calls.first().value(0).toString());
    } catch (const Error &e) {
        if (e.isConnectionLost())
            throw Error(e.sqlError(), QString(), true);
        // What cannot be checked does not run.
        return QStringLiteral("数据库未能检查它调用的函数（%1）").arg(e.description());
    }
    return QString();
}

// The server's refusal of `st` (serverRefusal), asked under `settings` and
// the time limit the statement will run under, so that the server reads its
// text alike both times; a failure as a failure of the statement.
QString checkedRefusal(const pgwire::PgSession &session, const Statement &st, const SessionSettings &settings, int seconds)
{
    applySettings(session, settings, seconds * 1000);
    try {
        return serverRefusal(session, st);
    } catch (const Error &e) {
        rethrowWithoutText(e, seconds);
    }
}

// Reads the rows of `st` on `session`, whose transaction is read-only by
// now, through a cursor a batch at a time, under the time limit, the row
// limit and `settings`.
void fetchRows(const pgwire::PgSession &session, const Statement &st, const Limits &limits, const SessionSettings &settings,
               const std::function<void(const Row &)> &row)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits.seconds);
    applySettings(session, settings, limits.seconds * 1000);
    try {
        session.run(QStringLiteral("DECLARE tavrin_typed_rows NO SCROLL CURSOR FOR ") + st.numbered(), st.values);
    } catch (const Error &e) {
        rethrowWithoutText(e, limits.seconds);
    }
    const int batch = limits.firstRowOnly ? 1 : 1000;
    const QString fetch = QStringLiteral("FETCH FORWARD %1 FROM tavrin_typed_rows").arg(batch);
    qint64 taken = 0;
    for (bool first = true;; first = false) {
        if (!first) {
            // Each batch is a statement of its own: the time left is its limit.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                throw TypedQueryRefused(timeoutText(limits.seconds), TypedQueryRefused::TimedOut);
            session.run(QStringLiteral("SELECT set_config('statement_timeout', $1, true)"),
                        {pgwire::pgText(QStringLiteral("%1ms").arg(left))});
        }
        pgwire::PgResult result;
        try {
            result = session.run(fetch);
        } catch (const Error &e) {
            rethrowWithoutText(e, limits.seconds);
        }
        const int n = pq().PQntuples(result.get());
        if (!limits.firstRowOnly && taken + n > limits.maxRows)
            throw TypedQueryRefused(rowLimitText(limits.maxRows), TypedQueryRefused::TooManyRows);
        taken += n;
        const Rows rows = pgwire::resultRows(result.get());
        result.reset();
        for (const Row &r : rows)
            row(r);
        if (limits.firstRowOnly || n < batch)
            return;
    }
}

// Ends what was begun on `session` whatever happened; false when that failed
// (the closing of the connection, or the caller's rollback, then ends it).
bool endQuietly(const pgwire::PgSession &session, const QString &sql)
{
    try {
        session.run(sql);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

QAtomicInteger<quint64> connectionsOpened;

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
        const QString user = common::GetSetting(QStringLiteral("DBConfig"), QStringLiteral("QueryUID")).trimmed();
        if (!user.isEmpty()) {
            h.setUserName(user);
            h.setPassword(common::GetSetting(QStringLiteral("DBConfig"), QStringLiteral("QueryPWD")));
        }
        if (!h.open())
            throw Error(h.lastError(), QString(), true);
        connectionsOpened.fetchAndAddRelaxed(1);
        const QString refused = common::PrepareSession(h);
        if (!refused.isEmpty())
            throw Error(QSqlError(refused, QString(), QSqlError::ConnectionError), QString());
        removed.dismiss();
    }
    ~OwnConnection() { remove(); }
    OwnConnection(const OwnConnection &) = delete;
    OwnConnection &operator=(const OwnConnection &) = delete;

    const QString &source() const { return m_source; }

    // Whether this connection is a clone of `db`'s as it now stands: the same
    // connection, set to the same server, database and user.
    bool serves(const Db &db) const
    {
        const QSqlDatabase h = db.handle();
        return h.connectionName() == m_source && identity(h) == m_identity;
    }

    // Makes a connection that ran a statement fit for the next: DISCARD ALL
    // drops whatever the session still holds (prepared statements, cursors,
    // temporary objects, locks) and sets it back to the server's defaults,
    // so the settings the session was opened with are noted first (the
    // first statement's rollback undid whatever it set). False when any of
    // that failed: the connection is not to be used again.
    bool reset()
    {
        if (!m_used)
            return true;
        try {
            const pgwire::PgSession session{Db(m_name)};
            if (!m_noted) {
                const Rows rows = pgwire::resultRows(
                    session.run(QStringLiteral("SELECT name, current_setting(name) FROM pg_settings WHERE source = 'session' ORDER BY name")).get());
                for (const Row &r : rows) {
                    m_settings.push_back(pgwire::pgText(r.value(0)));
                    m_settings.push_back(pgwire::pgText(r.value(1)));
                }
                m_noted = true;
            }
            session.run(QStringLiteral("DISCARD ALL"));
            return true;
        } catch (const std::exception &) {
            return false;
        }
    }

    // The server's refusal of `st`, empty when it may run: checked in a
    // transaction of its own, always rolled back, under the settings the
    // statement will run under. A statement found fit is not checked again
    // on this connection.
    QString refusal(const Statement &st, int seconds)
    {
        QString key = st.numbered();
        for (const pgwire::PgParam &v : st.values)
            key += QLatin1Char('\0') + QString::number(v.type);
        if (m_fit.contains(key))
            return QString();
        const pgwire::PgSession session{Db(m_name)};
        m_used = true;
        session.run(QStringLiteral("BEGIN TRANSACTION READ WRITE"));
        QString why;
        {
            const auto rolledBack = qScopeGuard([&] { endQuietly(session, QStringLiteral("ROLLBACK")); });
            why = checkedRefusal(session, st, m_settings, seconds);
        }
        if (why.isEmpty())
            m_fit.insert(key);
        return why;
    }

    // Checks `st`, then runs it in a READ ONLY transaction, always rolled
    // back; then releases the session's advisory locks, which outlive a
    // rollback. False in `clean` when that ending failed: the connection is
    // not to be used again.
    void run(const Statement &st, const Limits &limits, const std::function<void(const Row &)> &row, bool &clean)
    {
        clean = false;
        if (const QString why = refusal(st, limits.seconds); !why.isEmpty()) {
            clean = true;
            throw TypedQueryRefused(why);
        }
        const pgwire::PgSession session{Db(m_name)};
        session.run(QStringLiteral("BEGIN TRANSACTION READ ONLY"));
        const auto ended = qScopeGuard([&] {
            clean = endQuietly(session, QStringLiteral("ROLLBACK"))
                    && endQuietly(session, QStringLiteral("SELECT pg_advisory_unlock_all()"));
        });
        // After a DISCARD ALL the statement runs under the settings noted.
        fetchRows(session, st, limits, m_settings, row);
    }

private:
    // What a clone of `h` connects to, as a digest (the password is not kept
    // a second time).
    static QByteArray identity(const QSqlDatabase &h)
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &part : {h.driverName(), h.hostName(), QString::number(h.port()), h.databaseName(), h.userName(),
                                    h.password(), h.connectOptions()}) {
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
    bool m_used = false, m_noted = false;
    SessionSettings m_settings;
    QSet<QString> m_fit;
};

// This thread's runner: how deep its jobs are nested, and the connection
// the outermost job keeps once a statement opened it.
struct Runner {
    int depth = 0;
    std::unique_ptr<OwnConnection> connection;
};

Runner &runner()
{
    thread_local Runner r;
    return r;
}

// The connection the running job keeps for `db`, opened (or opened anew,
// when it cannot be set back for the next statement) as needed; nullptr when
// the job's connection serves another database.
OwnConnection *jobConnection(const Db &db)
{
    Runner &kept = runner();
    if (kept.connection && !kept.connection->serves(db))
        return nullptr;
    if (kept.connection && !kept.connection->reset())
        kept.connection.reset();
    if (!kept.connection)
        kept.connection = std::make_unique<OwnConnection>(db);
    return kept.connection.get();
}

// Runs `st` inside the transaction the caller holds on `db`'s own
// connection, under a savepoint always rolled back: checked first, then run
// read-only.
void runInCallersTransaction(const Db &db, const Statement &st, const Limits &limits, const std::function<void(const Row &)> &row)
{
    const pgwire::PgSession session(db);
    session.run(QStringLiteral("SAVEPOINT typed_query"));
    const auto rolledBack = qScopeGuard([&] {
        endQuietly(session, QStringLiteral("ROLLBACK TO SAVEPOINT typed_query"));
        endQuietly(session, QStringLiteral("RELEASE SAVEPOINT typed_query"));
    });
    if (const QString why = checkedRefusal(session, st, {}, limits.seconds); !why.isEmpty())
        throw TypedQueryRefused(why);
    session.run(QStringLiteral("ROLLBACK TO SAVEPOINT typed_query"));
    session.run(QStringLiteral("SET LOCAL transaction_read_only = on"));
    fetchRows(session, st, limits, {}, row);
}

void runPostgres(const Db &db, const Statement &st, const Limits &limits, const std::function<void(const Row &)> &row)
{
    if (db.inTransaction()) {
        // Inside a transaction the caller holds (the demo database is made in
        // one) a second connection would not see its rows.
        runInCallersTransaction(db, st, limits, row);
        return;
    }
    if (OwnConnection *kept = jobConnection(db)) {
        bool clean = false;
        const auto checked = qScopeGuard([&] {
            if (!clean)
                runner().connection.reset();
        });
        kept->run(st, limits, row, clean);
        return;
    }
    // Another database inside a job: the job's connection stays, and the
    // statement has a connection of its own.
    OwnConnection own(db);
    bool clean = false;
    own.run(st, limits, row, clean);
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
    // at the row limit.
    for (qint64 taken = 0; q.next();) {
        if (limits.firstRowOnly) {
            row(Row(q.record()));
            return;
        }
        if (++taken > limits.maxRows)
            throw TypedQueryRefused(rowLimitText(limits.maxRows), TypedQueryRefused::TooManyRows);
        row(Row(q.record()));
    }
    if (q.lastError().isValid())
        failed();
}

} // namespace typed

TypedQueryJob::TypedQueryJob()
{
    ++typed::runner().depth;
}

TypedQueryJob::~TypedQueryJob()
{
    // The outermost job's end closes its connection.
    typed::Runner &r = typed::runner();
    if (--r.depth == 0)
        r.connection.reset();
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
    const typed::Limits limits{QueryTimeoutSeconds(), QueryMaxRows(), options.firstRowOnly};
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

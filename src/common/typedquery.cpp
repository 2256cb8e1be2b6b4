#include "typedquery.h"

#include "connection.h"
#include "libsqlite.h"
#include "pgwire.h"
#include "settings.h"

#include <QAtomicInteger>
#include <QCryptographicHash>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlQuery>
#include <chrono>
#include <memory>
#include <sqlite3.h>

namespace db {

namespace typed {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

const QString MarkerText = QStringLiteral("含有参数标记");
const QString QuoteText = QStringLiteral("引号不成对");

// A text read as the engine's lexer reads it: the words outside quoted
// texts and comments (quoted names count, split into their words), in upper
// case; the '?' markers; and the text with them numbered $1, $2, … for
// PostgreSQL.
struct Scan {
    QString why;
    QStringList words;
    int markers = 0;
    QString text;
};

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
    qsizetype copied = 0;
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
            endWord();
            const qsizetype eol = sql.indexOf(u'\n', i);
            i = eol < 0 ? n : eol;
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
            ++s.markers;
            if (pg) {
                s.text += QStringView(sql).mid(copied, i - copied);
                s.text += QLatin1Char('$') + QString::number(s.markers);
                copied = i + 1;
            }
            continue;
        }
        if (isWordChar(c)) {
            word += c;
            continue;
        }
        endWord();
    }
    endWord();
    s.text += QStringView(sql).mid(copied);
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

QString check(const QString &sql, Engine engine, bool markersAllowed, Scan &s)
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
    if (sql.size() > TypedQueryMaxChars)
        return QStringLiteral("语句太长（%1 个字符，最多 %2 个）").arg(sql.size()).arg(TypedQueryMaxChars);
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

const QString WritesText = QStringLiteral("会改动数据");

// The settings a session of the runner works under beyond the server's
// defaults (those of the SQL driver and of common::PrepareSession), as the
// session holds them just after opening: name and value, in turn.
using SessionSettings = std::vector<pgwire::PgParam>;

// Runs the statement on `session`, whose transaction is read-only by now,
// under the time limit and `settings` (for this transaction); the rows of its
// result.
Rows runReadOnly(const pgwire::PgSession &session, const QString &text, const Params &params, int seconds,
                 const SessionSettings &settings = {})
{
    // Backslashes in '…' are plain characters, as the word check read them.
    QString set = QStringLiteral("SELECT ");
    std::vector<pgwire::PgParam> setValues = settings;
    for (size_t i = 0; i < settings.size(); i += 2)
        set += QStringLiteral("set_config($%1, $%2, true), ").arg(i + 1).arg(i + 2);
    set += QStringLiteral("set_config('statement_timeout', $%1, true), set_config('standard_conforming_strings', 'on', true)")
               .arg(settings.size() + 1);
    setValues.push_back(pgwire::pgText(QStringLiteral("%1s").arg(seconds)));
    session.run(set, setValues);
    std::vector<pgwire::PgParam> values;
    values.reserve(size_t(params.size()));
    for (const QVariant &v : params)
        values.push_back(pgwire::pgValue(v));
    pgwire::PgResult result;
    try {
        result = session.run(text, values);
    } catch (const Error &e) {
        if (e.number() == QLatin1String("57014"))
            throw TypedQueryRefused(timeoutText(seconds), true);
        if (e.number() == QLatin1String("25006"))
            throw TypedQueryRefused(WritesText);
        throw Error(e.sqlError(), QString(), e.isConnectionLost());
    }
    return pgwire::resultRows(result.get());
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

// A connection of the runner's own, cloned from the connection `source`.
class OwnConnection {
public:
    explicit OwnConnection(const Db &db)
        : m_name(QStringLiteral("TypedQuery%1").arg(counter.fetchAndAddRelaxed(1))), m_source(db.handle().connectionName()),
          m_identity(identity(db.handle()))
    {
        auto removed = qScopeGuard([&] { remove(); });
        QSqlDatabase h = QSqlDatabase::cloneDatabase(db.handle(), m_name);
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

    // Runs one statement in a READ ONLY transaction, always rolled back;
    // then releases the session's advisory locks, which outlive a rollback.
    // False in `clean` when that ending failed: the connection is not to be
    // used again.
    Rows run(const QString &text, const Params &params, int seconds, bool &clean)
    {
        clean = false;
        const pgwire::PgSession session{Db(m_name)};
        m_used = true;
        session.run(QStringLiteral("BEGIN TRANSACTION READ ONLY"));
        const auto ended = qScopeGuard([&] {
            clean = endQuietly(session, QStringLiteral("ROLLBACK"))
                    && endQuietly(session, QStringLiteral("SELECT pg_advisory_unlock_all()"));
        });
        // After a DISCARD ALL the statement runs under the settings noted.
        return runReadOnly(session, text, params, seconds, m_settings);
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
};

// This thread's runner: how deep its jobs are nested, and the connection it
// keeps once a statement opened it.
struct Runner {
    int depth = 0;
    std::unique_ptr<OwnConnection> connection;
};

Runner &runner()
{
    thread_local Runner r;
    return r;
}

void runPostgres(const Db &db, const QString &text, const Params &params, int seconds,
                 const std::function<void(const Row &)> &row)
{
    Rows rows;
    Runner &kept = runner();
    if (db.inTransaction()) {
        // Inside a transaction the caller holds (the demo database is made in
        // one) a second connection would not see its rows: the statement runs
        // there, under a savepoint made read-only and always rolled back.
        const pgwire::PgSession session(db);
        session.run(QStringLiteral("SAVEPOINT typed_query"));
        const auto rolledBack = qScopeGuard([&] {
            endQuietly(session, QStringLiteral("ROLLBACK TO SAVEPOINT typed_query"));
            endQuietly(session, QStringLiteral("RELEASE SAVEPOINT typed_query"));
        });
        session.run(QStringLiteral("SET LOCAL transaction_read_only = on"));
        rows = runReadOnly(session, text, params, seconds);
    } else if (kept.connection && kept.depth > 0 && !kept.connection->serves(db)) {
        // Another database inside a job: the job's connection stays, and the
        // statement has a connection of its own.
        OwnConnection own(db);
        bool clean = false;
        rows = own.run(text, params, seconds, clean);
    } else {
        // The kept connection, set back before each later statement; one of
        // another database, or one that cannot be set back (lost, or left in
        // a state that fails), is closed, and a fresh one opened.
        if (kept.connection && (!kept.connection->serves(db) || !kept.connection->reset()))
            kept.connection.reset();
        if (!kept.connection)
            kept.connection = std::make_unique<OwnConnection>(db);
        bool clean = false;
        const auto checked = qScopeGuard([&] {
            if (!clean)
                kept.connection.reset();
        });
        rows = kept.connection->run(text, params, seconds, clean);
    }
    for (const Row &r : rows)
        row(r);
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

void runSqlite(const Db &db, const QString &sql, const Params &params, int seconds,
               const std::function<void(const Row &)> &row)
{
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
            throw TypedQueryRefused(timeoutText(seconds), true);
        throw Error(q.lastError(), QString());
    };
    if (!q.prepare(sql))
        failed();
    for (const QVariant &v : params)
        q.addBindValue(bindable(v, Engine::SQLite));
    if (!q.exec())
        failed();
    while (q.next())
        row(Row(q.record()));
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

int QueryTimeoutSeconds()
{
    bool ok = false;
    const int seconds = common::GetSetting(QStringLiteral("DBConfig"), QStringLiteral("QueryTimeout")).trimmed().toInt(&ok);
    return ok && seconds > 0 ? seconds : 30;
}

QString CheckTypedQuery(const QString &sql, Engine engine)
{
    if (sql.trimmed().isEmpty() && !sql.contains(QChar(0)))
        return QString();
    typed::Scan s;
    return typed::check(sql, engine, false, s);
}

void RunTypedQuery(const Db &db, const QString &sql, const Params &params, const std::function<void(const Row &)> &row)
{
    const Engine engine = db.engine();
    typed::Scan s;
    QString why = sql.trimmed().isEmpty() && !sql.contains(QChar(0)) ? QStringLiteral("没有查询语句")
                                                                      : typed::check(sql, engine, true, s);
    if (why.isEmpty() && s.markers != params.size())
        why = QStringLiteral("参数标记有 %1 个，而给出的值有 %2 个").arg(s.markers).arg(params.size());
    if (!why.isEmpty())
        throw TypedQueryRefused(why);
    const int seconds = QueryTimeoutSeconds();
    if (engine == Engine::PostgreSQL)
        typed::runPostgres(db, s.text, params, seconds, row);
    else
        typed::runSqlite(db, sql, params, seconds, row);
}

} // namespace db

// The typed-query runner's entry points; its parts are in typedquery/.
#include "typedquery.h"

#include "settings.h"
#include "typedquery/parts.h"

namespace db {

TypedQueryJob::TypedQueryJob()
{
    typed::beginJob();
}

TypedQueryJob::~TypedQueryJob()
{
    // The connection stays for the next job (unfit ones are closed as they
    // are found so).
    typed::endJob();
}

void CloseTypedQueryConnection(const QString &connectionName)
{
    typed::closeConnectionFor(connectionName);
    typed::closeSqliteConnection();
}

void PrepareTypedQueries(const Db &db)
{
    if (db.engine() == Engine::PostgreSQL)
        typed::openAhead(db);
    else
        typed::prepareSqlite(db);
}

TypedQueryKept::TypedQueryKept(const Db &db, Way way)
    : m_most(QueryMaxBytes()), m_way(way), m_counts(db.engine() == Engine::SQLite)
{
}

namespace {

// The bytes of `s` in UTF-8, as the worker holds it.
qint64 utf8Bytes(const QString &s)
{
    qint64 bytes = 0;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        bytes += u < 0x80 ? 1 : u < 0x800 || QChar::isSurrogate(u) ? 2 : 3;
    }
    return bytes;
}

} // namespace

void TypedQueryKept::addText(const QVariant &value)
{
    if (!m_counts)
        return;
    // What is kept: a text two bytes a character (the value itself, where
    // the caller keeps it as it is), a blob read as text at most as many
    // characters as bytes, a number or a date a short text; within the
    // limit.
    qint64 text = typed::ValueOverhead + 64, held = 0, worker = 0;
    const bool isText = value.typeId() == QMetaType::QString;
    if (isText) {
        const QString &s = *static_cast<const QString *>(value.constData());
        text = held = typed::ValueOverhead + 2 * qint64(s.size());
        worker = utf8Bytes(s);
    } else if (value.typeId() == QMetaType::QByteArray) {
        held = worker = qint64(static_cast<const QByteArray *>(value.constData())->size());
        text = typed::ValueOverhead + 2 * held;
    }
    // What the worker holds meanwhile: a text in UTF-8, three times as a
    // printf builds it; a blob once, twice where it makes the next row
    // beside it.
    worker *= isText ? 3 : m_way == FirstRow ? 1 : 2;
    // With the texts kept, within what the program and the worker may hold
    // together: the value as its text is made (a text kept as it is makes
    // none); where rows follow, the next as large beside the texts; a
    // print's list draws a copy of each text it keeps.
    const qint64 kept = m_kept + text;
    const qint64 made = m_way != DrawnRows && isText ? 0 : text;
    const qint64 most = m_way == FirstRow ? m_kept + held + made + worker
                        : m_way == Rows   ? kept + held + worker
                                          : 2 * kept + worker;
    if (kept > m_most || most > typed::heldBudget(m_most))
        throw TypedQueryRefused(typed::sizeLimitText(m_most), TypedQueryRefused::TooLarge);
    m_kept = kept;
}

void StopPreparingTypedQueries()
{
    typed::stopOpeningAhead();
}

void EndTypedQueries()
{
    typed::endRunner();
}

void EndTypedQueriesForQuit()
{
    typed::endSqliteForQuit();
}

int TypedQueryConnectionsHeld()
{
    return typed::connectionsHeldCount();
}

void ForgetTypedQueryFindings()
{
    typed::forgetKeptFindings();
}

quint64 TypedQueryConnectionsOpened()
{
    return typed::connectionsOpenedCount() + typed::sqliteConnectionsOpened();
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
    // On PostgreSQL a text given no values takes no marker: its '?' may be
    // an operator's.
    const bool markers = engine != Engine::PostgreSQL || !params.isEmpty();
    QString why = sql.trimmed().isEmpty() && !sql.contains(QChar(0)) ? QStringLiteral("没有查询语句")
                                                                      : typed::check(sql, engine, markers, options.typedChars, s);
    if (why.isEmpty() && s.markers.size() > TypedQueryMaxMarkers)
        why = QStringLiteral("参数标记太多（%1 个，最多 %2 个）").arg(s.markers.size()).arg(TypedQueryMaxMarkers);
    if (why.isEmpty() && s.markers.size() != params.size())
        why = QStringLiteral("参数标记有 %1 个，而给出的值有 %2 个").arg(s.markers.size()).arg(params.size());
    // A text of PostgreSQL's cannot hold U+0000: such a value is refused,
    // never sent cut at it.
    if (why.isEmpty() && engine == Engine::PostgreSQL)
        for (const QVariant &v : params)
            if (v.typeId() == QMetaType::QString && static_cast<const QString *>(v.constData())->contains(QChar(0))) {
                why = QStringLiteral("给出的值含有空字符（NUL），PostgreSQL 数据库的文本中不能有这个字符");
                break;
            }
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
        return typed::checkPostgres(db, st, seconds);
    } catch (const TypedQueryRefused &r) {
        return r.message();
    } catch (const Error &e) {
        return e.description();
    }
}

} // namespace db

// Typed statements on SQLite: the engine decides as it prepares the text
// (one statement, reading only, giving rows); the run is under PRAGMA
// query_only, the program's clock, looked at every ten steps of the
// engine, and a length limit of the engine's own no larger than the size
// limit, so no one value grows past it.
#include "parts.h"

#include "../libsqlite.h"

#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <climits>

namespace db::typed {

namespace {

struct Deadline {
    Clock::time_point at;
    bool reached = false;
};

int onProgress(void *p)
{
    auto *d = static_cast<Deadline *>(p);
    if (Clock::now() < d->at)
        return 0;
    d->reached = true;
    return 1;
}

// How many steps of the engine run between two looks at the clock: one
// step may build a value of many megabytes.
constexpr int ProgressSteps = 10;

sqlite3 *sqliteHandle(const Db &db)
{
    const QVariant v = db.handle().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw std::runtime_error("the SQLite connection gives no handle");
    return *static_cast<sqlite3 *const *>(v.constData());
}

sqlite3_stmt *statementHandle(const QSqlQuery &q)
{
    const QVariant v = q.result() ? q.result()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(v.constData());
}

// What the engine says of the text: one statement, reading only, giving
// rows; the refusal, else empty.
void checkStatement(const LibSqlite &api, sqlite3 *h, const QString &sql)
{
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
}

} // namespace

void runSqlite(const Db &db, const QString &sql, const Params &params, const Limits &limits,
               const std::function<void(const Row &)> &row)
{
    const int seconds = limits.seconds;
    const LibSqlite &api = sqlite();
    sqlite3 *h = sqliteHandle(db);
    checkStatement(api, h, sql);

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
    Deadline deadline{Clock::now() + std::chrono::seconds(seconds)};
    api.sqlite3_progress_handler(h, ProgressSteps, onProgress, &deadline);
    const int length = api.sqlite3_limit(h, SQLITE_LIMIT_LENGTH, -1);
    api.sqlite3_limit(h, SQLITE_LIMIT_LENGTH, int(std::min<qint64>({limits.maxBytes, qint64(length), qint64(INT_MAX)})));
    const auto restored = qScopeGuard([&] {
        api.sqlite3_limit(h, SQLITE_LIMIT_LENGTH, length);
        api.sqlite3_progress_handler(h, 0, nullptr, nullptr);
        QSqlQuery(handle).exec(queryOnly ? QStringLiteral("PRAGMA query_only = 1") : QStringLiteral("PRAGMA query_only = 0"));
    });
    QSqlQuery q(handle);
    q.setForwardOnly(true);
    auto failed = [&] {
        if (deadline.reached)
            throw TypedQueryRefused(timeoutText(seconds), TypedQueryRefused::TimedOut);
        if (q.lastError().nativeErrorCode() == QString::number(SQLITE_TOOBIG))
            throw TypedQueryRefused(sizeLimitText(limits.maxBytes), TypedQueryRefused::TooLarge);
        throw Error(q.lastError(), QString());
    };
    if (!q.prepare(sql))
        failed();
    for (const QVariant &v : params)
        q.addBindValue(bindable(v, Engine::SQLite));
    if (!q.exec())
        failed();
    // Rows are stepped one at a time: the head stops after the first, a list
    // at the row limit or the size limit. A row's bytes are read off the
    // engine's own values (texts as the driver holds them, in UTF-16).
    sqlite3_stmt *stmt = statementHandle(q);
    Taken taken(limits);
    while (q.next()) {
        const QSqlRecord record = q.record();
        qint64 bytes = 0;
        for (int c = 0, n = record.count(); c < n; ++c) {
            bytes += ValueOverhead;
            if (!stmt) {
                const QVariant v = record.value(c);
                bytes += v.typeId() == QMetaType::QString      ? 2 * qint64(v.toString().size())
                         : v.typeId() == QMetaType::QByteArray ? qint64(v.toByteArray().size())
                                                               : 0;
                continue;
            }
            switch (api.sqlite3_column_type(stmt, c)) {
            case SQLITE_TEXT: bytes += api.sqlite3_column_bytes16(stmt, c); break;
            case SQLITE_BLOB: bytes += api.sqlite3_column_bytes(stmt, c); break;
            default: break;
            }
        }
        taken.add(bytes);
        row(Row(record));
        if (limits.firstRowOnly)
            return;
    }
    if (q.lastError().isValid())
        failed();
}

} // namespace db::typed

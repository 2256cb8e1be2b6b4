#include "db.h"

#include <QHash>
#include <QMetaType>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTimeZone>

namespace db {

namespace {

const QString kMainConnection = QStringLiteral("DbConnection");

QHash<QString, int> &transactionDepth()
{
    static QHash<QString, int> depth;
    return depth;
}

QDateTime parseDateTimeText(const QString &s)
{
    static const char *formats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                                    "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd", "yyyy/MM/dd HH:mm:ss",
                                    "yyyy/MM/dd", "yyyy-MM-dd HH:mm"};
    const QString t = s.trimmed();
    for (const char *f : formats) {
        QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    return QDateTime::fromString(t, Qt::ISODateWithMs);
}

void bindAll(QSqlQuery &q, const Params &params, Engine e)
{
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, bindable(params[i], e));
}

} // namespace

// ---- Error -----------------------------------------------------------------

Error::Error(const QSqlError &err, const QString &sql)
    : std::runtime_error(err.text().toStdString()), m_err(err), m_sql(sql)
{
}

QString Error::description() const
{
    QString d = m_err.databaseText();
    if (d.isEmpty())
        d = m_err.driverText();
    return d.trimmed();
}

QString Error::number() const { return m_err.nativeErrorCode(); }

bool Error::isUniqueViolation() const
{
    const QString code = m_err.nativeErrorCode();
    if (code == QLatin1String("23505") || code == QLatin1String("2067") || code == QLatin1String("1555"))
        return true;
    const QString text = m_err.databaseText();
    return text.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive)
           || text.contains(QLatin1String("duplicate key"), Qt::CaseInsensitive);
}

// ---- Row -------------------------------------------------------------------

int Row::index(const QString &column) const
{
    int i = m_rec.indexOf(column);
    if (i < 0)
        throw std::out_of_range("no column " + column.toStdString());
    return i;
}

QVariant Row::value(const QString &column) const { return m_rec.value(index(column)); }
bool Row::isNull(const QString &column) const { return m_rec.isNull(index(column)); }

QString Row::str(const QString &column) const
{
    QVariant v = value(column);
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::Double) {
        // Whole numbers read from a REAL column print without ".0".
        return QString::number(v.toDouble(), 'g', 15);
    }
    return v.toString();
}

int Row::toInt(const QString &column) const { return int(toLong(column)); }

qint64 Row::toLong(const QString &column) const
{
    QVariant v = value(column);
    if (v.isNull())
        return 0;
    bool ok = false;
    qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    return qint64(v.toDouble());
}

double Row::toDouble(const QString &column) const
{
    QVariant v = value(column);
    return v.isNull() ? 0.0 : v.toDouble();
}

bool Row::flag(const QString &column) const
{
    QVariant v = value(column);
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("true") || s == QLatin1String("t"))
        return true;
    return v.toLongLong() != 0;
}

Money Row::money(const QString &column) const { return Money::fromVariant(value(column)); }

QDateTime Row::dateTime(const QString &column) const
{
    QVariant v = value(column);
    if (v.isNull())
        return QDateTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return parseDateTimeText(v.toString());
}

QDate Row::date(const QString &column) const { return dateTime(column).date(); }

QByteArray Row::bytes(const QString &column) const
{
    QVariant v = value(column);
    return v.isNull() ? QByteArray() : v.toByteArray();
}

// ---- binding ---------------------------------------------------------------

QVariant bindable(const QVariant &v, Engine e)
{
    if (!v.isValid())
        return QVariant(QMetaType::fromType<QString>());
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toDecimalString();
    if (v.isNull())
        return v;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QDate:
        if (e == Engine::SQLite)
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        return v.toDate().startOfDay();
    case QMetaType::QDateTime: {
        QDateTime dt = v.toDateTime();
        if (e == Engine::SQLite) {
            if (dt.time().msec() != 0)
                return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        return dt;
    }
    default:
        return v;
    }
}

// ---- Db --------------------------------------------------------------------

Db::Db(const QString &connectionName) : m_name(connectionName.isEmpty() ? kMainConnection : connectionName) {}

Db main() { return Db(); }

QSqlDatabase Db::handle() const { return QSqlDatabase::database(m_name, false); }

Engine Db::engine() const
{
    return handle().driverName() == QLatin1String("QPSQL") ? Engine::PostgreSQL : Engine::SQLite;
}

bool Db::isOpen() const { return handle().isOpen(); }

static QSqlQuery run(const Db &db, const QString &sql, const Params &params, bool forwardOnly = true)
{
    QSqlDatabase h = db.handle();
    QSqlQuery q(h);
    q.setForwardOnly(forwardOnly);
    if (db.engine() == Engine::PostgreSQL)
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (params.isEmpty()) {
        // No values to bind: run as it stands (PostgreSQL cannot prepare DDL).
        if (!q.exec(sql))
            throw Error(q.lastError(), sql);
        return q;
    }
    if (!q.prepare(sql))
        throw Error(q.lastError(), sql);
    bindAll(q, params, db.engine());
    if (!q.exec())
        throw Error(q.lastError(), sql);
    return q;
}

Rows Db::query(const QString &sql, const Params &params) const
{
    QSqlQuery q = run(*this, sql, params);
    Rows rows;
    while (q.next())
        rows.append(Row(q.record()));
    return rows;
}

void Db::forEach(const QString &sql, const Params &params, const std::function<void(const Row &)> &fn) const
{
    QSqlQuery q = run(*this, sql, params);
    while (q.next())
        fn(Row(q.record()));
}

std::optional<Row> Db::queryOne(const QString &sql, const Params &params) const
{
    QSqlQuery q = run(*this, sql, params);
    if (!q.next())
        return std::nullopt;
    return Row(q.record());
}

QVariant Db::scalar(const QString &sql, const Params &params) const
{
    QSqlQuery q = run(*this, sql, params);
    if (!q.next())
        return QVariant();
    return q.value(0);
}

int Db::exec(const QString &sql, const Params &params) const
{
    QSqlQuery q = run(*this, sql, params);
    return q.numRowsAffected();
}

qint64 Db::insert(const QString &sql, const Params &params, const QString &idColumn) const
{
    QString full = sql + QStringLiteral(" RETURNING ") + idColumn;
    QSqlQuery q = run(*this, full, params);
    if (!q.next())
        throw Error(QSqlError(QStringLiteral("insert returned no key"), QString(), QSqlError::StatementError), sql);
    return q.value(0).toLongLong();
}

void Db::batch(const QStringList &statements) const
{
    for (const QString &s : statements) {
        if (s.trimmed().isEmpty())
            continue;
        QSqlQuery q(handle());
        if (!q.exec(s))
            throw Error(q.lastError(), s);
    }
}

bool Db::inTransaction() const { return transactionDepth().value(m_name) > 0; }

void Db::transaction(const std::function<void()> &fn) const
{
    int &depth = transactionDepth()[m_name];
    if (depth > 0) {
        fn();
        return;
    }
    QSqlDatabase h = handle();
    const bool lite = engine() == Engine::SQLite;
    // SQLite: take the write lock at the start, so two workstations saving at
    // once queue up instead of failing on a stale snapshot.
    auto control = [&](const QString &sql) {
        QSqlQuery q(h);
        if (!q.exec(sql))
            throw Error(q.lastError(), sql);
    };
    if (lite)
        control(QStringLiteral("BEGIN IMMEDIATE"));
    else if (!h.transaction())
        throw Error(h.lastError(), QStringLiteral("BEGIN"));
    depth = 1;
    auto rollback = [&] {
        transactionDepth()[m_name] = 0;
        if (lite)
            QSqlQuery(h).exec(QStringLiteral("ROLLBACK"));
        else
            h.rollback();
    };
    try {
        fn();
    } catch (...) {
        rollback();
        throw;
    }
    transactionDepth()[m_name] = 0;
    if (lite) {
        QSqlQuery q(h);
        if (!q.exec(QStringLiteral("COMMIT"))) {
            QSqlError err = q.lastError();
            rollback();
            throw Error(err, QStringLiteral("COMMIT"));
        }
    } else if (!h.commit()) {
        QSqlError err = h.lastError();
        rollback();
        throw Error(err, QStringLiteral("COMMIT"));
    }
}

void Db::transactionWithUniqueRetry(const std::function<void()> &fn, int attempts) const
{
    for (int i = 1;; ++i) {
        try {
            transaction(fn);
            return;
        } catch (const Error &e) {
            if (!e.isUniqueViolation() || i >= attempts || inTransaction())
                throw;
        }
    }
}

} // namespace db

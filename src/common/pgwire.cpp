#include "pgwire.h"

#include <QLocale>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QTimeZone>
#include <stdexcept>

namespace db::pgwire {

namespace {

// Type ids of the server's built-in types (pg_type.oid).
enum : unsigned {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

QDateTime parseTimestamp(const QString &text, bool withZone)
{
    QString t = text;
    t.replace(QLatin1Char(' '), QLatin1Char('T'));
    if (withZone) {
        // "+08" or "-03:30" at the end: ISO wants "+08:00".
        const qsizetype sign = qMax(t.lastIndexOf(QLatin1Char('+')), t.lastIndexOf(QLatin1Char('-')));
        if (sign > 10 && t.size() - sign == 3)
            t += QStringLiteral(":00");
        QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
        return dt.isValid() ? dt.toLocalTime() : dt;
    }
    return QDateTime::fromString(t, Qt::ISODateWithMs);
}

QVariant cellValue(const PGresult *r, int row, int col, unsigned type)
{
    const char *raw = db::pq().PQgetvalue(r, row, col);
    const QString text = QString::fromUtf8(raw, db::pq().PQgetlength(r, row, col));
    switch (type) {
    case kBool:
        return text == QLatin1String("t");
    case kInt2:
    case kInt4:
        return text.toInt();
    case kInt8:
        return text.toLongLong();
    case kOid:
        return text.toUInt();
    case kFloat4:
    case kFloat8:
        return text.toDouble();
    case kNumeric:
        return text; // exact, as the driver gives it in high precision
    case kDate:
        return QDate::fromString(text, Qt::ISODate);
    case kTime:
        return QTime::fromString(text, Qt::ISODateWithMs);
    case kTimestamp:
        return parseTimestamp(text, false);
    case kTimestampTz:
        return parseTimestamp(text, true);
    case kBytea: {
        size_t n = 0;
        unsigned char *bytes = db::pq().PQunescapeBytea(reinterpret_cast<const unsigned char *>(raw), &n);
        if (!bytes)
            throw std::bad_alloc();
        QByteArray b(reinterpret_cast<const char *>(bytes), qsizetype(n));
        db::pq().PQfreemem(bytes);
        return b;
    }
    default:
        return text;
    }
}

QMetaType fieldType(unsigned type)
{
    switch (type) {
    case kBool: return QMetaType::fromType<bool>();
    case kInt2:
    case kInt4: return QMetaType::fromType<int>();
    case kInt8: return QMetaType::fromType<qlonglong>();
    case kOid: return QMetaType::fromType<uint>();
    case kFloat4:
    case kFloat8: return QMetaType::fromType<double>();
    case kDate: return QMetaType::fromType<QDate>();
    case kTime: return QMetaType::fromType<QTime>();
    case kTimestamp:
    case kTimestampTz: return QMetaType::fromType<QDateTime>();
    case kBytea: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

} // namespace

PGconn *pgHandle(const Db &db)
{
    if (db.engine() != Engine::PostgreSQL)
        return nullptr;
    const QVariant v = db.handle().driver()->handle();
    // The driver's type name for the handle is the struct's (pg_conn*).
    if (!v.isValid() || (qstrcmp(v.typeName(), "pg_conn*") != 0 && qstrcmp(v.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(v.constData());
}

PgParam pgText(const QVariant &v)
{
    return {v.isNull() ? QByteArray() : v.toString().toUtf8(), false};
}

PgParam pgValue(const QVariant &value)
{
    const QVariant v = bindable(value, Engine::PostgreSQL);
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        return {v.toByteArray(), true, kBytea};
    case QMetaType::QString:
        return {v.toString().toUtf8(), false};
    case QMetaType::QDateTime: {
        // As the driver does: the moment in UTC, typed with its zone, so a
        // column without one gets it in the session's time zone.
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return {};
        return {QLocale::c().toString(dt.toUTC(), u"yyyy-MM-ddTHH:mm:ss.zzz").toLatin1() + 'Z', false, kTimestampTz};
    }
    case QMetaType::QDate:
        return {v.toDate().toString(Qt::ISODate).toLatin1(), false};
    case QMetaType::QTime:
        return {v.toTime().toString(u"HH:mm:ss.zzz").toLatin1(), false};
    case QMetaType::Double:
    case QMetaType::Float:
        return {QByteArray::number(v.toDouble(), 'g', 17), false};
    default:
        return pgText(v);
    }
}

QString numberedPlaceholders(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    const qsizetype size = sql.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quoted literal or name runs to its closing quote; a doubled
            // quote inside is one quote.
            qsizetype j = i + 1;
            while (j < size) {
                if (sql[j] == c) {
                    if (j + 1 < size && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += QStringView(sql).mid(i, qMin(j, size - 1) - i + 1);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < size && sql[i + 1] == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = size - 1;
            out += QStringView(sql).mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < size && sql[i + 1] == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? size - 1 : j + 1;
            out += QStringView(sql).mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
        } else {
            out += c;
        }
    }
    return out;
}

PgSession::PgSession(const Db &db) : m_db(db), m_conn(pgHandle(db))
{
    if (!m_conn)
        throw std::runtime_error("the database connection gives no client handle");
}

PgResult PgSession::run(const QString &sql, const std::vector<PgParam> &params, bool binaryRows) const
{
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;
    for (const PgParam &p : params) {
        // A non-null empty value must not read as NULL.
        values.push_back(p.value.isNull() ? nullptr : (p.value.isEmpty() ? "" : p.value.constData()));
        lengths.push_back(int(p.value.size()));
        formats.push_back(p.binary ? 1 : 0);
        types.push_back(p.type);
    }
    const QByteArray text = sql.toUtf8();
    PgResult r(db::pq().PQexecParams(m_conn, text.constData(), int(params.size()), types.data(), values.data(), lengths.data(),
                            formats.data(), binaryRows ? 1 : 0));
    const ExecStatusType status = r ? db::pq().PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(r.get(), sql);
    return r;
}

void PgSession::fail(PGresult *r, const QString &sql) const
{
    const bool lost = db::pq().PQstatus(m_conn) == CONNECTION_BAD;
    if (lost)
        NoteConnectionLost(m_db.connectionName());
    QString text = QString::fromUtf8(r ? db::pq().PQresultErrorMessage(r) : db::pq().PQerrorMessage(m_conn)).trimmed();
    if (text.isEmpty())
        text = lost ? ConnectionLostText() : QStringLiteral("数据库未说明的错误");
    const char *state = r ? db::pq().PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    QString number = state ? QString::fromLatin1(state) : QString();
    if (number.isEmpty() && lost)
        number = QString::fromLatin1(ConnectionLostNumber);
    throw Error(QSqlError(text, QString(), lost ? QSqlError::ConnectionError : QSqlError::StatementError, number), sql,
                lost);
}

Rows resultRows(const PGresult *r)
{
    const int columns = db::pq().PQnfields(r);
    QSqlRecord shape;
    std::vector<unsigned> types;
    for (int c = 0; c < columns; ++c) {
        types.push_back(db::pq().PQftype(r, c));
        shape.append(QSqlField(QString::fromUtf8(db::pq().PQfname(r, c)), fieldType(types.back())));
    }
    Rows rows;
    const int count = db::pq().PQntuples(r);
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        QSqlRecord rec = shape;
        for (int c = 0; c < columns; ++c)
            rec.setValue(c, db::pq().PQgetisnull(r, i, c) ? QVariant(fieldType(types[size_t(c)])) : cellValue(r, i, c, types[size_t(c)]));
        rows.append(Row(rec));
    }
    return rows;
}

int rowsAffected(const PGresult *r)
{
    const char *n = db::pq().PQcmdTuples(const_cast<PGresult *>(r));
    return (n && *n) ? QByteArray(n).toInt() : 0;
}

} // namespace db::pgwire

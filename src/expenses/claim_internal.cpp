#include "claim_internal.h"

namespace expenses::detail {

QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

db::Params params(const QStringList &values)
{
    db::Params out;
    for (const QString &v : values)
        out << v;
    return out;
}

QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s); }

QVariant money(const Money &m) { return QVariant::fromValue(m); }

QString dateText(const db::Row &row, const QString &column)
{
    const QDateTime dt = row.dateTime(column);
    if (!dt.isValid())
        return QString();
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString beforeFirstBlank(const QString &s)
{
    const int i = s.indexOf(QLatin1Char(' '));
    return i < 0 ? s : s.left(i);
}

} // namespace expenses::detail

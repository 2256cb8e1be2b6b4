#include "claim_internal.h"

#include "claim_types.h"


namespace expenses::detail {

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

ClaimStatus statusOf(const db::Row &r)
{
    ClaimStatus s;
    s.submitted = !r.isNull(QStringLiteral("报批日期"));
    s.decided = !r.isNull(QStringLiteral("审批日期"));
    s.approved = r.isNull(QStringLiteral("审批通过")) ? -1 : (r.flag(QStringLiteral("审批通过")) ? 1 : 0);
    s.voided = !r.isNull(QStringLiteral("作废日期"));
    s.paid = !r.isNull(QStringLiteral("财务支付确认日期"));
    s.refused = r.isNull(QStringLiteral("出纳退回")) ? -1 : r.toInt(QStringLiteral("出纳退回"));
    return s;
}

void forEachRow(const db::Db &db, const QString &sql, const db::Params &params,
                const std::function<void(const db::Cursor &)> &row)
{
    db.read(sql, params, row);
}

} // namespace expenses::detail

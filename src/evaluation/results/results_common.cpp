/*
 * Supplies the scheme lists, round selection and number texts that the result windows have in
 * common. SchemeRounds turns stored sheets into RoundKeys, and RoundCondition turns such a key
 * back into a filter, so both have to agree on what makes a round. The number helpers format
 * through vb, and AverageHalfEven works in whole hundredths to keep binary fractions out of the
 * rounding.
 */
#include "results_common.h"

#include "platform/vb.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace evaluation::results {

QList<SchemeEntry> ToSchemeEntries(const db::Rows &rows)
{
    QList<SchemeEntry> out;
    out.reserve(rows.size());
    for (const db::Row &r : rows)
        out.append({r.toLong(QStringLiteral("标识ID")), r.str(QStringLiteral("体系编号")), r.str(QStringLiteral("体系名称"))});
    return out;
}

QList<SchemeEntry> AllSchemes(const db::Db &db)
{
    return ToSchemeEntries(db.query(QStringLiteral("SELECT 标识ID, 体系编号, 体系名称 FROM 考评体系标识 ORDER BY 标识ID")));
}

QString RoundKey::entryText() const
{
    return ShortDate(start) + QLatin1Char('~') + ShortDate(end) + QStringLiteral(" [") + name + QLatin1Char(']');
}

db::Statement SchemeRoundsStatement(qint64 scheme)
{
    // COALESCE runs before DISTINCT, so sheets with a NULL name and sheets with an empty one
    // collapse into a single round. RoundCondition accepts both for an empty name and relies on
    // this.
    return {QStringLiteral("SELECT DISTINCT 考评起始日期, 考评终止日期, COALESCE(考评表名称, '') AS 名称 FROM 考评表索引"
                           " WHERE 标识ID = ? ORDER BY 考评起始日期 NULLS FIRST, 考评终止日期 NULLS FIRST, 名称"),
            {scheme}};
}

QList<RoundKey> SchemeRounds(const db::Db &db, qint64 scheme)
{
    QList<RoundKey> out;
    const db::Statement st = SchemeRoundsStatement(scheme);
    const db::Rows rows = db.query(st.sql, st.params);
    for (const db::Row &r : rows)
        out.append({r.dateTime(QStringLiteral("考评起始日期")), r.dateTime(QStringLiteral("考评终止日期")), r.str(QStringLiteral("名称"))});
    return out;
}

Condition RoundCondition(qint64 scheme, const RoundKey &round, const QString &alias)
{
    const QString p = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    Condition c;
    // One arg() call replaces every %1, so alias "s" gives "s.标识ID = ? AND s.考评起始日期 = ?" and so
    // on. The values must be listed in the order of the question marks; the name, if bound, comes
    // last.
    c.sql = QStringLiteral("%1标识ID = ? AND %1考评起始日期 = ? AND %1考评终止日期 = ?").arg(p);
    c.params = {scheme, round.start, round.end};
    if (round.name.isEmpty()) {
        c.sql += QStringLiteral(" AND (%1考评表名称 IS NULL OR %1考评表名称 = '')").arg(p);
    } else {
        c.sql += QStringLiteral(" AND %1考评表名称 = ?").arg(p);
        c.params << round.name;
    }
    return c;
}

QString ShortDate(const QDateTime &d) { return d.isValid() ? d.date().toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

QString NumberText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? vb::CStr(d) : v.toString();
}

void NumberTextAndValue(const QVariant &v, QString &text, double &value)
{
    text.clear();
    value = 0;
    if (v.isNull() || !v.isValid())
        return;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) {
        text = v.toString();
        value = vb::Val(text);
        return;
    }
    // Negative zero also compares equal to 0.0, so it is shown as "0" and not as "-0".
    if (d == 0.0) {
        text = QStringLiteral("0");
        return;
    }
    // CStr's 15 significant digits, read back here as vb::Val reads them:
    // digits, point, sign and exponent only (anything else, such as an
    // infinity or a locale's comma, goes through vb::Val).
    char buf[64];
    // Fifteen digits drop binary noise: 0.1 + 0.2 gives "0.3", and the value read back is exactly
    // that of 0.3. Totals that look equal in the list therefore also compare equal.
    const int n = std::snprintf(buf, sizeof buf, "%.15g", d);
    text = QString::fromLatin1(buf, n).replace(u'e', u'E');
    const char *end = buf + n;
    const bool plain = std::all_of(static_cast<const char *>(buf), end, [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e';
    });
    // from_chars must consume the whole text; a partial read or an out-of-range result falls back
    // to vb::Val.
    if (!plain || std::from_chars(buf, end, value).ptr != end)
        value = vb::Val(text);
}

std::optional<double> OptionalNumber(const db::Row &row, const QString &column)
{
    if (row.isNull(column))
        return std::nullopt;
    return row.toDouble(column);
}

QString HashDotZeroZero(double v) { return vb::Format(v, QStringLiteral("#.00")); }

QString TwoDecimals(double v) { return vb::FixedText(v, 2); }

QString FourDecimals(double v) { return vb::FixedText(v, 4); }

double AverageHalfEven(const QList<double> &values)
{
    if (values.isEmpty())
        return 0;
    // 84.01 and 84.02 sum to 16803 hundredths; halving gives q = 8401 and r = 1, an exact tie on
    // an odd q, so the result is 84.02. For 84.00 and 84.01, q = 8400 is already even and stays.
    qint64 sum = 0;
    for (double v : values)
        sum += std::llround(vb::RoundHalfUp(v, 2) * 100);
    const qint64 n = values.size();
    qint64 q = sum / n;
    qint64 r = sum % n;
    // C++ division truncates toward zero, but the tie test needs a remainder from 0 to n - 1. A
    // sum of -3 over 2 becomes q = -2, r = 1, and the even -2 stays.
    if (r < 0) { // floor division
        r += n;
        --q;
    }
    if (2 * r > n || (2 * r == n && (q % 2 != 0)))
        ++q;
    return q / 100.0;
}

} // namespace evaluation::results

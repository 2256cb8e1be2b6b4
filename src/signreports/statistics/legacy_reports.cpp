/*
 * Builds the SQL fragments and cell texts that lists over legacy sign-reports share.
 * EstateCondition and DateRangeCondition return text with ? placeholders and append the matching
 * values to the caller's params, so a caller must place each fragment in its statement in the
 * order of the calls. The address and number expressions bind nothing and work on table aliases.
 * The text functions turn stored values into what a cell shows, keeping a NULL flag apart from
 * false.
 */
#include "legacy_reports.h"

#include "common/digits.h"
#include "platform/vb.h"
#include "signreports/legacy/legacy_records.h"

#include <QStringList>

namespace signreports::statistics {

QString LegacyCondition(const QString &alias)
{
    QStringList codes;
    for (const auto &k : legacy::KindCodes)
        codes << QLatin1Char('\'') + QLatin1String(k[0]) + QLatin1Char('\'');
    return alias + QStringLiteral(".签报类型代号 IN (") + codes.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString NumberExpression(const QString &alias)
{
    return QStringLiteral("COALESCE(%1.文号字, '') || COALESCE(%1.流水号, '')").arg(alias);
}

QString BuildingAddressExpression(const QString &b)
{
    // 路 '丽景路', 弄 '8', 支弄 '3', 号 '5' gives "丽景路8弄3支弄5号"; with 弄 '0' and 支弄 NULL both CASE parts
    // give '', as in "翠湖路9号".
    return QStringLiteral("%1.路 || CASE WHEN %1.弄 IS NOT NULL AND %1.弄 <> '0' THEN %1.弄 || '弄' ELSE '' END"
                          " || CASE WHEN %1.支弄 IS NOT NULL AND %1.支弄 <> '0' THEN %1.支弄 || '支弄' ELSE '' END"
                          " || %1.号 || '号'")
        .arg(b);
}

QString RoomAddressExpression(const QString &b, const QString &r)
{
    // The arg call binds to the last literal alone, so the building part keeps alias `b` and 室 is
    // read from `r`.
    return BuildingAddressExpression(b) + QStringLiteral(" || %1.室 || '室'").arg(r);
}

QString EstateCondition(const QString &column, const QString &code, db::Params &params)
{
    if (code.contains(QLatin1Char(' ')))
        return QStringLiteral("1 = 0");
    // Compared as the leading characters, not as a pattern: nothing in the
    // code acts as a wildcard, and letter case counts on both engines.
    params << int(code.toUcs4().size() + 1) << code + QLatin1Char(' ');
    // Code "01" binds 3 and "01 ", which matches "01 翠湖苑" but not "010 …". The length is counted
    // in code points because substr counts characters, while QString::size would count a surrogate
    // pair as two.
    return QStringLiteral("substr(%1, 1, CAST(? AS INTEGER)) = CAST(? AS TEXT)").arg(column);
}

QString EstatePart(const QString &management)
{
    const int blank = management.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : management.left(blank);
}

std::optional<bool> FlagValue(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return db::toFlag(v);
}

QString StatusText(const QVariant &sent, const QVariant &voided, const QVariant &ended)
{
    return StatusText(FlagValue(sent), FlagValue(voided), FlagValue(ended));
}

QString StatusText(std::optional<bool> s, std::optional<bool> v, std::optional<bool> e)
{
    // An empty optional equals neither true nor false, so each NULL falls through to the next
    // test: sent NULL, void false, ended false gives "流转中".
    if (s == false && v == false)
        return QStringLiteral("未发送");
    if (v == true)
        return QStringLiteral("作废");
    if (e == false)
        return QStringLiteral("流转中");
    return QStringLiteral("结束");
}

QString FieldText(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? QString() : vb::CStr(v);
}

QString DateFieldText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    if (v.typeId() == QMetaType::QString) {
        // The form SQLite stores, "yyyy-MM-dd HH:mm:ss", read without parsing.
        const QString s = v.toString();
        if (s.size() == 19 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-') && s[10] == QLatin1Char(' ')
            && s[13] == QLatin1Char(':') && s[16] == QLatin1Char(':'))
            return s.endsWith(QLatin1String(" 00:00:00")) ? s.left(10) : s;
    }
    const QDateTime dt = db::toDateTime(v);
    return dt.isValid() ? vb::CStr(QVariant(dt)) : v.toString();
}

void AppendDateFieldText(const db::Cursor &row, int i, QString &out)
{
    if (row.isTemporal(i)) {
        // The server's text of it (PostgreSQL): shown as the driver's date
        // and time would show, midnight as the day alone.
        const QDateTime dt = row.dateTime(i);
        if (dt.isValid()) {
            if (dt.time() == QTime(0, 0))
                common::AppendIsoDate(out, dt.date());
            else
                common::AppendIsoDateTime(out, dt);
            return;
        }
    }
    const QVariant v = row.value(i);
    if (v.typeId() == QMetaType::QString) {
        // A reference into the variant's own storage, valid while `v` lives; it saves a copy of
        // the text per row.
        const QString &s = *static_cast<const QString *>(v.constData());
        if (s.size() == 19 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-') && s[10] == QLatin1Char(' ')
            && s[13] == QLatin1Char(':') && s[16] == QLatin1Char(':')) {
            out.append(s.endsWith(QLatin1String(" 00:00:00")) ? QStringView(s).left(10) : QStringView(s));
            return;
        }
    }
    out.append(DateFieldText(v));
}

QString DateRangeCondition(const QString &column, const DraftDateRange &range, db::Params &params)
{
    // With `to` 2024-03-31 the bound is < 2024-04-01, so a draft of 16:40 on the 31st is still
    // inside.
    params << range.from << range.to.addDays(1);
    return QStringLiteral("%1 >= ? AND %1 < ?").arg(column);
}

QString ContainsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        // The backslash is escaped too, or one typed by the user would act on the character after
        // it: "5%_a" becomes "%5\%\_a%".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace signreports::statistics

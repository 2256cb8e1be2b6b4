/*
 * Turns values into bind parameters and display text, and reads a claim row's state columns into a
 * ClaimStatus. The QString forms of dayText and minuteText go through written, which tries
 * writeDigits first and falls back to Qt's formatter when that returns 0; the buffer form of
 * dayText takes the same two steps but makes a string only in the fallback.
 */
#include "claim_internal.h"

#include "claim_types.h"
#include "common/digits.h"

#include <algorithm>


namespace expenses::detail {

db::Params params(const QStringList &values)
{
    db::Params out;
    for (const QString &v : values)
        out << v;
    return out;
}

// The null variant keeps the string type, so an empty text is bound as a typed NULL and not as "".
QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s); }

QVariant money(const Money &m) { return QVariant::fromValue(m); }

QString dateText(const db::Row &row, const QString &column)
{
    const QDateTime dt = row.dateTime(column);
    if (!dt.isValid())
        return QString();
    // Midnight counts as no time of day, so a moment stored at exactly 00:00:00 shows as the bare
    // date.
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString beforeFirstBlank(const QString &s)
{
    const int i = s.indexOf(QLatin1Char(' '));
    return i < 0 ? s : s.left(i);
}

namespace {

// "yyyy-MM-dd" (and " HH:mm" when `minutes`) of a valid date-time into `buf`:
// its length, or 0 outside the years of four digits, which are left to
// QDateTime::toString.
int writeDigits(const QDateTime &t, bool minutes, TextBuffer &buf)
{
    const QDate d = t.date();
    if (d.year() < 1000 || d.year() > 9999)
        return 0;
    auto put = [&](int at, int v, int width) {
        // Fills the field from its last digit backwards, which pads it with zeros: month 3 in
        // width 2 writes 3, then 0, giving 03.
        for (int i = width - 1; i >= 0; --i, v /= 10)
            buf[size_t(at + i)] = char16_t(u'0' + v % 10);
    };
    put(0, d.year(), 4);
    buf[4] = u'-';
    put(5, d.month(), 2);
    buf[7] = u'-';
    put(8, d.day(), 2);
    if (!minutes)
        return 10;
    const QTime tm = t.time();
    buf[10] = u' ';
    put(11, tm.hour(), 2);
    buf[13] = u':';
    put(14, tm.minute(), 2);
    return 16;
}

QString written(const QDateTime &t, bool minutes)
{
    if (!t.isValid())
        return QString();
    TextBuffer buf;
    // The constructor copies the characters, so the text outlives the local buffer.
    if (const int n = writeDigits(t, minutes, buf))
        return QString(reinterpret_cast<const QChar *>(buf.data()), n);
    return t.toString(minutes ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QString dayText(const QDateTime &t) { return written(t, false); }

QString minuteText(const QDateTime &t) { return written(t, true); }

// The returned view points into buf: it holds only while buf lives and is not written again. A
// fallback text longer than buf is cut to fit.
QStringView dayText(const QDateTime &t, TextBuffer &buf)
{
    if (!t.isValid())
        return {};
    int n = writeDigits(t, false, buf);
    if (n == 0) {
        const QString s = t.toString(QStringLiteral("yyyy-MM-dd"));
        n = int(std::min<qsizetype>(s.size(), qsizetype(buf.size())));
        std::copy_n(s.utf16(), n, buf.data());
    }
    return QStringView(buf.data(), n);
}

QStringView numberText(qint64 n, TextBuffer &buf) { return common::WholeNumberText(n, buf); }

QStringView moneyText(const Money &m, TextBuffer &buf) { return m.formatInto(buf, 2); }

ClaimStatus statusOf(const db::Row &r)
{
    ClaimStatus s;
    s.submitted = !r.isNull(QStringLiteral("报批日期"));
    s.decided = !r.isNull(QStringLiteral("审批日期"));
    // NULL becomes -1, which keeps a claim without a result apart from a rejected one (0); 出纳退回
    // below treats NULL the same way.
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

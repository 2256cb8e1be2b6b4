#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <iterator>

namespace common {

// A whole number's text, as QString::number writes it, written backwards into
// the end of a buffer of the caller's (a view of it): lists filling thousands
// of rows take their numbers without a string made per cell. The buffer holds
// at least 20 characters.
template <typename Buffer>
QStringView WholeNumberText(qint64 n, Buffer &buf)
{
    char16_t *const end = std::data(buf) + std::size(buf);
    char16_t *p = end;
    // The magnitude as unsigned, so that the smallest number has one too.
    quint64 v = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    do {
        *--p = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    if (n < 0)
        *--p = u'-';
    return QStringView(p, end - p);
}

// Appends `d` as "yyyy-MM-dd", as QDate::toString writes that form (nothing for
// an invalid date), digit by digit: lists of thousands of rows write their dates
// without a format pass per value. Years outside 0-9999 are left to QDate.
inline void AppendIsoDate(QString &out, QDate d)
{
    if (!d.isValid())
        return;
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    if (y < 0 || y > 9999) {
        out.append(d.toString(QStringLiteral("yyyy-MM-dd")));
        return;
    }
    const char16_t text[10] = {char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
                               char16_t(u'0' + y % 10),   u'-',
                               char16_t(u'0' + m / 10),   char16_t(u'0' + m % 10),
                               u'-',                      char16_t(u'0' + day / 10),
                               char16_t(u'0' + day % 10)};
    out.append(QStringView(text, 10));
}

// Appends `dt` as "yyyy-MM-dd HH:mm:ss", as QDateTime::toString writes that
// form (nothing for an invalid date-time), digit by digit like AppendIsoDate.
inline void AppendIsoDateTime(QString &out, const QDateTime &dt)
{
    if (!dt.isValid())
        return;
    const QDate d = dt.date();
    if (d.year() < 0 || d.year() > 9999) {
        out.append(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return;
    }
    AppendIsoDate(out, d);
    const QTime t = dt.time();
    const int h = t.hour(), m = t.minute(), s = t.second();
    const char16_t text[9] = {u' ',
                              char16_t(u'0' + h / 10), char16_t(u'0' + h % 10), u':',
                              char16_t(u'0' + m / 10), char16_t(u'0' + m % 10), u':',
                              char16_t(u'0' + s / 10), char16_t(u'0' + s % 10)};
    out.append(QStringView(text, 9));
}

// `d` as "yyyy-MM-dd" (see AppendIsoDate); "" for an invalid date.
inline QString IsoDateText(QDate d)
{
    QString text;
    AppendIsoDate(text, d);
    return text;
}

} // namespace common

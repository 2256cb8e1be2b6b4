#pragma once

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

} // namespace common

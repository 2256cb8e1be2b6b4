/*
 * Holds money as a 64-bit count of ten-thousandths of a yuan and converts it from text, doubles
 * and variants and back to text. One template parses both character widths; fromVariant picks its
 * route by the value's type and tries a double when the text is refused. Surplus decimals round
 * half away from zero, on the way in and out.
 */
#include "money.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

[[noreturn]] void outOfRange() { throw std::out_of_range("amount out of range"); }

} // namespace

namespace {

// The parse of Money::parse over a view of UTF-16 or Latin-1 characters.
template <class View>
std::optional<Money> parseView(View text)
{
    const View t = text.trimmed();
    const auto at = [&t](qsizetype k) { return QChar(t[k]); };
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    int i = 0;
    if (at(0) == u'-' || at(0) == u'+') {
        negative = at(0) == u'-';
        i = 1;
    }
    int64_t whole = 0;
    int wholeDigits = 0;
    for (; i < t.size() && isAsciiDigit(at(i)); ++i) {
        // Fourteen digits keep the later product with Scale below 2^63; leading zeros count too.
        if (++wholeDigits > 14)
            return std::nullopt; // beyond any amount the program keeps
        whole = whole * 10 + (at(i).unicode() - u'0');
    }
    int64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < t.size() && at(i) == u'.') {
        ++i;
        for (; i < t.size() && isAsciiDigit(at(i)); ++i) {
            int d = at(i).unicode() - u'0';
            // The fifth decimal alone decides the rounding; later ones are read but ignored.
            // 1.00005 gives 1.0001, and 1.00004999 gives 1.0000.
            if (fracDigits < 4) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else if (fracDigits == 4) {
                roundUp = d >= 5;
                ++fracDigits;
            }
        }
        // Both ".5" and "5." pass; a point without a digit on either side does not.
        if (wholeDigits == 0 && fracDigits == 0)
            return std::nullopt;
    } else if (wholeDigits == 0) {
        return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    for (int k = std::min(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    // The carry can reach the whole part: 0.99995 is 9999 + 1 units, which is 1.0000. The sign is
    // applied last, so negative halves also go away from zero.
    int64_t units = whole * Money::Scale + frac + (roundUp ? 1 : 0);
    return Money::fromUnits(negative ? -units : units);
}

} // namespace

std::optional<Money> Money::parse(const QString &input)
{
    // Read in place: the database's texts are not copied to be looked at.
    return parseView(QStringView(input));
}

std::optional<Money> Money::parseAscii(QLatin1StringView text) { return parseView(text); }

Money Money::fromDouble(double v)
{
    // 2^63 units is the first value out of range; doubles compare exactly.
    const double units = v * Scale;
    // Written as a negated comparison so that NaN, which is not less than anything, is refused
    // too.
    if (!(std::fabs(units) < 9223372036854775808.0))
        outOfRange();
    return fromUnits(int64_t(std::llround(units)));
}

bool Money::isStorable() const
{
    int64_t limit = Scale;
    for (int k = 0; k < EntryWholeDigits; ++k)
        limit *= 10;
    return m_units < limit && m_units > -limit;
}

Money Money::fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return Money();
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short: {
        const qint64 yuan = v.toLongLong();
        if (v.typeId() == QMetaType::ULongLong && v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            outOfRange();
        // Tested by division, before the multiplication by Scale could overflow.
        if (yuan > std::numeric_limits<int64_t>::max() / Scale || yuan < std::numeric_limits<int64_t>::min() / Scale)
            outOfRange();
        return fromYuan(yuan);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    default:
        // Parsing the text keeps its decimals exact. Forms that parse() refuses, such as 1e3, go
        // through a double; text that is no number becomes zero there.
        if (auto m = parse(v.toString()))
            return *m;
        return fromDouble(v.toDouble());
    }
}

Money Money::rounded(int decimals) const
{
    if (decimals >= 4)
        return *this;
    int64_t step = 1;
    for (int k = decimals; k < 4; ++k)
        step *= 10;
    int64_t a = m_units < 0 ? -m_units : m_units;
    // At two decimals the step is 100 units: 1.2350 is 12350 units, (12350 + 50) / 100 * 100 =
    // 12400, which is 1.24. Working on the magnitude gives -1.24 for -1.2350.
    int64_t r = (a + step / 2) / step * step;
    return fromUnits(m_units < 0 ? -r : r);
}

// Fills the buffer from its end backwards, since the lowest digits are found first. The view
// returned points into `buf`, which must outlive it.
QStringView Money::formatInto(TextBuffer &buf, int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    const int64_t units = rounded(decimals).m_units;
    // The magnitude as unsigned, so that the smallest amount has one too.
    uint64_t magnitude = units < 0 ? 0 - uint64_t(units) : uint64_t(units);
    size_t at = buf.size();
    if (decimals > 0) {
        uint64_t fraction = magnitude % uint64_t(Scale);
        for (int k = decimals; k < 4; ++k)
            fraction /= 10;
        for (int k = 0; k < decimals; ++k, fraction /= 10)
            buf[--at] = char16_t(u'0' + fraction % 10);
        buf[--at] = u'.';
    }
    magnitude /= uint64_t(Scale);
    // Runs at least once, so 0.05 keeps the 0 before its point.
    do {
        buf[--at] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    // The sign is that of the rounded units, so -0.004 at two decimals prints as 0.00.
    if (units < 0)
        buf[--at] = u'-';
    return QStringView(buf.data() + at, qsizetype(buf.size() - at));
}

QString Money::format(int decimals) const
{
    TextBuffer buf;
    QString s = formatInto(buf, decimals).toString();
    // Past the four stored decimals only zeros follow.
    for (int k = 4; k < decimals; ++k)
        s += u'0';
    return s;
}

QString Money::toDecimalString() const { return format(4); }

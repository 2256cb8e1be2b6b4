/*
 * Converts between text, numbers, dates and colours in the manner of Basic's runtime functions,
 * with fixed rules in place of the system's regional settings. Text becomes a double through Val,
 * which reads as far as it can, or CDbl, which wants the whole text to be a number. Rounding and
 * number formatting work on the value's fifteen significant decimal digits, not on its binary
 * fraction, first as a scaled integer and, where that does not fit, as digit text. Format resolves
 * a pattern's name, decides whether the pattern is for a date or a number, cuts it into tokens and
 * fills these; a number under a date pattern is taken as a count of days. The functions keep no
 * state between calls beyond constant tables and compiled expressions.
 */
#include "platform/vb.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace vb {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// ASCII digits only, unlike QChar::isDigit, which also accepts the digits of other scripts. The
// readers below subtract '0' or narrow the character to char, and both need this range.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// "&H…" / "&O…" / "&…" (octal) in `s` from `pos`; digits only, no blanks.
// Returns the value and advances `pos`; std::nullopt when no digit follows.
std::optional<double> readRadix(const QString &s, qsizetype &pos)
{
    qsizetype i = pos + 1;   // past '&'
    int base = 8;
    if (i < s.size() && (s[i] == u'H' || s[i] == u'h')) { base = 16; ++i; }
    else if (i < s.size() && (s[i] == u'O' || s[i] == u'o')) ++i;
    // Before each step v is at most 32 bits wide, so v * 16 + 15 cannot overflow the 64-bit type.
    uint64_t v = 0;
    qsizetype start = i;
    for (; i < s.size(); ++i) {
        int d = -1;
        const QChar c = s[i];
        if (isDigit(c)) d = c.unicode() - u'0';
        else if (base == 16 && c.toLower() >= u'a' && c.toLower() <= u'f') d = c.toLower().unicode() - u'a' + 10;
        // A character outside the base ends the number without failing it: "&18" yields 1 and
        // leaves `pos` at the 8. Val accepts that, while CDbl refuses it because text remains.
        if (d < 0 || d >= base) break;
        v = v * base + uint64_t(d);
        if (v > 0xFFFFFFFFull) v &= 0xFFFFFFFFull;   // overflow: keep the low 32 bits
    }
    // `pos` stays where it was when no digit follows the prefix.
    if (i == start) return std::nullopt;
    pos = i;
    // 16-bit when the value fits in four hex digits, else 32-bit, both signed.
    if (v <= 0xFFFF) return double(int16_t(uint16_t(v)));
    // Sign depends on the width the value needs: &HFFFF is -1 and &H8000 is -32768, but &H10000 is
    // 65536 and &HFFFFFFFF is -1 again.
    return double(int32_t(uint32_t(v)));
}

// Reads a decimal number (sign, digits, point, exponent) from `s` at `pos`.
// `strict`: the digits must form a complete number (at least one digit, a
// complete exponent). Returns the C-locale text of the number read.
std::optional<QString> readDecimal(const QString &s, qsizetype &pos, bool strict)
{
    QString out;
    qsizetype i = pos;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) out += s[i++];
    int digits = 0;
    while (i < s.size() && isDigit(s[i])) { out += s[i++]; ++digits; }
    if (i < s.size() && s[i] == u'.') {
        out += s[i++];
        while (i < s.size() && isDigit(s[i])) { out += s[i++]; ++digits; }
    }
    // The digits on both sides of the point are counted together, so ".5" and "5." are numbers
    // while "." or a lone sign is not.
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        qsizetype j = i + 1;
        QString exp = QStringLiteral("e");
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) exp += s[j++];
        int expDigits = 0;
        while (j < s.size() && isDigit(s[j])) { exp += s[j++]; ++expDigits; }
        // The exponent is read ahead with `j` and taken over only once it has a digit. Otherwise a
        // lenient read stops before the letter: "12e" gives 12 with `pos` at the e.
        if (expDigits > 0) { out += exp; i = j; }
        else if (strict) return std::nullopt;
    }
    pos = i;
    return out;
}

// Decimal rounding of the value's 15-significant-digit text.
enum class Tie { Even, AwayFromZero };
// A rounded value as digit text, so that it can hold more digits than an int64_t. A value that
// rounds to zero is not negative, which keeps "-0.00" from being printed.
struct Decimal {
    bool negative = false;
    QString intDigits;    // without leading zeros; "" for 0
    QString fracDigits;   // exactly `decimals` digits
};

// The decimal's text: its sign, at least one digit before the point, and
// the point with its fraction's digits where it has any.
QString decimalText(const Decimal &d)
{
    QString t = (d.negative ? QStringLiteral("-") : QString())
        + (d.intDigits.isEmpty() ? QStringLiteral("0") : d.intDigits);
    if (!d.fracDigits.isEmpty()) t += u'.' + d.fracDigits;
    return t;
}

// Reading the decimal text back gives the double nearest to the rounded decimal, without the error
// that repeated multiplying or dividing by ten would add.
double toDouble(const Decimal &d)
{
    return decimalText(d).toDouble();
}

// |value|·10^decimals as mantissa·10^shift, the mantissa the fifteen
// significant digits of the value's text.
struct Scaled {
    // Below 10^15, so it fits an int64_t and is also exact as a double.
    int64_t mantissa = 0;
    int shift = 0;
};

// Fifteen digits hide the binary error of a typed amount. 1.005 is stored slightly below that
// value, but its text is 1.00500000000000e+00; with 2 decimals this gives mantissa 100500000000000
// and shift 0 - 14 + 2 = -12, an exact tie at the third decimal. `absValue` must be finite and not
// negative, since a sign in the text would be skipped.
Scaled scaled(double absValue, int decimals)
{
    char buf[64];
    // "%.14e" through std::to_chars: the same correctly rounded digits without
    // printf's arbitrary-precision arithmetic, where long lists of rounded
    // amounts spent much of their time.
    *std::to_chars(buf, buf + sizeof buf - 1, absValue, std::chars_format::scientific, 14).ptr = '\0';
    // d.dddddddddddddde±x
    Scaled s;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') s.mantissa = s.mantissa * 10 + (*p - '0');
    // atoi reads the exponent with its sign, as in "+00" or "-05".
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    s.shift = exponent - 14 + decimals;
    return s;
}

// mantissa / 10^k rounded to a whole number as `tie` says (0 past 18 places).
int64_t roundShifted(int64_t mantissa, int k, Tie tie)
{
    // Ten to the 19th would overflow int64_t. The mantissa is below 10^15, so with such a `k` the
    // quotient is far below one half and 0 is the correct rounding.
    if (k > 18)
        return 0;
    // `k` must be at least 1: with 0, pw would be 1 and half 0, and the remainder 0 would count as
    // a tie. Both callers come here only with a negative shift.
    int64_t pw = 1;
    for (int i = 0; i < k; ++i) pw *= 10;
    int64_t q = mantissa / pw;
    const int64_t rem = mantissa % pw, half = pw / 2;
    // For 1.005 to 2 decimals pw is 10^12, q is 100 and rem equals half: AwayFromZero gives 101,
    // so 1.01, while Even keeps the even 100, so 1.00.
    if (rem > half || (rem == half && (tie == Tie::AwayFromZero || (q % 2) != 0)))
        ++q;
    return q;
}

// The slow, general path: rounds to a whole number of last-place units, writes that as text and
// cuts it at the decimal point. It has no upper limit on the number of digits, unlike
// roundedUnits.
Decimal roundDecimal(double value, int decimals, Tie tie)
{
    Decimal r;
    decimals = std::clamp(decimals, 0, 30);
    r.fracDigits = QString(decimals, u'0');
    // Zero, infinities and NaN leave here as zero with the requested number of fraction digits.
    if (!std::isfinite(value) || value == 0.0)
        return r;
    const Scaled sc = scaled(std::fabs(value), decimals);
    QString n;
    // With no digits beyond the last wanted place nothing is rounded; zeros are appended instead.
    // 1e20 with 2 decimals has shift 20 - 14 + 2 = 8, giving 23 digits, the last two of them the
    // fraction.
    if (sc.shift >= 0)
        n = QString::number(sc.mantissa) + QString(sc.shift, u'0');
    else
        n = QString::number(roundShifted(sc.mantissa, -sc.shift, tie));
    // Pads with zeros so that at least one digit stands before the cut. 0.05 with 2 decimals is 5
    // units, becomes "005" and splits into "0" and "05"; the leading zero is then removed from the
    // integer part.
    if (n.size() < decimals + 1)
        n = QString(decimals + 1 - n.size(), u'0') + n;
    r.intDigits = n.left(n.size() - decimals);
    r.fracDigits = n.right(decimals);
    while (r.intDigits.startsWith(u'0')) r.intDigits.remove(0, 1);
    // The sign is set after rounding: -0.004 with 2 decimals has no digit left but zeros and
    // becomes plain 0.00.
    const bool nonZero = !r.intDigits.isEmpty() || r.fracDigits.count(u'0') != r.fracDigits.size();
    r.negative = value < 0 && nonZero;
    return r;
}

// The rounded value in whole units of its last place (|value|·10^decimals
// rounded), where that is a whole number of at most fifteen digits and
// 10^decimals a double exactly: the common case, answered without text.
// std::nullopt where roundDecimal spells the digits out.
std::optional<int64_t> roundedUnits(double value, int decimals, Tie tie)
{
    // This answer comes before the check of `decimals`, so zero units can be returned for up to 30
    // decimals. The callers must allow for that.
    if (!std::isfinite(value) || value == 0.0)
        return 0;
    // 10^22 is the largest power of ten that a double holds exactly, and the last one in
    // unitsToDouble's table.
    if (decimals > 22)
        return std::nullopt;
    const Scaled sc = scaled(std::fabs(value), decimals);
    // Nothing is left to round here and the units could outgrow fifteen digits, so the digit text
    // takes over. Past this check the shift is at least one place, which roundShifted needs.
    if (sc.shift >= 0)
        return std::nullopt;
    return roundShifted(sc.mantissa, -sc.shift, tie);
}

// units / 10^decimals: one correctly rounded division of two exact doubles,
// the same double as reading the rounded decimal text.
double unitsToDouble(int64_t units, bool negative, int decimals)
{
    static constexpr double pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Must stay ahead of the table lookup: zero units may come with 23 to 30 decimals, beyond the
    // table's last entry. It also keeps a small negative value from becoming -0.0.
    if (units == 0)
        return 0.0;
    const double v = double(units) / pow10[decimals];
    return negative ? -v : v;
}

// Both paths start from the same fifteen digits and the same tie rule, so the choice between them
// affects speed and not the result.
double roundedValue(double value, int decimals, Tie tie)
{
    decimals = std::clamp(decimals, 0, 30);
    if (const auto units = roundedUnits(value, decimals, tie))
        return unitsToDouble(*units, value < 0, decimals);
    return toDouble(roundDecimal(value, decimals, tie));
}

} // namespace

// ---- Numbers from text ------------------------------------------------------

namespace {

// Val of a plain decimal (blanks anywhere, a sign, digits and a point, no
// exponent, no radix prefix) read in place; std::nullopt for the other
// forms, which Val spells out.
std::optional<double> plainVal(const QString &text)
{
    const QChar *c = text.constData();
    const qsizetype size = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < size && isBlank(c[i])) ++i;
    };
    skipBlanks();
    // Radix numbers go to the general reader in Val.
    if (i < size && c[i] == u'&')
        return std::nullopt;
    // The sign is kept out of the buffer because std::from_chars does not accept a leading plus.
    bool negative = false;
    if (i < size && (c[i] == u'+' || c[i] == u'-')) {
        negative = c[i] == u'-';
        ++i;
    }
    // Room for 40 digits and point together. Longer numbers are handed to the general path instead
    // of being cut.
    char buf[40];
    int len = 0, digits = 0;
    auto readDigits = [&] {
        // Blanks are skipped before and after each digit, so "1 234 .5" reads as 1234.5 and `i`
        // ends on the next character that counts.
        for (skipBlanks(); i < size && isDigit(c[i]); skipBlanks()) {
            if (len == int(sizeof buf))
                return false;
            buf[len++] = char(c[i++].unicode());
            ++digits;
        }
        return true;
    };
    if (!readDigits())
        return std::nullopt;
    if (i < size && c[i] == u'.') {
        if (len == int(sizeof buf))
            return std::nullopt;
        buf[len++] = '.';
        ++i;
        if (!readDigits())
            return std::nullopt;
    }
    // Text without a leading number is worth 0, as for "abc", "-" or an empty text. This is a
    // final answer, so Val does not try its other path.
    if (digits == 0)
        return 0.0;
    // The letter may start an exponent, and deciding that is left to readDecimal. "12 days" also
    // leaves here, and there gives 12, since no digit follows the d.
    if (i < size && (c[i] == u'e' || c[i] == u'E' || c[i] == u'd' || c[i] == u'D'))
        return std::nullopt;
    double v = 0;
    if (std::from_chars(buf, buf + len, v).ec != std::errc())
        return std::nullopt;
    return negative ? -v : v;
}

} // namespace

// Reads the longest number at the start of the text and ignores the rest; it has no way to report
// failure. Blanks are dropped wherever they stand, so "1 2 abc" is 12, whereas CDbl would refuse
// it.
double Val(const QString &text)
{
    // The common case is read without building a second string.
    if (const auto v = plainVal(text))
        return *v;
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (!isBlank(c)) s += c;
    qsizetype pos = 0;
    // A prefix without digits, such as "&H", gives 0.
    if (s.startsWith(u'&'))
        return readRadix(s, pos).value_or(0.0);
    auto num = readDecimal(s, pos, false);
    return num ? num->toDouble() : 0.0;
}

// Numeric means whatever CDbl reads to its end: " 12 ", "1d3" and "&H10" pass, while an empty text
// and "1,234" with its grouping comma do not.
bool IsNumeric(const QString &text)
{
    bool ok = false;
    CDbl(text, &ok);
    return ok;
}

bool IsNumeric(const QVariant &value)
{
    // Null is not numeric here, although CDbl turns it into 0 and reports success.
    if (value.isNull()) return false;
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return IsNumeric(value.toString());
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return false;
    default: {
        bool ok = false;
        value.toDouble(&ok);
        return ok;
    }
    }
}

// Blanks are allowed at both ends but not inside. On failure it returns 0.0, which a caller can
// tell from a real zero only through `ok`; `ok` may be null.
double CDbl(const QString &text, bool *ok)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    const QString s = text.mid(b, e - b);
    qsizetype pos = 0;
    std::optional<double> v;
    if (s.startsWith(u'&')) {
        v = readRadix(s, pos);
    } else if (auto num = readDecimal(s, pos, true)) {
        v = num->toDouble();
    }
    // Both conditions are needed: a number must have been read, and nothing may follow it. "12kg"
    // reads 12 but stops at position 2 of 4, so it fails.
    const bool good = v.has_value() && pos == s.size();
    if (ok) *ok = good;
    return good ? *v : 0.0;
}

double CDbl(const QVariant &value, bool *ok)
{
    if (value.isNull()) {
        if (ok) *ok = true;
        return 0.0;
    }
    // Text takes the rules of the overload above, radix prefixes and D exponents included, and not
    // QVariant's own conversion.
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return CDbl(value.toString(), ok);
    bool good = false;
    const double v = value.toDouble(&good);
    if (ok) *ok = good;
    return good ? v : 0.0;
}

int64_t CLng(double value)
{
    // 2.5 becomes 2 and 3.5 becomes 4. The value must be finite and within int64_t's range, since
    // the cast does not check it.
    return int64_t(std::nearbyint(value));   // the default rounding: halves to even
}

int64_t CLng(const QString &text, bool *ok)
{
    // Text that is not a number gives 0, with `ok` false where the caller passes one.
    return CLng(CDbl(text, ok));
}

// ---- Rounding ------------------------------------------------------------------

double Round(double value, int decimals)
{
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and 1.005 to 2 decimals gives 1.
    return roundedValue(value, decimals, Tie::Even);
}

// Ties go away from zero, not towards the larger number: 2.5 gives 3 and -2.5 gives -3.
double RoundHalfUp(double value, int decimals)
{
    return roundedValue(value, decimals, Tie::AwayFromZero);
}

// Rounds like RoundHalfUp but returns text with exactly `decimals` digits after the point, so that
// 2 and 2 decimals give "2.00".
QString FixedText(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, 30);
    if (const auto units = roundedUnits(value, decimals, Tie::AwayFromZero)) {
        // The units' digits, at least one before the point.
        char digits[24];
        const int n = int(std::to_chars(digits, digits + sizeof digits, *units).ptr - digits);
        char text[64];
        int t = 0;
        // The sign depends on the rounded units, so -0.004 with 2 decimals prints "0.00".
        if (value < 0 && *units != 0)
            text[t++] = '-';
        if (n > decimals)
            for (int i = 0; i < n - decimals; ++i) text[t++] = digits[i];
        else
            text[t++] = '0';
        // 0.05 with 2 decimals is 5 units with n = 1: after "0." one zero is filled in, then the 5
        // follows. 1234.5 gives 123450 with n = 6, cut after four digits into "1234.50".
        if (decimals > 0) {
            text[t++] = '.';
            for (int i = 0; i < decimals - n; ++i) text[t++] = '0';
            for (int i = std::max(0, n - decimals); i < n; ++i) text[t++] = digits[i];
        }
        return QString::fromLatin1(text, t);
    }
    return decimalText(roundDecimal(value, decimals, Tie::AwayFromZero));
}

// ---- Text -------------------------------------------------------------------------

QString CStr(double value)
{
    // Negative zero compares equal to 0.0 too, so it prints as "0" and not "-0".
    if (value == 0.0) return QStringLiteral("0");
    char buf[64];
    // Fifteen significant digits hide the binary error: 0.1 + 0.2 prints as 0.3. From 1e15 on the
    // exponent form is used, written with a capital: "1E+15".
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return QString::fromLatin1(buf).replace(u'e', u'E');
}

QString CStr(const QVariant &value)
{
    if (value.isNull() || !value.isValid()) return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return CStr(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight is left out, so a date stored as a QDateTime prints like a
        // plain QDate.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default:
        return value.toString();
    }
}

// Takes off spaces only; tabs and line ends stay, unlike with QString::trimmed.
QString LTrim(const QString &s)
{
    qsizetype b = 0;
    while (b < s.size() && s[b] == u' ') ++b;
    return s.mid(b);
}

QString RTrim(const QString &s)
{
    qsizetype e = s.size();
    while (e > 0 && s[e - 1] == u' ') --e;
    return s.left(e);
}

QString Trim(const QString &s) { return LTrim(RTrim(s)); }

// The lower bound matters in Left, Right and Mid alike: Qt takes a negative length as the whole
// rest of the string, whereas here it gives an empty text.
QString Left(const QString &s, int length) { return s.left(std::max(length, 0)); }
QString Right(const QString &s, int length) { return s.right(std::max(length, 0)); }
// Positions count from 1, and a start below 1 is taken as 1. A start past the end gives an empty
// text.
QString Mid(const QString &s, int start) { return s.mid(std::max(start, 1) - 1); }
QString Mid(const QString &s, int start, int length)
{
    return s.mid(std::max(start, 1) - 1, std::max(length, 0));
}

int InStr(const QString &s, const QString &find, int start)
{
    start = std::max(start, 1);
    // Nothing can be found from beyond the last character, but an empty `find` may also stand just
    // after it: in a text of three characters start 4 gives 4 for an empty `find` and 0 for any
    // other.
    if (start > s.size() + (find.isEmpty() ? 1 : 0)) return 0;
    if (find.isEmpty()) return start;
    const qsizetype i = s.indexOf(find, start - 1);
    // Found positions count from 1, which leaves 0 free to mean not found.
    return i < 0 ? 0 : int(i + 1);
}

int InStrRev(const QString &s, const QString &find)
{
    if (find.isEmpty()) return int(s.size());
    const qsizetype i = s.lastIndexOf(find);
    return i < 0 ? 0 : int(i + 1);
}

// ---- Format -----------------------------------------------------------------------

namespace {

// A pattern cut into placeholder letters and literal text.
struct Token {
    enum Kind { Literal, Char } kind;   // Char: an unquoted pattern character
    QString text;
};

// Quoted and escaped text becomes Literal, and every other character a Char token of its own, so
// the callers can look for placeholders without meeting letters that are only text. In 0"kg" the 0
// is a Char and kg a Literal.
QList<Token> tokenize(const QString &pattern)
{
    QList<Token> out;
    auto literal = [&](const QString &t) {
        if (!out.isEmpty() && out.last().kind == Token::Literal) out.last().text += t;
        else out.append({Token::Literal, t});
    };
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\\' && i + 1 < pattern.size()) {
            literal(QString(pattern[++i]));
        } else if (c == u'"') {
            const qsizetype end = pattern.indexOf(u'"', i + 1);
            literal(pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1));
            // Stops on the closing quote, which the loop's own step then passes. A quote that is
            // not closed takes the rest of the pattern as literal.
            i = end < 0 ? pattern.size() : end;
        } else {
            out.append({Token::Char, QString(c)});
        }
    }
    return out;
}

// Cuts at semicolons outside quotes. Quotes and backslashes stay in the sections because tokenize
// interprets them later. The result has at least one section, even for an empty pattern, so
// sections[0] is valid.
QStringList splitSections(const QString &pattern)
{
    QStringList sections;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"') quoted = !quoted;
        if (c == u'\\' && i + 1 < pattern.size()) { cur += c; cur += pattern[++i]; continue; }
        if (c == u';' && !quoted) { sections << cur; cur.clear(); continue; }
        cur += c;
    }
    sections << cur;
    return sections;
}

bool hasDigitPlaceholder(const QString &pattern)
{
    for (const Token &t : tokenize(pattern))
        if (t.kind == Token::Char && (t.text == u"0" || t.text == u"#")) return true;
    return false;
}

bool isDatePattern(const QString &pattern)
{
    // One digit placeholder makes the whole pattern numeric, whatever letters stand beside it.
    // Literal tokens do not count on either side, so 0 "days" is a number pattern and its d, y and
    // s are plain text.
    if (hasDigitPlaceholder(pattern)) return false;
    for (const Token &t : tokenize(pattern)) {
        if (t.kind != Token::Char) continue;
        const QChar c = t.text[0].toLower();
        if (QStringLiteral("yqmdwhnsa").contains(c)) return true;
    }
    return false;
}

QString namedPattern(const QString &pattern, bool *isNumber)
{
    const QString p = pattern.trimmed().toLower();
    *isNumber = true;
    if (p == u"fixed") return QStringLiteral("0.00");
    if (p == u"standard" || p == u"currency") return QStringLiteral("#,##0.00");
    if (p == u"percent") return QStringLiteral("0.00%");
    *isNumber = false;
    if (p == u"short date" || p == u"medium date") return QStringLiteral("yyyy-mm-dd");
    if (p == u"long date") return QStringLiteral("yyyy年m月d日");
    if (p == u"short time") return QStringLiteral("hh:nn");
    if (p == u"medium time") return QStringLiteral("hh:nn AM/PM");
    if (p == u"long time") return QStringLiteral("hh:nn:ss");
    // An empty result means that the name is unknown; the callers then use the pattern as it was
    // given. `isNumber` is false in that case too, so it tells a number name only together with a
    // non-empty result.
    return QString();
}

// Formats in stages: percent scaling, finding the point and placeholders, sorting out the commas,
// rounding, then filling the integer part from the right and the fraction from the left. Scaling
// has to come before rounding: 0.1234 under "0.00%" is rounded as 12.34.
QString formatNumberSection(double value, const QString &section)
{
    QList<Token> tokens = tokenize(section);
    // Percent signs scale the value; they print as themselves.
    for (const Token &t : tokens)
        if (t.kind == Token::Char && t.text == u"%") value *= 100.0;
    // Decimal point, placeholders and commas.
    qsizetype point = -1, firstPh = -1, lastIntPh = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.kind != Token::Char) continue;
        if (t.text == u"." && point < 0) point = i;
        else if (t.text == u"0" || t.text == u"#") {
            if (firstPh < 0) firstPh = i;
            if (point < 0) lastIntPh = i;
        }
    }
    // Without a point every token belongs to the integer part.
    const qsizetype intEnd = point < 0 ? tokens.size() : point;
    bool grouping = false;
    int scale = 0;
    QList<Token> intTokens, fracTokens;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        Token t = tokens[i];
        if (t.kind == Token::Char && t.text == u",") {
            // A comma between integer placeholders turns on grouping and is not itself printed: in
            // "#,##0" it stands at index 1, between the first placeholder at 0 and the last at 4.
            if (i < intEnd && firstPh >= 0 && i > firstPh && i < lastIntPh) { grouping = true; continue; }
            if (i < intEnd && lastIntPh >= 0 && i > lastIntPh) {
                // Commas right after the last integer placeholder scale by 1000.
                bool onlyCommas = true;
                for (qsizetype j = lastIntPh + 1; j < i; ++j)
                    if (!(tokens[j].kind == Token::Char && tokens[j].text == u",")) onlyCommas = false;
                // 1234567 under "#,##0," is divided once to 1234.567 and prints as "1,235".
                if (onlyCommas) { ++scale; continue; }
            }
            // A comma in any other place, such as after literal text or in the fraction, prints as
            // itself.
            t.kind = Token::Literal;
        }
        // The point is left out of both lists and put back in front of the fraction at the end.
        if (i == point) continue;
        if (t.kind == Token::Char && !(t.text == u"0" || t.text == u"#"))
            t.kind = Token::Literal;
        (i < intEnd ? intTokens : fracTokens).append(t);
    }
    for (int i = 0; i < scale; ++i) value /= 1000.0;
    int decimals = 0;
    for (const Token &t : fracTokens)
        if (t.kind == Token::Char) ++decimals;
    const Decimal d = roundDecimal(value, decimals, Tie::AwayFromZero);

    // Integer part, filled from the right; the leftmost placeholder takes
    // whatever digits remain.
    QString intText;
    {
        int zeros = 0, placeholders = 0;
        for (const Token &t : intTokens)
            if (t.kind == Token::Char) { ++placeholders; if (t.text == u"0") ++zeros; }
        QString digits = d.intDigits;
        if (grouping) {
            // Zero has no integer digits, so the 0 placeholders decide how many are shown: "#,##0"
            // prints "0" and "#,###" prints nothing.
            if (digits.size() < zeros) digits = QString(zeros - digits.size(), u'0') + digits;
            QString grouped;
            for (qsizetype i = 0; i < digits.size(); ++i) {
                // A comma goes in wherever the number of digits still to come is a multiple of
                // three: for 1234567 before the 2 (six left) and before the 5 (three left).
                if (i > 0 && (digits.size() - i) % 3 == 0) grouped += u',';
                grouped += digits[i];
            }
            bool placed = false;
            for (const Token &t : intTokens) {
                if (t.kind == Token::Char) {
                    // With grouping the whole number stands at the first placeholder, and the
                    // remaining placeholders print nothing.
                    if (!placed) { intText += grouped; placed = true; }
                } else {
                    intText += t.text;
                }
            }
        } else {
            // `next` counts the digits not yet placed. Literals keep their position among the
            // placeholders: 1234567 under "000-0000" prints "123-4567", and 12345678 prints
            // "1234-5678", because the leftmost placeholder takes both remaining digits.
            qsizetype next = digits.size();
            int seen = 0;
            for (qsizetype i = intTokens.size() - 1; i >= 0; --i) {
                const Token &t = intTokens[i];
                if (t.kind == Token::Literal) { intText.prepend(t.text); continue; }
                ++seen;
                if (seen == placeholders) {   // leftmost: all that is left
                    if (next > 0) intText.prepend(digits.left(next));
                    else if (t.text == u"0") intText.prepend(u'0');
                    next = 0;
                } else if (next > 0) {
                    intText.prepend(digits[--next]);
                } else if (t.text == u"0") {
                    intText.prepend(u'0');
                }
            }
            // A pattern that begins with its point, like ".00", still shows the integer digits:
            // 12.5 gives "12.50". Without a point and placeholders the section is text only, and
            // the number is not added.
            if (placeholders == 0 && !digits.isEmpty() && point >= 0)
                intText += digits;
        }
    }
    // Fraction part, filled from the left; trailing zeros under # drop.
    QString fracText;
    if (point >= 0) {
        QString digits = d.fracDigits;
        // Drop zeros at the end that stand under # placeholders.
        int keep = int(digits.size());
        {
            // Walks back from the last placeholder. For 1.5 under "0.0##" the digits are "500":
            // the two # drop their zeros, then the 0 placeholder ends the walk, leaving "1.5".
            int ph = decimals;
            for (qsizetype i = fracTokens.size() - 1; i >= 0 && keep > 0; --i) {
                const Token &t = fracTokens[i];
                if (t.kind != Token::Char) continue;
                --ph;
                if (t.text == u"#" && digits[ph] == u'0' && ph == keep - 1) --keep;
                else break;
            }
        }
        int ph = 0;
        for (const Token &t : fracTokens) {
            if (t.kind == Token::Literal) { fracText += t.text; continue; }
            if (ph < keep) fracText += digits[ph];
            ++ph;
        }
        // The point is printed even when no digit is kept after it: 3 under "0.##" gives "3.".
        fracText.prepend(u'.');
    }
    const QString body = intText + fracText;
    // The minus goes before any literal text, so -5 under "¥0.00" gives "-¥5.00".
    return d.negative ? QStringLiteral("-") + body : body;
}

// Sections stand for positive, negative and zero values in this order. One that is absent or empty
// falls back to the first.
QString formatNumber(double value, const QString &pattern)
{
    const QStringList sections = splitSections(pattern);
    if (sections.size() >= 3 && value == 0.0 && !sections[2].isEmpty())
        return formatNumberSection(0.0, sections[2]);
    if (sections.size() >= 2 && value < 0 && !sections[1].isEmpty()) {
        // The negative section gets the value without its sign and must show it in its own way: -5
        // under "0.00;(0.00)" gives "(5.00)".
        const QString s = formatNumberSection(-value, sections[1]);
        return s;
    }
    return formatNumberSection(value, sections[0]);
}

// Day 0 is 1899-12-30 and the fraction is the time of day, so 1.5 is noon on 1899-12-31.
QDateTime fromSerial(double serial)
{
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    const double days = std::floor(serial);
    // Negative serials count the day backwards and the time forwards.
    const double frac = std::fabs(serial - std::trunc(serial));
    // Cutting towards zero keeps the day apart from the time: -1.25 is day -1 plus a quarter of a
    // day, 1899-12-29 06:00.
    const qint64 dayCount = qint64(serial < 0 ? std::ceil(serial) : days);
    return base.addDays(dayCount).addMSecs(qint64(std::llround(frac * 86400000.0)));
}

// Works in two passes: the first joins tokens into fields, the second prints them. The second
// needs the complete list, since the meaning of m depends on the fields around it and that of h on
// a marker that may come later.
QString formatDate(const QDateTime &dt, const QString &pattern)
{
    const QList<Token> tokens = tokenize(pattern);
    // Runs of the same letter (case-insensitively) form one field.
    struct Field { QChar letter; int count; QString literal; QString raw; };
    QList<Field> fields;
    bool twelveHour = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.kind == Token::Literal) { fields.append({QChar(), 0, t.text, QString()}); continue; }
        // AM/PM markers.
        static const char *markers[] = {"AM/PM", "A/P"};
        // Markers are tested before single letters, because their A and M would otherwise be read
        // as date fields.
        bool marker = false;
        for (const char *m : markers) {
            const QString ms = QString::fromLatin1(m);
            QString run;
            for (qsizetype j = i; j < tokens.size() && run.size() < ms.size() && tokens[j].kind == Token::Char; ++j)
                run += tokens[j].text;
            if (run.compare(ms, Qt::CaseInsensitive) == 0) {
                fields.append({QChar(u'@'), 0, QString(), run});
                // Skips the rest of the marker; the loop's own step accounts for the last
                // character.
                i += ms.size() - 1;
                twelveHour = true;
                marker = true;
                break;
            }
        }
        if (marker) continue;
        const QChar c = t.text[0].toLower();
        if (!QStringLiteral("yqmdwhnsa").contains(c)) { fields.append({QChar(), 0, t.text, QString()}); continue; }
        // Only adjacent letters join. A literal between them starts a new field, even if it is the
        // same letter.
        if (!fields.isEmpty() && fields.last().letter == c) ++fields.last().count;
        else fields.append({c, 1, QString(), QString()});
    }
    // Finds the nearest date or time letter in one direction, passing over literals and AM/PM
    // markers, so the colon in "hh:mm" does not hide the h.
    auto neighbour = [&](qsizetype i, int step) -> QChar {
        for (qsizetype j = i + step; j >= 0 && j < fields.size(); j += step)
            if (!fields[j].letter.isNull() && fields[j].letter != u'@') return fields[j].letter;
        return QChar();
    };
    // Month and day names are Chinese whatever locale the system runs in.
    const QLocale zh(QLocale::Chinese, QLocale::China);
    const QDate date = dt.date();
    const QTime time = dt.time();
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const Field &f = fields[i];
        if (f.letter.isNull()) { out += f.literal; continue; }
        const int n = f.count;
        switch (f.letter.unicode()) {
        case u'@': {
            const bool pm = time.hour() >= 12;
            const bool upper = f.raw[0].isUpper();
            // The raw marker has five characters for AM/PM and three for A/P; its first letter
            // sets the case of the output.
            QString s = f.raw.size() > 3 ? (pm ? QStringLiteral("PM") : QStringLiteral("AM"))
                                         : (pm ? QStringLiteral("P") : QStringLiteral("A"));
            out += upper ? s : s.toLower();
            break;
        }
        // For 2024-03-05 one to four letters give 65 (the day of the year), 24, 2465 and 2024.
        case u'y':
            if (n == 1) out += QString::number(date.dayOfYear());
            else if (n == 2) out += two(date.year() % 100);
            else if (n == 3) out += two(date.year() % 100) + QString::number(date.dayOfYear());
            else out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            break;
        case u'q':
            out += QString::number((date.month() - 1) / 3 + 1);
            break;
        case u'm': {
            // One or two m after an hour or before a second are minutes: in "yyyy-mm-dd hh:mm" the
            // first pair lies between y and d and is the month, the second follows h and is the
            // minute.
            const bool minutes = n <= 2 && (neighbour(i, -1) == u'h' || neighbour(i, 1) == u's');
            if (minutes) out += n == 1 ? QString::number(time.minute()) : two(time.minute());
            else if (n == 1) out += QString::number(date.month());
            else if (n == 2) out += two(date.month());
            else out += zh.monthName(date.month(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        }
        // Five or more letters stand for a complete date and call this function again with a
        // pattern that has at most two d, so the recursion ends after one level.
        case u'd':
            if (n == 1) out += QString::number(date.day());
            else if (n == 2) out += two(date.day());
            else if (n == 3) out += zh.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4) out += zh.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (n == 5) out += formatDate(dt, QStringLiteral("yyyy-mm-dd"));
            else out += formatDate(dt, QStringLiteral("yyyy年m月d日"));
            break;
        case u'a':
            if (n >= 4) out += zh.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else out += QString(n, u'a');
            break;
        case u'w': {
            // Qt numbers Monday 1 to Sunday 7; the remainder moves Sunday to the front, so Monday
            // is 2 and Saturday 7.
            const int weekday = date.dayOfWeek() % 7 + 1;   // Sunday = 1
            if (n == 1) {
                out += QString::number(weekday);
            } else {
                // Weeks begin on Sunday and week 1 is the one holding January 1, unlike ISO weeks.
                // 2024 began on a Monday, offset 1: January 6 gives (5 + 1) / 7 + 1 = 1, and
                // January 7 gives (6 + 1) / 7 + 1 = 2.
                const int offset = QDate(date.year(), 1, 1).dayOfWeek() % 7;   // Sunday = 0
                out += QString::number((date.dayOfYear() - 1 + offset) / 7 + 1);
            }
            break;
        }
        case u'h': {
            int h = time.hour();
            // Hour 0 prints as 12 and hour 13 as 1.
            if (twelveHour) { h %= 12; if (h == 0) h = 12; }
            out += n == 1 ? QString::number(h) : two(h);
            break;
        }
        case u'n':
            out += n == 1 ? QString::number(time.minute()) : two(time.minute());
            break;
        case u's':
            out += n == 1 ? QString::number(time.second()) : two(time.second());
            break;
        }
    }
    return out;
}

} // namespace

// Tries three forms in turn: a date with separators or 年月日, a run of 8, 12 or 14 digits, and a
// time alone. Text of any other form gives an invalid QDateTime, which callers have to test for.
QDateTime parseDateTime(const QString &text)
{
    const QString s = text.trimmed();
    static const QRegularExpression ymd(QStringLiteral(
        "^(\\d{4})(?:[-/.](\\d{1,2})[-/.](\\d{1,2})|年(\\d{1,2})月(\\d{1,2})日?)"
        "(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.\\d+)?)?)?$"));
    static const QRegularExpression compact(QStringLiteral(
        "^(\\d{4})(\\d{2})(\\d{2})(?:(\\d{2})(\\d{2})(\\d{2})?)?$"));
    static const QRegularExpression timeOnly(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    // A group that took no part in the match is empty and converts to 0, which is how missing
    // seconds become 0.
    auto num = [](const QRegularExpressionMatch &m, int i) { return m.captured(i).toInt(); };
    QRegularExpressionMatch m = ymd.match(s);
    if (m.hasMatch()) {
        // The month and day come from groups 4 and 5 in the 年月日 form, and from 2 and 3 in the
        // other.
        const int month = m.captured(2).isEmpty() ? num(m, 4) : num(m, 2);
        const int day = m.captured(3).isEmpty() ? num(m, 5) : num(m, 3);
        const QDate d(num(m, 1), month, day);
        const QTime t = m.captured(6).isEmpty() ? QTime(0, 0) : QTime(num(m, 6), num(m, 7), num(m, 8));
        // A text that has the form but names no real day, such as 2024-02-30, ends here as
        // invalid.
        return d.isValid() && t.isValid() ? QDateTime(d, t) : QDateTime();
    }
    m = compact.match(s);
    if (m.hasMatch()) {
        const QDate d(num(m, 1), num(m, 2), num(m, 3));
        const QTime t = m.captured(4).isEmpty() ? QTime(0, 0) : QTime(num(m, 4), num(m, 5), num(m, 6));
        return d.isValid() && t.isValid() ? QDateTime(d, t) : QDateTime();
    }
    m = timeOnly.match(s);
    if (m.hasMatch()) {
        const QTime t(num(m, 1), num(m, 2), num(m, 3));
        // A time alone is put on the zero day of fromSerial, so it equals the date a serial number
        // below 1 stands for.
        return t.isValid() ? QDateTime(QDate(1899, 12, 30), t) : QDateTime();
    }
    return QDateTime();
}

QString Format(double value, const QString &pattern)
{
    if (pattern.isEmpty() || pattern.trimmed().compare(u"General Number", Qt::CaseInsensitive) == 0)
        return CStr(value);
    bool named = false;
    const QString resolved = namedPattern(pattern, &named);
    const QString p = resolved.isEmpty() ? pattern : resolved;
    // Under a date pattern the number is a day count: 0 with "yyyy-mm-dd" prints 1899-12-30.
    if (isDatePattern(p))
        return formatDate(fromSerial(value), p);
    return formatNumber(value, p);
}

QString Format(const QDateTime &value, const QString &pattern)
{
    if (!value.isValid()) return QString();
    bool named = false;
    QString p = namedPattern(pattern, &named);
    // Only a named date pattern passes straight through. An empty pattern, "General Date" or a
    // named number pattern gives the plain text of CStr, and an unknown name is used as a pattern
    // itself.
    if (p.isEmpty() || named) {
        const QString lower = pattern.trimmed().toLower();
        if (lower.isEmpty() || lower == u"general date")
            return CStr(QVariant(value));
        if (named) return CStr(QVariant(value));   // a number pattern for a date
        p = pattern;
    }
    if (!isDatePattern(p)) return CStr(QVariant(value));
    return formatDate(value, p);
}

QString Format(const QDate &value, const QString &pattern)
{
    // Midnight is added as the time, which CStr leaves out again, so a date without a usable
    // pattern prints without a time.
    return value.isValid() ? Format(QDateTime(value, QTime(0, 0)), pattern) : QString();
}

QString Format(const QVariant &value, const QString &pattern)
{
    if (value.isNull() || !value.isValid()) return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return Format(value.toDate(), pattern);
    case QMetaType::QDateTime:
        return Format(value.toDateTime(), pattern);
    case QMetaType::Bool:
        // With a pattern, true counts as -1: under "0" it prints "-1". Without one the words True
        // and False are used.
        return pattern.isEmpty() ? CStr(value) : Format(value.toBool() ? -1.0 : 0.0, pattern);
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString();
        if (pattern.isEmpty()) return text;
        bool named = false;
        const QString resolved = namedPattern(pattern, &named);
        const QString p = resolved.isEmpty() ? pattern : resolved;
        // Under a date pattern text is read as a date first, and only then as a number: "20240305"
        // is 5 March 2024, while "45000" is no date form and becomes serial day 45000, 2023-03-15.
        if (isDatePattern(p)) {
            const QDateTime dt = parseDateTime(text);
            if (dt.isValid()) return formatDate(dt, p);
        }
        bool ok = false;
        const double v = CDbl(text, &ok);
        // The original pattern is passed on, since Format resolves names itself. Text that is
        // neither date nor number comes back unchanged.
        return ok ? Format(v, pattern) : text;
    }
    default: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? Format(v, pattern) : value.toString();
    }
    }
}

// ---- Colours -----------------------------------------------------------------------

QColor colorFromVb(int64_t value)
{
    // Keeps the low 32 bits, so a system colour stored as a negative number works too: -2147483633
    // becomes 0x8000000F, entry 15.
    const uint32_t u = uint32_t(value);
    if (u & 0x80000000u) {
        // The application's palette needs a QGuiApplication; without one, as in a console program,
        // a default palette stands in.
        const QPalette pal = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
            ? QGuiApplication::palette() : QPalette();
        struct Sys { QPalette::ColorGroup group; QPalette::ColorRole role; };
        // The position in the table is the colour's index, so entries must not be moved or left
        // out.
        static const Sys table[] = {
            {QPalette::Active, QPalette::Button},          // 0 scroll bars
            {QPalette::Active, QPalette::Window},          // 1 desktop
            {QPalette::Active, QPalette::Highlight},       // 2 active title bar
            {QPalette::Active, QPalette::Mid},             // 3 inactive title bar
            {QPalette::Active, QPalette::Window},          // 4 menu bar
            {QPalette::Active, QPalette::Base},            // 5 window background
            {QPalette::Active, QPalette::Shadow},          // 6 window frame
            {QPalette::Active, QPalette::WindowText},      // 7 menu text
            {QPalette::Active, QPalette::Text},            // 8 window text
            {QPalette::Active, QPalette::HighlightedText}, // 9 title bar text
            {QPalette::Active, QPalette::Button},          // 10 active border
            {QPalette::Active, QPalette::Button},          // 11 inactive border
            {QPalette::Active, QPalette::Dark},            // 12 application workspace
            {QPalette::Active, QPalette::Highlight},       // 13 highlight
            {QPalette::Active, QPalette::HighlightedText}, // 14 highlight text
            {QPalette::Active, QPalette::Button},          // 15 button face
            {QPalette::Active, QPalette::Dark},            // 16 button shadow
            {QPalette::Disabled, QPalette::Text},          // 17 grey text
            {QPalette::Active, QPalette::ButtonText},      // 18 button text
            {QPalette::Active, QPalette::WindowText},      // 19 inactive title text
            {QPalette::Active, QPalette::Light},           // 20 3-D highlight
            {QPalette::Active, QPalette::Shadow},          // 21 3-D dark shadow
            {QPalette::Active, QPalette::Midlight},        // 22 3-D light
            {QPalette::Active, QPalette::ToolTipText},     // 23 tooltip text
            {QPalette::Active, QPalette::ToolTipBase},     // 24 tooltip background
        };
        const uint32_t index = u & 0xFFu;
        // An index past the table's end gets the window colour.
        if (index < std::size(table))
            return pal.color(table[index].group, table[index].role);
        return pal.color(QPalette::Active, QPalette::Window);
    }
    // Red is in the lowest byte and blue in the third, the reverse of the usual RRGGBB order:
    // 0x0000FF is red.
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

int64_t colorToVb(const QColor &c)
{
    // Converted first because a QColor may hold another model, such as HSV. Alpha is not carried
    // over, and a system colour comes back as a plain RGB value, not as its index.
    const QColor rgb = c.toRgb();
    return RGB(rgb.red(), rgb.green(), rgb.blue());
}

int64_t RGB(int r, int g, int b)
{
    // Limits each part to one byte, so that an excess cannot spill into the next colour. RGB(255,
    // 128, 0) is 255 + 128 * 256 = 33023.
    auto clamp = [](int v) { return int64_t(std::clamp(v, 0, 255)); };
    return clamp(r) | (clamp(g) << 8) | (clamp(b) << 16);
}

int64_t QBColor(int index)
{
    // The same byte order as RGB: entry 1, 0x800000, is dark blue and entry 4, 0x000080, dark red.
    static const int64_t colours[16] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    // An index outside 0 to 15 takes the nearest end, black or white.
    return colours[std::clamp(index, 0, 15)];
}

} // namespace vb

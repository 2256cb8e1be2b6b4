/*
 * Turns a decimal amount text into capital numerals in two passes. The first parses the text into
 * one string of digits, scaled to four decimals and already rounded, so no floating point is
 * involved. The second walks that string from its last digit and builds the result by prepending,
 * with the position alone choosing the unit. The public functions are thin entries to these passes
 * and share no state.
 */
#include "capitals.h"

#include <array>
#include <optional>

namespace {

// Place units by position, counted from the fourth decimal.
constexpr std::array<char16_t, 19> kUnits = {u'毫', u'厘', u'分', u'角', u'圆', u'拾', u'佰', u'仟', u'万', u'拾',
                                             u'佰', u'仟', u'亿', u'拾', u'佰', u'仟', u'万', u'拾', u'佰'};
constexpr std::array<char16_t, 10> kDigits = {u'零', u'壹', u'贰', u'叁', u'肆', u'伍', u'陆', u'柒', u'捌', u'玖'};
// With the four decimals this makes 19 positions, exactly the entries of kUnits; raising it alone
// would index past the table.
constexpr int kMaxIntegerDigits = 15;

// 圆, 万, 亿 and the upper 万: written even over a zero digit, since higher digits still need them.
bool isGroupPosition(int p) { return p == 4 || p == 8 || p == 12 || p == 16; }

// The digit string D of the amount: the integer digits without leading zeros
// followed by exactly four decimals, rounded half away from zero. nullopt when
// the amount is 10^15 or more.
std::optional<QString> digitString(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    QString whole, frac;
    while (i < n && text[i] >= u'0' && text[i] <= u'9')
        whole += text[i++];
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            frac += text[i++];
    }
    // A zero left here would count towards the limit and make 0.05 write a 圆.
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    // Must be read before the cut below drops the fifth decimal.
    const bool roundUp = frac.size() > 4 && frac[4] >= u'5';
    frac = frac.left(4).leftJustified(4, u'0');
    QString digits = whole + frac;
    // The carry may run into the integer part: 9.99995 gives 99999, then 100000, which is 10.0000.
    if (roundUp) {
        qsizetype k = digits.size() - 1;
        while (k >= 0 && digits[k] == u'9')
            digits[k--] = u'0';
        if (k >= 0)
            digits[k] = QChar(digits[k].unicode() + 1);
        else
            digits.prepend(u'1');
    }
    // Checked after rounding, as a carry can add a sixteenth integer digit.
    if (digits.size() > kMaxIntegerDigits + 4)
        return std::nullopt;
    return digits;
}

QString capitals(const QString &amount)
{
    const std::optional<QString> d = digitString(amount);
    if (!d)
        return QString();
    const QString &digits = *d;
    QString result;
    QChar last; // the last piece written; null at the start
    const int len = int(digits.size());
    for (int p = 0; p < len; ++p) {
        const int digit = digits[len - 1 - p].digitValue();
        if (digit != 0 || isGroupPosition(p)) {
            last = QChar(kUnits[p]);
            result.prepend(last);
        }
        // A run of zeros gives one 零, and none at the end or right below a group unit: 1000010
        // becomes 壹佰万零壹拾圆整.
        const bool skipZero = digit == 0
                              && (last.isNull() || last == u'零' || last == u'圆' || last == u'万' || last == u'亿');
        if (!skipZero) {
            last = QChar(kDigits[digit]);
            result.prepend(last);
        }
    }
    // The 万 group was all zeros: 100000000 first gives 壹亿万圆.
    result.replace(QStringLiteral("亿万"), QStringLiteral("亿"));
    if (result.startsWith(u'零'))
        result.remove(0, 1);
    if (result.endsWith(u'圆'))
        result += u'整';
    return result;
}

} // namespace

QString GetAmountInCapitals(const QString &amount) { return capitals(amount); }
QString GetAmountInCapitals(const Money &amount) { return capitals(amount.toDecimalString()); }
QString GetAmountInCapitals2(const QString &amount) { return capitals(amount); }
QString GetAmountInCapitals2(const Money &amount) { return capitals(amount.toDecimalString()); }

namespace common {

// Tells apart the two empty results: zero is in range, 10^15 is not.
bool AmountInCapitalsRange(const QString &amount) { return digitString(amount).has_value(); }

} // namespace common

/*
 * Checks the writing of an amount in Chinese capital numerals against a table of texts and
 * expected words. Each text goes through GetAmountInCapitals and GetAmountInCapitals2, which have
 * to agree, and the overloads that take Money have to give what the text gives. The range check is
 * tested apart, since an empty result alone does not tell a number too large from no number.
 */
#include "common/capitals.h"

#include "services_fixture.h"


namespace {

struct CapitalsCase {
    const char *amount;
    const char *capitals;
};

// Amounts are rounded half up at the fourth decimal before they are written: 0.00004 gives
// nothing, 0.00005 gives 壹毫, and 9.99995 carries over to ten. The sign is dropped, and zero gives
// the empty string just as unreadable text does.
const CapitalsCase kCases[] = {
    {"0", ""},
    {"0.00", ""},
    {"0.00004", ""},
    {"0.00005", "壹毫"},
    {"0.05", "伍分"},
    {"0.55", "伍角伍分"},
    {"1", "壹圆整"},
    {"1.05", "壹圆零伍分"},
    {"1.0001", "壹圆零壹毫"},
    {"10", "壹拾圆整"},
    {"12.5", "壹拾贰圆伍角"},
    {"100.5", "壹佰圆伍角"},
    {"101", "壹佰零壹圆整"},
    {"110", "壹佰壹拾圆整"},
    {"1010", "壹仟零壹拾圆整"},
    {"10010", "壹万零壹拾圆整"},
    {"100001", "壹拾万零壹圆整"},
    {"10000100", "壹仟万零壹佰圆整"},
    {"10010000", "壹仟零壹万圆整"},
    {"100000000", "壹亿圆整"},
    {"100000001", "壹亿零壹圆整"},
    {"100005000", "壹亿伍仟圆整"},
    {"123456789.12", "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖圆壹角贰分"},
    {"20000.345", "贰万圆叁角肆分伍厘"},
    {"-35", "叁拾伍圆整"},
    {"1000000000000", "壹万亿圆整"},
    {"1.999999", "贰圆整"},
    {"9.99995", "壹拾圆整"},
    {"  12.5元", "壹拾贰圆伍角"},
    {"+7", "柒圆整"},
    {".5", "伍角"},
    {"0012.30", "壹拾贰圆叁角"},
    {"1,000", "壹圆整"},      // no digit grouping: the number ends at the comma
    {"1e15", "壹圆整"},       // no exponent: the number ends at the e
    {"", ""},
    {"abc", ""},
    {"-", ""},
    {"１２", ""},             // full-width digits are no number
    {"999999999999999.9999", "玖佰玖拾玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖圆玖角玖分玖厘玖毫"},
    {"100000000000000", "壹佰万亿圆整"},
    {"1000000000000000", ""},          // 10^15: beyond the units
    {"999999999999999.99995", ""},     // rounds up to 10^15
    {"123456789012345678901234", ""},
};

TEST(Capitals, WritesEachAmountAsInTheTable)
{
    for (const CapitalsCase &c : kCases) {
        const QString amount = QString::fromUtf8(c.amount);
        EXPECT_EQ(GetAmountInCapitals(amount), QString::fromUtf8(c.capitals)) << c.amount;
        EXPECT_EQ(GetAmountInCapitals2(amount), GetAmountInCapitals(amount)) << c.amount;
    }
}

TEST(Capitals, MoneyGivesTheSameAsItsText)
{
    const char *amounts[] = {"0", "0.05", "101", "-35", "123456789.12", "20000.345", "1.0001", "123456789012.3456"};
    for (const char *a : amounts) {
        // The result of parse is dereferenced at once, so each text in the list has to be a valid
        // amount.
        const Money m = *Money::parse(QString::fromUtf8(a));
        EXPECT_EQ(GetAmountInCapitals(m), GetAmountInCapitals(QString::fromUtf8(a))) << a;
        EXPECT_EQ(GetAmountInCapitals2(m), GetAmountInCapitals(m)) << a;
        EXPECT_EQ(GetAmountInCapitals(-m), GetAmountInCapitals(m)) << a;
    }
}

TEST(Capitals, RangeTellsWhatCanBeWritten)
{
    // False is about size alone, whatever the sign: abc counts as in range although nothing is
    // written for it.
    EXPECT_TRUE(common::AmountInCapitalsRange(QStringLiteral("999999999999999.9999")));
    EXPECT_TRUE(common::AmountInCapitalsRange(QStringLiteral("abc")));
    EXPECT_FALSE(common::AmountInCapitalsRange(QStringLiteral("-1000000000000000")));
}

} // namespace

/*
 * Checks that amounts of money are read, calculated and written exactly. An amount is a whole
 * count of ten-thousandths, so 12345 units are 1.2345. The tables run each text or unit count
 * through the parsers and formatters and compare the results, so that the two parsers, and the two
 * formatters, cannot drift apart.
 */
#include "common/money.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Money, ParseAndFormatTable)
{
    struct Case { const char *in; const char *out2; bool ok; };
    // 2.675 must give 2.68: as a binary double it lies just below the half and would round to
    // 2.67. The twenty-digit number exceeds a signed 64-bit integer even before it is scaled to
    // units.
    const Case cases[] = {
        {"0", "0.00", true},      {"12.345", "12.35", true}, {"-12.345", "-12.35", true},
        {"0.005", "0.01", true},  {"-0.005", "-0.01", true}, {" 7 ", "7.00", true},
        {"1.00005", "1.00", true},{".5", "0.50", true},      {"5.", "5.00", true},
        {"2.675", "2.68", true},  {"1e3", "", false},        {"1.2.3", "", false},
        {"abc", "", false},       {"", "", false},           {"-", "", false},
        {"12345678901234567890", "", false},
    };
    for (const Case &c : cases) {
        auto m = Money::parse(QString::fromLatin1(c.in));
        EXPECT_EQ(m.has_value(), c.ok) << c.in;
        if (m && c.ok) {
            EXPECT_EQ(m->format(), QString::fromLatin1(c.out2)) << c.in;
        }
        // The same text read where a server's reply keeps it.
        const auto ascii = Money::parseAscii(QLatin1StringView(c.in));
        EXPECT_EQ(ascii.has_value(), c.ok) << c.in;
        if (ascii && m) {
            EXPECT_EQ(ascii->units(), m->units()) << c.in;
        }
    }
}

// Amounts written with 0 to 5 decimals, halves away from zero; an amount
// that rounds to zero loses its sign. The list writer gives the same text.
TEST(Money, FormatsToEachNumberOfDecimals)
{
    struct Case {
        qint64 units;
        int decimals;
        const char *text;
    };
    // 99995 units are 9.9995: three decimals carry through to 10.000, four print it unchanged.
    const Case cases[] = {
        {0, 0, "0"},           {0, 2, "0.00"},         {0, 5, "0.00000"},      {5, 0, "0"},
        {5, 2, "0.00"},        {5, 3, "0.001"},        {5, 4, "0.0005"},       {5, 5, "0.00050"},
        {-5, 2, "0.00"},       {-5, 3, "-0.001"},      {-5, 4, "-0.0005"},     {12345, 0, "1"},
        {12345, 1, "1.2"},     {12345, 2, "1.23"},     {12345, 3, "1.235"},    {12345, 4, "1.2345"},
        {12345, 5, "1.23450"}, {-12345, 2, "-1.23"},   {-12345, 3, "-1.235"},  {15000, 0, "2"},
        {-15000, 0, "-2"},     {99995, 2, "10.00"},    {99995, 3, "10.000"},   {99995, 4, "9.9995"},
        {-99995, 2, "-10.00"}, {99999999999999, 2, "10000000000.00"},           {99999999999999, 4, "9999999999.9999"},
        {-1234567890123, 2, "-123456789.01"},
    };
    for (const Case &c : cases) {
        const Money m = Money::fromUnits(c.units);
        EXPECT_EQ(m.format(c.decimals), QString::fromLatin1(c.text)) << c.units << " " << c.decimals;
        if (c.decimals <= 4) {
            Money::TextBuffer buf;
            EXPECT_EQ(m.formatInto(buf, c.decimals), QString::fromLatin1(c.text)) << c.units << " " << c.decimals;
        }
    }
}

TEST(Money, ExactArithmeticAndComparison)
{
    Money a = *Money::parse(QStringLiteral("0.1"));
    Money b = *Money::parse(QStringLiteral("0.2"));
    EXPECT_EQ(a + b, *Money::parse(QStringLiteral("0.3")));
    EXPECT_LT(a, b);
    // In binary floating point 0.1 + 0.2 is slightly more than 0.3, so fromDouble has to round to
    // the nearest unit, 3000.
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2), *Money::parse(QStringLiteral("0.3")));
    EXPECT_EQ(Money::fromVariant(QVariant(QStringLiteral("19.9900"))).format(), QStringLiteral("19.99"));
    EXPECT_EQ(Money::fromVariant(QVariant()).units(), 0);
    EXPECT_EQ(Money::fromVariant(QVariant(3)).format(0), QStringLiteral("3"));
}

TEST(Money, RefusesOtherDigitsAndValuesBeyondItsRange)
{
    // Full-width and Arabic-Indic digits count as digits in Unicode, so a test such as
    // QChar::isDigit would let them in.
    for (const char *text : {"１２", "١٢", "1２.5", "12.５"})
        EXPECT_FALSE(Money::parse(QString::fromUtf8(text)).has_value()) << text;
    // A qint64 holds about 9.22e18: 1e15 would need 1e19 units, while 9e14 needs 9e18 and still
    // fits. 1 << 60 fits as an integer, but not once multiplied by 10000.
    EXPECT_THROW(Money::fromVariant(QVariant(1e15)), std::out_of_range);
    EXPECT_THROW(Money::fromVariant(QVariant(-1e15)), std::out_of_range);
    EXPECT_THROW(Money::fromVariant(QVariant(std::nan(""))), std::out_of_range);
    EXPECT_THROW(Money::fromVariant(QVariant(qint64(1) << 60)), std::out_of_range);
    EXPECT_THROW(Money::fromVariant(QVariant(QStringLiteral("1e15"))), std::out_of_range);
    EXPECT_EQ(Money::fromVariant(QVariant(9e14)).format(0), QStringLiteral("900000000000000"));
}

TEST(Money, StorableAmountsHaveElevenWholeDigitsAtMost)
{
    // All four parse, so the storable limit is tighter than the range of the type: 100000000000 is
    // only 1e15 units but has twelve whole digits.
    EXPECT_TRUE(Money::parse(QStringLiteral("99999999999.9999"))->isStorable());
    EXPECT_TRUE(Money::parse(QStringLiteral("-99999999999.9999"))->isStorable());
    EXPECT_FALSE(Money::parse(QStringLiteral("100000000000"))->isStorable());
    EXPECT_FALSE(Money::parse(QStringLiteral("-1234567890123.4567"))->isStorable());
}

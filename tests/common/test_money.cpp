#include "common/money.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Money, ParseAndFormatTable)
{
    struct Case { const char *in; const char *out2; bool ok; };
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
        if (m && c.ok)
            EXPECT_EQ(m->format(), QString::fromLatin1(c.out2)) << c.in;
    }
}

TEST(Money, ExactArithmeticAndComparison)
{
    Money a = *Money::parse(QStringLiteral("0.1"));
    Money b = *Money::parse(QStringLiteral("0.2"));
    EXPECT_EQ(a + b, *Money::parse(QStringLiteral("0.3")));
    EXPECT_LT(a, b);
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2), *Money::parse(QStringLiteral("0.3")));
    EXPECT_EQ(Money::fromVariant(QVariant(QStringLiteral("19.9900"))).format(), QStringLiteral("19.99"));
    EXPECT_EQ(Money::fromVariant(QVariant()).units(), 0);
    EXPECT_EQ(Money::fromVariant(QVariant(3)).format(0), QStringLiteral("3"));
}

TEST(Money, RefusesOtherDigitsAndValuesBeyondItsRange)
{
    for (const char *text : {"１２", "١٢", "1２.5", "12.５"})
        EXPECT_FALSE(Money::parse(QString::fromUtf8(text)).has_value()) << text;
    EXPECT_THROW(Money::fromVariant(QVariant(1e15)), std::out_of_range);
    EXPECT_THROW(Money::fromVariant(QVariant(-1e15)), std::out_of_range);
    EXPECT_THROW(Money::fromVariant(QVariant(std::nan(""))), std::out_of_range);
    EXPECT_THROW(Money::fromVariant(QVariant(qint64(1) << 60)), std::out_of_range);
    EXPECT_THROW(Money::fromVariant(QVariant(QStringLiteral("1e15"))), std::out_of_range);
    EXPECT_EQ(Money::fromVariant(QVariant(9e14)).format(0), QStringLiteral("900000000000000"));
}

TEST(Money, StorableAmountsHaveElevenWholeDigitsAtMost)
{
    EXPECT_TRUE(Money::parse(QStringLiteral("99999999999.9999"))->isStorable());
    EXPECT_TRUE(Money::parse(QStringLiteral("-99999999999.9999"))->isStorable());
    EXPECT_FALSE(Money::parse(QStringLiteral("100000000000"))->isStorable());
    EXPECT_FALSE(Money::parse(QStringLiteral("-1234567890123.4567"))->isStorable());
}

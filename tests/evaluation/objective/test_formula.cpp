// The formula evaluator: what it accepts, what it computes and what it refuses.
#include "evaluation/objective/formula.h"
#include "platform/vb.h"

#include <QString>
#include <gtest/gtest.h>

using namespace evaluation::objective;

namespace {

// Feeds formula texts to EvaluateFormula and checks the FormulaResult that comes back: its value
// when ok is true, its fault when ok is false. Two tests walk tables of accepted and refused
// texts. The third builds its texts by repetition around MaxFormulaDepth, and the last passes
// results on to vb::Format, the way a value reaches the screen. The cases share no state, so their
// order is free, and each table check prints the formula text when it fails.
struct Case {
    const char *text;
    double value;
};

TEST(Formula, ComputesTheLanguage)
{
    const Case cases[] = {
        {"1+2*3", 7},          {"(1+2)*3", 9},        {".5", 0.5},           {"5.", 5},
        {"1.5E2", 150},        {"1e-2", 0.01},        {"2E+1", 20},          {"10--3", 13},
        {"-2^2", -4},          {"2^-1", 0.5},         {"2^3^2", 64},         {"-(-(3))", 3},
        {"+-+4", -4},          {"7\\2", 3},           {"-7\\2", -3},         {"7.5\\2", 4},
        {"-7 Mod 3", -1},      {"7 mod -3", 1},       {"2.5 Mod 3", 2},      {"1+2 Mod 2", 1},
        {"6/4", 1.5},          {"8/2\\3", 1},         {"True", -1},          {"false", 0},
        {"1=1", -1},           {"1<>1", 0},           {"2<3", -1},           {"2>3", 0},
        {"3<=3", -1},          {"2>=3", 0},           {"Not 0", -1},         {"Not 1=2", -1},
        {"5 And 3", 1},        {"5 Or 2", 7},         {"1 Or 0 And 0", 1},   {"Abs(-2.5)", 2.5},
        {"INT(-2.5)", -3},     {"fix(-2.5)", -2},     {"Sgn(-7)", -1},       {"Sgn(0)", 0},
        {"Sqr(16)", 4},        {"Round(2.5)", 2},     {"Round(3.5)", 4},     {"round(2.675, 2)", 2.68},
        {"Round(0.125,2)", 0.12}, {" \t1 +\t2 ", 3},  {"2008-05-01", 2002},  {"10/4", 2.5},
        {"(((((1)))))", 1},    {"-3^2", -9},          {"Round(1.23456, 15)", 1.23456},
    };
    for (const Case &c : cases) {
        const FormulaResult r = EvaluateFormula(QString::fromUtf8(c.text));
        EXPECT_TRUE(r.ok) << c.text;
        EXPECT_DOUBLE_EQ(r.value, c.value) << c.text;
    }
}

TEST(Formula, RefusesEverythingElse)
{
    // The fault kinds are kept apart. A comma outside a call is Syntax, while a leftover [Y-...]
    // token or an unlisted word such as Xor is UnknownToken. "10\0.4" divides by zero because 0.4
    // rounds to 0 first, yet "0^-1" counts as Invalid. 3000000000 is above 2147483647, the largest
    // 32-bit integer, and Round takes 15 digits in the accepted table but neither 16 nor -1 here.
    const std::pair<const char *, FormulaFault> cases[] = {
        {"", FormulaFault::Syntax},
        {"   ", FormulaFault::Syntax},
        {"1+", FormulaFault::Syntax},
        {"(1", FormulaFault::Syntax},
        {"1)", FormulaFault::Syntax},
        {"abs(", FormulaFault::Syntax},
        {"Abs(1,2)", FormulaFault::Syntax},
        {"Round(1,2,3)", FormulaFault::Syntax},
        {"Round()", FormulaFault::Syntax},
        {"1,5", FormulaFault::Syntax},
        {"1,000/4", FormulaFault::Syntax},
        {"1\n+2", FormulaFault::Syntax},
        {"1;2", FormulaFault::Syntax},
        {"50%", FormulaFault::Syntax},
        {"#1#", FormulaFault::Syntax},
        {"\"a\"", FormulaFault::Syntax},
        {"1 & 2", FormulaFault::Syntax},
        {"1e", FormulaFault::Syntax},
        {"..5", FormulaFault::Syntax},
        {"=<", FormulaFault::Syntax},
        {"[Y-000009]", FormulaFault::UnknownToken},
        {"10/[Y-000002]", FormulaFault::UnknownToken},
        {"CreateObject(\"x\")", FormulaFault::UnknownToken},
        {"x+1", FormulaFault::UnknownToken},
        {"1 Xor 2", FormulaFault::UnknownToken},
        {"10/0", FormulaFault::DivisionByZero},
        {"10\\0.4", FormulaFault::DivisionByZero},
        {"10 Mod 0", FormulaFault::DivisionByZero},
        {"0^-1", FormulaFault::Invalid},
        {"(-8)^(1/3)", FormulaFault::Invalid},
        {"Sqr(-1)", FormulaFault::Invalid},
        {"1e999", FormulaFault::Invalid},
        {"10^400", FormulaFault::Invalid},
        {"3000000000 Mod 2", FormulaFault::Invalid},
        {"Round(1, 16)", FormulaFault::Invalid},
        {"Round(1, -1)", FormulaFault::Invalid},
    };
    for (const auto &[text, fault] : cases) {
        const FormulaResult r = EvaluateFormula(QString::fromUtf8(text));
        EXPECT_FALSE(r.ok) << text;
        EXPECT_EQ(r.fault, fault) << text;
    }
}

TEST(Formula, DeepNestingIsRefusedNotOverflowed)
{
    // Exactly MaxFormulaDepth brackets must still evaluate, so the limit itself is inside the
    // accepted range.
    const QString within = QString(MaxFormulaDepth, QLatin1Char('(')) + QStringLiteral("1") + QString(MaxFormulaDepth, QLatin1Char(')'));
    EXPECT_TRUE(EvaluateFormula(within).ok);
    // Nesting can grow through brackets, unary signs, Not and function calls, so each route gets
    // its own text. The one-letter strings are placeholders: replace turns 5000 "N" into 5000 "Not
    // ", without searching the inserted text again.
    for (const QString &deep : {QString(1000, QLatin1Char('(')) + QStringLiteral("1") + QString(1000, QLatin1Char(')')),
                                QString(100000, QLatin1Char('-')) + QStringLiteral("1"),
                                QString(5000, QLatin1Char('N')).replace(QStringLiteral("N"), QStringLiteral("Not ")) + QStringLiteral("1"),
                                QString(5000, QLatin1Char('x')).replace(QStringLiteral("x"), QStringLiteral("Abs(")) + QStringLiteral("1")}) {
        const FormulaResult r = EvaluateFormula(deep);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.fault, FormulaFault::Syntax);
    }
}

TEST(Formula, ValueIsWrittenByTheItemsPattern)
{
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"10/4", "0.00", "2.50"}, {"1/2", "#.00", ".50"}, {"1=1", "0.00", "-1.00"}, {"2/3", "0.0", "0.7"}, {"5", "", "5"},
    };
    for (const auto &[text, pattern, shown] : cases) {
        const FormulaResult r = EvaluateFormula(QString::fromUtf8(text));
        // ASSERT leaves the whole test at the first formula that fails, so no pattern is applied
        // to a value that was never computed.
        ASSERT_TRUE(r.ok) << text;
        EXPECT_EQ(vb::Format(r.value, QString::fromUtf8(pattern)), QString::fromUtf8(shown)) << text;
    }
}

} // namespace

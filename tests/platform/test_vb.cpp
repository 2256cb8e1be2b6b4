/*
 * Pins down functions that follow Visual Basic's rules for reading numbers, rounding, slicing
 * text, formatting and colours, mostly through tables of input and expected output. The number
 * readers differ in what they forgive: Val takes whatever number the text begins with, while
 * IsNumeric and CDbl want the whole text to be one. Rounding comes in two kinds, ties to even in
 * Round and CLng, ties away from zero in RoundHalfUp, FixedText and Format. The rounding tests
 * compare these functions with each other, so a change to one has to keep the others in step.
 */
#include "platform/vb.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QPalette>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// The tables hold plain char literals, Chinese text among them, and this decodes them as UTF-8 for
// comparison with a QString.
QString u(const char *s) { return QString::fromUtf8(s); }

} // namespace

TEST(VbNumbers, ValReadsTheLeadingNumber)
{
    struct Case { const char *in; double out; };
    // Blanks inside the number are skipped, D works as an exponent sign like E, and an unfinished
    // exponent is dropped, so "1e" is 1. Hex that fits 16 bits is read as a signed 16-bit number:
    // "&HFFFF" is -1, while "&H10000" needs more bits and is 65536. A bare "&" means octal: "&17"
    // is 8 + 7 = 15. Full-width digits are not digits here.
    const Case cases[] = {
        {"12abc", 12},      {"  1 2 3", 123},   {"\t7\n", 7},        {"-3.5x", -3.5},
        {"+4", 4},          {".5", 0.5},        {"1.2.3", 1.2},      {"1e3", 1000},
        {"1.5D2", 150},     {"1e", 1},          {"1e+", 1},          {"2E-2", 0.02},
        {"&H1F", 31},       {"&h1f", 31},       {"&HFFFF", -1},      {"&H7FFF", 32767},
        {"&H10000", 65536}, {"&HFFFFFFFF", -1}, {"&O17", 15},        {"&17", 15},
        {"&H", 0},          {"abc", 0},         {"", 0},             {"-", 0},
        {"--1", 0},         {"1,000", 1},       {"１２", 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(vb::Val(u(c.in)), c.out) << c.in;
}

TEST(VbNumbers, IsNumericAcceptsOneWholeNumber)
{
    struct Case { const char *in; bool out; };
    // Blanks are allowed around the number but not within it, so "1 2", "12a" and "1e" fail here
    // though Val finds a number in each of them.
    const Case cases[] = {
        {"12", true},    {" 12 ", true},   {"-1.5", true},  {"+.5", true},   {"1.", true},
        {"1e5", true},   {"1E-5", true},   {"1d2", true},   {"&H1F", true},  {"\t3\t", true},
        {"", false},     {"   ", false},   {".", false},    {"-", false},    {"1.2.3", false},
        {"1 2", false},  {"12a", false},   {"1e", false},   {"1,000", false},{"&H", false},
        {"&HG", false},  {"e5", false},    {"--1", false},
    };
    for (const Case &c : cases) EXPECT_EQ(vb::IsNumeric(u(c.in)), c.out) << c.in;
    EXPECT_FALSE(vb::IsNumeric(QVariant()));
    EXPECT_TRUE(vb::IsNumeric(QVariant(3.5)));
    // A date is not numeric, even though Format takes a number as a day serial.
    EXPECT_FALSE(vb::IsNumeric(QVariant(QDate(2024, 1, 1))));
}

TEST(VbNumbers, ConversionsRefuseWhatIsNotANumber)
{
    bool ok = true;
    EXPECT_DOUBLE_EQ(vb::CDbl(u(" 1e3 "), &ok), 1000);
    EXPECT_TRUE(ok);
    // A refusal also returns 0, so only the flag tells it from a real zero.
    EXPECT_DOUBLE_EQ(vb::CDbl(u("12abc"), &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(vb::CDbl(QVariant(), &ok), 0);
    EXPECT_DOUBLE_EQ(vb::CDbl(QVariant(u("2.5")), &ok), 2.5);
    // Whole numbers round halves to even.
    struct Case { double in; int64_t out; };
    const Case cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {0.5, 0}};
    for (const Case &c : cases) EXPECT_EQ(vb::CLng(c.in), c.out) << c.in;
}

TEST(VbRounding, BankersAndHalfAwayFromZero)
{
    struct Case { double in; int decimals; double bankers; double halfUp; };
    // The tie is judged on the shortest decimal text. 2.665 lies between 2.66 and 2.67: to even
    // gives 2.66, away from zero 2.67. For 2.675 the even neighbour is 2.68, so both kinds agree.
    const Case cases[] = {
        {2.5, 0, 2, 3},            {3.5, 0, 4, 4},           {-2.5, 0, -2, -3},
        {0.125, 2, 0.12, 0.13},    {0.375, 2, 0.38, 0.38},   {-0.125, 2, -0.12, -0.13},
        // Ties as the decimal text reads, not as the binary double lies.
        {2.675, 2, 2.68, 2.68},    {1.005, 2, 1.0, 1.01},    {2.665, 2, 2.66, 2.67},
        {0.1 + 0.2, 2, 0.3, 0.3},  {1234.5678, 2, 1234.57, 1234.57},
        {1e20, 2, 1e20, 1e20},     {123.0, 0, 123, 123},     {0.0004, 3, 0.0, 0.0},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(vb::Round(c.in, c.decimals), c.bankers) << c.in;
        EXPECT_DOUBLE_EQ(vb::RoundHalfUp(c.in, c.decimals), c.halfUp) << c.in;
    }
    struct Text { double in; int decimals; const char *out; };
    // -0.001 rounds to zero and loses its sign, -0.005 is a tie and goes away from zero to -0.01,
    // and 99.995 carries into a new digit.
    const Text texts[] = {{-0.001, 2, "0.00"}, {-0.005, 2, "-0.01"}, {1234567.891, 2, "1234567.89"},
                          {0.5, 0, "1"},       {99.995, 2, "100.00"}, {0, 4, "0.0000"}};
    for (const Text &t : texts) EXPECT_EQ(vb::FixedText(t.in, t.decimals), u(t.out)) << t.in;
}

TEST(VbNumbers, ValOfPlainAndSpelledOutNumbersAgree)
{
    // Plain decimals are read in place, the other forms spelled out: both
    // give the number of the text without its blanks.
    struct Case { const char *in; const char *same; };
    const Case cases[] = {
        {" - 1 . 5 ", "-1.5"},   {"1.", "1"},          {"00012.3400", "12.34"}, {"-0.05", "-0.05"},
        {"+ .25x", "0.25"},      {"12 34 5.6 7", "12345.67"},
        {"123456789012345678901234567890123456789012345", "1.23456789012345678901234567890123456789012345e44"},
        {"0.1000000000000000055511151231257827021181583404541015625", "0.1"},
        {"9007199254740993", "9007199254740992"},
    };
    // Compared exactly, not within a few units as elsewhere. 9007199254740993 is 2^53 + 1, which
    // no double holds, so it has to land on the even neighbour ending in 992.
    for (const Case &c : cases)
        EXPECT_EQ(vb::Val(u(c.in)), u(c.same).toDouble()) << c.in;
    // -0.0 equals 0.0 in a comparison, so only the sign bit shows that Val keeps the minus.
    EXPECT_TRUE(std::signbit(vb::Val(u("-0"))));
}

TEST(VbRounding, RoundedTextAndValueAgree)
{
    // Ties of every kind of value at 0–4 places, and values across every
    // magnitude: the text has its places and no "-0", and reads back as
    // the rounded value.
    QList<double> values{0.005, 0.015, 0.025, 1.005, 2.675, 1.115, 10.125, 99.995, 1e-9, 5e-3, 123456789.125,
                         1e11 + 0.125, 4.35, 0.285, 1.45};
    // Thousandths give ties at two places such as 0.005. Eighths are exact in binary and tie at 0,
    // 1 and 2 places (0.5, 0.25, 0.125). The last series starts at 5 / 200 = 0.025 and climbs by
    // 0.035.
    for (int i = 0; i < 2000; ++i)
        values << i / 1000.0 << i / 8.0 << (i * 7 + 5) / 200.0;
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    QRandomGenerator random(53);
    // A fraction from -0.5 up to 0.5 is scaled by 2^-30 to 2^44, as bounded() leaves out its upper
    // end.
    for (int i = 0; i < 2000; ++i)
        values << std::ldexp(random.generateDouble() - 0.5, int(random.bounded(-30, 45)));
    // The size is taken once, before the loop: the list grows with each pass, and testing the live
    // size would never end.
    for (int i = 0, n = int(values.size()); i < n; ++i)
        values << -values[i];
    for (int places = 0; places <= 4; ++places) {
        // Demands exactly the asked number of decimals, no needless leading zero, and no point at
        // all for 0 places.
        const QRegularExpression form(places ? QStringLiteral("^-?(0|[1-9][0-9]*)\\.[0-9]{%1}$").arg(places)
                                             : QStringLiteral("^-?(0|[1-9][0-9]*)$"));
        for (double v : values) {
            const QString text = vb::FixedText(v, places);
            ASSERT_TRUE(form.match(text).hasMatch()) << v << " " << text.toStdString();
            const double rounded = vb::RoundHalfUp(v, places);
            EXPECT_EQ(text.toDouble(), rounded) << v << " " << places;
            // True for -0.0 as well, so small negative values that round away are covered.
            if (rounded == 0) {
                EXPECT_FALSE(text.startsWith(QLatin1Char('-'))) << v;
            }
            EXPECT_EQ(vb::Val(text), rounded) << v;
            // Banker's rounding differs from half-up on a tie only, by one
            // unit of the last place (within a double's precision).
            const double unit = std::pow(10.0, -places);
            // On a tie the two roundings may land one unit apart, as 0.125 does at two places with
            // 0.12 and 0.13. The second term allows for the error of a double, which grows with
            // the value.
            EXPECT_LE(std::fabs(vb::Round(v, places) - rounded), unit + std::fabs(v) * 1e-15) << v;
        }
    }
}

TEST(VbText, TrimAndOneBasedSlices)
{
    EXPECT_EQ(vb::Trim(u("  a b  ")), u("a b"));
    EXPECT_EQ(vb::Trim(u("\t a \t")), u("\t a \t"));   // spaces only
    EXPECT_EQ(vb::LTrim(u("  a ")), u("a "));
    EXPECT_EQ(vb::RTrim(u("  a ")), u("  a"));
    EXPECT_EQ(vb::Trim(u("　a")), u("　a"));           // the ideographic space stays

    struct Case { QString got; const char *want; };
    // Positions count from 1, and a start of 0 is taken as 1. Lengths past the end are cut to what
    // is there, a start past the end gives an empty text, and so does a negative length.
    const Case cases[] = {
        {vb::Mid(u("abcdef"), 2, 3), "bcd"}, {vb::Mid(u("abc"), 5), ""},
        {vb::Mid(u("abc"), 0, 2), "ab"},     {vb::Mid(u("abc"), 2), "bc"},
        {vb::Mid(u("报销单号"), 3, 2), "单号"}, {vb::Left(u("abc"), 5), "abc"},
        {vb::Left(u("abc"), -1), ""},        {vb::Right(u("abc"), 2), "bc"},
        {vb::Right(u("abc"), 9), "abc"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.got, u(c.want));
    EXPECT_EQ(vb::InStr(u("abcabc"), u("c")), 3);
    // The search starts at position 4, past the first "c" at 3, yet the result is still counted
    // from the start of the text. 0 means not found, which a start beyond the end gives too.
    EXPECT_EQ(vb::InStr(u("abcabc"), u("c"), 4), 6);
    EXPECT_EQ(vb::InStr(u("abc"), u("z")), 0);
    // An empty search text is found right where the search starts.
    EXPECT_EQ(vb::InStr(u("abc"), u(""), 2), 2);
    EXPECT_EQ(vb::InStr(u("abc"), u("a"), 9), 0);
    EXPECT_EQ(vb::InStrRev(u("abcabc"), u("bc")), 5);
}

TEST(VbText, CStrOfValues)
{
    struct Case { QVariant in; const char *out; };
    // Doubles are written with fewer digits than they hold, so 0.1 + 0.2 reads "0.3". A time of
    // midnight is left out of a date and time.
    const Case cases[] = {
        {QVariant(0.1 + 0.2), "0.3"},   {QVariant(1e20), "1E+20"},   {QVariant(-0.5), "-0.5"},
        {QVariant(100.0), "100"},       {QVariant(42), "42"},        {QVariant(true), "True"},
        {QVariant(QDate(2024, 3, 5)), "2024-03-05"},
        {QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), "2024-03-05"},
        {QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), "2024-03-05 14:07:09"},
        {QVariant(), ""},               {QVariant(u("text")), "text"},
    };
    for (const Case &c : cases) EXPECT_EQ(vb::CStr(c.in), u(c.out)) << c.out;
}

TEST(VbFormat, Numbers)
{
    struct Case { double in; const char *pattern; const char *out; };
    // "0" forces a digit and "#" drops a needless one, though the point stays: 5 in "#.##" is
    // "5.". A comma after the last digit place divides by 1000, so 1234567 becomes 1234.567 and
    // shows as 1235. Semicolons part the patterns for positive, negative and zero, and the
    // negative one supplies its own sign. Digits fill the places around literals: 12345 in
    // "000-00" is "123-45".
    const Case cases[] = {
        {1234.5, "0.00", "1234.50"},          {1234.5, "#,##0.00", "1,234.50"},
        {-1234567.891, "#,##0.00", "-1,234,567.89"}, {0, "#,##0.00", "0.00"},
        {1234567, "#,##0", "1,234,567"},      {999.999, "#,##0.00", "1,000.00"},
        {0.5, "0", "1"},                      {1.5, "0", "2"},            {2.5, "0", "3"},
        {-2.5, "0", "-3"},                    {0.125, "0.00", "0.13"},    {1.005, "0.00", "1.01"},
        {-0.001, "0.00", "0.00"},             {12, "#0.00", "12.00"},     {3.14159, "0.0000", "3.1416"},
        {0.5, "#.##", ".5"},                  {5, "#.##", "5."},          {5.1, "0.0#", "5.1"},
        {5.123, "0.0#", "5.12"},              {7, "00", "07"},            {123, "00", "123"},
        {0.256, "0.0%", "25.6%"},             {5, "0.00_ ", "5.00_ "},    {12.3, "\"¥\"0.00", "¥12.30"},
        {12.3, "0.00元", "12.30元"},           {5, "0.00;(0.00)", "5.00"}, {-5, "0.00;(0.00)", "(5.00)"},
        {0, "0.00;(0.00);\"零\"", "零"},        {1234567, "0,", "1235"},    {12345, "000-00", "123-45"},
        {1234.5, "Fixed", "1234.50"},         {1234.5, "Standard", "1,234.50"}, {0.5, "Percent", "50.00%"},
        {1234.5, "", "1234.5"},               {1234.5, "General Number", "1234.5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vb::Format(c.in, u(c.pattern)), u(c.out)) << c.in << " " << c.pattern;
}

TEST(VbFormat, DatesAndTimes)
{
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));   // a Tuesday
    struct Case { const char *pattern; const char *out; };
    // Letter case doesn't matter, so "m" is told by its place: minutes after an hour, otherwise
    // the month. "YYYYMMDDHHMMSS" has both, 03 and then 07. Days of the week count from Sunday,
    // making Tuesday 3, and "y" is the day of the year: 31 + 29 + 5 = 65.
    const Case cases[] = {
        {"yyyy-mm-dd", "2024-03-05"},              {"YYYY-MM-DD HH:MM:SS", "2024-03-05 14:07:09"},
        {"yyyy年mm月dd日", "2024年03月05日"},        {"YYYY年MM月DD日", "2024年03月05日"},
        {"hh:mm:ss", "14:07:09"},                  {"YYYYMMDD", "20240305"},
        {"YYYY/MM/DD HH:mm:SS", "2024/03/05 14:07:09"}, {"yyyy-M-d", "2024-3-5"},
        {"YYYY 年 m 月 d 日", "2024 年 3 月 5 日"},  {"YYYYMM", "202403"},
        {"YYYYMMDDHHMMSS", "20240305140709"},       {"HHMMSS", "140709"},
        {"HHMM", "1407"},                          {"HH", "14"},
        {"M", "3"},                                {"D", "5"},
        {"yyyy-mm-dd Hh:mm", "2024-03-05 14:07"},  {"hh:nn AM/PM", "02:07 PM"},
        {"h:nn a/p", "2:07 p"},                    {"w", "3"},
        {"ww", "10"},                              {"q", "1"},
        {"yy", "24"},                              {"y", "65"},
        {"dddd", "星期二"},                         {"Short Date", "2024-03-05"},
        {"Long Time", "14:07:09"},                 {"\\d\\a\\y d", "day 5"},
        {"", "2024-03-05 14:07:09"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vb::Format(t, u(c.pattern)), u(c.out)) << c.pattern;
    EXPECT_EQ(vb::Format(QDate(2024, 1, 1), u("ww")), u("1"));
    EXPECT_EQ(vb::Format(QDate(2024, 1, 7), u("ww")), u("2"));   // the first Sunday starts week 2
    // The hour 0 shows as 12 on the twelve-hour clock.
    EXPECT_EQ(vb::Format(QDateTime(QDate(2024, 3, 5), QTime(0, 30)), u("hh:nn AM/PM")), u("12:30 AM"));
}

TEST(VbFormat, VariantsOfTextAndNumbers)
{
    struct Case { QVariant in; const char *pattern; const char *out; };
    // Text is first understood as a date or a number to suit the pattern, and comes back unchanged
    // when it is neither. The fraction of a day serial is the time, so .5 is noon.
    const Case cases[] = {
        {QVariant(u("2024-03-05")), "yyyy年mm月dd日", "2024年03月05日"},
        {QVariant(u("2024/3/5 8:05")), "YYYY-MM-DD HH:MM:SS", "2024-03-05 08:05:00"},
        {QVariant(u("20240305")), "yyyy-mm-dd", "2024-03-05"},
        {QVariant(u("2024年3月5日")), "yyyymmdd", "20240305"},
        {QVariant(u("12.5")), "0.00", "12.50"},
        {QVariant(u(" 12.5 ")), "#,##0.00", "12.50"},
        {QVariant(u("abc")), "0.00", "abc"},        // text that is no number stays
        {QVariant(u("")), "0.00", ""},
        {QVariant(u("2024-02-30")), "yyyy-mm-dd", "2024-02-30"},   // no such day
        {QVariant(), "0.00", ""},
        {QVariant(45356.5), "yyyy-mm-dd hh:nn", "2024-03-05 12:00"},   // a day serial
        {QVariant(qint64(1234)), "#,##0", "1,234"},
        {QVariant(QDate(2024, 3, 5)), "yyyy-mm-dd", "2024-03-05"},
        {QVariant(u("x")), "", "x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vb::Format(c.in, u(c.pattern)), u(c.out)) << c.pattern << " " << c.out;
    // An impossible month yields a null QDateTime instead of rolling over into the next year.
    EXPECT_EQ(vb::parseDateTime(u("2024-13-01")), QDateTime());
    EXPECT_EQ(vb::parseDateTime(u("2024-1-2T03:04:05")), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
}

TEST(VbColours, LongValuesAndQColor)
{
    struct Case { int64_t value; QColor colour; };
    // Red sits in the lowest byte, the reverse of the usual RRGGBB order: 0x030201 is red 1, green
    // 2, blue 3.
    const Case cases[] = {
        {vb::vbRed, QColor(255, 0, 0)},   {vb::vbBlue, QColor(0, 0, 255)},
        {vb::vbGreen, QColor(0, 255, 0)}, {0x030201, QColor(1, 2, 3)},
        {vb::QBColor(1), QColor(0, 0, 128)}, {vb::QBColor(12), QColor(255, 0, 0)},
        {vb::QBColor(7), QColor(192, 192, 192)}, {vb::QBColor(14), QColor(255, 255, 0)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(vb::colorFromVb(c.value), c.colour) << c.value;
        EXPECT_EQ(vb::colorToVb(c.colour), c.value) << c.value;
    }
    // Parts outside 0 to 255 are clamped: 300 becomes 255 and -5 becomes 0, leaving no green term
    // in the sum.
    EXPECT_EQ(vb::RGB(300, -5, 128), 255 + 128 * 65536);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(vb::colorToVb(vb::colorFromVb(vb::QBColor(i))), vb::QBColor(i)) << i;
    // System colours, whether written as an unsigned or a negative 32-bit long.
    const QColor face = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
    // System colours come from the application's palette, so the expected value is read from there
    // too and not written as a constant.
    EXPECT_EQ(vb::colorFromVb(vb::vbButtonFace), face);
    EXPECT_EQ(vb::colorFromVb(int64_t(int32_t(0x8000000F))), face);
    EXPECT_EQ(vb::colorFromVb(vb::vbHighlight),
              QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight));
}

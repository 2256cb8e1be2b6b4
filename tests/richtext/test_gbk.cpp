/*
 * Checks the GBK table cell by cell against two sources, glibc's CP936 converter and the
 * arithmetic of the private-use rules, and then the decoding of escaped byte runs. For a filled
 * cell exactly one of the two sources must have an answer, so a gap or an overlap in the rules
 * shows as a failure. The decode tests cover what text survives around a pair and which error
 * number each malformed escape raises.
 */
#include "richtext/gbk.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <optional>

using namespace richtext;

namespace {

// glibc's own conversion of one byte pair from code page 936 (an independent
// source for the table's code page cells).
std::optional<char32_t> iconvCp936(unsigned lead, unsigned trail)
{
    // Opened once and shared by all calls. Naming UTF-32LE keeps a byte order mark out of the
    // output, so one character is exactly four bytes.
    static iconv_t cd = iconv_open("UTF-32LE", "CP936");
    if (cd == iconv_t(-1))
        return std::nullopt;
    // Null buffers put the shared descriptor back in its initial state, so that a pair refused
    // earlier cannot influence this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {char(lead), char(trail)};
    char32_t out[4] = {};
    char *inp = in;
    char *outp = reinterpret_cast<char *>(out);
    size_t inLeft = 2, outLeft = sizeof out;
    // Both bytes must be used up and one character written. A pair read as two single-byte
    // characters would write eight bytes and counts as undefined.
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1) || inLeft != 0
        || sizeof out - outLeft != 4)
        return std::nullopt;
    return out[0];
}

// Both ends are included and are written as lead << 8 | trail. The value belongs to the first cell
// and rises by one per cell: A2AB to A2B0 from E766 ends at E76B.
struct PrivateRun {
    unsigned first, last;
    char16_t value;
};

// The private-use characters that stand in the cells the code page leaves
// undefined.
constexpr std::array<PrivateRun, 22> kUndefinedRuns = {{
    {0xA2AB, 0xA2B0, 0xE766}, {0xA2E3, 0xA2E4, 0xE76C}, {0xA2EF, 0xA2F0, 0xE76E},
    {0xA2FD, 0xA2FE, 0xE770}, {0xA4F4, 0xA4FE, 0xE772}, {0xA5F7, 0xA5FE, 0xE77D},
    {0xA6B9, 0xA6C0, 0xE785}, {0xA6D9, 0xA6DF, 0xE78D}, {0xA6EC, 0xA6ED, 0xE794},
    {0xA6F3, 0xA6F3, 0xE796}, {0xA6F6, 0xA6FE, 0xE797}, {0xA7C2, 0xA7D0, 0xE7A0},
    {0xA7F2, 0xA7FE, 0xE7AF}, {0xA8A0, 0xA8A0, 0xE7C6}, {0xA8BC, 0xA8BC, 0xE7C7},
    {0xA8BF, 0xA8BF, 0xE7C8}, {0xA8C1, 0xA8C4, 0xE7C9}, {0xA8EA, 0xA8FE, 0xE7CD},
    {0xA9A0, 0xA9A3, 0xE7FD}, {0xA9F0, 0xA9FE, 0xE801}, {0xD7FA, 0xD7FE, 0xE810},
    {0xFEA0, 0xFEA0, 0xE864},
}};

// The value a cell must hold when it is not the code page's own character.
std::optional<char16_t> expectedPrivateUse(unsigned lead, unsigned trail)
{
    // Each lead byte holds 94 cells, trails A1 to FE, so AF FE is E000 + 94 * 5 + 93 = E233. A
    // trail of FF would run into the next row; the caller drops it first.
    if (lead >= 0xAA && lead <= 0xAF && trail >= 0xA1)
        return char16_t(0xE000 + 94 * (lead - 0xAA) + (trail - 0xA1));
    // Continues right after the block above: F8 A1 is E234 and FE FE is E4C5.
    if (lead >= 0xF8 && lead <= 0xFE && trail >= 0xA1)
        return char16_t(0xE234 + 94 * (lead - 0xF8) + (trail - 0xA1));
    // The step is 96 here although only the A0 cell of each row is meant: A2 A0 is E525 + 96 =
    // E585.
    if (lead >= 0xA1 && lead <= 0xA7 && trail == 0xA0)
        return char16_t(0xE525 + 96 * (lead - 0xA1));
    // The whole row shares one character, whatever the trail.
    if (lead == 0xFF)
        return char16_t(0xF8F5);
    const unsigned pair = lead << 8 | trail;
    for (const PrivateRun &r : kUndefinedRuns)
        if (pair >= r.first && pair <= r.last)
            return char16_t(r.value + (pair - r.first));
    return std::nullopt;
}

QString cellOf(unsigned lead, unsigned trail)
{
    // The table is indexed by the four hex digits: D6 D0 becomes 13, 6, 13, 0.
    return gbkTable().cell(lead >> 4, lead & 15, trail >> 4, trail & 15);
}

} // namespace

TEST(GbkTable, EveryCellMatchesCodePage936AndThePrivateUseRules)
{
    BuildGbkTable();
    // Stops here if the converter is not available, since every code page cell would otherwise
    // fail below.
    ASSERT_TRUE(iconvCp936(0xD6, 0xD0).has_value()) << "glibc lacks CP936";
    int filled = 0;
    for (unsigned lead = 0xA0; lead <= 0xFF; ++lead) {
        for (unsigned trail = 0; trail <= 0xFF; ++trail) {
            const QString cell = cellOf(lead, trail);
            // Trails below A0 and the trail FF are valid indexes, but their cells are empty.
            if (trail < 0xA0 || trail == 0xFF) {
                EXPECT_TRUE(cell.isEmpty()) << std::hex << lead << ' ' << trail;
                continue;
            }
            ++filled;
            ASSERT_EQ(cell.size(), 1) << std::hex << lead << ' ' << trail;
            const char16_t got = cell.front().unicode();
            const auto pua = expectedPrivateUse(lead, trail);
            const auto cp = iconvCp936(lead, trail);
            // A cell is either the code page's or private use, never both.
            EXPECT_NE(pua.has_value(), cp.has_value()) << std::hex << lead << ' ' << trail;
            // The one cell that departs from the code page: it holds the plain ASCII quote instead
            // of the full-width one, so it must be tested before the general comparison.
            if (lead == 0xA3 && trail == 0xA2) {
                EXPECT_EQ(got, u'"');
            } else if (pua) {
                EXPECT_EQ(got, *pua) << std::hex << lead << ' ' << trail;
            } else if (cp) {
                EXPECT_EQ(char32_t(got), *cp) << std::hex << lead << ' ' << trail;
            }
        }
    }
    // 96 lead bytes (A0 to FF) times 95 trails (A0 to FE) make 9120.
    EXPECT_EQ(filled, 9120);
    EXPECT_EQ(gbkTable().filledCount(), 9120);
}

TEST(GbkTable, KnownCharacters)
{
    // Fixed values that do not depend on glibc, with the first and last cells of the private-use
    // blocks among them, where an error in the arithmetic shows first.
    const struct {
        unsigned lead, trail;
        char16_t expected;
    } cases[] = {
        {0xD6, 0xD0, u'中'}, {0xCE, 0xC4, u'文'}, {0xB0, 0xA1, u'啊'}, {0xCB, 0xCE, u'宋'},
        {0xCC, 0xE5, u'体'}, {0xE8, 0xA1, u'琛'}, {0xEF, 0xFE, u'稔'}, {0xA1, 0xA4, 0x00B7},
        {0xA1, 0xAA, 0x2014}, {0xA0, 0xA0, 0x724B}, {0xA3, 0xA2, 0x0022}, {0xA3, 0xA1, 0xFF01},
        {0xAA, 0xA1, 0xE000}, {0xAF, 0xFE, 0xE233}, {0xF8, 0xA1, 0xE234}, {0xFE, 0xFE, 0xE4C5},
        {0xA1, 0xA0, 0xE525}, {0xA2, 0xA0, 0xE585}, {0xA7, 0xA0, 0xE765}, {0xA2, 0xAB, 0xE766},
        {0xFF, 0xA1, 0xF8F5}, {0xFF, 0xFE, 0xF8F5}, {0xFE, 0xA0, 0xE864}, {0xD7, 0xFA, 0xE810},
    };
    for (const auto &c : cases)
        EXPECT_EQ(gbkTable().at(c.lead, c.trail), c.expected) << std::hex << c.lead << c.trail;
}

TEST(GbkTable, IndexOutsideTheKeySpaceFailsWithSubscriptError)
{
    // The first digit must be 10 to 15, since leads start at A0; the others may not be negative or
    // above 15. Each row breaks one of these limits.
    const int bad[][4] = {{9, 0, 10, 1}, {16, 0, 10, 1}, {10, -1, 10, 1}, {10, 0, 16, 1}, {10, 0, 10, 16}};
    for (const auto &d : bad) {
        try {
            gbkTable().cell(d[0], d[1], d[2], d[3]);
            ADD_FAILURE() << "no error for " << d[0];
        } catch (const GbkDecodeError &e) {
            EXPECT_EQ(e.number(), 9);
        }
    }
}

TEST(GbkDecode, HexLetterValue)
{
    // Only a single lower-case a to f has a value. Digits, capitals, longer texts and the empty
    // text all give 0, so 0 does not tell a digit from a bad letter.
    const struct {
        const char16_t *text;
        int value;
    } cases[] = {{u"a", 10}, {u"b", 11}, {u"c", 12}, {u"d", 13}, {u"e", 14}, {u"f", 15},
                 {u"A", 0},  {u"F", 0},  {u"9", 0},  {u"g", 0},  {u"ab", 0}, {u"", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(HexLetterValue(QStringView(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
}

TEST(GbkDecode, Runs)
{
    // Text before the first escape is dropped, and so is a lead without its trail at the end. A
    // pair whose cell is empty, such as a0 44, adds no character but keeps the text behind it.
    const struct {
        QString run, expected;
    } cases[] = {
        {"'d6'd0'ce'c4", "中文"},
        {"'b0'a1abc", "啊abc"},
        {"'d6'd0'ce'c4abc", "中文abc"},
        {"'e8'a1'ef'fe", "琛稔"},
        {"x'd6'd0", "中"},
        {"'d6'd0'ce", "中"},
        {"", ""},
        {"abc", ""},
        {"'d6", ""},
        {"'d6'd0, abc", "中, abc"},
        {"'a0'44xyz", "xyz"},
        {"'a0'ffxyz", "xyz"},
        {"'a3'a2", "\""},
        {"'aa'a1", QString(QChar(0xE000))},
        {"'fe'fe", QString(QChar(0xE4C5))},
        {"'a2'ab", QString(QChar(0xE766))},
        {"'ff'a1", QString(QChar(0xF8F5))},
        {"'a1'a4", QString(QChar(0x00B7))},
        // text between the lead and trail escapes follows the character
        {"'d6x'd0y", "中xy"},
        // one-digit escapes: the one digit is both digits
        {"'d'd0", QString(QChar(gbkTable().at(0xDD, 0xD0)))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeGbkText(c.run), c.expected) << c.run.toStdString();
}

TEST(GbkDecode, FaultsCarryTheirNumbers)
{
    // In these runs a bad first digit of the lead gives 9, as does a lead below a0; a bad digit in
    // another place gives 13 and an empty escape 5. A good pair in front does not help: the whole
    // run throws.
    const struct {
        QString run;
        int number;
    } cases[] = {
        {"'D6'd0", 9},  {"'d6'D0", 13}, {"'88'd2", 9},  {"''", 5},     {"'d6''", 5},
        {"'dG'd0", 13}, {"'d6'd ", 13}, {"'z6'd0", 9},  {"'d6'-0", 13}, {"'d6'd0'D6'd0", 9},
        // several faults: the low digits are valued before the range check
        {"'G6'dZ", 13},
    };
    for (const auto &c : cases) {
        try {
            const QString out = DecodeGbkText(c.run);
            ADD_FAILURE() << c.run.toStdString() << " decoded to " << out.toStdString();
        } catch (const GbkDecodeError &e) {
            EXPECT_EQ(e.number(), c.number) << c.run.toStdString();
            EXPECT_FALSE(e.description().isEmpty());
        }
    }
}

TEST(GbkDecode, PairKeepsFollowingText)
{
    // The escapes come without their apostrophes, and the second argument carries the text after
    // the trail byte, which may itself contain commas and apostrophes.
    EXPECT_EQ(DecodeGbkPair(u"d6", u"d0"), "中");
    EXPECT_EQ(DecodeGbkPair(u"d6", u"d0 a,b'c"), "中 a,b'c");
    EXPECT_EQ(DecodeGbkPair(u"a0", u"44xyz"), "xyz");
    EXPECT_THROW(DecodeGbkPair(u"d6", u""), GbkDecodeError);
}

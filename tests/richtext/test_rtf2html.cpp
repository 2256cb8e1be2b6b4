/*
 * Converts small RTF documents and compares the HTML, mostly character by character. rtf() frames
 * body lines with a header and a final line, convertBody() converts them, and inner() strips the
 * fixed opening and end, so expectations list only paragraphs and tables. Tests that need the font
 * table, alignment or cell widths keep a converter and read them after convert(), while two tests
 * feed it single control words. The last group gives malformed input and checks the reported fault
 * together with the text that must survive it.
 */
#include "richtext/gbk.h"
#include "richtext/rtf2html.h"

#include <gtest/gtest.h>

using namespace richtext;

// Texts are compared as UTF-8 so a failure shows the HTML.
#define EXPECT_TEXT(a, b) EXPECT_EQ(QString(a).toStdString(), QString(b).toStdString())


namespace {

// Font 0 is named by GBK escapes (cb ce and cc e5 are 宋体), so the expected font name also depends
// on the pair decoder. The brace opened first is closed by the last line that rtf() adds.
const QString kHeader = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 "
    "\\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss\\fcharset0 Arial;}}");
// The empty entry before the first semicolon does not appear in the converter's colour list, which
// is why \cf1 is the red one.
const QString kColours = QStringLiteral("{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}");
// The first body line up to its first text (the word fs18 without its space).
const QString kFirstLine = QStringLiteral("\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs18");

// Frames each result, even that of an empty document, so a change to this text in the converter
// must be repeated here.
const QString kOpening = QStringLiteral(
    "<div id=\"GZimgdiv\" style=\"font-family:宋体;background-image: url('印章位置.yzwz'); width:21cm; "
    "background-repeat: no-repeat;background-position: right bottom; margin-right: auto; margin-left: auto;\">\r\n");
const QString kEnd = QStringLiteral("</div>\r\n");
const QString P = QStringLiteral("<p style=\"margin-top:5px; margin-bottom:5px;\">");
const QString PCenter = QStringLiteral("<p align=\"center\" style=\"margin-top:5px; margin-bottom:5px;\">");

QString span(const QString &style, const QString &text)
{
    return "<span style=\"" + style + "\">" + text + "</span>";
}

// A body as the rich-text box writes it: header, optional colour table, the
// body lines, the final paragraph mark.
QString rtf(const QStringList &body, bool colours = false)
{
    QStringList lines{kHeader};
    if (colours)
        lines << kColours;
    // The converter leaves out the last non-empty line, so this closing line must follow the body
    // or the last body line would be lost. The empty string makes the document end with a line
    // break.
    lines << body << QStringLiteral("\\par }") << QString();
    return lines.join(QStringLiteral("\r\n"));
}

// The HTML between the document opening and its end.
QString inner(const QString &html)
{
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one.
    EXPECT_TRUE(html.startsWith(kOpening)) << html.toStdString();
    EXPECT_TRUE(html.endsWith(kEnd)) << html.toStdString();
    return html.mid(kOpening.size(), html.size() - kOpening.size() - kEnd.size());
}

// A caller that passes no fault pointer also asserts that the conversion ran without a fault; one
// that passes it must check the fault itself.
QString convertBody(const QStringList &body, bool colours = false, RtfFault *fault = nullptr)
{
    RtfFault f;
    const QString html = inner(ConvertRtfToHtml(rtf(body, colours), &f));
    if (fault)
        *fault = f;
    else
        EXPECT_FALSE(f) << f.number << " at line " << f.line;
    return html;
}

// \fs18 is 18 half-points, or 9 points, which is 12 pixels. Weight, colour and the other
// properties are appended after these two, so tests add them to the end of this string.
const QString kSong = QStringLiteral("font-family:宋体;font-size:12;");

} // namespace

TEST(RtfToHtml, SmallDocument)
{
    // A \par without text still gives a paragraph, filled with one &nbsp;.
    const QString html = convertBody({
        kFirstLine + " \\'d6\\'d0\\'ce\\'c4",
        "\\par",
        "\\par \\'c4\\'e3\\'ba\\'c3",
    });
    EXPECT_TEXT(html, P + span(kSong, "中文") + "</p>\r\n"
                  + P + span(kSong, "&nbsp;") + "</p>\r\n"
                  + P + span(kSong, "你好") + "</p>\r\n");
}

TEST(RtfToHtml, FontAndColourTables)
{
    RtfToHtmlConverter c;
    c.convert(rtf({kFirstLine + " x"}));
    EXPECT_EQ(c.fontTable(), QStringList({"宋体", "Arial"}));
    // Without a colour table the list holds a single black entry, so \cf1 is valid and gives
    // #000000, as the last check of this test shows.
    EXPECT_EQ(c.colorTable(), QStringList{"000000"});

    RtfToHtmlConverter withColours;
    withColours.convert(rtf({kFirstLine + " x"}, true));
    EXPECT_EQ(withColours.colorTable(), QStringList({"FF0000", "0080FF"}));

    // The body starts after the colour table; cf n is entry n - 1, cf0 clears.
    EXPECT_TEXT(convertBody({kFirstLine + "\\cf2 a\\cf0 b\\cf1 c"}, true),
              P + span(kSong + "color:#0080FF;", "a") + span(kSong, "b") + span(kSong + "color:#FF0000;", "c")
                  + "</p>\r\n");
    // Changing the font in the middle of a line starts a new span but keeps size and colour.
    EXPECT_TEXT(convertBody({kFirstLine + "\\cf1 a\\f1 b"}),
              P + span(kSong + "color:#000000;", "a") + span("font-family:Arial;font-size:12;color:#000000;", "b")
                  + "</p>\r\n");
}

TEST(RtfToHtml, Runs)
{
    // Each line follows a first paragraph that has set font and size, which carry over. One space
    // ends a control word and belongs to it; the remaining ones are text, so four spaces after
    // \par give three &nbsp;. A & is passed through as it is.
    const struct {
        const char *name;
        QString line, expected;
    } cases[] = {
        {"spaces after the first become nbsp", "\\par    x\\b0", P + span(kSong, "&nbsp;&nbsp;&nbsp;x")},
        {"hex run after a word has no nbsp", "\\par\\b\\'d6\\'d0", P + span(kSong + "font-weight:bold;", "中")},
        {"text then escapes make one run", "\\par\\b0  ab\\'d6\\'d0", P + span(kSong, "&nbsp;ab中")},
        {"only < and > are escaped", "\\par\\i a<b>&c", P + span(kSong + "font-style:italic;", "a&lt;b&gt;&c")},
        {"a word with a space and no text", "\\par\\b \\i0", P + span(kSong + "font-weight:bold;", "")},
        {"single word line: text trimmed, word not applied", "\\pard  a<b  ", P + span(kSong, "a&lt;b")},
        {"trail byte below a0 keeps the text", "\\par \\'a0\\'44xyz", P + span(kSong, "xyz")},
        {"commas and spaces after a pair", "\\par \\'d6\\'d0, abc", P + span(kSong, "中, abc")},
        {"apostrophe in plain text", "\\par \\'d6\\'d0 it's", P + span(kSong, "中 it's")},
        {"escaped symbols are text", "\\par C:\\\\docs\\{x\\}", P + span(kSong, "C:\\docs{x}")},
        {"escaped symbols in a run", "\\par\\b a\\\\b\\'d6\\'d0", P + span(kSong + "font-weight:bold;", "a\\b中")},
    };
    for (const auto &c : cases)
        EXPECT_TEXT(convertBody({kFirstLine + " x", c.line}), P + span(kSong, "x") + "</p>\r\n" + c.expected + "</p>\r\n")
            << c.name;
}

TEST(RtfToHtml, FontSizes)
{
    // The size is two thirds of the half-points: 21 gives 14, and 32 gives 21.33 with fifteen
    // significant digits. Results below 12 are raised to 12 (fs16 would be 10.67), and a missing
    // number ends there too.
    const struct {
        const char *word, *size;
    } cases[] = {{"fs18", "12"}, {"fs21", "14"}, {"fs24", "16"}, {"fs32", "21.3333333333333"},
                 {"fs16", "12"}, {"fs0", "12"},  {"fs", "12"},   {"fs72", "48"}};
    for (const auto &c : cases) {
        // A new converter for each word, as a size stays set until another replaces it.
        RtfToHtmlConverter conv;
        conv.applyControlWord(QString::fromLatin1(c.word));
        EXPECT_TEXT(conv.buildSpanStyle(), QString("<span style=\"font-size:%1;\">").arg(c.size)) << c.word;
    }
}

TEST(RtfToHtml, CharacterFormattingSequence)
{
    RtfToHtmlConverter c;
    EXPECT_TEXT(c.buildSpanStyle(), "<span style=\"\">");
    const struct {
        const char *word, *span;
    } steps[] = {
        {"ul", "<span style=\"text-decoration: underline;\">"},
        {"strike", "<span style=\"text-decoration: underline line-through;\">"},
        {"ulnone", "<span style=\"text-decoration: line-through;\">"},
        {"strike0", "<span style=\"\">"},
        {"b", "<span style=\"font-weight:bold;\">"},
        {"i", "<span style=\"font-weight:bold;font-style:italic;\">"},
        {"uldb", "<span style=\"font-weight:bold;font-style:italic;\">"},
        {"protect", "<span style=\"font-weight:bold;font-style:italic;\">"},
        {"b0", "<span style=\"font-style:italic;\">"},
        {"strike", "<span style=\"font-style:italic;text-decoration: line-through;\">"},
        {"i0", "<span style=\"text-decoration: line-through;\">"},
    };
    for (const auto &s : steps) {
        c.applyControlWord(QString::fromLatin1(s.word));
        EXPECT_TEXT(c.buildSpanStyle(), s.span) << s.word;
    }
}

TEST(RtfToHtml, AlignmentCarriesToLaterParagraphsAndTables)
{
    // The centring of b carries on to c, and \pard ends it for d. The table is still placed in the
    // centre, because the alignment used for tables outlives \pard.
    const QString html = convertBody({
        kFirstLine + " a",
        "\\par\\qc b",
        "\\par\\i0 c",
        "\\par\\pard d",
        "\\trowd\\cellx1400\\pard\\intbl e\\cell\\row",
        "\\par f",
    });
    // Cell positions are divided by 14 to get pixels: 1400 gives 100.
    EXPECT_TEXT(html, P + span(kSong, "a") + "</p>\r\n"
                  + PCenter + span(kSong, "b") + "</p>\r\n"
                  + PCenter + span(kSong, "c") + "</p>\r\n"
                  + P + span(kSong, "d") + "</p>\r\n"
                  + "<div style=\" margin-right: auto; margin-left: auto; width:100px;\">\r\n"
                    "<table cellspacing=\"0\" cellpadding=\"0\" Style = \"border-width: 1px; width:100px;border-top-style: solid; "
                    "border-bottom-style: solid;border-right-style: solid;\" Align = \"left\" > \r\n"
                    "<tr>\r\n"
                    "<td style=\"width:100px;overflow: auto; border-width: 1px;  border-left-style: solid;\"> &nbsp;"
                  + span(kSong, "e") + "\r\n</tr>\r\n</table>\r\n</div>\r\n"
                  + P + span(kSong, "f") + "</p>\r\n");

    // A right-aligned table has a right margin of 0 and an automatic left one.
    RtfToHtmlConverter right;
    right.convert(rtf({kFirstLine + " a", "\\par\\qr b", "\\trowd\\cellx1400\\pard\\intbl e\\cell\\row"}));
    EXPECT_TRUE(right.html().contains("<div style=\" margin-right: 0px; margin-left: auto; width:100px;\">"));
    EXPECT_TEXT(right.alignment(), "右对齐");
    // Left alignment writes no margins at all, just like a table with no alignment before it, but
    // the converter still records it.
    RtfToHtmlConverter left;
    left.convert(rtf({kFirstLine + " a", "\\par\\ql b", "\\trowd\\cellx1400\\pard\\intbl e\\cell\\row"}));
    EXPECT_TRUE(left.html().contains("<div style=\" width:100px;\">"));
    EXPECT_TEXT(left.alignment(), "左对齐");
}

TEST(RtfToHtml, TwoRowTable)
{
    // Both cells are 1800 wide, and 1800 / 14 = 128.57 is cut to 128. The table's width comes from
    // the last position, 3600 / 14 = 257.14, so it is 257 and not the sum of the cells.
    const QString row1 = "\\trowd\\trgaph108\\trleft-108\\cellx1800\\cellx3600\\pard\\intbl\\f0\\fs18 \\'d6\\'d0\\cell \\'ce\\'c4\\cell\\row";
    const QString row2 = "\\trowd\\trgaph108\\trleft-108\\cellx1800\\cellx3600\\pard\\intbl a\\cell\\b b\\b0\\cell\\row";
    const QString html = convertBody({kFirstLine + " x", row1, row2, "\\par"});
    const QString td = "<td style=\"width:128px;overflow: auto; border-width: 1px;  border-left-style: solid;\"> &nbsp;";
    const QString table = "<table cellspacing=\"0\" cellpadding=\"0\" Style = \"border-width: 1px; width:257";
    // Each row becomes a table of its own within one shared div, and only the first has a top
    // border. The closing \par gives an empty paragraph after the div.
    EXPECT_TEXT(html, P + span(kSong, "x") + "</p>\r\n"
                  + "<div style=\" width:257px;\">\r\n"
                  + table + "px;border-top-style: solid; border-bottom-style: solid;border-right-style: solid;\" Align = \"left\" > \r\n"
                  + "<tr>\r\n" + td + span(kSong, "中") + "</td>" + td + span(kSong, "文") + "\r\n</tr>\r\n</table>\r\n"
                  + table + "px; border-bottom-style: solid;border-right-style: solid;\" Align = \"left\" > \r\n"
                  + "<tr>\r\n" + td + span(kSong, "a") + "</td>" + td + span(kSong + "font-weight:bold;", "b")
                  + "\r\n</tr>\r\n</table>\r\n</div>\r\n"
                  + P + span(kSong, "&nbsp;") + "</p>\r\n");
}

TEST(RtfToHtml, EachTableTakesItsOwnFirstRowWidth)
{
    RtfToHtmlConverter c;
    // The row reaching 7000 follows directly and so belongs to the first table, while the
    // paragraph y ends that table and lets the next row set a new width.
    c.convert(rtf({kFirstLine + " x",
                   "\\trowd\\cellx1400\\cellx2800\\pard\\intbl a\\cell b\\cell\\row",
                   "\\trowd\\cellx7000\\pard\\intbl c\\cell\\row",
                   "\\par y",
                   "\\trowd\\cellx700\\pard\\intbl d\\cell\\row"}));
    EXPECT_EQ(c.html().count("<div style=\" width:200px;\">"), 1);
    EXPECT_EQ(c.html().count("<div style=\" width:50px;\">"), 1);
    // the second row of the first table keeps the first row's width
    EXPECT_EQ(c.html().count("width:200px; border-bottom-style"), 1);
    // What remains after the conversion is the last table's row alone, in the document's own units
    // and not in pixels.
    EXPECT_EQ(c.cellRight(), 700);
    EXPECT_EQ(c.cellWidths(), QList<int>{700});
}

TEST(RtfToHtml, LastNonEmptyLineIsNeverConverted)
{
    // The blank lines at the end are skipped when the last line is looked for, so the \par line
    // counts as the last one and its text is left out.
    const QString doc = kHeader + "\r\n" + kFirstLine + " a\r\n\\par \\'d6\\'d0}\r\n\r\n\r\n";
    const QString html = ConvertRtfToHtml(doc);
    EXPECT_TRUE(html.contains("a</span>"));
    EXPECT_FALSE(html.contains("中"));
}

TEST(RtfToHtml, EachConversionStartsClean)
{
    // These lines avoid \pard, \f and \fs, which would set state anew and hide anything left over.
    // The two rows differ in width so that a stale table width would show.
    const QString plain = rtf({"\\viewkind4\\uc1\\lang2052 plain", "\\par\\i0 more",
                               "\\trowd\\cellx1400\\intbl a\\cell\\row", "\\trowd\\cellx2800\\intbl b\\cell\\row"});
    const QString fresh = ConvertRtfToHtml(plain);
    // Sets as much state as it can: alignment, bold, italic, underline, strike, colour, size and
    // wide cells.
    const QString styled = rtf({kFirstLine + "\\qc\\b\\i\\ul\\strike\\cf2\\fs32 x", "\\par\\qr y",
                                "\\trowd\\cellx7000\\cellx9000\\pard\\intbl a\\cell b\\cell\\row"},
                               true);
    // Checked twice, for state shared between separate calls and for state kept within one
    // converter object.
    ConvertRtfToHtml(styled);
    EXPECT_TEXT(ConvertRtfToHtml(plain), fresh);
    RtfToHtmlConverter reused;
    reused.convert(styled);
    EXPECT_TEXT(reused.convert(plain), fresh);
    // The comparisons above would also hold if both results carried the same leftovers, so the
    // reference itself is checked for them.
    EXPECT_FALSE(fresh.contains("bold"));
    EXPECT_FALSE(fresh.contains("align="));
    EXPECT_FALSE(fresh.contains("margin-left: auto; width:"));
}

TEST(RtfToHtml, TwoParagraphsOnOneLineKeepBothTexts)
{
    // A \par in the middle of a line must close the paragraph before it with its text, and the new
    // one takes over the alignment.
    EXPECT_TEXT(convertBody({kFirstLine + " a\\par b", "\\par\\qc c\\par d"}),
              P + span(kSong, "a") + "</p>\r\n" + P + span(kSong, "b") + "</p>\r\n"
                  + PCenter + span(kSong, "c") + "</p>\r\n" + PCenter + span(kSong, "d") + "</p>\r\n");
}

TEST(RtfToHtml, ParagraphWordsInsideARowKeepItsCells)
{
    RtfToHtmlConverter c;
    // Inside a row \par opens no paragraph and \qc sets no alignment; b still lands in the second
    // cell, and y after the table is not centred.
    c.convert(rtf({kFirstLine + " x", "\\trowd\\cellx1400\\cellx2800\\pard\\intbl a\\cell\\qc\\par b\\cell\\row", "\\par y"}));
    EXPECT_TRUE(c.html().contains(span(kSong, "a") + "</td>")) << c.html().toStdString();
    EXPECT_TRUE(c.html().contains(span(kSong, "b") + "\r\n</tr>"));
    EXPECT_TRUE(c.html().contains(P + span(kSong, "y")));
    EXPECT_TRUE(c.alignment().isEmpty());
}

TEST(RtfToHtml, LineFeedOnlyLineEnds)
{
    QString doc = rtf({kFirstLine + "\\'d6\\'d0", "\\par b"});
    // Works on a copy, since replace() changes the string it is called on.
    EXPECT_TEXT(ConvertRtfToHtml(QString(doc).replace("\r\n", "\n")), ConvertRtfToHtml(doc));
}

TEST(RtfToHtmlHelpers, Hex)
{
    // At least two digits are written, and larger numbers simply grow: 171 is 10 * 16 + 11, AB,
    // while 256 gives 100.
    const struct {
        int n;
        const char *hex;
    } cases[] = {{0, "00"}, {5, "05"}, {15, "0F"}, {16, "10"}, {171, "AB"}, {255, "FF"}, {256, "100"}, {4096, "1000"}};
    for (const auto &c : cases)
        EXPECT_TEXT(IntToHex(c.n), c.hex) << c.n;
    // Only 10 to 15 have a letter; other numbers give an empty text.
    EXPECT_TEXT(HexDigitLetter(10), "A");
    EXPECT_TEXT(HexDigitLetter(15), "F");
    EXPECT_TEXT(HexDigitLetter(9), "");
    EXPECT_TEXT(HexDigitLetter(16), "");
    // The parts are found by their names and not by their order, and a missing one counts as 00.
    EXPECT_TEXT(RtfColorToHex(u"\\red255\\green0\\blue0"), "FF0000");
    EXPECT_TEXT(RtfColorToHex(u"\\red0\\green128\\blue255"), "0080FF");
    EXPECT_TEXT(RtfColorToHex(u"\\blue1\\red2\\green3"), "020301");
    EXPECT_TEXT(RtfColorToHex(u""), "000000");
}

// Input the rich-text box never writes: the conversion reports the first
// fault and keeps everything it can read.
TEST(RtfToHtmlBadInput, FaultsAreReportedAndTheRestKept)
{
    // A fault of 0 means none is expected. A faulty escape pair is dropped while the text and
    // pairs after it stay. Numbers too large are held at 32767: that gives 32767 / 14 = 2340
    // pixels for the cell and 32767 * 2 / 3 = 21844.67 for the font size.
    const struct {
        const char *name;
        QStringList body;
        int fault;
        QStringList kept;
    } cases[] = {
        {"upper-case lead digit", {kFirstLine + " a\\'D6\\'d0b\\'ce\\'c4"}, 9, {"ab文"}},
        {"upper-case trail digit", {kFirstLine + "\\'d6\\'D0b\\'ce\\'c4"}, 13, {"b文"}},
        {"non-hex letters", {kFirstLine + "\\'zz\\'qqb\\'ce\\'c4"}, 9, {"b文"}},
        {"lead byte below a0", {kFirstLine + "\\'88\\'d2b\\'ce\\'c4"}, 9, {"b文"}},
        {"empty escape", {kFirstLine + "\\'\\'d0b\\'ce\\'c4"}, 5, {"文"}},
        {"one-digit escapes", {kFirstLine + "\\'d\\'d0b\\'ce\\'c4"}, 0, {"文"}},
        {"lead byte without trail byte", {kFirstLine + "\\'d6\\'d0\\'ce abc"}, 0, {"中 abc"}},
        {"colour without entry", {kFirstLine + "\\cf9 a\\cf1 b"}, 9, {">a<", "color:#000000;\">b"}},
        {"font without entry", {kFirstLine + "\\f7 a"}, 9, {">a<"}},
        {"cell position overflow", {kFirstLine + " x", "\\trowd\\cellx99999\\intbl a\\cell\\row"}, 6, {"width:2340px", ">a<"}},
        {"font size overflow", {kFirstLine + "\\fs70000 a"}, 6, {"font-size:21844.6666666667;", ">a<"}},
        {"more cells than widths", {kFirstLine + " x", "\\trowd\\cellx1400\\intbl a\\cell b\\cell c\\cell\\row"}, 9, {">a<", ">b<"}},
        {"row without intbl", {kFirstLine + " x", "\\trowd\\cellx1400 a\\cell\\row", "\\par y"}, 9, {">y<"}},
    };
    for (const auto &c : cases) {
        RtfFault fault;
        const QString html = convertBody(c.body, false, &fault);
        EXPECT_EQ(fault.number, c.fault) << c.name;
        // Description and line are filled in only with a fault, and the line number is at least 1.
        if (c.fault) {
            EXPECT_FALSE(fault.description.isEmpty()) << c.name;
            EXPECT_GE(fault.line, 1) << c.name;
        }
        for (const QString &k : c.kept)
            EXPECT_TRUE(html.contains(k)) << c.name << ": " << k.toStdString() << " missing in " << html.toStdString();
    }
}

TEST(RtfToHtmlBadInput, BrokenHeaders)
{
    // Whole documents, because rtf() would supply the header that is broken here. A missing font
    // table is no fault, even with \f0 in use. A colour table that is present but empty makes \cf1
    // fail, whereas a document without one falls back to black.
    const struct {
        const char *name;
        QString doc;
        int fault;
        QString kept;
    } cases[] = {
        {"empty", "", 9, ""},
        {"single line", kHeader, 9, ""},
        {"all lines empty", "\r\n\r\n\r\n", 9, ""},
        {"font entry without ;",
         "{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5}}\r\n" + kFirstLine + " a\r\n\\par }", 5,
         "font-family:宋体;"},
        {"no font table", "{\\rtf1\\ansi\r\n\\viewkind4\\pard\\f0 a\r\n\\par }", 0, ">a<"},
        {"empty colour table", "{\\rtf1\r\n{\\colortbl ;}\r\n" + kFirstLine + "\\cf1 a\r\n\\par }", 9, ">a<"},
    };
    for (const auto &c : cases) {
        RtfFault fault;
        const QString html = ConvertRtfToHtml(c.doc, &fault);
        EXPECT_EQ(fault.number, c.fault) << c.name;
        // The frame must be complete even when there is no line to convert.
        EXPECT_TRUE(html.startsWith(kOpening) && html.endsWith(kEnd)) << c.name;
        EXPECT_TRUE(html.contains(c.kept)) << c.name << ": " << html.toStdString();
    }
}

TEST(RtfToHtmlBadInput, TruncatedAnywhereStillConverts)
{
    const QString doc = rtf({kFirstLine + "\\b\\'d6\\'d0\\'ce\\'c4 abc",
                             "\\trowd\\cellx1800\\cellx3600\\pard\\intbl\\cf1 \\'d6\\'d0\\cell x\\cell\\row",
                             "\\par\\qc\\ul tail"});
    // Runs from the empty document to the full one, so cuts fall inside escapes, control words,
    // tables and the header. ASSERT stops at the first length that fails instead of reporting each
    // one after it.
    for (qsizetype n = 0; n <= doc.size(); ++n) {
        const QString html = ConvertRtfToHtml(doc.left(n));
        ASSERT_TRUE(html.startsWith(kOpening) && html.endsWith(kEnd)) << n;
    }
    // cut in the middle of the table line: the first paragraph is all there
    const QString cut = doc.left(doc.indexOf("\\cell x"));
    // The space in the search text makes it find the end of the first cell and not \cellx1800.
    // What is left of the table line is then the last non-empty line and is not converted, which
    // leaves the paragraph before it whole.
    EXPECT_TRUE(ConvertRtfToHtml(cut).contains("中文 abc"));
}

TEST(RtfToHtmlBadInput, UnbalancedAndDeeplyNestedGroups)
{
    // A converter that called itself for each brace could run out of stack at this depth.
    const QString deep = QString(100000, u'{') + "\\b x" + QString(100000, u'}');
    const QString unbalanced = QString(5000, u'}') + "\\b y" + QString(7000, u'{');
    for (const QString &body : {deep, unbalanced}) {
        RtfFault fault;
        const QString html = ConvertRtfToHtml(rtf({kFirstLine + " a", "\\par " + body, "\\par z"}), &fault);
        EXPECT_TRUE(html.contains(span(kSong, "a"))) << fault.number;
        // The z is bold although \b stood inside a group: braces do not restore the formatting
        // when they close.
        EXPECT_TRUE(html.contains(span(kSong + "font-weight:bold;", "z")));
    }
}

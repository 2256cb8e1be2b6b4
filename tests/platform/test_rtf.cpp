// The RTF reader and writer on their own (no text document): what the reader
// makes of RTF as the old box and other writers produce it, what it keeps of
// broken input, and the line layout the writer produces for the conversion.
#include "platform/rtfcodepage.h"
#include "platform/rtfreader.h"
#include "platform/rtfwriter.h"

#include "body_test_util.h"
#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace bodytest;

using namespace platform::rtf;
namespace rtf = platform::rtf;

namespace platform::rtf {
// Failure output: one line per paragraph, run texts with their formats.
void PrintTo(const Document &d, std::ostream *os)
{
    // Body paragraphs and the paragraphs of table cells go through this one printer, so both look
    // alike in a failure. A paragraph without its closing mark is shown with the word open.
    const auto para = [os](const Paragraph &p) {
        *os << "  [align " << int(p.format.align) << " li " << p.format.leftTwips << " ri " << p.format.rightTwips
            << " fi " << p.format.firstLineTwips << (p.terminated ? "" : " open") << "]";
        for (const Run &r : p.runs) {
            // An invalid QColor also has the name #000000, so "(auto)" is what tells an unset
            // colour from real black in the output.
            const CharFormat &f = r.format;
            *os << " {" << f.font.toStdString() << " " << f.sizeHalfPoints << " " << f.color.name().toStdString()
                << (f.color.isValid() ? "" : "(auto)") << " b" << f.bold << "i" << f.italic << "u" << f.underline
                << "s" << f.strike << "p" << f.protect << " o" << f.offsetHalfPoints << "}"
                << (r.picture ? "<picture>" : r.text.toStdString());
        }
        *os << "\n";
    };
    *os << "\n";
    for (const Block &b : d.blocks) {
        // A block is either a table row or a paragraph: once row is set, the paragraph member is
        // not looked at. The helpers below make the same choice.
        if (!b.row) {
            para(b.paragraph);
            continue;
        }
        *os << " row left " << b.row->leftTwips << "\n";
        for (const Cell &c : b.row->cells) {
            *os << "  cell " << c.rightTwips << "\n";
            for (const Paragraph &p : c.paragraphs)
                para(p);
        }
    }
}
} // namespace platform::rtf

namespace {

// The runs of the document's paragraphs, in order (cells included).
QList<rtf::Run> allRuns(const Document &d)
{
    // Paragraph and cell borders are lost here: the runs of neighbouring paragraphs simply follow
    // each other, rows cell by cell from the left. A test that cares about the borders has to look
    // at the blocks themselves.
    QList<rtf::Run> out;
    for (const Block &b : d.blocks) {
        if (!b.row) {
            out += b.paragraph.runs;
            continue;
        }
        for (const Cell &c : b.row->cells)
            for (const Paragraph &p : c.paragraphs)
                out += p.runs;
    }
    return out;
}

// The body as it reads back: runs without a font or size get the defaults
// the writer fills in, and an empty paragraph the format of the one before.
Document withDefaults(Document d)
{
    // An empty font name and a size of 0 stand for "not given". They become 宋体 and 24 half-points,
    // that is 12 points. The colour is left alone, because an invalid one reads back as invalid.
    // Picture runs are filled in the same way as text runs.
    const auto fill = [](Paragraph &p) {
        for (rtf::Run &r : p.runs) {
            if (r.format.font.isEmpty())
                r.format.font = QStringLiteral("宋体");
            if (!r.format.sizeHalfPoints)
                r.format.sizeHalfPoints = 24;
        }
    };
    // Points into d.blocks, which holds because the loop changes the blocks in place and never
    // adds or removes one. A row sets it back to null, so an empty paragraph after a table, or at
    // the very start, keeps its own format.
    const ParaFormat *before = nullptr;
    for (Block &b : d.blocks) {
        if (b.row) {
            for (Cell &c : b.row->cells)
                for (Paragraph &p : c.paragraphs)
                    fill(p);
            before = nullptr;
            continue;
        }
        fill(b.paragraph);
        // The copy comes before the pointer moves on, so several empty paragraphs in a row all end
        // up with the format of the last paragraph that had runs.
        if (b.paragraph.runs.isEmpty() && before)
            b.paragraph.format = *before;
        // Written as a whole body, the last paragraph gets its closing mark too, so an open one
        // never reads back as open. Only a fragment keeps it open.
        b.paragraph.terminated = true;
        before = &b.paragraph.format;
    }
    return d;
}

// Splits at the line ends and drops the empty strings at the end, so "a\r\nb\r\n" gives two lines
// and not three. Empty lines in the middle stay and still count in the indexes.
QStringList lines(const QString &rtf)
{
    QStringList l = rtf.split(QStringLiteral("\r\n"));
    while (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// The header the old box writes for a Chinese body.
const char *kHeader =
    R"({\rtf1\ansi\ansicpg936\deff0\deflang1033\deflangfe2052{\fonttbl{\f0\fnil\fcharset134 \'cb\'ce\'cc\'e5;}{\f1\fswiss\fcharset0 Arial;}})"
    "\r\n"
    R"({\colortbl ;\red255\green0\blue0;\red0\green128\blue255;})"
    "\r\n";

// The header leaves the outermost group open, so the text passed in has to bring the last closing
// brace. It can use font 0 (宋体, GBK), font 1 (Arial, ANSI), colour 1 (red) and colour 2 (blue).
// Colour 0 is the empty entry before the first semicolon, meaning automatic.
QString body(const char *rest) { return QString::fromLatin1(kHeader) + QString::fromLatin1(rest); }

} // namespace

TEST(RtfReader, TablesAndGbkTextOfTheOldBox)
{
    // The blank after \fs24 or \cf1 only ends the control word, and line ends in the RTF are no
    // text. So the runs come out as "中文abc" and "red Arial", without stray blanks.
    const Document d = read(body("\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs24 \\'d6\\'d0\\'ce\\'c4abc\r\n"
                                 "\\par \\f1\\cf1 red Arial\r\n"
                                 "\\par }\r\n"));
    ASSERT_EQ(d.blocks.size(), 2);
    const QList<rtf::Run> runs = allRuns(d);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].text, u("中文abc"));
    EXPECT_EQ(runs[0].format.font, u("宋体"));
    EXPECT_EQ(runs[0].format.sizeHalfPoints, 24);
    EXPECT_FALSE(runs[0].format.color.isValid());
    EXPECT_EQ(runs[1].text, u("red Arial"));
    EXPECT_EQ(runs[1].format.font, u("Arial"));
    EXPECT_EQ(runs[1].format.color, QColor(255, 0, 0));
    // The last paragraph mark closes the second paragraph and opens none.
    EXPECT_TRUE(d.blocks[1].paragraph.terminated);
}

TEST(RtfReader, CharacterFormattingWordsTable)
{
    struct Case {
        const char *words;
        bool bold, italic, underline, strike, protect;
        int offset, size;
        int color; // 0 auto, 1 red, 2 blue-ish
    };
    const Case cases[] = {
        {"\\b", true, false, false, false, false, 0, 0, 0},
        {"\\b\\b0", false, false, false, false, false, 0, 0, 0},
        {"\\i\\ul", false, true, true, false, false, 0, 0, 0},
        {"\\ul\\ulnone", false, false, false, false, false, 0, 0, 0},
        {"\\uldb", false, false, true, false, false, 0, 0, 0},
        {"\\ul\\ul0", false, false, false, false, false, 0, 0, 0},
        {"\\strike", false, false, false, true, false, 0, 0, 0},
        {"\\strike\\strike0", false, false, false, false, false, 0, 0, 0},
        {"\\up6", false, false, false, false, false, 6, 0, 0},
        {"\\dn6", false, false, false, false, false, -6, 0, 0},
        {"\\super", false, false, false, false, false, 6, 0, 0},
        {"\\up6\\nosupersub", false, false, false, false, false, 0, 0, 0},
        {"\\protect", false, false, false, false, true, 0, 0, 0},
        {"\\fs32\\cf2", false, false, false, false, false, 0, 32, 2},
        {"\\cf1\\cf0", false, false, false, false, false, 0, 0, 0},
        {"\\b\\i\\ul\\strike\\fs40\\cf1\\plain", false, false, false, false, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const Document d = read(body("\\viewkind4\\uc1\\pard\\f0") + QString::fromLatin1(c.words)
                                + QStringLiteral(" x\r\n\\par }"));
        const QList<rtf::Run> runs = allRuns(d);
        // An ASSERT leaves the whole test, so the cases after a failing one are not tried, but
        // runs[0] is never touched when it is missing. The EXPECT lines below let the loop go on.
        ASSERT_EQ(runs.size(), 1) << c.words;
        const CharFormat &f = runs[0].format;
        EXPECT_EQ(f.bold, c.bold) << c.words;
        EXPECT_EQ(f.italic, c.italic) << c.words;
        EXPECT_EQ(f.underline, c.underline) << c.words;
        EXPECT_EQ(f.strike, c.strike) << c.words;
        EXPECT_EQ(f.protect, c.protect) << c.words;
        EXPECT_EQ(f.offsetHalfPoints, c.offset) << c.words;
        EXPECT_EQ(f.sizeHalfPoints, c.size) << c.words;
        const QColor expected = c.color == 1 ? QColor(255, 0, 0) : c.color == 2 ? QColor(0, 128, 255) : QColor();
        EXPECT_EQ(f.color, expected) << c.words;
    }
}

TEST(RtfReader, ParagraphFormatLastsUntilPard)
{
    const Document d = read(body("\\viewkind4\\uc1\\pard\\qc\\li420\\ri210\\fi-420\\f0 one\r\n"
                                 "\\par two\r\n"
                                 "\\par\\pard\\qr three\r\n"
                                 "\\par\\pard\\qj four\r\n"
                                 "\\par }"));
    ASSERT_EQ(d.blocks.size(), 4);
    const ParaFormat &one = d.blocks[0].paragraph.format;
    EXPECT_EQ(one.align, Align::Center);
    EXPECT_EQ(one.leftTwips, 420);
    EXPECT_EQ(one.rightTwips, 210);
    EXPECT_EQ(one.firstLineTwips, -420);
    EXPECT_EQ(d.blocks[1].paragraph.format, one);
    // \pard clears the indents along with the alignment, so nothing of 420, 210 and -420 is left
    // in the third paragraph. The outer parentheses are needed because the preprocessor would take
    // the commas between the braces as separators of macro arguments.
    EXPECT_EQ(d.blocks[2].paragraph.format, (ParaFormat{Align::Right, 0, 0, 0}));
    EXPECT_EQ(d.blocks[3].paragraph.format.align, Align::Justify);
}

TEST(RtfReader, TableRowsWithCellEdges)
{
    // The \par between c and c2 stands inside a cell, so it has to start a second paragraph of
    // that cell and not a new block. That leaves four blocks: a paragraph, two rows and a
    // paragraph.
    const Document d = read(body(
        "\\viewkind4\\uc1\\pard\\f0 before\r\n"
        "\\par\\trowd\\trgaph108\\trleft-108\\cellx1800\\cellx3600\\pard\\intbl \\'d6\\'d0\\cell b\\cell\\row\r\n"
        "\\trowd\\trgaph108\\trleft-108\\cellx1800\\cellx3600\\pard\\intbl c\\par c2\\cell\\cell\\row\r\n"
        "\\pard after\r\n"
        "\\par }"));
    ASSERT_EQ(d.blocks.size(), 4);
    EXPECT_EQ(d.blocks[0].paragraph.text(), u("before"));
    ASSERT_TRUE(d.blocks[1].row);
    const Row &r1 = *d.blocks[1].row;
    EXPECT_EQ(r1.leftTwips, -108);
    ASSERT_EQ(r1.cells.size(), 2);
    EXPECT_EQ(r1.cells[0].rightTwips, 1800);
    EXPECT_EQ(r1.cells[1].rightTwips, 3600);
    EXPECT_EQ(r1.cells[0].paragraphs[0].text(), u("中"));
    EXPECT_EQ(r1.cells[1].paragraphs[0].text(), u("b"));
    const Row &r2 = *d.blocks[2].row;
    ASSERT_EQ(r2.cells[0].paragraphs.size(), 2);
    EXPECT_EQ(r2.cells[0].paragraphs[1].text(), u("c2"));
    // A cell closed without any text still has one paragraph, an empty one, so paragraphs[0] can
    // be read for it.
    EXPECT_EQ(r2.cells[1].paragraphs[0].text(), QString());
    EXPECT_EQ(d.blocks[3].paragraph.text(), u("after"));
}

TEST(RtfReader, WordStyleRowDefinitionAfterTheCells)
{
    // Word repeats the row definition before \row; the cells stay one row.
    const Document d = read(QStringLiteral(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\pard\\intbl A\\cell B\\cell"
        "\\pard\\intbl{\\trowd\\cellx1000\\cellx2500\\row}\\pard after\\par}"));
    ASSERT_EQ(d.blocks.size(), 2);
    ASSERT_TRUE(d.blocks[0].row);
    ASSERT_EQ(d.blocks[0].row->cells.size(), 2);
    // Both cells were closed before any \cellx was seen. The edges are matched to them by position
    // afterwards, so the second one, 2500, belongs to B, even though the definition sits in a
    // group of its own.
    EXPECT_EQ(d.blocks[0].row->cells[1].rightTwips, 2500);
    EXPECT_EQ(d.blocks[0].row->cells[1].paragraphs[0].text(), u("B"));
}

TEST(RtfReader, UnicodeEscapesSkipTheirFallback)
{
    struct Case { const char *rtf; const char *text; };
    const Case cases[] = {
        {"{\\rtf1\\uc1\\u8364?x}", "€x"},
        {"{\\rtf1\\uc2\\u20013\\'d6\\'d0y}", "中y"},          // the two fallback bytes go
        {"{\\rtf1\\uc1\\u-3913?}", "\xef\x82\xb7"},          // negative: U+F0B7
        {"{\\rtf1\\uc0\\u20013 z}", "中z"},
        {"{\\rtf1\\uc1\\u8364\\'80 a}", "€ a"},
        {"{\\rtf1\\uc1{\\u8364}?}", "€?"},                    // the group ends the skipping
        {"{\\rtf1\\uc1\\u55357?\\u56832?}", "\xf0\x9f\x98\x80"},
    };
    // plainText() ends a paragraph with a newline even where the RTF has no \par, hence the one
    // added to each expected text.
    for (const Case &c : cases)
        EXPECT_EQ(read(QString::fromLatin1(c.rtf)).plainText(), u(c.text) + u'\n') << c.rtf;
}

TEST(RtfReader, DestinationsThatAreNotText)
{
    struct Case { const char *rtf; const char *text; };
    // Some groups announce themselves with \* and are dropped whole, nested groups included, when
    // their word is not known. Others, such as \header or \info, have no star, so the reader has
    // to know them by name. Of a field only the result is text, and \v is a character format that
    // hides what follows it in its group.
    const Case cases[] = {
        {"{\\rtf1{\\*\\generator Riched20 10.0;}a}", "a"},
        {"{\\rtf1{\\stylesheet{\\s0 Normal;}}b}", "b"},
        {"{\\rtf1{\\info{\\title T}{\\author A}}c}", "c"},
        {"{\\rtf1{\\*\\unknownword hidden {nested}}d}", "d"},
        {"{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt shown}}}", "shown"},
        {"{\\rtf1{\\header page head}e}", "e"},
        {"{\\rtf1 f{\\v hidden}g}", "fg"},
        {"{\\rtf1{\\*\\shppict{\\pict\\wmetafile8 0102}}{\\nonshppict{\\pict\\wmetafile8 0304}}h}", "h"},
        {"{\\rtf1 i\\tab j\\emdash k\\~l}", "i\tj\xe2\x80\x94k\xc2\xa0l"},
        {"{\\rtf1 \\{\\}\\\\}", "{}\\"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(read(QString::fromLatin1(c.rtf)).plainText(), u(c.text) + u'\n') << c.rtf;
}

TEST(RtfReader, HexBytesFollowTheFontsCharacterSet)
{
    // Only the font table is closed here, so the loop appends the brace that ends the document.
    // The %1 takes the code page word, or nothing at all.
    const QString fonts = QStringLiteral(
        "{\\rtf1\\ansi%1{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}{\\f1\\fswiss\\fcharset0 Arial;}{\\f2 Plain;}}");
    struct Case { const char *cpg; const char *text; const char *expected; };
    // The letter t (0x74) lies in the range of GBK trail bytes, yet after \'e9 in the ANSI font it
    // has to stay a letter. In the GBK font of the last case the plain @ (0x40) does complete the
    // pair 81 40.
    const Case cases[] = {
        {"\\ansicpg936", "\\f0 \\'d6\\'d0", "中"},
        {"\\ansicpg936", "\\f1 caf\\'e9", "café"},     // ANSI font: one byte, Latin
        {"\\ansicpg936", "\\f1 \\'d6\\'d0", "中"},     // ...but whole GBK pairs stay GBK
        {"\\ansicpg936", "\\f1 \\'e9t\\'e9", "été"},
        {"\\ansicpg936", "\\f2 \\'d6\\'d0", "中"},     // no character set: the document's page
        {"\\ansicpg1252", "\\f2 caf\\'e9", "café"},
        {"", "\\f2 \\'b0\\'a1", "啊"},                 // no code page named: GBK
        {"\\ansicpg936", "\\f0 \\'81@", "丂"},          // trail byte written as itself
    };
    for (const Case &c : cases) {
        const QString rtf = fonts.arg(QString::fromLatin1(c.cpg)) + QString::fromLatin1(c.text) + u'}';
        EXPECT_EQ(read(rtf).plainText(), u(c.expected) + u'\n') << c.text;
    }
    // Raw bytes of a file read as escapes would be.
    EXPECT_EQ(read(QByteArray("{\\rtf1\\ansi\\ansicpg936 \xd6\xd0\xce\xc4}")).plainText(), u("中文\n"));
    // A GBK font name.
    const Document named = read(QStringLiteral(
        "{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset134 \\'ba\\'da\\'cc\\'e5;}}\\f0 x}"));
    EXPECT_EQ(allRuns(named).first().format.font, u("黑体"));
}

TEST(RtfReader, PicturesPngAndJpegShownOthersSkipped)
{
    const QByteArray png = pngBytes(4, 3, Qt::red);
    const QString hex = QString::fromLatin1(png.toHex());
    // The hex digits are broken by a line end after the first five bytes, which must not disturb
    // the picture data. The \bin3 picture holds three raw bytes, 01 and two braces; read as RTF,
    // those braces would open and close a group.
    const Document d = read(QStringLiteral("{\\rtf1 a{\\pict\\pngblip\\picw4\\pich3\\picwgoal600\\pichgoal450 ")
                            + hex.left(10) + QStringLiteral("\r\n") + hex.mid(10)
                            + QStringLiteral("}b{\\pict\\wmetafile8\\picw10\\pich10 0102}c"
                                             "{\\pict\\jpegblip\\picscalex50\\picscaley200\\picwgoal1000\\pichgoal100\\bin3 \x01{}}d}"));
    const QList<rtf::Run> runs = allRuns(d);
    ASSERT_EQ(runs.size(), 5);
    EXPECT_EQ(runs[0].text, u("a"));
    ASSERT_TRUE(runs[1].picture);
    EXPECT_EQ(runs[1].picture->data, png);
    EXPECT_EQ(runs[1].picture->format, QByteArray("png"));
    EXPECT_EQ(runs[1].picture->widthTwips, 600);
    EXPECT_EQ(runs[1].picture->heightTwips, 450);
    // The skipped metafile leaves no run behind, so the text on both sides of it joins into one.
    // That is why there are five runs and not six or seven.
    EXPECT_EQ(runs[2].text, u("bc")); // the metafile is left out
    ASSERT_TRUE(runs[3].picture);     // binary data taken as it is, braces included
    EXPECT_EQ(runs[3].picture->data, QByteArray("\x01{}", 3));
    // The goal size is scaled by the percentages: 1000 twips at 50 percent are 500, and 100 twips
    // at 200 percent are 200.
    EXPECT_EQ(runs[3].picture->widthTwips, 500);
    EXPECT_EQ(runs[3].picture->heightTwips, 200);
    EXPECT_EQ(runs[4].text, u("d"));
}

TEST(RtfReader, BrokenInputKeepsWhatCouldBeRead)
{
    struct Case { const char *name; QByteArray rtf; const char *text; };
    // What cannot be read is dropped and the reading goes on. For \'4z the digit goes and the z
    // stays; a lead byte without its trail byte vanishes, but the \par after it still counts. Text
    // after surplus closing braces is kept. In "cell without row" the b never gets its \cell, yet
    // it comes out as a cell, since each cell's text ends with a tab.
    const Case cases[] = {
        {"truncated in a word", "{\\rtf1\\ansi\\ansicpg936 abc\\par de\\b", "abc\nde\n"},
        {"truncated in an escape", "{\\rtf1 abc\\'d", "abc\n"},
        {"truncated after a backslash", "{\\rtf1 abc\\", "abc\n"},
        {"more closing braces", "{\\rtf1 a}}}b}", "ab\n"},
        {"never closed", "{\\rtf1 a{\\b b{\\i c", "abc\n"},
        {"one-digit escape", "{\\rtf1 a\\'4zb}", "azb\n"},
        {"escape without digits", "{\\rtf1 a\\'zz}", "azz\n"},
        {"lead byte at the end", "{\\rtf1\\ansicpg936 \\'d6\\'d0\\'d6}", "中\n"},
        {"lead byte before a paragraph mark", "{\\rtf1\\ansicpg936 x\\'d6\\par y}", "x\ny\n"},
        {"undefined pair", "{\\rtf1\\ansicpg936 \\'ff\\'ffok}", "ok\n"},
        {"huge numbers", "{\\rtf1\\fs999999999999999\\li-99999999999 \\cf77777777777 x}", "x\n"},
        {"huge binary count", "{\\rtf1 a{\\pict\\pngblip\\bin99999999999 xyz}}", "a\n"},
        {"cell without row", "{\\rtf1\\intbl a\\cell b", "a\tb\t\n"},
        {"row without cells", "{\\rtf1\\trowd\\cellx100\\row x}", "x\n"},
        {"control word of 40 letters", "{\\rtf1\\abcdefghijabcdefghijabcdefghijabcdefghij x}", "x\n"},
        {"lone star", "{\\rtf1 a\\*b}", "ab\n"},
        {"nul characters", QByteArray("{\\rtf1 a\0b}", 11), "a\0b\n"},
    };
    for (const Case &c : cases) {
        // With -1 the length is measured up to the first NUL, which would cut "a\0b\n" down to
        // "a", so that case passes its 4 bytes. Comparing with a string_view compares the letters
        // of the name and not the pointers.
        const QString expected = QString::fromUtf8(c.text, c.name == std::string_view("nul characters") ? 4 : -1);
        EXPECT_EQ(read(c.rtf).plainText(), expected) << c.name;
    }
}

TEST(RtfReader, DeepNestingNeitherRecursesNorLosesText)
{
    // Deep enough that a reader calling itself once per group would be likely to run out of stack.
    // The \b stands in the innermost group, so its closing brace must bring back the plain format
    // for " shallow".
    const int depth = 100000;
    QString rtf = QStringLiteral("{\\rtf1 ");
    rtf += QString(depth, u'{') + QStringLiteral("\\b deep") + QString(depth, u'}') + QStringLiteral(" shallow}");
    const Document d = read(rtf);
    const QList<rtf::Run> runs = allRuns(d);
    ASSERT_EQ(d.plainText(), u("deep shallow\n"));
    EXPECT_TRUE(runs.first().format.bold);
    EXPECT_FALSE(runs.last().format.bold);
    // Unbalanced the other way: nothing but opening braces.
    EXPECT_EQ(read(QStringLiteral("{\\rtf1 x") + QString(depth, u'{') + u'y').plainText(), u("xy\n"));
}

TEST(RtfWriter, LineLayoutOfTheOldBox)
{
    Document d;
    Paragraph p1;
    p1.format.align = Align::Center;
    p1.runs = {rtf::Run{u("中文"), CharFormat{}, {}}, rtf::Run{u("red"), CharFormat{u("Arial"), 32, QColor(255, 0, 0)}, {}}};
    Paragraph p2;
    Row row;
    row.cells = {Cell{1800, {Paragraph{{}, {rtf::Run{u("甲"), {}, {}}}}}}, Cell{3600, {Paragraph{}}}};
    Paragraph p3;
    p3.runs = {rtf::Run{u("end"), {}, {}}};
    d.blocks = {Block{p1, {}}, Block{p2, {}}, Block{{}, row}, Block{p3, {}}};

    const QStringList l = lines(write(d));
    ASSERT_EQ(l.size(), 7);
    EXPECT_TRUE(l[0].startsWith(u"{\\rtf1\\ansi\\ansicpg936"));
    EXPECT_TRUE(l[0].contains(u"{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fnil\\fcharset134 Arial;}}"));
    EXPECT_EQ(l[1], u"{\\colortbl ;\\red255\\green0\\blue0;}");
    EXPECT_EQ(l[2], u"\\viewkind4\\uc0\\pard\\qc\\f0\\fs24\\'d6\\'d0\\'ce\\'c4\\f1\\fs32\\cf1 red");
    // The empty second paragraph gets a bare \par with no \pard before it, although its own
    // alignment is not centred. It therefore reads back with the format of the paragraph before,
    // which withDefaults() imitates.
    EXPECT_EQ(l[3], u"\\par");
    // Character formats run on across paragraphs, so after the red run the row has to set font,
    // size and \cf0 again. The text "end" needs none of that, because nothing has changed since
    // the cell.
    EXPECT_EQ(l[4], u"\\par\\trowd\\trgaph108\\trleft0\\cellx1800\\cellx3600\\pard\\intbl\\f0\\fs24\\cf0\\'bc\\'d7\\cell\\cell\\row");
    EXPECT_EQ(l[5], u"\\pard end");
    EXPECT_EQ(l[6], u"\\par }");
}

TEST(RtfWriter, TextThatTheLineConversionWouldMisread)
{
    struct Case { const char *text; const char *written; };
    const Case cases[] = {
        {"a\\b{c}", " a\\u92 b\\u123 c\\u125"},
        {"中'x", "\\'d6\\'d0\\uc0 'x"},          // an apostrophe after an escape pair
        {"it's", " it's"},
        {"€5", "\\u8364 5"},                   // outside GBK: \uN and its blank
        {"\xef\xbc\x82", "\\u-254"},           // U+FF02, which the conversion reads as '"'
        {"a\tb", " a\\tab b"},
        {"丂", "\\u19970"},                    // GBK, but outside the table the conversion holds
        {"cellx", " cellx"},                   // only a row's text needs it split
    };
    for (const Case &c : cases) {
        Document d;
        Paragraph p;
        p.runs = {rtf::Run{u(c.text), {}, {}}};
        d.blocks = {Block{p, {}}};
        const QStringList l = lines(write(d));
        ASSERT_GE(l.size(), 2);
        EXPECT_EQ(l[1], u("\\viewkind4\\uc0\\pard\\f0\\fs24") + u(c.written)) << c.text;
        EXPECT_EQ(read(write(d)).plainText(), u(c.text) + u'\n') << c.text;
    }
}

TEST(RtfWriter, PicturesStayOnTheirLine)
{
    Document d;
    Paragraph p;
    rtf::Run pic;
    pic.picture = Picture{pngBytes(2, 2, Qt::blue), "png", 300, 300};
    p.runs = {rtf::Run{u("a"), {}, {}}, pic, rtf::Run{u("b c"), {}, {}}};
    d.blocks = {Block{p, {}}};
    const QString rtf = write(d);
    const QStringList l = lines(rtf);
    ASSERT_EQ(l.size(), 3);
    // The {} ends \pichgoal300; without it the first digits of the picture data, 8950, would be
    // read as part of the number. The \picw20 goes with the 300 twips, at 15 twips each, and not
    // with the 2 by 2 pixels of the image.
    EXPECT_TRUE(l[1].startsWith(u"\\viewkind4\\uc0\\pard\\f0\\fs24 a\\uc0{\\pict\\pngblip\\picw20\\pich20\\picwgoal300\\pichgoal300{}89504e47"));
    EXPECT_TRUE(l[1].endsWith(u"}\\uc0 b c"));
    EXPECT_EQ(read(rtf), withDefaults(d));
}

TEST(RtfWriter, ReadingWhatWasWrittenGivesTheSameBody)
{
    Document d;
    Paragraph a;
    a.format = ParaFormat{Align::Right, 420, 210, -420};
    a.runs = {rtf::Run{u("粗体"), CharFormat{u("宋体"), 24, {}, true}, {}},
              rtf::Run{u(" italic "), CharFormat{u("Times New Roman"), 21, QColor(0, 128, 255), false, true, true, true, true, 6}, {}},
              rtf::Run{u("下标"), CharFormat{u("黑体"), 18, QColor(1, 2, 3), false, false, false, false, false, -6}, {}}};
    Paragraph empty;
    Paragraph justified;
    justified.format.align = Align::Justify;
    // The literal is split after \xa8 because a hex escape takes every hex digit that follows, and
    // the b of "break" is one. The bytes are U+2028, a line break within the paragraph, which must
    // survive together with the tab.
    justified.runs = {rtf::Run{u("line\xe2\x80\xa8" "break\t€"), {}, {}}};
    Row row;
    row.leftTwips = -108;
    row.cells = {Cell{2000, {Paragraph{{Align::Center}, {rtf::Run{u("居中"), {}, {}}}}}},
                 Cell{4000, {Paragraph{{}, {rtf::Run{u("x"), CharFormat{{}, 0, QColor(255, 0, 0)}, {}}}},
                             Paragraph{{Align::Right, 100}, {rtf::Run{u("y"), {}, {}}}}}}};
    Paragraph last;
    last.runs = {rtf::Run{u("末"), {}, {}}};
    // The same row stands here twice in succession, so the reader has to keep adjacent rows apart
    // as two blocks. The empty paragraph after the right-aligned one comes back with that one's
    // alignment and indents.
    d.blocks = {Block{a, {}}, Block{empty, {}}, Block{justified, {}}, Block{{}, row}, Block{{}, row}, Block{last, {}}};

    const Document back = read(write(d));
    EXPECT_EQ(back.plainText(), d.plainText());
    EXPECT_EQ(back, withDefaults(d));
    // And writing it again gives the same text.
    EXPECT_EQ(write(back), write(d));
}

TEST(RtfWriter, FragmentsKeepAnOpenLastParagraph)
{
    Document d;
    Paragraph p;
    p.runs = {rtf::Run{u("abc"), {}, {}}};
    p.terminated = false;
    d.blocks = {Block{p, {}}};
    WriteOptions fragment;
    fragment.fragment = true;
    EXPECT_FALSE(read(write(d, fragment)).blocks.first().paragraph.terminated);
    EXPECT_TRUE(read(write(d)).blocks.first().paragraph.terminated);
    // An empty body is still a body.
    EXPECT_EQ(lines(write(Document())).last(), u"\\par }");
}

TEST(RtfCodePage, UnknownPagesShareTheAnsiTable)
{
    // A body may name any number; only known pages get a table of their own.
    const CodePage &ansi = CodePage::get(1252);
    // The addresses are compared, so an unknown number must yield the very same object as 1252 and
    // not an equal copy. That covers zero, negative numbers and the largest int.
    for (int number : {0, -5, 12345, 65001, 2147483647})
        EXPECT_EQ(&CodePage::get(number), &ansi) << number;
    EXPECT_EQ(CodePage::get(936).number(), 936);
    EXPECT_TRUE(CodePage::get(936).isDoubleByte());
    EXPECT_EQ(CodePage::get(936).encode(u'中'), 0xD6D0);
    EXPECT_EQ(read(QStringLiteral("{\\rtf1\\ansicpg99999 caf\\'e9}")).plainText(), u("café\n"));
}

TEST(RtfWriter, CellEdgeWordInTheTextOfARow)
{
    // The conversion reads any piece of a row holding "cellx" as a cell edge.
    Document d;
    Row row;
    row.cells = {Cell{1800, {Paragraph{{}, {rtf::Run{u("8cellx99999"), {}, {}}}}}}};
    d.blocks = {Block{{}, row}};
    const QString written = write(d);
    EXPECT_TRUE(written.contains(u"8cell\\uc0 x99999\\cell\\row")) << written.toStdString();
    EXPECT_EQ(read(written).plainText(), u("8cellx99999\t\n"));
}

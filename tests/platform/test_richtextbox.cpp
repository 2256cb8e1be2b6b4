// The rich-text box: RTF in and out (and through the RTF-to-HTML conversion),
// the selection's character and paragraph format, find and replace, locking
// and printing.
#include "platform/richtextbox.h"
#include "platform/rtfreader.h"
#include "richtext/rtf2html.h"

#include "body_test_util.h"
#include <QBuffer>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace bodytest;

using platform::RichTextBox;
namespace rtf = platform::rtf;

namespace {

// Font 0 is named in code page 936 bytes and read back as 宋体 by the tests below. The outer brace
// stays open here; oldBox closes it after the body.
const QString kHeader = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 "
    "\\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss\\fcharset0 Arial;}}");
// The lone semicolon is entry 0, the default colour, so \cf1 is the red and \cf2 the blue
// 0,128,255, which the conversion writes as #0080FF.
const QString kColours = QStringLiteral("{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}");

// A body as the old box wrote it.
QString oldBox(const QStringList &body)
{
    // The empty string at the end makes join put a line break after the closing brace as well.
    return (QStringList{kHeader, kColours} + body + QStringList{QStringLiteral("\\par }"), QString()})
        .join(QStringLiteral("\r\n"));
}

// Converts RTF to HTML. A fault fails the calling test with its line and the whole RTF, but the
// test goes on with whatever was converted.
QString html(const QString &rtfText)
{
    richtext::RtfFault fault;
    const QString h = richtext::ConvertRtfToHtml(rtfText, &fault);
    EXPECT_FALSE(fault) << fault.number << " " << fault.description.toStdString() << " at line " << fault.line
                        << "\n" << rtfText.toStdString();
    return h;
}

// Selects [start, start + length).
void select(RichTextBox &box, int start, int length)
{
    // The start goes first, since the length counts from it.
    box.setSelStart(start);
    box.setSelLength(length);
}

// A body with everything the conversion shows: Chinese text, fonts, colours,
// bold, italic, underline, strike-through, sizes, centred and right-aligned
// paragraphs, an empty paragraph and a table.
const QStringList kRichBody = {
    QStringLiteral("\\viewkind4\\uc1\\pard\\qc\\lang2052\\b\\f0\\fs32 \\'b9\\'ab\\'cb\\'be\\'cd\\'a8\\'d6\\'aa\\b0\\fs24"),
    QStringLiteral("\\par\\pard\\cf1 red \\cf0\\i italic\\i0  \\ul under\\ulnone  \\strike gone\\strike0  \\f1 Arial <&>"),
    QStringLiteral("\\par"),
    QStringLiteral("\\par\\pard\\qr\\f0 \\'d3\\'d2\\'b6\\'d4\\'c6\\'eb"),
    QStringLiteral("\\par\\trowd\\trgaph108\\trleft-108\\cellx1800\\cellx3600\\pard\\intbl\\'bc\\'d7\\cell\\cf2 b\\cf0\\cell\\row"),
    QStringLiteral("\\trowd\\trgaph108\\trleft-108\\cellx1800\\cellx3600\\pard\\intbl c\\cell\\'d2\\'d2\\cell\\row"),
    QStringLiteral("\\pard end"),
};

} // namespace

// The RTF the box writes may differ from what it read; what has to stay equal is the HTML both
// convert to. The parts looked for below guard against two conversions that agree only because
// both lost something. A size of \fs32 is 16 points, so 16 * 96 / 72 = 21.33 pixels.
TEST(RichTextBox, OldBodiesConvertTheSameAfterTheBoxRewritesThem)
{
    RichTextBox box;
    const QString original = oldBox(kRichBody);
    box.setTextRTF(original);
    const QString rewritten = box.TextRTF();
    const QString before = html(original);
    const QString after = html(rewritten);
    EXPECT_EQ(after, before) << rewritten.toStdString();
    // What the conversion shows of it.
    for (const char *part : {"公司通知", "font-family:宋体;font-size:21.3333333333333;", "font-weight:bold;",
                             "<p align=\"center\"", "color:#FF0000;\">red ", "font-style:italic;",
                             "text-decoration: underline;", "text-decoration: line-through;",
                             "font-family:Arial;", "&lt;&&gt;", "<p align=\"right\"", "右对齐", "width:257px;",
                             "color:#0080FF;\">b<", "甲", "乙", "end"})
        EXPECT_TRUE(after.contains(u(part))) << part;
    // Writing again what the box read from its own RTF changes nothing.
    RichTextBox again;
    again.setTextRTF(rewritten);
    // The box's own output is a fixed point: reading and writing it once more gives the same text,
    // so repeated saves do not drift.
    EXPECT_EQ(again.TextRTF(), rewritten);
}

TEST(RichTextBox, LayoutOfWhatItWrites)
{
    RichTextBox box;
    box.setTextRTF(oldBox(kRichBody));
    const QStringList lines = box.TextRTF().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Header, colours, the seven entries of kRichBody and the closing \par make ten lines; the
    // empty part after the last line break is skipped.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_TRUE(lines[0].startsWith(u"{\\rtf1\\ansi\\ansicpg936") && lines[0].contains(u"{\\fonttbl{\\f0\\"));
    EXPECT_TRUE(lines[1].startsWith(u"{\\colortbl ;"));
    EXPECT_TRUE(lines[2].startsWith(u"\\viewkind4"));
    for (int i : {3, 4, 5})
        EXPECT_TRUE(lines[i].startsWith(u"\\par")) << i;
    for (int i : {6, 7})
        EXPECT_TRUE(lines[i].contains(u"\\trowd") && lines[i].endsWith(u"\\row")) << i;
    EXPECT_TRUE(lines[8].startsWith(u"\\pard"));
    EXPECT_EQ(lines[9], u"\\par }");
    // The two rows are one table in the box.
    int tables = 0;
    // A QTextDocument holds its tables as child frames of the root frame, so they are counted
    // there. Rows with the same cell edges have to join into one table, not one each.
    for (QTextFrame *f : box.document()->rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f)) {
            ++tables;
            EXPECT_EQ(t->rows(), 2);
        }
    EXPECT_EQ(tables, 1);
}

TEST(RichTextBox, TablesAtTheEdgesAndOfDifferentWidthsAddNoParagraphs)
{
    // The rows have two and three cells, so they cannot be one table. With no paragraph in the RTF
    // before, between or after them, the box has to write exactly two blocks, although
    // QTextDocument itself keeps text blocks around its tables.
    const QString row2 = QStringLiteral("\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row");
    const QString row3 = QStringLiteral("\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl c\\cell d\\cell e\\cell\\row");
    const QString rtfText = QStringLiteral("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}")
        + row2 + row3 + u'}';
    RichTextBox box;
    box.setTextRTF(rtfText);
    const rtf::Document model = rtf::read(box.TextRTF());
    ASSERT_EQ(model.blocks.size(), 2);
    EXPECT_EQ(model.blocks[0].row->cells.size(), 2);
    EXPECT_EQ(model.blocks[1].row->cells.size(), 3);
    // The value is the cell's right edge as \cellx gave it, not the cell's width, which would be
    // 1000.
    EXPECT_EQ(model.blocks[1].row->cells[2].rightTwips, 3000);
    RichTextBox again;
    again.setTextRTF(box.TextRTF());
    EXPECT_EQ(again.TextRTF(), box.TextRTF());
    // The conversion takes the rows as two tables.
    const QString h = html(box.TextRTF());
    EXPECT_EQ(h.count(u"<table"), 2);
}

TEST(RichTextBox, IndentsAndOffsetsKeepTheirTwips)
{
    RichTextBox box;
    // The odd numbers show any rounding to pixels: 423 twips are 28.2 pixels at 96 dpi, and 28
    // whole pixels would come back as 420.
    box.setTextRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 SimSun;}}\\pard\\li423\\ri211\\fi-422\\f0 a\\up7 b\\dn5 c\\par}"));
    box.setSelStart(0);
    EXPECT_EQ(box.SelIndent(), 423);
    EXPECT_EQ(box.SelRightIndent(), 211);
    // The sign turns round: RTF gives a hanging first line as a negative \fi, the box as a
    // positive hanging indent.
    EXPECT_EQ(box.SelHangingIndent(), 422);
    const QString out = box.TextRTF();
    EXPECT_TRUE(out.contains(u"\\li423\\ri211\\fi-422")) << out.toStdString();
    EXPECT_TRUE(out.contains(u"\\up7 b\\dn5 c")) << out.toStdString();
    select(box, 1, 1);
    EXPECT_EQ(box.SelCharOffset(), 70);
}

TEST(RichTextBox, SelectionCharacterFormatMixedOrCommon)
{
    RichTextBox box;
    // Two characters for each format: ab plain at 0, cd bold at 2, ef red Arial at 4, gh raised at
    // 6 and ij protected at 8. The cases below pick a pair inside one format or across a border
    // between two.
    box.setTextRTF(oldBox({QStringLiteral("\\viewkind4\\uc1\\pard\\f0\\fs24 ab\\b cd\\b0\\cf1\\f1\\fs21 ef\\up6 gh\\protect ij")}));
    // An empty optional expects the selection to be mixed in that property. Selecting 3+2 takes d
    // and e, which differ in weight, font, size and colour but share the offset 0, so only that
    // offset and the protection have a value.
    struct Case {
        int start, length;
        std::optional<bool> bold;
        std::optional<QString> font;
        std::optional<double> size;
        std::optional<QColor> color;
        std::optional<int> offset;
        std::optional<bool> protect;
    };
    const QColor red(255, 0, 0), black(0, 0, 0);
    const Case cases[] = {
        {0, 2, false, u("宋体"), 12.0, black, 0, false},
        {2, 2, true, u("宋体"), 12.0, black, 0, false},
        {1, 2, std::nullopt, u("宋体"), 12.0, black, 0, false},
        {4, 2, false, u("Arial"), 10.5, red, 0, false},
        {3, 2, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, false},
        {6, 2, false, u("Arial"), 10.5, red, 60, false},
        {5, 2, false, u("Arial"), 10.5, red, std::nullopt, false},
        {8, 2, false, u("Arial"), 10.5, red, 60, true},
        {7, 2, false, u("Arial"), 10.5, red, 60, std::nullopt},
        {3, 0, true, u("宋体"), 12.0, black, 0, false},   // the insertion point: the character before it
    };
    for (const Case &c : cases) {
        select(box, c.start, c.length);
        EXPECT_EQ(box.SelBold(), c.bold) << c.start << "+" << c.length;
        EXPECT_EQ(box.SelFontName(), c.font) << c.start << "+" << c.length;
        EXPECT_EQ(box.SelFontSize(), c.size) << c.start << "+" << c.length;
        EXPECT_EQ(box.SelColor(), c.color) << c.start << "+" << c.length;
        EXPECT_EQ(box.SelCharOffset(), c.offset) << c.start << "+" << c.length;
        EXPECT_EQ(box.SelProtected(), c.protect) << c.start << "+" << c.length;
    }
}

TEST(RichTextBox, SettingTheSelectionFormatWritesItOut)
{
    RichTextBox box;
    box.setText(u("正文第一段\r\n第二段"));
    select(box, 0, 2);
    box.setSelBold(true);
    box.setSelItalic(true);
    box.setSelUnderline(true);
    box.setSelStrikeThru(true);
    box.setSelColor(QColor(0, 0, 255));
    box.setSelFontName(u("黑体"));
    box.setSelFontSize(16);
    box.setSelCharOffset(60);
    EXPECT_EQ(box.SelBold(), true);
    EXPECT_EQ(box.SelCharOffset(), 60);
    // A second offset replaces the first instead of adding to it, which would give 0.
    box.setSelCharOffset(-60);
    EXPECT_EQ(box.SelCharOffset(), -60);
    // Five characters take in the two bold ones and three plain ones, so the weight is mixed.
    select(box, 0, 5);
    EXPECT_EQ(box.SelBold(), std::nullopt);

    const rtf::Document model = rtf::read(box.TextRTF());
    ASSERT_EQ(model.blocks.size(), 2);
    const rtf::CharFormat &f = model.blocks[0].paragraph.runs[0].format;
    EXPECT_EQ(model.blocks[0].paragraph.runs[0].text, u("正文"));
    EXPECT_TRUE(f.bold && f.italic && f.underline && f.strike);
    EXPECT_EQ(f.color, QColor(0, 0, 255));
    EXPECT_EQ(f.font, u("黑体"));
    // The model counts in half-points: 16 points are 32, and an offset of -60 twips is -6.
    EXPECT_EQ(f.sizeHalfPoints, 32);
    EXPECT_EQ(f.offsetHalfPoints, -6);
    EXPECT_FALSE(model.blocks[0].paragraph.runs[1].format.bold);
    // The conversion sees the same.
    const QString h = html(box.TextRTF());
    // One span has to carry the whole format, with underline and strike-through together in a
    // single text-decoration.
    EXPECT_TRUE(h.contains(u("font-family:黑体;font-size:21.3333333333333;color:#0000FF;font-weight:bold;"
                             "font-style:italic;text-decoration: underline line-through;\">正文</span>")))
        << h.toStdString();
}

TEST(RichTextBox, ParagraphFormatOfTheParagraphsTouched)
{
    RichTextBox box;
    box.setText(u("一\r\n二\r\n三"));
    // A paragraph mark takes one position though the text spells it \r\n, so 一 is at 0, 二 at 2 and
    // 三 at 4. The paragraph settings reach the paragraphs touched, here the first two.
    select(box, 0, 3); // 一, the mark, 二
    box.setSelAlignment(RichTextBox::rtfCenter);
    box.setSelIndent(840);
    box.setSelRightIndent(420);
    box.setSelHangingIndent(-420);
    EXPECT_EQ(box.SelAlignment(), RichTextBox::rtfCenter);
    EXPECT_EQ(box.SelHangingIndent(), -420);
    // This runs from 二 to 三, one paragraph centred and one not, so alignment and indent have no
    // common value.
    select(box, 2, 3);
    EXPECT_EQ(box.SelAlignment(), std::nullopt);
    EXPECT_EQ(box.SelIndent(), std::nullopt);
    box.setSelStart(4);
    EXPECT_EQ(box.SelAlignment(), RichTextBox::rtfLeft);
    // With nothing selected, the paragraph holding the insertion point is set.
    box.setSelAlignment(RichTextBox::rtfRight);

    const rtf::Document model = rtf::read(box.TextRTF());
    ASSERT_EQ(model.blocks.size(), 3);
    // The hanging indent of -420 becomes a first line set in by 420, the last number here.
    EXPECT_EQ(model.blocks[0].paragraph.format, (rtf::ParaFormat{rtf::Align::Center, 840, 420, 420}));
    EXPECT_EQ(model.blocks[1].paragraph.format, model.blocks[0].paragraph.format);
    EXPECT_EQ(model.blocks[2].paragraph.format.align, rtf::Align::Right);
    const QString h = html(box.TextRTF());
    EXPECT_EQ(h.count(u"<p align=\"center\""), 2);
    EXPECT_EQ(h.count(u"<p align=\"right\""), 1);
}

TEST(RichTextBox, FindSelectsAndReplacesLikeThePlaceholderFilling)
{
    RichTextBox box;
    box.setText(u("{文件编号}\r\nWord word WORD sword"));
    struct Case { const char *text; int start, end, options, found; };
    // The placeholder is six characters and its paragraph mark one more. Within the second
    // paragraph Word starts at 0, word at 5, WORD at 10 and the word inside sword at 16.
    const int p2 = 7; // start of the second paragraph
    // Without options the case is ignored, and an end of -1 sets no limit. From p2 + 11 only sword
    // is left, so a whole-word search finds nothing. An end of p2 + 3 leaves just Wor in reach,
    // because a match has to lie wholly before the end.
    const Case cases[] = {
        {"word", 0, -1, 0, p2},
        {"word", 0, -1, RichTextBox::rtfMatchCase, p2 + 5},
        {"WORD", p2 + 1, -1, RichTextBox::rtfMatchCase, p2 + 10},
        {"word", p2 + 11, -1, RichTextBox::rtfWholeWord, -1},
        {"word", p2 + 11, -1, 0, p2 + 16},
        {"word", 0, p2 + 3, 0, -1},
        {"none", 0, -1, 0, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(box.Find(u(c.text), c.start, c.end, c.options), c.found) << c.text << " from " << c.start;

    box.setSelStart(0);
    // With this option Find gives the place but leaves the selection alone, so its length stays 0.
    EXPECT_EQ(box.Find(u("word"), 0, -1, RichTextBox::rtfNoHighlight), p2);
    EXPECT_EQ(box.SelLength(), 0);

    const int at = box.Find(u("{文件编号}"));
    ASSERT_EQ(at, 0);
    EXPECT_EQ(box.SelText(), u("{文件编号}"));
    // The found placeholder is still selected, so this text takes its place, and the alignment set
    // next applies to the paragraph it now stands in.
    box.setSelText(u("XZ-2024-001"));
    box.setSelAlignment(RichTextBox::rtfCenter);
    EXPECT_TRUE(box.Text().startsWith(u("XZ-2024-001\r\nWord")));
    EXPECT_TRUE(html(box.TextRTF()).contains(u("<p align=\"center\" style=\"margin-top:5px; margin-bottom:5px;\">"
                                                  "<span style=\"font-family:宋体;font-size:16;\">XZ-2024-001")));
}

TEST(RichTextBox, SelRtfCopiesAndPastesFormattedText)
{
    RichTextBox box;
    box.setTextRTF(oldBox({QStringLiteral("\\viewkind4\\uc1\\pard\\f0\\fs24 ab\\b\\'d6\\'d0\\'ce\\'c4\\b0 cd")}));
    select(box, 2, 2);
    const QString fragment = box.SelRTF();
    const rtf::Document model = rtf::read(fragment);
    ASSERT_EQ(model.blocks.size(), 1);
    // A selection inside a paragraph is written without a closing paragraph mark; with one,
    // pasting it below would split the line.
    EXPECT_FALSE(model.blocks[0].paragraph.terminated);
    EXPECT_EQ(model.blocks[0].paragraph.text(), u("中文"));
    EXPECT_TRUE(model.blocks[0].paragraph.runs[0].format.bold);

    box.setSelStart(6);
    box.setSelRTF(fragment);
    EXPECT_EQ(box.Text(), u("ab中文cd中文"));
    select(box, 6, 2);
    // The bold came along with the pasted text, though the cd before it is plain.
    EXPECT_EQ(box.SelBold(), true);

    // A fragment ending with a paragraph mark splits the paragraph.
    box.setSelStart(1);
    box.setSelRTF(QStringLiteral("{\\rtf1\\ansi\\pard\\qc X\\par}"));
    EXPECT_EQ(box.Text(), u("aX\r\nb中文cd中文"));
    // Text that is not RTF goes in as it is.
    box.setSelStart(0);
    box.setSelRTF(u("plain "));
    EXPECT_TRUE(box.Text().startsWith(u("plain aX")));
}

TEST(RichTextBox, PicturesAreShownAndWrittenBack)
{
    const QByteArray png = pngBytes(8, 6, Qt::green);
    RichTextBox box;
    box.setTextRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 SimSun;}}\\f0 a{\\pict\\pngblip\\picw8\\pich6\\picwgoal120\\pichgoal90 ")
                   + QString::fromLatin1(png.toHex()) + QStringLiteral("}b{\\pict\\wmetafile8 0102}c\\par}"));
    // A picture takes one position and reads as U+FFFC, the object replacement character. The
    // literal is split because bc would otherwise be read as more digits of the last \x escape.
    // The metafile between b and c leaves no mark at all.
    EXPECT_EQ(box.Text(), u("a\xef\xbf\xbc" "bc"));
    const rtf::Document model = rtf::read(box.TextRTF());
    const QList<rtf::Run> runs = model.blocks[0].paragraph.runs;
    // These are a, the picture and bc: with the metafile dropped, b and c join into one run.
    ASSERT_EQ(runs.size(), 3);
    ASSERT_TRUE(runs[1].picture);
    EXPECT_EQ(runs[1].picture->data, png);
    // The size comes from \picwgoal and \pichgoal in twips, not from the 8 by 6 pixels; here they
    // agree at 96 dpi, 15 twips to the pixel.
    EXPECT_EQ(runs[1].picture->widthTwips, 120);
    EXPECT_EQ(runs[1].picture->heightTwips, 90);
    // The conversion keeps the text on both sides and shows no picture data.
    const QString h = html(box.TextRTF());
    EXPECT_TRUE(h.contains(u">a</span>") && h.contains(u">bc</span>")) << h.toStdString();
    // The PNG signature in hex, which would show up if the picture's data leaked into the text.
    EXPECT_FALSE(h.contains(u"89504e47"));
    // Printed with the picture, also when only the picture is selected.
    QTemporaryDir dir;
    // Length 0 selects nothing and prints the whole text, length 1 prints the picture alone.
    for (int length : {0, 1}) {
        select(box, 1, length);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("pic.pdf")));
        box.SelPrint(&printer);
        QProcess p;
        // pdfimages reads the file while the printer object still exists, so SelPrint has to have
        // finished the PDF when it returns. If the tool cannot run, there are no rows and the
        // check fails.
        p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), dir.filePath(QStringLiteral("pic.pdf"))});
        p.waitForFinished(30000);
        const QStringList rows = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(rows.size(), 3) << length; // two header lines and the picture
    }
}

TEST(RichTextBox, LockedBoxRefusesTypingButNotTheProgram)
{
    RichTextBox box;
    box.setText(u("abc"));
    box.setLocked(true);
    EXPECT_TRUE(box.Locked());
    box.setSelStart(3);
    // Keys are sent to the viewport and to the box itself, so that neither way in gets round the
    // lock.
    QTest::keyClicks(box.viewport(), QStringLiteral("xyz"));
    QTest::keyClicks(&box, QStringLiteral("xyz"));
    EXPECT_EQ(box.Text(), u("abc"));
    select(box, 1, 1);
    EXPECT_EQ(box.SelText(), u("b"));
    // The lock holds back the keyboard only; the program can still select and replace text.
    box.setSelText(u("B"));
    EXPECT_EQ(box.Text(), u("aBc"));
    box.setLocked(false);
    box.setSelStart(3);
    QTest::keyClicks(&box, QStringLiteral("d"));
    EXPECT_EQ(box.Text(), u("aBcd"));
}

TEST(RichTextBox, TextThatIsNotRtfAndBrokenRtf)
{
    RichTextBox box;
    box.setTextRTF(u("<html>正文</html>\r\n第二行"));
    EXPECT_EQ(box.Text(), u("<html>正文</html>\r\n第二行"));
    // The first two bytes make up 中. The last one is half of a two-byte character with its groups
    // left open, and it is dropped rather than shown.
    box.setTextRTF(QStringLiteral("{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0{\\b \\'ce"));
    EXPECT_EQ(box.Text(), u("中"));
    // A reader that called itself for each brace could run out of stack at this depth; the text
    // after the braces still has to come through.
    box.setTextRTF(QStringLiteral("{\\rtf1 ") + QString(100000, u'{') + QStringLiteral("deep"));
    EXPECT_EQ(box.Text(), u("deep"));
    // An empty string clears the text of the load before it, and the empty box still writes RTF
    // that converts to a paragraph.
    box.setTextRTF(QString());
    EXPECT_EQ(box.Text(), QString());
    EXPECT_TRUE(html(box.TextRTF()).contains(u"<p style"));
}

TEST(RichTextBox, SelectionChangesAreSignalled)
{
    RichTextBox box;
    box.setText(u("abcdef"));
    QSignalSpy spy(&box, &RichTextBox::SelChange);
    select(box, 1, 3);
    // Selecting takes two calls, and how many signals they send together is left open; at least
    // one has to come.
    EXPECT_GE(spy.count(), 1);
    const qsizetype before = spy.count();
    box.setSelStart(5);
    EXPECT_GT(spy.count(), before);
}

TEST(RichTextBox, PrintsTheSelectionOrEverything)
{
    QTemporaryDir dir;
    RichTextBox box;
    box.setTextRTF(oldBox({QStringLiteral("\\viewkind4\\uc1\\pard\\f0\\fs24 First \\'d6\\'d0\\'ce\\'c4 line"),
                           QStringLiteral("\\par Second line")}));
    // Prints into a PDF of the given name and gives back its text. The text is read before the
    // printer is destroyed, so SelPrint has to leave a complete file behind.
    const auto print = [&](const QString &name) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(name));
        box.SelPrint(&printer);
        return pdfText(dir.filePath(name));
    };
    // Only an insertion point and no selection: everything is printed.
    box.setSelStart(0);
    const QString all = print(QStringLiteral("all.pdf"));
    // (pdftotext may give a CJK glyph as its radical: only 中 is checked)
    EXPECT_TRUE(all.contains(u("First 中")) && all.contains(u"Second line")) << all.toStdString();
    // Find gives the start of Second and its length is 6, so just that word is selected and First
    // must not reach the paper.
    select(box, box.Find(QStringLiteral("Second")), 6);
    const QString part = print(QStringLiteral("part.pdf"));
    EXPECT_TRUE(part.contains(u"Second")) << part.toStdString();
    EXPECT_FALSE(part.contains(u"First"));
}

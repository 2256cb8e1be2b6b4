// The body panels of the drafting window: paragraph panel, font dialog,
// the formatting bar on the body, page widths of both bodies, the RTF-to-HTML conversion
// and printing the body to PDF through the print seams.
#include "drafting_fixture.h"

#include "documents/drafting/drafting_format.h"
#include "documents/drafting/ui/drafting_window.h"
#include "documents/paths/ui/format_bar.h"

#include "platform/richtextbox.h"
#include "platform/twips.h"
#include "platform/web/webbodyview.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace documents::drafting;
using namespace documents::drafting::gui;
using namespace draftingtest;

namespace {

// Runs the external pdftotext tool, with "-" sending the text to standard output. If the tool
// can't be started the result is empty, so the callers' contains() checks fail rather than pass
// unnoticed.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Answers the print dialog with a PDF file.
class PdfPrintDialogs : public ScriptedDialogs {
public:
    // Must be set before the print command runs, because choosePrinter copies it into the printer.
    QString file;
    // Lets a test tell printing through the dialog from printing straight to the printer.
    int printDialogs = 0;
    // Returning true stands for a confirmed dialog. Switching the printer to PDF output means that
    // no real printer is needed.
    bool choosePrinter(QPrinter *printer) override
    {
        ++printDialogs;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        return true;
    }
};

class DraftingFormat : public DraftingDb {
protected:
    // A window with a rich-text body of three paragraphs, the caret in the
    // second.
    void rtfBody(frmXZ文件草稿箱New &w)
    {
        // The body is switched to rich text with no content first, and the three paragraphs are
        // put in afterwards.
        w.showRtfBody(QString(), QStringLiteral("模板格式：RTF格式"));
        w.Text3->setText(QStringLiteral("First paragraph\r\nSecond paragraph\r\nThird paragraph"));
        // With rtfNoHighlight, Find only reports the position and selects nothing. The added 2
        // puts the caret inside the word, so paragraph commands meet a bare caret and not a
        // selection.
        w.Text3->setSelStart(w.Text3->Find(QStringLiteral("Second"), 0, -1, platform::RichTextBox::rtfNoHighlight) + 2);
    }
};

} // namespace

// ---- The rules ------------------------------------------------------------------------

TEST(DraftingFormatRules, IndentCharactersAndMarginButtons)
{
    // Indent and character width are in the same unit, and the result is a whole number of
    // characters without a sign. 230 over 100 is 2 with 30 left over, hence 3. A width of 0 must
    // give 0 instead of a division by zero.
    struct Case { std::optional<int> indent; int width; int chars; };
    const Case cases[] = {
        {230, 100, 3},      // 2.3 widths: a remainder adds one
        {200, 100, 2},      // exactly two
        {-200, 100, 2},     // a first-line indent is negative
        {0, 100, 0},
        {std::nullopt, 100, 0}, // mixed indents
        {150, 0, 0},        // no width measured
    };
    // The -1 appears only in the failure message, where it stands for mixed indents.
    for (const Case &c : cases)
        EXPECT_EQ(IndentInCharacters(c.indent, c.width), c.chars) << c.indent.value_or(-1) << "/" << c.width;

    // The text is a number followed by 字符. Text without a readable number counts as 0, so one step
    // up gives 1字符, and stepping down stops at 0.
    struct Step { QString text; bool more; QString result; };
    const Step steps[] = {
        {QStringLiteral("0字符"), false, QStringLiteral("0字符")}, // never below 0
        {QStringLiteral("0字符"), true, QStringLiteral("1字符")},
        {QStringLiteral("12字符"), false, QStringLiteral("11字符")},
        {QStringLiteral("abc字符"), true, QStringLiteral("1字符")},
        {QString(), true, QStringLiteral("1字符")},
    };
    for (const Step &s : steps)
        EXPECT_EQ(StepMarginText(s.text, s.more), s.result) << s.text.toStdString();

    // The argument is the first-line indent in characters. One character is neither the usual two
    // nor none, so it gets the third state of the box.
    EXPECT_EQ(FirstLineState(2), FirstLineBox::Ticked);
    EXPECT_EQ(FirstLineState(1), FirstLineBox::Greyed);
    EXPECT_EQ(FirstLineState(0), FirstLineBox::Cleared);
    EXPECT_EQ(IndentTwips(3, 210), 630);
    // 200 characters of 210 twips make 42000, above the 16-bit limit of 32767, so there is no
    // value; 3 × 210 = 630 fits.
    EXPECT_FALSE(IndentTwips(200, 210).has_value()); // past a 16-bit length: left as it was
}

TEST(DraftingFormatRules, RtfPageWidths)
{
    // The layout keeps 60 twips at each edge: the free width is 14000 - 120 = 13880, and the
    // height is 6000 - 540 - 60 = 5400. A portrait page in a panel of 10000 is still centred,
    // which gives a left of -953. Only the landscape page that does not fit goes to the left
    // margin and gives up 255 twips of height to the scroll bar. Its range is then 16442 - 11880 =
    // 4562.
    struct Case { RtfPageWidth width; int panel; int left; int boxWidth; bool scroll; int height; };
    const int panelHeight = 6000, top = 540;
    const Case cases[] = {
        {RtfPageWidth::Free, 14000, 60, 13880, false, 5400},
        {RtfPageWidth::A4Portrait, 14000, (14000 - 11906) / 2, 11906, false, 5400},
        {RtfPageWidth::A4Portrait, 10000, (10000 - 11906) / 2, 11906, false, 5400}, // negative left, no scroll
        {RtfPageWidth::A4Landscape, 17000, (17000 - 16442) / 2, 16442, false, 5400}, // fits: full height
        {RtfPageWidth::A4Landscape, 12000, 60, 16442, true, 5400 - 255},
    };
    for (const Case &c : cases) {
        const RtfPageLayout l = LayoutRtfPage(c.width, c.panel, panelHeight, top);
        EXPECT_EQ(l.left, c.left) << c.panel;
        EXPECT_EQ(l.width, c.boxWidth) << c.panel;
        EXPECT_EQ(l.scroll, c.scroll) << c.panel;
        EXPECT_EQ(l.height, c.height) << c.panel;
    }
    // The scroll bar reaches the page's right margin.
    EXPECT_EQ(LayoutRtfPage(RtfPageWidth::A4Landscape, 12000, panelHeight, top).scrollMax, 16442 - (12000 - 120));
}

// Unlike the rich-text page, the web page has no side margins when it scrolls, so its range is
// simply page width minus area width. The 90 twips taken off the height are split as 45 above and
// 45 below: 8000 - 90 = 7910, or 7655 once the bar's 255 are gone too.
TEST(DraftingFormatRules, WebPageWidths)
{
    // Narrower than the page: left 0, room for the scroll bar and 90 twips.
    const WebPageLayout narrow = LayoutWebPage(WebLandscapeWidthTwips, 12000, 8000, 255);
    EXPECT_TRUE(narrow.scroll);
    EXPECT_EQ(narrow.left, 0);
    EXPECT_EQ(narrow.height, 8000 - 255 - 90);
    EXPECT_EQ(narrow.scrollMax, WebLandscapeWidthTwips - 12000);
    EXPECT_EQ(narrow.top, 45);
    // Wide enough: centred, no scroll bar.
    const WebPageLayout wide = LayoutWebPage(WebPortraitWidthTwips, 12000, 8000, 255);
    EXPECT_FALSE(wide.scroll);
    EXPECT_EQ(wide.left, (12000 - WebPortraitWidthTwips) / 2);
    EXPECT_EQ(wide.height, 8000 - 90);
}

// ---- The window -----------------------------------------------------------------------

TEST_F(DraftingFormat, ParagraphPanelReadsAndSetsIndentsInCharacters)
{
    ScriptedDialogs dialogs;
    frmXZ文件草稿箱New w;
    rtfBody(w);
    // The panel reads indents with characterWidthTwips(false) but writes them with
    // characterWidthTwips(true), so the expectations before and after Command14 use different
    // widths.
    const int width = w.characterWidthTwips(false);
    // Below, 2.3 widths must leave a clear remainder after integer division. With a width of 210
    // the indent is 483, which is two characters and 63 over, and so reads as 3字符.
    ASSERT_GT(width, 100);
    // A left indent of 2.3 widths, a first-line indent of two characters.
    w.Text3->setSelIndent(width * 23 / 10);
    // A negative hanging indent is a first-line indent; minus two widths is what the ticked box
    // stands for.
    w.Text3->setSelHangingIndent(-2 * width);
    // The panel takes its values from the caret's paragraph when it opens, so the indents have to
    // be set before this click.
    w.Command13->click();
    EXPECT_TRUE(w.Picture7->isVisibleTo(&w));
    EXPECT_EQ(w.Text10[0]->text(), QStringLiteral("3字符"));
    EXPECT_EQ(w.Text10[1]->text(), QStringLiteral("0字符"));
    EXPECT_EQ(w.Check4->checkState(), Qt::Checked);

    w.Command12[1]->click(); // right margin one less: stays 0
    EXPECT_EQ(w.Text10[1]->text(), QStringLiteral("0字符"));
    // Index 0 raises the margin and index 1 lowers it, for Command11 (left) as for Command12
    // (right). Two presses take the right margin from 0字符 to 2字符.
    w.Command12[0]->click();
    w.Command12[0]->click();
    w.Command11[1]->click(); // left margin 3 → 2
    w.Check4->click();       // first-line indent off
    // Applies the panel's values to the paragraph and closes it; up to here the clicks have
    // changed only the panel.
    w.Command14->click();
    EXPECT_FALSE(w.Picture7->isVisibleTo(&w));
    const int styled = w.characterWidthTwips(true);
    EXPECT_EQ(w.Text3->SelIndent(), 2 * styled);
    EXPECT_EQ(w.Text3->SelRightIndent(), 2 * styled);
    EXPECT_EQ(w.Text3->SelHangingIndent(), 0);
    // Only the caret's paragraph changed.
    w.Text3->setSelStart(0);
    EXPECT_EQ(w.Text3->SelIndent(), 0);

    // Cancel changes nothing; a ticked box sets minus two widths.
    w.Text3->setSelStart(w.Text3->Find(QStringLiteral("Third"), 0, -1, platform::RichTextBox::rtfNoHighlight));
    // Opening the panel again reads the third paragraph afresh; the values left from the second
    // one must not show.
    w.Command13->click();
    EXPECT_EQ(w.Check4->checkState(), Qt::Unchecked);
    w.Command11[0]->click();
    // Command15 closes the panel without applying, so the left margin step made just before is
    // dropped.
    w.Command15->click();
    EXPECT_EQ(w.Text3->SelIndent(), 0);
    w.Command13->click();
    w.Check4->click();
    w.Command14->click();
    EXPECT_EQ(w.Text3->SelHangingIndent(), -2 * w.characterWidthTwips(true));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Only a fully ticked box writes a first-line indent. The greyed box counts as off when applied,
// so confirming the panel untouched takes the one-character indent away and leaves 0.
TEST_F(DraftingFormat, OneCharacterFirstLineGreysTheBoxAndCountsAsNotTicked)
{
    ScriptedDialogs dialogs;
    frmXZ文件草稿箱New w;
    rtfBody(w);
    const int width = w.characterWidthTwips(false);
    w.Text3->setSelHangingIndent(-width);
    w.Command13->click();
    EXPECT_EQ(w.Check4->checkState(), Qt::PartiallyChecked);
    w.Command14->click();
    EXPECT_EQ(w.Text3->SelHangingIndent(), 0);
}

TEST_F(DraftingFormat, FontDialogSetsTheSelectionAndTheStyleBoxes)
{
    ScriptedDialogs dialogs;
    frmXZ文件草稿箱New w;
    rtfBody(w);
    // Without rtfNoHighlight, Find also moves the selection to the match, so the length of 6 set
    // below covers exactly "Second".
    const int start = w.Text3->Find(QStringLiteral("Second"));
    ASSERT_GE(start, 0);
    w.Text3->setSelLength(6);
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSizeF(16);
    chosen.setBold(true);
    chosen.setUnderline(true);
    // The scripted dialog hands out the queued fonts one by one; with an empty queue it acts as
    // cancelled.
    dialogs.fonts << chosen;
    w.Command9->click();
    EXPECT_EQ(w.Text8->text(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(w.Text9->text(), QStringLiteral("16"));
    EXPECT_TRUE(w.Check3[0]->isChecked());
    EXPECT_FALSE(w.Check3[1]->isChecked());
    EXPECT_TRUE(w.Check3[2]->isChecked());
    EXPECT_EQ(w.Text3->SelFontName(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(w.Text3->SelFontSize(), 16.0);
    EXPECT_EQ(w.Text3->SelBold(), true);
    EXPECT_EQ(w.Text3->SelItalic(), false);
    EXPECT_EQ(w.Text3->SelUnderline(), true);

    // Cancelling applies what the bar holds; a protected selection is left alone.
    w.Text3->setSelStart(0);
    // The queue is empty now, so Command9 meets a cancelled dialog and applies the name and size
    // typed into the boxes.
    w.Text3->setSelLength(5);
    w.Text8->setText(QStringLiteral("DejaVu Sans"));
    w.Text9->setText(QStringLiteral("9"));
    w.Command9->click();
    EXPECT_EQ(w.Text3->SelFontName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(w.Text3->SelFontSize(), 9.0);
    // The protection is checked before the dialog opens, so the font queued next stays in the
    // queue and the selection keeps DejaVu Sans.
    w.Text3->setSelProtected(true);
    dialogs.fonts << chosen;
    w.Command9->click();
    EXPECT_EQ(w.Text3->SelFontName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(dialogs.fonts.size(), 1); // the dialog was not shown
}

TEST_F(DraftingFormat, TheFormattingBarActsOnTheDraftingBody)
{
    ScriptedDialogs dialogs;
    frmXZ文件草稿箱New w;
    rtfBody(w);
    const int second = w.Text3->Find(QStringLiteral("Second"), 0, -1, platform::RichTextBox::rtfNoHighlight);
    w.Text3->setSelStart(second);
    w.Text3->setSelLength(6);
    // Label20 opens the colour palette, and picking a colour closes it again. Real mouse clicks
    // take the same route as a user's.
    QTest::mouseClick(w.Label20, Qt::LeftButton);
    EXPECT_TRUE(w.Picture5->isVisibleTo(&w));
    QTest::mouseClick(w.formatBar->Label19[7], Qt::LeftButton); // red
    EXPECT_FALSE(w.Picture5->isVisibleTo(&w));
    EXPECT_EQ(w.Text3->SelColor(), QColor(255, 0, 0));
    // Alignment belongs to the whole paragraph, whereas colour and bold touch only the six
    // selected letters.
    w.Option1[2]->click(); // centre
    EXPECT_EQ(w.Text3->SelAlignment(), int(platform::RichTextBox::rtfCenter));
    w.Check3[0]->click();  // bold
    EXPECT_EQ(w.Text3->SelBold(), true);

    // The window's style boxes follow the selection: a half-bold one clears B.
    w.Text3->setSelStart(second + 3);
    // Selects "ond para": three bold letters and five characters that are not. A mixed selection
    // has no single bold value, so the box is cleared.
    w.Text3->setSelLength(8);
    EXPECT_FALSE(w.Check3[0]->isChecked());
    w.Text3->setSelStart(second);
    w.Text3->setSelLength(6);
    EXPECT_TRUE(w.Check3[0]->isChecked());
    EXPECT_TRUE(w.Option1[2]->isChecked());
    // SelFontName has no value for a selection with several fonts; value_or turns that into an
    // empty text for the comparison.
    EXPECT_EQ(w.Text8->text(), w.Text3->SelFontName().value_or(QString()));
}

TEST_F(DraftingFormat, RtfPageWidthsPlaceTheEditorAndItsScrollBar)
{
    ScriptedDialogs dialogs;
    frmXZ文件草稿箱New w;
    w.showRtfBody(QString(), QStringLiteral("模板格式：RTF格式"));
    // The window has to be shown and its events processed before sizes are read, because the
    // layout sets the real geometry only then.
    w.resize(1000, 700);
    w.show();
    QTest::qWait(50);
    const int areaWidth = w.rtfPageArea->width();
    // The scroll bar checks need a panel narrower than the landscape page. At 96 dpi 16442 twips
    // are about 1096 pixels, more than this window's 1000.
    ASSERT_LT(platform::PixelsToTwipsX(areaWidth), 16442);
    EXPECT_EQ(w.Text3->x(), platform::TwipsToPixelsX(60)); // 不控制
    EXPECT_FALSE(w.HScroll1->isVisible());

    w.Option2[2]->click(); // A4横向, wider than the panel
    EXPECT_TRUE(w.HScroll1->isVisible());
    // Runs only when the variable names a folder. It closes the paragraph panel and the palette
    // again and restores the size of 1000 by 700, because the checks after it measure that layout.
    if (const QByteArray dir = qgetenv("TAVRIN_SCREENSHOT_DIR"); !dir.isEmpty()) {
        w.Text3->setText(QStringLiteral("关于召开年度工作会议的通知\r\n各部门：定于下周一上午九时召开会议。"));
        w.resize(1100, 900);
        QTest::qWait(100);
        w.Command13->click();
        QTest::qWait(200);
        w.grab().save(QDir(QString::fromUtf8(dir)).filePath(QStringLiteral("drafting_paragraph.png")));
        w.Command15->click();
        QTest::mouseClick(w.Label20, Qt::LeftButton);
        QTest::qWait(100);
        w.grab().save(QDir(QString::fromUtf8(dir)).filePath(QStringLiteral("drafting_palette.png")));
        QTest::mouseClick(w.Label20, Qt::LeftButton);
        w.resize(1000, 700);
        QTest::qWait(100);
    }
    EXPECT_EQ(w.Text3->width(), platform::TwipsToPixelsX(16442));
    EXPECT_EQ(w.Text3->x(), platform::TwipsToPixelsX(60));
    // The bar sits directly under the editor, whose height was reduced to make room for it.
    EXPECT_EQ(w.HScroll1->y(), w.Text3->y() + w.Text3->height());
    w.HScroll1->setValue(w.HScroll1->maximum());
    // Scrolled to the end, the page's right edge stops 60 twips short of the area's edge. The one
    // pixel of tolerance covers the rounding from twips to pixels.
    EXPECT_NEAR(w.Text3->x() + w.Text3->width(), areaWidth - platform::TwipsToPixelsX(60), 1)
        << w.Text3->x() << " " << w.Text3->width() << " " << areaWidth;

    w.Option2[1]->click(); // A4纵向: centred, the scroll bar gone
    EXPECT_FALSE(w.HScroll1->isVisible());
    EXPECT_EQ(w.Text3->width(), platform::TwipsToPixelsX(11906));
    EXPECT_NEAR(w.Text3->x(), (areaWidth - w.Text3->width()) / 2, 1);

    // Widening the window until the landscape page fits centres it and hides the bar.
    w.Option2[2]->click();
    // The extra 600 pixels leave room for what the window shows beside the page area, so that the
    // area itself gets wider than the page.
    w.resize(platform::TwipsToPixelsX(16442) + 600, 700);
    QTest::qWait(50);
    EXPECT_FALSE(w.HScroll1->isVisible());
    EXPECT_NEAR(w.Text3->x(), (w.rtfPageArea->width() - w.Text3->width()) / 2, 1);
}

TEST_F(DraftingFormat, WebPageWidthAndTheConversionOfTheRtfBody)
{
    ScriptedDialogs dialogs;
    frmXZ文件草稿箱New w;
    w.resize(1300, 700);
    w.show();
    w.showHtmlBody(QStringLiteral("页宽.Html"), QStringLiteral("<html><body><p>页宽</p></body></html>"));
    QTest::qWait(50);
    // The checks below go through this pointer, so the test has to stop here if there is no view.
    ASSERT_TRUE(w.WebBrowser1);
    // Portrait fits the visible area, landscape does not.
    ASSERT_GT(w.webPageArea->width(), platform::TwipsToPixelsX(WebPortraitWidthTwips));
    // Together with the check above this fixes the starting point: one page width must fit and the
    // other must not, or the scroll bar checks would prove nothing.
    ASSERT_LT(w.webPageArea->width(), platform::TwipsToPixelsX(WebLandscapeWidthTwips));
    // Before an option is clicked the page has the stored width, not one of the two A4 widths.
    EXPECT_EQ(w.WebBrowser1->width(), platform::TwipsToPixelsX(WebStoredWidthTwips));
    w.Option4[1]->click(); // A4横向: wider than the visible area
    EXPECT_EQ(w.WebBrowser1->width(), platform::TwipsToPixelsX(WebLandscapeWidthTwips));
    EXPECT_TRUE(w.HScroll2->isVisible());
    EXPECT_EQ(w.WebBrowser1->x(), 0);
    // The bar counts in pixels, and its value becomes the negative left position of the view: 40
    // moves the page to -40.
    w.HScroll2->setValue(40);
    EXPECT_EQ(w.WebBrowser1->x(), -40);
    w.Option4[0]->click(); // A4纵向 fits: centred, no scroll bar
    EXPECT_FALSE(w.HScroll2->isVisible());
    EXPECT_NEAR(w.WebBrowser1->x(), (w.webPageArea->width() - w.WebBrowser1->width()) / 2, 1);

    // 转换 turns the rich-text body into the seal div's HTML.
    w.Text3->setText(QStringLiteral("会议纪要"));
    // The conversion reads Text3 even though the window is showing an HTML body at this point. The
    // result is both returned and kept in RtfHtml, so the two must be equal.
    const QString html = w.转换();
    EXPECT_EQ(html, w.RtfHtml);
    EXPECT_TRUE(html.startsWith(QStringLiteral("<div id=\"GZimgdiv\""))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("会议纪要"))) << html.toStdString();
    EXPECT_TRUE(html.trimmed().endsWith(QStringLiteral("</div>")));
}

TEST_F(DraftingFormat, PrintingTheBodyToPdf)
{
    QTemporaryDir dir;
    PdfPrintDialogs dialogs;
    frmXZ文件草稿箱New w;
    // A rich-text body goes to the printer at once, without a dialog.
    w.Text3->setText(QStringLiteral("Budget request 2024\r\nSecond line of the body"));
    const QString rtfPdf = dir.filePath(QStringLiteral("body.pdf"));
    // This path asks no dialog, so the window's own printer must be turned to a PDF file before
    // the print link is used.
    w.rtfPrinter().setOutputFormat(QPrinter::PdfFormat);
    w.rtfPrinter().setOutputFileName(rtfPdf);
    w.Label4[3]->onClick();
    EXPECT_EQ(dialogs.printDialogs, 0);
    // Reading the text back from the PDF shows that the body itself was printed and not just that
    // a file appeared.
    const QString text = pdfText(rtfPdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Budget request 2024")) && text.contains(QStringLiteral("Second line")))
        << text.toStdString();

    // An HTML body goes through the print dialog.
    dialogs.file = dir.filePath(QStringLiteral("page.pdf"));
    w.showHtmlBody(QStringLiteral("打印.Html"), QStringLiteral("<html><body><p>Meeting notice 42</p></body></html>"));
    // The same link now takes the other path, because showHtmlBody has made the HTML page the
    // current body. The count goes from 0 to 1.
    w.Label4[3]->onClick();
    EXPECT_EQ(dialogs.printDialogs, 1);
    EXPECT_TRUE(pdfText(dialogs.file).contains(QStringLiteral("Meeting notice 42")));
}

TEST_F(DraftingFormat, RtfPrintWithoutAPrinterSaysSo)
{
    ScriptedDialogs dialogs;
    frmXZ文件草稿箱New w;
    w.Text3->setText(QStringLiteral("x"));
    // The outcome depends on the machine. The skip comes before the click, so a machine that has a
    // default printer doesn't print a page.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    w.Label4[3]->onClick();
    // The scripted dialogs record the message, so the text can be checked without a box that waits
    // for a user.
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有找到默认打印机，无法打印正文"));
}

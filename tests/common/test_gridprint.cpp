// Grid printing, checked on PDF output read back with poppler's pdftotext:
// pages, headers, footers and page counts, merged cells, positions, and the
// prints that are refused.
#include "common/gridprint.h"
#include "platform/clock.h"
#include "platform/flexgrid.h"
#include "scripted_dialogs.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Grid widths and heights are in twips, pdftotext's boxes in points, so positions are divided by
// this before they are compared: a 1200 twip column is 60 points wide.
constexpr double kTwipsPerPoint = 20.0;

// pdftotext gives some ideographs as the radicals that share their glyph
// (工 as ⼯, 页 as ⻚); compatibility normalisation maps most of them back.
QString readable(const QString &pdfText)
{
    // The page radical U+2EDA has no compatibility mapping, so it is replaced by hand. The
    // normalisation also folds full-width punctuation such as the colon in the subtitle, so a text
    // searched for has to take the same path.
    return pdfText.normalized(QString::NormalizationForm_KC).replace(QChar(0x2EDA), QChar(u'页'));
}

// Page texts of a PDF, one entry per page.
QStringList pdfPages(const QString &pdf)
{
    // If pdftotext gives no output, the text is empty, its single blank piece is dropped below and
    // the list comes back empty. Callers that index into it check its size first or use value(0).
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    QString text = readable(QString::fromUtf8(p.readAllStandardOutput()));
    // Runs of blanks between words depend on the layout, not on the print.
    text.replace(QRegularExpression(QStringLiteral(" {2,}")), QStringLiteral(" "));
    QStringList pages = text.split(QLatin1Char('\f'));
    // Each page ends with a form feed, so "A\fB\f" splits into A, B and an empty piece. Just that
    // one piece goes; a blank last page would still be counted.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

struct Word {
    QString text;
    // The y values grow downwards, so yMin is the top of the word and a word lower on the page has
    // the larger values.
    double xMin, yMin, xMax, yMax; // points
};

// The words of one page with their boxes.
QList<Word> pdfWords(const QString &pdf, int page)
{
    QProcess p;
    // The same number as first and last page limits the output to one page. Pages count from 1
    // here, while the list from pdfPages starts at 0.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                          QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // The text is the fifth group of the pattern but the first member of Word, hence the
        // changed order.
        out << Word{readable(m.captured(5)), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                    m.captured(4).toDouble()};
    }
    return out;
}

// The searched text goes through readable() as the page text already did; otherwise a full-width
// colon in it would find no match.
int occurrences(const QString &text, const QString &what) { return int(text.count(readable(what))); }

// Sets up a three-column grid with one head row, a fixed clock and a temporary PDF path. A test
// fills the grid, prints, and reads the PDF or the recorded dialogs. The member order matters: pdf
// is initialised from dir, so dir has to be declared before it.
class GridPrint : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    platform::FlexGrid grid;
    QString pdf = dir.filePath(QStringLiteral("grid.pdf"));

    void SetUp() override
    {
        // The footer shows the current date; with the clock fixed the tests can look for
        // 2024-03-05 literally.
        platform::setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 30)); });
        // A Latin face for the grid (Chinese falls back to the CJK faces):
        // pdftotext reads Latin runs of the CJK faces' PDF output unreliably.
        grid.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        grid.setFixedCols(0);
        grid.setCols(3);
        grid.setFixedRows(1);
        grid.setTextMatrix(0, 0, QStringLiteral("编号"));
        grid.setTextMatrix(0, 1, QStringLiteral("姓名"));
        grid.setTextMatrix(0, 2, QStringLiteral("金额"));
        // The three widths add up to 5400 twips, 270 points. The position test computes its
        // expected values from these same numbers.
        grid.setColWidth(0, 1200);
        grid.setColWidth(1, 2400);
        grid.setColWidth(2, 1800);
        grid.setColAlignment(2, platform::FlexGrid::flexAlignRightCenter);
    }
    // Takes the fixed time away again so that it doesn't reach the tests that run afterwards in
    // the same process.
    void TearDown() override { platform::setClock({}); }

    // Body rows "R0001".. with names and amounts.
    void fill(int bodyRows)
    {
        // One row more than asked for, because row 0 is the head. All body cells are written anew,
        // so a test has to make its own changes after this call.
        grid.setRows(bodyRows + 1);
        grid.setRowHeight(0, 300);
        for (int i = 1; i <= bodyRows; ++i) {
            // Four digits with leading zeros keep one row's label from being part of another's: R1
            // would also be found in R10, but R0001 is not in R0010.
            grid.setTextMatrix(i, 0, QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0')));
            grid.setTextMatrix(i, 1, QStringLiteral("员工%1").arg(i));
            grid.setTextMatrix(i, 2, QStringLiteral("%1.00").arg(i * 10));
        }
    }

    void setUpPrinter(QPrinter &printer, const QPageSize &size = QPageSize(QPageSize::A4))
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Without margins the paint rectangle is the whole sheet, which the tests use as the page
        // size when they work out positions.
        printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    }

    bool print(bool signLine = false, const QString &subtitle = QStringLiteral("考评对象：综合部"), int skipped = 0)
    {
        // Each call uses a new printer but the same path, so a second successful print replaces
        // the first one's PDF.
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer);
        return common::PrintGrid(printer, grid, QStringLiteral("考评表"), subtitle, signLine, skipped);
    }

    // The number of body rows the first page holds, found from a long print.
    int rowsPerPage(bool signLine = false)
    {
        // Replaces the grid's body and the PDF, so callers fill and print again afterwards. The
        // sign line belongs to the footer, so the capacity is measured with the same flag as the
        // print it is used for.
        fill(300);
        EXPECT_TRUE(print(signLine));
        const QStringList pages = pdfPages(pdf);
        int n = 0;
        // Keeps the highest row number seen on the first page, which equals the row count because
        // rows are numbered from 1. Without any page the result is 0.
        for (int i = 1; i <= 300; ++i)
            if (pages.value(0).contains(QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0'))))
                n = i;
        return n;
    }
};

} // namespace

TEST_F(GridPrint, PagesCarryHeadersFootersAndEveryRowOnceInOrder)
{
    const int perPage = rowsPerPage(true);
    // Stops a failed measurement here: with a capacity of 0 the row counts and page ranges below
    // would mean nothing.
    ASSERT_GT(perPage, 10);

    struct Case { int rows; int pages; };
    // A last page with one row, an exactly full last page, a single page.
    for (const Case c : {Case{2 * perPage + 1, 3}, Case{2 * perPage, 2}, Case{perPage, 1}, Case{1, 1}}) {
        fill(c.rows);
        ASSERT_TRUE(print(true));
        const QStringList pages = pdfPages(pdf);
        // Has to end the test on a mismatch, since the loop below indexes pages by the expected
        // count.
        ASSERT_EQ(pages.size(), c.pages) << c.rows;
        for (int p = 0; p < c.pages; ++p) {
            const QString &text = pages[p];
            EXPECT_TRUE(text.contains(QStringLiteral("第%1页 共%2页").arg(p + 1).arg(c.pages))) << p;
            EXPECT_EQ(occurrences(text, common::GridPrintCompanyLine), 1);
            EXPECT_EQ(occurrences(text, QStringLiteral("考评表")), 1);
            EXPECT_EQ(occurrences(text, QStringLiteral("考评对象：综合部")), 1);
            for (const char *head : {"编号", "姓名", "金额"})
                EXPECT_EQ(occurrences(text, QString::fromUtf8(head)), 1) << head;
            EXPECT_TRUE(text.contains(QStringLiteral("打印日期 2024-03-05")));
            EXPECT_TRUE(text.contains(QStringLiteral("审核")));
            EXPECT_TRUE(text.contains(QStringLiteral("制单")));
            // Page p holds rows p·P+1 … (p+1)·P.
            const int first = p * perPage + 1;
            // With 40 rows per page, page index 1 starts at row 41 and ends at row 80, or earlier
            // when the grid runs out of rows.
            const int last = std::min(c.rows, first + perPage - 1);
            qsizetype at = 0;
            for (int i = first; i <= last; ++i) {
                // The search starts where the previous row was found, so a row that is missing or
                // out of order gives -1, which is below the start position.
                const qsizetype found = text.indexOf(QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0')), at);
                ASSERT_GE(found, at) << "row " << i << " page " << p;
                at = found;
            }
            // The next row must not be here: it belongs to the following page or, on the last
            // page, doesn't exist in the grid.
            EXPECT_FALSE(text.contains(QStringLiteral("R%1").arg(last + 1, 4, 10, QLatin1Char('0'))));
        }
    }
}

TEST_F(GridPrint, GridWithoutBodyRowsPrintsOnePageOfOne)
{
    fill(0);
    ASSERT_TRUE(print(false, QString()));
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("第1页 共1页")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("姓名")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("审核")));
}

TEST_F(GridPrint, MergedColumnPrintsEachBlockTextOncePerPage)
{
    // Measured before the merge is set up, because the measurement refills the grid.
    const int perPage = rowsPerPage();
    fill(perPage + 5);
    grid.setMergeCells(platform::FlexGrid::flexMergeFree);
    grid.setMergeCol(1, true);
    // Column 1: a block of three, then two empty cells; a run across the
    // page break; column 2 (not merged) repeats its text.
    for (int i = 1; i <= perPage + 5; ++i)
        grid.setTextMatrix(i, 1, QStringLiteral("人%1").arg(i));
    // Overrides rows 1 to 3 after the numbered names, which differ from row to row so that no
    // other cells merge by chance.
    for (int i = 1; i <= 3; ++i) {
        grid.setTextMatrix(i, 1, QStringLiteral("甲组"));
        grid.setTextMatrix(i, 2, QStringLiteral("7.00"));
    }
    grid.setTextMatrix(4, 1, QString());
    grid.setTextMatrix(5, 1, QString());
    for (int i = perPage - 1; i <= perPage + 2; ++i)
        grid.setTextMatrix(i, 1, QStringLiteral("丙组"));
    // The last block fills rows P-1 to P+2 for a capacity of P, so two of its rows end page 1 and
    // two begin page 2. Its text is expected once on either side of the break.
    ASSERT_TRUE(print());
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(occurrences(pages[0], QStringLiteral("甲组")), 1);
    // The other amounts end in "0.00", so "7.00" can match just the three cells set above.
    EXPECT_EQ(occurrences(pages[0], QStringLiteral("7.00")), 3);
    EXPECT_EQ(occurrences(pages[0], QStringLiteral("丙组")), 1);
    EXPECT_EQ(occurrences(pages[1], QStringLiteral("丙组")), 1);

    // The block's text sits in the middle of its three rows: level with row 2.
    const QList<Word> words = pdfWords(pdf, 1);
    auto find = [&](const QString &t) {
        for (const Word &w : words)
            if (w.text == t)
                return w;
        return Word{};
    };
    const Word block = find(QStringLiteral("甲组"));
    const Word row2 = find(QStringLiteral("R0002"));
    // With three rows of equal height the middle of the block is the middle of its second row. One
    // point of tolerance allows for the different glyph boxes of Chinese and Latin text.
    EXPECT_NEAR((block.yMin + block.yMax) / 2, (row2.yMin + row2.yMax) / 2, 1.0);
}

TEST_F(GridPrint, TableIsCentredAndTextsSitByTheirRules)
{
    fill(3);
    grid.setTextMatrix(1, 2, QStringLiteral("1234567.00"));
    ASSERT_TRUE(print());
    const QList<Word> words = pdfWords(pdf, 1);
    ASSERT_FALSE(words.isEmpty());
    // Nothing is printed on this printer; it is set up like the one in print() to learn the page
    // width.
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer);
    const double pageWidth = printer.pageLayout().paintRect(QPageLayout::Point).width() * kTwipsPerPoint;
    const double total = 1200 + 2400 + 1800;
    // On A4, about 595 points or 11900 twips wide, the table starts at (11900 - 5400) / 2 = 3250
    // twips, so text in the first column begins at 3295 twips, 164.75 points.
    const double left = (pageWidth - total) / 2;
    auto at = [&](const QString &t) {
        for (const Word &w : words)
            if (w.text == t)
                return w;
        // Records the failure and returns an empty box, so the remaining positions are still
        // checked.
        ADD_FAILURE() << "missing " << t.toStdString();
        return Word{};
    };
    // Left-aligned column: 45 twips after the left rule.
    EXPECT_NEAR(at(QStringLiteral("R0001")).xMin, (left + 45) / kTwipsPerPoint, 1.0);
    EXPECT_NEAR(at(QStringLiteral("R0003")).xMin, (left + 45) / kTwipsPerPoint, 1.0);
    // Right-centre column: ending 45 twips before the right rule.
    EXPECT_NEAR(at(QStringLiteral("1234567.00")).xMax, (left + total - 45) / kTwipsPerPoint, 1.0);
    // A short amount next to the long one above shows that the right edge stays fixed whatever the
    // width of the text.
    EXPECT_NEAR(at(QStringLiteral("30.00")).xMax, (left + total - 45) / kTwipsPerPoint, 1.0);
    // The print date ends at the table's right edge; the page text is centred.
    EXPECT_NEAR(at(QStringLiteral("2024-03-05")).xMax, (left + total) / kTwipsPerPoint, 1.0);
    // The blank inside the page text makes pdftotext report two words, so the centre is taken from
    // the start of the first to the end of the second.
    const Word pageNo = at(QStringLiteral("第1页"));
    const Word pageOf = at(QStringLiteral("共1页"));
    EXPECT_NEAR((pageNo.xMin + pageOf.xMax) / 2, pageWidth / 2 / kTwipsPerPoint, 2.0);
    // Heads are centred in their cells.
    const Word head = at(QStringLiteral("姓名"));
    // The second column begins 1200 twips into the table and is 2400 wide, so its centre lies
    // another 1200 further on.
    EXPECT_NEAR((head.xMin + head.xMax) / 2, (left + 1200 + 1200) / kTwipsPerPoint, 1.0);
}

TEST_F(GridPrint, FullPageFitsAboveItsFooter)
{
    for (const bool signLine : {false, true}) {
        const int perPage = rowsPerPage(signLine);
        // One row more than fits makes the first page exactly full, the tightest case for the
        // footer.
        fill(perPage + 1);
        ASSERT_TRUE(print(signLine));
        const QList<Word> words = pdfWords(pdf, 1);
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer);
        const double pageHeight = printer.pageLayout().paintRect(QPageLayout::Point).height();
        Word last{}, date{}, page{};
        for (const Word &w : words) {
            if (w.text == QStringLiteral("R%1").arg(perPage, 4, 10, QLatin1Char('0')))
                last = w;
            else if (w.text == QStringLiteral("2024-03-05"))
                date = w;
            else if (w.text.startsWith(QStringLiteral("第")))
                page = w;
        }
        // The boxes start zeroed, so a zero bottom edge means the row's label wasn't found, and
        // the comparisons below would prove nothing.
        ASSERT_GT(last.yMax, 0) << signLine;
        EXPECT_LT(last.yMax, date.yMin) << signLine;
        EXPECT_LT(date.yMax, page.yMin) << signLine;
        EXPECT_LE(page.yMax, pageHeight + 1) << signLine; // its line ends at the page edge
    }
}

TEST_F(GridPrint, PrinterThatCannotStartIsReported)
{
    fill(2);
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer);
    // Replaces the path from setUpPrinter with one in a directory that doesn't exist, so the PDF
    // can't be opened for writing.
    printer.setOutputFileName(dir.filePath(QStringLiteral("missing/grid.pdf")));
    EXPECT_FALSE(common::PrintGrid(printer, grid, QStringLiteral("考评表"), QString(), false, 0));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("打印失败：无法打开打印机")});
}

TEST_F(GridPrint, SkippedColumnsAreLeftOutAndTheRestCentred)
{
    fill(2);
    // One skipped column drops the last one, the amounts; "20.00" below would be row 2's amount.
    ASSERT_TRUE(print(false, QString(), 1));
    const QString text = pdfPages(pdf).value(0);
    EXPECT_FALSE(text.contains(QStringLiteral("金额")));
    EXPECT_FALSE(text.contains(QStringLiteral("20.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("员工2")));
}

TEST_F(GridPrint, TableWiderThanThePaperAsksFirst)
{
    fill(2);
    // The table is now 23000 twips or 1150 points wide, about twice the width of A4.
    grid.setColWidth(1, 20000);
    const QString question = QStringLiteral("纸张宽度不够，请设置更宽的纸张或把纸张改成横向打印\n是否要修改打印设置？");

    // Yes means the user wants to change the settings, so nothing is printed. This answer is tried
    // first because the No branch writes the file whose absence is checked here.
    dialogs.answers = {ui::vbYes};
    EXPECT_FALSE(print());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, question);
    EXPECT_EQ(dialogs.messages[0].buttons(), ui::vbYesNo);
    EXPECT_FALSE(QFile::exists(pdf));

    dialogs.clear();
    dialogs.answers = {ui::vbNo};
    EXPECT_TRUE(print());
    EXPECT_EQ(dialogs.texts(), QStringList{question});
    EXPECT_TRUE(pdfPages(pdf).value(0).contains(QStringLiteral("第1页 共1页")));
}

TEST_F(GridPrint, PageTooShortForOneRowIsRefused)
{
    fill(5);
    QPrinter printer(QPrinter::HighResolution);
    // A sheet 50 mm high is about 142 points, too little for title, head, one row and a footer
    // with the sign line. PrintGrid is called directly since print() uses A4.
    setUpPrinter(printer, QPageSize(QSizeF(210, 50), QPageSize::Millimeter));
    EXPECT_FALSE(common::PrintGrid(printer, grid, QStringLiteral("考评表"), QString(), true, 0));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("纸张高度不够")));
    EXPECT_FALSE(QFile::exists(pdf));

    // A head row taller than the page is refused the same way.
    dialogs.clear();
    // 20000 twips are 1000 points, more than A4's 842. The height is set after fill(), which puts
    // the head row back to 300.
    grid.setRowHeight(0, 20000);
    EXPECT_FALSE(print());
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(GridPrint, EmptyGridIsRefused)
{
    // Removes the head row as well, unlike fill(0), which keeps it and still prints a page.
    grid.setRows(0);
    EXPECT_FALSE(print());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("表格中没有可打印的内容")});
    EXPECT_FALSE(QFile::exists(pdf));
}

namespace {
// A printer dialog that picks PDF output.
class PdfPrinterDialogs : public ScriptedDialogs {
public:
    QString file;
    int shown = 0;
    bool choosePrinter(QPrinter *printer) override
    {
        ++shown;
        // The output is set even when the dialog is about to be refused, so a missing file shows
        // that printing was really skipped and not just that no path was known.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        return printerAccepted;
    }
};
} // namespace

TEST(GridPrintDialog, PrinterDialogDecides)
{
    // This overload takes no printer and gets one through choosePrinter, so the test needs its own
    // dialogs object in place of the fixture's.
    QTemporaryDir dir;
    platform::FlexGrid grid;
    grid.setCols(2);
    grid.setRows(3);
    grid.setTextMatrix(0, 0, QStringLiteral("项目"));
    grid.setTextMatrix(1, 1, QStringLiteral("甲"));
    PdfPrinterDialogs dialogs;
    dialogs.file = dir.filePath(QStringLiteral("out.pdf"));

    dialogs.printerAccepted = false;
    EXPECT_FALSE(common::PrintGrid(grid, 1, QStringLiteral("合同付款清单"), QString(), true, 0));
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_FALSE(QFile::exists(dialogs.file));

    dialogs.printerAccepted = true;
    EXPECT_TRUE(common::PrintGrid(grid, 1, QStringLiteral("合同付款清单"), QString(), true, 0));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(pdfPages(dialogs.file).value(0).contains(QStringLiteral("合同付款清单")));
}

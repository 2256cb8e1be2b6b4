// A custom print on Qt's PDF output, read back with poppler: page texts,
// the place of a right-aligned value and the picture's pixels.
#include "print_fixture.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Runs pdftotext with its output sent to stdout and gives one string per page. If the tool cannot
// start, its output is empty, the single empty piece is dropped below and the list comes back
// empty.
QStringList PdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    // Compatibility normalisation folds look-alike radicals into ordinary characters, so the
    // literals in the test can match.
    QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // pdftotext gives 页 as the radical that shares its glyph.
    text.replace(QChar(0x2EDA), QChar(u'页'));
    // The layout mode pads columns with runs of spaces. One space each lets a whole row be matched
    // as one string.
    text.replace(QRegularExpression(QStringLiteral(" {2,}")), QStringLiteral(" "));
    QStringList pages = text.split(QLatin1Char('\f'));
    // Each page's text ends in a form feed, so the split leaves an empty last piece that would
    // count as a page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

class PrintPdfTest : public PrintTest {};

TEST_F(PrintPdfTest, ADocumentPrintsItsPagesWithTextsLinesAndPicture)
{
    const qint64 f = addFormat(QStringLiteral("PDF"), QStringLiteral("SELECT 编号, 名称 FROM 打印样例"),
                               QStringLiteral("SELECT 编号, 项目, 金额 FROM 打印样例明细"), 40, 10, 20);
    // The first two numbers are top and left in mm, inside the margins.
    addElement(f, {QStringLiteral("字段"), 10, 10, 100, 0, QStringLiteral("名称"), 2});
    addElement(f, {QStringLiteral("底部页码"), 5, 150, 20, 0, QString(), 1, QStringLiteral("第0页")});
    // A 10 × 10 mm red square.
    QString pixels;
    // 255 is red here, so red sits in the low byte; read as RRGGBB it would be blue.
    for (int r = 0; r < 40; ++r)
        pixels += QStringLiteral("255 ").repeated(40) + QStringLiteral("\r\n");
    pixels += QStringLiteral("\r\n");
    addElement(f, {QStringLiteral("图片"), 5, 150, 10, 10, pixels});
    addElement(f, {QStringLiteral("序号"), 1, 10, 10, 0, QString(), 1});
    addElement(f, {QStringLiteral("列表字段"), 1, 30, 50, 0, QStringLiteral("项目")});
    addElement(f, {QStringLiteral("列表字段"), 1, 90, 30, 0, QStringLiteral("金额"), 1, QStringLiteral("0.00")});
    addDetails(QStringLiteral("A1"), 30);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // A4 is 297 mm high, so these margins leave the 277 mm used below.
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    printing::PrinterSurface surface(&printer);
    printing::PrintJob(surface, d, format(f), printing::LoadElements(d, f), {doc(QStringLiteral("A1"))}, now);

    // 277 − 40 − 20 = 217 mm at 10 mm: 21 rows a page, 30 rows on two pages.
    const QStringList pages = PdfPages(file);
    // Stops here on a wrong count, since the checks below index both pages.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("甲方案")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("第1页")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("第2页")));
    // Amounts grow by 1.50 a row: 21 × 1.50 = 31.50.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("21 项目21 31.50"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("22 项目22 33.00")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("项目21 ")));

    // The picture: red at the centre of its box, 150 + 10 mm and 10 + 5 mm
    // from the page's corner.
    QProcess p;
    // At 72 dpi a pixel is one point.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
                                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                         QStringLiteral("-png"), file, dir.filePath(QStringLiteral("page"))});
    p.waitForFinished(60000);
    QImage page(dir.filePath(QStringLiteral("page-1.png")));
    ASSERT_FALSE(page.isNull());
    const double pxPerMm = 72 / 25.4;
    // 165 mm gives pixel 467 and 20 mm gives pixel 56.
    const QColor inside = page.pixelColor(int(165 * pxPerMm), int(20 * pxPerMm));
    EXPECT_GT(inside.red(), 240);
    EXPECT_LT(inside.green(), 16);
    EXPECT_LT(inside.blue(), 16);
    // 15 mm left of the box's edge at 160 mm, the paper must still be white.
    EXPECT_EQ(page.pixelColor(int(145 * pxPerMm), int(20 * pxPerMm)), QColor(Qt::white));
}

} // namespace

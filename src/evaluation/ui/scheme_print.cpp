// The hub's 打印考评体系: the hand-over to the print dialog when a stored
// format serves this window, else the direct print of the item grid.
#include "scheme_hub.h"

#include "ui_common.h"

#include "common/session.h"
#include "common/connection.h"
#include "evaluation/print_layout.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "printing/print_format.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

namespace evaluation::gui {

namespace {

// Column indexes 0 to 7 are used directly on MS1, ColumnLeft and ColumnRight, so the printed
// columns have to remain the first ones of the item grid.
constexpr int PrintedColumns = 8; // 序 and the seven visible columns

// Kept inside a function so the string exists on first use, whatever the order of static
// initialisation. Empty means the default printer.
QString &directPrintFile()
{
    static QString file;
    return file;
}

// A font sized in twips (the painter's unit).
QFont twipsFont(const QString &family, double points)
{
    QFont f(family);
    // A point is 20 twips, so 14 points become a pixel size of 280. The lower bound of 1 is there
    // because Qt rejects a pixel size of zero or less.
    f.setPixelSize(qMax(1, qRound(points * 20)));
    return f;
}

double textWidth(const QFontMetricsF &fm, const QString &t) { return fm.horizontalAdvance(t); }

} // namespace

void SetDirectPrintFile(const QString &pdfFile) { directPrintFile() = pdfFile; }

// Looks up the stored formats for the session's department and this window. With none the grid is
// printed directly; a failed lookup only shows its message and prints nothing.
void Frm考评体系设置::Command9_Click()
{
    QList<printing::PrintFormat> formats;
    try {
        formats = printing::LoadFormats(db::main(), printing::DepartmentKey(SessionDeptNo, SessionDeptName), HubScreen);
    } catch (const db::Error &e) {
        InfoBox(e.description());
        return;
    }
    if (formats.isEmpty()) {
        printDirect();
        return;
    }
    // The scheme number travels as a bound value beside the condition text, not spliced into it.
    const printing::Condition main{QStringLiteral("编号 = ?"), {Text2[0]->text()}};
    platform::ExecRegisteredDialog(PrintDialog, {{QStringLiteral("Tag"), HubScreen},
                                                 {QStringLiteral("List1"), QVariantList{printing::ConditionValue(main)}},
                                                 {QStringLiteral("List2"), QVariantList{printing::ConditionValue({})}}});
}

// Centres the company name and the selected scheme's line, then leaves a gap before the table. The
// sum of heights added to y must equal the one printDirect uses for tableTop, otherwise the rows
// planned for a page no longer fit it.
int Frm考评体系设置::标题打印(QPainter &p, int pageWidth)
{
    p.setFont(twipsFont(QStringLiteral("宋体"), 14));
    const QString company = CompanyName;
    QFontMetricsF fm(p.font());
    double y = fm.height() / 2;
    p.drawText(QPointF((pageWidth - qRound(fm.horizontalAdvance(company))) / 2.0, y + fm.ascent()), company);
    y += fm.height();
    const QString line = List1->currentItem() && List1->currentItem()->isSelected() ? List1->currentItem()->text() : QString();
    p.setFont(twipsFont(QStringLiteral("宋体"), 12));
    fm = QFontMetricsF(p.font());
    y += fm.height();
    p.drawText(QPointF((pageWidth - qRound(fm.horizontalAdvance(line))) / 2.0, y + fm.ascent()), line);
    return qRound(y + 2 * fm.height());
}

// Here y is a position on the page, already scaled, while rowHeight and the column edges are
// unscaled grid twips that this method multiplies by scale. ColumnLeft and ColumnRight must be
// filled before the call.
void Frm考评体系设置::单元格内容打印(QPainter &p, int y, int rowHeight, const QString &text, int column, int alignment,
                                   double scale)
{
    const QFontMetricsF fm(p.font());
    const double left = scale * ColumnLeft.value(column), right = scale * ColumnRight.value(column);
    const double cellWidth = right - left, cellHeight = scale * rowHeight;
    const double lineHeight = qRound(fm.height());
    const auto width = [&](const QString &t) { return textWidth(fm, t); };
    const QRectF clip(left, y, cellWidth, cellHeight);
    p.save();
    p.setClipRect(clip);
    const QStringList pieces = text.split(QStringLiteral("\r\n"));
    if (pieces.size() == 1 && !text.isEmpty() && width(text) <= cellWidth) {
        // The alignment code splits into column and row of a 3 by 3 square: 4 gives h 1 and v 1,
        // centred both ways; 7 gives h 2 and v 1, right and centred. The general alignment skips
        // both choices and stays left, vertically centred.
        const int h = alignment / 3, v = alignment % 3;
        double x = left + 45;
        if (alignment != platform::FlexGrid::flexAlignGeneral) {
            if (h == 1)
                x = left + (cellWidth - width(text)) / 2;
            else if (h == 2)
                x = right - width(text) - 45;
        }
        double top = y + (cellHeight - lineHeight) / 2;
        if (alignment != platform::FlexGrid::flexAlignGeneral) {
            if (v == 0)
                top = y + 45;
            else if (v == 2)
                top = y + cellHeight - lineHeight - (alignment == 2 ? 0 : 45);
        }
        p.drawText(QPointF(x, top + fm.ascent()), text);
    } else {
        const QStringList lines = WrapCellLines(text, cellWidth, width(QStringLiteral("德")), width);
        // Wrapped text ignores the alignment: left, with the block centred vertically. If it is
        // taller than the cell, top lies above y: three lines of 240 in a cell of 600 start at y -
        // 60, and the clip cuts both ends evenly.
        double top = y + (cellHeight - lines.size() * lineHeight) / 2;
        for (const QString &line : lines) {
            p.drawText(QPointF(left + 45, top + fm.ascent()), line);
            top += lineHeight;
        }
    }
    p.restore();
}

void Frm考评体系设置::printDirect()
{
    std::unique_ptr<QPrinter> printer;
    if (!directPrintFile().isEmpty()) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(directPrintFile());
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            InfoBox(QStringLiteral("没有可用的打印机，请先安装打印机。"));
            return;
        }
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    printer->setDocName(HubCaption);

    QList<int> widths;
    for (int c = 0; c < PrintedColumns; ++c)
        widths << MS1->ColWidth(c);
    // The edges stay unscaled in the members, where 单元格内容打印 reads them.
    const ColumnEdges edges = ColumnEdgesOf(widths);
    ColumnLeft = edges.left;
    ColumnRight = edges.right;

    // A lambda, not a value, because the page size must be read again after a change to landscape.
    // At 1200 dpi a printable width of 9600 pixels is 11520 twips.
    const auto pageTwips = [&] {
        const QRectF r = printer->pageLayout().paintRectPixels(printer->resolution());
        return QSizeF(r.width() * 1440.0 / printer->resolution(), r.height() * 1440.0 / printer->resolution());
    };
    // Asked only for a portrait page that is too narrow. Refusing landscape leads to the question
    // about shrinking, and refusing that as well cancels the print.
    if (printer->pageLayout().orientation() == QPageLayout::Portrait && edges.totalWidth > qRound(pageTwips().width())) {
        if (ui::MsgBox(QStringLiteral("纸张宽度不够，是否要换成横向打印？"), ui::vbYesNo) == ui::vbYes) {
            printer->setPageOrientation(QPageLayout::Landscape);
        } else if (ui::MsgBox(QStringLiteral("系统自动采用按比例缩小，以适应纸张宽度"), ui::vbYesNo) != ui::vbYes) {
            return;
        }
    }
    const QSizeF page = pageTwips();
    const double scale = PrintScale(edges.totalWidth, qRound(page.width()));
    const int tableWidth = qRound(scale * edges.totalWidth);

    // Declared after the printer, so on every return the painter is destroyed before the device it
    // paints on.
    QPainter p;
    if (!p.begin(printer.get())) {
        InfoBox(QStringLiteral("打印机无法开始打印。"));
        return;
    }
    // From here on coordinates are twips: at 1200 dpi one unit is 1200 / 1440 of a pixel.
    p.scale(printer->resolution() / 1440.0, printer->resolution() / 1440.0);
    const QFont gridFont = MS1->font();
    const auto rowFont = twipsFont(gridFont.family(), gridFont.pointSizeF() * scale);

    // The title's height is the same on every page: measure it once.
    QList<int> heights;
    // Each height is scaled and rounded once, and the same numbers serve both the page plan and
    // the drawing.
    for (int r = 0; r < MS1->Rows(); ++r)
        heights << qRound(MS1->RowHeight(r) * scale);
    int tableTop = 0;
    {
        const QFontMetricsF big(twipsFont(QStringLiteral("宋体"), 14)), small(twipsFont(QStringLiteral("宋体"), 12));
        // Follows 标题打印 step by step: with font heights of 280 and 240 the table starts at 140 +
        // 280 + 240 + 480 = 1140.
        tableTop = qRound(big.height() / 2 + big.height() + small.height() + 2 * small.height());
    }
    const QList<QList<int>> pages = PlanPages(heights, tableTop, qRound(page.height()));
    for (int pg = 0; pg < pages.size(); ++pg) {
        if (pg > 0)
            printer->newPage();
        int y = 标题打印(p, qRound(page.width()));
        // A pen of width 0 is cosmetic: one device pixel wide whatever the painter's scale.
        p.setPen(QPen(Qt::black, 0));
        // Each row draws its own top line and verticals; the line after the loop closes the last
        // row of the page.
        for (int r : pages[pg]) {
            const int h = heights[r];
            p.setFont(rowFont);
            p.drawLine(QPointF(0, y), QPointF(tableWidth, y));
            for (int c = 0; c < PrintedColumns; ++c)
                p.drawLine(QPointF(scale * ColumnLeft[c], y), QPointF(scale * ColumnLeft[c], y + h));
            p.drawLine(QPointF(scale * ColumnRight[PrintedColumns - 1], y), QPointF(scale * ColumnRight[PrintedColumns - 1], y + h));
            // The grid's own row height is passed, not heights[r], which would be scaled a second
            // time. Row 0 is the header and takes the fixed-row alignment.
            for (int c = 0; c < PrintedColumns; ++c)
                单元格内容打印(p, y, MS1->RowHeight(r), MS1->TextMatrix(r, c), c,
                        r == 0 ? MS1->ColAlignmentFixed(c) : MS1->ColAlignment(c), scale);
            y += h;
        }
        p.drawLine(QPointF(0, y), QPointF(tableWidth, y));
    }
    p.end();
}

} // namespace evaluation::gui

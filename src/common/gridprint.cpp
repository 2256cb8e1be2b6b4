/*
 * Prints a grid page by page, measuring everything in twips. PrintGrid first works out the
 * printable size, the left margin and the rows per page, and starts the painter only when these
 * allow a print. For each page it calls PrintPageHeader, then TablePrinter::newPage, then row for
 * each body row, and PrintPageFooter once the page is full or the rows run out. That order
 * matters: the header leaves the grid font set on the shared painter, and the table and the footer
 * measure and draw with it.
 */
#include "gridprint.h"

#include "platform/clock.h"
#include "platform/flexgrid.h"
#include "platform/storedfile.h"
#include "platform/ui.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <cmath>
#include <vector>

namespace common {

// A namespace-level const is local to its source file by default; the extern declaration in
// gridprint.h is what makes this one visible to others.
const QString GridPrintCompanyLine = QStringLiteral("Morvessa物业管理有限公司");

namespace {

constexpr double kTwipsPerInch = 1440.0;
// The gap between a cell's text and its rules, and the spare height per row
// that the page capacity allows for.
constexpr double kCellPad = 45.0;
const QString kTitleFont = QStringLiteral("宋体");
constexpr double kTitleSize = 16.0;

// The blanks are part of the layout: they leave room to sign and are measured with the text when
// it is placed.
const QString kSignLine = QStringLiteral("审核                制单              ");

// A negative skip counts as none. Skipping as many columns as the grid has, or more, gives zero or
// less, which PrintGrid refuses before anything is drawn.
int printedColumns(const platform::FlexGrid &grid, int skippedColumns)
{
    return grid.Cols() - std::max(0, skippedColumns);
}

} // namespace

// ---------------------------------------------------------------------------

GridPrintPage::GridPrintPage(QPainter &painter, QPaintDevice &device, double pageWidth, double pageHeight)
    : m_painter(painter), m_device(device), m_width(pageWidth), m_height(pageHeight)
{
}

QFont GridPrintPage::printFont(const QString &family, double points, bool bold)
{
    QFont f;
    // The Chinese faces the program names are found under their own names
    // where installed, else under the CJK faces of the desktop.
    f.setFamilies({family, QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                   QStringLiteral("Noto Sans CJK SC")});
    // A point is 1/72 inch, so it makes 20 twips: 16 points become 320 and 9 points 180. The size
    // is set in pixels because the painter's scale already turns units into device dots; a point
    // size would bring the printer's resolution in a second time. The floor of 1 is there because
    // Qt refuses a pixel size of 0.
    f.setPixelSize(std::max(1, int(std::lround(points * kTwipsPerInch / 72.0))));
    f.setBold(bold);
    return f;
}

double GridPrintPage::lineHeight(const QFont &font) const
{
    return QFontMetricsF(font, &m_device).height();
}

void GridPrintPage::text(double x, double y, const QString &s)
{
    // drawText takes the baseline, so the ascent is added to let callers give the top of the line.
    m_painter.drawText(QPointF(x, y + QFontMetricsF(m_painter.font(), &m_device).ascent()), s);
}

double GridPrintPage::textWidth(const QString &s) const
{
    return QFontMetricsF(m_painter.font(), &m_device).horizontalAdvance(s);
}

void GridPrintPage::line(double x1, double y1, double x2, double y2)
{
    m_painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// A separate estimate, not derived from PrintPageHeader; whoever changes the spacing there has to
// weigh it against this reserve and the spare lines PrintGrid takes off.
double GridPrintPage::GetPageHeaderHeight(bool hasSubtitle, const QString &fontName, double fontSize)
{
    const double hb = lineHeight(printFont(kTitleFont, kTitleSize, true));
    const double hs = lineHeight(printFont(kTitleFont, kTitleSize));
    double h = 1.5 * hb + hs;
    if (hasSubtitle)
        h += 2 * lineHeight(printFont(fontName, fontSize));
    return h;
}

double GridPrintPage::GetPageFooterHeight(bool signLine, const QString &fontName, double fontSize)
{
    return (signLine ? 3 : 2) * lineHeight(printFont(fontName, fontSize));
}

// Leaves the painter in the grid font, on which the body rows and PrintPageFooter rely.
double GridPrintPage::PrintPageHeader(const QString &title, const QString &subtitle, const QString &fontName,
                                      double fontSize, const platform::FlexGrid &grid, int skippedColumns,
                                      double left)
{
    const QFont bold = printFont(kTitleFont, kTitleSize, true);
    const QFont regular = printFont(kTitleFont, kTitleSize);
    const double hb = lineHeight(bold);
    const double hs = lineHeight(regular);

    m_painter.setFont(bold);
    text((m_width - textWidth(GridPrintCompanyLine)) / 2, 0, GridPrintCompanyLine);
    m_painter.setFont(regular);
    text((m_width - textWidth(title)) / 2, hb + hs / 2, title);
    // The title starts at hb + hs / 2 and is hs high; one more hs of space gives hb + 2.5 hs.
    const double y1 = hb + 2.5 * hs;

    const QFont body = printFont(fontName, fontSize);
    m_painter.setFont(body);
    const double g = lineHeight(body);
    if (!subtitle.isEmpty())
        text((m_width - textWidth(subtitle)) / 2, y1, subtitle);
    // The head row starts one grid-font line below y1, or two when the subtitle takes the first of
    // them.
    const double h0 = y1 + (subtitle.isEmpty() ? g : 2 * g);
    const double rh = grid.RowHeight(0);

    const int cols = printedColumns(grid, skippedColumns);
    double x = left;
    for (int j = 0; j < cols; ++j) {
        const double w = grid.ColWidth(j);
        // Each head cell draws its top and left rule, and the last column adds the right one. The
        // lower rule comes from the first body row, or from the footer's closing rule when there
        // is none.
        line(x, h0, x + w, h0);
        if (j == cols - 1)
            line(x + w, h0, x + w, h0 + rh);
        line(x, h0, x, h0 + rh);
        const QString head = grid.TextMatrix(0, j);
        text(x + (w - textWidth(head)) / 2, h0 + (rh - g) / 2, head);
        x += w;
    }
    return h0 + rh;
}

void GridPrintPage::PrintPageFooter(double total, double left, bool signLine, int page, int pageCount, double y)
{
    // No font is set here, so PrintPageHeader must have run on this page.
    const double g = lineHeight(m_painter.font());
    line(left, y, left + total, y);
    const QString date = QStringLiteral("打印日期 ") + platform::today().toString(QStringLiteral("yyyy-MM-dd"));
    text(left + total - textWidth(date), y + g, date);
    // Dividing by 2.5 instead of 2 sets the line left of centre, away from the date at the right
    // edge: with 8000 twips to spare it starts at 3200, not 4000.
    if (signLine)
        text((m_width - textWidth(kSignLine)) / 2.5, y + g, kSignLine);
    const QString pages = QStringLiteral("第%1页 共%2页").arg(page).arg(pageCount);
    // Tied to the foot of the page, not to `y`, so page numbers stay in place under a short last
    // page.
    text((m_width - textWidth(pages)) / 2, m_height - g, pages);
}

// ---------------------------------------------------------------------------

namespace {

// The body of the table: each page's rows, and merged blocks in the columns
// whose merge flag is on. A block is closed at the last row of a page, so a
// run that crosses a page break prints on both pages.
class TablePrinter {
public:
    TablePrinter(GridPrintPage &page, const platform::FlexGrid &grid, int cols, double left)
        : m_page(page), m_grid(grid), m_cols(cols), m_left(left), m_rh(grid.RowHeight(0)),
          m_blocks(size_t(cols))
    {
        // Each column's offset from the table's left edge: widths 1000, 2000 and 1500 give offsets
        // 0, 1000 and 3000 and a total of 4500.
        double x = 0;
        for (int j = 0; j < cols; ++j) {
            m_x.push_back(x);
            x += grid.ColWidth(j);
        }
        m_total = x;
    }

    double total() const { return m_total; }

    // Call after PrintPageHeader, since the line height is taken from the font it leaves on the
    // painter. Block positions count from the top of a page, so none may stay open across pages.
    void newPage(double top)
    {
        m_top = top;
        for (Block &b : m_blocks)
            b.open = false;
        m_g = m_page.lineHeight(m_page.painter().font());
    }

    // Prints grid row i at page position r (from 1) of a page holding
    // `perPage` rows.
    void row(int i, int r, int perPage)
    {
        const bool lastOnPage = r == perPage;
        for (int j = 0; j < m_cols; ++j) {
            const QString text = m_grid.TextMatrix(i, j);
            if (!m_grid.MergeCol(j)) {
                cellBlock(j, r, r, text);
                continue;
            }
            // The row continues a block where the grid shows the cell merged
            // with the one below (equal, non-empty texts, as the grid's merge
            // mode allows).
            const QRect merged = m_grid.mergedRange(i, j);
            // The merged range's last row is compared with this one: for rows 3 to 5, row 3 gives
            // 3 + 3 - 1 = 5 > 3 and continues, while row 5 ends the block. The grid's last row
            // never continues, so no block is left unprinted at the end.
            const bool continues = i < m_grid.Rows() - 1 && merged.y() + merged.height() - 1 > i;
            Block &b = m_blocks[size_t(j)];
            if (!b.open) {
                if (continues && !lastOnPage) {
                    b.open = true;
                    b.first = r;
                } else {
                    cellBlock(j, r, r, text);
                }
            } else if (!continues || lastOnPage) {
                cellBlock(j, b.first, r, text);
                b.open = false;
            }
        }
    }

private:
    struct Block {
        bool open = false;
        int first = 0;
    };

    // Cells s to e of column j as one ruled cell with its text once, centred
    // vertically; no rules between its rows.
    void cellBlock(int j, int s, int e, const QString &text)
    {
        const double x = m_left + m_x[size_t(j)];
        const double w = m_grid.ColWidth(j);
        const double ys = m_top + (s - 1) * m_rh;
        const double ye = m_top + e * m_rh;
        m_page.line(x, ys, x + w, ys);
        m_page.line(x, ys, x, ye);
        if (j == m_cols - 1)
            m_page.line(x + w, ys, x + w, ye);
        // Only this one alignment prints to the right; every other one starts at the left edge.
        const double tx = m_grid.ColAlignment(j) == platform::FlexGrid::flexAlignRightCenter
            ? x + w - m_page.textWidth(text) - kCellPad
            : x + kCellPad;
        m_page.text(tx, ys + ((e - s + 1) * m_rh - m_g) / 2, text);
    }

    GridPrintPage &m_page;
    const platform::FlexGrid &m_grid;
    int m_cols;
    double m_left;
    double m_rh;
    double m_total = 0;
    // m_top and m_g hold the current page's values and are set by newPage, so row must not run
    // before it.
    double m_top = 0;
    double m_g = 0;
    std::vector<double> m_x;
    std::vector<Block> m_blocks;
};

} // namespace

bool PrintGrid(QPrinter &printer, platform::FlexGrid &grid, const QString &title, const QString &subtitle,
               bool signLine, int skippedColumns)
{
    const int cols = printedColumns(grid, skippedColumns);
    if (grid.Rows() < 1 || cols < 1) {
        ui::MsgBox(QStringLiteral("表格中没有可打印的内容"), ui::vbInformation);
        return false;
    }

    const int resolution = printer.resolution();
    const QRect paint = printer.pageLayout().paintRectPixels(resolution);
    // For example, 4800 pixels at 600 dots per inch are 8 inches, or 11520 twips.
    const double pageWidth = paint.width() * kTwipsPerInch / resolution;
    const double pageHeight = paint.height() * kTwipsPerInch / resolution;

    double total = 0;
    for (int j = 0; j < cols; ++j)
        total += grid.ColWidth(j);
    // Negative when the table is wider than the page. If the user prints anyway, it stays negative
    // and the table runs over both edges equally.
    const double left = (pageWidth - total) / 2;
    if (left < 0) {
        const int answer = ui::MsgBox(QStringLiteral("纸张宽度不够，请设置更宽的纸张或把纸张改成横向打印\n是否要修改打印设置？"),
                                      ui::vbYesNo);
        if (answer == ui::vbYes)
            return false;
    }

    // Not started yet: the measuring below goes through the printer device, so a refusal can still
    // return before a print job is opened.
    QPainter painter;
    GridPrintPage page(painter, printer, pageWidth, pageHeight);

    const QFont gridFont = grid.font();
    const QString fontName = gridFont.family();
    // pointSizeF is -1 for a font set in pixels; 9 points stand in then.
    const double fontSize = gridFont.pointSizeF() > 0 ? gridFont.pointSizeF() : 9.0;
    const double rh = grid.RowHeight(0);
    const double headerHeight = page.GetPageHeaderHeight(!subtitle.isEmpty(), fontName, fontSize);
    const double footerHeight = page.GetPageFooterHeight(signLine, fontName, fontSize);
    const double g = page.lineHeight(GridPrintPage::printFont(fontName, fontSize));

    // Rows per page: the head row and P body rows.
    const long room = std::lrint(pageHeight - headerHeight - footerHeight - 4 * g);
    // The head row counts as one of these rows. With 12000 twips of room and rows of 300, 12000 /
    // 345 gives 34, so 33 body rows fit. The pad also keeps the divisor above zero for a row
    // height of 0.
    const long capacity = room / long(rh + kCellPad);
    const long perPage = capacity - 1;
    if (perPage < 1) {
        ui::MsgBox(QStringLiteral("纸张高度不够，一页打印不下表格的一行，请设置更高的纸张或减小表格的行高"),
                   ui::vbExclamation);
        return false;
    }
    const int bodyRows = grid.Rows() - 1;
    // Rounds up: 67 rows at 33 per page give (67 + 32) / 33 = 3. A grid with only its head row
    // still gets one page.
    const int pageCount = bodyRows == 0 ? 1 : int((bodyRows + perPage - 1) / perPage);

    if (!painter.begin(&printer)) {
        ui::MsgBox(QStringLiteral("打印失败：无法打开打印机"), ui::vbExclamation);
        return false;
    }
    // Must follow begin, which resets the painter's transformation and pen. From here on one unit
    // is one twip.
    painter.scale(resolution / kTwipsPerInch, resolution / kTwipsPerInch);
    painter.setPen(QPen(Qt::black, 10)); // half a point

    TablePrinter table(page, grid, cols, left);
    int n = 0;
    int r = 0;
    bool pageOpen = false;
    double top = 0;
    bool failed = false;
    auto startPage = [&] {
        // begin already opened the first page, so a new one is asked for only once a page has been
        // started.
        if (n > 0 && !printer.newPage()) {
            failed = true;
            return;
        }
        top = page.PrintPageHeader(title, subtitle, fontName, fontSize, grid, skippedColumns, left);
        table.newPage(top);
        ++n;
        r = 0;
        pageOpen = true;
    };
    // The row loop does not run for a grid without body rows, so its single page of heads is
    // opened here and closed by the footer call after the loop.
    if (bodyRows == 0)
        startPage();
    for (int i = 1; i <= bodyRows && !failed; ++i) {
        if (!pageOpen) {
            startPage();
            if (failed)
                break;
        }
        ++r;
        table.row(i, r, int(perPage));
        // A full page is closed at once, but the next is opened only when another row comes, so a
        // row count that fills its last page exactly leaves no blank page behind.
        if (r == perPage) {
            page.PrintPageFooter(table.total(), left, signLine, n, pageCount, top + perPage * rh);
            pageOpen = false;
        }
    }
    if (pageOpen && !failed)
        page.PrintPageFooter(table.total(), left, signLine, n, pageCount, top + r * rh);
    // end() stands first in the test so that the painter is ended after a failed page as well.
    if (!painter.end() || failed) {
        ui::MsgBox(QStringLiteral("打印失败：打印机没有接受全部页面"), ui::vbExclamation);
        return false;
    }
    return true;
}

bool PrintGrid(platform::FlexGrid &grid, int /*scaleMode*/, const QString &title, const QString &subtitle,
               bool signLine, int skippedColumns)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!ui::dialogs().choosePrinter(&printer))
        return false;
    if (!PrintGrid(printer, grid, title, subtitle, signLine, skippedColumns))
        return false;
    // Reached only after the inner PrintGrid has ended its painter without error, so a PDF file is
    // complete by the time it is opened.
    platform::OpenPrintedFile(printer); // printed to a PDF file: the user sees it
    return true;
}

} // namespace common

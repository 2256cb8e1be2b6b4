/*
 * Turns drawing calls in millimetres into pages, either on a QPrinter or as a list of recorded
 * operations. The public Surface calls drop empty texts and null images, make sure a page is open
 * and then pass on to the virtual hooks, which can therefore count on beginPage having run. The
 * font is state: setFont holds for the texts that follow. One surface serves one job, ended by
 * finish, since the page count is never set back.
 */
#include "print_surface.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPen>
#include <QPrinter>

namespace printing {

void Surface::ensurePage()
{
    if (m_open)
        return;
    // The count goes up only after beginPage returns, so 0 marks the first page, and a beginPage
    // that throws leaves the page closed and uncounted.
    beginPage(m_pages == 0);
    ++m_pages;
    m_open = true;
}

void Surface::print(double x, double y, const QString &text)
{
    if (text.isEmpty())
        return;
    ensurePage();
    drawText(x, y, text);
}

void Surface::line(double x1, double y1, double x2, double y2, int style, int widthPx)
{
    ensurePage();
    drawLine(x1, y1, x2, y2, style, std::max(1, widthPx));
}

void Surface::picture(double x, double y, double w, double h, const QImage &image)
{
    if (image.isNull())
        return;
    ensurePage();
    drawPicture(x, y, w, h, image);
}

void Surface::newPage()
{
    // Nothing reaches the device here, so several calls in a row make one break and a call before
    // the first drawing makes none.
    m_open = false;
}

bool Surface::finish()
{
    m_open = false;
    return endJob();
}

// ---- PrinterSurface ----------------------------------------------------------

PrinterSurface::PrinterSurface(QPrinter *printer) : m_printer(printer)
{
    // Read once, so a later change of the printer's resolution is not seen; 254 dpi gives 10
    // pixels per mm. The printer is not owned and must outlive this surface.
    m_pxPerMm = m_printer->resolution() / 25.4;
}

PrinterSurface::~PrinterSurface()
{
    // Ends a painter left active when the job never reached finish. Ending does not discard what
    // was drawn, so abort has to come first where the pages must be dropped.
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

double PrinterSurface::printableHeight() const
{
    return m_printer->pageLayout().paintRect(QPageLayout::Millimeter).height();
}

void PrinterSurface::setFont(const FontSpec &f)
{
    // The font is only stored; drawText hands it to the painter, which does not exist before the
    // first page.
    m_font = QFont(f.family);
    // Qt refuses point sizes of 0 or less, so those become 1.
    m_font.setPointSizeF(f.pointSize > 0 ? f.pointSize : 1);
    m_font.setBold(f.bold);
    m_font.setItalic(f.italic);
    m_font.setUnderline(f.underline);
    m_font.setStrikeOut(f.strikeOut);
}

double PrinterSurface::textWidth(const QString &text) const
{
    // Measured against the printer, so the advance comes in its pixels and is divided back to
    // millimetres; no page need be open.
    return QFontMetricsF(m_font, m_printer).horizontalAdvance(text) / m_pxPerMm;
}

double PrinterSurface::textHeight(const QString &) const
{
    return QFontMetricsF(m_font, m_printer).height() / m_pxPerMm;
}

void PrinterSurface::beginPage(bool first)
{
    if (first) {
        // begin() starts the print job together with its first page, so it waits for the first
        // drawing, and newPage is called for later pages only.
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_printer))
            throw PrintError(QStringLiteral("打印机无法开始打印"));
    } else if (!m_printer->newPage()) {
        throw PrintError(QStringLiteral("打印机无法换页"));
    }
}

void PrinterSurface::drawText(double x, double y, const QString &text)
{
    m_painter->setFont(m_font);
    m_painter->setPen(Qt::black);
    const QFontMetricsF fm(m_font, m_printer);
    // Qt places text by its baseline while y is the top edge, hence the ascent, already in pixels:
    // at 10 pixels per mm, y = 20 and an ascent of 30 give 230.
    m_painter->drawText(QPointF(x * m_pxPerMm, y * m_pxPerMm + fm.ascent()), text);
}

void PrinterSurface::drawLine(double x1, double y1, double x2, double y2, int style, int widthPx)
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine, Qt::NoPen, Qt::SolidLine};
    QPen pen(Qt::black);
    pen.setWidth(widthPx);
    // Styles count from 1, so 2 picks entry 1, a dash; 0 is clamped to entry 0 and 9 to entry 6,
    // both solid.
    pen.setStyle(styles[std::clamp(style, 1, 7) - 1]);
    m_painter->setPen(pen);
    m_painter->drawLine(QPointF(x1 * m_pxPerMm, y1 * m_pxPerMm), QPointF(x2 * m_pxPerMm, y2 * m_pxPerMm));
}

void PrinterSurface::drawPicture(double x, double y, double w, double h, const QImage &image)
{
    m_painter->drawImage(QRectF(x * m_pxPerMm, y * m_pxPerMm, w * m_pxPerMm, h * m_pxPerMm), image);
}

bool PrinterSurface::endJob()
{
    if (m_painter && m_painter->isActive())
        return m_painter->end();
    return true;
}

void PrinterSurface::abort()
{
    if (m_painter && m_painter->isActive()) {
        // Must come before end(), which would otherwise complete the job. Afterwards the painter
        // is inactive and the destructor has nothing left to end.
        m_printer->abort();
        m_painter->end();
    }
}

// ---- RecordingSurface --------------------------------------------------------

void RecordingSurface::beginPage(bool first)
{
    // Pages count from 1, and a break carries the number of the page it opens, ahead of that
    // page's first operation.
    ++m_page;
    if (!first)
        {
        Op op;
        op.kind = Op::PageBreak;
        op.page = m_page;
        ops.append(op);
    }
}

void RecordingSurface::drawText(double x, double y, const QString &text)
{
    Op op;
    op.kind = Op::Text;
    op.page = m_page;
    op.x = x;
    op.y = y;
    op.text = text;
    op.font = m_font;
    ops.append(op);
}

void RecordingSurface::drawLine(double x1, double y1, double x2, double y2, int style, int widthPx)
{
    Op op;
    op.kind = Op::Line;
    op.page = m_page;
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.style = style;
    op.width = widthPx;
    ops.append(op);
}

void RecordingSurface::drawPicture(double x, double y, double w, double h, const QImage &image)
{
    Op op;
    op.kind = Op::Picture;
    op.page = m_page;
    op.x = x;
    op.y = y;
    // Stores the far corner, not the size: x = 10 and w = 30 give 40.
    op.x2 = x + w;
    op.y2 = y + h;
    op.image = image;
    ops.append(op);
}

QList<RecordingSurface::Op> RecordingSurface::texts() const
{
    QList<Op> out;
    for (const Op &o : ops)
        if (o.kind == Op::Text)
            out.append(o);
    return out;
}

QList<RecordingSurface::Op> RecordingSurface::lines() const
{
    QList<Op> out;
    for (const Op &o : ops)
        if (o.kind == Op::Line)
            out.append(o);
    return out;
}

QStringList RecordingSurface::textsOnPage(int page) const
{
    QStringList out;
    for (const Op &o : ops)
        if (o.kind == Op::Text && o.page == page)
            out << o.text;
    return out;
}

} // namespace printing

/*
 * Works out the geometry of a printed table without drawing it. The functions share no state, and
 * text is measured through a callback, so none of them needs a printer.
 */
#include "print_layout.h"

namespace evaluation {

ColumnEdges ColumnEdgesOf(const QList<int> &widths)
{
    ColumnEdges e;
    int x = 0;
    for (int w : widths) {
        e.left << x;
        // x advances by the plain width, so a hidden column's sliver overlaps its right neighbour:
        // widths 100, 0, 50 give lefts 0, 100, 100 and rights 100, 110, 150.
        e.right << (w > 0 ? x + w : x + 10);
        x += w;
        e.totalWidth += w;
    }
    return e;
}

double PrintScale(int totalWidth, int pageWidth)
{
    if (totalWidth <= 0)
        return 1;
    const double s = double(pageWidth) / totalWidth;
    return s > 1 ? 1 : s;
}

QStringList WrapCellLines(const QString &text, double cellWidth, double reserve,
                          const std::function<double(const QString &)> &width)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    for (const QString &piece : text.split(QStringLiteral("\r\n"))) {
        if (width(piece) <= cellWidth) {
            lines << piece;
            continue;
        }
        QString line;
        for (const QChar c : piece) {
            // A line takes a character while the line and a spare "德" fit;
            // an empty line always takes one, so a narrow cell still advances.
            if (!line.isEmpty() && width(line) + reserve > cellWidth) {
                lines << line;
                line.clear();
            }
            line += c;
        }
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

QList<QList<int>> PlanPages(const QList<int> &rowHeights, int tableTop, int pageHeight)
{
    QList<QList<int>> pages;
    QList<int> page;
    int y = tableTop;
    for (int r = 0; r < rowHeights.size(); ++r) {
        const int h = rowHeights[r];
        // A row ending exactly at pageHeight still fits: with tableTop 100, pageHeight 500 and
        // three rows of 200, y reaches 500 after the second, and the third opens a new page.
        if (!page.isEmpty() && y + h > pageHeight) {
            pages << page;
            page.clear();
            y = tableTop;
        }
        page << r;
        y += h;
        if (y > pageHeight) { // taller than a whole page: alone, clipped
            pages << page;
            page.clear();
            y = tableTop;
        }
    }
    if (!page.isEmpty())
        pages << page;
    return pages;
}

} // namespace evaluation

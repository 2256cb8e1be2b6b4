// The direct print of a scheme's item grid as data: column edges, the scale
// that fits the table to the paper, the lines a cell's text takes, and which
// rows go on which page. All sizes in twips.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace evaluation {

struct ColumnEdges {
    QList<int> left, right;
    int totalWidth = 0; // the plain sum of the widths
};

// Edges of the printed columns from their widths; a hidden column (width 0
// or less) keeps a 10-twip sliver.
ColumnEdges ColumnEdgesOf(const QList<int> &widths);

// The factor that shrinks the table to the page width; never above 1.
double PrintScale(int totalWidth, int pageWidth);

// The lines a cell text takes in a cell `cellWidth` wide: each CR LF piece
// that fits whole, a piece that does not broken character by character so
// that each line keeps `reserve` (the width of "德") free; in a cell narrower
// than that, one character a line.
QStringList WrapCellLines(const QString &text, double cellWidth, double reserve,
                          const std::function<double(const QString &)> &width);

// The rows of each page: rows go on while they fit between `tableTop` and
// `pageHeight`; a row taller than that space goes alone on a page of its own
// (clipped when printed).
QList<QList<int>> PlanPages(const QList<int> &rowHeights, int tableTop, int pageHeight);

} // namespace evaluation

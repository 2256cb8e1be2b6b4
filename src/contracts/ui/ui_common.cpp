#include "ui_common.h"

#include "platform/flexgrid.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QFontMetrics>
#include <algorithm>
#include <optional>
#include <vector>
#include <QWidget>

namespace contracts::gui {

namespace {

// Widest line (pixels) and number of lines of a text, summed from each
// character's advance (kept per font in a table by UTF-16 unit), without
// laying the text out.
struct TextExtent {
    int widest = 0;
    int lines = 1;
};

class Measure {
public:
    explicit Measure(const QFont &font)
    {
        static QString cachedFont;
        if (!fm() || cachedFont != font.key()) {
            cachedFont = font.key();
            advances().assign(0x10000, -1);
            fm().emplace(font);
        }
    }
    TextExtent operator()(QStringView text) const
    {
        TextExtent e;
        int width = 0;
        for (const QChar ch : text) {
            if (ch == QLatin1Char('\n')) {
                ++e.lines;
                width = 0;
                continue;
            }
            int &advance = advances()[ch.unicode()];
            if (advance < 0)
                advance = fm()->horizontalAdvance(ch);
            width += advance;
            e.widest = qMax(e.widest, width);
        }
        return e;
    }
    int lineSpacing() const { return fm()->lineSpacing(); }

private:
    // By UTF-16 unit; -1 until measured.
    static std::vector<int> &advances()
    {
        static std::vector<int> a;
        return a;
    }
    static std::optional<QFontMetrics> &fm()
    {
        static std::optional<QFontMetrics> m;
        return m;
    }
};

// A column's width (twips) for a text whose widest line takes `pixels`.
int neededWidth(int pixels) { return platform::PixelsToTwipsX(pixels) + 90; }
// A row's height (twips) for texts of `lines` lines.
int neededHeight(const Measure &measure, int lines) { return platform::PixelsToTwipsY(measure.lineSpacing() * lines) + 40; }

} // namespace

void FitCell(platform::FlexGrid *grid, int row, int col, const QFont &font, bool rowHeight)
{
    const QStringView text = grid->TextView(row, col);
    if (text.isEmpty())
        return;
    const Measure measure(font);
    const TextExtent e = measure(text);
    const int needed = neededWidth(e.widest);
    if (needed > grid->ColWidth(col))
        grid->setColWidth(col, needed);
    if (rowHeight) {
        const int height = neededHeight(measure, e.lines);
        if (height > grid->RowHeight(row))
            grid->setRowHeight(row, height);
    }
}

void FitRow(platform::FlexGrid *grid, int row, int firstCol, int lastCol, const QFont &font, bool rowHeight)
{
    for (int c = firstCol; c <= lastCol; ++c)
        FitCell(grid, row, c, font, rowHeight);
}

void FitRows(platform::FlexGrid *grid, int fromRow, int firstCol, int lastCol, const QFont &font, bool rowHeight)
{
    const Measure measure(font);
    // Widest texts in pixels, turned into twips once per column (the turn
    // keeps order, so the widest in twips is the widest in pixels turned).
    QList<int> widest(lastCol - firstCol + 1, -1);
    for (int r = fromRow; r < grid->Rows(); ++r) {
        int lines = 0;
        for (int c = firstCol; c <= lastCol; ++c) {
            const QStringView text = grid->TextView(r, c);
            if (text.isEmpty())
                continue;
            const TextExtent e = measure(text);
            widest[c - firstCol] = qMax(widest[c - firstCol], e.widest);
            lines = qMax(lines, e.lines);
        }
        if (rowHeight && lines > 0) {
            const int height = neededHeight(measure, lines);
            if (height > grid->RowHeight(r))
                grid->setRowHeight(r, height);
        }
    }
    for (int c = firstCol; c <= lastCol; ++c) {
        if (widest[c - firstCol] < 0)
            continue;
        const int needed = neededWidth(widest[c - firstCol]);
        if (needed > grid->ColWidth(c))
            grid->setColWidth(c, needed);
    }
}

void FitColumns(platform::FlexGrid *grid, int firstCol, int lastCol)
{
    for (int c = firstCol; c <= lastCol; ++c) {
        const int widest = grid->widestText(c, grid->FixedRows());
        const int needed = widest + std::max(90, grid->cellPaddingTwips());
        if (widest > 0 && needed > grid->ColWidth(c))
            grid->setColWidth(c, needed);
    }
}

int tx(int twips) { return platform::TwipsToPixelsX(twips); }
int ty(int twips) { return platform::TwipsToPixelsY(twips); }

void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(tx(left), ty(top), tx(width), ty(height));
}

void ErrorBox(const QString &text) { ui::MsgBox(text, ui::vbInformation); }

} // namespace contracts::gui

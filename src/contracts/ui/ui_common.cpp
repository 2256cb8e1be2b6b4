#include "ui_common.h"

#include "platform/flexgrid.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QFontMetrics>
#include <QHash>
#include <optional>
#include <QWidget>

namespace contracts::gui {

void FitCell(platform::FlexGrid *grid, int row, int col, const QFont &font, bool rowHeight)
{
    const QString text = grid->TextMatrix(row, col);
    if (text.isEmpty())
        return;
    // Widest line and number of lines, summed from each character's advance
    // (kept per font), without laying the text out.
    static QString cachedFont;
    static QHash<char16_t, int> advances;
    static std::optional<QFontMetrics> fm;
    if (!fm || cachedFont != font.key()) {
        cachedFont = font.key();
        advances.clear();
        fm.emplace(font);
    }
    int widest = 0, lines = 1, width = 0;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\n')) {
            ++lines;
            width = 0;
            continue;
        }
        auto it = advances.constFind(ch.unicode());
        if (it == advances.constEnd())
            it = advances.insert(ch.unicode(), fm->horizontalAdvance(ch));
        width += *it;
        widest = qMax(widest, width);
    }
    const int needed = platform::PixelsToTwipsX(widest) + 90;
    if (needed > grid->ColWidth(col))
        grid->setColWidth(col, needed);
    if (rowHeight) {
        const int height = platform::PixelsToTwipsY(fm->lineSpacing() * lines) + 40;
        if (height > grid->RowHeight(row))
            grid->setRowHeight(row, height);
    }
}

void FitRow(platform::FlexGrid *grid, int row, int firstCol, int lastCol, const QFont &font, bool rowHeight)
{
    for (int c = firstCol; c <= lastCol; ++c)
        FitCell(grid, row, c, font, rowHeight);
}

int tx(int twips) { return platform::TwipsToPixelsX(twips); }
int ty(int twips) { return platform::TwipsToPixelsY(twips); }

void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(tx(left), ty(top), tx(width), ty(height));
}

void ErrorBox(const QString &text) { ui::MsgBox(text, ui::vbInformation); }

} // namespace contracts::gui

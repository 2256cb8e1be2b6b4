#include "ui_common.h"

#include "platform/flexgrid.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QFontMetrics>
#include <QWidget>

namespace contracts::gui {

void FitCell(platform::FlexGrid *grid, int row, int col, const QFont &font, bool rowHeight)
{
    const QFontMetrics fm(font);
    const QString text = grid->TextMatrix(row, col);
    const QRect box = fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text);
    const int width = platform::PixelsToTwipsX(box.width()) + 90;
    if (width > grid->ColWidth(col))
        grid->setColWidth(col, width);
    if (rowHeight) {
        const int lines = qMax(1, int(text.count(QLatin1Char('\n'))) + 1);
        const int height = platform::PixelsToTwipsY(qMax(box.height(), fm.lineSpacing() * lines)) + 40;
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

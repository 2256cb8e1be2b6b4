#include "ui_common.h"

#include "platform/flexgrid.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QFontMetrics>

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

void ErrorBox(const QString &text) { ui::MsgBox(text, ui::vbInformation); }

} // namespace contracts::gui

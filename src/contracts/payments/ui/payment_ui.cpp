#include "payment_ui.h"

#include "common/lookups.h"
#include "platform/clock.h"

#include "platform/flexgrid.h"
#include "platform/twips.h"

#include <QFontMetrics>
#include <QPushButton>

namespace contracts::payments::gui {

QDate ServerToday()
{
    try {
        const QDate d = common::ServerDateTime(db::main()).date();
        if (d.isValid())
            return d;
    } catch (const db::Error &) {
    }
    return platform::today();
}

void NoDefaultButtons(QWidget *window)
{
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

void FitColumns(platform::FlexGrid *grid, int firstCol, int lastCol, const QFont &font)
{
    const QFontMetrics fm(font);
    for (int c = firstCol; c <= lastCol; ++c) {
        int widest = 0;
        for (int r = grid->FixedRows(); r < grid->Rows(); ++r) {
            const QString t = grid->TextMatrix(r, c);
            if (!t.isEmpty())
                widest = qMax(widest, fm.horizontalAdvance(t));
        }
        const int needed = platform::PixelsToTwipsX(widest) + 90;
        if (widest > 0 && needed > grid->ColWidth(c))
            grid->setColWidth(c, needed);
    }
}

} // namespace contracts::payments::gui

#include "payment_ui.h"

#include "common/lookups.h"
#include "platform/clock.h"
#include "platform/flexgrid.h"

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

void FitColumns(platform::FlexGrid *grid, int firstCol, int lastCol)
{
    for (int c = firstCol; c <= lastCol; ++c) {
        const int widest = grid->widestText(c, grid->FixedRows());
        const int needed = widest + 90;
        if (widest > 0 && needed > grid->ColWidth(c))
            grid->setColWidth(c, needed);
    }
}

} // namespace contracts::payments::gui

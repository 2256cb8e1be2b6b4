#include "layout.h"

#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/twips.h"

#include <QFont>
#include <algorithm>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

namespace {

// The width in twips of the widest cell of a column (each line of a cell on
// its own), plus the margin; 0 when the column is not fitted or the grid has
// no rows. A column whose cells are all empty is the margin wide. Beside a
// text the margin is the grid's own room where that is wider (the text's
// distance from either side of its cell and the grid line), so that the
// widest text shows whole and not cut with an ellipsis.
int fittedWidth(const platform::FlexGrid *grid, int col, const QFont &font)
{
    constexpr int kMarginTwips = 90;
    if (grid->ColAlignmentFixed(col) == platform::FlexGrid::flexAlignGeneral || grid->Rows() == 0)
        return 0;
    const int widest = grid->widestText(col, font);
    return widest == 0 ? kMarginTwips : widest + std::max(kMarginTwips, grid->cellPaddingTwips());
}

void fit(platform::FlexGrid *grid, const QWidget *form, bool always)
{
    if (!grid)
        return;
    const QFont font = (form ? form : grid)->font();
    for (int c = 0; c < grid->Cols(); ++c) {
        const int width = fittedWidth(grid, c, font);
        if (always || width != 0)
            grid->setColWidth(c, width);
    }
}

} // namespace

void CenterFormInMdi(QWidget *form, QMdiArea *area)
{
    if (!form)
        return;
    if (!area)
        area = platform::ScreenRegistry::instance().mdiArea();
    QWidget *window = form;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget()))
        window = sub;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window); sub && sub->mdiArea()) {
        QWidget *client = sub->mdiArea()->viewport();
        sub->move((client->width() - sub->width()) / 2, (client->height() - sub->height()) / 2);
        return;
    }
    const QSize size = window->isVisible() ? window->frameGeometry().size() : window->size();
    QRect client;
    if (area) {
        client = QRect(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
    } else if (QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        client = screen->availableGeometry();
    } else {
        return;
    }
    window->move(client.left() + (client.width() - size.width()) / 2,
                 client.top() + (client.height() - size.height()) / 2);
}

void AutoFitGridColumns(platform::FlexGrid *grid, const QWidget *form) { fit(grid, form, false); }

void AutoFitGridColumns2(platform::FlexGrid *grid, const QWidget *form) { fit(grid, form, true); }

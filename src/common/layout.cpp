#include "layout.h"

#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/twips.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

namespace {

// The width in twips of the widest cell of a column, plus the margin; 0 when
// the column is not fitted or the grid has no rows.
int fittedWidth(const platform::FlexGrid *grid, int col, const QFontMetrics &fm)
{
    constexpr int kMarginTwips = 90;
    if (grid->ColAlignmentFixed(col) == platform::FlexGrid::flexAlignGeneral)
        return 0;
    int width = 0;
    for (int r = 0; r < grid->Rows(); ++r) {
        int pixels = 0;
        for (const QString &line : grid->TextMatrix(r, col).split(QLatin1Char('\n')))
            pixels = std::max(pixels, fm.horizontalAdvance(line));
        width = std::max(width, platform::PixelsToTwipsX(pixels) + kMarginTwips);
    }
    return width;
}

void fit(platform::FlexGrid *grid, const QWidget *form, bool always)
{
    if (!grid)
        return;
    const QFontMetrics fm((form ? form : grid)->font());
    for (int c = 0; c < grid->Cols(); ++c) {
        const int width = fittedWidth(grid, c, fm);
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

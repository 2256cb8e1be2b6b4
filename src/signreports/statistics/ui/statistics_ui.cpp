/*
 * Runs a callback whenever a window's MDI child is activated, or just once from the event loop if
 * no MDI area holds it.
 */
#include "statistics_ui.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace signreports::gui {

void OnMdiActivation(QWidget *w, std::function<void()> activate)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    if (!area) {
        QTimer::singleShot(0, w, activate);
        return;
    }
    QPointer<QMdiSubWindow> self(sub);
    QObject::connect(area, &QMdiArea::subWindowActivated, w, [self, activate](QMdiSubWindow *s) {
        if (s && s == self)
            activate();
    });
    // An already active child sends no signal for this activation, so one call is queued.
    if (area->activeSubWindow() == sub)
        QTimer::singleShot(0, w, activate);
}

} // namespace signreports::gui

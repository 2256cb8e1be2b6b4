#include "approval_ui.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace approvals::gui {

void MaximiseOnActivation(QWidget *w)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    if (!area)
        return;
    QPointer<QMdiSubWindow> self(sub);
    QObject::connect(area, &QMdiArea::subWindowActivated, w, [self](QMdiSubWindow *s) {
        if (s && s == self && !s->isMaximized())
            s->showMaximized();
    });
    if (area->activeSubWindow() == sub)
        QTimer::singleShot(0, w, [self] {
            if (self)
                self->showMaximized();
        });
}

void CloseScreen(QWidget *w)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->close();
    else
        w->close();
}

} // namespace approvals::gui

/*
 * Hooks a window's MDI activation so that its sub-window gets maximised.
 */
#include "approval_ui.h"
#include "platform/screens.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace approvals::gui {

void MaximiseOnActivation(QWidget *w)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    if (!sub || !sub->mdiArea())
        return;
    // The callback may outlive the sub-window; QPointer turns null on its deletion.
    QPointer<QMdiSubWindow> self(sub);
    platform::OnMdiActivation(w, [self] {
        if (self && !self->isMaximized())
            self->showMaximized();
    });
}
} // namespace approvals::gui

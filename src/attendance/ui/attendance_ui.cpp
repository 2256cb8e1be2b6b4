#include "attendance_ui.h"

#include <QMdiSubWindow>

namespace attendance::gui {

void CloseScreen(QWidget *w)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->close();
    else
        w->close();
}

} // namespace attendance::gui

#include "desk_util.h"
#include "desk_screens.h"

#include "desk_window.h"
#include "platform/screens.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace documents {

namespace {
// Runs the desk's activation when its sub-window becomes the active one.
class ActivationWatch : public QObject {
public:
    explicit ActivationWatch(desk::frmXZTavrin *desk) : QObject(desk), m_desk(desk) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate && watched == m_desk->parentWidget())
            QMetaObject::invokeMethod(m_desk, [d = m_desk] { d->Form_Activate(); }, Qt::QueuedConnection);
        return false;
    }

private:
    desk::frmXZTavrin *m_desk;
};
} // namespace

void RegisterDeskScreens()
{
    platform::ScreenInfo info;
    info.hourglass = true;
    info.create = [] {
        auto *desk = new desk::frmXZTavrin;
        // The registry wraps the desk in an MDI sub-window after this; watch
        // its activation from then on.
        QMetaObject::invokeMethod(desk, [desk] {
            platform::OnMdiActivation(desk, [desk] { desk->Form_Activate(); }, platform::FirstActivation::Now);
        }, Qt::QueuedConnection);
        return desk;
    };
    platform::ScreenRegistry::instance().add(desk::DeskScreen, info);
}

} // namespace documents

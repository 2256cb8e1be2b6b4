#include "screens.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace platform {

struct ScreenRegistry::Impl {
    QHash<QString, ScreenInfo> infos;
    QHash<QString, QPointer<QWidget>> instances;
    QPointer<QMdiArea> area;
};

ScreenRegistry::ScreenRegistry() : d(new Impl) {}
ScreenRegistry::~ScreenRegistry() { delete d; }

ScreenRegistry &ScreenRegistry::instance()
{
    static ScreenRegistry registry;
    return registry;
}

void ScreenRegistry::add(const QString &name, ScreenInfo info) { d->infos.insert(name, std::move(info)); }
bool ScreenRegistry::contains(const QString &name) const { return d->infos.contains(name); }
QStringList ScreenRegistry::names() const
{
    QStringList all = d->infos.keys();
    all.sort();
    return all;
}
void ScreenRegistry::remove(const QString &name) { d->infos.remove(name); }
void ScreenRegistry::setMdiArea(QMdiArea *area) { d->area = area; }
QMdiArea *ScreenRegistry::mdiArea() const { return d->area; }

QWidget *ScreenRegistry::instanceOf(const QString &name) const
{
    auto it = d->instances.constFind(name);
    return it == d->instances.constEnd() ? nullptr : it->data();
}

QWidget *ScreenRegistry::show(const QString &name)
{
    auto it = d->infos.constFind(name);
    if (it == d->infos.constEnd())
        return nullptr;
    const ScreenInfo &info = *it;
    if (info.hourglass)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QWidget *w = instanceOf(name);
    if (!w) {
        w = info.create();
        if (!w) {
            if (info.hourglass)
                QGuiApplication::restoreOverrideCursor();
            return nullptr;
        }
        w->setAttribute(Qt::WA_DeleteOnClose);
        if (w->objectName().isEmpty())
            w->setObjectName(name);
        d->instances.insert(name, w);
        if (!info.ownWindow && d->area) {
            QMdiSubWindow *sub = d->area->addSubWindow(w);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->setWindowIcon(QIcon());
        }
    }
    QWidget *frame = w->parentWidget() && qobject_cast<QMdiSubWindow *>(w->parentWidget())
                         ? w->parentWidget() : w;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(frame)) {
        sub->show();
        w->show();
        if (d->area)
            d->area->setActiveSubWindow(sub);
        sub->raise();
    } else {
        w->show();
        w->raise();
        w->activateWindow();
    }
    if (info.hourglass)
        QGuiApplication::restoreOverrideCursor();
    return w;
}

void ScreenRegistry::closeAll()
{
    const auto instances = d->instances;
    for (const QPointer<QWidget> &w : instances) {
        if (!w)
            continue;
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            sub->close();
        else
            w->close();
    }
    if (d->area)
        d->area->closeAllSubWindows();
    QApplication::processEvents();
}

QWidget *ShowScreen(const QString &name) { return ScreenRegistry::instance().show(name); }

void CloseScreen(QWidget *screen)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(screen->parentWidget()))
        sub->close();
    else
        screen->close();
}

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
    if (area->activeSubWindow() == sub)
        QTimer::singleShot(0, w, activate);
}

} // namespace platform

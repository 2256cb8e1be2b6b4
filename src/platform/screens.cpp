#include "screens.h"
#include "itemtips.h"
#include "valueboxes.h"
#include "ui.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <map>
#include <utility>
#include <vector>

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
void ScreenRegistry::setMdiArea(QMdiArea *area)
{
    d->area = area;
    if (area) {
        KeepFocusInSubWindows();
        KeepSpinBoxValuesWhole();
        ShowCutItemsWhole();
    }
}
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

namespace {

// The MDI sub-window a widget lies in, or nullptr.
QMdiSubWindow *subWindowOf(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p))
            return sub;
    return nullptr;
}

// Sees every widget hidden in the application. Qt moves the focus off a
// hidden control only when its window is the active one, and then within the
// sub-window; a control hidden while the main window is inactive keeps the
// window's focus, and when the window is active again Qt passes that focus
// on along the whole main window, into whichever child window comes next.
// Here the focus is moved before Qt looks, active window or not.
class HiddenFocusGuard : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Hide && !e->spontaneous() && o->isWidgetType())
            keepFocusIn(static_cast<QWidget *>(o));
        return false;
    }

private:
    static void keepFocusIn(QWidget *hidden)
    {
        // Only the control hide() was called on (its children are hidden
        // with it), and only a control inside a screen that stays: a screen
        // or sub-window closing leaves the choice of the next child window
        // to the area.
        if (hidden->isWindow() || !hidden->isHidden())
            return;
        QWidget *focus = hidden->window()->focusWidget();
        if (!focus || (focus != hidden && !hidden->isAncestorOf(focus)))
            return;
        QMdiSubWindow *sub = subWindowOf(hidden);
        QWidget *screen = sub ? sub->widget() : nullptr;
        if (!screen || screen == hidden || !screen->isAncestorOf(hidden) || !sub->isVisible() || screen->isHidden())
            return;
        for (QWidget *next = focus->nextInFocusChain(); next && next != focus; next = next->nextInFocusChain()) {
            if (sub->isAncestorOf(next) && !hidden->isAncestorOf(next) && next->isVisibleTo(sub)
                && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        sub->setFocus(Qt::OtherFocusReason);
    }
};

constexpr char kActivationCount[] = "tavrinMdiActivations";

// The activations of a window that stays open when its loading failed,
// skipped while it had not read (each hook's last), run once a read again
// outside an activation (its 刷新, a click into it) succeeds: the window
// then shows what an opening shows.
class SkippedActivations : public QObject {
public:
    static SkippedActivations *of(QWidget *w, bool make)
    {
        for (QObject *o : w->children())
            if (auto *s = dynamic_cast<SkippedActivations *>(o))
                return s;
        return make ? new SkippedActivations(w) : nullptr;
    }
    void skip(int hook, const std::function<void()> &activate) { m_skipped[hook] = activate; }
    void forget(int hook) { m_skipped.erase(hook); }
    std::map<int, std::function<void()>> take() { return std::exchange(m_skipped, {}); }

private:
    explicit SkippedActivations(QWidget *w) : QObject(w) {}
    std::map<int, std::function<void()>> m_skipped;
};

// The window whose activation is reading it again (its skipped activations
// are that activation's round to run, not the read's).
QPointer<QWidget> g_activating;

void countActivation(QWidget *w) { w->setProperty(kActivationCount, w->property(kActivationCount).toInt() + 1); }

void runActivation(QWidget *w, int hook, const std::function<void()> &activate)
{
    // A window whose loading failed reads nothing more (it is closing),
    // unless it stays open: then its load runs again first, and its own
    // activation only once that succeeded.
    if (ui::LoadFailed(w)) {
        const QPointer<QWidget> before = std::exchange(g_activating, w);
        const bool read = ui::ReloadWindow(w, ui::Say::Quietly);
        g_activating = before;
        if (!read) {
            if (ui::UnloadedStaysOpen(w))
                SkippedActivations::of(w, true)->skip(hook, activate);
            return;
        }
    }
    if (SkippedActivations *skipped = SkippedActivations::of(w, false))
        skipped->forget(hook);
    countActivation(w);
    activate();
}

int g_nextHook = 0;

// One per MDI area: the only listener to the area's activation signal. It
// remembers the child window that was active last, so that the area's
// "none active" (the program lost focus) followed by the same child again
// is told apart from another child becoming active.
class MdiActivationWatch : public QObject {
public:
    static MdiActivationWatch *of(QMdiArea *area)
    {
        for (QObject *o : area->children())
            if (auto *watch = dynamic_cast<MdiActivationWatch *>(o))
                return watch;
        return new MdiActivationWatch(area);
    }

    QMdiSubWindow *current() const { return m_current; }

    void add(QWidget *w, QMdiSubWindow *sub, std::function<void()> activate, int id)
    {
        m_hooks.push_back({w, sub, std::move(activate), id});
    }

private:
    struct Hook {
        QPointer<QWidget> window;
        QPointer<QMdiSubWindow> sub;
        std::function<void()> activate;
        int id;
    };

    explicit MdiActivationWatch(QMdiArea *area) : QObject(area), m_current(area->currentSubWindow())
    {
        QObject::connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *s) { activated(s); });
    }

    void activated(QMdiSubWindow *s)
    {
        if (!s || s == m_current)
            return;
        m_current = s;
        std::erase_if(m_hooks, [](const Hook &h) { return !h.window || !h.sub; });
        // A copy: an activation may open or close windows (and so add hooks).
        const std::vector<Hook> hooks = m_hooks;
        for (const Hook &h : hooks)
            if (h.sub == s && h.window && m_current == s)
                runActivation(h.window, h.id, h.activate);
    }

    QPointer<QMdiSubWindow> m_current;
    std::vector<Hook> m_hooks;
};

void startWatch(QWidget *w, const std::function<void()> &activate, FirstActivation first)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    QPointer<QWidget> self(w);
    const int id = ++g_nextHook;
    auto runFirst = [self, id, activate] {
        if (self)
            runActivation(self, id, activate);
    };
    if (!area) {
        if (first == FirstActivation::Now)
            runFirst();
        else if (first == FirstActivation::Queued)
            QTimer::singleShot(0, w, runFirst);
        return;
    }
    MdiActivationWatch *watch = MdiActivationWatch::of(area);
    watch->add(w, sub, activate, id);
    if (watch->current() != sub)
        return;
    if (first == FirstActivation::Now)
        runFirst();
    else if (first == FirstActivation::Queued)
        QTimer::singleShot(0, w, runFirst);
}

// Starts the watch at a window's first show.
class WatchAtFirstShow : public QObject {
public:
    WatchAtFirstShow(QWidget *w, std::function<void()> activate, FirstActivation first)
        : QObject(w), m_activate(std::move(activate)), m_first(first)
    {
        w->installEventFilter(this);
    }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o == parent()) {
            o->removeEventFilter(this);
            startWatch(static_cast<QWidget *>(o), m_activate, m_first);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_activate;
    FirstActivation m_first;
};

} // namespace

void OnMdiActivation(QWidget *w, std::function<void()> activate, FirstActivation first)
{
    if (!w->isVisible() && !qobject_cast<QMdiSubWindow *>(w->parentWidget())) {
        new WatchAtFirstShow(w, std::move(activate), first);
        return;
    }
    startWatch(w, activate, first);
}

int MdiActivationCount(const QWidget *w) { return w->property(kActivationCount).toInt(); }

void RunSkippedActivations(QWidget *w)
{
    SkippedActivations *skipped = w && w != g_activating ? SkippedActivations::of(w, false) : nullptr;
    if (!skipped)
        return;
    const QPointer<QWidget> self(w);
    for (const auto &[hook, activate] : skipped->take()) {
        if (!self || ui::LoadFailed(self))
            return;
        countActivation(self);
        activate();
    }
}

void KeepFocusInSubWindows()
{
    static QPointer<HiddenFocusGuard> guard;
    if (guard || !qApp)
        return;
    guard = new HiddenFocusGuard(qApp);
    qApp->installEventFilter(guard);
}

} // namespace platform

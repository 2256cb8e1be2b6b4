#include "panels.h"

#include <QEvent>
#include <QRect>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace platform {

namespace {

constexpr char kPanelSize[] = "tavrinPanelSize";
// Where the panel's top left is wanted; none: centred.
constexpr char kPanelPlace[] = "tavrinPanelPlace";

// The screen `w` is part of: the widget an MDI sub-window holds, or the
// window of its own `w` lies in.
QWidget *screenOf(QWidget *w)
{
    QWidget *p = w;
    while (p->parentWidget() && !p->isWindow() && !qobject_cast<QMdiSubWindow *>(p->parentWidget()))
        p = p->parentWidget();
    return p;
}

// What `parent` shows of itself within its screen, in its own coordinates:
// a part of the window that runs past the window's edge holds a panel only
// as far as the window shows it.
QRect roomIn(const QWidget *parent)
{
    QRect room = parent->rect();
    for (const QWidget *a = parent->parentWidget(); a; a = a->parentWidget()) {
        room &= QRect(parent->mapFrom(a, QPoint(0, 0)), a->size());
        if (a->isWindow() || qobject_cast<const QMdiSubWindow *>(a->parentWidget()))
            break;
    }
    return room.isEmpty() ? parent->rect() : room;
}

void placeInside(QWidget *panel)
{
    const QRect room = roomIn(panel->parentWidget());
    const QSize size = panel->property(kPanelSize).toSize().boundedTo(room.size());
    const QVariant wanted = panel->property(kPanelPlace);
    const QPoint at = wanted.isValid() ? wanted.toPoint()
                                       : room.topLeft()
                                             + QPoint((room.width() - size.width()) / 2, (room.height() - size.height()) / 2);
    panel->setGeometry(qBound(room.left(), at.x(), room.left() + room.width() - size.width()),
                       qBound(room.top(), at.y(), room.top() + room.height() - size.height()), size.width(), size.height());
}

// Keeps the panel inside its window as the window (or the part of it the
// panel lies on) is resized, and places it again whenever it shows (a
// window made smaller while it hid its panel, as a maximised sub-window
// does while it is restored).
class PanelKeeper : public QObject {
public:
    explicit PanelKeeper(QWidget *panel) : QObject(panel), m_panel(panel)
    {
        panel->installEventFilter(this);
        panel->parentWidget()->installEventFilter(this);
        if (QWidget *screen = screenOf(panel->parentWidget()); screen != panel->parentWidget())
            screen->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_panel && e->type() == QEvent::Show)
            placeInside(m_panel);
        else if (o != m_panel && e->type() == QEvent::Resize && m_panel->isVisible())
            placeInside(m_panel);
        return QObject::eventFilter(o, e);
    }

private:
    QWidget *m_panel;
};

// The MDI sub-window `w` lies in, if any.
QMdiSubWindow *subWindowOf(QWidget *w)
{
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p))
            return sub;
    return nullptr;
}

// Grows the sub-window by what `window` (the panel's parent: the window, or
// a part of it that grows with it) lacks to hold `size`, within the area,
// moved back into it where it grew past its edge.
void growToHold(QWidget *window, QSize size)
{
    QMdiSubWindow *sub = subWindowOf(window);
    if (!sub || !sub->mdiArea() || sub->isMaximized())
        return;
    const QSize lack = (size - window->size()).expandedTo(QSize(0, 0));
    if (lack.width() == 0 && lack.height() == 0)
        return;
    const QSize area = sub->mdiArea()->viewport()->size();
    const QSize grown = (sub->size() + lack).boundedTo(area);
    sub->resize(grown);
    sub->move(qBound(0, sub->x(), qMax(0, area.width() - grown.width())),
              qBound(0, sub->y(), qMax(0, area.height() - grown.height())));
}

} // namespace

namespace {

void showInside(QWidget *panel, const QVariant &at)
{
    QWidget *window = panel ? panel->parentWidget() : nullptr;
    if (!window)
        return;
    panel->setProperty(kPanelPlace, at);
    if (!panel->property(kPanelSize).isValid()) {
        panel->setProperty(kPanelSize, panel->size());
        new PanelKeeper(panel);
    }
    growToHold(window, panel->property(kPanelSize).toSize() + QSize(qMax(0, at.toPoint().x()), qMax(0, at.toPoint().y())));
    placeInside(panel);
    panel->show();
    panel->raise();
}

} // namespace

void ShowPanelInside(QWidget *panel) { showInside(panel, QVariant()); }

void ShowPanelInside(QWidget *panel, QPoint at) { showInside(panel, at); }

} // namespace platform

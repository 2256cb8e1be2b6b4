/*
 * Draws captions that act as buttons and reports a press on one through its array's onClick with
 * the member's index. Entering a label calls the array's hover, which remembers one member at a
 * time and recolours both it and the one before. Text colour and pressed state both end in
 * applyStyle, which rebuilds the whole style sheet from them. The click runs on the press, not on
 * the release, so the press handler must cope with a callback that shows a message box or deletes
 * the label.
 */
#include "link_labels.h"

#include "platform/handcursor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace documents::paths::gui {

LinkLabel::LinkLabel(LinkArray *array, int index, const QString &text, QWidget *parent, const QColor &back)
    : QLabel(text, parent), m_array(array), m_index(index), m_back(back), m_text(Qt::white)
{
    setProperty("Tag", QStringLiteral("1"));
    setObjectName(QStringLiteral("Label1_%1").arg(index));
    setAlignment(Qt::AlignCenter);
    setContentsMargins(6, 2, 6, 2);
    paintText(m_text);
}

namespace {

// The relative luminance of a colour on the sRGB screen.
double luminance(const QColor &c)
{
    // Turns a channel from 0 to 1 back into linear light, so that black gives 0 and white gives 1.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

double LinkLabel::Contrast(const QColor &a, const QColor &b) { return contrast(a, b); }

void LinkLabel::paintText(const QColor &colour)
{
    m_text = colour;
    applyStyle();
}

QColor LinkLabel::pressedTextColour() const
{
    const QColor white(Qt::white), black(Qt::black);
    // On teal white wins with about 4.8 against 4.4 for black; on the light blue black wins with
    // about 6.4 against 3.3. A tie goes to white.
    return contrast(white, m_back) >= contrast(black, m_back) ? white : black;
}

void LinkLabel::applyStyle()
{
    const QString text = shownTextColour().name();
    // The border is there in both states (transparent when up), so that the
    // caption does not move when the label is pressed.
    setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border: 1px solid %3; }"
                                 " QLabel:disabled { color: #b0b0b0; }")
                      .arg(m_back.name(), text, m_pressed ? text : m_back.name()));
}

void LinkLabel::setPressed(bool on)
{
    // Release and hide both call this for labels that are already up; the early return spares them
    // a new style sheet.
    if (m_pressed == on)
        return;
    m_pressed = on;
    applyStyle();
}

void LinkLabel::click()
{
    // m_array turns null once the array is destroyed, so a label that outlives it ignores the
    // click.
    if (isEnabled() && m_array && m_array->onClick)
        m_array->onClick(m_index);
}

void LinkLabel::mousePressEvent(QMouseEvent *e)
{
    QLabel::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    setPressed(true);
    // The callback may delete this label, and self is then null, so no member is touched
    // afterwards.
    QPointer<LinkLabel> self(this);
    click();
    // A message box shown by the click takes the release: the label is up
    // again once the button is.
    if (self && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        setPressed(false);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *e)
{
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton)
        setPressed(false);
}

void LinkLabel::hideEvent(QHideEvent *e)
{
    QLabel::hideEvent(e);
    // A label hidden while held down may never get its release, and would otherwise come back
    // still pressed.
    setPressed(false);
}

void LinkLabel::enterEvent(QEnterEvent *e)
{
    QLabel::enterEvent(e);
    if (m_array)
        m_array->hover(m_index);
}

LinkArray::LinkArray(QObject *parent) : QObject(parent) {}

QColor LinkArray::windowBackground() { return QApplication::palette().color(QPalette::Base); }

LinkLabel *LinkArray::add(int index, const QString &text, QWidget *parent, const QColor &back)
{
    auto *l = new LinkLabel(this, index, text, parent, back);
    // A second label added under the same index takes the place of the first in the map.
    m_members.insert(index, l);
    return l;
}

void LinkArray::hover(int index)
{
    LinkLabel *l = m_members.value(index);
    // An unknown index gives null here, and a label whose tag is no longer "1" is left as it is.
    if (!l || l->property("Tag").toString() != QLatin1String("1"))
        return;
    l->paintText(Qt::red);
    const QString me = QString::number(index);
    // Entering the remembered member again must not repaint it, or the red just set would be lost.
    if (!m_hovered.isEmpty() && m_hovered != me)
        if (LinkLabel *before = m_members.value(m_hovered.toInt()))
            before->paintText(windowBackground());
    l->setCursor(platform::HandCursor());
    m_hovered = me;
}

void LinkArray::leaveToBackground()
{
    if (m_hovered.isEmpty())
        return;
    if (LinkLabel *l = m_members.value(m_hovered.toInt()))
        l->paintText(windowBackground());
    m_hovered.clear();
}

void LinkArray::watchBackground(QWidget *panel)
{
    // Tracking brings moves in with no button held down.
    panel->setMouseTracking(true);
    panel->installEventFilter(this);
}

bool LinkArray::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        // A move over a member that does not track the mouse comes on to its
        // panel: only the panel's own background restores the member.
        auto *panel = qobject_cast<QWidget *>(watched);
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        for (QWidget *under = panel ? panel->childAt(at) : nullptr; under && under != panel; under = under->parentWidget())
            if (auto *l = dynamic_cast<LinkLabel *>(under); l && m_members.value(l->index()) == l)
                return QObject::eventFilter(watched, event);
        leaveToBackground();
    } else if (event->type() == QEvent::Enter) {
        leaveToBackground();
    }
    // The event is only observed and goes on to the panel.
    return QObject::eventFilter(watched, event);
}

} // namespace documents::paths::gui

/*
 * Labels and pictures that turn mouse events into callbacks. A label's callbacks receive its
 * index, so one handler can serve many labels; an unset callback is skipped or replaced by the
 * label's own press border. Colours and the link mark are kept as state, and each change rebuilds
 * the style sheet from them.
 */
#include "desk_util.h"
#include "desk_label.h"

#include "platform/handcursor.h"

#include <QApplication>
#include <QMouseEvent>

namespace documents::desk {

DeskLabel::DeskLabel(int index, const QString &text, QWidget *parent) : QLabel(text, parent), m_index(index) {}

void DeskLabel::setLink(bool link)
{
    m_link = link;
    if (link) {
        setCursor(platform::HandCursor());
        // A link keeps the mouse moves over it: the container beneath it
        // sees them only once the mouse has left the link.
        setMouseTracking(true);
        // Blue is only a default: a colour set earlier stays, and unlinking does not take the blue
        // away.
        if (!m_text.isValid())
            m_text = QColor(0, 0, 255);
    } else {
        unsetCursor();
    }
    applyStyle();
}

// Leaving out the ground passes an invalid colour, which removes an earlier ground; setTextColor
// keeps it.
void DeskLabel::setColors(const QColor &text, const QColor &ground)
{
    m_text = text;
    m_ground = ground;
    applyStyle();
}

void DeskLabel::setTextColor(const QColor &text)
{
    m_text = text;
    applyStyle();
}

void DeskLabel::applyStyle()
{
    QString style;
    if (m_text.isValid())
        style += QStringLiteral("color: %1;").arg(m_text.name());
    // A ground takes the place of the underline, so a link shows one or the other.
    if (m_ground.isValid())
        style += QStringLiteral(" background: %1; padding: 1px 4px;").arg(m_ground.name());
    else if (m_link)
        style += QStringLiteral(" text-decoration: underline;");
    setStyleSheet(style);
}

void DeskLabel::mouseMoveEvent(QMouseEvent *e)
{
    QLabel::mouseMoveEvent(e);
    // Accepted after the base handler has run, so that its ignoring the event cannot pass the move
    // on to the parent.
    if (m_link)
        e->accept();
}

void DeskLabel::click()
{
    if (isEnabled() && onClick)
        onClick(m_index);
}

void DeskLabel::setPressed(bool pressed)
{
    if (!pressed)
        setFrameStyle(QFrame::NoFrame);
    else if (m_pressBorder)
        setFrameStyle(QFrame::Box | QFrame::Plain);
}

void DeskLabel::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        if (onPress)
            onPress(m_index);
        else
            setPressed(true);
    }
    QLabel::mousePressEvent(e);
}

void DeskLabel::mouseReleaseEvent(QMouseEvent *e)
{
    // The press look is undone before the click runs, so the click handler finds the label at
    // rest.
    if (onRelease)
        onRelease(m_index);
    else
        setPressed(false);
    // Letting go outside the label cancels the click. The base handler still runs afterwards, so
    // onClick must not delete the label directly.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        click();
    QLabel::mouseReleaseEvent(e);
}

void DeskLabel::enterEvent(QEnterEvent *e)
{
    if (m_link && onHover)
        onHover(m_index);
    QLabel::enterEvent(e);
}

// Read from the palette at every call, so a changed colour scheme is picked up.
QColor BarLinkText() { return QApplication::palette().color(QPalette::Base); }
QColor BarLinkGround() { return QColor(52, 101, 164); }

DeskImage::DeskImage(QWidget *parent) : QLabel(parent)
{
    setCursor(platform::HandCursor());
    // Without tracking, moves would arrive only while a button is held and onMouseMove would miss
    // plain hovering.
    setMouseTracking(true);
}

void DeskImage::mouseMoveEvent(QMouseEvent *e)
{
    if (onMouseMove)
        onMouseMove();
    QLabel::mouseMoveEvent(e);
}

void DeskImage::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        click();
    QLabel::mouseReleaseEvent(e);
}

} // namespace documents::desk

/*
 * A label that reports a click by passing its stored index to the onClick callback, so that one
 * handler can serve many labels. Turning it into a link changes its colours, cursor and tag and
 * enables the border drawn between press and release.
 */
#include "claim_label.h"

#include <QMouseEvent>

#include "platform/handcursor.h"

namespace expenses::gui {

QColor LinkTeal() { return QColor(0, 132, 132); }
QColor LinkRed() { return QColor(255, 128, 128); }

ClaimLabel::ClaimLabel(int index, const QString &text, QWidget *parent)
    : QLabel(text, parent), m_index(index)
{
    setObjectName(QStringLiteral("Label1_%1").arg(index));
}

void ClaimLabel::makeLink(const QColor &background)
{
    m_link = true;
    m_tag = QStringLiteral("1");
    setAlignment(Qt::AlignCenter);
    // Without this a QLabel leaves its background unpainted, and the Window colour set below would
    // not show.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(200, 200, 200));
    setPalette(p);
    setMargin(3);
    setCursor(platform::HandCursor());
}

void ClaimLabel::click()
{
    // isVisible() is also false when a parent is hidden, so a label on a closed panel ignores this
    // call.
    if (!isEnabled() || !isVisible())
        return;
    if (onClick)
        onClick(m_index);
}

void ClaimLabel::mousePressEvent(QMouseEvent *e)
{
    if (m_link && e->button() == Qt::LeftButton)
        setFrameStyle(QFrame::Box | QFrame::Plain);
    QLabel::mousePressEvent(e);
}

void ClaimLabel::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_link)
        setFrameStyle(QFrame::NoFrame);
    QLabel::mouseReleaseEvent(e);
    // Letting go outside the label cancels the click, as with a button.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
        onClick(m_index);
}

} // namespace expenses::gui

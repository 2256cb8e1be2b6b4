#include "desk_util.h"
#include "desk_label.h"

#include "platform/handcursor.h"

#include <QMouseEvent>

namespace documents::desk {

DeskLabel::DeskLabel(int index, const QString &text, QWidget *parent) : QLabel(text, parent), m_index(index) {}

void DeskLabel::setLink(bool link)
{
    m_link = link;
    if (link) {
        setCursor(platform::HandCursor());
        setStyleSheet(QStringLiteral("color: #0000ff; text-decoration: underline;"));
    } else {
        unsetCursor();
    }
}

void DeskLabel::click()
{
    if (isEnabled() && onClick)
        onClick(m_index);
}

void DeskLabel::mousePressEvent(QMouseEvent *e)
{
    if (m_pressBorder && e->button() == Qt::LeftButton)
        setFrameStyle(QFrame::Box | QFrame::Plain);
    QLabel::mousePressEvent(e);
}

void DeskLabel::mouseReleaseEvent(QMouseEvent *e)
{
    setFrameStyle(QFrame::NoFrame);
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

DeskImage::DeskImage(QWidget *parent) : QLabel(parent) { setCursor(platform::HandCursor()); }

void DeskImage::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        click();
    QLabel::mouseReleaseEvent(e);
}

} // namespace documents::desk

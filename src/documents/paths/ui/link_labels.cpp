#include "link_labels.h"

#include "platform/handcursor.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>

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

void LinkLabel::paintText(const QColor &colour)
{
    m_text = colour;
    setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; } QLabel:disabled { color: #b0b0b0; }")
                      .arg(m_back.name(), colour.name()));
}

void LinkLabel::click()
{
    if (isEnabled() && m_array && m_array->onClick)
        m_array->onClick(m_index);
}

void LinkLabel::mousePressEvent(QMouseEvent *e)
{
    QLabel::mousePressEvent(e);
    if (e->button() == Qt::LeftButton)
        click();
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
    m_members.insert(index, l);
    return l;
}

void LinkArray::hover(int index)
{
    LinkLabel *l = m_members.value(index);
    if (!l || l->property("Tag").toString() != QLatin1String("1"))
        return;
    l->paintText(Qt::red);
    const QString me = QString::number(index);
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
    panel->setMouseTracking(true);
    panel->installEventFilter(this);
}

bool LinkArray::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
        leaveToBackground();
    return QObject::eventFilter(watched, event);
}

} // namespace documents::paths::gui

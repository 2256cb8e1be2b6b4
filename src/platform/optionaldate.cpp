#include "optionaldate.h"

#include <QCalendarWidget>
#include <QChildEvent>
#include <QEvent>

namespace platform {

namespace {

// The box's lowest date stands for no date; no record's date is that old.
const QDate NoDate(1752, 9, 14);

} // namespace

OptionalDateEdit::OptionalDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setMinimumDate(NoDate);
    // One blank: an empty text would turn the special value off.
    setSpecialValueText(QStringLiteral(" "));
    // Qt makes the calendar when it first opens (a click on the arrow, or
    // the keyboard); asking for it here would make it for every box.
    setCalendarPopup(true);
}

bool OptionalDateEdit::event(QEvent *event)
{
    // The calendar's window, just made, is polished as it first shows,
    // before the calendar in it shows: watched from then on.
    if (event->type() == QEvent::ChildPolished && !m_calendarWatched) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType() && static_cast<QWidget *>(child)->isWindow() && child->findChild<QCalendarWidget *>()) {
            m_calendarWatched = true;
            calendarWidget()->installEventFilter(this);
        }
    }
    return QDateEdit::event(event);
}

bool OptionalDateEdit::isBlank() const { return date() == NoDate; }

QDate OptionalDateEdit::chosenDate() const { return isBlank() ? QDate() : date(); }

void OptionalDateEdit::showDate(const QDate &date) { setDate(date.isValid() ? date : NoDate); }

void OptionalDateEdit::stepBy(int steps)
{
    if (isBlank()) {
        if (m_start.isValid())
            setDate(m_start);
        return;
    }
    QDateEdit::stepBy(steps);
}

QAbstractSpinBox::StepEnabled OptionalDateEdit::stepEnabled() const
{
    if (isBlank())
        return m_start.isValid() ? StepUpEnabled | StepDownEnabled : StepNone;
    return QDateEdit::stepEnabled();
}

bool OptionalDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    // The calendar opened on the blank box shows the starting month; only a
    // click on a day sets the date.
    if (watched == calendarWidget() && event->type() == QEvent::Show && isBlank() && m_start.isValid())
        calendarWidget()->setCurrentPage(m_start.year(), m_start.month());
    return QDateEdit::eventFilter(watched, event);
}

} // namespace platform

#include "optionaldate.h"

#include <QCalendarWidget>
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
    setCalendarPopup(true);
    calendarWidget()->installEventFilter(this);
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

// A date box that may hold no date: a record whose date is not set shows
// the box blank, and it reads back as no date until the user sets one. From
// the blank box a step (arrow key, wheel) or the calendar starts at the date
// given as the starting one (today by the server's clock, as the window
// read it), so setting a date is one step or one click.
#pragma once

#include <QDate>
#include <QDateEdit>

namespace platform {

class OptionalDateEdit : public QDateEdit {
public:
    explicit OptionalDateEdit(QWidget *parent = nullptr);

    // The date shown, or an invalid date when the box is blank.
    QDate chosenDate() const;
    // Shows `date`, or the blank box for an invalid one.
    void showDate(const QDate &date);
    bool isBlank() const;
    // Where a step or the calendar starts from the blank box.
    void setStartDate(const QDate &date) { m_start = date; }

protected:
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    QDate m_start;
    bool m_calendarWatched = false;
};

} // namespace platform

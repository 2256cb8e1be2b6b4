#include "platform/optionaldate.h"

#include <QCalendarWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(OptionalDate, ABlankBoxReadsAsNoDateUntilTheUserSetsOne)
{
    platform::OptionalDateEdit box;
    box.setDisplayFormat(QStringLiteral("yyyy年MM月dd日"));
    const QDate start(2026, 12, 19);
    box.setStartDate(start);

    box.showDate(QDate(2026, 12, 16));
    EXPECT_EQ(box.chosenDate(), QDate(2026, 12, 16));
    EXPECT_EQ(box.text(), QStringLiteral("2026年12月16日"));

    // No date: blank, read back as none.
    box.showDate(QDate());
    EXPECT_TRUE(box.isBlank());
    EXPECT_TRUE(box.text().trimmed().isEmpty());
    EXPECT_FALSE(box.chosenDate().isValid());

    // A step up or down from the blank box sets the starting date.
    box.show();
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.chosenDate(), start);
    box.showDate(QDate());
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.chosenDate(), start);

    // The calendar is made when it first opens, not with the box.
    EXPECT_TRUE(box.findChildren<QCalendarWidget *>().isEmpty());

    // The calendar opened on the blank box shows the starting month, and
    // opening it sets nothing.
    box.showDate(QDate());
    box.resize(200, 30);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 6, box.height() / 2)); // the arrow
    QCalendarWidget *calendar = box.calendarWidget();
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->yearShown(), 2026);
    EXPECT_EQ(calendar->monthShown(), 12);
    EXPECT_TRUE(box.isBlank());
    calendar->window()->hide();
    EXPECT_TRUE(box.isBlank());
}

TEST(OptionalDate, WithoutAStartingDateTheBlankBoxStaysBlank)
{
    platform::OptionalDateEdit box;
    box.showDate(QDate());
    box.show();
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_TRUE(box.isBlank());
}

} // namespace

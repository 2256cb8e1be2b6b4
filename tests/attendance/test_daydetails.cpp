// The month view's day details: the punch days chosen for a day, the
// matching result with its items, and the punches by day.
#include "attendance/attendance_schema.h"
#include "attendance/daydetails.h"
#include "testdb.h"

#include <gtest/gtest.h>

using namespace attendance;

// Actual times decide the two dates first, then planned times, and the day passed in last. In the
// third case the plan ends on the 5th, but the actual end at 00:10 moves the second date to the
// 6th.
TEST(DayDetailsRules, ThePunchDaysFollowTheActualTimesThenThePlan)
{
    struct Case {
        QString actualStart, actualEnd, plannedStart, plannedEnd, first, second;
    } cases[] = {
        {"无", "无", "20240205 08:00", "20240205 17:00", "20240205", "20240205"},  // day shift
        {"无", "无", "20240205 20:00", "20240206 08:00", "20240205", "20240206"},  // night shift
        {"20240205 07:55", "20240206 00:10", "20240205 08:00", "20240205 17:00", "20240205", "20240206"},
        {"无", "无", "休息", "", "20240207", "20240207"},
        {"无", "无", "未排班", "", "20240207", "20240207"},
    };
    for (const Case &c : cases) {
        // The day passed in, the 7th, occurs in no start or end time, so a result of 20240207 can
        // only come from the fallback.
        const auto [first, second] = PunchDays(c.actualStart, c.actualEnd, c.plannedStart, c.plannedEnd, "20240207");
        EXPECT_EQ(first, c.first) << c.plannedStart.toStdString();
        EXPECT_EQ(second, c.second) << c.plannedStart.toStdString();
    }
}

TEST(DayDetailsStore, MatchingItemsAndPunches)
{
    testsupport::TestDatabase tdb;
    db::Db d = db::main();
    CreateAttendanceTables(d);
    const QDate day(2024, 2, 5);
    EXPECT_FALSE(MatchingOfDay(d, "10", day, {}).found);
    const qint64 id = d.insert("INSERT INTO 考勤机数据匹配信息 (工号, 考勤日期, 实际上班, 实际下班, 匹配情况) VALUES ('10', ?, ?, NULL, NULL)",
                               {day, QDateTime(day, QTime(7, 55))}, "id");
    d.exec("INSERT INTO 考勤机数据匹配信息详细 (匹配ID, 考勤项目代号, 数量, 情况说明) VALUES (?, '101', '10', '迟到')", {id});
    // ZZ is missing from the names passed below and its quantity is NULL. The item must still be
    // listed, with both texts empty.
    d.exec("INSERT INTO 考勤机数据匹配信息详细 (匹配ID, 考勤项目代号, 数量, 情况说明) VALUES (?, 'ZZ', NULL, NULL)", {id});
    const DayMatching m = MatchingOfDay(d, "10", day, {{"00", "正常"}, {"101", "迟到"}});
    EXPECT_TRUE(m.found);
    EXPECT_EQ(m.actualStart, "20240205 07:55");
    EXPECT_EQ(m.actualEnd, "无");
    EXPECT_EQ(m.remarks, "");
    ASSERT_EQ(m.items.size(), 2);
    EXPECT_EQ(m.items[0].name, "迟到");
    EXPECT_EQ(m.items[0].quantity, "10");
    EXPECT_EQ(m.items[1].name, "");
    EXPECT_EQ(m.items[1].quantity, "");

    // The punches fall on the 5th, 6th, 7th and 4th. The last two lie just outside the range asked
    // for first, so they show that both ends are respected.
    for (const QDateTime &t : {QDateTime(day, QTime(20, 0)), QDateTime(day.addDays(1), QTime(8, 1)),
                               QDateTime(day.addDays(2), QTime(8, 0)), QDateTime(day.addDays(-1), QTime(9, 0))})
        d.exec("INSERT INTO 考勤机数据 (CodeNo, 时间, 考勤机编号) VALUES ('10', ?, '01')", {t});
    EXPECT_EQ(PunchTimesOn(d, "10", "20240205", "20240206"), QStringList({"2024-02-05 20:00", "2024-02-06 08:01"}));
    EXPECT_EQ(PunchTimesOn(d, "10", "20240205", "20240205"), QStringList({"2024-02-05 20:00"}));
    const auto month = MonthPunchTimes(d, "10", 2024, 2);
    // The month's result is keyed by day of the month and holds times without dates; four days
    // with punches give four entries.
    EXPECT_EQ(month.value(5), QStringList({"20:00"}));
    EXPECT_EQ(month.value(4), QStringList({"09:00"}));
    EXPECT_EQ(month.size(), 4);
}

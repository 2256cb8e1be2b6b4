// The month grid's rows and day plans, on a small department in February
// 2024 (29 days).
#include "attendance/attendance_schema.h"
#include "attendance/monthview.h"
#include "common/schema.h"
#include "testdb.h"

#include <gtest/gtest.h>

using namespace attendance;

namespace {

class MonthGridTest : public ::testing::Test {
protected:
    // Members are initialised in the order declared, so the test database exists before db::main()
    // is called for the handle.
    testsupport::TestDatabase tdb;
    db::Db d = db::main();

    void SetUp() override
    {
        common::CreateOrgTables(d);
        CreateAttendanceTables(d);
        d.exec("INSERT INTO 岗位类别 (岗位类别编号, 岗位类别名称) VALUES ('1', '乙类'), ('2', '甲类')");
        // A null end date means the post is still held. Person 11 starts on 20 February, inside
        // the month, and gets a row; 13 leaves on 31 January, the day before it, and gets none.
        // Job numbers are text, so 9 and 10 show how the rows are ordered: plain text order would
        // put 10 first.
        const QList<std::tuple<QString, QString, QString, QString, QDate, QVariant>> staff = {
            // job, name, post, category, from, to
            {"9", "常九", "PA", "1", QDate(2020, 1, 1), QVariant()},
            {"10", "排十", "PB", "2", QDate(2020, 1, 1), QVariant()},
            {"11", "休十一", "PC", "2", QDate(2024, 2, 20), QVariant()},
            {"12", "无十二", "PD", "1", QDate(2020, 1, 1), QVariant()},
            {"13", "走十三", "PE", "1", QDate(2020, 1, 1), QDate(2024, 1, 31)},
        };
        for (const auto &[no, name, post, cat, from, to] : staff) {
            d.exec("INSERT INTO 员工档案 (工号, 姓名) VALUES (?, ?)", {no, name});
            d.exec("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 岗位类别代号) VALUES (?, ?, 'D', ?, ?)",
                   {post, "岗" + post, no, cat});
            d.exec("INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期, 离岗日期) VALUES (?, ?, ?, ?)", {post, no, from, to});
        }
        // Two regular settings (one ended) give one row.
        d.exec("INSERT INTO 员工考勤部门设置 (员工编号, 常日班, 设置日期, 终止日期) VALUES ('9', 1, ?, ?)",
               {QDate(2020, 1, 1), QDate(2021, 1, 1)});
        d.exec("INSERT INTO 员工考勤部门设置 (员工编号, 常日班, 设置日期) VALUES ('9', 1, ?)", {QDate(2022, 1, 1)});
        // These hours differ from the 09:00 and 17:00 returned when the table is empty, so a plan
        // showing 08:30 must come from this row.
        d.exec("INSERT INTO 常日班上下班时间设置 (上班时间, 下班时间) VALUES ('08:30', '17:30')");
        // Days 0, 30 and 32 do not exist in a 29-day February; the grid must still build with them
        // in the table.
        for (const auto &[day, kind] : QList<std::pair<int, QString>>{{1, "双休日"}, {2, "春节"}, {0, "双休日"}, {30, "双休日"}, {32, "x"}})
            d.exec("INSERT INTO 年度假期设置 (年月, 日期, 类型) VALUES (202402, ?, ?)", {day, kind});
        auto roster = [&](const QString &no, const QString &date, const QVariant &on, const QVariant &off, int rest,
                          const QVariant &shift = QVariant()) {
            d.exec("INSERT INTO 员工工作时间表 (工号, 日期, 上班时间, 下班时间, 班次代号, 休假) VALUES (?, ?, ?, ?, ?, ?)",
                   {no, date, on, off, shift, rest});
        };
        // From 20:00 to 08:00 the next day is expected as a night shift. The row after it, 08:00
        // to 23:00, ends on its own date and counts as a day shift although it runs late.
        roster("10", "20240205", "20240205 20:00", "20240206 08:00", 0, "B");
        roster("10", "20240206", "20240206 08:00", "20240206 23:00", 0, "A");
        // Valid times do not outweigh the rest flag, so the 7th is expected as rest. The next
        // three rows have the flag at 0 but a null start, unreadable times or a seven-character
        // date, and those days come out as rest too.
        roster("10", "20240207", "20240207 08:00", "20240207 17:00", 1);
        roster("10", "20240208", QVariant(), "20240208 17:00", 0);
        roster("10", "20240209", "abc", "def", 0);
        roster("10", "2024021", "20240210 08:00", "20240210 17:00", 0);
        roster("11", "20240203", QVariant(), QVariant(), 1);
        // The neighbouring months' days stay out of February.
        roster("10", "20240131", "20240131 08:00", "20240131 17:00", 0, "A");
        // Matched by day number alone, this row would turn 1 February into a day shift; the test
        // expects rest there.
        roster("10", "20240301", "20240301 08:00", "20240301 17:00", 0, "A");
        auto punch = [&](const QString &no, const QDateTime &at) {
            d.exec("INSERT INTO 考勤机数据 (CodeNo, 时间, 考勤机编号) VALUES (?, ?, '01')", {no, at});
        };
        punch("10", QDateTime(QDate(2024, 2, 5), QTime(19, 58)));
        // A second punch on the same day adds nothing, because the punched days form a set: person
        // 10 ends with just 5.
        punch("10", QDateTime(QDate(2024, 2, 5), QTime(21, 0)));
        punch("10", QDateTime(QDate(2024, 1, 31), QTime(8, 0)));
        punch("10", QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
        // At 08:00 on the last day, this punch would be lost by a range that stops at the midnight
        // beginning the 29th.
        punch("12", QDateTime(QDate(2024, 2, 29), QTime(8, 0)));
    }
};

} // namespace

TEST_F(MonthGridTest, EachHoldingGetsOneRowWithItsDaysPlan)
{
    // Plans, times and day kinds are indexed by day of the month, so index 5 is 5 February.
    const MonthGrid g = BuildMonthGrid(d, "D", 2024, 2, false, ReadRegularHours(d));
    EXPECT_EQ(g.days, 29);
    EXPECT_EQ(g.dayKinds[1], WeekendDay);
    EXPECT_EQ(g.dayKinds[2], OtherHoliday);
    EXPECT_EQ(g.dayKinds[3], WorkingDay);
    QStringList jobs;
    for (const MonthRow &r : g.rows)
        jobs << r.jobNo;
    EXPECT_EQ(jobs, QStringList({"9", "10", "11", "12"})); // 9 before 10; 13 left in January

    const MonthRow &regular = g.rows[0];
    EXPECT_TRUE(regular.regular);
    EXPECT_EQ(regular.plan[1], PlanState::Rest);
    EXPECT_EQ(regular.plan[2], PlanState::Rest);
    EXPECT_TRUE(regular.dayTimes[1].isEmpty());
    EXPECT_EQ(regular.plan[3], PlanState::DayShift); // a Saturday not listed works
    // Person 9 has no roster row; the text joins the date to the regular hours passed in, start
    // and end on separate lines.
    EXPECT_EQ(regular.dayTimes[5], "20240205 08:30\r\n20240205 17:30");

    const MonthRow &rostered = g.rows[1];
    EXPECT_FALSE(rostered.regular);
    EXPECT_EQ(rostered.plan[5], PlanState::NightShift);
    EXPECT_EQ(rostered.dayTimes[5], "20240205 20:00\r\n20240206 08:00");
    EXPECT_EQ(rostered.shiftCodes[5], "B");
    EXPECT_EQ(rostered.plan[6], PlanState::DayShift);
    for (int day : {7, 8, 9, 10, 1, 29}) // rest, NULL time, bad times, bad date, no row
        EXPECT_EQ(rostered.plan[day], PlanState::Rest) << day;
    EXPECT_EQ(rostered.punchDays, QSet<int>({5}));

    EXPECT_EQ(g.rows[2].plan[3], PlanState::Rest); // only a rest row: every day rest
    // Person 12 has neither a regular setting nor a roster row, so the plan is unknown rather than
    // rest, yet the punch is still recorded.
    EXPECT_EQ(g.rows[3].plan[29], PlanState::Unknown);
    EXPECT_EQ(g.rows[3].punchDays, QSet<int>({29}));

    // By post category: 乙类 (9, 12) before 甲类 (10, 11).
    const MonthGrid byCat = BuildMonthGrid(d, "D", 2024, 2, true, ReadRegularHours(d));
    jobs.clear();
    for (const MonthRow &r : byCat.rows)
        jobs << r.jobNo;
    EXPECT_EQ(jobs, QStringList({"9", "12", "10", "11"}));
}

TEST_F(MonthGridTest, ItemsHoursAndShiftColours)
{
    RegularHours none;
    // Removing the fixture's row makes ReadRegularHours fall back to its default hours.
    d.exec("DELETE FROM 常日班上下班时间设置");
    none = ReadRegularHours(d);
    EXPECT_EQ(none.start, "09:00");
    EXPECT_EQ(none.end, "17:00");
    d.exec("INSERT INTO 考勤类别 (考勤类别编号, 类别) VALUES ('2', '请假'), ('1', '异常')");
    d.exec("INSERT INTO 考勤项目 (考勤项目编号, 考勤项目, 考勤类别) VALUES ('201', '事假', '2'), ('101', '迟到', '1'), ('900', '孤项', '9')");
    // Four fixed codes come first, then the stored items: 101 precedes 201 although it was
    // inserted later, and 900 is dropped because its category 9 has no row.
    const auto items = ReadAttendanceItems(d);
    QStringList codes;
    for (const auto &[code, name] : items)
        codes << code;
    EXPECT_EQ(codes, QStringList({"00", "99", "DD", "YB", "101", "201"}));

    // With no shifts stored the list still holds one entry, so its size does not tell whether any
    // exist.
    EXPECT_EQ(ReadShifts(d).size(), 1); // one empty entry
    d.exec("INSERT INTO 班次设置 (班次代号, 颜色) VALUES ('A', 255), ('B', NULL), ('C', -5)");
    // Colour 1 is not negative or NULL, but this shift ended in 2020, so D gets the same fallback
    // colour as B and C.
    d.exec("INSERT INTO 班次设置 (班次代号, 颜色, 终止日期) VALUES ('D', 1, ?)", {QDate(2020, 1, 1)});
    const QList<Shift> shifts = ReadShifts(d);
    EXPECT_EQ(ShiftColour(shifts, "A"), 255);
    EXPECT_EQ(ShiftColour(shifts, "B"), 12779458);
    EXPECT_EQ(ShiftColour(shifts, "C"), 12779458);
    EXPECT_EQ(ShiftColour(shifts, "D"), 12779458);
}

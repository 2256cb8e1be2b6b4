// The day planner's rules: greeting, summary, calendar layout, the time
// cell, the entry checks and the writes on the user's own rows.
#include "attendance/attendance_schema.h"
#include "attendance/planner.h"
#include "testdb.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace attendance;

// gtest finds this overload through argument-dependent lookup, so it belongs in the global
// namespace with QString. It makes failed comparisons print readable text; null and empty strings
// look alike in that output.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

TEST(PlannerRules, GreetingFollowsTheHour)
{
    // The hours sit on both sides of each change of greeting: 10 and 11, 13 and 14, 17 and 18,
    // plus the two ends of the day. The trailing space is part of the text.
    const std::pair<int, const char *> cases[] = {{0, "早上好 "},  {10, "早上好 "}, {11, "中午好 "}, {12, "中午好 "},
                                                  {13, "中午好 "}, {14, "下午好 "}, {17, "下午好 "}, {18, "晚上好 "},
                                                  {23, "晚上好 "}};
    for (const auto &[hour, text] : cases)
        EXPECT_EQ(Greeting(hour), QString::fromUtf8(text)) << hour;
}

TEST(PlannerRules, SummaryAndKindTexts)
{
    EXPECT_EQ(SummaryText(0, 0), "今天安排：无");
    EXPECT_EQ(SummaryText(3, 1), "今天安排：共 3 项 其中有 1 项重要安排");
    EXPECT_EQ(SummaryText(2, 0), "今天安排：共 2 项");
    PlannerEntry note{1, "09:00", "", "出差", true};
    // The second argument chooses between out-of-office and memo kinds, and flagZero picks one of
    // the pair. A missing end time leaves its line empty, so the kind stays on the third line.
    EXPECT_EQ(TimeCellText(note, true), "09:00\r\n\r\n公出");
    PlannerEntry memo{2, "09:00", "10:30", "会", false};
    EXPECT_EQ(TimeCellText(memo, false), "09:00\r\n10:30\r\n一般安排");
    // Each mode has one kind stored as 0 and one as 1, so the flag names a kind only together with
    // the mode.
    EXPECT_EQ(FlagOfKind("重要安排"), 0);
    EXPECT_EQ(FlagOfKind("公出"), 0);
    EXPECT_EQ(FlagOfKind("请假"), 1);
    EXPECT_EQ(FlagOfKind("一般安排"), 1);
}

TEST(PlannerRules, TheCalendarPlacesEachMonth)
{
    // Cells count from 0 with Sunday first, so the first cell is the weekday of the 1st and the
    // last is that plus the days minus one: for February 2024, 4 + 29 - 1 = 32.
    struct Case {
        int year, month, firstCell, lastCell;
    } cases[] = {
        {2013, 9, 0, 29},  // starts on a Sunday
        {2011, 10, 6, 36}, // 31 days from a Saturday: the last cell used
        {2015, 2, 0, 27},  // 28-day February from a Sunday: exactly four rows
        {2024, 2, 4, 32},  // leap year: 29 days
        {1900, 2, 4, 31},  // a century year not divisible by 400
        {2000, 2, 2, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.year << "-" << c.month);
        const QList<int> cells = MonthCells(c.year, c.month);
        EXPECT_EQ(cells.indexOf(1), c.firstCell);
        EXPECT_EQ(cells.lastIndexOf(DaysInMonth(c.year, c.month)), c.lastCell);
    }
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    // A day the target month lacks becomes its last day, so 31 turns into 30 in April; a day that
    // fits is kept.
    EXPECT_EQ(KeptTitleDay(31, 2024, 4), 30);
    EXPECT_EQ(KeptTitleDay(31, 2023, 2), 28);
    EXPECT_EQ(KeptTitleDay(15, 2023, 2), 15);
}

TEST(PlannerRules, TheTimeCellAndItsChecks)
{
    // Start and end are compared as typed, before padding to two digits. Equal parts leave the end
    // line empty, which is why 8 against 08 in the next case prints both times.
    EXPECT_EQ(ComposeTimeCell("8", "5", "8", "5", "重要安排"), "08:05\r\n\r\n重要安排");
    EXPECT_EQ(ComposeTimeCell("08", "00", "8", "00", "公出"), "08:00\r\n08:00\r\n公出"); // 8 and 08 differ
    // An empty hour is not padded to 00; the resulting ":30" is what CheckEntry refuses below as
    // no time.
    EXPECT_EQ(ComposeTimeCell("", "30", "09", "00", "公出"), ":30\r\n09:00\r\n公出");
    // An empty message means the entry is accepted. The end may be missing altogether, but a
    // half-filled one such as "09:" is refused like a half-filled start.
    struct Case {
        QString cell, content, message;
    } cases[] = {
        {"", "x", NoTimeText},
        {":30\r\n\r\n公出", "x", NoTimeText},
        {"08:\r\n\r\n公出", "x", NoTimeText},
        {"08:00\r\n09:\r\n公出", "x", NoTimeText},
        {"09:00\r\n08:30\r\n公出", "x", TimesReversedText},
        {"09:00\r\n\r\n公出", "", NoContentText},
        {"09:00\r\n10:00\r\n公出", "x", ""},
        {"09:00\r\n\r\n公出", "第一行\n第二行", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckEntry(c.cell, c.content), c.message.isEmpty() ? QString() : QString::fromUtf8(c.message.toUtf8()))
            << c.cell.toStdString();
}

TEST(PlannerStore, EntriesAreWrittenAndReadOnlyForTheirOwner)
{
    testsupport::TestDatabase tdb;
    db::Db d = db::main();
    CreateAttendanceTables(d);
    const QDate day(2024, 6, 15);
    // Passing nullopt inserts a new row, while an id rewrites an existing one. The quotes in the
    // text must come back unchanged.
    SaveEntryResult a = SaveEntry(d, "E1", std::nullopt, day, true, "09:00\r\n\r\n公出", "去'税务局'");
    ASSERT_TRUE(a.done);
    SaveEntryResult b = SaveEntry(d, "E1", std::nullopt, day, false, "08:00\r\n09:30\r\n一般安排", "晨会\n记录");
    ASSERT_TRUE(b.done);
    // This row has another owner and the next one another day; neither may appear in E1's lists
    // for 15 June.
    SaveEntry(d, "E2", std::nullopt, day, false, "07:00\r\n\r\n重要安排", "别人的");
    SaveEntry(d, "E1", std::nullopt, day.addDays(1), false, "07:00\r\n\r\n重要安排", "明天");

    QList<PlannerEntry> memos = DayEntries(d, "E1", day, false);
    ASSERT_EQ(memos.size(), 1);
    EXPECT_EQ(memos[0].start, "08:00");
    EXPECT_EQ(memos[0].end, "09:30");
    EXPECT_EQ(memos[0].text, "晨会\n记录");
    EXPECT_FALSE(memos[0].flagZero);
    QList<PlannerEntry> notes = DayEntries(d, "E1", day, true);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].text, "去'税务局'");
    EXPECT_EQ(notes[0].start, "09:00");
    EXPECT_EQ(notes[0].end, ""); // no end stored
    EXPECT_TRUE(notes[0].flagZero);
    // The empty end is stored as NULL, though DayEntries returns it as an empty string.
    EXPECT_TRUE(d.scalar("SELECT 结束时间 FROM 留言板 WHERE ID = ?", {a.id}).isNull());

    // Rewriting keeps day, owner and mode.
    ASSERT_TRUE(SaveEntry(d, "E1", a.id, day.addDays(5), false, "10:00\r\n11:00\r\n请假", "改了").done);
    const auto row = d.queryOne("SELECT 工号, 日期, 留言, 标志, 开始时间 FROM 留言板 WHERE ID = ?", {a.id});
    EXPECT_EQ(row->str("工号"), "E1");
    EXPECT_EQ(row->date("日期"), day);
    EXPECT_EQ(row->toInt("留言"), 1);
    EXPECT_EQ(row->toInt("标志"), 1);
    EXPECT_EQ(row->str("开始时间"), "10:00");
    // Another user's row is neither rewritten nor deleted.
    const qint64 other = d.scalar("SELECT ID FROM 留言板 WHERE 工号 = 'E2'").toLongLong();
    // The id exists but belongs to E2, so E1 gets the same refusal as for an entry that is gone.
    EXPECT_EQ(SaveEntry(d, "E1", other, day, false, "10:00\r\n\r\n重要安排", "抢").refusal, QString::fromUtf8(EntryGoneText));
    EXPECT_FALSE(DeleteEntry(d, "E1", other));
    EXPECT_EQ(d.scalar("SELECT 事由 FROM 留言板 WHERE ID = ?", {other}).toString(), "别人的");
    EXPECT_TRUE(DeleteEntry(d, "E1", b.id));
    // E1 still has the rewritten note of this day and a memo of the next; neither matches both day
    // and mode.
    EXPECT_TRUE(DayEntries(d, "E1", day, false).isEmpty());
}

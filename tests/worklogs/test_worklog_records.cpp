// The writer's records: periods, one log per writer and day, saves that stay
// on their log and never change a submitted one.
#include "worklog_fixture.h"

#include "worklogs/relations.h"

using namespace worklogs;

TEST(WorkLogPeriods, EachPeriodCoversItsDaysOnFixedDates)
{
    // 本周 reaches seven days back and ends today, so 2 March 2024 gives 24 February to 2 March,
    // across the month's end and the leap day. 半年 splits the year at June, not July: 31 May still
    // gives January to May, 15 June already gives June to December. The other periods run to their
    // last day, even when that lies ahead.
    struct Case {
        QDate today;
        QString period;
        QDate from, to; // invalid: no condition
    } cases[] = {
        {QDate(2024, 6, 15), "本周", QDate(2024, 6, 8), QDate(2024, 6, 15)},
        {QDate(2024, 6, 15), "本月", QDate(2024, 6, 1), QDate(2024, 6, 30)},
        {QDate(2024, 6, 15), "本季", QDate(2024, 4, 1), QDate(2024, 6, 30)},
        {QDate(2024, 6, 15), "半年", QDate(2024, 6, 1), QDate(2024, 12, 31)},
        {QDate(2024, 5, 31), "半年", QDate(2024, 1, 1), QDate(2024, 5, 31)},
        {QDate(2024, 6, 15), "本年", QDate(2024, 1, 1), QDate(2024, 12, 31)},
        {QDate(2024, 11, 2), "本季", QDate(2024, 10, 1), QDate(2024, 12, 31)},
        {QDate(2024, 1, 3), "本季", QDate(2024, 1, 1), QDate(2024, 3, 31)},
        {QDate(2024, 2, 10), "本月", QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {QDate(2024, 3, 2), "本周", QDate(2024, 2, 24), QDate(2024, 3, 2)},
        {QDate(2024, 6, 15), "全部", QDate(), QDate()},
        {QDate(2024, 6, 15), "其他", QDate(), QDate()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.today.toString(Qt::ISODate) + " " + c.period).toStdString());
        const auto range = PeriodRange(c.period, c.today);
        // An invalid from marks a period that must yield no range at all. This holds for 全部 and
        // equally for an unknown name such as 其他.
        ASSERT_EQ(range.has_value(), c.from.isValid());
        if (range) {
            EXPECT_EQ(range->from, c.from);
            EXPECT_EQ(range->to, c.to);
        }
    }
    // The order counts as well as the names, since whole lists are compared.
    EXPECT_EQ(PeriodNames(), QStringList({"本周", "本月", "本季", "半年", "本年", "全部"}));
}

TEST_F(WorkLogTest, TheListHoldsTheWritersOwnLogsOfThePeriodOldestFirst)
{
    // The days are stored newest first, so the oldest-first order expected below cannot come from
    // the order of insertion.
    for (const QDate &day : {QDate(2024, 6, 15), QDate(2024, 6, 8), QDate(2024, 6, 7), QDate(2024, 5, 31),
                             QDate(2023, 12, 31)})
        saveLog(writer("D1"), day);
    // This day lies inside each period queried below, so only the filter on the writer's job
    // number keeps it out of the results.
    saveLog(writer("D2", "W2"), QDate(2024, 6, 14));
    auto days = [&](const QString &period) { return LogDates(d, "W1", period, kNow.date()); };
    EXPECT_EQ(days("本周"), QStringList({"2024-06-08", "2024-06-15"}));
    EXPECT_EQ(days("本月"), QStringList({"2024-06-07", "2024-06-08", "2024-06-15"}));
    // The quarter starts on 1 April and takes in 31 May, which makes four logs. The half-year
    // starts on 1 June and leaves three.
    EXPECT_EQ(days("本季").size(), 4);
    EXPECT_EQ(days("半年").size(), 3);
    EXPECT_EQ(days("全部").first(), "2023-12-31");
    EXPECT_EQ(days("全部").size(), 5);
    // A log stored late in the evening or just after midnight is listed
    // under its own day.
    d.exec("UPDATE office工作日志 SET 日期 = ? WHERE 操作员工号 = 'W1' AND 日期 >= ? AND 日期 < ?",
           {QDateTime(QDate(2024, 6, 8), QTime(23, 45, 10)), QDate(2024, 6, 8), QDate(2024, 6, 9)});
    // The half-open condition, from the day up to but excluding the next, finds the row whatever
    // time of day it holds. One second past midnight must still list as 31 May.
    d.exec("UPDATE office工作日志 SET 日期 = ? WHERE 操作员工号 = 'W1' AND 日期 >= ? AND 日期 < ?",
           {QDateTime(QDate(2024, 5, 31), QTime(0, 0, 1)), QDate(2024, 5, 31), QDate(2024, 6, 1)});
    EXPECT_EQ(days("全部"), QStringList({"2023-12-31", "2024-05-31", "2024-06-07", "2024-06-08", "2024-06-15"}));
}

TEST_F(WorkLogTest, SavesKeepOneLogPerDayAndOnlyTodaysLogIsMade)
{
    const Writer w = writer("D1");
    LogSheet sheet;
    // Both kinds of quote, a text of 5000 characters and a line break must come back unchanged
    // from the database.
    sheet.weather = "晴\"阴'";
    sheet.findings = QString(5000, QChar(u'查')) + "\n第二行";
    sheet.timeOfDay = "下午";
    sheet.recheckDate = QDate(2024, 6, 20);
    sheet.rechecker = "E1";
    // An invalid day means that none was chosen; the save then takes the day from the time passed
    // in and reports it in the result.
    SaveResult first = SaveLog(d, w, QDate(), sheet, kNow);
    ASSERT_TRUE(first.done);
    EXPECT_EQ(first.day, kNow.date());
    // Saved again with no day chosen: the same row.
    sheet.temperature = "28";
    SaveResult second = SaveLog(d, w, QDate(), sheet, kNow.addSecs(60));
    EXPECT_EQ(second.logId, first.logId);
    EXPECT_EQ(count("SELECT COUNT(*) FROM office工作日志"), 1);
    const auto log = LogById(d, first.logId);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->sheet.weather, "晴\"阴'");
    EXPECT_EQ(log->sheet.findings, sheet.findings);
    EXPECT_EQ(log->sheet.temperature, "28");
    EXPECT_EQ(log->checkTime, QTime(9, 31, 5));
    // The sheet carries neither department nor post; both reach the row from the Writer given to
    // the save.
    EXPECT_EQ(log->deptNo, "D1");
    EXPECT_EQ(log->postNo, "PW1");
    EXPECT_FALSE(log->isSubmitted());

    // An older log chosen in the list is updated; a new log is made only
    // for today.
    const qint64 older = saveLog(w, QDate(2024, 6, 10), "旧");
    // A save writes the sheet as a whole: fields left empty clear what the row held instead of
    // leaving the old values.
    LogSheet empty;
    SaveResult r = SaveLog(d, w, QDate(2024, 6, 10), empty, kNow);
    EXPECT_EQ(r.logId, older);
    EXPECT_EQ(r.day, QDate(2024, 6, 10));
    const auto cleared = LogById(d, older);
    // Read straight from the table, because isEmpty() on a loaded field would accept an empty
    // string as well as NULL.
    EXPECT_TRUE(d.scalar("SELECT 自查情况 FROM office工作日志 WHERE ID = ?", {older}).isNull());
    EXPECT_TRUE(cleared->sheet.timeOfDay.isEmpty());
    EXPECT_TRUE(d.scalar("SELECT 复查人 FROM office工作日志 WHERE ID = ?", {older}).isNull());
    // Today's log keeps its own contents.
    EXPECT_EQ(LogById(d, first.logId)->sheet.temperature, "28");

    // A sheet for a day whose log was deleted elsewhere does not land in
    // today's log.
    d.exec("DELETE FROM office工作日志 WHERE ID = ?", {older});
    // With its row gone, 10 June would need a new log. New logs are made only for today, and today
    // already has one, so the save is refused and must not fall back on that row.
    r = SaveLog(d, w, QDate(2024, 6, 10), empty, kNow);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.refusal, QString::fromUtf8(TodayLogExistsText));
    EXPECT_EQ(LogById(d, first.logId)->sheet.temperature, "28");
}

TEST_F(WorkLogTest, ASubmittedLogIsNeverChangedByASave)
{
    const qint64 id = submittedLog("D1");
    LogSheet sheet;
    sheet.findings = "改写";
    // The refusal comes back in the result, not as an exception, and the text read below shows
    // that the stored findings were left alone.
    const SaveResult r = SaveLog(d, writer("D1"), kNow.date(), sheet, kNow);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.refusal, QString::fromUtf8(LogSubmittedText));
    EXPECT_EQ(text("SELECT 自查情况 FROM office工作日志 WHERE ID = ?", {id}), "巡查");
}

TEST_F(WorkLogTest, TwoWorkstationsSavingTheFirstLogOfTheDayShareOneRow)
{
    db::Db second = tdb.openSecond();
    LogSheet a;
    a.findings = "甲";
    LogSheet b;
    b.findings = "乙";
    ASSERT_TRUE(SaveLog(second, writer("D1"), QDate(), a, kNow).done);
    // The second save finds the row stored through the other connection and updates it. The later
    // contents win: 乙 replaces 甲.
    ASSERT_TRUE(SaveLog(d, writer("D1"), QDate(), b, kNow).done);
    EXPECT_EQ(count("SELECT COUNT(*) FROM office工作日志"), 1);
    EXPECT_EQ(text("SELECT 自查情况 FROM office工作日志"), "乙");
    // The unique index is the net when both insert at once.
    try {
        // A plain INSERT bypasses the lookup in SaveLog, so only the index can reject the second
        // row for the same writer and day.
        d.exec("INSERT INTO office工作日志 (日期, 操作员工号) VALUES (?, 'W1')", {kNow.date()});
        ADD_FAILURE() << "a second log of the day was stored";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.isUniqueViolation());
    }
}

TEST_F(WorkLogTest, TheRecheckerListHoldsTheDepartmentsCurrentStaff)
{
    d.exec("INSERT INTO 员工档案 (工号, 姓名) VALUES ('E10', '孙八')");
    d.exec("INSERT INTO 员工档案 (工号, 姓名, 离职日期) VALUES ('E9', '周九', ?)", {QDate(2023, 1, 1)});
    d.exec("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES ('PR9', '助理', 'R1', 'E10')");
    d.exec("INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期) VALUES ('PR9', 'E10', ?)", {QDate(2020, 1, 1)});
    d.exec("INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期) VALUES ('PR9', 'E9', ?)", {QDate(2020, 1, 1)});
    // An ended assignment next to E2's current one: it must neither remove E2 from the list nor
    // add a second entry.
    d.exec("INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期, 离岗日期) VALUES ('PR1', 'E2', ?, ?)",
           {QDate(2020, 1, 1), QDate(2021, 1, 1)});
    // E9 is missing although the post row is still open, because the leaving date in 员工档案 is set.
    // E10 comes last, where a plain text sort of the job numbers would put it right after E1.
    EXPECT_EQ(RecheckerEntries(d, "R1"), QStringList({"E1 王五", "E2 赵六", "E3 钱七", "E10 孙八"}));
    EXPECT_EQ(EntryJobNo("E10 孙八"), "E10");
    // Ticking appends the mark even if the text already contains it. Unticking removes every
    // occurrence, so 晴转阴晴 loses both 晴 and keeps 转阴.
    EXPECT_EQ(ToggleWeather("晴转阴", "阴", true), "晴转阴阴");
    EXPECT_EQ(ToggleWeather("晴转阴晴", "晴", false), "转阴");
}

TEST_F(WorkLogTest, ViewingRelationsAreReplacedAsAWholeAndListedWhileTheirPostsExist)
{
    d.exec("INSERT INTO 岗位类别 (岗位类别编号, 岗位类别名称) VALUES ('X', '职员')");
    // Every post gets the category first, so that the one cleared next is the only one left
    // without.
    d.exec("UPDATE 岗位信息new SET 岗位类别代号 = 'X'");
    // A post without category is not offered.
    d.exec("UPDATE 岗位信息new SET 岗位类别代号 = NULL WHERE 岗位代号 = 'PR3'");
    QStringList offered;
    for (const RelationPost &p : RelationPosts(d, "R1"))
        offered << p.text();
    EXPECT_EQ(offered, QStringList({"主管 [E1] 王五", "经理 [E2] 赵六"}));

    const Viewer viewer{"PR1", "E1"};
    EXPECT_FALSE(SaveRelations(d, Viewer{"", ""}, {{"PW1", "W1"}}));
    // Four pairs go in and three rows are stored, as the repeated pair counts once. The pair with
    // NOBODY is stored too, but ViewedPosts leaves it out and returns two rows.
    ASSERT_TRUE(SaveRelations(d, viewer, {{"PW1", "W1"}, {"PW1", "W1"}, {"PW2", "W2"}, {"PW3", "NOBODY"}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工作日志查看关系"), 3);
    const QList<ViewedRow> rows = ViewedPosts(d, viewer);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].deptName, "行政部");
    EXPECT_EQ(rows[0].name, "张三");
    // Another viewer's rows stay when this viewer's are replaced.
    ASSERT_TRUE(SaveRelations(d, Viewer{"PR2", "E2"}, {{"PW1", "W1"}}));
    // An empty list is a valid replacement: it deletes this viewer's three rows and leaves the
    // single row of PR2.
    ASSERT_TRUE(SaveRelations(d, viewer, {}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工作日志查看关系"), 1);
}

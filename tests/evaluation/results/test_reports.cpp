// Ranking, average-score statistics, the single-object result and the
// detail lists, read without windows.
#include "results_fixture.h"

#include "evaluation/results/average_stats.h"
#include "evaluation/results/ranking.h"
#include "evaluation/results/result_view.h"
#include "evaluation/results/single_result.h"

#include "evaluation/objective/objective_demo.h"
#include "platform/vb.h"

#include <algorithm>
#include <cstring>

using namespace evaluation;
using namespace evaluation::results;

namespace {

// Fixture for the report queries: each test starts with one department scheme in the database and
// adds the sheets, items and scoring rows it needs.
class ReportsTest : public ResultsTest {
protected:
    // Id of the scheme that SetUp creates; the tests pass it both to the helpers that insert rows
    // and to the queries they check.
    qint64 scheme = 0;
    void SetUp() override
    {
        // The base set-up has to run first, because addScheme writes through what it prepares.
        ResultsTest::SetUp();
        scheme = addScheme(QStringLiteral("R-01"), QStringLiteral("结果体系"), DeptSchemeType);
    }
    // Builds a ranked list in memory, so the figures can be tested without inserting sheets.
    // Totals fall by step from first: ranked(3) gives 100, 99 and 98 for 对象1 to 对象3, with ids 1 to
    // 3.
    QList<RankedSheet> ranked(int n, double first = 100, double step = 1) const
    {
        QList<RankedSheet> out;
        for (int i = 0; i < n; ++i) {
            const QString total = vb::CStr(first - i * step);
            // The number is read back from the text, so scoreText and value agree in the same way
            // as NumberTextAndValue makes them agree.
            out.append({i + 1, QStringLiteral("对象%1").arg(i + 1), total, QString(), vb::Val(total)});
        }
        return out;
    }
};

// Checks the order of a ranked round (highest total first, equal totals by sheet id, sheets
// without a total at the end) and then that storing the order writes each sheet's place.
TEST_F(ReportsTest, RankingOrdersTotalsTiesBySheetAndEmptyTotalsLast)
{
    const qint64 a = addSheet(scheme, QStringLiteral("甲"), QStringLiteral("第一轮"), 80, true);
    const qint64 b = addSheet(scheme, QStringLiteral("乙"), QStringLiteral("第一轮"), 90.5, true);
    const qint64 c = addSheet(scheme, QStringLiteral("丙"), QStringLiteral("第一轮"), 80, true);
    // Published but without a total: the sheet is still ranked, with an empty text and the value
    // 0, and comes after every sheet that has a total.
    const qint64 none = addSheet(scheme, QStringLiteral("丁"), QStringLiteral("第一轮"), {}, true);
    addSheet(scheme, QStringLiteral("戊"), QStringLiteral("第一轮"), 99, false); // unpublished: not ranked
    addSheet(scheme, QStringLiteral("己"), QStringLiteral("第二轮"), 99, true);  // another round
    const QList<RankedSheet> list = RankRound(d, scheme, round());
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].id, b);
    EXPECT_EQ(list[0].scoreText, QStringLiteral("90.5"));
    EXPECT_EQ(list[0].value, 90.5);
    EXPECT_EQ(list[1].value, 80);
    // 甲 and 丙 both have 80, so the sheet inserted first comes first. Without this second key the
    // two could change places between two readings.
    EXPECT_EQ(list[1].id, a);
    EXPECT_EQ(list[2].id, c);
    EXPECT_EQ(list[3].id, none);
    EXPECT_EQ(list[3].scoreText, QString());
    EXPECT_EQ(list[3].value, 0);

    // The rank written is the place in the id list, starting at 1. Storing the same list twice
    // must leave the same ranks, so the second call shows that a repeat neither shifts nor adds to
    // them.
    StoreRanks(d, {list[0].id, list[1].id, list[2].id, list[3].id});
    StoreRanks(d, {list[0].id, list[1].id, list[2].id, list[3].id});
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(value(QStringLiteral("SELECT 排序 FROM 考评表索引 WHERE 考评表ID = ?"), {list[i].id}).toInt(), i + 1);
}

// Checks that the one call which fills both text and number gives the same results as calling
// NumberText and then vb::Val on its text.
TEST(NumberTextAndValue, TheListTextAndTheNumberReadBackFromIt)
{
    // The values cover the edges of the conversion: no value, a null double, both signs of zero,
    // fractions that do not end, very small and very large numbers, infinity, an integer, and
    // texts with trailing zeros, blanks or no digits at all.
    const QVariant cases[] = {QVariant(),
                              QVariant(QMetaType(QMetaType::Double)),
                              QVariant(0.0),
                              QVariant(-0.0),
                              QVariant(80.0),
                              QVariant(90.5),
                              QVariant(-12.345),
                              QVariant(100.0 / 3),
                              QVariant(2.0 / 3 * 1e-7),
                              QVariant(123456789012345678.0),
                              QVariant(1e300),
                              QVariant(qInf()),
                              QVariant(qint64(86)),
                              QVariant(QStringLiteral("86.50")),
                              QVariant(QStringLiteral(" 7 5分")),
                              QVariant(QStringLiteral("优"))};
    for (const QVariant &v : cases) {
        // Both outputs start with values no case should leave behind, so an input without a value
        // that left them untouched would fail the comparison.
        QString text = QStringLiteral("stale");
        double value = -1;
        NumberTextAndValue(v, text, value);
        EXPECT_EQ(text, evaluation::results::NumberText(v)) << v.toString().toStdString();
        // Bit for bit what vb::Val reads from the text.
        const double expected = vb::Val(evaluation::results::NumberText(v));
        // The bytes are compared because == takes 0.0 and -0.0 as equal and would let a lost sign
        // pass.
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0)
            << v.toString().toStdString() << ": " << value << " against " << expected;
    }
}

// Checks how the number of ranked sheets decides the size of the best and worst groups, and the
// texts and bar heights worked out from them.
TEST_F(ReportsTest, RankingFiguresForEveryGroupSize)
{
    struct Case {
        int n, group, bottom;
        bool enabled;
    };
    // The group is half the count, rounded down and capped at ten: 3 sheets give 1, 19 give 9, 25
    // give 10. The bottom chart exists only from 20 sheets on, where two groups of ten no longer
    // overlap.
    for (const Case &c : {Case{0, 0, 0, false}, Case{1, 0, 0, false}, Case{2, 1, 0, false}, Case{3, 1, 0, false},
                          Case{19, 9, 0, false}, Case{20, 10, 10, true}, Case{25, 10, 10, true}}) {
        const RankingFigures f = ComputeRankingFigures(ranked(c.n), 100);
        EXPECT_EQ(f.group, c.group) << c.n;
        // A single sheet is the exception: half of one is 0, yet its one bar is still drawn.
        EXPECT_EQ(f.top.size(), c.n == 1 ? 1 : c.group) << c.n;
        EXPECT_EQ(f.bottom.size(), c.bottom) << c.n;
        EXPECT_EQ(f.bottomEnabled, c.enabled) << c.n;
        if (c.n >= 1) {
            EXPECT_EQ(f.count, QStringLiteral("参加考评对象数：%1").arg(c.n));
        }
    }
    // One sheet: the name alone, the same total everywhere.
    const RankingFigures one = ComputeRankingFigures(ranked(1, 80), 100);
    EXPECT_EQ(one.top[0].name, QStringLiteral("对象1"));
    // A bar of the top chart is 1920 high at full marks, so 80 of 100 gives 1920 × 0.8 = 1536.
    EXPECT_EQ(one.top[0].height, 1536);
    EXPECT_EQ(one.bestHighest, QStringLiteral("最高分：80.00"));
    EXPECT_EQ(one.bestLowest, QStringLiteral("最低分：80.00"));
    EXPECT_EQ(one.bestAverage, QStringLiteral("平均分：80.00"));
    EXPECT_EQ(one.average, QStringLiteral("平均分：80.00"));

    // Nineteen: nine bars, prefixes seven characters long.
    const RankingFigures nineteen = ComputeRankingFigures(ranked(19), 100);
    EXPECT_EQ(nineteen.top[8].name, QStringLiteral("第9名    对象9"));
    // The group's lowest is the ninth total, 100 - 8 = 92, while the lowest of the whole round is
    // the nineteenth, 100 - 18 = 82.
    EXPECT_EQ(nineteen.bestLowest, QStringLiteral("最低分：92.00"));
    EXPECT_EQ(nineteen.lowest, QStringLiteral("最低分：82.00"));

    // Twenty-five: the bottom chart shows rows 25 down to 16.
    const RankingFigures many = ComputeRankingFigures(ranked(25), 100);
    // The blanks after the rank shrink as the number grows, so 第10名 with three blanks is as long
    // as 第9名 with four and the names start at the same place.
    EXPECT_EQ(many.top[9].name, QStringLiteral("第10名   对象10"));
    EXPECT_EQ(many.bottom[0].name, QStringLiteral("后第1名   对象25"));
    EXPECT_EQ(many.bottom[9].name, QStringLiteral("后第10名  对象16"));
    // The totals run from 100 down to 76. The best ten are 100 to 91 with the average 95.5; the
    // worst ten are 85 to 76 with the average 80.5.
    EXPECT_EQ(many.bestHighest, QStringLiteral("前10名最高分：100.00"));
    EXPECT_EQ(many.bestAverage, QStringLiteral("前10名平均分：95.50"));
    EXPECT_EQ(many.worstHighest, QStringLiteral("后10名最高分：85.00"));
    EXPECT_EQ(many.worstLowest, QStringLiteral("后10名最低分：76.00"));
    EXPECT_EQ(many.worstAverage, QStringLiteral("后10名平均分：80.50"));
    // With exactly twenty sheets the two groups meet without sharing a row: the worst ten start at
    // row 11, whose total is 100 - 10 = 90.
    EXPECT_EQ(ComputeRankingFigures(ranked(20), 100).worstHighest, QStringLiteral("后10名最高分：90.00"));

    // Full marks scale the bars: a total equal to them fills the design height;
    // full marks 0 scale as 100; a negative total draws no bar.
    EXPECT_EQ(ComputeRankingFigures(ranked(20, 50), 50).top[0].height, 1920);
    // The bottom chart has its own full height, 1260. Its tenth bar is row 11 with the total 50 -
    // 10 = 40, so the height is 1260 / 50 × 40 = 1008.
    EXPECT_EQ(ComputeRankingFigures(ranked(20, 50), 50).bottom[9].height, qRound(1260.0 / 50 * 40));
    EXPECT_EQ(ComputeRankingFigures(ranked(2, 50), 0).top[0].height, 960);
    EXPECT_EQ(ComputeRankingFigures(ranked(2, -5), 100).top[0].height, 0);
}

// Checks what each scoring mode adds to a scheme's full marks: the item's weight in percent times
// the highest score the item can reach.
TEST_F(ReportsTest, SchemeFullMarksByScoringMode)
{
    const qint64 grade = addItem(scheme, QStringLiteral("01"), QStringLiteral("等级"), 40, ScoringMode::Grade, QStringLiteral("优"));
    // The second grade has the higher score on purpose: the top score is the largest one, 95, and
    // not that of the first grade.
    addStandard(grade, 1, QStringLiteral("优"), 90);
    addStandard(grade, 2, QStringLiteral("良"), 95);
    addItem(scheme, QStringLiteral("02"), QStringLiteral("直接"), 30, ScoringMode::Direct, QStringLiteral("100分"));
    addItem(scheme, QStringLiteral("03"), QStringLiteral("区间"), 30, ScoringMode::ValueRange, QStringLiteral("50"));
    const qint64 noFlags = addItem(scheme, QStringLiteral("04"), QStringLiteral("空"), 10, ScoringMode::Direct, QStringLiteral("100"));
    // With its direct-scoring flag set to NULL the item belongs to no mode. It must add nothing,
    // although its weight of 10 and its 100 would otherwise raise the sum by 10.
    d.exec(QStringLiteral("UPDATE 考评项目 SET 直接打分 = NULL WHERE 项目ID = ?"), {noFlags});
    EXPECT_DOUBLE_EQ(ItemTopScore(d, grade), 95);
    // The grade item gives 40 % of 95 = 38, the direct one 30 % of 100 = 30 and the range one 30 %
    // of 50 = 15, together 83.
    EXPECT_NEAR(SchemeFullMarks(d, scheme), 0.4 * 95 + 30 + 15, 1e-4);
    // A scheme without items has full marks 0, the value that ComputeRankingFigures then scales as
    // 100.
    EXPECT_DOUBLE_EQ(SchemeFullMarks(d, addScheme(QStringLiteral("R-02"), QStringLiteral("空"), DeptSchemeType)), 0);
}

// Checks the statistics of one evaluation day: the item columns, a row per sheet with weighted
// scores, the line of averages, and the list of objects whose total lies under the average.
TEST_F(ReportsTest, AverageStatisticsGridAndBelowAverageList)
{
    const QDate day(2025, 4, 1);
    // 甲: 分值 80 × 50 % and 90 × 50 %; 乙: only the first item, NULL second;
    // 丙: a blank-padded name, a grade; 丁 has no rank.
    const qint64 a = addSheet(scheme, QStringLiteral("甲"), QStringLiteral("第一轮"), 85, true, 1, day);
    addSheetItem(a, QStringLiteral("01"), 50, 80, SubjectiveData, QStringLiteral("无"), QStringLiteral("态度"));
    addSheetItem(a, QStringLiteral("02"), 50, 90, SubjectiveData, QStringLiteral("无"), QStringLiteral("业绩"));
    const qint64 b = addSheet(scheme, QStringLiteral("乙"), QStringLiteral("第一轮"), 20, true, 3, day);
    addSheetItem(b, QStringLiteral("01"), 50, 40, SubjectiveData, QStringLiteral("无"), QStringLiteral("态度"));
    addSheetItem(b, QStringLiteral("02"), 50, {}, SubjectiveData, QStringLiteral("无"), QStringLiteral("业绩"));
    const qint64 c = addSheet(scheme, QStringLiteral("丙"), QStringLiteral("第一轮"), 45.01, true, 2, day);
    // This sheet has no first item at all, unlike 乙, whose second item exists without a score. 50
    // % of 90.03 is 45.015, which rounds to 45.02.
    addSheetItem(c, QStringLiteral("02"), 50, 90.03, SubjectiveData, QStringLiteral("无"), QStringLiteral(" 业绩 "));
    // A stored grade takes the place of the number in the score column. It reads as 0 when that
    // column is averaged.
    d.exec(QStringLiteral("UPDATE 考评表索引 SET 考评结果 = '良好' WHERE 考评表ID = ?"), {c});
    const qint64 u = addSheet(scheme, QStringLiteral("丁"), QStringLiteral("第一轮"), {}, false, {}, day);
    addSheetItem(u, QStringLiteral("01"), 50, 10, SubjectiveData, QStringLiteral("无"), QStringLiteral("态度"));
    // A sheet of the next day must show up among the dates but in none of the figures for the
    // tested day.
    addSheet(scheme, QStringLiteral("别日"), QStringLiteral("第一轮"), 1, true, 1, day.addDays(1));

    const QList<QDateTime> dates = EvaluationDates(d, scheme);
    ASSERT_EQ(dates.size(), 2);
    // The latest date comes first.
    EXPECT_EQ(dates[0].date(), day.addDays(1));

    const AverageStats s = ComputeAverageStats(d, scheme, day.startOfDay());
    // The blank-padded 业绩 of 丙 falls into the same column as the plain one, so there are two
    // columns and not three.
    EXPECT_EQ(s.items, (QStringList{QStringLiteral("态度"), QStringLiteral("业绩")}));
    ASSERT_EQ(s.rows.size(), 4);
    EXPECT_EQ(s.rows[0].object, QStringLiteral("甲"));
    EXPECT_EQ(s.rows[0].cells, (QStringList{QStringLiteral("40.00"), QStringLiteral("45.00")}));
    EXPECT_EQ(s.rows[0].total, QStringLiteral("85.00"));
    EXPECT_EQ(s.rows[0].score, QStringLiteral("85.00"));
    EXPECT_EQ(s.rows[1].object, QStringLiteral("丙"));
    // A missing item leaves the cell empty, whereas an item without a score shows 0.00, as in the
    // row of 乙 below.
    EXPECT_EQ(s.rows[1].cells, (QStringList{QString(), QStringLiteral("45.02")}));
    EXPECT_EQ(s.rows[1].score, QStringLiteral("良好"));
    EXPECT_EQ(s.rows[2].object, QStringLiteral("乙"));
    EXPECT_EQ(s.rows[2].cells, (QStringList{QStringLiteral("20.00"), QStringLiteral("0.00")}));
    EXPECT_EQ(s.rows[3].object, QStringLiteral("丁"));
    // 丁 is unpublished and has no rank. It is still listed, after the ranked rows, and counts in
    // the averages.
    EXPECT_FALSE(s.rows[3].rank.has_value());
    EXPECT_EQ(s.rows[3].score, QStringLiteral("0"));
    // Averages over four rows, halves to even: (40 + 0 + 20 + 5) / 4 = 16.25;
    // (45 + 45.02 + 0) / 4 = 22.505 → 22.50; totals (85 + 45.02 + 20 + 5) / 4
    // = 38.755 → 38.76; scores (85 + 0 + 20 + 0) / 4 = 26.25.
    EXPECT_EQ(s.averages, (QStringList{QStringLiteral("16.25"), QStringLiteral("22.50"), QStringLiteral("38.76"),
                                       QStringLiteral("26.25")}));
    // The totals 5 and 20 lie under the average 38.76. 丙 stays out with its 45.02 although its
    // score column averages as 0, so it is the total that decides.
    ASSERT_EQ(s.below.size(), 2);
    EXPECT_EQ(s.below[0].object, QStringLiteral("丁"));
    EXPECT_EQ(s.below[0].score, QStringLiteral("0"));
    EXPECT_EQ(s.below[0].rank, QString());
    EXPECT_EQ(s.below[1].object, QStringLiteral("乙"));
    EXPECT_EQ(s.below[1].rank, QStringLiteral("3"));

    // A day without sheets gives empty lists, with no line of averages, so nothing is divided by a
    // count of 0.
    const AverageStats empty = ComputeAverageStats(d, scheme, day.addDays(7).startOfDay());
    EXPECT_TRUE(empty.items.isEmpty());
    EXPECT_TRUE(empty.rows.isEmpty());
    EXPECT_TRUE(empty.averages.isEmpty());
    EXPECT_DOUBLE_EQ(AverageHalfEven({0.125 * 2, 0.005 * 2}), 0.13); // (0.25 + 0.01) / 2 = 0.13
    EXPECT_DOUBLE_EQ(AverageHalfEven({0.01, 0.02}), 0.02);            // 0.015 → 0.02
    EXPECT_DOUBLE_EQ(AverageHalfEven({0.03, 0.02}), 0.02);            // 0.025 → 0.02
    // Negative halves go to the even digit as well: -0.015 becomes -0.02.
    EXPECT_DOUBLE_EQ(AverageHalfEven({-0.01, -0.02}), -0.02);
}

// Checks the chain behind the single-result window: schemes in force, their dated rounds, the
// published sheets of a round, and then the items and the result of one sheet.
TEST_F(ReportsTest, SingleResultListsPublishedSheetsOfSchemesInForce)
{
    // Today is taken from the database server and not from the local clock, so a difference
    // between the two cannot move the boundary dates set below.
    const QDate today = db::toDateTime(d.scalar("SELECT " + db::sql::serverToday(d.engine()))).date();
    const qint64 startsToday = addScheme(QStringLiteral("R-02"), QStringLiteral("今日启用"), DeptSchemeType);
    const qint64 endsToday = addScheme(QStringLiteral("R-03"), QStringLiteral("今日终止"), DeptSchemeType);
    const qint64 endsTomorrow = addScheme(QStringLiteral("R-04"), QStringLiteral("明日终止"), DeptSchemeType);
    const qint64 startsTomorrow = addScheme(QStringLiteral("R-05"), QStringLiteral("明日启用"), DeptSchemeType);
    d.exec(QStringLiteral("UPDATE 考评体系标识 SET 启用日期 = ? WHERE 标识ID = ?"), {today.startOfDay(), startsToday});
    d.exec(QStringLiteral("UPDATE 考评体系标识 SET 终止日期 = ? WHERE 标识ID = ?"), {today.startOfDay(), endsToday});
    d.exec(QStringLiteral("UPDATE 考评体系标识 SET 终止日期 = ? WHERE 标识ID = ?"), {today.addDays(1).startOfDay(), endsTomorrow});
    d.exec(QStringLiteral("UPDATE 考评体系标识 SET 启用日期 = ? WHERE 标识ID = ?"), {today.addDays(1).startOfDay(), startsTomorrow});
    QList<qint64> ids;
    for (const SchemeEntry &e : SchemesInForce(d))
        ids << e.id;
    // The start day counts as in force and the end day does not: a scheme starting today is
    // listed, one ending today is not, and one ending tomorrow still is.
    EXPECT_EQ(ids, (QList<qint64>{scheme, startsToday, endsTomorrow}));

    // The round has no name. It must still form a round of its own, shown with empty brackets, and
    // be found again by PublishedSheets.
    const qint64 a = addSheet(scheme, QStringLiteral("甲"), {}, 84, true, 2);
    addSheet(scheme, QStringLiteral("乙"), QString(), 70, false);
    // The blanks inside this round name must survive the way from DatedRounds back into the query,
    // or the round would come up without its sheet.
    addSheet(scheme, QStringLiteral("丙"), QStringLiteral("第 二 轮"), 60, true);
    const QList<DatedRound> rounds = DatedRounds(d, scheme);
    ASSERT_EQ(rounds.size(), 2);
    EXPECT_EQ(rounds[0].entryText(), QStringLiteral("2025-04-01 []"));
    const QList<SheetEntry> sheets = PublishedSheets(d, scheme, rounds[0]);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].id, a);
    EXPECT_EQ(PublishedSheets(d, scheme, rounds[1]).size(), 1);

    addSheetItem(a, QStringLiteral("01"), 20, 85);
    // An item with neither weight nor score; together with the NULL name set below it must read as
    // empty texts and a weighted score of 0.
    const qint64 blank = addSheetItem(a, QStringLiteral("02"), {}, {});
    d.exec(QStringLiteral("UPDATE 考评表 SET 项目名称 = NULL, 标准描述 = NULL WHERE ID = ?"), {blank});
    const QList<ResultItem> items = ResultItems(d, a);
    ASSERT_EQ(items.size(), 2);
    // 20 % of 85 is 17, shown with four decimals.
    EXPECT_EQ(FourDecimals(items[0].weighted), QStringLiteral("17.0000"));
    EXPECT_EQ(items[1].name, QString());
    EXPECT_EQ(items[1].scoreText, QString());
    EXPECT_EQ(FourDecimals(items[1].weighted), QStringLiteral("0.0000"));
    const ResultFields r = SheetResult(d, a);
    EXPECT_EQ(r.total, QStringLiteral("84"));
    EXPECT_EQ(r.rank, QStringLiteral("2"));
    EXPECT_EQ(r.grade, QString());
}

// Checks the lists behind a round: the posts that have yet to score, the explanations the scorers
// gave for one item, and the opinions on a sheet.
TEST_F(ReportsTest, DetailListsOfARound)
{
    // Organisation rows of the demo: department 1001 and post P003 exist.
    const qint64 x = addItem(scheme, QStringLiteral("01"), QStringLiteral("项"), 100, ScoringMode::Grade, QStringLiteral("优"));
    const qint64 a = addSheet(scheme, QStringLiteral("甲"));
    const qint64 b = addSheet(scheme, QStringLiteral("乙"));
    for (qint64 sheet : {a, b}) {
        const qint64 i1 = addSheetItem(sheet, QStringLiteral("01"), 50);
        const qint64 i2 = addSheetItem(sheet, QStringLiteral("02"), 50);
        // P003 leaves two items unscored on each of two sheets, four rows in all, yet it has to
        // appear once in the list of posts. P021 has scored and must not appear.
        addScoringRow(i1, sheet, x, QStringLiteral("P003"), QStringLiteral("上评"), {}, 100, 100, 100, false);
        addScoringRow(i2, sheet, x, QStringLiteral("P003"), QStringLiteral("上评"), {}, 100, 100, 100, false);
        addScoringRow(i1, sheet, x, QStringLiteral("P021"), QStringLiteral("上评"), 90, 100, 100, 100, true);
    }
    const QString vacant = QStringLiteral("PX99");
    // A post without a staff number has no holder. It is still listed, with an empty holder, so
    // the list also shows scores that nobody is there to give.
    d.exec(QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 工号) VALUES (?, '空缺岗', NULL)"), {vacant});
    const qint64 item = value(QStringLiteral("SELECT MIN(ID) FROM 考评表 WHERE 考评表索引ID = ?"), {b}).toLongLong();
    addScoringRow(item, b, x, vacant, QStringLiteral("下评"), {}, 100, 100, 100, false);
    const QList<UnscoredPost> posts = UnscoredPosts(d, scheme, round());
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts[0].postNo, QStringLiteral("P003"));
    EXPECT_FALSE(posts[0].holder.isEmpty());
    EXPECT_EQ(posts[1].postNo, vacant);
    EXPECT_TRUE(posts[1].holder.isEmpty());

    d.exec(QStringLiteral("UPDATE 考评打分表 SET 等级 = '良', 打分说明 = '说明', 改进措施 = '措施' WHERE 岗位编号 = 'P021'"));
    const QList<ScorerExplanation> ex = ItemExplanations(d, a, QStringLiteral("01"));
    ASSERT_EQ(ex.size(), 2);
    EXPECT_EQ(ex[0].deptNo, QStringLiteral("1001"));
    bool sawGrade = false;
    for (const ScorerExplanation &e : ex)
        if (e.postNo == QStringLiteral("P021")) {
            // With a grade stored the explanation shows 良 and not the number 90 of the same row.
            EXPECT_EQ(e.scoreText, QStringLiteral("良"));
            EXPECT_EQ(e.explanation, QStringLiteral("说明"));
            sawGrade = true;
        }
    EXPECT_TRUE(sawGrade);

    addOpinion(a, QStringLiteral("1001"), QStringLiteral("P003"), QStringLiteral("很好"));
    // No department 9999 is expected to be found, so this opinion drops out; the one without a
    // text stays, as an empty string.
    addOpinion(a, QStringLiteral("9999"), QStringLiteral("P003"), QStringLiteral("未知部门"));
    addOpinion(a, QStringLiteral("1001"), QStringLiteral("P021"), {});
    const QList<SheetOpinion> opinions = SheetOpinions(d, a);
    ASSERT_EQ(opinions.size(), 2);
    EXPECT_EQ(opinions[0].text, QStringLiteral("很好"));
    EXPECT_EQ(opinions[1].text, QString());
    EXPECT_TRUE(SheetOpinions(d, b).isEmpty());
}

} // namespace

namespace {

// Fixture for the tests that read the demo rows and so keep them in the database.
class ResultsDemoTest : public EvaluationTest {
protected:
    bool keepDemo() const override { return true; }
};

// Checks that the demo data holds the situations the result windows need: a ranked published
// round, an open round with gaps, and one waiting and one submitted summary for P006.
TEST_F(ResultsDemoTest, DemoHasAPublishedRankedRoundAnOpenRoundAndSummariesOfP006)
{
    const qint64 post = d.scalar(QStringLiteral("SELECT 标识ID FROM 考评体系标识 WHERE 体系编号 = 'GW-01'")).toLongLong();
    const qint64 dept = d.scalar(QStringLiteral("SELECT 标识ID FROM 考评体系标识 WHERE 体系编号 = 'BM-01'")).toLongLong();
    const auto [first, last] = evaluation::objective::DemoPeriod();
    const QList<RankedSheet> ranked = RankRound(d, post, {first.startOfDay(), last.startOfDay(), QStringLiteral("季度考核")});
    // Twenty is the smallest round for which the bottom ten are shown.
    EXPECT_GE(ranked.size(), 20);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评表索引 WHERE 标识ID = ? AND 考评表名称 = '季度考核' AND 排序 IS NULL"), {post}),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评表索引 WHERE 标识ID = ? AND 考评表名称 = '季度考核' AND 考评结果 IS NULL"), {post}),
              0);
    // The stored first rank must belong to the sheet that a fresh ranking puts first, or the demo
    // would contradict what the ranking window works out.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 考评表ID FROM 考评表索引 WHERE 标识ID = ? AND 排序 = 1"), {post}).toLongLong(), ranked[0].id);

    const RoundKey deptRound{first.startOfDay(), last.startOfDay(), QStringLiteral("季度考核")};
    const QList<SheetEntry> open = RoundSheets(d, dept, deptRound);
    ASSERT_EQ(open.size(), 4);
    EXPECT_FALSE(open[0].published);
    EXPECT_FALSE(UnscoredPosts(d, dept, deptRound).isEmpty());
    EXPECT_EQ(SheetOpinions(d, open[0].id).size(), 1);
    // The last sheet has to hold both an item without objective data and one not yet scored, since
    // the window tests look for both states on it.
    const QList<SheetItem> items = SheetItems(d, open[3].id);
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const SheetItem &i) { return i.state() == StateNoData; }));
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const SheetItem &i) { return i.state() == StateUnscored; }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评表索引 WHERE 考评小结岗位 = 'P006' AND 考评小结提交日期 IS NULL"
                                   " AND 考评表名称 IN ('季度考核', '月度考核')")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评表索引 WHERE 考评小结岗位 = 'P006' AND 考评小结提交日期 IS NOT NULL"
                                   " AND 考评表名称 IN ('季度考核', '月度考核')")), 1);
}

} // namespace

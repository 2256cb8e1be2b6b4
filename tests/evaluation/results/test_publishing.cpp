// Publishing: unscored rows, item scores, totals, grades, one transaction
// per sheet; the objective-data refresh; the objective-score edit.
#include "results_fixture.h"

#include "evaluation/results/publishing.h"
#include "evaluation/results/result_view.h"
#include "evaluation/rounds/scoring.h"

#include <QThread>
#include <thread>

using namespace evaluation;
using namespace evaluation::results;

namespace {

// Checks publishing, the objective-data refresh, the score edit and the round listing against a
// real database. Each test starts with one empty department scheme, adds items, sheets and rows
// through the builders, calls the module function and then reads the stored columns back with SQL.
// Because results are compared as stored and not only as returned, rollbacks and untouched rows
// are seen as well. The last test differs: it runs a save and a publish on two connections at
// once.
class PublishingTest : public ResultsTest {
protected:
    qint64 scheme = 0;
    void SetUp() override
    {
        ResultsTest::SetUp();
        scheme = addScheme(QStringLiteral("R-01"), QStringLiteral("结果体系"), DeptSchemeType);
    }
    // A NULL score also reads as 0 here, so a check that must tell the two apart has to use
    // isNull() on the value instead.
    double itemScore(qint64 item) const { return value(QStringLiteral("SELECT 分值 FROM 考评表 WHERE ID = ?"), {item}).toDouble(); }
};

// Shows how the scoring rows of each group turn into an item score, and how the item scores turn
// into the sheet total.
TEST_F(PublishingTest, ItemScoresByGroupAndSheetTotal)
{
    // All scoring rows of this test refer to this one scheme item. They are already scored, so its
    // full marks of 100 never come into play.
    const qint64 x = addItem(scheme, QStringLiteral("01"), QStringLiteral("互评项"), 25, ScoringMode::Direct, QStringLiteral("100"));
    const qint64 sheet = addSheet(scheme, QStringLiteral("甲"));
    struct Case {
        const char *what;
        QList<std::tuple<const char *, double, double, double, double>> rows; // group, score, weight, group weight, area
        double expected;
    };
    // Peers are averaged and then take the group weight: (80 + 90) / 2 × 20 % = 17, with their own
    // 30 and 70 ignored. An upper row multiplies all three weights: 90 × 50 % × 60 % × 100 % = 27.
    // An independent row uses only its own weight, so its zero group and area weights do no harm:
    // 90 × 50 % = 45. For self, 20 % is applied once, giving 16 and not 3.2.
    const QList<Case> cases = {
        {"two peers 80 and 90 at 20 % whatever their weight", {{"互评", 80, 30, 20, 100}, {"互评", 90, 70, 20, 100}}, 17},
        {"upper 90, weight 50, group 60, area 100", {{"上评", 90, 50, 60, 100}}, 27},
        {"independent 90, weight 50", {{"独评", 90, 50, 0, 0}}, 45},
        {"self 80 at 20 % counts once", {{"自评", 80, 20, 20, 100}}, 16},
        {"no rows", {}, 0},
        {"unknown group", {{"其他", 90, 100, 100, 100}}, 0},
    };
    QList<qint64> items;
    int n = 0;
    for (const Case &c : cases) {
        // Weight 0 keeps the six case items out of the sheet total, which then depends on the two
        // items added below alone.
        const qint64 item = addSheetItem(sheet, QStringLiteral("I%1").arg(++n), 0);
        int post = 0;
        for (const auto &[group, score, w, gw, aw] : c.rows)
            addScoringRow(item, sheet, x, QStringLiteral("P%1").arg(++post), QString::fromUtf8(group), score, w, gw, aw);
        items.append(item);
    }
    // Two more items weighted 60 and 40 with stored scores 80 and 90: an
    // objective item keeps its value; the subjective one has rows giving 80.
    const qint64 objective = addSheetItem(sheet, QStringLiteral("O1"), 40, 90, ObjectiveData, QStringLiteral("K-000001"));
    // No score is stored for this item; the 80 comes from its single independent row at 100 %.
    const qint64 weighted = addSheetItem(sheet, QStringLiteral("W1"), 60);
    addScoringRow(weighted, sheet, x, QStringLiteral("PW"), QStringLiteral("独评"), 80, 100, 0, 0);

    const PublishOutcome out = PublishSheets(d, scheme, {sheet});
    // Nothing below means anything unless the sheet was published, so the test stops here and
    // prints the error.
    ASSERT_EQ(out.published, QList<qint64>{sheet}) << out.error.toStdString();
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_DOUBLE_EQ(itemScore(items[i]), cases[i].expected) << cases[i].what;
    EXPECT_DOUBLE_EQ(itemScore(objective), 90);
    EXPECT_DOUBLE_EQ(itemScore(weighted), 80);
    // 90 × 40 % + 80 × 60 % = 36 + 48 = 84.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT 考评分值 FROM 考评表索引 WHERE 考评表ID = ?"), {sheet}).toDouble(), 84);
    EXPECT_EQ(value(QStringLiteral("SELECT 考评结束 FROM 考评表索引 WHERE 考评表ID = ?"), {sheet}).toInt(), 1);
}

// Publishing first fills the rows nobody scored and only then computes the item scores. The rows
// here cover each way of finding the full marks, plus the rows that must be left alone.
TEST_F(PublishingTest, UnscoredRowsTakeFullMarksOrZeroForSelf)
{
    const qint64 grade = addItem(scheme, QStringLiteral("01"), QStringLiteral("等级项"), 50, ScoringMode::Grade, QStringLiteral("优"));
    addStandard(grade, 1, QStringLiteral("优"), 95);
    addStandard(grade, 2, QStringLiteral("优"), 99); // the first of the grade counts
    // The full marks are text and may carry a unit: 12.5分 is read as 12.5. This and 13.5 below are
    // both ties, chosen because rounding half up would give 13 and 14, while rounding to even
    // gives 12 and 14.
    const qint64 half = addItem(scheme, QStringLiteral("02"), QStringLiteral("分值项"), 30, ScoringMode::Direct, QStringLiteral("12.5分"));
    const qint64 halfUp = addItem(scheme, QStringLiteral("03"), QStringLiteral("分值项2"), 20, ScoringMode::ValueRange, QStringLiteral("13.5"));
    // This item is marked by grade but gets no standard row, so there is no score to find for its
    // grade 甲.
    const qint64 noStandard = addItem(scheme, QStringLiteral("04"), QStringLiteral("无标准"), 0, ScoringMode::Grade, QStringLiteral("甲"));

    const qint64 sheet = addSheet(scheme, QStringLiteral("甲"));
    const qint64 i1 = addSheetItem(sheet, QStringLiteral("01"), 50);
    const qint64 i2 = addSheetItem(sheet, QStringLiteral("02"), 30);
    const qint64 i3 = addSheetItem(sheet, QStringLiteral("03"), 20);
    const qint64 i4 = addSheetItem(sheet, QStringLiteral("04"), 0);
    const qint64 upper = addScoringRow(i1, sheet, grade, QStringLiteral("P1"), QStringLiteral("上评"), {}, 100, 100, 100, false);
    const qint64 self = addScoringRow(i1, sheet, grade, QStringLiteral("P2"), QStringLiteral("自评"), {}, 20, 20, 100, false);
    // The self row gets a grade before publishing, so the check can tell a grade that was kept
    // from one that was overwritten.
    d.exec(QStringLiteral("UPDATE 考评打分表 SET 等级 = '良' WHERE 打分表ID = ?"), {self});
    const qint64 direct = addScoringRow(i2, sheet, half, QStringLiteral("P1"), QStringLiteral("独评"), {}, 100, 0, 0, false);
    const qint64 range = addScoringRow(i3, sheet, halfUp, QStringLiteral("P1"), QStringLiteral("独评"), {}, 100, 0, 0, false);
    // Already scored with 7 on the same item as the unscored row above it, which shows that
    // filling goes by row and not by item.
    const qint64 scored = addScoringRow(i3, sheet, halfUp, QStringLiteral("P3"), QStringLiteral("独评"), 7, 100, 0, 0, true);
    const qint64 gradeless = addScoringRow(i4, sheet, noStandard, QStringLiteral("P1"), QStringLiteral("独评"), {}, 100, 0, 0, false);
    // 999999 is meant to match no scheme item, so no full marks can be found for this row.
    const qint64 orphan = addScoringRow(i4, sheet, 999999, QStringLiteral("P4"), QStringLiteral("独评"), {}, 100, 0, 0, false);

    // A failedSheet of 0 means no sheet failed, so a row that stays unscored does not stop its
    // sheet from being published.
    ASSERT_TRUE(PublishSheets(d, scheme, {sheet}).failedSheet == 0);
    auto row = [&](qint64 id) {
        return *d.queryOne(QStringLiteral("SELECT 分值, 等级, 已打分, 打分说明 FROM 考评打分表 WHERE 打分表ID = ?"), {id});
    };
    EXPECT_EQ(row(upper).toDouble(QStringLiteral("分值")), 95);
    EXPECT_EQ(row(upper).str(QStringLiteral("等级")), QStringLiteral("优"));
    EXPECT_EQ(row(upper).str(QStringLiteral("打分说明")), AutoFullMarksNote);
    EXPECT_EQ(row(self).toDouble(QStringLiteral("分值")), 0);
    EXPECT_EQ(row(self).str(QStringLiteral("等级")), QStringLiteral("良")) << "a self row keeps its grade";
    EXPECT_EQ(row(self).str(QStringLiteral("打分说明")), AutoSelfZeroNote);
    EXPECT_EQ(row(direct).toDouble(QStringLiteral("分值")), 12) << "12.5 goes to the even 12";
    // In direct mode only the score is filled in; the grade remains NULL.
    EXPECT_TRUE(row(direct).isNull(QStringLiteral("等级")));
    EXPECT_EQ(row(range).toDouble(QStringLiteral("分值")), 14) << "13.5 goes to the even 14";
    EXPECT_EQ(row(scored).toDouble(QStringLiteral("分值")), 7) << "a scored row stays as written";
    EXPECT_TRUE(row(scored).isNull(QStringLiteral("打分说明")));
    EXPECT_EQ(row(gradeless).toDouble(QStringLiteral("分值")), 0) << "a grade without standard is worth 0";
    // A full mark of 0 still counts as filled: the row is flagged as scored, unlike the orphan
    // below.
    EXPECT_EQ(row(gradeless).toInt(QStringLiteral("已打分")), 1);
    EXPECT_EQ(row(orphan).toInt(QStringLiteral("已打分")), 0) << "an item without full marks stays unscored";
    // The item scores count the filled rows: 95 × 100 % × 100 % × 100 % = 95; self 0.
    EXPECT_DOUBLE_EQ(itemScore(i1), 95);
    // Independent rows are added up, not averaged: 14 × 100 % + 7 × 100 % = 21.
    EXPECT_DOUBLE_EQ(itemScore(i3), 14 + 7);
}

// The first band in list order that holds the total gives the grade, with the lower bound
// inclusive and the upper one exclusive.
TEST_F(PublishingTest, GradeBandEdgesOverlapsAndEmptyBounds)
{
    QList<GradeBand> bands;
    bands.append({80.0, 90.0, QStringLiteral("良好")});
    bands.append({85.0, 100.0, QStringLiteral("重叠")});
    // A band without a lower bound matches nothing, and is not open downwards: 10 and -5 lie below
    // its 80 and still get no grade.
    bands.append({std::nullopt, 80.0, QStringLiteral("空下限")});
    bands.append({90.0, 101.0, QStringLiteral("优秀")});
    // 90 is outside 良好, which ends below 90, and lands in 重叠 because that stands before 优秀. 86
    // fits both 良好 and 重叠 and takes the first. 100 is past 重叠 but still below the 101 of 优秀.
    const QList<std::pair<double, QString>> cases = {
        {80, QStringLiteral("良好")}, {89.99, QStringLiteral("良好")}, {90, QStringLiteral("重叠")},
        {86, QStringLiteral("良好")}, {100, QStringLiteral("优秀")},   {101, QString()},
        {10, QString()},              {-5, QString()}};
    for (const auto &[total, grade] : cases)
        EXPECT_EQ(GradeFor(bands, total), grade) << total;

    // Stored bands are read in the order saved; a total in no band publishes
    // with a NULL grade.
    addBand(scheme, QStringLiteral("A"), 50, 100);
    addBand(scheme, QStringLiteral("B"), 0, 100);
    // The band with the NULL bound is still loaded and makes the third; it just never matches.
    addBand(scheme, QStringLiteral("C"), {}, 100);
    EXPECT_EQ(LoadGradeBands(d, scheme).size(), 3);
    // 60 lies in both A and B, and A was saved first.
    EXPECT_EQ(GradeFor(LoadGradeBands(d, scheme), 60), QStringLiteral("A"));
    const qint64 sheet = addSheet(scheme, QStringLiteral("甲"));
    // An objective item needs no scoring rows, so its stored 150 at 100 % becomes the total, above
    // every band's limit of 100.
    addSheetItem(sheet, QStringLiteral("O1"), 100, 150, ObjectiveData);
    PublishSheets(d, scheme, {sheet});
    EXPECT_TRUE(value(QStringLiteral("SELECT 考评结果 FROM 考评表索引 WHERE 考评表ID = ?"), {sheet}).isNull());
    // A missing grade does not hold the sheet back: it is closed all the same.
    EXPECT_EQ(value(QStringLiteral("SELECT 考评结束 FROM 考评表索引 WHERE 考评表ID = ?"), {sheet}).toInt(), 1);
}

// Covers two things: NULL weights and scores count as zero, and a failure ends the run at that
// sheet while sheets published earlier stay published.
TEST_F(PublishingTest, NullNumbersCountZeroAndAFailingSheetStaysUnpublished)
{
    const qint64 x = addItem(scheme, QStringLiteral("01"), QStringLiteral("项"), 100, ScoringMode::Direct, QStringLiteral("100"));
    addBand(scheme, QStringLiteral("合格"), 0, 100);
    const qint64 first = addSheet(scheme, QStringLiteral("甲"));
    const qint64 item = addSheetItem(first, QStringLiteral("01"), {});
    // The NULL score is flagged as scored, so publishing does not replace it with the full marks
    // of 100 and it counts as 0.
    addScoringRow(item, first, x, QStringLiteral("P1"), QStringLiteral("独评"), {}, 100, 0, 0, true);
    addSheetItem(first, QStringLiteral("O1"), 50, {}, ObjectiveData);
    const qint64 second = addSheet(scheme, QStringLiteral("乙"));
    const qint64 secondItem = addSheetItem(second, QStringLiteral("01"), 100);
    // The unscored upper row is what publishing would fill; it must still be unscored after the
    // failure.
    const qint64 unscored = addScoringRow(secondItem, second, x, QStringLiteral("P1"), QStringLiteral("上评"), {}, 100, 100, 100, false);
    const qint64 third = addSheet(scheme, QStringLiteral("丙"));

    // The second sheet cannot be closed (its index table is away while it is
    // published): its filled rows roll back and the third is not touched.
    PublishOutcome out = PublishSheets(d, scheme, {first});
    // With the table renamed, statements that name it fail. The name has to be restored before the
    // checks below, which read the same table.
    d.exec(QStringLiteral("ALTER TABLE 考评表索引 RENAME TO 考评表索引_暂"));
    const PublishOutcome broken = PublishSheets(d, scheme, {second, third});
    d.exec(QStringLiteral("ALTER TABLE 考评表索引_暂 RENAME TO 考评表索引"));
    // The two outcomes are merged so that the checks read like a single run over three sheets.
    out.published += broken.published;
    out.failedSheet = broken.failedSheet;
    out.error = broken.error;
    EXPECT_EQ(out.published, QList<qint64>{first});
    EXPECT_EQ(out.failedSheet, second);
    EXPECT_FALSE(out.error.isEmpty());
    // A NULL weight with a NULL score, and 50 % of a NULL score, add up to 0.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT 考评分值 FROM 考评表索引 WHERE 考评表ID = ?"), {first}).toDouble(), 0);
    // A total of 0 is a real total: the band's lower bound 0 includes it, so the sheet gets its
    // grade.
    EXPECT_EQ(value(QStringLiteral("SELECT 考评结果 FROM 考评表索引 WHERE 考评表ID = ?"), {first}).toString(), QStringLiteral("合格"));
    // The failed sheet's rows were rolled back; the third was not touched.
    EXPECT_EQ(value(QStringLiteral("SELECT 已打分 FROM 考评打分表 WHERE 打分表ID = ?"), {unscored}).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT 考评结束 FROM 考评表索引 WHERE 考评表ID = ?"), {second}).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT 考评结束 FROM 考评表索引 WHERE 考评表ID = ?"), {third}).toInt(), 0);
}

// The refresh must pick the right run by data item, exact period and recency, then the right row
// for each sheet's object code.
TEST_F(PublishingTest, RefreshWritesTheLatestRunOfTheExactPeriodIntoUnpublishedSheets)
{
    addItem(scheme, QStringLiteral("K1"), QStringLiteral("客观1"), 50, ScoringMode::ValueRange, QStringLiteral("100"), ObjectiveData);
    // The items hold the code followed by a name, while the collection runs below hold only
    // K-000001; the two must still be matched.
    d.exec(QStringLiteral("UPDATE 考评项目 SET 数据名称代号 = 'K-000001 投诉' WHERE 标识ID = ?"), {scheme});
    const qint64 a = addSheet(scheme, QStringLiteral("甲"));
    const qint64 b = addSheet(scheme, QStringLiteral("乙"));
    // A published sheet with a score of its own, there to show that the refresh does not reach it.
    const qint64 done = addSheet(scheme, QStringLiteral("丙"), QStringLiteral("第一轮"), 80, true);
    const qint64 ia = addSheetItem(a, QStringLiteral("K1"), 50, {}, ObjectiveData, QStringLiteral("K-000001 投诉"));
    const qint64 ib = addSheetItem(b, QStringLiteral("K1"), 50, 7, ObjectiveData, QStringLiteral("K-000001 投诉"));
    const qint64 idone = addSheetItem(done, QStringLiteral("K1"), 50, 1, ObjectiveData, QStringLiteral("K-000001 投诉"));
    // This run ends one day later than the round. Its shared @ row would put 11 into the sheets if
    // periods only had to overlap.
    addCollection(QStringLiteral("K-000001"), Start, End.addDays(1), {{QStringLiteral("@全部"), QStringLiteral("11")}});
    // Same period but an earlier run, so its 70 must lose to the run stored next.
    addCollection(QStringLiteral("K-000001"), Start, End, {{QStringLiteral("C甲"), QStringLiteral("70")}});
    addCollection(QStringLiteral("K-000001"), Start, End,
                  {{QStringLiteral("C乙"), QStringLiteral("abc")}, {QStringLiteral("C甲"), QStringLiteral("88.5")},
                   {QStringLiteral("C甲"), QStringLiteral("99")}});

    EXPECT_EQ(RefreshObjectiveData(d, scheme, Start, End, {}), 0) << "nothing listed unpublished: nothing written";
    // The result counts the items written: 甲 gets a number, 乙 has abc and is skipped, which leaves
    // 1.
    EXPECT_EQ(RefreshObjectiveData(d, scheme, Start, End, {a, b}), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT 考评数据 FROM 考评表 WHERE ID = ?"), {ia}).toDouble(), 88.5)
        << "the later run, its first matching row";
    // The value goes into both columns, the collected data and the score.
    EXPECT_DOUBLE_EQ(itemScore(ia), 88.5);
    EXPECT_DOUBLE_EQ(itemScore(ib), 7) << "a value that is not a number leaves the item";
    EXPECT_DOUBLE_EQ(itemScore(idone), 1);

    // A shared "@" value reaches every listed sheet.
    addCollection(QStringLiteral("K-000001"), Start, End, {{QStringLiteral("@所有"), QStringLiteral("-3")}});
    // This run is now the latest and has no row for C甲 or C乙, so its @ row serves both sheets and
    // the count is 2. Negative values are accepted.
    EXPECT_EQ(RefreshObjectiveData(d, scheme, Start, End, {a, b}), 2);
    EXPECT_DOUBLE_EQ(itemScore(ib), -3);
}

// Goes through the three edit modes in turn. The stored score is read again after the refused
// inputs, because a refusal must leave it as it was.
TEST_F(PublishingTest, ScoreEditAcceptsNumbersOnlyAndOnlyWhileUnpublished)
{
    const qint64 range = addItem(scheme, QStringLiteral("K1"), QStringLiteral("区间"), 50, ScoringMode::ValueRange,
                                 QStringLiteral("100"), ObjectiveData);
    // Standards are given as order, grade, score, lower bound and upper bound, so an input from 95
    // up to but not including 101 is worth 100.
    addStandard(range, 1, {}, 100, 95, 101);
    addStandard(range, 2, {}, 80, 85, 95);
    addStandard(range, 3, {}, 70, 85, 95); // overlaps: the first by 序 counts
    const qint64 sheet = addSheet(scheme, QStringLiteral("甲"));
    const qint64 item = addSheetItem(sheet, QStringLiteral("K1"), 50, 5, ObjectiveData);
    // The edit needs the scheme item to find its standards, and this lookup gets its id from the
    // item number.
    EXPECT_EQ(SchemeItemId(d, scheme, QStringLiteral("K1")), range);

    // The inputs fail for different reasons: no number, no text at all, a value too large for a
    // double, and a thousands separator.
    for (const QString &bad : {QStringLiteral("abc"), QString(), QStringLiteral("1e999"), QStringLiteral("1,000")}) {
        const ScoreEdit e = EditObjectiveScore(d, item, range, EditMode::Direct, bad, std::nullopt);
        EXPECT_FALSE(e.score) << bad.toStdString();
        EXPECT_EQ(e.message, NotANumberText);
    }
    EXPECT_DOUBLE_EQ(itemScore(item), 5);
    // Grade mode takes its score from the last argument, so leaving that empty asks for a choice,
    // whatever the text is.
    EXPECT_EQ(EditObjectiveScore(d, item, range, EditMode::Grade, QString(), std::nullopt).message, ChooseGradeText);
    // The highest range ends below 101, so 101 itself is out of range.
    EXPECT_EQ(EditObjectiveScore(d, item, range, EditMode::Range, QStringLiteral("101"), std::nullopt).message, OutOfRangeText);
    // Range mode stores the score of the range, not the number typed: 85 is the inclusive start of
    // the second standard, worth 80.
    EXPECT_EQ(*EditObjectiveScore(d, item, range, EditMode::Range, QStringLiteral("85"), std::nullopt).score, 80);
    EXPECT_DOUBLE_EQ(itemScore(item), 80);
    // Spaces around the number are accepted, and direct mode stores the number as typed.
    EXPECT_EQ(*EditObjectiveScore(d, item, range, EditMode::Direct, QStringLiteral(" 66.5 "), std::nullopt).score, 66.5);
    EXPECT_EQ(*EditObjectiveScore(d, item, range, EditMode::Grade, QString(), 85.0).score, 85);
    EXPECT_TRUE(value(QStringLiteral("SELECT 考评数据 FROM 考评表 WHERE ID = ?"), {item}).isNull()) << "the data stays";

    // The flag is set directly instead of by publishing, so nothing but the refused edit could
    // change the score of 85.
    d.exec(QStringLiteral("UPDATE 考评表索引 SET 考评结束 = 1 WHERE 考评表ID = ?"), {sheet});
    EXPECT_EQ(EditObjectiveScore(d, item, range, EditMode::Direct, QStringLiteral("1"), std::nullopt).message, SheetPublishedText);
    EXPECT_DOUBLE_EQ(itemScore(item), 85);
}

// Compares the listed sheets with the expected values and again with the same rows read by column
// name, which would show up columns taken in the wrong order.
TEST_F(PublishingTest, ARoundsSheetsCarryTheirObjectsCodesFlagsAndDatesInOrder)
{
    const qint64 a = addSheet(scheme, QStringLiteral("甲"), QStringLiteral("第一轮"), {}, true);
    const qint64 b = addSheet(scheme, QStringLiteral("乙"));
    const qint64 c = addSheet(scheme, QStringLiteral("丙"));
    // A NULL object and code must come back as empty strings, and the sheet must still be listed.
    d.exec(QStringLiteral("UPDATE 考评表索引 SET 考评对象 = NULL, 考评对象编号 = NULL WHERE 考评表ID = ?"), {c});
    // A round ending at a time of day.
    const QDateTime evening(QDate(2025, 3, 31), QTime(18, 30, 15));
    const qint64 late = addSheet(scheme, QStringLiteral("丁"), QStringLiteral("第二轮"));
    // The end is changed after the insert, since the builder stores only the bare date. A time cut
    // off to midnight would show up in the checks on the round and on its sheet.
    d.exec(QStringLiteral("UPDATE 考评表索引 SET 考评终止日期 = ? WHERE 考评表ID = ?"), {evening, late});

    const QList<RoundKey> rounds = SchemeRounds(d, scheme);
    ASSERT_EQ(rounds.size(), 2);
    EXPECT_EQ(rounds[1].end, evening);
    struct Want {
        qint64 id;
        const char *object, *code;
        bool published;
        QDateTime end;
    };
    // Within a round the sheets are expected in the order they were added, published or not.
    const QList<QList<Want>> want = {
        {{a, "甲", "C甲", true, End.startOfDay()}, {b, "乙", "C乙", false, End.startOfDay()}, {c, "", "", false, End.startOfDay()}},
        {{late, "丁", "C丁", false, evening}},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QList<SheetEntry> sheets = RoundSheets(d, scheme, rounds[i]);
        // The sizes must agree before the loop uses the same index in both lists.
        ASSERT_EQ(sheets.size(), want[i].size());
        for (int k = 0; k < sheets.size(); ++k) {
            const SheetEntry &s = sheets[k];
            const Want &w = want[i][k];
            EXPECT_EQ(s.id, w.id);
            EXPECT_EQ(s.object, QString::fromUtf8(w.object));
            EXPECT_EQ(s.objectCode, QString::fromUtf8(w.code));
            EXPECT_EQ(s.published, w.published);
            EXPECT_EQ(s.start, Start.startOfDay());
            EXPECT_EQ(s.end, w.end);
            // Equality of two QDateTime values compares the moment, so the clock time is checked
            // separately.
            EXPECT_EQ(s.end.time(), w.end.time());
            // The same as the sheet read by column name.
            const auto row = d.queryOne(QStringLiteral("SELECT 考评对象, 考评结束, 考评起始日期, 考评终止日期 FROM 考评表索引 WHERE 考评表ID = ?"),
                                        {s.id});
            // The row is an optional and must hold a value before it is read through the arrow
            // below.
            ASSERT_TRUE(row);
            EXPECT_EQ(s.object, row->str(QStringLiteral("考评对象")));
            EXPECT_EQ(s.published, row->flag(QStringLiteral("考评结束")));
            EXPECT_EQ(s.start, row->dateTime(QStringLiteral("考评起始日期")));
            EXPECT_EQ(s.end, row->dateTime(QStringLiteral("考评终止日期")));
        }
    }
}

// Follows the viewer's path from the scheme to its rounds, from a round to its sheets and from a
// sheet to its items.
TEST_F(PublishingTest, ViewerListsRoundsSheetsAndItemStates)
{
    const qint64 x = addItem(scheme, QStringLiteral("01"), QStringLiteral("项"), 40, ScoringMode::Direct, QStringLiteral("100"));
    // The spaces inside the name must survive, both in the entry text and when the round is used
    // to find its sheet.
    const qint64 named = addSheet(scheme, QStringLiteral("甲"), QStringLiteral("第 一 轮"));
    // The invalid QVariant stores a NULL name; the next sheet is given an empty string instead.
    const qint64 unnamed = addSheet(scheme, QStringLiteral("乙"), QVariant());
    const qint64 empty = addSheet(scheme, QStringLiteral("丙"), QString(), {}, true);
    const QList<RoundKey> rounds = SchemeRounds(d, scheme);
    ASSERT_EQ(rounds.size(), 2) << "NULL and empty names are one unnamed round";
    // The unnamed round comes first although its sheets were added after the named one, and it
    // shows empty brackets.
    EXPECT_EQ(rounds[0].entryText(), QStringLiteral("2025-01-01~2025-03-31 []"));
    EXPECT_EQ(rounds[1].entryText(), QStringLiteral("2025-01-01~2025-03-31 [第 一 轮]"));
    const QList<SheetEntry> unnamedSheets = RoundSheets(d, scheme, rounds[0]);
    ASSERT_EQ(unnamedSheets.size(), 2);
    EXPECT_EQ(unnamedSheets[0].id, unnamed);
    EXPECT_EQ(unnamedSheets[1].id, empty);
    EXPECT_TRUE(unnamedSheets[1].published);
    ASSERT_EQ(RoundSheets(d, scheme, rounds[1]).size(), 1);
    EXPECT_EQ(RoundSheets(d, scheme, rounds[1])[0].id, named);

    const qint64 subjective = addSheetItem(named, QStringLiteral("01"), 40, 80);
    addScoringRow(subjective, named, x, QStringLiteral("P1"), QStringLiteral("上评"), 80, 100, 100, 100, true);
    // One of the two rows is still unscored, which is enough to mark the whole item as unscored
    // even though it already stores 80.
    addScoringRow(subjective, named, x, QStringLiteral("P2"), QStringLiteral("上评"), {}, 100, 100, 100, false);
    // An objective item has no scoring rows to wait for; its state depends on the missing value.
    addSheetItem(named, QStringLiteral("02"), 60, {}, ObjectiveData);
    const QList<SheetItem> items = SheetItems(d, named);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].state(), StateUnscored);
    EXPECT_TRUE(items[0].needsAttention());
    EXPECT_EQ(items[1].state(), StateNoData);
    // Weights and scores are passed as text: 40 % of 80 plus 60 % of 90 is 32 + 54 = 86. In the
    // next check the empty score adds 0, which leaves 32.
    EXPECT_DOUBLE_EQ(WeightedTotal({{QStringLiteral("40"), QStringLiteral("80")}, {QStringLiteral("60"), QStringLiteral("90")}}), 86);
    EXPECT_DOUBLE_EQ(WeightedTotal({{QStringLiteral("40"), QStringLiteral("80")}, {QStringLiteral("60"), QString()}}), 32);
}

// A publish started while a scorer's save is open on another workstation
// waits for it, then succeeds with the saved score counted: both take the
// sheet's row first. Only PostgreSQL lets the two run side by side (SQLite
// queues every writer at BEGIN).
TEST_F(PublishingTest, PublishWaitsForAnOpenSaveAndCountsItsScores)
{
    if (!testsupport::usingPostgres())
        GTEST_SKIP() << "SQLite serialises writers at BEGIN: a save and a publish never interleave";
    const qint64 x = addItem(scheme, QStringLiteral("01"), QStringLiteral("独评项"), 100, ScoringMode::Direct, QStringLiteral("100"));
    const qint64 sheet = addSheet(scheme, QStringLiteral("甲"));
    const qint64 item = addSheetItem(sheet, QStringLiteral("01"), 100);
    // The row already holds 80, so the final score shows which state was read: 80 before the save,
    // 60 after it.
    addScoringRow(item, sheet, x, QStringLiteral("PA"), QStringLiteral("独评"), 80, 100, 0, 0);

    rounds::ScoreSave save;
    save.sheetId = sheet;
    save.typed = {{item, QString(), QStringLiteral("60"), QString()}};
    save.posts = {QStringLiteral("PA")};
    save.deptNo = QStringLiteral("1001");
    save.postNo = QStringLiteral("PA");
    save.employeeNo = QStringLiteral("9001");
    save.employeeName = QStringLiteral("张三");

    // The save needs a connection of its own so that its transaction stays open while the
    // publisher and the polling query use others.
    const db::Db scorer = tdb.openSecond(QStringLiteral("scorer"));
    // Written by the publisher thread and read only after join(), so it needs no lock.
    PublishOutcome out;
    // Declared outside the transaction because the thread must outlive it. Joining inside would
    // hang: the publisher waits for a lock that is released only when the transaction ends.
    std::optional<std::thread> publisher;
    scorer.transaction([&] {
        // A failed ASSERT only leaves this lambda, so the test goes on after the transaction; the
        // has_value() check below then stops it.
        ASSERT_EQ(rounds::SaveScores(scorer, save), rounds::SaveResult::Saved);
        // Started only after the save has written, so the save already holds the sheet's row when
        // the publisher asks for it.
        publisher.emplace([&] {
            {
                // Opened inside the thread, because a Qt database connection may be used only by
                // the thread that created it. The inner block ends its life before
                // removeDatabase(), which expects the connection to be no longer in use.
                const db::Db mine = tdb.openSecond(QStringLiteral("publisher"));
                out = PublishSheets(mine, scheme, {sheet});
                // The false keeps this lookup from opening the connection if it is not open.
                QSqlDatabase::database(QStringLiteral("publisher"), false).close();
            }
            // A connection is closed and removed by the thread that made it.
            QSqlDatabase::removeDatabase(QStringLiteral("publisher"));
        });
        // The save commits once the publish waits for a lock.
        const QString waiting = QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity"
                                               " WHERE datname = current_database() AND wait_event_type = 'Lock'");
        // At most 6000 polls of 10 ms, so about a minute, after which the transaction ends anyway
        // and the test cannot hang here.
        int polls = 0;
        while (value(waiting).toInt() == 0 && ++polls < 6000)
            QThread::msleep(10);
        // Asking again is sound after a successful wait, as the publisher stays blocked until this
        // lambda returns and the save commits.
        EXPECT_GT(value(waiting).toInt(), 0) << "the publish never waited for the open save";
    });
    ASSERT_TRUE(publisher.has_value());
    publisher->join();
    ASSERT_EQ(out.published, QList<qint64>{sheet}) << out.error.toStdString();
    // 60 × 100 % = 60, so publishing read the row after the commit and not the 80 that was there
    // when it started.
    EXPECT_DOUBLE_EQ(itemScore(item), 60);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT 考评分值 FROM 考评表索引 WHERE 考评表ID = ?"), {sheet}).toDouble(), 60);
    EXPECT_EQ(value(QStringLiteral("SELECT 考评结束 FROM 考评表索引 WHERE 考评表ID = ?"), {sheet}).toInt(), 1);
}

} // namespace

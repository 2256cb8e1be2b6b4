/*
 * Checks the scorer's side of a round: the choices offered for an item, the sheets and lines an
 * employee's posts may score, and what a save does to the scoring rows, the item score and the
 * opinion. SetUp() prepares one scheme with one sheet and one item; a test adds the scoring rows
 * it needs, saves through SaveScores with a ScoreSave from saveOf(), and reads the result back.
 * The sheet must be open for a save to count, and the last test has two connections save the same
 * item at once.
 */
#include "evaluation/rounds/item_score.h"
#include "evaluation/rounds/scoring.h"
#include "rounds_fixture.h"

#include <barrier>
#include <mutex>
#include <thread>

using namespace evaluation::rounds;

class ScoringTest : public RoundsTest {
protected:
    // Keys of the rows made in SetUp(). item is the item of the scheme's set-up, sheetItem its
    // copy on the sheet; scoring rows and saves refer to sheetItem, choice lists to item.
    qint64 scheme = 0, sheet = 0, item = 0, sheetItem = 0;

    void SetUp() override
    {
        // The base comes first, since the helpers below need the database it prepares.
        RoundsTest::SetUp();
        scheme = addScheme(QStringLiteral("SC1"), QStringLiteral("体系"), QStringLiteral("针对部门考核"));
        item = addItem(scheme, QStringLiteral("01"), QStringLiteral("服务"), 100, evaluation::ScoringMode::Grade,
                       QStringLiteral("A"));
        sheet = addSheet(scheme, QStringLiteral("1002"));
        sheetItem = addSheetItem(sheet, QStringLiteral("01"));
    }

    // Builds a save for one employee. grades holds scores picked from a list and typed those
    // entered by hand. The opinion is filed under the first post; value(0) gives an empty text for
    // an empty list, where an index would be out of range.
    ScoreSave saveOf(const QStringList &posts, const QList<ChosenScore> &grades, const QList<ChosenScore> &typed = {},
                     const QString &opinion = QString())
    {
        ScoreSave s;
        s.sheetId = sheet;
        s.grades = grades;
        s.typed = typed;
        s.opinion = opinion;
        s.posts = posts;
        s.deptNo = QStringLiteral("D1");
        s.postNo = posts.value(0);
        s.employeeNo = QStringLiteral("9001");
        s.employeeName = QStringLiteral("张三");
        return s;
    }
};

// The choice list of graded and value-band items, in the standards' order.
TEST_F(ScoringTest, ChoiceListsOfGradesAndValueBands)
{
    addStandard(item, 1, QStringLiteral("A"), 90);
    addStandard(item, 2, QStringLiteral("B"), 75);
    addStandard(item, 3, QStringLiteral("C"), 60);
    // A standard without a grade still gets its line: the part before the percent sign is empty,
    // which gives "%0".
    addStandard(item, 4, QVariant(), 0);
    EXPECT_EQ(ChoiceList(d, item, true), QStringLiteral("A%90\r\nB%75\r\nC%60\r\n%0"));
    const qint64 band = addItem(scheme, QStringLiteral("02"), QStringLiteral("范围"), 0, evaluation::ScoringMode::ValueRange,
                                QStringLiteral("10"));
    // The arguments are score, lower and upper bound. The list shows the upper bound first, so 90
    // to 100 with score 10 becomes "100 - 90%10".
    addStandard(band, 1, QVariant(), 10, 90.0, 100.0);
    addStandard(band, 2, QVariant(), 5.5, 0.0, 90.0);
    EXPECT_EQ(ChoiceList(d, band, false), QStringLiteral("100 - 90%10\r\n90 - 0%5.5"));
    // An unknown item gives an empty list and no error.
    EXPECT_EQ(ChoiceList(d, 999999, true), QString());
}

// One save writes every scoring row of the item held by the employee's posts,
// recomputes the item score and adds the opinion once; a second save updates
// it. Zero without an explanation and a published sheet write nothing.
TEST_F(ScoringTest, SaveWritesTheEmployeesRowsTheItemScoreAndTheOpinion)
{
    // Two unscored upper rows of the employee's posts PA and PB, and below them two peer rows
    // already scored by others. The save has to fill the first two, leave the peers alone and
    // still count them in the item score.
    const qint64 mine1 = addScoringRow(sheetItem, sheet, QStringLiteral("PA"), QStringLiteral("上评"), QVariant(), 50, 60, 100, false,
                                       QStringLiteral("A 全部对象"));
    const qint64 mine2 = addScoringRow(sheetItem, sheet, QStringLiteral("PB"), QStringLiteral("上评"), QVariant(), 50, 60, 100, false,
                                       QStringLiteral("A 全部对象"));
    addScoringRow(sheetItem, sheet, QStringLiteral("PC"), QStringLiteral("互评"), 70.0, 40, 40, 0);
    addScoringRow(sheetItem, sheet, QStringLiteral("PD"), QStringLiteral("互评"), 90.0, 40, 40, 0);
    const QStringList posts{QStringLiteral("PA"), QStringLiteral("PB")};

    // The explanation consists of blanks, which counts as none. The check comes before any
    // writing, so neither rows nor an opinion may exist afterwards.
    EXPECT_EQ(SaveScores(d, saveOf(posts, {{sheetItem, QStringLiteral("B"), QStringLiteral("0"), QStringLiteral("  ")}})),
              SaveResult::ZeroWithoutExplanation);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评打分表 WHERE 已打分 = 1 AND 组别 = '上评'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评意见")), 0);

    // Quotes and 10000 further characters must come back unchanged, neither cut off nor altered on
    // the way to the database.
    const QString longText = QStringLiteral("说明'\"") + QString(10000, QChar(0x597d));
    ASSERT_EQ(SaveScores(d, saveOf(posts, {{sheetItem, QStringLiteral(" A "), QStringLiteral("80"), longText}}, {},
                                   QStringLiteral("意见 ' 一"))),
              SaveResult::Saved);
    // One entry for the item reaches both rows, PA and PB. The grade was passed as " A " and is
    // stored trimmed.
    for (qint64 row : {mine1, mine2}) {
        const db::Row r = *d.queryOne(QStringLiteral("SELECT 等级, 分值, 已打分, 打分说明, czydh FROM 考评打分表 WHERE 打分表ID = ?"), {row});
        EXPECT_EQ(r.str(QStringLiteral("等级")), QStringLiteral("A"));
        EXPECT_EQ(r.toDouble(QStringLiteral("分值")), 80);
        EXPECT_TRUE(r.flag(QStringLiteral("已打分")));
        EXPECT_EQ(r.str(QStringLiteral("打分说明")), longText);
        EXPECT_EQ(r.str(QStringLiteral("czydh")), QStringLiteral("9001"));
    }
    // 80 × 50% × 60% twice = 48, plus the peers' (70 + 90) / 2 × 40% = 32.
    EXPECT_DOUBLE_EQ(itemScore(sheetItem).toDouble(), 80.0);
    EXPECT_EQ(text(QStringLiteral("SELECT 考评意见 FROM 考评意见 WHERE 考评表索引ID = ?"), {sheet}), QStringLiteral("意见 ' 一"));
    EXPECT_EQ(SheetOpinion(d, sheet, QStringLiteral("D1"), QStringLiteral("PA")), QStringLiteral("意见 ' 一"));

    // A typed zero with an explanation is saved; an empty opinion is stored as NULL in the same row.
    ASSERT_EQ(SaveScores(d, saveOf(posts, {}, {{sheetItem, QString(), QStringLiteral("0"), QStringLiteral("没有做")}})),
              SaveResult::Saved);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评意见")), 1);
    EXPECT_TRUE(d.scalar(QStringLiteral("SELECT 考评意见 FROM 考评意见")).isNull());
    // A typed score brings no grade, and the grade of the earlier save stays in the row.
    EXPECT_EQ(text(QStringLiteral("SELECT 等级 FROM 考评打分表 WHERE 打分表ID = ?"), {mine1}), QStringLiteral("A"));
    // The upper rows now give 0, so only the peers' 32 remains.
    EXPECT_DOUBLE_EQ(itemScore(sheetItem).toDouble(), 32.0);

    // A sheet published meanwhile takes nothing.
    d.exec(QStringLiteral("UPDATE 考评表索引 SET 考评结束 = 1 WHERE 考评表ID = ?"), {sheet});
    // The sheet's state is checked at the time of the save, not when the list was opened. The
    // opinion must not get through either: it is still the NULL of the save before.
    EXPECT_EQ(SaveScores(d, saveOf(posts, {{sheetItem, QStringLiteral("C"), QStringLiteral("60"), QString()}}, {},
                                   QStringLiteral("晚了"))),
              SaveResult::SheetClosed);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评打分表 WHERE 等级 = 'C'")), 0);
    EXPECT_TRUE(d.scalar(QStringLiteral("SELECT 考评意见 FROM 考评意见")).isNull());
    EXPECT_TRUE(OpenSheets(d, posts).isEmpty());

    // Without posts or a sheet nothing is written.
    EXPECT_EQ(SaveScores(d, saveOf({}, {{sheetItem, QStringLiteral("C"), QStringLiteral("60"), QString()}})), SaveResult::NoSheet);
}

// The open sheets of the employee's posts, and a sheet's lines for the
// session post: rows of several groups that agree make one line.
TEST_F(ScoringTest, OpenSheetsAndTheSessionPostsLines)
{
    d.exec(QStringLiteral("UPDATE 考评表索引 SET 考评对象 = ? WHERE 考评表ID = ?"), {QStringLiteral("部门\r\n一"), sheet});
    // PA holds two rows of one item, in the upper and the peer group. They differ in group and
    // weights, which do not matter for the lines shown to the scorer.
    const qint64 up = addScoringRow(sheetItem, sheet, QStringLiteral("PA"), QStringLiteral("上评"), QVariant(), 50, 60, 100, false,
                                    QStringLiteral("A 全部对象"));
    addScoringRow(sheetItem, sheet, QStringLiteral("PA"), QStringLiteral("互评"), QVariant(), 40, 40, 0, false);
    // There is no WHERE, so all scoring rows present get the same values. It has to run before the
    // row of PZ is added below, which would otherwise be changed too.
    d.exec(QStringLiteral("UPDATE 考评打分表 SET 部门编号 = 'D1', 考评对象 = ?, 考评对象编号 = '1002', 项目ID = ?, 项目名称 = '服务',"
                          " 直接打分 = 0, 等级分值 = 1"),
           {QStringLiteral("部门\r\n一"), item});
    const qint64 other = addSheet(scheme, QStringLiteral("1003"), QStringLiteral("第一轮"), 1);
    addScoringRow(addSheetItem(other, QStringLiteral("01")), other, QStringLiteral("PZ"), QStringLiteral("上评"), QVariant(), 50, 60,
                  100, false, QStringLiteral("A 全部对象"));

    const QList<OpenSheet> open = OpenSheets(d, {QStringLiteral("PA")});
    ASSERT_EQ(open.size(), 1);
    // The line break inside the evaluee's name is removed, so the name fits on one line of the
    // list. The sheet scored by PZ is not listed for PA.
    EXPECT_EQ(open[0].evaluee, QStringLiteral("部门一"));
    EXPECT_EQ(open[0].first, QDate(2025, 1, 1));

    EXPECT_EQ(SheetLines(d, sheet, QStringLiteral("D1"), QStringLiteral("PA")).size(), 1);
    // Scoring one of the two rows makes them disagree, and the single line splits into two.
    d.exec(QStringLiteral("UPDATE 考评打分表 SET 分值 = 5, 已打分 = 1 WHERE 打分表ID = ?"), {up});
    const QList<SheetLine> lines = SheetLines(d, sheet, QStringLiteral("D1"), QStringLiteral("PA"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_FALSE(lines[0].typed());
    // Department and post must both match: PA in D2 is a different scorer.
    EXPECT_TRUE(SheetLines(d, sheet, QStringLiteral("D2"), QStringLiteral("PA")).isEmpty());
    EXPECT_EQ(EmployeePosts(d, QStringLiteral("no-such")), QStringList());
}

// Two scorers saving the same item at once are both counted.
TEST_F(ScoringTest, TwoScorersSavingOneItemAtOnceAreBothCounted)
{
    for (int round = 0; round < 3; ++round) {
        // Each pass starts with two unscored rows, so no score of the pass before can hide a lost
        // one.
        d.exec(QStringLiteral("DELETE FROM 考评打分表"));
        // Both scorers weigh 50 in a group that makes up the whole item: 80 × 50% + 60 × 50% = 70.
        // Either part alone, 40 or 30, would show that one save missed the other's row.
        addScoringRow(sheetItem, sheet, QStringLiteral("PA"), QStringLiteral("独评"), QVariant(), 50, 100, 0, false);
        addScoringRow(sheetItem, sheet, QStringLiteral("PB"), QStringLiteral("独评"), QVariant(), 50, 100, 0, false);
        std::mutex open;
        std::barrier start(2);
        QList<SaveResult> results(2);
        auto save = [&](int i, const QString &post, const QString &score) {
            // The name contains the pass and the thread, so every connection gets a name of its
            // own.
            const QString name = QStringLiteral("score%1_%2").arg(round).arg(i);
            db::Db mine;
            {
                // Opening is serialised and finished before the barrier, so that the two saves
                // themselves run side by side.
                std::lock_guard lock(open);
                mine = tdb.openSecond(name);
                mine.transaction([] {});
            }
            start.arrive_and_wait();
            results[i] = SaveScores(mine, saveOf({post}, {}, {{sheetItem, QString(), score, QString()}}));
            QSqlDatabase::database(name).close();
        };
        std::thread t1(save, 0, QStringLiteral("PA"), QStringLiteral("80"));
        std::thread t2(save, 1, QStringLiteral("PB"), QStringLiteral("60"));
        t1.join();
        t2.join();
        EXPECT_EQ(results[0], SaveResult::Saved);
        EXPECT_EQ(results[1], SaveResult::Saved);
        EXPECT_DOUBLE_EQ(itemScore(sheetItem).toDouble(), 70.0) << round;
    }
}

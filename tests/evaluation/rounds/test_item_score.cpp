/*
 * Checks the item score first as a pure formula over rows in memory, then against the database.
 * There RecomputeItemScore works from the scoring rows of one item, stores the rounded score on
 * the item and returns a score. The RoundsTest helpers build those rows, and itemScore reads the
 * stored value back.
 */
#include "evaluation/rounds/item_score.h"
#include "rounds_fixture.h"

using namespace evaluation::rounds;

namespace {

// The row values are group, score, weight, group weight and range share, the last three in
// percent.
struct ScoreCase {
    const char *what;
    QList<CountedScore> rows;
    double expected;
};

} // namespace

// The formula per group, with the self group counted once.
TEST(ItemScoreFormula, CountsEachGroupAsItsRowsSay)
{
    // An upper row multiplies all its shares: 80 × 100% × 60% × 100% = 48. Peer scores are
    // averaged and take the last row's group weight: (70 + 90) / 2 × 40% = 32, together 80. An
    // independent row ignores its group weight: 90 × 50% = 45.
    const ScoreCase cases[] = {
        {"upper at 60 with two peers at 40",
         {{"上评", 80, 100, 60, 100}, {"互评", 70, 40, 40, 0}, {"互评", 90, 40, 40, 0}}, 80.0},
        {"independent alone", {{"独评", 90, 50, 30, 0}}, 45.0},
        {"self counts its group weight once", {{"自评", 80, 20, 20, 0}}, 16.0},
        {"two range A rows of 30 with part a 60", {{"上评", 80, 30, 100, 60}, {"上评", 80, 30, 100, 60}}, 28.8},
        {"lower row with its range share", {{"下评", 90, 50, 40, 50}}, 9.0},
        {"unknown group counts nothing", {{"其他", 90, 100, 100, 100}}, 0.0},
        {"the last peer row's group weight counts", {{"互评", 60, 0, 10, 0}, {"互评", 80, 0, 30, 0}}, 21.0},
        {"no rows", {}, 0.0},
    };
    for (const ScoreCase &c : cases)
        EXPECT_NEAR(ItemScore(c.rows), c.expected, 1e-9) << c.what;
}

// Only counted rows take part, of every scorer; the stored score is rounded
// to two decimals, halves away from zero; a NULL score counts as 0.
TEST_F(RoundsTest, RecomputeStoresTheRoundedScoreOfCountedRows)
{
    const qint64 scheme = addScheme(QStringLiteral("RS1"), QStringLiteral("体系"), QStringLiteral("针对部门考核"));
    const qint64 sheet = addSheet(scheme, QStringLiteral("1002"));

    const qint64 item = addSheetItem(sheet, QStringLiteral("01"));
    addScoringRow(item, sheet, QStringLiteral("P001"), QStringLiteral("上评"), 80.0, 100, 60, 100);
    addScoringRow(item, sheet, QStringLiteral("P002"), QStringLiteral("互评"), 70.0, 40, 40, 0);
    addScoringRow(item, sheet, QStringLiteral("P003"), QStringLiteral("互评"), 90.0, 40, 40, 0);
    // If this uncounted row took part, it would add 60 and give 140.
    addScoringRow(item, sheet, QStringLiteral("P004"), QStringLiteral("上评"), 100.0, 100, 60, 100, false);
    EXPECT_DOUBLE_EQ(RecomputeItemScore(d, item), 80.0);
    EXPECT_DOUBLE_EQ(itemScore(item).toDouble(), 80.0);

    // 0.25 at 50 percent is 0.125, which a double holds exactly, so it is a true half: it goes to
    // 0.13, and its negative to -0.13.
    struct Rounding {
        double score;
        double weight;
        double stored;
    } rounding[] = {{0.25, 50, 0.13}, {5, 50, 2.5}, {2469, 50, 1234.5}, {-0.25, 50, -0.13}};
    int n = 2;
    for (const Rounding &r : rounding) {
        const qint64 other = addSheetItem(sheet, QStringLiteral("%1").arg(++n, 2, 10, QLatin1Char('0')));
        addScoringRow(other, sheet, QStringLiteral("P001"), QStringLiteral("独评"), r.score, r.weight, 30, 0);
        RecomputeItemScore(d, other);
        EXPECT_NEAR(itemScore(other).toDouble(), r.stored, 1e-9) << r.score;
    }

    // Only the NULL score is counted here; the uncounted row would otherwise give 50. The result
    // is stored as 0, not left NULL.
    const qint64 empty = addSheetItem(sheet, QStringLiteral("20"));
    addScoringRow(empty, sheet, QStringLiteral("P001"), QStringLiteral("上评"), QVariant(), 100, 60, 100);
    addScoringRow(empty, sheet, QStringLiteral("P002"), QStringLiteral("独评"), 50.0, 100, 40, 0, false);
    EXPECT_DOUBLE_EQ(RecomputeItemScore(d, empty), 0.0);
    EXPECT_FALSE(itemScore(empty).isNull());
}

// Ranking the published sheets of a round: the ranked list (highest total
// first; equal totals by 考评表ID, sheets without a total last), the
// scheme's full marks that scale the bars, the charts' bars and labels and
// the statistics texts, and the storing of the list positions as ranks in
// one transaction.
#pragma once

#include "results_common.h"

namespace evaluation::results {

// The full marks of a scheme: Σ 权重 × the item's full marks / 100, where a
// directly scored or value-range item counts the number its 满分值 begins
// with and a grade item the highest score of its standards; an item with an
// empty scoring flag adds nothing.
double SchemeFullMarks(const db::Db &db, qint64 scheme);
// The highest score of an item's standards; 0 without standards.
double ItemTopScore(const db::Db &db, qint64 item);

struct RankedSheet {
    qint64 id = 0;
    QString object;
    QString scoreText; // 考评分值 unformatted; "" when NULL
    QString grade;     // 考评结果; "" when NULL
    double value = 0;  // the total as vb::Val reads scoreText
};
QList<RankedSheet> RankRound(const db::Db &db, qint64 scheme, const RoundKey &round);
// The statement RankRound runs.
db::Statement RankRoundStatement(qint64 scheme, const RoundKey &round);

// Stores 排序 = list position (1 for the first) for every sheet, all or none.
void StoreRanks(const db::Db &db, const QList<qint64> &sheetsInOrder);

// The charts and statistics of a ranked list. Heights are in twips on the
// charts' scales (1920 and 1260 design heights for the full marks); a
// negative total draws no bar (height 0).
struct Bar {
    QString name;  // the name label
    QString score; // the score label (the list's text)
    int height = 0;
};
struct RankingFigures {
    int group = 0;        // bars in the top chart (0: none or a single evaluee)
    QList<Bar> top;       // best first
    QList<Bar> bottom;    // worst first; only with 20 or more sheets
    bool bottomEnabled = false;
    // Label3(1..3): the best group's average, highest and lowest.
    QString bestAverage, bestHighest, bestLowest;
    // Label6(0..3): the overall average, highest, lowest and count.
    QString average, highest, lowest, count;
    // Label11(0..2): the worst group's average, highest and lowest.
    QString worstAverage, worstHighest, worstLowest;
};
// `fullMarks` 0 scales as for 100.
RankingFigures ComputeRankingFigures(const QList<RankedSheet> &list, double fullMarks);
// "第n名      " (or "后第n名      ") cut to seven characters.
QString RankPrefix(const QString &head, int n);

} // namespace evaluation::results

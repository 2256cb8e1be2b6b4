/*
 * Scores one sheet item in three steps: CountedScores reads its counted rows, ItemScore weighs and
 * adds them, and RecomputeItemScore rounds the sum and stores it. LockSheetItem has to come before
 * the recomputation in the same transaction, because rows read before the lock may miss a
 * concurrent save.
 */
#include "evaluation/rounds/item_score.h"

#include "common/db.h"
#include "platform/vb.h"

namespace evaluation::rounds {

double ItemScore(const QList<CountedScore> &rows)
{
    double total = 0;
    double peerSum = 0;
    int peerCount = 0;
    double peerWeight = 0;
    for (const CountedScore &r : rows) {
        if (r.group == QStringLiteral("上评") || r.group == QStringLiteral("下评"))
            total += r.score * r.weight / 100 * r.groupWeight / 100 * r.regionWeight / 100;
        else if (r.group == QStringLiteral("独评"))
            total += r.score * r.weight / 100;
        else if (r.group == QStringLiteral("自评"))
            total += r.score * r.groupWeight / 100;
        else if (r.group == QStringLiteral("互评")) {
            // Each peer row overwrites the weight, so row order matters when the weights differ;
            // CountedScores fixes that order by 打分表ID.
            peerWeight = r.groupWeight / 100;
            peerSum += r.score;
            ++peerCount;
        }
    }
    // With no peer row the division would be 0/0 and turn the whole total into NaN. Peer scores 80
    // and 90 at group weight 20 add 85 × 0.2 = 17.
    if (peerCount != 0)
        total += peerSum / peerCount * peerWeight;
    return total;
}

QList<CountedScore> CountedScores(const db::Db &db, qint64 sheetItemId)
{
    QList<CountedScore> rows;
    db.forEach(QStringLiteral("SELECT 组别, 分值, 权重, 组别权重, 区域权重 FROM 考评打分表"
                              " WHERE 考评表ID = ? AND 已打分 = 1 ORDER BY 打分表ID"),
               {sheetItemId}, [&](const db::Row &row) {
                   // The values fill CountedScore by position, and swapped weights would still
                   // compile, so keep this order in step with the struct.
                   rows.append({row.str(QStringLiteral("组别")), row.toDouble(QStringLiteral("分值")),
                                row.toDouble(QStringLiteral("权重")), row.toDouble(QStringLiteral("组别权重")),
                                row.toDouble(QStringLiteral("区域权重"))});
               });
    return rows;
}

double RecomputeItemScore(const db::Db &db, qint64 sheetItemId)
{
    // Rounding happens once, on the finished sum, so fractions of single rows still count.
    const double score = vb::RoundHalfUp(ItemScore(CountedScores(db, sheetItemId)), 2);
    db.exec(QStringLiteral("UPDATE 考评表 SET 分值 = ? WHERE ID = ?"), {score, sheetItemId});
    return score;
}

void LockSheetItem(const db::Db &db, qint64 sheetItemId)
{
    // An update that changes nothing takes the row's write lock on PostgreSQL;
    // on SQLite the writers already queue behind BEGIN IMMEDIATE.
    db.exec(QStringLiteral("UPDATE 考评表 SET 分值 = 分值 WHERE ID = ?"), {sheetItemId});
}

} // namespace evaluation::rounds

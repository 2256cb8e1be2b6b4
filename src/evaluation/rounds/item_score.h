// The item score of a subjective sheet item (考评表.分值), computed from its
// counted scoring rows (考评打分表 rows with 已打分 = 1, of every scorer). One
// routine serves the scorers' saves and the publishing of results.
//
// Per row, by its group (percent weights):
//   上评, 下评: 分值 × 权重/100 × 组别权重/100 × 区域权重/100
//   独评:       分值 × 权重/100
//   自评:       分值 × 组别权重/100 (its 权重 holds the same group weight and is
//               not applied a second time)
//   互评:       the plain average of the peer scores × the peer group weight
//               (the last peer row's 组别权重)/100, added once
// Rows of any other group count nothing. An empty (NULL) number reads as 0.
// The stored score is rounded to two decimals, halves away from zero.
#pragma once

#include <QList>
#include <QString>

namespace db { class Db; }

namespace evaluation::rounds {

// The values of one counted scoring row that take part in the item score.
struct CountedScore {
    QString group;          // 组别
    double score = 0;       // 分值
    double weight = 0;      // 权重
    double groupWeight = 0; // 组别权重
    double regionWeight = 0; // 区域权重
};

// The unrounded item score of the given counted rows.
double ItemScore(const QList<CountedScore> &rows);

// The counted rows of one sheet item, as stored.
QList<CountedScore> CountedScores(const db::Db &db, qint64 sheetItemId);

// Recomputes the item score of sheet item `sheetItemId` (考评表.ID) from the
// rows stored now and writes it into 考评表.分值, rounded to two decimals
// (0.00 with no counted row). Returns the stored value. Runs in the caller's
// transaction when there is one; the caller that must count rows saved at the
// same moment by others takes LockSheetItem first.
double RecomputeItemScore(const db::Db &db, qint64 sheetItemId);

// Locks the sheet item row for the rest of the caller's transaction, so that
// two scorers saving rows of one item one after the other both get counted
// by the later recomputation. Must be called inside db.transaction().
void LockSheetItem(const db::Db &db, qint64 sheetItemId);

} // namespace evaluation::rounds

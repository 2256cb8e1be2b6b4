// The scoring standards of an item (grade: 等级 → 分值; value range:
// [大于等于, 小于) → 分值), their copying from another item, and the result
// grade bands of a scheme.
//
// What it guarantees: each write is one statement or one transaction that
// acts only on rows still there (an update of a standard or band deleted
// elsewhere is refused, writing nothing); a copy reads its source before it
// deletes anything, so an item copied onto itself keeps its standards, and the
// copy with its delete is one transaction. czydh and Updatedate carry the
// writing user and the server's time, copies included.
#pragma once

#include "scheme_setup.h"

namespace evaluation {

struct Standard {
    qint64 id = 0;
    int seq = 0;
    QString grade, from, below, score, remark; // numbers in their shortest form
};

// An item's standards in 序 order (ties by key).
QList<Standard> ReadStandards(const db::Db &db, qint64 itemId);

// "请输入等级！" or "请输入分值！" (0 grade, 1 score); nullopt when both are there.
struct StandardFault {
    QString message;
    int field = 0; // the editor box: grade 0/1, range 2 (大于等于), 3 (小于), 4 (分值)
};
std::optional<StandardFault> CheckGradeStandard(const QString &grade, const QString &score);
// The value-range checks in order: both bounds, 小于 above 大于等于 (as
// numbers), the score.
std::optional<StandardFault> CheckRangeStandard(const QString &from, const QString &below, const QString &score);

qint64 InsertGradeStandard(const db::Db &db, qint64 itemId, int seq, const QString &grade, const QString &score,
                           const QString &remark, const QString &employeeNo);
qint64 InsertRangeStandard(const db::Db &db, qint64 itemId, int seq, const QString &from, const QString &below,
                           const QString &score, const QString &remark, const QString &employeeNo);
// Refused("该考评标准已经不存在！") when the standard is gone.
void UpdateGradeStandard(const db::Db &db, qint64 id, int seq, const QString &grade, const QString &score,
                         const QString &remark, const QString &employeeNo);
void UpdateRangeStandard(const db::Db &db, qint64 id, int seq, const QString &from, const QString &below,
                         const QString &score, const QString &remark, const QString &employeeNo);
void DeleteStandard(const db::Db &db, qint64 id);

// ---- Copying -------------------------------------------------------------------

// Every scheme, by key: 体系编号 + " " + 体系名称.
QList<SchemeLine> AllSchemes(const db::Db &db);
// Its statement: 标识ID, 体系编号, 体系名称.
db::Statement AllSchemesStatement();
// The items of a scheme offered as a copy's source: grade items
// (等级分值 <> 0) for a grade target, the others otherwise.
QList<SchemeLine> CopySourceItems(const db::Db &db, qint64 schemeId, bool grade);
// Copies the source item's standards onto the target (after deleting the
// target's own unless `keep`); returns the copies, in the source's order.
QList<Standard> CopyStandards(const db::Db &db, qint64 sourceItem, qint64 targetItem, bool keep, const QString &employeeNo);

// ---- Result grade bands ----------------------------------------------------------

struct Band {
    qint64 id = 0;
    QString below, from, grade, order, remark;
};

// A scheme's bands by 排序 (a band without one first, on either engine), ties by key.
QList<Band> ReadBands(const db::Db &db, qint64 schemeId);
// The band checks in order: "请输入小于！", "请输入大于等于！", "请输入等级！",
// "请输入排序！", then "小于分值必须大于大于等于分值！". Fields: 0 小于, 1
// 大于等于, 2 等级, 3 排序.
std::optional<StandardFault> CheckBand(const Band &band);
qint64 InsertBand(const db::Db &db, qint64 schemeId, const Band &band, const QString &employeeNo);
// Refused("该评判标准已经不存在！") when the band is gone.
void UpdateBand(const db::Db &db, const Band &band, const QString &employeeNo);
void DeleteBand(const db::Db &db, qint64 id);

} // namespace evaluation

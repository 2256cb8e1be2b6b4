/*
 * Reads, checks, writes and copies the scoring standards of an item and the result grade bands of
 * a scheme. A standard is entered either as a grade with a score or as a range with a score, so
 * checking, inserting and updating come in two forms, while reading, deleting and copying serve
 * both. Numbers are held as text on the caller's side and converted at the database edge, where
 * blank text becomes null. The writers do not run the checks themselves; a caller has to do so
 * first. An update throws Refused if its row is gone.
 */
#include "standards.h"

#include "common/lookups.h"
#include "platform/vb.h"

namespace evaluation {

namespace {

QVariant number(const QString &text)
{
    // Blank text becomes a null of type double, so a value left empty stays distinct from an
    // entered 0.
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(vb::Val(t));
}

// A standard from a row of StandardColumns, by position.
Standard standardOf(const db::Cursor &c)
{
    Standard s;
    // The positions are those of StandardColumns; 1 (项目ID) and the two stamp columns 8 and 9 are
    // skipped.
    s.id = c.toLong(0);
    s.seq = c.toInt(2);
    s.grade = c.str(3);
    s.from = NumberText(c.value(4));
    s.below = NumberText(c.value(5));
    s.score = NumberText(c.value(6));
    s.remark = c.str(7);
    return s;
}

// standardOf and CopyStandards read these columns by position, so a column added in the middle
// would shift both; a new one belongs at the end.
const QString StandardColumns = QStringLiteral("标准ID, 项目ID, 序, 等级, 大于等于, 小于, 分值, 备注, czydh, Updatedate");

// The updates select by key, so one row is expected; 0 means the record was deleted since the
// caller read it, and the message says so.
void refuseUnless(int changed, const QString &message)
{
    if (changed != 1)
        throw Refused(message);
}

} // namespace

QList<Standard> ReadStandards(const db::Db &db, qint64 itemId)
{
    QList<Standard> out;
    // 标准ID breaks ties, so standards with the same 序 come out in the same order on each read.
    db.read(QStringLiteral("SELECT %1 FROM 项目考评标准 WHERE 项目ID = ? ORDER BY 序, 标准ID").arg(StandardColumns), {itemId},
            [&](const db::Cursor &c) { out.append(standardOf(c)); });
    return out;
}

// Returns the first fault found, or nothing. Its number tells which input is at fault: 0 and 1 are
// grade and score here, and CheckRangeStandard goes on with 2 to 4.
std::optional<StandardFault> CheckGradeStandard(const QString &grade, const QString &score)
{
    if (grade.trimmed().isEmpty())
        return StandardFault{QStringLiteral("请输入等级！"), 0};
    if (score.trimmed().isEmpty())
        return StandardFault{QStringLiteral("请输入分值！"), 1};
    return std::nullopt;
}

std::optional<StandardFault> CheckRangeStandard(const QString &from, const QString &below, const QString &score)
{
    if (from.trimmed().isEmpty())
        return StandardFault{QStringLiteral("请输入大于等于的分值！"), 2};
    if (below.trimmed().isEmpty())
        return StandardFault{QStringLiteral("请输入小于的分值！"), 3};
    // The bounds are compared as numbers, since as text "9" would rank above "10". Equal bounds
    // are refused too: from 60 to below 60 holds no value.
    if (vb::Val(from.trimmed()) >= vb::Val(below.trimmed()))
        return StandardFault{QStringLiteral("小于分值必须大于大于等于分值！"), 3};
    if (score.trimmed().isEmpty())
        return StandardFault{QStringLiteral("请输入考评分值！"), 4};
    return std::nullopt;
}

// Leaves 大于等于 and 小于 out of the insert, as the range form leaves out 等级. The result is the new
// 标准ID.
qint64 InsertGradeStandard(const db::Db &db, qint64 itemId, int seq, const QString &grade, const QString &score,
                           const QString &remark, const QString &employeeNo)
{
    return db.insert(QStringLiteral("INSERT INTO 项目考评标准 (项目ID, 序, 等级, 分值, 备注, czydh, Updatedate)"
                                    " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {itemId, seq, grade.trimmed(), number(score), remark.trimmed(), employeeNo, common::ServerDateTime(db)},
                     QStringLiteral("标准ID"));
}

qint64 InsertRangeStandard(const db::Db &db, qint64 itemId, int seq, const QString &from, const QString &below,
                           const QString &score, const QString &remark, const QString &employeeNo)
{
    return db.insert(QStringLiteral("INSERT INTO 项目考评标准 (项目ID, 序, 大于等于, 小于, 分值, 备注, czydh, Updatedate)"
                                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {itemId, seq, number(from), number(below), number(score), remark.trimmed(), employeeNo,
                      common::ServerDateTime(db)},
                     QStringLiteral("标准ID"));
}

// The parameters are bound by position, and 序 comes after 备注 here but near the front in the
// inserts, so the list must be kept in step with the SET clause.
void UpdateGradeStandard(const db::Db &db, qint64 id, int seq, const QString &grade, const QString &score,
                         const QString &remark, const QString &employeeNo)
{
    refuseUnless(db.exec(QStringLiteral("UPDATE 项目考评标准 SET 等级 = ?, 分值 = ?, 备注 = ?, 序 = ?, czydh = ?, Updatedate = ?"
                                        " WHERE 标准ID = ?"),
                         {grade.trimmed(), number(score), remark.trimmed(), seq, employeeNo, common::ServerDateTime(db), id}),
                 QStringLiteral("该考评标准已经不存在！"));
}

void UpdateRangeStandard(const db::Db &db, qint64 id, int seq, const QString &from, const QString &below,
                         const QString &score, const QString &remark, const QString &employeeNo)
{
    refuseUnless(db.exec(QStringLiteral("UPDATE 项目考评标准 SET 大于等于 = ?, 小于 = ?, 分值 = ?, 备注 = ?, 序 = ?, czydh = ?,"
                                        " Updatedate = ? WHERE 标准ID = ?"),
                         {number(from), number(below), number(score), remark.trimmed(), seq, employeeNo,
                          common::ServerDateTime(db), id}),
                 QStringLiteral("该考评标准已经不存在！"));
}

// The row count is not looked at: deleting a standard that is already gone passes silently, unlike
// an update.
void DeleteStandard(const db::Db &db, qint64 id)
{
    db.exec(QStringLiteral("DELETE FROM 项目考评标准 WHERE 标准ID = ?"), {id});
}

// ---- Copying -------------------------------------------------------------------

db::Statement AllSchemesStatement() { return {QStringLiteral("SELECT 标识ID, 体系编号, 体系名称 FROM 考评体系标识 ORDER BY 标识ID"), {}}; }

QList<SchemeLine> AllSchemes(const db::Db &db)
{
    const db::Statement st = AllSchemesStatement();
    return ReadLines(db, st.sql, st.params);
}

QList<SchemeLine> CopySourceItems(const db::Db &db, qint64 schemeId, bool grade)
{
    // COALESCE counts a null 等级分值 as 0. Without it a null would satisfy neither comparison and the
    // item would be missing from both lists. The operator is put in with arg because SQL cannot
    // bind one as a parameter.
    return ReadLines(db,
                     QStringLiteral("SELECT 项目ID, 项目编号, 项目名称 FROM 考评项目 WHERE 标识ID = ? AND COALESCE(等级分值, 0) %1 0"
                                    " ORDER BY 项目ID")
                         .arg(grade ? QStringLiteral("<>") : QStringLiteral("=")),
                     {schemeId});
}

// Copies the standards of one item to another, replacing the target's own unless keep is set, and
// returns the copies under their new keys. With 3 in the source and 2 in the target, the target
// ends with 3, or with 5 under keep. The delete and the inserts share one transaction, so a failed
// insert should not cost the target its old standards.
QList<Standard> CopyStandards(const db::Db &db, qint64 sourceItem, qint64 targetItem, bool keep, const QString &employeeNo)
{
    QList<Standard> copies;
    db.transaction([&] {
        // The source first: copying an item onto itself must not lose it.
        // Each source standard with its stored 序, 等级, 大于等于, 小于, 分值 and 备注.
        QList<std::pair<Standard, db::Params>> source;
        db.read(QStringLiteral("SELECT %1 FROM 项目考评标准 WHERE 项目ID = ? ORDER BY 序, 标准ID").arg(StandardColumns), {sourceItem},
                [&](const db::Cursor &c) {
                    // The raw values go beside the Standard so that nulls and numbers are written
                    // back as stored, not by way of their text form.
                    source.append({standardOf(c), {c.value(2), c.value(3), c.value(4), c.value(5), c.value(6), c.value(7)}});
                });
        if (!keep)
            db.exec(QStringLiteral("DELETE FROM 项目考评标准 WHERE 项目ID = ?"), {targetItem});
        // Read once, so that all copies of one run carry the same time.
        const QDateTime now = common::ServerDateTime(db);
        for (auto &[copy, values] : source) {
            // Nine placeholders: the target, the six values in column order 2 to 7, then employee
            // and time. Only the key of the copy is replaced; its 序 stays that of the source.
            copy.id = db.insert(QStringLiteral("INSERT INTO 项目考评标准 (项目ID, 序, 等级, 大于等于, 小于, 分值, 备注, czydh, Updatedate)"
                                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                db::Params{targetItem} + values + db::Params{employeeNo, now}, QStringLiteral("标准ID"));
            copies.append(copy);
        }
    });
    return copies;
}

// ---- Result grade bands ----------------------------------------------------------

QList<Band> ReadBands(const db::Db &db, qint64 schemeId)
{
    QList<Band> out;
    // This query has 小于 before 大于等于, so position 1 is the upper bound and 2 the lower. Bands
    // without an order come first.
    db.read(QStringLiteral("SELECT ID, 小于, 大于等于, 等级, 排序, 备注 FROM 考评结果评判标准 WHERE 体系标识ID = ? ORDER BY 排序 NULLS FIRST, ID"),
            {schemeId}, [&](const db::Cursor &c) {
                Band b;
                b.id = c.toLong(0);
                b.below = NumberText(c.value(1));
                b.from = NumberText(c.value(2));
                b.grade = c.str(3);
                // An unset order becomes empty text, which keeps it apart from an order of 0.
                b.order = c.isNull(4) ? QString() : QString::number(c.toInt(4));
                b.remark = c.str(5);
                out.append(b);
            });
    return out;
}

// Stops at the first fault, numbered by input: 0 upper bound, 1 lower bound, 2 grade, 3 order.
std::optional<StandardFault> CheckBand(const Band &b)
{
    if (b.below.trimmed().isEmpty())
        return StandardFault{QStringLiteral("请输入小于！"), 0};
    if (b.from.trimmed().isEmpty())
        return StandardFault{QStringLiteral("请输入大于等于！"), 1};
    if (b.grade.trimmed().isEmpty())
        return StandardFault{QStringLiteral("请输入等级！"), 2};
    if (b.order.trimmed().isEmpty())
        return StandardFault{QStringLiteral("请输入排序！"), 3};
    // Nine digits reach 999999999 at most, which fits a 32-bit int; ten digits might not.
    if (b.order.trimmed().size() > 9)
        return StandardFault{QStringLiteral("排序数值太大！"), 3};
    if (vb::Val(b.below.trimmed()) <= vb::Val(b.from.trimmed()))
        return StandardFault{QStringLiteral("小于分值必须大于大于等于分值！"), 0};
    return std::nullopt;
}

namespace {

// Parses wide first, so a number above the int limit is noticed instead of wrapping in the cast.
// Such a value, or text that is no whole number such as "1.5", is stored as null.
QVariant orderOf(const Band &b)
{
    bool ok = false;
    const qint64 v = b.order.trimmed().toLongLong(&ok);
    return ok && v <= 2147483647 ? QVariant(int(v)) : QVariant(QMetaType(QMetaType::Int));
}

} // namespace

// Unlike the inserts of standards, no key column is named here; the key of this table is ID.
qint64 InsertBand(const db::Db &db, qint64 schemeId, const Band &b, const QString &employeeNo)
{
    return db.insert(QStringLiteral("INSERT INTO 考评结果评判标准 (体系标识ID, 排序, 等级, 大于等于, 小于, 备注, czydh, Updatedate)"
                                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {schemeId, orderOf(b), b.grade.trimmed(), number(b.from), number(b.below), b.remark.trimmed(), employeeNo,
                      common::ServerDateTime(db)});
}

// Finds the band by b.id, so the caller must pass one that carries its stored key. The scheme it
// belongs to is not rewritten.
void UpdateBand(const db::Db &db, const Band &b, const QString &employeeNo)
{
    refuseUnless(db.exec(QStringLiteral("UPDATE 考评结果评判标准 SET 排序 = ?, 等级 = ?, 大于等于 = ?, 小于 = ?, 备注 = ?, czydh = ?,"
                                        " Updatedate = ? WHERE ID = ?"),
                         {orderOf(b), b.grade.trimmed(), number(b.from), number(b.below), b.remark.trimmed(), employeeNo,
                          common::ServerDateTime(db), b.id}),
                 QStringLiteral("该评判标准已经不存在！"));
}

// As with standards, a band that is already gone is not reported.
void DeleteBand(const db::Db &db, qint64 id)
{
    db.exec(QStringLiteral("DELETE FROM 考评结果评判标准 WHERE ID = ?"), {id});
}

} // namespace evaluation

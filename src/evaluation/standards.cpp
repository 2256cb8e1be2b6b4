#include "standards.h"

#include "common/lookups.h"
#include "platform/vb.h"

namespace evaluation {

namespace {

QVariant number(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(vb::Val(t));
}

Standard standardOf(const db::Row &r)
{
    Standard s;
    s.id = r.toLong(QStringLiteral("标准ID"));
    s.seq = r.toInt(QStringLiteral("序"));
    s.grade = r.str(QStringLiteral("等级"));
    s.from = NumberText(r.value(QStringLiteral("大于等于")));
    s.below = NumberText(r.value(QStringLiteral("小于")));
    s.score = NumberText(r.value(QStringLiteral("分值")));
    s.remark = r.str(QStringLiteral("备注"));
    return s;
}

const QString StandardColumns = QStringLiteral("标准ID, 项目ID, 序, 等级, 大于等于, 小于, 分值, 备注, czydh, Updatedate");

void refuseUnless(int changed, const QString &message)
{
    if (changed != 1)
        throw Refused(message);
}

} // namespace

QList<Standard> ReadStandards(const db::Db &db, qint64 itemId)
{
    QList<Standard> out;
    db.forEach(QStringLiteral("SELECT %1 FROM 项目考评标准 WHERE 项目ID = ? ORDER BY 序, 标准ID").arg(StandardColumns), {itemId},
               [&](const db::Row &r) { out.append(standardOf(r)); });
    return out;
}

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
    if (vb::Val(from.trimmed()) >= vb::Val(below.trimmed()))
        return StandardFault{QStringLiteral("小于分值必须大于大于等于分值！"), 3};
    if (score.trimmed().isEmpty())
        return StandardFault{QStringLiteral("请输入考评分值！"), 4};
    return std::nullopt;
}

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

void DeleteStandard(const db::Db &db, qint64 id)
{
    db.exec(QStringLiteral("DELETE FROM 项目考评标准 WHERE 标准ID = ?"), {id});
}

// ---- Copying -------------------------------------------------------------------

QList<SchemeLine> AllSchemes(const db::Db &db)
{
    QList<SchemeLine> out;
    db.forEach(QStringLiteral("SELECT 标识ID, 体系编号, 体系名称 FROM 考评体系标识 ORDER BY 标识ID"), {}, [&](const db::Row &r) {
        out.append({r.toLong(QStringLiteral("标识ID")),
                    r.str(QStringLiteral("体系编号")) + QLatin1Char(' ') + r.str(QStringLiteral("体系名称"))});
    });
    return out;
}

QList<SchemeLine> CopySourceItems(const db::Db &db, qint64 schemeId, bool grade)
{
    QList<SchemeLine> out;
    db.forEach(QStringLiteral("SELECT 项目ID, 项目编号, 项目名称 FROM 考评项目 WHERE 标识ID = ? AND COALESCE(等级分值, 0) %1 0"
                              " ORDER BY 项目ID")
                   .arg(grade ? QStringLiteral("<>") : QStringLiteral("=")),
               {schemeId}, [&](const db::Row &r) {
                   out.append({r.toLong(QStringLiteral("项目ID")),
                               r.str(QStringLiteral("项目编号")) + QLatin1Char(' ') + r.str(QStringLiteral("项目名称"))});
               });
    return out;
}

QList<Standard> CopyStandards(const db::Db &db, qint64 sourceItem, qint64 targetItem, bool keep, const QString &employeeNo)
{
    QList<Standard> copies;
    db.transaction([&] {
        // The source first: copying an item onto itself must not lose it.
        const db::Rows source = db.query(
            QStringLiteral("SELECT %1 FROM 项目考评标准 WHERE 项目ID = ? ORDER BY 序, 标准ID").arg(StandardColumns), {sourceItem});
        if (!keep)
            db.exec(QStringLiteral("DELETE FROM 项目考评标准 WHERE 项目ID = ?"), {targetItem});
        const QDateTime now = common::ServerDateTime(db);
        for (const db::Row &r : source) {
            Standard c = standardOf(r);
            c.id = db.insert(QStringLiteral("INSERT INTO 项目考评标准 (项目ID, 序, 等级, 大于等于, 小于, 分值, 备注, czydh, Updatedate)"
                                            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {targetItem, r.value(QStringLiteral("序")), r.value(QStringLiteral("等级")),
                              r.value(QStringLiteral("大于等于")), r.value(QStringLiteral("小于")), r.value(QStringLiteral("分值")),
                              r.value(QStringLiteral("备注")), employeeNo, now},
                             QStringLiteral("标准ID"));
            copies.append(c);
        }
    });
    return copies;
}

// ---- Result grade bands ----------------------------------------------------------

QList<Band> ReadBands(const db::Db &db, qint64 schemeId)
{
    QList<Band> out;
    db.forEach(QStringLiteral("SELECT ID, 小于, 大于等于, 等级, 排序, 备注 FROM 考评结果评判标准 WHERE 体系标识ID = ? ORDER BY 排序, ID"),
               {schemeId}, [&](const db::Row &r) {
                   Band b;
                   b.id = r.toLong(QStringLiteral("ID"));
                   b.below = NumberText(r.value(QStringLiteral("小于")));
                   b.from = NumberText(r.value(QStringLiteral("大于等于")));
                   b.grade = r.str(QStringLiteral("等级"));
                   b.order = r.isNull(QStringLiteral("排序")) ? QString() : QString::number(r.toInt(QStringLiteral("排序")));
                   b.remark = r.str(QStringLiteral("备注"));
                   out.append(b);
               });
    return out;
}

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
    if (b.order.trimmed().size() > 9)
        return StandardFault{QStringLiteral("排序数值太大！"), 3};
    if (vb::Val(b.below.trimmed()) <= vb::Val(b.from.trimmed()))
        return StandardFault{QStringLiteral("小于分值必须大于大于等于分值！"), 0};
    return std::nullopt;
}

namespace {

QVariant orderOf(const Band &b)
{
    bool ok = false;
    const qint64 v = b.order.trimmed().toLongLong(&ok);
    return ok && v <= 2147483647 ? QVariant(int(v)) : QVariant(QMetaType(QMetaType::Int));
}

} // namespace

qint64 InsertBand(const db::Db &db, qint64 schemeId, const Band &b, const QString &employeeNo)
{
    return db.insert(QStringLiteral("INSERT INTO 考评结果评判标准 (体系标识ID, 排序, 等级, 大于等于, 小于, 备注, czydh, Updatedate)"
                                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {schemeId, orderOf(b), b.grade.trimmed(), number(b.from), number(b.below), b.remark.trimmed(), employeeNo,
                      common::ServerDateTime(db)});
}

void UpdateBand(const db::Db &db, const Band &b, const QString &employeeNo)
{
    refuseUnless(db.exec(QStringLiteral("UPDATE 考评结果评判标准 SET 排序 = ?, 等级 = ?, 大于等于 = ?, 小于 = ?, 备注 = ?, czydh = ?,"
                                        " Updatedate = ? WHERE ID = ?"),
                         {orderOf(b), b.grade.trimmed(), number(b.from), number(b.below), b.remark.trimmed(), employeeNo,
                          common::ServerDateTime(db), b.id}),
                 QStringLiteral("该评判标准已经不存在！"));
}

void DeleteBand(const db::Db &db, qint64 id)
{
    db.exec(QStringLiteral("DELETE FROM 考评结果评判标准 WHERE ID = ?"), {id});
}

} // namespace evaluation

/*
 * Answers the result viewing window's questions, one query for each list. RoundSheets and
 * UnscoredPosts take their filter from RoundCondition, so both look at the same set of sheets; a
 * sheet's id then leads to its items, opinions and scorers' explanations. SheetItems fetches the
 * stored values together with a count of unscored rows, and the state functions judge an item from
 * those fields without going back to the database. WeightedTotal works only on the texts its
 * caller passes in. The lists keep the order their SQL gives, and a query without rows yields an
 * empty list.
 */
#include "result_view.h"

#include "platform/vb.h"

namespace evaluation::results {

QList<SchemeEntry> OwnedActiveSchemes(const db::Db &db, const QString &dept, const QString &post)
{
    return ToSchemeEntries(db.query(QStringLiteral("SELECT 标识ID, 体系编号, 体系名称 FROM 考评体系标识"
                                                   " WHERE 考评负责部门代号 = ? AND 考评岗位代号 = ? AND 终止日期 IS NULL"
                                                   " ORDER BY 标识ID"),
                                    {dept, post}));
}

db::Statement RoundSheetsStatement(qint64 scheme, const RoundKey &round)
{
    const Condition c = RoundCondition(scheme, round);
    // RoundSheets reads these columns by position, 0 to 5, so a column added or moved here needs
    // the same change in its reader.
    return {QStringLiteral("SELECT 考评表ID, 考评对象, 考评对象编号, 考评结束, 考评起始日期, 考评终止日期 FROM 考评表索引"
                           " WHERE ") + c.sql + QStringLiteral(" ORDER BY 考评表ID"),
            c.params};
}

QList<SheetEntry> RoundSheets(const db::Db &db, qint64 scheme, const RoundKey &round)
{
    const db::Statement st = RoundSheetsStatement(scheme, round);
    QList<SheetEntry> out;
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        out.append({r.toLong(0), r.str(1), r.str(2), r.flag(3), r.dateTime(4), r.dateTime(5)});
    });
    return out;
}

QString SheetItem::state() const
{
    // An objective item is judged only by whether its data is NULL; its unscored count plays no
    // part. Any other data type falls into the scored branch. needsAttention applies the same two
    // tests, and the two must change together or the tint would contradict the state text.
    if (objective())
        return data.isNull() ? StateNoData : StateHasData;
    return unscored > 0 ? StateUnscored : StateScored;
}

bool SheetItem::needsAttention() const { return objective() ? data.isNull() : unscored > 0; }

db::Statement SheetItemsStatement(qint64 sheet)
{
    // In 考评打分表 the column 考评表ID holds the id of an item row of 考评表, while the sheet's id is in
    // 考评索引ID. Matching on t.ID therefore counts per item, and an item without scoring rows gets 0
    // instead of dropping out of the list.
    return {QStringLiteral("SELECT t.ID, t.项目编号, t.项目名称, t.数据类型, t.数据名称代号, t.标准描述, t.考评数据,"
                           " t.直接打分, t.等级分值, t.等级, t.分值, t.权重, t.备注,"
                           " (SELECT COUNT(*) FROM 考评打分表 d WHERE d.考评表ID = t.ID AND d.已打分 = 0) AS 未打分"
                           " FROM 考评表 t WHERE t.考评表索引ID = ? ORDER BY t.ID"),
            {sheet}};
}

QList<SheetItem> SheetItems(const db::Db &db, qint64 sheet)
{
    QList<SheetItem> out;
    const db::Statement st = SheetItemsStatement(sheet);
    db.forEach(st.sql, st.params, [&](const db::Row &r) {
        SheetItem i;
        i.id = r.toLong(QStringLiteral("ID"));
        i.number = r.str(QStringLiteral("项目编号"));
        i.name = r.str(QStringLiteral("项目名称"));
        i.dataType = r.str(QStringLiteral("数据类型"));
        i.dataCode = r.str(QStringLiteral("数据名称代号"));
        i.description = r.str(QStringLiteral("标准描述"));
        i.remark = r.str(QStringLiteral("备注"));
        i.grade = r.str(QStringLiteral("等级"));
        // Data, weight and score stay variants so that NULL remains distinct from 0: state() takes
        // a stored 0 as collected data and only NULL as missing.
        i.data = r.value(QStringLiteral("考评数据"));
        i.weight = r.value(QStringLiteral("权重"));
        i.score = r.value(QStringLiteral("分值"));
        i.direct = r.flag(QStringLiteral("直接打分"));
        i.byGrade = r.flag(QStringLiteral("等级分值"));
        i.unscored = r.toInt(QStringLiteral("未打分"));
        out.append(i);
    });
    return out;
}

double WeightedTotal(const QList<std::pair<QString, QString>> &weightAndScoreTexts)
{
    double sum = 0;
    for (const auto &[weight, score] : weightAndScoreTexts)
        sum += vb::Val(weight) * vb::Val(score) / 100;
    return sum;
}

QList<UnscoredPost> UnscoredPosts(const db::Db &db, qint64 scheme, const RoundKey &round)
{
    const Condition c = RoundCondition(scheme, round);
    QList<UnscoredPost> out;
    // DISTINCT folds a post's many unscored rows, over items and sheets, into one line. The
    // numbers are selected from the joined tables, not from the scoring row, so an unknown
    // department or post comes out empty and sorts last. The fragment holds the only placeholders,
    // which is why c.params can be bound as it stands.
    db.forEach(QStringLiteral("SELECT DISTINCT g.岗位名称, b.职能部门名称, g.岗位代号, b.职能部门编号, y.姓名, y.工号"
                              " FROM 考评打分表 d"
                              " LEFT JOIN 岗位信息new g ON d.岗位编号 = g.岗位代号"
                              " LEFT JOIN 职能部门new b ON d.部门编号 = b.职能部门编号"
                              " LEFT JOIN 员工档案 y ON g.工号 = y.工号"
                              " WHERE d.考评索引ID IN (SELECT 考评表ID FROM 考评表索引 WHERE ") + c.sql
                   + QStringLiteral(") AND d.已打分 = 0 ORDER BY b.职能部门编号 NULLS LAST, g.岗位代号 NULLS LAST, y.工号 NULLS LAST"),
               c.params, [&](const db::Row &r) {
                   // The fields go in the order UnscoredPost declares them, which differs from the
                   // order of the SELECT list.
                   out.append({r.str(QStringLiteral("职能部门编号")), r.str(QStringLiteral("职能部门名称")),
                               r.str(QStringLiteral("岗位代号")), r.str(QStringLiteral("岗位名称")),
                               r.str(QStringLiteral("工号")), r.str(QStringLiteral("姓名"))});
               });
    return out;
}

QList<SheetOpinion> SheetOpinions(const db::Db &db, qint64 sheet)
{
    QList<SheetOpinion> out;
    db.forEach(QStringLiteral("SELECT o.部门编号, o.考评意见, b.职能部门名称, o.评分人 FROM 考评意见 o"
                              " INNER JOIN 职能部门new b ON o.部门编号 = b.职能部门编号"
                              " WHERE o.考评表索引ID = ? ORDER BY o.ID"),
               {sheet}, [&](const db::Row &r) {
                   out.append({r.str(QStringLiteral("部门编号")), r.str(QStringLiteral("职能部门名称")),
                               r.str(QStringLiteral("评分人")), r.str(QStringLiteral("考评意见"))});
               });
    return out;
}

QList<ScorerExplanation> ItemExplanations(const db::Db &db, qint64 sheet, const QString &itemNumber)
{
    QList<ScorerExplanation> out;
    // The department and post must exist for a row to appear, but the holder is joined with LEFT
    // JOIN: a vacant post keeps its explanation, with an empty name. The item is matched by its
    // number within the sheet, not by an item id.
    db.forEach(QStringLiteral("SELECT d.部门编号, d.岗位编号, d.打分说明, d.改进措施, d.分值, d.等级,"
                              " b.职能部门名称, g.岗位名称, y.姓名"
                              " FROM 考评打分表 d"
                              " INNER JOIN 职能部门new b ON d.部门编号 = b.职能部门编号"
                              " INNER JOIN 岗位信息new g ON d.岗位编号 = g.岗位代号"
                              " LEFT JOIN 员工档案 y ON g.工号 = y.工号"
                              " WHERE d.项目编号 = ? AND d.考评索引ID = ? ORDER BY d.部门编号, d.打分表ID"),
               {itemNumber, sheet}, [&](const db::Row &r) {
                   ScorerExplanation e;
                   e.deptNo = r.str(QStringLiteral("部门编号"));
                   e.deptName = r.str(QStringLiteral("职能部门名称"));
                   e.postNo = r.str(QStringLiteral("岗位编号"));
                   e.postName = r.str(QStringLiteral("岗位名称"));
                   e.holder = r.str(QStringLiteral("姓名"));
                   e.explanation = r.str(QStringLiteral("打分说明"));
                   e.improvement = r.str(QStringLiteral("改进措施"));
                   // A grade takes precedence even when a score is stored beside it; NumberText
                   // turns a NULL score into an empty text.
                   e.scoreText = r.isNull(QStringLiteral("等级")) ? NumberText(r.value(QStringLiteral("分值")))
                                                                 : r.str(QStringLiteral("等级"));
                   out.append(e);
               });
    return out;
}

} // namespace evaluation::results

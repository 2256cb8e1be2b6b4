/*
 * Publishes sheets and changes the scores on sheets that are still open. PublishSheets loads the
 * scheme's grade bands and full marks once, then for each sheet fills the unscored rows,
 * recomputes the item scores and total, finds the grade and marks the sheet published. Each step
 * needs the database writes of the step before it, so the order within the transaction is fixed.
 * The objective-data refresh and the single score edit are separate paths that write item scores
 * without recomputing the sheet's total.
 */
#include "publishing.h"

#include "result_view.h"

#include "evaluation/rounds/item_score.h"
#include "evaluation/rounds/objective_values.h"
#include "platform/vb.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace evaluation::results {

db::Statement GradeBandsStatement(qint64 scheme)
{
    return {QStringLiteral("SELECT 等级, 大于等于, 小于 FROM 考评结果评判标准 WHERE 体系标识ID = ? ORDER BY ID"), {scheme}};
}

QList<GradeBand> LoadGradeBands(const db::Db &db, qint64 scheme)
{
    QList<GradeBand> out;
    const db::Statement st = GradeBandsStatement(scheme);
    db.forEach(st.sql, st.params, [&](const db::Row &r) {
        // The fields are read by column name, so the struct's order of from, below, grade may
        // differ from the order in the SELECT.
        out.append({OptionalNumber(r, QStringLiteral("大于等于")), OptionalNumber(r, QStringLiteral("小于")),
                    r.str(QStringLiteral("等级"))});
    });
    return out;
}

// The lower bound belongs to the band and the upper does not. With bands 80 to 90 and 90 to 100, a
// total of 90 falls in the second, while exactly 100 falls in neither and gives an empty grade.
// Where bands overlap, the one stored first wins.
QString GradeFor(const QList<GradeBand> &bands, double total)
{
    for (const GradeBand &b : bands)
        if (b.from && b.below && *b.from <= total && total < *b.below)
            return b.grade;
    return QString();
}

double GradeFullMark(const db::Db &db, qint64 item, const QString &grade)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT 分值 FROM 项目考评标准 WHERE 项目ID = ? AND 等级 = ?"
                                                " ORDER BY 序, 标准ID ") + QStringLiteral("LIMIT 1"),
                                 {item, grade});
    // Both a missing standard and a standard with an empty 分值 count as 0.
    return v.isValid() && !v.isNull() ? v.toDouble() : 0;
}

QList<ItemFullMark> ItemFullMarks(const db::Db &db, qint64 scheme)
{
    // The grade items' full-mark scores come with the items, the first
    // standard of the full-mark grade by 序 and 标准ID.
    QList<ItemFullMark> out;
    db.forEach(QStringLiteral("SELECT x.项目ID, x.满分值, x.等级分值,"
                              " (SELECT s.分值 FROM 项目考评标准 s WHERE s.项目ID = x.项目ID AND s.等级 = x.满分值"
                              "  ORDER BY s.序, s.标准ID LIMIT 1) AS 等级满分"
                              " FROM 考评项目 x WHERE x.标识ID = ? ORDER BY x.项目ID"),
               {scheme}, [&](const db::Row &r) {
                   ItemFullMark m;
                   m.itemId = r.toLong(QStringLiteral("项目ID"));
                   double mark = 0;
                   if (r.flag(QStringLiteral("等级分值"))) {
                       m.grade = r.str(QStringLiteral("满分值"));
                       mark = r.toDouble(QStringLiteral("等级满分"));
                   } else {
                       // Val reads only the number at the start of the text, so "100分" gives 100.
                       mark = vb::Val(r.str(QStringLiteral("满分值")));
                   }
                   // CLng rounds halves to the even neighbour: 12.5 becomes 12 and 13.5 becomes
                   // 14.
                   m.fullMark = vb::CLng(mark);
                   out.append(m);
               });
    return out;
}

// Works in two updates that both touch only rows with 已打分 = 0, so scores already entered are kept
// and a second call finds nothing more to fill for the same items.
void FillUnscored(const db::Db &db, qint64 sheet, const QList<ItemFullMark> &marks)
{
    const QString self = QStringLiteral("自评");
    // This must run before the update below. It sets 已打分 = 1 on the self and ungrouped rows, which
    // is what keeps the second update from giving them full marks.
    db.exec(QStringLiteral("UPDATE 考评打分表 SET 分值 = 0, 已打分 = 1, 打分说明 = ?"
                           " WHERE 考评索引ID = ? AND 已打分 = 0 AND (组别 IS NULL OR 组别 = '' OR 组别 = ?)"),
            {AutoSelfZeroNote, sheet, self});
    // Without marks the CASE below would have no WHEN branch, which is not valid SQL.
    if (marks.isEmpty())
        return;
    // The other unscored rows in one statement: each item's full mark and
    // grade by its 项目ID (the first entry of an item counts).
    QString scores, grades, items;
    db::Params scoreParams, gradeParams, itemParams;
    QSet<qint64> seen;
    for (const ItemFullMark &m : marks) {
        if (seen.contains(m.itemId))
            continue;
        seen.insert(m.itemId);
        // Each item adds one branch and two parameters. Items 7 and 9 with full marks 100 and 80
        // bind 7, 100, 9, 80. The cast gives the branch value a definite type instead of leaving
        // it to the parameter.
        scores += QStringLiteral(" WHEN ? THEN CAST(? AS DOUBLE PRECISION)");
        scoreParams << m.itemId << double(m.fullMark);
        grades += QStringLiteral(" WHEN ? THEN CAST(? AS TEXT)");
        // An item not scored by grade stores NULL, not an empty string.
        gradeParams << m.itemId << (m.grade.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(m.grade));
        items += items.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        itemParams << m.itemId;
    }
    // The parameters must follow the order of the placeholders in the text: score branches, grade
    // branches, note, sheet, item IDs. The IN list keeps out rows whose item has no branch;
    // otherwise the CASE would give them a NULL score and they would still be marked as scored.
    db.exec(QStringLiteral("UPDATE 考评打分表 SET 分值 = CASE 项目ID%1 END, 等级 = CASE 项目ID%2 END, 已打分 = 1, 打分说明 = ?"
                           " WHERE 考评索引ID = ? AND 已打分 = 0 AND 项目ID IN (%3)")
                .arg(scores, grades, items),
            scoreParams + gradeParams + db::Params{AutoFullMarksNote, sheet} + itemParams);
}

// Scoring rows are grouped in memory by their sheet item, turned into one score per subjective
// item, and stored. The total is then summed in the database. Only rows with 已打分 = 1 are read, so
// FillUnscored has to run first when a sheet is published.
double ComputeSheetScores(const db::Db &db, qint64 sheet)
{
    // The sheet's counted rows in one read, each subjective item's score by
    // the rounds' item-score routine, written in one statement.
    QHash<qint64, QList<rounds::CountedScore>> counted;
    db.forEach(QStringLiteral("SELECT 考评表ID, 组别, 分值, 权重, 组别权重, 区域权重 FROM 考评打分表"
                              " WHERE 考评索引ID = ? AND 已打分 = 1 ORDER BY 打分表ID"),
               {sheet}, [&](const db::Row &r) {
                   counted[r.toLong(QStringLiteral("考评表ID"))].append(
                       {r.str(QStringLiteral("组别")), r.toDouble(QStringLiteral("分值")), r.toDouble(QStringLiteral("权重")),
                        r.toDouble(QStringLiteral("组别权重")), r.toDouble(QStringLiteral("区域权重"))});
               });
    QString cases, ids;
    db::Params caseParams, idParams;
    db.forEach(QStringLiteral("SELECT ID FROM 考评表 WHERE 考评表索引ID = ? AND 数据类型 = ? ORDER BY ID"), {sheet, Subjective},
               [&](const db::Row &r) {
                   const qint64 item = r.toLong(QStringLiteral("ID"));
                   cases += QStringLiteral(" WHEN ? THEN CAST(? AS DOUBLE PRECISION)");
                   // An item without counted rows passes an empty list to ItemScore and is still
                   // written. Scores are rounded before they are stored, so the total below adds
                   // the rounded values.
                   caseParams << item << vb::RoundHalfUp(rounds::ItemScore(counted.value(item)), 2);
                   ids += ids.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
                   idParams << item;
               });
    // A sheet with no subjective items skips the update, but its total is still computed.
    if (!ids.isEmpty())
        db.exec(QStringLiteral("UPDATE 考评表 SET 分值 = CASE ID%1 END WHERE ID IN (%2)").arg(cases, ids), caseParams + idParams);
    // Must follow the update, as it reads the stored scores of subjective and objective items
    // alike. Weights 60 and 40 with scores 90 and 85 give 54 + 34 = 88. An empty weight or score
    // counts as 0, and a sheet without items gives a NULL sum, returned as 0.
    const QVariant total = db.scalar(QStringLiteral("SELECT SUM(COALESCE(权重, 0) * COALESCE(分值, 0) / 100) FROM 考评表"
                                                    " WHERE 考评表索引ID = ?"),
                                     {sheet});
    return vb::RoundHalfUp(total.isNull() ? 0 : total.toDouble(), 2);
}

PublishOutcome PublishSheets(const db::Db &db, qint64 scheme, const QList<qint64> &sheets)
{
    PublishOutcome out;
    if (sheets.isEmpty())
        return out;
    const QList<GradeBand> bands = LoadGradeBands(db, scheme);
    const QList<ItemFullMark> marks = ItemFullMarks(db, scheme);
    for (qint64 sheet : sheets) {
        // The try block surrounds the whole transaction, so an error raised by the commit is
        // caught as well.
        try {
            db.transaction([&] {
                // The sheet row first, as a scorer's save takes it: a publish
                // queues behind a save in progress (and a save behind the
                // publish), so neither holds rows the other waits for, and the
                // scores read below include every save committed before.
                db.exec(QStringLiteral("UPDATE 考评表索引 SET 考评结束 = 考评结束 WHERE 考评表ID = ?"), {sheet});
                FillUnscored(db, sheet, marks);
                const double total = ComputeSheetScores(db, sheet);
                const QString grade = GradeFor(bands, total);
                db.exec(QStringLiteral("UPDATE 考评表索引 SET 考评分值 = ?, 考评结果 = ?, 考评结束 = 1 WHERE 考评表ID = ?"),
                        {total, grade.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(grade), sheet});
            });
            // Reached only after the transaction has returned. With sheets 5, 6 and 7 and a
            // database error on 6, the outcome lists 5 as published and 6 as failed, and 7 is
            // never tried.
            out.published.append(sheet);
        } catch (const db::Error &e) {
            out.failedSheet = sheet;
            out.error = e.description();
            break;
        }
    }
    return out;
}

// ---- The objective-data refresh ---------------------------------------------

int WriteRoundObjectiveValues(const db::Db &db, const QList<qint64> &unpublishedSheets,
                              const QList<rounds::ObjectiveValue> &values)
{
    // Nothing to write, so no transaction is opened.
    if (unpublishedSheets.isEmpty())
        return 0;
    int written = 0;
    db.transaction([&] { written = rounds::WriteObjectiveValues(db, unpublishedSheets, values); });
    return written;
}

int RefreshObjectiveData(const db::Db &db, qint64 scheme, const QDate &start, const QDate &end,
                         const QList<qint64> &unpublishedSheets)
{
    // Returns before the collected values are loaded, which would be wasted work. Otherwise they
    // are read first, outside the transaction that writes them.
    if (unpublishedSheets.isEmpty())
        return 0;
    return WriteRoundObjectiveValues(db, unpublishedSheets, rounds::LoadObjectiveValues(db, scheme, start, end));
}

// ---- The objective-score edit ----------------------------------------------

qint64 SchemeItemId(const db::Db &db, qint64 scheme, const QString &itemNumber)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT 项目ID FROM 考评项目 WHERE 标识ID = ? AND 项目编号 = ?"), {scheme, itemNumber});
    return v.isValid() ? v.toLongLong() : 0;
}

// Uses the same order as GradeFullMark, so when a grade occurs twice its first entry here is the
// standard that function picks.
QList<GradeChoice> GradeChoices(const db::Db &db, qint64 item)
{
    QList<GradeChoice> out;
    db.forEach(QStringLiteral("SELECT 等级, 分值 FROM 项目考评标准 WHERE 项目ID = ? ORDER BY 序, 标准ID"), {item},
               [&](const db::Row &r) { out.append({r.str(QStringLiteral("等级")), r.toDouble(QStringLiteral("分值"))}); });
    return out;
}

namespace {

// Text that converts to infinity or NaN is refused too, so only a finite number can reach the
// score column.
std::optional<double> TypedNumber(const QString &typed)
{
    bool ok = false;
    const double v = vb::CDbl(typed, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

// The mode decides where the score comes from, and one shared UPDATE then writes it. Every refusal
// before that point returns without having written anything.
ScoreEdit EditObjectiveScore(const db::Db &db, qint64 sheetItem, qint64 schemeItem, EditMode mode,
                             const QString &typed, std::optional<double> gradeScore)
{
    double score = 0;
    switch (mode) {
    case EditMode::Direct: {
        const auto v = TypedNumber(typed);
        if (!v)
            return {std::nullopt, NotANumberText};
        score = *v;
        break;
    }
    case EditMode::Grade:
        if (!gradeScore)
            return {std::nullopt, ChooseGradeText};
        score = *gradeScore;
        break;
    case EditMode::Range: {
        const auto v = TypedNumber(typed);
        if (!v)
            return {std::nullopt, NotANumberText};
        // The typed number only selects a standard; the standard's own 分值 is stored. With a band
        // from 80 to below 90 worth 8, typing 85 stores 8, while 90 needs the next band. A
        // standard with an empty bound does not match, since a comparison with NULL is not true.
        const auto row = db.queryOne(QStringLiteral("SELECT 分值 FROM 项目考评标准 WHERE 项目ID = ? AND 小于 > ? AND 大于等于 <= ?"
                                                    " ORDER BY 序, 标准ID"),
                                     {schemeItem, *v, *v});
        if (!row)
            return {std::nullopt, OutOfRangeText};
        score = row->toDouble(QStringLiteral("分值"));
        break;
    }
    }
    // The check for a published sheet is part of the UPDATE, so it does not rely on what the
    // caller read earlier. An empty 考评结束 counts as unpublished.
    const int changed = db.exec(QStringLiteral("UPDATE 考评表 SET 分值 = ? WHERE ID = ? AND 考评表索引ID IN"
                                               " (SELECT 考评表ID FROM 考评表索引 WHERE 考评结束 = 0 OR 考评结束 IS NULL)"),
                                {score, sheetItem});
    // An ID that matches no sheet item also changes no row and returns the same message as a
    // published sheet.
    if (changed != 1)
        return {std::nullopt, SheetPublishedText};
    return {score, QString()};
}

} // namespace evaluation::results

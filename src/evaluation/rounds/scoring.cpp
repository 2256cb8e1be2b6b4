/*
 * Serves a scorer from the list of open sheets to the saved scores. The posts of an employee
 * select the open sheets, a sheet and post select the lines to score, and each line's choices come
 * from the standards of its scheme item. SaveScores then checks the input, writes the scores and
 * the opinion in one transaction and has the score of each touched sheet item recomputed. Scores
 * belong to posts, not persons: a save writes to the rows of every post it is given, and the
 * employee is only recorded beside them.
 */
#include "evaluation/rounds/scoring.h"

#include "common/db.h"
#include "common/lookups.h"
#include "evaluation/rounds/item_score.h"
#include "evaluation/scheme_setup.h"
#include "platform/vb.h"

namespace evaluation::rounds {

namespace {

db::Params postParams(const QStringList &posts)
{
    db::Params out;
    for (const QString &p : posts)
        out.append(p);
    return out;
}

QVariant textOrNull(const QString &s)
{
    return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

// An empty text becomes NULL, not 0, so that a missing score stays distinct from a scored zero.
QVariant numberOrNull(const QString &s)
{
    return s.isEmpty() ? QVariant(QMetaType::fromType<double>()) : QVariant(ScoreNumber(s));
}

} // namespace

// Posts with an end date are returned too, as the query does not test 终止日期; their holder still
// finds the open sheets of those posts.
QStringList EmployeePosts(const db::Db &db, const QString &employeeNo)
{
    QStringList out;
    db.forEach(QStringLiteral("SELECT 岗位代号 FROM 岗位信息new WHERE 工号 = ? ORDER BY 岗位代号"), {employeeNo},
               [&](const db::Row &r) { out.append(r.str(QStringLiteral("岗位代号"))); });
    return out;
}

// Both forms return the same column names and take the posts as their only parameters, so
// OpenSheets reads either without knowing the engine. A post has many scoring rows on one sheet,
// one per item, group and range; DISTINCT folds them into one entry.
QString OpenSheetsSql(db::Engine engine, int postCount)
{
    // Read from the open sheets, each probing its rows of the posts through
    // IX_考评打分表_考评表 (or IX_考评打分表_岗位), so that the time follows the
    // open rounds, not every round the posts ever scored. SQLite's planner
    // takes that road by itself; PostgreSQL's turns to reading all the posts'
    // rows once its statistics count many open sheets, so there the rows are
    // a lateral subquery of each open sheet.
    const QString posts = common::Placeholders(postCount);
    if (engine == db::Engine::PostgreSQL)
        return QStringLiteral("SELECT r.考评对象, r.考评对象编号, s.考评表ID AS 考评索引ID, s.考评起始日期, s.考评终止日期, s.考评表名称"
                              " FROM 考评表索引 s CROSS JOIN LATERAL (SELECT DISTINCT x.考评对象, x.考评对象编号 FROM 考评打分表 x"
                              " WHERE x.考评索引ID = s.考评表ID AND x.岗位编号 IN (%1)) r"
                              " WHERE s.考评结束 = 0"
                              " ORDER BY s.考评表名称, s.考评表ID")
            .arg(posts);
    return QStringLiteral("SELECT DISTINCT r.考评对象, r.考评对象编号, r.考评索引ID, s.考评起始日期, s.考评终止日期, s.考评表名称"
                          " FROM 考评打分表 r JOIN 考评表索引 s ON s.考评表ID = r.考评索引ID"
                          " WHERE s.考评结束 = 0 AND r.岗位编号 IN (%1)"
                          " ORDER BY s.考评表名称, r.考评索引ID")
        .arg(posts);
}

QList<OpenSheet> OpenSheets(const db::Db &db, const QStringList &posts)
{
    QList<OpenSheet> out;
    // No post means no sheet, and the IN list below never becomes empty.
    if (posts.isEmpty())
        return out;
    db.forEach(OpenSheetsSql(db.engine(), int(posts.size())), postParams(posts), [&](const db::Row &r) {
        OpenSheet s;
        s.sheetId = r.toLong(QStringLiteral("考评索引ID"));
        s.round = r.str(QStringLiteral("考评表名称"));
        s.evaluee = r.str(QStringLiteral("考评对象")).remove(QStringLiteral("\r\n"));
        s.evalueeCode = r.str(QStringLiteral("考评对象编号"));
        s.first = r.date(QStringLiteral("考评起始日期"));
        s.last = r.date(QStringLiteral("考评终止日期"));
        out.append(s);
    });
    return out;
}

// A post may hold several rows on one sheet item, one per group and range. Group and range are
// left out of the select list, so DISTINCT merges such rows into one line as long as their scores
// and texts agree, which SaveScores keeps up by writing them all alike.
QList<SheetLine> SheetLines(const db::Db &db, qint64 sheetId, const QString &deptNo, const QString &postNo)
{
    QList<SheetLine> out;
    // Read by position, in the order of the select list.
    db.read(QStringLiteral("SELECT DISTINCT r.考评表ID, r.项目ID, r.项目名称, r.标准描述, r.直接打分, r.等级分值, r.分值, r.等级,"
                           " r.已打分, r.打分说明, r.改进措施, t.满分值, t.小结"
                           " FROM 考评打分表 r JOIN 考评表 t ON t.ID = r.考评表ID"
                           " WHERE r.考评索引ID = ? AND r.部门编号 = ? AND r.岗位编号 = ?"
                           " ORDER BY r.考评表ID"),
            {sheetId, deptNo, postNo}, [&](const db::Cursor &c) {
                SheetLine l;
                l.sheetItemId = c.toLong(0);
                l.itemId = c.toLong(1);
                l.itemName = c.str(2);
                l.description = c.str(3);
                l.direct = c.flag(4);
                l.graded = c.flag(5);
                l.score = c.isNull(6) ? QVariant() : QVariant(c.toDouble(6));
                l.grade = c.str(7);
                l.explanation = c.str(9);
                l.fullMarks = c.str(11);
                l.summary = c.str(12);
                out.append(l);
            });
    return out;
}

// Gives one line per standard, with the score after the %. Graded items show the 等级 text; the
// others show the bounds with 小于 first, so 大于等于 80, 小于 90 and 分值 8 read "90 - 80%8". Callers split
// on the line break and the %, so the form can't change here alone.
QString ChoiceList(const db::Db &db, qint64 itemId, bool graded)
{
    QStringList lines;
    // 等级, 分值, 大于等于, 小于 by position.
    db.read(QStringLiteral("SELECT 等级, 分值, 大于等于, 小于 FROM 项目考评标准 WHERE 项目ID = ? ORDER BY 序, 标准ID"), {itemId},
            [&](const db::Cursor &c) {
                const QString score = vb::CStr(c.toDouble(1));
                if (graded)
                    lines.append(c.str(0) + QLatin1Char('%') + score);
                else
                    lines.append(NumberText(c.value(3)) + QStringLiteral(" - ") + NumberText(c.value(2)) + QLatin1Char('%') + score);
            });
    return lines.join(QStringLiteral("\r\n"));
}

QString SheetOpinion(const db::Db &db, qint64 sheetId, const QString &deptNo, const QString &postNo)
{
    const auto r = db.queryOne(QStringLiteral("SELECT 考评意见 FROM 考评意见 WHERE 考评表索引ID = ? AND 部门编号 = ? AND 岗位编号 = ?"
                                              " ORDER BY ID LIMIT 1"),
                               {sheetId, deptNo, postNo});
    return r ? r->str(QStringLiteral("考评意见")) : QString();
}

double ScoreNumber(const QString &text) { return vb::Val(text.trimmed()); }

// Returns the index of the first offending row, or -1. The count runs on from the grades into the
// typed scores and includes unfilled rows: after 3 grade rows, the first typed row is 3. A grade
// counts as filled by its label, so a chosen label with an empty score is treated as zero.
int ZeroScoreWithoutExplanation(const ScoreSave &save)
{
    int row = 0;
    for (const QList<ChosenScore> *grid : {&save.grades, &save.typed}) {
        const bool grade = grid == &save.grades;
        for (const ChosenScore &c : *grid) {
            const QString value = grade ? c.label : c.score;
            if (!value.isEmpty() && ScoreNumber(c.score) == 0 && c.explanation.trimmed().isEmpty())
                return row;
            ++row;
        }
    }
    return -1;
}

// Both refusals before the transaction leave the database untouched, and one unexplained zero
// refuses the whole save, not just its row.
SaveResult SaveScores(const db::Db &db, const ScoreSave &save)
{
    if (save.sheetId == 0 || save.posts.isEmpty())
        return SaveResult::NoSheet;
    if (ZeroScoreWithoutExplanation(save) >= 0)
        return SaveResult::ZeroWithoutExplanation;

    SaveResult result = SaveResult::Saved;
    const QString inPosts = common::Placeholders(int(save.posts.size()));
    db.transaction([&] {
        // Holds the sheet for the save; a published sheet takes no score.
        if (db.exec(QStringLiteral("UPDATE 考评表索引 SET 考评结束 = 0 WHERE 考评表ID = ? AND 考评结束 = 0"), {save.sheetId}) != 1) {
            // Leaving here skips the scores and the opinion alike. The update above changes no
            // value; its row count tells whether the sheet is still open, and its lock makes a
            // second save of the same sheet wait.
            result = SaveResult::SheetClosed;
            return;
        }
        const QDateTime now = common::ServerDateTime(db);
        auto write = [&](const ChosenScore &c, bool grade) {
            // Taken before the scoring rows change and kept through the recompute below, so both
            // belong to one turn on the item.
            LockSheetItem(db, c.sheetItemId);
            const QString score = c.score.trimmed();
            const QString explanation = c.explanation.trimmed();
            db::Params params;
            QString sql;
            if (grade) {
                sql = QStringLiteral("UPDATE 考评打分表 SET 等级 = ?, 分值 = ?, czydh = ?, Updatedate = ?, 已打分 = 1, 打分说明 = ?"
                                     " WHERE 考评表ID = ? AND 岗位编号 IN (%1)");
                // The values follow the placeholders of the statement: the SET columns, then the
                // sheet item. The posts are appended last, for the IN list.
                params = {textOrNull(c.label.trimmed()), numberOrNull(score), save.employeeNo, now, textOrNull(explanation),
                          c.sheetItemId};
            } else {
                sql = QStringLiteral("UPDATE 考评打分表 SET 分值 = ?, czydh = ?, Updatedate = ?, 已打分 = ?, 打分说明 = ?"
                                     " WHERE 考评表ID = ? AND 岗位编号 IN (%1)");
                // The score is trimmed by now, so a cell of blanks saved with an explanation sets
                // 分值 to NULL and 已打分 back to 0. A typed save leaves 等级 as it was.
                params = {numberOrNull(score), save.employeeNo, now, score.isEmpty() ? 0 : 1, textOrNull(explanation),
                          c.sheetItemId};
            }
            params.append(postParams(save.posts));
            db.exec(sql.arg(inPosts), params);
            // Has to follow the update, since the item score counts the rows with 已打分 1.
            RecomputeItemScore(db, c.sheetItemId);
        };
        // Rows without a label, and typed rows without a score below, are skipped and keep what
        // was saved earlier.
        for (const ChosenScore &c : save.grades)
            if (!c.label.isEmpty())
                write(c, true);
        for (const ChosenScore &c : save.typed)
            if (!c.score.isEmpty())
                write(c, false);

        // One opinion is kept for the posts of a save: the oldest row of any of them is
        // overwritten, and a new row under postNo is added only when none exists. An empty opinion
        // is written too, as NULL, and so clears the earlier text.
        db::Params params{save.sheetId};
        params.append(postParams(save.posts));
        const auto opinion = db.queryOne(QStringLiteral("SELECT ID FROM 考评意见 WHERE 考评表索引ID = ? AND 岗位编号 IN (%1)"
                                                        " ORDER BY ID LIMIT 1")
                                             .arg(inPosts),
                                         params);
        if (opinion)
            db.exec(QStringLiteral("UPDATE 考评意见 SET 评分人 = ?, 考评意见 = ? WHERE ID = ?"),
                    {save.employeeName, textOrNull(save.opinion), opinion->toLong(QStringLiteral("ID"))});
        else
            db.exec(QStringLiteral("INSERT INTO 考评意见 (考评表索引ID, 部门编号, 岗位编号, 考评意见, 评分人) VALUES (?, ?, ?, ?, ?)"),
                    {save.sheetId, save.deptNo, save.postNo, textOrNull(save.opinion), save.employeeName});
    });
    return result;
}

QString SaveMessage(SaveResult result)
{
    switch (result) {
    case SaveResult::Saved:
        return QString();
    case SaveResult::ZeroWithoutExplanation:
        return QStringLiteral("输入0分必须输入说明");
    case SaveResult::SheetClosed:
        return QStringLiteral("该考评表已经结束考评，不能再打分");
    case SaveResult::NoSheet:
        return QStringLiteral("请先在考评对象列表中选择考评对象");
    }
    return QString();
}

} // namespace evaluation::rounds

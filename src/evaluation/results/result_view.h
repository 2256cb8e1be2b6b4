// What the result viewing window reads: the schemes a department and post
// are responsible for, a round's sheets, a sheet's items with their states
// and weighted total, and the three detail lists (posts that have not
// scored in a round, a sheet's opinions, the scorers' explanations of one
// item). Reads only.
#pragma once

#include "results_common.h"

namespace evaluation::results {

inline const QString Subjective = QStringLiteral("主观数据");
inline const QString Objective = QStringLiteral("客观数据");
inline const QString StateScored = QStringLiteral("打分完成");
inline const QString StateUnscored = QStringLiteral("打分未完成");
inline const QString StateHasData = QStringLiteral("获取到数据");
inline const QString StateNoData = QStringLiteral("未获取到数据");

// The active schemes (终止日期 NULL) whose responsible department and post
// are the given ones, in 标识ID order.
QList<SchemeEntry> OwnedActiveSchemes(const db::Db &db, const QString &dept, const QString &post);

// One sheet of a round, as the object list holds it.
struct SheetEntry {
    qint64 id = 0;
    QString object;       // 考评对象
    QString objectCode;   // 考评对象编号
    bool published = false;
    QDateTime start, end;
};
// The sheets of a round in 考评表ID order.
QList<SheetEntry> RoundSheets(const db::Db &db, qint64 scheme, const RoundKey &round);
// The statement RoundSheets runs.
db::Statement RoundSheetsStatement(qint64 scheme, const RoundKey &round);

// One item of a sheet with its state.
struct SheetItem {
    qint64 id = 0;
    QString number, name, dataType, dataCode, description, remark, grade;
    QVariant data;        // 考评数据 (NULL until collected)
    QVariant weight;      // 权重
    QVariant score;       // 分值 (NULL until computed)
    bool direct = false;  // 直接打分
    bool byGrade = false; // 等级分值
    int unscored = 0;     // scoring rows with 已打分 = 0
    bool objective() const { return dataType == Objective; }
    // "打分完成"/"打分未完成" for a subjective item, "获取到数据"/"未获取到数据"
    // for an objective one.
    QString state() const;
    // Scoring unfinished or objective data missing: the row is tinted.
    bool needsAttention() const;
};
// The items of a sheet in ID order, each with its count of unscored rows
// (one statement).
QList<SheetItem> SheetItems(const db::Db &db, qint64 sheet);
// The statement SheetItems runs.
db::Statement SheetItemsStatement(qint64 sheet);

// The weighted total of item rows as the grid shows them: the leading number
// of the 权重 text × that of the 考评分值 text / 100, summed (an empty text
// counts 0).
double WeightedTotal(const QList<std::pair<QString, QString>> &weightAndScoreTexts);

// ---- Detail lists ----------------------------------------------------------

// A post that still has unscored rows in some sheet of the round, with its
// department and present holder (texts empty where the organisation tables
// have no row).
struct UnscoredPost {
    QString deptNo, deptName, postNo, postName, jobNo, holder;
};
QList<UnscoredPost> UnscoredPosts(const db::Db &db, qint64 scheme, const RoundKey &round);

// An opinion on a sheet (opinions whose department is unknown are left out).
struct SheetOpinion {
    QString deptNo, deptName, author, text;
};
QList<SheetOpinion> SheetOpinions(const db::Db &db, qint64 sheet);

// One scorer's row on an item of a sheet, by department number.
struct ScorerExplanation {
    QString deptNo, deptName, postNo, postName, holder, explanation, improvement;
    QString scoreText; // the grade given, else the score (empty when NULL)
};
QList<ScorerExplanation> ItemExplanations(const db::Db &db, qint64 sheet, const QString &itemNumber);

} // namespace evaluation::results

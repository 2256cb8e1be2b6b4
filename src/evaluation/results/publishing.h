// Publishing a round's sheets and the writes of the result viewing window.
//
// Publishing a sheet is one transaction: its unscored scoring rows are
// filled (full marks; 0 for self rows), its subjective item scores are
// recomputed by the rounds' item-score routine, its total is graded against
// the scheme's bands and written with 考评结束 = 1. A failing sheet is rolled
// back and reported; the sheets before it stay published, those after it are
// not touched. The objective-score edit writes only while the sheet is
// unpublished, and only a number.
#pragma once

#include "results_common.h"

#include "evaluation/rounds/objective_values.h"

#include <optional>

namespace evaluation::results {

// A grade band of a scheme's totals: a total t lies in it when
// 大于等于 <= t < 小于; a band with an empty bound matches nothing.
struct GradeBand {
    std::optional<double> from;
    std::optional<double> below;
    QString grade;
};
// The bands of a scheme in the order they were stored (ID).
QList<GradeBand> LoadGradeBands(const db::Db &db, qint64 scheme);
// The statement LoadGradeBands runs.
db::Statement GradeBandsStatement(qint64 scheme);
// The grade of the first band holding the total; "" when none does.
QString GradeFor(const QList<GradeBand> &bands, double total);

// The full mark of each set-up item of a scheme (the old 获取满分值): a grade
// item's full-mark grade and the score its first standard of that grade
// gives (0 without one); any other item the number its 满分值 begins with.
// Rounded to a whole number, halves to even.
struct ItemFullMark {
    qint64 itemId = 0;
    qint64 fullMark = 0;
    QString grade; // empty for an item not scored by grade
};
QList<ItemFullMark> ItemFullMarks(const db::Db &db, qint64 scheme);
// The score of an item's first standard of that grade (序, then 标准ID); 0
// when there is none (the old 获取等级满分值).
double GradeFullMark(const db::Db &db, qint64 item, const QString &grade);

inline const QString AutoFullMarksNote = QStringLiteral("打分人在考评结束前未打分，自动作为满分");
inline const QString AutoSelfZeroNote = QStringLiteral("自评打分人在考评结束前未打分，自动作为0分");

// Fills the unscored rows of a sheet (the old 处理未打分): self rows (and
// rows without a group) 0, the others the item's full mark and full-mark
// grade; a row whose item has no full mark stays unscored.
void FillUnscored(const db::Db &db, qint64 sheet, const QList<ItemFullMark> &marks);

// Recomputes and stores the sheet's subjective item scores and returns its
// total, Σ 权重 × 分值 / 100 over all its items, to two decimals (the old
// 计算考评分值).
double ComputeSheetScores(const db::Db &db, qint64 sheet);

struct PublishOutcome {
    QList<qint64> published;
    qint64 failedSheet = 0; // 0: none failed
    QString error;
};
// Publishes the sheets in the order given, each in its own transaction that
// takes the sheet's row first, as a scorer's save does (the two queue, never
// deadlock, and a save committed before the publish goes on is counted).
PublishOutcome PublishSheets(const db::Db &db, qint64 scheme, const QList<qint64> &sheets);

// ---- The objective-data refresh ------------------------------------------

// Writes the latest values collected for the round's period (exactly start
// to end) into the objective items of the given unpublished sheets, in one
// transaction; values that are not numbers leave their items as they were.
// Returns the number of items written.
int RefreshObjectiveData(const db::Db &db, qint64 scheme, const QDate &start, const QDate &end,
                         const QList<qint64> &unpublishedSheets);
// The writing half, for values already read (rounds::LoadObjectiveValues).
int WriteRoundObjectiveValues(const db::Db &db, const QList<qint64> &unpublishedSheets,
                              const QList<rounds::ObjectiveValue> &values);

// ---- The objective-score edit -------------------------------------------

enum class EditMode { Direct = 1, Grade = 2, Range = 3 };

// The grades an item's standards offer, in standard order, with their scores.
struct GradeChoice {
    QString grade;
    double score = 0;
};
// The set-up item of the scheme with that item number; 0 when none.
qint64 SchemeItemId(const db::Db &db, qint64 scheme, const QString &itemNumber);
QList<GradeChoice> GradeChoices(const db::Db &db, qint64 item);

inline const QString ChooseGradeText = QStringLiteral("请确定等级");
inline const QString OutOfRangeText = QStringLiteral("输入的分值分超出标准范围，请核对");
inline const QString NotANumberText = QStringLiteral("考评分值必须是数字，请重新输入");
inline const QString SheetPublishedText = QStringLiteral("该考评对象的考评结果已经公布，不能修改考评分值");

struct ScoreEdit {
    std::optional<double> score; // the score written; nullopt when refused
    QString message;             // why it was refused
};
// Writes a new score into an objective sheet item of an unpublished sheet:
// Direct takes the typed number, Grade the chosen grade's score (nullopt:
// none chosen), Range the score of the standard whose band holds the typed
// number (first by 序, 标准ID).
ScoreEdit EditObjectiveScore(const db::Db &db, qint64 sheetItem, qint64 schemeItem, EditMode mode,
                             const QString &typed, std::optional<double> gradeScore);

} // namespace evaluation::results

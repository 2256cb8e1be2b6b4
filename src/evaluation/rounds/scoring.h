// The scorers' work: the open sheets on which an employee's posts score, the
// items of a sheet that the session post scores with its earlier values, the
// choice lists of graded and value-band items, and saving scores and the
// opinion of a sheet.
//
// What it guarantees: a save is one transaction that writes only while the
// sheet is still open (考评结束 = 0, checked in the writing statement, which
// also holds the sheet until the save ends, so publishing waits for it); it
// locks each sheet item before writing its rows and recomputing its score, so
// two scorers saving one item at once are both counted; the opinion goes only
// to the sheet the save names. A refused save writes nothing.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Db;
enum class Engine;
}

namespace evaluation::rounds {

// 获取我的岗位信息: the codes of every post the employee holds (no date
// condition), by post code.
QStringList EmployeePosts(const db::Db &db, const QString &employeeNo);

// One open sheet on which one of the posts holds a scoring row.
struct OpenSheet {
    qint64 sheetId = 0;
    QString round;        // 考评表名称 ("" for NULL)
    QString evaluee;      // 考评对象 without line breaks
    QString evalueeCode;  // 考评对象编号
    QDate first, last;
};

// 刷新考评对象列表: by round name, then sheet; empty without posts.
QList<OpenSheet> OpenSheets(const db::Db &db, const QStringList &posts);
// The same list as the raw rows of its query (for the grid's bulk fill):
// 考评对象, 考评对象编号, 考评索引ID, 考评起始日期, 考评终止日期, 考评表名称.
QString OpenSheetsSql(db::Engine engine, int postCount);

// One grid row of a loaded sheet: one sheet item as the session post's rows
// hold it (rows of several groups that agree make one line).
struct SheetLine {
    qint64 sheetItemId = 0; // 考评打分表.考评表ID
    qint64 itemId = 0;      // 项目ID
    QString itemName, description, summary, grade, explanation, fullMarks;
    QVariant score;         // 分值, NULL when none
    bool direct = false, graded = false;
    // Directly scored items go to the score grid; graded and value-band
    // items to the grade grid.
    bool typed() const { return direct && !graded; }
};

QList<SheetLine> SheetLines(const db::Db &db, qint64 sheetId, const QString &deptNo, const QString &postNo);

// 等级列表: one line per standard of the item, "label%score", joined by CR LF:
// graded items their 等级, value-band items "小于 - 大于等于"; NULL parts
// empty, a NULL score 0. Standards in their order (序, then key).
QString ChoiceList(const db::Db &db, qint64 itemId, bool graded);

// The session post's opinion on a sheet ("" when none).
QString SheetOpinion(const db::Db &db, qint64 sheetId, const QString &deptNo, const QString &postNo);

// The values of one grid row to save.
struct ChosenScore {
    qint64 sheetItemId = 0;
    QString label;       // grade grid: the chosen label
    QString score;       // the score text
    QString explanation;
};

struct ScoreSave {
    qint64 sheetId = 0;
    QList<ChosenScore> grades; // grade grid rows, in grid order
    QList<ChosenScore> typed;  // score grid rows, in grid order
    QString opinion;           // as typed; empty → NULL
    QStringList posts;         // the employee's posts
    QString deptNo, postNo, employeeNo, employeeName;
};

enum class SaveResult {
    Saved,
    ZeroWithoutExplanation, // "输入0分必须输入说明": nothing written
    SheetClosed,            // the sheet was published meanwhile: nothing written
    NoSheet,                // no sheet loaded or no posts: nothing written
};

// A grid value read as a number (its leading number, 0 when none).
double ScoreNumber(const QString &text);

// The zero-score check: the first row (grade rows first) whose value is 0
// without an explanation; -1 for none. Rows without a value are skipped.
int ZeroScoreWithoutExplanation(const ScoreSave &save);

// Saves the rows that hold a value (each reaching every scoring row of its
// sheet item held by the employee's posts), recomputes each item score after
// its rows, and writes the opinion: one transaction.
SaveResult SaveScores(const db::Db &db, const ScoreSave &save);

// The message of a refused save ("" for Saved).
QString SaveMessage(SaveResult result);

} // namespace evaluation::rounds

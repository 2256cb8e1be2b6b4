// Editing the record path of one contract (合同实际流转路径设置). Every
// change is one transaction: an add writes the path row (and, in a
// single-stage path, the pending routing step); a delete removes the row and
// renumbers the later steps; a move swaps two adjacent step numbers. The
// routed steps (the leading steps whose department and post already have a
// routing step) are computed in the transaction and protected.
#pragma once

#include "common/db.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace contracts {

struct PathRow {
    qint64 id = 0;
    int stepNo = 0;
    QString deptCode, deptName, postCode, postName;
    bool decisionRight = false;
    bool singleStage = false;
};

// The path with its department and post names, by step number then ID
// (steps whose department or post is unknown are left out).
QList<PathRow> ReadPath(const db::Db &db, const QString &contractNo);
db::Statement ReadPathStatement(const QString &contractNo);

// The number of leading path steps, in step order, that have a routing step
// for their department and post.
int RoutedCount(const db::Db &db, const QString &contractNo);
db::Statement RoutedCountStatement(const QString &contractNo);

// "code name" of the live posts of a department, by post code.
QStringList DepartmentPostItems(const db::Db &db, const QString &deptCode);

// The code of a picked or typed "code name" text: the trimmed text up to its
// first blank, or the whole trimmed text.
QString CodeOf(const QString &text);

struct PathChange {
    bool done = false;
    QString message;     // why nothing was written
    qint64 id = 0;       // the added row
    int targetStep = 0;  // a move's target line (step number)
};

// Adds a step at the end (single-stage: number 0 with its pending routing
// step). Refuses "请选择部门！", "请选择岗位！" (none, or no live post of the
// department) and "此岗位信息已存在！".
PathChange AddPathStep(const db::Db &db, const QString &contractNo, const QString &deptText, const QString &postText,
                       bool decisionRight, bool singleStage);
// Deletes a step. Multi-stage: a routed step is refused ("已经流转不能删除！"),
// later steps move down by one. Single-stage: a step whose post has decided
// is refused the same way; else its post's pending routing step goes too.
PathChange DeletePathStep(const db::Db &db, const QString &contractNo, qint64 id);
// Moves a multi-stage step up or down, never into or out of the routed steps
// ("已经流转不能改变环节序号！").
PathChange MovePathStep(const db::Db &db, const QString &contractNo, qint64 id, bool up);

QString PathChangedText();

// Test seam: runs inside a change's transaction after its first write (a
// throw undoes the change).
void SetPathChangeHook(std::function<void()> hook);

} // namespace contracts

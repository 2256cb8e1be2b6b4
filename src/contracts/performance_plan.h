// The performance plan of a contract: its control nodes (stage, requirement,
// due date) and the completion check of each. Every write is one statement
// on one node found by its ID; a node deleted elsewhere meanwhile is
// reported, never recreated.
#pragma once

#include "common/db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace contracts {

struct PlanNode {
    qint64 id = 0;
    QString stage;
    QString requirement;
    QDate due;        // 时间节点
    QString result;   // 完成情况
    QString checker;  // 检查人
    QDate checkDate;  // 检查日期 (invalid while unchecked)
};

// The nodes of a contract, in the order they were made.
QList<PlanNode> ReadPlanNodes(const db::Db &db, const QString &contractNo);
std::optional<PlanNode> ReadPlanNode(const db::Db &db, qint64 id);

// A date as the grids show it ("" for none).
QString PlanDateText(const QDate &d);

// A typed due date: 2011-05-03, 2011/5/3 or 2011.5.3; invalid for anything
// else, including days that do not exist (2011-02-30).
QDate ParseDueDate(const QString &text);

// Validation of a node entry, in the window's order: "请输入阶段！" (stage of
// blanks), "请输入时间节点" (no valid date); empty when it passes.
QString CheckNodeEntry(const QString &stage, const QString &dueText);

// Inserts a node (stage and requirement trimmed, an empty requirement NULL)
// and returns it as stored. The writers below run the window's checks
// themselves: an entry CheckNodeEntry (CheckCheckEntry) refuses writes
// nothing and throws std::invalid_argument with its text.
PlanNode InsertPlanNode(const db::Db &db, const QString &contractNo, const QString &stage, const QString &requirement,
                        const QDate &due);
// Updates a node; nullopt when it no longer exists (nothing written).
std::optional<PlanNode> UpdatePlanNode(const db::Db &db, qint64 id, const QString &stage, const QString &requirement,
                                       const QDate &due);
// Deletes a node; false when it no longer existed.
bool DeletePlanNode(const db::Db &db, qint64 id);
// Records the check of a node; false when the node no longer exists.
bool SavePlanCheck(const db::Db &db, qint64 id, const QString &result, const QString &checker, const QDate &date);

// Check validation: "请输入检查检查情况", then "请输入检查人" (untrimmed).
QString CheckCheckEntry(const QString &result, const QString &checker);

// What the window says when the node it acts on is gone.
QString NodeGoneText();

} // namespace contracts

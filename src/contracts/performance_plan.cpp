/*
 * Reads and writes the rows of the plan table through db::Db, as one contract's list or as one row
 * found by its ID. The reads share one column list and one mapper that turns a row into a
 * PlanNode. Insert, node update and check update run a text check first, which throws before any
 * SQL is issued. Insert and node update then read the row again, so the caller gets what the
 * database stored.
 */
#include "performance_plan.h"

#include "countersign.h"

#include "common/digits.h"

#include <stdexcept>

namespace contracts {

namespace {

// The columns of NodeColumns, by position.
PlanNode nodeAt(const db::Cursor &r)
{
    PlanNode n;
    n.id = r.toLong(0);
    n.stage = r.str(1);
    n.requirement = r.str(2);
    n.due = r.date(3);
    n.result = r.str(4);
    n.checker = r.str(5);
    n.checkDate = r.date(6);
    return n;
}

// Both SELECTs put this list in, and nodeAt reads it by index 0 to 6, so a moved or added column
// has to change in both places.
const QString NodeColumns = QStringLiteral("ID, 阶段, 要求, 时间节点, 完成情况, 检查人, 检查日期");

// The entry checks hold whoever calls: a refused entry writes nothing.
void refuseUnless(const QString &problem)
{
    if (!problem.isEmpty())
        throw std::invalid_argument(problem.toStdString());
}

QVariant requirementValue(const QString &requirement)
{
    // Blanks alone count as no requirement and are bound as a null of string type, while " a " is
    // bound as "a".
    const QString t = requirement.trimmed();
    return t.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(t);
}

} // namespace

QList<PlanNode> ReadPlanNodes(const db::Db &db, const QString &contractNo)
{
    QList<PlanNode> out;
    db.read(QStringLiteral("SELECT %1 FROM 合同履行计划表 WHERE 合同编号 = ? ORDER BY ID").arg(NodeColumns), {contractNo},
            [&](const db::Cursor &r) { out.append(nodeAt(r)); });
    return out;
}

std::optional<PlanNode> ReadPlanNode(const db::Db &db, qint64 id)
{
    std::optional<PlanNode> node;
    db.read(QStringLiteral("SELECT %1 FROM 合同履行计划表 WHERE ID = ?").arg(NodeColumns), {id},
            [&](const db::Cursor &r) { node = nodeAt(r); });
    return node;
}

QString PlanDateText(const QDate &d) { return common::IsoDateText(d); }

QDate ParseDueDate(const QString &text) { return ReadDateText(text); }

QString CheckNodeEntry(const QString &stage, const QString &dueText)
{
    if (stage.trimmed().isEmpty())
        return QStringLiteral("请输入阶段！");
    if (!ParseDueDate(dueText).isValid())
        return QStringLiteral("请输入时间节点");
    return QString();
}

PlanNode InsertPlanNode(const db::Db &db, const QString &contractNo, const QString &stage, const QString &requirement,
                        const QDate &due)
{
    // The date goes through its text so that the window's check serves here too: an invalid QDate
    // becomes "" and is refused as a missing date. The stage is judged first.
    refuseUnless(CheckNodeEntry(stage, PlanDateText(due)));
    const qint64 id = db.insert(QStringLiteral("INSERT INTO 合同履行计划表 (合同编号, 阶段, 要求, 时间节点) VALUES (?, ?, ?, ?)"),
                                {contractNo, stage.trimmed(), requirementValue(requirement), due.startOfDay()});
    // Should the row be gone before this read, the caller gets a default PlanNode, known by its id
    // of 0.
    return ReadPlanNode(db, id).value_or(PlanNode{});
}

std::optional<PlanNode> UpdatePlanNode(const db::Db &db, qint64 id, const QString &stage, const QString &requirement,
                                       const QDate &due)
{
    refuseUnless(CheckNodeEntry(stage, PlanDateText(due)));
    const int n = db.exec(QStringLiteral("UPDATE 合同履行计划表 SET 阶段 = ?, 要求 = ?, 时间节点 = ? WHERE ID = ?"),
                          {stage.trimmed(), requirementValue(requirement), due.startOfDay(), id});
    // The row count is what tells a deleted node from an updated one: no row with this ID gives 0.
    if (n != 1)
        return std::nullopt;
    return ReadPlanNode(db, id);
}

bool DeletePlanNode(const db::Db &db, qint64 id)
{
    return db.exec(QStringLiteral("DELETE FROM 合同履行计划表 WHERE ID = ?"), {id}) == 1;
}

bool SavePlanCheck(const db::Db &db, qint64 id, const QString &result, const QString &checker, const QDate &date)
{
    refuseUnless(CheckCheckEntry(result, checker));
    return db.exec(QStringLiteral("UPDATE 合同履行计划表 SET 完成情况 = ?, 检查人 = ?, 检查日期 = ? WHERE ID = ?"),
                   {result, checker, date.startOfDay(), id})
        == 1;
}

QString CheckCheckEntry(const QString &result, const QString &checker)
{
    if (result.isEmpty())
        return QStringLiteral("请输入检查检查情况");
    if (checker.isEmpty())
        return QStringLiteral("请输入检查人");
    return QString();
}

QString NodeGoneText() { return QStringLiteral("该节点已不存在，请重新打开节点计划！"); }

} // namespace contracts

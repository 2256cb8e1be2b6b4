/*
 * Lists, adds and deletes the auxiliary steps of a report's routing. The two reading functions
 * supply the add-step panel: the steps that exist and the posts that can be chosen.
 * ConfirmAuxiliarySteps writes new steps in one transaction and signals a broken rule by throwing
 * Refusal, which undoes the writes and comes back as a message. Database errors are not caught
 * here and reach the caller.
 */
#include "auxiliary.h"

#include "signreports/record.h"

namespace signreports::approval {

// A step whose post or department row is gone is missing from the list because of the inner joins.
// A step whose post has no employee stays, through the left join.
QList<AuxiliaryStep> AuxiliarySteps(const db::Db &db, const QString &number, int flowOrder)
{
    QList<AuxiliaryStep> out;
    db.read(QStringLiteral("SELECT s.ID, s.部门编号, s.岗位编号, s.审批人, s.日期, d.职能部门名称, g.岗位名称, e.姓名"
                           " FROM 签报流转情况表 s"
                           " JOIN 岗位信息new g ON g.岗位代号 = s.岗位编号"
                           " JOIN 职能部门new d ON d.职能部门编号 = s.部门编号"
                           " LEFT JOIN 员工档案 e ON e.工号 = g.工号"
                           " WHERE s.签报文号 = ? AND s.附加流程 = 1 AND s.流程序 = ? ORDER BY s.顺序, s.ID"),
            {number, flowOrder}, [&](const db::Cursor &r) {
                AuxiliaryStep s;
                s.deptNo = r.str(1);
                s.postNo = r.str(2);
                s.department = s.deptNo + QLatin1Char(' ') + r.str(5);
                s.post = s.postNo + QLatin1Char(' ') + r.str(6);
                // The approver stored with the step wins over the present holder of the post.
                s.approver = r.isNull(3) ? r.str(7) : r.str(3);
                s.answered = !r.isNull(4);
                s.id = r.toLong(0);
                out.append(s);
            });
    return out;
}

// The window takes these texts apart again: the code up to the first space, the name between the
// brackets. A changed format has to be changed there too.
QStringList DepartmentPostEntries(const db::Db &db, const QString &deptNo)
{
    QStringList out;
    db.read(QStringLiteral("SELECT g.岗位代号, g.岗位名称, e.姓名 FROM 岗位信息new g LEFT JOIN 员工档案 e ON e.工号 = g.工号"
                           " WHERE g.职能部门代号 = ? ORDER BY g.岗位代号"),
            {deptNo}, [&](const db::Cursor &r) {
                out << r.str(0) + QLatin1Char(' ') + r.str(1) + QStringLiteral(" (") + r.str(2) + QLatin1Char(')');
            });
    return out;
}

QString AnsweredStepMessage() { return QString::fromUtf8("已经审批过，不能删除这个审批环节"); }
QString NoPostChosenMessage() { return QString::fromUtf8("请选择岗位"); }
QString NoDepartmentMessage() { return QString::fromUtf8("请先选择部门"); }
QString AdderNotPendingMessage() { return QString::fromUtf8("你的审批环节已经处理或签报已经审批结束，不能再添加审批环节！请刷新签报列表。"); }

ConfirmResult ConfirmAuxiliarySteps(const db::Db &db, qint64 adderStepId, const QList<NewAuxiliaryStep> &rows)
{
    ConfirmResult result;
    try {
        db.transaction([&] {
            auto adder = db.queryOne(QStringLiteral("SELECT s.签报文号, s.顺序, s.流程序, s.附加流程, r.审批日期"
                                                    " FROM 签报流转情况表 s JOIN 签报情况表 r ON r.文号字 = s.签报文号"
                                                    " WHERE s.ID = ? AND s.日期 IS NULL"),
                                     {adderStepId});
            // Only a pending main step of an open report may add others. The pending test is
            // already in the query, so a decided step arrives here as no row at all.
            if (!adder || adder->toInt(QStringLiteral("附加流程")) != 0 || !adder->isNull(QStringLiteral("审批日期")))
                throw Refusal(AdderNotPendingMessage());
            const QString number = adder->str(QStringLiteral("签报文号"));
            const int flowOrder = adder->toInt(QStringLiteral("流程序"));
            const int start = adder->toInt(QStringLiteral("顺序"));
            // The adder's row first: a second confirm of the same step waits
            // here, then numbers from the order the first one left.
            int order = start + int(rows.size());
            if (db.exec(QStringLiteral("UPDATE 签报流转情况表 SET 顺序 = ? WHERE ID = ? AND 日期 IS NULL AND 顺序 = ?"),
                        {order, adderStepId, start})
                != 1)
                throw Refusal(AdderNotPendingMessage());
            // New rows take the adder's old place onward. With the adder at 2 and two rows, the
            // rows get 2 and 3 and the adder has moved to 4.
            int k = start;
            for (const NewAuxiliaryStep &r : rows) {
                // Thrown after the adder was renumbered; the transaction takes that change back.
                if (r.deptNo.isEmpty())
                    throw Refusal(NoDepartmentMessage());
                // The ids are collected in the order of `rows`, and the window matches them to its
                // grid rows by position.
                result.newIds << db.insert(QStringLiteral("INSERT INTO 签报流转情况表 (签报文号, 部门编号, 岗位编号, 顺序, 流程序, 附加流程)"
                                                          " VALUES (?, ?, ?, ?, ?, 1)"),
                                           {number, r.deptNo, r.postNo, k++, flowOrder});
            }
            result.adderOrder = order;
        });
    } catch (const Refusal &r) {
        // Ids gathered before the refusal belong to rows that were undone, so the result starts
        // afresh.
        result = ConfirmResult{};
        result.message = r.text;
        return result;
    }
    result.done = true;
    return result;
}

// The conditions stand in the DELETE itself, so an answer given meanwhile is never removed.
// `message` may be null.
bool DeleteAuxiliaryStep(const db::Db &db, qint64 id, QString *message)
{
    const int n = db.exec(QStringLiteral("DELETE FROM 签报流转情况表 WHERE ID = ? AND 附加流程 = 1 AND 日期 IS NULL"), {id});
    if (n == 1)
        return true;
    if (message)
        *message = AnsweredStepMessage();
    return false;
}

} // namespace signreports::approval

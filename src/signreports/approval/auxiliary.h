// Auxiliary approval steps: posts an approver asks before he decides his own
// main step. They are routing rows with 附加流程 1 and the adder's 流程序,
// placed before the adder's row in the report's order; the adder moves
// behind them.
//
// Confirming is one transaction and acts only while the adder's step is a
// pending main step of an open report (re-read in the transaction; the
// adder's renumbering changes exactly one row, or nothing is written). The
// rows are numbered from the adder's 顺序 as stored, not as a window last
// saw it. Deleting removes one auxiliary row only while it is still pending.
#pragma once

#include "common/db.h"

#include <QList>
#include <QString>

namespace signreports::approval {

// One auxiliary step as the add-step panel lists it.
struct AuxiliaryStep {
    QString department; // 部门编号 " " 职能部门名称
    QString post;       // 岗位编号 " " 岗位名称
    QString approver;   // 审批人, else the post holder's name
    bool answered = false;
    QString deptNo, postNo;
    qint64 id = 0;
};
// The auxiliary steps of report `number` at flow step `flowOrder`, by 顺序.
QList<AuxiliaryStep> AuxiliarySteps(const db::Db &db, const QString &number, int flowOrder);

// A post of a department for the post box: 岗位代号 " " 岗位名称 " (" 姓名 ")".
QStringList DepartmentPostEntries(const db::Db &db, const QString &deptNo);

struct NewAuxiliaryStep {
    QString deptNo, postNo;
};
struct ConfirmResult {
    bool done = false;
    QString message;        // why nothing was written
    QList<qint64> newIds;   // the inserted rows, in order
    int adderOrder = 0;     // the adder's 顺序 afterwards
};
// Inserts `rows` before adder step `adderStepId` and renumbers the adder.
ConfirmResult ConfirmAuxiliarySteps(const db::Db &db, qint64 adderStepId, const QList<NewAuxiliaryStep> &rows);

QString AnsweredStepMessage();   // "已经审批过，不能删除这个审批环节"
QString NoPostChosenMessage();   // "请选择岗位"
QString NoDepartmentMessage();   // a post without its department
QString AdderNotPendingMessage();

// Deletes pending auxiliary step `id`; false with AnsweredStepMessage() when
// it was answered (or is gone) meanwhile.
bool DeleteAuxiliaryStep(const db::Db &db, qint64 id, QString *message);

} // namespace signreports::approval

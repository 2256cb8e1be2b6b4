// Sign-report routing: where a report goes next and what its steps show.
//
// A report keeps no path of its own: each step is looked up live in the
// approval path setting (签报流程 with its steps in 签报流程设置) of the
// report's kind and of the report's own department category
// (签报情况表.部门编号), valid on the given day (设置日期 on or before it,
// 终止日期 empty or after it).
//
// - The first step (submission) is the path step with the lowest 顺序 of a
//   path whose 签报类型名称 is the kind; it is stored with 顺序 1 and 流程序 =
//   the path step's own 顺序.
// - The next step (after an agreeing decision) is the path step with the
//   lowest 顺序 above the decided step's 流程序, of a path whose 签报类别 is the
//   kind; it is stored with 顺序 and 流程序 both set to that 顺序 and 附加流程 0.
// - Ties go by 流程代号, 部门编号, 岗位编号: always exactly one row.
//
// The steps themselves are rows of 签报流转情况表. Submission (this file)
// writes the first step and 提交日期 in one transaction and only for a report
// that is still unsubmitted, checked in the writing statement.
#pragma once

#include "common/db.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace signreports {

struct PathStep {
    QString pathCode; // 流程代号
    QString deptNo;   // 部门编号 of the post asked
    QString postNo;   // 岗位编号
    int order = 0;    // 签报流程设置.顺序
};

// The first step of the path for `kindType` (matched in 签报类型名称) and
// `deptCategory`, valid on `day`; nullopt when no path has one.
std::optional<PathStep> FirstPathStep(const db::Db &db, const QString &kindType, const QString &deptCategory,
                                      const QDate &day);
// The step after `afterOrder` (the decided step's 流程序) of the path for
// `kindType` (matched in 签报类别) and `deptCategory`, valid on `day`;
// nullopt when the path ends there.
std::optional<PathStep> NextPathStep(const db::Db &db, const QString &kindType, const QString &deptCategory,
                                     int afterOrder, const QDate &day);

// Inserts a main step of report `number`: 顺序 `order`, 流程序 = step.order,
// 附加流程 0. Returns the new step's ID.
qint64 InsertMainStep(const db::Db &db, const QString &number, const PathStep &step, int order);

// "<kind>的审批流程未设置，你暂时无法提交审批"
QString NoPathMessage(const QString &kindType);
QString SubmitRefusal();

struct SubmitResult {
    bool submitted = false;
    QString message; // why not
};
// Submits unsubmitted report `reportId` of kind `kindType`: its first step
// and 提交日期 = `today`, in one transaction. Refused (nothing written) when
// there is no path, or when the report is no longer unsubmitted.
SubmitResult SubmitReport(const db::Db &db, qint64 reportId, const QString &kindType, const QDate &today);

// One line of the approval progress of a report.
struct ProgressStep {
    QString approver;  // 部门名称 岗位名称 (姓名)
    QString opinion;   // 意见, "" when NULL
    QDateTime date;    // 日期; invalid while pending
    bool agreed = false;
    bool decided() const { return date.isValid(); }
    QString agreedMark() const; // "√", "×" or "" while pending
};
// The steps of report `number` by 顺序 (then ID); steps whose post or
// department is unknown are left out. The approver is 审批人 when set, else
// the post holder's name, else nothing.
QList<ProgressStep> ProgressSteps(const db::Db &db, const QString &number);

} // namespace signreports

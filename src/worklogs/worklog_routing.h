// The review routing of work logs. A log follows one approval path: the
// lowest-ID path of the category of the log's own department. Submission
// checks the stored log and writes the steps and the submission date in one
// transaction; a single-stage path makes every step at once (环节序号 0), a
// multi-stage path its first step (numbered 1), and each agreement the next
// step in the path's order of 审批环节序号. A decision acts only on pending
// steps of the reviewer's department and post and writes them with the
// outcome or the next step in one transaction; a step already decided
// elsewhere writes nothing and says so.
#pragma once

#include "common/db.h"
#include "worklogs/worklog_lists.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace worklogs {

// ---- Messages -----------------------------------------------------------------
inline const char *NoLogChosenText = " 请选择要提交的日志文件";
inline const char *NoDeptCategoryText = "您所在的部门尚未设置部门类别，请核对！";
inline const char *NoPathText = "未设置审批流程，请设置审批流程！";
inline const char *NoSingleStepsText = "未设置单级流转审批流程，请设置审批流程！";
inline const char *LogGoneText = "该工作日志已不存在！";
inline const char *SubmitFailedText = "工作日志提交失败，未做任何修改：";
inline const char *EmptyOpinionText = "阅处意见不能为空，请填写！";
inline const char *OpinionSavedText = "保存阅处意见完成！";
inline const char *NoOwnStepText = "该工作日志没有您的阅处环节，未做任何修改！";
inline const char *StepDecidedText = "该工作日志的阅处环节已经处理过，未做任何修改！";

// 职能部门new.职能部门类别代号 of a department joined to its category; "" when
// the department or its category is missing.
QString DeptCategory(const db::Db &db, const QString &deptNo);

// ---- Submission -----------------------------------------------------------------
struct SubmitResult {
    bool done = false;
    bool alreadySubmitted = false; // nothing written: the routing panel is shown instead
    QString refusal;               // why nothing was written
    int steps = 0;                 // routing steps written
};

// Submits a saved log on `today` (the server's date).
SubmitResult SubmitLog(const db::Db &db, qint64 logId, const QDate &today);

// ---- Routing history --------------------------------------------------------------
// One step as the routing grids show it (序 is the row number).
struct RouteStepRow {
    QString deptPost; // 职能部门名称 + " " + 岗位名称
    QString approver; // 审批人, else the post's present holder's name
    QString date;     // "YYYY-MM-DD HH:MM:SS", "" while pending
    QString opinion;  // 审批内容
    QString agreed;   // 同意 / 不同意, "" while pending
};
// The steps of a log by 环节序号; steps whose post or department is missing
// are left out.
QList<RouteStepRow> RoutingSteps(const db::Db &db, qint64 logId);
ListStatement RoutingStepsStatement(qint64 logId);

// ---- Review ------------------------------------------------------------------------
struct Reviewer {
    QString employeeName; // written as 审批人
    QString deptNo;
    QString postNo;
};

struct WorklistRow {
    qint64 logId = 0;
    QString deptPost;   // the writer's department name + " " + post name
    QString writerName; // 起草人
};
// The logs of `day` with a step of the reviewer's department and post,
// decided or pending; a log is listed once per matching step.
QList<WorklistRow> Worklist(const db::Db &db, const Reviewer &reviewer, const QDate &day, bool decided);
ListStatement WorklistStatement(const Reviewer &reviewer, const QDate &day, bool decided);

// The reviewer's own step of a log: pending or not, and its opinion.
struct ReviewerStep {
    bool exists = false;
    bool pending = false; // a pending step of the reviewer's department and post
    QString opinion;      // the opinion stored on the reviewer's step ("" when none)
    bool hasOpinion = false;
};
ReviewerStep StepOfReviewer(const db::Db &db, qint64 logId, const Reviewer &reviewer);

// Stores the trimmed opinion on the reviewer's steps of the log (pending or
// decided) without deciding. Returns the message to show.
struct Notice {
    QString text;
    QString title; // "" for the program's title
    bool ok = false;
};
Notice SaveOpinion(const db::Db &db, qint64 logId, const Reviewer &reviewer, const QString &typed);

struct DecisionResult {
    bool done = false;
    QString refusal;
    bool ended = false; // the routing is decided
    bool passed = false;
    int nextStep = 0;   // the number of the step created, 0 for none
};

// Agrees or disagrees on the reviewer's pending steps of the log at `now`
// (the server's moment). An empty or blank opinion stores "同意" or "不同意".
DecisionResult Decide(const db::Db &db, qint64 logId, const Reviewer &reviewer, bool agree, const QString &typed,
                      const QDateTime &now);

// The single-stage outcome: when no step is pending, 通过 is 1 unless a step
// disagreed, with 流转结束日期; true when the routing was decided.
bool SingleStageOutcome(const db::Db &db, qint64 logId, const QDateTime &now, bool *passed = nullptr);
// After an agreement in multi-stage routing: the next path step becomes a
// pending step, or, past the last one, the log passes. Returns the number
// of the step created, or 0 when the log passed.
int MultiStageNext(const db::Db &db, qint64 logId, const QDateTime &now);

} // namespace worklogs

// Small-works projects as approvers meet them: the steps of the approver's
// posts (and those the approver decided) with their project's columns, split
// into pending and decided; the management offices; a project's approval
// history; its files. A file is stored under its bare name; each stored file
// is copied into its own folder under the work folder Temp, so two files of
// one name never show each other's content, and names never lead out of it.
#pragma once

#include "approvals/approval_statement.h"
#include "common/db.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace approvals::smallworks {

// 零星工程立项记录 and 零星工程附件 (called by CreateSmallWorksTables).
void CreateProjectTables(const db::Db &db);

// One routing step with its project's columns, as text.
struct ProjectStep {
    qint64 stepId = 0;
    QString number;       // 编号 / 立项编号
    int seq = 0;          // the step's 序
    QString dept, post;   // the step's 部门, 岗位
    QString opinion;      // the step's 审批意见
    bool decision = false; // the step's 决策
    bool decided = false;
    QString name, address, category, office, officeDept, period, intro, committee, urgent, applicant, appliedOn;
    QString finishedOn;   // the project's 审批日期 ("" while in approval)
    QString passed;       // the project's 审批通过 ("1", "0" or "")
};

} // namespace approvals::smallworks
// Moved as bytes when a list grows.
Q_DECLARE_TYPEINFO(approvals::smallworks::ProjectStep, Q_RELOCATABLE_TYPE);
namespace approvals::smallworks {

struct ProjectLists {
    QList<ProjectStep> pending;
    QList<ProjectStep> decided; // newest decision first
};
// The steps of `posts` or decided by `employeeNo`.
Statement ListsStatement(const QStringList &posts, const QString &employeeNo);
ProjectLists LoadLists(const db::Db &db, const QStringList &posts, const QString &employeeNo);

// 设置管理处: GYD_DH → GYD_Name, ordered by GYD_DH.
QList<QPair<QString, QString>> Offices(const db::Db &db);
QString OfficeName(const QList<QPair<QString, QString>> &offices, const QString &code);

// "工程立项审批单 [审批中 | 审批通过 | 审批未通过]" of a decided sheet.
QString DecidedSheetTitle(const ProjectStep &s);

struct HistoryRow {
    QString who;     // department + " " + post + " " + 审批人 (or the post holder)
    QString date;    // "等待审批" while pending
    QString result;  // 同意 / 不同意, "" while pending
    QString opinion;
};
// The project's steps by 序; steps whose department or post is missing are
// left out.
Statement HistoryStatement(const QString &number);
QList<HistoryRow> History(const db::Db &db, const QString &number);

struct FileRow {
    qint64 id = 0;
    QString name;
    QString kind; // 立项申请 / 审批
    QString seq;
};
Statement FilesStatement(const QString &number);
QList<FileRow> Files(const db::Db &db, const QString &number);

inline const char *EmptyFileText = "文件是空的，未保存：";
inline const char *UnreadableFileText = "文件无法读取，未保存：";

// Stores the file at `path` as a "审批" file of the project for the step
// `seq`; the name stored is the file's bare name. Returns the new row's ID,
// or 0 with `refusal` set when the file is empty or cannot be read (nothing
// stored). Database failures are thrown.
qint64 AddFile(const db::Db &db, const QString &number, int seq, const QString &path, QString *refusal);

// The work copy of a stored file: <Temp>/零星工程附件/<ID>/<name>. Written
// from the database when `refresh` or when it is missing. Returns "" with
// `problem` set when the file is gone, holds nothing or its name is unsafe.
QString WorkCopy(const db::Db &db, qint64 fileId, bool refresh, QString *problem);
// The folder of a file's work copy (made when missing).
QString WorkCopyFolder(qint64 fileId);

} // namespace approvals::smallworks

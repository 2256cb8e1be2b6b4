// Payroll approval. Sheets, their employee rows and the first routing step of
// each sheet come from the payroll program; approvers only advance the
// routing. A decision acts only on the sheet's pending step at the
// approver's department and post, checked in the writing statement: the
// step, the next step (or the sheet's outcome) are written in one
// transaction, and a step decided meanwhile writes nothing and says so.
// The next step is the first path step in force numbered above the decided
// step's 审批环节.
//
// The sheet view is a pivot of employees by salary items: one header row
// per salary structure (the first one is the grid's fixed row 0), one row
// per employee, and a totals row. Amounts are placed by item number.
#pragma once

#include "approvals/approval_statement.h"
#include "common/db.h"
#include "common/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace approvals::payroll {

// 工资单, 工资单类型, 工资审批路径, 工资单审批 and the salary data tables
// 工资结构, 工资结构明细, 工资单明细, 工资单项目明细, 工资项目.
void CreatePayrollTables(const db::Db &db);

inline const char *ConfirmAgreeText = "确认同意这个工资单？";
inline const char *ConfirmDisagreeText = "确认不同意这个工资单？";
inline const char *NeedOpinionText = "请输入您的审批意见";
inline const char *StepGoneText = "该工资单已不在您的岗位待审批，可能已被处理，未做任何修改！";

// ---- Worklist ---------------------------------------------------------------
struct WorkItem {
    QString sheetNo;
    QString typeNo;
    QString typeName;
    int payDay = 0;
    QString key() const { return QStringLiteral("G") + sheetNo; }
    // 类型名称 + " " + 工资单编号 + " (发放日期：" + 发放日期 + "日)"
    QString text() const;
    // 类型编号 + "(" + 发放日期 + ")"
    QString tag() const;
};
// The sheets whose pending step waits at the department and post, by number.
Statement WorklistStatement(const QString &deptNo, const QString &postNo);
QList<WorkItem> Worklist(const db::Db &db, const QString &deptNo, const QString &postNo);
// Splits a node tag "type(day)" into the type and the pay day.
void SplitTag(const QString &tag, QString *typeNo, int *payDay);

// ---- History ------------------------------------------------------------------
struct HistoryRow {
    qint64 stepId = 0;
    QString who;     // 职能部门名称 + " " + 岗位名称 + " " + 审批人 (or the post holder)
    bool decided = false;
    QString date;    // yyyy-MM-dd, "" while pending
    QString opinion;
    QString result;  // 同意 / 不同意, "" while pending
};
// The sheet's steps by 审批环节 (steps whose department or post is missing
// are left out).
Statement HistoryStatement(const QString &sheetNo);
QList<HistoryRow> History(const db::Db &db, const QString &sheetNo);

// ---- Sheet view -----------------------------------------------------------------
struct StructureTemplate {
    QString label;             // 结构编号 + " " + 结构名称
    QStringList itemNumbers;   // 项目编号 in 顺序 order
    QStringList itemLabels;    // 项目编号 + " " + 项目名称
};
struct SheetTemplate {
    QList<StructureTemplate> structures;
    // N: the largest item count of one structure.
    int itemColumns() const;
    const StructureTemplate *find(const QString &label) const;
};
Statement TemplateStatement(const QString &typeNo, int payDay);
SheetTemplate LoadTemplate(const db::Db &db, const QString &typeNo, int payDay);

struct SheetRow {
    enum Kind { Header, Employee, Totals };
    Kind kind = Employee;
    QStringList cells; // N + 13 cells
};
struct SheetView {
    int itemColumns = 0; // N
    QString note;        // 工资单.说明
    QList<SheetRow> rows; // rows[0] is the grid's row 0
    bool hasEmployees = false;
    int columns() const { return itemColumns + 13; }
    int grossCol() const { return 5 + itemColumns; }
    int netCol() const { return 6 + itemColumns; }
    int hiddenCol() const { return 12 + itemColumns; }
};
// The five captions of columns 0–4 and the seven of 5+N … 11+N.
QStringList FrontCaptions();
QStringList TailCaptions();
// The sheet's note, and its employee rows with one row per amount.
Statement NoteStatement(const QString &sheetNo);
Statement SheetStatement(const QString &sheetNo);
SheetView BuildSheet(const db::Db &db, const QString &sheetNo, const SheetTemplate &tmpl);

// ---- Decisions --------------------------------------------------------------------
struct Approver {
    QString name;   // written as 审批人
    QString deptNo;
    QString postNo;
};
struct DecisionResult {
    bool done = false;
    QString refusal;
    bool ended = false;
    bool passed = false;
    int nextStep = 0; // 审批环节 of the step created, 0 for none
};
// Records the routing outcome of a sheet still in routing; true when written.
bool EndRouting(const db::Db &db, const QString &sheetNo, bool passed, const QDate &today);

// Agrees or disagrees on the sheet's pending step at the approver's post, on
// `today` (the server's date). An empty opinion is stored as NULL; a
// disagreement needs an opinion that is not blank.
DecisionResult Decide(const db::Db &db, const QString &sheetNo, const Approver &approver, bool agree,
                      const QString &opinion, const QDate &today);

// For tests: called inside a decision once the pending step has been read,
// before it is written (another workstation may decide it there).
void SetDecisionHook(std::function<void()> hook);

} // namespace approvals::payroll

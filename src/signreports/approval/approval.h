// Sign-report approval: the worklist of a post, what a chosen report shows,
// and the decisions on a routing step.
//
// A decision (agree or disagree) is one transaction and acts only on a step
// that is still pending (checked in the writing statement: exactly one row
// changed, or refuse) of a report that is still open (审批日期 NULL); a main
// step is refused while one of its auxiliary steps is pending. Everything a
// decision needs (report number, kind, department category, 流程序, main or
// auxiliary) is read from the step's and the report's own rows, never taken
// from the window. Otherwise nothing is written and the result says why.
#pragma once

#include "common/db.h"
#include "common/money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

namespace signreports::approval {

// ---- Worklist ---------------------------------------------------------------

// One routing step of the post, with its report and estate.
struct WorkStep {
    qint64 stepId = 0;
    QString number;     // 签报文号
    int flowOrder = 0;  // 流程序
    bool auxiliary = false;
    int order = 0;      // 顺序
    QString estate;     // 签报情况表.管理处
    QString estateName; // 设置管理处.GYD_Name
    QString kind;       // 签报类型
    QString title;      // 签报标题

    // 签报文号 " " 签报类型 "(" 签报标题 ")".
    QString nodeText() const;
    // 流程序 "," auxiliary flag "," 顺序.
    QString tag() const;
};

// The steps of post `postNo`: pending (日期 NULL) or decided, by estate,
// kind and number. Reports of an estate without a 设置管理处 row are left out.
QList<WorkStep> Worklist(const db::Db &db, const QString &postNo, bool decided);
// The same steps handed to `step` one by one as they are read, none kept.
void ReadWorklist(const db::Db &db, const QString &postNo, bool decided, const std::function<void(const WorkStep &)> &step);

// The caption of an estate node: name " (" count ") ".
QString EstateCaption(const QString &estateName, int count);

// ---- The report shown ---------------------------------------------------------

struct ReportHeader {
    QString number, title, kind, detail, deptCategory, reason, drafter, nature, feeItem, feeItemName, method,
        precision;
    QDate drafted, submitted, adjustDate;
    // 文号字 " " 签报类型 "(" 签报标题 ")".
    QString caption() const;
};
std::optional<ReportHeader> ReadReportHeader(const db::Db &db, const QString &number);

struct ReductionInfo {
    QString item;          // 项目代号 " " 项目名称
    QDate date;            // 减免日期
    QDate from, to;        // 减免开始日期, 减免结束日期
    QString standard, oldAmount, amount, reduced; // formatted "0.00"
    QString method;        // 减免方式, a number formatted "0.00"
};
std::optional<ReductionInfo> ReadReduction(const db::Db &db, const QString &number);

struct RenameInfo {
    QString oldName, newName;
    QDate changed;
};
std::optional<RenameInfo> ReadRename(const db::Db &db, const QString &number);

// The household lines of a fee-standard adjustment report, by address and
// room (numbers stored as text sort by their length first).
struct HouseholdLine {
    QString address; // DZ 室 字 "[" 姓名 "]"
    QString oldAmount, newAmount, difference; // "0.00"
    QString unitPrice, grade;
    QString roomId, lineId;
};
QList<HouseholdLine> HouseholdLines(const db::Db &db, const QString &number);
// The texts of one line as HouseholdLine has them, as views into the reader's
// own buffers: valid only during the call that hands them over.
struct HouseholdLineView {
    QStringView address, oldAmount, newAmount, difference, unitPrice, grade, roomId, lineId;
};
// The same lines handed to `line` one by one as they are read, none kept (a
// list of thousands takes its texts without strings made per line).
void ReadHouseholdLines(const db::Db &db, const QString &number, const std::function<void(const HouseholdLineView &)> &line);

// The decision buttons a step may use: 同意, 不同意, 查看其他审批人意见,
// 添加审批环节, and whether the pending-auxiliary message is shown.
struct Buttons {
    bool agree = false, disagree = false, opinions = false, addStep = false;
    bool auxiliaryPending = false;
};
// For step `stepId` of report `number` (no header: all off). Follows the
// step's own row: a decided step offers only the opinions.
Buttons StepButtons(const db::Db &db, const QString &number, bool headerFound, qint64 stepId);

// "你前面还有未完成审批的流程，暂时还不能审批。" line break "<请查看审批情况>"
QString PendingAuxiliaryMessage();

// ---- Decisions ------------------------------------------------------------------

// The path kind (签报类别) of a report kind: 收费标准调整 → 收费标准调整签报;
// 减免签报 and 更名签报 as they are; any other kind has none ("").
QString PathKind(const QString &reportKind);

struct DecisionResult {
    bool done = false;
    QString message;        // why nothing was written
    bool stale = false;     // the step or report is no longer there to decide
    bool closed = false;    // the report was approved or rejected
    bool nextStep = false;  // a next main step was inserted
};

QString StaleStepMessage();   // the step was decided elsewhere or is gone
QString ClosedReportMessage();
QString MissingReportMessage();
QString NoPathKindMessage(const QString &kind);
QString BlankDisagreeMessage(); // "请输入您的意见"

// Agrees on pending step `stepId` on `today`: an empty opinion becomes
// "同意". A main step then inserts the next path step or approves the report.
DecisionResult Agree(const db::Db &db, qint64 stepId, const QString &opinion, const QDate &today);
// Disagrees (a blank opinion is refused): a main step rejects the report.
DecisionResult Disagree(const db::Db &db, qint64 stepId, const QString &opinion, const QDate &today);

// Test seam: runs inside a decision's transaction after the step is
// recorded, before the next step or outcome is written (a throw undoes all).
void SetAfterStepRecordedHook(std::function<void()> hook);

} // namespace signreports::approval

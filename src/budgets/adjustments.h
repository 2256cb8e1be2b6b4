// Budget adjustment sheets: the approver's worklist (pending steps of the
// session post and of posts delegating "预算调整审批" to it), a sheet's lines
// and routing steps, the decisions along the sheet's path, and the reads of
// the query of approved sheets.
//
// Decisions are one transaction each: the step is decided only while still
// pending (so a post's holder and a delegate acting at once decide it once),
// together with the next step of the path or the sheet's end.
#pragma once

#include "common/packedtexts.h"
#include "plan_records.h"

#include <QDate>
#include <QStringList>

namespace budgets {

using common::PackedTexts;

// One worklist entry: a sheet with one of its pending steps.
struct PendingSheet {
    qint64 sheetId = 0;
    QString sheetNo;
    QString state;
    QString planNo;
    QString type;
    QString reason;
    QString writer;
    QString submitted; // 提交审批日期 as text
    Money spend;       // 追加支出金额 (NULL → 0)
    Money income;      // 追加收入金额
    Money profit;      // 年度利润
    Money profitChange;// 年度利润变动额
    QString pathNo;    // 审批路径编号 ("" = no path)
    qint64 stepId = 0; // the pending step
    QString stepDept;
    QString stepPost;
    std::optional<int> stepNo;
    QString itemText() const { return sheetNo + QLatin1Char('(') + state + QLatin1Char(')'); }
};

// The approver post list: the posts delegating the kind "预算调整审批" to the
// session post at `now`, then the session post.
QStringList AdjustmentApproverPosts(const db::Db &db, const QString &sessionPost, const QDateTime &now);

// Sheets with a pending step of one of the posts, one entry per pending step,
// by sheet number.
QList<PendingSheet> LoadPendingSheets(const db::Db &db, const QStringList &posts);
db::Statement PendingSheetsStatement(const QStringList &posts);

// One line of a sheet; NULL amounts stay empty.
struct AdjustLine {
    qint64 id = 0;
    QString account;
    QString accountName; // as stored on the line
    QString month;
    std::optional<Money> original; // 原预算金额
    std::optional<Money> balance;  // 累计预算余额
    std::optional<Money> proposed; // 拟调整预算额
    std::optional<Money> spendChange;
    std::optional<Money> incomeChange;
    bool expense = false; // 支出项
    // 拟调整预算额 − 原预算金额; empty when either is NULL.
    std::optional<Money> change() const;
};

// The lines of a sheet, found by its number, in ID order.
QList<AdjustLine> SheetLines(const db::Db &db, const QString &sheetNo);
db::Statement SheetLinesStatement(const QString &sheetNo);

// One routing step as the approval window shows it.
struct AdjustStep {
    qint64 id = 0;
    std::optional<int> stepNo;
    QString deptCode;
    QString postCode;
    QString name;      // decided: the stored 审批人; pending: the post's present holder ("" when none)
    QDateTime decidedAt;
    QString opinion;
    QString remark;
    bool agreed = false;
    bool pending() const { return !decidedAt.isValid(); }
    // "同意", "不同意", or "" while pending.
    QString resultText() const;
};

// Every step of the sheet by step number (a post missing from 岗位信息new
// shows an empty name).
QList<AdjustStep> SheetSteps(const db::Db &db, qint64 sheetId);
db::Statement SheetStepsStatement(qint64 sheetId);

// The name of a present holder (not left the company) of the department's
// post; "" when none.
QString HolderNameByPost(const db::Db &db, const QString &deptCode, const QString &postCode);

// The approval phrases of a user (个性化设置.关联信息), NULL as "".
QStringList ApprovalPhrases(const db::Db &db, const QString &employeeNo);
db::Statement ApprovalPhrasesStatement(const QString &employeeNo);

struct AdjustActionResult {
    bool done = false;
    QString message; // why nothing was written
    bool ended = false;
    bool approved = false;
};

inline const QString AdjustStepDecidedText = QStringLiteral("该审批环节已经审批过了（可能已由他人在别处审批），未作任何修改。");

// The remark of a decision made for a post that delegated its authority.
QString DelegatedRemark(const QString &approverName);

// Agrees or disagrees with a pending step. An agreement creates the next step
// of the sheet's path (smallest 审批序号 above the step's) or ends the sheet
// "已批准"; a disagreement ends it "未批准". A step of a post other than the
// approver's is decided through delegation and gets the remark.
AdjustActionResult DecideAdjustment(const db::Db &db, qint64 stepId, const Approver &approver, bool agree,
                                    const QString &opinion, const QDateTime &now);

// Stores the opinion in a pending step; false (nothing written) when the step
// is no longer pending.
bool SaveAdjustmentOpinion(const db::Db &db, qint64 stepId, const QString &opinion, const QDateTime &now);

// ---- The query of decided sheets ------------------------------------------------------

struct SheetItem {
    QString sheetNo;
    QString state;
    QString itemText() const { return sheetNo + QLatin1Char('(') + state + QLatin1Char(')'); }
};

// Sheets whose routing ended approved, by sheet number.
QList<SheetItem> ApprovedSheets(const db::Db &db);
// Their list items (SheetItem::itemText), written from the rows into one
// buffer.
PackedTexts ApprovedSheetTexts(const db::Db &db);
db::Statement ApprovedSheetsStatement();

struct SheetHeader {
    qint64 id = 0;
    QString sheetNo, state, planNo, deptCode, type, reason, account, month, writer, remark;
};
std::optional<SheetHeader> SheetByNo(const db::Db &db, const QString &sheetNo);
db::Statement SheetByNoStatement(const QString &sheetNo);

// A line of the query grid, with the account's name from 财务科目.
struct QueryLine {
    QString account;
    QString accountName;
    QString month;
    QString original, balance, proposed; // plain texts ("" for NULL)
    std::optional<Money> change;         // 拟调整预算额 − 原预算金额
    QString sheetNo;
};
QList<QueryLine> SheetQueryLines(const db::Db &db, const QString &sheetNo);
db::Statement SheetQueryLinesStatement(const QString &sheetNo);

// The department name of the sheet's last routing step; "" when none.
QString LastStepDeptName(const db::Db &db, qint64 sheetId);
db::Statement LastStepDeptNameStatement(qint64 sheetId);

// A plain decimal text: no fixed decimals, no grouping ("1000", "1200.5").
QString PlainNumber(const Money &m);

} // namespace budgets

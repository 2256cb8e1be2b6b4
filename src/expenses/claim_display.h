// A listed claim on the claim sheet: the stored claim, what the sheet offers
// by its state and writer, its payment information, its routing steps, and
// the attachment or allocation view of its lines.
#pragma once

#include "claim_sheet.h"
#include "claim_types.h"

namespace expenses {

// A stored claim: the sheet it fills and the columns that decide its state.
struct ClaimRecord {
    ClaimSheet sheet;       // header and lines (lines in the order saved)
    QString claimKind;      // 报销单类型 ("" for an ordinary claim)
    QString writer;         // CzyDH
    QString refilledAs;     // 重填报销单编号
    ClaimStatus status;     // the columns of its state
    QString refuseDate;     // 出纳退回日期
    QString refuseReason;   // 出纳退回原因
    QString paidDate;       // 财务支付确认日期
    QString paymentSheetNo; // 报销支付单编号

    bool isIn(ClaimState state) const { return status.isIn(state); }
};

// The claim with its department (name and category from 职能部门new; the code
// alone when the department is gone), its lines, and the tax account of its
// category taken from the categories (never from a claim shown earlier).
// The payment method reads "现金", "支票" or otherwise "银行-网上银行".
std::optional<ClaimRecord> LoadClaim(const db::Db &db, qint64 claimId, const QList<ExpenseCategory> &categories);

// What the sheet offers for a claim shown from the list of `shownAs`.
struct SheetOffers {
    bool editable = false;       // header and lines can be changed (the user's own new claim)
    bool save = false;           // 保存
    bool submit = false;         // 提交审批
    bool voidClaim = false;      // 作废
    bool refill = false;         // 重新填报: a rejected claim not yet refilled; a claim
                                 // returned by the cashier, to its writer, not yet refilled
    bool paymentInfo = false;    // 支付情况
    bool approvalStatus = false; // 审批情况
    bool writerLabel = false;    // "非本人报销单  " + writer
    QString writerLabelText;
    bool dropDowns = false;      // category, date and payment drop-downs
    bool addInputRow = false;    // an empty line row for typing (fewer than 7 lines)
    bool budgetOption = false;   // the option 预算 is selected (an allocation claim shows 非预算)
    QString paymentText;         // the payment information panel's text
};
SheetOffers OffersFor(const ClaimRecord &claim, ClaimState shownAs, const ClaimUser &user);

// The payment information: for a claim returned by the cashier its return
// date + " 报销单被出纳退回", a line break, "   出纳退回原因:", a line break and
// the reason; for a paid claim "在 " + date + " 支付", a line break,
// "支付单编号 【" + number + "】"; "" for the other states.
QString PaymentInfoText(const ClaimRecord &claim, ClaimState shownAs);

// ---- Approval status --------------------------------------------------------------

struct ApprovalStepRow {
    int number = 0;   // 序
    QString dept;     // department name, one blank, post name
    QString approver; // who decided, else the post's present holder ("" when vacant)
    QString opinion;  // 审批意见 with its line breaks
    QString date;     // the decision date and time, or "在审批中" while pending
    QString agree;    // "√" agreed, "×" disagreed, "" pending
};

// The claim's routing steps by step number (steps whose post or department
// is missing from the organisation tables are left out).
QList<ApprovalStepRow> LoadApprovalSteps(const db::Db &db, qint64 claimId);

// ---- Attachments and allocation -----------------------------------------------------

// How the attachment window opens for a line of the claim: "" (edit) while
// the user may change the claim (own, unsubmitted, not voided), else "审核".
QString AttachmentWindowMode(const db::Db &db, qint64 claimId, const ClaimUser &user);

// Whether a line of a claim of this kind opens the allocation view instead of
// its attachment records: only the allocation claim itself ("分摊"); the
// claims generated from an allocation keep attachment records of their own.
bool ShowsAllocationView(const QString &claimKind);

struct AllocationShare {
    int number = 0;
    QString dept;   // 部门编号, one blank, 职能部门名称
    QString share;  // 分摊比例 as stored (by quantity) or followed by "%"; "" for NULL
    QString amount; // 分摊金额 "0.00"
    QString tax;    // 分摊税额 "0.00"
};

struct AllocationFile {
    int number = 0;
    qint64 id = 0;    // 分摊单表附件.ID
    QString type;     // 附件类型
    QString fileName; // 附件文件名
    QString uploaded; // 上传日期 "yyyy-MM-dd"
    QString uploader; // 上传人
};

struct AllocationView {
    QString description;  // 分摊说明
    QString summary;      // 分摊摘要
    QString shareHeader = QStringLiteral("分摊比例"); // "分摊数量" when the sheet shares by quantity
    QList<AllocationShare> shares;
    QList<AllocationFile> files;
};

// The allocation sheet that was submitted as the claim: its shares and files.
AllocationView LoadAllocationView(const db::Db &db, qint64 claimId);

} // namespace expenses

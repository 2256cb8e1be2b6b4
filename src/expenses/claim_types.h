// Value types shared by the expense-claim modules (the claim window's data
// side): the user acting, a message for the user, the claim states and the
// claim sheet with its lines.
//
// The modules never show a window or a message box themselves. A refusal
// comes back as a Notice whose text, icon and title are the ones the window
// shows with ui::MsgBox(notice.text, notice.flags, notice.title). Database
// failures are thrown as db::Error; the window shows them as
// ErrorNotice(error).
#pragma once

#include "common/db.h"
#include "common/money.h"
#include "platform/ui.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace expenses {

// A list's statement with its bound values: what a list's loader runs, and
// what a benchmark runs bare beside the list.
struct ListStatement {
    QString sql;
    db::Params values;
};

// A message for the user. An empty text means "nothing to say".
struct Notice {
    QString text;
    int flags = ui::vbOKOnly; // buttons and icon, as ui::MsgBox takes them
    QString title;            // empty: the program's own title

    bool isEmpty() const { return text.isEmpty(); }
    explicit operator bool() const { return !text.isEmpty(); }

    // Information icon, OK button, title "系统提示" (the checks' refusals).
    static Notice info(const QString &text);
    // OK button, no icon, the program's own title.
    static Notice plain(const QString &text);
    // Information icon, OK button, the program's own title.
    static Notice infoUntitled(const QString &text);
};

// A database failure as the window shows it: "错误号：" + number, a line
// break, "错误描述：" + description; information icon, title "提示".
Notice ErrorNotice(const db::Error &e);

// The user acting (the session values the claim window uses).
struct ClaimUser {
    QString employeeNo;   // SessionEmployeeNo: written as CzyDH, decides "own claim"
    QString employeeName; // SessionEmployeeName: 制单人 of a new claim
    QString deptNo;       // SessionDeptNo
    QString deptName;     // SessionDeptName
    QString deptCategory; // SessionDeptCategoryCode

    static ClaimUser fromSession();
};

// The six claim states, in the order of the navigation pane.
enum class ClaimState { New, InApproval, Paying, Rejected, Refused, Paid };
inline constexpr int ClaimStateCount = 6;

// "新报销单", "审批中", "支付中", "未批准", "出纳拒付", "已支付".
QString StateName(ClaimState s);
std::optional<ClaimState> StateFromName(const QString &name);
QList<ClaimState> AllClaimStates();

// The columns a claim's state is derived from.
struct ClaimStatus {
    bool submitted = false; // 报批日期 set
    bool decided = false;   // 审批日期 set
    int approved = -1;      // 审批通过: 1, 0, or -1 for NULL
    bool voided = false;    // 作废日期 set
    bool paid = false;      // 财务支付确认日期 set
    int refused = 0;        // 出纳退回: 1, 0, or -1 for NULL

    // Whether the claim meets a state's condition (a claim returned by the
    // cashier and paid later meets both 出纳拒付 and 已支付):
    //   新报销单  not submitted, not voided
    //   审批中    submitted, not decided
    //   支付中    submitted, decided, approved = 1, not paid, 出纳退回 = 0
    //   未批准    submitted, decided, approved = 0
    //   出纳拒付  submitted, decided, approved = 1, 出纳退回 = 1
    //   已支付    submitted, decided, approved = 1, paid
    bool isIn(ClaimState state) const;
};

// The fixed texts of the claim sheet.
namespace texts {
inline const QString Budget = QStringLiteral("预算");
inline const QString NonBudget = QStringLiteral("非预算");
inline const QString Cash = QStringLiteral("现金");
inline const QString BankTransfer = QStringLiteral("银行-网上银行");
inline const QString Cheque = QStringLiteral("支票");
inline const QString SettlementRefund = QStringLiteral("结账退款"); // the fixed last category
inline const QString NumberPlaceholder = QStringLiteral("【保存时自动生成】");
inline const QString ViewOnlyMode = QStringLiteral("审核"); // attachment window, view only
} // namespace texts

// One line of the claim sheet (a row of the lines grid). Amounts are kept as
// typed; SaveClaim checks and converts them.
struct ClaimLine {
    qint64 id = 0;           // 报销单明细.ID; 0 while the line is not stored
    qint64 sourceLineId = 0; // a refill: the line of the rejected claim it came from
    QString summary;         // 摘要
    QString accountCode;     // 科目代号
    QString accountName;     // 科目名称 (shown only; never stored)
    QString amount;          // 金额 as typed ("" = not filled in)
    QString tax;             // 税额 as typed ("" counts as 0)

    // Summary, account code and amount all empty (blanks ignored).
    bool isBlank() const;
};

// The claim sheet: header and lines of one claim as the window edits it.
// The sheet carries its own claim: a save applies to `claimId` and to no
// other claim.
struct ClaimSheet {
    qint64 claimId = 0;         // 报销单ID; 0 = not stored yet (a new claim or a refill)
    QString claimNo;            // 报销单编号; empty until the first save
    qint64 refillOfClaimId = 0; // a refill: the rejected claim this one replaces
    QString refillOfClaimNo;    // its number (shown only)

    QString deptCode;           // 部门代号
    QString deptName;           // shown only
    QString deptCategory;       // 部门类别编号 ("" = none)
    QString category;           // 报销费用类别; "" = no category chosen yet
    QString categoryTaxAccount; // 应税科目 written on the lines ("" = NULL)
    QDate claimDate;            // 报销日期; invalid = not a date
    QString claimType = texts::Budget;     // 报销类型: "预算" or "非预算"
    QString paymentMethod = texts::Cash;   // 付款方式: "现金", "银行-网上银行" or "支票"
    QString cardBank;           // 发卡银行 (现金)
    QString cardNo;             // 银行卡号 (现金)
    QString payee;              // 对方单位名称 (银行-网上银行, 支票)
    QString payeeBank;          // 对方银行 (银行-网上银行)
    QString payeeAccount;       // 对方帐号 (银行-网上银行)
    QString claimant;           // 报销人 (a name)
    QString claimantNo;         // the claimant's job number when chosen from the list ("" otherwise)

    QList<ClaimLine> lines;

    bool isStored() const { return claimId != 0; }
    bool isRefill() const { return refillOfClaimId != 0; }
};

// The sheet for a new claim: the session department, today's date, the user
// as claimant, one empty line row.
ClaimSheet NewClaimSheet(const ClaimUser &user, const QDate &today);

} // namespace expenses

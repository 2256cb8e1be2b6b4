// The cashier's side of a claim: the approved unpaid claims of each payment
// method, voucher numbers, the cashier's return and the payment
// confirmation slip. Nothing here shows a window; refusals come back as
// Notices, database failures as db::Error.
#pragma once

#include "approval_desk.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <functional>

namespace expenses::approval {

enum class PayPanel { Cash, Cheque, Transfer };

// The slip's payment method word: "现金", "支票", "网上银行".
QString PanelWord(PayPanel panel);
// The mode word handed to the voucher print window: "现金", "支票支付",
// "网上银行".
QString VoucherModeWord(PayPanel panel);
// The payment methods (付款方式) a panel lists.
QStringList PanelPaymentMethods(PayPanel panel);

// One claim of a panel's list.
struct PayableClaim {
    qint64 claimId = 0;
    QString claimNo;
    QString kind;      // 报销单类型
    QString voucherNo; // 凭证编号
    QString summary;   // the summary of the claim's first line
    QDate claimDate;   // 报销日期
    QDateTime approvedAt; // 审批日期
    Money amount;      // the claim's total: its lines' 金额 + 税额 (NULL 税额 = 0)
    QString deptName;
    QString claimant;  // 报销人
    QString cardBank;  // 发卡银行
    QString cardKind;  // 银行卡种类
    QString cardNo;    // 银行卡号
    QString payee;     // 对方单位名称
    QString payeeBank; // 对方银行
    QString payeeAccount; // 对方帐号
};

struct PayFilter {
    bool allDepts = false;
    QString deptCode; // when not allDepts
    QDate cutoff;     // last claim date listed (cash and online banking)
};

// The claims of a panel: approved, unpaid, not returned (a NULL return mark
// counts as not returned), not generated from an allocation sheet (ordinary
// claims without a kind are listed), of the panel's department or of all,
// by claim date. Cash lists claims without lines too (amount 0).
QList<PayableClaim> LoadPayableClaims(const db::Db &db, PayPanel panel, const PayFilter &filter);
// Its statement.
ListStatement PayableClaimsStatement(PayPanel panel, const PayFilter &filter);

// "o" + "yyyyMM" + the serial in six digits (more when it has more).
QString FormatVoucherNumber(const QDate &date, qint64 serial);

// Gives each claim of `claimIds` that has no voucher number yet the next
// serial, in the given order, in one transaction (numbers are unique; a
// colliding run is retried). Returns each claim's voucher number (new or
// kept). Claims already holding a number keep it.
QMap<qint64, QString> AssignVoucherNumbers(const db::Db &db, const QList<qint64> &claimIds, const QDate &today);

// The question before numbering: "打印凭证之前必须先获得凭证编号…".
Notice VoucherNumberQuestion();

// The cashier returns a claim with a reason: only a claim still approved,
// unpaid and not returned; otherwise a message and nothing written.
Notice ReturnClaim(const db::Db &db, qint64 claimId, const QString &reason, const Approver &cashier,
                   const QDate &today);

struct SlipResult {
    bool done = false;
    Notice refusal;
    QString slipNo;
    Money total;
    QList<qint64> paid;
};

// "现金-2012-00001", "网上银行-2012-00001", "支票-2012-00000001".
QString FormatSlipNumber(PayPanel panel, int year, qint64 serial);

// Confirms the payment of the claims ticked for payment (in row order): the
// slip (numbered in the year of `payDate`, per method and year), one line per
// claim, the claims marked paid on `today`, the contract payment records of
// "合同付款" claims given the slip number — in one transaction. Refused
// (nothing written) when nothing is ticked or a claim is no longer approved,
// unpaid and not returned. Each line pays its claim's total (金额 + 税额 of
// the claim's lines, a NULL 税额 counting 0); the slip's total is their sum.
SlipResult ConfirmPaymentSlip(const db::Db &db, PayPanel panel, const QList<qint64> &claimIds, const QDate &payDate,
                              const Approver &cashier, const QDate &today);

// Test seam: runs inside the slip's transaction after its claims were read,
// before anything is written.
void SetSlipReadHook(std::function<void()> hook);

} // namespace expenses::approval

Q_DECLARE_TYPEINFO(expenses::approval::PayableClaim, Q_RELOCATABLE_TYPE);

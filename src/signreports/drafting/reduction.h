// Fee-reduction sign-reports: the entry's rules, the save (number, header,
// reduction line and attachments in one transaction) and the reading back of
// a saved reduction.
#pragma once

#include "drafting.h"

#include "common/db.h"
#include "common/money.h"

#include <QDate>
#include <QString>
#include <optional>

namespace signreports {

inline const char *const OneTimeDetail = "一次性减免";
inline const char *const LongTermDetail = "长期减免";

// What the fee-reduction window holds when 确定 is pressed.
struct ReductionEntry {
    bool longTerm = false;
    QString reason;        // 事由
    QString title;         // household title
    QString estate;        // estate code
    QString drafter;       // 拟稿人
    QString userNo;        // SessionEmployeeNo
    QString deptCategory;  // SessionDeptCategoryCode
    QString nature;        // 签报性质; "" when none chosen
    bool natureChosen = false;
    qint64 householdId = 0;
    QString householdName; // the visible area's 业户姓名
    QString feeItem;       // "DH XM"; "" when none chosen
    // one-time
    QDate firstMonth, lastMonth, oneTimeDate;
    QString receivable;    // 应收金额
    QString paid;          // 实收金额
    // long-term
    QDate longTermDate;
    QString standard;      // 标准金额
    QString charged;       // 实收金额 (the amount charged now)
    QString newAmount;     // 减免后金额
    QString reductionKind; // 减免类型
};

// The checks of 确定 in the order the user meets them; empty when it passes.
EntryCheck CheckReduction(const ReductionEntry &e);

// The amount typed in an amount box: "" is 0; nullopt for anything that is
// no plain non-negative amount of at most eleven whole digits.
std::optional<Money> ParseAmount(const QString &text);

// 减免后金额 checked as it is typed (standard 标准金额, charged 实收金额).
struct LongTermTyping {
    QString message;       // shown with the information icon
    bool clearNewAmount = false;
    QString reductionKind; // "减免(增加)", "减免(减少)" or ""
};
LongTermTyping CheckLongTermTyping(const QString &standard, const QString &charged, const QString &newAmount);

// 减免金额 = 应收金额 − 实收金额, "0.00"; "" when either is no amount.
QString ReductionAmountText(const QString &receivable, const QString &paid);

// Saves the entry: a first save when `number` is empty, else a re-save of
// that unsubmitted report (its fee item stays). One transaction.
SaveOutcome SaveReduction(const db::Db &db, const ReductionEntry &e, const QString &number,
                          const QList<AttachmentItem> &attachments, const QDate &today);

// The reduction line of a report.
struct ReductionRecord {
    qint64 householdId = 0;
    QString feeItem; // "项目代号 项目名称"
    QDate reductionDate, firstMonth, lastMonth;
    QString standard, oldAmount, newAmount, reduced; // "0.00"; "" when NULL
    QString reductionKind;
};
std::optional<ReductionRecord> LoadReduction(const db::Db &db, const QString &number);

// The household name a title "… [name]" carries: the text after the first
// "[" without its last character.
QString NameFromTitle(const QString &title);

} // namespace signreports

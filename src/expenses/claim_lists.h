// The claims of the window's departments by state, and their list pages.
#pragma once

#include "claim_types.h"

#include <array>

namespace expenses {

// One claim of a state list: what the list shows and what decides its state
// and order. The claim's other columns (payee, card, voucher, cashier) are
// read fresh when it is opened (LoadClaim), never from the list. Texts are
// the stored values (NULL → ""), dates as "yyyy-MM-dd" (with " HH:mm:ss" when
// they carry a time of day).
struct ClaimListEntry {
    qint64 claimId = 0;     // 报销单ID
    QString claimNo;        // 报销单编号
    QString claimDate;      // 报销日期
    QString summary;        // the smallest 摘要 of its lines
    QString claimType;      // 报销类型
    QString category;       // 报销费用类别
    QString paymentMethod;  // 付款方式
    bool hasAmount = false; // whether the lines' total is not NULL
    Money amount;           // the lines' total: sum of 金额 + 税额
    QString submitted;      // 报批日期
    QString decided;        // 审批日期
    int approved = 0;       // 审批通过: 1 true, 0 false or NULL
    QString paidDate;       // 财务支付确认日期
    int refused = 0;        // 出纳退回
    QString approver;       // 审批中: department, post and " [" holder or "无人" "]"
    QString refuseDate;     // 出纳拒付: 出纳退回日期
    QString writer;         // CzyDH: the user who last wrote the claim
    QString refilledAs;     // 未批准: 重填报销单编号
    QString claimKind;      // 报销单类型 ("" for an ordinary claim)

    // The amount as the list shows it: "0.00" form; "" when the total is
    // NULL (the 新报销单 list shows "0.00" then).
    QString amountText(ClaimState state) const;
};

// The claims of one state within the department scope (a claim needs at
// least one line; a voided claim is in no state):
//   新报销单  报批日期 NULL, 作废日期 NULL; by number length, then number
//   审批中    报批日期 set, 审批日期 NULL; by 报批日期
//   支付中    decided, 审批通过 = 1, 财务支付确认日期 NULL, 出纳退回 = 0;
//             by 审批日期 descending, then 报批日期
//   未批准    decided, 审批通过 = 0; by 审批日期 descending
//   出纳拒付  decided, 审批通过 = 1, 出纳退回 = 1; by 出纳退回日期 descending
//   已支付    decided, 审批通过 = 1, 财务支付确认日期 set; by it descending
// Ties come by 报销单ID. A claim in approval is listed once; its approver is
// its first pending step (the earliest inserted) whose post and department
// exist, "  [无人]" when there is none.
QList<ClaimListEntry> ReadStateList(const db::Db &db, ClaimState state, const QStringList &scope);

// The six lists.
struct StateLists {
    std::array<QList<ClaimListEntry>, ClaimStateCount> lists;
    const QList<ClaimListEntry> &operator[](ClaimState s) const { return lists[int(s)]; }
    QList<ClaimListEntry> &operator[](ClaimState s) { return lists[int(s)]; }
    int count(ClaimState s) const { return int(lists[int(s)].size()); }
};
StateLists LoadStateLists(const db::Db &db, const QStringList &scope);
// The statements LoadStateLists runs (none for an empty scope).
QList<ListStatement> StateListsStatements(const QStringList &scope);

// The count label of a state: the count followed by " 张".
QString CountLabel(int count);

// ---- Pages ------------------------------------------------------------------------

// The grid's format string of a state's list (headers with their alignment
// marks and the hidden id column).
QString ListLayout(ClaimState state);

// The number of pages of `count` claims at `pageSize` claims a page (0 for
// none; a page size below 1 counts as 1).
int PageCount(int count, int pageSize);
// The page (from 1) that shows the entry at `index` (from 0).
int PageOfIndex(int index, int pageSize);
// The index of a claim in a list; -1 when it is not listed.
int IndexOfClaim(const QList<ClaimListEntry> &list, qint64 claimId);

// "第 1 张 共 N 张" when a list is shown (and "第 0 张 共 0 张" for an empty one);
// "第 P 页 共 N 页" after paging.
QString FirstPageLabel(int pages);
QString PageLabel(int page, int pages);

// The claim type column: 报销类型, followed by "(分摊)" when the claim's kind
// contains "分摊".
QString ListTypeText(const ClaimListEntry &e);

// One row of a list page.
struct ClaimListRow {
    int position = 0;    // column 0: the claim's position in its list, from 1
    QStringList cells;   // columns 1 … 7: number, date, summary, type, category, payment, amount
    QString stateColumn; // column 8 of the states other than 新报销单 ("" there)
    QStringList actions; // 新报销单: columns 8–10 ("查看" or "填报", "提交", "作废"); others: {"查看"}
    qint64 claimId = 0;  // the hidden last column
    bool own = false;    // the user wrote it (CzyDH = the user's job number)
};

// The rows of one page (from 1) of a state's list.
QList<ClaimListRow> PageRows(const QList<ClaimListEntry> &list, ClaimState state, int page, int pageSize,
                             const QString &employeeNo);

// What a row click does by the clicked column: nothing, open the claim,
// submit it or void it (the last two only for the user's own new claims).
enum class RowAction { None, Open, Submit, Void };
RowAction ActionOfCell(ClaimState state, const ClaimListRow &row, int column);

} // namespace expenses

Q_DECLARE_TYPEINFO(expenses::ClaimListEntry, Q_RELOCATABLE_TYPE);

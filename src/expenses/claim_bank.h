// Bank cards of staff (银行卡设置) and payee accounts of departments
// (银行帐号) behind the claim sheet's payment details.
#pragma once

#include "claim_types.h"

namespace expenses {

struct BankCard {
    QString bank;   // 银行
    QString name;   // 卡名
    QString number; // 卡号
};

// The employee's first card, whatever its purpose (the user's own card,
// read when the window loads).
std::optional<BankCard> FirstBankCard(const db::Db &db, const QString &employeeNo);
// The employee's reimbursement card: the first with 用途 '报销' or NULL.
std::optional<BankCard> ClaimCard(const db::Db &db, const QString &employeeNo);
// "注意：" + the claimant's list item + "的银行卡未设置" (OK, the program's title).
Notice MissingClaimCardNotice(const QString &claimantItem);

// "【发卡银行】" + bank + " " + "【卡号】" + number.
QString CardSummary(const QString &bank, const QString &number);
// "【单位】: " + payee + "【银行】: " + bank + "【账号】: " + account.
QString PayeeSummary(const QString &payee, const QString &bank, const QString &account);

// Whether the card on the panel differs from the one loaded (the save
// question is asked then): "是否要保存您刚才输入的银行卡信息？" (Yes and No,
// the program's title).
Notice StoreCardQuestion();

// Stores the card as the reimbursement card of `employeeNo` (the claimant the
// card was read for): updates that employee's rows with 用途 '报销' or NULL;
// cards of other purposes keep their values. Refuses "银行卡信息不完整，不能保存"
// (OK, the program's title) when the bank or number is blank. Inserts no row:
// `stored` tells whether a card row was there to update.
struct StoreCardResult {
    Notice refusal;
    bool stored = false;
};
StoreCardResult StoreClaimCard(const db::Db &db, const QString &employeeNo, const QString &bank,
                               const QString &number);

// ---- Payee accounts ---------------------------------------------------------------

struct PayeeAccount {
    qint64 id = 0;        // 银行帐号.ID; 0 while not stored
    QString payee;        // 对方单位
    QString bank;         // 开户银行
    QString account;      // 银行帐号
    bool changed = false; // marked "*" on the grid: to be written by the save
};

// The department's payee accounts in ID order.
QList<PayeeAccount> LoadPayeeAccounts(const db::Db &db, const QString &deptNo);

struct PayeeSaveResult {
    Notice refusal;     // nothing was written
    int failedRow = -1; // the row (from 0) to edit after a refusal
    int failedColumn = 0; // its column: 1 payee, 2 bank, 3 account
    QList<qint64> ids;  // per row: its ID after the save
};

// Writes the changed rows in one transaction: new rows are inserted under
// `deptCode` (payee as text, an empty bank or account as NULL), changed
// stored rows are updated. Refusals: "请先选择报销部门！" for an empty
// department; for a changed stored row with an empty payee, bank or account
// "对方单位不能为空！", "开户银行名称不能为空！", "银行帐号不能为空！" (information,
// "系统提示").
PayeeSaveResult SavePayeeAccounts(const db::Db &db, const QString &deptCode, const QList<PayeeAccount> &rows);

// "确认删除" + payee + "的银行账户信息?" (Yes and No, the program's title).
Notice DeletePayeeQuestion(const QString &payee);
void DeletePayeeAccount(const db::Db &db, qint64 id);

} // namespace expenses

// The people around an allocation sheet: the claimants a user may name (the
// staff of the user's department and of the departments 报销部门设置 grants
// the user's post), the claimant's bank card, the department's payee
// accounts (银行帐号) and the approval steps of a submitted sheet's claim.
#pragma once

#include "common/db.h"
#include "expenses/claim_types.h"

#include <QDate>
#include <QList>
#include <QString>

namespace expenses::allocation {

// One item of the claimant list: 姓名[部门名称-岗位名称] and the job number.
struct Claimant {
    QString text;
    QString jobNo;
    // The name: the text before its first "[".
    QString name() const;
};
// The staff of the user's department (when the user holds a post there),
// then those of the departments granted to the user's post, in reading
// order, duplicates kept.
QList<Claimant> ClaimantList(const db::Db &db, const QString &employeeNo, const QString &deptNo, const QString &postNo);

struct BankCard {
    QString bank, cardName, cardNo; // "" when the claimant has none
};
// The first 银行卡设置 row of the job number, whatever its 用途.
BankCard ClaimantCard(const db::Db &db, const QString &jobNo);

// A payee account of the department.
struct Payee {
    qint64 id = 0;
    QString name, bank, account;
};
QList<Payee> ListPayees(const db::Db &db, const QString &deptNo);
// Inserts (id 0) or updates the payee; returns its id. An empty name is
// refused with "对方单位不能为空"; an update of a payee that is gone says so.
struct PayeeSave {
    qint64 id = 0;
    Notice refusal;
};
PayeeSave SavePayee(const db::Db &db, const QString &deptNo, const Payee &payee);
void DeletePayee(const db::Db &db, const QString &deptNo, qint64 id);

// 获取部门岗位人员: mode 1 the department's name; mode 2 the holder of the
// post on `date` (the one who entered it first among those whose tenure
// covers it), or now when `date` is invalid; "" otherwise.
QString 获取部门岗位人员(const db::Db &db, const QString &code, int mode, const QDate &date);

// One row of the approval-status grid.
struct StatusRow {
    QString dept, approver, opinion, date, mark; // mark "√", "×" or ""
};
// The routing steps of a claim in the order reached.
QList<StatusRow> ApprovalStatus(const db::Db &db, qint64 claimId);

} // namespace expenses::allocation

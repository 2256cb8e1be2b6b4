// The claim approval query: a department's claims by approval state and
// period, for its members and for holders of the "报销单" special-audit
// right, who may look at any department.
#pragma once

#include "approval_desk.h"

namespace expenses::approval {

// Whether the user's department and post hold the right to look at every
// department: a "报销单" row of the department whose post is the user's, or
// NULL (the whole department).
bool HoldsClaimQueryRight(const db::Db &db, const QString &deptNo, const QString &postNo);

// "审批中", "未提交", "审批通过", "审批未通过", "全部".
QStringList QueryStates();
// "当月", "当季", "当年", "指定日期范围", "全部".
QStringList QueryPeriods();

struct QueryFilter {
    QString deptCode;
    QString state = QStringLiteral("审批中");
    QString period = QStringLiteral("当月");
    QDate from, to; // "指定日期范围", both days whole
};

struct QueriedClaim {
    qint64 claimId = 0;
    QString claimNo;
    QDate claimDate;
    Money amount;
    Money tax;
    QString kind;
    QString contractState; // 合同信息.合同状态 of its contract, "" when none
    QString stateWord;
};

// The department's own claims with lines, not voided, by claim date; the
// periods are taken on `today` (the server's date).
QList<QueriedClaim> LoadQueriedClaims(const db::Db &db, const QueryFilter &filter, const QDate &today);
// Its statement; nullopt where nothing can be listed (a range that ends
// before it starts).
std::optional<ListStatement> QueriedClaimsStatement(const QueryFilter &filter, const QDate &today);

} // namespace expenses::approval

Q_DECLARE_TYPEINFO(expenses::approval::QueriedClaim, Q_RELOCATABLE_TYPE);

/*
 * Lists a department's claims for the approval query, filtered by state and period.
 * QueriedClaimsStatement turns the filter words into SQL with its values, and LoadQueriedClaims
 * runs it and maps the rows by column position. The words offered by QueryStates and QueryPeriods
 * are compared literally there, so both sides have to change together. HoldsClaimQueryRight is a
 * separate lookup that the list functions do not call; they take the department code from the
 * filter as given.
 */
#include "claim_query.h"

#include "expenses/claim_internal.h"

namespace expenses::approval {

bool HoldsClaimQueryRight(const db::Db &db, const QString &deptNo, const QString &postNo)
{
    return db.queryOne(QStringLiteral("SELECT ID FROM 专项审核权限表 WHERE 类型 = '报销单' AND 部门代号 = ?"
                                      " AND (岗位代号 IS NULL OR 岗位代号 = ?)"),
                       {deptNo, postNo})
        .has_value();
}

QStringList QueryStates()
{
    // "全部" matches no branch of the statement builder and so adds no condition; the same holds for
    // "全部" among the periods.
    return {QStringLiteral("审批中"), QStringLiteral("未提交"), QStringLiteral("审批通过"), QStringLiteral("审批未通过"),
            QStringLiteral("全部")};
}

QStringList QueryPeriods()
{
    return {QStringLiteral("当月"), QStringLiteral("当季"), QStringLiteral("当年"), QStringLiteral("指定日期范围"),
            QStringLiteral("全部")};
}

std::optional<ListStatement> QueriedClaimsStatement(const QueryFilter &f, const QDate &today)
{
    QString where = QStringLiteral(" WHERE c.部门代号 = ? AND c.作废日期 IS NULL");
    // Values are bound in the order of the question marks: department first, then the two dates.
    db::Params params{f.deptCode};
    if (f.state == QStringLiteral("审批中"))
        where += QStringLiteral(" AND c.审批日期 IS NULL AND c.报批日期 IS NOT NULL");
    else if (f.state == QStringLiteral("未提交"))
        where += QStringLiteral(" AND c.报批日期 IS NULL");
    else if (f.state == QStringLiteral("审批通过"))
        where += QStringLiteral(" AND c.审批日期 IS NOT NULL AND c.审批通过 = 1");
    else if (f.state == QStringLiteral("审批未通过"))
        where += QStringLiteral(" AND c.审批日期 IS NOT NULL AND c.审批通过 = 0");
    QDate from, to;
    if (f.period == QStringLiteral("当月")) {
        from = QDate(today.year(), today.month(), 1);
        to = from.addMonths(1).addDays(-1);
    } else if (f.period == QStringLiteral("当季")) {
        // Integer division finds the quarter's first month: for November, (11 - 1) / 3 * 3 + 1 =
        // 10, so the range runs from 1 October to 31 December.
        from = QDate(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
        to = from.addMonths(3).addDays(-1);
    } else if (f.period == QStringLiteral("当年")) {
        from = QDate(today.year(), 1, 1);
        to = QDate(today.year(), 12, 31);
    } else if (f.period == QStringLiteral("指定日期范围")) {
        from = f.from;
        to = f.to;
        if (!from.isValid() || !to.isValid() || from > to)
            return std::nullopt;
    }
    // An invalid start date means no period was chosen. The upper bound is the start of the day
    // after the last one, exclusive, so claims with a time of day on the last day are included.
    if (from.isValid()) {
        where += QStringLiteral(" AND c.报销日期 >= ? AND c.报销日期 < ?");
        params << from.startOfDay() << to.addDays(1).startOfDay();
    }
    // The inner join leaves out claims without lines. 合同编号 is grouped, though not selected,
    // because the contract subquery refers to it. LoadQueriedClaims reads these columns by index,
    // so their order is fixed.
    return ListStatement{
        QStringLiteral("SELECT c.报销单ID, c.报销单编号, c.报销日期, c.报销单类型, c.报批日期, c.审批日期, c.审批通过,"
                       " SUM(m.金额) AS 金额, SUM(m.税额) AS 税额,"
                       " (SELECT MIN(h.合同状态) FROM 合同信息 h WHERE h.合同编号 = c.合同编号) AS 合同状态"
                       " FROM 报销单表 c INNER JOIN 报销单明细 m ON m.报销单ID = c.报销单ID")
            + where
            + QStringLiteral(" GROUP BY c.报销单ID, c.报销单编号, c.报销日期, c.报销单类型, c.合同编号, c.报批日期, c.审批日期,"
                             " c.审批通过 ORDER BY c.报销日期, c.报销单ID"),
        params};
}

QList<QueriedClaim> LoadQueriedClaims(const db::Db &db, const QueryFilter &f, const QDate &today)
{
    QList<QueriedClaim> out;
    const std::optional<ListStatement> st = QueriedClaimsStatement(f, today);
    // An unusable date range gives an empty list without asking the database.
    if (!st)
        return out;
    detail::forEachRow(db, st->sql, st->values, [&](const db::Cursor &r) {
        QueriedClaim q;
        q.claimId = r.value(0).toLongLong();
        q.claimNo = r.str(1);
        q.claimDate = r.date(2);
        q.kind = r.str(3);
        ClaimStatus status;
        status.submitted = !r.isNull(4);
        status.decided = !r.isNull(5);
        // A NULL approval mark becomes -1, which keeps it distinct from 0, not approved.
        status.approved = r.isNull(6) ? -1 : r.value(6).toInt();
        q.amount = Money::fromVariant(r.value(7));
        q.tax = Money::fromVariant(r.value(8));
        q.contractState = r.str(9);
        q.stateWord = ClaimStateWord(status);
        out.append(std::move(q));
    });
    return out;
}

} // namespace expenses::approval

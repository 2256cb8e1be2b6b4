#include "claim_lists.h"

#include "claim_internal.h"

namespace expenses {

using detail::dateText;

namespace {

QString stateCondition(ClaimState s)
{
    const QString decided = QStringLiteral(" AND c.报批日期 IS NOT NULL AND c.审批日期 IS NOT NULL");
    switch (s) {
    case ClaimState::New: return QStringLiteral(" AND c.报批日期 IS NULL AND c.作废日期 IS NULL");
    case ClaimState::InApproval: return QStringLiteral(" AND c.报批日期 IS NOT NULL AND c.审批日期 IS NULL");
    case ClaimState::Paying:
        return decided + QStringLiteral(" AND c.审批通过 = 1 AND c.财务支付确认日期 IS NULL AND c.出纳退回 = 0");
    case ClaimState::Rejected: return decided + QStringLiteral(" AND c.审批通过 = 0");
    case ClaimState::Refused: return decided + QStringLiteral(" AND c.审批通过 = 1 AND c.出纳退回 = 1");
    case ClaimState::Paid: return decided + QStringLiteral(" AND c.审批通过 = 1 AND c.财务支付确认日期 IS NOT NULL");
    }
    return QString();
}

QString stateOrder(ClaimState s)
{
    switch (s) {
    case ClaimState::New: return QStringLiteral(" ORDER BY length(s.报销单编号), s.报销单编号, s.报销单ID");
    case ClaimState::InApproval: return QStringLiteral(" ORDER BY s.报批日期, s.报销单ID");
    case ClaimState::Paying: return QStringLiteral(" ORDER BY s.审批日期 DESC NULLS LAST, s.报批日期, s.报销单ID");
    case ClaimState::Rejected: return QStringLiteral(" ORDER BY s.审批日期 DESC NULLS LAST, s.报销单ID");
    case ClaimState::Refused: return QStringLiteral(" ORDER BY s.出纳退回日期 DESC NULLS LAST, s.报销单ID");
    case ClaimState::Paid: return QStringLiteral(" ORDER BY s.财务支付确认日期 DESC NULLS LAST, s.报销单ID");
    }
    return QString();
}

const QString kColumns = QStringLiteral(
    "c.报销单ID, c.报销单编号, c.报销日期, c.报销类型, c.报销费用类别, c.付款方式, c.凭证编号, c.凭证打印日期,"
    " c.作废日期, c.报批日期, c.审批日期, c.审批通过, c.报销支付单编号, c.财务支付确认日期, c.出纳退回,"
    " c.出纳退回原因, c.出纳退回日期, c.对方单位名称, c.对方银行, c.对方帐号, c.发卡银行, c.银行卡号, c.CzyDH,"
    " c.报销人, c.重填报销单编号, c.报销单类型");

ClaimListEntry entryOf(const db::Row &r, ClaimState state)
{
    auto s = [&](const char *c) { return r.str(QString::fromUtf8(c)); };
    ClaimListEntry e;
    e.claimId = r.toLong(QStringLiteral("报销单ID"));
    e.claimNo = s("报销单编号");
    e.claimDate = dateText(r, QStringLiteral("报销日期"));
    e.summary = s("行摘要");
    e.claimType = s("报销类型");
    e.category = s("报销费用类别");
    e.paymentMethod = s("付款方式");
    e.hasAmount = !r.isNull(QStringLiteral("行金额"));
    e.amount = r.money(QStringLiteral("行金额"));
    e.voucherNo = s("凭证编号");
    e.voucherPrinted = dateText(r, QStringLiteral("凭证打印日期"));
    e.voidDate = dateText(r, QStringLiteral("作废日期"));
    e.submitted = dateText(r, QStringLiteral("报批日期"));
    e.decided = dateText(r, QStringLiteral("审批日期"));
    e.approved = r.flag(QStringLiteral("审批通过")) ? 1 : 0;
    e.paymentSheetNo = s("报销支付单编号");
    e.paidDate = dateText(r, QStringLiteral("财务支付确认日期"));
    e.refused = r.toInt(QStringLiteral("出纳退回"));
    e.refuseReason = s("出纳退回原因");
    e.payee = s("对方单位名称");
    e.payeeBank = s("对方银行");
    e.payeeAccount = s("对方帐号");
    e.cardBank = s("发卡银行");
    e.cardNo = s("银行卡号");
    e.writer = s("CzyDH");
    e.claimant = s("报销人");
    e.claimKind = s("报销单类型");
    if (state == ClaimState::InApproval) {
        const QString holder = r.isNull(QStringLiteral("姓名")) ? QStringLiteral("无人") : s("姓名");
        e.approver = s("职能部门名称") + QLatin1Char(' ') + s("岗位名称") + QStringLiteral(" [") + holder + QLatin1Char(']');
    } else if (state == ClaimState::Refused) {
        e.refuseDate = dateText(r, QStringLiteral("出纳退回日期"));
    } else if (state == ClaimState::Rejected) {
        e.refilledAs = s("重填报销单编号");
    }
    return e;
}

} // namespace

QString ClaimListEntry::amountText(ClaimState state) const
{
    if (!hasAmount)
        return state == ClaimState::New ? QStringLiteral("0.00") : QString();
    return amount.format(2);
}

QList<ClaimListEntry> ReadStateList(const db::Db &db, ClaimState state, const QStringList &scope)
{
    if (scope.isEmpty())
        return {};
    // s: the state's claims of the scope; i: their line totals and summaries
    // (an inner join, so a claim without lines is in no state).
    QString sql = QStringLiteral("WITH s AS (SELECT ") + kColumns
                  + QStringLiteral(" FROM 报销单表 c WHERE c.部门代号 IN (%1)").arg(detail::placeholders(scope.size()))
                  + stateCondition(state)
                  + QStringLiteral("), i AS (SELECT d.报销单ID, SUM(d.金额 + d.税额) AS 行金额, MIN(d.摘要) AS 行摘要"
                                   " FROM 报销单明细 d INNER JOIN s ON s.报销单ID = d.报销单ID GROUP BY d.报销单ID)");
    QString select = QStringLiteral(" SELECT s.*, i.行金额, i.行摘要");
    QString joins = QStringLiteral(" FROM s INNER JOIN i ON i.报销单ID = s.报销单ID");
    if (state == ClaimState::InApproval) {
        // The approver of the claim's first pending step: its department,
        // its post and the post's holder.
        sql += QStringLiteral(", p AS (SELECT x.报销单ID, MIN(x.ID) AS 步骤ID FROM 报销单审批 x"
                              " INNER JOIN s ON s.报销单ID = x.报销单ID WHERE x.审批日期 IS NULL GROUP BY x.报销单ID)");
        select += QStringLiteral(", b.职能部门名称, b.岗位名称, b.姓名");
        joins += QStringLiteral(
            " LEFT JOIN (SELECT p.报销单ID, g.岗位名称, f.职能部门名称, e.姓名 FROM p"
            " INNER JOIN 报销单审批 a ON a.ID = p.步骤ID"
            " INNER JOIN 岗位信息new g ON g.岗位代号 = a.岗位代号"
            " INNER JOIN 职能部门new f ON f.职能部门编号 = a.部门代号"
            " LEFT JOIN 员工档案 e ON e.工号 = g.工号) b ON b.报销单ID = s.报销单ID");
    }
    sql += select + joins + stateOrder(state);
    QList<ClaimListEntry> out;
    db.forEach(sql, detail::params(scope), [&](const db::Row &r) { out.append(entryOf(r, state)); });
    return out;
}

StateLists LoadStateLists(const db::Db &db, const QStringList &scope)
{
    StateLists lists;
    for (ClaimState s : AllClaimStates())
        lists[s] = ReadStateList(db, s, scope);
    return lists;
}

QString CountLabel(int count) { return QString::number(count) + QStringLiteral(" 张"); }

// ---- Pages ------------------------------------------------------------------------

QString ListLayout(ClaimState state)
{
    const QString a = QStringLiteral("^序  |<编号                                          |<报销日期            |<摘  要 |<报销类型    |<费用类别                                       |");
    const QString b = QStringLiteral("^序  |<编号                             |<报销日期        |<摘  要 |<报销类型    |<费用类别                                     |");
    const QString c = QStringLiteral("^序  |<编号                                          |<报销日期       |<摘  要 |<报销类型    |<费用类别                                       |");
    const QString n = QStringLiteral("<付款方式                  |>金额                   |^操作  |^操作  |^操作 |");
    const QString p = QStringLiteral("<付款方式           |>金额                   |<当前审批人                                            |^操作 |");
    const QString e = QStringLiteral("<付款方式                  |>金额                   |<审批结束日期|^操作 |");
    const QString r = QStringLiteral("<付款方式                  |>金额                   |<出纳退票日期|^操作 |");
    const QString d = QStringLiteral("<付款方式                  |>金额                   |<支付日期    |^操作 |");
    switch (state) {
    case ClaimState::New: return a + n;
    case ClaimState::InApproval: return b + p;
    case ClaimState::Paying: return c + e;
    case ClaimState::Rejected: return a + e;
    case ClaimState::Refused: return a + r;
    case ClaimState::Paid: return a + d;
    }
    return QString();
}

int PageCount(int count, int pageSize)
{
    pageSize = std::max(pageSize, 1);
    return count <= 0 ? 0 : (count + pageSize - 1) / pageSize;
}

int PageOfIndex(int index, int pageSize) { return index / std::max(pageSize, 1) + 1; }

int IndexOfClaim(const QList<ClaimListEntry> &list, qint64 claimId)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].claimId == claimId)
            return i;
    return -1;
}

QString FirstPageLabel(int pages)
{
    return pages <= 0 ? QStringLiteral("第 0 张 共 0 张")
                      : QStringLiteral("第 1 张 共 %1 张").arg(pages);
}

QString PageLabel(int page, int pages) { return QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(pages); }

QString ListTypeText(const ClaimListEntry &e)
{
    return e.claimKind.contains(QStringLiteral("分摊")) ? e.claimType + QStringLiteral("(分摊)") : e.claimType;
}

namespace {

QString stateColumn(const ClaimListEntry &e, ClaimState state)
{
    switch (state) {
    case ClaimState::InApproval: return e.approver;
    case ClaimState::Paying:
    case ClaimState::Rejected: return e.decided;
    case ClaimState::Refused: return e.refuseDate;
    case ClaimState::Paid: return e.paidDate;
    case ClaimState::New: break;
    }
    return QString();
}

} // namespace

QList<ClaimListRow> PageRows(const QList<ClaimListEntry> &list, ClaimState state, int page, int pageSize,
                             const QString &employeeNo)
{
    QList<ClaimListRow> rows;
    pageSize = std::max(pageSize, 1);
    const int first = pageSize * (page - 1);
    for (int i = first; i >= 0 && i < list.size() && i < first + pageSize; ++i) {
        const ClaimListEntry &e = list[i];
        ClaimListRow row;
        row.position = i + 1;
        row.cells = {e.claimNo, e.claimDate, e.summary, ListTypeText(e), e.category, e.paymentMethod,
                     e.amountText(state)};
        row.claimId = e.claimId;
        row.own = e.writer == employeeNo;
        if (state == ClaimState::New) {
            row.actions = row.own ? QStringList{QStringLiteral("填报"), QStringLiteral("提交"), QStringLiteral("作废")}
                                  : QStringList{QStringLiteral("查看"), QString(), QString()};
        } else {
            row.stateColumn = stateColumn(e, state);
            row.actions = {QStringLiteral("查看")};
        }
        rows.append(row);
    }
    return rows;
}

RowAction ActionOfCell(ClaimState state, const ClaimListRow &row, int column)
{
    if (row.claimId == 0)
        return RowAction::None;
    if (state != ClaimState::New)
        return column == 9 ? RowAction::Open : RowAction::None;
    switch (column) {
    case 8: return RowAction::Open;
    case 9: return row.own ? RowAction::Submit : RowAction::None;
    case 10: return row.own ? RowAction::Void : RowAction::None;
    default: return RowAction::None;
    }
}

} // namespace expenses

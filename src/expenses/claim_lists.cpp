#include "claim_lists.h"

#include "claim_internal.h"
#include "common/lookups.h"

#include <QHash>
#include <algorithm>

namespace expenses {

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

// Every claim that is in some state: all but the voided unsubmitted ones.
const QString kAnyState = QStringLiteral(" AND (c.报批日期 IS NOT NULL OR c.作废日期 IS NULL)");

// The list query's columns, in this order.
enum Column {
    cId, cNo, cDate, cType, cCategory, cPayment, cSubmitted, cDecided, cApproved, cPaid, cRefused,
    cRefuseDate, cWriter, cRefilled, cKind, cAmount, cSummary
};

// The claims of the scope that meet `condition` and have lines (an inner
// join), with their line total and smallest summary. Grouped by department
// and claim, so that SQLite streams the groups from the department index
// and reads only the scope's lines.
const QString kListQuery = QStringLiteral(
    "SELECT c.报销单ID, c.报销单编号, c.报销日期, c.报销类型, c.报销费用类别, c.付款方式, c.报批日期,"
    " c.审批日期, c.审批通过, c.财务支付确认日期, c.出纳退回, c.出纳退回日期, c.CzyDH, c.重填报销单编号, c.报销单类型,"
    " SUM(d.金额 + d.税额) AS 行金额, MIN(d.摘要) AS 行摘要"
    " FROM 报销单表 c INNER JOIN 报销单明细 d ON d.报销单ID = c.报销单ID"
    " WHERE c.部门代号 IN (%1)%2 GROUP BY c.部门代号, c.报销单ID");

// A stored date and time as one number, YYYYMMDDhhmmss (0 for NULL): the
// lists compare and show tens of thousands of them, so they are read from
// the text without the general date parser and without time zones.
using Stamp = qint64;

// A listed claim with what its state and order are decided by.
struct Listed {
    ClaimListEntry entry;
    ClaimStatus status;
    Stamp submitted = 0, decided = 0, paid = 0, refusedOn = 0;
};

} // namespace
} // namespace expenses

// Tens of thousands are read into one list: it grows by moving memory.
Q_DECLARE_TYPEINFO(expenses::Listed, Q_RELOCATABLE_TYPE);

namespace expenses {
namespace {

QString text(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

Stamp stampOf(const QDate &d, const QTime &t)
{
    return ((qint64(d.year()) * 100 + d.month()) * 100 + d.day()) * 1000000
           + (t.hour() * 100 + t.minute()) * 100 + t.second();
}

// QDateTime from PostgreSQL; "YYYY-MM-DD[ HH:MM:SS[.zzz]]" text from SQLite.
Stamp stampOf(const QVariant &v)
{
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return stampOf(dt.date(), dt.time());
    }
    if (v.typeId() == QMetaType::QDate)
        return stampOf(v.toDate(), QTime(0, 0));
    const QString s = v.toString();
    auto digits = [&](int from, int n, qint64 &out) {
        for (int i = from; i < from + n; ++i) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            out = out * 10 + (c - u'0');
        }
        return true;
    };
    qint64 v2 = 0;
    if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-' && digits(0, 4, v2) && digits(5, 2, v2) && digits(8, 2, v2)) {
        qint64 time = 0;
        if (s.size() >= 19 && s[13] == u':' && s[16] == u':' && digits(11, 2, time) && digits(14, 2, time)
            && digits(17, 2, time))
            return v2 * 1000000 + time;
        if (s.size() == 10)
            return v2 * 1000000;
    }
    const QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    return dt.isValid() ? stampOf(dt.date(), dt.time()) : 0;
}

// The stamp of a date column of a positional read (its text, as either
// engine sends it, never a zone-converted date-time).
Stamp stampAt(const db::Cursor &r, int column) { return r.isNull(column) ? 0 : stampOf(QVariant(r.str(column))); }

// "yyyy-MM-dd", with " HH:mm:ss" when the time of day is not midnight.
QString stampText(Stamp st)
{
    if (st == 0)
        return QString();
    char buf[20];
    auto put = [&](int at, qint64 v, int width) {
        for (int i = width - 1; i >= 0; --i, v /= 10)
            buf[at + i] = char('0' + v % 10);
    };
    const qint64 day = st / 1000000, time = st % 1000000;
    put(0, day / 10000, 4);
    buf[4] = '-';
    put(5, day / 100 % 100, 2);
    buf[7] = '-';
    put(8, day % 100, 2);
    if (time == 0)
        return QString::fromLatin1(buf, 10);
    buf[10] = ' ';
    put(11, time / 10000, 2);
    buf[13] = ':';
    put(14, time / 100 % 100, 2);
    buf[16] = ':';
    put(17, time % 100, 2);
    return QString::fromLatin1(buf, 19);
}

Listed listedOf(const db::Cursor &r)
{
    Listed l;
    ClaimListEntry &e = l.entry;
    auto t = [&](Column c) { return text(r.value(c)); };
    e.claimId = r.value(cId).toLongLong();
    e.claimNo = t(cNo);
    e.claimDate = stampText(stampAt(r, cDate));
    e.claimType = t(cType);
    e.category = t(cCategory);
    e.paymentMethod = t(cPayment);
    l.submitted = stampAt(r, cSubmitted);
    e.submitted = stampText(l.submitted);
    l.decided = stampAt(r, cDecided);
    e.decided = stampText(l.decided);
    const QVariant approved = r.value(cApproved);
    e.approved = !approved.isNull() && approved.toInt() != 0 ? 1 : 0;
    l.paid = stampAt(r, cPaid);
    e.paidDate = stampText(l.paid);
    const QVariant refused = r.value(cRefused);
    e.refused = refused.toInt();
    l.refusedOn = stampAt(r, cRefuseDate);
    e.writer = t(cWriter);
    e.refilledAs = t(cRefilled);
    e.claimKind = t(cKind);
    const QVariant amount = r.value(cAmount);
    e.hasAmount = !amount.isNull();
    e.amount = Money::fromVariant(amount);
    e.summary = t(cSummary);

    l.status.submitted = l.submitted != 0;
    l.status.decided = l.decided != 0;
    l.status.approved = approved.isNull() ? -1 : e.approved;
    // A voided claim is read only once submitted, where voiding plays no
    // part: the conditions leave out the voided unsubmitted ones.
    l.status.voided = false;
    l.status.paid = l.paid != 0;
    l.status.refused = refused.isNull() ? -1 : e.refused;
    return l;
}

ListStatement claimsStatement(const QStringList &scope, const QString &condition)
{
    return {kListQuery.arg(common::Placeholders(int(scope.size())), condition), detail::params(scope)};
}

QList<Listed> readClaims(const db::Db &db, const QStringList &scope, const QString &condition)
{
    QList<Listed> out;
    const ListStatement st = claimsStatement(scope, condition);
    detail::forEachRow(db, st.sql, st.values, [&](const db::Cursor &q) { out.append(listedOf(q)); });
    return out;
}

// The pending steps of the scope's claims in approval with their post,
// department and holder, by claim and insertion.
ListStatement approversStatement(const QStringList &scope)
{
    return {QStringLiteral("SELECT a.报销单ID, f.职能部门名称, g.岗位名称, e.姓名 FROM 报销单表 c CROSS JOIN 报销单审批 a"
                           " INNER JOIN 岗位信息new g ON g.岗位代号 = a.岗位代号"
                           " INNER JOIN 职能部门new f ON f.职能部门编号 = a.部门代号"
                           " LEFT JOIN 员工档案 e ON e.工号 = g.工号"
                           " WHERE a.报销单ID = c.报销单ID AND c.部门代号 IN (%1) AND c.报批日期 IS NOT NULL"
                           " AND c.审批日期 IS NULL AND a.审批日期 IS NULL ORDER BY a.报销单ID, a.ID")
                .arg(common::Placeholders(int(scope.size()))),
            detail::params(scope)};
}

// The approver of each claim in approval: the department, the post and the
// post's holder of its first pending step.
QHash<qint64, QString> approvers(const db::Db &db, const QStringList &scope)
{
    QHash<qint64, QString> out;
    const ListStatement st = approversStatement(scope);
    detail::forEachRow(db, st.sql, st.values, [&](const db::Cursor &q) {
        const qint64 id = q.value(0).toLongLong();
        if (out.contains(id))
            return;
        const QString holder = q.value(3).isNull() ? QStringLiteral("无人") : q.value(3).toString();
        out.insert(id, text(q.value(1)) + QLatin1Char(' ') + text(q.value(2)) + QStringLiteral(" [") + holder
                           + QLatin1Char(']'));
    });
    return out;
}

// Later dates first, missing dates last.
int laterFirst(Stamp a, Stamp b) { return a == b ? 0 : (a > b ? -1 : 1); }

int earlierFirst(Stamp a, Stamp b) { return a == b ? 0 : (a < b ? -1 : 1); }

// The state's order; ties by 报销单ID.
bool before(ClaimState s, const Listed &a, const Listed &b)
{
    int c = 0;
    switch (s) {
    case ClaimState::New:
        c = int(a.entry.claimNo.size()) - int(b.entry.claimNo.size());
        if (c == 0)
            c = QString::compare(a.entry.claimNo, b.entry.claimNo);
        break;
    case ClaimState::InApproval: c = earlierFirst(a.submitted, b.submitted); break;
    case ClaimState::Paying:
        c = laterFirst(a.decided, b.decided);
        if (c == 0)
            c = earlierFirst(a.submitted, b.submitted);
        break;
    case ClaimState::Rejected: c = laterFirst(a.decided, b.decided); break;
    case ClaimState::Refused: c = laterFirst(a.refusedOn, b.refusedOn); break;
    case ClaimState::Paid: c = laterFirst(a.paid, b.paid); break;
    }
    return c != 0 ? c < 0 : a.entry.claimId < b.entry.claimId;
}

// The states a claim is in, one bit each (bit n for the state numbered n).
unsigned stateBits(const ClaimStatus &status)
{
    unsigned bits = 0;
    for (int n = 0; n < ClaimStateCount; ++n)
        if (status.isIn(ClaimState(n)))
            bits |= 1u << n;
    return bits;
}

// Whether a claim is also in a state listed after s (a claim returned by
// the cashier and paid after all is in both lists).
bool inLaterState(ClaimState s, unsigned bits) { return (bits >> (int(s) + 1)) != 0; }

// The read claims `in` state s, put in its order, with the fields of that
// state's list. The states are listed in their order; an entry no later
// state lists is moved out of its claim.
QList<ClaimListEntry> stateList(ClaimState s, QList<Listed *> in, const QHash<qint64, QString> &approver)
{
    std::sort(in.begin(), in.end(), [s](const Listed *a, const Listed *b) { return before(s, *a, *b); });
    QList<ClaimListEntry> out;
    out.reserve(in.size());
    for (Listed *l : in) {
        ClaimListEntry e = inLaterState(s, stateBits(l->status)) ? l->entry : std::move(l->entry);
        if (s == ClaimState::InApproval)
            e.approver = approver.value(e.claimId, QStringLiteral("  [无人]"));
        if (s == ClaimState::Refused)
            e.refuseDate = stampText(l->refusedOn);
        if (s != ClaimState::Rejected)
            e.refilledAs.clear();
        out.append(std::move(e));
    }
    return out;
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
    QList<Listed> listed = readClaims(db, scope, stateCondition(state));
    QList<Listed *> in;
    in.reserve(listed.size());
    for (Listed &l : listed)
        if (l.status.isIn(state))
            in << &l;
    return stateList(state, std::move(in),
                     state == ClaimState::InApproval ? approvers(db, scope) : QHash<qint64, QString>());
}

StateLists LoadStateLists(const db::Db &db, const QStringList &scope)
{
    StateLists lists;
    if (scope.isEmpty())
        return lists;
    QList<Listed> listed = readClaims(db, scope, kAnyState);
    const QHash<qint64, QString> approver = approvers(db, scope);
    // One pass puts the claims into their states: the entries are large, and
    // going over all of them once per state cost about as much as sorting.
    std::array<QList<Listed *>, ClaimStateCount> in;
    for (Listed &l : listed) {
        const unsigned bits = stateBits(l.status);
        for (int n = 0; n < ClaimStateCount; ++n)
            if (bits & (1u << n))
                in[size_t(n)] << &l;
    }
    for (ClaimState s : AllClaimStates())
        lists[s] = stateList(s, std::move(in[size_t(int(s))]), approver);
    return lists;
}

QList<ListStatement> StateListsStatements(const QStringList &scope)
{
    if (scope.isEmpty())
        return {};
    return {claimsStatement(scope, kAnyState), approversStatement(scope)};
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

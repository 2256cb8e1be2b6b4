/*
 * Carries approved claims through the cashier's steps: listing, voucher numbering, return or
 * payment. One SQL condition, Payable, decides which claims may still be paid; it filters the
 * lists and is tested again inside the updates that return or pay a claim, so a stale list cannot
 * pay a claim twice. Voucher and slip numbers are drawn from a series, checked against existing
 * numbers and stored within a transaction that is rerun on a unique collision. The bodies of those
 * transactions therefore reset their results at the start.
 */
#include "payment.h"

#include "common/lookups.h"
#include "common/numbering.h"
#include "expenses/claim_internal.h"


namespace expenses::approval {

namespace {

// Written for the table alias c. The updates have no alias and strip each "c." by text
// replacement, so a condition added here must not contain those two characters anywhere else. A
// NULL return mark counts as not returned.
const QString Payable = QStringLiteral(
    "c.审批日期 IS NOT NULL AND c.审批通过 = 1 AND c.财务支付确认日期 IS NULL AND COALESCE(c.出纳退回, 0) = 0"
    " AND c.作废日期 IS NULL");

// Shared by the whole process and kept until replaced; setting an empty function turns it off.
std::function<void()> g_slipHook;

} // namespace

void SetSlipReadHook(std::function<void()> hook) { g_slipHook = std::move(hook); }

// These words are stored as the slip's payment method, begin its number and name its number
// series, so changing one would start a separate series and miss the slips already stored.
QString PanelWord(PayPanel panel)
{
    switch (panel) {
    case PayPanel::Cash: return QStringLiteral("现金");
    case PayPanel::Cheque: return QStringLiteral("支票");
    case PayPanel::Transfer: return QStringLiteral("网上银行");
    }
    return {};
}

QString VoucherModeWord(PayPanel panel)
{
    return panel == PayPanel::Cheque ? QStringLiteral("支票支付") : PanelWord(panel);
}

QStringList PanelPaymentMethods(PayPanel panel)
{
    switch (panel) {
    case PayPanel::Cash: return {QStringLiteral("现金")};
    case PayPanel::Cheque: return {QStringLiteral("支票")};
    case PayPanel::Transfer: return {QStringLiteral("银行-网上银行"), QStringLiteral("内部结算")};
    }
    return {};
}

// Placeholders are numbered by position only, so each value is appended together with its
// condition: methods, then cutoff, then department.
ListStatement PayableClaimsStatement(PayPanel panel, const PayFilter &filter)
{
    const QStringList methods = PanelPaymentMethods(panel);
    db::Params params = detail::params(methods);
    // COALESCE keeps claims without a kind: comparing NULL with <> is not true in SQL and would
    // drop them.
    QString where = QStringLiteral(" WHERE c.付款方式 IN (%1) AND ").arg(common::Placeholders(methods.size())) + Payable
                    + QStringLiteral(" AND COALESCE(c.报销单类型, '') <> '分摊自动生成'");
    if (panel != PayPanel::Cheque) {
        where += QStringLiteral(" AND c.报销日期 < ?");
        // The cutoff day counts in full, as the bound is the start of the next day. Without a
        // cutoff, 9999-12-30 plus one day gives 9999-12-31, still a four-digit year.
        params << (filter.cutoff.isValid() ? filter.cutoff : QDate(9999, 12, 30)).addDays(1).startOfDay();
    }
    if (!filter.allDepts) {
        where += QStringLiteral(" AND c.部门代号 = ?");
        params << filter.deptCode;
    }
    // Cash lists claims without lines too; the other panels only claims
    // with lines. Amount and summary are read per listed claim through the
    // lines' claim index.
    if (panel != PayPanel::Cash)
        where += QStringLiteral(" AND EXISTS (SELECT 1 FROM 报销单明细 e WHERE e.报销单ID = c.报销单ID)");
    // The tax is defaulted before the addition, since 金额 + NULL is NULL and SUM would skip the
    // whole line: lines of 100 without tax and 50 with tax 3 give 153, not 53. The summary is that
    // of the line with the lowest ID. LoadPayableClaims reads the sixteen columns by position.
    return {QStringLiteral("SELECT c.报销单ID, c.报销单编号, c.报销单类型, c.凭证编号,"
                           " (SELECT f.摘要 FROM 报销单明细 f WHERE f.报销单ID = c.报销单ID ORDER BY f.ID LIMIT 1),"
                           " c.报销日期, c.审批日期,"
                           " (SELECT SUM(t.金额 + COALESCE(t.税额, 0)) FROM 报销单明细 t WHERE t.报销单ID = c.报销单ID),"
                           " d.职能部门名称, c.报销人, c.发卡银行, c.银行卡种类, c.银行卡号, c.对方单位名称, c.对方银行, c.对方帐号"
                           " FROM 报销单表 c INNER JOIN 职能部门new d ON d.职能部门编号 = c.部门代号")
                + where + QStringLiteral(" ORDER BY c.报销日期, c.报销单ID"),
            params};
}

QList<PayableClaim> LoadPayableClaims(const db::Db &db, PayPanel panel, const PayFilter &filter)
{
    QList<PayableClaim> out;
    const ListStatement st = PayableClaimsStatement(panel, filter);
    detail::forEachRow(db, st.sql, st.values, [&](const db::Cursor &q) {
        PayableClaim p;
        p.claimId = q.value(0).toLongLong();
        p.claimNo = q.value(1).toString();
        p.kind = q.value(2).toString();
        p.voucherNo = q.value(3).toString();
        p.summary = q.value(4).toString();
        p.claimDate = q.date(5);
        p.approvedAt = q.dateTime(6);
        p.amount = Money::fromVariant(q.value(7));
        p.deptName = q.value(8).toString();
        p.claimant = q.value(9).toString();
        p.cardBank = q.value(10).toString();
        p.cardKind = q.value(11).toString();
        p.cardNo = q.value(12).toString();
        p.payee = q.value(13).toString();
        p.payeeBank = q.value(14).toString();
        p.payeeAccount = q.value(15).toString();
        out.append(std::move(p));
    });
    return out;
}

// The month comes from the date, the serial from a series that does not restart with it: 5 March
// 2024 with serial 42 gives o202403000042.
QString FormatVoucherNumber(const QDate &date, qint64 serial)
{
    return QStringLiteral("o") + date.toString(QStringLiteral("yyyyMM"))
           + QStringLiteral("%1").arg(serial, 6, 10, QLatin1Char('0'));
}

QMap<qint64, QString> AssignVoucherNumbers(const db::Db &db, const QList<qint64> &claimIds, const QDate &today)
{
    QMap<qint64, QString> out;
    db.transactionWithUniqueRetry([&] {
        // The body may run again after a collision, so numbers from the abandoned run must not
        // remain in the map.
        out.clear();
        // -1 means no serial drawn yet; the series is asked only when a claim really needs a
        // number, and then once per run.
        qint64 serial = -1;
        for (qint64 id : claimIds) {
            const auto row = db.queryOne(QStringLiteral("SELECT 凭证编号 FROM 报销单表 WHERE 报销单ID = ?"), {id});
            // A claim that does not exist is passed over and has no entry in the returned map.
            if (!row)
                continue;
            if (!row->str(QStringLiteral("凭证编号")).isEmpty()) {
                out.insert(id, row->str(QStringLiteral("凭证编号")));
                continue;
            }
            if (serial < 0)
                serial = common::NextInSeries(db, QStringLiteral("报销单表.凭证流水号"),
                                              QStringLiteral("SELECT MAX(凭证流水号) FROM 报销单表"));
            QString number = FormatVoucherNumber(today, serial);
            // Steps over numbers that are already in use, so the stored serial always matches the
            // number written beside it.
            while (db.queryOne(QStringLiteral("SELECT 报销单ID FROM 报销单表 WHERE 凭证编号 = ?"), {number}))
                number = FormatVoucherNumber(today, ++serial);
            // Another cashier may have numbered the claim meanwhile: it keeps
            // that number.
            if (db.exec(QStringLiteral("UPDATE 报销单表 SET 凭证编号 = ?, 凭证流水号 = ? WHERE 报销单ID = ? AND 凭证编号 IS NULL"),
                        {number, serial, id})
                == 0) {
                // No row was updated, so the number now in the table is returned. The serial was
                // not used and stays for the next claim.
                out.insert(id, db.scalar(QStringLiteral("SELECT 凭证编号 FROM 报销单表 WHERE 报销单ID = ?"), {id}).toString());
                continue;
            }
            out.insert(id, number);
            ++serial;
        }
    });
    return out;
}

Notice VoucherNumberQuestion()
{
    return Notice{QStringLiteral("打印凭证之前必须先获得凭证编号\r\n是否要生成凭证编号？\r\n\r\n*如果选择否，则退出打印*"),
                  ui::vbYesNo | ui::vbExclamation, QString()};
}

Notice ReturnClaim(const db::Db &db, qint64 claimId, const QString &reason, const Approver &cashier,
                   const QDate &today)
{
    if (reason.trimmed().isEmpty())
        return Notice::plain(QStringLiteral("请输入退回原因"));
    // Check and write are one statement, so a claim paid in the meantime is not returned as well.
    // Setting the return mark also takes the claim out of Payable, which is why a second return
    // changes no row and is refused.
    const int n = db.exec(QStringLiteral("UPDATE 报销单表 SET 出纳退回 = 1, 出纳退回原因 = ?, 出纳 = ?, 出纳退回日期 = ?"
                                         " WHERE 报销单ID = ? AND ")
                              + QString(Payable).replace(QStringLiteral("c."), QString()),
                          {reason, cashier.employeeName, today, claimId});
    if (n == 0)
        return Notice::info(QStringLiteral("该报销单已支付、已退回或不再是审批通过的报销单，不能退回！"));
    return {};
}

QString FormatSlipNumber(PayPanel panel, int year, qint64 serial)
{
    // The widths are minimums: serial 100000 on a cash slip is written with all six digits.
    const int width = panel == PayPanel::Cheque ? 8 : 5;
    return PanelWord(panel) + QStringLiteral("-%1-%2").arg(year, 4, 10, QLatin1Char('0')).arg(serial, width, 10, QLatin1Char('0'));
}

// Works in a fixed order within one transaction: read and total all claims, draw the slip number,
// insert the slip, then for each claim insert its line and mark it paid. A Refused thrown anywhere
// inside leaves the transaction and becomes the result's refusal; other exceptions pass on to the
// caller.
SlipResult ConfirmPaymentSlip(const db::Db &db, PayPanel panel, const QList<qint64> &claimIds, const QDate &payDate,
                              const Approver &cashier, const QDate &today)
{
    SlipResult result;
    if (claimIds.isEmpty()) {
        result.refusal = Notice::info(QStringLiteral("请先选择要支付的报销单！"));
        return result;
    }
    const QString word = PanelWord(panel);
    const int year = payDate.year();
    try {
        db.transactionWithUniqueRetry([&] {
            // Total and paid list are built up inside the body, so a rerun has to begin from
            // nothing or amounts would be counted twice.
            result.total = Money();
            result.paid.clear();
            struct Line {
                qint64 id;
                db::Row row;
            };
            QList<Line> lines;
            // All claims are read before the first write because the slip row needs the total, and
            // one claim that is no longer payable refuses the entire slip.
            for (qint64 id : claimIds) {
                const auto row = db.queryOne(
                    QStringLiteral("SELECT c.报销单编号, c.报销单类型, c.凭证编号, c.报销人, c.发卡银行, c.银行卡号,"
                                   " c.对方单位名称, c.对方银行, c.对方帐号,"
                                   " (SELECT SUM(m.金额 + COALESCE(m.税额, 0)) FROM 报销单明细 m WHERE m.报销单ID = c.报销单ID) AS 合计,"
                                   " (SELECT f.摘要 FROM 报销单明细 f WHERE f.报销单ID = c.报销单ID ORDER BY f.ID LIMIT 1) AS 摘要"
                                   " FROM 报销单表 c WHERE c.报销单ID = ? AND ")
                        + Payable,
                    {id});
                if (!row)
                    throw detail::Refused{Notice::info(
                        QStringLiteral("有报销单已支付、已被退回或已不是审批通过的报销单，请刷新列表后重新选择！"))};
                lines.append({id, *row});
                result.total += row->money(QStringLiteral("合计"));
            }
            if (g_slipHook)
                g_slipHook();
            // The highest serial is sought among slips of the same method within the calendar year
            // of the payment date, the upper bound being 1 January of the next year, exclusive.
            // The year comes from payDate, not from today.
            const qint64 first = common::NextInSeries(
                db, QStringLiteral("报销支付确认单.") + word,
                QStringLiteral("SELECT MAX(流水号) FROM 报销支付确认单 WHERE 支付方式 = ? AND 支付日期 >= ? AND 支付日期 < ?"),
                {word, QDate(year, 1, 1).startOfDay(), QDate(year + 1, 1, 1).startOfDay()});
            qint64 serial = first;
            QString number = FormatSlipNumber(panel, year, serial);
            while (db.queryOne(QStringLiteral("SELECT ID FROM 报销支付确认单 WHERE 报销支付单编号 = ?"), {number}))
                number = FormatSlipNumber(panel, year, ++serial);
            db.exec(QStringLiteral("INSERT INTO 报销支付确认单 (报销支付单编号, 流水号, 支付日期, 确认人, 支付方式, 金额)"
                                   " VALUES (?, ?, ?, ?, ?, ?)"),
                    {number, serial, payDate.startOfDay(), cashier.employeeName, word, QVariant::fromValue(result.total)});
            for (const Line &l : lines) {
                const db::Row &r = l.row;
                auto col = [&](const QString &c) { return detail::textOrNull(r.str(c)); };
                // Fields the panel does not fill stay null. The bank files rely on this when they
                // look for a line's claim by payee, as a NULL field sets no condition there.
                QVariant name, bank, card, unit, use;
                switch (panel) {
                case PayPanel::Cash:
                    name = col(QStringLiteral("报销人"));
                    bank = col(QStringLiteral("发卡银行"));
                    card = col(QStringLiteral("银行卡号"));
                    break;
                case PayPanel::Cheque:
                    unit = col(QStringLiteral("对方单位名称"));
                    // Only cheque lines carry a purpose, which the cheque list prints.
                    use = col(QStringLiteral("摘要"));
                    break;
                case PayPanel::Transfer:
                    bank = col(QStringLiteral("对方银行"));
                    card = col(QStringLiteral("对方帐号"));
                    unit = col(QStringLiteral("对方单位名称"));
                    break;
                }
                db.exec(QStringLiteral("INSERT INTO 报销支付确认清单 (报销支付单编号, 凭证编号, 姓名, 银行, 卡号, 单位, 用途, 金额)"
                                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        {number, col(QStringLiteral("凭证编号")), name, bank, card, unit, use,
                         QVariant::fromValue(r.money(QStringLiteral("合计")))});
                // The payment record is found by the claim number, not the voucher number,
                // although the column compared is called 凭证编号.
                if (r.str(QStringLiteral("报销单类型")) == QStringLiteral("合同付款"))
                    db.exec(QStringLiteral("UPDATE 合同付款记录 SET 支付确认单编号 = ? WHERE 凭证编号 = ?"),
                            {number, r.str(QStringLiteral("报销单编号"))});
                // Paid or returned from another workstation since it was read:
                // the whole slip is refused.
                if (db.exec(QStringLiteral("UPDATE 报销单表 SET 报销支付单编号 = ?, 财务支付确认日期 = ? WHERE 报销单ID = ? AND ")
                                + QString(Payable).replace(QStringLiteral("c."), QString()),
                            {number, today, l.id})
                    == 0)
                    throw detail::Refused{Notice::info(
                        QStringLiteral("有报销单已支付、已被退回或已不是审批通过的报销单，请刷新列表后重新选择！"))};
                result.paid.append(l.id);
            }
            result.slipNo = number;
        });
        // Set only once the transaction call has returned, so done is never true for a slip that
        // was not completed.
        result.done = true;
    } catch (const detail::Refused &r) {
        // Drops the total and paid IDs gathered before the refusal, so the caller receives nothing
        // but the notice.
        result = SlipResult{};
        result.refusal = r.notice;
    }
    return result;
}

} // namespace expenses::approval

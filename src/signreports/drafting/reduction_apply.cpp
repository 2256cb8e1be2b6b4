/*
 * Carries an approved reduction into the fee tables, inside one RunProcess callback. The report is
 * closed first, then its stored line decides the way: a one-time reduction adds credit lines to
 * unpaid months, a long-term one replaces the fee standard and corrects the ledger from a given
 * month on. Both ways read the ledger lines into a list before writing, so the lines they add are
 * not processed in turn. Months are compared as yyyyMM text, which sorts in time order.
 */
#include "reduction_apply.h"

#include "reduction.h"

#include "common/capitals.h"

namespace signreports {

namespace {

QString a8(const char *s) { return QString::fromUtf8(s); }

// One row of WYZJ as read by readLines. The remark and the nature are kept because added lines
// copy them from the line they correct.
struct LedgerLine {
    qint64 id = 0;
    QString month;
    Money amount;
    QString item;
    QVariant nature; // FWXZ_DH
    QString remark;
    bool paid = false;
};

// Reads by column position, so a query passed in must select the seven columns in the order given
// below. A line counts as paid when its ZJ_SKRQ is not null.
QList<LedgerLine> readLines(const db::Db &db, const QString &sql, const db::Params &params)
{
    QList<LedgerLine> out;
    // The columns: ZJ_ID, ZJ_CNY, ZJ_JE, ZJ_LX, FWXZ_DH, 备注, ZJ_SKRQ.
    db.read(sql, params, [&](const db::Cursor &r) {
        out.append({r.toLong(0), r.str(1), r.money(2), r.str(3), r.value(4), r.str(5), !r.isNull(6)});
    });
    return out;
}

// Adds a line for the same month, fee item and nature as `of`, with its own amount and with
// `remark` appended to the old one. Returns the new ZJ_ID, which ApplyReduction needs for
// numbering. Without `capitals` the ZJ_DX column stays null.
qint64 addLine(const db::Db &db, qint64 household, const LedgerLine &of, const Money &amount, const QVariant &changed,
               const QString &remark, bool capitals)
{
    return db.insert(QStringLiteral("INSERT INTO WYZJ (ZJ_CNY, ZH_ID, ZJ_LX, FWXZ_DH, ZJ_JE, ZJ_BDRQ, zj_bz, 备注, ZJ_DX)"
                                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {of.month, household, of.item, of.nature, QVariant::fromValue(amount), changed, a8("减免"),
                      of.remark + remark,
                      capitals ? QVariant(GetAmountInCapitals2(amount)) : QVariant(QMetaType::fromType<QString>())},
                     QStringLiteral("ZJ_ID"));
}

} // namespace

Shares ShareOut(const Money &amount, int count)
{
    if (count <= 0)
        return {};
    const qint64 units = amount.units();
    const qint64 den = qint64(count) * 100; // units per cent times the count
    qint64 cents = units / den;
    const qint64 rest = units % den;
    // Integer division drops the fraction toward zero and the rest has the sign of the amount, so
    // its absolute value is compared and the extra cent goes away from zero.
    if (2 * (rest < 0 ? -rest : rest) >= den)
        cents += units < 0 ? -1 : 1;
    const Money share = Money::fromCents(cents);
    return {share, amount - share * count};
}

QString PlainNumber(const Money &amount)
{
    QString s = amount.format(4);
    // Zeros are cut only behind a decimal point; otherwise "100" would shrink to "1".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

QString EmptyRangeMessage() { return a8("减免的月份范围内没有未缴费的记录，无法进行一次性减免！签报仍为未处理。"); }

ProcessOutcome ApplyReduction(const db::Db &db, qint64 reportId, const QString &processedBy, const QDate &today)
{
    const QString current = today.toString(QStringLiteral("yyyyMM"));
    return RunProcess(db, [&] {
        // The refusals further down are thrown after this, and they take the closing back as well.
        CloseReport(db, reportId, processedBy, today);
        auto header = db.queryOne(QStringLiteral("SELECT 文号字, 类型详细 FROM 签报情况表 WHERE ID = ?"), {reportId});
        auto line = db.queryOne(QStringLiteral("SELECT ZH_ID, 项目代号, 减免开始日期, 减免结束日期, 减免金额, 应收金额, 减免日期"
                                               " FROM 签报减免信息 WHERE 文号 = ? ORDER BY ID"),
                                {header->str(QStringLiteral("文号字"))});
        if (!line)
            throw Refusal(a8("该签报没有减免信息，无法进行数据处理！"));
        const qint64 household = line->toLong(QStringLiteral("ZH_ID"));
        const QString item = line->str(QStringLiteral("项目代号"));
        const QString lineSql = QStringLiteral("SELECT ZJ_ID, ZJ_CNY, ZJ_JE, ZJ_LX, FWXZ_DH, 备注, ZJ_SKRQ FROM WYZJ"
                                               " WHERE ZH_ID = ? AND ZJ_LX = ? AND ZJ_CNY >= ?");
        const QVariant noDate(QMetaType::fromType<QDate>());
        if (header->str(QStringLiteral("类型详细")) == a8(OneTimeDetail)) {
            const QString first = line->date(QStringLiteral("减免开始日期")).toString(QStringLiteral("yyyyMM"));
            const QString last = line->date(QStringLiteral("减免结束日期")).toString(QStringLiteral("yyyyMM"));
            const QList<LedgerLine> lines = readLines(
                db, lineSql + QStringLiteral(" AND ZJ_CNY <= ? AND ZJ_SKRQ IS NULL ORDER BY ZJ_CNY, ZJ_ID"),
                {household, item, first, last});
            if (lines.isEmpty())
                throw Refusal(EmptyRangeMessage());
            const Shares s = ShareOut(line->money(QStringLiteral("减免金额")), int(lines.size()));
            for (int i = 0; i < lines.size(); ++i) {
                // Credits are negative amounts. With 100.00 over three months the first line gets
                // -33.34 and the others -33.33, together exactly -100.00.
                const Money credit = -(i == 0 ? s.share + s.remainder : s.share);
                addLine(db, household, lines[i], credit, lines[i].month < current ? QVariant(today) : noDate,
                        a8("一次性减免"), true);
            }
            return;
        }
        // Long-term: the new standard, then the ledger from the reduction month on.
        const Money newAmount = line->money(QStringLiteral("应收金额"));
        // Stays 0 when the household has no current standard for this item; the new row is then
        // added without an old one to retire.
        Money standard;
        if (auto old = db.queryOne(QStringLiteral("SELECT ID, BZ FROM WYDJ WHERE ZH_ID = ? AND DH = ? AND Histroy = 0 ORDER BY ID"),
                                   {household, item})) {
            standard = old->money(QStringLiteral("BZ"));
            db.exec(QStringLiteral("UPDATE WYDJ SET Histroy = 1 WHERE ID = ?"), {old->toLong(QStringLiteral("ID"))});
        }
        // BZ carries the former standard over unchanged, while JE takes the reduced amount.
        db.exec(QStringLiteral("INSERT INTO WYDJ (ZH_ID, DH, BZ, JE, StDate, Histroy) VALUES (?, ?, ?, ?, ?, 0)"),
                {household, item, QVariant::fromValue(standard), QVariant::fromValue(newAmount), today});
        const QString from = line->date(QStringLiteral("减免日期")).toString(QStringLiteral("yyyyMM"));
        const QList<LedgerLine> lines =
            readLines(db, lineSql + QStringLiteral(" ORDER BY ZJ_CNY, ZJ_ID"), {household, item, from});
        QList<qint64> numbered; // the difference lines of unpaid months: ZJ_HM is their own ZJ_ID
        for (const LedgerLine &l : lines) {
            // Negative when the fee goes down: a line of 100 with a new amount of 80 gets a
            // difference of -20.
            const Money difference = newAmount - l.amount;
            // A paid line is left as it was paid, so the correction is a line of its own. It gets
            // neither an amount in capitals nor a number.
            if (l.paid) {
                addLine(db, household, l, difference, l.month < current ? QVariant(today) : noDate, a8("减免差额补单"),
                        false);
            } else if (l.month < current) {
                numbered << addLine(db, household, l, difference, today, a8("减免差额补单"), true);
            } else {
                // The amount of an unpaid line from the current month on is changed in place, and
                // the remark records the old amount. The test on ZJ_SKRQ in the statement keeps a
                // line from being changed if it was paid after the list was read.
                db.exec(QStringLiteral("UPDATE WYZJ SET ZJ_JE = ?, 备注 = ? WHERE ZJ_ID = ? AND ZJ_SKRQ IS NULL"),
                        {QVariant::fromValue(newAmount),
                         l.remark + QLatin1Char(' ') + today.toString(QStringLiteral("yyyy-MM-dd"))
                             + a8(" 减免修改金额。原有金额") + PlainNumber(l.amount),
                         l.id});
            }
        }
        // Their numbers in one statement a few hundred lines at a time.
        const QString padded = db.engine() == db::Engine::PostgreSQL ? QStringLiteral("LPAD(CAST(ZJ_ID AS TEXT), 10, '0')")
                                                                     : QStringLiteral("substr('0000000000' || ZJ_ID, -10)");
        // The numbers follow in a second pass because a ZJ_ID is known only after its INSERT. With
        // 1200 lines the batches are 500, 500 and 200; with none, no statement runs. An ID of 1234
        // becomes "0000001234".
        for (int at = 0; at < numbered.size(); at += 500) {
            const int n = qMin(500, int(numbered.size()) - at);
            db::Params ids;
            for (int i = at; i < at + n; ++i)
                ids << numbered[i];
            db.exec(QStringLiteral("UPDATE WYZJ SET ZJ_HM = ") + padded + QStringLiteral(" WHERE ZJ_ID IN (")
                        + QStringList(n, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'),
                    ids);
        }
    });
}

} // namespace signreports

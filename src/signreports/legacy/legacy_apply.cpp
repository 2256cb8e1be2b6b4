/*
 * Carries out sign reports on the household data: moves households in and out of rooms, changes
 * fee standards, house natures and names, and books the resulting ledger lines. The Apply
 * functions hand a body to RunApply, which opens one transaction, marks the report as applied and
 * then runs the body with a shared Apply object holding the report number, operator, time and
 * ledger counter. Bodies read the report's household line and standards, write, and leave by
 * Refuse when a rule fails, which undoes the transaction. AskMoveOut comes before ApplyMoveOut and
 * supplies the household key it checks.
 */
#include "legacy_apply.h"

#include "legacy_form.h"
#include "legacy_records.h"

#include "common/capitals.h"
#include "common/db.h"
#include "common/lookups.h"
#include "common/numbering.h"
#include "platform/vb.h"

#include <QDateTime>
#include <QHash>
#include <functional>
#include <stdexcept>

namespace signreports::legacy {

namespace {

// A reason not to apply, said after the rollback.
struct ApplyRefused {
    QString text;
};
// Leaves the transaction by exception, so whatever was written before it, the applied mark
// included, is rolled back. That is why checks may stand after writes in the bodies below. Call it
// only under RunApply, which catches the exception.
[[noreturn]] void Refuse(const QString &text) { throw ApplyRefused{text}; }

// A QVariant built from a type alone is null but still carries that type, unlike a default
// QVariant, which has none. These helpers give a missing value the type of its column.
QVariant NullText() { return QVariant(QMetaType::fromType<QString>()); }
QVariant NullDate() { return QVariant(QMetaType::fromType<QDateTime>()); }
QVariant NullInt() { return QVariant(QMetaType::fromType<qint64>()); }
QVariant M(const Money &m) { return QVariant::fromValue(m); }

// One apply: its transaction's values and the ledger numbers it hands out.
struct Apply {
    const db::Db &db;
    QString number;
    QString op;
    // Read once per apply from the server, with `today` taken from it, so the rows of one report
    // agree on their time even when the work runs past midnight.
    QDateTime now;
    QDate today;
    qint64 nextLedger = 0; // the next ledger number, 0 before the first

    // The next ledger number, eight digits: under the series lock, the
    // largest ZJ_HM of digits plus one, then one up per line.
    QString ledgerNumber()
    {
        // Zero stands for "not asked yet": the series is queried for the first line only, and
        // later numbers are counted in memory. If the largest number is 00001234, the lines get
        // 00001235, 00001236 and so on.
        if (!nextLedger) {
            const QString maxSql = QStringLiteral("SELECT ") + LedgerNumberValue(db.engine()) + QStringLiteral(" FROM WYZJ WHERE ")
                                   + LedgerNumberIsDigits(db.engine()) + QStringLiteral(" ORDER BY ") + LedgerNumberValue(db.engine())
                                   + QStringLiteral(" DESC LIMIT 1");
            nextLedger = common::NextInSeries(db, QStringLiteral("WYZJ.ZJ_HM"), maxSql);
        } else {
            ++nextLedger;
        }
        // Padding does not cut: a number of more than eight digits is kept whole.
        return QString::number(nextLedger).rightJustified(8, QLatin1Char('0'));
    }

    // A fee-standard log line.
    void log(qint64 room, const QVariant &date, const QVariant &standard, const QVariant &charged, const QString &item,
             const QString &what, const QVariant &standardChange, const QVariant &chargedChange)
    {
        // The standard amount goes to TZ_je and the charged one to TZ_sszj, in that order of
        // arguments; standard() below takes the two the other way round. The last two amounts are
        // the sizes of the changes, which the callers pass without a sign.
        db.exec(QStringLiteral("INSERT INTO WYZJ_TZ (S_ID, wenhao, TZ_tzrq, TZ_je, TZ_sszj, TZ_LX, tz_sm, tz_bzjetzs, tz_ssjetzs,"
                               " czy_ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {room, number, date, standard, charged, item, what, standardChange, chargedChange, op});
    }

    // A fee standard of a household.
    void standard(qint64 household, const QString &item, const QVariant &charged, const QVariant &standardAmount,
                  int history, const QVariant &from)
    {
        // JE takes the charged amount and BZ the standard amount, charged first. Both are money,
        // so swapping them compiles and goes unnoticed. `history` 0 makes the row a current
        // standard, which CurrentStandards will find; 1 writes it as superseded from the start.
        db.exec(QStringLiteral("INSERT INTO WYDJ (ZH_ID, DH, JE, BZ, CZY_ID, updatedate, Histroy, WenHao, StDate)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {household, item, charged, standardAmount, op, now, history, number, from});
    }

    // A line of a room's house-nature log.
    void natureLog(qint64 room, const QVariant &from, const QVariant &natureId, const QString &what, const QVariant &code)
    {
        db.exec(QStringLiteral("INSERT INTO WYXZ_GG (s_ID, wenhao, GG_GGRQ, fwxz_ID, czy_ID, GG_SM, fwxz_dh, updatedate)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {room, number, from, natureId, op, what, code, today});
    }

    // New ledger lines, numbered in their order, written a few dozen to a
    // statement; the capital-numeral text of a line is that of `words`.
    struct Line {
        // The month is text in the form yyyyMM. `amount` and `words` differ in sign on a reversal:
        // a line of -12.50 carries the capital numerals of 12.50.
        QString month;
        Money amount, words;
    };
    void ledger(qint64 household, const QList<Line> &lines, const QString &item, const QString &remark,
                const QVariant &natureId, const QVariant &natureCode)
    {
        // SQLite looks each parameter up by its position (few lines to a
        // statement); PostgreSQL pays for each round trip (many).
        const int Chunk = db.engine() == db::Engine::PostgreSQL ? 50 : 10;
        // An empty list writes nothing and uses up no ledger number, so callers need not test for
        // it. With 23 lines on SQLite the statements hold 10, 10 and 3 lines.
        for (qsizetype at = 0; at < lines.size(); at += Chunk) {
            const qsizetype n = qMin<qsizetype>(Chunk, lines.size() - at);
            db::Params p;
            // Eleven values per line, in the order of the column list below. A column added there
            // needs its value here and one more placeholder in the group, or the parameters of the
            // following lines shift.
            for (qsizetype i = at; i < at + n; ++i)
                p << household << ledgerNumber() << lines[i].month << M(lines[i].amount) << item
                  << GetAmountInCapitals(lines[i].words) << today << today << remark << natureId << natureCode;
            db.exec(QStringLiteral("INSERT INTO WYZJ (ZH_ID, ZJ_HM, ZJ_CNY, ZJ_JE, ZJ_LX, ZJ_DX, ZJ_BDRQ, updatedate, 备注,"
                                   " FWXZ_ID, FWXZ_DH) VALUES ")
                        + QStringList(n, QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")).join(QStringLiteral(", ")),
                    p);
        }
    }
};

// Marks the report applied, first thing in the transaction, only while it
// exists, is not void and is not applied yet.
void ClaimReport(const db::Db &db, const QString &number)
{
    // Test and mark are one statement, so of two applies of the same report the later one finds
    // 自动修改 already set and changes no row. The COALESCE calls matter because joining text with a
    // NULL part would give NULL and match no number.
    const int changed = db.exec(QStringLiteral("UPDATE 签报情况表 SET 自动修改 = 1"
                                               " WHERE COALESCE(文号字, '') || COALESCE(流水号, '') = ?"
                                               " AND COALESCE(自动修改, 0) = 0 AND COALESCE(作废, 0) = 0"),
                                {number});
    if (changed == 1)
        return;
    // The UPDATE has marked several reports by now; refusing takes those marks back.
    if (changed > 1)
        Refuse(QStringLiteral("签报文号“%1”对应多份签报，无法处理").arg(number));
    // Reached only when no row was changed, to find out why. A missing report is told first, then
    // a void one, so a report both void and applied is reported as void; what remains is one
    // applied before.
    const auto row = db.queryOne(QStringLiteral("SELECT 作废, 自动修改 FROM 签报情况表"
                                                " WHERE COALESCE(文号字, '') || COALESCE(流水号, '') = ? ORDER BY ID"),
                                 {number});
    if (!row)
        Refuse(QStringLiteral("签报文号“%1”不存在").arg(number));
    if (row->flag(QStringLiteral("作废")))
        Refuse(QStringLiteral("签报“%1”已作废，不能处理").arg(number));
    Refuse(QStringLiteral("签报“%1”已经处理过，不能再次处理").arg(number));
}

// Runs `body` for a report after claiming it, both in one transaction, so the applied mark and the
// changes stand or fall together. A refusal becomes text in the outcome; any other exception
// passes through to the caller.
ApplyOutcome RunApply(const db::Db &db, const QString &number, const QString &op, const std::function<void(Apply &)> &body)
{
    ApplyOutcome out;
    try {
        db.transaction([&] {
            const QDateTime now = common::ServerDateTime(db);
            // The ledger counter is not listed and so starts at 0, which makes the first ledger
            // line ask the series for its number.
            Apply a{db, number, op, now, now.date()};
            ClaimReport(db, number);
            body(a);
        });
        // Set after the transaction call has returned, so a refusal leaves it untouched.
        out.applied = true;
    } catch (const ApplyRefused &r) {
        out.refusal = r.text;
    }
    return out;
}

// A column that must hold a value.
void Require(const db::Row &row, const QStringList &columns, const QString &what)
{
    // Tests for NULL only: an empty text or a zero amount passes. The refusal names the first NULL
    // column in the order of the list.
    for (const QString &c : columns)
        if (row.isNull(c))
            Refuse(QStringLiteral("%1的“%2”为空，无法处理").arg(what, c));
}

QVariant TextOf(const db::Row &row, const QString &column)
{
    return row.isNull(column) ? NullText() : QVariant(row.str(column));
}
QString TextOrEmpty(const db::Row &row, const QString &column)
{
    // NULL → "", stored as the empty text (not NULL).
    const QString text = row.str(column);
    return text.isNull() ? QStringLiteral("") : text;
}
QVariant DateOf(const db::Row &row, const QString &column)
{
    // A date that cannot be read becomes NULL just as a NULL column does, so Require on the column
    // is what tells a missing date from a present one.
    const QDateTime dt = row.dateTime(column);
    return dt.isValid() ? QVariant(dt) : NullDate();
}
QVariant MoneyOf(const db::Row &row, const QString &column)
{
    // Keeps "no amount" apart from an amount of zero, which a plain money() passed on as Money
    // could not do.
    return row.isNull(column) ? QVariant(QMetaType::fromType<Money>()) : M(row.money(column));
}
Money Abs(const Money &m) { return m.isNegative() ? -m : m; }

QString NoLineText(const QString &number)
{
    return QStringLiteral("签报“%1”没有业户信息，或该室没有当前住户，无法处理").arg(number);
}

// The house nature of a code: its FWXZ_ID and code, NULL for none.
struct Nature {
    QVariant id = NullInt();
    QVariant code = NullText();
    // Tells a nature that was looked up from the empty default; ChangeRoomNature and
    // ApplyNewHousehold decide by it.
    bool given = false;
};
// An empty code means that no nature was given and yields NULLs. A code that is not in FWXZK
// refuses the apply instead, so a mistyped nature is not stored as a missing one. Should a code
// occur more than once, the lowest FWXZ_ID counts.
Nature LookUpNature(const db::Db &db, const QString &code)
{
    if (code.isEmpty())
        return {};
    const auto row = db.queryOne(QStringLiteral("SELECT FWXZ_ID FROM FWXZK WHERE FWXZ_DH = ? ORDER BY FWXZ_ID"), {code});
    if (!row || row->isNull(QStringLiteral("FWXZ_ID")))
        Refuse(QStringLiteral("房屋性质库中没有房屋性质“%1”，无法处理").arg(code));
    return {row->toLong(QStringLiteral("FWXZ_ID")), code, true};
}
// The house nature of a household's room.
// The house nature of a household line's room (the column 室房屋性质 of
// its household query), each code looked up once per apply.
Nature RoomNatureOf(const db::Db &db, const db::Row &line, QHash<QString, Nature> &known)
{
    // A NULL column, also the result of a room without a 室表 row, becomes an empty code and ends in
    // the Nature with NULLs.
    const QString code = line.str(QStringLiteral("室房屋性质")).trimmed();
    const auto it = known.constFind(code);
    if (it != known.constEnd())
        return *it;
    return known[code] = LookUpNature(db, code);
}

// Year first and padded, so months sort as text in the order of time and can be compared as
// numbers: 202312 comes before 202401.
QString MonthOf(const QDate &date) { return date.toString(QStringLiteral("yyyyMM")); }

// The report's household lines joined with their room's current household
// (and the room, 室表 rs), first by line, then by household.
db::Rows HouseholdRows(const db::Db &db, const QString &number, const QString &columns)
{
    // The inner join on 业主表 drops a line whose room has no current household, so an empty result
    // means either no line or a vacant room; NoLineText names both. The LEFT JOIN keeps a line
    // whose room row is missing. `columns` goes into the SQL as it is and has to use the aliases
    // q, y and rs.
    return db.query(QStringLiteral("SELECT ") + columns
                        + QStringLiteral(" FROM 签报业主表 q JOIN 业主表 y ON y.S_ID = q.s_ID LEFT JOIN 室表 rs ON rs.S_ID = q.s_ID"
                                         " WHERE y.说明 = '新进户' AND q.签报文号 = ? ORDER BY q.ID, y.ZH_ID"),
                    {number});
}

// Household move-out: its change record, then the end of its term, which
// requires it to be the room's current household still.
void MoveHouseholdOut(Apply &a, qint64 household, const QString &name, const QVariant &date)
{
    // The change record is a copy of these columns, taken before the household row is altered. The
    // name is not among them: it comes from the caller, which may use the report's wording rather
    // than the household's.
    const auto h = a.db.queryOne(QStringLiteral("SELECT ZH_ID, S_ID, 联系方式, 工作单位, 购房日期, 身份证, 进户日期, 开始收费日期, 备注"
                                                " FROM 业主表 WHERE ZH_ID = ?"),
                                 {household});
    if (!h)
        Refuse(QStringLiteral("住户不存在，无法迁出"));
    a.db.exec(QStringLiteral("INSERT INTO 业主信息变更 (ZH_ID, S_ID, 姓名, 联系方式, 工作单位, 购房日期, 身份证, 进户日期, 开始收费日期,"
                             " 备注, 变更日期, 签报文号, 说明) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '迁出')"),
              {household, h->toLong(QStringLiteral("S_ID")), name, TextOf(*h, QStringLiteral("联系方式")),
               TextOf(*h, QStringLiteral("工作单位")), DateOf(*h, QStringLiteral("购房日期")), TextOf(*h, QStringLiteral("身份证")),
               DateOf(*h, QStringLiteral("进户日期")), DateOf(*h, QStringLiteral("开始收费日期")), TextOf(*h, QStringLiteral("备注")),
               date, a.number});
    // The condition on 说明 makes this a check as well as a write: if the household has left in the
    // meantime no row changes, and the refusal also removes the change record inserted above.
    if (a.db.exec(QStringLiteral("UPDATE 业主表 SET 签报文号 = ?, 变更日期 = ?, 说明 = '迁出' WHERE ZH_ID = ? AND 说明 = '新进户'"),
                  {a.number, date, household})
        != 1)
        Refuse(QStringLiteral("该住户已不是该室的当前住户，无法迁出"));
}

// The current fee standards of a household, by fee item.
db::Rows CurrentStandards(const db::Db &db, qint64 household)
{
    return db.query(QStringLiteral("SELECT DH, BZ, JE FROM WYDJ WHERE ZH_ID = ? AND Histroy = 0 ORDER BY DH, ID"), {household});
}
void SupersedeStandards(const db::Db &db, qint64 household)
{
    // Hits whatever is current at this moment. Standards that are to stay current must therefore
    // be inserted after this call, as ApplyNatureChange does.
    db.exec(QStringLiteral("UPDATE WYDJ SET Histroy = 1 WHERE ZH_ID = ? AND Histroy = 0"), {household});
}

// Standard retirement: each current standard gets a "取消" log line and a
// superseded zero standard from `date`, then all are superseded.
void RetireStandards(Apply &a, qint64 household, qint64 room, const QVariant &date)
{
    for (const db::Row &s : CurrentStandards(a.db, household)) {
        const QString item = s.str(QStringLiteral("DH"));
        // Logs the new amounts as zero and the former ones as the size of the change: a standard
        // of 80 charged at 60 gives 0, 0, 80, 60. A NULL amount stays NULL instead of turning into
        // a change of zero.
        a.log(room, date, M(Money()), M(Money()), item, QStringLiteral("取消"),
              s.isNull(QStringLiteral("BZ")) ? MoneyOf(s, QStringLiteral("BZ")) : M(Abs(s.money(QStringLiteral("BZ")))),
              s.isNull(QStringLiteral("JE")) ? MoneyOf(s, QStringLiteral("JE")) : M(Abs(s.money(QStringLiteral("JE")))));
        // Written with history 1, so the zero standard marks the end date without becoming a
        // current standard.
        a.standard(household, item, M(Money()), M(Money()), 1, date);
    }
    SupersedeStandards(a.db, household);
}

// A household arriving in a room, its details from the report's household
// line: its row (the room's current household), its change record, then a
// current standard for each fee line and their "新增" log lines, all from
// `start`. Returns its key.
qint64 MoveHouseholdIn(Apply &a, qint64 room, const db::Row &line, const QString &name, const QVariant &start,
                       const db::Rows &fees)
{
    // Missing dates are stored as NULL, while missing contact texts below are stored as empty
    // text.
    const QVariant moveIn = DateOf(line, QStringLiteral("进户日期")), bought = DateOf(line, QStringLiteral("购房日期"));
    const QString phone = TextOrEmpty(line, QStringLiteral("联系电话")), card = TextOrEmpty(line, QStringLiteral("身份证")),
                  employer = TextOrEmpty(line, QStringLiteral("工作单位"));
    // From here on the room has this household as its current one. Callers make sure beforehand
    // that no other is left: one by moving it out, the other by refusing an occupied room.
    const qint64 household = a.db.insert(QStringLiteral("INSERT INTO 业主表 (S_ID, 姓名, 开始收费日期, 说明, 签报文号, 备注, updatedate,"
                                                        " Czy_ID, 进户日期, 联系方式, 身份证, 工作单位, 购房日期, sc)"
                                                        " VALUES (?, ?, ?, '新进户', ?, '自动修改', ?, ?, ?, ?, ?, ?, ?, 0)"),
                                         {room, name, start, a.number, a.today, a.op, moveIn, phone, card, employer, bought},
                                         QStringLiteral("ZH_ID"));
    // Needs the key returned by the insert above, hence the order of the two.
    a.db.exec(QStringLiteral("INSERT INTO 业主信息变更 (ZH_ID, S_ID, 变更日期, 说明, 签报文号, 姓名, 开始收费日期, 备注, updatedate,"
                             " CZY_ID, 进户日期, 联系方式, 身份证, 工作单位, 购房日期)"
                             " VALUES (?, ?, ?, '新进户', ?, ?, ?, '自动修改', ?, ?, ?, ?, ?, ?, ?)"),
              {household, room, start, a.number, name, start, a.now, a.op, moveIn, phone, card, employer, bought});
    for (const db::Row &f : fees)
        a.standard(household, f.str(QStringLiteral("费用项目代号")), MoneyOf(f, QStringLiteral("实收金额")),
                   MoneyOf(f, QStringLiteral("标准金额")), 0, start);
    // With nothing before them the whole amounts count as the change: a standard of 80 charged at
    // 60 logs 80, 60 and again 80, 60. Both callers have required the amounts, so no NULL is taken
    // for zero here.
    for (const db::Row &f : fees)
        a.log(room, start, MoneyOf(f, QStringLiteral("标准金额")), MoneyOf(f, QStringLiteral("实收金额")),
              f.str(QStringLiteral("费用项目代号")), QStringLiteral("新增"), M(Abs(f.money(QStringLiteral("标准金额")))),
              M(Abs(f.money(QStringLiteral("实收金额")))));
    return household;
}

// A room takes house nature `fresh` from `from`: its log begins with the
// nature it had (`former`, from `since`) when it has no line yet and had one,
// then the change; the room keeps the new code.
void ChangeRoomNature(Apply &a, qint64 room, const Nature &former, const QVariant &since, const Nature &fresh,
                      const QVariant &from, const QString &what)
{
    // The count has to be taken before the change is logged, since that line would itself make the
    // log non-empty. Without the added line a first change would leave no trace of the nature the
    // room had before.
    if (former.given && a.db.scalar(QStringLiteral("SELECT COUNT(*) FROM WYXZ_GG WHERE s_ID = ?"), {room}).toInt() == 0)
        a.natureLog(room, since, former.id, QStringLiteral("补充原房屋性质记录"), former.code);
    a.natureLog(room, from, fresh.id, what, fresh.code);
    a.db.exec(QStringLiteral("UPDATE 室表 SET 房屋性质 = ? WHERE S_ID = ?"), {fresh.code, room});
}

} // namespace

// ---- Helpers ------------------------------------------------------------------

LegacyShares ShareByCents(const Money &amount, int count)
{
    // No lines, no shares: the default result also keeps the divisions below from dividing by
    // zero.
    if (count <= 0)
        return {};
    const qint64 u = amount.units();
    // q: u / count to whole units, halves to even.
    qint64 q = u / count;
    const qint64 rest = u % count;
    const qint64 twice = 2 * (rest < 0 ? -rest : rest);
    // A rest over half moves the quotient away from zero; exactly half does so only when the
    // quotient is odd. 5 units over 2 give 2, 7 units over 2 give 4. This can lift a share to the
    // next cent: 0.0299 over 3 is 299 units, 99 rest 2, hence 100 units or 0.01.
    if (twice > count || (twice == count && (q % 2 != 0)))
        q += u < 0 ? -1 : 1;
    // The share: q cut down to whole cents (100 units), toward minus infinity.
    qint64 cents = q / 100;
    // C++ division cuts toward zero, so a negative quotient with a broken cent is taken one cent
    // lower: -333333 units become -3334 cents, not -3333.
    if (q % 100 != 0 && q < 0)
        --cents;
    const Money share = Money::fromCents(cents);
    // The remainder is what the equal shares miss, to the cent. 100.00 over 3 gives 33.33 and
    // 0.01; -100.00 over 3 gives -33.34 and 0.02, so the remainder can have the opposite sign of
    // the share.
    return {share, (amount - share * count).rounded(2)};
}

QString AmountText(const Money &amount)
{
    QString s = amount.format(4);
    // The decimal point stops this loop, so zeros of the whole part survive: 100.0000 becomes
    // "100." here and "100" after the next step, while 12.5000 becomes "12.5".
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QStringLiteral("-0") ? QStringLiteral("0") : s;
}

bool IsChargeMonth(const QString &month)
{
    if (month.size() != 6)
        return false;
    // Compares with the plain digits 0 to 9, so digits of other scripts are turned down too.
    for (const QChar c : month)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // 202412 passes, 202413 and 202400 do not; the year is not looked at.
    const int m = month.right(2).toInt();
    return m >= 1 && m <= 12;
}

QString FollowingMonth(const QString &month)
{
    if (!IsChargeMonth(month))
        return QString();
    // The date arithmetic carries over the year: 202412 gives 202501. A text that is no charge
    // month has already returned a null string.
    return MonthOf(QDate(month.left(4).toInt(), month.right(2).toInt(), 1).addMonths(1));
}

QString NatureCode(const QString &nature)
{
    if (nature.isEmpty() || nature == NoHouseNature)
        return QString();
    // The field holds the code, a space and further text, of which the part before the first space
    // is kept: "03 住宅" gives "03". A leading space would yield an empty code, which is why the
    // callers trim first.
    return nature.section(QLatin1Char(' '), 0, 0);
}

// ---- Property-right change ----------------------------------------------------

ApplyOutcome ApplyPropertyChange(const db::Db &db, const QString &number, const QString &operatorNo)
{
    return RunApply(db, number, operatorNo, [&](Apply &a) {
        // Read without the join to the current household, so that a missing line is told before
        // its columns are required and the vacant-room check can follow separately below.
        const auto line = db.queryOne(QStringLiteral("SELECT * FROM 签报业主表 WHERE 签报文号 = ? ORDER BY ID"), {number});
        if (!line)
            Refuse(NoLineText(number));
        Require(*line, {QStringLiteral("s_ID"), QStringLiteral("原业户"), QStringLiteral("新业户"), QStringLiteral("迁出日期")},
                QStringLiteral("签报业户信息"));
        const qint64 room = line->toLong(QStringLiteral("s_ID"));
        const db::Rows fresh = db.query(QStringLiteral("SELECT 费用项目代号, 标准金额, 实收金额, 调整日期 FROM 签报新收费标准情况表"
                                                       " WHERE 签报业主表ID = ? ORDER BY ID"),
                                        {line->toLong(QStringLiteral("ID"))});
        for (const db::Row &f : fresh)
            Require(f, {QStringLiteral("费用项目代号"), QStringLiteral("标准金额"), QStringLiteral("实收金额"), QStringLiteral("调整日期")},
                    QStringLiteral("新收费标准"));
        // One start date serves the new household and its standards: that of the last fee line by
        // ID, whatever the earlier lines say. Without fee lines it is NULL.
        const QVariant start = fresh.isEmpty() ? NullDate() : DateOf(fresh.last(), QStringLiteral("调整日期"));
        const auto leaving = db.queryOne(QStringLiteral("SELECT ZH_ID FROM 业主表 WHERE 说明 = '新进户' AND S_ID = ? ORDER BY ZH_ID"),
                                         {room});
        if (!leaving)
            Refuse(NoLineText(number));
        const qint64 old = leaving->toLong(QStringLiteral("ZH_ID"));
        const QVariant moveOut = DateOf(*line, QStringLiteral("迁出日期"));
        // The old household goes first. Moving the new one in before this would leave the room
        // with two current households for a while, and later queries pick the current one by 说明
        // alone. The name recorded is the report's 原业户.
        MoveHouseholdOut(a, old, line->str(QStringLiteral("原业户")), moveOut);
        RetireStandards(a, old, room, moveOut);

        MoveHouseholdIn(a, room, *line, line->str(QStringLiteral("新业户")), start, fresh);
    });
}

// ---- Move-out -----------------------------------------------------------------

namespace {

// Shared by the question and the apply, so both run the same query and their first rows can be
// compared.
const QString MoveOutColumns = QStringLiteral("q.ID, q.迁出日期, y.ZH_ID, q.s_ID, y.姓名");

QString Given(const db::Row &r, const QString &column, const QString &suffix)
{
    const QString v = r.str(column);
    // NULL and "0" both mean that the address has no such part: 弄 "12" gives "12弄", 支弄 "0" gives
    // nothing.
    return r.isNull(column) || v == QStringLiteral("0") ? QString() : v + suffix;
}

} // namespace

// Only reads: it neither claims the report nor opens a transaction, so things may change before
// the user answers. ApplyMoveOut therefore repeats the checks on the report, the household and the
// date.
MoveOutQuestion AskMoveOut(const db::Db &db, const QString &number)
{
    MoveOutQuestion out;
    const auto header = db.queryOne(QStringLiteral("SELECT 作废, 自动修改 FROM 签报情况表"
                                                   " WHERE COALESCE(文号字, '') || COALESCE(流水号, '') = ? ORDER BY ID"),
                                    {number});
    if (!header) {
        out.refusal = QStringLiteral("签报文号“%1”不存在").arg(number);
        return out;
    }
    // Void is tested first in the text too, matching the order in which ClaimReport explains a
    // refusal.
    if (header->flag(QStringLiteral("作废")) || header->flag(QStringLiteral("自动修改"))) {
        out.refusal = header->flag(QStringLiteral("作废")) ? QStringLiteral("签报“%1”已作废，不能处理").arg(number)
                                                           : QStringLiteral("签报“%1”已经处理过，不能再次处理").arg(number);
        return out;
    }
    const db::Rows rows = HouseholdRows(db, number, MoveOutColumns);
    if (rows.isEmpty()) {
        out.refusal = NoLineText(number);
        return out;
    }
    const db::Row &r = rows.first();
    if (r.isNull(QStringLiteral("迁出日期"))) {
        out.refusal = QStringLiteral("签报业户信息的“迁出日期”为空，无法处理");
        return out;
    }
    const auto place = db.queryOne(QStringLiteral("SELECT a.路, a.弄, a.支弄, a.号, b.室 FROM 楼表 a, 室表 b"
                                                  " WHERE b.L_ID = a.L_ID AND b.S_ID = ?"),
                                   {r.toLong(QStringLiteral("s_ID"))});
    if (!place) {
        out.refusal = QStringLiteral("该室或其所在的楼不存在，无法处理");
        return out;
    }
    QString address;
    // Without 路, 号 or 室 the address is left out as a whole and the question names the household
    // alone. For 人民路, 弄 12, 支弄 0, 号 3, 室 401 it reads 人民路12弄3号401.
    if (!place->isNull(QStringLiteral("路")) && !place->isNull(QStringLiteral("号")) && !place->isNull(QStringLiteral("室")))
        address = place->str(QStringLiteral("路")) + Given(*place, QStringLiteral("弄"), QStringLiteral("弄"))
                  + Given(*place, QStringLiteral("支弄"), QStringLiteral("支弄")) + place->str(QStringLiteral("号"))
                  + QStringLiteral("号") + place->str(QStringLiteral("室"));
    // Set once every check has passed; the caller hands it back to ApplyMoveOut.
    out.household = r.toLong(QStringLiteral("ZH_ID"));
    out.question = QStringLiteral("是否要迁出") + address + QLatin1Char(' ') + r.str(QStringLiteral("姓名"))
                   + QStringLiteral("?\r\n迁出之前最好做好结账处理\r\n\r\n是否进行结帐处理?");
    return out;
}

ApplyOutcome ApplyMoveOut(const db::Db &db, const QString &number, qint64 household, const QString &operatorNo)
{
    return RunApply(db, number, operatorNo, [&](Apply &a) {
        const db::Rows rows = HouseholdRows(db, number, MoveOutColumns);
        if (rows.isEmpty())
            Refuse(NoLineText(number));
        const db::Row &r = rows.first();
        // `household` is the one the question was asked about. If another has become the room's
        // current household since, the answer does not apply to it, and the report stays open to
        // be asked again.
        if (r.toLong(QStringLiteral("ZH_ID")) != household)
            Refuse(QStringLiteral("该室的当前住户已经变化，请重新处理签报“%1”").arg(number));
        Require(r, {QStringLiteral("迁出日期")}, QStringLiteral("签报业户信息"));
        const qint64 room = r.toLong(QStringLiteral("s_ID"));
        const QVariant date = DateOf(r, QStringLiteral("迁出日期"));
        MoveHouseholdOut(a, household, r.str(QStringLiteral("姓名")), date);
        // Differs from RetireStandards: the log keeps the standard amount and shows the charged
        // one falling to zero, and no zero standard is written. A standard of 80 charged at 60
        // logs 80, 0 and changes of 0 and 60.
        for (const db::Row &s : CurrentStandards(db, household))
            a.log(room, date, MoneyOf(s, QStringLiteral("BZ")), M(Money()), s.str(QStringLiteral("DH")), QStringLiteral("取消"),
                  M(Money()), s.isNull(QStringLiteral("JE")) ? MoneyOf(s, QStringLiteral("JE")) : M(Abs(s.money(QStringLiteral("JE")))));
        SupersedeStandards(db, household);
    });
}

// ---- House-nature change -----------------------------------------------------

ApplyOutcome ApplyNatureChange(const db::Db &db, const QString &number, const QString &operatorNo)
{
    return RunApply(db, number, operatorNo, [&](Apply &a) {
        const db::Rows rows = HouseholdRows(db, number, QStringLiteral("q.原房屋性质, q.新房屋性质, q.ID, q.变更日期, y.开始收费日期,"
                                                                       " y.ZH_ID, q.s_ID, y.进户日期"));
        if (rows.isEmpty())
            Refuse(NoLineText(number));
        const db::Row &r = rows.first();
        Require(r, {QStringLiteral("变更日期")}, QStringLiteral("签报业户信息"));
        const qint64 household = r.toLong(QStringLiteral("ZH_ID")), room = r.toLong(QStringLiteral("s_ID"));
        const QDate change = r.date(QStringLiteral("变更日期"));
        const QString changeMonth = MonthOf(change);
        // The new nature is compulsory here, whereas the former one below may be absent; then no
        // earlier nature is logged and the ledger lines carry NULL for it.
        const QString newCode = NatureCode(r.str(QStringLiteral("新房屋性质")).trimmed());
        if (newCode.isEmpty())
            Refuse(QStringLiteral("签报“%1”没有新房屋性质，无法处理").arg(number));
        const Nature fresh = LookUpNature(db, newCode);
        const Nature former = LookUpNature(db, NatureCode(r.str(QStringLiteral("原房屋性质")).trimmed()));

        ChangeRoomNature(a, room, former, DateOf(r, QStringLiteral("进户日期")), fresh, change, QStringLiteral("公有住房出售"));

        // Each current standard: its ledger brought up to the month before
        // the change, the months from the change on cleared; then retired.
        const QString remark = QStringLiteral("签报文号") + number;
        for (const db::Row &s : CurrentStandards(db, household)) {
            const QString item = s.str(QStringLiteral("DH"));
            QStringList months;
            db.forEach(QStringLiteral("SELECT DISTINCT ZJ_CNY FROM WYZJ WHERE ZH_ID = ? AND ZJ_LX = ? ORDER BY ZJ_CNY"),
                       {household, item}, [&](const db::Row &m) { months << m.str(QStringLiteral("ZJ_CNY")); });
            // The comparisons below turn months into numbers and step through them, and the list's
            // last entry is taken as the latest. All of that holds only for six-digit months, so
            // one bad entry refuses the report.
            for (const QString &m : std::as_const(months))
                if (!IsChargeMonth(m))
                    Refuse(QStringLiteral("收费月份“%1”不是年月（YYYYMM），无法处理").arg(m));
            QList<Apply::Line> lines;
            // Appends a full charge per month from `month` up to, but not including, the month of
            // the change: from 202401 with a change in 202404 it adds 01, 02 and 03.
            auto catchUp = [&](QString month) {
                // Returning early also skips the next check, so a standard without a charged
                // amount is refused only when that amount is needed.
                if (changeMonth.toInt() <= month.toInt())
                    return;
                Require(s, {QStringLiteral("JE")}, QStringLiteral("收费标准“%1”").arg(item));
                const Money je = s.money(QStringLiteral("JE"));
                for (; changeMonth.toInt() > month.toInt(); month = FollowingMonth(month))
                    lines.append({month, je, je});
            };
            // Nothing charged yet for this item, so the ledger starts with the month in which the
            // household's charging began.
            if (months.isEmpty()) {
                const QDate since = r.date(QStringLiteral("开始收费日期"));
                if (!since.isValid())
                    Refuse(QStringLiteral("住户的“开始收费日期”为空，无法补齐收费记录"));
                catchUp(MonthOf(since));
            } else {
                const QString last = months.last();
                const QString next = FollowingMonth(last);
                // With 202403 as the last month charged, a change in 202406 adds 04 and 05, one in
                // 202404 needs nothing, and one in 202402 clears 02 and 03.
                if (changeMonth.toInt() > next.toInt()) {
                    catchUp(next);
                } else if (changeMonth.toInt() <= last.toInt()) {
                    // The months from the change on: unpaid lines go, paid
                    // ones are reversed by their month's total.
                    db.exec(QStringLiteral("DELETE FROM WYZJ WHERE ZH_ID = ? AND ZJ_LX = ? AND ZJ_CNY >= ? AND ZJ_CNY <= ?"
                                           " AND ZJ_SKRQ IS NULL"),
                            {household, item, changeMonth, last});
                    db.forEach(QStringLiteral("SELECT ZJ_CNY, SUM(ZJ_JE) AS je FROM WYZJ WHERE ZH_ID = ? AND ZJ_LX = ?"
                                              " AND ZJ_CNY >= ? AND ZJ_CNY <= ? AND ZJ_SKRQ IS NOT NULL GROUP BY ZJ_CNY ORDER BY ZJ_CNY"),
                               {household, item, changeMonth, last}, [&](const db::Row &paid) {
                                   const Money total = paid.money(QStringLiteral("je"));
                                   // A month whose paid lines already cancel out needs no
                                   // reversal. Otherwise a paid total of 60 gives a line of -60
                                   // with the numerals of 60.
                                   if (!total.isZero())
                                       lines.append({paid.str(QStringLiteral("ZJ_CNY")), -total, total});
                               });
                }
            }
            // The lines carry the former nature, although the room has already been given the new
            // one above.
            a.ledger(household, lines, item, remark, former.id, former.code);
            a.log(room, change, M(Money()), M(Money()), item, QStringLiteral("取消"),
                  s.isNull(QStringLiteral("BZ")) ? MoneyOf(s, QStringLiteral("BZ")) : M(Abs(s.money(QStringLiteral("BZ")))),
                  s.isNull(QStringLiteral("JE")) ? MoneyOf(s, QStringLiteral("JE")) : M(Abs(s.money(QStringLiteral("JE")))));
            a.standard(household, item, M(Money()), M(Money()), 1, change);
        }
        // Has to stay between the loop, which reads the current standards, and the insertion of
        // the new ones, which it would otherwise supersede as well.
        SupersedeStandards(db, household);

        // The report's new standards.
        const db::Rows news = db.query(QStringLiteral("SELECT 费用项目代号, 标准金额, 实收金额, 调整日期 FROM 签报新收费标准情况表"
                                                      " WHERE 签报业主表ID = ? ORDER BY ID"),
                                       {r.toLong(QStringLiteral("ID"))});
        for (const db::Row &f : news) {
            Require(f, {QStringLiteral("费用项目代号"), QStringLiteral("标准金额"), QStringLiteral("实收金额")}, QStringLiteral("新收费标准"));
            const QString item = f.str(QStringLiteral("费用项目代号"));
            // 调整日期 is not among the required columns, so the standard may start with a NULL date.
            // The log line below uses the report's date of change instead.
            a.standard(household, item, MoneyOf(f, QStringLiteral("实收金额")), MoneyOf(f, QStringLiteral("标准金额")), 0,
                       DateOf(f, QStringLiteral("调整日期")));
            a.log(room, change, MoneyOf(f, QStringLiteral("标准金额")), MoneyOf(f, QStringLiteral("实收金额")), item,
                  QStringLiteral("新增"), M(Abs(f.money(QStringLiteral("标准金额")))), M(Abs(f.money(QStringLiteral("实收金额")))));
        }
    });
}

// ---- Fee reductions and adjustments -------------------------------------------

namespace {

// The first former and first new standard of a household line.
struct LineStandards {
    db::Row former, fresh;
};
LineStandards FirstStandards(const db::Db &db, qint64 line)
{
    // Whole rows are fetched because the reductions and adjustments require different columns of
    // them. The lowest ID counts; further standards of the line are not read.
    const auto former = db.queryOne(QStringLiteral("SELECT * FROM 签报原收费标准情况表 WHERE 签报业主表ID = ? ORDER BY ID"), {line});
    const auto fresh = db.queryOne(QStringLiteral("SELECT * FROM 签报新收费标准情况表 WHERE 签报业主表ID = ? ORDER BY ID"), {line});
    if (!former || !fresh)
        Refuse(QStringLiteral("签报业户信息缺少原收费标准或新收费标准，无法处理"));
    return {*former, *fresh};
}

// Spreads `amount` over `months` as lines of minus the share, the last one
// carrying the remainder too.
void ShareLines(Apply &a, qint64 household, const QStringList &months, const Money &amount, const QString &item,
                const QString &remark, const Nature &nature)
{
    // `amount` is what the household is to be relieved of, hence the minus on the lines. 100.00
    // over three months gives -33.33, -33.33 and -33.34. A negative amount gives extra charges:
    // -100.00 becomes 33.34, 33.34 and 33.32.
    const LegacyShares s = ShareByCents(amount, int(months.size()));
    QList<Apply::Line> lines;
    lines.reserve(months.size());
    for (int i = 0; i < months.size(); ++i) {
        // Putting the remainder on the last line makes the lines add up to the amount, to the
        // cent.
        const Money part = i == months.size() - 1 ? s.share + s.remainder : s.share;
        lines.append({months[i], -part, part});
    }
    a.ledger(household, lines, item, remark, nature.id, nature.code);
}

// The first kind lowers what is charged and leaves the standard amount alone; the second sets both
// to the new charged amount.
enum class Adjustment { LongTermReduction, StandardChange };

// The household query's columns of the reductions and adjustments.
const QString FeeLineColumns = QStringLiteral("q.ID, y.ZH_ID, q.s_ID, y.姓名, rs.房屋性质 AS 室房屋性质");

// A long-term reduction or a fee-standard adjustment of one household line.
void AdjustLine(Apply &a, const db::Row &r, Adjustment kind, QHash<QString, Nature> &natures)
{
    const db::Db &db = a.db;
    const qint64 household = r.toLong(QStringLiteral("ZH_ID")), room = r.toLong(QStringLiteral("s_ID"));
    const LineStandards st = FirstStandards(db, r.toLong(QStringLiteral("ID")));
    Require(st.former, {QStringLiteral("标准金额"), QStringLiteral("实收金额"), QStringLiteral("费用项目代号"), QStringLiteral("费用项目名称")},
            QStringLiteral("原收费标准"));
    Require(st.fresh, {QStringLiteral("实收金额"), QStringLiteral("调整日期")}, QStringLiteral("新收费标准"));
    const Money oldStandard = st.former.money(QStringLiteral("标准金额")), oldCharged = st.former.money(QStringLiteral("实收金额"));
    const QString item = st.former.str(QStringLiteral("费用项目代号")), name = st.former.str(QStringLiteral("费用项目名称"));
    const Money charged = st.fresh.money(QStringLiteral("实收金额"));
    const QString note = st.fresh.str(QStringLiteral("说明"));
    const QDate adjusted = st.fresh.date(QStringLiteral("调整日期"));
    const QString month = MonthOf(adjusted);
    // Looked up ahead of the writes. The cache belongs to the caller, so rooms of equal nature in
    // one report share one query.
    const Nature nature = RoomNatureOf(db, r, natures);
    const bool change = kind == Adjustment::StandardChange;

    // Limited to the fee item of the report; the household's other standards stay current. It must
    // precede the insert below, which would otherwise be superseded at once.
    db.exec(QStringLiteral("UPDATE WYDJ SET Histroy = 1 WHERE ZH_ID = ? AND Histroy = 0 AND DH = ?"), {household, item});
    a.standard(household, item, M(charged), M(change ? charged : oldStandard), 0, adjusted);
    // From standard 100 charged at 100 to a charge of 80, a long-term reduction logs 100, 80 and
    // changes of 0 and 20; a standard change logs 80, 80 and changes of 20 and 20.
    a.log(room, adjusted, M(change ? charged : oldStandard), M(charged), item, note,
          M(change ? Abs(charged - oldStandard) : Money()), M(Abs(oldCharged - charged)));

    // Decides how the ledger follows. From today on, unpaid lines simply take the new amount and
    // the paid ones are settled by new lines. For an earlier date no line is rewritten, and paid
    // and unpaid ones alike are settled by new lines.
    const bool fromToday = adjusted >= a.today;
    // Compared by month, so an adjustment in the middle of a month takes in that whole month.
    if (fromToday)
        db.exec(QStringLiteral("UPDATE WYZJ SET ZJ_JE = ? WHERE ZH_ID = ? AND ZJ_CNY >= ? AND ZJ_LX = ? AND ZJ_SKRQ IS NULL"),
                {M(charged), household, month, item});
    // The lines settled: from the adjustment month on, the paid ones, or
    // every one when the adjustment lies before today.
    QStringList months;
    Money total;
    bool anyAmount = false;
    // With fromToday set, the filter leaves out the unpaid lines, which already carry the new
    // amount from the UPDATE above.
    db.forEach(QStringLiteral("SELECT ZJ_CNY, ZJ_JE FROM WYZJ WHERE ZH_ID = ? AND ZJ_CNY >= ? AND ZJ_LX = ?")
                   + (fromToday ? QStringLiteral(" AND ZJ_SKRQ IS NOT NULL") : QString()) + QStringLiteral(" ORDER BY ZJ_CNY, ZJ_ID"),
               {household, month, item}, [&](const db::Row &l) {
                   months << l.str(QStringLiteral("ZJ_CNY"));
                   if (!l.isNull(QStringLiteral("ZJ_JE"))) {
                       anyAmount = true;
                       total += l.money(QStringLiteral("ZJ_JE"));
                   }
               });
    // No line to settle, or none with an amount. The new standard and its log line stay; just the
    // ledger is left as it is.
    if (months.isEmpty() || !anyAmount)
        return;
    // What was charged less what should have been. Three months at 100 and a new charge of 80 give
    // 300 - 240 = 60, so -20 a month; a new charge of 120 gives -60, so 20 more a month.
    const Money difference = total - charged * months.size();
    const QString remark = QStringLiteral("签报文号") + a.number + QStringLiteral("对") + name + QStringLiteral(":实收金额")
                           + AmountText(oldCharged) + (change ? QStringLiteral("元调整为") : QStringLiteral("元长时减免为"))
                           + AmountText(charged) + QStringLiteral("元");
    ShareLines(a, household, months, difference, item, remark, nature);
}

} // namespace

// Spreads a single relief over unpaid months; the fee standards in WYDJ are not touched.
ApplyOutcome ApplyOneTimeReduction(const db::Db &db, const QString &number, const QString &operatorNo)
{
    return RunApply(db, number, operatorNo, [&](Apply &a) {
        const db::Rows rows = HouseholdRows(db, number, FeeLineColumns);
        if (rows.isEmpty())
            Refuse(NoLineText(number));
        const qint64 household = rows.first().toLong(QStringLiteral("ZH_ID"));
        QHash<QString, Nature> natures;
        const Nature nature = RoomNatureOf(db, rows.first(), natures);
        const LineStandards st = FirstStandards(db, rows.first().toLong(QStringLiteral("ID")));
        Require(st.former, {QStringLiteral("实收金额"), QStringLiteral("备注"), QStringLiteral("起收日期"), QStringLiteral("费用项目代号"),
                            QStringLiteral("费用项目名称")},
                QStringLiteral("原收费标准"));
        Require(st.fresh, {QStringLiteral("实收金额")}, QStringLiteral("新收费标准"));
        // For this kind of report the remark of the former standard holds the date on which the
        // reduction begins, and 起收日期 gives its last month. A remark that is no date refuses the
        // report.
        const QDateTime from = vb::parseDateTime(st.former.str(QStringLiteral("备注")).trimmed());
        if (!from.isValid())
            Refuse(QStringLiteral("原收费标准的备注“%1”不是减免开始日期，无法处理").arg(st.former.str(QStringLiteral("备注"))));
        const QString first = MonthOf(from.date()), last = MonthOf(st.former.date(QStringLiteral("起收日期")));
        const QString item = st.former.str(QStringLiteral("费用项目代号")), name = st.former.str(QStringLiteral("费用项目名称"));
        const Money oldCharged = st.former.money(QStringLiteral("实收金额"));
        // The total for the whole period, not a monthly amount: 100 charged before and 40 now give
        // 60, which over three unpaid months makes -20 each.
        const Money reduction = oldCharged - st.fresh.money(QStringLiteral("实收金额"));
        QStringList months;
        // DISTINCT gives a month one share however many unpaid lines it has, and months already
        // paid take no part.
        db.forEach(QStringLiteral("SELECT DISTINCT ZJ_CNY FROM WYZJ WHERE ZH_ID = ? AND ZJ_LX = ? AND ZJ_CNY <= ? AND ZJ_CNY >= ?"
                                  " AND ZJ_SKRQ IS NULL ORDER BY ZJ_CNY"),
                   {household, item, last, first}, [&](const db::Row &m) { months << m.str(QStringLiteral("ZJ_CNY")); });
        // Refusing here rolls back the claim as well, so the report can be applied again later, as
        // the message says.
        if (months.isEmpty())
            Refuse(QStringLiteral("减免期间（%1至%2）内没有未缴费的月份，无法进行一次性减免；签报仍为未处理").arg(first, last));
        ShareLines(a, household, months, reduction, item,
                   QStringLiteral("签报文号") + number + QStringLiteral("对") + name + QLatin1Char(':') + AmountText(oldCharged)
                       + QStringLiteral("元一次性减免") + AmountText(reduction) + QStringLiteral("元"),
                   nature);
    });
}

ApplyOutcome ApplyLongTermReduction(const db::Db &db, const QString &number, const QString &operatorNo)
{
    return RunApply(db, number, operatorNo, [&](Apply &a) {
        const db::Rows rows = HouseholdRows(db, number, FeeLineColumns);
        if (rows.isEmpty())
            Refuse(NoLineText(number));
        QHash<QString, Nature> natures;
        // Takes the first household line alone, in contrast to ApplyStandardAdjustment, which goes
        // through them all.
        AdjustLine(a, rows.first(), Adjustment::LongTermReduction, natures);
    });
}

ApplyOutcome ApplyStandardAdjustment(const db::Db &db, const QString &number, const QString &operatorNo)
{
    return RunApply(db, number, operatorNo, [&](Apply &a) {
        // Kept outside the loop so that it serves the whole report. The lines share one
        // transaction: a refusal on one of them undoes those before it.
        QHash<QString, Nature> natures;
        for (const db::Row &r : HouseholdRows(db, number, FeeLineColumns))
            AdjustLine(a, r, Adjustment::StandardChange, natures);
    });
}

// ---- New household and rename -------------------------------------------------

ApplyOutcome ApplyNewHousehold(const db::Db &db, const QString &number, const QString &operatorNo)
{
    return RunApply(db, number, operatorNo, [&](Apply &a) {
        // HouseholdRows cannot be used here, since it requires a current household and this room
        // must have none.
        const auto line = db.queryOne(QStringLiteral("SELECT * FROM 签报业主表 WHERE 签报文号 = ? ORDER BY ID"), {number});
        if (!line)
            Refuse(QStringLiteral("签报“%1”没有业户信息，无法处理").arg(number));
        Require(*line, {QStringLiteral("s_ID"), QStringLiteral("原业户")}, QStringLiteral("签报业户信息"));
        const qint64 room = line->toLong(QStringLiteral("s_ID"));
        // Keeps a room to one current household; the old one has to leave by its own report first.
        if (db.queryOne(QStringLiteral("SELECT ZH_ID FROM 业主表 WHERE S_ID = ? AND 说明 = '新进户'"), {room}))
            Refuse(QStringLiteral("该室仍有当前住户，请先办理迁出，再处理新进户签报“%1”").arg(number));
        const Nature fresh = LookUpNature(db, NatureCode(line->str(QStringLiteral("新房屋性质")).trimmed()));
        const Nature former = LookUpNature(db, NatureCode(line->str(QStringLiteral("原房屋性质")).trimmed()));
        // The arriving household's fees stand in the table of former standards, with 起收日期 as their
        // start, and its name in 原业户. A property-right change takes both from the new side
        // instead.
        const db::Rows fees = db.query(QStringLiteral("SELECT 费用项目代号, 标准金额, 实收金额, 起收日期 FROM 签报原收费标准情况表"
                                                      " WHERE 签报业主表ID = ? ORDER BY ID"),
                                       {line->toLong(QStringLiteral("ID"))});
        for (const db::Row &f : fees)
            Require(f, {QStringLiteral("费用项目代号"), QStringLiteral("标准金额"), QStringLiteral("实收金额"), QStringLiteral("起收日期")},
                    QStringLiteral("收费标准"));
        // As in the property-right change, the last fee line by ID gives the start for the
        // household and its standards.
        const QVariant start = fees.isEmpty() ? NullDate() : DateOf(fees.last(), QStringLiteral("起收日期"));
        MoveHouseholdIn(a, room, *line, line->str(QStringLiteral("原业户")), start, fees);
        if (!fresh.given)
            return; // no new nature: the room's nature and log stay
        // Serves twice below: as the date of the former nature, if that has to be added to the
        // log, and as the date of the change.
        const QVariant moveIn = DateOf(*line, QStringLiteral("进户日期"));
        ChangeRoomNature(a, room, former, moveIn, fresh, moveIn, QStringLiteral("新进户房屋性质变更"));
    });
}

ApplyOutcome ApplyRename(const db::Db &db, const QString &number, const QString &operatorNo)
{
    return RunApply(db, number, operatorNo, [&](Apply &a) {
        const db::Rows rows = HouseholdRows(db, number, QStringLiteral("q.新业户, y.ZH_ID, q.s_ID, y.姓名"));
        if (rows.isEmpty())
            Refuse(NoLineText(number));
        const db::Row &r = rows.first();
        Require(r, {QStringLiteral("新业户")}, QStringLiteral("签报业户信息"));
        const qint64 household = r.toLong(QStringLiteral("ZH_ID")), room = r.toLong(QStringLiteral("s_ID"));
        const QString name = r.str(QStringLiteral("新业户"));
        // MAX over no rows is NULL, which tells a household without change records from one that
        // has a latest record to build on.
        const QVariant latest = db.scalar(QStringLiteral("SELECT MAX(ID) FROM 业主信息变更 WHERE ZH_ID = ? AND S_ID = ?"), {household, room});
        if (latest.isNull()) {
            db.exec(QStringLiteral("INSERT INTO 业主信息变更 (ZH_ID, S_ID, 变更日期, 说明, 签报文号, 姓名, CZY_ID, updatedate)"
                                   " VALUES (?, ?, ?, '更名', ?, ?, ?, ?)"),
                    {household, room, a.now, number, name, a.op, a.now});
        } else {
            // One list for both target and source keeps the columns paired. ID is left out so that
            // the copy gets a key of its own.
            const QString columns = QStringLiteral("ZH_ID, S_ID, 变更日期, 说明, 签报文号, 姓名, 进户日期, 开始收费日期, 联系方式, 身份证,"
                                                   " 工作单位, 户籍所在地, 购房日期, 交房日期, 收楼日期, 装修日期, 退户日期, 备注, 迁出备注,"
                                                   " CZY_ID, updatedate, interacted, SC, BG_dkf, BG_dqx, BG_kfglf, BG_kfqx, BG_zt, ZH_LXDH, BG_xzh");
            const qint64 copy = db.insert(QStringLiteral("INSERT INTO 业主信息变更 (") + columns + QStringLiteral(") SELECT ") + columns
                                              + QStringLiteral(" FROM 业主信息变更 WHERE ID = ?"),
                                          {latest.toLongLong()});
            // The copy brings the household's other details along and the fields of the rename are
            // then set on it; the record it was taken from stays unchanged as history.
            db.exec(QStringLiteral("UPDATE 业主信息变更 SET 变更日期 = ?, 说明 = '更名', 姓名 = ?, 签报文号 = ? WHERE ID = ?"),
                    {a.now, name, number, copy});
        }
        // Changes the name in place: the household keeps its key, and with it its standards and
        // ledger.
        db.exec(QStringLiteral("UPDATE 业主表 SET 姓名 = ? WHERE ZH_ID = ?"), {name, household});
    });
}

} // namespace signreports::legacy

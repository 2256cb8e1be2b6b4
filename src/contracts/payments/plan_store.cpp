/*
 * Reads, saves and deletes the plan rows of one contract, for payments and receipts with the same
 * code. PlanTableOf supplies the table and column names that are joined into the SQL, while
 * contract numbers, IDs and amounts are bound as parameters. A save first checks every entry in
 * memory and only then opens its transaction; the deletions test for booked records inside the
 * transaction that deletes. Refusals and outcomes come back as values, while database errors are
 * not caught here.
 */
#include "plan_store.h"

#include "platform/vb.h"

#include <QStringList>

namespace contracts::payments {

namespace {

// A null QVariant that still carries its type; an empty QString would be a value and not NULL.
QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }
QVariant nullMoney() { return QVariant(QMetaType::fromType<double>()); }

// An amount text of the grid: "" is none; otherwise an exact number that
// both engines keep ("1,000", "abc" and 17 digits are not).
std::optional<std::optional<Money>> readAmount(const QString &text)
{
    // Two levels of optional keep two cases apart: the outer one is empty for a text that is no
    // usable amount, the inner one for a blank text, which is stored as NULL.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::optional<Money>();
    std::optional<Money> m = Money::parse(t);
    if (!m || !m->isStorable())
        return std::nullopt;
    return std::optional<Money>(*m);
}

QVariant moneyValue(const std::optional<Money> &m) { return m ? QVariant::fromValue(*m) : nullMoney(); }

// A row of ReadPlanRows: ID, 合同编号, the date, the amount, 余额, the condition.
StoredPlanRow readRow(const db::Cursor &r)
{
    // The column numbers follow the SELECT list in ReadPlanRows, so both must change together.
    // Amount and balance are tested for NULL first, so a missing amount stays distinct from 0.
    StoredPlanRow row;
    row.id = r.toLong(0);
    row.contractNo = r.str(1);
    row.date = r.date(2);
    if (!r.isNull(3))
        row.amount = r.money(3);
    if (!r.isNull(4))
        row.balance = r.money(4);
    row.condition = r.str(5);
    return row;
}

// Builds a whole counting query with one placeholder, the plan ID. A payment record with 作废 NULL
// counts as live through COALESCE; receipts have no such test. ClearPlan repeats this rule in its
// own SQL, so a change here belongs there too.
QString bookedCondition(PlanKind kind)
{
    const PlanTable &t = PlanTableOf(kind);
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + t.recordTable + QStringLiteral(" WHERE ") + t.recordKey
                  + QStringLiteral(" = ?");
    if (kind == PlanKind::Payment)
        sql += QStringLiteral(" AND COALESCE(作废, 0) <> 1");
    return sql;
}

} // namespace

// The static tables live until the program ends, so callers may keep the reference. The texts are
// matched to the fields of PlanTable by position, so their order matters.
const PlanTable &PlanTableOf(PlanKind kind)
{
    static const PlanTable payment{QStringLiteral("合同付款计划表"), QStringLiteral("付款日期"), QStringLiteral("付款金额"),
                                   QStringLiteral("付款条件"),     QStringLiteral("合同付款记录"), QStringLiteral("合同付款计划ID"),
                                   QStringLiteral("付款")};
    static const PlanTable receipt{QStringLiteral("合同收款计划表"), QStringLiteral("收款日期"), QStringLiteral("收款金额"),
                                   QStringLiteral("收款条件"),     QStringLiteral("合同收款记录"), QStringLiteral("合同收款计划ID"),
                                   QStringLiteral("收款")};
    return kind == PlanKind::Receipt ? receipt : payment;
}

QList<StoredPlanRow> ReadPlanRows(const db::Db &db, PlanKind kind, const QString &contractNo)
{
    const PlanTable &t = PlanTableOf(kind);
    // The ID breaks ties between rows of the same date, which keeps the order the same from one
    // read to the next.
    const QString sql = QStringLiteral("SELECT ID, 合同编号, ") + t.dateColumn + QStringLiteral(", ") + t.amountColumn
                        + QStringLiteral(", 余额, ") + t.conditionColumn + QStringLiteral(" FROM ") + t.table
                        + QStringLiteral(" WHERE 合同编号 = ? ORDER BY ") + t.dateColumn + QStringLiteral(" NULLS FIRST, ID");
    QList<StoredPlanRow> out;
    db.read(sql, {contractNo}, [&](const db::Cursor &r) { out << readRow(r); });
    return out;
}

QString PlanRowDateText(const QDate &date) { return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

QDate ReadPlanDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // A text with a time of day other than midnight is refused rather than cut down to its date.
    const QDateTime dt = vb::parseDateTime(t);
    if (!dt.isValid() || dt.time() != QTime(0, 0))
        return {};
    return dt.date();
}

PlanSaveResult SavePlanRows(const db::Db &db, PlanKind kind, const QString &contractNo, const QList<PlanEntry> &entries)
{
    const PlanTable &t = PlanTableOf(kind);
    PlanSaveResult result;
    struct Checked {
        QDate date;
        std::optional<Money> amount, balance;
    };
    // Holds the parsed values at the same index as entries. Since this loop ends before the
    // transaction starts, a bad text in the last row is found before the first row is written.
    QList<Checked> checked;
    for (int i = 0; i < entries.size(); ++i) {
        const PlanEntry &e = entries[i];
        const QString row = QStringLiteral("第") + QString::number(i + 1) + QStringLiteral("行");
        Checked c;
        c.date = ReadPlanDate(e.dateText);
        if (!c.date.isValid()) {
            result.refusal = row + QStringLiteral("的") + t.dateColumn + QStringLiteral("“") + e.dateText
                             + QStringLiteral("”不是正确的日期，计划未保存");
            return result;
        }
        const auto amount = readAmount(e.amountText);
        if (!amount) {
            result.refusal = row + QStringLiteral("的") + t.amountColumn + QStringLiteral("“") + e.amountText
                             + QStringLiteral("”不是正确的金额，计划未保存");
            return result;
        }
        // Checked even when balanceEdited is false, so an unreadable balance refuses the save
        // although it would not be written.
        const auto balance = readAmount(e.balanceText);
        if (!balance) {
            result.refusal = row + QStringLiteral("的余额“") + e.balanceText + QStringLiteral("”不是正确的金额，计划未保存");
            return result;
        }
        c.amount = *amount;
        c.balance = *balance;
        checked << c;
    }
    QList<qint64> ids;
    // A private type for one case, thrown to leave the transaction body. The handler sits outside
    // db.transaction so that the exception passes through it and the rows already updated are not
    // kept.
    struct RowGone {};
    try {
    db.transaction([&] {
        // Starts the list afresh, so it holds only the IDs of the present run of the body.
        ids.clear();
        for (int i = 0; i < entries.size(); ++i) {
            const PlanEntry &e = entries[i];
            const Checked &c = checked[i];
            const QVariant condition = e.condition.isEmpty() ? nullText() : QVariant(e.condition);
            if (e.id != 0) {
                QString sql = QStringLiteral("UPDATE ") + t.table + QStringLiteral(" SET ") + t.dateColumn
                              + QStringLiteral(" = ?, ") + t.amountColumn + QStringLiteral(" = ?, ") + t.conditionColumn
                              + QStringLiteral(" = ?");
                // The parameters must follow the order of the question marks: date, amount,
                // condition, then the balance if edited, then ID and contract number.
                db::Params params{c.date.startOfDay(), moneyValue(c.amount), condition};
                // Leaving the column out keeps an amount that a payment has lowered since the grid
                // was read; writing the old text back would undo it.
                if (e.balanceEdited) {
                    sql += QStringLiteral(", 余额 = ?");
                    params << moneyValue(c.balance);
                }
                sql += QStringLiteral(" WHERE ID = ? AND 合同编号 = ?");
                params << e.id << contractNo;
                // No match means that the row was deleted or does not belong to this contract.
                if (db.exec(sql, params) != 1)
                    throw RowGone{};
                ids << e.id;
            } else {
                // A new row writes its balance whatever balanceEdited says, as there is no stored
                // value to keep.
                ids << db.insert(QStringLiteral("INSERT INTO ") + t.table + QStringLiteral(" (合同编号, ") + t.dateColumn
                                     + QStringLiteral(", ") + t.amountColumn + QStringLiteral(", 余额, ") + t.conditionColumn
                                     + QStringLiteral(") VALUES (?, ?, ?, ?, ?)"),
                                 {contractNo, c.date.startOfDay(), moneyValue(c.amount), moneyValue(c.balance), condition});
            }
        }
    });
    } catch (const RowGone &) {
        // Each finished entry added one ID, so the failing row is the next one: with two IDs
        // collected it is row 3.
        result.refusal = QStringLiteral("第") + QString::number(ids.size() + 1)
                         + QStringLiteral("行的计划已被他人删除，计划未保存，请重新打开本窗口");
        return result;
    }
    result.saved = true;
    result.ids = ids;
    return result;
}

bool HasBookedRecords(const db::Db &db, PlanKind kind, qint64 planId)
{
    return db.scalar(bookedCondition(kind), {planId}).toInt() > 0;
}

DeleteOutcome DeletePlanRow(const db::Db &db, PlanKind kind, const QString &contractNo, qint64 planId)
{
    const PlanTable &t = PlanTableOf(kind);
    DeleteOutcome outcome = DeleteOutcome::Deleted;
    db.transaction([&] {
        // Runs within the same transaction as the DELETE below. The return only ends the lambda;
        // the result travels out through outcome.
        if (HasBookedRecords(db, kind, planId)) {
            outcome = DeleteOutcome::Booked;
            return;
        }
        const int n = db.exec(QStringLiteral("DELETE FROM ") + t.table + QStringLiteral(" WHERE ID = ? AND 合同编号 = ?"),
                              {planId, contractNo});
        // Gone also covers an ID that exists under another contract, because the DELETE asks for
        // both.
        outcome = n == 1 ? DeleteOutcome::Deleted : DeleteOutcome::Gone;
    });
    return outcome;
}

QList<StoredPlanRow> ClearPlan(const db::Db &db, PlanKind kind, const QString &contractNo)
{
    const PlanTable &t = PlanTableOf(kind);
    QList<StoredPlanRow> kept;
    db.transaction([&] {
        kept.clear();
        // IS NOT NULL is essential: with a single NULL in the list, NOT ... IN is never true in
        // SQL, and no row would be deleted.
        QString booked = QStringLiteral("SELECT ") + t.recordKey + QStringLiteral(" FROM ") + t.recordTable
                         + QStringLiteral(" WHERE ") + t.recordKey + QStringLiteral(" IS NOT NULL");
        // The same rule as in bookedCondition: a payment record with 作废 1 does not protect its
        // plan row.
        if (kind == PlanKind::Payment)
            booked += QStringLiteral(" AND COALESCE(作废, 0) <> 1");
        const QString keep = QStringLiteral(" ID IN (") + booked + QStringLiteral(")");
        db.exec(QStringLiteral("DELETE FROM ") + t.table + QStringLiteral(" WHERE 合同编号 = ? AND NOT") + keep, {contractNo});
        // Read after the DELETE and in the same transaction, so what is left of the contract is
        // the rows to report.
        for (const StoredPlanRow &r : ReadPlanRows(db, kind, contractNo))
            kept << r;
    });
    return kept;
}

QString BookedRowsText(PlanKind kind, const QList<StoredPlanRow> &kept)
{
    // A row without a date gives a line that starts directly with the wording; an empty list gives
    // an empty text.
    QStringList lines;
    for (const StoredPlanRow &r : kept)
        lines << PlanRowDateText(r.date) + QStringLiteral("的计划已有") + PlanTableOf(kind).recordWord
                     + QStringLiteral("记录，不能删除");
    return lines.join(QLatin1Char('\n'));
}

} // namespace contracts::payments

// What the contract viewer reads: the contract with its type, the lists its
// values are matched against, the payment or receipt plan with what has been
// paid or received on each line, and the rules of its boxes. Read only.
#pragma once

#include "common/db.h"
#include "common/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace contracts {

// "code name" items of every contract type.
QStringList ContractTypeItems(const db::Db &db);
// "code name" items of the live suppliers serving `deptNo`.
QStringList SupplierItems(const db::Db &db, const QString &deptNo);
// The same for the department of contract `contractNo` (its 对应部门; "" when
// it has none or there is no such contract), in one statement.
QStringList ContractSupplierItems(const db::Db &db, const QString &contractNo);
// Its statement.
db::Statement ContractSuppliersStatement(const QString &contractNo);

// The contract (all columns and 合同类别) of exactly that number, joined to
// its type, with the server's present date as 服务器日期 (what the plan lines
// are due against) read in the same statement; nullopt when none.
std::optional<db::Row> ReadViewerContract(const db::Db &db, const QString &contractNo);
// Its statement.
db::Statement ViewerContractStatement(db::Engine engine, const QString &contractNo);

// "未找到" + number + "编号的合同信息".
QString ContractNotFoundText(const QString &contractNo);

enum class PlanKind { None, Payment, Receipt };
PlanKind PlanKindOf(const QString &category);

struct PlanLine {
    qint64 id = 0;
    QDate date;
    Money amount;
    std::optional<Money> balance; // 余额 (NULL stays empty)
    QString accounts;             // the records' 科目代号, distinct, comma-separated
    Money done() const { return amount - balance.value_or(Money()); }
    // Due today or earlier with something still open.
    bool pastDue(const QDate &today) const { return date <= today && balance && !balance->isZero(); }
};

// The plan lines in date order, each once, with the codes of its live
// payment records (voided ones left out) or of its receipts.
QList<PlanLine> ReadPlanLines(const db::Db &db, const QString &contractNo, PlanKind kind);

// The plan grid's format string and the totals line.
QString PlanFormatString(PlanKind kind);
QString PlanTotalsText(PlanKind kind, const QList<PlanLine> &lines);

// "#.00": no digit before the point below 1 (0.5 ".50", 0 ".00").
QString ViewerAmountText(const Money &amount);

// The end date recomputed from the effective date and the term typed with
// its unit ("年", "月", "日"): the number at the start of the term, rounded;
// nullopt when nothing is to be done (empty term, other unit). `outOfRange`
// is set when the date leaves 1000-01-01 … 9999-12-31.
std::optional<QDate> RecomputeEndDate(const QDate &effective, const QString &term, const QString &unit,
                                      bool *outOfRange = nullptr);
QString EndDateOutOfRangeText();

} // namespace contracts

// A contract's payment or receipt plan as the plan window keeps it: the dated
// instalments of one contract, each with its amount, its open balance (余额)
// and a condition. Reads, the save of a whole edited plan and the deletions.
//
// Guarantees: a save is all or nothing (one transaction) and writes only rows
// of its own contract; it refuses, naming the row, an amount or balance that
// is no number and a date text that is no date; it writes a stored row's 余额
// only when the user changed it, so a payment booked meanwhile stays. Rows
// that payments (receipts) were booked against are never deleted.
#pragma once

#include "common/db.h"
#include "common/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace contracts::payments {

enum class PlanKind { Payment, Receipt };

// The table and column names of a plan kind.
struct PlanTable {
    QString table;           // 合同付款计划表 / 合同收款计划表
    QString dateColumn;      // 付款日期 / 收款日期
    QString amountColumn;    // 付款金额 / 收款金额
    QString conditionColumn; // 付款条件 / 收款条件
    QString recordTable;     // 合同付款记录 / 合同收款记录
    QString recordKey;       // 合同付款计划ID / 合同收款计划ID
    QString recordWord;      // 付款 / 收款
};
const PlanTable &PlanTableOf(PlanKind kind);

// A stored plan row; NULL values are empty (no date, no amount).
struct StoredPlanRow {
    qint64 id = 0;
    QString contractNo;
    QDate date;
    std::optional<Money> amount;
    std::optional<Money> balance;
    QString condition;
};

// The contract's rows by date, then ID; rows without a date come first.
QList<StoredPlanRow> ReadPlanRows(const db::Db &db, PlanKind kind, const QString &contractNo);

// A plan date as the plan grid shows it ("" for none).
QString PlanRowDateText(const QDate &date);
// A plan date typed or generated: 2009-06-05, 2009-06-5, 2009/6/5 or
// 20090605; invalid for anything else.
QDate ReadPlanDate(const QString &text);

// One grid row handed to the save.
struct PlanEntry {
    qint64 id = 0;            // 0: not stored yet
    QString dateText;
    QString amountText;       // "" stores NULL
    QString balanceText;      // "" stores NULL
    QString condition;        // "" stores NULL
    bool balanceEdited = true; // false: the stored 余额 is left as it is
};

struct PlanSaveResult {
    bool saved = false;
    QString refusal;    // why nothing was written
    QList<qint64> ids;  // per entry: its stored ID
};

// Saves the entries in one transaction: stored rows of the contract are
// updated, new ones inserted with the contract number. A row stored before
// that is gone (deleted elsewhere) refuses the whole save.
PlanSaveResult SavePlanRows(const db::Db &db, PlanKind kind, const QString &contractNo,
                            const QList<PlanEntry> &entries);

// Whether payments (receipts) are booked against the row: live payment
// records (作废 not 1), any receipt record.
bool HasBookedRecords(const db::Db &db, PlanKind kind, qint64 planId);

enum class DeleteOutcome { Deleted, Booked, Gone };
// Deletes one stored row of the contract unless records are booked on it.
DeleteOutcome DeletePlanRow(const db::Db &db, PlanKind kind, const QString &contractNo, qint64 planId);

// Deletes every row of the contract but those with booked records, which
// are returned (by date).
QList<StoredPlanRow> ClearPlan(const db::Db &db, PlanKind kind, const QString &contractNo);

// "2025-01-05的计划已有付款记录，不能删除" for the rows kept (one line each).
QString BookedRowsText(PlanKind kind, const QList<StoredPlanRow> &kept);

} // namespace contracts::payments

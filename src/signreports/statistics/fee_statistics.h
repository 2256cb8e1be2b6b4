// The fee-collection assessment statistics: what the monthly fee ledger
// (WYZJ) records as received for the estates of one department and a set of
// fee items, in a year up to a chosen month. Both statistics read the ledger
// in one grouped statement and place the groups by table; they write nothing.
//
// Charge months (ZJ_CNY) are six characters, year and month, compared as
// text. A line whose charge month has another form (or none) is left out of
// every cell and counted in `skippedLines`, so a grid is never half-filled.
#pragma once

#include "common/db.h"
#include "common/money.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace signreports::statistics {

// The inputs the window hands over.
struct FeeStatisticsInput {
    QString departmentCode;  // 职能部门编号 of the chosen department
    QStringList itemCodes;   // ticked fee items (SETUPSFXM.DH), in list order
    int year = 0;            // the statistics year
    int month = 0;           // the statistics month, 1 to 12
};

// "#.00": two decimals, no digit before the point below 1 (.00, .50, -12.00).
QString FormatCents(Money amount);
// An amount in its shortest decimal form (1234.5, 100, -0.25).
QString ShortestAmount(Money amount);
// The number at the start of a cell's text ("" and ".50" read 0 and 0.5).
Money CellValue(const QString &text);

// A year-month as typed: six digits, a year and a month 01 to 12.
bool IsValidYearMonth(const QString &text);
// Year and month of a six-character charge month, or nullopt for any other form.
std::optional<std::pair<int, int>> ChargeMonth(const QString &text);

// A statement and its bound values.
struct Statement {
    QString sql;
    db::Params params;
};
// The grouped ledger read of each statistic (columns 块, 项目, 年月, 金额, 行数).
// Lines with a charge month of another form come in groups of their own for
// the loader to count; the advance-receipt read gives those not of six digits
// one group whose 年月 is NULL, and its form differs by engine.
Statement AdvanceReceiptStatement(db::Engine engine, const FeeStatisticsInput &in);
Statement ActualReceiptStatement(db::Engine engine, const FeeStatisticsInput &in);

// ---- 预收: receipts by receipt month --------------------------------------

// The grid's data rows 2 to 15 and columns 1 to 14 (index [row - 2][col - 1]);
// "" where nothing was written.
struct AdvanceReceipts {
    QString cells[14][14];
    int skippedLines = 0;
};

// One receipt block: a grid row, the receipt window [from, to) and the charge
// months of the year it spreads over the month columns (after `chargeAfter`,
// up to December; 0 = the whole year; 13 = none), whether it runs for the
// statistics month, and which of its month cells count toward its total.
struct ReceiptBlock {
    int gridRow;
    int receiptMonth;   // 0 = before the year, else the month of the year
    int chargeAfter;    // month columns are charge months > chargeAfter
    bool countsAllCells; // false: only charge months up to the statistics month
};
const QVector<ReceiptBlock> &ReceiptBlocks();

AdvanceReceipts AdvanceReceiptStatistic(const db::Db &db, const FeeStatisticsInput &in);

// ---- 实收: receipts by fee item -------------------------------------------

struct ItemRow {
    QString code;
    QString cells[6]; // [0] unused (the name column), [1] the total, [2..5] the spans
};

struct ActualReceipts {
    QVector<ItemRow> rows; // one per ticked item, in list order
    QString total[6];      // the total row, columns 1 to 5
    int skippedLines = 0;
};

// The span column of a charge month for the statistics year and month: 2
// before the year, 3 January up to the month, 4 after the month up to
// December, 5 after the year.
int ChargeSpanOf(int chargeYear, int chargeMonth, int year, int month);

ActualReceipts ActualReceiptStatistic(const db::Db &db, const FeeStatisticsInput &in);

} // namespace signreports::statistics

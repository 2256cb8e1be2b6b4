// The average-score statistics of one scheme and evaluation date: every
// evaluee's weighted item scores side by side, each evaluee's total and
// score text, the averages of every column (halves to the even hundredth)
// and the evaluees whose total lies below the overall average, sorted by
// their score. Item columns come in item-number order, evaluees in rank
// order (unranked last, then by sheet); a sheet without a rank shows an
// empty rank. Reads only.
#pragma once

#include "results_common.h"

#include <optional>

namespace evaluation::results {

// The distinct evaluation dates (考评日期) of a scheme, newest first.
QList<QDateTime> EvaluationDates(const db::Db &db, qint64 scheme);

struct StatsRow {
    QString object;
    QStringList cells;       // one per item column, "#0.00" or "" when the evaluee has no such item
    QString total;           // the 项目平均分 column: the evaluee total, "#0.00"
    QString score;           // 考评得分: the grade, else the total "#0.00", else "0"
    std::optional<int> rank; // 排序
};
struct BelowAverage {
    QString object, score, rank;
};
struct AverageStats {
    QStringList items;       // the item columns' names, trimmed
    QList<StatsRow> rows;
    QStringList averages;    // the 总计 row from column 2 on: items, total, score
    QList<BelowAverage> below;
};
AverageStats ComputeAverageStats(const db::Db &db, qint64 scheme, const QDateTime &date);
// The two statements the statistics read: the item columns, then every
// sheet item of the date in rank order.
QList<db::Statement> AverageStatsStatements(qint64 scheme, const QDateTime &date);

} // namespace evaluation::results

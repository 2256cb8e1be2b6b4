/*
 * Builds the statistics table of one scheme on one evaluation date. One query yields the item
 * columns, a second streams the sheet items, which are folded into a row per evaluated object with
 * weighted cells and a total. The averages are then taken from the finished texts, and the rows
 * whose total lies under the average total are listed apart. Each stage reads what the one before
 * it left in the result, so their order matters.
 */
#include "average_stats.h"

#include "platform/vb.h"

#include <QHash>
#include <algorithm>

namespace evaluation::results {

QList<QDateTime> EvaluationDates(const db::Db &db, qint64 scheme)
{
    QList<QDateTime> out;
    db.forEach(QStringLiteral("SELECT DISTINCT 考评日期 FROM 考评表索引 WHERE 标识ID = ? AND 考评日期 IS NOT NULL"
                              " ORDER BY 考评日期 DESC"),
               {scheme}, [&](const db::Row &r) { out.append(r.dateTime(QStringLiteral("考评日期"))); });
    return out;
}

namespace {

// Numbers before texts; numbers by value, texts by their characters.
bool GenericLess(const QString &a, const QString &b)
{
    // Numeric texts must be compared as values, since by characters "10" would come before "9";
    // here the order is "9", "10", then any text that is not a number.
    const bool na = vb::IsNumeric(a), nb = vb::IsNumeric(b);
    if (na && nb)
        return vb::CDbl(a) < vb::CDbl(b);
    if (na != nb)
        return na;
    return a < b;
}

} // namespace

namespace {

// The sheets of a scheme's evaluation date, joined to their items. A round's
// sheets are written together, so their keys lie close: the items are read
// within the first and last of those keys, through the items' index, not
// from the whole table.
QString datedSheetItems()
{
    const QString sheets = QStringLiteral("FROM 考评表索引 WHERE 标识ID = ? AND 考评日期 = ?");
    return QStringLiteral("FROM 考评表 t INNER JOIN 考评表索引 i ON t.考评表索引ID = i.考评表ID WHERE i.标识ID = ? AND i.考评日期 = ?"
                          " AND t.考评表索引ID BETWEEN (SELECT MIN(考评表ID) %1) AND (SELECT MAX(考评表ID) %1)")
        .arg(sheets);
}

} // namespace

QList<db::Statement> AverageStatsStatements(qint64 scheme, const QDateTime &date)
{
    // Three pairs, because the scheme and date are bound once in the outer WHERE and once in each
    // of the MIN and MAX subqueries, where arg() fills both %1 marks.
    const db::Params dated{scheme, date, scheme, date, scheme, date};
    return {{QStringLiteral("SELECT t.项目名称, MIN(t.项目编号) AS 编号 ") + datedSheetItems()
                 + QStringLiteral(" GROUP BY t.项目名称 ORDER BY 编号, t.项目名称"),
             dated},
            {QStringLiteral("SELECT i.考评表ID, i.考评对象, i.考评结果, i.考评分值, i.排序, t.项目名称, t.分值, t.权重 ")
                 + datedSheetItems()
                 + QStringLiteral(" ORDER BY CASE WHEN i.排序 IS NULL THEN 1 ELSE 0 END, i.排序, i.考评表ID, t.ID"),
             dated}};
}

AverageStats ComputeAverageStats(const db::Db &db, qint64 scheme, const QDateTime &date)
{
    AverageStats s;
    const QList<db::Statement> statements = AverageStatsStatements(scheme, date);
    // Item columns by item number; names that differ only in surrounding
    // blanks share one column.
    db.forEach(statements[0].sql, statements[0].params, [&](const db::Row &r) {
                   const QString name = r.str(QStringLiteral("项目名称")).trimmed();
                   if (!s.items.contains(name))
                       s.items.append(name);
               });
    if (s.items.isEmpty())
        return s;

    double running = 0;
    auto closeRow = [&] {
        // Runs before a new row is appended, so last() is still the row the sum belongs to. The
        // final row has no successor and needs the call after the read.
        if (!s.rows.isEmpty()) {
            s.rows.last().total = TwoDecimals(running);
        }
        running = 0;
    };
    QHash<QString, int> columnOf;
    for (int i = 0; i < s.items.size(); ++i)
        columnOf.insert(s.items[i], i);
    // Every sheet item of the date: read by position, the columns looked up
    // once.
    int object = -1, result = -1, score = -1, rank = -1, item = -1, value = -1, weight = -1;
    db.read(statements[1].sql, statements[1].params, [&](const db::Cursor &r) {
        if (object < 0) {
            object = r.indexOf(QStringLiteral("考评对象"));
            result = r.indexOf(QStringLiteral("考评结果"));
            score = r.indexOf(QStringLiteral("考评分值"));
            rank = r.indexOf(QStringLiteral("排序"));
            item = r.indexOf(QStringLiteral("项目名称"));
            value = r.indexOf(QStringLiteral("分值"));
            weight = r.indexOf(QStringLiteral("权重"));
        }
        const QString name = r.str(object);
        // Only neighbouring records are merged: sheets of the same object that follow each other
        // share a row, which keeps the score and rank of the first, while a different object in
        // between starts a second row.
        if (s.rows.isEmpty() || s.rows.last().object != name) {
            closeRow();
            StatsRow row;
            row.object = name;
            row.cells = QStringList(s.items.size(), QString());
            if (!r.isNull(result))
                row.score = r.str(result);
            else if (!r.isNull(score))
                row.score = TwoDecimals(r.toDouble(score));
            else
                row.score = QStringLiteral("0");
            if (!r.isNull(rank))
                row.rank = r.toInt(rank);
            s.rows.append(row);
        }
        const auto col = columnOf.constFind(r.str(item).trimmed());
        if (col == columnOf.cend())
            return;
        const double weighted = r.toDouble(value) * r.toDouble(weight) / 100;
        // A value of 80 with weight 25 adds 20. Repeated items add up in one cell, which is
        // re-read from its rounded text, while the running sum stays unrounded, so a total can
        // differ from the sum of its cells.
        QString &cell = s.rows.last().cells[*col];
        cell = TwoDecimals(vb::Val(cell) + weighted);
        running += weighted;
    });
    closeRow();

    // The 总计 row over the texts shown.
    const int columns = s.items.size() + 2;
    // The two columns after the items are the total, at index items.size(), and the score. Every
    // row adds a value, so an object lacking an item still counts in that item's divisor.
    for (int c = 0; c < columns; ++c) {
        QList<double> values;
        for (const StatsRow &row : s.rows) {
            const QString text = c < s.items.size() ? row.cells[c] : (c == s.items.size() ? row.total : row.score);
            values.append(vb::Val(text));
        }
        s.averages.append(TwoDecimals(AverageHalfEven(values)));
    }

    const double average = vb::Val(s.averages[s.items.size()]);
    // The comparison is strict: a total equal to the average at two decimals is not listed.
    for (const StatsRow &row : s.rows)
        if (vb::RoundHalfUp(vb::Val(row.total), 2) < vb::RoundHalfUp(average, 2))
            s.below.append({row.object, row.score, row.rank ? QString::number(*row.rank) : QString()});
    // Ascending by score; the stable sort leaves equal scores in table order.
    std::stable_sort(s.below.begin(), s.below.end(),
                     [](const BelowAverage &a, const BelowAverage &b) { return GenericLess(a.score, b.score); });
    return s;
}

} // namespace evaluation::results

#include "fee_statistics.h"

#include "signreports/signreport_schema.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <array>

namespace signreports::statistics {

QString FormatCents(Money amount)
{
    const Money r = amount.rounded(2);
    QString s = r.format(2);
    if (r.units() > -Money::Scale && r.units() < Money::Scale) // no digit before the point
        s.remove(s.indexOf(QLatin1Char('0')), 1);
    return s;
}

QString ShortestAmount(Money amount)
{
    QString s = amount.toDecimalString();
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s == QStringLiteral("-0") ? QStringLiteral("0") : s;
}

Money CellValue(const QString &text)
{
    // The leading number: sign, digits, one point, digits.
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    bool point = false;
    while (i < t.size() && (t[i].isDigit() || (!point && t[i] == QLatin1Char('.')))) {
        point = point || t[i] == QLatin1Char('.');
        ++i;
    }
    QString number = t.left(i);
    if (number.startsWith(QLatin1Char('.')) || number.startsWith(QStringLiteral("-.")))
        number.insert(number.indexOf(QLatin1Char('.')), QLatin1Char('0'));
    return Money::parse(number).value_or(Money());
}

std::optional<std::pair<int, int>> ChargeMonth(const QString &text)
{
    if (text.size() != 6)
        return std::nullopt;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int month = text.mid(4, 2).toInt();
    if (month < 1 || month > 12)
        return std::nullopt;
    return std::make_pair(text.left(4).toInt(), month);
}

bool IsValidYearMonth(const QString &text)
{
    const auto ym = ChargeMonth(text);
    return ym && ym->first >= 1;
}

namespace {

QDateTime firstOf(int year, int month)
{
    return QDateTime(QDate(year + (month - 1) / 12, (month - 1) % 12 + 1, 1), QTime(0, 0));
}

// One summed cell: written when a group fell into it; NULL sums read as 0.
struct Cell {
    bool written = false;
    bool anyAmount = false;
    Money sum;
    void add(const db::Row &r)
    {
        written = true;
        if (!r.isNull(QStringLiteral("金额"))) {
            anyAmount = true;
            sum += r.money(QStringLiteral("金额"));
        }
    }
};

} // namespace

namespace {

// The ticked items and the department, last in both statements.
void bindFilter(Statement &st, const FeeStatisticsInput &in)
{
    for (const QString &code : in.itemCodes)
        st.params << code;
    st.params << in.departmentCode;
}

// `WYZJ.ZJ_SKRQ < ?`, the receipt date before a bound date. On SQLite the
// line's date is compared without its column's numeric affinity (+), which
// would try to read each stored date text as a number first, and the bound
// date is made text of the database's encoding once (CAST), not converted
// from the driver's UTF-16 again at every comparison.
QString receivedBefore(db::Engine engine)
{
    return engine == db::Engine::SQLite ? QStringLiteral("+WYZJ.ZJ_SKRQ < CAST(? AS TEXT)") : QStringLiteral("WYZJ.ZJ_SKRQ < ?");
}

// The receipt month of the year a line falls in (0 = before the year, 12 =
// December or later), by halving the twelve month boundaries: four
// comparisons a line instead of up to twelve.
QString receiptMonthCase(db::Engine engine, int year, int first, int last, db::Params &params)
{
    if (first == last)
        return QString::number(first);
    const int middle = (first + last) / 2;
    params << firstOf(year, middle + 1);
    const QString below = receiptMonthCase(engine, year, first, middle, params);
    const QString above = receiptMonthCase(engine, year, middle + 1, last, params);
    return QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(receivedBefore(engine), below, above);
}

} // namespace

Statement AdvanceReceiptStatement(db::Engine engine, const FeeStatisticsInput &in)
{
    Statement st;
    QStringList marks;
    for (int i = 0; i < in.itemCodes.size(); ++i)
        marks << QStringLiteral("?");
    const QString lines = QStringLiteral(" FROM WYZJ"
                                         " INNER JOIN 业主表 ON WYZJ.ZH_ID = 业主表.ZH_ID"
                                         " INNER JOIN 室表 ON 业主表.S_ID = 室表.S_ID"
                                         " INNER JOIN 楼表 ON 室表.L_ID = 楼表.L_ID"
                                         " INNER JOIN 设置管理处 ON 楼表.管理处 = 设置管理处.GYD_DH"
                                         " WHERE %1 AND WYZJ.ZJ_LX IN (%2) AND 设置管理处.对应部门代号 = ?")
                              .arg(receivedBefore(engine), marks.join(QLatin1Char(',')));
    // The end of the statistics month (December's runs to the first of January).
    const QDateTime end = firstOf(in.year, in.month + 1);
    if (engine == db::Engine::PostgreSQL) {
        // The server sums the groups in a hash table.
        const QString block = receiptMonthCase(engine, in.year, 0, 12, st.params);
        st.sql = QStringLiteral("SELECT %1 AS 块, '' AS 项目, WYZJ.ZJ_CNY AS 年月, SUM(WYZJ.ZJ_JE) AS 金额, COUNT(*) AS 行数")
                     .arg(block)
                 + lines + QStringLiteral(" GROUP BY 1, 3 ORDER BY 1, 3");
        st.params << end;
        bindFilter(st, in);
        return st;
    }
    // SQLite groups by sorting the lines it sums, so it sums only the lines
    // that can reach a cell or be counted, in three disjoint parts:
    // - charge months above the year's four digits (a range of the household
    //   index), six digits as one whole number behind the block: a key that
    //   sorts at a fraction of the cost of the block and the text. Of the
    //   well-formed ones only those after the receipt month (above the
    //   year's month 00 plus the block) are kept; six digits with another
    //   month keep their own key for the loader to count. The key is made
    //   once, in a subquery that LIMIT -1 keeps SQLite from merging into the
    //   grouping (which would make it again for the condition). Six
    //   characters are six digits when their leading whole number has six
    //   digits (no blank or sign fits before it) or, behind a leading zero,
    //   by the pattern; other forms share the NULL key;
    // - the other forms up to the year's four digits, through their own
    //   partial index where the database has it, else by the range;
    // - no charge month at all.
    const QString month = QStringLiteral("CAST(WYZJ.ZJ_CNY AS INTEGER)");
    const QString sixDigits = QStringLiteral("length(WYZJ.ZJ_CNY) = 6 AND (%1 >= 100000 OR WYZJ.ZJ_CNY GLOB '[0-9][0-9][0-9][0-9][0-9][0-9]')")
                                  .arg(month);
    const QString block = receiptMonthCase(engine, in.year, 0, 12, st.params);
    st.sql = QStringLiteral("SELECT k / 1000000 AS 块, '' AS 项目,"
                            " CASE WHEN k IS NULL THEN NULL ELSE printf('%06d', k % 1000000) END AS 年月,"
                            " SUM(je) AS 金额, COUNT(*) AS 行数 FROM (")
             + QStringLiteral("SELECT * FROM (SELECT CASE WHEN %1 THEN (%2) * 1000000 + %3 END AS k, WYZJ.ZJ_JE AS je")
                   .arg(sixDigits, block, month)
             + lines
             + QStringLiteral(" AND WYZJ.ZJ_CNY > ? LIMIT -1)"
                              " WHERE k IS NULL OR k % 1000000 > ? + k / 1000000 OR k % 100 NOT BETWEEN 1 AND 12")
             + QStringLiteral(" UNION ALL SELECT NULL, WYZJ.ZJ_JE") + lines
             + QStringLiteral(" AND WYZJ.ZJ_CNY <= ? AND NOT (%1 AND %2 % 100 BETWEEN 1 AND 12) AND ").arg(sixDigits, month)
             + WyzjChargeMonthOfAnotherForm()
             + QStringLiteral(" UNION ALL SELECT NULL, WYZJ.ZJ_JE") + lines
             + QStringLiteral(" AND WYZJ.ZJ_CNY IS NULL) GROUP BY k ORDER BY k");
    // The year's four digits and its month 00.
    const QString yearDigits = QStringLiteral("%1").arg(in.year, 4, 10, QLatin1Char('0'));
    st.params << end;
    bindFilter(st, in);
    st.params << yearDigits << qint64(in.year) * 100 << end;
    bindFilter(st, in);
    st.params << yearDigits << end;
    bindFilter(st, in);
    return st;
}

Statement ActualReceiptStatement(db::Engine engine, const FeeStatisticsInput &in)
{
    // The department's lines of the ticked items received from the first of
    // January up to the end of the statistics month, summed by item and
    // charge month; on PostgreSQL the household index answers alone (the
    // receipt dates bound its probes), the server sums in a hash table.
    // SQLite sorts the lines to group them, charge month first: the lines of
    // one month are few beside those of one item, so most comparisons end
    // at the month.
    QStringList marks;
    for (int i = 0; i < in.itemCodes.size(); ++i)
        marks << QStringLiteral("?");
    const QString receivedFrom = engine == db::Engine::SQLite ? QStringLiteral("+WYZJ.ZJ_SKRQ >= CAST(? AS TEXT)") : QStringLiteral("WYZJ.ZJ_SKRQ >= ?");
    Statement st{QStringLiteral("SELECT 0 AS 块, WYZJ.ZJ_LX AS 项目, WYZJ.ZJ_CNY AS 年月, SUM(WYZJ.ZJ_JE) AS 金额, COUNT(*) AS 行数 FROM WYZJ"
                                " INNER JOIN 业主表 ON WYZJ.ZH_ID = 业主表.ZH_ID"
                                " INNER JOIN 室表 ON 业主表.S_ID = 室表.S_ID"
                                " INNER JOIN 楼表 ON 室表.L_ID = 楼表.L_ID"
                                " INNER JOIN 设置管理处 ON 楼表.管理处 = 设置管理处.GYD_DH"
                                " WHERE %1 AND %2 AND WYZJ.ZJ_LX IN (%3) AND 设置管理处.对应部门代号 = ?"
                                " GROUP BY %4 ORDER BY 2, 3")
                     .arg(receivedBefore(engine), receivedFrom, marks.join(QLatin1Char(',')),
                          engine == db::Engine::SQLite ? QStringLiteral("3, 2") : QStringLiteral("2, 3")),
                 {}};
    st.params << firstOf(in.year, in.month + 1) << firstOf(in.year, 1);
    bindFilter(st, in);
    return st;
}

const QVector<ReceiptBlock> &ReceiptBlocks()
{
    // Before the year every charge month of the year is shown, but only those
    // up to the statistics month count toward the total; a receipt month
    // spreads over the charge months after it; December has only later years.
    static const QVector<ReceiptBlock> blocks = [] {
        QVector<ReceiptBlock> b{{2, 0, 0, false}};
        for (int m = 1; m <= 12; ++m)
            b.append({m + 2, m, m == 12 ? 12 : m, true});
        return b;
    }();
    return blocks;
}

AdvanceReceipts AdvanceReceiptStatistic(const db::Db &db, const FeeStatisticsInput &in)
{
    AdvanceReceipts out;
    if (in.itemCodes.isEmpty())
        return out;
    // [block][column 1..13]
    Cell cells[13][14];
    const Statement st = AdvanceReceiptStatement(db.engine(), in);
    db.forEach(st.sql, st.params, [&](const db::Row &r) {
        const int block = r.value(QStringLiteral("块")).toInt();
        const auto cm = ChargeMonth(r.str(QStringLiteral("年月")));
        if (!cm) {
            out.skippedLines += r.value(QStringLiteral("行数")).toInt();
            return;
        }
        const ReceiptBlock &b = ReceiptBlocks()[block];
        if (cm->first > in.year)
            cells[block][13].add(r);
        else if (cm->first == in.year && cm->second > b.chargeAfter)
            cells[block][cm->second].add(r);
    });

    for (const ReceiptBlock &b : ReceiptBlocks()) {
        if (b.receiptMonth > in.month)
            continue;
        QString *row = out.cells[b.gridRow - 2];
        Money total;
        cells[b.receiptMonth][13].written = true; // the later-years cell of a run block is always written
        for (int c = 1; c <= 13; ++c) {
            const Cell &cell = cells[b.receiptMonth][c];
            if (!cell.written)
                continue;
            row[c - 1] = cell.anyAmount ? FormatCents(cell.sum) : QStringLiteral("0.00");
            if (b.countsAllCells || c == 13 || c <= in.month)
                total += CellValue(row[c - 1]);
        }
        row[13] = FormatCents(total);
    }
    // The total row sums the receipt months of the year, not the row before it.
    for (int c = 0; c < 14; ++c) {
        Money sum;
        for (int r = 1; r <= 12; ++r)
            sum += CellValue(out.cells[r][c]);
        out.cells[13][c] = FormatCents(sum);
    }
    return out;
}

int ChargeSpanOf(int chargeYear, int chargeMonth, int year, int month)
{
    if (chargeYear < year)
        return 2;
    if (chargeYear > year)
        return 5;
    return chargeMonth <= month ? 3 : 4;
}

ActualReceipts ActualReceiptStatistic(const db::Db &db, const FeeStatisticsInput &in)
{
    ActualReceipts out;
    if (in.itemCodes.isEmpty())
        return out;
    QMap<QString, int> rowOf;
    for (const QString &code : in.itemCodes)
        if (!rowOf.contains(code)) {
            rowOf.insert(code, int(out.rows.size()));
            out.rows.append({code, {}});
        }
    QVector<std::array<Cell, 6>> cells(out.rows.size());
    const Statement st = ActualReceiptStatement(db.engine(), in);
    db.forEach(st.sql, st.params, [&](const db::Row &r) {
        const auto cm = ChargeMonth(r.str(QStringLiteral("年月")));
        if (!cm) {
            out.skippedLines += r.value(QStringLiteral("行数")).toInt();
            return;
        }
        const auto it = rowOf.constFind(r.str(QStringLiteral("项目")));
        if (it != rowOf.constEnd())
            cells[*it][ChargeSpanOf(cm->first, cm->second, in.year, in.month)].add(r);
    });

    Money totals[6];
    for (int i = 0; i < out.rows.size(); ++i) {
        ItemRow &row = out.rows[i];
        bool any = false;
        Money rowTotal;
        for (int c = 2; c <= 5; ++c) {
            const Cell &cell = cells[i][c];
            if (!cell.written)
                continue;
            any = true;
            row.cells[c] = cell.anyAmount ? ShortestAmount(cell.sum) : QStringLiteral("0.00");
            rowTotal += CellValue(row.cells[c]);
        }
        if (any)
            row.cells[1] = FormatCents(rowTotal);
        for (int c = 1; c <= 5; ++c)
            totals[c] += CellValue(row.cells[c]);
    }
    for (int c = 1; c <= 5; ++c)
        out.total[c] = FormatCents(totals[c]);
    return out;
}

} // namespace signreports::statistics

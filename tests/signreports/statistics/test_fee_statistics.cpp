// The fee-collection statistics on the small ledger of fee_fixture.h.
#include "fee_fixture.h"

#include "signreports/statistics/fee_statistics.h"

#include <map>

using namespace signreports::statistics;

namespace {

using Cells = std::map<std::pair<int, int>, const char *>; // (grid row, col) → text

// The default items leave out 04, so the 777 line of the ledger stays out of the sums, as does the
// 999 line of department D2.
FeeStatisticsInput d1(int month, QStringList items = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")})
{
    return {QStringLiteral("D1"), items, 2024, month};
}

// Every data cell of the 预收 grid (rows 2-15, columns 1-14) against `expected`; others empty.
void expectAdvance(const AdvanceReceipts &got, const Cells &expected, const char *label)
{
    // The grid numbers rows from 2 and columns from 1, the array both from 0: grid cell (5, 6) is
    // cells[3][5].
    for (int r = 2; r <= 15; ++r)
        for (int c = 1; c <= 14; ++c) {
            const auto it = expected.find({r, c});
            // A cell absent from the map must be empty. "0.00" and ".00" are not empty, so they
            // have to be listed.
            const QString want = it == expected.end() ? QString() : QString::fromUtf8(it->second);
            EXPECT_EQ(got.cells[r - 2][c - 1], want) << label << " cell (" << r << ", " << c << ")";
        }
}

} // namespace

// Pins the two ways of writing an amount. FormatCents gives two decimals and drops the zero before
// the point, so 0.5 is ".50" and -0.25 is "-.25"; 0.005 rounds up to ".01". ShortestAmount keeps
// the value unrounded, with its leading zero and no padding.
TEST(FeeStatisticsTexts, FormatsAndReadsBackAsTheGridShowsThem)
{
    const struct {
        const char *amount, *cents, *shortest;
    } cases[] = {{"0", ".00", "0"},         {"0.5", ".50", "0.5"},        {"-12", "-12.00", "-12"},
                 {"1234.5", "1234.50", "1234.5"}, {"100", "100.00", "100"}, {"-0.25", "-.25", "-0.25"},
                 {"0.005", ".01", "0.005"}};
    for (const auto &c : cases) {
        const Money m = *Money::parse(QString::fromLatin1(c.amount));
        EXPECT_EQ(FormatCents(m), QString::fromLatin1(c.cents)) << c.amount;
        EXPECT_EQ(ShortestAmount(m), QString::fromLatin1(c.shortest)) << c.amount;
    }
    // An empty cell counts as zero, so cells can be added up without a check first. The forms
    // without a leading zero must read back too, sign included.
    EXPECT_EQ(CellValue(QString()), Money());
    EXPECT_EQ(CellValue(QStringLiteral(".50")), Money::fromCents(50));
    EXPECT_EQ(CellValue(QStringLiteral("-.25")), Money::fromCents(-25));
    EXPECT_EQ(CellValue(QStringLiteral("1234.5")), Money::fromCents(123450));
}

// A valid text is six digits with a month from 01 to 12. Length alone is not enough: six blanks
// and " 20241" fail, and "000001" fails although its month is 01.
TEST(FeeStatisticsTexts, YearMonthsAndChargeMonths)
{
    const struct {
        const char *text;
        bool valid;
    } cases[] = {{"202401", true}, {"202412", true}, {"202413", false}, {"202400", false}, {"2024", false},
                 {"abcdef", false}, {"20240", false}, {"", false}, {"      ", false}, {" 20241", false},
                 {"2024-5", false}, {"000001", false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsValidYearMonth(QString::fromLatin1(c.text)), c.valid) << c.text;
    // A null text yields no charge month rather than a pair of zeros; a valid one splits into year
    // and month, "202503" into 2025 and 3.
    EXPECT_FALSE(ChargeMonth(QString()));
    EXPECT_EQ(*ChargeMonth(QStringLiteral("202503")), std::make_pair(2025, 3));
}

// The returned number is the column of the actual-receipts grid: 2 for years before the
// statistic's, 3 for January up to the statistic month, 4 for the rest of that year, 5 for later
// years. With month 6, June falls in column 3 and July in column 4; with month 12, December is
// still column 3.
TEST(FeeStatisticsTexts, ChargeSpansOfTheActualReceipts)
{
    const struct {
        int y, m, statMonth, col;
    } cases[] = {{2023, 12, 6, 2}, {2024, 1, 6, 3}, {2024, 6, 6, 3}, {2024, 7, 6, 4},
                 {2024, 12, 6, 4}, {2025, 1, 6, 5}, {2024, 12, 12, 3}, {2024, 1, 1, 3}, {2024, 2, 1, 4}};
    for (const auto &c : cases)
        EXPECT_EQ(ChargeSpanOf(c.y, c.m, 2024, c.statMonth), c.col) << c.y << c.m << " at " << c.statMonth;
}

// Block 0 is the row for receipts before the year, blocks 1 to 12 are the receipt months.
// chargeAfter equal to the receipt month means only later charge months are advances: the 10
// received on 1 June for June appears in no cell.
TEST(FeeStatisticsTexts, ReceiptBlocksRunInOrderWithTheirRowsAndWindows)
{
    const auto &blocks = ReceiptBlocks();
    // ASSERT rather than EXPECT, because the lines below index up to blocks[12].
    ASSERT_EQ(blocks.size(), 13);
    EXPECT_EQ(blocks[0].gridRow, 2);
    EXPECT_EQ(blocks[0].chargeAfter, 0);
    EXPECT_FALSE(blocks[0].countsAllCells);
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(blocks[m].receiptMonth, m);
        EXPECT_EQ(blocks[m].gridRow, m + 2);
        EXPECT_EQ(blocks[m].chargeAfter, m);
        EXPECT_TRUE(blocks[m].countsAllCells);
    }
}

TEST_F(FeeLedgerTest, AdvanceReceiptsAtJanuaryMayAndDecember)
{
    // December counts the last evening of the year and fills every row; May
    // leaves June to December empty and counts the row before the year up to
    // May (March and the later years, not September); January fills two rows.
    // Every receipt month that runs writes its later-years cell ("0.00" when
    // nothing matched) unless the case lists another text.
    const struct {
        int month;
        // Columns 1 to 12 are charge months of the year, 13 the later years and 14 the row total.
        // In row 2 the total takes only part of the cells: in May it is 100 + 30 = 130.00, with
        // the 50.50 for September shown but not added, and in January just 30.00.
        Cells cells;
        // Row 15 adds up the receipt months only, without row 2: December's column 3 is ".00"
        // although cell (2, 3) holds 100.00, and 1000 + 200 + 20 + 0.50 + 140.50 gives 1361.00.
        const char *totals[14];
        // The line charged "2024-5" was received in March, so May and December count it and
        // January does not.
        int skipped;
    } cases[] = {
        {12,
         {{{2, 3}, "100.00"}, {{2, 9}, "50.50"}, {{2, 13}, "30.00"}, {{2, 14}, "180.50"}, {{3, 2}, "1000.00"},
          {{3, 14}, "1000.00"}, {{4, 8}, "0.00"}, {{4, 14}, ".00"}, {{5, 13}, "100.50"}, {{5, 14}, "100.50"},
          {{6, 14}, ".00"}, {{7, 6}, "200.00"}, {{7, 14}, "200.00"}, {{8, 7}, "20.00"}, {{8, 14}, "20.00"},
          {{9, 14}, ".00"}, {{10, 14}, ".00"}, {{11, 14}, ".00"}, {{12, 14}, ".00"}, {{13, 12}, ".50"},
          {{13, 14}, ".50"}, {{14, 13}, "40.00"}, {{14, 14}, "40.00"}},
         {".00", "1000.00", ".00", ".00", ".00", "200.00", "20.00", ".00", ".00", ".00", ".00", ".50", "140.50", "1361.00"},
         1},
        {5,
         {{{2, 3}, "100.00"}, {{2, 9}, "50.50"}, {{2, 13}, "30.00"}, {{2, 14}, "130.00"}, {{3, 2}, "1000.00"},
          {{3, 14}, "1000.00"}, {{4, 8}, "0.00"}, {{4, 14}, ".00"}, {{5, 13}, "100.50"}, {{5, 14}, "100.50"},
          {{6, 14}, ".00"}, {{7, 6}, "200.00"}, {{7, 14}, "200.00"}},
         {".00", "1000.00", ".00", ".00", ".00", "200.00", ".00", ".00", ".00", ".00", ".00", ".00", "100.50", "1300.50"},
         1},
        {1,
         {{{2, 3}, "100.00"}, {{2, 9}, "50.50"}, {{2, 13}, "30.00"}, {{2, 14}, "30.00"}, {{3, 2}, "1000.00"},
          {{3, 14}, "1000.00"}},
         {".00", "1000.00", ".00", ".00", ".00", ".00", ".00", ".00", ".00", ".00", ".00", ".00", ".00", "1000.00"},
         0},
    };
    for (const auto &c : cases) {
        Cells want = c.cells;
        // try_emplace leaves a listed cell alone: March keeps its "100.50" in column 13, while
        // February gets "0.00". December's row 14 lists its own "40.00", hence the limit of 11.
        for (int r = 3; r <= std::min(c.month, 11) + 2; ++r)
            want.try_emplace({r, 13}, "0.00");
        for (int col = 1; col <= 14; ++col)
            want[{15, col}] = c.totals[col - 1];
        const AdvanceReceipts got = AdvanceReceiptStatistic(d, d1(c.month));
        expectAdvance(got, want, ("month " + std::to_string(c.month)).c_str());
        EXPECT_EQ(got.skippedLines, c.skipped) << c.month;
    }
}

// Compares two runs on the same ledger, before and after the odd lines, so the expected grid need
// not be repeated here.
TEST_F(FeeLedgerTest, AdvanceReceiptsLeaveEveryChargeMonthOfAnotherFormOutAndCountIt)
{
    // Texts that read as a number close to a real charge month (a blank, a
    // sign, four digits only, month 13, wide digits), and no charge month at
    // all: none reaches a cell, each is counted; a well-formed line beside
    // them still counts once.
    const AdvanceReceipts plain = AdvanceReceiptStatistic(d, d1(12));
    // Each of these lines carries 1000 and a receipt date inside the year, so one that slipped
    // into the sums would change a cell or a total.
    const char *forms[] = {" 20406", "20406 ", "+20406", "2024", "202413", "２０２４０６"};
    for (const char *form : forms)
        d.exec(QStringLiteral("INSERT INTO WYZJ (ZH_ID, ZJ_CNY, ZJ_LX, ZJ_JE, ZJ_SKRQ) VALUES (?, ?, '01', 1000, ?)"),
               {h1, QString::fromUtf8(form), QDateTime(QDate(2024, 3, 5), QTime(10, 0))});
    d.exec(QStringLiteral("INSERT INTO WYZJ (ZH_ID, ZJ_CNY, ZJ_LX, ZJ_JE, ZJ_SKRQ) VALUES (?, NULL, '01', 1000, ?)"),
           {h1, QDateTime(QDate(2024, 3, 5), QTime(10, 0))});
    const AdvanceReceipts odd = AdvanceReceiptStatistic(d, d1(12));
    // Covers the total row and total column as well as the month cells.
    for (int r = 0; r < 14; ++r)
        for (int c = 0; c < 14; ++c)
            EXPECT_EQ(odd.cells[r][c], plain.cells[r][c]) << "cell (" << r + 2 << ", " << c + 1 << ")";
    // Six forms from the list plus the line with a NULL charge month.
    EXPECT_EQ(odd.skippedLines, plain.skippedLines + 7);

    d.exec(QStringLiteral("INSERT INTO WYZJ (ZH_ID, ZJ_CNY, ZJ_LX, ZJ_JE, ZJ_SKRQ) VALUES (?, '202406', '01', 2, ?)"),
           {h1, QDateTime(QDate(2024, 3, 5), QTime(10, 0))});
    const AdvanceReceipts more = AdvanceReceiptStatistic(d, d1(12));
    EXPECT_EQ(more.cells[3][5], QStringLiteral("2.00")); // received in March, charged June
    EXPECT_EQ(more.skippedLines, odd.skippedLines);
}

// Works by difference, because for 2024 the ledger already holds one skipped line. A year below
// 1000 shows that the charge month is compared as six digits: "099906" with year 999 goes to row
// 5, column 6, and "100002" counts as a later year, column 13.
TEST_F(FeeLedgerTest, AdvanceReceiptsReadSixDigitChargeMonthsOfEveryYear)
{
    // One line of 7 added at a time: a charge month with a leading zero (a
    // year before 1000) is six digits like any other and reaches its cell;
    // six characters that start with five digits, and six digits with month
    // 00 or 13 of the year or before it, are other forms, counted.
    const struct {
        int year;
        const char *cny;
        QDate received;
        int row, col; // 0: counted, in no cell
    } cases[] = {
        {999, "099906", {999, 3, 5}, 5, 6},    {999, "099901", {998, 7, 1}, 2, 1},
        {999, "100002", {999, 12, 31}, 14, 13}, {999, "99906 ", {999, 3, 5}, 0, 0},
        {999, "09990a", {999, 3, 5}, 0, 0},    {2024, "202406", {2024, 3, 5}, 5, 6},
        {2024, "202400", {2023, 3, 5}, 0, 0},  {2024, "202313", {2024, 3, 5}, 0, 0},
    };
    for (const auto &c : cases) {
        const FeeStatisticsInput in{QStringLiteral("D1"), {QStringLiteral("01")}, c.year, 12};
        // Taken anew in each round, since the delete at the end of a round may change the ledger.
        const AdvanceReceipts before = AdvanceReceiptStatistic(d, in);
        d.exec(QStringLiteral("INSERT INTO WYZJ (ZH_ID, ZJ_CNY, ZJ_LX, ZJ_JE, ZJ_SKRQ) VALUES (?, ?, '01', 7, ?)"),
               {h1, QString::fromLatin1(c.cny), QDateTime(c.received, QTime(10, 0))});
        const AdvanceReceipts got = AdvanceReceiptStatistic(d, in);
        // Removes by charge month, so the "202406" case also takes out the ledger's own two lines
        // for that month. Cases added after it can't rely on those lines.
        d.exec(QStringLiteral("DELETE FROM WYZJ WHERE ZJ_CNY = ?"), {QString::fromLatin1(c.cny)});
        if (c.row == 0) {
            EXPECT_EQ(got.skippedLines, before.skippedLines + 1) << c.cny;
            // cells[13][13] is the grand total, row 15 and column 14.
            EXPECT_EQ(got.cells[13][13], before.cells[13][13]) << c.cny;
        } else {
            EXPECT_EQ(got.skippedLines, before.skippedLines) << c.cny;
            // Exactly 7.00 requires that the ledger has nothing in that cell; a new case must pick
            // a cell that is empty beforehand.
            EXPECT_EQ(got.cells[c.row - 2][c.col - 1], QStringLiteral("7.00")) << c.cny;
        }
    }
}

TEST_F(FeeLedgerTest, AdvanceReceiptsOfAnotherDepartmentOrNoItemsAreEmpty)
{
    // Department and items are combined: the only D2 line is for item 01 and the only line for
    // item 04 belongs to D1, so nothing matches. The rows still run, which is why later-years
    // cells read "0.00" and the grand total ".00".
    const AdvanceReceipts other = AdvanceReceiptStatistic(d, {QStringLiteral("D2"), {QStringLiteral("04")}, 2024, 12});
    EXPECT_EQ(other.cells[0][2], QString());
    EXPECT_EQ(other.cells[0][12], QStringLiteral("0.00"));
    EXPECT_EQ(other.cells[1][12], QStringLiteral("0.00"));
    EXPECT_EQ(other.cells[13][13], QStringLiteral(".00"));
    // With no items even the grand total stays empty, unlike the ".00" of a run that found
    // nothing.
    const AdvanceReceipts none = AdvanceReceiptStatistic(d, d1(12, {}));
    EXPECT_EQ(none.cells[13][13], QString());
}

// Items 01 and 03 share a name and must still get separate rows. Grouping by name would merge the
// 20 of item 03 into item 01.
TEST_F(FeeLedgerTest, ActualReceiptsGroupByItemCodeAndShowAmountsAsStored)
{
    const struct {
        int month;
        // The first text of a row is a placeholder that keeps the index equal to the grid column;
        // it isn't compared. Column 1 is the item's total with two decimals, columns 2 to 5 show
        // the sums without padding: for June, 7.25 + 1222 + 100.5 makes "1329.75". Item 02 has
        // only a NULL amount by then, which shows as "0.00" and totals ".00", not as an empty
        // cell.
        const char *rows[3][6]; // item 01, 02, 03: columns 1-5
        // A total is written even when no item has an amount in the column, as ".00". The 20 of
        // item 03, charged for July, moves from column 4 in June to column 3 in December.
        const char *total[6];
        int skipped;
    } cases[] = {
        {6,
         {{"", "1329.75", "7.25", "1222", "", "100.5"}, {"", ".00", "", "", "0.00", ""}, {"", "20.00", "", "", "20", ""}},
         {"", "1349.75", "7.25", "1222.00", "20.00", "100.50"},
         1},
        {12,
         {{"", "1370.25", "7.25", "1222.5", "", "140.5"}, {"", "9.00", "", "9", "", ""}, {"", "20.00", "", "20", "", ""}},
         {"", "1399.25", "7.25", "1251.50", ".00", "140.50"},
         1},
        {1,
         {{"", "1012.00", "", "12", "1000", ""}, {"", "", "", "", "", ""}, {"", "", "", "", "", ""}},
         {"", "1012.00", ".00", "12.00", "1000.00", ".00"},
         0},
    };
    for (const auto &c : cases) {
        const ActualReceipts got = ActualReceiptStatistic(d, d1(c.month));
        // An item without receipts keeps its row, as 02 and 03 do in January, so the count is
        // always that of the requested items. The assertion also guards the indexing below.
        ASSERT_EQ(got.rows.size(), 3);
        for (int i = 0; i < 3; ++i)
            for (int col = 1; col <= 5; ++col)
                EXPECT_EQ(got.rows[i].cells[col], QString::fromLatin1(c.rows[i][col]))
                    << "month " << c.month << " item " << i << " col " << col;
        for (int col = 1; col <= 5; ++col)
            EXPECT_EQ(got.total[col], QString::fromLatin1(c.total[col])) << "month " << c.month << " total col " << col;
        EXPECT_EQ(got.skippedLines, c.skipped) << c.month;
    }
}

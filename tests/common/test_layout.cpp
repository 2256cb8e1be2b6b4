/*
 * Checks where a form lands when it is centred over an MDI area, and which widths the two
 * column-fitting functions give a grid. Expected values are worked out in the tests themselves,
 * from the viewport's size and from QFontMetrics in the form's font. Text is measured in pixels
 * while column widths are in twips, so expected widths pass through PixelsToTwipsX before a margin
 * is added. Both functions fit the same columns; they differ in the rest, which the first leaves
 * as they were and the second sets to zero.
 */
#include "common/layout.h"

#include "platform/flexgrid.h"
#include "platform/twips.h"
#include "services_fixture.h"

#include <QFontMetrics>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

TEST(CenterFormInMdi, ChildGoesToTheMiddleOfTheClientAreaEvenWhenLarger)
{
    QMainWindow main;
    auto *area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(900, 700);
    main.show();
    // Read after show(), when the layout has given the area its size. The viewport, not the main
    // window, is the reference for the positions below.
    const QSize client = area->viewport()->size();
    ASSERT_GT(client.width(), 0);

    // The second window is 100 pixels wider than the client area, so its centred x is -100 / 2 =
    // -50 and must not be clamped to 0.
    const struct {
        int w, h;
    } sizes[] = {{300, 200}, {client.width() + 100, 150}};
    for (const auto &s : sizes) {
        auto *form = new QWidget;
        QMdiSubWindow *sub = area->addSubWindow(form);
        sub->resize(s.w, s.h);
        sub->show();
        // The inner form is passed, but it is the subwindow around it that has to move.
        CenterFormInMdi(form, area);
        EXPECT_EQ(sub->pos(), QPoint((client.width() - s.w) / 2, (client.height() - s.h) / 2)) << s.w;
    }
    // The list is in order of creation by default, so the last entry is the oversized window.
    EXPECT_LT(area->subWindowList().last()->x(), 0);

    // A separate window is centred over the client area on the screen.
    QWidget dialog;
    dialog.resize(200, 100);
    CenterFormInMdi(&dialog, area);
    const QPoint origin = area->viewport()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(dialog.pos(), QPoint(origin.x() + (client.width() - 200) / 2, origin.y() + (client.height() - 100) / 2));
}

// Sets up a grid in which each column stands for one case, with a form font much larger than the
// grid's so that measuring in the wrong font shows up in the widths.
class AutoFitTest : public ::testing::Test {
protected:
    platform::FlexGrid grid;
    QWidget form;
    void SetUp() override
    {
        // The form's font, not the grid's, measures the text.
        QFont big = form.font();
        big.setPointSize(30);
        form.setFont(big);
        grid.setCols(4);
        grid.setRows(3);
        grid.setFixedRows(1);
        grid.setFixedCols(0);
        // Column 0 is widest in its header, column 1 in a body cell, column 2 is empty, and column
        // 3 holds a long text that must not count.
        const char *cells[3][4] = {{"一个很长的标题", "短", "", "无关"},
                                   {"甲", "较长的内容文字", "", "很长很长很长的文字"},
                                   {"乙乙", "丙", "", "x"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                grid.setTextMatrix(r, c, QString::fromUtf8(cells[r][c]));
        for (int c = 0; c < 3; ++c)
            grid.setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);
        // Column 3 keeps the general fixed alignment.
        grid.setColAlignmentFixed(3, platform::FlexGrid::flexAlignGeneral);
        // A known starting width, so that a column left alone can be told from a fitted one.
        for (int c = 0; c < 4; ++c)
            grid.setColWidth(c, 1000);
    }
    int expected(const char *text) const
    {
        // The 90 twips are the margin added to the widest text.
        return platform::PixelsToTwipsX(QFontMetrics(form.font()).horizontalAdvance(QString::fromUtf8(text))) + 90;
    }
    // Widths go through pixels, so they come back to within a pixel.
    static constexpr int kTolerance = 30;
};

TEST_F(AutoFitTest, WidestCellDecidesHeaderIncluded)
{
    AutoFitGridColumns(&grid, &form);
    EXPECT_NEAR(grid.ColWidth(0), expected("一个很长的标题"), kTolerance);
    EXPECT_NEAR(grid.ColWidth(1), expected("较长的内容文字"), kTolerance);
    EXPECT_EQ(grid.ColWidth(2), 90); // empty cells: the margin alone
    EXPECT_NEAR(grid.ColWidth(3), 1000, kTolerance);
    // Guards against measuring in the grid's font: the 30 point form font must give more than
    // twice that width.
    EXPECT_GT(grid.ColWidth(0), 2 * platform::PixelsToTwipsX(QFontMetrics(grid.font()).horizontalAdvance(QStringLiteral("一个很长的标题"))));

    // Runs on the grid the first call has already fitted: fitted columns come out the same again,
    // while column 3 drops from 1000 to 0.
    AutoFitGridColumns2(&grid, &form);
    EXPECT_NEAR(grid.ColWidth(0), expected("一个很长的标题"), kTolerance);
    EXPECT_EQ(grid.ColWidth(3), 0);
}

// With no rows there is nothing to measure, so even the centred columns count as not fitted: the
// first function keeps their 1000 twips and the second sets them to 0.
TEST_F(AutoFitTest, GridWithoutRows)
{
    grid.setRows(0);
    AutoFitGridColumns(&grid, &form);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(grid.ColWidth(c), 1000, kTolerance) << c;
    AutoFitGridColumns2(&grid, &form);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(grid.ColWidth(c), 0) << c;
}

// Every cell measured on its own, line by line, in `font`: the width each
// column had before the grid measured whole columns (the margin the grid's
// own where that is wider than 90 twips; an empty column 90 twips).
int widthCellByCell(const platform::FlexGrid &grid, int col, const QFont &font)
{
    const QFontMetrics fm(font);
    int width = 0;
    // Starts at row 0, so the header is measured like any other cell. A cell counts as wide as its
    // widest line: "a\nb" is measured as "a" and "b", and "\n\n" gives 0 pixels and so the bare
    // 90.
    for (int r = 0; r < grid.Rows(); ++r) {
        int pixels = 0;
        for (const QString &line : grid.TextMatrix(r, col).split(QLatin1Char('\n')))
            pixels = std::max(pixels, fm.horizontalAdvance(line));
        // An empty text takes the margin alone; beside a text the grid's own
        // room where that is wider.
        width = std::max(width, pixels == 0 ? 90 : platform::PixelsToTwipsX(pixels) + std::max(90, grid.cellPaddingTwips()));
    }
    return width;
}

TEST(AutoFitGridColumns, WidthsAreThoseOfEveryCellMeasuredOnItsOwn)
{
    QFont letterSpaced;
    letterSpaced.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    QFont serif(QStringLiteral("DejaVu Serif"), 13);
    QFont big;
    big.setPointSize(24);
    // The first three columns take their texts from rows; the fourth is added by the loop below
    // and gets no text.
    const struct Case {
        const char *name;
        QFont formFont; // the default font: the form and the grid share it
        bool gridOwnFont;
        std::vector<std::vector<const char *>> rows; // row 0 is the head
    } cases[] = {
        {"Chinese heads wider than their cells", QFont(), false,
         {{"一个很长的标题", "短", "业户"}, {"甲", "较长的内容文字", "乙"}, {"乙乙", "丙", "以前年度"}}},
        {"dates, amounts and codes", QFont(), false,
         {{"日期", "金额", "编号"}, {"2024-12-31 23:59:59", "1,234,567.00", "D0001-3"},
          {"2024-01-01", "-35.20", "D12"}, {"2031-11-11 11:11:11", "123.45", "W-W-W"}}},
        {"a kerned text that sums wider than a plainer one measures", QFont(), false,
         {{"", "", ""}, {"AVAV Wave To", "LT Yo Ta Te", "office efficient"}, {"Hello, World", "LLTT nn", "Room 12, Block Q"},
          {"AVAVAVAVAV", "Hello 1234567", "oooooooooooooo"}}},
        {"lines measured one by one", big, false,
         {{"标题\n第二行很长很长", "a\nb", ""}, {"短\n短", "AVAV\nhello world", "x\n"}, {"\n", "第一行\n\n第三行", "\n\n"}}},
        {"empty columns take the margin alone", QFont(), false, {{"", "", ""}, {"", "", ""}}},
        {"the form's font, not the grid's", serif, true,
         {{"栏目", "Value", "Total"}, {"甲乙丙丁", "Wave To AV", "12.50"}, {"业户123号", "yy", "99,999.99"}}},
        {"letter spacing", letterSpaced, false, {{"WAVE", "一二三", "1"}, {"iiiiiiiiii", "AV", "11111111"}}},
        {"shaped scripts and marks", QFont(), false,
         {{"ज़ाँच", "مرحبا بالعالم", "e\u0301e\u0301e\u0301"}, {"abc", "abcdef", "eee"}, {"जाँच परीक्षा", "ab", "e\u0301"}}},
        {"a grid without rows", QFont(), false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs once for each function, on a new form and grid, so neither starts from
        // widths the other has set.
        for (bool always : {false, true}) {
            QWidget form;
            form.setFont(c.formFont);
            // The grid is a child of the form and takes over its font unless it is given its own.
            // Being declared after the form, it is destroyed first, so the form does not delete it
            // a second time.
            platform::FlexGrid grid(&form);
            if (c.gridOwnFont)
                grid.setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
            grid.setCols(4);
            grid.setRows(int(c.rows.size()));
            // An empty grid cannot have a header row, so the fixed rows go down to 0 with it.
            grid.setFixedRows(c.rows.empty() ? 0 : 1);
            grid.setFixedCols(0);
            for (int r = 0; r < int(c.rows.size()); ++r)
                for (int col = 0; col < 3; ++col)
                    grid.setTextMatrix(r, col, QString::fromUtf8(c.rows[size_t(r)][size_t(col)]));
            for (int col = 0; col < 3; ++col)
                grid.setColAlignmentFixed(col, platform::FlexGrid::flexAlignLeftCenter);
            grid.setColAlignmentFixed(3, platform::FlexGrid::flexAlignGeneral);
            for (int col = 0; col < 4; ++col)
                grid.setColWidth(col, 777);
            std::vector<int> expected;
            // Worked out before the fitting call. Column 3, and all four columns of a grid without
            // rows, expect 777 from the first function and 0 from the second.
            for (int col = 0; col < 4; ++col) {
                const bool fitted = col < 3 && grid.Rows() > 0;
                expected.push_back(fitted ? widthCellByCell(grid, col, form.font()) : (always ? 0 : 777));
            }
            if (always)
                AutoFitGridColumns2(&grid, &form);
            else
                AutoFitGridColumns(&grid, &form);
            // Compared exactly, with no tolerance as in AutoFitTest: a column that differs from
            // the cell-by-cell width by one pixel is a failure.
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(grid.ColWidth(col), expected[size_t(col)]) << "column " << col << (always ? " (2)" : "");
        }
    }
}

} // namespace

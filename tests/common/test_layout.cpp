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
    const QSize client = area->viewport()->size();
    ASSERT_GT(client.width(), 0);

    const struct {
        int w, h;
    } sizes[] = {{300, 200}, {client.width() + 100, 150}};
    for (const auto &s : sizes) {
        auto *form = new QWidget;
        QMdiSubWindow *sub = area->addSubWindow(form);
        sub->resize(s.w, s.h);
        sub->show();
        CenterFormInMdi(form, area);
        EXPECT_EQ(sub->pos(), QPoint((client.width() - s.w) / 2, (client.height() - s.h) / 2)) << s.w;
    }
    EXPECT_LT(area->subWindowList().last()->x(), 0);

    // A separate window is centred over the client area on the screen.
    QWidget dialog;
    dialog.resize(200, 100);
    CenterFormInMdi(&dialog, area);
    const QPoint origin = area->viewport()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(dialog.pos(), QPoint(origin.x() + (client.width() - 200) / 2, origin.y() + (client.height() - 100) / 2));
}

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
        for (int c = 0; c < 4; ++c)
            grid.setColWidth(c, 1000);
    }
    int expected(const char *text) const
    {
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
    EXPECT_NEAR(grid.ColWidth(2), 90, kTolerance); // empty cells: the margin alone
    EXPECT_NEAR(grid.ColWidth(3), 1000, kTolerance);
    EXPECT_GT(grid.ColWidth(0), 2 * platform::PixelsToTwipsX(QFontMetrics(grid.font()).horizontalAdvance(QStringLiteral("一个很长的标题"))));

    AutoFitGridColumns2(&grid, &form);
    EXPECT_NEAR(grid.ColWidth(0), expected("一个很长的标题"), kTolerance);
    EXPECT_EQ(grid.ColWidth(3), 0);
}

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

} // namespace

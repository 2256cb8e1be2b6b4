#include "platform/flexgrid.h"
#include "platform/twips.h"
#include "platform/vb.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QHeaderView>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QHelpEvent>
#include <functional>
#include <gtest/gtest.h>

using platform::FlexGrid;

namespace {

// A grid of `rows` × `cols` with one fixed row and column, texts "r,c".
void fill(FlexGrid &g, int rows, int cols)
{
    g.setRows(rows);
    g.setCols(cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            g.setTextMatrix(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
}

// The (row, col) a cell signal carried in its i-th emission.
std::pair<int, int> cellOf(const QSignalSpy &spy, int i)
{
    return {spy.at(i).at(0).toInt(), spy.at(i).at(1).toInt()};
}

// Shows `w` at `size` and waits until it is on screen.
bool shown(QWidget &w, QSize size)
{
    w.resize(size);
    w.show();
    return QTest::qWaitForWindowExposed(&w);
}

QPoint centre(const FlexGrid &g, int row, int col)
{
    // cellRectPixels is relative to the grid widget; mouse events go to the viewport.
    return g.cellRectPixels(row, col).center() - g.viewport()->geometry().topLeft();
}

} // namespace

TEST(FlexGrid, StartsWithTheOldGridsShape)
{
    FlexGrid g;
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.Cols(), 2);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.FixedCols(), 1);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.currentRow(), 1);
    EXPECT_EQ(g.currentColumn(), 1);
}

// A new grid's view is set up as the old grid was (hidden headers, no
// editing, per-pixel scrolling, the grid's own model and delegate), and a
// grid destroyed shown, with a selection and someone listening to its model
// and selection model, takes its model and selection model with it and
// reports nothing further.
TEST(FlexGrid, ViewSetUpAndTornDownWithItsModel)
{
    QWidget parent;
    auto *g = new FlexGrid(&parent);
    EXPECT_TRUE(g->horizontalHeader()->isHidden());
    EXPECT_TRUE(g->verticalHeader()->isHidden());
    EXPECT_EQ(g->horizontalHeader()->minimumSectionSize(), 0);
    EXPECT_EQ(g->horizontalHeader()->defaultSectionSize(), platform::TwipsToPixelsX(960));
    EXPECT_EQ(g->verticalHeader()->defaultSectionSize(), g->fontMetrics().height() + 4);
    EXPECT_EQ(g->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(g->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(g->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    EXPECT_EQ(g->horizontalScrollMode(), QAbstractItemView::ScrollPerPixel);
    EXPECT_FALSE(g->isSortingEnabled());
    EXPECT_FALSE(g->isCornerButtonEnabled());
    EXPECT_FALSE(g->tabKeyNavigation());
    EXPECT_TRUE(g->viewport()->hasMouseTracking());
    EXPECT_EQ(g->horizontalHeader()->model(), g->model());
    EXPECT_EQ(g->verticalHeader()->selectionModel(), g->selectionModel());

    g->setCols(4);
    g->setRows(6);
    g->setTextMatrix(3, 2, QStringLiteral("x"));
    g->setRow(3);
    g->setCol(2);
    g->setRowSel(4);
    parent.resize(300, 200);
    g->resize(300, 200);
    parent.show();
    QApplication::processEvents();
    QPointer<QAbstractItemModel> model = g->model();
    QPointer<QItemSelectionModel> selection = g->selectionModel();
    int heard = 0;
    QObject listener;
    QObject::connect(model, &QAbstractItemModel::modelReset, &listener, [&] { ++heard; });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &listener, [&] { ++heard; });
    QObject::connect(selection, &QItemSelectionModel::currentChanged, &listener, [&] { ++heard; });
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, &listener, [&] { ++heard; });
    delete g;
    EXPECT_TRUE(model.isNull());
    EXPECT_TRUE(selection.isNull());
    EXPECT_EQ(heard, 0);
    QApplication::processEvents();
}

TEST(FlexGrid, ShapeAndTextFollowRowsAndCols)
{
    FlexGrid g;
    fill(g, 5, 4);
    EXPECT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.columnCount(), 4);
    EXPECT_EQ(g.TextMatrix(4, 3), QStringLiteral("4,3"));
    EXPECT_EQ(g.TextMatrix(5, 0), QString());   // outside the grid: empty, no crash
    EXPECT_EQ(g.TextView(4, 3), u"4,3");
    EXPECT_TRUE(g.TextView(5, 0).isEmpty());
    EXPECT_TRUE(g.TextView(0, -1).isEmpty());
    g.setTextMatrix(9, 9, QStringLiteral("x"));   // ignored
    EXPECT_EQ(g.Rows(), 5);

    g.setRow(4);
    g.setCol(3);
    g.setText(QStringLiteral("current"));
    EXPECT_EQ(g.TextMatrix(4, 3), QStringLiteral("current"));
    EXPECT_EQ(g.TextView(4, 3), u"current");
    EXPECT_EQ(g.Text(), QStringLiteral("current"));

    // Shrinking keeps the texts that remain and moves the current cell inside.
    g.setRows(3);
    g.setCols(2);
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("2,1"));
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 1);
    // Growing again gives empty cells.
    g.setRows(5);
    EXPECT_EQ(g.TextMatrix(4, 1), QString());

    // Only the header row left: the current row is that row; it returns to
    // the first body row when rows come back.
    g.setRows(1);
    EXPECT_EQ(g.Row(), 0);
    g.setRows(4);
    EXPECT_EQ(g.Row(), 1);
    g.setFixedRows(2);
    EXPECT_EQ(g.Row(), 2);
    g.setFixedRows(9);   // never more than the rows
    EXPECT_EQ(g.FixedRows(), 4);
}

TEST(FlexGrid, SizesAreTwipsAndZeroHides)
{
    FlexGrid g;
    // Texts, not values: a column of values is never narrower than they are.
    g.setRows(4);
    g.setCols(5);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            g.setTextMatrix(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
    struct Case { int twips; int expected; };
    const Case widths[] = {{1000, 1000}, {1440, 1440}, {255, 255}, {15, 15}, {0, 0}, {-30, 0}};
    for (const Case &c : widths) {
        g.setColWidth(2, c.twips);
        EXPECT_EQ(g.ColWidth(2), c.expected) << c.twips;
        EXPECT_EQ(g.isColumnHidden(2), c.expected == 0) << c.twips;
        if (c.expected > 0) {
            EXPECT_EQ(g.columnWidth(2), platform::TwipsToPixelsX(c.twips)) << c.twips;
        }
    }
    // A hidden column comes back with its new width.
    g.setColWidth(2, 1200);
    EXPECT_FALSE(g.isColumnHidden(2));
    EXPECT_EQ(g.ColWidth(2), 1200);
    // -1 means every column.
    g.setColWidth(-1, 600);
    for (int c = 0; c < g.Cols(); ++c) EXPECT_EQ(g.ColWidth(c), 600);
    // A width changed in pixels (a user's drag) reads back converted.
    g.setColumnWidth(1, 100);
    EXPECT_EQ(g.ColWidth(1), platform::PixelsToTwipsX(100));

    g.setRowHeight(1, 300);
    EXPECT_EQ(g.RowHeight(1), 300);
    EXPECT_EQ(g.rowHeight(1), platform::TwipsToPixelsY(300));
    g.setRowHeight(1, 0);
    EXPECT_TRUE(g.isRowHidden(1));
    EXPECT_EQ(g.RowHeight(1), 0);
    // The hidden row keeps its text.
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("r1c1"));

    g.setRowHeightMin(600);
    g.setRowHeight(2, 150);
    EXPECT_GE(g.rowHeight(2), platform::TwipsToPixelsY(600));
}

TEST(FlexGrid, AlignmentsFallBackFromCellToColumn)
{
    FlexGrid g;
    fill(g, 3, 3);
    EXPECT_EQ(g.ColAlignment(1), FlexGrid::flexAlignGeneral);
    g.setColAlignment(1, FlexGrid::flexAlignRightCenter);
    EXPECT_EQ(g.cellAlignment(2, 1), FlexGrid::flexAlignRightCenter);
    // Fixed cells follow the column until a fixed alignment is set.
    EXPECT_EQ(g.ColAlignmentFixed(1), FlexGrid::flexAlignRightCenter);
    EXPECT_EQ(g.cellAlignment(0, 1), FlexGrid::flexAlignRightCenter);
    g.setColAlignmentFixed(1, FlexGrid::flexAlignCenterCenter);
    EXPECT_EQ(g.cellAlignment(0, 1), FlexGrid::flexAlignCenterCenter);
    EXPECT_EQ(g.cellAlignment(2, 1), FlexGrid::flexAlignRightCenter);
    g.setCellAlignment(2, 1, FlexGrid::flexAlignLeftTop);
    EXPECT_EQ(g.cellAlignment(2, 1), FlexGrid::flexAlignLeftTop);
    EXPECT_EQ(g.cellAlignment(1, 1), FlexGrid::flexAlignRightCenter);
}

TEST(FlexGrid, CellFormatsAddressedByCurrentCellOrDirectly)
{
    FlexGrid g;
    fill(g, 3, 3);
    g.setRow(2);
    g.setCol(2);
    g.setCellForeColor(Qt::red);
    g.setCellBackColor(Qt::yellow);
    g.setCellFontBold(true);
    g.setCellFontUnderline(true);
    g.setCellFontSize(14);
    EXPECT_EQ(g.cellForeColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(g.CellBackColor(), QColor(Qt::yellow));
    EXPECT_TRUE(g.cellFont(2, 2).bold());
    EXPECT_TRUE(g.CellFontUnderline());
    EXPECT_DOUBLE_EQ(g.CellFontSize(), 14.0);
    // Other cells keep the grid's defaults; fixed cells the fixed colour.
    EXPECT_FALSE(g.cellFont(1, 2).bold());
    EXPECT_EQ(g.cellBackColor(1, 2), g.BackColor());
    g.setBackColorFixed(QColor(10, 20, 30));
    EXPECT_EQ(g.cellBackColor(0, 2), QColor(10, 20, 30));

    QPixmap pm(8, 8);
    pm.fill(Qt::blue);
    g.setCellPicture(1, 1, pm);
    EXPECT_EQ(g.cellPicture(1, 1).size(), QSize(8, 8));
    g.setCellPicture(1, 1, QPixmap());
    EXPECT_TRUE(g.cellPicture(1, 1).isNull());
}

// Cells coloured alike share one look; changing one cell afterwards changes
// that cell alone, whichever order the edits come in.
TEST(FlexGrid, CellsColouredAlikeChangeOneByOne)
{
    FlexGrid g;
    fill(g, 6, 4);
    for (int r = 1; r < 6; ++r) {
        for (int c = 1; c < 4; ++c)
            if (r % 2 == 0)
                g.setCellBackColor(r, c, Qt::yellow);
        g.setCellForeColor(r, 3, Qt::blue);
    }
    g.setCellBackColor(2, 2, Qt::green);
    g.setCellForeColor(3, 3, Qt::red);
    g.setRow(4);
    g.setCol(1);
    g.setCellFontBold(true);
    g.setCellBackColor(4, 3, QColor());
    for (int r = 1; r < 6; ++r)
        for (int c = 1; c < 4; ++c) {
            SCOPED_TRACE(QStringLiteral("%1,%2").arg(r).arg(c).toStdString());
            const QColor back = r == 2 && c == 2                ? QColor(Qt::green)
                                : r % 2 == 0 && !(r == 4 && c == 3) ? QColor(Qt::yellow)
                                                                    : g.BackColor();
            EXPECT_EQ(g.cellBackColor(r, c), back);
            const QColor fore = c != 3 ? g.ForeColor() : r == 3 ? QColor(Qt::red) : QColor(Qt::blue);
            EXPECT_EQ(g.cellForeColor(r, c), fore);
            EXPECT_EQ(g.cellFont(r, c).bold(), r == 4 && c == 1);
        }
}

// A colour given to a range of cells at once leaves every cell as the same
// colour given cell by cell would, over cells with formats of their own or
// none, and later edits of one cell change that cell alone.
TEST(FlexGrid, ARangeColouredAtOnceMatchesCellByCell)
{
    FlexGrid byRange, byCell;
    for (FlexGrid *g : {&byRange, &byCell}) {
        fill(*g, 6, 5);
        g->setCellForeColor(1, 1, Qt::red);
        g->setCellForeColor(3, 2, Qt::red);
        g->setCellFont(2, 3, QFont(QStringLiteral("SimSun"), 14));
        g->setCellBackColor(4, 4, Qt::cyan);
    }
    // Back colour over the body (past its edges: clipped), fore colour over a
    // column, then the back colour taken away again from one row.
    byRange.setCellBackColor(1, 1, 9, 9, Qt::yellow);
    byRange.setCellForeColor(0, 4, 5, 4, Qt::blue);
    byRange.setCellBackColor(3, 1, 3, 4, QColor());
    for (int r = 1; r < 6; ++r)
        for (int c = 1; c < 5; ++c)
            byCell.setCellBackColor(r, c, Qt::yellow);
    for (int r = 0; r < 6; ++r)
        byCell.setCellForeColor(r, 4, Qt::blue);
    for (int c = 1; c < 5; ++c)
        byCell.setCellBackColor(3, c, QColor());
    for (FlexGrid *g : {&byRange, &byCell}) {
        g->setCellBackColor(2, 2, Qt::green);
        g->setCellForeColor(5, 4, Qt::red);
    }
    EXPECT_EQ(byRange.cellBackColor(1, 2), QColor(Qt::yellow));
    EXPECT_EQ(byRange.cellBackColor(3, 2), byRange.BackColor());
    EXPECT_EQ(byRange.cellForeColor(3, 2), QColor(Qt::red));
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 5; ++c) {
            SCOPED_TRACE(QStringLiteral("%1,%2").arg(r).arg(c).toStdString());
            EXPECT_EQ(byRange.cellBackColor(r, c), byCell.cellBackColor(r, c));
            EXPECT_EQ(byRange.cellForeColor(r, c), byCell.cellForeColor(r, c));
            EXPECT_EQ(byRange.cellFont(r, c), byCell.cellFont(r, c));
        }
}

TEST(FlexGrid, MergesFollowTheModeAndTheFlags)
{
    struct Case {
        const char *name;
        int mode;
        std::vector<std::vector<const char *>> texts;   // row 0 is fixed, column 0 fixed
        std::vector<int> mergeRows, mergeCols;
        int row, col;   // the cell asked about
        QRect expected;
    };
    const Case cases[] = {
        {"never merges", FlexGrid::flexMergeNever,
         {{"", "操作", "操作", "操作"}, {"1", "a", "b", "c"}}, {0}, {}, 0, 2, QRect(2, 0, 1, 1)},
        {"header run merges", FlexGrid::flexMergeFree,
         {{"", "操作", "操作", "操作"}, {"1", "a", "b", "c"}}, {0}, {}, 0, 2, QRect(1, 0, 3, 1)},
        {"row without the flag does not merge", FlexGrid::flexMergeFree,
         {{"", "h", "h", "h"}, {"1", "x", "x", "c"}}, {0}, {}, 1, 1, QRect(1, 1, 1, 1)},
        {"empty cells never merge", FlexGrid::flexMergeFree,
         {{"", "", "", "h"}, {"1", "a", "b", "c"}}, {0}, {}, 0, 1, QRect(1, 0, 1, 1)},
        {"column run merges down", FlexGrid::flexMergeFree,
         {{"", "部门", "x"}, {"1", "财务", "a"}, {"2", "财务", "b"}, {"3", "财务", "c"}, {"4", "人事", "d"}},
         {}, {1}, 3, 1, QRect(1, 1, 1, 3)},
        {"fixed and body cells stay apart", FlexGrid::flexMergeFree,
         {{"", "财务", "x"}, {"1", "财务", "a"}, {"2", "财务", "b"}}, {}, {1}, 1, 1, QRect(1, 1, 1, 2)},
        {"fixed column and body stay apart", FlexGrid::flexMergeFree,
         {{"", "h", "x"}, {"a", "a", "a"}}, {1}, {}, 1, 0, QRect(0, 1, 1, 1)},
        // Restricted columns: column 2 merges only where column 1 merged.
        {"restricted columns follow the left column", FlexGrid::flexMergeRestrictColumns,
         {{"", "日期", "金额"}, {"1", "01-05", "100"}, {"2", "01-06", "100"}, {"3", "01-06", "100"}},
         {}, {1, 2}, 1, 2, QRect(2, 1, 1, 1)},
        {"restricted columns merge inside the left block", FlexGrid::flexMergeRestrictColumns,
         {{"", "日期", "金额"}, {"1", "01-05", "100"}, {"2", "01-06", "100"}, {"3", "01-06", "100"}},
         {}, {1, 2}, 3, 2, QRect(2, 2, 1, 2)},
        // A column without the flag between does not block the restriction.
        {"restriction skips columns that do not merge", FlexGrid::flexMergeRestrictColumns,
         {{"", "日期", "付款", "余额"}, {"1", "01-06", "p1", "50"}, {"2", "01-06", "p2", "50"}},
         {}, {1, 3}, 2, 3, QRect(3, 1, 1, 2)},
        {"free mode ignores the left column", FlexGrid::flexMergeFree,
         {{"", "日期", "金额"}, {"1", "01-05", "100"}, {"2", "01-06", "100"}, {"3", "01-06", "100"}},
         {}, {1, 2}, 1, 2, QRect(2, 1, 1, 3)},
        {"restricted rows follow the row above", FlexGrid::flexMergeRestrictRows,
         {{"", "A", "A", "B"}, {"1", "x", "x", "x"}}, {0, 1}, {}, 1, 2, QRect(1, 1, 2, 1)},
        {"restricted rows: first merged row is free", FlexGrid::flexMergeRestrictRows,
         {{"", "操作", "操作", "操作"}, {"1", "x", "y", "z"}}, {0}, {}, 0, 3, QRect(1, 0, 3, 1)},
        {"equal runs in rows below form a block", FlexGrid::flexMergeFree,
         {{"", "x", "y"}, {"1", "合计", "合计"}, {"2", "合计", "合计"}}, {1, 2}, {1, 2}, 2, 2, QRect(1, 1, 2, 2)},
    };
    for (const Case &c : cases) {
        FlexGrid g;
        g.setRows(int(c.texts.size()));
        g.setCols(int(c.texts[0].size()));
        for (int r = 0; r < int(c.texts.size()); ++r)
            for (int k = 0; k < int(c.texts[r].size()); ++k)
                g.setTextMatrix(r, k, QString::fromUtf8(c.texts[r][k]));
        g.setMergeCells(c.mode);
        for (int r : c.mergeRows) g.setMergeRow(r, true);
        for (int k : c.mergeCols) g.setMergeCol(k, true);
        EXPECT_EQ(g.mergedRange(c.row, c.col), c.expected) << c.name;
        // The view shows the same span.
        const QRect e = c.expected;
        EXPECT_EQ(g.rowSpan(e.y(), e.x()), e.height()) << c.name;
        EXPECT_EQ(g.columnSpan(e.y(), e.x()), e.width()) << c.name;
    }
}

TEST(FlexGrid, MergesFollowTextChangesAndRedraw)
{
    FlexGrid g;
    g.setRows(4);
    g.setCols(2);
    g.setMergeCells(FlexGrid::flexMergeFree);
    g.setMergeCol(1, true);
    for (int r = 1; r < 4; ++r) g.setTextMatrix(r, 1, QStringLiteral("same"));
    EXPECT_EQ(g.mergedRange(2, 1), QRect(1, 1, 1, 3));
    g.setTextMatrix(2, 1, QStringLiteral("other"));
    EXPECT_EQ(g.mergedRange(1, 1), QRect(1, 1, 1, 1));
    EXPECT_EQ(g.rowSpan(1, 1), 1);

    // With Redraw off the view's spans wait; turning it on brings them.
    g.setRedraw(false);
    g.setTextMatrix(2, 1, QStringLiteral("same"));
    QCoreApplication::processEvents();
    EXPECT_EQ(g.rowSpan(1, 1), 1);
    g.setRedraw(true);
    EXPECT_EQ(g.rowSpan(1, 1), 3);

    // Clearing removes every merge.
    g.Clear();
    EXPECT_EQ(g.mergedRange(1, 1), QRect(1, 1, 1, 1));
    EXPECT_EQ(g.rowSpan(1, 1), 1);
}

TEST(FlexGrid, CurrentCellAndSelection)
{
    FlexGrid g;
    fill(g, 6, 5);
    QSignalSpy changes(&g, &FlexGrid::RowColChange);
    QSignalSpy leaves(&g, &FlexGrid::LeaveCell);
    g.setRow(3);
    g.setCol(2);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(leaves.count(), 2);
    g.setRow(3);   // the same cell: nothing fires
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(g.currentRow(), 3);
    EXPECT_EQ(g.currentColumn(), 2);
    EXPECT_EQ(g.RowSel(), 3);
    EXPECT_EQ(g.ColSel(), 2);

    // A range, clipped to the body cells.
    g.setRowSel(5);
    g.setColSel(0);
    ASSERT_EQ(g.selectedRanges().size(), 1);
    QTableWidgetSelectionRange range = g.selectedRanges().first();
    EXPECT_EQ(range.topRow(), 3);
    EXPECT_EQ(range.bottomRow(), 5);
    EXPECT_EQ(range.leftColumn(), 1);
    EXPECT_EQ(range.rightColumn(), 2);
    // Setting Row collapses the selection again.
    g.setRow(4);
    EXPECT_EQ(g.RowSel(), 4);
    EXPECT_EQ(g.ColSel(), 2);

    g.setSelectionModeFlex(FlexGrid::flexSelectionByRow);
    range = g.selectedRanges().first();
    EXPECT_EQ(range.leftColumn(), 1);
    EXPECT_EQ(range.rightColumn(), 4);
    EXPECT_EQ(range.topRow(), 4);

    // The view's current cell moved directly is followed.
    g.setCurrentCell(2, 3);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 3);

    // Code may put the current cell on a fixed row (to read its text).
    g.setRow(0);
    EXPECT_EQ(g.Row(), 0);
    EXPECT_EQ(g.Text(), QStringLiteral("0,3"));
    EXPECT_TRUE(g.selectedRanges().isEmpty());
}

TEST(FlexGrid, ClicksReportTheCell)
{
    FlexGrid g;
    fill(g, 6, 4);
    ASSERT_TRUE(shown(g, {400, 300}));
    QSignalSpy clicks(&g, &FlexGrid::Click);
    QSignalSpy headers(&g, &FlexGrid::HeaderClick);
    QSignalSpy doubles(&g, &FlexGrid::DblClick);
    QSignalSpy changes(&g, &FlexGrid::RowColChange);

    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, centre(g, 3, 2));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(cellOf(clicks, 0), std::make_pair(3, 2));
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.MouseRow(), 3);
    EXPECT_EQ(g.MouseCol(), 2);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(headers.count(), 0);

    // A header click reports the header cell and leaves the current cell.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, centre(g, 0, 3));
    ASSERT_EQ(headers.count(), 1);
    EXPECT_EQ(cellOf(headers, 0), std::make_pair(0, 3));
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(cellOf(clicks, 1), std::make_pair(0, 3));
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.MouseRow(), 0);
    EXPECT_EQ(g.MouseCol(), 3);

    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, centre(g, 4, 1));
    ASSERT_EQ(doubles.count(), 1);
    EXPECT_EQ(cellOf(doubles, 0), std::make_pair(4, 1));

    // Shift-click extends the selection.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, centre(g, 2, 1));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(g, 5, 3));
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.RowSel(), 5);
    EXPECT_EQ(g.ColSel(), 3);

    // Below the last row: no click.
    const int before = clicks.count();
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, QPoint(5, g.viewport()->height() - 2));
    EXPECT_EQ(clicks.count(), before);
}

TEST(FlexGrid, UserResizesFromTheFixedCellsWhenAllowed)
{
    FlexGrid g;
    fill(g, 6, 4);
    ASSERT_TRUE(shown(g, {400, 300}));
    QSignalSpy clicks(&g, &FlexGrid::Click);
    const QRect head = g.cellRectPixels(0, 1).translated(-g.viewport()->geometry().topLeft());
    const QPoint border(head.right() + 1, head.center().y());
    const int before = g.columnWidth(1);
    auto drag = [&](QPoint from, QPoint by) {
        QTest::mousePress(g.viewport(), Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + by), g.viewport()->mapToGlobal(QPointF(from + by)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g.viewport(), &move);
        QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, from + by);
    };
    drag(border, QPoint(30, 0));   // not allowed: an ordinary header click
    EXPECT_EQ(g.columnWidth(1), before);
    EXPECT_EQ(clicks.count(), 1);

    g.setAllowUserResizing(FlexGrid::flexResizeBoth);
    drag(border, QPoint(30, 0));
    EXPECT_EQ(g.columnWidth(1), before + 30);
    EXPECT_EQ(g.ColWidth(1), platform::PixelsToTwipsX(before + 30));
    EXPECT_EQ(clicks.count(), 1);   // a resize is no click
    EXPECT_EQ(g.Row(), 1);

    const QRect side = g.cellRectPixels(2, 0).translated(-g.viewport()->geometry().topLeft());
    const int rowBefore = g.rowHeight(2);
    drag(QPoint(side.center().x(), side.bottom() + 1), QPoint(0, 10));
    EXPECT_EQ(g.rowHeight(2), rowBefore + 10);
    // Body cells do not resize.
    const QRect body = g.cellRectPixels(3, 2).translated(-g.viewport()->geometry().topLeft());
    const int bodyWidth = g.columnWidth(2);
    drag(QPoint(body.right() + 1, body.center().y()), QPoint(30, 0));
    EXPECT_EQ(g.columnWidth(2), bodyWidth);
    EXPECT_EQ(g.Row(), 3);
}

TEST(FlexGrid, KeysMoveAndKeyPressCanSwallow)
{
    // Keys the grid does not take go on to its parent (a dialog's Enter).
    struct Parent : QWidget {
        QList<int> reached;
        void keyPressEvent(QKeyEvent *e) override { reached << e->key(); }
    } parent;
    auto *grid = new FlexGrid(&parent);
    FlexGrid &g = *grid;
    fill(g, 5, 4);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    g.setFocus();
    QList<int> typed;
    QObject::connect(&g, &FlexGrid::KeyPress, &g, [&](int &key) {
        typed << key;
        if (key == 'x') key = 0;
    });
    QTest::keyClick(&g, Qt::Key_A);
    QTest::keyClick(&g, Qt::Key_X);
    QTest::keyClick(&g, Qt::Key_Return);
    QTest::keyClick(&g, Qt::Key_Backspace);
    EXPECT_EQ(typed, (QList<int>{'a', 'x', 13, 8}));
    EXPECT_EQ(parent.reached, (QList<int>{Qt::Key_A, Qt::Key_Return, Qt::Key_Backspace}));
    QTest::keyClick(&g, Qt::Key_Down);
    QTest::keyClick(&g, Qt::Key_Right);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 2);
    QTest::keyClick(&g, Qt::Key_Up);
    QTest::keyClick(&g, Qt::Key_Up);   // stops at the first body row
    EXPECT_EQ(g.Row(), 1);
    g.setRowHeight(2, 0);   // hidden rows are skipped
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.Row(), 3);
    QTest::keyClick(&g, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(g.Col(), 3);
}

TEST(FlexGrid, ClearKeepsShapeAndColumnSettings)
{
    FlexGrid g;
    fill(g, 4, 3);
    g.setColWidth(1, 2000);
    g.setColAlignment(1, FlexGrid::flexAlignRightCenter);
    g.setRowData(2, 42);
    g.setCellBackColor(2, 2, Qt::green);
    g.setRow(2);
    g.Clear();
    EXPECT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.Cols(), 3);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.ColWidth(1), 2000);
    EXPECT_EQ(g.ColAlignment(1), FlexGrid::flexAlignRightCenter);
    EXPECT_EQ(g.RowData(2).toInt(), 42);
    EXPECT_EQ(g.Row(), 2);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(g.TextMatrix(r, c), QString()) << r << c;
    EXPECT_EQ(g.cellBackColor(2, 2), g.BackColor());
}

TEST(FlexGrid, AddItemAndRemoveItemMoveRowsWithTheirData)
{
    FlexGrid g;
    g.setCols(3);
    g.setRows(1);
    g.AddItem(QStringLiteral("1\ta\tb"));
    g.AddItem(QStringLiteral("2\tc"));
    g.AddItem(QStringLiteral("3\td\te\textra"));   // extra fields are dropped
    g.setRowData(1, 100);
    g.setRowData(2, 200);
    EXPECT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("c"));
    EXPECT_EQ(g.TextMatrix(2, 2), QString());
    EXPECT_EQ(g.TextMatrix(3, 2), QStringLiteral("e"));

    g.AddItem(QStringLiteral("0\tfirst"), 1);
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("first"));
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("a"));
    EXPECT_EQ(g.RowData(2).toInt(), 100);
    EXPECT_FALSE(g.RowData(1).isValid());   // a new row carries no data (reads 0)

    g.RemoveItem(2);
    EXPECT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("c"));
    EXPECT_EQ(g.RowData(2).toInt(), 200);
    g.RemoveItem(99);   // outside: nothing
    EXPECT_EQ(g.Rows(), 4);

    g.setRow(3);
    g.RemoveItem(3);
    EXPECT_EQ(g.Row(), 2);
}

TEST(FlexGrid, SortMovesWholeRows)
{
    FlexGrid g;
    g.setCols(3);
    g.setRows(1);
    const char *rows[] = {"10\tb", "9\ta", "x\tc", "-1.5\td", "\te"};
    for (const char *r : rows) g.AddItem(QString::fromLatin1(r).prepend(u'\t'));
    for (int r = 1; r < g.Rows(); ++r) g.setRowData(r, r);
    g.setCol(1);
    g.Sort(FlexGrid::flexSortGenericAscending);
    QStringList order;
    for (int r = 1; r < g.Rows(); ++r) order << g.TextMatrix(r, 1);
    EXPECT_EQ(order, (QStringList{"-1.5", "9", "10", "", "x"}));
    EXPECT_EQ(g.TextMatrix(3, 2), QStringLiteral("b"));   // the row moved whole
    EXPECT_EQ(g.RowData(3).toInt(), 1);

    g.setCol(2);
    g.Sort(FlexGrid::flexSortStringDescending);
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("e"));
    EXPECT_EQ(g.TextMatrix(5, 2), QStringLiteral("a"));
    EXPECT_EQ(g.TextMatrix(0, 0), QString());   // the header row stays
}

TEST(FlexGrid, FormatStringSetsHeadsAlignmentsAndWidths)
{
    FlexGrid g;
    g.setFormatString(QStringLiteral("<序 |<部门                 |^员工编号|>金额"));
    EXPECT_EQ(g.Cols(), 4);
    EXPECT_EQ(g.TextMatrix(0, 0), QStringLiteral("序"));
    EXPECT_EQ(g.TextMatrix(0, 1), QStringLiteral("部门"));
    EXPECT_EQ(g.ColAlignment(1), FlexGrid::flexAlignLeftCenter);
    EXPECT_EQ(g.ColAlignment(2), FlexGrid::flexAlignCenterCenter);
    EXPECT_EQ(g.ColAlignment(3), FlexGrid::flexAlignRightCenter);
    // Trailing blanks widen the column.
    EXPECT_GT(g.ColWidth(1), g.ColWidth(0) * 3);
}

TEST(FlexGrid, FixedRowsStayWhileTheBodyScrolls)
{
    FlexGrid g;
    g.setFixedCols(0);
    fill(g, 200, 3);
    g.setBackColorFixed(QColor(255, 0, 0));
    ASSERT_TRUE(shown(g, {300, 200}));
    const QRect headBefore = g.cellRectPixels(0, 1);
    g.setTopRow(100);
    EXPECT_EQ(g.TopRow(), 100);
    EXPECT_EQ(g.cellRectPixels(0, 1), headBefore);
    // Row 100 sits right below the fixed row.
    EXPECT_EQ(g.cellRectPixels(100, 1).top(), headBefore.bottom() + 1);

    // The header is painted in the fixed colour at its place.
    const QImage shot = g.viewport()->grab().toImage();
    const QPoint inHead = headBefore.center() - g.viewport()->geometry().topLeft();
    const QPoint probe(inHead.x() - headBefore.width() / 2 + 2, inHead.y());
    EXPECT_EQ(QColor(shot.pixel(probe)), QColor(255, 0, 0));

    // A click on the header still reaches the header.
    QSignalSpy headers(&g, &FlexGrid::HeaderClick);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, centre(g, 0, 1));
    ASSERT_EQ(headers.count(), 1);
    EXPECT_EQ(cellOf(headers, 0), std::make_pair(0, 1));

    // The current cell scrolled into view by keys lands below the header.
    g.setFocus();
    g.setRow(100);
    QTest::keyClick(&g, Qt::Key_Up);
    EXPECT_EQ(g.Row(), 99);
    EXPECT_EQ(g.TopRow(), 99);
}

TEST(FlexGrid, CellGeometryInTwipsMatchesPixels)
{
    FlexGrid g;
    fill(g, 5, 4);
    g.setColWidth(0, 600);
    g.setColWidth(1, 1500);
    g.setRowHeight(0, 300);
    g.setRowHeight(1, 300);
    g.setRow(2);
    g.setCol(2);
    const QRect px = g.cellRectPixels(2, 2);
    EXPECT_EQ(g.CellLeft(), platform::PixelsToTwipsX(px.x()));
    EXPECT_EQ(g.CellTop(), platform::PixelsToTwipsY(px.y()));
    EXPECT_EQ(g.CellWidth(), platform::PixelsToTwipsX(px.width()));
    EXPECT_EQ(g.CellHeight(), platform::PixelsToTwipsY(px.height()));
    // Left of column 2 = frame + widths of columns 0 and 1.
    EXPECT_EQ(px.x(), g.viewport()->geometry().x() + platform::TwipsToPixelsX(600)
                          + platform::TwipsToPixelsX(1500));
    EXPECT_EQ(px.width(), g.columnWidth(2));
    // A merged cell reports its whole block.
    g.setMergeCells(FlexGrid::flexMergeFree);
    g.setMergeRow(2, true);
    g.setTextMatrix(2, 2, QStringLiteral("m"));
    g.setTextMatrix(2, 3, QStringLiteral("m"));
    EXPECT_EQ(g.cellRectPixels(2, 3).width(), g.columnWidth(2) + g.columnWidth(3));
    EXPECT_EQ(g.cellRectPixels(2, 3).x(), px.x());
}

namespace {

// Rows for a bulk fill: one row per line, cells split at '|', RowData its index × 10.
platform::FlexGridRows rowsOf(int cols, const QStringList &lines)
{
    platform::FlexGridRows rows(cols);
    rows.reserve(int(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        rows.addRow(int(i) * 10);
        const QStringList cells = lines[i].split(u'|');
        for (int c = 0; c < std::min<int>(cols, int(cells.size())); ++c) rows.setText(c, cells[c]);
    }
    return rows;
}

QPixmap tick(Qt::GlobalColor colour)
{
    QPixmap pm(9, 9);
    pm.fill(colour);
    return pm;
}

QStringList column(const FlexGrid &g, int col)
{
    QStringList out;
    for (int r = g.FixedRows(); r < g.Rows(); ++r) out << g.TextMatrix(r, col);
    return out;
}

} // namespace

// What a bulk fill leaves behind, and what the grid's other features make of
// a filled grid: one case a row, each with its own follow-up and checks.
TEST(FlexGrid, BulkFillCases)
{
    struct Case {
        const char *name;
        QStringList before;   // a fill before the fill under test (empty: none)
        QStringList lines;
        std::function<void(FlexGrid &)> then;
        std::function<void(const FlexGrid &)> check;
    };
    const QPixmap red = tick(Qt::red);
    const Case cases[] = {
        {"texts and row data land below the fixed row", {}, {"1|张三|100", "2|李四|20"}, nullptr,
         [](const FlexGrid &g) {
             EXPECT_EQ(g.Rows(), 3);
             EXPECT_EQ(g.TextMatrix(0, 1), QStringLiteral("姓名"));
             EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("李四"));
             EXPECT_EQ(g.TextMatrix(2, 3), QString());   // fewer texts than columns
             EXPECT_EQ(g.RowData(2).toInt(), 10);
             EXPECT_EQ(g.Row(), 1);
         }},
        {"a second fill replaces the body and its formats", {"a|x", "b|y", "c|z"}, {"d|w"},
         [](FlexGrid &) {},
         [](const FlexGrid &g) {
             EXPECT_EQ(g.Rows(), 2);
             EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("d"));
             EXPECT_EQ(g.cellBackColor(1, 1), g.BackColor());
             EXPECT_FALSE(g.RowData(2).isValid());
         }},
        {"an empty fill leaves only the fixed rows", {"a|x"}, {}, nullptr,
         [](const FlexGrid &g) {
             EXPECT_EQ(g.Rows(), 1);
             EXPECT_EQ(g.TextMatrix(0, 2), QStringLiteral("金额"));
         }},
        {"the column picture is in every filled row and only there", {}, {"1|a", "2|b", "3|c"}, nullptr,
         [](const FlexGrid &g) {
             for (int r = 1; r < 4; ++r) EXPECT_EQ(g.cellPicture(r, 3).size(), QSize(9, 9)) << r;
             EXPECT_TRUE(g.cellPicture(0, 3).isNull());
             EXPECT_TRUE(g.cellPicture(1, 2).isNull());
         }},
        {"one cell's picture and colours change alone", {}, {"1|a", "2|b", "3|c"},
         [](FlexGrid &g) {
             g.setCellPicture(2, 3, QPixmap());
             g.setCellBackColor(2, 1, Qt::yellow);
             g.setRow(3);
             g.setCol(1);
             g.setCellForeColor(Qt::blue);
             g.setCellFontBold(true);
         },
         [](const FlexGrid &g) {
             EXPECT_TRUE(g.cellPicture(2, 3).isNull());
             EXPECT_FALSE(g.cellPicture(1, 3).isNull());
             EXPECT_FALSE(g.cellPicture(3, 3).isNull());
             EXPECT_EQ(g.cellBackColor(2, 1), QColor(Qt::yellow));
             EXPECT_EQ(g.cellBackColor(1, 1), g.BackColor());
             EXPECT_EQ(g.cellForeColor(3, 1), QColor(Qt::blue));
             EXPECT_TRUE(g.cellFont(3, 1).bold());
             EXPECT_FALSE(g.cellFont(3, 0).bold());
         }},
        {"sort moves texts, row data, colours and pictures", {}, {"3|c", "1|a", "2|b"},
         [](FlexGrid &g) {
             g.setCellBackColor(1, 1, Qt::green);   // the row of "c"
             g.setCellPicture(2, 3, QPixmap());     // the row of "a"
             g.setRow(1);
             g.setCol(0);
             g.Sort(FlexGrid::flexSortNumericAscending);
         },
         [](const FlexGrid &g) {
             EXPECT_EQ(column(g, 1), (QStringList{"a", "b", "c"}));
             EXPECT_EQ(g.RowData(1).toInt(), 10);
             EXPECT_EQ(g.RowData(3).toInt(), 0);
             EXPECT_EQ(g.cellBackColor(3, 1), QColor(Qt::green));
             EXPECT_TRUE(g.cellPicture(1, 3).isNull());
             EXPECT_FALSE(g.cellPicture(3, 3).isNull());
         }},
        {"texts changed after a fill keep their neighbours", {}, {"1|short", "2|b"},
         [](FlexGrid &g) {
             g.setTextMatrix(1, 1, QStringLiteral("a much longer text than before"));
             g.setTextMatrix(2, 1, QString());
             g.AddItem(QStringLiteral("9\tadded"));
         },
         [](const FlexGrid &g) {
             EXPECT_EQ(column(g, 1), (QStringList{"a much longer text than before", "", "added"}));
             EXPECT_EQ(column(g, 0), (QStringList{"1", "2", "9"}));
         }},
        {"merge over a filled column", {}, {"1|财务", "2|财务", "3|人事"},
         [](FlexGrid &g) {
             g.setMergeCells(FlexGrid::flexMergeFree);
             g.setMergeCol(1, true);
         },
         [](const FlexGrid &g) {
             EXPECT_EQ(g.mergedRange(2, 1), QRect(1, 1, 1, 2));
             EXPECT_EQ(g.mergedRange(3, 1), QRect(1, 3, 1, 1));
             EXPECT_EQ(g.rowSpan(1, 1), 2);
         }},
        {"a fill with Redraw off shows when Redraw comes back", {}, {"1|x", "2|x"},
         [](FlexGrid &g) {
             g.setMergeCells(FlexGrid::flexMergeFree);
             g.setMergeCol(1, true);
             g.setRedraw(false);
             g.Fill(rowsOf(4, {"1|y", "2|y", "3|y"}));
             g.setRedraw(true);
         },
         [](const FlexGrid &g) {
             EXPECT_EQ(g.Rows(), 4);
             EXPECT_EQ(g.rowSpan(1, 1), 3);
         }},
        {"the widest text sets the column's width", {}, {"1|a", "2|一二三四五六七八九十", "3|abc"},
         [](FlexGrid &g) { g.fitColumnWidth(1, 90); },
         [](const FlexGrid &g) {
             const int text = platform::PixelsToTwipsX(
                 g.fontMetrics().horizontalAdvance(QStringLiteral("一二三四五六七八九十")));
             EXPECT_GE(g.ColWidth(1), text + 90 - 15);
             EXPECT_LE(g.ColWidth(1), text + 90 + 15);
         }},
        {"kerned texts, dates and line breaks: the widest as drawn", {},
         {"1|AVAV Wave To", "2|Hello, World", "3|LT Yo Ta Te\nx", "4|2024-12-31 23:59"},
         [](FlexGrid &g) { g.fitColumnWidth(1, 90); },
         [](const FlexGrid &g) {
             int widest = 0;
             for (const char *t : {"姓名", "AVAV Wave To", "Hello, World", "LT Yo Ta Te", "2024-12-31 23:59"})
                 widest = std::max(widest, g.fontMetrics().horizontalAdvance(QString::fromUtf8(t)));
             // The date, the widest, shows whole (a pixel more than the
             // padding where its cell needs it).
             EXPECT_GE(g.ColWidth(1), platform::PixelsToTwipsX(widest) + 90);
             EXPECT_LE(g.ColWidth(1), platform::PixelsToTwipsX(widest + 1) + 90);
             EXPECT_EQ(g.shownText(4, 1), QStringLiteral("2024-12-31 23:59"));
         }},
    };
    // Each case with the rows copied in, and with their texts taken over.
    for (const bool taken : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (taken ? " (taken over)" : " (copied)"));
            FlexGrid g;
            g.setCols(4);
            g.setRows(1);
            g.setFormatString(QStringLiteral("序|姓名|金额|"));
            if (!c.before.isEmpty()) {
                platform::FlexGridRows before = rowsOf(4, c.before);
                g.Fill(before);
                g.setCellBackColor(1, 1, Qt::cyan);
            }
            platform::FlexGridRows rows = rowsOf(4, c.lines);
            rows.setColumnPicture(3, red);
            if (taken) {
                g.Fill(std::move(rows));
                EXPECT_EQ(rows.rows(), 0);
            } else {
                g.Fill(rows);
            }
            if (c.then) c.then(g);
            c.check(g);
            EXPECT_EQ(g.TextMatrix(0, 1), "姓名");
            EXPECT_EQ(g.TextMatrix(0, 2), "金额");
        }
}

TEST(FlexGrid, CellsBuiltFromPiecesHoldTheirOwnTexts)
{
    using Step = std::function<void(platform::FlexGridRows &)>;
    struct Case {
        const char *name;
        std::vector<Step> steps;
        std::vector<QStringList> want; // each row's texts, column by column
    };
    const auto add = [](int col, const char *t) {
        return Step([col, t](platform::FlexGridRows &r) { r.appendText(col, QString::fromUtf8(t)); });
    };
    const auto set = [](int col, const char *t) {
        return Step([col, t](platform::FlexGridRows &r) { r.setText(col, QString::fromUtf8(t)); });
    };
    const Step row = [](platform::FlexGridRows &r) { r.addRow(); };
    const Case cases[] = {
        {"pieces joined in an empty cell", {row, add(1, "01"), add(1, " "), add(1, "设备")}, {{"", "01 设备", ""}}},
        {"a piece after a set text", {row, set(0, "7"), add(0, "[无]")}, {{"7[无]", "", ""}}},
        {"another cell written between the pieces",
         {row, add(2, "1002"), add(2, " "), set(1, "行政人事部"), add(2, "行政人事部"), set(0, "1")},
         {{"1", "行政人事部", "1002 行政人事部"}}},
        {"two cells built in turn", {row, add(0, "a"), add(1, "x"), add(0, "b"), add(1, "y"), add(0, "c")}, {{"abc", "xy", ""}}},
        {"an empty piece adds nothing", {row, add(1, ""), add(1, "k"), add(1, "")}, {{"", "k", ""}}},
        {"a set text replaces the pieces", {row, add(1, "old"), add(2, "z"), set(1, "new")}, {{"", "new", "z"}}},
        {"pieces stay in the row they were added to",
         {row, add(1, "a"), add(1, "b"), row, add(1, "c"), add(0, "2"), add(1, "d"), row},
         {{"", "ab", ""}, {"2", "cd", ""}, {"", "", ""}}},
        {"no row yet: nothing is kept", {add(1, "lost"), row}, {{"", "", ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::FlexGridRows rows(3);
        for (const Step &step : c.steps) step(rows);
        ASSERT_EQ(rows.rows(), int(c.want.size()));
        for (int r = 0; r < rows.rows(); ++r)
            for (int col = 0; col < 3; ++col) EXPECT_EQ(rows.text(r, col), c.want[size_t(r)][col]) << r << "," << col;
        // The grid shows the same texts, copied in or taken over.
        for (const bool taken : {false, true}) {
            FlexGrid g;
            g.setCols(3);
            g.setRows(1);
            platform::FlexGridRows copy = rows;
            taken ? g.Fill(std::move(copy)) : g.Fill(copy);
            ASSERT_EQ(g.Rows(), 1 + rows.rows());
            for (int r = 0; r < rows.rows(); ++r)
                for (int col = 0; col < 3; ++col) EXPECT_EQ(g.TextMatrix(r + 1, col), c.want[size_t(r)][col]) << taken;
        }
    }
}

TEST(FlexGrid, WrappedRowsGrowToTheirText)
{
    struct Case {
        const char *name;
        QString text;
        int colTwips;
        int minTwips;   // RowHeightMin
        bool wrap;
        bool taller;    // the row grows above the one-line height
    };
    const QString longText = QStringLiteral("报销事由：购买办公用品、打印纸和墨盒，用于财务部月末结账");
    const Case cases[] = {
        {"short text stays one line", QStringLiteral("短"), 2000, 0, true, false},
        {"long text in a narrow column grows", longText, 1200, 0, true, true},
        {"without word wrap nothing grows", longText, 1200, 0, false, false},
        {"a line break grows the row", QStringLiteral("第一行\n第二行"), 3000, 0, true, true},
        {"the minimum height holds for short text", QStringLiteral("短"), 2000, 900, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FlexGrid g;
        g.setCols(3);
        g.setRows(1);
        g.setColWidth(1, c.colTwips);
        if (c.minTwips) g.setRowHeightMin(c.minTwips);
        g.setWordWrap(c.wrap);
        platform::FlexGridRows rows(3);
        rows.addRow();
        rows.setText(1, c.text);
        rows.addRow();
        rows.setText(1, QStringLiteral("x"));
        g.Fill(rows);
        const int oneLine = g.RowHeight(2);
        EXPECT_GE(g.RowHeight(1), std::max(c.minTwips, 1) - 15);
        if (c.minTwips) { EXPECT_GE(oneLine, c.minTwips - 15); }
        if (c.taller) {
            EXPECT_GT(g.RowHeight(1), oneLine);
            // The wrapped text fits the row's height.
            const QRect need = g.fontMetrics().boundingRect(
                QRect(0, 0, g.columnWidth(1) - 8, 1 << 20), Qt::AlignLeft | Qt::TextWordWrap, c.text);
            EXPECT_GE(g.rowHeight(1), need.height());
        } else {
            EXPECT_EQ(g.RowHeight(1), oneLine);
        }
        // Narrowing the column grows a wrapped row further.
        if (c.taller && !c.text.contains(u'\n')) {
            const int before = g.RowHeight(1);
            g.setColWidth(1, c.colTwips / 2);
            EXPECT_GT(g.RowHeight(1), before);
        }
    }
}

// A one-line text exactly as wide as its column's room (the column less
// 4 pixels a side) stays one line; a pixel less room wraps it. The texts
// include kerned pairs (AV, WA, To), whose characters' advances add up to
// more than the text is drawn.
TEST(FlexGrid, WrappedRowsFitATextAsWideAsItsColumn)
{
    for (const QString &text : {QStringLiteral("考评得分 85.00 合格"), QStringLiteral("AVAWAY To WAVE 12.50"),
                                QStringLiteral("总计 1,234.56 (ok)")}) {
        SCOPED_TRACE(text.toStdString());
        FlexGrid g;
        g.setCols(2);
        g.setRows(3);
        g.setTextMatrix(1, 1, text);
        g.setTextMatrix(2, 1, QStringLiteral("x"));
        const int advance = g.fontMetrics().horizontalAdvance(text);
        g.setColumnWidth(1, advance + 8);
        g.setWordWrap(true);
        EXPECT_EQ(g.RowHeight(1), g.RowHeight(2)) << "the text fits its room";
        g.setColumnWidth(1, advance + 7);
        g.setWordWrap(true);
        EXPECT_GT(g.RowHeight(1), g.RowHeight(2)) << "a pixel less room wraps it";
    }
}

// One text down several rows and columns: each cell wraps by its own
// column's width and its own font, however often the text was met before.
TEST(FlexGrid, WrappedRowsRepeatingATextGrowByTheirOwnColumnAndFont)
{
    const QString text = QStringLiteral("考评得分 85.00 合格");
    FlexGrid g;
    g.setCols(3);
    g.setRows(1);
    g.setWordWrap(true);
    const int fits = platform::PixelsToTwipsX(g.fontMetrics().horizontalAdvance(text) + 40);
    g.setColWidth(0, fits);
    g.setColWidth(1, fits / 3);
    g.setColWidth(2, fits);
    g.setRows(5);
    // Row 1: the text in the wide first column only; row 2 also in the
    // narrow column; row 3 in the wide last column, in a font three times
    // the size; row 4 as row 1.
    g.setTextMatrix(1, 0, text);
    g.setTextMatrix(2, 0, text);
    g.setTextMatrix(2, 1, text);
    g.setTextMatrix(3, 2, text);
    g.setTextMatrix(4, 0, text);
    g.setRow(3);
    g.setCol(2);
    g.setCellFontSize(g.font().pointSizeF() * 3);
    g.setRedraw(false);
    g.setRedraw(true);
    const int oneLine = g.rowHeight(1);
    EXPECT_EQ(g.rowHeight(4), oneLine);
    EXPECT_GT(g.rowHeight(2), oneLine) << "the narrow column wraps the text";
    EXPECT_GT(g.rowHeight(3), oneLine) << "the large font wraps the text in a column that fits it in the grid's font";
}

namespace {

// The viewport as the grid paints it, beside the same picture with each
// listed cell's text drawn over its cleared background by QPainter::drawText
// (the way item views draw cell texts); the two must agree pixel for pixel.
struct DrawnAsText {
    QImage grid, reference;
};

DrawnAsText drawnAsText(FlexGrid &g, const std::vector<std::pair<int, int>> &cells)
{
    DrawnAsText out;
    out.grid = g.viewport()->grab().toImage();
    out.reference = out.grid.copy();
    QPainter p(&out.reference);
    const int margin = g.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &g) + 1;
    for (const auto &[r, c] : cells) {
        // The cell's own rectangle inside its grid lines.
        const QRect cell = g.cellRectPixels(r, c).translated(-g.viewport()->geometry().topLeft()).adjusted(0, 0, -1, -1);
        p.fillRect(cell, g.cellBackColor(r, c));
        p.setFont(g.cellFont(r, c));
        p.setPen(g.cellForeColor(r, c));
        static const Qt::Alignment aligns[] = {
            Qt::AlignLeft | Qt::AlignTop,     Qt::AlignLeft | Qt::AlignVCenter,    Qt::AlignLeft | Qt::AlignBottom,
            Qt::AlignHCenter | Qt::AlignTop,  Qt::AlignCenter,                     Qt::AlignHCenter | Qt::AlignBottom,
            Qt::AlignRight | Qt::AlignTop,    Qt::AlignRight | Qt::AlignVCenter,   Qt::AlignRight | Qt::AlignBottom};
        const int a = g.cellAlignment(r, c);
        const Qt::Alignment align = a >= 0 && a <= 8 ? aligns[a]
                                    : (vb::IsNumeric(g.TextMatrix(r, c)) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        p.drawText(cell.adjusted(margin, 0, -margin, 0), int(align), g.TextMatrix(r, c));
    }
    return out;
}

} // namespace

// Texts of digits and the marks numbers, dates and amounts use are drawn from
// their glyphs without shaping; they must land exactly where drawText puts
// them, in every alignment, in fixed and other cells, as must other texts,
// texts too wide or too high for their cell, and texts in a font of their own.
TEST(FlexGrid, CellTextsDrawExactlyAsDrawText)
{
    const QStringList texts = {QStringLiteral("12345"),     QStringLiteral("2024-01-31"), QStringLiteral("12:30:05"),
                               QStringLiteral("1,234.50"),  QStringLiteral("-7"),         QStringLiteral("3/4"),
                               QStringLiteral("(15%)"),     QStringLiteral("+1 2/"),      QStringLiteral("0/"),
                               QStringLiteral("Total 12"),  QStringLiteral("工号 12"),     QStringLiteral("1234567890123456789")};
    FlexGrid g;   // the first row and column fixed, drawn in their own colour
    g.setCols(9);
    g.setRows(int(texts.size()) + 1);
    std::vector<std::pair<int, int>> cells;
    for (int c = 0; c < 9; ++c) {
        g.setColAlignment(c, c);
        g.setColWidth(c, c == 8 ? 600 : 1800);   // the last column is too narrow for the longer texts
        for (int r = 0; r < int(texts.size()); ++r) {
            g.setTextMatrix(r, c, texts[r]);
            cells.emplace_back(r, c);
        }
    }
    // A tall row, a row too low for its text, and a cell in a font of its own.
    g.setRowHeight(0, 600);
    g.setRowHeight(1, 150);
    QFont big = g.font();
    big.setPointSize(14);
    g.setCellFont(2, 4, big);
    g.setCellForeColor(3, 4, QColor(200, 0, 0));
    g.setTextMatrix(int(texts.size()), 0, QStringLiteral("9"));
    g.setColAlignment(0, FlexGrid::flexAlignGeneral);
    // The current cell is drawn selected: out of the compared cells.
    g.setRow(int(texts.size()));
    g.setCol(1);
    ASSERT_TRUE(shown(g, {1400, 600}));
    const DrawnAsText shot = drawnAsText(g, cells);
    ASSERT_EQ(shot.grid.size(), shot.reference.size());
    // The cells whose pixels differ.
    QStringList differing;
    for (const auto &[r, c] : cells) {
        const QRect cell = g.cellRectPixels(r, c).translated(-g.viewport()->geometry().topLeft()) & shot.grid.rect();
        bool same = true;
        for (int y = cell.top(); y <= cell.bottom() && same; ++y)
            for (int x = cell.left(); x <= cell.right() && same; ++x)
                same = shot.grid.pixel(x, y) == shot.reference.pixel(x, y);
        if (!same) differing << QStringLiteral("(%1,%2) %3").arg(r).arg(c).arg(g.TextMatrix(r, c));
    }
    EXPECT_EQ(differing.join(u'\n').toStdString(), "");
    EXPECT_EQ(shot.grid, shot.reference);
}

namespace {

// Whether every value of a column is drawn whole: its text shown as it is,
// in a cell at least as wide as the text with the cell's margins.
QStringList cutValuesOf(const FlexGrid &g, int col)
{
    QStringList cut;
    for (int r = 0; r < g.Rows(); ++r) {
        const QString t = g.TextMatrix(r, col);
        if (t.isEmpty() || t.contains(QRegularExpression(QStringLiteral("[^\\d ,.:/+%()\\-]"))))
            continue;
        if (g.shownText(r, col) != t || g.fontMetrics().horizontalAdvance(t) + 2 > g.columnWidth(col))
            cut << t;
    }
    return cut;
}

} // namespace

// A column of amounts, counts, dates or times is drawn at least as wide as
// its widest value however it was filled and whatever width it was given;
// a text too wide shows an ellipsis; a grid too narrow for its columns
// scrolls instead of squeezing them.
TEST(FlexGrid, ValuesShowWholeAndTextsTooWideEndInAnEllipsis)
{
    const QString widest = QStringLiteral("-99,999,999.99");
    const QString dateTime = QStringLiteral("2026-12-23 23:59:59");
    struct Case {
        const char *name;
        std::function<void(FlexGrid &)> act;
        int col;              // the column looked at
        QString cell;         // a cell of it (row 1) that must read so
        bool narrow = false;  // the column keeps the narrow width it was given
    };
    const Case cases[] = {
        {"a narrow amount column, then a fill", [&](FlexGrid &g) {
             g.setColWidth(2, 300);
             g.Fill(rowsOf(4, {"1|a|" + widest, "2|b|12,345,678.90"}));
         }, 2, widest},
        {"a fill, then a narrow width", [&](FlexGrid &g) {
             g.Fill(rowsOf(4, {"1|a|" + widest}));
             g.setColWidth(2, 300);
         }, 2, widest},
        {"a date and time typed into a cell", [&](FlexGrid &g) {
             g.setColWidth(3, 300);
             g.setTextMatrix(1, 3, dateTime);
         }, 3, dateTime},
        {"a row added", [&](FlexGrid &g) {
             g.setColWidth(3, 300);
             g.AddItem(QStringLiteral("3\tc\t1\t") + dateTime, 1);
         }, 3, dateTime},
        {"a bold total", [&](FlexGrid &g) {
             g.Fill(rowsOf(4, {"1|合计|12,345,678.90"}));
             g.setColWidth(2, 300);
             QFont bold = g.font();
             bold.setBold(true);
             bold.setPointSize(bold.pointSize() + 4);
             g.setCellFont(1, 2, bold);
         }, 2, QStringLiteral("12,345,678.90")},
        {"a hidden column shown again", [&](FlexGrid &g) {
             g.setColWidth(2, 0);
             g.Fill(rowsOf(4, {"1|a|" + widest}));
             EXPECT_TRUE(g.isColumnHidden(2));
             g.setColWidth(2, 300);
         }, 2, widest},
        {"a fill of narrower values after wide ones", [&](FlexGrid &g) {
             g.setColWidth(2, 300);
             g.Fill(rowsOf(4, {"1|a|" + widest}));
             g.Fill(rowsOf(4, {"1|a|7"}));
         }, 2, QStringLiteral("7"), true},
        {"a fill whose widest value has fewer characters than a narrower one", [&](FlexGrid &g) {
             g.setColWidth(2, 300);
             g.Fill(rowsOf(4, {"1|a|1,1,1,1,1,1", "2|b|888888888", "3|c|7"}));
         }, 2, QStringLiteral("1,1,1,1,1,1")},
        {"values moved into the grid", [&](FlexGrid &g) {
             g.setColWidth(2, 300);
             platform::FlexGridRows rows = rowsOf(4, {"1|a|7", "2|b|" + widest});
             g.Fill(std::move(rows));
         }, 2, QStringLiteral("7")},
        {"values beside a picture every row shows", [&](FlexGrid &g) {
             g.setColWidth(2, 300);
             platform::FlexGridRows rows = rowsOf(4, {"1|a|" + widest, "2|b|7"});
             QPixmap pm(16, 16);
             pm.fill(Qt::red);
             rows.setColumnPicture(2, pm);
             g.Fill(rows);
             EXPECT_GE(g.columnWidth(2), g.fontMetrics().horizontalAdvance(widest) + 16);
         }, 2, widest},
        {"a value in the fixed row, narrower ones filled below", [&](FlexGrid &g) {
             g.setColWidth(2, 300);
             g.setTextMatrix(0, 2, widest);
             g.Fill(rowsOf(4, {"1|a|7", "2|b|12"}));
         }, 2, QStringLiteral("7")},
        {"a wider value written into a filled column", [&](FlexGrid &g) {
             g.setColWidth(2, 300);
             g.Fill(rowsOf(4, {"1|a|7", "2|b|12"}));
             g.setTextMatrix(2, 2, widest);
         }, 2, QStringLiteral("7")},
        {"values refilled after the font grew", [&](FlexGrid &g) {
             g.setColWidth(2, 300);
             g.Fill(rowsOf(4, {"1|a|" + widest}));
             QFont larger = g.font();
             larger.setPointSize(larger.pointSize() + 6);
             g.setFont(larger);
             g.Fill(rowsOf(4, {"1|a|7", "2|b|" + widest}));
         }, 2, QStringLiteral("7")},
        {"values cleared", [&](FlexGrid &g) {
             g.setColWidth(2, 300);
             g.Fill(rowsOf(4, {"1|a|" + widest}));
             g.Clear();
         }, 2, QString(), true},
        {"a text merged across its row takes no column's width", [&](FlexGrid &g) {
             g.setColWidth(2, 300);
             g.setColWidth(3, 300);
             g.setMergeCells(FlexGrid::flexMergeFree);
             g.Fill(rowsOf(4, {"1|a|2026-12-23 至 2027-01-31|2026-12-23 至 2027-01-31"}));
             g.setMergeRow(1, true);
         }, 2, QStringLiteral("2026-12-23 至 2027-01-31"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FlexGrid g;
        g.setCols(4);
        g.setRows(2);
        g.setFormatString(QStringLiteral("序|名称|金额|日期"));
        c.act(g);
        EXPECT_EQ(g.TextMatrix(1, c.col), c.cell);
        EXPECT_EQ(cutValuesOf(g, c.col).join(u' ').toStdString(), "");
        if (c.narrow)
            EXPECT_EQ(g.ColWidth(c.col), 300);
        else
            EXPECT_GT(g.ColWidth(c.col), 300);
        EXPECT_EQ(g.ColWidth(c.col), platform::PixelsToTwipsX(g.columnWidth(c.col))) << "ColWidth says the width drawn";
    }

    // A text too wide for its column ends in an ellipsis; one that fits is whole.
    FlexGrid g;
    g.setCols(3);
    g.setRows(3);
    g.setColWidth(1, 600);
    g.setTextMatrix(1, 1, QStringLiteral("深圳市某某物业设备有限公司"));
    g.setTextMatrix(2, 1, QStringLiteral("甲"));
    const QString seen = g.shownText(1, 1);
    EXPECT_TRUE(seen.endsWith(QChar(0x2026))) << seen.toStdString();
    EXPECT_TRUE(QStringLiteral("深圳市某某物业设备有限公司").startsWith(seen.chopped(1))) << seen.toStdString();
    EXPECT_EQ(g.ColWidth(1), 600) << "a text does not widen its column";
    EXPECT_EQ(g.shownText(2, 1), QStringLiteral("甲"));

    // Too narrow a window for its columns: the grid scrolls, the columns keep their widths.
    FlexGrid wide;
    wide.setCols(6);
    wide.setRows(2);
    for (int c = 0; c < 6; ++c)
        wide.setTextMatrix(1, c, widest);
    ASSERT_TRUE(shown(wide, {200, 120}));
    QApplication::processEvents();
    EXPECT_EQ(cutValuesOf(wide, 3).join(u' ').toStdString(), "");
    EXPECT_GT(wide.horizontalScrollBar()->maximum(), 0);
}

// A bulk fill makes each value column as wide as its texts read over again
// make it, and never narrower than the widest typed in cell by cell: random value columns of every character values are written
// with, lines of several characters, texts of other characters, fixed rows,
// a column's picture, and texts moved into the grid or copied.
TEST(FlexGrid, BulkFilledValueColumnsAreAsWideAsCellByCell)
{
    const QString pieces[] = {
        "0", "1", "7", "8", "9", ",", ".", ":", "-", "+", "/", "%", "(", ")", "~", " ",
        "\n", "¥", "￥", "年", "月", "日", "时", "分", "秒", "至", "a", "W", "号", "é", "e\u0301",
    };
    constexpr int cols = 6, rowCount = 60;
    quint32 seed = 12345;
    const auto next = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(below));
    };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        QStringList lines;
        QList<QStringList> texts;
        for (int r = 0; r < rowCount; ++r) {
            QStringList row;
            for (int c = 0; c < cols; ++c) {
                QString t;
                const int kind = next(4);
                const int len = next(c < 3 ? 9 : 22);
                for (int i = 0; i < len; ++i)
                    t += kind == 0 ? pieces[next(int(std::size(pieces)))] : kind == 1 ? pieces[next(16)] : pieces[next(5)];
                row << t;
            }
            texts << row;
        }
        const bool moved = round % 2, picture = round % 5 == 0;
        const int fixed = round % 3;
        FlexGrid bulk, typed;
        for (FlexGrid *g : {&bulk, &typed}) {
            g->setCols(cols);
            g->setRows(fixed + 1);
            g->setFixedRows(fixed);
            for (int r = 0; r < fixed; ++r) g->setTextMatrix(r, 0, texts[r][0] + texts[r][1]);
            for (int c = 0; c < cols; ++c) g->setColWidth(c, 15);
        }
        platform::FlexGridRows rows(cols);
        for (int r = 0; r < rowCount; ++r) {
            rows.addRow(r);
            for (int c = 0; c < cols; ++c) rows.setText(c, texts[r][c]);
        }
        QPixmap pm(30, 12);
        pm.fill(Qt::blue);
        if (picture) rows.setColumnPicture(4, pm);
        if (moved) bulk.Fill(std::move(rows));
        else bulk.Fill(rows);
        typed.setRows(fixed + rowCount);
        for (int r = 0; r < rowCount; ++r)
            for (int c = 0; c < cols; ++c) {
                typed.setTextMatrix(fixed + r, c, texts[r][c]);
                if (picture && c == 4) typed.setCellPicture(fixed + r, c, pm);
            }
        for (int c = 0; c < cols; ++c) {
            SCOPED_TRACE(c);
            // Never narrower than each value measured whole, and the same as
            // the column's texts read over again (a column shown again).
            const int filled = bulk.columnWidth(c);
            EXPECT_GE(filled, typed.columnWidth(c));
            EXPECT_LE(filled, typed.columnWidth(c) + 1);
            bulk.setColWidth(c, 0);
            bulk.setColWidth(c, 15);
            EXPECT_EQ(filled, bulk.columnWidth(c));
            for (int r = 0; r < rowCount; ++r)
                if (bulk.TextMatrix(fixed + r, c) != texts[r][c]) ADD_FAILURE() << "row " << r << " holds another text";
        }
    }
}

namespace {

// The tip the grid shows where the pointer rests on the cell: its text, or
// empty when it shows none.
QString tipAt(FlexGrid &g, int row, int col)
{
    const QPoint at = g.cellRectPixels(row, col).center() - g.viewport()->geometry().topLeft();
    // A tip taken away stays a moment on screen: a tip of another text is
    // shown first, and stays as it is where the grid shows none.
    const QString other = QStringLiteral("(none)");
    QToolTip::showText(g.viewport()->mapToGlobal(at), other, g.viewport());
    QHelpEvent hover(QEvent::ToolTip, at, g.viewport()->mapToGlobal(at));
    QApplication::sendEvent(g.viewport(), &hover);
    const QString tip = QToolTip::isVisible() && QToolTip::text() != other ? QToolTip::text() : QString();
    QToolTip::hideText();
    return tip;
}

} // namespace

// A cell drawn with its text cut shows the whole text where the pointer
// rests, a fixed (header) cell too; a cell drawn whole shows none. "Cut" is
// what the painting does: a line ending in an ellipsis, a long word in a
// wrapped cell, lines below the cell's bottom, the room a picture or the
// cell's own font leaves; a value column is widened, never cut.
TEST(FlexGrid, CellsDrawnCutShowTheirWholeTextOnHover)
{
    const QString name = QStringLiteral("品质管理部经理");
    const QString number = QStringLiteral("GW-01-00000047");
    struct Case {
        const char *what;
        std::function<void(FlexGrid &)> set;   // the grid is 3 × 3 with cell (1, 1) looked at
        int row, col;
        bool cut;
    };
    QPixmap picture(24, 16);
    picture.fill(Qt::blue);
    QFont bold;
    const Case cases[] = {
        {"a short text", [&](FlexGrid &g) { g.setTextMatrix(1, 1, QStringLiteral("甲")); }, 1, 1, false},
        {"a column fitted to its text", [&](FlexGrid &g) {
             g.setTextMatrix(1, 1, number);
             g.fitColumnWidth(1);
         }, 1, 1, false},
        {"the same column a pixel narrower", [&](FlexGrid &g) {
             g.setTextMatrix(1, 1, number);
             g.setColWidth(1, g.fittedTextWidth(1) - platform::PixelsToTwipsX(1));
         }, 1, 1, true},
        {"a name in a narrow column", [&](FlexGrid &g) {
             g.setColWidth(1, 900);
             g.setTextMatrix(1, 1, name);
         }, 1, 1, true},
        {"a header cut", [&](FlexGrid &g) {
             g.setColWidth(1, 900);
             g.setTextMatrix(0, 1, name);
         }, 0, 1, true},
        {"a fixed column's cell cut", [&](FlexGrid &g) {
             g.setColWidth(0, 600);
             g.setTextMatrix(1, 0, name);
         }, 1, 0, true},
        {"a header whole", [&](FlexGrid &g) { g.setTextMatrix(0, 1, QStringLiteral("序")); }, 0, 1, false},
        {"an amount in a column given less than it needs", [&](FlexGrid &g) {
             g.setColWidth(1, 300);
             g.setTextMatrix(1, 1, QStringLiteral("-99,999,999.99"));
         }, 1, 1, false},
        {"two lines in a row of one", [&](FlexGrid &g) {
             g.setColWidth(1, 3000);
             g.setTextMatrix(1, 1, QStringLiteral("第一行\n第二行"));
         }, 1, 1, true},
        {"two lines in a row of two", [&](FlexGrid &g) {
             g.setColWidth(1, 3000);
             g.setTextMatrix(1, 1, QStringLiteral("第一行\n第二行"));
             g.setRowHeight(1, platform::PixelsToTwipsY(3 * g.fontMetrics().lineSpacing()));
         }, 1, 1, false},
        {"a line of two too wide", [&](FlexGrid &g) {
             g.setColWidth(1, 900);
             g.setTextMatrix(1, 1, QStringLiteral("甲\n") + name);
             g.setRowHeight(1, platform::PixelsToTwipsY(3 * g.fontMetrics().lineSpacing()));
         }, 1, 1, true},
        {"a wrapped text in a row grown to it", [&](FlexGrid &g) {
             g.setWordWrap(true);
             g.setColWidth(1, 900);
             g.setTextMatrix(1, 1, name + name);
         }, 1, 1, false},
        {"a wrapped cell with a word wider than the column", [&](FlexGrid &g) {
             g.setWordWrap(true);
             g.setColWidth(1, 600);
             g.setTextMatrix(1, 1, QStringLiteral("WWWWWWWWWWWWWWWW"));
         }, 1, 1, true},
        {"a text that fits beside no picture", [&](FlexGrid &g) {
             g.setTextMatrix(1, 1, name);
             g.fitColumnWidth(1);
         }, 1, 1, false},
        {"the same text after a picture", [&](FlexGrid &g) {
             g.setTextMatrix(1, 1, name);
             g.setColWidth(1, g.fittedTextWidth(1));
             g.setCellPicture(1, 1, picture);
         }, 1, 1, true},
        {"a picture and a text fitted together", [&](FlexGrid &g) {
             g.setTextMatrix(1, 1, name);
             g.setCellPicture(1, 1, picture);
             g.fitColumnWidth(1);
         }, 1, 1, false},
        {"a picture alone", [&](FlexGrid &g) {
             g.setColWidth(1, 150);
             g.setCellPicture(1, 1, picture);
         }, 1, 1, false},
        {"a text fitted, then made larger in a font of its own", [&](FlexGrid &g) {
             g.setTextMatrix(1, 1, name);
             g.setColWidth(1, g.fittedTextWidth(1));
             bold = g.font();
             bold.setBold(true);
             bold.setPointSize(bold.pointSize() + 3);
             g.setCellFont(1, 1, bold);
         }, 1, 1, true},
        {"a text in a font of its own fitted", [&](FlexGrid &g) {
             g.setTextMatrix(1, 1, name);
             bold = g.font();
             bold.setBold(true);
             bold.setPointSize(bold.pointSize() + 3);
             g.setCellFont(1, 1, bold);
             g.fitColumnWidth(1);
         }, 1, 1, false},
        {"a text merged across two cells that fits both", [&](FlexGrid &g) {
             g.setColWidth(1, 900);
             g.setColWidth(2, 900);
             g.setMergeCells(FlexGrid::flexMergeFree);
             g.setMergeRow(1, true);
             g.setTextMatrix(1, 1, name);
             g.setTextMatrix(1, 2, name);
         }, 1, 2, false},
        {"an empty cell", [&](FlexGrid &g) { g.setColWidth(1, 15); }, 1, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FlexGrid g;
        g.setCols(3);
        g.setRows(3);
        c.set(g);
        ASSERT_TRUE(shown(g, {600, 300}));
        QApplication::processEvents();
        const QString whole = g.TextMatrix(g.mergedRange(c.row, c.col).y(), g.mergedRange(c.row, c.col).x());
        EXPECT_EQ(g.isTextCut(c.row, c.col), c.cut);
        EXPECT_EQ(tipAt(g, c.row, c.col), c.cut ? whole : QString());
        // A line drawn cut ends in an ellipsis; a line drawn whole is as it is.
        if (!g.WordWrap() && !whole.contains(u'\n')) {
            EXPECT_EQ(g.shownText(c.row, c.col) != whole, c.cut) << g.shownText(c.row, c.col).toStdString();
        }
    }

    // Moving from a cut cell to a whole one takes the tip away; a text that
    // reads like markup is shown as it is written.
    FlexGrid g;
    g.setCols(3);
    g.setRows(3);
    g.setColWidth(1, 600);
    g.setTextMatrix(1, 1, QStringLiteral("<b>品质管理部经理</b>"));
    g.setTextMatrix(2, 1, QStringLiteral("甲"));
    ASSERT_TRUE(shown(g, {600, 300}));
    const QPoint cut = g.cellRectPixels(1, 1).center() - g.viewport()->geometry().topLeft();
    QHelpEvent onCut(QEvent::ToolTip, cut, g.viewport()->mapToGlobal(cut));
    QApplication::sendEvent(g.viewport(), &onCut);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;b&gt;品质管理部经理&lt;/b&gt;"))) << QToolTip::text().toStdString();
    const QPoint whole = g.cellRectPixels(2, 1).center() - g.viewport()->geometry().topLeft();
    QHelpEvent onWhole(QEvent::ToolTip, whole, g.viewport()->mapToGlobal(whole));
    QApplication::sendEvent(g.viewport(), &onWhole);
    // (It goes a moment later.)
    for (int i = 0; i < 3000 && QToolTip::isVisible(); ++i)
        QTest::qWait(20);
    EXPECT_FALSE(QToolTip::isVisible());
}

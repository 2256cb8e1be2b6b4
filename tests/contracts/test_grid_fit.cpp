// The contract windows' column and row fit after a list is filled: the bulk
// fit gives what fitting each row after writing it gave.
#include "contracts/ui/ui_common.h"
#include "platform/flexgrid.h"
#include "platform/twips.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace contracts::gui;

namespace {

// One list to fit and what the fit should do to it, beyond both ways giving equal sizes.
struct FitCase {
    const char *name;
    QStringList rows; // cells of a row joined by "|"; "\n" breaks a line
    bool rowHeight;
    bool widensFirst; // column 1 grows past its heading
    int tallRow;      // a row raised above the others (0: none)
};

// Empty parts survive the split, so "1|||" gives four cells, three of them empty. The list has
// four columns, so a row may not have more parts. Headings are not touched, which lets a grid be
// filled again with its widths kept.
void fillRows(platform::FlexGrid &g, const QStringList &rows)
{
    platform::FlexGridRows list(4);
    for (const QString &r : rows) {
        list.addRow();
        const QStringList cells = r.split(QLatin1Char('|'));
        for (int c = 0; c < cells.size(); ++c)
            list.setText(c, cells[c]);
    }
    g.Fill(list);
}

void fill(platform::FlexGrid &g, const QStringList &rows)
{
    // The long heading of column 2 makes that column wider than its short cells.
    g.setFormatString(QStringLiteral("序|甲|乙乙乙乙乙乙乙乙乙乙乙乙|丙"));
    fillRows(g, rows);
}

} // namespace

TEST(GridFit, FittingTheFilledListAtOnceEqualsFittingEachRow)
{
    const FitCase cases[] = {
        {"one-line texts", {QStringLiteral("1|短|x|2025-01-01"), QStringLiteral("2|长一些的文字内容|y|2025-12-31 08:00:00")}, false, true, 0},
        {"a text of several lines", {QStringLiteral("1|第一行\n第二行比第一行长得多\n三|z|"), QStringLiteral("2|短|z|")}, true, true, 1},
        {"a column narrower than its heading stays", {QStringLiteral("1|a|b|c"), QStringLiteral("2|d|e|f")}, true, false, 0},
        {"empty cells", {QStringLiteral("1|||"), QStringLiteral("2||\n\n|")}, true, false, 2},
        {"no rows", {}, true, false, 0},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.name);
        platform::FlexGrid each, once;
        fill(each, c.rows);
        fill(once, c.rows);
        // Taken before fitting, as the width to compare with afterwards.
        const int heading = once.ColWidth(1);
        // Row 0 is the heading row. For the case without rows the loop does not run, and the bulk
        // fit must change nothing either.
        for (int r = 1; r < each.Rows(); ++r)
            FitRow(&each, r, 1, 3, each.font(), c.rowHeight);
        FitRows(&once, 1, 1, 3, once.font(), c.rowHeight);
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(once.ColWidth(col), each.ColWidth(col)) << col;
        for (int r = 0; r < each.Rows(); ++r)
            EXPECT_EQ(once.RowHeight(r), each.RowHeight(r)) << r;
        EXPECT_EQ(once.ColWidth(1) > heading, c.widensFirst);
        // In a list of two rows, 3 - tallRow is the other row: 1 gives 2 and 2 gives 1. A case
        // naming a tall row therefore needs exactly two rows.
        if (c.tallRow > 0) {
            EXPECT_GT(once.RowHeight(c.tallRow), once.RowHeight(3 - c.tallRow));
        }
    }
}

TEST(GridFit, ColumnsWidenToTheirWidestTextAndNeverNarrow)
{
    platform::FlexGrid g;
    fill(g, {QStringLiteral("1|一个相当长的单元格文字|b|"), QStringLiteral("2|短|bb|")});
    const int heading = g.ColWidth(2);
    const int empty = g.ColWidth(3);
    FitColumns(&g, 1, 3);
    const QFontMetrics fm(g.font());
    // Widths are in twips, so the text's pixel width is converted before the margin of 90 is
    // added.
    EXPECT_GE(g.ColWidth(1), platform::PixelsToTwipsX(fm.horizontalAdvance(QStringLiteral("一个相当长的单元格文字"))) + 90);
    EXPECT_EQ(g.ColWidth(2), heading); // the heading is wider than "bb"
    EXPECT_EQ(g.ColWidth(3), empty);
    const int wide = g.ColWidth(1);
    fillRows(g, {QStringLiteral("1|短|b|")});
    FitColumns(&g, 1, 3);
    // The refilled list has only a short text here, yet the column keeps the width of the earlier
    // one.
    EXPECT_EQ(g.ColWidth(1), wide);
}

// The direct print's layout as data: edges, scale, wrapping and pages.
#include "evaluation/print_layout.h"

#include <gtest/gtest.h>

using namespace evaluation;

TEST(PrintLayout, EdgesKeepASliverForHiddenColumnsAndTheScaleNeverEnlarges)
{
    const ColumnEdges e = ColumnEdgesOf({300, 1000, 0, 500});
    EXPECT_EQ(e.left, (QList<int>{0, 300, 1300, 1300}));
    EXPECT_EQ(e.right, (QList<int>{300, 1300, 1310, 1800}));
    EXPECT_EQ(e.totalWidth, 1800);
    EXPECT_DOUBLE_EQ(PrintScale(1800, 3600), 1);
    EXPECT_DOUBLE_EQ(PrintScale(3600, 1800), 0.5);
    EXPECT_DOUBLE_EQ(PrintScale(0, 1800), 1);
}

TEST(PrintLayout, CellTextsWrapByCharacterKeepingAReserveAndNarrowCellsStillAdvance)
{
    const auto width = [](const QString &t) { return double(t.size()) * 100; }; // 100 twips a character
    struct Case {
        QString text;
        double cell;
        QStringList lines;
    };
    const QList<Case> cases = {
        {QStringLiteral("短"), 500, {QStringLiteral("短")}},
        {QString(), 500, {}},
        {QStringLiteral("一\r\n二二"), 500, {QStringLiteral("一"), QStringLiteral("二二")}},
        // 6 characters in 500: a line takes a character while it and a 德 fit.
        {QStringLiteral("abcdef"), 500, {QStringLiteral("abcde"), QStringLiteral("f")}},
        // Narrower than 德: one character a line, never an endless loop.
        {QStringLiteral("abc"), 50, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WrapCellLines(c.text, c.cell, 100, width), c.lines) << c.text.toStdString();
}

TEST(PrintLayout, PagesBreakBeforeTheRowThatDoesNotFitAndAnOversizedRowStandsAlone)
{
    // Title 1000, page 5000: 4000 for rows.
    EXPECT_EQ(PlanPages({1000, 1000, 1000, 1000, 1000}, 1000, 5000),
              (QList<QList<int>>{{0, 1, 2, 3}, {4}}));
    EXPECT_EQ(PlanPages({500, 9000, 500}, 1000, 5000), (QList<QList<int>>{{0}, {1}, {2}}));
    EXPECT_TRUE(PlanPages({}, 1000, 5000).isEmpty());
}

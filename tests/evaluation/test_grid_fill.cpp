// How the evaluation lists write values into grid rows without a string per
// value: the texts must be those the ordinary conversions give.
#include "evaluation/grid_fill.h"

#include <gtest/gtest.h>

using namespace evaluation;

TEST(GridFill, DatesAreWrittenAsTheirIsoTextAfterWhatTheBufferHolds)
{
    const QDate cases[] = {QDate(2025, 1, 1),   QDate(2025, 12, 31), QDate(2024, 2, 29), QDate(1999, 9, 9),
                           QDate(2000, 10, 5),  QDate(9999, 12, 31), QDate(1, 1, 1),     QDate(987, 6, 5),
                           QDate(10000, 1, 1),  QDate(-44, 3, 15),   QDate() /* nothing added */};
    for (const QDate &d : cases) {
        const QString expected = d.toString(QStringLiteral("yyyy-MM-dd"));
        QString out = QStringLiteral("自 ");
        AppendIsoDate(out, d);
        EXPECT_EQ(out, QStringLiteral("自 ") + expected) << expected.toStdString();
    }
    // One buffer reused row after row holds only the current row's text.
    QString period;
    for (const QDate &d : {QDate(2025, 3, 31), QDate(2026, 1, 2)}) {
        period.resize(0);
        AppendIsoDate(period, d);
        period.append(QStringLiteral(" 至 "));
        AppendIsoDate(period, d.addDays(1));
        EXPECT_EQ(period, d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ")
                              + d.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    }
}

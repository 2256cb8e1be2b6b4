// How lists write numbers and dates into their rows without a string per
// value: the texts must be those Qt's own conversions give.
#include "common/digits.h"

#include <gtest/gtest.h>

#include <limits>

TEST(Digits, WholeNumbersAreWhatQStringNumberWrites)
{
    const qint64 cases[] = {0, 7, -7, 10, 99, 100, 123456789, -1000000, std::numeric_limits<qint64>::max(),
                            std::numeric_limits<qint64>::min()};
    char16_t buf[24];
    for (qint64 n : cases)
        EXPECT_EQ(common::WholeNumberText(n, buf).toString(), QString::number(n)) << n;
}

TEST(Digits, DatesAreWrittenAsTheirIsoTextAfterWhatTheTextHolds)
{
    const QDate cases[] = {QDate(2026, 11, 18), QDate(2025, 12, 31), QDate(2000, 2, 29), QDate(1999, 9, 9),
                           QDate(2000, 10, 5),  QDate(9999, 12, 31), QDate(1, 1, 1),     QDate(987, 6, 5),
                           QDate(10000, 1, 1) /* beyond four digits */, QDate(-44, 3, 15) /* before year 1 */};
    for (const QDate &d : cases) {
        const QString expected = d.toString(QStringLiteral("yyyy-MM-dd"));
        QString out = QStringLiteral("自 ");
        common::AppendIsoDate(out, d);
        EXPECT_EQ(out, QStringLiteral("自 ") + expected) << expected.toStdString();
        EXPECT_EQ(common::IsoDateText(d), expected) << expected.toStdString();
    }
    EXPECT_EQ(common::IsoDateText(QDate(987, 6, 5)), "0987-06-05");
    EXPECT_EQ(common::IsoDateText(QDate(2024, 1, 1)), QDate(2024, 1, 1).toString(Qt::ISODate));
    // An invalid date adds nothing.
    QString out = QStringLiteral("自 ");
    common::AppendIsoDate(out, QDate());
    EXPECT_EQ(out, "自 ");
    EXPECT_EQ(common::IsoDateText(QDate()), "");

    // One text reused row after row holds only the current row's dates.
    QString period;
    for (const QDate &d : {QDate(2025, 3, 31), QDate(2026, 1, 2)}) {
        period.resize(0);
        common::AppendIsoDate(period, d);
        period.append(QStringLiteral(" 至 "));
        common::AppendIsoDate(period, d.addDays(1));
        EXPECT_EQ(period, d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ")
                              + d.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    }
}

TEST(Digits, DateTimesAreWrittenAsTheirIsoTextAfterWhatTheTextHolds)
{
    const QDateTime cases[] = {
        QDateTime(QDate(2011, 6, 1), QTime(9, 0)),
        QDateTime(QDate(2011, 6, 1), QTime(0, 0)),               // midnight keeps its time
        QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 999)),  // milliseconds are not written
        QDateTime(QDate(2000, 2, 29), QTime(10, 5, 7)),
        QDateTime(QDate(987, 6, 5), QTime(1, 2, 3)),
        QDateTime(QDate(2026, 3, 4), QTime(12, 30, 45), Qt::UTC),
        QDateTime(QDate(10000, 1, 1), QTime(8, 0)),              // beyond four digits
        QDateTime(QDate(-44, 3, 15), QTime(8, 0)),               // before year 1
    };
    for (const QDateTime &dt : cases) {
        const QString expected = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QString out = QStringLiteral("于 ");
        common::AppendIsoDateTime(out, dt);
        EXPECT_EQ(out, QStringLiteral("于 ") + expected) << expected.toStdString();
    }
    QString out;
    common::AppendIsoDateTime(out, QDateTime(QDate(2011, 6, 1), QTime(9, 0)));
    EXPECT_EQ(out, "2011-06-01 09:00:00");
    // An invalid date-time adds nothing.
    out = QStringLiteral("于 ");
    common::AppendIsoDateTime(out, QDateTime());
    EXPECT_EQ(out, "于 ");
}

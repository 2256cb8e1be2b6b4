#include "fee_statistics_demo.h"

#include "common/db.h"
#include "common/money.h"
#include "platform/clock.h"

#include <QDate>
#include <QDateTime>

namespace signreports {

void FillFeeStatisticsDemo(const db::Db &db)
{
    // The demo is dated by the clock the demo runs on (the server's while it
    // is made on a server); no window is open to report a failed read.
    const QDate today = platform::today();
    const QDate thisMonth(today.year(), today.month(), 1);
    QList<qint64> households;
    db.forEach(QStringLiteral("SELECT ZH_ID FROM 业主表 WHERE 说明 = ? ORDER BY ZH_ID"), {QString::fromUtf8("新进户")},
               [&](const db::Row &r) { households << r.toLong(QStringLiteral("ZH_ID")); });
    // Parking fees (03) paid in advance: every third month a household pays the
    // next three months; every sixth month another pays a year ahead.
    const Money parking = Money::fromYuan(150);
    for (int i = 0; i < households.size(); ++i)
        for (int back = 17; back >= 0; --back) {
            const QDate receiptMonth = thisMonth.addMonths(-back);
            const QDateTime received(receiptMonth.addDays(4 + i % 20), QTime(10, 30));
            int ahead = 0;
            if ((i + back) % 3 == 0)
                ahead = 3;
            else if ((i + back) % 6 == 1)
                ahead = 12;
            for (int m = 1; m <= ahead; ++m)
                db.exec(QStringLiteral("INSERT INTO WYZJ (ZH_ID, ZJ_CNY, ZJ_LX, ZJ_JE, ZJ_SKRQ) VALUES (?, ?, '03', ?, ?)"),
                        {households[i], receiptMonth.addMonths(m).toString(QStringLiteral("yyyyMM")), QVariant::fromValue(parking),
                         received});
        }
}

} // namespace signreports

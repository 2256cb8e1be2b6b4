// A small ledger for the fee-collection statistics: department D1 owns estate
// E1 (household H1), department D2 estate E2 (household H2); fee items 01 and
// 03 share the name 物业费, 04 is never ticked. The sums of every case can be
// checked by hand from the table of lines below.
#pragma once

#include "../signreport_fixture.h"

#include <QDateTime>

// Fills the organisation tables, four fee items and a table of payment lines in SetUp, so a test
// body starts with a complete ledger and calls the statistic on d. A payment line reaches its
// department only through a chain of rows: household, room, building, estate, department.
// household() builds that chain and returns the id which the lines then refer to, so it has to run
// before they are inserted. The lines sit on the edges the statistics must tell apart: the first
// and last moments of a month, other years, a NULL amount, a missing receipt and a malformed
// charge month. The expected figures in the tests are sums over this table, so changing a line
// means working them out again.
class FeeLedgerTest : public SignReportTest {
protected:
    // ZH_ID of the two households, set in SetUp; tests add further payment lines to h1.
    qint64 h1 = 0, h2 = 0;

    void SetUp() override
    {
        d.transaction([&] {
            d.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('D1', ?)"), {U("一部")});
            d.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('D2', ?)"), {U("二部")});
            h1 = household(QStringLiteral("E1"), QStringLiteral("D1"));
            h2 = household(QStringLiteral("E2"), QStringLiteral("D2"));
            // The first pair is spelled out because the element type of the list is deduced from
            // it; the bare braces after it have no type of their own.
            for (const auto &[dh, xm] : {std::pair{"01", "物业费"}, {"02", "水费"}, {"03", "物业费"}, {"04", "停车费"}})
                d.exec(QStringLiteral("INSERT INTO SETUPSFXM (DH, XM) VALUES (?, ?)"), {QString::fromLatin1(dh), U(xm)});
            struct Line {
                int who;
                // Kept as text so that a charge month of another form, such as "2024-5", can be
                // stored as well.
                const char *cny;
                const char *item;
                const char *amount; // nullptr: NULL
                const char *received; // nullptr: not received
            };
            const Line lines[] = {
                {1, "202403", "01", "100", "2023-12-20 10:00:00"},
                {1, "202409", "01", "50.5", "2023-11-01 10:00:00"},
                {1, "202502", "01", "30", "2023-10-10 10:00:00"},
                {1, "202406", "01", "200", "2024-05-31 23:00:00"},
                {1, "202406", "01", "10", "2024-06-01 00:00:00"},
                {1, "202407", "03", "20", "2024-06-01 09:00:00"},
                {1, "202501", "01", "40", "2024-12-31 14:30:00"},
                {1, "202501", "01", "5", "2025-01-01 00:00:00"},
                {1, "202402", "01", "1000", "2024-01-15 10:00:00"},
                {2, "202405", "01", "999", "2024-01-10 10:00:00"},
                {1, "202405", "04", "777", "2024-01-10 10:00:00"},
                {1, "202405", "01", "888", nullptr},
                {1, "202408", "02", nullptr, "2024-02-10 10:00:00"},
                {1, "2024-5", "01", "3", "2024-03-03 10:00:00"},
                {1, "202412", "01", "0.5", "2024-11-30 10:00:00"},
                {1, "202401", "01", "12", "2024-01-01 00:00:00"},
                {1, "202312", "01", "7.25", "2024-02-02 10:00:00"},
                {1, "202503", "01", "100.5", "2024-03-03 10:00:00"},
                {1, "202407", "02", "9", "2024-07-01 00:00:00"},
            };
            // The result of Money::parse is dereferenced unchecked, so an amount in the table must
            // be readable as a number. Both NULLs carry a type, so the binding still knows what
            // kind of column value is missing.
            for (const Line &l : lines)
                d.exec(QStringLiteral("INSERT INTO WYZJ (ZH_ID, ZJ_CNY, ZJ_LX, ZJ_JE, ZJ_SKRQ) VALUES (?, ?, ?, ?, ?)"),
                       {l.who == 1 ? h1 : h2, QString::fromLatin1(l.cny), QString::fromLatin1(l.item),
                        l.amount ? QVariant::fromValue(*Money::parse(QString::fromLatin1(l.amount)))
                                 : QVariant(QMetaType::fromType<double>()),
                        l.received ? QVariant(QDateTime::fromString(QString::fromLatin1(l.received),
                                                                    QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                                   : QVariant(QMetaType::fromType<QDateTime>())});
        });
    }

    // Inserts the estate too, so a second household in the same estate would need another way in.
    // The department is recorded on the estate row only; building and room just link through the
    // ids returned by their inserts.
    qint64 household(const QString &estate, const QString &dept)
    {
        d.exec(QStringLiteral("INSERT INTO 设置管理处 (GYD_DH, GYD_Name, 对应部门代号) VALUES (?, ?, ?)"),
               {estate, estate + U("苑"), dept});
        const qint64 building = d.insert(QStringLiteral("INSERT INTO 楼表 (管理处, 路, 号) VALUES (?, ?, '1')"), {estate, U("路")},
                                          QStringLiteral("L_ID"));
        const qint64 room = d.insert(QStringLiteral("INSERT INTO 室表 (L_ID, 室) VALUES (?, '101')"), {building}, QStringLiteral("S_ID"));
        return d.insert(QStringLiteral("INSERT INTO 业主表 (S_ID, 姓名, 说明) VALUES (?, ?, ?)"), {room, U("业主"), U("新进户")},
                        QStringLiteral("ZH_ID"));
    }
};

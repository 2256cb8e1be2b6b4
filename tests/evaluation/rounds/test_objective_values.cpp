#include "evaluation/rounds/objective_values.h"
#include "rounds_fixture.h"

using namespace evaluation::rounds;

// Only runs over exactly the round's period count, the latest of them; a
// shared "@" value and an evaluee's own value: the first in the run wins; a
// value that is not a number leaves its item as it was.
TEST_F(RoundsTest, ObjectiveValuesOfTheExactPeriodReachTheSheets)
{
    const qint64 scheme = addScheme(QStringLiteral("OV1"), QStringLiteral("体系"), QStringLiteral("针对部门考核"));
    addItem(scheme, QStringLiteral("01"), QStringLiteral("收费率"), 50, evaluation::ScoringMode::Direct, QString(),
            evaluation::ObjectiveData);
    addItem(scheme, QStringLiteral("02"), QStringLiteral("投诉"), 50, evaluation::ScoringMode::Direct, QString(),
            evaluation::ObjectiveData);
    d.exec(QStringLiteral("UPDATE 考评项目 SET 数据名称代号 = CASE 项目编号 WHEN '01' THEN 'K-000001 收费率'"
                          " ELSE 'K-000002 投诉' END WHERE 标识ID = ?"),
           {scheme});
    const QDate first(2025, 1, 1), last(2025, 3, 31);

    addCollection(QStringLiteral("K-000001"), first, last, {{"A", 10.0}, {"B", 20.0}});
    addCollection(QStringLiteral("K-000001"), first, last, {{"A", 91.5}, {"B", 92.0}, {"C", QStringLiteral("abc")},
                                                            {"D", QStringLiteral("1,000")}, {"E", QStringLiteral("1e999")},
                                                            {"F", QVariant()}});
    addCollection(QStringLiteral("K-000001"), first, QDate(2025, 3, 30), {{"A", 1.0}, {"G", 7.0}});
    addCollection(QStringLiteral("K-000002"), first, last, {{"B", 3.0}, {"@ALL", 5.0}, {"A", 4.0}});

    const QList<ObjectiveValue> values = LoadObjectiveValues(d, scheme, first, last);
    ASSERT_EQ(values.size(), 9);
    EXPECT_EQ(values[0].item, QStringLiteral("K-000001"));
    EXPECT_EQ(values[0].value.toDouble(), 91.5);
    EXPECT_EQ(values[6].objectCode, QStringLiteral("B"));

    QList<qint64> sheets;
    QHash<QString, QPair<qint64, qint64>> items; // evaluee → (K-000001 item, K-000002 item)
    int serial = 0;
    for (const char *evaluee : {"A", "B", "C", "D", "E", "F", "G"}) {
        const qint64 sheet = addSheet(scheme, QString::fromUtf8(evaluee), QStringLiteral("第一轮"), serial++);
        sheets.append(sheet);
        items.insert(QString::fromUtf8(evaluee),
                     {addSheetItem(sheet, QStringLiteral("01"), evaluation::ObjectiveData, QStringLiteral("K-000001 收费率")),
                      addSheetItem(sheet, QStringLiteral("02"), evaluation::ObjectiveData, QStringLiteral("K-000002 投诉"))});
        addSheetItem(sheet, QStringLiteral("03"));
    }
    d.exec(QStringLiteral("UPDATE 考评表 SET 考评数据 = 1, 分值 = 1 WHERE ID = ?"), {items["C"].first});

    EXPECT_EQ(WriteObjectiveValues(d, sheets, values), 9);

    struct Expect {
        const char *evaluee;
        QVariant first, second;
    } expected[] = {
        {"A", 91.5, 5.0},       // latest run; the shared value comes before A's own
        {"B", 92.0, 3.0},       // B's own value comes before the shared one
        {"C", 1.0, 5.0},        // "abc": the stored value stays
        {"D", QVariant(), 5.0}, // "1,000"
        {"E", QVariant(), 5.0}, // "1e999"
        {"F", QVariant(), 5.0}, // NULL
        {"G", QVariant(), 5.0}, // only in a run of another period
    };
    for (const Expect &e : expected) {
        const auto [one, two] = items[QString::fromUtf8(e.evaluee)];
        for (const auto &[item, value] : {QPair<qint64, QVariant>{one, e.first}, {two, e.second}}) {
            const db::Row row = *d.queryOne(QStringLiteral("SELECT 考评数据, 分值 FROM 考评表 WHERE ID = ?"), {item});
            if (value.isValid()) {
                EXPECT_DOUBLE_EQ(row.toDouble(QStringLiteral("考评数据")), value.toDouble()) << e.evaluee;
                EXPECT_DOUBLE_EQ(row.toDouble(QStringLiteral("分值")), value.toDouble()) << e.evaluee;
            } else {
                EXPECT_TRUE(row.isNull(QStringLiteral("考评数据"))) << e.evaluee;
                EXPECT_TRUE(row.isNull(QStringLiteral("分值"))) << e.evaluee;
            }
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评表 WHERE 数据类型 = '主观数据' AND 分值 IS NOT NULL")), 0);

    // Another period finds its own run only.
    EXPECT_EQ(LoadObjectiveValues(d, scheme, first, QDate(2025, 3, 30)).size(), 2);
    EXPECT_TRUE(LoadObjectiveValues(d, scheme, QDate(2025, 2, 1), last).isEmpty());
}

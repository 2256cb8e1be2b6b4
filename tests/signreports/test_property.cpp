// The property reads of the drafting windows: the household picker's tree,
// fee standards, unpaid amounts and arrears.
#include "signreport_fixture.h"

#include "signreports/property.h"

using namespace signreports;

namespace {

// Builds small estates and a fee ledger in the database and checks the reads that fill the
// drafting windows. The helpers chain by id: a building gives the id for a room, a room the id for
// a household, and a household the id for its fee standards and ledger lines. PickerTree turns the
// first three into buildings with household nodes, keyed by household or by room, while the fee
// functions start from one household.
class PropertyTest : public SignReportTest {
protected:
    qint64 building(const char *estate, const char *a1, const char *w1, const char *a2 = nullptr, const char *w2 = nullptr)
    {
        // A null pointer becomes a typed null QVariant, bound as SQL NULL; an empty string would
        // be a different value and leave the NULL address untested.
        auto t = [](const char *s) { return s ? QVariant(U(s)) : QVariant(QMetaType::fromType<QString>()); };
        return d.insert(QStringLiteral("INSERT INTO 楼表 (管理处, 地址1, 字1, 地址2, 字2) VALUES (?, ?, ?, ?, ?)"),
                        {U(estate), t(a1), t(w1), t(a2), t(w2)}, QStringLiteral("L_ID"));
    }
    qint64 room(qint64 b, const char *no, const char *word = nullptr)
    {
        return d.insert(QStringLiteral("INSERT INTO 室表 (L_ID, 室, 字) VALUES (?, ?, ?)"),
                        {b, no ? QVariant(U(no)) : QVariant(QMetaType::fromType<QString>()),
                         word ? QVariant(U(word)) : QVariant(QMetaType::fromType<QString>())},
                        QStringLiteral("S_ID"));
    }
    qint64 household(qint64 r, const char *name, const char *status = "新进户")
    {
        return d.insert(QStringLiteral("INSERT INTO 业主表 (S_ID, 姓名, 说明) VALUES (?, ?, ?)"),
                        {r, name ? QVariant(U(name)) : QVariant(QMetaType::fromType<QString>()), U(status)},
                        QStringLiteral("ZH_ID"));
    }
};

TEST_F(PropertyTest, ThePickerOrdersBuildingsAndRoomsByLengthThenTextAndListsCurrentHouseholds)
{
    // Buildings and rooms are inserted out of the expected order: both plain text order and
    // insertion order would put building 10 before 9.
    const qint64 b10 = building("01", "10", "栋");
    const qint64 b9 = building("01", "9", "栋");
    const qint64 bare = building("01", nullptr, nullptr);
    building("02", "1", "栋"); // another estate
    household(room(b9, "101", "室"), "甲");
    household(room(b9, "10", "室"), "乙");
    // A household without a name still counts as current and has to appear with empty brackets.
    household(room(b9, "9", "室"), nullptr);
    const qint64 twice = room(b10, "1", "室");
    const qint64 first = household(twice, "丙");
    household(twice, "丁");
    household(room(b10, "2", "室"), "戊", "迁出"); // no current household
    household(room(bare, nullptr, "号车库"), "己");

    const auto byHousehold = PickerTree(d, QStringLiteral("01"), PickerKey::Household);
    ASSERT_EQ(byHousehold.size(), 3);
    EXPECT_EQ(byHousehold[0].address, QString()); // all parts NULL: empty text, shortest first
    // The room has the word 号车库 but no number, and a NULL number leaves the whole room address
    // empty.
    EXPECT_EQ(byHousehold[0].households[0].text(), U("  [己]"));
    EXPECT_EQ(byHousehold[1].address, U("9栋"));
    EXPECT_EQ(byHousehold[1].key(), QStringLiteral("L%1").arg(b9));
    QStringList texts;
    for (const auto &h : byHousehold[1].households)
        texts << h.text();
    EXPECT_EQ(texts, (QStringList{U("9室  []"), U("10室  [乙]"), U("101室  [甲]")}));
    EXPECT_EQ(byHousehold[2].address, U("10栋"));
    // Room 2 holds only a household that has left, so both nodes belong to room 1.
    ASSERT_EQ(byHousehold[2].households.size(), 2); // each current household of the room
    EXPECT_EQ(byHousehold[2].households[0].key(), QStringLiteral("Z %1").arg(first));

    // Keyed by room, a room with two current households is one node.
    const auto byRoom = PickerTree(d, QStringLiteral("01"), PickerKey::Room);
    ASSERT_EQ(byRoom[2].households.size(), 1);
    EXPECT_EQ(byRoom[2].households[0].key(), QStringLiteral("S %1").arg(twice));
    // The merged node carries the id of the first household entered, while its name joins both.
    EXPECT_EQ(byRoom[2].households[0].householdId, first);
    EXPECT_EQ(byRoom[2].households[0].name(), U("丙、丁"));

    // Two buildings with equal address parts stay apart.
    const qint64 again = building("01", "9", "栋");
    household(room(again, "1", "室"), "庚");
    const auto twins = PickerTree(d, QStringLiteral("01"), PickerKey::Household);
    ASSERT_EQ(twins.size(), 4);
    // Equal addresses leave the order of the twins open, so their households are counted together:
    // three in the old building and one in the new.
    EXPECT_EQ(twins[1].households.size() + twins[2].households.size(), 4);

    EXPECT_TRUE(PickerTree(d, QStringLiteral("99"), PickerKey::Room).isEmpty());
}

TEST_F(PropertyTest, FeeItemsUnpaidAmountsAndArrearsComeFromTheStandardsAndTheLedger)
{
    const qint64 h = household(room(building("01", "1", "栋"), "1"), "甲");
    d.exec(QStringLiteral("INSERT INTO SETUPSFXM (DH, XM, 收费类别) VALUES ('01', ?, ?), ('02', ?, ?)"),
           {U("物业管理费"), U("日常收费"), U("公共能耗费"), U("日常收费")});
    // Item 01 has two rows, and the expected 200.00 and 100.00 come from the one with Histroy 0.
    // Its two amounts differ, so a swap of the columns would show.
    d.exec(QStringLiteral("INSERT INTO WYDJ (ZH_ID, DH, BZ, JE, Histroy) VALUES (?, '01', 200, 100, 0), (?, '01', 150, 150, 1),"
                          " (?, '02', 30, 30, 0)"),
           {h, h, h});
    EXPECT_EQ(FeeItemEntries(d, h), (QStringList{U("01 物业管理费"), U("02 公共能耗费")}));
    const auto s = CurrentFeeStandard(d, h, QStringLiteral("01"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->standard.format(), QStringLiteral("200.00"));
    EXPECT_EQ(s->charged.format(), QStringLiteral("100.00"));
    EXPECT_FALSE(CurrentFeeStandard(d, h, QStringLiteral("03")));

    // Month, amount and payment date; a line without a date is unpaid.
    const char *lines[][3] = {{"201112", "100", nullptr}, {"201201", "100", nullptr}, {"201202", "85.5", "2012-02-20"},
                              {"201203", "100", nullptr}, {"201301", "100", nullptr}};
    for (const auto &l : lines)
        d.exec(QStringLiteral("INSERT INTO WYZJ (ZH_ID, ZJ_CNY, ZJ_LX, ZJ_JE, ZJ_SKRQ) VALUES (?, ?, '01', ?, ?)"),
               {h, U(l[0]), QVariant::fromValue(*Money::parse(U(l[1]))),
                l[2] ? QVariant(QDate::fromString(U(l[2]), Qt::ISODate)) : QVariant(QMetaType::fromType<QDate>())});
    // Both end months count: 201112, 201201 and 201203 give 300, while 201202 is paid and 201301
    // lies outside the range.
    EXPECT_EQ(UnpaidAmount(d, h, QStringLiteral("01"), QStringLiteral("201112"), QStringLiteral("201203")).format(),
              QStringLiteral("300.00"));
    EXPECT_EQ(UnpaidAmount(d, h, QStringLiteral("01"), QStringLiteral("201202"), QStringLiteral("201202")).format(),
              QStringLiteral("0.00"));
    EXPECT_EQ(UnpaidAmount(d, h, QStringLiteral("02"), QStringLiteral("201101"), QStringLiteral("201312")).format(),
              QStringLiteral("0.00"));
    const auto owed = Arrears(d, h, QStringLiteral("01"));
    QStringList months;
    for (const auto &a : owed)
        months << a.month;
    // Without a range the unpaid month of 2013 is listed too, and only the paid 201202 is missing.
    EXPECT_EQ(months, (QStringList{"201112", "201201", "201203", "201301"}));
}

} // namespace

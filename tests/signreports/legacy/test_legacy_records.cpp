// Legacy sign-report records: the numbering rule, the next serial under a
// 文号字 (zeros kept, other prefixes and non-digit serials ignored, a full
// serial refused), the unique number, and the room tree of an estate.
#include "app/fullschema.h"
#include "common/db.h"
#include "signreports/legacy/legacy_form.h"
#include "signreports/legacy/legacy_records.h"
#include "prepared.h"
#include "testdb.h"

#include <gtest/gtest.h>

using namespace signreports::legacy;

namespace {

// Gives the tests a database built from the full schema and a way to add report headers, then
// checks the record functions against it. Numbering is tried with headers already present, since
// the next serial is worked out from the stored ones. The remaining tests write rows directly and
// read them back, to pin down what the schema and the room tree keep, leave out and put in order.
class LegacyRecordsTest : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb{testsupport::FullSchema()};
    // Must stay below tdb: members are built in declaration order, and db::main() is wanted only
    // once the test database stands.
    db::Db d = db::main();

    // The kind code is fixed at 004 whatever kind is passed, so headers of different kinds differ
    // here by prefix and kind name only. A repeated prefix and serial makes the insert throw
    // db::Error.
    void addHeader(const QString &prefix, const QString &serial, const QString &kind = QStringLiteral("产权变更"))
    {
        d.exec(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号, 签报类型, 签报类型代号) VALUES (?, ?, ?, '004')"),
               {prefix, serial, kind});
    }
};

// Needs no database, hence a plain TEST. An unknown code such as 009 gives an empty name instead
// of an error, and the prefix is the kind name, the year and a hyphen.
TEST(LegacyKinds, CodesNameTheirKindsAndPrefixesCarryTheYear)
{
    EXPECT_EQ(KindName(QStringLiteral("004")), QStringLiteral("产权变更"));
    EXPECT_EQ(KindName(QStringLiteral("005")), QStringLiteral("房屋性质变更"));
    EXPECT_EQ(KindName(QStringLiteral("008")), QStringLiteral("新进户"));
    EXPECT_TRUE(KindName(QStringLiteral("009")).isEmpty());
    EXPECT_EQ(NumberPrefix(QStringLiteral("产权变更"), 2025), QStringLiteral("产权变更2025-"));
}

TEST_F(LegacyRecordsTest, TheNextSerialIsTheLargestUnderItsPrefixPlusOneWithItsZeros)
{
    const QString p = QStringLiteral("产权变更2025-");
    // The width of the result comes from digits, not from the stored serials: 0998 with 3 digits
    // is read as 998 and gives 999. In the third case 12a is passed over and 0012 is the largest,
    // so 0013 follows although 0003 was added later.
    struct Case { QStringList existing; int digits; const char *expected; } cases[] = {
        {{}, 4, "0001"},
        {{QStringLiteral("0009")}, 4, "0010"},
        {{QStringLiteral("0012"), QStringLiteral("0003"), QStringLiteral("12a"), QStringLiteral("")}, 4, "0013"},
        {{QStringLiteral("000")}, 3, "001"},
        {{QStringLiteral("0998")}, 3, "999"},
        {{QStringLiteral("41")}, 2, "42"},
    };
    for (const Case &c : cases) {
        // Serials of the previous case would otherwise still count towards the largest.
        d.exec(QStringLiteral("DELETE FROM 签报情况表"));
        for (const QString &s : c.existing)
            addHeader(p, s);
        // Serials under other prefixes do not count.
        addHeader(QStringLiteral("产权变更2024-"), QStringLiteral("0500"));
        // Both foreign serials are higher than the 4-digit ones above; if the prefix were not
        // compared, the first case would give 0701 instead of 0001.
        addHeader(QStringLiteral("房屋性质变更2025-"), QStringLiteral("0700"), QStringLiteral("房屋性质变更"));
        LegacyNumber n;
        // The result is carried out through the captured n, so it can be checked after the
        // transaction has ended.
        d.transaction([&] { n = NextNumber(d, p, c.digits); });
        EXPECT_EQ(n.serial, QString::fromLatin1(c.expected)) << c.existing.join(',').toStdString();
        EXPECT_EQ(n.whole(), p + QString::fromLatin1(c.expected));
    }
    // A serial that no longer fits its digits is refused with a message.
    d.exec(QStringLiteral("DELETE FROM 签报情况表"));
    // 999 plus one is 1000, which needs four digits where three are allowed.
    addHeader(p, QStringLiteral("999"));
    try {
        NextNumber(d, p, 3);
        // Reached only when no exception came; without it a missing refusal would pass unnoticed.
        ADD_FAILURE() << "a fourth digit was accepted";
    } catch (const NumberingError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("“产权变更2025-”的流水号已用完3位，无法再编号"));
    }
}

TEST_F(LegacyRecordsTest, ANumberIsUniqueAndFoundAgainWhole)
{
    // The apostrophe shows that the prefix travels as a bound value: spliced into the statement,
    // it would end the SQL text early.
    addHeader(QStringLiteral("O'Brien-"), QStringLiteral("0012"));
    addHeader(QStringLiteral("O'Brien-"), QStringLiteral("0013"));
    EXPECT_THROW(addHeader(QStringLiteral("O'Brien-"), QStringLiteral("0012")), db::Error);
    try {
        // Repeats the refused insert to get hold of the error object, which EXPECT_THROW does not
        // hand over, and to see that it is recognised as a uniqueness breach.
        addHeader(QStringLiteral("O'Brien-"), QStringLiteral("0012"));
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.isUniqueViolation());
    }
    const auto row = d.queryOne(QStringLiteral("SELECT 流水号 FROM 签报情况表 WHERE 文号字 || 流水号 = ?"),
                                {QStringLiteral("O'Brien-0012")});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->str(QStringLiteral("流水号")), QStringLiteral("0012"));
}

TEST_F(LegacyRecordsTest, TheRuleAndTheLogTablesStandReady)
{
    // With no rule row there is no default width, so callers must handle the missing value.
    EXPECT_FALSE(SerialDigits(d).has_value());
    d.exec(QStringLiteral("INSERT INTO 签报文号规则 (流水号位数) VALUES (4)"));
    d.exec(QStringLiteral("INSERT INTO 签报文号规则 (流水号位数) VALUES (6)"));
    // With two rule rows present, the one inserted first decides: 4, not 6.
    EXPECT_EQ(SerialDigits(d), 4);
    // A NULL date stays NULL in the house-nature log.
    d.exec(QStringLiteral("INSERT INTO WYXZ_GG (s_ID, wenhao, GG_GGRQ, fwxz_ID, GG_SM) VALUES (1, 'X0001', ?, 2, ?)"),
           {QVariant(QMetaType(QMetaType::QDateTime)), QStringLiteral("补充原房屋性质记录")});
    EXPECT_TRUE(d.queryOne(QStringLiteral("SELECT GG_GGRQ FROM WYXZ_GG"))->isNull(QStringLiteral("GG_GGRQ")));
    // The returned ID links the fee line below to this household line.
    const qint64 line = d.insert(QStringLiteral("INSERT INTO 签报业主表 (签报文号, s_ID, 原业户, 新业户, 原房屋性质)"
                                                " VALUES ('X0001', 1, '甲', '乙', '')"));
    d.exec(QStringLiteral("INSERT INTO 签报新收费标准情况表 (签报业主表ID, 费用项目代号, 标准金额, 实收金额) VALUES (?, '01', '12.50', '12.50')"),
           {line});
    EXPECT_EQ(d.queryOne(QStringLiteral("SELECT 原房屋性质 FROM 签报业主表"))->isNull(QStringLiteral("原房屋性质")), false);
    EXPECT_EQ(d.queryOne(QStringLiteral("SELECT 标准金额 FROM 签报新收费标准情况表"))->money(QStringLiteral("标准金额")).format(),
              QStringLiteral("12.50"));
}

TEST_F(LegacyRecordsTest, TheRoomTreeListsAnEstatesBuildingsAndOccupiedRoomsInAddressOrder)
{
    // Buildings as (estate, 路, 弄, 支弄, 号, SC); a null part is not given.
    const auto building = [&](const char *estate, const char *road, const QVariant &lane, const QVariant &sublane,
                              const QVariant &number, int deleted = 0) {
        // The key column is named L_ID, so it is passed to insert to get the new building's id
        // back.
        return d.insert(QStringLiteral("INSERT INTO 楼表 (管理处, 路, 弄, 支弄, 号, SC) VALUES (?, ?, ?, ?, ?, ?)"),
                        {QString::fromUtf8(estate), QString::fromUtf8(road), lane, sublane, number, deleted}, QStringLiteral("L_ID"));
    };
    const QVariant none(QMetaType::fromType<QString>());
    const qint64 lane10no3 = building("E1", "翠湖路", QStringLiteral("10"), QString(), QStringLiteral("3"));
    // A number of 0 counts as not given: the expected address is 翠湖路9弄 with no 号 part. In the same
    // way 白云路 with lane 0 and sublane 0 becomes 白云路1号.
    const qint64 lane9 = building("E1", "翠湖路", QStringLiteral("9"), none, QStringLiteral("0"));
    const qint64 lane9sub2 = building("E1", "翠湖路", QStringLiteral("9"), QStringLiteral("2"), QStringLiteral("12"));
    const qint64 baiyun = building("E1", "白云路", QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"));
    // Two buildings that must stay out of the tree of E1: this one is marked deleted, the next
    // belongs to E2. Both have an occupied room below, so a wrong filter would show.
    const qint64 gone = building("E1", "翠湖路", QStringLiteral("1"), none, QStringLiteral("1"), 1);
    const qint64 elsewhere = building("E2", "翠湖路", QStringLiteral("1"), none, QStringLiteral("2"));
    const qint64 lane10no12 = building("E1", "翠湖路", QStringLiteral("10"), none, QStringLiteral("12"));
    // Rooms as (building, 室, room SC, household 说明, household sc); a null
    // 说明 leaves the room without a household.
    struct Room { qint64 building; const char *number; int deleted; const char *kind; int householdDeleted; const char *name; };
    // Of the seven rooms in lane10no3 only 10, 9 and 101 may appear. Room 11 is deleted, 8 has
    // moved out, 7 has a deleted household and 6 has none.
    const Room rooms[] = {
        {lane10no3, "10", 0, "新进户", 0, "甲"},  {lane10no3, "9", 0, "新进户", 0, "乙"},
        {lane10no3, "101", 0, "新进户", 0, "丙"}, {lane10no3, "11", 1, "新进户", 0, "已删室"},
        {lane10no3, "8", 0, "迁出", 0, "迁出户"},  {lane10no3, "7", 0, "新进户", 1, "已删户"},
        {lane10no3, "6", 0, nullptr, 0, ""},      {lane9sub2, "2", 0, "新进户", 0, "丁"},
        {lane9, "1", 0, "新进户", 0, "O'Brien"},  {gone, "1", 0, "新进户", 0, "旧楼"},
        {elsewhere, "1", 0, "新进户", 0, "别区"},
    };
    for (const Room &r : rooms) {
        const qint64 sId = d.insert(QStringLiteral("INSERT INTO 室表 (L_ID, 室, 房屋性质, sc) VALUES (?, ?, '01', ?)"),
                                    {r.building, QString::fromUtf8(r.number), r.deleted}, QStringLiteral("S_ID"));
        if (r.kind)
            d.exec(QStringLiteral("INSERT INTO 业主表 (S_ID, 姓名, 说明, sc) VALUES (?, ?, ?, ?)"),
                   {sId, QString::fromUtf8(r.name), QString::fromUtf8(r.kind), r.householdDeleted});
    }

    struct Expected { qint64 building; const char *address; QStringList rooms; };
    // Numbers are ordered by value, not as text: lane 9 stands before 10, 3号 before 12号, and rooms
    // run 9, 10, 101. The buildings were inserted in another order, so insertion order cannot
    // pass. Buildings without occupied rooms stay in the list with no rooms.
    const Expected expected[] = {
        {baiyun, "白云路1号", {}},
        {lane9, "翠湖路9弄", {QStringLiteral("1室 O'Brien")}},
        {lane9sub2, "翠湖路9弄2支弄12号", {QStringLiteral("2室 丁")}},
        {lane10no3, "翠湖路10弄3号", {QStringLiteral("9室 乙"), QStringLiteral("10室 甲"), QStringLiteral("101室 丙")}},
        {lane10no12, "翠湖路10弄12号", {}},
    };
    const QList<TreeBuilding> tree = RoomTree(d, QStringLiteral("E1"));
    // Must stop the test on a mismatch, because the loop indexes expected by position in the tree
    // and a longer tree would run past the array.
    ASSERT_EQ(tree.size(), qsizetype(std::size(expected)));
    for (qsizetype b = 0; b < tree.size(); ++b) {
        const Expected &e = expected[b];
        EXPECT_EQ(tree[b].lId, e.building) << b;
        EXPECT_EQ(tree[b].address, QString::fromUtf8(e.address)) << b;
        QStringList texts;
        for (const TreeRoom &r : tree[b].rooms) {
            texts << r.text();
            // Each room's id is the room whose number it shows.
            EXPECT_EQ(d.scalar(QStringLiteral("SELECT 室 FROM 室表 WHERE S_ID = ? AND L_ID = ?"), {r.sId, e.building}).toString(),
                      r.number);
        }
        EXPECT_EQ(texts, e.rooms) << e.address;
    }
    // An estate without buildings gives an empty list, not an error.
    EXPECT_TRUE(RoomTree(d, QStringLiteral("E9")).isEmpty());
}

} // namespace

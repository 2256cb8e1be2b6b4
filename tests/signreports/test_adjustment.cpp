// Fee-standard adjustments: the checks, the calculation from the change log,
// rounding by precision, and the save and its reading back.
#include "signreport_fixture.h"

#include "signreports/drafting/adjustment.h"

using namespace signreports;

namespace {

// The rules are run here without a database: rounding and amount parsing first, then the input
// checks, then the two checks made before a save.
TEST(AdjustmentRules, PrecisionRoundsHalvesAwayFromZeroAndTheChecksComeInOrder)
{
    // The first three values lie exactly half-way, so they tell the rounding rules apart: rounding
    // halves to even would give 2, 1.2 and 0.12 instead of 3, 1.3 and 0.13. Zero keeps its
    // decimals, so it reads 0.0 at precision 1.
    struct Case {
        const char *value;
        int precision;
        const char *text;
    } cases[] = {{"2.5", 0, "3"}, {"1.25", 1, "1.3"}, {"0.125", 2, "0.13"}, {"2.4", 0, "2"}, {"0", 1, "0.0"}};
    for (const Case &c : cases)
        EXPECT_EQ(FormatByPrecision(*Money::parse(U(c.value)), c.precision), U(c.text)) << c.value;
    // Only the number at the start of the text counts, so 12.5x reads as 12.50. A lone point or an
    // empty text reads as zero rather than as a failure.
    EXPECT_EQ(LeadingAmount(QStringLiteral("12.5x")).format(), QStringLiteral("12.50"));
    EXPECT_TRUE(LeadingAmount(QStringLiteral(".")).isZero());
    EXPECT_TRUE(LeadingAmount(QString()).isZero());

    // This input passes the checks. Each case below spoils a copy of it, so the message that comes
    // back can only be due to that one change.
    AdjustmentInput in{QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("01"), true, QStringLiteral("2.5"), 0, kToday};
    EXPECT_FALSE(CheckAdjustmentInput(in));
    // The first case clears both the estate and the fee item and still expects the estate's
    // message, which fixes the order of those two checks. An amount of 0.00, a lone point and an
    // empty text share one message, because an amount of zero counts as none entered.
    struct Check {
        std::function<void(AdjustmentInput &)> change;
        const char *message;
    } checks[] = {
        {[](AdjustmentInput &i) { i.estate.clear(); i.feeItem.clear(); }, "请选择管理项目（小区）"},
        {[](AdjustmentInput &i) { i.feeItem.clear(); }, "请确定调整的项目"},
        {[](AdjustmentInput &i) { i.nature.clear(); }, "请确定房屋性质"},
        {[](AdjustmentInput &i) { i.amount = QStringLiteral("0.00"); }, "请输入调整后的收费标准或单价"},
        {[](AdjustmentInput &i) { i.amount = QStringLiteral("."); }, "请输入调整后的收费标准或单价"},
        {[](AdjustmentInput &i) { i.amount.clear(); }, "请输入调整后的收费标准或单价"},
    };
    for (const Check &c : checks) {
        // A fresh copy for each case keeps an earlier case's cleared field from answering for a
        // later one.
        AdjustmentInput i = in;
        c.change(i);
        EXPECT_EQ(CheckAdjustmentInput(i).message, U(c.message));
    }
    // Both the reason and the count of lines are missing here, and the reason is reported. The
    // count is complained of only once a reason is given.
    EXPECT_EQ(CheckAdjustmentSave(QString(), 0).message, U("事由不能为空"));
    EXPECT_EQ(CheckAdjustmentSave(QStringLiteral("x"), 0).message, U("未有调整的业户"));
}

// Gives each test one building, 9栋 of estate 01, and helpers that add rooms and change-log rows to
// it. The tests pass the returned room ids to the calculation as the ticked rooms.
class AdjustmentTest : public SignReportTest {
protected:
    // The L_ID under which room() files new rooms. A test that needs several buildings points it
    // at another one before adding rooms.
    qint64 building = 0;
    // Adds a room and its owner and returns the S_ID. The owner is named after the room, so room
    // 101 belongs to 户101. A null QVariant as the area stores NULL, and the nature is 01 unless
    // another is given.
    qint64 room(const char *no, QVariant area, const char *nature = "01")
    {
        const qint64 r = d.insert(QStringLiteral("INSERT INTO 室表 (L_ID, 室, 字, 建筑面积, 房屋性质) VALUES (?, ?, ?, ?, ?)"),
                                  {building, U(no), U("室"), area, U(nature)}, QStringLiteral("S_ID"));
        d.exec(QStringLiteral("INSERT INTO 业主表 (S_ID, 姓名, 说明) VALUES (?, ?, ?)"), {r, U("户") + U(no), U("新进户")});
        return r;
    }
    // Appends a change-log row for one fee item with its standard and charged amounts. No time is
    // passed, so the order of the calls decides which row of a room is the latest. The amounts go
    // through Money and not through double, so they are stored as written.
    void log(qint64 r, const char *item, const char *je, const char *ss)
    {
        d.exec(QStringLiteral("INSERT INTO WYZJ_TZ (S_ID, TZ_LX, TZ_je, TZ_sszj) VALUES (?, ?, ?, ?)"),
               {r, U(item), QVariant::fromValue(*Money::parse(U(je))), QVariant::fromValue(*Money::parse(U(ss)))});
    }
    void SetUp() override
    {
        SignReportTest::SetUp();
        // The address part 9 and its word 栋 make the front of the addresses the tests expect, as
        // in 9栋101室.
        building = d.insert(QStringLiteral("INSERT INTO 楼表 (管理处, 地址1, 字1) VALUES ('01', '9', ?)"), {U("栋")},
                            QStringLiteral("L_ID"));
    }
};

TEST_F(AdjustmentTest, TheCalculationTakesOldValuesFromTheLatestLogRowOfTheRoom)
{
    const qint64 r101 = room("101", 1.0);
    // The QVariant has a type but no value, which binds as NULL: a room whose area was never
    // entered.
    const qint64 r9 = room("9", QVariant(QMetaType::fromType<double>()));
    const qint64 r10 = room("10", 98.5);
    const qint64 shop = room("1", 10.0, "02");
    log(r101, "01", "100", "90");
    log(r101, "01", "120", "110"); // the latest, of the item
    log(r10, "01", "50", "50");
    log(r10, "02", "30", "30");    // the latest is of another item
    AdjustmentInput in{QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("01"), true, QStringLiteral("2.5"), 0, kToday};
    // Unit price 2.5 at precision 0, so a new amount is the area times 2.5, rounded to whole
    // units.
    const auto lines = CalculateAdjustment(d, in, {r101, r9, r10, shop});
    // Four rooms are ticked but three lines come back, since the shop has nature 02 and the input
    // asks for 01. The lines follow room order 9, 10, 101 and not the order in which the ids were
    // passed.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].address, U("9栋9室"));
    EXPECT_EQ(lines[0].oldStandard, QStringLiteral("0"));
    EXPECT_EQ(lines[0].newStandard, QStringLiteral("0")); // NULL area
    EXPECT_EQ(lines[1].address, U("9栋10室"));
    // Room 10 does have a row of item 01 with 50, but its latest row is of item 02. The latest row
    // of the room is chosen first and its item compared afterwards, so the 50 is not picked up and
    // the old standard is 0.
    EXPECT_EQ(lines[1].oldStandard, QStringLiteral("0"));
    EXPECT_EQ(lines[1].newStandard, QStringLiteral("246")); // 246.25 in 元
    // Old amounts keep two decimals from the log even at precision 0, while the new one is
    // rounded: 1.0 × 2.5 = 2.5 gives 3.
    EXPECT_EQ(lines[2].oldStandard, QStringLiteral("120.00"));
    EXPECT_EQ(lines[2].oldCharged, QStringLiteral("110.00"));
    EXPECT_EQ(lines[2].newStandard, QStringLiteral("3"));
    EXPECT_EQ(lines[2].newCharged, QStringLiteral("3"));
    EXPECT_EQ(lines[2].roomId, r101);
    // A fixed amount is written as typed, whatever the precision.
    in.unitPrice = false;
    in.amount = QStringLiteral("50");
    in.precision = 2;
    EXPECT_EQ(CalculateAdjustment(d, in, {r101})[0].newStandard, QStringLiteral("50"));
    EXPECT_TRUE(CalculateAdjustment(d, in, {shop}).isEmpty());
}

TEST_F(AdjustmentTest, LinesComeInTheOrderOfTheBuildingsAddressesThenOfTheRooms)
{
    // Each address part shorter first; two buildings of one address share
    // their place, their rooms taken together in room order.
    const auto at = [&](const char *a1, const QVariant &a2) {
        // Points the fixture's building at the new row, so the room() calls that follow land in
        // it. Without a second address part its word stays NULL as well.
        building = d.insert(QStringLiteral("INSERT INTO 楼表 (管理处, 地址1, 字1, 地址2, 字2) VALUES ('01', ?, ?, ?, ?)"),
                            {U(a1), U("栋"), a2, a2.isNull() ? QVariant() : QVariant(U("单元"))}, QStringLiteral("L_ID"));
    };
    const qint64 first = room("12", 1.0); // building 9 (the fixture's), no second part
    at("10", QVariant(U("2")));
    const qint64 tenB = room("3", 1.0);
    at("10", QVariant(U("10")));
    const qint64 tenC = room("1", 1.0);
    at("10", QVariant(U("2"))); // the same address as the second building
    const qint64 twinA = room("21", 1.0);
    const qint64 twinB = room("201", 1.0);
    at("8", QVariant());
    const qint64 eight = room("5", 1.0);
    AdjustmentInput in{QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("01"), true, QStringLiteral("1"), 0, kToday};
    QList<qint64> order;
    for (const AdjustmentLine &l : CalculateAdjustment(d, in, {first, tenB, tenC, twinA, twinB, eight}))
        order << l.roomId;
    // Sorting as plain text would put 10 before 8 and 9, and room 201 before 21 and 3. Here 8 and
    // 9 come first, then 10-2 with rooms 3, 21 and 201 drawn from its two buildings, and 10-10
    // last although its room is number 1.
    EXPECT_EQ(order, (QList<qint64>{eight, first, tenB, twinA, twinB, tenC}));
}

TEST_F(AdjustmentTest, EqualAmountsShowAlikeAndACalculationAgainShowsWhatItReadsThen)
{
    const qint64 a = room("1", 80.0);
    const qint64 b = room("2", 80.0);      // a's area and amounts
    const qint64 c = room("3", 99999.99);  // large amounts
    const qint64 e = room("4", QVariant(QMetaType::fromType<double>()));
    const qint64 f = room("5", 80.0);      // no log row
    log(a, "01", "120", "110");
    log(b, "01", "120", "110");
    // The charged amount of half a cent is there for the rounding of old amounts: it is shown as
    // 0.01.
    log(c, "01", "9876543210.55", "0.005");
    d.exec(QStringLiteral("INSERT INTO WYZJ_TZ (S_ID, TZ_LX) VALUES (?, '01')"), {e}); // amounts NULL
    // Joins the four amounts of each line into one text, so that a whole calculation is compared
    // at once.
    const auto shown = [](const QList<AdjustmentLine> &lines) {
        QStringList out;
        for (const AdjustmentLine &l : lines)
            out << l.oldStandard + QLatin1Char('|') + l.oldCharged + QLatin1Char('|') + l.newStandard + QLatin1Char('|') + l.newCharged;
        return out;
    };
    AdjustmentInput in{QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("01"), true, QStringLiteral("2.5"), 2, kToday};
    const QList<AdjustmentLine> first = CalculateAdjustment(d, in, {a, b, c, e, f});
    // The last two lines differ on purpose. A log row with NULL amounts shows 0.00, whereas a room
    // without a log row shows a bare 0. Room 4 also has no area, so its new amounts are zero at
    // two decimals.
    EXPECT_EQ(shown(first), (QStringList{QStringLiteral("120.00|110.00|200.00|200.00"), QStringLiteral("120.00|110.00|200.00|200.00"),
                                         // 99999.99 × 2.5 = 249999.975, a half cent away from zero
                                         QStringLiteral("9876543210.55|0.01|249999.98|249999.98"),
                                         QStringLiteral("0.00|0.00|0.00|0.00"), QStringLiteral("0|0|200.00|200.00")}));

    // Changed between: a's latest log row, c's area; another precision.
    log(a, "01", "7", "0");
    d.exec(QStringLiteral("UPDATE 室表 SET 建筑面积 = 1 WHERE S_ID = ?"), {c});
    in.precision = 0;
    const QList<AdjustmentLine> second = CalculateAdjustment(d, in, {a, b, c, e, f});
    // Rooms 1 and 2 showed the same amounts before, yet only room 1 moves to 7.00 and 0.00, so
    // equal amounts must not be tied together between rooms. Room 3 now has area 1, and 2.5 rounds
    // to 3 at precision 0.
    EXPECT_EQ(shown(second), (QStringList{QStringLiteral("7.00|0.00|200|200"), QStringLiteral("120.00|110.00|200|200"),
                                          QStringLiteral("9876543210.55|0.01|3|3"), QStringLiteral("0.00|0.00|0|0"),
                                          QStringLiteral("0|0|200|200")}));
    // The first calculation's lines are as they were.
    EXPECT_EQ(first[0].oldStandard, QStringLiteral("120.00"));
    EXPECT_EQ(first[2].newStandard, QStringLiteral("249999.98"));
}

// CalculateAdjustmentInto must leave the same result as a fresh CalculateAdjustment, whatever the
// list held before: more lines, fewer lines, or texts and ids of an earlier use.
TEST_F(AdjustmentTest, ACalculationIntoAListWritesOverItsLinesAndCutsIt)
{
    const qint64 a = room("1", 80.0);
    const qint64 b = room("2", QVariant(QMetaType::fromType<double>()));
    const qint64 c = room("3", 2.0);
    log(b, "01", "12.5", "10");
    // Compares field by field, so a leftover value is reported under its own name and line index.
    // The size assertion leaves only this lambda, which keeps the loop from indexing past the
    // shorter list, and the calling test goes on.
    const auto same = [](const QList<AdjustmentLine> &got, const QList<AdjustmentLine> &expected) {
        ASSERT_EQ(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            const AdjustmentLine &g = got[i], &e = expected[i];
            EXPECT_EQ(g.address, e.address);
            EXPECT_EQ(g.name, e.name);
            EXPECT_EQ(g.oldStandard, e.oldStandard);
            EXPECT_EQ(g.oldCharged, e.oldCharged);
            EXPECT_EQ(g.date, e.date);
            EXPECT_EQ(g.newStandard, e.newStandard);
            EXPECT_EQ(g.newCharged, e.newCharged);
            EXPECT_EQ(g.householdId, e.householdId);
            EXPECT_EQ(g.roomId, e.roomId);
        }
    };
    // A list of more lines than are made, with long texts in every field.
    const QString junk = QString(U("旧的很长的文字")).repeated(10);
    const QList<AdjustmentLine> old(5, AdjustmentLine{junk, junk, junk, junk, kToday.addDays(-3), junk, junk, 99, 99});
    AdjustmentInput in{QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("01"), true, QStringLiteral("2.5"), 1, kToday};
    // QList shares its data between copies until one is written to, so this starts out sharing the
    // lines of old. The check on old further down shows that the writing does not reach through to
    // it.
    QList<AdjustmentLine> lines = old;
    int called = 0;
    // The callback runs once per line and in order. When it is called, the line is already in the
    // list at that index, so a caller may read it there.
    CalculateAdjustmentInto(d, in, {a, b, c}, lines, [&](const AdjustmentLine &l) {
        EXPECT_EQ(l.roomId, lines.at(called).roomId);
        ++called;
    });
    EXPECT_EQ(called, 3);
    same(lines, CalculateAdjustment(d, in, {a, b, c}));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].address, U("9栋1室"));
    EXPECT_EQ(lines[1].oldStandard, QStringLiteral("12.50"));
    EXPECT_EQ(lines[1].newStandard, QStringLiteral("0.0"));
    EXPECT_EQ(lines[2].newStandard, QStringLiteral("5.0"));
    EXPECT_EQ(old[0].address, junk); // a copy of the list is left as it was
    // Into a shorter list: lines added; into any list with no room ticked: none.
    lines.resize(1);
    in.unitPrice = false;
    in.amount = QStringLiteral("7");
    // The list grows from one line to three, and an empty callback is accepted.
    CalculateAdjustmentInto(d, in, {a, b, c}, lines, {});
    same(lines, CalculateAdjustment(d, in, {a, b, c}));
    EXPECT_EQ(lines[2].newCharged, QStringLiteral("7"));
    CalculateAdjustmentInto(d, in, {}, lines, {});
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(AdjustmentTest, ASaveStoresHeaderAndLinesAndAReSaveRewritesThem)
{
    // With no value for the report word, the number below has nothing in front of 2012-.
    d.exec(QStringLiteral("INSERT INTO 系统设置表 (名称, 值) VALUES (?, NULL)"), {U("收费标准调整签报字")});
    const qint64 r101 = room("101", 1.0);
    AdjustmentInput in{QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("01"), true, QStringLiteral("2.5"), 0, kToday};
    QList<AdjustmentLine> lines = CalculateAdjustment(d, in, {r101});
    // A line made by hand, without a name and with ids of 0. The save must store these as NULL,
    // and reading back must turn the missing name into an empty text.
    lines << AdjustmentLine{U("无名"), QString(), QStringLiteral("0"), QStringLiteral("0"), kToday, QStringLiteral("5"),
                            QStringLiteral("5"), 0, 0};
    // The entry's date is five days after the date on the lines, so the checks below can tell
    // which of the two was stored where.
    AdjustmentEntry e{U("调价"), QStringLiteral("01"), U("谢文"), QStringLiteral("1021"), AdjustmentScopes()[1], kToday.addDays(5),
                      U("01 住宅"), QStringLiteral("2.5"), UnitPriceMethod(), U("01 物业 管理费"), U("元")};
    // An empty number asks for a new report. The re-save further down passes the number given out
    // here.
    const SaveOutcome s = SaveAdjustment(d, e, lines, QString(), {}, kToday);
    ASSERT_TRUE(s.saved) << s.message.toStdString();
    EXPECT_EQ(s.number, QStringLiteral("2012-00000001"));
    auto h = d.queryOne(QStringLiteral("SELECT * FROM 签报情况表 WHERE ID = ?"), {s.id});
    EXPECT_EQ(h->str(QStringLiteral("签报标题")), U("只调整标准金额"));
    EXPECT_EQ(h->str(QStringLiteral("类型详细")), U("只调整标准金额"));
    EXPECT_EQ(h->str(QStringLiteral("收费项目")), U("01 物业 管理费"));
    EXPECT_EQ(h->money(QStringLiteral("调整金额")).format(), QStringLiteral("2.50"));
    EXPECT_TRUE(h->isNull(QStringLiteral("部门编号")));
    auto rows = d.query(QStringLiteral("SELECT * FROM 签报收费标准情况表 ORDER BY ID"));
    ASSERT_EQ(rows.size(), 2);
    // The header keeps the fee item whole, while the lines drop the code. The cut is at the first
    // space only, so the space inside 物业 管理费 survives.
    EXPECT_EQ(rows[0].str(QStringLiteral("费用项目名称")), U("物业 管理费"));
    EXPECT_EQ(rows[0].money(QStringLiteral("标准金额")).format(), QStringLiteral("3.00"));
    EXPECT_EQ(rows[0].date(QStringLiteral("调整日期")), kToday);
    EXPECT_TRUE(rows[1].isNull(QStringLiteral("业户")));
    EXPECT_TRUE(rows[1].isNull(QStringLiteral("S_ID")));

    const auto back = LoadAdjustment(d, s.id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->entry.amount, QStringLiteral("2.5"));
    EXPECT_EQ(back->entry.date, kToday.addDays(5));
    ASSERT_EQ(back->lines.size(), 2);
    EXPECT_EQ(back->lines[0].address, U("9栋101室"));
    EXPECT_EQ(back->lines[1].name, QString());

    e.reason = U("改过");
    // Saving under the existing number keeps the header's ID and replaces the lines: two were
    // stored, one is passed, one remains. Adding to the old lines would leave three.
    const SaveOutcome again = SaveAdjustment(d, e, lines.mid(0, 1), s.number, {}, kToday);
    ASSERT_TRUE(again.saved);
    EXPECT_EQ(again.id, s.id);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报收费标准情况表")).toInt(), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 签报事由 FROM 签报情况表 WHERE ID = ?"), {s.id}).toString(), U("改过"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报情况表")).toInt(), 1);
}

TEST_F(AdjustmentTest, ReadingBackShowsMissingAmountsAsBlanksAndKeepsEachLinesDate)
{
    d.exec(QStringLiteral("INSERT INTO 系统设置表 (名称, 值) VALUES (?, NULL)"), {U("收费标准调整签报字")});
    const qint64 r101 = room("101", 1.0);
    AdjustmentInput in{QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("01"), false, QStringLiteral("80"), 2, kToday};
    const QList<AdjustmentLine> lines = CalculateAdjustment(d, in, {r101});
    ASSERT_EQ(lines.size(), 1);
    AdjustmentEntry e{U("调价"), QStringLiteral("01"), U("谢文"), QStringLiteral("1021"), AdjustmentScopes()[0], kToday,
                      U("01 住宅"), QStringLiteral("80"), FixedAmountMethod(), U("01 物业管理费"), U("分")};
    const SaveOutcome s = SaveAdjustment(d, e, lines, QString(), {}, kToday);
    ASSERT_TRUE(s.saved) << s.message.toStdString();
    // A line whose former amounts were never known, and one of another day.
    d.exec(QStringLiteral("UPDATE 签报收费标准情况表 SET 原标准 = NULL, 原实收 = NULL"));
    // This line has one amount of each pair missing, 12.5 without a charged amount and 7 without a
    // standard, so a blank must be decided for each amount and not for the pair.
    d.exec(QStringLiteral("INSERT INTO 签报收费标准情况表 (签报文号, 地址, 业户, 原标准, 原实收, 调整日期, 标准金额, 实收金额, ZH_ID, S_ID)"
                          " VALUES (?, ?, NULL, 12.5, NULL, ?, NULL, 7, NULL, NULL)"),
           {s.number, U("无名"), kToday.addDays(-40)});
    const auto back = LoadAdjustment(d, s.id);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->lines.size(), 2);
    const AdjustmentLine &a = back->lines[0];
    EXPECT_EQ(a.address, U("9栋101室"));
    EXPECT_EQ(a.name, U("户101"));
    // A missing amount reads back blank and not as 0, which keeps unknown apart from a real zero.
    EXPECT_EQ(a.oldStandard, QString());
    EXPECT_EQ(a.oldCharged, QString());
    EXPECT_EQ(a.newStandard, QStringLiteral("80.00"));
    EXPECT_EQ(a.date, kToday);
    EXPECT_EQ(a.roomId, r101);
    EXPECT_NE(a.householdId, 0);
    const AdjustmentLine &b = back->lines[1];
    EXPECT_EQ(b.name, QString());
    EXPECT_EQ(b.oldStandard, QStringLiteral("12.50"));
    EXPECT_EQ(b.oldCharged, QString());
    EXPECT_EQ(b.newStandard, QString());
    EXPECT_EQ(b.newCharged, QStringLiteral("7.00"));
    // The date comes from the line's own row; taking the header's would give today for both lines.
    EXPECT_EQ(b.date, kToday.addDays(-40));
    // NULL ids read back as 0, the same value that a line without a household or room carries
    // before it is saved.
    EXPECT_EQ(b.householdId, 0);
    EXPECT_EQ(b.roomId, 0);
}

} // namespace

// The scorer set-up rules without a window: group weights, scorer rows with
// their compositions and areas, the independent group, the split, areas and
// copying.
#include "scorer_fixture.h"

#include <cmath>

using namespace evaluation;
using namespace evaluation::scorers;

namespace {

// Code, blank and name in one text: the form EvalueeDepartments returns and area lists hold,
// several joined with '|'.
const QString Cuihu = QStringLiteral("100801 翠湖苑服务中心");
const QString Jingui = QStringLiteral("100802 金桂园服务中心");

} // namespace

class ScorerSetupTest : public ScorerTest {
protected:
    // Two items of one scheme: most tests work on item, while other serves as the neighbour that
    // must stay unaffected, as the target of applied areas or as the source of a copy.
    qint64 scheme = 0, item = 0, other = 0;

    void SetUp() override
    {
        ScorerTest::SetUp();
        scheme = addScheme(QStringLiteral("TX-01"), QStringLiteral("服务中心考核"), DeptSchemeType);
        item = addItem(scheme, QStringLiteral("01"), QStringLiteral("服务"), 50, ScoringMode::Direct, QStringLiteral("100"));
        other = addItem(scheme, QStringLiteral("02"), QStringLiteral("卫生"), 50, ScoringMode::Direct, QStringLiteral("100"));
    }

    // Reads the stored composition of item. The group constant is also the column's prefix, so
    // UpperGroup reads 上评权重组成 and LowerGroup 下评权重组成; it is put in with arg() because a column name
    // cannot be a bound parameter.
    QString composition(const QString &group = UpperGroup) const
    {
        return text(QStringLiteral("SELECT %1权重组成 FROM 考评项目 WHERE 项目ID = ?").arg(group), {item});
    }
};

// Two readings of the same text: CellNumber takes a leading number and falls back to 0, while
// WholeNumber wants the entire text to be a number and otherwise returns nothing.
TEST(ScorerNumbers, WeightTextsReadAsTheTotalsAndTheSavesReadThem)
{
    struct Case {
        const char *text;
        double cell;               // what a weight cell counts for
        std::optional<double> own; // what a scorer weight box saves
    };
    // "50%" shows the difference: 50 in a cell, no value in a box. The "−5" row uses the
    // typographic minus, which only the box reading accepts. "1e999" is beyond the range of a
    // double, so it gives 0 and no value.
    const Case cases[] = {
        {"", 0, std::nullopt},       {".", 0, std::nullopt},       {"12.5", 12.5, 12.5},
        {"50%", 50, std::nullopt},   {"5 or 1=1", 5, std::nullopt}, {"-5", -5, -5},
        {"−5", 0, -5},               {"0", 0, 0},                  {"1e999", 0, std::nullopt},
        {"abc", 0, std::nullopt},    {" 30 ", 30, 30},
    };
    for (const Case &c : cases) {
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(CellNumber(t), c.cell) << c.text;
        EXPECT_EQ(WholeNumber(t), c.own) << c.text;
    }
    EXPECT_EQ(PlainNumber(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(PlainNumber(100), QStringLiteral("100"));
    // 30 + 30 + 10 + 10 + 10 = 90: the total is reported as it is, not brought up to 100.
    EXPECT_EQ(GroupWeightTotal({QStringLiteral("30"), QStringLiteral("30"), QStringLiteral("10"), QStringLiteral("10"),
                                QStringLiteral("10")}),
              90);
    // StoredRange and ShownRange are opposite directions: the database holds the letter with its
    // label, the code works with the range constant, and a NULL column shows as an empty text.
    EXPECT_EQ(StoredRange(RangeOwnDept), QStringLiteral("B 本部门对象"));
    EXPECT_EQ(ShownRange(QStringLiteral("C 区域对象")), RangeArea);
    EXPECT_EQ(ShownRange(QVariant()), QString());
    EXPECT_TRUE(IsTwoGroupScheme(QStringLiteral("3")));
    EXPECT_FALSE(IsTwoGroupScheme(QStringLiteral("2")));
}

TEST(ScorerNumbers, TheAutomaticSplitKeepsThreePlacesAndDoesNotRedistributeTheRest)
{
    struct Case {
        double total;
        int rows;
        double each, box;
    };
    // 100 over 3 rows gives 33.333 each, which adds up to 99.999, while the total is still 100. 10
    // over 7 rounds up to 1.429, whose sum is 10.003, and the total stays 10. No row is adjusted
    // to absorb the difference.
    for (const Case &c : {Case{100, 3, 33.333, 100}, Case{10, 7, 1.429, 10}, Case{100, 6, 16.667, 100}, Case{60, 2, 30, 60}}) {
        const auto s = SplitEvenly(c.total, c.rows);
        ASSERT_TRUE(s);
        EXPECT_DOUBLE_EQ(s->each, c.each) << c.total << "/" << c.rows;
        EXPECT_DOUBLE_EQ(s->total, c.box) << c.total << "/" << c.rows;
    }
    // With no rows there is nothing to divide by, so the result is empty rather than a number.
    EXPECT_FALSE(SplitEvenly(100, 0));
}

TEST_F(ScorerSetupTest, GroupWeightsAndStatesFollowTheItemAndItsScorerRows)
{
    // NULL columns have to read as weight 0 and state 未设置, not as a failure.
    d.exec(QStringLiteral("UPDATE 考评项目 SET 上评 = NULL, 独评 = NULL, 有互评 = NULL, 有自评 = NULL WHERE 项目ID = ?"), {item});
    auto g = ReadGroupWeights(d, item);
    ASSERT_TRUE(g);
    // The order of the five places holds for weights, states and cell lists alike: 上评, 独评, 互评, 自评,
    // 下评.
    EXPECT_EQ(g->weight, (std::array<double, 5>{0, 0, 0, 0, 0}));
    EXPECT_EQ(g->states(), (QStringList{QStringLiteral("未设置"), QStringLiteral("未设置"), QStringLiteral("未设置"),
                                        QStringLiteral("未设置"), QStringLiteral("未设置")}));

    addScorer(item, LowerGroup, QStringLiteral("1002"), QStringLiteral("P006"), 100, RangeAll);
    // A row of another item: 上评 of item must still read 未设置 afterwards, so rows are counted per
    // item.
    addScorer(other, UpperGroup, QStringLiteral("1002"), QStringLiteral("P006"), 100, RangeAll);
    // 互评 takes its state from this flag, whereas 下评 gets 有设置 from having a scorer row.
    d.exec(QStringLiteral("UPDATE 考评项目 SET 有互评 = 1, 有自评 = 0 WHERE 项目ID = ?"), {item});
    g = ReadGroupWeights(d, item);
    EXPECT_EQ(g->states(), (QStringList{QStringLiteral("未设置"), QStringLiteral("未设置"), QStringLiteral("有互评"),
                                        QStringLiteral("未设置"), QStringLiteral("有设置")}));
    EXPECT_EQ(ScorerRowCount(d, item, LowerGroup), 1);

    // An emptied cell and "." save as 0, as the total reads them.
    SaveGroupWeights(d, item, false, {QStringLiteral("30"), QStringLiteral(""), QStringLiteral("."), QStringLiteral("12.5"),
                                      QStringLiteral("10")});
    g = ReadGroupWeights(d, item);
    EXPECT_EQ(g->weight, (std::array<double, 5>{30, 0, 0, 12.5, 10}));
    // A two-group scheme writes 上评 and 独评 only.
    SaveGroupWeights(d, item, true, {QStringLiteral("60"), QStringLiteral("40"), QStringLiteral("99"), QStringLiteral("99"),
                                     QStringLiteral("99")});
    g = ReadGroupWeights(d, item);
    // The three 99s are ignored: 互评, 自评 and 下评 keep the 0, 12.5 and 10 of the save before.
    EXPECT_EQ(g->weight, (std::array<double, 5>{60, 40, 0, 12.5, 10}));

    d.exec(QStringLiteral("DELETE FROM 考评项目 WHERE 项目ID = ?"), {item});
    // A missing item is an empty result for the reader but a Refused for the writer, so a save
    // cannot pass unnoticed when its item is gone.
    EXPECT_FALSE(ReadGroupWeights(d, item));
    EXPECT_THROW(SaveGroupWeights(d, item, false, {QStringLiteral("1")}), Refused);
}

// Follows one group's composition through inserts, an edit and a refused edit. The same save
// structure is reused, so each step changes only the fields named and carries the others over.
TEST_F(ScorerSetupTest, ARangeScorerSaveStoresItsCompositionAndItsAreasDepartments)
{
    RangeScorerSave s;
    s.item = item;
    s.group = UpperGroup;
    s.deptCode = QStringLiteral("1008");
    s.postCode = QStringLiteral("P021");
    s.range = RangeAll;
    s.weight = 30;
    // The 99 is a wrong part a on purpose: the save must replace it with the sum of the range A
    // rows, here 30, and take the other two parts as given.
    s.composition = {99, 20, 10};
    s.employeeNo = QStringLiteral("1003");
    const auto first = SaveRangeScorer(d, s);
    EXPECT_EQ(first.composition, (std::array<double, 3>{30, 20, 10}));
    s.postCode = QStringLiteral("P002");
    s.deptCode = QStringLiteral("10");
    // No row id is set, so this adds a second row instead of changing the first: 30 + 30 = 60.
    const auto second = SaveRangeScorer(d, s);
    // Part a is the range A rows' sum, whatever the box showed.
    EXPECT_EQ(second.composition[0], 60);
    EXPECT_EQ(composition(), QStringLiteral("60|20|10"));
    // A range A row covers all objects, so it has neither an object list nor an area link; both
    // columns must be NULL, not empty or 0.
    const auto stamp = d.queryOne(QStringLiteral("SELECT 对象选择, CzyDH, updatedate, 对象, 对象组ID FROM 项目考评打分部门或岗位 WHERE ID = ?"),
                                  {second.rowId});
    EXPECT_EQ(stamp->str(QStringLiteral("对象选择")), QStringLiteral("A 全部对象"));
    EXPECT_EQ(stamp->str(QStringLiteral("CzyDH")), QStringLiteral("1003"));
    EXPECT_TRUE(stamp->dateTime(QStringLiteral("updatedate")).isValid());
    EXPECT_TRUE(stamp->isNull(QStringLiteral("对象")));
    EXPECT_TRUE(stamp->isNull(QStringLiteral("对象组ID")));

    // Range C: a new row stores the ticks, then every C row of the area and
    // group takes the area's list.
    const qint64 area = addArea(item, 1, Cuihu + QLatin1Char('|') + Jingui);
    // Starts with one of the area's two departments, so the test can see the later save bring it
    // up to the area's full list.
    const qint64 oldC = addScorer(item, UpperGroup, QStringLiteral("1008"), QStringLiteral("P021"), 40, RangeArea, area, Cuihu);
    // Same area but the lower group: it must keep its single department, since the update is
    // limited to the group being saved.
    const qint64 lowerC = addScorer(item, LowerGroup, QStringLiteral("1008"), QStringLiteral("P021"), 40, RangeArea, area, Cuihu);
    // Row id 0 asks for a new row.
    s.rowId = 0;
    s.range = RangeArea;
    s.weight = 60;
    s.areaId = area;
    s.areaObjects = Cuihu + QLatin1Char('|') + Jingui;
    // Fewer departments than areaObjects, so the check below can tell which of the two lists the
    // new row ends up with.
    s.tickedObjects = Cuihu;
    s.composition = {60, 20, 20};
    const auto c = SaveRangeScorer(d, s);
    // The new weight of 60 belongs to a range C row and adds nothing to part a, which stays 30 +
    // 30.
    EXPECT_EQ(composition(), QStringLiteral("60|20|20"));
    for (qint64 id : {oldC, c.rowId})
        EXPECT_EQ(text(QStringLiteral("SELECT 对象 FROM 项目考评打分部门或岗位 WHERE ID = ?"), {id}), s.areaObjects);
    EXPECT_EQ(text(QStringLiteral("SELECT 对象 FROM 项目考评打分部门或岗位 WHERE ID = ?"), {lowerC}), Cuihu);

    // An edit changes the post and weight (and keeps the stored range).
    RangeScorerSave e = s;
    // A row id other than 0 makes the save an edit of that row; the area fields copied from s do
    // not turn it into a range C row.
    e.rowId = first.rowId;
    e.range = RangeArea; // ignored: the stored range counts
    e.postCode = QStringLiteral("P015");
    e.weight = 10;
    const auto edited = SaveRangeScorer(d, e);
    EXPECT_EQ(edited.composition[0], 40); // 10 + the other range A row's 30
    EXPECT_EQ(text(QStringLiteral("SELECT 考评打分岗位代号 FROM 项目考评打分部门或岗位 WHERE ID = ?"), {first.rowId}), QStringLiteral("P015"));
    EXPECT_EQ(text(QStringLiteral("SELECT 对象选择 FROM 项目考评打分部门或岗位 WHERE ID = ?"), {first.rowId}), QStringLiteral("A 全部对象"));

    // A row deleted elsewhere is refused, nothing written.
    d.exec(QStringLiteral("DELETE FROM 项目考评打分部门或岗位 WHERE ID = ?"), {first.rowId});
    // Values unlike the stored ones, so the last check would show it if the refused save had still
    // written its composition.
    e.composition = {1, 2, 3};
    EXPECT_THROW(SaveRangeScorer(d, e), Refused);
    EXPECT_EQ(composition(), QStringLiteral("40|20|20"));
}

// A delete also stores the composition passed in. For a range A row, part a is worked out again
// from the rows left; the other two parts are stored as passed.
TEST_F(ScorerSetupTest, ADeleteStoresTheCompositionShownWithPartATheRemainingRangeARows)
{
    const qint64 a1 = addScorer(item, LowerGroup, QStringLiteral("1008"), QStringLiteral("P021"), 30, RangeAll);
    addScorer(item, LowerGroup, QStringLiteral("10"), QStringLiteral("P002"), 25, RangeAll);
    const qint64 b = addScorer(item, LowerGroup, QStringLiteral("1008"), QStringLiteral("P021"), 100, RangeOwnDept);
    // Rows whose post is gone are not listed and not counted.
    addScorer(item, LowerGroup, QStringLiteral("1008"), QStringLiteral("P999"), 70, RangeAll);
    // 30 + 25: the range B row's 100 is outside part a, and the 70 belongs to a post that does not
    // exist.
    EXPECT_EQ(RangeAllWeight(d, item, LowerGroup), 55);
    // The two range A rows and the range B row; the row for P999 is left out.
    EXPECT_EQ(ReadScorerRows(d, item, LowerGroup).size(), 3);

    // The 55 passed in still includes the deleted row's 30, so it is replaced by the remaining 25,
    // while 30 and 15 are kept.
    EXPECT_EQ(DeleteRangeScorer(d, item, LowerGroup, a1, {55, 30, 15}), (std::array<double, 3>{25, 30, 15}));
    EXPECT_EQ(composition(LowerGroup), QStringLiteral("25|30|15"));
    // A range B delete keeps part a as shown.
    DeleteRangeScorer(d, item, LowerGroup, b, {25, 0, 15});
    EXPECT_EQ(composition(LowerGroup), QStringLiteral("25|0|15"));
    // The row is already gone, so the call is refused and its 1|1|1 must not reach the item.
    EXPECT_THROW(DeleteRangeScorer(d, item, LowerGroup, b, {1, 1, 1}), Refused);
    EXPECT_EQ(composition(LowerGroup), QStringLiteral("25|0|15"));

    // Stored compositions the panels cannot read whole show 0 for the parts missing.
    struct Case {
        QVariant stored;
        std::optional<QStringList> shown;
    };
    // The result has three parts whenever something is stored: a missing or unreadable part
    // becomes "0", a fourth is dropped and a negative one is kept. NULL gives no list at all,
    // which keeps "never stored" apart from three zeros.
    const Case cases[] = {
        {QStringLiteral("50|50"), QStringList{QStringLiteral("50"), QStringLiteral("50"), QStringLiteral("0")}},
        {QStringLiteral("abc|12.5|-5"), QStringList{QStringLiteral("0"), QStringLiteral("12.5"), QStringLiteral("-5")}},
        {QStringLiteral("10|20|30|40"), QStringList{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")}},
        {QVariant(QMetaType(QMetaType::QString)), std::nullopt},
    };
    for (const Case &c : cases) {
        d.exec(QStringLiteral("UPDATE 考评项目 SET 下评权重组成 = ? WHERE 项目ID = ?"), {c.stored, item});
        EXPECT_EQ(ReadComposition(d, item, LowerGroup), c.shown) << c.stored.toString().toStdString();
    }
}

TEST_F(ScorerSetupTest, IndependentScorersSetTheIndependentWeightInTheirSave)
{
    // The five weight cells in the order of the weight array. The second one, 独评, is 0 here and
    // gets replaced by the sum of the independent rows; the other four are stored in the same
    // save.
    const QStringList cells = {QStringLiteral("20"), QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("5"),
                               QStringLiteral("15")};
    QList<qint64> ids;
    // Row id 0 adds a row. Each save sums the group afresh, so the third brings 独评 to 33 + 33.5 +
    // 33.5 = 100.
    for (const auto &[post, w] : QList<std::pair<const char *, double>>{{"P021", 33}, {"P015", 33.5}, {"P012", 33.5}})
        ids.append(SaveIndependentScorer(d, item, 0, QStringLiteral("1008"), QString::fromUtf8(post), w, QStringLiteral("1003"),
                                         false, cells)
                       .rowId);
    auto g = ReadGroupWeights(d, item);
    EXPECT_EQ(g->weight, (std::array<double, 5>{20, 100, 10, 5, 15}));
    EXPECT_EQ(g->states()[1], QStringLiteral("有设置"));
    // Edits the first row from 33 to 40, so the group becomes 40 + 33.5 + 33.5 = 107; the sum is
    // not capped at 100. The empty department leaves the stored 1008 in place.
    const auto changed = SaveIndependentScorer(d, item, ids[0], QString(), QStringLiteral("P016"), 40, QStringLiteral("1003"),
                                               true, cells);
    EXPECT_DOUBLE_EQ(changed.groupWeight, 107);
    EXPECT_EQ(text(QStringLiteral("SELECT 考评打分部门代号 FROM 项目考评打分部门或岗位 WHERE ID = ?"), {ids[0]}), QStringLiteral("1008"));
    EXPECT_EQ(text(QStringLiteral("SELECT 组别 FROM 项目考评打分部门或岗位 WHERE ID = ?"), {ids[0]}), IndependentGroup);

    // Removes the row only: 独评 stays at 107 below, although the two rows left add up to 67.
    DeleteScorerRow(d, ids[0]);
    EXPECT_THROW(DeleteScorerRow(d, ids[0]), Refused);
    // An edit of a row deleted in the meantime is refused, not turned into an insert.
    EXPECT_THROW(SaveIndependentScorer(d, item, ids[0], QString(), QStringLiteral("P016"), 40, QStringLiteral("1003"), false, cells),
                 Refused);
    EXPECT_EQ(ReadGroupWeights(d, item)->weight[1], 107); // the failed save wrote nothing
}

// The weight is stored as 0 when the group is off, whatever was passed, so a switched-off group
// cannot add to the item's total.
TEST_F(ScorerSetupTest, PeerAndSelfSettingsStoreZeroForAGroupThatIsOff)
{
    struct Case {
        bool on;
        double weight;
        bool ownDept, postScheme;
        int hasPeer;
        double stored;
        int storedOwnDept;
    };
    // The second case shows that the own-department flag is stored as 0 outside a post scheme. The
    // third shows that it is kept while the group is off: the weight of 30 becomes 0, but the flag
    // stays 1.
    for (const Case &c : {Case{true, 30, true, true, 1, 30, 1}, Case{true, 20, true, false, 1, 20, 0},
                          Case{false, 30, true, true, 0, 0, 1}, Case{false, 30, false, false, 0, 0, 0}}) {
        SavePeerGroup(d, item, c.on, c.weight, c.ownDept, c.postScheme);
        const auto r = d.queryOne(QStringLiteral("SELECT 有互评, 互评, 本部门互评 FROM 考评项目 WHERE 项目ID = ?"), {item});
        EXPECT_EQ(r->toInt(QStringLiteral("有互评")), c.hasPeer);
        EXPECT_EQ(r->toDouble(QStringLiteral("互评")), c.stored);
        EXPECT_EQ(r->toInt(QStringLiteral("本部门互评")), c.storedOwnDept);
    }
    SaveSelfGroup(d, item, true, 20);
    EXPECT_EQ(number(QStringLiteral("SELECT 自评 FROM 考评项目 WHERE 项目ID = ?"), {item}), 20);
    SaveSelfGroup(d, item, false, 20);
    EXPECT_EQ(number(QStringLiteral("SELECT 自评 FROM 考评项目 WHERE 项目ID = ?"), {item}), 0);
    // count() serves here to read the flag's integer value, not to count rows.
    EXPECT_EQ(count(QStringLiteral("SELECT 有自评 FROM 考评项目 WHERE 项目ID = ?"), {item}), 0);
}

TEST_F(ScorerSetupTest, AreasAreNumberedLargestPlusOneAndAppliedToTheSchemesOtherItems)
{
    // Ids by area number; the loop relies on an item without areas being numbered from 1.
    QHash<int, qint64> byNumber;
    for (int n = 1; n <= 3; ++n)
        byNumber[n] = InsertArea(d, item, Cuihu).id;
    EXPECT_EQ(ReadAreas(d, item).last().number, 3);
    DeleteArea(d, byNumber[3]);
    // The largest number left is 2, so the deleted 3 is given out again.
    EXPECT_EQ(InsertArea(d, item, Cuihu).number, 3);
    // Leaves a gap at the start. Numbering by the count of areas would now give 3 a second time.
    DeleteArea(d, byNumber[1]);
    const Area four = InsertArea(d, item, Jingui);
    EXPECT_EQ(four.number, 4); // areas 2 and 3 left: 4, not a second 3
    EXPECT_THROW(DeleteArea(d, byNumber[1]), Refused);
    EXPECT_THROW(UpdateArea(d, byNumber[1], Cuihu), Refused);
    // Two departments in area 4 let the copies be told apart from the others further down.
    UpdateArea(d, four.id, Cuihu + QLatin1Char('|') + Jingui);
    EXPECT_EQ(AreaLabel(QStringLiteral("服务"), 4), QStringLiteral("服务 第4区"));

    // Applying: the other items of the scheme (objective ones too) take copies.
    const qint64 objective = addItem(scheme, QStringLiteral("03"), QStringLiteral("及时率"), 10, ScoringMode::ValueRange,
                                     QString(), ObjectiveData);
    // An area the target already has: it must be gone after applying, since the copies replace the
    // target's areas instead of joining them.
    addArea(other, 7, Jingui);
    // An item of another scheme with an area of its own, which applying must leave alone.
    const qint64 foreign = addItem(addScheme(QStringLiteral("TX-02"), QStringLiteral("别的"), DeptSchemeType),
                                   QStringLiteral("01"), QStringLiteral("别的"), 10, ScoringMode::Direct, QStringLiteral("1"));
    addArea(foreign, 1, Jingui);
    // The result counts the items that received areas, not the areas copied, which would be three
    // for each item.
    EXPECT_EQ(ApplyAreasToAllItems(d, item, scheme), 2);
    for (qint64 target : {other, objective}) {
        const QList<Area> copies = ReadAreas(d, target);
        ASSERT_EQ(copies.size(), 3);
        // Copies keep the source's numbers, gap included: 2, 3 and 4, not 1 to 3.
        EXPECT_EQ(copies[0].number, 2);
        EXPECT_EQ(copies[2].number, 4);
        EXPECT_EQ(copies[2].objects, Cuihu + QLatin1Char('|') + Jingui);
    }
    EXPECT_EQ(ReadAreas(d, foreign).size(), 1);
    // An item without areas clears the others.
    d.exec(QStringLiteral("DELETE FROM 考评项目区域对象 WHERE 项目ID = ?"), {item});
    // Replacing with an empty set: the targets lose their areas too.
    ApplyAreasToAllItems(d, item, scheme);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评项目区域对象 WHERE 项目ID IN (?, ?)"), {other, objective}), 0);
}

TEST_F(ScorerSetupTest, EvalueeDepartmentsFollowTheSchemeType)
{
    // Each evaluee gets an end date in 2020, yet the departments are still expected below, so an
    // ended evaluee counts as well.
    auto evaluee = [&](qint64 s, const QString &code, const QVariant &name) {
        d.exec(QStringLiteral("INSERT INTO 考评对象设置 (体系ID, 对象编号, 对象名称, 终止日期) VALUES (?, ?, ?, ?)"),
               {s, code, name, QDate(2020, 1, 1).startOfDay()});
    };
    // Entered with the higher code first; the expected list has the same order, so a department
    // scheme's evaluees are not sorted by code.
    evaluee(scheme, QStringLiteral("100802"), QStringLiteral("金桂园服务中心"));
    evaluee(scheme, QStringLiteral("100801"), QStringLiteral("翠湖苑服务中心"));
    const qint64 post = addScheme(QStringLiteral("GW"), QStringLiteral("岗位"), PostSchemeType);
    // Three posts but two departments: a department shared by several posts is listed once. 行政人事部
    // comes first although its post P006 was entered last, so this list does not follow the order
    // of entry.
    for (const char *p : {"P024", "P023", "P006"})
        evaluee(post, QString::fromUtf8(p), QStringLiteral("x"));
    const qint64 supplier = addScheme(QStringLiteral("GF"), QStringLiteral("供方"), SupplierSchemeType);
    evaluee(supplier, QStringLiteral("GF001"), QStringLiteral("迅达电梯服务有限公司"));
    const qint64 contract = addScheme(QStringLiteral("HT"), QStringLiteral("合同"), ContractSchemeType);
    // A contract has no department to offer, and its NULL name must not upset the reading; the
    // list is simply empty.
    evaluee(contract, QStringLiteral("02 工程维修合同"), QVariant());

    EXPECT_EQ(EvalueeDepartments(d, scheme, DeptSchemeType), (QStringList{Jingui, Cuihu}));
    EXPECT_EQ(EvalueeDepartments(d, post, PostSchemeType), (QStringList{QStringLiteral("1002 行政人事部"), Cuihu}));
    EXPECT_EQ(EvalueeDepartments(d, supplier, SupplierSchemeType), (QStringList{QStringLiteral("1008 物业运营部"), Cuihu}));
    EXPECT_TRUE(EvalueeDepartments(d, contract, ContractSchemeType).isEmpty());
}

// The source is the second argument and the target the third. Weights, compositions, flags and
// scorer rows of the target are replaced, while its areas are its own and stay.
TEST_F(ScorerSetupTest, ACopyCarriesTheTenColumnsAndTheScorerRowsWithoutTheirAreaLinks)
{
    d.exec(QStringLiteral("UPDATE 考评项目 SET 上评 = 40, 互评 = 10, 下评 = 20, 自评 = 10, 独评 = 20, 上评权重组成 = '50|30|20',"
                          " 下评权重组成 = '100|0|0', 有互评 = 1, 本部门互评 = 0, 有自评 = 1 WHERE 项目ID = ?"),
           {other});
    const qint64 area = addArea(other, 1, Cuihu);
    addScorer(other, UpperGroup, QStringLiteral("1008"), QStringLiteral("P021"), 50, RangeAll);
    // The link points to an area of the source item, so the copy must drop it; the department list
    // in 对象 is copied and keeps the row usable without the link.
    addScorer(other, UpperGroup, QStringLiteral("1008"), QStringLiteral("P021"), 100, RangeArea, area, Cuihu);
    addScorer(other, IndependentGroup, QStringLiteral("1005"), QStringLiteral("P015"), 20);
    // A scorer row the target already has. It must go: three rows are expected after the copy, and
    // four would mean it had survived.
    addScorer(item, LowerGroup, QStringLiteral("1002"), QStringLiteral("P006"), 100, RangeAll);
    addArea(item, 1, Jingui);

    CopyScorerSettings(d, other, item, QStringLiteral("1012"));
    const auto r = d.queryOne(QStringLiteral("SELECT 上评, 互评, 下评, 自评, 独评, 上评权重组成, 下评权重组成, 有互评, 有自评"
                                             " FROM 考评项目 WHERE 项目ID = ?"),
                              {item});
    EXPECT_EQ(r->toDouble(QStringLiteral("上评")), 40);
    EXPECT_EQ(r->toDouble(QStringLiteral("独评")), 20);
    EXPECT_EQ(r->str(QStringLiteral("上评权重组成")), QStringLiteral("50|30|20"));
    EXPECT_EQ(r->str(QStringLiteral("下评权重组成")), QStringLiteral("100|0|0"));
    EXPECT_TRUE(r->flag(QStringLiteral("有自评")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 项目考评打分部门或岗位 WHERE 项目ID = ?"), {item}), 3);
    // The stamp must be that of the employee copying, not the 'X' of the source rows, and each
    // copied row gets an update time.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 项目考评打分部门或岗位 WHERE 项目ID = ? AND 对象组ID IS NULL AND CzyDH = '1012' AND updatedate IS NOT NULL"),
                    {item}),
              3);
    EXPECT_EQ(text(QStringLiteral("SELECT 对象 FROM 项目考评打分部门或岗位 WHERE 项目ID = ? AND 对象选择 = 'C 区域对象'"), {item}), Cuihu);
    EXPECT_EQ(ReadAreas(d, item).first().objects, Jingui); // the item's own areas stay
    // The source still has its three rows: they are copied, not moved.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 项目考评打分部门或岗位 WHERE 项目ID = ?"), {other}), 3);

    // Onto itself nothing changes; from an item without scorers they go.
    CopyScorerSettings(d, item, item, QStringLiteral("1012"));
    // Clearing the target before reading the source would leave 0 rows here, so copying an item
    // onto itself has to be a no-op.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 项目考评打分部门或岗位 WHERE 项目ID = ?"), {item}), 3);
    const qint64 bare = addItem(scheme, QStringLiteral("09"), QStringLiteral("空"), 0, ScoringMode::Direct, QStringLiteral("1"));
    CopyScorerSettings(d, bare, item, QStringLiteral("1012"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 项目考评打分部门或岗位 WHERE 项目ID = ?"), {item}), 0);
    EXPECT_EQ(ReadGroupWeights(d, item)->states()[0], QStringLiteral("未设置"));
    // An unknown source is refused; treating it as an item without scorers would empty the target.
    EXPECT_THROW(CopyScorerSettings(d, 999999, item, QStringLiteral("1012")), Refused);
}

TEST_F(ScorerSetupTest, PostListsShowTheHolderInBracketsAndEmptyBracketsForAVacantPost)
{
    // The holders' names are looked up, so the expected texts follow the demo data; only the
    // codes, titles and brackets are fixed here.
    EXPECT_EQ(DepartmentPostItems(d, QStringLiteral("100804")),
              (QStringList{QStringLiteral("P034 阳光商务大厦服务中心经理[") + text(QStringLiteral("SELECT 姓名 FROM 员工档案 WHERE 工号 = '1027'"))
                               + QLatin1Char(']'),
                           QStringLiteral("P035 阳光客服专员[") + text(QStringLiteral("SELECT 姓名 FROM 员工档案 WHERE 工号 = '1028'"))
                               + QLatin1Char(']'),
                           QStringLiteral("P036 阳光收费员[]")}));
    // An unknown department gives an empty list, not an error.
    EXPECT_TRUE(DepartmentPostItems(d, QStringLiteral("no such")).isEmpty());
}

// Derives from ScorerTest rather than ScorerSetupTest, so no extra scheme or items are added and
// the checks see the demo data alone.
class ScorerDemoTest : public ScorerTest {
protected:
    bool keepDemo() const override { return true; }
};

// Checks the demo data against the rules the windows keep: weights that add up to 100 for each
// item, and independent rows that add up to 独评.
TEST_F(ScorerDemoTest, EveryActiveSubjectiveItemHasScorersAndTheCentreItemsAreasAndTheSplit)
{
    const db::Rows items = d.query(QStringLiteral("SELECT i.项目ID, s.体系编号, s.类型 FROM 考评项目 i JOIN 考评体系标识 s ON s.标识ID = i.标识ID"
                                                  " WHERE i.数据类型 = ? AND s.终止日期 IS NULL"),
                                   {SubjectiveData});
    // Stops here if the number differs; with an empty result the loop would pass without checking
    // anything.
    ASSERT_EQ(items.size(), 6);
    for (const db::Row &i : items) {
        const qint64 id = i.toLong(QStringLiteral("项目ID"));
        const auto g = ReadGroupWeights(d, id);
        ASSERT_TRUE(g);
        EXPECT_GT(g->upperRows, 0) << id;
        EXPECT_GT(g->independentRows, 0) << id;
        // Type codes above 2 have only 上评 and 独评, so lower rows are expected exactly for the other
        // types.
        const bool twoGroup = SchemeTypeCode(i.str(QStringLiteral("类型"))) > 2;
        EXPECT_EQ(g->lowerRows > 0, !twoGroup) << id;
        EXPECT_EQ(g->hasPeer && g->hasSelf, !twoGroup) << id;
        double sum = 0;
        for (double w : g->weight)
            sum += w;
        EXPECT_EQ(sum, 100) << id;
        // The listed independent rows add up to the independent weight.
        double independent = 0;
        // The weight of a listed row is text, hence the conversion before adding.
        for (const ScorerRow &r : ReadScorerRows(d, id, IndependentGroup))
            independent += r.weight.toDouble();
        EXPECT_EQ(independent, g->weight[1]) << id;
    }
    const qint64 centre = d.scalar(QStringLiteral("SELECT i.项目ID FROM 考评项目 i JOIN 考评体系标识 s ON s.标识ID = i.标识ID"
                                                  " WHERE s.体系编号 = 'BM-01' AND i.项目编号 = '01'"))
                              .toLongLong();
    EXPECT_EQ(ReadAreas(d, centre).size(), 2);
    EXPECT_EQ(*ReadComposition(d, centre, UpperGroup), (QStringList{QStringLiteral("60"), QStringLiteral("0"), QStringLiteral("40")}));
    EXPECT_EQ(*ReadComposition(d, centre, LowerGroup), (QStringList{QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("0")}));
    // The share SplitEvenly gives for 100 over three rows, so the demo holds the same rounded
    // value the automatic split would store.
    for (const ScorerRow &r : ReadScorerRows(d, centre, LowerGroup))
        EXPECT_EQ(r.weight, QStringLiteral("33.333"));
    const QList<ScorerRow> upper = ReadScorerRows(d, centre, UpperGroup);
    // Must hold before last() is used, which needs a list that is not empty.
    ASSERT_EQ(upper.size(), 4);
    EXPECT_EQ(upper.last().range, RangeArea);
    // With two areas, the row's link picks the first if the ids match and the second otherwise;
    // the row's own list must equal that area's.
    EXPECT_EQ(upper.last().objects, ReadAreas(d, centre).value(upper.last().areaId == ReadAreas(d, centre)[0].id ? 0 : 1).objects);
    // The '|' after a centre's name shows that the list holds more than one department.
    EXPECT_TRUE(upper.last().objects.contains(QStringLiteral("服务中心|")));
}

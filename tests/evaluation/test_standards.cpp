// Scoring standards, their copying and the result grade bands, without windows.
#include "evaluation_fixture.h"

#include "evaluation/evaluee_setup.h"
#include "evaluation/standards.h"

using namespace evaluation;

// These checks take only the typed texts and no database. A refusal carries its message and a
// field number, and a passing check returns nothing.
TEST_F(EvaluationTest, StandardChecksRefuseMissingValuesAndBoundsThatDoNotRise)
{
    // field is the index of the box in the editor's Text1 array that gets the focus: a fault on 3
    // puts the cursor into Text1[3].
    struct Case {
        QString from, below, score, message;
        int field;
    };
    // Each row breaks a single rule, so the order of the checks does not matter here. A lone space
    // counts as missing, and equal bounds are refused because the range would be empty. The pair
    // 11 and 9 must fail although "11" sorts before "9" as text, so comparing strings would let it
    // through.
    const QList<Case> cases = {
        {QString(), QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("请输入大于等于的分值！"), 2},
        {QStringLiteral("1"), QStringLiteral(" "), QStringLiteral("5"), QStringLiteral("请输入小于的分值！"), 3},
        {QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("小于分值必须大于大于等于分值！"), 3},
        {QStringLiteral("11"), QStringLiteral("9"), QStringLiteral("5"), QStringLiteral("小于分值必须大于大于等于分值！"), 3},
        {QStringLiteral("9"), QStringLiteral("10"), QString(), QStringLiteral("请输入考评分值！"), 4},
    };
    for (const Case &c : cases) {
        const auto fault = CheckRangeStandard(c.from, c.below, c.score);
        // Ends the test here if nothing was refused, because the two lines below read through the
        // result.
        ASSERT_TRUE(fault) << c.message.toStdString();
        EXPECT_EQ(fault->message, c.message);
        EXPECT_EQ(fault->field, c.field);
    }
    EXPECT_FALSE(CheckRangeStandard(QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("5"))); // 9 < 10 as numbers
    EXPECT_EQ(CheckGradeStandard(QStringLiteral(" "), QStringLiteral("90"))->message, QStringLiteral("请输入等级！"));
    EXPECT_EQ(CheckGradeStandard(QStringLiteral("优"), QString())->message, QStringLiteral("请输入分值！"));
    EXPECT_FALSE(CheckGradeStandard(QStringLiteral("优"), QStringLiteral("90")));

    // A Band lists its upper bound before its lower one, the reverse of CheckRangeStandard's
    // arguments. {80, 60} therefore means from 60 to below 80 and is valid, while {60, 80} is
    // refused. The last row has an order of eleven digits, more than a 32-bit integer holds.
    const QList<std::pair<Band, QString>> bands = {
        {{0, QString(), QStringLiteral("60"), QStringLiteral("合格"), QStringLiteral("1"), {}}, QStringLiteral("请输入小于！")},
        {{0, QStringLiteral("80"), QString(), QStringLiteral("合格"), QStringLiteral("1"), {}}, QStringLiteral("请输入大于等于！")},
        {{0, QStringLiteral("80"), QStringLiteral("60"), QStringLiteral(" "), QStringLiteral("1"), {}}, QStringLiteral("请输入等级！")},
        {{0, QStringLiteral("80"), QStringLiteral("60"), QStringLiteral("合格"), QString(), {}}, QStringLiteral("请输入排序！")},
        {{0, QStringLiteral("60"), QStringLiteral("80"), QStringLiteral("合格"), QStringLiteral("1"), {}},
         QStringLiteral("小于分值必须大于大于等于分值！")},
        {{0, QStringLiteral("80"), QStringLiteral("60"), QStringLiteral("合格"), QStringLiteral("12345678901"), {}},
         QStringLiteral("排序数值太大！")},
    };
    // If a band wrongly passes, value_or supplies a blank fault, so the comparison fails with a
    // readable message and no empty optional is read.
    for (const auto &[band, message] : bands)
        EXPECT_EQ(CheckBand(band).value_or(StandardFault{}).message, message);
    // The remark is left blank here too, so it is the one text a band may lack.
    EXPECT_FALSE(CheckBand({0, QStringLiteral("80"), QStringLiteral("60"), QStringLiteral("合格"), QStringLiteral("1"), {}}));
}

// The caller chooses the 序 of a standard and it is stored as given. Deleting a row does not
// renumber the others, and rows are addressed by 标准ID.
TEST_F(EvaluationTest, StandardsKeepTheirPositionsAndUpdatesStampTheWriter)
{
    const qint64 s = addScheme(QStringLiteral("TX"), QStringLiteral("甲"), DeptSchemeType);
    const qint64 item = addItem(s, QStringLiteral("01"), QStringLiteral("分值"), 10, ScoringMode::ValueRange, QString());
    // The lower bound belongs to the range and the upper one does not. 101 is needed for a full
    // 100 to fall in this row, and 90 counts here and not in the next.
    const qint64 a = InsertRangeStandard(d, item, 1, QStringLiteral("90"), QStringLiteral("101"), QStringLiteral("100"), {}, QStringLiteral("1003"));
    InsertRangeStandard(d, item, 2, QStringLiteral("80"), QStringLiteral("90"), QStringLiteral("80"), {}, QStringLiteral("1003"));
    const qint64 c = InsertRangeStandard(d, item, 3, QStringLiteral("0"), QStringLiteral("80"), QStringLiteral("50"), {}, QStringLiteral("1003"));
    const auto standards = ReadStandards(d, item);
    ASSERT_EQ(standards.size(), 3);
    EXPECT_EQ(standards[0].below, QStringLiteral("101"));
    EXPECT_EQ(standards[2].score, QStringLiteral("50"));
    DeleteStandard(d, standards[1].id);
    // After deleting the middle one the grid shows 2 rows; a new one takes 序 3 again.
    InsertRangeStandard(d, item, 3, QStringLiteral("101"), QStringLiteral("200"), QStringLiteral("0"), {}, QStringLiteral("1003"));
    // Row c still holds 3 beside the new row, so two rows of one item may share a 序. Code that
    // looks a standard up by 序 alone could hit both.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 项目考评标准 WHERE 项目ID = ? AND 序 = 3"), {item}), 2);
    // Plants an old writer and clears the time, so the values read back below can only come from
    // the update.
    d.exec(QStringLiteral("UPDATE 项目考评标准 SET czydh = 'OLD', Updatedate = NULL WHERE 标准ID = ?"), {c});
    UpdateRangeStandard(d, c, 2, QStringLiteral("0"), QStringLiteral("85"), QStringLiteral("60"), QStringLiteral("改"), QStringLiteral("1012"));
    const auto row = d.queryOne(QStringLiteral("SELECT * FROM 项目考评标准 WHERE 标准ID = ?"), {c});
    EXPECT_EQ(row->str(QStringLiteral("czydh")), QStringLiteral("1012"));
    EXPECT_FALSE(row->isNull(QStringLiteral("Updatedate")));
    EXPECT_EQ(row->toInt(QStringLiteral("序")), 2);
    DeleteStandard(d, a);
    // The row of a is gone, so the update must throw and not quietly change nothing.
    EXPECT_THROW(UpdateRangeStandard(d, a, 1, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), {}, QStringLiteral("1012")),
                 Refused);
    EXPECT_THROW(UpdateGradeStandard(d, a, 1, QStringLiteral("优"), QStringLiteral("3"), {}, QStringLiteral("1012")), Refused);
}

// Covers both ways of copying, with and without keeping the target's own standards, and the case
// where source and target are the same item.
TEST_F(EvaluationTest, ACopyReadsItsSourceFirstAndCarriesTheCopyingUser)
{
    const qint64 s = addScheme(QStringLiteral("TX"), QStringLiteral("甲"), DeptSchemeType);
    const qint64 other = addScheme(QStringLiteral("TY"), QStringLiteral("别人的"), DeptSchemeType, QStringLiteral("P006"));
    const qint64 target = addItem(s, QStringLiteral("01"), QStringLiteral("服务"), 10, ScoringMode::Grade, QString());
    const qint64 source = addItem(other, QStringLiteral("01"), QStringLiteral("态度"), 10, ScoringMode::Grade, QString());
    // Neither a grade nor a value-range item; it shows on which side of the flag below direct
    // items fall.
    addItem(other, QStringLiteral("02"), QStringLiteral("直接"), 10, ScoringMode::Direct, QStringLiteral("5"));
    addStandard(target, 1, QStringLiteral("A"), 10);
    addStandard(target, 2, QStringLiteral("B"), 5);
    // Gives 等1, 等2 and 等3 with the scores 99, 98 and 97.
    for (int i = 1; i <= 3; ++i)
        addStandard(source, i, QStringLiteral("等%1").arg(i), 100 - i);
    EXPECT_EQ(AllSchemes(d).size(), 2); // every scheme, any post
    // The flag asks for grade items when true and for the others when false.
    EXPECT_EQ(CopySourceItems(d, other, true).size(), 1);
    EXPECT_EQ(CopySourceItems(d, other, false).size(), 1); // the direct item lists with the value-range ones

    // Keeping: five rows, 序 1, 2, 1, 2, 3, the copies stamped with the copier.
    const auto copies = CopyStandards(d, source, target, true, QStringLiteral("1003"));
    // Only the new rows are returned, not the two that were kept.
    ASSERT_EQ(copies.size(), 3);
    QList<int> seqs;
    // Sorting by 标准ID shows the rows as they were inserted. The copies bring their source's 序
    // along and do not continue after the target's highest.
    for (const db::Row &r : d.query(QStringLiteral("SELECT 序 FROM 项目考评标准 WHERE 项目ID = ? ORDER BY 标准ID"), {target}))
        seqs << r.toInt(QStringLiteral("序"));
    EXPECT_EQ(seqs, (QList<int>{1, 2, 1, 2, 3}));
    // Three of the five rows match, so keeping leaves the stamps of the two older rows alone.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 项目考评标准 WHERE 项目ID = ? AND czydh = '1003' AND Updatedate IS NOT NULL"),
                    {target}),
              3);
    // An item copied onto itself without keeping keeps what it had.
    CopyStandards(d, target, target, false, QStringLiteral("1003"));
    // Clearing the target before reading the source would leave nothing to copy, and the count
    // would be 0.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 项目考评标准 WHERE 项目ID = ?"), {target}), 5);
    // Not keeping replaces.
    CopyStandards(d, source, target, false, QStringLiteral("1003"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 项目考评标准 WHERE 项目ID = ?"), {target}), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 项目考评标准 WHERE 项目ID = ?"), {source}), 3);
}

TEST_F(EvaluationTest, BandsAreReadBySortOrderAndUpdatedOnlyWhileThere)
{
    const qint64 s = addScheme(QStringLiteral("TX"), QStringLiteral("甲"), DeptSchemeType);
    // Inserted first but sorted second. The apostrophe would break any SQL that had the grade
    // pasted into its text.
    const qint64 a = InsertBand(d, s, {0, QStringLiteral("101"), QStringLiteral("90"), QStringLiteral("优'秀"), QStringLiteral("2"), {}},
                                QStringLiteral("1003"));
    InsertBand(d, s, {0, QStringLiteral("90"), QStringLiteral("0"), QStringLiteral("合格"), QStringLiteral("1"), QStringLiteral("备")},
               QStringLiteral("1003"));
    auto bands = ReadBands(d, s);
    ASSERT_EQ(bands.size(), 2);
    // Order 1 comes before order 2 although it was inserted later.
    EXPECT_EQ(bands[0].grade, QStringLiteral("合格"));
    EXPECT_EQ(bands[1].below, QStringLiteral("101"));
    // The copy keeps the ID it was read with, which is how UpdateBand finds the row. The same
    // value is used again after the delete, when that ID no longer exists.
    Band changed = bands[1];
    changed.grade = QStringLiteral("优秀");
    UpdateBand(d, changed, QStringLiteral("1012"));
    EXPECT_EQ(text(QStringLiteral("SELECT czydh FROM 考评结果评判标准 WHERE ID = ?"), {a}), QStringLiteral("1012"));
    DeleteBand(d, a);
    EXPECT_THROW(UpdateBand(d, changed, QStringLiteral("1012")), Refused);
    EXPECT_EQ(ReadBands(d, s).size(), 1);
}

TEST_F(EvaluationTest, ListsShowNullsAsBlanksAndStoredNumbersInTheirShortestForm)
{
    const qint64 s = addScheme(QStringLiteral("TX"), QStringLiteral("甲"), DeptSchemeType);
    const qint64 item = addItem(s, QStringLiteral("X1"), QStringLiteral("项目"), 12.5, ScoringMode::ValueRange, QString());
    // The arguments after the 序 are grade, score, lower bound and upper bound.
    addStandard(item, 1, QVariant(), 7.5, 60.25, 70);
    // Written by SQL so that the score and both bounds stay NULL.
    d.exec(QStringLiteral("INSERT INTO 项目考评标准 (项目ID, 序, 等级) VALUES (?, 2, '缺')"), {item});
    d.exec(QStringLiteral("INSERT INTO 考评结果评判标准 (体系标识ID, 排序, 等级, 大于等于, 小于, 备注) VALUES (?, NULL, '空', 0.5, 10, NULL)"),
           {s});
    d.exec(QStringLiteral("INSERT INTO 考评对象设置 (体系ID, 对象编号, 对象名称, 开始日期) VALUES (?, '1001', NULL, ?)"),
           {s, QDate(2024, 1, 1).startOfDay()});
    d.exec(QStringLiteral("INSERT INTO 考评对象设置 (体系ID, 对象编号, 对象名称, 开始日期) VALUES (?, '1002', '', ?)"),
           {s, QDate(2024, 1, 1).startOfDay()});

    struct Case {
        QString what, shown, expected;
    };
    const QList<Standard> standards = ReadStandards(d, item);
    ASSERT_EQ(standards.size(), 2);
    const QList<Band> bands = ReadBands(d, s);
    ASSERT_EQ(bands.size(), 1);
    const std::optional<ItemRow> read = ReadItem(d, item);
    ASSERT_TRUE(read);
    // QString() equals an empty string in Qt, so these rows prove that a NULL shows as blank, not
    // that the string itself is null. Numbers drop needless zeros: 70 stays "70" and 60.25 keeps
    // both decimals.
    const QList<Case> cases = {
        {QStringLiteral("grade NULL"), standards[0].grade, QString()},
        {QStringLiteral("from"), standards[0].from, QStringLiteral("60.25")},
        {QStringLiteral("below"), standards[0].below, QStringLiteral("70")},
        {QStringLiteral("score"), standards[0].score, QStringLiteral("7.5")},
        {QStringLiteral("score NULL"), standards[1].score, QString()},
        {QStringLiteral("from NULL"), standards[1].from, QString()},
        {QStringLiteral("band order NULL"), bands[0].order, QString()},
        {QStringLiteral("band from"), bands[0].from, QStringLiteral("0.5")},
        {QStringLiteral("band below"), bands[0].below, QStringLiteral("10")},
        {QStringLiteral("band remark NULL"), bands[0].remark, QString()},
        {QStringLiteral("item weight"), read->weight, QStringLiteral("12.5")},
        {QStringLiteral("item full marks NULL"), read->fullMarks, QString()},
        {QStringLiteral("item remark NULL"), read->remark, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.shown, c.expected) << c.what.toStdString();
    EXPECT_EQ(standards[1].seq, 2);
    // A value-range item is the one with both flags false.
    EXPECT_FALSE(read->direct);
    EXPECT_FALSE(read->grade);
    // An unknown ID gives no row and does not throw.
    EXPECT_EQ(ReadItem(d, item + 1000), std::nullopt);

    // A NULL name and an empty one read alike, told apart by the flag.
    const QList<EvalueeRow> evaluees = ReadEvaluees(d, s);
    ASSERT_EQ(evaluees.size(), 2);
    EXPECT_EQ(evaluees[0].name, QString());
    EXPECT_TRUE(evaluees[0].nameNull);
    EXPECT_EQ(evaluees[1].name, QString());
    EXPECT_FALSE(evaluees[1].nameNull);
}

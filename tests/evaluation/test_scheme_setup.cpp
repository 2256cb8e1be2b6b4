// Schemes, items and totals of the set-up, without windows.
#include "evaluation_fixture.h"

#include "platform/flexgrid.h"

#include "evaluation/evaluee_setup.h"

using namespace evaluation;

namespace {

// The baseline passes CheckItemInput unchanged, so a case that spoils one field knows which field
// caused the fault. The blanks around the description are deliberate: the storing test reads them
// back after an insert and expects them trimmed after an update.
ItemInput input(const QString &number, const QString &weight = QStringLiteral("10"))
{
    ItemInput in;
    in.number = number;
    in.name = QStringLiteral("服务态度");
    in.dataType = SubjectiveData;
    in.dataCode = NoObjectiveEntry;
    in.description = QStringLiteral("  好  ");
    in.weight = weight;
    in.mode = ScoringMode::Direct;
    in.fullMarks = QStringLiteral("10");
    return in;
}

} // namespace

// Four schemes are set up and two may come back. One drops out because it belongs to post P006 and
// one because it is voided; the scheme type plays no part, since a department and a post scheme of
// P003 both start out as candidates.
TEST_F(EvaluationTest, OwnedSchemesAreTheActiveOnesOfThePostInKeyOrderAndANullNumberIsListed)
{
    const qint64 a = addScheme(QStringLiteral("TX-01"), QStringLiteral("甲"), DeptSchemeType);
    const qint64 b = addScheme(QStringLiteral("TX-02"), QStringLiteral("乙"), PostSchemeType);
    addScheme(QStringLiteral("TX-03"), QStringLiteral("别岗"), PostSchemeType, QStringLiteral("P006"));
    // Written with raw SQL that leaves 体系编号 out, so the number stays NULL. The post P003 is
    // spelled out because this row does not go through addScheme.
    const qint64 n = d.insert(QStringLiteral("INSERT INTO 考评体系标识 (体系名称, 类型, 考评岗位代号) VALUES ('无编号', ?, 'P003')"),
                              {DeptSchemeType}, QStringLiteral("标识ID"));
    ASSERT_TRUE(VoidScheme(d, b, QStringLiteral("1003")));
    const auto lines = ReadOwnedSchemes(d, QStringLiteral("P003"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].id, a);
    EXPECT_EQ(lines[0].text, QStringLiteral("TX-01 甲"));
    EXPECT_EQ(lines[1].id, n);
    // The leading blank is the separator between number and name. A NULL number has to act as
    // empty text here; joined in plain SQL it would turn the whole text into NULL and the scheme
    // would show up nameless.
    EXPECT_EQ(lines[1].text, QStringLiteral(" 无编号"));
}

// The void is a conditional write whose return value tells whether a row changed. False therefore
// covers both a scheme already voided and an id that does not exist.
TEST_F(EvaluationTest, AVoidWritesOnlyWhileTheSchemeIsActiveSoTheFirstVoidDateStays)
{
    const qint64 s = addScheme(QStringLiteral("TX-01"), QStringLiteral("甲"), DeptSchemeType);
    const qint64 item = addItem(s, QStringLiteral("01"), QStringLiteral("卫生"), 10, ScoringMode::Direct, QStringLiteral("10"));
    ASSERT_TRUE(VoidScheme(d, s, QStringLiteral("1003")));
    // Moves the end date into the past. Both voids run on the same day, so without this a second
    // void that overwrote the date would leave the same value and go unnoticed.
    d.exec(QStringLiteral("UPDATE 考评体系标识 SET 终止日期 = ? WHERE 标识ID = ?"), {QDate(2020, 2, 2).startOfDay(), s});
    // A different operator, 1099, makes the second attempt traceable: if it wrote anything, the
    // date or czydh checked below would change.
    EXPECT_FALSE(VoidScheme(d, s, QStringLiteral("1099")));
    EXPECT_EQ(d.queryOne(QStringLiteral("SELECT 终止日期 FROM 考评体系标识 WHERE 标识ID = ?"), {s})->date(QStringLiteral("终止日期")),
              QDate(2020, 2, 2));
    EXPECT_EQ(text(QStringLiteral("SELECT czydh FROM 考评体系标识 WHERE 标识ID = ?"), {s}), QStringLiteral("1003"));
    // Its items stay; a scheme that is gone is not voided.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评项目 WHERE 项目ID = ?"), {item}), 1);
    EXPECT_FALSE(VoidScheme(d, s + 1000, QStringLiteral("1003")));
}

// Five items cover the ways an item can enter the totals: a direct score, a grade with standards,
// a grade without, a value range, and a direct score that is not a number. The weight total takes
// in all five, the full-marks total just the first two.
TEST_F(EvaluationTest, TotalsCountDirectAndGradeItemsByWeightAndLeaveValueRangeItemsOut)
{
    const qint64 s = addScheme(QStringLiteral("TX-01"), QStringLiteral("甲"), DeptSchemeType);
    addItem(s, QStringLiteral("01"), QStringLiteral("直接"), 20, ScoringMode::Direct, QStringLiteral("10"));
    // The apostrophe in the grade name would end a string literal early if the name were pasted
    // into SQL text. It has to survive being stored, looked up and listed again.
    const qint64 grade = addItem(s, QStringLiteral("02"), QStringLiteral("等级"), 50, ScoringMode::Grade, QStringLiteral("优'秀"));
    addStandard(grade, 1, QStringLiteral("优'秀"), 90);
    addStandard(grade, 2, QStringLiteral("良"), 70);
    // No standard is added for this item, so its grade 优 has no score to look up. It adds 10 to
    // the weights and 0 to the full marks.
    addItem(s, QStringLiteral("03"), QStringLiteral("没有标准的等级"), 10, ScoringMode::Grade, QStringLiteral("优"));
    // Were this item counted, it would add 12.5×100/100 and lift the full marks from 47 to 59.5.
    // Its fractional weight also shows that weights are not rounded to whole numbers.
    const qint64 range = addItem(s, QStringLiteral("04"), QStringLiteral("分值"), 12.5, ScoringMode::ValueRange, QStringLiteral("100"));
    addStandard(range, 1, {}, 100, 90, 101);
    // Text that is no number counts as zero full marks instead of failing the whole computation,
    // while its weight of 5 still counts.
    addItem(s, QStringLiteral("05"), QStringLiteral("直接非数"), 5, ScoringMode::Direct, QStringLiteral("abc"));

    const auto items = ReadItems(d, s);
    ASSERT_EQ(items.size(), 5);
    // Weights come back as text in their shortest form: the fraction is kept here, and the whole
    // number next to it carries no trailing zeros.
    EXPECT_EQ(items[3].weight, QStringLiteral("12.5"));
    EXPECT_EQ(items[0].weight, QStringLiteral("20"));
    const Totals t = ComputeTotals(d, items);
    // 20 + 50 + 10 + 12.5 + 5, so items that add nothing to the full marks are still part of the
    // weight.
    EXPECT_EQ(TotalText(t.weight), QStringLiteral("97.5"));
    EXPECT_EQ(TotalText(t.fullMarks), QStringLiteral("47")); // 20×10/100 + 50×90/100
    EXPECT_DOUBLE_EQ(GradeFullMarks(d, grade, QStringLiteral("优'秀")), 90);
    // A grade the item does not define scores 0; it is not an error. ComputeTotals can thus meet a
    // missing standard without special handling.
    EXPECT_DOUBLE_EQ(GradeFullMarks(d, grade, QStringLiteral("差")), 0);
    // The last argument picks what is offered: true gives the grade names of the standards, false
    // their scores as text. The names come back in the order of the numbers 1 and 2 they were
    // added with.
    EXPECT_EQ(FullMarksChoices(d, grade, true), (QStringList{QStringLiteral("优'秀"), QStringLiteral("良")}));
    EXPECT_EQ(FullMarksChoices(d, range, false), QStringList{QStringLiteral("100")});
    // An empty item list must give 0 and not an empty text.
    EXPECT_EQ(TotalText(ComputeTotals(d, {}).fullMarks), QStringLiteral("0"));
}

// CheckItemInput returns the first fault it finds, or nothing. Each case spoils a valid input and
// pins the message, the field that gets the focus and the plain flag.
TEST_F(EvaluationTest, SaveChecksRunInOrderAndNameTheFieldToFocus)
{
    struct Case {
        const char *what;
        std::function<void(ItemInput &)> change;
        // The state of the full-marks picker, passed in because the check has no window to ask:
        // whether it offers entries, and whether one of them is chosen.
        bool pickerEntries, pickerChoice;
        QString message;
        ItemField field;
        // Expected true for the three full-marks faults and false for the others.
        bool plain;
    };
    // The first case blanks the number and the name together and expects Number, which proves the
    // order of the checks. Blank means empty after trimming, line breaks included. A weight that
    // is filled in but malformed or negative gets a different message from a missing one, and a
    // data type outside the known ones is treated like none at all.
    const QList<Case> cases = {
        {"number blank", [](ItemInput &i) { i.number = QStringLiteral("  "); i.name.clear(); }, false, false,
         QStringLiteral("请输入完整！"), ItemField::Number, false},
        {"name", [](ItemInput &i) { i.name.clear(); }, false, false, QStringLiteral("请输入完整！"), ItemField::Name, false},
        {"description", [](ItemInput &i) { i.description = QStringLiteral(" \r\n "); }, false, false,
         QStringLiteral("请输入完整！"), ItemField::Description, false},
        {"weight", [](ItemInput &i) { i.weight.clear(); }, false, false, QStringLiteral("请输入完整！"), ItemField::Weight, false},
        {"weight 12.5.3", [](ItemInput &i) { i.weight = QStringLiteral("12.5.3"); }, false, false,
         QStringLiteral("请输入正确的权重分值！"), ItemField::Weight, false},
        {"weight -5", [](ItemInput &i) { i.weight = QStringLiteral("-5"); }, false, false,
         QStringLiteral("请输入正确的权重分值！"), ItemField::Weight, false},
        {"kind", [](ItemInput &i) { i.dataType = QStringLiteral(" "); }, false, false, QStringLiteral("请选择数据类型！"),
         ItemField::DataType, false},
        {"kind other text", [](ItemInput &i) { i.dataType = QStringLiteral("别的"); }, false, false,
         QStringLiteral("请选择数据类型！"), ItemField::DataType, false},
        {"objective item", [](ItemInput &i) { i.dataCode.clear(); }, false, false, QStringLiteral("请选择数据类型！"),
         ItemField::DataCode, false},
        {"direct abc", [](ItemInput &i) { i.fullMarks = QStringLiteral("abc"); }, false, false, QStringLiteral("请输入满分值"),
         ItemField::FullMarks, true},
        {"direct empty", [](ItemInput &i) { i.fullMarks.clear(); }, false, false, QStringLiteral("请输入满分值"),
         ItemField::FullMarks, true},
        {"grade unpicked", [](ItemInput &i) { i.mode = ScoringMode::Grade; i.fullMarks.clear(); }, true, false,
         QStringLiteral("请选择满分值"), ItemField::FullMarks, true},
    };
    for (const Case &c : cases) {
        // A fresh input for each case, so that a change made by one case cannot leak into the
        // next.
        ItemInput in = input(QStringLiteral("01"));
        c.change(in);
        const auto fault = CheckItemInput(in, c.pickerEntries, c.pickerChoice);
        // Must be an ASSERT: the lines after it dereference the fault, which would be undefined on
        // an empty result.
        ASSERT_TRUE(fault) << c.what;
        EXPECT_EQ(fault->message, c.message) << c.what;
        EXPECT_EQ(fault->field, c.field) << c.what;
        EXPECT_EQ(fault->plain, c.plain) << c.what;
    }
    // A grade item without standards is accepted without full marks.
    ItemInput grade = input(QStringLiteral("01"));
    // With no entries in the picker there is nothing to choose, so empty full marks pass. The same
    // input with entries but no choice is refused in the last case above.
    grade.mode = ScoringMode::Grade;
    grade.fullMarks.clear();
    EXPECT_FALSE(CheckItemInput(grade, false, false));
    // Control for the table: if the baseline itself failed, the cases above could pass for the
    // wrong reason.
    EXPECT_FALSE(CheckItemInput(input(QStringLiteral("01")), false, false));
}

// Follows one item through insert, a scorer's change, update and delete, reading the row back
// after the writes to see which columns each step touches and in what form.
TEST_F(EvaluationTest, ItemsStoreWhatTheEditorSavesAndAnUpdateKeepsTheScorerColumns)
{
    const qint64 s = addScheme(QStringLiteral("TX-01"), QStringLiteral("甲"), DeptSchemeType);
    ItemInput in = input(QStringLiteral(" 01 "));
    in.dataType = ObjectiveData;
    // The trailing blank is trimmed on storing, but the entry is kept as code and name together,
    // not cut down to the code.
    in.dataCode = QStringLiteral("K-000001 维修及时率 ");
    const qint64 id = InsertItem(d, s, in, QStringLiteral("1003"));
    auto row = d.queryOne(QStringLiteral("SELECT * FROM 考评项目 WHERE 项目ID = ?"), {id});
    EXPECT_EQ(row->str(QStringLiteral("项目编号")), QStringLiteral("01"));
    // An insert stores the description with its outer blanks, unlike the number and the data
    // entry. The update further down trims it, so the two paths differ here.
    EXPECT_EQ(row->str(QStringLiteral("标准描述")), QStringLiteral("  好  "));
    EXPECT_EQ(row->str(QStringLiteral("数据名称代号")), QStringLiteral("K-000001 维修及时率"));
    EXPECT_EQ(row->toInt(QStringLiteral("上评")), 0); // the rounds refuse NULL group weights
    EXPECT_FALSE(row->dateTime(QStringLiteral("Updatedate")).isNull());

    // Plays the scorer set-up writing its columns between two saves of the editor. An update that
    // rewrote the whole row would reset 30 to 0 and lose the weight composition.
    d.exec(QStringLiteral("UPDATE 考评项目 SET 上评 = 30, 上评权重组成 = '50|30|20' WHERE 项目ID = ?"), {id});
    // The input still carries the K-000001 entry from before. For subjective data the update has
    // to ignore it and store 无, or the item would stay tied to objective data.
    in.dataType = SubjectiveData;
    in.mode = ScoringMode::Grade;
    in.fullMarks.clear();
    UpdateItem(d, id, in, QStringLiteral("1012"));
    row = d.queryOne(QStringLiteral("SELECT * FROM 考评项目 WHERE 项目ID = ?"), {id});
    EXPECT_EQ(row->str(QStringLiteral("标准描述")), QStringLiteral("好"));
    EXPECT_EQ(row->str(QStringLiteral("数据名称代号")), QStringLiteral("无"));
    // Cleared full marks are stored as NULL, not as an empty string.
    EXPECT_TRUE(row->isNull(QStringLiteral("满分值")));
    // The scoring mode is spread over flag columns, so switching from direct to grade has to set
    // one flag and clear the other. An item with both set would have two modes.
    EXPECT_EQ(row->toInt(QStringLiteral("等级分值")), 1);
    EXPECT_EQ(row->toInt(QStringLiteral("直接打分")), 0);
    EXPECT_EQ(row->toInt(QStringLiteral("上评")), 30);
    EXPECT_EQ(row->str(QStringLiteral("上评权重组成")), QStringLiteral("50|30|20"));
    EXPECT_EQ(row->str(QStringLiteral("czydh")), QStringLiteral("1012"));

    // An item deleted elsewhere is not written again.
    DeleteItem(d, id);
    // An UPDATE that matches no row succeeds quietly in SQL, so UpdateItem has to notice it and
    // throw. The count of 0 shows that it does not bring the item back by inserting it.
    EXPECT_THROW(UpdateItem(d, id, in, QStringLiteral("1012")), Refused);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评项目")), 0);
}

// A number is unique per scheme, not overall. The test goes through insert and update on two
// connections, then past the module straight to the table.
TEST_F(EvaluationTest, AnItemNumberIsUsedOnceWithinItsSchemeFromEitherWorkstation)
{
    const qint64 a = addScheme(QStringLiteral("TX-01"), QStringLiteral("甲"), DeptSchemeType);
    const qint64 b = addScheme(QStringLiteral("TX-02"), QStringLiteral("乙"), DeptSchemeType);
    const qint64 first = InsertItem(d, a, input(QStringLiteral("01")), QStringLiteral("1003"));
    // A separate connection to the same test database stands for another workstation, so the check
    // has to see what the first connection wrote.
    db::Db second = tdb.openSecond();
    try {
        // Uses try and catch instead of EXPECT_THROW because the message shown to the user is
        // checked too. FAIL is reached if nothing was thrown.
        InsertItem(second, a, input(QStringLiteral("01")), QStringLiteral("1012"));
        FAIL() << "a second 01 in one scheme";
    } catch (const Refused &r) {
        EXPECT_EQ(r.message(), QStringLiteral("项目编号已经存在！"));
    }
    // Scheme b may use 01 although scheme a has it already.
    EXPECT_NO_THROW(InsertItem(second, b, input(QStringLiteral("01")), QStringLiteral("1012")));
    const qint64 other = InsertItem(d, a, input(QStringLiteral("02")), QStringLiteral("1003"));
    // The leading blank must not get round the check: the number is compared in its trimmed form,
    // so " 01" clashes with 01.
    EXPECT_THROW(UpdateItem(second, other, input(QStringLiteral(" 01")), QStringLiteral("1012")), Refused);
    // Saving an item under the number it already has is no clash. The check has to leave the item
    // itself out, or an item could not be edited without renumbering it.
    EXPECT_NO_THROW(UpdateItem(d, first, input(QStringLiteral("01")), QStringLiteral("1003")));
    // The unique index is the net under the check.
    EXPECT_THROW(d.exec(QStringLiteral("INSERT INTO 考评项目 (标识ID, 项目编号) VALUES (?, '02')"), {a}), db::Error);
    // Just the accepted 01 and 02 are left, so none of the refused writes got through.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评项目 WHERE 标识ID = ?"), {a}), 2);
}

TEST_F(EvaluationTest, TheObjectiveDataListFollowsTheSchemeTypeAfterItsNoneEntry)
{
    // Empties the table first, so the expected lists and the size of 4 below depend on nothing but
    // the three rows added here.
    d.exec(QStringLiteral("DELETE FROM KG客观数据设置"));
    // Added out of number order so that the sorting shows. K-000003 gets an end date in 2020 and
    // is still expected in the supplier list: the end date does not filter entries out.
    for (const auto &[no, name, kind] : QList<std::tuple<QString, QString, QString>>{
             {QStringLiteral("K-000003"), QStringLiteral("到货及时率"), QStringLiteral("供方")},
             {QStringLiteral("K-000001"), QStringLiteral("质量合格率"), QStringLiteral("供方")},
             {QStringLiteral("K-000002"), QStringLiteral("投诉数"), QStringLiteral("部门")}})
        d.exec(QStringLiteral("INSERT INTO KG客观数据设置 (K编号, K名称, 对象类别, 终止日期) VALUES (?, ?, ?, ?)"),
               {no, name, kind, no == QStringLiteral("K-000003") ? QVariant(QDate(2020, 1, 1).startOfDay()) : QVariant()});
    EXPECT_EQ(ObjectiveDataEntries(d, SupplierSchemeType),
              (QStringList{NoObjectiveEntry, QStringLiteral("K-000001 质量合格率"), QStringLiteral("K-000003 到货及时率")}));
    EXPECT_EQ(ObjectiveDataEntries(d, DeptSchemeType), (QStringList{NoObjectiveEntry, QStringLiteral("K-000002 投诉数")}));
    // None of the three rows is of the contract kind, and the list still holds its none entry, so
    // it is not left empty.
    EXPECT_EQ(ObjectiveDataEntries(d, ContractSchemeType), QStringList{NoObjectiveEntry});
    // A type the module does not know applies no filter: the none entry plus all three rows makes
    // 4.
    EXPECT_EQ(ObjectiveDataEntries(d, QStringLiteral("别的")).size(), 4);
}

TEST_F(EvaluationTest, DescriptionLinesCountBreaksAndWrapsByTheColumnWidth)
{
    // Stands in for real font measuring. A fixed width per character makes the expected wraps
    // exact and independent of the fonts installed.
    const auto width = [](const QString &t) { return int(t.size()) * 100; }; // 100 twips a character
    struct Case {
        QString text;
        int column;
        int lines;
    };
    // The text is split at line breaks, \r\n and a bare \n alike. Each part then takes its width
    // plus a margin of 90, divided by the column width and rounded up. In the last case 甲 needs
    // one line and the 30 characters need 3000 + 90 = 3090, which is four lines of 1000.
    const QList<Case> cases = {
        {QStringLiteral("短"), 1000, 1},
        {QStringLiteral("一\r\n二\r\n三"), 1000, 3},
        {QString(9, QLatin1Char('x')), 990, 1},   // 900 + 90 fits exactly
        {QString(10, QLatin1Char('x')), 990, 2},  // 1090 spills into a second line
        {QString(19, QLatin1Char('x')), 990, 3},  // 1990 = 2 × 990 + 10
        {QStringLiteral("甲\n") + QString(30, QLatin1Char('x')), 1000, 1 + 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DescriptionLineCount(c.text, c.column, width), c.lines) << c.text.toStdString();
}

TEST_F(EvaluationTest, SchemeTypeCodesAndNumbersInTheirShortestForm)
{
    EXPECT_EQ(SchemeTypeCode(DeptSchemeType), 1);
    EXPECT_EQ(SchemeTypeCode(PostSchemeType), 2);
    EXPECT_EQ(SchemeTypeCode(SupplierSchemeType), 3);
    EXPECT_EQ(SchemeTypeCode(ContractSchemeType), 4);
    // A missing type gives 0, which is none of the four real codes.
    EXPECT_EQ(SchemeTypeCode(QString()), 0);
    // Decimal columns may arrive as text with a fixed number of places; the trailing zeros and the
    // point are dropped.
    EXPECT_EQ(NumberText(QVariant(QStringLiteral("10.00000000"))), QStringLiteral("10"));
    EXPECT_EQ(NumberText(QVariant(0.5)), QStringLiteral("0.5"));
    // NULL turns into empty text, not 0, so a missing number can be told apart from a zero.
    EXPECT_EQ(NumberText(QVariant()), QString());
    EXPECT_EQ(CodeOf(QStringLiteral("01 正式")), QStringLiteral("01"));
    // An entry is split at its first blank and later blanks belong to the name. This works because
    // scheme numbers with a blank inside are refused, and the same split serves the supplier
    // entries.
    EXPECT_EQ(NameOf(QStringLiteral("S01 名 有空格")), QStringLiteral("名 有空格"));
    // Without a blank the whole text is taken as the code.
    EXPECT_EQ(CodeOf(QStringLiteral("无空格")), QStringLiteral("无空格"));
}

// ---- Headers and evaluees ------------------------------------------------------

TEST_F(EvaluationTest, HeaderChecksRefuseBlankNumbersAndNamesAndANumberWithABlank)
{
    struct Case {
        QString number, name, message;
        // Position of the input to focus: 0 for the number, 1 for the name.
        int field;
    };
    // Blank means nothing left after trimming, so spaces and a tab count as missing. The third
    // case has a blank inside the number, which would break splitting "number name" at the first
    // blank.
    const QList<Case> cases = {
        {QStringLiteral("   "), QStringLiteral("甲"), QStringLiteral("请输入体系编号！"), 0},
        {QStringLiteral("TX-01"), QStringLiteral(" \t"), QStringLiteral("请输入体系名称！"), 1},
        {QStringLiteral("TX 01"), QStringLiteral("甲"), QStringLiteral("体系编号不能含有空格！"), 0},
    };
    for (const Case &c : cases) {
        SchemeHeaderInput in{c.number, c.name, DeptSchemeType, {}, {}, QDate(2024, 1, 1)};
        const auto fault = CheckSchemeHeader(in);
        ASSERT_TRUE(fault) << c.message.toStdString();
        EXPECT_EQ(fault->message, c.message);
        EXPECT_EQ(fault->field, c.field);
    }
    // Outer blanks are no fault, since they are trimmed on storing; just inner ones are refused.
    // The invalid date passes as well, so this check does not vouch for the start date.
    EXPECT_FALSE(CheckSchemeHeader({QStringLiteral(" TX-01 "), QStringLiteral("甲"), DeptSchemeType, {}, {}, QDate()}));
}

// Scheme numbers are unique across posts. An update changes the header texts and the operator, but
// leaves the type, the owning post and the evaluated categories as they were.
TEST_F(EvaluationTest, ASchemeNumberBelongsToOneSchemeAndAnUpdateKeepsOwnerTypeAndCategories)
{
    // Long enough to show up a length limit on the way to the column, which would cut the remark
    // or refuse it.
    const QString remark = QString(5000, QChar(0x5907));
    // The outer blanks of number and name must be trimmed and the apostrophe kept. The null fourth
    // value, the evaluation cycle, has to be stored as NULL.
    SchemeHeaderInput in{QStringLiteral(" TX-01 "), QStringLiteral(" 季度'考核 "), PostSchemeType, QString(), remark,
                         QDate(2024, 3, 5)};
    const qint64 id = InsertScheme(d, in, QStringLiteral("1001"), QStringLiteral("P003"), QStringLiteral("1003"));
    auto row = d.queryOne(QStringLiteral("SELECT * FROM 考评体系标识 WHERE 标识ID = ?"), {id});
    EXPECT_EQ(row->str(QStringLiteral("体系编号")), QStringLiteral("TX-01"));
    EXPECT_EQ(row->str(QStringLiteral("体系名称")), QStringLiteral("季度'考核"));
    EXPECT_TRUE(row->isNull(QStringLiteral("考评周期要求")));
    EXPECT_EQ(row->str(QStringLiteral("备注")), remark);
    EXPECT_EQ(row->dateTime(QStringLiteral("启用日期")), QDate(2024, 3, 5).startOfDay());
    EXPECT_TRUE(row->isNull(QStringLiteral("被考核岗位类别代号")));

    db::Db second = tdb.openSecond();
    try {
        // The second attempt comes from another connection and for another post, P005, and is
        // still refused: the number is checked over the whole table, not per post.
        InsertScheme(second, in, QStringLiteral("1002"), QStringLiteral("P005"), QStringLiteral("1005"));
        FAIL() << "a second TX-01";
    } catch (const Refused &r) {
        EXPECT_EQ(r.message(), QStringLiteral("体系编号已经存在！"));
    }
    const qint64 other = InsertScheme(second, {QStringLiteral("TX-02"), QStringLiteral("乙"), DeptSchemeType, {}, {}, QDate(2024, 1, 1)},
                                      QStringLiteral("1002"), QStringLiteral("P005"), QStringLiteral("1005"));
    // Renaming an existing scheme to a taken number has to be refused just like adding one.
    EXPECT_THROW(UpdateScheme(d, other, in, QStringLiteral("1003")), Refused);

    // The categories are written by the post frame's save and not by the header, so they are set
    // here directly to see whether a header update wipes them.
    d.exec(QStringLiteral("UPDATE 考评体系标识 SET 被考核岗位类别代号 = '01,02' WHERE 标识ID = ?"), {id});
    // Passes the department type on purpose although the scheme is a post scheme; the stored type
    // must not follow it. Evaluees hang on a scheme by its type, so a change here would leave rows
    // of the wrong kind. The empty remark has to clear the old one to NULL.
    UpdateScheme(d, id, {QStringLiteral("TX-01A"), QStringLiteral("改名"), DeptSchemeType, QStringLiteral("每季"), QString(), QDate(2024, 4, 1)},
                 QStringLiteral("1012"));
    row = d.queryOne(QStringLiteral("SELECT * FROM 考评体系标识 WHERE 标识ID = ?"), {id});
    EXPECT_EQ(row->str(QStringLiteral("体系编号")), QStringLiteral("TX-01A"));
    EXPECT_EQ(row->str(QStringLiteral("类型")), PostSchemeType);
    EXPECT_EQ(row->str(QStringLiteral("考评岗位代号")), QStringLiteral("P003"));
    EXPECT_EQ(row->str(QStringLiteral("被考核岗位类别代号")), QStringLiteral("01,02"));
    EXPECT_TRUE(row->isNull(QStringLiteral("备注")));
    EXPECT_EQ(row->str(QStringLiteral("czydh")), QStringLiteral("1012"));
    EXPECT_EQ(SplitCategoryCodes(row->value(QStringLiteral("被考核岗位类别代号"))), (QStringList{QStringLiteral("01"), QStringLiteral("02")}));
    // The number freed by the rename can be taken again; a scheme gone elsewhere is not written.
    EXPECT_NO_THROW(InsertScheme(d, in, QStringLiteral("1001"), QStringLiteral("P003"), QStringLiteral("1003")));
    EXPECT_THROW(UpdateScheme(d, id + 1000, in, QStringLiteral("1003")), Refused);
}

// The stored evaluee rows are joined to the posts or suppliers they point to, so a row is listed
// while it has no end date and its object still exists.
TEST_F(EvaluationTest, EvalueeListsShowOnlyLiveRowsWhoseObjectsStillExist)
{
    const qint64 post = addScheme(QStringLiteral("GW"), QStringLiteral("岗"), PostSchemeType);
    const qint64 sup = addScheme(QStringLiteral("GF"), QStringLiteral("供"), SupplierSchemeType);
    // Inserts an evaluee row directly, which also allows states such as an ended row or an object
    // that does not exist.
    const auto add = [&](qint64 s, const QString &code, const QVariant &name, bool ended = false) {
        d.exec(QStringLiteral("INSERT INTO 考评对象设置 (体系ID, 对象编号, 对象名称, 开始日期, 终止日期) VALUES (?, ?, ?, ?, ?)"),
               {s, code, name, QDate(2024, 1, 1).startOfDay(), ended ? QVariant(QDate(2024, 2, 1).startOfDay()) : QVariant()});
    };
    add(post, QStringLiteral("P006"), QStringLiteral("行政专员"));
    add(post, QStringLiteral("P004"), QStringLiteral("秘书"));
    add(post, QStringLiteral("P007"), QStringLiteral("人事专员"), true);
    add(post, QStringLiteral("NOPOST"), QStringLiteral("没有的岗位"));
    // Points the post at a staff number without a matching employee. The post has to stay listed
    // with [无] as its holder; a join that demanded an employee would drop it.
    d.exec(QStringLiteral("UPDATE 岗位信息new SET 工号 = 'GONE' WHERE 岗位代号 = 'P004'"));
    const auto posts = ReadPostEvaluees(d, post);
    // Of the four rows P007 drops out as ended and NOPOST for want of a post. P006 was added
    // before P004 and comes after it, so the order is not that of insertion.
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts[0].code, QStringLiteral("P004")); // 1001 before 1002
    EXPECT_EQ(posts[0].holder, QStringLiteral("[无]"));
    EXPECT_EQ(posts[0].deptEntry, QStringLiteral("1001 总经理办公室"));
    EXPECT_EQ(posts[1].holder, QStringLiteral("[李晓梅]"));

    add(sup, QStringLiteral("GF001"), QStringLiteral("迅达电梯服务有限公司"));
    add(sup, QStringLiteral("GF404"), QStringLiteral("不在供方信息"));
    const auto suppliers = ReadSupplierEvaluees(d, sup);
    ASSERT_EQ(suppliers.size(), 1);
    EXPECT_EQ(suppliers[0].category, QStringLiteral("01 设备维保类"));
    EXPECT_EQ(StaffCategoryEntries(d), (QStringList{QStringLiteral("01 管理人员"), QStringLiteral("02 工勤人员")}));
    // QList::value returns an empty string when the list is too short, so a missing entry fails
    // the comparison instead of reading out of bounds.
    EXPECT_EQ(ContractTypeEntries(d).value(1), QStringLiteral("02 工程维修合同"));
}

// The same evaluees can be read in two ways: by record into EvalueeRow, or by column position
// straight into grid rows. Positions break silently when a column is added or moved in a
// statement, so the test compares the two cell by cell.
TEST_F(EvaluationTest, EvalueeGridRowsReadByPositionShowWhatTheEvalueeRowsHold)
{
    const qint64 dept = addScheme(QStringLiteral("BM"), QStringLiteral("部"), DeptSchemeType);
    const qint64 post = addScheme(QStringLiteral("GW"), QStringLiteral("岗"), PostSchemeType);
    const qint64 sup = addScheme(QStringLiteral("GF"), QStringLiteral("供"), SupplierSchemeType);
    const auto add = [&](qint64 s, const QString &code, const QVariant &name) {
        d.exec(QStringLiteral("INSERT INTO 考评对象设置 (体系ID, 对象编号, 对象名称, 开始日期) VALUES (?, ?, ?, ?)"),
               {s, code, name, QDate(2024, 1, 1).startOfDay()});
    };
    add(dept, QStringLiteral("1002"), QStringLiteral("行政人事部"));
    // A typed null, so that the name is stored as NULL and not as empty text.
    add(dept, QStringLiteral("1003"), QVariant(QMetaType(QMetaType::QString)));
    add(post, QStringLiteral("P006"), QStringLiteral("行政专员"));
    add(post, QStringLiteral("P004"), QStringLiteral("秘书"));
    d.exec(QStringLiteral("UPDATE 岗位信息new SET 工号 = 'GONE' WHERE 岗位代号 = 'P004'"));
    add(sup, QStringLiteral("GF001"), QStringLiteral("迅达电梯服务有限公司"));
    add(sup, QStringLiteral("GF002"), QString());

    // Each list's grid texts, column by column, as the rows read by record give them.
    const auto expected = [](EvalueeList list, int seq, const EvalueeRow &e) -> QStringList {
        const QString seqText = QString::number(seq), id = QString::number(e.id);
        switch (list) {
        case EvalueeList::Plain: return {seqText, e.code, e.name, id};
        case EvalueeList::Supplier: return {seqText, e.category, e.code + QLatin1Char(' ') + e.name, id};
        case EvalueeList::Post: return {seqText, e.deptName, e.code, e.name + e.holder, e.deptEntry, id};
        }
        return {};
    };
    struct Case {
        EvalueeList list;
        qint64 scheme;
        // Has to match the number of texts that expected returns for the list, since both are
        // indexed by the same column.
        int cols;
        QList<EvalueeRow> rows;
    };
    const Case cases[] = {
        {EvalueeList::Plain, dept, 4, ReadEvaluees(d, dept)},
        {EvalueeList::Supplier, sup, 4, ReadSupplierEvaluees(d, sup)},
        {EvalueeList::Post, post, 6, ReadPostEvaluees(d, post)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.list));
        ASSERT_EQ(c.rows.size(), 2);
        platform::FlexGridRows rows(c.cols);
        EXPECT_EQ(ReadEvalueeRows(d, c.scheme, c.list, rows), 2);
        ASSERT_EQ(rows.rows(), 2);
        for (int r = 0; r < 2; ++r) {
            // The sequence counts from 1 while the rows count from 0.
            const QStringList want = expected(c.list, r + 1, c.rows[r]);
            for (int col = 0; col < c.cols; ++col)
                EXPECT_EQ(rows.text(r, col), want[col]) << "row " << r << " column " << col;
        }
    }
    // The holder-less post and the supplier without a name.
    EXPECT_EQ(cases[2].rows[0].holder, QStringLiteral("[无]"));
    EXPECT_EQ(cases[1].rows[1].name, QString());
    // A load runs the lookups, the header and the frame's own list.
    const QList<db::Statement> load = SchemeLoadStatements(sup, 2);
    ASSERT_EQ(load.size(), 4);
    EXPECT_EQ(load[3].sql, SupplierEvalueesStatement(sup).sql);
    EXPECT_EQ(SchemeLoadStatements(sup, -1).size(), 3);
}

// Covers missing texts in the joined tables. A missing name must leave its part of a cell empty
// without blanking the rest, and a supplier whose category cannot be found is not listed at all.
TEST_F(EvaluationTest, EvalueeGridRowsKeepEmptyNamesAndSkipSuppliersWithoutACategory)
{
    const qint64 dept = addScheme(QStringLiteral("BM"), QStringLiteral("部"), DeptSchemeType);
    const qint64 post = addScheme(QStringLiteral("GW"), QStringLiteral("岗"), PostSchemeType);
    const qint64 sup = addScheme(QStringLiteral("GF"), QStringLiteral("供"), SupplierSchemeType);
    const QVariant null{QMetaType(QMetaType::QString)};
    // Takes the code as a QVariant so that it can be NULL, too.
    const auto add = [&](qint64 s, const QVariant &code, const QVariant &name) {
        d.exec(QStringLiteral("INSERT INTO 考评对象设置 (体系ID, 对象编号, 对象名称, 开始日期) VALUES (?, ?, ?, ?)"),
               {s, code, name, QDate(2024, 1, 1).startOfDay()});
    };
    // Sets the name of the employee who holds the post, found through the staff number stored with
    // the post.
    const auto nameHolder = [&](const QString &postCode, const QVariant &name) {
        d.exec(QStringLiteral("UPDATE 员工档案 SET 姓名 = ? WHERE 工号 = (SELECT 工号 FROM 岗位信息new WHERE 岗位代号 = ?)"),
               {name, postCode});
    };
    add(dept, null, QStringLiteral("无编号"));
    // Empty code and NULL name, the reverse of the row before: the grid shows empty text for NULL
    // and for an empty string.
    add(dept, QStringLiteral(""), null);
    // Posts of a department without a name: one without its own name, one
    // whose holder has no name, one whose holder's name is empty.
    d.exec(QStringLiteral("UPDATE 职能部门new SET 职能部门名称 = NULL WHERE 职能部门编号 = '1002'"));
    add(post, QStringLiteral("P006"), null);
    add(post, QStringLiteral("P007"), QStringLiteral("人事专员"));
    add(post, QStringLiteral("P005"), QStringLiteral("经理"));
    // A holder without a name reads as [无], just like a missing holder, whereas an empty name
    // gives []. The two cases must not be merged.
    nameHolder(QStringLiteral("P007"), null);
    nameHolder(QStringLiteral("P005"), QStringLiteral(""));
    // A category without a name; a supplier without a category and one whose
    // category is gone are not listed.
    d.exec(QStringLiteral("UPDATE 供方类别 SET 类别名称 = NULL WHERE 供方类别编号 = '01'"));
    // GF002 moves to a category that has a name, so the supplier list shows one category with a
    // name and one without.
    d.exec(QStringLiteral("UPDATE 供方信息 SET 类别 = '02' WHERE 供应商编号 = 'GF002'"));
    d.exec(QStringLiteral("UPDATE 供方信息 SET 类别 = NULL WHERE 供应商编号 = 'GF003'"));
    d.exec(QStringLiteral("UPDATE 供方信息 SET 类别 = '99' WHERE 供应商编号 = 'GF004'"));
    add(sup, QStringLiteral("GF001"), QStringLiteral("迅达电梯服务有限公司"));
    add(sup, QStringLiteral("GF003"), QStringLiteral("洁美保洁服务公司"));
    add(sup, QStringLiteral("GF002"), null);
    add(sup, QStringLiteral("GF004"), QStringLiteral("旧城防水材料厂"));

    struct Case {
        EvalueeList list;
        qint64 scheme;
        QList<EvalueeRow> read; // as the module reads them by record
        // Written out by hand, so the grid texts are checked against fixed values and not just
        // against the other way of reading.
        QList<QStringList> want; // the grid's texts without 序 and ID
    };
    // Posts P006, P007 and P005 share one department and are expected in the order they were
    // added, not by code. For suppliers the four rows added shrink to two.
    const Case cases[] = {
        {EvalueeList::Plain, dept, ReadEvaluees(d, dept), {{"", "无编号"}, {"", ""}}},
        {EvalueeList::Supplier, sup, ReadSupplierEvaluees(d, sup),
         {{"01 ", "GF001 迅达电梯服务有限公司"}, {"02 绿化保洁类", "GF002 "}}},
        {EvalueeList::Post, post, ReadPostEvaluees(d, post),
         {{"", "P006", "[李晓梅]", "1002 "}, {"", "P007", "人事专员[无]", "1002 "}, {"", "P005", "经理[]", "1002 "}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.list));
        // Adds the sequence and id columns, which want leaves out: 2 + 2 = 4 for the plain and
        // supplier lists, 4 + 2 = 6 for posts.
        const int cols = int(c.want[0].size()) + 2;
        platform::FlexGridRows rows(cols);
        // Both sizes are asserted before the loop, which indexes read and want by the grid's row
        // number.
        ASSERT_EQ(ReadEvalueeRows(d, c.scheme, c.list, rows), int(c.want.size()));
        ASSERT_EQ(c.read.size(), c.want.size());
        for (int r = 0; r < rows.rows(); ++r) {
            const EvalueeRow &e = c.read[r];
            EXPECT_EQ(rows.text(r, 0), QString::number(r + 1));
            EXPECT_EQ(rows.text(r, cols - 1), QString::number(e.id));
            // Skips the first and last column, checked above, so want is one position behind the
            // grid.
            for (int col = 1; col < cols - 1; ++col)
                EXPECT_EQ(rows.text(r, col), c.want[r][col - 1]) << "row " << r << " column " << col;
            // The same texts as the rows read by record.
            switch (c.list) {
            case EvalueeList::Plain:
                EXPECT_EQ(rows.text(r, 1), e.code);
                EXPECT_EQ(rows.text(r, 2), e.name);
                break;
            case EvalueeList::Supplier:
                EXPECT_EQ(rows.text(r, 1), e.category);
                EXPECT_EQ(rows.text(r, 2), e.code + QLatin1Char(' ') + e.name);
                break;
            case EvalueeList::Post:
                EXPECT_EQ(rows.text(r, 1), e.deptName);
                EXPECT_EQ(rows.text(r, 3), e.name + e.holder);
                EXPECT_EQ(rows.text(r, 4), e.deptEntry);
                break;
            }
        }
    }
}

// ---- Post evaluees ----------------------------------------------------------------

TEST_F(EvaluationTest, ADepartmentsPostsAreTheOnesHeldInATickedStaffCategory)
{
    const QString dept = QStringLiteral("1002");
    EXPECT_EQ(DepartmentPostEntries(d, dept, {QStringLiteral("01")}),
              (QStringList{QStringLiteral("P005 行政人事部经理[刘芳]"), QStringLiteral("P006 行政专员[李晓梅]"),
                           QStringLiteral("P007 人事专员[赵鹏]")}));
    // The optional post category narrows the three posts to two.
    EXPECT_EQ(DepartmentPostEntries(d, dept, {QStringLiteral("01")}, QStringLiteral("04")).size(), 2);
    // Nobody in department 1002 holds a post in category 02. The query for department 1004 below
    // does find one, so an empty list here is not due to the category itself.
    EXPECT_TRUE(DepartmentPostEntries(d, dept, {QStringLiteral("02")}).isEmpty());
    // No category ticked means no posts, not a missing filter that would let them all in.
    EXPECT_TRUE(DepartmentPostEntries(d, dept, {}).isEmpty());
    EXPECT_TRUE(DepartmentPostEntries(d, QString(), {QStringLiteral("01")}).isEmpty());
    EXPECT_EQ(DepartmentPostEntries(d, QStringLiteral("1004"), {QStringLiteral("02")}),
              QStringList{QStringLiteral("P014 维修工[罗斌]")});
}

// The save takes the rows and the ticked categories in one call. Rows with id 0 are inserted,
// others are rewritten in place, and a failure undoes the whole save.
TEST_F(EvaluationTest, SavingThePostFrameWritesItsRowsAndCategoriesTogether)
{
    const qint64 s = addScheme(QStringLiteral("GW"), QStringLiteral("岗"), PostSchemeType);
    const qint64 other = addScheme(QStringLiteral("GW2"), QStringLiteral("同号之外"), PostSchemeType);
    // Gives a second scheme its own categories, so that an update reaching beyond the saved scheme
    // would show.
    d.exec(QStringLiteral("UPDATE 考评体系标识 SET 被考核岗位类别代号 = '02' WHERE 标识ID = ?"), {other});
    SavePostEvaluees(d, s,
                     {{0, QStringLiteral("P006"), QStringLiteral("行政专员")},
                      {0, QStringLiteral("P007"), QStringLiteral("人事[专员")},
                      {0, QStringLiteral("P005"), QStringLiteral("经理")},
                      {0, QStringLiteral("P005"), QStringLiteral("经理重复")}},
                     {QStringLiteral("01"), QStringLiteral("02")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评对象设置 WHERE 体系ID = ?"), {s}), 2);
    // Post entries carry the holder in brackets, as in P007 人事专员[赵鹏]. A bracket inside the name
    // itself must not cut the stored name short.
    EXPECT_EQ(text(QStringLiteral("SELECT 对象名称 FROM 考评对象设置 WHERE 对象编号 = 'P007'")), QStringLiteral("人事[专员"));
    EXPECT_EQ(text(QStringLiteral("SELECT 被考核岗位类别代号 FROM 考评体系标识 WHERE 标识ID = ?"), {s}), QStringLiteral("01,02"));
    const qint64 id = d.scalar(QStringLiteral("SELECT ID FROM 考评对象设置 WHERE 对象编号 = 'P006'")).toLongLong();
    // A known id turns the row of P006 into P004 and keeps its key. The empty category list clears
    // the column to NULL, not to empty text.
    SavePostEvaluees(d, s, {{id, QStringLiteral("P004"), QStringLiteral("秘书")}}, {});
    EXPECT_EQ(text(QStringLiteral("SELECT 对象编号 FROM 考评对象设置 WHERE ID = ?"), {id}), QStringLiteral("P004"));
    EXPECT_TRUE(d.queryOne(QStringLiteral("SELECT 被考核岗位类别代号 FROM 考评体系标识 WHERE 标识ID = ?"), {s})
                    ->isNull(QStringLiteral("被考核岗位类别代号")));
    EXPECT_EQ(text(QStringLiteral("SELECT 被考核岗位类别代号 FROM 考评体系标识 WHERE 标识ID = ?"), {other}), QStringLiteral("02"));
    // A failing row leaves nothing of the save (here a test index refuses a second P007).
    d.exec(QStringLiteral("CREATE UNIQUE INDEX UX_test_对象 ON 考评对象设置 (体系ID, 对象编号)"));
    // The order of the rows matters: P009 is new and meets no conflict, then the second row
    // collides with the P007 already stored. If the rows were written without a common
    // transaction, P009 would remain.
    EXPECT_THROW(SavePostEvaluees(d, s, {{0, QStringLiteral("P009"), QStringLiteral("财务主管")},
                                         {id, QStringLiteral("P007"), QStringLiteral("人事专员")}},
                                  {QStringLiteral("01")}),
                 db::Error);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评对象设置 WHERE 对象编号 = 'P009'")), 0);
}

// A resync treats the rows in different ways: vacant posts get an end date and stay on record,
// posts of a category no longer chosen are deleted, and posts of the given departments that are
// not yet listed are added.
TEST_F(EvaluationTest, ResynchronisingEndsVacantPostsDropsUnchosenCategoriesAndAddsTheDepartmentsNewPosts)
{
    const qint64 s = addScheme(QStringLiteral("GW"), QStringLiteral("岗"), PostSchemeType);
    SavePostEvaluees(d, s,
                     {{0, QStringLiteral("P006"), QStringLiteral("行政专员")},
                      {0, QStringLiteral("P014"), QStringLiteral("维修工")},
                      {0, QStringLiteral("P004"), QStringLiteral("秘书")}},
                     {QStringLiteral("01"), QStringLiteral("02")});
    // The post falls vacant after it was saved as an evaluee, which is the situation a resync is
    // there for.
    d.exec(QStringLiteral("UPDATE 岗位信息new SET 工号 = 'GONE' WHERE 岗位代号 = 'P004'"));
    const qint64 vacant = d.scalar(QStringLiteral("SELECT ID FROM 考评对象设置 WHERE 对象编号 = 'P004'")).toLongLong();
    // Without a category every evaluee would count as unchosen, so the call is refused outright.
    EXPECT_THROW(ResyncPostEvaluees(d, s, {}, {QStringLiteral("1002")}, {vacant}), Refused);

    const int added = ResyncPostEvaluees(d, s, {QStringLiteral("01")}, {QStringLiteral("1002")}, {vacant});
    EXPECT_EQ(added, 2); // P005 and P007 join P006
    EXPECT_FALSE(d.queryOne(QStringLiteral("SELECT 终止日期 FROM 考评对象设置 WHERE ID = ?"), {vacant})->isNull(QStringLiteral("终止日期")));
    // P014 is held in staff category 02, which is no longer chosen. Its row is gone altogether,
    // not ended like the vacant one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评对象设置 WHERE 对象编号 = 'P014'")), 0);
    QStringList live;
    for (const EvalueeRow &e : ReadPostEvaluees(d, s))
        live << e.code;
    // P006 keeps its row and place, the new posts follow it, and the ended P004 no longer appears.
    EXPECT_EQ(live, (QStringList{QStringLiteral("P006"), QStringLiteral("P005"), QStringLiteral("P007")}));
    // A post category narrows what is added; nothing is added twice.
    EXPECT_EQ(ResyncPostEvaluees(d, s, {QStringLiteral("01")}, {QStringLiteral("1002")}, {}, QStringLiteral("04")), 0);
}

// ---- Department, supplier and contract evaluees --------------------------------------

TEST_F(EvaluationTest, FramesSaveTheirRowsAsOneAndListSuppliersAndCounterparties)
{
    const qint64 s = addScheme(QStringLiteral("GF"), QStringLiteral("供"), SupplierSchemeType);
    // The blanks in the name test the split of "code name" entries, which has to stop at the first
    // one.
    d.exec(QStringLiteral("INSERT INTO 供方信息 (供应商编号, 供应商名称, 类别) VALUES ('GF009', '华 南 设备', '01')"));
    EXPECT_EQ(SupplierEntries(d, QStringLiteral("01")).last(), QStringLiteral("GF009 华 南 设备"));
    EXPECT_EQ(SupplierEntries(d, QStringLiteral("01")).first(), QStringLiteral("GF001 迅达电梯服务有限公司"));
    // The id 0 marks a row still to be inserted, as in the post frame.
    const EvalueeEdit spaced = SupplierEvaluee(0, QStringLiteral("GF009 华 南 设备"));
    EXPECT_EQ(spaced.code, QStringLiteral("GF009"));
    EXPECT_EQ(spaced.name.toString(), QStringLiteral("华 南 设备"));
    SaveEvaluees(d, s, {spaced, SupplierEvaluee(0, QStringLiteral("GF001 迅达电梯服务有限公司"))});
    EXPECT_EQ(text(QStringLiteral("SELECT 对象名称 FROM 考评对象设置 WHERE 对象编号 = 'GF009'")), QStringLiteral("华 南 设备"));
    // The rows handed over carry an id, a code and a name but no date, so the start date has to
    // come from the save itself.
    EXPECT_FALSE(d.queryOne(QStringLiteral("SELECT 开始日期 FROM 考评对象设置 WHERE 对象编号 = 'GF009'"))->isNull(QStringLiteral("开始日期")));

    // A contract without a counterparty is skipped, not the end of the list.
    d.exec(QStringLiteral("INSERT INTO 合同信息 (合同编号, 合同类型) VALUES ('HT-2025-000', '02')"));
    // The fixed entry 无 comes first, ahead of the names read from the contracts. An empty name
    // must not become an entry that could be picked.
    const QStringList parties = ContractCounterparties(d, QStringLiteral("02"));
    EXPECT_EQ(parties.first(), QStringLiteral("无"));
    EXPECT_TRUE(parties.contains(QStringLiteral("迅达电梯服务有限公司")));
    EXPECT_TRUE(parties.contains(QStringLiteral("绿源园林工程公司")));
    EXPECT_FALSE(parties.contains(QString()));

    // Either every row of a save is written or none.
    const qint64 id = d.scalar(QStringLiteral("SELECT ID FROM 考评对象设置 WHERE 对象编号 = 'GF001'")).toLongLong();
    d.exec(QStringLiteral("CREATE UNIQUE INDEX UX_test_对象 ON 考评对象设置 (体系ID, 对象编号)"));
    // GF002 could be inserted by itself; the second row then renames GF001 to GF009, which this
    // scheme already holds. The index refuses that, and the insert before it has to be undone as
    // well.
    EXPECT_THROW(SaveEvaluees(d, s, {{0, QStringLiteral("GF002"), QStringLiteral("绿源")}, {id, QStringLiteral("GF009"), QStringLiteral("重")}}),
                 db::Error);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评对象设置 WHERE 对象编号 = 'GF002'")), 0);
}

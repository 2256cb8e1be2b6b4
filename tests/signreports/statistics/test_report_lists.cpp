// The sign-report statistics lists on a few legacy reports: every list's head
// and cells, the adjustment list's buildings, the status text, the estate
// filter, the date range and the void listing.
#include "legacy_fixture.h"

#include "signreports/statistics/report_lists.h"

#include <QMap>

using namespace signreports::statistics;

namespace {

// Writes legacy reports and their household lines to the test database, runs a statistics list
// over them and compares the rows as plain text. all() builds the input that a test then narrows
// by estate or to void reports, and run() finds the list by its type name and returns its rows.
// Rows are checked by position: sequence number, report number, drafter and draft date come first,
// followed by cells that depend on the list. A report number is prefix plus serial, so reports
// within one test need different prefixes or serials.
class ReportListTest : public LegacyReportTest {
protected:
    // With no arguments the range is today alone. No estate is chosen and void reports are not
    // asked for, which the tests rely on as the plain listing.
    ReportListInput all(const QDate &from = kToday, const QDate &to = kToday)
    {
        ReportListInput in;
        in.range = {from, to};
        return in;
    }
    QVector<QStringList> run(const QString &type, const ReportListInput &in)
    {
        const ReportListDefinition *list = ReportListFor(type);
        EXPECT_TRUE(list) << type.toStdString();
        // An unknown type fails the expectation above and then yields no rows, so the null pointer
        // is never dereferenced.
        return list ? RunReportList(d, *list, in) : QVector<QStringList>{};
    }
};

TEST_F(ReportListTest, EveryListHasItsHeadAndFillsEachCell)
{
    struct Case {
        const char *type, *code, *detail;
        // Counts the four common columns as well, so five headings of its own make 9 and eight
        // make 12.
        int columns;
        QStringList head;  // the headings after 拟稿日期
        QStringList cells; // the cells after 拟稿日期
    };
    const QString date = kToday.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:00:00");
    const Case cases[] = {
        {"减免", "001", nullptr, 9, {U("地址"), U("业户姓名"), U("结果"), U("状态"), U("事由")},
         {U("湖路9号101室"), U("王"), U(""), U("流转中"), U("事由")}},
        {"收费标准调整", "002", nullptr, 9, {U("地址"), U("业户姓名"), U("结果"), U("状态"), U("事由")},
         {U("湖路9号101室"), U("王"), U(""), U("流转中"), U("事由")}},
        {"业户更名", "003", nullptr, 10, {U("地址"), U("原业户"), U("新业户"), U("结果"), U("状态"), U("事由")},
         {U("湖路9号101室"), U("王"), U("李"), U(""), U("流转中"), U("事由")}},
        {"产权变更", "004", nullptr, 10, {U("地址"), U("原业户"), U("新业户"), U("结果"), U("状态"), U("事由")},
         {U("湖路9号101室"), U("王"), U("李"), U(""), U("流转中"), U("事由")}},
        {"房屋性质变更", "005", nullptr, 12,
         {U("地址"), U("原业户"), U("新业户"), U("原房屋性质"), U("新房屋性质"), U("结果"), U("状态"), U("事由")},
         {U("湖路9号101室"), U("王"), U("李"), U("01 住宅"), U("02 商铺"), U(""), U("流转中"), U("事由")}},
        {"报空", "006", nullptr, 9, {U("地址"), U("迁出业户姓名"), U("结果"), U("状态"), U("事由")},
         {U("湖路9号101室"), U("王"), U(""), U("流转中"), U("事由")}},
        {"其他", "007", "车位调换", 9, {U("详细"), U("结果"), U("状态"), U("事由"), U("地址")},
         {U("车位调换"), U(""), U("流转中"), U("事由"), U("湖路9号101室")}},
        {"新进户", "008", nullptr, 9, {U("地址"), U("新进户"), U("结果"), U("状态"), U("事由")},
         {U("湖路9号101室"), U("王"), U(""), U("流转中"), U("事由")}},
    };
    // All eight reports are stored before any list runs, so each list has to pick its own one out
    // of the eight. They share a serial, and only the prefix keeps their numbers apart.
    for (const Case &c : cases) {
        Legacy r;
        r.code = QString::fromLatin1(c.code);
        r.prefix = U(c.type) + QStringLiteral("2012-");
        r.detail = c.detail ? U(c.detail) : QString();
        r.kind = U(c.type);
        const QString number = legacy(r);
        line(number, room101, U("王"), U("李"), U("01 住宅"), U("02 商铺"));
        // The second line must not show up in the lists that display one household. Only the
        // adjustment list uses it, for the name of its building.
        line(number, room201, U("第二行"), U("第二行"));
    }
    // A report of another kind and a modern report are never listed.
    Legacy modern;
    // An empty type code is what marks a report as not legacy here. The counts of 1 and 8 below
    // would grow if it were listed.
    modern.code = QString();
    modern.prefix = U("减2012-");
    legacy(modern);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const ReportListDefinition *list = ReportListFor(U(c.type));
        ASSERT_TRUE(list);
        const QStringList head = list->head.split(QLatin1Char('|'));
        EXPECT_EQ(head.size(), c.columns);
        // Headings and cells are kept apart in the definition, so equal sizes are needed to keep
        // each value under its own heading.
        EXPECT_EQ(list->cells.size(), c.columns);
        EXPECT_EQ(head.mid(0, 4), (QStringList{U("^序号"), U("<签报文号"), U("<拟稿人"), U("<拟稿日期")}));
        QStringList own;
        // Each heading starts with a grid alignment mark, "^" for centred or "<" for left, which
        // is cut off before the names are compared.
        for (const QString &h : head.mid(4))
            own << h.mid(1);
        EXPECT_EQ(own, c.head);
        const auto rows = RunReportList(d, *list, all());
        ASSERT_EQ(rows.size(), 1);
        const QStringList expected = QStringList{U("1"), U(c.type) + QStringLiteral("2012-0001"), U("谢文"), date} + c.cells;
        // The two lines lie in different buildings, so this list shows both building names, each
        // followed by ";", and leaves the household empty.
        if (QByteArray(c.code) == "002") // two lines: the buildings, no household
            EXPECT_EQ(rows[0], (QStringList{U("1"), U(c.type) + QStringLiteral("2012-0001"), U("谢文"), date, U("湖路9号;湖路3弄2支弄10号;"),
                                            U(""), U(""), U("流转中"), U("事由")}));
        else
            EXPECT_EQ(rows[0], expected);
    }

    // The all-types listing: by type code, with the kind and the first room.
    const auto everything = run(U("全部"), all());
    // Eight and not nine, as the modern report stays out. The order by type code is also the order
    // of the cases array, which is why both are read with the same index.
    ASSERT_EQ(everything.size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(everything[i][0], QString::number(i + 1));
        EXPECT_EQ(everything[i][4], U(cases[i].type));
        EXPECT_EQ(everything[i][6], U("湖路9号101室"));
        EXPECT_TRUE(everything[i][1].startsWith(U(cases[i].type)));
    }
    // The name differs from the real type 其他 in one character, and a near match is not accepted.
    EXPECT_EQ(ReportListFor(U("其它")), nullptr);
    EXPECT_EQ(DefaultListHead().split(QLatin1Char('|')).size(), 10);
}

// A report with one line shows the full room address and the household. With several lines the
// address becomes the list of buildings and the household is left empty.
TEST_F(ReportListTest, AdjustmentListNamesTheBuildingsOfItsLinesInOrder)
{
    // Rooms: 1 = 101 and 2 = 102 (湖路9号), 3 = 201 (湖路3弄2支弄10号), 4 = a
    // building without 路 (NULL address), 9 = a room that does not exist.
    struct Case {
        QList<int> rooms;
        const char *address, *household;
    };
    // A building is named again only when it differs from the one before, so rooms 1, 3, 2 give
    // 湖路9号 twice. In 1, 4, 2 the NULL address adds no text but still counts as a change, so 湖路9号
    // is repeated. In 1, 9, 2 the missing room is passed over, and the name appears once.
    const Case cases[] = {
        {{1}, "湖路9号101室", "户1"},
        {{1, 2, 3}, "湖路9号;湖路3弄2支弄10号;", ""},
        {{1, 3, 2}, "湖路9号;湖路3弄2支弄10号;湖路9号;", ""},
        {{}, "", ""},
        // A NULL address adds nothing; a missing room changes nothing.
        {{1, 4, 2}, "湖路9号;湖路9号;", ""},
        {{1, 9, 2}, "湖路9号;", ""},
        {{4}, "", "户1"},
    };
    const QMap<int, qint64> roomOf{{1, room101}, {2, room102}, {3, room201}, {4, roomNoRoad}, {9, 999999}};
    int n = 0;
    for (const Case &c : cases) {
        Legacy r;
        r.code = QStringLiteral("002");
        r.serial = QString::number(++n).rightJustified(4, QLatin1Char('0'));
        const QString number = legacy(r);
        // Numbering restarts for each report, so a report with a single line always has the
        // household 户1.
        int k = 0;
        for (int room : c.rooms)
            line(number, roomOf.value(room), U("户") + QString::number(++k));
    }
    const auto rows = run(U("收费标准调整"), all());
    ASSERT_EQ(rows.size(), int(std::size(cases)));
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i][4], U(cases[i].address));
        EXPECT_EQ(rows[i][5], U(cases[i].household));
    }
    // Only neighbours are compared: A, A, B loses the repeated A, while A, B, A keeps all three.
    EXPECT_EQ(BuildingList({U("A"), U("A"), U("B")}), U("A;B;"));
    EXPECT_EQ(BuildingList({U("A"), U("B"), U("A")}), U("A;B;A;"));
}

// Each report has shorter, NULL or missing values where the one before had long ones, so text left
// over from an earlier row would show up in a later one. The second half changes the data and runs
// the list again to catch anything kept between runs.
TEST_F(ReportListTest, EachRowShowsOnlyItsOwnReportAndARunAgainShowsTheChangedData)
{
    // Adjustment reports one after another: long texts before short ones and
    // NULLs, several lines before one and none.
    const QString day = kToday.toString(QStringLiteral("yyyy-MM-dd"));
    const QString longText = QString(U("很长的一段文字")).repeated(6); // 42 characters, within what 拟稿人 holds
    Legacy r;
    r.code = QStringLiteral("002");
    r.drafter = longText;
    r.reason = longText + U("事由");
    r.result = longText;
    const QString first = legacy(r);
    line(first, room101, longText);
    line(first, room201, U("户乙"));
    // s starts as a copy of r, and t and u as copies of s. A change to s therefore also reaches
    // the third and fourth expected rows.
    Legacy s = r;
    s.serial = QStringLiteral("0002");
    s.drafter = U("王");
    s.reason = QStringLiteral("");
    s.result = QString();
    s.sent = 0;
    // A draft time of exactly midnight is shown as the date alone, as in the second and fourth
    // expected rows.
    s.drafted = QDateTime(kToday, QTime(0, 0));
    const QString second = legacy(s);
    line(second, room102, U("户丙"));
    Legacy t = s;
    t.serial = QStringLiteral("0003");
    t.drafter = QString();
    t.reason = QString();
    // 发送 is NULL here, not 0, so the report does not count as unsent. With 结束 set its status is
    // 结束.
    t.sent = QVariant(QMetaType::fromType<int>());
    t.ended = 1;
    // The last second of the day is still inside a range that ends today.
    t.drafted = QDateTime(kToday, QTime(23, 59, 59));
    legacy(t); // no line
    Legacy u = s;
    u.serial = QStringLiteral("0004");
    u.sent = 1;
    const QString fourth = legacy(u);
    // Room 0 gives an empty address, but the household of this only line is still shown.
    line(fourth, 0, U("户丁")); // a line without a room

    // Gathers the rows handed to the callback and checks that the returned count equals the number
    // of calls.
    const auto list = [&](const QString &type) {
        QVector<QStringList> rows;
        const int n = ReadReportList(d, *ReportListFor(type), all(), [&](const QStringList &cells) { rows << cells; });
        EXPECT_EQ(n, rows.size());
        return rows;
    };
    // The numbers say 减免 although the adjustment list finds them: a list selects by type code,
    // here 002, and not by the wording of the number.
    const QString prefix = U("减免2012-");
    EXPECT_EQ(list(U("收费标准调整")),
              (QVector<QStringList>{
                  {U("1"), prefix + U("0001"), longText, day + U(" 09:00:00"), U("湖路9号;湖路3弄2支弄10号;"), U(""), longText,
                   U("流转中"), longText + U("事由")},
                  {U("2"), prefix + U("0002"), U("王"), day, U("湖路9号102室"), U("户丙"), U(""), U("未发送"), U("")},
                  {U("3"), prefix + U("0003"), U(""), day + U(" 23:59:59"), U(""), U(""), U(""), U("结束"), U("")},
                  {U("4"), prefix + U("0004"), U("王"), day, U(""), U("户丁"), U(""), U("流转中"), U("")},
              }));
    // The all-types listing: the first line's room only.
    const auto everything = list(U("全部"));
    ASSERT_EQ(everything.size(), 4);
    // This report has lines in two buildings, yet only room 101 appears. The kind is 减免 because it
    // is read from the report's own field and not derived from code 002.
    EXPECT_EQ(everything[0].mid(4), (QStringList{U("减免"), longText + U("事由"), U("湖路9号101室")}));
    EXPECT_EQ(everything[1].mid(4), (QStringList{U("减免"), U(""), U("湖路9号102室")}));
    EXPECT_EQ(everything[2].mid(4), (QStringList{U("减免"), U(""), U("")}));
    EXPECT_EQ(everything[3].mid(4), (QStringList{U("减免"), U(""), U("")}));

    // Changed between two runs: the first report down to one line and short
    // texts, the second up to two lines with long ones.
    d.exec(QStringLiteral("DELETE FROM 签报业主表 WHERE 签报文号 = ? AND 原业户 = ?"), {first, U("户乙")});
    d.exec(QStringLiteral("UPDATE 签报业主表 SET 原业户 = ? WHERE 签报文号 = ?"), {U("甲"), first});
    d.exec(QStringLiteral("UPDATE 签报情况表 SET 拟稿人 = ?, 签报事由 = NULL, 结果 = ? WHERE 流水号 = '0001'"), {U("李"), U("同意")});
    d.exec(QStringLiteral("UPDATE 签报情况表 SET 拟稿人 = ?, 签报事由 = ? WHERE 流水号 = '0002'"), {longText, longText});
    // A second line turns this report the other way: both buildings are named and 户丙 disappears.
    line(second, room201, longText);
    EXPECT_EQ(list(U("收费标准调整")),
              (QVector<QStringList>{
                  {U("1"), prefix + U("0001"), U("李"), day + U(" 09:00:00"), U("湖路9号101室"), U("甲"), U("同意"), U("流转中"), U("")},
                  {U("2"), prefix + U("0002"), longText, day, U("湖路9号;湖路3弄2支弄10号;"), U(""), U(""), U("未发送"), longText},
                  {U("3"), prefix + U("0003"), U(""), day + U(" 23:59:59"), U(""), U(""), U(""), U("结束"), U("")},
                  {U("4"), prefix + U("0004"), U("王"), day, U(""), U("户丁"), U(""), U("流转中"), U("")},
              }));
    // The same rows through the whole-list call.
    EXPECT_EQ(run(U("收费标准调整"), all()), list(U("收费标准调整")));
}

TEST_F(ReportListTest, StatusTextFromEveryFlagCombination)
{
    // N is a NULL of type int, which has to be told apart from 0 in each of the three flags.
    const QVariant N(QMetaType::fromType<int>()), T(1), F(0);
    struct Case {
        QVariant sent, voided, ended;
        const char *text;
    };
    // Void comes first: 作废 set to 1 wins over the other two flags. Otherwise 未发送 needs both 发送 and
    // 作废 to be a real 0. What remains depends on 结束, where 0 gives 流转中 and both 1 and NULL give
    // 结束. So sent 0 with a NULL void flag and 结束 0 reads 流转中.
    const Case cases[] = {
        {F, F, F, "未发送"}, {F, F, T, "未发送"}, {F, F, N, "未发送"}, {F, T, F, "作废"},  {F, T, T, "作废"},
        {F, N, F, "流转中"}, {F, N, T, "结束"},   {F, N, N, "结束"},   {T, F, F, "流转中"}, {T, F, T, "结束"},
        {T, F, N, "结束"},   {T, T, F, "作废"},   {T, T, N, "作废"},   {T, N, F, "流转中"}, {N, F, F, "流转中"},
        {N, F, T, "结束"},   {N, F, N, "结束"},   {N, T, F, "作废"},   {N, N, F, "流转中"}, {N, N, N, "结束"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatusText(c.sent, c.voided, c.ended), U(c.text))
            << c.sent.toString().toStdString() << c.voided.toString().toStdString() << c.ended.toString().toStdString();
}

TEST_F(ReportListTest, EstateFilterComparesTheTextBeforeTheFirstBlank)
{
    struct Case {
        const char *management; // nullptr: NULL
        bool inA1;
    };
    // The code is the part before the first blank, compared exactly and with case. "A1" alone has
    // no blank and so no code, " A1 甲苑" has an empty one, and "A1甲苑 x" has the code A1甲苑.
    const Case cases[] = {
        {"A1 甲苑", true},   {"A1 改名后的甲苑", true}, {"A1  两个空格", true}, {"A10 乙苑", false},
        {"A1", false},       {"", false},              {nullptr, false},       {"a1 甲苑", false},
        {" A1 甲苑", false}, {"A1甲苑 x", false},
    };
    int n = 0;
    for (const Case &c : cases) {
        Legacy r;
        r.serial = QString::number(++n).rightJustified(4, QLatin1Char('0'));
        // A null QString is stored as NULL, while the case with "" stores an empty text. Neither
        // may match.
        r.estate = c.management ? U(c.management) : QString();
        r.code = QStringLiteral("007"); // 其他 uses the same filter
        legacy(r);
    }
    ReportListInput in = all();
    in.estateChosen = true;
    in.estateCode = QStringLiteral("A1");
    for (const QString &type : {U("其他"), U("全部")}) {
        const auto rows = run(type, in);
        QStringList numbers;
        for (const auto &row : rows)
            numbers << row[1];
        QStringList expected;
        // The serial is the case index plus one, so the expected numbers follow from the inA1
        // flags, in the order of the cases.
        for (int i = 0; i < n; ++i)
            if (cases[i].inA1)
                expected << U("减免2012-") + QString::number(i + 1).rightJustified(4, QLatin1Char('0'));
        EXPECT_EQ(numbers, expected) << type.toStdString();
    }
    // "全部" as estate: every report, any 管理处.
    EXPECT_EQ(run(U("其他"), all()).size(), n);
    // Codes that would be patterns or hold a blank match literally or not at all.
    db::Params params;
    // The 3 stands for the first three cases above. As a pattern "A_" would match A1, and "%"
    // would match anything. "A1 甲苑" finds nothing because the part before the first blank cannot
    // contain a blank.
    for (const auto &[code, matches] : {std::pair{"A_", 0}, {"%", 0}, {"A1 甲苑", 0}, {"A1", 3}})
    {
        // EstateCondition() receives params by reference, so they are emptied to keep values of an
        // earlier pass out of this query.
        params.clear();
        const QString where = EstateCondition(QStringLiteral("管理处"), U(code), params);
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报情况表 WHERE ") + where, params).toInt(), matches) << code;
    }
    EXPECT_EQ(EstatePart(U("A1 甲苑")), U("A1"));
    EXPECT_EQ(EstatePart(U("A1")), U(""));
}

TEST_F(ReportListTest, DateRangeCountsTheEndDayWholeAndVoidListingIsApart)
{
    struct Case {
        QDateTime drafted;
        int voided;
        bool inRange;
    };
    const QDate from(2012, 3, 1), to(2012, 3, 15);
    // The serials are the positions in this list. 1 and 3 are current and inside the range, 5 and
    // 6 are void and inside it, 2 and 4 miss it by a second and by a day's start, and 7 has no
    // draft date.
    const Case cases[] = {
        {QDateTime(from, QTime(0, 0)), 0, true},           {QDateTime(from.addDays(-1), QTime(23, 59, 59)), 0, false},
        {QDateTime(to, QTime(17, 30)), 0, true},           {QDateTime(to.addDays(1), QTime(0, 0)), 0, false},
        {QDateTime(QDate(2012, 3, 8), QTime(8, 0)), 1, true}, {QDateTime(to, QTime(23, 59, 59)), 1, true},
        {QDateTime(), 0, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        Legacy r;
        r.serial = QString::number(++n).rightJustified(4, QLatin1Char('0'));
        r.drafted = c.drafted;
        r.voided = c.voided;
        legacy(r);
    }
    ReportListInput in = all(from, to);
    const auto current = run(U("减免"), in);
    // The same range is run again with only this flag changed, so any difference between the two
    // results comes from the void filter.
    in.voidOnly = true;
    const auto voided = run(U("减免"), in);
    QStringList got, gotVoid;
    for (const auto &row : current)
        got << row[1].right(1);
    for (const auto &row : voided) {
        gotVoid << row[1].right(1);
        // Cell 7 is the status in this list, after address, household and result.
        EXPECT_EQ(row[7], U("作废"));
    }
    EXPECT_EQ(got, (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(gotVoid, (QStringList{QStringLiteral("5"), QStringLiteral("6")}));
    for (const auto &row : current)
        EXPECT_NE(row[7], U("作废"));
    // One day: the reports of that day.
    EXPECT_EQ(run(U("减免"), all(to, to)).size(), 1);
}

// A NULL half of the report number counts as empty text: without a prefix the number is "0007",
// and without a serial it is "减免2012-".
TEST_F(ReportListTest, NullFieldsShowEmptyAndTheFirstLineIsTheLowestId)
{
    Legacy r;
    r.prefix = QString();
    r.serial = QStringLiteral("0007");
    r.drafter = QString();
    r.reason = QString();
    r.result = QString();
    r.code = QStringLiteral("003");
    const QString number = legacy(r);
    // Inserted first and so given the lower id, this line supplies the row. Its missing new
    // household shows as empty and is not filled from the second line.
    line(number, room201, U("先"), QString());
    line(number, room101, U("后"), U("后新"));
    Legacy s;
    s.serial = QString();
    s.code = QStringLiteral("003");
    legacy(s);
    const auto rows = run(U("业户更名"), all());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QStringList{U("1"), U("0007"), U(""), rows[0][3], U("湖路3弄2支弄10号201室"), U("先"), U(""), U(""),
                                    U("流转中"), U("")}));
    EXPECT_EQ(rows[1][1], U("减免2012-"));
    // A report without any line is still listed, with an empty address.
    EXPECT_EQ(rows[1][4], U(""));
}

} // namespace

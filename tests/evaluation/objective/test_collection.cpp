// Collection: period placeholders, the provided queries, row merging, shared
// items, formulas with their defaults, numbered saving and what readers take.
#include "objective_fixture.h"

#include "common/dialect.h"
#include "platform/vb.h"

using namespace objtest;

namespace {

// Tests how raw data is collected into one row for each object, valued by a formula and stored as
// a numbered record. SetUp seeds claims and posts, then saves one item and its two raw columns;
// most tests pass those to Collect for March 2024 and compare rows worked out by hand from the
// seed. BuildRawStatement and ComputeRowValue are also called directly, to pin how placeholders
// become bound values and how raw texts enter the formula. The tests lean on the order of the
// seeding, because formulas name columns by the numbers they get when inserted.
class CollectionTest : public ObjectiveTest {
protected:
    ObjectiveItem item;
    // Kept in the order of insertion, so columns[0] is Y-000001 and fills raw[0], and columns[1]
    // is Y-000002 and fills raw[1].
    QList<RawDataRow> columns;

    void SetUp() override
    {
        ObjectiveTest::SetUp();
        // Claims of March 2024: 翠湖 10 + 20, 金桂 5; a void one and one of April.
        addClaim(QStringLiteral("100801"), QDate(2024, 3, 1), 10);
        // On the period's last day: the total of 30 for 翠湖 holds only if the end date itself is
        // included.
        addClaim(QStringLiteral("100801"), QDate(2024, 3, 31), 20);
        addClaim(QStringLiteral("100802"), QDate(2024, 3, 15), 5);
        // Void, and large enough to show: counted by mistake it would make 金桂 505 instead of 5.
        addClaim(QStringLiteral("100802"), QDate(2024, 3, 16), 500, true);
        // The first day after the period; letting it in would turn 翠湖's 30 into 1030.
        addClaim(QStringLiteral("100801"), QDate(2024, 4, 1), 1000);
        // Posts: 翠湖 one held and one vacant, 金桂 one vacant, 丽景 one held.
        addPost(QStringLiteral("P1"), QStringLiteral("100801"), QStringLiteral("1010"));
        // A null of string type binds as SQL NULL, which is what marks the post as vacant; an
        // empty string would be a different value.
        addPost(QStringLiteral("P2"), QStringLiteral("100801"), QVariant(QMetaType::fromType<QString>()));
        addPost(QStringLiteral("P3"), QStringLiteral("100802"), QVariant(QMetaType::fromType<QString>()));
        addPost(QStringLiteral("P4"), QStringLiteral("100803"), QStringLiteral("1004"));

        // The formula names both columns before they exist. It holds because the two inserts below
        // are the first in this test, so they take Y-000001 and Y-000002.
        item = saveItem(QStringLiteral("人均报销"), QStringLiteral("[Y-000001]/[Y-000002]"));
        // Chained << runs left to right, so the amounts column is inserted first and gets the
        // lower number. The defaults differ, 0 and 9, so that a test can tell which column's
        // default it is looking at.
        columns << InsertRawRow(d, item.number, RawFrom(QStringLiteral("部门报销金额"), QStringLiteral("部门编号"), QStringLiteral("部门名称"),
                                                        QStringLiteral("金额"), QStringLiteral("0")),
                                QStringLiteral("1003"))
                << InsertRawRow(d, item.number, RawFrom(QStringLiteral("部门在岗人数（截至时段末）"), QStringLiteral("部门编号"),
                                                        QStringLiteral("部门名称"), QStringLiteral("人数"), QStringLiteral("9")),
                                QStringLiteral("1003"));
    }

    // Compares amounts as numbers, so that a test does not depend on how many decimals the
    // database writes for a sum.
    static double num(const QString &t) { return vb::Val(t); }

    // Typed, not provided: the largest claim of each department in the
    // period, a join over two office tables, the period compared with the
    // claim's date itself.
    static RawDataRow largestClaim()
    {
        RawDataRow largest;
        largest.name = QStringLiteral("最大一笔");
        largest.select = QStringLiteral("Select b.职能部门编号 As 编号, b.职能部门名称 As 名称, Max(a.金额) As 最大\r\n"
                                        "From 报销单表 a Inner Join 职能部门new b On a.部门代号 = b.职能部门编号");
        // The placeholders stand in quotes here; the quotes go together with the placeholder when
        // it becomes a bound value.
        largest.where = QStringLiteral("Where a.作废日期 Is Null And a.报销日期 Between '@参数1' And '@参数2'");
        // The group piece also carries the Order By, which fixes the order of the rows that the
        // tests index.
        largest.group = QStringLiteral("Group By b.职能部门编号, b.职能部门名称 Order By b.职能部门编号");
        // These three names must match the aliases in the select, since Collect looks them up in
        // the result and refuses a field it cannot find.
        largest.codeField = QStringLiteral("编号");
        largest.nameField = QStringLiteral("名称");
        largest.valueField = QStringLiteral("最大");
        largest.defaultValue = QStringLiteral("0");
        // Keeps the time of day, so an end of 23:59:59 reaches the query as typed and takes in the
        // whole last day.
        largest.paramFormat = QStringLiteral("YYYY-MM-DD HH:MM:SS");
        return largest;
    }
};

TEST_F(CollectionTest, PeriodTextsWrittenByEachPattern)
{
    // Month 5, day 1, hour 13 and minute 4 all differ, so a mix-up shows. MM is the month by
    // itself or after the year and the minutes after HH: one pattern gives both 05 and 04. An
    // empty pattern returns the text unchanged, and lower case works like upper case.
    const std::pair<const char *, const char *> cases[] = {
        {"YYYY-MM-DD HH:MM:SS", "2008-05-01 13:04:09"}, {"YYYY-MM-DD", "2008-05-01"}, {"YYYY-MM", "2008-05"},
        {"M", "5"}, {"D", "1"}, {"MM", "05"}, {"DD", "01"}, {"YYYY", "2008"}, {"YYYYMM", "200805"},
        {"YYYYMMDD", "20080501"}, {"HH:MM:SS", "13:04:09"}, {"HH:MM", "13:04"}, {"HH", "13"}, {"HHMM", "1304"},
        {"HHMMSS", "130409"}, {"", "2008-5-1 13:04:09"}, {"yyyy/mm/dd", "2008/05/01"},
    };
    // Pins the size of the list, so that adding a pattern fails here and calls for a case of its
    // own.
    ASSERT_EQ(ParameterFormats.size(), 15);
    for (const auto &[pattern, text] : cases)
        EXPECT_EQ(FormatPeriodText(QStringLiteral("2008-5-1 13:04:09"), QString::fromUtf8(pattern)), QString::fromUtf8(text)) << pattern;
}

TEST_F(CollectionTest, ThePeriodMustBeTwoDatesInOrderBeforeAnythingRuns)
{
    // In turn: a month and day that do not exist, a text that is no date, an empty end, and a
    // start one day after the end.
    const std::pair<const char *, const char *> bad[] = {
        {"2008-13-45", "2008-12-31"}, {"abc", "2008-12-31"}, {"2008-01-01", ""}, {"2008-02-01", "2008-01-31"}};
    for (const auto &[start, end] : bad) {
        EXPECT_THROW(Collect(d, collectable(item), columns, QString::fromUtf8(start), QString::fromUtf8(end)), Refused) << start;
        // Saving checks the period by itself, without relying on an earlier Collect. An empty row
        // list is otherwise accepted, so the refusal can only come from the dates.
        EXPECT_THROW(SaveCollection(d, collectable(item), QString::fromUtf8(start), QString::fromUtf8(end), {}, QStringLiteral("1003")),
                     Refused) << start;
    }
    // The refused saves must not leave even a record without rows behind.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM KG客观数据记录")).toInt(), 0);
    // Equal dates are in order: a period of one day is allowed.
    EXPECT_NO_THROW(ReadPeriod(QStringLiteral("2008-01-31"), QStringLiteral("2008-01-31")));
}

TEST_F(CollectionTest, RowsMergeByObjectAndTakeDefaultsWhereAQueryIsSilent)
{
    // The first query returns 翠湖 and 金桂, the second 翠湖, 金桂 and 丽景; matched by code, they make
    // three rows and not five.
    const QList<CollectedRow> rows = Collect(d, collectable(item), columns, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
    ASSERT_EQ(rows.size(), 3);
    // In the order the columns' queries first return them.
    EXPECT_EQ(rows[0].code, QStringLiteral("100801"));
    EXPECT_EQ(rows[0].name, QStringLiteral("翠湖苑服务中心"));
    EXPECT_EQ(num(rows[0].raw[0]), 30);
    // Of the two posts P1 and P2 only P1 is held, so the count is 1 and the value is 30 / 1.
    EXPECT_EQ(rows[0].raw[1], QStringLiteral("1"));
    EXPECT_EQ(rows[0].value, QStringLiteral("30.00"));
    EXPECT_FALSE(rows[0].defaulted);

    // 金桂: nobody in post, 0 stays 0: the division fails and the row takes
    // the item's default, marked with the reason.
    EXPECT_EQ(rows[1].code, QStringLiteral("100802"));
    EXPECT_EQ(num(rows[1].raw[0]), 5);
    EXPECT_EQ(rows[1].raw[1], QStringLiteral("0"));
    // The default passes through the item's number format too, hence two decimals.
    EXPECT_EQ(rows[1].value, QStringLiteral("0.00"));
    EXPECT_TRUE(rows[1].defaulted);
    EXPECT_EQ(rows[1].reason, FormulaFaultText(FormulaFault::DivisionByZero));

    // 丽景: only the second query returns it; the first column holds its default.
    EXPECT_EQ(rows[2].code, QStringLiteral("100803"));
    EXPECT_EQ(rows[2].raw[0], QStringLiteral("0"));
    EXPECT_EQ(rows[2].value, QStringLiteral("0.00"));
    // A column's default is ordinary input to the formula: 0 / 1 computes, so the row is not
    // marked. The mark is for a row whose formula failed.
    EXPECT_FALSE(rows[2].defaulted);

    // Without a formula every value is empty.
    CollectableItem plain = collectable(item);
    plain.formula.clear();
    for (const CollectedRow &r : Collect(d, plain, columns, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")))
        EXPECT_TRUE(r.value.isEmpty());

    // A column with an empty select keeps the default the other columns' rows gave it.
    QList<RawDataRow> cols = columns;
    cols[1].select.clear();
    const QList<CollectedRow> one = Collect(d, collectable(item), cols, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
    // 丽景 came from the second query alone, so it disappears along with that query.
    ASSERT_EQ(one.size(), 2);
    EXPECT_EQ(one[0].raw[1], QStringLiteral("9"));
    // 30 / 9 = 3.333, written with two decimals.
    EXPECT_EQ(one[0].value, QStringLiteral("3.33"));
}

TEST_F(CollectionTest, ASharedItemGivesEveryActiveDepartmentTheSameValues)
{
    // SetUp has used up the first two column numbers, so the column inserted below is Y-000003.
    const ObjectiveItem shared = saveItem(QStringLiteral("公司报销"), QStringLiteral("[Y-000003]/1000"), true, QStringLiteral("0.000"));
    // The code and name fields are empty because the query returns one total that belongs to no
    // object; the objects come from the list of departments.
    const QList<RawDataRow> cols = {
        InsertRawRow(d, shared.number, RawFrom(QStringLiteral("公司报销总额（共用数据）"), QString(), QString(), QStringLiteral("金额")),
                     QStringLiteral("1003"))};
    const QList<CollectedRow> rows = Collect(d, collectable(shared), cols, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
    QStringList codes;
    for (const CollectedRow &r : rows) {
        codes << r.code;
        // 10 + 20 + 5: the void claim and the April one stay out. Divided by 1000 this gives the
        // 0.035 checked next.
        EXPECT_EQ(num(r.raw[0]), 35);
        EXPECT_EQ(r.value, QStringLiteral("0.035"));
    }
    // 1001 has neither claims nor posts in the seed and is still listed, which shows that the rows
    // follow the departments and not the data.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("1001"), QStringLiteral("100801"), QStringLiteral("100802"), QStringLiteral("100803")}));

    // A sum over no claims is NULL: the column's default stands in.
    const QList<CollectedRow> none = Collect(d, collectable(shared), cols, QStringLiteral("2030-01-01"), QStringLiteral("2030-01-31"));
    // The departments are listed even when the query has nothing to add up.
    ASSERT_EQ(none.size(), 4);
    EXPECT_EQ(none[0].raw[0], QStringLiteral("0"));
    EXPECT_EQ(none[0].value, QStringLiteral("0.000"));
}

TEST_F(CollectionTest, WritingSqlIsRefusedAndMissingFieldsToo)
{
    QList<RawDataRow> cols = columns;
    // The text starts as a select, so looking at its first word would not be enough; the second
    // statement after the semicolon must be noticed.
    cols[0].select = QStringLiteral("select 1 from t; delete from KG客观数据设置");
    EXPECT_THROW(Collect(d, collectable(item), cols, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")), Refused);
    cols[0].select = QStringLiteral("update KG客观数据设置 set K名称 = 'x'");
    EXPECT_THROW(Collect(d, collectable(item), cols, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")), Refused);
    // The update would have renamed the item and the delete would have removed it, so finding it
    // once under its old name shows that neither ran.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM KG客观数据设置 WHERE K名称 = '人均报销'")).toInt(), 1);

    // Blanks, line breaks and letter case do not matter.
    cols = columns;
    // Chinese names have no letter case, so lowering the text leaves them as they are and the
    // result fields are still found.
    cols[0].select = cols[0].select.toLower().replace(QStringLiteral(", "), QStringLiteral(",\r\n   "));
    EXPECT_NO_THROW(Collect(d, collectable(item), cols, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")));

    cols = columns;
    // The query itself stays valid; what fails is finding this field in its result.
    cols[1].valueField = QStringLiteral("没有这个字段");
    try {
        Collect(d, collectable(item), cols, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
        FAIL() << "a missing field must be refused";
    } catch (const Refused &r) {
        // The refusal must name the field, so that whoever set up the column can see which one to
        // correct.
        EXPECT_TRUE(r.message().contains(QStringLiteral("没有这个字段")));
    }
}

TEST_F(CollectionTest, AnAdministratorsOwnQueryRunsWithThePeriodBound)
{
    // The largest claim and the number of claims of each department.
    const ObjectiveItem own = saveItem(QStringLiteral("最大报销"), QString(), false, QStringLiteral("0.00"));
    const RawDataRow largest = largestClaim();
    // Copied to keep the same group, code field, name field, default and period format; only what
    // differs is set below.
    RawDataRow claims = largest;
    claims.name = QStringLiteral("笔数");
    claims.select = QStringLiteral("Select b.职能部门编号 As 编号, b.职能部门名称 As 名称, Count(*) As 笔数 From 报销单表 a, 职能部门new b");
    // Here the placeholders stand without quotes, and the join condition sits in the where piece:
    // both ways of writing must collect alike.
    claims.where = QStringLiteral("Where a.部门代号 = b.职能部门编号 And a.作废日期 Is Null And a.报销日期 >= @参数1 And a.报销日期 <= @参数2");
    claims.valueField = QStringLiteral("笔数");
    const QList<RawDataRow> cols = {InsertRawRow(d, own.number, largest, QStringLiteral("1003")),
                                    InsertRawRow(d, own.number, claims, QStringLiteral("1003"))};
    // Hides the fixture's item for the rest of this test.
    CollectableItem item = collectable(own);
    // Built from the numbers the inserts returned, so it does not depend on how many columns were
    // numbered before.
    item.formula = QLatin1Char('[') + cols[0].number + QStringLiteral("]/[") + cols[1].number + QLatin1Char(']');

    // March 2024, to the last second: 翠湖 10 and 20, 金桂 5 (its void 500
    // and 翠湖's April 1000 fall outside).
    const QList<CollectedRow> rows = Collect(d, item, ListRawRows(d, own.number), QStringLiteral("2024-03-01"),
                                             QStringLiteral("2024-03-31 23:59:59"));
    // 丽景 has no claims, so the join returns no row for it.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].code, QStringLiteral("100801"));
    EXPECT_EQ(rows[0].name, QStringLiteral("翠湖苑服务中心"));
    EXPECT_EQ(num(rows[0].raw[0]), 20);
    EXPECT_EQ(rows[0].raw[1], QStringLiteral("2"));
    // The largest claim over the number of claims: 20 / 2.
    EXPECT_EQ(rows[0].value, QStringLiteral("10.00"));
    EXPECT_EQ(rows[1].code, QStringLiteral("100802"));
    EXPECT_EQ(num(rows[1].raw[0]), 5);
    EXPECT_EQ(rows[1].raw[1], QStringLiteral("1"));
    EXPECT_EQ(rows[1].value, QStringLiteral("5.00"));

    // The period's first day alone: only 翠湖's claim of the 1st.
    const QList<CollectedRow> first = Collect(d, item, cols, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-01 23:59:59"));
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(num(first[0].raw[0]), 10);
}

TEST_F(CollectionTest, PlaceholdersBecomeBoundValues)
{
    for (const RawQuery &q : ProvidedRawQueries()) {
        const RawStatement st = BuildRawStatement(q, d.engine(), QStringLiteral("S"), QStringLiteral("E"));
        EXPECT_FALSE(st.sql.contains(QStringLiteral("@参数"))) << q.title.toStdString();
        // Each marker needs exactly one value, in the order of the text; a count that differs
        // would shift or break the binding.
        EXPECT_EQ(st.sql.count(QLatin1Char('?')), st.params.size());
        // Running the built text shows that the engine under test accepts it; the rows it returns
        // do not matter.
        EXPECT_NO_THROW(d.query(st.sql, st.params)) << q.title.toStdString();
        // Compares addresses, so the lookup must return the entry of the list itself, and two
        // entries with the same three texts would fail.
        EXPECT_EQ(FindProvidedRawQuery(q.select, q.where, q.group), &q);
    }
    const RawStatement st = BuildRawStatement(Provided(QStringLiteral("部门报销金额")), d.engine(), QStringLiteral("S"), QStringLiteral("E"));
    EXPECT_EQ(st.params, (db::Params{QStringLiteral("S"), QStringLiteral("E")}));
}

TEST_F(CollectionTest, APlaceholderIsReplacedOnlyWhereItStandsAsOne)
{
    // The Where piece, the statement's text after it and the values bound, on
    // both engines or on the one named.
    struct Case {
        const char *where, *sql, *values;
        // Bits, so that 3 & engine is non-zero on either engine while 1 or 2 matches just its own.
        int engines; // 1 SQLite, 2 PostgreSQL, 3 both
    };
    // A marker is written with a blank on each side, so a word typed right after the quote does
    // not run into it. A quoted placeholder counts when it is the whole literal: a time after it
    // or a doubled quote makes it plain text. In E'\'@参数1' the escaped quote does not close the
    // literal, so the placeholder is still inside. The last row repeats an E'...' text for SQLite,
    // where E is no prefix and the quoted part is a literal of its own.
    const Case cases[] = {
        {"a = '@参数1'", "a =  ? ", "S", 3},
        {"a = @参数2", "a =  ? ", "E", 3},
        {"a = '@参数1'and b <'@参数2'", "a =  ? and b < ? ", "S,E", 3},
        {"a = '@参数1' -- 至 @参数2", "a =  ?  -- 至 @参数2", "S", 3},
        {"/* @参数1 */ a = '@参数2'", "/* @参数1 */ a =  ? ", "E", 3},
        {"a = '从 @参数1 起'", "a = '从 @参数1 起'", "", 3},
        {"a = '@参数1 00:00:00'", "a = '@参数1 00:00:00'", "", 3},
        {"a = 'x''@参数1'''", "a = 'x''@参数1'''", "", 3},
        {"a = '@参数1''' OR b = @参数2", "a = '@参数1''' OR b =  ? ", "E", 3},
        {"\"@参数1\" = '@参数2'", "\"@参数1\" =  ? ", "E", 3},
        {"a = X'@参数1'", "a = X'@参数1'", "", 3},
        {"a = E'@参数1'", "a = E'@参数1'", "", 2},
        {"a = E'\\'@参数1' OR b = @参数2", "a = E'\\'@参数1' OR b =  ? ", "E", 2},
        {"a = $$@参数1$$ OR b = $q$'@参数1'$q$", "a = $$@参数1$$ OR b = $q$'@参数1'$q$", "", 2},
        {"a = [@参数1] OR b = `@参数2`", "a = [@参数1] OR b = `@参数2`", "", 1},
        {"a = E'@参数1'", "a = E ? ", "S", 1},
    };
    const int engine = d.engine() == db::Engine::PostgreSQL ? 2 : 1;
    for (const Case &c : cases) {
        if (!(c.engines & engine))
            continue;
        const RawQuery q{QString(), QStringLiteral("Select a From t"), QString::fromUtf8(c.where), QString()};
        const RawStatement st = BuildRawStatement(q, d.engine(), QStringLiteral("S"), QStringLiteral("E"));
        // The pieces are joined by line breaks, and the empty group leaves the last one. The break
        // also ends a -- comment, so it cannot swallow the piece that follows.
        EXPECT_EQ(st.sql, QStringLiteral("Select a From t\n") + QString::fromUtf8(c.sql) + QLatin1Char('\n')) << c.where;
        QStringList values;
        for (const QVariant &v : st.params)
            values << v.toString();
        // When nothing was bound the join gives an empty text, matching the empty values in the
        // table.
        EXPECT_EQ(values.join(QLatin1Char(',')), QString::fromUtf8(c.values)) << c.where;
    }
}

TEST_F(CollectionTest, APlaceholderInACommentOrAQuotedTextIsLeftAndTheRefusalCountsNothingItAdded)
{
    const ObjectiveItem own = saveItem(QStringLiteral("最大报销"), QString(), false, QStringLiteral("0.00"));
    RawDataRow largest = largestClaim();
    // One placeholder inside a longer literal and two in a closing comment: none may be bound. The
    // where piece must start on a new line or this comment would hide it.
    largest.select = QStringLiteral("Select b.职能部门编号 As 编号, b.职能部门名称 As 名称, Max(a.金额) As 最大, '自 @参数1 起' As 说明"
                                    " From 报销单表 a Inner Join 职能部门new b On a.部门代号 = b.职能部门编号 -- 时段 @参数1 至 @参数2");
    largest.where = QStringLiteral("Where a.作废日期 Is Null /* '@参数1' */ And a.报销日期 Between '@参数1' And '@参数2'");
    const ObjectiveItem shown = saveItem(QStringLiteral("说明"), QString(), false, QString());
    RawDataRow said = largest;
    // Collects the literal itself as the raw value, which shows whether its text was touched.
    said.valueField = QStringLiteral("说明");
    const QList<CollectedRow> rows = Collect(d, collectable(own), {InsertRawRow(d, own.number, largest, QStringLiteral("1003"))},
                                             QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31 23:59:59"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(num(rows[0].raw[0]), 20);
    EXPECT_EQ(num(rows[1].raw[0]), 5);
    const QList<CollectedRow> texts = Collect(d, collectable(shown), {InsertRawRow(d, shown.number, said, QStringLiteral("1003"))},
                                              QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31 23:59:59"));
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].raw[0], QStringLiteral("自 @参数1 起"));

    // A question mark of the text's own beside the period: said as the
    // text's, never as a count of markers the program put there.
    for (const QString &where : {QStringLiteral("Where a.作废日期 Is Null And a.报销日期 <= '@参数2' And a.金额 > ?"),
                                 QStringLiteral("Where CAST('{\"k\": 1}' AS jsonb) ? 'k' And a.报销日期 <= '@参数2'")}) {
        // The ? operator on jsonb exists in PostgreSQL alone.
        if (where.contains(QStringLiteral("jsonb")) && d.engine() != db::Engine::PostgreSQL)
            continue;
        largest.where = where;
        try {
            // Each pass inserts another column under the same item, so the check below looks for
            // the start of the number and not for a fixed one.
            Collect(d, collectable(own), {InsertRawRow(d, own.number, largest, QStringLiteral("1003"))}, QStringLiteral("2024-03-01"),
                    QStringLiteral("2024-03-31"));
            ADD_FAILURE() << where.toStdString() << " collected";
        } catch (const Refused &r) {
            EXPECT_TRUE(r.message().startsWith(QStringLiteral("原始数据 Y-"))) << r.message().toStdString();
            EXPECT_TRUE(r.message().contains(QStringLiteral("的查询不能执行：含有"))) << r.message().toStdString();
            // The text about the number of values given would blame a count of markers that the
            // user did not write.
            EXPECT_FALSE(r.message().contains(QStringLiteral("而给出的值有"))) << r.message().toStdString();
        }
    }
}

TEST_F(CollectionTest, RawValuesReachTheFormulaAsText)
{
    CollectableItem it = collectable(item);
    it.formula = QStringLiteral("[Y-000001]/[Y-000002]");
    // A default of -1 cannot be mistaken for a result that computed to 0.
    it.defaultValue = QStringLiteral("-1");
    const QStringList numbers = {QStringLiteral("Y-000001"), QStringLiteral("Y-000002")};
    // Raw texts go into the formula as they are, so 2008-05-01 over 1 becomes 2008 - 5 - 1 / 1 =
    // 2002. An empty text leaves the division without its left side, and 1,000 is not read as a
    // number; both take the default.
    const std::tuple<const char *, const char *, const char *, bool> cases[] = {
        {"10", "4", "2.50", false},  {"10", "0", "-1.00", true},     {"1,000", "4", "-1.00", true},
        {"-3", "2", "-1.50", false}, {"2008-05-01", "1", "2002.00", false}, {"", "4", "-1.00", true},
        {"abs(", "1", "-1.00", true},
    };
    for (const auto &[a, b, value, defaulted] : cases) {
        CollectedRow row;
        // The raw values stand in the same order as the numbers, which is how a token finds its
        // value.
        row.raw = {QString::fromUtf8(a), QString::fromUtf8(b)};
        ComputeRowValue(it, numbers, row);
        EXPECT_EQ(row.value, QString::fromUtf8(value)) << a << " " << b;
        EXPECT_EQ(row.defaulted, defaulted) << a << " " << b;
    }
    // A token that names no column stays and fails the row.
    it.formula = QStringLiteral("[Y-000009]");
    CollectedRow row;
    row.raw = {QStringLiteral("1"), QStringLiteral("2")};
    ComputeRowValue(it, numbers, row);
    EXPECT_TRUE(row.defaulted);
    EXPECT_EQ(row.reason, FormulaFaultText(FormulaFault::UnknownToken));
}

TEST_F(CollectionTest, SavingNumbersTheRecordAndKeepsTheRowsAsCollected)
{
    const QList<CollectedRow> rows = Collect(d, collectable(item), columns, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
    const CollectionRecord first = SaveCollection(d, collectable(item), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), rows,
                                                  QStringLiteral("1003"));
    // The first record in an empty table: the counter starts at 1 and is padded to eight digits.
    EXPECT_EQ(first.number, QStringLiteral("KG-00000001"));
    EXPECT_EQ(first.start, QDate(2024, 3, 1));
    EXPECT_EQ(first.end, QDate(2024, 3, 31));
    EXPECT_EQ(first.collector, QStringLiteral("1003"));
    // The collection time is compared with the database server's clock, asked for in the engine's
    // own way, and not with the clock of this machine.
    const QDateTime serverNow = db::toDateTime(d.scalar(QStringLiteral("SELECT ") + db::sql::serverNow(d.engine())));
    // A minute either way leaves room for a slow run.
    EXPECT_LE(std::abs(first.collectedAt.secsTo(serverNow)), 60);
    // Raw values are stored in one text with a bar after each, so 金桂 holds its amount, a bar, 0
    // and a bar. The part after the first bar is compared, as the amount's decimals may vary.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 原始数据 FROM KG客观数据明细 WHERE 客观数据记录编号 = ? AND 对象编号 = '100802'"),
                       {first.number}).toString().section(QLatin1Char('|'), 1),
              QStringLiteral("0|"));

    // The 2 is the number of columns to split the stored text into.
    const QList<CollectedRow> back = ReadRecordDetails(d, first.number, 2);
    ASSERT_EQ(back.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(back[i].code, rows[i].code);
        EXPECT_EQ(back[i].name, rows[i].name);
        EXPECT_EQ(back[i].raw, rows[i].raw);
        EXPECT_EQ(back[i].value, rows[i].value);
    }
    // A record saved when the item had fewer columns shows empty cells for the rest.
    EXPECT_EQ(ReadRecordDetails(d, first.number, 3)[0].raw[2], QString());

    // An existing number is probed past; a save without rows writes the record only.
    d.exec(QStringLiteral("INSERT INTO KG客观数据记录 (客观数据记录编号, K编号, 流水号) VALUES ('KG-00000002', 'K-999999', NULL)"));
    const CollectionRecord second = SaveCollection(d, collectable(item), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), {},
                                                   QStringLiteral("1030"));
    // 00000002 is taken by the row just inserted, though it belongs to another item: numbers are
    // shared by all items.
    EXPECT_EQ(second.number, QStringLiteral("KG-00000003"));
    const QList<RecordLine> listed = ListRecords(d, item.number);
    // The list holds the records of this item, so the one inserted for K-999999 does not appear.
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[1].number, second.number);
    EXPECT_EQ(listed[0].period, QStringLiteral("2024-03-01 - 2024-03-31"));
    EXPECT_EQ(listed[1].collectedAt, LineOf(second).collectedAt);
    EXPECT_TRUE(ReadRecordDetails(d, second.number, 2).isEmpty());
}

} // namespace

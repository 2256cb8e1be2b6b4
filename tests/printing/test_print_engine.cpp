// The print engine on a recording surface: each character 2 mm wide, each
// line 4 mm high, a printable area 277 mm high.
#include "print_fixture.h"

#include "platform/vb.h"

#include <cmath>
#include <limits>

using printing::RecordingSurface;
using Op = RecordingSurface::Op;

namespace {

// Both queries come without a WHERE clause. A test passes the condition and its bound values
// separately, for the head query and for the list query, so one format can serve many documents.
const QString Sql = QStringLiteral("SELECT 编号, 名称, 说明 FROM 打印样例");
const QString LSql = QStringLiteral("SELECT 编号, 项目, 金额 FROM 打印样例明细");

// The band is the printable height less head and foot: 277 − 40 − 20 = 217. The row height is
// rounded half to even before the division, so 6.5 counts as 6 and gives 36 rows, while 7.5 counts
// as 8 and gives 27. A negative band, a row taller than the band, a height of zero and a format
// without a list all come out as 1, never 0, so a page count can divide by the result.
TEST(PrintLayout, RowsPerPageCountWholeMillimetresOfTheBand)
{
    struct Case { double printable, head, foot, row; bool list; int expected; } cases[] = {
        {277, 40, 20, 8, true, 27},   {277, 40, 20, 6.5, true, 36}, {277, 40, 20, 7.5, true, 27},
        {277, 40, 20, 0, true, 1},    {277, 200, 100, 8, true, 1},  {277, 40, 20, 8, false, 1},
        {277, 40, 20, 300, true, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(printing::RowsPerPage(c.printable, c.head, c.foot, c.row, c.list), c.expected)
            << c.row << " " << c.head << " " << c.foot;
}

// 45 rows at 20 a page need a third page for the last 5, while 40 fill two exactly. No rows still
// make one page, because head and foot are printed without a list.
TEST(PrintLayout, PageCountRoundsUpAndIsAtLeastOne)
{
    struct Case { int rows, perPage, expected; } cases[] = {{45, 20, 3}, {40, 20, 2}, {1, 20, 1}, {0, 20, 1},
                                                             {40000, 1, 40000}};
    for (const Case &c : cases)
        EXPECT_EQ(printing::PageCount(c.rows, c.perPage), c.expected) << c.rows;
}

// CheckStoredQuery returns the reason for refusing a query, and an empty string means it may run.
// The verdict depends on the engine because quoting does: [a;b] is one quoted name on SQLite, but
// on PostgreSQL the semicolon stands bare and splits the text; $$;$$ is the other way round. A
// scanner that used one set of rules for both would miss a statement hidden behind the other
// engine's quotes.
TEST(PrintLayout, StoredQueriesRunOnlyAsOneReadOnlySelect)
{
    // ok: on SQLite, on PostgreSQL.
    struct Case { const char *sql; bool sqlite, pg; } cases[] = {
        {"SELECT 编号 FROM 打印样例", true, true},
        {"select a.x, replace(a.y, ';', ',') from t a", true, true},
        {"", true, true},
        {"SELECT 1 -- a note; DELETE\n", true, true},
        {"SELECT 1 /* ; DELETE */ AS v", true, true},
        {"SELECT 1 /* /* */ DELETE */", false, false},
        {"SELECT [a;b] FROM t", true, false},
        {"SELECT `a;b` FROM t", true, false},
        {"SELECT \"a;b\" FROM t", true, true},
        {"SELECT $$;$$ AS v", false, true},
        {"SELECT $q$'$q$ AS v", false, true},
        {"SELECT E'\\'' AS v", false, true},
        {"SELECT $$'$$ AS v; DELETE FROM t; SELECT $$'$$ AS v", false, false},
        // SQLite reads one statement there, and refuses E'…' as it runs.
        {"SELECT E'\\'' AS v; DELETE FROM t; SELECT E'\\'' AS v", true, false},
        {"SELECT $1", false, false},
        {"SELECT :a", false, true},
        {"DELETE FROM 用户", false, false},
        {"SELECT 1; DELETE FROM 用户", false, false},
        {"SELECT * INTO 备份 FROM 用户", false, false},
        {"WITH x AS (DELETE FROM 用户 RETURNING *) SELECT * FROM x", false, false},
        {"SELECT * FROM t FOR UPDATE", false, false},
        {"SELECT * FROM t FOR SHARE", false, false},
        {"SELECT pg_terminate_backend(1)", false, false},
        {"SELECT \"pg_terminate_backend\"(1)", false, false},
        {"SELECT U&\"\\0070g_sleep\"(1)", false, false},
        {"SELECT setval('s', 1), nextval('s')", false, false},
        {"SELECT * FROM t WHERE a = ?", false, false},
        {"UPDATE 用户 SET 密码 = ''", false, false},
        {"SELECT 'unterminated", false, false},
    };
    for (const Case &c : cases) {
        // The cases are UTF-8 bytes with Chinese table and column names, so they have to be
        // decoded as UTF-8 before the check sees them.
        const QString sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(printing::CheckStoredQuery(sql, db::Engine::SQLite).isEmpty(), c.sqlite) << c.sql;
        EXPECT_EQ(printing::CheckStoredQuery(sql, db::Engine::PostgreSQL).isEmpty(), c.pg) << c.sql;
    }
    // A NUL is named, the text is not shown.
    const QString nul = QStringLiteral("SELECT 1") + QChar(0) + QStringLiteral(" AS v");
    // The text is built from QChar(0) since a case in the table above is a C string and would end
    // at the NUL. Here the exact message is compared, as it must not carry the query text along.
    EXPECT_EQ(printing::CheckStoredQuery(nul, db::Engine::PostgreSQL), QStringLiteral("含有空字符（NUL）"));
}

// vb::CStr serves as the reference: PrintedText has to give the same characters for the same
// value. Any change to the layout of numbers in one of the two must be made in the other as well,
// or these loops fail.
TEST(PrintedValues, NumbersAndOtherValuesReadAsTheOldConversionWroteThem)
{
    const double numbers[] = {0.0, -0.0, 1, -2.5, 16.5, 0.1, 1.0 / 3, 2.0 / 3 * 1e6, 123456789012345.0,
                              1234567890123456.0, 1e15, 1e16, 1e20, -1e-5, 1.5e-7, 12345.678901234567,
                              std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()};
    for (const double x : numbers)
        EXPECT_EQ(printing::PrintedText(x), vb::CStr(QVariant(x))) << x;
    // Where the layout turns (a fraction's leading zeros, the exponent at
    // 1E-05 and 1E+15), 15 and 16 digits, amounts of a few decimals, the
    // smallest normal number and below, at every power of ten a double has.
    const double mantissas[] = {1, -1, 1.25, 9.5, 1.0 / 3, 1.0 / 7 * 3, 9.99999999999999, 9.999999999999999,
                                1.00000000000001, 0.1 + 0.2, 123456789012345.0 / 1e14, 2.2250738585072014, 4.9406564584124654};
    // The range runs past both ends of a double on purpose. At e = -325 the power underflows to
    // zero, and at e = 308 a mantissa such as 9.5 overflows to infinity, so zeros, subnormal
    // numbers and infinities are compared too. With 13 mantissas and 634 exponents this makes 8242
    // comparisons.
    for (int e = -325; e <= 308; ++e)
        for (const double m : mantissas) {
            const double x = m * std::pow(10.0, e);
            EXPECT_EQ(printing::PrintedText(x), vb::CStr(QVariant(x))) << m << "e" << e;
        }
    // These sit right beside a limit: the smallest normal double and its subnormal neighbour,
    // 0.0001 against 0.00001 where the exponent form begins, and values just under 1E+15 that may
    // gain a digit when rounded.
    for (const double x : {std::numeric_limits<double>::min(), std::nextafter(std::numeric_limits<double>::min(), 0.0),
                           std::numeric_limits<double>::min() * 3.5, 0.0001, 0.00001, 0.00015, 999999999999999.0, 9999999999999998.0,
                           99999999999999.9, 999999999999999.9, -1234.5, 12345.6789, 1e15 - 0.5, 0.1 * 3})
        EXPECT_EQ(printing::PrintedText(x), vb::CStr(QVariant(x))) << x;
    // An invalid variant and a null variant of type double are separate cases, since the second
    // has a numeric type but no number to print. Midnight and 09:30:01 are both present because a
    // date-time may be written differently when its time is zero.
    const QVariant others[] = {QVariant(), QVariant(QMetaType(QMetaType::Double)), QVariant(42), QVariant(qint64(-7)),
                               QVariant(QStringLiteral("文本")), QVariant(true),
                               QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))),
                               QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 1)))};
    for (const QVariant &v : others)
        EXPECT_EQ(printing::PrintedText(v), vb::CStr(v)) << v.typeName();
    // The loops only show that two functions agree. These fixed strings tie the result down, so a
    // mistake made in both would still be seen here.
    EXPECT_EQ(printing::PrintedText(1e20), QStringLiteral("1E+20"));
    EXPECT_EQ(printing::PrintedText(QVariant()), QString());
}

// ListValues hands back text, not the variant that went in. What it returns for an index must
// equal PrintedText of the value appended there, with empty and null values keeping their own
// places so that later indexes do not shift.
TEST(PrintedValues, ListValuesGiveBackEachValueAsItsPrintedText)
{
    const QVariantList values = {QVariant(2.5), QVariant(), QVariant(QStringLiteral("项目")), QVariant(QString()),
                                 QVariant(QMetaType(QMetaType::Double)), QVariant(1e-5), QVariant(7),
                                 QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 1)))};
    printing::ListValues list;
    for (const QVariant &v : values)
        list.append(v);
    // The size is asserted rather than expected, as the loop below would otherwise read past the
    // end of a list that dropped a value.
    ASSERT_EQ(list.size(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        EXPECT_EQ(list.at(i), printing::PrintedText(values[i])) << i;
    EXPECT_EQ(list.at(0), QStringLiteral("2.5"));
    EXPECT_EQ(list.at(5), QStringLiteral("1E-05"));
    EXPECT_EQ(list.at(7), QStringLiteral("2024-03-05 09:30:01"));
    // Values longer than a block, and many short ones over several blocks.
    const QString longText(40000, QLatin1Char('x'));
    list.append(longText);
    for (int i = 0; i < 5000; ++i)
        list.append(QStringLiteral("值%1").arg(i));
    // Eight values went in first, at indexes 0 to 7, so the long text has index 8 and the short
    // ones run from 9 to 5008.
    EXPECT_EQ(list.at(8), longText);
    EXPECT_EQ(list.at(9), QStringLiteral("值0"));
    EXPECT_EQ(list.at(9 + 4999), QStringLiteral("值4999"));
    // The first value is read again after all the growth, to show that adding blocks leaves
    // earlier positions valid.
    EXPECT_EQ(list.at(0), QStringLiteral("2.5"));
}

TEST(PixelText, PaintsValuesLeavesNegativesAndSkipsTheLastPieces)
{
    // 255 0 -1 / 0 0 0, every value followed by a blank, every row by CR LF
    // and the whole by one more CR LF.
    const QString text = QStringLiteral("255 0 -1 \r\n0 0 0 \r\n\r\n");
    // The size is given in millimetres and turned into pixels at 96 to the inch, so 3 × 25.4 / 96
    // mm is exactly 3 pixels. The text holds two rows, which leaves the third row of the image
    // without values.
    const QImage img = printing::DecodePixelText(text, 3 * 25.4 / 96, 3 * 25.4 / 96);
    ASSERT_EQ(img.size(), QSize(3, 3));
    // The lowest byte of a value is red, so 255 is pure red and not blue as it would be in Qt's
    // own RGB order.
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(1, 0), QColor(Qt::black));
    // A negative value leaves the pixel as it was, and the image starts out white.
    EXPECT_EQ(img.pixelColor(2, 0), QColor(Qt::white));
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(img.pixelColor(x, 1), QColor(Qt::black)) << x;
    // The empty pieces after the last line breaks must not be read as a value of 0, which would
    // paint a black pixel here.
    EXPECT_EQ(img.pixelColor(0, 2), QColor(Qt::white));
    // Blue is 65536 × 255; letters count as 0 (black).
    const QImage blue = printing::DecodePixelText(QStringLiteral("16711680 abc \r\n\r\n"), 2 * 25.4 / 96, 25.4 / 96);
    EXPECT_EQ(blue.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(blue.pixelColor(1, 0), QColor(Qt::black));
    // Empty text still gives a white-sized canvas rather than a null image: 10 mm × 96 / 25.4 =
    // 37.8, rounded to 38 pixels. At 100000 mm a side would need some 378000 pixels, and the
    // decoder throws PrintError instead of returning an image.
    EXPECT_TRUE(printing::DecodePixelText(QString(), 10, 10).size() == QSize(38, 38));
    EXPECT_THROW(printing::DecodePixelText(QString(), 100000, 100000), printing::PrintError);
}

// The tests below rely on two rows of the sample table that they do not insert themselves: A1,
// named 甲方案, and B'2, named 乙方案. One test also counts the rows and expects exactly 2, so adding a
// sample row to the base fixture breaks it.
class PrintEngineTest : public PrintTest {};

TEST_F(PrintEngineTest, HeadAndFootElementsAlignInTheirBoxesOnEveryPage)
{
    // The three numbers are the heights of the head, of a list row and of the foot, in
    // millimetres. The head height does not clip: elements at T = 100 and more are still drawn at
    // that distance from the top of the page.
    const qint64 f = addFormat(QStringLiteral("样式"), Sql, QString(), 40, 0, 20);
    // An element starts with T, L, W and H. T is derived from the alignment, from 10 for -1 up to
    // 50 for 3, so that each text can be told apart by its height afterwards.
    for (int align : {0, 1, 2, 3, -1})
        addElement(f, {QStringLiteral("文字"), double(10 * (align + 2)), 50, 20, 0, QStringLiteral("ABCD"), align});
    addElement(f, {QStringLiteral("底部文字"), 0, 5, 0, 0, QStringLiteral("foot")});
    addElement(f, {QStringLiteral("字段"), 100, 10, 40, 0, QStringLiteral("名称"), 1});
    addElement(f, {QStringLiteral("底部页码"), 5, 100, 10, 0, QString(), 1});
    addElement(f, {QStringLiteral("时间"), 120, 0, 0, 0, QString(), 0, QStringLiteral("yyyy-mm-dd")});
    addElement(f, {QStringLiteral("字段"), 130, 0, 0, 0, QString()});
    addElement(f, {QStringLiteral("字段错拼"), 140, 0, 0, 0, QStringLiteral("名称")});
    RecordingSurface s;
    print(s, f, {doc(QStringLiteral("A1"))});

    // The map keeps one text per height, so a second one at the same y would silently replace the
    // first. A new element in this test needs a height of its own, counting foot elements from
    // 257.
    QMap<double, Op> byY;
    for (const Op &o : s.texts())
        byY[o.y] = o;
    EXPECT_DOUBLE_EQ(byY[10].x, 50);            // 对齐 -1: left
    EXPECT_DOUBLE_EQ(byY[20].x, 50);            // 0: left
    // ABCD is four characters of 2 mm, so 8 mm wide: right-aligned it starts at 62 and centred at
    // 56. The later checks work alike, with 甲方案 taking 6 mm and the page number 2 mm.
    EXPECT_DOUBLE_EQ(byY[30].x, 50 + 20 - 8);   // 1: ends at L + W
    EXPECT_DOUBLE_EQ(byY[40].x, 50 + (20 - 8) / 2.0); // 2: centred
    EXPECT_DOUBLE_EQ(byY[50].x, 50);            // 3: left
    // The foot band starts at 277 − 20; a foot element at T = 0 has its top there.
    ASSERT_TRUE(byY.contains(257));
    EXPECT_EQ(byY[257].text, QStringLiteral("foot"));
    EXPECT_EQ(byY[100].text, QStringLiteral("甲方案"));
    EXPECT_DOUBLE_EQ(byY[100].x, 10 + 40 - 6);
    EXPECT_EQ(byY[262].text, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(byY[262].x, 110 - 2);
    EXPECT_EQ(byY[120].text, QStringLiteral("2024-03-05"));
    // A field that names nothing prints nothing; a misspelt kind draws nothing.
    EXPECT_FALSE(byY.contains(130));
    EXPECT_FALSE(byY.contains(140));
    EXPECT_EQ(s.pagesBegun(), 1);
    EXPECT_TRUE(s.finished);
}

// For a line, W and H are not a size but the end point: L = 10 and W = 100 run from x = 10 to x =
// 100. The font field holds the line style and the size field the pen width, four units for a size
// of 1, so 0.5 gives 2.
TEST_F(PrintEngineTest, LinesTakeStyleAndPenWidthFromTheirFields)
{
    const qint64 f = addFormat(QStringLiteral("线"), QString(), QString(), 40, 0, 20);
    ElementSpec e{QStringLiteral("线段"), 20, 10, 100, 20};
    e.font = QStringLiteral("1");
    e.size = QStringLiteral("0.5");
    addElement(f, e);
    e.size = QStringLiteral("0.625");
    e.font = QStringLiteral("2");
    // T and H move together to keep the line horizontal, since they are the heights of its two
    // ends.
    e.T = e.H = 30;
    addElement(f, e);
    e.kind = QStringLiteral("底部线段");
    e.size = QStringLiteral("0.1");
    // In a foot line both ends count from the top of the foot band, so 0 and 10 become 257 and
    // 267.
    e.T = 0;
    e.H = 10;
    addElement(f, e);
    RecordingSurface s;
    print(s, f, {doc(QStringLiteral("A1"))});
    const auto lines = s.lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].style, 1);
    EXPECT_EQ(lines[0].width, 2);
    EXPECT_DOUBLE_EQ(lines[0].x, 10);
    EXPECT_DOUBLE_EQ(lines[0].x2, 100);
    EXPECT_DOUBLE_EQ(lines[0].y, 20);
    EXPECT_EQ(lines[1].style, 2);
    EXPECT_EQ(lines[1].width, 2); // 2.5 rounds to the even 2
    EXPECT_DOUBLE_EQ(lines[2].y, 257);
    EXPECT_DOUBLE_EQ(lines[2].y2, 267);
    EXPECT_EQ(lines[2].width, 1); // 0.4 drawn as 1
}

// A character is 2 mm wide, so W = 4 holds two of them. Successive lines are 4 mm × pitch apart:
// with pitch 2, cd stands at 50 + 8 = 58. In the last case ab fills the width and ends its line,
// and the CR LF then ends another, which puts c at 58 instead of 54.
TEST_F(PrintEngineTest, WrappedValuesBreakAtTheWidthAndAtLineBreaks)
{
    struct Case { double width, pitch; const char *value; QList<QPair<double, const char *>> expected; } cases[] = {
        // W ≤ 0: one character per line.
        {0, 1, "abc", {{50, "a"}, {54, "b"}, {58, "c"}}},
        // Two characters, CR LF, CR LF, one more: an empty line between.
        {10, 1, "ab\r\n\r\nc", {{50, "ab"}, {58, "c"}}},
        // Pitch 2 leaves one empty line between; 0 prints on top of each other.
        {4, 2, "abcd", {{50, "ab"}, {58, "cd"}}},
        {4, 0, "abcd", {{50, "ab"}, {50, "cd"}}},
        // A line that fills W exactly is followed by an empty line.
        {4, 1, "ab\r\nc", {{50, "ab"}, {58, "c"}}},
    };
    for (const Case &c : cases) {
        // Elements of the previous case are removed, while its format row stays; the new format
        // gets its own id, and the job is printed by that id.
        d.exec(QStringLiteral("DELETE FROM 自定义打印格式详细"));
        d.exec(QStringLiteral("UPDATE 打印样例 SET 说明 = ? WHERE 编号 = 'A1'"), {QString::fromUtf8(c.value)});
        const qint64 f = addFormat(QStringLiteral("折行"), Sql, QString(), 40, 0, 20);
        // The alignment is 1, yet every line is expected at x = 7: a wrapped value starts at L
        // whatever its alignment says.
        ElementSpec e{QStringLiteral("字段"), 50, 7, c.width, 0, QStringLiteral("说明"), 1, QStringLiteral("@")};
        e.wrap = true;
        e.pitch = c.pitch;
        addElement(f, e);
        RecordingSurface s;
        print(s, f, {doc(QStringLiteral("A1"))});
        const auto texts = s.texts();
        ASSERT_EQ(texts.size(), c.expected.size()) << c.value;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            EXPECT_DOUBLE_EQ(texts[i].y, c.expected[i].first) << c.value << " " << i;
            EXPECT_EQ(texts[i].text, QString::fromUtf8(c.expected[i].second)) << c.value;
            EXPECT_DOUBLE_EQ(texts[i].x, 7) << c.value;
        }
    }
}

TEST_F(PrintEngineTest, ListRowsFillPagesAndSerialsRunOnAcrossThem)
{
    // Band 277 − 40 − 27 = 210 mm at 21 mm a row: 10 rows a page.
    const qint64 f = addFormat(QStringLiteral("清单"), Sql, LSql, 40, 21, 27);
    addElement(f, {QStringLiteral("页码"), 5, 0, 0, 0});
    addElement(f, {QStringLiteral("序号"), 1, 10, 10, 0, QString(), 0, QStringLiteral("000")});
    addElement(f, {QStringLiteral("列表字段"), 1, 30, 40, 0, QStringLiteral("项目")});
    addElement(f, {QStringLiteral("列表字段"), 1, 80, 20, 0, QStringLiteral("金额"), 1, QStringLiteral("0.00")});
    // List lines use the two text fields the other way round from head and foot lines: font is the
    // pen width and size the style. This one has L equal to W, which makes it vertical, and it
    // spans the list area from 40 to 250 whatever its H says.
    ElementSpec vertical{QStringLiteral("列表线段"), 0, 28, 28, 5};
    vertical.font = QStringLiteral("0.5");
    vertical.size = QStringLiteral("1");
    addElement(f, vertical);
    // T equals H, so this line is horizontal and is repeated with each row.
    ElementSpec horizontal{QStringLiteral("列表线段"), 0, 5, 180, 0};
    horizontal.font = QStringLiteral("0.25");
    horizontal.size = QStringLiteral("3");
    addElement(f, horizontal);
    // Neither the two heights nor the two x positions are equal, and half a millimetre of
    // difference is enough to leave the line out.
    ElementSpec skewed{QStringLiteral("列表线段"), 7, 5, 180, 7.5};
    skewed.size = QStringLiteral("1");
    addElement(f, skewed);

    struct Case { const char *number; int rows; QList<int> perPage; } cases[] = {
        {"R10", 10, {10}}, {"R11", 11, {10, 1}}, {"R25", 25, {10, 10, 5}}, {"R1", 1, {1}}};
    for (const Case &c : cases) {
        addDetails(QString::fromLatin1(c.number), c.rows);
        d.exec(QStringLiteral("INSERT INTO 打印样例 (编号, 名称) VALUES (?, 'x')"), {QString::fromLatin1(c.number)});
        RecordingSurface s;
        print(s, f, {doc(QString::fromLatin1(c.number))});
        ASSERT_EQ(s.pagesBegun(), c.perPage.size()) << c.number;
        // The serial expected at the top of a page is one more than the rows on the pages before
        // it: for R25 the three pages start with 001, 011 and 021.
        int serial = 0;
        for (int p = 1; p <= c.perPage.size(); ++p) {
            const QStringList page = s.textsOnPage(p);
            EXPECT_EQ(page.first(), QString::number(p)) << c.number;
            // One page number and three texts for a row, so a full page has 31 texts and the last
            // page of R25 has 16.
            EXPECT_EQ(page.size(), 1 + 3 * c.perPage[p - 1]) << c.number << " page " << p;
            EXPECT_EQ(page.value(1), QStringLiteral("%1").arg(serial + 1, 3, 10, QLatin1Char('0'))) << c.number;
            serial += c.perPage[p - 1];
        }
        // One vertical line a page over the whole list area, one horizontal
        // line a row; the skewed one never.
        int vertical = 0, horizontalLines = 0;
        for (const Op &o : s.lines()) {
            if (o.x == o.x2) {
                ++vertical;
                EXPECT_DOUBLE_EQ(o.y, 40);
                EXPECT_DOUBLE_EQ(o.y2, 250);
                EXPECT_EQ(o.width, 2);
                EXPECT_EQ(o.style, 1);
            } else {
                ++horizontalLines;
                EXPECT_EQ(o.width, 1);
                EXPECT_EQ(o.style, 3);
            }
        }
        // The vertical line depends on pages and not on rows: R1 has a single row and still gets
        // one, over the full list area.
        EXPECT_EQ(vertical, c.perPage.size()) << c.number;
        EXPECT_EQ(horizontalLines, c.rows) << c.number;
    }
    // The 11th row stands at the top of the second page's list area, its
    // amount right-aligned in its box.
    RecordingSurface s;
    print(s, f, {doc(QStringLiteral("R11")), doc(QStringLiteral("R1"))});
    QList<Op> second;
    for (const Op &o : s.texts())
        if (o.page == 2)
            second << o;
    // The page number comes first, then serial, item and amount of the single row left over, so
    // the indexes below follow the order of drawing.
    ASSERT_EQ(second.size(), 4);
    EXPECT_EQ(second[1].text, QStringLiteral("011"));
    EXPECT_DOUBLE_EQ(second[1].y, 41);
    EXPECT_EQ(second[3].text, QStringLiteral("16.50"));
    // The box ends at 80 + 20 = 100, and 16.50 is five characters, 10 mm wide.
    EXPECT_DOUBLE_EQ(second[3].x, 100 - 10);
    // The next document starts again at page 1 and serial 001.
    EXPECT_EQ(s.textsOnPage(3), (QStringList{QStringLiteral("1"), QStringLiteral("001"), QStringLiteral("项目1"),
                                             QStringLiteral("1.50")}));
    EXPECT_EQ(s.pagesBegun(), 3);
}

// Zero does not mean rows without height: it falls back to one row a page, so three rows give
// three pages. Each row then starts at the top of the list area, 40 + 2 = 42.
TEST_F(PrintEngineTest, RowHeightZeroGivesEachRowItsOwnPage)
{
    const qint64 f = addFormat(QStringLiteral("逐页"), QString(), LSql, 40, 0, 20);
    addElement(f, {QStringLiteral("列表字段"), 2, 10, 40, 0, QStringLiteral("项目")});
    addDetails(QStringLiteral("Z"), 3);
    RecordingSurface s;
    print(s, f, {{{}, {QStringLiteral("编号 = ? ORDER BY ID"), {QStringLiteral("Z")}}}});
    ASSERT_EQ(s.pagesBegun(), 3);
    for (const Op &o : s.texts())
        EXPECT_DOUBLE_EQ(o.y, 42);
}

// The item holds a ┇ in its middle and must come out as one text, so list values may not be joined
// and split again at a character that data can contain. The element with an empty field name adds
// nothing, which leaves three texts from four elements.
TEST_F(PrintEngineTest, ListValuesStayWholeAndUnknownNamesPrintEmpty)
{
    const qint64 f = addFormat(QStringLiteral("分隔"), QString(), LSql, 40, 10, 20);
    addElement(f, {QStringLiteral("列表字段"), 0, 10, 40, 0, QStringLiteral("项目")});
    addElement(f, {QStringLiteral("列表字段"), 0, 60, 40, 0, QStringLiteral("编号")});
    addElement(f, {QStringLiteral("列表字段"), 0, 90, 40, 0, QString()});
    addElement(f, {QStringLiteral("列表文字"), 0, 120, 40, 0, QStringLiteral("元")});
    d.exec(QStringLiteral("INSERT INTO 打印样例明细 (编号, 项目, 金额) VALUES ('S', 'a┇b', 1)"));
    RecordingSurface s;
    print(s, f, {{{}, {QStringLiteral("编号 = ?"), {QStringLiteral("S")}}}});
    EXPECT_EQ(s.textsOnPage(1), (QStringList{QStringLiteral("a┇b"), QStringLiteral("S"), QStringLiteral("元")}));
}

TEST_F(PrintEngineTest, ValuesPrintAlikeOnBothEnginesWhateverTheirTypeOrNameCase)
{
    // Fields are found by name without regard to letter case; NULLs print
    // nothing (an empty text is not drawn); numbers, date-times and formatted dates print the same on
    // either engine; the head takes the first row of its query.
    d.exec(QStringLiteral("INSERT INTO 打印样例日志 (编号, Stamp, Amount, Qty, Note) VALUES ('L', ?, 2.5, 3, 'n1')"),
           {QDateTime(QDate(2024, 3, 5), QTime(9, 30, 15))});
    d.exec(QStringLiteral("INSERT INTO 打印样例日志 (编号, Stamp, Amount, Qty, Note) VALUES ('L', ?, NULL, NULL, NULL)"),
           {QDateTime(QDate(2024, 12, 31), QTime(0, 0))});
    const QString sql = QStringLiteral("SELECT 编号, Stamp, Amount, Qty, Note FROM 打印样例日志");
    // The head query carries its own ORDER BY, as the document gives it no condition; the list
    // gets its order from its condition. Without an order the first row, which the head takes,
    // would be up to the engine.
    const qint64 f = addFormat(QStringLiteral("类型"), sql + QStringLiteral(" ORDER BY ID"), sql, 40, 10, 20);
    addElement(f, {QStringLiteral("字段"), 5, 0, 0, 0, QStringLiteral("stamp")});
    addElement(f, {QStringLiteral("底部字段"), 5, 0, 0, 0, QStringLiteral("NOTE")});
    addElement(f, {QStringLiteral("列表字段"), 0, 0, 40, 0, QStringLiteral("STAMP"), 0, QStringLiteral("yyyy年mm月dd日")});
    addElement(f, {QStringLiteral("列表字段"), 0, 50, 40, 0, QStringLiteral("amount")});
    addElement(f, {QStringLiteral("列表字段"), 0, 100, 40, 0, QStringLiteral("Qty")});
    // A number format on a text that is no number leaves the text alone: n1 is printed as n1.
    addElement(f, {QStringLiteral("列表字段"), 0, 150, 40, 0, QStringLiteral("note"), 0, QStringLiteral("0.00")});
    RecordingSurface s;
    print(s, f, {{{}, {QStringLiteral("编号 = ? ORDER BY ID"), {QStringLiteral("L")}}}});
    QStringList texts;
    for (const Op &o : s.texts())
        texts << o.text;
    // Head and foot are drawn before the list rows. The second row adds its date and nothing more,
    // its other three columns being NULL.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("2024-03-05 09:30:15"), QStringLiteral("n1"),
                                  QStringLiteral("2024年03月05日"), QStringLiteral("2.5"), QStringLiteral("3"),
                                  QStringLiteral("n1"), QStringLiteral("2024年12月31日")}));

    // A list field the query lacks stops the job before anything is drawn;
    // over no rows at all it is never looked for.
    addElement(f, {QStringLiteral("列表字段"), 0, 0, 40, 0, QStringLiteral("没有的列")});
    RecordingSurface bad;
    // A try block is used instead of EXPECT_THROW because the message is checked too; it names the
    // format and the missing field, for the user who has to correct the layout.
    try {
        print(bad, f, {{{}, {QStringLiteral("编号 = ?"), {QStringLiteral("L")}}}});
        ADD_FAILURE() << "printed with an unknown field";
    } catch (const printing::PrintError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("打印格式“类型”的查询没有字段“没有的列”"));
    }
    EXPECT_TRUE(bad.ops.isEmpty());
    RecordingSurface none;
    print(none, f, {{{}, {QStringLiteral("编号 = ?"), {QStringLiteral("无")}}}});
    // No rows still make one page, with head and foot on it.
    EXPECT_EQ(none.pagesBegun(), 1);
}

TEST_F(PrintEngineTest, ConditionsAreBoundAndADocumentWithoutItsRowPrintsNothing)
{
    const qint64 f = addFormat(QStringLiteral("绑定"), Sql, QString(), 40, 0, 20);
    addElement(f, {QStringLiteral("字段"), 10, 10, 40, 0, QStringLiteral("名称")});
    RecordingSurface s;
    // A number with a quote is found; a document without a row prints
    // nothing and leaves no blank sheet; the next prints normally.
    print(s, f, {doc(QStringLiteral("B'2")), doc(QStringLiteral("无此编号")), doc(QStringLiteral("A1"))});
    EXPECT_EQ(s.textsOnPage(1), QStringList{QStringLiteral("乙方案")});
    EXPECT_EQ(s.textsOnPage(2), QStringList{QStringLiteral("甲方案")});
    EXPECT_EQ(s.pagesBegun(), 2);
    // Without 字段 elements the main query is not run at all.
    d.exec(QStringLiteral("DELETE FROM 自定义打印格式详细"));
    addElement(f, {QStringLiteral("文字"), 10, 10, 40, 0, QStringLiteral("固定")});
    RecordingSurface s2;
    print(s2, f, {doc(QStringLiteral("无此编号"))});
    EXPECT_EQ(s2.textsOnPage(1), QStringList{QStringLiteral("固定")});
    // An empty job begins no page.
    RecordingSurface s3;
    // A job without documents must still be finished on the surface, though it begins no page.
    print(s3, f, {});
    EXPECT_EQ(s3.pagesBegun(), 0);
    EXPECT_TRUE(s3.finished);
}

// The whole format is checked before the first page is begun, which is why the surface must have
// recorded nothing after each refusal. A row height of 0 passes, as it stands for one row a page,
// whereas 0.3 is refused.
TEST_F(PrintEngineTest, BadFormatsStopTheJobBeforeAnythingIsDrawn)
{
    struct Case { QString sql; double row; ElementSpec element; QString message; } cases[] = {
        {QStringLiteral("DELETE FROM 打印样例"), 0, {QStringLiteral("文字"), 0, 0, 0, 0, QStringLiteral("x")},
         QStringLiteral("打印格式“坏格式”的查询不能执行：不是查询语句")},
        {Sql, 0.3, {QStringLiteral("文字"), 0, 0, 0, 0, QStringLiteral("x")},
         QStringLiteral("打印格式“坏格式”的列表行高 0.3 毫米不足 1 毫米")},
        {Sql, 0, {QStringLiteral("文字"), 0, 0, 0, 0, QStringLiteral("x"), 0, QString(), QStringLiteral("SimSun"),
                  QStringLiteral("大")},
         QStringLiteral("打印格式“坏格式”的元素“元素”（文字）的字号“大”不是数字")},
        {Sql, 0, {QStringLiteral("线段"), 0, 0, 10, 0, QString(), 0, QString(), QStringLiteral("9"), QStringLiteral("1")},
         QStringLiteral("打印格式“坏格式”的元素“元素”（线段）的线型 9 不在 1 至 7 之间")},
        // A layout without elements (no element added) would print nothing.
        {Sql, 0, {QString()}, QStringLiteral("打印格式“坏格式”没有设置任何打印内容，未打印")},
    };
    for (const Case &c : cases) {
        d.exec(QStringLiteral("DELETE FROM 自定义打印格式详细"));
        d.exec(QStringLiteral("DELETE FROM 自定义打印格式"));
        const qint64 f = addFormat(QStringLiteral("坏格式"), c.sql, LSql, 40, c.row, 20);
        // An empty kind marks the case that wants a format with no elements at all.
        if (!c.element.kind.isEmpty())
            addElement(f, c.element);
        RecordingSurface s;
        try {
            print(s, f, {doc(QStringLiteral("A1"))});
            ADD_FAILURE() << c.message.toStdString();
        } catch (const printing::PrintError &e) {
            EXPECT_EQ(e.text(), c.message);
        }
        EXPECT_TRUE(s.ops.isEmpty());
        // Both sample rows must still be there, which shows that the stored DELETE was refused and
        // not run.
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 打印样例")).toInt(), 2);
    }
    // A query that fails in the second document stops the job before the first is drawn.
    const qint64 f = addFormat(QStringLiteral("缺字段"), QStringLiteral("SELECT 编号 FROM 打印样例"), QString(), 40, 0, 20);
    addElement(f, {QStringLiteral("字段"), 10, 10, 40, 0, QStringLiteral("编号")});
    RecordingSurface s;
    // The first document is fine by itself; the second has a condition on a column that does not
    // exist. Nothing may be drawn for either, so the data of all documents has to be read before
    // drawing starts.
    EXPECT_THROW(print(s, f, {doc(QStringLiteral("A1")), {{QStringLiteral("没有的列 = ?"), {1}}, {}}}), printing::PrintError);
    EXPECT_TRUE(s.ops.isEmpty());
}

// A format may list several form names, parted by commas, and a name matches as a whole and
// without regard to letter case. So FRM考评体系设置 in a list is found, 考评体系设置 without its prefix is
// not, and a format of another department is left out.
TEST_F(PrintEngineTest, FormatsAreOfferedByDepartmentAndLiteralFormName)
{
    addFormat(QStringLiteral("A乙"), Sql, QString(), 0, 0, 0, QStringLiteral("frm其他,FRM考评体系设置"));
    addFormat(QStringLiteral("B甲"), Sql, QString(), 0, 0, 0, QStringLiteral("Frm考评体系设置"));
    addFormat(QStringLiteral("丙"), Sql, QString(), 0, 0, 0, QStringLiteral("考评体系设置"));
    addFormat(QStringLiteral("丁"), Sql, QString(), 0, 0, 0, QStringLiteral("Frm考评体系设置"), QStringLiteral("1002 财务部"));
    addFormat(QStringLiteral("戊"), Sql, QString(), 0, 0, 0, QStringLiteral("Frm考评%设置"));
    QStringList names;
    for (const auto &f : printing::LoadFormats(d, QStringLiteral("1001 办公室"), QStringLiteral("Frm考评体系设置")))
        names << f.格式名称;
    EXPECT_EQ(names, (QStringList{QStringLiteral("A乙"), QStringLiteral("B甲")}));
    // The percent sign is an ordinary character here. Taken as a wildcard, this name would also
    // bring up A乙 and B甲 and the result would be 3.
    EXPECT_TRUE(printing::LoadFormats(d, QStringLiteral("1001 办公室"), QStringLiteral("Frm考评%设置")).size() == 1);
}

} // namespace

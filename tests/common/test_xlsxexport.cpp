// Workbook writing: new workbooks, updates of existing ones (other sheets
// kept), formats and merges as a spreadsheet program reads them, and refusals
// that leave files untouched.
#include "common/xlsxexport.h"
#include "xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

using common::xlsx::SheetContent;

namespace {

// A two-row head (a head spanning both rows, a run of equal heads, a run
// whose last lower head is empty), numeric and text columns.
SheetContent sampleSheet(const QString &name = QStringLiteral("考评平均分表"))
{
    // The title, subtitle and date line take sheet rows 1 to 3, so rows[0] lands on row 4 and the
    // last entry, rows[3], on row 7. expectSample() relies on these positions.
    SheetContent c;
    c.sheetName = name;
    c.title = QStringLiteral("考评平均分表");
    c.subtitle = QStringLiteral("第一季度");
    c.dateLine = QStringLiteral("打印日期：2024年03月05日");
    // The first two entries of rows are heads (sheet rows 4 and 5); the other two are body rows (6
    // and 7).
    c.headRows = 2;
    c.columnWidths = {15, 10, 10, 20, 8};
    // Columns B and C are numeric. D is not, which is what keeps its "0012" as text with the
    // leading zeros.
    c.numericColumns = {false, true, true, false, false};
    // Equal neighbouring heads drive the merges: 姓名 above 姓名 gives A4:A5, the two 金额 give B4:C4
    // and the two 说明 give D4:E4. The numeric columns mix a plain decimal, a grouped one, a
    // negative and a word.
    c.rows = {
        {QStringLiteral("姓名"), QStringLiteral("金额"), QStringLiteral("金额"), QStringLiteral("说明"), QStringLiteral("说明")},
        {QStringLiteral("姓名"), QStringLiteral("本月"), QStringLiteral("累计"), QStringLiteral("甲"), QString()},
        {QStringLiteral("张三"), QStringLiteral("1234.5"), QStringLiteral("1,234.50"), QStringLiteral("0012"), QString()},
        {QStringLiteral("李四"), QStringLiteral("-7"), QStringLiteral("abc"), QStringLiteral("2024-01-05"), QStringLiteral("x")},
    };
    return c;
}

// A file that can't be opened reads as empty, the same as an empty file, so callers that must
// notice a vanished file also compare the folder's list of names.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets a fresh fixture and so a temporary folder of its own, which lets tests compare
// the folder's entire listing and notice anything left behind.
class XlsxExport : public ::testing::Test {
protected:
    // Removed with everything in it when the fixture is destroyed, so tests don't delete their
    // workbooks.
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    // An existing workbook from elsewhere: a bold string, a number and a
    // merge on "Sheet1", plus any further (optionally hidden) sheets.
    void makeWorkbook(const QString &file, const QStringList &moreSheets = {}, bool hideMore = false)
    {
        // The workbook owns the sheets and formats created from it; they are valid until
        // workbook_close().
        lxw_workbook *wb = workbook_new(QFile::encodeName(file).constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, "Sheet1");
        lxw_format *bold = workbook_add_format(wb);
        format_set_bold(bold);
        // Rows and columns count from 0 here: (0, 0) is A1, (1, 1) is B2, and the merge from (2,
        // 0) to (2, 1) is A3:B3. expectSheet1Kept() looks for exactly these cells.
        worksheet_write_string(ws, 0, 0, "保留", bold);
        worksheet_write_number(ws, 1, 1, 42, nullptr);
        worksheet_merge_range(ws, 2, 0, 2, 1, "合并", nullptr);
        for (const QString &name : moreSheets) {
            lxw_worksheet *more = workbook_add_worksheet(wb, name.toUtf8().constData());
            // Row 99, column 25 is Z100, well outside the sample table (A1 to E7), so old content
            // that survives a rewrite can't be covered by a new cell.
            worksheet_write_string(more, 99, 25, "旧内容", nullptr);
            // Sheet1 is left visible whatever hideMore says, since a workbook needs at least one
            // visible sheet.
            if (hideMore)
                worksheet_hide(more);
        }
        // Closing is what writes the file and frees the workbook with its sheets and formats, so
        // its result tells whether the file was written.
        ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    }

    // Counterpart of makeWorkbook(): checks that value, cell type, bold format and merge all
    // survived writeSheet() working on another sheet of the same file.
    void expectSheet1Kept(const xlsxtest::Workbook &wb)
    {
        const xlsxtest::Sheet *s = wb.sheet(QStringLiteral("Sheet1"));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->cell(QStringLiteral("A1")).text, QStringLiteral("保留"));
        // The format is looked up through the workbook, so this also fails if the cell's style
        // reference no longer leads to the bold format after styles were added for the new sheet.
        EXPECT_TRUE(wb.format(*s, QStringLiteral("A1")).bold);
        EXPECT_EQ(s->cell(QStringLiteral("B2")).text, QStringLiteral("42"));
        EXPECT_TRUE(s->cell(QStringLiteral("B2")).number);
        // Compares the whole list, so an additional merge on this sheet fails as well as a lost
        // one.
        EXPECT_EQ(s->merges, QStringList{QStringLiteral("A3:B3")});
        EXPECT_EQ(s->cell(QStringLiteral("A3")).text, QStringLiteral("合并"));
    }

    // The sample sheet as written: title block, heads, cells and formats.
    void expectSample(const xlsxtest::Workbook &wb, const QString &name = QStringLiteral("考评平均分表"))
    {
        // Stops here when the sheet is absent, before the lambdas below dereference the pointer.
        const xlsxtest::Sheet *s = wb.sheet(name);
        ASSERT_NE(s, nullptr);
        // Shorthands over the one sheet: text() gives a cell's content, fmt() the format its style
        // leads to in the workbook.
        auto text = [&](const char *ref) { return s->cell(QString::fromLatin1(ref)).text; };
        auto fmt = [&](const char *ref) { return wb.format(*s, QString::fromLatin1(ref)); };
        EXPECT_EQ(text("A1"), QStringLiteral("考评平均分表"));
        EXPECT_EQ(text("A2"), QStringLiteral("第一季度"));
        EXPECT_EQ(text("A3"), QStringLiteral("打印日期：2024年03月05日"));
        // The three title lines span all five columns, A to E; the other three areas come from the
        // heads in rows 4 and 5.
        for (const char *m : {"A1:E1", "A2:E2", "A3:E3", "A4:A5", "B4:C4", "D4:E4"})
            EXPECT_TRUE(s->merges.contains(QString::fromLatin1(m))) << m;
        // No merged areas overlap: the run D4:E4 is not also merged downwards.
        EXPECT_EQ(s->merges.size(), 6) << s->merges.join(QLatin1Char(' ')).toStdString();

        // Each title line has its own font size, by its row: 18, 12 and 10. Heads and body cells
        // share 10.5, checked further down.
        EXPECT_EQ(fmt("A1").fontSize, 18);
        EXPECT_EQ(fmt("A2").fontSize, 12);
        EXPECT_EQ(fmt("A3").fontSize, 10);
        EXPECT_EQ(fmt("A1").horizontal, QStringLiteral("center"));
        EXPECT_EQ(fmt("A3").horizontal, QStringLiteral("right"));
        EXPECT_EQ(fmt("A1").vertical, QStringLiteral("distributed"));

        // Text of a merged head is looked up at the area's top left cell: A4 for A4:A5, B4 for
        // B4:C4. The lower heads B5 and C5 stay separate cells.
        EXPECT_EQ(text("A4"), QStringLiteral("姓名"));
        EXPECT_EQ(text("B4"), QStringLiteral("金额"));
        EXPECT_EQ(text("B5"), QStringLiteral("本月"));
        EXPECT_EQ(text("C5"), QStringLiteral("累计"));
        EXPECT_EQ(fmt("B4").horizontal, QStringLiteral("center"));
        EXPECT_TRUE(fmt("B4").ruled);
        EXPECT_EQ(fmt("B4").fontSize, 10.5);
        // Heads are centred, but a body cell carries no horizontal alignment of its own.
        EXPECT_TRUE(fmt("A6").horizontal.isEmpty());

        struct Expect { const char *ref; const char *text; bool number; const char *numFmt; };
        // The column decides the number format and the content decides the cell type. C6 was given
        // as "1,234.50" and is stored as the number 1234.5. C7 holds "abc", so it stays text yet
        // keeps the numeric column's format. D6 and D7 are in a text column and keep their
        // characters as given.
        const Expect cells[] = {
            {"A6", "张三", false, "@"},        {"B6", "1234.5", true, "0.00_ "},
            {"C6", "1234.5", true, "0.00_ "},  {"D6", "0012", false, "@"},
            {"B7", "-7", true, "0.00_ "},      {"C7", "abc", false, "0.00_ "},
            {"D7", "2024-01-05", false, "@"},  {"E7", "x", false, "@"},
        };
        for (const Expect &e : cells) {
            const xlsxtest::Cell cell = s->cell(QString::fromLatin1(e.ref));
            EXPECT_EQ(cell.text, QString::fromUtf8(e.text)) << e.ref;
            EXPECT_EQ(cell.number, e.number) << e.ref;
            EXPECT_EQ(fmt(e.ref).numFmt, QString::fromLatin1(e.numFmt)) << e.ref;
            EXPECT_TRUE(fmt(e.ref).ruled) << e.ref;
            EXPECT_EQ(fmt(e.ref).fontSize, 10.5) << e.ref;
        }
        // An empty cell of the table is still ruled.
        EXPECT_TRUE(s->cell(QStringLiteral("E6")).empty);
        // E6 comes from a null string in the sample, so the borders have to be written even where
        // there is no value.
        EXPECT_TRUE(fmt("E6").ruled);
        // Widths are looked up by column number counted from 1: 1 is A (15), 2 is B (10) and 4 is
        // D (20).
        EXPECT_EQ(s->widths.value(1), 15);
        EXPECT_EQ(s->widths.value(2), 10);
        EXPECT_EQ(s->widths.value(4), 20);
    }
};

} // namespace

// cellNumber() returns no value for text that must stay text, and the table fixes that boundary.
// Spaces around a number are accepted but not inside it. Commas must separate groups of three, so
// "1,234,567" is a number and "1,23" is not. An exponent needs digits before it, and "1e999" is
// refused because it exceeds the range of a double.
TEST(XlsxCellNumber, PlainDecimalsOnly)
{
    struct Case { const char *text; std::optional<double> value; };
    const Case cases[] = {
        {"1234.5", 1234.5},   {" 12 ", 12},        {"-7", -7},         {"+3.25", 3.25},
        {"1,234.50", 1234.5}, {"1,234,567", 1234567}, {"5.", 5},        {".5", 0.5},
        {"1e3", 1000},        {"0012", 12},
        {"", std::nullopt},   {"abc", std::nullopt}, {"12%", std::nullopt}, {"2024-01-05", std::nullopt},
        {"1,23", std::nullopt}, {".", std::nullopt}, {"-", std::nullopt}, {"e5", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e999", std::nullopt}, {"12 34", std::nullopt},
    };
    // Two empty optionals compare equal, so one comparison covers accepted and refused texts.
    // Exact equality works since the expected values, such as 1234.5 and 3.25, have exact binary
    // forms.
    for (const Case &c : cases)
        EXPECT_EQ(common::xlsx::cellNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST_F(XlsxExport, NewWorkbookHoldsTitleBlockHeadsCellsAndFormats)
{
    const QString file = path(QStringLiteral("新建.xlsx"));
    QString error;
    // The file does not exist yet, so this call takes the path that creates a workbook. The later
    // tests use the same call on existing files.
    ASSERT_TRUE(common::xlsx::writeSheet(file, sampleSheet(), &error)) << error.toStdString();
    const xlsxtest::Workbook wb = xlsxtest::read(file);
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    ASSERT_EQ(wb.sheets.size(), 1);
    expectSample(wb);
    // Only the workbook is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("新建.xlsx")});
}

// The smallest table: with one column a title line covers a single cell, and a merge needs at
// least two, so the sheet must have none.
TEST_F(XlsxExport, OneColumnTableAndOneHeadRow)
{
    SheetContent c;
    c.sheetName = QStringLiteral("单列");
    c.title = QStringLiteral("标题");
    c.dateLine = QStringLiteral("打印日期：2024年03月05日");
    c.columnWidths = {0};
    c.numericColumns = {true};
    // headRows keeps its default here. "2024" is expected as the head in A4 and "3" as the body in
    // A5, below the three title rows, although no subtitle is set.
    c.rows = {{QStringLiteral("2024")}, {QStringLiteral("3")}};
    const QString file = path(QStringLiteral("one.xlsx"));
    QString error;
    ASSERT_TRUE(common::xlsx::writeSheet(file, c, &error)) << error.toStdString();
    const xlsxtest::Workbook wb = xlsxtest::read(file);
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    const xlsxtest::Sheet *s = wb.sheet(QStringLiteral("单列"));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->merges.isEmpty());
    EXPECT_EQ(s->cell(QStringLiteral("A1")).text, QStringLiteral("标题"));
    // The head stays text; the body number is a number; width 0 stays 0.
    EXPECT_FALSE(s->cell(QStringLiteral("A4")).number);
    EXPECT_TRUE(s->cell(QStringLiteral("A5")).number);
    EXPECT_EQ(s->widths.value(1), 0);
}

// Title cells stand over the columns they name: merged over several, a
// single cell over one, -1 reaching the table's last column; rows 1 to 3
// keep their fonts and each cell its alignment.
TEST_F(XlsxExport, TitleCellsAreWrittenOverTheirOwnColumns)
{
    using Cell = common::xlsx::TitleCell;
    SheetContent c = sampleSheet(QStringLiteral("签字"));
    // The sample has 5 columns, so cols - 2 and cols - 1 are 3 and 4, that is D and E.
    const int cols = int(c.columnWidths.size());
    // With four or more columns the right-hand cell starts at C or later, so it stays clear of 审核
    // in A3.
    ASSERT_GE(cols, 4);
    // Differs from the first title cell's text on purpose: finding 标题 in A1 below proves that
    // titleCells take precedence over title.
    c.title = QStringLiteral("不用的标题");
    // Each entry is the title line from 0, the first and last column from 0, the text and the
    // alignment. {0, 0, -1} becomes A1:E1, {1, 0, 1} becomes A2:B2, and {2, 3, 4} becomes D3:E3.
    // {2, 0, 0} is the single cell A3 and isn't merged.
    c.titleCells = {
        {0, 0, -1, QStringLiteral("标题"), Cell::Align::Centre},
        {1, 0, 1, QStringLiteral(" 制表人："), Cell::Align::Left},
        {2, 0, 0, QStringLiteral("审核"), Cell::Align::Left},
        {2, cols - 2, cols - 1, QStringLiteral("日期"), Cell::Align::Right},
    };
    const QString file = path(QStringLiteral("title.xlsx"));
    QString error;
    ASSERT_TRUE(common::xlsx::writeSheet(file, c, &error)) << error.toStdString();
    const xlsxtest::Workbook wb = xlsxtest::read(file);
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    const xlsxtest::Sheet *s = wb.sheet(QStringLiteral("签字"));
    ASSERT_NE(s, nullptr);
    // Turns a column index into its letter, 0 to A and 4 to E. One letter is enough for indexes up
    // to 25.
    const auto col = [](int k) { return QString(QChar(u'A' + k)); };
    for (const QString &m : {QStringLiteral("A1:") + col(cols - 1) + u'1', QStringLiteral("A2:B2"),
                             col(cols - 2) + QStringLiteral("3:") + col(cols - 1) + u'3'})
        EXPECT_TRUE(s->merges.contains(m)) << m.toStdString() << " in " << s->merges.join(u' ').toStdString();
    EXPECT_FALSE(s->merges.contains(QStringLiteral("A3:") + col(cols - 1) + u'3')) << "no line merged across the table";
    EXPECT_EQ(s->cell(QStringLiteral("A1")).text, QStringLiteral("标题"));
    // The leading space is part of the expected text: it must be neither trimmed on writing nor
    // lost as XML whitespace.
    EXPECT_EQ(s->cell(QStringLiteral("A2")).text, QStringLiteral(" 制表人："));
    EXPECT_EQ(s->cell(QStringLiteral("A3")).text, QStringLiteral("审核"));
    EXPECT_EQ(s->cell(col(cols - 2) + u'3').text, QStringLiteral("日期"));
    EXPECT_EQ(wb.format(*s, QStringLiteral("A1")).fontSize, 18);
    EXPECT_EQ(wb.format(*s, QStringLiteral("A1")).horizontal, QStringLiteral("center"));
    EXPECT_EQ(wb.format(*s, QStringLiteral("A2")).fontSize, 12);
    EXPECT_EQ(wb.format(*s, QStringLiteral("A2")).horizontal, QStringLiteral("left"));
    EXPECT_EQ(wb.format(*s, col(cols - 2) + u'3').horizontal, QStringLiteral("right"));
}

TEST_F(XlsxExport, AddingASheetKeepsTheOtherSheets)
{
    const QString file = path(QStringLiteral("old.xlsx"));
    makeWorkbook(file);
    QString error;
    // The file exists and has no sheet of this name, so writeSheet() has to append one, which the
    // order of names below confirms.
    ASSERT_TRUE(common::xlsx::writeSheet(file, sampleSheet(), &error)) << error.toStdString();
    const xlsxtest::Workbook wb = xlsxtest::read(file);
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    ASSERT_EQ(wb.sheets.size(), 2);
    EXPECT_EQ(wb.sheets[0].name, QStringLiteral("Sheet1"));
    EXPECT_EQ(wb.sheets[1].name, QStringLiteral("考评平均分表"));
    expectSheet1Kept(wb);
    expectSample(wb);
    // The workbook's selected sheet stays the only selected one.
    EXPECT_TRUE(wb.sheets[0].selected);
    // If both sheets were marked as selected, a spreadsheet program would open them as a group and
    // apply an edit to both.
    EXPECT_FALSE(wb.sheets[1].selected);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.xlsx")});
}

TEST_F(XlsxExport, RewritingASheetReplacesItsWholeContentAndShowsIt)
{
    const QString file = path(QStringLiteral("old.xlsx"));
    // The sheet to be rewritten starts out hidden, holds old content in Z100 and sits between two
    // others, so replacement, visibility and position are all tested by the same file.
    makeWorkbook(file, {QStringLiteral("考评平均分表"), QStringLiteral("末页")}, true);
    QString error;
    ASSERT_TRUE(common::xlsx::writeSheet(file, sampleSheet(), &error)) << error.toStdString();

    SheetContent smaller = sampleSheet();
    // Drops the second body row. The second write then has less to say than the first, and row 7
    // of the first must not remain.
    smaller.rows.removeLast();
    // rows[0] and rows[1] are heads, so rows[2] is the first body row, which is row 6 on the
    // sheet.
    smaller.rows[2][0] = QStringLiteral("王五");
    ASSERT_TRUE(common::xlsx::writeSheet(file, smaller, &error)) << error.toStdString();

    const xlsxtest::Workbook wb = xlsxtest::read(file);
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    ASSERT_EQ(wb.sheets.size(), 3);
    // Still at index 1: the sheet is replaced in place, not removed and appended after 末页.
    EXPECT_EQ(wb.sheets[1].name, QStringLiteral("考评平均分表"));
    expectSheet1Kept(wb);
    const xlsxtest::Sheet *s = wb.sheet(QStringLiteral("考评平均分表"));
    EXPECT_FALSE(s->hidden);
    EXPECT_EQ(s->cell(QStringLiteral("A6")).text, QStringLiteral("王五"));
    // Checks that the cell itself is gone, not just its text, as an empty cell can still carry
    // borders. A7 comes from the first write, Z100 from the original workbook.
    EXPECT_FALSE(s->cells.contains(QStringLiteral("A7")));
    EXPECT_FALSE(s->cells.contains(QStringLiteral("Z100")));
    EXPECT_EQ(wb.format(*s, QStringLiteral("A1")).fontSize, 18);
    // The other hidden sheet stays as it was.
    const xlsxtest::Sheet *last = wb.sheet(QStringLiteral("末页"));
    EXPECT_TRUE(last->hidden);
    EXPECT_EQ(last->cell(QStringLiteral("Z100")).text, QStringLiteral("旧内容"));
}

TEST_F(XlsxExport, WorkbookWithoutStylesOrWithACalculationChain)
{
    // A minimal package of another program: no styles part, inline strings,
    // a formula listed in the calculation chain of the sheet that is rewritten.
    const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>"
        "</Types>";
    const QByteArray rootRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
        "</Relationships>";
    const QByteArray book =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"数据\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"汇总\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>";
    // The two sheet targets use both allowed forms: a path relative to the xl folder and an
    // absolute one from the package root. Each must resolve to its part.
    const QByteArray bookRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain\" Target=\"calcChain.xml\"/>"
        "</Relationships>";
    // Inline strings keep the text inside the sheet, so the package has no shared strings part
    // either.
    const QByteArray sheet1 =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>原始数据</t></is></c><c r=\"B1\"><v>5</v></c></row></sheetData></worksheet>";
    const QByteArray sheet2 =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\"><f>数据!B1*2</f><v>10</v></c></row></sheetData></worksheet>";
    // The entry names A1 of the sheet with id 2, 汇总, which holds the formula. Rewriting that sheet
    // turns A1 into a title, and a chain entry pointing at a cell without a formula would make the
    // package inconsistent.
    const QByteArray chain =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><calcChain xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<c r=\"A1\" i=\"2\"/></calcChain>";
    const QString file = path(QStringLiteral("foreign.xlsx"));
    ASSERT_TRUE(xlsxtest::writePackage(file, {{QStringLiteral("[Content_Types].xml"), types},
                                              {QStringLiteral("_rels/.rels"), rootRels},
                                              {QStringLiteral("xl/workbook.xml"), book},
                                              {QStringLiteral("xl/_rels/workbook.xml.rels"), bookRels},
                                              {QStringLiteral("xl/worksheets/sheet1.xml"), sheet1},
                                              {QStringLiteral("xl/worksheets/sheet2.xml"), sheet2},
                                              {QStringLiteral("xl/calcChain.xml"), chain}}));

    QString error;
    ASSERT_TRUE(common::xlsx::writeSheet(file, sampleSheet(QStringLiteral("汇总")), &error)) << error.toStdString();
    xlsxtest::Workbook wb = xlsxtest::read(file);
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    ASSERT_EQ(wb.sheets.size(), 2);
    expectSample(wb, QStringLiteral("汇总"));
    const xlsxtest::Sheet *data = wb.sheet(QStringLiteral("数据"));
    EXPECT_EQ(data->cell(QStringLiteral("A1")).text, QStringLiteral("原始数据"));
    EXPECT_EQ(data->cell(QStringLiteral("B1")).text, QStringLiteral("5"));
    // The part and its content type entry must go together, since an entry for a part that isn't
    // there would leave the package inconsistent.
    EXPECT_FALSE(wb.parts.contains(QStringLiteral("xl/calcChain.xml")));
    // An unreadable part becomes an empty array, which the check for the styles entry below then
    // fails.
    const QByteArray newTypes = xlsxtest::readPart(file, QStringLiteral("[Content_Types].xml")).value_or(QByteArray());
    EXPECT_FALSE(newTypes.contains("calcChain"));
    // The package had no styles part, so writing formatted cells has to add one and declare it.
    EXPECT_TRUE(newTypes.contains("/xl/styles.xml"));

    // A further sheet goes into a part of its own.
    ASSERT_TRUE(common::xlsx::writeSheet(file, sampleSheet(QStringLiteral("第三")), &error)) << error.toStdString();
    wb = xlsxtest::read(file);
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    ASSERT_EQ(wb.sheets.size(), 3);
    // sheet1.xml and sheet2.xml are taken, so the new sheet gets the next number rather than
    // overwriting either part.
    EXPECT_EQ(wb.sheets[2].part, QStringLiteral("xl/worksheets/sheet3.xml"));
    expectSample(wb, QStringLiteral("第三"));
    // Checked again after the third sheet was written: extending the styles must leave the style
    // references of 汇总 leading to the same formats.
    expectSample(wb, QStringLiteral("汇总"));
}

TEST_F(XlsxExport, RefusalsLeaveFilesAsTheyWere)
{
    const QString existing = path(QStringLiteral("old.xlsx"));
    // Gives the last case a sheet named "Report" to collide with "report".
    makeWorkbook(existing, {QStringLiteral("Report")});
    const QString text = path(QStringLiteral("notes.xlsx"));
    {
        // The inner scope closes the file, so its content is on disk before the snapshot of the
        // folder is taken. The same holds for the two scopes below.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just some notes\n");
    }
    const QString legacy = path(QStringLiteral("legacy.xls"));
    {
        QFile f(legacy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0'));
    }
    const QString otherZip = path(QStringLiteral("other.xlsx"));
    // A proper zip package without any workbook part, so recognising the zip container alone is
    // not enough to accept it.
    ASSERT_TRUE(xlsxtest::writePackage(otherZip, {{QStringLiteral("readme.txt"), "hello"}}));
    const QString regularFile = path(QStringLiteral("plain"));
    {
        QFile f(regularFile);
        // Creates an empty file. A case below uses its path as if it were a folder.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // mentions is a piece of the message the user must see, so a refusal for the wrong reason
    // fails too.
    struct Case { QString file; QString sheet; const char *mentions; };
    // The cases using a.xlsx fail on the sheet name alone, and that file must not appear.
    // "2024/01/05" is refused for its slashes, 32 characters for exceeding 31. "report" against
    // the existing "Report" is refused rather than treated as a rewrite or a new sheet, because
    // spreadsheet programs compare sheet names without regard to case.
    const QList<Case> cases = {
        {path(QStringLiteral("a.xlsx")), QStringLiteral("a[b"), "[ ]"},
        {path(QStringLiteral("a.xlsx")), QStringLiteral("a]b"), "[ ]"},
        {path(QStringLiteral("a.xlsx")), QStringLiteral("a:b"), "[ ]"},
        {path(QStringLiteral("a.xlsx")), QStringLiteral("a*b"), "[ ]"},
        {path(QStringLiteral("a.xlsx")), QStringLiteral("a?b"), "[ ]"},
        {path(QStringLiteral("a.xlsx")), QStringLiteral("2024/01/05"), "[ ]"},
        {path(QStringLiteral("a.xlsx")), QStringLiteral("a\\b"), "[ ]"},
        {path(QStringLiteral("a.xlsx")), QString(32, QLatin1Char('x')), "31"},
        {path(QStringLiteral("a.xlsx")), QStringLiteral("'ab"), "单引号"},
        {path(QStringLiteral("a.xlsx")), QString(), "不能为空"},
        {dir.filePath(QStringLiteral("missing/a.xlsx")), QStringLiteral("表"), "不存在"},
        {regularFile + QStringLiteral("/a.xlsx"), QStringLiteral("表"), "不存在"},
        {dir.path(), QStringLiteral("表"), "文件夹"},
        {text, QStringLiteral("表"), "不是Excel工作簿"},
        {otherZip, QStringLiteral("表"), "不是Excel工作簿"},
        {legacy, QStringLiteral("表"), ".xls"},
        {path(QStringLiteral("new.xls")), QStringLiteral("表"), ".xlsx"},
        {path(QStringLiteral("new.txt")), QStringLiteral("表"), ".xlsx"},
        {existing, QStringLiteral("report"), "大小写"},
    };
    // Taken after the last fixture file is made and before the first refusal. Hidden entries are
    // included so that a leftover temporary file would show.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QHash<QString, QByteArray> contents;
    for (const QString &f : before)
        contents.insert(f, fileBytes(dir.filePath(f)));

    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(common::xlsx::writeSheet(c.file, sampleSheet(c.sheet), &error)) << c.file.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.mentions))) << error.toStdString();
    }
    // Rows without any column are refused as well. The sheet name and path are valid here, so the
    // missing columns are the reason.
    SheetContent noColumns = sampleSheet();
    noColumns.columnWidths.clear();
    QString error;
    EXPECT_FALSE(common::xlsx::writeSheet(path(QStringLiteral("a.xlsx")), noColumns, &error));
    EXPECT_FALSE(error.isEmpty());

    // entryList() sorts by name by default, so equal lists mean that nothing was added, removed or
    // renamed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    for (const QString &f : before)
        EXPECT_EQ(fileBytes(dir.filePath(f)), contents.value(f)) << f.toStdString();
}

// checkSheetName() returns an empty string for a usable name and a message otherwise. The limit
// counts characters, not bytes: 31 of 表 pass although they take 93 bytes in UTF-8.
TEST(XlsxSheetName, LimitsOfTheName)
{
    EXPECT_TRUE(common::xlsx::checkSheetName(QString(31, QChar(u'表'))).isEmpty());
    // The full-width colon is allowed; the ASCII colon is among the characters refused in the test
    // above.
    EXPECT_TRUE(common::xlsx::checkSheetName(QStringLiteral("发送日期：2024-01-01至2024-01-31")).isEmpty());
    EXPECT_FALSE(common::xlsx::checkSheetName(QString(32, QChar(u'表'))).isEmpty());
    // An apostrophe inside the name is fine, whereas the leading one in "'ab" is refused above.
    EXPECT_TRUE(common::xlsx::checkSheetName(QStringLiteral("a'b")).isEmpty());
}

// The export dialog driven as a user would: Config from a caller's grid,
// ticks in the column list, the file chooser, 确定 and 退出; the workbook is
// read back with the test reader.
#include "common/frmtoexcel.h"
#include "platform/clock.h"
#include "platform/flexgrid.h"
#include "platform/storedfile.h"
#include "scripted_dialogs.h"
#include "xlsx_reader.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Delivers the pending deleteLater() events to their objects at once, since a test body does not
// go back to an event loop that would do it. Call it after a click that may close the dialog and
// before asking openInstance() whether the dialog is gone.
void processDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Gives each test its own temporary folder, scripted answers and source grid. The dialog is a
// single instance reached through openInstance() and is not owned here, so TearDown has to get rid
// of it before the members are destroyed.
class ToExcel : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    // Held by pointer so that a test can destroy the source grid while the dialog is still open,
    // as ClosedSourceGridIsReportedNotRead does.
    std::unique_ptr<platform::FlexGrid> grid = std::make_unique<platform::FlexGrid>();
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // declaration. Nothing exists at this path until a test exports.
    QString file = dir.filePath(QStringLiteral("排序.xlsx"));

    void SetUp() override
    {
        // Fixes the day, because the export writes a print date: the workbook test expects
        // 2024年03月05日 in A3.
        platform::setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 30)); });
        // A two-row head: 姓名 (padded with blanks) spans both rows, 金额
        // over 本月发生额 and 累计, a column without a head, 备注 over itself.
        grid->setFixedCols(0);
        grid->setCols(5);
        grid->setRows(4);
        grid->setFixedRows(2);
        const QStringList upper = {QStringLiteral("姓名    "), QStringLiteral("金额"), QStringLiteral("金额"), QString(), QStringLiteral("备注")};
        const QStringList lower = {QStringLiteral("姓名    "), QStringLiteral("本月发生额"), QStringLiteral("累计"), QString(), QStringLiteral("备注")};
        // The values probe the conversions: 1234.5 sits in a right-aligned column and must arrive
        // as a number, while 0012 sits in a left-aligned one and must stay text, or its leading
        // zeros would be lost.
        const QStringList row2 = {QStringLiteral("张三"), QStringLiteral("1234.5"), QStringLiteral("2000"), QStringLiteral("隐藏"), QStringLiteral("0012")};
        const QStringList row3 = {QStringLiteral("李四"), QStringLiteral("-7"), QString(), QStringLiteral("隐藏"), QStringLiteral("好")};
        for (int c = 0; c < 5; ++c) {
            grid->setTextMatrix(0, c, upper[c]);
            grid->setTextMatrix(1, c, lower[c]);
            grid->setTextMatrix(2, c, row2[c]);
            grid->setTextMatrix(3, c, row3[c]);
            grid->setColWidth(c, 1500);
        }
        // 姓名 and 备注 left (text), 金额 right (numbers), the headless
        // column general; the heads centred, except 备注's, which is general.
        grid->setColAlignment(0, platform::FlexGrid::flexAlignLeftCenter);
        grid->setColAlignment(1, platform::FlexGrid::flexAlignRightCenter);
        grid->setColAlignment(2, platform::FlexGrid::flexAlignRightCenter);
        grid->setColAlignment(3, platform::FlexGrid::flexAlignGeneral);
        grid->setColAlignment(4, platform::FlexGrid::flexAlignLeftCenter);
        for (int c = 0; c < 4; ++c)
            grid->setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);
        grid->setColAlignmentFixed(4, platform::FlexGrid::flexAlignGeneral);
    }
    void TearDown() override
    {
        // A test may end with the dialog still open, after a refusal for example. Left alone, it
        // would be handed to the next test by Show(), with the old path still in its box.
        if (frmToExcel *d = frmToExcel::openInstance())
            d->close();
        processDeletes();
        platform::setClock({});
    }

    // Mind the order of the arguments: the second is the sheet name and lands in Text1[2], the
    // third is the title and lands in Text1[1].
    frmToExcel *show() { return frmToExcel::Show(*grid, QStringLiteral("排序表"), QStringLiteral("考评排序表")); }
};

} // namespace

TEST_F(ToExcel, ConfigListsTheColumnsTicked)
{
    frmToExcel *d = show();
    EXPECT_TRUE(d->isVisible());
    // Being modeless, the dialog leaves the caller's window usable, so the source grid can change
    // or disappear before the export is started.
    EXPECT_FALSE(d->isModal());
    EXPECT_EQ(d->Text1[0]->text(), QString());
    EXPECT_EQ(d->Text1[1]->text(), QStringLiteral("考评排序表"));
    EXPECT_EQ(d->Text1[2]->text(), QStringLiteral("排序表"));
    EXPECT_TRUE(d->Check1->isChecked());
    EXPECT_EQ(d->Check1->text(), QStringLiteral("输出后打开工作簿"));
    ASSERT_EQ(d->Grid1->Cols(), 5);
    // Each column by its own head: the lower row, the one under a head
    // shared by several.
    const QStringList heads = {QStringLiteral("姓名"), QStringLiteral("本月发生额"), QStringLiteral("累计"), QString(),
                               QStringLiteral("备注")};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(d->Grid1->TextMatrix(0, c), heads[c]) << c;
        // Row 1 of the list holds the ticks. A column without a head starts unticked, and the next
        // check wants it hidden by a zero width, with the other columns visible.
        EXPECT_EQ(d->Grid1->TextMatrix(1, c), c == 3 ? QString() : QStringLiteral("√")) << c;
        EXPECT_EQ(d->Grid1->ColWidth(c) == 0, c == 3) << c;
        // Each head the user picks by is shown whole, not cut.
        EXPECT_EQ(d->Grid1->shownText(0, c), heads[c]) << c;
    }
    // Fitted to the heads (the longer head gives the wider column), except
    // where the head's alignment is general: that column keeps its width.
    EXPECT_GT(d->Grid1->ColWidth(1), d->Grid1->ColWidth(0));
    EXPECT_NE(d->Grid1->ColWidth(0), 1500);
    EXPECT_EQ(d->Grid1->ColWidth(4), 1500);
    EXPECT_EQ(d->Grid1->ColAlignmentFixed(4), platform::FlexGrid::flexAlignGeneral);
}

TEST_F(ToExcel, TickedColumnsAreWrittenAndTheDialogCloses)
{
    frmToExcel *d = show();
    // The list keeps the source grid's column numbers, so column 2 here is 累计. A double click and
    // a single click on the tick row both toggle the mark.
    d->Grid1->DblClick(1, 2); // untick 金额(累计)
    d->Grid1->DblClick(1, 4); // untick 备注 …
    d->Grid1->Click(1, 4);    // … and tick it again
    EXPECT_EQ(d->Grid1->TextMatrix(1, 2), QString());
    EXPECT_EQ(d->Grid1->TextMatrix(1, 4), QStringLiteral("√"));
    // Tag supplies the line under the title, read back from A2 below.
    d->Tag = QStringLiteral("第一季度");
    d->Text1[0]->setText(file);
    d->Check1->setChecked(false);
    d->Command2->click();
    processDeletes();
    EXPECT_EQ(frmToExcel::openInstance(), nullptr);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_TRUE(dialogs.shellOpened.isEmpty());

    const xlsxtest::Workbook wb = xlsxtest::read(file);
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    const xlsxtest::Sheet *s = wb.sheet(QStringLiteral("排序表"));
    ASSERT_NE(s, nullptr);
    auto text = [&](const char *ref) { return s->cell(QString::fromLatin1(ref)).text; };
    EXPECT_EQ(text("A1"), QStringLiteral("考评排序表"));
    EXPECT_EQ(text("A2"), QStringLiteral("第一季度"));
    EXPECT_EQ(text("A3"), QStringLiteral("打印日期：2024年03月05日"));
    // Columns 姓名, 金额 (本月发生额), 备注, packed from A, the heads without
    // their blanks.
    EXPECT_EQ(text("A4"), QStringLiteral("姓名"));
    // Source columns 0, 1 and 4 become A, B and C, and source row r becomes sheet row r + 4: head
    // rows 0 and 1 land in 4 and 5, the first data row 2 in 6.
    EXPECT_EQ(text("B4"), QStringLiteral("金额"));
    EXPECT_EQ(text("B5"), QStringLiteral("本月发生额"));
    EXPECT_EQ(text("C4"), QStringLiteral("备注"));
    EXPECT_EQ(text("A6"), QStringLiteral("张三"));
    EXPECT_EQ(text("B6"), QStringLiteral("1234.5"));
    EXPECT_TRUE(s->cell(QStringLiteral("B6")).number);
    EXPECT_EQ(text("C6"), QStringLiteral("0012"));
    EXPECT_FALSE(s->cell(QStringLiteral("C6")).number);
    // Three ticked columns fill A to C, so a cell in D would mean that an unticked column got
    // through or that a gap was left.
    EXPECT_FALSE(s->cells.contains(QStringLiteral("D6")));
    QStringList merges = s->merges;
    // Sorted so that the comparison does not depend on the order in which the merges were written.
    merges.sort();
    // The three top lines span the width of the ticked columns. 姓名 and 备注 repeat their text in
    // both head rows and merge downwards. 金额 would span two columns, but with 累计 unticked it
    // covers B alone and needs no merge.
    EXPECT_EQ(merges, (QStringList{QStringLiteral("A1:C1"), QStringLiteral("A2:C2"), QStringLiteral("A3:C3"),
                                   QStringLiteral("A4:A5"), QStringLiteral("C4:C5")}));
    EXPECT_EQ(s->widths.value(1), 15);
    EXPECT_EQ(wb.format(*s, QStringLiteral("B6")).numFmt, QStringLiteral("0.00_ "));
    // "@" is the spreadsheet format for text, which keeps an entry as it was typed.
    EXPECT_EQ(wb.format(*s, QStringLiteral("A6")).numFmt, QStringLiteral("@"));
}

TEST_F(ToExcel, TickedCheckBoxOpensTheWorkbookAfterwards)
{
    frmToExcel *d = show();
    d->Text1[0]->setText(dir.filePath(QStringLiteral("打开")));
    // Check1 is left as the dialog sets it, which is ticked. The typed name has no extension, so
    // the file written and the path handed to the shell must both carry the added .xlsx.
    d->Command2->click();
    const QString written = dir.filePath(QStringLiteral("打开.xlsx"));
    EXPECT_TRUE(QFile::exists(written));
    EXPECT_EQ(dialogs.shellOpened, QStringList{written});
}

TEST_F(ToExcel, FileChooserFillsThePath)
{
    frmToExcel *d = show();
    // One scripted file name serves one chooser. The second click below finds none left, which
    // counts as cancelling.
    dialogs.files = {file};
    d->Command1->click();
    // The box may show the path with the platform's own separators, so it is converted back before
    // comparing with Qt's form.
    EXPECT_EQ(QDir::fromNativeSeparators(d->Text1[0]->text()), file);
    d->Command1->click(); // cancelled: the path stays
    EXPECT_EQ(QDir::fromNativeSeparators(d->Text1[0]->text()), file);
}

// With no folder typed, the chooser starts in the documents folder, and a
// bare name is written there, never in the program's working folder.
TEST_F(ToExcel, TheChooserStartsInTheDocumentsFolderWhereABareNameIsWritten)
{
    QStandardPaths::setTestModeEnabled(true);
    frmToExcel *d = show();
    d->Text1[0]->clear();
    d->Command1->click();
    d->Text1[0]->setText(file);
    d->Command1->click();
    ASSERT_EQ(dialogs.saveDialogs.size(), 2);
    // Entry 1 of a recorded save dialog is its starting folder. The first click came with an empty
    // box, the second with a full path, whose folder is then used.
    EXPECT_EQ(dialogs.saveDialogs[0][1], platform::DocumentsFolder());
    EXPECT_EQ(dialogs.saveDialogs[1][1], dir.path());

    d->Text1[0]->setText(QStringLiteral("排序结果"));
    d->Check1->setChecked(false);
    d->Command2->click();
    const QString written = QDir(platform::DocumentsFolder()).filePath(QStringLiteral("排序结果.xlsx"));
    EXPECT_TRUE(xlsxtest::read(written).ok) << written.toStdString();
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("排序结果.xlsx"))));
    QDir(platform::DocumentsFolder()).removeRecursively();
    QStandardPaths::setTestModeEnabled(false);
}

// A name without its extension, typed or chosen, is asked about before the
// workbook of that name is written over: No leaves its bytes.
TEST_F(ToExcel, ANameCompletedToAnExistingWorkbookIsAskedAbout)
{
    // A workbook there before (the writer replaces workbooks only).
    {
        frmToExcel *d = show();
        d->Text1[0]->setText(file);
        d->Check1->setChecked(false);
        d->Command2->click();
        processDeletes();
    }
    QByteArray earlier;
    {
        QFile there(file);
        ASSERT_TRUE(there.open(QIODevice::ReadOnly));
        earlier = there.readAll();
    }
    // The extra bytes make the old file differ from what an export would write, so a rewrite that
    // should not have happened cannot pass for the untouched file.
    earlier += "earlier";
    const auto putBack = [&] {
        QFile there(file);
        ASSERT_TRUE(there.open(QIODevice::WriteOnly | QIODevice::Truncate));
        there.write(earlier);
    };
    const auto bytes = [&] {
        // A file that cannot be opened gives an empty array, which never equals the non-empty
        // earlier bytes, so a deleted workbook fails the check too.
        QFile there(file);
        return there.open(QIODevice::ReadOnly) ? there.readAll() : QByteArray();
    };
    const QString question = QStringLiteral("“排序.xlsx”已存在。\n要替换它吗？");
    const QString bare = dir.filePath(QStringLiteral("排序"));
    // No comes first: it leaves the dialog open, and the next round's Show() returns that same
    // one. Yes then closes it, so the chooser part below starts with a new dialog.
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer);
        putBack();
        // Typed into the box.
        dialogs.clear();
        dialogs.answers = {answer};
        frmToExcel *d = show();
        d->Text1[0]->setText(bare);
        d->Check1->setChecked(false);
        d->Command2->click();
        processDeletes();
        EXPECT_EQ(dialogs.texts(), QStringList{question});
        if (answer == ui::vbNo) {
            EXPECT_EQ(bytes(), earlier);
            EXPECT_EQ(frmToExcel::openInstance(), d) << "the window stays";
        } else {
            EXPECT_TRUE(xlsxtest::read(file).ok);
            EXPECT_EQ(frmToExcel::openInstance(), nullptr);
        }
    }
    // Chosen in the file chooser: No goes back to it, and cancelling it
    // leaves the path as it was.
    putBack();
    dialogs.clear();
    frmToExcel *d = show();
    d->Text1[0]->setText(QStringLiteral("别的"));
    // Only one name is scripted. Answering No to the question opens the chooser a second time,
    // which finds no name and is cancelled, hence two save dialogs and an unchanged path.
    dialogs.files = {bare};
    dialogs.answers = {ui::vbNo};
    d->Command1->click();
    EXPECT_EQ(dialogs.texts(), QStringList{question});
    EXPECT_EQ(dialogs.saveDialogs.size(), 2);
    EXPECT_EQ(d->Text1[0]->text(), QStringLiteral("别的"));
    dialogs.clear();
    dialogs.files = {bare};
    dialogs.answers = {ui::vbYes};
    d->Command1->click();
    // After Yes the box holds the completed name with .xlsx, not the bare one that was chosen.
    EXPECT_EQ(QDir::fromNativeSeparators(d->Text1[0]->text()), file);
    EXPECT_EQ(bytes(), earlier) << "nothing written before 确定";
}

TEST_F(ToExcel, RefusalsKeepTheDialogOpenAndWriteNothing)
{
    // Each case spoils one input of an otherwise valid export through set, and messages lists the
    // expected boxes in order. In the "no column" case the double click on headless column 3,
    // unticked from the start, must not tick it, or a column would be selected after all.
    struct Case {
        const char *name;
        std::function<void(frmToExcel *)> set;
        QStringList messages;
    };
    const QList<Case> cases = {
        {"empty title", [](frmToExcel *d) { d->Text1[1]->clear(); }, {QStringLiteral("请输入标题内容")}},
        {"empty sheet name", [](frmToExcel *d) { d->Text1[2]->clear(); }, {QStringLiteral("请输入标题内容")}},
        {"empty path", [](frmToExcel *d) { d->Text1[0]->clear(); },
         {QStringLiteral("请确定输出的文件名"), QStringLiteral("输出到Execl失败: ")}},
        {"bad sheet name", [](frmToExcel *d) { d->Text1[2]->setText(QStringLiteral("2024/03")); },
         {QStringLiteral("输出到Execl失败: 工作表名称“2024/03”不能包含以下字符：[ ] : * ? / \\")}},
        {"no column", [](frmToExcel *d) { for (int c = 0; c < 5; ++c) d->Grid1->DblClick(1, c); },
         {QStringLiteral("输出到Execl失败: 没有选择要输出的列，请在列名下打“√”")}},
    };
    for (const Case &c : cases) {
        dialogs.clear();
        // The refused dialog is still open, so this returns the same one with title, sheet name
        // and ticks set anew. The path survives a new Config and is therefore typed again for
        // every case.
        frmToExcel *d = show();
        d->Text1[0]->setText(file);
        c.set(d);
        d->Command2->click();
        processDeletes();
        EXPECT_EQ(dialogs.texts(), c.messages) << c.name;
        EXPECT_EQ(frmToExcel::openInstance(), d) << c.name;
        EXPECT_FALSE(QFile::exists(file)) << c.name;
    }
    // Hidden files are listed as well, so a temporary file left behind by a refused export would
    // also show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(ToExcel, FileNameMessagesAreTitledAsEveryBoxOfTheProgram)
{
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Tavrin"));
    // The application name is global to the test program. The guard puts it back even when the
    // ASSERT below leaves the test early.
    const auto restore = qScopeGuard([&] { QCoreApplication::setApplicationName(name); });
    frmToExcel *d = show();
    // No path was typed, so this click brings the two boxes of the "empty path" refusal.
    d->Command2->click();
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Tavrin"));
    EXPECT_EQ(dialogs.messages[1].title, QStringLiteral("Tavrin"));
    EXPECT_EQ(dialogs.messages[1].icon(), ui::Icon::Information);
}

TEST_F(ToExcel, ClosedSourceGridIsReportedNotRead)
{
    frmToExcel *d = show();
    d->Text1[0]->setText(file);
    // Destroys the grid that the dialog was configured from. The export has to notice this and
    // report it instead of reaching for the dead object.
    grid.reset();
    d->Command2->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("输出到Execl失败: 要输出的表格已经关闭")});
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(ToExcel, SecondConfigRebuildsTheListAndKeepsThePath)
{
    frmToExcel *d = show();
    d->Text1[0]->setText(file);
    // Unticks the first column, so that the tick found there after the second Config proves the
    // list was rebuilt, not merely relabelled.
    d->Grid1->DblClick(1, 0);
    platform::FlexGrid other;
    other.setFixedCols(0);
    other.setCols(2);
    other.setTextMatrix(0, 0, QStringLiteral("部门"));
    other.setTextMatrix(0, 1, QStringLiteral("人数"));
    EXPECT_EQ(frmToExcel::Show(other, QStringLiteral("汇总"), QStringLiteral("人数汇总")), d);
    EXPECT_EQ(d->Text1[0]->text(), file);
    EXPECT_EQ(d->Text1[2]->text(), QStringLiteral("汇总"));
    ASSERT_EQ(d->Grid1->Cols(), 2);
    EXPECT_EQ(d->Grid1->TextMatrix(1, 0), QStringLiteral("√"));

    // 退出 closes without writing; the next Config starts afresh.
    d->Command3->click();
    processDeletes();
    EXPECT_EQ(frmToExcel::openInstance(), nullptr);
    EXPECT_FALSE(QFile::exists(file));
    // The path outlives a new Config on an open dialog but not the dialog itself: once closed and
    // deleted, the next one begins with an empty box.
    EXPECT_EQ(show()->Text1[0]->text(), QString());
}

// Columns count from 0 and rows are taken as given. Column 26 is 1 * 26 + 0, hence AA, and 155 is
// 5 * 26 + 25, hence EZ, the last one named. Column 156 and negative columns give an empty string.
TEST(ToExcelRangeNom, CellNames)
{
    struct Case { int col, row; const char *name; };
    const Case cases[] = {{0, 4, "A4"}, {25, 4, "Z4"}, {26, 10, "AA10"}, {51, 1, "AZ1"},
                          {52, 2, "BA2"}, {155, 5, "EZ5"}, {156, 5, ""}, {-1, 1, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(frmToExcel::RangeNom(c.col, c.row), QString::fromLatin1(c.name)) << c.col;
}

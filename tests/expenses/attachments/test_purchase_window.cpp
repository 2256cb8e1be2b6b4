// The purchase payment details: the claim's payments with a total row, a
// line's plan with each balance counted once, and the workbook export.
#include "claim_fixture.h"

#include "expenses/attachments/purchase_window.h"
#include "expenses/purchase_schema.h"
#include "../../common/xlsx_reader.h"
#include "scripted_dialogs.h"
#include "common/lookups.h"
#include "platform/storedfile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace expenses;
using namespace expenses::attachments;

namespace {

// What 导出Excel says once the workbook is written: it names the file.
QString ExportedText(const QString &workbook)
{
    return QStringLiteral("物资采购报销表导出成功!\n") + platform::WrittenFileText(workbook);
}

// The claim tables with the purchase tables.
const testsupport::Prepared &PurchaseTables()
{
    // Built at the first call and then shared by the tests of this process. The purchase tables go
    // on top of the claim tables, under a content name of their own.
    static const testsupport::Prepared p{QStringLiteral("claims_purchases"), [](const db::Db &d) {
                                             ClaimTest::FillClaimTables(d);
                                             CreatePurchaseTables(d);
                                         },
                                         true};
    return p;
}

// One order line of 10 x 15 = 150 carries two plans: 100 with 90 paid, and 50 with nothing paid.
// Two claims paid on the first plan, 60 and a voided 30, so the views must differ: a claim shows
// its own payment, the line's plan shows both.
class PurchaseTest : public ClaimTest {
protected:
    PurchaseTest() : ClaimTest(PurchaseTables()) {}
    qint64 claim = 0, other = 0, line = 0;
    void SetUp() override
    {
        ClaimTest::SetUp();
        claim = makeClaim({});
        other = makeClaim({});
        const qint64 order = d.insert(QStringLiteral("INSERT INTO KC采购单 (采购单编号) VALUES ('0012')"));
        line = d.insert(QStringLiteral("INSERT INTO KC采购单清单 (采购单ID, 物品编号, 名称, 单位, 采购数量, 采购单价, 金额) VALUES (?, 'W1', '纸', '箱', 10, 15, 150)"),
                        {order});
        // The 90 paid is the sum of the 60 and the 30 recorded below, so the plan has 100 - 90 =
        // 10 open. Its ID is kept because both payments refer to it.
        const qint64 p1 = d.insert(QStringLiteral("INSERT INTO KC采购付款计划 (采购单清单ID, 计划日期, 计划金额, 已付金额) VALUES (?, ?, 100, 90)"),
                                   {line, QDate(2011, 5, 1)});
        d.insert(QStringLiteral("INSERT INTO KC采购付款计划 (采购单清单ID, 计划日期, 计划金额, 已付金额) VALUES (?, ?, 50, 0)"), {line, QDate(2011, 6, 1)});
        // Two payments against the first plan: this claim's and another's, voided.
        d.exec(QStringLiteral("INSERT INTO KC采购付款记录 (计划ID, 报销单ID, 金额, 付款日期, 发票编号, 供应商) VALUES (?, ?, 60, ?, '007', '晨光')"),
               {p1, claim, QDate(2011, 5, 2)});
        // Belongs to the other claim, so it must stay out of the first claim's payments but still
        // appear in the line's plan.
        d.exec(QStringLiteral("INSERT INTO KC采购付款记录 (计划ID, 报销单ID, 金额, 付款日期, 处理结果) VALUES (?, ?, 30, ?, '作废')"),
               {p1, other, QDate(2011, 5, 3)});
    }
};

TEST_F(PurchaseTest, PaymentsPlanAndBalances)
{
    const PurchasePayments pay = LoadPurchasePayments(d, claim);
    ASSERT_EQ(pay.rows.size(), 2);
    // mid(1, 11) compares columns 1 to 11 and leaves out column 0. Counted that way, the paid
    // amount 60.00 is column 8, the same column the total is read from below.
    EXPECT_EQ(pay.rows[0].mid(1, 11), (QStringList{QStringLiteral("0012"), QStringLiteral("W1 纸"), QStringLiteral("箱"), QStringLiteral("15.00"),
                                                   QStringLiteral("10"), QStringLiteral("150.00"), QStringLiteral("100.00"),
                                                   QStringLiteral("60.00"), QStringLiteral("2011-05-02"), QStringLiteral("007"),
                                                   QStringLiteral("晨光")}));
    EXPECT_EQ(pay.rows[1][1], QStringLiteral("合计"));
    EXPECT_EQ(pay.rows[1][8], QStringLiteral("60.00"));
    // No claim has ID 0. Without payments the total row is left out too, so a caller cannot count
    // on a last row being there.
    EXPECT_TRUE(LoadPurchasePayments(d, 0).rows.isEmpty());

    const PaymentPlan plan = LoadPaymentPlan(d, line);
    // Two payments of the first plan, and one row for the second, which has none.
    ASSERT_EQ(plan.rows.size(), 3);
    EXPECT_TRUE(plan.rows[1][5].endsWith(QStringLiteral(" 作废")));
    EXPECT_EQ(plan.rows[2][4], QString()) << "a plan without payments";
    // Adding up row by row would take the first plan's 10 twice and give 70.
    EXPECT_EQ(plan.balance, QStringLiteral("60.00")) << "10 open of the first plan, once, and 50 of the second";
}

TEST_F(PurchaseTest, WindowFindsTheClaimFromTheLineAndExports)
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    Frm物资采购报销详细信息 w;
    // With an empty claim tag the window has to go from the detail line to its claim. Both
    // properties are set before show(), and the events are processed before the rows are counted.
    w.setProperty("Label1.Tag", QString());
    w.setProperty("LineId", QString::number(firstLineOf(claim)));
    w.show();
    QApplication::processEvents();
    ASSERT_EQ(w.MSFlexGrid1->rowCount(), 2);
    // "查看支付计划" on the total row does nothing.
    w.MSFlexGrid1->setCurrentCell(1, 1);
    // setCurrentCell does not emit cellClicked, so the click is sent by hand.
    Q_EMIT w.MSFlexGrid1->cellClicked(1, 1);
    w.Command2->click();
    EXPECT_FALSE(w.Picture1->isVisible());
    w.MSFlexGrid1->setCurrentCell(0, 1);
    w.Command2->click();
    EXPECT_TRUE(w.Picture1->isVisible());
    EXPECT_EQ(w.Label2_1->text(), QStringLiteral("余额合计：60.00"));
    // The two payment rows of the first plan share one cell in column 6.
    EXPECT_EQ(w.MSFlexGrid2->rowSpan(0, 6), 2);
    // A resize closes the plan; opened again it stands above the buttons.
    w.resize(w.width() + 40, w.height() + 60);
    QApplication::processEvents();
    EXPECT_FALSE(w.Picture1->isVisible());
    w.Command2->click();
    EXPECT_TRUE(w.Picture1->isVisible());
    // QRect::bottom() is top + height - 1, so a panel that ends right where the button begins
    // still passes: top 100 and height 50 give 149 against 150.
    EXPECT_LT(w.Picture1->geometry().bottom(), w.Command2->y());

    const QString path = dir.filePath(QStringLiteral("采购.xlsx"));
    dialogs.files = {path};
    w.Command4->click();
    EXPECT_EQ(dialogs.lastText(), ExportedText(path));
    const xlsxtest::Workbook book = xlsxtest::read(path);
    ASSERT_TRUE(book.ok) << book.error.toStdString();
    const xlsxtest::Sheet *sheet = book.sheet(QStringLiteral("采购报销表"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->cell(QStringLiteral("A1")).text, QStringLiteral("物资采购报销表"));
    // Rows 1 to 3 are the title block and row 4 the headings, so the payment is in row 5 and the
    // total in row 6.
    EXPECT_EQ(sheet->cell(QStringLiteral("B5")).text, QStringLiteral("0012")) << "order numbers keep their zeros";
    EXPECT_EQ(sheet->cell(QStringLiteral("B6")).text, QStringLiteral("合计"));
    EXPECT_TRUE(sheet->cell(QStringLiteral("I6")).number);
    EXPECT_EQ(sheet->cell(QStringLiteral("I6")).text.toDouble(), 60.0);

    // A place that cannot be written: a message, no file.
    dialogs.files = {dir.filePath(QStringLiteral("none/x.xlsx"))};
    w.Command4->click();
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("错误码:")));
    dialogs.files.clear();
    w.Command4->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("您取消了导出操作！"));
}

// The export as the user names it: whatever extension the chosen name has
// (or none), the workbook is "<name>.xlsx"; its title block stands where the
// sheet's layout puts it.
TEST_F(PurchaseTest, ExportNamesTheWorkbookAndLaysOutTheTitleBlock)
{
    QTemporaryDir dir;
    // A folder with a dot in its name: the extension must be looked for in the file name alone, or
    // x.y/无扩展名 would be cut off after the x.
    QDir(dir.path()).mkdir(QStringLiteral("x.y"));
    ScriptedDialogs dialogs;
    Frm物资采购报销详细信息 w;
    w.setProperty("Label1.Tag", QString::number(claim));
    w.show();
    QApplication::processEvents();
    ASSERT_EQ(w.MSFlexGrid1->rowCount(), 2);

    struct Case {
        const char *chosen, *written;
    };
    // Only the last extension is replaced, so a.b.c becomes a.b.xlsx. The order of the cases
    // matters: a.b.c writes the workbook that a.b.xls then finds in its way.
    const Case cases[] = {
        {"报表.xls", "报表.xlsx"},     {"报表2.XLSX", "报表2.xlsx"}, {"报表3", "报表3.xlsx"},
        {"a.b.c", "a.b.xlsx"},        {"a.b.xls", "a.b.xlsx"},     {"x.y/无扩展名", "x.y/无扩展名.xlsx"},
    };
    for (const Case &c : cases) {
        const QString chosen = dir.filePath(QString::fromUtf8(c.chosen));
        EXPECT_EQ(PurchaseWorkbookPath(chosen), dir.filePath(QString::fromUtf8(c.written))) << c.chosen;
        dialogs.files = {chosen};
        dialogs.answers = {ui::vbYes}; // a.b.xls: a.b.xlsx is there by now
        w.Command4->click();
        // The message names the workbook written, not the name typed.
        EXPECT_EQ(dialogs.lastText(), ExportedText(dir.filePath(QString::fromUtf8(c.written)))) << c.chosen;
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString::fromUtf8(c.written)))) << c.chosen;
    }
    // A name that becomes a workbook there already is asked about first:
    // No leaves it as it was and goes back to the chooser.
    QByteArray earlier;
    {
        QFile workbook(dir.filePath(QStringLiteral("报表.xlsx")));
        ASSERT_TRUE(workbook.open(QIODevice::ReadOnly));
        earlier = workbook.readAll();
    }
    // Neither typed name exists as a file; both turn into 报表3.xlsx, which does. The question must
    // therefore be about the final name.
    for (const char *chosen : {"报表3", "报表3.txt"}) {
        QFile there(dir.filePath(QStringLiteral("报表3.xlsx")));
        ASSERT_TRUE(there.open(QIODevice::WriteOnly | QIODevice::Truncate));
        there.write(earlier);
        // Closing flushes the bytes to disk before the export looks at the file, and lets the same
        // QFile be opened again for reading.
        there.close();
        // The texts and the number of save dialogs are compared in full below, so those of earlier
        // exports must go first.
        dialogs.clear();
        dialogs.files = {dir.filePath(QString::fromUtf8(chosen))};
        dialogs.answers = {ui::vbNo};
        w.Command4->click();
        // One name and one answer are scripted. After No the chooser opens a second time, finds no
        // name left and counts as cancelled, hence two messages and two save dialogs.
        EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("“报表3.xlsx”已存在。\n要替换它吗？"),
                                                QStringLiteral("您取消了导出操作！")}))
            << chosen;
        EXPECT_EQ(dialogs.saveDialogs.size(), 2) << chosen;
        ASSERT_TRUE(there.open(QIODevice::ReadOnly));
        EXPECT_EQ(there.readAll(), earlier) << chosen;
        there.close();
        dialogs.clear();
        dialogs.files = {dir.filePath(QString::fromUtf8(chosen))};
        dialogs.answers = {ui::vbYes};
        w.Command4->click();
        EXPECT_EQ(dialogs.lastText(), ExportedText(dir.filePath(QStringLiteral("报表3.xlsx")))) << chosen;
        EXPECT_TRUE(xlsxtest::read(dir.filePath(QStringLiteral("报表3.xlsx"))).ok) << chosen;
    }
    // Only the workbooks named above were written.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("a.b.xlsx"), QStringLiteral("报表.xlsx"), QStringLiteral("报表2.xlsx"),
                           QStringLiteral("报表3.xlsx")}));

    const xlsxtest::Workbook book = xlsxtest::read(dir.filePath(QStringLiteral("报表.xlsx")));
    ASSERT_TRUE(book.ok) << book.error.toStdString();
    const xlsxtest::Sheet *sheet = book.sheet(QStringLiteral("采购报销表"));
    ASSERT_NE(sheet, nullptr);
    QStringList merges = sheet->merges;
    merges.sort();
    EXPECT_EQ(merges, (QStringList{QStringLiteral("A1:L1"), QStringLiteral("A2:C2"), QStringLiteral("A3:C3"), QStringLiteral("J3:L3")}));
    const QString today = GetServerDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(sheet->cell(QStringLiteral("A1")).text, QStringLiteral("物资采购报销表"));
    EXPECT_EQ(sheet->cell(QStringLiteral("A2")).text, QStringLiteral(" 制表人："));
    EXPECT_EQ(sheet->cell(QStringLiteral("A3")).text, QStringLiteral(" 审核人："));
    EXPECT_EQ(sheet->cell(QStringLiteral("J3")).text, QStringLiteral(" 制表日期: ") + today + QLatin1Char(' '));
    EXPECT_EQ(sheet->cell(QStringLiteral("A4")).text, QStringLiteral("序"));
}

} // namespace

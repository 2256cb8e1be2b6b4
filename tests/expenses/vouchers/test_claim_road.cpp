// The claim road in the running program's windows, on the demo data: the
// demo clerk opens the new claim that still misses its bills, picks the
// line's account in the account picker, records the bills with a picture in
// the attachment sheet, submits the claim and prints its voucher to a PDF.
#include "app/demo.h"
#include "app/fullschema.h"
#include "common/org.h"
#include "common/session.h"
#include "expenses/attachments/attachment_window.h"
#include "expenses/attachments/picker_windows.h"
#include "expenses/ui/claim_window.h"
#include "expenses/attachments/text_raster.h"
#include "expenses/vouchers/payment_application_window.h"
#include "expenses/vouchers/voucher_window.h"
#include "platform/flexgrid.h"
#include "scripted_dialogs.h"
#include "prepared.h"
#include "testdb.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace expenses;
using platform::FlexGrid;
using expenses::gui::frm报销单处理;

namespace {

// With TAVRIN_SCREENSHOTS set, the windows of the road are saved there as PNG.
void shoot(QWidget *w, const QString &name)
{
    const QString folder = qEnvironmentVariable("TAVRIN_SCREENSHOTS");
    // Without the variable the folder is empty and nothing is saved. The folder must already
    // exist, since save() does not create it, and a failed save does not fail the test.
    if (!folder.isEmpty())
        w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Columns of the claim sheet's line grid, MSFlexGrid5; the claim list in MSFlexGrid1 has its own
// layout.
enum { ColSummary = 1, ColAccount = 2, ColAccountName = 3, ColAttach = 6 };

// Sends a real mouse click to the middle of a cell, mapped from grid to viewport coordinates, and
// lets the resulting events run. A failed assertion here leaves just this helper, so callers check
// the effect of the click themselves.
void clickCell(FlexGrid *g, int row, int col)
{
    const QRect cell = g->cellRectPixels(row, col);
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->viewport()->mapFrom(g, cell.center()));
    QApplication::processEvents();
}

// Types key by key, so that the box's key handling runs, which setText() would bypass. The text
// may hold digits and points: '5' becomes Qt::Key_0 + 5, which is Qt::Key_5.
void typeInto(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->clear();
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, ch == QLatin1Char('.') ? Qt::Key_Period : Qt::Key_0 + ch.digitValue(), Qt::NoModifier,
                        QString(ch));
        QApplication::sendEvent(box, &press);
    }
}

TEST(ClaimRoad, AccountAttachmentSubmissionAndVoucherOnTheDemoData)
{
    QTemporaryDir dir;
    // Set before the database and the windows exist, so that code reading the variable finds the
    // temporary folder.
    qputenv("TAVRIN_DATA_DIR", dir.path().toUtf8());
    // The demo company, as the program's clock dates it.
    testsupport::TestDatabase tdb{testsupport::DemoData()};
    const db::Db d = tdb.db();
    const auto posts = common::CurrentPostChoices(d, QString::fromLatin1(app::DemoStaffLogin));
    ASSERT_FALSE(posts.isEmpty());
    // Stands in for a login: the clerk's first current post supplies the session.
    common::setSessionValues(posts.first().sessionValues());
    attachments::RegisterAttachmentScreens();
    vouchers::RegisterVoucherScreens();

    // The demo's new claim without bills.
    const qint64 claimId = d.scalar(QStringLiteral("SELECT m.报销单ID FROM 报销单明细 m INNER JOIN 报销单表 h ON h.报销单ID = m.报销单ID"
                                                   " WHERE m.摘要 = '市内交通费' AND h.报批日期 IS NULL AND h.作废日期 IS NULL"))
                                  .toLongLong();
    ASSERT_GT(claimId, 0);
    const QString claimNo = d.scalar(QStringLiteral("SELECT 报销单编号 FROM 报销单表 WHERE 报销单ID = ?"), {claimId}).toString();
    // Starting from no attachments, the count of one picture further down must come from the
    // attachment sheet.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 报销附件 a INNER JOIN 报销单明细 m ON a.报销单明细ID = m.ID WHERE m.报销单ID = ?"),
                       {claimId}).toInt(), 0);

    QImage bill(1600, 1200, QImage::Format_RGB32);
    bill.fill(QColor(250, 240, 200));
    const QString billPath = dir.filePath(QStringLiteral("taxi.jpg"));
    ASSERT_TRUE(bill.save(billPath, "JPEG"));
    const QString pdf = dir.filePath(QStringLiteral("voucher.pdf"));

    ScriptedDialogs dialogs;
    QString chosenAccount;
    QStringList windows;
    // Plays the user in each modal window the road opens; the value returned is the result its
    // caller gets. The object names are collected in order of opening and compared at the end.
    dialogs.onExec = [&](QDialog *dlg) -> int {
        windows << dlg->objectName();
        dlg->show();
        QApplication::processEvents();
        if (auto *picker = dynamic_cast<attachments::AccountPickerWindow *>(dlg)) {
            // The line's account stands preselected; a leaf is chosen.
            QTreeWidgetItem *leaf = picker->TreeView1->currentItem();
            // Without a preselected item, the first one without children in tree order is taken.
            if (!leaf) {
                for (QTreeWidgetItemIterator it(picker->TreeView1); *it; ++it)
                    if ((*it)->childCount() == 0) {
                        leaf = *it;
                        break;
                    }
            }
            EXPECT_NE(leaf, nullptr);
            shoot(picker, QStringLiteral("picker"));
            picker->TreeView1->setCurrentItem(leaf);
            // setCurrentItem() does not emit itemClicked, so the signal is sent by hand for the
            // picker to take the choice. The account is then read from its text box to be compared
            // with the claim line and the PDF.
            Q_EMIT picker->TreeView1->itemClicked(leaf, 0);
            chosenAccount = picker->Text1[0]->text();
            picker->Command1->click();
            return picker->result();
        }
        if (auto *sheet = dynamic_cast<attachments::frm报销单附件 *>(dlg)) {
            EXPECT_TRUE(sheet->editMode());
            typeInto(sheet->Text1[0], QStringLiteral("126.50"));
            typeInto(sheet->Text1[1], QStringLiteral("1"));
            sheet->Command3->click();
            // The chooser's answer has to be ready before the click that asks for a file.
            dialogs.files = {billPath};
            sheet->Label1[1]->click();
            EXPECT_EQ(sheet->MSFlexGrid3->count(), 1);
            shoot(sheet, QStringLiteral("sheet"));
            sheet->Command4->click();
            return int(QDialog::Rejected);
        }
        if (auto *voucher = dynamic_cast<vouchers::frm财务凭证打印 *>(dlg)) {
            EXPECT_EQ(voucher->surface().claimId, claimId);
            voucher->resize(1100, 760);
            QApplication::processEvents();
            shoot(voucher, QStringLiteral("voucher"));
            dialogs.files = {pdf};
            // Printing opens the preview while this click is still running, so this lambda is
            // entered again and reaches its last return. The PDF path is therefore set beforehand.
            voucher->Command1->click(); // the preview below accepts
            voucher->Command3->click();
            return int(QDialog::Rejected);
        }
        return int(QDialog::Accepted); // the print preview
    };

    frm报销单处理 w;
    w.resize(1280, 800);
    w.show();
    QApplication::processEvents();
    // Row 0 is the heading, so a row still at 0 after the search means that the claim is not
    // listed.
    int row = 0;
    for (int r = 1; r < w.MSFlexGrid1->Rows(); ++r)
        if (w.MSFlexGrid1->TextMatrix(r, 1) == claimNo)
            row = r;
    ASSERT_GT(row, 0);
    clickCell(w.MSFlexGrid1, row, 8); // 填报
    ASSERT_TRUE(w.Picture1->isVisible());
    ASSERT_EQ(w.sheetClaimId(), claimId);

    // The account picker, through the line's account button.
    clickCell(w.MSFlexGrid5, 1, ColSummary);
    // Return in the summary's edit box moves the entry on, after which the account button must be
    // showing.
    QTest::keyClick(w.Text1, Qt::Key_Return);
    ASSERT_TRUE(w.Command10[3]->isVisible());
    w.Command10[3]->click();
    ASSERT_FALSE(chosenAccount.isEmpty());
    EXPECT_EQ(w.MSFlexGrid5->TextMatrix(1, ColAccount), chosenAccount);
    // Earlier messages are dropped, so the success text must come from this save.
    dialogs.clear();
    w.Label1[32]->click();
    EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("报销单保存成功！"))) << dialogs.texts().join(QLatin1Char('|')).toStdString();

    // The attachment sheet: a record with its bill picture.
    clickCell(w.MSFlexGrid5, 1, ColAttach);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 报销附件图片 p INNER JOIN 报销附件 a ON p.附件ID = a.ID"
                                      " INNER JOIN 报销单明细 m ON a.报销单明细ID = m.ID WHERE m.报销单ID = ?"),
                       {claimId}).toInt(), 1);

    // Submitted, then its voucher printed from the list.
    dialogs.clear();
    w.Label1[33]->click();
    ASSERT_TRUE(dialogs.texts().contains(QStringLiteral("提交成功"))) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    w.Label1[21]->click(); // 审批中
    // The list now shows another state, so the row found before no longer counts and the claim is
    // searched again.
    row = 0;
    for (int r = 1; r < w.MSFlexGrid1->Rows(); ++r)
        if (w.MSFlexGrid1->TextMatrix(r, 1) == claimNo)
            row = r;
    ASSERT_GT(row, 0);
    clickCell(w.MSFlexGrid1, row, 9); // 查看: the sheet of the submitted claim
    ASSERT_TRUE(w.Picture1->isVisible());
    w.Label1[45]->click();            // 凭证打印
    // The exact list also proves that no other dialog came up; the preview is last because it
    // opens from inside the voucher window.
    EXPECT_EQ(windows, (QStringList{QStringLiteral("frm报销财务科目浏览"), QStringLiteral("frm报销单附件"),
                                    QStringLiteral("frm财务凭证打印"), QStringLiteral("凭证打印预览")}));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QProcess p;
    // The final "-" sends the text to standard output. If pdftotext cannot be started,
    // waitForFinished() returns false and the test stops here.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    // KC normalisation folds compatibility characters, such as a full-width colon into ':', so the
    // plain strings below match whichever form the PDF text uses.
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(text.contains(QStringLiteral("市内交通费"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("126.50")));
    EXPECT_TRUE(text.contains(QStringLiteral("附件张数:1")));
    EXPECT_TRUE(text.contains(chosenAccount));
    common::clearSession();
}

// The demo's one-matter claim: its voucher offers the payment application,
// which shows the claim's contract figures and its tiered approval chain;
// and the demo's older text-coded picture decodes.
TEST(ClaimRoad, OneMatterApplicationAndOlderPictureOnTheDemoData)
{
    QTemporaryDir dir;
    qputenv("TAVRIN_DATA_DIR", dir.path().toUtf8());
    // The demo company, as the program's clock dates it.
    testsupport::TestDatabase tdb{testsupport::DemoData()};
    const db::Db d = tdb.db();
    const auto posts = common::CurrentPostChoices(d, QString::fromLatin1(app::DemoStaffLogin));
    ASSERT_FALSE(posts.isEmpty());
    common::setSessionValues(posts.first().sessionValues());
    vouchers::RegisterVoucherScreens();
    ScriptedDialogs dialogs;

    const qint64 claim = d.scalar(QStringLiteral("SELECT MIN(报销单ID) FROM 报销单表 WHERE 一事一报 = 1")).toLongLong();
    ASSERT_GT(claim, 0);
    vouchers::frm财务凭证打印 v;
    // The voucher window learns what to print from these properties: the kind of document and the
    // claim's ID as text. They are set before it is shown.
    v.setProperty("Tag", QStringLiteral("报销单"));
    v.setProperty("Command4(1).Tag", QString::number(claim));
    v.show();
    QApplication::processEvents();
    ASSERT_TRUE(v.Command7->isVisibleTo(&v));
    v.Command7->click();
    QApplication::processEvents();
    vouchers::frm一事一报凭证打印 *page = nullptr;
    // The application opens as a window of its own, not through the scripted dialogs, so it is
    // looked up among the visible top-level windows.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *a = dynamic_cast<vouchers::frm一事一报凭证打印 *>(top); a && a->isVisible())
            page = a;
    ASSERT_NE(page, nullptr);
    shoot(page, QStringLiteral("payment_application"));
    const auto &app = page->page();
    EXPECT_EQ(app.Label2[1].text, QStringLiteral("办公区隔断改造"));
    EXPECT_EQ(app.Label2[8].text, QStringLiteral("¥16,000.00"));
    ASSERT_FALSE(app.Label3.isEmpty());
    for (const auto &tier : app.Label3)
        EXPECT_TRUE(tier.text == QStringLiteral("部门审核") || tier.text == QStringLiteral("财务审核")) << tier.text.toStdString();
    // Label4 must hold one entry for each approval row of the claim.
    EXPECT_EQ(app.Label4.size(), d.scalar(QStringLiteral("SELECT COUNT(*) FROM 报销单审批 WHERE 报销单ID = ?"), {claim}).toInt());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    page->Command2->click();

    const QString raster = d.scalar(QStringLiteral("SELECT 图片 FROM 报销附件图片 WHERE 图片 IS NOT NULL")).toString();
    QString reason;
    // On failure the decoder's reason is printed; the expected picture is 64 by 40 pixels.
    EXPECT_EQ(attachments::DecodeTextRaster(raster, &reason).size(), QSize(64, 40)) << reason.toStdString();
    common::clearSession();
}

} // namespace

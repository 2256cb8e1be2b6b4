// Files of the expense windows as users meet them on the demo database: the
// cashier's printed voucher PDF is opened (or named), and the allocation
// window's file chooser starts in the documents folder and dates its files
// in Chinese.
#include "demo_screen_fixture.h"

#include "expenses/allocation/ui/allocation_screens.h"
#include "expenses/allocation/ui/allocation_window.h"
#include "expenses/approval/ui/approval_screens.h"
#include "expenses/approval/ui/payment_window.h"
#include "expenses/vouchers/voucher_window.h"
#include "file_dialog_probe.h"
#include "platform/flexgrid.h"
#include "platform/programlocale.h"
#include "platform/storedfile.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPrinterInfo>

namespace {

class ExpenseFileScreensTest : public testsupport::DemoScreenTest {
protected:
    void registerScreens() override
    {
        expenses::approval::RegisterApprovalScreens();
        expenses::vouchers::RegisterVoucherScreens();
        expenses::allocation::RegisterAllocationScreens();
    }
};

// 财务凭证打印 on the cashier's window without an installed printer: the
// voucher goes to the PDF file named (".pdf" added to a bare name), which is
// handed to the desktop, or named in a message when nothing opens it.
TEST_F(ExpenseFileScreensTest, APrintedVoucherPdfIsOpenedOrNamed)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed here";
    QTemporaryDir dir;
    ASSERT_TRUE(session.login(QStringLiteral("1015")));
    auto *pay = dynamic_cast<expenses::approval::gui::frm报销支付确认 *>(session.open(QStringLiteral("报销支付确认")));
    ASSERT_NE(pay, nullptr);
    pay->Check1->click();     // 全部部门
    pay->Command12->click();  // 刷新
    auto &cash = pay->panels[0];
    ASSERT_GE(cash.grid->Rows(), 2);

    dialogs.onExec = [&](QDialog *dlg) {
        if (auto *voucher = dynamic_cast<expenses::vouchers::frm财务凭证打印 *>(dlg)) {
            voucher->show();
            QApplication::processEvents();
            voucher->Command1->click(); // 打印
            return int(QDialog::Rejected);
        }
        return int(QDialog::Accepted); // the print preview's 打印
    };
    const QString written = dir.filePath(QStringLiteral("凭证一.pdf"));
    for (const bool opens : {true, false}) {
        dialogs.clear();
        dialogs.shellOpenResult = opens;
        dialogs.files = {dir.filePath(QStringLiteral("凭证一"))};
        dialogs.answers = {ui::vbYes}; // numbers for an unnumbered voucher
        pay->gridClick(0, 1, 2);
        cash.voucherButton->click();
        ASSERT_TRUE(QFile::exists(written));
        EXPECT_EQ(dialogs.shellOpened, QStringList{written});
        if (opens)
            EXPECT_FALSE(dialogs.texts().contains(platform::WrittenFileText(written))) << dialogs.texts().join(u'|').toStdString();
        else
            EXPECT_EQ(dialogs.lastText(), platform::WrittenFileText(written));
        QFile::remove(written);
    }
}

// 上传附件 of a saved allocation sheet: the real file chooser opens in the
// documents folder and shows its files' dates in Chinese, as the program
// speaks whatever the system's LANG.
TEST_F(ExpenseFileScreensTest, TheUploadChooserStartsInTheDocumentsFolderWithChineseDates)
{
    const QString docs = QDir(platform::DocumentsFolder()).canonicalPath();
    QFile bill(QDir(docs).filePath(QStringLiteral("电费分摊表.xlsx")));
    ASSERT_TRUE(bill.open(QIODevice::WriteOnly));
    const QDateTime modified(QDate(2024, 12, 17), QTime(10, 30));
    ASSERT_TRUE(bill.setFileTime(modified, QFileDevice::FileModificationTime));
    bill.close();

    ASSERT_TRUE(session.login(QStringLiteral("1014")));
    auto *w = dynamic_cast<expenses::allocation::gui::frm费用分摊 *>(session.open(QStringLiteral("费用分摊")));
    ASSERT_NE(w, nullptr);
    ASSERT_GE(w->MSFlexGrid5->Rows(), 2) << "the demo department's sheets are listed";
    w->MSFlexGrid5->setRow(1);
    Q_EMIT w->MSFlexGrid5->DblClick(1, 1);
    // The demo sheets are submitted: a copy of one, saved, takes files.
    dialogs.answers = {ui::vbYes};
    w->Command17->click(); // 复制
    w->Text11->setText(QStringLiteral("FP-0002")); // 票据编号
    w->Text14->setText(QStringLiteral("1"));       // 票据数量
    double shared = 0, taxed = 0; // the copied shares' amounts and taxes
    for (int r = 1; r < w->MSFlexGrid2->Rows(); ++r) {
        shared += w->MSFlexGrid2->TextMatrix(r, 3).toDouble();
        taxed += w->MSFlexGrid2->TextMatrix(r, 4).toDouble();
    }
    w->Text15->setText(QString::number(shared, 'f', 2)); // 金额
    w->Text23->setText(QString::number(taxed, 'f', 2));  // 税额
    w->Text2->setText(QStringLiteral("按面积分摊"));  // 分摊说明
    w->Text7->setText(QStringLiteral("电费"));        // 分摊摘要
    w->Command2->click(); // 保存
    ASSERT_FALSE(w->Label3->text().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    ASSERT_TRUE(w->Command5->isEnabled()) << dialogs.texts().join(u'|').toStdString();

    ui::QtDialogs real;
    ui::setDialogs(&real);
    FileDialogSeen seen;
    ProbeNextFileDialog(seen, QStringLiteral("电费分摊表.xlsx"));
    w->Command5->click();
    ui::setDialogs(&dialogs);
    EXPECT_EQ(seen.folder, docs);
    EXPECT_EQ(seen.date, platform::ProgramLocale().toString(modified, QLocale::ShortFormat));
    QFile::remove(bill.fileName());
}

} // namespace

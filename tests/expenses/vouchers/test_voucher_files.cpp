// The PDFs of the voucher and the payment application where no printer is
// installed, as the demo clerk prints them from 报销单填报: a bare name whose
// completed name is a PDF already is asked about before anything is written.
#include "demo_screen_fixture.h"

#include "expenses/ui/claim_screens.h"
#include "expenses/ui/claim_window.h"
#include "expenses/vouchers/payment_application_window.h"
#include "expenses/vouchers/voucher_window.h"
#include "grid_rows.h"
#include "replace_question.h"

#include <QApplication>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>

using namespace expenses;

namespace {

class VoucherFilesTest : public testsupport::DemoScreenTest {
protected:
    void registerScreens() override
    {
        RegisterExpenseScreens();
        vouchers::RegisterVoucherScreens();
    }
};

// 打印 of the voucher and of its payment application (付款申请书), each under
// a bare name whose PDF exists: the question names the completed file; No
// leaves it as it was (the save dialog comes back and is cancelled), Yes
// prints over it and hands it to the desktop.
TEST_F(VoucherFilesTest, ABareNameOverAnExistingPdfIsAskedAboutAndNoLeavesIt)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed here";
    QTemporaryDir dir;
    ASSERT_TRUE(session.login(QStringLiteral("1012")));
    auto *claims = dynamic_cast<gui::frm报销单处理 *>(session.open(QStringLiteral("报销单填报")));
    ASSERT_NE(claims, nullptr);
    // The demo's one-matter claim, in approval.
    const QString number = text(QStringLiteral("SELECT 报销单编号 FROM 报销单表 WHERE 一事一报 = 1 ORDER BY 报销单ID"));
    ASSERT_FALSE(number.isEmpty());
    claims->Label1[21]->click(); // 审批中
    const int row = testsupport::RowWithText(claims->MSFlexGrid1, number);
    ASSERT_GT(row, 0);
    Q_EMIT claims->MSFlexGrid1->DblClick(row, 1);

    const auto printOver = [&](QPushButton *print, const QString &name) {
        testsupport::ExpectReplacedOnlyOnYes(dialogs, dir.filePath(name), QStringLiteral("pdf"), "%PDF",
                                             [&] { print->click(); });
    };

    bool voucherShown = false, applicationShown = false;
    dialogs.onExec = [&](QDialog *dlg) {
        auto *voucher = dynamic_cast<vouchers::frm财务凭证打印 *>(dlg);
        if (!voucher)
            return int(QDialog::Accepted); // a print preview's 打印
        voucherShown = true;
        voucher->show();
        QApplication::processEvents();
        printOver(voucher->Command1, QStringLiteral("凭证"));
        EXPECT_TRUE(voucher->Command7->isVisibleTo(voucher));
        voucher->Command7->click(); // 付款申请书
        QApplication::processEvents();
        for (QWidget *w : QApplication::allWidgets())
            if (auto *application = dynamic_cast<vouchers::frm一事一报凭证打印 *>(w); application && application->isVisible()) {
                applicationShown = true;
                printOver(application->Command1, QStringLiteral("付款申请书"));
                application->Command2->click();
            }
        return int(QDialog::Rejected);
    };
    claims->Label1[45]->click(); // 凭证打印
    dialogs.onExec = nullptr;
    EXPECT_TRUE(voucherShown);
    EXPECT_TRUE(applicationShown);
}

} // namespace

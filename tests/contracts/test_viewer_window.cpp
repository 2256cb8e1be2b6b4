// The contract viewer on the demo database: opened from the claim sheet's
// button 浏览合同信息, and directly with a contract of each category.
#include "shell_fixture.h"

#include "contract_dialogs.h"

#include "contracts/contract_viewer.h"
#include "contracts/ui/contract_screens.h"
#include "contracts/ui/viewer_window.h"
#include "expenses/attachments/attachment_window.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"

#include <QApplication>
#include <QTest>

using namespace contracts::gui;

namespace {

// Runs the contract viewer against the demo database, so the expected numbers, names and amounts
// are those of the demo contracts. Most checks go through view(), which opens the viewer directly.
// One test instead goes through the claim sheet and its button, with a single handler serving both
// dialogs.
class ViewerWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Registration comes after the shell is set up and before any test opens the viewer by
        // name.
        contracts::RegisterContractScreens();
    }

    // Opens the viewer for `no` and runs `body` while it shows.
    void view(const QString &no, const std::function<void(frm合同信息浏览 *)> &body)
    {
        // The contract number travels as the initial value of Text1, exactly as given. Spaces are
        // not removed here, which the test with an unknown number relies on.
        contracttest::RunDialog<frm合同信息浏览>(
            dialogs, ViewerWindowName, {{QStringLiteral("Tag"), QStringLiteral("浏览")}, {QStringLiteral("Text1"), no}}, body);
    }
};

TEST_F(ViewerWindowTest, TheClaimSheetsButtonOpensTheViewerOfItsContract)
{
    // Only this test opens the claim sheet, so its screens are registered here and not in SetUp().
    expenses::attachments::RegisterAttachmentScreens();
    const qint64 line = d.scalar(QStringLiteral("SELECT 报销单明细ID FROM 报销附件 WHERE 合同编号 = 'HT-2024-007'")).toLongLong();
    // A query without a result converts to 0, so this stops the test early if the demo data has no
    // claim line for the contract.
    ASSERT_GT(line, 0);
    // The checks on the viewer run only if it opens. Without this flag, a button that did nothing
    // would let the test pass.
    bool viewed = false;
    // Both dialogs come through this one handler. The click on the sheet's button opens the
    // viewer, which calls the handler again while the first call is still waiting inside click(),
    // so the type of the dialog decides which part runs.
    dialogs.onExec = [&](QDialog *dlg) {
        if (auto *sheet = dynamic_cast<expenses::attachments::frm报销单附件 *>(dlg)) {
            sheet->show();
            QApplication::processEvents();
            // The contract's record follows the line's bill record.
            sheet->显示附件记录(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 报销附件 WHERE 报销单明细ID = ?"), {line}).toInt());
            // The row count was passed as the record position, so the sheet now stands on the last
            // record of the line, which is the contract's.
            EXPECT_EQ(sheet->Text1[4]->text(), QStringLiteral("HT-2024-007"));
            EXPECT_TRUE(sheet->Command6->isEnabled());
            sheet->Command6->click();
            return 0;
        }
        if (auto *w = dynamic_cast<frm合同信息浏览 *>(dlg)) {
            w->show();
            QApplication::processEvents();
            viewed = true;
            EXPECT_EQ(w->Text1->text(), QStringLiteral("HT-2024-007"));
            EXPECT_TRUE(w->Text1->isReadOnly());
            EXPECT_EQ(w->Text2->text(), QStringLiteral("办公楼保洁服务合同"));
            EXPECT_EQ(w->Combo1->currentText(), QStringLiteral("01 保洁服务合同"));
            EXPECT_EQ(w->Text10->text(), QStringLiteral("48000.00"));
            // One header row and one plan line.
            EXPECT_EQ(w->MSFlexGrid1->Rows(), 2);
            EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 5), QStringLiteral("660101"));
            EXPECT_EQ(w->MSFlexGrid2->Rows(), 2);
        }
        return 0;
    };
    // The dotted name sets the Tag of the control Command1, which carries the id of the claim line
    // as text.
    platform::ExecRegisteredDialog(expenses::attachments::AttachmentSheetName,
                                   {{QStringLiteral("Tag"), QStringLiteral("浏览")},
                                    {QStringLiteral("Command1.Tag"), QString::number(line)}});
    // The handler captures local variables by reference, so it must be removed before they go out
    // of scope.
    dialogs.onExec = nullptr;
    EXPECT_TRUE(viewed) << dialogs.lastText().toStdString();
}

TEST_F(ViewerWindowTest, APaymentContractShowsItsPlanWithTotalsPastDueMarkAndNodes)
{
    view(QStringLiteral("HT-2025-001"), [&](frm合同信息浏览 *w) {
        // A contract that loads completely shows no message, and the text of any message is
        // printed when this fails.
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
        EXPECT_EQ(w->SSTab1->count(), 3);
        EXPECT_EQ(w->SSTab1->tabText(1), QStringLiteral("付款计划及支付情况"));
        EXPECT_TRUE(w->Check1->isChecked());
        EXPECT_EQ(w->Combo4->currentText(), QStringLiteral("GF001 迅达电梯服务有限公司"));
        EXPECT_EQ(w->Text13->text(), QStringLiteral("6.00"));
        EXPECT_EQ(w->Text14->text(), QStringLiteral("含税合同"));
        EXPECT_EQ(w->Text15->text(), QStringLiteral("闭口合同"));
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(0, 1), QStringLiteral("计划付款日期"));
        // The header and four plan lines.
        ASSERT_EQ(w->MSFlexGrid1->Rows(), 5);
        // The first line's voided payment is left out; the part-paid line
        // due five days ago is marked.
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 5), QStringLiteral("660202"));
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 3), QStringLiteral("10000.00"));
        // The mark is the palette's button colour. It is taken from the running application, so
        // the check does not depend on the desktop theme.
        const QColor face = QApplication::palette().color(QPalette::Button);
        EXPECT_EQ(w->MSFlexGrid1->cellBackColor(2, 1), face);
        // The lines on either side must stay unmarked, otherwise a grid coloured all over would
        // pass.
        EXPECT_NE(w->MSFlexGrid1->cellBackColor(1, 1), face);
        EXPECT_NE(w->MSFlexGrid1->cellBackColor(3, 1), face);
        EXPECT_EQ(w->MSFlexGrid1->ColWidth(6), 0);
        EXPECT_EQ(w->Label20->text(), QStringLiteral("合同总金额：86400.00   应付余额：54800.00"));
        EXPECT_EQ(w->MSFlexGrid2->Rows(), 4);
        EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 5), QStringLiteral("陈志强"));

        // Recomputing the end date from the term; out of range is refused.
        w->DTPicker[1]->setDate(QDate(2012, 1, 31));
        w->Text3->setText(QStringLiteral("1"));
        w->Combo2->setCurrentIndex(1); // 月
        w->Combo2_Click();
        // One month after 31 January would be 31 February, so the date falls back to the last day
        // of that month, the 29th in the leap year 2012.
        EXPECT_EQ(w->DTPicker[2]->date(), QDate(2012, 2, 29));
        w->Text3->setText(QStringLiteral("99999"));
        w->Combo2->setCurrentIndex(0); // 年
        w->Combo2_Click();
        // A refused term leaves the end date as it was: 99999 years reports the range and keeps 29
        // February.
        EXPECT_EQ(w->DTPicker[2]->date(), QDate(2012, 2, 29));
        EXPECT_EQ(dialogs.lastText(), contracts::EndDateOutOfRangeText());

        // Keys: letters are dropped, a second point is refused.
        w->Text10->clear();
        // The field was emptied so that the text compared below holds typed keys only.
        w->Text10->setFocus();
        QTest::keyClicks(w->Text10, QStringLiteral("1a2.5-"));
        // Of the keys 1, a, 2, point, 5 and minus, only the letter is dropped. The minus is let
        // through even at the end.
        EXPECT_EQ(w->Text10->text(), QStringLiteral("12.5-"));
        QTest::keyClicks(w->Text10, QStringLiteral("."));
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("小数点已经存在"));
        // Double-clicking a picker empties it.
        QTest::mouseDClick(w->DTPicker[3], Qt::LeftButton);
        // A picker holds no null date, so 1 January 1000 is what an empty one reads as.
        EXPECT_EQ(w->DTPicker[3]->date(), QDate(1000, 1, 1));
    });
}

TEST_F(ViewerWindowTest, AReceiptContractAndAnUnknownNumber)
{
    view(QStringLiteral("HT-2025-003"), [&](frm合同信息浏览 *w) {
        // The header cell may carry padding spaces, so it is trimmed before comparing.
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(0, 3).trimmed(), QStringLiteral("已收金额"));
        ASSERT_EQ(w->MSFlexGrid1->Rows(), 3);
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 4), QStringLiteral("0.00")); // empty balance
        // The wording follows the contract's direction: 应收余额 for money to receive, 应付余额 in the
        // payment contract above.
        EXPECT_EQ(w->Label20->text(), QStringLiteral("合同总金额：60000.00   应收余额：10000.00"));
        EXPECT_EQ(w->DTPicker[3]->date(), QDate(1000, 1, 1));
    });
    // The same contract as before, but with a leading space. The lookup takes the number as it
    // stands, so it finds nothing, and the message repeats the number with its space.
    view(QStringLiteral(" HT-2025-003"), [&](frm合同信息浏览 *w) {
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("未找到 HT-2025-003编号的合同信息"));
        EXPECT_TRUE(w->Text2->text().isEmpty());
        EXPECT_EQ(w->Combo4->count(), 1);
    });
}

} // namespace

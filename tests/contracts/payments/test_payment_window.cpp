// The contract payment window, opened by its registry name (no menu or
// window opens it) by the 翠湖苑 customer-service lead 谢文 (1021) for the
// demo elevator contract HT-2025-001: ticks, the amount editor, 分摊, the
// detail lines with the account picker and budget figures, 确定 in both
// formats, the history and its print.
#include "payment_screen_fixture.h"

#include "contract_dialogs.h"
#include "lost_session.h"
#include "contracts/payments/ui/payment_window.h"
#include "expenses/approval/payment.h"
#include "expenses/claim_linked.h"
#include "expenses/claim_submit.h"
#include "platform/flexgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using contracts::payments::gui::frm合同付款处理;
using contracts::payments::gui::PaymentWindowName;

namespace {

// Stands in for the account picker: keeps its context, hands back 660201.
QVariantMap g_pickerContext;
// Does its work while being shown, so the result properties are already set when the test's onExec
// accepts the dialog.
class PickerDouble : public QDialog {
protected:
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        // Drops what an earlier opening left, so the map describes the latest one.
        g_pickerContext.clear();
        // Copied before the result is set below; the other way round, AccountCode and AccountName
        // would turn up in the recorded context.
        for (const QByteArray &name : dynamicPropertyNames())
            g_pickerContext.insert(QString::fromUtf8(name), property(name.constData()));
        setProperty("AccountCode", QStringLiteral("660201"));
        setProperty("AccountName", QStringLiteral("维修费"));
    }
};

// A printer dialog that prints to a PDF file.
class PdfDialogs : public ScriptedDialogs {
public:
    // Must be set before the print button is clicked, as choosePrinter passes it straight to the
    // printer.
    QString file;
    bool choosePrinter(QPrinter *printer) override
    {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        return true;
    }
};

class PaymentWindowTest : public PaymentScreenTest {
protected:
    // The base SetUp comes first because the login needs its session and database. The tests then
    // expect user 1021 as handler and department 100801 as the paying department.
    void SetUp() override
    {
        PaymentScreenTest::SetUp();
        ASSERT_TRUE(session.login("1021"));
    }
    // The body runs while the window is open and the window is finished with when this returns, so
    // tests copy out the IDs and claim numbers they need later.
    void open(const QVariantMap &context, const std::function<void(frm合同付款处理 *)> &body)
    {
        contracttest::RunDialog<frm合同付款处理>(dialogs, PaymentWindowName, context, body);
    }
    static QVariantMap elevator()
    {
        return {{"合同编号", "HT-2025-001"}, {"科目代号", "660201"}};
    }
    // Moves the current cell before emitting, so a handler that reads Row() and Col() agrees with
    // the signal's arguments. No mouse event is sent, so the cell need not be scrolled into view.
    static void click(platform::FlexGrid *g, int row, int col)
    {
        g->setRow(row);
        g->setCol(col);
        Q_EMIT g->Click(row, col);
    }
    static void type(QLineEdit *box, const QString &text)
    {
        // Selecting first makes the typed keys replace the old text. The Latin-1 and UTF-8 bytes
        // are equal just for pure ASCII: "5000" goes in key by key, while "配件" is set directly.
        box->selectAll();
        // Typed key by key (through the box's key filter) when it is ASCII.
        if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(box, text);
        else
            box->setText(text);
        // Enter is what hands the text to the window; without it the editor stays open, a case
        // ConfirmTakesAnAmountTypedWithoutEnter covers.
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Column 8 holds the plan row's database ID. It is empty for a row not yet saved, which reads
    // as 0 here.
    qint64 planId(frm合同付款处理 *w, int row) { return w->MSFlexGrid1->TextMatrix(row, 8).toLongLong(); }
};

} // namespace

// Follows one payment from the opening figures to its rejection. The contract is 86400.00 with
// 31600.00 paid, which leaves 54800.00; later amounts are all measured against that and against
// the balances of rows 2 and 3.
TEST_F(PaymentWindowTest, DueRowsAreTickedAndABankPaymentBecomesAClaimWithItsRecords)
{
    QString claimNo;
    qint64 row2 = 0, row3 = 0;
    open(elevator(), [&](frm合同付款处理 *w) {
        EXPECT_EQ(w->windowTitle(), "合同付款处理");
        EXPECT_EQ(w->Text3[1]->text(), "翠湖苑电梯维保合同");
        EXPECT_EQ(w->Text3[2]->text(), "86400.00");
        EXPECT_EQ(w->Text3[3]->text(), "31600.00"); // the voided record does not count
        EXPECT_EQ(w->Text3[4]->text(), "54800.00");
        EXPECT_TRUE(w->Command1->isEnabled());
        // The header and four plan rows.
        ASSERT_EQ(w->MSFlexGrid1->Rows(), 5);
        EXPECT_FALSE(w->isTicked(1)); // paid in full
        EXPECT_TRUE(w->isTicked(2));  // past due, part paid
        EXPECT_FALSE(w->isTicked(3));
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 4), "10000.00");
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 6), "11600.00");
        EXPECT_EQ(w->Text1->text(), "11600.00");
        EXPECT_EQ(w->Combo1->currentText(), "银行-网上银行");
        EXPECT_EQ(w->Combo2->currentText(), "预算");
        EXPECT_EQ(w->Combo3->currentText(), "维修费");
        EXPECT_EQ(w->Text9->text(), "维修费");
        EXPECT_EQ(w->Text5->text(), "迅达电梯服务有限公司");
        EXPECT_EQ(w->Text7->text(), "4405 0110 0099 8877 6655");
        EXPECT_EQ(w->Combo4->currentText(), "1021 谢文");
        EXPECT_EQ(w->deptCode(), "100801");
        // Kept for the database checks after the window has closed.
        row2 = planId(w, 2);
        row3 = planId(w, 3);

        // Ticking and unticking move the running total.
        click(w->MSFlexGrid1, 3, 1);
        // Row 3 adds its full 21600.00 to the 11600.00 of row 2.
        EXPECT_EQ(w->Text1->text(), "33200.00");
        click(w->MSFlexGrid1, 3, 1);
        EXPECT_TRUE(w->MSFlexGrid1->TextMatrix(3, 6).isEmpty());
        EXPECT_EQ(w->Text1->text(), "11600.00");

        // The editor refuses more than the row's balance and a negative amount.
        click(w->MSFlexGrid1, 2, 3);
        ASSERT_TRUE(w->Text2->isVisible());
        // A refused amount leaves the editor open, so the next entry goes into the same box
        // without another click.
        type(w->Text2, "20000");
        EXPECT_EQ(dialogs.lastText(), "本次付款金额不能小于0，也不能大于该计划的余额11600.00");
        EXPECT_TRUE(w->Text2->isVisible());
        type(w->Text2, "-5");
        EXPECT_TRUE(w->Text2->isVisible());
        type(w->Text2, "5000");
        EXPECT_FALSE(w->Text2->isVisible());
        // The grid keeps the amount as typed, while the total in Text1 is formatted.
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 6), "5000");
        EXPECT_EQ(w->Text1->text(), "5000.00");
        EXPECT_TRUE(w->Command3->isVisible());

        // 分摊 of 15000 from the ticked row on.
        w->Text1->setText("15000");
        w->Command4->click();
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 6), "11600.00");
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(3, 6), "3400.00");
        EXPECT_TRUE(w->isTicked(3));
        // Beyond the contract's balance it is refused.
        w->Text1->setText("60000");
        w->Command4->click();
        EXPECT_EQ(dialogs.lastText(), "超出合同应付总额，请核对");
        // Puts back the amount that matches the split of 11600.00 and 3400.00, as the refused
        // 60000 is still in the box.
        w->Text1->setText("15000.00");

        w->Text4->setText("FP-2026-118");
        w->Command1->click();
        EXPECT_EQ(w->Label2->text(), "处理完成，请及时提交报销审批") << dialogs.lastText().toStdString();
        EXPECT_FALSE(w->Command1->isEnabled());
        claimNo = text("SELECT 报销单编号 FROM 报销单表 WHERE 报销单类型 = '合同付款' AND 对方单位名称 = '迅达电梯服务有限公司'");

        // The history lists the demo's records and the two new ones.
        w->Command3->click();
        EXPECT_TRUE(w->Picture1->isVisible());
        // The header, three demo records with the voided one among them, and the two new records.
        EXPECT_EQ(w->MSFlexGrid2->Rows(), 6);
        // 31600.00 paid before plus 15000.00 now. Nothing counts as confirmed yet; in the later
        // tests an amount appears there once its record has a confirmation slip.
        EXPECT_EQ(w->Label1[15]->text(), "合计支付： 46600.00  确认支付： 0.00");
        w->Command6->click();
        EXPECT_FALSE(w->Picture1->isVisible());
    });
    // A failed ASSERT inside the body leaves just the lambda, not the test, so this check stops
    // the test if the window part ended early.
    ASSERT_FALSE(claimNo.isEmpty());
    EXPECT_TRUE(claimNo.startsWith(QString::number(today.year()) + "-100801-"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 合同付款计划表 WHERE ID = ? AND 余额 = 0", {row2}), 1);
    // Row 3 had 21600 open and 3400 was paid, which leaves 18200.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 合同付款计划表 WHERE ID = ? AND 余额 = 18200", {row3}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 合同付款记录 WHERE 凭证编号 = ? AND 作废 = 0", {claimNo}), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 报销单表 WHERE 报销单编号 = ? AND 报批日期 IS NULL AND 金额 = 15000", {claimNo}), 1);
    // The invoice number typed into Text4 ends up on an attachment, reached from the claim through
    // its detail line.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 报销附件 a INNER JOIN 报销单明细 l ON l.ID = a.报销单明细ID"
                    " INNER JOIN 报销单表 c ON c.报销单ID = l.报销单ID WHERE c.报销单编号 = ? AND a.票据编号 = 'FP-2026-118'",
                    {claimNo}),
              1);

    // An ordinary claim: its writer submits it into approval (its line has
    // its contract attachment for the amount).
    const qint64 claimId = d.scalar("SELECT 报销单ID FROM 报销单表 WHERE 报销单编号 = ?", {claimNo}).toLongLong();
    const auto submitted = expenses::SubmitClaim(d, claimId,
                                                 expenses::ClaimUser{"1021", "谢文", "100801", "翠湖苑服务中心", "03"}, today,
                                                 QDateTime(today, QTime(11, 0)));
    EXPECT_TRUE(submitted.submitted) << submitted.refusal.text.toStdString();

    // Rejected on the desk: the balances come back, the records are void.
    d.transaction([&] { expenses::VoidContractPayments(d, claimNo); });
    // Row 2 stood at 0 after the payment and gets its 11600 back. The two records stay in the
    // table and are just marked void.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 合同付款计划表 WHERE ID = ? AND 余额 = 11600", {row2}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 合同付款记录 WHERE 凭证编号 = ? AND 作废 = 1", {claimNo}), 2);
}

// An amount typed without Enter is taken by 确定 through the editor's check:
// one above the row's balance stops it with the check's message and nothing
// is written; one within it is paid as typed.
TEST_F(PaymentWindowTest, ConfirmTakesAnAmountTypedWithoutEnter)
{
    const QString claims = "SELECT COUNT(*) FROM 报销单表 WHERE 报销单类型 = '合同付款' AND 对方单位名称 = '迅达电梯服务有限公司'";
    open(elevator(), [&](frm合同付款处理 *w) {
        // With an invoice number filled in, 确定 has no question to ask about it, so the messages
        // checked below come from the amount check alone.
        w->Text4->setText("FP-2026-119");
        // The refused case must come first: it writes nothing and leaves the window usable, so the
        // second case can go through in the same window.
        const struct {
            const char *typed;
            const char *message; // "" submits
        } cases[] = {{"20000", "本次付款金额不能小于0，也不能大于该计划的余额11600.00"}, {"5000", ""}};
        for (const auto &c : cases) {
            click(w->MSFlexGrid1, 2, 3);
            ASSERT_TRUE(w->Text2->isVisible());
            w->Text2->selectAll();
            QTest::keyClicks(w->Text2, QString::fromUtf8(c.typed));
            // Cleared just before the click, so texts() holds what this press said and nothing
            // older.
            dialogs.clear();
            w->Command1->click();
            const bool submitted = *c.message == 0;
            EXPECT_EQ(dialogs.texts(), submitted ? QStringList() : QStringList{QString::fromUtf8(c.message)}) << c.typed;
            EXPECT_EQ(count(claims), submitted ? 1 : 0) << c.typed;
        }
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 6), "5000");
    });
    EXPECT_EQ(count(claims + " AND 金额 = 5000"), 1);
}

TEST_F(PaymentWindowTest, AOneMatterCashPaymentIsBuiltFromDetailLinesWithTheirAccountsAndBudgetFigures)
{
    // Replaces the real picker under its registered name for this test; RegisterAccountPickers
    // puts it back after the window closes.
    platform::RegisterDialog("frm财务科目浏览", [] { return new PickerDouble; });
    QString claimNo;
    open(elevator(), [&](frm合同付款处理 *w) {
        // Replaces the handler that opened the payment window, so a dialog opened from inside it
        // is shown, which lets PickerDouble set its result, and then accepted.
        dialogs.onExec = [](QDialog *dlg) {
            dlg->show();
            QApplication::processEvents();
            dlg->accept();
            return int(QDialog::Accepted);
        };
        // Switches to a one-matter claim, which the query below finds by 一事一报 = 1.
        w->Check1->click();
        EXPECT_TRUE(w->Picture2->isVisible());
        EXPECT_EQ(w->Label1[5]->text(), "项目");
        w->Combo1->setCurrentText("现金");
        w->Command8->click();
        EXPECT_TRUE(w->Picture9->isVisible());
        // The detail panel starts from the payment amount, here the balance of the ticked row 2.
        EXPECT_EQ(w->Label1[22]->text(), "11600.00");

        // Two lines: the account from the picker, a summary and an amount each.
        for (const auto &[summary, amount] : QList<QPair<QString, QString>>{{"更换钢丝绳", "9000"}, {"配件", "2600"}}) {
            w->Command24->click();
            EXPECT_TRUE(w->Command23->isVisible());
            w->Command23->click();
            // Read after the picker returns: adding a line makes it the current row, so the row
            // number need not be counted here.
            const int row = w->MSFlexGrid4->Row();
            EXPECT_EQ(w->MSFlexGrid4->TextMatrix(row, 1), "660201");
            click(w->MSFlexGrid4, row, 3);
            ASSERT_TRUE(w->Text15->isVisible());
            type(w->Text15, summary);
            EXPECT_EQ(w->MSFlexGrid4->Col(), 4); // Enter on the summary moves to the amount
            type(w->Text15, amount);
            // Clicking column 6 brings up the button that reads the budget figures; the button
            // hides itself once the read succeeds.
            click(w->MSFlexGrid4, row, 6);
            EXPECT_TRUE(w->Command21->isVisible());
            w->Command21->click();
            EXPECT_FALSE(w->Command21->isVisible());
        }
        // The budget cannot be read: the database's failure is said, once,
        // and not as a budget not found.
        d.exec("ALTER TABLE 预算计划 RENAME TO 预算计划暂无");
        click(w->MSFlexGrid4, 1, 6);
        ASSERT_TRUE(w->Command21->isVisible());
        // Earlier steps may have left messages, so the check counts from here: exactly one more
        // for the failed read and none for the good one.
        const qsizetype said = dialogs.messages.size();
        w->Command21->click();
        ASSERT_EQ(dialogs.messages.size(), said + 1);
        EXPECT_FALSE(dialogs.lastText().isEmpty());
        EXPECT_NE(dialogs.lastText(), "没有找到对应的预算");
        EXPECT_TRUE(w->Command21->isVisible());
        // After a failed read the budget columns are empty, so figures from the earlier read of
        // this line cannot pass for current ones.
        for (int c = 5; c <= 8; ++c)
            EXPECT_TRUE(w->MSFlexGrid4->TextMatrix(1, c).isEmpty()) << c;
        d.exec("ALTER TABLE 预算计划暂无 RENAME TO 预算计划");
        // The button stayed visible after the failure, so the same press can be repeated without
        // clicking the cell again.
        w->Command21->click();
        EXPECT_EQ(dialogs.messages.size(), said + 1);
        EXPECT_FALSE(w->Command21->isVisible());

        EXPECT_EQ(g_pickerContext.value("Command1.Tag").toString(), "合同付款");
        EXPECT_EQ(g_pickerContext.value("Text1(0).Tag").toString(), "预算");
        EXPECT_EQ(g_pickerContext.value("Text1(1).Tag").toString(), "维修费");
        // The sum of the lines, equal to the payment amount, and shown in green.
        EXPECT_EQ(w->Label1[24]->text(), "11600.00");
        EXPECT_EQ(w->Label1[24]->palette().color(QPalette::WindowText), QColor(0, 128, 0));
        // One text line per detail line, made of the account name and the amount; the typed
        // summaries 更换钢丝绳 and 配件 are not used.
        EXPECT_EQ(w->Text11->toPlainText(), "维修费 支付9000\n维修费 支付2600");
        // Column 7 is column 6 plus this line's 9000. The expected value is worked out from the
        // grid, so the test does not depend on the demo's budget figures.
        EXPECT_EQ(w->MSFlexGrid4->TextMatrix(1, 7), (Money::fromYuan(9000) + Money::fromVariant(w->MSFlexGrid4->TextMatrix(1, 6))).format());
        EXPECT_FALSE(w->budgetTotal.isZero());

        // A third line deleted: the payment amount stays.
        w->Command24->click();
        // Answers the question that deleting the line asks. Three rows remain afterwards: the
        // header and the two earlier lines.
        dialogs.answers = {ui::vbYes};
        w->Command25->click();
        EXPECT_EQ(w->MSFlexGrid4->Rows(), 3);
        EXPECT_EQ(w->Text1->text(), "11600.00");
        w->Command26->click();

        // Without an invoice number the user confirms going on.
        dialogs.answers = {ui::vbYes};
        w->Command1->click();
        EXPECT_EQ(w->Label2->text(), "处理完成，请及时提交报销审批") << dialogs.lastText().toStdString();
        claimNo = text("SELECT 报销单编号 FROM 报销单表 WHERE 报销单类型 = '合同付款' AND 一事一报 = 1");
        dialogs.onExec = nullptr;
    });
    expenses::attachments::RegisterAccountPickers();
    ASSERT_FALSE(claimNo.isEmpty());
    const auto claim = d.queryOne("SELECT * FROM 报销单表 WHERE 报销单编号 = ?", {claimNo});
    EXPECT_EQ(claim->str("付款方式"), "现金");
    EXPECT_EQ(claim->str("银行卡号"), "6222 0210 0121 0021 021");
    EXPECT_TRUE(claim->isNull("票据编号"));
    EXPECT_EQ(claim->money("本次请款金额").format(), "11600.00");
    EXPECT_EQ(claim->str("乙方"), "迅达电梯服务有限公司");
    // The claim stores the reason with CR LF line ends, while the text box has plain LF.
    EXPECT_EQ(claim->str("申请付款理由"), "维修费 支付9000\r\n维修费 支付2600");
    EXPECT_FALSE(claim->money("预算").isZero());
    EXPECT_EQ(count("SELECT COUNT(*) FROM 报销单明细 WHERE 报销单ID = ?", {claim->toLong("报销单ID")}), 2);
    // No invoice number was entered, so no attachment is written, unlike the first test, where
    // FP-2026-118 gives one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 报销附件 a INNER JOIN 报销单明细 l ON l.ID = a.报销单明细ID WHERE l.报销单ID = ?",
                    {claim->toLong("报销单ID")}),
              0);
}

// The contract is 100 with one valid record of 100 and a voided one of 50. The voided record must
// be left out of the sums yet still be listed in the history.
TEST_F(PaymentWindowTest, ConfirmWaitsOnAPaidUpContractAndTheHistoryPrintsWithConfirmedPayments)
{
    // A contract paid up: its computed balance is 0.
    d.exec("INSERT INTO 合同信息 (合同编号, 合同名称, 合同金额, 对应部门, 对方单位) VALUES ('HT-T1', '测试合同', 100, '100801', '甲')");
    const qint64 plan = d.insert("INSERT INTO 合同付款计划表 (合同编号, 付款日期, 付款金额, 余额) VALUES ('HT-T1', ?, 100, 0)",
                                 {QDateTime(today.addDays(-3), QTime())});
    d.exec("INSERT INTO 合同付款记录 (合同付款计划ID, 付款日期, 付款金额, 凭证编号, 支付确认单编号, 作废) VALUES (?, ?, 100, 'N-1', 'ZF-9', 0)",
           {plan, QDateTime(today.addDays(-2), QTime())});
    d.exec("INSERT INTO 合同付款记录 (合同付款计划ID, 付款日期, 付款金额, 凭证编号, 作废) VALUES (?, ?, 50, 'N-0', 1)",
           {plan, QDateTime(today.addDays(-3), QTime())});
    // Lives to the end of the test, because the PDF is read after the window has closed.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("list.pdf");
    open({{"合同编号", "HT-T1"}}, [&](frm合同付款处理 *w) {
        EXPECT_EQ(w->Text3[4]->text(), "0.00");
        EXPECT_FALSE(w->Command1->isEnabled());
        EXPECT_EQ(w->Text1->text(), "0");
        w->Text1->setText("abc");
        w->Command4->click(); // nothing to spread, no harm
        EXPECT_EQ(w->MSFlexGrid1->Rows(), 2);
        // The button was disabled on opening and is enabled by now, so the next click really tests
        // what 确定 does with an amount that is not a number.
        EXPECT_TRUE(w->Command1->isEnabled());
        w->Command1->click(); // no amount: nothing at all
        EXPECT_TRUE(w->Label2->text().isEmpty());

        w->Command3->click();
        // The header and both records, voided one included.
        EXPECT_EQ(w->MSFlexGrid2->Rows(), 3);
        // The record with the slip was inserted first but is dated a day later, so finding it in
        // row 2 shows that the list runs by date.
        EXPECT_EQ(w->MSFlexGrid2->TextMatrix(2, 4), "ZF-9");
        // The voided 50 is in neither sum; the 100 counts as confirmed because its record carries
        // slip ZF-9.
        EXPECT_EQ(w->Label1[15]->text(), "合计支付： 100.00  确认支付： 100.00");
        {
            PdfDialogs printing;
            printing.file = pdf;
            w->Command7->click();
        }
        // The printing dialogs end with the block above, so the fixture's own are put back before
        // anything else asks for one.
        ui::setDialogs(&dialogs);
    });
    QProcess p;
    // Needs the pdftotext program on the path; without it the output is empty and the checks below
    // fail.
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(60000);
    // Text taken from a PDF can contain compatibility forms of Chinese characters that look the
    // same but compare unequal. NFKC folds them to the ordinary ones, so contains() can match.
    const QString printed = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(printed.contains("合同付款清单")) << printed.toStdString();
    // (pdftotext reads the Latin runs of the CJK face unreliably.)
    EXPECT_TRUE(printed.contains("截至日期"));
    EXPECT_TRUE(printed.contains("支付确认单编号"));
}

TEST_F(PaymentWindowTest, AClaimTheCashierPaidShowsItsSlipInTheHistory)
{
    open(elevator(), [&](frm合同付款处理 *w) {
        w->Text4->setText("FP-2026-120");
        // Pays what is ticked on opening, the 11600.00 of row 2.
        w->Command1->click();
        EXPECT_EQ(w->Label2->text(), "处理完成，请及时提交报销审批") << dialogs.lastText().toStdString();
    });
    // The claim's own 票据编号 is NULL although an invoice number was typed; the first test finds that
    // number on the attachment instead.
    const auto claim = d.queryOne("SELECT 报销单ID, 报销单编号 FROM 报销单表 WHERE 报销单类型 = '合同付款' AND 票据编号 IS NULL"
                                  " AND 对方单位名称 = '迅达电梯服务有限公司'");
    ASSERT_TRUE(claim);
    // Approved along its path (the approval desk's work), then paid.
    d.exec("UPDATE 报销单表 SET 报批日期 = ?, 审批日期 = ?, 审批通过 = 1 WHERE 报销单ID = ?",
           {QDateTime(today, QTime(9, 0)), QDateTime(today, QTime(10, 0)), claim->toLong("报销单ID")});
    const auto slip = expenses::approval::ConfirmPaymentSlip(
        d, expenses::approval::PayPanel::Transfer, {claim->toLong("报销单ID")}, today,
        expenses::approval::Approver{"1015", "张婷", "1003", "P011"}, today);
    ASSERT_TRUE(slip.done) << slip.refusal.text.toStdString();
    // Opened afresh, so the figures come from the database: 31600.00 + 11600.00 = 43200.00 paid.
    open(elevator(), [&](frm合同付款处理 *w) {
        EXPECT_EQ(w->Text3[3]->text(), "43200.00");
        EXPECT_FALSE(w->isTicked(2)); // paid up
        w->Command3->click();
        const int last = w->MSFlexGrid2->Rows() - 1;
        EXPECT_EQ(w->MSFlexGrid2->TextMatrix(last, 3), claim->str("报销单编号"));
        EXPECT_EQ(w->MSFlexGrid2->TextMatrix(last, 4), slip.slipNo);
        // Just the new payment has gone through a slip, so 11600.00 of the 43200.00 is confirmed.
        EXPECT_EQ(w->Label1[15]->text(), "合计支付： 43200.00  确认支付： 11600.00");
    });
}

// Makes the insert of payment records fail, so that the claim and plan row belonging to the same
// press must not remain either, then lifts the block and presses again.
TEST_F(PaymentWindowTest, AFailedConfirmWritesNothingKeepsNoNewIdAndCanBePressedAgain)
{
    d.exec("INSERT INTO 合同信息 (合同编号, 合同名称, 合同金额, 对应部门, 对方单位) VALUES ('HT-T2', '测试合同', 1000, '100801', '迅达电梯服务有限公司')");
    d.exec("INSERT INTO 合同付款计划表 (合同编号, 付款日期, 付款金额, 余额) VALUES ('HT-T2', ?, 100, 100)",
           {QDateTime(today.addDays(10), QTime())});
    // SQLite raises the error in the trigger body, while PostgreSQL needs a trigger function. The
    // text 'records refused' is what the message check below looks for.
    if (d.engine() == db::Engine::SQLite) {
        d.exec("CREATE TRIGGER no_records BEFORE INSERT ON 合同付款记录 BEGIN SELECT RAISE(ABORT, 'records refused'); END");
    } else {
        d.exec("CREATE FUNCTION no_records() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'records refused'; END $$ LANGUAGE plpgsql");
        d.exec("CREATE TRIGGER no_records BEFORE INSERT ON 合同付款记录 FOR EACH ROW EXECUTE FUNCTION no_records()");
    }
    // The demo data may hold claims already, so later checks compare with this count.
    const int claims = count("SELECT COUNT(*) FROM 报销单表");
    open({{"合同编号", "HT-T2"}, {"科目代号", "660201"}}, [&](frm合同付款处理 *w) {
        w->Text1->setText("150");
        // The contract is for 1000, so 150 is within it although the single plan row has just 100
        // open.
        w->Command4->click(); // 100 on the plan row, 50 on a new one
        ASSERT_EQ(w->MSFlexGrid1->Rows(), 3);
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 6), "50.00");
        w->Text4->setText("FP-9");
        w->Command1->click();
        EXPECT_TRUE(dialogs.lastText().contains("records refused")) << dialogs.lastText().toStdString();
        EXPECT_TRUE(w->Command1->isEnabled());
        // The new row must not keep an ID from the failed attempt: no such row exists in the
        // database, and the next press has to insert it and not update it.
        EXPECT_TRUE(w->MSFlexGrid1->TextMatrix(2, 8).isEmpty());
        EXPECT_EQ(count("SELECT COUNT(*) FROM 合同付款计划表 WHERE 合同编号 = 'HT-T2'"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM 报销单表"), claims);
        // The database takes records again: the same press goes through once.
        d.exec(d.engine() == db::Engine::SQLite ? "DROP TRIGGER no_records" : "DROP TRIGGER no_records ON 合同付款记录");
        w->Command1->click();
        EXPECT_EQ(w->Label2->text(), "处理完成，请及时提交报销审批");
        // Filled in now that the row has really been saved.
        EXPECT_FALSE(w->MSFlexGrid1->TextMatrix(2, 8).isEmpty());
    });
    EXPECT_EQ(count("SELECT COUNT(*) FROM 报销单表"), claims + 1);
    // The original row is paid down from 100 to 0, and the added row of 50 is paid in full as
    // well.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 合同付款计划表 WHERE 合同编号 = 'HT-T2' AND 余额 = 0"), 2);
}

TEST_F(PaymentWindowTest, NoBoxRunsOverACaptionOfThePaymentFrame)
{
    open(elevator(), [&](frm合同付款处理 *w) {
        // Direct children share the frame's coordinates, so their positions can be compared
        // without mapping.
        const auto labels = w->Frame3->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        // Guards against a pass with few or no captions to compare.
        ASSERT_GE(labels.size(), 10);
        QList<QWidget *> boxes;
        for (QWidget *b : w->Frame3->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!qobject_cast<QLabel *>(b) && b->isVisible())
                boxes << b;
        for (QLabel *l : labels) {
            if (!l->isVisible())
                continue;
            // Measures the drawn text, not the whole label: with 60 pixels of text in a label 100
            // wide, a box starting at 80 is fine. This takes the text to start at the label's left
            // edge.
            const QRect text(l->pos(), QSize(l->fontMetrics().horizontalAdvance(l->text()), l->height()));
            for (QWidget *b : boxes)
                EXPECT_FALSE(text.intersects(b->geometry()))
                    << l->text().toStdString() << " under " << b->objectName().toStdString() << " at "
                    << b->x() << "," << b->y() << " " << b->width() << "x" << b->height();
        }
        EXPECT_EQ(w->Text7->text(), "4405 0110 0099 8877 6655");
    });
}

// 确定 pressed with the database out of reach: the day it reads first is
// never the workstation's; one box says that nothing was saved, nothing is
// written, and once the database is back the same press goes through.
TEST_F(PaymentWindowTest, AConfirmWithTheDatabaseOutOfReachSaysNothingWasSaved)
{
    const QString claims = "SELECT COUNT(*) FROM 报销单表 WHERE 报销单类型 = '合同付款' AND 对方单位名称 = '迅达电梯服务有限公司'";
    open(elevator(), [&](frm合同付款处理 *w) {
        w->Text4->setText("FP-2026-120");
        click(w->MSFlexGrid1, 2, 3);
        w->Text2->selectAll();
        QTest::keyClicks(w->Text2, "5000");
        // The amount is accepted while the database is still there, so the press below fails on
        // the confirm and not on an open editor.
        QTest::keyClick(w->Text2, Qt::Key_Return);
        dialogs.clear();
        {
            // The outage lasts for this block; the count after it needs the database back.
            testsupport::LostDatabase gone(tdb, testsupport::Lost::Unreachable);
            w->Command1->click();
            // Comparing the whole list also proves that a single box was shown.
            EXPECT_EQ(dialogs.texts(), QStringList{db::ConnectionLostText() + "，本次修改没有保存。"});
        }
        EXPECT_EQ(count(claims), 0);
        dialogs.clear();
        // Nothing is entered again: the amount and invoice number must have survived the failed
        // press.
        w->Command1->click();
        EXPECT_EQ(count(claims), 1) << dialogs.texts().join(u'|').toStdString();
    });
}

// The claim window driven as a user drives it: links clicked, texts typed
// into the header and, through the overlay editors, into the lines grid;
// then the rows written, the lists shown and the messages given.
#include "claim_fixture.h"

#include "common/lookups.h"
#include "common/session.h"
#include "expenses/ui/claim_screens.h"
#include "platform/dialogregistry.h"
#include "expenses/ui/claim_window.h"
#include "platform/flexgrid.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <memory>

using expenses::gui::frm报销单处理;
using platform::FlexGrid;

namespace {

// Columns of the lines grid MSFlexGrid5. After a save ColId holds the ID of the stored line.
// Column 7, the budget cell, has no name here and is clicked by number.
enum { ColSummary = 1, ColAccount = 2, ColAccountName = 3, ColAmount = 4, ColTax = 5, ColAttach = 6, ColId = 8 };

// Types text key by key (any script), as a keyboard or input method does.
void typeText(QWidget *box, const QString &text)
{
    // Sends a press and a release for each UTF-16 unit, with the character as the event's text.
    // Delivery is synchronous, so the events can live on the stack.
    for (QChar ch : text) {
        // Digits and the point get real key codes, everything else 0. isDigit() is also true for
        // full-width digits: '１' is sent as Key_1 with the full-width text, so an editor that
        // looked at the key code alone would accept it.
        const int key = ch.isDigit() ? Qt::Key_0 + ch.digitValue() : ch == QLatin1Char('.') ? Qt::Key_Period : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &release);
    }
}

} // namespace

class ClaimWindowTest : public ClaimTest {
protected:
    // Records the messages shown and supplies the scripted answers. Set the answers before the
    // click that asks, because the question is answered inside that click.
    ScriptedDialogs dialogs;
    std::unique_ptr<frm报销单处理> w;
    // Read each time the picker runs, so a test can change it between two lines.
    QString pickedAccount = QStringLiteral("6601");

    // The session must be set before open(), since the window takes the user, the department and
    // the card from it. The global SpecialAuditFlag is put back to false because one test switches
    // it on.
    void SetUp() override
    {
        ClaimTest::SetUp();
        common::setSessionValues({QStringLiteral("E01"), QStringLiteral("张三"), QStringLiteral("0101"),
                                  QStringLiteral("行政部"), QStringLiteral("P01A"), QStringLiteral("文员"),
                                  QStringLiteral("A"), QStringLiteral("行政"), QString(), QString()});
        SpecialAuditFlag = false;
        d.exec(QStringLiteral("INSERT INTO 银行卡设置 (员工编号, 银行, 卡号, 用途) VALUES ('E01', '工商银行', '6222000011112222', '报销')"));
        // The account picker answers with `pickedAccount`.
        platform::RegisterDialog(expenses::gui::AccountPickerScreen, [] { return new QDialog; });
        // Stands in for a user at the account picker. The choice goes back through dynamic
        // properties on the dialog, and a dialog that was given no Tag is cancelled.
        dialogs.onExec = [this](QDialog *dlg) {
            if (dlg->property("Tag").toString().isEmpty())
                return int(QDialog::Rejected);
            dlg->setProperty("AccountCode", pickedAccount);
            dlg->setProperty("AccountName", pickedAccount == QLatin1String("6601") ? QStringLiteral("办公费")
                                                                                   : QStringLiteral("差旅费"));
            return int(QDialog::Accepted);
        };
    }

    // The window goes first, while the session it was opened under still exists. The dialog
    // registration and the session values outlive a single test, so they are cleared by hand.
    void TearDown() override
    {
        w.reset();
        platform::UnregisterDialog(expenses::gui::AccountPickerScreen);
        common::clearSession();
    }

    // Builds and shows a fresh window, replacing any earlier one. Pending events are processed so
    // that the layout is settled before cells are measured and clicked. The height matters, as it
    // decides how many claims fit on a page.
    void open(QSize size = QSize(1280, 800))
    {
        w = std::make_unique<frm报销单处理>();
        w->resize(size);
        w->show();
        QApplication::processEvents();
    }

    // Clicks the centre of a cell. The rectangle is in the grid's coordinates but mouse events go
    // to its viewport, hence the mapping. A failed ASSERT leaves only this helper, not the test
    // that called it.
    void clickCell(FlexGrid *g, int row, int col, bool twice = false)
    {
        const QRect cell = g->cellRectPixels(row, col);
        ASSERT_TRUE(cell.isValid()) << "cell " << row << "," << col;
        const QPoint at = g->viewport()->mapFrom(g, cell.center());
        if (twice)
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }

    // Opens the category list with its button and clicks the one entry with exactly this name. A
    // missing or doubled name fails here.
    void chooseCategory(const QString &name)
    {
        w->Command10[0]->click();
        const auto items = w->List3->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        QTest::mouseClick(w->List3->viewport(), Qt::LeftButton, {},
                          w->List3->visualItemRect(items.first()).center());
    }

    // Types a line through the overlay editors, as the user does.
    void typeLine(int row, const QString &summary, const QString &amount, const QString &tax = QString())
    {
        // A click on a cell places the overlay editor over it: Text1 for the summary, Text2 for
        // both amount and tax.
        clickCell(w->MSFlexGrid5, row, ColSummary);
        ASSERT_TRUE(w->Text1->isVisible());
        typeText(w->Text1, summary);
        QTest::keyClick(w->Text1, Qt::Key_Return); // to the account button
        ASSERT_TRUE(w->Command10[3]->isVisible());
        // Opens the account picker, which onExec answers with pickedAccount before click()
        // returns.
        w->Command10[3]->click();
        clickCell(w->MSFlexGrid5, row, ColAmount);
        ASSERT_TRUE(w->Text2->isVisible());
        typeText(w->Text2, amount);
        QTest::keyClick(w->Text2, Qt::Key_Return); // to the tax of the same line
        // Without a tax the value already in the editor stays. Otherwise it is selected first, so
        // that the typed text replaces it instead of being added to it.
        if (!tax.isEmpty()) {
            w->Text2->selectAll();
            typeText(w->Text2, tax);
        }
        QTest::keyClick(w->Text2, Qt::Key_Return);
    }

    // A new sheet of 办公费 with one line, saved.
    qint64 saveNewClaim(const QString &summary = QStringLiteral("购买打印纸"), const QString &amount = QStringLiteral("120.50"),
                        bool budgeted = true)
    {
        // Label1[31] starts a new sheet and Label1[32] saves it.
        w->Label1[31]->click();
        if (!budgeted)
            w->Option2[1]->click();
        chooseCategory(QStringLiteral("办公费"));
        typeLine(1, summary, amount, QStringLiteral("3.5"));
        // Drops what was said while filling in the sheet, so the caller sees only the messages of
        // the save. Whether the save worked is left to the caller to check through ClaimSaved.
        dialogs.clear();
        w->Label1[32]->click();
        return w->sheetClaimId();
    }
};

// Follows one claim from an empty window to the stored rows and the refreshed list, then saves it
// again. Totals, messages and database are checked at each stage.
TEST_F(ClaimWindowTest, NewSheetSavedAndListed)
{
    open();
    EXPECT_EQ(w->Label1[0]->text(), QStringLiteral("新报销单"));
    EXPECT_EQ(w->Label1[14]->text(), QStringLiteral("第 0 张 共 0 张"));
    w->Label1[31]->click();
    EXPECT_TRUE(w->Picture1->isVisible());
    // Picture8 is disabled while a sheet is open and enabled again on the way back to the list.
    EXPECT_FALSE(w->Picture8->isEnabled());
    EXPECT_EQ(w->Text5[0]->text(), QStringLiteral("【保存时自动生成】"));
    EXPECT_EQ(w->Text5[6]->text(), QStringLiteral("0101 行政部"));
    EXPECT_EQ(w->Text5[4]->text(), QStringLiteral("张三"));
    // The card comes from the row stored in SetUp for E01 with the purpose 报销.
    EXPECT_EQ(w->Text6[0]->text(), QStringLiteral("6222000011112222"));

    chooseCategory(QStringLiteral("办公费"));
    EXPECT_EQ(w->Text5[1]->text(), QStringLiteral("办公费"));
    // Choosing the category also fills in the tax account that goes with it.
    EXPECT_EQ(w->Text5[5]->text(), QStringLiteral("2221 应交税费"));
    typeLine(1, QStringLiteral("购买打印纸"), QStringLiteral("120.50"), QStringLiteral("3.5"));
    // Heading, typed line and the new input row make 3.
    EXPECT_EQ(w->MSFlexGrid5->Rows(), 3) << "typing into the last row adds an input row";
    typeLine(2, QStringLiteral("快递费"), QStringLiteral("20"));
    EXPECT_EQ(w->MSFlexGrid5->TextMatrix(2, ColTax), QStringLiteral("0"));
    // 120.50 + 20 = 140.50 without tax. The tax of 3.50 is shown apart, and the total line adds
    // both to 144.00.
    EXPECT_EQ(w->Label1[54]->text(), QStringLiteral("￥140.50"));
    EXPECT_EQ(w->Label1[13]->text(), QStringLiteral("￥3.50"));
    EXPECT_TRUE(w->Label1[53]->text().startsWith(QStringLiteral("总计：人民币（壹佰肆拾肆圆")));
    const QString totalLine = w->Label1[53]->text();
    EXPECT_TRUE(totalLine.endsWith(QStringLiteral("   ￥144.00）"))) << totalLine.toStdString();

    dialogs.clear();
    w->Label1[32]->click();
    ASSERT_TRUE(w->ClaimSaved) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // Comparing the whole list also proves that the save shows no second message.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("报销单保存成功！")});
    // The saved sheet's total line reads as a stored claim's does when it
    // is opened: the capitals alone.
    EXPECT_EQ(w->Label1[53]->text(), QStringLiteral("总计：人民币（壹佰肆拾肆圆整）"));
    const qint64 id = w->sheetClaimId();
    const auto header = d.queryOne(QStringLiteral("SELECT * FROM 报销单表 WHERE 报销单ID = ?"), {id});
    ASSERT_TRUE(header);
    // The number takes its year from the server's date, so the expected text is built from the
    // same source and not from a fixed year.
    const QString year = QString::number(GetServerDate().year());
    // Year, department and a six-digit serial; the first claim gets 000001.
    EXPECT_EQ(header->str(QStringLiteral("报销单编号")), year + QStringLiteral("-0101-000001"));
    EXPECT_EQ(w->Text5[0]->text(), header->str(QStringLiteral("报销单编号")));
    EXPECT_EQ(header->money(QStringLiteral("金额")), *Money::parse(QStringLiteral("144")));
    EXPECT_EQ(header->str(QStringLiteral("发卡银行")), QStringLiteral("工商银行"));
    // Only the two typed lines are stored; the empty input row is left out.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销单明细 WHERE 报销单ID = ?"), {id}), 2);
    EXPECT_EQ(w->MSFlexGrid5->TextMatrix(1, ColAmount), QStringLiteral("120.50"));
    EXPECT_FALSE(w->MSFlexGrid5->TextMatrix(1, ColId).isEmpty());
    // The list behind the sheet is refreshed by the save, without going back to it.
    EXPECT_EQ(w->Label1[20]->text(), QStringLiteral("1 张"));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 1), header->str(QStringLiteral("报销单编号")));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 7), QStringLiteral("144.00"));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 9), QStringLiteral("提交"));
    EXPECT_EQ(w->sheetMode(), QStringLiteral("新报销单"));

    // A second save updates the same claim.
    clickCell(w->MSFlexGrid5, 1, ColAmount);
    w->Text2->selectAll();
    typeText(w->Text2, QStringLiteral("100"));
    // Saved without pressing Enter first, so the save must take the amount still standing in the
    // editor.
    w->Label1[32]->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销单表")), 1);
    // Compared as a number, so the way an engine writes the decimals does not matter.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 金额 FROM 报销单明细 WHERE 报销单ID = ? ORDER BY ID"), {id}).toString().toDouble(), 100.0);
}

// Submits twice, first without and then with matching attachments, and then follows the claim into
// the 审批中 list and its approval steps.
TEST_F(ClaimWindowTest, SubmitFromSheetMovesTheClaimToInApproval)
{
    open();
    const qint64 id = saveNewClaim(QStringLiteral("购买打印纸"), QStringLiteral("120.50"), false);
    ASSERT_TRUE(w->ClaimSaved);
    // Without attachment records the submission is refused and nothing is written.
    dialogs.clear();
    w->Label1[33]->click();
    // The line has 120.50 and its attachments add up to 0, so the two do not match.
    EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("本报销单中明细金额与附件金额不符，不能提交审批！")));
    EXPECT_TRUE(w->Picture1->isVisible());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销单审批")), 0);

    // The attachment has to match the line's amount without the tax of 3.50.
    addAttachment(firstLineOf(id), QStringLiteral("120.50"));
    dialogs.clear();
    w->Label1[33]->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("提交成功")}) << "one box for the click";
    EXPECT_FALSE(w->Picture1->isVisible());
    EXPECT_TRUE(w->Picture8->isEnabled());
    EXPECT_FALSE(d.queryOne(QStringLiteral("SELECT 报批日期 FROM 报销单表 WHERE 报销单ID = ?"), {id})->isNull(QStringLiteral("报批日期")));
    // One approval row without a date is the step now waiting for its approver.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销单审批 WHERE 报销单ID = ? AND 审批日期 IS NULL"), {id}), 1);
    // The claim moves from one count to the other: Label1[20] counts the claims not yet submitted,
    // Label1[22] those in approval.
    EXPECT_EQ(w->Label1[20]->text(), QStringLiteral("0 张"));
    EXPECT_EQ(w->Label1[22]->text(), QStringLiteral("1 张"));
    EXPECT_EQ(w->Label1[0]->text(), QStringLiteral("新报销单"));

    // The 审批中 list names the pending approver: the head of 0101 first.
    w->Label1[21]->click();
    EXPECT_EQ(w->listState(), expenses::ClaimState::InApproval);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 8), QStringLiteral("行政部 行政经理 [王五]"));
    clickCell(w->MSFlexGrid1, 1, 9);
    EXPECT_TRUE(w->Picture1->isVisible());
    EXPECT_FALSE(w->Label1[32]->isVisible()) << "no save on a submitted claim";
    EXPECT_TRUE(w->Label1[39]->isVisible());
    // The heading and the one pending step.
    EXPECT_EQ(w->MSFlexGrid2->Rows(), 2);
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 4), QStringLiteral("在审批中"));
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 2), QStringLiteral("王五"));
    w->Label1[39]->click();
    EXPECT_TRUE(w->Picture7->isVisible());
    w->Label1[49]->click();
    EXPECT_FALSE(w->Picture7->isVisible());
}

// Own claims can be filled in and voided from the list, other clerks' claims only viewed. The
// action cells of each row depend on who wrote the claim.
TEST_F(ClaimWindowTest, ListActionsSubmitAndVoidOwnClaimsOnly)
{
    // Voiding reaches into the linked tables, so they have to exist before the claim is voided.
    ensureLinkedTables();
    const qint64 own = makeClaim({});
    ClaimInput other;
    other.writer = QStringLiteral("E02");
    makeClaim(other);
    open();
    ASSERT_EQ(w->Label1[20]->text(), QStringLiteral("2 张"));
    EXPECT_EQ(w->Label1[14]->text(), QStringLiteral("第 1 张 共 1 张"));
    // Row 1 is the user's own claim (lower serial), row 2 another clerk's.
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 8), QStringLiteral("填报"));
    // The cell offers 查看 in place of 填报, and the void cell beside it is blank.
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 8), QStringLiteral("查看"));
    EXPECT_TRUE(w->MSFlexGrid1->TextMatrix(2, 10).isEmpty());
    clickCell(w->MSFlexGrid1, 2, 10); // an empty action cell does nothing
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // 作废 asks first; No changes nothing.
    dialogs.answers = {ui::vbNo};
    clickCell(w->MSFlexGrid1, 1, 10);
    EXPECT_TRUE(d.queryOne(QStringLiteral("SELECT 作废日期 FROM 报销单表 WHERE 报销单ID = ?"), {own})->isNull(QStringLiteral("作废日期")));
    dialogs.clear();
    dialogs.answers = {ui::vbYes};
    clickCell(w->MSFlexGrid1, 1, 10);
    EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("报销单作废处理完成!")));
    EXPECT_FALSE(d.queryOne(QStringLiteral("SELECT 作废日期 FROM 报销单表 WHERE 报销单ID = ?"), {own})->isNull(QStringLiteral("作废日期")));
    EXPECT_EQ(w->Label1[20]->text(), QStringLiteral("1 张"));
    // With the voided claim gone, the other clerk's claim moves up to row 1, which the clicks
    // below rely on.
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 1), d.scalar(QStringLiteral("SELECT 报销单编号 FROM 报销单表 WHERE CzyDH = 'E02'")).toString());

    // The other clerk's claim opens read-only, marked as not the user's.
    clickCell(w->MSFlexGrid1, 1, 8);
    EXPECT_TRUE(w->Picture1->isVisible());
    EXPECT_TRUE(w->Label1[41]->isVisible());
    EXPECT_EQ(w->Label1[41]->text(), QStringLiteral("非本人报销单  E02"));
    EXPECT_FALSE(w->Label1[32]->isVisible());
    clickCell(w->MSFlexGrid5, 1, ColSummary);
    EXPECT_FALSE(w->Text1->isVisible()) << "the lines of another user's claim are not editable";
}

// Refills a rejected claim through the window. Until the save the sheet has neither a number nor
// stored lines; afterwards the old claim names the new one and the attachment has been copied.
TEST_F(ClaimWindowTest, RejectedClaimRefilledAsNewClaim)
{
    ClaimInput rejected;
    rejected.submitted = QDateTime(QDate(2011, 5, 11), QTime(9, 0));
    rejected.decided = QDateTime(QDate(2011, 5, 12), QTime(9, 0));
    rejected.approved = 0;
    const qint64 oldId = makeClaim(rejected);
    addAttachment(firstLineOf(oldId), QStringLiteral("100"));
    open();
    w->Label1[25]->click();
    ASSERT_EQ(w->Label1[26]->text(), QStringLiteral("1 张"));
    // Column 8 changes with the list: here it gives the time of the decision, elsewhere an action
    // or the pending approver.
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 8), QStringLiteral("2011-05-12 09:00:00"));
    clickCell(w->MSFlexGrid1, 1, 9);
    ASSERT_TRUE(w->Label1[37]->isVisible());
    // Read before the refill, which replaces the number on the sheet.
    const QString oldNo = w->Text5[0]->text();
    dialogs.clear();
    w->Label1[37]->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("重新填报准备就绪！")});
    EXPECT_EQ(w->sheetMode(), QStringLiteral("重新填报"));
    EXPECT_EQ(w->Text5[0]->text(), QStringLiteral("【保存时自动生成】"));
    EXPECT_EQ(w->MSFlexGrid5->TextMatrix(1, ColAmount), QStringLiteral("100.00"));
    // The attachments of a refilled line open only after the save.
    dialogs.clear();
    clickCell(w->MSFlexGrid5, 1, ColAttach);
    // An attachment belongs to a stored line, and a refilled line has none before the save.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("请先保存报销单")});

    dialogs.clear();
    w->Label1[32]->click();
    ASSERT_TRUE(w->ClaimSaved) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    const qint64 newId = w->sheetClaimId();
    EXPECT_NE(newId, oldId);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 重填报销单编号 FROM 报销单表 WHERE 报销单ID = ?"), {oldId}).toString(),
              w->Text5[0]->text());
    EXPECT_NE(w->Text5[0]->text(), oldNo);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销附件 WHERE 报销单明细ID = ?"), {firstLineOf(newId)}), 1);
    EXPECT_EQ(w->Label1[20]->text(), QStringLiteral("1 张"));
}

// Types each case into the same cell and reads the grid, not the editor, so it also shows that
// accepted characters reach the cell at once, without Enter.
TEST_F(ClaimWindowTest, AmountEditorTakesOnlyDigitsAndOnePoint)
{
    open();
    w->Label1[31]->click();
    // Table of keys typed and what the cell keeps: letters, a minus, blanks
    // and a second point never reach the amount.
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("12a.3.4"), QStringLiteral("12.34")},
        {QStringLiteral("-5"), QStringLiteral("5")},
        {QStringLiteral("7 8,9"), QStringLiteral("789")},
        {QStringLiteral("１２"), QString()}, // full-width digits are no amount either
    };
    for (const auto &[typed, kept] : cases) {
        clickCell(w->MSFlexGrid5, 1, ColAmount);
        // Removes what the previous case left behind; otherwise the second case would continue
        // from 12.34.
        w->Text2->clear();
        typeText(w->Text2, typed);
        // In "12a.3.4" the letter and the second point are dropped, which leaves 12.34. The
        // full-width digits arrive with ordinary digit key codes, so the editor has to judge the
        // character itself.
        EXPECT_EQ(w->MSFlexGrid5->TextMatrix(1, ColAmount), kept) << typed.toStdString();
    }
}

TEST_F(ClaimWindowTest, OutOfRangeAmountAndLongQuotedSummaryThroughTheSheet)
{
    open();
    w->Label1[31]->click();
    chooseCategory(QStringLiteral("差旅费"));
    // Twenty digits typed: the amount keeps the eleven an amount may have
    // before its point, and each further digit is refused in the words the
    // save would refuse it with; nothing is stored on the way.
    dialogs.clear();
    typeLine(1, QStringLiteral("出差"), QStringLiteral("12345678901234567890"));
    EXPECT_EQ(w->MSFlexGrid5->TextMatrix(1, ColAmount), QStringLiteral("12345678901"));
    // Twenty digits typed and eleven kept leave nine refused, each with its own message. The
    // QStringList is built as nine copies of one text.
    EXPECT_EQ(dialogs.texts(), QStringList(9, QStringLiteral("第 1 行金额不正确！")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销单表")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销单明细")), 0);

    // A summary of 2,000 characters with quotes is stored as typed.
    QString summary = QStringLiteral("O'Brien \"差旅\" '; DROP TABLE 报销单表; -- ");
    // The loop adds one character at a time and so stops at exactly 2000. The quotes, the
    // semicolon and the SQL words at the start have to come back as plain characters.
    while (summary.size() < 2000)
        summary += QStringLiteral("长");
    summary.truncate(2000);
    clickCell(w->MSFlexGrid5, 1, ColSummary);
    // Set in one go, without key events, so the editor must also take text that was not typed.
    // Clicking the amount cell then leaves the summary.
    w->Text1->setText(summary); // pasted
    clickCell(w->MSFlexGrid5, 1, ColAmount);
    // The amount still holds the eleven digits from above; selecting them makes 88 replace them.
    w->Text2->selectAll();
    typeText(w->Text2, QStringLiteral("88"));
    dialogs.clear();
    w->Label1[32]->click();
    ASSERT_TRUE(w->ClaimSaved) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 摘要 FROM 报销单明细 WHERE 报销单ID = ?"), {w->sheetClaimId()}).toString(), summary);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 3), summary);
}

TEST_F(ClaimWindowTest, ClaimDeletedElsewhereWhileShown)
{
    open();
    const qint64 id = saveNewClaim();
    ASSERT_TRUE(w->ClaimSaved);
    // Another workstation removes the claim while this sheet shows it.
    db::Db other = tdb.openSecond();
    // The lines are deleted before the header they refer to.
    other.exec(QStringLiteral("DELETE FROM 报销单明细 WHERE 报销单ID = ?"), {id});
    other.exec(QStringLiteral("DELETE FROM 报销单表 WHERE 报销单ID = ?"), {id});
    clickCell(w->MSFlexGrid5, 1, ColAmount);
    w->Text2->selectAll();
    typeText(w->Text2, QStringLiteral("99"));
    dialogs.clear();
    w->Label1[32]->click();
    // ClaimSaved was true from the first save and must fall back to false when this one fails.
    EXPECT_FALSE(w->ClaimSaved);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("不存在"))) << dialogs.lastText().toStdString();
    // The save must not quietly insert the claim again under a new ID.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销单表")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销单明细")), 0) << "nothing half-written";

    // Submitting or voiding it from the sheet is refused as well.
    dialogs.clear();
    dialogs.answers = {ui::vbYes};
    w->Label1[34]->click();
    EXPECT_TRUE(w->Picture1->isVisible());
    EXPECT_FALSE(dialogs.texts().contains(QStringLiteral("报销单作废处理完成!")));

    // Back on the list, refreshing drops it; opening a stale row says so.
    w->Label1[36]->click();
    EXPECT_TRUE(w->Picture8->isEnabled());
    dialogs.clear();
    // The list still shows the row it loaded earlier. Opening it must fail with one message, and
    // only the refresh by Label1[51] removes it.
    clickCell(w->MSFlexGrid1, 1, 8);
    EXPECT_FALSE(w->Picture1->isVisible());
    EXPECT_EQ(dialogs.messages.size(), 1);
    w->Label1[51]->click();
    EXPECT_EQ(w->Label1[20]->text(), QStringLiteral("0 张"));
    // Only the heading is left.
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 1);
}

// Derives the expected pages from the window's own page size, so the test does not depend on fonts
// or row heights.
TEST_F(ClaimWindowTest, PagingThroughALongList)
{
    for (int i = 0; i < 25; ++i)
        makeClaim({});
    open(QSize(1100, 420));
    const int size = w->pageSize();
    // At least 2 because the shading of row 2 is checked at the end. Below 13 gives at least three
    // pages: with 12 rows, (25 + 11) / 12 = 3.
    ASSERT_GE(size, 2);
    ASSERT_LT(size, 13) << "the window's height decides the page size";
    // Division rounded up. With a page size of 8 it gives (25 + 7) / 8 = 4 pages.
    const int pages = (25 + size - 1) / size;
    EXPECT_EQ(w->Label1[14]->text(), QStringLiteral("第 1 张 共 %1 张").arg(pages));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 0), QStringLiteral("1"));
    w->Image2[2]->click(); // next
    EXPECT_EQ(w->currentPage(), 2);
    EXPECT_EQ(w->Label1[14]->text(), QStringLiteral("第 2 页 共 %1 页").arg(pages));
    // Numbering runs on across pages: with 8 rows to a page, the second page starts at 9.
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 0), QString::number(size + 1));
    w->Image2[3]->click(); // last
    EXPECT_EQ(w->currentPage(), pages);
    // What the full pages before it leave over. With 8 rows and 4 pages that is 25 - 3 * 8 = 1.
    const int onLast = 25 - (pages - 1) * size;
    EXPECT_FALSE(w->MSFlexGrid1->TextMatrix(onLast, 1).isEmpty());
    // A blank row of the short last page is empty and ignores clicks.
    if (onLast + 1 < w->MSFlexGrid1->Rows()) {
        EXPECT_TRUE(w->MSFlexGrid1->TextMatrix(onLast + 1, 1).isEmpty());
        clickCell(w->MSFlexGrid1, onLast + 1, 8);
        EXPECT_FALSE(w->Picture1->isVisible());
    }
    w->Image2[2]->click(); // next on the last page keeps it
    EXPECT_EQ(w->currentPage(), pages);
    w->Image2[0]->click();
    EXPECT_EQ(w->Label1[14]->text(), QStringLiteral("第 1 页 共 %1 页").arg(pages));
    // Shading of even rows and blue action cells.
    EXPECT_EQ(w->MSFlexGrid1->cellBackColor(2, 3), QColor(215, 255, 235));
    EXPECT_EQ(w->MSFlexGrid1->cellForeColor(1, 9), QColor(0, 0, 255));
}

// A paid claim shows its payment date and voucher, a returned one the cashier's reason. Neither
// offers a refill here, the first because it is paid, the second because another clerk wrote it.
TEST_F(ClaimWindowTest, PaidAndRefusedClaimsShowTheirPaymentInformation)
{
    ClaimInput paid;
    paid.submitted = QDateTime(QDate(2011, 5, 11), QTime(9, 0));
    paid.decided = QDateTime(QDate(2011, 5, 12), QTime(9, 0));
    paid.approved = 1;
    paid.paid = QDateTime(QDate(2011, 5, 20), QTime(0, 0));
    const qint64 paidId = makeClaim(paid);
    d.exec(QStringLiteral("UPDATE 报销单表 SET 报销支付单编号 = 'ZF0001' WHERE 报销单ID = ?"), {paidId});
    // Starts from the approved and paid claim, then takes the payment away and marks it as
    // returned, so approved stays 1.
    ClaimInput refused = paid;
    refused.paid = QDateTime();
    refused.refused = 1;
    refused.refusedOn = QDateTime(QDate(2011, 5, 21), QTime(0, 0));
    refused.writer = QStringLiteral("E02");
    const qint64 refusedId = makeClaim(refused);
    d.exec(QStringLiteral("UPDATE 报销单表 SET 出纳退回原因 = '帐号有误' WHERE 报销单ID = ?"), {refusedId});
    open();

    w->Label1[29]->click();
    ASSERT_EQ(w->Label1[30]->text(), QStringLiteral("1 张"));
    // Payment is shown as a plain date, while the rejected list also gives the time.
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 8), QStringLiteral("2011-05-20"));
    clickCell(w->MSFlexGrid1, 1, 9);
    ASSERT_TRUE(w->Label1[38]->isVisible());
    EXPECT_FALSE(w->Label1[37]->isVisible());
    w->Label1[38]->click();
    EXPECT_TRUE(w->Picture9->isVisible());
    EXPECT_EQ(w->Text13->toPlainText(), QStringLiteral("在 2011-05-20 支付\n支付单编号 【ZF0001】"));
    w->Label1[50]->click();
    w->Label1[36]->click();

    // Returned by the cashier, written by another clerk: no refill for this user.
    w->Label1[27]->click();
    clickCell(w->MSFlexGrid1, 1, 9);
    EXPECT_FALSE(w->Label1[37]->isVisible());
    EXPECT_TRUE(w->Label1[41]->isVisible());
    // The text is filled in when the claim is opened; the payment panel has not been called up for
    // this one.
    EXPECT_TRUE(w->Text13->toPlainText().contains(QStringLiteral("帐号有误")));
}

// Pictures of the window for the documentation, written only when
// TAVRIN_CLAIM_SHOTS names a folder (run under xvfb-run with
// QT_QPA_PLATFORM=xcb to see it as a user does).
TEST_F(ClaimWindowTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("TAVRIN_CLAIM_SHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "TAVRIN_CLAIM_SHOTS not set";
    const QStringList summaries{QStringLiteral("购买办公用品（打印纸、墨盒）"), QStringLiteral("快递费"),
                                QStringLiteral("会议室租用"), QStringLiteral("出差北京差旅费"), QStringLiteral("维修空调")};
    // Varies the claims by index: even ones are 办公费 and odd ones 差旅费, and the first amount grows
    // by 37, so claim 2 has 174.50.
    auto input = [&](int i) {
        ClaimInput s;
        s.claimDate = QDate(2011, 5, 1 + i);
        s.category = i % 2 ? QStringLiteral("差旅费") : QStringLiteral("办公费");
        s.lines = {{QStringLiteral("6601"), QString::number(100 + 37 * i) + QStringLiteral(".50"), QStringLiteral("6")},
                   {QStringLiteral("6602"), QString::number(20 + i), QStringLiteral("0")}};
        return s;
    };
    // Spreads six claims over the states: 0 and 1 not submitted, 2 in approval, 3 approved, 4
    // rejected, 5 paid.
    for (int i = 0; i < 6; ++i) {
        ClaimInput s = input(i);
        if (i >= 2) {
            s.submitted = QDateTime(QDate(2011, 5, 10 + i), QTime(9, 30));
        }
        if (i >= 3) {
            s.decided = QDateTime(QDate(2011, 5, 15 + i), QTime(14, 5));
            s.approved = i == 4 ? 0 : 1;
        }
        if (i == 5)
            s.paid = QDateTime(QDate(2011, 5, 28), QTime(0, 0));
        const qint64 id = makeClaim(s);
        d.exec(QStringLiteral("UPDATE 报销单明细 SET 摘要 = ? WHERE 报销单ID = ?"), {summaries[i % summaries.size()], id});
        // Gives the claim in approval a pending step, so that the approval picture at the end has
        // something to show.
        if (i == 2)
            d.exec(QStringLiteral("INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 同意) VALUES (?, '0101', 'P01H', 0, 0)"),
                   {id});
    }
    open(QSize(1280, 760));
    QApplication::processEvents();
    for (expenses::ClaimState s : expenses::AllClaimStates()) {
        // The list links take every second label from 19 on, with the count of each list in the
        // label after it. The enum's numbers must keep this order: InApproval is 1 and leads to
        // Label1[21].
        w->Label1[19 + 2 * int(s)]->click();
        QApplication::processEvents();
        const QString file = dir + QStringLiteral("/claim-list-%1.png").arg(int(s));
        EXPECT_TRUE(w->grab().save(file)) << file.toStdString();
    }
    w->Label1[19]->click();
    clickCell(w->MSFlexGrid1, 1, 8);
    // Row 3 is the input row below the claim's two lines.
    clickCell(w->MSFlexGrid5, 3, ColSummary);
    typeText(w->Text1, QStringLiteral("打车费"));
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir + QStringLiteral("/claim-sheet.png")));
    w->Label1[36]->click();
    w->Label1[21]->click();
    clickCell(w->MSFlexGrid1, 1, 9);
    w->Label1[39]->click();
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir + QStringLiteral("/claim-approval.png")));
}

TEST_F(ClaimWindowTest, DepartmentTreeAndClaimantWithTheirCard)
{
    d.exec(QStringLiteral("INSERT INTO 授权部门 (工号, 部门代号, 部门名称) VALUES ('E01', '0203', '财务部'), ('E01', '020301', '出纳室')"));
    d.exec(QStringLiteral("INSERT INTO 银行卡设置 (员工编号, 银行, 卡号, 用途) VALUES ('E02', '农业银行', '6228', '工资')"));
    open();
    // The session department comes first, followed by the departments the user is authorised for.
    EXPECT_EQ(w->ClaimDeptScope, (QStringList{QStringLiteral("0101"), QStringLiteral("0203"), QStringLiteral("020301")}));
    // 020301 begins with 0203 and hangs below it, so three departments give two top entries.
    ASSERT_EQ(w->TreeView1->topLevelItemCount(), 2);
    EXPECT_EQ(w->TreeView1->topLevelItem(0)->text(0), QStringLiteral("0101 行政部"));
    QTreeWidgetItem *finance = w->TreeView1->topLevelItem(1);
    EXPECT_EQ(finance->text(0), QStringLiteral("0203 财务部"));
    ASSERT_EQ(finance->childCount(), 1);
    EXPECT_EQ(finance->child(0)->text(0), QStringLiteral("020301 出纳室")) << "line breaks are left out";

    w->Label1[31]->click();
    w->Command2->click();
    ASSERT_TRUE(w->TreeView1->isVisible());
    // An item inside a collapsed branch has no rectangle to click, so the tree is opened first.
    w->TreeView1->expandAll();
    QTest::mouseClick(w->TreeView1->viewport(), Qt::LeftButton, {},
                      w->TreeView1->visualItemRect(finance->child(0)).center());
    EXPECT_EQ(w->Text5[6]->text(), QStringLiteral("020301 出纳室"));
    EXPECT_EQ(w->Text5[6]->property("Tag").toString(), QStringLiteral("B"));
    w->Label1[32]->click(); // any link click hides the tree
    EXPECT_FALSE(w->TreeView1->isVisible());

    // A claimant whose only card is for salaries has no claim card.
    w->Command10[4]->click();
    ASSERT_TRUE(w->List1->isVisible());
    const auto items = w->List1->findItems(QStringLiteral("E02 李四"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    dialogs.clear();
    QTest::mouseClick(w->List1->viewport(), Qt::LeftButton, {}, w->List1->visualItemRect(items.first()).center());
    // E02 has a card, but its purpose is 工资, so it is not taken and the card field is emptied.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("注意：E02 李四的银行卡未设置")});
    EXPECT_EQ(w->Text5[4]->text(), QStringLiteral("李四"));
    EXPECT_TRUE(w->Text6[0]->text().isEmpty());
    EXPECT_FALSE(w->List1->isVisible());

    // The card typed on the panel is stored as the claimant's, after a question.
    d.exec(QStringLiteral("INSERT INTO 银行卡设置 (员工编号, 银行, 卡号, 用途) VALUES ('E02', '建设银行', '6217', NULL)"));
    // For payment by card this button opens the card panel Picture2; with a bank transfer chosen
    // it opens the payee panel Picture5.
    w->Command10[2]->click();
    ASSERT_TRUE(w->Picture2->isVisible());
    w->Text6[1]->setText(QStringLiteral("招商银行"));
    w->Text6[0]->setText(QStringLiteral("6225880011"));
    dialogs.clear();
    dialogs.answers = {ui::vbYes};
    w->Label1[9]->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("是否要保存您刚才输入的银行卡信息？")});
    EXPECT_EQ(w->Text5[3]->text(), QStringLiteral("【发卡银行】招商银行 【卡号】6225880011"));
    // The card without a purpose is the one overwritten, 6217 becoming 6225880011. The row belongs
    // to the claimant on the sheet, not to the user signed in.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 卡号 FROM 银行卡设置 WHERE 员工编号 = 'E02' AND 用途 IS NULL")).toString(),
              QStringLiteral("6225880011"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 卡号 FROM 银行卡设置 WHERE 员工编号 = 'E01'")).toString(),
              QStringLiteral("6222000011112222")) << "the user's own card is left alone";
    EXPECT_FALSE(w->Picture2->isVisible());
}

// Adds a payee account in the grid, picks it for the sheet and saves a claim paid by bank
// transfer. The account passes from the grid to the panel, then to the header text and finally to
// the stored claim.
TEST_F(ClaimWindowTest, PayeeAccountKeptAndChosenForABankTransfer)
{
    open();
    w->Label1[31]->click();
    w->Option3[1]->click();
    w->Command10[2]->click();
    ASSERT_TRUE(w->Picture5->isVisible());
    w->Command11->click();
    ASSERT_TRUE(w->Picture6->isVisible());
    EXPECT_EQ(w->MSFlexGrid3->Rows(), 1);
    w->Command12->click(); // 新增: a row, its payee cell in the editor
    // While a row is being added the same button serves to cancel it.
    EXPECT_EQ(w->Command12->text(), QStringLiteral("取消"));
    ASSERT_TRUE(w->Text12->isVisible());
    typeText(w->Text12, QStringLiteral("北京某某物业公司"));
    QTest::keyClick(w->Text12, Qt::Key_Return);
    typeText(w->Text12, QStringLiteral("工商银行朝阳支行"));
    QTest::keyClick(w->Text12, Qt::Key_Return);
    typeText(w->Text12, QStringLiteral("0200001234567"));
    QTest::keyClick(w->Text12, Qt::Key_Return); // the last column saves
    const auto stored = d.queryOne(QStringLiteral("SELECT * FROM 银行帐号"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->str(QStringLiteral("部门编号")), QStringLiteral("0101"));
    EXPECT_EQ(stored->str(QStringLiteral("对方单位")), QStringLiteral("北京某某物业公司"));
    EXPECT_EQ(w->MSFlexGrid3->TextMatrix(1, 0), QStringLiteral("1"));
    // Column 4 carries the ID of the stored account, which ties the grid row to its record.
    EXPECT_EQ(w->MSFlexGrid3->TextMatrix(1, 4), stored->str(QStringLiteral("ID")));

    clickCell(w->MSFlexGrid3, 1, 0, true); // a double click chooses the account
    EXPECT_FALSE(w->Picture6->isVisible());
    EXPECT_EQ(w->Text10->text(), QStringLiteral("0200001234567"));
    w->Label1[44]->click();
    EXPECT_EQ(w->Text5[3]->text(),
              QStringLiteral("【单位】: 北京某某物业公司【银行】: 工商银行朝阳支行【账号】: 0200001234567"));
    chooseCategory(QStringLiteral("办公费"));
    typeLine(1, QStringLiteral("物业费"), QStringLiteral("500"));
    dialogs.clear();
    w->Label1[32]->click();
    ASSERT_TRUE(w->ClaimSaved) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    const auto claim = d.queryOne(QStringLiteral("SELECT * FROM 报销单表 WHERE 报销单ID = ?"), {w->sheetClaimId()});
    EXPECT_EQ(claim->str(QStringLiteral("付款方式")), QStringLiteral("银行-网上银行"));
    EXPECT_EQ(claim->str(QStringLiteral("对方帐号")), QStringLiteral("0200001234567"));
    // The user does have a claim card, but a claim paid to a payee account must not store its
    // number.
    EXPECT_TRUE(claim->isNull(QStringLiteral("银行卡号")));
}

// An entry typed without Enter is taken by the payee panel's 保存 as Enter
// takes it.
TEST_F(ClaimWindowTest, PayeeSaveTakesAnEntryTypedWithoutEnter)
{
    open();
    w->Label1[31]->click();
    w->Option3[1]->click();
    w->Command10[2]->click();
    w->Command11->click();
    w->Command12->click();
    for (const QString &t : {QStringLiteral("北京某某物业公司"), QStringLiteral("工商银行朝阳支行"), QStringLiteral("0200001234567")}) {
        typeText(w->Text12, t);
        QTest::keyClick(w->Text12, Qt::Key_Return);
    }
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 银行帐号 WHERE 银行帐号 = '0200001234567'")), 1);

    // Column 3 is the account number. The row is already stored, so this edit has to end in an
    // update.
    clickCell(w->MSFlexGrid3, 1, 3);
    ASSERT_TRUE(w->Text12->isVisible());
    typeText(w->Text12, QStringLiteral("0200007654321"));
    dialogs.clear();
    w->Command13->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 银行帐号 WHERE 银行帐号 = '0200007654321'")), 1);
    // Still one account: the new number replaced the old one and no second row was added.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 银行帐号")), 1);
}

// Runs through the sheet's side effects in turn: a new category clears the accounts, the month
// view limits the date, and deleting a stored line takes its attachments along.
TEST_F(ClaimWindowTest, CategoryChangeAndDateRuleOnTheSheet)
{
    open();
    w->Label1[31]->click();
    chooseCategory(QStringLiteral("办公费"));
    typeLine(1, QStringLiteral("纸"), QStringLiteral("10"));
    EXPECT_EQ(w->MSFlexGrid5->TextMatrix(1, ColAccount), QStringLiteral("6601"));
    // Choosing the same category again keeps the accounts; another clears them.
    dialogs.clear();
    chooseCategory(QStringLiteral("办公费"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(w->MSFlexGrid5->TextMatrix(1, ColAccount), QStringLiteral("6601"));
    chooseCategory(QStringLiteral("差旅费"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("请重新确定报销明细科目")});
    EXPECT_TRUE(w->MSFlexGrid5->TextMatrix(1, ColAccount).isEmpty());
    EXPECT_TRUE(w->Text5[5]->text().isEmpty()) << "差旅费 has no tax account";
    EXPECT_EQ(w->List3->item(w->List3->count() - 1)->text(), QStringLiteral("结账退款"));
    // A category the list must not offer, although the clerk may choose from the others.
    EXPECT_TRUE(w->List3->findItems(QStringLiteral("旧类别"), Qt::MatchExactly).isEmpty());

    // The month view refuses a later year and keeps the date.
    const QString before = w->Text5[2]->text();
    const QDate later(w->today().year() + 1, 1, 5);
    dialogs.clear();
    w->Command10[1]->click();
    ASSERT_TRUE(w->MonthView1->isVisible());
    w->MonthView1->setSelectedDate(later);
    // setSelectedDate() does not emit clicked(), so the signal that a user's click would send is
    // emitted by hand.
    Q_EMIT w->MonthView1->clicked(later);
    EXPECT_EQ(dialogs.texts(), QStringList{QString::number(later.year()) + QStringLiteral("预算还没有开始执行")});
    EXPECT_EQ(w->Text5[2]->text(), before);
    // After a refusal the calendar stays open for another choice; an accepted date closes it.
    EXPECT_TRUE(w->MonthView1->isVisible());
    const QDate lastDecember(w->today().year() - 1, 12, 31);
    Q_EMIT w->MonthView1->clicked(lastDecember);
    EXPECT_EQ(w->Text5[2]->text(), QStringLiteral("%1-12-31").arg(lastDecember.year()));
    EXPECT_FALSE(w->MonthView1->isVisible());

    // Deleting a stored line asks first and removes it with its attachments.
    chooseCategory(QStringLiteral("差旅费"));
    // Changed before the picker runs again, so the line, whose account was cleared above, gets
    // 6602.
    pickedAccount = QStringLiteral("6602");
    clickCell(w->MSFlexGrid5, 1, ColAccountName);
    w->Command10[3]->click();
    // Puts the date back to today, so the claim is not saved under last December.
    w->Text5[2]->setText(w->today().toString(QStringLiteral("yyyy-MM-dd")));
    w->Label1[32]->click();
    ASSERT_TRUE(w->ClaimSaved) << dialogs.lastText().toStdString();
    const qint64 line = firstLineOf(w->sheetClaimId());
    addAttachment(line, QStringLiteral("10"));
    clickCell(w->MSFlexGrid5, 1, ColSummary);
    ASSERT_TRUE(w->Picture4->isVisible());
    dialogs.clear();
    dialogs.answers = {ui::vbYes};
    // Picture4 is declared as a more general type; the cast holds only as long as the object
    // behind it is a QPushButton.
    static_cast<QPushButton *>(w->Picture4)->click();
    // The question names the line by its summary, here 纸.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("确认要删除纸这个报销内容")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销单明细 WHERE ID = ?"), {line}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销附件 WHERE 报销单明细ID = ?"), {line}), 0);
}

TEST_F(ClaimWindowTest, MdiActivationListsOnceAndKeepsTheSheet)
{
    QMdiArea area;
    area.resize(1300, 850);
    area.show();
    // Handed over to the sub-window, which belongs to the area, so the area on the stack destroys
    // both at the end. The fixture's w is not used here.
    auto *claims = new frm报销单处理;
    QMdiSubWindow *sub = area.addSubWindow(claims);
    sub->show();
    auto *otherWidget = new QWidget;
    QMdiSubWindow *other = area.addSubWindow(otherWidget);
    other->show();
    // The first activation loads the window, and the flag checked below shows that this has
    // happened once.
    area.setActiveSubWindow(sub);
    QApplication::processEvents();
    ASSERT_TRUE(claims->FirstActivationDone);
    EXPECT_TRUE(sub->isMaximized());
    claims->Label1[31]->click();
    // Typed on the sheet but not saved, so a reload on coming back would lose it.
    claims->Text5[4]->setText(QStringLiteral("代报人"));
    // Leaving for another window and coming back reloads nothing.
    area.setActiveSubWindow(other);
    area.setActiveSubWindow(sub);
    QApplication::processEvents();
    EXPECT_TRUE(claims->Picture1->isVisible());
    EXPECT_EQ(claims->Text5[4]->text(), QStringLiteral("代报人"));
    EXPECT_EQ(claims->today(), GetServerDate());
}

TEST_F(ClaimWindowTest, WindowsNotBuiltYetSaySo)
{
    // The first half depends on no attachment window being registered, so a registration left over
    // from elsewhere is caught here.
    ASSERT_FALSE(platform::HasDialog(expenses::gui::AttachmentWindowScreen));
    open();
    saveNewClaim();
    ASSERT_TRUE(w->ClaimSaved);
    dialogs.clear();
    clickCell(w->MSFlexGrid5, 1, ColAttach);
    EXPECT_EQ(dialogs.texts(), QStringList{platform::NotAvailableText()});
    dialogs.clear();
    w->Label1[45]->click();
    EXPECT_EQ(dialogs.texts(), QStringList{platform::NotAvailableText()});

    // Once registered, the attachment window gets the line and claim, in edit mode.
    QVariantMap seen;
    platform::RegisterDialog(expenses::gui::AttachmentWindowScreen, [] { return new QDialog; });
    // Takes the place of the account picker's answers for the rest of the test. It gathers every
    // dynamic property set on the dialog, which is how the caller passes its arguments. It refers
    // to the local map, so it is good only within this test.
    dialogs.onExec = [&](QDialog *dlg) {
        for (const QByteArray &name : dlg->dynamicPropertyNames())
            seen.insert(QString::fromUtf8(name), dlg->property(name.constData()));
        return int(QDialog::Rejected);
    };
    clickCell(w->MSFlexGrid5, 1, ColAttach);
    // Unregistered before the checks, so a failing check cannot leave the registration behind.
    platform::UnregisterDialog(expenses::gui::AttachmentWindowScreen);
    // A missing property and an empty one look the same here, just as a missing Allocation reads
    // as false below.
    EXPECT_EQ(seen.value(QStringLiteral("Tag")).toString(), QString());
    EXPECT_EQ(seen.value(QStringLiteral("Command1.Tag")).toLongLong(), firstLineOf(w->sheetClaimId()));
    EXPECT_EQ(seen.value(QStringLiteral("Picture1.Tag")).toLongLong(), w->sheetClaimId());
    EXPECT_FALSE(seen.value(QStringLiteral("Allocation")).toBool());
}

// Saves a claim for a department that the lists do not show. The sheet cannot find its claim
// through the list afterwards, so it must remember the ID by itself, and the second save has to
// use it.
TEST_F(ClaimWindowTest, ClaimOutsideTheListedDepartmentsStaysTheSheetsOwn)
{
    // With the special-audit right the tree offers every department while the
    // lists keep to the session department.
    SpecialAuditFlag = true;
    d.exec(QStringLiteral("INSERT INTO 授权部门 (工号, 部门代号, 部门名称) VALUES ('E01', '0203', '财务部')"));
    open();
    EXPECT_EQ(w->ClaimDeptScope, QStringList{QStringLiteral("0101")});
    w->Label1[31]->click();
    w->Command2->click();
    // Searches all levels, so the test does not depend on where the department hangs in the tree.
    const auto found = w->TreeView1->findItems(QStringLiteral("0203 财务部"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(w->TreeView1->viewport(), Qt::LeftButton, {}, w->TreeView1->visualItemRect(found.first()).center());
    w->TreeView1->hide();
    w->Option2[1]->click();
    chooseCategory(QStringLiteral("差旅费"));
    typeLine(1, QStringLiteral("审计差旅"), QStringLiteral("300"));
    w->Label1[32]->click();
    ASSERT_TRUE(w->ClaimSaved) << dialogs.lastText().toStdString();
    const qint64 id = w->sheetClaimId();
    EXPECT_EQ(w->Label1[20]->text(), QStringLiteral("0 张")) << "its department is not listed";
    // A second save updates that claim and no other.
    clickCell(w->MSFlexGrid5, 1, ColAmount);
    w->Text2->selectAll();
    typeText(w->Text2, QStringLiteral("350"));
    w->Label1[32]->click();
    ASSERT_TRUE(w->ClaimSaved) << dialogs.lastText().toStdString();
    // Taking the claim from the list, or inserting again, would show up here as another ID.
    EXPECT_EQ(w->sheetClaimId(), id);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销单表")), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 部门代号 FROM 报销单表 WHERE 报销单ID = ?"), {id}).toString(), QStringLiteral("0203"));
    EXPECT_EQ(d.queryOne(QStringLiteral("SELECT 金额 FROM 报销单表 WHERE 报销单ID = ?"), {id})->money(QStringLiteral("金额")),
              Money::fromYuan(350));
}

TEST_F(ClaimWindowTest, BudgetCellShowsTheBalanceOfTheLinesAccount)
{
    open();
    w->Label1[31]->click();
    chooseCategory(QStringLiteral("办公费"));
    dialogs.clear();
    // Column 7 is the budget cell. The line has no account yet, so there is a message and no
    // panel.
    clickCell(w->MSFlexGrid5, 1, 7);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("没有可以查看的科目代码，请重新输入！")});
    EXPECT_FALSE(w->Frame2->isVisible());
    typeLine(1, QStringLiteral("纸"), QStringLiteral("10"));
    dialogs.clear();
    clickCell(w->MSFlexGrid5, 1, 7);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(w->Frame2->isVisible());
    // The new line's account has no approved plan, which counts as a balance of 0 and is not an
    // error.
    EXPECT_EQ(w->txtMoney->text(), QStringLiteral(" 0 元")) << "no approved plan: nothing left";
    w->Label1[42]->click();
    EXPECT_FALSE(w->Frame2->isVisible());
}

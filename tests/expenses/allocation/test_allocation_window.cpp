// The allocation window driven as a user drives it: departments
// double-clicked, shares typed with Enter, a category and a stubbed picker's
// account chosen, saved, reloaded from the list, a file uploaded, opened and
// deleted, the sheet submitted and its outcome shown.
#include "alloc_fixture.h"

#include "common/depttree.h"
#include "common/lookups.h"
#include "common/session.h"
#include "expenses/allocation/allocation_submit.h"
#include "expenses/allocation/ui/allocation_window.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

using namespace expenses::allocation;
using expenses::allocation::gui::frm费用分摊;

namespace {

// Columns of the shares grid MSFlexGrid2, whose row 0 is the heading. Column SId is filled by a
// save, and SClaimNo is checked once the sheet's claim is approved.
enum { SDept = 1, SShare = 2, SAmount = 3, STax = 4, SClaimNo = 5, SId = 6 };
// Columns of the sheet list MSFlexGrid5. They must agree with the order of the cells compared in
// TheListShowsEachSheetAsRead, where the state is the eighth cell (7) and the claim the ninth (8).
enum { LNumber = 1, LState = 7, LClaim = 8 };

// Types text key by key (any script), as a keyboard or input method does.
void typeText(QWidget *box, const QString &text)
{
    // One QChar at a time, so a character outside the basic plane would arrive as two halves.
    // sendEvent returns only after the box has handled the key, which keeps the characters in
    // order.
    for (QChar ch : text) {
        // Key code 0 because a Chinese character has no key of its own; the box takes the
        // character from the event's text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &release);
    }
}

} // namespace

// Each test gets its own window over the AllocTest database. Message boxes, file choices and
// pickers are answered by `dialogs`, so a test queues its answers before the click that asks for
// them.
class AllocWindowTest : public AllocTest {
protected:
    ScriptedDialogs dialogs;
    std::unique_ptr<frm费用分摊> w;
    // What the window had set on the account picker when it ran it, copied in onExec because the
    // tests keep no hold on that dialog.
    QVariantMap pickerContext;

    void SetUp() override
    {
        AllocTest::SetUp();
        // The values go by position. The department 0101 given here comes back in the picker's Tag
        // and in the middle of the sheet number, so changing it breaks those expectations.
        common::setSessionValues({QStringLiteral("E01"), QStringLiteral("张三"), QStringLiteral("0101"), QStringLiteral("行政部"),
                                  QStringLiteral("P01A"), QStringLiteral("文员"), QStringLiteral("A"), QStringLiteral("行政"),
                                  QString(), QString()});
        // Points the data directory at this test's scratch folder. TearDown removes the variable
        // altogether, so a value set outside the test run is not restored.
        qputenv("TAVRIN_DATA_DIR", tdb.scratchDir().toUtf8());
        // Gives the post P01H a holder from 2000 on; the submitted sheet's approval step is later
        // expected to name 王五, who is E03.
        d.exec(QStringLiteral("INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期) VALUES ('P01H', 'E03', ?)"), {QDate(2000, 1, 1)});
        // The account picker double answers 6601 办公费.
        platform::RegisterDialog(gui::AccountPickerScreen, [] { return new QDialog; });
        // Runs in place of showing the dialog. It first reads the properties the window prepared,
        // then leaves the chosen account in AccountCode and AccountName and returns Accepted, as a
        // user's choice would.
        dialogs.onExec = [this](QDialog *dlg) {
            for (const char *key : {"Tag", "Command1.Tag", "Command2.Tag", "Text1(0).Tag", "Text1(1).Tag"})
                pickerContext[QString::fromUtf8(key)] = dlg->property(key);
            dlg->setProperty("AccountCode", QStringLiteral("6601"));
            dlg->setProperty("AccountName", QStringLiteral("办公费"));
            return int(QDialog::Accepted);
        };
        // Made last, when the session, the data directory and the picker are in place.
        w = std::make_unique<frm费用分摊>();
        w->resize(1280, 800);
        // The window must be shown, because a child of a hidden window reports isVisible() as
        // false and the tests ask that of many panels.
        w->show();
    }
    void TearDown() override
    {
        // The window goes first, while the picker it may ask for is still registered.
        w.reset();
        platform::UnregisterDialog(gui::AccountPickerScreen);
        qunsetenv("TAVRIN_DATA_DIR");
    }

    // The department tree keys its nodes by "$" and the code, for example "$0101"; the tax tree
    // TreeView3 is searched with the same form.
    QTreeWidgetItem *dept(const QString &code) { return common::FindNodeByKey(w->TreeView1, QStringLiteral("$") + code); }
    void addDept(const QString &code)
    {
        // The current item is set before the signal, as a real double click would have left it, so
        // a handler may use either.
        w->TreeView1->setCurrentItem(dept(code));
        Q_EMIT w->TreeView1->itemDoubleClicked(dept(code), 0);
    }
    // Clicks a cell of the shares grid and types into the editor, Enter after each text.
    void typeCells(int row, int col, const QStringList &texts)
    {
        // Only the first cell is clicked. Enter stores the text and moves the editor on: share,
        // amount, tax, then the share of the next row.
        Q_EMIT w->MSFlexGrid2->Click(row, col);
        for (const QString &t : texts) {
            // A failed ASSERT leaves only this helper; the test is marked failed but runs on.
            ASSERT_TRUE(w->Text1->isVisible());
            // The editor opens with the cell's old text, which the typing has to replace.
            w->Text1->selectAll();
            typeText(w->Text1, t);
            QTest::keyClick(w->Text1, Qt::Key_Return);
        }
    }
    void typeInto(QLineEdit *box, const QString &text)
    {
        // Emptied first, then typed key by key, so that the box sees editing by a user, which
        // setText would not give it.
        box->clear();
        typeText(box, text);
    }
    // A new sheet of 1000.00 with 60.00 tax split 50/30/20 by ratio.
    void enterSheet()
    {
        // Command1 switches between starting a new sheet and cancelling it, so no new sheet may be
        // open when this helper is called.
        w->Command1->click();
        // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the
        // signal is sent by hand. Index 1 splits by ratio and index 0 by quantity.
        w->Combo2->setCurrentIndex(1);
        Q_EMIT w->Combo2->activated(1);
        // The category has to be chosen before Command9, which otherwise asks for one and opens no
        // picker.
        w->Combo4->setCurrentIndex(w->Combo4->findText(QStringLiteral("办公费")));
        w->Command9->click();
        w->Combo1->setCurrentIndex(0);
        typeInto(w->Text17, QStringLiteral("办公楼电费"));
        typeInto(w->Text11, QStringLiteral("No.7"));
        typeInto(w->Text14, QStringLiteral("2"));
        typeInto(w->Text15, QStringLiteral("1000"));
        typeInto(w->Text23, QStringLiteral("60"));
        typeInto(w->Text2, QStringLiteral("按面积"));
        typeInto(w->Text7, QStringLiteral("一季度电费"));
        // Command18 brings up the tax account tree and Command19 takes the node chosen there;
        // Text24 then reads "2221 应交税费".
        w->Command18->click();
        w->TreeView3->setCurrentItem(common::FindNodeByKey(w->TreeView3, QStringLiteral("$2221")));
        snap("allocation_tax_panel.png");
        w->Command19->click();
        // The order of adding gives the rows: 0101 is row 1, 0203 row 2 and 020301 row 3. The
        // tests rely on these positions.
        addDept(QStringLiteral("0101"));
        addDept(QStringLiteral("0203"));
        addDept(QStringLiteral("020301"));
        // Nine texts fill three rows of share, amount and tax. The amounts 500 + 300 + 200 give
        // the 1000.00 of the sheet, the taxes 30 + 18 + 12 its 60.00, and the ratios 100, so the
        // sheet can be saved.
        typeCells(1, SShare, {QStringLiteral("50"), QStringLiteral("500.00"), QStringLiteral("30.00"), QStringLiteral("30"),
                              QStringLiteral("300.00"), QStringLiteral("18.00"), QStringLiteral("20"), QStringLiteral("200.00"),
                              QStringLiteral("12.00")});
    }
    // With TAVRIN_SCREENSHOT_DIR set, saves the window as the user sees it.
    void snap(const char *name)
    {
        const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        // Lets pending layout and painting finish, or the picture could show an earlier state.
        QApplication::processEvents();
        w->grab().save(QDir(dir).filePath(QString::fromUtf8(name)));
    }
    int listRowOf(const QString &number)
    {
        // Starts below the heading row. The result is -1 when the sheet is not listed, and
        // openFromList stops on that.
        for (int r = 1; r < w->MSFlexGrid5->Rows(); ++r)
            if (w->MSFlexGrid5->TextMatrix(r, LNumber) == number)
                return r;
        return -1;
    }
    void openFromList(const QString &number)
    {
        const int row = listRowOf(number);
        ASSERT_GT(row, 0);
        w->MSFlexGrid5->setRow(row);
        Q_EMIT w->MSFlexGrid5->DblClick(row, 1);
    }
};

TEST_F(AllocWindowTest, ASheetIsEnteredSplitSavedGivenAFileSubmittedAndCompleted)
{
    // No category: the picker does not open.
    w->Command1->click();
    w->Command9->click();
    EXPECT_EQ(dialogs.lastText(), "请选择费用类别");
    // The second click cancels the new sheet and hides its panel, so enterSheet begins from no
    // open sheet.
    w->Command1->click();
    EXPECT_FALSE(w->Picture2->isVisible());

    enterSheet();
    // The picker is told the user's department and the category chosen in Combo4, as well as the
    // two fixed words.
    EXPECT_EQ(pickerContext.value("Tag").toString(), "0101");
    EXPECT_EQ(pickerContext.value("Command1.Tag").toString(), "分摊单");
    EXPECT_EQ(pickerContext.value("Text1(0).Tag").toString(), "预算");
    EXPECT_EQ(pickerContext.value("Text1(1).Tag").toString(), "办公费");
    EXPECT_EQ(w->Text5->text(), "6601");
    EXPECT_EQ(w->Text24->text(), "2221 应交税费");
    EXPECT_TRUE(w->Picture1->isEnabled());
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(0, SShare), "分摊比例(%)");
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(2, SAmount), "300.00");
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(3, STax), "12.00");
    // The last Enter was in the tax of row 3; with no row 4 to go to, the editor closes.
    EXPECT_FALSE(w->Text1->isVisible());
    EXPECT_EQ(w->Text4->text(), "100.00");
    EXPECT_EQ(w->Text3->text(), "1000.00");
    EXPECT_EQ(w->Text13->text(), "60.00");
    // A department may stand in the grid once. The second try is refused and the grid keeps its
    // heading and three rows.
    addDept(QStringLiteral("0101"));
    EXPECT_EQ(dialogs.lastText(), "您选择的部门在列表中已存在！");
    EXPECT_EQ(w->MSFlexGrid2->Rows(), 4);

    snap("allocation_new_sheet.png");
    w->Command2->click();
    ASSERT_EQ(dialogs.lastText(), "费用分摊单保存成功！");
    const QString number = w->Label3->text();
    // The year in the number is that of the server's date, so the expectation takes it from there
    // and not from the local clock. The first sheet of the department ends in 000001.
    const int year = GetServerDate().year();
    EXPECT_EQ(number, QStringLiteral("%1-0101-000001").arg(year));
    EXPECT_FALSE(w->MSFlexGrid2->TextMatrix(1, SId).isEmpty());
    EXPECT_EQ(w->MSFlexGrid5->TextMatrix(listRowOf(number), LState), "【未提交】");
    EXPECT_EQ(count("SELECT count(*) FROM 分摊单明细表 WHERE 分摊单编号 = ?", {number}), 3);

    // A file: uploaded, opened through the shell, refused to another user's delete.
    const QString pdf = QDir(tdb.scratchDir()).filePath("电费.pdf");
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 bill");
    f.close();
    dialogs.files << pdf;
    w->Command5->click();
    EXPECT_EQ(dialogs.lastText(), "分摊单编号【" + number + "】的附件上传成功！");
    ASSERT_EQ(w->MSFlexGrid4->Rows(), 2);
    EXPECT_EQ(w->MSFlexGrid4->TextMatrix(1, 2), "电费.pdf");
    EXPECT_EQ(w->MSFlexGrid4->TextMatrix(1, 5), "查看");
    // Clicking the 查看 cell hands a file to the shell; the double only records its path. Reading
    // that file back shows that the stored bytes are the uploaded ones.
    Q_EMIT w->MSFlexGrid4->Click(1, 5);
    ASSERT_EQ(dialogs.shellOpened.size(), 1);
    QFile opened(dialogs.shellOpened.first());
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), QByteArray("%PDF-1.4 bill"));

    // Reload from the list: what was stored.
    w->Command1->click();
    // Command1 is pressed twice before the list is used, so that the values checked below come
    // from the reload and not from what was typed.
    w->Command1->click();
    openFromList(number);
    EXPECT_TRUE(w->Picture2->isVisible());
    EXPECT_EQ(w->Text15->text(), "1000.00");
    EXPECT_EQ(w->MSFlexGrid2->Rows(), 4);
    EXPECT_EQ(w->Text3->text(), "1000.00");
    EXPECT_TRUE(w->Option2[0]->isChecked());
    EXPECT_TRUE(w->Command8->isEnabled());
    EXPECT_EQ(w->MSFlexGrid4->Rows(), 2);

    w->Command8->click();
    ASSERT_EQ(dialogs.lastText(), "审批提交成功!");
    const int row = listRowOf(number);
    EXPECT_EQ(w->MSFlexGrid5->TextMatrix(row, LState),
              "【审批中】提交日期：" + GetServerDate().toString("yyyy-MM-dd"));
    // The claim made by the submission is known to the test only through this list column;
    // decideClaim needs its ID later.
    const qint64 claimId = w->MSFlexGrid5->TextMatrix(row, LClaim).toLongLong();
    ASSERT_GT(claimId, 0);
    EXPECT_FALSE(w->Picture2->isVisible());
    ASSERT_EQ(w->MSFlexGrid1->Rows(), 2);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 1), "行政部");
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 2), "王五");
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 5), "");
    // The file was uploaded under the sheet number, before any claim existed; submitting must also
    // tie it to the new claim.
    EXPECT_EQ(count("SELECT count(*) FROM 分摊单表附件 WHERE 报销单ID = ?", {claimId}), 1);
    snap("allocation_submitted.png");

    // A click on a row shows its steps; only an unsubmitted row may be edited.
    const QString other = saveSheet();
    // saveSheet stores its sheet without the window, so the list has to be filled again before the
    // row can be found.
    w->Form_Activate();
    w->MSFlexGrid5->setRow(listRowOf(number));
    Q_EMIT w->MSFlexGrid5->Click(listRowOf(number), 1);
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 2);
    EXPECT_FALSE(w->Command3->isEnabled());
    w->MSFlexGrid5->setRow(listRowOf(other));
    Q_EMIT w->MSFlexGrid5->Click(listRowOf(other), 1);
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 1);
    EXPECT_TRUE(w->Command3->isEnabled());

    // The approval desk approves the claim; the window shows the outcome.
    decideClaim(claimId, true, QDateTime(GetServerDate(), QTime(15, 0)));
    // The decision was written outside the window too, and switching Check1 refills the list with
    // it.
    w->Check1->click();
    openFromList(number);
    EXPECT_EQ(w->MSFlexGrid5->TextMatrix(listRowOf(number), LState),
              "【审批通过】审批日期：" + GetServerDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(w->Label13->text(), "审核通过");
    EXPECT_FALSE(w->Command2->isEnabled());
    EXPECT_FALSE(w->Command8->isEnabled());
    EXPECT_FALSE(w->Command5->isEnabled());
    // An approved sheet can no longer be saved, submitted or given files, but it can still be
    // copied.
    EXPECT_TRUE(w->Command17->isEnabled());
    for (int r = 1; r < 4; ++r)
        EXPECT_TRUE(w->MSFlexGrid2->TextMatrix(r, SClaimNo).startsWith(QString::number(year) + "-")) << r;
}

TEST_F(AllocWindowTest, CellsHoldNumbersAndTheTotalsFollowTheGrid)
{
    enterSheet();
    // A thousands separator is not taken as a number. The cell keeps 50 and the editor stays open,
    // which is why Escape follows.
    typeCells(1, SShare, {QStringLiteral("1,000")});
    EXPECT_EQ(dialogs.lastText(), "请输入数字！");
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, SShare), "50");
    QTest::keyClick(w->Text1, Qt::Key_Escape);

    // Deleting a row recomputes the totals, and the save compares the grid.
    w->MSFlexGrid2->setRow(3);
    // Row 3 held 200.00, so the total falls to 800.00 while the sheet's amount is still 1000.00.
    // The save compares the two and stores nothing.
    w->Command6->click();
    EXPECT_EQ(w->MSFlexGrid2->Rows(), 3);
    EXPECT_EQ(w->Text3->text(), "800.00");
    w->Command2->click();
    EXPECT_EQ(dialogs.lastText(), "分摊金额合计与被分摊金额不符，请核对");
    EXPECT_EQ(count("SELECT count(*) FROM 分摊单表"), 0);

    // A new method empties the shares and amounts, not the taxes.
    w->Combo2->setCurrentIndex(0);
    Q_EMIT w->Combo2->activated(0);
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(0, SShare), "分摊数量");
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, SAmount), "");
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, STax), "30.00");
    EXPECT_EQ(w->Text3->text(), "0.00");

    // 金额 follows 数量 × 单价 as they are typed; a letter in 金额 is refused.
    typeInto(w->Text22, QStringLiteral("12.5"));
    // 12.5 × 4 = 50.00 appears in Text15 as soon as the second factor is typed, with no Enter.
    typeInto(w->Text21, QStringLiteral("4"));
    EXPECT_EQ(w->Text15->text(), "50.00");
    typeInto(w->Text15, QStringLiteral("12a"));
    w->Command2->click();
    EXPECT_EQ(dialogs.lastText(), "请输入数字！");
    EXPECT_EQ(count("SELECT count(*) FROM 分摊单表"), 0);
}

// A cell typed without Enter is taken by 保存 and 提交 through the check Enter
// runs, with the cells it fills; a text that is not a number stops them with
// the check's message.
TEST_F(AllocWindowTest, SaveAndSubmitTakeACellTypedWithoutEnter)
{
    enterSheet();
    // Leaves the sheet short on purpose: 500 + 300 + 100 = 900.00. The save in the second case
    // below can succeed only if it takes the 200.00 still standing in the editor.
    typeCells(3, SAmount, {QStringLiteral("100.00")});
    EXPECT_EQ(w->Text3->text(), "900.00");
    const struct {
        const char *typed;
        const char *message; // the save's
        // The first text has a letter O in place of a zero, so no sheet is stored; the second
        // brings the total back to 1000.00 and one is.
        int sheets;          // stored afterwards
    } cases[] = {{"2O0", "请输入数字！", 0}, {"200.00", "费用分摊单保存成功！", 1}};
    for (const auto &c : cases) {
        Q_EMIT w->MSFlexGrid2->Click(3, SAmount);
        w->Text1->selectAll();
        typeText(w->Text1, QString::fromUtf8(c.typed));
        dialogs.clear();
        w->Command2->click();
        // The whole list of texts is compared, so a second message after the first would fail the
        // test as well.
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.message)}) << c.typed;
        EXPECT_EQ(count("SELECT count(*) FROM 分摊单表"), c.sheets) << c.typed;
    }
    const auto line = d.queryOne("SELECT 分摊金额, 分摊税额 FROM 分摊单明细表 WHERE 部门编号 = '020301'");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->money("分摊金额").format(), "200.00");
    EXPECT_EQ(line->money("分摊税额").format(), "12.00");

    // 提交: the typed cell changes the sheet, which is saved before it goes.
    Q_EMIT w->MSFlexGrid2->Click(1, STax);
    w->Text1->selectAll();
    // Again a letter O. The sheet is already stored from the loop, so the count below looks for a
    // claim tied to it and not for the sheet.
    typeText(w->Text1, QStringLiteral("3O"));
    dialogs.clear();
    w->Command8->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("请输入数字！")});
    EXPECT_EQ(count("SELECT count(*) FROM 分摊单表 WHERE 报销单ID IS NOT NULL"), 0);
}

// The list ("显示所有单据") shows each sheet as the module reads it, numbered
// from 1, in the module's order.
TEST_F(AllocWindowTest, TheListShowsEachSheetAsRead)
{
    const QString a = saveSheet();
    // Three decimals, set directly in the database, show the rounding of the list: 1234.505 is
    // shown as 1234.51.
    d.exec(QStringLiteral("UPDATE 分摊单表 SET 金额 = 1234.505 WHERE 分摊单编号 = ?"), {a});
    const QString b = saveSheet();
    ASSERT_TRUE(SubmitSheet(d, b, zhang, kNow.date(), kNow).submitted);
    // With this one voided, the list holds an unsubmitted, a submitted and a voided sheet, so
    // different states and an empty claim cell are compared.
    VoidSheet(d, saveSheet(), kNow);
    w->Check1->setChecked(true);
    // Called by hand because setChecked does not emit clicked.
    w->Check1_Click();
    const QList<SheetListRow> rows = ListSheets(d, QStringLiteral("0101"), true);
    ASSERT_EQ(rows.size(), 3);
    ASSERT_EQ(w->MSFlexGrid5->Rows(), 4);
    for (int i = 0; i < rows.size(); ++i) {
        const SheetListRow &r = rows[i];
        const QStringList cells = {QString::number(i + 1), r.number, r.project, r.summary, r.date,
                                   r.amount, r.tax, r.state, r.claimId};
        for (int c = 0; c < cells.size(); ++c)
            EXPECT_EQ(w->MSFlexGrid5->TextMatrix(i + 1, c), cells[c]) << i << "," << c;
    }
    EXPECT_EQ(w->MSFlexGrid5->TextMatrix(listRowOf(a), 5), "1234.51");
    EXPECT_FALSE(w->MSFlexGrid5->TextMatrix(listRowOf(b), LClaim).isEmpty());
    // After filling, the current row is the last one, 3 of 3.
    EXPECT_EQ(w->MSFlexGrid5->Row(), 3);

    // Refills to fewer rows and back to more show the same cells.
    for (const bool all : {false, true, true}) {
        w->Check1->setChecked(all);
        w->Check1_Click();
        const QList<SheetListRow> now = ListSheets(d, QStringLiteral("0101"), all);
        ASSERT_EQ(now.size(), all ? 3 : 2);
        ASSERT_EQ(w->MSFlexGrid5->Rows(), int(now.size()) + 1);
        for (int i = 0; i < now.size(); ++i) {
            const QStringList cells = {QString::number(i + 1), now[i].number, now[i].project, now[i].summary,
                                       now[i].date, now[i].amount, now[i].tax, now[i].state, now[i].claimId};
            for (int c = 0; c < cells.size(); ++c)
                EXPECT_EQ(w->MSFlexGrid5->TextMatrix(i + 1, c), cells[c]) << all << ":" << i << "," << c;
        }
    }
}

TEST_F(AllocWindowTest, VoidCopyAndTheCloseGuard)
{
    const QString number = saveSheet();
    w->Form_Activate();
    openFromList(number);
    ASSERT_TRUE(w->Command10->isEnabled());
    // Answering No must leave the sheet untouched, so the stored void date is read before the
    // question is put again with Yes.
    dialogs.answers << ui::vbNo;
    w->Command10->click();
    EXPECT_EQ(dialogs.lastText(), "是否要作废编号为【" + number + "】的分摊费用单？");
    // This query needs no WHERE because the test has stored a single sheet.
    EXPECT_TRUE(d.scalar("SELECT 作废日期 FROM 分摊单表").isNull());
    dialogs.answers << ui::vbYes;
    w->Command10->click();
    EXPECT_EQ(w->Label13->text(), "作废");
    EXPECT_FALSE(w->Command2->isEnabled());
    EXPECT_FALSE(w->Command5->isEnabled());
    EXPECT_TRUE(w->MSFlexGrid5->TextMatrix(listRowOf(number), LState).startsWith("【已作废】作废日期："));
    EXPECT_FALSE(d.scalar("SELECT 作废日期 FROM 分摊单表").isNull());

    dialogs.answers << ui::vbYes;
    // The copy is a new, unsaved sheet: departments and project are carried over, while the
    // number, the amounts and the void state are not.
    w->Command17->click();
    EXPECT_TRUE(w->Label3->text().isEmpty());
    EXPECT_EQ(w->Label13->text(), "未提交");
    EXPECT_EQ(w->Command1->text(), "取消新增");
    EXPECT_EQ(w->MSFlexGrid2->Rows(), 4);
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, SDept), "0101 行政部");
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, SAmount), "");
    EXPECT_TRUE(w->Text15->text().isEmpty());
    EXPECT_EQ(w->Text17->text(), "办公楼电费");

    // Closing an unsaved new sheet asks; Cancel keeps it.
    dialogs.answers << ui::vbCancel;
    // The unsaved copy makes the window ask. Cancel keeps the sheet open, and OK drops it and
    // returns Command1 to 新增.
    w->Image1_Click();
    EXPECT_TRUE(dialogs.lastText().startsWith("【提醒】分摊费用信息还没有保存！"));
    EXPECT_TRUE(w->Picture2->isVisible());
    dialogs.answers << ui::vbOK;
    w->Image1_Click();
    EXPECT_FALSE(w->Picture2->isVisible());
    EXPECT_EQ(w->Command1->text(), "新增");
}

TEST_F(AllocWindowTest, ASheetChangedByAnotherWorkstationIsNotOverwritten)
{
    const QString number = saveSheet();
    w->Form_Activate();
    openFromList(number);
    // Voided behind the window's back: its buttons still follow the state it loaded, so the
    // refusal has to come from what the save finds in the database.
    VoidSheet(d, number, kNow);
    typeInto(w->Text17, QStringLiteral("改过的项目"));
    w->Command2->click();
    EXPECT_EQ(dialogs.lastText(), "分摊单【" + number + "】已作废，不能保存！");
    EXPECT_EQ(d.scalar("SELECT 项目 FROM 分摊单表").toString(), "办公楼电费");
    // Submitting asks to save first, and the save refuses.
    dialogs.answers << ui::vbYes;
    // The changed project makes the sheet unsaved, hence the question. Since the save fails, the
    // submission must stop too and create no claim.
    w->Command8->click();
    EXPECT_EQ(count("SELECT count(*) FROM 报销单表"), 0);
}

TEST_F(AllocWindowTest, PayeesAreAddedChosenAndTheCalendarKeepsItsYearRule)
{
    w->Command1->click();
    w->Option3[1]->click();
    EXPECT_TRUE(w->Picture5->isVisible());
    w->Option3[2]->click();
    EXPECT_EQ(w->Label8->text(), "【内部结算】");
    w->Option3[1]->click();
    w->Command11->click();
    ASSERT_TRUE(w->Picture6->isVisible());
    // Opens an entry row in the payee list; its button reads 取消 while the row is open.
    w->Command12->click();
    EXPECT_EQ(w->Command12->text(), "取消");
    // Enter leads from payee name to bank to account number, and the third one stores the row. The
    // space in "6222 01" is kept as typed.
    for (const char *t : {"甲公司", "工商银行", "6222 01"}) {
        ASSERT_TRUE(w->Text12->isVisible());
        w->Text12->selectAll();
        typeText(w->Text12, QString::fromUtf8(t));
        QTest::keyClick(w->Text12, Qt::Key_Return);
    }
    EXPECT_EQ(count("SELECT count(*) FROM 银行帐号 WHERE 部门编号 = '0101' AND 对方单位 = '甲公司' AND 银行帐号 = '6222 01'"), 1);
    // The next entry's row is open; Enter through it with no payee name is refused.
    QTest::keyClick(w->Text12, Qt::Key_Return);
    QTest::keyClick(w->Text12, Qt::Key_Return);
    QTest::keyClick(w->Text12, Qt::Key_Return);
    EXPECT_EQ(dialogs.lastText(), "对方单位不能为空");
    w->MSFlexGrid3->setRow(1);
    // The double click takes the payee into the sheet's boxes and closes the list.
    Q_EMIT w->MSFlexGrid3->DblClick(1, 0);
    EXPECT_EQ(w->Text8->text(), "甲公司");
    EXPECT_EQ(w->Text10->text(), "6222 01");
    EXPECT_FALSE(w->Picture6->isVisible());
    w->Command11->click();
    snap("allocation_payees.png");
    // Pressed again to close the list, which was reopened just for the picture.
    w->Command11->click();

    // The claimant: a click on the name shows the list; a choice takes the
    // name and that person's card.
    QTest::mouseClick(w->Label11[1], Qt::LeftButton);
    EXPECT_TRUE(w->Combo3->isVisible());
    const int li = w->Combo3->findText(QStringLiteral("李四[行政部-助理]"));
    ASSERT_GE(li, 0);
    // The card is added after the list of claimants was filled, so the bank expected below has to
    // be looked up when the choice is made.
    d.exec(QStringLiteral("INSERT INTO 银行卡设置 (员工编号, 银行, 卡名, 卡号) VALUES ('E02', '建设银行', '龙卡', '6217')"));
    Q_EMIT w->Combo3->activated(li);
    EXPECT_EQ(w->Label11[1]->text(), "李四");
    EXPECT_EQ(w->ClaimantBank, "建设银行");
    EXPECT_FALSE(w->Combo3->isVisible());

    const QDate today = GetServerDate();
    w->Command4->click();
    EXPECT_TRUE(w->MonthView1->isVisible());
    // A date in a later year is refused: the label keeps today's date. The second of January of
    // this year is accepted and closes the calendar.
    w->MonthView1_DateClick(QDate(today.year() + 1, 1, 1));
    EXPECT_EQ(dialogs.lastText(), QString::number(today.year() + 1) + "预算还没有开始执行");
    EXPECT_EQ(w->Label5->text(), today.toString("yyyy-MM-dd"));
    w->MonthView1_DateClick(QDate(today.year(), 1, 2));
    EXPECT_EQ(w->Label5->text(), QStringLiteral("%1-01-02").arg(today.year()));
    EXPECT_FALSE(w->MonthView1->isVisible());
}

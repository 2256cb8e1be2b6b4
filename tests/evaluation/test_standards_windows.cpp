// The scoring standards editor with its copy panel and the result grade band
// dialog, opened from the hub as their user opens them.
#include "hub_fixture.h"

#include "evaluation/ui/bands_window.h"
#include "evaluation/ui/standards_window.h"

#include "platform/dialogregistry.h"
#include "printing/print_format.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace evaluation;
using namespace evaluation::gui;

namespace {

// Adds nothing to HubTest; it only gives these tests a suite name of their own.
class StandardsWindowTest : public HubTest {};

// The widgets of `named` in the order of the window's tab chain.
QList<QWidget *> tabChain(QWidget *window, const QList<QWidget *> &named)
{
    QList<QWidget *> chain;
    // The focus chain is a ring, so the walk starts after the window and stops on reaching it
    // again. It passes hidden widgets and labels too, which is why only the named ones are
    // collected.
    for (QWidget *n = window->nextInFocusChain(); n != window; n = n->nextInFocusChain())
        if (named.contains(n))
            chain << n;
    return chain;
}

} // namespace

// Follows grade standards from the editor back to the hub. The second lambda works the editor
// while the click that opened it is still waiting, so the hub is looked at again only after the
// editor has closed.
TEST_F(StandardsWindowTest, GradeStandardsAreAddedChangedAndDeletedAndTheHubOffersThemAsFullMarks)
{
    const qint64 s = addScheme(QStringLiteral("TX-01"), QStringLiteral("甲"), DeptSchemeType);
    const qint64 item = addItem(s, QStringLiteral("01"), QStringLiteral("服务态度"), 50, ScoringMode::Grade, QString());
    Frm考评体系设置 *hub = openHub();
    ASSERT_TRUE(hub);
    ASSERT_TRUE(hub->Option2->isChecked());
    EXPECT_EQ(hub->Combo3->count(), 0);
    whileModal<frm考评标准设置>([&] { hub->Command3->click(); }, [&](frm考评标准设置 *w) {
        EXPECT_EQ(w->Text2->text(), QStringLiteral("服务态度"));
        // Frame1 holds the grade boxes and Frame2 the value-range ones; the item's scoring mode
        // decides which is shown.
        EXPECT_TRUE(w->Frame1->isVisible());
        EXPECT_FALSE(w->Frame2->isVisible());
        EXPECT_EQ(w->Cmd_Add->text(), QStringLiteral("新增"));
        w->CMD_SAVE->click(); // nothing to change, not adding
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 项目考评标准")), 0);
        // The button's own text shows the state: 取消新增 while a row is being added, 新增 otherwise.
        w->Cmd_Add->click();
        EXPECT_EQ(w->Cmd_Add->text(), QStringLiteral("取消新增"));
        // Refused for the blank grade, and the editor stays in adding mode.
        w->CMD_SAVE->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("请输入等级！"));
        for (const auto &[grade, score] : QList<std::pair<QString, QString>>{
                 {QStringLiteral("优"), QStringLiteral("90")}, {QStringLiteral("良"), QStringLiteral("80")},
                 {QStringLiteral("中"), QStringLiteral("70")}}) {
            // The first pass is still adding after the refused save, and another click would
            // cancel that. Later passes find 新增 again because a successful save ends the mode.
            if (w->Cmd_Add->text() == QStringLiteral("新增"))
                w->Cmd_Add->click();
            w->Text1[0]->setText(grade);
            w->Text1[1]->clear();
            w->Text1[1]->setFocus();
            // Real key presses go through the box's input filter, which setText would skip. Typing
            // "90.5a" leaves "905".
            QTest::keyClicks(w->Text1[1], score + QStringLiteral(".5a"));
            w->CMD_SAVE->click();
        }
        // One header row and three standards.
        ASSERT_EQ(w->MS1->Rows(), 4);
        EXPECT_EQ(w->MS1->TextMatrix(3, 2), QStringLiteral("705")); // the point and letter refused
        EXPECT_EQ(w->Cmd_Add->text(), QStringLiteral("新增"));
        // Change the second, then delete it: the grid renumbers, the table keeps 序.
        w->MS1->setRow(2);
        // Selecting the row makes the next save change that standard and not add a new one.
        w->rowSelect(w->MS1);
        w->Text1[0]->setText(QStringLiteral("良好"));
        w->CMD_SAVE->click();
        EXPECT_EQ(text(QStringLiteral("SELECT 等级 FROM 项目考评标准 WHERE 序 = 2")), QStringLiteral("良好"));
        // The answer must be queued before the click, since the question is asked and answered
        // inside it.
        dialogs.answers = {ui::vbYes};
        w->Cmd_Del->click();
        EXPECT_EQ(dialogs.messages.last().text, QStringLiteral("你确定要删除序号为2的标准吗？"));
        ASSERT_EQ(w->MS1->Rows(), 3);
        EXPECT_EQ(w->MS1->TextMatrix(2, 0), QStringLiteral("2"));
        EXPECT_EQ(w->MS1->TextMatrix(2, 1), QStringLiteral("中"));
        // The grid now numbers 中 as 2, but its stored 序 is still 3.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 项目考评标准 WHERE 序 = 3 AND 项目ID = ?"), {item}), 1);
    });
    // Back in the hub the picker offers the grades; picking one saves it.
    EXPECT_EQ(hub->Combo3->count(), 2);
    // Index 0 is 优, the first of the two grades left after the delete.
    hub->Combo3->setCurrentIndex(0);
    hub->Cmd_Save->click();
    // The full marks of a grade item are the grade's text, not its score of 905.
    EXPECT_EQ(text(QStringLiteral("SELECT 满分值 FROM 考评项目 WHERE 项目ID = ?"), {item}), QStringLiteral("优"));
}

// Enters one range by hand, then replaces it with the two ranges of an item in another scheme.
TEST_F(StandardsWindowTest, ValueRangesAreCheckedAsNumbersAndCopiedFromAnotherItem)
{
    const qint64 s = addScheme(QStringLiteral("TX-01"), QStringLiteral("甲"), DeptSchemeType);
    const qint64 source = addScheme(QStringLiteral("TX-00"), QStringLiteral("旧体系"), DeptSchemeType, QStringLiteral("P006"));
    const qint64 item = addItem(s, QStringLiteral("01"), QStringLiteral("及时率"), 50, ScoringMode::ValueRange, QString());
    const qint64 from = addItem(source, QStringLiteral("01"), QStringLiteral("旧及时率"), 50, ScoringMode::ValueRange, QString());
    // Score 100 for values from 95 to below 101; the next row gives 60 for values from 0 to below
    // 95.
    addStandard(from, 1, {}, 100, 95, 101);
    addStandard(from, 2, {}, 60, 0, 95);
    Frm考评体系设置 *hub = openHub();
    ASSERT_TRUE(hub);
    whileModal<frm考评标准设置>([&] { hub->Command3->click(); }, [&](frm考评标准设置 *w) {
        EXPECT_TRUE(w->Frame2->isVisible());
        w->Cmd_Add2->click();
        // The boxes run lower bound, upper bound, score. The grid shows the upper bound first, so
        // after the save column 1 holds 10 and column 2 holds 9.
        w->Text1[2]->setText(QStringLiteral("10"));
        w->Text1[3]->setText(QStringLiteral("10"));
        w->Text1[4]->setText(QStringLiteral("5"));
        w->Cmd_Ok->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("小于分值必须大于大于等于分值！"));
        // The fault's field number picks the box to return to, here the upper bound.
        EXPECT_EQ(w->focusWidget(), w->Text1[3]);
        // 9 and 10 pass only when compared as numbers; as text "9" sorts after "10".
        w->Text1[2]->setText(QStringLiteral("9"));
        w->Cmd_Ok->click();
        ASSERT_EQ(w->MS2->Rows(), 2);
        EXPECT_EQ(w->MS2->TextMatrix(1, 1), QStringLiteral("10"));
        EXPECT_EQ(w->MS2->TextMatrix(1, 2), QStringLiteral("9"));

        // The copy panel: every scheme, the chosen one's value-range items.
        w->Command2->click();
        EXPECT_TRUE(w->Picture1->isVisible());
        EXPECT_EQ(w->Combo2->count(), 2);
        EXPECT_EQ(w->Combo2->currentText(), QStringLiteral("TX-01 甲"));
        // No item is chosen yet, so the copy is refused and the panel stays open for the steps
        // below.
        w->Command3[0]->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选定复制项目"));
        w->Combo2->setCurrentIndex(w->Combo2->findText(QStringLiteral("TX-00 旧体系")));
        // Setting a combo box's index from code does not emit activated, so the handler that fills
        // the item list is called by hand.
        w->Combo2_Click();
        ASSERT_EQ(w->Combo1->count(), 1);
        w->Combo1->setCurrentIndex(0);
        // The answers are used in the order the questions come. The second goes to the question
        // about keeping, and its No drops the range from 9 to 10 entered above.
        dialogs.answers = {ui::vbYes, ui::vbNo};
        w->Command3[0]->click();
        EXPECT_EQ(dialogs.messages.last().text,
                  QStringLiteral("你已经设置了考评标准，是否要保留这些考评标准？\r\n选择[是]保留考评标准"));
        EXPECT_FALSE(w->Picture1->isVisible());
        // The header and the two copied rows, with the item's own row gone.
        ASSERT_EQ(w->MS2->Rows(), 3);
        EXPECT_EQ(w->MS2->TextMatrix(2, 3), QStringLiteral("60"));
        // The box shows the last copied row's score, so the boxes follow the grid after a copy.
        EXPECT_EQ(w->Text1[4]->text(), QStringLiteral("60"));
    });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 项目考评标准 WHERE 项目ID = ?"), {item}), 2);
    // Both copies carry the user who copied them.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 项目考评标准 WHERE 项目ID = ? AND czydh = '1003'"), {item}), 2);
    EXPECT_EQ(hub->Combo3->count(), 2);
    // For a value-range item the hub offers the scores as full marks, where a grade item offers
    // its grades.
    EXPECT_EQ(hub->Combo3->itemText(0), QStringLiteral("100"));
}

// Checks what the copy panel lists, what it remembers between openings, and where Tab leads in
// each form of the editor.
TEST_F(StandardsWindowTest, TheCopyPanelOffersEverySchemeWithItsOwnChosenAndSitsAfterTheCopyButtonInTheTabOrder)
{
    const qint64 s = addScheme(QStringLiteral("TX-01"), QStringLiteral("甲"), DeptSchemeType);
    const qint64 other = addScheme(QStringLiteral("TX-00"), QStringLiteral("旧体系"), DeptSchemeType, QStringLiteral("P006"));
    // Inserted by SQL to get a scheme whose name is NULL.
    d.exec(QStringLiteral("INSERT INTO 考评体系标识 (体系编号, 体系名称, 类型) VALUES ('TX-02', NULL, ?)"), {DeptSchemeType});
    // Both schemes get one item of each mode, so a list with a single entry proves that the panel
    // filters by mode as well as by scheme.
    addItem(s, QStringLiteral("01"), QStringLiteral("服务态度"), 50, ScoringMode::Grade, QString());
    addItem(s, QStringLiteral("02"), QStringLiteral("及时率"), 50, ScoringMode::ValueRange, QString());
    addItem(other, QStringLiteral("01"), QStringLiteral("旧态度"), 50, ScoringMode::Grade, QString());
    addItem(other, QStringLiteral("02"), QStringLiteral("旧及时率"), 50, ScoringMode::ValueRange, QString());
    Frm考评体系设置 *hub = openHub();
    ASSERT_TRUE(hub);
    whileModal<frm考评标准设置>([&] { hub->Command3->click(); }, [&](frm考评标准设置 *w) {
        w->Command2->click();
        ASSERT_TRUE(w->Picture1 && w->Picture1->isVisible());
        // Every scheme by key, a missing name blank; the item's own scheme chosen.
        QStringList schemes;
        for (int i = 0; i < w->Combo2->count(); ++i)
            schemes << w->Combo2->itemText(i);
        // TX-01 comes before TX-00 because the list follows the key, not the scheme number. The
        // NULL name leaves the separating space at the end of "TX-02 ".
        EXPECT_EQ(schemes, (QStringList{QStringLiteral("TX-01 甲"), QStringLiteral("TX-00 旧体系"), QStringLiteral("TX-02 ")}));
        EXPECT_EQ(w->Combo2->currentText(), QStringLiteral("TX-01 甲"));
        // Each scheme's key travels as the entry's data, so the chosen scheme need not be found
        // again from its text.
        EXPECT_EQ(w->Combo2->currentData().toLongLong(), s);
        EXPECT_EQ(w->Combo1->count(), 1); // the grade item itself
        // No item is preselected, so nothing can be copied without a deliberate choice.
        EXPECT_EQ(w->Combo1->currentIndex(), -1);
        // Choosing another scheme offers its grade items only.
        w->Combo2->setCurrentIndex(1);
        // Emitted by hand, as a change of index from code does not send it; this also tests that
        // the signal is connected.
        Q_EMIT w->Combo2->activated(1);
        ASSERT_EQ(w->Combo1->count(), 1);
        EXPECT_EQ(w->Combo1->itemText(0), QStringLiteral("01 旧态度"));
        // Closed and opened again, the panel keeps the chosen scheme and reads its items anew.
        addItem(other, QStringLiteral("03"), QStringLiteral("旧礼仪"), 50, ScoringMode::Grade, QString());
        // Command3[1] closes the panel without copying; Command3[0] is the one that copies.
        w->Command3[1]->click();
        EXPECT_FALSE(w->Picture1->isVisible());
        w->Command2->click();
        EXPECT_EQ(w->Combo2->currentText(), QStringLiteral("TX-00 旧体系"));
        // 旧礼仪 was added while the panel was open and appears only because reopening it reads the
        // items again.
        EXPECT_EQ(w->Combo1->count(), 2);

        // The tab order: the top line, the copy panel, the boxes, then the grid and the buttons.
        const QList<QWidget *> named = {w->Text2,    w->Command2, w->Combo2,    w->Combo1,    w->Command3[0], w->Command3[1],
                                        w->Text1[0], w->Text1[1], w->Text1[2],  w->Text1[3],  w->Text1[4],    w->Text1[5],
                                        w->Text1[6], w->MS1,      w->Cmd_Add,   w->CMD_SAVE,  w->Cmd_Del,     w->CMD_canel2};
        // The same list is both filter and expected order, so a widget that is out of the chain
        // fails the test just as a misplaced one does.
        EXPECT_EQ(tabChain(w, named), named);
    });
    // A value-range item's window: its own frame's grid and buttons after the boxes.
    clickRow(hub, 2);
    // Option1 marks a value-range item and Option2 a grade item.
    ASSERT_TRUE(hub->Option1->isChecked());
    whileModal<frm考评标准设置>([&] { hub->Command3->click(); }, [&](frm考评标准设置 *w) {
        ASSERT_TRUE(w->Frame2->isVisible());
        // The copy button is not pressed in this window, so the panel's boxes are left out of the
        // list.
        const QList<QWidget *> named = {w->Text2,    w->Command2, w->Text1[0], w->Text1[1], w->Text1[2], w->Text1[3], w->Text1[4],
                                        w->Text1[5], w->Text1[6], w->MS2,      w->Cmd_Add2, w->Cmd_Ok,   w->Cmd_Del2, w->Command1};
        EXPECT_EQ(tabChain(w, named), named);
    });
}

// Takes two bands through adding, refreshing, changing and deleting in the dialog opened for the
// hub's scheme.
TEST_F(StandardsWindowTest, BandsAreAddedCheckedChangedAndDeletedForTheChosenScheme)
{
    const qint64 s = addScheme(QStringLiteral("TX-01"), QStringLiteral("甲"), DeptSchemeType);
    Frm考评体系设置 *hub = openHub();
    ASSERT_TRUE(hub);
    whileModal<frm考评结果评判标准设置>([&] { hub->Command10->click(); }, [&](frm考评结果评判标准设置 *w) {
        EXPECT_EQ(w->MS1->Rows(), 1);
        // Nothing is being added yet, so the click must do nothing and show no message.
        w->Cmd_Ok->click();
        EXPECT_TRUE(dialogs.messages.isEmpty());
        w->Cmd_Add->click();
        EXPECT_TRUE(w->Cmd_Ok->isEnabled());
        w->Text1[0]->setFocus();
        QTest::keyClicks(w->Text1[0], QStringLiteral("7.5"));
        // The point is refused key by key, so 7.5 becomes 75.
        EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("75"));
        QTest::keyClicks(w->Text1[0], QStringLiteral("99"));
        // The box takes three characters: of the two nines typed only the first fits.
        EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("759"));
        // In this dialog box 0 is the upper bound and box 1 the lower, unlike the range boxes of
        // the standards editor. 60 and 80 are therefore the wrong way round.
        w->Text1[0]->setText(QStringLiteral("60"));
        w->Text1[1]->setText(QStringLiteral("80"));
        w->Cmd_Ok->click();
        // The blank grade is reported first although the bounds are wrong too; the bounds come up
        // only once all texts are there.
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("请输入等级！"));
        w->Text1[2]->setText(QStringLiteral("合'格"));
        w->Text1[3]->setText(QStringLiteral("2"));
        w->Cmd_Ok->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("小于分值必须大于大于等于分值！"));
        w->Text1[0]->setText(QStringLiteral("90"));
        w->Text1[1]->setText(QStringLiteral("60"));
        w->Cmd_Ok->click();
        ASSERT_EQ(w->MS1->Rows(), 2);
        EXPECT_EQ(w->Cmd_Add->text(), QStringLiteral("新增"));
        // A successful save ends adding and disables the button again.
        EXPECT_FALSE(w->Cmd_Ok->isEnabled());
        w->Cmd_Add->click();
        // Pairs of box index and text: below 101, from 90, grade, and order 1, which belongs
        // before the band already saved.
        for (auto [i, v] : QList<std::pair<int, QString>>{{0, QStringLiteral("101")}, {1, QStringLiteral("90")},
                                                          {2, QStringLiteral("优秀")}, {3, QStringLiteral("1")}})
            w->Text1[i]->setText(v);
        w->Cmd_Ok->click();
        EXPECT_EQ(w->MS1->TextMatrix(2, 3), QStringLiteral("优秀")); // at the end until refreshed
        // Refreshing reads the bands again by 排序, so the one with order 1 moves up to the first
        // row.
        w->cmd_ref->click();
        EXPECT_EQ(w->MS1->TextMatrix(1, 3), QStringLiteral("优秀"));
        w->MS1->setRow(2);
        // Called directly to load the chosen row into the boxes, as a click on the grid does.
        w->MS1_Click();
        EXPECT_EQ(w->Text1[2]->text(), QStringLiteral("合'格"));
        w->Text1[2]->setText(QStringLiteral("合格"));
        // Changes go through their own button here; Cmd_Ok saves only new bands.
        w->cmd_modf->click();
        EXPECT_EQ(text(QStringLiteral("SELECT 等级 FROM 考评结果评判标准 WHERE 排序 = 2")), QStringLiteral("合格"));
        dialogs.answers = {ui::vbYes};
        w->Cmd_Del->click();
        EXPECT_EQ(dialogs.messages.last().text, QStringLiteral("你确定要删除序号为 2的数据吗？"));
        EXPECT_EQ(w->MS1->Rows(), 2);
    });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评结果评判标准 WHERE 体系标识ID = ?"), {s}), 1);
}

TEST_F(StandardsWindowTest, TheBandListShowsItsRowsInOrderWithColumnsAsWideAsTheirTexts)
{
    const qint64 s = addScheme(QStringLiteral("TX-01"), QStringLiteral("甲"), DeptSchemeType);
    // Long enough to need a much wider column than the other texts.
    const QString remark = QStringLiteral("得分在本区间内的服务中心须在下一考评周期提交整改报告并由运营部复核");
    d.exec(QStringLiteral("INSERT INTO 考评结果评判标准 (体系标识ID, 排序, 等级, 大于等于, 小于, 备注) VALUES (?, 2, '合格', 60, 90, ?)"),
           {s, remark});
    d.exec(QStringLiteral("INSERT INTO 考评结果评判标准 (体系标识ID, 排序, 等级, 大于等于, 小于, 备注) VALUES (?, NULL, '不合格', 0, 60.5, NULL)"),
           {s});
    Frm考评体系设置 *hub = openHub();
    ASSERT_TRUE(hub);
    whileModal<frm考评结果评判标准设置>([&] { hub->Command10->click(); }, [&](frm考评结果评判标准设置 *w) {
        ASSERT_EQ(w->MS1->Rows(), 3);
        // NULL 排序 sorts first; numbers in their shortest form, NULLs blank.
        const QStringList first = {QStringLiteral("1"), QStringLiteral("60.5"), QStringLiteral("0"), QStringLiteral("不合格"),
                                   QString(), QString()};
        const QStringList second = {QStringLiteral("2"), QStringLiteral("90"), QStringLiteral("60"), QStringLiteral("合格"),
                                    QStringLiteral("2"), remark};
        // Column 0 counts the rows as shown, while 排序 stands in column 4. The first row is thus
        // number 1 with a blank order.
        for (int c = 0; c < first.size(); ++c) {
            EXPECT_EQ(w->MS1->TextMatrix(1, c), first[c]) << c;
            EXPECT_EQ(w->MS1->TextMatrix(2, c), second[c]) << c;
        }
        // The last column holds the band's ID, which ties a grid row to its record.
        EXPECT_EQ(w->MS1->TextMatrix(2, w->MS1->Cols() - 1),
                  text(QStringLiteral("SELECT ID FROM 考评结果评判标准 WHERE 排序 = 2")));
        // The remark's column is as wide as the remark (a pixel's rounding aside).
        const int widest = w->MS1->widestText(5, w->font(), 1);
        // With a widest text of 6000 the column must be at least 6075: the text plus 90 of margin,
        // less the 15 allowed for rounding.
        EXPECT_GE(w->MS1->ColWidth(5) + 15, widest + 90);
        w->close();
    });
}

// Prints the hub's scheme to a file and reads the text back to check title, header and rows across
// the pages.
TEST_F(StandardsWindowTest, TheSchemePrintsDirectlyToAPdfWithTitleAndRowsWhenNoFormatServesTheWindow)
{
    // With no stored format left, the print button takes the direct way and not the print dialog.
    d.exec(QStringLiteral("DELETE FROM 自定义打印格式"));
    const qint64 s = addScheme(QStringLiteral("TX-01"), QStringLiteral("服务中心考核"), DeptSchemeType);
    // Forty items with remarks of three lines each are more than one page can hold. The numbers
    // are padded to two digits, 01 to 40.
    for (int i = 1; i <= 40; ++i)
        addItem(s, QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("考评项目%1").arg(i), 2.5,
                ScoringMode::Direct, QStringLiteral("10"), SubjectiveData, QStringLiteral("第一行\r\n第二行\r\n第三行"));
    Frm考评体系设置 *hub = openHub();
    ASSERT_TRUE(hub);
    // Chooses a row other than the first, so the check after printing can tell whether the
    // selection moved.
    clickRow(hub, 5);
    const QString pdf = tdb.scratchDir() + QStringLiteral("/scheme.pdf");
    // Must be set before the click, because the whole print runs inside it.
    SetDirectPrintFile(pdf);
    dialogs.answers = {ui::vbNo, ui::vbYes}; // portrait, shrunk
    hub->Command9->click();
    SetDirectPrintFile(QString());
    EXPECT_EQ(hub->MS1->Row(), 5); // the grid's row stays
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess p;
    // Needs the pdftotext program on the machine. The dash sends its text to standard output, and
    // -layout keeps the columns in place.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    // pdftotext may give radicals (U+2F00…) for ideographs: compare their NFKC form.
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(out.contains(QStringLiteral("TX-01 服务中心考核")));
    // The last item's name shows that the rows ran on to the end.
    EXPECT_TRUE(out.contains(QStringLiteral("考评项目40")));
    EXPECT_TRUE(out.contains(QStringLiteral("项目编号")));
    EXPECT_EQ(out.count(QStringLiteral("项目编号")), 1); // the header row on page 1 only
    // pdftotext ends each page with a form feed, so their count is the number of pages. The next
    // line uses it again: three pages would need three titles.
    EXPECT_GT(out.count(QChar(0x0C)), 1);             // more than one page
    EXPECT_EQ(out.count(QStringLiteral("TX-01 服务中心考核")), out.count(QChar(0x0C))); // the title on every page
}

// Only the hand-over to the print dialog is tested; a plain dialog takes the place of the real
// one.
TEST_F(StandardsWindowTest, AStoredFormatForTheWindowTakesThePrintToTheDialogWithTheSchemeNumber)
{
    addScheme(QStringLiteral("TX-01"), QStringLiteral("甲"), DeptSchemeType);
    Frm考评体系设置 *hub = openHub();
    ASSERT_TRUE(hub);
    // One format of the user's department names the window.
    d.exec(QStringLiteral("DELETE FROM 自定义打印格式"));
    // Stored after the hub has opened, so the formats must be looked up at the click and not when
    // the window loads.
    d.exec(QStringLiteral("INSERT INTO 自定义打印格式 (格式名称, 使用部门, 窗体名称) VALUES ('体系表', '1001 总经理办公室', 'Frm考评体系设置')"));
    QVariantMap seen;
    platform::UnregisterDialog(PrintDialog);
    platform::RegisterDialog(PrintDialog, [] { return new QDialog; });
    // The hub passes its data as dynamic properties, which must be set before the dialog runs.
    // They are copied here because this is the moment the dialog is at hand.
    dialogs.onExec = [&](QDialog *dlg) {
        for (const QByteArray &n : dlg->dynamicPropertyNames())
            seen.insert(QString::fromUtf8(n), dlg->property(n.constData()));
        return 0;
    };
    hub->Command9->click();
    platform::UnregisterDialog(PrintDialog);
    EXPECT_EQ(seen.value(QStringLiteral("Tag")).toString(), HubScreen);
    const QVariantList list1 = seen.value(QStringLiteral("List1")).toList();
    ASSERT_EQ(list1.size(), 1);
    const printing::Condition c = printing::ConditionFromValue(list1[0]);
    // The condition keeps a placeholder in its text and the scheme number among its values, so the
    // number is bound and not pasted into SQL.
    EXPECT_EQ(c.text, QStringLiteral("编号 = ?"));
    EXPECT_EQ(c.values, QVariantList{QStringLiteral("TX-01")});
    ASSERT_EQ(seen.value(QStringLiteral("List2")).toList().size(), 1);
    // List2 has one entry as well, but its condition is empty.
    EXPECT_TRUE(printing::ConditionFromValue(seen.value(QStringLiteral("List2")).toList()[0]).isEmpty());
}

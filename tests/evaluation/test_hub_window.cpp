// The scheme hub as its user meets it: from the menu 设置考评体系, inside the
// main window, with the item editor, the totals, the void and the launchers.
#include "hub_fixture.h"

#include "platform/dialogregistry.h"
#include "platform/twips.h"

#include <QClipboard>
#include <QMdiSubWindow>
#include <QTest>

using namespace evaluation;
using namespace evaluation::gui;

namespace {

// Drives the scheme window through its real widgets and checks three places after each step: the
// widgets, the messages caught by the dialog fake, and the database rows. Each test seeds schemes
// and items first and only then opens the window, because opening loads the first scheme and its
// first item. Choosing a list row loads a scheme, clicking a grid row loads an item into the
// editor, and the buttons then act on what is loaded.
class ItemHubTest : public HubTest {
protected:
    // Fills the fields common to every item but leaves the scoring mode and the full mark in
    // Text1[5] to the caller. A direct item saved without a numeric full mark is refused with
    // 请输入满分值.
    static void typeItem(Frm考评体系设置 *w, const QString &number, const QString &name, const QString &weight)
    {
        w->Text1[0]->setText(number);
        w->Text1[1]->setText(name);
        w->Text1Desc->setPlainText(QStringLiteral("说明"));
        w->Text1[3]->setText(weight);
        // Both boxes are set as edit text, which does not emit activated, so the handler that
        // resets and locks Combo2 for subjective data cannot be relied on here.
        w->Combo1->setEditText(SubjectiveData);
        w->Combo2->setEditText(NoObjectiveEntry);
    }
};

} // namespace

TEST_F(ItemHubTest, OpensMaximisedFromTheMenuWithTheFirstSchemeItsItemsAndTotals)
{
    const qint64 s = addScheme(QStringLiteral("TX-01"), QStringLiteral("服务中心考核"), DeptSchemeType);
    addScheme(QStringLiteral("TX-02"), QStringLiteral("岗位考核"), PostSchemeType);
    // Given to P006, so it must stay out of the list: three schemes are added and two are expected
    // below.
    addScheme(QStringLiteral("TX-09"), QStringLiteral("别人的"), PostSchemeType, QStringLiteral("P006"));
    addItem(s, QStringLiteral("01"), QStringLiteral("卫生"), 20, ScoringMode::Direct, QStringLiteral("10"),
            SubjectiveData, QStringLiteral("一\r\n二\r\n三"));
    const qint64 grade = addItem(s, QStringLiteral("02"), QStringLiteral("服务"), 50, ScoringMode::Grade, QStringLiteral("优"));
    // The item itself holds only 优; this standard supplies the 90 that its weight is multiplied by
    // in the total.
    addStandard(grade, 1, QStringLiteral("优"), 90);
    addItem(s, QStringLiteral("03"), QStringLiteral("及时率"), 30, ScoringMode::ValueRange, QString(), ObjectiveData);

    Frm考评体系设置 *w = openHub();
    ASSERT_TRUE(w);
    // QMdiArea wraps an added widget in a QMdiSubWindow, which becomes its parent and carries the
    // maximised state.
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->isMaximized());
    // Nothing is cut off in the main window's first size.
    EXPECT_LE(w->minimumSizeHint().width(), session.mdi()->viewport()->width());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("考评体系设置"));
    ASSERT_EQ(w->List1->count(), 2);
    EXPECT_EQ(w->List1->item(0)->text(), QStringLiteral("TX-01 服务中心考核"));
    EXPECT_EQ(w->Text2[0]->text(), QStringLiteral("TX-01"));
    EXPECT_EQ(w->Text2[2]->text(), QStringLiteral("2024-01-01"));
    EXPECT_EQ(w->Label3->text(), DeptSchemeType);
    // Rows() counts the heading row, so three items give 4 and an empty grid gives 1. Item rows
    // therefore start at index 1.
    ASSERT_EQ(w->MS1->Rows(), 4);
    EXPECT_EQ(w->MS1->TextMatrix(2, ColName), QStringLiteral("服务"));
    EXPECT_EQ(w->MS1->TextMatrix(1, ColDirect), QStringLiteral("是"));
    EXPECT_EQ(w->MS1->TextMatrix(2, ColGrade), QStringLiteral("是"));
    EXPECT_EQ(w->MS1->TextMatrix(3, ColWeight), QStringLiteral("30"));
    // Zero width hides the id column from the user while the grid still has it.
    EXPECT_EQ(w->MS1->ColWidth(ColId), 0);
    EXPECT_EQ(w->Text3->text(), QStringLiteral("100"));
    // The first two items give 2 and 45. The 及时率 item has no result yet, so its weight of 30
    // counts in the 100 above but adds nothing here.
    EXPECT_EQ(w->Text4->text(), QStringLiteral("47")); // 20×10/100 + 50×90/100
    // Row 1 is loaded; its three-line description makes the row three lines high.
    EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("01"));
    EXPECT_TRUE(w->Option3->isChecked());
    EXPECT_EQ(w->Text1[5]->text(), QStringLiteral("10"));
    EXPECT_EQ(w->Cmd_Add->text(), QStringLiteral("新增考评项目"));
    // Grid row heights are in twips and font metrics in pixels, so the line height is converted
    // before comparing. The tolerance of 30 twips absorbs rounding and cell padding.
    const int line = platform::PixelsToTwipsY(QFontMetrics(w->font()).height());
    EXPECT_NEAR(w->MS1->RowHeight(1), 3 * line, 30);
    EXPECT_LT(w->MS1->RowHeight(2), 2 * line);

    // Another scheme: no items, so the editor waits for a new one.
    w->List1->setCurrentRow(1);
    EXPECT_EQ(w->Label3->text(), PostSchemeType);
    EXPECT_EQ(w->MS1->Rows(), 1);
    EXPECT_EQ(w->Cmd_Add->text(), QStringLiteral("取消新增"));
    // With no items the weight total is blank while the score total reads 0; the two boxes do not
    // share one empty state.
    EXPECT_EQ(w->Text3->text(), QString());
    EXPECT_EQ(w->Text4->text(), QStringLiteral("0"));
    // 取消新增 with no item does nothing.
    w->Cmd_Add->click();
    EXPECT_EQ(w->Cmd_Add->text(), QStringLiteral("取消新增"));
}

TEST_F(ItemHubTest, NewItemsAreSavedInTurnAndAnEditSavesTheItemLastLoaded)
{
    const qint64 s = addScheme(QStringLiteral("TX-01"), QStringLiteral("甲"), DeptSchemeType);
    Frm考评体系设置 *w = openHub();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->Cmd_Add->text(), QStringLiteral("取消新增"));

    w->Cmd_Save->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请输入完整！"));
    typeItem(w, QStringLiteral("01"), QStringLiteral("卫生"), QStringLiteral("40"));
    w->Option3->click();
    // setText bypasses key handling, so the letters reach the save and its own check has to refuse
    // them.
    w->Text1[5]->setText(QStringLiteral("abc"));
    w->Cmd_Save->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请输入满分值"));
    EXPECT_EQ(dialogs.messages.last().icon(), ui::Icon::None);
    w->Text1[5]->setText(QStringLiteral("10"));
    w->Cmd_Save->click();
    // Exactly one row also proves that the two refused saves before it wrote nothing.
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评项目 WHERE 标识ID = ?"), {s}), 1);
    EXPECT_EQ(w->MS1->Rows(), 2);
    EXPECT_EQ(w->MS1->TextMatrix(1, ColName), QStringLiteral("卫生"));
    EXPECT_EQ(w->Text1[0]->text(), QString()); // ready for the next one
    EXPECT_EQ(w->Cmd_Add->text(), QStringLiteral("取消新增"));

    typeItem(w, QStringLiteral("01"), QStringLiteral("重号"), QStringLiteral("10"));
    w->Text1[5]->setText(QStringLiteral("5"));
    w->Cmd_Save->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("项目编号已经存在！"));
    // Only the number is changed after the refusal. The name 重号 found in the database further down
    // shows that the rest of the entry was kept.
    w->Text1[0]->setText(QStringLiteral("02"));
    w->Cmd_Save->click();
    ASSERT_EQ(w->MS1->Rows(), 3);
    // ColNo is a running number by position, not the item number: this item is 02 but shows 2, and
    // it shows 1 once the row above is deleted.
    EXPECT_EQ(w->MS1->TextMatrix(2, ColNo), QStringLiteral("2"));

    // Load row 1, move the cursor by keyboard to row 2, save: row 1's item changes.
    clickRow(w, 1);
    EXPECT_EQ(w->Cmd_Add->text(), QStringLiteral("新增考评项目"));
    w->Text1[1]->setText(QStringLiteral("卫生与环境"));
    // setRow moves the cursor without loading the row, so cursor and editor now point at different
    // items. A save that went by the cursor would overwrite item 02.
    w->MS1->setRow(2);
    w->Cmd_Save->click();
    EXPECT_EQ(text(QStringLiteral("SELECT 项目名称 FROM 考评项目 WHERE 项目编号 = '01'")), QStringLiteral("卫生与环境"));
    EXPECT_EQ(text(QStringLiteral("SELECT 项目名称 FROM 考评项目 WHERE 项目编号 = '02'")), QStringLiteral("重号"));
    EXPECT_EQ(w->MS1->TextMatrix(1, ColName), QStringLiteral("卫生与环境"));

    // Delete the first: the rest is renumbered and the editor emptied.
    clickRow(w, 1);
    // The answer has to be set before the click, since the confirmation is asked and answered
    // inside it.
    dialogs.answers = {ui::vbYes};
    w->Command7->click();
    EXPECT_EQ(dialogs.messages.last().text, QStringLiteral("你确定要删除项目名称为  卫生与环境  这条数据吗？"));
    ASSERT_EQ(w->MS1->Rows(), 2);
    EXPECT_EQ(w->MS1->TextMatrix(1, ColNo), QStringLiteral("1"));
    EXPECT_EQ(w->MS1->TextMatrix(1, ColName), QStringLiteral("重号"));
    EXPECT_EQ(w->Text1[1]->text(), QString());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评项目")), 1);
}

// A new item's 标准描述 typed with blanks around it is stored as typed and
// shown without them, the same as after a re-save.
TEST_F(ItemHubTest, ANewItemsDescriptionShowsTrimmedAndIsStoredAsTyped)
{
    const qint64 s = addScheme(QStringLiteral("TX-01"), QStringLiteral("甲"), DeptSchemeType);
    Frm考评体系设置 *w = openHub();
    ASSERT_TRUE(w);
    typeItem(w, QStringLiteral("01"), QStringLiteral("费用"), QStringLiteral("40"));
    w->Text1Desc->setPlainText(QStringLiteral("  控制在预算内  "));
    w->Option3->click();
    w->Text1[5]->setText(QStringLiteral("10"));
    w->Cmd_Save->click();
    ASSERT_EQ(w->MS1->Rows(), 2);
    EXPECT_EQ(w->MS1->TextMatrix(1, ColDescription), QStringLiteral("控制在预算内"));
    // Trimming belongs to the display only; the two blanks on each side must survive in the table.
    EXPECT_EQ(text(QStringLiteral("SELECT 标准描述 FROM 考评项目 WHERE 标识ID = ?"), {s}), QStringLiteral("  控制在预算内  "));

    // Loaded again with its scheme: the same.
    clickRow(w, 1);
    EXPECT_EQ(w->Text1Desc->toPlainText(), QStringLiteral("控制在预算内"));
    EXPECT_EQ(w->MS1->TextMatrix(1, ColDescription), QStringLiteral("控制在预算内"));
}

TEST_F(ItemHubTest, TheDataKindAndWeightBoxesTakeOnlyWhatAnItemCanHold)
{
    addScheme(QStringLiteral("TX-01"), QStringLiteral("甲"), SupplierSchemeType);
    // The box is expected to offer this row as number and name joined by one blank.
    d.exec(QStringLiteral("INSERT INTO KG客观数据设置 (K编号, K名称, 对象类别) VALUES ('K-900001', '到货及时率', '供方')"));
    Frm考评体系设置 *w = openHub();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Combo2->itemText(0), NoObjectiveEntry);
    EXPECT_NE(w->Combo2->findText(QStringLiteral("K-900001 到货及时率")), -1);
    w->Combo1->setCurrentIndex(w->Combo1->findText(SubjectiveData));
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it to run the handler.
    Q_EMIT w->Combo1->activated(w->Combo1->currentIndex());
    EXPECT_EQ(w->Combo2->currentText(), NoObjectiveEntry);
    EXPECT_FALSE(w->Combo2->isEnabled());
    w->Combo1->setCurrentIndex(w->Combo1->findText(ObjectiveData));
    Q_EMIT w->Combo1->activated(w->Combo1->currentIndex());
    EXPECT_TRUE(w->Combo2->isEnabled());

    QLineEdit *weight = w->Text1[3];
    weight->clear();
    weight->setFocus();
    // Keys are filtered one at a time: the a, the second point and the minus are dropped, and 1,
    // 2, point, 3, 4 remain as 12.34.
    QTest::keyClicks(weight, QStringLiteral("1a2.3.-4"));
    EXPECT_EQ(weight->text(), QStringLiteral("12.34"));
    // Backspace also arrives as a key press, so the filter must let it through or the user could
    // not correct a number.
    QTest::keyClick(weight, Qt::Key_Backspace);
    EXPECT_EQ(weight->text(), QStringLiteral("12.3"));
    weight->clear();
    QApplication::clipboard()->setText(QStringLiteral("12.5.3"));
    weight->paste();
    // A paste is taken whole or not at all: 12.5.3 leaves the box empty instead of being reduced
    // to 12.53.
    EXPECT_EQ(weight->text(), QString());
    QApplication::clipboard()->setText(QStringLiteral("7.5"));
    weight->paste();
    EXPECT_EQ(weight->text(), QStringLiteral("7.5"));
}

TEST_F(ItemHubTest, VoidingTheLastSchemeEmptiesListHeaderGridAndTotals)
{
    const qint64 s = addScheme(QStringLiteral("TX-01"), QStringLiteral("甲"), DeptSchemeType);
    addItem(s, QStringLiteral("01"), QStringLiteral("卫生"), 20, ScoringMode::Direct, QStringLiteral("10"));
    Frm考评体系设置 *w = openHub();
    ASSERT_TRUE(w);
    dialogs.answers = {ui::vbNo};
    w->Command2->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("你确定要作废   TX-01 甲   这条体系吗？"));
    EXPECT_EQ(dialogs.messages.last().icon(), ui::Icon::Exclamation);
    EXPECT_EQ(w->List1->count(), 1);
    dialogs.answers = {ui::vbYes};
    w->Command2->click();
    EXPECT_EQ(w->List1->count(), 0);
    EXPECT_EQ(w->Text2[0]->text(), QString());
    EXPECT_EQ(w->Label3->text(), QString());
    EXPECT_EQ(w->MS1->Rows(), 1);
    EXPECT_EQ(w->Text3->text(), QString());
    // Blank here, unlike the 0 shown for a listed scheme that has no items.
    EXPECT_EQ(w->Text4->text(), QString());
    // Voiding keeps the scheme's row and sets its 终止日期; it does not delete it.
    EXPECT_FALSE(d.queryOne(QStringLiteral("SELECT 终止日期 FROM 考评体系标识 WHERE 标识ID = ?"), {s})->isNull(QStringLiteral("终止日期")));
    // With nothing listed, the void and the launchers do nothing or refuse.
    dialogs.clear();
    w->Command2->click();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    w->Command4->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择考评项目！"));
    w->Command10->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择考评体系！"));
    w->Cmd_Add->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择一个体系后再新增！"));
}

TEST_F(ItemHubTest, TheScorerSetUpGetsItsContextForASubjectiveItemOnly)
{
    const qint64 s = addScheme(QStringLiteral("TX-01"), QStringLiteral("甲"), PostSchemeType);
    addItem(s, QStringLiteral("01"), QStringLiteral("客观项"), 20, ScoringMode::ValueRange, QString(), ObjectiveData);
    const qint64 subjective = addItem(s, QStringLiteral("02"), QStringLiteral("主观项"), 20, ScoringMode::Direct, QStringLiteral("10"));
    Frm考评体系设置 *w = openHub();
    ASSERT_TRUE(w);
    // Opening the window has already loaded row 1, the objective item, so the refusal comes
    // without a click on the grid.
    w->Command4->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("客观数据不需要部门打分！"));
    clickRow(w, 2);
    // The scorer window belongs to the rounds; until it is there the registry says so.
    ASSERT_FALSE(platform::HasDialog(ScorerDialog));
    w->Command4->click();
    EXPECT_EQ(dialogs.lastText(), platform::NotAvailableText());

    // A stand-in for the rounds' window records what it is handed.
    QVariantMap seen;
    platform::RegisterDialog(ScorerDialog, [] { return new QDialog; });
    dialogs.onExec = [&](QDialog *dlg) {
        // Names such as MS1.Tag are not declared properties of QDialog, so they are stored as
        // dynamic ones and can be listed without knowing them beforehand.
        for (const QByteArray &p : dlg->dynamicPropertyNames())
            seen.insert(QString::fromUtf8(p), dlg->property(p.constData()));
        return 0;
    };
    w->Command4->click();
    platform::UnregisterDialog(ScorerDialog);
    // The ids of the item and of the scheme are handed over as properties and compared here as
    // text.
    EXPECT_EQ(seen.value(QStringLiteral("Tag")).toString(), QString::number(subjective));
    EXPECT_EQ(seen.value(QStringLiteral("MS1.Tag")).toString(), PostSchemeType);
    EXPECT_EQ(seen.value(QStringLiteral("Combo6.Tag")).toString(), QStringLiteral("主观项"));
    EXPECT_EQ(seen.value(QStringLiteral("Picture2.Tag")).toString(), QString::number(s));
    EXPECT_EQ(seen.value(QStringLiteral("Picture1.Tag")).toString(), QStringLiteral("2"));

    // A direct item has no standards to set.
    w->Command3->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请直接打分不必设置标准！"));
}

namespace {

// Runs the same window on the demo data, which keepDemo leaves in place, so its test adds no
// schemes of its own.
class DemoHubTest : public ItemHubTest {
protected:
    bool keepDemo() const override { return true; }
};

} // namespace

TEST_F(DemoHubTest, TheOfficeDirectorFindsOneActiveSchemeOfEachTypeWithItemsAndTotals)
{
    Frm考评体系设置 *w = openHub();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->List1->count(), 4);
    QStringList types;
    for (int i = 0; i < w->List1->count(); ++i) {
        // Changing the row loads that scheme, so the header, grid and totals read next belong to
        // it.
        w->List1->setCurrentRow(i);
        types << w->Label3->text();
        EXPECT_GT(w->MS1->Rows(), 2) << i;
        EXPECT_EQ(w->Text3->text(), QStringLiteral("100")) << i;
    }
    // Comparing whole lists checks the order as well as one scheme for each type.
    EXPECT_EQ(types, SchemeTypes);
    w->List1->setCurrentRow(0);
    EXPECT_EQ(w->Text4->text(), QStringLiteral("43")); // 40×100/100 graded 优, 30×10/100 direct
    // Every demo staff category matches the staff it names.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 员工档案 WHERE 员工类别 NOT IN (SELECT 类别名称 FROM 员工类别)")), 0);
    // The demo data also includes one scheme that is already voided, which is marked by its end
    // date.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评体系标识 WHERE 终止日期 IS NOT NULL")), 1);
}

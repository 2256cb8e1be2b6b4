// The objective-data settings window as a user works it: from the menu, the
// item list, the edit panel, the department picker, raw-data rows through
// their editors, the formula editor, ending and deleting.
#include "window_fixture.h"

#include "evaluation/objective/ui/settings_window.h"

#include <QListWidget>
#include <QTreeWidgetItemIterator>

using evaluation::objective::gui::frm客观数据设置;
using namespace evaluation::objective::gui;

namespace {

// Drives the settings form through its own widgets and checks each step twice, in the grid and
// with SQL on the tables behind it. Answers to questions are queued in dialogs.answers before the
// click that asks, and the texts shown are collected in dialogs until a test clears them. The
// tests build on the demo data, where K-000001 has two raw-data rows and has already been
// collected. An item has to be saved with Command7 before Command10 accepts its raw-data rows.
class SettingsWindowTest : public ObjectiveWindowTest {
protected:
    // The result may be null, so each test asserts it before touching a widget.
    frm客观数据设置 *open() { return openFromMenu<frm客观数据设置>(QStringLiteral("客观数据设置")); }

    // Adds and saves an item named `name` through the panel.
    void addItem(frm客观数据设置 *w, const QString &name)
    {
        // Command1 starts a new item and Command7 saves it. The panel stays open afterwards, so
        // callers can read the assigned number from Text1[0]; Command8 goes back to the list.
        w->Command1->click();
        w->Text1[1]->setText(name);
        w->Combo1->setCurrentIndex(0);
        w->Command7->click();
    }
};

TEST_F(SettingsWindowTest, ListsTheItemsAndAddsOneNumberedOnSave)
{
    frm客观数据设置 *w = open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    const int items = count(QStringLiteral("SELECT COUNT(*) FROM KG客观数据设置 WHERE 终止日期 IS NULL"));
    // Row 0 of the grid is the header, so the items take rows 1 to items.
    ASSERT_EQ(w->MSFlexGrid1->Rows(), 1 + items);
    // rowOf gives -1 when nothing matches, and 0 would be the header, so a real hit is above 0.
    const int first = rowOf(w->MSFlexGrid1, INumber, QStringLiteral("K-000001"));
    ASSERT_GT(first, 0);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(first, IFormula), QStringLiteral("[Y-000001]/[Y-000002]"));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(rowOf(w->MSFlexGrid1, INumber, QStringLiteral("K-000002")), IShared), QStringLiteral("是"));
    // The database ID travels in a column of width 0, present for the code but not visible to the
    // user.
    EXPECT_EQ(w->MSFlexGrid1->ColWidth(IId), 0);
    // Editing needs a chosen row, and none has been clicked yet.
    EXPECT_FALSE(w->Command2->isEnabled());
    // Every row, read by position into the grid, shows its item's record.
    const QList<evaluation::objective::ObjectiveItem> records = evaluation::objective::ListActiveItems(d);
    // Has to hold before the loop, which pairs record i with grid row i + 1.
    ASSERT_EQ(records.size(), items);
    for (int i = 0; i < records.size(); ++i) {
        const auto &item = records[i];
        // The order follows the grid's column numbers, from the sequence number to the ID. The
        // loop below runs to ItemCols, so a new grid column needs its value here too, or the loop
        // reads past the end of the array.
        const QString want[] = {QString::number(i + 1), item.number, item.name, item.category, item.defaultValue, item.format,
                                item.shared ? QStringLiteral("是") : QString(), item.department, item.formula,
                                QString::number(item.id)};
        for (int c = 0; c < ItemCols; ++c)
            EXPECT_EQ(w->MSFlexGrid1->TextMatrix(i + 1, c), want[c]) << "row " << i + 1 << " column " << c;
    }

    // 新增 after an item with 共用数据 ticked keeps the tick.
    w->Check1->setChecked(true);
    w->Command1->click();
    EXPECT_EQ(w->Pages->currentWidget(), w->Panel);
    // Until the save the number field shows a placeholder; the real number is given out only when
    // the item is stored.
    EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("<保存时自动生成>"));
    EXPECT_EQ(w->Text1[5]->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(w->Check1->isChecked());
    w->Text1[1]->setText(QStringLiteral("维修及时率"));
    w->Text1[2]->setText(QStringLiteral("60"));
    w->Combo1->setCurrentIndex(1);

    // The collecting department from the picker.
    w->Command14->click();
    ASSERT_TRUE(w->TreeView1->isVisible());
    QTreeWidgetItem *office = nullptr;
    for (QTreeWidgetItemIterator it(w->TreeView1); *it; ++it)
        if ((*it)->text(0) == QStringLiteral("1004 工程技术部"))
            office = *it;
    ASSERT_TRUE(office);
    // The row has to be scrolled into view first, because the click below is aimed at its
    // rectangle inside the viewport.
    w->TreeView1->scrollToItem(office);
    // Item views receive mouse events on their viewport, not on the widget itself.
    QTest::mouseClick(w->TreeView1->viewport(), Qt::LeftButton, {}, w->TreeView1->visualItemRect(office).center());
    EXPECT_EQ(w->Text1[4]->text(), QStringLiteral("1004 工程技术部"));
    EXPECT_FALSE(w->TreeView1->isVisible());

    w->Command7->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    // Counts on the demo's highest serial being equal to its number of active items. With 7 items
    // the next number would be K-000008; an ended item in the demo data would break this.
    const QString number = QStringLiteral("K-%1").arg(items + 1, 6, 10, QLatin1Char('0'));
    EXPECT_EQ(w->Text1[0]->text(), number);
    // After the first save the panel is in edit mode, so the second save below updates the same
    // row instead of inserting another.
    EXPECT_FALSE(w->addMode());
    const int row = rowOf(w->MSFlexGrid1, INumber, number);
    ASSERT_GT(row, 0);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(row, IName), QStringLiteral("维修及时率"));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(row, ICategory), QStringLiteral("岗位"));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(row, IFormula), QString());
    // The tick carried over from before 新增 is stored as 共用数据 = 1, and the untouched formula as
    // NULL, which the grid shows as an empty cell.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KG客观数据设置 WHERE K编号 = ? AND 采集部门 = '1004 工程技术部'"
                                   " AND 运算公式 IS NULL AND 共用数据 = 1 AND 默认值 = '60'"),
                    {number}),
              1);

    // Saving again in edit mode writes the change back.
    w->Text1[1]->setText(QStringLiteral("维修响应率"));
    w->Command7->click();
    EXPECT_EQ(text(QStringLiteral("SELECT K名称 FROM KG客观数据设置 WHERE K编号 = ?"), {number}), QStringLiteral("维修响应率"));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(row, IName), QStringLiteral("维修响应率"));
    w->Command8->click();
    EXPECT_EQ(w->Pages->currentWidget(), w->ListPage);
}

TEST_F(SettingsWindowTest, RawDataRowsAreEnteredThroughTheirEditorsAndSaved)
{
    frm客观数据设置 *w = open();
    ASSERT_TRUE(w);
    // Raw data of an item that is not saved yet is refused.
    w->Command1->click();
    w->Command9->click();
    w->Text3->setText(QStringLiteral("报销金额"));
    w->Command10->click();
    // The number field still holds the placeholder, which must not end up as the key of a raw-data
    // row.
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请先保存客观数据设置，再保存它的原始数据。"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KG原始数据设置 WHERE K编号 = '<保存时自动生成>'")), 0);
    // Cleared so that later checks for an empty message list see only what comes after this point.
    dialogs.clear();

    w->Text1[1]->setText(QStringLiteral("部门报销"));
    w->Command7->click();
    // Read after the save, when the placeholder has given way to the real number.
    const QString item = w->Text1[0]->text();
    ASSERT_TRUE(item.startsWith(QStringLiteral("K-")));

    // The row still unsaved is reused by 新增; its name cell holds what was typed.
    w->Command9->click();
    // The header plus one row: a second 新增 did not append another line.
    EXPECT_EQ(w->MSFlexGrid2->Rows(), 2);
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, RNumber), QStringLiteral("<自动>"));
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, RName), QStringLiteral("报销金额"));
    ASSERT_TRUE(w->Text3->isVisible());

    // Enter moves on to the Select语句 editor; a provided query fills it.
    QTest::keyClick(w->Text3, Qt::Key_Return);
    ASSERT_TRUE(w->Picture5->isVisible());
    EXPECT_EQ(w->Label5->text(), QStringLiteral("Select语句"));
    const int provided = w->Combo2->findText(QStringLiteral("部门报销金额"));
    // findText returns -1 for a missing entry, which would make the following selection
    // meaningless.
    ASSERT_GT(provided, 0);
    w->Combo2->setCurrentIndex(provided);
    // Setting the index in code does not emit activated; only a user's choice does. The test
    // therefore emits it, so that the form fills the editor.
    Q_EMIT w->Combo2->activated(provided);
    w->Command12->click();
    EXPECT_FALSE(w->Picture5->isVisible());
    EXPECT_TRUE(w->MSFlexGrid2->TextMatrix(1, RSelect).startsWith(QStringLiteral("Select b.职能部门编号")));
    // The field list is filled from the accepted Select语句, which yields three names.
    EXPECT_EQ(w->List1->count(), 3);

    // An empty Where语句 fails the keyword check and keeps the editor open.
    clickCell(w->MSFlexGrid2, 1, RWhere);
    ASSERT_TRUE(w->Picture5->isVisible());
    w->Command12->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Select语句中缺少“Where” 关键字，请核对!"));
    EXPECT_TRUE(w->Picture5->isVisible());
    dialogs.clear();
    // The same query is chosen again, and this time it supplies the piece whose editor is open,
    // here the Where语句. The Group cell below is filled the same way.
    Q_EMIT w->Combo2->activated(provided);
    w->Command12->click();
    clickCell(w->MSFlexGrid2, 1, RGroup);
    Q_EMIT w->Combo2->activated(provided);
    w->Command12->click();

    // The field cells take names from the field list through ▼.
    const std::pair<int, QString> fields[] = {{RCode, QStringLiteral("部门编号")}, {RObjName, QStringLiteral("部门名称")},
                                              {RValue, QStringLiteral("金额")}};
    // The names must be picked from the list built out of the Select语句, so this loop can only run
    // once that piece has been accepted.
    for (const auto &[col, name] : fields) {
        clickCell(w->MSFlexGrid2, 1, col);
        ASSERT_TRUE(w->Command15->isVisible());
        w->Command15->click();
        ASSERT_TRUE(w->List1->isVisible());
        const auto found = w->List1->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(w->List1->viewport(), Qt::LeftButton, {}, w->List1->visualItemRect(found[0]).center());
        EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, col), name);
        EXPECT_FALSE(w->List1->isVisible());
    }
    // The parameter format uses the same ▼ button but opens List2, a list of formats, instead of
    // the field names.
    clickCell(w->MSFlexGrid2, 1, RParam);
    w->Command15->click();
    ASSERT_TRUE(w->List2->isVisible());
    ASSERT_EQ(w->List2->count(), 15);
    QTest::mouseClick(w->List2->viewport(), Qt::LeftButton, {}, w->List2->visualItemRect(w->List2->item(1)).center());
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, RParam), QStringLiteral("YYYY-MM-DD"));

    w->Command10->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    // Saving writes the new number, the sequence and the ID back into the grid row, which marks it
    // as saved for the next Command10.
    const QString yNumber = w->MSFlexGrid2->TextMatrix(1, RNumber);
    EXPECT_TRUE(yNumber.startsWith(QStringLiteral("Y-")));
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, RSeq), QStringLiteral("1"));
    EXPECT_FALSE(w->MSFlexGrid2->TextMatrix(1, RId).isEmpty());
    EXPECT_TRUE(w->Command11->isEnabled());
    // The default value was never entered and is stored as empty text, and CzyDH receives the
    // operator of the session.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KG原始数据设置 WHERE K编号 = ? AND Y编号 = ? AND 数据字段 = '金额'"
                                   " AND 参数数据格式 = 'YYYY-MM-DD' AND 默认值 = '' AND CzyDH = '1003'"),
                    {item, yNumber}),
              1);

    // A new row without a name is not saved and keeps "<自动>".
    w->Command9->click();
    w->Command10->click();
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(2, RNumber), QStringLiteral("<自动>"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KG原始数据设置 WHERE K编号 = ?"), {item}), 1);

    // Deleting the unsaved row asks nothing; the saved one asks and reminds of the formula.
    w->MSFlexGrid2->setRow(2);
    w->Command11->click();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(w->MSFlexGrid2->Rows(), 2);
    // Queued only now, because deleting the unsaved row above must not ask anything.
    dialogs.answers << ui::vbYes;
    w->MSFlexGrid2->setRow(1);
    w->Command11->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("确认要删除 ") + yNumber + QStringLiteral(" 报销金额 原始数据设置？"),
                                            QStringLiteral("不要忘记修改运算公式")}));
    EXPECT_EQ(w->MSFlexGrid2->Rows(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KG原始数据设置 WHERE K编号 = ?"), {item}), 0);
}

TEST_F(SettingsWindowTest, RawSaveUpdatesSavedRowsAndInsertsNewOnesInGridOrder)
{
    frm客观数据设置 *w = open();
    ASSERT_TRUE(w);
    addItem(w, QStringLiteral("三行"));
    const QString item = w->Text1[0]->text();
    // An empty grid: nothing happens.
    w->Command10->click();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Rows 1 and 3 saved, row 2 new with a name.
    for (const QString &name : {QStringLiteral("甲"), QStringLiteral("丙")}) {
        w->Command9->click();
        w->Text3->setText(name);
        w->Command10->click();
    }
    ASSERT_EQ(w->MSFlexGrid2->Rows(), 3);
    // Tabs separate the cells: an empty sequence, the placeholder number and the name. Inserted at
    // index 2, the row stands between two saved ones, so the save has to decide row by row whether
    // to insert or update.
    w->MSFlexGrid2->AddItem(QStringLiteral("\t<自动>\t乙"), 2);
    w->MSFlexGrid2->setTextMatrix(1, RName, QStringLiteral("甲（改）"));
    // Remembered before the save, to show that a saved row keeps its number while its neighbour
    // gets a new one.
    const QString third = w->MSFlexGrid2->TextMatrix(3, RNumber);
    w->Command10->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_TRUE(w->MSFlexGrid2->TextMatrix(2, RNumber).startsWith(QStringLiteral("Y-")));
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(2, RSeq), QStringLiteral("2"));
    EXPECT_FALSE(w->MSFlexGrid2->TextMatrix(2, RId).isEmpty());
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(3, RNumber), third);
    EXPECT_EQ(text(QStringLiteral("SELECT Y名称 FROM KG原始数据设置 WHERE Y编号 = ?"), {w->MSFlexGrid2->TextMatrix(1, RNumber)}),
              QStringLiteral("甲（改）"));
    // Two updates and one insert leave three rows; inserting the saved rows again would give more.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KG原始数据设置 WHERE K编号 = ?"), {item}), 3);

    // Deleting row 2 of 3 renumbers the row after it.
    dialogs.answers << ui::vbYes;
    w->MSFlexGrid2->setRow(2);
    w->Command11->click();
    // The header and the two rows that remain.
    ASSERT_EQ(w->MSFlexGrid2->Rows(), 3);
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(2, RNumber), third);
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(2, RSeq), QStringLiteral("2"));
}

TEST_F(SettingsWindowTest, TheFormulaEditorInsertsAndSelectsWholeTokens)
{
    frm客观数据设置 *w = open();
    ASSERT_TRUE(w);
    const int row = rowOf(w->MSFlexGrid1, INumber, QStringLiteral("K-000001"));
    // Command2 edits the selected item, and clicking a cell is what selects it.
    clickCell(w->MSFlexGrid1, row, IName);
    ASSERT_TRUE(w->Command2->isEnabled());
    w->Command2->click();
    ASSERT_EQ(w->MSFlexGrid2->Rows(), 3);
    EXPECT_EQ(w->Text1[3]->text(), QStringLiteral("[Y-000001]/[Y-000002]"));

    w->Command6->click();
    ASSERT_TRUE(w->Picture6->isVisible());
    // The list offers the item's own raw-data rows, one entry for each, as number and name.
    ASSERT_EQ(w->List3->count(), 2);
    EXPECT_EQ(w->List3->item(0)->text(), QStringLiteral("Y-000001 在岗人数"));

    // A click inside a token selects all of it; a list click replaces it.
    const QRect inside = w->Text4->cursorRect([&] {
        QTextCursor c = w->Text4->textCursor();
        c.setPosition(4);
        return c;
    }());
    QTest::mouseClick(w->Text4->viewport(), Qt::LeftButton, {}, inside.center());
    EXPECT_EQ(w->Text4->textCursor().selectedText(), QStringLiteral("[Y-000001]"));
    QTest::mouseClick(w->List3->viewport(), Qt::LeftButton, {}, w->List3->visualItemRect(w->List3->item(1)).center());
    // The list click replaced the selected token only. The "/" and the second token are untouched,
    // so Y-000002 now stands on both sides.
    EXPECT_EQ(w->Text4->toPlainText(), QStringLiteral("[Y-000002]/[Y-000002]"));

    // A token naming no raw-data row of the item is questioned; No keeps the editor.
    w->Text4->setPlainText(QStringLiteral("[Y-000001]/[Y-000009]"));
    // Y-000009 is not a row of this item. Answering No must also leave the formula in the panel as
    // it was.
    dialogs.answers << ui::vbNo;
    w->Command16->click();
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("[Y-000009]")));
    EXPECT_TRUE(w->Picture6->isVisible());
    EXPECT_EQ(w->Text1[3]->text(), QStringLiteral("[Y-000001]/[Y-000002]"));

    // Both tokens are known, so no question is expected and no answer is queued.
    w->Text4->setPlainText(QStringLiteral("[Y-000001]*100/[Y-000002]"));
    w->Command16->click();
    EXPECT_FALSE(w->Picture6->isVisible());
    // Confirming copies the text to the panel only; the database changes with the click on
    // Command7 that follows.
    EXPECT_EQ(w->Text1[3]->text(), QStringLiteral("[Y-000001]*100/[Y-000002]"));
    w->Command7->click();
    EXPECT_EQ(text(QStringLiteral("SELECT 运算公式 FROM KG客观数据设置 WHERE K编号 = 'K-000001'")), QStringLiteral("[Y-000001]*100/[Y-000002]"));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(row, IFormula), QStringLiteral("[Y-000001]*100/[Y-000002]"));
}

TEST_F(SettingsWindowTest, EndingAndDeletingAnItem)
{
    frm客观数据设置 *w = open();
    ASSERT_TRUE(w);
    addItem(w, QStringLiteral("临时项目"));
    // Kept because the item has to be found again in the list after the panel is closed.
    const QString fresh = w->Text1[0]->text();
    w->Command8->click();

    // A collected item is not deleted.
    clickCell(w->MSFlexGrid1, rowOf(w->MSFlexGrid1, INumber, QStringLiteral("K-000001")), IName);
    // Yes is queued so that the item survives because it has been collected, not because the user
    // declined.
    dialogs.answers << ui::vbYes;
    w->Command5->click();
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("不能删除")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KG客观数据设置 WHERE K编号 = 'K-000001'")), 1);

    // 终止 after Yes: ended on the server's day and gone from the list.
    clickCell(w->MSFlexGrid1, rowOf(w->MSFlexGrid1, INumber, QStringLiteral("K-000001")), IName);
    dialogs.answers << ui::vbYes;
    // Ending is allowed for the very item whose deletion was just refused: its row stays in the
    // table and only receives an end date.
    w->Command4->click();
    EXPECT_EQ(rowOf(w->MSFlexGrid1, INumber, QStringLiteral("K-000001")), -1);
    EXPECT_EQ(db::toDateTime(d.scalar(QStringLiteral("SELECT 终止日期 FROM KG客观数据设置 WHERE K编号 = 'K-000001'"))).date(), today);

    // An unused item is deleted after Yes; No leaves it.
    clickCell(w->MSFlexGrid1, rowOf(w->MSFlexGrid1, INumber, fresh), IName);
    dialogs.answers << ui::vbNo;
    w->Command5->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KG客观数据设置 WHERE K编号 = ?"), {fresh}), 1);
    // The row is looked up and clicked again, so the second attempt does not depend on what the
    // declined one left selected.
    clickCell(w->MSFlexGrid1, rowOf(w->MSFlexGrid1, INumber, fresh), IName);
    dialogs.answers << ui::vbYes;
    w->Command5->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KG客观数据设置 WHERE K编号 = ?"), {fresh}), 0);
    EXPECT_EQ(rowOf(w->MSFlexGrid1, INumber, fresh), -1);
    // After one item was ended and one deleted, the remaining rows must still be numbered 1, 2, 3
    // and so on without a gap.
    for (int r = 1; r < w->MSFlexGrid1->Rows(); ++r)
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(r, ISeq), QString::number(r));
}

} // namespace

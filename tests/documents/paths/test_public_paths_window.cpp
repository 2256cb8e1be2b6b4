/*
 * Walks the public path window through one path's whole life: creating it, refusing a second path
 * of the same name, adding, replacing, moving and deleting steps, renaming, and deleting the path.
 * Input goes in through control clicks, an emitted tree signal and direct calls to TreeDoubleClick
 * and GridClick; results are read from the controls, the scripted dialogs and the database. Each
 * block works on the rows the block before it left, so the blocks cannot be reordered or run
 * alone.
 */
#include "paths_fixture.h"

#include "common/depttree.h"
#include "documents/paths/ui/public_paths_window.h"
#include "platform/flexgrid.h"

namespace {

using documents::paths::gui::frm公共流转路径设置;

QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &key) { return common::FindNodeByKey(tree, key); }

TEST_F(CustomPaths, PublicPathWindowCreatesFillsReordersAndDeletes)
{
    CreatePath(db, QStringLiteral("1001"), QStringLiteral("我的路径"), true); // personal: never listed here
    frm公共流转路径设置 w;
    EXPECT_EQ(w.List2->count(), 0);
    EXPECT_FALSE(w.Label1_14->isEnabled());
    ASSERT_EQ(w.TreeView1->topLevelItemCount(), 2);

    w.Label1_13->click();
    w.Text6->setText(QStringLiteral("合同会签"));
    // A ticked Check2 is what makes the new path 逐级流转, as the label text below shows.
    w.Check2->setChecked(true);
    w.Label1_19->click();
    EXPECT_FALSE(w.Picture15->isVisible());
    ASSERT_EQ(w.List2->count(), 1);
    EXPECT_EQ(w.Text5->text(), QStringLiteral("合同会签"));
    EXPECT_EQ(w.Label1_17->text(), QStringLiteral("本流转环节设定为 逐级流转"));
    EXPECT_EQ(w.MSFlexGrid3->Rows(), 2) << "header and the blank row";
    // A path made in this window is stored under a 工号 of eight zeros instead of a user's number.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 工号 FROM XZ自定义流转路径设置 WHERE 路径名称 = '合同会签'")).toString(),
              QStringLiteral("00000000"));

    // A duplicate name is refused and the box stays open.
    w.Label1_13->click();
    w.Text6->setText(QStringLiteral("合同会签"));
    w.Label1_19->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("合同会签已经存在，请输入其他的名称"));
    w.Label1_20->click();

    // Posts come from the tree: a department's posts load on its click,
    // vacant ones included; a double-click on the blank row adds a step.
    QTreeWidgetItem *finance = findNode(w.TreeView1, QStringLiteral("$11"));
    ASSERT_NE(finance, nullptr);
    // The signal is emitted by hand in place of a mouse click. Both departments must be clicked
    // before the GP lookups below, because the post nodes they search for are loaded by those
    // clicks.
    Q_EMIT w.TreeView1->itemClicked(finance, 0);
    ASSERT_EQ(finance->childCount(), 2);
    QTreeWidgetItem *office = findNode(w.TreeView1, QStringLiteral("$10"));
    Q_EMIT w.TreeView1->itemClicked(office, 0);
    w.TreeDoubleClick(findNode(w.TreeView1, QStringLiteral("GP1")));
    w.TreeDoubleClick(findNode(w.TreeView1, QStringLiteral("GP3")));
    w.TreeDoubleClick(findNode(w.TreeView1, QStringLiteral("GP2")));
    // Header, three steps and the blank row make 5. The steps lie in the order of the
    // double-clicks: P1 in row 1, P3 in row 2, P2 in row 3.
    ASSERT_EQ(w.MSFlexGrid3->Rows(), 5);
    EXPECT_EQ(w.MSFlexGrid3->TextMatrix(1, 2), QStringLiteral("P1 主任 [兼]"));
    EXPECT_EQ(w.MSFlexGrid3->TextMatrix(1, 1), QStringLiteral("10 总经理 办公室"));
    EXPECT_TRUE(w.MSFlexGrid3->TextMatrix(2, 3).isEmpty());

    // A double-click on a step row replaces its post.
    w.MSFlexGrid3->setRow(2);
    w.TreeDoubleClick(findNode(w.TreeView1, QStringLiteral("GP1")));
    EXPECT_EQ(w.MSFlexGrid3->TextMatrix(2, 2), QStringLiteral("P1 主任 [兼]"));

    // Move down, then delete with the confirmation.
    w.MSFlexGrid3->setRow(1);
    // Column 6 moves a step down and column 4 deletes one. Rows 1 and 2 both hold P1 by now, so
    // the swap leaves the same text in row 1, and P2 stays in row 3.
    w.GridClick(1, 6);
    EXPECT_EQ(w.MSFlexGrid3->TextMatrix(1, 2), QStringLiteral("P1 主任 [兼]"));
    EXPECT_EQ(w.MSFlexGrid3->TextMatrix(3, 2), QStringLiteral("P2 会计"));
    w.GridClick(4, 4); // the blank row: nothing
    EXPECT_EQ(w.MSFlexGrid3->Rows(), 5);
    dialogs.answers << ui::vbYes;
    w.GridClick(3, 4);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("确认要删除财务部 会计"));
    EXPECT_EQ(w.MSFlexGrid3->Rows(), 4);
    EXPECT_EQ(numbers(w.ChosenPathId()), (QList<int>{1, 2}));

    // Renaming starts from the stored mode.
    w.Check2->setChecked(false);
    w.Label1_16->click();
    EXPECT_TRUE(w.Check2->isChecked());
    EXPECT_EQ(w.Text6->text(), QStringLiteral("合同会签"));
    w.Text6->setText(QStringLiteral("合同会签（新）"));
    w.Label1_19->click();
    EXPECT_EQ(w.Text5->text(), QStringLiteral("合同会签（新）"));
    EXPECT_EQ(w.Label1_17->text(), QStringLiteral("本流转环节设定为 逐级流转"));

    // Answering No must leave the path in the list; the same click answered Yes removes it.
    dialogs.answers << ui::vbNo;
    w.Label1_14->click();
    EXPECT_EQ(w.List2->count(), 1);
    dialogs.answers << ui::vbYes;
    w.Label1_14->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("删除完成"));
    EXPECT_EQ(w.List2->count(), 0);
    EXPECT_TRUE(w.Text5->text().isEmpty());
    // The count has no WHERE clause, so it also shows that the path's two remaining steps were
    // deleted along with it.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ自定义流转路径详细")).toInt(), 0);
}

} // namespace

// The scheme header editor: a new scheme from 新增体系 (modeless, beside the
// hub), an existing one from 体系查看 (modal) with its evaluees, and the
// department picker tree.
#include "hub_fixture.h"

#include "evaluation/ui/header_editor.h"
#include "common/depttree.h"
#include "platform/screens.h"

#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

using namespace evaluation;
using namespace evaluation::gui;

namespace {

// The place of `w` in the window's tab chain, counted from its first widget.
int tabPlace(QWidget *window, QWidget *w)
{
    // The focus chain is a ring, so the walk ends when it comes back to `window`. The first widget
    // after the window has place 0.
    int i = 0;
    for (QWidget *n = window->nextInFocusChain(); n != window; n = n->nextInFocusChain(), ++i)
        if (n == w)
            return i;
    // A widget outside the window's chain gives -1, which sorts before any real place.
    return -1;
}

// The fixture opens the editor in the two ways the hub offers. openNew() returns a window that
// stays open beside the hub, so the test goes on using it. view() runs a body while the modal
// editor is up, and the window is not to be used after it returns.
class HeaderEditorTest : public HubTest {
protected:
    // The new editor is found as the MDI area's active subwindow once the pending events have run.
    // The result is null when no subwindow is active or it holds another screen, so callers assert
    // on it before use.
    Frm考评体系名称设置 *openNew(Frm考评体系设置 *hub)
    {
        hub->Command1->click();
        QApplication::processEvents();
        QMdiSubWindow *sub = session.mdi()->activeSubWindow();
        return sub ? dynamic_cast<Frm考评体系名称设置 *>(sub->widget()) : nullptr;
    }

    // Selects the hub's line first, since Command5 opens the scheme that is current in List1. The
    // click stays inside the modal editor, so `body` has to be handed over beforehand. An ASSERT
    // that fails in `body` leaves just the lambda; the test goes on after view().
    void view(Frm考评体系设置 *hub, int line, const std::function<void(Frm考评体系名称设置 *)> &body)
    {
        hub->List1->setCurrentRow(line);
        whileModal<Frm考评体系名称设置>([&] { hub->Command5->click(); }, body);
    }

    // Writes an evaluee straight into the table, past the editor. The name is a QVariant so that a
    // test can store NULL, and the start date is fixed at 2024-01-01.
    void addEvaluee(qint64 scheme, const QString &code, const QVariant &name)
    {
        d.exec(QStringLiteral("INSERT INTO 考评对象设置 (体系ID, 对象编号, 对象名称, 开始日期) VALUES (?, ?, ?, ?)"),
               {scheme, code, name, QDate(2024, 1, 1).startOfDay()});
    }
};

} // namespace

TEST_F(HeaderEditorTest, ANewSchemeIsSavedOnceAddedToTheHubAndThenUpdatedInPlace)
{
    addScheme(QStringLiteral("TX-01"), QStringLiteral("甲"), DeptSchemeType);
    Frm考评体系设置 *hub = openHub();
    ASSERT_TRUE(hub);
    Frm考评体系名称设置 *w = openNew(hub);
    ASSERT_TRUE(w);
    // Before the first save the type can still be changed, while the frame in view is disabled:
    // evaluees are stored under the scheme's ID, which does not exist yet.
    EXPECT_TRUE(w->Option1[0]->isEnabled());
    EXPECT_FALSE(w->Frame1[0]->isEnabled());
    EXPECT_TRUE(w->Frame1[0]->isVisible());
    w->Option1[1]->click();
    EXPECT_TRUE(w->Frame1[1]->isVisible());
    EXPECT_FALSE(w->Frame1[0]->isVisible());

    struct Case {
        QString number, name, message;
    };
    // Each case must be refused with its own message and store nothing, so the count stays at the
    // one scheme added above. Two blanks count as an empty number, a blank inside a number is an
    // error of its own, and TX-01 collides with the scheme already there.
    for (const Case &c : QList<Case>{{QStringLiteral("  "), QStringLiteral("乙"), QStringLiteral("请输入体系编号！")},
                                     {QStringLiteral("TX-02"), QStringLiteral(" "), QStringLiteral("请输入体系名称！")},
                                     {QStringLiteral("TX 02"), QStringLiteral("乙"), QStringLiteral("体系编号不能含有空格！")},
                                     {QStringLiteral("TX-01"), QStringLiteral("乙"), QStringLiteral("体系编号已经存在！")}}) {
        w->Text1[0]->setText(c.number);
        w->Text1[1]->setText(c.name);
        w->Command1->click();
        EXPECT_EQ(dialogs.lastText(), c.message);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评体系标识")), 1);
        EXPECT_FALSE(w->Frame1[1]->isEnabled());
    }
    // Blanks at the ends are trimmed, unlike the one inside "TX 02": " TX-02 " is stored as TX-02,
    // which the query below looks up exactly.
    w->Text1[0]->setText(QStringLiteral(" TX-02 "));
    w->Text1[1]->setText(QStringLiteral(" 管理岗位考核 "));
    w->DTP1->setDate(QDate(2024, 7, 1));
    w->Command1->click();
    const qint64 id = d.scalar(QStringLiteral("SELECT 标识ID FROM 考评体系标识 WHERE 体系编号 = 'TX-02'")).toLongLong();
    ASSERT_GT(id, 0);
    // The Tag property carries the scheme's ID once it is saved. With it set, the second save
    // further down updates this row and does not insert another.
    EXPECT_EQ(w->property("Tag").toString(), QString::number(id));
    auto row = d.queryOne(QStringLiteral("SELECT * FROM 考评体系标识 WHERE 标识ID = ?"), {id});
    EXPECT_EQ(row->str(QStringLiteral("类型")), PostSchemeType);
    // The test types neither P003 nor 1001; the editor fills in the responsible post and
    // department by itself.
    EXPECT_EQ(row->str(QStringLiteral("考评岗位代号")), QStringLiteral("P003"));
    EXPECT_EQ(row->str(QStringLiteral("考评负责部门代号")), QStringLiteral("1001"));
    EXPECT_EQ(row->dateTime(QStringLiteral("启用日期")), QDate(2024, 7, 1).startOfDay());
    // The open hub gains the line without being reloaded, after TX-01. The ID in the item's user
    // role ties the line to the stored row.
    ASSERT_EQ(hub->List1->count(), 2);
    EXPECT_EQ(hub->List1->item(1)->text(), QStringLiteral("TX-02 管理岗位考核"));
    EXPECT_EQ(hub->List1->item(1)->data(Qt::UserRole).toLongLong(), id);
    // Saved: the type is fixed, the frames open, the post frame's lists loaded
    // and, with no evaluee, the frame waits for one.
    EXPECT_FALSE(w->Option1[1]->isEnabled());
    EXPECT_TRUE(w->Frame1[1]->isEnabled());
    EXPECT_EQ(w->List2->count(), 2);
    EXPECT_EQ(w->Combo1->itemText(0), QStringLiteral("无"));
    EXPECT_EQ(w->Command8->text(), QStringLiteral("取消添加"));
    EXPECT_TRUE(w->Command9->isEnabled());

    // The number is left at TX-02, so this also shows that the duplicate check does not stop a
    // scheme from keeping its own number. The table stays at two rows and the hub's line is
    // rewritten in place.
    w->Text1[1]->setText(QStringLiteral("管理岗位季度考核"));
    w->Command1->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评体系标识")), 2);
    EXPECT_EQ(hub->List1->item(1)->text(), QStringLiteral("TX-02 管理岗位季度考核"));
    EXPECT_EQ(text(QStringLiteral("SELECT 体系名称 FROM 考评体系标识 WHERE 标识ID = ?"), {id}), QStringLiteral("管理岗位季度考核"));
}

TEST_F(HeaderEditorTest, ClosingTheHubBeforeTheNewSchemeIsSavedLosesNothing)
{
    Frm考评体系设置 *hub = openHub();
    ASSERT_TRUE(hub);
    Frm考评体系名称设置 *w = openNew(hub);
    ASSERT_TRUE(w);
    // The editor has to outlive the hub it was opened from. The old `hub` pointer is not used
    // after this click; openHub() gives a new one below.
    hub->Command6->click(); // 退出
    QApplication::processEvents();
    EXPECT_FALSE(platform::ScreenRegistry::instance().instanceOf(HubScreen));
    w->Text1[0]->setText(QStringLiteral("TX-09"));
    w->Text1[1]->setText(QStringLiteral("孤立保存"));
    w->Command1->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评体系标识 WHERE 体系编号 = 'TX-09'")), 1);
    // The save goes through and opens the frame as usual, though there is no hub list left to add
    // a line to.
    EXPECT_TRUE(w->Frame1[0]->isEnabled());
    // Opened again, the hub lists it.
    hub = openHub();
    ASSERT_TRUE(hub);
    EXPECT_EQ(hub->List1->count(), 1);
}

TEST_F(HeaderEditorTest, ViewingASchemeShowsItsHeaderCategoriesAndEvaluees)
{
    addScheme(QStringLiteral("BM-01"), QStringLiteral("部门"), DeptSchemeType);
    const qint64 post = addScheme(QStringLiteral("GW-01"), QStringLiteral("岗位"), PostSchemeType);
    const qint64 sup = addScheme(QStringLiteral("GF-01"), QStringLiteral("供方"), SupplierSchemeType);
    const qint64 con = addScheme(QStringLiteral("HT-01"), QStringLiteral("合同"), ContractSchemeType);
    d.exec(QStringLiteral("UPDATE 考评体系标识 SET 被考核岗位类别代号 = '02', 考评周期要求 = '每季' WHERE 标识ID = ?"), {post});
    addEvaluee(post, QStringLiteral("P006"), QStringLiteral("行政专员"));
    addEvaluee(sup, QStringLiteral("GF001"), QStringLiteral("迅达电梯服务有限公司"));
    // A QVariant built from the QString metatype alone is a null string, so the name is stored as
    // NULL. The grid must show it as an empty cell.
    addEvaluee(con, QStringLiteral("02 工程维修合同"), QVariant(QMetaType(QMetaType::QString)));
    Frm考评体系设置 *hub = openHub();
    ASSERT_TRUE(hub);

    view(hub, 0, [&](Frm考评体系名称设置 *w) {
        EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("BM-01"));
        EXPECT_TRUE(w->Option1[0]->isChecked());
        EXPECT_FALSE(w->Option1[0]->isEnabled());
        EXPECT_EQ(w->DTP1->date(), QDate(2024, 1, 1));
        // No evaluee: one waiting row with the picker on its name cell.
        EXPECT_EQ(w->MSFlexGrid1->Rows(), 2);
        // The button's text tells the state of the frame: 取消添加 while a row waits to be filled, 添加
        // otherwise. Other tests read it the same way.
        EXPECT_EQ(w->Command3->text(), QStringLiteral("取消添加"));
        EXPECT_FALSE(w->Command5->isEnabled());
        EXPECT_TRUE(w->Command6->isVisible());
    });
    view(hub, 1, [&](Frm考评体系名称设置 *w) {
        EXPECT_TRUE(w->Frame1[1]->isVisible());
        // The fixed window holds its widest frame.
        EXPECT_LE(w->layout()->minimumSize().width(), w->width());
        EXPECT_LE(w->layout()->minimumSize().height(), w->height()) << w->layout()->minimumSize().height();
        EXPECT_EQ(w->Text4->toPlainText(), QStringLiteral("每季"));
        ASSERT_EQ(w->List2->count(), 2);
        // The stored '02' ticks the second category and leaves the first alone.
        EXPECT_EQ(w->List2->item(0)->checkState(), Qt::Unchecked);
        EXPECT_EQ(w->List2->item(1)->checkState(), Qt::Checked);
        ASSERT_EQ(w->MSFlexGrid2->Rows(), 2);
        EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 1), QStringLiteral("行政人事部"));
        // The evaluee was stored as 行政专员 alone. The department and the holder's name in brackets
        // are looked up from post P006 when the grid is loaded.
        EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 3), QStringLiteral("行政专员[李晓梅]"));
        EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 4), QStringLiteral("1002 行政人事部"));
        EXPECT_FALSE(w->Command9->isEnabled());
        // Column 4 holds the department as code and name for the code to read, and has width 0 so
        // that the user does not see it.
        EXPECT_EQ(w->MSFlexGrid2->ColWidth(4), 0);
    });
    view(hub, 2, [&](Frm考评体系名称设置 *w) {
        ASSERT_EQ(w->MSFlexGrid3->Rows(), 2);
        // The evaluee row stores no category. It is found through the supplier's code, GF001, and
        // shown as code and name.
        EXPECT_EQ(w->MSFlexGrid3->TextMatrix(1, 1), QStringLiteral("01 设备维保类"));
        EXPECT_EQ(w->MSFlexGrid3->TextMatrix(1, 2), QStringLiteral("GF001 迅达电梯服务有限公司"));
        EXPECT_FALSE(w->Command13->isEnabled());
        EXPECT_EQ(w->Combo6->count(), 2);
        EXPECT_EQ(w->Combo8->itemText(0), QStringLiteral("01 保洁服务合同"));
    });
    view(hub, 3, [&](Frm考评体系名称设置 *w) {
        ASSERT_EQ(w->MSFlexGrid4->Rows(), 2);
        // For a contract the evaluee's code field holds the whole text, code and name together, so
        // it is shown as stored.
        EXPECT_EQ(w->MSFlexGrid4->TextMatrix(1, 1), QStringLiteral("02 工程维修合同"));
        EXPECT_EQ(w->MSFlexGrid4->TextMatrix(1, 2), QString());
        // Editing the header rewrites the hub's line.
        w->Text1[1]->setText(QStringLiteral("合同考评"));
        w->Command1->click();
    });
    // The line is read after the modal editor has closed. It was replaced and not added again, so
    // the count stays at four.
    EXPECT_EQ(hub->List1->item(3)->text(), QStringLiteral("HT-01 合同考评"));
    EXPECT_EQ(hub->List1->count(), 4);
}

TEST_F(HeaderEditorTest, AStaffCategoryTheListNoLongerHoldsStaysTickedAndStoredUntilUnticked)
{
    const qint64 s = addScheme(QStringLiteral("GW-01"), QStringLiteral("岗位"), PostSchemeType);
    // 09 was a staff category once.
    d.exec(QStringLiteral("UPDATE 考评体系标识 SET 被考核岗位类别代号 = '02,09' WHERE 标识ID = ?"), {s});
    // Reads the column afresh at each call. No save button is clicked in this test, so what it
    // returns was written by the tick itself.
    auto stored = [&] { return text(QStringLiteral("SELECT 被考核岗位类别代号 FROM 考评体系标识 WHERE 标识ID = ?"), {s}); };
    Frm考评体系设置 *hub = openHub();
    ASSERT_TRUE(hub);
    view(hub, 0, [&](Frm考评体系名称设置 *w) {
        // Two categories come from the list and the third item is made for the stored code 09,
        // which the list lacks. Dropping it would lose 09 at the next tick, since the whole choice
        // is written anew.
        ASSERT_EQ(w->List2->count(), 3);
        EXPECT_EQ(w->List2->item(0)->checkState(), Qt::Unchecked);
        EXPECT_EQ(w->List2->item(1)->checkState(), Qt::Checked);
        EXPECT_TRUE(w->List2->item(2)->text().startsWith(QStringLiteral("09")));
        EXPECT_EQ(w->List2->item(2)->checkState(), Qt::Checked);
        // Another tick stores the choice with 09 kept.
        w->List2->item(0)->setCheckState(Qt::Checked);
        EXPECT_EQ(stored(), QStringLiteral("01,02,09"));
        // Unticked by the user, it goes.
        w->List2->item(2)->setCheckState(Qt::Unchecked);
        EXPECT_EQ(stored(), QStringLiteral("01,02"));
    });
}

TEST_F(HeaderEditorTest, LoadingASchemeAgainShowsTheSameEvalueesAndButtonStates)
{
    const qint64 post = addScheme(QStringLiteral("GW-01"), QStringLiteral("岗位"), PostSchemeType);
    const qint64 sup = addScheme(QStringLiteral("GF-01"), QStringLiteral("供方"), SupplierSchemeType);
    const QVariant null{QMetaType(QMetaType::QString)};
    // The evaluees' department and category lose their names here, and P006 and GF001 have no name
    // of their own either. The rows must still load, with the missing parts left empty.
    d.exec(QStringLiteral("UPDATE 职能部门new SET 职能部门名称 = NULL WHERE 职能部门编号 = '1002'"));
    d.exec(QStringLiteral("UPDATE 供方类别 SET 类别名称 = NULL WHERE 供方类别编号 = '01'"));
    addEvaluee(post, QStringLiteral("P006"), null);
    addEvaluee(post, QStringLiteral("P012"), QStringLiteral("工程主管"));
    addEvaluee(sup, QStringLiteral("GF001"), null);
    addEvaluee(sup, QStringLiteral("GF002"), QStringLiteral("绿源园林工程公司"));
    Frm考评体系设置 *hub = openHub();
    ASSERT_TRUE(hub);

    // Every text of a grid's rows, row by row.
    const auto texts = [](const platform::FlexGrid *g) {
        // Cells are joined with '|', so a text can be split into its cells again as long as none
        // of them contains that sign.
        QStringList out;
        for (int r = 0; r < g->Rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->Cols(); ++c)
                cells << g->TextMatrix(r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    const auto widths = [](const platform::FlexGrid *g) {
        QList<int> out;
        for (int c = 0; c < g->Cols(); ++c)
            out << g->ColWidth(c);
        return out;
    };
    struct Case {
        int line;
        // The grid and the buttons are named by pointers to members because each view() opens a
        // new editor; the pointers themselves are read from that window inside the body.
        platform::FlexGrid *Frm考评体系名称设置::*grid;
        QStringList body; // the rows below the header, without the ID column
        QList<QPushButton *Frm考评体系名称设置::*> off;
    };
    // A NULL name leaves its separator behind. P006 in department 1002 gives an empty department
    // cell, "[李晓梅]" with no post name before the bracket, and "1002 " with the blank that would
    // come before the name. P012 has all its names and shows the full forms.
    const Case cases[] = {
        {0, &Frm考评体系名称设置::MSFlexGrid2,
         {QStringLiteral("1||P006|[李晓梅]|1002 "), QStringLiteral("2|工程技术部|P012|工程主管[黄晓东]|1004 工程技术部")},
         {&Frm考评体系名称设置::Command9, &Frm考评体系名称设置::Command10}},
        {1, &Frm考评体系名称设置::MSFlexGrid3,
         {QStringLiteral("1|01 |GF001 "), QStringLiteral("2|01 |GF002 绿源园林工程公司")},
         {&Frm考评体系名称设置::Command12, &Frm考评体系名称设置::Command13}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        view(hub, c.line, [&](Frm考评体系名称设置 *w) {
            platform::FlexGrid *g = w->*c.grid;
            // One row for the header plus the expected evaluees: no waiting row is added when a
            // scheme already has some.
            ASSERT_EQ(g->Rows(), 1 + int(c.body.size()));
            for (int r = 1; r < g->Rows(); ++r) {
                // Row 0 is the header, so grid row r is matched with body[r - 1]. The last column
                // is the ID, which is not known beforehand: it is taken off and need only be
                // filled.
                QStringList cells = texts(g)[r].split(QLatin1Char('|'));
                EXPECT_FALSE(cells.takeLast().isEmpty());
                EXPECT_EQ(cells.join(QLatin1Char('|')), c.body[r - 1]);
            }
            const QStringList shown = texts(g);
            const QList<int> shownWidths = widths(g);
            // Loaded again: the same rows, widths and buttons.
            w->加载体系();
            EXPECT_EQ(texts(g), shown);
            EXPECT_EQ(widths(g), shownWidths);
            for (QPushButton *Frm考评体系名称设置::*b : c.off)
                EXPECT_FALSE((w->*b)->isEnabled());
        });
    }
}

TEST_F(HeaderEditorTest, TheDepartmentTreeHoldsDepartmentsOnlyAndHandsAPickToThePostFrame)
{
    addScheme(QStringLiteral("GW-01"), QStringLiteral("岗位"), PostSchemeType);
    Frm考评体系设置 *hub = openHub();
    ASSERT_TRUE(hub);
    view(hub, 0, [&](Frm考评体系名称设置 *w) {
        // No tree is in view until the picker shows it, whole.
        EXPECT_FALSE(w->TreeView1 && w->TreeView1->isVisible());
        // Command7 opens the tree and closes it again when it is already open. The check above
        // allows for TreeView1 being null before the first click.
        w->Command7->click();
        EXPECT_TRUE(w->TreeView1->isVisible());
        ASSERT_GT(w->TreeView1->topLevelItemCount(), 0);
        // It drops over the window, last in the tab order.
        EXPECT_EQ(w->TreeView1->parentWidget(), w);
        EXPECT_LT(tabPlace(w, w->Command2), tabPlace(w, w->TreeView1));
        QTreeWidgetItem *top = w->TreeView1->topLevelItem(0);
        EXPECT_EQ(top->text(0), QStringLiteral("10 华庭物业管理有限公司"));
        // A node's key is '$' followed by the department's code, so 10 becomes "$10".
        // FindNodeByKey is given this form.
        EXPECT_EQ(top->data(0, common::NodeKeyRole).toString(), QStringLiteral("$10"));
        // A deep department is made when looked up (or its parent opened).
        QTreeWidgetItem *deep = common::FindNodeByKey(w->TreeView1, QStringLiteral("$100803"));
        ASSERT_TRUE(deep);
        EXPECT_EQ(deep->text(0), QStringLiteral("100803 丽景湾服务中心"));
        // The ended 市场拓展部 is not offered, even with every node made.
        EXPECT_EQ(common::FindNodeByKey(w->TreeView1, QStringLiteral("$1006")), nullptr);
        // findItems sees just the nodes that exist. The pending ones are made first, or the
        // missing 1006 could simply be a node not made yet.
        common::BuildPendingNodes(w->TreeView1);
        EXPECT_TRUE(w->TreeView1->findItems(QStringLiteral("1006"), Qt::MatchStartsWith | Qt::MatchRecursive).isEmpty());
        const auto office = w->TreeView1->findItems(QStringLiteral("1002 行政人事部"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(office.size(), 1);
        // A pick writes the node's text into Text2 and hides the tree.
        w->TreeView1_NodeClick(office[0]);
        EXPECT_EQ(w->Text2->text(), QStringLiteral("1002 行政人事部"));
        EXPECT_FALSE(w->TreeView1->isVisible());
        // Opened and closed again without a pick, the tree must leave the chosen department as it
        // was.
        w->Command7->click();
        w->Command7->click();
        EXPECT_FALSE(w->TreeView1->isVisible());
        EXPECT_EQ(w->Text2->text(), QStringLiteral("1002 行政人事部"));
    });
}

TEST_F(HeaderEditorTest, ThePickerOpensOnTheTopLevelAndMakesDeeperDepartmentsAsTheyAreOpened)
{
    addScheme(QStringLiteral("GW-01"), QStringLiteral("岗位"), PostSchemeType);
    Frm考评体系设置 *hub = openHub();
    ASSERT_TRUE(hub);
    // Each node as one line, depth first: depth, text, key, picture, arrow.
    const auto lines = [](QTreeWidget *tree) {
        QStringList out;
        // A std::function, as the lambda has to call itself by name.
        const std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *n, int depth) {
            // A node whose children are still to be made has a child count of 0 but asks for the
            // arrow through its indicator policy. Taking either as an arrow gives the same line
            // for a pending node and for one with its children made, so the two trees can be
            // compared.
            const bool arrow = n->childCount() > 0 || n->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(depth)
                       .arg(n->text(0), common::NodeKey(n))
                       .arg(common::NodePicture(n))
                       .arg(arrow);
            for (int i = 0; i < n->childCount(); ++i)
                walk(n->child(i), depth + 1);
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i), 0);
        return out;
    };
    view(hub, 0, [&](Frm考评体系名称设置 *w) {
        w->Command7->click();
        ASSERT_TRUE(w->TreeView1->isVisible());
        // The same departments as the tree read whole, the top level first.
        QTreeWidget whole;
        // This tree is loaded in one go, without the picker, and serves as the reference for the
        // lines expected below.
        common::DepartmentTree(&whole).LoadDepartmentTree();
        const QStringList all = lines(&whole);
        // Without any deeper department the comparisons below would hold for a tree that is not
        // built step by step, so the data is checked first.
        ASSERT_GT(all.size(), w->TreeView1->topLevelItemCount());
        QStringList top;
        for (const QString &l : all)
            if (l.startsWith(QStringLiteral("0|")))
                top << l;
        EXPECT_EQ(lines(w->TreeView1), top) << "only the top level, each with its arrow";
        EXPECT_TRUE(w->TreeView1->findItems(QStringLiteral("100803 丽景湾服务中心"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());

        // Opening the way down as the user does, then a click hands the pick over.
        QTreeWidgetItem *company = w->TreeView1->topLevelItem(0);
        // The children are made within this call: no events are processed before the count is
        // read.
        company->setExpanded(true);
        ASSERT_GT(company->childCount(), 0);
        // A single match is expected because just the company has been opened. The children of
        // 1008, such as 100803, also begin with 1008 and would match too if they had been made
        // already.
        const auto services = w->TreeView1->findItems(QStringLiteral("1008"), Qt::MatchStartsWith | Qt::MatchRecursive);
        ASSERT_EQ(services.size(), 1);
        services[0]->setExpanded(true);
        const auto deep = w->TreeView1->findItems(QStringLiteral("100803 丽景湾服务中心"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(deep.size(), 1);
        EXPECT_EQ(deep[0]->parent(), services[0]);
        w->TreeView1_NodeClick(deep[0]);
        EXPECT_EQ(w->Text2->text(), QStringLiteral("100803 丽景湾服务中心"));
        EXPECT_FALSE(w->TreeView1->isVisible());

        // Shown again, the tree keeps what was opened and owes the rest; made
        // whole, it is the tree read whole, node for node.
        w->Command7->click();
        // `company` is still the same item, so showing the tree again must not rebuild it. A
        // rebuild would also lose what the user had opened.
        EXPECT_TRUE(company->isExpanded());
        common::BuildPendingNodes(w->TreeView1);
        EXPECT_EQ(lines(w->TreeView1), all);
    });
}

TEST_F(HeaderEditorTest, PostsArePickedByDepartmentAndCategoryThenSavedAndResynchronised)
{
    const qint64 s = addScheme(QStringLiteral("GW-01"), QStringLiteral("岗位"), PostSchemeType);
    Frm考评体系设置 *hub = openHub();
    ASSERT_TRUE(hub);
    view(hub, 0, [&](Frm考评体系名称设置 *w) {
        ASSERT_EQ(w->Command8->text(), QStringLiteral("取消添加"));
        // With no staff category ticked there is nothing to select posts by, so the update asks
        // for one and adds nothing.
        w->Command18->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择员工类别"));
        // A tick stores the choice at once.
        w->List2->item(0)->setCheckState(Qt::Checked);
        EXPECT_EQ(text(QStringLiteral("SELECT 被考核岗位类别代号 FROM 考评体系标识 WHERE 标识ID = ?"), {s}), QStringLiteral("01"));
        // Setting the text is enough to refill List1, with no click needed. The code is the part
        // before the blank: "1002 行政人事部" gives the posts of 1002, while a bare "1002" empties the
        // list.
        w->Text2->setText(QStringLiteral("1002 行政人事部"));
        ASSERT_EQ(w->List1->count(), 3);
        // The posts pop up inside the frame, after its buttons in the tab order.
        EXPECT_TRUE(w->Frame1[1]->isAncestorOf(w->List1));
        EXPECT_FALSE(w->List1->isVisible());
        EXPECT_LT(tabPlace(w, w->Command18), tabPlace(w, w->List1));
        EXPECT_LT(tabPlace(w, w->List1), tabPlace(w, w->Text4));
        w->Text2->setText(QStringLiteral("1002"));
        EXPECT_EQ(w->List1->count(), 0); // no code part
        w->Text2->setText(QStringLiteral("1002 行政人事部"));
        w->Command11->click();
        EXPECT_TRUE(w->List1->isVisible());
        // A pick fills the waiting row and adds the next one, so two picks give the header, two
        // posts and a waiting row. The handler is called directly after the row is set.
        for (int i : {1, 2}) {
            w->List1->setCurrentRow(i);
            w->List1_Click();
        }
        ASSERT_EQ(w->MSFlexGrid2->Rows(), 4); // two picked and the next waiting row
        EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 2), QStringLiteral("P006"));
        EXPECT_EQ(w->MSFlexGrid2->TextMatrix(2, 3), QStringLiteral("人事专员[赵鹏]"));
        // The same post a second time is refused with a message that names it. The two rows stored
        // below show that it was not added.
        w->List1->setCurrentRow(1);
        w->List1_Click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("P006 行政专员[李晓梅]已经存在"));
        // Saving writes the two filled rows and drops the empty waiting one: the grid goes from 4
        // rows to 3 and the button leaves the adding state.
        w->Command9->click();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评对象设置 WHERE 体系ID = ?"), {s}), 2);
        ASSERT_EQ(w->MSFlexGrid2->Rows(), 3);
        EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 4), QStringLiteral("1002 行政人事部"));
        EXPECT_EQ(w->Command8->text(), QStringLiteral("添加"));
        // 更新全部对象 adds the department's third post.
        w->Command18->click();
        EXPECT_EQ(w->MSFlexGrid2->Rows(), 4);
        // The third post is stored at once, without a click on the save button Command9.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评对象设置 WHERE 体系ID = ? AND 终止日期 IS NULL"), {s}), 3);
        // Delete the first: it goes at once and the rest is renumbered.
        w->MSFlexGrid2->setRow(1);
        w->MSFlexGrid2_Click();
        EXPECT_TRUE(w->Command10->isEnabled());
        // The answer has to be queued before the click, as the deletion asks for confirmation
        // while the click is being handled.
        dialogs.answers = {ui::vbYes};
        w->Command10->click();
        EXPECT_EQ(w->MSFlexGrid2->Rows(), 3);
        // The post that was number 3 now stands in row 2 and must carry the number 2.
        EXPECT_EQ(w->MSFlexGrid2->TextMatrix(2, 0), QStringLiteral("2"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评对象设置 WHERE 体系ID = ?"), {s}), 2);
    });
}

TEST_F(HeaderEditorTest, DepartmentsArePickedFromTheTreeIntoTheWaitingRowsAndSavedTogether)
{
    const qint64 s = addScheme(QStringLiteral("BM-01"), QStringLiteral("部门"), DeptSchemeType);
    Frm考评体系设置 *hub = openHub();
    ASSERT_TRUE(hub);
    view(hub, 0, [&](Frm考评体系名称设置 *w) {
        ASSERT_EQ(w->Command3->text(), QStringLiteral("取消添加"));
        w->Command3->click(); // only the waiting row: stays adding
        EXPECT_EQ(w->Command3->text(), QStringLiteral("取消添加"));
        w->Command6->click();
        EXPECT_TRUE(w->TreeView1->isVisible());
        // The departments are picked by their code: the tree makes the node
        // (and those on its way) when it is looked up.
        const auto pick = [&](const QString &text) {
            // The code is cut off at the first blank, so "100801 翠湖苑服务中心" is looked up as
            // "$100801". An ASSERT that fails here leaves just `pick`, not the test body.
            QTreeWidgetItem *node = common::FindNodeByKey(w->TreeView1, QLatin1Char('$') + text.section(QLatin1Char(' '), 0, 0));
            ASSERT_TRUE(node) << text.toStdString();
            EXPECT_EQ(node->text(0), text);
            w->TreeView1_NodeClick(node);
        };
        pick(QStringLiteral("100801 翠湖苑服务中心"));
        // A pick closes the tree, so it is opened again before the next one.
        w->Command6->click();
        pick(QStringLiteral("100802 金桂园服务中心"));
        ASSERT_EQ(w->MSFlexGrid1->Rows(), 4);
        EXPECT_TRUE(w->Command6->isVisible());
        w->Command6->click();
        pick(QStringLiteral("100801 翠湖苑服务中心"));
        // A department already in a row that is not saved yet counts as a duplicate too.
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("100801 翠湖苑服务中心已经在列表中"));
        EXPECT_TRUE(w->TreeView1->isVisible());
        // The refused pick left the tree open for another choice, so the test hides it before
        // saving.
        w->TreeView1->hide();
        w->Command4->click();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评对象设置 WHERE 体系ID = ?"), {s}), 2);
        ASSERT_EQ(w->MSFlexGrid1->Rows(), 3);
        EXPECT_EQ(w->Command3->text(), QStringLiteral("添加"));
        EXPECT_FALSE(w->Command4->isEnabled());
        // Delete the first at once; the rest is renumbered.
        w->MSFlexGrid1->setRow(1);
        w->MSFlexGrid1_Click();
        EXPECT_TRUE(w->Command5->isEnabled());
        dialogs.answers = {ui::vbYes};
        w->Command5->click();
        // The question names the department without its code, although it was picked as code and
        // name.
        EXPECT_EQ(dialogs.messages.last().text, QStringLiteral("确认要删除考评对象翠湖苑服务中心部门?"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评对象设置 WHERE 体系ID = ?"), {s}), 1);
        // 100802 moves up into row 1 and is renumbered from 2 to 1.
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 0), QStringLiteral("1"));
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 1), QStringLiteral("100802"));
    });
}

TEST_F(HeaderEditorTest, SuppliersAndContractsAreChosenThroughTheFloatingCombos)
{
    const qint64 sup = addScheme(QStringLiteral("GF-01"), QStringLiteral("供方"), SupplierSchemeType);
    const qint64 con = addScheme(QStringLiteral("HT-01"), QStringLiteral("合同"), ContractSchemeType);
    Frm考评体系设置 *hub = openHub();
    ASSERT_TRUE(hub);
    view(hub, 0, [&](Frm考评体系名称设置 *w) {
        ASSERT_EQ(w->Command14->text(), QStringLiteral("取消添加"));
        EXPECT_TRUE(w->Combo6->isVisible());
        EXPECT_TRUE(w->Command13->isEnabled());
        // The item column before a category is chosen.
        w->MSFlexGrid3->setCol(2);
        w->partyGridClick(true);
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("请先选择供应商类别"));
        EXPECT_EQ(w->MSFlexGrid3->Col(), 1);
        // Presetting the category in code fills the items but writes nothing.
        w->Combo6->setCurrentIndex(0);
        EXPECT_GT(w->Combo4->count(), 1);
        EXPECT_EQ(w->MSFlexGrid3->TextMatrix(1, 1), QString());
        EXPECT_EQ(w->MSFlexGrid3->Rows(), 2);
        // QComboBox emits activated for a user's choice but not for setCurrentIndex. The test
        // emits it by hand wherever it stands in for the user, and this is what writes the cell.
        Q_EMIT w->Combo6->activated(0);
        EXPECT_EQ(w->MSFlexGrid3->TextMatrix(1, 1), QStringLiteral("01 设备维保类"));
        // Each choice fills the waiting row and adds another that takes over the category. After
        // two there are the header, two suppliers and a waiting row, 4 in all, and row 3 already
        // shows 01.
        for (int i : {0, 1}) {
            w->Combo4->setCurrentIndex(i);
            Q_EMIT w->Combo4->activated(i);
        }
        ASSERT_EQ(w->MSFlexGrid3->Rows(), 4);
        EXPECT_EQ(w->MSFlexGrid3->TextMatrix(3, 1), QStringLiteral("01 设备维保类"));
        EXPECT_EQ(w->MSFlexGrid3->TextMatrix(2, 2), QStringLiteral("GF002 绿源园林工程公司"));
        w->Command13->click();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评对象设置 WHERE 体系ID = ?"), {sup}), 2);
        EXPECT_EQ(w->MSFlexGrid3->Rows(), 3);
        EXPECT_EQ(w->Command14->text(), QStringLiteral("添加"));
        // A category typed into the floating combo goes into the cell.
        w->MSFlexGrid3->setRow(1);
        w->MSFlexGrid3->setCol(1);
        w->partyGridClick(true);
        ASSERT_TRUE(w->Combo6->isVisible());
        ASSERT_TRUE(w->Combo6->isEditable());
        // Selecting the old text first makes the typed text replace it and not join it.
        w->Combo6->lineEdit()->selectAll();
        QTest::keyClicks(w->Combo6->lineEdit(), QStringLiteral("09 Other"));
        // The text is taken as typed, though no such category is in the list, and reaches the cell
        // without Enter or a choice from the combo.
        EXPECT_EQ(w->MSFlexGrid3->TextMatrix(1, 1), QStringLiteral("09 Other"));
    });
    view(hub, 1, [&](Frm考评体系名称设置 *w) {
        ASSERT_EQ(w->Command15->text(), QStringLiteral("取消添加"));
        const int type = w->Combo8->findText(QStringLiteral("02 工程维修合同"));
        w->Combo8->setCurrentIndex(type);
        Q_EMIT w->Combo8->activated(type);
        EXPECT_EQ(w->Combo10->itemText(0), QStringLiteral("无"));
        // The position of a party in the list is not fixed here, so it is looked up by its text.
        // 无, "none", is expected first.
        const int party = w->Combo10->findText(QStringLiteral("迅达电梯服务有限公司"));
        w->Combo10->setCurrentIndex(party);
        Q_EMIT w->Combo10->activated(party);
        w->Combo10->setCurrentIndex(0);
        Q_EMIT w->Combo10->activated(0);
        ASSERT_EQ(w->MSFlexGrid4->Rows(), 4);
        // As with the suppliers, the new waiting row keeps the contract type just used.
        EXPECT_EQ(w->MSFlexGrid4->TextMatrix(3, 1), QStringLiteral("02 工程维修合同"));
        w->Command16->click();
    });
    QStringList stored;
    // Ordered by ID, the rows come back as they were saved. NULL is spelled out so that it can be
    // told from the choice 无, which is stored as that very text.
    for (const db::Row &r : d.query(QStringLiteral("SELECT 对象编号, 对象名称 FROM 考评对象设置 WHERE 体系ID = ? ORDER BY ID"), {con}))
        stored << r.str(QStringLiteral("对象编号")) + QLatin1Char('|') + (r.isNull(QStringLiteral("对象名称")) ? QStringLiteral("NULL") : r.str(QStringLiteral("对象名称")));
    EXPECT_EQ(stored, (QStringList{QStringLiteral("02 工程维修合同|迅达电梯服务有限公司"), QStringLiteral("02 工程维修合同|无")}));
}

namespace {

// The frame in view is complete: its grid and buttons shown, the grid's hidden
// columns hidden, and in the tab order between the type buttons and the
// footer, as the window's layout has them.
void expectFrameInView(Frm考评体系名称设置 *w, int frame)
{
    // The table copies the window's pointers as they are at the call, so the frame under test has
    // to be in view before this function is called.
    const struct {
        platform::FlexGrid *grid;
        QPushButton *add;
        int hiddenCols;
    } frames[] = {{w->MSFlexGrid1, w->Command3, 1}, {w->MSFlexGrid2, w->Command8, 2},
                  {w->MSFlexGrid3, w->Command14, 1}, {w->MSFlexGrid4, w->Command15, 1}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w->Frame1[i]->isVisible(), i == frame) << i;
    const auto &f = frames[frame];
    ASSERT_TRUE(f.grid && f.add);
    EXPECT_TRUE(f.grid->isVisible());
    EXPECT_TRUE(f.add->isVisible());
    EXPECT_TRUE(w->Frame1[frame]->isAncestorOf(f.grid));
    // Hidden columns are counted from the right. The post grid has two: the ID in the last column
    // and the department, as code and name, before it.
    for (int c = 1; c <= f.hiddenCols; ++c)
        EXPECT_EQ(f.grid->ColWidth(f.grid->Cols() - c), 0) << frame;
    EXPECT_GT(f.grid->ColWidth(1), 0);
    const int grid = tabPlace(w, f.grid);
    EXPECT_LT(tabPlace(w, w->Option1[3]), grid) << frame;
    EXPECT_LT(grid, tabPlace(w, f.add)) << frame;
    EXPECT_LT(tabPlace(w, f.add), tabPlace(w, w->Text4)) << frame;
    EXPECT_LT(tabPlace(w, w->Text4), tabPlace(w, w->Text1Remark));
    EXPECT_LT(tabPlace(w, w->DTP1), tabPlace(w, w->Command1));
    EXPECT_LT(tabPlace(w, w->Command1), tabPlace(w, w->Command2));
}

} // namespace

TEST_F(HeaderEditorTest, TheFrameOfEachTypeIsCompleteAndInTabOrderWhereverItIsFirstShown)
{
    // Viewed: the scheme's own frame; one of no known type shows the first.
    struct Case {
        QString type;
        int frame;
    };
    const Case cases[] = {{DeptSchemeType, 0}, {PostSchemeType, 1}, {SupplierSchemeType, 2}, {ContractSchemeType, 3},
                          {QStringLiteral("其他"), 0}};
    // The address of `c` less the start of the array is its index. It numbers the schemes TX-0 to
    // TX-4 and, as the hub keeps the order they are added in, also gives the line to view. The
    // loop variable has to stay a reference for this to work.
    for (const Case &c : cases)
        addScheme(QStringLiteral("TX-") + QString::number(&c - cases), c.type, c.type);
    Frm考评体系设置 *hub = openHub();
    ASSERT_TRUE(hub);
    for (const Case &c : cases)
        view(hub, int(&c - cases), [&](Frm考评体系名称设置 *w) {
            SCOPED_TRACE(c.type.toStdString());
            expectFrameInView(w, c.frame);
            // Every frame's lookups are there, whichever frame is in view.
            EXPECT_EQ(w->Combo6->count(), SupplierCategoryEntries(d).size());
            EXPECT_EQ(w->Combo8->count(), ContractTypeEntries(d).size());
            EXPECT_GT(w->Combo8->count(), 0);
        });

    // A new scheme: the type buttons switch frames, each complete when it
    // first shows and again when shown a second time.
    Frm考评体系名称设置 *w = openNew(hub);
    ASSERT_TRUE(w);
    expectFrameInView(w, 0);
    // Frame 0 is in view at the start, so this order visits the other three for the first time and
    // then comes back to 0 and 2 for their second showing. The scheme is still unsaved, so the
    // frames stay disabled throughout.
    for (int frame : {2, 1, 3, 0, 2}) {
        w->Option1[frame]->click();
        SCOPED_TRACE(frame);
        expectFrameInView(w, frame);
        EXPECT_FALSE(w->Frame1[frame]->isEnabled());
    }
    EXPECT_EQ(w->Combo1->count(), 0); // the post lists come with a saved scheme
}

TEST_F(HeaderEditorTest, TheSchemesFrameIsLaidOutInThePlaceItKeepsAsTheWindowOpens)
{
    const QString types[] = {DeptSchemeType, PostSchemeType, SupplierSchemeType, ContractSchemeType};
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        const qint64 id = addScheme(QStringLiteral("TX-") + QString::number(frame), types[frame], types[frame]);
        // With an evaluee stored, the grid is laid out with a loaded row and not a waiting one.
        addEvaluee(id, QStringLiteral("E-") + QString::number(frame), QStringLiteral("对象"));
        Frm考评体系名称设置 w;
        // The editor is made here without a hub, so the test itself hands over the scheme's ID. It
        // is set before show(), as the window must open with that scheme's frame in view.
        w.setProperty("Tag", QString::number(id));
        w.show();
        const QWidget *grid[] = {w.MSFlexGrid1, w.MSFlexGrid2, w.MSFlexGrid3, w.MSFlexGrid4};
        const QWidget *add[] = {w.Command3, w.Command8, w.Command14, w.Command15};
        ASSERT_TRUE(w.Frame1[frame]->isVisible());
        // Shown with its contents sized in the place the window's layout
        // gives it: the layout still to come moves nothing.
        const QRect frameAt = w.Frame1[frame]->geometry(), gridAt = grid[frame]->geometry(), addAt = add[frame]->geometry();
        // Layout requests that are still pending run here. The geometries were taken before this
        // call, so a late move of the frame, grid or button shows as a difference below.
        QApplication::processEvents();
        EXPECT_EQ(w.Frame1[frame]->geometry(), frameAt);
        EXPECT_EQ(grid[frame]->geometry(), gridAt);
        EXPECT_EQ(add[frame]->geometry(), addAt);
        // The grid's and the button's geometries are relative to their parent, so they are held
        // against the frame's own rect(), which starts at 0,0, and not against its place in the
        // window.
        EXPECT_TRUE(w.Frame1[frame]->rect().contains(gridAt));
        EXPECT_TRUE(w.Frame1[frame]->rect().contains(addAt));
        // Whichever type is shown, its frame takes up the third item of the window's layout.
        EXPECT_EQ(w.layout()->itemAt(2)->geometry(), frameAt);
    }
}

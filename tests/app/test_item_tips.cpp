// The lists, trees and tables of the windows as a user reads them, opened
// from the main window's menu at their opening size, with the demo's names
// and with department and post names as long as offices give them: every
// item a view draws cut ends in an ellipsis and shows its whole text where
// the pointer rests; an item drawn whole shows no tip (or its own).
#include "shell_fixture.h"
#include "screen_opening.h"
#include "item_tips.h"

#include "app/areascreens.h"
#include "common/depttree.h"
#include "attendance/ui/dayview_window.h"
#include "attendance/ui/monthview_window.h"
#include "documents/drafting/ui/drafting_window.h"
#include "expenses/allocation/ui/allocation_window.h"
#include "expenses/approval/ui/query_list.h"
#include "expenses/approval/ui/query_window.h"
#include "platform/flexgrid.h"
#include "platform/programlocale.h"
#include "worklogs/ui/relations_window.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

class ItemTipsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        app::RegisterAreaScreens();
    }
    testsupport::MenuSession s;

    // Every department's and post's name made `length` characters long (0:
    // as the demo stores them): each starts with what the demo stores, then
    // goes on as a branch's full name does.
    void writeNames(int length)
    {
        if (length == 0)
            return;
        const QString filler = QStringLiteral("深圳市某某物业管理有限公司城南分公司品质管理部").repeated(6);
        for (const auto &[table, column] : {std::pair{"职能部门new", "职能部门名称"}, std::pair{"岗位信息new", "岗位名称"}})
            d.exec(QStringLiteral("UPDATE %1 SET %2 = substr(%2 || CAST(? AS TEXT), 1, CAST(? AS INTEGER)) WHERE %2 IS NOT NULL")
                       .arg(QString::fromUtf8(table), QString::fromUtf8(column)),
                   {filler, length});
    }

    // Closes every window the area holds, and a window of its own.
    void closeAll(QWidget *screen)
    {
        QPointer<QWidget> shown = screen;
        s.mdi()->closeAllSubWindows();
        if (shown && shown->isWindow())
            shown->close();
        QApplication::processEvents();
    }
};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Clicks the item `item` of `tree` where a user clicks it.
void clickItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    settle();
}

// Expands every node of `tree` (its posts or children made on the way), so
// that every name is in view somewhere down the tree.
void expandAll(QTreeWidget *tree)
{
    tree->expandAll();
    settle();
}

// A window as a case: the user who opens it, what the user does in it
// before reading (shows a hidden tree, opens a sheet, chooses a kind), the
// view whose items are to be cut at the length, and from which length on.
struct Case {
    const char *job;
    const char *screen;
    std::function<void(QWidget *)> act;
    std::function<QAbstractItemView *(QWidget *)> view;
    int cutFrom; // the least length whose names the view cuts; 0: the demo's own
};

const std::vector<Case> &Cases()
{
    using attendance::gui::frm员工排班及出勤情况;
    using attendance::gui::frm员工考勤情况;
    using documents::drafting::gui::frmXZ文件草稿箱New;
    using expenses::allocation::gui::frm费用分摊;
    using expenses::approval::gui::Frm报销审批查询;
    using worklogs::gui::Frm工作日志查看关系设置;
    static const std::vector<Case> cases = {
        {"1003", "frm员工考勤情况", [](QWidget *w) { expandAll(dynamic_cast<frm员工考勤情况 *>(w)->TreeView1); },
         [](QWidget *w) { return dynamic_cast<frm员工考勤情况 *>(w)->TreeView1; }, 21},
        {"1003", "frm员工排班及出勤情况", [](QWidget *w) { expandAll(dynamic_cast<frm员工排班及出勤情况 *>(w)->TreeView1); },
         [](QWidget *w) { return dynamic_cast<frm员工排班及出勤情况 *>(w)->TreeView1; }, 21},
        {"1014", "frm费用分摊",
         [](QWidget *w) {
             auto *a = dynamic_cast<frm费用分摊 *>(w);
             if (!a->Check1->isChecked())
                 a->Check1->click(); // 显示所有单据
             settle();
             ASSERT_GT(a->MSFlexGrid5->Rows(), 1) << "a sheet to open";
             a->MSFlexGrid5->setRow(1);
             Q_EMIT a->MSFlexGrid5->DblClick(1, 1);
             settle();
             expandAll(a->TreeView1);
         },
         [](QWidget *w) { return dynamic_cast<frm费用分摊 *>(w)->TreeView1; }, 21},
        {"1003", "Frm工作日志查看关系设置",
         [](QWidget *w) {
             auto *r = dynamic_cast<Frm工作日志查看关系设置 *>(w);
             // Each tree's first department opened, its posts shown.
             for (QTreeWidget *t : {r->TreeView1, r->TreeView2})
                 if (t->topLevelItemCount() > 0)
                     clickItem(t, t->topLevelItem(0));
             expandAll(r->TreeView1);
             expandAll(r->TreeView2);
         },
         [](QWidget *w) { return dynamic_cast<Frm工作日志查看关系设置 *>(w)->TreeView2; }, 30},
        {"1003", "Frm报销审批查询",
         [](QWidget *w) {
             auto *q = dynamic_cast<Frm报销审批查询 *>(w);
             ASSERT_TRUE(q->Command2->isEnabled()) << "the user may choose a department";
             if (!q->TreeView1->isVisible())
                 q->Command2->click(); // the department tree
             settle();
             expandAll(q->TreeView1);
         },
         [](QWidget *w) { return dynamic_cast<Frm报销审批查询 *>(w)->TreeView1; }, 50},
        // The claims of the department with the most, of every state and time.
        {"1003", "Frm报销审批查询",
         [](QWidget *w) {
             auto *q = dynamic_cast<Frm报销审批查询 *>(w);
             q->Combo1->setCurrentText(QStringLiteral("全部"));
             q->Combo2->setCurrentText(QStringLiteral("全部"));
             const auto most = db::main().queryOne(QStringLiteral("SELECT 部门代号 FROM 报销单表 GROUP BY 部门代号 ORDER BY COUNT(*) DESC, 部门代号"));
             ASSERT_TRUE(most);
             if (!q->TreeView1->isVisible())
                 q->Command2->click();
             settle();
             QTreeWidgetItem *node = common::FindNodeByKey(q->TreeView1, QLatin1Char('$') + most->str(QStringLiteral("部门代号")));
             ASSERT_TRUE(node);
             node->setExpanded(false); // a double click on an open node only closes it
             q->TreeView1->scrollToItem(node);
             Q_EMIT q->TreeView1->itemDoubleClicked(node, 0);
             settle();
             ASSERT_GT(q->ListView1->topLevelItemCount(), 0) << "the department's claims listed";
         },
         [](QWidget *w) { return static_cast<QAbstractItemView *>(dynamic_cast<Frm报销审批查询 *>(w)->ListView1); }, 21},
        {"1004", "frmXZ文件草稿箱New", [](QWidget *w) { expandAll(dynamic_cast<frmXZ文件草稿箱New *>(w)->TreeView2); },
         [](QWidget *w) { return dynamic_cast<frmXZ文件草稿箱New *>(w)->TreeView2; }, 0},
        // The path editor's cards of the first kind with a path.
        {"1004", "frmXZ文件草稿箱New",
         [](QWidget *w) {
             auto *f = dynamic_cast<frmXZ文件草稿箱New *>(w);
             expandAll(f->TreeView2);
             for (QTreeWidgetItemIterator it(f->TreeView2); *it && f->MSFlexGrid2->Rows() == 0; ++it)
                 if ((*it)->childCount() == 0)
                     clickItem(f->TreeView2, *it);
             settle();
         },
         [](QWidget *w) { return static_cast<QAbstractItemView *>(dynamic_cast<frmXZ文件草稿箱New *>(w)->MSFlexGrid2); }, 21},
    };
    return cases;
}

// Each window of the table in both locales with the demo's names, with names
// 21, 30 and 50 characters long and as long as their columns allow (100):
// every item of every view it shows reads whole or shows its whole on
// hover; the view named cuts some from the length on that offices' names
// reach it.
TEST_F(ItemTipsTest, EveryCutItemShowsItsWholeTextAndWholeItemsNone)
{
    // 1003 may query the claims of any department (报销审批查询's tree).
    d.exec(QStringLiteral("INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) SELECT DISTINCT '报销单', 职能部门代号, "
                          "CAST(NULL AS TEXT) FROM 岗位信息new WHERE 工号 = '1003'"));
    const QLocale before;
    for (const int length : {0, 21, 30, 50, 100}) {
        writeNames(length);
        SCOPED_TRACE("length " + std::to_string(length));
        for (const QLocale &locale : {platform::ProgramLocale(), QLocale::c()}) {
            SCOPED_TRACE(locale.name().toStdString());
            QLocale::setDefault(locale);
            for (const Case &c : Cases()) {
                const std::string where = std::string(c.job) + " " + c.screen;
                SCOPED_TRACE(where);
                ASSERT_TRUE(s.login(QString::fromUtf8(c.job)));
                QWidget *opened = openAsAUserDoes(s, QString::fromUtf8(c.screen));
                // The screen the menu showed (the desk the login opened stays beside it).
                QWidget *screen = platform::ScreenRegistry::instance().instanceOf(QString::fromUtf8(c.screen));
                if (!screen)
                    screen = opened;
                ASSERT_TRUE(screen && screen->isVisible());
                settle();
                c.act(screen);
                QAbstractItemView *view = c.view(screen);
                ASSERT_TRUE(view && view->isVisible());
                testsupport::ItemTips all, named;
                testsupport::CheckItemTipsIn(screen, &all);
                testsupport::CheckItemTips(view, &named);
                EXPECT_EQ(all.wrong.join(QStringLiteral("; ")).toStdString(), "");
                EXPECT_GT(named.cut + named.whole, 0) << "the view shows items";
                if (length >= c.cutFrom) {
                    EXPECT_GT(named.cut, 0) << "some of its items cut at this length";
                }
                closeAll(screen);
                s.end();
            }
        }
    }
    QLocale::setDefault(before);
}

// Every screen of the program as the posts that between them open every
// screen, in both locales, with names 21 characters long: every item of
// every list, tree and table it shows as it opens reads whole or shows its
// whole on hover.
TEST_F(ItemTipsTest, EveryScreensItemsReadWholeOrShowTheirWholeOnHover)
{
    writeNames(21);
    const QLocale before;
    int cut = 0, views = 0;
    for (const QLocale &locale : {platform::ProgramLocale(), QLocale::c()}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        for (const char *job : {"1003", "1004", "1012", "1014"}) {
            ASSERT_TRUE(s.login(QString::fromUtf8(job)));
            for (const QString &name : allScreenNames()) {
                QWidget *screen = openAsAUserDoes(s, name);
                if (!screen || !screen->isVisible())
                    continue;
                settle();
                testsupport::ItemTips seen;
                testsupport::CheckItemTipsIn(screen, &seen);
                EXPECT_EQ(seen.wrong.join(QStringLiteral("; ")).toStdString(), "") << job << " " << name.toStdString();
                cut += seen.cut;
                views += seen.cut + seen.whole > 0 ? 1 : 0;
                closeAll(screen);
            }
            s.end();
        }
    }
    QLocale::setDefault(before);
    // Names of 21 characters are cut in the trees of the attendance, work-log
    // and allocation windows, among others.
    EXPECT_GT(cut, 100) << views << " views";
}

} // namespace

// The viewing-relationship set-up, opened by its registry name (no menu
// item opens it).
#include "worklog_screen_fixture.h"

#include "common/depttree.h"
#include "platform/flexgrid.h"
#include "worklogs/relations.h"
#include "worklogs/ui/relations_window.h"

#include <QPushButton>
#include <QTreeWidget>

using worklogs::gui::Frm工作日志查看关系设置;

TEST_F(WorkLogScreenTest, AViewerIsGivenTheTickedPostsAsAWhole)
{
    // A post name with a bracket must not disturb the stored job number.
    d.exec("UPDATE 岗位信息new SET 岗位名称 = '客服[前台]' WHERE 岗位代号 = 'P024'");
    ASSERT_TRUE(session.login("1003"));
    auto *w = dynamic_cast<Frm工作日志查看关系设置 *>(session.openByName("Frm工作日志查看关系设置"));
    ASSERT_TRUE(w);
    EXPECT_TRUE(session.mdi()->isAncestorOf(w));
    EXPECT_EQ(w->windowTitle(), "工作日志查看关系设置");
    ASSERT_TRUE(w->node(w->TreeView1, "$10"));
    EXPECT_FALSE(w->node(w->TreeView1, "$1007")); // non-daily, and 1003's right has ended
    EXPECT_TRUE(w->node(w->TreeView2, "$100801"));
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 2);

    // Saving before a viewer is chosen is refused.
    w->Command2->click();
    EXPECT_EQ(dialogs.lastText(), QString::fromUtf8(worklogs::NoViewerText));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工作日志查看关系"), 0);

    // The viewer: 行政专员 李晓梅.
    QTreeWidgetItem *hr = w->node(w->TreeView2, "$1002");
    w->nodeClick(w->TreeView2, hr);
    EXPECT_EQ(common::NodeTag(hr), "OK");
    ASSERT_EQ(hr->childCount(), 3);
    w->nodeClick(w->TreeView2, hr); // a second click adds nothing
    EXPECT_EQ(hr->childCount(), 3);
    QTreeWidgetItem *viewer = w->node(w->TreeView2, "GP006");
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->text(0), "行政专员 [1012] 李晓梅");
    w->TreeView2->setCurrentItem(viewer);
    w->nodeClick(w->TreeView2, viewer);
    EXPECT_EQ(w->ViewerPost, "P006");
    EXPECT_EQ(w->ViewerJobNo, "1012");
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 1);

    // Tick three posts of 翠湖苑 and the vacant one of 阳光.
    w->nodeClick(w->TreeView1, w->node(w->TreeView1, "$100801"));
    w->nodeClick(w->TreeView1, w->node(w->TreeView1, "$100804"));
    for (const char *key : {"GP022", "GP023", "GP024", "GP036"}) {
        QTreeWidgetItem *n = w->node(w->TreeView1, key);
        ASSERT_TRUE(n) << key;
        n->setCheckState(0, Qt::Checked);
    }
    EXPECT_EQ(w->node(w->TreeView1, "GP036")->text(0), "阳光收费员 [] ");
    w->node(w->TreeView1, "$1002")->setCheckState(0, Qt::Checked); // a department tick stores nothing
    dialogs.answers = {ui::vbYes};
    w->Command2->click();
    EXPECT_EQ(dialogs.messages.last().title, "保存提示");
    const auto rows = d.query("SELECT 被查看人岗位代号, 被查看人工号 FROM 工作日志查看关系"
                              " WHERE 查看人岗位代号 = 'P006' AND 查看人工号 = '1012' ORDER BY 被查看人岗位代号");
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[2].str("被查看人岗位代号"), "P024");
    EXPECT_EQ(rows[2].str("被查看人工号"), "1022");
    EXPECT_EQ(rows[3].str("被查看人工号"), "");
    // The vacant post's job number is stored as empty text, not NULL.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工作日志查看关系 WHERE 被查看人岗位代号 = 'P036' AND 被查看人工号 = ''"), 1);
    // The grid lists the rows whose viewed employee exists.
    ASSERT_EQ(w->MSFlexGrid1->Rows(), 4);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(3, 2), "客服[前台]");
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(3, 3), "唐明");
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(r, 0), QString::number(r));
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(r, 1), "翠湖苑服务中心");
    }

    // No answers Yes: nothing changes; with nothing ticked the viewer's rows go.
    dialogs.answers = {ui::vbNo};
    for (const char *key : {"GP022", "GP023", "GP024", "GP036"})
        w->node(w->TreeView1, key)->setCheckState(0, Qt::Unchecked);
    w->Command2->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工作日志查看关系"), 4);
    dialogs.answers = {ui::vbYes};
    w->Command2->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工作日志查看关系"), 0);
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 1);
}

// The desk's page fillers called by their names: each fills its own list's
// grid and no other (the pager and the refreshers go through them).
#include "desk_fixture.h"

#include "documents/desk/desk_window.h"
#include "platform/flexgrid.h"

#include <memory>

using namespace documents::desk;

namespace {

class DeskPageFillers : public DeskTest {};

struct FillerCase {
    DeskList list;
    void (frmXZTavrin::*fill)(int);
    const char *name;
};

TEST_F(DeskPageFillers, EachListFillsTheAskedPageOfItsOwnRows)
{
    login(QStringLiteral("1012"));
    auto desk = std::make_unique<frmXZTavrin>();
    desk->setAttribute(Qt::WA_DeleteOnClose, false);
    desk->resize(1200, 800);
    desk->show();
    desk->Form_Activate();
    desk->发件箱刷新();
    desk->已审阅文件刷新();
    desk->回看文件刷新();
    desk->草稿箱刷新();
    const FillerCase cases[] = {
        {DeskList::Notices, &frmXZTavrin::通知列表, "通知列表"},
        {DeskList::Announcements, &frmXZTavrin::公告列表, "公告列表"},
        {DeskList::Approvals, &frmXZTavrin::审批列表, "审批列表"},
        {DeskList::Circulation, &frmXZTavrin::传阅列表, "传阅列表"},
        {DeskList::Finished, &frmXZTavrin::审批完成文件列表, "审批完成文件列表"},
        {DeskList::InFlow, &frmXZTavrin::审批中文件列表, "审批中文件列表"},
        {DeskList::Sent, &frmXZTavrin::已发文件列表, "已发文件列表"},
        {DeskList::Reviewed, &frmXZTavrin::已审阅文件列表, "已审阅文件列表"},
        {DeskList::Drafts, &frmXZTavrin::草稿箱列表, "草稿箱列表"},
        {DeskList::LookBack, &frmXZTavrin::回看文件列表, "回看文件列表"},
    };
    int filled = 0;
    for (const FillerCase &c : cases) {
        platform::FlexGrid *g = desk->grid(c.list);
        const int rows = g->Rows();
        if (rows < 2 || g->TextMatrix(1, 0).isEmpty())
            continue; // an empty list: nothing to tell apart
        ++filled;
        const QString first = g->TextMatrix(1, 1);
        // Every grid emptied; the filler refills its own list's grid only.
        for (const FillerCase &o : cases)
            desk->grid(o.list)->setRows(1);
        ((*desk).*c.fill)(1);
        EXPECT_EQ(g->Rows(), rows) << c.name;
        EXPECT_EQ(g->TextMatrix(1, 0), QStringLiteral("1")) << c.name;
        EXPECT_EQ(g->TextMatrix(1, 1), first) << c.name;
        for (const FillerCase &o : cases) {
            if (o.list != c.list) {
                EXPECT_EQ(desk->grid(o.list)->Rows(), 1) << c.name << " filled " << o.name;
            }
        }
        for (const FillerCase &o : cases) // back as they were for the next case
            ((*desk).*o.fill)(1);
    }
    EXPECT_GE(filled, 5) << "the demo user has rows in most lists";
}

} // namespace

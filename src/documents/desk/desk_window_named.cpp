// The desk's page fillers under the names of their lists.
#include "desk_window.h"

namespace documents::desk {

void frmXZTavrin::通知列表(int page) { fillPage(DeskList::Notices, page); }
void frmXZTavrin::公告列表(int page) { fillPage(DeskList::Announcements, page); }
void frmXZTavrin::审批列表(int page) { fillPage(DeskList::Approvals, page); }
void frmXZTavrin::传阅列表(int page) { fillPage(DeskList::Circulation, page); }
void frmXZTavrin::审批完成文件列表(int page) { fillPage(DeskList::Finished, page); }
void frmXZTavrin::审批中文件列表(int page) { fillPage(DeskList::InFlow, page); }
void frmXZTavrin::已发文件列表(int page) { fillPage(DeskList::Sent, page); }
void frmXZTavrin::已审阅文件列表(int page) { fillPage(DeskList::Reviewed, page); }
void frmXZTavrin::草稿箱列表(int page) { fillPage(DeskList::Drafts, page); }
void frmXZTavrin::回看文件列表(int page) { fillPage(DeskList::LookBack, page); }

void frmXZTavrin::showListPage(DeskList list, int page)
{
    switch (list) {
    case DeskList::Notices: 通知列表(page); break;
    case DeskList::Announcements: 公告列表(page); break;
    case DeskList::Approvals: 审批列表(page); break;
    case DeskList::Circulation: 传阅列表(page); break;
    case DeskList::Finished: 审批完成文件列表(page); break;
    case DeskList::InFlow: 审批中文件列表(page); break;
    case DeskList::Sent: 已发文件列表(page); break;
    case DeskList::Reviewed: 已审阅文件列表(page); break;
    case DeskList::Drafts: 草稿箱列表(page); break;
    case DeskList::Query: 查询列表(page); break;
    case DeskList::LookBack: 回看文件列表(page); break;
    }
}

} // namespace documents::desk

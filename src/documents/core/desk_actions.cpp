/*
 * Keeps the one DeskActions object that deskActions() hands out. It begins as a default whose
 * commands mostly just tell the user that the function is not available, until SetDeskActions puts
 * another in its place. The default changes no document: its queries answer false and its grid
 * fillers clear their grid.
 */
#include "desk_actions.h"

#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"

namespace documents {

namespace {

// Shared by the default commands, so they give the same message under the same title.
void notAvailable()
{
    ui::MsgBox(platform::NotAvailableText(), ui::vbOKOnly | ui::vbInformation, QStringLiteral("系统提示"));
}

// A filler leaves its grid with its header row only (or empty when it has none).
void emptyGrid(platform::FlexGrid *grid)
{
    // A null grid is ignored.
    if (grid)
        grid->setRows(grid->FixedRows());
}

// Made on first use, so it exists however early it is asked for. Returning the pointer by
// reference lets SetDeskActions replace what it holds.
std::unique_ptr<DeskActions> &installed()
{
    static std::unique_ptr<DeskActions> actions = MakeDeskActionsStandIn();
    return actions;
}

} // namespace

// The false result goes with the message: nothing was approved or saved.
bool DeskActionsStandIn::审批同意(DeskHost &, const OpenDocument &, const QString &) { notAvailable(); return false; }
bool DeskActionsStandIn::审批不同意(DeskHost &, const OpenDocument &, const QString &) { notAvailable(); return false; }
bool DeskActionsStandIn::审阅结束处理(DeskHost &, const OpenDocument &, const QString &) { notAvailable(); return false; }
void DeskActionsStandIn::正文修改内容保存(qint64, const QString &, const QString &) { notAvailable(); }
bool DeskActionsStandIn::保存意见(DeskHost &, const OpenDocument &, const QString &, const QString &) { notAvailable(); return false; }
void DeskActionsStandIn::生成审批结果页面(DeskHost &, int) { notAvailable(); }
void DeskActionsStandIn::打印正文(DeskHost &, bool) { notAvailable(); }
// Gives a number without a message, unlike the commands around it.
QString DeskActionsStandIn::序号赋值(const QString &, platform::FlexGrid *) { return QStringLiteral("0"); }
void DeskActionsStandIn::添加审阅环节(DeskHost &, const OpenDocument &, const AddStepRequest &) { notAvailable(); }
void DeskActionsStandIn::添加自定义路径(DeskHost &, const OpenDocument &, qint64, const QString &) { notAvailable(); }
void DeskActionsStandIn::删除审阅环节(DeskHost &, const OpenDocument &, platform::FlexGrid *) { notAvailable(); }
// Fillers of lists and trees do nothing and stay silent, leaving the widget as it was.
void DeskActionsStandIn::刷新自定义流转路径(QListWidget *, const QString &) {}
void DeskActionsStandIn::刷新部门岗位树(QTreeWidget *) {}
// A query answers false without a message box.
bool DeskActionsStandIn::查询撤销设置() { return false; }
bool DeskActionsStandIn::查询是否已经审批(qint64) { return false; }
void DeskActionsStandIn::加载文件类型树(QTreeWidget *) {}
void DeskActionsStandIn::执行文件查询(DeskHost &, const QueryPanelState &) { notAvailable(); }
void DeskActionsStandIn::保存修订附件(DeskHost &, platform::FlexGrid *) { notAvailable(); }
void DeskActionsStandIn::打开附件(DeskHost &, const QString &, bool) { notAvailable(); }
void DeskActionsStandIn::下载文件图片(qint64, const QString &) {}
void DeskActionsStandIn::相关关联文件显示(DeskHost &, const QString &) { notAvailable(); }
// The grid fillers clear the rows, so those of an earlier document do not remain.
void DeskActionsStandIn::流转环节列表(platform::FlexGrid *grid, qint64) { emptyGrid(grid); }
void DeskActionsStandIn::审批意见列表(platform::FlexGrid *grid, qint64, int, const DeskUser &) { emptyGrid(grid); }
void DeskActionsStandIn::处理审批意见列表(platform::FlexGrid *grid, qint64, const DeskUser &) { emptyGrid(grid); }
void DeskActionsStandIn::相关处理审批意见列表(platform::FlexGrid *grid, qint64, const DeskUser &) { emptyGrid(grid); }
void DeskActionsStandIn::关联起草(qint64) { notAvailable(); }
void DeskActionsStandIn::重新拟稿(qint64) { notAvailable(); }
void DeskActionsStandIn::转发文件(qint64) { notAvailable(); }
// A single click stays silent; only a double click brings up the message.
void DeskActionsStandIn::gridClick(DeskHost &, DeskGrid, int, int) {}
void DeskActionsStandIn::gridDoubleClick(DeskHost &, DeskGrid, int, int) { notAvailable(); }
void DeskActionsStandIn::文件撤回(DeskHost &) { notAvailable(); }
void DeskActionsStandIn::重新审阅(DeskHost &) { notAvailable(); }
void DeskActionsStandIn::Label5_Click(DeskHost &, int) { notAvailable(); }
// This and the next two are bodies of the base class itself, so an implementation without its own
// version shows the message too.
void DeskActions::修改审批结果(DeskHost &) { notAvailable(); }
void DeskActions::打印页面(DeskHost &) { notAvailable(); }
bool DeskActions::发送草稿(DeskHost &, qint64, const DraftSendInput &)
{
    notAvailable();
    return false;
}

// The text and the number passed in are not used here; the actions receive a default-constructed
// DraftSendInput.
bool DeskHost::发送草稿(DeskActions &actions, qint64 documentId, const QString &, int)
{
    return actions.发送草稿(*this, documentId, DraftSendInput{});
}

std::unique_ptr<DeskActions> MakeDeskActionsStandIn() { return std::make_unique<DeskActionsStandIn>(); }

// Takes ownership. Null brings the default back, and the former object is destroyed, so this must
// not be called from within one of its own methods.
void SetDeskActions(std::unique_ptr<DeskActions> actions)
{
    installed() = actions ? std::move(actions) : MakeDeskActionsStandIn();
}

// The reference is valid only until the next SetDeskActions, so ask again instead of storing it.
DeskActions &deskActions() { return *installed(); }

} // namespace documents

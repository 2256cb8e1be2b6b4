#include "desk_actions.h"

#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"

namespace documents {

namespace {

void notAvailable()
{
    ui::MsgBox(platform::NotAvailableText(), ui::vbOKOnly | ui::vbInformation, QStringLiteral("系统提示"));
}

// A filler leaves its grid with its header row only (or empty when it has none).
void emptyGrid(platform::FlexGrid *grid)
{
    if (grid)
        grid->setRows(grid->FixedRows());
}

class StandIn final : public DeskActions {
public:
    bool 审批同意(DeskHost &, const OpenDocument &, const QString &) override { notAvailable(); return false; }
    bool 审批不同意(DeskHost &, const OpenDocument &, const QString &) override { notAvailable(); return false; }
    bool 审阅结束处理(DeskHost &, const OpenDocument &, const QString &) override { notAvailable(); return false; }
    void 正文修改内容保存(qint64, const QString &, const QString &) override { notAvailable(); }
    bool 保存意见(DeskHost &, const OpenDocument &, const QString &, const QString &) override { notAvailable(); return false; }
    void 生成审批结果页面(DeskHost &, int) override { notAvailable(); }
    void 打印正文(DeskHost &, bool) override { notAvailable(); }
    QString 序号赋值(const QString &, platform::FlexGrid *) override { return QStringLiteral("0"); }
    void 添加审阅环节(DeskHost &, const OpenDocument &, const AddStepRequest &) override { notAvailable(); }
    void 添加自定义路径(DeskHost &, const OpenDocument &, qint64, const QString &) override { notAvailable(); }
    void 删除审阅环节(DeskHost &, const OpenDocument &, platform::FlexGrid *) override { notAvailable(); }
    void 刷新自定义流转路径(QListWidget *, const QString &) override {}
    void 刷新部门岗位树(QTreeWidget *) override {}
    bool 查询撤销设置() override { return false; }
    bool 查询是否已经审批(qint64) override { return false; }
    void 加载文件类型树(QTreeWidget *) override {}
    void 执行文件查询(DeskHost &, const QueryPanelState &) override { notAvailable(); }
    void 保存修订附件(DeskHost &, platform::FlexGrid *) override { notAvailable(); }
    void 打开附件(DeskHost &, const QString &, bool) override { notAvailable(); }
    void 下载文件图片(qint64, const QString &) override {}
    void 相关关联文件显示(DeskHost &, const QString &) override { notAvailable(); }
    void 流转环节列表(platform::FlexGrid *grid, qint64) override { emptyGrid(grid); }
    void 审批意见列表(platform::FlexGrid *grid, qint64, int, const DeskUser &) override { emptyGrid(grid); }
    void 处理审批意见列表(platform::FlexGrid *grid, qint64, const DeskUser &) override { emptyGrid(grid); }
    void 相关处理审批意见列表(platform::FlexGrid *grid, qint64, const DeskUser &) override { emptyGrid(grid); }
    void 关联起草(qint64) override { notAvailable(); }
    void 重新拟稿(qint64) override { notAvailable(); }
    void 转发文件(qint64) override { notAvailable(); }
    void gridClick(DeskHost &, DeskGrid, int, int) override {}
    void gridDoubleClick(DeskHost &, DeskGrid, int, int) override { notAvailable(); }
    void 文件撤回(DeskHost &) override { notAvailable(); }
    void 重新审阅(DeskHost &) override { notAvailable(); }
    void Label5_Click(DeskHost &, int) override { notAvailable(); }
};

std::unique_ptr<DeskActions> &installed()
{
    static std::unique_ptr<DeskActions> actions = MakeDeskActionsStandIn();
    return actions;
}

} // namespace

std::unique_ptr<DeskActions> MakeDeskActionsStandIn() { return std::make_unique<StandIn>(); }

void SetDeskActions(std::unique_ptr<DeskActions> actions)
{
    installed() = actions ? std::move(actions) : MakeDeskActionsStandIn();
}

DeskActions &deskActions() { return *installed(); }

} // namespace documents

// The path panels of the drafting window frmXZ文件草稿箱New: the path grid
// drawn as cards, the button bar of the path panel, the add-step panel with
// its designated and custom pages, the step panel, the find panel, the
// personal custom path editor and the recipients panel, with the three post
// trees they pick posts from. One click dispatcher (Label1) serves them all.
//
// The panels work on the window's own path state (流转路径环节,
// 已设流转路径标志, 审批文件标志, the lock, the routing-mode options) and on its
// recipient fields, handed over in a PathHost; the edits themselves are the
// modules of planned_path.h.
#pragma once

#include "documents/paths/custom_paths.h"
#include "documents/paths/planned_path.h"
#include "documents/paths/ui/link_labels.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QWidget>
#include <array>
#include <memory>

namespace common {
class DepartmentTree;
}
namespace platform {
class FlexGrid;
}

namespace documents::paths::gui {

class frm公共流转路径设置;

// What the drafting window hands to its path panels.
struct PathHost {
    QWidget *window = nullptr;               // the panels lie over it
    platform::FlexGrid *grid = nullptr;      // MSFlexGrid2
    QList<drafting::PathStep> *steps = nullptr; // 流转路径环节
    bool *hasSteps = nullptr;                // 已设流转路径标志
    int *approval = nullptr;                 // 审批文件标志
    bool *editable = nullptr;                // false: "不可修改"
    std::array<QRadioButton *, 2> modes{};   // Option3: 逐级流转, 平行流转
    std::array<QLineEdit *, 3> recipient{};  // Text1(3), Text1(4), Text1(5)
};

class PathEditor : public QWidget {
public:
    explicit PathEditor(const PathHost &host, QWidget *parent = nullptr);
    ~PathEditor() override;

    // ---- Controls (the design's names) ---------------------------------------
    LinkArray Label1;
    QLabel *Label9_0 = nullptr;          // "文件流转路径"
    QPushButton *Picture17_0 = nullptr;  // "修改" over the selected card
    QPushButton *Picture17_1 = nullptr;  // "删除"
    QFrame *Picture13 = nullptr;         // add-step panel
    QStackedWidget *Picture18 = nullptr; // its pages: 0 custom, 1 designated
    QWidget *Picture18_0 = nullptr, *Picture18_1 = nullptr;
    std::array<QLineEdit *, 3> Text12{}; // designated: department, post, number
    QCheckBox *Check6 = nullptr;         // 需回复或需审批
    QTreeWidget *TreeView4 = nullptr;    // designated-step tree
    QLineEdit *Text4 = nullptr;          // custom page: chosen path (tag: its ID)
    QPushButton *Picture8_5 = nullptr;   // drops List1 down
    QListWidget *List1 = nullptr;        // own and public paths
    QCheckBox *Check7 = nullptr;         // 采用覆盖方式添加
    QLabel *Label1_36 = nullptr;         // the chosen path's routing mode
    QFrame *Picture2 = nullptr;          // step panel
    std::array<QLineEdit *, 3> Text1{};  // step panel: department, post, number
    QCheckBox *Check1 = nullptr;         // 需回复或需审批
    QCheckBox *Check9 = nullptr;         // 显示为收件人
    QPushButton *Picture8_8 = nullptr;   // drops TreeView5 down
    QTreeWidget *TreeView5 = nullptr;    // step post picker
    QFrame *Picture19 = nullptr;         // find panel
    std::array<QLineEdit *, 3> Text7{};  // 部门, 岗位, 审批人
    frm公共流转路径设置 *Picture14 = nullptr; // personal custom path editor
    QFrame *Picture21 = nullptr;         // recipients panel
    QPushButton *Picture8_9 = nullptr;   // drops TreeView6 down
    QTreeWidget *TreeView6 = nullptr;    // recipient post picker

    // ---- Procedures ----------------------------------------------------------------
    // Reads the department trees and the paths the editor chooses among
    // (throws): the host window runs it within its loading.
    void load();
    void Label1_Click(int index);
    void 刷新Grid2();
    void 指定Grid2(int index);
    void GridClick(int row, int col);    // MSFlexGrid2_Click
    void 向流转路径中添加环节();
    void 向流转路径中添加自定义环节();
    void 删除流转环节();
    void 修改流转环节();
    void 查找流转环节();
    void 修改按钮();                      // Picture17(0): fills the step panel
    void 刷新自定义流转路径();
    void 读取自定义流转路径();
    void ChooseCustomPath(int listRow);  // List1_Click
    // A node click of the designated-step tree, the step and recipient pickers.
    void TreeView4Click(QTreeWidgetItem *node);
    void TreeView5Click(QTreeWidgetItem *node);
    void TreeView6Click(QTreeWidgetItem *node);
    // Gives a tick of TreeView4 to everything below the node (loading posts).
    void TickCascade(QTreeWidgetItem *node);
    // The tick of a department of the designated-step tree (tree 4) given to
    // every department and post below it.
    void 添加下级节点岗位(QTreeWidgetItem *node, int treeNo = 4);
    // The selected step (row × columns + column), -1 when none.
    int SelectedStep() const { return m_selected; }
    // The card pictures, by number (0 green arrow, 1 green, 2 blue arrow, 3 blue).
    static QPixmap CardPixmap(int picture);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanels();
    bool singleStage() const;
    bool approvalFile() const { return m_host.approval && *m_host.approval == 1; }
    bool editable() const { return !m_host.editable || *m_host.editable; }
    PlannedPathRef path() const { return {*m_host.steps, *m_host.hasSteps}; }
    void hideStepButtons();
    void layoutGrid();
    void applyRoutingMode();
    void loadPosts(QTreeWidget *tree, QTreeWidgetItem *node);
    // A click in a post tree: a department loads its posts (once) and gives
    // nothing; a post gives its step from the post register (a failure is said).
    std::optional<PlannedStep> clickedPost(QTreeWidget *tree, QTreeWidgetItem *node);
    void showPanel(QWidget *panel, QWidget *near);
    void setTickBoxes(bool on);

    PathHost m_host;
    std::unique_ptr<common::DepartmentTree> m_trees; // TreeView4, TreeView5, TreeView6
    QList<CustomPath> m_allPaths;                    // List1's entries
    std::optional<PlannedStep> m_designated;         // the post picked on the designated page
    std::optional<PlannedStep> m_panelPost;          // the post of the step panel
    int m_selected = -1;
    bool m_cascading = false;
};

} // namespace documents::paths::gui

// The public routing path window frm公共流转路径设置 (menu item 公共流转路径设置):
// public paths are created, renamed, given their routing mode and deleted,
// and their steps entered from a post tree, replaced, deleted and reordered.
#pragma once

#include "documents/paths/custom_paths.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <memory>

namespace common {
class DepartmentTree;
}
namespace platform {
class FlexGrid;
}

namespace documents::paths {

void RegisterPathScreens();

namespace gui {

inline const QString PublicPathScreen = QStringLiteral("frm公共流转路径设置");

// How the editor is used: the public window of its own, or the drafting
// window's editor of the user's personal paths laid into that window.
struct PathEditorOptions {
    QString owner = kPublicOwner;
    bool embedded = false;
};

class frm公共流转路径设置 : public QWidget {
public:
    explicit frm公共流转路径设置(QWidget *parent = nullptr, PathEditorOptions options = {});
    ~frm公共流转路径设置() override;

    QLineEdit *Text5;       // the chosen path's name
    QPushButton *Picture8_6; // drops List2 down
    QListWidget *List2;
    QPushButton *Label1_16, *Label1_13, *Label1_14, *Label1_0; // ┫ 修改, + 添加, × 删除, 关闭
    QLabel *Label1_17;      // the mode label
    platform::FlexGrid *MSFlexGrid3;
    QPushButton *Picture8_7; // drops the post tree down
    QTreeWidget *TreeView1;
    QWidget *Picture15;     // the name box
    QLineEdit *Text6;
    QCheckBox *Check2;
    QPushButton *Label1_19, *Label1_20; // 确定, 取消

    // Reads the path list and the department tree (throws). The window of
    // its own reads them while it is made; the editor inside the drafting
    // window reads them within that window's loading.
    void load();
    void 刷新流转路径();
    bool 添加流转路径();
    bool 流转路径更名();
    // In the drafting window's editor of the user's own paths the name box's
    // "确定" goes through these.
    bool 添加自定义流转路径() { return 添加流转路径(); }
    bool 自定义流转路径更名() { return 流转路径更名(); }
    bool 删除流转路径();
    void ChoosePath(int listRow);
    void GridClick(int row, int col);
    // The path list's click opens the path's steps; the step grid's click
    // marks, deletes or moves a step.
    void List2_Click(int listRow) { ChoosePath(listRow); }
    void MSFlexGrid3_Click(int row, int col) { GridClick(row, col); }
    void TreeDoubleClick(QTreeWidgetItem *node);
    qint64 ChosenPathId() const { return m_chosen; }
    // Opens the editor empty (no chosen path, grid cut to its header).
    void OpenEmpty();
    // Called after a path was created, renamed or deleted.
    std::function<void()> pathsChanged;

private:
    void 读取流转路径();
    void loadSteps();
    void showNameBox(bool rename);
    void confirmName();
    QList<CustomPath> m_paths;
    qint64 m_chosen = 0;
    bool m_renameMode = false;
    PathEditorOptions m_options;
    std::unique_ptr<common::DepartmentTree> m_tree;
};

} // namespace gui
} // namespace documents::paths

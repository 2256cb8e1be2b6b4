// The viewing-relationship set-up of work logs: for a viewer post chosen in
// the left tree, the ticked posts of the right tree are stored as the posts
// whose logs the viewer may read. No menu opens it (registry name only).
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace common {
class DepartmentTree;
}
namespace platform {
class FlexGrid;
}

namespace worklogs::gui {

inline const QString RelationsScreen = QStringLiteral("Frm工作日志查看关系设置");

class Frm工作日志查看关系设置 : public QWidget {
public:
    explicit Frm工作日志查看关系设置(QWidget *parent = nullptr);
    ~Frm工作日志查看关系设置() override;

    QTreeWidget *TreeView1 = nullptr; // the viewed posts, ticked
    QTreeWidget *TreeView2 = nullptr; // the viewer
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    QPushButton *Command2 = nullptr; // 保存
    QPushButton *Command1 = nullptr; // 退出

    // The chosen viewer.
    QString ViewerPost;
    QString ViewerJobNo;

    void 添加岗位信息(const QString &deptKey);
    void 添加岗位信息1(const QString &deptKey);
    void DispBCYR(const QString &postCode, const QString &jobNo);
    void nodeClick(QTreeWidget *tree, QTreeWidgetItem *node);
    void Command2_Click();

    // The node of a key in a tree, or nullptr.
    QTreeWidgetItem *node(QTreeWidget *tree, const QString &key) const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void 初始化选择树();
    void addPosts(QTreeWidget *tree, const QString &deptKey);

    std::unique_ptr<common::DepartmentTree> m_tree;
    bool m_centred = false;
};

} // namespace worklogs::gui

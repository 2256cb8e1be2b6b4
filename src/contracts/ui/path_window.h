// The contract routing path editor frm合同流转路径修改 (caption
// "合同流转路径修改"): adds, deletes and moves the steps of one contract's
// record path. No menu or screen opens it; it is registered as a dialog
// taking its contract as the context "合同编号" (also "Tag"). The routed
// steps are computed when it shows and painted.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

namespace common { class DepartmentTree; }
namespace platform { class FlexGrid; }

namespace contracts::gui {

inline const QString PathWindowName = QStringLiteral("frm合同流转路径修改");
// The routed lines' colour.
inline const QColor RoutedColour(200, 190, 250);

class frm合同流转路径修改 : public QDialog {
public:
    explicit frm合同流转路径修改(QWidget *parent = nullptr);
    ~frm合同流转路径修改() override;

    QLineEdit *Text13 = nullptr;     // department; its "Tag" holds the routed count
    QPushButton *Command3 = nullptr; // shows or hides the tree
    QTreeWidget *TreeView1 = nullptr;
    QComboBox *Combo5 = nullptr;     // post
    QCheckBox *Check1 = nullptr;     // 单级流转 (shown, not changed by the user)
    QLineEdit *Text14 = nullptr;
    QCheckBox *Check2 = nullptr;     // 决策权
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    QPushButton *Command32[2] = {};  // ↑ ↓
    QPushButton *Command6 = nullptr; // 添加
    QPushButton *Command8 = nullptr; // 删除

    QString contractNo() const;
    int routedCount() const;
    void Form_Activate();
    void 加载部门树();
    void 加载下级部门(const QString &parentCode, bool nonDailyRight);
    void 刷新流转路径();
    void Text13_Change();
    void Command6_Click();
    void Command8_Click();
    void Command32_Click(int index);
    void selectLine(int line);

protected:
    void showEvent(QShowEvent *e) override;

private:
    // The path row ID of the selected line; 0 for none.
    qint64 currentPathId() const;
    std::unique_ptr<common::DepartmentTree> m_tree;
};

void RegisterPathWindow();

} // namespace contracts::gui

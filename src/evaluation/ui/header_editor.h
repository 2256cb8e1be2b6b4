// The scheme header editor Frm考评体系名称设置 (caption "考评体系名称设置"):
// a new scheme's header (modeless, from 新增体系) or an existing one's
// (modal, from 体系查看 or a double-click, context "Tag" = 标识ID and
// "Text1(0).Tag" = the hub line's index), with the scheme's evaluees in four
// frames, one per scheme type, and the department picker tree. A frame's
// grid, lists and buttons are built when the frame is first shown; the
// supplier and contract lookups are held in their combo boxes from the
// first showing whichever frame is in view.
#pragma once

#include "evaluation/evaluee_setup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

namespace common { class DepartmentTree; }
namespace platform { class FlexGrid; }

namespace evaluation::gui {

class Frm考评体系名称设置 : public QDialog {
public:
    explicit Frm考评体系名称设置(QWidget *parent = nullptr);
    ~Frm考评体系名称设置() override;

    // Header.
    QLineEdit *Text1[3] = {};        // 0 number, 1 name (2: Text1Remark)
    QPlainTextEdit *Text1Remark = nullptr; // Text1(2), 备注
    QPlainTextEdit *Text4 = nullptr; // 考评周期
    QRadioButton *Option1[4] = {};
    QGroupBox *Frame1[4] = {};
    QDateEdit *DTP1 = nullptr;
    QPushButton *Command1 = nullptr; // 确定
    QPushButton *Command2 = nullptr; // 退出
    QTreeWidget *TreeView1 = nullptr; // made when a picker first shows it; deeper departments as their parents open

    // Department frame.
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    QPushButton *Command3 = nullptr; // 添加 / 取消添加
    QPushButton *Command4 = nullptr; // 确定
    QPushButton *Command5 = nullptr; // 删除
    QToolButton *Command6 = nullptr; // the cell picker button
    // Post frame.
    platform::FlexGrid *MSFlexGrid2 = nullptr;
    QListWidget *List2 = nullptr;    // staff categories (ticked)
    QCheckBox *Check1 = nullptr;     // 全选
    QComboBox *Combo1 = nullptr;     // post category
    QLineEdit *Text2 = nullptr;      // department: code, blank, name
    QPushButton *Command7 = nullptr; // "…": the tree in mode "GW"
    QListWidget *List1 = nullptr;    // the department's posts (pop-up), made when first filled or shown
    QToolButton *Command11 = nullptr; // the cell picker button
    QPushButton *Command8 = nullptr; // 添加 / 取消添加
    QPushButton *Command9 = nullptr; // 确定
    QPushButton *Command10 = nullptr; // 删除
    QPushButton *Command18 = nullptr; // 更新全部对象
    // Supplier frame.
    platform::FlexGrid *MSFlexGrid3 = nullptr;
    QComboBox *Combo6 = nullptr;     // supplier categories (floats over column 1)
    QComboBox *Combo4 = nullptr;     // suppliers of the category (over column 2)
    QPushButton *Command14 = nullptr; // 添加 / 取消添加
    QPushButton *Command13 = nullptr; // 确定
    QPushButton *Command12 = nullptr; // 删除
    // Contract frame.
    platform::FlexGrid *MSFlexGrid4 = nullptr;
    QComboBox *Combo8 = nullptr;     // contract types
    QComboBox *Combo10 = nullptr;    // "无" and the type's counterparties
    QPushButton *Command15 = nullptr; // 添加 / 取消添加
    QPushButton *Command16 = nullptr; // 确定
    QPushButton *Command17 = nullptr; // 删除

    // Procedures.
    void 保存新体系();
    void 保存体系修改();
    void 加载体系();
    void 加载供方类别和合同类型();
    void 清空输入框();
    void 加载部门树();
    void 岗位考评列表();

    // Events.
    void Form_Activate();
    void Option1_Click(int index);
    void Command1_Click();
    void Command6_Click();
    void Command7_Click();
    void TreeView1_NodeClick(QTreeWidgetItem *node);

    // Post frame.
    void 列出部门岗位();
    QStringList 确定员工类别选择(const QStringList &codes);
    QString 添加新的考评对象(int index) const;
    bool 新对象(const QString &postCode) const;
    bool 新部门(int row) const;
    bool 核对不重复(int row) const;
    void Check1_Click();
    void Combo1_Click();
    void List2_ItemChanged();
    void Command11_Click();
    void List1_Click();
    void MSFlexGrid2_Click();
    void Command8_Click();
    void Command9_Click();
    void Command10_Click();
    void Command18_Click();
    QStringList tickedCategoryCodes() const;
    bool postAdding() const;

    // Department frame.
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void MSFlexGrid1_Click();
    bool deptAdding() const;
    // Supplier (`supplier`) and contract frames.
    void partyAddClick(bool supplier);
    void partyCategoryChosen(bool supplier);
    void partyItemChosen(bool supplier);
    void partyGridClick(bool supplier);
    void partyConfirm(bool supplier);
    void partyDelete(bool supplier);
    bool partyAdding(bool supplier) const;

    // The scheme being edited (0 while new and unsaved).
    qint64 schemeId() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    // Builds frame `index` (0 departments, 1 posts, 2 suppliers, 3 contracts)
    // the first time it is asked for; the frame keeps the place in the tab
    // order it would have had built with the window.
    void ensureFrame(int index);
    void buildDepartmentFrame(QGroupBox *frame);
    void buildPostFrame(QGroupBox *frame);
    void buildPartyFrame(QGroupBox *frame, platform::FlexGrid *&grid, QComboBox *category, QComboBox *item,
                         QPushButton *&add, QPushButton *&ok, QPushButton *&del);
    // The post frame's staff categories (ticked from the scheme) and post
    // categories, once a scheme has been loaded and the frame built.
    void fillPostLists();
    void tickStaffCategories();
    // Reads the frame's evaluees into its grid, then sets its buttons.
    void fillEvalueeGrid(platform::FlexGrid *grid, EvalueeList list);
    // The department tree, made and read when a picker first shows it.
    void ensureTreeView();
    void ensureDepartmentTree();
    void startAddingDepartments();
    void startAddingParties(platform::FlexGrid *grid);
    void setFramesEnabled(bool on);
    SchemeHeaderInput headerInput() const;
    QString lineText() const;

    void connectPostFrame();
    void connectDepartmentFrame();
    void connectPartyCombos();
    void connectPartyFrame(bool supplier);
    void refillPartyItems(bool supplier);
    // Floats the frame's category combo over the grid's current cell.
    void floatPartyCategory(bool supplier);
    void placePostPicker();
    void ensurePostList();
    void hidePostList();
    QStringList m_refreshDepts; // the grid's departments, for 更新全部对象
    std::unique_ptr<common::DepartmentTree> m_tree;
    bool m_firstShow = true;
    bool m_frameBuilt[4] = {};
    // What the last load read for the post frame.
    bool m_postListsRead = false;
    QStringList m_staffCategories, m_postCategories, m_tickedCodes;
};

void RegisterHeaderEditor();

// Places a cell picker button at the right end of the grid's current cell.
void PlaceCellButton(platform::FlexGrid *grid, QWidget *button);
// Floats a combo box over the grid's current cell and shows it.
void FloatCombo(platform::FlexGrid *grid, QComboBox *combo);

} // namespace evaluation::gui

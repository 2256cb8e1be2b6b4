// The objective-data settings window frm客观数据设置 (menu 客观数据设置): the
// item list, the item edit panel with the department picker, the raw-data
// grid with its cell, statement and drop-down editors, and the formula
// editor. Thin over evaluation/objective/objective_items.h.
#pragma once

#include "evaluation/objective/objective_items.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QWidget>
#include <memory>

class QMdiSubWindow;

namespace common { class DepartmentTree; }
namespace platform { class FlexGrid; }

namespace evaluation::objective::gui {

inline const QString SettingsScreen = QStringLiteral("frm客观数据设置");

// Item list columns.
enum ItemCol { ISeq, INumber, IName, ICategory, IDefault, IFormat, IShared, IDept, IFormula, IId, ItemCols };
// Raw-data grid columns.
enum RawCol { RSeq, RNumber, RName, RSelect, RGroup, RWhere, RCode, RObjName, RValue, RDefault, RParam, RId, RawCols };

class frm客观数据设置 : public QWidget {
public:
    explicit frm客观数据设置(QWidget *parent = nullptr);
    ~frm客观数据设置() override;

    // The list page and the edit panel (shown in front of the list).
    QStackedWidget *Pages = nullptr;
    QWidget *ListPage = nullptr, *Panel = nullptr;
    platform::FlexGrid *MSFlexGrid1 = nullptr; // items
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command4 = nullptr, *Command5 = nullptr, *Command3 = nullptr;

    // Edit panel: 0 number, 1 name, 2 default, 3 formula, 4 department, 5 precision.
    QLineEdit *Text1[6] = {};
    QComboBox *Combo1 = nullptr; // 对象类别
    QCheckBox *Check1 = nullptr; // 共用数据
    QPushButton *Command14 = nullptr, *Command6 = nullptr, *Command7 = nullptr, *Command8 = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QWidget *RawArea = nullptr;
    platform::FlexGrid *MSFlexGrid2 = nullptr; // raw-data rows
    QPushButton *Command9 = nullptr, *Command10 = nullptr, *Command11 = nullptr;

    // Editors of the raw-data grid.
    QLineEdit *Text3 = nullptr;       // cell editor
    QWidget *Picture5 = nullptr;      // statement editor
    QLabel *Label5 = nullptr;         // its caption
    QComboBox *Combo2 = nullptr;      // the provided queries
    QPlainTextEdit *Text2 = nullptr;
    QPushButton *Command12 = nullptr, *Command13 = nullptr;
    QPushButton *Command15 = nullptr; // ▼
    QListWidget *List1 = nullptr;     // field list
    QListWidget *List2 = nullptr;     // format list
    // Formula editor.
    QWidget *Picture6 = nullptr;
    QPlainTextEdit *Text4 = nullptr;
    QListWidget *List3 = nullptr;
    QPushButton *Command16 = nullptr, *Command17 = nullptr;

    bool addMode() const { return m_addMode; }

    // The window's own operations.
    void 客观数据列表();
    void 新增客观数据();
    void 修改客观数据();
    void 原始数据列表();
    QString 新增原始数据(int row);
    void 保存原始数据(int row);
    void 加载部门树();
    void 加载下级部门(const QString &parentCode, bool mayShowNonDaily);
    void 字段列表(const QString &selectText);
    bool 数据合法();

    void Form_Load();
    void MSFlexGrid1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command4_Click();
    void Command5_Click();
    void Command7_Click();
    void Command8_Click();
    void Command14_Click();
    void TreeView1_NodeClick(QTreeWidgetItem *node);
    void Command9_Click();
    void Command10_Click();
    void Command11_Click();
    // Editors.
    void MSFlexGrid2_Click();
    void openCellEditor();
    void hideEditors();
    void Text3_Return();
    void Command12_Click();
    void Command13_Click();
    void Command15_Click();
    void List1_Click();
    void List2_Click();
    void Command6_Click();
    void List3_Click();
    void Text4_Click();
    void Command16_Click();
    void Command17_Click();

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void buildListPage();
    void buildPanel();
    void buildEditors();
    void layoutPanel();
    void writeItemRow(int row, const ObjectiveItem &item);
    void openPanel(bool add);
    void removeListRow(int row);
    void Form_Activate();

    std::unique_ptr<common::DepartmentTree> m_tree;
    bool m_addMode = false;
    bool m_loaded = false;
    QPointer<QMdiSubWindow> m_sub;
};

void RegisterSettingsWindow();

} // namespace evaluation::objective::gui

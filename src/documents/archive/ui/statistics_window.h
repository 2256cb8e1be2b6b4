// The routing statistics screen frmXZ文件流转统计 (menu item 文件流转情况统计).
#pragma once

#include "documents/archive/statistics.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QWidget>

namespace platform {
// Only pointers to the grid are used here, so a declaration is enough.
class FlexGrid;
}

namespace documents::archive::gui {

inline const QString StatisticsScreen = QStringLiteral("frmXZ文件流转统计");

// The widgets are raw pointers because each has a Qt parent inside this window, which deletes it.
// The constructor sets them all, so none is null afterwards.
class frmXZ文件流转统计 : public QWidget {
public:
    explicit frmXZ文件流转统计(QWidget *parent = nullptr);

    QLabel *Label5;
    platform::FlexGrid *MSFlexGrid1;
    QPushButton *Command4, *Command5, *Command6; // 统计条件, 输出EXCEL, 退出
    QWidget *Picture3;                          // criteria panel
    QTreeWidget *TreeView1;
    QCheckBox *Check1;                          // 全选
    QDateEdit *DTPicker1, *DTPicker2;
    QRadioButton *Option1, *Option2;            // 已完成, 未完成
    QPushButton *Command1, *Command3;           // 统计, 关闭
    // Hidden until a click in the result grid's 详细 column moves it over that cell.
    QPushButton *Command9;                      // "…"
    QWidget *Picture2;                          // detail panel
    QLabel *txtFileNumber, *txtTitle, *txtWriter, *txtWriteDate, *txtSendDate, *txtDepartment, *txtStation,
        *txtEndDate;
    platform::FlexGrid *MSFlexGrid2;
    QPushButton *Label14;                       // 关闭 under the routing grid

    void 加载部门树();
    void 统计();
    // Works on the result grid's current row and fills the detail panel without showing it.
    void 显示文件流转详细();
    QStringList TickedDepartments() const;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void gridClick(int row, int col);
    void tickBranch(QTreeWidgetItem *item);
    // True while code sets check marks, which makes tickBranch return at once; whoever sets it
    // must clear it again.
    bool m_ticking = false;
};

} // namespace documents::archive::gui

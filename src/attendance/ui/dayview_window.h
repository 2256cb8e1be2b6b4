// The day attendance view (menu 员工考勤情况查看): a department's staff
// coloured by whether they are scheduled on a date, and one employee's
// punches of the day on a 24-hour axis with the out-of-office notes.
#pragma once

#include "attendance/dayview.h"

#include <QDate>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace common {
class DepartmentTree;
}
namespace platform {
class FlexGrid;
}

namespace attendance::gui {

inline const QString DayViewScreen = QStringLiteral("frm员工考勤情况");

// The 24-hour axis with its hour ticks and labels, a tag over the time of
// each punch and a tab per punch below the date line; a click on a tag or a
// tab chooses that punch.
class PunchAxis : public QWidget {
public:
    explicit PunchAxis(QWidget *parent = nullptr);

    void setPunches(const QList<Punch> &punches);
    const QList<Punch> &punches() const { return m_punches; }
    // The punch drawn on top (the chosen one), -1 for none.
    int front() const { return m_front; }
    void bringToFront(int k);
    std::function<void(int)> onPunchClicked;

    // Whole twips per hour, and the x of the hour tick h, in twips.
    int HourWidth() const;
    int tickX(int hour) const;
    // Where punch k's tag and tab are drawn (pixels). Tags of close punches
    // stand one above the other, each over its time.
    QRect tagRect(int k) const;
    int tagCentre(int k) const;
    // The level of each punch's tag: 0 on the axis, 1 a tag higher, ...
    QList<int> tagLevels() const;
    QRect tabRect(int k) const;
    int punchAt(const QPoint &p) const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QList<Punch> m_punches;
    int m_front = -1;
};

class frm员工考勤情况 : public QWidget {
public:
    explicit frm员工考勤情况(QWidget *parent = nullptr);
    ~frm员工考勤情况() override;

    QTreeWidget *TreeView1 = nullptr;
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    QPushButton *Command1 = nullptr; // 退出
    QFrame *Picture1 = nullptr;      // detail panel
    QDateEdit *DTPicker1 = nullptr;
    QLabel *Label1_3 = nullptr;      // employee line
    QPushButton *Command2 = nullptr; // 外出留言板
    QLabel *Label1_4 = nullptr;      // chosen punch
    PunchAxis *Axis = nullptr;
    QFrame *Picture4 = nullptr;      // notes panel
    QLabel *Label1_5 = nullptr;
    QPushButton *Command3 = nullptr; // 关闭
    platform::FlexGrid *MSFlexGrid2 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    // The personnel right level: 0 none, 1 the department's, 2 the post's.
    int RightLevel = 0;
    QString ListMonth;
    int GridColumns = 1;

    void 员工列表();
    void 刷新排班状况();
    // Expands every node above the tree's node of that index (from 1, in
    // the order the nodes were added).
    void 展开节点(int nodeIndex);
    bool 获取考勤机数据(const QString &jobNo);
    void 外出留言刷新(const QString &jobNo);

    void TreeView1_NodeClick(QTreeWidgetItem *node);
    void MSFlexGrid1_Click();
    void DTPicker1_Change();
    void choosePunch(int k);

    // Clicks the department node "$" + code as a user does; false when absent.
    bool clickDepartment(const QString &deptCode);
    // Clicks the grid cell of staff index n.
    void clickStaff(int n);
    // The grid cell of staff index n.
    QPair<int, int> cellOf(int n) const;

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layOutCells();
    // As many 1020-twip columns as the grid's width holds, at least one.
    int columnsThatFit() const;
    void clearDetail();
    QString currentJobNo() const;

    std::unique_ptr<common::DepartmentTree> m_tree;
    QList<StaffMember> m_staff;
    QSet<QString> m_scheduled;
};

} // namespace attendance::gui

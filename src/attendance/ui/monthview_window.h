// The month attendance view (menu 员工排班及出勤情况): a department's post
// holdings against the days of a month, coloured by day shift, night shift
// or rest, with a dot on the days that have punches.
#pragma once

#include <QPixmap>
#include <QSet>

#include "attendance/monthview.h"

#include <QString>
#include <QWidget>
#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QFrame;
class QPlainTextEdit;

namespace common {
class DepartmentTree;
}
namespace platform {
class FlexGrid;
}

namespace attendance::gui {

inline const QString MonthViewScreen = QStringLiteral("frm员工排班及出勤情况");

// One grid row's plan, kept for the day details: the planned times, the
// shift codes and the plan state of each day, and the job number.
struct RowRecord {
    QStringList DayTimes;
    QStringList DayShiftCodes;
    QVector<PlanState> Plan;
    QString JobNo;
    QSet<int> PunchDays; // the days of the month with punches
};

class frm员工排班及出勤情况 : public QWidget {
public:
    explicit frm员工排班及出勤情况(QWidget *parent = nullptr);
    ~frm员工排班及出勤情况() override;

    std::array<QRadioButton *, 2> Option1{}; // 按工号排序, 按岗位类别排序
    QTreeWidget *TreeView1 = nullptr;
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    QFrame *Picture1 = nullptr;
    std::array<QLineEdit *, 2> Text1{};       // year, month
    std::array<QToolButton *, 2> Command2{};  // the "…" buttons
    QListWidget *List1 = nullptr;             // years
    QListWidget *List2 = nullptr;             // months
    std::array<QLabel *, 5> Label4{};         // the legend boxes
    QPushButton *Command1 = nullptr;          // 退出
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusText = nullptr;

    QList<RowRecord> RowRecords;
    QList<std::pair<QString, QString>> AttendanceItems;
    QString RegularStartTime, RegularEndTime;
    QList<Shift> ShiftList;
    int RightLevel = 0;
    // How many times the grid was built (start-up builds it once).
    int GridBuilds = 0;

    // The day panel, the cell marker, the month punch panel and the
    // more-punches panel inside it.
    QFrame *Picture5 = nullptr;
    QFrame *Shape1 = nullptr;
    QLabel *Label1_10 = nullptr;
    std::array<QLabel *, 4> Label2{}; // planned start, end; actual start, end
    platform::FlexGrid *MSFlexGrid4 = nullptr;
    platform::FlexGrid *MSFlexGrid5 = nullptr;
    QPlainTextEdit *Text2 = nullptr;
    QToolButton *Image1_2 = nullptr;
    QFrame *Picture3 = nullptr;
    QFrame *Picture2 = nullptr;
    QLabel *Label1_8 = nullptr, *Label1_9 = nullptr;
    platform::FlexGrid *MSFlexGrid2 = nullptr;
    QToolButton *Image1_0 = nullptr;
    QFrame *Picture4 = nullptr;
    platform::FlexGrid *MSFlexGrid3 = nullptr;
    QToolButton *Image1_1 = nullptr;

    void 考勤情况(const QString &jobNo, const QString &day);
    void 考勤记录列表(const QString &firstDay, const QString &secondDay);
    void 考勤记录信息(const QString &jobNo, const QString &name, int gridRow, int rowCount);
    void MSFlexGrid1_Click();
    void MSFlexGrid2_Click();
    void hidePanels();
    // Clicks a cell of the month grid or of the month punch list.
    void clickCell(int row, int col);
    void clickPunchList(int row, int col);

    void 刷新考勤表考勤项目();
    qint64 获取班次颜色(const QString &shiftCode) const;
    void 员工列表();
    void monthChange();
    // Expands every node above the tree's node of that index (from 1, in
    // the order the nodes were added).
    void 展开节点(int nodeIndex);
    // Marks the days of grid row `row` that have punches, each mark on its
    // day's colour.
    void 员工考勤记录(int row);

    // Chooses a year or month from the pop-up lists as a user does.
    void chooseYear(int year);
    void chooseMonth(int month);
    // Clicks the department node "$" + code; false when absent.
    bool clickDepartment(const QString &deptCode);

    // The legend colours: day shift, night shift, rest.
    static QColor DayColour();
    static QColor NightColour();
    static QColor RestColour();

    // The opening size: the grid shows its columns and a week and more of
    // days (the MDI area narrows it to what it holds).
    QSize sizeHint() const override;

private:
    void TreeView1_NodeClick(QTreeWidgetItem *node);
    void fillGrid(const MonthGrid &grid);
    QPixmap dotOn(const QColor &background) const;
    void buildPanels();
    // The month punch list's columns fitted to its times and its width.
    void fitPunchListColumns();

    std::unique_ptr<common::DepartmentTree> m_tree;
    bool m_loading = true;
    bool m_allowed = false; // the selected department may be opened
    std::array<QPixmap, 4> m_dots; // the punch marks on each day colour
    int m_designedTimesWidth = 0;  // twips: 上下班时间 and a punch column as designed
    int m_designedPunchWidth = 0;
};

} // namespace attendance::gui

// The scorer set-up window frm考评数据输入部门设置 (caption "考评数据输入部门设置"),
// modal from the scheme hub's 设置考评数据输入部门 for one subjective item.
// Context: "Tag" = the item's 项目ID, "MS1.Tag" = the scheme type,
// "Combo6.Tag" = the item name, "Picture2.Tag" = the scheme's 标识ID,
// "Picture1.Tag" = the scheme type code.
//
// The group weights panel stands on the left; the group panels (upper,
// independent, lower, peer, self), the areas panel and the empty panel share
// the right-hand area, the one brought forward last being seen. The copy
// strip, the department tree and the pick lists float over it when shown.
#pragma once

#include "evaluation/scorers/scorer_setup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <functional>

namespace platform { class FlexGrid; }

namespace evaluation::scorers::gui {

inline const QString ScorerDialogName = QStringLiteral("frm考评数据输入部门设置");

// The workstation's tone for a refused key; tests replace it to count tones.
void SetBeepHook(std::function<void()> hook);
void Beep();

// One of the two range panels (upper and lower), by its controls.
struct RangePanel {
    QString group;
    QWidget *picture = nullptr;
    platform::FlexGrid *grid = nullptr;     // scorers: 序, 部门, 岗位, 范围, 权重, 对象, 对象组ID, ID
    platform::FlexGrid *areaGrid = nullptr; // 选, 对象所属部门, hidden
    QComboBox *areas = nullptr;
    QLineEdit *dept = nullptr;
    QPushButton *deptButton = nullptr;
    QComboBox *posts = nullptr;
    QLineEdit *range = nullptr;
    QPushButton *rangeButton = nullptr;
    QListWidget *rangeList = nullptr;
    QLineEdit *weight = nullptr;
    QLineEdit **composition = nullptr; // four boxes: A, B, C, sum
    QPushButton *add = nullptr, *ok = nullptr, *del = nullptr;
};

class frm考评数据输入部门设置 : public QDialog {
public:
    explicit frm考评数据输入部门设置(QWidget *parent = nullptr);

    // The hand-over.
    qint64 itemId() const;
    QString schemeType() const;
    QString itemName() const;
    qint64 schemeId() const;
    bool twoGroup() const;

    // Group weights panel.
    QWidget *Picture2 = nullptr;
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    QLineEdit *Text1 = nullptr; // 权重合计
    QLineEdit *Text2 = nullptr; // the floating weight editor
    QPushButton *Command4 = nullptr;  // 去设置
    QPushButton *Command1 = nullptr;  // 权重保存
    QPushButton *cmd_exit = nullptr;  // 退出
    QPushButton *Command2 = nullptr;  // 复制考评数据输入部门
    QPushButton *Command18 = nullptr; // 考评对象区域设置
    QPushButton *Command22 = nullptr; // 区域设置应用到全部项目

    // The right-hand area and its panels.
    QWidget *Right = nullptr;
    QStackedWidget *Panels = nullptr;
    QWidget *Picture3 = nullptr, *Picture4 = nullptr, *Picture5 = nullptr, *Picture6 = nullptr, *Picture7 = nullptr,
            *Picture8 = nullptr, *Picture9 = nullptr;

    // Floating: the copy strip, the department tree, the evaluee department list.
    QWidget *Picture1 = nullptr;
    QComboBox *Combo3 = nullptr; // 源考评体系
    QComboBox *Combo4 = nullptr; // 源考评项目
    QPushButton *Command3[2] = {}; // 复制确定, 退出
    QTreeWidget *TreeView1 = nullptr;
    QListWidget *List3 = nullptr;

    // Upper panel.
    platform::FlexGrid *MS1 = nullptr, *MSFlexGrid2 = nullptr;
    QComboBox *Combo8 = nullptr, *Combo1 = nullptr;
    QLineEdit *Text4 = nullptr, *Text5 = nullptr, *Text6 = nullptr;
    QLineEdit *Text3[4] = {};
    QPushButton *Command6 = nullptr, *Command5 = nullptr, *Cmd_Add = nullptr, *Cmd_Ok = nullptr, *Cmd_Del = nullptr;
    QListWidget *List1 = nullptr;
    // Lower panel.
    platform::FlexGrid *MSFlexGrid5 = nullptr, *MSFlexGrid4 = nullptr;
    QComboBox *Combo7 = nullptr, *Combo5 = nullptr;
    QLineEdit *Text10 = nullptr, *Text11 = nullptr, *Text9 = nullptr;
    QLineEdit *Text12[4] = {};
    QPushButton *Command11 = nullptr, *Command12 = nullptr, *Command13 = nullptr, *Command14 = nullptr, *Command15 = nullptr;
    QListWidget *List2 = nullptr;
    // Independent panel.
    platform::FlexGrid *MSFlexGrid3 = nullptr;
    QLineEdit *Text8 = nullptr, *Text7 = nullptr;
    QComboBox *Combo2 = nullptr;
    QPushButton *Command7 = nullptr, *Command8 = nullptr, *Command9 = nullptr, *Command10 = nullptr;
    // Peer and self panels.
    QCheckBox *Check1 = nullptr, *Check2 = nullptr, *Check3 = nullptr;
    QLineEdit *Text13 = nullptr, *Text14 = nullptr;
    QPushButton *Command16 = nullptr, *Command17 = nullptr;
    // Areas panel.
    QComboBox *Combo6 = nullptr;
    platform::FlexGrid *MSFlexGrid6 = nullptr;
    QPushButton *Command19 = nullptr, *Command20 = nullptr, *Command21 = nullptr;

    // The area marks: free, in the area being changed (red dot), in another
    // area (grey dot); the area grids' ticks are the first two.
    QPixmap Image1[3];

    // ---- Procedures (the window's method table) ----
    void Form_Activate();
    void 获取组别权重();
    double 组别权重合计() const;
    int 获取评分部门设置情况(const QString &group) const;
    void 刷新部门树();
    void MSFlexGrid1_Click();
    void Command1_Click(); // 权重保存
    void Command4_Click(); // 去设置
    void pickerClick(const QString &target); // Command6, Command7, Command11
    void TreeView1_NodeClick(QTreeWidgetItem *node);
    void List3_Click();
    void fillPosts(QLineEdit *dept, QComboBox *posts);

    // Upper and lower groups.
    void 上评组信息刷新();
    void 下评组信息刷新();
    // Fills the upper scorer grid with the item's upper scorers.
    void 上评组列表填充();
    // Ticks the area grid's departments of the area chosen in the list, and
    // unticks every other (all of them with no area chosen).
    void 区域部门标记(const QComboBox *areas, platform::FlexGrid *areaGrid);
    QString 区域对象(const platform::FlexGrid *areaGrid) const;
    double 部门区域权重(const QString &dept, const QString &range, const platform::FlexGrid *grid, qint64 areaId) const;
    double 全部对象权重(const platform::FlexGrid *grid) const;
    void 自动计算全部对象权重(platform::FlexGrid *grid, QLineEdit *box);
    void rangeAddClick(RangePanel &p);
    void rangeOkClick(RangePanel &p);
    void rangeDelClick(RangePanel &p);
    void rangeGridClick(RangePanel &p);
    void rangeListClick(RangePanel &p);
    void areaComboClick(RangePanel &p);
    void MSFlexGrid4_Click();
    void Text12_Enter();
    RangePanel Upper, Lower;

    // Independent, peer and self groups.
    void 独评组信息刷新();
    void 互评组信息刷新();
    void 自评组信息刷新();
    void MSFlexGrid3_Click();
    void Command8_Click();
    void Command9_Click();
    void Command10_Click();
    void Command16_Click();
    void Command17_Click();

    // Areas.
    void 获取对象部门();
    void 获取区域组设置();
    bool 区域未覆盖();
    void 取消新增区域选择();
    void 新区域保存(const QString &objects);
    void 区域保存(const QString &objects);
    void Command18_Click();
    void Combo6_Click();
    void MSFlexGrid6_Click();
    void Command19_Click();
    void Command20_Click();
    void Command21_Click();
    void Command22_Click();
    // The area department list: one entry per area, in the area lists' order.
    QStringList AreaObjects;
    QList<int> AreaNumbers; // their 流水号, in the same order
    QString NewAreaLabel;
    int NewAreaNumber = 0;

    // Copying.
    void 获取考评体系列表();
    void Command2_Click();
    void Combo3_Click();
    bool 复制标准(int &code);
    void Command3_Click(int index);

    // The mark of a row of an area grid (MSFlexGrid2/4/6): 0, 1 or 2.
    static int RowMark(const platform::FlexGrid *grid, int row);
    void setRowMark(platform::FlexGrid *grid, int row, int mark) const;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWeightsPanel();
    void buildRangePanel(RangePanel &p, const QString &title);
    void buildIndependentPanel();
    void buildPeerSelfPanels();
    void buildAreasPanel();
    void buildCopyStrip();
    void bringForward(QWidget *panel);
    void toggleFloating(QWidget *w);
    void placeTree();
    void fillRangeGrid(RangePanel &p);
    void recomputeSum(RangePanel &p);
    std::array<double, 3> compositionShown(const RangePanel &p) const;
    void showComposition(RangePanel &p, const std::array<double, 3> &parts);
    qint64 chosenAreaId(const QComboBox *areas) const;
    QString chosenAreaObjects(const QComboBox *areas) const;
    void refreshIndependentWeightCell(double sum);
    QStringList weightCells() const;
    bool m_firstShow = true;
    bool m_activating = false;
    bool m_treeStale = true;
};

void RegisterScorerWindow();

} // namespace evaluation::scorers::gui

// The result viewing window frm考评结果察看 (caption "考评结果察看"): the
// schemes the session department and post are responsible for, a scheme's
// rounds, a round's sheets with ticks, the shown sheet's items with states,
// tints and weighted total; publishing the ticked sheets, refreshing the
// objective data, editing an objective item's score; and the three detail
// panels (posts that have not scored, opinions, scorers' explanations).
#pragma once

#include "results_ui.h"

#include "evaluation/results/publishing.h"
#include "evaluation/results/result_view.h"
#include "evaluation/rounds/objective_values.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>

namespace platform { class FlexGrid; }

namespace evaluation::results::gui {

inline const QString ViewerScreen = QStringLiteral("frm考评结果察看");

// Item grid columns.
enum ViewerColumn {
    VcNo = 0, VcName, VcType, VcStandard, VcData, VcWeight, VcScore, VcState, VcExplain,
    VcNumber, VcDirect, VcGrade, VcId, ViewerColumns
};

class frm考评结果察看 : public ResultWindow {
public:
    explicit frm考评结果察看(QWidget *parent = nullptr);

    QComboBox *Combo1 = nullptr;      // schemes
    QComboBox *Combo2 = nullptr;      // rounds
    QListWidget *List1 = nullptr;     // sheets, ticked for publishing
    QPushButton *Command2 = nullptr;  // 选择全部
    QPushButton *Command3 = nullptr;  // 取消选择
    QPushButton *Command7 = nullptr;  // 考评意见浏览
    QPushButton *Command5 = nullptr;  // 未打分部门查询
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    QPushButton *Command9 = nullptr;  // 查看, over the clicked row's 查看说明 cell
    QGroupBox *Frame1 = nullptr;
    QGroupBox *Frame2 = nullptr;      // 客观数据修改
    QLineEdit *Text1[2] = {};         // item name, value
    QComboBox *Combo3 = nullptr;      // grades
    QStackedWidget *ValueStack = nullptr;
    QPushButton *Command1 = nullptr;  // 确定
    QLineEdit *Text2 = nullptr;       // the weighted total
    QPushButton *Command12 = nullptr; // 重新获取客观数据
    QPushButton *Command4 = nullptr;  // 考评结果确认公布
    QPushButton *Command11 = nullptr; // 退出
    QStatusBar *StatusBar1 = nullptr;
    // The detail panels.
    QWidget *Picture1 = nullptr;
    platform::FlexGrid *MSFlexGrid2 = nullptr;
    QPushButton *Command6 = nullptr;
    QWidget *Picture2 = nullptr;
    platform::FlexGrid *MSFlexGrid3 = nullptr;
    QPushButton *Command8 = nullptr;
    QWidget *Picture3 = nullptr;
    platform::FlexGrid *MSFlexGrid4 = nullptr;
    QPushButton *Command10 = nullptr;

    // Window state.
    bool SchemesLoaded = false;
    bool SelectingAll = false;
    QList<bool> SheetPublished;
    QList<QDateTime> SheetStartDates, SheetEndDates;
    QList<double> GradeScores;
    QList<GradeBand> GradeBands;
    QList<ItemFullMark> ItemFullMarks;
    QList<rounds::ObjectiveValue> ObjectiveValues;
    int ObjectiveValueCount = 0;

    // Procedures.
    QString 状态(const SheetItem &item, int row);
    void 计算考评分();
    void 获取满分值();
    double 获取等级满分值(qint64 item, const QString &grade);
    void 处理未打分(qint64 sheet);
    double 计算考评分值(qint64 sheet);
    void 获取客观数据();
    void 采集客观数据();

    // Events.
    void Combo1_Click();
    void Combo2_Click();
    void List1_Click();
    void Command2_Click();
    void Command3_Click();
    void MSFlexGrid1_Click();
    void Command1_Click();
    void Command4_Click();
    void Command12_Click();
    void Command5_Click();
    void Command7_Click();
    void Command9_Click();

    qint64 schemeId() const;
    // The chosen round; nullptr when none.
    const RoundKey *round() const;
    qint64 currentSheet() const;
    // Ticks entry `index` as a user's click does.
    void setTicked(int index, bool on);
    bool ticked(int index) const;

protected:
    void onActivate() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void clearItemGrid();
    void layoutPanels();
    QList<RoundKey> m_rounds;
    int m_editMode = 0; // 1 direct, 2 grade, 3 range; the old tag of 确定
};

void RegisterViewer();

} // namespace evaluation::results::gui

// The budget plan windows: frm预算计划审批, where an approver decides the
// plans waiting for a step of their department and post, and frm预算计划查询,
// which lists a department's plans over a range of years, shows a plan's
// lines and compares two plans subject by subject. Thin shells over the plan
// modules of src/budgets.
#pragma once

#include "budget_ui.h"
#include "budgets/cmdlyssp.h"
#include "budgets/plan_records.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QWidget>
#include <array>

namespace platform {
class FlexGrid;
}

namespace budgets::gui {

class frm预算计划审批 : public QWidget {
public:
    explicit frm预算计划审批(QWidget *parent = nullptr);

    std::array<QLabel *, 3> Label1{};
    QListWidget *List1 = nullptr;
    QCheckBox *Check1 = nullptr;          // 显示已经审批过的计划
    QPushButton *Command1 = nullptr;      // 同意
    QPushButton *Command2 = nullptr;      // 不同意
    QPushButton *Command3 = nullptr;      // 调阅已审批过的预算
    QPushButton *Command4 = nullptr;      // 输出至Excel文件
    QPushButton *Command5 = nullptr;      // 打印预算计划
    QPushButton *Command6 = nullptr;      // 保存审批意见
    platform::FlexGrid *MSFlexGrid1 = nullptr; // the plan grid
    platform::FlexGrid *MSFlexGrid2 = nullptr; // the step grid
    QGroupBox *Frame1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QPlainTextEdit *Text1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    QString CurrentPlanNo;
    bool IsParallel = false;

    void Form_Activate();
    void FillPlanList();
    void 读取计划列表();
    void FillPlanGrid();
    void FillStepGrid();
    QString FindName(const QDateTime &on, const QString &postCode);
    // Selects the worklist item at `row` as a click does.
    void selectPlan(int row);

    void Command1_Click();
    void Command2_Click();
    void Command6_Click();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void fitOpinionColumn();
    void decide(bool agree);
    bool planSelected();
    void refreshAfterDecision();
    void resetGrids();
    void updateButtons();

    cmdlYSSP m_data;
    bool m_selected = false;      // a plan chosen since the last decision
    bool m_listRead = false;      // the list read by the opening, not yet by an activation
    bool m_readOnly = false;      // the chosen plan is a decided one (Check1)
    bool m_schemeKnown = false;   // IsParallel was read for the current plan
    QSet<QString> m_decidedItems; // worklist items added by Check1
};

class frm预算计划查询 : public QWidget {
public:
    explicit frm预算计划查询(QWidget *parent = nullptr);

    QComboBox *Combo1 = nullptr;
    std::array<QLineEdit *, 2> Text1{};
    QListWidget *List1 = nullptr;
    QListWidget *List2 = nullptr;
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    QPushButton *Command1 = nullptr; // 比较
    QPushButton *Command2 = nullptr; // 输出至Excel
    QPushButton *Command3 = nullptr; // 打印
    QPushButton *Command4 = nullptr; // 退出
    QPushButton *Command5 = nullptr; // 确定
    QPushButton *Command6 = nullptr; // 取消
    QFrame *Picture1 = nullptr;      // the comparison panel
    QStatusBar *StatusBar1 = nullptr;

    QString SelectedPlanNo;

    void FillDeptCombo();
    void LoadPlanList(int fromYear, int toYear, const QString &deptNo);
    void LoadComparePlanList();
    void ShowPlanLines(const QList<PlanLine> &lines);
    void Combo1_Click();
    void List1_Click();
    void Command1_Click();
    void Command5_Click();
    // The year boxes' key filter: returns the key to keep or 0 (with a beep).
    int Text1_KeyPress(int index, int keyAscii);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void yearRangeEntered();
    cmdlYSSP m_data;
};

} // namespace budgets::gui

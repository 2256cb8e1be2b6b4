// The performance plan window frm合同履行计划 (caption "合同履行控制节点计划"),
// a modal dialog. Context: "合同编号", "合同名称" and "Tag", the mode: "编辑"
// edits the nodes, anything else records their checks.
#pragma once

#include "contracts/performance_plan.h"

#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>

namespace platform { class FlexGrid; }

namespace contracts::gui {

inline const QString PlanWindowName = QStringLiteral("frm合同履行计划");

class frm合同履行计划 : public QDialog {
public:
    explicit frm合同履行计划(QWidget *parent = nullptr);

    QLineEdit *Text4[2] = {}; // contract number, contract name
    // Editing view.
    QGroupBox *Frame2 = nullptr;
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    QLineEdit *Text1 = nullptr;       // 阶段
    QPlainTextEdit *Text2 = nullptr;  // 要求
    QLineEdit *Text3 = nullptr;       // 时间节点
    QPushButton *Command3 = nullptr;  // 新增 / 取消新增
    QPushButton *Command1 = nullptr;  // 确定
    QPushButton *Command4 = nullptr;  // 删除
    QPushButton *Command2 = nullptr;  // 关闭
    // Check view.
    QWidget *Picture1 = nullptr;
    platform::FlexGrid *MSFlexGrid2 = nullptr;
    QPlainTextEdit *Text5 = nullptr;  // 完成情况
    QLineEdit *Text6 = nullptr;       // 检查人
    QDateEdit *DTPicker1 = nullptr;   // 检查日期
    QPushButton *Command5 = nullptr;  // 确定
    QPushButton *Command6 = nullptr;  // 退出

    bool editing() const;
    bool adding() const;
    void load();
    void MSFlexGrid1_Click();
    void Command3_Click();
    void Command1_Click();
    void Command4_Click();
    void MSFlexGrid2_Click();
    void Command5_Click();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void setAdding(bool on);
    void writeNode(platform::FlexGrid *grid, int row, const PlanNode &n);
    QStackedLayout *m_stack = nullptr;
    qint64 currentId(platform::FlexGrid *grid) const;
    void renumber(platform::FlexGrid *grid, int from);
};

void RegisterPlanWindow();

} // namespace contracts::gui

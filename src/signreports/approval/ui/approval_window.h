// The sign-report approval window frmQVT签报审批 (menu item 签报审批): the
// session post's routing steps by estate (pending, or those it decided), the
// chosen report with its kind's details, household lines and attachments,
// and the decisions on the chosen step. Controls keep the names of the form
// (Label1(0) is Label1_0).
#pragma once

#include "platform/flexgrid.h"
#include "signreports/legacy/ui/legacy_apply_ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <array>
#include <memory>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>

namespace common { class DepartmentTree; }

namespace signreports::gui {

inline const QString ApprovalWindowScreen = QStringLiteral("frmQVT签报审批");

// Item data of the worklist nodes.
enum ApprovalNodeRole { NodeKeyRole = Qt::UserRole, NodeStepIdRole, NodeTagRole };

class frmQVT签报审批 : public QWidget {
public:
    explicit frmQVT签报审批(QWidget *parent = nullptr);
    ~frmQVT签报审批() override;

    // List switch and worklist.
    QLabel *Label2_1 = nullptr;
    QRadioButton *Option1_0 = nullptr; // 未审批
    QRadioButton *Option1_1 = nullptr; // 已审批
    QTreeWidget *TreeView1 = nullptr;

    // Detail panel.
    QGroupBox *Frame1 = nullptr;
    QWidget *Picture1 = nullptr;
    QLabel *Label1_0 = nullptr;   // title line
    QPlainTextEdit *Text1 = nullptr; // 事由
    QLineEdit *Text2 = nullptr;   // 拟稿人
    QLineEdit *Text3 = nullptr;   // 拟稿日期
    QLineEdit *Text6 = nullptr;   // 提交日期
    QLabel *Label1_19 = nullptr;  // 签报性质
    QGroupBox *Frame2 = nullptr;  // 长期减免
    QLineEdit *Text5[6] = {};
    QGroupBox *Frame4 = nullptr;  // 一次性减免
    QLineEdit *Text4[7] = {};
    QGroupBox *Frame6 = nullptr;  // 业主更名签报
    QLineEdit *Text11[3] = {};
    QGroupBox *Frame3 = nullptr;  // 收费标准调整签报
    QLineEdit *Text10[4] = {};
    QPushButton *Command12 = nullptr; // 查看调整业户信息
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QListWidget *ListView1 = nullptr; // attachments

    // Opinion and buttons.
    QLabel *Label6 = nullptr;
    QPlainTextEdit *Text8 = nullptr;
    QPushButton *Command3 = nullptr; // 查看其他审批人意见
    QPushButton *Command4 = nullptr; // 添加审批环节
    QPushButton *Command1 = nullptr; // 同意
    QPushButton *Command2 = nullptr; // 不同意
    QPushButton *Command5 = nullptr; // 退出
    QStatusBar *StatusBar1 = nullptr;

    // Household list panel.
    QFrame *Picture4 = nullptr;
    platform::FlexGrid *MSFlexGrid3 = nullptr;
    QPushButton *Command13 = nullptr; // 关闭窗口

    // Opinions panel.
    QGroupBox *Frame5 = nullptr;
    platform::FlexGrid *MSFlexGrid2 = nullptr;
    QLabel *Label2_10 = nullptr;
    QPlainTextEdit *Text7 = nullptr;
    QPushButton *Command6 = nullptr; // 关闭

    // Add-step panel.
    QFrame *Picture3 = nullptr;
    QLabel *Label2_2 = nullptr;
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    QTreeWidget *TreeView2 = nullptr;
    QLineEdit *Text9 = nullptr;       // 部门
    QPushButton *Command8 = nullptr;  // drops the department tree down
    QComboBox *Combo1 = nullptr;      // 岗位
    QPushButton *Command9 = nullptr;  // 添加 / 取消删除
    QPushButton *Command10 = nullptr; // 删除
    QPushButton *Command11 = nullptr; // 确定
    QPushButton *Command7 = nullptr;  // 关闭添加审批环节窗口

    // Shared state of the shown report.
    QString Text1Tag;          // 文号字 of the report shown; empty when none
    QStringList CurrentStepInfo; // 流程序, auxiliary flag, 顺序
    QString CurrentReportKind;
    QString CurrentDeptCategory;
    QString Picture1Tag, Picture3Tag;

    void 审批列表();
    void 已审批列表();
    void 显示签报单(const QString &key);
    void 减免签报显示(const QString &typeDetail, const QString &number);
    void 更名签报显示(const QString &number);
    void 显示清单(const QString &number);

    void TreeView1_NodeClick(QTreeWidgetItem *node);
    void Option1_Click(int index);
    void Command1_Click(); // 同意
    void Command2_Click(); // 不同意
    void Command3_Click(); // opinions panel
    void Command12_Click();
    void ListView1_DblClick();
    void MSFlexGrid2_Click();
    void Command4_Click();  // opens the add-step panel
    void Command8_Click();
    void 加载部门树();
    void 加载下级部门(const QString &parentCode, bool nonDailyRight);
    void TreeView2_NodeClick(QTreeWidgetItem *node);
    void Command9_Click();
    void MSFlexGrid1_Click();
    void Command10_Click();
    void Command11_Click();

    // The apply routines of the legacy reports: each takes a legacy number
    // and returns whether the report was applied. Nothing in the window
    // calls them.
    bool 产权变更处理(const QString &number) { return legacy::gui::ApplyPropertyChangeReport(number); }
    bool 迁出处理(const QString &number) { return legacy::gui::ApplyMoveOutReport(number); }
    bool 房屋性质变更处理(const QString &number) { return legacy::gui::ApplyNatureChangeReport(number); }
    bool 一次性减免处理(const QString &number) { return legacy::gui::ApplyOneTimeReductionReport(number); }
    bool 长时减免处理(const QString &number) { return legacy::gui::ApplyLongTermReductionReport(number); }
    bool 收费标准调整处理(const QString &number) { return legacy::gui::ApplyStandardAdjustmentReport(number); }
    bool 新进户签报自动修改(const QString &number) { return legacy::gui::ApplyNewHouseholdReport(number); }
    bool 业户更名签报自动修改(const QString &number) { return legacy::gui::ApplyRenameReport(number); }

private:
    void build();
    // The worklist (decided: the reports decided) read and shown (throws);
    // showList says a failure in its box.
    void buildList(bool decided);
    void showList(bool decided);
    void 清空签报显示();
    void setButtons(bool agree, bool disagree, bool opinions, bool addStep);
    void removeDecidedNode(QTreeWidgetItem *node);
    void decide(bool agree);
    void buildAddStepPanel(int left, int width, int height);
    void endPick();
    QTreeWidgetItem *m_shownNode = nullptr; // the report node whose report is shown
    // The household list's character advances in the window's font, each
    // measured once (kept while the font stays the same): pages of 256
    // characters by the high byte, made when one of theirs is first
    // measured; -1 where a character is not measured yet.
    QFont m_advancesFont;
    std::array<std::unique_ptr<std::array<qint16, 256>>, 256> m_advances;
    std::unique_ptr<common::DepartmentTree> m_departments;
};

} // namespace signreports::gui

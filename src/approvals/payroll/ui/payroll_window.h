// Payroll approval (menu 工资单审批): the sheets pending at the session's
// department and post as a tree, the chosen sheet as a pivot of employees by
// salary items, its note, its approval history and the decisions.
#pragma once

#include "approvals/payroll/payroll.h"

#include <QIcon>
#include <QWidget>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform { class FlexGrid; }

namespace approvals::gui {

inline const QString PayrollScreen = QStringLiteral("frm工资单审批");

class frm工资单审批 : public QWidget {
public:
    explicit frm工资单审批(QWidget *parent = nullptr);

    QTreeWidget *TreeView1 = nullptr;
    QLabel *Label1_0 = nullptr;
    platform::FlexGrid *MSFlexGrid1 = nullptr; // the sheet
    platform::FlexGrid *MSFlexGrid3 = nullptr; // the structure template (hidden)
    QLabel *Label1_5 = nullptr;
    QPlainTextEdit *Text2 = nullptr;           // the sheet's note
    QLabel *Label1_1 = nullptr;
    QPlainTextEdit *Text1 = nullptr;           // the opinion
    QLabel *Label1_4 = nullptr;
    platform::FlexGrid *MSFlexGrid2 = nullptr; // the approval history
    QFrame *Frame1 = nullptr;
    QPushButton *Command1 = nullptr;           // 同意
    QPushButton *Command2 = nullptr;           // 不同意
    QPushButton *Command5 = nullptr;           // 退出
    QStatusBar *StatusBar1 = nullptr;

    // The worklist, built when the window loads.
    void LoadWorklist();
    // Shows the sheet of a node, as a click on it does.
    void ShowNode(QTreeWidgetItem *node);
    void 工资结构(const QString &typeNo, int payDay);
    void 工资单审批情况列表(const QString &sheetNo);
    void 结束处理(bool passed);

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void 工资单显示(const QString &sheetNo);
    void decide(bool agree);
    void clearSheet();
    void layOut();

    payroll::SheetTemplate m_template;
    QString m_sheetNo; // the sheet shown, "" when none
    bool m_activated = false;
    QIcon m_nodeIcon; // the worklist nodes' picture, made on the first load
};

} // namespace approvals::gui

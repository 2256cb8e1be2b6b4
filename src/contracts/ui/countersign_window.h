// The contract countersign window Frm合同会签 (menu item 合同会签): the
// worklist of the session's department and post on the left, the chosen
// contract's sheet on the right with its files, the plan buttons, the
// opinions so far and the decision buttons. The worklist is rebuilt on every
// activation of the window.
#pragma once

#include "contracts/contract_files.h"
#include "contracts/countersign.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTreeWidget>
#include <QWidget>
#include <functional>

class QMdiSubWindow;

namespace platform { class FlexGrid; }

namespace contracts::gui {

inline const QString CountersignScreen = QStringLiteral("Frm合同会签");
// The receipt and payment plan window of a contract (another area's).
inline const QString PaymentPlanDialog = QStringLiteral("frm合同收付款计划设置");

// A picture item or file tile of the files panel.
class FileItem : public QLabel {
public:
    explicit FileItem(QWidget *parent) : QLabel(parent) {}
    std::function<void()> clicked;
    std::function<void()> doubleClicked;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
};

class Frm合同会签 : public QWidget {
public:
    explicit Frm合同会签(QWidget *parent = nullptr);

    QTreeWidget *TreeView1 = nullptr;
    QWidget *Picture2 = nullptr;
    QFrame *Picture3 = nullptr;
    // Text1(0)..Text1(11); the clauses (7) and the opinion box (10) are
    // several lines high and live in Text1_7 and Text1_10.
    QLineEdit *Text1[12] = {};
    QPlainTextEdit *Text1_7 = nullptr;
    QPlainTextEdit *Text1_10 = nullptr;
    QLabel *Label1_9 = nullptr;   // 含税金额 / 不含税金额
    QLabel *Label1_16 = nullptr;  // 对方单位是合格供方
    QLabel *Label1_17 = nullptr;  // 共 N 天
    QLabel *Label1_29 = nullptr;  // the signatories row
    QPushButton *Command16 = nullptr; // 履行计划
    QPushButton *Command7 = nullptr;  // 收款计划 / 付款计划
    QGroupBox *Frame3 = nullptr;      // 合同资料或附件
    QWidget *Picture4 = nullptr;      // viewport
    QWidget *Picture7 = nullptr;      // item panel
    QScrollBar *VScroll1 = nullptr;
    QList<FileItem *> Image1;         // picture items
    QList<FileItem *> Label3;         // file tiles
    QGroupBox *Frame1 = nullptr;      // 您的审批意见
    QWidget *Picture10 = nullptr;
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    QPushButton *Command27 = nullptr; // 关闭
    QWidget *Picture1 = nullptr;
    QWidget *Picture5 = nullptr;
    QPushButton *Command2 = nullptr;  // 同意
    QPushButton *Command3 = nullptr;  // 保存审批意见
    QPushButton *Command1 = nullptr;  // 不同意
    QPushButton *Command9 = nullptr;  // 他人审批情况
    QPushButton *Command6 = nullptr;  // 退出
    QStatusBar *StatusBar1 = nullptr;

    void 刷新待审合同();
    void 清空合同显示();
    void 显示合同信息(const QString &contractNo);
    void 审批列表(const QString &contractNo);
    void 附件列表(qint64 contractId);
    void 清空附件();
    void 单级流转处理();
    void 多级流转处理();

    void Form_Activate();
    void TreeView1_NodeClick(QTreeWidgetItem *node);
    void Command2_Click(); // agree
    void Command1_Click(); // disagree
    void Command3_Click(); // save the opinion
    void Command16_Click();
    void Command7_Click();
    void VScroll1_Change(int value);
    void fileTileClick(int index);
    void fileTileDblClick(int index);

    // The tree node of a key ("B" + department, "H" + contract), or null.
    QTreeWidgetItem *node(const QString &key) const;

public:
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void setDecisionButtons(bool on);
    void decide(bool agree);
    void layOutSheet();
    void layOutFiles();
    FileItem *newItem(bool picture);
    void enableDecisions(bool on);

    bool m_firstShow = true;
    QPointer<QMdiSubWindow> m_subWindow;
    QString m_workFolder;
    DecisionResult m_lastDecision;
    int m_fileRows = 0;
};

void RegisterCountersignWindow();

} // namespace contracts::gui

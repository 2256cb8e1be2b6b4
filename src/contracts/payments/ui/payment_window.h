// The contract payment window frm合同付款处理 (caption "合同付款处理"): pays
// ticked rows of one contract's payment plan through a new expense claim.
// No menu or window opens it: it is in the dialog registry, opened by name
// with its contract as context: "合同编号" (required), and optionally
// "合同名称", "合同金额", "科目代号", "经办部门" with "经办部门编号", and
// "对方单位"; what is not handed over is taken from the contract (合同信息).
// The work of the first showing (the plan rows, account, bank, handlers)
// runs once.
#pragma once

#include "contracts/payments/payment_submit.h"

#include <QDialog>
#include <QPixmap>
#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform { class FlexGrid; }

namespace contracts::payments::gui {

inline const QString PaymentWindowName = QStringLiteral("frm合同付款处理");

class frm合同付款处理 : public QDialog {
public:
    explicit frm合同付款处理(QWidget *parent = nullptr);

    // 合同信息
    QGroupBox *Frame1 = nullptr;
    std::array<QLineEdit *, 5> Text3{}; // 编号, 名称, 总金额, 已付金额, 应付余额
    std::array<QLabel *, 25> Label1{};  // the captions (sparse)
    // 付款计划表
    QGroupBox *Frame2 = nullptr;
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    QLineEdit *Text2 = nullptr; // the amount editor over column 6
    // 本次付款信息
    QGroupBox *Frame3 = nullptr;
    QLineEdit *Text1 = nullptr;  // 付款金额
    QPushButton *Command4 = nullptr; // 分摊
    QComboBox *Combo1 = nullptr; // 付款方式
    QComboBox *Combo2 = nullptr; // 性质
    QComboBox *Combo3 = nullptr; // 类别
    QLineEdit *Text9 = nullptr;  // 科目名称
    QLineEdit *Text10 = nullptr; // 科目代号
    QPushButton *Command5 = nullptr; // … (account picker)
    QFrame *Picture2 = nullptr;  // one-matter strip
    QPlainTextEdit *Text11 = nullptr; // 支付理由
    QPushButton *Command8 = nullptr;  // 详细
    QLineEdit *Text8 = nullptr;  // 经办部门
    QComboBox *Combo4 = nullptr; // 经办人
    QLineEdit *Text4 = nullptr;  // 发票编号
    QLineEdit *Text5 = nullptr;  // 对方单位
    QLineEdit *Text6 = nullptr;  // 对方开户银行
    QLineEdit *Text7 = nullptr;  // 对方银行帐号
    QDateEdit *DTPicker1 = nullptr; // 付款日期
    QCheckBox *Check1 = nullptr; // 采用一事一报格式
    QPushButton *Command1 = nullptr; // 确定
    QPushButton *Command3 = nullptr; // 支付情况察看
    QPushButton *Command2 = nullptr; // 关闭
    QLabel *Label2 = nullptr;        // status line
    // The history panel.
    QFrame *Picture1 = nullptr;
    platform::FlexGrid *MSFlexGrid2 = nullptr;
    QPushButton *Command7 = nullptr; // 打印清单
    QPushButton *Command6 = nullptr; // 关闭
    // The detail panel.
    QFrame *Picture9 = nullptr;
    platform::FlexGrid *MSFlexGrid4 = nullptr;
    QLineEdit *Text15 = nullptr;
    QPushButton *Command23 = nullptr; // … account
    QPushButton *Command21 = nullptr; // … budget figures
    QPushButton *Command24 = nullptr; // 添加
    QPushButton *Command25 = nullptr; // 删除
    QPushButton *Command26 = nullptr; // 关闭

    // The four totals of the detail lines (Part of the one-matter claim).
    Money budgetTotal, usedTotal, cumulativeTotal, remainingTotal;

    QString deptCode() const { return m_deptCode; }
    QString deptCategory() const { return m_deptCategory; }
    bool isTicked(int row) const;
    void setTicked(int row, bool on);

    void MSFlexGrid1_Click(int row, int col);
    void Text2_Enter();
    void Command1_Click();   // 确定
    void Check1_Click();
    void Command3_Click();   // 支付情况察看
    void Command7_Click();   // 打印清单
    void Command4_Click();   // 分摊
    void Command8_Click();   // 详细
    void MSFlexGrid4_Click();
    void Text15_Enter();
    void Command24_Click();  // 添加
    void Command25_Click();  // 删除
    void Command21_Click();  // budget figures of the current line
    void Command23_Click();  // account of the current line
    void Command5_Click();   // account of the payment
    bool 填写预算情况数据(int row);

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void activate();
    void loadPlanRows();
    void sumPayments();
    void placeOver(QWidget *w, platform::FlexGrid *grid, bool rightEdge);
    void rebuildReason();
    void detailTotal();
    void sumDetailTotals();
    void hideDetailTools();
    // The amount box Text2: its check and write (true), or the check's
    // message (false, the box left open). The detail box Text15 into its
    // cell (an amount also into the reason and the total). takeOpenEdits
    // takes what was typed in either without Enter before 确定 (false when
    // the amount's check refuses it).
    bool takePayment();
    void takeDetailCell();
    bool takeOpenEdits();
    bool pickAccount(const QString &kind, const QString &code, const QString &name, QString *newCode, QString *newName);
    ContractPayment collect() const;

    QString m_deptCode;
    QString m_deptCategory;
    QPixmap m_tick;
    bool m_activated = false;
    int m_detailCol = 0;
};

void RegisterPaymentWindow();

} // namespace contracts::payments::gui

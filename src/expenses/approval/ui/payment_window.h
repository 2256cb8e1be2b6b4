// The cashier's window frm报销支付确认 (menu item 报销支付确认): approved,
// unpaid claims on three panels (cash, cheque, online banking), ticks for
// voucher printing and for payment, voucher numbers, the payment
// confirmation slip and the cashier's return.
#pragma once

#include "expenses/approval/payment.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTreeWidget>
#include <QWidget>
#include <array>

namespace platform { class FlexGrid; }

namespace expenses::approval::gui {

class frm报销支付确认 : public QWidget {
public:
    explicit frm报销支付确认(QWidget *parent = nullptr);

    // The common bar.
    QLineEdit *Text10 = nullptr;     // chosen department (code in property "Tag")
    QPushButton *Command11 = nullptr; // drops the department tree
    QTreeWidget *TreeView1 = nullptr;
    QCheckBox *Check1 = nullptr;     // 全部部门
    QDateEdit *DTPicker4 = nullptr;  // cut-off date
    QPushButton *Command12 = nullptr; // 刷新
    QPushButton *Command13 = nullptr; // 退出
    QTabBar *TabStrip1 = nullptr;

    // One panel per payment method, in tab order (cash, cheque, online).
    struct Panel {
        PayPanel kind;
        QWidget *picture = nullptr;
        platform::FlexGrid *grid = nullptr;
        QLabel *unpaidTotal = nullptr;
        QLineEdit *selectedTotal = nullptr;
        QDateEdit *payDate = nullptr;
        QPushButton *voucherButton = nullptr; // 财务凭证打印
        QPushButton *confirmButton = nullptr; // 支付确认 (slip number in "Tag")
        QPushButton *fileButton = nullptr;
        QPushButton *returnButton = nullptr;  // 出纳退单
        QPushButton *exportButton = nullptr;  // 输出EXCEL
        QList<PayableClaim> claims;           // by grid row (row r: claims[r - 1])
        QList<bool> payTicks;
        QList<bool> printTicks;
        Money selected;
    };
    std::array<Panel, 3> panels;

    // The return panel.
    QWidget *Picture1 = nullptr;
    QPlainTextEdit *Text4 = nullptr;
    QPushButton *Command18 = nullptr; // 确定
    QPushButton *Command19 = nullptr; // 关闭
    QStatusBar *StatusBar1 = nullptr;

    // The list procedures of the three panels.
    void 现金() { fillList(panels[0]); }
    void 支票() { fillList(panels[1]); }
    void 转账() { fillList(panels[2]); }

    // A click in a panel's grid (what the mouse does).
    void gridClick(int panel, int row, int col);
    void chooseDepartment(const QString &code, const QString &text);
    void refresh();
    void assignVoucherNumbers(int panel);
    void confirmPayment(int panel);
    void startReturn(int panel);
    void carryOutReturn();
    // The file buttons: the bank file of the panel's last slip, written into
    // the program folder and opened; nothing before a confirmation.
    void WriteCashBatchFile() { writeBankFile(0); }
    void WriteChequeList() { writeBankFile(1); }
    void WriteTransferBatchFile() { writeBankFile(2); }
    void writeBankFile(int panel);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void buildPanel(int index, const QString &title);
    bool fillList(Panel &p);
    void showPanel(int index);
    void setTick(Panel &p, int row, int col);

    int m_returnPanel = -1;
};

} // namespace expenses::approval::gui

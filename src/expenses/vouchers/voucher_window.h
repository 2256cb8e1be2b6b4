// The voucher window frm财务凭证打印 ("财务凭证打印"): one claim's voucher per
// page, paging, the approval panel, printer setup, printing (through a
// preview drawn by the same routine as the screen) and the attachment icon.
//
// Context: "Tag" (mode "报销单", "报销支付确认" or "支付确认清单"),
// "Command1.Tag" (the cashier's page), "Command4(1).Tag" (the single claim of
// the modes "报销单" and "支付确认清单"), "ClaimIds" (the cashier's ticked
// claims in row order: a list of ids or a comma-separated text).
#pragma once

#include "voucher.h"

#include <QDialog>
#include <QPrinter>
#include <array>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QFrame;

namespace expenses::vouchers {

inline const QString VoucherWindowName = QStringLiteral("frm财务凭证打印");

class VoucherSurfaceView;

class frm财务凭证打印 : public QDialog {
public:
    explicit frm财务凭证打印(QWidget *parent = nullptr);
    ~frm财务凭证打印() override;

    QScrollArea *Picture1 = nullptr;  // preview pane
    VoucherSurfaceView *Picture2 = nullptr; // the voucher surface
    QFrame *Picture4 = nullptr;       // strip under the surface
    std::array<QPushButton *, 4> Command4{}; // <, >, |<, >|
    QLabel *Label1 = nullptr;         // 第 n 张 共 m 张
    QPushButton *Command5 = nullptr;  // 查看审批
    QPushButton *Command1 = nullptr;  // 打印
    QPushButton *Command2 = nullptr;  // 打印机设置
    QPushButton *Command3 = nullptr;  // 退出
    QFrame *Picture6 = nullptr;       // approval panel
    QTableWidget *MSFlexGrid1 = nullptr;
    QPushButton *Command6 = nullptr;  // 关闭
    QPushButton *Image1 = nullptr;    // attachment icon
    QPushButton *Command7 = nullptr;  // 付款申请书 (one-matter claims)

    QList<qint64> VoucherClaimIds;
    int currentPage() const { return m_page; }
    int pageCount() const { return int(VoucherClaimIds.size()); }
    const VoucherSurface &surface() const { return m_surface; }
    bool prepared() const { return m_prepared; }
    QPrinter &printer() { return *m_printer; }

    void 准备();
    // Reads the layout (the first format with its lines, texts and fields);
    // false, after saying why, when there is none: the window then closes.
    bool 加载凭证格式();
    void 翻页(int index);
    void 填充报销凭证();
    void 打印凭证();
    void 打印机设置();
    void 查看审批();
    void 查看附件();
    // Opens the payment application of the claim on display.
    void 付款申请书();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void showPage();
    VoucherLayout m_layout;
    VoucherSurface m_surface;
    bool m_prepared = false;
    int m_page = 0;
    std::unique_ptr<QPrinter> m_printer;
};

void RegisterVoucherScreens();

} // namespace expenses::vouchers

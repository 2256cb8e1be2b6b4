// The payment application window frm一事一报凭证打印 ("一事一报凭证打印"): the
// A4 page of a one-matter claim, which the user may drag inside its viewport,
// with font buttons for the invoice numbers and the payment reason, "打印"
// (printer dialog, preview, print; a PDF file where no printer is installed)
// and "关闭". Context: "Tag" = the claim's 报销单ID. The page is filled when
// the window is first shown, and again when a new "Tag" names another claim
// (the one window opened again); it reads the database and writes nothing.
// Its dialogs, the preview and its messages come up over it.
#pragma once

#include "payment_application.h"

#include <QWidget>
#include <array>
#include <memory>

class QPrinter;
class QPushButton;
class QStatusBar;

namespace expenses::vouchers {

inline const QString PaymentApplicationWindowName = QStringLiteral("frm一事一报凭证打印");

class ApplicationViewport;
class ApplicationPageView;

class frm一事一报凭证打印 : public QWidget {
public:
    explicit frm一事一报凭证打印(QWidget *parent = nullptr);
    ~frm一事一报凭证打印() override;

    QWidget *Picture1 = nullptr;             // viewport
    QWidget *Picture3 = nullptr;             // the page
    QWidget *Picture2 = nullptr;             // button panel
    QPushButton *Command1 = nullptr;         // 打印
    QPushButton *Command2 = nullptr;         // 关闭
    std::array<QPushButton *, 2> Command3{}; // payment reason font <, >
    std::array<QPushButton *, 2> Command4{}; // invoice numbers font <, >
    QStatusBar *StatusBar1 = nullptr;

    bool PageFilled = false;
    const PaymentApplicationPage &page() const { return m_page; }
    QPrinter &printer() { return *m_printer; }

    void 填充();
    void 打印();
    // Puts the page back at the top, centred across the viewport.
    void 居中();

protected:
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;

private:
    void stepFont(int field, int delta);
    void placeButtons();
    PaymentApplicationPage m_page;
    std::unique_ptr<QPrinter> m_printer;
    ApplicationViewport *m_viewport = nullptr;
    ApplicationPageView *m_pageView = nullptr;
};

void RegisterPaymentApplicationScreens();

} // namespace expenses::vouchers

/*
 * Shows a claim's payment application as a white page in a dark viewport and sends the same page
 * to a preview and then to a printer or PDF file. One page object held by the window is the shared
 * state: filling and font steps change it, while screen, preview and print draw from it. The first
 * show fills it from the claim number in the "Tag" property, and a later change of "Tag" to
 * another claim fills it again. A failed fill leaves a blank page and a disabled print button.
 */
#include "payment_application_window.h"

#include "common/session.h"
#include "platform/storedfile.h"
#include "platform/dialogregistry.h"
#include "platform/elidedlabel.h"
#include "platform/ui.h"
#include "platform/screens.h"
#include "print_preview.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDynamicPropertyChangeEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <functional>

namespace expenses::vouchers {

namespace {
const QString kApplicationTitle = QStringLiteral("系统提示");
}

// The viewport: the application-workspace colour; it centres the page when
// its size changes.
class ApplicationViewport : public QWidget {
public:
    explicit ApplicationViewport(QWidget *parent)
        : QWidget(parent)
    {
        setBackgroundRole(QPalette::Dark);
        setAutoFillBackground(true);
    }
    // Empty until the window sets it, so a resize before then only does the base class's work.
    std::function<void()> resized;

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        if (resized)
            resized();
    }
};

// The page: white, drawn by the printing routine; a mouse button held on it
// drags it inside the viewport.
class ApplicationPageView : public QWidget {
public:
    // Keeps a pointer to the window's page, not a copy: a refill assigns into the same object, so
    // update() is enough to show it. The size is the page rounded down plus one pixel: at 96 dpi
    // 210 mm gives 793.7, hence 794 pixels.
    ApplicationPageView(QWidget *parent, const PaymentApplicationPage *page)
        : QWidget(parent)
        , m_page(page)
    {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
        setFixedSize(int(kApplicationWidth * ppm()) + 1, int(kApplicationHeight * ppm()) + 1);
    }
    double ppm() const { return logicalDpiX() / 25.4; }
    bool IsDragging = false;
    QPointF DragStart; // page millimetres

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        PaintPaymentApplication(p, *m_page, QPointF(0, 0), ppm(), true);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        IsDragging = true;
        DragStart = e->position() / ppm();
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (!IsDragging)
            return;
        // The event position is relative to this widget, which itself moves. After each move the
        // grabbed point is under the cursor again, so the delta holds only the new movement and
        // DragStart needs no update.
        const QPointF delta = e->position() / ppm() - DragStart;
        move(pos() + QPoint(int(std::lround(delta.x() * ppm())), int(std::lround(delta.y() * ppm()))));
    }
    void mouseReleaseEvent(QMouseEvent *) override { IsDragging = false; }

private:
    const PaymentApplicationPage *m_page;
};

frm一事一报凭证打印::frm一事一报凭证打印(QWidget *parent)
    : QWidget(parent)
    , m_page(BlankPaymentApplication())
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(PaymentApplicationWindowName);
    setWindowTitle(QStringLiteral("一事一报凭证打印"));
    resize(1000, 760);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(2, 24, 3, 0);
    Picture1 = m_viewport = new ApplicationViewport(this);
    Picture3 = m_pageView = new ApplicationPageView(Picture1, &m_page);
    v->addWidget(Picture1, 1);

    // The font buttons are children of the page, so they travel with it when it is dragged.
    // Without a focus policy, a click on them leaves the keyboard focus where it was.
    auto makeSmall = [this](const QString &caption) {
        auto *b = new QPushButton(caption, Picture3);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    Command4[0] = makeSmall(QStringLiteral("<"));
    Command4[1] = makeSmall(QStringLiteral(">"));
    Command3[0] = makeSmall(QStringLiteral("<"));
    Command3[1] = makeSmall(QStringLiteral(">"));
    placeButtons();

    Picture2 = new QWidget(this);
    auto *bar = new QHBoxLayout(Picture2);
    Command1 = new QPushButton(QStringLiteral("打印"), Picture2);
    Command2 = new QPushButton(QStringLiteral("关闭"), Picture2);
    bar->addStretch();
    bar->addWidget(Command1);
    bar->addWidget(Command2);
    v->addWidget(Picture2);
    StatusBar1 = new QStatusBar(this);
    const QStringList panels = {QStringLiteral("操作员"), SessionEmployeeName, QStringLiteral("部门"), SessionDeptName};
    for (int i = 0; i < panels.size(); ++i) {
        auto *panel = new QLabel(panels[i]);
        StatusBar1->addWidget(panel);
        // The user's name and department as long as they are: cut with an
        // ellipsis, the whole on hover.
        if (i % 2)
            platform::ElideWhereCut(panel);
    }
    v->addWidget(StatusBar1);

    // Set only after the page exists, because centring reads Picture3. Each resize of the viewport
    // therefore also undoes a drag.
    m_viewport->resized = [this] { 居中(); };
    connect(Command1, &QPushButton::clicked, this, [this] { 打印(); });
    connect(Command2, &QPushButton::clicked, this, [this] {
        platform::CloseScreen(this);
    });
    connect(Command3[0], &QPushButton::clicked, this, [this] { stepFont(kReasonField, -1); });
    connect(Command3[1], &QPushButton::clicked, this, [this] { stepFont(kReasonField, +1); });
    connect(Command4[0], &QPushButton::clicked, this, [this] { stepFont(kInvoiceField, -1); });
    connect(Command4[1], &QPushButton::clicked, this, [this] { stepFont(kInvoiceField, +1); });
}

// Defined here, where QPrinter is a complete type: the header only forward-declares it, and the
// unique_ptr must be able to delete it.
frm一事一报凭证打印::~frm一事一报凭证打印() = default;

void frm一事一报凭证打印::placeButtons()
{
    const double ppm = m_pageView->ppm();
    // Converts millimetres to pixels at the page's own scale, with at least 12 pixels a side so a
    // button stays large enough to hit. At 96 dpi a width of 5.027 mm becomes 19 pixels.
    auto place = [ppm](QPushButton *b, double left, double top, double w, double h) {
        b->setGeometry(int(std::lround(left * ppm)), int(std::lround(top * ppm)), std::max(12, int(std::lround(w * ppm))),
                       std::max(12, int(std::lround(h * ppm))));
    };
    place(Command4[0], 37.571, 134.938, 5.027, 4.498);
    place(Command4[1], 37.571, 139.171, 5.027, 4.498);
    place(Command3[0], 37.042, 158.750, 5.027, 5.027);
    place(Command3[1], 37.042, 163.513, 5.027, 5.027);
}

void frm一事一报凭证打印::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->showMaximized();
    else
        setWindowState(windowState() | Qt::WindowMaximized);
    // Hiding and showing the window again keeps the filled page, including the font sizes the user
    // has set.
    if (!PageFilled)
        填充();
}

void frm一事一报凭证打印::居中()
{
    Picture3->move((Picture1->width() - Picture3->width()) / 2, 0);
}

void frm一事一报凭证打印::填充()
{
    // Set before the work and kept on failure, so showing the window again does not repeat the
    // attempt, and later changes of "Tag" are acted on in event().
    PageFilled = true;
    // A missing or non-numeric "Tag" becomes 0; the test for claim > 0 then skips the database and
    // a message of its own is shown.
    const qint64 claim = property("Tag").toString().trimmed().toLongLong();
    QString message;
    bool ok = false;
    try {
        ok = claim > 0 && FillPaymentApplication(db::main(), claim, m_page, &message);
        if (claim <= 0)
            message = QStringLiteral("没有指定报销单，不能显示付款申请书！");
    } catch (const db::Error &e) {
        message = db::ErrorBoxText(e.description(), QStringLiteral("错误号:%1 错误描述: %2").arg(e.number(), e.description()));
    }
    if (!ok) {
        // A database error may interrupt the filling halfway, so the page is replaced as a whole
        // rather than shown with part of a claim.
        m_page = BlankPaymentApplication();
        Command1->setEnabled(false);
        Picture3->update();
        ui::MsgBox(message, ui::vbInformation, kApplicationTitle);
        return;
    }
    Command1->setEnabled(true);
    Picture3->update();
}

void frm一事一报凭证打印::stepFont(int field, int delta)
{
    if (StepFieldFont(m_page, field, delta))
        Picture3->update();
}

void frm一事一报凭证打印::打印()
{
    // The printer or PDF dialog, the replace question, the preview and the
    // written file's message come up over this window, not over the voucher
    // window that owns it, and the user is back in it afterwards.
    const ui::DialogsOver over(this);
    QPrinter &printer = *m_printer;
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // No printer installed: the page goes to a PDF file.
        if (!ui::AskPdfFile(printer, QStringLiteral("打印到PDF文件"), QStringLiteral("付款申请书.pdf")))
            return;
    } else if (!ui::dialogs().choosePrinter(&printer)) {
        return; // cancelled: nothing printed, nothing said
    }
    // Set after the dialogs, so A4 portrait replaces whatever paper was chosen there; the page's
    // positions fit only this size.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    if (printer.outputFormat() == QPrinter::PdfFormat)
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

    // Returning false means the user cancelled, and nothing is printed. The painter ends when the
    // lambda returns, which completes the drawing for the preview. The scale is device pixels per
    // millimetre, for example 1200 / 25.4 = 47.24.
    if (!ExecPrintPreview(this, printer, QStringLiteral("付款申请书打印预览"), QSize(900, 760), [this](QPrinter *pr) {
            QPainter p(pr);
            PaintPaymentApplication(p, m_page, QPointF(0, 0), pr->resolution() / 25.4, false);
        }))
        return;
    QString message;
    if (!PrintPaymentApplication(m_page, printer, &message)) {
        ui::MsgBox(message, ui::vbInformation, kApplicationTitle);
        return;
    }
    platform::OpenPrintedFile(printer);
}

bool frm一事一报凭证打印::event(QEvent *e)
{
    // 付款申请书 pressed again brings this window forward with the claim of
    // the voucher page shown then: another claim fills the page anew.
    if (e->type() == QEvent::DynamicPropertyChange && PageFilled
        && static_cast<QDynamicPropertyChangeEvent *>(e)->propertyName() == "Tag"
        && property("Tag").toString().trimmed().toLongLong() != m_page.claimId)
        填充();
    return QWidget::event(e);
}

void RegisterPaymentApplicationScreens()
{
    // One window: opened again, it is brought forward, not made twice.
    platform::RegisterWindow(PaymentApplicationWindowName, [] { return new frm一事一报凭证打印; });
}

} // namespace expenses::vouchers

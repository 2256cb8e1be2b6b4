/*
 * Shows the vouchers of one or more claims, one page at a time, and prints the page on display.
 * The first show event reads the layout and turns the properties set by the opener into
 * VoucherClaimIds, so those properties must be set before the window is shown. From then on
 * m_page, counted from 1 with 0 for no claim, picks the claim for paging, the approval panel,
 * attachments and the payment application. Filling a page replaces m_surface, which the screen
 * view, the preview and the printer all draw, so none of them reads the claim again.
 */
#include "voucher_window.h"

#include "payment_application_window.h"

#include "common/session.h"
#include "platform/elidedlabel.h"
#include "platform/panels.h"
#include "platform/storedfile.h"
#include "platform/dialogregistry.h"
#include "platform/ui.h"
#include "print_preview.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace expenses::vouchers {

const QString kTitle = QStringLiteral("系统提示");

// The surface on screen: the voucher drawn at the screen's millimetre.
class VoucherSurfaceView : public QWidget {
public:
    explicit VoucherSurfaceView(QWidget *parent)
        : QWidget(parent)
    {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }
    void setSurface(const VoucherSurface *s)
    {
        // Only the pointer is kept, so the surface must outlive the view. The window passes its
        // own member each time and calls this again after changing it, because the widget's size
        // and repaint depend on the new content.
        m_surface = s;
        // The conversion to int cuts the fraction, and the extra pixel keeps lines on the right
        // and bottom edges inside the widget: 210 mm at 96 dpi is 793.7 pixels, giving 793 + 1 =
        // 794.
        setFixedSize(int(s->width * ppm()) + 1, int(s->height * ppm()) + 1);
        update();
    }
    // Device pixels per millimetre, from 25.4 mm to the inch: 96 dpi gives about 3.78. The
    // attachment icon is placed with the same factor, so it stays aligned with the drawing.
    double ppm() const { return logicalDpiX() / 25.4; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_surface)
            return;
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        PaintVoucher(p, *m_surface, QPointF(0, 0), ppm());
    }

private:
    const VoucherSurface *m_surface = nullptr;
};

// The printer object lives as long as the window, so a choice made in the printer setup still
// holds for later prints from the same window.
frm财务凭证打印::frm财务凭证打印(QWidget *parent)
    : QDialog(parent)
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(VoucherWindowName);
    setWindowTitle(QStringLiteral("财务凭证打印"));
    resize(1000, 720);
    auto *layout = new QVBoxLayout(this);
    Picture1 = new QScrollArea(this);
    Picture1->setAlignment(Qt::AlignCenter);
    Picture1->setBackgroundRole(QPalette::Dark);
    auto *holder = new QWidget;
    auto *holderLayout = new QVBoxLayout(holder);
    Picture2 = new VoucherSurfaceView(holder);
    // A child of the voucher surface rather than of the window: its position is counted from the
    // voucher's corner and it scrolls along with the voucher.
    Image1 = new QPushButton(Picture2);
    Image1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    Image1->setFlat(true);
    Image1->setToolTip(QStringLiteral("查看附件"));
    Image1->resize(24, 24);
    Image1->hide();
    holderLayout->addWidget(Picture2, 0, Qt::AlignHCenter);
    Picture4 = new QFrame(holder);
    auto *strip = new QHBoxLayout(Picture4);
    Command5 = new QPushButton(QStringLiteral("查看审批"), Picture4);
    strip->addWidget(Command5);
    Command7 = new QPushButton(QStringLiteral("付款申请书"), Picture4);
    Command7->setToolTip(QStringLiteral("一事一报报销单的付款申请书"));
    Command7->hide();
    strip->addWidget(Command7);
    strip->addStretch();
    // The index in this array is the argument of 翻页: 0 back, 1 forward, 2 first, 3 last. The strip
    // shows them in another order (2, 0, the label, 1, 3), so a reordering here must also change
    // 翻页.
    const char *captions[] = {"<", ">", "|<", ">|"};
    for (int i = 0; i < 4; ++i)
        Command4[i] = new QPushButton(QString::fromLatin1(captions[i]), Picture4);
    Label1 = new QLabel(QStringLiteral("第 0 张 共 0 张"), Picture4);
    Label1->setAlignment(Qt::AlignCenter);
    strip->addWidget(Command4[2]);
    strip->addWidget(Command4[0]);
    strip->addWidget(Label1);
    strip->addWidget(Command4[1]);
    strip->addWidget(Command4[3]);
    strip->addStretch();
    holderLayout->addWidget(Picture4);
    holderLayout->addStretch();
    Picture1->setWidget(holder);
    Picture1->setWidgetResizable(true);
    layout->addWidget(Picture1, 1);
    auto *bar = new QHBoxLayout;
    Command2 = new QPushButton(QStringLiteral("打印机设置"), this);
    Command1 = new QPushButton(QStringLiteral("打印"), this);
    Command3 = new QPushButton(QStringLiteral("退出"), this);
    bar->addStretch();
    bar->addWidget(Command2);
    bar->addWidget(Command1);
    bar->addWidget(Command3);
    layout->addLayout(bar);
    auto *status = new QStatusBar(this);
    // Captions and values alternate, and the loop below takes the odd positions for values; a new
    // panel must be added as a pair.
    const QStringList panels = {QStringLiteral("操作员"), SessionEmployeeName, QStringLiteral("部门"),
                                SessionDeptName, QStringLiteral("岗位"), SessionPostName};
    for (int i = 0; i < panels.size(); ++i) {
        auto *panel = new QLabel(panels[i]);
        status->addWidget(panel);
        // The user's name, department and post as long as they are: cut with an
        // ellipsis, the whole on hover.
        if (i % 2)
            platform::ElideWhereCut(panel);
    }
    layout->addWidget(status);

    // Belongs to no layout, so it floats over the other widgets with its own fixed size and is
    // placed only when 查看审批 shows it.
    Picture6 = new QFrame(this);
    Picture6->setFrameShape(QFrame::Box);
    Picture6->setAutoFillBackground(true);
    Picture6->resize(640, 300);
    auto *panel = new QVBoxLayout(Picture6);
    panel->addWidget(new QLabel(QStringLiteral("报销单审批内容")));
    MSFlexGrid1 = new QTableWidget(0, 4, Picture6);
    MSFlexGrid1->setHorizontalHeaderLabels({QStringLiteral("环节"), QStringLiteral("审批人"), QStringLiteral("审批日期"),
                                            QStringLiteral("审批意见")});
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->horizontalHeader()->setStretchLastSection(true);
    panel->addWidget(MSFlexGrid1);
    Command6 = new QPushButton(QStringLiteral("关闭"), Picture6);
    panel->addWidget(Command6, 0, Qt::AlignRight);
    Picture6->hide();

    for (int i = 0; i < 4; ++i)
        connect(Command4[i], &QPushButton::clicked, this, [this, i] { 翻页(i); });
    connect(Command1, &QPushButton::clicked, this, [this] { 打印凭证(); });
    connect(Command2, &QPushButton::clicked, this, [this] { 打印机设置(); });
    // Clearing the flag makes the next show event prepare again, with the layout and the claim
    // list read anew.
    connect(Command3, &QPushButton::clicked, this, [this] {
        m_prepared = false;
        reject();
    });
    connect(Command5, &QPushButton::clicked, this, [this] { 查看审批(); });
    // Undoes what 查看审批 did: the preview pane, with the paging strip inside it, was disabled while
    // the panel was open.
    connect(Command6, &QPushButton::clicked, this, [this] {
        Picture6->hide();
        Picture1->setEnabled(true);
    });
    connect(Image1, &QPushButton::clicked, this, [this] { 查看附件(); });
    connect(Command7, &QPushButton::clicked, this, [this] { 付款申请书(); });
}

frm财务凭证打印::~frm财务凭证打印() = default;

void frm财务凭证打印::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    setWindowState(windowState() | Qt::WindowMaximized);
    // Show events can come more than once, for instance when a minimised window is restored.
    // Without the flag each of them would reload the layout and jump back to the first page.
    if (!m_prepared)
        准备();
}

bool frm财务凭证打印::加载凭证格式()
{
    QString message;
    // Kept apart from the result of LoadWindow: a missing format is an ordinary false with a
    // message, while a failed read arrives as an exception and goes to the handler.
    bool found = false;
    // The layout or nothing: a window that could not read it says why once
    // and closes.
    if (!ui::LoadWindow(this, [&] { found = LoadVoucherLayout(db::main(), m_layout, &message); },
                        [](const std::exception &e) {
                            const auto *d = dynamic_cast<const db::Error *>(&e);
                            ui::MsgBox(d ? db::ErrorBoxText(d->description(), QStringLiteral("错误号:%1 错误描述: %2")
                                                                                   .arg(d->number(), d->description()))
                                         : QString::fromUtf8(e.what()),
                                       ui::vbInformation, kTitle);
                        }))
        return false;
    if (!found) {
        ui::MsgBox(message, ui::vbInformation, kTitle);
        // Closed once the opening event has run.
        QTimer::singleShot(0, this, [this] { reject(); });
        return false;
    }
    return true;
}

void frm财务凭证打印::准备()
{
    if (!加载凭证格式()) {
        // Set on failure too, so that a further show event does not repeat the load and its
        // message.
        m_prepared = true;
        return;
    }
    // The empty form goes up first, so the window has something to show when no usable claim ID
    // was given or the mode is none of those below.
    m_surface = BareVoucher(m_layout);
    Picture2->setSurface(&m_surface);
    const QString mode = property("Tag").toString();
    VoucherClaimIds.clear();
    m_prepared = true;
    if (mode == QStringLiteral("报销支付确认")) {
        // The IDs come either as a list or as comma-separated text, and only one of the two loops
        // below finds anything. Entries that are not positive numbers are dropped while order and
        // duplicates stay: "12, ,15,0" gives 12 and 15.
        const QVariant ids = property("ClaimIds");
        const QStringList parts = ids.typeId() == QMetaType::QVariantList ? QStringList() : ids.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QVariant &v : ids.toList())
            if (v.toLongLong() > 0 && ids.typeId() == QMetaType::QVariantList)
                VoucherClaimIds << v.toLongLong();
        for (const QString &p : parts)
            if (p.trimmed().toLongLong() > 0)
                VoucherClaimIds << p.trimmed().toLongLong();
        m_page = VoucherClaimIds.isEmpty() ? 0 : 1;
        Label1->setText(QStringLiteral("第 %1 张 共 %2 张").arg(m_page).arg(VoucherClaimIds.size()));
        if (!VoucherClaimIds.isEmpty())
            填充报销凭证();
        return;
    }
    if (mode == QStringLiteral("报销单") || mode == QStringLiteral("支付确认清单")) {
        // The property name is this literal text, parentheses included. A missing or non-numeric
        // value converts to 0, which leaves the claim list empty and the bare layout on display.
        const qint64 id = property("Command4(1).Tag").toString().trimmed().toLongLong();
        if (id > 0)
            VoucherClaimIds << id;
        m_page = VoucherClaimIds.isEmpty() ? 0 : 1;
        for (auto *b : Command4)
            b->setEnabled(false);
        Label1->hide();
        if (m_page)
            填充报销凭证();
    }
}

void frm财务凭证打印::翻页(int i)
{
    if (VoucherClaimIds.isEmpty())
        return;
    const int count = pageCount();
    // At either end the step buttons return without reloading, whereas first and last always fill
    // the page again. From page 3 of 5, the indexes 0 to 3 lead to pages 2, 4, 1 and 5.
    if (i == 0) {
        if (m_page <= 1)
            return;
        --m_page;
    } else if (i == 1) {
        if (m_page >= count)
            return;
        ++m_page;
    } else {
        m_page = i == 2 ? 1 : count;
    }
    Label1->setText(QStringLiteral("第 %1 张 共 %2 张").arg(m_page).arg(count));
    填充报销凭证();
}

void frm财务凭证打印::填充报销凭证()
{
    if (m_page < 1 || m_page > VoucherClaimIds.size())
        return;
    QString message;
    // Filled apart from m_surface, so that a failure midway cannot leave parts of a claim in the
    // surface that is drawn and printed.
    VoucherSurface filled;
    bool ok = false;
    try {
        ok = FillClaimVoucher(db::main(), m_layout, VoucherClaimIds.at(m_page - 1), property("Tag").toString(), filled, &message);
    } catch (const db::Error &e) {
        // A database error becomes the message shown below; ok is still false, so it takes the
        // same path as a refusal by FillClaimVoucher.
        message = db::ErrorBoxText(e.description(), QStringLiteral("错误号:%1 错误描述: %2").arg(e.number(), e.description()));
    }
    if (!ok) {
        // No half-filled voucher: the bare layout stands.
        m_surface = BareVoucher(m_layout);
        Picture2->setSurface(&m_surface);
        Image1->hide();
        Command7->hide();
        ui::MsgBox(message, ui::vbInformation, kTitle);
        return;
    }
    m_surface = filled;
    Picture2->setSurface(&m_surface);
    // Asked for every page, because one list can mix one-matter claims with others and the button
    // must follow the claim on display.
    Command7->setVisible(db::main()
                             .scalar(QStringLiteral("SELECT COUNT(*) FROM 报销单表 WHERE 报销单ID = ? AND 一事一报 = ?"),
                                     {m_surface.claimId, 1})
                             .toInt() > 0);
    // In the mode 报销单 the icon keeps the hidden state it got in the constructor. Elsewhere its
    // millimetre position is converted with the view's own factor, so 100 mm at 96 dpi becomes
    // pixel 377.
    if (property("Tag").toString() != QStringLiteral("报销单")) {
        Image1->setVisible(m_surface.iconShown);
        Image1->move(int(m_surface.iconLeft * Picture2->ppm()), int(m_surface.iconTop * Picture2->ppm()));
        Image1->setProperty("Tag", m_surface.billCount);
    }
}

void frm财务凭证打印::打印机设置()
{
    if (!ui::dialogs().choosePrinter(m_printer.get()))
        ui::MsgBox(QStringLiteral("取消打印机设置!"), ui::vbInformation, kTitle);
}

void frm财务凭证打印::打印凭证()
{
    QPrinter &printer = *m_printer;
    // Without an installed printer the voucher goes to a PDF file.
    if (QPrinterInfo::availablePrinters().isEmpty() || printer.outputFormat() == QPrinter::PdfFormat) {
        // A printer already set to PDF with a file name is not asked again; cancelling the
        // question ends the printing.
        if ((printer.outputFileName().isEmpty() || printer.outputFormat() != QPrinter::PdfFormat) &&
            !ui::AskPdfFile(printer, QStringLiteral("打印到PDF文件"), QStringLiteral("凭证.pdf")))
            return;
        // Zero margins put the origin of the printable area on the corner of the sheet. This
        // applies to PDF output only; a real printer keeps the page set in its setup.
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    }
    // The preview, drawn by the printing routine itself.
    if (!ExecPrintPreview(this, printer, QStringLiteral("凭证打印预览"), QSize(900, 700), [this](QPrinter *pr) {
            // The same surface as on screen, scaled by the resolution of the printer passed in:
            // 600 dpi gives about 23.6 pixels per millimetre.
            QPainter p(pr);
            PaintVoucher(p, m_surface, QPointF(0, 0), pr->resolution() / 25.4);
        }))
        return;
    QString message;
    if (!PrintVoucher(m_surface, printer, &message)) {
        ui::MsgBox(message, ui::vbInformation, kTitle);
        return;
    }
    platform::OpenPrintedFile(printer);
}

void frm财务凭证打印::查看审批()
{
    // Emptied first, so that the steps of an earlier claim do not remain when there is no page or
    // the query fails; the panel opens in either case.
    MSFlexGrid1->setRowCount(0);
    if (m_page >= 1 && m_page <= VoucherClaimIds.size()) {
        try {
            const auto rows = ApprovalSteps(db::main(), VoucherClaimIds.at(m_page - 1));
            MSFlexGrid1->setRowCount(rows.size());
            for (int r = 0; r < rows.size(); ++r)
                for (int c = 0; c < 4; ++c)
                    MSFlexGrid1->setItem(r, c, new QTableWidgetItem(rows.at(r).value(c)));
        } catch (const db::Error &e) {
            ui::MsgBox(e.description(), ui::vbInformation, kTitle);
        }
    }
    platform::ShowPanelInside(Picture6);
    // Blocks paging while the panel is open, so the steps listed always belong to the voucher
    // behind them.
    Picture1->setEnabled(false);
}

void frm财务凭证打印::查看附件()
{
    if (m_page < 1 || m_page > VoucherClaimIds.size())
        return;
    const QString claim = QString::number(VoucherClaimIds.at(m_page - 1));
    // The dialog gets its input as named text properties: the claim twice, and the first line with
    // records as found when the page was filled.
    platform::ExecRegisteredDialog(QStringLiteral("frm报销单附件"),
                                   {{QStringLiteral("Tag"), QStringLiteral("审核")},
                                    {QStringLiteral("Label1(12).Tag"), claim},
                                    {QStringLiteral("Picture1.Tag"), claim},
                                    {QStringLiteral("Command1.Tag"), QString::number(m_surface.attachmentLineId)}});
}

void frm财务凭证打印::付款申请书()
{
    if (m_page < 1 || m_page > VoucherClaimIds.size())
        return;
    // In front of this window (a window of its own, often modal), not in the
    // main window behind it.
    platform::ShowRegisteredWindow(PaymentApplicationWindowName,
                                   {{QStringLiteral("Tag"), QString::number(VoucherClaimIds.at(m_page - 1))}}, this);
}

void RegisterVoucherScreens()
{
    // 付款申请书 opens its window by registered name, so that window is registered together with this
    // one.
    RegisterPaymentApplicationScreens();
    platform::RegisterDialog(VoucherWindowName, [] { return new frm财务凭证打印; });
}

} // namespace expenses::vouchers

/*
 * Pays approved expense claims from three panels: cash, cheque and bank transfer. A panel keeps
 * its loaded claims beside two tick lists of the same length, so grid row r stands for index r - 1
 * in all three. Loading a list resets the ticks; clicks then mark claims for payment or for
 * voucher printing. Payment confirmation leaves the slip number on the panel's confirm button, and
 * the bank file step reads it there. A return works on the current grid row of the panel that
 * opened the reason box. Database errors in these actions end in a message box.
 */
#include "payment_window.h"

#include "expenses/approval/bank_files.h"

#include "approval_screens.h"
#include "common/depttree.h"
#include "common/frmtoexcel.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/elidedlabel.h"
#include "platform/panels.h"
#include "platform/storedfile.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "platform/paths.h"
#include "platform/twips.h"
#include "platform/ui.h"
#include "platform/screens.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPainter>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace expenses::approval::gui {

namespace {

const QColor Stripe(208, 248, 255);

// The tick pictures: an empty box, a ticked box.
QPixmap tickPicture(bool ticked, const QColor &colour)
{
    // The box is drawn in fixed grey on white; the colour argument is used for the tick stroke
    // only, so it makes no difference when ticked is false.
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 12, 12);
    if (ticked) {
        p.setPen(QPen(colour, 2));
        p.drawPolyline(QPolygon({QPoint(3, 7), QPoint(6, 10), QPoint(11, 3)}));
    }
    return pm;
}

// Columns 0 to 8 are the same for the three kinds, and the kind's own columns start at 9. The last
// four are the view column and three without a heading, so code counts those from the right. Cash
// has 17 columns with the view column at 13, cheque 14 with it at 10, transfer 16 with it at 12.
// The order must match the cells built in fillList.
QStringList headings(PayPanel kind)
{
    QStringList h = {QStringLiteral("序"),     QStringLiteral("选择"),     QStringLiteral("打印"),
                     QStringLiteral("凭证编号"), QStringLiteral("摘要"),     QStringLiteral("报销日期"),
                     QStringLiteral("批准日期"), QStringLiteral("报销金额"), QStringLiteral("报销部门")};
    switch (kind) {
    case PayPanel::Cash:
        h << QStringLiteral("报销人") << QStringLiteral("开户银行") << QStringLiteral("银行卡类别")
          << QStringLiteral("银行卡帐号");
        break;
    case PayPanel::Cheque: h << QStringLiteral("对方单位"); break;
    case PayPanel::Transfer:
        h << QStringLiteral("开户银行") << QStringLiteral("银行帐号") << QStringLiteral("对方单位名称");
        break;
    }
    h << QStringLiteral("查看") << QString() << QString() << QString();
    return h;
}

QString plainNumber(const Money &m)
{
    // Trailing zeros go first, then a bare decimal point: 120.5000 becomes 120.5 and 300.0000
    // becomes 300. The test for a point keeps a whole number such as 300 from losing its own
    // zeros.
    QString s = m.format(4);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

} // namespace

// Builds the controls first and loads data last, because the loading step fills the tree and sets
// the date fields of the finished panels. No claims are read here.
frm报销支付确认::frm报销支付确认(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("报销支付确认"));
    resize(1200, 720);
    auto *v = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("部门选择"), this));
    Text10 = new QLineEdit(this);
    Text10->setReadOnly(true);
    Text10->setMinimumWidth(220);
    bar->addWidget(Text10);
    Command11 = new QPushButton(QStringLiteral("…"), this);
    Command11->setFixedWidth(28);
    bar->addWidget(Command11);
    Check1 = new QCheckBox(QStringLiteral("全部部门"), this);
    bar->addWidget(Check1);
    bar->addSpacing(20);
    bar->addWidget(new QLabel(QStringLiteral("截止日期"), this));
    DTPicker4 = new QDateEdit(this);
    DTPicker4->setCalendarPopup(true);
    DTPicker4->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    bar->addWidget(DTPicker4);
    Command12 = new QPushButton(QStringLiteral("刷新"), this);
    bar->addWidget(Command12);
    bar->addStretch();
    Command13 = new QPushButton(QStringLiteral("退出"), this);
    bar->addWidget(Command13);
    v->addLayout(bar);

    TabStrip1 = new QTabBar(this);
    TabStrip1->addTab(QStringLiteral("现金支付"));
    TabStrip1->addTab(QStringLiteral("支票支付"));
    TabStrip1->addTab(QStringLiteral("网上银行"));
    v->addWidget(TabStrip1);
    auto *stack = new QStackedWidget(this);
    v->addWidget(stack, 1);
    // The kinds must be set before buildPanel runs, since it picks the headings by kind. The order
    // also has to follow the tabs: captions, titles and stack pages are all matched by this index.
    panels[0].kind = PayPanel::Cash;
    panels[1].kind = PayPanel::Cheque;
    panels[2].kind = PayPanel::Transfer;
    const QStringList titles = {QStringLiteral("现金支付"), QStringLiteral("支票支付"), QStringLiteral("网上银行")};
    for (int i = 0; i < 3; ++i) {
        buildPanel(i, titles[i]);
        stack->addWidget(panels[i].picture);
    }
    // Pages were added in tab order, so the tab index serves directly as the page index.
    connect(TabStrip1, &QTabBar::currentChanged, stack, &QStackedWidget::setCurrentIndex);

    StatusBar1 = new QStatusBar(this);
    const QStringList captions = {QStringLiteral("部门"), QStringLiteral(" ") + SessionDeptName, QStringLiteral("岗位"),
                                  QStringLiteral(" ") + SessionPostName};
    // The user's department and post as long as they are: cut with an
    // ellipsis, the whole on hover.
    platform::AddCaptionedPanels(StatusBar1, captions);
    v->addWidget(StatusBar1);

    // The department tree drops under the department box, inside the window.
    TreeView1 = new QTreeWidget(this);
    // The tree is a child of the window but in no layout, so it can lie over the panels and be
    // placed freely when opened.
    TreeView1->setHeaderHidden(true);
    TreeView1->resize(360, 360);
    TreeView1->hide();
    connect(Command11, &QPushButton::clicked, this, [this] {
        if (TreeView1->isVisible()) {
            TreeView1->hide();
            return;
        }
        // The point just below the department box is converted to window coordinates, because the
        // box and the tree are positioned against the window.
        platform::ShowPanelInside(TreeView1, Text10->mapTo(this, QPoint(0, Text10->height())));
    });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // The node key carries one leading character before the department code, and mid(1) drops
        // it: a key X0102 gives 0102. A single click leaves the tree open, so another department
        // can still be picked.
        chooseDepartment(item->data(0, common::NodeKeyRole).toString().mid(1), item->text(0));
    });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // The department has to be stored before refresh, which reads the code from the box's Tag
        // property.
        chooseDepartment(item->data(0, common::NodeKeyRole).toString().mid(1), item->text(0));
        refresh();
        TreeView1->hide();
    });
    connect(Check1, &QCheckBox::toggled, this, [this](bool all) {
        // Ticking all departments only blocks the picker. The chosen department stays in Text10
        // and applies again at the next load once the box is cleared.
        Command11->setEnabled(!all);
        TreeView1->hide();
    });
    connect(Command12, &QPushButton::clicked, this, [this] { refresh(); });
    connect(Command13, &QPushButton::clicked, this, [this] {
        platform::CloseScreen(this);
    });

    // The return panel.
    Picture1 = new QWidget(this);
    // Without its own background the reason box would let the controls beneath show through, as it
    // lies over them outside the layout.
    Picture1->setAutoFillBackground(true);
    auto *rv = new QVBoxLayout(Picture1);
    rv->addWidget(new QLabel(QStringLiteral("请输入退回原因"), Picture1));
    Text4 = new QPlainTextEdit(Picture1);
    rv->addWidget(Text4);
    auto *rb = new QHBoxLayout;
    Command18 = new QPushButton(QStringLiteral("确定"), Picture1);
    Command19 = new QPushButton(QStringLiteral("关闭"), Picture1);
    rb->addStretch();
    rb->addWidget(Command18);
    rb->addWidget(Command19);
    rv->addLayout(rb);
    Picture1->resize(420, 240);
    Picture1->hide();
    connect(Command18, &QPushButton::clicked, this, [this] { carryOutReturn(); });
    connect(Command19, &QPushButton::clicked, Picture1, &QWidget::hide);

    // Start: the tree, the server's today; lists wait for 刷新. A window
    // that did not load says why and closes.
    ui::LoadWindow(this, [this] {
        common::DepartmentTreeOptions options;
        options.employeeNo = SessionEmployeeNo;
        common::DepartmentTree(TreeView1, options).LoadDepartmentTree(db::main());
        // One server date goes into the cut-off field and the three payment dates, so the starting
        // values do not depend on the clock of the workstation.
        const QDate today = common::ServerDateTime(db::main()).date();
        DTPicker4->setDate(today);
        for (Panel &p : panels)
            p.payDate->setDate(today);
    }, [](const std::exception &e) {
        // A database error has its own description; other exceptions offer only what(), whose
        // bytes are read as UTF-8.
        const auto *dbe = dynamic_cast<const db::Error *>(&e);
        ui::MsgBox(dbe ? dbe->description() : QString::fromUtf8(e.what()), ui::vbInformation, QStringLiteral("系统提示"));
    });
}

// Fills one entry of panels, whose kind must already be set. The button and grid handlers capture
// the index and look the panel up again when they run.
void frm报销支付确认::buildPanel(int index, const QString &title)
{
    Panel &p = panels[index];
    p.picture = new QWidget(this);
    auto *v = new QVBoxLayout(p.picture);
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(title, p.picture));
    head->addStretch();
    p.unpaidTotal = new QLabel(QStringLiteral("合计未支付金额："), p.picture);
    head->addWidget(p.unpaidTotal);
    v->addLayout(head);
    p.grid = new platform::FlexGrid(p.picture);
    const QStringList h = headings(p.kind);
    p.grid->setCols(int(h.size()));
    p.grid->setRows(1);
    p.grid->setFixedRows(1);
    p.grid->setFixedCols(1);
    for (int c = 0; c < h.size(); ++c) {
        p.grid->setTextMatrix(0, c, h[c]);
        p.grid->setColAlignmentFixed(c, 4);
        p.grid->setColAlignment(c, 1);
        // Widths are counted in digit widths of the grid's font plus 6 pixels: 4 for the sequence
        // number, 5 for the two tick columns, 30 for the summary and 14 for the rest. The last
        // three columns get width 0, which hides the claim number, kind and ID stored there.
        const int cells = c == 0 ? 4 : c <= 2 ? 5 : c == 4 ? 30 : 14;
        p.grid->setColWidth(c, c >= h.size() - 3 ? 0 : platform::PixelsToTwipsX(cells * p.grid->fontMetrics().horizontalAdvance(QLatin1Char('0')) + 6));
    }
    // Column 7 is the amount in all three panels, because the columns that differ by kind come
    // after it. The view column is fourth from the right.
    p.grid->setColAlignment(7, 7);
    p.grid->setColAlignment(int(h.size()) - 4, 4);
    v->addWidget(p.grid, 1);
    connect(p.grid, &platform::FlexGrid::Click, this, [this, index](int r, int c) { gridClick(index, r, c); });

    auto *frame = new QHBoxLayout;
    frame->addWidget(new QLabel(QStringLiteral("所选凭证金额合计"), p.picture));
    p.selectedTotal = new QLineEdit(QStringLiteral("0"), p.picture);
    p.selectedTotal->setReadOnly(true);
    p.selectedTotal->setMaximumWidth(140);
    frame->addWidget(p.selectedTotal);
    frame->addWidget(new QLabel(QStringLiteral("支付日期"), p.picture));
    p.payDate = new QDateEdit(p.picture);
    p.payDate->setCalendarPopup(true);
    p.payDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    frame->addWidget(p.payDate);
    frame->addStretch();
    p.voucherButton = new QPushButton(QStringLiteral("财务凭证打印"), p.picture);
    p.confirmButton = new QPushButton(QStringLiteral("支付确认"), p.picture);
    const QStringList fileCaptions = {QStringLiteral("生成支付清单"), QStringLiteral("打印支票开票单"),
                                      QStringLiteral("打印转帐清单")};
    p.fileButton = new QPushButton(fileCaptions[index], p.picture);
    // The file button waits for a confirmed payment, since it needs a slip number; the return
    // button below waits for a click on a claim row.
    p.fileButton->setEnabled(false);
    p.returnButton = new QPushButton(QStringLiteral("出纳退单"), p.picture);
    p.returnButton->setEnabled(false);
    p.exportButton = new QPushButton(QStringLiteral("输出EXCEL"), p.picture);
    for (QPushButton *b : {p.voucherButton, p.confirmButton, p.fileButton, p.returnButton, p.exportButton})
        frame->addWidget(b);
    v->addLayout(frame);
    connect(p.voucherButton, &QPushButton::clicked, this, [this, index] { assignVoucherNumbers(index); });
    connect(p.confirmButton, &QPushButton::clicked, this, [this, index] { confirmPayment(index); });
    connect(p.returnButton, &QPushButton::clicked, this, [this, index] { startReturn(index); });
    connect(p.fileButton, &QPushButton::clicked, this, [this, index] { writeBankFile(index); });
    const QStringList exportTitles = {QStringLiteral("现金支付明细列表"), QStringLiteral("支票支付明细列表"),
                                      QStringLiteral("网上银行支付明细列表")};
    connect(p.exportButton, &QPushButton::clicked, this, [this, index, exportTitles] {
        ::frmToExcel::Show(*panels[index].grid, exportTitles[index], exportTitles[index]);
    });
}

// Maximising applies only inside an MDI subwindow. With another parent, or none, the cast gives
// null and nothing more is done.
void frm报销支付确认::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Activation maximises the window.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && !sub->isMaximized())
        sub->showMaximized();
}

void frm报销支付确认::chooseDepartment(const QString &code, const QString &text)
{
    // The box shows the name while its Tag property holds the code. The claim filter and the check
    // for a missing department use only the Tag.
    Text10->setText(text);
    Text10->setProperty("Tag", code);
}

void frm报销支付确认::refresh()
{
    // Checked once here, before the three lists are loaded, so a missing department gives one
    // message and leaves lists and totals as they are.
    if (!Check1->isChecked() && Text10->property("Tag").toString().isEmpty()) {
        ui::MsgBox(QStringLiteral("请选择部门"), ui::vbExclamation);
        return;
    }
    现金();
    支票();
    转账();
    for (Panel &p : panels) {
        p.selected = Money();
        p.selectedTotal->setText(QStringLiteral("0.00"));
    }
}

// Reloads one panel and returns whether it succeeded. With no department chosen or on a database
// error it returns false before the claims, ticks or grid change, so these still agree with each
// other. The selected total is left to the callers, because carryOutReturn restores ticks after
// the reload while others start from zero.
bool frm报销支付确认::fillList(Panel &p)
{
    if (!Check1->isChecked() && Text10->property("Tag").toString().isEmpty()) {
        ui::MsgBox(QStringLiteral("请选择部门"), ui::vbExclamation);
        return false;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        p.claims = LoadPayableClaims(db::main(), p.kind,
                                     PayFilter{Check1->isChecked(), Text10->property("Tag").toString(), DTPicker4->date()});
    } catch (const db::Error &e) {
        // The wait cursor is taken off before the message box opens, otherwise it would stay on
        // while the user has to answer.
        QGuiApplication::restoreOverrideCursor();
        ui::MsgBox(e.description());
        return false;
    }
    platform::FlexGrid *g = p.grid;
    g->setRedraw(false);
    // Both tick lists are sized to the new claims at once, since the other methods index them with
    // the same i as the claims.
    p.payTicks = QList<bool>(p.claims.size(), false);
    p.printTicks = QList<bool>(p.claims.size(), false);
    Money unpaid;
    // Index of the view column, the last visible one; the three hidden columns follow it.
    const int view = g->Cols() - 4;
    platform::FlexGridRows rows(g->Cols());
    rows.reserve(int(p.claims.size()), 10);
    for (int i = 0; i < p.claims.size(); ++i) {
        const PayableClaim &c = p.claims[i];
        rows.addRow();
        QStringList cells = {QString::number(i + 1), QString(), QString(), c.voucherNo, c.summary,
                             c.claimDate.toString(Qt::ISODate),
                             c.approvedAt.isValid() ? c.approvedAt.toString(QStringLiteral("yyyy/MM/dd")) : QString(),
                             c.amount.format(), c.deptName};
        // The cells added here must follow the order of headings() for the same kind, or values
        // land under the wrong heading.
        switch (p.kind) {
        case PayPanel::Cash: cells << c.claimant << c.cardBank << c.cardKind << c.cardNo; break;
        case PayPanel::Cheque: cells << c.payee; break;
        case PayPanel::Transfer: cells << c.payeeBank << c.payeeAccount << c.payee; break;
        }
        cells << QStringLiteral("…") << c.claimNo << c.kind << QString::number(c.claimId);
        for (int col = 0; col < cells.size(); ++col)
            rows.setText(col, cells[col]);
        unpaid += c.amount;
    }
    // Every row starts unticked: one picture per tick column.
    if (p.kind != PayPanel::Cheque)
        rows.setColumnPicture(1, tickPicture(false, QColor(0, 128, 0)));
    // Cheque rows get no picture in column 1, because setTick shows their payment tick as text.
    rows.setColumnPicture(2, tickPicture(false, QColor(0, 0, 200)));
    g->Fill(rows);
    // Columns grow to their widest text (never shrink below their heading's width).
    for (int col = 0; col <= view; ++col)
        if (!p.claims.isEmpty())
            g->setColWidth(col, std::max(g->ColWidth(col), g->fittedTextWidth(col, 1)));
    // Stripes fall on rows 1, 3, 5 and so on, from column 3 to the view column, leaving the number
    // and tick columns plain.
    for (int r = 1; r <= p.claims.size(); r += 2)
        for (int col = 3; col <= view; ++col)
            g->setCellBackColor(r, col, Stripe);
    g->setRedraw(true);
    p.unpaidTotal->setText(QStringLiteral("合计未支付金额：") + unpaid.format());
    QGuiApplication::restoreOverrideCursor();
    return true;
}

// Only redraws a cell from the tick lists; changing the list and the total is the caller's part. A
// column other than 1 is treated as the print tick.
void frm报销支付确认::setTick(Panel &p, int row, int col)
{
    const int i = row - 1;
    if (col == 1) {
        if (p.kind == PayPanel::Cheque)
            p.grid->setTextMatrix(row, 1, p.payTicks[i] ? QStringLiteral("√") : QString());
        else
            p.grid->setCellPicture(row, 1, tickPicture(p.payTicks[i], QColor(0, 128, 0)));
    } else {
        p.grid->setCellPicture(row, 2, tickPicture(p.printTicks[i], QColor(0, 0, 200)));
    }
}

void frm报销支付确认::gridClick(int index, int row, int col)
{
    Panel &p = panels[index];
    // Rejects the heading row and clicks in a list without claims, so row - 1 is a valid index
    // below.
    if (p.grid->Rows() <= 1 || row < 1 || row > p.claims.size())
        return;
    p.returnButton->setEnabled(true);
    // The current row set here is the one carryOutReturn later reads to find the claim to return.
    p.grid->setRow(row);
    const int i = row - 1;
    if (col == 1) {
        // Cash and transfer claims need a voucher number before they can be ticked for payment;
        // cheques are exempt. The grid text is tested, which assignVoucherNumbers updates without
        // a reload.
        if (p.kind != PayPanel::Cheque && p.grid->TextMatrix(row, 3).isEmpty()) {
            ui::MsgBox(QStringLiteral("凭证未打印，不能做支付处理"));
            return;
        }
        p.payTicks[i] = !p.payTicks[i];
        // The total moves by the amount of the clicked claim: ticking 100.50 and 200.00 shows
        // 300.5, and unticking the second shows 100.5 again.
        p.selected += p.payTicks[i] ? p.claims[i].amount : -p.claims[i].amount;
        p.selectedTotal->setText(plainNumber(p.selected));
        setTick(p, row, 1);
    } else if (col == 2) {
        p.printTicks[i] = !p.printTicks[i];
        setTick(p, row, 2);
    }
    if (p.kind != PayPanel::Cheque) {
        p.grid->setCol(2);
        p.grid->setColSel(p.grid->Cols() - 3);
    }
}

// Prints vouchers for the rows with a print tick. If at least one of them has no number yet, the
// user is asked first, and declining or a database error stops the printing too.
void frm报销支付确认::assignVoucherNumbers(int index)
{
    Panel &p = panels[index];
    QList<qint64> ticked;
    bool needNumbers = false;
    for (int i = 0; i < p.claims.size(); ++i)
        if (p.printTicks[i]) {
            ticked << p.claims[i].claimId;
            needNumbers = needNumbers || p.grid->TextMatrix(i + 1, 3).isEmpty();
        }
    if (needNumbers) {
        const Notice q = VoucherNumberQuestion();
        if (ui::MsgBox(q.text, q.flags, q.title) != ui::vbYes)
            return;
        try {
            // All ticked claims are passed, including those that already have a number, not just
            // the ones lacking it.
            const QMap<qint64, QString> numbers
                = AssignVoucherNumbers(db::main(), ticked, common::ServerDateTime(db::main()).date());
            for (int i = 0; i < p.claims.size(); ++i)
                if (numbers.contains(p.claims[i].claimId)) {
                    // Number and grid cell are updated together for claims found in the result. No
                    // reload is needed, so the ticks survive.
                    p.claims[i].voucherNo = numbers.value(p.claims[i].claimId);
                    p.grid->setTextMatrix(i + 1, 3, p.claims[i].voucherNo);
                }
        } catch (const db::Error &e) {
            ui::MsgBox(db::ErrorBoxText(e.description(), QStringLiteral("凭证编号生成失败：") + e.description()),
                       ui::vbInformation, QStringLiteral("系统提示"));
            return;
        }
    }
    // The dialog receives its inputs as named variant values, so the IDs are repacked as a variant
    // list.
    QVariantList ids;
    for (qint64 id : ticked)
        ids << id;
    platform::ExecRegisteredDialog(VoucherPrintDialog, {{QStringLiteral("Tag"), QStringLiteral("报销支付确认")},
                                                        {QStringLiteral("Command1.Tag"), VoucherModeWord(p.kind)},
                                                        {QStringLiteral("ClaimIds"), ids}});
    raise();
}

void frm报销支付确认::confirmPayment(int index)
{
    Panel &p = panels[index];
    // IDs are collected before any reload, since fillList replaces the claims and clears the
    // ticks.
    QList<qint64> ticked;
    for (int i = 0; i < p.claims.size(); ++i)
        if (p.payTicks[i])
            ticked << p.claims[i].claimId;
    SlipResult r;
    const db::SaveAction saving;
    try {
        r = ConfirmPaymentSlip(db::main(), p.kind, ticked, p.payDate->date(), Approver::fromSession(),
                               common::ServerDateTime(db::main()).date());
    } catch (const db::Error &e) {
        ui::MsgBox(db::ErrorBoxText(e.description(), QStringLiteral("支付确认失败：") + e.description()),
                   ui::vbInformation, QStringLiteral("系统提示"));
        return;
    }
    // A refusal is an ordinary result with its own message, apart from database errors. The reload
    // is skipped when nothing was ticked, as there is nothing to clear.
    if (!r.done) {
        ui::MsgBox(r.refusal.text, r.refusal.flags, r.refusal.title);
        // The list is read again: its ticks and total start over.
        if (!ticked.isEmpty() && fillList(p)) {
            p.selected = Money();
            p.selectedTotal->setText(p.kind == PayPanel::Cash ? QStringLiteral("0") : QStringLiteral("0.00"));
        }
        return;
    }
    // The slip number stays here until the next confirmed payment in this panel replaces it;
    // refreshing the list does not remove it, so the file can be written later.
    p.confirmButton->setProperty("Tag", r.slipNo);
    p.fileButton->setEnabled(true);
    fillList(p);
    p.selected = Money();
    p.selectedTotal->setText(p.kind == PayPanel::Cash ? QStringLiteral("0") : QStringLiteral("0.00"));
    ui::MsgBox(QStringLiteral("支付确认完成，支付单编号：") + r.slipNo, ui::vbInformation, QStringLiteral("系统提示"));
}

void frm报销支付确认::startReturn(int index)
{
    if (panels[index].grid->Rows() <= 1)
        return;
    // The three panels share one reason box, so the panel is remembered here. Switching tabs while
    // the box is open does not change which panel the return applies to.
    m_returnPanel = index;
    Command18->setProperty("Tag", QString::number(index + 1));
    platform::ShowPanelInside(Picture1);
    Text4->clear();
    Text4->setFocus();
}

void frm报销支付确认::carryOutReturn()
{
    if (m_returnPanel < 0)
        return;
    Panel &p = panels[m_returnPanel];
    // A reason of blanks only counts as empty. The box stays open so that the text can be
    // completed.
    if (Text4->toPlainText().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入退回原因"));
        return;
    }
    // The row is read when the return is confirmed, not when the box was opened, so a different
    // row clicked in between is the one returned.
    const int row = p.grid->Row();
    if (row < 1 || row > p.claims.size())
        return;
    Notice n;
    try {
        n = ReturnClaim(db::main(), p.claims[row - 1].claimId, Text4->toPlainText(), Approver::fromSession(),
                        common::ServerDateTime(db::main()).date());
    } catch (const db::Error &e) {
        // The error is turned into a notice so that it takes the same path as a refusal below. An
        // empty notice means the return went through.
        n = Notice::info(e.description());
    }
    Picture1->hide();
    if (n) {
        ui::MsgBox(n.text, n.flags, n.title);
        fillList(p);
        return;
    }
    // The row leaves the list; the other rows keep their ticks.
    QSet<qint64> pay, print;
    // Ticks are remembered by claim ID because row numbers shift: if claims 11, 12 and 13 are
    // listed and 12 is returned, 13 moves from row 3 to row 2. This must happen before fillList
    // clears the tick lists.
    for (int i = 0; i < p.claims.size(); ++i) {
        if (p.payTicks[i])
            pay.insert(p.claims[i].claimId);
        if (p.printTicks[i])
            print.insert(p.claims[i].claimId);
    }
    fillList(p);
    p.selected = Money();
    // The total is summed afresh from the claims that are still listed, so a returned claim that
    // had been ticked no longer counts.
    for (int i = 0; i < p.claims.size(); ++i) {
        p.payTicks[i] = pay.contains(p.claims[i].claimId);
        p.printTicks[i] = print.contains(p.claims[i].claimId);
        if (p.payTicks[i])
            p.selected += p.claims[i].amount;
        setTick(p, i + 1, 1);
        setTick(p, i + 1, 2);
    }
    p.selectedTotal->setText(plainNumber(p.selected));
}

void frm报销支付确认::writeBankFile(int index)
{
    Panel &p = panels[index];
    const QString slipNo = p.confirmButton->property("Tag").toString();
    // Without a confirmed payment in this panel there is no slip to write a file for.
    if (slipNo.isEmpty())
        return;
    BankFileResult r;
    try {
        const BankFileSettings settings = BankFileSettings::fromProgramSettings();
        BankFile file;
        // The slip number alone selects the content. Cash and transfer files also depend on the
        // bank settings, while the cheque list does not.
        switch (p.kind) {
        case PayPanel::Cash: file = CashBatchFile(db::main(), slipNo, settings); break;
        case PayPanel::Cheque: file = ChequeList(db::main(), slipNo); break;
        case PayPanel::Transfer: file = TransferBatchFile(db::main(), slipNo, settings); break;
        }
        const QDateTime now = common::ServerDateTime(db::main());
        // The date comes from the panel's payment date field, the time of day from the server
        // clock.
        r = WriteBankFile(file, platform::programFolder(), p.payDate->date(), now.time());
    } catch (const db::Error &e) {
        ui::MsgBox(e.description(), ui::vbInformation, QStringLiteral("系统提示"));
        return;
    }
    // An empty path means no file was written, and the refusal then holds the message to show.
    if (r.path.isEmpty()) {
        ui::MsgBox(r.refusal.text, r.refusal.flags, r.refusal.title);
        return;
    }
    platform::OpenWrittenFile(r.path);
}

} // namespace expenses::approval::gui

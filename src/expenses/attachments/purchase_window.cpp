/*
 * Lists the payments booked on one purchase claim, shows the payment plan behind a chosen row and
 * exports the list to a workbook. The two load functions turn query rows into ready-formatted text
 * cells plus a parallel list of ids, so the window does no arithmetic of its own. The first show
 * loads m_payments, which then feeds the grid, the plan lookup and the export alike. Row numbers
 * are the link between grid and data: grid row n is entry n of both rows and lineIds, so the grid
 * must keep the loaded order.
 */
#include "purchase_window.h"

#include "common/lookups.h"
#include "common/money.h"
#include "common/xlsxexport.h"
#include "platform/storedfile.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace expenses::attachments {

namespace {

// Amounts are shown with two decimals; a null stays an empty cell, so it can be told from a real
// zero.
QString money(const db::Row &r, const QString &c)
{
    return r.isNull(c) ? QString() : Money::fromVariant(r.value(c)).format(2);
}

// Quantities lose their trailing zeros: "12.500" becomes "12.5" and "3.00" becomes "3". The check
// for a point comes first, because without it "100" would be cut down to "1".
QString plain(const db::Row &r, const QString &c)
{
    if (r.isNull(c))
        return QString();
    QString s = Money::fromVariant(r.value(c)).toDecimalString();
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

QString day(const db::Row &r, const QString &c)
{
    const QDate d = r.date(c);
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// These heads follow the cell order built in LoadPurchasePayments. The last two have no text
// because their columns are hidden; the export takes the first twelve, so a new visible column
// must stand before them.
const QStringList kPaymentHeads{QStringLiteral("序"), QStringLiteral("采购单编号"), QStringLiteral("物品"), QStringLiteral("单位"),
                                QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("采购金额"), QStringLiteral("计划金额"),
                                QStringLiteral("报支金额"), QStringLiteral("报支日期"), QStringLiteral("发票编号"), QStringLiteral("供应商"),
                                QString(), QString()};
const QStringList kPlanHeads{QStringLiteral("序"), QStringLiteral("计划付款日期"), QStringLiteral("计划金额"), QStringLiteral("付款日期"),
                             QStringLiteral("已付金额"), QStringLiteral("报销单编号"), QStringLiteral("余额")};

} // namespace

// An id of zero or less means no claim and gives an empty result without a query. The inner joins
// keep a payment only if its plan, purchase line and purchase order all exist.
PurchasePayments LoadPurchasePayments(const db::Db &db, qint64 claimId)
{
    PurchasePayments out;
    if (claimId <= 0)
        return out;
    const db::Rows rows = db.query(
        QStringLiteral("SELECT r.付款日期, r.金额, r.发票编号, l.物品编号, l.名称, o.采购单编号, l.单位, l.采购数量, l.采购单价,"
                       " l.金额 AS 采购金额, p.计划金额, r.报销单ID, r.供应商, l.ID AS 清单ID"
                       " FROM KC采购付款记录 r INNER JOIN KC采购付款计划 p ON r.计划ID = p.ID"
                       " INNER JOIN KC采购单清单 l ON p.采购单清单ID = l.ID"
                       " INNER JOIN KC采购单 o ON l.采购单ID = o.ID"
                       " WHERE r.报销单ID = ? ORDER BY o.采购单编号, r.ID"),
        {claimId});
    Money bought, planned, paid;
    int n = 0;
    for (const db::Row &r : rows) {
        const QString item = QStringList{r.str(QStringLiteral("物品编号")), r.str(QStringLiteral("名称"))}.join(QLatin1Char(' ')).trimmed();
        out.rows.append({QString::number(++n), r.str(QStringLiteral("采购单编号")), item, r.str(QStringLiteral("单位")),
                         money(r, QStringLiteral("采购单价")), plain(r, QStringLiteral("采购数量")), money(r, QStringLiteral("采购金额")),
                         money(r, QStringLiteral("计划金额")), money(r, QStringLiteral("金额")), day(r, QStringLiteral("付款日期")),
                         r.str(QStringLiteral("发票编号")), r.str(QStringLiteral("供应商")), QString(),
                         QString::number(r.toLong(QStringLiteral("清单ID")))});
        // Appended in step with rows, so the id found at a row's index is the purchase line of
        // that row.
        out.lineIds << r.toLong(QStringLiteral("清单ID"));
        bought += Money::fromVariant(r.value(QStringLiteral("采购金额")));
        planned += Money::fromVariant(r.value(QStringLiteral("计划金额")));
        paid += Money::fromVariant(r.value(QStringLiteral("金额")));
    }
    if (!rows.isEmpty()) {
        // The total row has the same 14 cells as the others, so grid and export need no special
        // case. It is added only when there are payments, which leaves an empty claim with no rows
        // at all. Its line id of 0 marks it as having no plan.
        QStringList total(14);
        total[1] = QStringLiteral("合计");
        total[6] = bought.format(2);
        total[7] = planned.format(2);
        total[8] = paid.format(2);
        out.rows.append(total);
        out.lineIds << 0;
    }
    return out;
}

// The left joins keep a planned payment that has not been paid yet; its payment cells stay empty.
// A plan paid several times gives one row per payment, and the sort order keeps those rows
// together, which the cell merging in 查看支付计划 relies on.
PaymentPlan LoadPaymentPlan(const db::Db &db, qint64 purchaseLineId)
{
    PaymentPlan out;
    Money balance;
    if (purchaseLineId <= 0) {
        out.balance = balance.format(2);
        return out;
    }
    const db::Rows rows = db.query(
        QStringLiteral("SELECT p.ID, p.计划日期, p.计划金额, p.已付金额, r.金额, r.付款日期, h.报销单编号, r.处理结果"
                       " FROM KC采购付款计划 p LEFT JOIN KC采购付款记录 r ON p.ID = r.计划ID"
                       " LEFT JOIN 报销单表 h ON r.报销单ID = h.报销单ID"
                       " WHERE p.采购单清单ID = ? ORDER BY p.计划日期, p.ID, r.付款日期, r.ID"),
        {purchaseLineId});
    QSet<qint64> counted;
    int n = 0;
    for (const db::Row &r : rows) {
        const qint64 plan = r.toLong(QStringLiteral("ID"));
        // The open balance uses the paid amount stored on the plan, not the payment of this row,
        // so it is the same on all rows of one plan.
        const Money rest = Money::fromVariant(r.value(QStringLiteral("计划金额"))) - Money::fromVariant(r.value(QStringLiteral("已付金额")));
        QString claim = r.str(QStringLiteral("报销单编号"));
        if (!r.isNull(QStringLiteral("处理结果")))
            claim += QLatin1Char(' ') + r.str(QStringLiteral("处理结果"));
        out.rows.append({QString::number(++n), day(r, QStringLiteral("计划日期")), money(r, QStringLiteral("计划金额")),
                         day(r, QStringLiteral("付款日期")), money(r, QStringLiteral("金额")), claim, rest.format(2)});
        out.planIds << plan;
        // The balance is added once per plan. With 1000 planned and 400 paid in two payments, the
        // plan fills two rows that both show 600.00, and the sum grows by 600, not by 1200.
        if (!counted.contains(plan)) {
            counted.insert(plan);
            balance += rest;
        }
    }
    out.balance = balance.format(2);
    return out;
}

QString PurchaseWorkbookPath(const QString &chosen)
{
    const QString name = QFileInfo(chosen).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The point is searched in the file name alone, so one in a folder name is never cut at. For
    // "a.b/report.v2.xls" the name has 13 characters with its last point at index 9, so 4
    // characters go and "a.b/report.v2.xlsx" results. A name without a point is kept whole.
    const QString base = dot < 0 ? chosen : chosen.left(chosen.size() - (name.size() - dot));
    return base + QStringLiteral(".xlsx");
}

bool ExportPurchasePayments(const PurchasePayments &payments, const QString &path, const QDate &today, QString *error)
{
    common::xlsx::SheetContent sheet;
    sheet.sheetName = QStringLiteral("采购报销表");
    // The title across the table, the signature lines at its left, the date
    // over its last three columns.
    using Cell = common::xlsx::TitleCell;
    // Zero-based index of the last of the 12 exported columns. The widths and the numeric flags
    // below hold one entry per exported column and must grow with it.
    const int last = 11;
    sheet.titleCells = {
        {0, 0, last, QStringLiteral("物资采购报销表"), Cell::Align::Centre},
        {1, 0, 2, QStringLiteral(" 制表人："), Cell::Align::Left},
        {2, 0, 2, QStringLiteral(" 审核人："), Cell::Align::Left},
        {2, last - 2, last, QStringLiteral(" 制表日期: %1 ").arg(today.toString(QStringLiteral("yyyy-MM-dd"))), Cell::Align::Left},
    };
    const QList<double> widths{5, 16, 30, 8, 10, 8, 12, 12, 12, 12, 14, 24};
    sheet.columnWidths = widths;
    // The numeric columns are 4 to 8, price to paid amount, the same ones the grid aligns to the
    // right.
    sheet.numericColumns = {false, false, false, false, true, true, true, true, true, false, false, false};
    // The column heads go in as the first row. Cutting heads and rows to 12 cells keeps the hidden
    // line id out of the workbook.
    sheet.rows.append(kPaymentHeads.mid(0, 12));
    for (const QStringList &r : payments.rows)
        sheet.rows.append(r.mid(0, 12));
    return common::xlsx::writeSheet(path, sheet, error);
}

Frm物资采购报销详细信息::Frm物资采购报销详细信息(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(PurchaseWindowName);
    setWindowTitle(QStringLiteral("物资采购报销/支付详细信息"));
    setFont(QFont(QStringLiteral("微软雅黑"), 9));
    resize(1230, 529);
    auto *v = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("物资采购报销/支付详细信息"), this);
    Label1->setStyleSheet(QStringLiteral("color: rgb(128,0,0); font-weight: bold; font-size: 10.5pt"));
    v->addWidget(Label1);
    MSFlexGrid1 = new QTableWidget(0, 14, this);
    MSFlexGrid1->setHorizontalHeaderLabels(kPaymentHeads);
    MSFlexGrid1->setColumnHidden(12, true);
    // Column 12 is empty and column 13 holds the purchase line id. The code takes that id from
    // m_payments.lineIds, not from this cell.
    MSFlexGrid1->setColumnHidden(13, true);
    v->addWidget(MSFlexGrid1, 1);
    auto *bar = new QHBoxLayout;
    Command2 = new QPushButton(QStringLiteral("查看支付计划"), this);
    Command2->setEnabled(false);
    Command4 = new QPushButton(QStringLiteral("导出Excel"), this);
    Command1 = new QPushButton(QStringLiteral("关闭"), this);
    bar->addWidget(Command2);
    bar->addWidget(Command4);
    bar->addStretch();
    bar->addWidget(Command1);
    v->addLayout(bar);
    for (auto *g : {MSFlexGrid1}) {
        g->verticalHeader()->hide();
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
    }

    // The plan panel is a child of the window but in no layout, so it floats over the grid and has
    // to be placed by hand in Form_Resize.
    Picture1 = new QFrame(this);
    Picture1->setFrameShape(QFrame::Box);
    Picture1->setAutoFillBackground(true);
    Picture1->setGeometry(82, 104, 685, 369);
    auto *pv = new QVBoxLayout(Picture1);
    auto *title = new QLabel(QStringLiteral("付款计划"), Picture1);
    title->setStyleSheet(QStringLiteral("color: rgb(128,0,0); font-weight: bold"));
    pv->addWidget(title);
    MSFlexGrid2 = new QTableWidget(0, 7, Picture1);
    MSFlexGrid2->setHorizontalHeaderLabels(kPlanHeads);
    MSFlexGrid2->verticalHeader()->hide();
    MSFlexGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pv->addWidget(MSFlexGrid2, 1);
    auto *pb = new QHBoxLayout;
    Label2_1 = new QLabel(Picture1);
    Label2_1->setStyleSheet(QStringLiteral("color: blue"));
    Command3 = new QPushButton(QStringLiteral("关闭"), Picture1);
    pb->addWidget(Label2_1);
    pb->addStretch();
    pb->addWidget(Command3);
    pv->addLayout(pb);
    Picture1->hide();

    connect(MSFlexGrid1, &QTableWidget::cellClicked, this, [this](int row, int) {
        // A click on the total row enables the button as well; 查看支付计划 then returns without opening
        // the panel.
        if (row >= 0 && row < m_payments.rows.size())
            Command2->setEnabled(true);
    });
    connect(Command2, &QPushButton::clicked, this, [this] { 查看支付计划(); });
    connect(Command4, &QPushButton::clicked, this, [this] { 导出Excel(); });
    connect(Command1, &QPushButton::clicked, this, [this] { reject(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Picture1->hide(); });
}

void Frm物资采购报销详细信息::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    Form_Resize();
}

void Frm物资采购报销详细信息::Form_Resize()
{
    // The grid and the buttons follow the window through its layout.
    Picture1->hide();
    // The panel's lower edge ends 30 twips above the button row. In a low window the result would
    // be negative, so it is held at 0 to keep the panel's title in view.
    Picture1->move(Picture1->x(), qMax(0, Command2->y() - Picture1->height() - platform::TwipsToPixelsY(30)));
}

void Frm物资采购报销详细信息::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A window can be shown more than once; the flag keeps later shows from reading the database
    // again.
    if (!m_loaded)
        Form_Activate();
}

void Frm物资采购报销详细信息::Form_Activate()
{
    m_loaded = true;
    // Empty or non-numeric text converts to 0, which counts as no claim id.
    qint64 claimId = property("Label1.Tag").toString().trimmed().toLongLong();
    // Emptied before the read, so that a failed load leaves nothing for the export to write.
    m_payments = {};
    // The purchases or nothing: a window that could not read them says why
    // once and closes.
    if (!ui::LoadWindow(this, [&] {
            const qint64 lineId = property("LineId").toString().trimmed().toLongLong();
            // A claim id handed over wins. The claim line is looked up only without one, and a
            // lookup that yields 0 ends in an empty list.
            if (claimId <= 0 && lineId > 0)
                claimId = db::main().scalar(QStringLiteral("SELECT 报销单ID FROM 报销单明细 WHERE ID = ?"), {lineId}).toLongLong();
            m_payments = LoadPurchasePayments(db::main(), claimId);
        }, [](const std::exception &e) {
            ui::MsgBox(QString::fromUtf8(e.what()), ui::vbInformation, QStringLiteral("系统提示"));
        }))
        return;
    MSFlexGrid1->setRowCount(m_payments.rows.size());
    for (int r = 0; r < m_payments.rows.size(); ++r)
        for (int c = 0; c < 14; ++c) {
            auto *it = new QTableWidgetItem(m_payments.rows[r].value(c));
            if (c >= 4 && c <= 8)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            MSFlexGrid1->setItem(r, c, it);
        }
    MSFlexGrid1->resizeColumnsToContents();
}

void Frm物资采购报销详细信息::查看支付计划()
{
    const int row = MSFlexGrid1->currentRow();
    // Without a current cell the row is -1, which the first test catches before it is used as an
    // index.
    if (row < 0 || row >= m_payments.lineIds.size() || m_payments.lineIds[row] <= 0)
        return; // the total row has no purchase line
    PaymentPlan plan;
    try {
        // Loaded into a local before any widget changes, so a failed read leaves the panel as it
        // was.
        plan = LoadPaymentPlan(db::main(), m_payments.lineIds[row]);
    } catch (const std::exception &e) {
        ui::MsgBox(QString::fromUtf8(e.what()), ui::vbInformation, QStringLiteral("系统提示"));
        return;
    }
    // Merged cells survive a new row count, so those of the plan shown before must go first.
    MSFlexGrid2->clearSpans();
    MSFlexGrid2->setRowCount(plan.rows.size());
    for (int r = 0; r < plan.rows.size(); ++r)
        for (int c = 0; c < 7; ++c)
            MSFlexGrid2->setItem(r, c, new QTableWidgetItem(plan.rows[r].value(c)));
    // A planned payment's date, amount and balance stand once beside its payments.
    for (int r = 0; r < plan.rows.size();) {
        int end = r + 1;
        while (end < plan.rows.size() && plan.planIds[end] == plan.planIds[r])
            ++end;
        // With plan ids 7, 7, 9 the first pass finds end = 2 and merges two rows in the date,
        // amount and balance columns; the second finds a single row, which needs no merging. The
        // columns between them differ by payment and stay separate.
        if (end - r > 1)
            for (int c : {1, 2, 6})
                MSFlexGrid2->setSpan(r, c, end - r, 1);
        r = end;
    }
    MSFlexGrid2->resizeColumnsToContents();
    Label2_1->setText(QStringLiteral("余额合计：") + plan.balance);
    Picture1->show();
    // The grid is a sibling in the same window, so the panel is brought to the front of it.
    Picture1->raise();
}

void Frm物资采购报销详细信息::导出Excel()
{
    if (m_payments.rows.isEmpty())
        return;
    // Fetched once, so the suggested file name and the date inside the sheet agree.
    const QDate today = GetServerDate();
    // The workbook's name always ends in .xlsx: a name that becomes another
    // file's is asked about before it is written over.
    const QString path = ui::SaveFileCompleted(
        QStringLiteral("导出Excel"),
        platform::InDocumentsFolder(QStringLiteral("物资采购报销表_") + today.toString(QStringLiteral("yyyyMMdd")) +
                                    QStringLiteral(".xlsx")),
        QStringLiteral("电子表 (*.xlsx)"), [](const QString &typed, const QString &) { return PurchaseWorkbookPath(typed); });
    if (path.isEmpty()) {
        ui::MsgBox(QStringLiteral("您取消了导出操作！"), ui::vbInformation, QStringLiteral("系统提示"));
        return;
    }
    导出采购报销表(path, today);
}

// Takes the finished path, so it can write without the save dialog. The file is named to the user
// only after the write has succeeded.
void Frm物资采购报销详细信息::导出采购报销表(const QString &target, const QDate &today)
{
    QString error;
    if (!ExportPurchasePayments(m_payments, target, today, &error)) {
        ui::MsgBox(QStringLiteral("错误码: 1 错误描述: ") + error, ui::vbInformation, QStringLiteral("系统提示"));
        return;
    }
    // The file it wrote is named, as after every other written file.
    ui::MsgBox(QStringLiteral("物资采购报销表导出成功!\n") + platform::WrittenFileText(target), ui::vbInformation,
               QStringLiteral("系统提示"));
}

} // namespace expenses::attachments

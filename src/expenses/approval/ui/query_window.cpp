/*
 * Lets a user pick a department and conditions, lists the matching claims, and shows the current
 * claim's voucher and approval steps beside the list. Control runs one way: readQuery fills the
 * list and makes its first row current, that change calls showClaim, and showClaim fills both
 * grids. The claim id and its sheet are kept as members, and a click in the voucher uses them to
 * open the account or attachment dialog. Whether the department can be chosen at all depends on a
 * right read when the window is built.
 */
#include "query_window.h"

#include "approval_screens.h"
#include "common/depttree.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/dialogregistry.h"
#include "platform/elidedlabel.h"
#include "platform/flexgrid.h"
#include "platform/twips.h"
#include "platform/ui.h"
#include "platform/screens.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace expenses::approval::gui {

namespace {

// Voucher lines on show. The grid has two rows more: row 0 is the header, rows 1 to 7 hold lines
// and row 8 holds the total.
const int SheetLines = 7;

} // namespace

// Builds the controls, connects them and reads the first data last, because that reading may
// already select a claim and so needs both grids and the list's connection in place.
Frm报销审批查询::Frm报销审批查询(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("报销审批查询"));
    resize(1200, 720);
    auto *outer = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    outer->addLayout(columns, 1);

    auto *left = new QVBoxLayout;
    auto *deptRow = new QHBoxLayout;
    deptRow->addWidget(new QLabel(QStringLiteral("选择部门"), this));
    Text5 = new QLineEdit(this);
    Text5->setReadOnly(true);
    deptRow->addWidget(Text5, 1);
    Command2 = new QPushButton(QStringLiteral("…"), this);
    Command2->setFixedWidth(28);
    deptRow->addWidget(Command2);
    left->addLayout(deptRow);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    left->addWidget(TreeView1, 1);
    ListView1 = new QueriedClaimsList(this);
    // In twips, one for each of the list model's eight columns and in their order.
    const QList<int> widths = {500, 1200, 3400, 1400, 1300, 1500, 1500, 1500};
    for (int i = 0; i < widths.size(); ++i)
        ListView1->setColumnWidth(i, platform::TwipsToPixelsX(widths[i]));
    left->addWidget(ListView1, 1);
    auto *conditions = new QGridLayout;
    conditions->addWidget(new QLabel(QStringLiteral("报销单状态"), this), 0, 0);
    Combo1 = new QComboBox(this);
    Combo1->addItems(QueryStates());
    conditions->addWidget(Combo1, 0, 1);
    conditions->addWidget(new QLabel(QStringLiteral("时间范围"), this), 0, 2);
    Combo2 = new QComboBox(this);
    Combo2->addItems(QueryPeriods());
    conditions->addWidget(Combo2, 0, 3);
    conditions->addWidget(new QLabel(QStringLiteral("日期"), this), 1, 0);
    DTPicker1 = new QDateEdit(this);
    DTPicker2 = new QDateEdit(this);
    // Both dates stay locked until the period combo is set to the custom range.
    for (QDateEdit *d : {DTPicker1, DTPicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setEnabled(false);
    }
    conditions->addWidget(DTPicker1, 1, 1);
    conditions->addWidget(new QLabel(QStringLiteral("至"), this), 1, 2);
    conditions->addWidget(DTPicker2, 1, 3);
    Command3 = new QPushButton(QStringLiteral("查询"), this);
    Command4 = new QPushButton(QStringLiteral("退出"), this);
    conditions->addWidget(Command3, 0, 4);
    conditions->addWidget(Command4, 1, 4);
    left->addLayout(conditions);
    columns->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    Label14 = new QLabel(QStringLiteral("报销凭证"), this);
    QFont big = Label14->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    Label14->setFont(big);
    right->addWidget(Label14, 0, Qt::AlignHCenter);
    MSFlexGrid2 = new platform::FlexGrid(this);
    MSFlexGrid2->setCols(7);
    MSFlexGrid2->setFixedCols(1);
    MSFlexGrid2->setRows(SheetLines + 2);
    const QStringList heads = {QStringLiteral("序"), QStringLiteral("摘要"), QStringLiteral("科目代码"), QStringLiteral("科目名称"),
                               QStringLiteral("金额"), QStringLiteral("税额"), QStringLiteral("附件")};
    const QList<int> sheetWidths = {400, 2400, 1100, 1500, 1100, 900, 500};
    for (int c = 0; c < heads.size(); ++c) {
        MSFlexGrid2->setTextMatrix(0, c, heads[c]);
        MSFlexGrid2->setColWidth(c, sheetWidths[c]);
        MSFlexGrid2->setColAlignmentFixed(c, 4);
    }
    MSFlexGrid2->setColAlignment(4, 7);
    MSFlexGrid2->setColAlignment(5, 7);
    // The total row's text spans the summary and account cells.
    MSFlexGrid2->setMergeCells(1);
    // Merging joins neighbouring cells with equal text, which is why setTotalRowText writes the
    // same string into three columns.
    MSFlexGrid2->setMergeRow(SheetLines + 1, true);
    setTotalRowText(QStringLiteral("总计(大写)："));
    right->addWidget(MSFlexGrid2, 1);
    right->addWidget(new QLabel(QStringLiteral("目前审批环节"), this));
    MSFlexGrid1 = new platform::FlexGrid(this);
    MSFlexGrid1->setCols(6);
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setFixedCols(1);
    const QStringList steps = {QStringLiteral("序"), QStringLiteral("审批部门"), QStringLiteral("审批人"),
                               QStringLiteral("审批日期"), QStringLiteral("审批意见"), QStringLiteral("同意")};
    for (int c = 0; c < steps.size(); ++c) {
        MSFlexGrid1->setTextMatrix(0, c, steps[c]);
        MSFlexGrid1->setColAlignmentFixed(c, 4);
    }
    MSFlexGrid1->setColWidth(4, 2800);
    right->addWidget(MSFlexGrid1, 1);
    columns->addLayout(right, 1);

    StatusBar2 = new QStatusBar(this);
    const QStringList panels = {QStringLiteral("操作员"), SessionEmployeeName, QStringLiteral("部门"),
                                SessionDeptName, QStringLiteral("岗位"), SessionPostName};
    // The user's name, department and post as long as they are: cut with an
    // ellipsis, the whole on hover.
    platform::AddCaptionedPanels(StatusBar2, panels);
    outer->addWidget(StatusBar2);

    connect(Command2, &QPushButton::clicked, this, [this] { TreeView1->setVisible(!TreeView1->isVisible()); });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // A double click on an open node with children chooses nothing and is left to the tree's
        // own folding. A leaf or a closed node is taken as the department.
        if (item->childCount() > 0 && item->isExpanded())
            return;
        // The node key has one leading character that is not part of the department code, so it is
        // cut off.
        chooseDepartment(item->data(0, common::NodeKeyRole).toString().mid(1), item->text(0));
    });
    connect(Combo2, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        const bool range = t == QStringLiteral("指定日期范围");
        DTPicker1->setEnabled(range);
        DTPicker2->setEnabled(range);
    });
    connect(Command3, &QPushButton::clicked, this, [this] { runQuery(); });
    connect(Command4, &QPushButton::clicked, this, [this] {
        platform::CloseScreen(this);
    });
    // Row -1 means that no row is current; the voucher is then left to whoever changed the list.
    connect(ListView1, &QueriedClaimsList::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            showClaim(ListView1->claimIdAt(row));
    });
    connect(MSFlexGrid2, &platform::FlexGrid::Click, this, [this](int r, int c) { sheetClick(r, c); });

    // The departments, the right and the first list, or nothing: a screen
    // that could not read them says why once and closes.
    ui::LoadWindow(this, [this] {
        // The server's date is used, so the default range does not depend on the workstation's
        // clock.
        const QDate today = common::ServerDateTime(db::main()).date();
        DTPicker1->setDate(QDate(today.year(), today.month(), 1));
        // Last day of the month, found by stepping back from the next one: for 15 February 2024
        // the first is 1 February, a month on is 1 March, and one day less gives 29 February.
        DTPicker2->setDate(QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1));
        common::DepartmentTreeOptions options;
        options.employeeNo = SessionEmployeeNo;
        common::DepartmentTree(TreeView1, options).LoadDepartmentTree(db::main());
        if (TreeView1->topLevelItemCount() > 0)
            TreeView1->topLevelItem(0)->setExpanded(true);
        // Without the right the user is held to the own department: the button that reopens the
        // tree is disabled, the tree is hidden and the list is read at once. With it, the tree
        // stays open and the list hidden until a department is chosen.
        const bool holdsRight = HoldsClaimQueryRight(db::main(), SessionDeptNo, SessionPostNo);
        Command2->setEnabled(holdsRight);
        if (!holdsRight) {
            showDepartment(SessionDeptNo, SessionDeptNo + QLatin1Char(' ') + SessionDeptName);
            // readQuery is called directly, not through runQuery, because this code already runs
            // inside LoadWindow and a failure is reported there.
            readQuery();
        } else {
            ListView1->hide();
        }
    }, sayReadFailure);
}

// Shared by the opening and by later queries. A database error is shown with its own description,
// anything else goes to the general load message.
void Frm报销审批查询::sayReadFailure(const std::exception &e)
{
    if (const auto *d = dynamic_cast<const db::Error *>(&e))
        ui::MsgBox(d->description(), ui::vbInformation, QStringLiteral("系统提示"));
    else
        ui::SayLoadFailure(e);
}

// Applies only when the window sits in an MDI subwindow; under another parent the cast gives null
// and nothing happens.
void Frm报销审批查询::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && !sub->isMaximized())
        sub->showMaximized();
}

// Sets the department without querying. The code goes into the "Tag" property, where readQuery
// looks for it. The text should be the code, a space and the name, since readQuery takes what
// follows the first space as the name: "0102 财务部" puts 财务部 into the list's rows. Tree and list
// trade places, only one being visible.
void Frm报销审批查询::showDepartment(const QString &code, const QString &text)
{
    Text5->setText(text);
    Text5->setProperty("Tag", code);
    TreeView1->hide();
    ListView1->show();
}

void Frm报销审批查询::chooseDepartment(const QString &code, const QString &text)
{
    showDepartment(code, text);
    runQuery();
}

void Frm报销审批查询::runQuery()
{
    // The lists are what the window shows and acts on: one that could not
    // read them closes, as at its opening.
    ui::LoadWindow(this, [this] { readQuery(); }, sayReadFailure);
}

// Empties the state and every view before reading, so that no claim of the previous query remains
// if there is no department or the read throws. Errors are not caught here; callers run it inside
// LoadWindow.
void Frm报销审批查询::readQuery()
{
    m_claimId = 0;
    m_sheet.reset();
    ListView1->clear();
    MSFlexGrid1->setRows(1);
    清空报销凭证();
    QueryFilter f;
    f.deptCode = Text5->property("Tag").toString();
    f.state = Combo1->currentText();
    f.period = Combo2->currentText();
    f.from = DTPicker1->date();
    f.to = DTPicker2->date();
    // No department chosen yet: the window stays empty and the database is not asked.
    if (f.deptCode.isEmpty())
        return;
    QList<QueriedClaim> claims = LoadQueriedClaims(db::main(), f, common::ServerDateTime(db::main()).date());
    // The list keeps the claims as read and writes a row's texts when it is
    // drawn.
    ListView1->claims()->setClaims(std::move(claims), Text5->text().section(QLatin1Char(' '), 1).trimmed());
    // Making the first row current is what fills the right side, through currentRowChanged and
    // showClaim. An empty result leaves it blank.
    if (ListView1->topLevelItemCount() > 0)
        ListView1->setCurrentIndex(ListView1->claims()->index(0, 0));
}

// Blanks the line rows and the total row, then restores the bare total caption and title. The
// header row is left as it is.
void Frm报销审批查询::清空报销凭证()
{
    for (int r = 1; r <= SheetLines + 1; ++r) {
        for (int c = 0; c < MSFlexGrid2->Cols(); ++c)
            MSFlexGrid2->setTextMatrix(r, c, QString());
        // 0 marks a row without a voucher line; sheetClick ignores such rows.
        MSFlexGrid2->setRowData(r, 0);
    }
    setTotalRowText(QStringLiteral("总计(大写)："));
    Label14->setText(QStringLiteral("报销凭证"));
}

// Lists the approval steps of m_claimId, which must be set beforehand. The grid is cut to its
// header before the read, so the steps of another claim cannot stay on show under this one.
void Frm报销审批查询::审批环节显示()
{
    MSFlexGrid1->setRows(1);
    const QList<HistoryRow> rows = LoadRoutingHistory(db::main(), m_claimId);
    MSFlexGrid1->setRows(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList cells = {QString::number(i + 1), rows[i].dept, rows[i].approver, rows[i].date,
                                   rows[i].opinion.trimmed(), rows[i].agreed ? QStringLiteral("√") : QString()};
        for (int c = 0; c < cells.size(); ++c)
            MSFlexGrid1->setTextMatrix(i + 1, c, cells[c]);
    }
}

// Columns 1 to 3 must hold identical text, or the merged cell of the total row falls apart.
void Frm报销审批查询::setTotalRowText(const QString &text)
{
    for (int c = 1; c <= 3; ++c)
        MSFlexGrid2->setTextMatrix(SheetLines + 1, c, text);
}

// Shows one claim: voucher first, then its approval steps. The voucher is blanked before the read,
// so it stays blank if the read fails or finds no sheet.
void Frm报销审批查询::showClaim(qint64 claimId)
{
    m_claimId = claimId;
    清空报销凭证();
    try {
        m_sheet = LoadSheetView(db::main(), claimId);
    } catch (const db::Error &e) {
        ui::MsgBox(e.description(), ui::vbInformation, QStringLiteral("系统提示"));
        return;
    }
    if (!m_sheet)
        return;
    Label14->setText(QStringLiteral("报销凭证  ") + m_sheet->claimNo);
    // The first seven lines show; the total counts them all.
    for (int i = 0; i < SheetLines; ++i) {
        // Rows beyond the claim's lines are written too, with just their number: a claim of three
        // lines fills rows 1 to 3, and rows 4 to 7 have blank amounts rather than zeros.
        const bool has = i < m_sheet->lines.size();
        const SheetLine l = has ? m_sheet->lines[i] : SheetLine{};
        const QStringList cells = {QString::number(i + 1), l.summary, l.account, l.accountName,
                                   has ? l.amount.format() : QString(), has ? l.tax.format() : QString(),
                                   has ? QStringLiteral("…") : QString()};
        for (int c = 0; c < cells.size(); ++c)
            MSFlexGrid2->setTextMatrix(i + 1, c, cells[c]);
        // The line id stays with the row, so that a click can name the line without searching the
        // sheet.
        MSFlexGrid2->setRowData(i + 1, has ? l.id : 0);
    }
    setTotalRowText(m_sheet->queryTotalLine());
    MSFlexGrid2->setTextMatrix(SheetLines + 1, 4, m_sheet->amountTotal.format());
    MSFlexGrid2->setTextMatrix(SheetLines + 1, 5, m_sheet->taxTotal.format());
    审批环节显示();
}

// Acts only on rows that hold a voucher line: the header, the total row and unused rows are passed
// over. The two account columns open the account dialog, the last column opens the attachments,
// and the rest do nothing.
void Frm报销审批查询::sheetClick(int row, int col)
{
    if (!m_sheet || row < 1 || row > SheetLines)
        return;
    const qint64 lineId = MSFlexGrid2->RowData(row).toLongLong();
    if (lineId <= 0)
        return;
    if (col == 2 || col == 3) {
        // The sheet in memory is not used for these three values; they are read from the claim's
        // record at each click, and if the record is gone no dialog opens.
        const auto header = db::main().queryOne(QStringLiteral("SELECT 部门代号, 报销类型, 报销费用类别 FROM 报销单表 WHERE 报销单ID = ?"),
                                                {m_claimId});
        if (!header)
            return;
        platform::ExecRegisteredDialog(QStringLiteral("frm财务科目浏览"),
                                       {{QStringLiteral("Tag"), header->str(QStringLiteral("部门代号"))},
                                        {QStringLiteral("Text1(0).Tag"), header->str(QStringLiteral("报销类型"))},
                                        {QStringLiteral("Text1(1).Tag"), header->str(QStringLiteral("报销费用类别"))},
                                        {QStringLiteral("Command1.Tag"), QStringLiteral("审批")},
                                        {QStringLiteral("Command2.Tag"), QString()}});
    } else if (col == MSFlexGrid2->Cols() - 1) {
        // Passes on both the line and its claim, and whether the claim's kind is 分摊.
        platform::ShowRegisteredWindow(AttachmentDialog, {{QStringLiteral("Tag"), QStringLiteral("审批")},
                                                          {QStringLiteral("Command1.Tag"), lineId},
                                                          {QStringLiteral("Picture1.Tag"), m_claimId},
                                                          {QStringLiteral("Allocation"), m_sheet->kind == QStringLiteral("分摊")}});
    }
}

} // namespace expenses::approval::gui

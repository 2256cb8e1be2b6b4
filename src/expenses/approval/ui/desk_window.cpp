/*
 * Runs the approver's desk: a worklist of claims waiting for a decision, a sheet showing one
 * claim, and a search over pending and decided claims. The constructor builds overlapping panels
 * inside m_body and loads posts, phrases and the department tree; showing the window then fills
 * the worklist. Grid row r stands for m_steps[r - 1], so sorting, searching and deciding depend on
 * grid and list keeping the same order. Opening a claim sets m_shownClaim, and approving or
 * rejecting goes on only while the selected row belongs to that claim. A decided step is
 * remembered in m_decided and its row hidden, not removed, until the next reload.
 */
#include "desk_window.h"

#include "approval_screens.h"
#include "common/depttree.h"
#include "common/lookups.h"
#include "common/session.h"
#include "expenses/claim_internal.h"
#include "platform/columnroom.h"
#include "platform/dialogregistry.h"
#include "platform/elidedlabel.h"
#include "platform/flexgrid.h"
#include "platform/panels.h"
#include "platform/twips.h"
#include "platform/ui.h"
#include "platform/screens.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace expenses::approval::gui {

namespace {

// Stripes the even rows of both claim lists; Blue makes the text of their action column look like
// a link.
const QColor Lavender(191, 199, 253);
const QColor Blue(0, 0, 255);
const QColor HistoryStripe(227, 217, 219);

// A column width of `cells` character cells (a Chinese character takes two).
int cellsTwips(const QWidget *w, int cells)
{
    // The digit 0 is the unit, so widths follow the widget's font: with a digit 7 pixels wide, 30
    // cells give 210 pixels before the conversion to twips.
    return platform::PixelsToTwipsX(cells * w->fontMetrics().horizontalAdvance(QLatin1Char('0')));
}

// Leaves the grid with its header row and no data. A column declared with width 0 still holds
// text, and the lists use such a last column to carry a key or step number that the user does not
// see.
void setupGrid(platform::FlexGrid *g, const QList<QPair<QString, int>> &columns)
{
    g->setCols(int(columns.size()));
    g->setRows(1);
    g->setFixedRows(1);
    g->setFixedCols(1);
    for (int c = 0; c < columns.size(); ++c) {
        g->setTextMatrix(0, c, columns[c].first);
        g->setColWidth(c, columns[c].second == 0 ? 0 : cellsTwips(g, columns[c].second));
        g->setColAlignmentFixed(c, 4);
        g->setColAlignment(c, 1);
    }
}

QString moneyText(const Money &m) { return m.format(); }

// Brings a database error into the same form as the notices that come back from the decision
// functions, so that both are shown through say().
Notice errorNotice(const db::Error &e)
{
    return Notice{e.description(), ui::vbInformation, QStringLiteral("系统提示")};
}

// Returns the button pressed, which approve() and reject() compare with vbYes.
int say(const Notice &n) { return ui::MsgBox(n.text, n.flags, n.title); }

} // namespace

// The build methods have to run before the load at the end: the load fills Combo1, TreeView1 and
// the date pickers, and the greeting goes into a label that buildTopBar creates.
Frm报销审批处理::Frm报销审批处理(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("报销单审批"));
    resize(1200, 760);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Picture3_1"));
    buildTopBar(top);
    outer->addWidget(top);
    m_body = new QWidget(this);
    // The panels inside m_body have no layout of their own, so its resize events are watched and
    // passed to layoutOverlays.
    m_body->installEventFilter(this);
    outer->addWidget(m_body, 1);
    StatusBar2 = new QStatusBar(this);
    outer->addWidget(StatusBar2);

    buildPendingList();
    buildReviewedList();
    buildClaimSheet();
    buildSearchPanel();

    // Load: greeting, status bar, post list, phrases.
    Label1[47]->setText(SessionEmployeeName + QStringLiteral(" 您好"));
    // The greeting with the user's name as long as it is: cut with an
    // ellipsis, the whole on hover.
    platform::ElideWhereCut(Label1[47]);
    // Captions and values alternate, three pairs in all, so a new panel needs both strings.
    const QStringList panels = {QStringLiteral("操作员"), SessionEmployeeName, QStringLiteral("部门"),
                                SessionDeptName, QStringLiteral("岗位"), SessionPostName};
    // The user's name, department and post as long as they are: cut with an
    // ellipsis, the whole on hover.
    platform::AddCaptionedPanels(StatusBar2, panels);
    // The posts whose claims are decided here, the phrases and the department
    // tree, or none: a window that did not load says why and closes.
    ui::LoadWindow(this, [this] {
        // Read once for the life of the window: the worklist and the reviewed list are both
        // queried for these posts.
        m_posts = 获取岗位();
        loadPhraseList();
        加载部门树();
        // The search range: from the server's today, a month on.
        const QDate today = now().date();
        DTPicker1[0]->setDate(today);
        // QDate clamps to the end of a shorter month, so a start on 31 January gives the last day
        // of February.
        DTPicker1[1]->setDate(today.addMonths(1));
    }, [](const std::exception &e) {
        // The handler receives any standard exception. A database error is shown through its own
        // description, anything else through what(), read as UTF-8.
        if (const auto *dbe = dynamic_cast<const db::Error *>(&e))
            say(errorNotice(*dbe));
        else
            ui::MsgBox(QString::fromUtf8(e.what()), ui::vbInformation, QStringLiteral("系统提示"));
    });
    // The link to the next match stays hidden until the search panel opens for pending claims, and
    // disabled until a search has found something to continue from.
    Label1[62]->hide();
    Label1[62]->setEnabled(false);
    Picture1->hide();
    Picture7->hide();
}

Frm报销审批处理::~Frm报销审批处理() = default;

// Makes a label that behaves as a link and stores it in Label1[index]. The index is both the slot
// and the case number in clickLink, so a new link needs a free slot and a case of its own.
QLabel *Frm报销审批处理::link(int index, const QString &text, QWidget *parent)
{
    // The text is escaped because the label is rich text. The href leads nowhere; it is there
    // because linkActivated fires only for an anchor.
    auto *l = new QLabel(QStringLiteral("<a href=\"#\" style=\"color:#0000ff\">%1</a>").arg(text.toHtmlEscaped()), parent);
    l->setTextFormat(Qt::RichText);
    l->setCursor(Qt::PointingHandCursor);
    connect(l, &QLabel::linkActivated, this, [this, index] { clickLink(index); });
    Label1[index] = l;
    return l;
}

// Creates labels 47 and 48 empty: the constructor writes the greeting into the first,
// showPendingCount the number of claims into the second.
void Frm报销审批处理::buildTopBar(QWidget *bar)
{
    auto *h = new QHBoxLayout(bar);
    Label1[47] = new QLabel(bar);
    h->addWidget(Label1[47]);
    h->addSpacing(40);
    Label1[48] = new QLabel(bar);
    h->addWidget(Label1[48]);
    h->addStretch();
    h->addWidget(link(62, QStringLiteral("下一份"), bar));
    h->addWidget(link(51, QStringLiteral("查询"), bar));
    h->addWidget(link(50, QStringLiteral("审批刷新"), bar));
    h->addWidget(link(49, QStringLiteral("退出"), bar));
}

void Frm报销审批处理::buildPendingList()
{
    Picture4 = new QWidget(m_body);
    auto *v = new QVBoxLayout(Picture4);
    auto *h = new QHBoxLayout;
    Label1[15] = new QLabel(QStringLiteral("需审批报销单列表"), Picture4);
    h->addWidget(Label1[15]);
    h->addSpacing(30);
    Option1[0] = new QRadioButton(QStringLiteral("按部门排序（默认）"), Picture4);
    Option1[1] = new QRadioButton(QStringLiteral("按报批日期排序"), Picture4);
    Option1[0]->setChecked(true);
    h->addWidget(Option1[0]);
    h->addWidget(Option1[1]);
    h->addStretch();
    v->addLayout(h);
    // Changing the order reads the list again instead of rearranging it, because the order is an
    // argument of LoadPendingSteps. The reload also drops a header sort and the marks of decided
    // rows.
    for (QRadioButton *o : Option1)
        connect(o, &QRadioButton::clicked, this, [this] { 加载需审批报销单(); });
    MSFlexGrid2 = new platform::FlexGrid(Picture4);
    // Other methods use these positions as plain numbers: 9 is the summary that fitWorklistColumns
    // widens, 11 the amount that headerSort compares as money, 12 the action cell. Moving a column
    // means changing those methods and the cell array in fillWorklistGrid. The last column, of
    // width 0, holds the step number.
    setupGrid(MSFlexGrid2, {{QStringLiteral("序"), 4},          {QStringLiteral("编号"), 30},
                            {QStringLiteral("报销部门"), 45},   {QStringLiteral("报批日期"), 15},
                            {QStringLiteral("报销人"), 9},      {QStringLiteral("费用类别"), 41},
                            {QStringLiteral("报销性质"), 10},   {QStringLiteral("填报方式"), 9},
                            {QStringLiteral("支付方式"), 16},   {QStringLiteral("摘要"), 30},
                            {QStringLiteral("送达时间"), 22},   {QStringLiteral("报销金额"), 22},
                            {QStringLiteral("操作"), 8},        {QString(), 0}});
    MSFlexGrid2->setColAlignment(11, 7);
    MSFlexGrid2->setColAlignment(12, 4);
    // Keeps the design widths, because fitWorklistColumns overwrites the live ones. Without this
    // copy a grid narrowed once could not regain its widths when the window grows.
    for (int c = 0; c < MSFlexGrid2->Cols(); ++c)
        m_worklistWidths << MSFlexGrid2->ColWidth(c);
    v->addWidget(MSFlexGrid2, 1);
    connect(MSFlexGrid2, &platform::FlexGrid::Click, this, [this](int r, int c) { worklistClick(r, c); });
    connect(MSFlexGrid2, &platform::FlexGrid::DblClick, this, [this](int, int) { worklistDoubleClick(); });
    connect(MSFlexGrid2, &platform::FlexGrid::HeaderClick, this, [this](int, int c) { headerSort(c); });
}

// Same build as the pending list, with a third order, by decision date, and a label for the number
// of matches.
void Frm报销审批处理::buildReviewedList()
{
    Picture7 = new QWidget(m_body);
    auto *v = new QVBoxLayout(Picture7);
    auto *h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("已审批报销单列表"), Picture7));
    h->addSpacing(30);
    const QStringList orders = {QStringLiteral("按部门排序（默认）"), QStringLiteral("按报批日期排序"),
                                QStringLiteral("按审批日期排序")};
    for (int i = 0; i < 3; ++i) {
        Option3[i] = new QRadioButton(orders[i], Picture7);
        h->addWidget(Option3[i]);
        // A click runs the whole reviewed query again with the criteria now in the search panel,
        // since the order is part of the filter.
        connect(Option3[i], &QRadioButton::clicked, this, [this] { 已审批件查询(); });
    }
    // setChecked does not emit clicked, so choosing the default here runs no query although the
    // handlers are already connected.
    Option3[0]->setChecked(true);
    h->addStretch();
    Label1[64] = new QLabel(Picture7);
    h->addWidget(Label1[64]);
    v->addLayout(h);
    MSFlexGrid5 = new platform::FlexGrid(Picture7);
    // The last column has width 0 and carries the claim id, which reviewedDoubleClick reads back
    // as text.
    setupGrid(MSFlexGrid5, {{QStringLiteral("序"), 4},        {QStringLiteral("编号"), 31},
                            {QStringLiteral("报销部门"), 49}, {QStringLiteral("报批日期"), 14},
                            {QStringLiteral("报销人"), 9},    {QStringLiteral("费用类别"), 20},
                            {QStringLiteral("报销性质"), 12}, {QStringLiteral("填报方式"), 9},
                            {QStringLiteral("支付方式"), 15}, {QStringLiteral("摘要"), 22},
                            {QStringLiteral("审批日期"), 14}, {QStringLiteral("审批状态"), 14},
                            {QStringLiteral("报销金额"), 21}, {QStringLiteral("操作"), 7},
                            {QString(), 0}});
    MSFlexGrid5->setColAlignment(12, 7);
    MSFlexGrid5->setColAlignment(13, 4);
    v->addWidget(MSFlexGrid5, 1);
    connect(MSFlexGrid5, &platform::FlexGrid::Click, this, [this](int r, int c) { reviewedClick(r, c); });
    connect(MSFlexGrid5, &platform::FlexGrid::DblClick, this, [this](int, int) { reviewedDoubleClick(); });
}

// The opinion panel, the routing history and the one-matter fields are stacked below the claim
// lines and start hidden, so a freshly loaded claim shows its own data first and the rest on
// demand.
void Frm报销审批处理::buildClaimSheet()
{
    Picture1 = new QWidget(m_body);
    Picture1->setAutoFillBackground(true);
    // The rule names the object, so the background and border apply to the sheet's frame and do
    // not cascade to the widgets inside it.
    Picture1->setStyleSheet(QStringLiteral("QWidget#sheet { background: #fffdf5; border: 1px solid #a0a0a0; }"));
    Picture1->setObjectName(QStringLiteral("sheet"));
    // The sheet scrolls where the window is too small to hold it whole.
    auto *frame = new QVBoxLayout(Picture1);
    frame->setContentsMargins(1, 1, 1, 1);
    auto *scroll = new QScrollArea(Picture1);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *sheet = new QWidget(scroll);
    scroll->setWidget(sheet);
    frame->addWidget(scroll);
    auto *v = new QVBoxLayout(sheet);
    auto *title = new QHBoxLayout;
    Label1[56] = new QLabel(QStringLiteral("报销单"), sheet);
    QFont big = Label1[56]->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    Label1[56]->setFont(big);
    title->addStretch();
    title->addWidget(Label1[56]);
    title->addStretch();
    title->addWidget(link(55, QStringLiteral("审批"), sheet));
    title->addWidget(link(57, QStringLiteral("查看审批情况"), sheet));
    title->addWidget(link(52, QStringLiteral("取消"), sheet));
    v->addLayout(title);

    auto *info = new QGridLayout;
    const QList<QPair<int, QString>> fields = {{1, QStringLiteral("编号：")},     {5, QStringLiteral("报销部门：")},
                                               {7, QStringLiteral("报销日期：")}, {9, QStringLiteral("费用类别：")},
                                               {11, QStringLiteral("报销性质：")}, {12, QStringLiteral("支付方式：")},
                                               {13, QStringLiteral("报批日期：")}};
    // Four caption and value pairs fit in a row, each pair taking two grid columns: field 5 lands
    // in row 1, with its caption in column 2 and its value in column 3. The number in each pair is
    // the Label1 slot that 加载报销单 fills.
    for (int i = 0; i < fields.size(); ++i) {
        info->addWidget(new QLabel(fields[i].second, sheet), i / 4, (i % 4) * 2);
        Label1[fields[i].first] = new QLabel(sheet);
        info->addWidget(Label1[fields[i].first], i / 4, (i % 4) * 2 + 1);
    }
    v->addLayout(info);
    MSFlexGrid3 = new platform::FlexGrid(sheet);
    setupGrid(MSFlexGrid3, {{QStringLiteral("序"), 4},
                            {QStringLiteral("摘要"), 40},
                            {QStringLiteral("科目代码"), 12},
                            {QStringLiteral("科目名称"), 24},
                            {QStringLiteral("金额"), 14},
                            {QStringLiteral("税额"), 12},
                            {QStringLiteral("附件"), 6}});
    MSFlexGrid3->setColAlignment(4, 7);
    MSFlexGrid3->setColAlignment(5, 7);
    MSFlexGrid3->setColAlignment(6, 4);
    MSFlexGrid3->setRowHeightMin(600);
    MSFlexGrid3->setWordWrap(true);
    MSFlexGrid3->setMinimumHeight(150);
    v->addWidget(MSFlexGrid3, 1);
    connect(MSFlexGrid3, &platform::FlexGrid::Click, this, [this](int r, int c) {
        // The row data is the id of the claim line. The header row and rows without a positive id
        // are passed over, and then only the last column opens the attachments.
        if (r < 1 || r >= MSFlexGrid3->Rows() || MSFlexGrid3->RowData(r).toLongLong() <= 0)
            return;
        if (c == MSFlexGrid3->Cols() - 1)
            报销单附件显示(QString::number(m_shownClaim), QString::number(MSFlexGrid3->RowData(r).toLongLong()));
    });
    // The total line, then the amount and tax sums towards their columns.
    auto *totals = new QHBoxLayout;
    // Label 53 takes the total line, 54 the sum of the amounts and 66 the sum of the taxes.
    for (int i : {53, 54, 66}) {
        Label1[i] = new QLabel(sheet);
        QFont bold = Label1[i]->font();
        bold.setBold(true);
        Label1[i]->setFont(bold);
    }
    Label1[54]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1[66]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totals->addWidget(Label1[53], 1);
    totals->addWidget(Label1[54]);
    totals->addSpacing(12);
    totals->addWidget(Label1[66]);
    v->addLayout(totals);
    auto *people = new QHBoxLayout;
    Label5 = new QLabel(sheet);
    Label4 = new QLabel(sheet);
    people->addWidget(new QLabel(QStringLiteral("报销人："), sheet));
    people->addWidget(Label5);
    people->addStretch();
    people->addWidget(new QLabel(QStringLiteral("制单人："), sheet));
    people->addWidget(Label4);
    v->addLayout(people);

    // Opinion panel.
    Picture2 = new QWidget(sheet);
    auto *o = new QGridLayout(Picture2);
    Label1[17] = new QLabel(QStringLiteral("请输入您的审批意见"), Picture2);
    o->addWidget(Label1[17], 0, 0);
    Label1[65] = new QLabel(Picture2);
    Label1[65]->setStyleSheet(QStringLiteral("color: #c00000"));
    o->addWidget(Label1[65], 0, 1, 1, 2);
    o->addWidget(link(58, QStringLiteral("取消"), Picture2), 0, 3, Qt::AlignRight);
    Text5 = new QPlainTextEdit(Picture2);
    Text5->setMaximumHeight(90);
    o->addWidget(Text5, 1, 0, 1, 4);
    Label1[18] = new QLabel(QStringLiteral("您常用审批用语"), Picture2);
    o->addWidget(Label1[18], 2, 0);
    Combo1 = new QComboBox(Picture2);
    o->addWidget(Combo1, 2, 1, 1, 2);
    Label3 = new QLabel(QStringLiteral("<a href=\"#\">编 辑</a>"), Picture2);
    connect(Label3, &QLabel::linkActivated, this, [this] { editPhrases(); });
    o->addWidget(Label3, 2, 3);
    auto *buttons = new QHBoxLayout;
    Command2 = new QPushButton(QStringLiteral("保存审批意见"), Picture2);
    Command3 = new QPushButton(QStringLiteral("同意"), Picture2);
    Command4 = new QPushButton(QStringLiteral("不同意"), Picture2);
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    buttons->addWidget(Command4);
    o->addLayout(buttons, 3, 0, 1, 4);
    v->addWidget(Picture2);
    Picture2->hide();
    // A phrase is appended to the opinion with no separator: "A" followed by phrase "B" gives
    // "AB". The activated signal comes from the user's choice alone, so refilling the list adds
    // nothing, and choosing the same phrase twice adds it twice.
    connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        Text5->setPlainText(Text5->toPlainText() + Combo1->itemText(i));
    });
    connect(Command2, &QPushButton::clicked, this, [this] { saveOpinion(); });
    connect(Command3, &QPushButton::clicked, this, [this] { approve(); });
    connect(Command4, &QPushButton::clicked, this, [this] { reject(); });

    // Routing history.
    Picture5 = new QWidget(sheet);
    auto *hv = new QVBoxLayout(Picture5);
    auto *ht = new QHBoxLayout;
    Label1[60] = new QLabel(QStringLiteral("审批情况"), Picture5);
    ht->addWidget(Label1[60]);
    ht->addStretch();
    ht->addWidget(link(59, QStringLiteral("返回"), Picture5));
    hv->addLayout(ht);
    MSFlexGrid1 = new platform::FlexGrid(Picture5);
    // The last column has width 0 and holds the step number, which saveOpinion needs to know which
    // step the opinion belongs to.
    setupGrid(MSFlexGrid1, {{QStringLiteral("序"), 4},
                            {QStringLiteral("审批部门"), 24},
                            {QStringLiteral("审批人"), 10},
                            {QStringLiteral("审批时间"), 12},
                            {QStringLiteral("审批意见"), 50},
                            {QStringLiteral("同意"), 5},
                            {QString(), 0}});
    MSFlexGrid1->setColAlignment(5, 4);
    MSFlexGrid1->setRowHeightMin(680);
    MSFlexGrid1->setMinimumHeight(160);
    hv->addWidget(MSFlexGrid1, 1);
    // Clicking a history row replaces the text of the opinion box with the opinion of that row;
    // the range check keeps the header's caption out of it.
    connect(MSFlexGrid1, &platform::FlexGrid::Click, this, [this](int r, int) {
        if (r >= 1 && r < MSFlexGrid1->Rows())
            Text5->setPlainText(MSFlexGrid1->TextMatrix(r, 4));
    });
    v->addWidget(Picture5);
    Picture5->hide();

    // One-matter claim fields.
    Picture8 = new QWidget(sheet);
    auto *om = new QGridLayout(Picture8);
    // These captions are matched by position with the column names in 一事一报报销单显示, so the two lists
    // have to change together.
    const QStringList oneMatter = {QStringLiteral("票据编号"), QStringLiteral("出票单位"), QStringLiteral("合同名称"),
                                   QStringLiteral("甲方"),     QStringLiteral("乙方"),     QStringLiteral("合同总金额"),
                                   QStringLiteral("合同已付金额"), QStringLiteral("本次请款金额"),
                                   QStringLiteral("合同累计付款"), QStringLiteral("合同剩余金额"),
                                   QStringLiteral("申请付款理由"), QStringLiteral("相关签报"), QStringLiteral("相关合同"),
                                   QStringLiteral("预算"),     QStringLiteral("预算余额"), QStringLiteral("累计余额"),
                                   QStringLiteral("剩余预算余额")};
    // Three pairs to a row: index 7 goes to row 2, caption in column 2, field in column 3. Boxes
    // beyond the captions are created too, but hidden, because 清空报销单显示 clears every element of
    // Text14 without a null check.
    for (int i = 0; i < int(Text14.size()); ++i) {
        Text14[i] = new QLineEdit(Picture8);
        Text14[i]->setReadOnly(true);
        if (i < oneMatter.size()) {
            om->addWidget(new QLabel(oneMatter[i], Picture8), i / 3, (i % 3) * 2);
            om->addWidget(Text14[i], i / 3, (i % 3) * 2 + 1);
        } else {
            Text14[i]->hide();
        }
    }
    v->addWidget(Picture8);
    Picture8->hide();
}

// The check boxes decide which criteria count, and the text boxes supply the values: Check1 goes
// with Text1[0], Check2 with Text1[1], Check4 with Text1[2] and Check3 with the two dates.
void Frm报销审批处理::buildSearchPanel()
{
    Picture6 = new QWidget(m_body);
    Picture6->setAutoFillBackground(true);
    Picture6->setObjectName(QStringLiteral("searchPanel"));
    Picture6->setAttribute(Qt::WA_StyledBackground);
    Picture6->setStyleSheet(QStringLiteral("QWidget#searchPanel { background: #f4f4f4; border: 1px solid #808080; }"));
    auto *g = new QGridLayout(Picture6);
    auto *title = new QLabel(QStringLiteral("报销单查询"), Picture6);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    g->addWidget(title, 0, 0, 1, 4);
    Option2[0] = new QRadioButton(QStringLiteral("在审批件中查询"), Picture6);
    Option2[1] = new QRadioButton(QStringLiteral("在已审批件中查询"), Picture6);
    Option2[0]->setChecked(true);
    g->addWidget(Option2[0], 1, 0, 1, 2);
    g->addWidget(Option2[1], 1, 2, 1, 2);
    for (int i = 0; i < 2; ++i)
        connect(Option2[i], &QRadioButton::clicked, this, [this, i] { chooseScope(i); });

    Check1 = new QCheckBox(QStringLiteral("报销部门"), Picture6);
    Check2 = new QCheckBox(QStringLiteral("报销人"), Picture6);
    Check4 = new QCheckBox(QStringLiteral("报销单编号"), Picture6);
    Check3 = new QCheckBox(QStringLiteral("日期范围"), Picture6);
    for (int i = 0; i < 3; ++i) {
        Text1[i] = new QLineEdit(Picture6);
        Text1[i]->setMinimumWidth(200);
    }
    Command1 = new QPushButton(QStringLiteral("…"), Picture6);
    Command1->setFixedWidth(28);
    Command1->setEnabled(false);
    g->addWidget(Check1, 2, 0);
    g->addWidget(Text1[0], 2, 1, 1, 2);
    g->addWidget(Command1, 2, 3);
    g->addWidget(Check2, 3, 0);
    g->addWidget(Text1[1], 3, 1, 1, 2);
    g->addWidget(Check4, 4, 0);
    g->addWidget(Text1[2], 4, 1, 1, 2);
    g->addWidget(Check3, 5, 0);
    for (int i = 0; i < 2; ++i) {
        DTPicker1[i] = new QDateEdit(Picture6);
        DTPicker1[i]->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        DTPicker1[i]->setCalendarPopup(true);
        DTPicker1[i]->setEnabled(false);
        g->addWidget(DTPicker1[i], 5, 1 + i);
    }
    // The date range applies to reviewed claims only. The panel starts in the pending scope, so
    // the box and both pickers start disabled, and chooseScope switches them.
    Check3->setEnabled(false);
    auto *links = new QHBoxLayout;
    links->addStretch();
    links->addWidget(link(61, QStringLiteral("查询"), Picture6));
    links->addSpacing(16);
    links->addWidget(link(16, QStringLiteral("取消"), Picture6));
    g->addLayout(links, 6, 0, 1, 4);
    // The button that opens the department tree works only while the department criterion is
    // ticked.
    connect(Check1, &QCheckBox::toggled, this, [this](bool on) { Command1->setEnabled(on); });
    connect(Command1, &QPushButton::clicked, this, [this] { openDepartmentPicker(); });
    Picture6->hide();

    // The department picker drops under the department box.
    Picture10 = new QWidget(this);
    Picture10->setAutoFillBackground(true);
    Picture10->setObjectName(QStringLiteral("deptPicker"));
    Picture10->setAttribute(Qt::WA_StyledBackground);
    Picture10->setStyleSheet(QStringLiteral("QWidget#deptPicker { background: #f4f4f4; border: 1px solid #808080; }"));
    auto *pv = new QVBoxLayout(Picture10);
    pv->addWidget(new QLabel(QStringLiteral("选择报销部门"), Picture10));
    TreeView1 = new QTreeWidget(Picture10);
    TreeView1->setHeaderHidden(true);
    pv->addWidget(TreeView1, 1);
    auto *pb = new QHBoxLayout;
    Command5 = new QPushButton(QStringLiteral("确定"), Picture10);
    Command6 = new QPushButton(QStringLiteral("取消"), Picture10);
    pb->addStretch();
    pb->addWidget(Command5);
    pb->addWidget(Command6);
    pv->addLayout(pb);
    connect(Command5, &QPushButton::clicked, this, [this] { closeDepartmentPicker(true); });
    connect(Command6, &QPushButton::clicked, this, [this] { closeDepartmentPicker(false); });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { closeDepartmentPicker(true); });
    Picture10->resize(340, 380);
    Picture10->hide();
}

// The event is passed on after the layout, so m_body still gets its own handling of the resize.
bool Frm报销审批处理::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_body && e->type() == QEvent::Resize)
        layoutOverlays();
    return QWidget::eventFilter(watched, e);
}

// Both lists fill the body; the sheet is centred over them with a margin of 10 pixels and at most
// 980 wide. For a body of 1200 by 700 the sheet is 980 by 680 with its left edge at 110. The lower
// bounds of 100 keep the size positive while the body is still tiny.
void Frm报销审批处理::layoutOverlays()
{
    const QRect r = m_body->rect();
    Picture4->setGeometry(r);
    Picture7->setGeometry(r);
    const int w = std::min(r.width() - 20, 980);
    const int h = r.height() - 20;
    Picture1->setGeometry((r.width() - w) / 2, 10, std::max(w, 100), std::max(h, 100));
    // The worklist grid changes width with the body, so its columns have to be shared out again.
    fitWorklistColumns();
}

void Frm报销审批处理::fitWorklistColumns()
{
    // Column 9 (摘要) takes the free width. Where that leaves it less than a
    // readable width (the main window's first size), the other columns are
    // narrowed from their design width to what their texts need, so that the
    // summary reads and the amount shows whole; where long texts (a long
    // department's name) would still squeeze it, the widest of them give way
    // down to a readable width, cut with their whole on hover.
    const int gridTwips = platform::PixelsToTwipsX(MSFlexGrid2->width());
    const int readable = platform::ReadableColumnTwips(MSFlexGrid2);
    int used = 0;
    for (int c = 0; c < MSFlexGrid2->Cols(); ++c) {
        if (c == 9)
            continue;
        // Each fit starts from the design widths, not from the result of the last one. The number
        // column and the hidden last column keep the widths they have but still count as used.
        if (c > 0 && c < MSFlexGrid2->Cols() - 1)
            MSFlexGrid2->setColWidth(c, m_worklistWidths.value(c));
        used += MSFlexGrid2->ColWidth(c);
    }
    // With a grid of 15000 twips and 13000 used, 15000 - 13000 - 270 leaves 1730 for the summary;
    // the other columns shrink only if that is below the readable width.
    if (gridTwips - used - 270 < readable) {
        const int margin = platform::PixelsToTwipsX(9);
        for (int c = 1; c < MSFlexGrid2->Cols() - 1; ++c) {
            if (c == 9)
                continue;
            // This step can only narrow: a column 3000 wide that needs 1800 becomes 1800, while
            // one that needs 3500 stays at 3000.
            const int need = MSFlexGrid2->widestText(c) + margin;
            MSFlexGrid2->setColWidth(c, std::min(MSFlexGrid2->ColWidth(c), need));
        }
    }
    // The columns for the submission day, the arrival time, the amount and the action are left out
    // of the list, so they are not among those asked to give way.
    platform::GiveRoomTo(MSFlexGrid2, 9, {1, 2, 4, 5, 6, 7, 8}, gridTwips - 270, 400);
}

void Frm报销审批处理::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Activation maximises the window.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && !sub->isMaximized())
        sub->showMaximized();
    // The panels need their sizes before the worklist is loaded, because the load fits the columns
    // to the width of the grid.
    layoutOverlays();
    activateDesk();
}

// Loads the worklist for the first show. Later show events return at once because m_activated is
// set, and a window whose own load failed does not query at all.
void Frm报销审批处理::activateDesk()
{
    if (m_activated || ui::LoadFailed(this))
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        加载需审批报销单();
        Picture4->show();
        Picture4->raise();
        // Set after the load, so an error that reaches the catch below leaves it unset and the
        // next show tries again. A failed read of the steps is reported inside the load itself and
        // does not arrive here.
        m_activated = true;
    } catch (const db::Error &e) {
        say(errorNotice(e));
    }
    // Reached after success and after a caught error alike. Override cursors form a stack, so each
    // one set needs its own restore.
    QGuiApplication::restoreOverrideCursor();
}

// Asks the database server on each call, so decisions, saved opinions and the default search range
// do not depend on the clock of the workstation.
QDateTime Frm报销审批处理::now() const
{
    return common::ServerDateTime(db::main());
}

QStringList Frm报销审批处理::获取岗位()
{
    return ApproverPosts(db::main(), SessionPostNo, now());
}

// Does more than return a name: it also stores the identity in m_identity, which approve() and
// reject() pass along with the decision. Call it for the step that is about to be decided.
QString Frm报销审批处理::获取审批岗位名称(const QString &postCode)
{
    m_identity = IdentityForPost(db::main(), postCode, SessionEmployeeNo);
    return m_identity.caption;
}

// Starts over: the steps, the marks of decided ones and the header sort are dropped before the new
// list is read.
void Frm报销审批处理::加载需审批报销单()
{
    m_steps.clear();
    m_decided.clear();
    m_sortCol = -1;
    for (int c = 0; c < MSFlexGrid2->Cols(); ++c) {
        QString t = MSFlexGrid2->TextMatrix(0, c);
        // headerSort puts one arrow character in front of a caption, so cutting the first
        // character restores it: "▼摘要" becomes "摘要".
        if (t.startsWith(QStringLiteral("▼")) || t.startsWith(QStringLiteral("▲")))
            MSFlexGrid2->setTextMatrix(0, c, t.mid(1));
    }
    try {
        m_steps = LoadPendingSteps(db::main(), m_posts,
                                   Option1[0]->isChecked() ? WorklistOrder::ByDepartment : WorklistOrder::BySubmissionDate);
    } catch (const db::Error &e) {
        // m_steps is already empty at this point; cutting the grid to its header keeps the two in
        // step, so no old row can be opened.
        MSFlexGrid2->setRows(1);
        ui::MsgBox(db::ErrorBoxText(e.description(), e.number() + QLatin1Char('|') + e.description()));
        return;
    }
    // Has to be filled before the grid, because 获取送达时间 looks here first and would otherwise run a
    // query for each row.
    m_arrivals.clear();
    for (const PendingStep &s : std::as_const(m_steps))
        m_arrivals.insert(s.claimId, s.lastDecision);
    fillWorklistGrid();
    // Comes after the fill, since the width a column needs is measured from its texts.
    fitWorklistColumns();
    showPendingCount();
}

// Counts the steps not decided since the last load: with 5 steps read and 2 of them decided, the
// label says 3.
void Frm报销审批处理::showPendingCount()
{
    qsizetype pending = 0;
    for (const PendingStep &s : std::as_const(m_steps))
        if (!m_decided.contains(s.stepId))
            ++pending;
    Label1[48]->setText(QStringLiteral("需要您审批的报销单有 %1 份").arg(pending));
}

QString Frm报销审批处理::获取送达时间(const QString &claimId)
{
    const qint64 id = claimId.toLongLong();
    const auto known = m_arrivals.constFind(id); // read with the worklist
    // A claim in the map is answered from it whatever time is stored there; only a claim that is
    // missing from it costs a query.
    const QDateTime at = known != m_arrivals.constEnd() ? *known : LastDecisionTime(db::main(), id);
    return detail::minuteText(at);
}

// The allocation flag comes from m_shownKind, so the claim passed in has to be the one loaded on
// the sheet.
void Frm报销审批处理::报销单附件显示(const QString &claimId, const QString &lineId)
{
    // Read-only, with the allocation panel for an allocation claim.
    const QVariantMap context{{QStringLiteral("Tag"), QStringLiteral("审批")},
                              {QStringLiteral("Command1.Tag"), lineId.toLongLong()},
                              {QStringLiteral("Picture1.Tag"), claimId.toLongLong()},
                              {QStringLiteral("Allocation"), m_shownKind == QStringLiteral("分摊")}};
    platform::ExecRegisteredDialog(AttachmentDialog, context);
}

// Fills the extra fields of a one-matter claim and shows their panel. If the row is not found the
// loop does not run, and the fields stay empty as 清空报销单显示 left them.
void Frm报销审批处理::一事一报报销单显示(qint64 claimId)
{
    const auto row = db::main().queryOne(QStringLiteral("SELECT * FROM 报销单表 WHERE 报销单ID = ?"), {claimId});
    const QStringList cols = {QStringLiteral("票据编号"), QStringLiteral("出票单位"), QStringLiteral("合同名称"),
                              QStringLiteral("甲方"), QStringLiteral("乙方"), QStringLiteral("合同总金额"),
                              QStringLiteral("合同已付金额"), QStringLiteral("本次请款金额"),
                              QStringLiteral("合同累计付款"), QStringLiteral("合同剩余金额"),
                              QStringLiteral("申请付款理由"), QStringLiteral("相关签报"), QStringLiteral("相关合同"),
                              QStringLiteral("预算"), QStringLiteral("预算余额"), QStringLiteral("累计余额"),
                              QStringLiteral("剩余预算余额")};
    // Money columns go through the money format: indexes 5 to 9, from 合同总金额 to 合同剩余金额, and from 13
    // on, starting with 预算. Indexes 10 to 12 between them are text.
    for (int i = 0; row && i < cols.size(); ++i)
        Text14[i]->setText((i >= 5 && i <= 9) || i >= 13 ? row->money(cols[i]).format() : row->str(cols[i]));
    Picture8->show();
}

// Rebuilds the grid from m_steps in list order, after a load and after a sort. The claim id
// becomes the row data, which worklistDoubleClick uses to open the claim.
void Frm报销审批处理::fillWorklistGrid()
{
    // The arrival column: the latest decision, else the submission date.
    const auto arrived = [this](const PendingStep &s) {
        const QString t = 获取送达时间(QString::number(s.claimId));
        return !t.isEmpty() ? t : detail::dayText(s.submitted);
    };
    platform::FlexGrid *g = MSFlexGrid2;
    // Drawing stays off until the end, so that the colouring below does not repaint the grid cell
    // by cell.
    g->setRedraw(false);
    platform::FlexGridRows rows(g->Cols());
    rows.reserve(int(m_steps.size()));
    const QString decide = QStringLiteral("审批");
    // The rows still to decide are numbered 1, 2, …; a decided row is hidden.
    int serial = 0;
    for (int k = 0; k < m_steps.size(); ++k) {
        const PendingStep &s = m_steps[k];
        rows.addRow(s.claimId);
        // The cells are views, not strings, so the text they point to has to live until the
        // copying loop is done. That is why each formatted value has its own buffer and the
        // arrival text is a named variable.
        detail::TextBuffer no, submitted, amount, step;
        const QString arrival = arrived(s);
        // The number advances only for rows still to decide: with the second of three decided, the
        // column reads 1, blank, 2.
        const QStringView cells[] = {m_decided.contains(s.stepId) ? QStringView() : detail::numberText(++serial, no),
                                     s.claimNo,
                                     s.deptName,
                                     detail::dayText(s.submitted, submitted),
                                     s.claimant,
                                     s.category,
                                     s.nature,
                                     s.kind,
                                     s.paymentMethod,
                                     s.summary,
                                     arrival,
                                     detail::moneyText(s.amount, amount),
                                     decide,
                                     detail::numberText(s.stepNo, step)};
        for (int c = 0; c < int(std::size(cells)); ++c)
            rows.setText(c, cells[c]);
    }
    g->Fill(rows);
    for (int k = 0; k < m_steps.size(); ++k) {
        const int r = k + 1;
        if (r % 2 == 0)
            for (int c = 1; c <= 11; ++c)
                g->setCellBackColor(r, c, Lavender);
        g->setCellForeColor(r, 12, Blue);
        // A row of height 0 disappears from sight but keeps its place, so row numbers still match
        // m_steps.
        if (m_decided.contains(m_steps[k].stepId))
            g->setRowHeight(r, 0);
    }
    g->setRedraw(true);
}

// Turns a grid row into its step: row 1 is m_steps[0], while the header and rows past the end give
// null. The pointer refers into m_steps and is valid only until that list is changed or replaced.
const PendingStep *Frm报销审批处理::entryOfRow(int row) const
{
    if (row < 1 || row > m_steps.size())
        return nullptr;
    return &m_steps[row - 1];
}

void Frm报销审批处理::worklistClick(int row, int col)
{
    if (MSFlexGrid2->Rows() <= 1 || row < 1)
        return;
    // Of 14 columns this is number 12, the action cell; a click there opens the claim just as a
    // double click does.
    if (col == MSFlexGrid2->Cols() - 2)
        worklistDoubleClick();
    // A click on a row closes the search panel. 审批件查询 uses this too: it calls here with column 1,
    // which selects the match and closes the panel without opening the claim.
    Picture6->hide();
    MSFlexGrid2->setRow(row);
    MSFlexGrid2->setCol(0);
    // The highlight runs from column 0 to 11, leaving out the action cell and the hidden step
    // number.
    MSFlexGrid2->setColSel(MSFlexGrid2->Cols() - 3);
}

void Frm报销审批处理::worklistDoubleClick()
{
    const int row = MSFlexGrid2->Row();
    if (MSFlexGrid2->Rows() <= 1 || row < 1)
        return;
    const qint64 id = MSFlexGrid2->RowData(row).toLongLong();
    if (id == 0)
        return;
    加载报销单(id, false);
    // A failed load leaves m_shownClaim at 0, so the decision link stays hidden even if the sheet
    // is still visible from before.
    Label1[55]->setVisible(Picture1->isVisible() && m_shownClaim == id);
    // The worklist is locked while the sheet is open, so the selected row cannot move away from
    // the claim being decided. Cancelling the sheet, a completed decision, a refresh and opening
    // the search panel unlock it.
    if (Picture1->isVisible())
        Picture4->setEnabled(false);
}

// Sorts the entries already loaded, without a query. The action cell and the hidden column after
// it do not sort.
void Frm报销审批处理::headerSort(int col)
{
    if (MSFlexGrid2->Rows() <= 1 || col < 0 || col >= 12)
        return;
    for (int c = 0; c < MSFlexGrid2->Cols(); ++c) {
        const QString t = MSFlexGrid2->TextMatrix(0, c);
        if (t.startsWith(QStringLiteral("▼")) || t.startsWith(QStringLiteral("▲")))
            MSFlexGrid2->setTextMatrix(0, c, t.mid(1));
    }
    // The first click on a column sorts downwards, the second upwards, the third downwards again;
    // a click on another column starts with downwards.
    const bool descending = !(m_sortCol == col && m_sortDescending);
    m_sortCol = col;
    m_sortDescending = descending;
    // Sort the entries by the texts of their cells (amounts as numbers) and
    // refill: each row keeps its entry.
    QList<QPair<QString, int>> keys;
    // The texts are taken from the grid before it is refilled, each with the index of its step, so
    // the step can be found again after sorting.
    for (int k = 0; k < m_steps.size(); ++k)
        keys.append({MSFlexGrid2->TextMatrix(k + 1, col), k});
    auto less = [&](const QPair<QString, int> &a, const QPair<QString, int> &b) {
        // Compared as text, 900.00 would come after 1000.00, hence the money values. The number
        // column is compared as integers for the same reason, and the blank number of a decided
        // row counts as 0.
        if (col == 11)
            return m_steps[a.second].amount < m_steps[b.second].amount;
        if (col == 0)
            return a.first.toInt() < b.first.toInt();
        return a.first < b.first;
    };
    // Downward order swaps the operands instead of negating the result: a negated comparison would
    // be true for equal entries, which stable_sort does not allow. Equal entries keep the order
    // they had.
    std::stable_sort(keys.begin(), keys.end(), [&](const auto &a, const auto &b) { return descending ? less(b, a) : less(a, b); });
    QList<PendingStep> sorted;
    for (const auto &k : keys)
        sorted.append(m_steps[k.second]);
    // The list is replaced before the refill, because the grid takes both its rows and their new
    // numbers from it.
    m_steps = sorted;
    fillWorklistGrid();
    MSFlexGrid2->setTextMatrix(0, col, (descending ? QStringLiteral("▼") : QStringLiteral("▲")) + MSFlexGrid2->TextMatrix(0, col));
}

void Frm报销审批处理::清空报销单显示()
{
    for (int i : {1, 5, 7, 9, 11, 12, 13, 53, 54, 66})
        Label1[i]->clear();
    Label4->clear();
    Label5->clear();
    Text5->clear();
    for (QLineEdit *t : Text14)
        t->clear();
    MSFlexGrid3->setRows(1);
    MSFlexGrid1->setRows(1);
    // Hidden here because 加载报销单 shows it again only for a one-matter claim; otherwise the panel of
    // the claim before would stay open.
    Picture8->hide();
}

// Replaces whatever the sheet shows with the given claim. The reviewed list passes readOnly, which
// hides the link that opens the decision panel; the opinion and history panels start closed either
// way.
void Frm报销审批处理::加载报销单(qint64 claimId, bool readOnly)
{
    清空报销单显示();
    // Cleared before anything is read: if the load fails, no claim counts as shown, so approve()
    // and reject() find no match and saveOpinion() stops at its check for 0.
    m_shownClaim = 0;
    m_shownKind.clear();
    std::optional<SheetView> v;
    try {
        v = LoadSheetView(db::main(), claimId);
    } catch (const db::Error &e) {
        say(errorNotice(e));
        return;
    }
    // An empty result means the claim is gone, for instance deleted after the list was read. The
    // sheet has just been cleared, so it is hidden rather than shown blank.
    if (!v) {
        ui::MsgBox(QStringLiteral("该报销单已不存在，无法显示！"), ui::vbInformation, QStringLiteral("系统提示"));
        Picture1->hide();
        return;
    }
    m_shownClaim = claimId;
    m_shownKind = v->kind;
    Picture1->setProperty("Tag", claimId);
    Label1[1]->setText(v->claimNo);
    Label1[5]->setText(v->deptName);
    Label1[7]->setText(v->claimDate.toString(QStringLiteral("yyyy-MM-dd")));
    Label1[9]->setText(v->category);
    Label1[11]->setText(v->nature);
    Label1[12]->setText(v->paymentMethod);
    Label1[13]->setText(v->submitted.isValid() ? v->submitted.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    Label5->setText(v->claimant);
    Label4->setText(v->maker);
    platform::FlexGridRows lines(MSFlexGrid3->Cols());
    for (int i = 0; i < v->lines.size(); ++i) {
        const SheetLine &l = v->lines[i];
        // The line id goes into the row data, which the click on the attachment cell passes to the
        // dialog.
        lines.addRow(l.id);
        const QString cells[] = {QString::number(i + 1), l.summary, l.account, l.accountName, moneyText(l.amount),
                                 moneyText(l.tax), QStringLiteral("…")};
        for (int c = 0; c < int(std::size(cells)); ++c)
            lines.setText(c, cells[c]);
    }
    MSFlexGrid3->Fill(lines);
    Label1[53]->setText(v->deskTotalLine());
    Label1[54]->setText(QStringLiteral("￥") + v->amountTotal.format());
    Label1[66]->setText(QStringLiteral("￥") + v->taxTotal.format());
    if (v->oneMatter)
        一事一报报销单显示(claimId);
    Label1[55]->setVisible(!readOnly);
    Picture2->hide();
    Picture5->hide();
    Picture1->show();
    Picture1->raise();
    // Read last and in its own try, so that a failure here costs the history but leaves the claim
    // on the sheet.
    try {
        审批情况显示(claimId);
    } catch (const db::Error &e) {
        say(errorNotice(e));
    }
}

// Fills the history even while its panel is hidden, because saveOpinion takes the step number from
// the last row. It also puts the approver's saved opinion into the edit box.
void Frm报销审批处理::审批情况显示(qint64 claimId)
{
    const QList<HistoryRow> rows = LoadRoutingHistory(db::main(), claimId);
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setRows(int(rows.size()) + 1);
    const QFontMetrics fm(Picture5->font());
    const int lineHeight = platform::PixelsToTwipsY(fm.height());
    for (int i = 0; i < rows.size(); ++i) {
        const HistoryRow &h = rows[i];
        const int r = i + 1;
        const QStringList cells = {QString::number(h.number), h.dept, h.approver, h.date, h.opinion,
                                   h.agreed ? QStringLiteral("√") : QString(), QString::number(h.stepNo)};
        for (int c = 0; c < cells.size(); ++c)
            MSFlexGrid1->setTextMatrix(r, c, cells[c]);
        if (r % 2 == 0)
            for (int c = 1; c <= 5; ++c)
                MSFlexGrid1->setCellBackColor(r, c, HistoryStripe);
        // Fit the row to the opinion's lines (wrapped at the column width).
        int lines = 0;
        // Never 0, because the width is used as a divisor below.
        const int colWidth = std::max(1, MSFlexGrid1->ColWidth(4));
        for (const QString &line : h.opinion.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            ++lines;
            const int w = platform::PixelsToTwipsX(fm.horizontalAdvance(line));
            // With a column of 6000 twips, a text 13000 wide adds 13000 / 6000 = 2 to the one line
            // already counted, which makes 3. Empty lines are dropped by the split and take no
            // room.
            if (w + 90 > colWidth)
                lines += w / colWidth;
        }
        // 680 is the minimum row height set in buildClaimSheet. Lines of 240 twips exceed it from
        // the third on: 3 give 720, and the row becomes 870 with the extra 150.
        if (lineHeight * lines > 680)
            MSFlexGrid1->setRowHeight(r, lineHeight * lines + 150);
    }
    Text5->clear();
    // The saved opinion is looked up for the step of the last history row and the person logged
    // in. Without any history the box stays empty.
    if (!rows.isEmpty())
        Text5->setPlainText(SavedOpinion(db::main(), claimId, rows.last().stepNo, Approver::fromSession()));
}

// Receives the clicks of all labels made by link(); the case numbers are the indexes given there.
void Frm报销审批处理::clickLink(int index)
{
    switch (index) {
    case 55: openOpinionPanel(); break;              // 审批
    case 57: Picture5->show(); Picture5->raise(); break; // 查看审批情况
    case 59: Picture5->hide(); break;                // 返回
    case 52:                                          // 取消 (claim sheet)
        Picture1->hide();
        Picture2->hide();
        Picture5->hide();
        Picture8->hide();
        // Undoes the lock that worklistDoubleClick set when the claim was opened.
        Picture4->setEnabled(true);
        break;
    case 58: Picture2->hide(); break;                // 取消 (opinion)
    case 50: refresh(); break;                        // 审批刷新
    case 51: openSearchPanel(); break;               // 查询 (top bar)
    case 16:                                          // 取消 (search panel)
        Picture6->hide();
        // Cancelling the search also takes away the link to the next match.
        Label1[62]->hide();
        break;
    case 61: runSearch(); break;                      // 查询 (search panel)
    // Continues from the row after the last match, using the criteria as they stand in the panel
    // now.
    case 62: 审批件查询(m_resume); break;             // 下一份
    case 49:                                          // 退出
        platform::CloseScreen(this);
        break;
    default: break;
    }
}

// Opens the decision panel only if the selected worklist row is the claim on the sheet, and first
// settles in whose capacity the user decides.
void Frm报销审批处理::openOpinionPanel()
{
    const PendingStep *s = entryOfRow(MSFlexGrid2->Row());
    if (!s || s->claimId != m_shownClaim)
        return;
    try {
        // A step addressed to another post than the user's own needs the identity for that post,
        // and its caption is shown beside the opinion title.
        if (s->stepPost != SessionPostNo)
            Label1[65]->setText(获取审批岗位名称(s->stepPost));
        else {
            // For the user's own post the identity is emptied, so that one left from an earlier
            // claim does not go out with this decision.
            m_identity = {};
            Label1[65]->clear();
        }
    } catch (const db::Error &e) {
        say(errorNotice(e));
        // Returning before the panel is shown keeps the decision buttons away while the identity
        // is not known.
        return;
    }
    Picture2->show();
    Picture2->raise();
    Text5->setFocus();
}

// Takes the decided step out of sight without reading the worklist again, then closes the sheet
// and unlocks the list.
void Frm报销审批处理::tidyAfterDecision()
{
    const int row = MSFlexGrid2->Row();
    if (const PendingStep *s = entryOfRow(row)) {
        // Kept by step id, not by row, so the mark still fits after a header sort has moved the
        // entries.
        m_decided.insert(s->stepId);
        MSFlexGrid2->setRowHeight(row, 0);
        // The rows left are numbered from 1 again, and the count follows.
        MSFlexGrid2->setTextMatrix(row, 0, QString());
        int serial = 0;
        for (int k = 0; k < m_steps.size(); ++k)
            if (!m_decided.contains(m_steps[k].stepId))
                MSFlexGrid2->setTextMatrix(k + 1, 0, QString::number(++serial));
        showPendingCount();
    }
    Picture1->hide();
    Picture2->hide();
    Picture5->hide();
    Picture8->hide();
    Picture4->setEnabled(true);
}

// The row and the claim shown have to agree before anything is asked. The refusal of Approve is
// shown as it comes and leaves the sheet and the row as they were; only a completed decision goes
// on to tidyAfterDecision.
void Frm报销审批处理::approve()
{
    const PendingStep *s = entryOfRow(MSFlexGrid2->Row());
    if (!s || s->claimId != m_shownClaim)
        return;
    if (say(ApproveQuestion()) != ui::vbYes)
        return;
    // An approval may come without an opinion: after the confirmation a blank box is filled with
    // 同意, and that text is what gets passed on.
    if (Text5->toPlainText().trimmed().isEmpty())
        Text5->setPlainText(QStringLiteral("同意"));
    const db::SaveAction saving;
    try {
        const DecisionResult r = Approve(db::main(), DecisionTarget::of(*s), Text5->toPlainText(), m_identity,
                                         Approver::fromSession(), now());
        if (!r.done) {
            say(r.refusal);
            return;
        }
        tidyAfterDecision();
    } catch (const db::Error &e) {
        say(errorNotice(e));
    }
}

// Works like approve(), except that an opinion is required.
void Frm报销审批处理::reject()
{
    const PendingStep *s = entryOfRow(MSFlexGrid2->Row());
    if (!s || s->claimId != m_shownClaim)
        return;
    if (say(RejectQuestion()) != ui::vbYes)
        return;
    // A rejection with blank text stops here, after the confirmation but before any database call,
    // and the cursor goes to the box to be filled.
    if (Text5->toPlainText().trimmed().isEmpty()) {
        say(BlankOpinionNotice());
        Text5->setFocus();
        return;
    }
    const db::SaveAction saving;
    try {
        const DecisionResult r = Reject(db::main(), DecisionTarget::of(*s), Text5->toPlainText(), m_identity,
                                        Approver::fromSession(), now());
        if (!r.done) {
            say(r.refusal);
            return;
        }
        tidyAfterDecision();
    } catch (const db::Error &e) {
        say(errorNotice(e));
    }
}

// Stores the opinion without deciding, so the claim stays in the worklist and the sheet stays
// open. It applies to the step in the last row of the history and therefore needs a loaded claim
// with at least one history row.
void Frm报销审批处理::saveOpinion()
{
    if (Text5->toPlainText().trimmed().isEmpty()) {
        say(BlankOpinionNotice());
        Text5->setFocus();
        return;
    }
    if (MSFlexGrid1->Rows() <= 1 || m_shownClaim == 0)
        return;
    const int last = MSFlexGrid1->Rows() - 1;
    const db::SaveAction saving;
    try {
        const Notice n = SaveOpinion(db::main(), m_shownClaim, MSFlexGrid1->TextMatrix(last, 6).toInt(),
                                     Text5->toPlainText(), Approver::fromSession(), now());
        // Success is recognised by the exact wording of the notice, so a change to that text in
        // SaveOpinion has to be made here too. The history row then shows the new opinion without
        // another read.
        if (n.text == QStringLiteral("数据已保存！"))
            MSFlexGrid1->setTextMatrix(last, 4, Text5->toPlainText().trimmed());
        say(n);
    } catch (const db::Error &e) {
        say(errorNotice(e));
    }
}

// Lets database errors pass to its callers: in the constructor they end the load of the window, in
// editPhrases they become a message.
void Frm报销审批处理::loadPhraseList()
{
    Combo1->clear();
    for (const Phrase &p : LoadPhrases(db::main(), SessionEmployeeNo))
        Combo1->addItem(p.text);
    // Leaves the box without a selection, so no phrase looks chosen before the user picks one.
    Combo1->setCurrentIndex(-1);
}

void Frm报销审批处理::editPhrases()
{
    if (platform::ExecRegisteredDialog(PhraseBookDialog, {}) < 0)
        return; // it could not read the phrases, and said so
    try {
        loadPhraseList();
    } catch (const db::Error &e) {
        say(errorNotice(e));
    }
}

// Returns to the pending list from whatever is open, including the reviewed list, and reads it
// again.
void Frm报销审批处理::refresh()
{
    Picture1->hide();
    Picture2->hide();
    Picture5->hide();
    Picture7->hide();
    Picture4->setEnabled(true);
    Picture4->show();
    Picture4->raise();
    // Raising the worklist would cover an open search panel, so that panel is raised after it;
    // raising does not show it if it is hidden.
    Picture6->raise();
    加载需审批报销单();
}

// The tree object is kept in m_tree, because 加载下级部门 adds further departments through it.
void Frm报销审批处理::加载部门树()
{
    common::DepartmentTreeOptions options;
    options.employeeNo = SessionEmployeeNo;
    options.topPicture = 1;
    options.childPicture = 2;
    m_tree = std::make_unique<common::DepartmentTree>(QList<common::DeptTreeTarget>{{TreeView1, true, true, false}},
                                                      options);
    m_tree->LoadDepartmentTree(db::main());
}

void Frm报销审批处理::加载下级部门(const QString &parentCode, bool hasRight)
{
    // Without a loaded tree the call does nothing.
    if (m_tree)
        m_tree->AddChildDepartments(parentCode, hasRight);
}

// The position under the department box is converted to window coordinates, since the picker is a
// child of the window. The search panel stays disabled until closeDepartmentPicker enables it
// again.
void Frm报销审批处理::openDepartmentPicker()
{
    platform::ShowPanelInside(Picture10,
                              Text1[0]->mapTo(this, QPoint(0, Text1[0]->height() + platform::TwipsToPixelsY(30))));
    Picture6->setEnabled(false);
}

// Both the confirm button and a double click take the choice. A node that is not a department is
// ignored, and only the name goes into the box, so the search works with the name and not with a
// code.
void Frm报销审批处理::closeDepartmentPicker(bool take)
{
    if (take) {
        // Nothing chosen: the box keeps its text.
        if (QTreeWidgetItem *item = TreeView1->currentItem(); item && common::IsDepartmentNode(item))
            Text1[0]->setText(common::NodeDeptName(item));
    }
    Picture10->hide();
    Picture6->setEnabled(true);
}

void Frm报销审批处理::openSearchPanel()
{
    // Under the link, kept inside the window.
    QLabel *l = Label1[51];
    // The link is in the top bar and the panel inside m_body, so the point is converted by way of
    // the window that holds both.
    const QPoint at = m_body->mapFrom(this, l->mapTo(this, QPoint(0, l->height() + platform::TwipsToPixelsY(15))));
    Picture6->resize(Picture6->sizeHint());
    // An open picker is hidden below without closeDepartmentPicker, so the panel has to be enabled
    // here or it could remain locked.
    Picture6->setEnabled(true);
    platform::ShowPanelInside(Picture6, at);
    Picture10->hide();
    Picture1->hide();
    Picture2->hide();
    Picture5->hide();
    Picture4->setEnabled(true);
    if (Option2[0]->isChecked()) {
        Label1[62]->show();
        // The link to the next match shows where it will be, but does nothing until a search has
        // found a claim.
        Label1[62]->setEnabled(false);
    } else {
        Label1[62]->hide();
    }
}

// Index 1 means reviewed claims. The pickers are enabled with the scope, but the dates count only
// when Check3 is ticked as well.
void Frm报销审批处理::chooseScope(int index)
{
    const bool reviewed = index == 1;
    Check3->setEnabled(reviewed);
    for (QDateEdit *d : DTPicker1)
        d->setEnabled(reviewed);
    Label1[62]->setVisible(!reviewed);
    if (!reviewed)
        m_resume = 1;
}

// Takes only the ticked criteria, so text left in a box whose check box is cleared has no effect
// on the search.
SearchCriteria Frm报销审批处理::criteria() const
{
    SearchCriteria c;
    if (Check1->isChecked())
        c.dept = Text1[0]->text();
    if (Check2->isChecked())
        c.claimant = Text1[1]->text();
    if (Check4->isChecked())
        c.claimNo = Text1[2]->text();
    return c;
}

// Checks the ticked criteria in order and stops at the first one left empty, with the cursor in
// its box; then the chosen scope decides which list is searched.
void Frm报销审批处理::runSearch()
{
    const struct {
        QCheckBox *check;
        int box;
        const char16_t *text;
    } required[] = {{Check1, 0, u"请选择报销部门！"}, {Check2, 1, u"请输入报销人姓名！"}, {Check4, 2, u"请输入报销单编号！"}};
    for (const auto &r : required)
        if (r.check->isChecked() && Text1[r.box]->text().isEmpty()) {
            ui::MsgBox(QString::fromUtf16(r.text), ui::vbInformation, QStringLiteral("系统提示"));
            Text1[r.box]->setFocus();
            return;
        }
    if (Option2[1]->isChecked()) {
        已审批件查询();
        return;
    }
    Picture7->hide();
    Picture4->show();
    Picture4->raise();
    // A new search starts at row 1, whereas the link for the next match passes m_resume.
    审批件查询(1);
    // A match has already closed the panel through worklistClick. It is still visible when nothing
    // was selected, and then has to come above the worklist raised just before.
    if (Picture6->isVisible())
        Picture6->raise();
}

void Frm报销审批处理::审批件查询(int startRow)
{
    // Rows count from 1 and the list from 0. A match at index 4 is row 5 and sets m_resume to 6,
    // so the next call starts at index 5, the entry after it.
    const FindResult f = FindInWorklist(m_steps, criteria(), startRow - 1, m_decided);
    switch (f.outcome) {
    case FindOutcome::NoCriterion:
        ui::MsgBox(QStringLiteral("请选择和输入查询条件"));
        Label1[62]->setEnabled(false);
        return;
    case FindOutcome::NotFound:
        // No further match ends the series, so the link goes away; with no criterion given it is
        // merely disabled.
        Label1[62]->hide();
        ui::MsgBox(QStringLiteral("未找到符合条件的报销单"));
        return;
    case FindOutcome::Found: break;
    }
    const int row = f.index + 1;
    MSFlexGrid2->setRow(row);
    MSFlexGrid2->setCol(1);
    MSFlexGrid2->setTopRow(row);
    m_resume = row + 1;
    worklistClick(row, 1);
    Label1[62]->show();
    Label1[62]->setEnabled(true);
}

// Runs the query for reviewed claims and switches to their list. The new rows are collected first,
// and the grid is touched only once they have all been read.
void Frm报销审批处理::已审批件查询()
{
    ReviewedFilter filter;
    filter.criteria = criteria();
    // A refusal ends the search before anything is read, and the panels stay as they are.
    if (const QString refusal = ReviewedFilterRefusal(filter.criteria); !refusal.isEmpty()) {
        ui::MsgBox(refusal);
        return;
    }
    // Without the tick no period is set, whatever the pickers show.
    if (Check3->isChecked())
        filter.period = std::pair{DTPicker1[0]->date(), DTPicker1[1]->date()};
    filter.order = Option3[0]->isChecked()   ? ReviewedOrder::ByDepartment
                   : Option3[1]->isChecked() ? ReviewedOrder::BySubmissionDate
                   : Option3[2]->isChecked() ? ReviewedOrder::ByDecisionDate
                                             : ReviewedOrder::None;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    platform::FlexGrid *g = MSFlexGrid5;
    // The rows go into the grid's bulk fill as they are read; numbers and
    // days are written in place.
    platform::FlexGridRows list(g->Cols());
    const QString look = QStringLiteral("查看");
    int rows = 0;
    try {
        ReadReviewedClaims(db::main(), m_posts, filter, [&](const ReviewedClaim &c) {
            // The views in the cells point into these buffers, so both live in the callback until
            // the texts are handed over. The claim id is written as text for the hidden last
            // column.
            detail::TextBuffer no, submitted, decided, amount, id;
            list.addRow(c.claimId);
            const QStringView cells[] = {detail::numberText(++rows, no),  c.claimNo,
                                         c.deptName,                      detail::dayText(c.submitted, submitted),
                                         c.claimant,                      c.category,
                                         c.nature,                        c.kind,
                                         c.paymentMethod,                 c.summary,
                                         detail::dayText(c.decided, decided), c.stateWord,
                                         detail::moneyText(c.amount, amount), look,
                                         detail::numberText(c.claimId, id)};
            for (int k = 0; k < int(std::size(cells)); ++k)
                list.setText(k, cells[k]);
        });
    } catch (const db::Error &e) {
        // The pointer is restored before the message appears. The grid still holds the previous
        // result, because the new rows had gone into a separate list.
        QGuiApplication::restoreOverrideCursor();
        ui::MsgBox(e.description(), ui::vbInformation);
        return;
    }
    g->setRedraw(false);
    g->Fill(list);
    for (int r = 1; r <= rows; ++r) {
        if (r % 2 == 0)
            for (int k = 1; k <= 12; ++k)
                g->setCellBackColor(r, k, Lavender);
        g->setCellForeColor(r, 13, Blue);
    }
    g->setRedraw(true);
    Label1[64]->setText(QStringLiteral("找到 %1 份符合条件的报销单").arg(rows));
    QGuiApplication::restoreOverrideCursor();
    Picture6->hide();
    Picture1->hide();
    Picture2->hide();
    Picture5->hide();
    Picture4->hide();
    Picture7->show();
    Picture7->raise();
}

void Frm报销审批处理::reviewedClick(int row, int col)
{
    if (MSFlexGrid5->Rows() <= 1 || row < 1 || row >= MSFlexGrid5->Rows())
        return;
    // reviewedDoubleClick reads the current row from the grid, so it has to be set before the
    // action cell opens the claim.
    MSFlexGrid5->setRow(row);
    if (col == MSFlexGrid5->Cols() - 2)
        reviewedDoubleClick();
    MSFlexGrid5->setRow(row);
    MSFlexGrid5->setCol(0);
    MSFlexGrid5->setColSel(MSFlexGrid5->Cols() - 3);
}

void Frm报销审批处理::reviewedDoubleClick()
{
    const int row = MSFlexGrid5->Row();
    if (MSFlexGrid5->Rows() <= 1 || row < 1)
        return;
    // The id comes from the text of the hidden last column; a blank one converts to 0 and opens
    // nothing.
    const qint64 id = MSFlexGrid5->TextMatrix(row, MSFlexGrid5->Cols() - 1).toLongLong();
    if (id != 0) {
        加载报销单(id, true);
        // 加载报销单 returns early when it fails and then does not touch the link, so it is hidden here
        // in any case: a reviewed claim offers no decision.
        Label1[55]->hide();
    }
    MSFlexGrid5->setCol(0);
    MSFlexGrid5->setColSel(MSFlexGrid5->Cols() - 3);
}

} // namespace expenses::approval::gui

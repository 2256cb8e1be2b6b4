// The allocation window: construction, loading, activation, the sheet list
// and the toolbar commands.
#include "allocation_window.h"
#include "allocation_columns.h"

#include "common/depttree.h"
#include "common/layout.h"
#include "common/lookups.h"
#include "common/session.h"
#include "expenses/allocation/allocation_files.h"
#include "expenses/allocation/allocation_submit.h"
#include "expenses/allocation/allocation_trees.h"
#include "expenses/claim_internal.h"
#include "platform/dialogregistry.h"
#include "platform/elidedlabel.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/storedchoice.h"
#include "platform/twips.h"
#include "platform/valueboxes.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace expenses::allocation::gui {

using platform::FlexGrid;

namespace {


// The grid starts with its header row only, and the number of headers fixes the number of columns.
// The header lists must therefore keep the order and length of the enums in allocation_columns.h,
// which the handlers use as column indexes.
FlexGrid *makeGrid(QWidget *parent, const QString &name, const QStringList &headers)
{
    auto *g = new FlexGrid(parent);
    g->setObjectName(name);
    g->setCols(headers.size());
    g->setRows(1);
    g->setFixedRows(1);
    g->setFixedCols(0);
    for (int c = 0; c < headers.size(); ++c) {
        g->setTextMatrix(0, c, headers[c]);
        g->setColAlignmentFixed(c, FlexGrid::flexAlignCenterCenter);
        // A header 40 pixels wide gives a column of 64 pixels, converted to twips. An empty header
        // still gets the 24 pixels, so the callers set their id columns to width 0 afterwards.
        g->setColWidth(c, platform::PixelsToTwipsX(g->fontMetrics().horizontalAdvance(headers[c]) + 24));
    }
    return g;
}

// The object name matters beyond styling: Command2_Click finds the box to focus by it. The
// read-only flag given here is what setSheetEditable later records as the box's fixed state.
QLineEdit *makeBox(QWidget *parent, const QString &name, bool readOnly = false)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(name);
    b->setReadOnly(readOnly);
    return b;
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QLabel *caption(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

// The order of the builders matters. buildList installs the window's layout and creates m_body,
// buildToolbar adds to that layout, and buildSheetPanel lays its panel into m_body. load comes
// last because it fills widgets from all of them.
frm费用分摊::frm费用分摊(QWidget *parent) : QWidget(parent)
{
    setObjectName(AllocationScreen);
    setWindowTitle(QStringLiteral("费用分摊"));
    resize(1200, 760);
    buildList();
    buildToolbar();
    buildSheetPanel();
    buildFloatingPanels();
    load();
}

frm费用分摊::~frm费用分摊() = default;

// ---- Construction ----------------------------------------------------------------------

void frm费用分摊::buildList()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(6, 4, 6, 0);
    root->setSpacing(4);
    auto *top = new QHBoxLayout;
    Check1 = new QCheckBox(QStringLiteral("显示所有单据"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setStyleSheet(QStringLiteral("color: blue"));
    Label1_0 = new QLabel(QStringLiteral("费用分摊单列表"), this);
    QFont tf = Label1_0->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.4);
    tf.setBold(true);
    Label1_0->setFont(tf);
    // Label11 is filled by index in three builders and not in numeric order: 4 here, 0 to 3 on the
    // toolbar, 5 and 6 on the sheet panel.
    Label11[4] = new QLabel(QStringLiteral("说明：双击列表中的费用分摊单可查看详细内容！"), this);
    top->addWidget(Check1);
    top->addStretch();
    top->addWidget(Label1_0);
    top->addStretch();
    top->addWidget(Label11[4]);
    root->addLayout(top);

    m_listArea = new QWidget(this);
    auto *stack = new QVBoxLayout(m_listArea);
    stack->setContentsMargins(0, 0, 0, 0);
    MSFlexGrid5 = makeGrid(m_listArea, QStringLiteral("MSFlexGrid5"),
                           {QStringLiteral("序"), QStringLiteral("分摊单编号"), QStringLiteral("项目"), QStringLiteral("分摊摘要"),
                            QStringLiteral("分摊日期"), QStringLiteral("分摊金额"), QStringLiteral("分摊税额"),
                            QStringLiteral("状态"), QString()});
    MSFlexGrid5->setSelectionModeFlex(FlexGrid::flexSelectionByRow);
    // Hidden, not unused: MSFlexGrid5_Click reads the claim id from this column to list the
    // approval steps. widenColumnTo leaves columns of width 0 alone, so it stays hidden through
    // refills.
    MSFlexGrid5->setColWidth(LClaim, 0);
    // The sheet tree shares the list's place; nothing fills it.
    TreeView2 = new QTreeWidget(m_listArea);
    TreeView2->setObjectName(QStringLiteral("TreeView2"));
    TreeView2->setHeaderHidden(true);
    TreeView2->hide();
    stack->addWidget(MSFlexGrid5);
    stack->addWidget(TreeView2);
    // The list and its approval steps; the sheet panel, shown, lies over
    // both, laid out with them so that the window holds what its boxes need.
    m_body = new QGridLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(4);
    m_body->addWidget(m_listArea, 0, 0);
    m_body->setRowStretch(0, 1);
    root->addLayout(m_body, 1);

    Frame6 = new QGroupBox(QStringLiteral("分摊单审批情况"), this);
    auto *fl = new QVBoxLayout(Frame6);
    fl->setContentsMargins(4, 2, 4, 4);
    MSFlexGrid1 = makeGrid(Frame6, QStringLiteral("MSFlexGrid1"),
                           {QStringLiteral("序"), QStringLiteral("部门"), QStringLiteral("审批人"), QStringLiteral("审批意见"),
                            QStringLiteral("审批日期"), QStringLiteral("同意")});
    MSFlexGrid1->setColAlignment(5, FlexGrid::flexAlignCenterCenter);
    for (const auto &[col, twips] : {std::pair{1, 2000}, std::pair{2, 1400}, std::pair{3, 5000}, std::pair{4, 2600}})
        MSFlexGrid1->setColWidth(col, twips);
    fl->addWidget(MSFlexGrid1);
    // With a fixed height here and the stretch on row 0 of m_body, extra window height goes to the
    // sheet list.
    Frame6->setFixedHeight(140);
    m_body->addWidget(Frame6, 1, 0);

    QObject::connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
    // Row 0 is the header; a click on it must not be taken as choosing a sheet.
    QObject::connect(MSFlexGrid5, &FlexGrid::Click, this, [this](int row, int) {
        if (row >= 1)
            MSFlexGrid5_Click();
    });
    QObject::connect(MSFlexGrid5, &FlexGrid::DblClick, this, [this](int row, int) {
        if (row >= 1)
            MSFlexGrid5_DblClick();
    });
    QObject::connect(TreeView2, &QTreeWidget::itemDoubleClicked, this, [this] { Command3_Click(); });
}

void frm费用分摊::buildToolbar()
{
    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::StyledPanel);
    auto *h = new QHBoxLayout(Picture1);
    h->setContentsMargins(6, 3, 6, 3);
    Label11[2] = new QLabel(QStringLiteral("制单人"), Picture1);
    Label11[0] = new QLabel(Picture1);
    Label11[3] = new QLabel(QStringLiteral("报销人"), Picture1);
    Label11[1] = new QLabel(Picture1);
    Label11[1]->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline"));
    Label11[1]->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the window watches the label's events, and eventFilter
    // turns a mouse release into Label11_Click(1). Image1 on the sheet panel works the same way.
    Label11[1]->installEventFilter(this);
    Combo3 = new QComboBox(Picture1);
    Combo3->setObjectName(QStringLiteral("Combo3"));
    Combo3->setMinimumWidth(220);
    Combo3->hide();
    h->addWidget(Label11[2]);
    h->addWidget(Label11[0]);
    h->addSpacing(12);
    h->addWidget(Label11[3]);
    h->addWidget(Label11[1]);
    h->addWidget(Combo3);
    h->addStretch();
    Command3 = makeButton(Picture1, QStringLiteral("Command3"), QStringLiteral("查看详细/编辑"));
    Command17 = makeButton(Picture1, QStringLiteral("Command17"), QStringLiteral("复制分摊单"));
    Command1 = makeButton(Picture1, QStringLiteral("Command1"), QStringLiteral("新增"));
    Command2 = makeButton(Picture1, QStringLiteral("Command2"), QStringLiteral("保存"));
    Command10 = makeButton(Picture1, QStringLiteral("Command10"), QStringLiteral("作废"));
    Command8 = makeButton(Picture1, QStringLiteral("Command8"), QStringLiteral("提交"));
    Command7 = makeButton(Picture1, QStringLiteral("Command7"), QStringLiteral("退出"));
    for (QPushButton *b : {Command3, Command17, Command1, Command2, Command10, Command8, Command7})
        h->addWidget(b);
    // layout() is the vertical layout that buildList installed, so the toolbar and then the status
    // bar are stacked below the list area.
    layout()->addWidget(Picture1);

    StatusBar1 = new QStatusBar(this);
    // Nine panels: 0, 2 and 4 are captions, 1, 3 and 5 are filled by load with the user's name,
    // department and post, 6 takes the free width, and 7 and 8 are the permanent ones at the right
    // that the clock writes to.
    const QStringList fixed = {QStringLiteral("操作员"), QString(), QStringLiteral("部门"), QString(), QStringLiteral("岗位"),
                               QString(), QString(), QString(), QString()};
    for (int i = 0; i < 9; ++i) {
        Panels[i] = new QLabel(fixed[i], StatusBar1);
        if (i >= 7)
            StatusBar1->addPermanentWidget(Panels[i]);
        else
            StatusBar1->addWidget(Panels[i], i == 6 ? 1 : 0);
    }
    // The user's name, department and post as long as they are: cut with an
    // ellipsis, the whole on hover.
    for (int i : {1, 3, 5})
        platform::ElideWhereCut(Panels[i]);
    // Blank until the activation reads the server's time.
    m_clock = new common::ServerClock(Panels[7], Panels[8], QStringLiteral("HH:mm"), 30000, this);
    layout()->addWidget(StatusBar1);

    QObject::connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    QObject::connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    QObject::connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    QObject::connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    QObject::connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    QObject::connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
    QObject::connect(Command17, &QPushButton::clicked, this, [this] { Command17_Click(); });
    QObject::connect(Combo3, &QComboBox::activated, this, [this](int i) { Combo3_Click(i); });
}

void frm费用分摊::buildSheetPanel()
{
    Picture2 = new QFrame(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setFrameShape(QFrame::Box);
    // The panel shares the grid cells of the list and the approval frame, spanning both rows. The
    // filled background keeps them from showing through while it is open.
    Picture2->setAutoFillBackground(true);
    Picture2->hide();
    m_body->addWidget(Picture2, 0, 0, 2, 1);
    auto *v = new QVBoxLayout(Picture2);
    v->setContentsMargins(8, 4, 8, 6);
    v->setSpacing(4);

    auto *head = new QHBoxLayout;
    Label11[5] = new QLabel(QStringLiteral("费用信息"), Picture2);
    QFont hf = Label11[5]->font();
    hf.setBold(true);
    Label11[5]->setFont(hf);
    Image1 = new QLabel(QStringLiteral("✕"), Picture2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setToolTip(QStringLiteral("关闭"));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
    head->addWidget(Label11[5]);
    head->addStretch();
    head->addWidget(Image1);
    v->addLayout(head);

    auto *g = new QGridLayout;
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);
    Label3 = new QLabel(Picture2);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label5 = new QLabel(Picture2);
    Label5->setObjectName(QStringLiteral("Label5"));
    Command4 = makeButton(Picture2, QStringLiteral("Command4"), QStringLiteral("…"));
    Command4->setFixedWidth(28);
    Label11[6] = new QLabel(QStringLiteral("状态"), Picture2);
    Label13 = new QLabel(Picture2);
    Label13->setObjectName(QStringLiteral("Label13"));
    Label13->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    Combo2 = new QComboBox(Picture2);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->addItems(MethodValues());
    auto *dateBox = new QHBoxLayout;
    dateBox->addWidget(Label5, 1);
    dateBox->addWidget(Command4);
    g->addWidget(caption(Picture2, QStringLiteral("分摊单编号")), 0, 0);
    g->addWidget(Label3, 0, 1);
    g->addWidget(caption(Picture2, QStringLiteral("分摊日期")), 0, 2);
    g->addLayout(dateBox, 0, 3);
    g->addWidget(Label11[6], 0, 4, Qt::AlignRight);
    g->addWidget(Label13, 0, 5);
    g->addWidget(caption(Picture2, QStringLiteral("分摊方式")), 0, 6);
    g->addWidget(Combo2, 0, 7);

    Text5 = makeBox(Picture2, QStringLiteral("Text5"), true);
    Command9 = makeButton(Picture2, QStringLiteral("Command9"), QStringLiteral("…"));
    Command9->setFixedWidth(28);
    auto *acc = new QHBoxLayout;
    acc->addWidget(Text5, 1);
    acc->addWidget(Command9);
    Text6 = makeBox(Picture2, QStringLiteral("Text6"), true);
    Combo1 = new QComboBox(Picture2);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems(BillTypeValues());
    // No bill type is preselected, so an untouched box can be told from a chosen first entry.
    Combo1->setCurrentIndex(-1);
    Text16 = makeBox(Picture2, QStringLiteral("Text16"));
    // The account's name and the issuer as stored, whole.
    for (QLineEdit *name : {Text6, Text16})
        platform::KeepValueWhole(name, QString());
    g->addWidget(caption(Picture2, QStringLiteral("科目代号")), 1, 0);
    g->addLayout(acc, 1, 1);
    g->addWidget(caption(Picture2, QStringLiteral("科目名称")), 1, 2);
    g->addWidget(Text6, 1, 3);
    g->addWidget(caption(Picture2, QStringLiteral("附件类型")), 1, 4);
    g->addWidget(Combo1, 1, 5);
    g->addWidget(caption(Picture2, QStringLiteral("出票单位")), 1, 6);
    g->addWidget(Text16, 1, 7);

    Text17 = makeBox(Picture2, QStringLiteral("Text17"));
    Text18 = makeBox(Picture2, QStringLiteral("Text18"));
    Text19 = makeBox(Picture2, QStringLiteral("Text19"));
    Text20 = makeBox(Picture2, QStringLiteral("Text20"));
    g->addWidget(caption(Picture2, QStringLiteral("项目")), 2, 0);
    g->addWidget(Text17, 2, 1);
    g->addWidget(caption(Picture2, QStringLiteral("签报号")), 2, 2);
    g->addWidget(Text18, 2, 3);
    g->addWidget(caption(Picture2, QStringLiteral("规格型号")), 2, 4);
    g->addWidget(Text19, 2, 5);
    g->addWidget(caption(Picture2, QStringLiteral("品名")), 2, 6);
    g->addWidget(Text20, 2, 7);

    Text21 = makeBox(Picture2, QStringLiteral("Text21"));
    Text22 = makeBox(Picture2, QStringLiteral("Text22"));
    Text15 = makeBox(Picture2, QStringLiteral("Text15"));
    Text23 = makeBox(Picture2, QStringLiteral("Text23"));
    // The quantity, price, amount, tax and count keep their widest value
    // whole in either locale's font.
    for (QLineEdit *figure : {Text21, Text22, Text15, Text23})
        platform::KeepValueWhole(figure, platform::WidestAmount());
    g->addWidget(caption(Picture2, QStringLiteral("数量")), 3, 0);
    g->addWidget(Text21, 3, 1);
    g->addWidget(caption(Picture2, QStringLiteral("单价")), 3, 2);
    g->addWidget(Text22, 3, 3);
    g->addWidget(caption(Picture2, QStringLiteral("金额")), 3, 4);
    g->addWidget(Text15, 3, 5);
    g->addWidget(caption(Picture2, QStringLiteral("税额")), 3, 6);
    g->addWidget(Text23, 3, 7);

    Text24 = makeBox(Picture2, QStringLiteral("Text24"), true);
    platform::KeepValueWhole(Text24, QString());
    Command18 = makeButton(Picture2, QStringLiteral("Command18"), QStringLiteral("…"));
    Command18->setFixedWidth(28);
    auto *taxBox = new QHBoxLayout;
    taxBox->addWidget(Text24, 1);
    taxBox->addWidget(Command18);
    Text14 = makeBox(Picture2, QStringLiteral("Text14"));
    platform::KeepValueWhole(Text14, QStringLiteral("9999"));
    Text11 = makeBox(Picture2, QStringLiteral("Text11"));
    g->addWidget(caption(Picture2, QStringLiteral("应税科目")), 4, 0);
    g->addLayout(taxBox, 4, 1);
    g->addWidget(caption(Picture2, QStringLiteral("票据数量")), 4, 2);
    g->addWidget(Text14, 4, 3);
    g->addWidget(caption(Picture2, QStringLiteral("票据编号")), 4, 4);
    g->addWidget(Text11, 4, 5, 1, 3);

    Text7 = makeBox(Picture2, QStringLiteral("Text7"));
    Text2 = makeBox(Picture2, QStringLiteral("Text2"));
    g->addWidget(caption(Picture2, QStringLiteral("分摊摘要")), 5, 0);
    g->addWidget(Text7, 5, 1, 1, 3);
    g->addWidget(caption(Picture2, QStringLiteral("分摊说明")), 5, 4);
    g->addWidget(Text2, 5, 5, 1, 3);
    for (int c : {1, 3, 5, 7})
        g->setColumnStretch(c, 1);
    v->addLayout(g);

    // The three option frames and the payee fields.
    auto *frames = new QHBoxLayout;
    Frame2 = new QGroupBox(QStringLiteral("分摊类型"), Picture2);
    auto *f2 = new QHBoxLayout(Frame2);
    const QStringList kinds = KindValues();
    // The index of a button is also its index in KindValues, which must supply at least three
    // texts. The payment buttons below depend on PaymentValues in the same way.
    for (int i = 0; i < 3; ++i) {
        Option2[i] = new QRadioButton(kinds[i], Frame2);
        Option2[i]->setObjectName(QStringLiteral("Option2_%1").arg(i));
        f2->addWidget(Option2[i]);
    }
    Option2[0]->setChecked(true);
    Frame3 = new QGroupBox(QStringLiteral("分摊类别"), Picture2);
    auto *f3 = new QHBoxLayout(Frame3);
    Combo4 = new QComboBox(Frame3);
    Combo4->setObjectName(QStringLiteral("Combo4"));
    Combo4->setMinimumWidth(120);
    f3->addWidget(Combo4);
    Frame4 = new QGroupBox(QStringLiteral("付款方式"), Picture2);
    auto *f4 = new QVBoxLayout(Frame4);
    auto *opts = new QHBoxLayout;
    const QStringList payments = PaymentValues();
    for (int i = 0; i < 3; ++i) {
        Option3[i] = new QRadioButton(payments[i], Frame4);
        Option3[i]->setObjectName(QStringLiteral("Option3_%1").arg(i));
        opts->addWidget(Option3[i]);
        // clicked is emitted for a user's click but not by setChecked. Loading or clearing a sheet
        // therefore does not mark it dirty, but such code must also call Option3_Click itself, as
        // 清空分摊单信息 does.
        QObject::connect(Option3[i], &QRadioButton::clicked, this, [this, i] {
            Option3_Click(i);
            markDirty();
        });
    }
    Option3[0]->setChecked(true);
    opts->addStretch();
    f4->addLayout(opts);
    Picture5 = new QWidget(Frame4);
    auto *p5 = new QGridLayout(Picture5);
    p5->setContentsMargins(0, 0, 0, 0);
    Text8 = makeBox(Picture5, QStringLiteral("Text8"));
    Command11 = makeButton(Picture5, QStringLiteral("Command11"), QStringLiteral("▼"));
    Command11->setFixedWidth(28);
    Text9 = makeBox(Picture5, QStringLiteral("Text9"));
    Text10 = makeBox(Picture5, QStringLiteral("Text10"));
    // A bank account's digits in groups of four.
    platform::KeepValueWhole(Text10, QStringLiteral("0000 0000 0000 0000 0000"));
    // The payee's name, its bank and its account whole, as stored, each on
    // a row of its own (a branch's and a bank's full names take half the
    // window each), the hint under them.
    for (QLineEdit *name : {Text8, Text9})
        platform::KeepValueWhole(name, QString());
    p5->addWidget(caption(Picture5, QStringLiteral("对方单位")), 0, 0);
    p5->addWidget(Text8, 0, 1);
    p5->addWidget(Command11, 0, 2);
    p5->addWidget(caption(Picture5, QStringLiteral("开户银行")), 1, 0);
    p5->addWidget(Text9, 1, 1, 1, 2);
    p5->addWidget(caption(Picture5, QStringLiteral("银行帐号")), 2, 0);
    p5->addWidget(Text10, 2, 1, 1, 2);
    auto *hint = new QLabel(texts::ChequeHint, Picture5);
    hint->setStyleSheet(QStringLiteral("color: #a00000"));
    hint->setWordWrap(true);
    p5->addWidget(hint, 3, 0, 1, 3);
    p5->setColumnStretch(1, 1);
    Picture5->hide();
    f4->addWidget(Picture5);
    Label8 = new QLabel(texts::CashNote, Frame4);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setWordWrap(true);
    Label8->setStyleSheet(QStringLiteral("color: #a00000"));
    f4->addWidget(Label8);
    frames->addWidget(Frame2);
    frames->addWidget(Frame3);
    frames->addWidget(Frame4, 1);
    v->addLayout(frames);

    // Shares and files.
    auto *bottom = new QHBoxLayout;
    Frame5 = new QGroupBox(QStringLiteral("分摊信息"), Picture2);
    auto *f5 = new QGridLayout(Frame5);
    TreeView1 = new QTreeWidget(Frame5);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setMinimumWidth(200);
    Label10 = new QLabel(QStringLiteral("提示：选择部门双击，将自动增加进左边列表"), Frame5);
    Label10->setWordWrap(true);
    MSFlexGrid2 = makeGrid(Frame5, QStringLiteral("MSFlexGrid2"),
                           {QStringLiteral("序"), QStringLiteral("部门"), texts::QuantityHeader, QStringLiteral("分摊金额"),
                            QStringLiteral("分摊税额"), QStringLiteral("报销单编号"), QString()});
    MSFlexGrid2->setColWidth(SDept, 2400);
    for (int c : {SShare, SAmount, STax})
        MSFlexGrid2->setColAlignment(c, FlexGrid::flexAlignRightCenter);
    // The ids of the stored shares are kept out of sight here; Command2_Click writes them back
    // after a save.
    MSFlexGrid2->setColWidth(SId, 0);
    // One editor serves the whole grid. As a child of the grid it is placed in the grid's own
    // coordinates, and it stays hidden until a cell is being edited.
    Text1 = makeBox(MSFlexGrid2, QStringLiteral("Text1"));
    Text1->hide();
    // The totals in two rows, each caption before its box.
    auto *totals = new QGridLayout;
    Text4 = makeBox(Frame5, QStringLiteral("Text4"), true);
    Text3 = makeBox(Frame5, QStringLiteral("Text3"), true);
    Text13 = makeBox(Frame5, QStringLiteral("Text13"), true);
    Command6 = makeButton(Frame5, QStringLiteral("Command6"), QStringLiteral("删除行"));
    for (QLineEdit *total : {Text4, Text3, Text13})
        platform::KeepValueWhole(total, platform::WidestAmount());
    totals->addWidget(caption(Frame5, QStringLiteral("分摊数合计")), 0, 0);
    totals->addWidget(Text4, 0, 1);
    totals->addWidget(Command6, 0, 3);
    totals->addWidget(caption(Frame5, QStringLiteral("分摊金额合计")), 1, 0);
    totals->addWidget(Text3, 1, 1);
    totals->addWidget(caption(Frame5, QStringLiteral("分摊税额合计")), 1, 2);
    totals->addWidget(Text13, 1, 3);
    totals->setColumnStretch(4, 1);
    f5->addWidget(MSFlexGrid2, 0, 0);
    f5->addWidget(TreeView1, 0, 1);
    f5->addLayout(totals, 1, 0);
    f5->addWidget(Label10, 1, 1);
    f5->setColumnStretch(0, 3);
    f5->setColumnStretch(1, 1);
    auto *files = new QGroupBox(QStringLiteral("附件"), Picture2);
    auto *fv = new QVBoxLayout(files);
    MSFlexGrid4 = makeGrid(files, QStringLiteral("MSFlexGrid4"),
                           {QStringLiteral("序"), QStringLiteral("附件类型"), QStringLiteral("附件文件"), QStringLiteral("上传日期"),
                            QStringLiteral("上传人"), QStringLiteral("操作"), QString()});
    MSFlexGrid4->setColWidth(FName, 2200);
    MSFlexGrid4->setColWidth(FId, 0);
    MSFlexGrid4->setSelectionModeFlex(FlexGrid::flexSelectionByRow);
    auto *fb = new QHBoxLayout;
    Command5 = makeButton(files, QStringLiteral("Command5"), QStringLiteral("上传附件"));
    Command16 = makeButton(files, QStringLiteral("Command16"), QStringLiteral("删除附件"));
    fb->addStretch();
    fb->addWidget(Command5);
    fb->addWidget(Command16);
    fv->addWidget(MSFlexGrid4);
    fv->addLayout(fb);
    bottom->addWidget(Frame5, 3);
    bottom->addWidget(files, 2);
    v->addLayout(bottom, 1);

    // The calendar belongs to no layout, so it can open over the fields of the panel without
    // moving them.
    MonthView1 = new QCalendarWidget(Picture2);
    MonthView1->setObjectName(QStringLiteral("MonthView1"));
    MonthView1->hide();

    QObject::connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    QObject::connect(MonthView1, &QCalendarWidget::clicked, this, [this](const QDate &d) { MonthView1_DateClick(d); });
    QObject::connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    QObject::connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    QObject::connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    QObject::connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
    QObject::connect(Command16, &QPushButton::clicked, this, [this] { Command16_Click(); });
    QObject::connect(Command18, &QPushButton::clicked, this, [this] { Command18_Click(); });
    // activated is emitted for a user's choice only. Code that sets the index, such as 清空分摊单信息,
    // causes neither the method change nor the dirty mark.
    QObject::connect(Combo2, &QComboBox::activated, this, [this] {
        Combo2_Click();
        markDirty();
    });
    QObject::connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView1_DblClick(); });
    QObject::connect(MSFlexGrid2, &FlexGrid::Click, this, [this](int r, int c) { MSFlexGrid2_Click(r, c); });
    // The editor does not move with the cells, so after a scroll it would lie over a different
    // cell; it is hidden instead.
    QObject::connect(MSFlexGrid2, &FlexGrid::Scroll, this, [this] { Text1->hide(); });
    QObject::connect(Text1, &QLineEdit::returnPressed, this, [this] { Text1_Enter(); });
    // The visibility test separates typing in an open editor from text put into the box while it
    // is hidden, which must not widen whichever column is current.
    QObject::connect(Text1, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (Text1->isVisible())
            widenColumn(MSFlexGrid2, MSFlexGrid2->Col(), t);
    });
    QObject::connect(MSFlexGrid4, &FlexGrid::Click, this, [this](int r, int c) { MSFlexGrid4_Click(r, c); });
    QObject::connect(MSFlexGrid4, &FlexGrid::DblClick, this, [this](int r, int) { MSFlexGrid4_DblClick(r); });
    // 金额 follows 数量 × 单价 only as the user types them.
    QObject::connect(Text21, &QLineEdit::textEdited, this, [this] { Text21_Change(); });
    QObject::connect(Text22, &QLineEdit::textEdited, this, [this] { Text22_Change(); });
    // textEdited is emitted for typing and not for setText, so filling the panel from a stored
    // sheet leaves it unchanged in this sense. The account boxes Text5, Text6 and Text24 are
    // read-only and take no typing, so they are not connected here.
    for (QLineEdit *b : {Text2, Text7, Text8, Text9, Text10, Text11, Text14, Text15, Text16, Text17, Text18, Text19,
                         Text20, Text21, Text22, Text23})
        QObject::connect(b, &QLineEdit::textEdited, this, [this] { markDirty(); });
    for (QComboBox *c : {Combo1, Combo4})
        QObject::connect(c, &QComboBox::activated, this, [this] { markDirty(); });
    for (QRadioButton *o : Option2)
        QObject::connect(o, &QRadioButton::clicked, this, [this] { markDirty(); });
}

// Picture3 holds the account tree and Picture6 the payee list. Both are children of the window
// outside its layout: they keep the size given here, lie over the other widgets when shown and
// start hidden.
void frm费用分摊::buildFloatingPanels()
{
    Picture3 = new QFrame(this);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setFrameShape(QFrame::Box);
    Picture3->setAutoFillBackground(true);
    auto *v3 = new QVBoxLayout(Picture3);
    TreeView3 = new QTreeWidget(Picture3);
    TreeView3->setObjectName(QStringLiteral("TreeView3"));
    TreeView3->setHeaderHidden(true);
    v3->addWidget(TreeView3);
    auto *b3 = new QHBoxLayout;
    Command19 = makeButton(Picture3, QStringLiteral("Command19"), QStringLiteral("确定"));
    Command20 = makeButton(Picture3, QStringLiteral("Command20"), QStringLiteral("关闭"));
    b3->addStretch();
    b3->addWidget(Command19);
    b3->addWidget(Command20);
    v3->addLayout(b3);
    Picture3->resize(320, 320);
    Picture3->hide();

    Picture6 = new QFrame(this);
    Picture6->setObjectName(QStringLiteral("Picture6"));
    Picture6->setFrameShape(QFrame::Box);
    Picture6->setAutoFillBackground(true);
    auto *v6 = new QVBoxLayout(Picture6);
    v6->addWidget(new QLabel(QStringLiteral("收款单位信息"), Picture6));
    MSFlexGrid3 = makeGrid(Picture6, QStringLiteral("MSFlexGrid3"),
                           {QStringLiteral("序"), QStringLiteral("对方单位"), QStringLiteral("开户银行"), QStringLiteral("银行帐号"),
                            QString()});
    MSFlexGrid3->setColWidth(PName, 2400);
    MSFlexGrid3->setColWidth(PBank, 2000);
    MSFlexGrid3->setColWidth(PAccount, 2200);
    MSFlexGrid3->setColWidth(PId, 0);
    // Like Text1 in the shares grid: a single cell editor that is a child of the grid it edits and
    // is hidden until needed.
    Text12 = makeBox(MSFlexGrid3, QStringLiteral("Text12"));
    Text12->hide();
    v6->addWidget(MSFlexGrid3);
    auto *b6 = new QHBoxLayout;
    b6->addWidget(new QLabel(QStringLiteral("***双击序号列选定***"), Picture6));
    b6->addStretch();
    Command12 = makeButton(Picture6, QStringLiteral("Command12"), QStringLiteral("新增"));
    Command13 = makeButton(Picture6, QStringLiteral("Command13"), QStringLiteral("确定"));
    Command14 = makeButton(Picture6, QStringLiteral("Command14"), QStringLiteral("删除"));
    Command15 = makeButton(Picture6, QStringLiteral("Command15"), QStringLiteral("关闭"));
    for (QPushButton *b : {Command12, Command13, Command14, Command15})
        b6->addWidget(b);
    v6->addLayout(b6);
    Picture6->resize(560, 260);
    Picture6->hide();

    QObject::connect(Command19, &QPushButton::clicked, this, [this] { Command19_Click(); });
    QObject::connect(Command20, &QPushButton::clicked, this, [this] { Command20_Click(); });
    QObject::connect(TreeView3, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView3_DblClick(); });
    QObject::connect(Command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
    QObject::connect(Command13, &QPushButton::clicked, this, [this] { Command13_Click(); });
    QObject::connect(Command14, &QPushButton::clicked, this, [this] { Command14_Click(); });
    QObject::connect(Command15, &QPushButton::clicked, this, [this] { Command15_Click(); });
    QObject::connect(MSFlexGrid3, &FlexGrid::Click, this, [this](int r, int c) { MSFlexGrid3_Click(r, c); });
    QObject::connect(MSFlexGrid3, &FlexGrid::DblClick, this, [this] { MSFlexGrid3_DblClick(); });
    // Enter is passed on as key code 13, the one code Text12_KeyPress reacts to. The variable is
    // needed because the handler takes its argument by reference.
    QObject::connect(Text12, &QLineEdit::returnPressed, this, [this] {
        int key = 13;
        Text12_KeyPress(key);
    });
    QObject::connect(Text12, &QLineEdit::textChanged, this, [this] { Text12_Change(); });
}

void frm费用分摊::Text12_KeyPress(int &KeyAscii)
{
    if (KeyAscii == 13)
        Text12_Enter();
}

// The payee column grows with the typed text, and the editor with it.
void frm费用分摊::Text12_Change()
{
    // Text set while the editor is hidden must not change the grid.
    if (!Text12->isVisible())
        return;
    // The width is compared before and after because widenColumn may leave the column as it is.
    // The editor is placed anew only when the cell under it has really grown.
    const int before = MSFlexGrid3->ColWidth(MSFlexGrid3->Col());
    widenColumn(MSFlexGrid3, MSFlexGrid3->Col(), Text12->text());
    if (MSFlexGrid3->ColWidth(MSFlexGrid3->Col()) != before)
        Text12->setGeometry(MSFlexGrid3->cellRectPixels(MSFlexGrid3->Row(), MSFlexGrid3->Col()));
}

void frm费用分摊::Text21_Change()
{
    // Without a result from AmountOfQuantity the amount keeps what it held. setText emits no
    // textEdited, so this line does not mark the sheet dirty; the typing in the quantity or price
    // box has its own connection for that.
    if (auto a = AmountOfQuantity(Text21->text(), Text22->text()))
        Text15->setText(*a);
}

void frm费用分摊::Text22_Change() { Text21_Change(); }

void frm费用分摊::Command15_Click() { Picture6->hide(); }

void frm费用分摊::TreeView3_DblClick() { Command19_Click(); }

// Only label 1, the claimant's name, reacts. Clicking it opens the list of claimants beside it,
// and setSheetEditable closes that list again when the sheet can no longer be edited.
void frm费用分摊::Label11_Click(int index)
{
    // The claimant is the sheet's: chosen only where the sheet can be saved.
    if (index == 1 && m_sheetEditable)
        Combo3->setVisible(true);
}

void frm费用分摊::MSFlexGrid5_DblClick()
{
    if (MSFlexGrid5->Rows() > 1)
        Command3_Click();
}

void frm费用分摊::MSFlexGrid4_DblClick(int row) { OpenFileOfRow(row); }

// ---- Loading and activation ------------------------------------------------------------

void frm费用分摊::load()
{
    // Every list and choice a save writes back: a window that could not read
    // them opens saying so, reads them again when it is activated, and saves
    // nothing until it has.
    ui::LoadWindowStaysOpen(this, QStringLiteral("分摊单的部门、收款单位、报销人和科目"), [this] {
        Panels[1]->setText(SessionEmployeeName);
        Panels[3]->setText(SessionDeptName);
        Panels[5]->setText(SessionPostName);
        // No sheet is open yet, so the commands that need one wait for a click in the list, an
        // opened sheet or 新增.
        for (QPushButton *b : {Command2, Command8, Command10, Command17, Command3})
            b->setEnabled(false);
        // This body can run again after a failed load, so each list is emptied before it is
        // filled; otherwise a second run would double the rows.
        MSFlexGrid3->setRows(1);
        Combo3->clear();
        ClaimantJobNos.clear();
        Combo4->clear();
        加载部门树();
        // The payee grid, once.
        for (const Payee &p : ListPayees(db::main(), SessionDeptNo)) {
            // Rows() counts the header, so its value is the index of the row to add: with the
            // header alone it is 1, and the first payee goes into row 1 and is numbered 1.
            const int r = MSFlexGrid3->Rows();
            MSFlexGrid3->setRows(r + 1);
            MSFlexGrid3->setTextMatrix(r, PNo, QString::number(r));
            MSFlexGrid3->setTextMatrix(r, PName, p.name);
            MSFlexGrid3->setTextMatrix(r, PBank, p.bank);
            MSFlexGrid3->setTextMatrix(r, PAccount, p.account);
            MSFlexGrid3->setTextMatrix(r, PId, QString::number(p.id));
            // Stops at the account column; the id column after it stays at width 0.
            for (int c = PNo; c <= PAccount; ++c)
                widenColumn(MSFlexGrid3, c, MSFlexGrid3->TextMatrix(r, c));
        }
        Combo2->setCurrentIndex(0);
        setShareHeader();
        // Claimants: the user first.
        const QList<Claimant> claimants = ClaimantList(db::main(), SessionEmployeeNo, SessionDeptNo, SessionPostNo);
        for (const Claimant &c : claimants) {
            // Combo3 and ClaimantJobNos are filled side by side, so entry i of the one belongs to
            // entry i of the other. They must be cleared and extended together.
            Combo3->addItem(c.text);
            ClaimantJobNos << c.jobNo;
        }
        // The user stands as both preparer and claimant until another claimant is chosen.
        Label11[0]->setText(SessionEmployeeName);
        Label11[1]->setText(SessionEmployeeName);
        m_claimantNo = SessionEmployeeNo;
        获取银行卡信息();
        // The ID is read only to order the categories. Combo4 is then left without a choice.
        db::main().forEach(QStringLiteral("SELECT 类别, ID FROM 科目类别 ORDER BY ID"), {},
                           [&](const db::Row &r) { Combo4->addItem(r.str(QStringLiteral("类别"))); });
        Combo4->setCurrentIndex(-1);
        加载科目树();
    }, [this](const std::exception &e) { showError(e); });
}

void frm费用分摊::加载部门树()
{
    common::DepartmentTreeOptions o;
    o.topPicture = 1;
    o.childPicture = 2;
    o.removeLineBreaks = true;
    common::DepartmentTree tree(TreeView1, o);
    tree.LoadDepartmentTree(db::main());
}

void frm费用分摊::加载科目树() { FillAccountTree(TreeView3, ReadAccounts(db::main())); }

void frm费用分摊::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Showing the window again after a hide must not connect the activation a second time.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    // The parent is looked at here and not in the constructor because the window is put into its
    // MDI frame only after it has been built. A window without such a frame leaves m_subWindow
    // unset and asks for its first activation at once.
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    if (sub && area) {
        m_subWindow = sub;
        platform::OnMdiActivation(this, [this] { Form_Activate(); });
    } else {
        platform::OnMdiActivation(this, [this] { Form_Activate(); }, platform::FirstActivation::Now);
    }
}

void frm费用分摊::Form_Activate()
{
    // Applies on each activation, so a window the user has made smaller is maximized again when it
    // is returned to.
    if (m_subWindow && !m_subWindow->isMaximized())
        m_subWindow->showMaximized();
    // The business date is the server's; the workstation's clock is left
    // alone. A server that does not answer is said by GetServerDate.
    const QDate d = m_clock->read() ? m_clock->now().date() : GetServerDate();
    // A failed read keeps the date of an earlier activation instead of overwriting it with an
    // invalid one.
    if (d.isValid())
        m_serverDate = d;
    // The list is read again on each activation, which brings in sheets that other users saved or
    // submitted meanwhile.
    加载分摊单列表();
}

// Returns the date kept since the last activation and asks the server only when there is none. The
// result can still be invalid, so the commands check it before they change anything.
QDate frm费用分摊::today() const { return m_serverDate.isValid() ? m_serverDate : GetServerDate(); }

// Read from the server on each call, unlike today(), because it goes into the stored records as
// their moment.
QDateTime frm费用分摊::serverNow() const { return common::ServerDateTime(db::main()); }

QSize frm费用分摊::sizeHint() const { return QSize(1000, 640); }

void frm费用分摊::showSheetPanel()
{
    Picture2->show();
    // The list area and the approval frame are siblings in the same cells; raising the panel puts
    // it above them.
    Picture2->raise();
    // A window the user made smaller than the sheet needs is made as large
    // as it needs, within the main window's area (the sheet's boxes lie in
    // it side by side, none over another).
    if (!m_subWindow || m_subWindow->isMaximized() || !m_subWindow->mdiArea())
        return;
    // The panel has just become visible. Activating the layout makes it count the panel before the
    // minimum size is read.
    layout()->activate();
    const QSize room = m_subWindow->mdiArea()->viewport()->size();
    // The difference between frame and window size is the frame's border. With a hint of 1100 x
    // 700, a window of 1000 x 620 and a frame of 1016 x 660, the need is 1116 x 740; in a room of
    // 1100 x 800 it is cut to 1100 x 740.
    const QSize needs = (minimumSizeHint() + m_subWindow->size() - size()).boundedTo(room);
    // Takes the larger of the two in each direction, so a frame that is already wide enough is not
    // narrowed while its height grows.
    const QSize grown = m_subWindow->size().expandedTo(needs);
    if (grown == m_subWindow->size())
        return;
    m_subWindow->resize(grown);
    // Shifts the enlarged frame back into the area: in a room 1200 wide, a frame of 1100 that
    // stood at x 150 moves to 100.
    m_subWindow->move(qBound(0, m_subWindow->x(), room.width() - grown.width()),
                      qBound(0, m_subWindow->y(), room.height() - grown.height()));
}

bool frm费用分摊::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release of any mouse button. The event is then passed to the base class and not
    // swallowed, so the labels still handle it themselves.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Label11.value(1))
            Label11_Click(1);
        else if (watched == Image1)
            Image1_Click();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- The sheet list ----------------------------------------------------------------------

void frm费用分摊::加载分摊单列表()
{
    // Switched on again after the catch block, so the grid is repainted whether the read succeeded
    // or failed.
    MSFlexGrid5->setRedraw(false);
    // A refill mostly lists what the grid holds now: room for that many rows
    // is taken at once instead of growing the texts' buffer as rows come.
    const int listed = MSFlexGrid5->Rows() - 1;
    // Emptied before the read: if the query throws, Fill is not reached and the grid shows its
    // header alone instead of old rows.
    MSFlexGrid5->setRows(1);
    try {
        // The rows go into the grid in one fill as they are read; each column
        // is then widened once, to its widest text.
        platform::FlexGridRows fill(MSFlexGrid5->Cols());
        fill.reserve(listed, 10);
        int rows = 0;
        ReadSheetCells(db::main(), SessionDeptNo, Check1->isChecked(), [&](const SheetListCells &r) {
            detail::TextBuffer no;
            // The cells must stand in the order of ListCol, since their position is used as the
            // column. They are views into the row and into the local buffer `no`, which both end
            // with this callback, so they are handed over within it.
            const QStringView cells[] = {detail::numberText(++rows, no), r.number, r.project, r.summary, r.date,
                                         r.amount, r.tax, r.state, r.claimId};
            fill.addRow();
            for (int c = 0; c < int(std::size(cells)) && c < fill.cols(); ++c)
                fill.setText(c, cells[c]);
        });
        MSFlexGrid5->Fill(std::move(fill));
        // Ends before the claim id column, which is hidden.
        for (int c = 0; c < LClaim; ++c)
            widenColumnTo(MSFlexGrid5, c, MSFlexGrid5->widestText(c, 1));
        // The last sheet becomes the current row. Callers that want another row must select it
        // after the refill, as Command2_Click does.
        if (rows > 0)
            MSFlexGrid5->setRow(rows);
    } catch (const std::exception &e) {
        showError(e);
    }
    MSFlexGrid5->setRedraw(true);
}

// The search starts below the header. -1 means the sheet is not listed, so callers test for a row
// above 0 before they touch the grid.
int frm费用分摊::listRowOf(const QString &number) const
{
    for (int r = 1; r < MSFlexGrid5->Rows(); ++r)
        if (MSFlexGrid5->TextMatrix(r, LNumber) == number)
            return r;
    return -1;
}

void frm费用分摊::MSFlexGrid5_Click()
{
    if (MSFlexGrid5->Rows() < 2)
        return;
    const int row = MSFlexGrid5->Row();
    // A sheet without a claim has an empty id here, which simply empties the approval grid.
    审批情况列表(MSFlexGrid5->TextMatrix(row, LClaim));
    // The caption of this button is the state that newSheetMode() tests, so resetting the text
    // also leaves the new-sheet mode. Changing the caption in one place only would break the
    // toggle.
    Command1->setText(QStringLiteral("新增"));
    // The edit button opens unsubmitted sheets only, judged by the state text in the row. A double
    // click calls Command3_Click directly and so also opens submitted or voided sheets for
    // viewing.
    Command3->setEnabled(MSFlexGrid5->TextMatrix(row, LState).contains(texts::NotSubmitted));
}

void frm费用分摊::Check1_Click()
{
    // Changing the filter closes the open sheet and leaves the new-sheet mode, since the refill
    // may no longer list that sheet.
    Picture2->hide();
    加载分摊单列表();
    Command1->setText(QStringLiteral("新增"));
    for (QPushButton *b : {Command2, Command8, Command10})
        b->setEnabled(false);
}

void frm费用分摊::审批情况列表(const QString &claimId)
{
    // Cleared before the test, so the steps of the sheet chosen before do not remain beside one
    // that has no claim.
    MSFlexGrid1->setRows(1);
    if (claimId.isEmpty())
        return;
    try {
        const QList<StatusRow> rows = ApprovalStatus(db::main(), claimId.toLongLong());
        MSFlexGrid1->setRows(int(rows.size()) + 1);
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList cells = {QString::number(i + 1), rows[i].dept, rows[i].approver, rows[i].opinion,
                                       rows[i].date, rows[i].mark};
            for (int c = 0; c < cells.size(); ++c) {
                MSFlexGrid1->setTextMatrix(i + 1, c, cells[c]);
                widenColumn(MSFlexGrid1, c, cells[c]);
            }
            // An opinion of several lines makes its row as high as it needs.
            const int lines = int(rows[i].opinion.count(QLatin1Char('\n'))) + 1;
            // An opinion with two line breaks has three lines and gets three times the height of
            // the header row.
            if (lines > 1)
                MSFlexGrid1->setRowHeight(i + 1, MSFlexGrid1->RowHeight(0) * lines);
        }
    } catch (const std::exception &e) {
        showError(e);
    }
}

// ---- Toolbar commands -----------------------------------------------------------------------

bool frm费用分摊::newSheetMode() const { return Command1->text() == QStringLiteral("取消新增"); }

// One button does two things: it starts a new sheet or, while one is being entered, cancels it.
// Which one applies is read from its own caption through newSheetMode(), so the caption must not
// change before the branch below has been chosen.
void frm费用分摊::Command1_Click()
{
    if (ui::RefuseUnloaded(this))
        return;
    // The server's date is fetched before anything is cleared: if it cannot be had, the open sheet
    // stays as it is. Cancelling needs no date and must work without one.
    const QDate day = newSheetMode() ? QDate() : today();
    if (!newSheetMode() && !day.isValid())
        return;
    清空分摊单信息();
    if (!newSheetMode()) {
        Command1->setText(QStringLiteral("取消新增"));
        MonthView1->hide();
        Command4->show();
        Command2->setEnabled(true);
        Command6->setEnabled(true);
        // These commands work on a stored sheet and its number, which a new sheet does not have
        // yet. Command2_Click enables submitting, voiding, copying and the file buttons once the
        // save has succeeded.
        for (QPushButton *b : {Command8, Command10, Command3, Command5, Command16, Command17})
            b->setEnabled(false);
        Frame5->setEnabled(true);
        setSheetEditable(true);
        Label5->setText(day.toString(QStringLiteral("yyyy-MM-dd")));
        Label13->setText(texts::NotSubmitted);
        m_claimTag.clear();
        MSFlexGrid4->setRows(1);
        // Reset only after the fields are filled, so that an untouched new sheet does not count as
        // changed.
        m_dirty = false;
        showSheetPanel();
    } else {
        Command1->setText(QStringLiteral("新增"));
        Picture2->hide();
        for (QPushButton *b : {Command2, Command8, Command10, Command3, Command17})
            b->setEnabled(false);
    }
}

void frm费用分摊::清空分摊单信息()
{
    Label3->clear();
    Label5->clear();
    Label13->clear();
    Option2[0]->setChecked(true);
    Option3[0]->setChecked(true);
    // setChecked emits no clicked signal, so the handler of the payment option is called directly
    // to bring its fields in line with option 0.
    Option3_Click(0);
    for (QLineEdit *b : {Text2, Text5, Text8, Text9, Text10, Text11, Text14, Text15, Text16, Text17, Text18, Text19,
                         Text20, Text21, Text22, Text3, Text7, Text13, Text23})
        b->clear();
    Combo1->setCurrentIndex(-1);
    platform::ClearStoredChoice(Combo2);
    Combo2->setCurrentIndex(0);
    // Setting the index by code does not run the handler of the method box, so the header that
    // goes with the method is renewed here.
    setShareHeader();
    // One row is the header; the share rows are dropped.
    MSFlexGrid2->setRows(1);
    Text1->hide();
    m_claimTag.clear();
}

// Returns true only when the sheet has been stored. Command8_Click relies on this: it submits the
// stored sheet, so a refused, declined or failed save must stop it.
bool frm费用分摊::Command2_Click()
{
    if (ui::RefuseUnloaded(this))
        return false;
    const db::SaveAction saving;
    // A cell typed without Enter is taken as Enter takes it, or nothing is saved.
    if (!takeOpenShareCell())
        return false;
    Text1->hide();
    const AllocationSheet sheet = sheetFromControls();
    const SaveCheck check = CheckSheet(sheet);
    // CheckSheet has two kinds of outcome. A question lets the save go on after Yes; any other
    // non-empty notice ends it and moves the focus to the box named in check.focus, if the panel
    // has one of that name.
    if (check.question) {
        if (ask(check.notice) != ui::vbYes)
            return false;
    } else if (tell(check.notice)) {
        if (QWidget *w = Picture2->findChild<QWidget *>(check.focus))
            w->setFocus();
        return false;
    }
    try {
        const SaveResult r = SaveSheet(db::main(), sheet, ClaimUser::fromSession(), serverNow());
        if (tell(r.refusal))
            return false;
        Label3->setText(r.number);
        // The ids come back in the order of the grid's rows, so id 0 goes to row 1 below the
        // header. The second bound keeps the loop inside the grid if fewer rows are there.
        for (int i = 0; i < r.shareIds.size() && i + 1 < MSFlexGrid2->Rows(); ++i) {
            MSFlexGrid2->setTextMatrix(i + 1, SId, QString::number(r.shareIds[i]));
            MSFlexGrid2->setTextMatrix(i + 1, SClaimNo, QString());
        }
        Label13->setText(texts::NotSubmitted);
        // The sheet now exists, so the button must offer a new one again instead of cancelling
        // this one.
        Command1->setText(QStringLiteral("新增"));
        for (QPushButton *b : {Command8, Command10, Command5, Command16, Command17})
            b->setEnabled(true);
        m_dirty = false;
        加载分摊单列表();
        // The refill has selected the last row; the saved sheet is selected again if the current
        // filter lists it.
        const int row = listRowOf(r.number);
        if (row > 0)
            MSFlexGrid5->setRow(row);
        recomputeTotals();
        tell(SavedNotice());
        return true;
    } catch (const db::Error &e) {
        // Database errors are caught first to show their number as well; other exceptions go to
        // showError. Both end in false with m_dirty unchanged, so the entries still count as
        // unsaved.
        tell(Notice::info(db::ErrorBoxText(e.description(), QStringLiteral("错误代码：") + e.number() + QStringLiteral(" 错误描述：")
                                                                + e.description())));
    } catch (const std::exception &e) {
        showError(e);
    }
    return false;
}

void frm费用分摊::Command3_Click()
{
    if (MSFlexGrid5->Rows() < 2)
        return;
    // Row 0 would be the header; with at least one sheet listed, row 1 is the lowest valid choice.
    const int row = std::max(1, MSFlexGrid5->Row());
    const QString number = MSFlexGrid5->TextMatrix(row, LNumber);
    try {
        const std::optional<AllocationSheet> s = LoadSheet(db::main(), number);
        // The list can be older than the database: the sheet may have been removed since it was
        // filled, so the list is read again.
        if (!s) {
            tell(Notice::info(QStringLiteral("分摊单【") + number + QStringLiteral("】已不存在，可能已被其他用户删除！")));
            加载分摊单列表();
            return;
        }
        // Cleared first, so that little of the sheet shown before can remain beside the values
        // loaded now.
        清空分摊单信息();
        sheetToControls(*s);
        MonthView1->hide();
        // Must follow sheetToControls: the state text is taken from Label13, which clearing has
        // emptied.
        applyCommands(CommandsFor(s->voided, s->submitted, Label13->text()));
        附件列表(number);
        // Filling the panel is not a change by the user, so the mark is dropped after the last
        // control is set.
        m_dirty = false;
        showSheetPanel();
    } catch (const std::exception &e) {
        showError(e);
    }
}

void frm费用分摊::applyCommands(const SheetCommands &c)
{
    Command2->setEnabled(c.save);
    Command8->setEnabled(c.submit);
    Command10->setEnabled(c.voidIt);
    Command6->setEnabled(c.deleteRow);
    Command4->setVisible(c.dateButton);
    Command5->setEnabled(c.upload);
    Command16->setEnabled(c.deleteFile);
    Command17->setEnabled(c.copy);
    // Command8_Click disables the whole frame after a submission. It is enabled here even for a
    // sheet that cannot be saved, so that its shares can still be viewed; setSheetEditable then
    // blocks the editing.
    Frame5->setEnabled(true);
    // Whether the sheet may be saved also decides whether its fields can be edited, so the two
    // cannot drift apart.
    setSheetEditable(c.save);
}

void frm费用分摊::setSheetEditable(bool editable)
{
    m_sheetEditable = editable;
    // findChildren searches at any depth, so boxes inside the frames and the cell editor of the
    // shares grid are included, and so is any box added to the panel later.
    for (QLineEdit *box : Picture2->findChildren<QLineEdit *>()) {
        // A box that never takes typing (filled by its picker) stays so.
        const char *fixed = "tavrinFixedReadOnly";
        // Recorded on the first call only, while the box still has the state it was built with;
        // later calls would read what this method itself has set. Text5 was built read-only, so it
        // stays so even when the sheet is editable, whereas Text15 follows the argument.
        if (!box->property(fixed).isValid())
            box->setProperty(fixed, box->isReadOnly());
        box->setReadOnly(!editable || box->property(fixed).toBool());
    }
    for (QWidget *choice : std::initializer_list<QWidget *>{Combo1, Combo2, Combo4, Command4, Command9, Command11, Command18})
        choice->setEnabled(editable);
    for (QRadioButton *o : Option2)
        o->setEnabled(editable);
    for (QRadioButton *o : Option3)
        o->setEnabled(editable);
    // An open cell editor or claimant list would otherwise remain usable on a sheet that is now
    // locked.
    if (!editable) {
        Text1->hide();
        Combo3->hide();
    }
}

void frm费用分摊::Command7_Click()
{
    // Inside the MDI area the frame is closed, so that it goes together with the window it holds.
    if (m_subWindow)
        m_subWindow->close();
    else
        close();
}

void frm费用分摊::Command8_Click()
{
    const db::SaveAction saving;
    // A cell typed without Enter is taken first: the sheet is then changed and saved before it is submitted.
    if (!takeOpenShareCell())
        return;
    Text1->hide();
    // The number label is filled by a save or by opening a stored sheet; while it is empty there
    // is nothing to submit.
    if (Label3->text().isEmpty()) {
        tell(Notice::info(QStringLiteral("请设置分摊单信息！")));
        return;
    }
    // The claim is built from the stored sheet: changes on the panel are saved first.
    if (m_dirty) {
        const Notice q{QStringLiteral("分摊单信息已修改，提交前必须先保存。\n是否保存并提交？"), ui::vbYesNo | ui::vbQuestion,
                       QStringLiteral("系统提示")};
        // The save runs only after Yes, and the submission goes on only if the save returns true.
        if (ask(q) != ui::vbYes || !Command2_Click())
            return;
    }
    const QDate day = today();
    if (!day.isValid())
        return;
    try {
        const SubmitResult r = SubmitSheet(db::main(), Label3->text(), ClaimUser::fromSession(), day, serverNow());
        if (tell(r.refusal)) {
            // The tax account refusal is recognized by its wording, which comes from SubmitSheet.
            // If that message is reworded without the term 应税科目, the focus no longer moves to the
            // account box.
            if (r.refusal.text.contains(QStringLiteral("应税科目")))
                Text24->setFocus();
            return;
        }
        Label13->setText(QStringLiteral("提交审核"));
        m_claimTag = QString::number(r.claimId);
        Picture2->hide();
        // Locks the shares until another sheet is opened or started; applyCommands, Command1_Click
        // and Command17_Click enable the frame again.
        Frame5->setEnabled(false);
        for (QPushButton *b : {Command2, Command8, Command10})
            b->setEnabled(false);
        setSheetEditable(false);
        审批情况列表(m_claimTag);
        // The row is patched in place instead of reading the whole list again. The claim id is
        // written with the state text, so a later click on the row finds the approval steps.
        const int row = listRowOf(Label3->text());
        if (row > 0) {
            MSFlexGrid5->setTextMatrix(row, LState, r.stateText);
            MSFlexGrid5->setTextMatrix(row, LClaim, m_claimTag);
            widenColumn(MSFlexGrid5, LState, r.stateText);
            MSFlexGrid5->setRow(row);
        }
        tell(SubmittedNotice());
    } catch (const std::exception &e) {
        showError(e);
    }
}

void frm费用分摊::Command10_Click()
{
    const QString number = Label3->text();
    // An empty number ends the command before the question is shown.
    if (number.isEmpty() || ask(VoidQuestion(number)) != ui::vbYes)
        return;
    // This date serves only the text in the list; the moment passed to VoidSheet is read
    // separately. It is fetched first so that nothing is voided when the row could not be updated.
    const QDate day = today();
    if (!day.isValid())
        return;
    try {
        if (tell(VoidSheet(db::main(), number, serverNow())))
            return;
        Label13->setText(texts::Void);
        // Sets the buttons by the same rule as opening a voided sheet does, instead of listing
        // them here again.
        applyCommands(CommandsFor(true, false, texts::Void));
        const int row = listRowOf(number);
        if (row > 0) {
            const QString text = QStringLiteral("【已作废】作废日期：") + day.toString(QStringLiteral("yyyy-MM-dd"));
            MSFlexGrid5->setTextMatrix(row, LState, text);
            // The row no longer points to a claim, so clicking it shows no approval steps.
            MSFlexGrid5->setTextMatrix(row, LClaim, QString());
            widenColumn(MSFlexGrid5, LState, text);
            MSFlexGrid5->setRow(row);
        }
    } catch (const std::exception &e) {
        showError(e);
    }
}

void frm费用分摊::Command17_Click()
{
    if (ask(CopyQuestion()) != ui::vbYes)
        return;
    const QDate day = today();
    if (!day.isValid())
        return;
    // The sheet is read from the controls before they are overwritten, so the copy is made from
    // what the panel shows, including changes not yet saved.
    sheetToControls(CopyOf(sheetFromControls(), day));
    Text5->setText(Text5->text()); // account code and name stay
    // The listed files belong to the original sheet, so the copy starts with an empty file list.
    MSFlexGrid4->setRows(1);
    Command17->setEnabled(false);
    // From here the copy is handled as a new sheet: the caption switches newSheetMode() on, so the
    // same button now cancels the copy, and the commands that need a stored sheet are disabled.
    Command1->setText(QStringLiteral("取消新增"));
    MonthView1->hide();
    Command4->show();
    Command2->setEnabled(true);
    Command6->setEnabled(true);
    for (QPushButton *b : {Command8, Command10, Command3, Command5, Command16})
        b->setEnabled(false);
    Frame5->setEnabled(true);
    setSheetEditable(true);
    // Unlike a blank new sheet, the copy already holds entries that exist nowhere else, so it
    // counts as changed from the start.
    m_dirty = true;
}

// ---- Messages --------------------------------------------------------------------------------

bool frm费用分摊::tell(const Notice &n)
{
    // The result says whether there was something to tell. Callers use it as their stop condition:
    // an empty notice means no refusal, shows no box and lets them go on.
    if (n.isEmpty())
        return false;
    ui::MsgBox(n.text, n.flags, n.title);
    return true;
}

int frm费用分摊::ask(const Notice &n) { return ui::MsgBox(n.text, n.flags, n.title); }

void frm费用分摊::showError(const std::exception &e)
{
    QString text;
    // A database error supplies its own description as text; the message of any other exception is
    // read as UTF-8.
    if (const auto *dbe = dynamic_cast<const db::Error *>(&e))
        text = dbe->description();
    else
        text = QString::fromUtf8(e.what());
    ui::MsgBox(text, ui::vbInformation, ui::applicationTitle());
}

void frm费用分摊::widenColumn(FlexGrid *grid, int col, const QString &text)
{
    widenColumnTo(grid, col, platform::PixelsToTwipsX(grid->fontMetrics().horizontalAdvance(text)));
}

void frm费用分摊::widenColumnTo(FlexGrid *grid, int col, int textTwips)
{
    // A text of 1500 twips asks for 1710. A column of 1600 grows to 1710, one of 2000 stays, and
    // one of width 0 is left hidden. Columns only grow here, so a refill with shorter texts does
    // not narrow them.
    const int twips = textTwips + 90 + 120;
    if (grid->ColWidth(col) > 0 && twips > grid->ColWidth(col))
        grid->setColWidth(col, twips);
}

} // namespace expenses::allocation::gui

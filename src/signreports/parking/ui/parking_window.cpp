/*
 * Lets the holder of a post read the parking-fee discount requests waiting for a decision and
 * agree or disagree. The constructor builds the widgets, then loads the pending steps; fillTree
 * keeps the steps and makes estate nodes, and addRequestNodes adds the requests when an estate is
 * expanded. A click in either tree goes through showNode to 显示签报单, but only TreeView2 sets
 * m_shownNode, which the two decision buttons require. decide hands the step to the parking
 * functions and then takes its node out of the tree. Decided requests and opinions appear in
 * panels laid over the window.
 */
#include "parking_window.h"

#include "signreports/window_support.h"

#include "common/db.h"
#include "common/inputfilters.h"
#include "common/layout.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/twips.h"
#include "platform/ui.h"
#include "platform/screens.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QStyle>

namespace signreports::gui {

namespace {

QString u8(const char *s) { return QString::fromUtf8(s); }

// Sits 30 lower than the given top and is 300 high, so a label and a box given the same top end on
// the same line.
QLabel *label(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    place(l, left, top + 30, width, 300);
    return l;
}

// Read-only unless the caller says otherwise. Only Text4[8] and the plate box Text6[2] ask for
// typing; the date boxes are filled by code and by the calendar.
QLineEdit *box(QWidget *parent, const QString &name, int left, int top, int width, bool readOnly = true)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(name);
    b->setReadOnly(readOnly);
    place(b, left, top, width, 330);
    return b;
}

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Text4(8) takes digits, one decimal point and Backspace; any other typed
// character, and a second point, is dropped without a word.
class AmountKeys : public QObject {
public:
    // The box is also the parent, so the filter is destroyed with it and the caller need not keep
    // a pointer.
    explicit AmountKeys(QLineEdit *box) : QObject(box), m_box(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box || event->type() != QEvent::KeyPress)
            return false;
        // Returning false lets the box handle the key and returning true swallows it. Keys for
        // which KeyAsciiOf gives 0 pass through. With "12.5" in the box, another point finds one
        // already there and is dropped.
        const int key = common::KeyAsciiOf(static_cast<QKeyEvent *>(event));
        if (key == 0 || key == 8 || (key >= '0' && key <= '9'))
            return false;
        if (key == '.')
            return m_box->text().contains(QLatin1Char('.'));
        return true;
    }

private:
    QLineEdit *m_box;
};

} // namespace

frm停车费优惠签报审批::frm停车费优惠签报审批(QWidget *parent) : QWidget(parent)
{
    setObjectName(ParkingWindowScreen);
    setWindowTitle(u8("停车费优惠签报审批"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The widgets have to exist before the load below, which fills TreeView2 and writes to Text6.
    build();
    // The window opens also when its list cannot be read: it says so, and
    // reads it again on 刷新 and when the user comes back to it.
    ui::LoadWindowStaysOpen(this, u8("待审批的停车费优惠签报"), [this] {
        签报列表();
        // The decided-date range runs a month either side of the server's date: 15 May gives 15
        // April to 15 June. The pending list is read first, so if that throws these boxes are not
        // set in that attempt.
        const QDate today = common::ServerDateTime(db::main()).date();
        Text6[3]->setText(today.addMonths(-1).toString(kDateFormat));
        Text6[4]->setText(today.addMonths(1).toString(kDateFormat));
    }, [](const std::exception &e) { errorBox(e); });
}

frm停车费优惠签报审批::~frm停车费优惠签报审批() = default;

void frm停车费优惠签报审批::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_centred)
        return;
    // Centring happens on the first show only, so a window that is hidden and shown again stays
    // where the user put it.
    m_centred = true;
    CenterFormInMdi(this);
    // Centring a window larger than the MDI area gives negative coordinates; clamping them to 0
    // keeps the title bar and left edge in reach.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->move(qMax(0, sub->x()), qMax(0, sub->y()));
}

// Lays the window out in twips: the pending tree on the left, the request display with the
// decision frame below it on the right. The two overlay panels are created last, which puts them
// above their siblings in the stacking order.
void frm停车费优惠签报审批::build()
{
    const int W = 14820;
    const int H = 9000; // fits the MDI area of the main window at its opening size
    setFixedSize(platform::TwipsToPixelsX(W), platform::TwipsToPixelsY(H));
    const int leftW = 4500;

    Label1_13 = label(this, QStringLiteral("Label1_13"), u8("待审批停车费优惠签报"), 60, 60, 2500);
    Command1 = button(this, QStringLiteral("Command1"), u8("查看已审批的记录"));
    place(Command1, 60 + leftW - 1900, 45, 1900, 360);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    TreeView2 = new QTreeWidget(this);
    TreeView2->setObjectName(QStringLiteral("TreeView2"));
    TreeView2->setHeaderHidden(true);
    place(TreeView2, 60, 450, leftW, H - 510);
    connect(TreeView2, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int) { TreeView2_NodeClick(item); });
    // Expanding an estate is what creates its request nodes, both for the user's click and for the
    // expansion done in fillTree.
    connect(TreeView2, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { addRequestNodes(TreeView2, item); });

    const int rightL = leftW + 180;
    const int rightW = W - rightL - 90;
    const int displayH = 6150;
    buildDisplay(rightL, rightW, displayH);

    Frame1 = new QGroupBox(u8("审批"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    const int frame1H = H - displayH - 150;
    place(Frame1, rightL, displayH + 90, rightW, frame1H);
    label(Frame1, QStringLiteral("Label1_6"), u8("审批意见"), 120, 330, 1000);
    Text2 = new QPlainTextEdit(Frame1);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(Text2, 1140, 300, rightW - 1260, frame1H - 1080);
    Command3 = button(Frame1, QStringLiteral("Command3"), u8("同意"));
    Command3->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    Command4 = button(Frame1, QStringLiteral("Command4"), u8("不同意"));
    Command4->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    Command2 = button(Frame1, QStringLiteral("Command2"), u8("关闭"));
    // Each button has a slot of 1500 and is 1400 wide, leaving a gap of 100. With rightW = 14820 -
    // 4680 - 90 = 10050 they start at 5430, 6930 and 8430.
    const int buttonTop = frame1H - 660;
    place(Command3, rightW - 3 * 1500 - 120, buttonTop, 1400, 500);
    place(Command4, rightW - 2 * 1500 - 120, buttonTop, 1400, 500);
    place(Command2, rightW - 1500 - 120, buttonTop, 1400, 500);
    // Both stay off until TreeView2_NodeClick has a request on display.
    Command3->setEnabled(false);
    Command4->setEnabled(false);
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] {
        platform::CloseScreen(this);
    });

    buildDecidedPanel(60, leftW, H - 60);
    buildOpinionsPanel(W, displayH);
}

// Builds the request display. The place of an entry in the fields table is also its index in
// Text4, and 显示签报单 fills the boxes by that index, so reordering the table would put values under
// the wrong captions.
void frm停车费优惠签报审批::buildDisplay(int left, int width, int height)
{
    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    place(Frame2, left, 30, width, height);
    label(Frame2, QStringLiteral("Label1_25"), u8("签报文号"), 120, 240, 900);
    Text3 = box(Frame2, QStringLiteral("Text3"), 1040, 240, 3300);
    label(Frame2, QStringLiteral("Label5"), u8("优惠开始日期"), width - 3700, 240, 1400);
    Text5[0] = box(Frame2, QStringLiteral("Text5_0"), width - 2250, 240, 2100);

    Picture1 = new QWidget(Frame2);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    place(Picture1, 120, 660, width - 240, 420);
    Label2 = new QLabel(Picture1);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont bold = Label2->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() + 1.5);
    Label2->setFont(bold);
    place(Label2, 0, 0, width - 240, 420);

    Frame3 = new QGroupBox(Frame2);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    const int frameW = width - 240;
    place(Frame3, 120, 1140, frameW, 3300);
    // Two columns of labelled boxes; 地址（单位） spans both.
    const int col[2] = {120, frameW / 2 + 60};
    const int labelW = 1300;
    // For a width of 10050, frameW is 9810, the columns start at 120 and 4965, and boxW is 3365. A
    // left box then runs from 1480 to 4845 and ends before the second column.
    const int boxW = frameW / 2 - 60 - labelW - 180;
    const struct {
        const char *name, *caption;
        int row, column;
    } fields[] = {{"Label1_0", "车库", 0, 0},         {"Label4", "车位", 0, 1},         {"Label1_1", "车牌号", 1, 0},
                  {"Label1_19", "登记人", 1, 1},      {"Label1_2", "地址（单位）", 2, 0}, {"Label1_20", "收费项目", 3, 0},
                  {"Label1_21", "收费标准", 3, 1},    {"Label1_7", "当前收费标准", 4, 0}, {"Label1_3", "优惠后金额", 4, 1},
                  {"Label1_5", "优惠幅度", 5, 0}};
    for (int i = 0; i < 10; ++i) {
        const int top = 240 + fields[i].row * 380;
        const int x = col[fields[i].column];
        label(Frame3, QString::fromLatin1(fields[i].name), u8(fields[i].caption), x, top, labelW);
        // Box 4, the address, runs across both columns. Box 9, the rate, is kept short to leave
        // room for the % label beside it. Box 8, the discounted amount, is the only one open for
        // typing.
        const int w = i == 4 ? frameW - x - labelW - 240 : (i == 9 ? 1600 : boxW);
        Text4[i] = box(Frame3, QStringLiteral("Text4_") + QString::number(i), x + labelW + 60, top, w, i != 8);
    }
    label(Frame3, QStringLiteral("Label1_8"), QStringLiteral("%"), col[0] + labelW + 60 + 1640, 240 + 5 * 380, 300);
    new AmountKeys(Text4[8]);
    // textChanged fires for changes made by code as well as for typing, so filling or clearing the
    // display also runs Text4_8_Change.
    connect(Text4[8], &QLineEdit::textChanged, this, [this] { Text4_8_Change(); });
    label(Frame3, QStringLiteral("Label1_4"), u8("事  由"), col[0], 240 + 6 * 380, labelW);
    Text1 = new QPlainTextEdit(Frame3);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(Text1, col[0] + labelW + 60, 240 + 6 * 380, frameW - labelW - 300, 3300 - 240 - 6 * 380 - 90);

    const int filesTop = 4530;
    label(Frame2, QStringLiteral("Label1_26"), u8("附件"), 120, filesTop, 900);
    MSFlexGrid3 = new platform::FlexGrid(Frame2);
    MSFlexGrid3->setObjectName(QStringLiteral("MSFlexGrid3"));
    MSFlexGrid3->setCols(4);
    MSFlexGrid3->setFixedRows(1);
    MSFlexGrid3->setFixedCols(1);
    MSFlexGrid3->setRows(1);
    MSFlexGrid3->setFormatString(u8("^序|<附件|^浏览|"));
    const int gridW = width - 4600;
    // The fourth column has width 0: it hides the attachment id that 打开附件 reads back from the
    // clicked row.
    const int widths[] = {500, gridW - 500 - 900 - 90, 900, 0};
    for (int c = 0; c < 4; ++c) {
        MSFlexGrid3->setColWidth(c, widths[c]);
        MSFlexGrid3->setColAlignmentFixed(c, 4);
    }
    place(MSFlexGrid3, 120, filesTop + 330, gridW, height - filesTop - 450);
    connect(MSFlexGrid3, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid3_Click(); });
    connect(MSFlexGrid3, &platform::FlexGrid::DblClick, this, [this](int, int) { MSFlexGrid3_DblClick(); });

    const int side = gridW + 300;
    label(Frame2, QStringLiteral("Label1_27"), u8("拟稿人"), side, filesTop, 1000);
    Text7 = box(Frame2, QStringLiteral("Text7"), side + 1050, filesTop, width - side - 1200);
    label(Frame2, QStringLiteral("Label1_9"), u8("拟稿日期"), side, filesTop + 420, 1000);
    Text5[1] = box(Frame2, QStringLiteral("Text5_1"), side + 1050, filesTop + 420, width - side - 1200);
    Command10 = button(Frame2, QStringLiteral("Command10"), u8("查看审批情况"));
    place(Command10, width - 2000 - 150, filesTop + 900, 2000, 420);
    Command10->setEnabled(false);
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
}

// Builds the panel of decided requests, which covers the pending tree's column while it is open.
// It holds its own tree, the list conditions that filter() reads, and one calendar shared by the
// four date boxes.
void frm停车费优惠签报审批::buildDecidedPanel(int left, int width, int height)
{
    Picture2 = new QFrame(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setFrameShape(QFrame::StyledPanel);
    Picture2->setAutoFillBackground(true);
    place(Picture2, left, 30, width, height - 30);
    const int inner = width - 120;
    Label1_10 = label(Picture2, QStringLiteral("Label1_10"), u8("已审批的停车费优惠签报"), 60, 30, 3000);
    Image1 = new QToolButton(Picture2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAutoRaise(true);
    Image1->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    place(Image1, width - 420, 30, 330, 330);
    connect(Image1, &QToolButton::clicked, Picture2, &QWidget::hide);

    const int frameH = 2850;
    const int frameTop = height - 30 - frameH - 60;
    TreeView1 = new QTreeWidget(Picture2);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    place(TreeView1, 60, 420, inner, frameTop - 480);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int) { TreeView1_NodeClick(item); });
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { addRequestNodes(TreeView1, item); });

    Frame4 = new QGroupBox(u8("列表条件"), Picture2);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    place(Frame4, 60, frameTop, inner, frameH);
    const char *checks[] = {"优惠开始日期", "优惠车辆牌照", "审批日期范围"};
    const int checkTop[] = {300, 1080, 1500};
    for (int i = 0; i < 3; ++i) {
        Check1[i] = new QCheckBox(u8(checks[i]), Frame4);
        Check1[i]->setObjectName(QStringLiteral("Check1_") + QString::number(i));
        place(Check1[i], 120, checkTop[i], 1800, 330);
    }
    // On from the start, so the first decided list is limited by the date range that the
    // constructor fills in.
    Check1[2]->setChecked(true);
    // Two date ranges, each box with its calendar button.
    const int boxW = (inner - 240 - 2 * 360 - 360) / 2;
    // Takes the first Text6 index and the first Command5 index separately, because they drift
    // apart: Text6[2] is the plate box and has no button. So range(3, 2, ...) pairs Text6[3] and
    // Text6[4] with Command5[2] and Command5[3].
    const auto range = [&](int first, int buttonFirst, int top) {
        for (int k = 0; k < 2; ++k) {
            const int x = 120 + k * (boxW + 360 + 360);
            Text6[first + k] = box(Frame4, QStringLiteral("Text6_") + QString::number(first + k), x, top, boxW);
            Command5[buttonFirst + k] = button(Frame4, QStringLiteral("Command5_") + QString::number(buttonFirst + k), QString());
            Command5[buttonFirst + k]->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
            place(Command5[buttonFirst + k], x + boxW + 15, top, 330, 330);
            // Each button captures its own copy of the index, since k and the parameters are gone
            // by the time it is clicked.
            const int index = buttonFirst + k;
            connect(Command5[index], &QPushButton::clicked, this, [this, index] { Command5_Click(index); });
        }
        auto *to = new QLabel(u8("至"), Frame4);
        place(to, 120 + boxW + 390, top + 30, 300, 300);
    };
    range(0, 0, 660);
    Text6[2] = box(Frame4, QStringLiteral("Text6_2"), 1950, checkTop[1], inner - 1950 - 120, false);
    range(3, 2, 1860);
    Command6 = button(Frame4, QStringLiteral("Command6"), u8("刷新"));
    place(Command6, inner - 1200 - 120, frameH - 540, 1200, 420);
    connect(Command6, &QPushButton::clicked, this, [this] {
        // The decided list is read only when ReloadWindow returns true.
        if (!ui::ReloadWindow(this))
            return;
        try {
            已审批的签报列表();
        } catch (const std::exception &e) {
            errorBox(e);
        }
    });

    MonthView1 = new QCalendarWidget(Picture2);
    MonthView1->setObjectName(QStringLiteral("MonthView1"));
    MonthView1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The calendar is in no layout, so it needs its size set here; Command5_Click reads its height
    // to place it above a date box.
    MonthView1->resize(MonthView1->sizeHint());
    MonthView1->hide();
    connect(MonthView1, &QCalendarWidget::clicked, this, [this](const QDate &d) { MonthView1_DateClick(d); });
    Picture2->hide();
}

// Builds the panel listing the opinions on the request shown. With a top of 60 and a height of
// 6150 it ends at 6210, just above the decision frame at 6240. The lower part of the pending tree
// stays visible too, and a click there closes the panel through showNode.
void frm停车费优惠签报审批::buildOpinionsPanel(int width, int height)
{
    Picture3 = new QFrame(this);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setFrameShape(QFrame::StyledPanel);
    Picture3->setAutoFillBackground(true);
    place(Picture3, 30, 60, width - 60, height);
    Label3_1 = label(Picture3, QStringLiteral("Label3_1"), u8("审批情况"), 120, 60, 2000);
    QFont f = Label3_1->font();
    f.setBold(true);
    Label3_1->setFont(f);
    MSFlexGrid2 = new platform::FlexGrid(Picture3);
    MSFlexGrid2->setObjectName(QStringLiteral("MSFlexGrid2"));
    MSFlexGrid2->setCols(5);
    MSFlexGrid2->setFixedRows(1);
    MSFlexGrid2->setFixedCols(1);
    MSFlexGrid2->setRows(1);
    MSFlexGrid2->setFormatString(u8("^序|<审批人|<审批意见|<审批日期|^同意"));
    const int gridW = width - 300;
    // The opinion column takes what the others leave: 14520 - 500 - 4200 - 2300 - 700 - 120 =
    // 6700.
    const int widths[] = {500, 4200, gridW - 500 - 4200 - 2300 - 700 - 120, 2300, 700};
    for (int c = 0; c < 5; ++c) {
        MSFlexGrid2->setColWidth(c, widths[c]);
        MSFlexGrid2->setColAlignmentFixed(c, 4);
    }
    place(MSFlexGrid2, 120, 420, gridW, height - 1080);
    Command11 = button(Picture3, QStringLiteral("Command11"), u8("关闭窗口"));
    place(Command11, width - 60 - 1600 - 150, height - 570, 1600, 420);
    connect(Command11, &QPushButton::clicked, Picture3, &QWidget::hide);
    Picture3->hide();
}

// ---- Lists ------------------------------------------------------------------------

namespace {

// Long request texts scroll sideways instead of being cut.
void scrollSideways(QTreeWidget *tree)
{
    // A stretched last section would tie the only column to the width of the view, and long texts
    // could not scroll.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

// Puts one row of cells per entry under the header row, in one fill.
void fillGrid(platform::FlexGrid *grid, const QList<QStringList> &rows)
{
    // The body takes its column count from the grid, so a row must not have more cells than that:
    // 4 for attachments, 5 for opinions.
    platform::FlexGridRows body(grid->Cols());
    body.reserve(int(rows.size()));
    for (const QStringList &row : rows) {
        body.addRow();
        for (int c = 0; c < row.size(); ++c)
            body.setText(c, row[c]);
    }
    grid->Fill(body);
}

// Tells requests from estates by the key's prefix: an estate's key is G and its code, such as G01,
// and does not match. A null node counts as no request.
bool isRequestNode(const QTreeWidgetItem *node)
{
    return node && node->data(0, ParkingKeyRole).toString().startsWith(QStringLiteral("Y|"));
}

} // namespace

// One node per estate; a request node is made when its estate is first
// expanded (the steps stay in the window's list until then), so a long list
// costs only the nodes the user opens. The first estate is expanded.
void frm停车费优惠签报审批::fillTree(QTreeWidget *tree, QList<parking::ParkingStep> steps)
{
    static const QIcon estateIcon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    // Old nodes go before the list is replaced, because unopened estates hold positions in that
    // list.
    tree->clear();
    (tree == TreeView1 ? m_decidedSteps : m_pendingSteps) = std::move(steps);
    const QList<parking::ParkingStep> &list = tree == TreeView1 ? m_decidedSteps : m_pendingSteps;
    QList<QTreeWidgetItem *> roots;
    const QString *estateCode = nullptr;
    for (int i = 0; i < list.size(); ++i) {
        const parking::ParkingStep &s = list[i];
        // Starts a new node whenever the estate code changes, so the steps must arrive grouped by
        // estate; the sequence 01, 02, 01 would give three nodes. estateCode points into the list,
        // which is not altered during the loop.
        if (!estateCode || *estateCode != s.estate) {
            estateCode = &s.estate;
            auto *estate = new QTreeWidgetItem(QStringList{parking::EstateNodeText(s)});
            estate->setIcon(0, estateIcon);
            estate->setData(0, ParkingKeyRole, QStringLiteral("G") + s.estate);
            // Together with ParkingEndRole this marks the estate's half-open range in the list.
            // Estates 01, 01, 01, 02, 02 give the ranges 0 to 3 and 3 to 5.
            estate->setData(0, ParkingFirstRole, i);
            // The estate has no children yet, so without this policy it would show no arrow to
            // expand it.
            estate->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            roots.append(estate);
        }
    }
    // Each estate's steps run up to the next estate's first.
    for (int r = 0; r < roots.size(); ++r)
        roots[r]->setData(0, ParkingEndRole, r + 1 < roots.size() ? roots[r + 1]->data(0, ParkingFirstRole) : QVariant(int(list.size())));
    // The nodes must be in the tree, with their ranges set, before the first is expanded: only
    // then does itemExpanded fire and addRequestNodes find its steps.
    tree->addTopLevelItems(roots);
    scrollSideways(tree);
    if (!roots.isEmpty())
        roots.first()->setExpanded(true);
}

// Turns an estate's range into request nodes, once. A valid ParkingFirstRole means the nodes are
// still to be made; request nodes, which have a parent, and estates already filled are left alone.
void frm停车费优惠签报审批::addRequestNodes(QTreeWidget *tree, QTreeWidgetItem *estate)
{
    static const QIcon requestIcon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    if (!estate || estate->parent() || !estate->data(0, ParkingFirstRole).isValid())
        return;
    const bool decided = tree == TreeView1;
    const QList<parking::ParkingStep> &list = decided ? m_decidedSteps : m_pendingSteps;
    const int first = estate->data(0, ParkingFirstRole).toInt(), end = estate->data(0, ParkingEndRole).toInt();
    // Clearing the mark keeps a second expansion from adding the same requests again.
    estate->setData(0, ParkingFirstRole, QVariant());
    // From here the arrow depends on real children, so it goes away if none were added.
    estate->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    QList<QTreeWidgetItem *> nodes;
    for (int i = first; i < end && i < list.size(); ++i) {
        const parking::ParkingStep &s = list[i];
        auto *node = new QTreeWidgetItem(QStringList{s.nodeText()});
        node->setIcon(0, requestIcon);
        node->setData(0, ParkingKeyRole, s.key());
        node->setData(0, ParkingStepIdRole, s.stepId);
        node->setData(0, ParkingOrderRole, s.order);
        nodes.append(node);
    }
    estate->addChildren(nodes);
}

void frm停车费优惠签报审批::签报列表()
{
    Hourglass wait;
    // fillTree deletes the old nodes, so the pointer to one of them is dropped first.
    m_shownNode = nullptr;
    fillTree(TreeView2, parking::PendingSteps(db::main(), ::SessionPostNo));
}

parking::DecidedFilter frm停车费优惠签报审批::filter() const
{
    parking::DecidedFilter f;
    // A blank or unreadable date becomes an invalid QDate. The values are copied whether or not
    // their condition is checked; the by... flags carry that choice.
    const auto date = [this](int i) { return QDate::fromString(Text6[i]->text().trimmed(), kDateFormat); };
    f.byStart = Check1[0]->isChecked();
    f.startFrom = date(0);
    f.startTo = date(1);
    f.byPlate = Check1[1]->isChecked();
    f.plate = Text6[2]->text();
    f.byDecided = Check1[2]->isChecked();
    f.decidedFrom = date(3);
    f.decidedTo = date(4);
    return f;
}

void frm停车费优惠签报审批::已审批的签报列表()
{
    Hourglass wait;
    // m_shownNode needs no reset here, as it only ever points to a node of TreeView2.
    fillTree(TreeView1, parking::DecidedSteps(db::main(), ::SessionPostNo, filter()));
}

void frm停车费优惠签报审批::Command1_Click()
{
    // The panel opens even when the list cannot be read, so the user can still change the
    // conditions and press 刷新.
    try {
        已审批的签报列表();
    } catch (const std::exception &e) {
        errorBox(e);
    }
    Picture2->show();
    Picture2->raise();
}

// ---- The request shown --------------------------------------------------------------

void frm停车费优惠签报审批::清空显示()
{
    // Clearing runs upward through the indexes, so a rate written by the change of box 8 would be
    // wiped when box 9 is cleared after it.
    for (QLineEdit *b : Text4)
        b->clear();
    // One row is left, the header.
    MSFlexGrid3->setRows(1);
    Text1->clear();
    Text2->clear();
    Label2->clear();
    Text5[0]->clear();
    Text5[1]->clear();
    Text3->clear();
    Text7->clear();
    // With no shown node, the decision buttons do nothing until TreeView2_NodeClick sets one
    // again.
    m_shownNode = nullptr;
}

QString frm停车费优惠签报审批::显示收费项目(const QString &code) { return parking::FeeItemText(db::main(), code); }

void frm停车费优惠签报审批::显示签报单(const QString &key)
{
    // Takes everything after the first bar: a key of Y|TC202505001 gives TC202505001.
    const QString number = key.section(QLatin1Char('|'), 1);
    // Clearing before the read means that a request no longer found leaves an empty display. The
    // empty Text3 is how showNode recognises that case.
    清空显示();
    const db::Db &db = db::main();
    const auto r = parking::ReadRequest(db, number);
    if (!r)
        return;
    Label2->setText(r->title());
    Text1->setPlainText(r->reason);
    Text5[1]->setText(r->draftedText());
    Text3->setText(r->number);
    Text5[0]->setText(r->startText());
    Text4[0]->setText(r->garage);
    Text4[1]->setText(r->space);
    Text4[2]->setText(r->plate);
    Text4[3]->setText(r->holder);
    Text4[4]->setText(r->address);
    Text4[5]->setText(显示收费项目(r->feeItem));
    Text4[6]->setText(r->standard);
    Text4[7]->setText(r->current);
    Text4[8]->setText(r->charged); // recomputes the rate, which the stored one then replaces
    Text4[9]->setText(r->rate);
    Text7->setText(r->drafter);
    Command10->setEnabled(true);
    QList<QStringList> rows;
    int n = 0;
    // The fourth cell is the attachment's id, which lands in the hidden column.
    for (const parking::ParkingAttachment &a : parking::Attachments(db, Text3->text()))
        rows.append({QString::number(++n), a.name, u8("浏览"), QString::number(a.id)});
    fillGrid(MSFlexGrid3, rows);
}

// Shared by both trees: resets the display, then loads the node's request. Returns true only if a
// request is now shown; an estate node, a failed read and a missing request all give false. The
// decision buttons are switched off here, and only the pending tree's handler switches them back
// on.
bool frm停车费优惠签报审批::showNode(QTreeWidgetItem *node)
{
    Picture3->hide();
    清空显示();
    Command3->setEnabled(false);
    Command4->setEnabled(false);
    Command10->setEnabled(false);
    if (!isRequestNode(node))
        return false;
    try {
        Hourglass wait;
        显示签报单(node->data(0, ParkingKeyRole).toString());
    } catch (const std::exception &e) {
        errorBox(e);
        return false;
    }
    // A request that is gone shows nothing and offers nothing.
    Command10->setEnabled(!Text3->text().isEmpty());
    return !Text3->text().isEmpty();
}

void frm停车费优惠签报审批::TreeView2_NodeClick(QTreeWidgetItem *node)
{
    if (!showNode(node))
        return;
    // Has to follow showNode, which sets m_shownNode to null while clearing the display.
    m_shownNode = node;
    Command3->setEnabled(true);
    Command4->setEnabled(true);
    Text2->setFocus();
}

void frm停车费优惠签报审批::TreeView1_NodeClick(QTreeWidgetItem *node)
{
    // The opinion stored with this step goes into Text2 for reading; the decision buttons stay off
    // after showNode.
    if (showNode(node))
        Text2->setPlainText(parking::StepOpinion(db::main(), node->data(0, ParkingStepIdRole).toLongLong()));
}

void frm停车费优惠签报审批::Text4_8_Change()
{
    // When DiscountRate gives no value the rate already in the box stays. 获取审批路径 later reads the
    // rate from this box.
    if (const auto rate = parking::DiscountRate(Text4[6]->text(), Text4[8]->text()))
        Text4[9]->setText(*rate);
}

// ---- Attachments ----------------------------------------------------------------------

void frm停车费优惠签报审批::打开附件()
{
    const int row = MSFlexGrid3->Row();
    // Row 0 is the header and has no attachment behind it.
    if (row < 1 || row >= MSFlexGrid3->Rows())
        return;
    Hourglass wait;
    parking::OpenParkingAttachment(db::main(), MSFlexGrid3->TextMatrix(row, MSFlexGrid3->Cols() - 1).toLongLong());
}

void frm停车费优惠签报审批::MSFlexGrid3_Click()
{
    if (MSFlexGrid3->Rows() < 2)
        return;
    // Column 2 holds 浏览, so a single click opens the file only there, while a double click opens
    // it from whichever column is current.
    if (MSFlexGrid3->Col() == 2)
        打开附件();
    // Selects the whole row for highlighting. It comes after the test above because it moves the
    // current column to 0.
    MSFlexGrid3->setCol(0);
    MSFlexGrid3->setColSel(MSFlexGrid3->Cols() - 1);
}

void frm停车费优惠签报审批::MSFlexGrid3_DblClick()
{
    if (MSFlexGrid3->Rows() < 2)
        return;
    打开附件();
}

// ---- Calendar -----------------------------------------------------------------------

void frm停车费优惠签报审批::Command5_Click(int index)
{
    // Maps a button to its box, skipping the plate box: button 2 belongs to Text6[3]. It must
    // agree with the range calls in buildDecidedPanel.
    static const int boxes[] = {0, 1, 3, 4};
    const int target = boxes[index];
    QLineEdit *dateBox = Text6[target];
    // Compared before the tag is overwritten, otherwise each click would look like a second click
    // on the same button.
    const bool sameBox = MonthView1Tag == QString::number(target);
    MonthView1Tag = QString::number(target);
    // Just above the box, inside the panel.
    const QPoint at = dateBox->mapTo(Picture2, QPoint(0, 0));
    // The calendar is a child of Picture2, hence the mapping to that panel's coordinates. If there
    // is too little room above the box, it stops at the panel's top edge.
    MonthView1->move(at.x(), qMax(0, at.y() - MonthView1->height() - platform::TwipsToPixelsY(15)));
    const QDate shown = QDate::fromString(dateBox->text().trimmed(), kDateFormat);
    // With an empty box the calendar keeps the date selected before.
    if (shown.isValid())
        MonthView1->setSelectedDate(shown);
    // A second click of the same button closes the calendar; another
    // button's click moves it to its own box.
    MonthView1->setVisible(!(MonthView1->isVisible() && sameBox));
    if (MonthView1->isVisible())
        MonthView1->raise();
}

void frm停车费优惠签报审批::MonthView1_DateClick(const QDate &date)
{
    bool ok = false;
    const int target = MonthView1Tag.toInt(&ok);
    // The tag names the box that opened the calendar. An empty or non-numeric tag fails the
    // conversion, and nothing is written.
    if (ok && target >= 0 && target < 5)
        Text6[target]->setText(date.toString(kDateFormat));
    MonthView1->hide();
}

// ---- Decisions ----------------------------------------------------------------------

void frm停车费优惠签报审批::Command3_Click()
{
    if (ui::RefuseUnloaded(this))
        return;
    QTreeWidgetItem *node = TreeView2->currentItem();
    // The current item can move without a click, for instance by the arrow keys, while the display
    // keeps the old request. Requiring both to be the same node prevents a decision on a request
    // other than the one on screen.
    if (!m_shownNode || node != m_shownNode)
        return;
    // Agreeing without a text records 同意 as the opinion; disagreeing, in Command4_Click, insists
    // on a written one.
    if (Text2->toPlainText().trimmed().isEmpty())
        Text2->setPlainText(u8("同意"));
    decide(true);
}

void frm停车费优惠签报审批::Command4_Click()
{
    if (ui::RefuseUnloaded(this))
        return;
    QTreeWidgetItem *node = TreeView2->currentItem();
    if (!m_shownNode || node != m_shownNode)
        return;
    // Nothing is stored for a blank opinion, spaces included; the focus returns to the box so the
    // user can write one.
    if (Text2->toPlainText().trimmed().isEmpty()) {
        ui::MsgBox(parking::BlankOpinionMessage(), ui::vbOKOnly);
        Text2->setFocus();
        return;
    }
    decide(false);
}

// Stores the decision for the step behind m_shownNode, which both callers have checked to be set.
// An exception leaves the node and the typed opinion in place, so the user can try again.
void frm停车费优惠签报审批::decide(bool agree)
{
    QTreeWidgetItem *node = m_shownNode;
    const qint64 step = node->data(0, ParkingStepIdRole).toLongLong();
    try {
        Hourglass wait;
        const auto r = agree ? parking::Agree(db::main(), step, Text2->toPlainText(), ::SessionEmployeeName)
                             : parking::Disagree(db::main(), step, Text2->toPlainText(), ::SessionEmployeeName);
        if (!r.done) {
            ui::MsgBox(r.message, ui::vbInformation, QApplication::applicationName());
            // A refusal that is not stale keeps the request on display. A stale one is reported
            // and then leaves the tree just as a decided one does.
            if (!r.stale)
                return;
        }
    } catch (const std::exception &e) {
        errorBox(e);
        return;
    }
    removeDecidedNode(node);
}

void frm停车费优惠签报审批::removeDecidedNode(QTreeWidgetItem *node)
{
    // The parent is read and m_shownNode cleared before the delete, since neither may be reached
    // through the node afterwards. m_pendingSteps is not shortened, which keeps the ranges of
    // unopened estates right.
    QTreeWidgetItem *estate = node->parent();
    m_shownNode = nullptr;
    delete node;
    // An estate's requests are all created together, so having no children left means that its
    // last one has been handled.
    if (estate && estate->childCount() == 0)
        delete estate;
    if (TreeView2->topLevelItemCount() == 0) {
        清空显示();
        Command3->setEnabled(false);
        Command4->setEnabled(false);
        Command10->setEnabled(false);
        return;
    }
    // The first top-level item is an estate, so this click empties the display and turns the
    // buttons off; the user picks the next request.
    QTreeWidgetItem *first = TreeView2->topLevelItem(0);
    TreeView2->setCurrentItem(first);
    TreeView2_NodeClick(first);
}

void frm停车费优惠签报审批::Command10_Click()
{
    try {
        QList<QStringList> rows;
        int n = 0;
        // Reads by the number on display. The panel is raised only after the grid is filled, so a
        // failed read does not open it with an earlier request's opinions.
        for (const parking::OpinionRow &o : parking::Opinions(db::main(), Text3->text()))
            rows.append({QString::number(++n), o.approver, o.opinion, o.dateText(), o.mark()});
        fillGrid(MSFlexGrid2, rows);
    } catch (const std::exception &e) {
        errorBox(e);
        return;
    }
    Picture3->show();
    Picture3->raise();
}

// ---- Path choice ----------------------------------------------------------------------

bool frm停车费优惠签报审批::查找部门主管(const QString &estateChoice)
{
    const auto head = parking::查找部门主管(db::main(), estateChoice);
    if (!head)
        return false;
    // The head takes the first place in the path, replacing the entry there if the path is not
    // empty. When no head is found, PathTable stays as it was.
    if (PathTable.isEmpty())
        PathTable.append(*head);
    else
        PathTable[0] = *head;
    return true;
}

bool frm停车费优惠签报审批::获取审批路径(const QList<parking::Garage> &garages, const QString &estateChoice)
{
    // The path is gathered in a local list, so a refusal shows its message and leaves PathTable
    // untouched. Success replaces the whole table, including an entry put first by 查找部门主管.
    QList<parking::PathEntry> path;
    QString message;
    if (!parking::获取审批路径(db::main(), Text4[9]->text(), Text4[0]->text(), garages, estateChoice, path, message)) {
        ui::MsgBox(message, ui::vbOKOnly);
        return false;
    }
    PathTable = path;
    return true;
}

} // namespace signreports::gui

/*
 * Shows a post's routing steps as a tree by estate, displays the report of the clicked step and
 * records the decision on it. A click runs TreeView1_NodeClick, which empties the panel, and then
 * 显示签报单, which fills it and sets the shared state: Text1Tag (report number), m_shownNode and the
 * parts of the step's tag. The button handlers act on that state, so it has to be emptied whenever
 * the list or the selection changes. The rules for deciding lie in the approval functions; the
 * window passes them a step id and shows their messages.
 */
#include "approval_window.h"

#include "common/digits.h"
#include "signreports/approval/approval.h"
#include "signreports/approval/auxiliary.h"
#include "signreports/attachments.h"
#include "signreports/routing.h"
#include "signreports/window_support.h"

#include "common/db.h"
#include "common/depttree.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/twips.h"
#include "platform/ui.h"
#include "platform/screens.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QStyle>

namespace signreports::gui {

namespace {

QString u8(const char *s) { return QString::fromUtf8(s); }

QLineEdit *readBox(QWidget *parent, const QString &name)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(name);
    b->setReadOnly(true);
    return b;
}

// A kind frame: labelled boxes two to a row.
template <int N>
QGroupBox *kindFrame(QWidget *parent, const QString &name, const QString &caption, const char *const (&labels)[N],
                     QLineEdit *(&boxes)[N], const QString &boxName)
{
    // The label and box arrays share the template parameter N, so a caption list and a box array
    // of different lengths do not compile. The boxes are handed back through the caller's array.
    auto *f = new QGroupBox(caption, parent);
    f->setObjectName(name);
    auto *g = new QGridLayout(f);
    for (int i = 0; i < N; ++i) {
        boxes[i] = readBox(f, boxName + QLatin1Char('_') + QString::number(i));
        // Each pair takes two grid columns. Box 3, for example, lands in row 1 with its label in
        // column 2 and itself in column 3.
        g->addWidget(new QLabel(QString::fromUtf8(labels[i]), f), i / 2, (i % 2) * 2);
        g->addWidget(boxes[i], i / 2, (i % 2) * 2 + 1);
    }
    // Frames start hidden; only the one that fits the kind of the shown report is brought up.
    f->hide();
    return f;
}

// An invalid date, such as one that was NULL, shows as an empty box.
QString dateText(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

// The attachment icons' cell at its narrowest (pixels).
constexpr int AttachmentCellWidth = 110;
constexpr int AttachmentCellHeight = 56;

// A report node of the worklist: its text, key, id, tag and icon are made
// from members when asked for, not stored role by role (a list holds 20,000
// of them, most never shown).
class WorklistStepNode : public QTreeWidgetItem {
public:
    // Passing the estate to the base constructor appends the node to it, and the estate owns the
    // node from then on. The estate and its name are not kept here, since the parent node carries
    // them.
    WorklistStepNode(QTreeWidgetItem *estate, const approval::WorkStep &s, const QIcon &icon)
        : QTreeWidgetItem(estate), m_number(s.number), m_kind(s.kind), m_title(s.title), m_stepId(s.stepId),
          m_flowOrder(s.flowOrder), m_order(s.order), m_auxiliary(s.auxiliary), m_icon(icon)
    {
    }
    // Answers the roles of column 0 from the members; other roles and columns go to the base
    // class. Text and tag are composed anew at each request until setData has stored a
    // replacement.
    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                if (!m_text.isValid())
                    return step().nodeText();
                return m_text;
            case Qt::DecorationRole: return m_icon;
            // The prefix S marks a report node, G an estate node. TreeView1_NodeClick tells them
            // apart by that letter.
            case NodeKeyRole: return QStringLiteral("S") + QString::number(m_stepId);
            case NodeStepIdRole: return m_stepId;
            case NodeTagRole: return m_tag.isValid() ? m_tag : QVariant(step().tag());
            default: break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }
    // Display and edit role share one member, as they do in QTreeWidgetItem itself. Roles that
    // data() answers from members must be stored in those members too: handed to the base class, a
    // new value would be kept but never shown.
    void setData(int column, int role, const QVariant &value) override
    {
        QVariant *member = nullptr;
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            member = &m_text;
        else if (column == 0 && role == NodeTagRole)
            member = &m_tag;
        if (!member) {
            if (column == 0 && role == Qt::DecorationRole) {
                m_icon = value.value<QIcon>();
                // The base class is not called on this path, so the node has to announce the
                // change itself or the view would keep the old picture.
                emitDataChanged();
                return;
            }
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        *member = value;
        emitDataChanged();
    }

private:
    // Rebuilds just as much of the step as nodeText and tag need. Step id and estate stay at their
    // defaults, so the result is not fit for anything else.
    approval::WorkStep step() const
    {
        approval::WorkStep s;
        s.number = m_number;
        s.kind = m_kind;
        s.title = m_title;
        s.flowOrder = m_flowOrder;
        s.auxiliary = m_auxiliary;
        s.order = m_order;
        return s;
    }
    QString m_number, m_kind, m_title;
    qint64 m_stepId;
    int m_flowOrder, m_order;
    bool m_auxiliary;
    QIcon m_icon;
    QVariant m_text, m_tag; // set once changed
};

} // namespace

// The widgets have to exist before 清空签报显示 empties them, so build comes first. The first list read
// is the pending one, in step with the option that build checks.
frmQVT签报审批::frmQVT签报审批(QWidget *parent) : QWidget(parent)
{
    setObjectName(ApprovalWindowScreen);
    setWindowTitle(u8("签报审批"));
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    清空签报显示();
    // A window that could not read its worklist closes.
    ui::LoadWindow(this, [this] { buildList(false); });
}

frmQVT签报审批::~frmQVT签报审批() = default;

// Creates all widgets once; later code only fills, shows and hides them. The household list, the
// opinions and the add-step panel are siblings of Frame1 over the same area, so each is raised
// when it is shown.
void frmQVT签报审批::build()
{
    const int W = 14820;
    const int H = 9000; // fits the MDI area of the main window at its opening size
    setFixedSize(platform::TwipsToPixelsX(W), platform::TwipsToPixelsY(H));
    const int statusH = 315;
    const int leftW = 3900;

    Label2_1 = new QLabel(u8("签报列表"), this);
    Label2_1->setObjectName(QStringLiteral("Label2_1"));
    place(Label2_1, 60, 60, 1200, 300);
    Option1_0 = new QRadioButton(u8("未审批"), this);
    Option1_0->setObjectName(QStringLiteral("Option1_0"));
    Option1_0->setChecked(true);
    place(Option1_0, 1300, 60, 1200, 300);
    Option1_1 = new QRadioButton(u8("已审批"), this);
    Option1_1->setObjectName(QStringLiteral("Option1_1"));
    place(Option1_1, 2550, 60, 1200, 300);
    // `clicked` also comes when the option that is already chosen is clicked, so that click reads
    // the list again.
    connect(Option1_0, &QRadioButton::clicked, this, [this] { Option1_Click(0); });
    connect(Option1_1, &QRadioButton::clicked, this, [this] { Option1_Click(1); });

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    // Long report texts scroll sideways instead of being cut.
    TreeView1->header()->setStretchLastSection(false);
    TreeView1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    place(TreeView1, 60, 420, leftW, H - statusH - 480);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int) { TreeView1_NodeClick(item); });

    const int rightL = leftW + 150;
    const int rightW = W - rightL - 90;
    const int frameH = 5900;
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    place(Frame1, rightL, 60, rightW, frameH);

    Picture1 = new QWidget(Frame1);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    place(Picture1, 120, 120, rightW - 240, 400);
    Label1_0 = new QLabel(Picture1);
    Label1_0->setObjectName(QStringLiteral("Label1_0"));
    QFont bold(QStringLiteral("宋体"));
    bold.setBold(true);
    bold.setPointSize(11);
    Label1_0->setFont(bold);
    place(Label1_0, 0, 0, rightW - 240, 400);

    auto *reasonLabel = new QLabel(u8("事由"), Frame1);
    reasonLabel->setObjectName(QStringLiteral("Label2_0"));
    place(reasonLabel, 120, 600, 800, 300);
    Text1 = new QPlainTextEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    place(Text1, 960, 600, rightW - 1080, 1000);
    // Each entry holds the address of the member that receives its box, so a single loop can
    // create all three and still set the named members.
    const struct {
        const char *label;
        const char *name;
        QLineEdit **box;
        int left;
    } heads[] = {{"拟稿人", "Text2", &Text2, 120}, {"拟稿日期", "Text3", &Text3, 3500}, {"提交日期", "Text6", &Text6, 6900}};
    for (const auto &h : heads) {
        auto *l = new QLabel(u8(h.label), Frame1);
        place(l, h.left, 1720, 900, 300);
        *h.box = readBox(Frame1, QString::fromLatin1(h.name));
        place(*h.box, h.left + 900, 1700, 2300, 330);
    }
    Label1_19 = new QLabel(u8("减免性质："), Frame1);
    Label1_19->setObjectName(QStringLiteral("Label1_19"));
    place(Label1_19, 120, 2130, 6000, 300);
    Label1_19->hide();

    static const char *const longTerm[] = {"减免项目", "减免开始日期", "标准金额", "原实收金额", "减免后金额", "减免类型"};
    static const char *const oneTime[] = {"减免项目", "减免日期", "起始年月", "截止年月", "欠费金额", "减免金额", "实收金额"};
    static const char *const rename[] = {"原业主姓名", "现业主姓名", "更改日期"};
    static const char *const adjust[] = {"费用项目", "调整日期", "调整方式", "精度"};
    // The order of the captions fixes the meaning of the box indexes. The functions that display a
    // report fill the boxes by number, so a caption moved here has to be moved there as well.
    Frame2 = kindFrame(Frame1, QStringLiteral("Frame2"), u8("长期减免"), longTerm, Text5, QStringLiteral("Text5"));
    Frame4 = kindFrame(Frame1, QStringLiteral("Frame4"), u8("一次性减免"), oneTime, Text4, QStringLiteral("Text4"));
    Frame6 = kindFrame(Frame1, QStringLiteral("Frame6"), u8("业主更名签报"), rename, Text11, QStringLiteral("Text11"));
    Frame3 = kindFrame(Frame1, QStringLiteral("Frame3"), u8("收费标准调整签报"), adjust, Text10, QStringLiteral("Text10"));
    Command12 = button(Frame3, QStringLiteral("Command12"), u8("查看调整业户信息"));
    // The four captions fill rows 0 and 1, so the button goes to row 2 under the right-hand boxes.
    // The cast holds because kindFrame gives its frames a grid layout.
    static_cast<QGridLayout *>(Frame3->layout())->addWidget(Command12, 2, 3);
    connect(Command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
    // The four frames lie on the same spot; showing one means hiding or covering the others.
    for (QGroupBox *f : {Frame2, Frame4, Frame6, Frame3})
        place(f, 120, 2450, rightW - 240, 2050);

    Label3 = new QLabel(u8("附件清单"), Frame1);
    Label3->setObjectName(QStringLiteral("Label3"));
    place(Label3, 120, 4560, 1200, 300);
    Label4 = new QLabel(u8("双击显示附件内容"), Frame1);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setStyleSheet(QStringLiteral("color: red"));
    place(Label4, 1400, 4560, 2400, 300);
    ListView1 = new QListWidget(Frame1);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setFlow(QListView::LeftToRight);
    ListView1->setWrapping(true);
    ListView1->setGridSize(QSize(AttachmentCellWidth, AttachmentCellHeight));
    place(ListView1, 120, 4880, rightW - 240, frameH - 4960);
    connect(ListView1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *) { ListView1_DblClick(); });

    // With a height of 9000 the buttons start at 8130. The opinion box runs from 6320 over 1690 to
    // 8010, which leaves 120 above the buttons.
    const int buttonTop = H - statusH - 555;
    Label6 = new QLabel(u8("您的审批意见："), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    place(Label6, rightL, frameH + 120, 3000, 300);
    Text8 = new QPlainTextEdit(this);
    Text8->setObjectName(QStringLiteral("Text8"));
    place(Text8, rightL, frameH + 420, rightW, buttonTop - frameH - 540);

    Command3 = button(this, QStringLiteral("Command3"), u8("查看其他审批人意见"));
    place(Command3, rightL, buttonTop, 2300, 450);
    Command4 = button(this, QStringLiteral("Command4"), u8("添加审批环节"));
    place(Command4, rightL + 2400, buttonTop, 1800, 450);
    Command1 = button(this, QStringLiteral("Command1"), u8("同意"));
    // The three buttons on the right start at 10630, 12030 and 13430. Steps of 1400 with a width
    // of 1200 leave gaps of 200.
    place(Command1, W - 90 - 3 * 1300 - 200, buttonTop, 1200, 450);
    Command2 = button(this, QStringLiteral("Command2"), u8("不同意"));
    place(Command2, W - 90 - 2 * 1300 - 100, buttonTop, 1200, 450);
    Command5 = button(this, QStringLiteral("Command5"), u8("退出"));
    place(Command5, W - 90 - 1300, buttonTop, 1200, 450);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] {
        platform::CloseScreen(this);
    });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    place(StatusBar1, 0, H - statusH, W, statusH);

    // Household list panel, over the detail panel.
    Picture4 = new QFrame(this);
    Picture4->setObjectName(QStringLiteral("Picture4"));
    Picture4->setFrameShape(QFrame::StyledPanel);
    Picture4->setAutoFillBackground(true);
    place(Picture4, rightL, 60, rightW, frameH);
    MSFlexGrid3 = new platform::FlexGrid(Picture4);
    MSFlexGrid3->setObjectName(QStringLiteral("MSFlexGrid3"));
    MSFlexGrid3->setCols(9);
    MSFlexGrid3->setFixedRows(1);
    MSFlexGrid3->setFixedCols(1);
    MSFlexGrid3->setRows(1);
    // Each part between the bars is one column: its first sign sets the alignment, the rest is the
    // caption. The last two have no caption and a width of 0; they carry the room id and the line
    // id.
    MSFlexGrid3->setFormatString(u8("<序|<地址|>原标准|>新标准|>差额|>单价|<分等标准||"));
    // The 4800 of the address column is repeated in 显示清单, which decides from it which rows need
    // more height. Both have to change together.
    const int widths3[] = {500, 4800, 1000, 1000, 1000, 900, 1000, 0, 0};
    for (int c = 0; c < 9; ++c)
        MSFlexGrid3->setColWidth(c, widths3[c]);
    place(MSFlexGrid3, 60, 60, rightW - 120, frameH - 700);
    Command13 = button(Picture4, QStringLiteral("Command13"), u8("关闭窗口"));
    place(Command13, rightW - 1500, frameH - 580, 1380, 450);
    connect(Command13, &QPushButton::clicked, Picture4, &QWidget::hide);
    Picture4->hide();

    // Opinions panel, moved onto the detail panel when shown.
    Frame5 = new QGroupBox(u8("审批意见"), this);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    Frame5->setAutoFillBackground(true);
    place(Frame5, rightL, 60, rightW, frameH);
    MSFlexGrid2 = new platform::FlexGrid(Frame5);
    MSFlexGrid2->setObjectName(QStringLiteral("MSFlexGrid2"));
    MSFlexGrid2->setCols(5);
    MSFlexGrid2->setFixedRows(1);
    MSFlexGrid2->setFixedCols(1);
    MSFlexGrid2->setRows(1);
    // MSFlexGrid2_Click reads the approver from column 1 and the opinion from column 3, so the
    // column order matters there.
    MSFlexGrid2->setFormatString(u8("^序|<审批人|<日期|<审批意见|^同意"));
    const int widths2[] = {500, 4200, 1300, 3600, 600};
    for (int c = 0; c < 5; ++c)
        MSFlexGrid2->setColWidth(c, widths2[c]);
    place(MSFlexGrid2, 60, 300, rightW - 120, 3300);
    connect(MSFlexGrid2, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid2_Click(); });
    Label2_10 = new QLabel(Frame5);
    Label2_10->setObjectName(QStringLiteral("Label2_10"));
    place(Label2_10, 60, 3700, rightW - 120, 300);
    Text7 = new QPlainTextEdit(Frame5);
    Text7->setObjectName(QStringLiteral("Text7"));
    Text7->setReadOnly(true);
    place(Text7, 60, 4020, rightW - 120, 1200);
    Command6 = button(Frame5, QStringLiteral("Command6"), u8("关闭"));
    place(Command6, rightW - 1300, frameH - 580, 1180, 450);
    connect(Command6, &QPushButton::clicked, Frame5, &QWidget::hide);
    Frame5->hide();

    buildAddStepPanel(rightL, rightW, frameH);
}

void frmQVT签报审批::buildAddStepPanel(int left, int width, int height)
{
    Picture3 = new QFrame(this);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setFrameShape(QFrame::StyledPanel);
    Picture3->setAutoFillBackground(true);
    place(Picture3, left, 60, width, height);
    Label2_2 = new QLabel(u8("添加审批环节"), Picture3);
    Label2_2->setObjectName(QStringLiteral("Label2_2"));
    QFont f = Label2_2->font();
    f.setBold(true);
    Label2_2->setFont(f);
    place(Label2_2, 120, 90, 3000, 300);
    const int gridW = width - 3900;
    MSFlexGrid1 = new platform::FlexGrid(Picture3);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setCols(8);
    MSFlexGrid1->setFixedRows(1);
    MSFlexGrid1->setFixedCols(1);
    MSFlexGrid1->setRows(1);
    // The last three columns have a width of 0 and hold department number, post number and the id
    // of the stored step. An empty id marks a row that was added in the window but not confirmed
    // yet; adding, deleting and confirming all go by that mark.
    MSFlexGrid1->setFormatString(u8("^序|<部门|<岗位|<审批人|^已审批|||"));
    const int widths[] = {450, 2300, 2200, 1100, 700, 0, 0, 0};
    for (int c = 0; c < 8; ++c)
        MSFlexGrid1->setColWidth(c, widths[c]);
    place(MSFlexGrid1, 120, 450, gridW, height - 600);
    connect(MSFlexGrid1, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid1_Click(); });

    const int side = gridW + 240;
    const int sideW = width - side - 120;
    auto *deptLabel = new QLabel(u8("部门"), Picture3);
    deptLabel->setObjectName(QStringLiteral("Label2_3"));
    place(deptLabel, side, 450, 600, 300);
    Text9 = readBox(Picture3, QStringLiteral("Text9"));
    place(Text9, side + 600, 420, sideW - 960, 330);
    Command8 = button(Picture3, QStringLiteral("Command8"), QString());
    Command8->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    place(Command8, side + sideW - 360, 420, 360, 330);
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    auto *postLabel = new QLabel(u8("岗位"), Picture3);
    postLabel->setObjectName(QStringLiteral("Label2_4"));
    place(postLabel, side, 900, 600, 300);
    Combo1 = new QComboBox(Picture3);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    place(Combo1, side + 600, 870, sideW - 600, 330);
    Command9 = button(Picture3, QStringLiteral("Command9"), u8("添加"));
    place(Command9, side, 1350, 1000, 400);
    Command10 = button(Picture3, QStringLiteral("Command10"), u8("删除"));
    // Deleting becomes possible once a click on a row has picked it.
    Command10->setEnabled(false);
    place(Command10, side + 1100, 1350, 1000, 400);
    Command11 = button(Picture3, QStringLiteral("Command11"), u8("确定"));
    place(Command11, side + 2200, 1350, 1000, 400);
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
    connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
    static const char *const rule[] = {"你所添加的审批环节均插在你前面。", "在这些审批环节没有结束前，你将",
                                       "不能进行进行审批。同时所添加审", "批环节的人没有最终的否决权利。",
                                       "所添加的审批人可以同时进行审批。"};
    for (int i = 0; i < 5; ++i) {
        auto *l = new QLabel(u8(rule[i]), Picture3);
        l->setObjectName(QStringLiteral("Label2_") + QString::number(5 + i));
        place(l, side, 2000 + i * 330, sideW, 300);
    }
    Command7 = button(Picture3, QStringLiteral("Command7"), u8("关闭添加审批环节窗口"));
    place(Command7, side, height - 600, sideW, 450);
    connect(Command7, &QPushButton::clicked, Picture3, &QWidget::hide);

    // The department drop-down over the grid, below the department box.
    TreeView2 = new QTreeWidget(Picture3);
    TreeView2->setObjectName(QStringLiteral("TreeView2"));
    TreeView2->setHeaderHidden(true);
    place(TreeView2, side, 780, sideW, height - 900);
    TreeView2->hide();
    // A click picks the department and leaves the list open; a double click closes it as well.
    connect(TreeView2, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int) { TreeView2_NodeClick(item); });
    connect(TreeView2, &QTreeWidget::itemDoubleClicked, TreeView2, [this](QTreeWidgetItem *, int) { TreeView2->hide(); });
    Picture3->hide();
}

// Opens the add-step panel with the steps as stored for this report and flow step. The grid is
// filled afresh each time, so rows added earlier but never confirmed are gone after reopening.
void frmQVT签报审批::Command4_Click()
{
    if (Text1Tag.isEmpty())
        return;
    Hourglass wait;
    try {
        const auto steps = approval::AuxiliarySteps(db::main(), Text1Tag, Picture1Tag.toInt());
        platform::FlexGridRows rows(MSFlexGrid1->Cols());
        rows.reserve(int(steps.size()), 8);
        for (int i = 0; i < steps.size(); ++i) {
            const approval::AuxiliaryStep &s = steps[i];
            // The cells follow the grid's column order, the three hidden ones last. The tick in
            // column 4 is what MSFlexGrid1_Click later takes as "answered".
            const QString cells[] = {QString::number(i + 1), s.department, s.post, s.approver,
                                     s.answered ? u8("√") : QString(), s.deptNo, s.postNo, QString::number(s.id)};
            rows.addRow();
            for (int c = 0; c < 8; ++c)
                rows.setText(c, cells[c]);
        }
        MSFlexGrid1->setRedraw(false);
        MSFlexGrid1->Fill(rows);
        MSFlexGrid1->setRedraw(true);
    } catch (const db::Error &e) {
        // An error may come while drawing is off. It is turned on again here, or the grid would
        // stay frozen behind the message.
        MSFlexGrid1->setRedraw(true);
        errorBox(e);
        return;
    }
    Picture3->show();
    Picture3->raise();
}

// The department tree is read at the first opening and kept. A tree that is still empty, after a
// failed read for example, is read again at the next click.
void frmQVT签报审批::Command8_Click()
{
    if (TreeView2->topLevelItemCount() == 0) {
        try {
            加载部门树();
        } catch (const db::Error &e) {
            ui::MsgBox(errorText(e), ui::vbOKOnly);
            return;
        }
    }
    TreeView2->setVisible(!TreeView2->isVisible());
    if (TreeView2->isVisible())
        TreeView2->raise();
}

void frmQVT签报审批::加载部门树()
{
    common::DepartmentTreeOptions options;
    options.childPicture = 1;
    // The loader is a member because 加载下级部门 uses the same object later. Until the tree has been
    // loaded once, that method does nothing.
    m_departments = std::make_unique<common::DepartmentTree>(TreeView2, options);
    m_departments->LoadDepartmentTree(db::main());
}

void frmQVT签报审批::加载下级部门(const QString &parentCode, bool nonDailyRight)
{
    if (m_departments)
        m_departments->AddChildDepartments(parentCode, nonDailyRight);
}

void frmQVT签报审批::TreeView2_NodeClick(QTreeWidgetItem *node)
{
    if (!node || !common::IsDepartmentNode(node))
        return;
    try {
        // The posts are read before anything is changed. If the read fails, the department box and
        // the post list still show the previous department and belong together.
        const QStringList posts = approval::DepartmentPostEntries(db::main(), common::NodeCode(node));
        Combo1->clear();
        Combo1->addItems(posts);
        // No post is preselected, so Command9_Click refuses until the user has chosen one.
        Combo1->setCurrentIndex(-1);
    } catch (const db::Error &e) {
        errorBox(e);
        return;
    }
    Text9->setText(node->text(0));
}

// Leaves the state in which a row is picked for deletion. That state is held in the caption of
// Command9, so putting the caption back also makes Command10_Click ignore its button.
void frmQVT签报审批::endPick()
{
    Text9->clear();
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QString());
    Command9->setText(u8("添加"));
}

void frmQVT签报审批::Command9_Click()
{
    // The button has two meanings, told apart by its caption. While a row is picked for deletion,
    // a click only drops the pick and adds nothing.
    if (Command9->text() == u8("取消删除")) {
        endPick();
        return;
    }
    if (Combo1->currentIndex() < 0) {
        ui::MsgBox(approval::NoPostChosenMessage(), ui::vbOKOnly);
        return;
    }
    const QString dept = Text9->text();
    if (dept.isEmpty()) {
        ui::MsgBox(approval::NoDepartmentMessage(), ui::vbOKOnly);
        return;
    }
    const QString post = Combo1->currentText();
    const int open = post.indexOf(QLatin1Char('('));
    const int close = post.lastIndexOf(QLatin1Char(')'));
    // Row 0 is the heading, so the old row count is both the index of the new row and its running
    // number. The row exists only in the grid until Command11_Click confirms it.
    const int row = MSFlexGrid1->Rows();
    MSFlexGrid1->setRows(row + 1);
    // Splits the entry made by DepartmentPostEntries. From "A1 Manager (Lee)" column 2 gets "A1
    // Manager ", column 3 gets "Lee" and column 6 gets "A1". Without an opening bracket the whole
    // text is the post; without a closing one the name runs to the end. The last cell stays empty,
    // as the row has no stored id yet.
    const QString cells[] = {QString::number(row), dept, open < 0 ? post : post.left(open),
                             open < 0 ? QString() : post.mid(open + 1, (close > open ? close : post.size()) - open - 1),
                             QString(), dept.section(QLatin1Char(' '), 0, 0), post.section(QLatin1Char(' '), 0, 0), QString()};
    for (int c = 0; c < 8; ++c)
        MSFlexGrid1->setTextMatrix(row, c, cells[c]);
}

void frmQVT签报审批::MSFlexGrid1_Click()
{
    const int row = MSFlexGrid1->Row();
    if (row < 1)
        return;
    // An answered step cannot be picked. The caption is put back as well, so that a row picked
    // before is not left armed for deletion.
    if (!MSFlexGrid1->TextMatrix(row, 4).isEmpty()) {
        ui::MsgBox(approval::AnsweredStepMessage(), ui::vbOKOnly);
        Command9->setText(u8("添加"));
        return;
    }
    Text9->setText(MSFlexGrid1->TextMatrix(row, 1));
    const QString shown = MSFlexGrid1->TextMatrix(row, 2) + QLatin1Char('(') + MSFlexGrid1->TextMatrix(row, 3) + QLatin1Char(')');
    Combo1->setEditable(true);
    Combo1->setEditText(shown);
    Combo1->setEditable(false);
    Command9->setText(u8("取消删除"));
    Command10->setEnabled(true);
}

// Removes the picked row. A row with an id is first deleted in the database, and when that is
// refused or fails it stays in the grid; a row without one only leaves the grid.
void frmQVT签报审批::Command10_Click()
{
    const int row = MSFlexGrid1->Row();
    if (Command9->text() != u8("取消删除") || row < 1 || row >= MSFlexGrid1->Rows())
        return;
    const QString id = MSFlexGrid1->TextMatrix(row, 7);
    if (!id.isEmpty()) {
        QString message;
        try {
            if (!approval::DeleteAuxiliaryStep(db::main(), id.toLongLong(), &message)) {
                ui::MsgBox(message, ui::vbOKOnly);
                endPick();
                return;
            }
        } catch (const db::Error &e) {
            errorBox(e);
            return;
        }
    }
    MSFlexGrid1->RemoveItem(row);
    // The running numbers close up after the removal. Command9_Click numbers a new row by the row
    // count and relies on there being no gaps.
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r)
        MSFlexGrid1->setTextMatrix(r, 0, QString::number(r));
    endPick();
    // The deleted step may have been the last one holding up the main step, so the decision
    // buttons are asked for again. A row that was never stored changes nothing there.
    if (m_shownNode && !id.isEmpty()) {
        // `true` stands for a header that was found: m_shownNode is only set when there was one.
        const auto b = approval::StepButtons(db::main(), Text1Tag, true, m_shownNode->data(0, NodeStepIdRole).toLongLong());
        Command1->setEnabled(b.agree);
        Command2->setEnabled(b.disagree);
    }
}

void frmQVT签报审批::Command11_Click()
{
    if (!m_shownNode || Text1Tag.isEmpty())
        return;
    // Collects the rows without an id, which are the new ones, and remembers where each stands in
    // the grid so that its id can be written back.
    QList<approval::NewAuxiliaryStep> rows;
    QList<int> gridRows;
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r)
        if (MSFlexGrid1->TextMatrix(r, 7).isEmpty()) {
            rows.append({MSFlexGrid1->TextMatrix(r, 5), MSFlexGrid1->TextMatrix(r, 6)});
            gridRows << r;
        }
    approval::ConfirmResult result;
    try {
        result = approval::ConfirmAuxiliarySteps(db::main(), m_shownNode->data(0, NodeStepIdRole).toLongLong(), rows);
    } catch (const db::Error &e) {
        errorBox(e);
        return;
    }
    if (!result.done) {
        ui::MsgBox(result.message, ui::vbInformation, QApplication::applicationName());
        return;
    }
    // newIds follows the order of `rows`, so position i belongs to gridRows[i]. With their ids set
    // these rows count as stored, and a second confirm does not insert them again.
    for (int i = 0; i < gridRows.size(); ++i)
        MSFlexGrid1->setTextMatrix(gridRows[i], 7, QString::number(result.newIds[i]));
    // One row is the heading, so two rows mean that at least one step is listed. The decision
    // buttons then go off.
    const bool any = MSFlexGrid1->Rows() >= 2;
    Command1->setEnabled(!any);
    Command2->setEnabled(!any);
    // Builds the tag in the form the worklist uses: flow step, auxiliary flag, order. Flow step 1
    // with the adder moved to 4 gives "1,0,4". The middle is 0 because only a main step gets past
    // the confirmation.
    const QString tag = Picture1Tag + QStringLiteral(",0,") + QString::number(result.adderOrder);
    m_shownNode->setData(0, NodeTagRole, tag);
    CurrentStepInfo = tag.split(QLatin1Char(','));
    Picture3Tag = QString::number(result.adderOrder);
}

void frmQVT签报审批::审批列表() { showList(false); }

void frmQVT签报审批::已审批列表() { showList(true); }

void frmQVT签报审批::showList(bool decided)
{
    // The worklist is what the window decides from: one that could not read
    // it closes, as at its opening.
    ui::LoadWindow(this, [this, decided] { buildList(decided); });
}

// Reads the worklist and puts it in the tree. A failed read is thrown on to LoadWindow and leaves
// an empty tree.
void frmQVT签报审批::buildList(bool decided)
{
    Hourglass wait;
    TreeView1->clear();
    // clear() has just deleted the nodes, so the pointer to the shown one must not outlive it.
    m_shownNode = nullptr;
    static const QIcon estateIcon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    static const QIcon reportIcon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    // The nodes are made as the rows come, under their estate, and join the
    // tree together at the end (none of them when the read fails).
    QList<QTreeWidgetItem *> roots;
    try {
        QTreeWidgetItem *estate = nullptr;
        QString previous;
        approval::ReadWorklist(db::main(), ::SessionPostNo, decided, [&](const approval::WorkStep &s) {
            // A new estate node starts whenever the estate differs from that of the row before.
            // This relies on the rows coming sorted by estate; unsorted rows would give the same
            // estate several nodes.
            if (!estate || s.estate != previous) {
                estate = new QTreeWidgetItem(QStringList{s.estateName});
                estate->setIcon(0, estateIcon);
                estate->setData(0, NodeKeyRole, QStringLiteral("G") + s.estate);
                estate->setData(0, NodeTagRole, s.estateName);
                roots.append(estate);
                previous = s.estate;
            }
            new WorklistStepNode(estate, s, reportIcon);
        });
    } catch (...) {
        // The roots are not in the tree yet, so nobody else frees them. Deleting a root deletes
        // its report nodes too.
        qDeleteAll(roots);
        throw;
    }
    // The captions carry the number of reports, which is known only after the last row. The plain
    // estate name is kept under the tag role so that the caption can be rebuilt from it later.
    for (QTreeWidgetItem *r : std::as_const(roots))
        r->setText(0, approval::EstateCaption(r->data(0, NodeTagRole).toString(), r->childCount()));
    TreeView1->addTopLevelItems(roots);
}

void frmQVT签报审批::Option1_Click(int index)
{
    // A report shown before the switch no longer goes with a node of the new
    // list: the panel is cleared so that no decision can act on it.
    清空签报显示();
    // 清空签报显示 leaves the report number alone, so it is cleared here.
    Text1Tag.clear();
    Picture4->hide();
    if (index == 1)
        已审批列表();
    else
        审批列表();
}

void frmQVT签报审批::setButtons(bool agree, bool disagree, bool opinions, bool addStep)
{
    Command1->setEnabled(agree);
    Command2->setEnabled(disagree);
    Command3->setEnabled(opinions);
    Command4->setEnabled(addStep);
}

// Empties the report panel, switches the decision buttons off and closes the add-step panel, whose
// rows belong to the step shown before. Text1Tag and the household list are left as they are; a
// caller that leaves the report has to clear the one and hide the other.
void frmQVT签报审批::清空签报显示()
{
    setButtons(false, false, false, false);
    Label1_0->clear();
    ListView1->clear();
    Text1->clear();
    Text2->clear();
    Text3->clear();
    Text6->clear();
    Text8->clear();
    for (QLineEdit *b : Text4)
        b->clear();
    for (QLineEdit *b : Text5)
        b->clear();
    for (QLineEdit *b : Text10)
        b->clear();
    for (QLineEdit *b : Text11)
        b->clear();
    for (QGroupBox *f : {Frame2, Frame3, Frame4, Frame6})
        f->hide();
    Label1_19->hide();
    Label1_19->clear();
    Picture3->hide();
    // Without a shown node the decision and confirm handlers return at once.
    m_shownNode = nullptr;
}

// Empties the panel first, whatever was clicked. An estate node therefore leaves it empty, and a
// report node fills it again through 显示签报单.
void frmQVT签报审批::TreeView1_NodeClick(QTreeWidgetItem *node)
{
    清空签报显示();
    Text1Tag.clear();
    Picture4->hide();
    if (!node)
        return;
    const QString key = node->data(0, NodeKeyRole).toString();
    if (key.startsWith(QLatin1Char('G')))
        return;
    Hourglass wait;
    显示签报单(key);
}

void frmQVT签报审批::显示签报单(const QString &key)
{
    清空签报显示();
    QTreeWidgetItem *node = TreeView1->currentItem();
    // Goes on only if the node asked for is also the current one, since the number, tag and step
    // id are all read from that node.
    if (!node || node->data(0, NodeKeyRole).toString() != key)
        return;
    const QString text = node->text(0);
    // The node text starts with the report number, ended by a space: "A7 更名签报(x)" gives "A7". A
    // text without a space is taken whole.
    const QString number = text.left(text.indexOf(QLatin1Char(' ')) < 0 ? text.size() : text.indexOf(QLatin1Char(' ')));
    Text1Tag.clear();
    Label1_19->hide();
    const db::Db &db = db::main();
    try {
        const auto header = approval::ReadReportHeader(db, number);
        if (header) {
            Text1Tag = header->number;
            Label1_0->setText(header->caption());
            Text1->setPlainText(header->reason);
            Text2->setText(header->drafter);
            Text3->setText(dateText(header->drafted));
            Text6->setText(dateText(header->submitted));
            CurrentDeptCategory = header->deptCategory;
            // Every report shown sets its kind: a kind the approval does not
            // know is kept as it is, so that no decision follows another
            // report's path.
            CurrentReportKind = header->kind;
            // Only these three kinds have details of their own. Any other kind shows the common
            // head and its attachments, with the kind frames hidden.
            if (header->kind == u8("减免签报")) {
                Label1_19->setText(u8("签报性质：") + header->nature);
                Label1_19->show();
                减免签报显示(header->detail, header->number);
            } else if (header->kind == u8("收费标准调整")) {
                Frame3->show();
                Frame3->raise();
                Text10[0]->setText(header->feeItem + QLatin1Char(' ') + header->feeItemName);
                Text10[1]->setText(dateText(header->adjustDate));
                Text10[2]->setText(header->method);
                Text10[3]->setText(header->precision);
            } else if (header->kind == u8("更名签报")) {
                更名签报显示(header->number);
            }
            const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
            int cellW = AttachmentCellWidth;
            for (const AttachmentItem &a : LoadAttachments(db, header->number)) {
                auto *item = new QListWidgetItem(fileIcon, a.text, ListView1);
                // The row id goes with the item, so that a double click opens exactly this
                // attachment even when two have the same name.
                item->setData(Qt::UserRole, a.rowId);
                cellW = qMax(cellW, ListView1->fontMetrics().horizontalAdvance(a.text) + 16);
            }
            // The cells are as wide as the longest name, so that no name is cut.
            ListView1->setGridSize(QSize(qMin(cellW, ListView1->contentsRect().width()), AttachmentCellHeight));
        }
        // The tag "1,0,2" gives flow step 1 and order 2. value() returns an empty text for a part
        // that is not there, so a short tag does no harm.
        CurrentStepInfo = node->data(0, NodeTagRole).toString().split(QLatin1Char(','));
        Picture1Tag = CurrentStepInfo.value(0);
        Picture3Tag = CurrentStepInfo.value(2);
        const auto b = approval::StepButtons(db, number, header.has_value(), node->data(0, NodeStepIdRole).toLongLong());
        if (b.auxiliaryPending)
            ui::MsgBox(approval::PendingAuxiliaryMessage(), ui::vbOKOnly);
        setButtons(b.agree, b.disagree, b.opinions, b.addStep);
        // Set last, and only for a report that was found. After an error on the way it stays null,
        // and nothing can be decided on a panel that is only partly filled.
        if (header)
            m_shownNode = node;
    } catch (const db::Error &e) {
        errorBox(e);
    }
}

void frmQVT签报审批::减免签报显示(const QString &typeDetail, const QString &number)
{
    // Only this exact text selects the one-time frame; any other detail is shown as a long-term
    // reduction.
    const bool oneTime = typeDetail == u8("一次性减免");
    QGroupBox *shown = oneTime ? Frame4 : Frame2;
    (oneTime ? Frame2 : Frame4)->hide();
    shown->show();
    shown->raise();
    // The frame is already visible at this point. A report without a reduction row shows it with
    // empty boxes, because the boxes were cleared before.
    const auto r = approval::ReadReduction(db::main(), number);
    if (!r)
        return;
    if (oneTime) {
        Text4[0]->setText(r->item);
        Text4[1]->setText(dateText(r->date));
        // A one-time reduction covers whole months, so the day is left out of its first and last
        // date.
        Text4[2]->setText(r->from.isValid() ? r->from.toString(QStringLiteral("yyyy-MM")) : QString());
        Text4[3]->setText(r->to.isValid() ? r->to.toString(QStringLiteral("yyyy-MM")) : QString());
        Text4[4]->setText(r->oldAmount);
        // The waived amount comes before the amount still to be paid, following the captions 减免金额
        // and 实收金额 set in build.
        Text4[5]->setText(r->reduced);
        Text4[6]->setText(r->amount);
    } else {
        Text5[0]->setText(r->item);
        Text5[1]->setText(dateText(r->date));
        Text5[2]->setText(r->standard);
        Text5[3]->setText(r->oldAmount);
        Text5[4]->setText(r->amount);
        Text5[5]->setText(r->method);
    }
}

// Hides the three other kind frames before showing its own, as they share one place. Without a
// rename row the boxes stay empty.
void frmQVT签报审批::更名签报显示(const QString &number)
{
    Frame4->hide();
    Frame2->hide();
    Frame3->hide();
    Frame6->show();
    Frame6->raise();
    const auto r = approval::ReadRename(db::main(), number);
    if (!r)
        return;
    Text11[0]->setText(r->oldName);
    Text11[1]->setText(r->newName);
    Text11[2]->setText(dateText(r->changed));
}

void frmQVT签报审批::显示清单(const QString &number)
{
    // An address wider than its column gets a taller row. Its characters'
    // advances added up (each character measured once) bound its width from
    // above: only an address whose bound passes the column is measured whole.
    const QFontMetrics fm(font());
    // Stored widths hold for one font only, so a change of font drops them all.
    if (m_advancesFont != font()) {
        m_advancesFont = font();
        for (auto &page : m_advances)
            page.reset();
    }
    const int col1 = platform::TwipsToPixelsX(4800);
    // Widths are kept in pages of 256 characters, made when first needed. The high byte picks the
    // page and the low byte the slot: U+0041 is slot 0x41 of page 0. A slot of -1 has not been
    // measured yet.
    auto advance = [&](QChar c) {
        auto &page = m_advances[c.unicode() >> 8];
        if (!page) {
            page = std::make_unique<std::array<qint16, 256>>();
            page->fill(-1);
        }
        qint16 &a = (*page)[c.unicode() & 0xFF];
        // The width is held within 0 and 0x7FFF, so that it fits the 16-bit slot and never looks
        // like the mark for "not measured".
        if (a < 0)
            a = qint16(qBound(0, fm.horizontalAdvance(c), 0x7FFF));
        return int(a);
    };
    auto wide = [&](QStringView text) {
        int width = 0;
        for (const QChar c : text) {
            // Half of a surrogate pair has no width of its own, so a text with such a character is
            // measured whole straight away.
            if (c.isSurrogate())
                return fm.horizontalAdvance(text.toString()) > col1;
            width += advance(c);
        }
        return width > col1 && fm.horizontalAdvance(text.toString()) > col1;
    };
    platform::FlexGridRows rows(MSFlexGrid3->Cols());
    QList<int> tall;
    approval::ReadHouseholdLines(db::main(), number, [&](const approval::HouseholdLineView &l) {
        rows.addRow();
        // The count after addRow is the running number of the line. It is also the line's row in
        // the grid, where row 0 is the heading, and is used as such for the row heights below.
        const int row = rows.rows();
        char16_t digits[24];
        const QStringView cells[] = {common::WholeNumberText(row, digits), l.address, l.oldAmount, l.newAmount,
                                     l.difference, l.unitPrice, l.grade, l.roomId, l.lineId};
        // The views in `l` are good only during this call, so their texts go into `rows` here. Of
        // the line itself nothing but its row number is kept.
        for (int c = 0; c < 9; ++c)
            rows.setText(c, cells[c]);
        if (wide(l.address))
            tall << row;
    });
    // Heights belong to rows that exist, so they are set after the fill. Drawing stays off across
    // both, so the grid is painted once in its final form.
    MSFlexGrid3->setRedraw(false);
    MSFlexGrid3->Fill(rows);
    for (int row : std::as_const(tall))
        MSFlexGrid3->setRowHeight(row, 500);
    MSFlexGrid3->setRedraw(true);
}

// The panel comes up only after the lines were read; after an error the report stays in view.
void frmQVT签报审批::Command12_Click()
{
    Hourglass wait;
    try {
        显示清单(Text1Tag);
    } catch (const db::Error &e) {
        errorBox(e);
        return;
    }
    Picture4->show();
    Picture4->raise();
}

void frmQVT签报审批::ListView1_DblClick()
{
    QListWidgetItem *item = ListView1->currentItem();
    if (!item || Text1Tag.isEmpty())
        return;
    try {
        OpenAttachment(db::main(), Text1Tag, AttachmentItem{item->text(), item->data(Qt::UserRole).toLongLong()});
    } catch (const std::exception &e) {
        ui::MsgBox(QString::fromUtf8(e.what()), ui::vbOKOnly);
    }
}

// Takes a node out of the list and brings its estate up to date. Deleting the node also detaches
// it, so childCount is already the new number: of three reports two remain in the caption, and an
// estate without reports goes as well.
void frmQVT签报审批::removeDecidedNode(QTreeWidgetItem *node)
{
    QTreeWidgetItem *estate = node ? node->parent() : nullptr;
    if (!estate)
        return;
    delete node;
    if (estate->childCount() == 0)
        delete estate;
    else
        estate->setText(0, approval::EstateCaption(estate->data(0, NodeTagRole).toString(), estate->childCount()));
}

void frmQVT签报审批::Command1_Click()
{
    // The current item must still be the node whose report is shown. The arrow keys move the
    // current item without a click, and the panel would then show a different report from the
    // selected one.
    if (Text1Tag.isEmpty() || !m_shownNode || TreeView1->currentItem() != m_shownNode)
        return;
    // The default opinion is put in the box before deciding, so the user sees the text that is
    // passed on.
    if (Text8->toPlainText().isEmpty())
        Text8->setPlainText(u8("同意"));
    decide(true);
}

void frmQVT签报审批::Command2_Click()
{
    if (Text1Tag.isEmpty() || !m_shownNode || TreeView1->currentItem() != m_shownNode)
        return;
    // Asks for an opinion before anything is sent. Unlike agreeing, disagreeing has no default
    // text.
    if (Text8->toPlainText().isEmpty()) {
        ui::MsgBox(approval::BlankDisagreeMessage(), ui::vbInformation, QApplication::applicationName());
        return;
    }
    decide(false);
}

// Records the decision and then takes the step out of the list. The callers make sure that a node
// is shown, so m_shownNode is not tested here.
void frmQVT签报审批::decide(bool agree)
{
    // The step of the selected node whose report is shown; the module reads
    // everything else from the step's and the report's own rows.
    QTreeWidgetItem *node = m_shownNode;
    const qint64 step = node->data(0, NodeStepIdRole).toLongLong();
    // The server's date read for it is part of the decision; one that could
    // not be read has said so.
    const db::SaveAction saving;
    const QDate today = ::GetServerDate();
    // Without a valid server date nothing is sent; the local clock is not used in its place.
    if (!today.isValid())
        return;
    try {
        const auto r = agree ? approval::Agree(db::main(), step, Text8->toPlainText(), today)
                             : approval::Disagree(db::main(), step, Text8->toPlainText(), today);
        if (!r.done) {
            ui::MsgBox(r.message, ui::vbInformation, QApplication::applicationName());
            // A stale step can no longer be decided, so after the message it leaves the list like
            // a decided one. After any other refusal the report and the typed opinion stay, so the
            // user can try again.
            if (!r.stale)
                return;
        }
    } catch (const db::Error &e) {
        errorBox(e);
        return;
    }
    // This deletes the node that m_shownNode points to, and 清空签报显示 then resets the pointer.
    // Nothing may use m_shownNode between the two.
    removeDecidedNode(node);
    清空签报显示();
    Text1Tag.clear();
}

// Lists the steps of the shown report with their opinions. An undecided step gets an empty date,
// and a decided one shows its day without the time.
void frmQVT签报审批::Command3_Click()
{
    const auto steps = ProgressSteps(db::main(), Text1Tag);
    platform::FlexGridRows rows(MSFlexGrid2->Cols());
    rows.reserve(int(steps.size()), 12);
    for (int i = 0; i < steps.size(); ++i) {
        const ProgressStep &s = steps[i];
        const QString cells[] = {QString::number(i + 1), s.approver,
                                 s.decided() ? s.date.date().toString(QStringLiteral("yyyy-MM-dd")) : QString(), s.opinion,
                                 s.agreedMark()};
        rows.addRow();
        for (int c = 0; c < 5; ++c)
            rows.setText(c, cells[c]);
    }
    MSFlexGrid2->setRedraw(false);
    MSFlexGrid2->Fill(rows);
    MSFlexGrid2->setRedraw(true);
    // The opinions panel takes over the exact place of the detail panel and covers it until it is
    // closed.
    Frame5->setGeometry(Frame1->geometry());
    Frame5->show();
    Frame5->raise();
}

void frmQVT签报审批::MSFlexGrid2_Click()
{
    const int row = MSFlexGrid2->Row();
    // Row 0 is the heading and has no opinion to show.
    if (row < 1)
        return;
    Text7->setPlainText(MSFlexGrid2->TextMatrix(row, 3));
    Label2_10->setText(MSFlexGrid2->TextMatrix(row, 1) + u8(" 的审批意见"));
    // The selection is stretched from the first to the last column, so that the whole row is
    // marked and not just the clicked cell.
    MSFlexGrid2->setCol(0);
    MSFlexGrid2->setColSel(MSFlexGrid2->Cols() - 1);
}

} // namespace signreports::gui

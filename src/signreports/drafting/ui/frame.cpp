/*
 * Builds and runs a drafting window: a tree of reports by state on the left, an entry area and
 * button row on the right, a household picker and a progress panel laid over them. The constructor
 * makes the controls; finishLoading() then reads the choices and open reports. A click in the
 * state tree empties the entry area, then fills a closed group or loads a report. The node's key,
 * a state letter and an id, ties this together: it picks the enabled buttons, gives submit and
 * void their id, and finds nodes again through m_nodes. Derived windows add their own fields
 * through resetKindFields() and showKindDetails().
 */
#include "frame.h"

#include "images.h"

#include "common/inputfilters.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/storedchoice.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace signreports::gui {

using platform::TwipsToPixelsX;
using platform::TwipsToPixelsY;

namespace {

QString u8(const char *s) { return QString::fromUtf8(s); }

// Takes its position and size in twips, like every layout number in build(), and converts across
// and down separately because the two directions can have different pixel densities.
void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height));
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// The key's role is also the base for a household node's further values: +1 is the name, +2 the
// room id and +3 the household id. Readers such as checkedPickerRooms() count on these offsets.
const int kKeyRole = Qt::UserRole;

// A null item gives an empty key, so callers can pass currentItem() without a test of their own.
QString keyOf(const QTreeWidgetItem *item) { return item ? item->data(0, kKeyRole).toString() : QString(); }

// A tree node whose column-0 values (text, icon, key and the like) are
// answered from members, not stored role by role: a list of thousands of
// nodes is made without a value list per node. A value set later is kept
// and answered instead.
class MemberNode : public QTreeWidgetItem {
public:
    // A value set later wins over the one worked out from the members. Columns other than 0 and
    // roles the node does not own, the check state among them, go to the ordinary item storage.
    QVariant data(int column, int role) const override
    {
        if (column == 0 && owns(role)) {
            if (const QVariant *v = changed(role))
                return *v;
            return own(role);
        }
        return QTreeWidgetItem::data(column, role);
    }
    void setData(int column, int role, const QVariant &value) override
    {
        if (column != 0 || !owns(role))
            return QTreeWidgetItem::setData(column, role, value);
        // Edit and display text are one value, as in QTreeWidgetItem itself: a text set under
        // either role is stored as DisplayRole, and changed() folds the role the same way when it
        // looks it up.
        const int r = role == Qt::EditRole ? int(Qt::DisplayRole) : role;
        for (auto &c : m_changed)
            if (c.first == r) {
                c.second = value;
                emitDataChanged();
                return;
            }
        m_changed.append({r, value});
        // The base class's setData() is bypassed for owned roles, so the node has to tell the view
        // itself; without this call the row would keep its old drawing.
        emitDataChanged();
    }

protected:
    explicit MemberNode(int type = Type) : QTreeWidgetItem(type) {}
    // Whether the node answers `role` of column 0 itself, and its value.
    virtual bool owns(int role) const = 0;
    // Called by data() for roles that owns() accepted and that have no changed value, so an
    // implementation may let its last role fall to the default branch.
    virtual QVariant own(int role) const = 0;
    // A value of column 0 set after the node was made; nullptr when none.
    const QVariant *changed(int role) const
    {
        const int r = role == Qt::EditRole ? int(Qt::DisplayRole) : role;
        for (const auto &c : m_changed)
            if (c.first == r)
                return &c.second;
        return nullptr;
    }

private:
    // A plain list searched from the front: it holds at most one entry per owned role, and stays
    // empty for a node that is never changed.
    QList<QPair<int, QVariant>> m_changed; // values set after the node was made
};

// A household node of the picker: its text, key, name, room, household and
// icon (an estate has thousands of households: a node holds the household as
// read, its text and key are put together only when asked for, and the icon
// is the one all household nodes share).
class PickerHouseholdNode : public MemberNode {
public:
    // The type number lets checkedPickerRooms() recognise these nodes through type() and cast them
    // without a dynamic_cast. It has to stay different from the type of other items put into the
    // picker tree.
    static constexpr int NodeType = QTreeWidgetItem::UserType + 1;
    explicit PickerHouseholdNode(PickerHousehold &&h) : MemberNode(NodeType), m_h(std::move(h)) {}
    // The key and the room as data() answers them, without a value made (nor
    // the key's text looked at: its letter is kept beside it).
    bool keyStartsWith(QChar c) const
    {
        if (const QVariant *v = changed(kKeyRole))
            return v->toString().startsWith(c);
        return m_h.keyLetter() == c;
    }
    qint64 roomId() const
    {
        if (const QVariant *v = changed(kKeyRole + 2))
            return v->toLongLong();
        return m_h.roomId;
    }
    // Column 0's check state as checkState(0) answers it: kept beside the
    // item's own value each time that is set, so that going over thousands
    // of ticked nodes reads no more than the nodes.
    Qt::CheckState checked() const { return childCount() ? checkState(0) : m_checked; }
    void setData(int column, int role, const QVariant &value) override
    {
        // The base call comes first because the copy below is read back from the item's stored
        // value, not taken from the argument.
        MemberNode::setData(column, role, value);
        if (column == 0 && role == Qt::CheckStateRole)
            m_checked = qvariant_cast<Qt::CheckState>(QTreeWidgetItem::data(0, Qt::CheckStateRole));
    }

protected:
    bool owns(int role) const override
    {
        // The check state is left out on purpose of this list: it must reach the ordinary item
        // storage, from which setData() refreshes m_checked. Adding it here would send it to the
        // changed values instead.
        return role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::DecorationRole
               || (role >= kKeyRole && role <= kKeyRole + 3);
    }
    QVariant own(int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return m_h.text();
        case Qt::DecorationRole: return Picture(2);
        case kKeyRole: return m_h.key();
        case kKeyRole + 1: return m_h.name();
        case kKeyRole + 2: return m_h.roomId;
        // Only kKeyRole + 3 gets this far, because data() asks owns() first.
        default: return m_h.householdId;
        }
    }

private:
    PickerHousehold m_h;
    Qt::CheckState m_checked = Qt::Unchecked;
};

// A report node of the state tree: its text, icon and key (a closed group
// holds thousands of reports; their texts are put together only when asked
// for, as the rows shown are drawn).
class ReportTreeNode : public MemberNode {
public:
    ReportTreeNode(const ReportNode &n, const QIcon &icon) : m_n(n), m_icon(icon) {}

protected:
    bool owns(int role) const override
    {
        return role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::DecorationRole || role == kKeyRole;
    }
    QVariant own(int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return m_n.text();
        case Qt::DecorationRole: return m_icon;
        default: return m_n.key();
        }
    }

private:
    ReportNode m_n;
    QIcon m_icon;
};

// The error box of the windows' handlers.
QString errorText(const db::Error &e)
{
    return db::ErrorBoxText(e.description(), u8("错误号：") + e.number() + QLatin1Char('\n') + u8("错误描述：") + e.description());
}

} // namespace

// Only the controls are made here. The reading waits for finishLoading(), which ends up in
// resetKindFields(): during this constructor the derived window does not exist yet, so a virtual
// call could not reach its version.
SignReportFrame::SignReportFrame(const FrameConfig &config, QWidget *parent) : QWidget(parent), m_cfg(config)
{
    setObjectName(m_cfg.objectName);
    setWindowTitle(m_cfg.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    build();
}

SignReportFrame::~SignReportFrame() = default;

void SignReportFrame::build()
{
    const int W = m_cfg.clientTwips.width();
    const int H = m_cfg.clientTwips.height();
    setFixedSize(TwipsToPixelsX(W), TwipsToPixelsY(H));
    // The left column is measured from the bottom up, in twips. With H = 9000 and a status bar,
    // buttonTop is 9000 - 315 - 555 = 8130 and rangeTop is 8130 - 1035 - 60 = 7035. With the title
    // label the tree starts at 390 and is 7035 - 390 - 60 = 6585 high.
    const int statusH = m_cfg.statusBar ? 315 : 0;
    const int buttonTop = H - statusH - 555;
    const int leftW = 3900;
    const int rangeH = 1035;
    const int rangeTop = buttonTop - rangeH - 60;

    int treeTop = 60;
    if (m_cfg.titleLabel) {
        TitleLabel = new QLabel(u8("减免签报列表"), this);
        TitleLabel->setObjectName(QStringLiteral("Label1_13"));
        place(TitleLabel, 60, 60, leftW, 300);
        treeTop = 390;
    }
    TreeView2 = new QTreeWidget(this);
    TreeView2->setObjectName(QStringLiteral("TreeView2"));
    TreeView2->setHeaderHidden(true);
    TreeView2->setIconSize(QSize(16, 16));
    place(TreeView2, 60, treeTop, leftW, rangeTop - treeTop - 60);
    connect(TreeView2, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int) {
        if (!m_fillingTree)
            TreeView2_NodeClick(item);
    });

    Frame5 = new QFrame(this);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    Frame5->setFrameShape(QFrame::StyledPanel);
    place(Frame5, 60, rangeTop, leftW, rangeH);
    auto *rg = new QGridLayout(Frame5);
    RangeLabel = new QLabel(u8("列表范围"), Frame5);
    RangeLabel->setObjectName(m_cfg.rangeLabel);
    Combo4 = new QComboBox(Frame5);
    Combo4->setObjectName(QStringLiteral("Combo4"));
    Combo4->addItems(ListRangeItems());
    // No range is chosen until finishLoading() sets the first one.
    Combo4->setCurrentIndex(-1);
    CustomMonthLabel = new QLabel(u8("自定义年月"), Frame5);
    CustomMonthLabel->setObjectName(m_cfg.customMonthLabel);
    Text14 = new QLineEdit(QStringLiteral("Text14"), Frame5);
    Text14->setObjectName(QStringLiteral("Text14"));
    // Six characters are the length of a month written as yyyyMM, such as 202403, which is also
    // the form finishLoading() puts in.
    Text14->setMaxLength(6);
    Text14->setEnabled(false);
    CustomMonthLabel->setEnabled(false);
    Command13 = button(Frame5, QStringLiteral("Command13"), u8("刷新"));
    rg->addWidget(RangeLabel, 0, 0);
    rg->addWidget(Combo4, 0, 1);
    rg->addWidget(CustomMonthLabel, 1, 0);
    rg->addWidget(Text14, 1, 1);
    rg->addWidget(Command13, 0, 2, 2, 1);
    // The activated signal comes from the user's choice and not from setCurrentIndex(), so code
    // that sets the index itself has to call Combo4_Click() afterwards, as finishLoading() does.
    connect(Combo4, &QComboBox::activated, this, [this](int) { Combo4_Click(); });
    connect(Command13, &QPushButton::clicked, this, [this] { refresh(); });

    // The entry area.
    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFrameShape(QFrame::StyledPanel);
    // The frame starts at 3900 + 150 = 4050 and is W - 4140 wide, so it ends at W - 90. The close
    // button ends there too: W - 1190 + 1100.
    place(Frame2, leftW + 150, 60, W - leftW - 240, buttonTop - 120);
    buildEntryCommon();

    // The button row.
    const QList<QPair<QPushButton **, QPair<QString, QString>>> row = {
        {&NewButton, {m_cfg.newButton, u8("新签报")}},       {&SaveButton, {m_cfg.saveButton, u8("确定")}},
        {&VoidButton, {m_cfg.voidButton, u8("作废")}},       {&SubmitButton, {m_cfg.submitButton, u8("提交发送")}},
        {&ProcessButton, {m_cfg.processButton, u8("数据处理")}},
    };
    // The buttons are 1100 wide and set 1200 apart, which leaves gaps of 100: the first stands at
    // 4050, the second at 5250, the fifth at 8850.
    int x = leftW + 150;
    for (const auto &b : row) {
        *b.first = button(this, b.second.first, b.second.second);
        place(*b.first, x, buttonTop, 1100, 435);
        x += 1200;
    }
    CloseButton = button(this, m_cfg.closeButton, u8("关闭"));
    place(CloseButton, W - 1190, buttonTop, 1100, 435);
    SubmitButton->setEnabled(false);
    VoidButton->setEnabled(false);
    ProcessButton->setEnabled(false);
    // SaveButton and ProcessButton are not connected here. What they do depends on the kind of
    // report, so a derived window has to connect them itself.
    connect(NewButton, &QPushButton::clicked, this, [this] { newReport(); });
    connect(SubmitButton, &QPushButton::clicked, this, [this] { submit(); });
    connect(VoidButton, &QPushButton::clicked, this, [this] { voidReport(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });

    if (m_cfg.statusBar) {
        StatusBar1 = new QStatusBar(this);
        StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
        StatusBar1->setSizeGripEnabled(false);
        // Stretch factors, not pixels: the first panel takes half of the shared width and the
        // other three a sixth each. The clock finds its two labels by the object names Panel2 and
        // Panel3, so those names must stay as they are.
        const int widths[] = {6, 2, 2, 2};
        for (int i = 0; i < 4; ++i) {
            auto *panel = new QLabel(StatusBar1);
            panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
            StatusBar1->addPermanentWidget(panel, widths[i]);
        }
        place(StatusBar1, 0, H - statusH, W, statusH);
        // The server's date and time, blank until the loading reads them
        // (a server that does not answer is said once, by the loading).
        m_clock = new common::ServerClock(StatusBar1->findChild<QLabel *>(QStringLiteral("Panel2")),
                                          StatusBar1->findChild<QLabel *>(QStringLiteral("Panel3")), QLocale::ShortFormat, 1000,
                                          this);
    }
    // This has to come last: the panels take their geometry from TreeView2, Frame5, Frame2 and, if
    // there is one, TitleLabel.
    buildPanels();
}

void SignReportFrame::buildEntryCommon()
{
    auto *v = new QVBoxLayout(Frame2);
    Picture1 = new QFrame(Frame2);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    QPalette pal = Picture1->palette();
    pal.setColor(QPalette::Window, QColor(0, 64, 128));
    pal.setColor(QPalette::WindowText, Qt::white);
    Picture1->setPalette(pal);
    auto *ps = new QHBoxLayout(Picture1);
    TitleStrip = new QLabel(m_cfg.titleStripDefault, Picture1);
    TitleStrip->setObjectName(m_cfg.titleStripLabel);
    TitleStrip->setAlignment(Qt::AlignCenter);
    QFont tf = TitleStrip->font();
    tf.setBold(true);
    tf.setPointSize(tf.pointSize() + 2);
    TitleStrip->setFont(tf);
    ps->addWidget(TitleStrip);
    v->addWidget(Picture1);

    auto *g = new QGridLayout;
    NumberBox = new QLineEdit(Frame2);
    NumberBox->setObjectName(m_cfg.numberBox);
    NumberBox->setReadOnly(true);
    Placeholder = new QLabel(u8("<保存时自动获取>"), Frame2);
    Placeholder->setObjectName(m_cfg.placeholderLabel);
    VoidMarkLabel = new VoidMark(Frame2);
    VoidMarkLabel->setObjectName(m_cfg.voidMarkLabel);
    VoidMarkLabel->setFixedSize(TwipsToPixelsX(1300), TwipsToPixelsY(500));
    VoidMarkLabel->hide();
    DrafterBox = new QLineEdit(Frame2);
    DrafterBox->setObjectName(m_cfg.drafterBox);
    DrafterBox->setReadOnly(true);
    DraftDate = new QDateTimeEdit(Frame2);
    DraftDate->setObjectName(m_cfg.draftDatePicker);
    DraftDate->setCalendarPopup(true);
    // The name-change kind shows the time of day as well; the other kinds show the date alone.
    DraftDate->setDisplayFormat(m_cfg.kind == Kind::NameChange ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                               : QStringLiteral("yyyy-MM-dd"));
    ReasonBox = new QPlainTextEdit(Frame2);
    ReasonBox->setObjectName(m_cfg.reasonBox);
    ReasonBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ReasonBox->setFixedHeight(TwipsToPixelsY(900));
    g->addWidget(new QLabel(u8("签报文号"), Frame2), 0, 0);
    g->addWidget(NumberBox, 0, 1);
    g->addWidget(Placeholder, 0, 2);
    g->addWidget(VoidMarkLabel, 0, 3);
    g->addWidget(new QLabel(u8("拟稿人"), Frame2), 1, 0);
    g->addWidget(DrafterBox, 1, 1);
    g->addWidget(new QLabel(u8("拟稿日期"), Frame2), 1, 2);
    g->addWidget(DraftDate, 1, 3);
    g->addWidget(new QLabel(u8("事由"), Frame2), 2, 0, Qt::AlignTop);
    g->addWidget(ReasonBox, 2, 1, 1, 3);
    v->addLayout(g);

    // An empty container between the common fields and the attachments, meant for the fields of
    // the derived window. Its stretch of 1 gives it the height the fixed parts leave over.
    m_body = new QWidget(Frame2);
    m_body->setObjectName(QStringLiteral("KindFields"));
    v->addWidget(m_body, 1);

    auto *a = new QGridLayout;
    ListView1 = new QListWidget(Frame2);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewMode(QListView::ListMode);
    ListView1->setFixedHeight(TwipsToPixelsY(800));
    AddAttachment = button(Frame2, m_cfg.addAttachmentButton, u8("添加附件"));
    DeleteAttachment = button(Frame2, m_cfg.deleteAttachmentButton, u8("删除附件"));
    ShowProgress = button(Frame2, m_cfg.showProgressButton, u8("查看审批情况"));
    a->addWidget(new QLabel(u8("附件"), Frame2), 0, 0, Qt::AlignTop);
    a->addWidget(ListView1, 0, 1, 3, 1);
    a->addWidget(AddAttachment, 0, 2);
    a->addWidget(DeleteAttachment, 1, 2);
    a->addWidget(ShowProgress, 2, 2);
    v->addLayout(a);
    connect(AddAttachment, &QPushButton::clicked, this, [this] { addAttachment(); });
    connect(DeleteAttachment, &QPushButton::clicked, this, [this] { deleteAttachment(); });
    connect(ListView1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *) { openAttachment(); });
    connect(ShowProgress, &QPushButton::clicked, this, [this] { showProgress(); });
}

void SignReportFrame::buildPanels()
{
    if (!m_cfg.pickerPanel.isEmpty()) {
        PickerPanel = new QFrame(this);
        PickerPanel->setObjectName(m_cfg.pickerPanel);
        PickerPanel->setFrameShape(QFrame::Panel);
        PickerPanel->setFrameShadow(QFrame::Raised);
        PickerPanel->setAutoFillBackground(true);
        // The panel covers the whole left column, from the title label, or the tree if there is no
        // label, down to the bottom of the range frame. It stays hidden until newReport() raises
        // it.
        PickerPanel->setGeometry(TreeView2->x(), TitleLabel ? TitleLabel->y() : TreeView2->y(), TreeView2->width(),
                                 Frame5->geometry().bottom() - (TitleLabel ? TitleLabel->y() : TreeView2->y()));
        auto *pv = new QVBoxLayout(PickerPanel);
        pv->addWidget(new QLabel(m_cfg.pickerEstateCaption, PickerPanel));
        Combo1 = new QComboBox(PickerPanel);
        pv->addWidget(Combo1);
        pv->addWidget(new QLabel(m_cfg.pickerTreeCaption, PickerPanel));
        TreeView1 = new QTreeWidget(PickerPanel);
        pv->addWidget(TreeView1, 1);
        PickerPanel->hide();
    } else {
        // Without a panel the two controls still have to exist, because finishLoading(),
        // estateCode() and checkedPickerRooms() use them without a null test. They are children of
        // the window itself and get no position here.
        Combo1 = new QComboBox(this);
        TreeView1 = new QTreeWidget(this);
    }
    Combo1->setObjectName(QStringLiteral("Combo1"));
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setIconSize(QSize(16, 16));
    // The signal is sent for a choice by the user, so clearing and refilling the combo while
    // loading does not read a picker tree.
    connect(Combo1, &QComboBox::activated, this, [this](int) { fillPicker(true); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int) { householdClicked(item); });

    ProgressPanel = new QFrame(this);
    ProgressPanel->setObjectName(m_cfg.progressPanel);
    ProgressPanel->setFrameShape(QFrame::Panel);
    ProgressPanel->setFrameShadow(QFrame::Raised);
    ProgressPanel->setAutoFillBackground(true);
    // The panel lies over the lower two thirds of the entry area: for a frame 300 pixels high its
    // top moves down by 100 and 200 remain.
    ProgressPanel->setGeometry(Frame2->geometry().adjusted(0, Frame2->height() / 3, 0, 0));
    auto *gv = new QVBoxLayout(ProgressPanel);
    MSFlexGrid2 = new platform::FlexGrid(ProgressPanel);
    MSFlexGrid2->setObjectName(QStringLiteral("MSFlexGrid2"));
    gv->addWidget(MSFlexGrid2, 1);
    CloseProgress = button(ProgressPanel, m_cfg.closeProgressButton, u8("关闭窗口"));
    gv->addWidget(CloseProgress, 0, Qt::AlignRight);
    connect(CloseProgress, &QPushButton::clicked, ProgressPanel, &QWidget::hide);
    // An empty list of steps still sets up the headings and column widths, so the grid has its
    // layout before any report's progress is read.
    fillProgress({});
    ProgressPanel->hide();
}

// The derived window calls this once its own controls exist, since resetEntry() reaches into them.
// The function passed in reads the choices of that kind and may be empty. It is captured by copy
// because the loading can run again after this call has returned.
void SignReportFrame::finishLoading(const std::function<void()> &kindLookups)
{
    // Loading: the kind's choices, estates, trees, drafter, custom month,
    // lists, list range; all of them or none. A window that did not load
    // says why and stays open saying what it could not read; its 刷新 and
    // its activation read it all again, and until then it saves nothing.
    ui::LoadWindowStaysOpen(this, u8("签报列表和选择项"), [this, kindLookups] {
        if (kindLookups)
            kindLookups();
        Combo1->clear();
        Combo1->addItems(EstateEntries(db::main(), SessionDeptNo));
        // addItems() on an empty combo selects the first entry. Taking the selection away again
        // means no estate counts as chosen until the user picks one.
        Combo1->setCurrentIndex(-1);
        TreeView1->clear();
        DrafterBox->setText(SessionEmployeeName);
        // One reading of the server's time serves the clock, the custom month and the draft date,
        // so they cannot fall on different days around midnight.
        const QDateTime server = common::ServerDateTime(db::main());
        if (m_clock)
            m_clock->set(server);
        const QDate today = server.date();
        Text14->setText(today.toString(QStringLiteral("yyyyMM")));
        resetEntry(today);
        签报列表();
        Combo4->setCurrentIndex(0);
        // Setting the index sends no activated signal, so the state of the custom month box has to
        // be brought in line by hand.
        Combo4_Click();
    }, [](const std::exception &e) {
        // A database error is shown with its number and description; any other exception has just
        // its what() text.
        const auto *dbe = dynamic_cast<const db::Error *>(&e);
        ui::MsgBox(dbe ? errorText(*dbe) : QString::fromUtf8(e.what()), ui::vbInformation, QApplication::applicationName());
    });
}

void SignReportFrame::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // This sets m_sub, which the placing below needs. It is done on showing because the window is
    // put into its sub-window only after it has been constructed.
    hookActivation();
    // The fee-reduction and owner-name-change windows open in the middle of
    // the main window's area, never above or left of it, so that a window
    // opened beside another one keeps its bottom edge in view.
    if (!m_placed && m_sub && m_sub->mdiArea() && m_cfg.kind != Kind::Adjustment) {
        m_placed = true;
        const QWidget *client = m_sub->mdiArea()->viewport();
        // A client area 1200 wide and a window 1000 wide give a left edge of 100; with a client
        // area of 800 the result would be -100 and is raised to 0. m_placed keeps a later show
        // from undoing a move by the user.
        m_sub->move(qMax(0, (client->width() - m_sub->width()) / 2), qMax(0, (client->height() - m_sub->height()) / 2));
    }
}

void SignReportFrame::hookActivation()
{
    if (m_hooked)
        return;
    // Climbs to the nearest sub-window and stops there. If that one is not in an MDI area yet,
    // m_hooked stays false and the next show tries again.
    for (QWidget *p = parentWidget(); p; p = p->parentWidget()) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p)) {
            m_sub = sub;
            if (sub->mdiArea()) {
                m_hooked = true;
                // The watch belongs to the screen the frame is part of.
                QPointer<SignReportFrame> self(this);
                // The callback may outlive the frame, so it holds a QPointer, which turns null
                // when the frame is destroyed, instead of a bare this.
                platform::OnMdiActivation(sub->widget(), [self] {
                    if (self)
                        self->activated();
                }, platform::FirstActivation::Now);
            }
            return;
        }
    }
}

// ---- The state tree ------------------------------------------------------------

std::optional<NodeIndex::ReportKey> NodeIndex::reportKey(const QString &key)
{
    // Splits a key such as C123 into the letter and the number 123. Group keys such as CG have no
    // number after the letter, give no report key and are stored under their full text.
    if (key.size() < 2 || !key.at(0).isLetter())
        return std::nullopt;
    const QStringView digits = QStringView(key).mid(1);
    bool ok = false;
    const qint64 id = digits.toLongLong(&ok);
    // The number must read back as the same text. C007 would otherwise become the same entry as
    // C7; this way it is kept as a named key of its own.
    if (!ok || QString::number(id) != digits)
        return std::nullopt;
    return ReportKey{key.at(0).unicode(), id};
}

QTreeWidgetItem *NodeIndex::value(const QString &key) const
{
    // Lookup, insertion and removal all choose the table through reportKey(), so a key is looked
    // for where it was put. An unknown key gives nullptr.
    if (const auto r = reportKey(key))
        return m_reports.value(*r);
    return m_named.value(key);
}

void NodeIndex::insert(const QString &key, QTreeWidgetItem *item)
{
    if (const auto r = reportKey(key))
        m_reports.insert(*r, item);
    else
        m_named.insert(key, item);
}

void NodeIndex::remove(const QString &key)
{
    if (const auto r = reportKey(key))
        m_reports.remove(*r);
    else
        m_named.remove(key);
}

void NodeIndex::clear()
{
    // The index does not own the items, it only forgets the pointers. Whoever deletes a node has
    // to take it out here as well, as moveNode() does.
    m_named.clear();
    m_reports.clear();
}

QTreeWidgetItem *SignReportFrame::node(const QString &key) const { return m_nodes.value(key); }

void SignReportFrame::addReportNodes(QTreeWidgetItem *group, const QList<ReportNode> &nodes)
{
    QList<QTreeWidgetItem *> items;
    items.reserve(nodes.size());
    m_nodes.reserveReports(nodes.size());
    const QIcon icon = Picture(10);
    for (const ReportNode &n : nodes) {
        // The slot refers into the index itself. If it is already filled, the report has a node in
        // the tree and is skipped, so a report listed twice appears once. The reference is used up
        // before the next entry is made, which could move the table.
        QTreeWidgetItem *&slot = m_nodes.report(n.letter, n.id);
        if (slot)
            continue;
        slot = new ReportTreeNode(n, icon);
        items << slot;
    }
    // The nodes are added in one call, so the tree is told once about the whole group and not once
    // per report.
    group->addChildren(items);
}

// Rebuilds the groups and fills the three open ones at once. The closed groups start empty and are
// read by TreeView2_NodeClick() when they are first clicked.
void SignReportFrame::签报列表()
{
    m_fillingTree = true;
    TreeView2->clear();
    // The tree's items have just been deleted, so the pointers in the index have to go with them.
    m_nodes.clear();
    for (const StateGroup &g : StateGroups()) {
        auto *item = new QTreeWidgetItem(TreeView2, QStringList{g.text});
        item->setData(0, kKeyRole, g.key);
        item->setIcon(0, Picture(g.picture));
        if (g.key == QLatin1String("TG"))
            item->setBackground(0, QColor(255, 216, 176));
        else if (g.key == QLatin1String("JS"))
            item->setBackground(0, QColor(185, 255, 185));
        else if (g.key == QLatin1String("ZF"))
            item->setBackground(0, QColor(221, 221, 221));
        m_nodes.insert(g.key, item);
    }
    const QList<ReportNode> open = ListOpenReports(db::main(), SessionEmployeeNo, kindInfo(m_cfg.kind).typeValue);
    // Sorts one query result into three groups: C goes under CG, S under SP and W under WCL. For
    // letters C, S, C, W the groups get two, one and one reports, in the order they were read.
    for (QChar letter : {QLatin1Char('C'), QLatin1Char('S'), QLatin1Char('W')}) {
        QList<ReportNode> of;
        for (const ReportNode &n : open)
            if (n.letter == letter)
                of << n;
        const QString groupKey = letter == QLatin1Char('C') ? QStringLiteral("CG")
                                 : letter == QLatin1Char('S') ? QStringLiteral("SP")
                                                              : QStringLiteral("WCL");
        addReportNodes(m_nodes.value(groupKey), of);
    }
    m_fillingTree = false;
}

// Tells the user about an invalid custom month itself and then returns nothing, so the caller just
// stops.
std::optional<MonthPair> SignReportFrame::listRange(const QDate &today)
{
    const auto pair = ListRangeMonths(Combo4->currentText(), today, Text14->text());
    if (!pair)
        ui::MsgBox(InvalidMonthMessage());
    return pair;
}

void SignReportFrame::Combo4_Click()
{
    // The last entry of the list is the custom month; only then can the month box and its label be
    // used.
    const bool custom = Combo4->currentIndex() == Combo4->count() - 1;
    Text14->setEnabled(custom);
    CustomMonthLabel->setEnabled(custom);
    if (custom) {
        Text14->setFocus();
        Text14->selectAll();
    }
}

void SignReportFrame::refresh()
{
    // A window whose loading failed reads all of it again first.
    if (!ui::ReloadWindow(this))
        return;
    try {
        // Rebuilding also empties the closed groups. That is how a changed list range takes
        // effect, since a click reads a closed group only while it has no children.
        签报列表();
    } catch (const db::Error &e) {
        showError(errorText(e));
    }
}

void SignReportFrame::setStateButtons(bool submitOn, bool voidOn, bool save, bool process)
{
    SubmitButton->setEnabled(submitOn);
    VoidButton->setEnabled(voidOn);
    SaveButton->setEnabled(save);
    ProcessButton->setEnabled(process);
}

void SignReportFrame::TreeView2_NodeClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QString key = keyOf(item);
    // Switched off before anything is read, so that no early return below leaves the buttons of
    // the report shown before enabled. The save button joins them only where the kind's
    // configuration says so.
    SubmitButton->setEnabled(false);
    VoidButton->setEnabled(false);
    ProcessButton->setEnabled(false);
    if (m_cfg.saveDisabledByClick)
        SaveButton->setEnabled(false);
    VoidMarkLabel->hide();
    // One read of the server's date serves the reset and the list range.
    const QDate today = GetServerDate();
    // Without a server date neither the draft date nor the list range can be worked out. The entry
    // area then keeps its content, but none of the four state buttons can act on it.
    if (!today.isValid()) {
        setStateButtons(false, false, false, false);
        return;
    }
    resetEntry(today);
    // The open groups were filled by 签报列表(), so a click on one does no more than empty the entry
    // area.
    if (key == QLatin1String("CG") || key == QLatin1String("SP") || key == QLatin1String("WCL"))
        return;
    try {
        for (const StateGroup &g : StateGroups()) {
            if (g.key != key)
                continue;
            // A group already read is not read again until the tree is rebuilt.
            if (item->childCount() > 0)
                return;
            const auto range = listRange(today);
            if (!range)
                return;
            const auto nodes = ListClosedReports(db::main(), SessionEmployeeNo, kindInfo(m_cfg.kind).typeValue,
                                                 g.letter, *range);
            if (nodes.isEmpty()) {
                auto *none = new QTreeWidgetItem(item, QStringList{u8("无")});
                // The placeholder's key is the group's letter and 0, for example T0. An id of 0
                // stands for no report, so a click on it loads nothing, while its presence keeps
                // the group from being queried again.
                none->setData(0, kKeyRole, QString(g.letter) + QLatin1Char('0'));
                none->setIcon(0, Picture(10));
                m_nodes.insert(QString(g.letter) + QLatin1Char('0'), none);
            } else {
                addReportNodes(item, nodes);
            }
            return;
        }
        // Reached when the key belongs to no group, so it should name a report or a placeholder.
        显示签报单(key);
    } catch (const db::Error &e) {
        // A report shown in part is never saved or sent over the stored one.
        setStateButtons(false, false, false, false);
        showError(errorText(e));
    }
}

void SignReportFrame::显示签报单(const QString &key)
{
    const QChar letter = key.isEmpty() ? QChar() : key.at(0);
    const qint64 id = key.mid(1).toLongLong();
    // A key without a positive id does not go to the database. It ends in the branch below like a
    // report that was not found or that belongs to another kind.
    const auto header = id > 0 ? LoadHeader(db::main(), id) : std::nullopt;
    if (!header || header->kindType != kindInfo(m_cfg.kind).typeValue) {
        setStateButtons(false, false, false, false);
        return;
    }
    TitleStrip->setText(header->title);
    ReasonBox->setPlainText(header->reason);
    // A report without a valid draft date keeps today's date, which resetEntry() has just put in.
    if (header->draftDate.isValid())
        DraftDate->setDateTime(header->draftDate.startOfDay());
    NumberBox->setText(header->number);
    Placeholder->clear();
    m_shownEstate = header->estate;
    struct Row { QChar letter; bool submit, voidOn, save, process, mark; };
    static const Row table[] = {
        {QLatin1Char('C'), true, true, true, false, false},  {QLatin1Char('S'), false, false, false, false, false},
        {QLatin1Char('W'), false, true, false, true, false}, {QLatin1Char('T'), false, false, false, false, false},
        {QLatin1Char('J'), false, false, false, false, false}, {QLatin1Char('Z'), false, false, false, false, true},
    };
    // A C report can be submitted, voided and saved, a W report voided or processed, and S, T and
    // J reports only looked at. A Z report is also read-only and shows the void mark.
    for (const Row &r : table) {
        if (r.letter != letter)
            continue;
        setStateButtons(r.submit, r.voidOn, r.save, r.process);
        VoidMarkLabel->setVisible(r.mark);
    }
    // Comes after the table so that it can overrule it: if the kind's own details cannot be shown,
    // no button stays on, whatever the state allows.
    if (!showKindDetails(*header))
        setStateButtons(false, false, false, false);
    m_attachments = LoadAttachments(db::main(), header->number);
    fillAttachmentList();
    // Marks the content as a stored report, as saved() does; newReport() empties the mark again.
    m_storedMark = QStringLiteral("BC");
}

qint64 SignReportFrame::shownId() const
{
    const QString key = keyOf(TreeView2->currentItem());
    // C123 gives 123. A group key such as CG, the placeholder T0 and an empty key, when no node is
    // current, give 0, which callers take as no report.
    return key.size() > 1 && key.at(0).isLetter() && key.at(1).isDigit() ? key.mid(1).toLongLong() : 0;
}

QString SignReportFrame::estateCode() const
{
    // A shown report keeps its own estate; an estate chosen since would have
    // emptied the entry area.
    return m_shownEstate.isEmpty() ? CodeOf(Combo1->currentText()) : m_shownEstate;
}

// ---- Reset, new report, save ----------------------------------------------------

void SignReportFrame::resetEntry() { resetEntry(GetServerDate()); }

// Empties the fields but leaves the buttons, the number's placeholder text and m_storedMark alone;
// callers set those to suit what comes next. Clearing m_shownEstate makes estateCode() follow the
// picker's combo again.
void SignReportFrame::resetEntry(const QDate &today)
{
    NumberBox->clear();
    ReasonBox->clear();
    m_attachments.clear();
    ListView1->clear();
    TitleStrip->setText(m_cfg.titleStripDefault);
    DraftDate->setDateTime(today.startOfDay());
    VoidMarkLabel->hide();
    m_shownEstate.clear();
    resetKindFields(today);
}

void SignReportFrame::newReport()
{
    if (ui::RefuseUnloaded(this))
        return;
    setStateButtons(false, false, true, false);
    Placeholder->setText(u8("<保存时自动获取>"));
    // With no current node shownId() answers 0, so the new entry is not tied to the report that
    // was selected before.
    TreeView2->setCurrentItem(nullptr);
    resetEntry();
    // Kinds configured without a picker panel have a null pointer here.
    if (PickerPanel) {
        PickerPanel->show();
        PickerPanel->raise();
    }
    m_storedMark.clear();
    VoidMarkLabel->hide();
    newKindReport();
}

// To be called after a report has been stored, with the number and attachments it then has. It
// brings the window in line without reading the report again.
void SignReportFrame::saved(qint64 id, const QString &number, const QString &title, bool firstSave,
                            const QList<AttachmentItem> &attachments)
{
    NumberBox->setText(number);
    Placeholder->clear();
    m_attachments = attachments;
    fillAttachmentList();
    m_storedMark = QStringLiteral("BC");
    if (firstSave) {
        ReportNode n{id, QLatin1Char('C'), number, title};
        // The first save gives the report a node among the drafts and makes it current, so that
        // shownId() finds its id for a submission right afterwards. Setting the current item sends
        // no itemClicked, so the entry area is not reloaded.
        addReportNodes(m_nodes.value(QStringLiteral("CG")), {n});
        TreeView2->setCurrentItem(m_nodes.value(n.key()));
    }
    // The same buttons as for a C report in the table of 显示签报单().
    setStateButtons(true, true, true, false);
}

// Puts a report under another state group and returns its new node, or nullptr if the old node or
// the group is missing. The old node is deleted, so the caller's pointer to it is dead afterwards,
// and the new letter has to differ from the old one.
QTreeWidgetItem *SignReportFrame::moveNode(QTreeWidgetItem *from, const QString &groupKey, QChar letter, bool select)
{
    QTreeWidgetItem *group = m_nodes.value(groupKey);
    if (!from || !group)
        return nullptr;
    const QString oldKey = keyOf(from);
    // The id stays and the state letter changes: C123 moved with the letter S becomes S123.
    const QString newKey = QString(letter) + oldKey.mid(1);
    // Takes away the placeholder of an empty group. The final 0 alone would not do, since a real
    // report such as Z10 also ends in it, so the text is compared as well.
    if (group->childCount() > 0 && keyOf(group->child(0)).endsWith(QLatin1Char('0'))
        && group->child(0)->text(0) == u8("无")) {
        m_nodes.remove(keyOf(group->child(0)));
        delete group->takeChild(0);
    }
    // The group may already hold the report under its new key; that node is then used and no
    // second one is made.
    QTreeWidgetItem *item = m_nodes.value(newKey);
    if (!item) {
        item = new QTreeWidgetItem(group, QStringList{from->text(0)});
        item->setData(0, kKeyRole, newKey);
        item->setIcon(0, Picture(10));
        m_nodes.insert(newKey, item);
    }
    // The index entry goes before the node, so that m_nodes does not keep a pointer to a deleted
    // item.
    m_nodes.remove(oldKey);
    delete from;
    m_fillingTree = true;
    TreeView2->setCurrentItem(select ? item : nullptr);
    m_fillingTree = false;
    return item;
}

void SignReportFrame::showError(const QString &message, const QString &title, int icon)
{
    ui::MsgBox(message, ui::vbOKOnly | icon, title);
}

// ---- Submission, voiding, progress ----------------------------------------------

void SignReportFrame::submit()
{
    if (ui::RefuseUnloaded(this))
        return;
    QTreeWidgetItem *from = TreeView2->currentItem();
    const qint64 id = shownId();
    if (!from || id <= 0)
        return;
    try {
        const SubmitResult r
            = SubmitReport(db::main(), id, kindInfo(m_cfg.kind).typeValue, common::ServerDateTime(db::main()).date());
        // A refusal is not an exception: the result carries the message for the user, and the node
        // stays where it is.
        if (!r.submitted) {
            ui::MsgBox(r.message);
            return;
        }
    } catch (const db::Error &e) {
        ui::MsgBox(e.description());
        return;
    }
    // The tree is changed only after the database has accepted the submission. The click that
    // follows loads the report again under its new letter S, which also switches the buttons off;
    // it does nothing for a null node.
    QTreeWidgetItem *moved = moveNode(from, QStringLiteral("SP"), QLatin1Char('S'), true);
    TreeView2_NodeClick(moved);
}

void SignReportFrame::voidReport()
{
    if (ui::RefuseUnloaded(this))
        return;
    QTreeWidgetItem *from = TreeView2->currentItem();
    const qint64 id = shownId();
    if (!from || id <= 0)
        return;
    // The question names the report by its node text, and any answer but yes leaves everything as
    // it is.
    if (ui::MsgBox(from->text(0) + QLatin1Char('?'), ui::vbYesNo) != ui::vbYes)
        return;
    try {
        VoidReport(db::main(), id, kindInfo(m_cfg.kind).typeValue);
    } catch (const Refusal &r) {
        ui::MsgBox(r.text);
        return;
    } catch (const db::Error &e) {
        ui::MsgBox(e.description());
        return;
    }
    // Unlike submit(), this does not load the report again: the content stays on view, and the
    // void mark and buttons are set by hand to what a Z report would get.
    moveNode(from, QStringLiteral("ZF"), QLatin1Char('Z'), true);
    VoidMarkLabel->show();
    setStateButtons(false, false, false, false);
}

void SignReportFrame::fillProgress(const QList<ProgressStep> &steps)
{
    // The header texts carry the blanks that give their columns a width.
    QStringList headers{u8("序"), u8("审批人") + QString(18, QLatin1Char(' '))};
    // The three layouts differ in the order of the columns after the approver and in whether there
    // is a date at all. The column numbers worked out below must match the headings put together
    // here.
    switch (m_cfg.progress) {
    case ProgressLayout::OpinionThenDate:
        headers << u8("审批意见") + QString(27, QLatin1Char(' ')) << u8("审批日期") + QString(2, QLatin1Char(' '))
                << u8("同意");
        break;
    case ProgressLayout::DateThenOpinion:
        headers[1] = u8("审批人") + QString(23, QLatin1Char(' '));
        headers << u8("审批日期") + QString(6, QLatin1Char(' ')) << u8("审批意见") + QString(27, QLatin1Char(' '))
                << u8("同意");
        break;
    case ProgressLayout::NoDate:
        headers[1] = u8("审批人") + QString(27, QLatin1Char(' '));
        headers << u8("审批意见") + QString(27, QLatin1Char(' ')) << u8("同意");
        break;
    }
    auto *g = MSFlexGrid2;
    g->setRedraw(false);
    g->setCols(headers.size());
    g->setRows(1); // the header row alone, then the steps' rows
    g->setFixedRows(1);
    g->setFixedCols(1);
    const QFontMetrics fm(g->font());
    for (int c = 0; c < headers.size(); ++c) {
        g->setTextMatrix(0, c, headers[c]);
        // The heading's width in pixels is turned into twips, with 90 twips added as a margin.
        g->setColWidth(c, platform::PixelsToTwipsX(fm.horizontalAdvance(headers[c])) + 90);
    }
    // Opinion, date and agreement are in columns 2, 3 and 4 when the opinion comes first, and in
    // 3, 2 and 4 when the date does. Without a date they are 2, none (-1) and 3.
    const int opinionCol = m_cfg.progress == ProgressLayout::DateThenOpinion ? 3 : 2;
    const int dateCol = m_cfg.progress == ProgressLayout::OpinionThenDate ? 3
                        : m_cfg.progress == ProgressLayout::DateThenOpinion ? 2
                                                                            : -1;
    const int agreeCol = headers.size() - 1;
    // The rows are collected first and handed to the grid in one Fill(), while redrawing is off.
    platform::FlexGridRows rows(g->Cols());
    rows.reserve(int(steps.size()), 12);
    for (int i = 0; i < steps.size(); ++i) {
        const ProgressStep &s = steps[i];
        rows.addRow();
        rows.setText(0, QString::number(i + 1));
        rows.setText(1, s.approver);
        rows.setText(opinionCol, s.opinion);
        // A step not yet decided shows its number, approver and opinion but leaves the date and
        // the agreement mark blank.
        if (s.decided()) {
            if (dateCol >= 0) {
                // A time of exactly midnight is taken as a date without a time: 09:30 is shown
                // with the date, 00:00 is left out.
                const bool hasTime = s.date.time() != QTime(0, 0);
                rows.setText(dateCol, hasTime ? QLocale().toString(s.date, QLocale::ShortFormat)
                                              : QLocale().toString(s.date.date(), QLocale::ShortFormat));
            }
            rows.setText(agreeCol, s.agreedMark());
        }
    }
    g->Fill(rows);
    // The approver column grows to its widest approver, never below its head.
    g->fitColumnWidth(1, 90, g->ColWidth(1), 1);
    g->setRedraw(true);
}

// Looks the steps up by the number on view. If the reading fails, the panel is not brought up.
void SignReportFrame::showProgress()
{
    try {
        fillProgress(ProgressSteps(db::main(), NumberBox->text()));
    } catch (const db::Error &e) {
        ui::MsgBox(e.description());
        return;
    }
    ProgressPanel->show();
    ProgressPanel->raise();
}

// ---- Attachments ----------------------------------------------------------------

void SignReportFrame::fillAttachmentList()
{
    // The rows are made in the order of m_attachments, because deleting and opening use the row
    // number as an index into that list.
    ListView1->clear();
    for (const AttachmentItem &a : std::as_const(m_attachments)) {
        // Passing the list widget to the constructor inserts the item and hands over its
        // ownership, so the pointer is not needed again.
        auto *item = new QListWidgetItem(Picture(3), a.text, ListView1);
        Q_UNUSED(item);
    }
}

void SignReportFrame::addAttachment()
{
    if (ui::RefuseUnloaded(this))
        return;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = ui::dialogs().openFile(QString(), docs, u8("所有文件 (*)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    const QString dup = DuplicateAttachmentMessage(m_attachments, path);
    if (!dup.isEmpty()) {
        ui::MsgBox(dup);
        return;
    }
    // This changes the list in memory and stores nothing. saved() later replaces the list with the
    // one it is given.
    m_attachments.append({path, 0});
    fillAttachmentList();
}

void SignReportFrame::deleteAttachment()
{
    if (ui::RefuseUnloaded(this))
        return;
    const int row = ListView1->currentRow();
    // The row is -1 when nothing is selected. The upper bound guards the index into m_attachments.
    if (row < 0 || row >= m_attachments.size())
        return;
    const QString text = m_attachments[row].text;
    if (ui::MsgBox(u8("确认要删除 ") + text + u8(" 附件?"), ui::vbYesNo) != ui::vbYes)
        return;
    // Takes the entry out of the list in memory; the database is not touched here.
    m_attachments.removeAt(row);
    fillAttachmentList();
}

void SignReportFrame::openAttachment()
{
    const int row = ListView1->currentRow();
    if (row < 0 || row >= m_attachments.size())
        return;
    OpenAttachment(db::main(), NumberBox->text(), m_attachments[row]);
}

// ---- The household picker --------------------------------------------------------

QSet<qint64> SignReportFrame::checkedPickerRooms() const
{
    QSet<qint64> rooms;
    int households = 0;
    // A first pass counts the households of all buildings, so that the set gets its room once and
    // does not grow step by step.
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        households += TreeView1->topLevelItem(i)->childCount();
    rooms.reserve(households);
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *b = TreeView1->topLevelItem(i);
        for (int j = 0; j < b->childCount(); ++j) {
            const QTreeWidgetItem *h = b->child(j);
            // Household nodes made by fillPicker() are read straight from their members, without a
            // QVariant for each. Any other item goes through the general data() path, with the
            // same two conditions.
            if (h->type() == PickerHouseholdNode::NodeType) {
                const auto *node = static_cast<const PickerHouseholdNode *>(h);
                // A node counts if it is ticked and its key begins with S. Rooms are gathered in a
                // set, so two ticked households of one room give that room once.
                if (node->checked() == Qt::Checked && node->keyStartsWith(QLatin1Char('S')))
                    rooms.insert(node->roomId());
            } else if (h->checkState(0) == Qt::Checked
                       && h->data(0, kKeyRole).toString().startsWith(QLatin1Char('S'))) {
                rooms.insert(h->data(0, kKeyRole + 2).toLongLong());
            }
        }
    }
    return rooms;
}

void SignReportFrame::fillPicker(bool reset)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Choosing another estate empties the entry area first, because what was entered belonged
        // to the estate before.
        if (reset)
            resetEntry();
        // The households are read before the old tree is cleared, so a failed reading leaves the
        // picker's nodes as they were.
        auto buildings = PickerTree(db::main(), platform::StoredChoice(Combo1, CodeOf), pickerKey());
        TreeView1->clear();
        QList<QTreeWidgetItem *> tops;
        tops.reserve(buildings.size());
        const QIcon building = Picture(1);
        for (PickerBuilding &b : buildings) {
            auto *bi = new QTreeWidgetItem(QStringList{b.address});
            bi->setData(0, kKeyRole, b.key());
            bi->setIcon(0, building);
            QList<QTreeWidgetItem *> children;
            children.reserve(b.households.size());
            // Each household is moved into its node, which saves copying its texts; the buildings
            // read are not used again after this loop.
            for (PickerHousehold &h : b.households)
                children << new PickerHouseholdNode(std::move(h));
            bi->addChildren(children);
            tops << bi;
        }
        // The buildings go in together with their children already attached, so the tree takes
        // them in one insertion.
        TreeView1->addTopLevelItems(tops);
        // Gives the derived window its turn once the tree is complete. A database error from it is
        // handled below like one from the reading.
        pickerFilled();
    } catch (const db::Error &e) {
        // Override cursors are stacked, so the one set above has to be taken off on this way out
        // too. It is done before the message box, which would otherwise appear under the wait
        // cursor.
        QApplication::restoreOverrideCursor();
        showError(errorText(e));
        return;
    }
    QApplication::restoreOverrideCursor();
}

} // namespace signreports::gui

// The desk's frame: bars, summary, content panels, start-up, activation,
// timer, closing, layout.
#include "desk_util.h"
#include "desk_window.h"

#include "common/depttree.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/elidedlabel.h"
#include "platform/flexgrid.h"
#include "platform/paths.h"
#include "platform/richtextbox.h"
#include "platform/twips.h"
#include "platform/ui.h"
#include "platform/web/webbodyview.h"

#include <QApplication>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace documents::desk {

// The pager pictures: first, previous, next, last (17 × 19).
QPixmap pagerPicture(int which)
{
    // `which` picks the shape in two steps: below 2 the triangle points left, otherwise right, and
    // only the outermost values 0 and 3 add a bar at the tip. So 2 gives a plain right-pointing
    // triangle, which the summary rows and the marker reuse as their bullet.
    QPixmap pm(17, 19);
    // A fresh QPixmap has undefined contents, so it is cleared before painting; the transparent
    // ground lets the bar behind show through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 80, 160));
    p.setPen(Qt::NoPen);
    const bool left = which < 2;
    QPolygon tri;
    if (left)
        tri << QPoint(4, 9) << QPoint(12, 3) << QPoint(12, 15);
    else
        tri << QPoint(13, 9) << QPoint(5, 3) << QPoint(5, 15);
    p.drawPolygon(tri);
    if (which == 0)
        p.drawRect(2, 3, 2, 13);
    if (which == 3)
        p.drawRect(13, 3, 2, 13);
    return pm;
}

// Draws the triangle of the sort pictures on a transparent 15 × 19 ground: tip at y = 5 when `up`,
// tip at y = 14 otherwise. buildListPanel starts each list with the downward one.
QPixmap deskArrow(bool up)
{
    QPixmap pm(15, 19);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(60, 60, 60));
    p.setPen(Qt::NoPen);
    QPolygon tri;
    if (up)
        tri << QPoint(7, 5) << QPoint(2, 13) << QPoint(12, 13);
    else
        tri << QPoint(2, 6) << QPoint(12, 6) << QPoint(7, 14);
    p.drawPolygon(tri);
    return pm;
}

// The clip is a rounded outline with one inner stroke; the fractional coordinates and the 1.5 pen
// rely on antialiasing to look even.
QPixmap paperClip()
{
    QPixmap pm(17, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.drawRoundedRect(QRectF(5, 2, 7, 17), 3.5, 3.5);
    p.drawLine(QPointF(8.5, 6), QPointF(8.5, 15));
    return pm;
}

// The order matters: build() creates every widget that Form_Load() fills, and the final resize()
// gives the finished panels their layout through resizeEvent. The timer is only prepared here, and
// Check10_Click starts it.
frmXZTavrin::frmXZTavrin(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(u("办公"));
    // Closing destroys the window instead of hiding it, so code that lets events run must check
    // that the desk still exists, as Form_Activate does with its QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    m_programFolder = platform::programFolder();
    m_timer = new QTimer(this);
    // One minute between automatic refreshes, in milliseconds.
    m_timer->setInterval(60000);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    build();
    Form_Load();
    resize(1100, 720);
}

// The raw widget pointers do not own anything: the widgets belong to their Qt parents and go with
// this window.
frmXZTavrin::~frmXZTavrin() = default;

db::Db frmXZTavrin::database() const { return db::main(); }

// Creates a numbered label, routes its four mouse callbacks to the Label1 handlers and files it in
// m_labels. Plain captions and counters are wired as well as links, so Label1_Click can be called
// with any of the indexes. An index must be used once: a second insert would replace the first
// label in the map while both stay on screen.
DeskLabel *frmXZTavrin::makeLabel(int index, const QString &text, QWidget *parent, bool link)
{
    auto *l = new DeskLabel(index, text, parent);
    l->setLink(link);
    l->onClick = [this](int i) { Label1_Click(i); };
    l->onHover = [this](int i) { Label1_MouseMove(i); };
    l->onPress = [this](int i) { Label1_MouseDown(i); };
    l->onRelease = [this](int i) { Label1_MouseUp(i); };
    // These two labels do without the pressed-border effect that the others keep.
    if (index == 79 || index == 51)
        l->setPressBorder(false);
    m_labels.insert(index, l);
    return l;
}

// Builds in dependency order: m_content before the panels parented to it, the toolbar before the
// status bar code that takes label 19, and all panels before the scan of m_panels for hover
// containers. A panel registered after that scan would not end a link's hover.
void frmXZTavrin::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    buildToolbar();
    outer->addWidget(m_toolbar);
    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    buildSummary();
    middle->addWidget(m_summary);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("content"));
    // The content area is a plain child widget, so its size changes reach the desk only through
    // eventFilter.
    m_content->installEventFilter(this);
    middle->addWidget(m_content, 1);
    outer->addLayout(middle, 1);

    buildListPanel(DeskList::Notices, QStringLiteral("Picture9"), u("通知"));
    buildListPanel(DeskList::Announcements, QStringLiteral("Picture10"), u("公告"));
    buildListPanel(DeskList::Approvals, QStringLiteral("Picture18"), u("审批文件"));
    buildListPanel(DeskList::Circulation, QStringLiteral("Picture19"), u("传阅文件"));
    buildListPanel(DeskList::Finished, QStringLiteral("Picture3"), u("流转完成文件"));
    buildListPanel(DeskList::InFlow, QStringLiteral("Picture4"), u("正在流转文件"));
    buildListPanel(DeskList::Sent, QStringLiteral("Picture5"), u("全部文件"));
    buildListPanel(DeskList::Reviewed, QStringLiteral("Picture13"), u("已审阅的文件"));
    buildListPanel(DeskList::Drafts, QStringLiteral("Picture14"), u("草稿箱"));
    buildListPanel(DeskList::LookBack, QStringLiteral("Picture21"), u("要求回看的文件"));
    buildQueryPanel();
    buildMainView();
    buildProcessedView();
    buildRelatedView();
    buildPrintPreview();
    buildRangePanel();
    buildFontPanel();

    // Status bar: 操作员, name, 部门, name, 岗位, name, (empty), date, time.
    // The names take the width their texts need; the blank panel and the
    // date's and time's share what is left over.
    m_statusBar = new QWidget(this);
    auto *sl = new QHBoxLayout(m_statusBar);
    sl->setContentsMargins(4, 1, 4, 1);
    const QStringList panels = {u("操作员"), QString(), u("部门"), QString(), u("岗位"), QString(), QString(), QString(), QString()};
    // Panels 0 to 5 get stretch 0 and keep the width of their texts; 6, 7 and 8 get stretch 2 each
    // and so share the remainder equally.
    for (int i = 0; i < panels.size(); ++i) {
        auto *l = new QLabel(panels[i], m_statusBar);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_statusPanels << l;
        sl->addWidget(l, i > 5 ? 2 : 0);
    }
    // The greeting and the user's name, department and post as long as
    // they are: cut with an ellipsis, the whole on hover.
    for (QLabel *l : {static_cast<QLabel *>(m_labels[19]), m_statusPanels[1], m_statusPanels[3], m_statusPanels[5]})
        platform::ElideWhereCut(l);
    // The server's date and time, blank until the loading reads it.
    m_clock = new common::ServerClock(m_statusPanels[7], m_statusPanels[8], QStringLiteral("HH:mm:ss"), 1000, this);
    outer->addWidget(m_statusBar);

    // The containers whose mouse moves end a link's hover.
    m_panels.insert(QStringLiteral("Picture8_0"), m_toolbar);
    // The suffix after the underscore tells the two bars apart. The test below cuts it off, so
    // "Picture8_0" and "Picture8_1" both match "Picture8".
    m_panels.insert(QStringLiteral("Picture8_1"), m_summary);
    // keys() returns a copy, so the loop does not depend on the map staying untouched. The
    // subscript below finds an existing key and inserts nothing.
    for (const QString &name : m_panels.keys()) {
        static const QStringList containers = {QStringLiteral("Picture8"), QStringLiteral("Picture24"), QStringLiteral("Picture2"),
                                               QStringLiteral("Picture6"), QStringLiteral("Picture22"), QStringLiteral("Picture12"),
                                               QStringLiteral("Picture26")};
        if (containers.contains(name.section(QLatin1Char('_'), 0, 0))) {
            QWidget *w = m_panels[name];
            // Without mouse tracking Qt sends move events only while a button is held, and a
            // hovered link would keep its colour after the pointer left it.
            w->setMouseTracking(true);
            w->installEventFilter(this);
            m_hoverContainers << w;
        }
    }

    // At the start only the four desk lists are visible.
    for (QWidget *p : m_contentPanels)
        p->setVisible(false);
    // showPanel raises each panel in turn, so the last one named, the notices, ends in front with
    // the other three stacked behind it.
    for (DeskList l : {DeskList::Circulation, DeskList::Approvals, DeskList::Announcements, DeskList::Notices})
        showPanel(m_listPanels[int(l)]);
}

void frmXZTavrin::buildToolbar()
{
    m_toolbar = new QWidget(this);
    // A child widget does not paint its palette's window colour unless it fills its own
    // background.
    m_toolbar->setAutoFillBackground(true);
    QPalette pal = m_toolbar->palette();
    pal.setColor(QPalette::Window, QColor(214, 230, 247));
    m_toolbar->setPalette(pal);
    // The top bar is 480 twips high and the summary bar 2520 wide: the
    // content panels start at (2520, 480).
    m_toolbar->setFixedHeight(platform::TwipsToPixelsY(kContentTop));
    auto *l = new QHBoxLayout(m_toolbar);
    l->setContentsMargins(8, 1, 8, 1);
    // Each pair is a label index and its caption. The index is what reaches Label1_Click, so a
    // caption may change freely but a number must stay in step with that handler.
    for (auto [i, t] : std::initializer_list<std::pair<int, const char *>>{
             {112, "刷新办公桌"}, {42, "文件起草"}, {93, "文件查询"}, {92, "设置审阅意见字体"}, {18, "退出"}}) {
        DeskLabel *link = makeLabel(i, u(t), m_toolbar, true);
        link->setColors(BarLinkText(), BarLinkGround());
        l->addWidget(link);
    }
    l->addStretch(1);
    auto *greet = new QVBoxLayout;
    // Both labels start empty; Form_Load puts the greeting in 19 and the date caption in 20.
    greet->addWidget(makeLabel(19, QString(), m_toolbar));
    greet->addWidget(makeLabel(20, QString(), m_toolbar));
    l->addLayout(greet);
}

// Fills a three-column grid from top to bottom with two local helpers that share the `row`
// counter: group() writes a bold heading across all columns, entry() writes picture, link and
// counter side by side. The order of the calls is therefore the order on screen.
void frmXZTavrin::buildSummary()
{
    m_summary = new QWidget(this);
    m_summary->setFixedWidth(platform::TwipsToPixelsX(kSummaryWidth));
    m_summary->setAutoFillBackground(true);
    QPalette pal = m_summary->palette();
    pal.setColor(QPalette::Window, QColor(236, 243, 251));
    m_summary->setPalette(pal);
    auto *g = new QGridLayout(m_summary);
    g->setContentsMargins(6, 8, 6, 8);
    g->setVerticalSpacing(6);
    int row = 0;
    auto group = [&](int index, const char *text) {
        auto *l = makeLabel(index, u(text), m_summary);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        g->addWidget(l, row++, 0, 1, 3);
    };
    // One row takes three separate numbers. entry(22, "通知", 33, 0) places picture 0, link 22 and
    // the counter label 33, which shows 0件 until a list is counted. The numbers do not run in
    // parallel throughout: the look-back row uses 114, 113 and 10.
    auto entry = [&](int index, const char *text, int counter, int image) {
        auto *img = new QLabel(m_summary);
        img->setFixedSize(16, 16);
        img->setPixmap(pagerPicture(2).scaled(12, 14));
        m_summaryImages.insert(image, img);
        g->addWidget(img, row, 0);
        DeskLabel *link = makeLabel(index, u(text), m_summary, true);
        link->setColors(BarLinkText(), BarLinkGround());
        g->addWidget(link, row, 1);
        g->addWidget(makeLabel(counter, u("0件"), m_summary), row, 2);
        // `row` moves on only after all three cells are placed, because they share it.
        ++row;
    };
    group(21, "您的办公桌上有：");
    entry(22, "通知", 33, 0);
    entry(23, "公告", 34, 1);
    entry(24, "审批件", 35, 2);
    entry(25, "传阅件", 36, 3);
    group(26, "您的发件箱：");
    entry(27, "流转完成文件", 37, 4);
    entry(28, "正在流转文件", 38, 5);
    entry(29, "全部文件", 39, 6);
    group(31, "您的文件柜：");
    entry(114, "要求回看文件", 113, 10);
    entry(30, "已审阅的文件", 40, 7);
    g->addWidget(makeLabel(88, u("审阅日期列表范围："), m_summary), row++, 0, 1, 3);
    g->addWidget(makeLabel(89, u("全部（默认范围）"), m_summary, true), row++, 0, 1, 3);
    entry(32, "草稿箱", 41, 8);
    m_check10 = new QCheckBox(u("自动刷新办公桌"), m_summary);
    // clicked is sent for the user's clicks but not for setChecked(), so ticking the box from code
    // does not start the timer by itself.
    QObject::connect(m_check10, &QCheckBox::clicked, this, [this] { Check10_Click(); });
    g->addWidget(m_check10, row++, 0, 1, 3);
    // `row` is now the first unused row; giving it all the stretch keeps the entries packed at the
    // top.
    g->setRowStretch(row, 1);
    // The marker is a child of the summary but is not in its grid layout, so the layout never
    // moves it. It is raised to stay above the row it is placed on.
    m_marker = new DeskImage(m_summary);
    m_marker->setPixmap(pagerPicture(2));
    m_marker->setFixedSize(16, 16);
    m_marker->raise();
}

namespace {
// The design's column widths: the hidden key, narrow number, clip and link
// columns, a wide title.
int designWidth(const ListLayout &layout, int c)
{
    // The tests run from position to caption and the first match wins: the key column is hidden
    // whatever its header says, and action columns get 800 before any header is looked at. Widths
    // are in twips, 1440 to the inch, so a title's 3200 is about 213 pixels at 96 dpi.
    if (c == layout.keyColumn())
        return 0;
    if (c == 0)
        return 500;
    if (c == 1 && layout.clip)
        return 300;
    if (c >= layout.firstAction)
        return 800;
    // From here on `c` must be a valid index into the headers, since this access does not check
    // it.
    const QString &h = layout.headers[c];
    if (h.contains(QStringLiteral("标题")))
        return 3200;
    if (h.contains(QStringLiteral("时间")))
        return 2150;
    if (h == QStringLiteral("审阅状态"))
        return 2000;
    if (h == QStringLiteral("编号"))
        return 1700;
    return 1200;
}
} // namespace

// Creates one list's panel with its title row, frame, grid, pager and sort picture, and stores
// each in the array slot int(list). Only the structure is made here; positions and column fitting
// come from layoutListPanel once the panel has a size.
void frmXZTavrin::buildListPanel(DeskList list, const QString &name, const QString &title)
{
    auto *panel = new QWidget(m_content);
    panel->setObjectName(name);
    panel->setAutoFillBackground(true);
    m_panels.insert(name, panel);
    // Membership in m_contentPanels is what makes layoutContent size the panel and frontPanel
    // consider it.
    m_contentPanels << panel;
    m_listPanels[int(list)] = panel;
    // The title row (title, Label6, pager) above the frame; the frame and
    // its grid follow the panel's size (layoutListPanel).
    auto *head = new QWidget(panel);
    head->setObjectName(name + QStringLiteral("_head"));
    m_listHeads[int(list)] = head;
    auto *top = new QHBoxLayout(head);
    top->setContentsMargins(0, 0, 0, 0);
    auto *t = new QLabel(title, head);
    QFont f = t->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    t->setFont(f);
    top->addWidget(t);
    top->addStretch(1);
    // Only the finished list has the red line about unread files, so m_label6 is set by that one
    // call.
    if (list == DeskList::Finished) {
        m_label6 = new QLabel(u("您尚有0个流转完成的文件未查阅"), head);
        m_label6->setStyleSheet(QStringLiteral("color: #c00000;"));
        top->addWidget(m_label6);
        top->addSpacing(12);
    }
    auto *frame = new QFrame(panel);
    frame->setObjectName(name + QStringLiteral("_frame"));
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setStyleSheet(QStringLiteral("QFrame { color: #7090c0; }"));
    m_frames[int(list)] = frame;
    // The grid is a child of the panel, not of the frame, and is created after the frame so that
    // it lies above it. This is why layoutListPanel adds the frame's position to the grid's.
    auto *grid = new platform::FlexGrid(panel);
    grid->setObjectName(QStringLiteral("grid%1").arg(int(list)));
    const ListLayout layout = LayoutOf(list);
    // A layout without headers leaves the grid's own columns and rows alone, and the width loop
    // below then runs zero times. Otherwise the grid starts with the header row only.
    if (!layout.headers.isEmpty()) {
        grid->setCols(int(layout.headers.size()));
        grid->setRows(1);
        grid->setFixedCols(0);
        for (int c = 0; c < layout.headers.size(); ++c) {
            grid->setTextMatrix(0, c, layout.headers[c]);
            grid->setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);
        }
    }
    for (int c = 0; c < layout.headers.size(); ++c)
        grid->setColWidth(c, designWidth(layout, c));
    grid->setRowHeightMin(kRowTwips);
    grid->setSelectionModeFlex(platform::FlexGrid::flexSelectionByRow);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grids[int(list)] = grid;
    // Each grid's events go to its handlers (the query grid's are connected
    // with the query panel).
    using GridHandler = void (frmXZTavrin::*)(int, int);
    // The table is indexed by the value of DeskList, so its rows must stay in the order of that
    // enumeration; a swapped pair would send one list's clicks to another list's handler.
    static const std::array<std::pair<GridHandler, GridHandler>, kDeskListCount> gridHandlers = {{
        {&frmXZTavrin::MSFlexGrid3_Click, &frmXZTavrin::MSFlexGrid3_DblClick},
        {&frmXZTavrin::MSFlexGrid4_Click, &frmXZTavrin::MSFlexGrid4_DblClick},
        {&frmXZTavrin::MSFlexGrid5_Click, &frmXZTavrin::MSFlexGrid5_DblClick},
        {&frmXZTavrin::MSFlexGrid6_Click, &frmXZTavrin::MSFlexGrid6_DblClick},
        {&frmXZTavrin::MSFlexGrid8_Click, &frmXZTavrin::MSFlexGrid8_DblClick},
        {&frmXZTavrin::MSFlexGrid9_Click, &frmXZTavrin::MSFlexGrid9_DblClick},
        {&frmXZTavrin::MSFlexGrid10_Click, &frmXZTavrin::MSFlexGrid10_DblClick},
        {&frmXZTavrin::MSFlexGrid13_Click, &frmXZTavrin::MSFlexGrid13_DblClick},
        {&frmXZTavrin::MSFlexGrid14_Click, &frmXZTavrin::MSFlexGrid14_DblClick},
        {&frmXZTavrin::MSFlexGrid15_Click, &frmXZTavrin::MSFlexGrid15_DblClick},
        {&frmXZTavrin::MSFlexGrid16_Click, &frmXZTavrin::MSFlexGrid16_DblClick},
    }};
    // Both handlers are member function pointers, and passing `this` as receiver makes Qt drop the
    // connections when the desk is destroyed.
    const auto [onClick, onDblClick] = gridHandlers[size_t(list)];
    QObject::connect(grid, &platform::FlexGrid::Click, this, onClick);
    QObject::connect(grid, &platform::FlexGrid::DblClick, this, onDblClick);

    // Pager: four pictures and the page label.
    QHBoxLayout *pager = top;
    // The loop adds the pictures from left to right and slips the page label in after the second,
    // giving first, previous, label, next, last.
    for (int i = 0; i < 4; ++i) {
        auto *img = new DeskImage(head);
        img->setPixmap(pagerPicture(i));
        img->setFixedSize(17, 19);
        // One number carries both the list and the button: list value 2 and picture 3 give 11,
        // from which 11 / 4 = 2 and 11 % 4 = 3 come back.
        const int index = int(list) * 4 + i;
        img->onClick = [this, index] { Image2_Click(index); };
        img->onMouseMove = [this, index] { Image2_MouseMove(index); };
        pager->addWidget(img);
        if (i == 1) {
            // Label indexes by DeskList value, in the same order as the handler tables. They are
            // irregular, so they cannot be computed from the list.
            static const int pageLabels[] = {44, 45, 48, 49, 95, 96, 99, 100, 103, 109, 116};
            auto *pl = makeLabel(pageLabels[int(list)], u("第 0 页 共 0 页"), head);
            m_pageLabels[int(list)] = pl;
            pager->addWidget(pl);
        }
    }

    // The sort picture stands on the header row; hidden until a cell click.
    auto *sort = new DeskImage(grid);
    sort->setPixmap(deskArrow(false));
    sort->setFixedSize(15, 19);
    sort->hide();
    using SortHandler = void (frmXZTavrin::*)();
    // Again in DeskList order. The two null entries mark lists without a named handler of their
    // own; these go straight to sortPictureClick with their list.
    static const std::array<SortHandler, kDeskListCount> sortHandlers = {
        &frmXZTavrin::Picture31_Click, &frmXZTavrin::Picture30_Click, &frmXZTavrin::Picture29_Click,
        &frmXZTavrin::Picture28_Click, &frmXZTavrin::Picture32_Click, &frmXZTavrin::Picture33_Click,
        &frmXZTavrin::Picture34_Click, &frmXZTavrin::Picture36_Click, nullptr, nullptr, &frmXZTavrin::Picture35_Click};
    if (const SortHandler h = sortHandlers[size_t(list)])
        sort->onClick = [this, h] { (this->*h)(); };
    else
        sort->onClick = [this, list] { sortPictureClick(list); };
    m_sortPictures[int(list)] = sort;
}

// `i` runs from 0 to 6 and is not checked; the same holds for the view index in the accessors
// below.
QLineEdit *frmXZTavrin::header(DeskView view, int i) const { return m_headers[int(view)][i]; }
platform::RichTextBox *frmXZTavrin::rtfBox(DeskView view) const { return m_rtf[int(view)]; }
platform::FlexGrid *frmXZTavrin::attachmentGrid(DeskView view) const { return m_attachments[int(view)]; }

// Returns null for a view whose browser has not been needed yet, unless `create` is set, so
// callers that only look must expect null. `w` is a reference to the array slot: assigning it
// stores the browser for later calls.
platform::WebBodyView *frmXZTavrin::webView(DeskView view, bool create)
{
    auto &w = m_web[int(view)];
    if (!w && create) {
        // The browser starts when a view first shows an HTML body.
        QWidget *body = m_bodyPanels[int(view)];
        // The view's body panel must already have a layout, which takes over the browser's size.
        w = new platform::WebBodyView(body);
        body->layout()->addWidget(w);
    }
    return w;
}

// Translates the content area's origin into this window's coordinates, since its own rectangle
// starts at (0, 0).
QRect frmXZTavrin::contentRect() const { return QRect(m_content->mapTo(this, QPoint(0, 0)), m_content->size()); }

QWidget *frmXZTavrin::frontPanel() const
{
    // The topmost visible content panel.
    const QObjectList kids = m_content->children();
    // Qt keeps sibling widgets in stacking order and raise() moves one to the end of the list, so
    // walking backwards meets the topmost first. Children that are not content panels are passed
    // over. isVisible() also needs visible ancestors, so the result is null while the window
    // itself is hidden.
    for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
        auto *w = qobject_cast<QWidget *>(*it);
        if (w && m_contentPanels.contains(w) && w->isVisible())
            return w;
    }
    return nullptr;
}

// Raising is as important as showing: the panels share one rectangle, and a panel that was merely
// made visible could stay covered by another.
void frmXZTavrin::showPanel(QWidget *w)
{
    if (!w)
        return;
    w->setVisible(true);
    w->raise();
}

// Nothing else is raised here; the panel that stood next in the stack becomes visible by itself.
void frmXZTavrin::hidePanel(QWidget *w)
{
    if (w)
        w->setVisible(false);
}

void frmXZTavrin::layoutContent()
{
    // Every content panel shares the notice panel's rectangle; a panel whose
    // size changes lays itself out at once.
    const QRect r = m_content->rect();
    for (QWidget *p : m_contentPanels) {
        // Compared before setGeometry, which would make the two sizes equal and hide the change.
        const bool resized = p->size() != r.size();
        p->setGeometry(r);
        // A panel of unchanged size is skipped only after it has been laid out once. The property
        // covers a panel that happens to have the right size on its first pass and would otherwise
        // never get its inner layout.
        if (!resized && p->property("laidOut").toBool())
            continue;
        p->setProperty("laidOut", true);
        panelResize(p);
    }
    // Floating panels keep their place inside the content rectangle.
    if (QWidget *p = m_panels.value(QStringLiteral("Picture7")))
        p->move(qMax(0, r.width() - p->width() - 20), 10);
}

void frmXZTavrin::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    Picture8_Resize(3); // the bottom strip moves with the window's bottom edge
}

// Restores the resting colour of the label last hovered. An index of -1 means that none is; it is
// set again at the end even if the label is not in the map, so a stale index cannot linger.
void frmXZTavrin::hoverReset()
{
    if (HoverLabelIndex < 0)
        return;
    if (DeskLabel *l = m_labels.value(HoverLabelIndex)) {
        // Label 89 rests in blue and the others in the bar's link colour, while 133 keeps whatever
        // colour it has.
        if (HoverLabelIndex == 89)
            l->setTextColor(QColor(0, 0, 255));
        else if (HoverLabelIndex != 133)
            l->setTextColor(BarLinkText());
    }
    HoverLabelIndex = -1;
}

// Handles three unrelated events: the content area's resize, key presses in the day-count box, and
// mouse moves that end a hover. Only a refused key is consumed; everything else goes on to its
// widget.
bool frmXZTavrin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        Picture8_Resize(3);
    if (watched == m_text4 && event->type() == QEvent::KeyPress) {
        // Typed characters and Backspace; editing shortcuts and the keys
        // that move the focus keep their own meaning.
        const auto *ke = static_cast<QKeyEvent *>(event);
        // Control characters lie below 32, so Tab and Enter are not counted as typed, and a
        // shortcut such as Ctrl+V is excluded by its modifier as well.
        const bool typed = !ke->text().isEmpty() && ke->text().at(0).unicode() >= 32
                           && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (typed || ke->key() == Qt::Key_Backspace) {
            // Text4_KeyPress takes a character code by reference and sets it to 0 to refuse the
            // key. Backspace is passed as 8; a typed 5 goes in as 53.
            int key = ke->key() == Qt::Key_Backspace ? 8 : int(ke->text().at(0).unicode());
            Text4_KeyPress(key);
            if (key == 0)
                return true; // the key is dropped
        }
    }
    // Testing HoverLabelIndex first keeps ordinary mouse movement cheap when no link is
    // highlighted.
    if (event->type() == QEvent::MouseMove && HoverLabelIndex >= 0) {
        // Only over the container itself: a move over one of its children
        // belongs to that child.
        auto *w = qobject_cast<QWidget *>(watched);
        const auto *me = static_cast<QMouseEvent *>(event);
        if (w && m_hoverContainers.contains(w) && !w->childAt(me->position().toPoint()))
            containerMouseMove(w);
    }
    return QWidget::eventFilter(watched, event);
}

namespace {
// Positions and lengths are converted one by one, with separate horizontal and vertical
// conversions.
QRect toPixels(const QRect &t)
{
    return {platform::TwipsToPixelsX(t.x()), platform::TwipsToPixelsY(t.y()), platform::TwipsToPixelsX(t.width()),
            platform::TwipsToPixelsY(t.height())};
}
QSize twipsOf(const QWidget *w) { return {platform::PixelsToTwipsX(w->width()), platform::PixelsToTwipsY(w->height())}; }
} // namespace

// Places a document view's content panel inside the view: Picture1 holds Picture2, Picture11 holds
// Picture12, and any other view is taken to hold Picture26. ViewContentRect works in twips, so
// sizes are converted on the way in and out.
void frmXZTavrin::layoutView(QWidget *view)
{
    const QString name = view->objectName();
    QWidget *content = m_panels.value(name == QStringLiteral("Picture1")    ? QStringLiteral("Picture2")
                                      : name == QStringLiteral("Picture11") ? QStringLiteral("Picture12")
                                                                            : QStringLiteral("Picture26"));
    if (!content)
        return;
    const QRect r = toPixels(ViewContentRect(twipsOf(view), platform::PixelsToTwipsX(content->width())));
    // A view too low for its content gives no positive height; the panel then keeps its last
    // geometry.
    if (r.height() > 0)
        content->setGeometry(r);
    // The opinion box of the processed view stands on the view's bottom
    // edge under the content panel's left edge.
    if (QWidget *p37 = m_panels.value(QStringLiteral("Picture37")); p37 && p37->parentWidget() == view)
        p37->move(content->x(), view->height() - p37->height());
}

// Relies on Picture38 being registered with both its buttons inside, because none of the three is
// checked. The browser may still be missing: its top then counts as 0 and only the buttons are
// placed.
void frmXZTavrin::layoutPrintPreview()
{
    QWidget *p = m_panels.value(QStringLiteral("Picture38"));
    auto *print = p->findChild<QWidget *>(QStringLiteral("Command4_0"));
    auto *close = p->findChild<QWidget *>(QStringLiteral("Command4_1"));
    const PreviewGeometry g = PrintPreviewLayout(twipsOf(p), m_preview ? platform::PixelsToTwipsY(m_preview->y()) : 0,
                                                 platform::PixelsToTwipsY(print->height()));
    if (g.print.y() > 0) {
        print->move(toPixels(g.print).topLeft());
        close->move(toPixels(g.close).topLeft());
    }
    if (m_preview && g.browser.height() > 0)
        m_preview->setGeometry(toPixels(g.browser));
}

// The page size follows from the Tag that layoutListPanel stores, so it changes with the grid's
// height. Before the first layout the property is unset and gridTag returns 0.
int frmXZTavrin::pageSizeOf(DeskList list) const { return PageSize(gridTag(list)); }

int frmXZTavrin::gridTag(DeskList list) const { return m_grids[int(list)]->property("Tag").toInt(); }

// Starts from the design's widths, raises each to what its values need, lets FitColumnsBesideTitle
// narrow the shrinkable ones, and gives the title the rest. It depends on the grid's current width
// and texts, so it has to run after either changes.
void frmXZTavrin::fitListColumns(DeskList list)
{
    using platform::PixelsToTwipsX;
    platform::FlexGrid *g = m_grids[int(list)];
    // The query list is not fitted here, and a grid with a single column has nothing to share out.
    if (list == DeskList::Query || g->Cols() <= 1)
        return;
    const ListLayout layout = LayoutOf(list);
    const QStringList headers = layout.headers;
    const int title = TitleColumn(headers);
    // The last column is hidden and is left out of the loops below that set and add up the widths.
    g->setColWidth(g->Cols() - 1, 0);
    // The design's widths, narrowed where the title would not be readable;
    // a document's number and its review state keep their texts whole.
    QList<int> widths, shrinkable, floors;
    for (int c = 0; c < g->Cols(); ++c) {
        widths << designWidth(layout, c);
        floors << 0;
        // With a clip column, the title at 3 and the first action at 8, the shrinkable columns are
        // 2, 4, 5, 6 and 7; the number, clip, title and action columns are not offered for
        // narrowing.
        if (c >= (layout.clip ? 2 : 1) && c < layout.firstAction && c != title)
            shrinkable << c;
        const QString &h = layout.headers.value(c);
        if (h == QStringLiteral("编号") || h == QStringLiteral("审阅状态"))
            floors[c] = g->widestText(c) + 120;
        // Dates, times and numbers are never narrowed below their values.
        floors[c] = qMax(floors[c], g->ValueWidth(c));
        // A design width of 1700 with a floor of 1950 starts at 1950, so no column begins below
        // its own floor.
        widths[c] = qMax(widths[c], floors[c]);
    }
    widths = FitColumnsBesideTitle(widths, shrinkable, PixelsToTwipsX(g->width()), title, floors);
    // The title is skipped here because its width can only be worked out once the others are
    // fixed.
    for (int c = 0; c < g->Cols() - 1; ++c)
        if (c != title)
            g->setColWidth(c, widths[c]);
    // Adds up the widths as the grid reports them after setting, not as they were asked for.
    int others = 0;
    for (int c = 0; c <= g->Cols() - 2; ++c) {
        g->setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);
        if (c != title)
            others += g->ColWidth(c);
    }
    // Where the values leave the title less than a readable width, the
    // title keeps that width and the list scrolls.
    if (title >= 0)
        g->setColWidth(title, qMax(TitleColumnWidth(PixelsToTwipsX(g->width()), others), kReadableTitleTwips));
}

// Works from the outside in: the frame from the panel, the grid from the frame, then the title
// row, the columns and the row count. Each step reads the result of the one before, so they cannot
// be reordered.
void frmXZTavrin::layoutListPanel(DeskList list)
{
    using platform::PixelsToTwipsX;
    using platform::PixelsToTwipsY;
    using platform::TwipsToPixelsX;
    using platform::TwipsToPixelsY;
    QWidget *panel = m_listPanels[int(list)];
    QFrame *frame = m_frames[int(list)];
    platform::FlexGrid *g = m_grids[int(list)];
    const bool query = list == DeskList::Query;
    const int frameLeft = kFrameLeft, frameTop = kFrameTop;
    // Each step that cannot be applied (a window made very small) leaves its
    // control as it was.
    const QSize f = FrameSize({PixelsToTwipsX(panel->width()), PixelsToTwipsY(panel->height())}, frameLeft, frameTop);
    frame->move(TwipsToPixelsX(frameLeft), TwipsToPixelsY(frameTop));
    if (f.width() > 0)
        frame->resize(TwipsToPixelsX(f.width()), frame->height());
    if (f.height() > 0)
        frame->resize(frame->width(), TwipsToPixelsY(f.height()));
    // Reads the frame's actual size, so when a step above was skipped the grid still fits the
    // frame as it stands.
    const QSize gs = GridSize({PixelsToTwipsX(frame->width()), PixelsToTwipsY(frame->height())});
    g->move(frame->x() + TwipsToPixelsX(kGridInset), frame->y() + TwipsToPixelsY(kGridInset));
    if (gs.width() > 0)
        g->resize(TwipsToPixelsX(gs.width()), g->height());
    if (gs.height() > 0)
        g->resize(g->width(), TwipsToPixelsY(gs.height()));
    // The title row is at least as wide as its contents ask for, so a narrow frame does not
    // squeeze the pager. It starts 60 twips down and ends 30 above the frame: its height is the
    // frame's top less 90.
    if (QWidget *head = m_listHeads[int(list)])
        head->setGeometry(frame->x(), TwipsToPixelsY(60), qMax(frame->width(), head->minimumSizeHint().width()),
                          frame->y() - TwipsToPixelsY(90));
    if (!query)
        fitListColumns(list);
    g->setRowHeightMin(kRowTwips);
    // Must follow the grid's resize, since pageSizeOf derives the rows per page from this value.
    g->setProperty("Tag", GridTagForHeight(PixelsToTwipsY(g->height())));
}

// ---- Start-up -----------------------------------------------------------------

namespace {
QString errorText(const std::exception &e)
{
    QString number = QStringLiteral("0"), description = QString::fromUtf8(e.what());
    // A database error supplies its own number and description; any other exception keeps number 0
    // and its what() text.
    if (auto *d = dynamic_cast<const db::Error *>(&e)) {
        number = d->number();
        description = d->description();
    }
    return db::ErrorBoxText(description, u("错误号：") + number + QStringLiteral("\r\n") + u("错误描述：") + description);
}
} // namespace

// Runs `fn` and turns a std::exception into false, with a message box unless `silent`. Exceptions
// of other types still pass through.
bool frmXZTavrin::guarded(const std::function<void()> &fn, bool silent)
{
    try {
        fn();
        return true;
    } catch (const std::exception &e) {
        // Takes off one override cursor, so that a wait cursor set by the caller does not lie over
        // the message box.
        QApplication::restoreOverrideCursor();
        if (!silent)
            ui::MsgBox(errorText(e), ui::vbOKOnly | ui::vbInformation, u("提示"));
        return false;
    }
}

void frmXZTavrin::Form_Load()
{
    // False makes the next Form_Activate do the complete first read instead of the short refresh.
    DeskActivated = false;
    // The desk opens even when it cannot read: it says so over its lists and
    // reads again (the approver posts with the lists) on a click of its
    // links or when it is activated once the database is back.
    ui::LoadWindowStaysOpen(this, u("办公桌的文件和审批岗位"), [this] {
        // Set again inside the callback, because a reload runs these steps anew and must leave the
        // following activation to read all lists. The first step that throws leaves out those
        // after it.
        DeskActivated = false;
        MakeWorkingFolders(m_programFolder);
        deskActions().加载文件类型树(m_treeView1);
        读取时间范围();
        初始化();
        deskActions().刷新自定义流转路径(m_list1, SessionEmployeeNo);
        m_labels[19]->setText(u("您好 ") + SessionEmployeeName);
        m_labels[20]->setText(日期显示());
        m_statusPanels[1]->setText(SessionEmployeeName);
        m_statusPanels[3]->setText(SessionDeptName);
        m_statusPanels[5]->setText(SessionPostName);
        deskActions().刷新部门岗位树(m_treeView2);
        // The query panel's department picker: the organisation's departments,
        // the first one opened.
        common::DepartmentTreeOptions departments;
        departments.topPicture = departments.childPicture = 6;
        common::DepartmentTree({common::DeptTreeTarget{m_treeView3, false, true, false}}, departments)
            .LoadDepartmentTree(database());
        读取字体设置();
    });
}

void frmXZTavrin::初始化()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on every way out, including an exception from the
    // database.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Emptied before reading, so that a failed read leaves no posts rather than the previous ones.
    m_posts.clear();
    const db::Db db = database();
    // A single reading of the server's clock serves both date fields and the choice of posts, so
    // they cannot fall on different days around midnight.
    const QDateTime now = common::ServerDateTime(db);
    m_dtPicker[0]->setDate(now.date());
    m_dtPicker[1]->setDate(m_dtPicker[0]->date());
    m_posts = ApproverPosts(db, SessionEmployeeNo, now);
}

QString frmXZTavrin::日期显示()
{
    // The server's day (its failure is the loading's, said once); the
    // status bar's clock follows the same reading.
    const QDateTime server = common::ServerDateTime(database());
    m_clock->set(server);
    return DateCaption(server.date());
}

// Replaces the whole list, ordered by 序 with ID settling ties. Since it is cleared first, a
// failing query leaves it empty.
void frmXZTavrin::读取紧急程度()
{
    UrgencyLevels.clear();
    for (const db::Row &r : database().query(u("SELECT ID, 紧急程度, 时限, 岗位, 岗位编号, 序 FROM XZ紧急程度 ORDER BY 序, ID")))
        UrgencyLevels.append({r.str(u("紧急程度")), float(r.toDouble(u("时限")))});
}

void frmXZTavrin::Form_Activate()
{
    // Inside an MDI area the parent is the subwindow, which is maximised; when the desk stands
    // alone the cast gives null and nothing happens.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->showMaximized();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Later activations reread only the drafts and the outbox. Each call has its own guard, so a
    // failure in one does not stop the other.
    if (DeskActivated) {
        guarded([&] { 草稿箱刷新(); }, true);
        guarded([&] { 发件箱刷新(); }, true);
        QApplication::restoreOverrideCursor();
        return;
    }
    // Set before processEvents(), which may deliver another activation: that one then takes the
    // short path above instead of starting the full read a second time.
    DeskActivated = true;
    // The desk shows itself before it reads; it may be closed meanwhile.
    const QPointer<frmXZTavrin> self(this);
    QApplication::processEvents();
    // After the desk has been destroyed no member may be touched, so only the application's cursor
    // is restored before leaving.
    if (!self) {
        QApplication::restoreOverrideCursor();
        return;
    }
    // Each read is guarded separately and quietly, so one unreadable list does not keep the others
    // empty.
    guarded([&] { WithdrawalAllowed = deskActions().查询撤销设置(); }, true);
    guarded([&] { 发件箱刷新(); }, true);
    guarded([&] { 草稿箱刷新(); }, true);
    guarded([&] { 桌面刷新(); }, true);
    guarded([&] { 回看文件刷新(); }, true);
    guarded([&] { 已审阅文件刷新(); }, true);
    guarded([&] { Option1_Click(0); }, true);
    QApplication::restoreOverrideCursor();
}

void frmXZTavrin::Check10_Click()
{
    // Starting begins a full interval, so the first automatic refresh comes a minute after the
    // tick, not at once.
    if (m_check10->isChecked())
        m_timer->start();
    else
        m_timer->stop();
}

void frmXZTavrin::Timer1_Timer()
{
    // No refresh runs while the Picture1 view is showing; the timer keeps going and tries again at
    // its next tick.
    if (m_panels[QStringLiteral("Picture1")]->isVisible())
        return;
    // A desk that could not read reads again, quietly, and then its lists
    // (its activation, skipped until then).
    if (ui::LoadFailed(this)) {
        ui::ReloadWindow(this, ui::Say::Quietly);
        return;
    }
    // A failing automatic refresh says nothing; the next tick tries again.
    guarded([&] { 桌面刷新(); }, true);
}

// The timer is stopped before the working folders are emptied, so no further automatic refresh is
// started for a closing desk.
void frmXZTavrin::Form_Unload()
{
    m_timer->stop();
    EmptyWorkingFolders(m_programFolder);
}

void frmXZTavrin::closeEvent(QCloseEvent *e)
{
    // Runs before the base handler, while the window and its members are still whole.
    Form_Unload();
    QWidget::closeEvent(e);
}

void frmXZTavrin::Form_LostFocus() { m_timer->stop(); }

void frmXZTavrin::focusOutEvent(QFocusEvent *e)
{
    // Qt calls this only when the desk widget itself loses the focus, not when it moves between
    // its child controls.
    QWidget::focusOutEvent(e);
    Form_LostFocus();
}

// Built anew on each call from the current posts and session, so a caller should ask again after
// 初始化 has reread the posts.
DeskUser frmXZTavrin::deskUser() const { return {m_posts, SessionEmployeeNo, SessionEmployeeName}; }

} // namespace documents::desk

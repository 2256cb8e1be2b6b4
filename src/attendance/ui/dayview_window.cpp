/*
 * Shows a department's staff as a grid of cells, green where scheduled on the picked date, and one
 * employee's punches of that day on a time axis. A tree click or a date change refills m_scheduled
 * and, where needed, m_staff, and layOutCells draws both. A cell click reads the job number back
 * from the cell's text and loads that employee's notes and punches. The handlers share the tree's
 * current node, the grid's current cell and the picker's date, so these must be set before a
 * handler is called. PunchAxis keeps the punches itself and reports clicks through onPunchClicked.
 */
#include "dayview_window.h"

#include "attendance_ui.h"
#include "attendance/planner.h"
#include "common/db.h"
#include "common/depttree.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QDateEdit>
#include <algorithm>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace attendance::gui {

namespace {

const QColor kScheduled(181, 255, 181);
const QColor kAxis(255, 128, 0);
const int kCellTwips = 1020;
const int kRowTwips = 780;

// Reports the two department-wide reads, staff and schedule, by description alone. The reads for a
// single employee go through DatabaseErrorBox instead.
void departmentFailure(const db::Error &e)
{
    ui::MsgBox(e.description(), ui::vbInformation, QStringLiteral("系统提示"));
}

} // namespace

// ---- The axis -------------------------------------------------------------------

namespace {
// A tag: 53 × 55 pixels, its pin's tip over the punch's time; the tag of a
// punch too close to an earlier one stands a whole tag higher, on a stem.
constexpr int kTagWidth = 53, kTagHeight = 55, kTagLift = 70;
} // namespace

// The minimum is 34 + 70 + 110 - 14 = 200 pixels, at which tagLevels finds (200 - 34 - 70) / 55 +
// 1 = 2 levels, so two close punches can always stand one above the other.
PunchAxis::PunchAxis(QWidget *parent) : QWidget(parent) { setMinimumHeight(34 + kTagLift + 2 * kTagHeight - 14); }

void PunchAxis::setPunches(const QList<Punch> &punches)
{
    m_punches = punches;
    // The last punch starts on top; -1 keeps paintEvent and punchAt from indexing an empty list.
    m_front = punches.isEmpty() ? -1 : punches.size() - 1;
    update();
}

// The caller passes a valid index, since paintEvent looks up m_punches with it; choosePunch checks
// the range before calling.
void PunchAxis::bringToFront(int k)
{
    m_front = k;
    update();
}

int PunchAxis::HourWidth() const
{
    const int left = platform::PixelsToTwipsX(14);
    const int right = platform::PixelsToTwipsX(width() - 14);
    return HourWidthOf(right - left);
}

// The result is in twips, and callers convert to pixels only after adding the minutes, so rounding
// happens once.
int PunchAxis::tickX(int hour) const { return platform::PixelsToTwipsX(14) + hour * HourWidth(); }

int PunchAxis::tagCentre(int k) const
{
    const QStringList hm = m_punches[k].time.split(QLatin1Char(':'));
    // Multiplying before dividing keeps the minutes in integer arithmetic: with 600 twips an hour,
    // 08:30 lies 8 * 600 + 30 * 600 / 60 = 5100 twips right of tick 0, whereas 30 / 60 alone would
    // give 0. A missing or unreadable part counts as 0.
    return platform::TwipsToPixelsX(tickX(hm.value(0).toInt()) + hm.value(1).toInt() * HourWidth() / 60);
}

QList<int> PunchAxis::tagLevels() const
{
    // Each tag takes the lowest level where it clears the tags already
    // there; with every level taken it goes where the room is widest.
    const int levels = qMax(1, (height() - 34 - kTagLift) / kTagHeight + 1);
    // rightEdge holds only the right edge of the latest tag on each level, so the test for a free
    // place relies on punches in time order. With two levels and centres 100, 130 and 160, the
    // left edges are 74, 104 and 134: the first tag takes level 0 up to 127, the second does not
    // clear it and opens level 1, and the third clears 127 and returns to level 0.
    QList<int> level, rightEdge;
    for (int k = 0; k < m_punches.size(); ++k) {
        const int left = tagCentre(k) - kTagWidth / 2;
        int chosen = -1;
        for (int l = 0; l < rightEdge.size() && chosen < 0; ++l)
            if (left > rightEdge[l])
                chosen = l;
        if (chosen < 0 && rightEdge.size() < levels) {
            chosen = int(rightEdge.size());
            // The 0 only makes room for the new level; the real edge is stored below, once the
            // level is settled.
            rightEdge.append(0);
        }
        // With every level blocked, the one whose last tag ends furthest left gives the smallest
        // overlap; on a tie min_element returns the lowest level.
        if (chosen < 0)
            chosen = int(std::min_element(rightEdge.begin(), rightEdge.end()) - rightEdge.begin());
        rightEdge[chosen] = left + kTagWidth;
        level.append(chosen);
    }
    return level;
}

QRect PunchAxis::tagRect(int k) const
{
    const int x = tagCentre(k);
    // Levels are worked out afresh on each call, so there is nothing to invalidate when the width,
    // the height or the punches change. At a height of 200 a level 0 tag starts at y 96 and a
    // level 1 tag at y 41.
    return QRect(x - kTagWidth / 2, height() - 34 - kTagLift - tagLevels().value(k) * kTagHeight, kTagWidth, kTagHeight);
}

// Tabs sit at fixed pixels whatever the width, 47 apart and 44 wide, which leaves a gap of 3: tab
// 2 starts at 560 + 94 = 654.
QRect PunchAxis::tabRect(int k) const { return QRect(560 + k * 47, 4, 44, 17); }

int PunchAxis::punchAt(const QPoint &p) const
{
    // The hit test mirrors the painting order: the front tag covers the others, so it is asked
    // first, and the rest go from last to first because later tags are painted over earlier ones.
    if (m_front >= 0 && m_front < m_punches.size() && tagRect(m_front).contains(p))
        return m_front;
    for (int k = m_punches.size() - 1; k >= 0; --k)
        if (tagRect(k).contains(p) || tabRect(k).contains(p))
            return k;
    return -1;
}

void PunchAxis::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int axisY = height() - 34;
    // The tags, the chosen one last (on top).
    QList<int> order;
    for (int k = 0; k < m_punches.size(); ++k)
        if (k != m_front)
            order << k;
    if (m_front >= 0)
        order << m_front;
    QFont tagFont = font();
    tagFont.setBold(true);
    tagFont.setPointSizeF(10.5);
    // This is the bottom of a level 0 tag, the same value tagRect(k).bottom() gives there, so only
    // raised tags lie above it and get a stem.
    const int pinTip = height() - 34 - kTagLift + kTagHeight - 1;
    for (int k : order) {
        const QRect r = tagRect(k);
        // A raised tag's stem reaches down to where the low tags point.
        if (r.bottom() < pinTip) {
            p.setPen(QPen(QColor(0, 128, 0), 1));
            p.drawLine(r.center().x(), r.bottom(), r.center().x(), pinTip);
        }
        p.setPen(QPen(QColor(0, 128, 0), 1.5));
        p.setBrush(Qt::white);
        QPolygon pin;
        // The pin fills the lowest 10 pixels of the tag; the rounded box stops 12 short of the
        // bottom, so the two meet without hiding the time.
        pin << QPoint(r.center().x() - 5, r.bottom() - 10) << QPoint(r.center().x(), r.bottom())
            << QPoint(r.center().x() + 5, r.bottom() - 10);
        p.drawRoundedRect(r.adjusted(2, 2, -2, -12), 5, 5);
        p.drawPolygon(pin);
        p.setFont(tagFont);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r.adjusted(2, 2, -2, -12), Qt::AlignCenter, m_punches[k].time);
    }
    QFont tabFont = font();
    tabFont.setPointSize(9);
    p.setFont(tabFont);
    for (int k = 0; k < m_punches.size(); ++k) {
        const QRect r = tabRect(k);
        p.setPen(QPen(QColor(255, 128, 64), 1));
        p.setBrush(QColor(253, 227, 138));
        p.drawRoundedRect(r, 3, 3);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("记录") + QString::number(k + 1));
    }
    // The axis and its ticks in front of the tags.
    p.setFont(font());
    const int x0 = platform::TwipsToPixelsX(tickX(0));
    const int x24 = platform::TwipsToPixelsX(tickX(24));
    p.setPen(QPen(kAxis, 5));
    p.drawLine(x0, axisY, x24, axisY);
    p.setPen(QPen(kAxis, 2));
    // A day has 25 ticks, 0 to 24, as the closing midnight is drawn too. The label changes the pen
    // to the text colour, so the axis pen is set again at the end of each round.
    for (int h = 0; h <= 24; ++h) {
        const int x = platform::TwipsToPixelsX(tickX(h));
        p.drawLine(x, axisY - 18, x, axisY + 4);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(x - 15, axisY + 8, 30, 16), Qt::AlignCenter, QString::number(h));
        p.setPen(QPen(kAxis, 2));
    }
}

void PunchAxis::mouseReleaseEvent(QMouseEvent *e)
{
    const int k = punchAt(e->position().toPoint());
    if (k >= 0 && onPunchClicked)
        onPunchClicked(k);
}

// ---- The window ----------------------------------------------------------------

frm员工考勤情况::frm员工考勤情况(QWidget *parent) : QWidget(parent)
{
    setObjectName(DayViewScreen);
    setWindowTitle(QStringLiteral("员工考勤情况"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);
    auto *head = new QHBoxLayout;
    auto *l0 = new QLabel(QStringLiteral("部门"), this);
    l0->setFixedWidth(270);
    head->addWidget(l0);
    head->addWidget(new QLabel(QStringLiteral("员工"), this), 1);
    Command1 = new QPushButton(QStringLiteral("退出"), this);
    head->addWidget(Command1);
    outer->addLayout(head);
    auto *lists = new QHBoxLayout;
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setFixedWidth(270);
    lists->addWidget(TreeView1);
    MSFlexGrid1 = new platform::FlexGrid(this);
    MSFlexGrid1->setFixedRows(0);
    MSFlexGrid1->setFixedCols(0);
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setCols(1);
    // Cells are white; a scheduled member of staff's cell is green.
    MSFlexGrid1->setBackColor(Qt::white);
    // The cells follow the grid's own width.
    MSFlexGrid1->installEventFilter(this);
    lists->addWidget(MSFlexGrid1, 1);
    outer->addLayout(lists, 1);

    Picture1 = new QFrame(this);
    Picture1->setFrameShape(QFrame::StyledPanel);
    // The panel never goes below 290 pixels, because the axis inside it needs 200 for two tag
    // levels besides the date line and the label.
    Picture1->setFixedHeight(qMax(platform::TwipsToPixelsY(2385), 290));
    auto *panel = new QVBoxLayout(Picture1);
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("日期"), Picture1));
    DTPicker1 = new QDateEdit(Picture1);
    DTPicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DTPicker1->setCalendarPopup(true);
    line->addWidget(DTPicker1);
    Label1_3 = new QLabel(Picture1);
    line->addWidget(Label1_3, 1);
    Command2 = new QPushButton(QStringLiteral("外出留言板"), Picture1);
    // The button stays disabled until a cell click has read an employee's notes, so the notes
    // panel cannot open before it has something to show.
    Command2->setEnabled(false);
    line->addWidget(Command2);
    panel->addLayout(line);
    Label1_4 = new QLabel(Picture1);
    panel->addWidget(Label1_4);
    Axis = new PunchAxis(Picture1);
    panel->addWidget(Axis, 1);
    outer->addWidget(Picture1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    outer->addWidget(StatusBar1);

    // The notes panel belongs to no layout; it floats over the staff grid and gets its place each
    // time Command2 is clicked.
    Picture4 = new QFrame(this);
    Picture4->setFrameShape(QFrame::Panel);
    Picture4->setAutoFillBackground(true);
    auto *notes = new QVBoxLayout(Picture4);
    auto *notesHead = new QHBoxLayout;
    Label1_5 = new QLabel(Picture4);
    notesHead->addWidget(Label1_5, 1);
    Command3 = new QPushButton(QStringLiteral("关闭"), Picture4);
    notesHead->addWidget(Command3);
    notes->addLayout(notesHead);
    MSFlexGrid2 = new platform::FlexGrid(Picture4);
    MSFlexGrid2->setCols(2);
    MSFlexGrid2->setRows(1);
    MSFlexGrid2->setFixedRows(1);
    MSFlexGrid2->setFixedCols(0);
    MSFlexGrid2->setFormatString(QStringLiteral("^时间") + QString(29, QLatin1Char(' ')) + QStringLiteral("|^留言")
                                 + QString(117, QLatin1Char(' ')));
    MSFlexGrid2->setRowHeight(0, 450);
    notes->addWidget(MSFlexGrid2, 1);
    Picture4->hide();

    QObject::connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { TreeView1_NodeClick(n); });
    QObject::connect(MSFlexGrid1, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid1_Click(); });
    Axis->onPunchClicked = [this](int k) { choosePunch(k); };
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });
    QObject::connect(Command2, &QPushButton::clicked, this, [this] {
        const int w = qMin(width() - 20, platform::TwipsToPixelsX(12345));
        const int h = qMin(height() / 2, platform::TwipsToPixelsY(6975));
        // Centred across the window, with its lower edge 3 pixels above the detail panel. The
        // place is computed on each click because the window may have been resized since.
        Picture4->setGeometry((width() - w) / 2, Picture1->y() - h - 3, w, h);
        Picture4->show();
        Picture4->raise();
    });
    QObject::connect(Command3, &QPushButton::clicked, Picture4, &QWidget::hide);

    resize(1000, 640);

    // Load: the right, the department tree and the server's day; a window
    // that could not read them closes.
    const bool loaded = ui::LoadWindow(this, [this] {
        // The right is read before the tree because it decides below whether the session's own
        // department is opened and selected. At level 2 nothing is selected, and the staff grid
        // stays empty until a department is clicked.
        RightLevel = PersonnelRightLevel(db::main(), SessionDeptNo, SessionPostNo);
        common::DepartmentTreeOptions options;
        options.order = common::DeptTreeOrder::DisplayPositionOnly;
        m_tree = std::make_unique<common::DepartmentTree>(TreeView1, options);
        m_tree->LoadDepartmentTree();
        if (TreeView1->topLevelItemCount() > 0) {
            TreeView1->topLevelItem(0)->setExpanded(true);
            if (RightLevel < 2)
                if (QTreeWidgetItem *own = common::FindNodeByKey(TreeView1, QStringLiteral("$") + SessionDeptNo)) {
                    展开节点(NodeIndex(TreeView1, own));
                    TreeView1->setCurrentItem(own);
                    TreeView1->scrollToItem(own);
                }
        }
        DTPicker1->setDate(common::ServerDateTime(db::main()).date());
    });
    if (!loaded)
        return;
    // Connected only after the load has set the server's date; otherwise that first setDate would
    // run DTPicker1_Change in the middle of loading.
    QObject::connect(DTPicker1, &QDateEdit::dateChanged, this, [this] { DTPicker1_Change(); });
    // The window opens with the selected department's staff listed and
    // coloured for today.
    if (TreeView1->currentItem()) {
        员工列表();
        刷新排班状况();
    }
}

void frm员工考勤情况::展开节点(int nodeIndex) { ExpandAncestors(TreeView1, nodeIndex); }

// Defaulted here and not in the header, because unique_ptr needs the complete DepartmentTree to
// delete it and the header only declares that class.
frm员工考勤情况::~frm员工考勤情况() = default;

bool frm员工考勤情况::clickDepartment(const QString &deptCode)
{
    QTreeWidgetItem *n = common::FindNodeByKey(TreeView1, QStringLiteral("$") + deptCode);
    if (!n)
        return false;
    // The current item must be set before the handler runs: 员工列表 and 刷新排班状况 read the tree's
    // current node, not the node passed to the handler.
    TreeView1->setCurrentItem(n);
    TreeView1_NodeClick(n);
    return true;
}

void frm员工考勤情况::TreeView1_NodeClick(QTreeWidgetItem *node)
{
    // Both lists are emptied before the right is checked, so a refused click lays out a blank grid
    // in place of the previous department's staff.
    m_staff.clear();
    m_scheduled.clear();
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setTextMatrix(0, 0, QString());
    if (RightLevel == 0) {
        bool own = false;
        // At level 0 the click is accepted for the session's department and for departments below
        // it, which is why the search climbs from the clicked node to the root.
        for (QTreeWidgetItem *n = node; n; n = n->parent())
            if (common::NodeKey(n) == QStringLiteral("$") + SessionDeptNo)
                own = true;
        if (!own) {
            layOutCells();
            ui::MsgBox(QStringLiteral("不属于您的部门，无法显示相关人员信息"));
            return;
        }
    }
    员工列表();
    刷新排班状况();
}

void frm员工考勤情况::clearDetail()
{
    Label1_3->clear();
    Label1_4->clear();
    Axis->setPunches({});
}

void frm员工考勤情况::员工列表()
{
    clearDetail();
    m_staff.clear();
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node) {
        layOutCells();
        return;
    }
    // The month the list was read for; DTPicker1_Change compares against it to decide whether a
    // new date needs a new list.
    ListMonth = DTPicker1->date().toString(QStringLiteral("yyyyMM"));
    try {
        // m_staff was cleared above, so after a failed read the grid is laid out empty, not with
        // old names.
        m_staff = DepartmentStaff(db::main(), common::NodeCode(node), DTPicker1->date());
    } catch (const db::Error &e) {
        departmentFailure(e);
    }
    layOutCells();
}

void frm员工考勤情况::刷新排班状况()
{
    // The schedule is read apart from the staff, so a failure here costs only the green colouring
    // and the names stay.
    m_scheduled.clear();
    if (QTreeWidgetItem *node = TreeView1->currentItem()) {
        try {
            m_scheduled = ScheduledStaff(db::main(), common::NodeCode(node), DTPicker1->date());
        } catch (const db::Error &e) {
            departmentFailure(e);
        }
    }
    layOutCells();
}

int frm员工考勤情况::columnsThatFit() const
{
    // Room for the vertical scroll bar is taken off whether or not it shows, so its coming and
    // going cannot change the column count.
    const int inner = MSFlexGrid1->width() - 2 * MSFlexGrid1->frameWidth() - MSFlexGrid1->verticalScrollBar()->sizeHint().width();
    // The division drops a partial column: at 15 twips a pixel, 700 pixels are 10500 twips and
    // hold 10 columns of 1020.
    return qMax(1, platform::PixelsToTwipsX(inner) / kCellTwips);
}

// Staff run left to right, then down: with 5 columns, index 7 is row 1, column 2. The result holds
// only for the current GridColumns, so it must not be kept across a new layout.
QPair<int, int> frm员工考勤情况::cellOf(int n) const { return {n / GridColumns, n % GridColumns}; }

void frm员工考勤情况::layOutCells()
{
    // The cells follow the grid's width: as many 1020-twip columns as fit,
    // at least one.
    GridColumns = columnsThatFit();
    // Rounds up: 11 staff in 5 columns give (11 + 4) / 5 = 3 rows, and an empty list still gives
    // one blank row.
    const int rows = qMax(1, (int(m_staff.size()) + GridColumns - 1) / GridColumns);
    MSFlexGrid1->setRedraw(false);
    MSFlexGrid1->setCols(GridColumns);
    for (int c = 0; c < GridColumns; ++c) {
        MSFlexGrid1->setColWidth(c, kCellTwips);
        MSFlexGrid1->setColAlignment(c, platform::FlexGrid::flexAlignCenterCenter);
    }
    platform::FlexGridRows cells(GridColumns);
    cells.reserve(rows, 12);
    // The loop runs over every cell, not every member of staff, so that each row is opened at its
    // column 0 and the last row is padded with blanks.
    for (int n = 0; n < rows * GridColumns; ++n) {
        const auto [r, c] = cellOf(n);
        if (c == 0)
            cells.addRow();
        if (n < m_staff.size())
            cells.setText(c, StaffCellText(m_staff[n]));
    }
    // Fill brings in the rows, so row heights and green cells can only be set after it.
    MSFlexGrid1->Fill(cells);
    for (int r = 0; r < rows; ++r)
        MSFlexGrid1->setRowHeight(r, kRowTwips);
    for (int n = 0; n < m_staff.size(); ++n)
        if (m_scheduled.contains(m_staff[n].jobNo)) {
            const auto [r, c] = cellOf(n);
            MSFlexGrid1->setCellBackColor(r, c, kScheduled);
        }
    MSFlexGrid1->setRedraw(true);
}

void frm员工考勤情况::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The cells are laid out again for the new width; none is lost.
    layOutCells();
}

bool frm员工考勤情况::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MSFlexGrid1 && event->type() == QEvent::Resize) {
        // Refills only when the column count changes, so dragging the window edge by a few pixels
        // does not rebuild the grid. The event is still passed on, as the grid needs its own
        // resize.
        if (columnsThatFit() != GridColumns)
            layOutCells();
    }
    return QWidget::eventFilter(watched, event);
}

QString frm员工考勤情况::currentJobNo() const
{
    // The job number is the first line of a staff cell; a blank cell gives an empty string.
    return MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), MSFlexGrid1->Col()).section(QStringLiteral("\r\n"), 0, 0);
}

void frm员工考勤情况::clickStaff(int n)
{
    const auto [r, c] = cellOf(n);
    MSFlexGrid1->setRow(r);
    MSFlexGrid1->setCol(c);
    MSFlexGrid1_Click();
}

void frm员工考勤情况::MSFlexGrid1_Click()
{
    clearDetail();
    const QString text = MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), MSFlexGrid1->Col());
    if (text.isEmpty())
        return;
    // The cell's own text is the source here, with the job number on line one and the name on line
    // three. A change to the layout made by StaffCellText must be matched here and in
    // currentJobNo.
    const QStringList parts = text.split(QStringLiteral("\r\n"));
    const QString jobNo = parts.value(0), name = parts.value(2);
    QString line = QStringLiteral("工号 ") + jobNo + QStringLiteral(" 姓名 ") + name;
    try {
        // Notes come before punches because a day without punches returns early, and the notes
        // must be ready for Command2 in that case too.
        外出留言刷新(jobNo);
        Label1_5->setText(name + QLatin1Char(' ') + DTPicker1->date().toString(QStringLiteral("yyyy-MM-dd"))
                          + QStringLiteral(" 的外出留言"));
        Command2->setEnabled(true);
        if (!获取考勤机数据(jobNo)) {
            Label1_3->setText(line + QStringLiteral(" 当天无考勤记录"));
            return;
        }
    } catch (const db::Error &e) {
        DatabaseErrorBox(e);
        return;
    }
    Label1_3->setText(line + QStringLiteral(" 当天考勤记录 ") + QString::number(Axis->punches().size())
                      + QStringLiteral(" 条"));
}

bool frm员工考勤情况::获取考勤机数据(const QString &jobNo)
{
    // The axis is the only place the punches are kept; the count in the employee line and
    // choosePunch read them back from it.
    Axis->setPunches(PunchesOfDay(db::main(), jobNo, DTPicker1->date()));
    return !Axis->punches().isEmpty();
}

void frm员工考勤情况::外出留言刷新(const QString &jobNo)
{
    const QList<PlannerEntry> notes = DayEntries(db::main(), jobNo, DTPicker1->date(), true);
    MSFlexGrid2->setRedraw(false);
    // The notes, then an empty row.
    platform::FlexGridRows rows(MSFlexGrid2->Cols());
    rows.reserve(int(notes.size()) + 1, 16);
    for (const PlannerEntry &n : notes) {
        rows.addRow();
        rows.setText(0, n.start + QStringLiteral("\r\n") + n.end + QStringLiteral("\r\n") + KindText(true, n.flagZero));
        rows.setText(1, n.text);
    }
    rows.addRow();
    MSFlexGrid2->Fill(rows);
    // Row 0 is the heading, so note i is in row i + 1. The height leaves room for the three lines
    // in column 0: start, end and kind.
    for (int i = 0; i < notes.size(); ++i)
        MSFlexGrid2->setRowHeight(i + 1, 800);
    MSFlexGrid2->setRedraw(true);
}

void frm员工考勤情况::choosePunch(int k)
{
    if (k < 0 || k >= Axis->punches().size())
        return;
    Axis->bringToFront(k);
    const Punch &p = Axis->punches()[k];
    Label1_4->setText(QStringLiteral("考勤地点 ") + p.location + QStringLiteral(" 考勤机编号 ") + p.clockNo
                      + QStringLiteral("# 考勤时间 ") + p.time);
}

void frm员工考勤情况::DTPicker1_Change()
{
    // Taken before anything is reloaded, since a new list may put the employee in another cell or
    // leave them out.
    const QString jobNo = currentJobNo();
    // Staff are read again only when the month changes: from 31 March to 1 April reloads the list,
    // from 30 to 31 March only recolours it.
    if (DTPicker1->date().toString(QStringLiteral("yyyyMM")) != ListMonth)
        员工列表();
    刷新排班状况();
    for (int n = 0; n < m_staff.size(); ++n)
        if (!jobNo.isEmpty() && m_staff[n].jobNo == jobNo) {
            const auto [r, c] = cellOf(n);
            MSFlexGrid1->setRow(r);
            MSFlexGrid1->setCol(c);
            break;
        }
    // Runs even when the employee was not found again, so the detail always belongs to the new
    // date; on a blank cell it just clears.
    MSFlexGrid1_Click();
}

} // namespace attendance::gui

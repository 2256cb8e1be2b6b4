/*
 * Shows a department's month as one row per employee and one column per day, coloured by plan and
 * dotted on days with punches. Any change of department, month or sort order ends in 员工列表, which
 * rebuilds the grid and, beside it, RowRecords, where entry r describes grid row r. A click on a
 * day column opens the day panel, and a click on the columns before it opens the employee's punch
 * list for the month. The two read-only boxes in Text1 hold the chosen year and month for all of
 * these reads. The panels float over the grid and are hidden whenever it scrolls or is rebuilt.
 */
#include "monthview_window.h"

#include "attendance_ui.h"
#include "attendance/daydetails.h"
#include "attendance/dayview.h"
#include "common/db.h"
#include "common/depttree.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/panels.h"
#include "platform/screens.h"
#include "platform/twips.h"
#include "platform/valueboxes.h"
#include "platform/ui.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace attendance::gui {

namespace {

// Columns 0 to 5 describe the employee, and day d stands in column kFixedColumns - 1 + d: day 1 in
// column 6, day 31 in column 36. MSFlexGrid1_Click reverses the same sum.
const int kFixedColumns = 6;

} // namespace

// These three colours are shared by the legend, the grid cells, the dot pictures and the band of
// the day panel, so a change here keeps all of them in step.
QColor frm员工排班及出勤情况::DayColour() { return QColor(255, 224, 192); }
QColor frm员工排班及出勤情况::NightColour() { return QColor(192, 192, 192); }
QColor frm员工排班及出勤情况::RestColour() { return QColor(255, 255, 192); }

frm员工排班及出勤情况::frm员工排班及出勤情况(QWidget *parent) : QWidget(parent)
{
    setObjectName(MonthViewScreen);
    setWindowTitle(QStringLiteral("员工排班及出勤情况"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);
    auto *head = new QHBoxLayout;
    auto *t0 = new QLabel(QStringLiteral("部门列表"), this);
    t0->setStyleSheet(QStringLiteral("color: rgb(255,128,0);"));
    t0->setFixedWidth(270);
    head->addWidget(t0);
    auto *t1 = new QLabel(QStringLiteral("排班情况"), this);
    t1->setStyleSheet(QStringLiteral("color: rgb(255,128,0);"));
    head->addWidget(t1);
    Option1[0] = new QRadioButton(QStringLiteral("按工号排序"), this);
    Option1[1] = new QRadioButton(QStringLiteral("按岗位类别排序"), this);
    Option1[0]->setChecked(true);
    head->addWidget(Option1[0]);
    head->addWidget(Option1[1]);
    head->addStretch(1);
    outer->addLayout(head);
    auto *lists = new QHBoxLayout;
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setFixedWidth(270);
    lists->addWidget(TreeView1);
    MSFlexGrid1 = new platform::FlexGrid(this);
    lists->addWidget(MSFlexGrid1, 1);
    outer->addLayout(lists, 1);

    Picture1 = new QFrame(this);
    Picture1->setAutoFillBackground(true);
    QPalette pal = Picture1->palette();
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    Picture1->setPalette(pal);
    auto *bar = new QHBoxLayout(Picture1);
    bar->addWidget(new QLabel(QStringLiteral("年月"), Picture1));
    for (int i = 0; i < 2; ++i) {
        Text1[i] = new QLineEdit(Picture1);
        Text1[i]->setReadOnly(true);
        // The year and the month, shown whole.
        platform::KeepValueWhole(Text1[i], i == 0 ? QStringLiteral("0000") : QStringLiteral("00"));
        Text1[i]->setMaximumWidth(Text1[i]->minimumWidth());
        Command2[i] = new QToolButton(Picture1);
        Command2[i]->setText(QStringLiteral("…"));
        bar->addWidget(Text1[i]);
        bar->addWidget(Command2[i]);
    }
    bar->addSpacing(20);
    const char *legend[] = {"白班", "夜班", "休息", "未知", "有考勤记录"};
    // The order matches the legend texts. Entry 3 is the colour for an unknown plan, and
    // MSFlexGrid1_Click takes it back from Label4[3] for the day panel.
    const QColor colours[] = {DayColour(), NightColour(), RestColour(), palette().color(QPalette::Base),
                              palette().color(QPalette::Base)};
    for (int i = 0; i < 5; ++i) {
        Label4[i] = new QLabel(Picture1);
        Label4[i]->setFixedSize(28, 16);
        Label4[i]->setAutoFillBackground(true);
        QPalette p = Label4[i]->palette();
        p.setColor(QPalette::Window, colours[i]);
        Label4[i]->setPalette(p);
        Label4[i]->setFrameShape(QFrame::Box);
        bar->addWidget(Label4[i]);
        bar->addWidget(new QLabel(QString::fromUtf8(legend[i]), Picture1));
    }
    Label4[4]->setPixmap(dotOn(Qt::white));
    Label4[4]->setAlignment(Qt::AlignCenter);
    bar->addStretch(1);
    Command1 = new QPushButton(QStringLiteral("退出"), Picture1);
    bar->addWidget(Command1);
    outer->addWidget(Picture1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusText = new QLabel(StatusBar1);
    StatusBar1->addWidget(StatusText, 1);
    outer->addWidget(StatusBar1);

    // The year and month lists are in no layout; each works as a popup, placed when its button is
    // clicked.
    List1 = new QListWidget(this);
    List2 = new QListWidget(this);
    List1->hide();
    List2->hide();

    // The staff grid must exist by now, because buildPanels connects its Click and Scroll signals.
    buildPanels();
    MSFlexGrid1->setFormatString(QStringLiteral("序 |<岗位类别        |<岗位                      |<工号       |<姓名     |^考勤查看|"));
    MSFlexGrid1->setCols(kFixedColumns);
    MSFlexGrid1->setRows(1);

    QObject::connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { TreeView1_NodeClick(n); });
    // Connected to clicked and not to toggled, which would fire for both buttons of the pair and
    // build the grid twice.
    for (QRadioButton *o : Option1)
        QObject::connect(o, &QRadioButton::clicked, this, [this] { 员工列表(); });
    for (int i = 0; i < 2; ++i)
        QObject::connect(Command2[i], &QToolButton::clicked, this, [this, i] {
            // Both lists are hidden first, so that at most one is open. The chosen one ends at the
            // top of its text box, since the bar is at the bottom of the window, and is held at y
            // 0 when there is no room for its 200 pixels.
            List1->hide();
            List2->hide();
            QListWidget *l = i == 0 ? List1 : List2;
            const QPoint at = Text1[i]->mapTo(this, QPoint(0, 0));
            l->setGeometry(at.x(), qMax(0, at.y() - 200), 80, 200);
            l->show();
            l->raise();
        });
    QObject::connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem *it) {
        chooseYear(it->text().toInt());
    });
    QObject::connect(List2, &QListWidget::itemClicked, this, [this](QListWidgetItem *it) {
        chooseMonth(it->text().toInt());
    });
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });

    resize(1000, 640);

    // Start-up. The shared connection is opened again only when it is broken
    // (a read that finds it lost runs once more on a new session). The
    // attendance items, hours, shifts, right, department tree and the
    // server's month: a window that could not read them closes.
    QDate today;
    const bool loaded = ui::LoadWindow(this, [&] {
        db::main().scalar(QStringLiteral("SELECT 1"));
        刷新考勤表考勤项目();
        // The regular hours are kept in the window and handed to BuildMonthGrid on each rebuild,
        // so they are read once, here.
        const RegularHours hours = ReadRegularHours(db::main());
        RegularStartTime = hours.start;
        RegularEndTime = hours.end;
        ShiftList = ReadShifts(db::main());
        RightLevel = PersonnelRightLevel(db::main(), SessionDeptNo, SessionPostNo);
        common::DepartmentTreeOptions options;
        options.order = common::DeptTreeOrder::DisplayPositionOnly;
        m_tree = std::make_unique<common::DepartmentTree>(TreeView1, options);
        m_tree->LoadDepartmentTree();
        if (TreeView1->topLevelItemCount() > 0) {
            TreeView1->topLevelItem(0)->setExpanded(true);
            // The own department is selected whatever the right level, so the window opens with
            // its month already listed.
            if (QTreeWidgetItem *own = common::FindNodeByKey(TreeView1, QStringLiteral("$") + SessionDeptNo)) {
                展开节点(NodeIndex(TreeView1, own));
                TreeView1->setCurrentItem(own);
                TreeView1->scrollToItem(own);
                m_allowed = true;
            }
        }
        today = common::ServerDateTime(db::main()).date();
    });
    if (!loaded)
        return;
    Text1[0]->setText(today.toString(QStringLiteral("yyyy")));
    Text1[1]->setText(today.toString(QStringLiteral("MM")));
    // Ten years either side of the server's year: for 2024 the list runs from 2014 to 2034.
    for (int y = today.year() - 10; y <= today.year() + 10; ++y)
        List1->addItem(QString::number(y));
    for (int m = 1; m <= 12; ++m)
        List2->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    // monthChange returns at once while m_loading is set, so it is cleared only when both boxes
    // hold the server's year and month.
    m_loading = false;
    // The grid is built once.
    monthChange();
}

frm员工排班及出勤情况::~frm员工排班及出勤情况() = default;

QSize frm员工排班及出勤情况::sizeHint() const { return QSize(1000, 640); }

void frm员工排班及出勤情况::展开节点(int nodeIndex) { ExpandAncestors(TreeView1, nodeIndex); }

void frm员工排班及出勤情况::刷新考勤表考勤项目() { AttendanceItems = ReadAttendanceItems(db::main()); }

qint64 frm员工排班及出勤情况::获取班次颜色(const QString &shiftCode) const { return ShiftColour(ShiftList, shiftCode); }

void frm员工排班及出勤情况::chooseYear(int year)
{
    List1->hide();
    const QString text = QString::number(year);
    // Picking the year already shown only closes the list and spares a rebuild.
    if (Text1[0]->text() == text)
        return;
    Text1[0]->setText(text);
    monthChange();
}

void frm员工排班及出勤情况::chooseMonth(int month)
{
    List2->hide();
    // The month must keep two digits, as in 03: 考勤情况 parses year, month and day as an ISO date,
    // and PunchDays is given the same digits run together.
    const QString text = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
    if (Text1[1]->text() == text)
        return;
    Text1[1]->setText(text);
    monthChange();
}

bool frm员工排班及出勤情况::clickDepartment(const QString &deptCode)
{
    QTreeWidgetItem *n = common::FindNodeByKey(TreeView1, QStringLiteral("$") + deptCode);
    if (!n)
        return false;
    // Set before the handler is called, because 员工列表 takes the department from the tree's current
    // item.
    TreeView1->setCurrentItem(n);
    TreeView1_NodeClick(n);
    return true;
}

void frm员工排班及出勤情况::TreeView1_NodeClick(QTreeWidgetItem *node)
{
    // Departments open by the personnel right, as in the day view.
    m_allowed = true;
    if (RightLevel == 0) {
        m_allowed = false;
        // At level 0 a node passes when it or one of its ancestors is the session's department.
        for (QTreeWidgetItem *n = node; n; n = n->parent())
            if (common::NodeKey(n) == QStringLiteral("$") + SessionDeptNo)
                m_allowed = true;
    }
    if (!m_allowed) {
        MSFlexGrid1->setRows(1);
        // With no records left, a click on the grid finds no row to open and returns.
        RowRecords.clear();
        ui::MsgBox(QStringLiteral("不属于您的部门，无法显示相关人员信息"));
        return;
    }
    员工列表();
}

void frm员工排班及出勤情况::monthChange()
{
    if (m_loading)
        return;
    const int year = Text1[0]->text().toInt();
    const int month = Text1[1]->text().toInt();
    const int days = QDate(year, month, 1).daysInMonth();
    // The column count follows the month: February 2024 gives 6 + 29 = 35 columns.
    MSFlexGrid1->setCols(kFixedColumns + days);
    for (int d = 1; d <= days; ++d) {
        MSFlexGrid1->setTextMatrix(0, kFixedColumns - 1 + d, QString::number(d));
        MSFlexGrid1->setColWidth(kFixedColumns - 1 + d, 360);
        // A default for every day, replaced below once the day kinds are read; if that read fails
        // the columns keep it and the staff are still listed.
        MSFlexGrid1->setColData(kFixedColumns - 1 + d, WorkingDay);
    }
    for (int c = 0; c < MSFlexGrid1->Cols(); ++c)
        MSFlexGrid1->setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);
    try {
        const QVector<int> kinds = MonthDayKinds(db::main(), year, month);
        // kinds is indexed by the day of the month, from 1.
        for (int d = 1; d <= days; ++d)
            MSFlexGrid1->setColData(kFixedColumns - 1 + d, kinds[d]);
    } catch (const db::Error &e) {
        DatabaseErrorBox(e);
    }
    员工列表();
}

QPixmap frm员工排班及出勤情况::dotOn(const QColor &background) const
{
    QPixmap pm(8, 12);
    // The picture is filled with the cell's own colour, so only the dot stands out. That is why
    // one picture is needed per background.
    pm.fill(background);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(237, 28, 36));
    p.drawEllipse(QRectF(0.5, 2.5, 7, 7));
    p.setPen(QColor(255, 242, 0));
    p.drawPoint(3, 4);
    return pm;
}

void frm员工排班及出勤情况::员工列表()
{
    // Open panels describe rows that are about to go, so they are hidden before the grid is
    // emptied.
    hidePanels();
    MSFlexGrid1->setRows(1);
    RowRecords.clear();
    // A placeholder for the heading row; it makes RowRecords[r] belong to grid row r with no
    // offset.
    RowRecords.append(RowRecord());
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node || !m_allowed)
        return;
    ++GridBuilds;
    StatusText->setText(QStringLiteral("正在刷新列表，稍等... ..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const MonthGrid g = BuildMonthGrid(db::main(), common::NodeCode(node), Text1[0]->text().toInt(),
                                           Text1[1]->text().toInt(), Option1[1]->isChecked(),
                                           RegularHours{RegularStartTime, RegularEndTime});
        fillGrid(g);
    } catch (const db::Error &e) {
        // The override cursor is undone before the message box opens, so the user does not answer
        // it under a wait cursor. Each way out after setting it must restore it once, as Qt stacks
        // override cursors.
        QApplication::restoreOverrideCursor();
        StatusText->setText(QStringLiteral("就绪"));
        DatabaseErrorBox(e);
        return;
    }
    QApplication::restoreOverrideCursor();
    StatusText->setText(QStringLiteral("就绪"));
}

void frm员工排班及出勤情况::员工考勤记录(int row)
{
    // Row 0 is the heading and holds only the placeholder record.
    if (row < 1 || row >= RowRecords.size() || row >= MSFlexGrid1->Rows())
        return;
    // One picture per day colour, made once per window.
    if (m_dots[0].isNull())
        m_dots = {dotOn(DayColour()), dotOn(NightColour()), dotOn(RestColour()), dotOn(Qt::white)};
    const RowRecord &record = RowRecords[row];
    for (int d : record.PunchDays) {
        const int c = kFixedColumns - 1 + d;
        // A punch day beyond the month's last column is skipped.
        if (c >= MSFlexGrid1->Cols())
            continue;
        int dot = 3;
        // A day without a plan entry counts as Unknown and keeps the white dot.
        switch (record.Plan.value(d, PlanState::Unknown)) {
        case PlanState::DayShift:
            dot = 0;
            break;
        case PlanState::NightShift:
            dot = 1;
            break;
        case PlanState::Rest:
            dot = 2;
            break;
        case PlanState::Unknown:
            break;
        }
        MSFlexGrid1->setCellPicture(row, c, m_dots[size_t(dot)]);
        MSFlexGrid1->setCellAlignment(row, c, platform::FlexGrid::flexAlignCenterCenter);
    }
}

void frm员工排班及出勤情况::fillGrid(const MonthGrid &g)
{
    QFont link = MSFlexGrid1->font();
    link.setUnderline(true);
    MSFlexGrid1->setRedraw(false);
    platform::FlexGridRows rows(MSFlexGrid1->Cols());
    rows.reserve(int(g.rows.size()), 4);
    for (int i = 0; i < g.rows.size(); ++i) {
        const MonthRow &row = g.rows[i];
        rows.addRow(row.regular ? 1 : 0);
        rows.setText(0, QString::number(i + 1));
        rows.setText(1, row.postCategoryName);
        rows.setText(2, row.postName);
        rows.setText(3, row.jobNo);
        rows.setText(4, row.name);
        rows.setText(5, QStringLiteral("查看"));
    }
    // Fill brings in the employee rows under the heading, so the link style, the colours and the
    // dots can only be applied after it.
    MSFlexGrid1->Fill(rows);
    // 查看 is a link; a day is coloured by its plan and dotted where punched.
    for (int i = 0; i < g.rows.size(); ++i) {
        const MonthRow &row = g.rows[i];
        const int r = i + 1;
        MSFlexGrid1->setCellForeColor(r, 5, QColor(0, 0, 255));
        MSFlexGrid1->setCellFont(r, 5, link);
        // plan is indexed by the day of the month, so index 0 is not used.
        for (int d = 1; d <= g.days; ++d) {
            const int c = kFixedColumns - 1 + d;
            switch (row.plan[d]) {
            case PlanState::DayShift:
                MSFlexGrid1->setCellBackColor(r, c, DayColour());
                break;
            case PlanState::NightShift:
                MSFlexGrid1->setCellBackColor(r, c, NightColour());
                break;
            case PlanState::Rest:
                MSFlexGrid1->setCellBackColor(r, c, RestColour());
                break;
            case PlanState::Unknown:
                break;
            }
        }
        // The record must be appended before the marks are drawn, because 员工考勤记录(r) reads
        // RowRecords[r]. Appending in row order after the placeholder is what gives employee i the
        // index i + 1.
        RowRecords.append(RowRecord{row.dayTimes, row.shiftCodes, row.plan, row.jobNo, row.punchDays});
        // The marks follow the row's colours.
        员工考勤记录(r);
    }
    MSFlexGrid1->setRedraw(true);
}

void frm员工排班及出勤情况::buildPanels()
{
    auto closeButton = [](QWidget *parent) {
        auto *b = new QToolButton(parent);
        b->setText(QStringLiteral("✕"));
        b->setStyleSheet(QStringLiteral("QToolButton { background: rgb(200,30,30); color: white; border: none;"
                                        " min-width: 31px; max-height: 17px; }"));
        return b;
    };
    // Panels are plain children of their parent, outside its layout, so they can lie over the
    // grid. They start hidden, and sizes are given in twips: at 15 twips a pixel, 5700 by 4980 is
    // 380 by 332 pixels.
    auto panel = [](QWidget *parent, int wTwips, int hTwips) {
        auto *f = new QFrame(parent);
        f->setFrameShape(QFrame::Panel);
        f->setFrameShadow(QFrame::Raised);
        f->setAutoFillBackground(true);
        f->resize(platform::TwipsToPixelsX(wTwips), platform::TwipsToPixelsY(hTwips));
        f->hide();
        return f;
    };
    auto titleRow = [](QVBoxLayout *l, const QString &title, QToolButton *close) {
        auto *row = new QHBoxLayout;
        // The label is made without a parent and gets one when its row is added to the panel's
        // layout.
        auto *t = new QLabel(title);
        QFont f = t->font();
        f.setBold(true);
        t->setFont(f);
        row->addWidget(t, 1);
        row->addWidget(close);
        l->addLayout(row);
    };

    // The day panel.
    Picture5 = panel(this, 5700, 4980);
    auto *day = new QVBoxLayout(Picture5);
    Image1_2 = closeButton(Picture5);
    titleRow(day, QStringLiteral("考勤处理情况"), Image1_2);
    Shape1 = new QFrame(Picture5);
    Shape1->setAutoFillBackground(true);
    auto *band = new QGridLayout(Shape1);
    Label1_10 = new QLabel(QStringLiteral("非节假日"), Shape1);
    band->addWidget(Label1_10, 0, 0, 1, 4);
    const char *captions[] = {"排班 上班时间", "下班时间", "实际 上班时间", "下班时间"};
    for (int i = 0; i < 4; ++i) {
        auto *c = new QLabel(QString::fromUtf8(captions[i]), Shape1);
        c->setStyleSheet(i < 2 ? QStringLiteral("color: rgb(255,128,0);") : QStringLiteral("color: rgb(0,0,255);"));
        Label2[i] = new QLabel(Shape1);
        // Two pairs to a line under the title: i = 3 puts its caption in row 2, column 2 and its
        // value in column 3. Label2[0] and [1] hold the planned start and end, [2] and [3] the
        // actual ones, and the click handler relies on that order.
        band->addWidget(c, 1 + i / 2, (i % 2) * 2);
        band->addWidget(Label2[i], 1 + i / 2, (i % 2) * 2 + 1);
    }
    day->addWidget(Shape1);
    MSFlexGrid4 = new platform::FlexGrid(Picture5);
    MSFlexGrid4->setFixedRows(1);
    MSFlexGrid4->setFixedCols(0);
    MSFlexGrid4->setRows(2);
    // No columns yet; 考勤记录列表 sets one for each punch of the day shown.
    MSFlexGrid4->setCols(0);
    MSFlexGrid4->setMaximumHeight(60);
    day->addWidget(MSFlexGrid4);
    MSFlexGrid5 = new platform::FlexGrid(Picture5);
    MSFlexGrid5->setCols(4);
    MSFlexGrid5->setRows(1);
    MSFlexGrid5->setFormatString(QStringLiteral("序 |<考勤项目            |>数量|<说明") + QString(40, QLatin1Char(' ')));
    day->addWidget(MSFlexGrid5, 1);
    day->addWidget(new QLabel(QStringLiteral("考勤数据匹配情况"), Picture5));
    Text2 = new QPlainTextEdit(Picture5);
    Text2->setReadOnly(true);
    Text2->setMaximumHeight(60);
    day->addWidget(Text2);

    // The cell marker.
    Picture3 = new QFrame(this);
    Picture3->setAutoFillBackground(true);
    QPalette hp = Picture3->palette();
    hp.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    Picture3->setPalette(hp);
    Picture3->hide();

    // The month punch panel with its more-punches panel.
    Picture2 = panel(this, 10155, 8025);
    auto *month = new QVBoxLayout(Picture2);
    Image1_0 = closeButton(Picture2);
    titleRow(month, QStringLiteral("考勤情况"), Image1_0);
    auto *who = new QHBoxLayout;
    Label1_8 = new QLabel(QStringLiteral("年月"), Picture2);
    Label1_9 = new QLabel(QStringLiteral("日期范围"), Picture2);
    for (QLabel *l : {Label1_8, Label1_9}) {
        l->setStyleSheet(QStringLiteral("color: rgb(0,128,128);"));
        who->addWidget(l);
    }
    month->addLayout(who);
    MSFlexGrid2 = new platform::FlexGrid(Picture2);
    MSFlexGrid2->setCols(8);
    MSFlexGrid2->setRows(1);
    const QString punch = QStringLiteral("考勤") + QString(13, QLatin1Char(' '));
    MSFlexGrid2->setFormatString(QStringLiteral("^日期 |^上下班时间") + QString(43, QLatin1Char(' ')) + QLatin1Char('|') + QLatin1Char('^') + punch
                                 + QStringLiteral("|^") + punch + QStringLiteral("|^") + punch + QStringLiteral("|^") + punch
                                 + QStringLiteral("|^更多    |^"));
    // Column 7 has no width: it carries all of the day's times as one string, from which
    // MSFlexGrid2_Click fills the panel of further punches.
    MSFlexGrid2->setColWidth(7, 0);
    // Both widths are noted before fitPunchListColumns first changes them. They serve later as the
    // lower limit for the times column and the upper limit for sharing out room among the punch
    // columns.
    m_designedTimesWidth = MSFlexGrid2->ColWidth(1);
    m_designedPunchWidth = MSFlexGrid2->ColWidth(2);
    for (int c = 0; c < 8; ++c) {
        MSFlexGrid2->setColAlignment(c, platform::FlexGrid::flexAlignCenterCenter);
        MSFlexGrid2->setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);
    }
    month->addWidget(MSFlexGrid2, 1);
    // A child of the month panel, so it moves and disappears with it, and its position is relative
    // to that panel.
    Picture4 = panel(Picture2, 2295, 3135);
    auto *more = new QVBoxLayout(Picture4);
    Image1_1 = closeButton(Picture4);
    titleRow(more, QStringLiteral("更多考勤记录"), Image1_1);
    MSFlexGrid3 = new platform::FlexGrid(Picture4);
    MSFlexGrid3->setCols(2);
    MSFlexGrid3->setRows(1);
    MSFlexGrid3->setFormatString(QStringLiteral("序  |^考勤") + QString(17, QLatin1Char(' ')));
    more->addWidget(MSFlexGrid3, 1);
    Picture4->move(platform::TwipsToPixelsX(7500), 0);

    // Closing the day panel must also take away the marker on its cell, so this button cannot
    // connect straight to hide as the other two do.
    QObject::connect(Image1_2, &QToolButton::clicked, this, [this] {
        Picture5->hide();
        Picture3->hide();
    });
    QObject::connect(Image1_0, &QToolButton::clicked, Picture2, &QWidget::hide);
    QObject::connect(Image1_1, &QToolButton::clicked, Picture4, &QWidget::hide);
    QObject::connect(MSFlexGrid1, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid1_Click(); });
    // The day panel and the marker were placed from the cell's position at the click, which
    // scrolling makes wrong.
    QObject::connect(MSFlexGrid1, &platform::FlexGrid::Scroll, this, [this] { hidePanels(); });
    QObject::connect(MSFlexGrid2, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid2_Click(); });
}

// Picture4 is not named here because it vanishes with its parent Picture2.
void frm员工排班及出勤情况::hidePanels()
{
    Picture5->hide();
    Picture3->hide();
    Picture2->hide();
}

void frm员工排班及出勤情况::clickCell(int row, int col)
{
    // The handler reads the grid's current cell, so row and column are set first.
    MSFlexGrid1->setRow(row);
    MSFlexGrid1->setCol(col);
    MSFlexGrid1_Click();
}

void frm员工排班及出勤情况::clickPunchList(int row, int col)
{
    MSFlexGrid2->setRow(row);
    MSFlexGrid2->setCol(col);
    MSFlexGrid2_Click();
}

void frm员工排班及出勤情况::MSFlexGrid1_Click()
{
    hidePanels();
    // Only the heading is left, so there is no employee to show.
    if (MSFlexGrid1->Rows() <= 1)
        return;
    const int row = MSFlexGrid1->Row(), col = MSFlexGrid1->Col();
    if (row < 1 || row >= RowRecords.size())
        return;
    const QString jobNo = MSFlexGrid1->TextMatrix(row, 3), name = MSFlexGrid1->TextMatrix(row, 4);
    try {
        if (col <= kFixedColumns - 1) {
            // The columns less 5 make one more than the days of the month: 37 - 5 = 32 for 31
            // days. The callee counts a heading row in it and stops below it.
            考勤记录信息(jobNo, name, row, MSFlexGrid1->Cols() - 5);
        } else {
            // The reverse of the day column sum: column 6 is day 1, column 20 is day 15.
            const int d = col - (kFixedColumns - 1);
            const QString dd = QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
            // The day panel: under the cell, or above it near the bottom; to
            // the cell's left near the right edge.
            const QRect cell = MSFlexGrid1->cellRectPixels(row, col);
            const QPoint at = MSFlexGrid1->mapTo(this, cell.topLeft());
            const int bottomLimit = height() - StatusBar1->height();
            // For a cell whose lower edge is at y 500 and a panel 332 high, 832 passes a limit of
            // 620, so the panel goes above the cell.
            const int top = at.y() + cell.height() + Picture5->height() <= bottomLimit ? at.y() + cell.height()
                                                                                      : at.y() - Picture5->height();
            const int left = at.x() + Picture5->width() > width() ? at.x() - Picture5->width() : at.x();
            // Written before 考勤情况 is called, which may add a remark to this same label.
            Label1_10->setText(Text1[0]->text() + QStringLiteral("年 ") + Text1[1]->text() + QStringLiteral("月 ") + dd
                               + QStringLiteral("日   【") + jobNo + QLatin1Char(' ') + name + QStringLiteral("】"));
            // The plan recorded for the cell, not its colour read back.
            const RowRecord &rec = RowRecords[row];
            const PlanState plan = d < rec.Plan.size() ? rec.Plan[d] : PlanState::Unknown;
            QPalette bp = Shape1->palette();
            const QColor back = plan == PlanState::DayShift     ? DayColour()
                                : plan == PlanState::NightShift ? NightColour()
                                : plan == PlanState::Rest       ? RestColour()
                                                                : Label4[3]->palette().color(QPalette::Window);
            bp.setColor(QPalette::Window, back);
            Shape1->setPalette(bp);
            const QString times = rec.DayTimes.value(d);
            if (!times.isEmpty()) {
                // The planned times are one string, start and end on separate lines.
                Label2[0]->setText(times.section(QStringLiteral("\r\n"), 0, 0));
                Label2[1]->setText(times.section(QStringLiteral("\r\n"), 1, 1));
            } else {
                // Without times, an unknown plan reads as not scheduled, and any other plan as
                // rest.
                Label2[0]->setText(plan == PlanState::Unknown ? QStringLiteral("未排班") : QStringLiteral("休息"));
                Label2[1]->clear();
            }
            // Must run before PunchDays: it fills Label2[2] and Label2[3] with the actual times,
            // which are passed on next with the planned ones.
            考勤情况(jobNo, Text1[0]->text() + QLatin1Char('-') + Text1[1]->text() + QLatin1Char('-') + dd);
            const auto [first, second] = PunchDays(Label2[2]->text(), Label2[3]->text(), Label2[0]->text(),
                                                   Label2[1]->text(), Text1[0]->text() + Text1[1]->text() + dd);
            考勤记录列表(first, second);
            // Marker and panel appear only after all reads have succeeded; an error jumps to the
            // box below and leaves both hidden.
            Picture3->setGeometry(QRect(at, cell.size()));
            Picture3->show();
            Picture3->raise();
            platform::ShowPanelInside(Picture5, QPoint(left, top));
        }
    } catch (const db::Error &e) {
        DatabaseErrorBox(e);
    }
    // Reached after an error too. The selection goes back to the employee columns, while the
    // current row stays as clicked.
    MSFlexGrid1->setCol(0);
    MSFlexGrid1->setColSel(kFixedColumns - 1);
}

void frm员工排班及出勤情况::考勤情况(const QString &jobNo, const QString &day)
{
    // The day arrives as year-month-day with two-digit parts, as ISO parsing needs.
    const DayMatching m = MatchingOfDay(db::main(), jobNo, QDate::fromString(day, Qt::ISODate), AttendanceItems);
    Text2->setPlainText(m.remarks);
    Label2[2]->setText(m.actualStart);
    Label2[3]->setText(m.actualEnd);
    // The remark is appended to the date and name already there, so the title has to be set anew
    // before each call.
    if (!m.found)
        Label1_10->setText(Label1_10->text() + QStringLiteral("  尚未进行匹配处理"));
    MSFlexGrid5->setRedraw(false);
    platform::FlexGridRows rows(MSFlexGrid5->Cols());
    rows.reserve(int(m.items.size()), 8);
    for (int i = 0; i < m.items.size(); ++i) {
        rows.addRow();
        rows.setText(0, QString::number(i + 1));
        rows.setText(1, m.items[i].name);
        rows.setText(2, m.items[i].quantity);
        rows.setText(3, m.items[i].note);
    }
    MSFlexGrid5->Fill(rows);
    MSFlexGrid5->setRedraw(true);
}

void frm员工排班及出勤情况::考勤记录列表(const QString &firstDay, const QString &secondDay)
{
    // The employee comes from the grid's current row, so this may only be called while the clicked
    // row is still current.
    const QString jobNo = MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), 3);
    const QStringList times = PunchTimesOn(db::main(), jobNo, firstDay, secondDay);
    MSFlexGrid4->setRedraw(false);
    // One column per punch, so a day without punches leaves the grid with no columns at all.
    MSFlexGrid4->setCols(times.size());
    // One column a punch: its caption above, its time in the one row.
    platform::FlexGridRows row(times.size());
    row.addRow();
    for (int i = 0; i < times.size(); ++i) {
        MSFlexGrid4->setColWidth(i, 1650);
        MSFlexGrid4->setColAlignment(i, platform::FlexGrid::flexAlignCenterCenter);
        MSFlexGrid4->setColAlignmentFixed(i, platform::FlexGrid::flexAlignCenterCenter);
        MSFlexGrid4->setTextMatrix(0, i, QStringLiteral("考勤") + QString::number(i + 1));
        row.setText(i, times[i]);
    }
    MSFlexGrid4->Fill(row);
    MSFlexGrid4->setRedraw(true);
}

void frm员工排班及出勤情况::考勤记录信息(const QString &jobNo, const QString &name, int gridRow, int rowCount)
{
    Label1_8->setText(QStringLiteral("工号 ") + jobNo + QStringLiteral("  姓名 ") + name);
    Label1_9->setText(QStringLiteral("日期范围 ") + Text1[0]->text() + QStringLiteral("年 ") + Text1[1]->text()
                      + QStringLiteral("月"));
    // Read before the list is touched; if it fails, the error reaches MSFlexGrid1_Click and the
    // panel is not shown.
    const QHash<int, QStringList> punches =
        MonthPunchTimes(db::main(), jobNo, Text1[0]->text().toInt(), Text1[1]->text().toInt());
    const RowRecord &rec = RowRecords[gridRow];
    MSFlexGrid2->setRedraw(false);
    platform::FlexGridRows rows(MSFlexGrid2->Cols());
    rows.reserve(rowCount - 1, 8);
    for (int c = 1; c < rowCount; ++c) {
        rows.addRow();
        rows.setText(0, QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0')));
        // value returns a copy, so replacing the line break changes only the text shown here, as
        // 08:00 - 17:00, and the record stays as it was.
        rows.setText(1, rec.DayTimes.value(c).replace(QStringLiteral("\r\n"), QStringLiteral(" - ")));
        QString chain;
        const QStringList times = punches.value(c);
        for (int i = 0; i < times.size(); ++i) {
            // The chain takes every time, also the four shown in columns 2 to 5. With six punches
            // those columns hold the first four, column 6 says 更多 and column 7 holds all six, so
            // the further panel lists the whole day.
            chain += QStringLiteral("[]") + times[i];
            if (i < 4)
                rows.setText(2 + i, times[i]);
            else
                rows.setText(6, QStringLiteral("更多"));
        }
        rows.setText(7, chain);
    }
    MSFlexGrid2->Fill(rows);
    MSFlexGrid2->setColWidth(7, 0);
    // Comes after Fill because the widths are measured from the texts in the list.
    fitPunchListColumns();
    MSFlexGrid2->setRedraw(true);
    // Left open, it would come back together with its parent, still showing another day's punches.
    Picture4->hide();
    platform::ShowPanelInside(Picture2,
                              QPoint(MSFlexGrid1->x() + (MSFlexGrid1->width() - Picture2->width()) / 2,
                                     MSFlexGrid1->y() + qMax(0, (MSFlexGrid1->height() - Picture2->height()) / 2)));
}

void frm员工排班及出勤情况::fitPunchListColumns()
{
    // 上下班时间 as wide as its longest times in the list's font (the
    // heading's spaces are narrower than digits in a Chinese font), never
    // narrower than designed; the four punch columns share the room left
    // beside a vertical scroll bar, never narrower than their times.
    platform::FlexGrid *g = MSFlexGrid2;
    if (QLayout *l = Picture2->layout())
        l->activate(); // the list its width before the panel first shows
    constexpr int padding = 180;
    // Set before room is computed, which subtracts this column's final width.
    g->setColWidth(1, std::max(m_designedTimesWidth, g->widestText(1) + padding));
    // The scroll bar's width is set aside even when none is shown, so the columns fit in both
    // cases.
    const int scrollBar = g->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g);
    const int room = platform::PixelsToTwipsX(g->width() - 2 * g->frameWidth() - scrollBar)
                     - g->ColWidth(0) - g->ColWidth(1) - g->ColWidth(6);
    for (int c = 2; c <= 5; ++c)
        g->setColWidth(c, std::max(g->widestText(c) + padding, std::min(m_designedPunchWidth, room / 4)));
}

void frm员工排班及出勤情况::MSFlexGrid2_Click()
{
    Picture4->hide();
    const int row = MSFlexGrid2->Row();
    // Only the 更多 cell of a day with more punches opens the panel.
    if (MSFlexGrid2->Col() != 6 || row < 1 || MSFlexGrid2->TextMatrix(row, 6).isEmpty()) {
        // Any other click just selects the row across its visible columns.
        MSFlexGrid2->setCol(0);
        MSFlexGrid2->setColSel(6);
        return;
    }
    const QRect cell = MSFlexGrid2->cellRectPixels(row, 6);
    // Mapped to Picture2 and not to the window, because the panel to be placed is a child of
    // Picture2.
    const QPoint at = MSFlexGrid2->mapTo(Picture2, cell.topLeft());
    const int gap = platform::TwipsToPixelsY(15);
    // Below the cell if the panel fits there with its gap, otherwise above it.
    const int top = at.y() + cell.height() + gap + Picture4->height() > Picture2->height()
                        ? at.y() - Picture4->height() - gap
                        : at.y() + cell.height() + gap;
    MSFlexGrid2->setCol(0);
    MSFlexGrid2->setColSel(6);
    // Each time in the chain is preceded by the separator, so splitting gives an empty first part,
    // which SkipEmptyParts drops. The row was saved before the selection was changed.
    const QStringList times = MSFlexGrid2->TextMatrix(row, 7).split(QStringLiteral("[]"), Qt::SkipEmptyParts);
    MSFlexGrid3->setRedraw(false);
    platform::FlexGridRows rows(MSFlexGrid3->Cols());
    rows.reserve(int(times.size()), 8);
    for (int i = 0; i < times.size(); ++i) {
        rows.addRow();
        rows.setText(0, QString::number(i + 1));
        rows.setText(1, times[i]);
    }
    MSFlexGrid3->Fill(rows);
    MSFlexGrid3->setRedraw(true);
    // Only the height follows the clicked cell; the horizontal place is the one given in
    // buildPanels.
    platform::ShowPanelInside(Picture4, QPoint(platform::TwipsToPixelsX(7500), top));
}

} // namespace attendance::gui

#include "monthview_window.h"

#include "attendance/dayview.h"
#include "common/connection.h"
#include "common/db.h"
#include "common/depttree.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace attendance::gui {

namespace {

const int kFixedColumns = 6;

void failure(const db::Error &e)
{
    ui::MsgBox(e.number() + QLatin1Char(' ') + e.description(), ui::vbInformation);
}

} // namespace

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
        Text1[i]->setFixedWidth(i == 0 ? 60 : 40);
        Command2[i] = new QToolButton(Picture1);
        Command2[i]->setText(QStringLiteral("…"));
        bar->addWidget(Text1[i]);
        bar->addWidget(Command2[i]);
    }
    bar->addSpacing(20);
    const char *legend[] = {"白班", "夜班", "休息", "未知", "有考勤记录"};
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

    List1 = new QListWidget(this);
    List2 = new QListWidget(this);
    List1->hide();
    List2->hide();

    MSFlexGrid1->setFormatString(QStringLiteral("序 |<岗位类别        |<岗位                      |<工号       |<姓名     |^考勤查看|"));
    MSFlexGrid1->setCols(kFixedColumns);
    MSFlexGrid1->setRows(1);

    QObject::connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { TreeView1_NodeClick(n); });
    for (QRadioButton *o : Option1)
        QObject::connect(o, &QRadioButton::clicked, this, [this] { 员工列表(); });
    for (int i = 0; i < 2; ++i)
        QObject::connect(Command2[i], &QToolButton::clicked, this, [this, i] {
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
    QObject::connect(Command1, &QPushButton::clicked, this, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });

    resize(1000, 640);

    // Start-up. The shared connection is opened again only when it is broken.
    try {
        db::main().scalar(QStringLiteral("SELECT 1"));
    } catch (const db::Error &e) {
        if (!e.isConnectionLost() || !common::ReopenConnection())
            failure(e);
    }
    try {
        刷新考勤表考勤项目();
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
            m_allowed = common::SelectDepartmentNode(TreeView1, SessionDeptNo);
        }
    } catch (const db::Error &e) {
        failure(e);
    }
    const QDate today = GetServerDate().isValid() ? GetServerDate() : QDate::currentDate();
    Text1[0]->setText(today.toString(QStringLiteral("yyyy")));
    Text1[1]->setText(today.toString(QStringLiteral("MM")));
    for (int y = today.year() - 10; y <= today.year() + 10; ++y)
        List1->addItem(QString::number(y));
    for (int m = 1; m <= 12; ++m)
        List2->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    m_loading = false;
    // The grid is built once.
    monthChange();
}

frm员工排班及出勤情况::~frm员工排班及出勤情况() = default;

void frm员工排班及出勤情况::刷新考勤表考勤项目() { AttendanceItems = ReadAttendanceItems(db::main()); }

qint64 frm员工排班及出勤情况::获取班次颜色(const QString &shiftCode) const { return ShiftColour(ShiftList, shiftCode); }

void frm员工排班及出勤情况::chooseYear(int year)
{
    List1->hide();
    const QString text = QString::number(year);
    if (Text1[0]->text() == text)
        return;
    Text1[0]->setText(text);
    monthChange();
}

void frm员工排班及出勤情况::chooseMonth(int month)
{
    List2->hide();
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
        for (QTreeWidgetItem *n = node; n; n = n->parent())
            if (common::NodeKey(n) == QStringLiteral("$") + SessionDeptNo)
                m_allowed = true;
    }
    if (!m_allowed) {
        MSFlexGrid1->setRows(1);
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
    MSFlexGrid1->setCols(kFixedColumns + days);
    for (int d = 1; d <= days; ++d) {
        MSFlexGrid1->setTextMatrix(0, kFixedColumns - 1 + d, QString::number(d));
        MSFlexGrid1->setColWidth(kFixedColumns - 1 + d, 360);
        MSFlexGrid1->setColData(kFixedColumns - 1 + d, WorkingDay);
    }
    for (int c = 0; c < MSFlexGrid1->Cols(); ++c)
        MSFlexGrid1->setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);
    try {
        const QVector<int> kinds = MonthDayKinds(db::main(), year, month);
        for (int d = 1; d <= days; ++d)
            MSFlexGrid1->setColData(kFixedColumns - 1 + d, kinds[d]);
    } catch (const db::Error &e) {
        failure(e);
    }
    员工列表();
}

QPixmap frm员工排班及出勤情况::dotOn(const QColor &background) const
{
    QPixmap pm(8, 12);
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
    MSFlexGrid1->setRows(1);
    RowRecords.clear();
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
        QApplication::restoreOverrideCursor();
        StatusText->setText(QStringLiteral("就绪"));
        failure(e);
        return;
    }
    QApplication::restoreOverrideCursor();
    StatusText->setText(QStringLiteral("就绪"));
}

void frm员工排班及出勤情况::fillGrid(const MonthGrid &g)
{
    const QPixmap dots[] = {dotOn(DayColour()), dotOn(NightColour()), dotOn(RestColour()), dotOn(Qt::white)};
    QFont link = MSFlexGrid1->font();
    link.setUnderline(true);
    MSFlexGrid1->setRedraw(false);
    MSFlexGrid1->setRows(1 + g.rows.size());
    for (int i = 0; i < g.rows.size(); ++i) {
        const MonthRow &row = g.rows[i];
        const int r = i + 1;
        MSFlexGrid1->setTextMatrix(r, 0, QString::number(r));
        MSFlexGrid1->setTextMatrix(r, 1, row.postCategoryName);
        MSFlexGrid1->setTextMatrix(r, 2, row.postName);
        MSFlexGrid1->setTextMatrix(r, 3, row.jobNo);
        MSFlexGrid1->setTextMatrix(r, 4, row.name);
        MSFlexGrid1->setTextMatrix(r, 5, QStringLiteral("查看"));
        MSFlexGrid1->setCellForeColor(r, 5, QColor(0, 0, 255));
        MSFlexGrid1->setCellFont(r, 5, link);
        MSFlexGrid1->setRowData(r, row.regular ? 1 : 0);
        for (int d = 1; d <= g.days; ++d) {
            const int c = kFixedColumns - 1 + d;
            int dot = 3;
            switch (row.plan[d]) {
            case PlanState::DayShift:
                MSFlexGrid1->setCellBackColor(r, c, DayColour());
                dot = 0;
                break;
            case PlanState::NightShift:
                MSFlexGrid1->setCellBackColor(r, c, NightColour());
                dot = 1;
                break;
            case PlanState::Rest:
                MSFlexGrid1->setCellBackColor(r, c, RestColour());
                dot = 2;
                break;
            case PlanState::Unknown:
                break;
            }
            if (row.punchDays.contains(d)) {
                MSFlexGrid1->setCellPicture(r, c, dots[dot]);
                MSFlexGrid1->setCellAlignment(r, c, platform::FlexGrid::flexAlignCenterCenter);
            }
        }
        RowRecords.append(RowRecord{row.dayTimes, row.shiftCodes, row.plan, row.jobNo});
    }
    MSFlexGrid1->setRedraw(true);
}

} // namespace attendance::gui

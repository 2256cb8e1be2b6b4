/*
 * Runs a day planner for the signed-in employee: a painted month calendar with today's plan under
 * it, beside a list of one day's entries in one of two modes. Clicking a day sets the title tag
 * and the list's own date tag, then rereads the list, while the month arrows move just the title
 * and calendar. The time panel and the content box float over the list and write each change
 * straight into its cells. Nothing reaches the database until the save button hands the current
 * row to SaveEntry, after which both lists are read again. Opening the window and clicking a day
 * hold one server time in m_actionNow, so every step of that action works with the same date.
 */
#include "planner_window.h"

#include "attendance_ui.h"
#include "attendance/planner.h"
#include "common/db.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/elidedlabel.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace attendance::gui {

namespace {

const QColor kWeekend(255, 224, 192);
const QColor kChosen(192, 192, 192);
// Backs the time cell of today's entries that have flagZero set.
const QColor kImportant(255, 251, 247);
const QColor kHeader(255, 192, 128);
const QColor kEditor(214, 254, 252);

QString yearMonthDayCaption(const QDate &d)
{
    // Numbers are not padded, as in 2024 年 3 月 5 日. Picture3_Click cuts the title after 月 and
    // appends a new day, so the order and the character must stay.
    return QStringLiteral("%1 年 %2 月 %3 日").arg(d.year()).arg(d.month()).arg(d.day());
}

// Prepares a heading row and three columns, widths in twips. Column 2 has no width: the day's list
// keeps each entry's id there, out of sight but readable by save and delete. The width of column 1
// is a starting value that the event filter replaces on resize.
void setUpListGrid(platform::FlexGrid *g, const QString &second)
{
    g->setCols(3);
    g->setRows(1);
    g->setFixedRows(1);
    g->setFixedCols(0);
    g->setTextMatrix(0, 0, QStringLiteral("时段"));
    g->setTextMatrix(0, 1, second);
    g->setColAlignmentFixed(0, platform::FlexGrid::flexAlignCenterCenter);
    g->setColAlignmentFixed(1, platform::FlexGrid::flexAlignCenterCenter);
    g->setColWidth(0, 1300);
    g->setColWidth(1, 4000);
    g->setColWidth(2, 0);
    g->setBackColorFixed(kHeader);
}

} // namespace

// Reads padded and unpadded tags alike, so 2024-03-05 and 2024-3-5 give the same date. A tag
// without three parts, or an impossible day such as 2024-2-30, gives an invalid date, which
// compares as earlier than any valid one and so counts as past.
QDate DateOfTag(const QString &tag)
{
    const QStringList p = tag.trimmed().split(QLatin1Char('-'));
    if (p.size() != 3)
        return QDate();
    return QDate(p[0].toInt(), p[1].toInt(), p[2].toInt());
}

// Writes the unpadded form that 日历表 gives the cells, because today is found by comparing the two
// strings. An invalid date becomes 0-0-0, which no cell carries.
QString TagOfDate(const QDate &d) { return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day()); }

// ---- The calendar ---------------------------------------------------------------

PlannerCalendar::PlannerCalendar(QWidget *parent) : QWidget(parent)
{
    // Seven columns of 62 and six rows of 44 under a heading of 31 make 434 by 295 pixels.
    setMinimumSize(7 * 62, 31 + 6 * 44);
    QFont f = font();
    f.setBold(true);
    f.setPointSize(12);
    setFont(f);
}

// Indexes 0 to 6 are the weekday headings and 7 to 48 the days, row by row. At the minimum size
// index 17 is day cell 10, so column 3 of the second week, at x 186 and y 75. The integer
// divisions can leave a few pixels at the right and bottom that belong to no cell.
QRect PlannerCalendar::cellRect(int index) const
{
    const int w = width() / 7;
    const int headerH = 31;
    if (index < 7)
        return QRect(index * w, 0, w, headerH);
    const int i = index - 7;
    const int h = (height() - headerH) / 6;
    return QRect((i % 7) * w, headerH + (i / 7) * h, w, h);
}

// Searches the same rectangles the painting uses, so a click and the drawing agree at any size.
// The leftover edge pixels give -1.
int PlannerCalendar::cellAt(const QPoint &p) const
{
    for (int i = 0; i < 49; ++i)
        if (cellRect(i).contains(p))
            return i;
    return -1;
}

// Paints each day in layers: background, today's ring, border, then the number on top so that a
// filled ring does not cover it.
void PlannerCalendar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    static const char *names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    for (int c = 0; c < 7; ++c) {
        const QRect r = cellRect(c);
        p.fillRect(r, c == 0 || c == 6 ? kWeekend : palette().color(QPalette::Base));
        p.setPen(QColor(160, 160, 160));
        // A one-pixel pen draws one pixel beyond the rectangle's width and height, so the border
        // is shrunk to stay inside its cell.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(r, Qt::AlignCenter, QString::fromUtf8(names[c]));
    }
    for (int i = 0; i < 42; ++i) {
        const Cell &cell = cells[i];
        const QRect r = cellRect(i + 7);
        p.fillRect(r, cell.back.isValid() ? cell.back : palette().color(QPalette::Base));
        if (cell.mark != Mark::None) {
            // Today's marker: a ring, filled when today is the chosen day.
            const QColor ring = cell.mark == Mark::TodayWeekend ? QColor(220, 80, 40) : QColor(40, 120, 220);
            p.setPen(QPen(ring, 2));
            p.setBrush(cell.mark == Mark::TodayChosen ? QBrush(QColor(255, 236, 150)) : QBrush(Qt::NoBrush));
            p.drawEllipse(r.center(), qMin(r.width(), r.height()) / 3, qMin(r.width(), r.height()) / 3);
            // drawRect fills with the current brush, so without this reset the border below would
            // paint the chosen day's yellow over the whole cell.
            p.setBrush(Qt::NoBrush);
        }
        p.setPen(QColor(160, 160, 160));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // Day 0 marks a cell outside the month, which gets a background and border but no number.
        if (cell.day > 0) {
            p.setPen(palette().color(QPalette::Text));
            p.drawText(r, Qt::AlignCenter, QString::number(cell.day));
        }
    }
}

void PlannerCalendar::mouseReleaseEvent(QMouseEvent *e)
{
    const int i = cellAt(e->position().toPoint());
    // Headings are reported too, as 0 to 6; the receiver has to ignore them.
    if (i >= 0 && onCellClicked)
        onCellClicked(i);
}

// ---- The window ----------------------------------------------------------------

frm留言板::frm留言板(QWidget *parent) : QWidget(parent)
{
    setObjectName(PlannerScreen);
    setWindowTitle(QStringLiteral("留言板"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);
    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);

    // The calendar pane.
    auto *left = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    Image1_0 = new QToolButton(this);
    Image1_0->setArrowType(Qt::LeftArrow);
    Image1_1 = new QToolButton(this);
    Image1_1->setArrowType(Qt::RightArrow);
    Label3 = new QLabel(this);
    QFont bold = Label3->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    Label3->setFont(bold);
    top->addWidget(Image1_0);
    top->addWidget(Label3);
    top->addWidget(Image1_1);
    top->addStretch(1);
    Label6 = new QLabel(this);
    QFont big = Label6->font();
    big.setPointSize(18);
    Label6->setFont(big);
    Label6->setStyleSheet(QStringLiteral("color: rgb(0,192,0);"));
    top->addWidget(Label6);
    // The greeting with the user's name as long as it is: cut with an
    // ellipsis, the whole on hover.
    platform::ElideWhereCut(Label6);
    left->addLayout(top);
    Label4 = new QLabel(this);
    Label4->setStyleSheet(QStringLiteral("color: rgb(192,64,0);"));
    Label4->setCursor(Qt::PointingHandCursor);
    left->addWidget(Label4);
    Calendar = new PlannerCalendar(this);
    left->addWidget(Calendar, 3);
    auto *summary = new QHBoxLayout;
    Label1_7 = new QLabel(QStringLiteral("今天安排："), this);
    Picture6 = new QToolButton(this);
    Picture6->setText(QStringLiteral("↻"));
    Picture6->setToolTip(QStringLiteral("刷新今天安排"));
    summary->addWidget(Label1_7, 1);
    summary->addWidget(Picture6);
    left->addLayout(summary);
    MSFlexGrid2 = new platform::FlexGrid(this);
    setUpListGrid(MSFlexGrid2, QStringLiteral("按排内容"));
    // Starts with the heading and two empty rows, the same least height that readTodayPlan keeps.
    MSFlexGrid2->setRows(3);
    left->addWidget(MSFlexGrid2, 2);
    body->addLayout(left, 11);

    // The lists pane.
    auto *right = new QVBoxLayout;
    auto *tabs = new QHBoxLayout;
    Label5_0 = new QToolButton(this);
    Label5_0->setText(QStringLiteral("外出留言"));
    Label5_1 = new QToolButton(this);
    Label5_1->setText(QStringLiteral("备忘录"));
    for (QToolButton *t : {Label5_0, Label5_1}) {
        // The two buttons are not in an exclusive group, so a click on the checked one would
        // uncheck it. Label5_Click therefore sets the state of both.
        t->setCheckable(true);
        t->setAutoRaise(true);
        t->setMinimumWidth(100);
        t->setStyleSheet(QStringLiteral("QToolButton { color: rgb(0,128,0); } QToolButton:checked { font-weight: bold;"
                                        " border-bottom: 2px solid rgb(165,166,239); }"));
        tabs->addWidget(t);
    }
    tabs->addStretch(1);
    Command1 = new QPushButton(QStringLiteral("保存"), this);
    Command2 = new QPushButton(QStringLiteral("删除"), this);
    Command3 = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton *b : {Command1, Command2, Command3})
        tabs->addWidget(b);
    right->addLayout(tabs);
    Label1_14 = new QLabel(this);
    right->addWidget(Label1_14);
    MSFlexGrid1 = new platform::FlexGrid(this);
    setUpListGrid(MSFlexGrid1, QStringLiteral("留言"));
    right->addWidget(MSFlexGrid1, 1);
    body->addLayout(right, 9);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    outer->addWidget(StatusBar1);

    // The editor: the time panel and the content box, laid over list cells.
    Picture4 = new QWidget(this);
    Picture4->setAutoFillBackground(true);
    QPalette pal = Picture4->palette();
    pal.setColor(QPalette::Window, kEditor);
    Picture4->setPalette(pal);
    auto *grid = new QGridLayout(Picture4);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(1);
    const char *units[] = {"时", "分"};
    for (int i = 0; i < 4; ++i) {
        Text1[i] = new QLineEdit(Picture4);
        Text1[i]->setAlignment(Qt::AlignCenter);
        Text1[i]->setMaxLength(2);
        Text1[i]->setFixedWidth(30);
        // Limits typing to two digits and allows an empty box; the hour and minute ranges are
        // checked in text1Changed.
        Text1[i]->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), Text1[i]));
        Text1[i]->installEventFilter(this);
        // Boxes 0 and 1 are the start's hour and minute, 2 and 3 the end's. Box 3 lands in row 1,
        // column 3, with its unit label in column 4.
        grid->addWidget(Text1[i], i / 2, 1 + (i % 2) * 2);
        grid->addWidget(new QLabel(QString::fromUtf8(units[i % 2]), Picture4), i / 2, 2 + (i % 2) * 2);
    }
    grid->addWidget(new QLabel(QStringLiteral("从"), Picture4), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("至"), Picture4), 1, 0);
    auto *kinds = new QButtonGroup(Picture4);
    for (int i = 0; i < 2; ++i) {
        Option1[i] = new QRadioButton(Picture4);
        Option1[i]->installEventFilter(this);
        kinds->addButton(Option1[i]);
        grid->addWidget(Option1[i], 2, i * 2, 1, 2 + i);
    }
    Picture4->hide();
    Text2 = new QPlainTextEdit(this);
    Text2->setPalette(pal);
    Text2->setBackgroundVisible(false);
    Text2->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgb(214,254,252); }"));
    Text2->hide();
    Command2->setEnabled(false);

    // The content column takes the width the grid has left.
    MSFlexGrid1->installEventFilter(this);
    MSFlexGrid2->installEventFilter(this);

    Calendar->onCellClicked = [this](int i) { Picture3_Click(i); };
    QObject::connect(Image1_0, &QToolButton::clicked, this, [this] { Image1_MouseUp(0); });
    QObject::connect(Image1_1, &QToolButton::clicked, this, [this] { Image1_MouseUp(1); });
    QObject::connect(Picture6, &QToolButton::clicked, this, [this] { 获取今日安排(); });
    QObject::connect(Label5_0, &QToolButton::clicked, this, [this] { Label5_Click(0); });
    QObject::connect(Label5_1, &QToolButton::clicked, this, [this] { Label5_Click(1); });
    Label4->installEventFilter(this);
    QObject::connect(MSFlexGrid1, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid1_Click(); });
    // textChanged also fires when code sets the text, so filling the boxes on opening the panel
    // runs text1Changed for each box whose text changes.
    for (int i = 0; i < 4; ++i)
        QObject::connect(Text1[i], &QLineEdit::textChanged, this, [this, i] { text1Changed(i); });
    for (QRadioButton *o : Option1)
        QObject::connect(o, &QRadioButton::toggled, this, [this](bool on) {
            // Both buttons report when the choice moves from one to the other; writing just for
            // the one switched on composes the cell once.
            if (on)
                writeTimeCell();
        });
    QObject::connect(Text2, &QPlainTextEdit::textChanged, this, [this] {
        // Changes to a hidden box are ignored, except during the first fill, when the box is not
        // yet shown and the opening property lets the text through. Heading and time cells are
        // refused, since this box edits content alone.
        if (!Text2->isVisible() && !Text2->property("opening").toBool())
            return;
        const int r = MSFlexGrid1->Row(), c = MSFlexGrid1->Col();
        if (r < 1 || c < 1)
            return;
        MSFlexGrid1->setTextMatrix(r, c, Text2->toPlainText());
        MSFlexGrid1->setCellAlignment(r, c, platform::FlexGrid::flexAlignLeftCenter);
    });
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    QObject::connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    QObject::connect(Command3, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });

    resize(1000, 660);

    // Load, with the server's time read once: a window that could not read
    // it or its lists closes.
    ui::LoadWindow(this, [this] {
        m_actionNow = common::ServerDateTime(db::main());
        // Drops the held time however the load ends, also on an exception, so that later actions
        // ask the server again.
        const auto opened = qScopeGuard([this] { m_actionNow = QDateTime(); });
        const QDate today = m_actionNow.date();
        Label4->setText(QStringLiteral("今天: ") + yearMonthDayCaption(today));
        Label3->setText(yearMonthDayCaption(today));
        Label3Tag = today.toString(QStringLiteral("yyyy-MM-dd"));
        // Needs Label3Tag set beforehand, because the calendar takes the title's day number from
        // it.
        日历表(QString::number(today.year()), QString::number(today.month()));
        Label1_14->setText(QStringLiteral("日期：") + Label3->text());
        // Must come before readList, which decides from this tag whether to offer an empty row for
        // a new entry.
        Label1_14Tag = today.toString(QStringLiteral("yyyy-MM-dd"));
        Label5_0->setChecked(true);
        // Calls readList and not fillList, which would catch a database error itself; here the
        // error has to reach LoadWindow.
        readList(Label3Tag, true);
        招呼();
        readTodayPlan();
        OutOfOfficeMode = true;
        updateSaveButton();
    });
}

// Gives the time held for the running action, or asks the server when none is held. The result can
// be invalid, so callers that depend on the date test it first.
QDateTime frm留言板::serverNow() const
{
    if (m_actionNow.isValid())
        return m_actionNow;
    return GetServerDateTime();
}

bool frm留言板::eventFilter(QObject *watched, QEvent *event)
{
    // While the time panel is open, Enter in a time box, on a kind button or in another watched
    // widget moves on to the content, and the key goes no further.
    if (event->type() == QEvent::KeyPress && Picture4->isVisible()) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            enterPressed();
            return true;
        }
    }
    if ((watched == MSFlexGrid1 || watched == MSFlexGrid2) && event->type() == QEvent::Resize) {
        auto *g = static_cast<platform::FlexGrid *>(watched);
        const int inner = platform::PixelsToTwipsX(g->width() - 2 * g->frameWidth() - 20);
        // With 6000 twips inside and a time column of 1300, the content gets 4700. With 2000
        // inside it gets the minimum of 1000, not 700.
        g->setColWidth(1, qMax(1000, inner - g->ColWidth(0)));
        g->setColWidth(2, 0);
    }
    if (watched == Label4 && event->type() == QEvent::MouseButtonRelease) {
        Label4_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frm留言板::招呼() { Label6->setText(Greeting(serverNow().time().hour()) + SessionEmployeeName); }

// The form for the refresh button and for after a save or delete: a database error is shown here
// and does not leave the method.
void frm留言板::获取今日安排()
{
    try {
        readTodayPlan();
    } catch (const db::Error &e) {
        DatabaseErrorBox(e);
    }
}

void frm留言板::readTodayPlan()
{
    // The server's date read here throws, so that a lost connection is said
    // once, by the caller, and not again by the list's read.
    const QDate today = m_actionNow.isValid() ? m_actionNow.date() : common::ServerDateTime(db::main()).date();
    const QList<PlannerEntry> rows = DayEntries(db::main(), SessionEmployeeNo, today, false);
    MSFlexGrid2->setRedraw(false);
    // At least two rows below the heading, empty where there are no entries.
    platform::FlexGridRows list(MSFlexGrid2->Cols());
    // No entries give two empty rows and three entries give three.
    const int shown = qMax(2, int(rows.size()));
    list.reserve(shown, 12);
    for (const PlannerEntry &e : rows) {
        list.addRow();
        // An entry without an end shows its start alone; otherwise start and end stand on two
        // lines.
        list.setText(0, e.end.isEmpty() ? e.start : e.start + QStringLiteral("\r\n") + e.end);
        list.setText(1, e.text);
    }
    for (int i = int(rows.size()); i < shown; ++i)
        list.addRow();
    MSFlexGrid2->Fill(list);
    int important = 0;
    for (int i = 0; i < rows.size(); ++i) {
        // Row 0 is the heading, so entry 0 is grid row 1. Colours and heights are set after Fill,
        // once these rows exist.
        const int r = i + 1;
        if (rows[i].flagZero) {
            MSFlexGrid2->setCellBackColor(r, 0, kImportant);
            ++important;
        }
        MSFlexGrid2->setRowHeight(r, 560);
    }
    MSFlexGrid2->setRedraw(true);
    Label1_7->setText(SummaryText(rows.size(), important));
}

void frm留言板::fillList(const QString &day, bool outOfOffice)
{
    try {
        readList(day, outOfOffice);
    } catch (const db::Error &e) {
        DatabaseErrorBox(e);
    }
}

void frm留言板::readList(const QString &day, bool outOfOffice)
{
    // Read before the grid is touched, so a database error leaves the list as it was, with
    // redrawing still on.
    const QList<PlannerEntry> rows = DayEntries(db::main(), SessionEmployeeNo, DateOfTag(day), outOfOffice);
    const QDate today = serverNow().date();
    // Depends on Label1_14Tag and not on the day argument, so a caller changing the day sets that
    // tag first. If today is 2024-3-5, that day and later ones get the empty row and 2024-3-4 does
    // not.
    const bool newRow = today.isValid() && DateOfTag(Label1_14Tag) >= today;
    MSFlexGrid1->setRedraw(false);
    MSFlexGrid1->setTextMatrix(0, 1, outOfOffice ? QStringLiteral("留言") : QStringLiteral("内容"));
    // The entries, and an empty row for a new one on a day not yet past.
    platform::FlexGridRows list(MSFlexGrid1->Cols());
    list.reserve(int(rows.size()) + 1, 12);
    for (const PlannerEntry &e : rows) {
        list.addRow();
        list.setText(0, TimeCellText(e, outOfOffice));
        list.setText(1, e.text);
        // The id ties the row to its record. Save and delete read it back, and an empty id means
        // the row has not been stored.
        list.setText(2, QString::number(e.id));
    }
    if (newRow)
        list.addRow();
    MSFlexGrid1->Fill(list);
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r)
        MSFlexGrid1->setRowHeight(r, 900);
    MSFlexGrid1->setColWidth(2, 0);
    MSFlexGrid1->setRedraw(true);
}

void frm留言板::外出留言刷新(const QString &day) { fillList(day, true); }

void frm留言板::备忘录刷新(const QString &day) { fillList(day, false); }

// Shows another month without reading any entries; the list stays on its own day. The month text
// goes into the tags as given, so it must be unpadded for today's tag to match.
void frm留言板::日历表(const QString &yearText, const QString &monthText)
{
    const QString y = yearText.trimmed(), m = monthText.trimmed();
    const QList<int> days = MonthCells(y.toInt(), m.toInt());
    for (int i = 0; i < 42; ++i) {
        auto &cell = Calendar->cells[i];
        cell.day = days[i];
        cell.tag = days[i] ? y + QLatin1Char('-') + m + QLatin1Char('-') + QString::number(days[i]) : QString();
        cell.mark = PlannerCalendar::Mark::None;
    }
    日历初始化();
    // The title keeps its day number; a day the month lacks becomes its last.
    QString dayPart = Label3Tag.split(QLatin1Char('-')).value(2);
    // From 2024-1-31 a step to February gives 2024-2-29, and the next step gives 2024-3-29, since
    // the 31 is not remembered. A day that fits keeps its text unchanged, with any leading zero.
    const int kept = KeptTitleDay(dayPart.toInt(), y.toInt(), m.toInt());
    if (kept != dayPart.toInt())
        dayPart = QString::number(kept);
    Label3Tag = y + QLatin1Char('-') + m + QLatin1Char('-') + dayPart;
    Label3->setText(y + QStringLiteral(" 年 ") + m + QStringLiteral(" 月 ") + dayPart + QStringLiteral(" 日"));
}

// Resets backgrounds and marks, which also removes the grey of an earlier chosen day. The cell
// tags must be set already, because today is recognised by its tag. Columns 0 and 6 are Sunday and
// Saturday.
void frm留言板::日历初始化()
{
    const QString today = TagOfDate(serverNow().date());
    for (int i = 0; i < 42; ++i) {
        auto &cell = Calendar->cells[i];
        const bool weekend = i % 7 == 0 || i % 7 == 6;
        cell.back = weekend ? kWeekend : palette().color(QPalette::Base);
        cell.mark = cell.tag == today && !today.isEmpty()
                        ? (weekend ? PlannerCalendar::Mark::TodayWeekend : PlannerCalendar::Mark::TodayWeekday)
                        : PlannerCalendar::Mark::None;
    }
    Calendar->update();
}

// Returns the index as cellRect and Picture3_Click count it, with the seven headings included, or
// -1 when the month shown lacks the day. Pass 1 or more, since blank cells hold 0.
int frm留言板::cellOfDay(int day) const
{
    for (int i = 0; i < 42; ++i)
        if (Calendar->cells[i].day == day)
            return i + 7;
    return -1;
}

void frm留言板::Picture3_Click(int index)
{
    if (index < 7)
        return;
    // Holds one server time for the whole click, so the marks, the new-entry row and the save
    // button cannot disagree if midnight passes. If it cannot be read, the click changes nothing.
    m_actionNow = serverNow();
    const auto clicked = qScopeGuard([this] { m_actionNow = QDateTime(); });
    if (!m_actionNow.isValid())
        return;
    hideEditors();
    Command2->setEnabled(false);
    auto &cell = Calendar->cells[index - 7];
    // A blank cell closes the editors and disables deletion but leaves the title and list on their
    // day.
    if (cell.day > 0) {
        // Clears the previous choice first; after the new mark is set, this would wipe it. Today
        // then shows a filled ring and any other day a grey background.
        日历初始化();
        if (cell.tag == TagOfDate(serverNow().date()))
            cell.mark = PlannerCalendar::Mark::TodayChosen;
        else
            cell.back = kChosen;
        Calendar->update();
        const QString caption = Label3->text();
        const int monthEnd = caption.indexOf(QStringLiteral("月"));
        // Keeps the title up to 月 and replaces the rest: 2024 年 3 月 5 日 becomes 2024 年 3 月 17 日.
        Label3->setText(caption.left(monthEnd + 1) + QLatin1Char(' ') + QString::number(cell.day) + QStringLiteral(" 日"));
        Label3Tag = cell.tag;
        Label1_14->setText(QStringLiteral("日期：") + Label3->text());
        // Set before the refresh below, which reads this tag to decide on the empty row.
        Label1_14Tag = Label3Tag;
        if (OutOfOfficeMode)
            外出留言刷新(Label3Tag);
        else
            备忘录刷新(Label3Tag);
    }
    updateSaveButton();
}

// Saving is open for today and later days. An unreadable server date or an invalid list tag
// disables it.
void frm留言板::updateSaveButton()
{
    const QDate today = serverNow().date();
    Command1->setEnabled(today.isValid() && DateOfTag(Label1_14Tag) >= today);
}

void frm留言板::Image1_MouseUp(int index)
{
    hideEditors();
    const QStringList p = Label3Tag.split(QLatin1Char('-'));
    // Starts from the first of the month, a day every month has, so addMonths has nothing to
    // shorten. It also carries the year: December 2024 plus one is January 2025.
    QDate first(p.value(0).toInt(), p.value(1).toInt(), 1);
    first = first.addMonths(index == 1 ? 1 : -1);
    日历表(QString::number(first.year()), QString::number(first.month()));
}

void frm留言板::Label4_Click()
{
    const QDate today = serverNow().date();
    if (!today.isValid())
        return;
    // Returns to today's month but keeps the title's day number: with today 2024-3-5, a title of
    // 2024-5-17 becomes 2024-3-17.
    日历表(QString::number(today.year()), QString::number(today.month()));
}

void frm留言板::Label5_Click(int index)
{
    hideEditors();
    Label5_0->setChecked(index == 0);
    Label5_1->setChecked(index == 1);
    if (index == 0) {
        外出留言刷新(Label3Tag);
        OutOfOfficeMode = true;
    } else {
        备忘录刷新(Label3Tag);
        OutOfOfficeMode = false;
    }
}

// Hiding loses no text, because the editors have already written their changes into the grid.
void frm留言板::hideEditors()
{
    Picture4->hide();
    Text2->hide();
}

// The editors are children of the window, not of the grid, so the cell's corner is mapped to
// window coordinates. The editor is at least as large as the cell and its own size hint: a cell of
// 87 by 60 and a hint of 150 by 50 give 150 by 60. Raising it keeps it above the grid.
void frm留言板::placeOver(QWidget *editor, int row, int col)
{
    const QRect cell = MSFlexGrid1->cellRectPixels(row, col);
    const QPoint at = MSFlexGrid1->mapTo(this, cell.topLeft());
    const QSize hint = editor->sizeHint();
    editor->setGeometry(at.x(), at.y(), qMax(cell.width(), hint.width()), qMax(cell.height(), hint.height()));
    editor->show();
    editor->raise();
}

void frm留言板::clickListCell(int row, int col)
{
    MSFlexGrid1->setRow(row);
    MSFlexGrid1->setCol(col);
    MSFlexGrid1_Click();
}

void frm留言板::MSFlexGrid1_Click()
{
    hideEditors();
    const QDateTime now = serverNow();
    // Entries of past days are shown but not opened for editing, nor is anything when the server
    // time is unknown.
    if (!now.isValid() || DateOfTag(Label1_14Tag) < now.date())
        return;
    const int row = MSFlexGrid1->Row();
    if (row < 1)
        return;
    if (MSFlexGrid1->Col() != 0) {
        // Lets the fill pass the textChanged handler while the box is still hidden; lowered again
        // at once, so that later changes count just while the box is visible.
        Text2->setProperty("opening", true);
        Text2->setPlainText(MSFlexGrid1->TextMatrix(row, MSFlexGrid1->Col()));
        Text2->setProperty("opening", false);
        placeOver(Text2, row, MSFlexGrid1->Col());
        Text2->selectAll();
        Text2->setFocus();
    } else {
        // The captions double as the kind's text in the time cell, so they are set for the current
        // mode before the cell is compared with them or written.
        Option1[0]->setText(OutOfOfficeMode ? QStringLiteral("公出") : QStringLiteral("重要安排"));
        Option1[1]->setText(OutOfOfficeMode ? QStringLiteral("请假") : QStringLiteral("一般安排"));
        // Read before the boxes are filled, because filling them writes the cell anew through
        // text1Changed.
        const QString cell = MSFlexGrid1->TextMatrix(row, 0);
        if (!cell.isEmpty()) {
            const TimeCell t = ParseTimeCell(cell);
            Text1[0]->setText(t.start.section(QLatin1Char(':'), 0, 0));
            Text1[1]->setText(t.start.section(QLatin1Char(':'), 1, 1));
            // A cell with a start alone opens with the end equal to the start. With an end of
            // 10:45, section gives 10 for this box and 45 for the next.
            Text1[2]->setText(t.end.isEmpty() ? Text1[0]->text() : t.end.section(QLatin1Char(':'), 0, 0));
            Text1[3]->setText(t.end.isEmpty() ? Text1[1]->text() : t.end.section(QLatin1Char(':'), 1, 1));
            // A kind that is not the first caption, an unknown one included, selects the second
            // button.
            Option1[t.kind == Option1[0]->text() ? 0 : 1]->setChecked(true);
        } else {
            Text1[0]->setText(QString::number(now.time().hour()));
            Text1[2]->setText(QString::number(now.time().hour()));
            Text1[1]->setText(QString::number(now.time().minute()));
            Text1[3]->setText(QString::number(now.time().minute()));
            Option1[0]->setChecked(true);
        }
        placeOver(Picture4, row, 0);
    }
    // The last row is the empty one for a new entry and has nothing to delete. With two entries
    // the grid has four rows, so rows 1 and 2 enable the button and row 3 does not.
    Command2->setEnabled(row < MSFlexGrid1->Rows() - 1);
}

// Checks the changed box, moves the end along with the start and writes the cell. An empty box
// counts as 0. An hour of 24 or a minute of 60 brings a message and leaves the cell unwritten by
// this call.
void frm留言板::text1Changed(int box)
{
    auto value = [this](int i) { return Text1[i]->text().toInt(); };
    const bool hour = box == 0 || box == 2;
    if (value(box) > (hour ? 23 : 59)) {
        ui::MsgBox(QString::fromUtf8(hour ? HourRangeText : MinuteRangeText));
        return;
    }
    // The end follows the start.
    if (box == 0) {
        // With 8 as the end hour, a start hour of 9 moves the end to 9. Setting the end box calls
        // this method again for box 2, which moves no other box, so the calls stop there.
        if (value(0) > value(2))
            Text1[2]->setText(Text1[0]->text());
        if (value(1) > value(3))
            Text1[3]->setText(Text1[1]->text());
    } else if (box == 1) {
        // Within one hour the end minute takes the start's: for 9:00 to 9:00, a start minute of 30
        // gives 9:30 to 9:30.
        if (value(0) == value(2))
            Text1[3]->setText(Text1[1]->text());
    }
    writeTimeCell();
}

void frm留言板::writeTimeCell()
{
    const int row = MSFlexGrid1->Row();
    if (row < 1 || row >= MSFlexGrid1->Rows())
        return;
    const QString kind = Option1[0]->isChecked() ? Option1[0]->text() : Option1[1]->text();
    MSFlexGrid1->setTextMatrix(row, 0,
                               ComposeTimeCell(Text1[0]->text(), Text1[1]->text(), Text1[2]->text(), Text1[3]->text(), kind));
}

void frm留言板::enterPressed()
{
    if (!Picture4->isVisible())
        return;
    // Runs the start hour's check and writes the cell even if no box was touched, so that the
    // shown defaults can be accepted with Enter alone.
    text1Changed(0);
    // The row stays the same; moving to column 1 makes the click handler below open the content
    // box there.
    MSFlexGrid1->setCol(1);
    MSFlexGrid1_Click();
    Picture4->hide();
}

void frm留言板::Command1_Click()
{
    const db::SaveAction saving;
    hideEditors();
    const int row = MSFlexGrid1->Row();
    if (row < 1 || row >= MSFlexGrid1->Rows())
        return;
    const QString idText = MSFlexGrid1->TextMatrix(row, 2);
    // An empty id in the last row means a new entry, stored without an id. An empty id in any
    // other row matches no record, so nothing is saved.
    const bool newEntryRow = row == MSFlexGrid1->Rows() - 1 && idText.isEmpty();
    if (idText.isEmpty() && !newEntryRow)
        return;
    // Saves to the list's day, not the title's, which the month arrows may have moved since.
    const QDate day = DateOfTag(Label1_14Tag);
    try {
        const SaveEntryResult r =
            SaveEntry(db::main(), SessionEmployeeNo, newEntryRow ? std::nullopt : std::optional<qint64>(idText.toLongLong()),
                      day, OutOfOfficeMode, MSFlexGrid1->TextMatrix(row, 0), MSFlexGrid1->TextMatrix(row, 1));
        // A refusal or a database error returns before the refresh, so the typed text stays in the
        // grid to be corrected or saved again.
        if (!r.done) {
            ui::MsgBox(r.refusal);
            return;
        }
    } catch (const db::Error &e) {
        DatabaseErrorBox(e);
        return;
    }
    // Rereading gives a new entry its id in the hidden column and puts a fresh empty row below it.
    if (OutOfOfficeMode)
        外出留言刷新(Label1_14Tag);
    else
        备忘录刷新(Label1_14Tag);
    获取今日安排();
}

void frm留言板::Command2_Click()
{
    const int row = MSFlexGrid1->Row();
    if (row < 1 || row >= MSFlexGrid1->Rows())
        return;
    const QString idText = MSFlexGrid1->TextMatrix(row, 2);
    if (idText.isEmpty())
        return;
    if (ui::MsgBox(QStringLiteral("确认要删除 ") + MSFlexGrid1->TextMatrix(row, 1) + QStringLiteral(" ?"), ui::vbYesNo)
        != ui::vbYes)
        return;
    try {
        // False brings a message but no return: the row leaves the grid in either case.
        if (!DeleteEntry(db::main(), SessionEmployeeNo, idText.toLongLong()))
            ui::MsgBox(QString::fromUtf8(EntryGoneText));
    } catch (const db::Error &e) {
        DatabaseErrorBox(e);
        return;
    }
    // Keeps at least one row under the heading. The last remaining row is emptied, its id
    // included, so it then counts as a row for a new entry.
    if (MSFlexGrid1->Rows() > 2) {
        MSFlexGrid1->RemoveItem(row);
    } else {
        for (int c = 0; c < 3; ++c)
            MSFlexGrid1->setTextMatrix(row, c, QString());
    }
    // The editors may still lie over the place of the removed row, where another entry can now
    // stand.
    hideEditors();
    获取今日安排();
}

} // namespace attendance::gui

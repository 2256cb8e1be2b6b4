/*
 * Lets a reviewer pick a work log from a day's list, read it on a sheet, and save an opinion or
 * decide on it. Choosing a day or switching between reviewed and unreviewed refills the list, and
 * clicking a row loads that log through showLog(). The log id in a zero-width grid column ties the
 * parts together: saving, deciding and the routing history take it from selectedId(), which is
 * empty until a data row is current. Database errors in the handlers end in a message box, while
 * those of the first load go up to LoadWindow.
 */
#include "review_window.h"

#include "worklog_ui.h"

#include "common/db.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/optionaldate.h"
#include "platform/screens.h"
#include "platform/twips.h"
#include "platform/ui.h"
#include "worklogs/worklog_records.h"
#include "worklogs/worklog_routing.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace worklogs::gui {

namespace {

QLabel *caption(const QString &text, QWidget *parent) { return new QLabel(text, parent); }

QLineEdit *borderless(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setFrame(false);
    return e;
}

void report(const db::Error &e)
{
    ui::MsgBox(ErrorText(e.number(), e.description()), ui::vbInformation, ProgramFileTitle());
}

// Built from the session values at each call, so the list, the opinion and the decision all act
// for the same person, department and post.
Reviewer sessionReviewer() { return Reviewer{SessionEmployeeName, SessionDeptNo, SessionPostNo}; }

// Without autoFillBackground a plain child widget would not paint its own Window colour, and the
// parent's would show through.
void paintBackground(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

Frm经理日志::Frm经理日志(QWidget *parent) : QWidget(parent)
{
    setObjectName(ReviewScreen);
    setWindowTitle(QStringLiteral("工作日志阅处"));
    setAttribute(Qt::WA_DeleteOnClose);
    paintBackground(this, QColor(255, 192, 128));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);

    // The left panel: day, worklist, which steps.
    auto *left = new QWidget(this);
    paintBackground(left, QColor(255, 192, 128));
    left->setFixedWidth(340);
    auto *l = new QVBoxLayout(left);
    MonthView1 = new QCalendarWidget(left);
    MonthView1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    l->addWidget(MonthView1);
    RenYuanGrid = new platform::FlexGrid(left);
    RenYuanGrid->setCols(4);
    RenYuanGrid->setRows(1);
    RenYuanGrid->setFixedRows(1);
    RenYuanGrid->setFixedCols(1);
    RenYuanGrid->setFormatString(QStringLiteral("^序 |<部门岗位                                  |<起草人     |"));
    // Column 3 holds the log id for selectedId(); zero width hides it from the reviewer.
    RenYuanGrid->setColWidth(3, 0);
    RenYuanGrid->setSelectionModeFlex(platform::FlexGrid::flexSelectionByRow);
    l->addWidget(RenYuanGrid, 1);
    auto *strip = new QHBoxLayout;
    Option4_0 = new QRadioButton(QStringLiteral("已审阅"), left);
    Option4_1 = new QRadioButton(QStringLiteral("未审阅"), left);
    // Set before the first load, which reads Option4_0 and so asks for the unreviewed logs.
    // setChecked() does not emit clicked, so no query runs here.
    Option4_1->setChecked(true);
    strip->addWidget(Option4_0);
    strip->addWidget(Option4_1);
    l->addLayout(strip);
    body->addWidget(left);

    // The log sheet.
    auto *sheet = new QFrame(this);
    // The sheet takes the Base colour, which line and text edits use as their background, so the
    // frameless fields blend into it like a printed form.
    paintBackground(sheet, palette().color(QPalette::Base));
    sheet->setFrameShape(QFrame::Box);
    auto *s = new QVBoxLayout(sheet);
    Label14 = new QLabel(QStringLiteral("工 作 日 志"), sheet);
    Label14->setAlignment(Qt::AlignCenter);
    QFont titleFont = Label14->font();
    titleFont.setPointSize(titleFont.pointSize() + 8);
    titleFont.setBold(true);
    Label14->setFont(titleFont);
    s->addWidget(Label14);

    auto *top = new QHBoxLayout;
    Text6 = borderless(sheet);
    Text6->setReadOnly(false);
    top->addWidget(Text6, 1);
    auto *weather = new QHBoxLayout;
    weather->addWidget(caption(QStringLiteral("天气："), sheet));
    Check1 = new QCheckBox(QStringLiteral("晴"), sheet);
    Check2 = new QCheckBox(QStringLiteral("阴"), sheet);
    Check3 = new QCheckBox(QStringLiteral("雨"), sheet);
    Check4 = new QCheckBox(QStringLiteral("台风"), sheet);
    for (QCheckBox *c : {Check1, Check2, Check3, Check4})
        weather->addWidget(c);
    weather->addWidget(caption(QStringLiteral("温度："), sheet));
    Text7 = borderless(sheet);
    Text7->setMaximumWidth(60);
    weather->addWidget(Text7);
    weather->addWidget(caption(QStringLiteral("℃"), sheet));
    top->addLayout(weather);
    s->addLayout(top);

    auto *signatures = new QHBoxLayout;
    signatures->addWidget(caption(QStringLiteral("自查时间："), sheet));
    Option1 = new QRadioButton(QStringLiteral("上午"), sheet);
    Option2 = new QRadioButton(QStringLiteral("下午"), sheet);
    Option3 = new QRadioButton(QStringLiteral("夜间"), sheet);
    // The group lets SelectTimeOfDay() handle the three buttons as one choice.
    m_times = new QButtonGroup(this);
    for (QRadioButton *o : {Option1, Option2, Option3}) {
        m_times->addButton(o);
        signatures->addWidget(o);
    }
    DTPicker1 = new QTimeEdit(sheet);
    DTPicker1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    signatures->addWidget(DTPicker1);
    signatures->addStretch(1);
    signatures->addWidget(caption(QStringLiteral("检查人签名："), sheet));
    Text2 = borderless(sheet);
    Text2->setReadOnly(true);
    Text2->setMaximumWidth(110);
    signatures->addWidget(Text2);
    s->addLayout(signatures);

    s->addWidget(caption(QStringLiteral("自查情况（存在问题、整改要求及时间）："), sheet));
    Text3 = new QPlainTextEdit(sheet);
    Text3->setFrameShape(QFrame::NoFrame);
    s->addWidget(Text3, 2);
    s->addWidget(caption(QStringLiteral("整改情况："), sheet));
    Text4 = new QPlainTextEdit(sheet);
    Text4->setFrameShape(QFrame::NoFrame);
    s->addWidget(Text4, 2);
    auto *recheck = new QHBoxLayout;
    recheck->addWidget(caption(QStringLiteral("复查时间："), sheet));
    DTPicker2 = new platform::OptionalDateEdit(sheet);
    DTPicker2->setDisplayFormat(QStringLiteral("yyyy年MM月dd日"));
    recheck->addWidget(DTPicker2);
    recheck->addStretch(1);
    recheck->addWidget(caption(QStringLiteral("复查人签名："), sheet));
    Text8 = borderless(sheet);
    Text8->setReadOnly(true);
    Text8->setMaximumWidth(110);
    recheck->addWidget(Text8);
    s->addLayout(recheck);
    s->addWidget(caption(QStringLiteral("阅处意见："), sheet));
    Text1 = new QPlainTextEdit(sheet);
    Text1->setFrameShape(QFrame::NoFrame);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    s->addWidget(Text1, 1);

    auto *right = new QVBoxLayout;
    right->addWidget(sheet, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Command1 = new QPushButton(QStringLiteral("同意"), this);
    Command6 = new QPushButton(QStringLiteral("保存审批意见"), this);
    Command4 = new QPushButton(QStringLiteral("不同意"), this);
    Command7 = new QPushButton(QStringLiteral("流转信息"), this);
    Command5 = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton *b : {Command1, Command6, Command4, Command7, Command5})
        buttons->addWidget(b);
    right->addLayout(buttons);
    body->addLayout(right, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    outer->addWidget(StatusBar1);

    // The routing history, laid over the lower sheet when asked for.
    Picture7 = new QFrame(this);
    // The panel belongs to the window and to no layout, so it can lie over the sheet;
    // Command7_Click() gives it its place.
    paintBackground(Picture7, QColor(235, 237, 234));
    Picture7->setFrameShape(QFrame::Panel);
    auto *panel = new QVBoxLayout(Picture7);
    MSFlexGrid1 = new platform::FlexGrid(Picture7);
    SetUpRoutingGrid(MSFlexGrid1);
    panel->addWidget(MSFlexGrid1, 1);
    Command27 = new QPushButton(QStringLiteral("关闭"), Picture7);
    panel->addWidget(Command27, 0, Qt::AlignLeft);
    // A child that is not hidden explicitly would appear together with the window.
    Picture7->hide();

    // clicked comes from the user only, so selecting the day in code during the load below does
    // not start a second query.
    QObject::connect(MonthView1, &QCalendarWidget::clicked, this, [this](const QDate &day) { 阅处日志列表(day); });
    QObject::connect(Option4_0, &QRadioButton::clicked, this, [this] { 阅处日志列表(MonthView1->selectedDate()); });
    QObject::connect(Option4_1, &QRadioButton::clicked, this, [this] { 阅处日志列表(MonthView1->selectedDate()); });
    QObject::connect(RenYuanGrid, &platform::FlexGrid::Click, this, [this](int, int) { RenYuanGrid_Click(); });
    ConnectWeatherBoxes(this, {Check1, Check2, Check3, Check4}, Text6);
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    QObject::connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    QObject::connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    QObject::connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    QObject::connect(Command27, &QPushButton::clicked, Picture7, &QWidget::hide);
    QObject::connect(Command5, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });

    resize(1000, 660);
    // The server's day and its worklist: a window that could not read them
    // closes.
    ui::LoadWindow(this, [this] {
        // The day comes from the database server, so a wrong clock on this computer does not pick
        // the wrong worklist.
        const QDate today = common::ServerDateTime(db::main()).date();
        DTPicker2->setDate(today);
        DTPicker2->setStartDate(today);
        MonthView1->setSelectedDate(today);
        // Uses the variant that does not catch, because an error has to leave this function for
        // LoadWindow to notice it.
        fillWorklist(today);
    });
}

void Frm经理日志::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // OnMdiActivation() must be called once only: calling it at every show would add a further
    // callback each time.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    OnMdiActivation(this, [this] {
        if (QMdiSubWindow *sub = SubWindowOf(this); sub && !sub->isMaximized())
            sub->showMaximized();
    });
}

namespace {

// Shared by both list methods. As row 0 is made current after each fill, selectedId() is empty
// again, and saving or deciding does nothing until a row is clicked.
void showWorklist(platform::FlexGrid *grid, const QList<WorklistRow> &rows)
{
    FillNumbered(grid, rows, [](const WorklistRow &r) {
        return std::array<QString, 3>{r.deptPost, r.writerName, QString::number(r.logId)};
    });
    grid->setColWidth(3, 0);
    // No data row is current until the reviewer clicks one.
    grid->setRow(0);
}

} // namespace

// Refills the list for user actions. If the query fails, rows is still empty, so the grid is
// emptied instead of showing another day's logs under the chosen date.
void Frm经理日志::阅处日志列表(const QDate &day)
{
    QList<WorklistRow> rows;
    try {
        rows = Worklist(db::main(), sessionReviewer(), day, Option4_0->isChecked());
    } catch (const db::Error &e) {
        report(e);
    }
    showWorklist(RenYuanGrid, rows);
}

// Same query as 阅处日志列表(), but errors pass to the caller.
void Frm经理日志::fillWorklist(const QDate &day)
{
    showWorklist(RenYuanGrid, Worklist(db::main(), sessionReviewer(), day, Option4_0->isChecked()));
}

QString Frm经理日志::selectedId() const
{
    const int r = RenYuanGrid->Row();
    // Accepts data rows only. With one fixed row and Rows() at 4, rows 1 to 3 give an id, while
    // the header row 0 or a row of 4 gives an empty string.
    if (r < RenYuanGrid->FixedRows() || r >= RenYuanGrid->Rows())
        return QString();
    return RenYuanGrid->TextMatrix(r, 3);
}

// Does in code what a mouse click does: the row has to be current first, because showLog() finds
// the log through it.
void Frm经理日志::clickRow(int row)
{
    RenYuanGrid->setRow(row);
    RenYuanGrid_Click();
}

void Frm经理日志::RenYuanGrid_Click() { showLog(); }

// Switches both decisions and the opinion save together, since all three depend on the reviewer's
// step being open.
void Frm经理日志::setDecisionButtons(bool on)
{
    Command1->setEnabled(on);
    Command4->setEnabled(on);
    Command6->setEnabled(on);
}

// Resets the sheet when no log is selected or the selected one is not found.
void Frm经理日志::clearSheet()
{
    for (QLineEdit *e : {Text2, Text8, Text7})
        e->clear();
    ShowWeather({Check1, Check2, Check3, Check4}, Text6, QString());
    Text3->clear();
    Text4->clear();
    SelectTimeOfDay(m_times, QString());
    // Without a valid server time both pickers simply keep their values.
    if (const QDateTime now = GetServerDateTime(); now.isValid()) {
        DTPicker1->setTime(now.time());
        DTPicker2->setDate(now.date());
    }
    // The buttons may be on without a log, because their handlers return when selectedId() is
    // empty.
    setDecisionButtons(true);
}

// Fills the sheet from the current row's log and sets the buttons by the reviewer's own step. The
// log is read again on each click, so changes made elsewhere since the list was filled are shown.
void Frm经理日志::showLog()
{
    const QString id = selectedId();
    try {
        // An empty id and an id without a log both give nullopt, so one test covers both cases.
        const auto log = id.isEmpty() ? std::nullopt : LogById(db::main(), id.toLongLong());
        if (!log) {
            clearSheet();
            return;
        }
        Text2->setText(log->writerName);
        QString rechecker;
        // The log stores the re-checker's job number, while the sheet shows the name. Without a
        // re-checker the lookup is skipped and the field becomes blank.
        if (!log->sheet.rechecker.isEmpty())
            rechecker = db::main()
                            .scalar(QStringLiteral("SELECT 姓名 FROM 员工档案 WHERE 工号 = ?"), {log->sheet.rechecker})
                            .toString();
        Text8->setText(rechecker);
        ShowWeather({Check1, Check2, Check3, Check4}, Text6, log->sheet.weather);
        Text7->setText(log->sheet.temperature);
        Text3->setPlainText(log->sheet.findings);
        Text4->setPlainText(log->sheet.rectification);
        SelectTimeOfDay(m_times, log->sheet.timeOfDay);
        // A time edit ignores an invalid time and would go on showing the previous log's, so a
        // missing check time is shown as 00:00:00.
        DTPicker1->setTime(log->checkTime.isValid() ? log->checkTime : QTime(0, 0));
        // A log without a re-check date shows the box blank, never the
        // date of the log shown before it.
        DTPicker2->showDate(log->sheet.recheckDate);
        // The reviewer's own stored opinion, else the log's.
        const ReviewerStep step = StepOfReviewer(db::main(), log->id, sessionReviewer());
        Text1->setPlainText(step.hasOpinion ? step.opinion : log->opinion);
        // Once the reviewer's step is no longer pending, the log can still be read but not decided
        // or given another opinion here.
        setDecisionButtons(step.pending);
    } catch (const db::Error &e) {
        report(e);
    }
}

void Frm经理日志::流转情况列表(const QString &logId)
{
    if (logId.isEmpty())
        return;
    try {
        FillRoutingGrid(MSFlexGrid1, logId.toLongLong());
    } catch (const db::Error &e) {
        report(e);
    }
}

// Opens the routing history over the lower sheet. The place is worked out at each click, because
// the fields move and grow with the window.
void Frm经理日志::Command7_Click()
{
    // Both fields lie inside the sheet, while the panel is a child of the window, so their corners
    // must be converted to window coordinates.
    const QPoint t4 = Text4->mapTo(this, QPoint(0, 0));
    const QPoint t1 = Text1->mapTo(this, QPoint(0, 0));
    // The panel ends level with Text1 and grows upwards. If Text1 is 100 high, the panel is 220
    // high and starts 120 above it; at 200 it is 260 high and starts 60 above.
    const int height = qMax(220, Text1->height() + 60);
    Picture7->setGeometry(t4.x() - platform::TwipsToPixelsX(40), t1.y() + Text1->height() - height, Text4->width(),
                          height);
    Picture7->show();
    Picture7->raise();
    流转情况列表(selectedId());
}

// Saves the opinion without deciding, so the buttons stay as they are and the text can be saved
// again.
void Frm经理日志::Command6_Click()
{
    const db::SaveAction saving;
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    try {
        const Notice n = SaveOpinion(db::main(), id.toLongLong(), sessionReviewer(), Text1->toPlainText());
        // The empty-opinion notice gets the information icon whatever n.ok says; other notices get
        // it only when n.ok is false.
        if (n.text == QString::fromUtf8(EmptyOpinionText))
            ui::MsgBox(n.text, ui::vbInformation, n.title);
        else
            ui::MsgBox(n.text, n.ok ? ui::vbOKOnly : ui::vbInformation, n.title);
    } catch (const db::Error &e) {
        report(e);
    }
}

// Common path of agreeing and disagreeing; the opinion text on the sheet is sent along with the
// decision.
void Frm经理日志::decide(bool agree)
{
    const db::SaveAction saving;
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    // The decision is passed the server's time. If that cannot be had, nothing is written and the
    // buttons stay on.
    const QDateTime now = GetServerDateTime();
    if (!now.isValid())
        return;
    try {
        // If this call throws, the line that turns the buttons off is not reached, so the reviewer
        // can try again.
        const DecisionResult r = Decide(db::main(), id.toLongLong(), sessionReviewer(), agree, Text1->toPlainText(), now);
        // A step is decided once: the buttons stay off after it, and after
        // finding it decided elsewhere.
        setDecisionButtons(false);
        if (!r.done)
            ui::MsgBox(r.refusal, ui::vbInformation, ProgramFileTitle());
    } catch (const db::Error &e) {
        report(e);
    }
}

void Frm经理日志::Command1_Click() { decide(true); }

void Frm经理日志::Command4_Click() { decide(false); }

// Runs the single-stage routing step for a log. Without an id or a valid server time it does
// nothing.
void Frm经理日志::单级流转处理(const QString &logId)
{
    const QDateTime now = GetServerDateTime();
    if (logId.isEmpty() || !now.isValid())
        return;
    try {
        // One transaction around the step makes its changes stand or fall together; a database
        // error leaves it and is reported below.
        db::main().transaction([&] { SingleStageOutcome(db::main(), logId.toLongLong(), now); });
    } catch (const db::Error &e) {
        report(e);
    }
}

// Counterpart of 单级流转处理() for routing over several stages, with the same checks, transaction and
// error box around MultiStageNext().
void Frm经理日志::多级流转处理(const QString &logId)
{
    const QDateTime now = GetServerDateTime();
    if (logId.isEmpty() || !now.isValid())
        return;
    try {
        db::main().transaction([&] { MultiStageNext(db::main(), logId.toLongLong(), now); });
    } catch (const db::Error &e) {
        report(e);
    }
}

} // namespace worklogs::gui

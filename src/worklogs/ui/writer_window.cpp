/*
 * Lets a user list, write, save and submit their own work logs. The constructor builds and wires
 * the widgets, then loads the recheckers and the server's clock; choosing a period refills the day
 * list, and clicking a day reads that log into the sheet. m_sheetDay and m_sheetLogId tie the
 * sheet to a stored log, so that saves and list refreshes stay on it, while ShownLogId names the
 * log that submitting and the routing panel act on. Dates come from the server, and saving or
 * submitting stops when it gives no valid one.
 */
#include "writer_window.h"

#include "worklog_ui.h"

#include "common/db.h"
#include "common/lookups.h"
#include "common/org.h"
#include "common/session.h"
#include "platform/elidedlabel.h"
#include "platform/flexgrid.h"
#include "platform/optionaldate.h"
#include "platform/screens.h"
#include "platform/storedchoice.h"
#include "platform/twips.h"
#include "platform/ui.h"
#include "worklogs/worklog_records.h"
#include "worklogs/worklog_routing.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStringListModel>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace worklogs::gui {

namespace {

QLabel *label(const QString &text, QWidget *parent) { return new QLabel(text, parent); }

void reportError(const db::Error &e)
{
    ui::MsgBox(ErrorText(e.number(), e.description()), ui::vbInformation, ProgramFileTitle());
}

} // namespace

Frm小区经理日志::Frm小区经理日志(QWidget *parent) : QWidget(parent)
{
    setObjectName(WriterScreen);
    setWindowTitle(QStringLiteral("工作日志"));
    // Closing destroys the window with its children, so a plain pointer to it must not be used
    // after the close.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);

    // The list of the user's logs, with the period filter under it.
    Frame1 = new QGroupBox(QStringLiteral("日志列表"), this);
    Frame1->setFixedWidth(170);
    auto *frameLayout = new QVBoxLayout(Frame1);
    List1 = new QListView(Frame1);
    m_days = new QStringListModel(List1);
    List1->setModel(m_days);
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view may measure one entry and use that size for the rest, which holds because the
    // entries are all dates of one format.
    List1->setUniformItemSizes(true);
    frameLayout->addWidget(List1, 1);
    auto *filter = new QHBoxLayout;
    filter->addWidget(label(QStringLiteral("筛选"), Frame1));
    Combo3 = new QComboBox(Frame1);
    Combo3->addItems(PeriodNames());
    filter->addWidget(Combo3, 1);
    frameLayout->addLayout(filter);
    body->addWidget(Frame1);

    // The sheet.
    auto *sheet = new QFrame(this);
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
    Label1 = new QLabel(sheet);
    top->addWidget(Label1);
    top->addStretch(1);
    auto *weather = new QGridLayout;
    weather->addWidget(label(QStringLiteral("天气："), sheet), 0, 0);
    auto *boxes = new QHBoxLayout;
    Check1 = new QCheckBox(QStringLiteral("晴"), sheet);
    Check2 = new QCheckBox(QStringLiteral("阴"), sheet);
    Check3 = new QCheckBox(QStringLiteral("雨"), sheet);
    Check4 = new QCheckBox(QStringLiteral("台风"), sheet);
    for (QCheckBox *c : {Check1, Check2, Check3, Check4})
        boxes->addWidget(c);
    Text6 = new QLineEdit(sheet);
    Text6->setMinimumWidth(140);
    boxes->addWidget(Text6);
    weather->addLayout(boxes, 0, 1);
    weather->addWidget(label(QStringLiteral("温度"), sheet), 1, 0);
    auto *temp = new QHBoxLayout;
    Text7 = new QLineEdit(sheet);
    Text7->setMaximumWidth(80);
    temp->addWidget(Text7);
    temp->addWidget(label(QStringLiteral("℃"), sheet));
    temp->addSpacing(20);
    temp->addWidget(label(QStringLiteral("检查人签名："), sheet));
    Text1 = new QLineEdit(sheet);
    Text1->setReadOnly(true);
    Text1->setMaximumWidth(120);
    temp->addWidget(Text1);
    temp->addStretch(1);
    weather->addLayout(temp, 1, 1);
    top->addLayout(weather);
    s->addLayout(top);

    auto *times = new QHBoxLayout;
    times->addWidget(label(QStringLiteral("自查时间："), sheet));
    Option1 = new QRadioButton(QStringLiteral("上午"), sheet);
    Option2 = new QRadioButton(QStringLiteral("下午"), sheet);
    Option3 = new QRadioButton(QStringLiteral("夜间"), sheet);
    m_times = new QButtonGroup(this);
    for (QRadioButton *o : {Option1, Option2, Option3}) {
        m_times->addButton(o);
        times->addWidget(o);
    }
    DTPicker1 = new QTimeEdit(sheet);
    DTPicker1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    times->addWidget(DTPicker1);
    times->addStretch(1);
    s->addLayout(times);

    s->addWidget(label(QStringLiteral("自查情况（存在问题、整改要求及时间）："), sheet));
    Text3 = new QPlainTextEdit(sheet);
    s->addWidget(Text3, 1);
    s->addWidget(label(QStringLiteral("整改情况："), sheet));
    Text4 = new QPlainTextEdit(sheet);
    s->addWidget(Text4, 1);

    auto *recheck = new QHBoxLayout;
    recheck->addWidget(label(QStringLiteral("复查时间："), sheet));
    DTPicker2 = new platform::OptionalDateEdit(sheet);
    DTPicker2->setDisplayFormat(QStringLiteral("yyyy年MM月dd日"));
    recheck->addWidget(DTPicker2);
    recheck->addStretch(1);
    recheck->addWidget(label(QStringLiteral("复查人签名："), sheet));
    Combo2 = new QComboBox(sheet);
    Combo2->setMinimumWidth(140);
    recheck->addWidget(Combo2);
    s->addLayout(recheck);

    auto *right = new QVBoxLayout;
    right->addWidget(sheet, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Command3 = new QPushButton(QStringLiteral("存盘"), this);
    Command5 = new QPushButton(QStringLiteral("退出"), this);
    Command1 = new QPushButton(QStringLiteral("提交"), this);
    for (QPushButton *b : {Command3, Command5, Command1})
        buttons->addWidget(b);
    right->addLayout(buttons);
    body->addLayout(right, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    // The user's department and post, and the server's date and time.
    // The department and post as long as they are: cut with an ellipsis,
    // the whole on hover.
    for (const auto &[caption, name] : {std::pair{QStringLiteral("部门"), SessionDeptName},
                                         std::pair{QStringLiteral("岗位"), SessionPostName}}) {
        StatusBar1->addWidget(label(caption, StatusBar1));
        QLabel *panel = label(name, StatusBar1);
        StatusBar1->addWidget(panel);
        platform::ElideWhereCut(panel);
    }
    m_openedAt = label(QString(), StatusBar1);
    StatusBar1->addPermanentWidget(m_openedAt);
    outer->addWidget(StatusBar1);

    // The routing panel, laid over the rectification text when asked for.
    Picture1 = new QFrame(this);
    Picture1->setFrameShape(QFrame::Panel);
    // A child widget paints no background of its own by default; without this the sheet beneath
    // would show through the panel.
    Picture1->setAutoFillBackground(true);
    auto *panel = new QVBoxLayout(Picture1);
    MSFlexGrid1 = new platform::FlexGrid(Picture1);
    SetUpRoutingGrid(MSFlexGrid1);
    panel->addWidget(MSFlexGrid1, 1);
    Command27 = new QPushButton(QStringLiteral("关闭"), Picture1);
    panel->addWidget(Command27, 0, Qt::AlignLeft);
    Picture1->hide();

    // activated is emitted for a user's choice only, not for setCurrentIndex, which is why code
    // that sets the period also calls Combo3_Click itself.
    QObject::connect(Combo3, &QComboBox::activated, this, [this] { Combo3_Click(); });
    QObject::connect(List1, &QListView::clicked, this, [this] { List1_Click(); });
    ConnectWeatherBoxes(this, {Check1, Check2, Check3, Check4}, Text6);
    // Changing the option toggles one button on and another off. The order does not matter: going
    // from 上午 to 下午, if 下午 comes on first, the later off of 上午 finds another caption stored and
    // leaves it alone.
    QObject::connect(m_times, &QButtonGroup::buttonToggled, this, [this](QAbstractButton *b, bool on) {
        if (on)
            ChosenTimeOfDay = b->text();
        else if (ChosenTimeOfDay == b->text())
            ChosenTimeOfDay.clear();
    });
    QObject::connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    QObject::connect(Command27, &QPushButton::clicked, Picture1, &QWidget::hide);
    QObject::connect(Command5, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });

    resize(980, 640);
    // Has to come last, since load writes into the widgets built above and runs the handlers that
    // read them.
    load();
}

// An invalid date stands for no server time. Callers test it before use and do not fall back on
// the local clock.
QDate Frm小区经理日志::serverToday()
{
    const QDateTime now = GetServerDateTime();
    return now.isValid() ? now.date() : QDate();
}

void Frm小区经理日志::load()
{
    // The recheckers a save chooses among and the server's clock, or
    // neither: a window that did not load says why and closes.
    QDateTime now;
    // A database error is reported with its number and description, another exception with its
    // what() text.
    const bool loaded = ui::LoadWindow(this, [&] {
        Combo2->addItems(RecheckerEntries(db::main(), SessionDeptNo));
        now = common::ServerDateTime(db::main());
    }, [](const std::exception &e) {
        if (const auto *dbe = dynamic_cast<const db::Error *>(&e))
            reportError(*dbe);
        else
            ui::MsgBox(QString::fromUtf8(e.what()), ui::vbInformation, ProgramFileTitle());
    });
    if (!loaded)
        return;
    m_openedAt->setText(now.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    // Adding items to an empty combo box selects the first one; this undoes it, so no rechecker
    // looks chosen by default.
    Combo2->setCurrentIndex(-1);
    DTPicker1->setTime(now.time());
    DTPicker2->setDate(now.date());
    DTPicker2->setStartDate(now.date());
    Text1->setText(SessionEmployeeName);
    // Text1 shows the name only; the job number kept here is what Command3_Click hands over as the
    // writer.
    Text1Tag = SessionEmployeeNo;
    Combo3->setCurrentIndex(0);
    Combo3_Click();
    // Today's log, when there is one, is shown at once: a blank sheet over a
    // stored log would look like a log still to be written.
    if (const QDate today = serverToday(); today.isValid())
        clickDay(today);
}

void Frm小区经理日志::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_firstShow)
        return;
    // Cleared before the callback is registered, so hiding and showing the window again does not
    // register a second one.
    m_firstShow = false;
    OnMdiActivation(this, [this] { Form_Activate(); });
}

// Puts the filter back to the first period and reads the list again. The sheet is not reloaded, so
// text being typed survives the activation.
void Frm小区经理日志::Form_Activate()
{
    // SubWindowOf gives nullptr when the window stands outside an MDI area; it then keeps its
    // size.
    if (QMdiSubWindow *sub = SubWindowOf(this); sub && !sub->isMaximized())
        sub->showMaximized();
    Combo3->setCurrentIndex(0);
    Combo3_Click();
}

void Frm小区经理日志::choosePeriod(const QString &period)
{
    // An unknown period gives index -1, which leaves the combo box without a current text, and the
    // query then runs with an empty period.
    Combo3->setCurrentIndex(Combo3->findText(period));
    Combo3_Click();
}

// Refills the day list for the chosen period. The list is replaced even when the server date is
// missing or the read fails: it is then empty, and no entries of the former period stay under the
// new one's name.
void Frm小区经理日志::Combo3_Click()
{
    QStringList days;
    const QDate today = serverToday();
    if (today.isValid()) {
        try {
            days = LogDates(db::main(), SessionEmployeeNo, Combo3->currentText(), today);
        } catch (const db::Error &e) {
            reportError(e);
        }
    }
    m_days->setStringList(std::move(days));
    // The entry of the log the sheet shows stays selected, so a further save
    // stays on that log.
    List1->setCurrentIndex(QModelIndex());
    // Making an entry current does not emit clicked, so the sheet and its unsaved text stay as
    // they are. If the period does not include this day, nothing is selected and Command3_Click
    // falls back on m_sheetDay.
    if (m_sheetDay.isValid())
        selectListDay(m_sheetDay.toString(Qt::ISODate));
}

QStringList Frm小区经理日志::listedDays() const { return m_days->stringList(); }

// Reads the day back from the entry's text, so the entries must stay ISO dates; selectListDay's
// callers look them up in the same format.
QDate Frm小区经理日志::currentListDay() const
{
    const QModelIndex current = List1->currentIndex();
    return current.isValid() ? QDate::fromString(current.data().toString(), Qt::ISODate) : QDate();
}

// Compares the whole text. A day that is not listed leaves the current entry unchanged.
bool Frm小区经理日志::selectListDay(const QString &day)
{
    const int row = m_days->stringList().indexOf(day);
    if (row < 0)
        return false;
    List1->setCurrentIndex(m_days->index(row));
    return true;
}

bool Frm小区经理日志::clickDay(const QDate &day)
{
    // The entry is made current first because List1_Click takes the day from the list, not from an
    // argument.
    if (!selectListDay(day.toString(Qt::ISODate)))
        return false;
    List1_Click();
    return true;
}

void Frm小区经理日志::selectTimeOfDay(const QString &caption)
{
    SelectTimeOfDay(m_times, caption);
    // Set outright because the toggle handler runs only for options that change state. A caption
    // other than the three, such as the empty one from clearSheet, leaves the field empty.
    ChosenTimeOfDay = (caption == Option1->text() || caption == Option2->text() || caption == Option3->text())
                          ? caption
                          : QString();
}

// Blanks the entry fields only; m_sheetDay and m_sheetLogId are set by the caller.
void Frm小区经理日志::clearSheet()
{
    ShowWeather({Check1, Check2, Check3, Check4}, Text6, QString());
    Text7->clear();
    Text3->clear();
    Text4->clear();
    selectTimeOfDay(QString());
    platform::ClearStoredChoice(Combo2);
    // A blank sheet takes the server's present time; without it nothing is
    // saved from the sheet.
    const QDateTime now = GetServerDateTime();
    if (now.isValid()) {
        DTPicker1->setTime(now.time());
        DTPicker2->setDate(now.date());
    }
    // This also turns saving on again after a submitted log had turned it off.
    Command3->setEnabled(now.isValid());
}

void Frm小区经理日志::List1_Click()
{
    const QDate day = currentListDay();
    if (!day.isValid())
        return;
    try {
        // The read comes before any change of state: if it throws, the sheet, m_sheetDay and
        // m_sheetLogId all still belong to the log shown before.
        const auto log = FindLog(db::main(), SessionEmployeeNo, day);
        m_sheetDay = day;
        // A listed day can turn out to have no log when it is clicked. The sheet then goes blank
        // with log ID 0, so the next save claims no stored log as its own.
        if (!log) {
            m_sheetLogId = 0;
            clearSheet();
            return;
        }
        m_sheetLogId = log->id;
        ShownLogId = QString::number(log->id);
        Label1->setText(log->date.toString(Qt::ISODate));
        ShowWeather({Check1, Check2, Check3, Check4}, Text6, log->sheet.weather);
        Text7->setText(log->sheet.temperature);
        Text3->setPlainText(log->sheet.findings);
        Text4->setPlainText(log->sheet.rectification);
        selectTimeOfDay(log->sheet.timeOfDay);
        // A time edit ignores an invalid time and would go on showing that of the previous log, so
        // midnight is set instead.
        DTPicker1->setTime(log->checkTime.isValid() ? log->checkTime : QTime(0, 0));
        // A log without a re-check date shows the box blank and keeps none
        // until the user sets one.
        DTPicker2->showDate(log->sheet.recheckDate);
        platform::ShowStoredChoice(Combo2, log->sheet.rechecker, EntryJobNo);
        // A rechecker no longer listed (left, moved) is shown with the name.
        if (platform::StoredChoiceIsOutsideList(Combo2))
            if (const QString name = common::EmployeeName(db::main(), log->sheet.rechecker); !name.isEmpty())
                platform::ShowStoredChoice(Combo2, log->sheet.rechecker, EntryJobNo,
                                           log->sheet.rechecker + QLatin1Char(' ') + name);
        // Submission locks the save and turns the other button from submitting to showing the
        // routing. Command1_Click tells the two apart by this caption, so the texts here and there
        // must match.
        Command3->setEnabled(!log->isSubmitted());
        Command1->setText(log->isSubmitted() ? QStringLiteral("流转信息") : QStringLiteral("提交"));
    } catch (const db::Error &e) {
        ui::MsgBox(db::ErrorBoxText(e.description(), QStringLiteral("出现错误(") + e.number() + QStringLiteral(") ") + e.description()),
                   ui::vbInformation);
    }
}

void Frm小区经理日志::Command3_Click()
{
    // Lives until the function returns, so it spans the question to the user and the second save
    // as well.
    const db::SaveAction saving;
    // Read once, so that a save repeated after the question carries the same time as the first
    // attempt.
    const QDateTime now = GetServerDateTime();
    if (!now.isValid())
        return;
    // The list's current entry wins over the sheet's day. With neither, an invalid day is passed
    // on, and r.day later tells which day was used.
    QDate day = m_sheetDay;
    if (const QDate listed = currentListDay(); listed.isValid())
        day = listed;
    LogSheet sheet;
    sheet.weather = Text6->text();
    sheet.temperature = Text7->text();
    sheet.findings = Text3->toPlainText();
    sheet.timeOfDay = ChosenTimeOfDay;
    sheet.rectification = Text4->toPlainText();
    sheet.recheckDate = DTPicker2->chosenDate();
    sheet.rechecker = platform::StoredChoice(Combo2, EntryJobNo);
    const Writer writer{Text1Tag, SessionDeptNo, SessionPostNo};
    SaveResult r;
    try {
        // The last argument is the stored log this save may replace, 0 for none. If the sheet is
        // new and the result names log 7 as being in the way, a Yes repeats the call with 7 in
        // place of 0.
        r = SaveLog(db::main(), writer, day, sheet, now, m_sheetLogId);
        // Another stored log would be replaced by what the sheet shows: only
        // when the user says so, and No writes nothing.
        if (!r.done && r.otherLogId != 0) {
            // The second button, No, is the default, so pressing Enter without reading replaces
            // nothing.
            if (ui::MsgBox(ReplaceOtherLogQuestion(r.otherDay), ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2,
                           QStringLiteral("提示"))
                != ui::vbYes)
                return;
            r = SaveLog(db::main(), writer, day, sheet, now, r.otherLogId);
        }
    } catch (const db::Error &e) {
        reportError(e);
        return;
    }
    // Here the repeated save has met a stored log in the way once more. The question is not asked
    // again; a fixed text is shown as the refusal.
    if (!r.done && r.otherLogId != 0)
        r.refusal = QString::fromUtf8(TodayLogExistsText);
    if (!r.done) {
        ui::MsgBox(r.refusal, ui::vbInformation, QStringLiteral("提示"));
        return;
    }
    // Taken from the result, not from the input: a new sheet gets its log ID here, and the next
    // save then replaces its own log without a question.
    m_sheetDay = r.day;
    m_sheetLogId = r.logId;
    ui::MsgBox(QString::fromUtf8(LogSavedText), ui::vbInformation | ui::vbCritical, QStringLiteral("提示"));
    // Reads the list again, so a newly saved day appears and is selected if the period includes
    // it.
    Combo3_Click();
}

// Submits the shown log or, once the caption has changed, opens its routing panel. SubmitLog gets
// only an ID and a date, so what enters review is the stored log, not unsaved text on the sheet.
void Frm小区经理日志::Command1_Click()
{
    const QString title = ProgramFileTitle();
    if (ShownLogId.isEmpty()) {
        ui::MsgBox(QString::fromUtf8(NoLogChosenText), ui::vbInformation, title);
        return;
    }
    try {
        // Checked before the caption is looked at, so a department without a category gets this
        // message instead of the routing panel too.
        if (DeptCategory(db::main(), SessionDeptNo).isEmpty()) {
            ui::MsgBox(QString::fromUtf8(NoDeptCategoryText), ui::vbInformation, title);
            return;
        }
    } catch (const db::Error &e) {
        reportError(e);
        return;
    }
    if (Command1->text() != QStringLiteral("提交")) {
        showRoutingPanel();
        return;
    }
    const QDate today = serverToday();
    if (!today.isValid())
        return;
    const SubmitResult r = SubmitLog(db::main(), ShownLogId.toLongLong(), today);
    // An already submitted log is no failure: it may have been submitted elsewhere since the sheet
    // was read. The buttons catch up below and the routing is shown at once, whereas after a fresh
    // submission it takes another click.
    if (!r.done && !r.alreadySubmitted) {
        ui::MsgBox(r.refusal, ui::vbInformation, title);
        return;
    }
    Command1->setText(QStringLiteral("流转信息"));
    // A submitted log is not changed by a save.
    Command3->setEnabled(false);
    if (r.alreadySubmitted)
        showRoutingPanel();
}

void Frm小区经理日志::流转信息显示(const QString &logId)
{
    try {
        FillRoutingGrid(MSFlexGrid1, logId.toLongLong());
    } catch (const db::Error &e) {
        reportError(e);
    }
}

void Frm小区经理日志::showRoutingPanel()
{
    流转信息显示(ShownLogId);
    // The panel is in no layout, so its place is worked out at each opening and follows a resized
    // window. Text4 lies inside the sheet, hence the mapping to window coordinates.
    const QRect r(Text4->mapTo(this, QPoint(0, 0)), Text4->size());
    // 500 twips, of 1440 to the inch, add about 33 pixels at 96 dpi below the text box.
    Picture1->setGeometry(r.x(), r.y(), r.width(), r.height() + platform::TwipsToPixelsY(500));
    Picture1->show();
    // Brings the panel above its siblings; the sheet could otherwise cover it.
    Picture1->raise();
}

} // namespace worklogs::gui

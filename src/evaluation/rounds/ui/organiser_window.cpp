/*
 * Builds the organiser's window and takes one round from choosing a scheme to the finished build.
 * Selecting a list entry reads its scheme, which sets the type code and the category filter and
 * then fills the evaluee grid from them. Ticks live as text in that grid, and the count field and
 * the start button follow them. A start checks the input, copies the fields and the grid into a
 * RoundInput and runs the step methods on m_builder inside one transaction. m_builder is created
 * for that start, and the steps depend on it.
 */
#include "organiser_window.h"
#include "rounds_ui_common.h"

#include "common/db.h"
#include "common/digits.h"
#include "common/layout.h"
#include "common/lookups.h"
#include "common/session.h"
#include "evaluation/scheme_setup.h"
#include "evaluation/ui/ui_common.h"
#include "platform/elidedlabel.h"
#include "platform/flexgrid.h"
#include "platform/optionaldate.h"
#include "platform/screens.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace evaluation::rounds::gui {

using evaluation::gui::HighlightRow;
using evaluation::gui::InfoBox;
using evaluation::gui::PlainBox;

namespace {

// A tick is plain cell text tested for equality, so whatever sets or reads one has to use this
// constant.
const QString Tick = QStringLiteral("√");
// Column 0 holds the row number. ColSummaryPost gets width 0 in the constructor, so it is out of
// sight, yet its text travels with the row into the round's input.
constexpr int ColTick = 1, ColCode = 2, ColName = 3, ColType = 4, ColSummaryPost = 5;


} // namespace

frm考评::frm考评(QWidget *parent) : QWidget(parent)
{
    setObjectName(OrganiserScreen);
    setWindowTitle(QStringLiteral("考评组织处理"));
    setFixedSize(platform::TwipsToPixelsX(12060), platform::TwipsToPixelsY(8445));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 0);
    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);

    // Left: the schemes and the chosen scheme.
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("您所负责的考评："), this));
    List1 = new QListWidget(this);
    left->addWidget(List1, 1);
    auto *frame = new QGroupBox(QStringLiteral("考评体系"), this);
    auto *g = new QGridLayout(frame);
    const QStringList captions = {QStringLiteral("体系编号"), QStringLiteral("体系名称"), QStringLiteral("考评类型")};
    for (int i = 0; i < 3; ++i) {
        g->addWidget(new QLabel(captions[i], frame), i, 0);
        // Text1 has seven slots, but only 0 to 2 and 6 get a widget; 3, 4 and 5 stay null. Code
        // that goes over the fields must therefore name the slots, as the clearing in List1_Click
        // does.
        Text1[i] = new QLineEdit(frame);
        Text1[i]->setReadOnly(true);
        g->addWidget(Text1[i], i, 1);
    }
    g->addWidget(new QLabel(QStringLiteral("考评周期"), frame), 3, 0, Qt::AlignTop);
    Text1_3 = new QPlainTextEdit(frame);
    Text1_3->setReadOnly(true);
    Text1_3->setMaximumHeight(platform::TwipsToPixelsY(900));
    g->addWidget(Text1_3, 3, 1);
    Command1 = new QPushButton(QStringLiteral("察看考评情况"), frame);
    g->addWidget(Command1, 4, 1, Qt::AlignRight);
    left->addWidget(frame);
    body->addLayout(left, 2);

    // Right: the evaluees.
    auto *right = new QVBoxLayout;
    auto *list = new QGroupBox(QStringLiteral("考评对象列表"), this);
    auto *lv = new QVBoxLayout(list);
    Check1 = new QCheckBox(QStringLiteral("选择全部"), list);
    Check1->setChecked(true);
    lv->addWidget(Check1);
    MS1 = new platform::FlexGrid(list);
    MS1->setCols(6);
    // The heading and one empty row. An empty ColCode is what marks a row as holding no evaluee:
    // ticking, counting and starting all skip such a row.
    MS1->setRows(2);
    MS1->setFixedRows(1);
    MS1->setFixedCols(2);
    MS1->setTextMatrix(0, 0, QStringLiteral("序"));
    MS1->setTextMatrix(0, ColTick, QStringLiteral("选择"));
    MS1->setTextMatrix(0, ColCode, QStringLiteral("对象编号"));
    MS1->setTextMatrix(0, ColName, QStringLiteral("对象名称"));
    MS1->setColWidth(0, 450);
    MS1->setColWidth(ColTick, 500);
    MS1->setColWidth(ColCode, 1200);
    MS1->setColWidth(ColName, 2400);
    MS1->setColWidth(ColType, 300);
    MS1->setColAlignment(ColTick, platform::FlexGrid::flexAlignCenterCenter);
    MS1->setColAlignment(ColCode, platform::FlexGrid::flexAlignLeftCenter);
    MS1->setColAlignment(ColName, platform::FlexGrid::flexAlignLeftCenter);
    MS1->setSelectionModeFlex(platform::FlexGrid::flexSelectionByRow);
    lv->addWidget(MS1, 1);
    auto *count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("您所选择的考评体系共有对象"), list));
    Text1[6] = new QLineEdit(list);
    Text1[6]->setReadOnly(true);
    Text1[6]->setMaximumWidth(platform::TwipsToPixelsX(900));
    count->addWidget(Text1[6]);
    count->addStretch();
    lv->addLayout(count);
    right->addWidget(list, 1);

    auto *run = new QGridLayout;
    run->addWidget(new QLabel(QStringLiteral("请您输入考评的日期范围"), this), 0, 0, 1, 4);
    run->addWidget(new QLabel(QStringLiteral("从"), this), 1, 0);
    run->addWidget(new QLabel(QStringLiteral("至"), this), 1, 2);
    for (int i = 0; i < 2; ++i) {
        // Blank until the window read the server's date.
        auto *date = new platform::OptionalDateEdit(this);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->showDate(QDate());
        DTP1[i] = date;
        // The two dates land in grid columns 1 and 3, each to the right of its label in column 0
        // or 2.
        run->addWidget(DTP1[i], 1, 1 + 2 * i);
    }
    run->addWidget(new QLabel(QStringLiteral("请您输入本次考评的名称"), this), 2, 0, 1, 4);
    Text2 = new QLineEdit(this);
    run->addWidget(Text2, 3, 0, 1, 4);
    Command2 = new QPushButton(this);
    Command2->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    Command2->setIconSize(QSize(32, 32));
    Command2->setToolTip(QStringLiteral("开始考评"));
    // From here on setCount decides: the button is enabled only while at least one evaluee is
    // ticked.
    Command2->setEnabled(false);
    run->addWidget(Command2, 0, 4, 4, 1);
    right->addLayout(run);
    PB1 = new QProgressBar(this);
    PB1->setValue(0);
    right->addWidget(PB1);
    lab_w = new QLabel(this);
    right->addWidget(lab_w);
    body->addLayout(right, 3);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    const QStringList panels = {QStringLiteral("部门"), SessionDeptName + QLatin1Char(' '), QStringLiteral("岗位"),
                                SessionPostName + QLatin1Char(' '), QString(), QString(), QString()};
    // Panels 0 to 4 stand on the left, where 4 takes the free width and shows the running step; 5
    // and 6 stand on the right and are handed to the clock below.
    for (int i = 0; i < 7; ++i) {
        Panel[i] = new QLabel(panels[i], StatusBar1);
        Panel[i]->setFrameShape(QFrame::StyledPanel);
        // The user's department and post as long as they are: cut with an
        // ellipsis, the whole on hover.
        if (i == 1 || i == 3)
            platform::ElideWhereCut(Panel[i]);
        if (i < 5)
            StatusBar1->addWidget(Panel[i], i == 4 ? 1 : 0);
        else
            StatusBar1->addPermanentWidget(Panel[i]);
    }
    outer->addWidget(StatusBar1);

    // A scheme is chosen by selecting its entry, with the mouse or the keys.
    connect(List1, &QListWidget::itemSelectionChanged, this, [this] { List1_Click(); });
    connect(MS1, &platform::FlexGrid::Click, this, [this](int, int) { MS1_Click(); });
    // clicked comes only from the user, not from setChecked, so code that changes the box itself
    // must also call Check1_Click, as List1_Click does.
    connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    // Loading. The window opens also when the server's time or the schemes
    // cannot be read: it says so, reads them again when the user comes back
    // to it, and starts no round until then.
    MS1->setColWidth(ColSummaryPost, 0);
    // The server's clock or none: the workstation's is never shown for it.
    m_clock = new common::ServerClock(Panel[5], Panel[6], QStringLiteral("HH:mm:ss"), 1000, this);
    ui::LoadWindowStaysOpen(this, QStringLiteral("考评体系列表"), [this] {
        // The time is read before anything is filled: if this throws, the clock is not set, both
        // dates stay blank and the scheme list is not read.
        const QDateTime server = common::ServerDateTime(db::main());
        m_clock->set(server);
        DTP1[0]->setDate(server.date());
        DTP1[1]->setDate(server.date());
        装载考评体系列表();
    }, [](const std::exception &e) {
        InfoBox(db::DescriptionOf(e));
    });
}

frm考评::~frm考评() = default;

void frm考评::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_firstShow)
        return;
    // Cleared before the flags change: setWindowFlags hides the sub-window, and showing it again
    // sends another show event, which must not start the same work over.
    m_firstShow = false;
    // A fixed border: no maximise or minimise button.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        // Once the sub-window stands: the new flags take effect when it is shown again.
        QTimer::singleShot(0, sub, [sub, this] {
            sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                | Qt::WindowCloseButtonHint);
            sub->showNormal();
            CenterFormInMdi(this);
        });
    }
    CenterFormInMdi(this);
}

QListWidgetItem *frm考评::selectedEntry() const
{
    // The selected entry, not the current one: after loading, the first entry is current but
    // nothing is selected, and then this gives null.
    const QList<QListWidgetItem *> items = List1->selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

qint64 frm考评::selectedSchemeId() const
{
    const QListWidgetItem *item = selectedEntry();
    // 0 stands for no selection, and Command2_Click gives up on it.
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

// ---- Schemes -----------------------------------------------------------------------

void frm考评::装载考评体系列表()
{
    // Clearing and refilling the list must not run List1_Click, which itself calls this method
    // when a scheme turns out to be gone.
    const QSignalBlocker block(List1);
    List1->clear();
    for (const OrganiserScheme &s : OrganiserSchemes(db::main(), SessionDeptNo, SessionPostNo)) {
        auto *item = new QListWidgetItem(s.text, List1);
        // The key goes with the entry, so the scheme is found by its id and two entries with the
        // same text stay distinct.
        item->setData(Qt::UserRole, s.id);
    }
    // Current without being selected: focusing the list chooses nothing.
    if (List1->count() > 0)
        List1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void frm考评::List1_Click()
{
    // The signal also comes when a selection is removed. There is no entry then, and the fields
    // and the grid keep what they show.
    const QListWidgetItem *entry = selectedEntry();
    if (!entry || entry->text().isEmpty())
        return;
    try {
        PB1->setValue(0);
        lab_w->clear();
        // The entry's own scheme, by its key.
        const auto scheme = ReadScheme(db::main(), selectedSchemeId());
        // The list may be older than the data: a scheme stopped or deleted since it was loaded
        // ends in the other branch, which empties the window.
        if (scheme && scheme->active) {
            Text1[0]->setText(scheme->number);
            Text1[1]->setText(scheme->name);
            Text1[2]->setText(scheme->type);
            Text1_3->setPlainText(scheme->cycle);
            // The type code and the category filter must both be set before the evaluees are
            // loaded: the loader takes the code as an argument but reads the filter from
            // m_categoryFilter.
            m_typeCode = SchemeTypeCode(scheme->type);
            m_categoryFilter = 获取员工类别(scheme->categoryCodes);
            装载考评对象列表(scheme->id, m_typeCode);
        } else {
            PlainBox(QStringLiteral("该考评体系已经停用或删除"));
            // Reloading deletes the list's items, so entry points to nothing valid from here on;
            // this branch returns without using it again.
            装载考评体系列表();
            for (QLineEdit *t : {Text1[0], Text1[1], Text1[2], Text1[6]})
                t->clear();
            Text1_3->clear();
            // Back to the state before any choice. Together with the blank count field, code 0
            // lets Check1_Click leave that field blank instead of writing 0.
            m_typeCode = 0;
            MS1->setRows(2);
            for (int c = 0; c < MS1->Cols(); ++c)
                MS1->setTextMatrix(1, c, QString());
            Command2->setEnabled(false);
            return;
        }
        // A new list arrives with every evaluee ticked, so a box left unticked from the previous
        // scheme has to be brought into line with it.
        if (!Check1->isChecked()) {
            Check1->setChecked(true);
            Check1_Click();
        }
    } catch (const db::Error &e) {
        MS1->setVisible(true);
        InfoBox(e.description());
    }
}

QStringList frm考评::获取员工类别(const QVariant &storedCodes)
{
    return StaffCategoryFilter(db::main(), storedCodes);
}

// ---- Evaluees ----------------------------------------------------------------------

void frm考评::装载考评对象列表(qint64 schemeId, int typeCode)
{
    // Only contracts are chosen by the server's day.
    const QDate today = typeCode == 4 ? common::ServerDateTime(db::main()).date() : QDate();
    platform::FlexGridRows rows(MS1->Cols());
    // Room for about as many rows as the list held before.
    rows.reserve(MS1->Rows(), 10);
    const QString type = QString::number(typeCode);
    char16_t number[24];
    // The callback runs once for each evaluee and appends one ticked row to rows; the grid itself
    // changes only in the single Fill afterwards.
    ReadSchemeEvaluees(db::main(), schemeId, typeCode, m_categoryFilter, today, [&](const EvalueeText &e) {
        rows.addRow();
        // Taken after addRow, so the first evaluee gets number 1, not 0.
        rows.setText(0, common::WholeNumberText(rows.rows(), number));
        rows.setText(ColTick, Tick);
        rows.setText(ColCode, e.code);
        rows.setText(ColName, e.name);
        rows.setText(ColType, type);
        rows.setText(ColSummaryPost, e.summaryPost);
    });
    // Without evaluees the grid keeps one empty row.
    if (rows.rows() == 0)
        rows.addRow();
    MS1->Fill(rows);
    // Columns grow to fit the longest text but do not shrink again when a later scheme has shorter
    // codes or names.
    for (int col : {ColCode, ColName}) {
        const int width = MS1->fittedTextWidth(col, 1);
        if (width > MS1->ColWidth(col))
            MS1->setColWidth(col, width);
    }
    // A filled list has a number in column 0 of its first row, while the placeholder row has none.
    // Rows counts the heading too, so 12 evaluees make 13 rows and a count of 12.
    if (!MS1->TextMatrix(1, 0).isEmpty())
        setCount(MS1->Rows() - 1);
    else {
        Text1[6]->clear();
        Command2->setEnabled(false);
    }
}

void frm考评::setCount(int n)
{
    Text1[6]->setText(QString::number(n));
    // The field and the button change together here, so a count of 0 cannot leave the start
    // enabled.
    Command2->setEnabled(n > 0);
}

void frm考评::MS1_Click()
{
    const int row = MS1->Row();
    // An empty row (no scheme, or one without evaluees) is never ticked.
    if (row < 1 || row >= MS1->Rows() || MS1->TextMatrix(row, ColCode).isEmpty())
        return;
    // The field itself serves as the running count: with 12 ticked, one click on a ticked row
    // makes it 11. Every change of a tick must therefore go through setCount.
    const int n = Text1[6]->text().toInt();
    if (MS1->TextMatrix(row, ColTick) == Tick) {
        MS1->setTextMatrix(row, ColTick, QString());
        setCount(n - 1);
    } else {
        MS1->setTextMatrix(row, ColTick, Tick);
        setCount(n + 1);
    }
    HighlightRow(MS1, row);
}

void frm考评::Check1_Click()
{
    int n = 0;
    for (int r = 1; r < MS1->Rows(); ++r) {
        // The placeholder row gets no tick even when the box is ticked, so it cannot add to the
        // count.
        const bool tick = Check1->isChecked() && !MS1->TextMatrix(r, ColCode).isEmpty();
        MS1->setTextMatrix(r, ColTick, tick ? Tick : QString());
        n += tick ? 1 : 0;
    }
    // Before a scheme is chosen there is nothing to count, and the field stays blank. With a
    // scheme loaded, unticking the box writes 0 and disables the start.
    if (m_typeCode == 0 && n == 0 && Text1[6]->text().isEmpty())
        return;
    setCount(n);
}

int frm考评::考评对象数量() const
{
    int n = 0;
    // Counts the ticks in the grid itself, without relying on the number shown in Text1[6].
    for (int r = 1; r < MS1->Rows(); ++r)
        if (MS1->TextMatrix(r, ColTick) == Tick && !MS1->TextMatrix(r, ColCode).isEmpty())
            ++n;
    return n;
}

void frm考评::Command1_Click()
{
    // The result viewer is asked for by its registered name; when it cannot be shown the user gets
    // a message instead.
    if (!platform::ShowScreen(ResultViewerScreen))
        PlainBox(QStringLiteral("该功能尚未开放"));
}

// ---- Starting a round --------------------------------------------------------------

void frm考评::setRunning(bool running)
{
    // step lets events through while the transaction is open, so a click could otherwise start a
    // second round or change the ticks and dates in the middle of a build.
    for (QWidget *w : std::initializer_list<QWidget *>{Command2, List1, MS1, Check1, Text2, DTP1[0], DTP1[1]})
        w->setEnabled(!running);
    // The loop has just enabled the start button along with the rest; whether it may stay enabled
    // depends on the ticks.
    if (!running)
        Command2->setEnabled(考评对象数量() > 0);
}

void frm考评::step(int value)
{
    PB1->setValue(value);
    // Drawn some twenty times a second, not at every batch: a large round
    // writes hundreds of batches and each drawing costs about a millisecond.
    if (m_barDrawn.isValid() && m_barDrawn.elapsed() < 50)
        return;
    // The value is set on each call, but events are handled at most once in 50 ms: with calls at
    // 0, 20 and 60 ms, those at 0 and 60 get here. The timer restarts after the drawing, so the
    // time spent drawing is not counted in the pause.
    QApplication::processEvents();
    m_barDrawn.start();
}

// The step methods use m_builder without testing it, so they may run only between its creation in
// Command2_Click and the reset there.
void frm考评::获取客观数据() { m_builder->loadObjectiveValues(); }
void frm考评::获取打分人信息() { m_builder->loadScorers(); }
void frm考评::获取项目() { m_builder->loadItems(); }

bool frm考评::建立考评表()
{
    Panel[4]->setText(QStringLiteral("正在建立考评表"));
    // False means that no sheets were built; the caller then skips the remaining steps and reports
    // it.
    return m_builder->buildSheets();
}

void frm考评::建立考评表项目() { m_builder->buildSheetItems(); }
void frm考评::采集客观数据() { m_builder->writeObjectiveValues(); }
void frm考评::建立打分表() { m_builder->buildScoringRows(); }

// These four go straight to the database and do not touch m_builder, so they also work when no
// build is running.
QString frm考评::获取考评表流水号() { return QString::number(NextSheetSerial(db::main(), selectedSchemeId())); }
QString frm考评::获取部门主管(const QString &deptCode) { return DepartmentHeadPost(db::main(), deptCode); }
QStringList frm考评::获取服务部门(const QString &supplierCode) { return ServingDepartments(db::main(), supplierCode); }
void frm考评::上评组B权重处理(qint64 sheetItemId) { RescaleOwnDepartmentWeights(db::main(), sheetItemId); }

QList<Evaluee> frm考评::获取考评对象(int typeCode, const QString &categoryRowCode, const QVariant &counterparty)
{
    // Membership is judged by the server's date, not the workstation's.
    return CategoryMembers(db::main(), typeCode, categoryRowCode, counterparty, common::ServerDateTime(db::main()).date());
}

void frm考评::Command2_Click()
{
    if (ui::RefuseUnloaded(this))
        return;
    const qint64 schemeId = selectedSchemeId();
    if (!schemeId)
        return;
    // CheckRoundName returns the text of what is wrong with the name, and an empty text lets the
    // start go on.
    if (const QString fault = CheckRoundName(Text2->text()); !fault.isEmpty()) {
        PlainBox(fault);
        return;
    }
    // Equal dates pass, so a round may last a single day.
    if (DTP1[0]->date() > DTP1[1]->date()) {
        PlainBox(QStringLiteral("考评的开始日期不能晚于结束日期"));
        return;
    }
    if (ui::MsgBox(QStringLiteral("你确定要开始考评吗？"), ui::vbYesNo | ui::vbExclamation) != ui::vbYes)
        return;
    lab_w->setText(QStringLiteral("系统正在处理数据,请稍等........"));
    // Counted once, before the controls are locked; the same number later sets the length of the
    // progress bar.
    const int n = 考评对象数量();
    if (n == 0) {
        PlainBox(QStringLiteral("您没有选择考评对象，请选择对象"));
        return;
    }
    try {
        // Read again, because the scheme may have been stopped or deleted since its entry was
        // selected.
        const auto scheme = ReadScheme(db::main(), schemeId);
        if (!scheme || !scheme->active) {
            PlainBox(QStringLiteral("该考评体系已经停用或删除"));
            return;
        }
        // A scheme without a single item is refused here, before a builder is made or a
        // transaction begins.
        if (db::main().scalar(QStringLiteral("SELECT COUNT(项目ID) FROM 考评项目 WHERE 标识ID = ?"), {schemeId}).toInt() == 0) {
            PlainBox(selectedEntry()->text() + QStringLiteral(" 未设置考评项目，无法组织考评"));
            return;
        }

        RoundInput in;
        in.schemeId = schemeId;
        in.schemeNumber = Text1[0]->text();
        in.schemeType = Text1[2]->text();
        in.name = Text2->text();
        in.first = DTP1[0]->date();
        in.last = DTP1[1]->date();
        // Unticked evaluees are passed on as well, each with its tick as a flag, so the builder
        // sees the whole list and not only the chosen part. The placeholder row is left out by its
        // empty code.
        for (int r = 1; r < MS1->Rows(); ++r)
            if (!MS1->TextMatrix(r, ColCode).isEmpty())
                in.evaluees.append({MS1->TextMatrix(r, ColCode), MS1->TextMatrix(r, ColName),
                                    MS1->TextMatrix(r, ColSummaryPost), MS1->TextMatrix(r, ColTick) == Tick});
        in.deptNo = SessionDeptNo;
        in.postNo = SessionPostNo;
        in.employeeNo = SessionEmployeeNo;
        // A member and not a local, because the step methods reach the builder through it.
        m_builder = std::make_unique<RoundBuilder>(db::main(), in);
        // After the six steps, one more for each evaluee whose scoring rows are in.
        m_builder->setProgress([this](int sheetsDone) { step(6 + sheetsDone); });

        bool built = false;
        {
            Hourglass hourglass;
            setRunning(true);
            PB1->setMinimum(0);
            // Six steps and one more for each ticked evaluee: with 20 ticked the bar runs to 26,
            // and the callback's 6 + 20 reaches that end.
            PB1->setMaximum(n + 6);
            PB1->setValue(0);
            // An invalid timer makes the first step of this build draw at once, however recently
            // an earlier build drew.
            m_barDrawn.invalidate();
            try {
                db::main().transaction([&] {
                    获取客观数据();
                    PB1->setValue(1);
                    获取打分人信息();
                    PB1->setValue(2);
                    获取项目();
                    step(3);
                    // This return leaves only the lambda. built stays false, and that is how the
                    // code after the transaction knows the later steps did not run.
                    if (!建立考评表())
                        return;
                    step(4);
                    建立考评表项目();
                    step(5);
                    采集客观数据();
                    step(6);
                    建立打分表();
                    built = true;
                });
            } catch (...) {
                // The window must be usable again before the outer handlers show their message, so
                // the controls are restored here and the exception is passed on.
                setRunning(false);
                Panel[4]->clear();
                throw;
            }
            setRunning(false);
            Panel[4]->clear();
        }
        // The builder is dropped before any message is shown; both handlers below do the same.
        m_builder.reset();
        if (!built) {
            PlainBox(QStringLiteral("建立考评表出现问题，请检查是否选择了考评对象"));
            return;
        }
        // The bar stands at its end before the message says the work is done.
        PB1->setValue(PB1->maximum());
        lab_w->setText(QStringLiteral("操作已完成！"));
        ui::MsgBox(QStringLiteral("考评组织处理完成"));
    } catch (const Refused &e) {
        // Refused brings its own message for the user, shown in the plain box, while a database
        // error shows its description in the other one.
        m_builder.reset();
        PlainBox(e.message());
    } catch (const db::Error &e) {
        m_builder.reset();
        InfoBox(e.description());
    }
}

void RegisterOrganiserWindow()
{
    platform::ScreenInfo info;
    // The registry keeps a factory, so a window is built only when the screen is asked for.
    info.create = [] { return new frm考评; };
    info.hourglass = true;
    platform::ScreenRegistry::instance().add(OrganiserScreen, info);
}

} // namespace evaluation::rounds::gui

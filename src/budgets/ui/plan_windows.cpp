/*
 * Shows budget plans in two windows: one where the session's post saves an opinion on a plan or
 * decides it, and one that lists plans by department and years and compares two of them. In both,
 * a list entry's text yields the plan number, and that number drives the reads that fill the grid.
 * In the approval window selectPlan sets the number and the flags which updateButtons,
 * planSelected and decide rely on, and a finished decision rereads the list and selects its first
 * entry. Both windows write lines through setPlanLineTexts and size columns through
 * fitPlanColumns, each with its own column offset.
 */
#include "plan_windows.h"

#include "budgets/plan_compare.h"
#include "budgets/plan_decisions.h"
#include "common/frmtoexcel.h"
#include "common/gridprint.h"
#include "common/inputfilters.h"
#include "common/layout.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QApplication>
#include <utility>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

using platform::FlexGrid;

namespace budgets::gui {

namespace {

const QColor kAccountRed(255, 100, 100);
// The computed colours also mark the lines with a remark in the query window.
const QColor kComputedFore(255, 60, 80);
const QColor kComputedBack(100, 255, 255);
const QColor kComputedMonthlyBack(208, 255, 248);

// Qt keeps override cursors on a stack, so nested scopes, early returns and exceptions each take
// off just the cursor they put on.
struct Hourglass {
    Hourglass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QGuiApplication::restoreOverrideCursor(); }
};

// The grid export, with the hidden columns left unticked.
void exportGrid(FlexGrid &grid, const QString &sheet, const QString &title)
{
    // Width 0 is how these grids hide a column, so the month columns that fitPlanColumns has
    // hidden are unticked as well as the ones hidden for good.
    frmToExcel *dlg = frmToExcel::Show(grid, sheet, title);
    for (int c = 0; c < grid.Cols(); ++c)
        if (grid.ColWidth(c) == 0)
            dlg->Grid1->setTextMatrix(1, c, QString());
}

// A plan line's account, account name, annual amount, twelve months, remark
// and control, from column `col` on, in the row started last.
void setPlanLineTexts(platform::FlexGridRows &rows, int col, const PlanLine &l)
{
    // The approval grid passes col 1, which puts the annual amount in 3, the months in 4 to 15,
    // the remark in 16 and the control in 17. The query grid passes 2 and has each one column
    // further right.
    rows.setText(col, l.account);
    rows.setText(col + 1, l.accountName);
    // One buffer serves all thirteen amounts; each is handed to the row before the next is
    // formatted.
    Money::TextBuffer buf;
    rows.setText(col + 2, HashDot00Into(l.annual, buf));
    for (int m = 0; m < 12; ++m)
        rows.setText(col + 3 + m, HashDot00Into(l.months[size_t(m)], buf));
    rows.setText(col + 15, l.remark);
    rows.setText(col + 16, l.control);
}

// The widths of a plan grid's columns after a fill, as widening each column
// to every cell's text row by row (never narrowing) gives them, where a line
// under annual control hides the twelve month columns (after `annualCol`)
// again: a month column shows the texts of the lines after the
// last such line. Columns 0 … annualCol + 13 are widened.
void fitPlanColumns(FlexGrid *grid, const QWidget *form, const QList<PlanLine> &lines, int annualCol)
{
    const int firstMonth = annualCol + 1;
    // Stays 0 when no line is under annual control. Row 0 is the header, so line i stands in row i
    // + 1.
    int lastAnnual = 0; // grid row of the last line under annual control
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].control == AnnualControl)
            lastAnnual = i + 1;
    for (int c = 0; c <= firstMonth + 12; ++c) {
        const bool month = c >= firstMonth && c < firstMonth + 12;
        // No line follows the last one under annual control, so the months have nothing to show
        // and stay hidden. An empty list ends here too, as 0 equals 0.
        if (month && lastAnnual == lines.size()) {
            grid->setColWidth(c, 0);
            continue;
        }
        int from = 1;
        // With five lines of which the second is under annual control, the months are measured
        // from row 3. Setting 0 first matters because widening never narrows: the width left by
        // the plan shown before would otherwise remain.
        if (month && lastAnnual > 0) {
            grid->setColWidth(c, 0);
            from = lastAnnual + 1;
        }
        // Without a line under annual control this measures from row 1, which also brings back
        // months that an earlier plan had hidden.
        widenColumnToRows(grid, c, form, from);
    }
}

} // namespace

// ==== frm预算计划审批 ==================================================================

frm预算计划审批::frm预算计划审批(QWidget *parent) : QWidget(parent)
{
    setObjectName(PlanApprovalScreen);
    setWindowTitle(QStringLiteral("预算计划审批"));
    applyWindowFont(this);
    resize(1240, 700);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 0);
    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);

    auto *left = new QVBoxLayout;
    Label1[0] = new QLabel(QStringLiteral("需要您审批的预算计划"), this);
    List1 = new QListWidget(this);
    List1->setFixedWidth(250);
    Check1 = new QCheckBox(QStringLiteral("显示已经审批过的计划"), this);
    left->addWidget(Label1[0]);
    left->addWidget(List1, 1);
    left->addWidget(Check1);
    body->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    Label1[1] = new QLabel(QStringLiteral("预算计划"), this);
    QFont tf = Label1[1]->font();
    tf.setBold(true);
    Label1[1]->setFont(tf);
    Command4 = new QPushButton(QStringLiteral("输出至Excel文件"), this);
    Command5 = new QPushButton(QStringLiteral("打印预算计划"), this);
    top->addWidget(Label1[1], 1);
    top->addWidget(Command4);
    top->addWidget(Command5);
    right->addLayout(top);

    MSFlexGrid1 = new FlexGrid(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setFormatString(QStringLiteral("<序|<科目代码     |<科目名称   |>年度预算|>一月  |>二月  |>三月  |>四月  |>五月  |>六月  |"
                                                ">七月  |>八月  |>九月  |>十月  |>十一月|>十二月|<备注|预算控制|"));
    // Columns run from 0 to 18: order, account, name, annual amount, months in 4 to 15, remark,
    // control and an untitled one for the formula. The filling and colouring code addresses them
    // by number, so a change to the header has to be carried through there.
    MSFlexGrid1->setCols(19);
    MSFlexGrid1->setFixedCols(3);
    right->addWidget(MSFlexGrid1, 3);

    Frame1 = new QGroupBox(QStringLiteral("请您审批"), this);
    auto *f1 = new QHBoxLayout(Frame1);
    auto *opinion = new QVBoxLayout;
    Label1[2] = new QLabel(QStringLiteral("您的审批意见"), Frame1);
    Text1 = new QPlainTextEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    auto *buttons = new QHBoxLayout;
    Command3 = new QPushButton(QStringLiteral("调阅已审批过的预算"), Frame1);
    Command6 = new QPushButton(QStringLiteral("保存审批意见"), Frame1);
    Command1 = new QPushButton(QStringLiteral("同意"), Frame1);
    Command2 = new QPushButton(QStringLiteral("不同意"), Frame1);
    for (QPushButton *b : {Command3, Command6, Command1, Command2})
        buttons->addWidget(b);
    opinion->addWidget(Label1[2]);
    opinion->addWidget(Text1, 1);
    opinion->addLayout(buttons);
    f1->addLayout(opinion, 1);
    Frame2 = new QGroupBox(QStringLiteral("其他审批人审批情况"), Frame1);
    auto *f2 = new QVBoxLayout(Frame2);
    MSFlexGrid2 = new FlexGrid(Frame2);
    MSFlexGrid2->setObjectName(QStringLiteral("MSFlexGrid2"));
    MSFlexGrid2->setFormatString(QStringLiteral("<序|<审批人  |<审批意见                            |审批结果|||"));
    // The three untitled columns 4 to 6 hold the step number, the post code and the step's id.
    MSFlexGrid2->setCols(7);
    f2->addWidget(MSFlexGrid2);
    f1->addWidget(Frame2, 1);
    right->addWidget(Frame1, 2);
    body->addLayout(right, 1);

    StatusBar1 = makeStatusBar(this, true);
    outer->addWidget(StatusBar1);

    // Loading.
    CenterFormInMdi(this);
    statusPanel(StatusBar1, 2)->setText(QLatin1Char(' ') + SessionDeptName);
    statusPanel(StatusBar1, 4)->setText(QLatin1Char(' ') + SessionPostName);
    // Control and formula are filled but hidden. They stay so because fitPlanColumns stops at
    // column 16 here; widening them would show them.
    MSFlexGrid1->setColWidth(17, 0);
    MSFlexGrid1->setColWidth(18, 0);
    // Hidden, yet still read: Command6_Click finds the user's row by the post code in column 5.
    for (int c : {4, 5, 6})
        MSFlexGrid2->setColWidth(c, 0);
    // A starting width, replaced by fitOpinionColumn once enough room is left.
    MSFlexGrid2->setColWidth(2, 3600);
    // No plan is selected yet, so the deciding and saving buttons start disabled.
    updateButtons();

    // Only a click loads a plan. selectPlan can therefore set the current row itself without being
    // called a second time.
    QObject::connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { selectPlan(List1->row(item)); });
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    QObject::connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    QObject::connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    QObject::connect(Command3, &QPushButton::clicked, this, [this] {
        const QPointer<QWidget> opened = platform::ShowRegisteredWindow(PlanQueryScreen, {});
        // A query window that could not read has said so and closes: coming
        // back to this window then is part of the same click, and reads
        // nothing again to say it a second time.
        if (opened && ui::LoadFailed(opened))
            m_listRead = true;
    });
    QObject::connect(Command4, &QPushButton::clicked, this, [this] {
        exportGrid(*MSFlexGrid1, QStringLiteral("预算计划"), Label1[1]->text());
    });
    QObject::connect(Command5, &QPushButton::clicked, this, [this] {
        common::PrintGrid(*MSFlexGrid1, 1, Label1[1]->text(), QString(), false, 2);
    });
    QObject::connect(Check1, &QCheckBox::toggled, this, [this] { FillPlanList(); });
    QObject::connect(MSFlexGrid1, &FlexGrid::Click, this, [this](int row, int) {
        // A click on the header row selects nothing.
        if (row < 1)
            return;
        // Anchoring at column 0 and extending to the last column marks the whole row.
        MSFlexGrid1->setRow(row);
        MSFlexGrid1->setCol(0);
        MSFlexGrid1->setColSel(MSFlexGrid1->Cols() - 1);
    });
    QObject::connect(MSFlexGrid2, &FlexGrid::Click, this, [this](int row, int) {
        if (row < 1 || row >= MSFlexGrid2->Rows())
            return;
        // The clicked step's opinion replaces what stands in the user's own opinion box, where it
        // can be edited further.
        Text1->setPlainText(MSFlexGrid2->TextMatrix(row, 2));
        MSFlexGrid2->setRow(row);
        MSFlexGrid2->setCol(0);
        MSFlexGrid2->setColSel(MSFlexGrid2->Cols() - 1);
    });
    // The plans waiting, read as the screen opens: one that could not read
    // them opens saying so and reads them when it is activated again.
    ui::LoadWindowStaysOpen(this, QStringLiteral("待审批的预算计划"), [this] {
        // Runs after the widgets exist, since it writes to the status bar, the list and the check
        // box's branch. m_listRead is set only when both reads succeed: the first activation then
        // skips its read, while after a failure it tries again.
        readStatusClock(StatusBar1);
        读取计划列表();
        m_listRead = true;
    }, [](const std::exception &e) { showDescription(e); });
    hookActivation(this, [this] { Form_Activate(); });
}

void frm预算计划审批::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    fitOpinionColumn();
}

// The opinion column takes what the step grid's other columns leave.
void frm预算计划审批::fitOpinionColumn()
{
    // With 9000 twips of room and columns of 500, 1200 and 900, the opinion gets 9000 - 2600 - 400
    // = 6000. If 600 or less would remain, the column keeps the width it has.
    const int width = platform::PixelsToTwipsX(MSFlexGrid2->viewport()->width());
    const int rest = width - MSFlexGrid2->ColWidth(0) - MSFlexGrid2->ColWidth(1) - MSFlexGrid2->ColWidth(3) - 400;
    if (rest > 600)
        MSFlexGrid2->setColWidth(2, rest);
}

void frm预算计划审批::Form_Activate()
{
    // As an MDI child the window is maximized again each time it is activated.
    if (auto *sub = qobject_cast<QWidget *>(parentWidget()); sub && sub->inherits("QMdiSubWindow") && !sub->isMaximized())
        sub->showMaximized();
    // The opening read the list just now.
    if (std::exchange(m_listRead, false))
        return;
    FillPlanList();
}

void frm预算计划审批::FillPlanList()
{
    // Reports a failed read in a box. The constructor calls 读取计划列表 directly instead, so that the
    // exception reaches the loading helper there.
    try {
        读取计划列表();
    } catch (const std::exception &e) {
        showDescription(e);
    }
}

void frm预算计划审批::读取计划列表()
{
    Hourglass busy;
    // Clearing the list leaves the shown plan, its number and the selection flags as they are;
    // refreshAfterDecision resets the flags itself.
    List1->clear();
    m_decidedItems.clear();
    {
        const QList<PlanItem> pending = PendingPlans(db::main(), SessionDeptNo, SessionPostNo);
        for (const PlanItem &p : pending)
            List1->addItem(p.itemText());
        if (Check1->isChecked())
            for (const PlanItem &p : DecidedPlans(db::main(), SessionDeptNo, SessionPostNo)) {
                // Giving the list as parent already adds the item. The suffix keeps the text apart
                // from a pending entry of the same plan, which matters because selectPlan tells
                // decided entries by their text.
                auto *item = new QListWidgetItem(p.itemText() + QStringLiteral(" 已审批"), List1);
                item->setForeground(Qt::gray);
                m_decidedItems.insert(item->text());
            }
        if (List1->count() == 0) {
            // Takes the wait cursor off for the message box and puts it back afterwards, since the
            // destructor of busy will remove one more.
            QGuiApplication::restoreOverrideCursor();
            ui::MsgBox(QStringLiteral("没有需要您审批的预算计划！"), ui::vbInformation, SystemTitle);
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }
}

void frm预算计划审批::selectPlan(int row)
{
    if (row < 0 || row >= List1->count())
        return;
    List1->setCurrentRow(row);
    const QString text = List1->item(row)->text();
    // Must be set before the two grids and the scheme are read, as they all go by CurrentPlanNo.
    CurrentPlanNo = PlanNoOfItem(text);
    m_readOnly = m_decidedItems.contains(text);
    m_selected = true;
    // Both fills report their own errors and return, so the scheme is still read and the buttons
    // still updated when one of them fails.
    FillPlanGrid();
    FillStepGrid();
    try {
        if (const auto scheme = SchemeOfPlan(db::main(), CurrentPlanNo)) {
            IsParallel = scheme->parallel;
            m_schemeKnown = true;
        } else {
            // A plan without a scheme can be viewed, but decide refuses it while this is false. A
            // failed read is treated the same way.
            m_schemeKnown = false;
        }
    } catch (const std::exception &e) {
        m_schemeKnown = false;
        showDescription(e);
    }
    updateButtons();
}

void frm预算计划审批::FillPlanGrid()
{
    Hourglass busy;
    // The grid stays hidden until a plan's lines are completely filled in and coloured.
    MSFlexGrid1->hide();
    MSFlexGrid1->setRows(1);
    try {
        const QList<PlanLine> lines = PlanLines(db::main(), CurrentPlanNo, LineOrder::ByOrder);
        // A plan without lines leaves just the header row, in a grid still hidden; the next plan
        // with lines shows it again.
        if (lines.isEmpty())
            return;
        // Redrawing is off while the cells are filled, coloured and widened. Both the normal end
        // and the error handler switch it on again, or the grid would not repaint for later plans.
        MSFlexGrid1->setRedraw(false);
        platform::FlexGridRows rows(MSFlexGrid1->Cols());
        rows.reserve(int(lines.size()));
        for (const PlanLine &l : lines) {
            rows.addRow();
            rows.setText(0, QString::number(l.order));
            setPlanLineTexts(rows, 1, l);
            rows.setText(18, l.formula);
        }
        MSFlexGrid1->Fill(rows);
        // Account code and name bold, the code red; computed lines coloured
        // from the annual amount on.
        QFont bold = MSFlexGrid1->font();
        bold.setBold(true);
        for (int r = 1; r <= lines.size(); ++r) {
            // Grid row r shows line r - 1, which holds because the rows were added in list order
            // below the single header row.
            const PlanLine &l = lines[r - 1];
            MSFlexGrid1->setCellFont(r, 1, bold);
            MSFlexGrid1->setCellFont(r, 2, bold);
            MSFlexGrid1->setCellForeColor(r, 1, kAccountRed);
            if (l.computed()) {
                // The background tells computed lines under annual control from the other computed
                // ones; it covers the annual amount, the months and the remark.
                const QColor back = l.control == AnnualControl ? kComputedBack : kComputedMonthlyBack;
                for (int c = 3; c <= 16; ++c) {
                    MSFlexGrid1->setCellForeColor(r, c, kComputedFore);
                    MSFlexGrid1->setCellBackColor(r, c, back);
                }
            }
        }
        fitPlanColumns(MSFlexGrid1, this, lines, 3);
        MSFlexGrid1->setRedraw(true);
        MSFlexGrid1->show();
        const PlanLine &first = lines.first();
        // Comes after the grid is shown because DeptName goes to the database: if that fails, the
        // lines are visible and only the title keeps its old text.
        Label1[1]->setText(first.planNo + QLatin1Char(' ') + DeptName(db::main(), first.deptCode) + QLatin1Char(' ')
                           + first.year + QStringLiteral("的预算计划"));
    } catch (const std::exception &e) {
        MSFlexGrid1->setRedraw(true);
        showDescription(e);
    }
}

QString frm预算计划审批::FindName(const QDateTime &on, const QString &postCode)
{
    return HolderOfPost(db::main(), postCode, on);
}

void frm预算计划审批::FillStepGrid()
{
    Hourglass busy;
    // Emptied before the read, so after an error no steps of the previous plan remain.
    MSFlexGrid2->setRows(1);
    try {
        const QList<PlanStep> steps = PlanSteps(db::main(), CurrentPlanNo);
        int n = 0;
        for (const PlanStep &s : steps) {
            const int r = MSFlexGrid2->Rows();
            MSFlexGrid2->setRows(r + 1);
            // The order follows the grid's columns. The result stays blank while a step is
            // pending, and Command6_Click looks for that blank together with the post code.
            const QStringList cells{QString::number(++n),
                                    s.holder,
                                    s.opinion,
                                    s.pending() ? QString() : s.agreed ? QStringLiteral("是") : QStringLiteral("否"),
                                    s.stepNo ? QString::number(*s.stepNo) : QString(),
                                    s.postCode,
                                    QString::number(s.id)};
            for (int c = 0; c < cells.size(); ++c)
                MSFlexGrid2->setTextMatrix(r, c, cells[c]);
            widenColumn(MSFlexGrid2, 0, cells[0], this);
            widenColumn(MSFlexGrid2, 1, cells[1], this);
            // Needs the final widths of columns 0 and 1, and has to precede the height
            // calculation, which divides by the opinion column's width.
            fitOpinionColumn();
            const int w = textWidthTwips(this, s.opinion) + 90;
            const int lines = qMax(1, int(s.opinion.count(QLatin1Char('\n'))) + 1);
            if (w > MSFlexGrid2->ColWidth(2) || lines > 1)
                MSFlexGrid2->setRowHeight(r, (qMax(w / qMax(1, MSFlexGrid2->ColWidth(2)) + 1, lines)) * MSFlexGrid2->RowHeight(0));
        }
        // Looked up by plan and by the session's department and post, so what was typed for the
        // plan selected before gives way.
        if (!steps.isEmpty())
            Text1->setPlainText(m_data.GetYSJHSPByDepNumAndWorkNum(CurrentPlanNo, SessionDeptNo, SessionPostNo));
    } catch (const std::exception &e) {
        showDescription(e);
    }
}

void frm预算计划审批::updateButtons()
{
    // Call this after each change to m_selected or m_readOnly; the buttons do not follow the flags
    // by themselves.
    const bool can = m_selected && !m_readOnly;
    for (QPushButton *b : {Command1, Command2, Command6})
        b->setEnabled(can);
    // A decided plan's opinion cannot be saved: it takes no typing.
    Text1->setReadOnly(m_selected && m_readOnly);
}

bool frm预算计划审批::planSelected()
{
    // Checks the same conditions as updateButtons, but says why a plan cannot be acted on.
    if (!m_selected || CurrentPlanNo.isEmpty()) {
        ui::MsgBox(QStringLiteral("请先在左边的列表中选择预算计划！"), ui::vbInformation, SystemTitle);
        return false;
    }
    if (m_readOnly) {
        ui::MsgBox(QStringLiteral("该预算计划您已经审批过了，只能查看！"), ui::vbInformation, SystemTitle);
        return false;
    }
    return true;
}

void frm预算计划审批::decide(bool agree)
{
    if (ui::RefuseUnloaded(this))
        return;
    const db::SaveAction saving;
    // Selection, confirmation, opinion and scheme are checked in this order, and each refusal
    // returns before anything is written. The selection and the typed text stay, so the user can
    // correct and repeat.
    if (!planSelected())
        return;
    if (ui::MsgBox(agree ? QStringLiteral("确定通过审批吗？") : QStringLiteral("确定不通过审批吗？"),
                   ui::vbYesNo | ui::vbExclamation, SystemTitle)
        != ui::vbYes)
        return;
    if (Text1->toPlainText().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("审批意见不能为空！"), ui::vbInformation, SystemTitle);
        Text1->setFocus();
        return;
    }
    if (!m_schemeKnown) {
        ui::MsgBox(PlanSchemeMissingText, ui::vbInformation, SystemTitle);
        return;
    }
    // The decision carries the server's time, not the workstation's; without a valid time nothing
    // is decided.
    const QDateTime now = GetServerDateTime();
    if (!now.isValid())
        return;
    try {
        // The opinion is passed as typed; trimming served only to detect a blank one. A refusal
        // comes back as a message in the result, a failure as an exception, and neither refreshes
        // the window.
        const PlanActionResult r = DecidePlan(db::main(), CurrentPlanNo, Approver::fromSession(),
                                              agree ? Verdict::Agree : Verdict::Disagree, Text1->toPlainText(), now);
        if (!r.done) {
            ui::MsgBox(r.message, ui::vbInformation, SystemTitle);
            return;
        }
    } catch (const std::exception &e) {
        showDescription(e);
        return;
    }
    ui::MsgBox(QStringLiteral("操作已完成！"), ui::vbInformation, SystemTitle);
    refreshAfterDecision();
}

void frm预算计划审批::resetGrids()
{
    // Leaves one row in each grid, the header.
    MSFlexGrid1->setRows(1);
    MSFlexGrid2->setRows(1);
    Label1[1]->setText(QStringLiteral("预算计划"));
    Text1->clear();
}

void frm预算计划审批::refreshAfterDecision()
{
    // The flags fall before the list is reread, so when no plan is left the window ends with
    // nothing selected and its buttons disabled.
    m_selected = false;
    m_readOnly = false;
    FillPlanList();
    // Must come before selectPlan, which fills the same grids and the opinion box again for the
    // first entry. Pending plans are listed ahead of decided ones, so that entry is a pending one
    // if there is any.
    resetGrids();
    updateButtons();
    if (List1->count() > 0)
        selectPlan(0);
}

void frm预算计划审批::Command1_Click() { decide(true); }
void frm预算计划审批::Command2_Click() { decide(false); }

void frm预算计划审批::Command6_Click()
{
    if (ui::RefuseUnloaded(this))
        return;
    const db::SaveAction saving;
    // Saving an opinion leaves the plan undecided, so unlike decide it asks for no confirmation
    // and does not reread the list.
    if (!planSelected())
        return;
    const QString typed = Text1->toPlainText();
    if (typed.trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("审批意见不能为空！"), ui::vbInformation, SystemTitle);
        Text1->setFocus();
        return;
    }
    const QDateTime now = GetServerDateTime();
    if (!now.isValid())
        return;
    // Under a parallel scheme the text is kept as typed, otherwise the blanks around it go. The
    // same string is saved and shown in the grid, so the two agree.
    const QString opinion = IsParallel ? typed : typed.trimmed();
    try {
        const PlanActionResult r = SavePlanOpinion(db::main(), CurrentPlanNo, Approver::fromSession(), opinion, now);
        if (!r.done) {
            ui::MsgBox(r.message, ui::vbInformation, SystemTitle);
            return;
        }
    } catch (const std::exception &e) {
        showDescription(e);
        return;
    }
    ui::MsgBox(QStringLiteral("数据已保存！"), ui::vbInformation, SystemTitle);
    // The saved text shows in the user's pending row of the step grid.
    for (int r = 1; r < MSFlexGrid2->Rows(); ++r)
        if (MSFlexGrid2->TextMatrix(r, 5) == SessionPostNo && MSFlexGrid2->TextMatrix(r, 3).isEmpty())
            MSFlexGrid2->setTextMatrix(r, 2, opinion);
}

// ==== frm预算计划查询 ==================================================================

frm预算计划查询::frm预算计划查询(QWidget *parent) : QWidget(parent)
{
    setObjectName(PlanQueryScreen);
    setWindowTitle(QStringLiteral("预算计划查询"));
    applyWindowFont(this);
    resize(1200, 680);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 0);
    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("部门"), this));
    Combo1 = new QComboBox(this);
    Combo1->setFixedWidth(230);
    left->addWidget(Combo1);
    left->addWidget(new QLabel(QStringLiteral("年度范围"), this));
    auto *years = new QHBoxLayout;
    years->addWidget(new QLabel(QStringLiteral("从"), this));
    Text1[0] = new QLineEdit(this);
    years->addWidget(Text1[0]);
    years->addWidget(new QLabel(QStringLiteral("至"), this));
    Text1[1] = new QLineEdit(this);
    years->addWidget(Text1[1]);
    left->addLayout(years);
    left->addWidget(new QLabel(QStringLiteral("计划列表"), this));
    List1 = new QListWidget(this);
    List1->setFixedWidth(230);
    left->addWidget(List1, 1);
    body->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("比较"), this);
    Command2 = new QPushButton(QStringLiteral("输出至Excel"), this);
    Command3 = new QPushButton(QStringLiteral("打印"), this);
    Command4 = new QPushButton(QStringLiteral("退出"), this);
    top->addStretch(1);
    for (QPushButton *b : {Command1, Command2, Command3, Command4})
        top->addWidget(b);
    right->addLayout(top);
    MSFlexGrid1 = new FlexGrid(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setFormatString(QStringLiteral("<序|<计划编号|<科目代码|<科目名称|>年度预算|>一月  |>二月  |>三月  |>四月  |>五月  |"
                                                ">六月  |>七月  |>八月  |>九月  |>十月  |>十一月|>十二月|<备注|预算控制|"));
    // Columns run from 0 to 19. The plan number in column 1 moves the rest one to the right of the
    // approval grid: annual amount in 4, months in 5 to 16, remark in 17, control in 18.
    MSFlexGrid1->setCols(20);
    MSFlexGrid1->setRows(1);
    right->addWidget(MSFlexGrid1, 1);
    body->addLayout(right, 1);

    Picture1 = new QFrame(this);
    Picture1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The panel lies over the other widgets, outside any layout; without its own background they
    // would show through.
    Picture1->setAutoFillBackground(true);
    auto *p = new QVBoxLayout(Picture1);
    p->addWidget(new QLabel(QStringLiteral("选择对比预算计划"), Picture1));
    List2 = new QListWidget(Picture1);
    p->addWidget(List2, 1);
    auto *pb = new QHBoxLayout;
    Command5 = new QPushButton(QStringLiteral("确定"), Picture1);
    Command6 = new QPushButton(QStringLiteral("取消"), Picture1);
    pb->addWidget(Command5);
    pb->addWidget(Command6);
    p->addLayout(pb);
    Picture1->setGeometry(400, 60, 300, 360);
    Picture1->hide();

    StatusBar1 = makeStatusBar(this, true);
    outer->addWidget(StatusBar1);

    // Loading.
    CenterFormInMdi(this);
    // Needs the combo box and the status bar to exist, as it fills the one and sets the clock of
    // the other.
    FillDeptCombo();
    SelectedPlanNo.clear();
    MSFlexGrid1->setColWidth(19, 0);
    statusPanel(StatusBar1, 2)->setText(QLatin1Char(' ') + SessionDeptName);
    statusPanel(StatusBar1, 4)->setText(QLatin1Char(' ') + SessionPostName);

    // Sends the key presses of both year boxes through eventFilter to Text1_KeyPress.
    for (QLineEdit *t : Text1)
        t->installEventFilter(this);
    // This signal comes from the user's choice only, so filling the box or resetting its index
    // from code starts no search.
    QObject::connect(Combo1, &QComboBox::activated, this, [this](int) { Combo1_Click(); });
    QObject::connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    QObject::connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    QObject::connect(Command6, &QPushButton::clicked, this, [this] { Picture1->hide(); });
    QObject::connect(Command4, &QPushButton::clicked, this, [this] {
        // Inside an MDI area the surrounding frame is what has to close; as a window of its own it
        // closes itself.
        if (auto *sub = parentWidget(); sub && sub->inherits("QMdiSubWindow"))
            sub->close();
        else
            close();
    });
    QObject::connect(Command2, &QPushButton::clicked, this, [this] {
        exportGrid(*MSFlexGrid1, QStringLiteral("预算计划"), QStringLiteral("预算计划查询"));
    });
    QObject::connect(Command3, &QPushButton::clicked, this, [this] {
        common::PrintGrid(*MSFlexGrid1, 1, QStringLiteral("预算计划"), QString(), false, 2);
    });
}

void frm预算计划查询::FillDeptCombo()
{
    // The departments or nothing: a window that could not read them says
    // why once and closes.
    ui::LoadWindow(this, [this] {
        readStatusClock(StatusBar1);
        m_data.ReadComboBoxFromSQL(*Combo1, QStringLiteral("职能部门new"), QStringLiteral("职能部门名称"),
                                   QStringLiteral("职能部门编号"), QString());
    }, [](const std::exception &e) { showDescription(e); });
    // No department is preselected, and yearRangeEntered relies on the empty text to ask for one.
    Combo1->setCurrentIndex(-1);
}

void frm预算计划查询::Combo1_Click()
{
    // The box is read by its text, so the department's number is looked up by name before each
    // search.
    const QString dept = m_data.GetNumByName(QStringLiteral("职能部门new"), QStringLiteral("职能部门名称"), Combo1->currentText(),
                                             QStringLiteral("职能部门编号"));
    const QDate today = GetServerDate();
    if (!today.isValid())
        return;
    // Choosing a department searches this year and the next, such as 2024 to 2025, whatever stands
    // in the year boxes.
    LoadPlanList(today.year(), today.year() + 1, dept);
}

void frm预算计划查询::LoadPlanList(int fromYear, int toYear, const QString &deptNo)
{
    Hourglass busy;
    // Only the list is emptied. SelectedPlanNo and the grid keep the plan clicked last, which can
    // still be compared after a new search.
    List1->clear();
    try {
        const QList<PlanItem> plans = PlansOfDeptYears(db::main(), deptNo, fromYear, toYear);
        if (plans.isEmpty()) {
            ui::MsgBox(QStringLiteral("数据库中不存在符合您所选择条件的数据！"), ui::vbInformation, SystemTitle);
            return;
        }
        for (const PlanItem &p : plans)
            List1->addItem(p.itemText());
    } catch (const std::exception &e) {
        showDescription(e);
    }
}

void frm预算计划查询::LoadComparePlanList()
{
    Hourglass busy;
    List2->clear();
    try {
        // The plans to compare with are not limited to the chosen department or years.
        const QList<PlanItem> plans = AllPlans(db::main());
        if (plans.isEmpty()) {
            ui::MsgBox(QStringLiteral("数据库中不存在数据！"), ui::vbInformation, SystemTitle);
            return;
        }
        for (const PlanItem &p : plans)
            List2->addItem(p.itemText());
    } catch (const std::exception &e) {
        showDescription(e);
    }
}

void frm预算计划查询::ShowPlanLines(const QList<PlanLine> &lines)
{
    // Serves a single plan as well as a comparison, whose lines arrive as one list.
    Hourglass busy;
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setRedraw(false);
    platform::FlexGridRows rows(MSFlexGrid1->Cols());
    rows.reserve(int(lines.size()));
    int n = 0;
    for (const PlanLine &l : lines) {
        rows.addRow();
        // Rows are numbered through the whole list here, where the approval grid shows each line's
        // own order number.
        rows.setText(0, QString::number(++n));
        rows.setText(1, l.planNo);
        setPlanLineTexts(rows, 2, l);
    }
    MSFlexGrid1->Fill(rows);
    // Plan number and account bold, the plan number red; lines with a
    // remark coloured from the account name on.
    QFont bold = MSFlexGrid1->font();
    bold.setBold(true);
    for (int r = 1; r <= lines.size(); ++r) {
        MSFlexGrid1->setCellFont(r, 1, bold);
        MSFlexGrid1->setCellFont(r, 2, bold);
        MSFlexGrid1->setCellForeColor(r, 1, kAccountRed);
        if (!lines[r - 1].remark.isEmpty())
            for (int c = 3; c <= 17; ++c) {
                MSFlexGrid1->setCellForeColor(r, c, kComputedFore);
                MSFlexGrid1->setCellBackColor(r, c, kComputedBack);
            }
    }
    // The rule for hiding months runs over the whole list: in a comparison, a line under annual
    // control counts whichever plan it belongs to.
    fitPlanColumns(MSFlexGrid1, this, lines, 4);
    MSFlexGrid1->setRedraw(true);
}

void frm预算计划查询::List1_Click()
{
    if (!List1->currentItem())
        return;
    // Set before the read, so the clicked plan is the base for a comparison even if its lines
    // could not be shown.
    SelectedPlanNo = PlanNoOfItem(List1->currentItem()->text());
    try {
        ShowPlanLines(PlanLines(db::main(), SelectedPlanNo, LineOrder::ById));
    } catch (const std::exception &e) {
        showDescription(e);
    }
}

void frm预算计划查询::Command1_Click()
{
    // The panel opens before its list is read, so it is already up when a message about missing
    // plans or an error appears.
    Picture1->show();
    Picture1->raise();
    LoadComparePlanList();
}

void frm预算计划查询::Command5_Click()
{
    // Closed before the checks, so after a refusal the user has to open the panel again.
    Picture1->hide();
    if (SelectedPlanNo.isEmpty()) {
        ui::MsgBox(QStringLiteral("请选择预算计划！"), ui::vbInformation, SystemTitle);
        return;
    }
    if (!List2->currentItem() || List2->currentItem()->text().isEmpty()) {
        ui::MsgBox(QStringLiteral("请选择对比预算计划！"), ui::vbInformation, SystemTitle);
        return;
    }
    const QString other = PlanNoOfItem(List2->currentItem()->text());
    try {
        // The result replaces the lines in the grid, but SelectedPlanNo stays, so the next
        // comparison starts from the same plan.
        ShowPlanLines(ComparePlans(db::main(), SelectedPlanNo, other));
    } catch (const std::exception &e) {
        showDescription(e);
    }
}

int frm预算计划查询::Text1_KeyPress(int index, int keyAscii)
{
    // Enter searches from the second year box only; in the first it falls through to the beep.
    // Returning 0 means the key is swallowed.
    if (keyAscii == 13 && index == 1) {
        yearRangeEntered();
        return 0;
    }
    // Codes 46 to 57 are the full stop, the slash and the digits, and 8 is backspace. A year such
    // as 20.4 can thus be typed, but yearRangeEntered refuses it.
    if ((keyAscii >= 46 && keyAscii <= 57) || keyAscii == 8)
        return keyAscii;
    QApplication::beep();
    return 0;
}

void frm预算计划查询::yearRangeEntered()
{
    // Shows the message and puts the cursor where the input is missing. The checks stop at the
    // first problem, so one message appears at a time.
    auto refuse = [](const QString &text, QWidget *focus) {
        ui::MsgBox(text, ui::vbInformation, SystemTitle);
        focus->setFocus();
    };
    if (Combo1->currentText().isEmpty())
        return refuse(QStringLiteral("请选择部门！"), Combo1);
    bool okFrom = false;
    bool okTo = false;
    const QString from = Text1[0]->text().trimmed();
    const QString to = Text1[1]->text().trimmed();
    const int fromYear = from.toInt(&okFrom);
    const int toYear = to.toInt(&okTo);
    // A year needs exactly four characters that form a number: 24 fails on its length, 20/4 on the
    // conversion.
    if (from.size() != 4 || !okFrom)
        return refuse(QStringLiteral("请输入起始年份！"), Text1[0]);
    if (to.size() != 4 || !okTo)
        return refuse(QStringLiteral("请输入结束年份！"), Text1[1]);
    const QString dept = m_data.GetNumByName(QStringLiteral("职能部门new"), QStringLiteral("职能部门名称"), Combo1->currentText(),
                                             QStringLiteral("职能部门编号"));
    LoadPlanList(fromYear, toYear, dept);
}

bool frm预算计划查询::eventFilter(QObject *o, QEvent *e)
{
    for (int i = 0; i < 2; ++i)
        if (o == Text1[i] && e->type() == QEvent::KeyPress) {
            const int key = common::KeyAsciiOf(static_cast<QKeyEvent *>(e));
            if (key == 0)
                return false; // navigation and editing keys type nothing
            // True stops the event before the box sees it, which is how a refused key is kept out;
            // an accepted key gives false and is typed as usual.
            return Text1_KeyPress(i, key) == 0;
        }
    return QWidget::eventFilter(o, e);
}

} // namespace budgets::gui

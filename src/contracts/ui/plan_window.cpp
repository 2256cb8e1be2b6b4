/*
 * Runs a modal dialog with two views over one contract's plan nodes: one adds, changes and deletes
 * nodes, the other records how each was fulfilled. Showing the dialog calls load, which fills the
 * grid of the view the "Tag" property selects, so the context properties must be set before that.
 * A click on a row copies it into the entry boxes, and the buttons write to the database first and
 * change the grid afterwards. The last grid column, hidden at width 0, carries each node's
 * database ID and ties a row to its record.
 */
#include "plan_window.h"

#include "ui_common.h"

#include "common/lookups.h"
#include "contracts/performance_plan.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace contracts::gui {

namespace {

// These two captions are also the add state itself: adding() compares the button's text with
// CancelAddCaption, so the button must be given no other text.
const QString AddCaption = QStringLiteral("新增");
const QString CancelAddCaption = QStringLiteral("取消新增");


} // namespace

// Builds both views up front, whatever the mode, because "Tag" is not read until load; the editing
// view starts as the current one.
frm合同履行计划::frm合同履行计划(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("合同履行控制节点计划"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(760, 560);
    auto *outer = new QVBoxLayout(this);
    auto *frame1 = new QGroupBox(QStringLiteral("合同信息"), this);
    auto *f1 = new QHBoxLayout(frame1);
    f1->addWidget(new QLabel(QStringLiteral("合同编号"), frame1));
    for (int i = 0; i < 2; ++i) {
        Text4[i] = new QLineEdit(frame1);
        Text4[i]->setReadOnly(true);
    }
    f1->addWidget(Text4[0], 1);
    f1->addWidget(new QLabel(QStringLiteral("合同名称"), frame1));
    f1->addWidget(Text4[1], 2);
    outer->addWidget(frame1);

    auto *stack = m_stack = new QStackedLayout;
    outer->addLayout(stack, 1);

    // Editing view.
    auto *editView = new QWidget(this);
    auto *ev = new QVBoxLayout(editView);
    ev->setContentsMargins(0, 0, 0, 0);
    Frame2 = new QGroupBox(QStringLiteral("节点控制计划信息"), editView);
    auto *f2 = new QVBoxLayout(Frame2);
    MSFlexGrid1 = new platform::FlexGrid(Frame2);
    MSFlexGrid1->setRows(1);
    // The trailing separator makes a fifth column with no caption, column 4, which holds the node
    // ID. Code that needs it asks for Cols() - 1, since the check grid has its ID in column 7.
    MSFlexGrid1->setFormatString(QStringLiteral("<序号|<阶段|<要求|<时间节点|"));
    MSFlexGrid1->setSelectionModeFlex(platform::FlexGrid::flexSelectionByRow);
    f2->addWidget(MSFlexGrid1);
    ev->addWidget(Frame2, 1);
    auto *frame3 = new QGroupBox(QStringLiteral("节点控制计划编辑"), editView);
    auto *f3 = new QGridLayout(frame3);
    f3->addWidget(new QLabel(QStringLiteral("阶段"), frame3), 0, 0);
    Text1 = new QLineEdit(frame3);
    f3->addWidget(Text1, 0, 1);
    f3->addWidget(new QLabel(QStringLiteral("时间节点"), frame3), 0, 2);
    Text3 = new QLineEdit(frame3);
    f3->addWidget(Text3, 0, 3);
    f3->addWidget(new QLabel(QStringLiteral("要求"), frame3), 1, 0);
    Text2 = new QPlainTextEdit(frame3);
    Text2->setFixedHeight(70);
    f3->addWidget(Text2, 1, 1, 1, 3);
    ev->addWidget(frame3);
    auto *buttons = new QHBoxLayout;
    Command3 = new QPushButton(AddCaption, editView);
    Command1 = new QPushButton(QStringLiteral("确定"), editView);
    Command4 = new QPushButton(QStringLiteral("删除"), editView);
    Command2 = new QPushButton(QStringLiteral("关闭"), editView);
    buttons->addStretch();
    for (QPushButton *b : {Command3, Command1, Command4, Command2})
        buttons->addWidget(b);
    ev->addLayout(buttons);
    stack->addWidget(editView);

    // Check view, covering the editing view when shown.
    Picture1 = new QWidget(this);
    auto *cv = new QVBoxLayout(Picture1);
    cv->setContentsMargins(0, 0, 0, 0);
    auto *frame4 = new QGroupBox(QStringLiteral("节点完成情况检查"), Picture1);
    auto *f4 = new QVBoxLayout(frame4);
    MSFlexGrid2 = new platform::FlexGrid(frame4);
    MSFlexGrid2->setRows(1);
    MSFlexGrid2->setFormatString(QStringLiteral(
        "<序|<阶段      |<要求                     |<时间节点   |完成情况             |检查人     |检查日期|"));
    MSFlexGrid2->setSelectionModeFlex(platform::FlexGrid::flexSelectionByRow);
    f4->addWidget(MSFlexGrid2);
    cv->addWidget(frame4, 1);
    auto *frame5 = new QGroupBox(QStringLiteral("完成情况"), Picture1);
    auto *f5 = new QGridLayout(frame5);
    Text5 = new QPlainTextEdit(frame5);
    Text5->setFixedHeight(70);
    f5->addWidget(Text5, 0, 0, 1, 6);
    f5->addWidget(new QLabel(QStringLiteral("检查人"), frame5), 1, 0);
    Text6 = new QLineEdit(frame5);
    f5->addWidget(Text6, 1, 1);
    f5->addWidget(new QLabel(QStringLiteral("检查日期"), frame5), 1, 2);
    DTPicker1 = new QDateEdit(frame5);
    DTPicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DTPicker1->setCalendarPopup(true);
    f5->addWidget(DTPicker1, 1, 3);
    Command5 = new QPushButton(QStringLiteral("确定"), frame5);
    // Stays disabled until a row is clicked, so a check result cannot be confirmed before a node
    // has been picked.
    Command5->setEnabled(false);
    Command6 = new QPushButton(QStringLiteral("退出"), frame5);
    f5->addWidget(Command5, 1, 4);
    f5->addWidget(Command6, 1, 5);
    cv->addWidget(frame5);
    stack->addWidget(Picture1);
    stack->setCurrentWidget(editView);
    Picture1->hide();

    // The row and column passed by the signal are dropped; both handlers read the grid's current
    // row instead, which lets Command3_Click call the first one directly.
    connect(MSFlexGrid1, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid1_Click(); });
    connect(MSFlexGrid2, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { reject(); });
    connect(Command6, &QPushButton::clicked, this, [this] { reject(); });
}

bool frm合同履行计划::editing() const { return property("Tag").toString() == QStringLiteral("编辑"); }

// The caption is the only record of the state; there is no separate flag to keep in step.
bool frm合同履行计划::adding() const { return Command3->text() == CancelAddCaption; }

// Switches caption and 删除 together: while a new node is being typed no listed node is the target,
// so deleting is off.
void frm合同履行计划::setAdding(bool on)
{
    Command3->setText(on ? CancelAddCaption : AddCaption);
    Command4->setEnabled(!on);
}

// Loads on each show, not in the constructor, as the context properties are attached to the
// finished dialog.
void frm合同履行计划::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A window whose loading failed is closing: it reads no more.
    if (!ui::LoadFailed(this))
        load();
}

// Writes one node over an existing row. Column 0, the running number, is left to the caller, and
// the check columns 4 to 6 exist only in MSFlexGrid2.
void frm合同履行计划::writeNode(platform::FlexGrid *grid, int row, const PlanNode &n)
{
    grid->setTextMatrix(row, 1, n.stage);
    grid->setTextMatrix(row, 2, n.requirement);
    grid->setTextMatrix(row, 3, PlanDateText(n.due));
    if (grid == MSFlexGrid2) {
        grid->setTextMatrix(row, 4, n.result);
        grid->setTextMatrix(row, 5, n.checker);
        grid->setTextMatrix(row, 6, PlanDateText(n.checkDate));
    }
    grid->setTextMatrix(row, grid->Cols() - 1, QString::number(n.id));
}

// Fills the grid of the active mode from the database. An absent property leaves its box as it is,
// and the contract number in Text4[0] is the key for the read that follows.
void frm合同履行计划::load()
{
    if (property("合同编号").isValid())
        Text4[0]->setText(property("合同编号").toString());
    if (property("合同名称").isValid())
        Text4[1]->setText(property("合同名称").toString());
    const bool edit = editing();
    platform::FlexGrid *grid = edit ? MSFlexGrid1 : MSFlexGrid2;
    if (!edit) {
        Picture1->show();
        m_stack->setCurrentWidget(Picture1);
    }
    // The plan's nodes (and, to check them, the server's day) are what the
    // window writes back: one that could not read them closes.
    ui::LoadWindow(this, [&] {
        // Read before redrawing is switched off, so a failed query leaves the grid's content
        // untouched.
        const QList<PlanNode> nodes = ReadPlanNodes(db::main(), Text4[0]->text());
        grid->setRedraw(false);
        grid->setColWidth(grid->Cols() - 1, 0);
        // The fitted range must stop short of the ID column: fitting widens a column that is too
        // narrow, so including it would bring the hidden IDs into view.
        const int lastFit = edit ? 3 : 6;
        // The cells writeNode writes, for every node in one fill.
        platform::FlexGridRows list(grid->Cols());
        list.reserve(int(nodes.size()), 10);
        int row = 0;
        for (const PlanNode &n : nodes) {
            list.addRow();
            // Numbers start at 1 and equal the grid row, because row 0 is the header; renumber
            // relies on the same match.
            list.setText(0, QString::number(++row));
            list.setText(1, n.stage);
            list.setText(2, n.requirement);
            list.setText(3, PlanDateText(n.due));
            if (grid == MSFlexGrid2) {
                list.setText(4, n.result);
                list.setText(5, n.checker);
                list.setText(6, PlanDateText(n.checkDate));
            }
            list.setText(grid->Cols() - 1, QString::number(n.id));
        }
        grid->Fill(list);
        FitRows(grid, 1, 0, lastFit, font(), true);
        for (int c = 1; c <= lastFit; ++c)
            grid->setColAlignment(c, platform::FlexGrid::flexAlignLeftCenter);
        grid->setRedraw(true);
        // Selects the last node; with only the header present there is no body row to select.
        if (grid->Rows() > 1) {
            grid->setRow(grid->Rows() - 1);
            grid->setCol(0);
        }
        // A contract without nodes has nothing to change, so the window goes straight to adding
        // its first one.
        if (edit && nodes.isEmpty()) {
            setAdding(true);
            Text1->setFocus();
        }
        if (!edit)
            DTPicker1->setDate(common::ServerDateTime(db::main()).date());
    }, [grid](const std::exception &e) {
        // The load may have thrown between the two setRedraw calls, which would leave the grid
        // frozen behind the message box.
        grid->setRedraw(true);
        ErrorBox(db::DescriptionOf(e));
    });
}

// Returns the node ID of the current row, or 0 when the list is empty, the header is current or
// the cell is not a number. Callers take 0 as "nothing selected".
qint64 frm合同履行计划::currentId(platform::FlexGrid *grid) const
{
    if (grid->Rows() < 2 || grid->Row() < 1)
        return 0;
    bool ok = false;
    const qint64 id = grid->TextMatrix(grid->Row(), grid->Cols() - 1).toLongLong(&ok);
    return ok ? id : 0;
}

// Restores the running numbers after a row is removed. With rows 1 to 4 and row 2 removed, the old
// rows 3 and 4 now sit at 2 and 3, so starting at 2 rewrites just those; qMax keeps the header
// out.
void frm合同履行计划::renumber(platform::FlexGrid *grid, int from)
{
    for (int r = qMax(1, from); r < grid->Rows(); ++r)
        grid->setTextMatrix(r, 0, QString::number(r));
}

// Copies the current row into the boxes and leaves the add state, so that 确定 then updates this
// node instead of inserting another.
void frm合同履行计划::MSFlexGrid1_Click()
{
    if (MSFlexGrid1->Rows() > 1 && MSFlexGrid1->Row() >= 1) {
        const int r = MSFlexGrid1->Row();
        Text1->setText(MSFlexGrid1->TextMatrix(r, 1));
        Text2->setPlainText(MSFlexGrid1->TextMatrix(r, 2));
        Text3->setText(MSFlexGrid1->TextMatrix(r, 3));
        // Column 0 up to the last column becomes the selection, which marks the whole row.
        MSFlexGrid1->setCol(0);
        MSFlexGrid1->setColSel(MSFlexGrid1->Cols() - 1);
    }
    if (adding())
        setAdding(false);
}

// Toggles the add state. The boxes are emptied both ways; on cancelling, the last row is then
// selected and copied back into them.
void frm合同履行计划::Command3_Click()
{
    Text1->clear();
    Text2->clear();
    Text3->clear();
    if (!adding()) {
        setAdding(true);
        Text1->setFocus();
        return;
    }
    // Leaving the add state enables 删除 again.
    setAdding(false);
    if (MSFlexGrid1->Rows() > 1) {
        MSFlexGrid1->setRow(MSFlexGrid1->Rows() - 1);
        MSFlexGrid1_Click();
    }
}

// Inserts or updates depending on adding(). The entry is checked first, and the grid is changed
// only once the database call has returned a node.
void frm合同履行计划::Command1_Click()
{
    const QString problem = CheckNodeEntry(Text1->text(), Text3->text());
    // The message text decides which box gets the focus, so this literal must match the one
    // CheckNodeEntry returns; with a different wording the focus would go to Text3.
    if (problem == QStringLiteral("请输入阶段！")) {
        ui::MsgBox(problem, ui::vbInformation);
        Text1->setFocus();
        return;
    }
    if (!problem.isEmpty()) {
        ui::MsgBox(problem);
        Text3->setFocus();
        Text3->selectAll();
        return;
    }
    const QDate due = ParseDueDate(Text3->text());
    try {
        if (adding()) {
            const PlanNode n = InsertPlanNode(db::main(), Text4[0]->text(), Text1->text(), Text2->toPlainText(), due);
            const int row = MSFlexGrid1->Rows();
            // The old row count is the index of the new row: with just the header, Rows() is 1 and
            // the first node lands in row 1 with number 1.
            MSFlexGrid1->setRows(row + 1);
            MSFlexGrid1->setRow(row);
            MSFlexGrid1->setTextMatrix(row, 0, QString::number(row));
            writeNode(MSFlexGrid1, row, n);
            FitRow(MSFlexGrid1, row, 0, 3, font(), true);
            // The add state is kept after an insert, so several nodes can be entered one after
            // another.
            Text1->clear();
            Text2->clear();
            Text3->clear();
            return;
        }
        const qint64 id = currentId(MSFlexGrid1);
        if (id == 0)
            return;
        // An empty result means the node no longer exists; its row stays in the list and the user
        // is told.
        const auto n = UpdatePlanNode(db::main(), id, Text1->text(), Text2->toPlainText(), due);
        if (!n) {
            ErrorBox(NodeGoneText());
            return;
        }
        const int row = MSFlexGrid1->Row();
        // Shows the node as the database call returned it, not the text of the boxes.
        writeNode(MSFlexGrid1, row, *n);
        FitRow(MSFlexGrid1, row, 1, 3, font(), true);
    } catch (const db::Error &e) {
        ErrorBox(e.description());
    }
}

// Deletes the selected node after a confirmation. A database error keeps the row, while a node
// that was already gone is reported and its row removed all the same.
void frm合同履行计划::Command4_Click()
{
    const qint64 id = currentId(MSFlexGrid1);
    if (id == 0) {
        ui::MsgBox(QStringLiteral("请先选择要删除的节点！"), ui::vbInformation);
        return;
    }
    if (ui::MsgBox(QStringLiteral("是否确认删除") + Text1->text() + QStringLiteral("信息？"), ui::vbYesNo) != ui::vbYes)
        return;
    try {
        if (!DeletePlanNode(db::main(), id))
            ErrorBox(NodeGoneText());
    } catch (const db::Error &e) {
        ErrorBox(e.description());
        return;
    }
    // The node is gone either way: the list follows.
    if (MSFlexGrid1->Rows() <= 2) {
        // The row being removed is the last body row, so the list shrinks to its header and the
        // window enters the add state, as load does for an empty plan.
        MSFlexGrid1->setRows(1);
        setAdding(true);
    } else {
        const int row = MSFlexGrid1->Row();
        MSFlexGrid1->RemoveItem(row);
        renumber(MSFlexGrid1, row);
    }
}

// Copies the recorded check of the current row into the boxes and unlocks 确定.
void frm合同履行计划::MSFlexGrid2_Click()
{
    if (MSFlexGrid2->Rows() < 2 || MSFlexGrid2->Row() < 1)
        return;
    const int r = MSFlexGrid2->Row();
    Text5->setPlainText(MSFlexGrid2->TextMatrix(r, 4));
    Text6->setText(MSFlexGrid2->TextMatrix(r, 5));
    // The cell holds text, so it is parsed back into a date; without a valid one the picker is not
    // touched.
    const QDate checked = ParseDueDate(MSFlexGrid2->TextMatrix(r, 6));
    if (checked.isValid())
        DTPicker1->setDate(checked);
    MSFlexGrid2->setCol(0);
    MSFlexGrid2->setColSel(MSFlexGrid2->Cols() - 1);
    Command5->setEnabled(true);
}

// Stores the check of the selected node, then repeats it in columns 4 to 6. If the node is gone or
// the call fails, the row keeps its old values.
void frm合同履行计划::Command5_Click()
{
    const QString problem = CheckCheckEntry(Text5->toPlainText(), Text6->text());
    if (!problem.isEmpty()) {
        ui::MsgBox(problem);
        return;
    }
    const qint64 id = currentId(MSFlexGrid2);
    if (id == 0) {
        ui::MsgBox(QStringLiteral("请先选择要检查的节点！"), ui::vbInformation);
        return;
    }
    try {
        if (!SavePlanCheck(db::main(), id, Text5->toPlainText(), Text6->text(), DTPicker1->date())) {
            ErrorBox(NodeGoneText());
            return;
        }
    } catch (const db::Error &e) {
        ErrorBox(e.description());
        return;
    }
    const int r = MSFlexGrid2->Row();
    MSFlexGrid2->setTextMatrix(r, 4, Text5->toPlainText());
    MSFlexGrid2->setTextMatrix(r, 5, Text6->text());
    MSFlexGrid2->setTextMatrix(r, 6, PlanDateText(DTPicker1->date()));
    FitRow(MSFlexGrid2, r, 4, 6, font(), true);
}

void RegisterPlanWindow()
{
    // Registers a factory rather than a window, so nothing is built until the dialog is asked for
    // by name.
    platform::RegisterDialog(PlanWindowName, [] { return new frm合同履行计划; });
}

} // namespace contracts::gui

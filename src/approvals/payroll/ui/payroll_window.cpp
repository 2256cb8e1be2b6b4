/*
 * Lets an approver open a pay sheet waiting at their post, read it with its approval history, and
 * agree or disagree. The tree is filled from the worklist; a click runs ShowNode, which loads the
 * salary structures into m_template, then builds the sheet with them, then lists the history.
 * m_sheetNo holds the number of the sheet on show and is empty when there is none, which makes
 * decide do nothing. After a decision, or when the step turns out to be gone, the node is removed
 * and clearSheet returns the window to its empty state.
 */
#include "payroll_window.h"

#include "common/db.h"
#include "common/dialect.h"
#include "common/session.h"
#include "approvals/ui/approval_ui.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

namespace approvals::gui {

namespace {

const QColor kTotalsColour(255, 192, 128);
const QColor kLatestStepColour(17, 192, 128);

// The grid takes column widths from the caption text, so trailing spaces set the width: 日期 gets 9
// spaces to reach 11 characters. A longer caption is not cut.
QString padded(const QString &caption, int width) { return caption.leftJustified(width, QLatin1Char(' ')); }

// Uses the database server's clock, so a decision's date does not depend on the workstation's.
QDate serverToday(const db::Db &db)
{
    return db::toDateTime(db.scalar(QStringLiteral("SELECT ") + db::sql::serverToday(db.engine()))).date();
}

// The captions make six columns. The last has no caption and receives the step id, so the count
// must stay in line with setCols(6) and with the history fill.
void setUpHistoryGrid(platform::FlexGrid *g)
{
    g->setFormatString(QStringLiteral("<序|<") + padded(QStringLiteral("审批人"), 32) + QStringLiteral("|<") +
                       padded(QStringLiteral("日期"), 11) + QStringLiteral("|<") +
                       padded(QStringLiteral("审批意见"), 32) + QStringLiteral("|审批结果|"));
    g->setRows(1);
}

// A pay sheet of the worklist: its caption is made once, its key ("G" and the
// sheet's number), tag ("type(day)") and picture are given when the tree asks.
class SheetNode : public QTreeWidgetItem {
public:
    SheetNode(payroll::WorkItem &&item, const QIcon &icon)
        : QTreeWidgetItem(UserType), m_item(std::move(item)), m_text(m_item.text()), m_icon(icon)
    {
    }
    // The values live in the members, not in the base item, so setText or setData on column 0
    // would not change what is read for these roles. node->text(0) also comes through here, by way
    // of DisplayRole.
    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                return m_text;
            case Qt::DecorationRole:
                return m_icon;
            case Qt::UserRole:
                return m_item.key();
            case Qt::UserRole + 1:
                return m_item.tag();
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

private:
    // Must stay declared before m_text: members are initialised in declaration order, and m_text
    // is made from m_item.
    payroll::WorkItem m_item;
    QString m_text;
    QIcon m_icon;
};

} // namespace

frm工资单审批::frm工资单审批(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("工资单审批"));
    // The widget is still hidden, so Qt holds the resize event back until it is shown. Otherwise
    // layOut would run before the child widgets it places exist.
    resize(platform::TwipsToPixelsX(15000), platform::TwipsToPixelsY(9000));

    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(false);
    Label1_0 = new QLabel(QStringLiteral("工资单："), this);

    MSFlexGrid1 = new platform::FlexGrid(this);
    QFont song(QStringLiteral("宋体"), 9);
    // Where 宋体 is not installed, Qt picks a serif font instead; column widths are measured with
    // the font actually set on the grid.
    song.setStyleHint(QFont::Serif);
    MSFlexGrid1->setFont(song);
    MSFlexGrid1->setRowHeightMin(300);
    MSFlexGrid1->setAllowUserResizing(3);
    MSFlexGrid1->setMergeCells(1);
    MSFlexGrid1->setCols(5);
    MSFlexGrid1->setFixedCols(0);
    MSFlexGrid1->setFormatString(QStringLiteral("<序 |<部门                 |<岗位               |员工编号|姓名  |"));
    MSFlexGrid1->setCols(6);
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setColWidth(5, 800);

    MSFlexGrid3 = new platform::FlexGrid(this);
    MSFlexGrid3->hide();

    Label1_5 = new QLabel(QStringLiteral("相关说明"), this);
    Text2 = new QPlainTextEdit(this);
    Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Label1_1 = new QLabel(QStringLiteral("审批意见"), this);
    Text1 = new QPlainTextEdit(this);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Label1_4 = new QLabel(QStringLiteral("工资单审批情况"), this);
    MSFlexGrid2 = new platform::FlexGrid(this);
    MSFlexGrid2->setCols(6);
    MSFlexGrid2->setFixedCols(0);
    setUpHistoryGrid(MSFlexGrid2);

    Frame1 = new QFrame(this);
    Frame1->resize(platform::TwipsToPixelsX(1300), platform::TwipsToPixelsY(1700));
    Command1 = new QPushButton(QStringLiteral("同意"), Frame1);
    Command2 = new QPushButton(QStringLiteral("不同意"), Frame1);
    Command5 = new QPushButton(QStringLiteral("退出"), Frame1);
    const int bw = platform::TwipsToPixelsX(1100), bh = platform::TwipsToPixelsY(400);
    Command1->setGeometry(platform::TwipsToPixelsX(100), platform::TwipsToPixelsY(150), bw, bh);
    Command2->setGeometry(platform::TwipsToPixelsX(100), platform::TwipsToPixelsY(650), bw, bh);
    Command5->setGeometry(platform::TwipsToPixelsX(100), platform::TwipsToPixelsY(1150), bw, bh);
    // Deciding becomes possible only once 工资单显示 has shown a sheet with employees.
    Command1->setEnabled(false);
    Command2->setEnabled(false);
    StatusBar1 = new QStatusBar(this);

    // Listens for clicks rather than changes of the current item, so the setCurrentItem call in
    // ShowNode does not start it again.
    QObject::connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node, int) { ShowNode(node); });
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { decide(true); });
    QObject::connect(Command2, &QPushButton::clicked, this, [this] { decide(false); });
    QObject::connect(Command5, &QPushButton::clicked, this, [this] {
        platform::CloseScreen(this);
    });

    // A window that could not read its worklist closes.
    ui::LoadWindow(this, [this] { LoadWorklist(); });
    layOut();
}

void frm工资单审批::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Maximises on the first show only; when the window is hidden and shown again, it keeps the
    // size the user gave it.
    if (m_activated)
        return;
    m_activated = true;
    MaximiseOnActivation(this);
}

// Reads the sheets waiting at the session's department and post. A db::Error is not caught here
// but passes to ui::LoadWindow, which runs this from the constructor.
void frm工资单审批::LoadWorklist()
{
    TreeView1->clear();
    auto items = payroll::Worklist(db::main(), ::SessionDeptNo, ::SessionPostNo);
    if (m_nodeIcon.isNull())
        m_nodeIcon = style()->standardIcon(QStyle::SP_FileIcon);
    TreeView1->setUpdatesEnabled(false);
    // The nodes are made apart and added in one insertion.
    QList<QTreeWidgetItem *> nodes;
    nodes.reserve(items.size());
    // items is not const so that each entry can be moved into its node; the list is of no use
    // afterwards. The tree takes ownership of the nodes on insertion.
    for (auto &w : items)
        nodes << new SheetNode(std::move(w), m_nodeIcon);
    TreeView1->addTopLevelItems(nodes);
    TreeView1->setUpdatesEnabled(true);
}

// The order of the three loads matters, as the sheet is built with the template loaded just before
// it. The wait cursor is put back on both ways out, and on failure before the message box opens.
void frm工资单审批::ShowNode(QTreeWidgetItem *node)
{
    if (!node)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        QString type;
        int day = 0;
        // Takes apart what SheetNode hands out: the tag "01(15)" gives type 01 and pay day 15, and
        // the key "GGZ202403" without its first letter gives sheet GZ202403.
        payroll::SplitTag(node->data(0, Qt::UserRole + 1).toString(), &type, &day);
        const QString sheetNo = node->data(0, Qt::UserRole).toString().mid(1);
        TreeView1->setCurrentItem(node);
        工资结构(type, day);
        工资单显示(sheetNo);
        工资单审批情况列表(sheetNo);
        Label1_0->setText(QStringLiteral("工资单：") + node->text(0));
    } catch (const db::Error &e) {
        QApplication::restoreOverrideCursor();
        ui::MsgBox(e.description(), ui::vbCritical);
        return;
    }
    QApplication::restoreOverrideCursor();
}

void frm工资单审批::工资结构(const QString &typeNo, int payDay)
{
    m_template = payroll::LoadTemplate(db::main(), typeNo, payDay);
    // The hidden template grid mirrors it: one row per structure.
    MSFlexGrid3->setRedraw(false);
    MSFlexGrid3->setRows(1);
    // One column for the structure's label plus one per item, with at least two columns even when
    // no structure was found. itemColumns is the largest item count, so k + 1 below stays in
    // range.
    MSFlexGrid3->setCols(1 + std::max(1, m_template.itemColumns()));
    platform::FlexGridRows list(MSFlexGrid3->Cols());
    list.reserve(int(m_template.structures.size()), 12);
    for (const auto &s : m_template.structures) {
        list.addRow();
        list.setText(0, s.label);
        for (int k = 0; k < s.itemLabels.size(); ++k)
            list.setText(k + 1, s.itemLabels[k]);
    }
    MSFlexGrid3->Fill(list);
    MSFlexGrid3->setRedraw(true);
}

void frm工资单审批::工资单显示(const QString &sheetNo)
{
    // The sheet is read before anything on screen changes, so if the read fails the previous sheet
    // and its number stay together.
    const payroll::SheetView v = payroll::BuildSheet(db::main(), sheetNo, m_template);
    m_sheetNo = sheetNo;
    Text2->setPlainText(v.note);

    auto *g = MSFlexGrid1;
    g->setRedraw(false);
    // Shrinks the grid first, so rows and item columns of the previous sheet are gone before the
    // new width is set.
    g->setRows(1);
    g->setCols(5);
    const int n = v.itemColumns;
    const int cols = v.columns();
    g->setCols(cols);
    g->setFixedCols(5);
    // Amounts must not merge: equal figures in neighbouring rows would look like one cell. Only
    // the department column is set to merge, further down.
    for (int c = 5; c < cols; ++c)
        g->setMergeCol(c, false);
    // The seven tail columns follow the N item columns. With N = 7 they are 12 to 18, the wider
    // ones are 15, 16 and 17, and the hidden one is 19 of 20 columns.
    for (int k = 0; k < 7; ++k)
        g->setColWidth(5 + n + k, 1000);
    g->setColWidth(8 + n, 2000);
    g->setColWidth(9 + n, 2500);
    g->setColWidth(10 + n, 2000);
    g->setColWidth(v.hiddenCol(), 0);
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    for (int c = 1; c <= 4; ++c)
        g->setColAlignment(c, left);
    g->setColAlignment(8 + n, left);
    g->setMergeCol(1, true);

    // Row 0 is the grid's fixed row; the rest come in one fill.
    const auto &head = v.rows.first().cells;
    // Relies on BuildSheet giving at least the first header row, with a cell for each column.
    for (int c = 0; c < cols; ++c)
        g->setTextMatrix(0, c, head[c]);
    platform::FlexGridRows list(cols);
    list.reserve(int(v.rows.size()) - 1, 4);
    // Starts at 1 because row 0 is already written; row r of the view thus lands in grid row r,
    // which the colouring below depends on.
    for (int r = 1; r < v.rows.size(); ++r) {
        list.addRow();
        const auto &cells = v.rows[r].cells;
        for (int c = 0; c < cells.size(); ++c)
            list.setText(c, cells[c]);
    }
    g->Fill(list);

    // Structure heads and the totals row: shaded, merged, heads widening
    // their columns.
    const QFontMetrics fm(g->font());
    const QColor fixed = g->palette().color(QPalette::Button);
    for (int r = 0; r < v.rows.size(); ++r) {
        const auto &row = v.rows[r];
        if (row.kind == payroll::SheetRow::Header) {
            // Stops at 11 + n on purpose: widening the next column to its text would bring the
            // hidden column into view.
            for (int c = 1; c <= 11 + n; ++c) {
                if (r > 0)
                    g->setCellBackColor(r, c, fixed);
                // Text is measured in pixels while column widths are in twips, hence the
                // conversion; the 90 twips are a margin. Columns only grow, so the widest header
                // decides.
                const int need = platform::PixelsToTwipsX(fm.horizontalAdvance(row.cells[c])) + 90;
                if (need > g->ColWidth(c))
                    g->setColWidth(c, need);
            }
            g->setMergeRow(r, true);
        } else if (row.kind == payroll::SheetRow::Totals) {
            for (int c = 0; c <= 11 + n; ++c)
                g->setCellBackColor(r, c, kTotalsColour);
            g->setMergeRow(r, true);
        }
    }
    // The frozen columns (department, post, number, name) are as wide as
    // their widest text; they never narrow below their captions.
    for (int c = 1; c <= 4; ++c) {
        // Measured after the fill, so that the employees' texts count and not just the captions.
        const int need = g->fittedTextWidth(c);
        if (need > g->ColWidth(c))
            g->setColWidth(c, need);
    }
    g->setRedraw(true);
    // A sheet without employee rows can be looked at but not decided.
    Command1->setEnabled(v.hasEmployees);
    Command2->setEnabled(v.hasEmployees);
}

// Lists the steps in the order History returns them, by 审批环节. A pending step shows only who it
// waits for; its date, opinion and result cells stay blank.
void frm工资单审批::工资单审批情况列表(const QString &sheetNo)
{
    const auto steps = payroll::History(db::main(), sheetNo);
    auto *g = MSFlexGrid2;
    g->setRedraw(false);
    platform::FlexGridRows list(g->Cols());
    list.reserve(int(steps.size()), 12);
    for (int i = 0; i < steps.size(); ++i) {
        const auto &s = steps[i];
        list.addRow();
        list.setText(0, QString::number(i + 1));
        list.setText(1, s.who);
        if (s.decided) {
            list.setText(2, s.date);
            list.setText(3, s.opinion);
            list.setText(4, s.result);
        }
        list.setText(5, QString::number(s.stepId));
    }
    g->Fill(list);
    // Row 0 holds the captions, so steps.size() is the row of the last step: with three steps, row
    // 3 is coloured. Without steps there is no such row.
    if (!steps.isEmpty())
        for (int c = 0; c < g->Cols(); ++c)
            g->setCellBackColor(steps.size(), c, kLatestStepColour);
    g->setRedraw(true);
}

// Asks for confirmation, checks the opinion, then leaves the writing to payroll::Decide. A
// database error or a refusal that can be put right keeps the sheet and the typed opinion, so the
// approver can try again.
void frm工资单审批::decide(bool agree)
{
    if (m_sheetNo.isEmpty())
        return;
    const QString ask = QString::fromUtf8(agree ? payroll::ConfirmAgreeText : payroll::ConfirmDisagreeText);
    if (ui::MsgBox(ask, ui::vbYesNo) != ui::vbYes)
        return;
    // Spaces alone do not count as an opinion. Agreeing without one is allowed.
    if (!agree && Text1->toPlainText().trimmed().isEmpty()) {
        ui::MsgBox(QString::fromUtf8(payroll::NeedOpinionText));
        return;
    }
    payroll::DecisionResult r;
    try {
        // The same connection object serves both the date and the decision.
        const db::Db db = db::main();
        r = payroll::Decide(db, m_sheetNo, {::SessionEmployeeName, ::SessionDeptNo, ::SessionPostNo},
                            agree, Text1->toPlainText(), serverToday(db));
    } catch (const db::Error &e) {
        ui::MsgBox(e.description(), ui::vbCritical);
        return;
    }
    if (!r.done) {
        ui::MsgBox(r.refusal);
        // Recognised by its text, so Decide has to return exactly StepGoneText. In that case the
        // sheet no longer waits here, and the code goes on to remove it as after a decision.
        if (r.refusal != QString::fromUtf8(payroll::StepGoneText))
            return;
    }
    // The sheet leaves this post's worklist either way.
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        if (TreeView1->topLevelItem(i)->data(0, Qt::UserRole).toString() == QStringLiteral("G") + m_sheetNo) {
            // takeTopLevelItem hands the node back to the caller, so it must be deleted here. The
            // loop ends at once because the later indexes have shifted.
            delete TreeView1->takeTopLevelItem(i);
            break;
        }
    // Must come after the loop, which still compares nodes with m_sheetNo.
    clearSheet();
}

// Records the outcome of the sheet on show without touching the tree or the grids. A db::Error
// passes to the caller.
void frm工资单审批::结束处理(bool passed)
{
    if (m_sheetNo.isEmpty())
        return;
    payroll::EndRouting(db::main(), m_sheetNo, passed, serverToday(db::main()));
}

// Clears the opinion as well, so that it is not carried over to the next sheet.
void frm工资单审批::clearSheet()
{
    MSFlexGrid2->setRows(1);
    Text1->clear();
    Text2->clear();
    MSFlexGrid1->setRows(1);
    // 工资单显示 fixes five columns; they are released before the grid goes back to five in total.
    MSFlexGrid1->setFixedCols(0);
    MSFlexGrid1->setCols(5);
    Label1_0->setText(QStringLiteral("工资单："));
    // From here on decide returns at once, until another sheet is shown.
    m_sheetNo.clear();
    Command1->setEnabled(false);
    Command2->setEnabled(false);
}

void frm工资单审批::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layOut();
}

// Works inward from the edges: status bar and tree first, then the button frame at the bottom
// right, the history beside it, the note above, and the sheet grid in what remains. Later steps
// read back the geometry of widgets already placed, so the order matters. The lower limit of 40
// pixels keeps sizes positive in a very small window.
void frm工资单审批::layOut()
{
    using platform::TwipsToPixelsX;
    using platform::TwipsToPixelsY;
    const int W = width(), H = height();
    const int S = StatusBar1->sizeHint().height();
    StatusBar1->setGeometry(0, H - S, W, S);
    const int gap = TwipsToPixelsY(60);
    TreeView1->setGeometry(TwipsToPixelsX(60), TwipsToPixelsY(60), TwipsToPixelsX(4725),
                           std::max(40, H - S - TwipsToPixelsY(60) - TwipsToPixelsY(90)));
    // Despite its name, this is the left edge of the area to the right of the tree.
    const int right = TreeView1->geometry().right() + TwipsToPixelsX(60);
    Frame1->move(W - Frame1->width() - TwipsToPixelsX(90), H - Frame1->height() - S - gap);
    const int opinionHeight = TwipsToPixelsY(700), noteHeight = TwipsToPixelsY(700);
    Label1_1->setGeometry(right, Frame1->y(), TwipsToPixelsX(1500), TwipsToPixelsY(240));
    // The width of 10 is provisional; it is set to the history grid's width once that is known.
    Text1->setGeometry(right, Label1_1->y() + TwipsToPixelsY(240), 10, opinionHeight);
    Label1_4->setGeometry(right, Text1->geometry().bottom() + gap, TwipsToPixelsX(2000), TwipsToPixelsY(210));
    const int historyTop = Label1_4->y() + TwipsToPixelsY(210);
    MSFlexGrid2->setGeometry(right, historyTop, std::max(40, Frame1->x() - right - TwipsToPixelsX(45)),
                             std::max(40, H - S - historyTop - gap));
    Text1->resize(MSFlexGrid2->width(), opinionHeight);
    const int noteTop = Frame1->y() - noteHeight - TwipsToPixelsY(45);
    Label1_5->setGeometry(right, noteTop - TwipsToPixelsY(240), TwipsToPixelsX(1500), TwipsToPixelsY(240));
    Label1_0->setGeometry(right, TwipsToPixelsY(60), std::max(40, W - right - TwipsToPixelsX(90)), TwipsToPixelsY(240));
    const int gridTop = Label1_0->geometry().bottom() + gap;
    // Gets the height left between the sheet label and the note's label, so it takes up most of
    // the change when the window is resized.
    MSFlexGrid1->setGeometry(right, gridTop, std::max(40, W - right - TwipsToPixelsX(90)),
                             std::max(40, Label1_5->y() - gridTop - gap));
    Text2->setGeometry(right, noteTop, MSFlexGrid1->width(), noteHeight);
}

} // namespace approvals::gui

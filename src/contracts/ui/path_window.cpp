/*
 * Shows the routing path of one contract as a grid of steps and lets the user add, delete or move
 * a step. The contract number comes in as a dynamic property that must be set before the window is
 * shown, because showing it triggers the load. The load fills the department tree, stores the
 * count of routed steps in the department box's Tag, then builds the grid, which colours that many
 * leading lines. Edits go to the database first, and the grid is then rebuilt from what was
 * stored. Delete and move find their step through the row id kept in a zero-width column.
 */
#include "path_window.h"

#include "ui_common.h"
#include "common/depttree.h"
#include "common/session.h"
#include "contracts/contract_paths.h"
#include "contracts/countersign.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace contracts::gui {

frm合同流转路径修改::frm合同流转路径修改(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("合同流转路径修改"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    QFont f(QStringLiteral("微软雅黑"));
    f.setPointSize(9);
    setFont(f);
    setFixedSize(tx(7200), ty(5100));

    auto *l21 = new QLabel(QStringLiteral("部门"), this);
    place(l21, 270, 150, 420, 285);
    Text13 = new QLineEdit(this);
    place(Text13, 705, 90, 3420, 375);
    Text13->setProperty("Tag", QStringLiteral("0"));
    // Lies inside the right end of Text13 (3840 to 4095 within 705 to 4125), so it must be created
    // after it: later siblings stack on top and get the clicks.
    Command3 = new QPushButton(QStringLiteral("▼"), this);
    place(Command3, 3840, 120, 255, 315);
    auto *l22 = new QLabel(QStringLiteral("岗位"), this);
    place(l22, 270, 570, 420, 285);
    Combo5 = new QComboBox(this);
    Combo5->setEditable(true);
    place(Combo5, 705, 510, 3420, 375);
    Check1 = new QCheckBox(QStringLiteral("单级流转"), this);
    Check1->setEnabled(false);
    place(Check1, 270, 1005, 1100, 285);
    auto *l23 = new QLabel(QStringLiteral("环节序号"), this);
    place(l23, 1380, 1005, 840, 285);
    Text14 = new QLineEdit(this);
    Text14->setEnabled(false);
    place(Text14, 2220, 945, 675, 375);
    Check2 = new QCheckBox(QStringLiteral("决策权"), this);
    place(Check2, 3195, 1005, 1000, 285);
    MSFlexGrid1 = new platform::FlexGrid(this);
    place(MSFlexGrid1, 45, 1380, 7065, 3000);
    MSFlexGrid1->setCols(8);
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setFormatString(QStringLiteral("^序  |<合同编号|<部门|<岗位|<决策权|环节序号|流转方式|"));
    // Column 7 holds the path row's id. It has no width but stays readable for currentPathId().
    MSFlexGrid1->setColWidth(7, 0);
    QFont arrows(QStringLiteral("宋体"));
    for (int i = 0; i < 2; ++i) {
        // Index 0 is up and 1 is down; Command32_Click takes the direction from the same index.
        Command32[i] = new QPushButton(i == 0 ? QStringLiteral("↑") : QStringLiteral("↓"), this);
        Command32[i]->setFont(arrows);
        place(Command32[i], i == 0 ? 4725 : 5055, 4590, 315, 345);
    }
    Command6 = new QPushButton(QStringLiteral("添加"), this);
    place(Command6, 5415, 4590, 720, 345);
    Command8 = new QPushButton(QStringLiteral("删除"), this);
    place(Command8, 6165, 4590, 720, 345);
    // The tree drops over the window below the department box.
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    place(TreeView1, 30, 480, 5490, 3660);
    TreeView1->hide();

    connect(Command3, &QPushButton::clicked, this, [this] {
        TreeView1->setVisible(!TreeView1->isVisible());
        TreeView1->raise();
    });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *n) {
        if (!n)
            return;
        // Setting the text fires Text13_Change, which loads the posts of the picked department.
        Text13->setText(n->text(0));
        TreeView1->hide();
    });
    connect(Text13, &QLineEdit::textChanged, this, [this] { Text13_Change(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(Command32[i], &QPushButton::clicked, this, [this, i] { Command32_Click(i); });
    connect(MSFlexGrid1, &platform::FlexGrid::Click, this, [this](int r, int) { selectLine(r); });
}

frm合同流转路径修改::~frm合同流转路径修改() = default;

QString frm合同流转路径修改::contractNo() const
{
    // A property that was never set gives an invalid QVariant, and only then is Tag used. One set
    // to an empty string is still valid and is returned as it is.
    const QVariant no = property("合同编号");
    return no.isValid() ? no.toString() : property("Tag").toString();
}

int frm合同流转路径修改::routedCount() const { return Text13->property("Tag").toInt(); }

void frm合同流转路径修改::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A window whose loading failed is closing: it reads no more.
    if (!ui::LoadFailed(this))
        Form_Activate();
}

// Runs on each show event unless loading has failed, so showing the window again reads everything
// afresh.
void frm合同流转路径修改::Form_Activate()
{
    // The tree and the routed count: a window that could not read them closes.
    const bool loaded = ui::LoadWindow(this, [this] {
        加载部门树();
        // The opener hands over only the contract: the routed count is the
        // number of leading steps that already have their routing step.
        Text13->setProperty("Tag", QString::number(RoutedCount(db::main(), contractNo())));
    }, [](const std::exception &e) {
        ErrorBox(db::DescriptionOf(e));
    });
    if (!loaded)
        return;
    // Must follow the load, since the colouring reads the routed count stored there.
    刷新流转路径();
    try {
        // No path rows yet: an empty multi-stage path.
        const bool single = SingleStageRouting(db::main(), contractNo()).value_or(false);
        // The box is disabled for the user, so it only mirrors the stored mode; Command6_Click
        // passes it on as the mode of a new step. In single-stage mode both move buttons are off.
        Check1->setChecked(single);
        Command32[0]->setEnabled(!single);
        Command32[1]->setEnabled(!single);
    } catch (const db::Error &e) {
        ErrorBox(e.description());
    }
}

void frm合同流转路径修改::加载部门树()
{
    common::DepartmentTreeOptions options;
    options.employeeNo = SessionEmployeeNo;
    options.childrenOnExpand = true;
    // Kept as a member because 加载下级部门 adds nodes through it later; each activation replaces it.
    m_tree = std::make_unique<common::DepartmentTree>(TreeView1, options);
    m_tree->LoadDepartmentTree(db::main());
    TreeView1->collapseAll();
}

void frm合同流转路径修改::加载下级部门(const QString &parentCode, bool nonDailyRight)
{
    if (m_tree)
        m_tree->AddChildDepartments(parentCode, nonDailyRight);
}

// Empties the grid down to its heading before reading, so a failed read leaves no old steps on
// view. Redraw is switched back on after the catch, which covers that case too.
void frm合同流转路径修改::刷新流转路径()
{
    const int routed = routedCount();
    MSFlexGrid1->setRedraw(false);
    MSFlexGrid1->setRows(1);
    try {
        const QList<PathRow> rows = ReadPath(db::main(), contractNo());
        const QString no = contractNo();
        platform::FlexGridRows list(MSFlexGrid1->Cols());
        list.reserve(int(rows.size()), 10);
        int line = 0;
        for (const PathRow &p : rows) {
            const QString cells[] = {QString::number(++line),
                                     no,
                                     p.deptCode + QLatin1Char(' ') + p.deptName,
                                     p.postCode + QLatin1Char(' ') + p.postName,
                                     p.decisionRight ? QStringLiteral("有") : QStringLiteral("无"),
                                     QString::number(p.stepNo),
                                     p.singleStage ? QStringLiteral("单级流转") : QStringLiteral("多级流转"),
                                     QString::number(p.id)};
            list.addRow();
            for (int c = 0; c < int(std::size(cells)); ++c)
                list.setText(c, cells[c]);
        }
        MSFlexGrid1->Fill(list);
        FitRows(MSFlexGrid1, 1, 0, 6, font(), false);
        for (int r = 1; r <= qMin(routed, line); ++r)
            for (int c = 0; c <= 6; ++c)
                MSFlexGrid1->setCellBackColor(r, c, RoutedColour);
        // Leaves the last line current; callers that want another line must select it after the
        // rebuild.
        if (line > 0)
            MSFlexGrid1->setRow(line);
    } catch (const db::Error &e) {
        ErrorBox(e.description());
    }
    MSFlexGrid1->setRedraw(true);
}

void frm合同流转路径修改::Text13_Change()
{
    Combo5->clear();
    Combo5->setEditText(QString());
    if (Text13->text().trimmed().isEmpty())
        return;
    try {
        Combo5->addItems(DepartmentPostItems(db::main(), CodeOf(Text13->text())));
        // Filling an empty combo box makes its first item current. Undoing that leaves the post
        // blank until the user picks or types one.
        Combo5->setCurrentIndex(-1);
        Combo5->setEditText(QString());
    } catch (const db::Error &e) {
        ErrorBox(e.description());
    }
}

void frm合同流转路径修改::selectLine(int line)
{
    if (line < 1 || line >= MSFlexGrid1->Rows())
        return;
    MSFlexGrid1->setRow(line);
    MSFlexGrid1->setCol(0);
    MSFlexGrid1->setColSel(MSFlexGrid1->Cols() - 1);
}

// Returns 0 when no step is current or its id cell is not a number; delete and move then do
// nothing.
qint64 frm合同流转路径修改::currentPathId() const
{
    const int line = MSFlexGrid1->Row();
    bool ok = false;
    const qint64 id = line >= 1 && line < MSFlexGrid1->Rows() ? MSFlexGrid1->TextMatrix(line, 7).toLongLong(&ok) : 0;
    return ok ? id : 0;
}

void frm合同流转路径修改::Command6_Click()
{
    PathChange c;
    try {
        c = AddPathStep(db::main(), contractNo(), Text13->text(), Combo5->currentText(), Check2->isChecked(),
                        Check1->isChecked());
    } catch (const db::Error &e) {
        ErrorBox(e.description());
        return;
    }
    // A refused step leaves the grid and the entries untouched, so the user can correct them and
    // try again.
    if (!c.done) {
        ErrorBox(c.message);
        return;
    }
    刷新流转路径();
}

void frm合同流转路径修改::Command8_Click()
{
    // Remembered before the rebuild, which moves the current row to the last line.
    const int line = MSFlexGrid1->Row();
    const qint64 id = currentPathId();
    if (id == 0)
        return;
    PathChange c;
    try {
        c = DeletePathStep(db::main(), contractNo(), id);
    } catch (const db::Error &e) {
        ErrorBox(e.description());
        return;
    }
    if (!c.done)
        ErrorBox(c.message);
    // Also runs after a refusal, so the grid shows what is stored now.
    刷新流转路径();
    selectLine(qMin(line, MSFlexGrid1->Rows() - 1));
}

void frm合同流转路径修改::Command32_Click(int index)
{
    const qint64 id = currentPathId();
    if (id == 0)
        return;
    PathChange c;
    try {
        c = MovePathStep(db::main(), contractNo(), id, index == 0);
    } catch (const db::Error &e) {
        ErrorBox(e.description());
        return;
    }
    if (!c.done) {
        ErrorBox(c.message);
        return;
    }
    刷新流转路径();
    // The target step's line (step numbers equal line numbers).
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r)
        if (MSFlexGrid1->TextMatrix(r, 5).toInt() == c.targetStep) {
            // Keeps the moved step selected, so pressing the arrow again moves the same one.
            selectLine(r);
            break;
        }
}

// Only registers factories under one name; each opening builds a new window, which needs its
// contract property set before it is shown.
void RegisterPathWindow()
{
    platform::RegisterDialog(PathWindowName, [] { return new frm合同流转路径修改; });
    // Also as a window of its own in the main window (opened by name).
    platform::RegisterWindow(PathWindowName, [] { return new frm合同流转路径修改; }, true);
}

} // namespace contracts::gui

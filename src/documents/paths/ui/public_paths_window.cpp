/*
 * Edits stored routing paths: a drop-down picks a path, a grid shows its steps, and a department
 * tree supplies the posts that fill them. One class serves both as a window of its own and as a
 * panel embedded in another window, and the owner in its options decides whose paths are listed.
 * Loading has to run before there is anything to pick; the window arranges that itself, while an
 * embedded editor waits for its host to call load(). Choosing a path sets m_chosen, where 0 means
 * none, and the step edits depend on it. Edits go straight to the database, after which the list
 * or grid is read again.
 */
#include "public_paths_window.h"

#include "common/depttree.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QVBoxLayout>

namespace documents::paths {

void RegisterPathScreens()
{
    platform::ScreenInfo info;
    // A window of its own owned by the main window: it stays in front of it.
    info.create = [] {
        // The main area is looked up when the window is opened, not when the screen is registered;
        // with no area yet, the window simply gets no parent.
        QMdiArea *area = platform::ScreenRegistry::instance().mdiArea();
        return new gui::frm公共流转路径设置(area ? area->window() : nullptr);
    };
    info.ownWindow = true;
    platform::ScreenRegistry::instance().add(gui::PublicPathScreen, info);
}

namespace gui {

using platform::FlexGrid;

namespace {

// A real button rather than a label, so setEnabled(false) both greys it and stops its clicks;
// delete and rename rely on this while no path is chosen.
QPushButton *linkLabel(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: blue; border: none; } QPushButton:disabled { color: gray; }"));
    return b;
}

// Slots end their try blocks here because an exception must not escape into Qt's event loop. The
// text is decoded as UTF-8.
void failure(const std::exception &e)
{
    ui::MsgBox(QString::fromUtf8(e.what()), ui::vbOKOnly | ui::vbInformation);
}

// Zero-width column holding each step's database ID. The blank entry row leaves it empty, which
// reads back as 0.
constexpr int kIdCol = 7;

} // namespace

frm公共流转路径设置::frm公共流转路径设置(QWidget *parent, PathEditorOptions options)
    : QWidget(parent), m_options(std::move(options))
{
    auto *root = new QVBoxLayout(this);
    if (m_options.embedded) {
        // The personal editor lies over the drafting window as a panel.
        setObjectName(QStringLiteral("Picture14"));
        setAutoFillBackground(true);
        // A QWidget subclass paints the border and background of its style sheet only with this
        // attribute. The sheet below selects by object name, so the border stays off the child
        // controls and the two names must agree.
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#Picture14 { border: 1px solid black; background-color: palette(window); }"));
        auto *title = new QLabel(QStringLiteral("自定义流转环节设置"), this);
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        root->addWidget(title);
    } else {
        setObjectName(PublicPathScreen);
        setWindowTitle(QStringLiteral("公共流转路径设置"));
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        setFixedSize(platform::TwipsToPixelsX(8760), platform::TwipsToPixelsY(6480));
    }
    auto *top = new QHBoxLayout;
    Text5 = new QLineEdit(this);
    Text5->setReadOnly(true);
    Picture8_6 = new QPushButton(QStringLiteral("▼"), this);
    Picture8_6->setFixedWidth(28);
    Label1_16 = linkLabel(QStringLiteral("┫ 修改"), this);
    Label1_13 = linkLabel(QStringLiteral("+ 添加"), this);
    Label1_14 = linkLabel(QStringLiteral("× 删除"), this);
    top->addWidget(Text5, 1);
    top->addWidget(Picture8_6);
    top->addWidget(Label1_16);
    top->addWidget(Label1_13);
    top->addWidget(Label1_14);
    root->addLayout(top);
    Label1_17 = new QLabel(QStringLiteral("本流转环节设定为 逐级流转"), this);
    root->addWidget(Label1_17);
    auto *gridRow = new QHBoxLayout;
    MSFlexGrid3 = new FlexGrid(this);
    gridRow->addWidget(MSFlexGrid3, 1);
    Picture8_7 = new QPushButton(QStringLiteral("…"), this);
    Picture8_7->setFixedWidth(28);
    Picture8_7->setToolTip(QStringLiteral("选择岗位"));
    gridRow->addWidget(Picture8_7, 0, Qt::AlignTop);
    root->addLayout(gridRow, 1);
    Label1_0 = linkLabel(m_options.embedded ? QStringLiteral("返回") : QStringLiteral("关闭"), this);
    root->addWidget(Label1_0, 0, Qt::AlignRight);

    // List2, TreeView1 and Picture15 belong to no layout: they float over the other controls, so
    // whoever shows them must set their geometry and raise them first.
    List2 = new QListWidget(this);
    List2->hide();
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->hide();

    Picture15 = new QFrame(this);
    static_cast<QFrame *>(Picture15)->setFrameShape(QFrame::Box);
    Picture15->setAutoFillBackground(true);
    auto *nb = new QGridLayout(Picture15);
    nb->addWidget(new QLabel(QStringLiteral("名称"), Picture15), 0, 0);
    Text6 = new QLineEdit(Picture15);
    nb->addWidget(Text6, 0, 1, 1, 3);
    Check2 = new QCheckBox(QStringLiteral("逐级流转"), Picture15);
    nb->addWidget(Check2, 1, 1);
    Label1_19 = linkLabel(QStringLiteral("确定"), Picture15);
    Label1_20 = linkLabel(QStringLiteral("取消"), Picture15);
    nb->addWidget(Label1_19, 1, 2);
    nb->addWidget(Label1_20, 1, 3);
    Picture15->hide();

    MSFlexGrid3->setCols(8);
    MSFlexGrid3->setRows(2);
    MSFlexGrid3->setFixedRows(1);
    MSFlexGrid3->setFixedCols(1);
    const char *heads[] = {"序", "部门", "岗位", "姓名", "操作", "操作", "操作", ""};
    const int widths[] = {400, 2200, 2600, 1000, 600, 350, 350, 0};
    for (int c = 0; c < 8; ++c) {
        MSFlexGrid3->setTextMatrix(0, c, QString::fromUtf8(heads[c]));
        MSFlexGrid3->setColWidth(c, widths[c]);
        MSFlexGrid3->setColAlignmentFixed(c, FlexGrid::flexAlignCenterCenter);
    }
    // Equal neighbours in the heading row merge, so the three 操作 headings appear as one over the
    // delete, up and down columns.
    MSFlexGrid3->setMergeCells(FlexGrid::flexMergeRestrictRows);
    MSFlexGrid3->setMergeRow(0, true);
    // No path is chosen yet; ChoosePath enables both.
    Label1_14->setEnabled(false);
    Label1_16->setEnabled(false);

    QObject::connect(Picture8_6, &QPushButton::clicked, this, [this] {
        List2->setGeometry(Text5->x(), Text5->y() + Text5->height(), Text5->width(), 160);
        List2->setVisible(!List2->isVisible());
        List2->raise();
    });
    // Toggles the tree over the right two thirds of the grid: a grid 600 wide at x 10 puts it at x
    // 210, 400 wide. The place is worked out on each click because the layout may have moved the
    // grid.
    QObject::connect(Picture8_7, &QPushButton::clicked, this, [this] {
        TreeView1->setGeometry(MSFlexGrid3->x() + MSFlexGrid3->width() / 3, MSFlexGrid3->y(), MSFlexGrid3->width() * 2 / 3,
                               MSFlexGrid3->height());
        TreeView1->setVisible(!TreeView1->isVisible());
        TreeView1->raise();
    });
    QObject::connect(List2, &QListWidget::itemClicked, this, [this](QListWidgetItem *i) { List2_Click(List2->row(i)); });
    QObject::connect(Label1_13, &QPushButton::clicked, this, [this] { showNameBox(false); });
    QObject::connect(Label1_16, &QPushButton::clicked, this, [this] { showNameBox(true); });
    QObject::connect(Label1_14, &QPushButton::clicked, this, [this] {
        if (删除流转路径())
            ui::MsgBox(QStringLiteral("删除完成"));
    });
    QObject::connect(Label1_19, &QPushButton::clicked, this, [this] { confirmName(); });
    QObject::connect(Label1_20, &QPushButton::clicked, Picture15, &QWidget::hide);
    QObject::connect(Label1_0, &QPushButton::clicked, this, [this] {
        if (m_options.embedded)
            hide();
        else
            close();
    });
    QObject::connect(MSFlexGrid3, &FlexGrid::Click, this, [this](int r, int c) { MSFlexGrid3_Click(r, c); });
    // A department is queried for posts only while its tag is empty, so one already tagged is not
    // filled twice. Which posts appear depends on whether the editor is embedded.
    QObject::connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) {
        if (common::IsDepartmentNode(node) && common::NodeTag(node).isEmpty())
            try {
                m_tree->添加岗位信息(common::NodeKey(node), 0,
                                   m_options.embedded ? common::PostNodes::DraftRecipients : common::PostNodes::PublicPathPosts);
                node->setExpanded(true);
            } catch (const std::exception &e) {
                failure(e);
            }
    });
    QObject::connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *n) { TreeDoubleClick(n); });

    m_tree = std::make_unique<common::DepartmentTree>(TreeView1);
    if (!m_options.embedded)
        ui::LoadWindow(this, [this] { load(); });
}

// Lets exceptions through to the caller, unlike 刷新流转路径, which reports them itself.
void frm公共流转路径设置::load()
{
    读取流转路径();
    m_tree->LoadDepartmentTree();
}

// Keeps List2 and m_paths in step: row i of the list is m_paths[i], which ChoosePath depends on.
// Both are emptied before the query, so a failed read leaves no stale rows. m_chosen is not
// touched; code that rereads after an edit chooses a path again or zeroes it beforehand.
void frm公共流转路径设置::读取流转路径()
{
    List2->clear();
    m_paths.clear();
    Text5->clear();
    m_paths = ListPaths(db::main(), m_options.owner, false);
    for (const CustomPath &p : m_paths)
        List2->addItem(p.name);
}

// Defined here because destroying the unique_ptr needs the full DepartmentTree type, which
// depttree.h provides.
frm公共流转路径设置::~frm公共流转路径设置() = default;

void frm公共流转路径设置::刷新流转路径()
{
    try {
        读取流转路径();
    } catch (const std::exception &e) {
        failure(e);
    }
}

// One box serves adding and renaming; m_renameMode remembers which until confirmName reads it.
// Renaming needs a chosen path.
void frm公共流转路径设置::showNameBox(bool rename)
{
    if (rename && m_chosen == 0)
        return;
    m_renameMode = rename;
    // At least 360 wide, so the box still fits its controls over a narrow field: a field of 250
    // gives 360, one of 500 gives 500.
    Picture15->setGeometry(Text5->x(), Text5->y(), std::max(Text5->width(), 360), 80);
    if (rename) {
        Text6->setText(Text5->text());
        // Renaming starts from the path's stored mode, so it changes only
        // what the user changes.
        for (const CustomPath &p : m_paths)
            if (p.id == m_chosen)
                Check2->setChecked(!p.parallel);
    } else {
        Text6->clear();
    }
    Picture15->show();
    Picture15->raise();
    Text6->setFocus();
}

// Picks the procedure by mode and owner. The box closes only on success, so a refused name stays
// there to be corrected.
void frm公共流转路径设置::confirmName()
{
    const bool own = m_options.owner != kPublicOwner;
    const bool ok = m_renameMode ? (own ? 自定义流转路径更名() : 流转路径更名()) : (own ? 添加自定义流转路径() : 添加流转路径());
    if (ok)
        Picture15->hide();
}

// A refusal comes back as a result with its text, while a database failure arrives as an
// exception; both return false and keep the name box open.
bool frm公共流转路径设置::添加流转路径()
{
    try {
        const PathWrite w = CreatePath(db::main(), m_options.owner, Text6->text(), Check2->isChecked());
        if (!w.ok) {
            ui::MsgBox(w.refusal);
            return false;
        }
        刷新流转路径();
        // The new path is found by its ID, since its place in the reread list is up to ListPaths.
        for (int i = 0; i < m_paths.size(); ++i)
            if (m_paths[i].id == w.id)
                List2_Click(i);
        if (pathsChanged)
            pathsChanged();
        return true;
    } catch (const std::exception &e) {
        failure(e);
        return false;
    }
}

// Stores the routing mode along with the name: a ticked Check2 means step by step, the opposite of
// the path's parallel flag. The path is then chosen again, because the reread emptied Text5 and
// the mode label may have changed.
bool frm公共流转路径设置::流转路径更名()
{
    if (m_chosen == 0)
        return false;
    try {
        const qint64 id = m_chosen;
        const PathWrite w = RenamePath(db::main(), id, m_options.owner, Text6->text(), Check2->isChecked());
        if (!w.ok) {
            ui::MsgBox(w.refusal);
            return false;
        }
        刷新流转路径();
        for (int i = 0; i < m_paths.size(); ++i)
            if (m_paths[i].id == id)
                List2_Click(i);
        if (pathsChanged)
            pathsChanged();
        return true;
    } catch (const std::exception &e) {
        failure(e);
        return false;
    }
}

// Returns true only after a real deletion; no chosen path, a declined question and a failure all
// give false, so the caller's completion message is not shown for them.
bool frm公共流转路径设置::删除流转路径()
{
    if (m_chosen == 0)
        return false;
    const QString what = m_options.owner == kPublicOwner ? QStringLiteral(" 这个公共流转环节设置？") : QStringLiteral(" 这个自定义流转环节设置？");
    if (ui::MsgBox(QStringLiteral("确认要删除") + Text5->text() + what, ui::vbYesNo) != ui::vbYes)
        return false;
    try {
        DeletePath(db::main(), m_chosen);
    } catch (const std::exception &e) {
        failure(e);
        return false;
    }
    // The ID is dropped before the reread, so grid clicks and tree double-clicks no longer act on
    // the deleted path.
    m_chosen = 0;
    刷新流转路径();
    // One row means the heading alone, without even the blank entry row.
    MSFlexGrid3->setRows(1);
    TreeView1->hide();
    Label1_14->setEnabled(false);
    Label1_16->setEnabled(false);
    if (pathsChanged)
        pathsChanged();
    return true;
}

// Returns to the state with no path chosen and closes the floating parts. The list of paths is
// kept, not read again.
void frm公共流转路径设置::OpenEmpty()
{
    m_chosen = 0;
    Text5->clear();
    MSFlexGrid3->setRows(1);
    Label1_14->setEnabled(false);
    Label1_16->setEnabled(false);
    TreeView1->hide();
    List2->hide();
    Picture15->hide();
}

// Clears the grid and disables the buttons first, so a row outside the list, such as -1, ends with
// no steps on show.
void frm公共流转路径设置::ChoosePath(int listRow)
{
    MSFlexGrid3->setRows(1);
    Label1_17->setText(QStringLiteral("本流转环节设定为 "));
    Label1_14->setEnabled(false);
    Label1_16->setEnabled(false);
    if (listRow < 0 || listRow >= m_paths.size())
        return;
    const CustomPath &p = m_paths[listRow];
    // Must be set before loadSteps, which reads the steps of this ID.
    m_chosen = p.id;
    // Only moves the highlight: itemClicked comes from mouse clicks, so this does not choose the
    // path a second time.
    List2->setCurrentRow(listRow);
    Label1_17->setText(QStringLiteral("本流转环节设定为 ") + ModeText(p.parallel));
    Text5->setText(p.name);
    List2->hide();
    Label1_14->setEnabled(true);
    Label1_16->setEnabled(true);
    TreeView1->hide();
    loadSteps();
}

// The grid always shows what is stored, and ends with the blank row where a
// new step is entered.
void frm公共流转路径设置::loadSteps()
{
    QList<PathStep> steps;
    try {
        steps = ListSteps(db::main(), m_chosen);
    } catch (const std::exception &e) {
        failure(e);
    }
    MSFlexGrid3->setRedraw(false);
    MSFlexGrid3->setRows(1);
    // Runs one past the last step to make the blank row: three steps fill rows 1 to 3, and row 4
    // gets a number and buttons but no ID.
    for (int i = 0; i <= steps.size(); ++i) {
        const int r = i + 1;
        MSFlexGrid3->setRows(r + 1);
        MSFlexGrid3->setTextMatrix(r, 0, QString::number(r));
        if (i < steps.size()) {
            const PathStep &s = steps[i];
            // Code and name are joined by one space; GridClick splits at the first space to get
            // the name back.
            MSFlexGrid3->setTextMatrix(r, 1, s.deptCode + QStringLiteral(" ") + s.deptName);
            MSFlexGrid3->setTextMatrix(r, 2, s.postCode + QStringLiteral(" ") + s.postName);
            MSFlexGrid3->setTextMatrix(r, 3, s.holder);
            MSFlexGrid3->setTextMatrix(r, kIdCol, QString::number(s.id));
        }
        MSFlexGrid3->setTextMatrix(r, 4, QStringLiteral("删除"));
        MSFlexGrid3->setCellForeColor(r, 4, Qt::red);
        MSFlexGrid3->setTextMatrix(r, 5, QStringLiteral("↑"));
        MSFlexGrid3->setTextMatrix(r, 6, QStringLiteral("↓"));
    }
    // Selects the blank row, so a post double-clicked next is appended unless the user picks
    // another row.
    MSFlexGrid3->setRow(MSFlexGrid3->Rows() - 1);
    MSFlexGrid3->setRedraw(true);
}

void frm公共流转路径设置::GridClick(int row, int col)
{
    TreeView1->hide();
    if (MSFlexGrid3->Rows() <= 1 || m_chosen == 0 || row < 1)
        return;
    const qint64 stepId = MSFlexGrid3->TextMatrix(row, kIdCol).toLongLong();
    if (stepId == 0)
        return; // the blank row holds no step: delete and move do nothing
    try {
        if (col == 4) {
            // Takes everything after the first space, so a name that itself contains spaces stays
            // whole.
            const QString dept = MSFlexGrid3->TextMatrix(row, 1).section(u' ', 1);
            const QString post = MSFlexGrid3->TextMatrix(row, 2).section(u' ', 1);
            if (ui::MsgBox(QStringLiteral("确认要删除") + dept + QStringLiteral(" ") + post, ui::vbYesNo) != ui::vbYes)
                return;
            DeleteStep(db::main(), m_chosen, stepId);
            loadSteps();
        } else if (col == 5 || col == 6) {
            // When MoveStep returns false, the grid stays as it is. After a move, loadSteps has
            // selected the blank row, so the selection is put back on the moved step: row 3 moved
            // up is selected as row 2, and repeated moves can follow it.
            if (MoveStep(db::main(), m_chosen, stepId, col == 5 ? -1 : 1)) {
                loadSteps();
                MSFlexGrid3->setRow(col == 5 ? row - 1 : row + 1);
            }
        }
    } catch (const std::exception &e) {
        failure(e);
        // The stored steps are read again so that the grid does not keep showing a state the
        // failed edit may have left behind.
        loadSteps();
    }
}

// Puts a post into the path at the grid's selected row: a row holding a step gets its post
// replaced, while the blank row, or no step row at all, appends a new one.
void frm公共流转路径设置::TreeDoubleClick(QTreeWidgetItem *node)
{
    if (!node || !common::IsPostNode(node) || m_chosen == 0)
        return;
    try {
        const auto post = PostAsStep(db::main(), common::NodeCode(node));
        // A post that yields no step changes nothing, and the tree stays open for another choice.
        if (!post)
            return;
        const int row = MSFlexGrid3->Row();
        const qint64 stepId = row >= 1 ? MSFlexGrid3->TextMatrix(row, kIdCol).toLongLong() : 0;
        if (stepId == 0)
            AppendStep(db::main(), m_chosen, *post);
        else
            ReplaceStepPost(db::main(), stepId, *post);
    } catch (const std::exception &e) {
        failure(e);
    }
    // Runs after a reported failure too. It also moves the selection to the blank row, so after a
    // replacement the next post is appended unless a step is selected again.
    loadSteps();
    TreeView1->hide();
}

} // namespace gui
} // namespace documents::paths

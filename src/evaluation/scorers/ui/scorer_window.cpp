/*
 * Builds the dialog where an evaluation item's groups get their weights and scorers, and steers
 * the user through it. The item and scheme arrive as dynamic properties, which must be set before
 * the first show, because that is when everything is read. A click in the weight grid lays an
 * editor or a settings button over the cells; the button refreshes the chosen group's panel and
 * brings it to the front of the stack. The floating department tree serves several panels and
 * writes into the box named by its tag, and a changed department reloads the posts.
 */
#include "scorer_window.h"

#include "scorer_ui_common.h"

#include "common/depttree.h"
#include "common/inputfilters.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "platform/vb.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace evaluation::scorers::gui {

namespace {

// The hook is a local static, so it exists from the first call on, however early in start-up that
// comes.
std::function<void()> &beepHook()
{
    static std::function<void()> hook;
    return hook;
}

// A box with a dot in it: free (no dot), red or grey.
QPixmap markPicture(const QColor &dot)
{
    QPixmap p(14, 14);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QColor(96, 96, 96));
    g.setBrush(Qt::white);
    g.drawRect(1, 1, 11, 11);
    // An invalid colour, such as QColor() gives, leaves the box empty; that is the picture for a
    // free row.
    if (dot.isValid()) {
        g.setPen(Qt::NoPen);
        g.setBrush(dot);
        g.drawEllipse(QPointF(7, 7), 3.5, 3.5);
    }
    return p;
}

QLabel *title(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// Passing an empty function brings back the system tone, since Beep tests the hook before calling
// it.
void SetBeepHook(std::function<void()> hook) { beepHook() = std::move(hook); }

void Beep()
{
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

frm考评数据输入部门设置::frm考评数据输入部门设置(QWidget *parent) : QDialog(parent)
{
    setObjectName(ScorerDialogName);
    setWindowTitle(QStringLiteral("考评数据输入部门设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(1000, 640);
    // The index is the mark's number, 0 free, 1 red and 2 grey, and setRowMark picks the picture
    // by it.
    Image1[0] = markPicture(QColor());
    Image1[1] = markPicture(QColor(220, 30, 30));
    Image1[2] = markPicture(QColor(150, 150, 150));

    auto *outer = new QHBoxLayout(this);
    Picture2 = new QWidget(this);
    Picture2->setFixedWidth(300);
    outer->addWidget(Picture2);
    Right = new QWidget(this);
    outer->addWidget(Right, 1);
    auto *rightLayout = new QVBoxLayout(Right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    Panels = new QStackedWidget(Right);
    rightLayout->addWidget(Panels);
    // The empty page is shown while no group's panel is open.
    Picture8 = new QWidget(Panels);
    Panels->addWidget(Picture8);

    buildWeightsPanel();
    // Group and composition are set before the panels are built, because buildRangePanel puts its
    // new boxes straight into the composition array.
    Upper.group = UpperGroup;
    Upper.composition = Text3;
    Lower.group = LowerGroup;
    Lower.composition = Text12;
    buildRangePanel(Upper, QStringLiteral("上评组评分部门及岗位设置"));
    buildRangePanel(Lower, QStringLiteral("下评组评分部门及岗位设置"));
    buildIndependentPanel();
    buildPeerSelfPanels();
    buildAreasPanel();
    buildCopyStrip();

    // The tree and the list are children of the right side but in no layout, so they can float
    // over whichever panel is open.
    TreeView1 = new QTreeWidget(Right);
    TreeView1->setHeaderHidden(true);
    TreeView1->hide();
    List3 = new QListWidget(Right);
    List3->hide();
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node, int) { TreeView1_NodeClick(node); });
    connect(List3, &QListWidget::itemClicked, this, [this](QListWidgetItem *) { List3_Click(); });
    Panels->setCurrentWidget(Picture8);
}

void frm考评数据输入部门设置::buildWeightsPanel()
{
    auto *l = new QVBoxLayout(Picture2);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(title(QStringLiteral("考评组别权重设置"), Picture2));
    MSFlexGrid1 = new platform::FlexGrid(Picture2);
    MSFlexGrid1->setCols(3);
    MSFlexGrid1->setFixedCols(0);
    MSFlexGrid1->setFormatString(QStringLiteral("<组别        |>权重        |^评分设置      "));
    // One heading and five groups in the order of GroupOrder. The row number is what
    // Command4_Click uses to tell the groups apart.
    MSFlexGrid1->setRows(6);
    MSFlexGrid1->setColWidth(0, 1000);
    MSFlexGrid1->setColWidth(1, 1300);
    MSFlexGrid1->setColWidth(2, 1700);
    for (int r = 1; r <= 5; ++r)
        MSFlexGrid1->setTextMatrix(r, 0, GroupOrder[r - 1]);
    MSFlexGrid1->setMinimumHeight(180);
    l->addWidget(MSFlexGrid1);
    auto *total = new QHBoxLayout;
    total->addWidget(new QLabel(QStringLiteral("权重合计"), Picture2));
    Text1 = new QLineEdit(QStringLiteral("100"), Picture2);
    Text1->setReadOnly(true);
    Text1->setAlignment(Qt::AlignRight);
    total->addWidget(Text1);
    total->addWidget(new QLabel(QStringLiteral("%"), Picture2));
    l->addLayout(total);
    Command1 = new QPushButton(QStringLiteral("权重保存"), Picture2);
    Command2 = new QPushButton(QStringLiteral("复制考评数据输入部门"), Picture2);
    Command18 = new QPushButton(QStringLiteral("考评对象区域设置"), Picture2);
    Command22 = new QPushButton(QStringLiteral("区域设置应用到全部项目"), Picture2);
    cmd_exit = new QPushButton(QStringLiteral("退出"), Picture2);
    for (QPushButton *b : {Command1, Command2, Command18, Command22, cmd_exit})
        l->addWidget(b);
    l->addStretch();

    // The editor and the button stand outside the layout; MSFlexGrid1_Click moves them over the
    // clicked row.
    Text2 = new QLineEdit(Picture2);
    // Digits with at most one point are accepted, so "12", "12." and ".5" pass, and so does an
    // empty box.
    Text2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*(\\.[0-9]*)?$")), Text2));
    Text2->installEventFilter(this);
    Text2->hide();
    Command4 = new QPushButton(QStringLiteral("去设置"), Picture2);
    Command4->adjustSize();
    Command4->hide();

    connect(MSFlexGrid1, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid1_Click(); });
    // The editor does not move with the rows, so after scrolling it would lie over the wrong cell.
    connect(MSFlexGrid1, &platform::FlexGrid::Scroll, this, [this] { Text2->hide(); });
    connect(Text2, &QLineEdit::textChanged, this, [this](const QString &t) {
        // MSFlexGrid1_Click fills the box while it is hidden, and that must not be written back as
        // if typed. Once the box is visible, each change goes straight into the grid cell and the
        // total.
        if (Text2->isHidden())
            return;
        MSFlexGrid1->setTextMatrix(MSFlexGrid1->Row(), MSFlexGrid1->Col(), t);
        Text1->setText(PlainNumber(组别权重合计()));
    });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(cmd_exit, &QPushButton::clicked, this, [this] { reject(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command18, &QPushButton::clicked, this, [this] { Command18_Click(); });
    connect(Command22, &QPushButton::clicked, this, [this] { Command22_Click(); });
}

// The values come from properties set by whoever opens the dialog. A property that was never set
// reads as 0 or as an empty string.
qint64 frm考评数据输入部门设置::itemId() const { return property("Tag").toString().toLongLong(); }
QString frm考评数据输入部门设置::schemeType() const { return property("MS1.Tag").toString(); }
QString frm考评数据输入部门设置::itemName() const { return property("Combo6.Tag").toString(); }
qint64 frm考评数据输入部门设置::schemeId() const { return property("Picture2.Tag").toString().toLongLong(); }
bool frm考评数据输入部门设置::twoGroup() const { return IsTwoGroupScheme(property("Picture1.Tag").toString()); }

void frm考评数据输入部门设置::bringForward(QWidget *panel)
{
    panel->show();
    Panels->setCurrentWidget(panel);
}

void frm考评数据输入部门设置::toggleFloating(QWidget *w)
{
    if (w->isVisible()) {
        w->hide();
        return;
    }
    // The tree and the list are placed afresh at each opening, as the window may have been
    // resized. Other widgets must be placed by the caller, as the range list is.
    if (w == TreeView1 || w == List3)
        placeTree();
    w->show();
    w->raise();
}

void frm考评数据输入部门设置::placeTree()
{
    // At most 320 wide and never more than half the right side. With a right side of 700 by 600
    // the tree is 320 by 528 at x 372, y 36; at a width of 500 it is 250 wide.
    const int width = qMin(320, Right->width() / 2);
    const QRect r(Right->width() - width - 8, 36, width, qMax(200, Right->height() - 72));
    TreeView1->setGeometry(r);
    List3->setGeometry(r);
}

void frm考评数据输入部门设置::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Loading happens at the first show only, so showing the same window again keeps its contents.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    Form_Activate();
}

void frm考评数据输入部门设置::Form_Activate()
{
    // A second call while the first is still loading is turned away.
    if (m_activating)
        return;
    m_activating = true;
    // The weights, the departments and the areas are what the saves write
    // back: a dialog that could not read them closes.
    ui::LoadWindow(this, [&] {
        获取组别权重();
        获取对象部门();
        // The department tree is read again when a picker first shows it.
        m_treeStale = true;
        // Selecting the first weight cell by code opens its editor, just as a click would.
        MSFlexGrid1->setRow(1);
        MSFlexGrid1->setCol(1);
        MSFlexGrid1_Click();
        获取区域组设置();
        // This follows the reading of the weights. Cutting the grid to three rows leaves the
        // heading and rows 1 and 2, which keep their meaning in Command4_Click.
        if (twoGroup()) {
            MSFlexGrid1->setRows(3);
            MSFlexGrid1->setTextMatrix(1, 0, UpperGroup);
            MSFlexGrid1->setTextMatrix(2, 0, IndependentGroup);
            Command18->hide();
            Command22->hide();
            MSFlexGrid2->setTextMatrix(0, 1, QStringLiteral("对应管理部门"));
            // The total is that of the two weights shown.
            Text1->setText(PlainNumber(组别权重合计()));
        }
    });
    m_activating = false;
}

// ---- Group weights -----------------------------------------------------------------

void frm考评数据输入部门设置::获取组别权重()
{
    // If nothing is stored the cells stay as they are. Row r shows entry r - 1, and the loop also
    // stops at the grid's end, which comes sooner when only two groups are shown.
    if (const auto g = ReadGroupWeights(db::main(), itemId())) {
        const QStringList states = g->states();
        for (int r = 1; r <= 5 && r < MSFlexGrid1->Rows(); ++r) {
            MSFlexGrid1->setTextMatrix(r, 1, PlainNumber(g->weight[r - 1]));
            MSFlexGrid1->setTextMatrix(r, 2, states[r - 1]);
        }
    }
    Text1->setText(PlainNumber(组别权重合计()));
}

QStringList frm考评数据输入部门设置::weightCells() const
{
    // The result has five entries even when the grid shows two groups: weights 60 and 40 give 60,
    // 40, 0, 0, 0. SaveGroupWeights gets them in this fixed order.
    QStringList cells;
    for (int r = 1; r <= 5; ++r)
        cells.append(r < MSFlexGrid1->Rows() ? MSFlexGrid1->TextMatrix(r, 1) : QStringLiteral("0"));
    return cells;
}

double frm考评数据输入部门设置::组别权重合计() const
{
    // Only the rows on display count here, unlike in weightCells, which pads the list.
    QStringList cells;
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r)
        cells.append(MSFlexGrid1->TextMatrix(r, 1));
    return GroupWeightTotal(cells);
}

int frm考评数据输入部门设置::获取评分部门设置情况(const QString &group) const
{
    return ScorerRowCount(db::main(), itemId(), group);
}

// Choosing a cell closes the open panel, and hiding the editor first keeps the old cell's text
// from reaching the new one. The editor or button is then placed for the chosen row.
void frm考评数据输入部门设置::MSFlexGrid1_Click()
{
    Command4->hide();
    Text2->hide();
    bringForward(Picture8);
    const int row = MSFlexGrid1->Row(), col = MSFlexGrid1->Col();
    if (row < 1 || row >= MSFlexGrid1->Rows())
        return;
    // The rectangle is moved by the grid's own position, because the editor and the button are
    // placed in the grid's parent.
    const QRect cell = MSFlexGrid1->cellRectPixels(row, col).translated(MSFlexGrid1->geometry().topLeft());
    // Weights can be typed for rows 1 and 5 only; the other rows just get the settings button.
    if (col == 1 && (row == 1 || row == 5)) {
        Text2->setGeometry(cell);
        Text2->setText(MSFlexGrid1->TextMatrix(row, col));
        Text2->show();
        Text2->raise();
        Text2->selectAll();
        Text2->setFocus();
    }
    const QRect stateCell = MSFlexGrid1->cellRectPixels(row, 2).translated(MSFlexGrid1->geometry().topLeft());
    // The button is centred on the state cell and may be taller than it. For a cell of 120 by 20
    // and a size hint 24 high it becomes 116 by 24, starting 2 to the right and 2 above.
    Command4->setFixedSize(qMax(20, stateCell.width() - 4), qMax(Command4->sizeHint().height(), stateCell.height()));
    Command4->move(stateCell.left() + (stateCell.width() - Command4->width()) / 2,
                   stateCell.top() + (stateCell.height() - Command4->height()) / 2);
    Command4->show();
    Command4->raise();
}

// Handles keys for the weight editor and the lower group's first part. Returning true swallows a
// key, while false lets the box handle it.
bool frm考评数据输入部门设置::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == Text2) {
        // Return saves the weights and is swallowed; if it went on to the dialog, it could press a
        // default button as well.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Text2->hide();
            Command1_Click();
            return true;
        }
        const QString t = key->text();
        // Keys that give no text, such as the arrows, and the listed editing shortcuts go through
        // to the box.
        if (t.isEmpty() || key->key() == Qt::Key_Backspace || key->matches(QKeySequence::Paste)
            || key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy))
            return false;
        const QChar c = t.at(0);
        if (t.size() == 1 && c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return false;
        if (t == QLatin1String(".")) {
            // A second point is dropped without a tone.
            return Text2->text().contains(QLatin1Char('.')) && !Text2->selectedText().contains(QLatin1Char('.'));
        }
        Beep();
        return true;
    }
    if (watched == Text12[0] && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        Text12_Enter();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frm考评数据输入部门设置::Command1_Click()
{
    Attempt([&] { SaveGroupWeights(db::main(), itemId(), twoGroup(), weightCells()); });
}

// The current row of the weight grid decides the group. Each panel is refreshed before it comes
// forward, so an error that gets this far leaves it closed.
void frm考评数据输入部门设置::Command4_Click()
{
    try {
        switch (MSFlexGrid1->Row()) {
        case 1:
            上评组信息刷新();
            bringForward(Picture3);
            break;
        case 2:
            独评组信息刷新();
            bringForward(Picture4);
            break;
        case 3:
            if (twoGroup()) {
                PlainBox(QStringLiteral("针对供方测评或合同执行情况考评不能设置互评"));
                return;
            }
            互评组信息刷新();
            bringForward(Picture6);
            break;
        case 4:
            if (twoGroup()) {
                PlainBox(QStringLiteral("针对供方测评或合同执行情况考评不能设置自评"));
                return;
            }
            自评组信息刷新();
            bringForward(Picture7);
            break;
        case 5:
            下评组信息刷新();
            // The lower panel opens without a loaded row and outside the add mode, whatever state
            // it was left in.
            Command14->setEnabled(false);
            Command15->setEnabled(false);
            Command11->hide();
            Command12->hide();
            Command13->setText(QStringLiteral("新增"));
            bringForward(Picture5);
            break;
        default:
            break;
        }
    } catch (const db::Error &e) {
        ErrorBox(e.description());
    }
}

// ---- Department and post pickers ---------------------------------------------------------

void frm考评数据输入部门设置::pickerClick(const QString &target)
{
    // For a two-group scheme the upper group chooses from the flat list instead of the department
    // tree.
    if (target == UpperGroup && twoGroup()) {
        toggleFloating(List3);
        return;
    }
    // The tree is read only when it is about to open. After a failure m_treeStale is still true,
    // so the next opening tries again.
    if (m_treeStale && !TreeView1->isVisible()) {
        try {
            刷新部门树();
        } catch (const db::Error &e) {
            ErrorBox(e.description());
        }
    }
    toggleFloating(TreeView1);
    // The tag tells TreeView1_NodeClick which panel's box receives the department.
    TreeView1->setProperty("Tag", target);
}

void frm考评数据输入部门设置::TreeView1_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const QString target = TreeView1->property("Tag").toString();
    QLineEdit *box = target == UpperGroup ? Text4 : target == IndependentGroup ? Text8 : target == LowerGroup ? Text10 : nullptr;
    if (!box)
        return;
    // For Text4 and Text10 this change of text also loads the department's posts.
    box->setText(node->text(0));
    TreeView1->hide();
}

void frm考评数据输入部门设置::List3_Click()
{
    if (!List3->currentItem())
        return;
    Text4->setText(List3->currentItem()->text());
    List3->hide();
}

void frm考评数据输入部门设置::fillPosts(QLineEdit *dept, QComboBox *posts)
{
    // The list is emptied before anything can fail, so the posts of the former department never
    // remain under the new one.
    posts->clear();
    const QString text = dept->text();
    // A typed department without a blank names no department code.
    if (text.trimmed().isEmpty() || !text.contains(QLatin1Char(' ')))
        return;
    try {
        posts->addItems(DepartmentPostItems(db::main(), CodeOf(text)));
    } catch (const db::Error &e) {
        ErrorBox(e.description());
    }
    // Filling an empty combo box selects its first entry. Taking that back makes the user choose,
    // and rangeOkClick refuses to save without a choice.
    posts->setCurrentIndex(-1);
}

void frm考评数据输入部门设置::刷新部门树()
{
    common::DepartmentTreeOptions options;
    options.topPicture = 1;
    options.childPicture = 1;
    // Deeper departments are made as the user opens their parents.
    options.childrenOnExpand = true;
    common::DepartmentTree tree(TreeView1, options);
    tree.LoadDepartmentTree(db::main());
    TreeView1->expandToDepth(0);
    // This comes last, so a load that throws leaves the tree marked for reading again.
    m_treeStale = false;
}

// The mark is kept in the row's data; the picture only shows it. Changes should go through
// setRowMark, which keeps the two together.
int frm考评数据输入部门设置::RowMark(const platform::FlexGrid *grid, int row)
{
    return grid->RowData(row).toInt();
}

// The mark is also the index into Image1, so it must be 0, 1 or 2.
void frm考评数据输入部门设置::setRowMark(platform::FlexGrid *grid, int row, int mark) const
{
    grid->setRowData(row, mark);
    grid->setCellPicture(row, 0, Image1[mark]);
    grid->setCellAlignment(row, 0, platform::FlexGrid::flexAlignCenterCenter);
}

void RegisterScorerWindow()
{
    // What is registered is a factory, so each call of it builds a new dialog without a parent.
    platform::RegisterDialog(ScorerDialogName, [] { return new frm考评数据输入部门设置; });
}

} // namespace evaluation::scorers::gui

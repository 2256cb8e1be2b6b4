/*
 * Maintains the objective-data items and, for each item, the raw-data rows its formula calculates
 * with. A list page and a panel page share one stack; the panel is filled from the list's current
 * row, and its raw rows are read from the database by item number. The raw grid is the working
 * copy: editors change its cells, and saving reads them back. Its zero-width last column holds the
 * row's id, which stays empty until the row is stored. m_addMode decides whether saving the panel
 * inserts or updates, and an item must be stored before its raw rows.
 */
#include "settings_window.h"

#include "objective_ui.h"

#include "common/depttree.h"
#include "evaluation/grid_fill.h"
#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QVBoxLayout>

namespace evaluation::objective::gui {

namespace {

const QStringList HelpLines = {
    QStringLiteral("【说明】"),
    QStringLiteral("1、默认数据是指如果未获得相关数据，考评时考评项目得分值。可以设置为0或任意一个值，但不能超出项目的满分值，如果超出满分值，考评时只取设置的满分值。"),
    QStringLiteral("2、计算公式只有在设置了原始数据后才能编辑。"),
    QStringLiteral("3、原始数据设置中的默认值与考评读取的客观数据无关，只与原始数据按计算公式计算客观数据有关。出现需要采用默认值得原因可能是数据库中没有相应数据，计算时必须有数据才能进行。尤其注意除数不能为0"),
};

} // namespace

// Only builds the widgets; the data is read at the first showEvent. The order matters, since
// buildEditors uses the panel, raw area and grid that buildPanel creates.
frm客观数据设置::frm客观数据设置(QWidget *parent) : QWidget(parent)
{
    setObjectName(SettingsScreen);
    setWindowTitle(QStringLiteral("客观数据设置"));
    resize(960, 600);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 3, 4, 3);
    Pages = new QStackedWidget(this);
    outer->addWidget(Pages);
    buildListPage();
    buildPanel();
    buildEditors();
}

// Defaulted here, where depttree.h is included, so that m_tree can be destroyed with its type
// complete.
frm客观数据设置::~frm客观数据设置() = default;

void frm客观数据设置::buildListPage()
{
    ListPage = new QWidget(Pages);
    auto *v = new QVBoxLayout(ListPage);
    v->setContentsMargins(0, 0, 0, 0);
    MSFlexGrid1 = new platform::FlexGrid(ListPage);
    MSFlexGrid1->setCols(ItemCols);
    // A bar separates columns, and the sign before a title sets its alignment: < for left, ^ for
    // centred. The bar at the end leaves an untitled last column for the id, which Form_Load sets
    // to zero width.
    MSFlexGrid1->setFormatString(QStringLiteral("序  |<客观数据编号|<客观数据名称        |<对象类别|^默认数据|<数据精度|^共用数据|<负责采集部门        |<运算公式|"));
    MSFlexGrid1->setRows(1);
    v->addWidget(MSFlexGrid1, 1);
    auto *bar = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("新增"), ListPage);
    Command2 = new QPushButton(QStringLiteral("修改"), ListPage);
    Command4 = new QPushButton(QStringLiteral("终止"), ListPage);
    Command5 = new QPushButton(QStringLiteral("删除"), ListPage);
    Command3 = new QPushButton(QStringLiteral("退出"), ListPage);
    for (QPushButton *b : {Command1, Command2, Command4, Command5})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(Command3);
    bar->addSpacing(platform::TwipsToPixelsX(300));
    v->addLayout(bar);
    // These three act on a picked row, so they stay disabled until MSFlexGrid1_Click finds one.
    Command2->setEnabled(false);
    Command4->setEnabled(false);
    Command5->setEnabled(false);
    Pages->addWidget(ListPage);

    connect(MSFlexGrid1, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid1_Click(); });
    // What changes an item says so instead while the items are not read.
    const std::pair<QPushButton *, void (frm客观数据设置::*)()> refusing[] = {
        {Command1, &frm客观数据设置::Command1_Click},
        {Command2, &frm客观数据设置::Command2_Click},
        {Command4, &frm客观数据设置::Command4_Click},
        {Command5, &frm客观数据设置::Command5_Click}};
    // The member pointer is copied into the lambda, because the array is gone when this method
    // returns.
    for (const auto &r : refusing)
        ui::ConnectRefusingUnloaded(r.first, this, [this, action = r.second] { (this->*action)(); });
    connect(Command3, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });
}

void frm客观数据设置::buildPanel()
{
    Panel = new QWidget(Pages);
    auto *v = new QVBoxLayout(Panel);
    v->setContentsMargins(platform::TwipsToPixelsX(60), platform::TwipsToPixelsY(45), 0, 0);
    auto *g = new QGridLayout;
    const QStringList labels = {QStringLiteral("客观数据编号"), QStringLiteral("客观数据名称"), QStringLiteral("默认数据"),
                                QStringLiteral("计算公式"), QStringLiteral("数据采集部门"), QStringLiteral("数据精度")};
    // The index fixes the meaning of a box throughout the window: 0 number, 1 name, 2 default
    // value, 3 formula, 4 department, 5 format. The labels list follows the same order, and
    // panelItem reads the boxes back by it.
    for (int i = 0; i < 6; ++i)
        Text1[i] = new QLineEdit(Panel);
    Combo1 = new QComboBox(Panel);
    Combo1->addItems(ObjectCategories);
    // Adding entries to an empty box selects the first one. Index -1 undoes that, so no category
    // is preset.
    Combo1->setCurrentIndex(-1);
    Check1 = new QCheckBox(QStringLiteral("共用数据"), Panel);
    Command14 = new QPushButton(QStringLiteral("…"), Panel);
    Command14->setFixedWidth(28);
    Command6 = new QPushButton(QStringLiteral("编辑"), Panel);
    Command7 = new QPushButton(QStringLiteral("保存"), Panel);
    Command8 = new QPushButton(QStringLiteral("关闭"), Panel);

    g->addWidget(new QLabel(labels[0], Panel), 0, 0);
    g->addWidget(Text1[0], 0, 1);
    g->addWidget(new QLabel(labels[1], Panel), 0, 2);
    g->addWidget(Text1[1], 0, 3, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("对象类别"), Panel), 1, 0);
    g->addWidget(Combo1, 1, 1);
    g->addWidget(new QLabel(labels[2], Panel), 1, 2);
    g->addWidget(Text1[2], 1, 3);
    g->addWidget(new QLabel(labels[5], Panel), 1, 4);
    g->addWidget(Text1[5], 1, 5);
    g->addWidget(new QLabel(labels[4], Panel), 2, 0);
    auto *dept = new QHBoxLayout;
    dept->addWidget(Text1[4], 1);
    dept->addWidget(Command14);
    g->addLayout(dept, 2, 1, 1, 3);
    g->addWidget(Check1, 2, 4);
    g->addWidget(new QLabel(labels[3], Panel), 3, 0);
    g->addWidget(Text1[3], 3, 1, 1, 4);
    g->addWidget(Command6, 3, 5);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(g, 3);
    auto *help = new QLabel(HelpLines.join(QLatin1Char('\n')), Panel);
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color: #800000"));
    top->addWidget(help, 2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(Command7);
    buttons->addWidget(Command8);
    buttons->addStretch();
    top->addLayout(buttons);
    top->addSpacing(platform::TwipsToPixelsX(300));
    v->addLayout(top);

    auto *heading = new QLabel(QStringLiteral("客观原始数据设置"), Panel);
    v->addWidget(heading);
    // A widget of its own for the raw grid and its buttons, so that the cell editors can be placed
    // and clipped within it.
    RawArea = new QWidget(Panel);
    auto *rv = new QVBoxLayout(RawArea);
    const int m = platform::TwipsToPixelsX(60);
    rv->setContentsMargins(m, m, m, platform::TwipsToPixelsY(90));
    MSFlexGrid2 = new platform::FlexGrid(RawArea);
    MSFlexGrid2->setCols(RawCols);
    MSFlexGrid2->setFormatString(QStringLiteral("序 |<编号        |<名称        |<Select语句|<Group语句|<Where语句|<对象编号字段|<对象名称字段|<数据字段  |^默认值|<参数数据格式   |"));
    MSFlexGrid2->setRows(1);
    rv->addWidget(MSFlexGrid2, 1);
    auto *rb = new QHBoxLayout;
    Command9 = new QPushButton(QStringLiteral("新增"), RawArea);
    Command10 = new QPushButton(QStringLiteral("保存"), RawArea);
    Command11 = new QPushButton(QStringLiteral("删除"), RawArea);
    rb->addStretch();
    rb->addWidget(Command9);
    rb->addSpacing(platform::TwipsToPixelsX(45));
    rb->addWidget(Command10);
    rb->addSpacing(platform::TwipsToPixelsX(45));
    rb->addWidget(Command11);
    rb->addStretch();
    rv->addLayout(rb);
    v->addWidget(RawArea, 1);
    Pages->addWidget(Panel);

    // Kept out of the layouts, so it can drop down over the fields below the department box.
    TreeView1 = new QTreeWidget(Panel);
    TreeView1->setHeaderHidden(true);
    TreeView1->hide();

    // What saves an item's panel says so instead while the items are not read.
    const std::pair<QPushButton *, void (frm客观数据设置::*)()> refusing[] = {
        {Command7, &frm客观数据设置::Command7_Click},
        {Command9, &frm客观数据设置::Command9_Click},
        {Command10, &frm客观数据设置::Command10_Click},
        {Command11, &frm客观数据设置::Command11_Click},
        {Command6, &frm客观数据设置::Command6_Click}};
    for (const auto &r : refusing)
        ui::ConnectRefusingUnloaded(r.first, this, [this, action = r.second] { (this->*action)(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command14, &QPushButton::clicked, this, [this] { Command14_Click(); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n, int) { TreeView1_NodeClick(n); });
}

void frm客观数据设置::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_loaded)
        return;
    // Set before loading, so a show event that arrives while Form_Load runs, for example under a
    // message box, does not load a second time.
    m_loaded = true;
    Form_Load();
}

void frm客观数据设置::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutPanel();
}

// Shares out the column widths, in twips, and centres the two floating editors, in pixels. It runs
// again after a resize, a page switch or a fresh item list, since each of these can change the
// widths it measures.
void frm客观数据设置::layoutPanel()
{
    // The formula column of the list takes what the others leave (at least
    // 3500 twips); the three statement columns of the raw grid share theirs.
    int used = 0;
    for (int c = 0; c < ItemCols; ++c)
        if (c != IFormula)
            used += MSFlexGrid1->ColWidth(c);
    const int listWidth = platform::PixelsToTwipsX(MSFlexGrid1->viewport()->width());
    // With a list 14000 twips wide and 9000 used by the other columns, the formula column gets
    // 4940. The 60 twips are kept free at the edge.
    MSFlexGrid1->setColWidth(IFormula, std::max(3500, listWidth - used - 60));
    used = 0;
    for (int c = 0; c < RawCols; ++c)
        if (c != RSelect && c != RGroup && c != RWhere)
            used += MSFlexGrid2->ColWidth(c);
    const int rawWidth = platform::PixelsToTwipsX(MSFlexGrid2->viewport()->width());
    // With 12000 twips and 6000 used, each statement column gets 1980. With 9000 used the share
    // would be 980, so the minimum of 1200 applies and the grid becomes wider than its view.
    const int each = std::max(1200, (rawWidth - used - 60) / 3);
    for (int c : {RSelect, RGroup, RWhere})
        MSFlexGrid2->setColWidth(c, each);
    if (Picture5) {
        // At most 640 by 260 pixels, less in a small area. In an area 900 wide the editor starts
        // at 130.
        const QSize s(std::min(RawArea->width() - 20, 640), std::min(RawArea->height() - 10, 260));
        Picture5->setGeometry((RawArea->width() - s.width()) / 2, (RawArea->height() - s.height()) / 2, s.width(), s.height());
    }
    if (Picture6) {
        const QSize s(std::min(Panel->width() - 20, 640), std::min(Panel->height() - 10, 300));
        // Dividing by 3 places it above the middle: in a panel 600 high, the 300 high editor
        // starts at 100.
        Picture6->setGeometry((Panel->width() - s.width()) / 2, (Panel->height() - s.height()) / 3, s.width(), s.height());
    }
}

// ---- Opening and the item list -------------------------------------------------

void frm客观数据设置::Form_Load()
{
    for (platform::FlexGrid *g : {MSFlexGrid1, MSFlexGrid2}) {
        // The last column carries the id. At zero width it is out of sight, but TextMatrix still
        // reads it.
        g->setColWidth(g->Cols() - 1, 0);
        for (int c = 0; c < g->Cols(); ++c)
            g->setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);
        g->setRows(1);
    }
    // The window opens also when its tree and items cannot be read: it says
    // so, reads them again when the user comes back to it, and changes
    // nothing until then.
    ui::LoadWindowStaysOpen(this, QStringLiteral("客观数据列表"), [this] {
        // Lives inside the lambda, so when a read throws, the pointer is restored before the
        // failure box appears.
        BusyCursor busy;
        加载部门树();
        客观数据列表();
        layoutPanel();
    }, [](const std::exception &e) { ShowFailure(e); });
}

namespace {

// Hands `set` the text of each column of an item's grid row.
template <typename Set> void itemCells(int row, const ObjectiveItem &item, Set set)
{
    set(ISeq, QString::number(row));
    set(INumber, item.number);
    set(IName, item.name);
    set(ICategory, item.category);
    set(IDefault, item.defaultValue);
    set(IFormat, item.format);
    set(IShared, item.shared ? QStringLiteral("是") : QString());
    set(IDept, item.department);
    set(IFormula, item.formula);
    set(IId, QString::number(item.id));
}

} // namespace

// Writes all the columns of one row. The sequence shown is the grid row itself, because the
// heading takes row 0.
void frm客观数据设置::writeItemRow(int row, const ObjectiveItem &item)
{
    itemCells(row, item, [&](int c, const QString &text) { MSFlexGrid1->setTextMatrix(row, c, text); });
}

// Reads the active items into a separate row store and hands that to the grid in one step. If the
// read throws, Fill is not reached and the grid keeps its former rows.
void frm客观数据设置::客观数据列表()
{
    // The rows go from the cursor into the grid's rows, as itemCells lays
    // out an item.
    static constexpr std::pair<int, int> texts[] = {
        {INumber, ItemNumberColumn}, {IName, ItemNameColumn},     {ICategory, ItemCategoryColumn}, {IDefault, ItemDefaultColumn},
        {IFormat, ItemFormatColumn}, {IDept, ItemDeptColumn}, {IFormula, ItemFormulaColumn}};
    const QString yes = QStringLiteral("是");
    platform::FlexGridRows rows(ItemCols);
    char16_t digits[24];
    const db::Statement st = ActiveItemsStatement();
    db::main().read(st.sql, st.params, [&](const db::Cursor &c) {
        rows.addRow();
        rows.setText(ISeq, common::WholeNumberText(rows.rows(), digits));
        for (const auto &[col, at] : texts)
            SetCursorText(rows, col, c, at);
        // An item that is not shared leaves the cell empty. Command2_Click relies on this and
        // ticks Check1 for any text in it.
        if (c.flag(ItemSharedColumn))
            rows.setText(IShared, yes);
        rows.setText(IId, common::WholeNumberText(c.toLong(ItemIdColumn), digits));
    });
    MSFlexGrid1->Fill(rows);
    // Columns widen to their longest text; the formula column takes the rest.
    for (int c = INumber; c < IFormula; ++c)
        MSFlexGrid1->setColWidth(c, std::max(MSFlexGrid1->ColWidth(c), MSFlexGrid1->fittedTextWidth(c)));
    layoutPanel();
}

// Enables the row buttons according to whether a data row is current, then marks the row from its
// name to the last column. A click on the heading or in an empty list disables them.
void frm客观数据设置::MSFlexGrid1_Click()
{
    Pages->setCurrentWidget(ListPage);
    const int row = MSFlexGrid1->Row();
    const bool any = MSFlexGrid1->Rows() > 1 && row >= 1;
    Command2->setEnabled(any);
    Command4->setEnabled(any);
    Command5->setEnabled(any);
    if (!any)
        return;
    MSFlexGrid1->setCol(IName);
    MSFlexGrid1->setColSel(MSFlexGrid1->Cols() - 1);
    MSFlexGrid1->setRowSel(row);
}

// Shared by adding and modifying. It clears what the previous item may have left open: cell
// editors, formula editor, department tree and field choices. layoutPanel comes after the page
// switch, so that it measures the page now showing.
void frm客观数据设置::openPanel(bool add)
{
    m_addMode = add;
    hideEditors();
    Picture6->hide();
    TreeView1->hide();
    List1->clear();
    Pages->setCurrentWidget(Panel);
    layoutPanel();
}

void frm客观数据设置::Command1_Click()
{
    openPanel(true);
    // A placeholder until the item is stored. Command10_Click recognises it and refuses to save
    // raw rows while it stands there.
    Text1[0]->setText(UnsavedItemNumber);
    Text1[0]->setReadOnly(true);
    for (int i : {1, 2, 3, 4})
        Text1[i]->clear();
    Text1[5]->setText(QStringLiteral("0.00"));
    Combo1->setCurrentIndex(-1);
    Command11->setEnabled(false);
    // Cuts the raw grid down to its heading, so the rows of the item edited before do not appear
    // under the new one.
    MSFlexGrid2->setRows(1);
}

// Fills the panel from the current list row and reads its raw rows. The boxes come first because
// 原始数据列表 takes the item number from Text1[0]. The page is switched only after the read succeeds,
// so on failure the user stays on the list with a message.
void frm客观数据设置::Command2_Click()
{
    const int row = MSFlexGrid1->Row();
    if (MSFlexGrid1->Rows() <= 1 || row < 1)
        return;
    Text1[0]->setText(MSFlexGrid1->TextMatrix(row, INumber));
    Text1[0]->setReadOnly(true);
    Text1[1]->setText(MSFlexGrid1->TextMatrix(row, IName));
    Text1[2]->setText(MSFlexGrid1->TextMatrix(row, IDefault));
    Text1[5]->setText(MSFlexGrid1->TextMatrix(row, IFormat));
    Text1[3]->setText(MSFlexGrid1->TextMatrix(row, IFormula));
    Text1[4]->setText(MSFlexGrid1->TextMatrix(row, IDept));
    Check1->setChecked(!MSFlexGrid1->TextMatrix(row, IShared).isEmpty());
    // A category that is not in ObjectCategories gives index -1, which leaves the box without a
    // choice.
    Combo1->setCurrentIndex(int(ObjectCategories.indexOf(MSFlexGrid1->TextMatrix(row, ICategory))));
    try {
        原始数据列表();
    } catch (const std::exception &e) {
        ShowFailure(e);
        return;
    }
    openPanel(false);
}

namespace {

// Collects the panel's boxes into an item for both insert and update. The id is not filled in, so
// it is the number that identifies the item. With no category chosen, the category is empty.
ObjectiveItem panelItem(const frm客观数据设置 *w)
{
    ObjectiveItem i;
    i.number = w->Text1[0]->text();
    i.name = w->Text1[1]->text();
    i.defaultValue = w->Text1[2]->text();
    i.formula = w->Text1[3]->text();
    i.department = w->Text1[4]->text();
    i.format = w->Text1[5]->text();
    i.category = w->Combo1->currentIndex() >= 0 ? w->Combo1->currentText() : QString();
    i.shared = w->Check1->isChecked();
    return i;
}

} // namespace

// Stores the panel as a new item and appends it to the list. The database comes first, so if
// InsertItem throws, neither the number box nor the list has changed.
void frm客观数据设置::新增客观数据()
{
    ObjectiveItem item = InsertItem(db::main(), panelItem(this));
    // Replaces the placeholder with the number assigned on insert. From here on raw rows can be
    // saved, and a later save finds the item by this number.
    Text1[0]->setText(item.number);
    // The old row count is the index of the added row: a heading and three items give 4, and the
    // new item goes into row 4.
    const int row = MSFlexGrid1->Rows();
    MSFlexGrid1->setRows(row + 1);
    writeItemRow(row, item);
    MSFlexGrid1->setRow(row);
}

// Stores the panel, then brings the item's list row up to date. The current row is used if it
// carries the item's number; otherwise the row is searched for by number. If no row matches, the
// item is stored but the list stays as it is.
void frm客观数据设置::修改客观数据()
{
    const ObjectiveItem item = panelItem(this);
    UpdateItem(db::main(), item);
    int row = MSFlexGrid1->Row();
    if (MSFlexGrid1->TextMatrix(row, INumber) != item.number)
        for (int r = 1; r < MSFlexGrid1->Rows(); ++r)
            if (MSFlexGrid1->TextMatrix(r, INumber) == item.number)
                row = r;
    if (row < 1 || MSFlexGrid1->TextMatrix(row, INumber) != item.number)
        return;
    // Ordered like the columns from name to formula, so cells[0] goes to IName and the last one to
    // IFormula. writeItemRow is not used because panelItem has no id and the hidden id cell would
    // be overwritten.
    const QStringList cells = {item.name, item.category, item.defaultValue, item.format,
                               item.shared ? QStringLiteral("是") : QString(), item.department, item.formula};
    for (int c = IName; c <= IFormula; ++c)
        MSFlexGrid1->setTextMatrix(row, c, cells[c - IName]);
}

void frm客观数据设置::Command7_Click()
{
    BusyCursor busy;
    try {
        if (m_addMode) {
            新增客观数据();
            // Cleared only after the insert has succeeded. A failed insert can be tried again as
            // an insert, while a second save of a stored item becomes an update.
            m_addMode = false;
        } else {
            修改客观数据();
        }
    } catch (const std::exception &e) {
        // The message box waits for the user, so the hourglass is taken off first.
        busy.release();
        ShowFailure(e);
    }
}

// Goes back to the list without saving or asking; what was typed but not saved does not reach the
// database.
void frm客观数据设置::Command8_Click() { Pages->setCurrentWidget(ListPage); }

// Ends the current item after a question. The list row goes only when EndItem has returned without
// throwing, so a failure leaves the item visible.
void frm客观数据设置::Command4_Click()
{
    const int row = MSFlexGrid1->Row();
    if (MSFlexGrid1->Rows() <= 1 || row < 1)
        return;
    const QString number = MSFlexGrid1->TextMatrix(row, INumber);
    if (ui::MsgBox(QStringLiteral("确认要终止 ") + number + QLatin1Char(' ') + MSFlexGrid1->TextMatrix(row, IName) +
                       QStringLiteral(" 客观数据设置？"),
                   ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
        return;
    try {
        EndItem(db::main(), number);
        removeListRow(row);
    } catch (const std::exception &e) {
        ShowFailure(e);
    }
}

// Deletes the item by its number; the question tells the user that its raw-data settings go too.
// As with ending an item, the list row is removed only after the database call succeeds.
void frm客观数据设置::Command5_Click()
{
    const int row = MSFlexGrid1->Row();
    if (MSFlexGrid1->Rows() <= 1 || row < 1)
        return;
    const QString number = MSFlexGrid1->TextMatrix(row, INumber);
    if (ui::MsgBox(QStringLiteral("确认要删除 ") + number + QLatin1Char(' ') + MSFlexGrid1->TextMatrix(row, IName) +
                       QStringLiteral(" 客观数据设置及其原始数据设置？"),
                   ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
        return;
    try {
        DeleteItem(db::main(), number);
        removeListRow(row);
    } catch (const std::exception &e) {
        ShowFailure(e);
    }
}

// Takes a row out of the list and renumbers the rest from 1. The last remaining item goes by
// cutting the grid to its heading; RemoveItem is used only when another data row is left. The
// buttons are then disabled until the user picks a row again.
void frm客观数据设置::removeListRow(int row)
{
    if (MSFlexGrid1->Rows() <= 2)
        MSFlexGrid1->setRows(1);
    else
        MSFlexGrid1->RemoveItem(row);
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r)
        MSFlexGrid1->setTextMatrix(r, ISeq, QString::number(r));
    Command2->setEnabled(false);
    Command4->setEnabled(false);
    Command5->setEnabled(false);
}

// ---- Department picker -----------------------------------------------------------

void frm客观数据设置::加载部门树()
{
    common::DepartmentTreeOptions o;
    o.order = common::DeptTreeOrder::DisplayPositionOnly;
    // Each load builds a new tree object over the same widget, so a repeated load after a failure
    // starts with a new one.
    m_tree = std::make_unique<common::DepartmentTree>(TreeView1, o);
    m_tree->LoadDepartmentTree(db::main());
}

void frm客观数据设置::加载下级部门(const QString &parentCode, bool mayShowNonDaily)
{
    // Does nothing until 加载部门树 has created the tree.
    if (m_tree)
        m_tree->AddChildDepartments(parentCode, mayShowNonDaily);
}

void frm客观数据设置::Command14_Click()
{
    // The tree is a child of Panel, so the lower left corner of the department box is translated
    // into Panel's coordinates.
    const QPoint at = Text1[4]->mapTo(Panel, QPoint(0, Text1[4]->height()));
    // At least 320 wide and at most 360 high, ending 4 pixels above the panel's bottom. At y 120
    // in a panel 400 high, the height is 276.
    TreeView1->setGeometry(at.x(), at.y(), std::max(Text1[4]->width(), 320), std::min(360, Panel->height() - at.y() - 4));
    TreeView1->show();
    TreeView1->raise();
}

// Puts the node's text into the department box, from which panelItem later takes it, and closes
// the tree.
void frm客观数据设置::TreeView1_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    Text1[4]->setText(node->text(0));
    TreeView1->hide();
}

// ---- Raw-data rows -----------------------------------------------------------------

void frm客观数据设置::原始数据列表()
{
    const QList<RawDataRow> list = ListRawRows(db::main(), Text1[0]->text());
    platform::FlexGridRows rows(RawCols);
    rows.reserve(int(list.size()), 24);
    for (int i = 0; i < list.size(); ++i) {
        const RawDataRow &r = list[i];
        rows.addRow();
        // The position in this list is the grid column, with the id last. A change of column order
        // must be made here too, since gridRow reads the cells by their named columns.
        const QStringList cells = {QString::number(i + 1), r.number, r.name, r.select, r.group, r.where, r.codeField,
                                   r.nameField, r.valueField, r.defaultValue, r.paramFormat, QString::number(r.id)};
        for (int c = 0; c < cells.size(); ++c)
            rows.setText(c, cells[c]);
    }
    MSFlexGrid2->Fill(rows);
}

namespace {

// Reads a grid row back as a record for insert, update or delete by id. For a row not yet stored
// the id cell is empty, which converts to 0.
RawDataRow gridRow(const platform::FlexGrid *g, int row)
{
    RawDataRow r;
    r.id = g->TextMatrix(row, RId).toLongLong();
    r.number = g->TextMatrix(row, RNumber);
    r.name = g->TextMatrix(row, RName);
    r.select = g->TextMatrix(row, RSelect);
    r.group = g->TextMatrix(row, RGroup);
    r.where = g->TextMatrix(row, RWhere);
    r.codeField = g->TextMatrix(row, RCode);
    r.nameField = g->TextMatrix(row, RObjName);
    r.valueField = g->TextMatrix(row, RValue);
    r.defaultValue = g->TextMatrix(row, RDefault);
    r.paramFormat = g->TextMatrix(row, RParam);
    return r;
}

} // namespace

// Inserts one grid row and returns its new id as text, or an empty string after showing a database
// error or a refusal. Those two are handled here, so Command10_Click goes on with the next row.
// The failed row's id cell stays empty, and the next save tries the insert again.
QString frm客观数据设置::新增原始数据(int row)
{
    try {
        const RawDataRow saved = InsertRawRow(db::main(), Text1[0]->text(), gridRow(MSFlexGrid2, row), SessionEmployeeNo);
        MSFlexGrid2->setTextMatrix(row, RSeq, QString::number(row));
        MSFlexGrid2->setTextMatrix(row, RNumber, saved.number);
        return QString::number(saved.id);
    } catch (const db::Error &e) {
        ui::MsgBox(db::ErrorBoxText(e.description(), e.number() + QLatin1Char('|') + e.description() + QStringLiteral("新增原始数据失败")));
    } catch (const Refused &r) {
        ui::MsgBox(r.message() + QStringLiteral("新增原始数据失败"));
    }
    return {};
}

// Catches nothing: a failed update leaves the loop in Command10_Click and is reported there,
// unlike a failed insert.
void frm客观数据设置::保存原始数据(int row)
{
    UpdateRawRow(db::main(), gridRow(MSFlexGrid2, row), SessionEmployeeNo);
}

void frm客观数据设置::Command9_Click()
{
    int rows = MSFlexGrid2->Rows();
    // An unsaved last row is used again instead of adding another. If the last of three rows is
    // stored, the count goes from 4 to 5 and the new row is 4.
    if (rows == 1 || !MSFlexGrid2->TextMatrix(rows - 1, RId).isEmpty()) {
        MSFlexGrid2->setRows(rows + 1);
        ++rows;
    }
    const int last = rows - 1;
    MSFlexGrid2->setRow(last);
    // Marks the row as unsaved; Command11_Click compares with this text to decide whether the
    // database is involved.
    MSFlexGrid2->setTextMatrix(last, RNumber, UnsavedRawNumber);
    MSFlexGrid2->setCol(RName);
    // Deleting stays disabled until Command10_Click has gone through the rows.
    Command11->setEnabled(false);
    // Reads the grid's current row and column, so both are set before this call.
    openCellEditor();
}

// Saves every raw row of the item. The item itself must be stored first, because new rows are
// inserted under its number; an empty number or the placeholder is refused with a message.
void frm客观数据设置::Command10_Click()
{
    hideEditors();
    if (MSFlexGrid2->Rows() <= 1)
        return;
    const QString number = Text1[0]->text();
    if (number.isEmpty() || number == UnsavedItemNumber) {
        ui::MsgBox(QStringLiteral("请先保存客观数据设置，再保存它的原始数据。"));
        return;
    }
    BusyCursor busy;
    try {
        for (int r = 1; r < MSFlexGrid2->Rows(); ++r) {
            // The id cell decides: filled means update, empty with a name means insert, and empty
            // without a name is passed over. An insert that returns 57 writes 57 into the cell, so
            // the next save updates that row.
            if (!MSFlexGrid2->TextMatrix(r, RId).isEmpty())
                保存原始数据(r);
            else if (!MSFlexGrid2->TextMatrix(r, RName).isEmpty())
                MSFlexGrid2->setTextMatrix(r, RId, 新增原始数据(r));
        }
    } catch (const std::exception &e) {
        busy.release();
        ShowFailure(e);
        return;
    }
    Command11->setEnabled(true);
}

void frm客观数据设置::Command11_Click()
{
    hideEditors();
    const int row = MSFlexGrid2->Row();
    if (MSFlexGrid2->Rows() <= 1 || row < 1)
        return;
    // A row that was never stored goes from the grid at once, without a question or a database
    // call.
    if (MSFlexGrid2->TextMatrix(row, RNumber) != UnsavedRawNumber) {
        if (ui::MsgBox(QStringLiteral("确认要删除 ") + MSFlexGrid2->TextMatrix(row, RNumber) + QLatin1Char(' ') +
                           MSFlexGrid2->TextMatrix(row, RName) + QStringLiteral(" 原始数据设置？"),
                       ui::vbYesNo) != ui::vbYes)
            return;
        try {
            DeleteRawRow(db::main(), MSFlexGrid2->TextMatrix(row, RId).toLongLong());
        } catch (const std::exception &e) {
            ShowFailure(e);
            return;
        }
        // Deleting a row does not change the formula, which may still hold the row's number, so
        // the user is reminded.
        ui::MsgBox(QStringLiteral("不要忘记修改运算公式"));
    }
    if (MSFlexGrid2->Rows() <= 2) {
        MSFlexGrid2->setRows(1);
        return;
    }
    MSFlexGrid2->RemoveItem(row);
    // Only rows from the removed position on have moved. After row 2 of 4 is removed, the former
    // rows 3 and 4 show 2 and 3. Unsaved rows are passed over; they get their sequence when
    // inserted.
    for (int r = row; r < MSFlexGrid2->Rows(); ++r)
        if (!MSFlexGrid2->TextMatrix(r, RId).isEmpty())
            MSFlexGrid2->setTextMatrix(r, RSeq, QString::number(r));
}

void RegisterSettingsWindow()
{
    platform::ScreenInfo info;
    // Registers a way to create the window under its screen name; no window is built at this
    // point.
    info.create = [] { return new frm客观数据设置; };
    platform::ScreenRegistry::instance().add(SettingsScreen, info);
}

} // namespace evaluation::objective::gui

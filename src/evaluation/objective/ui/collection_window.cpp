/*
 * Collects figures for one objective-data item over a period, shows them in a grid, stores them as
 * a collection record and brings stored records back into the same grid. Choosing an item loads
 * its raw-data rows into m_columns, which fix the grid's layout; a collection then fills m_rows
 * column by column and computes each row's value from them. Saving writes m_rows, so they have to
 * belong to the chosen item. The save button keeps that order: a collection that ran through
 * enables it, while choosing an item, starting a collection, saving or opening a record disables
 * it.
 */
#include "collection_window.h"

#include "objective_ui.h"

#include "common/db.h"
#include "common/dialect.h"
#include "common/digits.h"
#include "common/session.h"
#include "common/typedquery.h"
#include "evaluation/grid_fill.h"
#include "platform/flexgrid.h"
#include "platform/itemtips.h"
#include "platform/screens.h"
#include "platform/twips.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QHelpEvent>
#include <QToolTip>
#include <QVBoxLayout>

namespace evaluation::objective::gui {

namespace {

// FirstRaw is where the item's own columns begin: raw column c sits at FirstRaw + c, and the
// computed value takes the last column. An item with two raw-data rows uses columns 3 and 4 for
// them and 5 for the value.
enum ResultCol { CSeq, CCode, CName, FirstRaw };
// The order has to match the cells recordCells builds, because appendRecord writes those by
// position.
enum RecordCol { RecSeq, RecNumber, RecPeriod, RecCollected, RecId };

QString dateText(const QDate &d) { return d.toString(Qt::ISODate); }

} // namespace

// Builds and wires the widgets without touching the database; the reading waits for the first
// showEvent.
frm客观数据采集::frm客观数据采集(QWidget *parent) : QWidget(parent)
{
    setObjectName(CollectionScreen);
    setWindowTitle(QStringLiteral("客观数据采集"));
    resize(960, 600);
    auto *v = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    const QStringList captions = {QStringLiteral("客观数据"), QStringLiteral("数据采集时段"), QStringLiteral("至"),
                                  QStringLiteral("客观数据采集情况"), QStringLiteral("客观数据采集记录"),
                                  QStringLiteral("（双击可以查看详细数据）")};
    for (int i = 0; i < 6; ++i)
        Label1[i] = new QLabel(captions[i], this);
    Combo1 = new QComboBox(this);
    Combo1->setMinimumContentsLength(24);
    Text1 = new QLineEdit(this);
    Text2 = new QLineEdit(this);
    Text1->setFixedWidth(110);
    Text2->setFixedWidth(110);
    Command4 = new QPushButton(QStringLiteral("▼"), this);
    Command4->setFixedWidth(28);
    Command4->setEnabled(false);
    top->addWidget(Label1[0]);
    top->addWidget(Combo1, 1);
    top->addWidget(Command4);
    top->addSpacing(12);
    top->addWidget(Label1[1]);
    top->addWidget(Text1);
    top->addWidget(Label1[2]);
    top->addWidget(Text2);
    v->addLayout(top);
    v->addWidget(Label1[3]);
    MSFlexGrid1 = new platform::FlexGrid(this);
    // Out of sight while a collection runs, the grid keeps its place: the
    // buttons below it stay where they are, a refusal box over it included.
    QSizePolicy keepPlace = MSFlexGrid1->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    MSFlexGrid1->setSizePolicy(keepPlace);
    v->addWidget(MSFlexGrid1, 1);
    Picture1 = new QWidget(this);
    auto *bar = new QHBoxLayout(Picture1);
    bar->setContentsMargins(0, 0, 0, 0);
    Command1 = new QPushButton(QStringLiteral("开始采集"), Picture1);
    Command2 = new QPushButton(QStringLiteral("保存数据"), Picture1);
    Command3 = new QPushButton(QStringLiteral("退出"), Picture1);
    Command2->setEnabled(false);
    bar->addWidget(Command1);
    bar->addWidget(Command2);
    bar->addStretch();
    bar->addWidget(Command3);
    bar->addSpacing(platform::TwipsToPixelsX(300));
    v->addWidget(Picture1);

    // The record panel, in front of the result grid while it is shown.
    Picture2 = new QWidget(this);
    Picture2->setAutoFillBackground(true);
    auto *pv = new QVBoxLayout(Picture2);
    auto *ph = new QHBoxLayout;
    // These two captions were made as children of the window; as children of the panel they show
    // and hide with it.
    Label1[4]->setParent(Picture2);
    Label1[5]->setParent(Picture2);
    Image1 = new QPushButton(QStringLiteral("×"), Picture2);
    Image1->setFlat(true);
    Image1->setFixedWidth(24);
    ph->addWidget(Label1[4]);
    ph->addWidget(Label1[5]);
    ph->addStretch();
    ph->addWidget(Image1);
    pv->addLayout(ph);
    MSFlexGrid2 = new platform::FlexGrid(Picture2);
    pv->addWidget(MSFlexGrid2, 1);
    Picture2->hide();

    // activated comes from the user's choice alone, so clearing and filling the list in code does
    // not start Combo1_Click. It also comes when the same entry is picked again, which reloads
    // that item.
    connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this](int) { Combo1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Image1, &QPushButton::clicked, this, [this] { Image1_Click(); });
    // A click on a record marks the whole row, from column 0 to the last; the heading row is
    // passed over.
    connect(MSFlexGrid2, &platform::FlexGrid::Click, this, [this](int row, int) {
        if (row >= 1 && MSFlexGrid2->Rows() > 1) {
            MSFlexGrid2->setCol(0);
            MSFlexGrid2->setColSel(MSFlexGrid2->Cols() - 1);
            MSFlexGrid2->setRowSel(row);
        }
    });
    connect(MSFlexGrid2, &platform::FlexGrid::DblClick, this, [this](int, int) { MSFlexGrid2_DblClick(); });
    // Tooltip events reach the viewport and not the grid around it, so the filter has to sit
    // there.
    MSFlexGrid1->viewport()->installEventFilter(this);
}

// Counterpart of PrepareTypedQueries in Form_Load: the preparation is stopped before the window
// goes.
void frm客观数据采集::closeEvent(QCloseEvent *e)
{
    db::StopPreparingTypedQueries();
    QWidget::closeEvent(e);
}

// A window can be shown many times, but it loads once. m_loaded is set before Form_Load, so a show
// event arriving while the load is under way, for instance during a message box, does not start a
// second one. The first activation is run here by hand, after the load.
void frm客观数据采集::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_loaded)
        return;
    m_loaded = true;
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (sub && sub->mdiArea())
        m_sub = sub;
    platform::OnMdiActivation(this, [this] { Form_Activate(); }, platform::FirstActivation::ByCaller);
    Form_Load();
    Form_Activate();
}

// m_sub stays null when the window does not stand in an MDI area; it is then left at its own size.
void frm客观数据采集::Form_Activate()
{
    if (m_sub && !m_sub->isMaximized())
        m_sub->showMaximized();
}

void frm客观数据采集::Form_Load()
{
    MSFlexGrid1->setCols(FirstRaw);
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setFormatString(QStringLiteral("^序  |^对象编号    |^对象名称            "));
    MSFlexGrid1->setRowHeight(0, 630);
    MSFlexGrid2->setCols(5);
    MSFlexGrid2->setRows(1);
    MSFlexGrid2->setFormatString(QStringLiteral("^序  |^记录编号      |^采集时段                  |^采集日期            |"));
    // The widths follow the format string so that these are the ones that hold. Width 0 keeps the
    // record ID in the row but out of sight.
    MSFlexGrid2->setColWidth(RecNumber, 1600);
    MSFlexGrid2->setColWidth(RecPeriod, 3000);
    MSFlexGrid2->setColWidth(RecCollected, 2500);
    MSFlexGrid2->setColWidth(RecId, 0);
    // The items and the server's day: a window that could not read them
    // closes.
    ui::LoadWindow(this, [this] {
        获取客观数据设置列表();
        // Today's date, the server's.
        const QDate today = db::toDateTime(db::main().scalar(QStringLiteral("SELECT ") + db::sql::serverToday(db::main().engine()))).date();
        // Both ends start at today, a period of one day; the boxes stay free text and are parsed
        // when a collection starts.
        Text1->setText(dateText(today));
        Text2->setText(dateText(today));
        // The items' queries read on a connection of the typed-query
        // runner's, opened while the user chooses.
        if (!m_items.isEmpty())
            db::PrepareTypedQueries(db::main());
    }, [](const std::exception &e) { ShowFailure(e); });
}

// The entries go in the order of m_items, so a combo index is also an index into that list;
// chosen() depends on it.
void frm客观数据采集::获取客观数据设置列表()
{
    m_items = ListCollectableItems(db::main(), SessionDeptNo, SessionDeptName);
    Combo1->clear();
    for (const CollectableItem &i : m_items)
        Combo1->addItem(i.entryText());
    // Adding the first entry to an empty combo box selects it; -1 takes that back, so no item
    // counts as chosen until the user picks one.
    Combo1->setCurrentIndex(-1);
}

// Null while nothing is chosen. The pointer leads into m_items and is good only until that list is
// read again.
const CollectableItem *frm客观数据采集::chosen() const
{
    const int i = Combo1->currentIndex();
    return i >= 0 && i < m_items.size() ? &m_items[i] : nullptr;
}

// With keepColumns the rows go and the headings stay, which suits another run of the same item.
// Without it the layout is rebuilt from m_columns, which must already hold the new item's rows.
void frm客观数据采集::resetResultGrid(bool keepColumns)
{
    MSFlexGrid1->setRows(1);
    if (keepColumns)
        return;
    // Cutting back to the three fixed columns drops those of the previous item. Each raw column
    // then adds one, and the value column comes last: two raw columns take the count from 3 to 5,
    // then to 6.
    MSFlexGrid1->setCols(FirstRaw);
    for (int c = 0; c < m_columns.size(); ++c) {
        const int col = FirstRaw + c;
        MSFlexGrid1->setCols(col + 1);
        MSFlexGrid1->setTextMatrix(0, col, m_columns[c].number + QLatin1Char(' ') + m_columns[c].name);
        MSFlexGrid1->setColWidth(col, 2000);
        MSFlexGrid1->setColAlignment(col, platform::FlexGrid::flexAlignCenterCenter);
    }
    const int last = MSFlexGrid1->Cols();
    MSFlexGrid1->setCols(last + 1);
    MSFlexGrid1->setTextMatrix(0, last, QStringLiteral("客观数据"));
    MSFlexGrid1->setColWidth(last, 2000);
    for (int c = 0; c <= last; ++c) {
        MSFlexGrid1->setColAlignment(c, platform::FlexGrid::flexAlignCenterCenter);
        MSFlexGrid1->setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);
    }
}

void frm客观数据采集::Combo1_Click()
{
    const CollectableItem *item = chosen();
    if (!item)
        return;
    Command4->setEnabled(true);
    Picture2->hide();
    // Turned off before the reads: should one of them fail, the rows of the previous item cannot
    // be saved under the newly chosen one.
    Command2->setEnabled(false);
    try {
        // The columns are read first because resetResultGrid lays out the headings from them.
        m_columns = ListRawRows(db::main(), item->number);
        m_rows.clear();
        resetResultGrid(false);
        客观数据记录列表();
    } catch (const std::exception &e) {
        ShowFailure(e);
    }
}

// ---- Collection ----------------------------------------------------------------

void frm客观数据采集::部门列表()
{
    // Lays one set of department rows for a shared item. They are appended, so m_rows must be
    // empty beforehand.
    m_rows += DepartmentRows(db::main(), int(m_columns.size()));
}

// Takes a grid column and turns it into an index of m_columns: grid column 4 is raw column 1. No
// rows are laid beforehand for this kind of item; they come out of filling the columns.
void frm客观数据采集::获取原始数据(int col)
{
    FillObjectColumn(db::main(), m_columns, col - FirstRaw, m_period, m_rows);
}

// Works on the rows 部门列表 has laid, so it has to run after it; the column is counted as in 获取原始数据.
void frm客观数据采集::获取共用数据(int col)
{
    FillSharedColumn(db::main(), m_columns, col - FirstRaw, m_period, m_rows);
}

// The row is a grid row counted from 1, with its data at m_rows[row - 1]; a row outside the list
// is ignored.
void frm客观数据采集::计算客观数据(int row)
{
    const CollectableItem *item = chosen();
    if (!item || row < 1 || row > m_rows.size())
        return;
    // The numbers are listed in column order, the same order as the row's raw values, so that a
    // formula's token can be matched to its value by position.
    QStringList numbers;
    for (const RawDataRow &c : m_columns)
        numbers << c.number;
    ComputeRowValue(*item, numbers, m_rows[row - 1]);
}

// The rows are put together apart from the grid and handed over in one go. The grid's columns must
// still be those laid out for m_columns.
void frm客观数据采集::showRows()
{
    const int cols = MSFlexGrid1->Cols(), last = cols - 1;
    platform::FlexGridRows grid(cols);
    grid.reserve(int(m_rows.size()));
    char16_t seq[20];
    for (int r = 0; r < m_rows.size(); ++r) {
        const CollectedRow &row = m_rows[r];
        grid.addRow();
        grid.setText(CSeq, common::WholeNumberText(r + 1, seq));
        grid.setText(CCode, row.code);
        grid.setText(CName, row.name);
        // Bounded by both lists: a row with fewer raw values than there are columns leaves the
        // remaining cells empty.
        for (int c = 0; c < m_columns.size() && c < row.raw.size(); ++c)
            grid.setText(FirstRaw + c, row.raw[c]);
        grid.setText(last, row.value);
    }
    fillResultGrid(std::move(grid));
    // Tinted after the fill, since the cells do not exist before it. Row r of the list is grid row
    // r + 1, below the heading.
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].defaulted)
            MSFlexGrid1->setCellBackColor(r + 1, last, DefaultedTint);
}

void frm客观数据采集::fillResultGrid(platform::FlexGridRows &&rows)
{
    MSFlexGrid1->Fill(std::move(rows));
    // Codes and names widen their columns; they never narrow.
    for (int c : {CCode, CName})
        MSFlexGrid1->setColWidth(c, std::max(MSFlexGrid1->ColWidth(c), MSFlexGrid1->widestText(c, 1) + 180));
}

// Empty for a row that did not take the default, and for each row of a stored record, since m_rows
// is empty while one is shown.
QString frm客观数据采集::defaultReason(int row) const
{
    if (row < 1 || row > m_rows.size() || !m_rows[row - 1].defaulted)
        return {};
    return QStringLiteral("取默认值：") + m_rows[row - 1].reason;
}

bool frm客观数据采集::eventFilter(QObject *watched, QEvent *event)
{
    // The reason a row took the default, over its 客观数据 cell.
    if (watched == MSFlexGrid1->viewport() && event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        // The event gives its position within the viewport, while the cell rectangles are compared
        // in the grid's own coordinates.
        const QPoint at = MSFlexGrid1->viewport()->mapTo(MSFlexGrid1, help->pos());
        const int last = MSFlexGrid1->Cols() - 1;
        for (int r = 1; r < MSFlexGrid1->Rows(); ++r)
            if (MSFlexGrid1->cellRectPixels(r, last).contains(at)) {
                const QString tip = defaultReason(r);
                if (tip.isEmpty())
                    QToolTip::hideText();
                else
                    QToolTip::showText(help->globalPos(), platform::PlainTextTip(tip), MSFlexGrid1);
                return true;
            }
        // Away from the value cells an earlier tip is taken down, and the event ends here too.
        QToolTip::hideText();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frm客观数据采集::Command1_Click()
{
    const CollectableItem *item = chosen();
    if (!item) {
        ui::MsgBox(QStringLiteral("请先选择要采集的客观数据。"));
        return;
    }
    BusyCursor busy;
    Command2->setEnabled(false);
    try {
        // Read inside the try, so dates that are refused end up in the same message path as a
        // failing query.
        m_period = ReadPeriod(Text1->text(), Text2->text());
        MSFlexGrid1->hide();
        resetResultGrid(true);
        m_rows.clear();
        // The columns' queries share one connection of the runner's own.
        const db::TypedQueryJob typedQueries;
        // A shared item has its departments as rows, laid before the columns are filled; otherwise
        // the queries themselves decide which objects appear.
        if (item->shared) {
            部门列表();
            for (int c = FirstRaw; c < FirstRaw + m_columns.size(); ++c)
                获取共用数据(c);
        } else {
            for (int c = FirstRaw; c < FirstRaw + m_columns.size(); ++c)
                获取原始数据(c);
        }
        // Computed only once the columns are complete, because a formula may name more than one of
        // them.
        for (int r = 1; r <= m_rows.size(); ++r)
            计算客观数据(r);
    } catch (const std::exception &e) {
        // The wait cursor is given back first, so that the message box does not open under it.
        busy.release();
        m_rows.clear();
        // The emptied grid is back before the refusal is said.
        MSFlexGrid1->show();
        ShowFailure(e);
        return;
    }
    showRows();
    MSFlexGrid1->show();
    // Reached only when the whole collection went through, also when it brought no rows.
    Command2->setEnabled(true);
}

// ---- Saving and the records ------------------------------------------------------

namespace {

QStringList recordCells(int row, const RecordLine &rec)
{
    return {QString::number(row), rec.number, rec.period, rec.collectedAt, QString::number(rec.id)};
}

} // namespace

// Adds the new record below the others without reading the list again. With only the heading
// present Rows() is 1, so the first record lands in row 1 and is numbered 1.
void frm客观数据采集::appendRecord(const CollectionRecord &rec)
{
    const int row = MSFlexGrid2->Rows();
    MSFlexGrid2->setRows(row + 1);
    const QStringList cells = recordCells(row, LineOf(rec));
    for (int c = 0; c < cells.size(); ++c)
        MSFlexGrid2->setTextMatrix(row, c, cells[c]);
}

void frm客观数据采集::Command2_Click()
{
    const CollectableItem *item = chosen();
    if (!item || !Command2->isEnabled())
        return;
    BusyCursor busy;
    const db::SaveAction saving;
    try {
        // The save has to return before a line is appended: if it throws, the list is unchanged
        // and the button stays enabled for another try.
        appendRecord(SaveCollection(db::main(), *item, Text1->text(), Text2->text(), m_rows, SessionEmployeeNo));
    } catch (const std::exception &e) {
        busy.release();
        ShowFailure(e);
        return;
    }
    // Keeps a second click from storing the same rows as another record.
    Command2->setEnabled(false);
}

void frm客观数据采集::客观数据记录列表()
{
    const CollectableItem *item = chosen();
    if (!item)
        return;
    // Each row goes from the cursor into the grid's rows; the grid changes
    // only once the whole list is read.
    const db::Statement st = RecordListStatement(db::main().engine(), item->number);
    platform::FlexGridRows rows(MSFlexGrid2->Cols());
    char16_t digits[24];
    QString period;
    db::main().read(st.sql, st.params, [&](const db::Cursor &c) {
        rows.addRow();
        // Taken after addRow, so the count already includes this row and numbering starts at 1.
        rows.setText(RecSeq, common::WholeNumberText(rows.rows(), digits));
        SetCursorText(rows, RecNumber, c, RecordNumberColumn);
        period.resize(0); // keeps its room for the next row
        AppendCursorText(period, c, RecordStartColumn);
        period.append(QLatin1String(" - "));
        AppendCursorText(period, c, RecordEndColumn);
        rows.setText(RecPeriod, period);
        SetCursorText(rows, RecCollected, c, RecordCollectedColumn);
        rows.setText(RecId, common::WholeNumberText(c.toLong(RecordIdColumn), digits));
    });
    MSFlexGrid2->Fill(std::move(rows));
}

// Shows a stored record under the headings of the chosen item, its raw values placed by position.
// The grid is emptied first and filled only after the last detail is read, so a failure in between
// leaves it empty.
void frm客观数据采集::显示客观数据记录(const QString &recordNumber)
{
    resetResultGrid(true);
    // A saved record is only shown (it is not saved again): its rows go
    // straight into the grid, none held beside it.
    m_rows.clear();
    const int last = MSFlexGrid1->Cols() - 1;
    platform::FlexGridRows grid(MSFlexGrid1->Cols());
    char16_t seq[20];
    ForEachRecordDetail(db::main(), recordNumber, int(m_columns.size()), [&](const RecordDetail &row) {
        grid.addRow();
        grid.setText(CSeq, common::WholeNumberText(grid.rows(), seq));
        grid.setText(CCode, row.code);
        grid.setText(CName, row.name);
        for (int c = 0; c < row.raw.size(); ++c)
            grid.setText(FirstRaw + c, row.raw[c]);
        grid.setText(last, row.value);
    });
    fillResultGrid(std::move(grid));
}

void frm客观数据采集::Command4_Click()
{
    // Placed by hand, since the panel is in no layout: it covers the grid from its top down to the
    // button bar, at most 720 pixels wide. A window 960 wide gives 720, one of 600 gives 580.
    Picture2->setGeometry(MSFlexGrid1->geometry().left(), MSFlexGrid1->geometry().top(), std::min(width() - 20, 720),
                          Picture1->geometry().top() - MSFlexGrid1->geometry().top());
    Picture2->show();
    Picture2->raise();
}

void frm客观数据采集::Image1_Click() { Picture2->hide(); }

void frm客观数据采集::MSFlexGrid2_DblClick()
{
    const int row = MSFlexGrid2->Row();
    // Row 0 is the heading, and with no records there is nothing to open.
    if (row < 1 || MSFlexGrid2->Rows() <= 1)
        return;
    try {
        显示客观数据记录(MSFlexGrid2->TextMatrix(row, RecNumber));
    } catch (const std::exception &e) {
        ShowFailure(e);
        return;
    }
    // The rows on show are no longer a fresh collection, so there is nothing to save. The panel
    // closes only after a record was shown; on a failure it stays open for another choice.
    Command2->setEnabled(false);
    Picture2->hide();
}

// Registers a factory under the screen's name; the window itself is built only when the factory is
// called.
void RegisterCollectionWindow()
{
    platform::ScreenInfo info;
    info.create = [] { return new frm客观数据采集; };
    platform::ScreenRegistry::instance().add(CollectionScreen, info);
}

} // namespace evaluation::objective::gui

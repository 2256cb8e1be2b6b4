#include "platform/flexgrid.h"

#include "platform/vb.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <algorithm>

namespace platform {

namespace {

// Column state lives in the horizontal header items and row state in the
// vertical ones, so it moves with inserted, removed and sorted rows.
enum Role {
    DataRole = Qt::UserRole,        // RowData / ColData
    AlignRole = Qt::UserRole + 1,   // column: ColAlignment
    FixedAlignRole = Qt::UserRole + 2,
    MergeRole = Qt::UserRole + 3,   // MergeRow / MergeCol
    TwipsRole = Qt::UserRole + 4,   // size as set, in twips
    PixelsRole = Qt::UserRole + 5,  // the pixel size that setting gave
    CellAlignRole = Qt::UserRole + 10,  // a cell's own alignment
};

QVariant headerValue(const QTableWidgetItem *item, int role)
{
    return item ? item->data(role) : QVariant();
}

Qt::Alignment qtAlignment(int flex, const QString &text)
{
    switch (flex) {
    case FlexGrid::flexAlignLeftTop: return Qt::AlignLeft | Qt::AlignTop;
    case FlexGrid::flexAlignLeftCenter: return Qt::AlignLeft | Qt::AlignVCenter;
    case FlexGrid::flexAlignLeftBottom: return Qt::AlignLeft | Qt::AlignBottom;
    case FlexGrid::flexAlignCenterTop: return Qt::AlignHCenter | Qt::AlignTop;
    case FlexGrid::flexAlignCenterCenter: return Qt::AlignCenter;
    case FlexGrid::flexAlignCenterBottom: return Qt::AlignHCenter | Qt::AlignBottom;
    case FlexGrid::flexAlignRightTop: return Qt::AlignRight | Qt::AlignTop;
    case FlexGrid::flexAlignRightCenter: return Qt::AlignRight | Qt::AlignVCenter;
    case FlexGrid::flexAlignRightBottom: return Qt::AlignRight | Qt::AlignBottom;
    default:   // general: numbers to the right, text to the left
        return (vb::IsNumeric(text) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
}

constexpr int CellMarginPx = 4;

// The old grid's index -1 means every row or column: `f` runs for `index`,
// or for each of 0 … count − 1 when it is -1; an index outside is ignored.
template <typename F>
void forIndex(int index, int count, F &&f)
{
    if (index == -1) {
        for (int i = 0; i < count; ++i) f(i);
    } else if (index >= 0 && index < count) {
        f(index);
    }
}

// A row height or column width in twips: the twips last set, while the
// section still has the pixel size they gave; else the pixels converted.
int sectionTwips(const QTableWidgetItem *header, int px, int (*toTwips)(int))
{
    const QVariant setPx = headerValue(header, PixelsRole);
    return setPx.isValid() && setPx.toInt() == px ? headerValue(header, TwipsRole).toInt() : toTwips(px);
}

void rememberTwips(QTableWidgetItem *header, int twips, int px)
{
    header->setData(TwipsRole, twips);
    header->setData(PixelsRole, px);
}   // text padding that FormatString widths allow for

// Runs `change` with the view's own moves of its current cell not followed.
template <class Change>
void unfollowed(bool &syncing, Change change)
{
    const QScopedValueRollback guard(syncing, true);
    change();
}

} // namespace

// Draws cells with the grid's alignments, the fixed background and pictures.
class FlexGridDelegate : public QStyledItemDelegate {
public:
    explicit FlexGridDelegate(FlexGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem *opt, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(opt, index);
        const int r = index.row(), c = index.column();
        opt->displayAlignment = qtAlignment(m_grid->cellAlignment(r, c), opt->text);
        opt->textElideMode = Qt::ElideNone;
        if (m_grid->isFixedCell(r, c)) {
            if (!index.data(Qt::BackgroundRole).isValid())
                opt->backgroundBrush = m_grid->BackColorFixed();
            opt->state &= ~QStyle::State_Selected;
        }
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant deco = index.data(Qt::DecorationRole);
        if (deco.typeId() != QMetaType::QPixmap || !index.data(Qt::DisplayRole).toString().isEmpty()) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        // A picture without text stands where the cell's alignment puts it.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QPixmap pm = qvariant_cast<QPixmap>(deco);
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        opt.icon = QIcon();
        const QWidget *w = option.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
        QSize size = pm.deviceIndependentSize().toSize();
        if (size.width() > opt.rect.width() || size.height() > opt.rect.height())
            size.scale(opt.rect.size(), Qt::KeepAspectRatio);
        p->drawPixmap(QStyle::alignedRect(opt.direction, opt.displayAlignment, size, opt.rect), pm);
    }

private:
    FlexGrid *m_grid;
};

struct FlexGrid::Impl {
    int fixedRows = 1, fixedCols = 1;
    int row = 1, col = 1, rowSel = 1, colSel = 1;
    // Row/Col were put into the fixed area by code (not by clamping).
    bool rowInFixedByCode = false, colInFixedByCode = false;
    int selectionMode = flexSelectionFree;
    int mergeMode = flexMergeNever;
    bool redraw = true;
    bool syncing = false;
    // Merges: the block index of each cell (-1 = none) and the blocks.
    bool mergeDirty = false, mergeQueued = false;
    QVector<int> blockOf;
    QVector<QRect> blocks;   // x = left column, y = top row
    int blockRows = 0, blockCols = 0;
    QColor fixedBack;
    int mouseRow = 0, mouseCol = 0;
    int pressRow = -1, pressCol = -1;
    bool dragging = false;
    int rowHeightMinPx = 0;
    // User resizing: allowed directions, and the border being dragged.
    int userResizing = flexResizeNone;
    int resizeCol = -1, resizeRow = -1;
    int resizeFrom = 0, resizeStartSize = 0;
};

FlexGrid::FlexGrid(QWidget *parent) : QTableWidget(parent), d(new Impl)
{
    d->fixedBack = vb::colorFromVb(vb::vbButtonFace);
    setItemDelegate(new FlexGridDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(TwipsToPixelsX(960));
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(NoSelection);   // the grid selects; the view only draws
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setAutoScroll(false);
    setTabKeyNavigation(false);
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    viewport()->setMouseTracking(true);
    setRowCount(2);
    setColumnCount(2);

    auto dirty = [this] { markMergesDirty(); };
    connect(model(), &QAbstractItemModel::dataChanged, this, dirty);
    connect(model(), &QAbstractItemModel::rowsInserted, this, dirty);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, dirty);
    connect(model(), &QAbstractItemModel::columnsInserted, this, dirty);
    connect(model(), &QAbstractItemModel::columnsRemoved, this, dirty);
    connect(model(), &QAbstractItemModel::modelReset, this, dirty);
    connect(model(), &QAbstractItemModel::layoutChanged, this, dirty);
    // Someone moved the view's current cell directly (setCurrentCell): follow.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &cur) {
                if (!d->syncing && cur.isValid())
                    moveCurrent(cur.row(), cur.column(), true);
            });
    syncSelection();
}

FlexGrid::~FlexGrid()
{
    // The base class deletes the model and the selection model after this
    // body; their last signals (modelReset while the items go) must not reach
    // the handlers above, which read the private data deleted here.
    disconnect(model(), nullptr, this, nullptr);
    disconnect(selectionModel(), nullptr, this, nullptr);
    delete d;
    d = nullptr;
}

// ---- Shape -----------------------------------------------------------------

int FlexGrid::Rows() const { return rowCount(); }

void FlexGrid::setRows(int n)
{
    n = std::max(n, 0);
    unfollowed(d->syncing, [&] { setRowCount(n); });
    d->fixedRows = std::min(d->fixedRows, n);
    clampCurrent();
}

int FlexGrid::Cols() const { return columnCount(); }

void FlexGrid::setCols(int n)
{
    n = std::max(n, 0);
    unfollowed(d->syncing, [&] { setColumnCount(n); });
    d->fixedCols = std::min(d->fixedCols, n);
    clampCurrent();
}

int FlexGrid::FixedRows() const { return d->fixedRows; }

void FlexGrid::setFixedRows(int n)
{
    d->fixedRows = std::clamp(n, 0, rowCount());
    d->rowInFixedByCode = false;
    clampCurrent();
    markMergesDirty();
    viewport()->update();
}

int FlexGrid::FixedCols() const { return d->fixedCols; }

void FlexGrid::setFixedCols(int n)
{
    d->fixedCols = std::clamp(n, 0, columnCount());
    d->colInFixedByCode = false;
    clampCurrent();
    markMergesDirty();
    viewport()->update();
}

bool FlexGrid::isFixedCell(int row, int col) const
{
    return row < d->fixedRows || col < d->fixedCols;
}

void FlexGrid::clampCurrent()
{
    auto clampOne = [](int v, int fixed, int count, bool inFixedByCode) {
        if (count <= 0) return 0;
        v = std::clamp(v, 0, count - 1);
        if (v < fixed && count > fixed && !inFixedByCode) v = fixed;
        return v;
    };
    d->row = clampOne(d->row, d->fixedRows, rowCount(), d->rowInFixedByCode);
    d->col = clampOne(d->col, d->fixedCols, columnCount(), d->colInFixedByCode);
    d->rowSel = std::clamp(d->rowSel, 0, std::max(rowCount() - 1, 0));
    d->colSel = std::clamp(d->colSel, 0, std::max(columnCount() - 1, 0));
    if (rowCount() <= d->fixedRows) d->rowSel = d->row;
    if (columnCount() <= d->fixedCols) d->colSel = d->col;
    syncSelection();
}

// ---- Text ---------------------------------------------------------------------

QTableWidgetItem *FlexGrid::cellItem(int row, int col)
{
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount()) return nullptr;
    QTableWidgetItem *it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, col, it);
    }
    return it;
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    const QTableWidgetItem *it = (row >= 0 && col >= 0) ? item(row, col) : nullptr;
    return it ? it->text() : QString();
}

void FlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount()) return;
    if (QTableWidgetItem *it = item(row, col)) {
        it->setText(text);
    } else if (!text.isEmpty()) {
        it = new QTableWidgetItem(text);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, col, it);
    }
}

QString FlexGrid::Text() const { return TextMatrix(d->row, d->col); }
void FlexGrid::setText(const QString &text) { setTextMatrix(d->row, d->col, text); }

void FlexGrid::AddItem(const QString &tabSeparated, int index)
{
    if (index < 0 || index > rowCount()) index = rowCount();
    unfollowed(d->syncing, [&] { insertRow(index); });
    const QStringList parts = tabSeparated.split(u'\t');
    for (int c = 0; c < std::min<int>(parts.size(), columnCount()); ++c)
        setTextMatrix(index, c, parts[c]);
    clampCurrent();
}

void FlexGrid::RemoveItem(int row)
{
    if (row < 0 || row >= rowCount()) return;
    unfollowed(d->syncing, [&] { removeRow(row); });
    d->fixedRows = std::min(d->fixedRows, rowCount());
    clampCurrent();
}

void FlexGrid::Clear()
{
    unfollowed(d->syncing, [&] {
        for (int r = 0; r < rowCount(); ++r)
            for (int c = 0; c < columnCount(); ++c)
                if (item(r, c)) delete takeItem(r, c);
    });
    syncSelection();
}

// ---- Sizes --------------------------------------------------------------------

QTableWidgetItem *FlexGrid::rowHeader(int row)
{
    QTableWidgetItem *it = verticalHeaderItem(row);
    if (!it) { it = new QTableWidgetItem; setVerticalHeaderItem(row, it); }
    return it;
}

QTableWidgetItem *FlexGrid::colHeader(int col)
{
    QTableWidgetItem *it = horizontalHeaderItem(col);
    if (!it) { it = new QTableWidgetItem; setHorizontalHeaderItem(col, it); }
    return it;
}

int FlexGrid::ColWidth(int col) const
{
    if (col < 0 || col >= columnCount() || isColumnHidden(col)) return 0;
    return sectionTwips(horizontalHeaderItem(col), columnWidth(col), PixelsToTwipsX);
}

void FlexGrid::setColWidth(int col, int twips)
{
    twips = std::max(twips, 0);
    const int px = std::max(TwipsToPixelsX(twips), 1);
    forIndex(col, columnCount(), [&](int i) {
        setColumnHidden(i, twips == 0);
        if (twips == 0) return;
        rememberTwips(colHeader(i), twips, px);
        setColumnWidth(i, px);
    });
}

int FlexGrid::RowHeight(int row) const
{
    if (row < 0 || row >= rowCount() || isRowHidden(row)) return 0;
    return sectionTwips(verticalHeaderItem(row), rowHeight(row), PixelsToTwipsY);
}

void FlexGrid::setRowHeight(int row, int twips)
{
    twips = std::max(twips, 0);
    const int px = std::max({TwipsToPixelsY(twips), d->rowHeightMinPx, 1});
    forIndex(row, rowCount(), [&](int i) {
        setRowHidden(i, twips == 0);
        if (twips == 0) return;
        rememberTwips(rowHeader(i), twips, px);
        QTableWidget::setRowHeight(i, px);
    });
}

void FlexGrid::setRowHeightMin(int twips)
{
    d->rowHeightMinPx = std::max(TwipsToPixelsY(twips), 0);
    applyDefaultRowHeight();
    for (int r = 0; r < rowCount(); ++r)
        if (!isRowHidden(r) && rowHeight(r) < d->rowHeightMinPx)
            QTableWidget::setRowHeight(r, d->rowHeightMinPx);
}

int FlexGrid::RowHeightMin() const { return PixelsToTwipsY(d->rowHeightMinPx); }

void FlexGrid::applyDefaultRowHeight()
{
    verticalHeader()->setDefaultSectionSize(std::max(fontMetrics().height() + 4, d->rowHeightMinPx));
}

int FlexGrid::ColAlignment(int col) const
{
    const QVariant v = headerValue(horizontalHeaderItem(col), AlignRole);
    return v.isValid() ? v.toInt() : flexAlignGeneral;
}

void FlexGrid::setColAlignment(int col, int alignment)
{
    forIndex(col, columnCount(), [&](int i) {
        colHeader(i)->setData(AlignRole, alignment);
        viewport()->update();
    });
}

int FlexGrid::ColAlignmentFixed(int col) const
{
    const QVariant v = headerValue(horizontalHeaderItem(col), FixedAlignRole);
    return v.isValid() ? v.toInt() : ColAlignment(col);
}

void FlexGrid::setColAlignmentFixed(int col, int alignment)
{
    forIndex(col, columnCount(), [&](int i) {
        colHeader(i)->setData(FixedAlignRole, alignment);
        viewport()->update();
    });
}

void FlexGrid::setFormatString(const QString &format)
{
    const qsizetype semi = format.indexOf(u';');
    const QString colPart = semi < 0 ? format : format.left(semi);
    const QString rowPart = semi < 0 ? QString() : format.mid(semi + 1);
    const QStringList cols = colPart.split(u'|');
    if (!colPart.isEmpty()) {
        setCols(int(cols.size()));
        if (rowCount() == 0) setRows(1);
        const QFontMetrics fm(font());
        for (int c = 0; c < cols.size(); ++c) {
            QString s = cols[c];
            int align = -1;
            if (s.startsWith(u'<')) align = flexAlignLeftCenter;
            else if (s.startsWith(u'^')) align = flexAlignCenterCenter;
            else if (s.startsWith(u'>')) align = flexAlignRightCenter;
            if (align >= 0) {
                s.remove(0, 1);
                setColAlignment(c, align);
                setColAlignmentFixed(c, align);
            }
            setTextMatrix(0, c, vb::RTrim(s));
            setColWidth(c, PixelsToTwipsX(fm.horizontalAdvance(s) + 2 * CellMarginPx));
        }
    }
    if (!rowPart.isEmpty()) {
        const QStringList rows = rowPart.split(u'|');
        if (rowCount() < d->fixedRows + rows.size()) setRows(d->fixedRows + int(rows.size()));
        for (int i = 0; i < rows.size(); ++i)
            setTextMatrix(d->fixedRows + i, 0, rows[i]);
    }
}

// ---- Row and column data ------------------------------------------------------

QVariant FlexGrid::RowData(int row) const { return headerValue(verticalHeaderItem(row), DataRole); }

void FlexGrid::setRowData(int row, const QVariant &v)
{
    if (row >= 0 && row < rowCount()) rowHeader(row)->setData(DataRole, v);
}

QVariant FlexGrid::ColData(int col) const { return headerValue(horizontalHeaderItem(col), DataRole); }

void FlexGrid::setColData(int col, const QVariant &v)
{
    if (col >= 0 && col < columnCount()) colHeader(col)->setData(DataRole, v);
}

// ---- Current cell and selection -------------------------------------------

int FlexGrid::Row() const { return d->row; }

void FlexGrid::setRow(int row)
{
    if (row < 0 || row >= rowCount()) return;
    d->rowInFixedByCode = row < d->fixedRows;
    moveCurrent(row, d->col, true);
}

int FlexGrid::Col() const { return d->col; }

void FlexGrid::setCol(int col)
{
    if (col < 0 || col >= columnCount()) return;
    d->colInFixedByCode = col < d->fixedCols;
    moveCurrent(d->row, col, true);
}

int FlexGrid::RowSel() const { return d->rowSel; }

void FlexGrid::setRowSel(int row)
{
    if (row < 0 || row >= rowCount()) return;
    d->rowSel = row;
    syncSelection();
}

int FlexGrid::ColSel() const { return d->colSel; }

void FlexGrid::setColSel(int col)
{
    if (col < 0 || col >= columnCount()) return;
    d->colSel = col;
    syncSelection();
}

void FlexGrid::setSelectionModeFlex(int mode)
{
    d->selectionMode = mode;
    syncSelection();
}

void FlexGrid::moveCurrent(int row, int col, bool collapse)
{
    if (row == d->row && col == d->col) {
        if (collapse) { d->rowSel = row; d->colSel = col; }
        syncSelection();
        return;
    }
    Q_EMIT LeaveCell();
    d->row = row;
    d->col = col;
    if (collapse) { d->rowSel = row; d->colSel = col; }
    syncSelection();
    Q_EMIT EnterCell();
    Q_EMIT RowColChange();
}

// Mirrors Row/Col/RowSel/ColSel into the view: its current index and the
// selected range, clipped to the non-fixed cells.
void FlexGrid::syncSelection()
{
    QItemSelectionModel *sm = selectionModel();
    if (!sm) return;
    const QScopedValueRollback guard(d->syncing, true);
    const int rows = rowCount(), cols = columnCount();
    if (rows == 0 || cols == 0) {
        sm->clear();
        return;
    }
    sm->setCurrentIndex(model()->index(d->row, d->col), QItemSelectionModel::NoUpdate);
    int r0 = std::min(d->row, d->rowSel), r1 = std::max(d->row, d->rowSel);
    int c0 = std::min(d->col, d->colSel), c1 = std::max(d->col, d->colSel);
    if (d->selectionMode == flexSelectionByRow) { c0 = 0; c1 = cols - 1; }
    if (d->selectionMode == flexSelectionByColumn) { r0 = 0; r1 = rows - 1; }
    r0 = std::max(r0, d->fixedRows);
    c0 = std::max(c0, d->fixedCols);
    if (r0 <= r1 && c0 <= c1 && r1 < rows && c1 < cols)
        sm->select(QItemSelection(model()->index(r0, c0), model()->index(r1, c1)),
                   QItemSelectionModel::ClearAndSelect);
    else
        sm->clearSelection();
}

int FlexGrid::fixedHeightPx() const
{
    int h = 0;
    for (int r = 0; r < std::min(d->fixedRows, rowCount()); ++r)
        if (!isRowHidden(r)) h += rowHeight(r);
    return h;
}

int FlexGrid::fixedWidthPx() const
{
    int w = 0;
    for (int c = 0; c < std::min(d->fixedCols, columnCount()); ++c)
        if (!isColumnHidden(c)) w += columnWidth(c);
    return w;
}

int FlexGrid::TopRow() const
{
    const int r = rowAt(fixedHeightPx());
    if (r < 0) return std::min(d->fixedRows, std::max(rowCount() - 1, 0));
    return std::max(r, d->fixedRows);
}

void FlexGrid::setTopRow(int row)
{
    if (row < d->fixedRows || row >= rowCount()) return;
    const_cast<FlexGrid *>(this)->updateGeometries();
    verticalScrollBar()->setValue(verticalHeader()->sectionPosition(row) - fixedHeightPx());
}

int FlexGrid::LeftCol() const
{
    const int c = columnAt(fixedWidthPx());
    if (c < 0) return std::min(d->fixedCols, std::max(columnCount() - 1, 0));
    return std::max(c, d->fixedCols);
}

void FlexGrid::setLeftCol(int col)
{
    if (col < d->fixedCols || col >= columnCount()) return;
    updateGeometries();
    horizontalScrollBar()->setValue(horizontalHeader()->sectionPosition(col) - fixedWidthPx());
}

void FlexGrid::ensureCellVisible(int row, int col)
{
    updateGeometries();
    if (row >= d->fixedRows && row < rowCount() && !isRowHidden(row)) {
        const int top = rowViewportPosition(row), h = rowHeight(row);
        const int fh = fixedHeightPx(), vh = viewport()->height();
        QScrollBar *sb = verticalScrollBar();
        if (top < fh) sb->setValue(sb->value() - (fh - top));
        else if (top + h > vh) sb->setValue(sb->value() + std::min(top + h - vh, top - fh));
    }
    if (col >= d->fixedCols && col < columnCount() && !isColumnHidden(col)) {
        const int left = columnViewportPosition(col), w = columnWidth(col);
        const int fw = fixedWidthPx(), vw = viewport()->width();
        QScrollBar *sb = horizontalScrollBar();
        if (left < fw) sb->setValue(sb->value() - (fw - left));
        else if (left + w > vw) sb->setValue(sb->value() + std::min(left + w - vw, left - fw));
    }
}

void FlexGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid()) return;
    if (hint == PositionAtTop) setTopRow(index.row());
    else ensureCellVisible(index.row(), index.column());
}

// ---- Formats ---------------------------------------------------------------------

QColor FlexGrid::CellForeColor() const { return cellForeColor(d->row, d->col); }
void FlexGrid::setCellForeColor(const QColor &c) { setCellForeColor(d->row, d->col, c); }
QColor FlexGrid::CellBackColor() const { return cellBackColor(d->row, d->col); }
void FlexGrid::setCellBackColor(const QColor &c) { setCellBackColor(d->row, d->col, c); }
bool FlexGrid::CellFontBold() const { return cellFont(d->row, d->col).bold(); }
bool FlexGrid::CellFontUnderline() const { return cellFont(d->row, d->col).underline(); }
QString FlexGrid::CellFontName() const { return cellFont(d->row, d->col).family(); }
double FlexGrid::CellFontSize() const { return cellFont(d->row, d->col).pointSizeF(); }

void FlexGrid::setCellFontBold(bool on)
{
    QFont f = cellFont(d->row, d->col);
    f.setBold(on);
    setCellFont(d->row, d->col, f);
}

void FlexGrid::setCellFontUnderline(bool on)
{
    QFont f = cellFont(d->row, d->col);
    f.setUnderline(on);
    setCellFont(d->row, d->col, f);
}

void FlexGrid::setCellFontName(const QString &name)
{
    QFont f = cellFont(d->row, d->col);
    f.setFamily(name);
    setCellFont(d->row, d->col, f);
}

void FlexGrid::setCellFontSize(double points)
{
    QFont f = cellFont(d->row, d->col);
    if (points > 0) f.setPointSizeF(points);
    setCellFont(d->row, d->col, f);
}

void FlexGrid::setCellAlignment(int alignment) { setCellAlignment(d->row, d->col, alignment); }
void FlexGrid::setCellPicture(const QPixmap &picture) { setCellPicture(d->row, d->col, picture); }
QPixmap FlexGrid::CellPicture() const { return cellPicture(d->row, d->col); }

void FlexGrid::setCellForeColor(int row, int col, const QColor &c)
{
    if (QTableWidgetItem *it = cellItem(row, col))
        it->setData(Qt::ForegroundRole, c.isValid() ? QVariant(QBrush(c)) : QVariant());
}

void FlexGrid::setCellBackColor(int row, int col, const QColor &c)
{
    if (QTableWidgetItem *it = cellItem(row, col))
        it->setData(Qt::BackgroundRole, c.isValid() ? QVariant(QBrush(c)) : QVariant());
}

QColor FlexGrid::cellBackColor(int row, int col) const
{
    const QTableWidgetItem *it = (row >= 0 && col >= 0) ? item(row, col) : nullptr;
    const QVariant v = it ? it->data(Qt::BackgroundRole) : QVariant();
    if (v.isValid()) return qvariant_cast<QBrush>(v).color();
    return isFixedCell(row, col) ? d->fixedBack : BackColor();
}

QColor FlexGrid::cellForeColor(int row, int col) const
{
    const QTableWidgetItem *it = (row >= 0 && col >= 0) ? item(row, col) : nullptr;
    const QVariant v = it ? it->data(Qt::ForegroundRole) : QVariant();
    if (v.isValid()) return qvariant_cast<QBrush>(v).color();
    return ForeColor();
}

void FlexGrid::setCellFont(int row, int col, const QFont &f)
{
    if (QTableWidgetItem *it = cellItem(row, col)) it->setFont(f);
}

QFont FlexGrid::cellFont(int row, int col) const
{
    const QTableWidgetItem *it = (row >= 0 && col >= 0) ? item(row, col) : nullptr;
    const QVariant v = it ? it->data(Qt::FontRole) : QVariant();
    return v.isValid() ? qvariant_cast<QFont>(v) : font();
}

void FlexGrid::setCellAlignment(int row, int col, int alignment)
{
    if (QTableWidgetItem *it = cellItem(row, col)) it->setData(CellAlignRole, alignment);
}

int FlexGrid::cellAlignment(int row, int col) const
{
    const QTableWidgetItem *it = (row >= 0 && col >= 0) ? item(row, col) : nullptr;
    const QVariant v = it ? it->data(CellAlignRole) : QVariant();
    if (v.isValid()) return v.toInt();
    return isFixedCell(row, col) ? ColAlignmentFixed(col) : ColAlignment(col);
}

void FlexGrid::setCellPicture(int row, int col, const QPixmap &picture)
{
    if (QTableWidgetItem *it = cellItem(row, col))
        it->setData(Qt::DecorationRole, picture.isNull() ? QVariant() : QVariant(picture));
}

QPixmap FlexGrid::cellPicture(int row, int col) const
{
    const QTableWidgetItem *it = (row >= 0 && col >= 0) ? item(row, col) : nullptr;
    const QVariant v = it ? it->data(Qt::DecorationRole) : QVariant();
    return v.typeId() == QMetaType::QPixmap ? qvariant_cast<QPixmap>(v) : QPixmap();
}

void FlexGrid::setBackColorFixed(const QColor &c)
{
    d->fixedBack = c;
    viewport()->update();
}

QColor FlexGrid::BackColorFixed() const { return d->fixedBack; }

void FlexGrid::setBackColor(const QColor &c)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, c);
    setPalette(pal);
}

QColor FlexGrid::BackColor() const { return palette().color(QPalette::Base); }

void FlexGrid::setForeColor(const QColor &c)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Text, c);
    setPalette(pal);
}

QColor FlexGrid::ForeColor() const { return palette().color(QPalette::Text); }

// ---- Sorting ------------------------------------------------------------------------

void FlexGrid::Sort(int setting)
{
    if (setting == flexSortNone || rowCount() <= d->fixedRows) return;
    int r0 = std::min(d->row, d->rowSel), r1 = std::max(d->row, d->rowSel);
    if (r0 == r1) { r0 = d->fixedRows; r1 = rowCount() - 1; }
    r0 = std::max(r0, d->fixedRows);
    const int c0 = std::min(d->col, d->colSel), c1 = std::max(d->col, d->colSel);
    const bool descending = setting % 2 == 0;
    auto compareText = [setting](const QString &a, const QString &b) -> int {
        switch (setting) {
        case flexSortGenericAscending:
        case flexSortGenericDescending: {
            // Numbers by value before texts by their characters: a strict order.
            bool na = false, nb = false;
            const double va = vb::CDbl(a, &na), vbv = vb::CDbl(b, &nb);
            if (na && nb) return va < vbv ? -1 : (va > vbv ? 1 : 0);
            if (na != nb) return na ? -1 : 1;
            return a.compare(b);
        }
        case flexSortNumericAscending:
        case flexSortNumericDescending: {
            const double va = vb::Val(a), vbv = vb::Val(b);
            return va < vbv ? -1 : (va > vbv ? 1 : 0);
        }
        case flexSortStringNoCaseAscending:
        case flexSortStringNoCaseDescending:
            return a.compare(b, Qt::CaseInsensitive);
        default:
            return a.compare(b);
        }
    };
    QVector<int> order;
    for (int r = r0; r <= r1; ++r) order.append(r);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (int c = c0; c <= c1; ++c) {
            const int k = compareText(TextMatrix(a, c), TextMatrix(b, c));
            if (k != 0) return descending ? k > 0 : k < 0;
        }
        return false;
    });
    // Take the rows out whole (cells, row header, height) and put them back.
    struct TakenRow { QVector<QTableWidgetItem *> cells; QTableWidgetItem *header; int px; bool hidden; };
    QVector<TakenRow> taken;
    const QScopedValueRollback guard(d->syncing, true);
    for (int r = r0; r <= r1; ++r) {
        TakenRow t;
        for (int c = 0; c < columnCount(); ++c) t.cells.append(takeItem(r, c));
        t.header = takeVerticalHeaderItem(r);
        t.px = rowHeight(r);
        t.hidden = isRowHidden(r);
        taken.append(t);
    }
    for (int i = 0; i < order.size(); ++i) {
        const int r = r0 + i;
        TakenRow &t = taken[order[i] - r0];
        for (int c = 0; c < columnCount(); ++c)
            if (t.cells[c]) setItem(r, c, t.cells[c]);
        if (t.header) setVerticalHeaderItem(r, t.header);
        QTableWidget::setRowHeight(r, t.px);
        setRowHidden(r, t.hidden);
    }
}

// ---- Merging -------------------------------------------------------------------------

int FlexGrid::MergeCellsMode() const { return d->mergeMode; }

void FlexGrid::setMergeCells(int mode)
{
    d->mergeMode = mode;
    markMergesDirty();
}

bool FlexGrid::MergeRow(int row) const { return headerValue(verticalHeaderItem(row), MergeRole).toBool(); }

void FlexGrid::setMergeRow(int row, bool on)
{
    forIndex(row, rowCount(), [&](int i) {
        rowHeader(i)->setData(MergeRole, on);
        markMergesDirty();
    });
}

bool FlexGrid::MergeCol(int col) const { return headerValue(horizontalHeaderItem(col), MergeRole).toBool(); }

void FlexGrid::setMergeCol(int col, bool on)
{
    forIndex(col, columnCount(), [&](int i) {
        colHeader(i)->setData(MergeRole, on);
        markMergesDirty();
    });
}

void FlexGrid::markMergesDirty()
{
    if (d->mergeMode == flexMergeNever && d->blocks.isEmpty() && !d->mergeDirty) return;
    d->mergeDirty = true;
    if (d->redraw && !d->mergeQueued) {
        d->mergeQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            d->mergeQueued = false;
            if (d->redraw) ensureMerges();
        }, Qt::QueuedConnection);
    }
}

void FlexGrid::ensureMerges() const
{
    if (!d->mergeDirty) return;
    d->mergeDirty = false;
    const_cast<FlexGrid *>(this)->computeMerges();
}

void FlexGrid::computeMerges()
{
    const int R = rowCount(), C = columnCount();
    QVector<QRect> blocks;
    QVector<int> blockOf;
    const bool active = d->mergeMode != flexMergeNever && R > 0 && C > 0;
    if (active) {
        QVector<char> mergeRow(R), mergeCol(C);
        for (int r = 0; r < R; ++r) mergeRow[r] = MergeRow(r);
        for (int c = 0; c < C; ++c) mergeCol[c] = MergeCol(c);
        QVector<QString> text(qsizetype(R) * C);
        for (int r = 0; r < R; ++r)
            for (int c = 0; c < C; ++c)
                if (const QTableWidgetItem *it = item(r, c)) text[qsizetype(r) * C + c] = it->text();
        auto at = [C](int r, int c) { return qsizetype(r) * C + c; };
        const bool restrictRows = d->mergeMode == flexMergeRestrictRows || d->mergeMode == flexMergeRestrictAll;
        const bool restrictCols = d->mergeMode == flexMergeRestrictColumns || d->mergeMode == flexMergeRestrictAll;
        const int fr = d->fixedRows, fc = d->fixedCols;

        // Runs along merged rows.
        QVector<int> hStart(qsizetype(R) * C), hEnd(qsizetype(R) * C);
        int prevMergedRow = -1;
        for (int r = 0; r < R; ++r) {
            for (int c = 0; c < C; ++c) hStart[at(r, c)] = hEnd[at(r, c)] = c;
            if (!mergeRow[r]) continue;
            for (int c = 0; c < C;) {
                int e = c;
                while (e + 1 < C) {
                    const QString &a = text[at(r, e)], &b = text[at(r, e + 1)];
                    if (a.isEmpty() || a != b || ((e < fc) != (e + 1 < fc))) break;
                    if (restrictRows && prevMergedRow >= 0
                        && hStart[at(prevMergedRow, e)] != hStart[at(prevMergedRow, e + 1)])
                        break;
                    ++e;
                }
                for (int k = c; k <= e; ++k) { hStart[at(r, k)] = c; hEnd[at(r, k)] = e; }
                c = e + 1;
            }
            prevMergedRow = r;
        }
        // Runs down merged columns, left to right; a run of a row is one
        // unit and merges with the identical run above it.
        QVector<int> vTop(qsizetype(R) * C);
        for (int r = 0; r < R; ++r)
            for (int c = 0; c < C; ++c) vTop[at(r, c)] = r;
        int prevMergedCol = -1;
        for (int c = 0; c < C; ++c) {
            for (int r = 1; r < R; ++r) {
                if (hStart[at(r, c)] != c) continue;
                const int e = hEnd[at(r, c)];
                if (hStart[at(r - 1, c)] != c || hEnd[at(r - 1, c)] != e) continue;
                if ((r - 1 < fr) != (r < fr)) continue;
                const QString &t = text[at(r, c)];
                if (t.isEmpty() || t != text[at(r - 1, c)]) continue;
                bool allowed = true;
                for (int k = c; k <= e && allowed; ++k) allowed = mergeCol[k];
                if (!allowed) continue;
                if (restrictCols && prevMergedCol >= 0
                    && vTop[at(r - 1, prevMergedCol)] != vTop[at(r, prevMergedCol)])
                    continue;
                for (int k = c; k <= e; ++k) vTop[at(r, k)] = vTop[at(r - 1, c)];
            }
            if (mergeCol[c]) prevMergedCol = c;
        }
        blockOf.fill(-1, qsizetype(R) * C);
        for (int r = 0; r < R; ++r) {
            for (int c = 0; c < C; ++c) {
                if (hStart[at(r, c)] != c || vTop[at(r, c)] != r) continue;
                const int e = hEnd[at(r, c)];
                int b = r;
                while (b + 1 < R && vTop[at(b + 1, c)] == r && hStart[at(b + 1, c)] == c) ++b;
                if (b == r && e == c) continue;
                const QRect block(c, r, e - c + 1, b - r + 1);
                for (int rr = r; rr <= b; ++rr)
                    for (int cc = c; cc <= e; ++cc) blockOf[at(rr, cc)] = int(blocks.size());
                blocks.append(block);
            }
        }
    }
    d->blockRows = R;
    d->blockCols = C;
    d->blockOf = blockOf;
    if (blocks != d->blocks) {
        d->blocks = blocks;
        clearSpans();
        for (const QRect &b : std::as_const(d->blocks))
            setSpan(b.y(), b.x(), b.height(), b.width());
    }
}

QRect FlexGrid::mergedRange(int row, int col) const
{
    ensureMerges();
    if (row >= 0 && col >= 0 && row < d->blockRows && col < d->blockCols && !d->blockOf.isEmpty()) {
        const int b = d->blockOf[qsizetype(row) * d->blockCols + col];
        if (b >= 0) return d->blocks[b];
    }
    return QRect(col, row, 1, 1);
}

// ---- Geometry --------------------------------------------------------------------------

QRect FlexGrid::cellRectViewport(int row, int col) const
{
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount()) return QRect();
    const QRect range = mergedRange(row, col);
    auto span = [](int first, int count, auto hidden, auto size) {
        int total = 0;
        for (int i = first; i < first + count; ++i)
            if (!hidden(i)) total += size(i);
        return total;
    };
    const int x = range.x() < d->fixedCols ? horizontalHeader()->sectionPosition(range.x())
                                           : columnViewportPosition(range.x());
    const int y = range.y() < d->fixedRows ? verticalHeader()->sectionPosition(range.y())
                                           : rowViewportPosition(range.y());
    const int w = span(range.x(), range.width(), [this](int c) { return isColumnHidden(c); },
                       [this](int c) { return columnWidth(c); });
    const int h = span(range.y(), range.height(), [this](int r) { return isRowHidden(r); },
                       [this](int r) { return rowHeight(r); });
    return QRect(x, y, w, h);
}

QRect FlexGrid::cellRectPixels(int row, int col) const
{
    const QRect r = cellRectViewport(row, col);
    return r.isNull() ? r : r.translated(viewport()->geometry().topLeft());
}

int FlexGrid::CellLeft() const { return PixelsToTwipsX(cellRectPixels(d->row, d->col).x()); }
int FlexGrid::CellTop() const { return PixelsToTwipsY(cellRectPixels(d->row, d->col).y()); }
int FlexGrid::CellWidth() const { return PixelsToTwipsX(cellRectPixels(d->row, d->col).width()); }
int FlexGrid::CellHeight() const { return PixelsToTwipsY(cellRectPixels(d->row, d->col).height()); }

// ---- Redraw -------------------------------------------------------------------------------

bool FlexGrid::Redraw() const { return d->redraw; }

void FlexGrid::setRedraw(bool on)
{
    if (on == d->redraw) return;
    d->redraw = on;
    setUpdatesEnabled(on);
    if (on) {
        ensureMerges();
        viewport()->update();
    }
}

int FlexGrid::MouseRow() const { return d->mouseRow; }
int FlexGrid::MouseCol() const { return d->mouseCol; }

// ---- Painting ------------------------------------------------------------------------------

void FlexGrid::paintEvent(QPaintEvent *e)
{
    ensureMerges();
    QTableWidget::paintEvent(e);
    if (d->fixedRows == 0 && d->fixedCols == 0) return;
    // The fixed rows and columns are drawn again over the scrolled cells at
    // their unscrolled places: left strip, top strip, then the corner.
    QPainter p(viewport());
    const int fh = fixedHeightPx(), fw = fixedWidthPx();
    const QRect vr = viewport()->rect();
    const int rows = rowCount(), cols = columnCount();
    auto lastVisible = [](int at, int count) { return at < 0 ? count - 1 : at; };
    const int firstRow = std::max(rowAt(fh), d->fixedRows);
    const int lastRow = lastVisible(rowAt(vr.height() - 1), rows);
    const int firstCol = std::max(columnAt(fw), d->fixedCols);
    const int lastCol = lastVisible(columnAt(vr.width() - 1), cols);
    const QColor gridColor = QColor::fromRgba(static_cast<QRgb>(
        style()->styleHint(QStyle::SH_Table_GridLineColor, nullptr, this)));

    auto paintArea = [&](const QRect &clip, int r0, int r1, int c0, int c1) {
        if (clip.isEmpty() || r0 > r1 || c0 > c1) return;
        p.save();
        p.setClipRect(clip);
        QSet<qint64> done;
        for (int r = r0; r <= r1; ++r) {
            if (isRowHidden(r)) continue;
            for (int c = c0; c <= c1; ++c) {
                if (isColumnHidden(c)) continue;
                const QRect range = mergedRange(r, c);
                const qint64 key = qint64(range.y()) * cols + range.x();
                if (done.contains(key)) continue;
                done.insert(key);
                const QRect rect = cellRectViewport(range.y(), range.x());
                if (rect.isEmpty()) continue;
                QStyleOptionViewItem opt;
                initViewItemOption(&opt);
                opt.rect = showGrid() ? rect.adjusted(0, 0, -1, -1) : rect;
                opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
                p.fillRect(rect, palette().brush(QPalette::Base));
                itemDelegate()->paint(&p, opt, model()->index(range.y(), range.x()));
                if (showGrid()) {
                    p.setPen(gridColor);
                    p.drawLine(rect.topRight(), rect.bottomRight());
                    p.drawLine(rect.bottomLeft(), rect.bottomRight());
                }
            }
        }
        p.restore();
    };
    paintArea(QRect(0, fh, fw, vr.height() - fh), firstRow, lastRow, 0, d->fixedCols - 1);
    paintArea(QRect(fw, 0, vr.width() - fw, fh), 0, d->fixedRows - 1, firstCol, lastCol);
    paintArea(QRect(0, 0, fw, fh), 0, d->fixedRows - 1, 0, d->fixedCols - 1);
}

void FlexGrid::scrollContentsBy(int dx, int dy)
{
    QTableWidget::scrollContentsBy(dx, dy);
    if (d->fixedRows > 0 || d->fixedCols > 0) viewport()->update();
    Q_EMIT Scroll();
}

void FlexGrid::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange) applyDefaultRowHeight();
    QTableWidget::changeEvent(e);
}

// ---- Mouse and keyboard -------------------------------------------------------------------

void FlexGrid::setAllowUserResizing(int setting) { d->userResizing = setting; }
int FlexGrid::AllowUserResizing() const { return d->userResizing; }

QPoint FlexGrid::resizeBorderAt(const QPoint &pos) const
{
    constexpr int Grip = 3;
    QPoint hit(-1, -1);
    if ((d->userResizing & flexResizeColumns) && pos.y() < fixedHeightPx()) {
        for (int c = 0; c < columnCount(); ++c) {
            if (isColumnHidden(c)) continue;
            const int left = c < d->fixedCols ? horizontalHeader()->sectionPosition(c) : columnViewportPosition(c);
            if (c >= d->fixedCols && left + columnWidth(c) < fixedWidthPx()) continue;   // under the fixed columns
            if (std::abs(left + columnWidth(c) - pos.x()) <= Grip) hit.setX(c);
        }
    }
    if ((d->userResizing & flexResizeRows) && pos.x() < fixedWidthPx()) {
        for (int r = 0; r < rowCount(); ++r) {
            if (isRowHidden(r)) continue;
            const int top = r < d->fixedRows ? verticalHeader()->sectionPosition(r) : rowViewportPosition(r);
            if (r >= d->fixedRows && top + rowHeight(r) < fixedHeightPx()) continue;
            if (top > viewport()->height()) break;
            if (std::abs(top + rowHeight(r) - pos.y()) <= Grip) hit.setY(r);
        }
    }
    return hit;
}

QPoint FlexGrid::cellAtViewport(const QPoint &pos) const
{
    auto locate = [](int p, int fixedExtent, int fixed, int count, auto hidden, auto position, auto size, auto at) {
        if (p < fixedExtent) {
            for (int i = 0; i < std::min(fixed, count); ++i)
                if (!hidden(i) && p >= position(i) && p < position(i) + size(i)) return i;
            return -1;
        }
        const int i = at(p);
        return i >= fixed ? i : -1;
    };
    const int r = locate(pos.y(), fixedHeightPx(), d->fixedRows, rowCount(),
                         [this](int i) { return isRowHidden(i); },
                         [this](int i) { return verticalHeader()->sectionPosition(i); },
                         [this](int i) { return rowHeight(i); }, [this](int y) { return rowAt(y); });
    const int c = locate(pos.x(), fixedWidthPx(), d->fixedCols, columnCount(),
                         [this](int i) { return isColumnHidden(i); },
                         [this](int i) { return horizontalHeader()->sectionPosition(i); },
                         [this](int i) { return columnWidth(i); }, [this](int x) { return columnAt(x); });
    return (r < 0 || c < 0) ? QPoint(-1, -1) : QPoint(c, r);
}

void FlexGrid::mousePressEvent(QMouseEvent *e)
{
    setFocus(Qt::MouseFocusReason);
    if (e->button() == Qt::LeftButton && d->userResizing != flexResizeNone) {
        const QPoint border = resizeBorderAt(e->position().toPoint());
        if (border.x() >= 0 || border.y() >= 0) {
            d->resizeCol = border.x();
            d->resizeRow = border.x() >= 0 ? -1 : border.y();
            d->resizeFrom = d->resizeCol >= 0 ? int(e->position().x()) : int(e->position().y());
            d->resizeStartSize = d->resizeCol >= 0 ? columnWidth(d->resizeCol) : rowHeight(d->resizeRow);
            d->pressRow = d->pressCol = -1;
            return;
        }
    }
    const QPoint cell = cellAtViewport(e->position().toPoint());
    d->pressRow = cell.y();
    d->pressCol = cell.x();
    d->dragging = false;
    if (cell.y() < 0) return;
    d->mouseRow = cell.y();
    d->mouseCol = cell.x();
    if (e->button() != Qt::LeftButton || isFixedCell(cell.y(), cell.x())) return;
    if (e->modifiers() & Qt::ShiftModifier) {
        d->rowSel = cell.y();
        d->colSel = cell.x();
        syncSelection();
    } else {
        d->rowInFixedByCode = d->colInFixedByCode = false;
        moveCurrent(cell.y(), cell.x(), true);
    }
    d->dragging = true;
}

void FlexGrid::mouseMoveEvent(QMouseEvent *e)
{
    if (d->resizeCol >= 0 || d->resizeRow >= 0) {
        const int now = d->resizeCol >= 0 ? int(e->position().x()) : int(e->position().y());
        const int size = std::max(1, d->resizeStartSize + now - d->resizeFrom);
        if (d->resizeCol >= 0) setColumnWidth(d->resizeCol, size);
        else QTableWidget::setRowHeight(d->resizeRow, size);
        return;
    }
    if (d->userResizing != flexResizeNone && !(e->buttons() & Qt::LeftButton)) {
        const QPoint border = resizeBorderAt(e->position().toPoint());
        if (border.x() >= 0) viewport()->setCursor(Qt::SplitHCursor);
        else if (border.y() >= 0) viewport()->setCursor(Qt::SplitVCursor);
        else viewport()->unsetCursor();
    }
    const QPoint cell = cellAtViewport(e->position().toPoint());
    if (cell.y() >= 0) {
        d->mouseRow = cell.y();
        d->mouseCol = cell.x();
    }
    if (d->dragging && (e->buttons() & Qt::LeftButton) && cell.y() >= 0
        && !isFixedCell(cell.y(), cell.x())
        && (cell.y() != d->rowSel || cell.x() != d->colSel)) {
        d->rowSel = cell.y();
        d->colSel = cell.x();
        syncSelection();
    }
}

void FlexGrid::mouseReleaseEvent(QMouseEvent *e)
{
    d->dragging = false;
    d->resizeCol = d->resizeRow = -1;
    const int r = d->pressRow, c = d->pressCol;
    d->pressRow = d->pressCol = -1;
    if (r < 0 || e->button() != Qt::LeftButton) return;
    Q_EMIT clicked(model()->index(r, c));
    Q_EMIT Click(r, c);
    if (isFixedCell(r, c)) Q_EMIT HeaderClick(r, c);
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QPoint cell = cellAtViewport(e->position().toPoint());
    if (cell.y() < 0 || e->button() != Qt::LeftButton) return;
    d->mouseRow = cell.y();
    d->mouseCol = cell.x();
    Q_EMIT doubleClicked(model()->index(cell.y(), cell.x()));
    Q_EMIT DblClick(cell.y(), cell.x());
}

void FlexGrid::keyPressEvent(QKeyEvent *e)
{
    int key = 0;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: key = 13; break;
    case Qt::Key_Backspace: key = 8; break;
    case Qt::Key_Escape: key = 27; break;
    default:
        if (!e->text().isEmpty() && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab)
            key = e->text().at(0).unicode();
    }
    if (key != 0) {
        Q_EMIT KeyPress(key);
        if (key == 0) { e->accept(); return; }
    }
    const int rows = rowCount(), cols = columnCount();
    if (rows <= d->fixedRows || cols <= d->fixedCols) { e->ignore(); return; }
    auto step = [](int from, int delta, int fixed, int count, auto hidden) {
        int v = from;
        for (int i = from + delta; i >= fixed && i < count; i += delta)
            if (!hidden(i)) { v = i; break; }
        return v;
    };
    auto rowHidden = [this](int r) { return isRowHidden(r); };
    auto colHidden = [this](int c) { return isColumnHidden(c); };
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    int r = extend ? d->rowSel : d->row, c = extend ? d->colSel : d->col;
    const int page = std::max(1, (viewport()->height() - fixedHeightPx()) / std::max(1, rowHeight(r)));
    switch (e->key()) {
    case Qt::Key_Up: r = step(r, -1, d->fixedRows, rows, rowHidden); break;
    case Qt::Key_Down: r = step(r, 1, d->fixedRows, rows, rowHidden); break;
    case Qt::Key_Left: c = step(c, -1, d->fixedCols, cols, colHidden); break;
    case Qt::Key_Right: c = step(c, 1, d->fixedCols, cols, colHidden); break;
    case Qt::Key_PageUp: for (int i = 0; i < page; ++i) r = step(r, -1, d->fixedRows, rows, rowHidden); break;
    case Qt::Key_PageDown: for (int i = 0; i < page; ++i) r = step(r, 1, d->fixedRows, rows, rowHidden); break;
    case Qt::Key_Home:
        if (e->modifiers() & Qt::ControlModifier) r = step(d->fixedRows - 1, 1, d->fixedRows, rows, rowHidden);
        c = step(d->fixedCols - 1, 1, d->fixedCols, cols, colHidden);
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier) r = step(rows, -1, d->fixedRows, rows, rowHidden);
        c = step(cols, -1, d->fixedCols, cols, colHidden);
        break;
    default:
        e->ignore();
        return;
    }
    r = std::clamp(r, d->fixedRows, rows - 1);
    c = std::clamp(c, d->fixedCols, cols - 1);
    if (extend) {
        d->rowSel = r;
        d->colSel = c;
        syncSelection();
    } else {
        d->rowInFixedByCode = d->colInFixedByCode = false;
        moveCurrent(r, c, true);
    }
    ensureCellVisible(r, c);
    e->accept();
}

} // namespace platform

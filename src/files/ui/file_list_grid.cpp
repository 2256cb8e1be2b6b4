#include "file_list_grid.h"

#include "common/digits.h"
#include "platform/itemtips.h"
#include "platform/twips.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPalette>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTextDocument>
#include <QToolTip>
#include <QSet>
#include <algorithm>
#include <limits>
#include <memory>

namespace files::gui {

namespace {

// Columns 1 to 7 show a row's own texts, in the order FileRows keeps them.
constexpr int kFirstTextCol = 1;

struct ListColumn {
    const char *uploadTitle;
    const char *queryTitle;
    Qt::Alignment alignment;
    int width; // twips
};

const ListColumn kListColumns[kFileListCols] = {
    {"序", "序  ", Qt::AlignLeft | Qt::AlignVCenter, 400},
    {"编号", "编号        ", Qt::AlignLeft | Qt::AlignVCenter, 1000},
    {"文件类别", "文件类别", Qt::AlignLeft | Qt::AlignVCenter, 1500},
    {"文件名称", "文件名称", Qt::AlignLeft | Qt::AlignVCenter, 1500},
    {"文件摘要", "文件摘要", Qt::AlignLeft | Qt::AlignVCenter, 1500},
    {"关键字", "关键字", Qt::AlignLeft | Qt::AlignVCenter, 1000},
    {"文件级别", "文件级别", Qt::AlignCenter, 800},
    {"上传人姓名", "上传人姓名", Qt::AlignCenter, 1000},
    {"上传日期", "上传日期", Qt::AlignCenter, 1000},
    {"文件下载", "下载", Qt::AlignCenter, 800},
    {"", "", Qt::AlignLeft | Qt::AlignVCenter, 1},
};

// Draws a cell as the style's item-view element does, with the text laid
// out once: the style lays a cell's text out four or five times (for the
// check, picture, text and focus places, then to draw it). A cell this does
// not cover (focus, editing, a check or picture, more than one line, text
// that must be shortened) is left to the style.
// Shows a header caption drawn cut whole where the pointer rests on it.
class HeaderTips : public QObject {
public:
    // Made a child of the header's viewport, which it watches: it goes with
    // it, and never looks at a header being torn down.
    explicit HeaderTips(QHeaderView *header) : QObject(header->viewport()), m_header(header)
    {
        header->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip || watched != parent())
            return false;
        auto *help = static_cast<QHelpEvent *>(event);
        const int section = m_header->logicalIndexAt(help->pos());
        const QString text = section < 0 ? QString() : m_header->model()->headerData(section, Qt::Horizontal).toString();
        const int margin = m_header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_header);
        if (!text.isEmpty() && m_header->fontMetrics().horizontalAdvance(text) > m_header->sectionSize(section) - 2 * margin)
            QToolTip::showText(help->globalPos(), platform::PlainTextTip(text), m_header);
        else
            QToolTip::hideText();
        return true;
    }

private:
    QHeaderView *m_header;
};

class FileCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *view = opt.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        constexpr auto kPlain = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::Alternate;
        if ((opt.state & (QStyle::State_HasFocus | QStyle::State_Editing)) || (opt.features & ~kPlain)
            || opt.text.contains(QChar::LineSeparator)) {
            style->drawControl(QStyle::CE_ItemViewItem, &opt, p, view);
            return;
        }
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        const QTextLayout *layout = nullptr;
        if (!opt.text.isEmpty()) {
            const Laid &laid = laidOut(opt, textRect.width());
            if (!laid.fits) {
                style->drawControl(QStyle::CE_ItemViewItem, &opt, p, view);
                return;
            }
            layout = laid.layout.get();
        }
        p->save();
        p->setClipRect(opt.rect);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, p, view);
        if (!opt.text.isEmpty()) {
            QPalette::ColorGroup cg = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
            if (cg == QPalette::Normal && !(opt.state & QStyle::State_Active))
                cg = QPalette::Inactive;
            p->setPen(opt.palette.color(cg, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
            const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                     layout->boundingRect().size().toSize(), textRect);
            layout->draw(p, QPointF(textRect.x(), placed.top()));
        }
        p->restore();
    }

    // Where the pointer rests on a cell whose text is drawn cut, its whole
    // text; over a cell drawn whole, no tip.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (isCut(opt))
            QToolTip::showText(event->globalPos(), platform::PlainTextTip(opt.text), view, opt.rect);
        else
            QToolTip::hideText();
        return true;
    }

    // Whether the cell's text is drawn cut: one line that does not fit the
    // room its drawing gives it, or more lines than the row's height shows.
    bool isCut(const QStyleOptionViewItem &opt) const
    {
        if (opt.text.isEmpty())
            return false;
        const QWidget *view = opt.widget;
        const QStyle *style = view ? view->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        if (!opt.text.contains(QChar::LineSeparator))
            return !laidOut(opt, textRect.width()).fits;
        const QStringList lines = opt.text.split(QChar::LineSeparator);
        const QFontMetrics fm(opt.font);
        if (lines.size() * fm.lineSpacing() > textRect.height())
            return true;
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString &line) { return fm.horizontalAdvance(line) > textRect.width(); });
    }

private:
    // A cell's text laid out on one line of the cell's width, and whether it
    // fits there. The list is drawn again on every refill, scroll and change
    // of the current row, mostly with the texts it drew before: each is laid
    // out once for its width, alignment and direction while the font stays.
    struct Laid {
        std::shared_ptr<QTextLayout> layout;
        bool fits = false;
    };
    struct LaidKey {
        QString text;
        int width;
        int alignment;
        int direction;
        bool operator==(const LaidKey &o) const
        {
            return width == o.width && alignment == o.alignment && direction == o.direction && text == o.text;
        }
        friend size_t qHash(const LaidKey &k, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, k.text, k.width, k.alignment, k.direction);
        }
    };
    const Laid &laidOut(const QStyleOptionViewItem &opt, int width) const
    {
        if (m_laid.size() >= kMostLaid || opt.font != m_laidFont) {
            m_laid.clear();
            m_laidFont = opt.font;
        }
        const LaidKey key{opt.text, width, int(opt.displayAlignment), int(opt.direction)};
        auto it = m_laid.find(key);
        if (it != m_laid.end())
            return *it;
        Laid laid;
        laid.layout = std::make_shared<QTextLayout>();
        QTextLayout &layout = *laid.layout;
        QTextOption to;
        to.setWrapMode(QTextOption::ManualWrap);
        to.setTextDirection(opt.direction);
        to.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
        layout.setText(opt.text);
        layout.setFont(opt.font);
        layout.setTextOption(to);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
        laid.fits = line.naturalTextWidth() <= width && !layout.createLine().isValid();
        layout.endLayout();
        return *m_laid.insert(key, std::move(laid));
    }
    static constexpr qsizetype kMostLaid = 2048;
    mutable QHash<LaidKey, Laid> m_laid;
    mutable QFont m_laidFont;
};

} // namespace

// ---- model ------------------------------------------------------------------

FileListModel::FileListModel(QObject *parent) : QAbstractTableModel(parent) {}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::max<int>(1, m_files.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kFileListCols; }

QString FileListModel::cellText(int row, int col) const
{
    if (row < 0 || row >= m_files.size())
        return QString();
    if (col >= kFirstTextCol && col < kFirstTextCol + FileRows::kTexts)
        return m_files.text(row, FileRows::Text(col - kFirstTextCol)).toString();
    switch (col) {
    case 0: return QString::number(row + 1);
    case 8: return common::IsoDateText(m_files.uploaded(row));
    case 9: return downloadMark(m_files.downloadable(row));
    case 10: return QString::number(m_files.id(row));
    default: return QString();
    }
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(kListColumns[index.column()].alignment);
    case Qt::BackgroundRole:
        if (index.column() == 0)
            return QApplication::palette().button();
        // The 2nd, 4th … rows of the query window, but not their number.
        if (m_tint && index.column() <= 9 && index.row() % 2 == 1 && index.row() < m_files.size())
            return QBrush(kFileListTint);
        return {};
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kFileListCols)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(m_query ? kListColumns[section].queryTitle : kListColumns[section].uploadTitle);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(kListColumns[section].alignment);
    return {};
}

void FileListModel::setLayout(bool queryLayout)
{
    m_query = queryLayout;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, kFileListCols - 1);
}

FileRows FileListModel::setFiles(FileRows files, bool tint)
{
    beginResetModel();
    std::swap(m_files, files);
    m_tint = tint;
    endResetModel();
    return files;
}

// ---- widths -----------------------------------------------------------------

TextWidths::TextWidths(const QFont &font) : m_fm(font), m_fmf(font), m_advance(0x10000, -1.0f) {}

float TextWidths::sum(QStringView text)
{
    float w = 0;
    for (const QChar ch : text) {
        float &a = m_advance[ch.unicode()];
        if (a < 0)
            a = ch.isSurrogate() ? std::numeric_limits<float>::infinity() : float(m_fmf.horizontalAdvance(ch));
        w += a;
    }
    return w;
}

int TextWidths::measure(const QString &text)
{
    auto it = m_measured.constFind(text);
    if (it != m_measured.cend())
        return *it;
    if (m_measured.size() >= kMostKept)
        m_measured.clear();
    const int w = m_fm.horizontalAdvance(text);
    m_measured.insert(text, w);
    return w;
}

// ---- view -------------------------------------------------------------------

FileListGrid::FileListGrid(QWidget *parent) : QTableView(parent), m_model(new FileListModel(this))
{
    setModel(m_model);
    setItemDelegate(new FileCellDelegate(this));
    // Its cells drawn cut show their whole text through the delegate's help event.
    platform::ShowsOwnItemTips(itemDelegate());
    new HeaderTips(horizontalHeader());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setStretchLastSection(false);
    QObject::connect(this, &QAbstractItemView::clicked, this,
                     [this](const QModelIndex &i) { Q_EMIT Click(i.row() + 1, i.column()); });
    QObject::connect(this, &QAbstractItemView::doubleClicked, this,
                     [this](const QModelIndex &i) { Q_EMIT DblClick(i.row() + 1, i.column()); });
    Reset(false);
}

void FileListGrid::Reset(bool queryLayout)
{
    m_model->setLayout(queryLayout);
    keepRoom(m_model->setFiles({}, false));
    for (int c = 0; c < kFileListCols; ++c)
        setColWidth(c, kListColumns[c].width);
    setRow(1);
}

void FileListGrid::SetFiles(FileRows files, bool tint)
{
    const int n = files.size();
    setUpdatesEnabled(false);
    keepRoom(m_model->setFiles(std::move(files), tint));
    // Both windows widen their columns to the texts (编号 shows whole).
    widenColumns();
    setRow(std::max(1, n));
    setUpdatesEnabled(true);
}

void FileListGrid::keepRoom(FileRows shown)
{
    // An empty list has no room worth keeping over the one kept already.
    if (shown.isEmpty())
        return;
    shown.clear();
    m_spare = std::move(shown);
}

void FileListGrid::widenColumns()
{
    const FileRows &files = m_model->files();
    const int n = files.size();
    if (n == 0)
        return;
    // Measured in the font the list is drawn with (a list not yet shown has
    // not taken its style's font), with room for the cell's own margins.
    ensurePolished();
    if (!m_widths || m_widthsFont != font()) {
        m_widths = std::make_unique<TextWidths>(font());
        m_widthsFont = font();
    }
    TextWidths &widths = *m_widths;
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + (showGrid() ? 1 : 0);
    const int pad = std::max(platform::TwipsToPixelsX(90), margins + 1);
    const auto widen = [&](int col, int widest) {
        if (widest + pad > columnWidth(col))
            setColumnWidth(col, widest + pad);
    };
    // The texts are the rows' own: none is made to be measured.
    for (int t = 0; t < FileRows::kTexts; ++t) {
        const auto text = FileRows::Text(t);
        widen(kFirstTextCol + t, widths.widest(n, [&](int row) { return files.text(row, text); }));
    }
    // Each day once: a list of thousands of files holds far fewer days.
    QSet<qint64> seen;
    QStringList days;
    for (int row = 0; row < n; ++row) {
        const QDate day = files.uploaded(row);
        if (day.isValid() && !seen.contains(day.toJulianDay())) {
            seen.insert(day.toJulianDay());
            days << common::IsoDateText(day);
        }
    }
    widen(8, widths.widest(int(days.size()), [&](int i) -> const QString & { return days[i]; }));
    // The download mark: one of two texts.
    QStringList marks;
    for (const bool on : {true, false}) {
        for (int row = 0; row < n; ++row) {
            if (files.downloadable(row) == on) {
                marks << FileListModel::downloadMark(on);
                break;
            }
        }
    }
    widen(9, widths.widest(int(marks.size()), [&](int i) -> const QString & { return marks[i]; }));
}

int FileListGrid::Rows() const { return m_model->rowCount() + 1; }

int FileListGrid::Row() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 1;
}

void FileListGrid::setRow(int row)
{
    if (row < 1 || row > m_model->rowCount())
        return;
    const QModelIndex i = m_model->index(row - 1, std::max(1, currentIndex().column()));
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QString FileListGrid::TextMatrix(int row, int col) const
{
    if (col < 0 || col >= kFileListCols)
        return QString();
    if (row == 0)
        return m_model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    return m_model->cellText(row - 1, col);
}

QColor FileListGrid::cellBackColor(int row, int col) const
{
    if (row < 1 || row > m_model->rowCount())
        return palette().button().color();
    const QVariant v = m_model->data(m_model->index(row - 1, col), Qt::BackgroundRole);
    return v.isValid() ? v.value<QBrush>().color() : palette().base().color();
}

int FileListGrid::ColWidth(int col) const { return platform::PixelsToTwipsX(columnWidth(col)); }

void FileListGrid::setColWidth(int col, int twips)
{
    // The ID column is there for the windows, not the user.
    if (col == kFileListIdCol) {
        setColumnHidden(col, true);
        return;
    }
    setColumnWidth(col, std::max(1, platform::TwipsToPixelsX(twips)));
}

qint64 FileListGrid::FileIdAt(int row) const
{
    const FileRows &files = m_model->files();
    return row >= 1 && row <= files.size() ? files.id(row - 1) : 0;
}

} // namespace files::gui

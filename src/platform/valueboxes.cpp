#include "valueboxes.h"

#include <QAbstractSpinBox>
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

#include <utility>

namespace platform {

namespace {
void widenBox(QWidget *w, int needs);
constexpr char kSizedForEntries[] = "tavrinSizedForEntries";
// The width a combo box was given before it followed its choice.
constexpr char kLeastChoiceWidth[] = "tavrinLeastWidth";
} // namespace

int OverhangRoom(const QFontMetrics &fm) { return qMax(0, -fm.minLeftBearing()) + qMax(0, -fm.minRightBearing()); }

int ValueBoxWidth(const QLineEdit *box, const QString &text)
{
    // QLineEdit keeps 2 pixels on either side of its text, and one for the
    // cursor after it.
    constexpr int kSideRoom = 2;
    constexpr int kCursor = 1;
    QStyleOptionFrame opt;
    opt.initFrom(box);
    opt.rect = QRect(0, 0, 1000, qMax(box->height(), box->sizeHint().height()));
    opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const int frame = opt.rect.width() - box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box).width();
    const QMargins margins = box->textMargins();
    const QMargins contents = box->contentsMargins();
    const QFontMetrics fm = box->fontMetrics();
    return fm.horizontalAdvance(text) + OverhangRoom(fm) + kCursor + 2 * kSideRoom + frame + margins.left()
           + margins.right() + contents.left() + contents.right();
}

void KeepValueWhole(QLineEdit *box, const QString &widest)
{
    if (!box)
        return;
    const auto fit = [box, widest] { widenBox(box, qMax(ValueBoxWidth(box, widest), ValueBoxWidth(box, box->text()))); };
    fit();
    QObject::connect(box, &QLineEdit::textChanged, box, fit);
}

QString WidestAmount() { return QStringLiteral("-99,999,999.99"); }

QString WidestDate() { return QStringLiteral("0000-00-00"); }

namespace {

// Makes `w` at least `needs` pixels wide.
void widenBox(QWidget *w, int needs)
{
    if (w->maximumWidth() < needs)
        w->setMaximumWidth(needs);
    if (w->minimumWidth() < needs)
        w->setMinimumWidth(needs);
}

// Sizes each combo box for its present entries and its chosen one; widens
// each spin box by the room Qt's size hint leaves out.
class ValueBoxWidener : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Polish) {
            if (auto *combo = qobject_cast<QComboBox *>(o))
                SizeComboForEntries(combo);
        } else if (e->type() == QEvent::Show) {
            // The size hints keep room for the cursor's blinking but not for
            // the cursor Qt counts when it lays the text out.
            if (auto *box = qobject_cast<QAbstractSpinBox *>(o))
                widenBox(box, box->sizeHint().width() + OverhangRoom(box->fontMetrics()) + 1);
        }
        return QObject::eventFilter(o, e);
    }
};

// Follows the column's widget's layout. The widget may still ask for a
// layout while the column is being destroyed (its scroll area part gone):
// the keeper then looks the column up as what it still is, and does nothing.
class ColumnWidthKeeper : public QObject {
public:
    ColumnWidthKeeper(QScrollArea *column, QWidget *content) : QObject(column), m_content(content) {}

    void fit()
    {
        auto *column = qobject_cast<QScrollArea *>(parent());
        if (!column || !m_content || column->widget() != m_content)
            return;
        const int frame = column->frameWidth() * 2;
        const int bar = column->verticalScrollBar()->sizeHint().width();
        column->setMinimumWidth(m_content->minimumSizeHint().width() + frame + bar);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_content && e->type() == QEvent::LayoutRequest)
            fit();
        return QObject::eventFilter(o, e);
    }

private:
    QPointer<QWidget> m_content;
};

} // namespace

void KeepColumnWhole(QScrollArea *column)
{
    if (!column || !column->widget())
        return;
    auto *keeper = new ColumnWidthKeeper(column, column->widget());
    column->widget()->installEventFilter(keeper);
    keeper->fit();
}

void KeepSpinBoxValuesWhole()
{
    static QPointer<ValueBoxWidener> widener;
    if (widener || !qApp)
        return;
    widener = new ValueBoxWidener(qApp);
    qApp->installEventFilter(widener);
}

int ChoiceBoxWidth(const QComboBox *box, const QString &text)
{
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.rect = QRect(0, 0, 1000, qMax(box->height(), box->sizeHint().height()));
    opt.editable = box->isEditable();
    opt.frame = box->hasFrame();
    opt.currentText = text;
    // What the frame and the arrow take of the box's width.
    const int field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box).width();
    const QFontMetrics fm = box->fontMetrics();
    // The label is drawn a pixel inside the edit field on either side; a
    // typed text is laid out as in any line box.
    int width = fm.horizontalAdvance(text) + 2;
    if (box->isEditable())
        width += OverhangRoom(fm) + 1 + 2 * 2;
    return width + opt.rect.width() - field;
}

namespace {

// The width `box` needs for its widest entry. Laying out a text costs a
// few microseconds (thousands of names would take tens of milliseconds), so
// each entry is reckoned by its characters' advances instead, each
// character measured once: a text is drawn no wider than its characters'
// advances together (kerning only narrows it). The widest so reckoned is
// also laid out as drawn, and the box takes the wider of the two.
int WidestEntryWidth(const QComboBox *box)
{
    const int n = box->count();
    if (n == 0)
        return 0;
    const QFontMetrics fm = box->fontMetrics();
    QHash<char16_t, int> advance;
    int most = -1;
    int widestEntry = 0;
    for (int i = 0; i < n; ++i) {
        const QString text = box->itemText(i);
        int w = 0;
        for (const QChar c : text) {
            if (c.isSurrogate()) { // a character of two: the text laid out
                w = fm.horizontalAdvance(text);
                break;
            }
            auto it = advance.constFind(c.unicode());
            if (it == advance.constEnd())
                it = advance.insert(c.unicode(), fm.horizontalAdvance(c));
            w += *it;
        }
        if (w > most) {
            most = w;
            widestEntry = i;
        }
    }
    const QString widest = box->itemText(widestEntry);
    const int drawn = ChoiceBoxWidth(box, widest);
    return qMax(drawn, drawn - fm.horizontalAdvance(widest) + most);
}

// Sizes a combo box for its entries once for each fill: a change of its
// entries marks it, and it is measured when the fill is done (on the next
// turn of the event loop), not again for every entry added.
class ComboEntriesSizer : public QObject {
public:
    explicit ComboEntriesSizer(QComboBox *box) : QObject(box), m_box(box)
    {
        // The chosen entry (an added entry's mark included) at once.
        QObject::connect(box, &QComboBox::currentTextChanged, this, [this] { fitChoice(); });
    }

    void fit()
    {
        watch(m_box->model());
        m_pending = false;
        widenBox(m_box, qMax(WidestEntryWidth(m_box), m_box->property(kLeastChoiceWidth).toInt()));
        fitChoice();
    }

private:
    void fitChoice()
    {
        widenBox(m_box, qMax(m_box->property(kLeastChoiceWidth).toInt(), ChoiceBoxWidth(m_box, m_box->currentText())));
    }

    // The entries' changes of `model` (the box's own, or one it was given).
    void watch(QAbstractItemModel *model)
    {
        if (model == m_model)
            return;
        if (m_model)
            QObject::disconnect(m_model, nullptr, this, nullptr);
        m_model = model;
        if (!model)
            return;
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            QObject::connect(model, signal, this, [this] { later(); });
        QObject::connect(model, &QAbstractItemModel::modelReset, this, [this] { later(); });
        QObject::connect(model, &QAbstractItemModel::dataChanged, this, [this] { later(); });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, this, [this] { later(); });
    }

    void later()
    {
        if (std::exchange(m_pending, true))
            return;
        QMetaObject::invokeMethod(this, [this] {
            if (m_pending)
                fit();
        }, Qt::QueuedConnection);
    }

    QComboBox *m_box;
    QPointer<QAbstractItemModel> m_model;
    bool m_pending = false;
};

} // namespace

void SizeComboForEntries(QComboBox *box)
{
    if (!box)
        return;
    ComboEntriesSizer *sizer = nullptr;
    for (QObject *child : box->children())
        if (auto *s = dynamic_cast<ComboEntriesSizer *>(child))
            sizer = s;
    if (!box->property(kSizedForEntries).toBool()) {
        box->setProperty(kSizedForEntries, true);
        box->setProperty(kLeastChoiceWidth, box->minimumWidth());
        // The box is sized here, not by Qt measuring every entry at each change.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        sizer = new ComboEntriesSizer(box);
    }
    // A fill just done, a model given, or a choice shown with the box's
    // signals blocked.
    if (sizer)
        sizer->fit();
}

} // namespace platform

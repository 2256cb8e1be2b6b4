#include "platform/elidedlabel.h"

#include "platform/itemtips.h"
#include "platform/valueboxes.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

#include <algorithm>

namespace platform {

namespace {

constexpr char kEliding[] = "tavrinElidesWhereCut";
constexpr char kFitting[] = "tavrinFitsItsCaptions";

// Where QLabel draws a plain text: its contents less its margin, and on the
// side it is aligned to its indent (half an "x" for a framed label that sets
// none).
QRect textRoom(const QLabel *l)
{
    QRect r = l->contentsRect();
    const int margin = l->margin();
    r.adjust(margin, margin, -margin, -margin);
    int indent = l->indent();
    if (indent < 0 && l->frameWidth())
        indent = l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent > 0) {
        const Qt::Alignment align = QStyle::visualAlignment(l->layoutDirection(), l->alignment());
        if (align & Qt::AlignLeft)
            r.setLeft(r.left() + indent);
        if (align & Qt::AlignRight)
            r.setRight(r.right() - indent);
    }
    return r;
}

// The least width a layout may give an eliding label: six characters, or
// its whole text where that is shorter, with its frame and margins.
int leastWidth(const QLabel *l)
{
    const QFontMetrics fm = l->fontMetrics();
    const int advance = fm.horizontalAdvance(l->text());
    const int chrome = qMax(0, l->sizeHint().width() - advance);
    return chrome + qMin(advance, fm.horizontalAdvance(QString(6, QChar(0x4e2d))));
}

bool isCut(const QLabel *l)
{
    return !l->text().isEmpty() && l->fontMetrics().horizontalAdvance(l->text()) > textRoom(l).width();
}

void fitRowsOf(QWidget *owner);

class CaptionEliding : public QObject {
public:
    explicit CaptionEliding(QLabel *label) : QObject(label), m_label(label) { keepLeast(); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o != m_label)
            return false;
        switch (e->type()) {
        case QEvent::Paint:
            keepLeast();
            if (!isCut(m_label))
                return false;
            drawElided();
            return true;
        case QEvent::ToolTip: {
            if (!isCut(m_label))
                return false;
            // The name as it is stored, whatever markup it looks like.
            QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(),
                               TipWithOwn(m_label->text().trimmed(), m_label->toolTip()), m_label);
            return true;
        }
        case QEvent::ParentChange:
            fitRowsOf(m_label->parentWidget());
            return false;
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            m_measured.clear();
            keepLeast();
            return false;
        default: return false;
        }
    }

private:
    void keepLeast()
    {
        const QString text = m_label->text();
        if (!m_measured.isNull() && text == m_measured)
            return;
        m_measured = text.isNull() ? QString(QLatin1String("")) : text;
        m_label->setMinimumWidth(leastWidth(m_label));
    }

    void drawElided()
    {
        QPainter p(m_label);
        QStyleOptionFrame opt;
        opt.initFrom(m_label);
        opt.frameShape = QFrame::Shape(m_label->frameShape());
        opt.rect = m_label->frameRect();
        opt.lineWidth = m_label->lineWidth();
        opt.midLineWidth = m_label->midLineWidth();
        if (m_label->frameShadow() == QFrame::Sunken)
            opt.state |= QStyle::State_Sunken;
        else if (m_label->frameShadow() == QFrame::Raised)
            opt.state |= QStyle::State_Raised;
        m_label->style()->drawControl(QStyle::CE_ShapedFrame, &opt, &p, m_label);
        const QRect room = textRoom(m_label);
        const Qt::Alignment vertical = m_label->alignment() & Qt::AlignVertical_Mask;
        // A text of several scripts measures a pixel wider whole than the
        // eliding takes it for (each script in its own font): it is cut
        // shorter until it is drawn within the room.
        const QFontMetrics fm = m_label->fontMetrics();
        QString shown = ElidedValue(m_label, m_label->text(), room.width());
        for (int fit = room.width() - 1; fit > 0 && fm.horizontalAdvance(shown) > room.width(); --fit)
            shown = ElidedValue(m_label, m_label->text(), fit);
        m_label->style()->drawItemText(&p, room,
                                       int(QStyle::visualAlignment(m_label->layoutDirection(), Qt::AlignLeft))
                                           | int(vertical ? vertical : Qt::AlignVCenter),
                                       m_label->palette(), m_label->isEnabled(), shown, m_label->foregroundRole());
    }

    QLabel *m_label;
    QString m_measured;
};

// The horizontal box of `layout`'s tree that holds `w` as one of its own
// items, and the item's index in it.
QBoxLayout *rowHolding(QLayout *layout, const QWidget *w, int *index)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == w) {
            auto *box = qobject_cast<QBoxLayout *>(layout);
            if (!box || (box->direction() != QBoxLayout::LeftToRight && box->direction() != QBoxLayout::RightToLeft))
                return nullptr;
            *index = i;
            return box;
        }
        if (QBoxLayout *row = rowHolding(item->layout(), w, index))
            return row;
    }
    return nullptr;
}

// Shares a row's width by what each of its items needs. The row's other
// items keep what they need (a blank panel, a stretch or a spacing its
// least, a caption, a date or a button its text's width); the eliding
// captions share what is left: each its whole text where the sum fits,
// else the longest cut first, down to the least each keeps (six
// characters), so that a short value stays whole beside a long one. The
// captions lose their stretch and are held at their share by their
// greatest width: what is left over goes to the row's blank panels and
// stretches, and the window's least width stays what it was.
void fitRow(QBoxLayout *row)
{
    struct Caption {
        QLabel *label;
        int index, need, least;
    };
    QList<Caption> captions;
    QList<QRect> placed;
    int others = 0;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem *item = row->itemAt(i);
        QWidget *w = item->widget();
        if (w && w->isHidden())
            continue;
        placed << item->geometry();
        auto *label = qobject_cast<QLabel *>(w);
        if (label && label->property(kEliding).toBool()) {
            captions.append({label, i, label->sizeHint().width(), leastWidth(label)});
            continue;
        }
        // What the row's box itself keeps for it where room is short.
        others += row->stretch(i) > 0 ? item->minimumSize().width() : item->sizeHint().width();
    }
    if (captions.isEmpty() || row->geometry().width() <= 0)
        return;
    // The row's width less the spacing between its items.
    std::sort(placed.begin(), placed.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    int room = row->contentsRect().width();
    for (int i = 1; i < placed.size(); ++i)
        room -= qMax(0, placed[i].left() - placed[i - 1].right() - 1);
    const int share = room - others;
    const auto held = [&captions](int level) {
        int sum = 0;
        for (const Caption &c : captions)
            sum += qMax(c.least, qMin(c.need, level));
        return sum;
    };
    // The widest level at which the captions fit their share: every
    // caption narrower than it whole, the others cut to it.
    int low = 0, high = 0;
    for (const Caption &c : captions)
        high = qMax(high, c.need);
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (held(mid) <= share)
            low = mid;
        else
            high = mid - 1;
    }
    // What the level leaves of the share (fewer pixels than captions cut)
    // goes to the cut ones, a pixel each.
    int left = qMax(0, share - held(low));
    for (const Caption &c : std::as_const(captions)) {
        if (c.label->minimumWidth() != c.least)
            c.label->setMinimumWidth(c.least);
        int width = qMax(c.least, qMin(c.need, low));
        if (width < c.need && left > 0) {
            ++width;
            --left;
        }
        if (c.label->maximumWidth() != width)
            c.label->setMaximumWidth(width);
        if (row->stretch(c.index) != 0)
            row->setStretch(c.index, 0);
    }
}

// Fits the rows of a widget's layout that hold eliding captions whenever
// the widget is laid out: its layout has placed its items by then, as a
// widget's layout sees its events before its filters do.
class RowFitting : public QObject {
public:
    explicit RowFitting(QWidget *owner) : QObject(owner), m_owner(owner) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_owner && (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Resize || e->type() == QEvent::Show))
            fit();
        return false;
    }

private:
    void fit()
    {
        QList<QBoxLayout *> rows;
        for (QLabel *l : m_owner->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            int index = -1;
            if (!l->property(kEliding).toBool())
                continue;
            if (QBoxLayout *row = rowHolding(m_owner->layout(), l, &index); row && !rows.contains(row))
                rows << row;
        }
        for (QBoxLayout *row : std::as_const(rows))
            fitRow(row);
    }

    QWidget *m_owner;
};

// Fits the rows of `owner` (RowFitting) from now on.
void fitRowsOf(QWidget *owner)
{
    if (!owner || owner->property(kFitting).toBool())
        return;
    owner->setProperty(kFitting, true);
    owner->installEventFilter(new RowFitting(owner));
}

} // namespace

void ElideWhereCut(QLabel *label)
{
    if (!label || label->property(kEliding).toBool())
        return;
    label->setProperty(kEliding, true);
    // A name as it is stored, whatever markup it looks like.
    label->setTextFormat(Qt::PlainText);
    label->installEventFilter(new CaptionEliding(label));
    fitRowsOf(label->parentWidget());
}

void AddCaptionedPanels(QStatusBar *bar, const QStringList &texts)
{
    for (int i = 0; i < texts.size(); ++i) {
        auto *panel = new QLabel(texts[i], bar);
        bar->addWidget(panel);
        if (i % 2)
            ElideWhereCut(panel);
    }
}

} // namespace platform

#include "valueboxes.h"
#include "itemtips.h"
#include "ui.h"

#include <QAbstractSpinBox>
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QTextLayout>
#include <QToolTip>
#include <QHelpEvent>

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

namespace {
void widenBox(QWidget *w, int needs);
constexpr char kSizedForEntries[] = "tavrinSizedForEntries";
// The least width a box had before it followed its value: it gives back
// what it grew by beyond that when its window cannot hold it.
constexpr char kGrownFrom[] = "tavrinGrownFrom";
// A caption or box made narrower than its text to keep its window within
// the area: it shows the text's start and an ellipsis.
constexpr char kNarrowed[] = "tavrinNarrowed";
constexpr char kFitPending[] = "tavrinFitPending";
// The widest value of a box of numbers or dates: it keeps that width.
constexpr char kKeepsValue[] = "tavrinKeepsValue";
// The width a combo box was given before it followed its choice.
constexpr char kLeastChoiceWidth[] = "tavrinLeastWidth";
// A spin or date box that follows its shown text.
constexpr char kFollowsText[] = "tavrinFollowsText";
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
    if (!widest.isEmpty())
        box->setProperty(kKeepsValue, widest);
    const auto fit = [box, widest] { widenBox(box, qMax(ValueBoxWidth(box, widest), ValueBoxWidth(box, box->text()))); };
    fit();
    QObject::connect(box, &QLineEdit::textChanged, box, fit);
}

QString ElidedValue(const QWidget *box, const QString &text, int room)
{
    const QFontMetrics fm = box->fontMetrics();
    int width = room;
    if (qobject_cast<const QLineEdit *>(box))
        width -= OverhangRoom(fm) + 1;
    return fm.elidedText(text, Qt::ElideRight, qMax(0, width));
}

QString WidestAmount() { return QStringLiteral("-99,999,999.99"); }

QString WidestDate() { return QStringLiteral("0000-00-00"); }

namespace {

void fitLater(QWidget *screen, bool grow);
QWidget *screenOf(QWidget *w);

// Whether `layout` or a layout inside it places `w`.
bool placedBy(const QLayout *layout, const QWidget *w)
{
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == w || placedBy(item->layout(), w))
            return true;
    }
    return false;
}

// Makes `w` at least `needs` pixels wide, as far as its window holds it
// within the area it is shown in (fitWithinArea gives back the rest).
void widenBox(QWidget *w, int needs)
{
    if (!w->property(kGrownFrom).isValid())
        w->setProperty(kGrownFrom, w->minimumWidth());
    // A box placed by its own position, not by a layout, grows no further
    // than its parent's right edge.
    if (QWidget *parent = w->parentWidget();
        parent && (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)) && !w->isWindow()
        && !placedBy(parent->layout(), w) && !qobject_cast<QMdiSubWindow *>(parent)
        && parent->testAttribute(Qt::WA_Resized))
        needs = qMax(w->property(kGrownFrom).toInt(), qMin(needs, parent->width() - w->x()));
    if (w->maximumWidth() < needs)
        w->setMaximumWidth(needs);
    if (w->minimumWidth() < needs) {
        w->setMinimumWidth(needs);
        if (QWidget *screen = screenOf(w))
            fitLater(screen, true);
    }
}

// The screen `w` is shown in inside an MDI area (the widget its sub-window
// holds), or nullptr.
QWidget *screenOf(QWidget *w)
{
    for (QWidget *p = w; p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<QMdiSubWindow *>(p->parentWidget()))
            return p;
    return nullptr;
}

// Whether `text` reads as a number, an amount, a date or an account (no
// letter in it).
bool readsAsNumber(const QString &text)
{
    return !text.isEmpty() && std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

// What `w` can give of its width to keep its window within the area: a box
// what it grew by to follow its value, a caption without breaks what its
// text takes beyond six characters. The number and date boxes keep theirs,
// and so do the boxes and captions that show a number, a date or an account.
int spareWidth(QWidget *w)
{
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)) {
        const QVariant from = w->property(kGrownFrom);
        if (!from.isValid())
            return 0;
        if (auto *e = qobject_cast<QLineEdit *>(w); e ? readsAsNumber(e->text())
                                                      : readsAsNumber(static_cast<QComboBox *>(w)->currentText()))
            return 0;
        int least = from.toInt();
        if (auto *e = qobject_cast<QLineEdit *>(w); e && w->property(kKeepsValue).isValid())
            least = qMax(least, ValueBoxWidth(e, w->property(kKeepsValue).toString()));
        return qMax(0, w->minimumWidth() - least);
    }
    auto *label = qobject_cast<QLabel *>(w);
    if (!label || label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull()
        || label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        return 0;
    // A caption showing a number, an amount, a date or a sheet's number (no
    // letter in it) keeps its width too.
    if (readsAsNumber(label->text()))
        return 0;
    const int least = label->minimumWidth() > 0 ? label->minimumWidth() : label->minimumSizeHint().width();
    const QMargins m = label->contentsMargins();
    const int floor = label->fontMetrics().horizontalAdvance(QString(6, QChar(0x4e2d))) + m.left() + m.right()
                      + 2 * label->frameWidth();
    return qMax(0, least - floor);
}

// Lays out now what of `screen` waits to be laid out (its layouts' sizes
// then hold its boxes' present widths).
void settleLayouts(QWidget *screen)
{
    // The innermost first: each one laid out asks its parent to be.
    const QList<QWidget *> inner = screen->findChildren<QWidget *>();
    for (auto it = inner.crbegin(); it != inner.crend(); ++it)
        QCoreApplication::sendPostedEvents(*it, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(screen, QEvent::LayoutRequest);
}

// Makes the visible widgets of `within` narrower by `excess` together, as
// far as they have to give (spareWidth): the one with the most to give
// gives first, down to what the next has, then the two together, so that
// of two captions reading the same name neither is cut while the other is
// left wider than it. False where none has anything to give.
bool shareOut(QWidget *within, int excess)
{
    std::vector<std::pair<QWidget *, int>> givers;
    for (QWidget *w : within->findChildren<QWidget *>())
        if (w->isVisibleTo(within))
            if (const int spare = spareWidth(w); spare > 0)
                givers.emplace_back(w, spare);
    if (givers.empty())
        return false;
    const auto givenAbove = [&givers](int level) {
        int given = 0;
        for (const auto &g : givers)
            given += qMax(0, g.second - level);
        return given;
    };
    // The most each may keep of its spare width with `excess` still given
    // (none where all together have less to give).
    int level = 0;
    for (int high = std::max_element(givers.cbegin(), givers.cend(), [](const auto &a, const auto &b) {
                        return a.second < b.second;
                    })->second;
         level < high;) {
        const int mid = (level + high + 1) / 2;
        if (givenAbove(mid) >= excess)
            level = mid;
        else
            high = mid - 1;
    }
    // What the level takes beyond the excess is left to the first of those
    // it takes from, a pixel each.
    int over = qMax(0, givenAbove(level) - excess);
    for (const auto &[w, spare] : givers) {
        int gives = spare - level;
        if (gives > 0 && over > 0) {
            --gives;
            --over;
        }
        if (gives <= 0)
            continue;
        const int least = w->minimumWidth() > 0 ? w->minimumWidth() : w->minimumSizeHint().width();
        w->setMinimumWidth(least - gives);
        w->setProperty(kNarrowed, true);
        w->update();
    }
    return true;
}

// Keeps each panel of `screen` that is placed by its own position (not by
// a layout, nor as a scrolled page or a splitter's part) no narrower than
// its layout needs, as the screen is kept within its area: else its layout
// lays its boxes and captions over each other.
void fitPanels(QWidget *screen)
{
    for (QWidget *panel : screen->findChildren<QWidget *>()) {
        QWidget *parent = panel->parentWidget();
        QLayout *layout = panel->layout();
        if (!layout || !parent || panel->isWindow() || !panel->isVisibleTo(screen) || !panel->testAttribute(Qt::WA_Resized)
            || placedBy(parent->layout(), panel) || qobject_cast<QSplitter *>(parent)
            || qobject_cast<QAbstractScrollArea *>(parent->parentWidget()) || qobject_cast<QAbstractScrollArea *>(parent))
            continue;
        for (int round = 0; round < 64; ++round) {
            settleLayouts(panel);
            const int excess = layout->totalMinimumSize().width() - panel->width();
            if (excess <= 0 || !shareOut(panel, excess))
                break;
        }
    }
}

// Keeps `screen` no wider than its MDI area holds: while the screen's
// layout needs more, the boxes and captions with the most to give give
// what is lacking (shareOut; each then shows its text's start with an
// ellipsis, the whole on hover), and the sub-window is moved and sized
// back inside the area; where `grow` (a box grew, the screen was shown) it
// is also grown to hold what its screen's layout needs, within the area (a
// sub-window the user made smaller is not grown back for a change of its
// layout alone).
void fitWithinArea(QWidget *screen, bool grow)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(screen->parentWidget());
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    // A window that could not read closes; its layout is left as it is.
    if (!area || ui::LoadFailed(screen))
        return;
    fitPanels(screen);
    if (!screen->layout())
        return;
    const bool maximized = sub->isMaximized();
    const int frame = maximized ? 0
                      : sub->width() > screen->width() && screen->width() > 0
                          ? sub->width() - screen->width()
                          : 2 * sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    const int limit = area->viewport()->width() - frame;
    for (int round = 0; round < 64; ++round) {
        settleLayouts(screen);
        const int excess = screen->minimumSizeHint().width() - limit;
        if (excess <= 0 || !shareOut(screen, excess))
            break;
    }
    // A window of a fixed size its layout has come to need more than (a
    // box grown to show its value whole) is made as wide as the layout
    // needs, within the area.
    if (screen->minimumWidth() == screen->maximumWidth()) {
        settleLayouts(screen);
        const int needs = qMin(limit, screen->layout()->totalMinimumSize().width());
        if (needs > screen->width())
            screen->setFixedWidth(needs);
    }
    const QSize room = area->viewport()->size();
    if (maximized) {
        if (sub->width() > room.width())
            sub->setGeometry(QRect(QPoint(0, 0), room));
        return;
    }
    // The sub-window holds what its screen's layout needs (Qt grows only a
    // window of its own to its layout), within the area.
    if (const int lack = screen->minimumSizeHint().width() - screen->width(); grow && lack > 0)
        sub->resize(qMin(sub->width() + lack, room.width()), sub->height());
    if (sub->width() > room.width())
        sub->resize(qMax(sub->minimumWidth(), room.width()), sub->height());
    if (sub->x() < 0 || sub->geometry().right() >= room.width())
        sub->move(qBound(0, sub->x(), qMax(0, room.width() - sub->width())), sub->y());
}

// Fits `screen` within its area once its layout has settled, once for all
// the changes of one turn of the event loop (growing it where any asked).
void fitLater(QWidget *screen, bool grow)
{
    const QVariant pending = screen->property(kFitPending);
    screen->setProperty(kFitPending, grow || pending.toBool());
    if (pending.isValid())
        return;
    QMetaObject::invokeMethod(screen, [screen] {
        const bool grow = screen->property(kFitPending).toBool();
        screen->setProperty(kFitPending, QVariant());
        fitWithinArea(screen, grow);
    }, Qt::QueuedConnection);
}

// The text `w` shows and the rectangle it draws it in, where it is a box
// or a narrowed caption drawn here; false for any other widget.
bool drawnText(QWidget *w, QString *text, QRect *room)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        // A box the user types in shows its text as Qt lays it out, around
        // the cursor.
        if (e->echoMode() != QLineEdit::Normal || (e->hasFocus() && !e->isReadOnly()) || e->text().isEmpty()
            || qobject_cast<QAbstractSpinBox *>(e->parentWidget()) || qobject_cast<QComboBox *>(e->parentWidget()))
            return false;
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.rect = e->contentsRect();
        opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        opt.midLineWidth = 0;
        opt.state |= QStyle::State_Sunken;
        *room = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins()).adjusted(2, 0, -2, 0);
        *text = e->text();
        return true;
    }
    if (auto *c = qobject_cast<QComboBox *>(w)) {
        if (c->isEditable() || c->currentText().isEmpty())
            return false;
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = false;
        opt.frame = c->hasFrame();
        opt.currentText = c->currentText();
        *room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).adjusted(1, 0, -1, 0);
        *text = c->currentText();
        return true;
    }
    if (auto *l = qobject_cast<QLabel *>(w); l && l->property(kNarrowed).toBool() && !l->wordWrap()) {
        *room = l->contentsRect();
        *text = l->text();
        return true;
    }
    return false;
}

// Whether `text` fits `room` as Qt draws it in `w` (a line box keeps room
// for the cursor and the font's overhang).
bool fits(const QWidget *w, const QString &text, const QRect &room)
{
    const QFontMetrics fm = w->fontMetrics();
    int needs = fm.horizontalAdvance(text);
    if (qobject_cast<const QLineEdit *>(w))
        needs += OverhangRoom(fm) + 1;
    return needs <= room.width();
}

// Shows the whole text of a box or caption drawn elided where the user
// holds the pointer over it (before the window's own tip, if it has one).
bool showWholeText(QWidget *w, const QHelpEvent *e)
{
    QString text;
    QRect room;
    if (!drawnText(w, &text, &room) || fits(w, text, room))
        return false;
    QToolTip::showText(e->globalPos(), TipWithOwn(text, w->toolTip()), w);
    return true;
}

// Draws `shown`, a line box's text elided, in `room`, with the part of the
// box's selection it shows (the ellipsis standing for what it leaves out)
// highlighted as Qt highlights a selection: in the box's present colours.
void drawElidedLine(QPainter *p, const QLineEdit *e, const QRect &room, const QString &shown)
{
    const QPalette::ColorGroup group = !e->isEnabled()       ? QPalette::Disabled
                                       : e->isActiveWindow() ? QPalette::Active
                                                             : QPalette::Inactive;
    const QPalette &pal = e->palette();
    QTextLayout line(shown, e->font(), const_cast<QLineEdit *>(e));
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    line.setTextOption(option);
    line.beginLayout();
    QTextLine l = line.createLine();
    line.endLayout();
    if (!l.isValid())
        return;
    QList<QTextLayout::FormatRange> selections;
    if (e->hasSelectedText()) {
        // The characters of the value the elided text still shows, then
        // the ellipsis for every one after them.
        const int kept = int(shown.size()) - 1;
        const int from = e->selectionStart();
        const int to = from + int(e->selectedText().size());
        const int start = qMin(from, kept);
        const int end = to > kept ? int(shown.size()) : to;
        if (end > start) {
            QTextLayout::FormatRange range;
            range.start = start;
            range.length = end - start;
            range.format.setBackground(pal.brush(group, QPalette::Highlight));
            range.format.setForeground(pal.brush(group, QPalette::HighlightedText));
            selections << range;
        }
    }
    p->setPen(pal.color(group, QPalette::Text));
    const QPointF at(room.left(), room.top() + (room.height() - l.height()) / 2.0);
    line.draw(p, at, selections);
}

// Draws a box or caption whose text its width cannot hold: the frame as
// Qt draws it, then the text's start and an ellipsis.
bool drawElided(QWidget *w)
{
    QString text;
    QRect room;
    if (!drawnText(w, &text, &room))
        return false;
    if (fits(w, text, room))
        return false;
    const QString shown = ElidedValue(w, text, room.width());
    if (auto *c = qobject_cast<QComboBox *>(w)) {
        QStylePainter p(c);
        p.setPen(c->palette().color(QPalette::Text));
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = false;
        opt.frame = c->hasFrame();
        opt.currentText = shown;
        opt.currentIcon = c->itemIcon(c->currentIndex());
        opt.iconSize = c->iconSize();
        if (c->view() && c->view()->isVisible())
            opt.state |= QStyle::State_On;
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        p.drawControl(QStyle::CE_ComboBoxLabel, opt);
        return true;
    }
    QPainter p(w);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.rect = e->rect();
        opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        opt.midLineWidth = 0;
        opt.state |= QStyle::State_Sunken;
        if (e->isReadOnly())
            opt.state |= QStyle::State_ReadOnly;
        opt.features = QStyleOptionFrame::None;
        e->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, e);
        drawElidedLine(&p, e, room.adjusted(qMax(0, -e->fontMetrics().minLeftBearing()), 0, 0, 0), shown);
        return true;
    }
    auto *l = static_cast<QLabel *>(w);
    QStyleOptionFrame opt;
    opt.initFrom(l);
    opt.frameShape = QFrame::Shape(l->frameShape());
    opt.rect = l->frameRect();
    opt.lineWidth = l->lineWidth();
    opt.midLineWidth = l->midLineWidth();
    if (l->frameShadow() == QFrame::Sunken)
        opt.state |= QStyle::State_Sunken;
    else if (l->frameShadow() == QFrame::Raised)
        opt.state |= QStyle::State_Raised;
    if (l->autoFillBackground())
        p.fillRect(l->rect(), l->palette().brush(l->backgroundRole()));
    l->style()->drawControl(QStyle::CE_ShapedFrame, &opt, &p, l);
    l->style()->drawItemText(&p, room, QStyle::visualAlignment(l->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter),
                             l->palette(), l->isEnabled(), shown, l->foregroundRole());
    return true;
}

// Sizes each combo box for its present entries and its chosen one; widens
// each spin box by the room Qt's size hint leaves out.
class ValueBoxWidener : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType())
            return drawElided(static_cast<QWidget *>(o)) || QObject::eventFilter(o, e);
        if (e->type() == QEvent::ToolTip && o->isWidgetType())
            return showWholeText(static_cast<QWidget *>(o), static_cast<QHelpEvent *>(e)) || QObject::eventFilter(o, e);
        // A screen shown, or its layout changed (a caption given a longer
        // text, a box grown): it is fitted within its area again.
        if ((e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest) && o->isWidgetType()
            && qobject_cast<QMdiSubWindow *>(static_cast<QWidget *>(o)->parentWidget()))
            fitLater(static_cast<QWidget *>(o), e->type() == QEvent::Show);
        if (e->type() == QEvent::Polish) {
            if (auto *combo = qobject_cast<QComboBox *>(o))
                SizeComboForEntries(combo);
        } else if (e->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QAbstractSpinBox *>(o))
                fitSpinBox(box);
        }
        return QObject::eventFilter(o, e);
    }

private:
    // A spin or date box is as wide as its size hint (its least and largest
    // values), with the font's overhang and the cursor Qt counts when it
    // lays the text out, and no narrower than its line box needs for the
    // text it shows, reckoned as the line box draws it (its 2 pixels on
    // either side) inside the edit field the style gives it. The hint keeps
    // for those side pixels only a space's advance and 2 pixels, and the
    // style's edit field is a pixel narrower than the contents the hint was
    // sized for: in a Chinese desktop's fonts, whose space is narrow, the
    // box fell a pixel short. It follows its text as it changes.
    static void fitSpinBox(QAbstractSpinBox *box)
    {
        auto *line = box->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
        const auto fit = [box, line] {
            int needs = box->sizeHint().width() + OverhangRoom(box->fontMetrics()) + 1;
            if (line && line->width() > 0 && !line->text().isEmpty())
                needs = qMax(needs, box->width() - line->width() + ValueBoxWidth(line, line->text()));
            widenBox(box, needs);
        };
        fit();
        if (line && !box->property(kFollowsText).toBool()) {
            box->setProperty(kFollowsText, true);
            QObject::connect(line, &QLineEdit::textChanged, box, fit);
        }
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

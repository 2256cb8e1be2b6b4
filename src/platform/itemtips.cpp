#include "itemtips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QtMath>

namespace platform {

namespace {

// A delegate that shows the whole of its cut items itself.
constexpr char kOwnItemTips[] = "tavrinOwnItemTips";

// The options a view draws its items with, and those a styled delegate
// gives an item: both are the classes' own (protected) work, reached here
// through their members' addresses.
struct ViewOptions : QAbstractItemView {
    static void of(const QAbstractItemView *view, QStyleOptionViewItem *option)
    {
        (view->*(&ViewOptions::initViewItemOption))(option);
    }
};

struct ItemOptions : QStyledItemDelegate {
    static void of(const QStyledItemDelegate *delegate, QStyleOptionViewItem *option, const QModelIndex &index)
    {
        (delegate->*(&ItemOptions::initStyleOption))(option, index);
    }
};

// Whether `text` laid out as the style lays out an item's text in `room`
// (on lines of the room's width, broken where the text breaks, or also at
// words where `wrap`) shows less than all of it: a line wider than the
// room, more lines than its height holds, or a line drawn (placed by
// `align`) partly beyond `shown`, the part of the view the user sees.
bool laidOutCut(const QString &text, const QFont &font, const QRect &room, bool wrap, Qt::Alignment align, const QRect &shown)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0, widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room.width());
        height += line.height();
        widest = qMax(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    if (widest > room.width() || (layout.lineCount() > 1 && height > room.height()))
        return true;
    const QRect drawn = QStyle::alignedRect(Qt::LeftToRight, align, QSize(qCeil(widest), room.height()), room);
    return drawn.left() < shown.left() || drawn.right() > shown.right();
}

// The cut of an item a styled delegate draws: its text in the room the
// style gives it beside its check box and picture, less the margins the
// style keeps on either side of the text.
bool styledItemCut(const QAbstractItemView *view, const QStyledItemDelegate *delegate, QStyleOptionViewItem option,
                   const QModelIndex &index, QString *whole)
{
    ItemOptions::of(delegate, &option, index);
    if (!(option.features & QStyleOptionViewItem::HasDisplay) || option.text.isEmpty())
        return false;
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget).adjusted(margin, 0, -margin, 0);
    if (!laidOutCut(option.text, option.font, room, option.features & QStyleOptionViewItem::WrapText,
                    QStyle::visualAlignment(option.direction, option.displayAlignment), view->viewport()->rect()))
        return false;
    if (whole)
        *whole = QString(option.text).replace(QChar::LineSeparator, QLatin1Char('\n'));
    return true;
}

// Shows the whole text of the item under the pointer of `view` where it is
// drawn cut; true where the event is dealt with.
bool showItemTip(QAbstractItemView *view, QHelpEvent *help)
{
    const QModelIndex index = view->indexAt(help->pos());
    if (!index.isValid())
        return false;
    QAbstractItemDelegate *delegate = view->itemDelegateForIndex(index);
    if (!delegate || HasOwnItemTips(delegate))
        return false;
    QString whole;
    if (!ItemTextCut(view, index, &whole)) {
        // An item drawn whole shows its own tip, if it has one; else none.
        if (index.data(Qt::ToolTipRole).toString().isEmpty()) {
            QToolTip::hideText();
            return true;
        }
        return false;
    }
    QToolTip::showText(help->globalPos(), TipWithOwn(whole, index.data(Qt::ToolTipRole).toString()), view->viewport(),
                       view->visualRect(index));
    return true;
}

// `text` as a tip in markup that shows it as it is, its lines kept.
QString escapedTip(const QString &text)
{
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
           + QStringLiteral("</p>");
}

// Watches the tip requests of every item view's viewport.
class CutItemTips : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::ToolTip || !o->isWidgetType())
            return false;
        auto *view = qobject_cast<QAbstractItemView *>(static_cast<QWidget *>(o)->parentWidget());
        if (!view || view->viewport() != o || !view->model())
            return false;
        return showItemTip(view, static_cast<QHelpEvent *>(e));
    }
};

} // namespace

// Defined here, so that the class's type is the platform library's alone
// (a delegate of another library is asked for it by its type).
DrawsItemsCut::~DrawsItemsCut() = default;

QString PlainTextTip(const QString &text)
{
    QString plain = text;
    plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return Qt::mightBeRichText(plain) ? escapedTip(plain) : plain;
}

QString TipWithOwn(const QString &whole, const QString &own)
{
    if (own.isEmpty())
        return PlainTextTip(whole);
    if (!Qt::mightBeRichText(own))
        return PlainTextTip(whole + QLatin1Char('\n') + own);
    QString text = whole;
    return escapedTip(text.replace(QChar::LineSeparator, QLatin1Char('\n'))) + own;
}

bool ItemTextCut(const QAbstractItemView *view, const QModelIndex &index, QString *whole)
{
    if (!view || !index.isValid())
        return false;
    QAbstractItemDelegate *delegate = view->itemDelegateForIndex(index);
    if (!delegate || HasOwnItemTips(delegate))
        return false;
    QStyleOptionViewItem option;
    ViewOptions::of(view, &option);
    option.rect = view->visualRect(index);
    option.index = index;
    if (const auto *own = dynamic_cast<const DrawsItemsCut *>(delegate)) {
        QString text;
        return own->itemTextCut(option, index, whole ? whole : &text);
    }
    if (const auto *styled = qobject_cast<const QStyledItemDelegate *>(delegate))
        return styledItemCut(view, styled, option, index, whole);
    return false;
}

void ShowsOwnItemTips(QAbstractItemDelegate *delegate)
{
    if (delegate)
        delegate->setProperty(kOwnItemTips, true);
}

bool HasOwnItemTips(const QAbstractItemDelegate *delegate) { return delegate && delegate->property(kOwnItemTips).toBool(); }

void ShowCutItemsWhole()
{
    static QPointer<CutItemTips> tips;
    if (tips || !qApp)
        return;
    tips = new CutItemTips(qApp);
    qApp->installEventFilter(tips);
}

} // namespace platform

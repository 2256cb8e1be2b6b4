// The whole text of an item a list, tree or table view draws cut, where the
// pointer rests on it; nothing over an item drawn whole. And tips that show
// a stored text as the text it is, whatever markup it looks like.
#pragma once

#include <QString>

class QAbstractItemDelegate;
class QAbstractItemView;
class QModelIndex;
class QStyleOptionViewItem;

namespace platform {

// A tip that shows `text` as it is: line breaks kept, and a text that Qt
// would take for markup ("<b>…</b>", "<img …>") escaped, so that it reads
// as typed. Every tip showing a stored value goes through it.
QString PlainTextTip(const QString &text);

// A tip that shows `whole`, a widget's or item's whole text, as it is, and
// under it the widget's own tip `own` as that tip reads (its markup kept,
// such as PlainTextTip's); `whole` alone where it has none.
QString TipWithOwn(const QString &whole, const QString &own);

// A delegate that draws its items by rules of its own (not as the style
// draws an item) says here which of them it draws cut.
class DrawsItemsCut {
public:
    virtual ~DrawsItemsCut();
    // Whether the item `index`, drawn in `option` (the view's options for
    // it, its rectangle the item's), shows less than its text; `whole` is
    // then set to the whole text, its lines separated by '\n'.
    virtual bool itemTextCut(const QStyleOptionViewItem &option, const QModelIndex &index, QString *whole) const = 0;
};

// Whether `view` draws the item `index` cut: a line of its text wider than
// the room the delegate's drawing gives it (elided, or clipped where the
// view elides nothing), more lines than the item's height holds, or a line
// running past the view's edge (a list's item wider than the list). The
// style's rules for a styled delegate, the delegate's own for a
// DrawsItemsCut one; false for a delegate that shows its own tips
// (ShowsOwnItemTips) or draws otherwise. `whole` gets the whole text.
bool ItemTextCut(const QAbstractItemView *view, const QModelIndex &index, QString *whole = nullptr);

// Marks `delegate` as one that shows the whole of its cut items itself
// (the flex grid's cells, 文件柜's list): the views' tips leave it alone.
void ShowsOwnItemTips(QAbstractItemDelegate *delegate);
// Whether `delegate` was so marked.
bool HasOwnItemTips(const QAbstractItemDelegate *delegate);

// Every item view of the application (lists, trees, tables, wherever they
// are shown), when the pointer rests on an item it draws cut, shows the
// item's whole text as a tip (before the item's own tip, if it has one),
// and no tip over an item drawn whole that has none of its own. Installed
// once for the application; ScreenRegistry::setMdiArea installs it.
void ShowCutItemsWhole();

} // namespace platform

// What the item views of a window draw of their items, against the tips
// they show: every item drawn cut (elided, or run past its rectangle) shows
// its whole text where the pointer rests, every item drawn whole none (or
// its own), no item is cut without an ellipsis, and none runs past the
// view's edge where the view scrolls no further.
//
//   testsupport::ItemTips seen;
//   testsupport::CheckItemTips(view, &seen);   // or CheckItemTipsIn(window, &seen)
//   EXPECT_EQ(seen.wrong.join("; "), "");
#pragma once

#include "drawn_runs.h"
#include "platform/itemtips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStringList>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeView>
#include <QTableView>
#include <QListView>

namespace testsupport {

// What a tip reads: a tip in markup as the text it shows.
inline QString TipReading(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}

// The tip shown where the pointer rests at `at` of `surface`, as the text it
// reads, or empty when none: a tip of another text is shown first, since a
// tip taken away stays a moment.
inline QString TipReadAt(QWidget *surface, QPoint at)
{
    const QString other = QStringLiteral("(no tip)");
    QToolTip::showText(surface->mapToGlobal(at), other, surface);
    QHelpEvent hover(QEvent::ToolTip, at, surface->mapToGlobal(at));
    QApplication::sendEvent(surface, &hover);
    const QString tip = QToolTip::isVisible() && QToolTip::text() != other ? QToolTip::text() : QString();
    QToolTip::hideText();
    return TipReading(tip);
}

// The items of `view` a user can rest the pointer on: those whose rectangle
// lies (partly) inside its viewport, a tree's expanded rows only.
inline QList<QModelIndex> ItemsInView(const QAbstractItemView *view)
{
    QList<QModelIndex> items;
    const QAbstractItemModel *m = view->model();
    if (!m)
        return items;
    const QRect area = view->viewport()->rect();
    const QModelIndex root = view->rootIndex();
    const auto columnShown = [view](int c) {
        if (auto *t = qobject_cast<const QTreeView *>(view))
            return !t->isColumnHidden(c);
        if (auto *t = qobject_cast<const QTableView *>(view))
            return !t->isColumnHidden(c);
        return true;
    };
    const auto take = [&](const QModelIndex &row) {
        for (int c = 0; c < m->columnCount(row.parent()); ++c) {
            const QModelIndex i = row.siblingAtColumn(c);
            if (columnShown(c) && view->visualRect(i).intersects(area))
                items << i;
        }
    };
    if (auto *tree = qobject_cast<const QTreeView *>(view)) {
        for (QModelIndex i = m->index(0, 0, root); i.isValid(); i = tree->indexBelow(i)) {
            if (tree->visualRect(i).top() > area.bottom())
                break;
            take(i);
        }
        return items;
    }
    for (int r = 0; r < m->rowCount(root); ++r) {
        const QModelIndex i = m->index(r, 0, root);
        if (auto *t = qobject_cast<const QTableView *>(view); t && t->isRowHidden(r))
            continue;
        if (auto *l = qobject_cast<const QListView *>(view); l && l->isRowHidden(r))
            continue;
        take(i);
    }
    return items;
}

struct ItemTips {
    int cut = 0;        // items drawn cut, each with its whole as its tip
    int whole = 0;      // items drawn whole
    QStringList cutTexts; // the texts drawn cut
    QStringList wrong;  // what a user would find wrong
};

// Checks every item of `view` in view: its text as drawn (the runs its
// painting hands the engine within the item's rectangle) against the tip
// where the pointer rests on it. Items of a delegate that shows its own
// tips (a flex grid's cells) and items that draw no text are left out.
inline void CheckItemTips(QAbstractItemView *view, ItemTips *seen)
{
    DrawnRuns drawn(view->viewport());
    view->viewport()->render(&drawn);
    const QRect area = view->viewport()->rect();
    const QChar ellipsis(0x2026);
    const QString name = view->objectName().isEmpty() ? QString::fromLatin1(view->metaObject()->className()) : view->objectName();
    for (const QModelIndex &index : ItemsInView(view)) {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty() || platform::HasOwnItemTips(view->itemDelegateForIndex(index)))
            continue;
        const QRect rect = view->visualRect(index);
        QString shown;
        bool any = false;
        qreal left = rect.right(), right = rect.left();
        for (const DrawnRuns::Run &run : drawn.runs()) {
            if (!rect.contains(run.at.toPoint()))
                continue;
            any = true;
            shown += run.text;
            left = qMin(left, run.at.x());
            right = qMax(right, run.at.x() + run.width);
        }
        if (!any)
            continue;
        QString whole = text;
        whole.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar::LineSeparator, QLatin1Char('\n'));
        QString flat = whole;
        flat.remove(QLatin1Char('\n'));
        // Elided, or drawn past its own rectangle where the user sees it, or
        // past the part of the view shown (the view scrolled so far).
        const bool clipped = right > rect.right() + 1.5 && rect.right() <= area.right();
        const bool pastView = right > area.right() + 1.5 || left < area.left() - 0.5;
        const bool cut = shown != flat || clipped || pastView;
        const QString own = TipReading(index.data(Qt::ToolTipRole).toString());
        const QString expected = cut ? (own.isEmpty() ? whole : whole + QLatin1Char('\n') + own) : own;
        const QString tip = TipReadAt(view->viewport(), (rect & area).center());
        const QString where = QStringLiteral("%1 row %2 column %3 \"%4\" drawn \"%5\"").arg(name).arg(index.row()).arg(index.column()).arg(whole, shown);
        if (tip != expected)
            seen->wrong << where + QStringLiteral(": tip \"%1\"").arg(tip);
        const QScrollBar *bar = view->horizontalScrollBar();
        if ((shown != flat || clipped) && !shown.contains(ellipsis))
            seen->wrong << where + QStringLiteral(": cut without an ellipsis");
        else if ((right > area.right() + 1.5 && bar->value() == bar->maximum()) || (left < area.left() - 0.5 && bar->value() == bar->minimum()))
            seen->wrong << where + QStringLiteral(": runs past the view's edge, which scrolls no further");
        if (cut) {
            ++seen->cut;
            seen->cutTexts << whole;
        } else {
            ++seen->whole;
        }
    }
}

// Checks every visible item view of `root` (not the lists of its combo
// boxes, which are not shown).
inline void CheckItemTipsIn(QWidget *root, ItemTips *seen)
{
    for (QAbstractItemView *view : root->findChildren<QAbstractItemView *>())
        if (view->isVisible() && view->model())
            CheckItemTips(view, seen);
}

} // namespace testsupport

// The captions that hold the user's own name, department or post (the
// greetings and the status bars) as the user reads them: whole where their
// window has room for them, else the text's start and an ellipsis with the
// whole on hover, never cut beside room their row leaves unused, and inside
// their window.
#pragma once

#include "drawn_texts.h"
#include "value_widths.h"

#include "common/session.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

namespace testsupport {

// The tip `w` shows where the pointer rests on it (empty: none).
inline QString TipShownBy(QWidget *w)
{
    // Qt hides a tip a moment after it is told to: one still shown is put
    // away first.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel"))
            top->hide();
    const QPoint at = w->rect().center();
    QHelpEvent hover(QEvent::ToolTip, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &hover);
    const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return tip;
}

// The layout of `owner`'s tree that holds `item` as one of its own items.
inline QLayout *LayoutHolding(const QWidget *owner, const QLayoutItem *item)
{
    for (QLayout *l : owner->findChildren<QLayout *>())
        if (l->indexOf(item) >= 0)
            return l;
    return nullptr;
}

// The width beside `l` that its layouts leave unused, up to its parent
// widget: in each row it lies in, what the row's other items hold beyond
// what they ask for (a blank panel, a stretch, a caption wider than its
// text) and what the row leaves empty at its end; in each column of a
// box, the column's width beside it. `where` names the items that hold it.
inline int SpareRoomBeside(const QLabel *l, QStringList *where)
{
    const QWidget *owner = l->parentWidget();
    if (!owner || !owner->layout())
        return 0;
    const QLayoutItem *item = nullptr;
    for (QLayout *lay : owner->findChildren<QLayout *>())
        if (const int i = lay->indexOf(const_cast<QLabel *>(l)); i >= 0)
            item = lay->itemAt(i);
    int spare = 0;
    for (QLayout *holder = item ? LayoutHolding(owner, item) : nullptr; holder;
         item = holder, holder = LayoutHolding(owner, holder)) {
        const auto *box = qobject_cast<const QBoxLayout *>(holder);
        if (!box)
            break; // a grid's or a form's cell: its neighbours are not room beside it
        const bool row = box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft;
        if (!row) {
            if (const int beside = holder->contentsRect().width() - item->geometry().width(); beside > 0) {
                spare += beside;
                *where << QStringLiteral("%1 px beside it in its column").arg(beside);
            }
            continue;
        }
        int right = holder->contentsRect().left();
        for (int i = 0; i < holder->count(); ++i) {
            QLayoutItem *other = holder->itemAt(i);
            if ((other->widget() && other->widget()->isHidden()) || other->geometry().isEmpty())
                continue;
            right = qMax(right, other->geometry().right() + 1);
            if (other == item)
                continue;
            if (const int beyond = other->geometry().width() - other->sizeHint().width(); beyond > 0) {
                spare += beyond;
                const QWidget *w = other->widget();
                const auto *label = qobject_cast<const QLabel *>(w);
                *where << QStringLiteral("%1 px in %2").arg(beyond).arg(
                    label ? QStringLiteral("\"%1\"").arg(label->text()) : w ? NameOf(w) : QStringLiteral("a spacing or a box"));
            }
        }
        if (const int end = holder->contentsRect().right() + 1 - right; end > 0) {
            spare += end;
            *where << QStringLiteral("%1 px at the row's end").arg(end);
        }
    }
    return spare;
}

// Where a label draws its plain text: its contents less its margin, and on
// the side it is aligned to its indent (for a framed label that sets none,
// half an "x", as Qt gives it).
inline int LabelTextRoom(const QLabel *l)
{
    int room = l->contentsRect().width() - 2 * l->margin();
    int indent = l->indent();
    if (indent < 0)
        indent = l->frameWidth() ? l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - l->margin() : 0;
    const Qt::Alignment align = QStyle::visualAlignment(l->layoutDirection(), l->alignment());
    if (indent > 0)
        room -= indent * ((align & Qt::AlignLeft ? 1 : 0) + (align & Qt::AlignRight ? 1 : 0));
    return room;
}

// What is wrong with how `l` shows `whole` in `window`: drawn past its
// width, cut without an ellipsis, elided where it fits or beside room its
// row leaves unused, without the whole on hover, or past the window.
inline QStringList MisreadCaption(QLabel *l, const QString &whole, QWidget *window)
{
    QStringList wrong;
    const QString name = QStringLiteral("\"%1\"").arg(whole);
    DrawnTexts drawn(l);
    l->render(&drawn);
    const QString shown = drawn.texts().join(QString()).trimmed();
    const QFontMetrics fm = l->fontMetrics();
    const int room = LabelTextRoom(l);
    if (fm.horizontalAdvance(l->text()) > room) {
        if (!shown.endsWith(QChar(0x2026)) || !whole.startsWith(shown.chopped(1)))
            wrong << name + QStringLiteral(" drawn as \"%1\"").arg(shown);
        if (fm.horizontalAdvance(shown) > room)
            wrong << name + QStringLiteral(" drawn \"%1\" in %2 px, %3 wide").arg(shown).arg(fm.horizontalAdvance(shown)).arg(room);
        if (const QString tip = TipShownBy(l); tip.split(QLatin1Char('\n')).value(0).trimmed() != whole)
            wrong << name + QStringLiteral(" tip \"%1\"").arg(tip);
        QStringList where;
        if (const int spare = SpareRoomBeside(l, &where); spare > 0)
            wrong << name + QStringLiteral(" elided in %1 px (its text needs %2) beside %3 px unused: %4")
                                .arg(room).arg(fm.horizontalAdvance(l->text())).arg(spare).arg(where.join(QStringLiteral(", ")));
    } else {
        if (shown != whole)
            wrong << name + QStringLiteral(" fits but drawn as \"%1\"").arg(shown);
        if (const QString tip = TipShownBy(l); !tip.isEmpty())
            wrong << name + QStringLiteral(" fits but tips \"%1\"").arg(tip);
    }
    // The caption lies within its window, as far as the window shows it.
    const QRect at(l->mapTo(window, QPoint(0, 0)), l->size());
    if (!window->rect().contains(at))
        wrong << name + QStringLiteral(" lies at %1,%2 %3×%4 past its window (%5 wide)")
                            .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height()).arg(window->width());
    return wrong;
}

// Where `l` is drawn cut: the captions of `others` in its row (the same
// parent, the same line) drawn wider than it. A bar short of room cuts its
// longest captions first, each down to what the others hold, so that a
// shorter one stays whole or is cut no narrower than a longer one.
inline QStringList CutBeforeAWiderOne(const QLabel *l, const QList<QPointer<QLabel>> &others)
{
    QStringList wrong;
    if (l->fontMetrics().horizontalAdvance(l->text()) <= LabelTextRoom(l))
        return wrong;
    for (const QLabel *o : others)
        if (o && o != l && o->parentWidget() == l->parentWidget() && o->geometry().center().y() == l->geometry().center().y()
            && o->width() > l->width() + 1)
            wrong << QStringLiteral("\"%1\" cut to %2 px beside \"%3\" given %4 px")
                         .arg(l->text().trimmed()).arg(l->width()).arg(o->text().trimmed()).arg(o->width());
    return wrong;
}

// Whether `l` lies in a status bar.
inline bool InStatusBar(const QWidget *l)
{
    for (const QWidget *p = l->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QStatusBar *>(p))
            return true;
    return false;
}

// What is wrong with the captions of `window` that show the user's name,
// department or post (MisreadCaption): every visible label whose text holds
// one of them, of a status bar or a caption the window elides where cut
// (the greetings, the desk's bar).
inline QStringList MisreadUserCaptions(QWidget *window)
{
    QStringList names;
    for (const QString &n : {SessionEmployeeName, SessionDeptName, SessionPostName})
        if (!n.trimmed().isEmpty())
            names << n.trimmed();
    // Held by guards: a caption's tip or drawing may let a window replace
    // its panels.
    QList<QPointer<QLabel>> captions;
    for (QLabel *l : window->findChildren<QLabel *>()) {
        const QString text = l->text().trimmed();
        const bool rich = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (l->isVisibleTo(window) && !rich && !l->wordWrap() && !text.contains(QLatin1Char('\n'))
            && (InStatusBar(l) || l->property("tavrinElidesWhereCut").toBool())
            && std::any_of(names.cbegin(), names.cend(), [&text](const QString &n) { return text.contains(n); }))
            captions << l;
    }
    QStringList wrong;
    for (QLabel *l : std::as_const(captions))
        if (l)
            wrong += MisreadCaption(l, l->text().trimmed(), window) + CutBeforeAWiderOne(l, captions);
    return wrong;
}

} // namespace testsupport

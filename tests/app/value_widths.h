// What a user reads of a window's values: each box's text against the width
// the box shows it in, as Qt's own drawing measures it.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QFontMetrics>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include "platform/flexgrid.h"

namespace testsupport {

// Where a line box draws its text, in its own coordinates: its contents
// less the style's frame, its text margins and the 2 pixels Qt keeps on
// either side.
inline QRect LineBoxTextRoom(const QLineEdit *e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->contentsRect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    return e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins()).adjusted(2, 0, -2, 0);
}

// The width a line box draws its text in.
inline int ShownTextWidth(const QLineEdit *e) { return LineBoxTextRoom(e).width(); }

// The width a combo box without a typed text draws its chosen entry in.
inline int ShownChoiceWidth(const QComboBox *c)
{
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.currentText = c->currentText();
    return c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width() - 2;
}

// Whether a box's text is a value: a number, an amount, a percentage, a date
// or a time, or a range of them.
inline bool IsValueText(const QString &text)
{
    static const QRegularExpression value(QStringLiteral("^[-+¥]?[\\d ,.:/%年月日时分秒至\\-]*\\d[\\d ,.:/%年月日时分秒至\\-]*$"));
    return value.match(text.trimmed()).hasMatch();
}

// A widget's name, or its class where it has none.
inline QString NameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// A description of a value shown cut.
inline QString CutValue(const QWidget *w, const QString &text, int needs, int shows)
{
    return QStringLiteral("%1: \"%2\" (needs %3, shows %4)")
        .arg(NameOf(w), text)
        .arg(needs)
        .arg(shows);
}

// Whether a box too narrow for `text` shows it elided with the whole text
// on hover: held over, it shows the whole text as its tip (a box the user
// types in shows it as typed).
inline bool ShowsWholeOnHover(QWidget *box, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(box); e && e->hasFocus() && !e->isReadOnly())
        return false;
    const QPoint at = box->rect().center();
    QHelpEvent hover(QEvent::ToolTip, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &hover);
    const bool whole = QToolTip::isVisible() && QToolTip::text().split(QLatin1Char('\n')).value(0) == text;
    QToolTip::hideText();
    return whole;
}

// The chosen entries, marks included, that the visible combo boxes of
// `root` without a typed text show cut.
inline QStringList CutChoices(QWidget *root, bool elidedIsWhole = false)
{
    QStringList cut;
    for (QComboBox *c : root->findChildren<QComboBox *>()) {
        if (!c->isVisibleTo(root) || c->isEditable() || c->currentText().isEmpty())
            continue;
        const int needs = c->fontMetrics().horizontalAdvance(c->currentText());
        if (needs > ShownChoiceWidth(c) && !(elidedIsWhole && !IsValueText(c->currentText()) && ShowsWholeOnHover(c, c->currentText())))
            cut << CutValue(c, c->currentText(), needs, ShownChoiceWidth(c));
    }
    return cut;
}

// The values `root` shows cut: every visible box that shows a text (a
// value, a name, a bank, an account, a caption: what a window puts into its
// boxes; spin and date boxes and the typed text of combo boxes included) and
// every chosen entry (CutChoices). Where `elidedIsWhole`, a text drawn elided
// with the whole on hover counts as whole, but never a number, an amount or
// a date.
inline QStringList CutValues(QWidget *root, bool elidedIsWhole = false)
{
    QStringList cut;
    for (QLineEdit *e : root->findChildren<QLineEdit *>()) {
        if (!e->isVisibleTo(root) || e->text().isEmpty() || e->echoMode() != QLineEdit::Normal)
            continue;
        const bool chosen = qobject_cast<QComboBox *>(e->parentWidget()) != nullptr;
        // Qt draws the text in place only when it fits with the cursor after
        // it and the font's overhang on either side; else it scrolls it.
        const QFontMetrics fm = e->fontMetrics();
        const int needs = qMax(0, -fm.minLeftBearing()) + fm.horizontalAdvance(e->text()) + 1 + qMax(0, -fm.minRightBearing());
        if (needs > ShownTextWidth(e) && !(elidedIsWhole && !chosen && !IsValueText(e->text()) && ShowsWholeOnHover(e, e->text())))
            cut << CutValue(chosen ? e->parentWidget() : e, e->text(), needs, ShownTextWidth(e));
    }
    cut += CutChoices(root, elidedIsWhole);
    // A box its window or a panel cuts at its side (a box out of a column
    // that scrolls up and down is whole once scrolled to).
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!(qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)) || !w->isVisible()
            || qobject_cast<QComboBox *>(w->parentWidget()) || qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            continue;
        const QRect shown = w->visibleRegion().boundingRect();
        if (!shown.isEmpty() && shown.width() < w->width())
            cut << QStringLiteral("%1 in %2: shown %3 of %4 pixels wide")
                       .arg(NameOf(w), NameOf(w->parentWidget()))
                       .arg(shown.width())
                       .arg(w->width());
    }
    return cut;
}

// The captions of `root` drawn over one of its boxes: a visible label whose
// text overlaps a visible line, combo, spin or date box (a layout squeezed
// below what its widgets need lays them over each other).
inline QStringList CaptionsOverBoxes(QWidget *root)
{
    QStringList over;
    const auto shownRect = [root](const QWidget *w) { return QRect(w->mapTo(root, QPoint(0, 0)), w->size()); };
    QList<QWidget *> boxes;
    for (QWidget *w : root->findChildren<QWidget *>())
        if ((qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)) && w->isVisible()
            && !qobject_cast<QComboBox *>(w->parentWidget()) && !qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            boxes << w;
    for (QLabel *l : root->findChildren<QLabel *>()) {
        // A tool tip (a window of its own) lies over the window, not in it.
        if (!l->isVisible() || l->isWindow() || l->text().isEmpty() || !l->pixmap().isNull())
            continue;
        // Where the label draws its text: its contents, as wide as the text.
        QRect text = QStyle::alignedRect(l->layoutDirection(), l->alignment(),
                                         QSize(qMin(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width()),
                                               l->contentsRect().height()),
                                         l->contentsRect());
        if (l->wordWrap())
            text = l->contentsRect();
        text.translate(l->mapTo(root, QPoint(0, 0)));
        for (QWidget *b : boxes)
            if (b->parentWidget() != l && !l->isAncestorOf(b) && shownRect(b).intersects(text))
                over << QStringLiteral("\"%1\" over %2 (%3 px)").arg(l->text(), NameOf(b)).arg(shownRect(b).intersected(text).width());
    }
    return over;
}

// Where a line box draws its text, in `root`'s coordinates: its contents
// less the style's frame, its margins and the 2 pixels Qt keeps on either
// side, as wide as the text (placed by its alignment), and no more of it
// than its parents show.
inline QRect ShownTextRect(const QLineEdit *e, const QWidget *root)
{
    const QRect room = LineBoxTextRoom(e);
    const QFontMetrics fm = e->fontMetrics();
    const int width = qMin(room.width(), fm.horizontalAdvance(e->text()) + 1);
    const QRect text = QStyle::alignedRect(e->layoutDirection(), QStyle::visualAlignment(e->layoutDirection(), e->alignment()),
                                           QSize(width, room.height()), room);
    return text.intersected(e->visibleRegion().boundingRect()).translated(e->mapTo(root, QPoint(0, 0)));
}

// Where a combo box without a typed text draws its chosen entry, in
// `root`'s coordinates.
inline QRect ShownChoiceRect(const QComboBox *c, const QWidget *root)
{
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.currentText = c->currentText();
    const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).adjusted(1, 0, -1, 0);
    const QRect text(field.topLeft(), QSize(qMin(field.width(), c->fontMetrics().horizontalAdvance(c->currentText())), field.height()));
    return text.intersected(c->visibleRegion().boundingRect()).translated(c->mapTo(root, QPoint(0, 0)));
}

// The boxes of `root` whose text another visible widget is drawn over: a
// caption, a button, another box, a list or grid, or a panel that paints its
// background, wherever it lies in the window (its rectangle and the box's
// text rectangle mapped to `root`). A box's own parts (a combo box's arrow,
// a spin box's buttons) and the widgets it lies in are not its neighbours.
inline QStringList OverdrawnBoxes(QWidget *root)
{
    // The widget a box's text belongs to: a combo or spin box for its line box.
    const auto ownerOf = [](QWidget *w) {
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p))
                w = p;
            else
                break;
        return w;
    };
    struct Box {
        QWidget *owner;
        QRect text;
        QString shows;
    };
    QList<Box> boxes;
    for (QLineEdit *e : root->findChildren<QLineEdit *>())
        if (e->isVisible() && !e->text().isEmpty() && e->echoMode() == QLineEdit::Normal)
            boxes.append({ownerOf(e), ShownTextRect(e, root), e->text()});
    for (QComboBox *c : root->findChildren<QComboBox *>())
        if (c->isVisible() && !c->isEditable() && !c->currentText().isEmpty())
            boxes.append({c, ShownChoiceRect(c, root), c->currentText()});
    // A part of a widget drawn as one (a list's viewport, a calendar's
    // buttons) is its widget's.
    const auto partOfAnother = [root](const QWidget *w) {
        for (QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget())
            if (qobject_cast<QAbstractScrollArea *>(p) || qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p)
                || p->inherits("QCalendarWidget") || p->inherits("QDateTimeEdit"))
                return true;
        return false;
    };
    // Whether `w` is drawn after (over) `box`: the child of their nearest
    // common parent that holds `w` comes later in its stacking order.
    const auto drawnOver = [](const QWidget *w, const QWidget *box) {
        const QWidget *a = w;
        while (a && !a->isAncestorOf(box))
            a = a->parentWidget();
        if (!a)
            return false;
        const QWidget *cw = w, *cb = box;
        while (cw->parentWidget() != a)
            cw = cw->parentWidget();
        while (cb->parentWidget() != a)
            cb = cb->parentWidget();
        const QObjectList &order = a->children();
        return order.indexOf(cw) > order.indexOf(cb);
    };
    QStringList over;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->isWindow() || partOfAnother(w))
            continue;
        QRect drawn = w->visibleRegion().boundingRect();
        const auto *label = qobject_cast<QLabel *>(w);
        const bool paints = label || qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
                            || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)
                            || qobject_cast<QAbstractScrollArea *>(w);
        if (label) {
            if (label->text().isEmpty() && label->pixmap().isNull())
                continue;
            if (!label->text().isEmpty() && !label->wordWrap()) {
                // A caption draws no further than its text.
                const QRect c = label->contentsRect();
                drawn &= QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                             QSize(qMin(label->fontMetrics().horizontalAdvance(label->text()), c.width()),
                                                   c.height()), c);
            }
        }
        if (drawn.isEmpty())
            continue;
        drawn.translate(w->mapTo(root, QPoint(0, 0)));
        for (const Box &b : std::as_const(boxes)) {
            if (b.text.isEmpty() || w == b.owner || w->isAncestorOf(b.owner) || b.owner->isAncestorOf(w))
                continue;
            // Another widget is a neighbour when it draws something of its
            // own: a caption, a button, a box or list, or a panel whose
            // background covers what lies under it.
            if (!paints && !(drawnOver(w, b.owner) && w->autoFillBackground()))
                continue;
            if (drawn.intersects(b.text))
                over << QStringLiteral("%1 drawn over %2's \"%3\" (%4 px)")
                            .arg(label && !label->text().isEmpty() ? QLatin1Char('"') + label->text() + QLatin1Char('"') : NameOf(w),
                                 NameOf(b.owner), b.shows)
                            .arg(drawn.intersected(b.text).width());
        }
    }
    return over;
}

// The cells of the visible grids of `root` that show a value cut (a number,
// amount, count, date or time not drawn whole in its cell, as the view
// draws a cell's text: inside the style's margins on either side and the
// grid line), or a text cut without an ellipsis. A cell merged with its
// neighbours is measured in the room of all of them.
inline QStringList CutCells(QWidget *root)
{
    QStringList cut;
    const QChar ellipsis(0x2026);
    for (QTableView *view : root->findChildren<QTableView *>()) {
        if (!view->isVisibleTo(root) || !view->model())
            continue;
        const QFontMetrics fm = view->fontMetrics();
        const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1)
                            + (view->showGrid() ? 1 : 0);
        const auto cell = [&](int r, int c, const QString &text) {
            return QStringLiteral("%1 row %2 column %3: \"%4\"").arg(NameOf(view)).arg(r).arg(c).arg(text);
        };
        if (auto *g = qobject_cast<platform::FlexGrid *>(view)) {
            for (int r = 0; r < g->Rows(); ++r) {
                if (g->isRowHidden(r))
                    continue;
                for (int c = 0; c < g->Cols(); ++c) {
                    const QString text = g->TextMatrix(r, c);
                    const QRect range = g->mergedRange(r, c);
                    if (text.isEmpty() || g->isColumnHidden(c) || range.topLeft() != QPoint(c, r))
                        continue;
                    const QString shown = g->shownText(r, c);
                    const int room = g->cellRectPixels(r, c).width() - margins;
                    int needs = 0;
                    for (const QString &line : text.split(QLatin1Char('\n')))
                        needs = qMax(needs, QFontMetrics(g->cellFont(r, c)).horizontalAdvance(line));
                    if (IsValueText(text) && !text.contains(QLatin1Char('\n'))) {
                        if (shown != text || (!g->WordWrap() && needs > room))
                            cut << cell(r, c, text) + QStringLiteral(" (needs %1, shows %2 as \"%3\")").arg(needs).arg(room).arg(shown);
                    } else if (!g->WordWrap() && needs > room && !shown.contains(ellipsis)) {
                        cut << cell(r, c, text) + QStringLiteral(" cut without an ellipsis (needs %1, shows %2 as \"%3\")").arg(needs).arg(room).arg(shown);
                    }
                }
            }
            continue;
        }
        // Another table view draws its values as the style's item delegate does.
        QAbstractItemModel *m = view->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (view->isRowHidden(r))
                continue;
            for (int c = 0; c < m->columnCount(); ++c) {
                const QString text = m->index(r, c).data().toString();
                if (text.isEmpty() || view->isColumnHidden(c) || view->columnSpan(r, c) != 1)
                    continue;
                const int needs = fm.horizontalAdvance(text);
                const int room = view->columnWidth(c) - margins;
                if (needs <= room)
                    continue;
                if (IsValueText(text))
                    cut << cell(r, c, text) + QStringLiteral(" (needs %1, shows %2)").arg(needs).arg(room);
                else if (view->textElideMode() == Qt::ElideNone && !view->wordWrap())
                    cut << cell(r, c, text) + QStringLiteral(" cut without an ellipsis");
            }
        }
    }
    return cut;
}

} // namespace testsupport

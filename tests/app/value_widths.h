// What a user reads of a window's values: each box's text against the width
// the box shows it in, as Qt's own drawing measures it.
#pragma once

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QWidget>

namespace testsupport {

// The width a line box draws its text in: its contents less the style's
// frame, its text margins and the 2 pixels Qt keeps on either side.
inline int ShownTextWidth(const QLineEdit *e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->contentsRect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    return r.width() - e->textMargins().left() - e->textMargins().right() - 2 * 2;
}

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

// The chosen entries, marks included, that the visible combo boxes of
// `root` without a typed text show cut.
inline QStringList CutChoices(QWidget *root)
{
    QStringList cut;
    for (QComboBox *c : root->findChildren<QComboBox *>()) {
        if (!c->isVisibleTo(root) || c->isEditable() || c->currentText().isEmpty())
            continue;
        const int needs = c->fontMetrics().horizontalAdvance(c->currentText());
        if (needs > ShownChoiceWidth(c))
            cut << CutValue(c, c->currentText(), needs, ShownChoiceWidth(c));
    }
    return cut;
}

// The values `root` shows cut: every visible box that shows a value (spin
// and date boxes and the typed text of combo boxes included) and every
// chosen entry (CutChoices).
inline QStringList CutValues(QWidget *root)
{
    QStringList cut;
    for (QLineEdit *e : root->findChildren<QLineEdit *>()) {
        if (!e->isVisibleTo(root) || e->text().isEmpty() || e->echoMode() != QLineEdit::Normal)
            continue;
        const bool chosen = qobject_cast<QComboBox *>(e->parentWidget()) != nullptr;
        if (!chosen && !IsValueText(e->text()))
            continue;
        // Qt draws the text in place only when it fits with the cursor after
        // it and the font's overhang on either side; else it scrolls it.
        const QFontMetrics fm = e->fontMetrics();
        const int needs = qMax(0, -fm.minLeftBearing()) + fm.horizontalAdvance(e->text()) + 1 + qMax(0, -fm.minRightBearing());
        if (needs > ShownTextWidth(e))
            cut << CutValue(chosen ? e->parentWidget() : e, e->text(), needs, ShownTextWidth(e));
    }
    cut += CutChoices(root);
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

} // namespace testsupport

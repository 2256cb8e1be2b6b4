// Boxes that show one value (a number, an amount, a date, a chosen entry):
// wide enough to show it whole at every size their window takes.
//
// Qt draws a line box's text from its left edge (or its alignment) only when
// the text, the cursor and the font's widest overhang on either side fit in
// the box; otherwise it scrolls the text to keep the cursor, which after a
// value set in the box is at its end, in view: a right-aligned number then
// loses its first digits. Qt's own size hints leave that overhang out.
#pragma once

#include <QString>

class QComboBox;
class QFontMetrics;
class QLineEdit;
class QScrollArea;
class QWidget;

namespace platform {

// The pixels Qt keeps beside a line box's text for the font's glyphs that
// overhang their advance, on both sides together.
int OverhangRoom(const QFontMetrics &fm);

// The width a line box needs to show `text` whole in its font: the text, the
// overhang room, the cursor, the 2 pixels Qt keeps on either side, the box's
// frame and its margins.
int ValueBoxWidth(const QLineEdit *box, const QString &text);

// Keeps `box` never narrower than `widest` (the largest value it can hold)
// needs, nor than any longer text it is given as far as its window holds
// within the MDI area (see ElidedValue); `widest` itself is always kept.
void KeepValueWhole(QLineEdit *box, const QString &widest);

// What a box or caption whose text is wider than its `room` pixels shows of
// it: its start and an ellipsis, as drawn in `box`'s font. A box grows
// with its value only as far as its window holds within the MDI area it
// is shown in; beyond that it draws its text so, with the whole text as its
// tool tip, and so does a caption narrowed to keep its window inside.
QString ElidedValue(const QWidget *box, const QString &text, int room);

// The largest amount a box of the office's figures holds: "-99,999,999.99".
QString WidestAmount();

// The widest date a box shows ("yyyy-MM-dd").
QString WidestDate();

// Every spin, date and time box of the program, when shown, is made at least
// as wide as its widest value needs (its size hint and the overhang room)
// and as the text it shows needs as its line box draws it, whatever the
// fonts, following that text; every combo box is sized for its present
// entries (SizeComboForEntries).
// Installed once for the application.
void KeepSpinBoxValuesWhole();

// The width a combo box needs to show `text` as its choice whole (a typed
// text laid out as in a line box).
int ChoiceBoxWidth(const QComboBox *box, const QString &text);

// Sizes `box` for its present entries (Qt sizes a combo for the entries it
// had when first shown): now, and again once for each fill that changes
// them (when the fill is done, on the next turn of the event loop: its
// widest entry measured once, not every entry at every change); and keeps it
// never narrower than its chosen entry, an added entry's mark included, needs
// as far as its window holds within the MDI area (see ElidedValue).
void SizeComboForEntries(QComboBox *box);

// Keeps a column that scrolls up and down only (its widget resized to it)
// never narrower than its widget's contents need, with room for its scroll
// bar: a splitter or layout it lies in gives it that width, and no box of
// it is cut at its right.
void KeepColumnWhole(QScrollArea *column);

} // namespace platform

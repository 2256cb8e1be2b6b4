// Captions whose text may be wider than the room their window gives them:
// the user's name, department and post in a status bar or a greeting.
#pragma once

#include <QStringList>

class QLabel;
class QStatusBar;

namespace platform {

// Lets `label` (one line, shown as plain text whatever markup it looks like)
// be narrower than its text: where its
// width cannot hold the text, it draws the text's start and an ellipsis, and
// shows the whole text as its tool tip where the pointer rests (its own tip,
// if it has one, below it); drawn whole, it shows no tip but its own. The
// label's text may change afterwards.
//
// A row (a horizontal box of the label's parent, a status bar's included)
// that holds such labels is shared by what each item needs: its other items
// keep theirs (a caption or a date its text's width, a blank panel, a stretch
// or a spacing its least), and the eliding labels share what is left, each
// its whole text where the sum fits, else the longest cut first, none below
// six characters' width (or its text's, if less). The eliding labels take
// no stretch: room left over goes to the row's blank panels and stretches.
void ElideWhereCut(QLabel *label);

// Adds to `bar` a panel for each of `texts`, given as pairs of a caption and
// its value ("部门", the user's department, …): each value elided where cut
// (ElideWhereCut), each caption whole.
void AddCaptionedPanels(QStatusBar *bar, const QStringList &texts);

} // namespace platform

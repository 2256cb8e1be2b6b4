// Captions whose text may be wider than the room their window gives them:
// the user's name, department and post in a status bar or a greeting.
#pragma once

#include <QStringList>

class QLabel;
class QStatusBar;

namespace platform {

// Lets `label` (plain text on one line) be narrower than its text: where its
// width cannot hold the text, it draws the text's start and an ellipsis, and
// shows the whole text as its tool tip where the pointer rests (its own tip,
// if it has one, below it); drawn whole, it shows no tip but its own. A
// layout gives it its text's width where there is room and takes it down to
// six characters' width (or its text's, if less) where there is not. The
// label's text may change afterwards.
void ElideWhereCut(QLabel *label);

// Adds to `bar` a panel for each of `texts`, given as pairs of a caption and
// its value ("部门", the user's department, …): each value elided where cut
// (ElideWhereCut), each caption whole.
void AddCaptionedPanels(QStatusBar *bar, const QStringList &texts);

} // namespace platform

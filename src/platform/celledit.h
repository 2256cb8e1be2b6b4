// A box laid over a grid cell whose text reaches the cell only when the user
// takes it (Enter, through the window's checks). What a user typed is never
// dropped without a word: before a window saves what its grid holds, it takes
// an open edit through the same checks as Enter, or stops with the check's
// message and saves nothing.
#pragma once

#include <QString>
#include <QWidget>

namespace platform {

// Takes the open edit of `box` before a save. The edit is open while the box
// is shown (not hidden itself; its panel may be) and its text `typed` differs
// from the text of the cell it lies over: `take` then runs the checks Enter
// runs and writes the cell (true), or refuses with the check's message
// (false: the caller saves nothing). True when nothing was open or the edit
// was taken.
template <class Take>
bool TakeOpenCellEdit(const QWidget *box, const QString &typed, const QString &cell, Take &&take)
{
    if (!box || box->isHidden() || typed == cell)
        return true;
    return take();
}

} // namespace platform

// A grid column that takes the width the others leave (a summary, a name)
// beside columns fitted to their texts: where those texts are long, the
// fitted columns give way before the taker is squeezed past reading.
#pragma once

#include <QList>

class QWidget;

namespace platform {

class FlexGrid;

// The width (twips) a column needs to read as more than its start: twenty
// character cells of `w`'s font (ten Chinese characters).
int ReadableColumnTwips(const QWidget *w);

// Column `taker` of `grid` takes what `roomTwips` leaves beside the grid's
// other columns, at least `leastTwips`. Where that is less than a readable
// width (ReadableColumnTwips), the widest of the text columns `giving`
// give way first, lowered together to one width, until the taker reads
// or, where the room is short of that, until the taker is as wide as they
// are: both then show as much of their texts. A column of values is left
// alone (the grid draws its values whole). Texts cut so show their whole
// where the pointer rests, as every cut cell of the grid does.
void GiveRoomTo(FlexGrid *grid, int taker, const QList<int> &giving, int roomTwips, int leastTwips);

} // namespace platform

// Window and grid layout helpers.
#pragma once

class QMdiArea;
class QWidget;

namespace platform {
class FlexGrid;
}

// Centres a window in the main window's client area (the MDI area's
// viewport): an MDI child is moved to the middle of the area (a window larger
// than the area gets a negative left or top); a separate window is placed
// over the middle of the area on the screen. `area` defaults to the MDI area
// of the screen registry; without one a separate window is centred on its
// screen.
void CenterFormInMdi(QWidget *form, QMdiArea *area = nullptr);

// Sets each column's width (twips) to its widest cell text, fixed rows
// included, as drawn in `form`'s font, plus 90 twips (or the grid's own
// padding beside a text, where that is wider); a column whose cells are all
// empty gets 90 twips. Columns whose fixed alignment is general (9) keep
// their width; a grid without rows is unchanged.
void AutoFitGridColumns(platform::FlexGrid *grid, const QWidget *form);
// The same, but every column gets the width found: a column whose fixed
// alignment is general, and every column of a grid without rows, gets 0.
void AutoFitGridColumns2(platform::FlexGrid *grid, const QWidget *form);

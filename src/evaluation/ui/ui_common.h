// What the evaluation set-up windows share: the message boxes, the digit-only
// boxes and the grid helpers.
#pragma once

#include "evaluation/grid_fill.h"

#include <QString>

class QLineEdit;
class QWidget;

namespace platform { class FlexGrid; }

namespace evaluation::gui {

// The add buttons' captions: the caption is the add mode.
inline const QString AddEvalueeCaption = QStringLiteral("添加");
inline const QString CancelAddEvalueeCaption = QStringLiteral("取消添加");
inline const QString AddNewCaption = QStringLiteral("新增");
inline const QString CancelNewCaption = QStringLiteral("取消新增");

// An information box titled with the program's name (also the error box).
void InfoBox(const QString &text);
// A plain box (no icon, the program's title).
void PlainBox(const QString &text);
// A Yes/No question; true for Yes. `icon` is a ui::MsgFlags icon (0: none).
bool AskYesNo(const QString &text, int icon);

// Digits and Backspace only (and one decimal point when `point`), at most
// `maxLength` characters (0: any): a refused key is swallowed with a tone,
// and pasted text that breaks the rule is refused whole.
void InstallDigitFilter(QLineEdit *box, bool point = false, int maxLength = 0);

// The last column of a grid row read as a record id; 0 when it is not one.
qint64 RowId(const platform::FlexGrid *grid, int row);
// Widens columns first…last of a grid to a row's texts (+ 90 twips) in the
// window's font; columns never narrow.
void FitColumns(platform::FlexGrid *grid, int row, int first, int last, const QWidget *form);
// Renumbers column 0 of the data rows 1, 2, ….
void RenumberRows(platform::FlexGrid *grid);
// Cuts a grid back to one empty data row and makes it current at `col`.
void ResetToBlankRow(platform::FlexGrid *grid, int col);
// Selects the whole row (column 0 to the last).
void HighlightRow(platform::FlexGrid *grid, int row);

} // namespace evaluation::gui

// What the files of the scorer set-up window share: the boxes it shows and
// the hourglass.
#pragma once

#include "common/db.h"
#include "evaluation/grid_fill.h"
#include "evaluation/scheme_setup.h"
#include "platform/flexgrid.h"
#include "platform/storedchoice.h"
#include "platform/ui.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QString>
#include <initializer_list>

namespace evaluation::scorers::gui {

// A validation message: a plain box under the program's title.
inline void PlainBox(const QString &text) { ui::MsgBox(text, ui::vbOKOnly); }
// The error box: the description alone, information icon, the program's title.
inline void ErrorBox(const QString &text) { ui::MsgBox(text, ui::vbInformation); }
// A Yes/No question under the program's title; true for Yes.
inline bool AskYesNo(const QString &text) { return ui::MsgBox(text, ui::vbYesNo) == ui::vbYes; }

// Runs a write: a refusal shows its message in a plain box, a database
// failure the error box. True when the write ran.
template <typename Write> bool Attempt(Write &&write)
{
    try {
        write();
        return true;
    } catch (const evaluation::Refused &r) {
        PlainBox(r.message());
    } catch (const db::Error &e) {
        ErrorBox(e.description());
    }
    return false;
}

// Widens each of the columns to its widest text plus 90 twips, or the room
// the grid keeps beside a text where that is more (a column never narrows
// below its caption), after a list is filled.
inline void WidenToText(platform::FlexGrid *grid, std::initializer_list<int> cols)
{
    for (int c : cols) {
        const int need = grid->fittedTextWidth(c, 0, 90);
        if (need > grid->ColWidth(c))
            grid->setColWidth(c, need);
    }
}

// A row of buttons on the right.
inline QHBoxLayout *ButtonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    return row;
}

// The hourglass while a handler works, the normal pointer on every way out.
class Hourglass {
public:
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};

// Chooses a grid row's post again in a post list: the entry equal to the cell
// when the cell has the holder in brackets, else the first entry whose text
// before "[" equals it; a post the list no longer holds so is shown by an
// entry of its own, and PostOf gives the cell back for it.
inline void SelectPostOf(QComboBox *posts, const QString &cell)
{
    platform::ChoiceValueOf valueOf;
    if (!cell.contains(QLatin1Char('[')))
        valueOf = [](const QString &item) { return item.section(QLatin1Char('['), 0, 0); };
    platform::ShowStoredChoice(posts, cell, valueOf);
}

// The post chosen in a post list, as a grid row shows it.
inline QString PostOf(const QComboBox *posts) { return platform::StoredChoice(posts); }

} // namespace evaluation::scorers::gui

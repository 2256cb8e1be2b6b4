// A choice read from a table and saved back with its record: a combo box
// shows the record's stored value even when its list no longer holds it
// (an entry added for it, marked), reads that value back unchanged unless
// the user picks another entry, and keeps nothing of the record shown
// before it.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QListWidget;

namespace platform {

// The value an entry of the list stands for, from its text (an entry
// "1012 张三" that stands for the number 1012). Empty: the text itself.
using ChoiceValueOf = std::function<QString(const QString &entryText)>;

// The mark after an added entry's text: "（已不在列表中）".
QString NotInListMark();

// Shows the stored `value` in `box`: the list's entry that stands for it,
// or, when the list holds none, an entry added at its end that shows
// `shown` (the value itself when empty) followed by `mark` and stands for
// the value. An empty value chooses no entry. The entry added for an
// earlier record goes first, whatever this one shows. An editable box shows
// a value its list lacks as its typed text, without an added entry.
void ShowStoredChoice(QComboBox *box, const QString &value, const ChoiceValueOf &valueOf = {},
                      const QString &shown = QString(), const QString &mark = NotInListMark());

// Chooses no entry and takes away the entry added for a stored value (the
// blank record, another record about to be shown).
void ClearStoredChoice(QComboBox *box);

// Takes away the entry added for a stored value and keeps a choice of the
// list's own entries (no entry chosen when the added one was): a window's
// reset that keeps its lists' choices.
void DropStoredChoice(QComboBox *box);

// The value the box's choice saves: the stored value for its added entry,
// the value the chosen entry stands for, an editable box's typed text, or
// empty when nothing is chosen.
QString StoredChoice(const QComboBox *box, const ChoiceValueOf &valueOf = {});

// True when the chosen entry is the one added for a stored value the list
// lacks.
bool StoredChoiceIsOutsideList(const QComboBox *box);

// Shows the stored `values` in a checklist: the entries that stand for them
// checked, the others unchecked, and for each value the list lacks an entry
// added at its end, checked, showing the value followed by `mark`. The
// entries added before go first. Signals are the caller's to block.
void ShowStoredChecks(QListWidget *list, const QStringList &values, const ChoiceValueOf &valueOf = {},
                      const QString &mark = NotInListMark());

// The values of the checked entries in list order (an added entry's stored
// value for it).
QStringList StoredChecks(const QListWidget *list, const ChoiceValueOf &valueOf = {});

} // namespace platform

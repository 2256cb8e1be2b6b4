/*
 * Carries a record's saved value unchanged through a combo box or checklist whose entries may have
 * changed since. Showing a value first removes entries added for an earlier record, then looks for
 * a match and, except in an editable box, appends a marked entry where there is none. That entry
 * keeps the raw value under a private item role, which sets it apart from the list's own entries
 * and is read back in place of its text.
 */
#include "storedchoice.h"
#include "valueboxes.h"

#include <QComboBox>
#include <QListWidget>
#include <QScopeGuard>

namespace platform {

namespace {

// The stored value an added entry stands for; the list's own entries carry
// none under this role.
constexpr int StoredValueRole = Qt::UserRole + 0x5c0;

QString valueOfEntry(const QComboBox *box, int index, const ChoiceValueOf &valueOf)
{
    const QString text = box->itemText(index);
    return valueOf ? valueOf(text) : text;
}

// Added entries are appended, so the search runs from the end; -1 ends the callers' removal loops.
int addedEntry(const QComboBox *box)
{
    for (int i = box->count() - 1; i >= 0; --i)
        if (box->itemData(i, StoredValueRole).isValid())
            return i;
    return -1;
}

} // namespace

QString NotInListMark() { return QStringLiteral("（已不在列表中）"); }

void ClearStoredChoice(QComboBox *box)
{
    // No entry may be current while the added one goes: Qt would otherwise make a neighbouring
    // entry the choice.
    box->setCurrentIndex(-1);
    for (int i = addedEntry(box); i >= 0; i = addedEntry(box))
        box->removeItem(i);
    if (box->isEditable())
        box->setEditText(QString());
}

void DropStoredChoice(QComboBox *box)
{
    // Asked before the removal, while the current index can still tell an added entry from the
    // list's own.
    if (StoredChoiceIsOutsideList(box))
        ClearStoredChoice(box);
    for (int i = addedEntry(box); i >= 0; i = addedEntry(box))
        box->removeItem(i);
}

void ShowStoredChoice(QComboBox *box, const QString &value, const ChoiceValueOf &valueOf, const QString &shown,
                      const QString &mark)
{
    ClearStoredChoice(box);
    // The entry chosen for this record, an added one's mark and all, shows
    // whole whatever the entries of the records shown before were.
    const auto sized = qScopeGuard([box] { SizeComboForEntries(box); });
    if (value.isEmpty())
        return;
    for (int i = 0; i < box->count(); ++i)
        if (valueOfEntry(box, i, valueOf) == value) {
            box->setCurrentIndex(i);
            return;
        }
    if (box->isEditable()) {
        box->setEditText(value);
        return;
    }
    box->addItem((shown.isEmpty() ? value : shown) + mark);
    const int at = box->count() - 1;
    // For a stored 1012 that the list lacks, the text reads "1012（已不在列表中）" while this role holds
    // "1012", which StoredChoice gives back for saving.
    box->setItemData(at, value, StoredValueRole);
    box->setItemData(at, mark, Qt::ToolTipRole);
    box->setCurrentIndex(at);
}

QString StoredChoice(const QComboBox *box, const ChoiceValueOf &valueOf)
{
    if (box->isEditable())
        return box->currentText();
    const int i = box->currentIndex();
    if (i < 0)
        return QString();
    if (const QVariant stored = box->itemData(i, StoredValueRole); stored.isValid())
        return stored.toString();
    return valueOfEntry(box, i, valueOf);
}

bool StoredChoiceIsOutsideList(const QComboBox *box)
{
    const int i = box->currentIndex();
    return i >= 0 && box->itemData(i, StoredValueRole).isValid();
}

void ShowStoredChecks(QListWidget *list, const QStringList &values, const ChoiceValueOf &valueOf, const QString &mark)
{
    // Backwards, so that a removal does not shift rows still to be visited; takeItem ends the
    // list's ownership, hence the delete.
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->item(i)->data(StoredValueRole).isValid())
            delete list->takeItem(i);
    // Starts with all the values and loses those the list holds: values A and C over entries A and
    // B check A, uncheck B and leave C to be added.
    QStringList missing = values;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        const QString value = valueOf ? valueOf(item->text()) : item->text();
        const bool stored = values.contains(value);
        item->setCheckState(stored ? Qt::Checked : Qt::Unchecked);
        missing.removeAll(value);
    }
    for (const QString &value : std::as_const(missing)) {
        if (value.isEmpty())
            continue;
        auto *item = new QListWidgetItem(value + mark, list);
        // The user can uncheck an added entry, and StoredChecks then leaves its value out.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(StoredValueRole, value);
        item->setToolTip(mark);
        item->setCheckState(Qt::Checked);
    }
}

QStringList StoredChecks(const QListWidget *list, const ChoiceValueOf &valueOf)
{
    QStringList values;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem *item = list->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        if (const QVariant stored = item->data(StoredValueRole); stored.isValid())
            values << stored.toString();
        else
            values << (valueOf ? valueOf(item->text()) : item->text());
    }
    return values;
}

} // namespace platform

/*
 * Turns department tree nodes into positions counted from 1 and back, and words database failures.
 * Both lookups must walk the tree in the same iterator order, because ExpandAncestors receives a
 * number from NodeIndex and finds the node again through NodeAtIndex.
 */
#include "attendance_ui.h"

#include "common/db.h"
#include "platform/ui.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace attendance::gui {

int NodeIndex(QTreeWidget *tree, QTreeWidgetItem *node)
{
    int index = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        ++index;
        if (*it == node)
            return index;
    }
    return 0;
}

QTreeWidgetItem *NodeAtIndex(QTreeWidget *tree, int index)
{
    if (index < 1)
        return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (--index == 0)
            return *it;
    return nullptr;
}

void ExpandAncestors(QTreeWidget *tree, int index)
{
    // The node itself keeps its state, and index 0 expands nothing.
    if (QTreeWidgetItem *node = NodeAtIndex(tree, index))
        for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
}

void DatabaseErrorBox(const db::Error &e)
{
    ui::MsgBox(db::ErrorBoxText(e.description(), e.number() + QLatin1Char(' ') + e.description()), ui::vbInformation);
}

} // namespace attendance::gui

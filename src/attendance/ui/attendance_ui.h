// Small pieces the attendance windows share.
#pragma once

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace db {
class Error;
}

namespace attendance::gui {

// A department tree's nodes are counted from 1 in the order they were added
// (top to bottom, each node before the nodes below it), as the windows'
// procedures name them.
int NodeIndex(QTreeWidget *tree, QTreeWidgetItem *node); // 0 when not in the tree
QTreeWidgetItem *NodeAtIndex(QTreeWidget *tree, int index); // nullptr when none
// Expands every node above the node of that index, from its parent up to
// the top node.
void ExpandAncestors(QTreeWidget *tree, int index);
// A failed read or write as the attendance windows say it: its number and
// description, or the lock-wait sentence alone.
void DatabaseErrorBox(const db::Error &e);

} // namespace attendance::gui

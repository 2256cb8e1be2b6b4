// Small pieces the attendance windows share.
#pragma once

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace attendance::gui {

// A department tree's nodes are counted from 1 in the order they were added
// (top to bottom, each node before the nodes below it), as the windows'
// procedures name them.
int NodeIndex(QTreeWidget *tree, QTreeWidgetItem *node); // 0 when not in the tree
QTreeWidgetItem *NodeAtIndex(QTreeWidget *tree, int index); // nullptr when none
// Expands every node above the node of that index, from its parent up to
// the top node.
void ExpandAncestors(QTreeWidget *tree, int index);

} // namespace attendance::gui

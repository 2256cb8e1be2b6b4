// The department and post picker of the add-step panel: the active
// departments (non-daily ones only for holders of the non-daily right), the
// posts of a department loaded on its first click, a post taken into the
// panel's post box. Codes and names come from the nodes' data, never from
// splitting their texts at blanks.
#pragma once

#include "common/db.h"

#include <QString>
#include <optional>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace documents::routing {

// What a post pick puts into the post box: its text (department name, post
// name, bracketed holder) and its tag (department code, blank, post code).
struct PickedPost {
    QString deptCode, deptName, postCode, postName, holder;
    QString text() const;
    QString tag() const;
};

// 刷新部门岗位树: clears and fills the picker's tree and makes its node
// clicks load posts or take a post. The tree keeps its loader.
void FillPostPicker(const db::Db &db, QTreeWidget *tree);

// TreeView2_NodeClick: a department node loads its posts once; a post node
// gives the pick (made the tree's current node; the post box shown by
// TogglePostPicker gets its text and tag, and the tree hides).
std::optional<PickedPost> PostPickerClick(const db::Db &db, QTreeWidget *tree, QTreeWidgetItem *item);

// Command2_Click: shows the tree above the post box (opening upwards within
// the window) or hides it.
void TogglePostPicker(QTreeWidget *tree, QLineEdit *postBox);

} // namespace documents::routing

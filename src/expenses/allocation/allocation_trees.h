// The trees of the allocation window: the taxable-account tree (active
// accounts under their parent accounts) and the invoice departments placed
// under their chains of current parents. Node keys are kept in
// common::NodeKeyRole, pictures in common::NodePictureRole. Parent cycles
// and repeated rows never hang a load: each node is placed once.
#pragma once

#include "common/db.h"

#include <QList>
#include <QString>

class QTreeWidget;

namespace expenses::allocation {

struct AccountEntry {
    QString code, name, parentCode; // parentCode "" at the top level
};
// Active accounts by code length, then code.
QList<AccountEntry> ReadAccounts(const db::Db &db);
// 加载科目树: roots (picture 1) with their children (picture 2) depth first,
// key "$" + code, text code + " " + name; an account whose parent is not
// active is left out with everything below it. Selects the first node.
void FillAccountTree(QTreeWidget *tree, const QList<AccountEntry> &accounts);

// 寻找上级: adds the department `code` (key "B" + code, picture 1) under the
// node of its current parent (open 上级部门new row), adding missing parents
// first; a department already in the tree is not added again.
void 寻找上级(const db::Db &db, QTreeWidget *tree, const QString &code);
// DataToTreeView: the departments flagged 发票领用 = 1, each under its chain
// of current parents.
void DataToTreeView(const db::Db &db, QTreeWidget *tree);

} // namespace expenses::allocation

/*
 * Builds two kinds of tree from flat database rows. The account tree is made in memory: the rows
 * are grouped by parent code and hung below their roots by recursion. The department tree grows
 * one department at a time: place climbs to the parent, reads it from the database if the tree
 * lacks it, places it first and then hangs the child under it. Node keys tell which departments
 * the tree already holds, while a set of codes does this for the accounts.
 */
#include "allocation_trees.h"

#include "common/depttree.h"

#include <QHash>
#include <QSet>
#include <QTreeWidget>

namespace expenses::allocation {

namespace {

QTreeWidgetItem *makeNode(const QString &key, const QString &text, int picture)
{
    auto *n = new QTreeWidgetItem(QStringList{text});
    n->setData(0, common::NodeKeyRole, key);
    n->setData(0, common::NodePictureRole, picture);
    // Two pictures for thousands of nodes: made once.
    static const QIcon top = common::DeptTreeIcon(1);
    static const QIcon child = common::DeptTreeIcon(2);
    n->setIcon(0, picture == 1 ? top : child);
    return n;
}

struct DeptRow {
    QString code, name, parent;
    bool found = false;
};

// A department that is closed or unknown comes back with found false and empty texts. If several
// open parent rows join, the ordering decides which one is read.
DeptRow readDept(const db::Db &db, const QString &code)
{
    DeptRow d;
    const auto r = db.queryOne(QStringLiteral("SELECT f.职能部门编号, f.职能部门名称, p.上级部门编号 FROM 职能部门new f"
                                              " LEFT JOIN 上级部门new p ON f.职能部门编号 = p.职能部门编号 AND p.终止日期 IS NULL"
                                              " WHERE f.终止日期 IS NULL AND f.职能部门编号 = ? ORDER BY p.上级部门编号"),
                               {code});
    if (r) {
        d.found = true;
        d.code = r->str(QStringLiteral("职能部门编号"));
        d.name = r->str(QStringLiteral("职能部门名称"));
        d.parent = r->str(QStringLiteral("上级部门编号"));
    }
    return d;
}

// Places one department, its missing parents first; `path` holds the
// departments being placed, so a parent cycle ends at the top level.
void place(const db::Db &db, QTreeWidget *tree, const DeptRow &d, QSet<QString> &path)
{
    const QString key = QStringLiteral("B") + d.code;
    if (common::FindNodeByKey(tree, key))
        return;
    path.insert(d.code);
    QTreeWidgetItem *parent = nullptr;
    // The path test breaks cycles. If A has parent B and B has parent A, placing A reads B; B
    // finds A in the path and goes to the top level, and A is then hung under B.
    if (!d.parent.isEmpty() && d.parent != d.code && !path.contains(d.parent)) {
        parent = common::FindNodeByKey(tree, QStringLiteral("B") + d.parent);
        if (!parent) {
            const DeptRow p = readDept(db, d.parent);
            // A parent that is closed or unknown is not added, so the department itself goes to
            // the top level.
            if (p.found) {
                place(db, tree, p, path);
                parent = common::FindNodeByKey(tree, QStringLiteral("B") + d.parent);
            }
        }
    }
    path.remove(d.code);
    if (common::FindNodeByKey(tree, key)) // placed meanwhile through a cycle
        return;
    QTreeWidgetItem *node = makeNode(key, d.code + QLatin1Char(' ') + d.name, 1);
    if (parent)
        parent->addChild(node);
    else
        tree->addTopLevelItem(node);
}

} // namespace

QList<AccountEntry> ReadAccounts(const db::Db &db)
{
    QList<AccountEntry> out;
    db.forEach(QStringLiteral("SELECT 科目代号, 科目名称, 上级科目代号 FROM 财务科目 WHERE 终止日期 IS NULL"
                              " ORDER BY length(科目代号), 科目代号"),
               {}, [&](const db::Row &r) {
                   out.append({r.str(QStringLiteral("科目代号")), r.str(QStringLiteral("科目名称")),
                               r.str(QStringLiteral("上级科目代号"))});
               });
    return out;
}

void FillAccountTree(QTreeWidget *tree, const QList<AccountEntry> &accounts)
{
    tree->clear();
    QHash<QString, QList<int>> children;
    for (int i = 0; i < accounts.size(); ++i)
        if (!accounts[i].parentCode.isEmpty())
            children[accounts[i].parentCode].append(i);
    QSet<QString> placed;
    QList<QTreeWidgetItem *> roots;
    // The child accounts of an account under its node, each with its own.
    std::function<void(QTreeWidgetItem *, const QString &)> 加载下级科目 = [&](QTreeWidgetItem *node, const QString &code) {
        // The indexes were appended in list order, so the children of an account keep the order of
        // ReadAccounts.
        for (int i : children.value(code)) {
            const AccountEntry &a = accounts[i];
            // Stops both repeated rows and parent cycles; without it a cycle would recurse without
            // end.
            if (placed.contains(a.code))
                continue;
            placed.insert(a.code);
            QTreeWidgetItem *child = makeNode(QStringLiteral("$") + a.code, a.code + QLatin1Char(' ') + a.name, 2);
            node->addChild(child);
            加载下级科目(child, a.code);
        }
    };
    for (const AccountEntry &a : accounts) {
        if (!a.parentCode.isEmpty() || placed.contains(a.code))
            continue;
        placed.insert(a.code);
        QTreeWidgetItem *root = makeNode(QStringLiteral("$") + a.code, a.code + QLatin1Char(' ') + a.name, 1);
        roots << root;
        加载下级科目(root, a.code);
    }
    // The roots are attached only when their subtrees are complete, so the widget takes the whole
    // forest in one call instead of node by node.
    tree->addTopLevelItems(roots);
    if (tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
}

void 寻找上级(const db::Db &db, QTreeWidget *tree, const QString &code)
{
    const DeptRow d = readDept(db, code);
    if (!d.found)
        return;
    // The path starts empty for each department asked for; it guards a single climb and is not a
    // record of what the tree holds.
    QSet<QString> path;
    place(db, tree, d, path);
}

void DataToTreeView(const db::Db &db, QTreeWidget *tree)
{
    tree->clear();
    QList<DeptRow> rows;
    db.forEach(QStringLiteral("SELECT f.职能部门编号, f.职能部门名称, p.上级部门编号 FROM 职能部门new f"
                              " LEFT JOIN 上级部门new p ON f.职能部门编号 = p.职能部门编号 AND p.终止日期 IS NULL"
                              " WHERE f.终止日期 IS NULL AND f.发票领用 = 1 ORDER BY f.职能部门编号"),
               {}, [&](const db::Row &r) {
                   DeptRow d;
                   d.found = true;
                   d.code = r.str(QStringLiteral("职能部门编号"));
                   d.name = r.str(QStringLiteral("职能部门名称"));
                   d.parent = r.str(QStringLiteral("上级部门编号"));
                   rows << d;
               });
    // place runs queries of its own, so the rows are first read to the end and only then placed.
    for (const DeptRow &d : rows) {
        QSet<QString> path;
        place(db, tree, d, path);
    }
}

} // namespace expenses::allocation

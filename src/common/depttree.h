// The department tree of the department and post pickers: the active
// departments under their current parents, depth-first in display order,
// non-daily departments (and everything under them) only for holders of the
// non-daily right; post nodes added under a department on its first click.
//
// Node keys: "$" + department code, "G" + post code, kept in NodeKeyRole;
// a department node's tag (NodeTagRole) is "OK" once its posts are added,
// a post node's tag may hold its holder's English name. Each node also
// keeps its picture number (NodePictureRole: 1 department, 2 child
// department or post, 6 the document desk's departments).
#pragma once

#include "db.h"
#include "org.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace common {

enum DeptTreeRole { NodeKeyRole = Qt::UserRole + 1, NodeTagRole, NodePictureRole };

// One active department, as read for the tree.
struct DepartmentEntry {
    QString code;       // 职能部门new.职能部门编号
    QString name;       // 职能部门new.职能部门名称
    QString parentCode; // the current parent; "" at the top level
    bool nonDaily = false;
};

enum class DeptTreeOrder {
    DisplayPosition,     // 显示协调位置, then code length, then code (the usual order)
    CodeOnly,            // code length, then code
    DisplayPositionOnly, // 显示协调位置 alone (ties keep code length, code)
};

struct DepartmentTreeOptions {
    DeptTreeOrder order = DeptTreeOrder::DisplayPosition;
    // LatestStart: the parent row with the greatest 起始日期 (the usual reading).
    // OpenRow: the row with 终止日期 IS NULL; a department whose parent rows are
    // all ended is left out (the claim window's tree).
    ParentReading parentReading = ParentReading::LatestStart;
    // Hide non-daily departments from users without the non-daily right.
    bool nonDailyFilter = true;
    // The job number whose non-daily right counts; empty: SessionEmployeeNo.
    QString employeeNo;
    int topPicture = 1;
    int childPicture = 1;
    // Line breaks removed from department names.
    bool removeLineBreaks = false;
    // The picture of a node; empty: the standard icons (DeptTreeIcon).
    std::function<QIcon(int picture)> icon;
    // A cleared tree gets only its top-level nodes at once; a node's children
    // are made when it is first expanded (it shows its arrow before), when a
    // node under it is looked up by key (FindNodeByKey, node(),
    // SelectDepartmentNode), when posts are added under it, or by
    // BuildPendingNodes. For trees whose window never walks every node.
    bool childrenOnExpand = false;
};

// One tree filled with the department nodes.
struct DeptTreeTarget {
    QTreeWidget *tree = nullptr;
    bool clearBeforeLoading = true;
    bool expandFirst = false; // expand the first top-level node after loading
    bool selectFirst = false; // make the first top-level node current
};

// Which posts 添加岗位信息 lists under a department, ordered by post code.
enum class PostNodes {
    // Active posts with a holder who has a post number, of a category that may
    // receive documents: 岗位代号 + " " + 岗位名称 + " [" + 姓名 + "]".
    DocumentRecipients,
    // As DocumentRecipients, of an active department; the tag holds the
    // holder's English name (the drafting window).
    DraftRecipients,
    // Every active post of an active department, holder optional:
    // 岗位名称 + " [" + 工号 + "] " + 姓名 (the work-log relations).
    AllActivePosts,
    // Every active post of an active department, of any category, holder
    // optional (vacant posts show "[]"), as DraftRecipients shows them, the
    // tag holding the holder's English name (the public routing paths).
    PublicPathPosts,
};

class DepartmentTree {
public:
    explicit DepartmentTree(QTreeWidget *tree, DepartmentTreeOptions options = {});
    DepartmentTree(QList<DeptTreeTarget> targets, DepartmentTreeOptions options = {});

    // Reads the departments and the non-daily right (one query each, plus
    // one for the parents) and fills every tree. Nothing is touched when a
    // read fails (db::Error is thrown). A tree that is not cleared keeps its
    // nodes; a department already in it is not added twice.
    void LoadDepartmentTree(const db::Db &db = db::main());
    // Adds the child departments of a department under its node, each
    // followed by its own children, in list order.
    void AddChildDepartments(const QString &parentCode, bool nonDailyRight);
    // The same under the name the windows' department pickers give it (the
    // drafting window, the public paths, the routing statistics); the load
    // fills every tree through it.
    void 添加下级部门(const QString &parentCode, bool nonDailyRight) { AddChildDepartments(parentCode, nonDailyRight); }
    // Adds the post nodes of the department node `deptKey` ("$" + code) of the
    // tree `treeIndex` and marks the node "OK"; does nothing when the node is
    // missing or already "OK".
    void 添加岗位信息(const QString &deptKey, int treeIndex = 0, PostNodes posts = PostNodes::DocumentRecipients,
                 const db::Db &db = db::main());

    // The departments of the last load, in list order.
    const QList<DepartmentEntry> &departments() const { return m_entries; }
    bool nonDailyRight() const { return m_right; }
    QTreeWidget *tree(int index = 0) const;
    // The node with that key in a tree, or nullptr.
    QTreeWidgetItem *node(const QString &key, int treeIndex = 0) const;

private:
    // Indexes the trees (clearing first those that ask for it when `clearing`)
    // and, at the end, inserts the new top-level nodes.
    void beginPass(bool clearing);
    void endPass();
    QTreeWidgetItem *newNode(const QString &text, const QString &key, int picture) const;
    QTreeWidgetItem *addDepartmentNode(int treeIndex, const DepartmentEntry &e, QTreeWidgetItem *parent);
    void addChildren(int treeIndex, const QString &parentCode, bool right);
    // The departments of a group of children (and theirs) under `parent`,
    // the node of their parent (nullptr: the top level).
    void addBelow(int treeIndex, int group, QTreeWidgetItem *parent, bool right);
    // Puts the entries of the load into their parents' groups.
    void groupChildren(const std::vector<int> &parentGroup, size_t groups);
    // The group of the children of a parent code; -1 when no entry has it.
    int groupOfCode(const QString &code) const;
    // The picture of a node number, held as a node holds it.
    const QVariant &iconFor(int picture) const;

    QList<DeptTreeTarget> m_targets;
    DepartmentTreeOptions m_options;
    QList<DepartmentEntry> m_entries;
    // Children are kept by group: 0 the top level (no parent code), 1 + i the
    // children of the department whose code first appears at entry i, then
    // one group per parent code that is no department of the list.
    std::vector<int> m_codeSlot;               // entry index → the first entry of its code
    std::vector<int> m_groupStart;             // group → its first place in m_groupMembers
    std::vector<int> m_groupMembers;           // entry indexes by group, in list order
    std::vector<int> m_parentGroup;            // entry index → the group it is in
    QHash<QString, int> m_otherGroups;         // parent code that is no entry's → its group
    mutable QHash<QString, int> m_firstOfCode; // code → the first entry of that code (made on demand)
    bool m_right = false;
    // While loading: the nodes each tree had before it, by key.
    QList<QHash<QString, QTreeWidgetItem *>> m_index;
    QList<QList<QTreeWidgetItem *>> m_pendingTop;
    std::vector<std::vector<char>> m_placed; // per tree, by code slot: placed in this pass
    std::vector<char> m_lazy;                // per tree: children made on expansion in this pass
    mutable QHash<int, QVariant> m_icons;
};

// Reads the active departments with their current parents, in the order of
// `options` (what LoadDepartmentTree shows before the non-daily filter).
QList<DepartmentEntry> ReadDepartmentList(const db::Db &db, const DepartmentTreeOptions &options = {});
// The statements a load runs: the active departments (DepartmentListStatement),
// their current parents (CurrentParentDeptsStatement) and, with the
// non-daily filter, the right (NonDailyRightStatement).
db::Statement DepartmentListStatement();

// The standard picture of a node number.
QIcon DeptTreeIcon(int picture);

// Node helpers for the screens' click handlers.
QString NodeKey(const QTreeWidgetItem *item);
QString NodeTag(const QTreeWidgetItem *item);
int NodePicture(const QTreeWidgetItem *item);
bool IsDepartmentNode(const QTreeWidgetItem *item); // key "$…"
bool IsPostNode(const QTreeWidgetItem *item);       // key "G…"
// The code in a node's key (the key without its first character).
QString NodeCode(const QTreeWidgetItem *item);
// A department node's name: its text after the first blank.
QString NodeDeptName(const QTreeWidgetItem *item);
// The node with that key anywhere in the tree, or nullptr; the nodes on the
// way to a department are made first where they wait for an expansion.
QTreeWidgetItem *FindNodeByKey(const QTreeWidget *tree, const QString &key);
// Makes every node a tree loaded with childrenOnExpand still owes (before a
// walk over the whole tree); a node's own children come when it has some.
void BuildPendingNodes(QTreeWidget *tree);
// Makes the children a node of such a tree still owes; nothing for other nodes.
void BuildPendingChildren(QTreeWidgetItem *item);
// Makes the node "$" + deptCode current, expands its ancestors and scrolls it
// into view; false when the tree has no such node.
bool SelectDepartmentNode(QTreeWidget *tree, const QString &deptCode);

// Every post of a department (ended ones too), holder optional, by post
// code: 岗位代号 + " " + 岗位名称 + " (" + 姓名 + ")" (the sign-report
// approval's post list).
QStringList DepartmentPostItems(const db::Db &db, const QString &deptCode);

} // namespace common

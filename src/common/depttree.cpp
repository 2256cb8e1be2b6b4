#include "depttree.h"

#include "session.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

namespace common {

namespace {

// A department's 显示协调位置 made ready for comparing once: its number, or
// its text where the value is not a number (a number's text is made only when
// it meets a text).
struct SortKey {
    bool positionNull = true;
    bool positionNumeric = false;
    double positionNumber = 0;
    QVariant position;
    QString positionText;
    int entry = 0;   // the department's index in the list as read
    QString text() const { return positionNumeric ? position.toString() : positionText; }
};

// 显示协调位置 ascending, NULL first; numbers by value, other texts as texts.
int comparePositions(const SortKey &a, const SortKey &b)
{
    if (a.positionNull || b.positionNull)
        return a.positionNull == b.positionNull ? 0 : (a.positionNull ? -1 : 1);
    if (a.positionNumeric && b.positionNumeric)
        return a.positionNumber < b.positionNumber ? -1 : (a.positionNumber > b.positionNumber ? 1 : 0);
    if (!a.positionNumeric && !b.positionNumeric)
        return QString::compare(a.positionText, b.positionText);
    return QString::compare(a.text(), b.text());
}

// A node of the tree: its key, picture number and picture are members, not
// entries in the item's list of values, so that thousands of nodes are made
// and torn down quickly; they read and write through the same roles.
class DeptTreeNode : public QTreeWidgetItem {
public:
    DeptTreeNode(const QString &text, const QString &key, int picture, const QIcon &icon)
        : m_key(key), m_picture(picture), m_icon(icon)
    {
        QTreeWidgetItem::setData(0, Qt::DisplayRole, text);
    }
    QVariant data(int column, int role) const override
    {
        if (const QVariant *v = member(column, role))
            return *v;
        return QTreeWidgetItem::data(column, role);
    }
    void setData(int column, int role, const QVariant &value) override
    {
        QVariant *v = member(column, role);
        if (!v)
            return QTreeWidgetItem::setData(column, role, value);
        *v = value;
        emitDataChanged();
    }

private:
    const QVariant *member(int column, int role) const { return const_cast<DeptTreeNode *>(this)->member(column, role); }
    QVariant *member(int column, int role)
    {
        if (column != 0)
            return nullptr;
        switch (role) {
        case NodeKeyRole: return &m_key;
        case NodePictureRole: return &m_picture;
        case Qt::DecorationRole: return &m_icon;
        default: return nullptr;
        }
    }

    QVariant m_key, m_picture, m_icon;
};

bool codeLess(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

} // namespace

QList<DepartmentEntry> ReadDepartmentList(const db::Db &db, const DepartmentTreeOptions &options)
{
    const QHash<QString, QString> parents = CurrentParentDepts(db, options.parentReading);
    // In the open-row reading a department with parent rows but no open one
    // has no current parent at all and is left out.
    QSet<QString> withParentRows;
    if (options.parentReading == ParentReading::OpenRow)
        db.read(QStringLiteral("SELECT DISTINCT 职能部门编号 FROM 上级部门new"), {},
                [&](const db::Cursor &r) { withParentRows.insert(r.str(0)); });

    // The departments as read, and beside them small keys that are sorted
    // (the departments move once, into the list returned).
    std::vector<DepartmentEntry> read;
    std::vector<SortKey> keys;
    read.reserve(size_t(parents.size()) + 16);
    keys.reserve(size_t(parents.size()) + 16);
    db.read(QStringLiteral("SELECT 职能部门编号, 职能部门名称, 非日常, 显示协调位置 FROM 职能部门new"
                           " WHERE 终止日期 IS NULL"),
            {}, [&](const db::Cursor &r) {
                DepartmentEntry e;
                e.code = r.str(0);
                const auto parent = parents.constFind(e.code);
                if (parent == parents.constEnd() && withParentRows.contains(e.code))
                    return;
                if (parent != parents.constEnd())
                    e.parentCode = *parent;
                e.name = r.str(1);
                if (options.removeLineBreaks)
                    e.name.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
                e.nonDaily = r.flag(2);
                SortKey k;
                k.entry = int(read.size());
                k.position = r.value(3);
                k.positionNull = k.position.isNull();
                if (!k.positionNull) {
                    k.positionNumber = k.position.toDouble(&k.positionNumeric);
                    if (!k.positionNumeric)
                        k.positionText = k.position.toString();
                }
                read.push_back(std::move(e));
                keys.push_back(std::move(k));
            });

    const bool byPosition = options.order != DeptTreeOrder::CodeOnly;
    std::stable_sort(keys.begin(), keys.end(), [&](const SortKey &a, const SortKey &b) {
        if (byPosition) {
            const int c = comparePositions(a, b);
            if (c != 0)
                return c < 0;
        }
        return codeLess(read[size_t(a.entry)].code, read[size_t(b.entry)].code);
    });
    QList<DepartmentEntry> out;
    out.reserve(qsizetype(keys.size()));
    for (const SortKey &k : keys)
        out.append(std::move(read[size_t(k.entry)]));
    return out;
}

// ---- DepartmentTree -----------------------------------------------------------

DepartmentTree::DepartmentTree(QTreeWidget *tree, DepartmentTreeOptions options)
    : DepartmentTree(QList<DeptTreeTarget>{DeptTreeTarget{tree}}, std::move(options))
{
}

DepartmentTree::DepartmentTree(QList<DeptTreeTarget> targets, DepartmentTreeOptions options)
    : m_targets(std::move(targets)), m_options(std::move(options))
{
}

QTreeWidget *DepartmentTree::tree(int index) const
{
    return index >= 0 && index < m_targets.size() ? m_targets[index].tree : nullptr;
}

QTreeWidgetItem *DepartmentTree::node(const QString &key, int treeIndex) const
{
    return FindNodeByKey(tree(treeIndex), key);
}

QIcon DepartmentTree::iconFor(int picture) const
{
    // Loading a picture is costly; every node of one number shares it.
    auto it = m_icons.constFind(picture);
    if (it == m_icons.constEnd())
        it = m_icons.insert(picture, m_options.icon ? m_options.icon(picture) : DeptTreeIcon(picture));
    return *it;
}

void DepartmentTree::LoadDepartmentTree(const db::Db &db)
{
    // Every read comes first: a failing read leaves the trees as they were.
    QList<DepartmentEntry> entries = ReadDepartmentList(db, m_options);
    bool right = true;
    if (m_options.nonDailyFilter)
        right = HoldsNonDailyRight(db, m_options.employeeNo.isEmpty() ? SessionEmployeeNo : m_options.employeeNo);

    m_entries = std::move(entries);
    m_right = right;
    m_children.clear();
    m_codeSlot.assign(size_t(m_entries.size()), 0);
    QHash<QString, int> firstOfCode;
    firstOfCode.reserve(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i) {
        m_children[m_entries[i].parentCode].append(i);
        const auto first = firstOfCode.constFind(m_entries[i].code);
        m_codeSlot[size_t(i)] = first == firstOfCode.constEnd() ? *firstOfCode.insert(m_entries[i].code, i) : *first;
    }

    beginPass(true);
    // Top-level departments and, under each, its children; the new top-level
    // nodes go into the trees in one step at the end.
    添加下级部门(QString(), right);
    endPass();

    for (const DeptTreeTarget &target : std::as_const(m_targets)) {
        QTreeWidget *w = target.tree;
        if (!w || w->topLevelItemCount() == 0)
            continue;
        if (target.expandFirst)
            w->topLevelItem(0)->setExpanded(true);
        if (target.selectFirst)
            w->setCurrentItem(w->topLevelItem(0));
    }
}

void DepartmentTree::AddChildDepartments(const QString &parentCode, bool nonDailyRight)
{
    // Called on its own (not while loading): index the trees as they stand.
    const bool onItsOwn = m_index.isEmpty();
    if (onItsOwn)
        beginPass(false);
    for (int t = 0; t < m_targets.size(); ++t)
        if (m_targets[t].tree)
            addChildren(t, parentCode, nonDailyRight);
    if (onItsOwn)
        endPass();
}

void DepartmentTree::beginPass(bool clearing)
{
    m_index = QList<QHash<QString, QTreeWidgetItem *>>(m_targets.size());
    m_pendingTop = QList<QList<QTreeWidgetItem *>>(m_targets.size());
    m_placed.assign(size_t(m_targets.size()), std::vector<char>(m_codeSlot.size(), 0));
    for (int t = 0; t < m_targets.size(); ++t) {
        QTreeWidget *w = m_targets[t].tree;
        if (!w)
            continue;
        if (clearing && m_targets[t].clearBeforeLoading)
            w->clear();
        for (QTreeWidgetItemIterator it(w); *it; ++it)
            m_index[t].insert(NodeKey(*it), *it);
    }
}

void DepartmentTree::endPass()
{
    for (int t = 0; t < m_targets.size(); ++t)
        if (m_targets[t].tree)
            m_targets[t].tree->addTopLevelItems(m_pendingTop[t]);
    m_index.clear();
    m_pendingTop.clear();
    m_placed.clear();
}

void DepartmentTree::addChildren(int treeIndex, const QString &parentCode, bool right)
{
    QTreeWidgetItem *parent = nullptr;
    if (!parentCode.isEmpty()) {
        parent = m_index[treeIndex].value(QLatin1Char('$') + parentCode);
        if (!parent)
            return;
    }
    addBelow(treeIndex, parentCode, parent, right);
}

void DepartmentTree::addBelow(int treeIndex, const QString &parentCode, QTreeWidgetItem *parent, bool right)
{
    const auto kids = m_children.constFind(parentCode);
    if (kids == m_children.constEnd())
        return;
    const QHash<QString, QTreeWidgetItem *> &existing = m_index[treeIndex];
    std::vector<char> &placed = m_placed[size_t(treeIndex)];
    for (int i : *kids) {
        const DepartmentEntry &e = m_entries[i];
        if (e.nonDaily && !right)
            continue;
        // A department (a code) is placed once per load, so a cycle of
        // parents ends; one already in a tree that was not cleared keeps its
        // node and gets only its new children.
        char &done = placed[size_t(m_codeSlot[size_t(i)])];
        if (done)
            continue;
        done = 1;
        QTreeWidgetItem *item = existing.isEmpty() ? nullptr : existing.value(QLatin1Char('$') + e.code);
        if (!item)
            item = addDepartmentNode(treeIndex, e, parent);
        addBelow(treeIndex, e.code, item, right);
    }
}

QTreeWidgetItem *DepartmentTree::newNode(const QString &text, const QString &key, int picture) const
{
    return new DeptTreeNode(text, key, picture, iconFor(picture));
}

QTreeWidgetItem *DepartmentTree::addDepartmentNode(int treeIndex, const DepartmentEntry &e, QTreeWidgetItem *parent)
{
    auto *item = newNode(e.code + QLatin1Char(' ') + e.name, QLatin1Char('$') + e.code,
                         parent ? m_options.childPicture : m_options.topPicture);
    if (parent)
        parent->addChild(item);
    else
        m_pendingTop[treeIndex].append(item);
    return item;
}

void DepartmentTree::添加岗位信息(const QString &deptKey, int treeIndex, PostNodes posts, const db::Db &db)
{
    QTreeWidgetItem *dept = node(deptKey, treeIndex);
    if (!dept || NodeTag(dept) == QLatin1String("OK"))
        return;
    const QString code = deptKey.mid(1);
    QString sql;
    switch (posts) {
    case PostNodes::DocumentRecipients:
    case PostNodes::DraftRecipients:
        sql = QStringLiteral("SELECT 岗位信息new.岗位名称, 岗位信息new.岗位代号, 员工档案.姓名, 员工档案.英文名"
                             " FROM 岗位信息new"
                             " INNER JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                             " INNER JOIN 岗位类别 ON 岗位信息new.岗位类别代号 = 岗位类别.岗位类别编号"
                             " WHERE 岗位信息new.职能部门代号 = ? AND 岗位信息new.终止日期 IS NULL"
                             " AND 岗位类别.非阅处对象 = 0 AND 员工档案.岗位编号 IS NOT NULL");
        if (posts == PostNodes::DraftRecipients)
            sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM 职能部门new WHERE 职能部门new.职能部门编号 = 岗位信息new.职能部门代号"
                                  " AND 职能部门new.终止日期 IS NULL)");
        break;
    case PostNodes::PublicPathPosts:
        sql = QStringLiteral("SELECT 岗位信息new.岗位名称, 岗位信息new.岗位代号, 员工档案.姓名, 员工档案.英文名"
                             " FROM 岗位信息new"
                             " INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
                             " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                             " WHERE 岗位信息new.职能部门代号 = ? AND 岗位信息new.终止日期 IS NULL"
                             " AND 职能部门new.终止日期 IS NULL");
        break;
    case PostNodes::AllActivePosts:
        sql = QStringLiteral("SELECT 岗位信息new.岗位名称, 岗位信息new.岗位代号, 岗位信息new.工号, 员工档案.姓名"
                             " FROM 岗位信息new"
                             " INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
                             " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                             " WHERE 岗位信息new.职能部门代号 = ? AND 岗位信息new.终止日期 IS NULL"
                             " AND 职能部门new.终止日期 IS NULL");
        break;
    }
    sql += QStringLiteral(" ORDER BY 岗位信息new.岗位代号");
    const db::Rows rows = db.query(sql, {code});

    // A post already in the tree (under another department node) keeps its one node.
    QSet<QString> postKeys;
    for (QTreeWidgetItemIterator it(tree(treeIndex)); *it; ++it)
        if (IsPostNode(*it))
            postKeys.insert(NodeKey(*it));
    QList<QTreeWidgetItem *> items;
    for (const db::Row &r : rows) {
        const QString postCode = r.str(QStringLiteral("岗位代号"));
        const QString key = QLatin1Char('G') + postCode;
        if (postKeys.contains(key))
            continue;
        postKeys.insert(key);
        QString text;
        if (posts == PostNodes::AllActivePosts)
            text = r.str(QStringLiteral("岗位名称")) + QStringLiteral(" [") + r.str(QStringLiteral("工号")) + QStringLiteral("] ")
                   + r.str(QStringLiteral("姓名"));
        else
            text = postCode + QLatin1Char(' ') + r.str(QStringLiteral("岗位名称")) + QStringLiteral(" [")
                   + r.str(QStringLiteral("姓名")) + QLatin1Char(']');
        auto *item = newNode(text, key, 2);
        if (posts == PostNodes::DraftRecipients || posts == PostNodes::PublicPathPosts)
            item->setData(0, NodeTagRole, r.str(QStringLiteral("英文名")));
        items.append(item);
    }
    dept->addChildren(items);
    dept->setData(0, NodeTagRole, QStringLiteral("OK"));
}

// ---- helpers --------------------------------------------------------------------

namespace {

// The standard pictures as the application's style draws them. Making one
// reads and decodes image files, which costs more than a whole tree of nodes:
// each is made once per style and shared by every tree (and every window
// that builds its own tree when it opens). They go before the application.
struct StandardPictures {
    QPointer<QStyle> style;
    QHash<int, QIcon> icons;
};

StandardPictures &standardPictures()
{
    static StandardPictures *pictures = [] {
        auto *p = new StandardPictures;
        qAddPostRoutine([] { standardPictures().icons.clear(); });
        return p;
    }();
    return *pictures;
}

} // namespace

QIcon DeptTreeIcon(int picture)
{
    QStyle *style = QApplication::style();
    if (!style)
        return QIcon();
    const int kind = picture == 2 || picture == 6 ? picture : 1;
    StandardPictures &cache = standardPictures();
    if (cache.style != style) {
        cache.icons.clear();
        cache.style = style;
    }
    auto it = cache.icons.constFind(kind);
    if (it != cache.icons.constEnd())
        return *it;
    QIcon icon;
    switch (kind) {
    case 2:
        icon = style->standardIcon(QStyle::SP_FileIcon);
        break;
    case 6:
        icon = style->standardIcon(QStyle::SP_DirHomeIcon);
        break;
    default:
        icon = style->standardIcon(QStyle::SP_DirIcon);
        break;
    }
    return *cache.icons.insert(kind, icon);
}

QString NodeKey(const QTreeWidgetItem *item) { return item ? item->data(0, NodeKeyRole).toString() : QString(); }
QString NodeTag(const QTreeWidgetItem *item) { return item ? item->data(0, NodeTagRole).toString() : QString(); }
int NodePicture(const QTreeWidgetItem *item) { return item ? item->data(0, NodePictureRole).toInt() : 0; }
bool IsDepartmentNode(const QTreeWidgetItem *item) { return NodeKey(item).startsWith(QLatin1Char('$')); }
bool IsPostNode(const QTreeWidgetItem *item) { return NodeKey(item).startsWith(QLatin1Char('G')); }
QString NodeCode(const QTreeWidgetItem *item) { return NodeKey(item).mid(1); }

QString NodeDeptName(const QTreeWidgetItem *item)
{
    if (!item)
        return QString();
    const QString text = item->text(0);
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : text.mid(blank + 1);
}

QTreeWidgetItem *FindNodeByKey(const QTreeWidget *tree, const QString &key)
{
    if (!tree || key.isEmpty())
        return nullptr;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
        if (NodeKey(*it) == key)
            return *it;
    return nullptr;
}

bool SelectDepartmentNode(QTreeWidget *tree, const QString &deptCode)
{
    QTreeWidgetItem *item = FindNodeByKey(tree, QLatin1Char('$') + deptCode);
    if (!item)
        return false;
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->setCurrentItem(item);
    tree->scrollToItem(item);
    return true;
}

QStringList DepartmentPostItems(const db::Db &db, const QString &deptCode)
{
    QStringList items;
    db.forEach(QStringLiteral("SELECT 岗位信息new.岗位代号, 岗位信息new.岗位名称, 员工档案.姓名 FROM 岗位信息new"
                              " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                              " WHERE 岗位信息new.职能部门代号 = ? ORDER BY 岗位信息new.岗位代号"),
               {deptCode}, [&](const db::Row &r) {
                   items.append(r.str(QStringLiteral("岗位代号")) + QLatin1Char(' ') + r.str(QStringLiteral("岗位名称"))
                                + QStringLiteral(" (") + r.str(QStringLiteral("姓名")) + QLatin1Char(')'));
               });
    return items;
}

} // namespace common

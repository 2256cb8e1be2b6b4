#include "depttree.h"

#include "session.h"

#include <QApplication>
#include <QPointer>
#include <QStringBuilder>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

namespace common {

namespace {

// A department code made ready for comparing once: code length first, then
// the code, as codeLess orders them. Its length and first seven UTF-16 units
// are packed into two numbers; only codes that agree on all of them are
// compared as texts.
struct CodeKey {
    quint64 high = 0, low = 0;
    explicit CodeKey(const QString &code)
    {
        const qsizetype n = code.size();
        auto unit = [&](qsizetype i) { return i < n ? quint64(code.at(i).unicode()) : quint64(0); };
        high = quint64(std::min<qsizetype>(n, 0xFFFF)) << 48 | unit(0) << 32 | unit(1) << 16 | unit(2);
        low = unit(3) << 48 | unit(4) << 32 | unit(5) << 16 | unit(6);
    }
    // Whether the two numbers hold the whole code.
    bool exact() const { return (high >> 48) <= 7; }
    // Whether the two numbers alone decide the order of their codes.
    bool decides(const CodeKey &o) const { return high != o.high || low != o.low || exact(); }
    bool operator<(const CodeKey &o) const { return high != o.high ? high < o.high : low < o.low; }
    bool operator==(const CodeKey &o) const { return high == o.high && low == o.low; }
};

size_t qHash(const CodeKey &k, size_t seed = 0) { return qHashMulti(seed, k.high, k.low); }

bool codeLess(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

// Department codes to entry numbers. A code of up to seven units is found by
// its packed units, without reading the text of the codes already in the
// index; a longer one by its text.
class CodeIndex {
public:
    explicit CodeIndex(qsizetype size) { m_short.reserve(size); }
    // The number the code has, or `entry` given to it now.
    int insert(const CodeKey &key, const QString &code, int entry)
    {
        int &kept = key.exact() ? m_short[key] : m_long[code];
        if (kept == 0)
            kept = entry + 1;
        return kept - 1;
    }
    // The number of the code; -1 when it has none.
    int find(const QString &code) const
    {
        const CodeKey key(code);
        return (key.exact() ? m_short.value(key) : m_long.value(code)) - 1;
    }

private:
    // Entry numbers plus one (0: none yet).
    QHash<CodeKey, int> m_short;
    QHash<QString, int> m_long;
};

// A department's 显示协调位置 made ready for comparing once: its number, or
// its text where the value is not a number; beside it the key of its code.
// The key is small, so sorting moves little; the value as read stays beside
// the list (a number's text is made only when it meets a text).
struct SortKey {
    enum Kind : unsigned char { Null, Number, Text };
    double number = 0;
    CodeKey code;
    int entry = 0; // the department's index in the list as read
    Kind kind = Null;
};

struct Positions {
    std::vector<QVariant> values; // by entry: the value as read (numbers only)
    std::vector<QString> texts;   // by entry: the text of a value that is no number
    QString text(const SortKey &k) const
    {
        return k.kind == SortKey::Number ? values[size_t(k.entry)].toString() : texts[size_t(k.entry)];
    }
};

// A 显示协调位置 as a number: whole and floating numbers as they are held,
// anything else converted (`numeric` false where it is no number).
double positionNumber(const QVariant &v, bool &numeric)
{
    numeric = true;
    switch (v.typeId()) {
    case QMetaType::LongLong: return double(*static_cast<const qlonglong *>(v.constData()));
    case QMetaType::Int: return double(*static_cast<const int *>(v.constData()));
    case QMetaType::Double: return *static_cast<const double *>(v.constData());
    default: return v.toDouble(&numeric);
    }
}

// 显示协调位置 ascending, NULL first; numbers by value, other texts as texts.
int comparePositions(const SortKey &a, const SortKey &b, const Positions &p)
{
    if (a.kind == SortKey::Null || b.kind == SortKey::Null)
        return a.kind == b.kind ? 0 : (a.kind == SortKey::Null ? -1 : 1);
    if (a.kind == SortKey::Number && b.kind == SortKey::Number)
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    if (a.kind == SortKey::Text && b.kind == SortKey::Text)
        return QString::compare(p.texts[size_t(a.entry)], p.texts[size_t(b.entry)]);
    return QString::compare(p.text(a), p.text(b));
}

// A node of the tree: its text, key, picture number and picture are members,
// not entries in the item's lists of values, so that thousands of nodes are
// made and torn down quickly; they read and write through the same roles. A
// department node makes its text ("code name") and key ("$code") when one of
// them is first read: most nodes of a large tree are never shown.
class DeptTreeNode : public QTreeWidgetItem {
public:
    DeptTreeNode(const QString &text, const QString &key, int picture, const QVariant &icon)
        : m_text(text), m_key(key), m_picture(picture), m_icon(icon)
    {
    }
    DeptTreeNode(const DepartmentEntry &e, int picture, const QVariant &icon)
        : m_picture(picture), m_icon(icon), m_code(e.code), m_name(e.name), m_made(false)
    {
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
        case Qt::DisplayRole:
        case Qt::EditRole: make(); return &m_text;
        case NodeKeyRole: make(); return &m_key;
        case NodePictureRole: return &m_picture;
        case Qt::DecorationRole: return &m_icon;
        default: return nullptr;
        }
    }
    void make()
    {
        if (m_made)
            return;
        m_made = true;
        m_text = QString(m_code % QLatin1Char(' ') % m_name);
        m_key = QString(QLatin1Char('$') % m_code);
        m_code = m_name = QString();
    }

    QVariant m_text, m_key, m_picture, m_icon;
    QString m_code, m_name; // until the text and key are made
    bool m_made = true;

public:
    // In a tree whose children come on expansion: the group of the children
    // this node still owes; -1 when it owes none.
    int pendingGroup = -1;
};

DeptTreeNode *makeDepartmentNode(const DepartmentEntry &e, int picture, const QVariant &icon)
{
    return new DeptTreeNode(e, picture, icon);
}

// What a tree whose children come on expansion keeps of its load: the
// departments, their groups of children (as DepartmentTree keeps them) and
// which codes are placed in the tree.
struct PendingLayout {
    QList<DepartmentEntry> entries;
    std::vector<int> codeSlot, groupStart, groupMembers, parentGroup;
    std::vector<char> placed; // by code slot
    bool right = false;
    int childPicture = 1;
    QVariant childIcon;
    QHash<QString, int> slotOfCode; // made on the first look-up by code

    bool shown(int entry) const { return right || !entries[entry].nonDaily; }
    // Whether the group has a department to show that is not placed yet.
    bool owesNodes(int group) const
    {
        for (int m = groupStart[size_t(group)], end = groupStart[size_t(group) + 1]; m < end; ++m) {
            const int i = groupMembers[size_t(m)];
            if (shown(i) && !placed[size_t(codeSlot[size_t(i)])])
                return true;
        }
        return false;
    }
};

// The nodes a tree loaded with childrenOnExpand still owes: kept beside the
// tree (a child object of it), so that they come on expansion after the
// DepartmentTree that loaded it is gone.
class PendingNodes : public QObject {
public:
    PendingNodes(QTreeWidget *tree, PendingLayout layout) : QObject(tree), m_tree(tree), m_layout(std::move(layout))
    {
        registry().insert(tree, this);
        connect(tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { build(item); });
    }
    ~PendingNodes() override
    {
        auto it = registry().find(m_tree);
        if (it != registry().end() && *it == this)
            registry().erase(it);
    }
    static PendingNodes *of(const QTreeWidget *tree) { return tree ? registry().value(tree) : nullptr; }

    // The nodes of a group's departments not placed yet, in list order, each
    // owing its own children.
    QList<QTreeWidgetItem *> makeGroup(int group, int picture, const QVariant &icon)
    {
        QList<QTreeWidgetItem *> items;
        for (int m = m_layout.groupStart[size_t(group)], end = m_layout.groupStart[size_t(group) + 1]; m < end; ++m) {
            const int i = m_layout.groupMembers[size_t(m)];
            const int slot = m_layout.codeSlot[size_t(i)];
            if (!m_layout.shown(i) || m_layout.placed[size_t(slot)])
                continue;
            m_layout.placed[size_t(slot)] = 1;
            // Read through a const list: the entries are shared with the
            // DepartmentTree that loaded them and must not be copied here.
            DeptTreeNode *node = makeDepartmentNode(std::as_const(m_layout.entries)[i], picture, icon);
            if (m_layout.owesNodes(1 + slot)) {
                node->pendingGroup = 1 + slot;
                node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            }
            items.append(node);
        }
        return items;
    }
    // Adds the children a node owes, before any it has.
    void build(QTreeWidgetItem *item)
    {
        auto *node = dynamic_cast<DeptTreeNode *>(item);
        if (!node || node->pendingGroup < 0)
            return;
        const int group = node->pendingGroup;
        node->pendingGroup = -1;
        node->insertChildren(0, makeGroup(group, m_layout.childPicture, m_layout.childIcon));
        node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
    void buildAll()
    {
        std::vector<QTreeWidgetItem *> stack;
        for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i)
            stack.push_back(m_tree->topLevelItem(i));
        while (!stack.empty()) {
            QTreeWidgetItem *item = stack.back();
            stack.pop_back();
            build(item);
            for (int i = item->childCount() - 1; i >= 0; --i)
                stack.push_back(item->child(i));
        }
    }
    // Makes the nodes on the way from the top to the department, where they
    // are still owed.
    void reveal(const QString &code)
    {
        const PendingLayout &l = m_layout;
        if (m_layout.slotOfCode.isEmpty())
            for (qsizetype i = 0; i < l.entries.size(); ++i)
                m_layout.slotOfCode.insert(l.entries[i].code, l.codeSlot[size_t(i)]);
        const auto found = l.slotOfCode.constFind(code);
        if (found == l.slotOfCode.constEnd())
            return;
        // The department and its parents, up to the top level; nothing when
        // the chain ends at a parent that is no department or goes round.
        std::vector<int> chain{*found};
        for (;;) {
            const int group = l.parentGroup[size_t(chain.back())];
            if (group == 0)
                break;
            if (group > l.entries.size() || chain.size() > size_t(l.entries.size()))
                return;
            chain.push_back(group - 1);
        }
        QTreeWidgetItem *at = nullptr;
        for (size_t k = chain.size() - 1; k >= 1; --k) {
            const QString key = QLatin1Char('$') + l.entries[chain[k]].code;
            QTreeWidgetItem *next = nullptr;
            const int count = at ? at->childCount() : m_tree->topLevelItemCount();
            for (int i = 0; i < count && !next; ++i) {
                QTreeWidgetItem *c = at ? at->child(i) : m_tree->topLevelItem(i);
                if (NodeKey(c) == key)
                    next = c;
            }
            if (!next)
                return;
            build(next);
            at = next;
        }
    }

private:
    static QHash<const QTreeWidget *, PendingNodes *> &registry()
    {
        static QHash<const QTreeWidget *, PendingNodes *> trees;
        return trees;
    }

    QTreeWidget *m_tree;
    PendingLayout m_layout;
};

} // namespace

db::Statement DepartmentListStatement()
{
    return {QStringLiteral("SELECT 职能部门编号, 职能部门名称, 非日常, 显示协调位置 FROM 职能部门new WHERE 终止日期 IS NULL"),
            {}};
}

namespace {

// The departments of a load in list order, with what the tree needs to link
// them: the first entry of each code and the group of each parent (see
// DepartmentTree::m_groupStart).
struct DepartmentRead {
    QList<DepartmentEntry> entries;
    std::vector<int> codeSlot;    // entry → the first entry of its code
    std::vector<int> parentGroup; // entry → the group of its parent
    QStringList otherParents;     // parent codes that are no entry's, in group order after the entries'
};

// `expected`: about how many departments there are (a load again takes the
// count of the one before), so that the lists and the code index are made
// large enough at once.
DepartmentRead readDepartments(const db::Db &db, const DepartmentTreeOptions &options, size_t expected = 256)
{
    // The departments as read, and beside them small keys that are sorted
    // (the departments move once, into the list returned). Codes are numbered
    // as they come, by the first entry that has them.
    std::vector<DepartmentEntry> read;
    std::vector<SortKey> keys;
    std::vector<int> first;
    Positions positions;
    expected = std::max<size_t>(expected, 256);
    read.reserve(expected);
    keys.reserve(expected);
    first.reserve(expected);
    positions.values.reserve(expected);
    positions.texts.reserve(expected);
    CodeIndex codes{qsizetype(expected)};
    const db::Statement list = DepartmentListStatement();
    db.read(list.sql, list.params, [&](const db::Cursor &r) {
        DepartmentEntry e;
        // Texts are taken where the driver holds them (a NULL stays "").
        r.useText(0, [&e](const QString &code) { e.code = code; });
        r.useText(1, [&e](const QString &name) { e.name = name; });
        if (options.removeLineBreaks)
            e.name.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        e.nonDaily = r.flag(2);
        SortKey k{0, CodeKey(e.code)};
        k.entry = int(read.size());
        QVariant position = r.value(3);
        QString text;
        if (!position.isNull()) {
            bool numeric = false;
            k.number = positionNumber(position, numeric);
            k.kind = numeric ? SortKey::Number : SortKey::Text;
            if (!numeric) {
                text = position.toString();
                position = QVariant();
            }
        }
        first.push_back(codes.insert(k.code, e.code, k.entry));
        positions.values.push_back(std::move(position));
        positions.texts.push_back(std::move(text));
        read.push_back(std::move(e));
        keys.push_back(k);
    });

    // Each code's current parent: its first current row (by ID). A parent
    // that is a department of the list is kept as its entry (its code is
    // that entry's text); another parent code is kept as read.
    const size_t n = read.size();
    std::vector<QString> parentOf(n);
    std::vector<int> parentEntry(n, -1);
    std::vector<char> hasParent(n, 0);
    // The entry of a row's department code (a NULL reads as ""), found
    // where the driver holds the text.
    const auto entryOf = [&codes](const db::Cursor &r) {
        int found = -2;
        r.useText(0, [&](const QString &code) { found = codes.find(code); });
        return found == -2 ? codes.find(QString()) : found;
    };
    const db::Statement parents = CurrentParentDeptsStatement(options.parentReading);
    db.read(parents.sql, parents.params, [&](const db::Cursor &r) {
        const int i = entryOf(r);
        if (i < 0 || hasParent[size_t(i)])
            return;
        hasParent[size_t(i)] = 1;
        QString parent = r.str(1);
        const int j = parent.isEmpty() ? -1 : codes.find(parent);
        if (j >= 0) {
            parentEntry[size_t(i)] = j;
            parentOf[size_t(i)] = read[size_t(j)].code;
        } else {
            parentOf[size_t(i)] = std::move(parent);
        }
    });
    // In the open-row reading a department with parent rows but no open one
    // has no current parent at all and is left out.
    if (options.parentReading == ParentReading::OpenRow) {
        std::vector<char> leftOut(n, 0);
        db.read(QStringLiteral("SELECT DISTINCT 职能部门编号 FROM 上级部门new"), {}, [&](const db::Cursor &r) {
            const int i = entryOf(r);
            if (i >= 0 && !hasParent[size_t(i)])
                leftOut[size_t(i)] = 1;
        });
        keys.erase(std::remove_if(keys.begin(), keys.end(),
                                  [&](const SortKey &k) { return leftOut[size_t(first[size_t(k.entry)])] != 0; }),
                   keys.end());
    }

    const bool byPosition = options.order != DeptTreeOrder::CodeOnly;
    std::stable_sort(keys.begin(), keys.end(), [&](const SortKey &a, const SortKey &b) {
        if (byPosition) {
            // Two numbers (the usual case) compare at once.
            if (a.kind == SortKey::Number && b.kind == SortKey::Number) {
                if (a.number < b.number || b.number < a.number)
                    return a.number < b.number;
            } else if (const int c = comparePositions(a, b, positions); c != 0) {
                return c < 0;
            }
        }
        if (a.code.decides(b.code))
            return a.code < b.code;
        return codeLess(read[size_t(a.entry)].code, read[size_t(b.entry)].code);
    });

    DepartmentRead out;
    const qsizetype count = qsizetype(keys.size());
    std::vector<int> place(n, -1); // entry as read → its place in the list
    for (qsizetype p = 0; p < count; ++p)
        place[size_t(keys[size_t(p)].entry)] = int(p);
    out.entries.reserve(count);
    out.codeSlot.resize(size_t(count));
    out.parentGroup.resize(size_t(count));
    QHash<QString, int> otherGroups;
    for (qsizetype p = 0; p < count; ++p) {
        const size_t i = size_t(keys[size_t(p)].entry);
        const size_t f = size_t(first[i]);
        DepartmentEntry &e = read[i];
        if (hasParent[f])
            e.parentCode = parentOf[f];
        out.codeSlot[size_t(p)] = place[f];
        int group = 0;
        if (!e.parentCode.isEmpty()) {
            const int parent = parentEntry[f];
            if (parent >= 0 && place[size_t(parent)] >= 0) {
                group = 1 + place[size_t(parent)];
            } else {
                int &other = otherGroups[e.parentCode];
                if (other == 0) {
                    out.otherParents.append(e.parentCode);
                    other = int(count) + int(out.otherParents.size());
                }
                group = other;
            }
        }
        out.parentGroup[size_t(p)] = group;
        out.entries.append(std::move(e));
    }
    return out;
}

} // namespace

QList<DepartmentEntry> ReadDepartmentList(const db::Db &db, const DepartmentTreeOptions &options)
{
    return readDepartments(db, options).entries;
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

const QVariant &DepartmentTree::iconFor(int picture) const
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
    DepartmentRead list = readDepartments(db, m_options, size_t(m_entries.size()) + size_t(m_entries.size()) / 8);
    bool right = true;
    if (m_options.nonDailyFilter)
        right = HoldsNonDailyRight(db, m_options.employeeNo.isEmpty() ? SessionEmployeeNo : m_options.employeeNo);

    m_entries = std::move(list.entries);
    m_right = right;
    m_codeSlot = std::move(list.codeSlot);
    m_firstOfCode.clear();
    m_otherGroups.clear();
    for (qsizetype k = 0; k < list.otherParents.size(); ++k)
        m_otherGroups.insert(list.otherParents[k], int(m_entries.size()) + 1 + int(k));
    groupChildren(list.parentGroup, size_t(m_entries.size()) + 1 + size_t(list.otherParents.size()));
    m_parentGroup = std::move(list.parentGroup);

    beginPass(true);
    // Top-level departments and, under each, its children; the new top-level
    // nodes go into the trees in one step at the end.
    添加下级部门(QString(), right);
    endPass();

    for (const DeptTreeTarget &target : std::as_const(m_targets)) {
        QTreeWidget *w = target.tree;
        if (!w || w->topLevelItemCount() == 0)
            continue;
        if (target.expandFirst) {
            BuildPendingChildren(w->topLevelItem(0));
            w->topLevelItem(0)->setExpanded(true);
        }
        if (target.selectFirst)
            w->setCurrentItem(w->topLevelItem(0));
    }
}

void DepartmentTree::groupChildren(const std::vector<int> &parentGroup, size_t groups)
{
    // The entries of each group, in list order, lie together in
    // m_groupMembers (a counting sort by group).
    m_groupStart.assign(groups + 1, 0);
    for (int g : parentGroup)
        ++m_groupStart[size_t(g) + 1];
    for (size_t g = 1; g <= groups; ++g)
        m_groupStart[g] += m_groupStart[g - 1];
    m_groupMembers.assign(parentGroup.size(), 0);
    std::vector<int> next(m_groupStart.begin(), m_groupStart.end() - 1);
    for (size_t i = 0; i < parentGroup.size(); ++i)
        m_groupMembers[size_t(next[size_t(parentGroup[i])]++)] = int(i);
}

int DepartmentTree::groupOfCode(const QString &code) const
{
    if (code.isEmpty())
        return 0;
    // Codes are looked up only when a window adds children by code: the
    // index is made then.
    if (m_firstOfCode.isEmpty() && !m_entries.isEmpty())
        for (int i = 0; i < m_entries.size(); ++i)
            m_firstOfCode.insert(m_entries[i].code, m_codeSlot[size_t(i)]);
    const auto first = m_firstOfCode.constFind(code);
    if (first != m_firstOfCode.constEnd())
        return 1 + *first;
    return m_otherGroups.value(code, -1);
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
    m_lazy.assign(size_t(m_targets.size()), 0);
    // A department without a code would take the top level's departments as
    // its children: such a list is built whole.
    const bool lazy = clearing && m_options.childrenOnExpand
                      && std::none_of(m_entries.cbegin(), m_entries.cend(),
                                      [](const DepartmentEntry &e) { return e.code.isEmpty(); });
    for (int t = 0; t < m_targets.size(); ++t) {
        QTreeWidget *w = m_targets[t].tree;
        if (!w)
            continue;
        // The nodes an earlier load left owing go with the tree's nodes, or
        // are made now for a pass that adds to the tree as it stands.
        PendingNodes *pending = PendingNodes::of(w);
        if (clearing && m_targets[t].clearBeforeLoading) {
            w->clear();
            delete pending;
            m_lazy[size_t(t)] = lazy;
        } else if (pending) {
            pending->buildAll();
            delete pending;
        }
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
    m_lazy.clear();
}

void DepartmentTree::addChildren(int treeIndex, const QString &parentCode, bool right)
{
    QTreeWidgetItem *parent = nullptr;
    if (!parentCode.isEmpty()) {
        parent = m_index[treeIndex].value(QLatin1Char('$') + parentCode);
        if (!parent)
            return;
    }
    const int group = groupOfCode(parentCode);
    if (group < 0)
        return;
    if (m_lazy[size_t(treeIndex)] && group == 0) {
        // Only the top level now; the tree keeps what its nodes owe.
        PendingLayout layout;
        layout.entries = m_entries;
        layout.codeSlot = m_codeSlot;
        layout.groupStart = m_groupStart;
        layout.groupMembers = m_groupMembers;
        layout.parentGroup = m_parentGroup;
        layout.placed.assign(m_codeSlot.size(), 0);
        layout.right = right;
        layout.childPicture = m_options.childPicture;
        layout.childIcon = iconFor(m_options.childPicture);
        auto *pending = new PendingNodes(m_targets[treeIndex].tree, std::move(layout));
        m_pendingTop[treeIndex] = pending->makeGroup(0, m_options.topPicture, iconFor(m_options.topPicture));
        return;
    }
    addBelow(treeIndex, group, parent, right);
}

void DepartmentTree::addBelow(int treeIndex, int group, QTreeWidgetItem *parent, bool right)
{
    const QHash<QString, QTreeWidgetItem *> &existing = m_index[treeIndex];
    std::vector<char> &placed = m_placed[size_t(treeIndex)];
    for (int m = m_groupStart[size_t(group)], end = m_groupStart[size_t(group) + 1]; m < end; ++m) {
        const int i = m_groupMembers[size_t(m)];
        const DepartmentEntry &e = std::as_const(m_entries)[i];
        if (e.nonDaily && !right)
            continue;
        // A department (a code) is placed once per load, so a cycle of
        // parents ends; one already in a tree that was not cleared keeps its
        // node and gets only its new children.
        const int slot = m_codeSlot[size_t(i)];
        char &done = placed[size_t(slot)];
        if (done)
            continue;
        done = 1;
        QTreeWidgetItem *item = existing.isEmpty() ? nullptr : existing.value(QLatin1Char('$') + e.code);
        if (!item)
            item = addDepartmentNode(treeIndex, e, parent);
        addBelow(treeIndex, e.code.isEmpty() ? 0 : 1 + slot, item, right);
    }
}

QTreeWidgetItem *DepartmentTree::newNode(const QString &text, const QString &key, int picture) const
{
    return new DeptTreeNode(text, key, picture, iconFor(picture));
}

QTreeWidgetItem *DepartmentTree::addDepartmentNode(int treeIndex, const DepartmentEntry &e, QTreeWidgetItem *parent)
{
    const int picture = parent ? m_options.childPicture : m_options.topPicture;
    QTreeWidgetItem *item = makeDepartmentNode(e, picture, iconFor(picture));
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
    // Its departments come before its posts.
    BuildPendingChildren(dept);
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
    if (key.startsWith(QLatin1Char('$')))
        if (PendingNodes *pending = PendingNodes::of(tree))
            pending->reveal(key.mid(1));
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
        if (NodeKey(*it) == key)
            return *it;
    return nullptr;
}

void BuildPendingNodes(QTreeWidget *tree)
{
    if (PendingNodes *pending = PendingNodes::of(tree))
        pending->buildAll();
}

void BuildPendingChildren(QTreeWidgetItem *item)
{
    if (PendingNodes *pending = item ? PendingNodes::of(item->treeWidget()) : nullptr)
        pending->build(item);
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

#include "common/depttree.h"

#include "services_fixture.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

class DeptTreeTest : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        SessionEmployeeNo = QStringLiteral("E1");
    }
    void dept(const QString &code, const QString &name, const QVariant &position = QVariant(), bool nonDaily = false,
              bool ended = false)
    {
        d.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 显示协调位置, 非日常, 终止日期)"
                              " VALUES (?, ?, ?, ?, ?)"),
               {code, name, position, nonDaily ? QVariant(1) : QVariant(), ended ? QVariant(QDate(2020, 1, 1)) : QVariant()});
    }
    void parent(const QString &code, const QVariant &parentCode, const QDate &start, const QVariant &end = QVariant())
    {
        d.exec(QStringLiteral("INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 起始日期, 终止日期) VALUES (?, ?, ?, ?)"),
               {code, parentCode, start, end});
    }
    void nonDailyRight(const QString &employee, int right, const QVariant &end = QVariant())
    {
        d.exec(QStringLiteral("INSERT INTO 非日常部门权限 (工号, 权限, 终止日期) VALUES (?, ?, ?)"), {employee, right, end});
    }
    // The tree as indented lines "text" (two blanks per level).
    static QString dump(const QTreeWidget &tree)
    {
        QStringList lines;
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(&tree)); *it; ++it) {
            int depth = 0;
            for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
                ++depth;
            lines << QString(depth * 2, u' ') + (*it)->text(0);
        }
        return lines.join(u'\n');
    }
    // A small organisation: two top-level departments, children out of
    // code order, a non-daily branch.
    void organisation()
    {
        dept(QStringLiteral("2"), QStringLiteral("二部"), 1);
        dept(QStringLiteral("1"), QStringLiteral("一部"), 2);
        dept(QStringLiteral("10"), QStringLiteral("一部甲"), 5);
        dept(QStringLiteral("100"), QStringLiteral("一部甲子"));
        dept(QStringLiteral("12"), QStringLiteral("一部乙"), 5);
        dept(QStringLiteral("11"), QStringLiteral("一部丙"), 5);
        dept(QStringLiteral("9"), QStringLiteral("一部丁"), 5);
        dept(QStringLiteral("3"), QStringLiteral("特别部"), 3, true);
        dept(QStringLiteral("30"), QStringLiteral("特别部下"), 1);
        for (const char *c : {"10", "12", "11", "9"})
            parent(QString::fromUtf8(c), QStringLiteral("1"), QDate(2020, 1, 1));
        parent(QStringLiteral("100"), QStringLiteral("10"), QDate(2020, 1, 1));
        parent(QStringLiteral("30"), QStringLiteral("3"), QDate(2020, 1, 1));
        parent(QStringLiteral("2"), QVariant(), QDate(2020, 1, 1));
    }
};

TEST_F(DeptTreeTest, SiblingsByDisplayPositionThenCodeLengthThenCodeAndNonDailyHidden)
{
    organisation();
    QTreeWidget tree;
    common::DepartmentTree dt(&tree);
    dt.LoadDepartmentTree();
    EXPECT_EQ(dump(tree), QStringLiteral("2 二部\n"
                                         "1 一部\n"
                                         "  9 一部丁\n"
                                         "  10 一部甲\n"
                                         "    100 一部甲子\n"
                                         "  11 一部丙\n"
                                         "  12 一部乙"));
    EXPECT_FALSE(dt.nonDailyRight());
    EXPECT_EQ(dt.departments().size(), 9);

    QTreeWidgetItem *n = dt.node(QStringLiteral("$100"));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(common::NodeCode(n), QStringLiteral("100"));
    EXPECT_EQ(common::NodeDeptName(n), QStringLiteral("一部甲子"));
    EXPECT_TRUE(common::IsDepartmentNode(n));
    EXPECT_EQ(common::NodePicture(n), 1);
    EXPECT_EQ(common::NodeTag(n), QString());
}

TEST_F(DeptTreeTest, NonDailyRightShowsTheHiddenBranch)
{
    organisation();
    const struct {
        const char *employee;
        int right;
        QVariant end;
        bool sees;
    } cases[] = {
        {"E1", 1, QVariant(), true},
        {"E2", 0, QVariant(), false},
        {"E3", 1, QDate(2020, 1, 1), false},
        {"E4", -1, QVariant(), false}, // no row at all
        {"超级用户", -1, QVariant(), false},
    };
    for (const auto &c : cases)
        if (c.right >= 0)
            nonDailyRight(QString::fromUtf8(c.employee), c.right, c.end);
    nonDailyRight(QStringLiteral("E1"), 1); // a second row means the same
    for (const auto &c : cases) {
        SessionEmployeeNo = QString::fromUtf8(c.employee);
        QTreeWidget tree;
        common::DepartmentTree dt(&tree);
        dt.LoadDepartmentTree();
        EXPECT_EQ(dt.nonDailyRight(), c.sees) << c.employee;
        EXPECT_EQ(dt.node(QStringLiteral("$3")) != nullptr, c.sees) << c.employee;
        EXPECT_EQ(dt.node(QStringLiteral("$30")) != nullptr, c.sees) << c.employee;
        EXPECT_EQ(tree.topLevelItemCount(), c.sees ? 3 : 2) << c.employee;
    }
    // Without the filter everything shows and the right is not asked.
    SessionEmployeeNo = QStringLiteral("E2");
    QTreeWidget tree;
    common::DepartmentTreeOptions all;
    all.nonDailyFilter = false;
    common::DepartmentTree(&tree, all).LoadDepartmentTree();
    EXPECT_NE(common::FindNodeByKey(&tree, QStringLiteral("$30")), nullptr);
}

TEST_F(DeptTreeTest, CurrentParentIsTheLatestRowAndEndedParentsHideTheirBranch)
{
    dept(QStringLiteral("A"), QStringLiteral("甲"));
    dept(QStringLiteral("B"), QStringLiteral("乙"));
    dept(QStringLiteral("C"), QStringLiteral("丙"));
    dept(QStringLiteral("D"), QStringLiteral("丁"));
    dept(QStringLiteral("E"), QStringLiteral("戊"));
    dept(QStringLiteral("F"), QStringLiteral("己"));
    dept(QStringLiteral("X"), QStringLiteral("撤销"), QVariant(), false, true);
    dept(QStringLiteral("G"), QStringLiteral("庚"));
    // C moved from A to B: the later row counts, though it has an end date.
    parent(QStringLiteral("C"), QStringLiteral("A"), QDate(2019, 1, 1), QDate(2021, 1, 1));
    parent(QStringLiteral("C"), QStringLiteral("B"), QDate(2021, 1, 1), QDate(2022, 1, 1));
    // D's latest row has no parent: top level.
    parent(QStringLiteral("D"), QStringLiteral("A"), QDate(2019, 1, 1), QDate(2021, 1, 1));
    parent(QStringLiteral("D"), QVariant(), QDate(2021, 1, 1));
    // E under the ended X, F under E: neither shows.
    parent(QStringLiteral("E"), QStringLiteral("X"), QDate(2019, 1, 1));
    parent(QStringLiteral("F"), QStringLiteral("E"), QDate(2019, 1, 1));
    // G under a code no department has.
    parent(QStringLiteral("G"), QStringLiteral("ZZ"), QDate(2019, 1, 1));
    QTreeWidget tree;
    common::DepartmentTree(&tree).LoadDepartmentTree();
    EXPECT_EQ(dump(tree), QStringLiteral("A 甲\nB 乙\n  C 丙\nD 丁"));

    // The claim window reads the open row instead: C has none and is left out,
    // D follows its open row (no parent), A and B have no rows at all.
    common::DepartmentTreeOptions open;
    open.parentReading = common::ParentReading::OpenRow;
    open.childPicture = 2;
    open.nonDailyFilter = false;
    QTreeWidget claimTree;
    common::DepartmentTree(&claimTree, open).LoadDepartmentTree();
    EXPECT_EQ(dump(claimTree), QStringLiteral("A 甲\nB 乙\nD 丁"));
}

TEST_F(DeptTreeTest, DuplicateLatestRowsAndCyclesNeitherRepeatNorHang)
{
    dept(QStringLiteral("A"), QStringLiteral("甲"));
    dept(QStringLiteral("B"), QStringLiteral("乙"));
    dept(QStringLiteral("C"), QStringLiteral("丙"));
    dept(QStringLiteral("P"), QStringLiteral("环一"));
    dept(QStringLiteral("Q"), QStringLiteral("环二"));
    dept(QStringLiteral("S"), QStringLiteral("自己"));
    // C has two rows with the same latest start: it is shown once.
    parent(QStringLiteral("C"), QStringLiteral("A"), QDate(2021, 1, 1));
    parent(QStringLiteral("C"), QStringLiteral("B"), QDate(2021, 1, 1));
    parent(QStringLiteral("P"), QStringLiteral("Q"), QDate(2021, 1, 1));
    parent(QStringLiteral("Q"), QStringLiteral("P"), QDate(2021, 1, 1));
    parent(QStringLiteral("S"), QStringLiteral("S"), QDate(2021, 1, 1));
    QTreeWidget tree;
    common::DepartmentTree dt(&tree);
    dt.LoadDepartmentTree();
    const QString text = dump(tree);
    EXPECT_EQ(text.count(QStringLiteral("C 丙")), 1) << text.toStdString();
    EXPECT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(dt.node(QStringLiteral("$P")), nullptr);
    EXPECT_EQ(dt.node(QStringLiteral("$S")), nullptr);
}

TEST_F(DeptTreeTest, VariantsOrderPicturesAndSeveralTrees)
{
    organisation();
    nonDailyRight(QStringLiteral("E1"), 1);

    common::DepartmentTreeOptions byCode;
    byCode.order = common::DeptTreeOrder::CodeOnly;
    byCode.childPicture = 2;
    byCode.topPicture = 6;
    QTreeWidget t1, t2;
    t2.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("kept")}));
    common::DepartmentTree dt({{&t1, true, false, true}, {&t2, false, true, false}}, byCode);
    dt.LoadDepartmentTree();
    EXPECT_EQ(dump(t1), QStringLiteral("1 一部\n  9 一部丁\n  10 一部甲\n    100 一部甲子\n  11 一部丙\n  12 一部乙\n"
                                       "2 二部\n3 特别部\n  30 特别部下"));
    EXPECT_EQ(dump(t2), QStringLiteral("kept\n") + dump(t1));
    EXPECT_EQ(t1.currentItem(), t1.topLevelItem(0));
    EXPECT_FALSE(t1.topLevelItem(0)->isExpanded());
    EXPECT_TRUE(t2.topLevelItem(0)->isExpanded());
    EXPECT_EQ(common::NodePicture(dt.node(QStringLiteral("$1"))), 6);
    EXPECT_EQ(common::NodePicture(dt.node(QStringLiteral("$10"))), 2);
    EXPECT_EQ(common::NodePicture(dt.node(QStringLiteral("$100"))), 2);

    // A second load of a tree that is not cleared adds only what is new.
    dept(QStringLiteral("13"), QStringLiteral("一部新"), 6);
    parent(QStringLiteral("13"), QStringLiteral("1"), QDate(2024, 1, 1));
    dt.LoadDepartmentTree();
    EXPECT_EQ(dump(t2), QStringLiteral("kept\n") + dump(t1));
    EXPECT_EQ(dump(t2).count(QStringLiteral("一部甲子")), 1);
    EXPECT_NE(dt.node(QStringLiteral("$13"), 1), nullptr);

    common::DepartmentTreeOptions byPosition;
    byPosition.order = common::DeptTreeOrder::DisplayPositionOnly;
    QTreeWidget t3;
    common::DepartmentTree(&t3, byPosition).LoadDepartmentTree();
    EXPECT_EQ(t3.topLevelItem(0)->text(0), QStringLiteral("2 二部"));

    ASSERT_TRUE(common::SelectDepartmentNode(&t3, QStringLiteral("100")));
    EXPECT_EQ(common::NodeKey(t3.currentItem()), QStringLiteral("$100"));
    EXPECT_TRUE(common::FindNodeByKey(&t3, QStringLiteral("$10"))->isExpanded());
    EXPECT_TRUE(common::FindNodeByKey(&t3, QStringLiteral("$1"))->isExpanded());
    EXPECT_FALSE(common::SelectDepartmentNode(&t3, QStringLiteral("nope")));
}

TEST_F(DeptTreeTest, NodeValuesReadAndChangeThroughTheirRoles)
{
    organisation();
    QTreeWidget tree;
    common::DepartmentTree dt(&tree);
    dt.LoadDepartmentTree();
    QTreeWidgetItem *node = dt.node(QStringLiteral("$10"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(common::NodeKey(node), QStringLiteral("$10"));
    EXPECT_EQ(common::NodeCode(node), QStringLiteral("10"));
    EXPECT_EQ(common::NodePicture(node), 1);
    EXPECT_FALSE(node->icon(0).isNull());
    EXPECT_EQ(common::NodeTag(node), QString());

    int changes = 0;
    QObject::connect(&tree, &QTreeWidget::itemChanged, [&](QTreeWidgetItem *item, int) { changes += item == node; });
    const QIcon other = common::DeptTreeIcon(2);
    const struct {
        int role;
        QVariant value;
    } writes[] = {{common::NodeKeyRole, QStringLiteral("$X")},
                  {common::NodePictureRole, 6},
                  {common::NodeTagRole, QStringLiteral("OK")},
                  {Qt::DecorationRole, other},
                  {Qt::DisplayRole, QStringLiteral("10 新名")}};
    for (const auto &w : writes) {
        SCOPED_TRACE(w.role);
        node->setData(0, w.role, w.value);
        if (w.role == Qt::DecorationRole)
            EXPECT_EQ(node->icon(0).cacheKey(), other.cacheKey());
        else
            EXPECT_EQ(node->data(0, w.role), w.value);
        EXPECT_FALSE(node->data(1, w.role).isValid()); // other columns keep nothing
    }
    EXPECT_EQ(changes, int(std::size(writes)));
    EXPECT_EQ(common::FindNodeByKey(&tree, QStringLiteral("$X")), node);
    EXPECT_EQ(common::FindNodeByKey(&tree, QStringLiteral("$10")), nullptr);
    // The view reads the same values through its model.
    const QModelIndex top = tree.model()->index(1, 0);
    ASSERT_EQ(tree.topLevelItem(1)->childCount(), 4);
    EXPECT_EQ(tree.model()->data(top, common::NodeKeyRole), QVariant(common::NodeKey(tree.topLevelItem(1))));
    EXPECT_EQ(tree.model()->data(tree.model()->index(0, 0, top), common::NodePictureRole), QVariant(1));
}

// A node's text and key are made on first reading; a first write of either
// (or of the edit text) leaves the other as made from the department.
TEST_F(DeptTreeTest, AFirstWriteToAFreshNodeKeepsTheOtherValue)
{
    organisation();
    const struct {
        int role;
        const char *text, *key;
    } cases[] = {
        {Qt::DisplayRole, "新名", "$10"},
        {Qt::EditRole, "新名", "$10"},
        {common::NodeKeyRole, "10 一部甲", "新名"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        QTreeWidget tree;
        common::DepartmentTree dt(&tree);
        dt.LoadDepartmentTree();
        QTreeWidgetItem *node = tree.topLevelItem(1)->child(1); // nothing of it read yet
        node->setData(0, c.role, QStringLiteral("新名"));
        EXPECT_EQ(node->text(0), QString::fromUtf8(c.text));
        EXPECT_EQ(common::NodeKey(node), QString::fromUtf8(c.key));
        EXPECT_EQ(tree.model()->data(tree.model()->index(1, 0, tree.model()->index(1, 0)), Qt::EditRole),
                  QVariant(node->text(0)));
    }
}

// Codes are ordered by length, then text, and found again by their text, on
// the short path (up to seven characters) and the long one alike; display
// positions compare as numbers, no position first.
TEST_F(DeptTreeTest, LongAndShortCodesOrderAndLinkAlike)
{
    const struct {
        const char *code, *name;
        QVariant position;
        const char *parent;
    } rows[] = {
        {"ABCDEFGH2", "长乙", QVariant(), nullptr},
        {"ABCDEFGH10", "长丙", QVariant(), nullptr},
        {"ABCDEFGH1", "长甲", QVariant(), nullptr},
        {"ABCDEFG", "七位", QVariant(), nullptr},
        {"ABCDEFGX", "八位", QVariant(), "ABCDEFG"},
        {"ABCDEFGH1X", "长甲下", QVariant(), "ABCDEFGH1"},
        {"Z1", "位十", 10, "ABCDEFGH10"},
        {"Z2", "位九", 9, "ABCDEFGH10"},
        {"Z4", "位十一", 11, "ABCDEFGH10"},
        {"Z5", "无位", QVariant(), "ABCDEFGH10"},
    };
    for (const auto &r : rows) {
        dept(QString::fromUtf8(r.code), QString::fromUtf8(r.name), r.position);
        parent(QString::fromUtf8(r.code), r.parent ? QVariant(QString::fromUtf8(r.parent)) : QVariant(), QDate(2020, 1, 1));
    }
    common::DepartmentTreeOptions all;
    all.nonDailyFilter = false;
    QTreeWidget tree;
    common::DepartmentTree dt(&tree, all);
    dt.LoadDepartmentTree();
    EXPECT_EQ(dump(tree), QStringLiteral("ABCDEFG 七位\n"
                                         "  ABCDEFGX 八位\n"
                                         "ABCDEFGH1 长甲\n"
                                         "  ABCDEFGH1X 长甲下\n"
                                         "ABCDEFGH2 长乙\n"
                                         "ABCDEFGH10 长丙\n"
                                         "  Z5 无位\n"
                                         "  Z2 位九\n"
                                         "  Z1 位十\n"
                                         "  Z4 位十一"));
    const QList<common::DepartmentEntry> list = common::ReadDepartmentList(d, all);
    ASSERT_EQ(list.size(), qsizetype(std::size(rows)));
    EXPECT_EQ(list.first().code, QStringLiteral("Z5")); // no position, shortest code
    for (const common::DepartmentEntry &e : list) {
        const auto *row = std::find_if(std::begin(rows), std::end(rows),
                                       [&](const auto &r) { return e.code == QString::fromUtf8(r.code); });
        ASSERT_NE(row, std::end(rows));
        EXPECT_EQ(e.parentCode, row->parent ? QString::fromUtf8(row->parent) : QString()) << e.code.toStdString();
    }

    // Children added again by code, long and short, into a tree that keeps
    // its nodes: only what is missing comes back.
    delete dt.node(QStringLiteral("$ABCDEFGH1X"));
    delete dt.node(QStringLiteral("$ABCDEFGX"));
    dt.AddChildDepartments(QStringLiteral("ABCDEFGH1"), true);
    dt.AddChildDepartments(QStringLiteral("ABCDEFG"), true);
    dt.AddChildDepartments(QStringLiteral("nope"), true);
    EXPECT_EQ(dt.node(QStringLiteral("$ABCDEFGH1X"))->parent(), dt.node(QStringLiteral("$ABCDEFGH1")));
    EXPECT_EQ(dt.node(QStringLiteral("$ABCDEFGX"))->parent(), dt.node(QStringLiteral("$ABCDEFG")));
    EXPECT_EQ(tree.topLevelItemCount(), 4);
}

// Display positions in every form the engines hand them over order alike:
// none first, numbers by value (negative, whole, and on SQLite fractional or
// written as text), a text that is no number against a number's text; codes
// and names read as texts (a missing name leaves "code "), the non-daily
// flag as a number. A tree loaded with children on expansion shows the same,
// and loading again, after nodes were opened, gives the same tree and list.
TEST_F(DeptTreeTest, PositionsOfEveryKindOrderAndReloadAlike)
{
    const bool sqlite = d.engine() == db::Engine::SQLite;
    struct Row {
        const char *code, *name;
        QVariant position;
        const char *parent;
        bool nonDaily;
    };
    QList<Row> rows{
        {"A", "甲", 10, nullptr, false},
        {"B", "乙", -3, nullptr, false},
        {"C", nullptr, QVariant(), nullptr, false},
        {"D", "丁", 2, nullptr, true},
        {"E", "戊", 1000000, nullptr, false},
        {"A1", "甲一", 2, "A", false},
        {"A2", "甲二", 1, "A", false},
        {"A3", "甲三", 1, "A", true},
        {"D1", "丁一", QVariant(), "D", false},
    };
    if (sqlite) {
        // Only SQLite keeps such values in an INTEGER column.
        rows += {{"F", "己", 2.5, nullptr, false},
                 {"G", "庚", QStringLiteral("7"), nullptr, false},
                 {"H", "辛", QStringLiteral("末位"), nullptr, false},
                 {"A4", "甲四", 1.5, "A", false}};
    }
    for (const Row &r : rows) {
        d.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 显示协调位置, 非日常) VALUES (?, ?, ?, ?)"),
               {QString::fromUtf8(r.code), r.name ? QVariant(QString::fromUtf8(r.name)) : QVariant(QMetaType::fromType<QString>()),
                r.position, r.nonDaily ? 1 : 0});
        parent(QString::fromUtf8(r.code), r.parent ? QVariant(QString::fromUtf8(r.parent)) : QVariant(), QDate(2020, 1, 1));
    }
    const QString expected = sqlite ? QStringLiteral("C \n"
                                                     "B 乙\n"
                                                     "F 己\n"
                                                     "G 庚\n"
                                                     "A 甲\n"
                                                     "  A2 甲二\n"
                                                     "  A4 甲四\n"
                                                     "  A1 甲一\n"
                                                     "E 戊\n"
                                                     "H 辛")
                                    : QStringLiteral("C \n"
                                                     "B 乙\n"
                                                     "A 甲\n"
                                                     "  A2 甲二\n"
                                                     "  A1 甲一\n"
                                                     "E 戊");
    QTreeWidget whole, lazy;
    common::DepartmentTree wholeTree(&whole);
    wholeTree.LoadDepartmentTree();
    EXPECT_EQ(dump(whole), expected);
    EXPECT_FALSE(wholeTree.nonDailyRight());

    common::DepartmentTreeOptions onExpand;
    onExpand.childrenOnExpand = true;
    common::DepartmentTree lazyTree(&lazy, onExpand);
    lazyTree.LoadDepartmentTree();
    const QList<common::DepartmentEntry> listed = lazyTree.departments();
    ASSERT_EQ(listed.size(), rows.size());
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE(load);
        if (load > 0)
            lazyTree.LoadDepartmentTree();
        // The first node opened by the user, the rest made for a walk.
        QTreeWidgetItem *a = common::FindNodeByKey(&lazy, QStringLiteral("$A"));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->childCount(), 0);
        a->setExpanded(true);
        EXPECT_EQ(a->childCount(), sqlite ? 3 : 2);
        common::BuildPendingNodes(&lazy);
        EXPECT_EQ(dump(lazy), expected);
        // The list the tree keeps is the one read, entry for entry, whatever
        // its nodes made.
        const QList<common::DepartmentEntry> &now = lazyTree.departments();
        ASSERT_EQ(now.size(), listed.size());
        for (qsizetype i = 0; i < now.size(); ++i) {
            EXPECT_EQ(now[i].code, listed[i].code);
            EXPECT_EQ(now[i].name, listed[i].name);
            EXPECT_EQ(now[i].parentCode, listed[i].parentCode);
            EXPECT_EQ(now[i].nonDaily, listed[i].nonDaily);
        }
    }
    const auto entry = std::find_if(listed.cbegin(), listed.cend(),
                                    [](const common::DepartmentEntry &e) { return e.code == QStringLiteral("D"); });
    ASSERT_NE(entry, listed.cend());
    EXPECT_TRUE(entry->nonDaily);
    EXPECT_EQ(entry->name, QStringLiteral("丁"));
    EXPECT_TRUE(listed.first().name.isEmpty()); // C: no position, no name
    EXPECT_EQ(listed.first().code, QStringLiteral("C"));
}

TEST_F(DeptTreeTest, FailedReadLeavesTheTreeAsItWas)
{
    organisation();
    QTreeWidget tree;
    common::DepartmentTree dt(&tree);
    dt.LoadDepartmentTree();
    const QString before = dump(tree);
    d.exec(QStringLiteral("DROP TABLE 非日常部门权限"));
    EXPECT_THROW(dt.LoadDepartmentTree(), db::Error);
    EXPECT_EQ(dump(tree), before);
}

// A tree whose children come on expansion shows, node for node, the tree a
// whole load shows: the same top level at once, an arrow exactly where a
// node has children, and once everything is made the same texts, keys,
// pictures and order; over several lists and options.
TEST_F(DeptTreeTest, ChildrenOnExpandEndInTheTreeAWholeLoadShows)
{
    organisation();
    nonDailyRight(QStringLiteral("E2"), 1);
    // A cycle, a parent that is no department and a duplicate latest row.
    dept(QStringLiteral("P"), QStringLiteral("环一"));
    dept(QStringLiteral("Q"), QStringLiteral("环二"));
    dept(QStringLiteral("G"), QStringLiteral("庚"));
    dept(QStringLiteral("120"), QStringLiteral("一部乙子"), 2);
    parent(QStringLiteral("P"), QStringLiteral("Q"), QDate(2021, 1, 1));
    parent(QStringLiteral("Q"), QStringLiteral("P"), QDate(2021, 1, 1));
    parent(QStringLiteral("G"), QStringLiteral("ZZ"), QDate(2021, 1, 1));
    parent(QStringLiteral("120"), QStringLiteral("12"), QDate(2021, 1, 1));
    parent(QStringLiteral("120"), QStringLiteral("10"), QDate(2021, 1, 1));

    const struct {
        const char *employee;
        common::DeptTreeOrder order;
        common::ParentReading reading;
        int top, child;
    } cases[] = {
        {"E1", common::DeptTreeOrder::DisplayPosition, common::ParentReading::LatestStart, 1, 1},
        {"E2", common::DeptTreeOrder::DisplayPosition, common::ParentReading::LatestStart, 6, 2},
        {"E2", common::DeptTreeOrder::CodeOnly, common::ParentReading::OpenRow, 1, 2},
        {"E1", common::DeptTreeOrder::DisplayPositionOnly, common::ParentReading::OpenRow, 6, 1},
    };
    auto nodes = [](QTreeWidget &tree) {
        QStringList out;
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            out << common::NodeKey(*it) + u'|' + QString::number(common::NodePicture(*it)) + u'|'
                       + QString::number((*it)->icon(0).cacheKey());
        return out;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.employee);
        SessionEmployeeNo = QString::fromUtf8(c.employee);
        common::DepartmentTreeOptions options;
        options.order = c.order;
        options.parentReading = c.reading;
        options.topPicture = c.top;
        options.childPicture = c.child;
        QTreeWidget whole, lazy;
        common::DepartmentTree(&whole, options).LoadDepartmentTree();
        options.childrenOnExpand = true;
        common::DepartmentTree(&lazy, options).LoadDepartmentTree(); // gone before anything is expanded

        ASSERT_EQ(lazy.topLevelItemCount(), whole.topLevelItemCount());
        for (int i = 0; i < whole.topLevelItemCount(); ++i) {
            QTreeWidgetItem *w = whole.topLevelItem(i), *l = lazy.topLevelItem(i);
            EXPECT_EQ(l->text(0), w->text(0));
            EXPECT_EQ(l->childCount(), 0);
            EXPECT_EQ(l->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator, w->childCount() > 0) << w->text(0).toStdString();
        }
        // Departments on a round of parents or under a parent that is no
        // department are in neither tree, looked up before anything is made.
        for (const QString &key : {QStringLiteral("$P"), QStringLiteral("$Q"), QStringLiteral("$G")})
            EXPECT_EQ(common::FindNodeByKey(&lazy, key), nullptr) << key.toStdString();
        common::BuildPendingNodes(&lazy);
        EXPECT_EQ(dump(lazy), dump(whole));
        EXPECT_EQ(nodes(lazy), nodes(whole));
        for (QTreeWidgetItemIterator it(&lazy); *it; ++it)
            EXPECT_EQ((*it)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
}

// Such a tree makes what is owed when the user expands a node, when a
// department is looked up or selected by its code, when posts are added
// under it, and when a later pass adds to the tree as it stands.
TEST_F(DeptTreeTest, ChildrenOnExpandComeWithExpansionLookUpsPostsAndLaterPasses)
{
    organisation();
    common::DepartmentTreeOptions options;
    options.childrenOnExpand = true;

    QTreeWidget tree;
    tree.show();
    common::DepartmentTree dt({{&tree, true, true, false}}, options); // the first top-level node expanded
    dt.LoadDepartmentTree();
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
    EXPECT_EQ(dump(tree), QStringLiteral("2 二部\n1 一部"));

    // The user opens 一部 in the view; 一部甲 shows its arrow, its child waits.
    QTreeWidgetItem *one = tree.topLevelItem(1);
    tree.expand(tree.model()->index(1, 0));
    EXPECT_TRUE(one->isExpanded());
    EXPECT_EQ(dump(tree), QStringLiteral("2 二部\n1 一部\n  9 一部丁\n  10 一部甲\n  11 一部丙\n  12 一部乙"));
    EXPECT_EQ(one->child(1)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(one->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    tree.collapseItem(one);
    tree.expandItem(one); // a second opening adds nothing
    EXPECT_EQ(one->childCount(), 4);

    // Looked up and selected by code before their parents are opened.
    const struct {
        const char *key;
        const char *parent; // nullptr: not in the tree
    } lookups[] = {{"$100", "$10"}, {"$30", nullptr}, {"$3", nullptr}, {"$nope", nullptr}, {"$1", ""}};
    for (const auto &l : lookups) {
        QTreeWidget fresh;
        common::DepartmentTree(&fresh, options).LoadDepartmentTree();
        QTreeWidgetItem *n = common::FindNodeByKey(&fresh, QString::fromUtf8(l.key));
        EXPECT_EQ(n != nullptr, l.parent != nullptr) << l.key;
        if (n && *l.parent) {
            EXPECT_EQ(common::NodeKey(n->parent()), QString::fromUtf8(l.parent)) << l.key;
        }
    }
    // Opening a level of the whole view at once, as a picker does.
    QTreeWidget level;
    common::DepartmentTree(&level, options).LoadDepartmentTree();
    level.expandToDepth(0);
    EXPECT_EQ(dump(level), QStringLiteral("2 二部\n1 一部\n  9 一部丁\n  10 一部甲\n  11 一部丙\n  12 一部乙"));
    QTreeWidget picked;
    common::DepartmentTree(&picked, options).LoadDepartmentTree();
    ASSERT_TRUE(common::SelectDepartmentNode(&picked, QStringLiteral("100")));
    EXPECT_EQ(common::NodeKey(picked.currentItem()), QStringLiteral("$100"));
    EXPECT_TRUE(common::FindNodeByKey(&picked, QStringLiteral("$10"))->isExpanded());
    common::BuildPendingNodes(&picked);
    QTreeWidget whole;
    common::DepartmentTree(&whole).LoadDepartmentTree();
    EXPECT_EQ(dump(picked), dump(whole)); // nothing made twice on the way

    // Posts under a department that still owes its departments come after them.
    QTreeWidget posts;
    common::DepartmentTree withPosts(&posts, options);
    withPosts.LoadDepartmentTree();
    d.exec(QStringLiteral("INSERT INTO 岗位类别 (岗位类别编号, 岗位类别名称, 非阅处对象) VALUES ('K', '普通', 0)"));
    d.exec(QStringLiteral("INSERT INTO 员工档案 (工号, 姓名, 岗位编号) VALUES ('E7', '赵六', 'X')"));
    d.exec(QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 岗位类别代号) VALUES ('P7', '主管', '10', 'E7', 'K')"));
    withPosts.添加岗位信息(QStringLiteral("$10"));
    QTreeWidgetItem *ten = withPosts.node(QStringLiteral("$10"));
    ASSERT_NE(ten, nullptr);
    ASSERT_EQ(ten->childCount(), 2);
    EXPECT_EQ(ten->child(0)->text(0), QStringLiteral("100 一部甲子"));
    EXPECT_EQ(ten->child(1)->text(0), QStringLiteral("P7 主管 [赵六]"));

    // A pass that adds to the tree as it stands makes everything first.
    QTreeWidget added;
    common::DepartmentTree more(&added, options);
    more.LoadDepartmentTree();
    delete more.node(QStringLiteral("$100"));
    more.AddChildDepartments(QStringLiteral("10"), false);
    EXPECT_EQ(dump(added), dump(whole));
    QTreeWidget kept;
    common::DepartmentTree(&kept, options).LoadDepartmentTree();
    common::DepartmentTree({{&kept, false, false, false}}).LoadDepartmentTree();
    EXPECT_EQ(dump(kept), dump(whole));
}

class DeptPostsTest : public DeptTreeTest {
protected:
    void SetUp() override
    {
        DeptTreeTest::SetUp();
        dept(QStringLiteral("1"), QStringLiteral("一部"));
        dept(QStringLiteral("9"), QStringLiteral("旧部"), QVariant(), false, true);
        d.exec(QStringLiteral("INSERT INTO 岗位类别 (岗位类别编号, 岗位类别名称, 非阅处对象) VALUES ('K', '普通', 0), ('N', '不阅', 1)"));
        d.exec(QStringLiteral("INSERT INTO 员工档案 (工号, 姓名, 英文名, 岗位编号) VALUES"
                              " ('E1', '张三', 'zhang', 'X'), ('E2', '李四', 'li', NULL), ('E3', '王五', 'wang', 'X')"));
        post(QStringLiteral("P3"), QStringLiteral("会计"), QStringLiteral("1"), QStringLiteral("E3"), QStringLiteral("K"));
        post(QStringLiteral("P1"), QStringLiteral("经理"), QStringLiteral("1"), QStringLiteral("E1"), QStringLiteral("K"));
        post(QStringLiteral("P2"), QStringLiteral("无岗位编号"), QStringLiteral("1"), QStringLiteral("E2"), QStringLiteral("K"));
        post(QStringLiteral("P4"), QStringLiteral("不阅岗"), QStringLiteral("1"), QStringLiteral("E1"), QStringLiteral("N"));
        post(QStringLiteral("P5"), QStringLiteral("空岗"), QStringLiteral("1"), QVariant(), QStringLiteral("K"));
        post(QStringLiteral("P6"), QStringLiteral("撤岗"), QStringLiteral("1"), QStringLiteral("E1"), QStringLiteral("K"), true);
        post(QStringLiteral("P9"), QStringLiteral("旧岗"), QStringLiteral("9"), QStringLiteral("E1"), QStringLiteral("K"));
    }
    void post(const QString &code, const QString &name, const QString &deptCode, const QVariant &holder,
              const QString &category, bool ended = false)
    {
        d.exec(QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 岗位类别代号, 终止日期)"
                              " VALUES (?, ?, ?, ?, ?, ?)"),
               {code, name, deptCode, holder, category, ended ? QVariant(QDate(2020, 1, 1)) : QVariant()});
    }
    static QStringList childTexts(QTreeWidgetItem *item)
    {
        QStringList out;
        for (int i = 0; i < item->childCount(); ++i)
            out << item->child(i)->text(0);
        return out;
    }
};

TEST_F(DeptPostsTest, PostsAreAddedOnceUnderTheirDepartment)
{
    QTreeWidget tree;
    common::DepartmentTree dt(&tree);
    dt.LoadDepartmentTree();
    QTreeWidgetItem *n = dt.node(QStringLiteral("$1"));
    ASSERT_NE(n, nullptr);
    dt.添加岗位信息(QStringLiteral("$1"));
    EXPECT_EQ(childTexts(n), QStringList({QStringLiteral("P1 经理 [张三]"), QStringLiteral("P3 会计 [王五]")}));
    EXPECT_EQ(common::NodeTag(n), QStringLiteral("OK"));
    QTreeWidgetItem *p = dt.node(QStringLiteral("GP1"));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(common::IsPostNode(p));
    EXPECT_EQ(common::NodeCode(p), QStringLiteral("P1"));
    EXPECT_EQ(common::NodePicture(p), 2);
    dt.添加岗位信息(QStringLiteral("$1"));
    EXPECT_EQ(n->childCount(), 2);
    dt.添加岗位信息(QStringLiteral("$nope")); // no such node: nothing happens
}

TEST_F(DeptPostsTest, DraftAndWorkLogVariantsAndThePostList)
{
    common::DepartmentTreeOptions all;
    all.nonDailyFilter = false;
    QTreeWidget draft, worklog;
    common::DepartmentTree dd(&draft, all), wl(&worklog, all);
    dd.LoadDepartmentTree();
    wl.LoadDepartmentTree();
    // An ended department is not in the tree, so none of its posts either.
    EXPECT_EQ(dd.node(QStringLiteral("$9")), nullptr);
    dd.添加岗位信息(QStringLiteral("$1"), 0, common::PostNodes::DraftRecipients);
    EXPECT_EQ(common::NodeTag(dd.node(QStringLiteral("GP1"))), QStringLiteral("zhang"));
    EXPECT_EQ(dd.node(QStringLiteral("$1"))->childCount(), 2);

    wl.添加岗位信息(QStringLiteral("$1"), 0, common::PostNodes::AllActivePosts);
    EXPECT_EQ(childTexts(wl.node(QStringLiteral("$1"))),
              QStringList({QStringLiteral("经理 [E1] 张三"), QStringLiteral("无岗位编号 [E2] 李四"),
                           QStringLiteral("会计 [E3] 王五"), QStringLiteral("不阅岗 [E1] 张三"),
                           QStringLiteral("空岗 [] ")}));

    EXPECT_EQ(common::DepartmentPostItems(d, QStringLiteral("1")),
              QStringList({QStringLiteral("P1 经理 (张三)"), QStringLiteral("P2 无岗位编号 (李四)"),
                           QStringLiteral("P3 会计 (王五)"), QStringLiteral("P4 不阅岗 (张三)"),
                           QStringLiteral("P5 空岗 ()"), QStringLiteral("P6 撤岗 (张三)")}));
}

} // namespace

namespace {

// The standard node pictures: made once and shared by every tree, as the
// application's style draws them; numbers without a picture of their own show
// the department's.
TEST(DeptTreeIcons, StandardPicturesAreSharedAndDrawnByTheStyle)
{
    const QIcon dept = common::DeptTreeIcon(1);
    ASSERT_FALSE(dept.isNull());
    EXPECT_EQ(common::DeptTreeIcon(1).cacheKey(), dept.cacheKey());
    EXPECT_EQ(common::DeptTreeIcon(5).cacheKey(), dept.cacheKey());
    const struct {
        int picture;
        QStyle::StandardPixmap standard;
    } cases[] = {{1, QStyle::SP_DirIcon}, {2, QStyle::SP_FileIcon}, {6, QStyle::SP_DirHomeIcon}};
    for (const auto &c : cases) {
        const QIcon icon = common::DeptTreeIcon(c.picture);
        EXPECT_EQ(icon.pixmap(16).toImage(), QApplication::style()->standardIcon(c.standard).pixmap(16).toImage())
            << c.picture;
    }
    EXPECT_NE(common::DeptTreeIcon(2).cacheKey(), dept.cacheKey());
}

} // namespace

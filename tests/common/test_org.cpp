/*
 * Checks the lookups of departments, posts, staff and rights against a small organisation whose
 * rows carry start and end dates. The fixture creates the tables and fills them before each test;
 * the tests then ask for a person, post or department, often on a given day or month, and compare
 * the answer with rows chosen to sit on the boundaries. A period includes its start day and
 * excludes its end day, and a NULL end means it is still open. Who holds a post is recorded twice,
 * in the post row and in the dated assignments, and the lookups differ in which of the two they
 * follow.
 */
#include "common/org.h"
#include "common/schema.h"
#include "testdb.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace common;

namespace {

// Table names, column names and values are Chinese, so the literals have to be decoded as UTF-8;
// Latin-1 would garble them.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// A small organisation:
//   D1 总公司 (top) ← D2 财务部; D3 服务中心 moved from D2 to D1; D4 has no parent row;
//   D5 whose latest parent row is closed; D6 whose parent is NULL.
//   Staff E1 (two current posts P1 main, P3 part-time; an ended assignment on P2),
//   E2 left the company (open assignment on P2), E3 holds P4 whose category is missing,
//   P5 held by a job number with no staff row.
class OrgTest : public ::testing::Test {
protected:
    // Declared before d, since members are built in this order: the test database is set up before
    // db::main() is called, and it is destroyed after d.
    testsupport::TestDatabase tdb;
    db::Db d = db::main();

    void exec(const QString &sql, const db::Params &p) { d.exec(sql, p); }

    // Without a leaving date a NULL typed as QDate is bound, which marks the person as still
    // employed. The English name is the name plus "-en", so a test can tell which of the two
    // columns was read.
    void staff(const QString &no, const QString &name, const QVariant &left = QVariant())
    {
        exec(s("INSERT INTO 员工档案 (工号, 姓名, 帐号密码, 离职日期, 英文名) VALUES (?, ?, 'pw', ?, ?)"),
             {no, name, left.isValid() ? left : QVariant(QMetaType::fromType<QDate>()), name + s("-en")});
    }
    void dept(const QString &no, const QString &name, const QString &category, const QVariant &end = QVariant())
    {
        exec(s("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 职能部门类别代号, 终止日期) VALUES (?, ?, ?, ?)"),
             {no, name, category, end.isValid() ? end : QVariant(QMetaType::fromType<QDate>())});
    }
    // A department gets one row for each period under a parent, so a move is a closed row followed
    // by a new one. parentNo is a QVariant so that a top department can pass NULL.
    void parent(const QString &dept, const QVariant &parentNo, const QDate &start, const QVariant &end = QVariant())
    {
        exec(s("INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 起始日期, 终止日期) VALUES (?, ?, ?, ?)"),
             {dept, parentNo, start, end.isValid() ? end : QVariant(QMetaType::fromType<QDate>())});
    }
    // The end date and its reason go together: an ended post gets both, an open one gets NULL in
    // both. The holder written here is independent of assign(), and nothing checks that the job
    // number exists, which P5 relies on.
    void post(const QString &no, const QString &name, const QString &deptNo, const QVariant &holder,
              const QString &category, bool head, const QDate &start, const QVariant &end = QVariant())
    {
        exec(s("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 岗位类别代号, 部门主管, 起始日期,"
               " 终止日期, 终止原因) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {no, name, deptNo, holder, category, head ? 1 : 0, start,
              end.isValid() ? end : QVariant(QMetaType::fromType<QDate>()),
              end.isValid() ? s("撤销") : QVariant(QMetaType::fromType<QString>())});
    }
    // Writes only the assignment; the holder named in the post row stays as it was.
    void assign(const QString &postNo, const QString &emp, const QDate &start, const QVariant &end, bool main)
    {
        exec(s("INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期, 离岗日期, 主要岗位) VALUES (?, ?, ?, ?, ?)"),
             {postNo, emp, start, end.isValid() ? end : QVariant(QMetaType::fromType<QDate>()), main ? 1 : 0});
    }

    void SetUp() override
    {
        CreateOrgTables(d);
        exec(s("INSERT INTO 职能部门类别 (部门类别代号, 部门类别名称) VALUES (?, ?)"), {s("C1"), s("职能部门")});
        exec(s("INSERT INTO 职能部门类别 (部门类别代号, 部门类别名称) VALUES (?, ?)"), {s("C2"), s("服务中心")});
        // Only K1 and K2 exist. P4 below uses K9, so a query that joins the post category finds no
        // match for it.
        exec(s("INSERT INTO 岗位类别 (岗位类别编号, 岗位类别名称, 非阅处对象) VALUES (?, ?, 0)"), {s("K1"), s("经理")});
        exec(s("INSERT INTO 岗位类别 (岗位类别编号, 岗位类别名称, 非阅处对象) VALUES (?, ?, 0)"), {s("K2"), s("职员")});

        dept(s("D1"), s("总公司"), s("C1"));
        dept(s("D2"), s("财务部"), s("C1"));
        dept(s("D3"), s("翠湖苑服务中心"), s("C2"), QDate(2020, 1, 1)); // ended: the login still lists it
        dept(s("D4"), s("审计室"), s("C1"));
        dept(s("D5"), s("工程部"), s("C1"));
        dept(s("D6"), s("董事会"), s("C1"));
        // D1 has a row whose parent is NULL, while D4 gets no row at all. Both have no parent, but
        // the map of parents tells them apart.
        parent(s("D1"), QVariant(QMetaType::fromType<QString>()), QDate(2010, 1, 1));
        parent(s("D2"), s("D1"), QDate(2010, 1, 1));
        parent(s("D3"), s("D2"), QDate(2012, 1, 1), QDate(2018, 7, 1));
        parent(s("D3"), s("D1"), QDate(2018, 7, 1));
        // This older row stays open while the later one for D5 is closed, the one case where the
        // latest start and the open row name different parents.
        parent(s("D5"), s("D1"), QDate(2011, 1, 1));
        parent(s("D5"), s("D2"), QDate(2016, 1, 1), QDate(2019, 1, 1)); // latest row, closed
        parent(s("D6"), QVariant(QMetaType::fromType<QString>()), QDate(2010, 1, 1));

        staff(s("E1"), s("张伟"));
        // E2's assignment to P2 is left open below, so only this leaving date can keep E2 out of
        // the login's choices.
        staff(s("E2"), s("李娜"), QDate(2023, 5, 31));
        staff(s("E3"), s("王芳"));
        staff(s("E4"), s("赵磊"));

        post(s("P1"), s("财务经理"), s("D2"), s("E1"), s("K1"), true, QDate(2015, 1, 1));
        post(s("P2"), s("会计"), s("D2"), s("E2"), s("K2"), false, QDate(2015, 1, 1));
        // The post ends on 2020-01-01, yet E1 is assigned to it from 2020-02-01, which shows
        // whether a lookup heeds the post's dates or the assignment's.
        post(s("P3"), s("客服主管"), s("D3"), s("E1"), s("K2"), false, QDate(2015, 1, 1), QDate(2020, 1, 1));
        post(s("P4"), s("审计员"), s("D4"), s("E3"), s("K9"), false, QDate(2015, 1, 1)); // no such category
        post(s("P5"), s("出纳"), s("D2"), s("X9"), s("K2"), false, QDate(2015, 1, 1));    // holder not on staff
        // D2's head post changed on 2021-01-01.
        post(s("P6"), s("财务部长"), s("D2"), s("E4"), s("K1"), true, QDate(2010, 1, 1), QDate(2021, 1, 1));

        // P2 ends on the day P1 begins. As the end day does not count, E1 has exactly one main
        // post on 2019-06-15, with neither a gap nor an overlap.
        assign(s("P2"), s("E1"), QDate(2016, 3, 1), QDate(2019, 6, 15), true);
        assign(s("P1"), s("E1"), QDate(2019, 6, 15), QVariant(), true);
        assign(s("P3"), s("E1"), QDate(2020, 2, 1), QVariant(), false);
        // P2 has no holder between 2019-06-15 and this start; the day lookup for 2019-06-20 falls
        // into that gap.
        assign(s("P2"), s("E2"), QDate(2019, 7, 1), QVariant(), true);
        assign(s("P4"), s("E3"), QDate(2018, 1, 1), QVariant(), true);
        assign(s("P6"), s("E4"), QDate(2010, 1, 1), QDate(2021, 1, 1), true);
    }
};

TEST_F(OrgTest, CurrentPostChoicesFollowTheLoginRules)
{
    QList<PostChoice> e1 = CurrentPostChoices(d, s("E1"));
    ASSERT_EQ(e1.size(), 2); // the ended P2 assignment is not listed
    // Sorted here so that the checks by index do not depend on the order in which the choices
    // come.
    std::sort(e1.begin(), e1.end(), [](const PostChoice &a, const PostChoice &b) { return a.postNo < b.postNo; });
    // The order of these values is part of the contract: person, department, post, department
    // category, post category, each as number and then name.
    EXPECT_EQ(e1[0].sessionValues(),
              QStringList({s("E1"), s("张伟"), s("D2"), s("财务部"), s("P1"), s("财务经理"), s("C1"), s("职能部门"),
                           s("K1"), s("经理")}));
    EXPECT_TRUE(e1[0].mainPost);
    EXPECT_EQ(e1[0].listText(), s("财务部 财务经理(主要)"));
    // P3 and its department are ended, but the login looks at the assignment only.
    EXPECT_EQ(e1[1].postNo, s("P3"));
    EXPECT_EQ(e1[1].deptCategoryName, s("服务中心"));
    EXPECT_FALSE(e1[1].mainPost);
    EXPECT_EQ(e1[1].listText(), s("翠湖苑服务中心 客服主管(兼职)"));

    EXPECT_TRUE(CurrentPostChoices(d, s("E2")).isEmpty()) << "a former employee has no posts";
    // E3 is employed and the assignment to P4 is open, so the missing category K9 alone empties
    // the list.
    EXPECT_TRUE(CurrentPostChoices(d, s("E3")).isEmpty()) << "a post with an unknown category is not listed";
    EXPECT_TRUE(CurrentPostChoices(d, s("E4")).isEmpty()) << "only open assignments count";
    EXPECT_TRUE(CurrentPostChoices(d, s(" E1")).isEmpty()) << "the job number is compared as given";
    // The whole text is bound as one job number, which nobody has. Pasted into the SQL, it would
    // change the condition.
    EXPECT_TRUE(CurrentPostChoices(d, s("E1' OR '1'='1")).isEmpty());
}

TEST_F(OrgTest, AssignmentHeldOnDateAndInMonth)
{
    struct Case {
        QDate day;
        QStringList e1Posts; // main first
    } cases[] = {
        {QDate(2016, 2, 29), {}},
        {QDate(2016, 3, 1), {s("P2")}},               // first day counts
        {QDate(2019, 6, 14), {s("P2")}},
        {QDate(2019, 6, 15), {s("P1")}},              // the end day no longer counts
        {QDate(2020, 2, 1), {s("P1"), s("P3")}},      // main post first
    };
    // The posts are compared in the order they come, so the last case also checks that the main
    // post P1 precedes the part-time P3.
    for (const Case &c : cases) {
        QStringList got;
        for (const Assignment &a : PostsHeldOn(d, s("E1"), c.day))
            got << a.postNo;
        EXPECT_EQ(got, c.e1Posts) << c.day.toString(Qt::ISODate).toStdString();
    }

    // A month is given as yyyyMM, and one shared day is enough: in 201906 P2 still runs until the
    // 15th and P1 starts that day. In 201907 P2 has gone, as its period ended the month before.
    struct MonthCase {
        QString month;
        QStringList e1Posts;
    } months[] = {
        {s("201602"), {}},
        {s("201603"), {s("P2")}},
        {s("201906"), {s("P1"), s("P2")}}, // the month of the change holds both
        {s("201907"), {s("P1")}},
        {s("202002"), {s("P1"), s("P3")}},
    };
    for (const MonthCase &m : months) {
        QStringList got;
        for (const Assignment &a : PostsHeldInMonth(d, s("E1"), m.month))
            got << a.postNo;
        // Sorted because, unlike the day lookup above, the month lookup is checked for its content
        // only.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, m.e1Posts) << m.month.toStdString();
    }

    // Holders of P2 over time, with names and dates.
    const QList<Assignment> june = PostHoldersInMonth(d, s("P2"), s("201906"));
    ASSERT_EQ(june.size(), 1);
    EXPECT_EQ(june[0].employeeName, s("张伟"));
    // The assignment comes back with its own dates, not cut to the month asked for.
    EXPECT_EQ(june[0].end, QDate(2019, 6, 15));
    const QList<Assignment> july = PostHoldersOn(d, s("P2"), QDate(2019, 7, 1));
    ASSERT_EQ(july.size(), 1);
    EXPECT_EQ(july[0].employeeNo, s("E2"));
    // An open assignment has a NULL end, which arrives as an invalid QDate.
    EXPECT_FALSE(july[0].end.isValid());
    EXPECT_EQ(PostHoldersOn(d, s("P2"), QDate(2019, 6, 20)).size(), 0);

    // The conditions embed in other queries with their two bound values.
    EXPECT_EQ(d.scalar(s("SELECT count(*) FROM 岗位员工new a WHERE ") + heldOnDateCondition(s("a")),
                       {QDate(2021, 1, 1), QDate(2021, 1, 1)}).toInt(), 4);
    // By day, four of the six assignments count on 2021-01-01: E1's on P2 ended in 2019 and E4's
    // on P6 ends that very day. By month, E4's counts as well, which makes five, because its end
    // falls in 202101 even though it is the first of the month. Each condition holds two
    // placeholders, so the same value is bound twice.
    EXPECT_EQ(d.scalar(s("SELECT count(*) FROM 岗位员工new a WHERE ") + heldInMonthCondition(d.engine(), s("a")),
                       {s("202101"), s("202101")}).toInt(), 5);
}

// Head posts are chosen by the dates of the post itself. P6 runs from 2010 to 2021-01-01 and P1
// from 2015 onwards, so D2 has two heads from 2015-01-01 until the day before P6 ends.
TEST_F(OrgTest, DepartmentHeadOnDateAndPresentHead)
{
    auto codes = [](const QList<PostInfo> &l) {
        QStringList out;
        for (const PostInfo &p : l)
            out << p.postNo;
        return out;
    };
    EXPECT_EQ(codes(DeptHeadPostsOn(d, s("D2"), QDate(2014, 12, 31))), QStringList({s("P6")}));
    EXPECT_EQ(codes(DeptHeadPostsOn(d, s("D2"), QDate(2015, 1, 1))), QStringList({s("P1"), s("P6")}));
    EXPECT_EQ(codes(DeptHeadPostsOn(d, s("D2"), QDate(2021, 1, 1))), QStringList({s("P1")}));
    EXPECT_EQ(codes(PresentDeptHeadPosts(d, s("D2"))), QStringList({s("P1")}));
    // D4 does have an open post, P4, but it is not marked as head.
    EXPECT_TRUE(PresentDeptHeadPosts(d, s("D4")).isEmpty());

    const QList<PostInfo> old = DeptHeadPostsOn(d, s("D2"), QDate(2012, 6, 1));
    ASSERT_EQ(old.size(), 1);
    EXPECT_EQ(old[0].holderName, s("赵磊"));
    EXPECT_EQ(old[0].holderEnglishName, s("赵磊-en"));
    // The end lies years after the day asked about: the row is returned as it stands today, with
    // its later end and reason.
    EXPECT_EQ(old[0].end, QDate(2021, 1, 1));
    EXPECT_EQ(old[0].endReason, s("撤销"));
    EXPECT_TRUE(old[0].deptHead);
}

TEST_F(OrgTest, CurrentParentInBothReadings)
{
    struct Case {
        QString dept;
        QString latest; // greatest 起始日期
        QString open;   // 终止日期 IS NULL
    } cases[] = {
        {s("D1"), s(""), s("")},     // NULL parent
        {s("D2"), s("D1"), s("D1")},
        {s("D3"), s("D1"), s("D1")}, // moved: the earlier row is ignored
        {s("D4"), s(""), s("")},     // no row at all
        {s("D5"), s("D2"), s("D1")}, // the latest row is closed: the readings differ
        {s("D6"), s(""), s("")},
    };
    // Each map holds the parents of all departments under one reading; the loop checks that it
    // agrees with the single lookup.
    const auto latest = CurrentParentDepts(d, ParentReading::LatestStart);
    const auto open = CurrentParentDepts(d, ParentReading::OpenRow);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dept.toStdString());
        EXPECT_EQ(CurrentParentDept(d, c.dept, ParentReading::LatestStart), c.latest);
        EXPECT_EQ(CurrentParentDept(d, c.dept, ParentReading::OpenRow), c.open);
        EXPECT_EQ(latest.value(c.dept), c.latest);
        EXPECT_EQ(open.value(c.dept), c.open);
    }
    // value() gives an empty text both for a missing key and for a stored empty parent, so the
    // loop cannot tell D4 from D1. Only contains() can.
    EXPECT_FALSE(latest.contains(s("D4")));
    EXPECT_TRUE(latest.contains(s("D1")));
}

TEST_F(OrgTest, MenuRightsComeInAscendingPopedom)
{
    // A group reaches a post only through a row with 授权 1; a row with 0 is the same as none.
    auto grant = [&](const QString &group, const QString &postNo, int granted) {
        exec(s("INSERT INTO 岗位权限设置 (组代号, 岗位代号, 授权) VALUES (?, ?, ?)"), {group, postNo, granted});
    };
    auto right = [&](const QString &group, const QVariant &form, const QVariant &popedom) {
        exec(s("INSERT INTO GroupPrivilege (GroupID, FormName, Popedom) VALUES (?, ?, ?)"), {group, form, popedom});
    };
    // 办公 is in both groups granted to P1, with 1 here and 0 in G2, so the order of the rights
    // decides which value remains.
    right(s("G1"), s("办公"), 1);
    right(s("G1"), s("报销单填报"), 1);
    right(s("G2"), s("办公"), 0);
    right(s("G2"), s("工作日志"), 0);
    right(s("G3"), s("合同会签"), 1);
    right(s("G4"), s("预算计划审批"), 1);
    grant(s("G1"), s("P1"), 1);
    grant(s("G2"), s("P1"), 1);
    grant(s("G3"), s("P1"), 0); // not granted
    grant(s("G4"), s("P2"), 1); // another post

    const QList<MenuRight> rights = MenuRightsOfPost(d, s("P1"));
    // G1 and G2 give two rights each, and duplicates are kept: 办公 appears twice. The two zeros
    // come first, then the two ones; the order among equal values is not checked.
    ASSERT_EQ(rights.size(), 4);
    EXPECT_FALSE(rights[0].enabled);
    EXPECT_FALSE(rights[1].enabled);
    EXPECT_TRUE(rights[2].enabled);
    EXPECT_TRUE(rights[3].enabled);
    // Applied in order, the last value of an item is the largest one.
    QHash<QString, bool> applied;
    // 办公 is set to false by G2's row and then to true by G1's; in descending order it would end up
    // switched off.
    for (const MenuRight &m : rights) {
        EXPECT_FALSE(m.hasNull);
        applied[m.formName] = m.enabled;
    }
    EXPECT_EQ(applied, (QHash<QString, bool>{{s("办公"), true}, {s("报销单填报"), true}, {s("工作日志"), false}}));

    EXPECT_TRUE(MenuRightsOfPost(d, s("P1' OR '1'='1")).isEmpty());
    EXPECT_TRUE(MenuRightsOfPost(d, s("P9")).isEmpty());

    // A NULL Popedom, or a number other than 1, as it comes.
    right(s("G4"), s("签报审批"), QVariant(QMetaType::fromType<int>()));
    // Values other than 0 are not reduced to 1 in the table, and 2 has to count as enabled too.
    right(s("G4"), s("工资单审批"), 2);
    const QList<MenuRight> p2 = MenuRightsOfPost(d, s("P2"));
    ASSERT_EQ(p2.size(), 3);
    int nulls = 0;
    // Rows are found by name rather than by index, because databases differ on whether a NULL
    // sorts first or last.
    for (const MenuRight &m : p2) {
        nulls += m.hasNull ? 1 : 0;
        if (m.formName == s("工资单审批")) {
            EXPECT_TRUE(m.enabled);
        }
    }
    EXPECT_EQ(nulls, 1);
}

TEST_F(OrgTest, NonDailyRightNeedsAnOpenRowWithRightOne)
{
    struct Case {
        const char *who;
        int right;
        QVariant end;
    } rows[] = {
        {"E1", 1, QVariant()},           // holds it
        {"E1", 1, QVariant()},           // twice means the same
        {"E2", 0, QVariant()},           // right 0
        {"E3", 1, QDate(2022, 1, 1)},    // ended
    };
    // The rights are granted by rows alone: one open row with 权限 1 is enough, and a second one
    // changes nothing.
    for (const Case &c : rows)
        exec(s("INSERT INTO 非日常部门权限 (工号, 权限, 终止日期) VALUES (?, ?, ?)"),
             {s(c.who), c.right, c.end.isValid() ? c.end : QVariant(QMetaType::fromType<QDate>())});
    EXPECT_TRUE(HoldsNonDailyRight(d, s("E1")));
    EXPECT_FALSE(HoldsNonDailyRight(d, s("E2")));
    EXPECT_FALSE(HoldsNonDailyRight(d, s("E3")));
    EXPECT_FALSE(HoldsNonDailyRight(d, s("E4")));
    // The name gives no right by itself: without a row the answer is false.
    EXPECT_FALSE(HoldsNonDailyRight(d, s("超级用户")));
}

TEST_F(OrgTest, NameLookups)
{
    // An unknown number gives an empty text rather than an error, so a caller cannot tell it from
    // a holder who is not on staff, as with P5 and P9.
    EXPECT_EQ(PostHolderName(d, s("P1")), s("张伟"));
    EXPECT_EQ(PostHolderName(d, s("P5")), s("")) << "holder not on staff: empty name";
    EXPECT_EQ(PostHolderName(d, s("P9")), s(""));
    EXPECT_EQ(EmployeeName(d, s("E3")), s("王芳"));
    EXPECT_EQ(EmployeeName(d, s("E9")), s(""));
    // D3 has ended but keeps its name, so older records can still be shown with it.
    EXPECT_EQ(DeptName(d, s("D3")), s("翠湖苑服务中心"));
    EXPECT_EQ(DeptName(d, s("D9")), s(""));
    EXPECT_EQ(PostName(d, s("P4")), s("审计员"));
    // D1 is a department number; the post lookup must not find it.
    EXPECT_EQ(PostName(d, s("D1")), s(""));

    const auto p5 = FindPost(d, s("P5"));
    ASSERT_TRUE(p5.has_value());
    // The holder's number comes from the post row and survives although no staff row matches; an
    // inner join to the staff table would lose the whole post.
    EXPECT_EQ(p5->holderNo, s("X9"));
    EXPECT_EQ(p5->holderName, s(""));
    EXPECT_EQ(p5->deptNo, s("D2"));
    EXPECT_FALSE(p5->end.isValid());
    // Unlike the name lookups, FindPost does tell an unknown post, by an empty optional, from a
    // post whose holder has no name.
    EXPECT_FALSE(FindPost(d, s("P9")).has_value());
}

} // namespace

// Small-works routing data: the approver's post list with delegations, the
// category modes and the approval identity of a step.
#include "approvals/smallworks/works_projects.h"
#include "approvals/smallworks/works_routing.h"
#include "common/schema.h"
#include "testdb.h"

#include <gtest/gtest.h>
#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup, so it has to sit in the global
// namespace beside QString. Failures then print readable text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace approvals::smallworks;

namespace {

// The organisation and small works tables with two departments, three
// members of staff and five posts.
const testsupport::Prepared &WorksRoutingTestTables()
{
    // Built once on the first call and kept for the whole run, since the fixtures hold on to the
    // reference.
    static const testsupport::Prepared p{QStringLiteral("works_routing"), [](const db::Db &d) {
        common::CreateOrgTables(d);
        CreateSmallWorksTables(d);
        // The first element names the type and the bare braces after it convert to it, so at least
        // one must stay spelled out.
        for (auto [no, name] : {std::pair{"D1", "物业运营部"}, {"D2", "翠湖苑服务中心"}})
            d.exec("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES (?, ?)", {no, name});
        // Two holders share one name: 陈志强.
        for (auto [no, name] : {std::pair{"1004", "陈志强"}, {"2004", "陈志强"}, {"1010", "林涛"}})
            d.exec("INSERT INTO 员工档案 (工号, 姓名) VALUES (?, ?)", {no, name});
        // User 1004 holds P021 and P030, the namesake 2004 holds P040, and P036 has no holder. The
        // tests below depend on this spread; the holder is a QVariant so that it can be NULL.
        for (auto [post, name, dept, holder] :
             {std::tuple{"P021", "物业运营部经理", "D1", QVariant("1004")}, {"P030", "丽景湾服务中心经理", "D2", QVariant("1004")},
              {"P022", "翠湖苑服务中心经理", "D2", QVariant("1010")}, {"P040", "工程主管", "D1", QVariant("2004")},
              {"P036", "收费员", "D2", QVariant()}})
            d.exec("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES (?, ?, ?, ?)",
                   {post, name, dept, holder});
    }, true};
    return p;
}

// Organisation rows are shared content, while delegations, categories and projects are added by
// the test that needs them.
class WorksRoutingTest : public ::testing::Test {
protected:
    // Must stay above d, because members are initialised in declaration order and db::main() is
    // called for d.
    testsupport::TestDatabase tdb{WorksRoutingTestTables()};
    db::Db d = db::main();
    // A fixed moment keeps the delegation periods independent of the real date. At ten in the
    // morning, a delegation that ends on this date is expected to be over.
    const QDateTime now{QDate(2026, 11, 20), QTime(10, 0)};

    // The tables and rows come with the content.
    void SetUp() override {}
    // The first post hands its approvals of the given kind to the second between the two dates.
    // Nothing is checked here, so periods already over or not yet begun can be entered.
    void delegate(const QString &from, const QString &to, const QString &kind, const QDate &start, const QDate &end)
    {
        d.exec("INSERT INTO 权限委托设置 (岗位, 受委托岗位, 委托类型, 委托开始日期, 委托结束日期) VALUES (?, ?, ?, ?, ?)",
               {from, to, kind, start, end});
    }
};

} // namespace

TEST_F(WorksRoutingTest, ApproverPostsAreOwnPostsThenTheDelegatingOnesInForce)
{
    EXPECT_TRUE(ApproverPosts(d, "9999", now).isEmpty());
    EXPECT_EQ(ApproverPosts(d, "1004", now), QStringList({"P021", "P030"}));

    const QDate today = now.date();
    // P030 belongs to user 1004 and the period runs from 17 to 23 November, so P022 joins the
    // list.
    delegate("P022", "P030", "工程立项审批", today.addDays(-3), today.addDays(3));
    delegate("P040", "P021", "工程立项审批", today.addDays(-9), today);        // ended today
    delegate("P036", "P021", "工程立项审批", today.addDays(1), today.addDays(9)); // not yet
    delegate("P040", "P021", "报销单审批", today.addDays(-3), today.addDays(3));  // another kind
    // The delegated post comes after the user's own. P040 stands in two rows that must not count,
    // so its absence covers both the end date and the kind; P036 covers the start date.
    EXPECT_EQ(ApproverPosts(d, "1004", now), QStringList({"P021", "P030", "P022"}));
    // A user without posts gets none, delegations notwithstanding.
    delegate("P022", "P999", "工程立项审批", today.addDays(-3), today.addDays(3));
    EXPECT_TRUE(ApproverPosts(d, "9999", now).isEmpty());
}

TEST_F(WorksRoutingTest, CategoriesCarryTheirApprovalMode)
{
    d.exec("INSERT INTO 零星工程项目类别 (类别, 平行) VALUES ('公共设施维修', 1)");
    d.exec("INSERT INTO 零星工程项目类别 (类别, 平行) VALUES ('绿化改造', 0)");
    d.exec("INSERT INTO 零星工程项目类别 (类别, 平行) VALUES ('房屋修缮', NULL)");
    // The list is loaded once and IsParallel searches it. The row with a NULL mode is still
    // loaded, and it reads as not parallel, just like a category missing from the list.
    const auto cats = Categories(d);
    ASSERT_EQ(cats.size(), 3);
    EXPECT_TRUE(IsParallel(cats, "公共设施维修"));
    EXPECT_FALSE(IsParallel(cats, "绿化改造"));
    EXPECT_FALSE(IsParallel(cats, "房屋修缮"));
    EXPECT_FALSE(IsParallel(cats, "未知类别"));
}

TEST_F(WorksRoutingTest, IdentityComparesJobNumbersNotNames)
{
    // The caption is filled only when the post exists and someone else, or nobody, holds it. For
    // the unknown P404, own stays true while found is false, so own alone does not show that the
    // user holds the post. P036 keeps a trailing space where the name would stand.
    const struct {
        const char *post, *user;
        bool found, own;
        const char *caption, *holderNo;
    } cases[] = {
        {"P021", "1004", true, true, "", "1004"},
        // A namesake holds the post: not the user's own step.
        {"P040", "1004", true, false, "你现在的审批身份：物业运营部 工程主管 陈志强", "2004"},
        {"P022", "1004", true, false, "你现在的审批身份：翠湖苑服务中心 翠湖苑服务中心经理 林涛", "1010"},
        // No holder: nobody to record.
        {"P036", "1004", true, false, "你现在的审批身份：翠湖苑服务中心 收费员 ", ""},
        {"P404", "1004", false, true, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.post);
        const auto id = IdentityOf(d, c.post, c.user);
        EXPECT_EQ(id.found, c.found);
        EXPECT_EQ(id.own, c.own);
        EXPECT_EQ(id.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(id.holderNo, QString::fromUtf8(c.holderNo));
    }
}

TEST_F(WorksRoutingTest, ListsHistoryAndFilesShowTheirDatesEmptyValuesAndOrder)
{
    // Half an hour before midnight: a shift to a later time zone or any rounding up would show the
    // 19th instead of the 18th.
    const QDateTime applied(QDate(2026, 11, 18), QTime(23, 30));
    // No address is given, and the list must show it as an empty string.
    d.exec("INSERT INTO 零星工程立项记录 (立项编号, 工程名称, 对应管理处, 申报日期) VALUES ('LX-1', '屋面防水', '01', ?)",
           {applied});
    d.exec("INSERT INTO 零星工程立项记录 (立项编号, 工程名称, 申报日期, 审批日期, 审批通过) VALUES ('LX-2', '道闸', ?, ?, 0)",
           {applied, QDateTime(QDate(2026, 11, 19), QTime(17, 0))});
    // The person, date, result and opinion are QVariants so that an undecided step can leave them
    // NULL. The deciding right is fixed at 0.
    auto step = [&](const char *no, int seq, const char *dept, const char *post, const QVariant &who,
                    const QVariant &whoNo, const QVariant &when, const QVariant &agreed, const QVariant &opinion) {
        d.exec("INSERT INTO 零星工程审批表 (编号, 序, 部门, 岗位, 决策, 审批人, 审批人工号, 审批日期, 同意, 审批意见)"
               " VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?)",
               {QString::fromUtf8(no), seq, QString::fromUtf8(dept), QString::fromUtf8(post), who, whoNo, when, agreed,
                opinion});
    };
    const QVariant none;
    step("LX-1", 1, "D1", "P021", "陈志强", "1004", QDateTime(QDate(2026, 11, 19), QTime(8, 5, 9)), 1, "同意");
    step("LX-1", 2, "D2", "P022", none, none, none, none, none);
    step("LX-1", 3, "D2", "P036", none, none, none, none, none);
    step("LX-2", 1, "D1", "P021", "陈志强", "1004", QDateTime(QDate(2026, 11, 19), QTime(17, 0)), 0, "先报保险");

    // Pending at the post, decided by the user newest first.
    const ProjectLists lists = LoadLists(d, {"P022"}, "1004");
    ASSERT_EQ(lists.pending.size(), 1);
    EXPECT_EQ(lists.pending[0].number, "LX-1");
    EXPECT_EQ(lists.pending[0].post, "P022");
    EXPECT_EQ(lists.pending[0].appliedOn, "2026-11-18");
    EXPECT_EQ(lists.pending[0].office, "01");
    EXPECT_EQ(lists.pending[0].address, "");
    ASSERT_EQ(lists.decided.size(), 2);
    // Both decisions fall on 19 November, at 17:00 and 08:05:09, so the order needs the time of
    // day and not just the date.
    EXPECT_EQ(lists.decided[0].number, "LX-2");
    EXPECT_EQ(lists.decided[0].finishedOn, "2026-11-19");
    EXPECT_EQ(lists.decided[0].passed, "0");
    EXPECT_EQ(lists.decided[0].opinion, "先报保险");
    EXPECT_EQ(lists.decided[1].number, "LX-1");
    // An unfinished project has an empty date and an empty result, whereas a rejected one shows
    // "0". The title depends on telling them apart.
    EXPECT_EQ(lists.decided[1].finishedOn, "");
    EXPECT_EQ(lists.decided[1].passed, "");
    EXPECT_EQ(DecidedSheetTitle(lists.decided[1]), "工程立项审批单 [审批中]");

    // The history: the decided step to the second, the post holder of an
    // undecided step, an empty name where the post has no holder.
    const QList<HistoryRow> h = History(d, "LX-1");
    ASSERT_EQ(h.size(), 3);
    EXPECT_EQ(h[0].who, "物业运营部 物业运营部经理 陈志强");
    EXPECT_EQ(h[0].date, "2026-11-19 08:05:09");
    EXPECT_EQ(h[0].result, "同意");
    EXPECT_EQ(h[0].opinion, "同意");
    EXPECT_EQ(h[1].who, "翠湖苑服务中心 翠湖苑服务中心经理 林涛");
    // An undecided step carries the waiting text in its date column and leaves the result empty.
    EXPECT_EQ(h[1].date, "等待审批");
    EXPECT_EQ(h[1].result, "");
    EXPECT_EQ(h[2].who, "翠湖苑服务中心 收费员 ");
    // A stored 0 reads as disagreement, while the NULL of an open step gave an empty result above,
    // so the two must not be merged.
    EXPECT_EQ(History(d, "LX-2")[0].result, "不同意");

    // Files: those without a step first, then by step.
    for (auto [name, seq] : {std::pair{"b.doc", QVariant(2)}, {"a.pdf", QVariant()}, {"c.xls", QVariant(1)}})
        d.exec("INSERT INTO 零星工程附件 (编号, 性质, 附件名称, 序) VALUES ('LX-1', '审批', ?, ?)", {QString::fromUtf8(name), seq});
    // The rows went in as b, a, c and must come out as a, c, b, which is neither insertion nor
    // name order. Database engines differ in where a plain ORDER BY puts NULL, so the leading
    // place of the file without a step needs checking.
    const QList<FileRow> files = Files(d, "LX-1");
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0].name, "a.pdf");
    EXPECT_EQ(files[0].seq, "");
    EXPECT_EQ(files[1].name, "c.xls");
    EXPECT_EQ(files[1].seq, "1");
    EXPECT_EQ(files[2].seq, "2");
    EXPECT_EQ(files[2].kind, "审批");
    EXPECT_GT(files[2].id, 0);
}

/*
 * Runs the shared look-ups against the test database: the server's time, posts that delegate their
 * rights, the text form of post lists, a department's category and the special audit flag. The
 * tests insert rows through d, call the functions and compare their results, while dialogs records
 * the messages that would have been shown. Some functions take their input from globals such as
 * SessionDeptNo and SessionPostNo, so those must be set before the call. The workstation clock is
 * global too and has to be put back once a test has replaced it.
 */
#include "common/lookups.h"

#include "common/dialect.h"
#include "platform/clock.h"
#include "lost_session.h"
#include "services_fixture.h"

#include <QSqlDatabase>

namespace {

using LookupsTest = ServicesTest;

TEST_F(LookupsTest, ServerDateComesFromTheServerNotTheWorkstationClock)
{
    // Sets the workstation to the last second of 1999, so a date taken from it cannot be mistaken
    // for the server's.
    platform::setClock([] { return QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)); });
    const QDateTime server = d.queryOne(QStringLiteral("SELECT %1 AS t").arg(db::sql::serverNow(d.engine())))
                                 ->dateTime(QStringLiteral("t"));
    const QDate date = GetServerDate();
    const QDateTime dateTime = GetServerDateTime();
    // Restored before the first ASSERT, which leaves the test when it fails and would otherwise
    // pass the false clock on to later tests.
    platform::setClock({});
    ASSERT_TRUE(date.isValid());
    // One day of leeway, because midnight may pass between the two statements.
    EXPECT_LE(std::abs(server.date().daysTo(date)), 1);
    EXPECT_NE(date.year(), 1999);
    EXPECT_LT(std::abs(server.secsTo(dateTime)), 5);
    EXPECT_EQ(dateTime.time().msec(), 0);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The connection lost (the server ended its session, or it was closed): the
// server's time is read again on a new session, without a box. Out of reach:
// each call says the sentence alone, with its icon and title, and gives an
// empty time; once the database is back the next call reads it.
TEST_F(LookupsTest, ServerTimeIsReadAgainOnANewSessionOrSaysTheSentenceAlone)
{
    for (const testsupport::Lost lost : {testsupport::Lost::Session, testsupport::Lost::Unreachable}) {
        SCOPED_TRACE(testsupport::LostName(lost));
        dialogs.clear();
        // A lost session can be replaced by a new one, so both calls must succeed silently; an
        // unreachable database must make both fail.
        const bool reachable = lost == testsupport::Lost::Session;
        testsupport::LostDatabase gone(tdb, lost);
        EXPECT_EQ(GetServerDate().isValid(), reachable);
        EXPECT_EQ(GetServerDateTime().isValid(), reachable);
        if (reachable) {
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
            continue;
        }
        // One message for each call. They share text and icon but not the title: GetServerDate
        // uses 提示 and GetServerDateTime the application's title.
        ASSERT_EQ(dialogs.messages.size(), 2);
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
        EXPECT_EQ(dialogs.messages[1].title, ui::applicationTitle());
        for (const ui::Message &m : dialogs.messages) {
            EXPECT_EQ(m.text, db::ConnectionLostText());
            EXPECT_EQ(m.icon(), ui::Icon::Information);
        }
        gone.restore();
        EXPECT_TRUE(GetServerDate().isValid());
        EXPECT_TRUE(GetServerDateTime().isValid());
        // Still the two messages from before, so the successful calls after restore() added none.
        EXPECT_EQ(dialogs.messages.size(), 2);
    }
}

class DelegationTest : public ServicesTest {
protected:
    // A fixed moment handed to DelegatingPostsAt, so the limits of the window can be tested to the
    // second without regard to the real time.
    const QDateTime now{QDate(2024, 5, 20), QTime(10, 0, 0)};
    void delegate(const QString &from, const QString &to, const QString &kind, const QVariant &start, const QVariant &end)
    {
        d.exec(QStringLiteral("INSERT INTO 权限委托设置 (岗位, 受委托岗位, 委托类型, 委托开始日期, 委托结束日期)"
                              " VALUES (?, ?, ?, ?, ?)"),
               {from, to, kind, start, end});
    }
};

// A delegation is in force when start <= now < end. With now at 10:00:00, one that starts at
// 10:00:00 counts, one that ends at 10:00:00 does not, and one that ends at 10:00:01 does. A bare
// end date means midnight at the start of that day, so 2024-05-20 is already over at 10:00. A null
// end is not read as open-ended.
TEST_F(DelegationTest, WindowIsHalfOpenAndKindAndTargetMustMatch)
{
    const QString doc = common::delegation::Documents;
    struct Case {
        const char *from;
        QVariant start, end;
        const char *kind;
        const char *to;
        bool inForce;
    } cases[] = {
        {"P_START_NOW", now, now.addDays(1), "Tavrin", "B", true},
        {"P_END_NOW", now.addDays(-1), now, "Tavrin", "B", false},
        {"P_END_LATER", now.addDays(-1), now.addSecs(1), "Tavrin", "B", true},
        {"P_FUTURE", now.addSecs(1), now.addDays(3), "Tavrin", "B", false},
        {"P_BARE_DATE_END", QDate(2024, 5, 1), QDate(2024, 5, 20), "Tavrin", "B", false},
        {"P_OTHER_KIND", now.addDays(-1), now.addDays(1), "报销单审批", "B", false},
        {"P_OTHER_TARGET", now.addDays(-1), now.addDays(1), "Tavrin", "Z", false},
        {"P_NULL_END", now.addDays(-1), QVariant(), "Tavrin", "B", false},
    };
    // All rows go in before the single query, and each has its own delegating post, so the result
    // shows exactly which rows were picked.
    for (const Case &c : cases)
        delegate(QString::fromUtf8(c.from), QString::fromUtf8(c.to), QString::fromUtf8(c.kind), c.start, c.end);
    const QStringList got = common::DelegatingPostsAt(d, doc, {QStringLiteral("A"), QStringLiteral("B")}, now);
    for (const Case &c : cases)
        EXPECT_EQ(got.contains(QString::fromUtf8(c.from)), c.inForce) << c.from;
}

TEST_F(DelegationTest, PostListsGoInAndComeOutQuotedAndCommaJoined)
{
    // GetDelegatingPosts takes no time argument, so the windows are laid around the server's time:
    // P1 and P2 are open for a day either side, and P3 ended a day ago.
    const QDateTime server = common::ServerDateTime(d);
    delegate(QStringLiteral("P1"), QStringLiteral("B"), common::delegation::ExpenseApproval, server.addDays(-1), server.addDays(1));
    delegate(QStringLiteral("P2"), QStringLiteral("A"), common::delegation::ExpenseApproval, server.addDays(-1), server.addDays(1));
    delegate(QStringLiteral("P3"), QStringLiteral("A"), common::delegation::ExpenseApproval, server.addDays(-3), server.addDays(-1));
    // P1 delegates to B and P2 to A, yet P1 comes first, so the order of the result does not
    // follow the order of the posts asked for.
    EXPECT_EQ(GetDelegatingPosts(common::delegation::ExpenseApproval, QStringLiteral("'A','B'")), QStringLiteral("'P1','P2'"));
    EXPECT_EQ(GetDelegatingPosts(common::delegation::ExpenseApproval, QStringLiteral("'B'")), QStringLiteral("'P1'"));
    EXPECT_EQ(GetDelegatingPosts(common::delegation::ExpenseApproval, QStringLiteral("'C'")), QString());
    EXPECT_EQ(GetDelegatingPosts(common::delegation::BudgetAdjustment, QStringLiteral("'A','B'")), QString());
    // An empty list has no delegations instead of an invalid statement.
    EXPECT_EQ(GetDelegatingPosts(common::delegation::ExpenseApproval, QString()), QString());
    // Text that would break out of an IN list stays one bound code.
    EXPECT_EQ(GetDelegatingPosts(common::delegation::ExpenseApproval, QStringLiteral("'Z') OR (1=1")), QString());
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 权限委托设置")).toInt(), 3);
}

TEST(PostList, ParsesAndFormatsQuotedCodes)
{
    struct Case {
        QString text;
        QStringList codes;
    } cases[] = {
        {QStringLiteral("'A','B'"), {QStringLiteral("A"), QStringLiteral("B")}},
        {QStringLiteral(" 'A' , N'甲01' "), {QStringLiteral("A"), QStringLiteral("甲01")}},
        {QStringLiteral("'O''Brien'"), {QStringLiteral("O'Brien")}},
        {QStringLiteral("'a,b','c'"), {QStringLiteral("a,b"), QStringLiteral("c")}},
        {QStringLiteral("A, B,,"), {QStringLiteral("A"), QStringLiteral("B")}},
        {QStringLiteral("''"), {QString()}},
        {QString(), {}},
        {QStringLiteral("'X') OR 1=1 --"), {QStringLiteral("X")}},
    };
    // Text after a closing quote that is not a further code is dropped: "'X') OR 1=1 --" gives X
    // alone.
    for (const Case &c : cases)
        EXPECT_EQ(common::ParsePostList(c.text), c.codes) << c.text.toStdString();
    const QStringList codes{QStringLiteral("A"), QStringLiteral("O'Brien"), QStringLiteral("a,b")};
    EXPECT_EQ(common::FormatPostList(codes), QStringLiteral("'A','O''Brien','a,b'"));
    // Holds even for codes with a quote or a comma, because formatting doubles the quote and wraps
    // each code in quotes.
    EXPECT_EQ(common::ParsePostList(common::FormatPostList(codes)), codes);
    EXPECT_EQ(common::FormatPostList({}), QString());
    EXPECT_EQ(common::Placeholders(3), QStringLiteral("?,?,?"));
}

// A null category, an unknown department and a code with SQL in it all give the same empty result,
// so a caller cannot tell these cases apart.
TEST_F(LookupsTest, DeptCategoryIsEmptyForUnknownOrNullCategory)
{
    d.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 职能部门类别代号) VALUES ('01', '办公室', 'K1')"));
    d.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('02', '无类别')"));
    EXPECT_EQ(GetDeptCategory(QStringLiteral("01")), QStringLiteral("K1"));
    EXPECT_EQ(GetDeptCategory(QStringLiteral("02")), QString());
    EXPECT_EQ(GetDeptCategory(QStringLiteral("99")), QString());
    EXPECT_EQ(GetDeptCategory(QStringLiteral("01' OR '1'='1")), QString());
}

TEST_F(LookupsTest, SpecialAuditFlagNeedsDepartmentPostAndKind)
{
    // A null post stands for a row that covers the whole department.
    auto right = [&](const QString &kind, const QString &dept, const QVariant &post) {
        d.exec(QStringLiteral("INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES (?, ?, ?)"), {kind, dept, post});
    };
    right(QStringLiteral("Tavrin"), QStringLiteral("D1"), QStringLiteral("P1"));
    right(QStringLiteral("Tavrin"), QStringLiteral("D2"), QVariant());
    right(QStringLiteral("报销单"), QStringLiteral("D3"), QStringLiteral("P3"));
    struct Case {
        const char *dept, *post;
        bool flag;
    } cases[] = {
        {"D1", "P1", true},
        {"D1", "P9", false},  // another post of the department
        {"D2", "P2", false},  // a whole-department row does not match
        {"D3", "P3", false},  // another kind
        {"D9", "P1", false},  // the post in another department
        {"", "", false},      // the built-in super user
    };
    for (const Case &c : cases) {
        SessionDeptNo = QString::fromUtf8(c.dept);
        SessionPostNo = QString::fromUtf8(c.post);
        // Set to the opposite of what is expected, so a load that leaves the flag untouched fails
        // in the true and the false cases alike.
        SpecialAuditFlag = !c.flag;
        LoadSpecialAuditFlag();
        EXPECT_EQ(SpecialAuditFlag, c.flag) << c.dept << "/" << c.post;
    }
    // The department-wide reading (claim query) counts every row of the kind.
    EXPECT_TRUE(common::HoldsSpecialAuditRight(d, QStringLiteral("报销单"), QStringLiteral("D3")));
    // D1 does have a row, but under the kind Tavrin, so the kind still has to match when the post
    // is ignored.
    EXPECT_FALSE(common::HoldsSpecialAuditRight(d, QStringLiteral("报销单"), QStringLiteral("D1")));
}

// The flag may only be assigned once the query has succeeded. If it were cleared first, a failed
// load would take away a right the user already had in this session.
TEST_F(LookupsTest, FailedSpecialAuditLoadLeavesTheFlag)
{
    SessionDeptNo = QStringLiteral("D1");
    SessionPostNo = QStringLiteral("P1");
    SpecialAuditFlag = true;
    d.exec(QStringLiteral("DROP TABLE 专项审核权限表"));
    EXPECT_THROW(LoadSpecialAuditFlag(), db::Error);
    EXPECT_TRUE(SpecialAuditFlag);
}

} // namespace

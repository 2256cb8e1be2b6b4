// The claim approval query: the right, states and periods on a given
// server date, the sheet with seven lines and the total of all.
#include "approval_fixture.h"
#include "expenses/approval/claim_query.h"

using namespace expenses;
using namespace expenses::approval;

namespace {

// These tests check who may query claims, which claims a filter finds and what the sheet of one
// claim holds. Claims are written straight to the database, and the current day is passed in as 20
// May 2011, so the periods do not depend on the real clock. The helper returns IDs in query order,
// so the comparisons also check sorting.
class QueryTest : public ApprovalTest {
protected:
    QList<qint64> ids(const QueryFilter &f, QDate today = QDate(2011, 5, 20))
    {
        QList<qint64> out;
        for (const QueriedClaim &c : LoadQueriedClaims(d, f, today))
            out << c.claimId;
        return out;
    }
};

TEST_F(QueryTest, TheRightOfAPostGrantsThatPostOnly)
{
    EXPECT_FALSE(HoldsClaimQueryRight(d, QStringLiteral("0203"), QStringLiteral("P02A")));
    d.exec(QStringLiteral("INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('报销单', '0203', 'P02H')"));
    EXPECT_TRUE(HoldsClaimQueryRight(d, QStringLiteral("0203"), QStringLiteral("P02H")));
    EXPECT_FALSE(HoldsClaimQueryRight(d, QStringLiteral("0203"), QStringLiteral("P02A")));
    // A row without a post covers the whole department, so the post refused just above now holds
    // the right.
    d.exec(QStringLiteral("INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('报销单', '0203', NULL)"));
    EXPECT_TRUE(HoldsClaimQueryRight(d, QStringLiteral("0203"), QStringLiteral("P02A")));
    d.exec(QStringLiteral("INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('Tavrin', '0101', NULL)"));
    // The row covers the whole department 0101 but has another type, so it gives no right to query
    // claims.
    EXPECT_FALSE(HoldsClaimQueryRight(d, QStringLiteral("0101"), QStringLiteral("P01A")));
}

TEST_F(QueryTest, StatesAndPeriodsOnAServerDateInMay)
{
    auto claim = [&](QDate date, QDateTime submitted, QDateTime decided, int approved) {
        ClaimInput s;
        s.claimDate = date;
        s.submitted = submitted;
        s.decided = decided;
        s.approved = approved;
        return makeClaim(s);
    };
    const QDateTime t(QDate(2011, 5, 1), QTime(9, 0));
    const qint64 inApproval = claim(QDate(2011, 5, 31), t, {}, 0);
    const qint64 unsent = claim(QDate(2011, 5, 2), {}, {}, -1);
    const qint64 approved = claim(QDate(2011, 4, 1), t, t, 1);
    const qint64 rejected = claim(QDate(2011, 1, 15), t, t, 0);
    const qint64 lastYear = claim(QDate(2010, 12, 31), t, {}, 0);
    const qint64 voided = claim(QDate(2011, 5, 3), {}, {}, -1);
    d.exec(QStringLiteral("UPDATE 报销单表 SET 作废日期 = ? WHERE 报销单ID = ?"), {t, voided});
    const qint64 noLines = claim(QDate(2011, 5, 4), {}, {}, -1);
    d.exec(QStringLiteral("DELETE FROM 报销单明细 WHERE 报销单ID = ?"), {noLines});

    const QString dept = QStringLiteral("0101");
    auto f = [&](const char *state, const char *period, QDate from = {}, QDate to = {}) {
        return QueryFilter{dept, QString::fromUtf8(state), QString::fromUtf8(period), from, to};
    };
    // The month is taken as a whole: a claim dated 31 May is found although the day passed in is
    // the 20th.
    EXPECT_EQ(ids(f("审批中", "当月")), QList<qint64>{inApproval});
    EXPECT_EQ(ids(f("未提交", "当月")), QList<qint64>{unsent});
    // The quarter of 20 May starts on 1 April, so a claim of that very day belongs to it. The
    // rejected claim of 15 January falls outside the quarter but inside the year.
    EXPECT_EQ(ids(f("审批通过", "当季")), QList<qint64>{approved});
    EXPECT_EQ(ids(f("审批未通过", "当季")), QList<qint64>{});
    EXPECT_EQ(ids(f("审批未通过", "当年")), QList<qint64>{rejected});
    // Sorted by claim date, oldest first. Even with no limit on state or period, the voided claim
    // and the one without lines are left out.
    EXPECT_EQ(ids(f("全部", "全部")), (QList<qint64>{lastYear, rejected, approved, unsent, inApproval}));
    // The end day counts whole; a start after the end lists nothing.
    EXPECT_EQ(ids(f("全部", "指定日期范围", QDate(2011, 5, 2), QDate(2011, 5, 31))), (QList<qint64>{unsent, inApproval}));
    EXPECT_TRUE(ids(f("全部", "指定日期范围", QDate(2011, 6, 1), QDate(2011, 5, 1))).isEmpty());
    const QueriedClaim first = LoadQueriedClaims(d, f("审批通过", "全部"), QDate(2011, 5, 20)).value(0);
    // The word shown differs from the filter's word: 审批通过 selects the claim, 审核通过 is displayed.
    EXPECT_EQ(first.stateWord, QStringLiteral("审核通过"));
    EXPECT_EQ(first.amount, Money::fromYuan(100));
}

TEST_F(QueryTest, ContractStateAndASheetOfMoreThanSevenLines)
{
    ClaimInput s;
    s.submitted = QDateTime(QDate(2011, 5, 1), QTime(9, 0));
    s.lines.clear();
    for (int i = 0; i < 9; ++i)
        s.lines.append({QStringLiteral("6601"), QStringLiteral("10"), QStringLiteral("1")});
    const qint64 id = makeClaim(s);
    d.exec(QStringLiteral("UPDATE 报销单表 SET 合同编号 = 'HT9' WHERE 报销单ID = ?"), {id});
    QueryFilter f{QStringLiteral("0101"), QStringLiteral("全部"), QStringLiteral("全部"), {}, {}};
    // The claim names a contract that has no record yet; it is still listed, with an empty
    // contract state.
    EXPECT_EQ(LoadQueriedClaims(d, f, QDate(2011, 5, 20)).value(0).contractState, QString());
    d.exec(QStringLiteral("INSERT INTO 合同信息 (合同编号, 合同状态) VALUES ('HT9', '履行中')"));
    const QueriedClaim c = LoadQueriedClaims(d, f, QDate(2011, 5, 20)).value(0);
    EXPECT_EQ(c.contractState, QStringLiteral("履行中"));
    // Nine lines of 10 with a tax of 1 give 90 and 9. The query keeps amount and tax apart, while
    // the sheet's total adds them to 99.
    EXPECT_EQ(c.amount, Money::fromYuan(90));
    EXPECT_EQ(c.tax, Money::fromYuan(9));
    const std::optional<SheetView> sheet = LoadSheetView(d, id);
    ASSERT_TRUE(sheet);
    // The loaded sheet keeps the lines beyond the seventh, so the total covers them too.
    EXPECT_EQ(sheet->lines.size(), 9);
    EXPECT_EQ(sheet->total(), Money::fromYuan(99));
}

} // namespace

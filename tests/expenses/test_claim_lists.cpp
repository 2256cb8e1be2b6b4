// The six state lists and their pages.
#include "claim_fixture.h"
#include "expenses/claim_lists.h"

#include <set>

using namespace expenses;

namespace {

// Stores claims with chosen dates and flags, then checks which state lists they fall into, in what
// order, and with what texts. A claim's state follows from its columns, so one claim may be in no
// list or in two. LoadStateLists reads all the lists together and ReadStateList reads one; the
// tests hold the two against each other. The last test cuts hand-made entries into pages and needs
// no stored claims. The three times below follow the course of a claim: submitted, decided, paid.
const QDateTime kSubmitted(QDate(2011, 5, 1), QTime(9, 0));
const QDateTime kDecided(QDate(2011, 5, 3), QTime(16, 30));
const QDateTime kPaid(QDate(2011, 5, 8), QTime(10, 0));
// Departments match by their whole code: 020301 begins with 0203 and is still outside this scope.
const QStringList kScope{QStringLiteral("0101"), QStringLiteral("0203")};

// A claim submitted and decided, with its 审批通过 flag (-1 NULL).
void decide(ClaimInput &s, int approved)
{
    s.submitted = kSubmitted;
    s.decided = kDecided;
    s.approved = approved;
}

class ListTest : public ClaimTest {
protected:
    // Returns a set because a claim may be in several lists or in none; IndexOfClaim gives a
    // negative index for a list that lacks it.
    std::set<ClaimState> statesOf(const StateLists &lists, qint64 id)
    {
        std::set<ClaimState> out;
        for (ClaimState s : AllClaimStates())
            if (IndexOfClaim(lists[s], id) >= 0)
                out.insert(s);
        return out;
    }
};

TEST_F(ListTest, EachClaimIsInTheStatesItsColumnsMeet)
{
    using S = ClaimState;
    // `input` changes a default claim and `states` names every list it must appear in; an empty
    // set means it is listed nowhere.
    struct Case {
        const char *name;
        std::function<void(ClaimInput &)> input;
        std::set<ClaimState> states;
    };
    // A voided claim and one without lines are in no list. A decided claim whose flag is NULL is
    // neither approved nor rejected, so it is in none either. The claim date plays no part: one
    // from 2001 is still listed as new.
    const QList<Case> cases = {
        {"saved", [](ClaimInput &) {}, {S::New}},
        {"voided", [](ClaimInput &s) { s.voided = kDecided; }, {}},
        {"without lines", [](ClaimInput &s) { s.lines.clear(); }, {}},
        {"authorised department", [](ClaimInput &s) { s.dept = QStringLiteral("0203"); }, {S::New}},
        {"outside the scope", [](ClaimInput &s) { s.dept = QStringLiteral("020301"); }, {}},
        {"in approval", [](ClaimInput &s) { s.submitted = kSubmitted; s.approved = 0; }, {S::InApproval}},
        {"approved", [](ClaimInput &s) { decide(s, 1); }, {S::Paying}},
        {"rejected", [](ClaimInput &s) { decide(s, 0); }, {S::Rejected}},
        {"decided, flag NULL", [](ClaimInput &s) { decide(s, -1); }, {}},
        {"returned by the cashier",
         [](ClaimInput &s) {
             decide(s, 1);
             s.refused = 1;
             s.refusedOn = kPaid;
         },
         {S::Refused}},
        {"returned, then paid",
         [](ClaimInput &s) {
             // No return date is set here, so the flag alone has to put the claim in Refused;
             // being paid as well does not take it out again.
             decide(s, 1);
             s.refused = 1;
             s.paid = kPaid;
         },
         {S::Refused, S::Paid}},
        {"paid",
         [](ClaimInput &s) {
             decide(s, 1);
             s.paid = kPaid;
         },
         {S::Paid}},
        {"dated years back", [](ClaimInput &s) { s.claimDate = QDate(2001, 1, 1); }, {S::New}},
    };
    // All the claims are stored before one single load, so each must find its lists with the
    // others present. The ids keep the order of `cases`, which the loop below relies on.
    QList<qint64> ids;
    for (const Case &c : cases) {
        ClaimInput s;
        c.input(s);
        ids << makeClaim(s);
    }
    const StateLists lists = LoadStateLists(d, kScope);
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(statesOf(lists, ids[i]), cases[i].states) << cases[i].name;
    // A claim in two lists shows its whole entry in each.
    for (ClaimState s : AllClaimStates())
        for (const ClaimListEntry &e : lists[s]) {
            EXPECT_FALSE(e.claimNo.isEmpty()) << StateName(s).toStdString();
            EXPECT_FALSE(e.claimDate.isEmpty()) << StateName(s).toStdString();
            EXPECT_EQ(e.amountText(s), QStringLiteral("100.00")) << StateName(s).toStdString();
        }
    for (ClaimState s : AllClaimStates()) {
        // Reading one list by itself must give as many entries as that list has in the combined
        // load.
        const QList<ClaimListEntry> one = ReadStateList(d, s, kScope);
        EXPECT_EQ(one.size(), lists.count(s)) << StateName(s).toStdString();
    }
    // The three are "saved", "authorised department" and "dated years back".
    EXPECT_EQ(lists.count(ClaimState::New), 3);
    EXPECT_EQ(CountLabel(lists.count(ClaimState::New)), QStringLiteral("3 张"));
}

TEST_F(ListTest, EntryTakesTheLineTotalAndTheSmallestSummary)
{
    ClaimInput s;
    // Amounts and taxes of both lines add up to the entry's total: 100 + 0 + 50 + 6 = 156.
    s.lines = {{QStringLiteral("6601"), QStringLiteral("100"), QStringLiteral("0")},
               {QStringLiteral("6602"), QStringLiteral("50"), QStringLiteral("6")}};
    const qint64 id = makeClaim(s);
    // The smallest text goes to the second line, so an entry that simply took the first line's
    // summary would fail.
    d.exec(QStringLiteral("UPDATE 报销单明细 SET 摘要 = CASE WHEN 科目代号 = '6601' THEN 'b 打印' ELSE 'a 差旅' END"));
    // Puts a wrong total in the claim's header; the entry must still show 156.00, which proves
    // that it adds up the lines.
    d.exec(QStringLiteral("UPDATE 报销单表 SET 金额 = 1"));
    ClaimInput noTax;
    // The tax is left null. In SQL a sum with NULL is NULL, so this claim has no total at all,
    // which is not the same as a total of 0.
    noTax.lines = {{QStringLiteral("6601"), QStringLiteral("100"), QString()}};
    noTax.submitted = kSubmitted;
    const qint64 nullTotal = makeClaim(noTax);
    noTax.submitted = QDateTime();
    const qint64 nullNew = makeClaim(noTax);

    const StateLists lists = LoadStateLists(d, kScope);
    const ClaimListEntry &e = lists[ClaimState::New][IndexOfClaim(lists[ClaimState::New], id)];
    EXPECT_EQ(e.amount, Money::fromYuan(156));
    EXPECT_EQ(e.amountText(ClaimState::New), QStringLiteral("156.00"));
    EXPECT_EQ(e.summary, QStringLiteral("a 差旅"));
    EXPECT_EQ(e.claimDate, QStringLiteral("2011-05-10"));
    EXPECT_EQ(e.writer, QStringLiteral("E01"));
    const auto &n = lists[ClaimState::New][IndexOfClaim(lists[ClaimState::New], nullNew)];
    // `hasAmount` keeps a missing total apart from zero. The text then depends on the list: 0.00
    // among the new claims, blank among those in approval.
    EXPECT_FALSE(n.hasAmount);
    EXPECT_EQ(n.amountText(ClaimState::New), QStringLiteral("0.00"));
    const auto &a = lists[ClaimState::InApproval][IndexOfClaim(lists[ClaimState::InApproval], nullTotal)];
    EXPECT_EQ(a.amountText(ClaimState::InApproval), QString());
    EXPECT_EQ(a.submitted, QStringLiteral("2011-05-01 09:00:00"));
}

TEST_F(ListTest, EachListComesInItsOrder)
{
    // Two claims of a state, made in the opposite of the order the list
    // shows them: `second` is made first.
    const QDateTime t = kSubmitted;
    struct Case {
        ClaimState state;
        std::function<void(ClaimInput &)> second, first;
    };
    auto decided = [](ClaimInput &s, int approved) {
        s.submitted = kSubmitted;
        s.decided = kDecided;
        s.approved = approved;
    };
    // Claims in approval come with the earliest submission first, while rejected, returned and
    // paid ones come with the latest event first. Paying has two cases, one for each key: with
    // equal decisions the earlier submission leads, and with equal submissions the later decision
    // leads.
    const QList<Case> cases = {
        {ClaimState::New, [](ClaimInput &s) { s.dept = QStringLiteral("0203"); }, [](ClaimInput &) {}},
        {ClaimState::InApproval, [&](ClaimInput &s) { s.submitted = t.addDays(1); s.approved = 0; },
         [&](ClaimInput &s) { s.submitted = t; s.approved = 0; }},
        {ClaimState::Paying, [&](ClaimInput &s) { decided(s, 1); s.submitted = t.addDays(1); },
         [&](ClaimInput &s) { decided(s, 1); }},
        {ClaimState::Paying, [&](ClaimInput &s) { decided(s, 1); },
         [&](ClaimInput &s) { decided(s, 1); s.decided = kDecided.addDays(1); }},
        {ClaimState::Rejected, [&](ClaimInput &s) { decided(s, 0); },
         [&](ClaimInput &s) { decided(s, 0); s.decided = kDecided.addSecs(60); }},
        {ClaimState::Refused, [&](ClaimInput &s) { decided(s, 1); s.refused = 1; s.refusedOn = kPaid; },
         [&](ClaimInput &s) { decided(s, 1); s.refused = 1; s.refusedOn = kPaid.addDays(1); }},
        {ClaimState::Paid, [&](ClaimInput &s) { decided(s, 1); s.paid = kPaid; },
         [&](ClaimInput &s) { decided(s, 1); s.paid = kPaid.addDays(1); }},
    };
    for (const Case &c : cases) {
        // Each case starts from empty tables, or claims of earlier cases would join the list of
        // two. Lines go before the claims they refer to.
        d.exec(QStringLiteral("DELETE FROM 报销单明细"));
        d.exec(QStringLiteral("DELETE FROM 报销单表"));
        ClaimInput a, b;
        c.second(a);
        c.first(b);
        // The claim expected last gets the lower id, so a list left in the order of creation would
        // fail.
        const qint64 second = makeClaim(a);
        const qint64 first = makeClaim(b);
        // As plain text a usual number such as 2011-0101-000001 sorts before 2011-9-000009. The
        // shorter one is expected first, so length has to be compared before the text.
        if (c.state == ClaimState::New) // a longer number comes later
            d.exec(QStringLiteral("UPDATE 报销单表 SET 报销单编号 = '2011-9-000009' WHERE 报销单ID = ?"), {first});
        const QList<ClaimListEntry> list = ReadStateList(d, c.state, kScope);
        ASSERT_EQ(list.size(), 2) << StateName(c.state).toStdString();
        EXPECT_EQ(list[0].claimId, first) << StateName(c.state).toStdString();
        EXPECT_EQ(list[1].claimId, second) << StateName(c.state).toStdString();
        // The combined load must keep the same order as the single list.
        EXPECT_EQ(IndexOfClaim(LoadStateLists(d, kScope)[c.state], first), 0) << StateName(c.state).toStdString();
    }
}

TEST_F(ListTest, AClaimWithTwoPendingStepsIsListedAndCountedOnce)
{
    ClaimInput s;
    s.submitted = kSubmitted;
    s.approved = 0;
    const qint64 two = makeClaim(s);
    const qint64 vacant = makeClaim(s);
    const qint64 none = makeClaim(s);
    // Adds a pending step: not agreed and without a date. Its number is 1 for all, so the two
    // steps of one claim are pending side by side.
    auto step = [&](qint64 id, const char *dept, const char *post) {
        d.exec(QStringLiteral("INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 同意) VALUES (?, ?, ?, 1, 0)"),
               {id, QString::fromUtf8(dept), QString::fromUtf8(post)});
    };
    step(two, "0101", "P01H");
    step(two, "0203", "P02A");
    step(vacant, "0203", "P02H");
    const QList<ClaimListEntry> list = ReadStateList(d, ClaimState::InApproval, kScope);
    // A plain join to the steps would give the first claim twice and make four rows; the claim
    // without any step must not drop out either.
    ASSERT_EQ(list.size(), 3);
    // Of the two pending steps just one is named in the entry.
    EXPECT_EQ(list[IndexOfClaim(list, two)].approver, QStringLiteral("行政部 行政经理 [王五]"));
    EXPECT_EQ(list[IndexOfClaim(list, vacant)].approver, QStringLiteral("财务部 财务经理 [无人]"));
    // Without a step both department and post are empty, which leaves the two blanks before 无人.
    EXPECT_EQ(list[IndexOfClaim(list, none)].approver, QStringLiteral("  [无人]"));
}

TEST_F(ListTest, PagesNumberAcrossAndOfferActionsOnTheUsersOwnNewClaims)
{
    // Ten entries against a page size of nine leave one row for page two. That last one belongs to
    // E02, so it shows what the user E01 gets on someone else's claim.
    QList<ClaimListEntry> list;
    for (int i = 0; i < 10; ++i) {
        ClaimListEntry e;
        e.claimId = 100 + i;
        e.claimNo = QStringLiteral("N%1").arg(i);
        e.writer = i == 9 ? QStringLiteral("E02") : QStringLiteral("E01");
        e.claimType = QStringLiteral("预算");
        e.claimKind = i == 0 ? QStringLiteral("分摊自动生成") : QString();
        list << e;
    }
    // Pages are rounded up: nine entries fill one page, the tenth opens a second, and an empty
    // list has none.
    EXPECT_EQ(PageCount(9, 9), 1);
    EXPECT_EQ(PageCount(10, 9), 2);
    EXPECT_EQ(PageCount(0, 9), 0);
    EXPECT_EQ(FirstPageLabel(0), QStringLiteral("第 0 张 共 0 张"));
    EXPECT_EQ(FirstPageLabel(2), QStringLiteral("第 1 张 共 2 张"));
    EXPECT_EQ(PageLabel(1, 2), QStringLiteral("第 1 页 共 2 页"));
    // The index counts from 0 and the page from 1, so index 9 is the tenth entry and the first on
    // page 2.
    EXPECT_EQ(PageOfIndex(9, 9), 2);

    const QList<ClaimListRow> first = PageRows(list, ClaimState::New, 1, 9, QStringLiteral("E01"));
    ASSERT_EQ(first.size(), 9);
    // The kind 分摊自动生成 is shortened to 分摊 in the type column.
    EXPECT_EQ(first[0].cells[3], QStringLiteral("预算(分摊)"));
    EXPECT_EQ(first[0].actions, (QStringList{QStringLiteral("填报"), QStringLiteral("提交"), QStringLiteral("作废")}));
    // Among new claims the action cells are 8, 9 and 10, for opening, submitting and voiding; in
    // the other lists opening is in cell 9, as the Paid checks below show.
    EXPECT_EQ(ActionOfCell(ClaimState::New, first[0], 9), RowAction::Submit);
    const QList<ClaimListRow> second = PageRows(list, ClaimState::New, 2, 9, QStringLiteral("E01"));
    ASSERT_EQ(second.size(), 1);
    // Positions run on across pages instead of starting again at 1.
    EXPECT_EQ(second[0].position, 10);
    // The two empty texts keep the places of the missing actions, so the columns still line up;
    // clicking them does nothing.
    EXPECT_EQ(second[0].actions, (QStringList{QStringLiteral("查看"), QString(), QString()}));
    EXPECT_EQ(ActionOfCell(ClaimState::New, second[0], 8), RowAction::Open);
    EXPECT_EQ(ActionOfCell(ClaimState::New, second[0], 9), RowAction::None);
    EXPECT_EQ(ActionOfCell(ClaimState::New, second[0], 10), RowAction::None);
    const QList<ClaimListRow> paid = PageRows(list, ClaimState::Paid, 1, 9, QStringLiteral("E01"));
    EXPECT_EQ(paid[0].actions, QStringList{QStringLiteral("查看")});
    EXPECT_EQ(ActionOfCell(ClaimState::Paid, paid[0], 9), RowAction::Open);
    EXPECT_EQ(ActionOfCell(ClaimState::Paid, paid[0], 8), RowAction::None);
    // A page past the end is empty, not an error.
    EXPECT_TRUE(PageRows(list, ClaimState::New, 3, 9, QStringLiteral("E01")).isEmpty());
    EXPECT_EQ(ListLayout(ClaimState::New).split(u'|').size(), 12);
    EXPECT_EQ(ListLayout(ClaimState::Paid).split(u'|').size(), 11);
}

} // namespace

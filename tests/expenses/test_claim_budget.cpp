// Budget balance of a department's account.
#include "claim_fixture.h"
#include "expenses/claim_budget.h"
#include "expenses/claim_submit.h"

using namespace expenses;

namespace {

// Fills the first quarter of 2011 for one department with entries that count and entries that each
// fail a condition. The claim amounts double from 10 upwards, so a wrong total shows which claims
// were let in: 350 can only be 10 + 20 + 320.
class BudgetTest : public ClaimTest {
protected:
    void SetUp() override
    {
        ClaimTest::SetUp();
        plan(QStringLiteral("JH2011"), QStringLiteral("0101"), QStringLiteral("2011"), 1, QDate(2011, 1, 2));
        plan(QStringLiteral("JH2011B"), QStringLiteral("0101"), QStringLiteral("2011"), 1, QDate()); // never finished
        // Has no budget lines, so it is not found for an account; the cross-year test adds a
        // second 2010 plan that has one.
        plan(QStringLiteral("JH2010"), QStringLiteral("0101"), QStringLiteral("2010"), 1, QDate(2010, 1, 2));
        planLine(QStringLiteral("JH2011"), QStringLiteral("6601"), QStringLiteral("支出预算"));
        planLine(QStringLiteral("JH2011B"), QStringLiteral("6602"), QStringLiteral("支出预算"));

        // What counts is the change, new amount less old: 250 - 200 = 50.
        adjustment(QStringLiteral("JH2011"), 1, QStringLiteral("二月"), 200, 250);   // counts: +50
        adjustment(QStringLiteral("JH2011"), 1, QStringLiteral("四月"), 400, 1400);  // after March
        adjustment(QStringLiteral("JH2011"), 1, QStringLiteral("全年"), 0, 500);     // whole year: never
        adjustment(QStringLiteral("JH2011"), 0, QStringLiteral("一月"), 0, 77);      // not approved
        adjustment(QStringLiteral("JH2010"), 1, QStringLiteral("一月"), 0, 99);      // another plan

        const QDateTime feb(QDate(2011, 2, 10), QTime(10, 0));
        // This claim and the rejected one below both have 审批通过 0. The decision date tells them
        // apart: missing means still in approval, set means rejected.
        spend(10, feb, QDateTime(), 0);                                        // in approval: counts
        spend(20, feb, feb.addDays(3), 1);                                     // approved: counts
        spend(40, feb, feb.addDays(3), 0);                                     // rejected
        spend(80, QDateTime(), QDateTime(), -1);                               // not submitted
        spend(160, feb, QDateTime(), 0, QStringLiteral("分摊"));               // allocation sheet
        spend(320, feb, feb.addDays(3), 1, QStringLiteral("合同付款"));        // counts
        spend(640, feb, QDateTime(), 0, QString(), QStringLiteral("非预算"));
        spend(1280, feb, feb.addDays(3), 1, QString(), QStringLiteral("预算"), 1); // returned by the cashier
        spend(2560, QDateTime(QDate(2011, 4, 1), QTime(0, 0)), QDateTime(), 0);   // April
        spend(5120, feb, QDateTime(), 0, QString(), QStringLiteral("预算"), 0, QStringLiteral("0203"));
        spend(10240, QDateTime(QDate(2010, 12, 20), QTime(0, 0)), QDateTime(), 0); // last year
        // The date, one minute before April, is still inside the quarter; only the type 其他 keeps
        // this claim out.
        spend(20480, QDateTime(QDate(2011, 3, 31), QTime(23, 59)), QDateTime(), 0, QString(), QStringLiteral("其他"));

        // Credits make the income, 100 + 7 = 107, and debits the expense, 30.
        voucher(QDate(2011, 2, 1), true, false, -1, 100, 30);  // counts
        voucher(QDate(2011, 3, 31), true, false, 1, 7, 0);     // approved: counts
        voucher(QDate(2011, 2, 1), true, true, -1, 1000, 0);   // voided
        voucher(QDate(2011, 2, 1), false, false, -1, 2000, 0); // not handed in
        voucher(QDate(2011, 2, 1), true, false, 0, 4000, 0);   // refused
        voucher(QDate(2011, 4, 1), true, false, -1, 8000, 0);  // April
    }

    void plan(const QString &no, const QString &dept, const QString &year, int passed, const QDate &done)
    {
        d.exec(QStringLiteral("INSERT INTO 预算计划 (计划编号, 部门代号, 年度, 审核通过, 审核完成日期) VALUES (?, ?, ?, ?, ?)"),
               {no, dept, year, passed, done.isValid() ? QVariant(done) : QVariant()});
    }
    // January to March add up to 100 + 200 + 300 = 600. April and December hold other amounts, so
    // a range one month too long shows.
    void planLine(const QString &plan, const QString &account, const QString &source)
    {
        d.exec(QStringLiteral("INSERT INTO 预算详细 (计划编号, 科目代码, 数据来源, 一月, 二月, 三月, 四月, 十二月)"
                              " VALUES (?, ?, ?, 100, 200, 300, 400, 1200)"),
               {plan, account, source});
    }
    void adjustment(const QString &plan, int passed, const QString &month, int before, int after)
    {
        const qint64 id = d.insert(QStringLiteral("INSERT INTO 预算调整审批单 (预算计划编号, 是否通过) VALUES (?, ?)"), {plan, passed});
        d.exec(QStringLiteral("INSERT INTO 预算调整详细 (预算调整ID, 科目代码, 月份, 原预算金额, 拟调整预算额) VALUES (?, '6601', ?, ?, ?)"),
               {id, month, QVariant::fromValue(Money::fromYuan(before)), QVariant::fromValue(Money::fromYuan(after))});
    }
    void spend(int amount, const QDateTime &submitted, const QDateTime &decided, int approved,
               const QString &kind = QString(), const QString &type = QStringLiteral("预算"), int refused = 0,
               const QString &dept = QStringLiteral("0101"))
    {
        ClaimInput s;
        s.dept = dept;
        s.kind = kind;
        s.claimType = type;
        s.submitted = submitted;
        s.decided = decided;
        s.approved = approved;
        s.refused = refused;
        // The tax of 5 and the 3 on the second account must not enter the figures of 6601; its
        // expected sums hold the bare amounts.
        s.lines = {{QStringLiteral("6601"), QString::number(amount), QStringLiteral("5")},
                   {QStringLiteral("6602"), QStringLiteral("3"), QStringLiteral("0")}};
        makeClaim(s);
    }
    // An agreed below 0 means no decision: both the decision date and the flag stay NULL. The
    // voucher's own date serves for each of the other dates that are set.
    void voucher(const QDate &on, bool handedIn, bool voided, int agreed, int credit, int debit)
    {
        const qint64 id = d.insert(QStringLiteral("INSERT INTO 收入凭证 (收款部门编号, 凭证日期, 交审日期, 审批日期, 审批同意, 作废日期)"
                                                  " VALUES ('0101', ?, ?, ?, ?, ?)"),
                                   {on, handedIn ? QVariant(on) : QVariant(), agreed < 0 ? QVariant() : QVariant(on),
                                    agreed < 0 ? QVariant() : QVariant(agreed), voided ? QVariant(on) : QVariant()});
        d.exec(QStringLiteral("INSERT INTO 收入凭证明细 (凭证ID, 科目代号, 贷方金额, 借方金额) VALUES (?, '6601', ?, ?)"),
               {id, QVariant::fromValue(Money::fromYuan(credit)), QVariant::fromValue(Money::fromYuan(debit))});
    }
    // Changes the source on the JH2011 line in place, so the same figures can be balanced by each
    // formula.
    void setSource(const QString &source)
    {
        d.exec(QStringLiteral("UPDATE 预算详细 SET 数据来源 = ? WHERE 计划编号 = 'JH2011'"), {source});
    }
};

TEST_F(BudgetTest, FiguresOfMarchCountTheQuarter)
{
    // The plan number is passed in, so this checks the sums alone, without the search for a plan.
    const BudgetFigures f = ComputeBudgetBalance(d, QStringLiteral("JH2011"), QStringLiteral("6601"), 2011, 3, QStringLiteral("0101"));
    EXPECT_TRUE(f.lineFound);
    EXPECT_EQ(f.planned, Money::fromYuan(600));
    EXPECT_EQ(f.adjusted, Money::fromYuan(50));
    // In approval, approved and a contract payment: ordinary claims (no kind) count.
    EXPECT_EQ(f.spent, Money::fromYuan(10 + 20 + 320));
    EXPECT_EQ(f.income, Money::fromYuan(107));
    EXPECT_EQ(f.expense, Money::fromYuan(30));
}

TEST_F(BudgetTest, BalanceByDataSource)
{
    // The first three start from planned plus adjusted. For 收入预算 the claims add and the income
    // takes away; for 支出预算 and 代收代付 it is the other way round, and the voucher debits of 30 come
    // off as well. Another source gives 0.00.
    const struct {
        const char *source;
        const char *balance;
    } cases[] = {
        {"收入预算", "893.00"}, // 600 + 50 + 350 − 107
        {"支出预算", "377.00"}, // 600 + 50 + 107 − 350 − 30
        {"代收代付", "377.00"},
        {"", "0.00"},
        {"其他来源", "0.00"},
    };
    for (const auto &c : cases) {
        setSource(QString::fromUtf8(c.source));
        // A date of the 15th takes in the whole of March: the 107 of income includes the 7 from
        // the voucher of the 31st.
        const BudgetFigures f = BudgetBalanceOn(d, QStringLiteral("0101"), QStringLiteral("6601"), QDate(2011, 3, 15));
        EXPECT_EQ(f.planNo, QStringLiteral("JH2011")) << c.source;
        EXPECT_EQ(f.text, QString::fromUtf8(c.balance)) << c.source;
    }
}

TEST_F(BudgetTest, AnOverspentBalanceIsNegative)
{
    // 377 - 1000 = -623: the balance is not held at zero.
    spend(1000, QDateTime(QDate(2011, 1, 5), QTime(9, 0)), QDateTime(), 0);
    EXPECT_EQ(BudgetBalanceOn(d, QStringLiteral("0101"), QStringLiteral("6601"), QDate(2011, 3, 1)).text, QStringLiteral("-623.00"));
}

TEST_F(BudgetTest, JanuaryCountsOnlyJanuary)
{
    // The claims and vouchers that count, and the approved adjustment, are dated February or
    // March, and the January adjustment was not approved, so the bare 100 of the plan is left.
    const BudgetFigures f = BudgetBalanceOn(d, QStringLiteral("0101"), QStringLiteral("6601"), QDate(2011, 1, 31));
    EXPECT_EQ(f.planned, Money::fromYuan(100));
    EXPECT_EQ(f.adjusted, Money());
    EXPECT_EQ(f.spent, Money());
    EXPECT_EQ(f.text, QStringLiteral("100.00"));
}

TEST_F(BudgetTest, NoApprovedPlanLineGivesZero)
{
    // JH2011B has a line for 6602 but its approval never finished.
    EXPECT_EQ(FindBudgetPlan(d, QStringLiteral("0101"), 2011, QStringLiteral("6602")), QString());
    const BudgetFigures f = BudgetBalanceOn(d, QStringLiteral("0101"), QStringLiteral("6602"), QDate(2011, 3, 1));
    // "0" without decimals means that no plan line was found; a line that was found but has
    // another source gives "0.00".
    EXPECT_EQ(f.text, QStringLiteral("0"));
    EXPECT_EQ(BudgetBoxText(f), QStringLiteral(" 0 元"));
    EXPECT_EQ(BudgetBalanceOn(d, QStringLiteral("0203"), QStringLiteral("6601"), QDate(2011, 3, 1)).text, QStringLiteral("0"));
    // The plan exists here but has no line for 6602, which gives the same "0" as no plan at all.
    EXPECT_EQ(ComputeBudgetBalance(d, QStringLiteral("JH2011"), QStringLiteral("6602"), 2011, 3, QStringLiteral("0101")).text,
              QStringLiteral("0"));
}

TEST_F(BudgetTest, CrossYearClaimCountsInDecemberOfItsYear)
{
    // A second plan for 2010, because the JH2010 of SetUp has no line on 6601. The claim of 20
    // December 2010, left out of the 2011 sums, counts here.
    plan(QStringLiteral("JH2010X"), QStringLiteral("0101"), QStringLiteral("2010"), 1, QDate(2010, 1, 2));
    planLine(QStringLiteral("JH2010X"), QStringLiteral("6601"), QStringLiteral("支出预算"));
    const BudgetFigures f = BudgetBalanceOn(d, QStringLiteral("0101"), QStringLiteral("6601"), QDate(2010, 12, 20));
    EXPECT_EQ(f.planNo, QStringLiteral("JH2010X"));
    EXPECT_EQ(f.spent, Money::fromYuan(10240));
}

TEST_F(BudgetTest, MonthNames)
{
    EXPECT_EQ(MonthName(1), QStringLiteral("一月"));
    EXPECT_EQ(MonthName(12), QStringLiteral("十二月"));
    // A number past December gives an empty name; in the other direction 全年, being no single
    // month, gives 0.
    EXPECT_EQ(MonthName(13), QString());
    EXPECT_EQ(MonthOfName(QStringLiteral("十一月")), 11);
    EXPECT_EQ(MonthOfName(QStringLiteral("全年")), 0);
    EXPECT_EQ(CheckBudgetBoxContext(QString(), QDate(2011, 1, 1)).text, QStringLiteral("没有可以查看的科目代码，请重新输入！"));
}

// The submission's check of one account: the claim's amount on it against
// the balance on the reference date (377.00 for 6601 on 2011-03-15; no
// approved plan line for 6602, so 0).
TEST_F(BudgetTest, AccountCheckAgainstTheBalance)
{
    // An amount equal to the balance passes and one cent more fails: 37700 cents against 377.00.
    // Without a plan line the balance is 0, so 0 passes and a single cent does not.
    const struct {
        const char *account;
        int64_t cents;
        bool passed;
    } cases[] = {
        {"6601", 37700, true}, // exactly the balance
        {"6601", 37701, false},
        {"6601", 0, true},
        {"6602", 0, true},
        {"6602", 1, false},
    };
    for (const auto &c : cases) {
        const BudgetCheck check = 检查科目预算(d, QStringLiteral("0101"), QString::fromUtf8(c.account),
                                              Money::fromCents(c.cents), QDate(2011, 3, 15));
        EXPECT_EQ(check.passed, c.passed) << c.account << " " << c.cents;
        EXPECT_EQ(check.account, QString::fromUtf8(c.account));
        EXPECT_EQ(check.amount, Money::fromCents(c.cents));
        // The check hands back the figures it used, with the plain "0" for the account without a
        // plan line.
        EXPECT_EQ(check.figures.text, QString::fromUtf8(c.account) == QStringLiteral("6601") ? QStringLiteral("377.00")
                                                                                            : QStringLiteral("0"));
    }
}

} // namespace

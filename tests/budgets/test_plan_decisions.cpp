/*
 * These cases decide budget plans under two kinds of scheme: parallel, where all steps are open at
 * once, and step by step, where each agreement opens the next. A plan is created with its steps,
 * decisions are made by approver and verdict, and the plan row and step rows are then read back by
 * SQL. Refusals, opinion saves, the effect on claim budgets and two simultaneous decisions are
 * covered too. Plans share one database within a case, so each gets its own number.
 */
#include "budget_fixture.h"

#include "budgets/plan_decisions.h"
#include "expenses/claim_budget.h"

#include <QSqlDatabase>
#include <algorithm>
#include <barrier>
#include <mutex>
#include <thread>

using namespace budgets;

namespace {

// Snapshot of a plan's outcome. The passed flag stays a QVariant as read, and "finished" means
// only that a completion date is present.
struct PlanState {
    QString state;
    QVariant passed;
    bool finished;
};

} // namespace

class PlanDecisionTest : public BudgetTest {
protected:
    // Reads the plan row directly, so the checks do not depend on the functions under test. The
    // plan must exist, as the result is dereferenced without a test.
    PlanState stateOf(const QString &planNo)
    {
        const auto r = d.queryOne("SELECT 审核状态, 审核通过, 审核完成日期 FROM 预算计划 WHERE 计划编号 = ?", {planNo});
        return {r->str("审核状态"), r->value("审核通过"), !r->isNull("审核完成日期")};
    }
    // A step counts as pending while it has no review date. The 是否通过 flag would not tell, since a
    // pending row can hold 0 just as a rejected one can.
    int pendingSteps(const QString &planNo)
    {
        return count("SELECT COUNT(*) FROM 预算计划审批 WHERE 计划编码 = ? AND 审核日期 IS NULL", {planNo});
    }
};

TEST_F(PlanDecisionTest, ParallelPlanIsDecidedByTheLastDecisionInEveryOrder)
{
    const QList<Approver> approvers{wang, qian, sun};
    // Every order of the three approvers, with every pattern of verdicts.
    int plan = 0;
    // Eight verdict patterns times six orders make 48 plans. Bit n of the pattern makes approver n
    // disagree: pattern 5 is binary 101, so wang and sun disagree and qian agrees.
    for (int pattern = 0; pattern < 8; ++pattern) {
        // The order has to start sorted, because next_permutation returns false once it wraps
        // round to the sorted order; from any other start some orders would be missed.
        QList<int> order{0, 1, 2};
        do {
            const QString no = QStringLiteral("YS-P%1").arg(++plan);
            makeParallelPlan(no);
            for (int i = 0; i < 3; ++i) {
                const int who = order[i];
                // The shift uses the approver and not the position in the loop, so each person
                // keeps the same verdict whatever the order.
                const Verdict v = (pattern >> who) & 1 ? Verdict::Disagree : Verdict::Agree;
                const PlanActionResult r = DecidePlan(d, no, approvers[who], v, QStringLiteral("意见%1").arg(who), kNow);
                ASSERT_TRUE(r.done) << r.message.toStdString();
                // Even a disagreement in first or second place leaves a parallel plan open; only
                // the third decision ends it.
                EXPECT_EQ(r.ended, i == 2);
                EXPECT_EQ(stateOf(no).finished, i == 2);
            }
            const PlanState s = stateOf(no);
            // Pattern 0 is the one in which nobody disagrees. A single disagreement, at any
            // position, fails the plan.
            EXPECT_EQ(s.state, pattern == 0 ? "审核通过" : "审核未通过") << no.toStdString();
            EXPECT_EQ(s.passed.toInt(), pattern == 0 ? 1 : 0);
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST_F(PlanDecisionTest, StepByStepPlanFollowsThePathByNumber)
{
    // Path rows entered 10, 30, 20: 10 → 20 → 30 → approved.
    makeStepPlan("YS-S");
    struct Case {
        Approver who;
        int nextStep; // 0: the plan ends
    };
    for (const Case &c : {Case{wang, 20}, Case{qian, 30}, Case{sun, 0}}) {
        // The line break and the quotes in the opinion must arrive in the database unchanged,
        // which the count of three matching rows after the loop confirms.
        const PlanActionResult r = DecidePlan(d, "YS-S", c.who, Verdict::Agree, "同意\n第二行 'quoted'", kNow);
        ASSERT_TRUE(r.done) << r.message.toStdString();
        if (c.nextStep) {
            EXPECT_FALSE(r.ended);
            // The plan row and the step table both record where the plan stands. They must name
            // the same step, and only one step may be pending at a time.
            EXPECT_EQ(d.scalar("SELECT 审批环节序号 FROM 预算计划 WHERE 计划编号 = 'YS-S'").toInt(), c.nextStep);
            EXPECT_EQ(pendingSteps("YS-S"), 1);
            EXPECT_EQ(d.scalar("SELECT 环节序号 FROM 预算计划审批 WHERE 计划编码 = 'YS-S' AND 审核日期 IS NULL").toInt(), c.nextStep);
        }
    }
    EXPECT_EQ(stateOf("YS-S").state, "审核通过");
    EXPECT_EQ(count("SELECT COUNT(*) FROM 预算计划审批 WHERE 计划编码 = 'YS-S' AND 审批记录 = ?", {"同意\n第二行 'quoted'"}), 3);

    // Disagreement at 20 rejects the plan; 30 is never created.
    makeStepPlan("YS-T");
    ASSERT_TRUE(DecidePlan(d, "YS-T", wang, Verdict::Agree, "可", kNow).done);
    const PlanActionResult r = DecidePlan(d, "YS-T", qian, Verdict::Disagree, "超标", kNow);
    ASSERT_TRUE(r.done);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.approved);
    EXPECT_EQ(stateOf("YS-T").state, "审核未通过");
    // Two rows, the agreement at 10 and the disagreement at 20, are all there is.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 预算计划审批 WHERE 计划编码 = 'YS-T'"), 2);
    EXPECT_EQ(pendingSteps("YS-T"), 0);
}

TEST_F(PlanDecisionTest, DecisionsOnlyTouchTheApproversOwnPendingStep)
{
    makeParallelPlan("YS-P");
    makeStepPlan("YS-S");
    // This holds the query, not its result: it counts decided steps over all plans and runs after
    // the refusals, where it must still find none.
    const QString before = "SELECT COUNT(*) FROM 预算计划审批 WHERE 审核日期 IS NOT NULL";
    struct Case {
        QString plan;
        Approver who;
        QString message;
    };
    // The four refusals differ in what fails to match. The third has the post of the open step but
    // department 0203, so a step is found by department and post together.
    const QList<Case> refused{
        {"YS-P", zhang, PlanNotPendingText},                     // no step of this post
        {"YS-S", qian, PlanNotPendingText},                      // not yet the post's turn
        {"YS-S", Approver{"E09", "某", "0203", "P01H"}, PlanNotPendingText}, // same post, other department
        {"YS-NONE", wang, PlanClosedText},
    };
    for (const Case &c : refused) {
        const PlanActionResult r = DecidePlan(d, c.plan, c.who, Verdict::Agree, "x", kNow);
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.message, c.message);
    }
    EXPECT_EQ(count(before), 0);
    EXPECT_FALSE(stateOf("YS-P").finished);

    // Deciding twice (another workstation already did) is refused.
    ASSERT_TRUE(DecidePlan(d, "YS-P", wang, Verdict::Agree, "a", kNow).done);
    // The second connection plays the other workstation. Its opposite verdict must neither be
    // accepted nor replace the opinion "a" already stored.
    const PlanActionResult again = DecidePlan(tdb.openSecond(), "YS-P", wang, Verdict::Disagree, "b", kNow);
    EXPECT_FALSE(again.done);
    EXPECT_EQ(d.scalar("SELECT 审批记录 FROM 预算计划审批 WHERE 计划编码 = 'YS-P' AND 岗位代号 = 'P01H'").toString(), "a");

    // A plan whose scheme row is missing is not decided.
    makePlan("YS-X", "0101", "2011", "NO-SUCH");
    addPlanStep("YS-X", 10, "0101", "P01H");
    // The step does belong to wang, so the refusal comes from the missing scheme alone: without it
    // there is no telling whether the plan is parallel or step by step. The step must stay
    // pending.
    EXPECT_EQ(DecidePlan(d, "YS-X", wang, Verdict::Agree, "x", kNow).message, PlanSchemeMissingText);
    EXPECT_EQ(pendingSteps("YS-X"), 1);

    // A pending step without a number cannot tell its successor.
    makePlan("YS-N", "0101", "2011", "TX-S");
    // Inserted by hand to leave 环节序号 empty, which the next step of a path is derived from.
    d.exec("INSERT INTO 预算计划审批 (计划编码, 部门代号, 岗位代号, 是否通过) VALUES ('YS-N', '0101', 'P01H', 0)");
    EXPECT_EQ(DecidePlan(d, "YS-N", wang, Verdict::Agree, "x", kNow).message, PlanStepNumberMissingText);
    EXPECT_EQ(pendingSteps("YS-N"), 1);
}

TEST_F(PlanDecisionTest, OpinionSavesWriteOnlyPendingSteps)
{
    makeStepPlan("YS-S");
    // 5000 characters outside ASCII, to show that a long opinion is stored whole and not cut.
    const QString longText = QString(5000, QChar(u'预'));
    EXPECT_TRUE(SavePlanOpinion(d, "YS-S", wang, longText, kNow).done);
    EXPECT_EQ(d.scalar("SELECT 审批记录 FROM 预算计划审批 WHERE 计划编码 = 'YS-S'").toString(), longText);
    ASSERT_TRUE(DecidePlan(d, "YS-S", wang, Verdict::Agree, "定稿", kNow).done);
    const PlanActionResult r = SavePlanOpinion(d, "YS-S", wang, "改过", kNow);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, OpinionNotFoundText);
    // The agreement has added the row of step 20, so the query now needs the step number to reach
    // the decided one.
    EXPECT_EQ(d.scalar("SELECT 审批记录 FROM 预算计划审批 WHERE 计划编码 = 'YS-S' AND 环节序号 = 10").toString(), "定稿");

    makeParallelPlan("YS-P");
    EXPECT_TRUE(SavePlanOpinion(d, "YS-P", qian, "平行", kNow).done);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 预算计划审批 WHERE 计划编码 = 'YS-P' AND 审批记录 = '平行' AND 岗位代号 = 'P02H'"), 1);
}

TEST_F(PlanDecisionTest, ApprovedPlanFeedsTheClaimBudget)
{
    makeStepPlan("YS-S");
    EXPECT_EQ(expenses::FindBudgetPlan(d, "0101", 2011, "6601"), "");
    ASSERT_TRUE(DecidePlan(d, "YS-S", wang, Verdict::Agree, "a", kNow).done);
    ASSERT_TRUE(DecidePlan(d, "YS-S", qian, Verdict::Agree, "b", kNow).done);
    // Two of three agreements are not enough: a claim must not find the plan before the last
    // approver has agreed.
    EXPECT_EQ(expenses::FindBudgetPlan(d, "0101", 2011, "6601"), "");
    ASSERT_TRUE(DecidePlan(d, "YS-S", sun, Verdict::Agree, "c", kNow).done);
    EXPECT_EQ(expenses::FindBudgetPlan(d, "0101", 2011, "6601"), "YS-S");
    // 100 a month: the balance to the end of March.
    EXPECT_EQ(expenses::ComputeBudgetBalance(d, "YS-S", "6601", 2011, 3, "0101").balance, Money::fromYuan(300));
}

TEST_F(PlanDecisionTest, TwoApproversDecidingTheLastStepsAtOnceWriteOneOutcome)
{
    // Repeated because thread timing varies; round 1 also lets sun disagree, so both outcomes are
    // raced.
    for (int round = 0; round < 3; ++round) {
        const QString no = QStringLiteral("YS-R%1").arg(round);
        makeParallelPlan(no);
        // One step is decided beforehand, leaving exactly two. Each thread's decision is then the
        // last one or the last but one, depending on timing.
        ASSERT_TRUE(DecidePlan(d, no, wang, Verdict::Agree, "a", kNow).done);

        std::mutex open;
        std::barrier start(2);
        // Sized before the threads start, so each writes only its own element and nothing is
        // appended at the same time. The main thread reads them after both joins.
        QList<PlanActionResult> results(2);
        auto decide = [&](int i, const Approver &who, Verdict v) {
            // Round and thread index make the connection name unique. Qt allows a connection to be
            // used only in the thread that created it, so each thread opens its own.
            const QString name = QStringLiteral("race%1_%2").arg(round).arg(i);
            // Declared outside the locked block so that the handle outlives the lock and serves
            // the race itself.
            db::Db mine;
            {
                std::lock_guard lock(open);
                mine = tdb.openSecond(name);
                // Registers the connection's transaction state before the race.
                mine.transaction([] {});
            }
            // The wait must come after the lock is released: a thread waiting here with the lock
            // held would keep the other from ever arriving, and both would hang.
            start.arrive_and_wait();
            results[i] = DecidePlan(mine, no, who, v, "x", kNow);
            QSqlDatabase::database(name).close();
        };
        const Verdict second = round == 1 ? Verdict::Disagree : Verdict::Agree;
        std::thread t1(decide, 0, qian, Verdict::Agree);
        std::thread t2(decide, 1, sun, second);
        t1.join();
        t2.join();
        EXPECT_TRUE(results[0].done && results[1].done);
        // Exactly one decision may end the plan. A sum of 0 would mean that each saw the other's
        // step still pending; 2 would mean that both wrote the outcome.
        EXPECT_EQ(int(results[0].ended) + int(results[1].ended), 1);
        EXPECT_EQ(pendingSteps(no), 0);
        EXPECT_EQ(stateOf(no).state, second == Verdict::Agree ? "审核通过" : "审核未通过");
        EXPECT_TRUE(stateOf(no).finished);
    }
}

// Countersigning without a window: the worklist, the sheet's texts and the
// decisions through single- and multi-stage routing.
#include "contract_fixture.h"

#include "contracts/contract_files.h"
#include "contracts/countersign.h"

#include <QSqlDatabase>
#include <barrier>
#include <mutex>
#include <thread>

using namespace contracts;
using contracttest::PathStep;

namespace {

// Three posts in three departments, with a second form for the same post holding the decision
// right. The right is what lets a disagreement fail a contract.
const PathStep A{QStringLiteral("D1"), QStringLiteral("A")};
const PathStep Aright{QStringLiteral("D1"), QStringLiteral("A"), true};
const PathStep C{QStringLiteral("D2"), QStringLiteral("C")};
const PathStep Cright{QStringLiteral("D2"), QStringLiteral("C"), true};
const PathStep D{QStringLiteral("D3"), QStringLiteral("D")};
const PathStep Dright{QStringLiteral("D3"), QStringLiteral("D"), true};

// Drives Decide through both kinds of routing. addPath stores the path and routes its first steps:
// all of them in single-stage routing, only the first in multi-stage. A decision fills in the
// waiting routing row, then either settles the contract's outcome or, in multi-stage routing,
// sends out the next step. The tests read the outcome and the routing rows back, where an outcome
// of -1 means that none is written yet.
class CountersignTest : public contracttest::ContractTest {
protected:
    DecisionResult decide(const QString &no, const PathStep &who, bool agree, const QString &opinion = QString())
    {
        return Decide(d, no, actor(who.dept, who.post), agree, opinion, now);
    }
};

TEST_F(CountersignTest, TheWorklistGroupsTheSessionStepsByTheContractsDepartment)
{
    for (const QString &no : {QStringLiteral("HT-1"), QStringLiteral("HT-2"), QStringLiteral("HT-3")}) {
        addContract(no, QStringLiteral("T1"), QStringLiteral("D2"));
        // Multi-stage, so A alone is waiting. C is in the path but not yet asked.
        addPath(no, false, {A, C});
    }
    addContract(QStringLiteral("HT-4"), QStringLiteral("T1"), QStringLiteral("D4"));
    addPath(QStringLiteral("HT-4"), true, {Aright, C});
    // Post A in another department, and a decided step: not listed.
    addContract(QStringLiteral("HT-5"));
    addRouting(QStringLiteral("HT-5"), 1, PathStep{QStringLiteral("D3"), QStringLiteral("A")});
    addContract(QStringLiteral("HT-6"));
    // HT-6 has a path of one step, and deciding it leaves nothing waiting for A.
    addPath(QStringLiteral("HT-6"), false, {A});
    ASSERT_TRUE(decide(QStringLiteral("HT-6"), A, true).done);

    const auto items = PendingContracts(d, QStringLiteral("D1"), QStringLiteral("A"));
    QStringList seen;
    // Builds "department/contract" and adds "!" for the decision right, so one comparison covers
    // grouping, order and right. The department is that of the contract, not that of the post
    // asked.
    for (const auto &w : items)
        seen << w.deptCode + QLatin1Char('/') + w.contractNo + (w.decisionRight ? QStringLiteral("!") : QString());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("D2/HT-1"), QStringLiteral("D2/HT-2"), QStringLiteral("D2/HT-3"),
                                 QStringLiteral("D4/HT-4!")}));
    // The two forms differ only in the blank before the bracket, which the last argument controls.
    EXPECT_EQ(DepartmentNodeText(QStringLiteral("D2"), QStringLiteral("二部"), 3, false), QStringLiteral("D2 二部(共3份)"));
    EXPECT_EQ(DepartmentNodeText(QStringLiteral("D2"), QStringLiteral("二部"), 2, true), QStringLiteral("D2 二部 (共2份)"));
    // No contract has been routed to this post, so its worklist is empty.
    EXPECT_TRUE(PendingContracts(d, QStringLiteral("D3"), QStringLiteral("D")).isEmpty());
}

TEST_F(CountersignTest, TheSheetShowsNullAmountsAndRatesAsZeroAndCountsBothEndDays)
{
    addContract(QStringLiteral("HT-1"), QStringLiteral("T2"));
    // The columns are emptied after the contract is added, so the sheet has to deal with real NULL
    // values. An unset tax flag reads as not included.
    d.exec(QStringLiteral("UPDATE 合同信息 SET 合同金额 = NULL, 约定税率 = NULL, 是否含税 = NULL WHERE 合同编号 = 'HT-1'"));
    const auto s = ReadContractSheet(d, QStringLiteral("HT-1"));
    ASSERT_TRUE(s);
    EXPECT_EQ(SheetAmountText(s->amount), QStringLiteral("0.00"));
    EXPECT_EQ(SheetRateText(s->rate), QStringLiteral("0"));
    EXPECT_EQ(TaxLabelText(s->taxIncluded), QStringLiteral("不含税金额"));
    EXPECT_EQ(PlanButtonCaption(s->category), QStringLiteral("收款计划"));
    EXPECT_EQ(SheetDateText(s->start), QStringLiteral("2011-01-01"));
    // From 1 January to 31 December 2011 the dates are 364 days apart. With both end days counted
    // the text says 365.
    EXPECT_EQ(DayCountText(SheetDateText(s->start), SheetDateText(s->end)), QStringLiteral("共 365 天"));
    // Without a readable end date there is no text at all, rather than a count of zero.
    EXPECT_FALSE(DayCountText(QStringLiteral("2011-01-01"), QString()).has_value());
    EXPECT_FALSE(DayCountText(QStringLiteral("2011-01-01"), QStringLiteral("明天")).has_value());
    // The same contract is read again with values set, to show that the zeros above came from the
    // NULLs.
    d.exec(QStringLiteral("UPDATE 合同信息 SET 合同金额 = ?, 约定税率 = 17 WHERE 合同编号 = 'HT-1'"),
           {QVariant::fromValue(Money::fromCents(123456))});
    const auto t = ReadContractSheet(d, QStringLiteral("HT-1"));
    EXPECT_EQ(SheetAmountText(t->amount), QStringLiteral("1234.56"));
    EXPECT_EQ(SheetRateText(t->rate), QStringLiteral("17"));
    // A contract whose type is missing is not found.
    addContract(QStringLiteral("HT-2"), QStringLiteral("T9"));
    EXPECT_FALSE(ReadContractSheet(d, QStringLiteral("HT-2")).has_value());
}

// Pictures first, then file tiles, in rows that stay inside the visible
// panel; rows below the first scroll.
TEST_F(CountersignTest, FilesAreLaidOutInRowsInsideThePanel)
{
    // Pictures stand 814 apart and tiles 900. Tiles that follow pictures in a row leave a wider
    // gap: the third picture is at 1688 and the first tile at 2760. Rows count from 0, so twelve
    // pictures end in row 1. An empty list of points means the positions are not checked in that
    // case.
    const struct {
        int pictures, tiles;
        QList<QPoint> expectPictures; // checked as far as given
        QList<QPoint> expectTiles;
        int lastRow;
    } cases[] = {
        {3, 2, {{60, 60}, {874, 60}, {1688, 60}}, {{2760, 60}, {3660, 60}}, 0},
        {0, 0, {}, {}, 0},
        {12, 0, {{60, 60}}, {}, 1},   // eleven to a row
        {0, 11, {}, {{60, 60}}, 1},   // ten tiles to a row
        {11, 1, {}, {}, 1},
    };
    for (const auto &c : cases) {
        const PanelLayout l = LayOutFiles(c.pictures, c.tiles);
        // Only as many points are compared as the case gives, so a case may list just the first of
        // twelve pictures.
        for (int i = 0; i < c.expectPictures.size(); ++i)
            EXPECT_EQ(l.pictures[i], c.expectPictures[i]) << c.pictures << '/' << c.tiles;
        for (int i = 0; i < c.expectTiles.size(); ++i)
            EXPECT_EQ(l.tiles[i], c.expectTiles[i]) << c.pictures << '/' << c.tiles;
        EXPECT_EQ(l.lastRow, c.lastRow) << c.pictures << '/' << c.tiles;
        // Checks the right edge of every item, also of those whose position the case does not
        // list.
        for (const QPoint &p : l.pictures + l.tiles)
            EXPECT_LE(p.x() + ItemWidth, PanelWidth);
    }
    // The twelfth picture opens the second row at the left margin, 600 below the first row. For
    // tiles the step down is 765.
    EXPECT_EQ(LayOutFiles(12, 0).pictures[11], QPoint(60, 660));
    EXPECT_EQ(LayOutFiles(0, 11).tiles[10], QPoint(60, 825));
    EXPECT_EQ(LayOutFiles(12, 0).panelHeight(), 1590);
    // Any number of rows.
    EXPECT_EQ(LayOutFiles(0, 1000).lastRow, 99);
    // Returns what follows the last backslash, or the whole text when there is none.
    EXPECT_EQ(文件名(QStringLiteral("C:\\a\\b.doc")), QStringLiteral("b.doc"));
    EXPECT_EQ(文件名(QStringLiteral("b.doc")), QStringLiteral("b.doc"));
}

// Three single-stage steps decided in a given order: the outcome is settled
// by the last one, failed when a step with the decision right disagreed.
TEST_F(CountersignTest, SingleStageOutcomeIsSettledAtTheLastWaitingStep)
{
    // `order` picks the path step and `agree` follows the decisions, not the path. In the third
    // case the order starts with index 2, so the leading false belongs to D, who holds the right,
    // and the contract fails. In the fourth the same false belongs to A without the right, and the
    // contract passes.
    const struct {
        QList<PathStep> path;
        QList<int> order;       // indexes into the path
        QList<bool> agree;      // by decision order
        int outcome;
    } cases[] = {
        {{A, C, D}, {0, 1, 2}, {true, true, true}, 1},
        {{Aright, C, D}, {0, 1, 2}, {false, true, true}, 0},   // the right disagrees first
        {{A, C, Dright}, {2, 0, 1}, {false, true, true}, 0},   // ... in any order
        {{A, C, Dright}, {0, 1, 2}, {false, true, true}, 1},   // no right: passed
        {{Aright, Cright, D}, {1, 2, 0}, {true, false, true}, 1},
        {{Aright, C, D}, {1, 2, 0}, {true, true, false}, 0},   // the last one vetoes
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString no = QStringLiteral("HT-S%1").arg(++n);
        addContract(no);
        addPath(no, true, c.path);
        for (int i = 0; i < c.order.size(); ++i) {
            // Checked before each decision: even after a disagreement with the right the outcome
            // stays open until the last step is decided.
            EXPECT_EQ(outcomeOf(no), -1) << n;
            const auto r = decide(no, c.path[c.order[i]], c.agree[i]);
            ASSERT_TRUE(r.done) << n << r.refusal.toStdString();
            // Only the last decision in the row may report an outcome. With three steps, the first
            // two must report none.
            EXPECT_EQ(r.outcome == Outcome::None, i + 1 < c.order.size()) << n;
        }
        EXPECT_EQ(outcomeOf(no), c.outcome) << n;
        // The three steps were routed at the start, and deciding them added no rows.
        EXPECT_EQ(stepCount(no), 3) << n;
    }
}

TEST_F(CountersignTest, MultiStageAsksEachPathStepInTurnAndOnlyTheDecisionRightFailsAtOnce)
{
    // In the second case C disagrees with the right at step 2, so D is never asked and two routing
    // rows remain. In the third D disagrees without the right at the last step, and the contract
    // still passes.
    const struct {
        QList<PathStep> path;
        QList<bool> agree; // the decisions of steps 1, 2, 3 as far as they go
        int outcome;
        int steps;         // routing rows at the end
    } cases[] = {
        {{A, C, D}, {true, true, true}, 1, 3},
        {{A, Cright, D}, {true, false}, 0, 2},        // failed at step 2, no step 3
        {{A, C, D}, {true, true, false}, 1, 3},       // last disagrees without right
        {{Aright, C, D}, {true, false, true}, 1, 3},  // a disagreement without right goes on
        {{A, C, Dright}, {true, true, false}, 0, 3},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString no = QStringLiteral("HT-M%1").arg(++n);
        addContract(no);
        addPath(no, false, c.path);
        for (int i = 0; i < c.agree.size(); ++i) {
            const auto r = decide(no, c.path[i], c.agree[i]);
            ASSERT_TRUE(r.done) << n << ' ' << i << r.refusal.toStdString();
            if (i + 1 < c.agree.size()) {
                // `i` counts from 0 and steps from 1. After the decision with i = 0, which is step
                // 1, the next step is 2.
                EXPECT_EQ(r.nextStep, i + 2) << n;
                // An empty date marks a waiting step. In multi-stage routing one step waits at a
                // time, so the contract number is enough to find it.
                const auto next = d.queryOne(QStringLiteral("SELECT 部门编号, 岗位编号, 决策权 FROM 合同流转信息表"
                                                            " WHERE 合同编号 = ? AND 日期 IS NULL"),
                                             {no});
                ASSERT_TRUE(next) << n;
                EXPECT_EQ(next->str(QStringLiteral("岗位编号")), c.path[i + 1].post);
                // The decision right must travel from the path into the routing row, because a
                // later disagreement is judged by it.
                EXPECT_EQ(next->flag(QStringLiteral("决策权")), c.path[i + 1].right);
            }
        }
        EXPECT_EQ(outcomeOf(no), c.outcome) << n;
        EXPECT_EQ(stepCount(no), c.steps) << n;
        // This also holds for a contract that failed early: no step may stay behind waiting.
        EXPECT_EQ(waitingCount(no), 0) << n;
    }
}

// The next step comes from the path above the decided step's own number, not
// from a count of listed rows: a step whose post is unknown to the
// organisation tables does not make a post be asked twice.
TEST_F(CountersignTest, TheNextStepFollowsTheDecidedStepsNumber)
{
    addContract(QStringLiteral("HT-1"));
    addPath(QStringLiteral("HT-1"), false, {PathStep{QStringLiteral("D1"), QStringLiteral("GONE")}, A, C});
    // The first step's post is no longer in the organisation: decided outside.
    d.exec(QStringLiteral("UPDATE 合同流转信息表 SET 日期 = ?, 同意 = 1 WHERE 合同编号 = 'HT-1'"), {now});
    // The step before was closed by SQL and not through Decide, so the next one has to be routed
    // by hand.
    addRouting(QStringLiteral("HT-1"), 2, A);
    // Two routing rows exist, but the one with the unknown post is not listed.
    EXPECT_EQ(ReadOpinions(d, QStringLiteral("HT-1")).size(), 1);
    // A has step 2, so 3 follows. Counting the single listed row would give 2 and ask A a second
    // time.
    ASSERT_EQ(decide(QStringLiteral("HT-1"), A, true).nextStep, 3);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 岗位编号 FROM 合同流转信息表 WHERE 合同编号 = 'HT-1' AND 日期 IS NULL")).toString(),
              QStringLiteral("C"));
}

TEST_F(CountersignTest, OpinionsAreStoredExactlyAndABlankOneBecomesTheDecisionsWord)
{
    addContract(QStringLiteral("HT-1"));
    addPath(QStringLiteral("HT-1"), true, {A, C, D});
    // Both kinds of quotes, a line break, a character outside the basic plane and 5000 further
    // characters: a spliced statement, a narrow encoding or a short column would change the text.
    const QString odd = QStringLiteral("它's \"好\"\n第二行 😀") + QString(5000, QChar(u'长'));
    EXPECT_EQ(SaveOpinion(d, QStringLiteral(" HT-1 "), actor(A.dept, A.post), QStringLiteral("  ") + odd + QStringLiteral(" ")),
              QStringLiteral("意见保存操作完成！"));
    // Saving an opinion does not decide the step, so all three still wait.
    EXPECT_EQ(waitingCount(QStringLiteral("HT-1")), 3);
    ASSERT_TRUE(decide(QStringLiteral("HT-1"), A, true, odd).done);
    ASSERT_TRUE(decide(QStringLiteral("HT-1"), C, true, QStringLiteral("   ")).done);
    ASSERT_TRUE(decide(QStringLiteral("HT-1"), D, false, QString()).done);
    const auto rows = ReadOpinions(d, QStringLiteral("HT-1"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].opinion, odd);
    // The blank opinion was given with an agreement and the empty one with a disagreement. Each is
    // replaced by the word for its decision.
    EXPECT_EQ(rows[1].opinion, QStringLiteral("同意"));
    EXPECT_EQ(rows[2].opinion, QStringLiteral("不同意"));
    EXPECT_EQ(rows[2].agreedText, QStringLiteral("不同意"));
    EXPECT_EQ(rows[0].decider, QStringLiteral("审批人A"));
}

TEST_F(CountersignTest, WithoutAWaitingStepNothingIsWrittenAndADecidedStepIsKept)
{
    addContract(QStringLiteral("HT-1"));
    addPath(QStringLiteral("HT-1"), true, {A, C});
    ASSERT_TRUE(decide(QStringLiteral("HT-1"), A, true, QStringLiteral("第一次")).done);
    // The second attempt is refused whether it repeats the first decision or reverses it.
    for (bool agree : {true, false}) {
        const auto r = decide(QStringLiteral("HT-1"), A, agree, QStringLiteral("第二次"));
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.refusal, NoWaitingStepText());
    }
    // Saving an opinion needs a waiting step too. Otherwise the text of a decided step could still
    // be changed.
    EXPECT_EQ(SaveOpinion(d, QStringLiteral("HT-1"), actor(A.dept, A.post), QStringLiteral("改")), NoWaitingStepText());
    EXPECT_EQ(ReadOpinions(d, QStringLiteral("HT-1"))[0].opinion, QStringLiteral("第一次"));
    // A post of another department, and a contract number spliced with a quote.
    EXPECT_FALSE(decide(QStringLiteral("HT-1"), PathStep{QStringLiteral("D3"), QStringLiteral("C")}, true).done);
    EXPECT_FALSE(decide(QStringLiteral("HT'01"), A, true).done);
    // The refused attempts left C's step untouched.
    EXPECT_EQ(waitingCount(QStringLiteral("HT-1")), 1);
}

TEST_F(CountersignTest, WithoutAPathTheStepIsRecordedAndTheRoutingStays)
{
    addContract(QStringLiteral("HT-1"));
    addRouting(QStringLiteral("HT-1"), 1, Aright);
    // A holds the right and disagrees, which would fail a contract that has a path. Without path
    // rows the decision is only recorded and no outcome is derived.
    const auto r = decide(QStringLiteral("HT-1"), Aright, false);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.outcome, Outcome::None);
    EXPECT_EQ(outcomeOf(QStringLiteral("HT-1")), -1);
    EXPECT_EQ(stepCount(QStringLiteral("HT-1")), 1);
}

// Whoever ends a contract first (a document naming it, or the countersign),
// its outcome stands: later decisions record their step but write neither an
// outcome nor a next step.
TEST_F(CountersignTest, AnEndedContractGetsNoSecondOutcomeAndNoNextStep)
{
    // Both kinds of routing with both answers. In the cases with false, a disagreement with the
    // right meets a contract that has already passed.
    const struct {
        bool single;
        bool agree;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    int n = 0;
    for (const auto &c : cases) {
        const QString no = QStringLiteral("HT-E%1").arg(++n);
        addContract(no);
        addPath(no, c.single, {Aright, C});
        // Ends the contract one day before the decision, so a rewritten end date could not be
        // mistaken for the old one.
        d.exec(QStringLiteral("UPDATE 合同信息 SET 合同状态 = '审批通过', 流转通过 = 1, 流转结束日期 = ? WHERE 合同编号 = ?"),
               {now.addDays(-1), no});
        const auto r = decide(no, Aright, c.agree);
        EXPECT_TRUE(r.done) << n;
        EXPECT_EQ(r.outcome, Outcome::None) << n;
        // C is still to come in the path, but an ended contract sends out no further step, and -1
        // reports that.
        EXPECT_EQ(r.nextStep, -1) << n;
        EXPECT_EQ(outcomeOf(no), 1) << n;
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT 流转结束日期 FROM 合同信息 WHERE 合同编号 = ?"), {no}).toDateTime().date(),
                  now.addDays(-1).date())
            << n;
        // Single-stage routing sent out both steps at the start. Multi-stage has the first one
        // only and must not gain another.
        EXPECT_EQ(stepCount(no), c.single ? 2 : 1) << n;
    }
}

TEST_F(CountersignTest, AFailureMidDecisionWritesNothing)
{
    addContract(QStringLiteral("HT-1"));
    addPath(QStringLiteral("HT-1"), false, {A, C});
    // The hook fails after the step has been recorded but before the decision is complete. The
    // recorded step must be undone with the rest.
    SetAfterStepRecordedHook([&] { d.exec(QStringLiteral("INSERT INTO no_such_table VALUES (1)")); });
    EXPECT_THROW(decide(QStringLiteral("HT-1"), A, true), db::Error);
    // The hook refers to this fixture, so it is cleared before the test ends and before anything
    // else can decide.
    SetAfterStepRecordedHook({});
    // A is waiting again and no row for C was added, so the decision can simply be repeated.
    EXPECT_EQ(waitingCount(QStringLiteral("HT-1")), 1);
    EXPECT_EQ(stepCount(QStringLiteral("HT-1")), 1);
    EXPECT_TRUE(ReadOpinions(d, QStringLiteral("HT-1"))[0].opinion.isEmpty());
}

// Two workstations decide at once: one step is decided once; the last two
// single-stage steps decided together write one outcome.
TEST_F(CountersignTest, ConcurrentDecisionsOnOneContractAreSerialised)
{
    for (int round = 0; round < 2; ++round) {
        const QString no = QStringLiteral("HT-R%1").arg(round);
        addContract(no);
        addPath(no, true, {A, Cright});
        // Lets the two threads open their connections one after the other. It is released before
        // the race, so it does not order the decisions themselves.
        std::mutex open;
        // Holds both threads until each has its connection ready, so that the two Decide calls
        // start as close together as possible.
        std::barrier start(2);
        // Sized before the threads start: each thread writes its own element, and nothing is
        // reallocated. The elements are read only after both joins.
        QList<DecisionResult> results(2);
        auto run = [&](int i, const PathStep &who, bool agree) {
            // Round and thread go into the name, because Qt knows connections by name and a
            // repeated name would replace an earlier one.
            const QString name = QStringLiteral("race%1_%2").arg(round).arg(i);
            db::Db mine;
            {
                std::lock_guard lock(open);
                // Opened inside the thread that uses it, since a Qt database connection may be
                // used only by the thread that created it.
                mine = tdb.openSecond(name);
                // Runs one empty transaction ahead of the barrier, so the connection's first
                // transaction is not part of the race.
                mine.transaction([] {});
            }
            start.arrive_and_wait();
            results[i] = Decide(mine, no, actor(who.dept, who.post), agree, QStringLiteral("x"), now);
            // Closed by the thread that opened it, for the same reason.
            QSqlDatabase::database(name).close();
        };
        // Round 0: both act for post A (one step); round 1: A and C at once.
        const PathStep second = round == 0 ? A : Cright;
        std::thread t1(run, 0, A, true);
        std::thread t2(run, 1, second, true);
        t1.join();
        t2.join();
        if (round == 0) {
            // Whichever thread comes second finds A's step already decided and is refused. C still
            // waits, so there is no outcome yet.
            EXPECT_EQ(int(results[0].done) + int(results[1].done), 1);
            EXPECT_EQ(waitingCount(no), 1);
            EXPECT_EQ(outcomeOf(no), -1);
        } else {
            EXPECT_TRUE(results[0].done && results[1].done);
            // Both steps are recorded, but just one of the two decisions sees itself as the last
            // and writes the outcome. A sum of 0 would mean that each took the other for still
            // waiting, and 2 that the outcome was written twice.
            EXPECT_EQ(int(results[0].outcome != Outcome::None) + int(results[1].outcome != Outcome::None), 1);
            EXPECT_EQ(outcomeOf(no), 1);
        }
    }
}

} // namespace

// Payroll routing: the worklist of a post, the history, agreement and
// disagreement, the next step above the decided one, and races.
#include "payroll_fixture.h"

using namespace approvals::payroll;

namespace {
// Drives Decide, Worklist and History against rows the tests insert, then reads the tables back to
// see what was written. The three approvers match posts P1 to P3 of the fixture, and a step is
// decided by the approver whose department and post it carries. The path says which steps exist,
// 工资单审批 holds one row for each step a sheet has reached, and the sheet itself gets its outcome
// only when the routing ends. Refused decisions are checked for leaving no trace in those tables.
const Approver kSupervisor{QStringLiteral("马俊"), QStringLiteral("D1"), QStringLiteral("P1")};
const Approver kManager{QStringLiteral("杨静"), QStringLiteral("D1"), QStringLiteral("P2")};
const Approver kBoss{QStringLiteral("周志远"), QStringLiteral("D2"), QStringLiteral("P3")};
} // namespace

// GZ2 is inserted before GZ1, so finding GZ1 first shows that the order comes from the sheet
// number and not from insertion. Of four sheets two remain: GZ3 waits at P2, and GZ4 drops out
// merely because its step has a date. The tag packs type and pay day, so "01(25)" must split back
// into "01" and 25.
TEST_F(PayrollTest, WorklistListsThePendingSheetsOfTheDepartmentAndPostByNumber)
{
    addSheet("GZ2");
    addSheet("GZ1", 25);
    addSheet("GZ3");
    addSheet("GZ4");
    addStep("GZ2", 1, "D1", "P1");
    addStep("GZ1", 1, "D1", "P1");
    addStep("GZ3", 1, "D1", "P2"); // another post of the same department
    const qint64 decided = addStep("GZ4", 1, "D1", "P1");
    d.exec("UPDATE 工资单审批 SET 审批日期 = ? WHERE ID = ?", {today, decided});

    const auto list = Worklist(d, "D1", "P1");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].key(), "GGZ1");
    EXPECT_EQ(list[0].text(), "月度工资 GZ1 (发放日期：25日)");
    EXPECT_EQ(list[0].tag(), "01(25)");
    EXPECT_EQ(list[1].sheetNo, "GZ2");
    QString type;
    int day = 0;
    SplitTag(list[0].tag(), &type, &day);
    EXPECT_EQ(type, "01");
    EXPECT_EQ(day, 25);
}

TEST_F(PayrollTest, ThreeStepPathCreatesEachNextStepAndPassesAtTheLast)
{
    addPath(1, "D1", "P1");
    addPath(2, "D1", "P2");
    addPath(3, "D2", "P3");
    // Ended a year before the decision date, so agreement at step 3 has to pass the sheet instead
    // of opening step 4.
    addPath(4, "D10", "P5", today.addYears(-1)); // no longer in force
    addSheet("GZ1");
    addStep("GZ1", 1, "D1", "P1");

    auto r = Decide(d, "GZ1", kSupervisor, true, "", today);
    ASSERT_TRUE(r.done) << r.refusal.toStdString();
    EXPECT_EQ(r.nextStep, 2);
    // The empty opinion is stored as NULL, while the three blanks given at step 3 below are kept
    // as typed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工资单审批 WHERE 工资单编号 = 'GZ1' AND 审批环节 = 1 AND 审批意见 IS NULL"
                    " AND 同意 = 1 AND 审批人 = '马俊'"),
              1);
    // The quotes must come back unchanged, which breaks if the opinion is ever pasted into the SQL
    // text instead of bound.
    r = Decide(d, "GZ1", kManager, true, "It's 'fine'", today);
    EXPECT_EQ(r.nextStep, 3);
    EXPECT_EQ(d.scalar("SELECT 审批意见 FROM 工资单审批 WHERE 工资单编号 = 'GZ1' AND 审批环节 = 2").toString(),
              "It's 'fine'");
    // Two agreements are in, but the sheet stays undated until the last step is decided.
    EXPECT_TRUE(d.scalar("SELECT 审批日期 FROM 工资单 WHERE 工资单编号 = 'GZ1'").isNull());
    r = Decide(d, "GZ1", kBoss, true, "   ", today);
    EXPECT_TRUE(r.ended);
    EXPECT_TRUE(r.passed);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工资单 WHERE 工资单编号 = 'GZ1' AND 审批通过 = 1"), 1);
    EXPECT_EQ(db::toDateTime(d.scalar("SELECT 审批日期 FROM 工资单 WHERE 工资单编号 = 'GZ1'")).date(), today);
    EXPECT_EQ(d.scalar("SELECT 审批意见 FROM 工资单审批 WHERE 工资单编号 = 'GZ1' AND 审批环节 = 3").toString(), "   ");
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工资单审批 WHERE 工资单编号 = 'GZ1'"), 3);

    // Decided: no longer anybody's worklist, and a second agreement writes nothing.
    EXPECT_TRUE(Worklist(d, "D2", "P3").isEmpty());
    r = Decide(d, "GZ1", kBoss, true, "", today);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.refusal, StepGoneText);
}

TEST_F(PayrollTest, DisagreementRejectsAtOnceAndNeedsAnOpinion)
{
    addPath(1, "D1", "P1");
    addPath(2, "D1", "P2");
    addSheet("GZ1");
    addStep("GZ1", 1, "D1", "P1");

    // A null string and one of blanks are both refused, and the refusal must come before anything
    // is written: the step stays undated, so the real disagreement below can still decide it.
    for (const QString &blank : {QString(), QStringLiteral("  ")}) {
        auto r = Decide(d, "GZ1", kSupervisor, false, blank, today);
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.refusal, NeedOpinionText);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工资单审批 WHERE 审批日期 IS NOT NULL"), 0);

    // Step 2 is on the path, yet a rejection ends the routing at step 1: the sheet is dated and
    // not passed, and no second step row appears.
    auto r = Decide(d, "GZ1", kSupervisor, false, "加班费计算有误", today);
    ASSERT_TRUE(r.done);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工资单 WHERE 审批通过 = 0 AND 审批日期 IS NOT NULL"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工资单审批 WHERE 同意 = 0 AND 审批意见 = '加班费计算有误'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工资单审批"), 1);
}

// Each case decides the step `current` and expects the smallest path number above it. With path 1,
// 3, 5 and current 3 the answer is 5, where adding one would give 4, a step the path lacks. With
// nothing above the current step, or no path at all, the sheet passes.
TEST_F(PayrollTest, NextStepIsTheFirstPathStepAboveTheDecidedOne)
{
    // The sheet's history lacks a step (its post is gone from the
    // organisation): counting rows would repeat step 2.
    struct Case {
        const char *name;
        QList<int> path;
        int current;
        int expectedNext; // 0: passes
    } cases[] = {
        {"gapless path", {1, 2, 3}, 1, 2},
        {"step numbers with gaps", {1, 3, 5}, 3, 5},
        {"last step", {1, 2, 3}, 3, 0},
        {"no path at all", {}, 1, 0},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share type 01, so the previous case's path has to go first; the sheets may
        // stay because each case numbers its own.
        d.exec("DELETE FROM 工资审批路径");
        // The current step gets P1 because kSupervisor decides it in every case.
        for (int s : c.path)
            addPath(s, "D1", s == c.current ? "P1" : "P2");
        const QString sheet = QStringLiteral("GZ%1").arg(++n);
        addSheet(sheet);
        // Earlier steps, one of them at a post no longer in the organisation.
        for (int s = 1; s < c.current; ++s) {
            // P404 is in no organisation table, so this row stands for a step whose post was
            // removed; it must not affect which step comes next.
            const qint64 id = addStep(sheet, s, "D1", s == 1 ? "P404" : "P2");
            d.exec("UPDATE 工资单审批 SET 审批日期 = ?, 同意 = 1 WHERE ID = ?", {today, id});
        }
        addStep(sheet, c.current, "D1", "P1");
        const auto r = Decide(d, sheet, kSupervisor, true, "", today);
        ASSERT_TRUE(r.done);
        EXPECT_EQ(r.nextStep, c.expectedNext);
        EXPECT_EQ(r.passed, c.expectedNext == 0);
        if (c.expectedNext) {
            EXPECT_EQ(count("SELECT COUNT(*) FROM 工资单审批 WHERE 工资单编号 = ? AND 审批环节 = ? AND 审批日期 IS NULL",
                            {sheet, c.expectedNext}),
                      1);
        }
    }
}

// A decided step shows the name stored with the decision, even though P1 now has another holder; a
// pending one shows the post's present holder. Step 2 sits at the unknown post P404 and is left
// out, so three rows give two entries and h[1] is step 3.
TEST_F(PayrollTest, HistoryShowsTheDeciderOrTheHolderAndSkipsMissingPosts)
{
    addSheet("GZ1");
    const qint64 first = addStep("GZ1", 1, "D1", "P1");
    d.exec("UPDATE 工资单审批 SET 审批日期 = ?, 审批人 = '前任主管', 同意 = 1 WHERE ID = ?", {today, first});
    addStep("GZ1", 2, "D1", "P404");
    const qint64 pending = addStep("GZ1", 3, "D1", "P2");

    const auto h = History(d, "GZ1");
    ASSERT_EQ(h.size(), 2);
    EXPECT_EQ(h[0].who, "财务部 财务主管 前任主管");
    EXPECT_EQ(h[0].date, today.toString("yyyy-MM-dd"));
    EXPECT_EQ(h[0].result, "同意");
    EXPECT_EQ(h[1].who, "财务部 财务部经理 杨静");
    EXPECT_FALSE(h[1].decided);
    EXPECT_EQ(h[1].stepId, pending);
}

// The agreement through the second connection has already opened step 2, so the late disagreement
// must find its step gone. Two step rows, none of them disagreed, and a sheet without an outcome
// show that only the first decision was written.
TEST_F(PayrollTest, AStepDecidedElsewhereWritesNothing)
{
    addPath(1, "D1", "P1");
    addPath(2, "D1", "P2");
    addSheet("GZ1");
    addStep("GZ1", 1, "D1", "P1");
    db::Db other = tdb.openSecond();
    auto first = Decide(other, "GZ1", kSupervisor, true, "同意", today);
    auto second = Decide(d, "GZ1", kSupervisor, false, "不同意的意见", today);
    EXPECT_TRUE(first.done);
    EXPECT_FALSE(second.done);
    EXPECT_EQ(second.refusal, StepGoneText);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工资单审批 WHERE 工资单编号 = 'GZ1'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工资单审批 WHERE 同意 = 0"), 0);
    EXPECT_TRUE(d.scalar("SELECT 审批通过 FROM 工资单").isNull());
}

TEST_F(PayrollTest, TwoWorkstationsDecidingOneStepAtOnceWriteOnce)
{
    if (tdb.engine() == db::Engine::SQLite)
        GTEST_SKIP() << "writers queue on SQLite";
    addPath(1, "D1", "P1");
    addPath(2, "D1", "P2");
    addSheet("GZ1");
    addStep("GZ1", 1, "D1", "P1");
    db::Db other = tdb.openSecond();
    DecisionResult theirs;
    bool once = true;
    // The hook runs inside the outer Decide and lets the other connection decide the same step in
    // the middle of it, which makes the race repeatable without threads.
    SetDecisionHook([&] {
        // `once` is cleared before the nested Decide starts, so a hook reached again from that
        // call does not recurse.
        if (std::exchange(once, false))
            theirs = Decide(other, "GZ1", kSupervisor, false, "他处不同意", today);
    });
    const DecisionResult ours = Decide(d, "GZ1", kSupervisor, true, "同意", today);
    // The hook captures this test's locals by reference, so it must be removed before they go out
    // of scope.
    SetDecisionHook({});
    EXPECT_TRUE(theirs.done);
    EXPECT_FALSE(ours.done);
    EXPECT_EQ(ours.refusal, StepGoneText);
    // Their rejection stands: no second step, the sheet rejected.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工资单审批 WHERE 工资单编号 = 'GZ1'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工资单 WHERE 审批通过 = 0"), 1);
}

// Small-works decisions: single- and multi-stage transitions, decision
// right, the last step, delegated approval and the opinion save.
#include "approvals/smallworks/works_decisions.h"
#include "common/schema.h"
#include "testdb.h"

#include <gtest/gtest.h>



using namespace approvals::smallworks;

namespace {

// The organisation and small works tables, empty.
const testsupport::Prepared &WorksDecisionTestTables()
{
    // Being static, the description is built on the first call and outlives the fixtures that
    // refer to it.
    static const testsupport::Prepared p{QStringLiteral("works_decisions"), [](const db::Db &d) {
        common::CreateOrgTables(d);
        CreateSmallWorksTables(d);
    }, true};
    return p;
}

// Each test builds projects with project(), decides steps through pending() and reads the result
// back with outcome() and steps(). Date and user are fixed, so nothing depends on the day of the
// run.
class WorksDecisionTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so this must stay above d: the test database
    // has to exist before db::main() is called.
    testsupport::TestDatabase tdb{WorksDecisionTestTables()};
    db::Db d = db::main();
    const QDate today{2026, 11, 20};
    const User me{QStringLiteral("陈志强"), QStringLiteral("1004")};
    ApprovalIdentity own;

    // The tables and rows come with the content.
    void SetUp() override {}
    // A project with its path (序, 决策) and the steps reached (序 of each).
    void project(const QString &no, const QList<std::pair<int, int>> &path, const QList<int> &reached)
    {
        d.exec("INSERT INTO 零星工程立项记录 (立项编号, 工程名称) VALUES (?, '测试工程')", {no});
        // The path holds the whole route, while the approval table gets just the reached steps,
        // undated and therefore pending. A path of 1, 2, 3 with {1} reached gives three path rows
        // and one open step.
        for (auto [seq, right] : path) {
            d.exec("INSERT INTO 零星工程审批路径 (编号, 序, 部门, 岗位, 决策) VALUES (?, ?, 'D', ?, ?)",
                   {no, seq, QStringLiteral("P%1").arg(seq), right});
            if (reached.contains(seq))
                d.exec("INSERT INTO 零星工程审批表 (编号, 序, 部门, 岗位, 决策) VALUES (?, ?, 'D', ?, ?)",
                       {no, seq, QStringLiteral("P%1").arg(seq), right});
        }
    }
    // The lookup takes undated rows, so call it after the decision that opens the step and before
    // the one that closes it.
    ProjectStep pending(const QString &no, int seq)
    {
        ProjectStep s;
        s.number = no;
        s.seq = seq;
        s.stepId = d.scalar("SELECT ID FROM 零星工程审批表 WHERE 编号 = ? AND 序 = ? AND 审批日期 IS NULL", {no, seq})
                       .toLongLong();
        return s;
    }
    // The date is tested before the flag: a project without an approval date is in approval
    // whatever the flag holds. The project row must exist, as the result is dereferenced
    // unchecked.
    QString outcome(const QString &no)
    {
        const auto r = d.queryOne("SELECT 审批日期, 审批通过 FROM 零星工程立项记录 WHERE 立项编号 = ?", {no});
        return r->isNull("审批日期") ? QStringLiteral("in approval") : r->flag("审批通过") ? QStringLiteral("passed")
                                                                                          : QStringLiteral("rejected");
    }
    // The condition is pasted into the SQL text, so it must be a literal written in the test; the
    // project number is bound. The default 1 = 1 counts all steps of the project.
    int steps(const QString &no, const char *cond = "1 = 1")
    {
        return d.scalar(QStringLiteral("SELECT COUNT(*) FROM 零星工程审批表 WHERE 编号 = ? AND ") + cond, {no}).toInt();
    }
};

} // namespace

TEST_F(WorksDecisionTest, TransitionsOfSingleAndMultiStageProjects)
{
    struct Decision {
        int seq;
        bool agree;
    };
    // In a multi-stage project a decision opens the next step; in a single-stage one the steps are
    // open together from the start. A disagreement rejects only where the step carries the right.
    // In the third case, agreeing at 10 adds 20, disagreeing there rejects, and 30 is never added:
    // two rows, none pending. Without the right, even a disagreement at the last step lets the
    // project pass.
    const struct Case {
        const char *name;
        bool single;
        QList<std::pair<int, int>> path;
        QList<int> reached;
        QList<Decision> decisions;
        const char *outcome;
        int stepsLeft;   // rows in 零星工程审批表 afterwards
        int pendingLeft; // of them pending
    } cases[] = {
        {"multi: agree at 10 adds 20 with its right", false, {{10, 0}, {20, 1}, {30, 0}}, {10}, {{10, true}}, "in approval", 2, 1},
        {"multi: disagree without right goes on", false, {{10, 0}, {20, 1}, {30, 0}}, {10}, {{10, false}}, "in approval", 2, 1},
        {"multi: disagree with right rejects", false, {{10, 0}, {20, 1}, {30, 0}}, {10}, {{10, true}, {20, false}}, "rejected", 2, 0},
        {"multi: last step agrees", false, {{10, 0}, {20, 1}}, {20}, {{20, true}}, "passed", 1, 0},
        {"multi: last step disagrees without right", false, {{10, 0}, {20, 0}}, {20}, {{20, false}}, "passed", 1, 0},
        {"single: three agreements pass at the third", true, {{1, 0}, {2, 0}, {3, 1}}, {1, 2, 3},
         {{1, true}, {2, true}, {3, true}}, "passed", 3, 0},
        {"single: two of three leave it in approval", true, {{1, 0}, {2, 0}, {3, 1}}, {1, 2, 3}, {{1, true}, {2, true}},
         "in approval", 3, 1},
        {"single: a right's disagreement deletes the open steps", true, {{1, 1}, {2, 0}, {3, 0}}, {1, 2, 3},
         {{1, false}}, "rejected", 1, 0},
        {"single: last pending disagrees without right", true, {{1, 0}, {2, 0}}, {1, 2}, {{1, true}, {2, false}},
         "passed", 2, 0},
    };
    // Numbers follow the order of the table, LX1 for the first case, and the checks after the loop
    // rely on that. New cases belong at the end.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString no = QStringLiteral("LX%1").arg(++n);
        project(no, c.path, c.reached);
        for (const Decision &dec : c.decisions) {
            // The step is looked up anew for each decision, because a later one may have been
            // created by the decision before it, like step 20 in the third case.
            const auto r = DecideWorksStep(d, pending(no, dec.seq), c.single, dec.agree, "意见", own, me, today);
            ASSERT_TRUE(r.done) << r.refusal.toStdString();
        }
        EXPECT_EQ(outcome(no), QString::fromUtf8(c.outcome));
        EXPECT_EQ(steps(no), c.stepsLeft);
        EXPECT_EQ(steps(no, "审批日期 IS NULL"), c.pendingLeft);
    }
    // project() did not write this row; the decision at 10 did, so the 1 must have been copied
    // from the path.
    EXPECT_EQ(d.scalar("SELECT 决策 FROM 零星工程审批表 WHERE 编号 = 'LX1' AND 序 = 20").toInt(), 1);
    // In LX3 the step with the right disagreed. In LX2 the disagreement came from step 10, which
    // has no right, and step 20 is still open, so it counts as agreed.
    EXPECT_FALSE(DeciderAgreed(d, "LX3"));
    EXPECT_TRUE(DeciderAgreed(d, "LX2"));
}

TEST_F(WorksDecisionTest, OpinionsDeciderAndDelegation)
{
    // Only step 1 is open at first. Steps 2 and 3 are opened by the decisions before them, so the
    // three parts below must keep their order.
    project("LX1", {{1, 0}, {2, 0}, {3, 0}}, {1});
    // Own step, empty opinion: "同意" stored with the user's name and number.
    auto r = DecideWorksStep(d, pending("LX1", 1), false, true, "", own, me, today);
    ASSERT_TRUE(r.done);
    auto row = d.queryOne("SELECT 审批人, 审批人工号, 审批意见, 同意 FROM 零星工程审批表 WHERE 编号 = 'LX1' AND 序 = 1");
    EXPECT_EQ(row->str("审批人"), "陈志强");
    EXPECT_EQ(row->str("审批人工号"), "1004");
    EXPECT_EQ(row->str("审批意见"), "同意");

    // Delegated: the holder recorded, the remark appended.
    ApprovalIdentity holder;
    holder.found = true;
    // With own false, the step is recorded under the holder's name and number, and the acting user
    // appears in the appended remark alone.
    holder.own = false;
    holder.holderName = "黄晓东";
    holder.holderNo = "1007";
    r = DecideWorksStep(d, pending("LX1", 2), false, true, "", holder, me, today);
    EXPECT_EQ(r.opinion, "同意\r\n由陈志强经授权代为审批");
    row = d.queryOne("SELECT 审批人, 审批人工号, 审批意见 FROM 零星工程审批表 WHERE 编号 = 'LX1' AND 序 = 2");
    EXPECT_EQ(row->str("审批人"), "黄晓东");
    EXPECT_EQ(row->str("审批人工号"), "1007");
    EXPECT_EQ(row->str("审批意见"), "同意\r\n由陈志强经授权代为审批");

    // A post without holder records nobody; quotes stay as typed.
    ApprovalIdentity vacant;
    vacant.found = true;
    vacant.own = false;
    // The remark is appended to a typed opinion as well as to the default one. The missing holder
    // is stored as NULL, not as an empty name.
    r = DecideWorksStep(d, pending("LX1", 3), false, false, "It's \"too\" dear", vacant, me, today);
    ASSERT_TRUE(r.done);
    row = d.queryOne("SELECT 审批人, 审批人工号, 审批意见 FROM 零星工程审批表 WHERE 编号 = 'LX1' AND 序 = 3");
    EXPECT_TRUE(row->isNull("审批人"));
    EXPECT_TRUE(row->isNull("审批人工号"));
    EXPECT_EQ(row->str("审批意见"), "It's \"too\" dear\r\n由陈志强经授权代为审批");
}

TEST_F(WorksDecisionTest, BlankDisagreementOpinionSaveAndStepsDecidedElsewhere)
{
    project("LX1", {{1, 1}, {2, 0}}, {1});
    // The step is kept in a variable because pending() would no longer find it once decided, and
    // the stale copy is needed below.
    const ProjectStep step = pending("LX1", 1);
    // Spaces alone count as no opinion when disagreeing, and the refusal leaves the step undated.
    auto r = DecideWorksStep(d, step, false, false, "  ", own, me, today);
    EXPECT_EQ(r.refusal, NeedWorksOpinionText);
    EXPECT_EQ(steps("LX1", "审批日期 IS NOT NULL"), 0);

    EXPECT_TRUE(SaveWorksOpinion(d, step.stepId, "先看报价"));
    EXPECT_EQ(d.scalar("SELECT 审批意见 FROM 零星工程审批表 WHERE ID = ?", {step.stepId}).toString(), "先看报价");
    // Saving an empty opinion clears the field to NULL instead of storing an empty string.
    EXPECT_TRUE(SaveWorksOpinion(d, step.stepId, ""));
    EXPECT_TRUE(d.scalar("SELECT 审批意见 FROM 零星工程审批表 WHERE ID = ?", {step.stepId}).isNull());

    // The second connection plays another workstation that decides first. The stale step must then
    // be refused, both for a decision and for an opinion save.
    db::Db other = tdb.openSecond();
    ASSERT_TRUE(DecideWorksStep(other, step, false, true, "", own, me, today).done);
    r = DecideWorksStep(d, step, false, false, "不同意", own, me, today);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.refusal, WorksStepGoneText);
    EXPECT_FALSE(SaveWorksOpinion(d, step.stepId, "晚了"));
    // Step 1 carries the right, so the late disagreement would have rejected the project had it
    // been written. The two rows are step 1 and the step 2 opened by the first decision.
    EXPECT_EQ(outcome("LX1"), "in approval");
    EXPECT_EQ(steps("LX1"), 2);
}

TEST_F(WorksDecisionTest, TwoWorkstationsDecidingOneStepAtOnceWriteOnce)
{
    if (tdb.engine() == db::Engine::SQLite)
        GTEST_SKIP() << "writers queue on SQLite";
    project("LX1", {{1, 1}, {2, 0}}, {1});
    const ProjectStep step = pending("LX1", 1);
    db::Db other = tdb.openSecond();
    WorksDecision theirs;
    bool once = true;
    // The hook runs inside our decision and lets the other connection finish the same step first.
    // The flag is cleared before the nested call, so a hook reached from there does nothing
    // instead of recursing.
    SetWorksDecisionHook([&] {
        if (std::exchange(once, false))
            theirs = DecideWorksStep(other, step, false, false, "他处不同意", own, me, today);
    });
    const WorksDecision ours = DecideWorksStep(d, step, false, true, "", own, me, today);
    // The hook captures locals by reference and must be removed before they go out of scope.
    SetWorksDecisionHook({});
    EXPECT_TRUE(theirs.done);
    EXPECT_FALSE(ours.done);
    EXPECT_EQ(outcome("LX1"), "rejected");
    // One row shows that our losing agreement did not open step 2.
    EXPECT_EQ(steps("LX1"), 1);
}

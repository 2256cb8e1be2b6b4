// The review: worklist, opinions and decisions, single-stage and step by
// step, each step decided once.
#include "worklog_fixture.h"

using namespace worklogs;

namespace {

// The log's outcome: "" under review, else 通过 as "1" or "0".
QString outcome(const db::Db &d, qint64 id)
{
    // The id must belong to a stored log, since the row is dereferenced directly. The end date is
    // tested first, so 通过 is read only once the routing has ended and an undecided log is not
    // taken for a refused one.
    const auto r = d.queryOne("SELECT 通过, 流转结束日期 FROM office工作日志 WHERE ID = ?", {id});
    return r->isNull("流转结束日期") ? QString() : QString::number(r->flag("通过") ? 1 : 0);
}

} // namespace

TEST_F(WorkLogTest, SingleStageLogsAreDecidedWhenNoStepIsPending)
{
    // The answers of wang, zhao and qian in that order. One refusal in any place fails the log,
    // but it does not cut the routing short: the outcome stays open until the third decision.
    struct Case {
        bool first, second, third;
        QString outcome;
    } cases[] = {
        {true, true, true, "1"},
        {true, false, true, "0"},
        {false, true, true, "0"},
        {true, true, false, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << c.second << c.third);
        // Each case submits a log for the same writer and day, and only one such log can exist, so
        // the previous one has to go first.
        d.exec("DELETE FROM 工作日志流转情况");
        d.exec("DELETE FROM office工作日志");
        const qint64 id = submittedLog("D1");
        ASSERT_TRUE(Decide(d, id, wang, c.first, "", kNow).done);
        EXPECT_EQ(outcome(d, id), "");
        ASSERT_TRUE(Decide(d, id, zhao, c.second, "", kNow).done);
        EXPECT_EQ(outcome(d, id), "");
        // Decided an hour after the others, so that the end date checked below can only be that of
        // the last decision.
        const DecisionResult last = Decide(d, id, qian, c.third, "", kNow.addSecs(3600));
        EXPECT_TRUE(last.ended);
        EXPECT_EQ(outcome(d, id), c.outcome);
        EXPECT_EQ(db::toDateTime(d.scalar("SELECT 流转结束日期 FROM office工作日志 WHERE ID = ?", {id})),
                  kNow.addSecs(3600));
    }
}

TEST_F(WorkLogTest, MultiStageLogsAdvanceStepByStepAlongTheLogsOwnPath)
{
    // Agree, agree, agree: steps 1, 2, 3 for PR1, PR2, PR3, then passed.
    const qint64 id = submittedLog("D2", "W2");
    // Submission writes step 1 alone, and each agreement adds the next step as a pending row.
    // After the third there is no further step, so the log passes with three rows in all.
    DecisionResult r = Decide(d, id, wang, true, "", kNow);
    EXPECT_EQ(r.nextStep, 2);
    EXPECT_EQ(text("SELECT 岗位代号 FROM 工作日志流转情况 WHERE 日志ID = ? AND 环节序号 = 2 AND 审批日期 IS NULL", {id}), "PR2");
    r = Decide(d, id, zhao, true, "", kNow);
    EXPECT_EQ(r.nextStep, 3);
    EXPECT_EQ(outcome(d, id), "");
    r = Decide(d, id, qian, true, "", kNow);
    EXPECT_TRUE(r.ended);
    EXPECT_TRUE(r.passed);
    EXPECT_EQ(outcome(d, id), "1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工作日志流转情况 WHERE 日志ID = ?", {id}), 3);

    // Disagreeing at step 2 ends the routing.
    d.exec("DELETE FROM 工作日志流转情况");
    d.exec("DELETE FROM office工作日志");
    const qint64 other = submittedLog("D2", "W2");
    Decide(d, other, wang, true, "", kNow);
    // The refusal closes the log at once. No row is added for PR3, which is why two rows remain
    // instead of three.
    r = Decide(d, other, zhao, false, "", kNow);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(outcome(d, other), "0");
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工作日志流转情况 WHERE 日志ID = ?", {other}), 2);
}

TEST_F(WorkLogTest, APathWithGapsOffersEachStepOnce)
{
    // A multi-stage path must have a step 1 to be found at submission. Renumbering step 10 gives
    // the path of D8 its start; without this the log could not be submitted.
    d.exec("UPDATE 工作日志审批路径详细 SET 审批环节序号 = 1 WHERE 审批环节序号 = 10");
    const qint64 id = submittedLog("D8");
    EXPECT_EQ(Decide(d, id, wang, true, "", kNow).nextStep, 2);
    EXPECT_EQ(text("SELECT 岗位代号 FROM 工作日志流转情况 WHERE 日志ID = ? AND 环节序号 = 2", {id}), "PR2");
    // Step 2 is the last one here, so agreeing passes the log and leaves exactly one row per step.
    const DecisionResult r = Decide(d, id, zhao, true, "", kNow);
    EXPECT_TRUE(r.passed);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工作日志流转情况 WHERE 日志ID = ?", {id}), 2);
}

TEST_F(WorkLogTest, AStepIsDecidedOnceAndOpinionsAreStoredAsTyped)
{
    const qint64 id = submittedLog("D2", "W2");
    // Decided on another workstation meanwhile: nothing written here.
    ASSERT_TRUE(Decide(tdb.openSecond(), id, wang, true, "别处", kNow).done);
    const DecisionResult twice = Decide(d, id, wang, true, "这里", kNow);
    EXPECT_FALSE(twice.done);
    EXPECT_EQ(twice.refusal, QString::fromUtf8(StepDecidedText));
    // Two rows are the decided step 1 and the pending step 2 that the first decision added. A
    // repeat that also advanced the log would leave a third.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工作日志流转情况 WHERE 日志ID = ?", {id}), 2);
    EXPECT_EQ(text("SELECT 审批内容 FROM 工作日志流转情况 WHERE 日志ID = ? AND 环节序号 = 1", {id}), "别处");
    // A reviewer without a step of the log.
    EXPECT_EQ(Decide(d, id, qian, true, "", kNow).refusal, QString::fromUtf8(NoOwnStepText));

    // A blank opinion is replaced by the decision's own word, 同意 or 不同意. Other text loses only its
    // outer spaces; quotes and line breaks inside it stay.
    struct Case {
        bool agree;
        QString typed, stored;
    } cases[] = {
        {true, "", "同意"},
        {true, "   ", "同意"},
        {false, "  ", "不同意"},
        {false, " 补充照片 ", "补充照片"},
        {true, "他说\"行\"，O'Neil 也同意\n第二行", "他说\"行\"，O'Neil 也同意\n第二行"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        d.exec("DELETE FROM 工作日志流转情况");
        d.exec("DELETE FROM office工作日志");
        const qint64 log = submittedLog("D1");
        ASSERT_TRUE(Decide(d, log, wang, c.agree, c.typed, kNow).done);
        // Narrowed to PR1 because a log of D1 has a step for each of three posts, and the other
        // two are still undecided.
        const auto step = d.queryOne("SELECT 审批内容, 同意, 审批人, 审批日期 FROM 工作日志流转情况 WHERE 日志ID = ? AND 岗位代号 = 'PR1'", {log});
        EXPECT_EQ(step->str("审批内容"), c.stored);
        EXPECT_EQ(step->flag("同意"), c.agree);
        EXPECT_EQ(step->str("审批人"), "王五");
        EXPECT_EQ(step->dateTime("审批日期"), kNow);
    }
}

TEST_F(WorkLogTest, TheWorklistHoldsTheLogsOfTheDayForTheReviewersPost)
{
    // The older log is submitted and decided today, which separates the log's own day from the day
    // of the decision.
    const QDate yesterday = kNow.date().addDays(-1);
    const qint64 old = saveLog(writer("D1"), yesterday, "昨天");
    ASSERT_TRUE(SubmitLog(d, old, kNow.date()).done);
    const qint64 today = submittedLog("D2", "W2");
    // Decided today, listed under the log's own day.
    Decide(d, old, wang, true, "", kNow);

    auto ids = [&](const Reviewer &r, const QDate &day, bool decided) {
        QList<qint64> out;
        for (const WorklistRow &w : Worklist(d, r, day, decided))
            out << w.logId;
        return out;
    };
    // The decided flag looks at the reviewer's own step, not at the whole log: the older log is
    // done for wang, yet still pending for zhao, whose step was written at the same submission.
    EXPECT_EQ(ids(wang, kNow.date(), false), QList<qint64>({today}));
    EXPECT_EQ(ids(wang, yesterday, true), QList<qint64>({old}));
    EXPECT_TRUE(ids(wang, kNow.date(), true).isEmpty());
    EXPECT_EQ(ids(zhao, yesterday, false), QList<qint64>({old}));
    // The same post code in another department is not the reviewer's.
    EXPECT_TRUE(ids(Reviewer{"王五", "D1", "PR1"}, kNow.date(), false).isEmpty());
    const QList<WorklistRow> rows = Worklist(d, wang, kNow.date(), false);
    EXPECT_EQ(rows[0].deptPost, "服务中心 客服");
    EXPECT_EQ(rows[0].writerName, "李四");

    // The opinion save keeps the step pending and shows up as the reviewer's own.
    EXPECT_EQ(SaveOpinion(d, today, wang, "   ").text, QString::fromUtf8(EmptyOpinionText));
    // The opinion is trimmed before it is stored, and a blank one is turned down with a message of
    // its own.
    EXPECT_EQ(SaveOpinion(d, today, wang, "  先看看 ").text, QString::fromUtf8(OpinionSavedText));
    const ReviewerStep step = StepOfReviewer(d, today, wang);
    EXPECT_TRUE(step.pending);
    EXPECT_EQ(step.opinion, "先看看");
    // This log goes step by step and is still at step 1, so no row exists for qian to write an
    // opinion on.
    EXPECT_EQ(SaveOpinion(d, today, qian, "无环节").text, QString::fromUtf8(NoOwnStepText));
}

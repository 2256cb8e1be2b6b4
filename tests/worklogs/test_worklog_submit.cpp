// Submission: the path of the category of the log's own department, one
// transaction, one set of steps.
#include "worklog_fixture.h"

using namespace worklogs;

TEST_F(WorkLogTest, SubmissionWritesThePathsStepsOrSaysWhyNot)
{
    struct Case {
        QString dept;
        QString refusal;      // "" when submitted
        QStringList steps;    // 环节序号:岗位代号 of the steps written
    } cases[] = {
        {"D1", "", {"0:PR1", "0:PR2", "0:PR3"}},
        {"D2", "", {"1:PR1"}}, // the lowest-ID path of the category, its step 1
        {"D3", NoDeptCategoryText, {}},
        {"D4", NoPathText, {}},
        {"D5", NoPathText, {}},
        {"D6", NoSingleStepsText, {}},
        {"D7", NoPathText, {}},
        {"D8", NoPathText, {}}, // multi-stage paths start at step 1
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dept.toStdString());
        d.exec("DELETE FROM 工作日志流转情况");
        d.exec("DELETE FROM office工作日志");
        const qint64 id = saveLog(writer(c.dept), kNow.date());
        const SubmitResult r = SubmitLog(d, id, QDate(2024, 6, 16));
        EXPECT_EQ(r.done, c.refusal.isEmpty());
        EXPECT_EQ(r.refusal, c.refusal.isEmpty() ? QString() : QString::fromUtf8(c.refusal.toUtf8()));
        QStringList steps;
        for (const db::Row &row : d.query("SELECT 环节序号, 岗位代号, 部门代号, 审批日期 FROM 工作日志流转情况"
                                          " WHERE 日志ID = ? ORDER BY 岗位代号", {id})) {
            steps << QString::number(row.toInt("环节序号")) + ":" + row.str("岗位代号");
            EXPECT_EQ(row.str("部门代号"), "R1");
            EXPECT_TRUE(row.isNull("审批日期"));
        }
        EXPECT_EQ(steps, c.steps);
        // The submission date is the day of submitting, set only on success.
        const QDate submitted = LogById(d, id)->submitted;
        EXPECT_EQ(submitted, c.refusal.isEmpty() ? QDate(2024, 6, 16) : QDate());
    }
}

TEST_F(WorkLogTest, ALogIsSubmittedOnceAndAFailedSubmissionWritesNothing)
{
    const qint64 id = saveLog(writer("D1"), kNow.date());
    db::Db second = tdb.openSecond();
    ASSERT_TRUE(SubmitLog(second, id, kNow.date()).done);
    // The same log submitted again from a window that still offers 提交.
    const SubmitResult again = SubmitLog(d, id, kNow.date());
    EXPECT_FALSE(again.done);
    EXPECT_TRUE(again.alreadySubmitted);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 工作日志流转情况 WHERE 日志ID = ?", {id}), 3);

    // A failure while the steps are written leaves the log unsubmitted.
    const qint64 other = saveLog(writer("D2", "W2"), kNow.date());
    d.exec("CREATE TABLE 工作日志流转情况_备份 AS SELECT * FROM 工作日志流转情况");
    d.exec("DROP TABLE 工作日志流转情况");
    const SubmitResult failed = SubmitLog(d, other, kNow.date());
    EXPECT_FALSE(failed.done);
    EXPECT_TRUE(failed.refusal.startsWith(QString::fromUtf8(SubmitFailedText)));
    EXPECT_FALSE(LogById(d, other)->isSubmitted());

    // A log deleted meanwhile.
    const SubmitResult gone = SubmitLog(d, 999999, kNow.date());
    EXPECT_EQ(gone.refusal, QString::fromUtf8(LogGoneText));
}

TEST_F(WorkLogTest, TheRoutingStepsShowWhoIsAskedAndWhoDecided)
{
    const qint64 id = submittedLog("D1");
    d.exec("UPDATE 工作日志流转情况 SET 审批日期 = ?, 同意 = 0, 审批人 = '代理人', 审批内容 = '再查'"
           " WHERE 日志ID = ? AND 岗位代号 = 'PR2'",
           {QDateTime(QDate(2024, 6, 15), QTime(10, 5, 7)), id});
    // A step whose post is gone is not shown.
    d.exec("INSERT INTO 工作日志流转情况 (日志ID, 环节序号, 部门代号, 岗位代号) VALUES (?, 0, 'R1', 'PX')", {id});
    const QList<RouteStepRow> steps = RoutingSteps(d, id);
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0].deptPost, "审核部 主管");
    EXPECT_EQ(steps[0].approver, "王五");
    EXPECT_EQ(steps[0].date, "");
    EXPECT_EQ(steps[0].agreed, "");
    EXPECT_EQ(steps[1].approver, "代理人");
    EXPECT_EQ(steps[1].date, "2024-06-15 10:05:07");
    EXPECT_EQ(steps[1].opinion, "再查");
    EXPECT_EQ(steps[1].agreed, "不同意");
}

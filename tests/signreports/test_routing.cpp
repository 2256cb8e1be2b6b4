// Sign-report routing: the path rule, submission and the progress rows.
#include "signreport_fixture.h"

#include "signreports/routing.h"

using namespace signreports;

namespace {

// Checks how a sign report finds its approval path, how it is submitted and how its progress is
// listed, by running the routing functions against database rows. The helpers path() and step()
// seed the two path tables, joined by the path code, and FirstPathStep, NextPathStep and
// SubmitReport are judged by what they make of those rows. The progress tests bypass submission:
// they insert flow rows directly and read them back through ProgressSteps.
class RoutingTest : public SignReportTest {
protected:
    // An omitted end date is an invalid QDate and is stored as a typed NULL, which gives an
    // open-ended path. The kind goes into both the category and the type name column, so these
    // tests cannot show which of the two a lookup matches.
    void path(const char *code, const char *kind, const char *category, QDate from, QDate to = {})
    {
        d.exec(QStringLiteral("INSERT INTO 签报流程 (流程代号, 签报类别, 签报类型名称, 部门类别, 设置日期, 终止日期)"
                              " VALUES (?, ?, ?, ?, ?, ?)"),
               {U(code), U(kind), U(kind), U(category), from,
                to.isValid() ? QVariant(to) : QVariant(QMetaType::fromType<QDate>())});
    }
    // The order need not start at 1 or be contiguous, and several posts may share one order within
    // a path.
    void step(const char *code, const char *dept, const char *post, int order)
    {
        d.exec(QStringLiteral("INSERT INTO 签报流程设置 (流程代号, 部门编号, 岗位编号, 顺序) VALUES (?, ?, ?, ?)"),
               {U(code), U(dept), U(post), order});
    }
};

TEST_F(RoutingTest, TheFirstStepFollowsKindCategoryValidityOrderAndTies)
{
    // The validity window is half-open: the start day counts, the end day does not. A path ending
    // today is already over, one ending tomorrow still applies.
    struct Case {
        const char *what;
        QDate from, to; // validity of the path JM1
        const char *expected; // "dept/post/order", "" none
    } cases[] = {
        {"valid since yesterday", kToday.addDays(-1), {}, "D1/P3/3"},
        {"valid from today", kToday, {}, "D1/P3/3"},
        {"starts tomorrow", kToday.addDays(1), {}, ""},
        {"ends today", kToday.addDays(-10), kToday, ""},
        {"ends tomorrow", kToday.addDays(-10), kToday.addDays(1), "D1/P3/3"},
    };
    for (const Case &c : cases) {
        // Each case starts from empty path tables, so only its own JM1 is present. The rows of the
        // last case stay for the NextPathStep checks after the loop.
        d.exec(QStringLiteral("DELETE FROM 签报流程"));
        d.exec(QStringLiteral("DELETE FROM 签报流程设置"));
        path("JM1", "减免签报", "03", c.from, c.to);
        // GM1 differs from JM1 in kind and JM2 in category. Both start at order 1, below JM1's 3,
        // so a lookup that ignored either filter would return D5/P5/1 or D6/P6/1.
        path("GM1", "更名签报", "03", kToday.addYears(-1));
        path("JM2", "减免签报", "02", kToday.addYears(-1));
        // A path numbered from 3, with two posts at its first step.
        step("JM1", "D1", "P4", 3);
        // P3 is inserted after P4 yet expected first, so the tie is settled by post number and not
        // by insertion order.
        step("JM1", "D1", "P3", 3);
        step("JM1", "D0", "P9", 5);
        step("GM1", "D5", "P5", 1);
        step("JM2", "D6", "P6", 1);
        const auto s = FirstPathStep(d, U("减免签报"), QStringLiteral("03"), kToday);
        if (!*c.expected) {
            EXPECT_FALSE(s) << c.what;
            continue;
        }
        // The assertion leaves the test on an empty result, so the dereference below is never
        // reached without a step.
        ASSERT_TRUE(s) << c.what;
        EXPECT_EQ(s->deptNo + QLatin1Char('/') + s->postNo + QLatin1Char('/') + QString::number(s->order), U(c.expected))
            << c.what;
    }
    // The step after 3 is the one numbered 5: the gap is skipped, and the second post at order 3
    // does not count as a next step. After 5 the path has ended.
    const auto next = NextPathStep(d, U("减免签报"), QStringLiteral("03"), 3, kToday);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->postNo, QStringLiteral("P9"));
    EXPECT_FALSE(NextPathStep(d, U("减免签报"), QStringLiteral("03"), 5, kToday));
}

TEST_F(RoutingTest, SubmissionWritesOneFirstStepAndTheDateOrNothing)
{
    path("JM1", "减免签报", "03", kToday.addYears(-1));
    step("JM1", "D1", "P3", 3);
    step("JM1", "D1", "P2", 3);
    Report r;
    const qint64 id = report(r);
    // The report's own category counts, not the submitter's.
    Report other;
    other.number = U("减2012-00000002");
    other.serial = "2";
    // Only category 03 has a path here, so this report finds none and must be refused.
    other.dept = QStringLiteral("02");
    const qint64 otherId = report(other);
    const SubmitResult refused = SubmitReport(d, otherId, U("减免签报"), kToday);
    EXPECT_FALSE(refused.submitted);
    EXPECT_EQ(refused.message, U("减免签报的审批流程未设置，你暂时无法提交审批"));
    EXPECT_TRUE(d.queryOne(QStringLiteral("SELECT 1 FROM 签报情况表 WHERE ID = ? AND 提交日期 IS NULL"), {otherId}));

    const SubmitResult ok = SubmitReport(d, id, U("减免签报"), kToday);
    ASSERT_TRUE(ok.submitted) << ok.message.toStdString();
    auto steps = d.query(QStringLiteral("SELECT * FROM 签报流转情况表"));
    // The query has no filter, so a single row also shows that the refused report left none
    // behind.
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(steps[0].str(QStringLiteral("签报文号")), r.number);
    EXPECT_EQ(steps[0].str(QStringLiteral("岗位编号")), QStringLiteral("P2"));
    // Two numberings meet in a flow row: 顺序 counts the report's own steps from 1, while 流程序 keeps
    // the path's order, here 3.
    EXPECT_EQ(steps[0].toInt(QStringLiteral("顺序")), 1);
    EXPECT_EQ(steps[0].toInt(QStringLiteral("流程序")), 3);
    EXPECT_TRUE(steps[0].isNull(QStringLiteral("日期")));
    EXPECT_EQ(d.queryOne(QStringLiteral("SELECT 提交日期 FROM 签报情况表 WHERE ID = ?"), {id})->date(QStringLiteral("提交日期")),
              kToday);
    // A second submission is refused.
    const SubmitResult again = SubmitReport(d, id, U("减免签报"), kToday);
    EXPECT_FALSE(again.submitted);
    EXPECT_EQ(again.message, SubmitRefusal());
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报流转情况表")).toInt(), 1);
}

TEST_F(RoutingTest, TwoWorkstationsSubmittingOneReportMakeOneStep)
{
    path("JM1", "减免签报", "03", kToday.addYears(-1));
    step("JM1", "D1", "P3", 1);
    const qint64 id = report(Report{});
    std::atomic<int> submitted{0};
    // The body works on the connection it is handed, not on the fixture's d, and counts successes
    // atomically because calls may overlap. The row count is checked as well, since one reported
    // success would not rule out a duplicate step.
    Race(tdb, QStringLiteral("submit"), [&](const db::Db &conn, int) {
        if (SubmitReport(conn, id, U("减免签报"), kToday).submitted)
            ++submitted;
    });
    EXPECT_EQ(submitted.load(), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报流转情况表")).toInt(), 1);
}

TEST_F(RoutingTest, TheProgressRowsNameDepartmentPostAndApprover)
{
    d.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('D1', ?), ('D2', ?)"),
           {U("物业运营部"), U("总经理办公室")});
    d.exec(QStringLiteral("INSERT INTO 员工档案 (工号, 姓名) VALUES ('1004', ?)"), {U("陈志强")});
    d.exec(QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 工号) VALUES ('P1', ?, '1004'), ('P2', ?, NULL)"),
           {U("经理"), U("主任")});
    // A null approver or opinion pointer is stored as a typed NULL, not as an empty string.
    auto add = [&](const char *dept, const char *post, int order, const char *approver, const char *opinion, QVariant date,
                   QVariant agreed) {
        d.exec(QStringLiteral("INSERT INTO 签报流转情况表 (签报文号, 部门编号, 岗位编号, 顺序, 审批人, 意见, 日期, 同意)"
                              " VALUES ('N1', ?, ?, ?, ?, ?, ?, ?)"),
               {U(dept), U(post), order, approver ? QVariant(U(approver)) : QVariant(QMetaType::fromType<QString>()),
                opinion ? QVariant(U(opinion)) : QVariant(QMetaType::fromType<QString>()), date, agreed});
    };
    const QVariant noDate(QMetaType::fromType<QDate>());
    const QVariant noFlag(QMetaType::fromType<int>());
    // Order 2 is inserted before order 1, so the expected sequence shows sorting by 顺序.
    add("D1", "P1", 2, nullptr, nullptr, noDate, noFlag);          // pending
    add("D1", "P1", 1, "代理人", "同意", QVariant(kToday), QVariant(1));
    add("D2", "P2", 3, nullptr, "不同意", QVariant(kToday), noFlag); // decided, NULL 同意
    add("D9", "P1", 4, nullptr, nullptr, noDate, noFlag);          // unknown department: left out
    const auto steps = ProgressSteps(d, QStringLiteral("N1"));
    ASSERT_EQ(steps.size(), 3);
    // The name in brackets is the approver recorded in the row. Without one it is the employee
    // holding the post, as in the next row, and it stays empty when the post has no holder, as for
    // P2.
    EXPECT_EQ(steps[0].approver, U("物业运营部 经理 (代理人)"));
    EXPECT_EQ(steps[0].agreedMark(), U("√"));
    EXPECT_EQ(steps[1].approver, U("物业运营部 经理 (陈志强)"));
    EXPECT_FALSE(steps[1].decided());
    EXPECT_EQ(steps[1].agreedMark(), QString());
    EXPECT_EQ(steps[2].approver, U("总经理办公室 主任 ()"));
    // Once a row is dated, a NULL 同意 is marked as a refusal; an undated row gets no mark.
    EXPECT_EQ(steps[2].agreedMark(), U("×"));
    EXPECT_EQ(steps[2].opinion, U("不同意"));
    EXPECT_TRUE(ProgressSteps(d, QString()).isEmpty());
}

TEST_F(RoutingTest, TheProgressDatesKeepTheirDayAndTheirTimeOfDay)
{
    d.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('D1', ?)"), {U("物业运营部")});
    d.exec(QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称) VALUES ('P1', ?)"), {U("经理")});
    const QDateTime afternoon(kToday, QTime(14, 30, 5));
    const QVariant dates[] = {QVariant(kToday), QVariant(afternoon), QVariant(QMetaType::fromType<QDate>())};
    // Orders 1 to 3 follow the array, so steps[i] corresponds to dates[i].
    for (int i = 0; i < 3; ++i)
        d.exec(QStringLiteral("INSERT INTO 签报流转情况表 (签报文号, 部门编号, 岗位编号, 顺序, 日期, 同意) VALUES ('N2', 'D1', 'P1', ?, ?, 1)"),
               {i + 1, dates[i]});
    const auto steps = ProgressSteps(d, QStringLiteral("N2"));
    ASSERT_EQ(steps.size(), 3);
    // A day alone shows as a day; a time of day is kept to the second.
    EXPECT_EQ(steps[0].date.date(), kToday);
    EXPECT_EQ(steps[0].date.time(), QTime(0, 0));
    EXPECT_EQ(steps[1].date.date(), kToday);
    EXPECT_EQ(steps[1].date.time(), QTime(14, 30, 5));
    EXPECT_FALSE(steps[2].date.isValid());
    // 同意 is 1 in this row too, so the missing date alone keeps it undecided.
    EXPECT_FALSE(steps[2].decided());
}

} // namespace

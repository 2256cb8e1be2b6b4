// Submission into approval: year rules, budget and attachment checks, the
// record path and the first pending step.
#include "claim_fixture.h"
#include "expenses/claim_submit.h"

using namespace expenses;

namespace {


// Runs CheckSubmissionYear over pairs of claim date and current date. A claim of the current year
// takes today as its reference date. An accepted claim of an earlier year is flagged as cross-year
// and keeps its own December date. The pairs 28 February and 1 March 2011 fix the last day on
// which a December 2010 claim is still accepted.
TEST(SubmissionYear, Rules)
{
    // An empty refusal marks a case that must be accepted. The refused cases carry an empty QDate
    // only to fill the field, since their reference date is not compared.
    const struct {
        QDate claim, today;
        const char *refusal;
        bool crossYear;
        QDate reference;
    } cases[] = {
        {QDate(2011, 5, 10), QDate(2011, 5, 20), "", false, QDate(2011, 5, 20)},
        {QDate(2010, 12, 20), QDate(2011, 1, 10), "", true, QDate(2010, 12, 20)},
        {QDate(2010, 12, 31), QDate(2011, 2, 28), "", true, QDate(2010, 12, 31)},
        {QDate(2010, 12, 20), QDate(2011, 3, 1), "2010年度预算已经结束，你不能提交2010的报销单！", false, QDate()},
        {QDate(2010, 11, 30), QDate(2011, 1, 10), "跨年度报销的报销日期必须在12月份内，请重新填写报销日期。", false, QDate()},
        {QDate(2009, 12, 31), QDate(2011, 1, 10), "", true, QDate(2009, 12, 31)},
        {QDate(2012, 1, 2), QDate(2011, 12, 30), "2012年度预算已经结束，你不能提交2012的报销单！", false, QDate()},
    };
    for (const auto &c : cases) {
        const YearCheck y = CheckSubmissionYear(c.claim, c.today);
        // The cases share the same assertion lines, so both dates go into the failure message to
        // tell which case failed.
        const std::string label = c.claim.toString().toStdString() + " / " + c.today.toString().toStdString();
        EXPECT_EQ(y.refusal.text, QString::fromUtf8(c.refusal)) << label;
        EXPECT_EQ(y.crossYear, c.crossYear) << label;
        if (!*c.refusal) {
            EXPECT_EQ(y.referenceDate, c.reference) << label;
        }
    }
}

// Submission tests start from a claim that would pass and then change one thing. path() shows the
// recorded steps of one claim, while pathRows() and stepRows() count whole tables, so rows written
// for a different claim would show up too.
class SubmitTest : public ClaimTest {
protected:
    // A 非预算 claim of 张三 in 0101 with one line of 100 (tax 6) whose
    // attachments add up.
    qint64 readyClaim(const QString &category = QStringLiteral("办公费"), const QString &type = QStringLiteral("非预算"))
    {
        ClaimInput s;
        s.category = category;
        s.claimType = type;
        // The two attachments of 60 and 40 match the line amount of 100, not the 106 that includes
        // tax.
        s.lines = {{QStringLiteral("6601"), QStringLiteral("100"), QStringLiteral("6")}};
        const qint64 id = makeClaim(s);
        addAttachment(firstLineOf(id), QStringLiteral("60"));
        addAttachment(firstLineOf(id), QStringLiteral("40"));
        return id;
    }
    QStringList path(qint64 claimId)
    {
        // Each entry reads as step number and post, such as "0:P01H", sorted by step number, so a
        // wrong number fails the comparison as well as a wrong post.
        QStringList out;
        d.forEach(QStringLiteral("SELECT 序号, 岗位代号 FROM 报销单审批路径 WHERE 报销单ID = ? ORDER BY 序号"), {claimId},
                  [&](const db::Row &r) { out << r.str(QStringLiteral("序号")) + u':' + r.str(QStringLiteral("岗位代号")); });
        return out;
    }
    int pathRows() { return count(QStringLiteral("SELECT count(*) FROM 报销单审批路径")); }
    int stepRows() { return count(QStringLiteral("SELECT count(*) FROM 报销单审批")); }
};

TEST_F(SubmitTest, AConnectionCutOffMidSubmissionWritesNothingAndTheNextOneWorks)
{
    // The test needs a server that can end a session, so it is skipped on other engines.
    if (!testsupport::usingPostgres())
        GTEST_SKIP() << "a server session";
    const qint64 id = readyClaim();
    // The full path has three rows, so a cut at the second insert falls in the middle of writing
    // it.
    cutOffOnRow(QStringLiteral("报销单审批路径"), QStringLiteral("INSERT"), 2);
    try {
        SubmitClaim(d, id, zhang, kNow.date(), kNow);
        // A normal return would mean the lost connection went unnoticed, so it fails the test even
        // when the result is a refusal.
        FAIL() << "submitted on a session the server ended";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.isConnectionLost());
        EXPECT_TRUE(e.description().contains(QStringLiteral("本次修改没有保存"))) << e.description().toStdString();
    }
    // The cut-off has to go before the retry, which inserts into the same table.
    removeCutOff();
    EXPECT_EQ(pathRows(), 0);
    EXPECT_EQ(stepRows(), 0);
    // The same database object is used again without reconnecting in the test. Three path rows
    // afterwards also show that the broken attempt left none behind.
    const SubmitResult r = SubmitClaim(d, id, zhang, kNow.date(), kNow);
    ASSERT_TRUE(r.submitted) << r.refusal.text.toStdString();
    EXPECT_EQ(path(id).size(), 3);
}

TEST_F(SubmitTest, WritesPathFirstStepAndHeaderWithTheHeadStepFirst)
{
    const qint64 id = readyClaim();
    const SubmitResult r = SubmitClaim(d, id, zhang, kNow.date(), kNow);
    ASSERT_TRUE(r.submitted) << r.refusal.text.toStdString();
    EXPECT_EQ(r.pathCode, QStringLiteral("PA"));
    // The head post of department 0101 is placed at step 0, ahead of the configured steps 1 and 2.
    EXPECT_EQ(path(id), (QStringList{QStringLiteral("0:P01H"), QStringLiteral("1:P02A"), QStringLiteral("2:P02H")}));
    const db::Row step = *d.queryOne(QStringLiteral("SELECT * FROM 报销单审批 WHERE 报销单ID = ?"), {id});
    EXPECT_EQ(step.str(QStringLiteral("岗位代号")), QStringLiteral("P01H"));
    EXPECT_EQ(step.str(QStringLiteral("部门代号")), QStringLiteral("0101"));
    EXPECT_EQ(step.toInt(QStringLiteral("审批环节序号")), 0);
    // Not agreed and without an approval date: this is how a step that is still waiting looks.
    EXPECT_EQ(step.toInt(QStringLiteral("同意")), 0);
    EXPECT_TRUE(step.isNull(QStringLiteral("审批日期")));
    const db::Row h = *d.queryOne(QStringLiteral("SELECT * FROM 报销单表 WHERE 报销单ID = ?"), {id});
    EXPECT_EQ(h.date(QStringLiteral("报批日期")), kNow.date());
    EXPECT_EQ(h.str(QStringLiteral("审批路径编号")), QStringLiteral("PA"));
    EXPECT_EQ(h.toInt(QStringLiteral("审批环节序号")), 0);
    // NULL is ruled out separately because the column must hold a real 0 after submission.
    EXPECT_FALSE(h.isNull(QStringLiteral("审批通过")));
    EXPECT_EQ(h.toInt(QStringLiteral("审批通过")), 0);
}

TEST_F(SubmitTest, ASecondSubmissionIsRefusedAndWritesNoSecondPath)
{
    const qint64 id = readyClaim();
    ASSERT_TRUE(SubmitClaim(d, id, zhang, kNow.date(), kNow).submitted);
    const SubmitResult again = SubmitClaim(d, id, zhang, kNow.date(), kNow);
    EXPECT_FALSE(again.submitted);
    EXPECT_EQ(again.refusal.text, QStringLiteral("该报销单已提交审批，不能提交！"));
    // Still the three path rows and one step of the first submission; a repeated write would give
    // 6 and 2.
    EXPECT_EQ(pathRows(), 3);
    EXPECT_EQ(stepRows(), 1);
}

TEST_F(SubmitTest, AFailedSubmissionLeavesNoPathRows)
{
    const qint64 id = readyClaim();
    // The first step cannot be written: nothing of the submission stays.
    if (d.engine() == db::Engine::SQLite)
        d.exec(QStringLiteral("CREATE TRIGGER no_step BEFORE INSERT ON 报销单审批 BEGIN SELECT RAISE(ABORT, 'no'); END"));
    else
        d.batch({QStringLiteral("CREATE FUNCTION no_step() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'no'; END $$ LANGUAGE plpgsql"),
                 QStringLiteral("CREATE TRIGGER no_step BEFORE INSERT ON 报销单审批 FOR EACH ROW EXECUTE FUNCTION no_step()")});
    // A database failure reaches the caller as an exception, unlike a broken rule, which comes
    // back as a refusal in the result.
    EXPECT_THROW(SubmitClaim(d, id, zhang, kNow.date(), kNow), db::Error);
    EXPECT_EQ(pathRows(), 0);
    // The header must be untouched too. A submission date left here would make the claim look
    // submitted without any step waiting.
    EXPECT_TRUE(d.queryOne(QStringLiteral("SELECT 报批日期 FROM 报销单表 WHERE 报销单ID = ?"), {id})->isNull(QStringLiteral("报批日期")));
}

TEST_F(SubmitTest, TheClaimsOwnDepartmentChoosesThePath)
{
    // The department of the user's session (0203, category B) has no path;
    // the claim's own department 0101 (category A) has.
    ClaimUser elsewhere = zhang;
    elsewhere.deptNo = QStringLiteral("0203");
    elsewhere.deptCategory = QStringLiteral("B");
    const qint64 id = readyClaim(QStringLiteral("差旅费"));
    const SubmitResult r = SubmitClaim(d, id, elsewhere, kNow.date(), kNow);
    ASSERT_TRUE(r.submitted) << r.refusal.text.toStdString();
    EXPECT_EQ(r.pathCode, QStringLiteral("PB"));
    // Path PB gives a single step numbered 1, with no head step at 0 in front of it.
    EXPECT_EQ(path(id), QStringList{QStringLiteral("1:P02A")});
}

TEST_F(SubmitTest, AmountBandUsesTheLinesWithoutTaxBothEndsIncluded)
{
    ClaimInput s;
    s.claimType = QStringLiteral("非预算");
    // The tax would lift the total to 10500, above the band. PA is still chosen, so the band looks
    // at 10000 alone and includes its upper end.
    s.lines = {{QStringLiteral("6601"), QStringLiteral("10000"), QStringLiteral("500")}};
    const qint64 atTop = makeClaim(s);
    addAttachment(firstLineOf(atTop), QStringLiteral("10000"));
    EXPECT_EQ(SubmitClaim(d, atTop, zhang, kNow.date(), kNow).pathCode, QStringLiteral("PA"));
    // One cent more, 10000.01, moves the claim to path PC.
    s.lines = {{QStringLiteral("6601"), QStringLiteral("10000.01"), QStringLiteral("0")}};
    const qint64 above = makeClaim(s);
    addAttachment(firstLineOf(above), QStringLiteral("10000.01"));
    const SubmitResult r = SubmitClaim(d, above, zhang, kNow.date(), kNow);
    EXPECT_EQ(r.pathCode, QStringLiteral("PC"));
    // The first step is 5 here, so callers cannot assume that a path starts at 0 or 1.
    EXPECT_EQ(r.firstStep, 5);
}

TEST_F(SubmitTest, RefusalsWriteNothing)
{
    // The year, owner and attachments of this claim are in order; only its category has no
    // approval path.
    const qint64 noPath = readyClaim(QStringLiteral("无路径类别"));
    EXPECT_EQ(SubmitClaim(d, noPath, zhang, kNow.date(), kNow).refusal.text, QStringLiteral("未设置审批路径，不能提交审批！"));

    const qint64 other = readyClaim();
    // The claim belongs to 张三, so 李四 may not submit it. The refusal leaves it unsubmitted, and the
    // next check can use it again.
    EXPECT_EQ(SubmitClaim(d, other, li, kNow.date(), kNow).refusal.text, QStringLiteral("非本人报销单，不能提交！"));

    // Clearing the head flag of P01H leaves department 0101 without a head post, which the head
    // step of this path needs.
    d.exec(QStringLiteral("UPDATE 岗位信息new SET 部门主管 = 0 WHERE 岗位代号 = 'P01H'"));
    EXPECT_EQ(SubmitClaim(d, other, zhang, kNow.date(), kNow).refusal.text,
              QStringLiteral("未设置【0101 行政部】的主管岗位，请核对！\n\n目前你不能提交审批！"));

    // The message differs from the one for a category without a path: here the path is no longer
    // found once its row is deleted.
    d.exec(QStringLiteral("DELETE FROM 报销审批路径 WHERE 报销审批ID = 2"));
    EXPECT_EQ(SubmitClaim(d, readyClaim(QStringLiteral("差旅费")), zhang, kNow.date(), kNow).refusal.text,
              QStringLiteral("审批路径未找到，无法提交！"));

    ClaimInput old;
    old.claimDate = QDate(2010, 11, 30);
    // This claim has no attachments either, so the year is checked before them. Its November date
    // is not mentioned because the message about the closed year comes first.
    EXPECT_EQ(SubmitClaim(d, makeClaim(old), zhang, kNow.date(), kNow).refusal.text,
              QStringLiteral("2010年度预算已经结束，你不能提交2010的报销单！"));
    // An id without a claim gives a refusal and not an exception.
    EXPECT_EQ(SubmitClaim(d, 987654, zhang, kNow.date(), kNow).refusal.text,
              QStringLiteral("该报销单已不存在，可能已被其他用户删除！"));
    // The counts come last and cover whole tables, so they hold for all the refusals above.
    EXPECT_EQ(pathRows(), 0);
    EXPECT_EQ(stepRows(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单表 WHERE 报批日期 IS NOT NULL")), 0);
}

TEST_F(SubmitTest, EveryLineMustEqualItsAttachments)
{
    // The line is 100 with tax 6 throughout. One cent too little (99.99) or too much (60 + 40.01 =
    // 100.01) is refused, and so is a line without attachments. Several attachments are added up
    // before they are compared.
    const struct {
        QStringList attachments;
        bool passes;
    } cases[] = {
        {{}, false},
        {{QStringLiteral("100")}, true},
        {{QStringLiteral("99.99")}, false},
        {{QStringLiteral("60"), QStringLiteral("40.01")}, false},
        {{QStringLiteral("60"), QStringLiteral("40")}, true},
    };
    for (const auto &c : cases) {
        ClaimInput s;
        s.claimType = QStringLiteral("非预算");
        s.lines = {{QStringLiteral("6601"), QStringLiteral("100"), QStringLiteral("6")}};
        const qint64 id = makeClaim(s);
        for (const QString &a : c.attachments)
            addAttachment(firstLineOf(id), a);
        const SubmitResult r = SubmitClaim(d, id, zhang, kNow.date(), kNow);
        EXPECT_EQ(r.submitted, c.passes) << c.attachments.join(u'+').toStdString();
        // The message is checked as well, so that a refusal for some other reason does not pass as
        // the expected one.
        if (!c.passes) {
            EXPECT_EQ(r.refusal.text, QStringLiteral("本报销单中明细金额与附件金额不符，不能提交审批！"));
        }
    }
}

TEST_F(SubmitTest, BudgetedClaimIsCheckedPerAccountWithTax)
{
    d.exec(QStringLiteral("INSERT INTO 预算计划 (计划编号, 部门代号, 年度, 审核通过, 审核完成日期) VALUES ('JH', '0101', '2011', 1, ?)"),
           {QDate(2011, 1, 1)});
    // The May budget of 106 is exactly the line of 100 plus its tax of 6, so the first claim just
    // fits.
    d.exec(QStringLiteral("INSERT INTO 预算详细 (计划编号, 科目代码, 数据来源, 五月) VALUES ('JH', '6601', '支出预算', 106)"));
    const qint64 fits = readyClaim(QStringLiteral("办公费"), QStringLiteral("预算"));
    const SubmitResult ok = SubmitClaim(d, fits, zhang, kNow.date(), kNow);
    ASSERT_TRUE(ok.submitted) << ok.refusal.text.toStdString();
    ASSERT_EQ(ok.budgetChecks.size(), 1);
    EXPECT_EQ(ok.budgetChecks[0].amount, Money::fromYuan(106));

    // The first claim now spends 100 of the 106: the next one is over.
    const qint64 over = readyClaim(QStringLiteral("办公费"), QStringLiteral("预算"));
    const SubmitResult r = SubmitClaim(d, over, zhang, kNow.date(), kNow);
    EXPECT_FALSE(r.submitted);
    // 106 less the 100 already spent leaves 6.00, while the second claim asks for 106 again.
    EXPECT_EQ(r.refusal.text, QStringLiteral("科目【6601】所填金额超过预算余额，\n当前余额为【6.00】"));

    // Without a plan line the balance is 0.
    ClaimInput s;
    // No budget row was added for account 6602, so even an amount of 1 is over. The balance is
    // then shown as 0, without decimals.
    s.lines = {{QStringLiteral("6602"), QStringLiteral("1"), QStringLiteral("0")}};
    EXPECT_EQ(SubmitClaim(d, makeClaim(s), zhang, kNow.date(), kNow).refusal.text,
              QStringLiteral("科目【6602】所填金额超过预算余额，\n当前余额为【0】"));
    // An allocation claim skips the check (and so fails only on attachments).
    s.kind = QStringLiteral("分摊");
    // It is the same claim apart from its kind. Reaching the attachment message here, and not in
    // the call before, also shows that the budget is checked before the attachments.
    EXPECT_EQ(SubmitClaim(d, makeClaim(s), zhang, kNow.date(), kNow).refusal.text,
              QStringLiteral("本报销单中明细金额与附件金额不符，不能提交审批！"));
}

TEST_F(SubmitTest, CrossYearSubmissionDatesTheClaimInDecember)
{
    ClaimInput s;
    s.claimType = QStringLiteral("非预算");
    s.claimDate = QDate(2010, 12, 20);
    const qint64 id = makeClaim(s);
    addAttachment(firstLineOf(id), QStringLiteral("100"));
    // The current date is passed in, so the test can place the submission in January 2011 without
    // depending on the clock.
    const QDate today(2011, 1, 10);
    ASSERT_TRUE(SubmitClaim(d, id, zhang, today, QDateTime(today, QTime(9, 0))).submitted);
    const db::Row h = *d.queryOne(QStringLiteral("SELECT 报批日期, 备注 FROM 报销单表 WHERE 报销单ID = ?"), {id});
    // The header gets the claim's own December date as its submission date, which keeps it in
    // 2010. The real day, 10 January 2011, survives only in the remark.
    EXPECT_EQ(h.date(QStringLiteral("报批日期")), QDate(2010, 12, 20));
    EXPECT_EQ(h.str(QStringLiteral("备注")), QStringLiteral("实际提交日期为：2011/01/10"));
}

TEST_F(SubmitTest, AClaimWithoutLinesGoesWithAmountZero)
{
    ClaimInput s;
    s.claimType = QStringLiteral("非预算");
    // The default input brings a line of its own, so it has to be removed. With no line there is
    // nothing for the attachments to match, and the claim passes without any.
    s.lines.clear();
    const SubmitResult r = SubmitClaim(d, makeClaim(s), zhang, kNow.date(), kNow);
    EXPECT_TRUE(r.submitted);
    // Amount 0 falls into the same band as 10000 and takes path PA.
    EXPECT_EQ(r.pathCode, QStringLiteral("PA"));
}

} // namespace

// The approval desk's modules: worklist, identity, decisions and their
// effects on linked records and allocation sheets.
#include "approval_fixture.h"
#include "expenses/approval/allocation_claims.h"
#include "expenses/claim_internal.h"

using namespace expenses;
using namespace expenses::approval;

namespace {

// Drives the approval functions through the fixture's database and checks both the returned result
// and the rows left behind. Most tests submit a claim, decide it as 王五 (wang) and then 赵六 (zhao),
// and read the worklist, step rows, claim row or linked payment and allocation rows. Steps are
// worked in order: approving one puts the next on a desk, so a test must approve the earlier steps
// before it can reach a later one. Tests that expect a refusal or a rollback compare a text dump
// of the tables taken before and after. A few plain tests at the end of the groups check text
// formatting, state words and worklist search without a database.
class RoadTest : public ApprovalTest {
protected:
    // Counts decided and pending steps alike. Steps are created one at a time, so after one
    // approval of a longer route the result is 2: the decided step and the one now waiting.
    int steps(qint64 claimId) { return count(QStringLiteral("SELECT count(*) FROM 报销单审批 WHERE 报销单ID = ?"), {claimId}); }
    // The result is dereferenced without a check, so the claim row must still exist when this is
    // called.
    db::Row claim(qint64 id) { return *d.queryOne(QStringLiteral("SELECT * FROM 报销单表 WHERE 报销单ID = ?"), {id}); }
    QString allText()
    {
        // Everything a decision may write, to compare before and after.
        QString out;
        // Each query is sorted by a key so that two dumps of unchanged data give the same text
        // whatever order the engine returns rows in. A table a decision starts writing to has to
        // be added here, or the before/after comparisons will not notice it.
        for (const QString &sql : {QStringLiteral("SELECT * FROM 报销单审批 ORDER BY ID"),
                                   QStringLiteral("SELECT * FROM 报销单表 ORDER BY 报销单ID"),
                                   QStringLiteral("SELECT * FROM 合同付款计划表 ORDER BY ID"),
                                   QStringLiteral("SELECT * FROM 合同付款记录 ORDER BY ID"),
                                   QStringLiteral("SELECT * FROM 分摊单表 ORDER BY 分摊单编号"),
                                   QStringLiteral("SELECT * FROM 分摊单明细表 ORDER BY ID"),
                                   QStringLiteral("SELECT * FROM 报销单明细 ORDER BY ID")})
            for (const db::Row &r : d.query(sql))
                for (int i = 0; i < r.count(); ++i)
                    out += r.value(i).toString() + u'|';
        return out;
    }
    // An allocation sheet of the claim with shares for the departments.
    void allocationSheet(qint64 claimId, const QStringList &depts, const QString &method = QStringLiteral("现金"))
    {
        // The sheet number is fixed at FT1 and the shares below refer to it, so a test calls this
        // once. The sheet is dated 2010-12-28, in another year than the decisions, which lets a
        // test tell the allocation date from the decision date.
        d.exec(QStringLiteral("INSERT INTO 分摊单表 (分摊单编号, 流水号, 分摊日期, 分摊方式, 分摊类型, 分摊费用类别, 付款方式,"
                              " 发卡银行, 银行卡号, 对方单位名称, 提交日期, 制单人, 报销人, 项目, 对应科目, 附件类型, 品名,"
                              " 规格型号, 数量, 单价, 票据数量, 报销单ID, 状态)"
                              " VALUES ('FT1', 1, ?, '按比例分摊', '非预算', '办公费', ?, '工行', '6222', '某公司', ?, '张三',"
                              " '张三', '复印纸', '6601', '发票', '纸', 'A4', 10, 25, 2, ?, '审核中')"),
               {QDate(2010, 12, 28), method, kNow.addDays(-2), claimId});
        // Each share gets the same 50 plus 3 tax however many departments are passed, and a
        // department may be repeated. The department numbers go in unchecked, which is how a test
        // plants one that has no category.
        for (const QString &dept : depts)
            d.exec(QStringLiteral("INSERT INTO 分摊单明细表 (分摊单编号, 部门编号, 分摊比例, 分摊金额, 分摊税额) VALUES ('FT1', ?, 50, 50, 3)"),
                   {dept});
    }
};

// The claim's route has three steps, numbered 0 to 2: P01H decided by 王五, then one decided by 赵六
// in her own right, then P02H, which she decides for a post without a holder.
TEST_F(RoadTest, ASubmittedClaimWalksEveryStepToApproval)
{
    const qint64 id = submittedClaim();
    // On the head's desk only, with amounts and taxes.
    const QList<PendingStep> mine = worklist(wang);
    ASSERT_EQ(mine.size(), 1);
    // 106 is the line's 100 plus its tax of 6; the worklist amount includes tax.
    EXPECT_EQ(mine[0].amount, Money::fromYuan(106));
    EXPECT_EQ(mine[0].stepPost, QStringLiteral("P01H"));
    // The first step shows its arrival as a day alone, while the step created by an approval shows
    // day and minute, as checked for the second step below.
    EXPECT_EQ(mine[0].arrivalText(), QStringLiteral("2011-05-20"));
    // The later steps do not exist yet, so 赵六 sees nothing although she will decide them.
    EXPECT_TRUE(worklist(zhao).isEmpty());

    // The blanks around the opinion are deliberate: the stored text is expected without them.
    DecisionResult r = approve(wang, id, QStringLiteral("  情况属实 "));
    ASSERT_TRUE(r.done) << r.refusal.text.toStdString();
    // Step numbers start at 0, so after the first decision the next step is number 1.
    EXPECT_EQ(r.nextStepNo, 1);
    EXPECT_TRUE(worklist(wang).isEmpty());
    const PendingStep second = pendingOf(zhao, id);
    EXPECT_EQ(second.stepNo, 1);
    EXPECT_EQ(second.arrivalText(), QStringLiteral("2011-05-20 09:30"));

    ASSERT_TRUE(approve(zhao, id).done);
    // The last step belongs to P02H, which has no holder and delegates to
    // P02A: 赵六 decides it, and the remark says for whom.
    const PendingStep last = pendingOf(zhao, id);
    EXPECT_EQ(last.stepPost, QStringLiteral("P02H"));
    // The caption is built from department, post title and holder. P02H has no holder, so nothing
    // follows the title but the trailing blanks, which belong to the expected text.
    const ApprovalIdentity identity = IdentityForPost(d, QStringLiteral("P02H"), zhao.employeeNo);
    EXPECT_EQ(identity.caption, QStringLiteral("你现在的审批身份：财务部 财务经理  "));
    r = approve(zhao, id);
    ASSERT_TRUE(r.done);
    // closed tells the last approval from an intermediate one: no further step follows and the
    // claim row itself receives its result.
    EXPECT_TRUE(r.closed);

    const db::Rows rows = d.query(QStringLiteral("SELECT * FROM 报销单审批 WHERE 报销单ID = ? ORDER BY 审批环节序号"), {id});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].str(QStringLiteral("审批意见")), QStringLiteral("情况属实"));
    EXPECT_EQ(rows[0].str(QStringLiteral("审批人")), QStringLiteral("王五"));
    EXPECT_EQ(rows[1].str(QStringLiteral("审批意见")), QStringLiteral("同意"));
    // The delegation remark goes on its own line after the opinion, separated by CRLF. With no
    // holder the name between 代 and 审批 is left out; with one it reads 代王五审批, as the identity test
    // checks.
    EXPECT_EQ(rows[2].str(QStringLiteral("审批意见")), QStringLiteral("同意\r\n由赵六经授权，代审批"));
    for (const db::Row &s : rows) {
        EXPECT_EQ(s.toInt(QStringLiteral("同意")), 1);
        EXPECT_FALSE(s.isNull(QStringLiteral("审批日期")));
    }
    const db::Row c = claim(id);
    EXPECT_EQ(c.toInt(QStringLiteral("审批通过")), 1);
    // The claim takes the time of the closing decision, the same value that was passed in as the
    // current time.
    EXPECT_EQ(c.dateTime(QStringLiteral("审批日期")), kNow);
    EXPECT_TRUE(worklist(zhao).isEmpty());

    // The routing history lists the three steps in order.
    const QList<HistoryRow> history = LoadRoutingHistory(d, id);
    ASSERT_EQ(history.size(), 3);
    EXPECT_EQ(history[0].dept, QStringLiteral("行政部"));
    EXPECT_EQ(history[2].approver, QStringLiteral("赵六"));
    EXPECT_EQ(history[2].date, QStringLiteral("2011/05/20"));
    EXPECT_EQ(ClaimStateWord(detail::statusOf(c)), QStringLiteral("审核通过"));
}

// An identity is delegated when the post's holder is someone other than the person deciding,
// judged by job number. Comparing names would make 王五 of P01H and the renamed holder of P01B look
// like one person and drop the remark.
TEST_F(RoadTest, IdentityComparesJobNumbersNotNames)
{
    // Another 王五 holds P01B: same name, other person → an identity.
    d.exec(QStringLiteral("UPDATE 员工档案 SET 姓名 = '王五' WHERE 工号 = 'E02'"));
    const ApprovalIdentity other = IdentityForPost(d, QStringLiteral("P01B"), wang.employeeNo);
    EXPECT_EQ(other.caption, QStringLiteral("你现在的审批身份：行政部 助理 王五"));
    EXPECT_EQ(other.holderName, QStringLiteral("王五"));
    // 王五 holds P01H himself, so there is nothing to delegate. An unknown post gives the same
    // answer instead of an error.
    EXPECT_FALSE(IdentityForPost(d, QStringLiteral("P01H"), wang.employeeNo).isDelegated());
    EXPECT_FALSE(IdentityForPost(d, QStringLiteral("nope"), wang.employeeNo).isDelegated());
    // A blank in the department name does not shift the holder's name.
    d.exec(QStringLiteral("UPDATE 职能部门new SET 职能部门名称 = '行政 部' WHERE 职能部门编号 = '0101'"));
    // The caption separates its parts with blanks, so taking the name as its third part would give
    // 助理 here, since 行政 部 already fills two parts.
    EXPECT_EQ(IdentityForPost(d, QStringLiteral("P01B"), wang.employeeNo).holderName, QStringLiteral("王五"));
    EXPECT_EQ(OpinionText(QStringLiteral("好"), other, QStringLiteral("王五")),
              QStringLiteral("好\r\n由王五经授权，代王五审批"));
}

// Five claims are submitted and two stay listed. The voided one, the one without lines and the one
// of an unknown department drop out; a NULL tax does not exclude a claim.
TEST_F(RoadTest, WorklistInclusionAndOrdering)
{
    const qint64 a = submittedClaim();
    const qint64 voided = submittedClaim();
    d.exec(QStringLiteral("UPDATE 报销单表 SET 作废日期 = ? WHERE 报销单ID = ?"), {kNow, voided});
    const qint64 noLines = submittedClaim();
    d.exec(QStringLiteral("DELETE FROM 报销单明细 WHERE 报销单ID = ?"), {noLines});
    const qint64 unknownDept = submittedClaim();
    d.exec(QStringLiteral("UPDATE 报销单表 SET 部门代号 = '9999' WHERE 报销单ID = ?"), {unknownDept});
    const qint64 nullTax = submittedClaim();
    d.exec(QStringLiteral("UPDATE 报销单明细 SET 税额 = NULL WHERE 报销单ID = ?"), {nullTax});
    // Submission order differs from claim date order.
    d.exec(QStringLiteral("UPDATE 报销单表 SET 报批日期 = ?, 报销日期 = ? WHERE 报销单ID = ?"),
           {kNow.addDays(-5), QDate(2011, 5, 15), nullTax});
    // Claim a now has the earlier claim date (1 May against 15 May) but the later submission (one
    // day ago against five). The two orders therefore have to return opposite sequences, and an
    // order using the wrong date fails.
    d.exec(QStringLiteral("UPDATE 报销单表 SET 报批日期 = ?, 报销日期 = ? WHERE 报销单ID = ?"),
           {kNow.addDays(-1), QDate(2011, 5, 1), a});

    const QStringList posts = ApproverPosts(d, wang.postNo, kNow);
    QList<qint64> byDept, bySubmission;
    for (const PendingStep &s : LoadPendingSteps(d, posts, WorklistOrder::ByDepartment))
        byDept << s.claimId;
    for (const PendingStep &s : LoadPendingSteps(d, posts, WorklistOrder::BySubmissionDate))
        bySubmission << s.claimId;
    // Both claims belong to one department, so the claim date decides here: a of 1 May comes
    // before nullTax of 15 May.
    EXPECT_EQ(byDept, (QList<qint64>{a, nullTax}));
    EXPECT_EQ(bySubmission, (QList<qint64>{nullTax, a}));
    // A NULL tax counts as zero, leaving the 100 of the line; an SQL sum of amount plus tax
    // without that care would turn NULL.
    EXPECT_EQ(pendingOf(wang, nullTax).amount, Money::fromYuan(100));

    // Delegation is seen only from its start.
    EXPECT_EQ(ApproverPosts(d, zhao.postNo, kNow), (QStringList{QStringLiteral("P02H"), QStringLiteral("P02A")}));
    EXPECT_EQ(ApproverPosts(d, zhao.postNo, kNow.addDays(-2)), QStringList{QStringLiteral("P02A")});
}

// The effects of a contract payment claim are undone on rejection: the plan gets its balance back
// and the payment record is marked void but kept.
TEST_F(RoadTest, RejectionClosesTheClaimAndPutsBackItsContractPayments)
{
    const qint64 id = submittedClaim(QStringLiteral("合同付款"));
    const QString no = claimNoOf(id);
    // The plan is the first row of its table, and the record below points to it as plan 1. The
    // balance of 700 is the 1000 of the contract less the 300 being paid by this claim.
    d.exec(QStringLiteral("INSERT INTO 合同付款计划表 (合同编号, 付款金额, 余额) VALUES ('HT1', 1000, 700)"));
    // The record is tied to the claim by the claim number in 凭证编号, not by the claim's ID.
    d.exec(QStringLiteral("INSERT INTO 合同付款记录 (合同付款计划ID, 付款金额, 凭证编号) VALUES (1, 300, ?)"), {no});
    ASSERT_TRUE(approve(wang, id).done);

    // An opinion made of blanks counts as empty. The refused attempt leaves the step pending, so
    // the same step can be rejected right after it.
    EXPECT_EQ(reject(zhao, id, QStringLiteral("   ")).refusal.text, QStringLiteral("审批意见不能为空！"));
    // The quote, the SQL wildcards and the line break must all reach the column unchanged, as the
    // query below reads them back.
    const DecisionResult r = reject(zhao, id, QStringLiteral("金额不符'%_\n请核对"));
    ASSERT_TRUE(r.done) << r.refusal.text.toStdString();
    EXPECT_EQ(claim(id).toInt(QStringLiteral("审批通过")), 0);
    // 王五's approval and 赵六's rejection make two rows; a rejection creates no following step.
    EXPECT_EQ(steps(id), 2);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 审批意见 FROM 报销单审批 WHERE 报销单ID = ? AND 同意 = 0"), {id}).toString(),
              QStringLiteral("金额不符'%_\n请核对"));
    // 700 + 300 = 1000: the balance is back where it was before the payment was recorded.
    EXPECT_EQ(Money::fromVariant(d.scalar(QStringLiteral("SELECT 余额 FROM 合同付款计划表 WHERE ID = 1"))), Money::fromYuan(1000));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 合同付款记录 WHERE 作废 = 1")), 1);
    EXPECT_TRUE(worklist(zhao).isEmpty());
}

// Purchase payments are tied to the claim by its ID, and their plan keeps a paid total instead of
// a balance, so the reversal subtracts: 500 - 200 = 300. The record stays and carries the outcome
// as a text.
TEST_F(RoadTest, RejectionOfAPurchaseClaimMarksItsPayments)
{
    const qint64 id = submittedClaim(QStringLiteral("物资采购"));
    d.exec(QStringLiteral("INSERT INTO KC采购付款计划 (已付金额) VALUES (500)"));
    d.exec(QStringLiteral("INSERT INTO KC采购付款记录 (计划ID, 金额, 报销单ID) VALUES (1, 200, ?)"), {id});
    ASSERT_TRUE(reject(wang, id).done);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 处理结果 FROM KC采购付款记录")).toString(), QStringLiteral("审批未通过"));
    EXPECT_EQ(Money::fromVariant(d.scalar(QStringLiteral("SELECT 已付金额 FROM KC采购付款计划"))), Money::fromYuan(300));
}

TEST_F(RoadTest, AStepIsDecidedOnceEvenFromTwoWorklists)
{
    const qint64 id = submittedClaim();
    approve(wang, id);
    approve(zhao, id);
    // The last step stands on 赵六's worklist (by delegation); a second
    // look at the same step after it was decided writes nothing.
    const PendingStep s = pendingOf(zhao, id);
    // An approval may come without an opinion, unlike a rejection. The target is taken from the
    // loaded worklist row, so reusing s below repeats the decision from a list that has gone out
    // of date.
    ASSERT_TRUE(Approve(d, DecisionTarget::of(s), QString(), {}, zhao, kNow).done);
    const QString before = allText();
    const DecisionResult again = Approve(d, DecisionTarget::of(s), QString(), {}, zhao, kNow);
    EXPECT_FALSE(again.done);
    EXPECT_FALSE(again.refusal.isEmpty());
    // The other kind of decision is refused on the decided step as well, so an approval cannot be
    // turned into a rejection afterwards.
    EXPECT_FALSE(Reject(d, DecisionTarget::of(s), QStringLiteral("x"), {}, zhao, kNow).done);
    EXPECT_EQ(allText(), before);
}

TEST_F(RoadTest, AVoidedOrDeletedClaimIsNotDecided)
{
    const qint64 id = submittedClaim();
    // Loaded while the claim is still valid. Both decisions below use this old row, so they have
    // to look at the claim again in the database to notice the change.
    const PendingStep s = pendingOf(wang, id);
    d.exec(QStringLiteral("UPDATE 报销单表 SET 作废日期 = ? WHERE 报销单ID = ?"), {kNow, id});
    EXPECT_EQ(Approve(d, DecisionTarget::of(s), QString(), {}, wang, kNow).refusal.text,
              QStringLiteral("该报销单已作废，不能审批！"));
    d.exec(QStringLiteral("DELETE FROM 报销单表 WHERE 报销单ID = ?"), {id});
    EXPECT_EQ(Reject(d, DecisionTarget::of(s), QStringLiteral("x"), {}, wang, kNow).refusal.text,
              QStringLiteral("该报销单已被删除，不能审批！"));
    // Neither refusal may leave a decision date on a step.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单审批 WHERE 审批日期 IS NOT NULL")), 0);
}

TEST_F(RoadTest, OpinionSavedOnTheOwnPendingStepComesBack)
{
    const qint64 id = submittedClaim();
    // SaveOpinion answers with a message in every case, success included, so the text is what
    // tells the outcomes apart.
    EXPECT_EQ(SaveOpinion(d, id, 0, QStringLiteral(" "), wang, kNow).text, QStringLiteral("审批意见不能为空！"));
    // Step 0 belongs to 王五's post. For 赵六 it counts as not found, and she cannot write on his
    // step.
    EXPECT_EQ(SaveOpinion(d, id, 0, QStringLiteral("先看看"), zhao, kNow).text, QStringLiteral("数据保存失败，未找到对应数据！"));
    // 4000 Chinese characters take 12000 bytes in UTF-8, so a column or check that measures bytes
    // would cut or refuse the text.
    const QString long4000 = QString(4000, QChar(u'意'));
    EXPECT_EQ(SaveOpinion(d, id, 0, long4000, wang, kNow).text, QStringLiteral("数据已保存！"));
    EXPECT_EQ(SavedOpinion(d, id, 0, wang), long4000);
    // Saving an opinion is not a decision: the step keeps its NULL date and stays pending.
    EXPECT_TRUE(d.queryOne(QStringLiteral("SELECT 审批日期 FROM 报销单审批 WHERE 报销单ID = ?"), {id})->isNull(QStringLiteral("审批日期")));
}

// The generation runs with the closing approval and not before. It makes claims that are already
// approved, writes their numbers back to the shares and closes the sheet.
TEST_F(RoadTest, LastApprovalOfAnAllocationClaimGeneratesOneApprovedClaimPerShare)
{
    const qint64 id = submittedClaim(QStringLiteral("分摊"));
    // Department 0101 appears twice on purpose: the result is one claim per share, three in all,
    // not one per department.
    allocationSheet(id, {QStringLiteral("0101"), QStringLiteral("0203"), QStringLiteral("0101")});
    // A claim already holds the serial the generation would try first.
    const qint64 maxSerial = d.scalar(QStringLiteral("SELECT MAX(流水号) FROM 报销单表")).toLongLong();
    approve(wang, id);
    // The first approval leaves a step open, so nothing may have been generated yet.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单表 WHERE 报销单类型 = '分摊自动生成'")), 0);
    approve(zhao, id);
    ASSERT_TRUE(approve(zhao, id).done);

    const db::Rows made = d.query(QStringLiteral("SELECT * FROM 报销单表 WHERE 报销单类型 = '分摊自动生成' ORDER BY 流水号"));
    ASSERT_EQ(made.size(), 3);
    QSet<qint64> serials;
    for (int i = 0; i < 3; ++i) {
        const db::Row &c = made[i];
        serials.insert(c.toLong(QStringLiteral("流水号")));
        // The new claims follow the highest serial without a gap: with a maximum of 5 they would
        // be 6, 7 and 8, in the order of the shares.
        EXPECT_EQ(c.toLong(QStringLiteral("流水号")), maxSerial + 1 + i);
        EXPECT_EQ(c.toInt(QStringLiteral("审批通过")), 1);
        EXPECT_EQ(c.str(QStringLiteral("发卡银行")), QStringLiteral("工行"));
        // The bank is carried over from the sheet but the counterparty is not, although the sheet
        // names 某公司.
        EXPECT_TRUE(c.isNull(QStringLiteral("对方单位名称")));
        // The claim date is the sheet's allocation date in 2010, while the claim number below
        // begins with 2011, so the number's year must not be taken from the claim date.
        EXPECT_EQ(c.date(QStringLiteral("报销日期")), QDate(2010, 12, 28));
        EXPECT_TRUE(c.str(QStringLiteral("报销单编号")).startsWith(QStringLiteral("2011-")));
        EXPECT_EQ(c.str(QStringLiteral("备注")), QStringLiteral("费用分摊"));
    }
    // The second claim comes from the share of 0203, so the category is that of the share's
    // department and not of the claim that was approved.
    EXPECT_EQ(made[1].str(QStringLiteral("部门类别编号")), QStringLiteral("B"));
    // The inner joins give one row per claim, line and attachment, so three rows prove that each
    // generated claim has a line with an attachment. The query has no order, which is harmless for
    // lines[0] because the shares have equal amounts and one common sheet.
    const db::Rows lines = d.query(QStringLiteral("SELECT m.摘要, m.金额, m.税额, a.金额 AS 附件金额, a.型号, a.附件数量 FROM 报销单明细 m"
                                                  " INNER JOIN 报销单表 c ON c.报销单ID = m.报销单ID"
                                                  " INNER JOIN 报销附件 a ON a.报销单明细ID = m.ID WHERE c.报销单类型 = '分摊自动生成'"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].str(QStringLiteral("摘要")), QStringLiteral("复印纸(费用分摊)"));
    EXPECT_EQ(lines[0].money(QStringLiteral("金额")), Money::fromYuan(50));
    // The share's tax of 3 is not carried into the generated line; the column stays NULL.
    EXPECT_TRUE(lines[0].isNull(QStringLiteral("税额")));
    EXPECT_EQ(lines[0].str(QStringLiteral("型号")), QStringLiteral("A4"));
    // The join works through the claim number, so it counts the shares that were given the number
    // of an existing claim.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 分摊单明细表 m INNER JOIN 报销单表 c ON c.报销单编号 = m.报销单编号")), 3);
    const db::Row sheet = *d.queryOne(QStringLiteral("SELECT * FROM 分摊单表"));
    EXPECT_EQ(sheet.str(QStringLiteral("状态")), QStringLiteral("审核通过"));
    EXPECT_EQ(sheet.toInt(QStringLiteral("是否通过")), 1);
    // Generated claims never reach a worklist.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单审批 a INNER JOIN 报销单表 c ON c.报销单ID = a.报销单ID"
                                   " WHERE c.报销单类型 = '分摊自动生成'")),
              0);
}

TEST_F(RoadTest, RejectingAnAllocationClaimMarksTheSheet)
{
    const qint64 id = submittedClaim(QStringLiteral("分摊"));
    allocationSheet(id, {QStringLiteral("0101")});
    ASSERT_TRUE(reject(wang, id).done);
    const db::Row sheet = *d.queryOne(QStringLiteral("SELECT * FROM 分摊单表"));
    EXPECT_EQ(sheet.str(QStringLiteral("状态")), QStringLiteral("审核未通过"));
    EXPECT_EQ(sheet.toInt(QStringLiteral("是否通过")), 0);
    // 通过日期 is filled on rejection too; whether the sheet passed is told by 是否通过 and the state, not
    // by this date being set.
    EXPECT_EQ(sheet.dateTime(QStringLiteral("通过日期")), kNow);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单表 WHERE 报销单类型 = '分摊自动生成'")), 0);
}

// A decision and its effects are one transaction. The first half ends in a refusal that is
// returned, the second in a database error that is thrown; both must leave the tables as they
// were.
TEST_F(RoadTest, AFailureInsideTheEffectsLeavesTheClaimPendingAndNothingWritten)
{
    // Generation: a share of a department without a category refuses all.
    const qint64 alloc = submittedClaim(QStringLiteral("分摊"));
    // The first share is valid and the second is not, so a claim generated for 0101 before 9999 is
    // reached must not survive.
    allocationSheet(alloc, {QStringLiteral("0101"), QStringLiteral("9999")});
    approve(wang, alloc);
    approve(zhao, alloc);
    // Taken after the two earlier approvals, so the comparison covers just the closing one.
    QString before = allText();
    DecisionResult r = approve(zhao, alloc);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.refusal.text, QStringLiteral("分摊部门【9999】没有部门类别，不能生成报销单！"));
    EXPECT_EQ(allText(), before);

    // A reversal followed by a database failure rolls back with it.
    const qint64 contract = submittedClaim(QStringLiteral("合同付款"));
    d.exec(QStringLiteral("INSERT INTO 合同付款计划表 (合同编号, 付款金额, 余额) VALUES ('HT1', 1000, 700)"));
    d.exec(QStringLiteral("INSERT INTO 合同付款记录 (合同付款计划ID, 付款金额, 凭证编号) VALUES (1, 300, ?)"), {claimNoOf(contract)});
    before = allText();
    // The hook runs after the effects are written, so at this point the balance is already
    // restored and the record voided inside the open transaction. The insert into a missing table
    // then makes the database fail.
    SetAfterDecisionEffectsHook([&] { d.exec(QStringLiteral("INSERT INTO no_such_table VALUES (1)")); });
    EXPECT_THROW(reject(wang, contract), db::Error);
    // The hook stays set until replaced and refers to this test object, so it has to be cleared
    // before another decision runs. The check above is an EXPECT, which goes on after a failure
    // and still gets here.
    SetAfterDecisionEffectsHook({});
    EXPECT_EQ(allText(), before);
    // The claim is back on 王五's desk at its first step and can be decided again.
    EXPECT_EQ(pendingOf(wang, contract).stepNo, 0);
}

TEST_F(RoadTest, ReviewedClaimsOfThePeriodWithStateWords)
{
    const qint64 a = submittedClaim();
    const qint64 b = submittedClaim();
    approve(wang, a);
    reject(wang, b);
    // The name holds a quote and a percent sign, so the searches below can tell literal matching
    // from SQL wildcards.
    d.exec(QStringLiteral("UPDATE 报销单表 SET 报销人 = ? WHERE 报销单ID = ?"), {QStringLiteral("O'Neil 100%"), b});
    const QDate day = kNow.date();
    auto load = [&](ReviewedFilter f) { return LoadReviewedClaims(d, {wang.postNo}, f); };
    // Both ends of the period belong to it: a period of one day finds that day's decisions,
    // whatever their hour.
    auto within = [](QDate first, QDate last) {
        ReviewedFilter f;
        f.period = std::pair{first, last};
        return f;
    };
    QStringList words;
    for (const ReviewedClaim &r : load(within(day, day)))
        words << r.stateWord;
    // The order of the list is not the point here, so the words are sorted before comparing.
    words.sort();
    EXPECT_EQ(words, (QStringList{QStringLiteral("审核中"), QStringLiteral("审核未通过")}));
    // A period whose first day is after its last finds nothing and is no error.
    EXPECT_TRUE(load(within(day.addDays(1), day)).isEmpty());
    EXPECT_TRUE(load(within(day.addDays(-3), day.addDays(-1))).isEmpty());
    EXPECT_EQ(load(within(day.addDays(-3), day))[0].amount, Money::fromYuan(106));
    // Without a period the list is not limited by date.
    EXPECT_EQ(load({}).size(), 2);

    // Typed texts match as typed: quotes, "%" and "_" are no wildcards.
    const struct {
        const char *claimant;
        QList<qint64> claims;
    } texts[] = {{"O'Neil", {b}}, {"100%", {b}}, {"%", {b}}, {"_", {}}, {"张", {a}}, {"", {a, b}}};
    for (const auto &t : texts) {
        // As a wildcard, "%" or "_" would return both claims; taken literally, "%" finds just the
        // renamed one and "_" none. An empty text does not narrow the list.
        ReviewedFilter f;
        f.criteria.claimant = QString::fromUtf8(t.claimant);
        QList<qint64> ids;
        for (const ReviewedClaim &r : load(f))
            ids << r.claimId;
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, t.claims) << t.claimant;
    }
    SearchCriteria blank;
    // A criterion that has been set but holds nothing but blanks is refused, while one left unset
    // is ignored: the department is not complained about until it is assigned below.
    blank.claimNo = QStringLiteral("  ");
    EXPECT_EQ(ReviewedFilterRefusal(blank), QStringLiteral("请输入报销单编号"));
    blank.dept = QString();
    // The claim number is still blank too, so this also fixes the order of the checks: the
    // department is reported first.
    EXPECT_EQ(ReviewedFilterRefusal(blank), QStringLiteral("请输入职能部门名称"));
}

// The reviewed list tells a claim's state from its own columns, read as they
// stand (the dates only tested for NULL), on each engine.
TEST_F(RoadTest, ReviewedStateWordsFollowTheClaimsColumns)
{
    const qint64 id = submittedClaim();
    approve(wang, id);
    const QDateTime at(QDate(2011, 5, 21), QTime(9, 30));
    // The decision date is tested first: without it the claim reads 审核中 even with 审批通过 at 1. A
    // NULL 审批通过 on a decided claim gives an empty word, and a void date overrides an approval. The
    // typed nulls bind as NULL of the column's kind.
    const struct {
        QVariant decided, approved, voided;
        const char *word;
    } cases[] = {
        {QVariant(QMetaType::fromType<QDateTime>()), 1, QVariant(QMetaType::fromType<QDateTime>()), "审核中"},
        {at, 1, QVariant(QMetaType::fromType<QDateTime>()), "审核通过"},
        {at, 0, QVariant(QMetaType::fromType<QDateTime>()), "审核未通过"},
        {at, QVariant(QMetaType::fromType<int>()), QVariant(QMetaType::fromType<QDateTime>()), ""},
        {at, 1, at, "已作废"},
    };
    for (const auto &c : cases) {
        d.exec(QStringLiteral("UPDATE 报销单表 SET 审批日期 = ?, 审批通过 = ?, 作废日期 = ? WHERE 报销单ID = ?"),
               {c.decided, c.approved, c.voided, id});
        const QList<ReviewedClaim> rows = LoadReviewedClaims(d, {wang.postNo}, ReviewedFilter{});
        ASSERT_EQ(rows.size(), 1) << c.word;
        EXPECT_EQ(rows[0].stateWord, QString::fromUtf8(c.word));
        EXPECT_EQ(rows[0].submitted.date(), claim(id).date(QStringLiteral("报批日期"))) << c.word;
        // The decided time comes from the approver's own step. The claim's column holds 21 May in
        // most cases, which must not show up here.
        EXPECT_EQ(rows[0].decided, kNow) << c.word;
    }
}

// The reviewed list's three orders; departments of one name sort together
// (then by claim date and step), a claim without lines is left out.
TEST_F(RoadTest, ReviewedClaimsInEachOrder)
{
    // Z1 and Z2 share a name, so sorting by code instead of name would list Z1's claims before
    // Z2's and give a different sequence.
    for (const auto &[code, name] : {std::pair{"Z1", "A组"}, std::pair{"Z2", "A组"}, std::pair{"Z3", "B组"}})
        d.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 职能部门类别代号) VALUES (?, ?, 'A')"),
               {QString::fromUtf8(code), QString::fromUtf8(name)});
    const struct {
        const char *dept;
        QDate claimDate, submitted;
        int decidedHour;
    } claims[] = {{"Z3", {2011, 5, 1}, {2011, 5, 10}, 11}, {"Z1", {2011, 5, 3}, {2011, 5, 9}, 13},
                  {"Z2", {2011, 5, 2}, {2011, 5, 11}, 12}, {"Z1", {2011, 5, 2}, {2011, 5, 8}, 12},
                  {"Z2", {2011, 5, 1}, {2011, 5, 12}, 10}, {"Z1", {2011, 5, 1}, {2011, 5, 13}, 14}};
    QList<qint64> ids;
    for (const auto &c : claims) {
        const qint64 id = submittedClaim();
        approve(wang, id);
        d.exec(QStringLiteral("UPDATE 报销单表 SET 部门代号 = ?, 报销日期 = ?, 报批日期 = ? WHERE 报销单ID = ?"),
               {QString::fromUtf8(c.dept), c.claimDate, c.submitted.startOfDay(), id});
        // Limited to 王五's post, so the following step of each claim stays undecided.
        d.exec(QStringLiteral("UPDATE 报销单审批 SET 审批日期 = ? WHERE 报销单ID = ? AND 岗位代号 = ?"),
               {QDateTime(kNow.date(), QTime(c.decidedHour, 0)), id, wang.postNo});
        ids << id;
    }
    // The attachments go first because they are found through the lines, which the next statement
    // deletes.
    d.exec(QStringLiteral("DELETE FROM 报销附件 WHERE 报销单明细ID IN (SELECT ID FROM 报销单明细 WHERE 报销单ID = ?)"), {ids[5]});
    d.exec(QStringLiteral("DELETE FROM 报销单明细 WHERE 报销单ID = ?"), {ids[5]});
    // The numbers index the claims above; 5 is missing because its lines were deleted. By
    // department, 4, 2, 3 and 1 of A组 run by claim date 1, 2, 2 and 3 May, then 0 of B组. The other
    // two orders run newest first: submissions on 12, 11, 10, 9 and 8 May, decisions at 13, 12,
    // 12, 11 and 10 o'clock. Equal values are ordered too: 2 before 3 by department, but 3 before
    // 2 by decision.
    const struct {
        ReviewedOrder order;
        QList<int> claims;
    } cases[] = {{ReviewedOrder::ByDepartment, {4, 2, 3, 1, 0}},
                 {ReviewedOrder::BySubmissionDate, {4, 2, 0, 1, 3}},
                 {ReviewedOrder::ByDecisionDate, {1, 3, 2, 0, 4}}};
    for (const auto &c : cases) {
        ReviewedFilter f;
        f.order = c.order;
        QList<qint64> listed, expected;
        for (const ReviewedClaim &r : LoadReviewedClaims(d, {wang.postNo}, f))
            listed << r.claimId;
        for (int k : c.claims)
            expected << ids[k];
        EXPECT_EQ(listed, expected) << int(c.order);
    }
}

// The lists' day, minute and number texts, written digit by digit, read as
// QDateTime::toString and QString::number write them.
TEST(ListTexts, AsQtWritesThem)
{
    // The years 1000 and 9999 are the ends of the four-digit range and 999 and 10000 lie just
    // outside it, where writing four digits is not enough by itself. The last value carries a
    // fixed offset of eight hours and must show its own clock time.
    const QDateTime cases[] = {
        QDateTime(QDate(2011, 5, 20), QTime(0, 0)),     QDateTime(QDate(2011, 12, 31), QTime(23, 59, 59)),
        QDateTime(QDate(1000, 1, 1), QTime(8, 5)),      QDateTime(QDate(9999, 12, 31), QTime(12, 0)),
        QDateTime(QDate(999, 12, 31), QTime(1, 2, 3)),  QDateTime(QDate(10000, 1, 1), QTime(0, 1)),
        QDateTime(QDate(2011, 5, 20), QTime(7, 8), Qt::OffsetFromUTC, 8 * 3600),
    };
    for (const QDateTime &t : cases) {
        EXPECT_EQ(detail::dayText(t), t.toString(QStringLiteral("yyyy-MM-dd"))) << t.toString().toStdString();
        EXPECT_EQ(detail::minuteText(t), t.toString(QStringLiteral("yyyy-MM-dd HH:mm"))) << t.toString().toStdString();
        // The overload with a buffer must give the same text as the one returning a string.
        detail::TextBuffer buf;
        EXPECT_EQ(detail::dayText(t, buf), t.toString(QStringLiteral("yyyy-MM-dd"))) << t.toString().toStdString();
    }
    detail::TextBuffer buf;
    // An invalid date gives an empty text in each variant, so an unset date shows as a blank cell.
    EXPECT_EQ(detail::dayText(QDateTime()), QString());
    EXPECT_EQ(detail::minuteText(QDateTime()), QString());
    EXPECT_TRUE(detail::dayText(QDateTime(), buf).isEmpty());
    // The smallest qint64 has no positive counterpart, so writing the digits by first negating the
    // number would overflow.
    for (const qint64 n : {qint64(0), qint64(7), qint64(-1), qint64(20000), qint64(-903), std::numeric_limits<qint64>::max(),
                           std::numeric_limits<qint64>::min()})
        EXPECT_EQ(detail::numberText(n, buf), QString::number(n)) << n;
    // The expected text is Money::format itself. The test demands agreement with it, signs and
    // rounding included, so a change to format has to be followed in moneyText.
    for (const qint64 units : {qint64(0), qint64(1), qint64(49), qint64(50), qint64(-50), qint64(-49), qint64(12345),
                               qint64(-1060000), qint64(99995000), qint64(-99995000), qint64(4500), qint64(-999949),
                               qint64(999999999999999)}) {
        const Money m = Money::fromUnits(units);
        EXPECT_EQ(detail::moneyText(m, buf), m.format()) << units;
    }
}

// The worklist and the reviewed list join the lines to each listed step:
// every step shows its claim's whole total and smallest summary, once, even
// where one claim has two steps of the approver's post.
TEST_F(RoadTest, EachListedStepCarriesItsClaimsLinesOnce)
{
    const qint64 id = submittedClaim();
    const qint64 other = submittedClaim();
    // With the two lines added next, the smallest summary is A 差旅, which belongs neither to the
    // first line nor to the last.
    d.exec(QStringLiteral("UPDATE 报销单明细 SET 摘要 = 'B 办公' WHERE 报销单ID = ?"), {id});
    d.exec(QStringLiteral("INSERT INTO 报销单明细 (报销单ID, 科目代号, 摘要, 金额, 税额) VALUES (?, '6601', 'A 差旅', 50, NULL),"
                          " (?, '6601', 'C 会议', 20.5, 1)"),
           {id, id});
    // A second pending step for the same post on the same claim. The number 7 leaves a gap after
    // step 0, which the lists must not mind.
    d.exec(QStringLiteral("INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 同意) VALUES (?, ?, ?, 7, 0)"),
           {id, wang.deptNo, wang.postNo});
    // 106 + 50 + 21.50 = 177.50, where 21.50 is 20.5 plus 1 tax and the NULL tax adds nothing.
    // Joining lines and steps without care would double it to 355.
    const Money total = Money::fromYuan(106) + Money::fromYuan(50) + Money::fromCents(2150);

    const struct {
        qint64 claim;
        int rows;
        Money amount;
        // An empty summary means it is not compared.
        QString summary;
    } expected[] = {{id, 2, total, QStringLiteral("A 差旅")}, {other, 1, Money::fromYuan(106), QString()}};
    // Takes the loader as a parameter because the two lists have different row types; both offer
    // amount and summary. A failing ASSERT leaves just this lambda, so the other list is still
    // checked.
    auto check = [&](const char *list, auto rowsOf) {
        for (const auto &e : expected) {
            const auto rows = rowsOf(e.claim);
            ASSERT_EQ(int(rows.size()), e.rows) << list;
            for (const auto &r : rows) {
                EXPECT_EQ(r.amount, e.amount) << list;
                if (!e.summary.isEmpty()) {
                    EXPECT_EQ(r.summary, e.summary) << list;
                }
            }
        }
    };
    check("worklist", [&](qint64 claim) {
        QList<PendingStep> out;
        for (const PendingStep &s : worklist(wang))
            if (s.claimId == claim)
                out << s;
        return out;
    });
    // Decides the pending steps of this post for both claims at once, which moves the same three
    // rows from the worklist to the reviewed list.
    d.exec(QStringLiteral("UPDATE 报销单审批 SET 审批日期 = ?, 同意 = 1 WHERE 岗位代号 = ?"), {kNow, wang.postNo});
    check("reviewed", [&](qint64 claim) {
        QList<ReviewedClaim> out;
        for (const ReviewedClaim &r : LoadReviewedClaims(d, {wang.postNo}, ReviewedFilter{}))
            if (r.claimId == claim)
                out << r;
        return out;
    });
}

// The conditions are tried in a fixed order: the last flag (void) wins over everything, a false
// first flag gives 未审核, a false second one 审核中, and after that the number decides. -1, neither
// approved nor rejected, gives an empty word, as a NULL 审批通过 does in the reviewed list.
TEST(ClaimStateWords, InOrder)
{
    const struct {
        ClaimStatus s;
        const char *word;
    } cases[] = {
        {{true, true, 1, true}, "已作废"}, {{false, false, -1, false}, "未审核"}, {{true, false, 0, false}, "审核中"},
        {{true, true, 1, false}, "审核通过"}, {{true, true, 0, false}, "审核未通过"}, {{true, true, -1, false}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClaimStateWord(c.s), QString::fromUtf8(c.word));
}

TEST(WorklistSearch, MatchesTypedTextLiterally)
{
    QList<PendingStep> steps(3);
    steps[0].claimant = QStringLiteral("张三");
    steps[0].deptName = QStringLiteral("行政部");
    steps[1].claimant = QStringLiteral("O'Neil 100%_");
    steps[1].deptName = QStringLiteral("财务部");
    // The one step with an ID that matters: the last check passes 7 as already decided, and since
    // this step alone contains a quote, the search then finds nothing.
    steps[1].stepId = 7;
    steps[2].claimant = QStringLiteral("张三丰");
    steps[2].deptName = QStringLiteral("财务部");
    steps[2].claimNo = QStringLiteral("BX-2011-0003");
    auto who = [](const char *claimant) {
        SearchCriteria c;
        c.claimant = QString::fromUtf8(claimant);
        return c;
    };
    // Two criteria must hold together: 张 alone fits steps 0 and 2, 财务 alone fits 1 and 2, so just
    // step 2 remains.
    SearchCriteria both = who("张");
    both.dept = QStringLiteral("财务");
    SearchCriteria number;
    // Lower case on purpose; the stored number begins with BX and must not match.
    number.claimNo = QStringLiteral("bx");
    const struct {
        const char *name;
        SearchCriteria criteria;
        // The search starts at this index, inclusive: 张 from 0 gives step 0, from 1 it passes step
        // 1 and gives step 2, and 3 is already past the end. There the answer is NotFound even
        // when no criterion is set, so the end is checked before the criteria.
        int from;
        FindOutcome outcome;
        int index;
    } cases[] = {
        {"first match", who("张"), 0, FindOutcome::Found, 0},
        {"next match", who("张"), 1, FindOutcome::Found, 2},
        {"past the last", who("张"), 3, FindOutcome::NotFound, -1},
        {"all criteria", both, 0, FindOutcome::Found, 2},
        {"wildcards as typed", who("%_"), 0, FindOutcome::Found, 1},
        {"quote", who("'"), 0, FindOutcome::Found, 1},
        {"case-sensitive", number, 0, FindOutcome::NotFound, -1},
        {"nothing ticked", SearchCriteria{}, 0, FindOutcome::NoCriterion, -1},
        {"nothing ticked past the end", SearchCriteria{}, 3, FindOutcome::NotFound, -1},
    };
    for (const auto &c : cases) {
        const FindResult r = FindInWorklist(steps, c.criteria, c.from);
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_EQ(r.index, c.index) << c.name;
    }
    // A decided step is passed by.
    EXPECT_EQ(FindInWorklist(steps, who("'"), 0, {7}).outcome, FindOutcome::NotFound);
}

} // namespace

namespace {

// Two workstations decide one step at once: the other one commits its
// approval while ours is between its next-step insert and its decision.
// Ours then finds the step decided and writes nothing, so the claim gets one
// next step. (SQLite queues writers behind BEGIN IMMEDIATE, so the race
// exists only on PostgreSQL.)
TEST_F(RoadTest, TwoWorkstationsDecidingOneStepMakeOneNextStep)
{
    if (!testsupport::usingPostgres())
        GTEST_SKIP() << "writers queue on SQLite";
    const qint64 id = submittedClaim();
    const PendingStep s = pendingOf(wang, id);
    // A connection of its own, so the other approval can commit while our transaction is still
    // open.
    db::Db other = tdb.openSecond();
    DecisionResult theirs;
    // Approving through the other connection runs the same hook again. The flag is cleared before
    // that call starts, which stops the hook from calling itself without end.
    bool once = true;
    SetAfterDecisionEffectsHook([&] {
        if (std::exchange(once, false))
            theirs = Approve(other, DecisionTarget::of(s), QStringLiteral("他处同意"), {}, wang, kNow);
    });
    const DecisionResult ours = Approve(d, DecisionTarget::of(s), QStringLiteral("同意"), {}, wang, kNow);
    // The hook holds references to local variables of this test and must not outlive them.
    SetAfterDecisionEffectsHook({});
    EXPECT_TRUE(theirs.done);
    EXPECT_FALSE(ours.done);
    EXPECT_FALSE(ours.refusal.isEmpty());
    // The first step and a single next one: the next step that our refused approval had inserted
    // is gone again.
    EXPECT_EQ(steps(id), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单审批 WHERE 报销单ID = ? AND 审批日期 IS NULL"), {id}), 1);
    // The opinion that was committed first stays; ours must not overwrite it.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 审批意见 FROM 报销单审批 WHERE ID = ?"), {s.stepId}).toString(),
              QStringLiteral("他处同意"));
}

} // namespace

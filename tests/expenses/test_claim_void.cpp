// Voiding a claim with its linked records, and refilling a rejected claim.
#include "claim_fixture.h"
#include "expenses/claim_linked.h"
#include "expenses/claim_save.h"
#include "expenses/claim_void.h"

using namespace expenses;

namespace {

// Fixed dates keep the expected values independent of the clock: voiding receives kToday, and the
// refill tests save with kVoidNow.
const QDate kToday(2011, 5, 20);
const QDateTime kVoidNow(kToday, QTime(10, 0));

// The claim tables with the linked tables voiding touches.
const testsupport::Prepared &LinkedClaimTables()
{
    // A function-local static is built on the first call and then shared by every VoidTest, which
    // receives it by reference. The claim tables are filled before the linked ones are added.
    static const testsupport::Prepared p{QStringLiteral("claims_linked"), [](const db::Db &d) {
                                             ClaimTest::FillClaimTables(d);
                                             ClaimTest::EnsureLinkedTables(d);
                                         },
                                         true};
    return p;
}

class VoidTest : public ClaimTest {
protected:
    VoidTest() : ClaimTest(LinkedClaimTables()) {}
    // Builds a 合同付款 claim over two plans with a balance of 1000 each and returns its ID. The
    // payment records find the claim by its number, not its ID. Live records of this claim are 300
    // on plan 1 and 200 on plan 2, so a correct voiding ends at 1300 and 1200. The plan IDs are
    // fixed at 1 and 2, so call it once per test.
    qint64 contractClaim()
    {
        ClaimInput s;
        s.kind = QStringLiteral("合同付款");
        const qint64 id = makeClaim(s);
        const QString no = claimNoOf(id);
        for (int plan = 1; plan <= 2; ++plan)
            d.exec(QStringLiteral("INSERT INTO 合同付款计划表 (ID, 余额) VALUES (?, ?)"), {plan, QVariant::fromValue(Money::fromYuan(1000))});
        d.exec(QStringLiteral("INSERT INTO 合同付款记录 (合同付款计划ID, 付款金额, 凭证编号, 作废) VALUES (1, 300, ?, 0)"), {no});
        d.exec(QStringLiteral("INSERT INTO 合同付款记录 (合同付款计划ID, 付款金额, 凭证编号, 作废) VALUES (2, 200, ?, 0)"), {no});
        // Already void before the test starts. If voiding counted it again, plan 2 would end at
        // 1250 instead of 1200.
        d.exec(QStringLiteral("INSERT INTO 合同付款记录 (合同付款计划ID, 付款金额, 凭证编号, 作废) VALUES (2, 50, ?, 1)"), {no});
        // Belongs to another voucher on the same plan. It must stay live, and its 70 must not
        // reach the balance.
        d.exec(QStringLiteral("INSERT INTO 合同付款记录 (合同付款计划ID, 付款金额, 凭证编号, 作废) VALUES (2, 70, 'other', 0)"));
        return id;
    }
    Money balance(int plan)
    {
        return Money::fromVariant(d.scalar(QStringLiteral("SELECT 余额 FROM 合同付款计划表 WHERE ID = ?"), {plan}));
    }
    // A claim counts as voided once 作废日期 is filled. The ID must name a stored claim, because the
    // row is dereferenced without a test.
    bool voided(qint64 id)
    {
        return !d.queryOne(QStringLiteral("SELECT 作废日期 FROM 报销单表 WHERE 报销单ID = ?"), {id})->isNull(QStringLiteral("作废日期"));
    }
};

TEST_F(VoidTest, AConnectionCutOffMidVoidingLeavesTheClaimAndTheNextOneWorks)
{
    // Only a server has a session that can be ended from outside, so the test runs on PostgreSQL
    // alone.
    if (!testsupport::usingPostgres())
        GTEST_SKIP() << "a server session";
    const qint64 id = makeClaim(ClaimInput{});
    // Armed after makeClaim, so that storing the claim is not disturbed and the UPDATE made by
    // voiding is what gets hit.
    cutOffOnRow(QStringLiteral("报销单表"), QStringLiteral("UPDATE"), 1);
    try {
        VoidClaim(d, id, zhang, kToday);
        FAIL() << "voided on a session the server ended";
    } catch (const db::Error &e) {
        // The error must be recognisable as a lost connection, and its text must tell the user
        // that the change was not saved.
        EXPECT_TRUE(e.isConnectionLost());
        EXPECT_TRUE(e.description().contains(QStringLiteral("本次修改没有保存"))) << e.description().toStdString();
    }
    // Removed before the checks, since the second VoidClaim has to update the same table. That
    // call uses the same d, with no reopening here, so the connection must be usable again after
    // the loss.
    removeCutOff();
    EXPECT_FALSE(voided(id));
    EXPECT_TRUE(VoidClaim(d, id, zhang, kToday).voided);
    EXPECT_TRUE(voided(id));
}

TEST_F(VoidTest, VoidingStampsTheServerDate)
{
    const qint64 id = makeClaim(ClaimInput{});
    EXPECT_EQ(VoidQuestion(claimNoOf(id)).text, QStringLiteral("确信要作废编号为") + claimNoOf(id) + QStringLiteral("的报销单吗?"));
    const VoidResult r = VoidClaim(d, id, zhang, kToday);
    EXPECT_TRUE(r.voided);
    EXPECT_EQ(r.notice.text, QStringLiteral("报销单作废处理完成!"));
    // The column holds a date with time, so the day passed in comes back as its midnight. The
    // query needs no WHERE because this test stores a single claim.
    EXPECT_EQ(d.queryOne(QStringLiteral("SELECT 作废日期 FROM 报销单表"))->dateTime(QStringLiteral("作废日期")), kToday.startOfDay());
}

TEST_F(VoidTest, ContractPaymentsAreReleasedOnceAlsoWhenVoidedTwice)
{
    const qint64 id = contractClaim();
    ASSERT_TRUE(VoidClaim(d, id, zhang, kToday).voided);
    // 1000 plus the released payment of 300.
    EXPECT_EQ(balance(1), Money::fromYuan(1300));
    EXPECT_EQ(balance(2), Money::fromYuan(1200)); // the record already void gives nothing back
    // Two records voided now plus the one that was void from the start; the record of voucher
    // 'other' is not among them.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 合同付款记录 WHERE 作废 = 1")), 3);

    // The second call is refused with a notice instead of an exception, and the balances checked
    // below must not grow again.
    const VoidResult again = VoidClaim(d, id, zhang, kToday);
    EXPECT_FALSE(again.voided);
    EXPECT_EQ(again.notice.text, QStringLiteral("该报销单已经作废！"));
    EXPECT_EQ(balance(1), Money::fromYuan(1300));
    EXPECT_EQ(balance(2), Money::fromYuan(1200));
    // A routine called a second time directly changes nothing either.
    VoidContractPayments(d, claimNoOf(id));
    // Releasing the 200 a second time would show 1400 here.
    EXPECT_EQ(balance(2), Money::fromYuan(1200));
}

// Makes the database itself fail halfway. A trigger rejects any update of plan 2, whichever plan
// is written first. SQLite can raise the error inside the trigger, while PostgreSQL needs a
// function created before the trigger that calls it.
TEST_F(VoidTest, VoidingIsAllOrNothing)
{
    const qint64 id = contractClaim();
    // The second plan row cannot be written: the first keeps its balance,
    // no record is void, and the claim is not voided.
    if (d.engine() == db::Engine::SQLite)
        d.exec(QStringLiteral("CREATE TRIGGER stuck BEFORE UPDATE ON 合同付款计划表 WHEN OLD.ID = 2 BEGIN SELECT RAISE(ABORT, 'stuck'); END"));
    else
        d.batch({QStringLiteral("CREATE FUNCTION stuck() RETURNS trigger AS $$ BEGIN IF OLD.ID = 2 THEN RAISE EXCEPTION 'stuck'; END IF;"
                                " RETURN NEW; END $$ LANGUAGE plpgsql"),
                 QStringLiteral("CREATE TRIGGER stuck BEFORE UPDATE ON 合同付款计划表 FOR EACH ROW EXECUTE FUNCTION stuck()")});
    EXPECT_THROW(VoidClaim(d, id, zhang, kToday), db::Error);
    EXPECT_EQ(balance(1), Money::fromYuan(1000));
    // The one record counted is the one contractClaim stored as void, so the claim's live records
    // are still live.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 合同付款记录 WHERE 作废 = 1")), 1);
    EXPECT_FALSE(voided(id));
}

// Covers the two other kinds of linked record. A refund fee loses its link to the voucher and its
// refund date, while a purchase plan gets its paid amounts taken back. VoidClaim does either one
// through the same call, following the claim's kind and links.
TEST_F(VoidTest, RefundsAndPurchasesAreReleased)
{
    ClaimInput s;
    s.kind = QStringLiteral("结账退款");
    const qint64 refund = makeClaim(s);
    d.exec(QStringLiteral("INSERT INTO WYZJ (退款凭证编号, ZJ_Jzrq, ZJ_Tzrq, ZJ_Tkrq) VALUES (?, ?, ?, ?)"),
           {claimNoOf(refund), QDate(2011, 1, 1), QDate(2011, 1, 2), QDate(2011, 1, 3)});
    ASSERT_TRUE(VoidClaim(d, refund, zhang, kToday).voided);
    const db::Row fee = *d.queryOne(QStringLiteral("SELECT * FROM WYZJ"));
    EXPECT_TRUE(fee.isNull(QStringLiteral("退款凭证编号")));
    EXPECT_TRUE(fee.isNull(QStringLiteral("ZJ_Tkrq")));
    EXPECT_EQ(fee.date(QStringLiteral("updatedate")), kToday);

    s.kind = QStringLiteral("物资采购");
    const qint64 purchase = makeClaim(s);
    d.exec(QStringLiteral("INSERT INTO KC采购付款计划 (ID, 已付金额) VALUES (1, 500), (2, 500)"));
    // Plan 1 has two records of the same claim and plan 2 has one, so the reversal has to sum per
    // plan.
    d.exec(QStringLiteral("INSERT INTO KC采购付款记录 (计划ID, 金额, 报销单ID) VALUES (1, 100, ?), (1, 50, ?), (2, 30, ?)"),
           {purchase, purchase, purchase});
    ASSERT_TRUE(VoidClaim(d, purchase, zhang, kToday).voided);
    // 500 - (100 + 50) = 350. An update that took only one record per plan would leave 400 or 450.
    EXPECT_EQ(Money::fromVariant(d.scalar(QStringLiteral("SELECT 已付金额 FROM KC采购付款计划 WHERE ID = 1"))), Money::fromYuan(350));
    EXPECT_EQ(Money::fromVariant(d.scalar(QStringLiteral("SELECT 已付金额 FROM KC采购付款计划 WHERE ID = 2"))), Money::fromYuan(470));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KC采购付款记录 WHERE 处理结果 = '作废'")), 3);
    // A repeated reversal, even with another result text, reports success but finds nothing left
    // to take back. Subtracting again would bring plan 1 down to 200.
    EXPECT_TRUE(ReversePurchasePayments(d, purchase, QStringLiteral("审批未通过")));
    EXPECT_EQ(Money::fromVariant(d.scalar(QStringLiteral("SELECT 已付金额 FROM KC采购付款计划 WHERE ID = 1"))), Money::fromYuan(350));
}

// Each refusal has its own notice: wrong writer, already submitted, claim gone. The submitted
// claim is voided by its own writer, so only the submission can be the reason there.
TEST_F(VoidTest, OnlyTheWriterVoidsAnUnsubmittedClaim)
{
    const qint64 id = contractClaim();
    EXPECT_EQ(VoidClaim(d, id, li, kToday).notice.text, QStringLiteral("非本人报销单，不能作废！"));
    ClaimInput s;
    s.submitted = kVoidNow;
    s.approved = 0;
    EXPECT_EQ(VoidClaim(d, makeClaim(s), zhang, kToday).notice.text, QStringLiteral("该报销单已提交审批，不能作废！"));
    EXPECT_EQ(VoidClaim(d, 424242, zhang, kToday).notice.text, QStringLiteral("该报销单已不存在，可能已被其他用户删除！"));
    // The refused attempt by li must not have released the contract payments, so plan 1 still has
    // its starting 1000.
    EXPECT_EQ(balance(1), Money::fromYuan(1000));
    EXPECT_FALSE(voided(id));
}

// ---- Refilling ------------------------------------------------------------------------

class RefillTest : public ClaimTest {
protected:
    qint64 rejected;
    qint64 line1, line2;

    // Stores a rejected claim, submitted and decided with approved at 0. The writer is E02, so the
    // tests where zhang refills it also show that a rejected claim is not bound to its writer.
    void SetUp() override
    {
        ClaimTest::SetUp();
        ClaimInput s;
        s.submitted = QDateTime(QDate(2011, 5, 1), QTime(9, 0));
        s.decided = QDateTime(QDate(2011, 5, 3), QTime(9, 0));
        s.approved = 0;
        s.writer = QStringLiteral("E02");
        s.lines = {{QStringLiteral("6601"), QStringLiteral("100"), QStringLiteral("6")},
                   {QStringLiteral("6602"), QStringLiteral("40"), QStringLiteral("0")}};
        rejected = makeClaim(s);
        line1 = firstLineOf(rejected);
        line2 = line1 + 1;
        // Line 1: two records with three pictures each; line 2: none.
        for (int r = 0; r < 2; ++r) {
            const qint64 att = addAttachment(line1, QStringLiteral("50"));
            // The number p makes the three pictures of a record differ, so a test can tell which
            // one was copied first. In all there are 2 x 3 = 6 pictures.
            for (int p = 0; p < 3; ++p)
                d.exec(QStringLiteral("INSERT INTO 报销附件图片 (附件ID, J图片, J图标, 后缀, 图片) VALUES (?, ?, ?, 'Jpg', 'old')"),
                       {att, QByteArray("\xff\xd8 picture ") + QByteArray::number(p), QByteArray("\xff\xd8 icon")});
        }
    }
};

TEST_F(RefillTest, ARefilledClaimKeepsItsLinesAndTheirAttachmentPictures)
{
    const RefillResult prepared = PrepareRefill(d, rejected, zhang, kToday, {});
    ASSERT_FALSE(prepared.refusal) << prepared.refusal.text.toStdString();
    ClaimSheet s = prepared.sheet;
    // Preparing stores no claim: an ID of 0 marks a sheet that the save will insert as a new one.
    EXPECT_EQ(s.claimId, 0);
    EXPECT_EQ(s.claimant, QStringLiteral("张三"));
    EXPECT_EQ(s.claimDate, kToday);
    ASSERT_EQ(s.lines.size(), 3); // two lines and the input row
    // The link back to the rejected line. The save follows it to find the attachments to copy.
    EXPECT_EQ(s.lines[0].sourceLineId, line1);
    s.category = QStringLiteral("办公费");
    s.cardBank = QStringLiteral("工行");
    s.cardNo = QStringLiteral("1");
    const SaveResult r = SaveClaim(d, s, zhang, kVoidNow);
    ASSERT_TRUE(r.saved) << r.refusal.text.toStdString();
    EXPECT_NE(r.claimNo, claimNoOf(rejected));
    // The rejected claim records the number of its replacement, which is what blocks a second
    // refill.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 重填报销单编号 FROM 报销单表 WHERE 报销单ID = ?"), {rejected}).toString(), r.claimNo);

    const qint64 newLine = r.lineIds[0];
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销附件 WHERE 报销单明细ID = ?"), {newLine}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销附件图片 p INNER JOIN 报销附件 a ON a.ID = p.附件ID"
                                   " WHERE a.报销单明细ID = ? AND p.后缀 = 'Jpg' AND p.J图标 IS NOT NULL"),
                    {newLine}),
              6);
    // The lowest ID must carry picture 0, so the copies keep the order and the bytes of the
    // originals.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT p.J图片 FROM 报销附件图片 p INNER JOIN 报销附件 a ON a.ID = p.附件ID"
                                      " WHERE a.报销单明细ID = ? ORDER BY p.ID"),
                       {newLine})
                  .toByteArray(),
              QByteArray("\xff\xd8 picture 0"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销附件 WHERE 报销单明细ID = ?"), {r.lineIds[1]}), 0);
    // The old claim's attachments stay where they were.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销附件 WHERE 报销单明细ID = ?"), {line1}), 2);
    // Six originals and six copies; moving the pictures would leave 6.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销附件图片")), 12);
}

// Both sheets are prepared before either is saved, so both are allowed. The refusal therefore has
// to come from the save, which must look at the claim's present state instead of trusting the
// sheet.
TEST_F(RefillTest, ARejectedClaimIsRefilledOnce)
{
    const RefillResult first = PrepareRefill(d, rejected, zhang, kToday, {});
    const RefillResult stale = PrepareRefill(d, rejected, li, kToday, {}); // another workstation, same moment
    ClaimSheet a = first.sheet, b = stale.sheet;
    for (ClaimSheet *s : {&a, &b}) {
        s->category = QStringLiteral("办公费");
        s->paymentMethod = texts::Cheque;
        s->payee = QStringLiteral("甲");
    }
    ASSERT_TRUE(SaveClaim(d, a, zhang, kVoidNow).saved);
    const SaveResult second = SaveClaim(d, b, li, kVoidNow);
    EXPECT_FALSE(second.saved);
    EXPECT_TRUE(second.refusal.text.startsWith(QStringLiteral("该报销单已经重新填报为")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单表")), 2);
    // Two original records and the two copied by the first save. The refused save must add none.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销附件")), 4);
    EXPECT_TRUE(PrepareRefill(d, rejected, zhang, kToday, {}).refusal);
}

TEST_F(RefillTest, DeletedLinesAreNotCopiedAndAddedLinesGetNone)
{
    ClaimSheet s = PrepareRefill(d, rejected, zhang, kToday, {}).sheet;
    s.lines.removeFirst(); // line 1 and its attachments are dropped
    s.lines.last().summary = QStringLiteral("新行");
    s.lines.last().accountCode = QStringLiteral("6601");
    s.lines.last().amount = QStringLiteral("5");
    s.category = QStringLiteral("办公费");
    s.paymentMethod = texts::Cheque;
    s.payee = QStringLiteral("甲");
    const SaveResult r = SaveClaim(d, s, zhang, kVoidNow);
    ASSERT_TRUE(r.saved);
    // Only the rejected claim's own two records exist; a copy for either saved line would raise
    // the count.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销附件")), 2);
}

TEST_F(RefillTest, OnlyDecidedClaimsAreRefilled)
{
    const qint64 fresh = makeClaim(ClaimInput{});
    EXPECT_EQ(PrepareRefill(d, fresh, zhang, kToday, {}).refusal.text, QStringLiteral("该报销单不能重新填报！"));
    ClaimInput returned;
    returned.submitted = QDateTime(QDate(2011, 5, 1), QTime(9, 0));
    returned.decided = returned.submitted;
    // Approved but sent back afterwards: unlike a rejected claim, this one may be refilled by its
    // writer alone, so li is refused and zhang is not.
    returned.approved = 1;
    returned.refused = 1;
    const qint64 back = makeClaim(returned); // written by 张三
    EXPECT_EQ(PrepareRefill(d, back, li, kToday, {}).refusal.text, QStringLiteral("该报销单不能重新填报！"));
    EXPECT_FALSE(PrepareRefill(d, back, zhang, kToday, {}).refusal);
    // A sheet forged for a claim that is not rejected is refused at the save.
    ClaimSheet s = PrepareRefill(d, rejected, zhang, kToday, {}).sheet;
    s.refillOfClaimId = fresh;
    s.category = QStringLiteral("办公费");
    s.paymentMethod = texts::Cheque;
    s.payee = QStringLiteral("甲");
    EXPECT_EQ(SaveClaim(d, s, zhang, kVoidNow).refusal.text, QStringLiteral("该报销单不能重新填报！"));
}

} // namespace

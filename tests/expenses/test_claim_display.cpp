// A listed claim on the sheet: what it offers, its steps, its attachments
// and allocation view; the sheet's categories and date rule.
#include "claim_fixture.h"
#include "expenses/claim_display.h"
#include "expenses/claim_sheet.h"

using namespace expenses;

namespace {

// Checks how a stored claim appears once it is loaded: the actions offered to its writer and to
// other users, its payment and approval texts, its attachment mode and its allocation view. The
// DisplayTest cases store a claim through the fixture, often adjust its rows with SQL, then read
// it back through the loaders. The plain tests further down call the date, amount and totals rules
// directly and touch no database. Most expected values are the exact texts a user reads, so a
// change of wording in the program shows up here.
class DisplayTest : public ClaimTest {
protected:
    // Stores a new claim on every call, so two calls with one input leave two rows. The result of
    // LoadClaim is dereferenced unchecked, which holds because the claim has just been made.
    ClaimRecord record(const ClaimInput &s) { return *LoadClaim(d, makeClaim(s), LoadExpenseCategories(d)); }
};

// Joins the offers that are set into one text in a fixed order, so a single comparison also
// catches an offer that should be absent. The order of the ifs must match the texts in the table
// below; no offers at all gives an empty text.
QString offered(const SheetOffers &o)
{
    QStringList out;
    if (o.editable) out << QStringLiteral("edit");
    if (o.save) out << QStringLiteral("保存");
    if (o.submit) out << QStringLiteral("提交审批");
    if (o.voidClaim) out << QStringLiteral("作废");
    if (o.refill) out << QStringLiteral("重新填报");
    if (o.paymentInfo) out << QStringLiteral("支付情况");
    if (o.approvalStatus) out << QStringLiteral("审批情况");
    if (o.writerLabel) out << QStringLiteral("非本人");
    if (o.dropDowns) out << QStringLiteral("下拉");
    return out.join(u',');
}

TEST_F(DisplayTest, OffersByStateAndWriter)
{
    const QDateTime t(QDate(2011, 5, 1), QTime(9, 0));
    ClaimInput fresh;
    ClaimInput rejected;
    // The inputs are built by copying: `refilled` and `returned` start from `rejected`, and `paid`
    // from `returned`. A change made here before the copies reaches all three.
    rejected.submitted = rejected.decided = t;
    rejected.approved = 0;
    ClaimInput refilled = rejected;
    // The number of the follow-up claim is the sole difference from `rejected`, and it alone takes
    // 重新填报 away, so a claim is not refilled twice.
    refilled.refilledAs = QStringLiteral("2011-0101-000099");
    ClaimInput returned = rejected;
    // The cashier returns a claim that was approved, so the flag copied from `rejected` has to go
    // back to 1.
    returned.approved = 1;
    returned.refused = 1;
    ClaimInput paid = returned;
    paid.refused = 0;
    paid.paid = t;
    ClaimInput inApproval;
    inApproval.submitted = t;
    inApproval.approved = 0;

    // `shownAs` is the list the claim was opened from, which may lag behind what its columns say
    // now. `own` is what the writer gets and `others` what another user gets.
    const struct {
        const char *name;
        ClaimInput input;
        ClaimState shownAs;
        const char *own;
        const char *others;
    } cases[] = {
        {"new", fresh, ClaimState::New, "edit,保存,提交审批,作废,下拉", "非本人"},
        {"in approval", inApproval, ClaimState::InApproval, "审批情况", "审批情况"},
        {"rejected", rejected, ClaimState::Rejected, "重新填报,审批情况", "重新填报,审批情况,非本人"},
        {"rejected and refilled", refilled, ClaimState::Rejected, "审批情况", "审批情况,非本人"},
        {"returned", returned, ClaimState::Refused, "重新填报,支付情况,审批情况", "支付情况,审批情况,非本人"},
        {"paid", paid, ClaimState::Paid, "支付情况,审批情况", "支付情况,审批情况"},
        // A list read before the claim was submitted elsewhere: no editing.
        {"stale new", inApproval, ClaimState::New, "", "非本人"},
    };
    for (const auto &c : cases) {
        // One record is asked about twice: zhang wrote the fixture's claims and li did not, so any
        // difference between the two answers comes from the user alone.
        const ClaimRecord r = record(c.input);
        EXPECT_EQ(offered(OffersFor(r, c.shownAs, zhang)), QString::fromUtf8(c.own)) << c.name;
        EXPECT_EQ(offered(OffersFor(r, c.shownAs, li)), QString::fromUtf8(c.others)) << c.name;
    }
    EXPECT_EQ(OffersFor(record(fresh), ClaimState::New, li).writerLabelText, QStringLiteral("非本人报销单  E01"));
}

// The claim is made to carry a cashier's return and a payment at once. The text therefore has to
// follow the state passed in, not whichever column happens to be filled.
TEST_F(DisplayTest, PaymentInformationTexts)
{
    ClaimInput s;
    s.submitted = s.decided = QDateTime(QDate(2011, 5, 1), QTime(9, 0));
    s.approved = 1;
    s.refused = 1;
    s.refusedOn = QDateTime(QDate(2011, 5, 6), QTime(0, 0));
    const qint64 id = makeClaim(s);
    // There is no WHERE, so the statement changes every claim in the table; that is right while
    // this test has made just one.
    d.exec(QStringLiteral("UPDATE 报销单表 SET 出纳退回原因 = '账号错误', 财务支付确认日期 = ?, 报销支付单编号 = 'ZF001'"),
           {QDate(2011, 5, 9)});
    const ClaimRecord r = *LoadClaim(d, id, {});
    EXPECT_EQ(PaymentInfoText(r, ClaimState::Refused), QStringLiteral("2011-05-06 报销单被出纳退回\n   出纳退回原因:\n账号错误"));
    EXPECT_EQ(PaymentInfoText(r, ClaimState::Paid), QStringLiteral("在 2011-05-09 支付\n支付单编号 【ZF001】"));
    // A claim still waiting for payment has nothing to tell, and gets an empty text instead of a
    // half-filled one.
    EXPECT_EQ(PaymentInfoText(r, ClaimState::Paying), QString());
    // States are judged from the columns and may overlap: the return flag puts the claim in
    // Refused and the payment date puts it in Paid, while either of them keeps it out of Paying.
    EXPECT_TRUE(r.isIn(ClaimState::Refused));
    EXPECT_TRUE(r.isIn(ClaimState::Paid));
    EXPECT_FALSE(r.isIn(ClaimState::Paying));
}

TEST_F(DisplayTest, LoadedSheetTakesTheTaxAccountOfItsOwnCategory)
{
    ClaimInput s;
    // Loading has to look through all categories, not just those offered for choice, or an old
    // claim would lose its tax account.
    s.category = QStringLiteral("旧类别"); // ended, still known
    // The fields are account, amount and tax. The amount 12.5 comes back as 12.50 because loading
    // formats it to two decimals.
    s.lines = {{QStringLiteral("6601"), QStringLiteral("12.5"), QStringLiteral("1")}};
    ClaimRecord r = record(s);
    EXPECT_EQ(r.sheet.categoryTaxAccount, QStringLiteral("2221"));
    EXPECT_EQ(r.sheet.deptName, QStringLiteral("行政部"));
    EXPECT_EQ(r.sheet.deptCategory, QStringLiteral("A"));
    EXPECT_EQ(r.sheet.paymentMethod, texts::Cash);
    ASSERT_EQ(r.sheet.lines.size(), 1);
    EXPECT_EQ(r.sheet.lines[0].amount, QStringLiteral("12.50"));
    EXPECT_EQ(r.sheet.lines[0].accountName, QStringLiteral("办公费"));
    s.category = texts::SettlementRefund;
    // This stores a second claim, and `r` still holds the first. The refund category can be chosen
    // but has no tax account, so the text is empty.
    EXPECT_EQ(record(s).sheet.categoryTaxAccount, QString());
    // Blanks the payment method of both claims made so far; a blank one is read as a bank
    // transfer.
    d.exec(QStringLiteral("UPDATE 报销单表 SET 付款方式 = ''"));
    EXPECT_EQ(LoadClaim(d, r.sheet.claimId, {})->sheet.paymentMethod, texts::BankTransfer);
    // An id without a claim gives an empty result, not an exception, so callers must test it
    // before use.
    EXPECT_FALSE(LoadClaim(d, 777777, {}));
}

TEST_F(DisplayTest, ApprovalStepsShowWhoDecidedOrHoldsThePost)
{
    ClaimInput s;
    s.submitted = QDateTime(QDate(2011, 5, 1), QTime(9, 0));
    s.approved = 0;
    const qint64 id = makeClaim(s);
    const QDateTime when(QDate(2011, 5, 2), QTime(14, 5, 9));
    // The rows go in as steps 2, 0, 1 and 3, so the expected order can come only from sorting by
    // step number. Step 3 names a post that does not exist and drops out, which is why four rows
    // give three steps.
    d.exec(QStringLiteral("INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 同意, 审批意见, 审批日期, 审批人)"
                          " VALUES (?, '0203', 'P02A', 2, 0, NULL, NULL, NULL),"
                          " (?, '0101', 'P01H', 0, 1, ?, ?, '代理人'),"
                          " (?, '0203', 'P02H', 1, 0, '不同意', ?, '某人'),"
                          " (?, '0203', 'NOPOST', 3, 0, NULL, NULL, NULL)"),
           {id, id, QStringLiteral("同意\r\n请财务审核"), when, id, when, id});
    const QList<ApprovalStepRow> steps = LoadApprovalSteps(d, id);
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0].dept, QStringLiteral("行政部 行政经理"));
    // A decided step shows the stored name of whoever decided it, even if that is not the holder
    // of the post; a pending step shows the present holder, as 赵六 below.
    EXPECT_EQ(steps[0].approver, QStringLiteral("代理人"));
    EXPECT_EQ(steps[0].opinion, QStringLiteral("同意\r\n请财务审核"));
    EXPECT_EQ(steps[0].date, QStringLiteral("2011-05-02 14:05:09"));
    EXPECT_EQ(steps[0].agree, QStringLiteral("√"));
    // Disagreement and a pending step both have 同意 = 0, and the date tells them apart: with a date
    // the mark is ×, without one the mark stays empty and the date column reads 在审批中.
    EXPECT_EQ(steps[1].agree, QStringLiteral("×"));
    // Stored steps count from 0 and shown ones from 1, so stored step 2 appears as number 3.
    EXPECT_EQ(steps[2].number, 3);
    EXPECT_EQ(steps[2].approver, QStringLiteral("赵六"));
    EXPECT_EQ(steps[2].date, QStringLiteral("在审批中"));
    EXPECT_EQ(steps[2].agree, QString());
    EXPECT_TRUE(LoadApprovalSteps(d, makeClaim(ClaimInput{})).isEmpty());
}

TEST_F(DisplayTest, OnlyTheWriterEditsAttachmentsOfAnUnsubmittedClaim)
{
    const qint64 id = makeClaim(ClaimInput{});
    // The empty mode is the writer's own, given while 报批日期 is unset. Another user gets 审核 from the
    // start, and the writer gets it too once the claim is submitted.
    EXPECT_EQ(AttachmentWindowMode(d, id, zhang), QString());
    EXPECT_EQ(AttachmentWindowMode(d, id, li), QStringLiteral("审核"));
    d.exec(QStringLiteral("UPDATE 报销单表 SET 报批日期 = ?"), {QDate(2011, 5, 2)});
    EXPECT_EQ(AttachmentWindowMode(d, id, zhang), QStringLiteral("审核"));
    EXPECT_TRUE(ShowsAllocationView(QStringLiteral("分摊")));
    // The kind must match as a whole: a test for the prefix 分摊 would also take in the
    // automatically generated claims.
    EXPECT_FALSE(ShowsAllocationView(QStringLiteral("分摊自动生成")));
}

TEST_F(DisplayTest, AllocationViewListsSharesAndFiles)
{
    ClaimInput s;
    s.kind = QStringLiteral("分摊");
    const qint64 id = makeClaim(s);
    d.exec(QStringLiteral("INSERT INTO 分摊单表 (分摊单编号, 流水号, 分摊方式, 分摊说明, 分摊摘要, 报销单ID)"
                          " VALUES ('FT1', 1, '按比例分摊', '说明', '摘要', ?)"),
           {id});
    // The missing tax in the first row has to be shown as 0.00, and 75.5 checks that a fraction in
    // the share is kept.
    d.exec(QStringLiteral("INSERT INTO 分摊单明细表 (分摊单编号, 部门编号, 分摊比例, 分摊金额, 分摊税额)"
                          " VALUES ('FT1', '0101', 25, 250, NULL), ('FT1', '0203', 75.5, 750, 6)"));
    d.exec(QStringLiteral("INSERT INTO 分摊单表附件 (分摊单编号, 附件类型, 附件文件名, 上传日期, 上传人, 报销单ID, 附件)"
                          " VALUES ('FT1', '发票', 'a.pdf', ?, '张三', ?, ?)"),
           {QDateTime(QDate(2011, 4, 2), QTime(8, 0)), id, QByteArray("%PDF")});
    AllocationView v = LoadAllocationView(d, id);
    EXPECT_EQ(v.description, QStringLiteral("说明"));
    // The header and the percent sign both follow 分摊方式. The same stored 25 reads 25% when shared
    // by ratio and plain 25 when shared by quantity, as checked after the update below.
    EXPECT_EQ(v.shareHeader, QStringLiteral("分摊比例"));
    ASSERT_EQ(v.shares.size(), 2);
    EXPECT_EQ(v.shares[0].dept, QStringLiteral("0101 行政部"));
    EXPECT_EQ(v.shares[0].share, QStringLiteral("25%"));
    EXPECT_EQ(v.shares[0].tax, QStringLiteral("0.00"));
    EXPECT_EQ(v.shares[1].share, QStringLiteral("75.5%"));
    ASSERT_EQ(v.files.size(), 1);
    EXPECT_EQ(v.files[0].uploaded, QStringLiteral("2011-04-02"));
    d.exec(QStringLiteral("UPDATE 分摊单表 SET 分摊方式 = '按数量分摊'"));
    v = LoadAllocationView(d, id);
    EXPECT_EQ(v.shareHeader, QStringLiteral("分摊数量"));
    EXPECT_EQ(v.shares[0].share, QStringLiteral("25"));
    // Files belong to the allocation and not to its shares, so they must still be listed when no
    // share row is left.
    d.exec(QStringLiteral("DELETE FROM 分摊单明细表"));
    v = LoadAllocationView(d, id);
    EXPECT_TRUE(v.shares.isEmpty());
    EXPECT_EQ(v.files.size(), 1);
}

// ---- The sheet --------------------------------------------------------------------------

TEST_F(DisplayTest, CategoriesAndTheirTaxAccounts)
{
    const QList<ExpenseCategory> cats = LoadExpenseCategories(d);
    // The ended 旧类别 is not offered for choice, yet its tax account can still be looked up below,
    // since older claims use it.
    EXPECT_EQ(CategoryListItems(cats), (QStringList{QStringLiteral("办公费"), QStringLiteral("差旅费"), texts::SettlementRefund}));
    EXPECT_EQ(CategoryTaxAccount(cats, QStringLiteral("办公费")), QStringLiteral("2221"));
    EXPECT_EQ(CategoryTaxAccount(cats, QStringLiteral("差旅费")), QString());
    EXPECT_EQ(TaxAccountText(d, QStringLiteral("办公费")), QStringLiteral("2221 应交税费"));
    EXPECT_EQ(TaxAccountText(d, QStringLiteral("旧类别")), QStringLiteral("2221 应交税费"));
    EXPECT_EQ(TaxAccountText(d, QStringLiteral("差旅费")), QString());
    // The quote belongs to the name. Put into the SQL text unbound it would end the string early;
    // bound as a value it simply matches no category.
    EXPECT_EQ(TaxAccountText(d, QStringLiteral("无此类别'")), QString());
}

TEST(ClaimDate, Rule)
{
    // The rule is given its own "today", so the cases hold whatever the clock says. Seen from May
    // 2011, all of 2011 and December 2010 are open, November 2010 is refused for its month, 2009
    // is closed and 2012 has not begun. An empty message means the date is accepted.
    const QDate today(2011, 5, 20);
    const struct {
        QDate date;
        const char *message;
    } cases[] = {
        {QDate(2011, 1, 1), ""},
        {QDate(2010, 12, 31), ""},
        {QDate(2010, 11, 30), "跨年度报销只能选择12月份"},
        {QDate(2009, 12, 31), "2009年度预算已经关闭"},
        {QDate(2012, 1, 1), "2012预算还没有开始执行"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckClaimDate(c.date, today).text, QString::fromUtf8(c.message)) << c.date.toString().toStdString();
}

TEST(LineAmounts, TypedTexts)
{
    // An amount needs a digit and may have one dot, at either end too. Signs, letters, blanks and
    // full-width digits are refused. The size limit applies to the text as typed, before rounding:
    // 99999999999.9999 passes and then formats as 100000000000.00, while 100000000000 itself is
    // refused.
    const struct {
        const char *text;
        bool ok;
        const char *value;
    } cases[] = {
        {"12", true, "12.00"}, {"12.5", true, "12.50"}, {"0.005", true, "0.01"}, {"12.", true, "12.00"},
        {".5", true, "0.50"},  {"", false, ""},          {".", false, ""},        {"1.2.3", false, ""},
        {"-5", false, ""},     {"12a", false, ""},       {" 12", false, ""},      {"１２", false, ""},
        {"12345678901234567890", false, ""}, {"99999999999.9999", true, "100000000000.00"},
        {"100000000000", false, ""}, {"9999999999999.99", false, ""},
    };
    for (const auto &c : cases) {
        const auto m = ParseLineAmount(QString::fromUtf8(c.text));
        EXPECT_EQ(m.has_value(), c.ok) << c.text;
        if (m) {
            EXPECT_EQ(m->format(2), QString::fromUtf8(c.value)) << c.text;
        }
    }
    // An empty tax counts as zero, whereas an empty amount is refused in the table above.
    EXPECT_EQ(ParseLineTax(QString()), Money());
    EXPECT_TRUE(AmountKeyAccepted(u'7', QStringLiteral("1")));
    // The second argument is the text already in the cell, so a dot passes after "1" but not after
    // "1.2".
    EXPECT_TRUE(AmountKeyAccepted(u'.', QStringLiteral("1")));
    EXPECT_FALSE(AmountKeyAccepted(u'.', QStringLiteral("1.2")));
    EXPECT_FALSE(AmountKeyAccepted(u'-', QString()));
    EXPECT_FALSE(AmountKeyAccepted(u'a', QString()));
    EXPECT_TRUE(AmountKeyAccepted(QChar(8), QStringLiteral("1.2")));
}

// The amount editor's text after a typed key, as 保存 would take it: more
// digits than an entry holds, or a total the claim cannot store, in the
// words 保存 says them; nothing while the text is no amount yet, and
// nothing of a line 保存 leaves out of the total (one without a summary).
TEST(ClaimSheetAmounts, TypedAmountsSaveWouldRefuseAreRefusedInItsWords)
{
    // The first line already holds 60000000000. Typing 39999999999.99 in the second brings the
    // total to 99999999999.99, which is accepted; 40000000000 makes it 100000000000, which is too
    // large. Tax counts towards the same total. The third line has no summary and is ignored.
    QList<ClaimLine> lines(3);
    lines[0].summary = QStringLiteral("差旅");
    lines[0].amount = QStringLiteral("60000000000");
    lines[1].summary = QStringLiteral("餐费");
    const struct Case {
        // The index counts from 0 but the messages count from 1, so index 1 is refused as 第 2 行.
        int index;
        bool tax;
        const char *text, *refusal;
    } cases[] = {
        {1, false, "", ""},
        {1, false, ".", ""},
        {1, false, "12.", ""},
        {1, false, "39999999999.99", ""},
        {1, false, "40000000000", "报销金额合计过大！"},
        {1, false, "100000000000", "第 2 行金额不正确！"},
        {1, false, "1.23456", "第 2 行金额不正确！"},
        {1, true, "100000000000", "第 2 行税额不正确！"},
        {1, true, "40000000000", "报销金额合计过大！"},
        {2, false, "40000000000", ""},
    };
    for (const Case &c : cases) {
        const Notice n = TypedAmountRefusal(lines, c.index, c.tax, QString::fromUtf8(c.text));
        EXPECT_EQ(n.text, QString::fromUtf8(c.refusal)) << c.index << " " << c.tax << " " << c.text;
    }
    EXPECT_EQ(BadLineAmount(3, false).text, QStringLiteral("第 3 行金额不正确！"));
}

} // namespace

namespace {

TEST(SheetTotals, LabelsAfterARefreshAndAfterAnEdit)
{
    auto line = [](const char *amount, const char *tax) {
        ClaimLine l;
        l.amount = QString::fromUtf8(amount);
        l.tax = QString::fromUtf8(tax);
        return l;
    };
    // An empty or unreadable cell counts 0.
    const QList<ClaimLine> lines = {line("100.5", "6"), line("20", ""), line("x", "1.2.3"), ClaimLine{}};
    // The flag says whether an edit has just been made; the amounts are the same either way.
    // 100.50 and 20 give 120.50, and with 6.00 tax the capitals spell 126.50. After an edit the
    // figure is added behind the words.
    const SheetTotals refreshed = ComputeTotals(lines, false);
    EXPECT_EQ(refreshed.amountLabel, QStringLiteral("￥120.50"));
    EXPECT_EQ(refreshed.taxLabel, QStringLiteral("￥6.00"));
    EXPECT_EQ(refreshed.capitalsLabel, QStringLiteral("总计：人民币（壹佰贰拾陆圆伍角）"));
    EXPECT_EQ(ComputeTotals(lines, true).capitalsLabel, QStringLiteral("总计：人民币（壹佰贰拾陆圆伍角   ￥126.50）"));
    // A total of zero has no words, so the brackets stay empty.
    EXPECT_EQ(ComputeTotals({ClaimLine{}}, false).capitalsLabel, QStringLiteral("总计：人民币（）"));
}

} // namespace

/*
 * These cases take budget adjustment sheets through approval and check both what the database then
 * holds and what the worklist, step, query and approved-sheet functions read back. A sheet starts
 * with one pending step, whose ID is looked up and passed to the decision call; the outcome either
 * opens the next step of the sheet's path or ends the sheet. The fixture's connection is shared by
 * setup, calls and checks, and a second connection stands for another workstation. The last cases
 * follow an approved sheet into the claim budget balance and the approved list.
 */
#include "budget_fixture.h"

#include "budgets/adjustments.h"
#include "expenses/claim_budget.h"

using namespace budgets;

class AdjustmentTest : public BudgetTest {
protected:
    QString sheetState(qint64 id) { return d.scalar("SELECT 状态 FROM 预算调整审批单 WHERE ID = ?", {id}).toString(); }
    // Gives one "number:post:result" text per step. The steps are not sorted here, so comparing
    // the trail also checks the order in which SheetSteps returns them.
    QStringList stepTrail(qint64 id)
    {
        QStringList out;
        // A step without a number shows as -1. Post and result go into a single arg call, so a
        // percent marker inside the post could not be taken for the place of the result.
        for (const AdjustStep &s : SheetSteps(d, id))
            out << QStringLiteral("%1:%2:%3").arg(s.stepNo.value_or(-1)).arg(s.postCode, s.resultText());
        return out;
    }
};

TEST_F(AdjustmentTest, AgreementsFollowThePathAndEndTheSheet)
{
    // Path TZ-A was entered 10, 30, 20.
    const qint64 id = makeSheet("TZ-1", "YS-1", "TZ-A", 10, "0101", "P01H");
    // Each pair is the approver who agrees next and the state the sheet must have straight
    // afterwards; only the third agreement may change it.
    const QList<std::pair<Approver, QString>> walk{{wang, "审批中"}, {qian, "审批中"}, {sun, "已批准"}};
    for (const auto &[who, state] : walk) {
        // The pending step is looked up anew in each round because an agreement closes one step
        // and opens another under its own ID.
        const AdjustActionResult r = DecideAdjustment(d, pendingStepOf(id), who, true, "同意", kNow);
        ASSERT_TRUE(r.done) << r.message.toStdString();
        EXPECT_EQ(sheetState(id), state);
    }
    // The path was entered 10, 30, 20 but walked 10, 20, 30, so the successor is the next higher
    // number and not the next row entered.
    EXPECT_EQ(stepTrail(id), QStringList({"10:P01H:同意", "20:P02H:同意", "30:PGM:同意"}));
    const auto sheet = d.queryOne("SELECT 是否通过, 审批日期, CzyDH FROM 预算调整审批单 WHERE ID = ?", {id});
    EXPECT_EQ(sheet->toInt("是否通过"), 1);
    // The sheet keeps only the day of approval: the expected value is kNow's date at 00:00.
    EXPECT_EQ(sheet->dateTime("审批日期"), QDateTime(kNow.date(), QTime(0, 0)));
    EXPECT_EQ(sheet->str("CzyDH"), "E06");
    EXPECT_EQ(d.scalar("SELECT 审批人 FROM 预算调整审批 WHERE 预算调整ID = ? AND 审批环节序号 = 20", {id}).toString(), "钱七");

    // An empty path ends the sheet at its first agreement.
    const qint64 bare = makeSheet("TZ-2", "YS-1", QString(), 1, "0101", "P01H");
    EXPECT_TRUE(DecideAdjustment(d, pendingStepOf(bare), wang, true, "同意", kNow).ended);
    EXPECT_EQ(sheetState(bare), "已批准");
    // QString() is null while "" is empty but not null, and the two can be stored differently, so
    // both forms of a missing path are tried.
    const qint64 blank = makeSheet("TZ-3", "YS-1", "", 1, "0101", "P01H");
    EXPECT_TRUE(DecideAdjustment(d, pendingStepOf(blank), wang, true, "同意", kNow).approved);
}

TEST_F(AdjustmentTest, DisagreementAtTheFirstStepEndsTheSheet)
{
    const qint64 id = makeSheet("TZ-1", "YS-1", "TZ-A", 10, "0101", "P01H");
    const AdjustActionResult r = DecideAdjustment(d, pendingStepOf(id), wang, false, "不合理", kNow);
    // "done" says that the decision was recorded, not that it was favourable; a disagreement is
    // therefore done and ended but not approved.
    ASSERT_TRUE(r.done);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.approved);
    EXPECT_EQ(sheetState(id), "未批准");
    // A trail of one entry shows that the disagreement did not open step 20, although the path
    // goes on.
    EXPECT_EQ(stepTrail(id), QStringList({"10:P01H:不同意"}));
}

TEST_F(AdjustmentTest, DelegatedDecisionsCarryTheRemarkAndAStepIsDecidedOnce)
{
    // PGM delegates adjustment approvals to P02H for the whole of 2011. The two lookups below ask
    // once within that period and once on the day after its last day.
    d.exec("INSERT INTO 权限委托设置 (岗位, 受委托岗位, 委托类型, 委托开始日期, 委托结束日期) VALUES ('PGM', 'P02H', '预算调整审批', ?, ?)",
           {QDate(2011, 1, 1), QDate(2011, 12, 31)});
    // An approver's posts are those delegated at the given moment together with the approver's
    // own. The comparison includes their order.
    EXPECT_EQ(AdjustmentApproverPosts(d, "P02H", kNow), QStringList({"PGM", "P02H"}));
    EXPECT_EQ(AdjustmentApproverPosts(d, "P02H", QDateTime(QDate(2012, 1, 1), QTime(0, 0))), QStringList({"P02H"}));

    const qint64 id = makeSheet("TZ-1", "YS-1", "TZ-A", 30, "10", "PGM");
    // Both posts are passed, as the lookup above returns them for P02H, so the sheet waiting at
    // PGM shows up in the delegate's worklist.
    const QList<PendingSheet> list = LoadPendingSheets(d, {"PGM", "P02H"});
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].stepPost, "PGM");
    EXPECT_EQ(list[0].itemText(), "TZ-1(审批中)");

    const qint64 step = list[0].stepId;
    // The step belongs to PGM but qian decides it, which is what makes the remark name qian as
    // acting under authority.
    ASSERT_TRUE(DecideAdjustment(d, step, qian, true, "代批", kNow).done);
    EXPECT_EQ(d.scalar("SELECT 备注 FROM 预算调整审批 WHERE ID = ?", {step}).toString(), "经授权，由钱七代为审批");
    // The post's holder acting on the same step a moment later is refused.
    const AdjustActionResult late = DecideAdjustment(tdb.openSecond(), step, sun, false, "不同意", kNow);
    // The second connection still holds a step ID that was pending when listed. The decision has
    // to check the stored step again, or this late disagreement would overturn an approved sheet.
    EXPECT_FALSE(late.done);
    EXPECT_EQ(late.message, AdjustStepDecidedText);
    EXPECT_EQ(sheetState(id), "已批准");
    // A decided step is closed to opinion saves as well, so the text recorded with the decision
    // cannot change later.
    EXPECT_FALSE(SaveAdjustmentOpinion(d, step, "改", kNow));

    // The holder's own decision leaves the remark alone.
    const qint64 own = makeSheet("TZ-2", "YS-1", QString(), 1, "10", "PGM");
    // The remark is filled beforehand so that both overwriting and clearing it would be noticed; a
    // remark left empty would hide the second.
    d.exec("UPDATE 预算调整审批 SET 备注 = '原备注' WHERE 预算调整ID = ?", {own});
    ASSERT_TRUE(DecideAdjustment(d, pendingStepOf(own), sun, true, "同意", kNow).done);
    EXPECT_EQ(d.scalar("SELECT 备注 FROM 预算调整审批 WHERE 预算调整ID = ?", {own}).toString(), "原备注");
}

// A worklist entry's texts as stored; the submission date alone when its time
// is midnight, with its time otherwise, empty when there is none.
TEST_F(AdjustmentTest, WorklistEntriesCarryTheSheetAsStored)
{
    // The times lie on both sides of midnight: 00:00:00 drops the time, while 00:00:01 and
    // 23:59:59 must keep it. The invalid QVariant stands for a sheet with no submission date.
    const struct {
        const char *sheetNo;
        QVariant submitted;
        const char *submittedText;
    } cases[] = {
        {"TZ-1", QDateTime(QDate(2011, 3, 1), QTime(0, 0)), "2011-03-01"},
        {"TZ-2", QDateTime(QDate(2011, 3, 1), QTime(14, 5, 9)), "2011-03-01 14:05:09"},
        {"TZ-3", QDateTime(QDate(2010, 12, 31), QTime(23, 59, 59)), "2010-12-31 23:59:59"},
        {"TZ-4", QDateTime(QDate(2011, 3, 1), QTime(0, 0, 1)), "2011-03-01 00:00:01"},
        {"TZ-5", QVariant(), ""},
    };
    for (const auto &c : cases) {
        const qint64 id = makeSheet(c.sheetNo, "YS-1", "TZ-A", 20, "0203", "P02H");
        d.exec("UPDATE 预算调整审批单 SET 提交审批日期 = ? WHERE ID = ?", {c.submitted, id});
    }
    // TZ-5 has no reason, writer nor path.
    d.exec("UPDATE 预算调整审批单 SET 事由 = NULL, 制单人 = NULL, 审批路径编号 = NULL, 追加收入金额 = 12.5 WHERE 调整单编号 = 'TZ-5'");

    const QList<PendingSheet> list = LoadPendingSheets(d, {"P02H"});
    ASSERT_EQ(list.size(), int(std::size(cases)));
    // Entries are matched to cases by position. Sheet numbers and IDs both rise in the order of
    // insertion, but TZ-3 has the earliest date, so a list sorted by submission would fail here.
    for (int i = 0; i < list.size(); ++i) {
        const PendingSheet &p = list[i];
        SCOPED_TRACE(cases[i].sheetNo);
        EXPECT_EQ(p.sheetNo, cases[i].sheetNo);
        EXPECT_EQ(p.submitted, cases[i].submittedText);
        EXPECT_EQ(p.state, "审批中");
        EXPECT_EQ(p.itemText(), p.sheetNo + "(审批中)");
        EXPECT_EQ(p.planNo, "YS-1");
        EXPECT_EQ(p.type, "追加");
        EXPECT_EQ(p.stepDept, "0203");
        EXPECT_EQ(p.stepPost, "P02H");
        EXPECT_EQ(p.stepNo, 20);
        EXPECT_EQ(p.stepId, pendingStepOf(p.sheetId));
        EXPECT_EQ(p.spend.format(2), "200.00");
        // TZ-5 had its texts set to NULL, which must read as empty strings; its income of 12.5
        // must come out as 12.50.
        const bool bare = p.sheetNo == "TZ-5";
        EXPECT_EQ(p.reason, bare ? "" : "办公室搬迁");
        EXPECT_EQ(p.writer, bare ? "" : "张三");
        EXPECT_EQ(p.pathNo, bare ? "" : "TZ-A");
        EXPECT_EQ(p.income.format(2), bare ? "12.50" : "0.00");
    }
}

TEST_F(AdjustmentTest, StepsShowStoredApproverHolderOrNothing)
{
    const qint64 id = makeSheet("TZ-1", "YS-1", "TZ-A", 10, "0101", "P01H");
    // Saving an opinion stores text without deciding: the step stays the only one and its result
    // stays empty.
    EXPECT_TRUE(SaveAdjustmentOpinion(d, pendingStepOf(id), "先看看", kNow));
    QList<AdjustStep> steps = SheetSteps(d, id);
    ASSERT_EQ(steps.size(), 1);
    // Nobody has decided yet, so the name comes from whoever holds the step's post.
    EXPECT_EQ(steps[0].name, "王五");
    EXPECT_EQ(steps[0].resultText(), ""); // pending with a saved opinion
    EXPECT_EQ(steps[0].opinion, "先看看");

    // 李四 decides for a post held by 王五. With different names, the stored approver and the holder
    // cannot be mistaken for each other in the checks below.
    ASSERT_TRUE(DecideAdjustment(d, pendingStepOf(id), Approver{"E02", "李四", "0101", "P01H"}, true, "同意", kNow).done);
    // The agreement has just opened step 20. Its post is changed to one that nobody holds, and the
    // missing review date picks out this row alone.
    d.exec("UPDATE 预算调整审批 SET 岗位代号 = 'PVAC' WHERE 预算调整ID = ? AND 审核日期 IS NULL", {id});
    steps = SheetSteps(d, id);
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[0].name, "李四"); // the stored approver, not the holder
    EXPECT_EQ(steps[1].name, "");     // a post without holder
    // The holder is still 王五 after the decision, so the 李四 shown for the first step can only come
    // from the stored approver.
    EXPECT_EQ(HolderNameByPost(d, "0101", "P01H"), "王五");
    EXPECT_EQ(HolderNameByPost(d, "10", "PVAC"), "");
}

TEST_F(AdjustmentTest, QueryLinesShowTheChangeOfEachLine)
{
    const qint64 id = makeSheet("TZ-1", "YS-1", "TZ-A", 10, "0101", "P01H");
    // This second line has an account without a name and no original amount, to show which fields
    // stay empty while the line itself is still listed.
    d.exec("INSERT INTO 预算调整详细 (预算调整ID, 调整单编号, 科目代码, 月份, 原预算金额, 拟调整预算额, 支出项)"
           " VALUES (?, 'TZ-1', '9999', '四月', NULL, 50, 1)",
           {id});
    const QList<QueryLine> lines = SheetQueryLines(d, "TZ-1");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].original, "1000");
    EXPECT_EQ(lines[0].balance, "400");
    EXPECT_EQ(lines[0].proposed, "1200");
    // The change is proposed minus original: 1200 - 1000 = 200. The balance of 400 takes no part
    // in it.
    EXPECT_EQ(lines[0].change, Money::fromYuan(200));
    EXPECT_EQ(lines[0].accountName, "办公费");
    EXPECT_EQ(lines[1].accountName, "");
    // Without an original amount there is no change at all; it is not taken as zero, which would
    // give 50.
    EXPECT_FALSE(lines[1].change.has_value());
    EXPECT_EQ(PlainNumber(*Money::parse("1200.50")), "1200.5");
    EXPECT_EQ(PlainNumber(Money()), "0");

    const auto header = SheetByNo(d, "TZ-1");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->writer, "张三");
    EXPECT_EQ(LastStepDeptName(d, id), "行政部");
    // The sheet is still under approval, so the approved list must be empty even though the sheet
    // can be found by number.
    EXPECT_TRUE(ApprovedSheets(d).isEmpty());
}

TEST_F(AdjustmentTest, ApprovedAdjustmentRaisesTheClaimBudgetByItsChange)
{
    makeStepPlan("YS-S");
    // The plan is marked approved directly rather than through three decisions, because this case
    // is about the adjustment and needs only a plan that counts.
    d.exec("UPDATE 预算计划 SET 审核通过 = 1, 审核完成日期 = ?, 审核状态 = '审核通过' WHERE 计划编号 = 'YS-S'", {kNow});
    const Money before = expenses::ComputeBudgetBalance(d, "YS-S", "6601", 2011, 3, "0101").balance;
    EXPECT_EQ(before, Money::fromYuan(300));

    // Going from 100 to 900 would add 800 if a rejected sheet counted, so the unchanged balance
    // proves that it does not.
    const qint64 rejected = makeSheet("TZ-R", "YS-S", QString(), 1, "0101", "P01H", "100", "900");
    ASSERT_TRUE(DecideAdjustment(d, pendingStepOf(rejected), wang, false, "否", kNow).done);
    EXPECT_EQ(expenses::ComputeBudgetBalance(d, "YS-S", "6601", 2011, 3, "0101").balance, before);

    const qint64 sheet = makeSheet("TZ-A1", "YS-S", QString(), 1, "0101", "P01H", "1000", "1200");
    ASSERT_TRUE(DecideAdjustment(d, pendingStepOf(sheet), wang, true, "同意", kNow).done);
    // The approved change from 1000 to 1200 adds its difference, not its new amount: 300 + 200 =
    // 500.
    EXPECT_EQ(expenses::ComputeBudgetBalance(d, "YS-S", "6601", 2011, 3, "0101").balance, before + Money::fromYuan(200));
    EXPECT_EQ(ApprovedSheets(d).size(), 1);
}

TEST_F(AdjustmentTest, ApprovedSheetListTextsAreTheSheetItemsInOrder)
{
    // Number, state: only approved sheets are listed, by number, then ID.
    const struct {
        const char *no;
        const char *state;
    } sheets[] = {
        {"TZ-20", "已批准"}, {"TZ-3", "已批准"},  {"TZ-9", "审批中"}, {"调整-一", "已批准"},
        {"", "已批准"},      {"TZ-3", "已批准"},  {"TZ-1", "未批准"}, {"0042", "已批准"},
    };
    // All rows are inserted with 是否通过 = 1, even those pending or rejected, so the list can leave
    // the latter out only by their state.
    for (const auto &s : sheets)
        d.exec("INSERT INTO 预算调整审批单 (调整单编号, 状态, 是否通过) VALUES (?, ?, 1)",
               {QString::fromUtf8(s.no), QString::fromUtf8(s.state)});
    const PackedTexts texts = ApprovedSheetTexts(d);
    // Numbers are ordered as text: the empty one comes first, TZ-20 precedes TZ-3 because 2 sorts
    // before 3, and both TZ-3 sheets are kept.
    const QStringList expected{"(已批准)", "0042(已批准)", "TZ-20(已批准)", "TZ-3(已批准)", "TZ-3(已批准)", "调整-一(已批准)"};
    ASSERT_EQ(texts.size(), expected.size());
    const QList<SheetItem> items = ApprovedSheets(d);
    ASSERT_EQ(items.size(), expected.size());
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts.at(i), expected[i]) << i;
        // The packed texts and the item list must agree position by position, so that an index
        // into one names the same sheet in the other.
        EXPECT_EQ(texts.at(i), items[i].itemText()) << i;
    }

    // A sheet without a number is listed by its state alone.
    d.exec("DELETE FROM 预算调整审批单");
    d.exec("INSERT INTO 预算调整审批单 (调整单编号, 状态, 是否通过) VALUES (NULL, '已批准', 1)");
    const PackedTexts unnumbered = ApprovedSheetTexts(d);
    ASSERT_EQ(unnumbered.size(), 1);
    EXPECT_EQ(unnumbered.at(0), "(已批准)");
}

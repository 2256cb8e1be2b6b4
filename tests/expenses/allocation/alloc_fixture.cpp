/*
 * Gives the allocation tests their tables, a complete sheet to start from, and shortcuts for
 * saving it and deciding its claim. A test usually alters the sheet from validSheet, stores it
 * with saveSheet and then passes the claim's ID to decideClaim, which also runs the follow-up on
 * the allocation.
 */
#include "alloc_fixture.h"

#include "expenses/approval/allocation_claims.h"

using namespace expenses::allocation;

const testsupport::Prepared &AllocTest::AllocationTables()
{
    // Built once, on the first call, and shared afterwards. The claim tables are filled before the
    // allocation tables are added.
    static const testsupport::Prepared p{QStringLiteral("claims_allocation"), [](const db::Db &d) {
                                             FillClaimTables(d);
                                             CreateAllocationSettingTables(d);
                                         },
                                         true};
    return p;
}

void AllocTest::SetUp()
{
    ClaimTest::SetUp();
    // The same card as in validSheet; change both together.
    d.exec(QStringLiteral("INSERT INTO 银行卡设置 (员工编号, 银行, 卡名, 卡号, 用途) VALUES ('E01', '工商银行', '牡丹卡', '6222000011112222', '报销')"));
}

AllocationSheet AllocTest::validSheet() const
{
    AllocationSheet s;
    s.date = kNow.date();
    s.method = texts::ByRatio;
    s.category = QStringLiteral("办公费");
    s.accountCode = QStringLiteral("6601");
    s.billType = QStringLiteral("发票");
    s.project = QStringLiteral("办公楼电费");
    s.billNo = QStringLiteral("No.1");
    s.billCount = QStringLiteral("2");
    s.amount = QStringLiteral("1000.00");
    s.tax = QStringLiteral("60.00");
    s.taxAccount = QStringLiteral("2221 应交税费");
    s.description = QStringLiteral("按面积分摊");
    s.summary = QStringLiteral("一季度电费");
    s.preparer = s.claimant = QStringLiteral("张三");
    s.cardBank = QStringLiteral("工商银行");
    s.cardName = QStringLiteral("牡丹卡");
    s.cardNo = QStringLiteral("6222000011112222");
    // The shares add up to 100, as a split by ratio needs. Amount and tax must be set before this
    // loop, because SplitShare works from them.
    for (const auto &[dept, share] : {std::pair{"0101 行政部", "50"}, std::pair{"0203 财务部", "30"}, std::pair{"020301 出纳室", "20"}}) {
        ShareRow r;
        r.dept = QString::fromUtf8(dept);
        r.share = QString::fromUtf8(share);
        const SplitCells c = SplitShare(s.method, r.share, s.amount, s.tax, s.unitPrice);
        r.amount = c.amount;
        r.tax = c.tax;
        s.shares << r;
    }
    return s;
}

QString AllocTest::saveSheet(const AllocationSheet &s)
{
    const SaveResult r = SaveSheet(d, s, zhang, kNow);
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(r.saved) << r.refusal.text.toStdString();
    return r.number;
}

void AllocTest::decideClaim(qint64 claimId, bool passed, const QDateTime &when)
{
    // Only steps without a date are decided, so earlier decisions stay. The claim's own result
    // follows, and both are stored before the allocation is processed.
    d.exec(QStringLiteral("UPDATE 报销单审批 SET 同意 = ?, 审批意见 = ?, 审批日期 = ? WHERE 报销单ID = ? AND 审批日期 IS NULL"),
           {passed ? 1 : 0, passed ? QStringLiteral("同意") : QStringLiteral("不同意"), when, claimId});
    d.exec(QStringLiteral("UPDATE 报销单表 SET 审批通过 = ?, 审批日期 = ? WHERE 报销单ID = ?"), {passed ? 1 : 0, when, claimId});
    // The approval desk's completion of the sheet.
    expenses::approval::GenerateClaimsFromAllocation(
        d, claimId, passed, expenses::approval::Approver{QStringLiteral("E03"), QStringLiteral("王五"), QStringLiteral("0101"), QStringLiteral("P01H")},
        when);
}

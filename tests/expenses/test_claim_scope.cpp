// Department scope, department tree, claimants and bank cards.
#include "claim_fixture.h"
#include "expenses/claim_bank.h"
#include "expenses/claim_scope.h"

using namespace expenses;

namespace {

// The helpers let a test grant extra departments and compare a whole tree in one assertion.
// codes() turns nested DeptNode lists into short strings, so both nesting and sibling order count
// in the comparison.
class ScopeTest : public ClaimTest {
protected:
    // Writes one authorisation row per code, in the order given, and stores the code as the
    // department name too. A test can therefore insert codes out of order and see whether the
    // result is sorted.
    void authorise(const QString &no, const QStringList &codes)
    {
        for (const QString &c : codes)
            d.exec(QStringLiteral("INSERT INTO 授权部门 (工号, 部门代号, 部门名称) VALUES (?, ?, ?)"), {no, c, c});
    }
    // Works recursively: a leaf gives just its code, and a node with children adds their codes in
    // brackets. 0203 with the child 020301 becomes "0203(020301)".
    QStringList codes(const QList<DeptNode> &nodes)
    {
        QStringList out;
        for (const DeptNode &n : nodes)
            out << n.code + (n.children.isEmpty() ? QString() : QStringLiteral("(") + codes(n.children).join(u',') + u')');
        return out;
    }
};

TEST_F(ScopeTest, ScopeIsTheSessionDepartmentWidenedByAuthorisationsInCodeLengthOrder)
{
    // With no authorisation rows the scope is the session department alone.
    EXPECT_EQ(ClaimDeptScope(d, QStringLiteral("0101"), QStringLiteral("E01"), false), QStringList{QStringLiteral("0101")});
    authorise(QStringLiteral("E01"), {QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("101"), QStringLiteral("0101")});
    // The session department stays in front although its code is the longest. The others follow by
    // length, 9 before 10 before 101, where plain text order would give 10, 101, 9. 0101 was also
    // authorised but is listed once.
    EXPECT_EQ(ClaimDeptScope(d, QStringLiteral("0101"), QStringLiteral("E01"), false),
              (QStringList{QStringLiteral("0101"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("101")}));
    // The special-audit right keeps the session department alone.
    EXPECT_EQ(ClaimDeptScope(d, QStringLiteral("0101"), QStringLiteral("E01"), true), QStringList{QStringLiteral("0101")});
}

TEST_F(ScopeTest, TreeWithoutTheRightShowsTheScopeAsAForest)
{
    const QStringList scope{QStringLiteral("0101"), QStringLiteral("0203"), QStringLiteral("020301")};
    const QList<DeptTreeRow> rows = LoadDeptTreeRows(d, scope, false);
    // 0101 and 0203 become separate roots, while 020301 is nested under 0203 and not repeated at
    // the top level.
    EXPECT_EQ(codes(BuildDeptTree(rows, false)), (QStringList{QStringLiteral("0101"), QStringLiteral("0203(020301)")}));
    // Line breaks are taken out of the names.
    EXPECT_EQ(rows.last().name, QStringLiteral("出纳室"));
}

TEST_F(ScopeTest, TreeWithTheRightOffersEveryActiveDepartmentUnderItsParent)
{
    // 0300 has ended; a department whose only parent row has ended is left out.
    d.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('0400', '旧挂靠部')"));
    d.exec(QStringLiteral("INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 终止日期) VALUES ('0400', '0101', ?)"),
           {QDate(2010, 1, 1)});
    // The scope passed here is empty, so with the right the departments do not come from it. 0400
    // is missing from the expected tree because its only parent row ended in 2010.
    EXPECT_EQ(codes(BuildDeptTree(LoadDeptTreeRows(d, {}, true), true)),
              (QStringList{QStringLiteral("0101"), QStringLiteral("0203(020301)")}));
}

TEST_F(ScopeTest, TreeSurvivesACycleAndATwiceListedDepartment)
{
    // Each row holds code, name and parent code. A and B name each other as parent, and D is
    // listed under both C and A, so a naive walk would loop or show D twice.
    const QList<DeptTreeRow> rows = {{QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("B")},
                                     {QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("A")},
                                     {QStringLiteral("C"), QStringLiteral("c"), QString()},
                                     {QStringLiteral("D"), QStringLiteral("d"), QStringLiteral("C")},
                                     {QStringLiteral("D"), QStringLiteral("d"), QStringLiteral("A")}};
    // Without the right, the cycle still has to be shown: A opens a tree, B hangs below it, and A
    // is not repeated under B. D appears once, under A, which leaves C without children.
    EXPECT_EQ(codes(BuildDeptTree(rows, false)), (QStringList{QStringLiteral("A(B,D)"), QStringLiteral("C")}));
    // With the right, only C has no parent and can start a tree. A and B are not reachable from it
    // and drop out, and D now lands under C.
    EXPECT_EQ(codes(BuildDeptTree(rows, true)), (QStringList{QStringLiteral("C(D)")}));
}

TEST_F(ScopeTest, ClaimantsAreThePostHoldersOfTheDepartment)
{
    QStringList items;
    for (const Claimant &c : LoadClaimants(d, QStringLiteral("0101")))
        items << c.itemText();
    // The list order is part of the check, as is the item text of number, space and name.
    EXPECT_EQ(items, (QStringList{QStringLiteral("E01 张三"), QStringLiteral("E02 李四"), QStringLiteral("E03 王五")}));
}

TEST_F(ScopeTest, ClaimDepartmentComesFromTheStoredClaim)
{
    ClaimInput s;
    s.dept = QStringLiteral("0203");
    const qint64 id = makeClaim(s);
    const auto dept = ClaimDepartment(d, id);
    ASSERT_TRUE(dept);
    EXPECT_EQ(dept->text(), QStringLiteral("0203 财务部"));
    EXPECT_EQ(dept->category, QStringLiteral("B"));
    s.dept = QStringLiteral("9999");
    // No department is found for the stored code 9999, and the result is empty instead of a
    // department with a blank name.
    EXPECT_FALSE(ClaimDepartment(d, makeClaim(s)));
}

TEST_F(ScopeTest, ReimbursementCardIsTheFirstOfPurposeClaimOrNone)
{
    d.exec(QStringLiteral("INSERT INTO 银行卡设置 (员工编号, 银行, 卡号, 用途) VALUES ('E02', '工行', '111', '工资')"));
    // A card kept for 工资 does not count as a reimbursement card, whereas FirstBankCard accepts it.
    EXPECT_FALSE(ClaimCard(d, QStringLiteral("E02")));
    EXPECT_EQ(FirstBankCard(d, QStringLiteral("E02"))->number, QStringLiteral("111"));
    EXPECT_EQ(MissingClaimCardNotice(QStringLiteral("E02 李四")).text, QStringLiteral("注意：E02 李四的银行卡未设置"));
    d.exec(QStringLiteral("INSERT INTO 银行卡设置 (员工编号, 银行, 卡号, 用途) VALUES ('E02', '建行', '222', NULL)"));
    // A NULL purpose counts as reimbursement, so the second card is found although the 工资 card was
    // inserted first.
    EXPECT_EQ(ClaimCard(d, QStringLiteral("E02"))->bank, QStringLiteral("建行"));
}

TEST_F(ScopeTest, StoringACardUpdatesOnlyTheClaimantsReimbursementCard)
{
    d.exec(QStringLiteral("INSERT INTO 银行卡设置 (员工编号, 银行, 卡号, 用途) VALUES ('E02', '工行', '111', '工资')"));
    d.exec(QStringLiteral("INSERT INTO 银行卡设置 (员工编号, 银行, 卡号, 用途) VALUES ('E02', '建行', '222', '报销')"));
    d.exec(QStringLiteral("INSERT INTO 银行卡设置 (员工编号, 银行, 卡号, 用途) VALUES ('E01', '农行', '333', '报销')"));
    // A card number of only spaces is treated as missing.
    EXPECT_EQ(StoreClaimCard(d, QStringLiteral("E02"), QStringLiteral("招行"), QStringLiteral(" ")).refusal.text,
              QStringLiteral("银行卡信息不完整，不能保存"));
    // The quote in the bank name must come back unchanged in the next check, so it may not end the
    // SQL text early.
    EXPECT_TRUE(StoreClaimCard(d, QStringLiteral("E02"), QStringLiteral("招行'"), QStringLiteral("999")).stored);
    EXPECT_EQ(ClaimCard(d, QStringLiteral("E02"))->bank, QStringLiteral("招行'"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 银行卡设置 WHERE 卡号 = '111'")), 1);
    EXPECT_EQ(ClaimCard(d, QStringLiteral("E01"))->number, QStringLiteral("333"));
    // None of the cards inserted here belongs to E04, and storing reports false: the call does not
    // create a first card.
    EXPECT_FALSE(StoreClaimCard(d, QStringLiteral("E04"), QStringLiteral("招行"), QStringLiteral("1")).stored);
}

TEST_F(ScopeTest, PayeeAccountsSaveInsertsNewRowsAndChecksChangedStoredOnes)
{
    // Id 0 marks a row that is not stored yet. Such a row may be saved with only a payee, and its
    // empty bank is written as NULL.
    QList<PayeeAccount> rows = {{0, QStringLiteral("甲公司"), QString(), QString(), true}};
    PayeeSaveResult r = SavePayeeAccounts(d, QStringLiteral("0101"), rows);
    ASSERT_FALSE(r.refusal);
    ASSERT_EQ(r.ids.size(), 1);
    auto stored = LoadPayeeAccounts(d, QStringLiteral("0101"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(d.queryOne(QStringLiteral("SELECT 开户银行 FROM 银行帐号"))->isNull(QStringLiteral("开户银行")));

    stored[0].changed = true;
    stored[0].bank = QStringLiteral("工行");
    // The stored row now has a bank but still no account, which is refused once it is changed. The
    // new 乙公司 row is complete, yet it is not written either, because one bad row stops the whole
    // save.
    rows = {stored[0], {0, QStringLiteral("乙公司"), QStringLiteral("建行"), QStringLiteral("1"), true}};
    r = SavePayeeAccounts(d, QStringLiteral("0101"), rows);
    EXPECT_EQ(r.refusal.text, QStringLiteral("银行帐号不能为空！"));
    EXPECT_EQ(r.failedRow, 0);
    EXPECT_EQ(r.failedColumn, 3);
    EXPECT_EQ(LoadPayeeAccounts(d, QStringLiteral("0101")).size(), 1); // nothing written

    // Row 0 is still incomplete here, so this message shows that the department is checked before
    // the rows.
    EXPECT_EQ(SavePayeeAccounts(d, QString(), rows).refusal.text, QStringLiteral("请先选择报销部门！"));
    rows[0].account = QStringLiteral("6222");
    r = SavePayeeAccounts(d, QStringLiteral("0101"), rows);
    ASSERT_FALSE(r.refusal);
    stored = LoadPayeeAccounts(d, QStringLiteral("0101"));
    // Two rows and not three: the row with an id was updated in place, and only the row with id 0
    // was inserted.
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].bank, QStringLiteral("工行"));
    EXPECT_EQ(stored[1].payee, QStringLiteral("乙公司"));
    DeletePayeeAccount(d, stored[0].id);
    EXPECT_EQ(LoadPayeeAccounts(d, QStringLiteral("0101")).size(), 1);
}

} // namespace

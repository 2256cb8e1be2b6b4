// Auxiliary approval steps without a window: confirming with the adder's
// renumbering, deleting, and the gate on the adder's decision.
#include "../signreport_fixture.h"

#include "signreports/approval/approval.h"
#include "signreports/approval/auxiliary.h"

#include <atomic>

using namespace signreports::approval;

namespace {

// Runs the confirm, delete and agree calls for auxiliary steps against a test database and
// compares the stored step rows with the expected chain. SetUp stores one report with a single
// pending main step, the adder, at order 2. Each test hands that step's ID to
// ConfirmAuxiliarySteps and reads the chain back through rows(). Agree and DeleteAuxiliaryStep are
// called in between, because answering a step changes what may still be confirmed, deleted or
// decided.
class AuxiliaryTest : public SignReportTest {
protected:
    QString number;
    qint64 adder = 0;

    void SetUp() override
    {
        SignReportTest::SetUp();
        Report r;
        r.submitted = kToday;
        number = r.number;
        report(r);
        // The adder starts as 2/2/0, so the first added post takes order 2 and the adder moves up
        // by the number of posts.
        adder = d.insert(QStringLiteral("INSERT INTO 签报流转情况表 (签报文号, 部门编号, 岗位编号, 顺序, 流程序, 附加流程)"
                                        " VALUES (?, 'D1', 'P3', 2, 2, 0)"),
                         {number});
    }
    // "post:顺序/流程序/附加流程" by 顺序, then ID.
    QStringList rows()
    {
        QStringList out;
        for (const db::Row &r : d.query(QStringLiteral("SELECT 岗位编号, 顺序, 流程序, 附加流程 FROM 签报流转情况表"
                                                       " WHERE 签报文号 = ? ORDER BY 顺序, ID"),
                                        {number}))
            out << r.str(QStringLiteral("岗位编号")) + QLatin1Char(':') + r.str(QStringLiteral("顺序")) + QLatin1Char('/')
                       + r.str(QStringLiteral("流程序")) + QLatin1Char('/') + r.str(QStringLiteral("附加流程"));
        return out;
    }
};

TEST_F(AuxiliaryTest, ConfirmingPlacesTheAddedPostsBeforeTheAdder)
{
    auto r = ConfirmAuxiliarySteps(d, adder, {{QStringLiteral("DA"), QStringLiteral("A")}, {QStringLiteral("DB"), QStringLiteral("B")}});
    ASSERT_TRUE(r.done) << r.message.toStdString();
    // Two posts are placed from the adder's own order on: A gets 2, B gets 3 and the adder ends at
    // 2 + 2 = 4. Its 流程序 stays 2.
    EXPECT_EQ(r.adderOrder, 4);
    EXPECT_EQ(r.newIds.size(), 2);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("A:2/2/1"), QStringLiteral("B:3/2/1"), QStringLiteral("P3:4/2/0")}));
    // A second confirm continues from the adder's stored order; the same post twice is two steps.
    r = ConfirmAuxiliarySteps(d, adder, {{QStringLiteral("DC"), QStringLiteral("C")}, {QStringLiteral("DC"), QStringLiteral("C")}});
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.adderOrder, 6);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("A:2/2/1"), QStringLiteral("B:3/2/1"), QStringLiteral("C:4/2/1"),
                                   QStringLiteral("C:5/2/1"), QStringLiteral("P3:6/2/0")}));
    // Confirming nothing keeps the order.
    r = ConfirmAuxiliarySteps(d, adder, {});
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.adderOrder, 6);
    // The adder cannot decide until every added step is answered.
    EXPECT_EQ(Agree(d, adder, QString(), kToday).message, PendingAuxiliaryMessage());
    // Answers all four added steps, A, B and C twice; one left pending would still block the
    // adder.
    for (const db::Row &row : d.query(QStringLiteral("SELECT ID FROM 签报流转情况表 WHERE 附加流程 = 1")))
        ASSERT_TRUE(Agree(d, row.value(QStringLiteral("ID")).toLongLong(), QString(), kToday).done);
    EXPECT_TRUE(StepButtons(d, number, true, adder).agree);
}

TEST_F(AuxiliaryTest, ConfirmingIsRefusedWhenTheAdderIsNoLongerPendingOrAPostHasNoDepartment)
{
    auto r = ConfirmAuxiliarySteps(d, adder, {{QString(), QStringLiteral("A")}});
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, NoDepartmentMessage());
    // The refusal must leave the adder alone at order 2, with no post inserted and nothing
    // shifted.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("P3:2/2/0")});
    ASSERT_TRUE(Agree(d, adder, QString(), kToday).done);
    r = ConfirmAuxiliarySteps(d, adder, {{QStringLiteral("DA"), QStringLiteral("A")}});
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, AdderNotPendingMessage());
    EXPECT_EQ(rows(), QStringList{QStringLiteral("P3:2/2/0")});
}

TEST_F(AuxiliaryTest, OnlyAPendingAuxiliaryStepIsDeleted)
{
    auto r = ConfirmAuxiliarySteps(d, adder, {{QStringLiteral("DA"), QStringLiteral("A")}, {QStringLiteral("DB"), QStringLiteral("B")}});
    ASSERT_TRUE(r.done);
    // Answering A takes it out of reach of the delete, while B stays pending and may still go.
    ASSERT_TRUE(Agree(d, r.newIds[0], U("好"), kToday).done);
    QString message;
    EXPECT_FALSE(DeleteAuxiliaryStep(d, r.newIds[0], &message));
    EXPECT_EQ(message, U("已经审批过，不能删除这个审批环节"));
    EXPECT_FALSE(DeleteAuxiliaryStep(d, adder, &message)); // never a main step
    EXPECT_TRUE(DeleteAuxiliaryStep(d, r.newIds[1], &message));
    // Deleting B leaves a gap at 3: the adder keeps order 4 and is not renumbered.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("A:2/2/1"), QStringLiteral("P3:4/2/0")}));
    EXPECT_TRUE(Agree(d, adder, QString(), kToday).done);
}

TEST_F(AuxiliaryTest, TwoConfirmsAtOnceNumberOneAfterTheOther)
{
    std::atomic<int> done{0};
    Race(tdb, QStringLiteral("aux"), [&](db::Db &mine, int i) {
        try {
            const QString post = i == 0 ? QStringLiteral("A") : QStringLiteral("B");
            // A refusal or an exception leaves the counter as it is, so done holds the number of
            // confirms that took effect.
            if (ConfirmAuxiliarySteps(mine, adder, {{QStringLiteral("DX"), post}}).done)
                done++;
        } catch (...) {
        }
    });
    // Whichever went second either numbered after the first or was refused;
    // the adder is last and no order is given twice.
    const QStringList all = rows();
    ASSERT_GE(done.load(), 1);
    EXPECT_EQ(all.size(), 1 + done.load());
    // One success puts the adder at 2 + 1 = 3, two put it at 4. Had both numbered from the same
    // stored order, it would stand at 3 behind two added rows.
    EXPECT_EQ(all.last(), QStringLiteral("P3:") + QString::number(2 + done.load()) + QStringLiteral("/2/0"));
}

} // namespace

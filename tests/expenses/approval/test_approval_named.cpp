// The approval desk's and the approval query's named procedures: the
// arrival time of a claim on the worklist, the one-matter panel, and the
// query sheet's emptying and routing steps.
#include "approval_fixture.h"

#include "common/lookups.h"
#include "common/session.h"
#include "expenses/approval/ui/approval_screens.h"
#include "expenses/approval/ui/desk_window.h"
#include "expenses/approval/ui/query_window.h"
#include "platform/flexgrid.h"
#include "scripted_dialogs.h"

using namespace expenses::approval;
using namespace expenses::approval::gui;

namespace {

// These tests call the named procedures of the approval desk and the query window directly on
// window objects, without opening them from the menu. Each test prepares its claims through the
// shared fixture, sets the session to an approver, builds the window and reads the cells and
// labels it filled. SetUp must run the base fixture first, because the screens and the delegation
// dates need its database.
class NamedProcedures : public ApprovalTest {
protected:
    ScriptedDialogs dialogs;
    void SetUp() override
    {
        ApprovalTest::SetUp();
        RegisterApprovalScreens();
        // Delegations are put in force from a day before the server's time to thirty days after
        // it, so the result does not depend on the day the tests run.
        const QDateTime serverNow = common::ServerDateTime(d);
        d.exec(QStringLiteral("UPDATE 权限委托设置 SET 委托开始日期 = ?, 委托结束日期 = ?"), {serverNow.addDays(-1), serverNow.addDays(30)});
    }
    // Writes the session globals directly in place of a sign-in. The tests call it before building
    // a window, so that the window works for this approver.
    void loginAs(const Approver &a)
    {
        SessionEmployeeNo = a.employeeNo;
        SessionEmployeeName = a.employeeName;
        SessionDeptNo = a.deptNo;
        SessionPostNo = a.postNo;
    }
    // Row 0 is the heading, so the search starts at 1. The result -1 for a claim not listed fails
    // the callers' check that the row is above 0.
    int rowOf(Frm报销审批处理 &w, qint64 claimId)
    {
        for (int r = 1; r < w.MSFlexGrid2->Rows(); ++r)
            if (w.MSFlexGrid2->RowData(r).toLongLong() == claimId)
                return r;
        return -1;
    }
};

TEST_F(NamedProcedures, ArrivalTimeIsTheLatestDecisionElseTheSubmission)
{
    const qint64 fresh = submittedClaim();
    const qint64 decided = submittedClaim();
    ASSERT_TRUE(approve(wang, decided).done);
    const QDateTime at(QDate(2011, 5, 20), QTime(9, 30, 15));
    d.exec(QStringLiteral("UPDATE 报销单审批 SET 审批日期 = ? WHERE 报销单ID = ? AND 审批日期 IS NOT NULL"), {at, decided});

    loginAs(wang);
    Frm报销审批处理 desk;
    // Before the worklist is read the time comes from the database.
    EXPECT_EQ(desk.获取送达时间(QString::number(fresh)), QString());
    // The seconds are dropped: 09:30:15 is shown as 09:30.
    EXPECT_EQ(desk.获取送达时间(QString::number(decided)), QStringLiteral("2011-05-20 09:30"));
    desk.activateDesk();
    const int row = rowOf(desk, fresh);
    ASSERT_GT(row, 0);
    const QString submitted = d.scalar(QStringLiteral("SELECT 报批日期 FROM 报销单表 WHERE 报销单ID = ?"), {fresh})
                                  .toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    // With no decision yet, the list falls back to the submission, shown as a date without a time.
    EXPECT_EQ(desk.MSFlexGrid2->TextMatrix(row, 10), submitted);

    loginAs(zhao); // the decided claim waits at 赵六's step
    Frm报销审批处理 next;
    next.activateDesk();
    const int decidedRow = rowOf(next, decided);
    ASSERT_GT(decidedRow, 0);
    EXPECT_EQ(next.MSFlexGrid2->TextMatrix(decidedRow, 10), QStringLiteral("2011-05-20 09:30"));
    EXPECT_EQ(next.获取送达时间(QString::number(decided)), QStringLiteral("2011-05-20 09:30"));
}

TEST_F(NamedProcedures, OneMatterPanelShowsTheStoredFigures)
{
    const qint64 id = submittedClaim();
    d.exec(QStringLiteral("UPDATE 报销单表 SET 一事一报 = 1, 票据编号 = 'PJ-1', 合同名称 = '保洁合同', 合同总金额 = 1000.5 WHERE 报销单ID = ?"),
           {id});
    loginAs(wang);
    Frm报销审批处理 desk;
    desk.一事一报报销单显示(id);
    EXPECT_TRUE(desk.Picture8->isVisibleTo(desk.Picture8->parentWidget()));
    EXPECT_EQ(desk.Text14[0]->text(), QStringLiteral("PJ-1"));
    EXPECT_EQ(desk.Text14[2]->text(), QStringLiteral("保洁合同"));
    // The stored 1000.5 is shown with two decimals.
    EXPECT_EQ(desk.Text14[5]->text(), QStringLiteral("1000.50"));
}

TEST_F(NamedProcedures, QuerySheetEmptiedAndRoutingStepsListed)
{
    const qint64 id = submittedClaim();
    ASSERT_TRUE(approve(wang, id, QStringLiteral("同意报销")).done);
    loginAs(wang);
    Frm报销审批查询 w;
    w.showClaim(id);
    // The last row holds the total. Its number is taken before the sheet is emptied.
    const int total = w.MSFlexGrid2->Rows() - 1;
    ASSERT_FALSE(w.MSFlexGrid2->TextMatrix(1, 1).isEmpty());
    ASSERT_NE(w.Label14->text(), QStringLiteral("报销凭证"));
    // One row per step of the claim, decided and pending, in step order.
    const int steps = count(QStringLiteral("SELECT COUNT(*) FROM 报销单审批 WHERE 报销单ID = ?"), {id});
    ASSERT_EQ(w.MSFlexGrid1->Rows(), steps + 1);
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 4), QStringLiteral("同意报销"));
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 5), QStringLiteral("√"));
    // Cutting the grid back to its heading proves that the next call refills it by itself.
    w.MSFlexGrid1->setRows(1);
    w.审批环节显示();
    EXPECT_EQ(w.MSFlexGrid1->Rows(), steps + 1);

    w.清空报销凭证();
    EXPECT_EQ(w.Label14->text(), QStringLiteral("报销凭证"));
    // The loop stops before the total row, which keeps its caption but loses its amount.
    for (int r = 1; r < total; ++r)
        for (int c = 0; c < w.MSFlexGrid2->Cols(); ++c)
            EXPECT_TRUE(w.MSFlexGrid2->TextMatrix(r, c).isEmpty()) << r << "," << c;
    EXPECT_EQ(w.MSFlexGrid2->TextMatrix(total, 1), QStringLiteral("总计(大写)："));
    EXPECT_TRUE(w.MSFlexGrid2->TextMatrix(total, 4).isEmpty());
    EXPECT_EQ(w.MSFlexGrid2->RowData(1).toLongLong(), 0) << "no line left to open";
}

} // namespace

// The approval desk and the cashier's window driven as a user does: a
// claim submitted through the claim modules is approved at every step on
// the desk and paid on the cashier's window.
#include "app/demo.h"
#include "app/fullschema.h"
#include "approval_fixture.h"
#include "common/lookups.h"
#include "common/session.h"
#include "expenses/approval/ui/approval_screens.h"
#include "expenses/approval/ui/desk_window.h"
#include "expenses/approval/ui/payment_window.h"
#include "expenses/approval/ui/phrase_book.h"
#include "expenses/approval/ui/query_window.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "scripted_dialogs.h"

#include <QDialog>

using namespace expenses;
using namespace expenses::approval;
using namespace expenses::approval::gui;

namespace {

class ScreensTest : public ApprovalTest {
protected:
    ScriptedDialogs dialogs;

    void SetUp() override
    {
        ApprovalTest::SetUp();
        RegisterApprovalScreens();
        // The desk reads delegations at the server's present moment.
        const QDateTime serverNow = common::ServerDateTime(d);
        d.exec(QStringLiteral("UPDATE 权限委托设置 SET 委托开始日期 = ?, 委托结束日期 = ?"), {serverNow.addDays(-1), serverNow.addDays(30)});
    }
    void loginAs(const Approver &a, const QString &name, const QString &deptName, const QString &postName)
    {
        SessionEmployeeNo = a.employeeNo;
        SessionEmployeeName = name;
        SessionDeptNo = a.deptNo;
        SessionDeptName = deptName;
        SessionPostNo = a.postNo;
        SessionPostName = postName;
    }
    // Opens the row's claim with the "审批" cell, opens the opinion panel,
    // types the opinion and presses the button; answers Yes.
    void decide(Frm报销审批处理 &w, int row, const QString &opinion, QPushButton *button)
    {
        w.MSFlexGrid2->setRow(row);
        Q_EMIT w.MSFlexGrid2->Click(row, 12);
        ASSERT_TRUE(w.Picture1->isVisibleTo(&w));
        w.clickLink(55);
        ASSERT_TRUE(w.Picture2->isVisibleTo(&w));
        w.Text5->setPlainText(opinion);
        dialogs.answers << ui::vbYes;
        button->click();
    }
    int pendingAt(qint64 claimId, const QString &post)
    {
        return count(QStringLiteral("SELECT count(*) FROM 报销单审批 WHERE 报销单ID = ? AND 岗位代号 = ? AND 审批日期 IS NULL"),
                     {claimId, post});
    }
};

TEST_F(ScreensTest, TheMainRoadFromTheDeskToTheCashier)
{
    const qint64 id = submittedClaim();
    const QString claimNo = claimNoOf(id);

    // 王五, head of 0101, approves the first step.
    loginAs(wang, QStringLiteral("王五"), QStringLiteral("行政部"), QStringLiteral("行政经理"));
    {
        Frm报销审批处理 w;
        w.resize(1200, 800);
        w.activateDesk();
        ASSERT_EQ(w.MSFlexGrid2->Rows(), 2);
        EXPECT_EQ(w.Label1[48]->text(), QStringLiteral("需要您审批的报销单有 1 份"));
        EXPECT_EQ(w.MSFlexGrid2->TextMatrix(1, 1), claimNo);
        EXPECT_EQ(w.MSFlexGrid2->TextMatrix(1, 11), QStringLiteral("106.00"));
        decide(w, 1, QStringLiteral("情况属实"), w.Command3);
        EXPECT_EQ(dialogs.messages.first().text, QStringLiteral("确定通过审批吗？"));
        EXPECT_EQ(w.MSFlexGrid3->Rows(), 2);
        EXPECT_EQ(w.MSFlexGrid2->RowHeight(1), 0);
        EXPECT_FALSE(w.Picture1->isVisibleTo(&w));
        EXPECT_TRUE(w.Picture4->isEnabled());
        EXPECT_EQ(w.Label1[48]->text(), QStringLiteral("需要您审批的报销单有 1 份"));
    }
    EXPECT_EQ(pendingAt(id, QStringLiteral("P02A")), 1);

    // 赵六 decides his own step, then the finance manager's by delegation.
    loginAs(zhao, QStringLiteral("赵六"), QStringLiteral("财务部"), QStringLiteral("会计"));
    {
        Frm报销审批处理 w;
        w.activateDesk();
        ASSERT_EQ(w.MSFlexGrid2->Rows(), 2);
        decide(w, 1, QString(), w.Command3);
        w.clickLink(50); // 审批刷新
        ASSERT_EQ(w.MSFlexGrid2->Rows(), 2);
        EXPECT_EQ(w.entryOfRow(1)->stepPost, QStringLiteral("P02H"));
        decide(w, 1, QStringLiteral("同意支付"), w.Command3);
        EXPECT_EQ(w.Label1[65]->text(), QStringLiteral("你现在的审批身份：财务部 财务经理  "));
    }
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 审批通过 FROM 报销单表 WHERE 报销单ID = ?"), {id}).toInt(), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 审批意见 FROM 报销单审批 WHERE 报销单ID = ? AND 岗位代号 = 'P02H'"), {id}).toString(),
              QStringLiteral("同意支付\r\n由赵六经授权，代审批"));

    // The cashier numbers the voucher and confirms the payment.
    QVariantMap printed;
    platform::RegisterDialog(VoucherPrintDialog, [] { return new QDialog; });
    dialogs.onExec = [&](QDialog *dlg) {
        for (const QByteArray &name : dlg->dynamicPropertyNames())
            printed.insert(QString::fromUtf8(name), dlg->property(name));
        return int(QDialog::Accepted);
    };
    dialogs.clear();
    frm报销支付确认 pay;
    pay.refresh();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择部门"));
    pay.chooseDepartment(QStringLiteral("0101"), QStringLiteral("0101 行政部"));
    pay.refresh();
    auto &cash = pay.panels[0];
    ASSERT_EQ(cash.grid->Rows(), 2);
    EXPECT_EQ(cash.grid->TextMatrix(1, 7), QStringLiteral("100.00"));
    EXPECT_EQ(cash.unpaidTotal->text(), QStringLiteral("合计未支付金额：100.00"));
    pay.gridClick(0, 1, 1);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("凭证未打印，不能做支付处理"));
    EXPECT_EQ(cash.selectedTotal->text(), QStringLiteral("0.00"));
    pay.gridClick(0, 1, 2);
    dialogs.answers << ui::vbYes;
    cash.voucherButton->click();
    const QString voucher = d.scalar(QStringLiteral("SELECT 凭证编号 FROM 报销单表 WHERE 报销单ID = ?"), {id}).toString();
    EXPECT_TRUE(voucher.startsWith(QStringLiteral("o"))) << voucher.toStdString();
    EXPECT_EQ(cash.grid->TextMatrix(1, 3), voucher);
    EXPECT_EQ(printed.value(QStringLiteral("Tag")).toString(), QStringLiteral("报销支付确认"));
    EXPECT_EQ(printed.value(QStringLiteral("Command1.Tag")).toString(), QStringLiteral("现金"));
    EXPECT_EQ(printed.value(QStringLiteral("ClaimIds")).toList(), QVariantList{id});
    pay.gridClick(0, 1, 1);
    EXPECT_EQ(cash.selectedTotal->text(), QStringLiteral("100"));
    cash.confirmButton->click();
    EXPECT_EQ(cash.grid->Rows(), 1);
    EXPECT_EQ(cash.selectedTotal->text(), QStringLiteral("0"));
    EXPECT_TRUE(cash.fileButton->isEnabled());
    const QString slip = cash.confirmButton->property("Tag").toString();
    EXPECT_TRUE(slip.startsWith(QStringLiteral("现金-"))) << slip.toStdString();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 报销支付单编号 FROM 报销单表 WHERE 报销单ID = ?"), {id}).toString(), slip);
    platform::UnregisterDialog(VoucherPrintDialog);
}

} // namespace

namespace {

// The demo database lets the demo logins walk the road: 1004 approves the
// repair, 1016 approves it twice (his post and the delegated one), 1015 pays
// it on the online-banking panel; 1016 finishes the allocation claim.
TEST(DemoRoad, TheDemoLoginsWalkTheClaimRoad)
{
    testsupport::TestDatabase tdb;
    const db::Db d = tdb.db();
    d.transaction([&] {
        app::CreateFullSchema(d);
        app::FillDemoData(d);
    });
    RegisterApprovalScreens();
    ScriptedDialogs dialogs;
    auto login = [](const char *no, const char *name, const char *dept, const char *post) {
        SessionEmployeeNo = QString::fromUtf8(no);
        SessionEmployeeName = QString::fromUtf8(name);
        SessionDeptNo = QString::fromUtf8(dept);
        SessionPostNo = QString::fromUtf8(post);
    };
    auto approveRow = [&](Frm报销审批处理 &w, const QString &summaryPart) {
        int row = 0;
        for (int r = 1; r < w.MSFlexGrid2->Rows(); ++r)
            if (w.MSFlexGrid2->RowHeight(r) > 0 && w.MSFlexGrid2->TextMatrix(r, 9).contains(summaryPart))
                row = r;
        if (row == 0)
            return false;
        w.MSFlexGrid2->setRow(row);
        Q_EMIT w.MSFlexGrid2->Click(row, 12);
        w.clickLink(55);
        dialogs.answers << ui::vbYes;
        w.Command3->click();
        return w.MSFlexGrid2->RowHeight(row) == 0;
    };
    const QString pump = QStringLiteral("消防泵");
    const auto generated = [&] {
        return d.scalar(QStringLiteral("SELECT count(*) FROM 报销单表 WHERE 报销单类型 = '分摊自动生成'")).toInt();
    };
    const int generatedBefore = generated();
    login("1004", "陈志强", "1008", "P021");
    {
        Frm报销审批处理 w;
        w.activateDesk();
        ASSERT_TRUE(approveRow(w, pump));
    }
    login("1016", "马俊", "1003", "P009");
    {
        Frm报销审批处理 w;
        w.activateDesk();
        EXPECT_GE(w.MSFlexGrid2->Rows(), 5); // supplies, one-matter, contract, allocation, repair
        ASSERT_TRUE(approveRow(w, pump));
        w.clickLink(50);
        ASSERT_TRUE(approveRow(w, pump));
        EXPECT_TRUE(w.Label1[65]->text().contains(QStringLiteral("财务部经理")));
        ASSERT_TRUE(approveRow(w, QStringLiteral("办公软件")));
    }
    EXPECT_EQ(generated(), generatedBefore + 3);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 状态 FROM 分摊单表 WHERE 分摊单编号 = 'FT-0001'")).toString(),
              QStringLiteral("审核通过"));

    login("1015", "张婷", "1003", "P011");
    platform::RegisterDialog(VoucherPrintDialog, [] { return new QDialog; });
    dialogs.onExec = [](QDialog *) { return int(QDialog::Accepted); };
    frm报销支付确认 pay;
    pay.Check1->setChecked(true);
    pay.refresh();
    auto &online = pay.panels[2];
    int row = 0;
    for (int r = 1; r < online.grid->Rows(); ++r)
        if (online.grid->TextMatrix(r, 4).contains(pump))
            row = r;
    ASSERT_GT(row, 0);
    const qint64 id = online.grid->TextMatrix(row, online.grid->Cols() - 1).toLongLong();
    pay.gridClick(2, row, 2);
    dialogs.answers << ui::vbYes;
    online.voucherButton->click();
    pay.gridClick(2, row, 1);
    online.confirmButton->click();
    EXPECT_TRUE(online.confirmButton->property("Tag").toString().startsWith(QStringLiteral("网上银行-")));
    EXPECT_FALSE(d.scalar(QStringLiteral("SELECT 财务支付确认日期 FROM 报销单表 WHERE 报销单ID = ?"), {id}).isNull());
    // The demo cash panel shows the numbered claim and the one dated after
    // today only when the cut-off allows it.
    EXPECT_GE(pay.panels[0].grid->Rows(), 3);
    platform::UnregisterDialog(VoucherPrintDialog);
}

} // namespace

namespace {

// The query window as a finance user (whose department holds the right) and
// as an office clerk (own department only).
TEST(DemoQuery, WithAndWithoutTheRight)
{
    testsupport::TestDatabase tdb;
    const db::Db d = tdb.db();
    d.transaction([&] {
        app::CreateFullSchema(d);
        app::FillDemoData(d);
    });
    ScriptedDialogs dialogs;
    SessionEmployeeNo = QStringLiteral("1016");
    SessionDeptNo = QStringLiteral("1003");
    SessionDeptName = QStringLiteral("财务部");
    SessionPostNo = QStringLiteral("P009");
    {
        Frm报销审批查询 w;
        EXPECT_TRUE(w.Command2->isEnabled());
        EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);
        w.Combo1->setCurrentText(QStringLiteral("全部"));
        w.Combo2->setCurrentText(QStringLiteral("全部"));
        w.chooseDepartment(QStringLiteral("1002"), QStringLiteral("1002 行政人事部"));
        ASSERT_GT(w.ListView1->topLevelItemCount(), 5);
        EXPECT_EQ(w.ListView1->topLevelItem(0)->text(2), QStringLiteral("行政人事部"));
        EXPECT_FALSE(w.MSFlexGrid2->TextMatrix(1, 1).isEmpty());
        EXPECT_GE(w.MSFlexGrid1->Rows(), 2);
        QStringList words;
        for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
            words << w.ListView1->topLevelItem(i)->text(7);
        for (const char *word : {"未审核", "审核中", "审核通过", "审核未通过"})
            EXPECT_TRUE(words.contains(QString::fromUtf8(word))) << word;
    }
    SessionEmployeeNo = QStringLiteral("1012");
    SessionDeptNo = QStringLiteral("1002");
    SessionDeptName = QStringLiteral("行政人事部");
    SessionPostNo = QStringLiteral("P006");
    {
        Frm报销审批查询 w;
        EXPECT_FALSE(w.Command2->isEnabled());
        EXPECT_EQ(w.Text5->property("Tag").toString(), QStringLiteral("1002"));
        w.Combo1->setCurrentText(QStringLiteral("全部"));
        w.Combo2->setCurrentText(QStringLiteral("全部"));
        w.Command3->click();
        EXPECT_GT(w.ListView1->topLevelItemCount(), 5);
    }
}

} // namespace

// The cashier's 报销支付确认 from the menu on the demo database, when another
// workstation holds the claims it writes, or the program's session ends
// while it writes them (SQLite: the database file is moved away): numbering
// the ticked vouchers and confirming a payment are refused with the sentence
// alone (the lock-wait sentence, or "数据库连接已断开" with "，本次修改没有
// 保存。"), without "凭证编号生成失败：" or "支付确认失败：" before it; nothing
// is written, and once the other workstation is done the same action goes
// through.
#include "demo_screen_fixture.h"
#include "grid_rows.h"
#include "lost_session.h"

#include "expenses/approval/ui/approval_screens.h"
#include "expenses/approval/ui/payment_window.h"

#include <QCheckBox>
#include <QPushButton>
#include <memory>

using expenses::approval::gui::frm报销支付确认;

namespace {

enum class Blocker { OtherWorkstationsLock, EndedSession };

class PaymentLockWait : public testsupport::DemoScreenTest, public ::testing::WithParamInterface<Blocker> {
protected:
    void registerScreens() override { expenses::approval::RegisterApprovalScreens(); }

    // The demo's cashier with every department's cash claims listed;
    // statements give up waiting for a lock soon.
    frm报销支付确认 *openCashier()
    {
        if (testsupport::usingPostgres())
            tdb.writeSettings({{QStringLiteral("DBConfig/LockTimeout"), QStringLiteral("1")}});
        if (!session.login(QStringLiteral("1015")))
            return nullptr;
        if (!testsupport::usingPostgres())
            db::main().batch({QStringLiteral("PRAGMA busy_timeout = 200")});
        auto *w = dynamic_cast<frm报销支付确认 *>(session.open(QStringLiteral("报销支付确认")));
        if (!w)
            return nullptr;
        w->Check1->click();    // 全部部门
        w->Command12->click(); // 刷新
        return w;
    }

    // The other workstation holds 报销单表 (PostgreSQL) or the database file
    // (SQLite); or the session ends while it writes 报销单表.
    void block()
    {
        blocker.block(tdb, GetParam() == Blocker::EndedSession, QStringLiteral("报销单表"), [](db::Db &other) {
            if (testsupport::usingPostgres())
                other.exec(QStringLiteral("LOCK TABLE 报销单表 IN SHARE MODE"));
            else
                other.exec(QStringLiteral("UPDATE 报销单表 SET 备注 = 备注 WHERE 报销单ID = 0"));
        });
    }
    void release() { blocker.release(); }

    void expectSentenceAlone() const
    {
        ASSERT_FALSE(dialogs.messages.isEmpty());
        for (const ui::Message &m : dialogs.messages)
            EXPECT_EQ(m.title, QStringLiteral("系统提示")) << m.text.toStdString();
        if (GetParam() == Blocker::EndedSession) {
            testsupport::WriteCutShort::expectSaidAlone(dialogs.messages);
            return;
        }
        ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(dialogs.messages[0].text, db::LockWaitText());
        EXPECT_EQ(dialogs.messages[0].icon(), ui::Icon::Information);
    }

    testsupport::WriteBlocker blocker;
};

TEST_P(PaymentLockWait, NumberingVouchersThatCannotWriteSaysItsSentenceAlone)
{
    frm报销支付确认 *w = openCashier();
    ASSERT_TRUE(w);
    auto &cash = w->panels[0];
    const QString claimNo = QStringLiteral("2026-1002-000017"); // approved, no voucher yet
    const QString voucher = QStringLiteral("SELECT 凭证编号 FROM 报销单表 WHERE 报销单编号 = ?");
    ASSERT_TRUE(text(voucher, {claimNo}).isEmpty());
    const int row = testsupport::RowWithText(cash.grid, claimNo);
    ASSERT_GT(row, 0);
    w->gridClick(0, row, 2); // 打印 tick

    block();
    dialogs.clear();
    dialogs.answers = {ui::vbYes}; // numbers for the unnumbered voucher
    cash.voucherButton->click();   // 财务凭证打印
    // After the question, the failure's box.
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.messages[0].buttons(), ui::vbYesNo) << dialogs.messages[0].text.toStdString();
    dialogs.messages.removeFirst();
    expectSentenceAlone();
    release();
    EXPECT_TRUE(text(voucher, {claimNo}).isEmpty());
    EXPECT_FALSE(db::main().inTransaction());

    dialogs.clear();
    dialogs.answers = {ui::vbYes};
    cash.voucherButton->click();
    EXPECT_FALSE(text(voucher, {claimNo}).isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

TEST_P(PaymentLockWait, AConfirmationThatCannotWriteSaysItsSentenceAlone)
{
    frm报销支付确认 *w = openCashier();
    ASSERT_TRUE(w);
    auto &cash = w->panels[0];
    const QString claimNo = QStringLiteral("2026-1002-000016"); // its voucher printed
    const QString slip = QStringLiteral("SELECT 报销支付单编号 FROM 报销单表 WHERE 报销单编号 = ?");
    const int row = testsupport::RowWithText(cash.grid, claimNo);
    ASSERT_GT(row, 0);
    w->gridClick(0, row, 1); // 支付 tick
    ASSERT_TRUE(text(slip, {claimNo}).isEmpty());

    block();
    dialogs.clear();
    cash.confirmButton->click(); // 支付确认
    expectSentenceAlone();
    release();
    EXPECT_TRUE(text(slip, {claimNo}).isEmpty());
    EXPECT_FALSE(db::main().inTransaction());

    // The list was read again: the claim is ticked once more and confirmed.
    const int again = testsupport::RowWithText(cash.grid, claimNo);
    ASSERT_GT(again, 0);
    if (!cash.payTicks[again - 1])
        w->gridClick(0, again, 1);
    dialogs.clear();
    cash.confirmButton->click();
    EXPECT_FALSE(text(slip, {claimNo}).isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("支付确认完成，支付单编号："))) << dialogs.lastText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Blockers, PaymentLockWait,
                         ::testing::Values(Blocker::OtherWorkstationsLock, Blocker::EndedSession),
                         [](const ::testing::TestParamInfo<Blocker> &p) {
                             return p.param == Blocker::OtherWorkstationsLock ? "OtherWorkstationsLock" : "EndedSession";
                         });

} // namespace

// Another workstation holds what 费用分摊 writes, or the program's session
// ends while it writes (SQLite: the database file is moved away): the user
// opens the window from the menu on the demo database, copies a sheet and
// saves it, or gives a saved sheet a file; the action is refused with its
// sentence alone (the lock-wait sentence, or "数据库连接已断开" with
// "，本次修改没有保存。"; no error code), nothing of it is written, and once
// the other workstation is done (the session is had again) the same action
// goes through.
#include "demo_screen_fixture.h"
#include "lost_session.h"

#include "expenses/allocation/ui/allocation_screens.h"
#include "expenses/allocation/ui/allocation_window.h"
#include "platform/flexgrid.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

using expenses::allocation::gui::frm费用分摊;

namespace {

// What keeps the action from writing.
enum class Blocker { OtherWorkstationsLock, EndedSession };

class AllocationLockWait : public testsupport::DemoScreenTest, public ::testing::WithParamInterface<Blocker> {
protected:
    void registerScreens() override { expenses::allocation::RegisterAllocationScreens(); }

    // The demo's allocation clerk in 费用分摊 with a copy of the first listed
    // sheet ready to save; statements give up waiting for a lock soon.
    frm费用分摊 *openWithCopy()
    {
        if (testsupport::usingPostgres())
            tdb.writeSettings({{QStringLiteral("DBConfig/LockTimeout"), QStringLiteral("1")}});
        if (!session.login(QStringLiteral("1014")))
            return nullptr;
        if (!testsupport::usingPostgres())
            db::main().batch({QStringLiteral("PRAGMA busy_timeout = 200")});
        auto *w = dynamic_cast<frm费用分摊 *>(session.open(QStringLiteral("费用分摊")));
        if (!w || w->MSFlexGrid5->Rows() < 2)
            return nullptr;
        w->MSFlexGrid5->setRow(1);
        Q_EMIT w->MSFlexGrid5->DblClick(1, 1);
        dialogs.answers = {ui::vbYes};
        w->Command17->click(); // 复制
        Money shared, taxed;
        for (int r = 1; r < w->MSFlexGrid2->Rows(); ++r) {
            shared += Money::parse(w->MSFlexGrid2->TextMatrix(r, 3)).value_or(Money());
            taxed += Money::parse(w->MSFlexGrid2->TextMatrix(r, 4)).value_or(Money());
        }
        w->Text11->setText(QStringLiteral("FP-0102"));   // 票据编号
        w->Text14->setText(QStringLiteral("1"));         // 票据数量
        w->Text15->setText(shared.format());             // 金额
        w->Text23->setText(taxed.format());              // 税额
        w->Text2->setText(QStringLiteral("按面积分摊")); // 分摊说明
        w->Text7->setText(QStringLiteral("电费"));       // 分摊摘要
        return w;
    }

    // Keeps the action's writes to `table` from going through: the other
    // workstation's transaction holds `table` against writers (PostgreSQL),
    // or the database file (SQLite); or the session ends while it writes.
    void block(const QString &table)
    {
        blocker.block(tdb, GetParam() == Blocker::EndedSession, table, [&](db::Db &other) {
            if (testsupport::usingPostgres())
                other.exec(QStringLiteral("LOCK TABLE ") + table + QStringLiteral(" IN SHARE MODE"));
            else
                other.exec(QStringLiteral("UPDATE 分摊单表附件 SET 附件类型 = 附件类型"));
        });
    }
    void release() { blocker.release(); }

    // What was shown since the last clear is the blocker's sentence alone,
    // titled as the window's boxes.
    void expectSentenceAlone() const
    {
        ASSERT_FALSE(dialogs.messages.isEmpty());
        for (const ui::Message &m : dialogs.messages)
            EXPECT_EQ(m.title, QStringLiteral("系统提示"));
        if (GetParam() == Blocker::EndedSession) {
            testsupport::WriteCutShort::expectSaidAlone(dialogs.messages);
            return;
        }
        ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("其他用户正在修改这些数据，请稍后再试。"));
        EXPECT_EQ(dialogs.messages[0].icon(), ui::Icon::Information);
    }

    testsupport::WriteBlocker blocker;
};

TEST_P(AllocationLockWait, ASaveThatCannotWriteSaysItsSentenceAlone)
{
    frm费用分摊 *w = openWithCopy();
    ASSERT_TRUE(w);
    const QString sheets = QStringLiteral("SELECT COUNT(*) FROM 分摊单表");
    const QString shares = QStringLiteral("SELECT COUNT(*) FROM 分摊单明细表");
    const int sheetsBefore = count(sheets);
    const int sharesBefore = count(shares);

    block(QStringLiteral("分摊单表"));
    dialogs.clear();
    w->Command2->click(); // 保存
    expectSentenceAlone();
    release();
    EXPECT_EQ(count(sheets), sheetsBefore);
    EXPECT_EQ(count(shares), sharesBefore);
    EXPECT_FALSE(db::main().inTransaction());
    EXPECT_TRUE(w->Label3->text().isEmpty());

    dialogs.clear();
    w->Command2->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("费用分摊单保存成功！")) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(sheets), sheetsBefore + 1);
    EXPECT_FALSE(w->Label3->text().isEmpty());
}

TEST_P(AllocationLockWait, AnUploadThatCannotWriteSaysItsSentenceAlone)
{
    frm费用分摊 *w = openWithCopy();
    ASSERT_TRUE(w);
    w->Command2->click();
    const QString number = w->Label3->text();
    ASSERT_FALSE(number.isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    const QString bill = QDir(programDir.path()).filePath(QStringLiteral("电费.pdf"));
    QFile f(bill);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 bill");
    f.close();
    const QString files = QStringLiteral("SELECT COUNT(*) FROM 分摊单表附件 WHERE 分摊单编号 = ?");

    block(QStringLiteral("分摊单表附件"));
    dialogs.clear();
    dialogs.files = {bill};
    w->Command5->click(); // 上传附件
    expectSentenceAlone();
    release();
    EXPECT_EQ(count(files, {number}), 0);
    EXPECT_EQ(w->MSFlexGrid4->Rows(), 1);

    dialogs.clear();
    dialogs.files = {bill};
    w->Command5->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("分摊单编号【") + number + QStringLiteral("】的附件上传成功！"));
    EXPECT_EQ(count(files, {number}), 1);
    EXPECT_EQ(w->MSFlexGrid4->Rows(), 2);
}

INSTANTIATE_TEST_SUITE_P(Blockers, AllocationLockWait,
                         ::testing::Values(Blocker::OtherWorkstationsLock, Blocker::EndedSession),
                         [](const ::testing::TestParamInfo<Blocker> &p) {
                             return p.param == Blocker::OtherWorkstationsLock ? "OtherWorkstationsLock" : "EndedSession";
                         });

} // namespace

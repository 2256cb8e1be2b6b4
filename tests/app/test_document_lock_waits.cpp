// Another workstation holds what a document's decision or send writes, or
// the server ends the program's session while the action writes (SQLite:
// the database file is moved away): the user opens the 办公 desk from the
// menu, decides, or drafts and sends from the drafting window the desk
// opens; the action is refused with its sentence alone (the lock-wait
// sentence, or "数据库连接已断开" with "，本次修改没有保存。" where a write was
// cut short) with the information icon; nothing of it is written, and once
// the other workstation is done (the server takes the session again) the
// same action goes through.
#include "demo_screen_fixture.h"
#include "lost_session.h"

#include "app/areascreens.h"
#include "documents/desk/desk_window.h"
#include "documents/drafting/ui/drafting_window.h"
#include "grid_rows.h"
#include "platform/richtextbox.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>

using documents::desk::DeskList;
using documents::desk::frmXZTavrin;
using documents::drafting::gui::frmXZ文件草稿箱New;

namespace {

// What keeps the action from writing.
enum class Blocker { OtherWorkstationsLock, EndedSession };

class DocumentLockWaits : public testsupport::DemoScreenTest, public ::testing::WithParamInterface<Blocker> {
protected:
    void registerScreens() override { app::RegisterAreaScreens(); }

    // Keeps the action's writes to `table` from going through: the other
    // workstation's transaction holds them (`hold`), or the session ends
    // while it writes the table.
    void block(const QString &table, const std::function<void(db::Db &)> &hold)
    {
        blocker.block(tdb, GetParam() == Blocker::EndedSession, table, hold);
    }
    void release() { blocker.release(); }

    // What was said since the last clear is the blocker's sentence alone,
    // with the information icon.
    void expectSentenceAlone() const
    {
        if (GetParam() == Blocker::OtherWorkstationsLock)
            expectLockWaitAlone();
        else
            testsupport::WriteCutShort::expectSaidAlone(dialogs.messages);
    }

    testsupport::WriteBlocker blocker;

    // The demo's office employee (行政专员 P006) at the desk; statements give
    // up waiting for a lock soon.
    frmXZTavrin *openDesk()
    {
        if (testsupport::usingPostgres())
            tdb.writeSettings({{QStringLiteral("DBConfig/LockTimeout"), QStringLiteral("1")}});
        if (!session.login(QStringLiteral("1012")))
            return nullptr;
        if (!testsupport::usingPostgres())
            db::main().batch({QStringLiteral("PRAGMA busy_timeout = 200")}); // 30 s in use
        return dynamic_cast<frmXZTavrin *>(session.open(QStringLiteral("办公")));
    }

    // The only message shown since the last clear is the lock-wait sentence,
    // with the information icon.
    void expectLockWaitAlone() const
    {
        ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("其他用户正在修改这些数据，请稍后再试。"));
        EXPECT_EQ(dialogs.messages[0].icon(), ui::Icon::Information);
    }
};

TEST_P(DocumentLockWaits, ADecisionOnTheDeskThatCannotWriteSaysItsSentenceAlone)
{
    frmXZTavrin *desk = openDesk();
    ASSERT_TRUE(desk);
    const QString title = QStringLiteral("关于采购办公设备的请示");
    const qint64 id = d.scalar(QStringLiteral("SELECT UniqueID FROM XZ文件记录 WHERE 文件标题 = ?"), {title}).toLongLong();
    const QString pending = QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 岗位 = 'P006' AND 回复日期 IS NULL");
    ASSERT_EQ(count(pending, {id}), 1);
    const QString routed = QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ?");
    const int rowsBefore = count(routed, {id});

    desk->Label1_Click(24);
    const int row = testsupport::RowWithText(desk->grid(DeskList::Approvals), title);
    ASSERT_GT(row, 0);
    desk->gridDoubleClick(DeskList::Approvals, row, 3);
    desk->Label1_Click(53);
    desk->text1()->setPlainText(QStringLiteral("同意采购"));

    block(QStringLiteral("XZ文件流转情况"), [&](db::Db &holder) {
        holder.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 岗位 = 岗位 WHERE 文件ID = ? AND 岗位 = 'P006'"), {id});
    });
    dialogs.clear();
    desk->Label1_Click(79); // 同意
    expectSentenceAlone();
    release();
    EXPECT_EQ(count(pending, {id}), 1);
    EXPECT_EQ(count(routed, {id}), rowsBefore);
    EXPECT_FALSE(db::main().inTransaction());
    // The document stays open with its 同意 ready, and the same 同意 decides.
    EXPECT_TRUE(desk->panel(QStringLiteral("Picture1"))->isVisible());
    EXPECT_TRUE(desk->label(79)->isEnabled());
    dialogs.clear();
    desk->Label1_Click(79);
    EXPECT_EQ(count(pending, {id}), 0) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(testsupport::RowWithText(desk->grid(DeskList::Approvals), title), -1);
}

TEST_P(DocumentLockWaits, ASendFromTheDraftingWindowThatCannotWriteSaysItsSentenceAlone)
{
    frmXZTavrin *desk = openDesk();
    ASSERT_TRUE(desk);
    desk->Label1_Click(42); // 起草
    auto *w = dynamic_cast<frmXZ文件草稿箱New *>(session.activeScreen());
    ASSERT_TRUE(w);
    QTreeWidgetItem *kind = nullptr;
    for (QTreeWidgetItemIterator it(w->TreeView2); *it && !kind; ++it)
        if ((*it)->data(0, Qt::UserRole + 1).toString() == QLatin1String("XZ02")) // 部门函件
            kind = *it;
    ASSERT_TRUE(kind);
    w->TreeView2->scrollToItem(kind);
    QTest::mouseClick(w->TreeView2->viewport(), Qt::LeftButton, {}, w->TreeView2->visualItemRect(kind).center());
    const QString title = QStringLiteral("关于会议室投影仪借用的函");
    w->Text2[0]->setText(title);
    w->Text3->setText(QStringLiteral("请于下周借用投影仪一台。"));
    ASSERT_TRUE(w->已设流转路径标志);
    const QString sent = QStringLiteral("SELECT COUNT(*) FROM XZ文件记录 WHERE 文件标题 = ? AND 是否发送 = 1");
    const QString routed = QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况 f JOIN XZ文件记录 r ON r.UniqueID = f.文件ID"
                                          " WHERE r.文件标题 = ?");

    // PostgreSQL: the other workstation holds the routing rows the send
    // writes (the save before it goes through), or the server ends the
    // session that writes them; SQLite: the database file is held or gone.
    block(QStringLiteral("XZ文件流转情况"), [](db::Db &holder) {
        if (testsupport::usingPostgres())
            holder.exec(QStringLiteral("LOCK TABLE XZ文件流转情况 IN SHARE MODE"));
        else
            holder.exec(QStringLiteral("UPDATE XZ文件类型 SET 类型名称 = 类型名称"));
    });
    dialogs.clear();
    QTest::mouseClick(w->Label4[2], Qt::LeftButton); // 发送
    expectSentenceAlone();
    release();
    EXPECT_EQ(count(sent, {title}), 0);
    EXPECT_EQ(count(routed, {title}), 0);
    EXPECT_FALSE(db::main().inTransaction());
    EXPECT_EQ(session.activeScreen(), w);

    dialogs.clear();
    QTest::mouseClick(w->Label4[2], Qt::LeftButton);
    EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("发送成功！"))) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(sent, {title}), 1);
    EXPECT_GT(count(routed, {title}), 0);
}

INSTANTIATE_TEST_SUITE_P(Blockers, DocumentLockWaits,
                         ::testing::Values(Blocker::OtherWorkstationsLock, Blocker::EndedSession),
                         [](const ::testing::TestParamInfo<Blocker> &p) {
                             return p.param == Blocker::OtherWorkstationsLock ? "OtherWorkstationsLock" : "EndedSession";
                         });

} // namespace

// A draft with an HTML body opened for editing as a user opens it (办公 from
// the menu, 草稿箱, a double click on the draft) whose page does not load, or
// loads and never gives its body: 保存 and 发送 stop with the message and
// write nothing, and the stored body stays as it was. A page that gives its
// body is saved with it.
#include "demo_screen_fixture.h"
#include "standin_web_engine.h"

#include "app/areascreens.h"
#include "documents/core/body.h"
#include "documents/desk/desk_window.h"
#include "documents/drafting/ui/drafting_window.h"
#include "grid_rows.h"

#include <QTest>

using documents::desk::DeskList;
using documents::desk::frmXZTavrin;
using documents::drafting::gui::BodyNotReadText;
using documents::drafting::gui::frmXZ文件草稿箱New;

namespace {

const QString kDraftTitle = QStringLiteral("关于办公区域节能降耗的函（草稿）");

class UnreadDraftBody : public testsupport::DemoScreenTest {
protected:
    void registerScreens() override { app::RegisterAreaScreens(); }

    void SetUp() override
    {
        DemoScreenTest::SetUp();
        draftId = d.scalar(QStringLiteral("SELECT UniqueID FROM XZ文件记录 WHERE 文件标题 = ?"), {kDraftTitle}).toLongLong();
        ASSERT_GT(draftId, 0);
        // The draft was saved once (it has its number, so a save writes its
        // own row) and has a planned path, so that its send gets as far as the
        // body.
        d.exec(QStringLiteral("UPDATE XZ文件记录 SET 编号 = ? WHERE UniqueID = ?"), {QStringLiteral("函行政2025-0099"), draftId});
        d.exec(QStringLiteral("DELETE FROM XZ文件流转路径 WHERE 文件ID = ?"), {draftId});
        d.exec(QStringLiteral("INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送, 显示收件人, 部门主管审批)"
                              " VALUES (?, '1002', 'P005', 1, 1, 0, 0)"),
               {draftId});
        storedBody = body(draftId);
        ASSERT_FALSE(storedBody.isEmpty());
        documents = count(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录"));
    }

    // The user's road to the draft: the desk from the menu, its drafts list,
    // a double click on the draft's row.
    frmXZ文件草稿箱New *openDraft()
    {
        if (!session.login(QStringLiteral("1012")))
            return nullptr;
        auto *desk = dynamic_cast<frmXZTavrin *>(session.open(QStringLiteral("办公")));
        if (!desk)
            return nullptr;
        desk->Label1_Click(32); // 草稿箱
        const int row = testsupport::RowWithText(desk->grid(DeskList::Drafts), kDraftTitle);
        if (row <= 0)
            return nullptr;
        desk->gridDoubleClick(DeskList::Drafts, row, 3);
        auto *w = dynamic_cast<frmXZ文件草稿箱New *>(session.activeScreen());
        if (w && w->Text2[0]->text() == kDraftTitle && w->bodyFormat == QLatin1String("HTML"))
            return w;
        return nullptr;
    }

    QString body(qint64 id)
    {
        return documents::DecodeBody(
            d.queryOne(QStringLiteral("SELECT 文件内容 FROM XZ文件记录 WHERE UniqueID = ?"), {id})->bytes(QStringLiteral("文件内容")));
    }

    qint64 draftId = 0;
    QString storedBody;
    int documents = 0;
};

// Presses a command link of the window as the user does; the answers go to
// any question asked on the way.
void press(frmXZ文件草稿箱New *w, int link) { QTest::mouseClick(w->Label4[link], Qt::LeftButton); }

} // namespace

TEST_F(UnreadDraftBody, SaveAndSendStopAndTheStoredBodyStays)
{
    const struct {
        const char *what;
        testsupport::StandInBehaviour page;
    } cases[] = {
        {"the page does not load", {false, QVariant(QStringLiteral("<p>never read</p>"))}},
        {"the page loads and gives no body", {true, QVariant()}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::StandInWebEngines engines(c.page);
        frmXZ文件草稿箱New *w = openDraft();
        ASSERT_TRUE(w);
        for (const auto &[link, verb] : {std::pair{1, QStringLiteral("保存")}, std::pair{2, QStringLiteral("发送")}}) {
            dialogs.clear();
            dialogs.answers = {ui::vbYes, ui::vbYes, ui::vbYes}; // any question on the way
            press(w, link);
            EXPECT_EQ(dialogs.texts().filter(QStringLiteral("正文")), QStringList{BodyNotReadText(verb)})
                << dialogs.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(dialogs.texts().contains(QStringLiteral("发送成功！")));
            EXPECT_EQ(body(draftId), storedBody);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录")), documents);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ?"), {draftId}), 0);
            EXPECT_EQ(count(QStringLiteral("SELECT 是否发送 FROM XZ文件记录 WHERE UniqueID = ?"), {draftId}), 0);
            EXPECT_FALSE(db::main().inTransaction());
            // The user stays in the window with the draft.
            EXPECT_EQ(session.activeScreen(), w);
        }
        session.end();
    }
}

// The same road with a page that gives its body: the body read is what 保存
// stores, on the draft's own row.
TEST_F(UnreadDraftBody, ABodyThePageGivesIsSaved)
{
    const QString edited = QStringLiteral("<p>节能降耗，人人有责（改）</p>");
    const testsupport::StandInWebEngines engines({true, QVariant(edited)});
    frmXZ文件草稿箱New *w = openDraft();
    ASSERT_TRUE(w);
    dialogs.clear();
    dialogs.answers = {ui::vbYes, ui::vbYes, ui::vbYes};
    press(w, 1); // 保存草稿
    EXPECT_TRUE(dialogs.texts().filter(QStringLiteral("正文")).isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(body(draftId), edited);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录")), documents);
}

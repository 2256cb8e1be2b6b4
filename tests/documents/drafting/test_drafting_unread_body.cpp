// A draft with an HTML body opened for editing as a user opens it (办公 from
// the menu, 草稿箱, a double click on the draft) whose page does not load,
// never ends loading, or loads and never gives its body: the window says so
// in words over the body, and 保存 and 发送 wait for the page under the
// hourglass, with words over the page, no longer than the window's wait,
// stop with the message and write nothing; the stored body stays as it was. A page that gives its body
// is saved with it.
#include "drafts_box_fixture.h"
#include "standin_web_engine.h"

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

using namespace draftsbox;
using documents::drafting::gui::BodyNotReadText;
using documents::drafting::gui::BodyPageLoadingText;
using documents::drafting::gui::BodyPageNotShownText;
using documents::drafting::gui::BodyPageReadingText;
using documents::drafting::gui::kBodyPageWaitMs;

namespace {

class UnreadDraftBody : public DraftsBoxTest {
protected:
    void SetUp() override
    {
        DraftsBoxTest::SetUp();
        storedBody = body(letterId);
        ASSERT_FALSE(storedBody.isEmpty());
        documents = count(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录"));
    }

    QString storedBody;
    int documents = 0;
};

// What the user sees while a command waits: looked at once, a second after
// the press, from inside the command's wait.
struct DuringTheWait {
    bool looked = false;
    bool busy = false;         // the hourglass
    QString words;             // over the page
    bool refusedYet = false;   // the refusal already shown
};

} // namespace

TEST_F(UnreadDraftBody, SaveAndSendStopAndTheStoredBodyStays)
{
    const struct {
        const char *what;
        testsupport::StandInBehaviour page;
        bool shown;  // the page is there (loaded), only its answer is missing
        bool waits;  // the commands wait for the page before they refuse
    } cases[] = {
        {"the page does not load", {false, QVariant(QStringLiteral("<p>never read</p>"))}, false, false},
        {"the page never ends loading", {false, std::nullopt, false}, false, true},
        {"the page loads and gives no body", {true, std::nullopt}, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::StandInWebEngines engines(c.page);
        frmXZ文件草稿箱New *w = openDraft();
        ASSERT_TRUE(w);
        // The form is there with its commands; a page that is not there is
        // said to be missing in words over the body.
        EXPECT_TRUE(w->Label4[Save]->isEnabled());
        EXPECT_TRUE(w->Label4[Send]->isEnabled());
        if (c.shown) {
            EXPECT_FALSE(w->pageNote && w->pageNote->isVisible());
        } else {
            ASSERT_TRUE(w->pageNote);
            EXPECT_TRUE(w->pageNote->isVisible());
            EXPECT_EQ(w->pageNote->text(), BodyPageNotShownText(true));
            if (const QByteArray dir = qgetenv("TAVRIN_SCREENSHOT_DIR"); !dir.isEmpty())
                session.main()->grab().save(QDir(QString::fromUtf8(dir)).filePath(QStringLiteral("drafting_page_not_shown.png")));
        }
        for (const auto &[link, verbText] : {std::pair{Save, QStringLiteral("保存")}, std::pair{Send, QStringLiteral("发送")}}) {
            // A name of its own: a lambda may not capture a structured binding.
            const QString verb = verbText;
            SCOPED_TRACE(verb.toStdString());
            dialogs.clear();
            dialogs.answers = {ui::vbYes, ui::vbYes, ui::vbYes}; // any question on the way
            DuringTheWait seen;
            bool pressing = true;
            QTimer::singleShot(1000, w, [&] {
                if (!pressing)
                    return;
                seen.looked = true;
                seen.busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
                seen.words = w->pageNote && w->pageNote->isVisible() ? w->pageNote->text() : QString();
                seen.refusedYet = dialogs.texts().contains(BodyNotReadText(verb));
            });
            QElapsedTimer clock;
            clock.start();
            press(w, link);
            pressing = false;
            const qint64 waited = clock.elapsed();
            EXPECT_EQ(dialogs.texts().filter(QStringLiteral("正文")), QStringList{BodyNotReadText(verb)})
                << dialogs.texts().join(QLatin1Char('|')).toStdString();
            if (c.waits) {
                EXPECT_TRUE(seen.looked);
                EXPECT_TRUE(seen.busy);
                EXPECT_EQ(seen.words, c.shown ? BodyPageReadingText() : BodyPageLoadingText());
                EXPECT_FALSE(seen.refusedYet);
            }
            // The window gives up on the page after its wait (the engine's
            // own 20 s are far beyond).
            EXPECT_LT(waited, kBodyPageWaitMs + 3000);
            EXPECT_FALSE(QApplication::overrideCursor());
            EXPECT_FALSE(dialogs.texts().contains(QStringLiteral("发送成功！")));
            EXPECT_EQ(body(letterId), storedBody);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录")), documents);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ?"), {letterId}), 0);
            EXPECT_EQ(count(QStringLiteral("SELECT 是否发送 FROM XZ文件记录 WHERE UniqueID = ?"), {letterId}), 0);
            EXPECT_FALSE(db::main().inTransaction());
            // The user stays in the window with the draft.
            EXPECT_EQ(session.activeScreen(), w);
        }
        session.end();
    }
}

// The same road with a page that gives its body: the body read is what 保存
// stores, on the draft's own row; no words stand over the page.
TEST_F(UnreadDraftBody, ABodyThePageGivesIsSaved)
{
    const QString edited = QStringLiteral("<p>节能降耗，人人有责（改）</p>");
    const testsupport::StandInWebEngines engines({true, QVariant(edited)});
    frmXZ文件草稿箱New *w = openDraft();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->pageNote && w->pageNote->isVisible());
    dialogs.clear();
    dialogs.answers = {ui::vbYes, ui::vbYes, ui::vbYes};
    press(w, Save);
    EXPECT_TRUE(dialogs.texts().filter(QStringLiteral("正文")).isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(body(letterId), edited);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录")), documents);
}

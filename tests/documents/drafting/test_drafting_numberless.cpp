// A draft saved or sent from 草稿箱 as a user does it (办公 from the menu,
// 草稿箱, a double click on the draft, 保存草稿 or 发送) stays one draft: the
// row keeps its identity, its picture and its path, whether it was stored
// with a number (as the demo's drafts are) or without one (it takes its
// number on its own row), so that no letter is left in 草稿箱 to be sent a
// second time.
#include "drafts_box_fixture.h"
#include "standin_web_engine.h"

#include <QPointer>

using namespace draftsbox;

namespace {

const QString kNoNumber = QStringLiteral("文号：保存时自动获得");
const QString kDemoNumber = QStringLiteral("函行政2025-0002");

class NumberlessDraft : public DraftsBoxTest {
protected:
    // The number a save gives the letter now: 函, the department's short
    // name, the server's year.
    QString numberPrefix() const { return QStringLiteral("函行政%1-").arg(today.year()); }

    int pictures(qint64 id)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录图片 WHERE FileID = ? AND Image IS NOT NULL"), {id});
    }
    int unsentLetters() { return count(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录 WHERE 文件标题 = ? AND 发送日期 IS NULL"), {kLetter}); }
};

} // namespace

TEST_F(NumberlessDraft, TheDemosUnsentDocumentsAreNumberedAsSavedDrafts)
{
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录 WHERE 发送日期 IS NULL AND (编号 IS NULL OR 编号 = '')")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录 WHERE 发送日期 IS NULL AND (文头 IS NULL OR 流水号 IS NULL)")), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT 编号 FROM XZ文件记录 WHERE UniqueID = ?"), {letterId}), kDemoNumber);
    // Its picture is stored with it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录图片 WHERE FileID = ? AND Image IS NOT NULL"), {letterId}), 1);
}

TEST_F(NumberlessDraft, SavedOrSentFromTheDraftsBoxItStaysOneDraft)
{
    const int documents = count(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录"));
    const int picturesBefore = pictures(letterId);
    ASSERT_EQ(picturesBefore, 1);
    const QString page = QStringLiteral("<p><img src=\"fileimg/desk_demo_logo.png\"></p><p>节能降耗，人人有责。</p>");
    const struct {
        const char *what;
        bool numberless; // stored without a number (made by another program)
        Link link;
    } cases[] = {
        {"a numbered draft saved", false, Save},
        {"a numbered draft sent", false, Send},
        {"a draft without a number saved", true, Save},
        {"a draft without a number sent", true, Send},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the draft as the demo holds it.
        d.exec(QStringLiteral("DELETE FROM XZ文件流转情况 WHERE 文件ID = ?"), {letterId});
        d.exec(QStringLiteral("UPDATE XZ文件记录 SET 编号 = ?, 文头 = '函', 年 = 2025, 月 = 12, 日 = 15, 流水号 = 2,"
                              " 是否发送 = 0, 发送日期 = NULL WHERE UniqueID = ?"),
               {kDemoNumber, letterId});
        if (c.numberless)
            d.exec(QStringLiteral("UPDATE XZ文件记录 SET 编号 = NULL, 文头 = NULL, 年 = NULL, 月 = NULL, 日 = NULL, 流水号 = NULL"
                                  " WHERE UniqueID = ?"),
                   {letterId});
        const testsupport::StandInWebEngines engines({true, QVariant(page)});
        QPointer<frmXZ文件草稿箱New> w = openDraft();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->numberCaption(), c.numberless ? kNoNumber : QStringLiteral("文号：") + kDemoNumber);
        dialogs.clear();
        dialogs.answers = {ui::vbYes, ui::vbYes, ui::vbYes}; // any question on the way
        press(w, c.link);

        const QString number = text(QStringLiteral("SELECT 编号 FROM XZ文件记录 WHERE UniqueID = ?"), {letterId});
        if (c.numberless) {
            // Numbered on its own row as a first save numbers a new draft.
            EXPECT_TRUE(number.startsWith(numberPrefix())) << number.toStdString();
            EXPECT_EQ(text(QStringLiteral("SELECT 文头 FROM XZ文件记录 WHERE UniqueID = ?"), {letterId}), QStringLiteral("函"));
            EXPECT_EQ(count(QStringLiteral("SELECT 流水号 FROM XZ文件记录 WHERE UniqueID = ?"), {letterId}),
                      number.mid(numberPrefix().size()).toInt());
            EXPECT_EQ(count(QStringLiteral("SELECT 年 FROM XZ文件记录 WHERE UniqueID = ?"), {letterId}), today.year());
        } else {
            EXPECT_EQ(number, kDemoNumber);
        }
        // One row: the draft's own, with its picture and its body.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录")), documents);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录 WHERE 文件标题 = ?"), {kLetter}), 1);
        EXPECT_EQ(pictures(letterId), picturesBefore);
        EXPECT_EQ(body(letterId), page);
        if (c.link == Save) {
            EXPECT_TRUE(dialogs.texts().filter(QStringLiteral("正文")).isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
            ASSERT_TRUE(w);
            EXPECT_EQ(w->currentDocumentId, letterId);
            EXPECT_EQ(w->numberCaption(), QStringLiteral("文号：") + number);
            // Saved again: the same row under the same number.
            press(w, Save);
            EXPECT_EQ(text(QStringLiteral("SELECT 编号 FROM XZ文件记录 WHERE UniqueID = ?"), {letterId}), number);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录")), documents);
            // Still one draft to send, in 草稿箱 once.
            EXPECT_EQ(unsentLetters(), 1);
            EXPECT_EQ(draftsListed(kLetter), 1);
        } else {
            EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("发送成功！"))) << dialogs.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(!w || !w->isVisible()); // the window closed
            EXPECT_EQ(count(QStringLiteral("SELECT 是否发送 FROM XZ文件记录 WHERE UniqueID = ?"), {letterId}), 1);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ?"), {letterId}), 1);
            // Nothing is left to be sent again.
            EXPECT_EQ(unsentLetters(), 0);
            EXPECT_EQ(draftsListed(kLetter), 0);
        }
        session.end();
    }
}

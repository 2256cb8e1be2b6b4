// A stored RTF draft opened from 草稿箱 and saved: left alone, its body is
// written back byte for byte, whatever the rich-text box would make of it
// (its own code page and tables, only what it can show); typed into, the
// box's body is saved with the user's text.
#include "drafts_box_fixture.h"

#include "platform/richtextbox.h"
#include "platform/rtfreader.h"

#include <QPointer>

using namespace draftsbox;

namespace {

// Text written as \u escapes, a character GBK does not hold, a highlight and
// a line spacing the box does not show, a picture kind it cannot draw.
const QString kStoredRtf = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\n"
    "{\\colortbl ;\\red255\\green255\\blue0;}\n"
    "\\pard\\sl360\\slmult1\\f0\\fs24 \\u20851?\\u20110?\\u-10176?\\u-9216? {\\highlight1 \\u-28646?\\u30693?}\\par\n"
    "{\\pict\\wmetafile8\\picw100\\pich100 0100090000}\\par\n"
    "}");

class StoredRtfDraft : public DraftsBoxTest {
protected:
    void SetUp() override
    {
        DraftsBoxTest::SetUp();
        title = d.scalar(QStringLiteral("SELECT 文件标题 FROM XZ文件记录 WHERE 拟稿人 = '1012' AND 发送日期 IS NULL"
                                        " AND 模板类型 = 'RTF' ORDER BY UniqueID"))
                    .toString();
        ASSERT_FALSE(title.isEmpty());
        id = d.scalar(QStringLiteral("SELECT UniqueID FROM XZ文件记录 WHERE 文件标题 = ?"), {title}).toLongLong();
        d.exec(QStringLiteral("UPDATE XZ文件记录 SET 文件内容 = ? WHERE UniqueID = ?"), {documents::EncodeBody(kStoredRtf), id});
    }
    QByteArray storedBytes()
    {
        return d.queryOne(QStringLiteral("SELECT 文件内容 FROM XZ文件记录 WHERE UniqueID = ?"), {id})->bytes(QStringLiteral("文件内容"));
    }
    // Saves the window's draft, answering yes to any question on the way.
    void save(frmXZ文件草稿箱New *w)
    {
        dialogs.clear();
        dialogs.answers = {ui::vbYes, ui::vbYes, ui::vbYes};
        press(w, Save);
    }
    QString title;
    qint64 id = 0;
};

} // namespace

TEST_F(StoredRtfDraft, LeftAloneItsBodyIsSavedAsStoredAndTypedIntoWithTheUsersText)
{
    const QByteArray stored = documents::EncodeBody(kStoredRtf);
    // The box would write it otherwise: that is what an untouched save must
    // not store.
    {
        platform::RichTextBox box;
        box.setTextRTF(kStoredRtf);
        ASSERT_NE(box.TextRTF(), kStoredRtf);
    }

    QPointer<frmXZ文件草稿箱New> w = openDraft(title);
    ASSERT_TRUE(w);
    const QString shown = w->Text3->Text();
    ASSERT_TRUE(shown.contains(QStringLiteral("通知"))) << shown.toStdString();
    // Saved twice without a touch, and once after a click in the body that
    // moves the caret only.
    save(w);
    EXPECT_EQ(storedBytes(), stored);
    save(w);
    EXPECT_EQ(storedBytes(), stored);
    QTest::mouseClick(w->Text3->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    save(w);
    EXPECT_EQ(storedBytes(), stored);

    // Typed into: the box's body, with what was typed, shown again when the
    // draft is opened again.
    w->Text3->setFocus();
    w->Text3->moveCursor(QTextCursor::End);
    QTest::keyClicks(w->Text3, QStringLiteral("ABC"));
    save(w);
    EXPECT_NE(storedBytes(), stored);
    const QString saved = documents::DecodeBody(storedBytes());
    EXPECT_TRUE(platform::rtf::read(saved).plainText().contains(QStringLiteral("ABC"))) << saved.toStdString();
    w->close();
    QApplication::processEvents();
    QPointer<frmXZ文件草稿箱New> again = openDraft(title);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->Text3->Text().contains(QStringLiteral("ABC")));
    EXPECT_TRUE(again->Text3->Text().contains(QStringLiteral("通知")));
}

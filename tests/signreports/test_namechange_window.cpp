// The owner-name-change window frm业户更名签报, opened from the menu item
// 业户更名签报 as the demo service-centre user.
#include "window_fixture.h"

#include "signreports/drafting/ui/namechange_window.h"
#include "platform/twips.h"

#include <QMdiArea>
#include <QMdiSubWindow>

using signreports::gui::frm业户更名签报;

namespace {

// Drives the name-change window by clicks and signals and compares its boxes, trees and dialogs
// with the database. A test opens the window from the menu, picks a household in one tree or a
// report in the other, and presses the buttons that save, attach or process. Report nodes are
// looked up by a state letter followed by the row id, so a change of state shows as a change of
// key. The expected numbers and names come from the demo data.
class NameChangeWindowTest : public SignReportWindowTest {
protected:
    frm业户更名签报 *w = nullptr;
    void openWindow()
    {
        w = open<frm业户更名签报>(U("业户更名签报"));
        ASSERT_TRUE(w) << dialogs.lastText().toStdString();
    }
    // Builds the number a report is expected to have, such as 更2012-00000007 for serial 7 in 2012.
    // The year comes from the clock, so the demo reports must be numbered in the current year too.
    QString number(int serial) const
    {
        return U("更") + QString::number(QDate::currentDate().year()) + QLatin1Char('-')
               + QString::number(serial).rightJustified(8, QLatin1Char('0'));
    }
};

// At the main window's opening size, opened beside another window, the
// whole window lies inside the MDI area, in its middle: its bottom line (the
// buttons) in view.
TEST_F(NameChangeWindowTest, TheWindowOpensInTheMiddleOfTheMainWindowsAreaWithItsBottomLineInView)
{
    // Another window comes first, so the position is tested with the area already occupied.
    ASSERT_TRUE(open<QWidget>(U("减免签报")));
    w = open<frm业户更名签报>(U("业户更名签报"));
    ASSERT_TRUE(w) << dialogs.lastText().toStdString();
    // Runs the pending show and layout events; before that the geometry may not be final.
    QApplication::processEvents();
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_TRUE(sub);
    const QRect area(QPoint(0, 0), session.mdi()->viewport()->size());
    EXPECT_TRUE(area.contains(sub->geometry())) << sub->geometry().y() << "+" << sub->geometry().height() << " in "
                                                << area.height();
    // One pixel of play, since halving an odd remainder rounds.
    EXPECT_NEAR(sub->geometry().center().y(), area.center().y(), 1);
    EXPECT_NEAR(sub->geometry().center().x(), area.center().x(), 1);
    QWidget *close = w->findChild<QWidget *>(QStringLiteral("Command6")); // 关闭
    ASSERT_TRUE(close);
    // The button's position is relative to its own parent and has to be mapped to the viewport
    // before it can be compared with the area.
    const QRect bottom(close->mapTo(session.mdi()->viewport(), QPoint(0, 0)), close->size());
    EXPECT_TRUE(area.contains(bottom)) << bottom.bottom() << " below " << area.bottom();
}

TEST_F(NameChangeWindowTest, ANameChangeIsDraftedSavedAndProcessedByClicks)
{
    openWindow();
    EXPECT_EQ(w->objectName(), U("frm业户更名签报"));
    // The size is given in twips, 1440 to the inch: at 96 dots per inch that is 15 to the pixel,
    // so 836 by 599 pixels.
    EXPECT_EQ(w->size(), QSize(platform::TwipsToPixelsX(12540), platform::TwipsToPixelsY(8985)));
    EXPECT_EQ(w->Text5->text(), U("谢文"));
    // C is unsubmitted, S in approval and W approved but not yet processed; a missing node would
    // come back null.
    EXPECT_TRUE(w->node(QStringLiteral("C%1").arg(idOf(number(7)))));
    EXPECT_TRUE(w->node(QStringLiteral("S%1").arg(idOf(number(9)))));
    EXPECT_TRUE(w->node(QStringLiteral("W%1").arg(idOf(number(8)))));

    QTest::mouseClick(w->Command1, Qt::LeftButton);
    ASSERT_TRUE(w->Picture2->isVisible());
    w->Combo1->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the signal
    // is sent by hand to fill the household tree.
    Q_EMIT w->Combo1->activated(0);
    // Keyed by room: the room with two current households is one node.
    QTreeWidgetItem *b9 = w->TreeView1->topLevelItem(0);
    ASSERT_TRUE(b9);
    EXPECT_EQ(childTexts(b9), (QStringList{U("9号商铺  [周敏]"), U("10号商铺  [刘洋、刘洋（共有人）陈红]"),
                                           U("101室  [王建国]"), U("102室  [李秀英]")}));
    // Picking a room closes the picker and fills the title, the old name and the room id.
    click(w->TreeView1, b9->child(2));
    EXPECT_FALSE(w->Picture2->isVisible());
    EXPECT_EQ(w->Label6->text(), U("翠湖苑9栋101室  [王建国]"));
    EXPECT_EQ(w->Text2->text(), U("王建国"));
    EXPECT_GT(w->roomId(), 0);

    w->Text4->setPlainText(U("房屋过户"));
    // With reason, estate and household given, the missing new name is the one check left to fail.
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), U("请输入新业户姓名！"));
    w->Text3->setText(U("王小明"));
    dialogs.clear();
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    // Numbered after the demo's ten reports of this program (the nine of the
    // property demo and the one-time reduction waiting for approval).
    EXPECT_EQ(w->Text1->text(), number(11));
    EXPECT_EQ(w->Placeholder->text(), QString());
    EXPECT_TRUE(w->Command7->isEnabled());
    EXPECT_TRUE(w->Command9->isEnabled());
    EXPECT_EQ(w->TreeView2->currentItem(), w->node(QStringLiteral("C%1").arg(idOf(number(11)))));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 现业户姓名 FROM 签报更名信息 WHERE 文号 = ?"), {number(11)}).toString(),
              U("王小明"));

    // The approved report is shown and processed.
    const qint64 approved = idOf(number(8));
    const qint64 room = d.scalar(QStringLiteral("SELECT S_ID FROM 签报更名信息 WHERE 文号 = ?"), {number(8)}).toLongLong();
    click(w->TreeView2, w->node(QStringLiteral("W%1").arg(approved)));
    EXPECT_EQ(w->Text2->text(), U("赵磊"));
    EXPECT_EQ(w->Text3->text(), U("赵磊（新）"));
    EXPECT_TRUE(w->Command12->isEnabled());
    EXPECT_FALSE(w->Command5->isEnabled() && w->Command7->isEnabled());
    dialogs.clear();
    QTest::mouseClick(w->Command12, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), U("自动修改处理成功！"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 姓名 FROM 业主表 WHERE S_ID = ? AND 说明 = ?"), {room, U("新进户")}).toString(),
              U("赵磊（新）"));
    // The key turns from W to J, so the tree must have been filled again. The window is emptied
    // and its buttons disabled, so a second click cannot process the same report.
    EXPECT_TRUE(w->node(QStringLiteral("J%1").arg(approved)));
    EXPECT_FALSE(w->node(QStringLiteral("W%1").arg(approved)));
    EXPECT_EQ(w->Text1->text(), QString());
    EXPECT_FALSE(w->Command12->isEnabled());
    EXPECT_FALSE(w->Command5->isEnabled());
}

TEST_F(NameChangeWindowTest, ProcessingWritesTheApprovedNameAndDateWhateverTheBoxesSay)
{
    openWindow();
    const qint64 approved = idOf(number(8));
    const qint64 room = d.scalar(QStringLiteral("SELECT S_ID FROM 签报更名信息 WHERE 文号 = ?"), {number(8)}).toLongLong();
    // The date the log is expected to carry, read before the boxes are altered.
    const QDate drafted = d.scalar(QStringLiteral("SELECT 拟稿日期 FROM 签报情况表 WHERE ID = ?"), {approved}).toDate();
    click(w->TreeView2, w->node(QStringLiteral("W%1").arg(approved)));
    ASSERT_EQ(w->Text3->text(), U("赵磊（新）"));
    // Edited after the approval, never saved.
    w->Text3->setText(U("没人批准的名字"));
    // Three years off, so a date taken from the box could not pass for the approved one.
    w->DTPicker2->setDateTime(QDateTime(drafted.addYears(-3), QTime(8, 0)));
    dialogs.clear();
    QTest::mouseClick(w->Command12, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), U("自动修改处理成功！"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 业主表 WHERE 姓名 = ?"), {U("没人批准的名字")}).toInt(), 0);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 姓名 FROM 业主表 WHERE S_ID = ? AND 说明 = ?"), {room, U("新进户")}).toString(),
              U("赵磊（新）"));
    auto log = d.queryOne(QStringLiteral("SELECT 姓名, 变更日期 FROM 业主信息变更 WHERE 签报文号 = ?"), {number(8)});
    ASSERT_TRUE(log);
    EXPECT_EQ(log->str(QStringLiteral("姓名")), U("赵磊（新）"));
    EXPECT_EQ(log->date(QStringLiteral("变更日期")), drafted);
}

// Two workstations show one unsubmitted report with a stored attachment; the
// second re-saves it (its attachment rows get new keys); the first's re-save
// is refused in words and every stored file keeps its bytes.
TEST_F(NameChangeWindowTest, AReSaveFromAStaleWindowKeepsEveryStoredFileWhole)
{
    openWindow();
    const QString path = programDir.filePath(QStringLiteral("过户合同.txt"));
    const QByteArray bytes("contract of transfer, signed");
    {
        // The inner block ends the QFile's life, which writes out and closes the file before the
        // window reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const qint64 report = idOf(number(7));
    // Brings one window to the report; the window is a parameter because both workstations go
    // through the same steps.
    const auto showReport = [&](frm业户更名签报 *win) {
        win->Combo1->setCurrentIndex(0);
        Q_EMIT win->Combo1->activated(0);
        click(win->TreeView2, win->node(QStringLiteral("C%1").arg(report)));
        ASSERT_EQ(win->Text1->text(), number(7));
    };
    showReport(w);
    dialogs.files << path;
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    dialogs.clear();
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    // Ordered by ID, so two results compare row by row even after the rows were replaced.
    const auto stored = [&] {
        QList<QByteArray> out;
        for (const db::Row &r : d.query(QStringLiteral("SELECT 内容 FROM 签报附件情况表 WHERE 签报文号 = ? ORDER BY ID"), {number(7)}))
            out << r.bytes(QStringLiteral("内容"));
        return out;
    };
    const QList<QByteArray> before = stored(); // the demo's attachment and this one
    ASSERT_EQ(before.size(), 2);
    ASSERT_TRUE(before.contains(bytes));

    // The other workstation's window on the same report.
    auto *other = new frm业户更名签报;
    // The MDI area takes ownership of the added window, so nothing deletes it here.
    session.mdi()->addSubWindow(other)->show();
    QApplication::processEvents();
    showReport(other);
    // Saving without any change still replaces the attachment rows, so the ids held by the first
    // window no longer exist.
    QTest::mouseClick(other->Command5, Qt::LeftButton);
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    ASSERT_EQ(stored(), before);

    // Back in the first window, whose list holds the replaced row.
    w->Text3->setText(U("王小明"));
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{signreports::StaleAttachmentsMessage()});
    EXPECT_EQ(stored(), before);
    // The name typed before the refused save must not reach the detail line either: report and
    // attachments are saved together or not at all.
    EXPECT_NE(d.scalar(QStringLiteral("SELECT 现业户姓名 FROM 签报更名信息 WHERE 文号 = ?"), {number(7)}).toString(), U("王小明"));
}

TEST_F(NameChangeWindowTest, TheProgressPanelPutsTheDateBeforeTheOpinion)
{
    openWindow();
    click(w->TreeView2, w->node(QStringLiteral("W%1").arg(idOf(number(8)))));
    QTest::mouseClick(w->Command10, Qt::LeftButton);
    auto *g = w->MSFlexGrid2;
    ASSERT_EQ(g->Rows(), 3);
    EXPECT_EQ(g->TextMatrix(0, 2).trimmed(), U("审批日期"));
    EXPECT_EQ(g->TextMatrix(0, 3).trimmed(), U("审批意见"));
    EXPECT_EQ(g->TextMatrix(1, 3), U("同意。"));
    EXPECT_FALSE(g->TextMatrix(1, 2).isEmpty());
    EXPECT_EQ(g->TextMatrix(1, 4), U("√"));
}

} // namespace

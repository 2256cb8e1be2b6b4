// frmQVT房屋性质变更签报 as the demo drafter 谢文 (1021) opens it by its
// registry name: the room's house nature, the former standards, the new
// nature and standards, the dates put back at activation, and 确定.
#include "common/lookups.h"
#include "demo_screen_fixture.h"
#include "platform/flexgrid.h"
#include "signreports/legacy/legacy_records.h"
#include "signreports/legacy/ui/legacy_screens.h"
#include "signreports/legacy/ui/legacy_widgets.h"
#include "signreports/legacy/ui/nature_change_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

using signreports::legacy::gui::frmQVT房屋性质变更签报;

namespace {

// Drives the house-nature change report screen through its public widgets and handlers on the demo
// database and compares fields, grids and saved rows with direct SQL. A test logs in and opens the
// window with open(), then chooses a room by estate and tree key, since the confirm tests save
// against that room. Amounts are entered by opening the fee item list on a grid cell and walking
// on with Enter, so keystrokes depend on where the previous Enter left the entry. The session,
// database handle, recorded dialogs and today's date come from the base fixture.
class NatureChangeWindowTest : public testsupport::DemoScreenTest {
protected:
    void registerScreens() override { signreports::legacy::RegisterLegacySignReportScreens(); }

    frmQVT房屋性质变更签报 *open()
    {
        if (!session.login(QStringLiteral("1021")))
            return nullptr;
        return dynamic_cast<frmQVT房屋性质变更签报 *>(session.openByName(QStringLiteral("frmQVT房屋性质变更签报")));
    }

    // The tree node of the current household's room `sId` after choosing its estate.
    QTreeWidgetItem *chooseRoom(frmQVT房屋性质变更签报 *w, qint64 sId)
    {
        const QString estate = text(QStringLiteral("SELECT l.管理处 FROM 室表 s JOIN 楼表 l ON l.L_ID = s.L_ID WHERE s.S_ID = ?"), {sId});
        // List entries read code, space, name. The space belongs to the prefix: without it code 1
        // would also match an entry such as "10 ...".
        for (int i = 0; i < w->Combo1->count(); ++i)
            if (w->Combo1->itemText(i).startsWith(estate + QLatin1Char(' ')))
                w->Combo1->setCurrentIndex(i);
        // QComboBox does not emit activated for an index set from code, and setting the index it
        // already has emits nothing, so the handler is called directly. A second choice of the
        // same estate therefore runs it again.
        w->Combo1_Click();
        // Found by its key before its building is opened.
        QTreeWidgetItem *node = signreports::legacy::gui::RoomNode(w->TreeView1, sId);
        // Room keys are S plus the id, S12 for room 12, so an exact comparison keeps a building or
        // a neighbouring room from being clicked.
        if (node && node->data(0, Qt::UserRole).toString() == QStringLiteral("S%1").arg(sId))
            w->TreeView1_NodeClick(node);
        return node;
    }

    // A room with a current household and current standards.
    qint64 occupiedRoom()
    {
        // MIN picks the same room on each run over the same data. The join drops households
        // without a standard where Histroy = 0; with no match MIN is NULL, which converts to 0.
        return d.scalar(QStringLiteral("SELECT MIN(c.S_ID) FROM 业主表 c JOIN WYDJ b ON b.ZH_ID = c.ZH_ID"
                                       " WHERE c.说明 = '新进户' AND c.sc = 0 AND b.Histroy = 0"))
            .toLongLong();
    }
};

TEST_F(NatureChangeWindowTest, ARoomShowsItsNatureHouseholdAndFormerStandards)
{
    frmQVT房屋性质变更签报 *w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("房屋性质变更（公房出售）签报"));
    // NextNumber is asked again after the window has opened and still gives the number shown, so
    // showing a number does not use it up.
    EXPECT_EQ(w->Text1->text(),
              signreports::legacy::NextNumber(d, QStringLiteral("房屋性质变更%1-").arg(today.year()), 4).whole());
    EXPECT_EQ(w->Text7->text(), QStringLiteral("谢文"));
    EXPECT_EQ(w->Combo2->count(), count(QStringLiteral("SELECT COUNT(*) FROM FWXZK")));
    EXPECT_EQ(w->Combo2->currentIndex(), -1);

    const qint64 room = occupiedRoom();
    ASSERT_TRUE(chooseRoom(w, room));
    const QString name = text(QStringLiteral("SELECT 姓名 FROM 业主表 WHERE S_ID = ? AND 说明 = '新进户' ORDER BY ZH_ID"), {room});
    EXPECT_EQ(w->Text3->text(), name);
    // A nature change keeps the household, so the new household's field is filled with the same
    // name; the confirm test finds both equal in the saved line.
    EXPECT_EQ(w->Text6->text(), name);
    EXPECT_EQ(w->chosenRoom(), room);
    const QString nature = text(QStringLiteral("SELECT k.FWXZ_DH || ' ' || k.FWXZ_XZ FROM 室表 s JOIN FWXZK k ON k.FWXZ_DH = s.房屋性质"
                                               " WHERE s.S_ID = ?"), {room});
    EXPECT_EQ(w->Text4->text(), nature);
    const int standards = count(QStringLiteral("SELECT COUNT(*) FROM WYDJ b JOIN 业主表 c ON c.ZH_ID = b.ZH_ID"
                                               " WHERE c.S_ID = ? AND c.说明 = '新进户' AND b.Histroy = 0"), {room});
    ASSERT_EQ(w->MSFlexGrid1->Rows(), standards + 1);
    // The amounts stand with two decimals.
    EXPECT_TRUE(w->MSFlexGrid1->TextMatrix(1, 2).contains(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d$"))))
        << w->MSFlexGrid1->TextMatrix(1, 2).toStdString();

    // A room without a house nature says so and still loads its household.
    d.exec(QStringLiteral("UPDATE 室表 SET 房屋性质 = NULL WHERE S_ID = ?"), {room});
    // Index 1 is chosen before the room is loaded again, so a reload that reset the list to -1
    // would show.
    w->Combo2->setCurrentIndex(1);
    chooseRoom(w, room);
    EXPECT_EQ(w->Text4->text(), QStringLiteral("无房屋性质"));
    EXPECT_EQ(w->Text3->text(), name);
    EXPECT_EQ(w->Combo2->currentIndex(), 1); // the new nature is kept
}

TEST_F(NatureChangeWindowTest, TypedAmountsStayAsTypedUntilEnterAndActivationKeepsTheUsersDates)
{
    frmQVT房屋性质变更签报 *w = open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(chooseRoom(w, occupiedRoom()));
    w->MSFlexGrid2->setRow(1);
    w->MSFlexGrid2->setCol(1);
    w->MSFlexGrid2_Click();
    ASSERT_TRUE(w->Combo5->isVisible());
    w->Combo5->setCurrentIndex(0);
    QTest::keyClick(w->Combo5, Qt::Key_Return);
    QTest::keyClicks(w->Text2, QStringLiteral("12"));
    // The cell follows the typing unformatted here, unlike the property change window, where 12
    // shows as 12.00 before Enter.
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 2), QStringLiteral("12"));
    QTest::keyClick(w->Text2, Qt::Key_Return);
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 2), QStringLiteral("12.00"));
    QTest::keyClicks(w->Text2, QStringLiteral("7.5"));
    // A click elsewhere leaves the typed text.
    w->MSFlexGrid2->setCol(1);
    // Enter had moved the entry to column 3, so 7.5 was typed there; this click leaves it without
    // Enter and so without formatting.
    w->MSFlexGrid2_Click();
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 3), QStringLiteral("7.5"));

    // Opened with today; dates picked, then another window and back: kept.
    EXPECT_EQ(w->DTPicker2->date(), today);
    // Two dates that differ from today and from each other, so a reset or a swap on activation is
    // noticed.
    w->DTPicker2->setDate(today.addDays(-40));
    w->DTPicker1->setDate(today.addDays(-3));
    ASSERT_TRUE(session.openByName(QStringLiteral("frmQVT产权变更签报")));
    QMdiArea *area = w->window()->findChild<QMdiArea *>();
    ASSERT_TRUE(area);
    for (QMdiSubWindow *sub : area->subWindowList())
        if (sub->widget() == w)
            area->setActiveSubWindow(sub);
    // The second half holds where the application has no focused widget at all, as when the
    // desktop gives its window no focus.
    EXPECT_TRUE(w->Text10->hasFocus() || !QApplication::focusWidget());
    EXPECT_EQ(w->DTPicker2->date(), today.addDays(-40));
    EXPECT_EQ(w->DTPicker1->date(), today.addDays(-3));
}

TEST_F(NatureChangeWindowTest, ConfirmSavesTheNatureChangeAndSendsIt)
{
    frmQVT房屋性质变更签报 *w = open();
    ASSERT_TRUE(w);
    const qint64 room = occupiedRoom();
    ASSERT_TRUE(chooseRoom(w, room));
    const QString oldNature = w->Text4->text();
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("事由不能为空")});
    EXPECT_TRUE(w->Text10->hasFocus() || !QApplication::focusWidget());
    dialogs.clear();

    w->Text10->setPlainText(QStringLiteral("公房出售，房屋性质变为售后公房"));
    w->Combo2->setCurrentIndex(1);
    const QString newNature = w->Combo2->currentText();
    w->MSFlexGrid2->setRow(1);
    w->MSFlexGrid2->setCol(1);
    w->MSFlexGrid2_Click();
    w->Combo5->setCurrentIndex(0);
    QTest::keyClick(w->Combo5, Qt::Key_Return);
    // 20 goes to the standard and 18 to the amount charged; with two different values the check
    // below shows that 实收金额 takes the second.
    QTest::keyClicks(w->Text2, QStringLiteral("20"));
    QTest::keyClick(w->Text2, Qt::Key_Return);
    QTest::keyClicks(w->Text2, QStringLiteral("18"));
    QTest::keyClick(w->Text2, Qt::Key_Return);
    const QString number = w->Text1->text();
    // Closing may delete the window, so the number is copied first and the pointer is a QPointer,
    // which turns null; the last check accepts deleted or hidden.
    QPointer<QWidget> window = w;
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("已成功拟定签报")});
    const auto header = d.queryOne(QStringLiteral("SELECT 签报类型代号, 签报类型 FROM 签报情况表 WHERE 文号字 || 流水号 = ?"), {number});
    ASSERT_TRUE(header);
    EXPECT_EQ(header->str(QStringLiteral("签报类型代号")), QStringLiteral("005"));
    EXPECT_EQ(header->str(QStringLiteral("签报类型")), QStringLiteral("房屋性质变更"));
    const auto line = d.queryOne(QStringLiteral("SELECT * FROM 签报业主表 WHERE 签报文号 = ?"), {number});
    ASSERT_TRUE(line);
    EXPECT_EQ(line->toLong(QStringLiteral("s_ID")), room);
    EXPECT_EQ(line->str(QStringLiteral("原房屋性质")), oldNature);
    EXPECT_EQ(line->str(QStringLiteral("新房屋性质")), newNature);
    EXPECT_EQ(line->date(QStringLiteral("变更日期")), today);
    EXPECT_EQ(line->str(QStringLiteral("原业户")), line->str(QStringLiteral("新业户")));
    const auto fresh = d.query(QStringLiteral("SELECT 实收金额, 调整日期 FROM 签报新收费标准情况表 WHERE 签报业主表ID = ?"),
                               {line->toLong(QStringLiteral("ID"))});
    // One row, though Enter on the last amount opened another entry row: the empty one is not
    // saved.
    ASSERT_EQ(fresh.size(), 1);
    EXPECT_EQ(fresh[0].money(QStringLiteral("实收金额")).format(), QStringLiteral("18.00"));
    EXPECT_EQ(fresh[0].date(QStringLiteral("调整日期")), today);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 签报流转情况表 WHERE 签报文号 = ? AND 日期 IS NULL"), {number}), 2);
    EXPECT_TRUE(!window || !window->isVisible());
}

// A fee item typed without Enter is taken by 确定 as Enter takes it, also one
// the list does not hold.
TEST_F(NatureChangeWindowTest, ConfirmTakesAFeeItemTypedWithoutEnter)
{
    frmQVT房屋性质变更签报 *w = open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(chooseRoom(w, occupiedRoom()));
    w->Text10->setPlainText(QStringLiteral("公房出售"));
    w->Combo2->setCurrentIndex(1);
    // Two rows walked with Enter; the list opens on a third.
    w->MSFlexGrid2->setRow(1);
    w->MSFlexGrid2->setCol(1);
    w->MSFlexGrid2_Click();
    // Both passes start with the list open, because Enter on the second amount adds a row and
    // opens its list. Two filled rows, the heading and the empty third make the 4 rows asserted
    // below.
    for (int item : {0, 1}) {
        w->Combo5->setCurrentIndex(item);
        QTest::keyClick(w->Combo5, Qt::Key_Return);
        for (const char *amount : {"20", "18"}) {
            QTest::keyClicks(w->Text2, QString::fromLatin1(amount));
            QTest::keyClick(w->Text2, Qt::Key_Return);
        }
    }
    ASSERT_EQ(w->MSFlexGrid2->Rows(), 4);
    // The second row's item typed anew, without Enter.
    w->MSFlexGrid2->setRow(2);
    w->MSFlexGrid2->setCol(1);
    w->MSFlexGrid2_Click();
    ASSERT_TRUE(w->Combo5->isVisible());
    const QString first = w->Combo5->itemText(0), typed = QStringLiteral("09 临时收费");
    ASSERT_EQ(w->Combo5->findText(typed), -1);
    w->Combo5->lineEdit()->selectAll();
    for (QChar ch : typed) {
        // QTest::keyClicks goes through Latin-1 and would lose the Chinese characters, so key
        // events carrying the text are sent by hand.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w->Combo5, &press);
    }
    ASSERT_EQ(w->Combo5->currentText(), typed);
    const QString number = w->Text1->text();
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("已成功拟定签报")});
    const auto fresh = d.query(QStringLiteral("SELECT n.费用项目代号 FROM 签报新收费标准情况表 n JOIN 签报业主表 o ON o.ID = n.签报业主表ID"
                                              " WHERE o.签报文号 = ? ORDER BY n.ID"),
                               {number});
    ASSERT_EQ(fresh.size(), 2);
    EXPECT_EQ(fresh[0].str(QStringLiteral("费用项目代号")), first.section(QLatin1Char(' '), 0, 0));
    // The code is the part before the first space, here 09, so an item outside the list is saved
    // under the code typed. Ordering by ID compares the rows in the order they were saved.
    EXPECT_EQ(fresh[1].str(QStringLiteral("费用项目代号")), typed.section(QLatin1Char(' '), 0, 0));
}

} // namespace

// frmQVT产权变更签报 as the demo drafter 谢文 (1021) opens it by its registry
// name: estates, the room tree, the former standards, the new standards typed
// with Enter, and 取消.
#include "app/demo.h"
#include "app/fullschema.h"
#include "common/db.h"
#include "common/lookups.h"
#include "menu_session.h"
#include "platform/flexgrid.h"
#include "scripted_dialogs.h"
#include "signreports/attachments.h"
#include "signreports/legacy/legacy_form.h"
#include "signreports/legacy/legacy_records.h"
#include "signreports/legacy/ui/attachment_window.h"
#include "signreports/legacy/ui/legacy_screens.h"
#include "signreports/legacy/ui/legacy_widgets.h"
#include "signreports/legacy/ui/property_change_window.h"
#include "prepared.h"
#include "testdb.h"

#include <QComboBox>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using signreports::legacy::gui::frmQVT产权变更签报;
using signreports::legacy::gui::frmQVT签报附件;

namespace {

// Exercises the property change report window from opening to confirming or cancelling, against a
// demo database, with dialogs answered by ScriptedDialogs. A test opens the window, chooses an
// estate, which lists its buildings, and expands buildings to get rooms, since a building has no
// child nodes until it is opened or searched. Clicking a room fills the former household and
// standards; the new standards are typed through a list and a text box that take turns on the
// grid. Confirming writes the report, its standards and its routing rows, while attachments are
// filed separately under the report number.
class PropertyChangeWindowTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the test database stands before
    // db::main() is asked for a handle and outlives the handle, the dialogs and the session.
    testsupport::TestDatabase tdb{testsupport::DemoData()};
    db::Db d = db::main();
    ScriptedDialogs dialogs;
    testsupport::MenuSession session;

    void SetUp() override
    {
        signreports::legacy::RegisterLegacySignReportScreens();
    }
    // gtest runs this before the members are destroyed, so the session ends while the database and
    // the scripted dialogs still exist.
    void TearDown() override { session.end(); }

    // Null on a failed login or when the name opens a window of another class; the tests assert it
    // before use.
    frmQVT产权变更签报 *open()
    {
        if (!session.login(QStringLiteral("1021")))
            return nullptr;
        return dynamic_cast<frmQVT产权变更签报 *>(session.openByName(QStringLiteral("frmQVT产权变更签报")));
    }

    // The estate with the most rooms that have a current household.
    QString busiestEstate()
    {
        // The household join counts the rooms that the tree will list. The estate code breaks
        // ties, so equal counts still give the same estate, and [0] needs at least one occupied
        // room in the data.
        return d.query(QStringLiteral("SELECT l.管理处, COUNT(*) AS n FROM 室表 s JOIN 楼表 l ON l.L_ID = s.L_ID"
                                      " JOIN 业主表 yz ON yz.S_ID = s.S_ID AND yz.说明 = '新进户' AND yz.sc = 0"
                                      " WHERE s.sc = 0 AND l.SC = 0 GROUP BY l.管理处 ORDER BY n DESC, l.管理处"))[0]
            .str(QStringLiteral("管理处"));
    }

    static void chooseEstate(frmQVT产权变更签报 *w, const QString &code)
    {
        for (int i = 0; i < w->Combo1->count(); ++i)
            if (w->Combo1->itemText(i).startsWith(code + QLatin1Char(' ')))
                w->Combo1->setCurrentIndex(i);
        // Called directly because an index set from code does not emit QComboBox::activated; a
        // repeated choice of the same estate therefore still rebuilds the tree.
        w->Combo1_Click();
    }

    // Opens every building of the tree as a user clicks its arrow.
    static void openBuildings(frmQVT产权变更签报 *w)
    {
        // Expanding is what creates the room nodes. Before it childCount() is 0 and a walk over
        // the children would find no rooms.
        for (int b = 0; b < w->TreeView1->topLevelItemCount(); ++b)
            w->TreeView1->topLevelItem(b)->setExpanded(true);
    }

    // The first room of the tree whose household has current standards
    // (every building opened).
    QTreeWidgetItem *roomWithStandards(frmQVT产权变更签报 *w)
    {
        openBuildings(w);
        for (int b = 0; b < w->TreeView1->topLevelItemCount(); ++b)
            for (int r = 0; r < w->TreeView1->topLevelItem(b)->childCount(); ++r) {
                QTreeWidgetItem *room = w->TreeView1->topLevelItem(b)->child(r);
                // mid(1) drops the leading S of the key: S57 gives 57.
                const qint64 sId = room->data(0, Qt::UserRole).toString().mid(1).toLongLong();
                if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM WYDJ b JOIN 业主表 c ON c.ZH_ID = b.ZH_ID"
                                            " WHERE c.S_ID = ? AND c.说明 = '新进户' AND b.Histroy = 0"), {sId}).toInt() > 0)
                    return room;
            }
        return nullptr;
    }

    // The attachment window, when it opens, adds a file holding `bytes` and
    // confirms; `seen` is called with it first.
    QTemporaryDir files;
    // Prepares the next modal dialog instead of showing one, so it must run before the click that
    // opens the attachment window. It writes a real file, queues its path as the answer to the
    // file dialog and installs the exec replacement. ASSERT_TRUE returns from this helper alone:
    // if the file cannot be opened, nothing is queued and the test goes on.
    void scriptAttachment(const QString &name, const QByteArray &bytes,
                          std::function<void(frmQVT签报附件 *)> seen = [](frmQVT签报附件 *) {})
    {
        const QString path = files.filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        dialogs.files << path;
        // Runs after this function has returned, so seen is captured by value.
        dialogs.onExec = [seen](QDialog *dialog) {
            auto *a = dynamic_cast<frmQVT签报附件 *>(dialog);
            if (!a)
                return int(QDialog::Rejected);
            seen(a);
            a->show();
            // Command1 adds the queued file, then Command3 confirms; result() goes back to the
            // caller as if the dialog had been run by exec().
            a->Command1_Click();
            a->Command3_Click();
            return a->result();
        };
    }

    // Moves the current cell and nothing more; the tests call the grid's click handler afterwards,
    // and that opens the entry control on this cell.
    static void clickCell(platform::FlexGrid *g, int row, int col)
    {
        g->setRow(row);
        g->setCol(col);
    }
};

TEST_F(PropertyChangeWindowTest, OpensWithTheDraftersEstatesANumberAndToday)
{
    frmQVT产权变更签报 *w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("产权变更签报"));
    const int estates = d.scalar(QStringLiteral("SELECT COUNT(*) FROM 设置管理处")).toInt();
    EXPECT_EQ(w->Combo1->count(), estates);
    EXPECT_EQ(w->Combo1->currentIndex(), -1);
    EXPECT_EQ(w->TreeView1->topLevelItemCount(), 0);
    const QDate today = common::ServerDateTime(d).date();
    // The expected number is worked out after the window opened, so equality also shows that
    // opening did not use a number up.
    EXPECT_EQ(w->Text5->text(),
              signreports::legacy::NextNumber(d, QStringLiteral("产权变更%1-").arg(today.year()), 4).whole());
    EXPECT_EQ(w->Text6->text(), QStringLiteral("谢文"));
    EXPECT_EQ(w->DTPicker4->date(), today);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(PropertyChangeWindowTest, TheTreeListsBuildingsWithTheirOccupiedRoomsAndARoomShowsItsStandards)
{
    const QString estate = busiestEstate();
    frmQVT产权变更签报 *w = open();
    ASSERT_TRUE(w);
    // The new-standards grid wants a room first.
    clickCell(w->MSFlexGrid1, 1, 1);
    w->MSFlexGrid1_Click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("请选择需要调整的业主")});
    // The message replaces the entry: without a chosen room the fee item list stays closed.
    EXPECT_FALSE(w->Combo5->isVisible());

    chooseEstate(w, estate);
    // Buildings are counted without regard to rooms, because a building with none is listed too.
    EXPECT_EQ(w->TreeView1->topLevelItemCount(),
              d.scalar(QStringLiteral("SELECT COUNT(*) FROM 楼表 WHERE SC = 0 AND 管理处 = ?"), {estate}).toInt());
    openBuildings(w);
    int rooms = 0;
    for (int b = 0; b < w->TreeView1->topLevelItemCount(); ++b) {
        QTreeWidgetItem *building = w->TreeView1->topLevelItem(b);
        EXPECT_TRUE(building->data(0, Qt::UserRole).toString().startsWith(QLatin1Char('L')));
        QStringList numbers;
        for (int r = 0; r < building->childCount(); ++r)
            numbers << building->child(r)->text(0).section(QStringLiteral("室"), 0, 0);
        // Rooms by length, then text: 9 before 10.
        QStringList sorted = numbers;
        // Sorting a copy and comparing it with the displayed list proves the order: 9, 10, 101 by
        // length, where plain text order would put 10 before 9.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const QString &a, const QString &b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
        EXPECT_EQ(numbers, sorted);
        rooms += building->childCount();
    }
    EXPECT_EQ(rooms, d.scalar(QStringLiteral("SELECT COUNT(*) FROM 室表 s JOIN 楼表 l ON l.L_ID = s.L_ID"
                                             " JOIN 业主表 yz ON yz.S_ID = s.S_ID AND yz.说明 = '新进户' AND yz.sc = 0"
                                             " WHERE s.sc = 0 AND l.SC = 0 AND l.管理处 = ?"), {estate}).toInt());

    // A building node does nothing; a room fills the household and its standards.
    w->TreeView1_NodeClick(w->TreeView1->topLevelItem(0));
    EXPECT_TRUE(w->Text3->text().isEmpty());
    QTreeWidgetItem *room = roomWithStandards(w);
    ASSERT_TRUE(room);
    w->TreeView1_NodeClick(room);
    const qint64 sId = room->data(0, Qt::UserRole).toString().mid(1).toLongLong();
    EXPECT_EQ(w->chosenRoom(), sId);
    const QString name = d.query(QStringLiteral("SELECT 姓名 FROM 业主表 WHERE S_ID = ? AND 说明 = '新进户' AND sc = 0"), {sId})[0]
                             .str(QStringLiteral("姓名"));
    EXPECT_EQ(w->Text3->text(), name);
    EXPECT_EQ(w->Label4->text(), room->parent()->text(0) + room->text(0));
    // The join on SETUPSFXM counts standards whose fee item exists there; the grid's heading row
    // adds the one below.
    const int standards = d.scalar(QStringLiteral("SELECT COUNT(*) FROM WYDJ b JOIN 业主表 c ON c.ZH_ID = b.ZH_ID"
                                                  " JOIN SETUPSFXM a ON a.DH = b.DH"
                                                  " WHERE c.S_ID = ? AND c.说明 = '新进户' AND b.Histroy = 0"), {sId}).toInt();
    EXPECT_EQ(w->MSFlexGrid3->Rows(), standards + 1);
    EXPECT_EQ(w->MSFlexGrid3->TextMatrix(1, 0), QStringLiteral("1"));
    EXPECT_FALSE(w->MSFlexGrid3->TextMatrix(1, 1).isEmpty());
    EXPECT_EQ(w->MSFlexGrid3->TextMatrix(1, 4).size(), 10);
}

TEST_F(PropertyChangeWindowTest, ABuildingShowsItsArrowClosedAndMakesItsRoomsOnceWhenOpened)
{
    const QString estate = busiestEstate();
    // A building without occupied rooms shows no arrow.
    d.exec(QStringLiteral("INSERT INTO 楼表 (管理处, 路, 弄, 号, SC) VALUES (?, '空楼路', '0', '1', 0)"), {estate});
    // Opened after the insert, as the tree is read from the database when the estate is chosen.
    frmQVT产权变更签报 *w = open();
    ASSERT_TRUE(w);
    chooseEstate(w, estate);
    QTreeWidget *tree = w->TreeView1;
    // RoomTree gives the reference in tree order, so index b means the same building in both.
    const QList<signreports::legacy::TreeBuilding> expected = signreports::legacy::RoomTree(d, estate);
    ASSERT_EQ(tree->topLevelItemCount(), expected.size());
    int withRooms = 0, last = -1;
    for (int b = 0; b < tree->topLevelItemCount(); ++b) {
        QTreeWidgetItem *building = tree->topLevelItem(b);
        EXPECT_EQ(building->text(0), expected[b].address);
        EXPECT_FALSE(building->isExpanded());
        // The arrow follows the model's hasChildren, which can be true while childCount() is still
        // 0. An occupied building must answer true before its rooms exist, and the inserted empty
        // one false.
        EXPECT_EQ(tree->model()->hasChildren(tree->model()->index(b, 0)), !expected[b].rooms.isEmpty()) << b;
        if (!expected[b].rooms.isEmpty()) {
            ++withRooms;
            last = b;
        }
    }
    // Two are needed below: one filled by the key search and another opened from the keyboard.
    ASSERT_GE(withRooms, 2);
    // Key and text are joined, as S12|text, so one list comparison checks identity, wording and
    // order together.
    const auto roomsOf = [](const QTreeWidgetItem *building) {
        QStringList out;
        for (int r = 0; r < building->childCount(); ++r)
            out << building->child(r)->data(0, Qt::UserRole).toString() + QLatin1Char('|') + building->child(r)->text(0);
        return out;
    };
    const auto expectedRooms = [&](int b) {
        QStringList out;
        for (const signreports::legacy::TreeRoom &r : expected[b].rooms)
            out << QStringLiteral("S%1|").arg(r.sId) + r.text();
        return out;
    };

    // A room of a building not opened yet is found by its key; only its building gets its rooms.
    const qint64 lastRoom = expected[last].rooms.last().sId;
    QTreeWidgetItem *found = signreports::legacy::gui::RoomNode(tree, lastRoom);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->parent(), tree->topLevelItem(last));
    EXPECT_EQ(signreports::legacy::gui::RoomOfNode(found), lastRoom);
    EXPECT_EQ(roomsOf(tree->topLevelItem(last)), expectedRooms(last));
    // An id that no building holds gives null, not some other node.
    EXPECT_EQ(signreports::legacy::gui::RoomNode(tree, 0), nullptr);
    EXPECT_EQ(signreports::legacy::gui::RoomNode(tree, 987654321), nullptr);

    // The first building with rooms opened from the keyboard, closed and opened again.
    int first = 0;
    while (expected[first].rooms.isEmpty())
        ++first;
    ASSERT_NE(first, last);
    QTreeWidgetItem *building = tree->topLevelItem(first);
    EXPECT_EQ(building->childCount(), 0);
    tree->setFocus();
    tree->setCurrentItem(building);
    // Right and Left act on the current item of the focused tree, so focus and current item are
    // set first.
    QTest::keyClick(tree, Qt::Key_Right);
    EXPECT_TRUE(building->isExpanded());
    EXPECT_EQ(roomsOf(building), expectedRooms(first));
    QTest::keyClick(tree, Qt::Key_Left);
    EXPECT_FALSE(building->isExpanded());
    building->setExpanded(true);
    // The same list as the first time: reopening neither doubles the rooms nor loses them.
    EXPECT_EQ(roomsOf(building), expectedRooms(first));
    for (int b = 0; b < tree->topLevelItemCount(); ++b) {
        if (b != first && b != last) {
            EXPECT_EQ(tree->topLevelItem(b)->childCount(), 0) << b;
        }
    }

    // A chosen room works as before; choosing the estate again shows it closed.
    w->TreeView1_NodeClick(building->child(0));
    EXPECT_EQ(w->chosenRoom(), expected[first].rooms.first().sId);
    EXPECT_EQ(w->Label4->text(), expected[first].address + expected[first].rooms.first().text());
    chooseEstate(w, estate);
    ASSERT_EQ(tree->topLevelItemCount(), expected.size());
    for (int b = 0; b < tree->topLevelItemCount(); ++b) {
        EXPECT_FALSE(tree->topLevelItem(b)->isExpanded());
        // Zero children again, also for the buildings filled before: the estate choice built the
        // tree anew instead of merely folding it.
        EXPECT_EQ(tree->topLevelItem(b)->childCount(), 0);
    }
}

TEST_F(PropertyChangeWindowTest, EnterWalksFeeItemStandardAndChargedThenTheNextRow)
{
    frmQVT产权变更签报 *w = open();
    ASSERT_TRUE(w);
    chooseEstate(w, busiestEstate());
    QTreeWidgetItem *room = roomWithStandards(w);
    ASSERT_TRUE(room);
    w->TreeView1_NodeClick(room);
    // Built in the form the list shows, code, space, name, and in order of code, so items[1] is
    // the text expected of list entry 1.
    const QStringList items = [&] {
        QStringList out;
        for (const auto &r : d.query(QStringLiteral("SELECT DH, XM FROM SETUPSFXM ORDER BY DH")))
            out << r.str(QStringLiteral("DH")) + QLatin1Char(' ') + r.str(QStringLiteral("XM"));
        return out;
    }();
    ASSERT_GE(items.size(), 2);

    clickCell(w->MSFlexGrid1, 1, 1);
    w->MSFlexGrid1_Click();
    ASSERT_TRUE(w->Combo5->isVisible());
    EXPECT_EQ(w->Combo5->count(), items.size());
    EXPECT_EQ(w->Combo5->currentIndex(), -1);
    // Entry 1, not 0, so that a control falling back to the first entry would fail the check.
    w->Combo5->setCurrentIndex(1);
    QTest::keyClick(w->Combo5, Qt::Key_Return);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 1), items[1]);
    ASSERT_TRUE(w->Text2->isVisible());
    EXPECT_FALSE(w->Combo5->isVisible());
    // Enter stored the item, put the text box in place of the list and moved on to the standard.
    EXPECT_EQ(w->MSFlexGrid1->Col(), 2);
    // A minus sign is refused; 12 puts 12.00 into the cell at once.
    QTest::keyClicks(w->Text2, QStringLiteral("-12"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("只能输入数字和小数点")});
    EXPECT_EQ(w->Text2->text(), QStringLiteral("12"));
    // The box keeps the typed 12 while the cell already holds the formatted 12.00.
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 2), QStringLiteral("12.00"));
    QTest::keyClick(w->Text2, Qt::Key_Return);
    EXPECT_EQ(w->MSFlexGrid1->Col(), 3);
    QTest::keyClicks(w->Text2, QStringLiteral("10.5."));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("小数点已经存在"));
    QTest::keyClick(w->Text2, Qt::Key_Return);
    // The second point was refused, so the box held 10.5 and the cell shows it as 10.50.
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 3), QStringLiteral("10.50"));
    // Enter in the last row's amount appends one row and opens its fee item.
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 3);
    EXPECT_EQ(w->MSFlexGrid1->Row(), 2);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 0), QStringLiteral("2"));
    EXPECT_TRUE(w->Combo5->isVisible());
    EXPECT_FALSE(w->Text2->isVisible());

    // Back on the first row: its item is preselected; Enter through the row
    // moves down without appending.
    clickCell(w->MSFlexGrid1, 1, 1);
    w->MSFlexGrid1_Click();
    EXPECT_EQ(w->Combo5->currentText(), items[1]);
    QTest::keyClick(w->Combo5, Qt::Key_Return);
    QTest::keyClick(w->Text2, Qt::Key_Return);
    // Three Enters pass item, standard and charged amount. Row 2 already exists below, so the
    // count stays at 3, and passing through without typing leaves 12.00 as it was.
    QTest::keyClick(w->Text2, Qt::Key_Return);
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 3);
    EXPECT_EQ(w->MSFlexGrid1->Row(), 2);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 2), QStringLiteral("12.00"));

    // Another room replaces the former household and standards, not the new ones.
    QTreeWidgetItem *other = nullptr;
    // Finds the first other room; the children are there because roomWithStandards opened the
    // buildings. Testing !other in both conditions ends both loops at the first hit.
    for (int b = 0; b < w->TreeView1->topLevelItemCount() && !other; ++b)
        for (int r = 0; r < w->TreeView1->topLevelItem(b)->childCount() && !other; ++r)
            if (w->TreeView1->topLevelItem(b)->child(r) != room)
                other = w->TreeView1->topLevelItem(b)->child(r);
    ASSERT_TRUE(other);
    w->TreeView1_NodeClick(other);
    EXPECT_EQ(w->chosenRoom(), other->data(0, Qt::UserRole).toString().mid(1).toLongLong());
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 1), items[1]);
}

TEST_F(PropertyChangeWindowTest, ConfirmSavesAndSendsTheReportAndCloses)
{
    frmQVT产权变更签报 *w = open();
    ASSERT_TRUE(w);
    const QString shown = w->Text5->text();
    const int lines = d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报业主表")).toInt();
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("事由不能为空")});
    // A refused confirm leaves the number of saved lines unchanged.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报业主表")).toInt(), lines);

    chooseEstate(w, busiestEstate());
    QTreeWidgetItem *room = roomWithStandards(w);
    ASSERT_TRUE(room);
    w->TreeView1_NodeClick(room);
    const int former = w->MSFlexGrid3->Rows() - 1;
    w->Text1->setPlainText(QStringLiteral("房屋出售，产权过户"));
    w->Text4->setText(QStringLiteral("新业主"));
    QTest::keyClicks(w->Text7, QStringLiteral("31010119800101123X"));
    clickCell(w->MSFlexGrid1, 1, 1);
    w->MSFlexGrid1_Click();
    w->Combo5->setCurrentIndex(0);
    QTest::keyClick(w->Combo5, Qt::Key_Return);
    QTest::keyClicks(w->Text2, QStringLiteral("12"));
    QTest::keyClick(w->Text2, Qt::Key_Return);
    QTest::keyClicks(w->Text2, QStringLiteral("10.5"));
    QTest::keyClick(w->Text2, Qt::Key_Return);
    dialogs.clear();
    QPointer<QWidget> window = w;
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("已成功拟定签报")});
    EXPECT_TRUE(shown.startsWith(QStringLiteral("产权变更%1-").arg(common::ServerDateTime(d).date().year())));
    // The line is found under the number shown at opening because nothing else took it in between;
    // the test with ticked attachments covers the other case.
    const auto line = d.queryOne(QStringLiteral("SELECT ID, 新业户, 身份证, 联系电话 FROM 签报业主表 WHERE 签报文号 = ?"), {shown});
    ASSERT_TRUE(line);
    EXPECT_EQ(line->str(QStringLiteral("新业户")), QStringLiteral("新业主"));
    // No phone was typed, and it is stored as NULL, not as an empty string.
    EXPECT_TRUE(line->isNull(QStringLiteral("联系电话")));
    const qint64 id = line->toLong(QStringLiteral("ID"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报原收费标准情况表 WHERE 签报业主表ID = ?"), {id}).toInt(), former);
    const auto fresh = d.query(QStringLiteral("SELECT 标准金额, 实收金额 FROM 签报新收费标准情况表 WHERE 签报业主表ID = ?"), {id});
    ASSERT_EQ(fresh.size(), 1); // the appended empty entry line is left out
    // 10.50 is the second amount typed, the charged one; 12 was the standard.
    EXPECT_EQ(fresh[0].money(QStringLiteral("实收金额")).format(), QStringLiteral("10.50"));
    // The demo routing list sends it to 唐明, then 周志远.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报流转情况表 WHERE 签报文号 = ? AND 日期 IS NULL"), {shown}).toInt(), 2);
    EXPECT_TRUE(!window || !window->isVisible());
}

TEST_F(PropertyChangeWindowTest, CancelRemovesOnlyTheAttachmentsThisWindowFiled)
{
    frmQVT产权变更签报 *w = open();
    ASSERT_TRUE(w);
    const QString number = w->Text5->text();
    // The attachment window files one file under the shown number.
    scriptAttachment(QStringLiteral("图纸.txt"), "drawing");
    // The file is stored at once, before any report is saved, which is why cancelling has
    // something to remove.
    w->Command3_Click();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报附件情况表 WHERE 签报文号 = ?"), {number}).toInt(), 1);
    // Another workstation saved a report under the same number meanwhile and
    // filed its own attachment: 取消 leaves it.
    d.exec(QStringLiteral("INSERT INTO 签报附件情况表 (签报文号, 附件名称) VALUES (?, '合同')"), {number});
    // Counted after the other workstation's row went in, so before includes both rows and
    // cancelling may take away one.
    const int before = d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报附件情况表")).toInt();
    QPointer<QWidget> window = w;
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报附件情况表")).toInt(), before - 1);
    // The number alone cannot tell the two rows apart, so the surviving name shows which one went.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 附件名称 FROM 签报附件情况表 WHERE 签报文号 = ?"), {number}).toString(),
              QStringLiteral("合同"));
    EXPECT_TRUE(!window || !window->isVisible());
}

// Two attachment windows on one report: the other workstation's confirms
// first (its rows get new keys); this one's 确定 is refused in words and the
// stored file keeps its bytes.
TEST_F(PropertyChangeWindowTest, AStaleAttachmentWindowEmptiesNoStoredFile)
{
    frmQVT产权变更签报 *w = open();
    ASSERT_TRUE(w);
    const QString number = w->Text5->text();
    scriptAttachment(QStringLiteral("图纸.txt"), "drawing");
    w->Command3_Click();
    const auto stored = [&] {
        QList<QByteArray> out;
        for (const db::Row &r : d.query(QStringLiteral("SELECT 内容 FROM 签报附件情况表 WHERE 签报文号 = ? ORDER BY ID"), {number}))
            out << r.bytes(QStringLiteral("内容"));
        return out;
    };
    ASSERT_EQ(stored(), QList<QByteArray>{"drawing"});

    bool stayed = false;
    // Replaces the script left by scriptAttachment. While window a is open with the rows it
    // loaded, a second window on the same number confirms; then a confirms with keys that are no
    // longer stored.
    dialogs.onExec = [&](QDialog *dialog) {
        auto *a = dynamic_cast<frmQVT签报附件 *>(dialog);
        if (!a)
            return int(QDialog::Rejected);
        a->show();
        {
            frmQVT签报附件 other;
            other.setProperty("签报文号", a->number());
            other.show();
            QTest::mouseClick(other.Command3, Qt::LeftButton);
        }
        QTest::mouseClick(a->Command3, Qt::LeftButton);
        stayed = a->isVisible();
        return a->result();
    };
    dialogs.clear();
    w->Command3_Click();
    EXPECT_EQ(dialogs.texts(), QStringList{signreports::StaleAttachmentsMessage()});
    // The refusal keeps the window open rather than closing it as if the confirm had worked.
    EXPECT_TRUE(stayed);
    EXPECT_EQ(stored(), QList<QByteArray>{"drawing"});
}

TEST_F(PropertyChangeWindowTest, TickedAttachmentsAreFiledAfterTheSaveUnderTheSavedNumber)
{
    frmQVT产权变更签报 *w = open();
    ASSERT_TRUE(w);
    chooseEstate(w, busiestEstate());
    QTreeWidgetItem *room = roomWithStandards(w);
    ASSERT_TRUE(room);
    w->TreeView1_NodeClick(room);
    w->Text1->setPlainText(QStringLiteral("产权过户"));
    w->Text4->setText(QStringLiteral("新业主"));
    // With this ticked, confirming opens the attachment window itself; the test does not click the
    // attachment button.
    w->Check1->setChecked(true);
    clickCell(w->MSFlexGrid1, 1, 1);
    w->MSFlexGrid1_Click();
    w->Combo5->setCurrentIndex(0);
    QTest::keyClick(w->Combo5, Qt::Key_Return);
    QTest::keyClicks(w->Text2, QStringLiteral("30"));
    QTest::keyClick(w->Text2, Qt::Key_Return);
    QTest::keyClicks(w->Text2, QStringLiteral("30"));
    QTest::keyClick(w->Text2, Qt::Key_Return);
    // Another report takes the number shown meanwhile: the save takes the next.
    const QString shown = w->Text5->text();
    // Splits the number for its two columns: the last four characters are the serial, so a number
    // ending in -0007 becomes the part through the dash plus 0007.
    d.exec(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号, 签报类型代号, 签报类型) VALUES (?, ?, '004', '产权变更')"),
           {shown.left(shown.size() - 4), shown.right(4)});
    QString filedUnder;
    // Filled by the callback during the confirm click. -1 would remain if the attachment window
    // never opened, which differs from 0 for a report not yet saved.
    int reportsWhenFiled = -1;
    scriptAttachment(QStringLiteral("合同.pdf"), "%PDF-1.4 contract", [&](frmQVT签报附件 *a) {
        filedUnder = a->number();
        // The report is committed before the attachment window opens.
        reportsWhenFiled = d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报业主表 WHERE 签报文号 = ?"), {filedUnder}).toInt();
    });
    QPointer<QWidget> window = w;
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("已成功拟定签报")});
    // The shown number was taken, so the attachment must carry the newly assigned one; the
    // callback reads it from the attachment window.
    EXPECT_NE(filedUnder, shown);
    EXPECT_EQ(reportsWhenFiled, 1);
    const auto row = d.queryOne(QStringLiteral("SELECT 文件名, 内容 FROM 签报附件情况表 WHERE 签报文号 = ?"), {filedUnder});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->str(QStringLiteral("文件名")), QStringLiteral("合同.pdf"));
    EXPECT_EQ(row->bytes(QStringLiteral("内容")), QByteArray("%PDF-1.4 contract"));
    EXPECT_TRUE(!window || !window->isVisible());
}

} // namespace

// The fee-standard adjustment window frmQVT收费标准调整签报, reached by its
// registry name (its menu item is hidden), as the demo service-centre user.
#include "window_fixture.h"

#include <QLocale>
#include <algorithm>

#include "signreports/drafting/adjustment.h"
#include "signreports/drafting/ui/adjustment_window.h"
#include "signreports/drafting/ui/images.h"
#include "platform/twips.h"

using signreports::gui::frmQVT收费标准调整签报;

namespace {

// w stays null until openWindow() has run, so each test calls it first and works on the window's
// widgets through it.
class AdjustmentWindowTest : public SignReportWindowTest {
protected:
    frmQVT收费标准调整签报 *w = nullptr;
    // Returns void because ASSERT_* may only be used in functions without a return value.
    void openWindow()
    {
        ASSERT_TRUE(session.login(QString::fromLatin1(signreports::DemoSignReportLogin)));
        EXPECT_EQ(session.open(U("收费标准调整签报")), nullptr); // the item stays hidden
        // The cast gives null for a window of another class as well as for no window, so the one
        // assertion below covers both.
        w = dynamic_cast<frmQVT收费标准调整签报 *>(session.openByName(U("frmQVT收费标准调整签报")));
        ASSERT_TRUE(w);
    }
    // Acts as a user's pick: setCurrentIndex() alone never emits activated(), which Qt keeps for
    // choices made by hand. Emitting it here also makes a second pick of the same entry count,
    // when setCurrentIndex() changes nothing and is silent.
    void choose(QComboBox *c, int i)
    {
        c->setCurrentIndex(i);
        Q_EMIT c->activated(i);
    }
};

// Takes one report through its life in order: calculation, first save, showing it again, re-save,
// progress, a new report, voiding. The steps build on each other, as the number and ID made by the
// first save are used to find the report from then on.
TEST_F(AdjustmentWindowTest, HouseholdsAreTickedCalculatedSavedShownAndSavedAgain)
{
    openWindow();
    // The size is kept in twips, 1440 to the inch. At 96 dots per inch that is 15 to the pixel, so
    // 12330 by 9570 would be 822 by 638 pixels.
    EXPECT_EQ(w->size(), QSize(platform::TwipsToPixelsX(12330), platform::TwipsToPixelsY(9570)));
    EXPECT_EQ(w->Combo2->count(), 3); // the regular charges only
    EXPECT_EQ(w->Combo5->count(), 3);
    EXPECT_EQ(w->Combo3->currentText(), U("元"));
    // Nothing can be calculated before an estate is chosen in Combo1, nor saved lines acted on, so
    // both buttons start disabled.
    EXPECT_FALSE(w->Command5->isEnabled());
    EXPECT_FALSE(w->Command14->isEnabled());
    // Column 8 holds the household ID, which the grid carries but does not show.
    EXPECT_EQ(w->MSFlexGrid1->ColWidth(8), 0);

    choose(w->Combo1, 0);
    EXPECT_TRUE(w->Command5->isEnabled());
    // With an estate but no charge item the button works, yet only answers with a message.
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), U("请确定调整的项目"));
    choose(w->Combo2, 0);
    choose(w->Combo5, 0);
    // keyClicks() types into the text already there, so the field is emptied first.
    w->Text4->clear();
    QTest::keyClicks(w->Text4, QStringLiteral("2.5"));
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    ASSERT_TRUE(w->Picture3->isVisible());
    // No tick: asked for households, the panel stays.
    dialogs.answers << ui::vbYes;
    QTest::mouseClick(w->Command6, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), U("请选择业户"));
    // Ticking a building ticks its households.
    QTreeWidgetItem *b9 = w->TreeView1->topLevelItem(0);
    b9->setCheckState(0, Qt::Checked);
    for (int i = 0; i < b9->childCount(); ++i)
        EXPECT_EQ(b9->child(i)->checkState(0), Qt::Checked);
    // The answer is queued before the click, because the question comes up while the click is
    // being handled.
    dialogs.answers << ui::vbYes;
    QTest::mouseClick(w->Command6, Qt::LeftButton);
    EXPECT_FALSE(w->Picture3->isVisible());
    // 9栋: rooms 101 and 102 are 住宅 (01); the shops are 商铺.
    ASSERT_EQ(w->MSFlexGrid1->Rows(), 3);
    // Row 0 is the heading, so three rows mean two households.
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 1), U("翠湖苑9栋101室"));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 2), U("王建国"));
    // Column 3 is the old standard, which is not rounded to the unit in Combo3; only the new one
    // in column 6 is, so 246.25 becomes 246 there.
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 3), QStringLiteral("246.25"));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 6), QStringLiteral("246")); // 98.5 × 2.5 in 元
    // Each line numbered, with the adjustment date in the workstation's short form.
    for (int row = 1; row < w->MSFlexGrid1->Rows(); ++row) {
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(row, 0), QString::number(row));
        // The expected text uses the default locale too, so the check does not depend on one fixed
        // date format.
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(row, 5), QLocale().toString(w->DTPicker1->date(), QLocale::ShortFormat));
    }

    // Save: reason first, then the lines.
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), U("事由不能为空"));
    w->Text2->setPlainText(U("物业费调价"));
    // Drops the refusal above, so that the empty list after the next click speaks for that save
    // alone.
    dialogs.clear();
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    // The number exists only once the save has succeeded; it then takes the place of the
    // placeholder text.
    const QString no = w->Text1->text();
    EXPECT_TRUE(no.startsWith(U("调"))) << no.toStdString();
    EXPECT_EQ(w->Placeholder->text(), QString());
    EXPECT_FALSE(w->Command14->isEnabled());
    EXPECT_TRUE(w->Command9->isEnabled());
    // A saved report keeps its method of calculation, so the choice is locked.
    EXPECT_FALSE(w->Option1->isEnabled());
    EXPECT_EQ(w->TreeView2->currentItem()->text(0), no + U("(统一调整标准及实收)"));
    // One stored line for each household in the grid, found by the report's number.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报收费标准情况表 WHERE 签报文号 = ?"), {no}).toInt(), 2);

    // Shown again, a re-save keeps the number and rewrites the header.
    const qint64 id = idOf(no);
    // Report nodes in the tree are keyed by "C" and the report's ID, so the report with ID 7 is
    // "C7".
    click(w->TreeView2, w->node(QStringLiteral("C%1").arg(id)));
    EXPECT_EQ(w->Text1->text(), no);
    EXPECT_EQ(w->Placeholder->text(), QString());
    // For a report that is shown again the charge item is read from Text5, which must match the
    // entry picked in Combo2 before the save.
    EXPECT_EQ(w->Text5->text(), w->Combo2->itemText(0));
    EXPECT_EQ(w->Text4->text(), QStringLiteral("2.5"));
    ASSERT_EQ(w->MSFlexGrid1->Rows(), 3);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 1), U("翠湖苑9栋102室"));
    EXPECT_TRUE(w->Command1->isEnabled());
    EXPECT_FALSE(w->Command14->isEnabled());
    w->Text2->setPlainText(U("物业费调价（修订）"));
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(w->Text1->text(), no);
    // Still one header row of this type: the second save updated the report and did not insert
    // another.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报情况表 WHERE 签报类型 = ?"), {U("收费标准调整签报")}).toInt(), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 签报事由 FROM 签报情况表 WHERE ID = ?"), {id}).toString(), U("物业费调价（修订）"));

    // The progress panel has no date column.
    QTest::mouseClick(w->Command11, Qt::LeftButton);
    EXPECT_EQ(w->MSFlexGrid2->Cols(), 4);
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(0, 3), U("同意"));

    // 新签报 lets a new report choose its method again; voiding a shown one.
    QTest::mouseClick(w->Command8, Qt::LeftButton);
    EXPECT_TRUE(w->Option1->isEnabled());
    EXPECT_EQ(w->Placeholder->text(), U("<保存时自动获取>"));
    // Only the heading row is left, so no line of the earlier report can slip into the new one.
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 1);
    // The new report is on display now, so the saved one is brought back before it can be voided.
    click(w->TreeView2, w->node(QStringLiteral("C%1").arg(id)));
    dialogs.answers << ui::vbYes;
    QTest::mouseClick(w->Command9, Qt::LeftButton);
    // Voiding sets a flag on the header row, which stays in the table.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 作废 FROM 签报情况表 WHERE ID = ?"), {id}).toInt(), 1);
    // isVisibleTo() asks about the label relative to the window, so the answer does not depend on
    // the window itself being on screen.
    EXPECT_TRUE(w->VoidMarkLabel->isVisibleTo(w));
}

// Every room of an estate ticked and calculated: the grid shows the module's
// lines cell for cell, odd values included (a building with only some of its
// address parts, a room without a number, a household without a name, names
// with quotes and spaces, no area or a negative one, a change-log row without
// amounts, two households in one room); a household unticked again is left
// out; a calculation whose read fails leaves the grid and the panel as they
// were.
TEST_F(AdjustmentWindowTest, ThePickerListsEachRoomOnceWithItsHouseholdsAndStartsUntickedEachTime)
{
    openWindow();
    const QString estate = signreports::CodeOf(w->Combo1->itemText(0));
    // The odd rooms go in before the estate is chosen, as choosing it is what fills the picker.
    addOddPickerRooms(estate);
    choose(w->Combo1, 0);
    expectPickerShows(w->TreeView1, estate, true);
    // Lists the check states in tree order, each building followed by its rooms, so that two
    // moments can be compared as whole lists. On the way it checks that each item can be ticked by
    // the user.
    const auto ticks = [&] {
        QList<Qt::CheckState> out;
        for (int i = 0; i < w->TreeView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem *b = w->TreeView1->topLevelItem(i);
            EXPECT_TRUE(b->flags() & Qt::ItemIsUserCheckable);
            out << b->checkState(0);
            for (int j = 0; j < b->childCount(); ++j) {
                EXPECT_TRUE(b->child(j)->flags() & Qt::ItemIsUserCheckable);
                out << b->child(j)->checkState(0);
            }
        }
        return out;
    };
    const QList<Qt::CheckState> unticked = ticks();
    // A building may also be partially checked when its rooms differ, so that state is ruled out
    // as well.
    EXPECT_FALSE(unticked.contains(Qt::Checked) || unticked.contains(Qt::PartiallyChecked));

    // Ticking a building ticks its rooms; one ticked off again stays off.
    QTreeWidgetItem *b = nullptr;
    // Finds the first building with at least two rooms: one is unticked below while another has to
    // keep its tick.
    for (int i = 0; i < w->TreeView1->topLevelItemCount() && !b; ++i)
        if (w->TreeView1->topLevelItem(i)->childCount() > 1)
            b = w->TreeView1->topLevelItem(i);
    ASSERT_TRUE(b);
    b->setCheckState(0, Qt::Checked);
    for (int i = 0; i < b->childCount(); ++i)
        EXPECT_EQ(b->child(i)->checkState(0), Qt::Checked);
    // Unticking a room must not be passed on through the building to the rooms beside it.
    b->child(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(b->child(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(b->child(0)->checkState(0), Qt::Checked);

    // Chosen again, the estate's picker is the same and unticked.
    choose(w->Combo1, 0);
    expectPickerShows(w->TreeView1, estate, true);
    // Comparing the full lists also catches a picker that has gained or lost items.
    EXPECT_EQ(ticks(), unticked);
}

// Four calculations in the same window with the data changed in between. The list loses a line,
// gets it back and then falls to a single one, so a row or cell left over from an earlier list
// would show up.
TEST_F(AdjustmentWindowTest, ACalculationAgainShowsTheChangedDataInEveryCell)
{
    openWindow();
    const QString estate = signreports::CodeOf(w->Combo1->itemText(0));
    choose(w->Combo1, 0);
    choose(w->Combo2, 0);
    choose(w->Combo5, 0);
    w->Text4->setText(QStringLiteral("2.5"));
    // All rooms of the estate, standing for a picker with everything ticked.
    QSet<qint64> rooms;
    d.read(QStringLiteral("SELECT s.S_ID FROM 室表 s JOIN 楼表 l ON l.L_ID = s.L_ID WHERE l.管理处 = ?"), {estate},
           [&](const db::Cursor &r) { rooms.insert(r.toLong(0)); });
    // Every household ticked and calculated at a precision; the grid and the
    // window's lines as a calculation into a new list gives them.
    const auto calculateShows = [&](int precision) {
        // The index in Combo3 is also the number of decimals in the new amounts: 0 gives whole 元,
        // 1 one decimal, 2 two.
        w->Combo3->setCurrentIndex(precision);
        QTest::mouseClick(w->Command5, Qt::LeftButton);
        // Check1 ticks the whole tree, which matches the full set of rooms handed to
        // CalculateAdjustment() below.
        w->Check1->click();
        dialogs.answers << ui::vbYes;
        QTest::mouseClick(w->Command6, Qt::LeftButton);
        EXPECT_FALSE(w->Picture3->isVisible());
        // Built from what the widgets hold now, so the direct calculation gets the same item,
        // class and date as the window's own.
        const signreports::AdjustmentInput in{estate, signreports::CodeOf(w->Combo2->currentText()),
                                              signreports::CodeOf(w->Combo5->currentText()), true, QStringLiteral("2.5"),
                                              precision, w->DTPicker1->date()};
        const QList<signreports::AdjustmentLine> lines = signreports::CalculateAdjustment(d, in, rooms);
        const platform::FlexGrid *g = w->MSFlexGrid1;
        const QString date = QLocale().toString(in.date, QLocale::ShortFormat);
        EXPECT_EQ(g->Rows() - 1, lines.size());
        EXPECT_EQ(w->lines().size(), lines.size());
        // The counts above are only expected, not asserted, because a lambda returning a list
        // cannot use ASSERT_*. The smaller count keeps the loop inside both lists if they differ.
        for (int i = 0; i < std::min<int>(g->Rows() - 1, int(lines.size())); ++i) {
            const signreports::AdjustmentLine &l = lines[i];
            // Cells in column order. The date in column 5 comes from the input and not from the
            // line; the two IDs close the row in columns 8 and 9.
            const QStringList cells{QString::number(i + 1), l.address, l.name, l.oldStandard, l.oldCharged, date,
                                    l.newStandard, l.newCharged, QString::number(l.householdId), QString::number(l.roomId)};
            for (int c = 0; c < cells.size(); ++c)
                EXPECT_EQ(g->TextMatrix(i + 1, c), cells[c]) << i << ' ' << c;
            if (i < w->lines().size()) {
                const signreports::AdjustmentLine &m = w->lines()[i];
                // The window keeps its lines apart from the grid, so either could hold old values
                // while the other is right.
                EXPECT_EQ(QStringList({m.address, m.name, m.oldStandard, m.oldCharged, m.newStandard, m.newCharged}),
                          QStringList({l.address, l.name, l.oldStandard, l.oldCharged, l.newStandard, l.newCharged}))
                    << i;
                EXPECT_EQ(m.householdId, l.householdId);
                EXPECT_EQ(m.roomId, l.roomId);
            }
        }
        return lines;
    };
    const QList<signreports::AdjustmentLine> first = calculateShows(2);
    ASSERT_GE(first.size(), 2);

    // Changed between: the first household's name long, the second's NULL, a
    // large floor area and large amounts, one household moved out (fewer
    // lines); another precision.
    const QString longName = QString(U("很长的业户名称")).repeated(10);
    d.exec(QStringLiteral("UPDATE 业主表 SET 姓名 = ? WHERE ZH_ID = ?"), {longName, first[0].householdId});
    d.exec(QStringLiteral("UPDATE 业主表 SET 姓名 = NULL WHERE ZH_ID = ?"), {first[1].householdId});
    d.exec(QStringLiteral("UPDATE 室表 SET 建筑面积 = 987654.32 WHERE S_ID = ?"), {first[0].roomId});
    // TZ_je of the change-log row comes back as the line's old standard, here an amount too large
    // for a 32-bit integer.
    d.exec(QStringLiteral("INSERT INTO WYZJ_TZ (S_ID, TZ_LX, TZ_je, TZ_sszj) VALUES (?, ?, ?, ?)"),
           {first[0].roomId, signreports::CodeOf(w->Combo2->currentText()),
            QVariant::fromValue(*Money::parse(QStringLiteral("9876543210.55"))), QVariant::fromValue(*Money::parse(QStringLiteral("0.5")))});
    // The last line's room with no other new household: its line goes.
    qint64 movedOut = 0;
    // Searches from the end and stops at index 2, since the first two lines carry the changed
    // names. The room must have exactly one new household: with a second one, that household would
    // take over the line and the list would not get shorter.
    for (qsizetype i = first.size() - 1; i >= 2 && !movedOut; --i)
        if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM 业主表 WHERE S_ID = ? AND 说明 = ?"), {first[i].roomId, U("新进户")}).toInt() == 1)
            movedOut = first[i].householdId;
    ASSERT_NE(movedOut, 0);
    // Only households marked 新进户 are calculated, so any other mark takes the line away without
    // deleting the household.
    d.exec(QStringLiteral("UPDATE 业主表 SET 说明 = ? WHERE ZH_ID = ?"), {U("迁出"), movedOut});
    const QList<signreports::AdjustmentLine> second = calculateShows(0);
    EXPECT_EQ(second.size(), first.size() - 1);
    EXPECT_EQ(second[0].name, longName);
    EXPECT_EQ(second[0].oldStandard, QStringLiteral("9876543210.55"));
    EXPECT_EQ(second[0].newStandard, QStringLiteral("2469136")); // 987654.32 × 2.5 = 2469135.8 in 元
    // A NULL name is read as an empty string, not as a reason to leave the line out.
    EXPECT_EQ(second[1].name, QString());

    // The household back (more lines than before), the names short again.
    d.exec(QStringLiteral("UPDATE 业主表 SET 说明 = ? WHERE ZH_ID = ?"), {U("新进户"), movedOut});
    d.exec(QStringLiteral("UPDATE 业主表 SET 姓名 = ? WHERE ZH_ID IN (?, ?)"), {U("甲"), first[0].householdId, first[1].householdId});
    const QList<signreports::AdjustmentLine> third = calculateShows(1);
    EXPECT_EQ(third.size(), first.size());
    EXPECT_EQ(third[0].name, U("甲"));
    // The same product as before, 2469135.80, now with one decimal instead of rounded up to
    // 2469136.
    EXPECT_EQ(third[0].newStandard, QStringLiteral("2469135.8"));

    // Every other household moved out: one line, fewer than any list before.
    d.exec(QStringLiteral("UPDATE 业主表 SET 说明 = ? WHERE ZH_ID <> ? AND 说明 = ?"), {U("迁出"), first[0].householdId, U("新进户")});
    const QList<signreports::AdjustmentLine> fourth = calculateShows(2);
    // Asserted, because the next check reads the first line.
    ASSERT_EQ(fourth.size(), 1);
    EXPECT_EQ(fourth[0].roomId, first[0].roomId);
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 2);
}

// Adds rooms with missing or unusual values, compares the whole grid with a direct calculation,
// then checks the odd cells against fixed texts, so that an error shared by both calculations is
// noticed too.
TEST_F(AdjustmentWindowTest, TheGridShowsTheCalculatedLinesCellForCell)
{
    openWindow();
    const QString estate = signreports::CodeOf(w->Combo1->itemText(0));
    // Only the third address part and the fourth word are filled; the address is made of what is
    // there, giving 北区号.
    const qint64 odd = d.insert(QStringLiteral("INSERT INTO 楼表 (管理处, 地址3, 字4) VALUES (?, ?, ?)"), {estate, U("北区"), U("号")},
                                QStringLiteral("L_ID"));
    // Adds a room with one new household and returns the room's ID. The class 01 puts it among the
    // rooms the calculation below picks out.
    const auto room = [&](const QVariant &no, const QVariant &word, const QVariant &area, const QVariant &name) {
        const qint64 r = d.insert(QStringLiteral("INSERT INTO 室表 (L_ID, 室, 字, 建筑面积, 房屋性质) VALUES (?, ?, ?, ?, ?)"),
                                  {odd, no, word, area, QStringLiteral("01")}, QStringLiteral("S_ID"));
        d.exec(QStringLiteral("INSERT INTO 业主表 (S_ID, 姓名, 说明) VALUES (?, ?, ?)"), {r, name, U("新进户")});
        return r;
    };
    // A null that still has a type, which is bound as NULL for a text column.
    const QVariant none(QMetaType::fromType<QString>());
    const qint64 noNumber = room(none, U("室"), 50.0, U("无号"));
    const qint64 quoted = room(U("1'01"), none, -12.34, U(" O'Brien 100% "));
    const qint64 unnamed = room(U("102"), U("室"), QVariant(QMetaType::fromType<double>()), none);
    const qint64 wide = room(U("103"), U("室"), 123456.789, U("甲"));
    const qint64 droppedRoom = room(U("104"), U("室"), 10.0, U("丙"));
    // A second new household in the same room, which must not bring a second line.
    d.exec(QStringLiteral("INSERT INTO 业主表 (S_ID, 姓名, 说明) VALUES (?, ?, ?)"), {wide, U("乙"), U("新进户")});
    // A log row with both amounts NULL, to be told apart from having no log row at all: the old
    // standard then shows 0.00 instead of 0.
    d.exec(QStringLiteral("INSERT INTO WYZJ_TZ (S_ID, TZ_LX) VALUES (?, ?)"), {quoted, QStringLiteral("01")});

    choose(w->Combo1, 0);
    choose(w->Combo2, 0);
    choose(w->Combo5, 0);
    w->Text4->setText(QStringLiteral("2.5"));
    w->Combo3->setCurrentIndex(2);
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    w->Check1->click();
    // One household ticked off again.
    QTreeWidgetItem *dropped = nullptr;
    // Room items keep their room ID under Qt::UserRole + 2, which finds the item without relying
    // on its text.
    for (int i = 0; i < w->TreeView1->topLevelItemCount(); ++i)
        for (int j = 0; j < w->TreeView1->topLevelItem(i)->childCount(); ++j)
            if (w->TreeView1->topLevelItem(i)->child(j)->data(0, Qt::UserRole + 2).toLongLong() == droppedRoom)
                dropped = w->TreeView1->topLevelItem(i)->child(j);
    ASSERT_TRUE(dropped);
    dropped->setCheckState(0, Qt::Unchecked);
    dialogs.answers << ui::vbYes;
    QTest::mouseClick(w->Command6, Qt::LeftButton);
    ASSERT_FALSE(w->Picture3->isVisible());

    QSet<qint64> rooms;
    d.read(QStringLiteral("SELECT s.S_ID FROM 室表 s JOIN 楼表 l ON l.L_ID = s.L_ID WHERE l.管理处 = ?"), {estate},
           [&](const db::Cursor &r) { rooms.insert(r.toLong(0)); });
    // The direct calculation has to leave out the same room that was unticked in the window.
    rooms.remove(droppedRoom);
    const signreports::AdjustmentInput in{estate, signreports::CodeOf(w->Combo2->currentText()),
                                          signreports::CodeOf(w->Combo5->currentText()), true, QStringLiteral("2.5"), 2,
                                          w->DTPicker1->date()};
    const QList<signreports::AdjustmentLine> lines = signreports::CalculateAdjustment(d, in, rooms);
    const platform::FlexGrid *g = w->MSFlexGrid1;
    // Asserted this time, since the loop below indexes the grid, the lines and the window's list
    // with one counter.
    ASSERT_EQ(g->Rows() - 1, lines.size());
    ASSERT_EQ(w->lines().size(), lines.size());
    const QString date = QLocale().toString(in.date, QLocale::ShortFormat);
    // Maps a room ID to its grid row, one more than the line's index because of the heading.
    QHash<qint64, int> rowOf;
    for (int i = 0; i < lines.size(); ++i) {
        const signreports::AdjustmentLine &l = lines[i];
        const QStringList cells{QString::number(i + 1), l.address, l.name, l.oldStandard, l.oldCharged, date,
                                l.newStandard, l.newCharged, QString::number(l.householdId), QString::number(l.roomId)};
        for (int c = 0; c < cells.size(); ++c)
            EXPECT_EQ(g->TextMatrix(i + 1, c), cells[c]) << i << ' ' << c;
        EXPECT_EQ(w->lines()[i].address, l.address);
        EXPECT_EQ(w->lines()[i].householdId, l.householdId);
        rowOf[l.roomId] = i + 1;
    }
    EXPECT_FALSE(rowOf.contains(droppedRoom));
    // The odd rooms as they show.
    ASSERT_TRUE(rowOf.contains(noNumber) && rowOf.contains(quoted) && rowOf.contains(unnamed) && rowOf.contains(wide));
    EXPECT_EQ(g->TextMatrix(rowOf[noNumber], 1), U("北区号")); // no number: nor its word
    // 50 × 2.5, written with the two decimals chosen in Combo3.
    EXPECT_EQ(g->TextMatrix(rowOf[noNumber], 6), QStringLiteral("125.00"));
    EXPECT_EQ(g->TextMatrix(rowOf[quoted], 1), U("北区号1'01"));
    EXPECT_EQ(g->TextMatrix(rowOf[quoted], 2), U(" O'Brien 100% "));
    EXPECT_EQ(g->TextMatrix(rowOf[quoted], 3), QStringLiteral("0.00")); // a log row of the item, without amounts
    // A negative area is calculated like any other: -12.34 × 2.5 = -30.85.
    EXPECT_EQ(g->TextMatrix(rowOf[quoted], 6), QStringLiteral("-30.85"));
    EXPECT_EQ(g->TextMatrix(rowOf[unnamed], 2), QString());
    EXPECT_EQ(g->TextMatrix(rowOf[unnamed], 3), QStringLiteral("0"));
    // A NULL area counts as 0, so the line stays and its new standard is 0.
    EXPECT_EQ(g->TextMatrix(rowOf[unnamed], 6), QStringLiteral("0.00"));
    EXPECT_EQ(g->TextMatrix(rowOf[wide], 2), U("甲")); // the room's first household only
    // 123456.789 × 2.5 = 308641.9725, rounded to two decimals.
    EXPECT_EQ(g->TextMatrix(rowOf[wide], 6), QStringLiteral("308641.97"));
    // Counted in the lines themselves, because a second line for the room would just overwrite the
    // first in rowOf.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const auto &l) { return l.roomId == wide; }), 1);

    // A failed read: the message, and the grid and the panel as they were.
    QStringList before;
    // Keeps the text of the entire grid, heading included, to compare after the failure.
    for (int r = 0; r < g->Rows(); ++r)
        for (int c = 0; c < g->Cols(); ++c)
            before << g->TextMatrix(r, c);
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    w->Check1->click();
    // The table is dropped once the panel is open and ticked, so it is the calculation that fails
    // and not the filling of the picker.
    d.exec(QStringLiteral("DROP TABLE WYZJ_TZ"));
    dialogs.clear();
    dialogs.answers << ui::vbYes;
    QTest::mouseClick(w->Command6, Qt::LeftButton);
    // The question answered with yes, then the error.
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_FALSE(dialogs.lastText().isEmpty());
    // A successful calculation closes the panel; after a failed one it stays open.
    EXPECT_TRUE(w->Picture3->isVisible());
    QStringList after;
    for (int r = 0; r < g->Rows(); ++r)
        for (int c = 0; c < g->Cols(); ++c)
            after << g->TextMatrix(r, c);
    EXPECT_EQ(after, before);
    // The window's own list must survive the failure as well, or it would no longer match the
    // grid.
    EXPECT_EQ(w->lines().size(), lines.size());
}

} // namespace

// The fee-reduction window frmQVT减免签报, opened from the menu item 减免签报 as
// the demo service-centre user.
#include "window_fixture.h"

#include "signreports/drafting/ui/images.h"
#include "signreports/drafting/ui/reduction_window.h"
#include "platform/twips.h"

#include <QFile>
#include <QTextCursor>
#include <QFontMetrics>
#include <QMdiArea>

using signreports::gui::frmQVT减免签报;

namespace {

// Drives the window by its widgets and checks the result both on screen and in the database. The
// demo reports serve as one sample of each state: serial 1 a draft, 2 in approval, 3 approved and
// unprocessed, 4 not agreed, 5 finished, 6 void.
class ReductionWindowTest : public SignReportWindowTest {
protected:
    // Null until openWindow() has run, so a test has to call that before it touches a widget.
    frmQVT减免签报 *w = nullptr;

    // The assertion inside a helper ends the helper, not the calling test. If the window fails to
    // open, the last dialog text is printed as the likely reason.
    void openWindow()
    {
        w = open<frmQVT减免签报>(U("减免签报"));
        ASSERT_TRUE(w) << dialogs.lastText().toStdString();
    }
    // Builds a number with the current year, since the window works with the real date: serial 1
    // gives 减, the year, a hyphen and 00000001.
    QString number(int serial) const
    {
        return U("减") + QString::number(QDate::currentDate().year()) + QLatin1Char('-')
               + QString::number(serial).rightJustified(8, QLatin1Char('0'));
    }
    // Chooses 翠湖苑 in the picker and clicks the household of that text.
    void pickHousehold(const QString &text)
    {
        // 新签报 is clicked only while the picker is hidden, because another click would start the
        // entry afresh.
        if (!w->Picture2->isVisible())
            QTest::mouseClick(w->Command8, Qt::LeftButton);
        w->Combo1->setCurrentIndex(0);
        // In Qt setCurrentIndex() does not send activated(), which stands for a choice by the
        // user, so the test sends it itself to fill the tree.
        Q_EMIT w->Combo1->activated(0);
        QTreeWidget *t = w->TreeView1;
        // Households sit on the second level under their building. The comparison is exact,
        // including the two blanks before the bracket, and the first match is taken.
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            for (int j = 0; j < t->topLevelItem(i)->childCount(); ++j)
                if (t->topLevelItem(i)->child(j)->text(0) == text) {
                    click(t, t->topLevelItem(i)->child(j));
                    return;
                }
        // Reached when no text matched. It records the failure but lets the test run on, so later
        // checks may fail as a consequence.
        ADD_FAILURE() << "no household " << text.toStdString();
    }
    // Files go into the fixture's program directory. The returned full path is what the attachment
    // list shows.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = programDir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    void chooseRange(const QString &item)
    {
        // A text the list does not hold would give index -1 and clear the choice, so the item must
        // be spelled as the window spells it.
        w->Combo4->setCurrentIndex(w->Combo4->findText(item));
        Q_EMIT w->Combo4->activated(w->Combo4->currentIndex());
    }
};

TEST_F(ReductionWindowTest, OpensFromTheMenuInsideTheMainWindowAtItsFixedSize)
{
    openWindow();
    EXPECT_EQ(w->objectName(), U("frmQVT减免签报"));
    EXPECT_EQ(w->windowTitle(), U("减免签报"));
    EXPECT_TRUE(session.mdi()->isAncestorOf(w));
    // The size is given in twips and converted with the screen's resolution; at 96 dpi, with 15
    // twips to a pixel, it would be 770 by 599.
    EXPECT_EQ(w->size(), QSize(platform::TwipsToPixelsX(11550), platform::TwipsToPixelsY(8985)));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(w->Text7->text(), U("谢文"));
    EXPECT_EQ(w->Combo4->currentText(), U("今年"));
    // The month box opens up only for the choice 自定义年月, and holds the current month as a ready
    // value until then.
    EXPECT_FALSE(w->Text14->isEnabled());
    EXPECT_EQ(w->Text14->text(), QDate::currentDate().toString(QStringLiteral("yyyyMM")));
    EXPECT_FALSE(w->Command4->isEnabled());
    EXPECT_FALSE(w->Command9->isEnabled());
    EXPECT_FALSE(w->Command12->isEnabled());
    // Nothing to save before 新签报 shows the household picker.
    EXPECT_FALSE(w->Command1->isEnabled());
    EXPECT_TRUE(w->Command8->isEnabled());
    EXPECT_FALSE(w->Picture2->isVisible());
    EXPECT_FALSE(w->Picture3->isVisible());
    EXPECT_EQ(w->Placeholder->text(), U("<保存时自动获取>"));
    EXPECT_EQ(w->StatusBar1->findChild<QLabel *>(QStringLiteral("Panel2"))->text(),
              QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    EXPECT_EQ(w->Combo1->count(), 1); // 翠湖苑, the estate of 谢文's service centre
    EXPECT_EQ(w->Combo1->itemText(0), U("01 翠湖苑"));
    // No estate is preselected, so the household tree stays empty until the user chooses one, even
    // with a single entry.
    EXPECT_EQ(w->Combo1->currentIndex(), -1);
    EXPECT_EQ(w->Combo5->count(), 3);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();

    // Chosen again, the same window comes back without loading again.
    w->Text1->setPlainText(U("未保存的事由"));
    // Compares the pointer: a second choice in the menu must return the existing window. A reload
    // would have wiped the unsaved text checked next.
    EXPECT_EQ(session.open(U("减免签报")), w);
    EXPECT_EQ(w->Text1->toPlainText(), U("未保存的事由"));
}

// Follows the tree from opening to a custom month. Draft, approval and unprocessed groups are
// filled at once, while the three closed groups are read when clicked.
TEST_F(ReductionWindowTest, TheStateTreeListsTheOpenStatesAndReadsTheClosedOnesOnTheirFirstClick)
{
    openWindow();
    QTreeWidget *t = w->TreeView2;
    ASSERT_EQ(t->topLevelItemCount(), 6);
    const QStringList groups{U("未提交的签报"), U("正在审批的签报"), U("未处理的签报"), U("审批未同意的签报"),
                             U("处理结束的签报"), U("作废的签报")};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(t->topLevelItem(i)->text(0), groups[i]);
    EXPECT_EQ(t->topLevelItem(3)->background(0).color(), QColor(255, 216, 176));
    EXPECT_EQ(t->topLevelItem(4)->background(0).color(), QColor(185, 255, 185));
    EXPECT_EQ(t->topLevelItem(5)->background(0).color(), QColor(221, 221, 221));
    EXPECT_EQ(childTexts(w->node(QStringLiteral("CG"))).size(), 1);
    EXPECT_TRUE(childTexts(w->node(QStringLiteral("CG")))[0].startsWith(number(1) + QLatin1Char('(')));
    // A node's key is a letter for its state followed by the report's ID, so the same report is
    // found under another key after its state changes.
    EXPECT_TRUE(w->node(QStringLiteral("S%1").arg(idOf(number(2)))));
    EXPECT_TRUE(w->node(QStringLiteral("W%1").arg(idOf(number(3)))));
    // These groups are empty on purpose before the first click; this is a state not yet read and
    // differs from the placeholder 无, which means read and nothing found.
    for (const char *g : {"TG", "JS", "ZF"})
        EXPECT_EQ(w->node(QString::fromLatin1(g))->childCount(), 0) << g;
    // The name-change reports of the same drafter are not listed here.
    EXPECT_FALSE(w->node(QStringLiteral("C%1").arg(idOf(U("更") + number(7).mid(1)))));

    // The widest range is chosen before the first click, because the range is applied when a
    // closed group is read.
    chooseRange(U("全部"));
    click(t, w->node(QStringLiteral("TG")));
    click(t, w->node(QStringLiteral("JS")));
    click(t, w->node(QStringLiteral("ZF")));
    EXPECT_TRUE(w->node(QStringLiteral("T%1").arg(idOf(number(4)))));
    EXPECT_TRUE(w->node(QStringLiteral("J%1").arg(idOf(number(5)))));
    EXPECT_TRUE(w->node(QStringLiteral("Z%1").arg(idOf(number(6)))));

    // A custom month with no report gives the placeholder 无 after 刷新; the
    // second click reads nothing again.
    chooseRange(U("自定义年月"));
    EXPECT_TRUE(w->Text14->isEnabled());
    // The whole text is selected so that typing replaces the old month at once.
    EXPECT_EQ(w->Text14->selectedText(), w->Text14->text());
    w->Text14->setText(QStringLiteral("200001"));
    // 刷新 empties the groups already read. Without it the click below would keep showing the
    // reports read under 全部.
    QTest::mouseClick(w->Command13, Qt::LeftButton);
    click(t, w->node(QStringLiteral("TG")));
    EXPECT_EQ(childTexts(w->node(QStringLiteral("TG"))), QStringList{U("无")});
    // T0 is the key of the placeholder node. A click on it shows no report, so the four buttons
    // that act on a report must stay off.
    click(t, w->node(QStringLiteral("T0")));
    EXPECT_FALSE(w->Command1->isEnabled());
    EXPECT_FALSE(w->Command4->isEnabled());
    EXPECT_FALSE(w->Command9->isEnabled());
    EXPECT_FALSE(w->Command12->isEnabled());
    // The month changes here without 刷新, and the click must leave the one placeholder as it is,
    // neither reading again nor adding a second.
    w->Text14->setText(QString::number(QDate::currentDate().year() - 100) + QStringLiteral("01"));
    click(t, w->node(QStringLiteral("TG")));
    EXPECT_EQ(childTexts(w->node(QStringLiteral("TG"))), QStringList{U("无")});
}

// Nodes of a group read on demand must match those made at opening in text, key, icon and flags,
// because the rest of the window handles them alike.
TEST_F(ReductionWindowTest, AClosedGroupsReportsAreNodesAsTheOpenOnes)
{
    openWindow();
    const qint64 t4 = idOf(number(4)), j5 = idOf(number(5)), z6 = idOf(number(6));
    // Marks a refused and a finished report as void, so the group holds three. It also shows that
    // 作废 outranks the state a report had before.
    d.exec(QStringLiteral("UPDATE 签报情况表 SET 作废 = 1 WHERE ID IN (?, ?)"), {t4, j5});
    chooseRange(U("全部"));
    QTreeWidgetItem *group = w->node(QStringLiteral("ZF"));
    click(w->TreeView2, group);

    // Newest number first; each with the report icon, the number and title,
    // its key, and found by its key; as an open report's node.
    QStringList texts;
    // The expected texts are read from the database in the same order, number and then title in
    // brackets, so the test does not repeat the demo titles.
    d.read(QStringLiteral("SELECT 文号字, 签报标题 FROM 签报情况表 WHERE ID IN (?, ?, ?) ORDER BY 文号字 DESC"), {t4, j5, z6},
           [&](const db::Cursor &r) { texts << r.str(0) + QLatin1Char('(') + r.str(1) + QLatin1Char(')'); });
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(childTexts(group), texts);
    // Serials 6, 5 and 4, which is the descending order of the query above.
    const qint64 ids[] = {z6, j5, t4};
    // The draft's node serves as the pattern for icon and flags, since it was made when the window
    // opened.
    QTreeWidgetItem *open = w->node(QStringLiteral("C%1").arg(idOf(number(1))));
    ASSERT_TRUE(open);
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem *n = group->child(i);
        const QString key = QStringLiteral("Z%1").arg(ids[i]);
        EXPECT_EQ(n->data(0, Qt::UserRole).toString(), key);
        // The lookup must return the very same item as the tree, not one that merely looks like
        // it.
        EXPECT_EQ(w->node(key), n);
        // Copies of one icon share a cache key, whereas a second icon built from the same picture
        // would have its own. Equality therefore shows that one shared icon is used.
        EXPECT_EQ(n->icon(0).cacheKey(), open->icon(0).cacheKey());
        EXPECT_EQ(n->icon(0).cacheKey(), signreports::gui::Picture(10).cacheKey());
        EXPECT_EQ(n->flags(), open->flags());
    }
    // Z0 is the placeholder's key, and a group with reports has no placeholder.
    EXPECT_FALSE(w->node(QStringLiteral("Z0")));
    EXPECT_FALSE(w->node(QStringLiteral("Z0%1").arg(z6))); // a key is written as the tree writes it

    // A node's text set afterwards is the text shown; the key stays.
    group->child(0)->setText(0, U("改过的"));
    EXPECT_EQ(group->child(0)->text(0), U("改过的"));
    EXPECT_EQ(group->child(0)->data(0, Qt::UserRole).toString(), QStringLiteral("Z%1").arg(z6));

    // A click on one shows it as void; 刷新 forgets the group's nodes.
    click(w->TreeView2, w->node(QStringLiteral("Z%1").arg(j5)));
    EXPECT_EQ(w->Text3->text(), number(5));
    EXPECT_TRUE(w->VoidMarkLabel->isVisibleTo(w));
    QTest::mouseClick(w->Command13, Qt::LeftButton);
    EXPECT_FALSE(w->node(QStringLiteral("Z%1").arg(j5)));
    EXPECT_EQ(w->node(QStringLiteral("ZF"))->childCount(), 0);
}

// The month must be complete and real: the cases are a year without month, a month 13 and an empty
// box.
TEST_F(ReductionWindowTest, AnInvalidCustomMonthIsRefusedAndNothingRead)
{
    openWindow();
    chooseRange(U("自定义年月"));
    for (const char *month : {"2012", "201213", ""}) {
        // Cleared in each round, so that lastText() cannot pass on the message of the round
        // before.
        dialogs.clear();
        w->Text14->setText(QString::fromLatin1(month));
        // 刷新 comes first so that the group counts as unread and the click really tries to use the
        // bad month.
        QTest::mouseClick(w->Command13, Qt::LeftButton);
        click(w->TreeView2, w->node(QStringLiteral("ZF")));
        EXPECT_EQ(dialogs.lastText(), signreports::InvalidMonthMessage()) << month;
        // No placeholder either: a refused month must not look like a month that was read and
        // found empty.
        EXPECT_EQ(w->node(QStringLiteral("ZF"))->childCount(), 0) << month;
    }
    // Choosing another item disables the box and keeps its text.
    chooseRange(U("今年"));
    EXPECT_FALSE(w->Text14->isEnabled());
    // The last case left the box empty, and choosing another range must not put a default back.
    EXPECT_EQ(w->Text14->text(), QString());
}

// Entry starts with 新签报, which opens the picker and enables 确定. The click on a household closes
// the picker and fills title, names and the lists of fee items.
TEST_F(ReductionWindowTest, 新签报ShowsThePickerAndAClickedHouseholdFillsTheEntry)
{
    openWindow();
    QTest::mouseClick(w->Command8, Qt::LeftButton);
    EXPECT_TRUE(w->Picture2->isVisible());
    EXPECT_TRUE(w->Command1->isEnabled());
    EXPECT_FALSE(w->Command4->isEnabled());
    pickHousehold(U("101室  [王建国]"));
    EXPECT_FALSE(w->Picture2->isVisible());
    // The title is the building's text followed by the household's text, and the name is then
    // taken from its brackets.
    EXPECT_EQ(w->Label2->text(), U("翠湖苑9栋101室  [王建国]"));
    EXPECT_EQ(w->Text13->text(), U("王建国"));
    EXPECT_EQ(w->Text4->text(), U("王建国"));
    EXPECT_GT(w->householdId(), 0);
    EXPECT_EQ(w->Combo3->count(), 2);
    EXPECT_EQ(w->Combo3->itemText(0), U("01 物业管理费"));
    // Two fee items are offered but none is chosen, so the check 请选择需要减免的收费项目 still has a purpose.
    EXPECT_EQ(w->Combo3->currentIndex(), -1);
    EXPECT_EQ(w->Combo2->count(), 2);

    // The tree: every building by its address, the shorter part first (9栋
    // before 10栋 before the garage); a room without a current household is
    // not listed.
    QTreeWidget *t = w->TreeView1;
    ASSERT_EQ(t->topLevelItemCount(), 3);
    EXPECT_EQ(t->topLevelItem(0)->text(0), U("翠湖苑9栋"));
    EXPECT_EQ(t->topLevelItem(1)->text(0), U("翠湖苑10栋"));
    EXPECT_EQ(t->topLevelItem(2)->text(0), U("翠湖苑地下车库"));
    // A household with an empty name is still listed, with empty brackets, because it is current.
    // Only the missing household keeps a room out.
    EXPECT_EQ(childTexts(t->topLevelItem(1)), (QStringList{U("101室  []"), U("201室  [赵磊]")}));
    EXPECT_EQ(childTexts(t->topLevelItem(2)), QStringList{U("1号车库  [钱芳]")});
    // A building node changes nothing.
    QTest::mouseClick(w->Command8, Qt::LeftButton);
    click(t, t->topLevelItem(0));
    EXPECT_TRUE(w->Picture2->isVisible());
    EXPECT_EQ(w->Text13->text(), QString());
}

// A building of the estate without any address part (as older data has)
// comes first in the picker, as a node without text, before 9栋, 10栋 and
// the garage; its household is picked as any other.
TEST_F(ReductionWindowTest, ABuildingWithoutAnAddressIsListedFirst)
{
    openWindow();
    // The estate's code is the part before the blank in "01 翠湖苑", and it is the value stored in
    // 管理处.
    const QString estate = signreports::CodeOf(w->Combo1->itemText(0));
    // A typed null, so the address columns are stored as NULL and not as empty text.
    const QVariant none(QMetaType::fromType<QString>());
    // Building, room and household are inserted in that order because each needs the ID of the one
    // before.
    const qint64 bare = d.insert(QStringLiteral("INSERT INTO 楼表 (管理处, 地址1, 字1, 地址2, 字2, 地址3, 字3, 地址4, 字4)"
                                                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                 {estate, none, none, none, none, none, none, none, none}, QStringLiteral("L_ID"));
    const qint64 room = d.insert(QStringLiteral("INSERT INTO 室表 (L_ID, 室, 字) VALUES (?, ?, ?)"), {bare, U("1"), U("室")},
                                 QStringLiteral("S_ID"));
    d.exec(QStringLiteral("INSERT INTO 业主表 (S_ID, 姓名, 说明) VALUES (?, ?, ?)"), {room, U("孙丽"), U("新进户")});

    QTest::mouseClick(w->Command8, Qt::LeftButton);
    w->Combo1->setCurrentIndex(0);
    Q_EMIT w->Combo1->activated(0);
    QTreeWidget *t = w->TreeView1;
    ASSERT_EQ(t->topLevelItemCount(), 4);
    EXPECT_EQ(t->topLevelItem(0)->text(0), QString());
    // The node has no text, so its key, L followed by the building's ID, is what proves it is the
    // right one.
    EXPECT_EQ(t->topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("L%1").arg(bare));
    EXPECT_EQ(childTexts(t->topLevelItem(0)), QStringList{U("1室  [孙丽]")});
    EXPECT_EQ(t->topLevelItem(1)->text(0), U("翠湖苑9栋"));
    EXPECT_EQ(t->topLevelItem(2)->text(0), U("翠湖苑10栋"));
    EXPECT_EQ(t->topLevelItem(3)->text(0), U("翠湖苑地下车库"));
    expectPickerShows(t, estate, false);

    pickHousehold(U("1室  [孙丽]"));
    // With an empty building text the title consists of the household's part alone.
    EXPECT_EQ(w->Label2->text(), U("1室  [孙丽]"));
    EXPECT_EQ(w->Text13->text(), U("孙丽"));
}

// Compares the tree with the database through expectPickerShows(), first with unusual rooms, then
// after a change in the data. A list kept from the first fill would fail the second comparison.
TEST_F(ReductionWindowTest, ThePickerListsEachCurrentHouseholdAndIsMadeAfreshEachTimeTheEstateIsChosen)
{
    openWindow();
    const QString estate = signreports::CodeOf(w->Combo1->itemText(0));
    addOddPickerRooms(estate);
    QTest::mouseClick(w->Command8, Qt::LeftButton);
    w->Combo1->setCurrentIndex(0);
    Q_EMIT w->Combo1->activated(0);
    expectPickerShows(w->TreeView1, estate, false);

    // A node's values set by hand are answered until the picker is filled again.
    QTreeWidgetItem *first = w->TreeView1->topLevelItem(0)->child(0);
    // Text, key and the value at UserRole + 2 are overwritten by hand to show that a node answers
    // with what was last set, whatever it held from the fill.
    first->setText(0, U("改过"));
    first->setData(0, Qt::UserRole, QStringLiteral("S 1"));
    first->setData(0, Qt::UserRole + 2, 77);
    EXPECT_EQ(first->text(0), U("改过"));
    // A tree widget item keeps display and edit text as one value, so both roles must give the new
    // text.
    EXPECT_EQ(first->data(0, Qt::EditRole).toString(), U("改过"));
    EXPECT_EQ(first->data(0, Qt::UserRole).toString(), QStringLiteral("S 1"));
    EXPECT_EQ(first->data(0, Qt::UserRole + 2).toLongLong(), 77);
    // A household added since is listed the next time.
    const qint64 room = d.scalar(QStringLiteral("SELECT MIN(s.S_ID) FROM 室表 s JOIN 楼表 l ON l.L_ID = s.L_ID WHERE l.管理处 = ?"),
                                 {estate})
                            .toLongLong();
    d.exec(QStringLiteral("INSERT INTO 业主表 (S_ID, 姓名, 说明) VALUES (?, ?, ?)"), {room, U("新来"), U("新进户")});
    // The index is unchanged, so the signal is sent again to stand for choosing the same estate a
    // second time.
    Q_EMIT w->Combo1->activated(0);
    // Also shows that the values set by hand are gone, since the tree must match the database
    // again.
    expectPickerShows(w->TreeView1, estate, false);

    // The household without 室 (its 字 not shown) is picked by its text as any other.
    pickHousehold(U("  [车主]"));
    EXPECT_EQ(w->Text13->text(), U("车主"));
}

TEST_F(ReductionWindowTest, AttachmentsAreAddedOnceRemovedAfterAskingAndOpenedWhereTheyLie)
{
    openWindow();
    QTest::mouseClick(w->Command8, Qt::LeftButton);
    const QString a = writeFile(U("申请书.txt"), "a");
    const QString b = writeFile(U("证明.pdf"), "b");
    // The scripted file dialog hands out one path per click, in this order. The third repeats the
    // first and has to be refused.
    dialogs.files << a << b << a;
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(w->Command3, Qt::LeftButton);
    // Two entries after three choices: the repeated path brings a message and no second row.
    EXPECT_EQ(w->ListView1->count(), 2);
    EXPECT_EQ(dialogs.lastText(), a + U("已经添加。"));
    EXPECT_EQ(w->ListView1->item(0)->text(), a);

    // The row is chosen in code because the removal works on the current item.
    w->ListView1->setCurrentRow(1);
    // The answer is queued before the click, since the question is asked and answered while the
    // click is being handled.
    dialogs.answers << ui::vbNo;
    QTest::mouseClick(w->Command7, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), U("确认要删除 ") + b + U(" 附件?"));
    EXPECT_EQ(w->ListView1->count(), 2);
    dialogs.answers << ui::vbYes;
    QTest::mouseClick(w->Command7, Qt::LeftButton);
    EXPECT_EQ(w->ListView1->count(), 1);

    // visualItemRect() gives coordinates within the viewport, so the mouse events have to go to
    // the viewport and not to the list itself.
    const QPoint at = w->ListView1->visualItemRect(w->ListView1->item(0)).center();
    QTest::mouseClick(w->ListView1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w->ListView1->viewport(), Qt::LeftButton, {},
                       w->ListView1->visualItemRect(w->ListView1->item(0)).center());
    // The path opened is the original one: an attachment not yet stored is opened in place,
    // without a copy.
    EXPECT_EQ(dialogs.shellOpened, QStringList{a});
}

// One long path through the window: pick, enter, look at the arrears, type the paid amount, save
// and save again. Later steps need the values left by earlier ones, such as the start month.
TEST_F(ReductionWindowTest, AOneTimeReductionIsEnteredAndSavedByClicks)
{
    openWindow();
    pickHousehold(U("101室  [王建国]"));
    // 确定 with an empty reason stops at the first check.
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), U("事由不能为空"));
    EXPECT_TRUE(w->Text3->text().isEmpty());

    w->Text1->insertPlainText(U("业主出差，房屋空置。"));
    w->Combo3->setCurrentIndex(0);
    Q_EMIT w->Combo3->activated(0);
    const QDate today = QDate::currentDate();
    // The demo household owes its last four months.
    w->DTPicker5->setDate(today.addMonths(-3));
    const QString owed = w->Text12->text();
    EXPECT_EQ(owed, Money::fromVariant(d.scalar(QStringLiteral("SELECT SUM(ZJ_JE) FROM WYZJ WHERE ZH_ID = ? AND ZJ_LX = '01'"
                                                               " AND ZJ_SKRQ IS NULL"),
                                                {w->householdId()}))
                        .format());
    // Guards the comparison above, which would also hold if both sides were zero.
    EXPECT_NE(owed, QStringLiteral("0.00"));
    // The arrears: every unpaid month of the item, a running total, 合计.
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    EXPECT_TRUE(w->Frame1->isVisible());
    const int unpaid = d.scalar(QStringLiteral("SELECT COUNT(*) FROM WYZJ WHERE ZH_ID = ? AND ZJ_LX = '01' AND ZJ_SKRQ IS NULL"),
                                {w->householdId()}).toInt();
    // One header row, one row for each unpaid month and the 合计 row.
    ASSERT_EQ(w->MSFlexGrid1->Rows(), unpaid + 2);
    // The running total starts at 0.00 in the first month's row and reaches the full amount in the
    // 合计 row.
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 3), QStringLiteral("0.00"));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(unpaid + 1, 2), U("合计"));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(unpaid + 1, 3), owed);
    QTest::mouseClick(w->Command6, Qt::LeftButton);
    EXPECT_FALSE(w->Frame1->isVisible());

    // Keys other than digits and one point are refused.
    QTest::keyClicks(w->Text11, QStringLiteral("1a0.0.5"));
    EXPECT_EQ(w->Text11->text(), QStringLiteral("10.05"));
    EXPECT_EQ(w->Text10->text(), (*Money::parse(owed) - *Money::parse(QStringLiteral("10.05"))).format());
    // 减免金额 follows a new 应收金额 too.
    w->DTPicker5->setDate(today);
    EXPECT_EQ(w->Text10->text(), (*Money::parse(w->Text12->text()) - *Money::parse(QStringLiteral("10.05"))).format());
    // Puts the full range back, so the save below runs with the amount checked at the start.
    w->DTPicker5->setDate(today.addMonths(-3));

    dialogs.clear();
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    const QString no = w->Text3->text();
    EXPECT_TRUE(no.startsWith(U("减") + QString::number(today.year()) + QLatin1Char('-'))) << no.toStdString();
    // The hint 保存时自动获取 gives way to the real number once there is one.
    EXPECT_EQ(w->Placeholder->text(), QString());
    EXPECT_TRUE(w->Command4->isEnabled());
    EXPECT_TRUE(w->Command9->isEnabled());
    // Submitting and voiding are open to a saved draft; processing has to wait for the approval.
    EXPECT_FALSE(w->Command12->isEnabled());
    EXPECT_TRUE(w->Command1->isEnabled());
    // After the first save the kind of reduction is fixed, and the fee item appears in a text box
    // instead of the list. This matches SaveReduction, which keeps the stored item on a re-save.
    EXPECT_FALSE(w->Option1->isEnabled());
    EXPECT_TRUE(w->Text15->isVisibleTo(w));
    EXPECT_EQ(w->Text15->text(), U("01 物业管理费"));
    const qint64 id = idOf(no);
    ASSERT_GT(id, 0);
    // Saved without a nature: the empty text, not NULL.
    const QVariant nature = d.scalar(QStringLiteral("SELECT 签报性质 FROM 签报情况表 WHERE ID = ?"), {id});
    EXPECT_FALSE(nature.isNull());
    EXPECT_EQ(nature.toString(), QString());
    // The new report gets its node under the drafts and is selected, so the buttons act on it
    // straight away.
    EXPECT_EQ(w->TreeView2->currentItem(), w->node(QStringLiteral("C%1").arg(id)));
    EXPECT_EQ(w->TreeView2->currentItem()->text(0), no + U("(翠湖苑9栋101室  [王建国])"));
    auto line = d.queryOne(QStringLiteral("SELECT * FROM 签报减免信息 WHERE 文号 = ?"), {no});
    ASSERT_TRUE(line);
    EXPECT_EQ(line->money(QStringLiteral("应收金额")).format(), QStringLiteral("10.05"));
    EXPECT_EQ(line->toLong(QStringLiteral("ZH_ID")), w->householdId());

    // A second 确定 saves the same report again.
    w->Text1->moveCursor(QTextCursor::End);
    w->Text1->insertPlainText(U("补充"));
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(w->Text3->text(), no);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报情况表 WHERE 文号字 = ?"), {no}).toInt(), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 签报事由 FROM 签报情况表 WHERE ID = ?"), {id}).toString(),
              U("业主出差，房屋空置。补充"));
    // The demo draft and the new report. A re-save that added its node again would give three.
    EXPECT_EQ(w->node(QStringLiteral("CG"))->childCount(), 2);
}

// Shows the typing rule at work key by key, and the nature as the last check to stop an otherwise
// complete entry.
TEST_F(ReductionWindowTest, ALongTermReductionIsEnteredAndSavedByClicks)
{
    openWindow();
    pickHousehold(U("101室  [王建国]"));
    QTest::mouseClick(w->Option2, Qt::LeftButton);
    EXPECT_TRUE(w->Frame3->isVisible());
    EXPECT_FALSE(w->Frame4->isVisible());
    w->Text1->insertPlainText(U("低保户"));
    w->Combo2->setCurrentIndex(0);
    Q_EMIT w->Combo2->activated(0);
    // Area times price, 98.5 × 2.50 = 246.25. The present charge is the same here, because the
    // household has no reduction yet.
    EXPECT_EQ(w->Text2->text(), QStringLiteral("246.25")); // 98.5 m² at 2.50
    EXPECT_EQ(w->Text5->text(), QStringLiteral("246.25"));
    // The rule runs at each key: 3 and 30 pass, and 300 exceeds 246.25 at the third key, so the
    // box is cleared and can be typed into from the start.
    QTest::keyClicks(w->Text6, QStringLiteral("300"));
    EXPECT_EQ(dialogs.lastText(), U("减免后金额不能大于标准金额"));
    EXPECT_EQ(w->Text6->text(), QString());
    QTest::keyClicks(w->Text6, QStringLiteral("120"));
    // 120 lies below the present charge of 246.25, hence 减免(增加).
    EXPECT_EQ(w->Text8->text(), U("减免(增加)"));
    dialogs.clear();
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), U("请选择签报性质!"));
    // Index 1 is 空置房减免, the text expected in 签报性质 below.
    w->Combo5->setCurrentIndex(1);
    dialogs.clear();
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    auto h = d.queryOne(QStringLiteral("SELECT * FROM 签报情况表 WHERE 文号字 = ?"), {w->Text3->text()});
    ASSERT_TRUE(h);
    EXPECT_EQ(h->str(QStringLiteral("类型详细")), U("长期减免"));
    EXPECT_EQ(h->str(QStringLiteral("签报性质")), U("空置房减免"));
    EXPECT_EQ(h->str(QStringLiteral("管理处")), QStringLiteral("01"));
    EXPECT_EQ(h->str(QStringLiteral("用户代号")), QStringLiteral("1021"));
    EXPECT_EQ(h->str(QStringLiteral("拟稿人")), U("谢文"));
}

// Shows a stored draft, leaves and returns to the window, then saves it without choosing the
// household or estate again. What was not chosen again has to come from the stored report.
TEST_F(ReductionWindowTest, AShownReportSetsTheButtonsByItsStateAndReSavesAsItWasStored)
{
    openWindow();
    const qint64 c = idOf(number(1));
    click(w->TreeView2, w->node(QStringLiteral("C%1").arg(c)));
    EXPECT_EQ(w->Text3->text(), number(1));
    EXPECT_EQ(w->Placeholder->text(), QString());
    EXPECT_EQ(w->Label2->text(), U("翠湖苑9栋101室  [王建国]"));
    EXPECT_EQ(w->Text1->toPlainText(), U("业主长期出差，房屋空置，申请减免部分物业管理费。"));
    // The drafting date is the stored one, three days back, and not the present day.
    EXPECT_EQ(w->DTPicker1->date(), QDate::currentDate().addDays(-3));
    EXPECT_TRUE(w->Frame4->isVisibleTo(w));
    EXPECT_EQ(w->Text13->text(), U("王建国"));
    EXPECT_EQ(w->Text15->text(), U("01 物业管理费"));
    EXPECT_EQ(w->Combo5->currentText(), U("困难业户减免"));
    // Nothing has been paid, so the reduction equals the whole owed amount.
    EXPECT_EQ(w->Text11->text(), QStringLiteral("0.00"));
    EXPECT_EQ(w->Text10->text(), w->Text12->text());
    EXPECT_TRUE(w->Command1->isEnabled());
    EXPECT_TRUE(w->Command4->isEnabled());
    EXPECT_TRUE(w->Command9->isEnabled());
    EXPECT_FALSE(w->Command12->isEnabled());
    EXPECT_FALSE(w->Option1->isEnabled());
    ASSERT_EQ(w->ListView1->count(), 1);
    // A stored attachment is listed by its file name alone, unlike a newly added one, which shows
    // its full path.
    EXPECT_EQ(w->ListView1->item(0)->text(), U("申请书.txt"));
    EXPECT_EQ(w->storedMark(), QStringLiteral("BC"));

    // Coming back to the window keeps the dates shown.
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_TRUE(sub);
    QWidget *other = new QWidget;
    QMdiSubWindow *otherSub = session.mdi()->addSubWindow(other);
    otherSub->show();
    // Going to another window and back makes the activation happen again. Code that sets today's
    // date on activation would overwrite the report's dates.
    session.mdi()->setActiveSubWindow(otherSub);
    session.mdi()->setActiveSubWindow(sub);
    EXPECT_EQ(w->DTPicker1->date(), QDate::currentDate().addDays(-3));
    EXPECT_EQ(w->DTPicker5->date(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addMonths(-3));

    // A re-save without choosing the estate again keeps the report's estate,
    // its fee item and its attachment bytes.
    w->Text11->setText(QStringLiteral("1"));
    dialogs.clear();
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    // The estate list was not touched in this test, so a save that read it would store an empty
    // code.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 管理处 FROM 签报情况表 WHERE ID = ?"), {c}).toString(), QStringLiteral("01"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 项目代号 FROM 签报减免信息 WHERE 文号 = ?"), {number(1)}).toString(),
              QStringLiteral("01"));
    // The bytes are compared with the demo content, because the list holds just a name and no file
    // that could be read again.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 内容 FROM 签报附件情况表 WHERE 签报文号 = ?"), {number(1)}).toByteArray(),
              (U("签报 ") + number(1) + U(" 的业主申请书。\n")).toUtf8());

    // Changed elsewhere while shown: the re-save is refused.
    d.exec(QStringLiteral("UPDATE 签报情况表 SET 提交日期 = 拟稿日期 WHERE ID = ?"), {c});
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), signreports::ResaveRefusal());
}

// Clicks one report of each state other than draft and compares the four buttons and the void
// mark. The draft's buttons are covered by the test before.
TEST_F(ReductionWindowTest, EachStateShowsItsButtonsAndAVoidReportItsMark)
{
    openWindow();
    chooseRange(U("全部"));
    // The flags follow the order submit, void, save, process, mark. The approved report W is the
    // one with void and process on, and the void report Z the one with the mark.
    struct Case {
        int serial;
        char letter;
        const char *group;
        bool submit, voidOn, save, process, mark;
    } cases[] = {
        {2, 'S', "SP", false, false, false, false, false}, {3, 'W', "WCL", false, true, false, true, false},
        {4, 'T', "TG", false, false, false, false, false}, {5, 'J', "JS", false, false, false, false, false},
        {6, 'Z', "ZF", false, false, false, false, true},
    };
    for (const Case &k : cases) {
        // The group is clicked first because a closed group has no nodes until then, and the
        // lookup by key would find nothing.
        click(w->TreeView2, w->node(QString::fromLatin1(k.group)));
        const QString key = QString(QLatin1Char(k.letter)) + QString::number(idOf(number(k.serial)));
        click(w->TreeView2, w->node(key));
        EXPECT_EQ(w->Text3->text(), number(k.serial)) << k.letter;
        EXPECT_EQ(w->Command4->isEnabled(), k.submit) << k.letter;
        EXPECT_EQ(w->Command9->isEnabled(), k.voidOn) << k.letter;
        EXPECT_EQ(w->Command1->isEnabled(), k.save) << k.letter;
        EXPECT_EQ(w->Command12->isEnabled(), k.process) << k.letter;
        EXPECT_EQ(w->VoidMarkLabel->isVisibleTo(w), k.mark) << k.letter;
    }
    // The long-term report shows its area and its stored nature.
    click(w->TreeView2, w->node(QStringLiteral("S%1").arg(idOf(number(2)))));
    // The long-term area replaces the one-time one, and the fee item is shown in Text16 here
    // instead of Text15.
    EXPECT_TRUE(w->Frame3->isVisibleTo(w));
    EXPECT_EQ(w->Text16->text(), U("01 物业管理费"));
    EXPECT_EQ(w->Text6->text(), QStringLiteral("50.00"));
    EXPECT_EQ(w->Text8->text(), U("减免(增加)"));
    EXPECT_EQ(w->Combo5->currentText(), U("困难业户减免"));

    // 新签报 after a void report: mark hidden, placeholder back, a new report.
    click(w->TreeView2, w->node(QStringLiteral("Z%1").arg(idOf(number(6)))));
    // Starting from a void report is the hardest case for 新签报: the mark, the number, the locked
    // choice of kind and the attachment list must all be reset, or they would cling to the new
    // report.
    QTest::mouseClick(w->Command8, Qt::LeftButton);
    EXPECT_FALSE(w->VoidMarkLabel->isVisibleTo(w));
    EXPECT_EQ(w->Placeholder->text(), U("<保存时自动获取>"));
    EXPECT_EQ(w->Text3->text(), QString());
    EXPECT_TRUE(w->Command1->isEnabled());
    EXPECT_FALSE(w->Command4->isEnabled());
    EXPECT_TRUE(w->Option1->isEnabled());
    EXPECT_EQ(w->ListView1->count(), 0);
    EXPECT_EQ(w->storedMark(), QString());
}

TEST_F(ReductionWindowTest, 提交发送StartsTheRoutingAndMovesTheReportIntoApproval)
{
    openWindow();
    const qint64 id = idOf(number(1));
    // Without a valid path the report stays unsubmitted.
    d.exec(QStringLiteral("UPDATE 签报流程 SET 终止日期 = 设置日期"));
    click(w->TreeView2, w->node(QStringLiteral("C%1").arg(id)));
    QTest::mouseClick(w->Command4, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), U("减免签报的审批流程未设置，你暂时无法提交审批"));
    EXPECT_TRUE(w->node(QStringLiteral("C%1").arg(id)));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报流转情况表 WHERE 签报文号 = ?"), {number(1)}).toInt(), 0);

    // Opens the paths again except JM00, so the routing below must come from one of the others.
    d.exec(QStringLiteral("UPDATE 签报流程 SET 终止日期 = NULL WHERE 流程代号 <> 'JM00'"));
    dialogs.clear();
    // The report is still shown after the refusal, so the button can be tried again without
    // selecting it anew.
    QTest::mouseClick(w->Command4, Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    // The letter changes from C to S while the ID stays, and the old key must no longer be found.
    // Keeping both would let the user act on a draft that is gone.
    QTreeWidgetItem *moved = w->node(QStringLiteral("S%1").arg(id));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->parent(), w->node(QStringLiteral("SP")));
    EXPECT_EQ(w->TreeView2->currentItem(), moved);
    EXPECT_FALSE(w->node(QStringLiteral("C%1").arg(id)));
    EXPECT_EQ(w->Text3->text(), number(1));
    EXPECT_FALSE(w->Command4->isEnabled());
    EXPECT_FALSE(w->Command1->isEnabled());
    EXPECT_FALSE(w->Command9->isEnabled());
    auto step = d.queryOne(QStringLiteral("SELECT * FROM 签报流转情况表 WHERE 签报文号 = ?"), {number(1)});
    ASSERT_TRUE(step);
    // The first step of the path in force: its department and post, with both counters at 1.
    EXPECT_EQ(step->str(QStringLiteral("部门编号")), QStringLiteral("1008"));
    EXPECT_EQ(step->str(QStringLiteral("岗位编号")), QStringLiteral("P021"));
    EXPECT_EQ(step->toInt(QStringLiteral("顺序")), 1);
    EXPECT_EQ(step->toInt(QStringLiteral("流程序")), 1);
}

TEST_F(ReductionWindowTest, 数据处理AppliesAnApprovedReductionAndClosesIt)
{
    openWindow();
    const qint64 id = idOf(number(3));
    click(w->TreeView2, w->node(QStringLiteral("W%1").arg(id)));
    ASSERT_TRUE(w->Command12->isEnabled());
    // Read before processing, because the window clears the shown report afterwards and the ID is
    // still needed for the final sum.
    const qint64 household = w->householdId();
    // Taken before the credits exist. Once they are written as unpaid negative lines, the same
    // query would count them too.
    const Money owed = Money::fromVariant(
        d.scalar(QStringLiteral("SELECT SUM(ZJ_JE) FROM WYZJ WHERE ZH_ID = ? AND ZJ_LX = '01' AND ZJ_SKRQ IS NULL"), {household}));
    // What the boxes show is not what is applied: the stored line is.
    w->Text10->setText(QStringLiteral("1.00"));
    dialogs.clear();
    QTest::mouseClick(w->Command12, Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    // The report's node moves to the finished group, although that group was never clicked in this
    // test.
    EXPECT_TRUE(w->node(QStringLiteral("J%1").arg(id)));
    EXPECT_FALSE(w->node(QStringLiteral("W%1").arg(id)));
    EXPECT_EQ(w->Text3->text(), QString());
    EXPECT_FALSE(w->Command12->isEnabled());
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 结束 FROM 签报情况表 WHERE ID = ?"), {id}).toInt(), 1);
    // The credits cancel the whole arrears. Had the value in the box been used, the sum would be
    // -1.00.
    EXPECT_EQ(Money::fromVariant(d.scalar(QStringLiteral("SELECT SUM(ZJ_JE) FROM WYZJ WHERE ZH_ID = ? AND zj_bz = ?"),
                                          {household, U("减免")})),
              -owed);
}

TEST_F(ReductionWindowTest, TheProgressPanelListsTheStepsOfTheShownReport)
{
    openWindow();
    // No report shown: the header row alone.
    QTest::mouseClick(w->Command10, Qt::LeftButton);
    EXPECT_TRUE(w->Picture3->isVisible());
    // With no report shown the panel still opens, holding the header alone.
    EXPECT_EQ(w->MSFlexGrid2->Rows(), 1);
    // Trimmed because the comparison is about the words, not about blanks around a heading.
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(0, 2).trimmed(), U("审批意见"));
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(0, 3).trimmed(), U("审批日期"));
    QTest::mouseClick(w->Command11, Qt::LeftButton);
    EXPECT_FALSE(w->Picture3->isVisible());

    click(w->TreeView2, w->node(QStringLiteral("W%1").arg(idOf(number(3)))));
    QTest::mouseClick(w->Command10, Qt::LeftButton);
    // The same grid is refilled for each report, so this pointer serves the pending report further
    // down as well.
    auto *g = w->MSFlexGrid2;
    // The header and two approval steps, each with its opinion, date and mark.
    ASSERT_EQ(g->Rows(), 3);
    EXPECT_EQ(g->TextMatrix(1, 0), QStringLiteral("1"));
    EXPECT_EQ(g->TextMatrix(1, 1), U("物业运营部 物业运营部经理 (陈志强)"));
    EXPECT_EQ(g->TextMatrix(1, 2), U("同意。"));
    EXPECT_FALSE(g->TextMatrix(1, 3).isEmpty());
    EXPECT_EQ(g->TextMatrix(1, 4), U("√"));
    EXPECT_EQ(g->TextMatrix(2, 1), U("华庭物业管理有限公司 副总经理 (孙丽华)"));
    // The column must be wide enough for the longer of the two texts plus a margin of 90 twips,
    // measured in the grid's own font.
    EXPECT_GE(g->ColWidth(1), platform::PixelsToTwipsX(QFontMetrics(g->font()).horizontalAdvance(g->TextMatrix(2, 1))) + 90);

    // A pending step shows no date and no mark.
    click(w->TreeView2, w->node(QStringLiteral("S%1").arg(idOf(number(2)))));
    // The panel is still open from before, and the click has to refill it for the report now
    // shown: one step, so two rows.
    QTest::mouseClick(w->Command10, Qt::LeftButton);
    ASSERT_EQ(g->Rows(), 2);
    EXPECT_EQ(g->TextMatrix(1, 3), QString());
    EXPECT_EQ(g->TextMatrix(1, 4), QString());
}

TEST_F(ReductionWindowTest, 作废AsksFirstThenMovesTheReportToTheVoidGroup)
{
    openWindow();
    // The void group read with no report holds the placeholder.
    chooseRange(U("自定义年月"));
    // A month without reports makes the group hold 无, so the test can see it replaced when a real
    // report arrives.
    w->Text14->setText(QStringLiteral("200001"));
    click(w->TreeView2, w->node(QStringLiteral("ZF")));
    ASSERT_EQ(childTexts(w->node(QStringLiteral("ZF"))), QStringList{U("无")});

    const qint64 id = idOf(number(1));
    click(w->TreeView2, w->node(QStringLiteral("C%1").arg(id)));
    // Kept before the click because it serves twice: in the question and as the text expected in
    // the void group.
    const QString text = w->TreeView2->currentItem()->text(0);
    dialogs.answers << ui::vbNo;
    QTest::mouseClick(w->Command9, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), text + QLatin1Char('?'));
    EXPECT_TRUE(w->node(QStringLiteral("C%1").arg(id)));
    // After No the stored flag is checked too, since an unchanged tree alone would not prove that
    // nothing was written.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 作废 FROM 签报情况表 WHERE ID = ?"), {id}).toInt(), 0);

    dialogs.answers << ui::vbYes;
    QTest::mouseClick(w->Command9, Qt::LeftButton);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 作废 FROM 签报情况表 WHERE ID = ?"), {id}).toInt(), 1);
    // One entry and no 无 beside it: the placeholder is removed when the first report moves in.
    EXPECT_EQ(childTexts(w->node(QStringLiteral("ZF"))), QStringList{text});
    EXPECT_EQ(w->TreeView2->currentItem(), w->node(QStringLiteral("Z%1").arg(id)));
    EXPECT_TRUE(w->VoidMarkLabel->isVisibleTo(w));
    EXPECT_EQ(w->Text3->text(), number(1)); // still shown
    EXPECT_FALSE(w->Command1->isEnabled());
    EXPECT_FALSE(w->Command4->isEnabled());
    EXPECT_FALSE(w->Command9->isEnabled());
    EXPECT_FALSE(w->Command12->isEnabled());
    // Voiding sets the flag but leaves 作废日期 empty, so code that looks for void reports must go by
    // 作废 and not by the date.
    EXPECT_TRUE(d.queryOne(QStringLiteral("SELECT 1 FROM 签报情况表 WHERE ID = ? AND 作废日期 IS NULL"), {id}));

    // A report submitted elsewhere while shown is not voided.
    const qint64 w3 = idOf(number(3));
    click(w->TreeView2, w->node(QStringLiteral("W%1").arg(w3)));
    // 结束 is set directly while the window still shows the report as unprocessed. The answer Yes
    // therefore reaches a report already closed, and the stored state has to decide.
    d.exec(QStringLiteral("UPDATE 签报情况表 SET 结束 = 1 WHERE ID = ?"), {w3});
    dialogs.answers << ui::vbYes;
    QTest::mouseClick(w->Command9, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), signreports::VoidRefusal());
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 作废 FROM 签报情况表 WHERE ID = ?"), {w3}).toInt(), 0);
}

} // namespace

/*
 * Checks how a combo box or a checklist shows the value stored in a record when its entries may
 * lack that value. A Show call chooses or ticks what matches and adds a marked entry for what
 * doesn't, save in an editable box, where the value becomes the typed text. The matching read
 * gives the stored value back without the mark. The order of calls matters: one widget is walked
 * through several records, and an entry added for one must be gone when the next is shown.
 */
#include "platform/storedchoice.h"

#include <QComboBox>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

// An entry's key is its text up to the first space: "1012 李晓梅" gives "1012". Text without a space
// is its own key.
QString jobNo(const QString &entry) { return entry.section(QLatin1Char(' '), 0, 0); }

TEST(StoredChoice, AValueTheListLacksIsShownMarkedReadBackAndGoneWithTheNextRecord)
{
    QComboBox box;
    box.addItems({QStringLiteral("1012 李晓梅"), QStringLiteral("1013 张伟")});
    const QString mark = platform::NotInListMark();

    // A listed value chooses its entry.
    platform::ShowStoredChoice(&box, QStringLiteral("1013"), jobNo);
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(platform::StoredChoice(&box, jobNo), QStringLiteral("1013"));
    EXPECT_FALSE(platform::StoredChoiceIsOutsideList(&box));

    // An unlisted one gets an entry of its own and reads back as stored.
    platform::ShowStoredChoice(&box, QStringLiteral("1020"), jobNo, QStringLiteral("1020 王芳"));
    // The added entry stands at index 2, which the switch back to it below relies on, so a wrong
    // count ends the test here.
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentText(), QStringLiteral("1020 王芳") + mark);
    EXPECT_EQ(platform::StoredChoice(&box, jobNo), QStringLiteral("1020"));
    EXPECT_TRUE(platform::StoredChoiceIsOutsideList(&box));
    // Picking a listed entry saves that one; the added entry stays to go back to.
    box.setCurrentIndex(0);
    EXPECT_EQ(platform::StoredChoice(&box, jobNo), QStringLiteral("1012"));
    box.setCurrentIndex(2);
    EXPECT_EQ(platform::StoredChoice(&box, jobNo), QStringLiteral("1020"));

    // The next record: the added entry goes; no value chooses nothing.
    platform::ShowStoredChoice(&box, QString(), jobNo);
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(platform::StoredChoice(&box, jobNo), QString());
    platform::ShowStoredChoice(&box, QStringLiteral("1030"), jobNo);
    // Clearing removes the entry added for "1030" as well as the choice, so the box is back to its
    // two listed entries.
    platform::ClearStoredChoice(&box);
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.currentIndex(), -1);
}

TEST(StoredChoice, DroppingTheAddedEntryKeepsAChoiceOfTheList)
{
    QComboBox box;
    box.addItems({QStringLiteral("元"), QStringLiteral("角"), QStringLiteral("分")});
    // The added entry chosen: dropped, nothing chosen.
    platform::ShowStoredChoice(&box, QStringLiteral("0.01"));
    platform::DropStoredChoice(&box);
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentIndex(), -1);
    // A listed entry picked over it: the entry stays chosen.
    platform::ShowStoredChoice(&box, QStringLiteral("0.01"));
    box.setCurrentIndex(1);
    platform::DropStoredChoice(&box);
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentText(), QStringLiteral("角"));
    // Without a key function the whole text of the entry is the value.
    EXPECT_EQ(platform::StoredChoice(&box), QStringLiteral("角"));
}

TEST(StoredChoice, AnEditableBoxTypesAValueItsListLacks)
{
    QComboBox box;
    box.setEditable(true);
    box.addItems({QStringLiteral("发票"), QStringLiteral("收据")});
    platform::ShowStoredChoice(&box, QStringLiteral("收据"));
    EXPECT_EQ(box.currentIndex(), 1);
    platform::ShowStoredChoice(&box, QStringLiteral("合同"));
    // The count stays 2 because the value goes into the edit field, where it also carries no mark.
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.currentText(), QStringLiteral("合同"));
    EXPECT_EQ(platform::StoredChoice(&box), QStringLiteral("合同"));
    platform::ClearStoredChoice(&box);
    EXPECT_EQ(platform::StoredChoice(&box), QString());
}

TEST(StoredChoice, AChecklistKeepsTheStoredValuesItLacksTicked)
{
    QListWidget list;
    for (const char *entry : {"01 管理人员", "02 专业技术人员"}) {
        // Passing the list as parent appends the item and gives the list ownership of it.
        auto *item = new QListWidgetItem(QString::fromUtf8(entry), &list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    platform::ShowStoredChecks(&list, {QStringLiteral("02"), QStringLiteral("09")}, jobNo);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list.item(1)->checkState(), Qt::Checked);
    // No display text can be passed for "09", so the value itself is marked.
    EXPECT_EQ(list.item(2)->text(), QStringLiteral("09") + platform::NotInListMark());
    EXPECT_EQ(platform::StoredChecks(&list, jobNo), (QStringList{QStringLiteral("02"), QStringLiteral("09")}));
    list.item(2)->setCheckState(Qt::Unchecked);
    list.item(0)->setCheckState(Qt::Checked);
    // The result follows the list's order, not the order of ticking: "02" was ticked before "01".
    // The unticked "09" is left out though its entry is still in the list.
    EXPECT_EQ(platform::StoredChecks(&list, jobNo), (QStringList{QStringLiteral("01"), QStringLiteral("02")}));
    // Shown again for another record: the added entry goes.
    platform::ShowStoredChecks(&list, {QStringLiteral("01")}, jobNo);
    ASSERT_EQ(list.count(), 2);
    // Showing replaces the old ticks: "02" was ticked until this call and is no longer read back.
    EXPECT_EQ(platform::StoredChecks(&list, jobNo), QStringList{QStringLiteral("01")});
}

} // namespace

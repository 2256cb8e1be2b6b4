/*
 * Checks a container of many short strings, where startItem() opens an item and the add() calls
 * after it append parts to that item. Each result is compared with a QString list or expression
 * built separately. One test reads every item of short lists through both at() and view(), and the
 * other adds far more items than it reserved and samples a few.
 */
#include "common/packedtexts.h"

#include <gtest/gtest.h>

#include <QStringList>

using common::PackedTexts;

TEST(PackedTexts, ItemsKeepTheirOwnPartsInOrder)
{
    // Each case: the items, each given as the parts added to it.
    const struct {
        const char *what;
        QList<QStringList> items;
        QStringList texts;
    } cases[] = {
        {"none", {}, {}},
        {"one part", {{"TZ-1"}}, {"TZ-1"}},
        {"parts joined", {{"TZ-1", "(", "已批准", ")"}, {"TZ-22", "(", "已批准", ")"}}, {"TZ-1(已批准)", "TZ-22(已批准)"}},
        {"empty items between", {{}, {"a"}, {"", ""}, {"b", "c"}}, {"", "a", "", "bc"}},
        {"last item empty", {{"x"}, {}}, {"x", ""}},
        {"long and short", {{QString(300, QLatin1Char('z'))}, {"一"}}, {QString(300, QLatin1Char('z')), "一"}},
    };
    for (const auto &c : cases) {
        PackedTexts t;
        for (const QStringList &parts : c.items) {
            t.startItem();
            for (const QString &p : parts)
                t.add(p);
        }
        // An assertion, because the loop below indexes c.texts by t.size() and would run past its
        // end if the sizes differed.
        ASSERT_EQ(t.size(), c.texts.size()) << c.what;
        EXPECT_EQ(t.isEmpty(), c.texts.isEmpty()) << c.what;
        for (int i = 0; i < t.size(); ++i) {
            EXPECT_EQ(t.at(i), c.texts[i]) << c.what << " item " << i;
            EXPECT_EQ(t.view(i), c.texts[i]) << c.what << " item " << i;
        }
    }
}

TEST(PackedTexts, ManyItemsGrowingPastTheReservedSpace)
{
    PackedTexts t;
    t.reserve(4, 8);
    for (int i = 0; i < 5000; ++i) {
        t.startItem();
        t.add(QString::number(i));
        t.add(QLatin1Char('('));
        // Multiples of three, 0 included, add a null string, so item 3 reads "3()" while item 4
        // reads "4(已批准)".
        t.add(i % 3 ? QStringLiteral("已批准") : QString());
        t.add(QLatin1Char(')'));
    }
    ASSERT_EQ(t.size(), 5000);
    for (int i : {0, 1, 2, 3, 999, 4998, 4999})
        EXPECT_EQ(t.at(i), QString::number(i) + (i % 3 ? QStringLiteral("(已批准)") : QStringLiteral("()"))) << i;
}

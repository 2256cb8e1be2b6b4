// The demo database, the dialog seam scripted and the sign-report windows
// registered, for driving the drafting windows as the demo service-centre
// user (谢文, 1021, 翠湖苑客服主管) does: from the main window's menu.
#pragma once

#include "app/demo.h"
#include "app/fullschema.h"
#include "app/mainwindow.h"
#include "app/program.h"
#include "common/session.h"
#include "menu_session.h"
#include "platform/clock.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "scripted_dialogs.h"
#include "signreports/drafting/ui/frame.h"
#include "signreports/drafting/ui/images.h"
#include "signreports/drafting/ui/signreport_screens.h"
#include "signreports/signreport_schema.h"
#include "prepared.h"
#include "testdb.h"

#include <QApplication>
#include <QMap>
#include <QMdiSubWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline QString U(const char *s) { return QString::fromUtf8(s); }

class SignReportWindowTest : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb{testsupport::DemoData()};
    db::Db d = db::main();
    ScriptedDialogs dialogs;
    QTemporaryDir programDir;
    testsupport::MenuSession session;

    void SetUp() override
    {
        qputenv("TAVRIN_DATA_DIR", programDir.path().toLocal8Bit());
        app::setEndProgram([] {});
        common::clearSession();
        signreports::RegisterSignReportScreens();
    }

    void TearDown() override
    {
        session.end();
        app::setEndProgram({});
        qunsetenv("TAVRIN_DATA_DIR");
    }

    // Logs in as the demo drafter and opens the window by its menu item.
    template <typename W>
    W *open(const QString &menuItem)
    {
        if (!session.main() && !session.login(QString::fromLatin1(signreports::DemoSignReportLogin)))
            return nullptr;
        return dynamic_cast<W *>(session.open(menuItem));
    }

    // Clicks a tree node as the user does (its parent expanded first).
    static void click(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        for (QTreeWidgetItem *p = item ? item->parent() : nullptr; p; p = p->parent())
            p->setExpanded(true);
        ASSERT_TRUE(item);
        tree->scrollToItem(item);
        QApplication::processEvents();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }

    static QStringList childTexts(QTreeWidgetItem *item)
    {
        QStringList out;
        for (int i = 0; item && i < item->childCount(); ++i)
            out << item->child(i)->text(0);
        return out;
    }

    // Odd rooms added to `estate`'s first building for the picker: one
    // without 室, a household without a name, a room with two current
    // households (and one that has moved out), a room with 室 but no 字.
    void addOddPickerRooms(const QString &estate)
    {
        const qint64 building =
            d.scalar(QStringLiteral("SELECT MIN(L_ID) FROM 楼表 WHERE 管理处 = ?"), {estate}).toLongLong();
        const QVariant none(QMetaType::fromType<QString>());
        const auto room = [&](const QVariant &no, const QVariant &word) {
            return d.insert(QStringLiteral("INSERT INTO 室表 (L_ID, 室, 字) VALUES (?, ?, ?)"), {building, no, word},
                            QStringLiteral("S_ID"));
        };
        const auto household = [&](qint64 r, const QVariant &name, const char *status) {
            d.exec(QStringLiteral("INSERT INTO 业主表 (S_ID, 姓名, 说明) VALUES (?, ?, ?)"), {r, name, U(status)});
        };
        household(room(none, U("号车库")), U("车主"), "新进户");
        household(room(U("7"), U("室")), none, "新进户");
        const qint64 shared = room(U("8"), U("室"));
        household(shared, U("甲"), "新进户");
        household(shared, U("乙"), "迁出");
        household(shared, U("丙"), "新进户");
        household(room(U("9"), none), U("丁"), "新进户");
    }

    // Checks the picker against the estate's current households read here:
    // each building once (key, text, icon), under it each household, or each
    // room when keyed by room (the names joined by "、", the lowest household),
    // by room then household, with its text, key, name, room, household and
    // icon as the nodes answer them.
    void expectPickerShows(QTreeWidget *t, const QString &estate, bool byRoom)
    {
        struct Node {
            QString roomNo, text, name;
            qint64 room = 0, household = 0;
        };
        QMap<qint64, QString> buildings;  // L_ID → address
        QMap<qint64, QList<Node>> nodes;  // L_ID → its nodes
        d.read(QStringLiteral("SELECT l.L_ID, l.地址1, l.字1, l.地址2, l.字2, l.地址3, l.字3, l.地址4, l.字4,"
                              " s.S_ID, s.室, s.字, h.ZH_ID, h.姓名 FROM 楼表 l JOIN 室表 s ON s.L_ID = l.L_ID"
                              " JOIN 业主表 h ON h.S_ID = s.S_ID WHERE l.管理处 = ? AND h.说明 = ?"),
               {estate, U("新进户")}, [&](const db::Cursor &r) {
                   QString address;
                   for (int i = 1; i <= 8; ++i)
                       address += r.str(i);
                   buildings.insert(r.toLong(0), address);
                   Node n;
                   n.roomNo = r.str(10);
                   const QString roomText = r.isNull(10) ? QString() : r.str(10) + r.str(11);
                   n.name = r.str(13);
                   n.text = roomText + U("  [");
                   n.room = r.toLong(9);
                   n.household = r.toLong(12);
                   nodes[r.toLong(0)] << n;
               });
        ASSERT_FALSE(buildings.isEmpty());
        for (QList<Node> &list : nodes) {
            std::sort(list.begin(), list.end(), [](const Node &a, const Node &b) {
                if (a.roomNo.size() != b.roomNo.size())
                    return a.roomNo.size() < b.roomNo.size();
                if (a.roomNo != b.roomNo)
                    return a.roomNo < b.roomNo;
                return a.room != b.room ? a.room < b.room : a.household < b.household;
            });
            if (byRoom)
                for (int i = list.size() - 1; i > 0; --i)
                    if (list[i].room == list[i - 1].room) {
                        list[i - 1].name += U("、") + list[i].name;
                        list.removeAt(i);
                    }
            for (Node &n : list)
                n.text += n.name + QLatin1Char(']');
        }
        const qint64 buildingIcon = signreports::gui::Picture(1).cacheKey();
        const qint64 householdIcon = signreports::gui::Picture(2).cacheKey();
        ASSERT_EQ(t->topLevelItemCount(), buildings.size());
        QSet<qint64> seen;
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *b = t->topLevelItem(i);
            const QString key = b->data(0, Qt::UserRole).toString();
            ASSERT_TRUE(key.startsWith(QLatin1Char('L'))) << key.toStdString();
            const qint64 id = key.mid(1).toLongLong();
            ASSERT_TRUE(buildings.contains(id) && !seen.contains(id)) << key.toStdString();
            seen.insert(id);
            EXPECT_EQ(b->text(0), buildings[id]);
            EXPECT_EQ(b->icon(0).cacheKey(), buildingIcon);
            const QList<Node> &expected = nodes[id];
            ASSERT_EQ(b->childCount(), expected.size()) << key.toStdString();
            for (int j = 0; j < expected.size(); ++j) {
                const QTreeWidgetItem *h = b->child(j);
                const Node &n = expected[j];
                EXPECT_EQ(h->text(0), n.text);
                EXPECT_EQ(h->data(0, Qt::DisplayRole).toString(), n.text);
                EXPECT_EQ(h->data(0, Qt::UserRole).toString(),
                          (byRoom ? QStringLiteral("S %1").arg(n.room) : QStringLiteral("Z %1").arg(n.household)));
                EXPECT_EQ(h->data(0, Qt::UserRole + 1).toString(), n.name);
                EXPECT_EQ(h->data(0, Qt::UserRole + 2).toLongLong(), n.room);
                EXPECT_EQ(h->data(0, Qt::UserRole + 3).toLongLong(), n.household);
                EXPECT_EQ(h->icon(0).cacheKey(), householdIcon);
                EXPECT_EQ(h->childCount(), 0);
                EXPECT_EQ(h->parent(), b);
            }
        }
    }

    qint64 idOf(const QString &number)
    {
        return d.scalar(QStringLiteral("SELECT ID FROM 签报情况表 WHERE 文号字 = ?"), {number}).toLongLong();
    }
};

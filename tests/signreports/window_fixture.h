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
#include "signreports/drafting/ui/signreport_screens.h"
#include "signreports/signreport_schema.h"
#include "testdb.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline QString U(const char *s) { return QString::fromUtf8(s); }

class SignReportWindowTest : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb;
    db::Db d = db::main();
    ScriptedDialogs dialogs;
    QTemporaryDir programDir;
    testsupport::MenuSession session;

    void SetUp() override
    {
        qputenv("TAVRIN_DATA_DIR", programDir.path().toLocal8Bit());
        d.transaction([&] {
            app::CreateFullSchema(d);
            app::FillDemoData(d);
        });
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

    qint64 idOf(const QString &number)
    {
        return d.scalar(QStringLiteral("SELECT ID FROM 签报情况表 WHERE 文号字 = ?"), {number}).toLongLong();
    }
};

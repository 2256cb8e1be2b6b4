// The demo database, an area's screens registered and the dialog seam
// scripted, for driving the area's windows from the main window's menus.
// A test fixture derives from it and registers its screens.
#pragma once

#include "app/demo.h"
#include "app/fullschema.h"
#include "common/db.h"
#include "common/dialect.h"
#include "menu_session.h"
#include "prepared.h"
#include "scripted_dialogs.h"
#include "testdb.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace testsupport {

class DemoScreenTest : public ::testing::Test {
protected:
    TestDatabase tdb{DemoData()};
    db::Db d = db::main();
    ScriptedDialogs dialogs;
    QTemporaryDir programDir;
    MenuSession session;
    QDate today;

    // Registers the screens the test opens.
    virtual void registerScreens() = 0;

    void SetUp() override
    {
        qputenv("TAVRIN_DATA_DIR", programDir.path().toLocal8Bit());
        registerScreens();
        today = db::toDateTime(d.scalar("SELECT " + db::sql::serverToday(d.engine()))).date();
    }
    void TearDown() override
    {
        session.end();
        qunsetenv("TAVRIN_DATA_DIR");
    }

    int count(const QString &sql, const db::Params &params = {}) { return d.scalar(sql, params).toInt(); }
    QString text(const QString &sql, const db::Params &params = {}) { return d.scalar(sql, params).toString(); }
};

} // namespace testsupport

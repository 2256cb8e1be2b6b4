// The demo database, the attendance screens registered and the dialog seam
// scripted, for driving the windows from the main window's menus.
#pragma once

#include "app/demo.h"
#include "app/fullschema.h"
#include "attendance/ui/attendance_screens.h"
#include "common/db.h"
#include "common/dialect.h"
#include "menu_session.h"
#include "scripted_dialogs.h"
#include "testdb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

class AttendanceScreenTest : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb;
    db::Db d = db::main();
    ScriptedDialogs dialogs;
    QTemporaryDir programDir;
    testsupport::MenuSession session;
    QDate today;

    void SetUp() override
    {
        qputenv("TAVRIN_DATA_DIR", programDir.path().toLocal8Bit());
        d.transaction([&] {
            app::CreateFullSchema(d);
            app::FillDemoData(d);
        });
        attendance::RegisterAttendanceScreens();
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

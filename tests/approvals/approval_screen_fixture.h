// The demo database, the approval screens registered and the dialog seam
// scripted, for driving the approval windows from the main window's menus.
#pragma once

#include "app/demo.h"
#include "app/fullschema.h"
#include "approvals/ui/approval_screens.h"
#include "common/db.h"
#include "common/dialect.h"
#include "menu_session.h"
#include "scripted_dialogs.h"
#include "testdb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

class ApprovalScreenTest : public ::testing::Test {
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
        approvals::RegisterApprovalScreens();
        today = db::toDateTime(d.scalar("SELECT " + db::sql::serverToday(d.engine()))).date();
    }
    void TearDown() override
    {
        session.end();
        qunsetenv("TAVRIN_DATA_DIR");
    }
    int count(const QString &sql, const db::Params &p = {}) { return d.scalar(sql, p).toInt(); }
};
